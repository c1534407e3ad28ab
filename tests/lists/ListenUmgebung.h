/*
 * Runs an Arrayauswertung against plain fields instead of a real window. SetUp builds it on one
 * list state, a Testfenster, two grids and a data control. The helpers follow an order: werte
 * stores account figures, oeffnen picks the list kind, selektieren evaluates that kind for a span
 * of months, and the cell and footer readers then look at the result. SetUp also changes the
 * global program folder and options, which TearDown puts back.
 */
#pragma once

// A client of booking year 2024 in a temporary folder with a list window's
// fields, its two grids and its controls as plain values, so that the
// evaluations run as the list window runs them.

#include <QTemporaryDir>
#include <map>
#include <vector>

#include "common/Testanwendung.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Waehrung.h"
#include "lists/Arrayauswertung.h"
#include "platform/ui/MsgBox.h"
#include "posting/PostingUmgebung.h"

// An amount cell as a comparable text: "" Empty, "Null", else the amount.
inline QString betrag(const vb::Variant& v) {
    if (v.istEmpty()) return {};
    // Null is caught here so that vb::CCur only gets a real value.
    if (v.istNull()) return QStringLiteral("Null");
    return vb::CCur(v).toInvariantString();
}
// Formats an expected amount the same way as a cell, so both sides compare as text; a null pointer
// equals an Empty cell.
inline QString betrag(const char* wert) { return wert ? C(wert).toInvariantString() : QString(); }

// The list window's controls as the evaluations read them.
struct Testfenster : Auswertungsfenster {
    int16_t kontenart = 0;
    QString suchvorlage;
    bool ohneNull = false, zweiJahre = false;
    vb::Variant anzJahre = vb::Variant(int16_t(1));
    vb::Variant von, bis;
    QString startbeleg;
    QString nummernbereich;
    QString titel;
    // Count the calls of SuchvorlageAbwaehlen and DatenSelektieren, so a test can tell whether the
    // evaluation made them.
    int abgewaehlt = 0, neuSelektiert = 0;
    // Optional reaction to DatenSelektieren; when unset, the call is only counted.
    std::function<void()> selektieren;

    int16_t Kontenartwahl() const override { return kontenart; }
    QString Suchvorlagenbedingung() const override { return suchvorlage; }
    void SuchvorlageAbwaehlen() override {
        suchvorlage.clear();
        ++abgewaehlt;
    }
    bool OhneNullkonten() const override { return ohneNull; }
    bool Jahresvergleich() const override { return zweiJahre; }
    vb::Variant AnzJahre() const override { return anzJahre; }
    vb::Variant VonBisDatum(int index) const override { return index == 0 ? von : bis; }
    QString StartbelegNr() const override { return startbeleg; }
    // Joins with AND only when a condition is already there: "A" and range "B" give "A AND B".
    // Neither side gets brackets here, so a range containing OR must bring its own.
    void NummernbereichAnfuegen(QString& bedingung) override {
        if (nummernbereich.isEmpty()) return;
        if (!bedingung.isEmpty()) bedingung += QStringLiteral(" AND ");
        bedingung += nummernbereich;
    }
    void FenstertitelSetzen(const QString& t) override { titel = t; }
    void DatenSelektieren() override {
        ++neuSelektiert;
        if (selektieren) selektieren();
    }
};

class ListenTest : public PostingTest {
protected:
    QTemporaryDir programmordner;
    // Member initialisers run before SetUp, so this and vorherOptionen still catch the values from
    // before the test.
    QString vorherVerzeichnis = Programmverzeichnis;
    ProgrammOptionen vorherOptionen = Optionen();

    std::unique_ptr<ui::AntwortSkript> skript;
    std::unique_ptr<ui::TDBGrid> TDBGrid1, TDBGrid2;
    std::unique_ptr<ui::Datensteuerung> Data1;
    Listenauswahl liste;
    Testfenster fenster;
    std::unique_ptr<Arrayauswertung> auswertung;

