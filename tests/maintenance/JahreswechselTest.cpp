// The raise and lower of the booking year as one unit of work: all or
// nothing, memory after the commit, the archive only after a raise that
// succeeded, and other stations kept out for the run.
#include "JahrUmgebung.h"
#include "common/Zweitstation.h"
#include "core/Einstellungen.h"
#include "maintenance/Jahreswechsel.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "posting/Rohsql.h"

namespace {

// One call of the archive routine as the recorder in SetUp saw it. The defaults (0, true) differ
// from the values the tests expect (2024, false), so a field that was never filled shows up.
struct Archivaufruf {
    int16_t jahr = 0;
    bool fuerPruefer = true;
};

// The fixture puts a recorder in place of the archive routine. The tests can then tell whether it
// ran, how often and for which year, without writing an archive file.
class Jahreswechsel : public JahrTest {
protected:
    std::vector<Archivaufruf> archive;
    // Read when the routine is called, through the captured this, so a test may still change it
    // after SetUp.
    bool archivGelingt = true;

    // Clears the recorder although a fresh fixture starts empty, because one test calls TearDown
    // and SetUp again on the same object.
    void SetUp() override {
        JahrTest::SetUp();
        archive.clear();
        JahresarchivroutineSetzen([this](int16_t jahr, QString& hinweis, bool fuerPruefer) {
            archive.push_back({jahr, fuerPruefer});
            hinweis = QStringLiteral("Archiv ") + QString::number(jahr);
            return archivGelingt;
        });
        // The fixture of the carry-forward: a balance account, a revenue account
        // without rows of the new year, open bookings of the year.
        konto(QStringLiteral("1000"), QStringLiteral("B"));
        // The revenue account ends the year with 10 on the credit side, which must not reach the
        // opening values of 2025.
        konto(QStringLiteral("4000"), QStringLiteral("E"));
        // Opening 100 plus debit 50 minus credit 200 gives -50, so the account has to open 2025
        // with 50 on the credit side.
        werte(QStringLiteral("1000"), 2024, {{"ABSoll", Euro(100)}, {"Monat01Soll", Euro(50)}, {"Monat01Haben", Euro(200)}});
        werte(QStringLiteral("4000"), 2024, {{"Monat01Haben", Euro(10)}});
        buchung(1, 2024, 1, 10);
        buchung(2, 2024, 6, 30);
        buchung(3, 2024, 7, 1, false, vb::Variant(true));  // placeholder of an open mask
        // At the start January alone is locked. Both results of a raise therefore differ from it:
        // twelve locks stored for 2024 and none in memory for 2025.
        EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("1;0;0;0;0;0;0;0;0;0;0;0;"));
        MonatssperrenLaden();
        ZeitraumSetzen(3);
    }
    // Both hooks live outside the fixture object and may hold pointers into it or into a test's
    // locals, so they are removed before the base class tears down.
    void TearDown() override {
        JahreswechselpruefungSetzen(nullptr);
        JahresarchivroutineSetzen(nullptr);
        JahrTest::TearDown();
    }

    // The part of the client's state in memory that a change of year rewrites. The doubles are
    // copies and not recomputed, so the exact comparison of the defaulted operator is right here.
    struct Speicher {
        int16_t jahr;
        std::array<bool, 12> sperren;
        double beginn, ende, zeitraumBeginn, zeitraumEnde;
        bool operator==(const Speicher&) const = default;
    };
    // The initialisers have to keep the order of the fields in Speicher. Four of them are doubles
    // in a row, and swapping two would still compile.
    static Speicher speicher() {
        const MandantZustand& m = AktiverMandant();
        return {m.AktuellesBuchungsjahr, m.Monatssperren, m.GeschaeftsjahrBeginn, m.GeschaeftsjahrEnde, m.ZeitraumBeginn,
                m.ZeitraumEnde};
    }
    // Reads the year from the database, while AktiverMandant() gives the one in memory. The tests
    // check both because the two are written at different moments.
    long mandantJahr() { return zahl(QStringLiteral("SELECT Buchungsjahr FROM Mandant")); }
};

// The stored form of twelve locked months: "1;" twelve times, with the semicolon after the last
// month too.
const QString AlleGesperrt = QStringLiteral("1;").repeated(12);

}  // namespace

