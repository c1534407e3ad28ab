/*
 * Checks the variable lists handed to a report: client data, output currency, month and date
 * ranges, and the page variables of an invoice. The functions append to a list whose first entry
 * stays nameless, so real variables start at index 1 and the sizes expected here are one higher
 * than the number of variables. The currency comes from the shared WaehrungNr and the open client,
 * which the fixture sets up and resets around each test.
 */
#include <gtest/gtest.h>

#include "common/Testanwendung.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Konvertierung.h"
#include "reports/ReportVariablen.h"

using namespace report;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class ReportVariablenTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        AktiverMandant().Hauptwährung = U("EUR");
        // -1 selects the client's main currency. TearDown sets it again so that a currency chosen
        // in one test doesn't reach the next.
        ReportEinstellung.WaehrungNr = -1;
    }
    void TearDown() override {
        ReportEinstellung.WaehrungNr = -1;
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
    }
    // The pointer leads into the list and becomes invalid when something is appended; an unknown
    // name gives nullptr.
    const ReportVariable* finde(const ReportVariablen& v, const QString& name) {
        for (const ReportVariable& x : v)
            if (x.Name == name) return &x;
        return nullptr;
    }
    // Keeps a variable that exists without a value apart from one that is missing. Numbers are
    // expected with a leading blank, as in " 1".
    QString wert(const ReportVariablen& v, const char* name) {
        const ReportVariable* x = finde(v, U(name));
        return x ? (x->Wert.istEmpty() ? U("<leer>") : vb::CStr(x->Wert)) : U("<fehlt>");
    }
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
};

TEST_F(ReportVariablenTest, MandantUndWaehrungHintenAngehaengt) {
    ReportVariablen v;
    VariableAnhaengen(v, U("Eigene"), vb::Variant(U("x")), TypText);
    AusgabeReportDatum = QDate(2024, 1, 2);
    MandantVariablenSetzen(v);
    EXPECT_TRUE(v[0].Name.isEmpty());
    EXPECT_EQ(v[1].Name, U("Eigene"));
    // With the nameless entry, the caller's own variable and the last five, more than 7 means that
    // at least one client variable stands at index 2.
    ASSERT_GT(v.size(), 7u);
    EXPECT_TRUE(v[2].Name.startsWith(U("Mandant.")));
    // The report date comes fifth from the end, followed by the four currency variables.
    EXPECT_EQ(v[v.size() - 5].Name, U("Allgemeines.AusgabeReportDatum"));
    EXPECT_EQ(wert(v, "Allgemeines.AusgabeReportDatum"), U(" 45293"));
    EXPECT_EQ(finde(v, U("Mandant.MandantNr"))->Typ, int32_t(TypZahl));
    EXPECT_EQ(wert(v, "Mandant.MandantNr"), U(" 1"));
    EXPECT_EQ(finde(v, U("Mandant.Hauptwährung"))->Typ, int32_t(TypText));
    EXPECT_EQ(wert(v, "Allgemeines.AusgabeWährungBezeichnung"), U("EUR"));
    EXPECT_EQ(wert(v, "Allgemeines.AusgabeWährungKurs"), U(" 1"));
    EXPECT_EQ(wert(v, "Allgemeines.AusgabeWährungStellen"), U(" 2"));
}

// The decimals: none, 0 and the system setting all give 2.
TEST_F(ReportVariablenTest, NachkommastellenUndFehlenderKurs) {
    dao::Database& db = AktiverMandant().MandantDatenbank;
    // USD has no decimals set and JPY has 3. The unit of 100 for JPY doesn't change the rate
    // handed out, which stays 160.5.
    db.SqliteAusfuehren("INSERT INTO Wechselkurse (LfdNr, Währung, Kurs, Einheit, Nachkommastellen) VALUES "
                        "(1, 'USD', 1.0825, 1, 0), (2, 'JPY', 160.5, 100, 3)");
    struct Fall {
        int32_t nr;
        int16_t haupt;
        const char* name;
        const char* kurs;
        const char* stellen;
    };
    // The main currency has rate 1 and takes its decimals from the client: -1 and 0 become 2,
    // while 4 stays. Number 9 has no row, so name and rate are empty but the decimals still fall
    // back to 2.
    for (const Fall f : {Fall{-1, -1, "EUR", " 1", " 2"}, Fall{-1, 0, "EUR", " 1", " 2"}, Fall{-1, 4, "EUR", " 1", " 4"},
                         Fall{1, 2, "USD", " 1.0825", " 2"}, Fall{2, 2, "JPY", " 160.5", " 3"},
                         Fall{9, 2, "<leer>", "<leer>", " 2"}}) {
        SCOPED_TRACE(f.nr);
        ReportEinstellung.WaehrungNr = f.nr;
        AktiverMandant().HauptwährungNachkomma = f.haupt;
        ReportVariablen v;
        WaehrungVariablenSetzen(v);
        ASSERT_EQ(v.size(), 5u);
        EXPECT_EQ(wert(v, "Allgemeines.AusgabeWährungBezeichnung"), U(f.name));
        EXPECT_EQ(wert(v, "Allgemeines.AusgabeWährungKurs"), U(f.kurs));
        EXPECT_EQ(wert(v, "Allgemeines.AusgabeWährungStellen"), U(f.stellen));
    }
}

TEST_F(ReportVariablenTest, BereicheUndRechnungsseiten) {
    ReportVariablen v;
    MonatsbereichVariablenSetzen(v, 2024, 1, 3, U("Januar"), U("März"));
    // The end of the range is text that isn't a date: the variable is still appended, but left
    // empty.
    DatumsbereichVariablenSetzen(v, vb::Variant::Datum(45292), vb::Variant(U("kein Datum")), 0, U("1. Quartal"));
    RechnungSeitenVariablenAnhaengen(v);
    ASSERT_EQ(v.size(), 14u);
    EXPECT_EQ(wert(v, "Allgemeines.AusgabeJahr"), U(" 2024"));
    EXPECT_EQ(wert(v, "Allgemeines.AusgabeBisMonatText"), U("März"));
    EXPECT_EQ(wert(v, "Allgemeines.AusgabeVonDatum"), U(" 45292"));
    EXPECT_EQ(wert(v, "Allgemeines.AusgabeBisDatum"), U("<leer>"));
    EXPECT_EQ(wert(v, "Rechnung.AusgabeBeginn"), U("T"));
    EXPECT_EQ(v.back().Name, U("Rechnung.Seite"));
}

}  // namespace
