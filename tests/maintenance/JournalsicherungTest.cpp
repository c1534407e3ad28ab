// The journal backup and restore: the selection condition, backups into new
// and existing files, and a restore that changes all or nothing.

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include "button/QXXPButton.h"
#include "common/Bildordner.h"
#include "common/Sqlite3Shell.h"
#include "common/Testanwendung.h"
#include "common/Zweitstation.h"
#include "core/Einstellungen.h"
#include "dialogs/Corvexa.h"
#include "framework/GridAllgemein.h"
#include "maintenance/JournalSicherung.h"
#include "maintenance/JournalsicherungLauf.h"
#include "platform/report/Exportziel.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "posting/Abfrage.h"
#include "posting/Historie.h"
#include "posting/Rohsql.h"
#include "posting/KontenwertePruefung.h"
#include "posting/PostingUmgebung.h"

namespace {

using vb::Variant;

// The fixture posts five bookings of 2024 whose dates and voucher numbers cover the edge cases of
// the selection. The helpers turn tables into text, so that two states can be compared as a whole.
class Journalsicherung : public PostingTest {
protected:
    // A folder of its own for each test, removed with the fixture. Several tests count its files
    // to prove that a run leaves no helper file behind.
    QTemporaryDir ablage;

    // The bookings are numbered 1 to 5 in date order, and the tests refer to them by these
    // numbers.
    void SetUp() override {
        PostingTest::SetUp();
        for (const char* k : {"1000", "1576", "4930", "8400"}) konto(U(k), "S", "Konto");
        m.Hauptwährung = QStringLiteral("EUR");
        // In this mode a deleted booking leaves a copy in the history, which the tests of the
        // restore count.
        m.GoBDProtokoll = 2;
        buchen(1, D(2024, 1, 10), "10", "A1");
        buchen(2, D(2024, 3, 5), "20", "9");
        // The fraction is the time of day: 0.5 is noon, and 23/24 in booking 5 is 23:00. Both lie
        // on the last day of a range used below, so an upper bound set at midnight would lose
        // them.
        buchen(3, D(2024, 3, 31) + 0.5, "30", "10");
        buchen(4, D(2024, 6, 1), "40", "10-5");
        buchen(5, D(2024, 12, 31) + 23.0 / 24.0, "50", "O'Ne");
        // Drops anything reported during the set-up, since the tests count messages and read them
        // by index.
        anzeige.meldungen.clear();
    }

    // Posts through neu, so that the account totals agree with the journal, and then fills in the
    // remaining fields directly. That update changes no account, date or gross amount, so the
    // totals stay right.
    void buchen(int32_t nr, double datum, const char* betrag, const char* beleg) {
        ASSERT_TRUE(neu({nr, false, V(betrag), V(betrag), V("0"), K("1000"), K("8400"), K(nullptr), datum}, false));
        db().SqliteAusfuehren("UPDATE Journal SET Belegnummer = ?, Währung = 'EUR', Rechenart = 'B', Währungsbetrag = Brutto "
                              "WHERE LfdNr = ?",
                              {K(beleg), Variant(nr)});
    }

    // Prints the collected messages when a test has failed, before the base class tears down.
    void TearDown() override {
        if (HasFailure())
            for (const auto& mm : anzeige.meldungen) std::cerr << "Meldung: " << mm.text.toStdString() << "\n";
        PostingTest::TearDown();
    }

    QString datei(const char* name) { return ablage.filePath(U(name)); }

    // Rows of a table as text, without the columns listed.
    std::vector<std::string> zeilen(dao::Database& d, const QString& sql, const QStringList& ohne = {}) {
        std::vector<std::string> r;
        dao::Recordset rs = d.OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            // One row becomes "Name=value|" for each field, so a difference names its column when
            // an assertion fails.
            std::string s;
            for (int i = 0; i < rs.Fields().Count(); ++i) {
                // Leaves out columns that are meant to differ, such as new numbers after a
                // restore.
                if (ohne.contains(rs.Fields(i).Name(), Qt::CaseInsensitive)) continue;
                const Variant v = rs.Wert(i);
                // Null is written as "-", which keeps it apart from an empty text:
                // "Belegnummer=-|" against "Belegnummer=|".
                s += rs.Fields(i).Name().toStdString() + "=" + (v.istNull() ? std::string("-") : vb::CStr(v).toStdString()) + "|";
            }
            r.push_back(s);
        }
        return r;
    }
    std::vector<std::string> zeilen(const QString& sql, const QStringList& ohne = {}) { return zeilen(db(), sql, ohne); }
    // Opens the backup read-only in a workspace of its own and closes it before returning, so the
    // file is free for the next backup or restore.
    std::vector<std::string> dateizeilen(const QString& pfad, const QString& sql) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad, false, true);
        auto r = zeilen(d, sql);
        d.Close();
        ws.Close();
        return r;
    }
    // The state a refused or failed restore has to leave alone: journal, history, account totals
    // and action log in one list. The tests call it before and after the run. The log is sorted by
    // its date, but the date is not part of the text.
    std::vector<std::string> allesVorher() {
        std::vector<std::string> a;
        for (const char* t : {"SELECT * FROM Journal ORDER BY LfdNr", "SELECT * FROM JournalHistorie ORDER BY 1",
                              "SELECT * FROM Kontenwerte ORDER BY KontoNr, Buchungsjahr",
                              "SELECT Aktion, Hinweis FROM Aktionsprotokoll ORDER BY Aktionsdatum"}) {
            const auto z = zeilen(U(t));
            a.insert(a.end(), z.begin(), z.end());
        }
        return a;
    }
    // True if the check of the account totals against the journal reports nothing for the four
    // accounts. It stops at the first account with a finding.
    bool sauber() {
        for (const char* k : {"1000", "1576", "4930", "8400"}) {
            QString t;
            KontenwertePruefen(U(k), 2024, false, t);
            if (!t.isEmpty()) return false;
        }
        return true;
    }
    // Queues the Yes for the question of the restore before calling it. Tests of the unanswered
    // question call JournalZuruecksichern directly.
    bool ruecksichern(const QString& pfad, bool loeschen, double von, double bis) {
        anzeige.antworte(knopf::vbYes);
        return JournalZuruecksichern(pfad, loeschen, von, bis, U("Journalrücksicherung"), U("von"), U("bis"));
    }
};