// The test sets archiv by hand and leaves the other options at their defaults. The assertions on
// finalising, carried values and completed rows hold just because those defaults are on.
TEST_F(Jahreswechsel, ErhoehenMitAllenVierOptionen) {
    Jahreswechselwahl wahl;
    wahl.archiv = true;
    ASSERT_TRUE(BuchungsjahrErhoehen(2024, AlleGesperrt, wahl));
    const MandantZustand& m = AktiverMandant();
    // The file.
    EXPECT_EQ(EinstellungLesen(QStringLiteral("MonatSperre2024")), AlleGesperrt);
    // Bookings 1 and 2. The placeholder, number 3, keeps its empty date, as the next check shows.
    EXPECT_EQ(festgeschrieben(), 2);
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Journal WHERE LfdNr = 3 AND IsNull(Festschreibungsdatum)")), 1);
    // Debit comes first, credit second: the balance of -50 becomes 0 and 50.
    EXPECT_EQ(eroeffnung(QStringLiteral("1000"), 2025), QStringLiteral("0|50"));
    EXPECT_EQ(eroeffnung(QStringLiteral("4000"), 2025), QStringLiteral("Null|Null"));  // completed, nothing carried
    EXPECT_EQ(mandantJahr(), 2025);
    // Memory.
    EXPECT_EQ(m.AktuellesBuchungsjahr, 2025);
    EXPECT_EQ(m.GeschaeftsjahrBeginn, vb::DateSerial(2025, 1, 1));
    EXPECT_EQ(m.ZeitraumBeginn, vb::DateSerial(2025, 1, 1));
    EXPECT_EQ(m.ZeitraumEnde, vb::DateSerial(2025, 12, 31));
    EXPECT_EQ(m.Monatssperren, (std::array<bool, 12>{}));
    // The archive of the old year, after the raise, with its log row.
    ASSERT_EQ(archive.size(), 1u);
    EXPECT_EQ(archive[0].jahr, 2024);
    EXPECT_FALSE(archive[0].fuerPruefer);
    // The finalising is logged before the archive, and the text after the bar of the second row is
    // the hint the recorder handed back.
    EXPECT_EQ(protokoll(), (QStringList{QStringLiteral("Festschreibung durchgeführt beim Jahreswechsel|Jahr: 2024 für 2 Buchungen"),
                                        QStringLiteral("GDPdU-Daten erzeugt beim Jahreswechsel für 2024|Archiv 2024")}));
    EXPECT_TRUE(schirm->meldungen.empty());
}

// With the first three options off, the raise still stores the lock string it was given and moves
// the year. The fourth option asks for an archive, but no routine is set, which gives one message
// and no log row.
TEST_F(Jahreswechsel, ErhoehenOhneOptionenUndArchivOhneRoutine) {
    JahresarchivroutineSetzen(nullptr);
    Jahreswechselwahl wahl{false, false, false, true};
    ASSERT_TRUE(BuchungsjahrErhoehen(2024, QStringLiteral("1;1;0;0;0;0;0;0;0;0;0;0;"), wahl));
    EXPECT_EQ(EinstellungLesen(QStringLiteral("MonatSperre2024")), QStringLiteral("1;1;0;0;0;0;0;0;0;0;0;0;"));
    EXPECT_EQ(festgeschrieben(), 0);
    EXPECT_EQ(eroeffnung(QStringLiteral("1000"), 2025), QStringLiteral("Null|Null"));
    EXPECT_EQ(mandantJahr(), 2025);
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QStringLiteral("Fehler beim Umkopieren der Mandanten-Datenbank!\r\rNr: ")));
    EXPECT_TRUE(protokoll().isEmpty());
}

TEST_F(Jahreswechsel, FehlgeschlagenesArchivLaesstDasJahrErhoeht) {
    archivGelingt = false;
    Jahreswechselwahl wahl;
    wahl.archiv = true;
    ASSERT_TRUE(BuchungsjahrErhoehen(2024, AlleGesperrt, wahl));
    EXPECT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2025);
    EXPECT_EQ(mandantJahr(), 2025);
    // The routine was called and answered false. The year was already committed by then, so it
    // stays raised, and the log row for the archive is missing.
    EXPECT_EQ(archive.size(), 1u);
    EXPECT_EQ(protokoll().size(), 1);  // the finalising only
}

