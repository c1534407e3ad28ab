// The list window's "Grafik": budget, forecast and cash report as a value
// table for a new value chart window.
#include <QComboBox>

#include "framework/Fensterhilfen.h"
#include "lists/StammTabellen.h"
#include "platform/vb/Konvertierung.h"
#include "reports/GrafikAufruf.h"

namespace {

// Turns a cell into a single-precision chart value. Null, Empty and anything CDbl rejects come
// back as an empty Variant, which Grafikwerte leaves unset rather than writing 0.
vb::Variant einfach(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    try {
        return vb::Variant(float(vb::CDbl(v)));
    } catch (const vb::Fehler&) {
        return {};
    }
}

QString zelltext(const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }

}  // namespace

// Collects headings, row labels and values in three vectors and then copies them into one table:
// headings in row 0, labels in column 0, values from (1, 1) on. Kinds other than cash report,
// forecast and budget get nullptr, though the first two out parameters have been set by then.
std::unique_ptr<ui::TabellenArray> StammTabellen::Grafikwerte(QString& reihenliste, bool& reihenauswahl,
                                                              QString& fenstertitel) {
    using namespace listenart;
    const int16_t art = liste.Listenart;
    reihenauswahl = true;
    reihenliste = QStringLiteral("Alle");
    const QString jahr = QString::number(liste.Listenjahr);
    std::vector<QString> reihen;
    std::vector<QString> zeilen;
    std::vector<std::vector<vb::Variant>> werte;
    if (art == Kassenbericht) {
        // The clone has its own current record, so this loop does not move that of the list.
        dao::Recordset kopie = Data1->Recordset().Clone();
        RecordsetVollLaden(kopie);
        for (int c = 2; c <= 5; ++c) reihen.push_back(c < TDBGrid1->Columns().Count() ? TDBGrid1->Columns(c).Caption() : QString());
        // Bof and Eof both true means no records, and MoveFirst would then raise an error.
        if (!(kopie.Bof() && kopie.Eof())) kopie.MoveFirst();
        for (; !kopie.Eof(); kopie.MoveNext()) {
            zeilen.push_back(zelltext(kopie.Fields(0).Value()) + u' ' + zelltext(kopie.Fields(1).Value()));
            std::vector<vb::Variant> w;
            // A missing field still adds an empty value, so each row has four values to match the
            // four headings.
            for (int c = 2; c <= 5; ++c) w.push_back(c < kopie.Fields().Count() ? einfach(kopie.Fields(c).Value()) : vb::Variant());
            werte.push_back(std::move(w));
        }
        kopie.Close();
        fenstertitel = QStringLiteral("Kassenbericht ") + VonBisDatum[0]->Text() + QStringLiteral(" - ") + VonBisDatum[1]->Text();
    } else if (art == Prognose || art == Budget) {
        const bool zweiJahre = art == Budget && Mh3dCheck1.size() > 1 && Mh3dCheck1[1]->Value() == 1;
        // The percent series is chosen by the grid's current column: it must be 6, with the
        // two-year comparison off.
        const bool prozent = art == Budget && !zweiJahre && TDBGrid2->Col() == 6;
        std::vector<int> spalten;
        if (art == Prognose) spalten = {3, 5, 6};
        else if (prozent) spalten = {6};
        else if (zweiJahre) spalten = {3, 4, 5, 6};
        else spalten = {3, 4, 5};
        for (int c : spalten)
            reihen.push_back(prozent ? QStringLiteral("Budget-Rest in %")
                                     : c < TDBGrid2->Columns().Count() ? TDBGrid2->Columns(c).Caption() : QString());
        if (prozent) reihenauswahl = false;
        // Without an evaluation table no rows are added, and the result holds only the heading
        // row.
        if (const ui::TabellenArray* t = Auswertung ? Auswertung->Tabelle() : nullptr) {
            for (long r = 1; r <= t->UpperBound(1); ++r) {
                zeilen.push_back(zelltext(t->Value(r, 1)) + u' ' + zelltext(t->Value(r, 2)));
                std::vector<vb::Variant> w;
                for (int c : spalten) {
                    vb::Variant v = einfach(t->Value(r, c));
                    // The table holds a fraction, so 0.25 is charted as 25; an empty value stays
                    // empty.
                    if (prozent && !v.istEmpty()) v = vb::Variant(float(vb::CDbl(v) * 100));
                    w.push_back(v);
                }
                werte.push_back(std::move(w));
            }
        }
        const QString monate = QStringLiteral(" (") + Combo1[0]->currentText() + u'-' + Combo1[1]->currentText() + u')';
        if (art == Prognose) fenstertitel = QStringLiteral("Prognose für ") + jahr;
        else if (prozent) fenstertitel = QStringLiteral("Budgetauswertung als prozentuale Entwicklung für ") + jahr + monate;
        else
            fenstertitel = QStringLiteral("Budgetauswertung für ") + jahr +
                           (zweiJahre ? QStringLiteral(" zu ") + QString::number(liste.Listenjahr - 1) : QString()) + monate;
    } else {
        return nullptr;
    }
    // The extra row and column 0 hold the labels: 12 rows and 3 series give upper bounds 12 and 3.
    auto tabelle = std::make_unique<ui::TabellenArray>(0, long(zeilen.size()), 0, long(reihen.size()));
    for (size_t s = 0; s < reihen.size(); ++s) {
        tabelle->SetValue(0, long(s + 1), vb::Variant(reihen[s]));
        // Two series A and B give "Alle;A;B"; in the percent case reihenauswahl is false and the
        // list stays "Alle".
        if (reihenauswahl) reihenliste += u';' + reihen[s];
    }
    for (size_t r = 0; r < zeilen.size(); ++r) {
        tabelle->SetValue(long(r + 1), 0, vb::Variant(zeilen[r]));
        for (size_t s = 0; s < werte[r].size(); ++s)
            if (!werte[r][s].istEmpty()) tabelle->SetValue(long(r + 1), long(s + 1), werte[r][s]);
    }
    return tabelle;
}

void StammTabellen::grafik() {
    if (!GrafikfensterOeffnen) return;
    QString reihenliste, fenstertitel;
    bool reihenauswahl = true;
    std::unique_ptr<ui::TabellenArray> werte;
    try {
        // An error leaves werte null, so no chart window is opened.
        werte = Grafikwerte(reihenliste, reihenauswahl, fenstertitel);
    } catch (const vb::Fehler&) {
    }
    // The table still belongs to this function and is destroyed when it returns.
    if (werte) GrafikfensterOeffnen(*werte, liste.Listenname, reihenauswahl, reihenliste, fenstertitel);
}