// Checks the text of the condition that the selection fields produce, part by part and then all
// joined with AND.
TEST_F(Journalsicherung, Auswahlbedingung) {
    struct Fall {
        const char* name;
        Journalauswahl a;
        const char* erwartet;
    };
    // Sets the flag together with the number, because the number is ignored while the flag is off,
    // as the case "Feld aus" shows.
    const auto beleg = [](const char* b) {
        Journalauswahl a;
        a.belegnummerAktiv = true;
        a.belegnummer = U(b);
        return a;
    };
    // Every part is filled at once, to fix their order: empty list, typed search, saved search,
    // voucher range, dates.
    Journalauswahl alles;
    alles.leereListe = true;
    alles.suchsql = U("Buchungstext LIKE 'Miete*'");
    alles.vorlageSql = U("Brutto > 10");
    alles.belegnummerAktiv = true;
    alles.belegnummer = U("10-20");
    alles.von = Variant::Datum(D(2024, 3, 1));
    alles.bis = Variant::Datum(D(2024, 3, 31));
    // A saved search with a second statement behind the semicolon is refused as a whole: the
    // condition stays empty and one message appears.
    Journalauswahl abgelehnt;
    abgelehnt.vorlageSql = U("1=1; DELETE FROM Journal");
    Journalauswahl aus = beleg("10");
    aus.belegnummerAktiv = false;
    // Shared by two cases, since blanks around the dash must not change the result.
    const char* bereich = "(BelegnummernVergleichen(Belegnummer, '10') >= 0 AND BelegnummernVergleichen(Belegnummer, '20') <= 0)";
    // The number is trimmed and split at the dash: "10-" has a lower bound, "-20" an upper one,
    // "10-20" both. Digits go through BelegnummernVergleichen, while "A1" is compared as text with
    // its quotes doubled. The end date 31 March turns into "< 1 April", so that bookings with a
    // time on the last day are included. The date literals put the month first.
    const Fall faelle[] = {
        {"nichts", {}, ""},
        {"Gleichheit", beleg(" 10 "), "(BelegnummernVergleichen(Belegnummer, '10') = 0)"},
        {"Gleichheit als Text", beleg("A1"), "(Belegnummer = 'A1')"},
        {"ab", beleg("10-"), "(BelegnummernVergleichen(Belegnummer, '10') >= 0)"},
        {"bis", beleg("-20"), "(BelegnummernVergleichen(Belegnummer, '20') <= 0)"},
        {"Bereich", beleg("10-20"), bereich},
        {"Leerzeichen um den Strich", beleg("10 - 20"), bereich},
        {"nur der Strich", beleg("-"), ""},
        {"Anführungszeichen", beleg("O'Neil"), "(Belegnummer = 'O''Neil')"},
        {"Feld aus", aus, ""},
        {"alle Teile",
         alles,
         "(Journal.LfdNr < 0) AND (Buchungstext LIKE 'Miete*') AND (Brutto > 10) AND (BelegnummernVergleichen(Belegnummer, "
         "'10') >= 0 AND BelegnummernVergleichen(Belegnummer, '20') <= 0) AND (Belegdatum >= #03-01-2024#) AND (Belegdatum < "
         "#04-01-2024#)"},
        {"abgelehnte Suche", abgelehnt, ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        anzeige.meldungen.clear();
        EXPECT_EQ(JournalAuswahlbedingung(f.a), U(f.erwartet));
        // The name is wrapped in a std::string because == on two char pointers would compare
        // addresses.
        EXPECT_EQ(anzeige.meldungen.size(), std::string(f.name) == "abgelehnte Suche" ? 1u : 0u);
    }
}

// Voucher numbers of digits compare as numbers ("9" before "10"), others
// by their characters; the engine runs the same rule as the posting.
TEST_F(Journalsicherung, BelegnummernAlsZahlen) {
    struct Fall {
        const char* eingabe;
        // The bookings the range has to find, in ascending order.
        std::vector<int> lfdNr;
    };
    // A1, 9, 10, 10-5, O'Ne
    const Fall faelle[] = {
        {"9-10", {2, 3}}, {"10-", {1, 3, 4, 5}}, {"-9", {2, 4}}, {"0010", {3}}, {"A1-A10", {1}}, {"9", {2}}, {" 9 - 10 ", {2, 3}},
    };
    // "10-5" is not all digits and so compares by characters: it sorts after "10" and drops out of
    // "9-10", but before "9", so "-9" finds it. "10-" also finds "A1" and "O'Ne", because letters
    // sort after digits. "0010" equals "10" as a number.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.eingabe);
        Journalauswahl a;
        a.belegnummerAktiv = true;
        a.belegnummer = U(f.eingabe);
        // The condition can follow WHERE directly because each case sets a voucher number. For an
        // empty selection it would be an empty text and the statement would not parse.
        dao::Recordset rs = db().OpenRecordset(U("SELECT LfdNr FROM Journal WHERE ") + JournalAuswahlbedingung(a) + U(" ORDER BY LfdNr"),
                                               dao::dbOpenSnapshot);
        std::vector<int> gefunden;
        for (; !rs.Eof(); rs.MoveNext()) gefunden.push_back(vb::CLng(rs.Wert(0)));
        EXPECT_EQ(gefunden, f.lfdNr);
    }
}

