// The voucher numbers of the import rows and the widths of the import
// grid's columns.

#include <QFontMetrics>
#include <algorithm>

#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "import/ImportKontoauszug.h"
#include "import/Kontoauszugleser.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"

namespace {

int belegnummerLaenge() {
    try {
        return int(BuchungsDatenbank().TableDefs(QStringLiteral("Journal")).Fields(QStringLiteral("Belegnummer")).Size());
    } catch (const std::exception&) {
        return 0;
    }
}

// The rows a width is fitted to: those in view and an even sample of the rest.
std::vector<long> probezeilen(ui::TDBGrid& g, const ui::TabellenArray& t) {
    std::vector<long> zeilen;
    const long von = t.LowerBound(1), bis = t.UpperBound(1);
    // With no rows the sample is empty and the caption alone decides a column's width.
    if (bis < von) return zeilen;
    long oben = von;
    // When the grid's first row cannot be mapped to a table row, the view is taken to start at the
    // first one.
    if (long r; ui::ArrayZeile(g.FirstRow(), r)) oben = r;
    const long sichtbar = std::max(g.VisibleRows(), 1) + 1;
    for (long r = oben; r <= bis && r < oben + sichtbar; ++r) zeilen.push_back(r);
    // 1000 rows give a step of 5 and 200 samples; below 400 rows the step is 1 and each row is
    // measured. A row may be listed twice, which does not matter for a maximum.
    const long schritt = std::max<long>(1, (bis - von + 1) / 200);
    for (long r = von; r <= bis; r += schritt) zeilen.push_back(r);
    return zeilen;
}

}  // namespace

void BelegnummernVergeben(ImportKontoauszug& f) {
    KontoauszugZustand& z = f.Zustand;
    if (z.StartbelegNr.isEmpty()) return;
    ui::TabellenArray& t = z.Importtabelle;
    const int laenge = belegnummerLaenge();
    // Every number first: when one would not fit, none is written.
    std::vector<QString> nummern;
    vb::Variant wert(z.StartbelegNr);
    for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r) {
        nummern.push_back(vb::alsText(wert).value_or(QString()));
        // Stops before counting on from the last row, so a number that nobody needs cannot raise
        // the overflow message.
        if (r == t.UpperBound(1)) break;
        bool ueberlauf = false;
        WertHochzaehlen(wert, laenge, &ueberlauf);
        if (ueberlauf) {
            Meldung(QStringLiteral("Die Belegnummer für Zeile %1 passt nicht mehr in das Feld Belegnummer (%2 Zeichen).")
                            .arg(r + 1)
                            .arg(laenge) +
                        QChar(13) + QStringLiteral("Die Zeilen wurden nicht neu nummeriert."),
                    knopf::vbOKOnly | knopf::vbExclamation);
            return;
        }
    }
    // Reached only when the whole series fits; nummern holds one entry per row in table order.
    long r = t.LowerBound(1);
    for (const QString& n : nummern) t.SetValue(r++, SpalteBelegNr, vb::Variant(n));
}

void AuszugsspaltenLayout(ImportKontoauszug& f) {
    ui::TDBGrid& g = *f.TDBGrid1;
    const ui::TabellenArray& t = f.Zustand.Importtabelle;
    const QFontMetrics fm(g.font());
    const std::vector<long> zeilen = probezeilen(g, t);
    // The width is the widest of caption and sampled texts plus room for two letters X, measured
    // in pixels and set in twips.
    auto anpassen = [&](int col) {
        ui::Column* c = g.Columns().Item(col);
        if (!c) return;
        int breite = fm.horizontalAdvance(c->Caption());
        // The grid counts its rows from 0, hence the lower bound is subtracted.
        for (long r : zeilen) breite = std::max(breite, fm.horizontalAdvance(g.Zelltext(r - t.LowerBound(1), col)));
        c->setWidth(ui::PixelZuTwipsX(breite + 2 * fm.horizontalAdvance(u'X')));
    };
    for (int c = SpalteDatum; c <= SpalteUStKto; ++c) anpassen(c);
    // 12000 stands in while the grid has no width; the text column then gets 3600 and the two
    // amount columns 1200 each. These shares replace widths fitted in the loop above, so they must
    // come after it.
    const double breite = g.Breite() > 0 ? g.Breite() : 12000;
    if (ui::Column* c = g.Columns().Item(SpalteText)) c->setWidth(0.3 * breite);
    for (int s : {int(SpalteSoll), int(SpalteHaben)})
        if (ui::Column* c = g.Columns().Item(s)) c->setWidth(0.1 * breite);
    // Without rows the statement's own columns keep the widths they have.
    if (f.Zustand.Zeilenanzahl < 1) return;
    for (int c = ErsteAuszugsspalte; c < ErsteAuszugsspalte + 6; ++c) anpassen(c);
}
