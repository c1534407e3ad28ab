// The invoice window after every resize of its panel: fonts and sizes the
// panel leaves alone.

#include <cmath>
#include <limits>

#include "core/Optionen.h"
#include "framework/GridSpaltenbreiten.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Fehler.h"

namespace {

// round() into a 16-bit integer, a half to the even one; an overflow or an
// invalid value is an error that skips the step.
int16_t runden16(double wert) {
    // NaN and infinity are turned away first, because NaN compares false with both limits below
    // and would reach the cast.
    if (!std::isfinite(wert)) throw vb::Fehler(vb::vbUeberlauf, vb::FehlerText(vb::vbUeberlauf));
    const double r = std::nearbyint(wert);
    // The limits apply to the rounded value: 32767.4 becomes 32767 and passes, 32767.5 goes to the
    // even 32768 and throws.
    if (r < -32768.0 || r > 32767.0) throw vb::Fehler(vb::vbUeberlauf, vb::FehlerText(vb::vbUeberlauf));
    return static_cast<int16_t>(r);
}

double twipsB(const QWidget* w) { return w->width() * ui::TwipsProPixelX(); }
double twipsH(const QWidget* w) { return w->height() * ui::TwipsProPixelY(); }

}  // namespace

int16_t RechnungPixelRunden(double wert) { return runden16(wert); }

double DropDownBreite(ui::TDBGrid& liste, double gridbreite);
double DropDownHoehe(long datensaetze, int hoechstens);

// The work is cut into lambdas run by FehlerUebergehen, in the loops one per control, so an
// overflow in runden16 skips one control and the others still follow.
void Rechnung::ElasticOne1_ResizeChildren() {
    const QFont schrift = ElasticOne1->font();
    const double S = schrift.pointSizeF();
    const double tx = ui::TwipsProPixelX(), ty = ui::TwipsProPixelY();
    const auto schritt = [](auto&& f) { vb::FehlerUebergehen(f); };
    // 2
    schritt([&] {
        TDBGrid1->setUpdatesEnabled(false);
        TDBGrid1->setFont(schrift);
        GridEinstellungAnwenden(*TDBGrid1, Spaltenbreiten, false);
        TDBGrid1->setUpdatesEnabled(true);
        // The current row is noted before Refresh and set again after it, provided the grid still
        // has that many rows.
        const long zeile = TDBGrid1->AktuelleZeile();
        TDBGrid1->Refresh();
        if (zeile >= 0 && zeile < TDBGrid1->Zeilenzahl()) TDBGrid1->setAktuelleZeile(zeile);
    });
    // 3
    for (ui::Kontrollkaestchen* k : Mh3dCheck1)
        schritt([&] {
            // The box is half as high as its control, in whole pixels: 30 give 15, 25 give 12.5
            // and so 12.
            const int16_t seite = runden16(twipsH(k) / ty * 0.5);
            k->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(seite));
        });
    // 4
    for (ui::Zahlenfeld* z : TDBNumber1)
        schritt([&] {
            QFont f = z->font();
            // A font sized in pixels reports -1 as its point size; the field then keeps its own.
            // The factor works on the panel's size, not the field's, so repeated resizes do not
            // add up.
            if (S > 0) f.setPointSizeF(S * 1.5);
            z->setFont(f);
        });
    // 5, 6: both calendars as large as the invoice date's
    for (ui::Datumsfeld* d : TDBDate1)
        schritt([&] {
            // Rounded in pixels, then turned back into twips: a date field of 100 by 20 pixels
            // gives 160 by 120, at 15 twips per pixel 2400 by 1800 twips.
            const int16_t b = runden16(twipsB(TDBDate1[0]) * 1.6 / tx);
            const int16_t h = runden16(twipsH(TDBDate1[0]) * 6 / ty);
            d->setKalenderGroesse(QSize(int(b * tx + 0.5), int(h * ty + 0.5)));
            QFont f = schrift;
            if (S > 0) f.setPointSizeF(S);
            d->setKalenderTitelSchrift(f);
            d->setKalenderWochentagSchrift(f);
            d->setKalenderTagSchrift(f);
        });
    // 7
    for (ui::TDBCombo* c : {Konto[0], Konto[1], Kunde})
        schritt([&] {
            const double h = twipsH(TDBText1[0]);
            c->setEditHeight(h);
            c->setFont(schrift);
        });
    // 8
    const long anzahl[2] = {Data4->Recordset().istOffen() ? Data4->Recordset().RecordCount() : 0,
                            Data7->Recordset().istOffen() ? Data7->Recordset().RecordCount() : 0};
    // The index ties list and count together: list 0 is sized by Data4, list 1 by Data7, and a
    // closed recordset counts as 0.
    for (size_t i = 0; i < 2; ++i)
        schritt([&] {
            ui::TDBDropDown* d = TDBDropDown1[i];
            d->setFont(schrift);
            d->setHeadFont(schrift);
            d->setBreite(DropDownBreite(*d, TDBGrid1->Breite()));
            d->setHoehe(DropDownHoehe(anzahl[i], Optionen().MaximalZeilenSuchlisten) * d->RowHeight());
        });
    // 9
    schritt([&] {
        Währung->setEditHeight(twipsH(TDBText1[0]));
        Währung->setFont(schrift);
        const double w = twipsB(Währung);
        for (const char* s : {"Einheit", "Währung", "Hauptwährung", "Kurs"})
            if (ui::Column* c = Währung->Columns().Item(QString::fromUtf8(s))) c->setWidth(w);
        Währung->setListWidth(4 * w + 200);
    });
}

// Hidden columns do not count. Visible ones of 1200 and 2400 give 3950 with the base of 350, which
// a grid 3000 wide cuts to 3000.
double DropDownBreite(ui::TDBGrid& liste, double gridbreite) {
    double breite = 350;
    for (int i = 0; i < liste.Columns().Count(); ++i)
        if (liste.Columns(i).Visible()) breite += liste.Columns(i).Width();
    return std::min(breite, gridbreite);
}

// The result is in rows; the caller multiplies it by the row height. 40 records with a limit of 10
// give 12.5. A limit of 0 or less means no limit, and a negative count is taken as 0.
double DropDownHoehe(long datensaetze, int hoechstens) {
    const long n = hoechstens > 0 ? std::min<long>(datensaetze, hoechstens) : datensaetze;
    return static_cast<double>(std::max<long>(0, n)) + 2.5;
}