// Each case plants one fault, runs the raise and expects database, memory and archive to be
// untouched. After that it removes the fault and raises again.
TEST_F(Jahreswechsel, FehlerInJedemSchrittAendertNichts) {
    // The name labels the case in a failure, stoeren plants the fault in the fixture it is handed,
    // and meldung is the start of the expected message.
    struct Fall {
        const char* name;
        std::function<void(Jahreswechsel&)> stoeren;
        const char* meldung;
    };
    // Builds a fault that throws when the raise reaches the check point ziel. Both inner lambdas
    // copy ziel, because the hook runs long after this call has returned.
    const auto an = [](Jahreswechselschritt ziel) {
        return [ziel](Jahreswechsel&) {
            JahreswechselpruefungSetzen([ziel](Jahreswechselschritt s) {
                if (s == ziel) throw vb::Fehler(3197, QStringLiteral("Gestört."));
            });
        };
    };
    const std::vector<Fall> faelle = {
        {"Monatssperren", [](Jahreswechsel& t) { t.stoerung("UPDATE", "Einstellungen"); }, "Beim Erhöhen des Buchungsjahres"},
        {"Monatssperren (Prüfpunkt)", an(Jahreswechselschritt::Monatssperren), "Beim Erhöhen des Buchungsjahres"},
        {"Saldieren",
         [](Jahreswechsel& t) {
             // Text in a number column, written past the engine straight into SQLite, makes the
             // summing of account 1000 fail on its July credit.
             dao::Database& d = t.db();
             d.SqliteAusfuehren("UPDATE " + rohsql::Tabelle(d, QStringLiteral("Kontenwerte")) +
                                " SET Monat07Haben = 'x' WHERE KontoNr = '1000'");
         },
         "Beim Saldieren sind Fehler aufgetreten!"},
        {"Mandant", [](Jahreswechsel& t) { t.stoerung("UPDATE", "Mandant"); }, "Beim Erhöhen des Buchungsjahres"},
        {"Kontenwerte", [](Jahreswechsel& t) { t.stoerung("INSERT", "Kontenwerte", "NEW.ABSoll IS NULL"); },
         "Beim Erhöhen des Buchungsjahres"},
        {"Festschreiben der Transaktion", an(Jahreswechselschritt::Festschreiben), "Beim Erhöhen des Buchungsjahres"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The framework sets up once for the whole test, so each case rebuilds the client itself.
        // The calls stay paired: the first TearDown closes the framework's SetUp, and its final
        // TearDown closes the last SetUp made here.
        TearDown();
        SetUp();
        // "MonatSperre2024" exists, so the store is an update.
        f.stoeren(*this);
        // Taken after the fault is planted, so that the fault itself, such as the 'x' in
        // Monat07Haben, does not count as a change.
        const auto vorher = abbild();
        const Speicher imSpeicher = speicher();
        Jahreswechselwahl wahl;
        wahl.archiv = true;
        EXPECT_FALSE(BuchungsjahrErhoehen(2024, AlleGesperrt, wahl));
        JahreswechselpruefungSetzen(nullptr);
        // Frees all three tables whichever case ran, as a case does not record which table it
        // disturbed.
        for (const char* t : {"Einstellungen", "Mandant", "Kontenwerte"}) stoerungEntfernen(t);
        EXPECT_EQ(abbild(), vorher);
        EXPECT_TRUE(speicher() == imSpeicher);
        // The archive was asked for in wahl, yet it must not be written for a raise that failed.
        EXPECT_TRUE(archive.empty());
        ASSERT_FALSE(schirm->meldungen.empty());
        const QString m = schirm->meldungen.back().text;
        EXPECT_TRUE(m.startsWith(QString::fromUtf8(f.meldung))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("\rNr: ")) && m.contains(QStringLiteral("\rBeschreibung: "))) << m.toStdString();
        EXPECT_TRUE(m.endsWith(QStringLiteral("Das Buchungsjahr wird nicht erhöht!"))) << m.toStdString();
        // The same client raises afterwards, once the fault is gone.
        db().SqliteAusfuehren("UPDATE " + rohsql::Tabelle(db(), QStringLiteral("Kontenwerte")) +
                              " SET Monat07Haben = NULL WHERE Monat07Haben = 'x'");
        // This would fail if the aborted run had left a transaction open or the client locked.
        EXPECT_TRUE(BuchungsjahrErhoehen(2024, AlleGesperrt, wahl));
        EXPECT_EQ(mandantJahr(), 2025);
    }
}

