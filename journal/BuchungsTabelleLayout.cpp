// What the journal window adjusts itself after a panel has arranged its
// children: fonts, the grid's column widths, the sizes of the lists and of
// the calendar, the check squares, and the current cell kept in view while
// a booking is entered.

#include <cmath>

#include "core/Fensterhilfen.h"
#include "core/Optionen.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridSpaltenbreiten.h"
#include "journal/BuchungsTabelle.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// Fits the journal window's controls to their panels after a resize, with the font of the resized
// panel as the measure. ElasticOne1_ResizeChildren picks the work by panel index: the grid with
// its drop-down lists and calendar, the account selector, the period with the opening balance, or
// the receipt field with the check squares. The helpers before it set a grid's font including its
// heading, add up column widths and count records. Controls measure in twips and widgets in
// pixels, so sizes are converted on the way.
void schriftSetzen(ui::TDBGrid& g, const QFont& f) {
    g.setFont(f);
    if (ui::Style* kopf = g.Styles().Item(QStringLiteral("Heading"))) kopf->Font = f;
}

// Hidden columns add nothing. The const_casts are there for the column access; the list is only
// read.
double sichtbareBreite(const ui::TDBGrid& liste) {
    double summe = 0;
    for (int i = 0; i < const_cast<ui::TDBGrid&>(liste).Columns().Count(); ++i)
        if (const_cast<ui::TDBGrid&>(liste).Columns(i).Visible()) summe += const_cast<ui::TDBGrid&>(liste).Columns(i).Width();
    return summe;
}

// -1 stands for an unknown count: no data control, no open recordset or an error. It is kept apart
// from 0, which is a list that really has no rows.
long datensaetze(ui::Datensteuerung* d) {
    try {
        const dao::Recordset rs = d ? d->Recordset() : dao::Recordset();
        return rs.istOffen() ? rs.RecordCount() : -1;
    } catch (const vb::Fehler&) {
        return -1;
    }
}

}  // namespace

void BuchungsTabelle::ElasticOne1_ResizeChildren(int Index) {
    // Must come before the font is fetched, since Index is used directly as the array position.
    if (Index < 0 || Index > 3) return;
    const QFont schrift = ElasticOne1[static_cast<size_t>(Index)]->font();
    switch (Index) {
    case 0: {
        ui::TDBGrid& g = *TDBGrid1;
        schriftSetzen(g, schrift);
        // A page is one row less than the grid shows, so 20 visible rows page by 19; a very low
        // grid still pages by 1.
        SSDBData1->setPageValue(std::max(1, g.VisibleRows() - 1));
        const QString erste = TabellenFormAnzeige->Value() == 0 ? QStringLiteral("Belegdatum") : QStringLiteral("Brutto");
        if (ui::Column* s = g.Columns().Item(erste)) g.setLeftCol(s->ColIndex());
        GridEinstellungAnwenden(g, Spaltenbreiten, false);
        if (Eingabemodus && g.AktuelleZeile() >= 0) {
            // The row being entered brought back into view with its editor.
            const int seite = std::max(1, g.VisibleRows() - 1);
            const auto gezeigt = [&g] { return g.Row() >= 0 && g.Row() < g.VisibleRows(); };
            if (!gezeigt()) {
                g.Scroll(0, -seite);
                if (!gezeigt()) g.Scroll(0, seite);
                const int col = g.Col();
                const bool rechts = col < static_cast<int>(g.VisibleCols()) - 2;
                // A step to the neighbouring column and back makes the grid enter the cell again.
                // With 8 visible columns, column 5 goes by way of 6, and column 6 by way of 5.
                g.setCol(rechts ? col + 1 : std::max(0, col - 1));
                g.setCol(col);
                g.setFocus();
            }
        }
        schriftSetzen(*TKonto, schrift);
        const int maxZeilen = Optionen().MaximalZeilenSuchlisten > 0 ? Optionen().MaximalZeilenSuchlisten : 15;
        for (int i = 1; i <= 2; ++i) {
            // The pairs match those in auswahllistenLaden: account lists 1 and 2 use Data2[1] and
            // Data2[2], template lists 0 and 1 use Data2[3] and Data2[4].
            const std::array<std::pair<ui::TDBDropDown*, ui::Datensteuerung*>, 2> listen{
                {{Konto[static_cast<size_t>(i)], Data2[static_cast<size_t>(i)]},
                 {Vorlage[static_cast<size_t>(i - 1)], Data2[static_cast<size_t>(i + 2)]}}};
            for (const auto& [liste, daten] : listen) {
                schriftSetzen(*liste, schrift);
                liste->setBreite(std::min(sichtbareBreite(*liste) + 350, g.Breite()));
                const long n = datensaetze(daten);
                // 40 records with a limit of 15 give 17.5 row heights, an empty list 2.5. With an
                // unknown count the list keeps the height it has.
                if (n >= 0) liste->setHoehe((std::min<long>(n, maxZeilen) + 2.5) * liste->RowHeight());
            }
        }
        if (ui::Column* datum = g.Columns().Item(QStringLiteral("Belegdatum"))) {
            // Whole pixels, kept in twips as the field takes them.
            const int breite = ui::TwipsZuPixelX(1.7 * datum->Width());
            const int hoehe = ui::TwipsZuPixelY(11 * g.RowHeight());
            TDBDate1->setKalenderGroesse(QSize(static_cast<int>(ui::PixelZuTwipsX(breite)), static_cast<int>(ui::PixelZuTwipsY(hoehe))));
            TDBDate1->setKalenderTitelSchrift(schrift);
            TDBDate1->setKalenderWochentagSchrift(schrift);
            TDBDate1->setKalenderTagSchrift(schrift);
        }
        break;
    }
    case 1:
        Finanzkonto->setEditHeight(ui::PixelZuTwipsY(Finanzkonto->height()));
        Finanzkonto->setFont(schrift);
        break;
    case 2: {
        Zeitraum->setEditHeight(ui::PixelZuTwipsY(Zeitraum->height()));
        Zeitraum->setFont(schrift);
        QFont gross = Vorbestand->font();
        // Taken from the panel's font, not from the field's own, so repeated resizing does not
        // enlarge it further: 10 points always give 13.
        gross.setPointSizeF(1.3 * schrift.pointSizeF());
        Vorbestand->setFont(gross);
        break;
    }
    case 3: {
        Beleghoch->setEditHeight(ui::PixelZuTwipsY(Beleghoch->height()));
        Beleghoch->setFont(schrift);
        const double w = ui::PixelZuTwipsX(Beleghoch->width());
        // Each of the first two columns is as wide as the field itself, hence the list twice as
        // wide.
        for (int c = 0; c < 2 && c < Beleghoch->Columns().Count(); ++c) Beleghoch->Columns(c).setWidth(w);
        Beleghoch->setListWidth(2 * w);
        KontrollquadratSetzen(VorlagenAnzeige, VorlagenAnzeige->height());
        // Takes the height of VorlagenAnzeige too, so that both squares follow one measure.
        KontrollquadratSetzen(TabellenFormAnzeige, VorlagenAnzeige->height());
        break;
    }
    default: break;
    }
}

void BuchungsTabelle::ElasticOne1_MouseUp(int, int Button, int, double, double) {
    // Button 2 is the right mouse button; without a registered menu the click does nothing.
    if (Button == 2 && KontextmenueAnzeigen) KontextmenueAnzeigen();
}

void BuchungsTabelle::SSDBData1_MouseMove(int, int, double X, double Y) { NavigationstastenTexte(SSDBData1, X, Y); }