// Covers the three ways to write a backup: a new file, appending to an existing one, and appending
// to one that does not exist yet.
TEST_F(Journalsicherung, SicherungNeuUndAngefuegt) {
    const QString pfad = datei("JOUR0001.MDB");
    Journalauswahl a;
    a.von = Variant::Datum(D(2024, 3, 1));
    a.bis = Variant::Datum(D(2024, 12, 31));
    const QString bedingung = JournalAuswahlbedingung(a);
    ASSERT_TRUE(JournalSichern(pfad, true, bedingung));
    EXPECT_EQ(anzeige.meldungen.back().text, U("Die Journalsicherung ist beendet!"));
    const QString sql = U("SELECT * FROM Journal ORDER BY LfdNr");
    // The expected rows come from the client through the same condition, so the two sides can
    // differ just by what the backup did to them.
    const auto erwartet = zeilen(U("SELECT * FROM Journal WHERE ") + bedingung + U(" ORDER BY LfdNr"));
    ASSERT_EQ(erwartet.size(), 4u);  // the last day's booking at 23:00 included
    EXPECT_EQ(dateizeilen(pfad, sql), erwartet);
    // Appended: every row twice.
    ASSERT_TRUE(JournalSichern(pfad, false, bedingung));
    EXPECT_EQ(dateizeilen(pfad, sql).size(), 8u);
    // Missing file with "append": a new one.
    const QString zweite = datei("JOUR0002.MDB");
    // An empty condition means the whole journal.
    ASSERT_TRUE(JournalSichern(zweite, false, QString()));
    EXPECT_EQ(dateizeilen(zweite, sql), zeilen(sql));
    // No helper file stays beside them.
    EXPECT_EQ(QDir(ablage.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_TRUE(zeilen(U("SELECT * FROM Aktionsprotokoll")).empty());
}

// The backup is handed on: the sqlite3 shell reads a new file and an older
// one appended to (written before with the program's own collation), and
// the program restores from both.
TEST_F(Journalsicherung, DateiLiestDasSqlite3Werkzeug) {
    // The file neu is written by the backup alone, while alt starts as an older file and is
    // appended to.
    const QString neu = datei("JOUR0001.MDB");
    const QString alt = datei("JOUR0002.MDB");
    {
        // Makes the older kind of file by hand: created with the engine's general sort order,
        // closed, and then filled with bookings 1 and 2.
        dao::Database d = rohsql::Arbeitsbereich().CreateDatabase(alt, QString::fromLatin1(dao::dbLangGeneral));
        d.Close();
        db().Execute(U("SELECT * INTO Journal IN '") + alt + U("' FROM Journal WHERE LfdNr <= 2"), dao::dbFailOnError);
        // Proves that the older file really is unreadable for the shell beforehand. Without this
        // the checks below could pass although nothing had been converted.
        ASSERT_TRUE(sqlite3shell::Lesen(alt).fehler.contains(U("JETTEXT")));
    }
    Journalauswahl a;
    a.von = Variant::Datum(D(2024, 3, 1));
    a.bis = Variant::Datum(D(2024, 12, 31));
    ASSERT_TRUE(JournalSichern(neu, true, JournalAuswahlbedingung(a)));
    // Bookings 1 and 2 are already in the file. With those above 2 it holds the whole journal,
    // which the comparison further down relies on.
    ASSERT_TRUE(JournalSichern(alt, false, U("LfdNr > 2")));
    for (const QString& pfad : {neu, alt}) {
        SCOPED_TRACE(pfad.toStdString());
        const sqlite3shell::Ergebnis e = sqlite3shell::Lesen(pfad);
        EXPECT_TRUE(e.fehler.isEmpty()) << e.fehler.toStdString();
        EXPECT_TRUE(e.tabellen.contains(U("Journal"))) << e.tabellen.join(u' ').toStdString();
    }
    // Appending must bring the older rows through unchanged as well as add the new ones.
    EXPECT_EQ(dateizeilen(alt, U("SELECT * FROM Journal ORDER BY LfdNr")), zeilen(U("SELECT * FROM Journal ORDER BY LfdNr")));
    // Text still compares without regard to case in the program.
    EXPECT_EQ(dateizeilen(alt, U("SELECT LfdNr FROM Journal WHERE Belegnummer = 'a1'")).size(), 1u);
    // the restore's own marks aside, the journal comes back as it was
    const QStringList eigene{U("LfdNr"), U("HistorieVorhanden")};
    const auto vorher = zeilen(U("SELECT * FROM Journal ORDER BY LfdNr"), eigene);
    EXPECT_TRUE(ruecksichern(alt, true, D(2024, 1, 1), D(2024, 12, 31) + 1));
    // The numbers change but their order does not, so sorting by LfdNr still puts matching rows
    // side by side.
    EXPECT_EQ(zeilen(U("SELECT * FROM Journal ORDER BY LfdNr"), eigene), vorher);
    EXPECT_TRUE(sauber());
}

TEST_F(Journalsicherung, NeuErzeugenMitFehlerBehaeltDieAlteDatei) {
    const QString pfad = datei("JOUR0001.MDB");
    ASSERT_TRUE(JournalSichern(pfad, true, QString()));
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes of the good backup. A failed replacement has to leave exactly these.
    const QByteArray vorher = f.readAll();
    f.close();
    anzeige.meldungen.clear();
    // A condition on an unknown field makes the copying fail after the run has begun, which is the
    // moment when the old file could be lost.
    EXPECT_FALSE(JournalSichern(pfad, true, U("GibtEsNicht = 1")));
    // The error is followed by the usual closing message, so a failed run gives two messages and
    // the return value false.
    ASSERT_EQ(anzeige.meldungen.size(), 2u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Bei der Sicherung der Journalbuchungen in: \r") + pfad));
    EXPECT_EQ(anzeige.meldungen[1].text, U("Die Journalsicherung ist beendet!"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), vorher);
    EXPECT_EQ(QDir(ablage.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A folder that does not exist: a message, nothing written.
    anzeige.meldungen.clear();
    EXPECT_FALSE(JournalSichern(ablage.filePath(U("fehlt/JOUR0001.MDB")), true, QString()));
    // This fault is found before the run starts, so the closing message does not follow.
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Der Ordner der Sicherungsdatei ist nicht vorhanden:")));
}

// A target that cannot take the backup, in a process of its own: a folder
// without write permission, and a disk that fills up (the file size limit)
// while the rows are written. Each gives a German message and false; no
// half file stays, and an older backup stays as it was.
TEST_F(Journalsicherung, VollerDatentraegerUndSchreibgeschuetzterOrdner) {
    // Enough rows for a backup of several hundred kilobytes.
    db().SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                          "INSERT INTO Journal (LfdNr, Belegdatum, Buchungstext, Brutto, Netto, Ausgangskonto, Gegenkonto) "
                          "SELECT i, (SELECT Belegdatum FROM Journal WHERE LfdNr = 2), printf('Buchung %08d mit langem Text', i), "
                          "(SELECT Brutto FROM Journal WHERE LfdNr = 2), (SELECT Netto FROM Journal WHERE LfdNr = 2), '1000', "
                          "'8400' FROM n");
    // The older backup holds just the five small bookings and so fits under the size limit. The
    // whole journal, with 3001 more rows, does not.
    const QString alt = datei("ALT.MDB");
    ASSERT_TRUE(JournalSichern(alt, true, U("LfdNr < 10")));
    QFile f(alt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray altInhalt = f.readAll();
    f.close();
    const QString voll = datei("VOLL.MDB");
    // neu chooses between replacing and appending. schreibgeschuetzt chooses between the folder
    // without write permission and the size limit.
    struct Fall {
        const char* name;
        QString pfad;
        bool neu;
        bool schreibgeschuetzt;
    };
    // Both faults are tried against a new file and against the existing one, since an older backup
    // can be damaged by replacing as well as by appending.
    for (const Fall& fall : {Fall{"neue Datei, Platte voll", voll, true, false}, Fall{"ersetzen, Platte voll", alt, true, false},
                             Fall{"anfügen, Platte voll", alt, false, false},
                             Fall{"schreibgeschützter Ordner", datei("NEU.MDB"), true, true},
                             Fall{"anfügen, schreibgeschützt", alt, false, true}}) {
        SCOPED_TRACE(fall.name);
        // File permissions do not stop root, so these cases need a child that can run without
        // privileges and are passed over where that is not possible.
        if (fall.schreibgeschuetzt && !Kindprozess::Unprivilegiert()) continue;
        anzeige.meldungen.clear();
        const std::string ordner = ablage.path().toStdString();
        // The child changes the mode of the folder and of the file itself, which needs ownership,
        // so they are handed over before it starts.
        if (fall.schreibgeschuetzt) Kindprozess::Uebergeben({ordner});
        // The limit and the dropped privileges apply to a whole process and cannot simply be taken
        // back, so the backup runs in a child.
        Kindprozess kind(
            [&](const Kindprozess::Kanal& k) {
                if (fall.schreibgeschuetzt) {
                    ::chmod(alt.toLocal8Bit().constData(), 0444);
                    ::chmod(ordner.c_str(), 0555);
                } else {
                    ::signal(SIGXFSZ, SIG_IGN);
                    // Ninety-six kilobytes for a single file, as soft and hard limit. With SIGXFSZ
                    // ignored, a write beyond it returns an error; otherwise the signal would end
                    // the child.
                    const rlimit grenze{96 * 1024, 96 * 1024};
                    ::setrlimit(RLIMIT_FSIZE, &grenze);
                }
                const bool ok = JournalSichern(fall.pfad, fall.neu, QString());
                std::string texte;
                for (const auto& mm : anzeige.meldungen) texte += mm.text.toStdString() + "\n";
                // The messages hold line breaks, so they travel as Base64 to keep the answer on
                // one line: "nein", a blank, then the text.
                k.melden(std::string(ok ? "ok" : "nein") + " " + QByteArray(texte.c_str()).toBase64().toStdString());
                ::chmod(ordner.c_str(), 0700);
            },
            fall.schreibgeschuetzt);
        const std::string antwort = kind.hoeren();
        ASSERT_FALSE(antwort.empty());
        // Base64 has no blanks, so the first one separates the result from the messages.
        const std::string ergebnis = antwort.substr(0, antwort.find(' '));
        const QString texte = QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(antwort.substr(antwort.find(' ') + 1))));
        EXPECT_EQ(ergebnis, "nein") << texte.toStdString();
        // A real full disk gives the engine's "Speicherplatz", the size limit
        // its disk error.
        if (fall.schreibgeschuetzt)
            EXPECT_TRUE(texte.contains(U("schreibgeschützt")) && texte.contains(U("Es wurde nichts gesichert."))) << texte.toStdString();
        else
            EXPECT_TRUE(texte.contains(U("Speicherplatz")) || texte.contains(U("Datenträger"))) << texte.toStdString();
        // The engine's own texts are English. None of their typical words may reach the user.
        for (const char* englisch : {"disk", "database", "unable", "readonly", "error"})
            EXPECT_FALSE(texte.contains(U(englisch), Qt::CaseInsensitive)) << texte.toStdString();
        // Nothing half written: the older file as it was, no other file.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Holds for appending too: the rows written before the fault must not be left in the older
        // file.
        EXPECT_EQ(f.readAll(), altInhalt);
        f.close();
        // Compares the whole listing, hidden files included, so a half-written target or helper
        // file would be seen.
        EXPECT_EQ(QDir(ablage.path()).entryList(QDir::Files | QDir::Hidden), QStringList{U("ALT.MDB")});
        ::chmod(alt.toLocal8Bit().constData(), 0644);
    }
}

// Runs the restore without and then with deletion on the same file, so the second run finds the
// doubled rows of the first.
TEST_F(Journalsicherung, RuecksicherungBeiderOptionen) {
    const QString pfad = datei("JOUR0001.MDB");
    ASSERT_TRUE(JournalSichern(pfad, true, QString()));
    // Finalises booking 2 and backs up again, so the file holds a finalised booking that the later
    // deletion has to get past.
    db().SqliteAusfuehren("UPDATE Journal SET Festschreibungsdatum = ? WHERE LfdNr = 2", {Variant::Datum(D(2024, 4, 1))});
    ASSERT_TRUE(JournalSichern(pfad, true, QString()));
    // Option 1: the range's rows once more, under new numbers.
    anzeige.meldungen.clear();
    // The range covers bookings 2 to 5. The end date is given as midnight, yet the booking at
    // 23:00 of that day belongs to it.
    ASSERT_TRUE(ruecksichern(pfad, false, D(2024, 3, 1), D(2024, 12, 31)));
    EXPECT_EQ(anzeige.meldungen.back().text, U("Die Journalrücksicherung ist beendet!"));
    EXPECT_EQ(anzeige.meldungen[0].text, U("Achtung! Bei dieser Rücksicherung werden die Daten\raus der Sicherungsdatei dem "
                                           "Journal hinzugefügt!\r\rRücksicherung jetzt durchführen?"));
    // The second button, No, is the default, so pressing Enter by mistake does not start the
    // restore.
    EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbYesNo + knopf::vbExclamation + knopf::vbDefaultButton2);
    // Five bookings plus the four of the range.
    EXPECT_EQ(zeilen(U("SELECT LfdNr FROM Journal ORDER BY LfdNr")).size(), 9u);
    EXPECT_TRUE(sauber());
    // Option 0: the range is emptied first, with a deletion copy each, the
    // finalised booking included, and comes back once.
    anzeige.meldungen.clear();
    ASSERT_TRUE(ruecksichern(pfad, true, D(2024, 3, 1), D(2024, 12, 31)));
    EXPECT_TRUE(anzeige.meldungen[0].text.contains(U("Je nach Protokollierung werden Löschungen der Historie hinzugefügt.")));
    // The range held eight rows after the first run. All eight are deleted and the file brings
    // back four.
    EXPECT_EQ(zeilen(U("SELECT LfdNr FROM Journal WHERE Belegdatum >= #03-01-2024#")).size(), 4u);
    // One copy for each of the eight deleted rows.
    EXPECT_EQ(zeilen(U("SELECT LfdNr FROM JournalHistorie")).size(), 8u);
    // The finalising date comes back from the file with its booking.
    EXPECT_EQ(zeilen(U("SELECT LfdNr FROM Journal WHERE Festschreibungsdatum = #04-01-2024#")).size(), 1u);
    // Midnight is the start of 31 December, so this finds the booking at 23:00 and shows that its
    // time survived.
    EXPECT_EQ(zeilen(U("SELECT LfdNr FROM Journal WHERE Belegdatum > #12-31-2024#")).size(), 1u);
    EXPECT_TRUE(sauber());
    const auto p = zeilen(U("SELECT Aktion, Hinweis FROM Aktionsprotokoll"));
    // One row for two restores: adding rows is not logged, deleting them is.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NE(p[0].find("Journalrücksicherung mit Löschung|Hinweis=Von: "), std::string::npos) << p[0];
    // No answers: nothing happens.
    const auto vorher = allesVorher();
    anzeige.meldungen.clear();
    // No answer is queued, so the question counts as not confirmed.
    EXPECT_FALSE(JournalZuruecksichern(pfad, true, D(2024, 3, 1), D(2024, 12, 31), U("T"), U("a"), U("b")));
    EXPECT_EQ(allesVorher(), vorher);
}

// A journal may hold numbers far above the running ones. After booking 5 is moved to 2000000005,
// the restored booking has to get 5, the next one after 1 to 4, and not a number after the
// highest.
TEST_F(Journalsicherung, HoheLaufendeNummern) {
    const QString pfad = datei("JOUR0001.MDB");
    ASSERT_TRUE(JournalSichern(pfad, true, U("LfdNr = 1")));
    db().SqliteAusfuehren("UPDATE Journal SET LfdNr = 2000000005 WHERE LfdNr = 5");
    ASSERT_TRUE(ruecksichern(pfad, false, D(2024, 1, 1), D(2024, 12, 31)));
    EXPECT_EQ(zeilen(U("SELECT LfdNr FROM Journal WHERE LfdNr = 5")).size(), 1u);
}

// One locked month in the range refuses the whole restore, even for the bookings in open months.
TEST_F(Journalsicherung, GesperrterMonatWirdAbgelehnt) {
    const QString pfad = datei("JOUR0001.MDB");
    ASSERT_TRUE(JournalSichern(pfad, true, QString()));
    m.Monatssperren[2] = true;  // March
    const auto vorher = allesVorher();
    anzeige.meldungen.clear();
    EXPECT_FALSE(ruecksichern(pfad, true, D(2024, 1, 1), D(2024, 12, 31)));
    EXPECT_EQ(allesVorher(), vorher);
    // The question comes first and the refusal second, so the Yes has been used up by then.
    ASSERT_EQ(anzeige.meldungen.size(), 2u);
    // Bookings 2 and 3, of 5 and 31 March.
    EXPECT_TRUE(anzeige.meldungen[1].text.contains(U("Im Zeitraum liegen 2 Buchungen in gesperrten Monaten.")));
    // Outside the locked month it runs.
    EXPECT_TRUE(ruecksichern(pfad, true, D(2024, 6, 1), D(2024, 6, 30)));
}

// A failure anywhere leaves journal, history, totals and action log as they were.
TEST_F(Journalsicherung, FehlerIrgendwoAendertNichts) {
    const QString pfad = datei("JOUR0001.MDB");
    ASSERT_TRUE(JournalSichern(pfad, true, QString()));
    // ausloeser is the head of a SQLite trigger, that is, the event and table at which the restore
    // is made to fail.
    struct Fall {
        const char* name;
        const char* ausloeser;
        const char* meldung;
    };
    // The cases follow the steps of the restore: delete, write the history, insert, post again.
    // Voucher '10' belongs to booking 3, so bookings 1 and 2 are already back in the journal when
    // the third case fails.
    const Fall faelle[] = {
        {"beim Löschen", "BEFORE DELETE ON Journal", "Beim Löschen der Buchungen des Zeitraums"},
        {"bei der Historie", "BEFORE INSERT ON JournalHistorie", "Beim Löschen der Buchungen des Zeitraums"},
        {"mitten im Zurücksichern", "BEFORE INSERT ON Journal WHEN NEW.Belegnummer = '10'",
         "Beim Zurücksichern der Buchung Nr. 3 der Sicherungsdatei"},
        {"bei der Neuverbuchung", "BEFORE UPDATE ON Kontenwerte", "Bei der Neuverbuchung"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto vorher = allesVorher();
        // ABORT undoes the failing statement but leaves the surrounding transaction open, so the
        // earlier steps are undone just if the restore itself rolls back.
        db().SqliteAusfuehren("CREATE TRIGGER stoerung " + QByteArray(f.ausloeser) + " BEGIN SELECT RAISE(ABORT, 'Testfehler'); END");
        anzeige.meldungen.clear();
        EXPECT_FALSE(ruecksichern(pfad, true, D(2024, 1, 1), D(2024, 12, 31)));
        // Dropped before the comparison and before the next case, which creates a trigger of the
        // same name.
        db().SqliteAusfuehren("DROP TRIGGER stoerung");
        EXPECT_EQ(allesVorher(), vorher);
        ASSERT_FALSE(anzeige.meldungen.empty());
        const QString text = anzeige.meldungen.back().text;
        EXPECT_TRUE(text.startsWith(U("Die Journalrücksicherung wurde abgebrochen, es wurde nichts geändert!"))) << text.toStdString();
        EXPECT_TRUE(text.contains(U(f.meldung))) << text.toStdString();
        // A transaction left open would swallow the next changes of the client, so the depth has
        // to be back at zero.
        EXPECT_EQ(m.Arbeitsbereich.Transaktionstiefe(), 0);
    }
}

// Uses a database that opens but has no journal. The restore must notice this before it deletes
// the range.
TEST_F(Journalsicherung, DateiOhneJournalAendertNichts) {
    const QString nwind = QStringLiteral(TALDRIN_FIXTURES_DIR "/jet/nwind.mdb");
    // The sample database may be absent from a checkout, in which case the test is skipped and
    // does not fail.
    if (!QFile::exists(nwind)) GTEST_SKIP() << "keine Jet-Datei";
    const auto vorher = allesVorher();
    EXPECT_FALSE(ruecksichern(nwind, true, D(2024, 1, 1), D(2024, 12, 31)));
    EXPECT_EQ(allesVorher(), vorher);
    EXPECT_TRUE(anzeige.meldungen.back().text.startsWith(U("Beim Öffnen der Sicherungsdatei: \r") + nwind));
}

// While another station has the client open, the restore is refused but a backup, which just
// reads, still runs.
TEST_F(Journalsicherung, ZweiterArbeitsplatzVerweigertDieRuecksicherung) {
    const QString pfad = datei("JOUR0001.MDB");
    ASSERT_TRUE(JournalSichern(pfad, true, QString()));
    const auto vorher = allesVorher();
    Kindprozess kind = ZweiteStation(m.MandantDatenbank.Name(), true);
    // Waits until the other process has the client open before the restore is tried.
    ASSERT_EQ(kind.hoeren(), "offen");
    anzeige.meldungen.clear();
    // No answer is queued and none is needed, because the refusal comes before the question.
    EXPECT_FALSE(JournalZuruecksichern(pfad, true, D(2024, 1, 1), D(2024, 12, 31), U("T"), U("a"), U("b")));
    // A backup still runs, from a consistent copy.
    EXPECT_TRUE(JournalSichern(datei("JOUR0003.MDB"), true, QString()));
    kind.sagen("los");
    // The other process has closed the client by now, so the comparison below reads a settled
    // state.
    EXPECT_EQ(kind.hoeren(), "zu");
    EXPECT_EQ(allesVorher(), vorher);
    ASSERT_FALSE(anzeige.meldungen.empty());
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Die Buchungs-Reorganisation kann nur durchgeführt werden")));
    EXPECT_EQ(dateizeilen(datei("JOUR0003.MDB"), U("SELECT * FROM Journal ORDER BY LfdNr")),
              zeilen(U("SELECT * FROM Journal ORDER BY LfdNr")));
    // The two backups. The copy of the client that the second one was read from must be gone.
    EXPECT_EQ(QDir(ablage.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The restore's deletion copies in set statements equal, row by row, the
// copies JournalHistorieSpeichern makes one booking at a time, in every
// protocol mode, with earlier copies and a finalised booking in the range.
TEST_F(Journalsicherung, LoeschkopienWieEinzeln) {
    {
        // Builds an earlier history: booking 2 is changed and the change recorded, which leaves
        // the two rows asserted below.
        JournalHistorieLauf lauf;
        dao::Recordset rs = journal();
        rs.Seek(U("="), std::vector<Variant>{Variant(int32_t(2))});
        ASSERT_FALSE(rs.NoMatch());
        // Taken before Edit, since the recordset shows the new text once the update is done.
        const std::vector<Variant> alt = FeldwerteMerken(rs);
        rs.Edit();
        rs.SetzeWert("Buchungstext", Variant(U("geändert")));
        rs.Update();
        // Finds the booking again, so that the history is written from the stored row.
        rs.Seek(U("="), std::vector<Variant>{Variant(int32_t(2))});
        ASSERT_TRUE(JournalHistorieSpeichern(alt, rs, false));
    }
    db().SqliteAusfuehren("UPDATE Journal SET Festschreibungsdatum = ? WHERE LfdNr = 3", {Variant::Datum(D(2024, 4, 1))});
    ASSERT_EQ(zeilen(U("SELECT * FROM JournalHistorie")).size(), 2u);
    // The end is exclusive: the day after 31 December takes in the booking at 23:00. All bookings
    // lie in 2024, so this is the same set the loop below selects with its lower bound alone.
    const double von = D(2024, 3, 1), bisVor = D(2025, 1, 1);
    // Each mode makes the copies twice, one booking at a time and in one go, and compares the
    // complete history tables.
    for (int16_t modus : {0, 1, 2}) {
        SCOPED_TRACE(modus);
        m.GoBDProtokoll = modus;
        const QString alle = U("SELECT * FROM JournalHistorie ORDER BY LfdNrHistorie");
        std::vector<std::string> einzeln, gesammelt;
        {
            // Both ways run in a transaction that is rolled back, so the second starts from the
            // same history as the first.
            rohsql::Transaktion t(rohsql::Arbeitsbereich());
            JournalHistorieLauf lauf;
            dao::Recordset rs = db().OpenRecordset(U("SELECT * FROM Journal WHERE Belegdatum >= #03-01-2024# ORDER BY LfdNr"),
                                                   dao::dbOpenForwardOnly);
            // A deletion has no changed values to record, hence the empty list. The last argument
            // marks the copy as a deletion.
            for (; !rs.Eof(); rs.MoveNext()) ASSERT_TRUE(JournalHistorieSpeichern({}, rs, true));
            rs.Close();
            einzeln = zeilen(alle);
            t.Zuruecknehmen();
        }
        {
            rohsql::Transaktion t(rohsql::Arbeitsbereich());
            JournalHistorieLoeschkopien(von, bisVor);
            gesammelt = zeilen(alle);
            t.Zuruecknehmen();
        }
        EXPECT_EQ(gesammelt, einzeln);
        // These are rows in total, starting from two. Mode 2 adds one for each of the four
        // bookings and gives 6. Mode 1 ends with one and mode 0 with none, so these modes also
        // take away earlier rows.
        EXPECT_EQ(einzeln.size(), modus == 2 ? 6u : (modus == 1 ? 1u : 0u));
    }
}

// A second station books while the backup runs: the file holds one
// committed state (the first rows by number, without a gap), and every save
// of the child succeeds.
TEST_F(Journalsicherung, ZweiterArbeitsplatzBuchtWaehrendDerSicherung) {
    const QString pfad = datei("JOUR0001.MDB");
    // Read before the child starts, which opens the client by this path through a connection of
    // its own.
    const QString mandant = m.MandantDatenbank.Name();
    Kindprozess kind([mandant](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(mandant);
        int gespeichert = 0, fehler = 0;
        // The numbers start above the five bookings and grow by one, so sorting by LfdNr gives the
        // order in which they were saved.
        for (int nr = 100;; ++nr) {
            try {
                d.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Brutto, Netto, Buchungstext) "
                                         "VALUES (%1, #06-01-2024#, 1, 1, 'Zweitstation')")
                              .arg(nr),
                          dao::dbFailOnError);
                ++gespeichert;
            } catch (const vb::Fehler&) {
                // Counted and not thrown, so that the parent can report how many saves the backup
                // got in the way of.
                ++fehler;
            }
            // Reports after the first attempt, whether it succeeded or not. Each round adds one to
            // the sum, so this is sent once.
            if (gespeichert + fehler == 1) k.melden("bucht");
            // A station saves booking after booking, a few milliseconds apart.
            ::usleep(10000);
            // Looks for the parent's word for one millisecond without reading it. The word stays
            // in the channel for warten() after the loop.
            pollfd p{k.lesen, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0) break;
        }
        k.warten();
        d.Close();
        ws.Close();
        k.melden(std::to_string(gespeichert) + " " + std::to_string(fehler));
    });
    ASSERT_EQ(kind.hoeren(), "bucht");
    // The child keeps saving while this runs, because it is told to stop in the next line.
    EXPECT_TRUE(JournalSichern(pfad, true, QString()));
    kind.sagen("halt");
    const std::string ergebnis = kind.hoeren();
    // fehler starts at -1, so a value that was not read could not pass for "no errors".
    int gespeichert = 0, fehler = -1;
    ASSERT_EQ(std::sscanf(ergebnis.c_str(), "%d %d", &gespeichert, &fehler), 2) << ergebnis;
    EXPECT_EQ(fehler, 0);
    const auto gesichert = dateizeilen(pfad, U("SELECT * FROM Journal ORDER BY LfdNr"));
    auto stand = zeilen(U("SELECT * FROM Journal ORDER BY LfdNr"));
    // The journal holds the five bookings of the fixture and each save the child counted as
    // successful.
    ASSERT_EQ(stand.size(), 5u + size_t(gespeichert));
    // The child had saved at least once before the backup began, so the file holds six rows or
    // more.
    ASSERT_GE(gesichert.size(), 6u);
    // Later saves may be missing from the file. Cut to the same length, the two lists must agree,
    // which proves that the backup is a gapless start of the journal.
    stand.resize(gesichert.size());
    EXPECT_EQ(gesichert, stand);
}

// --- the window ------------------------------------------------------------------------

// The file dialog answering from the test.
class Dateiwahl : public corvexa::OpenSaveDLG {
public:
    // The path the dialog answers with. An empty one stands for Cancel.
    QString antwort;
    // These pointers lead into the fixture, because the dialog object is gone by the time the test
    // looks at the values. Each may be null.
    QString* startordner = nullptr;
    QString* filter = nullptr;
    int* modus = nullptr;
    bool Show() override {
        if (startordner) *startordner = InitDir();
        if (filter) *filter = Filter();
        if (modus) *modus = m_modus;
        setReturnPath(antwort);
        return !antwort.isEmpty();
    }
};

// Adds the window to the journal fixture and routes its file dialog to Dateiwahl, so that no test
// waits for a real one.
class SicherungFenster : public Journalsicherung {
protected:
    std::unique_ptr<JournalSicherung> fenster;
    // Set when the fixture is built, which is before SetUp replaces the factory, so TearDown can
    // put the original back.
    std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> vorherDialog = JournalDateidialogErzeugen;
    QString antwort, startordner, filter;
    int modus = 0;

    // The application object comes first, because Qt widgets cannot be created without it.
    void SetUp() override {
        testApp();
        Journalsicherung::SetUp();
        Gridumgebung().Grafikverzeichnis = [] { return QStringLiteral(TALDRIN_BINARY_DIR "/app/Grafik/"); };
        JournalDateidialogErzeugen = [this] {
            auto d = std::make_unique<Dateiwahl>();
            // Copied when the dialog is created, so the answer has to be set before the click that
            // opens it.
            d->antwort = antwort;
            d->startordner = &startordner;
            d->filter = &filter;
            d->modus = &modus;
            return d;
        };
    }
    // The window goes first, while the dialog factory, the picture folder and the client it uses
    // are still in place.
    void TearDown() override {
        fenster.reset();
        JournalDateidialogErzeugen = vorherDialog;
        Gridumgebung().Grafikverzeichnis = nullptr;
        Journalsicherung::TearDown();
    }
    // Replaces any earlier window. The mode is set before the window is shown, and the events are
    // processed so that it is laid out when the test reads it.
    JournalSicherung& oeffnen(bool sichern) {
        fenster = std::make_unique<JournalSicherung>();
        fenster->Daten(sichern);
        fenster->resize(1000, 600);
        fenster->show();
        QApplication::processEvents();
        return *fenster;
    }
    // Closes through the window's own button, since that is the way the path of the backup file
    // gets stored.
    void schliessen() {
        fenster->Command1_Click(0);
        QApplication::processEvents();
        fenster.reset();
    }
    // The answer has to be in place before the button is pressed, as the dialog opens and returns
    // within the click.
    void waehlen(const QString& pfad) {
        antwort = pfad;
        fenster->Command1_Click(2);
    }
    // Stores a saved search. The combo is bound to the condition and not to the name, so the tests
    // select an entry by its SQL.
    void vorlage(const char* name, const char* sql) {
        dao::Recordset rs = db().OpenRecordset(U("Filtervorlagen"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert("Suchname", Variant(U(name)));
        rs.SetzeWert("SQLBefehl", Variant(U(sql)));
        rs.SetzeWert("Tabelle", Variant(U("Journal")));
        rs.Update();
        rs.Close();
    }
};

// The two modes as the window shows them.
TEST_F(SicherungFenster, BeideModi) {
    const QString pfad = datei("JOUR0001.MDB");
    // Three bookings in the file against five in the client, so the caption shows which of the two
    // was listed.
    ASSERT_TRUE(JournalSichern(pfad, true, U("LfdNr <= 3")));
    EinstellungSchreiben(U("JournalSicherungsdatei"), pfad);
    anzeige.meldungen.clear();
    // auswahlFrei says whether the fields that narrow the list can be used. They are free for a
    // backup and locked for a restore.
    struct Fall {
        bool sichern;
        const char* titel;
        int hilfe;
        const char* knopf;
        const char* option0;
        bool auswahlFrei;
        const char* liste;
    };
    const Fall faelle[] = {
        {true, "Journal-Sicherung", 470, "Sichern", "Sicherungsdatei neu erzeugen", true, "5 Buchungen im aktuellen Mandanten"},
        {false, "Journal-RückSicherung", 480, "Rücksichern", "Vor der Rücksicherung Daten löschen", false,
         "3 Buchungen in der Sicherungsdatei: "},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.titel);
        JournalSicherung& w = oeffnen(f.sichern);
        EXPECT_EQ(w.windowTitle(), U(f.titel));
        EXPECT_EQ(w.HelpContextID, f.hilfe);
        EXPECT_EQ(w.Command1[1]->Caption(), U(f.knopf));
        EXPECT_TRUE(w.SSDBOptSet1->findChildren<QWidget*>().size() >= 2);
        EXPECT_EQ(w.NrVonBis->isEnabled(), f.auswahlFrei);
        EXPECT_EQ(w.NrSuchvorlage->isEnabled(), f.auswahlFrei);
        EXPECT_EQ(w.Command1[3]->isEnabled(), f.auswahlFrei);
        EXPECT_TRUE(w.Command1[1]->isEnabled());
        EXPECT_TRUE(w.DateiStatus->isHidden());
        EXPECT_EQ(w.Sicherungsdatei->text(), pfad);
        // In restore mode the caption ends with the path of the file.
        EXPECT_EQ(w.TDBGrid1->Caption(), U(f.liste) + (f.sichern ? QString() : pfad));
        // Without any input the range is the whole booking year.
        EXPECT_EQ(w.VonBisDatum[0]->Value().doubleWert(), D(2024, 1, 1));
        EXPECT_EQ(w.VonBisDatum[1]->Value().doubleWert(), D(2024, 12, 31));
        EXPECT_EQ(w.NrSuchvorlage->Text(), U("Keine Suchanfrage ausgewählt"));
        schliessen();
    }
    EXPECT_TRUE(anzeige.meldungen.empty());
}

// A missing backup file: the notice, no run, no message; a chosen file
// hides it and lists its rows.
TEST_F(SicherungFenster, FehlendeDateiUndDateiwahl) {
    // The backslashes become slashes and the drive a plain folder name, so the path ends up below
    // the documents folder.
    EinstellungSchreiben(U("JournalSicherungsdatei"), U("C:\\Daten\\JOUR0009.MDB"));
    JournalSicherung& w = oeffnen(false);
    // A stored Windows path never lands in the program folder.
    EXPECT_EQ(w.Sicherungspfad, report::Dokumentenordner() + U("/C:/Daten/JOUR0009.MDB"));
    EXPECT_FALSE(w.DateiStatus->isHidden());
    EXPECT_EQ(w.DateiStatus->text(), U("Nicht vorhanden\nBitte auswählen"));
    // The run button stays off while there is no file to restore from.
    EXPECT_FALSE(w.Command1[1]->isEnabled());
    EXPECT_EQ(w.Zeilenanzahl(), 0);
    EXPECT_TRUE(anzeige.meldungen.empty());

    const QString pfad = datei("JOUR0002.MDB");
    // The file is written first, because the notice disappears for a file that exists.
    ASSERT_TRUE(JournalSichern(pfad, true, QString()));
    anzeige.meldungen.clear();
    waehlen(datei("JOUR0002"));  // without extension
    // Description and pattern are separated by a zero character. It is added as a QChar, because a
    // C string would end there.
    EXPECT_EQ(filter, U("Journalsicherung (Jour*.MDB)") + QChar(0) + U("JOUR*.MDB"));
    // Mode 1 opens a file for the restore. The backup uses 2, as the test of the paths shows.
    EXPECT_EQ(modus, 1);
    EXPECT_EQ(w.Sicherungspfad, pfad);
    EXPECT_TRUE(w.DateiStatus->isHidden());
    EXPECT_TRUE(w.Command1[1]->isEnabled());
    EXPECT_EQ(w.Zeilenanzahl(), 5);
    // A cancelled dialog changes nothing.
    waehlen(QString());
    EXPECT_EQ(w.Sicherungspfad, pfad);
    // Closing stores the path, though nothing ran.
    schliessen();
    EXPECT_EQ(EinstellungLesen(U("JournalSicherungsdatei")), pfad);
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(SicherungFenster, PfadeUndEndungen) {
    struct Fall {
        const char* eingabe;
        const char* ergebnis;
    };
    // Any other extension is kept and .MDB put after it, so "x.txt" becomes "x.txt.MDB". An .mdb
    // in small letters is left as it is, and a dot in a folder name does not count as an
    // extension.
    const Fall endungen[] = {{"/x/JOUR0002", "/x/JOUR0002.MDB"}, {"/x/x.txt", "/x/x.txt.MDB"}, {"/x/j.mdb", "/x/j.mdb"},
                             {"/x.y/JOUR", "/x.y/JOUR.MDB"}};
    for (const Fall& f : endungen) EXPECT_EQ(MitSicherungsendung(U(f.eingabe)), U(f.ergebnis)) << f.eingabe;
    const QString dokumente = report::Dokumentenordner();
    // Nothing stored gives the default name, and a bare name goes to the documents folder. An
    // absolute path keeps its place and just has its backslashes turned.
    EXPECT_EQ(JournalSicherungspfad(QString()), dokumente + U("/JOUR0001.MDB"));
    EXPECT_EQ(JournalSicherungspfad(U("JOUR0003.MDB")), dokumente + U("/JOUR0003.MDB"));
    EXPECT_EQ(JournalSicherungspfad(U("/srv/sich\\JOUR0004.MDB")), U("/srv/sich/JOUR0004.MDB"));
    // The default with nothing stored; the dialog starts in its folder.
    JournalSicherung& w = oeffnen(true);
    EXPECT_EQ(w.Sicherungspfad, dokumente + U("/JOUR0001.MDB"));
    // The window applies the same rule for the extension to a chosen path.
    waehlen(datei("x.txt"));
    EXPECT_EQ(startordner, dokumente);
    EXPECT_EQ(modus, 2);
    EXPECT_EQ(w.Sicherungspfad, datei("x.txt.MDB"));
}

// The list loads again only when a field really changed; the voucher range
// and a saved search narrow it, Delete in the combo drops the search.
TEST_F(SicherungFenster, NeuLadenUndAuswahl) {
    // Finds the bookings of 30, 40 and 50. The second search is there to be refused.
    vorlage("Große", "Brutto >= 30");
    vorlage("Gefährlich", "1=1; DELETE FROM Journal");
    JournalSicherung& w = oeffnen(true);
    ASSERT_EQ(w.Zeilenanzahl(), 5);
    // The handlers are called directly, as focus changes would bring them, and this counter shows
    // whether they loaded the list again.
    const long n = w.Ladevorgaenge;
    w.VonBisDatum_GotFocus(0);
    w.VonBisDatum_LostFocus(0);
    w.NrVonBis_GotFocus();
    w.NrVonBis_LostFocus();
    EXPECT_EQ(w.Ladevorgaenge, n);
    EXPECT_EQ(anzeige.hilfetexte.back(), U("Von - Bis BelegNr eingeben"));
    w.VonBisDatum_GotFocus(0);
    EXPECT_EQ(anzeige.hilfetexte.back(), U("Von-Datum eingeben"));
    // Leaves out booking 1 of 10 January, so four remain.
    w.VonBisDatum[0]->setValue(Variant::Datum(D(2024, 3, 1)));
    w.VonBisDatum_LostFocus(0);
    EXPECT_EQ(w.Ladevorgaenge, n + 1);
    EXPECT_EQ(w.Zeilenanzahl(), 4);
    EXPECT_EQ(w.TDBGrid1->Caption(), U("4 Buchungen im aktuellen Mandanten"));
    // An emptied date field drops its bound.
    w.VonBisDatum_GotFocus(0);
    w.VonBisDatum[0]->setValue(Variant::Null());
    w.VonBisDatum_LostFocus(0);
    EXPECT_EQ(w.Zeilenanzahl(), 5);
    // Voucher numbers as numbers: 9 and 10.
    w.NrVonBis_GotFocus();
    w.NrVonBis->setText(U("9-10"));
    w.NrVonBis_LostFocus();
    // Vouchers 9 and 10, but not "10-5", which sorts after 10.
    EXPECT_EQ(w.Zeilenanzahl(), 2);
    w.NrVonBis->setText(QString());
    w.NrVonBis_LostFocus();
    // A saved search; Delete drops it and loads again.
    w.NrSuchvorlage->setBoundText(U("Brutto >= 30"));
    w.NrSuchvorlage_ItemChange();
    EXPECT_EQ(w.Zeilenanzahl(), 3);
    int taste = ui::vbKeyDelete;
    const long vorDelete = w.Ladevorgaenge;
    w.NrSuchvorlage_KeyDown(taste, 0);
    // Exactly one load: dropping the search must not trigger a second one through the change of
    // the combo.
    EXPECT_EQ(w.Ladevorgaenge, vorDelete + 1);
    EXPECT_EQ(w.NrSuchvorlage->BoundText(), QString());
    EXPECT_EQ(w.NrSuchvorlage->Text(), U("Keine Suchanfrage ausgewählt"));
    EXPECT_EQ(w.Zeilenanzahl(), 5);
    // A saved search that is no condition over the journal: refused, dropped.
    anzeige.meldungen.clear();
    w.NrSuchvorlage->setBoundText(U("1=1; DELETE FROM Journal"));
    w.NrSuchvorlage_ItemChange();
    EXPECT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(w.NrSuchvorlage->BoundText(), QString());
    EXPECT_EQ(w.Zeilenanzahl(), 5);
    // The DELETE in the refused search was not carried out.
    EXPECT_EQ(zeilen(U("SELECT LfdNr FROM Journal")).size(), 5u);
}

// Backup and restore run from the window, start to end.
TEST_F(SicherungFenster, LaufAusDemFenster) {
    const QString pfad = datei("JOUR0001.MDB");
    EinstellungSchreiben(U("JournalSicherungsdatei"), pfad);
    {
        JournalSicherung& w = oeffnen(true);
        w.NrVonBis->setText(U("9-10"));
        w.NrVonBis_LostFocus();
        // Option 0 writes the file anew when backing up. For the restore below, option 1 adds the
        // rows without deleting first.
        w.SSDBOptSet1->setValue(0);
        w.Command1_Click(1);
        EXPECT_EQ(anzeige.meldungen.back().text, U("Die Journalsicherung ist beendet!"));
        // The list is there again after the run; no copy of the client was needed.
        EXPECT_EQ(w.Zeilenanzahl(), 2);
        EXPECT_EQ(QDir(ablage.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        schliessen();
    }
    EXPECT_EQ(dateizeilen(pfad, U("SELECT Belegnummer FROM Journal ORDER BY LfdNr")).size(), 2u);
    JournalSicherung& w = oeffnen(false);
    EXPECT_EQ(w.Zeilenanzahl(), 2);
    w.SSDBOptSet1->setValue(1);
    anzeige.meldungen.clear();
    anzeige.antworte(knopf::vbYes);
    w.Command1_Click(1);
    ASSERT_EQ(anzeige.meldungen.size(), 2u);
    // The question carries the title of the window, not one of its own.
    EXPECT_EQ(anzeige.meldungen[0].titel, U("Journal-RückSicherung"));
    EXPECT_EQ(anzeige.meldungen[1].text, U("Die Journalrücksicherung ist beendet!"));
    // Five bookings plus the two from the file.
    EXPECT_EQ(zeilen(U("SELECT LfdNr FROM Journal")).size(), 7u);
    EXPECT_TRUE(sauber());
}

// Saves pictures of both modes for viewing and checks roughly that something was painted.
TEST_F(SicherungFenster, BildBeiderModi) {
    const QString pfad = datei("JOUR0001.MDB");
    ASSERT_TRUE(JournalSichern(pfad, true, QString()));
    EinstellungSchreiben(U("JournalSicherungsdatei"), pfad);
    const char* namen[] = {"journalsicherung.png", "journalruecksicherung.png"};
    for (bool sichern : {true, false}) {
        JournalSicherung& w = oeffnen(sichern);
        QApplication::processEvents();
        const QImage bild = w.grab().toImage();
        EXPECT_TRUE(bild.save(Bildordner() + u'/' + U(namen[sichern ? 0 : 1])));
        // The grid's area in the coordinates of the window, cut to the picture, because reading a
        // pixel outside it is invalid.
        const QRect r = QRect(w.TDBGrid1->mapTo(&w, QPoint(0, 0)), w.TDBGrid1->size()).intersected(bild.rect());
        QSet<QRgb> farben;
        // Every second pixel in both directions is enough to tell a painted list from an empty
        // area, which would have very few colours.
        for (int y = r.top(); y < r.bottom(); y += 2)
            for (int x = r.left(); x < r.right(); x += 2) farben.insert(bild.pixel(x, y));
        EXPECT_GT(farben.size(), 3);
        if (!sichern) {
            // A missing file: the notice in red, an empty list.
            waehlen(datei("JOUR0009.MDB"));
            QApplication::processEvents();
            const QImage fehlt = w.grab().toImage();
            EXPECT_TRUE(fehlt.save(Bildordner() + U("/journalruecksicherung_fehlt.png")));
            const QRect s(w.DateiStatus->mapTo(&w, QPoint(0, 0)), w.DateiStatus->size());
            // Both loops stop at the first pixel that is clearly red. The bounds are loose because
            // the edges of the letters are smoothed.
            bool rot = false;
            for (int y = s.top(); y < s.bottom() && !rot; ++y)
                for (int x = s.left(); x < s.right() && !rot; ++x) {
                    const QColor c = fehlt.pixelColor(x, y);
                    rot = c.red() > 200 && c.green() < 80 && c.blue() < 80;
                }
            EXPECT_TRUE(rot);
        }
        schliessen();
    }
}

}  // namespace

namespace {

// Opened as the main window opens it (loaded before it is shown): every
// column of the list wide enough to read, together most of the grid (they
// were all squeezed into the grid's first hundred pixels).
TEST_F(SicherungFenster, AufgerufenSindDieSpaltenLesbar) {
    const QString pfad = datei("JOUR0001.MDB");
    ASSERT_TRUE(JournalSichern(pfad, true, QString()));
    EinstellungSchreiben(U("JournalSicherungsdatei"), pfad);
    // The window is opened over a visible parent, as in the program, and not directly as in
    // oeffnen.
    QWidget haupt;
    haupt.resize(1200, 800);
    haupt.show();
    for (bool sichern : {true, false}) {
        SCOPED_TRACE(sichern);
        bool gesehen = false;
        // JournalSicherungZeigen does not return until the window is closed. The checks are
        // therefore queued beforehand and run inside its event loop.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<JournalSicherung*>(QApplication::activeModalWidget());
            // An ASSERT in a lambda leaves just the lambda. gesehen then stays false, and the
            // check after the call reports it.
            ASSERT_TRUE(w);
            gesehen = true;
            QApplication::processEvents();
            int summe = 0;
            for (int i = 0; i < w->TDBGrid1->Columns().Count(); ++i) {
                const ui::Column& c = w->TDBGrid1->Columns(i);
                // Hidden columns take no space and may have any width.
                if (!c.Visible()) continue;
                const int px = ui::TwipsZuPixelX(c.Width());
                // Column widths are kept in twips and compared in pixels. The smallest accepted
                // width is that of the text "Kto" in the grid's font plus 8 pixels.
                EXPECT_GE(px, w->TDBGrid1->fontMetrics().horizontalAdvance(U("Kto")) + 8) << c.Caption().toStdString();
                summe += px;
            }
            // Guards against columns that are each readable but still crowded at the left edge.
            EXPECT_GT(summe, w->TDBGrid1->width() / 2);
            // Closes the window, which lets the blocking call below return.
            w->Command1_Click(0);
        });
        JournalSicherungZeigen(sichern, &haupt);
        EXPECT_TRUE(gesehen);
    }
}

}  // namespace