// Finalising the bookings is the one step whose failure does not stop the raise: the user gets a
// message, no booking is finalised, and the values and the year move on all the same.
TEST_F(Jahreswechsel, FehlgeschlagenesFestschreibenErhoehtDennoch) {
    stoerung("UPDATE", "Journal");
    ASSERT_TRUE(BuchungsjahrErhoehen(2024, AlleGesperrt, Jahreswechselwahl{}));
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QStringLiteral("Fehler beim Festschreiben der Buchungen!\r\rNr: ")));
    EXPECT_EQ(festgeschrieben(), 0);
    EXPECT_EQ(eroeffnung(QStringLiteral("1000"), 2025), QStringLiteral("0|50"));
    EXPECT_EQ(mandantJahr(), 2025);
    EXPECT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2025);
}

TEST_F(Jahreswechsel, VermindernInEinerTransaktion) {
    ASSERT_TRUE(BuchungsjahrErhoehen(2024, AlleGesperrt, Jahreswechselwahl{}));
    werte(QStringLiteral("1000"), 2023, {{"ABSoll", Euro(1)}});
    // Created after the raise, so this account has no row for 2024 until the lower completes that
    // year.
    konto(QStringLiteral("1200"), QStringLiteral("B"));
    // A failure first: nothing changes.
    stoerung("UPDATE", "Mandant");
    // The snapshot already holds the raised year and the new account, so the failed lower is
    // measured against 2025.
    auto vorher = abbild();
    EXPECT_FALSE(BuchungsjahrVermindern(2025, QStringLiteral("0;1;0;0;0;0;0;0;0;0;0;0;")));
    stoerungEntfernen("Mandant");
    EXPECT_EQ(abbild(), vorher);
    EXPECT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2025);
    EXPECT_TRUE(schirm->meldungen.back().text.startsWith(QStringLiteral("Beim Vermindern des Buchungsjahres sind Fehler aufgetreten!")));
    // Then the lower: the locks of 2025 stored, the year 2024, its rows complete.
    ASSERT_TRUE(BuchungsjahrVermindern(2025, QStringLiteral("0;1;0;0;0;0;0;0;0;0;0;0;")));
    EXPECT_EQ(EinstellungLesen(QStringLiteral("MonatSperre2025")), QStringLiteral("0;1;0;0;0;0;0;0;0;0;0;0;"));
    EXPECT_EQ(mandantJahr(), 2024);
    EXPECT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2024);
    // The raise stored AlleGesperrt as the locks of 2024, and the lower loads them back into
    // memory.
    EXPECT_EQ(AktiverMandant().Monatssperren, (std::array<bool, 12>{true, true, true, true, true, true, true, true, true, true, true, true}));
    EXPECT_EQ(eroeffnung(QStringLiteral("1200"), 2024), QStringLiteral("Null|Null"));
    // Finalised bookings and carried values stay.
    EXPECT_EQ(festgeschrieben(), 2);
    EXPECT_EQ(eroeffnung(QStringLiteral("1000"), 2025), QStringLiteral("0|50"));
}

// A second process holds the client open. Raise and lower must both refuse, change nothing and say
// who is in the way.
TEST_F(Jahreswechsel, AndererArbeitsplatzVerhindertErhoehenUndVermindern) {
    Kindprozess kind = ZweiteStation(daten->mandantPfad(1), true);
    // Waits until the other process reports the client open. Without this the raise could start
    // first and succeed.
    ASSERT_EQ(kind.hoeren(), "offen");
    const auto vorher = abbild();
    const Speicher imSpeicher = speicher();
    EXPECT_FALSE(BuchungsjahrErhoehen(2024, AlleGesperrt, Jahreswechselwahl{}));
    EXPECT_FALSE(BuchungsjahrVermindern(2024, AlleGesperrt));
    EXPECT_EQ(abbild(), vorher);
    EXPECT_TRUE(speicher() == imSpeicher);
    ASSERT_EQ(schirm->meldungen.size(), 2u);
    for (const auto& m : schirm->meldungen) {
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("Das Buchungsjahr kann nur gewechselt werden"))) << m.text.toStdString();
        // The other station runs on this same machine, so its computer name in the message equals
        // the name of our own station.
        EXPECT_TRUE(m.text.contains(dao::mehrplatz::EigeneStation().rechner)) << m.text.toStdString();
    }
    kind.sagen("weiter");
    // The client must really be closed by the other process before the last raise, or that raise
    // would be refused as well.
    ASSERT_EQ(kind.hoeren(), "zu");
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_TRUE(BuchungsjahrErhoehen(2024, AlleGesperrt, Jahreswechselwahl{}));
}

