/*
 * Checks how a period code becomes a date range, a text and a list entry, and whether a booking
 * date is accepted. The period tests change the active client under a guard that puts its fields
 * back. The booking date tests open a client of their own and write its month locks as a setting,
 * against which the check then runs together with the bounds of the fiscal year.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "core/Zeitraum.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"

namespace {

using vb::Variant;

std::string tag(double d) { return vb::Format(Variant::Datum(d), "dd.mm.yyyy").toStdString(); }
double datum(int j, int m, int t) { return vb::DateSerial(j, m, t); }

// The fiscal-year fields of the active client, put back afterwards.
class Geschaeftsjahr {
public:
    // Copies the client's state before changing it. The current period and its range are not set
    // here but belong to the copy, because the tests change them while the guard lives.
    Geschaeftsjahr(int16_t jahr, int16_t startmonat) : m_vorher(AktiverMandant()) {
        MandantZustand& m = AktiverMandant();
        m.AktuellesBuchungsjahr = jahr;
        m.AbweichendesGeschaeftsjahr = startmonat != 1;
        m.GeschaeftsjahrStartmonat = startmonat;
    }
    // Puts back just these fields one by one; other changes made to the client in the meantime
    // stay.
    ~Geschaeftsjahr() {
        MandantZustand& m = AktiverMandant();
        m.AktuellesBuchungsjahr = m_vorher.AktuellesBuchungsjahr;
        m.AbweichendesGeschaeftsjahr = m_vorher.AbweichendesGeschaeftsjahr;
        m.GeschaeftsjahrStartmonat = m_vorher.GeschaeftsjahrStartmonat;
        m.AktuellerZeitraum = m_vorher.AktuellerZeitraum;
        m.ZeitraumBeginn = m_vorher.ZeitraumBeginn;
        m.ZeitraumEnde = m_vorher.ZeitraumEnde;
    }

private:
    MandantZustand m_vorher;
};

TEST(Zeitraum, Datumsbereiche) {
    struct Fall { int16_t startmonat; int16_t code; const char* beginn; const char* ende; };
    // Code 0 is the whole year, 1 to 12 are calendar months and 13 to 16 quarters counted from the
    // start of the fiscal year. With a start in July 2024, code 1 is January 2025, since January
    // comes before the start month, and code 15 begins six months after July, also in January
    // 2025.
    const Fall faelle[] = {
        {1, 0, "01.01.2024", "31.12.2024"},
        {1, 2, "01.02.2024", "29.02.2024"},   // leap year
        {1, 12, "01.12.2024", "31.12.2024"},
        {1, 13, "01.01.2024", "31.03.2024"},
        {1, 14, "01.04.2024", "30.06.2024"},
        {1, 16, "01.10.2024", "31.12.2024"},
        // Fiscal year from July: months and quarters within it.
        {7, 0, "01.07.2024", "30.06.2025"},
        {7, 7, "01.07.2024", "31.07.2024"},
        {7, 12, "01.12.2024", "31.12.2024"},
        {7, 1, "01.01.2025", "31.01.2025"},
        {7, 2, "01.02.2025", "28.02.2025"},
        {7, 13, "01.07.2024", "30.09.2024"},
        {7, 15, "01.01.2025", "31.03.2025"},
        {7, 16, "01.04.2025", "30.06.2025"},
    };
    for (const Fall& f : faelle) {
        Geschaeftsjahr gj(2024, f.startmonat);
        ZeitraumSetzen(f.code);
        EXPECT_EQ(tag(AktiverMandant().ZeitraumBeginn), f.beginn) << f.startmonat << "/" << f.code;
        EXPECT_EQ(tag(AktiverMandant().ZeitraumEnde), f.ende) << f.startmonat << "/" << f.code;
    }

    // A code the windows handle themselves leaves the range alone.
    Geschaeftsjahr gj(2024, 1);
    for (int16_t code : {int16_t(17), int16_t(-1), int16_t(99)}) {
        AktiverMandant().ZeitraumBeginn = datum(2024, 5, 3);
        AktiverMandant().ZeitraumEnde = datum(2024, 5, 9);
        ZeitraumSetzen(code);
        EXPECT_EQ(tag(AktiverMandant().ZeitraumBeginn), "03.05.2024") << code;
        EXPECT_EQ(tag(AktiverMandant().ZeitraumEnde), "09.05.2024") << code;
    }
    // The year comes from the argument, not from the booking year 2024 that the guard has set.
    JahreszeitraumSetzen(1999);
    EXPECT_EQ(tag(AktiverMandant().ZeitraumBeginn), "01.01.1999");
    EXPECT_EQ(tag(AktiverMandant().ZeitraumEnde), "31.12.1999");
}

TEST(Zeitraum, GeschaeftsmonatUndJahr) {
    struct Fall { int16_t startmonat; int m; int16_t monat; int16_t jahr; };
    // The month is counted from the start month, and the year is the one in which the fiscal year
    // began. With a start in July, 15.01.2025 lies in month 7 of 2024 and 15.07.2025 in month 1 of
    // 2025. The booking year of the guard plays no part.
    const Fall faelle[] = {
        {1, 1, 1, 2025}, {1, 12, 12, 2025}, {7, 7, 1, 2025}, {7, 12, 6, 2025}, {7, 1, 7, 2024}, {7, 6, 12, 2024},
    };
    for (const Fall& f : faelle) {
        Geschaeftsjahr gj(2024, f.startmonat);
        EXPECT_EQ(GeschaeftsmonatErmitteln(int16_t(f.m)), f.monat) << f.startmonat << "/" << f.m;
        EXPECT_EQ(GeschaeftsjahrErmitteln(datum(2025, f.m, 15)), f.jahr) << f.startmonat << "/" << f.m;
    }
}

TEST(Zeitraum, TexteUndListe) {
    Geschaeftsjahr gj(2024, 1);
    struct Fall { int16_t code; bool lang; const char* text; };
    const Fall faelle[] = {
        {0, true, "Jahr 2024"}, {0, false, "Jahr 2024"}, {3, true, "März"}, {3, false, "Mär"},
        {12, true, "Dezember"}, {10, false, "Okt"}, {13, true, "1. Quartal"}, {16, false, "4. Quartal"},
        {17, true, ""}, {-1, true, ""},
    };
    for (const Fall& f : faelle) EXPECT_EQ(ZeitraumText(f.code, f.lang).toStdString(), f.text) << f.code;

    // Fixes today to 14.03.2025, because the preselection for the current period -1 depends on the
    // date.
    vb::UhrSetzen([] { return QDateTime(QDate(2025, 3, 14), QTime(10, 0)); });
    struct Listenfall { int16_t aktuell; bool nummer; bool bereich; int16_t jahr; int16_t vorwahl; int anzahl;
                        const char* erster; const char* vierzehnter; };
    // 17 entries are the year, twelve months and four quarters; the date range makes it 18. The
    // position in the list equals the code, so entry 13 is the first quarter. A current period of
    // 17 falls back to 0 if the list has no range entry, and -1 selects the current month, here 3.
    // A year of 0 means the booking year.
    const Listenfall listen[] = {
        {5, false, false, 0, 5, 17, "Jahr 2024", "1. Quartal"},
        {17, true, false, 0, 0, 17, "Jahr 2024", "1. Quartal 13"},
        {-1, true, true, 2019, 3, 18, "Jahr 2019", "1. Quartal 13"},
    };
    for (const Listenfall& l : listen) {
        AktiverMandant().AktuellerZeitraum = l.aktuell;
        // Starts with a value that no case expects, so the call has to set it.
        int16_t vorwahl = 99;
        const QStringList liste = ZeitraumListe(l.nummer, l.bereich, l.jahr, vorwahl);
        EXPECT_EQ(vorwahl, l.vorwahl) << l.aktuell;
        ASSERT_EQ(liste.size(), l.anzahl) << l.aktuell;
        EXPECT_EQ(liste[0].toStdString(), l.erster);
        EXPECT_EQ(liste[13].toStdString(), l.vierzehnter);
        if (l.bereich) {
            EXPECT_EQ(liste.back().toStdString(), "<Von/Bis-Datum>");
        }
    }

    // Widgets can't be created without an application, and this test may be the first in the
    // process to need one.
    if (!qApp) {
        static int argc = 1;
        static char name[] = "test_core";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    AktiverMandant().AktuellerZeitraum = -1;
    QComboBox combo;
    int16_t code = 0;
    ZeitraumListeFuellen(code, combo, false, false);
    // The function hands back the preselected code and also selects the entry: -1 becomes March
    // through the fixed clock.
    EXPECT_EQ(code, 3);
    EXPECT_EQ(combo.currentText().toStdString(), "März");
    AktiverMandant().AktuellerZeitraum = 14;
    QListWidget liste;
    ZeitraumListeFuellen(code, liste, true, true, 2023);
    EXPECT_EQ(code, 14);
    EXPECT_EQ(liste.count(), 18);
    EXPECT_EQ(liste.currentItem()->text().toStdString(), "2. Quartal 14");
    // The clock is shared by the whole process and would otherwise stay fixed for later tests.
    vb::UhrSetzen({});
}

class Buchungsdatum : public ::testing::Test {
protected:
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;

    void SetUp() override {
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        AktiverMandant().AktuellesBuchungsjahr = 2024;
    }
    // The name of the setting contains the year, so the locks count only while the booking year is
    // 2024. A failed assertion leaves just this helper, not the test that calls it.
    void sperre(const char* wert) { ASSERT_TRUE(EinstellungSchreiben("MonatSperre2024", QString::fromUtf8(wert))); }
    // Gives an empty text if nothing was reported, so the tables can write "no message" as "".
    std::string letzteMeldung() {
        return oberflaeche.meldungen.empty() ? std::string() : oberflaeche.meldungen.back().text.toStdString();
    }
};

TEST_F(Buchungsdatum, Sperren) {
    struct Fall { const char* sperren; std::vector<int> gesperrt; };
    // The position is the month, and only the value 1 locks it. In the fourth row "01", "1.0" and
    // "1" are all 1, "1,5" is read up to the comma and is 1 too, while "x" gives 0 and leaves
    // March open. Months missing at the end are open.
    const Fall faelle[] = {
        {"0;0;1;0;0;0;0;0;0;0;0;0;", {3}},
        {"1;1;", {1, 2}},
        {"2;", {}},
        {" 01 ; 1.0 ;x;1,5;1", {1, 2, 4, 5}},  // leading numbers, as Val reads them
        {"", {}},
    };
    for (const Fall& f : faelle) {
        sperre(f.sperren);
        // The setting takes effect in the array only through this call, so it has to follow the
        // write.
        MonatssperrenLaden();
        for (int m = 1; m <= 12; ++m) {
            const bool erwartet = std::find(f.gesperrt.begin(), f.gesperrt.end(), m) != f.gesperrt.end();
            EXPECT_EQ(AktiverMandant().Monatssperren[size_t(m - 1)], erwartet) << f.sperren << " month " << m;
        }
    }
    EXPECT_EQ(tag(AktiverMandant().GeschaeftsjahrBeginn), "01.01.2024");
    EXPECT_EQ(tag(AktiverMandant().GeschaeftsjahrEnde), "31.12.2024");
}

TEST_F(Buchungsdatum, Pruefung) {
    sperre("0;0;1;");
    const std::string jahrMeldung = "Das Datum ist nicht im Geschäftjahr\r01.01.2024 - 31.12.2024";
    const std::string sperrMeldung = "Der Buchungsmonat ist abgeschlossen!\rEs ist keine Buchung mehr möglich!";
    const std::string ungueltig = "Das Eingabedatum ist kein gültiges Datum!";
    struct Fall { Variant datum; bool ergebnis; std::string meldung; };
    // The time of day does not count: 31.12.2024 shortly before midnight is still inside,
    // 31.12.2023 at noon still outside. Text is read as a German date, and a day that does not
    // exist, such as 31.02.2024, is as invalid as an empty value.
    const Fall faelle[] = {
        {Variant::Datum(datum(2024, 12, 31) + 0.9999), true, ""},
        {Variant::Datum(datum(2024, 1, 1)), true, ""},
        {Variant("15.02.2024"), true, ""},
        {Variant::Datum(datum(2025, 1, 1)), false, jahrMeldung},
        {Variant::Datum(datum(2023, 12, 31) + 0.5), false, jahrMeldung},
        {Variant::Datum(datum(2024, 3, 10)), false, sperrMeldung},
        {Variant("31.03.2024"), false, sperrMeldung},
        {Variant(), false, ungueltig},
        {Variant("abc"), false, ungueltig},
        {Variant("31.02.2024"), false, ungueltig},
        {Variant::Null(), false, ungueltig},
    };
    for (const Fall& f : faelle) {
        const std::string wie = vb::Format(f.datum, "").toStdString();
        oberflaeche.meldungen.clear();
        EXPECT_EQ(BuchungsdatumPruefen(f.datum, true), f.ergebnis) << wie;
        EXPECT_EQ(letzteMeldung(), f.meldung) << wie;
        // The silent call must give the same answer without adding a message, so the count stays
        // at what the first call left.
        EXPECT_EQ(BuchungsdatumPruefen(f.datum, false), f.ergebnis) << wie;
        EXPECT_EQ(oberflaeche.meldungen.size(), f.meldung.empty() ? 0u : 1u) << wie;
    }
}

// A lock that another workstation sets between two checks counts at once.
TEST_F(Buchungsdatum, SperreEinerAnderenStation) {
    const Variant mai = Variant::Datum(datum(2024, 5, 20));
    EXPECT_TRUE(BuchungsdatumPruefen(mai, false));
    {
        // A workspace with its own connection plays the other station. It is closed completely
        // before the next check, so the write is finished by then.
        dao::Workspace andere = dao::DBEngine::CreateWorkspace();
        dao::Database db = andere.OpenDatabase(daten.mandantPfad(1));
        dao::Recordset rs = db.OpenRecordset("Einstellungen", dao::dbOpenTable);
        rs.Index("PrimaryKey");
        ASSERT_TRUE(EinstellungSchreiben(rs, "MonatSperre2024", "0;0;0;0;1;"));
        rs.Close();
        db.Close();
        andere.Close();
    }
    // MonatssperrenLaden is not called in between, so the check itself has to read the setting
    // again. June stays open because only the fifth position was set.
    EXPECT_FALSE(BuchungsdatumPruefen(mai, false));
    EXPECT_TRUE(BuchungsdatumPruefen(Variant::Datum(datum(2024, 6, 1)), false));
}

// A fiscal year from July: the bounds follow it, locks stay by calendar month.
TEST_F(Buchungsdatum, AbweichendesGeschaeftsjahr) {
    Geschaeftsjahr gj(2024, 7);
    sperre("1;");
    struct Fall { double datum; bool ergebnis; };
    // The only lock is in position 1 and means January: 15.01.2025 is refused, while 01.07.2024,
    // in the first month of the fiscal year, is accepted. The other two refusals lie one day
    // outside the bounds.
    const Fall faelle[] = {
        {datum(2024, 7, 1), true}, {datum(2025, 6, 30), true}, {datum(2024, 6, 30), false},
        {datum(2025, 7, 1), false}, {datum(2025, 1, 15), false},
    };
    for (const Fall& f : faelle) EXPECT_EQ(BuchungsdatumPruefen(Variant::Datum(f.datum), false), f.ergebnis) << tag(f.datum);
    // The guard changed only the year and the start month; the end date was worked out anew by the
    // calls since then.
    EXPECT_EQ(tag(AktiverMandant().GeschaeftsjahrEnde), "30.06.2025");
}

}  // namespace