    void SetUp() override {
        testApp();
        Programmverzeichnis = programmordner.path() + u'/';
        // Starts from default options so that settings left by an earlier test cannot change the
        // results.
        Optionen() = ProgrammOptionen{};
        PostingTest::SetUp();
        m.Hauptwährung = QStringLiteral("EUR");
        m.HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
        skript = std::make_unique<ui::AntwortSkript>();
        TDBGrid1 = std::make_unique<ui::TDBGrid>();
        TDBGrid2 = std::make_unique<ui::TDBGrid>();
        TDBGrid2->resize(1000, 400);
        Data1 = std::make_unique<ui::Datensteuerung>();
        auswertung = std::make_unique<Arrayauswertung>(liste, fenster, *TDBGrid1, *Data1, *TDBGrid2);
    }

    void TearDown() override {
        // The evaluation goes first because it was built on the grids and the data control
        // released after it.
        auswertung.reset();
        TDBGrid1.reset();
        TDBGrid2.reset();
        Data1.reset();
        skript.reset();
        // The base is torn down while the test's options and folder still apply; only then are the
        // old globals restored.
        PostingTest::TearDown();
        Optionen() = vorherOptionen;
        Programmverzeichnis = vorherVerzeichnis;
    }

    // A new window of the kind, as the main window opens it.
    void oeffnen(int16_t art) {
        // Assigned in place, so the object handed to the evaluation in SetUp stays the same one
        // while leftovers of the previous kind disappear.
        liste = Listenauswahl{};
        liste.Daten(art);
    }

    // The window's selection routine for an array kind.
    void selektieren(int16_t von = 1, int16_t bis = 12) {
        liste.VonMonat = von;
        liste.BisMonat = bis;
        liste.Daten(liste.Listenart);
        auswertung->AuswertungErmitteln();
        // Set only after the evaluation, so the first run after oeffnen does not yet get this mark
        // from here.
        liste.FensterBereit = true;
    }

    // A Kontenwerte row: month -> (debit, credit), annual budget, monthly budgets.
    void werte(const char* nr, int jahr, const std::map<int, std::pair<const char*, const char*>>& monate,
               const char* budget = nullptr, const std::map<int, const char*>& monatsbudgets = {}) {
        dao::Recordset rs = db().OpenRecordset("Kontenwerte", dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert("KontoNr", vb::Variant(U(nr)));
        rs.SetzeWert("Buchungsjahr", vb::Variant(int16_t(jahr)));
        if (budget) rs.SetzeWert("Budget", vb::Variant(C(budget)));
        for (const auto& [monat, sh] : monate) {
            // Two-digit month for the column names: month 3 gives Monat03Soll and Monat03Haben. A
            // null debit or credit leaves its column unset.
            const QString mm = QStringLiteral("%1").arg(monat, 2, 10, QChar(u'0'));
            if (sh.first) rs.SetzeWert(QStringLiteral("Monat") + mm + QStringLiteral("Soll"), vb::Variant(C(sh.first)));
            if (sh.second) rs.SetzeWert(QStringLiteral("Monat") + mm + QStringLiteral("Haben"), vb::Variant(C(sh.second)));
        }
        for (const auto& [monat, b] : monatsbudgets)
            rs.SetzeWert(QStringLiteral("BudgetMonat%1").arg(monat, 2, 10, QChar(u'0')), vb::Variant(C(b)));
        rs.Update();
    }

    ui::TabellenArray& tabelle() { return *auswertung->Tabelle(); }
    long zeilen() { return tabelle().Count(1); }
    vb::Variant zelle(long zeile, long spalte) { return tabelle().Value(zeile, spalte); }
    QString betragIn(long zeile, long spalte) { return betrag(zelle(zeile, spalte)); }
    // The marker keeps a cell without a text value apart from an empty string.
    QString text(long zeile, long spalte) { return vb::alsText(zelle(zeile, spalte)).value_or(QStringLiteral("<leer>")); }
    // The row of an account in the budget and forecast tables; 0 when not listed.
    long zeileVon(const char* konto) {
        // Rows count from 1, which leaves 0 free for "not found"; the first match wins.
        for (long z = 1; z <= zeilen(); ++z)
            if (text(z, 1) == U(konto)) return z;
        return 0;
    }
    QString fuss(int spalte) { return TDBGrid2->Columns(spalte).FooterText(); }
    const std::vector<ui::AntwortSkript::Meldung>& meldungen() { return skript->meldungen(); }
};