TEST_F(Jahreswechsel, WaehrendDesErhoehensOeffnetKeinAndererArbeitsplatz) {
    const QString pfad = daten->mandantPfad(1);
    const auto versuch = [pfad] { return OeffnungsVersuch(pfad); };
    std::string waehrenddessen;
    // Starts the second process from inside the raise, at the check point of the commit, when the
    // client is still held. The captured references are valid because the hook is removed before
    // the locals go away.
    JahreswechselpruefungSetzen([&](Jahreswechselschritt s) {
        // The hook is called for the other steps too, and one attempt is enough.
        if (s != Jahreswechselschritt::Festschreiben) return;
        Kindprozess kind = versuch();
        waehrenddessen = kind.hoeren();
        kind.beenden();
    });
    ASSERT_TRUE(BuchungsjahrErhoehen(2024, AlleGesperrt, Jahreswechselwahl{}));
    EXPECT_EQ(waehrenddessen, "verweigert 3356");
    JahreswechselpruefungSetzen(nullptr);
    // The same attempt after the raise has to succeed, which shows that the client was released
    // again.
    Kindprozess danach = versuch();
    EXPECT_EQ(danach.hoeren(), "offen");
    EXPECT_EQ(danach.beenden(), 0);
}

#include <QFile>

#include "maintenance/Jahresarchiv.h"

TEST_F(Jahreswechsel, ErhoehenSchreibtDasJahresarchiv) {
    // Replaces the recorder from SetUp with the real routine, so this test looks at the file and
    // not at the list of calls.
    JahresarchivroutineSetzen(JahresarchivErstellen);
    buchung(4, 2023, 12, 30);  // not in the archive of 2024
    Jahreswechselwahl wahl;
    wahl.archiv = true;
    ASSERT_TRUE(BuchungsjahrErhoehen(2024, AlleGesperrt, wahl));
    EXPECT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2025);
    const QString pfad = JahresarchivPfad(2024);
    ASSERT_TRUE(QFile::exists(pfad)) << pfad.toStdString();
    EXPECT_EQ(protokoll().back(), QStringLiteral("GDPdU-Daten erzeugt beim Jahreswechsel für 2024|Diese Datei nach GDPdU wurde "
                                                 "vom Abschluss-Assistent beim Jahreswechsel erstellt:") +
                                      pfad);
    // The archive holds the old year, finalised, and its year in the client row.
    dao::Workspace ws = dao::DBEngine::CreateWorkspace();
    dao::Database a = ws.OpenDatabase(pfad, false, true);
    // Gives the first field of the first row as a number, and closes the recordset each time so
    // that none is open when the database closes.
    const auto wert = [&](const QString& abfrage) {
        dao::Recordset rs = a.OpenRecordset(abfrage, dao::dbOpenSnapshot);
        const long n = vb::CLng(rs.Wert(0));
        rs.Close();
        return n;
    };
    // Bookings 1, 2 and 3 of 2024. Two of them carry a date, so the archive was taken after the
    // finalising, yet its client row still says 2024.
    EXPECT_EQ(wert(QStringLiteral("SELECT Count(*) FROM Journal")), 3);
    EXPECT_EQ(wert(QStringLiteral("SELECT Count(*) FROM Journal WHERE Not IsNull(Festschreibungsdatum)")), 2);
    EXPECT_EQ(wert(QStringLiteral("SELECT Buchungsjahr FROM Mandant")), 2024);
    a.Close();
    ws.Close();
    // The client itself is open again and on the new year.
    EXPECT_TRUE(AktiverMandant().MandantDatenbank.istOffen());
    EXPECT_EQ(mandantJahr(), 2025);
}
