// The year archive: its content cell by cell, the reductions, the check
// against the copy, a failure at every step, and readers outside the program.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <poll.h>
#include <sqlite3.h>

#include <set>
#include <sstream>

#include "WartungUmgebung.h"
#include "common/Kindprozess.h"
#include "common/Sqlite3Shell.h"
#include "core/Journalaenderungen.h"
#include "core/MandantOeffnen.h"
#include "maintenance/Jahresarchiv.h"
#include "maintenance/JahresarchivAnsicht.h"
#include "platform/ui/Grid.h"
#include <QLabel>
#include "platform/vb/Datum.h"

namespace {

using vb::Variant;

// Builds the archive of 2024 for a small client and examines the resulting file from several
// sides. SetUp fills client 5 with bookings inside and just outside the year; the tests then
// create the archive and read it through the database layer, Python, the sqlite3 shell or the
// viewer. The step hook is state shared with the archive code: it records the order of steps and
// injects failures, so it has to be cleared after use. File hashes and a listing of the archive
// folder show whether a run left anything changed or lying about.
class JahresarchivTest : public WartungTest {
protected:
    void SetUp() override {
        WartungTest::SetUp();
        mandanten({{5, "Fünf"}});
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        zweiKonten();
    }
    void TearDown() override {
        // The hook outlives the test body, and the hooks set here refer to local variables of the
        // test. Clearing it in TearDown also covers a test that an ASSERT ended early.
        JahresarchivSchritthakenSetzen({});
        WartungTest::TearDown();
    }
    // Looks the database up in the global client state on each call, because some tests close the
    // client and open it or another one again.
    static dao::Database& db() { return AktiverMandant().MandantDatenbank; }
    static void sql(const QString& text) { db().Execute(text, dao::dbFailOnError); }

    // Two accounts; account 1000 opens with 100.00 debit, 30.00 credit and
    // 10.00 debit follow (the account sheet's example), 4000 has a booking
    // against itself on 31 December at 23:00.
    static void zweiKonten() {
        sql(QStringLiteral("DELETE * FROM Konten"));
        sql(QStringLiteral("DELETE * FROM Kontenwerte"));
        sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1000', 'Kasse', 'B')"));
        sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('4000', 'Erlöse', 'E')"));
        // The monthly sums agree with the bookings below: on 1000 March has 10 debit and 30
        // credit, on 4000 the reverse, plus 5 on both sides in December.
        sql(QStringLiteral("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, ABSoll, Monat03Soll, Monat03Haben) "
                           "VALUES ('1000', 2024, 100, 10, 30)"));
        sql(QStringLiteral("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, Monat03Soll, Monat03Haben, Monat12Soll, "
                           "Monat12Haben) VALUES ('4000', 2024, 30, 10, 5, 5)"));
        // A row of the previous year, there to be absent from the archive.
        sql(QStringLiteral("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, ABSoll) VALUES ('1000', 2023, 55)"));
        buchung(1, QStringLiteral("#03-01-2024#"), QStringLiteral("1"), QStringLiteral("1000"), QStringLiteral("4000"), true, 30,
                QStringLiteral("Null"));
        buchung(2, QStringLiteral("#03-02-2024#"), QStringLiteral("2"), QStringLiteral("1000"), QStringLiteral("4000"), false,
                10, QStringLiteral("7"));
        buchung(3, QStringLiteral("#12-31-2024 23:00:00#"), QStringLiteral("3"), QStringLiteral("4000"),
                QStringLiteral("4000"), false, 5, QStringLiteral("Null"));
        // The last day before the year and, next, the first day after it. Their amounts, 99 and
        // 98, occur nowhere else, so a wrong date limit would show at once.
        buchung(4, QStringLiteral("#12-31-2023#"), QStringLiteral("4"), QStringLiteral("1000"), QStringLiteral("4000"), false,
                99, QStringLiteral("Null"));
        buchung(5, QStringLiteral("#01-01-2025#"), QStringLiteral("5"), QStringLiteral("1000"), QStringLiteral("4000"), false,
                98, QStringLiteral("Null"));
        // history: two copies of booking 1, one of a deleted booking, one of 2023
        historie(1, 1, QStringLiteral("1"), QStringLiteral("Null"), QStringLiteral("#03-01-2024#"), 31);
        historie(2, 1, QStringLiteral("1"), QStringLiteral("Null"), QStringLiteral("#03-01-2024#"), 32);
        historie(3, 0, QStringLiteral("Null"), QStringLiteral("3"), QStringLiteral("#06-01-2024#"), 33);
        historie(4, 4, QStringLiteral("4"), QStringLiteral("Null"), QStringLiteral("#12-31-2023#"), 34);
        // These settings must not reach the archive, while Beleghoch below must, so the test can
        // tell a selective removal from an emptied table.
        for (const char* k : {"VGStatus1:", "VGStatus2:", "FormZustand", "FormZustandA00", "FormZustandA05"})
            ASSERT_TRUE(EinstellungSchreiben(QString::fromUtf8(k), QStringLiteral("geheim")));
        ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("Beleghoch"), QStringLiteral("1")));
    }
    // Dates arrive as Access literals with the month first, so #03-02-2024# is 2 March. The cost
    // centre is inserted without quotes, which lets a caller pass the word Null.
    static void buchung(int lfd, const QString& datum, const QString& beleg, const QString& aus, const QString& gegen, bool ea,
                        int betrag, const QString& kostenstelle) {
        // QString::arg fills the lowest numbers still open, so the calls must follow the
        // numbering: %1 in both places, then %2 to %6 in one go, then the amount for gross and
        // net, and last the cost centre.
        sql(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, EA, Brutto, "
                           "Netto, UStBetrag, Kostenstelle, Buchungstext, Neubuchung) VALUES (%1, %2, '%3', '%4', '%5', %6, "
                           "%7, %7, 0, %8, 'Text %1', False)")
                .arg(lfd)
                .arg(datum, beleg, aus, gegen, ea ? QStringLiteral("True") : QStringLiteral("False"))
                .arg(betrag)
                .arg(kostenstelle));
    }
    // A copy of a changed booking carries its number in LfdNr and Null in LfdNrLöschung; for a
    // deleted booking it is the other way round. The two history tables of the archive are told
    // apart by this.
    static void historie(int nr, int lfd, const QString& lfdText, const QString& loeschung, const QString& datum, int betrag) {
        (void)lfd;
        sql(QStringLiteral("INSERT INTO JournalHistorie (LfdNrHistorie, LfdNr, LfdNrLöschung, Belegdatum, Ausgangskonto, "
                           "Gegenkonto, EA, Brutto, Netto) VALUES (%1, %2, %3, %4, '1000', '4000', False, %5, %5)")
                .arg(nr)
                .arg(lfdText, loeschung, datum)
                .arg(betrag));
    }

    // A table of a file as text rows, each cell by vb::CStr, in the order given.
    static QStringList zeilen(const QString& datei, const QString& abfrage) {
        // Uses a workspace of its own and opens the file read-only, so that looking at the archive
        // neither changes it nor touches the client's connection.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database a = ws.OpenDatabase(datei, false, true);
        QStringList z;
        {
            dao::Recordset rs = a.OpenRecordset(abfrage, dao::dbOpenSnapshot);
            while (!rs.Eof()) {
                QStringList zelle;
                for (int i = 0; i < rs.Fields().Count(); ++i) {
                    const Variant v = rs.Wert(i);
                    // Null gets a mark of its own, otherwise an empty cell and an empty text would
                    // look the same in the expected rows.
                    zelle << (v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v));
                }
                // The recordset is closed inside the inner block, before its database and
                // workspace go.
                z << zelle.join(u'|');
                rs.MoveNext();
            }
            rs.Close();
        }
        a.Close();
        ws.Close();
        return z;
    }
    // Gives an empty array when the file cannot be opened, so an archive that has vanished differs
    // from a hash taken while it was there.
    static QByteArray hash(const QString& pfad) {
        QFile f(pfad);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // Lists hidden files too, so that a work file left beside the archive makes the comparison
    // fail.
    QStringList archivOrdner() const {
        return QDir(daten->pfad(QStringLiteral("Archiv"))).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Fixes the year at 2024. The last flag selects the wording for the auditor or the short one
    // for the change of year; the text is handed out on failure as well, which the failure test
    // relies on.
    bool erstellen(QString* text = nullptr, bool pruefer = true) {
        QString t;
        const bool ok = JahresarchivErstellen(2024, t, pruefer);
        if (text) *text = t;
        return ok;
    }
};

// The client number is padded to three digits, 5 becoming 005. Creating the archive a second time
// replaces the first, so one file remains in the folder.
TEST_F(JahresarchivTest, PfadUndHinweistextInBeidenFormen) {
    const QString pfad = JahresarchivPfad(2024);
    EXPECT_EQ(pfad, daten->pfad(QStringLiteral("Archiv/Jahr2024TLDN005.MDB")));
    QString text;
    ASSERT_TRUE(erstellen(&text, true));
    EXPECT_TRUE(QFile::exists(pfad));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Hinweis zur Betriebsprüfung nach GDPdU:\rDie folgende Datei kopieren Sie")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\r") + pfad + QStringLiteral("\r\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("(GDPdU-Erläuterungen.PDF - aus dem Ordner von Taldrin)")));
    ASSERT_TRUE(erstellen(&text, false));
    EXPECT_EQ(text, QStringLiteral("Diese Datei nach GDPdU wurde vom Abschluss-Assistent beim Jahreswechsel erstellt:") + pfad);
    EXPECT_EQ(archivOrdner(), QStringList{QStringLiteral("Jahr2024TLDN005.MDB")});
    EXPECT_TRUE(schirm->meldungen.empty());
}

TEST_F(JahresarchivTest, InhaltZelleFuerZelle) {
    MandantZustand& m = AktiverMandant();
    // A period limited to March must not narrow the archive, which still has to contain the
    // booking of 31 December, and it must be unchanged afterwards.
    m.ZeitraumBeginn = vb::DateSerial(2024, 3, 1);
    m.ZeitraumEnde = vb::DateSerial(2024, 3, 31);
    ASSERT_TRUE(erstellen());
    EXPECT_EQ(m.ZeitraumBeginn, vb::DateSerial(2024, 3, 1));
    EXPECT_EQ(m.ZeitraumEnde, vb::DateSerial(2024, 3, 31));
    const QString a = JahresarchivPfad(2024);

    // the year's bookings, 31 December at 23:00 among them
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT LfdNr FROM Journal ORDER BY LfdNr")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT LfdNrHistorie FROM JournalHistorie ORDER BY LfdNrHistorie")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT KontoNr, Buchungsjahr FROM Kontenwerte ORDER BY KontoNr")),
              (QStringList{QStringLiteral("1000|2024"), QStringLiteral("4000|2024")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT MandantNr, Buchungsjahr FROM Mandant")), QStringList{QStringLiteral("5|2024")});
    // The asterisk is the Access wildcard, translated by the database layer. The query names both
    // kinds of setting, those to be removed and the one to be kept.
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT Einstellung FROM Einstellungen WHERE Einstellung LIKE 'VGStatus*' OR "
                                       "Einstellung LIKE 'FormZustand*' OR Einstellung = 'Beleghoch'")),
              QStringList{QStringLiteral("Beleghoch")});

    // EA decides the sides. Booking 1 has it set, so its own account 1000 is credited and 4000
    // debited; booking 2 has it unset and the accounts swap places.
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT * FROM JournalmitSollHabenAufteilung")),
              (QStringList{
                  QStringLiteral("01.03.2024|1|<Null>|1|Text 1|4000|30|1000|30|<Null>|0|0|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>"),
                  QStringLiteral("02.03.2024|2|<Null>|2|Text 2|1000|10|4000|10|<Null>|0|0|<Null>|7|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>"),
                  QStringLiteral("31.12.2024 23:00:00|3|<Null>|3|Text 3|4000|5|4000|5|<Null>|0|0|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>")}));
    // Opening, debit, credit and balance per account: 100 + 10 - 30 = 80 for 1000, and 0 + 35 - 15
    // = 20 for 4000, where 35 and 15 add up March and December.
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT * FROM KontenmitKontenwerte")),
              (QStringList{QStringLiteral("1000|Kasse|100|10|30|80"), QStringLiteral("4000|Erlöse|0|35|15|20")}));
    // The column before the two amounts is the balance ahead of the booking, the last one the
    // balance after it. For 1000 that runs 100 - 30 = 70, then 70 + 10 = 80, and each row starts
    // where the previous one ended.
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT * FROM KontoblättermitBuchungen")),
              (QStringList{QStringLiteral("1000|Kasse|01.03.2024|1|<Null>|<Null>|<Null>|Text 1|100|0|30|70"),
                           QStringLiteral("1000|Kasse|02.03.2024|2|<Null>|<Null>|7|Text 2|70|10|0|80"),
                           QStringLiteral("4000|Erlöse|01.03.2024|1|<Null>|<Null>|<Null>|Text 1|0|30|0|30"),
                           QStringLiteral("4000|Erlöse|02.03.2024|2|<Null>|<Null>|7|Text 2|30|0|10|20"),
                           QStringLiteral("4000|Erlöse|31.12.2024 23:00:00|3|<Null>|<Null>|<Null>|Text 3|20|5|0|25")}));
    // The query has no sort order, so the stored order is checked as well: the newer copy, 2,
    // comes before 1. Copy 4 is missing because its booking dates from 2023.
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT LfdNrHistorie, LfdNr, Brutto FROM JournalHistorieÄnderungen")),
              (QStringList{QStringLiteral("2|1|32"), QStringLiteral("1|1|31")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT LfdNrHistorie, LfdNrLöschung, Brutto FROM JournalHistorieLöschungen")),
              QStringList{QStringLiteral("3|3|33")});

    // the saved queries, opened through the engine
    dao::Workspace ws = dao::DBEngine::CreateWorkspace();
    dao::Database archiv = ws.OpenDatabase(a, false, true);
    {
        dao::QueryDef qd = archiv.QueryDefs(QStringLiteral("AbfrageEinzelKontoblattmitBuchungen"));
        // The saved query asks for an account, so the parameter has to be set before the recordset
        // is opened.
        qd.Parameters(QStringLiteral("Suchkonto")).SetValue(Variant(QStringLiteral("1000")));
        dao::Recordset rs = qd.OpenRecordset();
        QStringList z;
        for (; !rs.Eof(); rs.MoveNext())
            z << vb::CStr(rs.Wert(QStringLiteral("Sollbetrag"))) + u'|' + vb::CStr(rs.Wert(QStringLiteral("Habenbetrag"))) +
                     u'|' + vb::CStr(rs.Wert(QStringLiteral("Gegenkonten")));
        EXPECT_EQ(z, (QStringList{QStringLiteral("0|30|4000"), QStringLiteral("10|0|4000")}));
        rs.Close();
        for (const char* name : {"AbfrageJournalmitSollHabenAufteilung", "AbfrageKontenmitKontenwerte",
                                 "AbfrageJournalHistorieÄnderungen", "AbfrageJournalHistorieLöschungen"}) {
            dao::Recordset r = archiv.OpenRecordset(QString::fromUtf8(name), dao::dbOpenSnapshot);
            // In DAO the record count of a snapshot is complete only after moving to the last row.
            r.MoveLast();
            EXPECT_GT(r.RecordCount(), 0) << name;
            r.Close();
        }
    }
    // The journal's change record and its triggers stay with the client.
    EXPECT_FALSE(archiv.TableDefs().Enthaelt(JournalaenderungenTabelle));
    {
        // Asks SQLite's own catalogue, with its native % wildcard, since a trigger would not turn
        // up among the table definitions.
        dao::Anweisung q(archiv, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'MSysJournal%'");
        ASSERT_TRUE(q.Schritt());
        EXPECT_EQ(q.Spalte(0).ganzWert(), 0);
    }
    // The counterpart: the client itself must still have its change record complete after the
    // archive was made.
    EXPECT_TRUE(JournalaenderungenVollstaendig(db(), db().schemaName().toUtf8()));
    archiv.Close();
    ws.Close();
}

TEST_F(JahresarchivTest, VonPythonAlsSichtenGelesen) {
    ASSERT_TRUE(erstellen());
    // Python's sqlite3 brings none of the program's own functions, so reading the views proves
    // that they are written in plain SQLite. The script also compares three of them with the
    // tables of the same content. It prints its word at the very end; a failed assertion leaves
    // standard output empty and puts the reason on standard error.
    const QString skript = QStringLiteral(R"(
import sqlite3, sys
c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
def rows(q): return c.execute(q).fetchall()
for v in ['AbfrageJournalmitSollHabenAufteilung', 'AbfrageKontenmitKontenwerte', 'AbfrageEinzelKontoblattmitBuchungen',
          'AbfrageJournalHistorieÄnderungen', 'AbfrageJournalHistorieLöschungen']:
    assert c.execute("SELECT type FROM sqlite_master WHERE name = ?", (v,)).fetchone()[0] == 'view', v
    rows('SELECT * FROM "%s"' % v)
cols = 'Belegdatum, Belegnummer, LfdNr, Buchungstext, SollKto, Sollbetrag, HabenKto, Habenbetrag'
assert rows('SELECT %s FROM AbfrageJournalmitSollHabenAufteilung' % cols) == rows('SELECT %s FROM JournalmitSollHabenAufteilung' % cols)
assert rows('SELECT * FROM AbfrageKontenmitKontenwerte') == rows('SELECT * FROM KontenmitKontenwerte')
blatt = rows("SELECT Suchkonto, Belegnummer, Sollbetrag, Habenbetrag FROM AbfrageEinzelKontoblattmitBuchungen")
assert blatt == rows('SELECT AusgabeKontoNr, Beleg, Soll, Haben FROM "KontoblättermitBuchungen"'), blatt
print('gut')
)");
    QProcess p;
    // Arguments after the script text reach Python as sys.argv, so the archive path becomes
    // argv[1].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), skript, JahresarchivPfad(2024)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("gut"))
        << p.readAllStandardError().toStdString();
}

// The archive is handed to an auditor: the sqlite3 shell checks it, counts
// and sorts every table without the program's collation or functions,
// while the program still compares its text without regard to case.
TEST_F(JahresarchivTest, DasSqlite3WerkzeugLiestJedeTabelle) {
    ASSERT_TRUE(erstellen());
    const sqlite3shell::Ergebnis e = sqlite3shell::Lesen(JahresarchivPfad(2024));
    EXPECT_TRUE(e.fehler.isEmpty()) << e.fehler.toStdString();
    // The six tables taken over from the client and the five that are built for the archive.
    for (const char* t : {"Konten", "Kontenwerte", "Journal", "JournalHistorie", "Einstellungen", "Mandant",
                          "JournalmitSollHabenAufteilung", "KontenmitKontenwerte", "KontoblättermitBuchungen",
                          "JournalHistorieÄnderungen", "JournalHistorieLöschungen"})
        EXPECT_TRUE(e.tabellen.contains(QString::fromUtf8(t))) << t;
    // The same file read through the program: 'KASSE' still has to find 'Kasse'.
    EXPECT_EQ(zeilen(JahresarchivPfad(2024), QStringLiteral("SELECT KontoNr FROM Konten WHERE Bezeichnung = 'KASSE'")),
              QStringList{QStringLiteral("1000")});
}

// A first archive, a second one with the hook recording, then one run per step with a failure
// thrown there. After each failure the second archive must be unchanged byte for byte, no work
// file may remain, and exactly one message may have appeared.
TEST_F(JahresarchivTest, FehlerInJedemSchrittLaesstDasAlteArchiv) {
    ASSERT_TRUE(erstellen());
    const QString a = JahresarchivPfad(2024);
    const QByteArray alt = hash(a);
    // a booking more, so that a new archive would differ
    buchung(9, QStringLiteral("#05-05-2024#"), QStringLiteral("9"), QStringLiteral("1000"), QStringLiteral("4000"), false, 1,
            QStringLiteral("Null"));
    // The client is closed before its file is hashed, here and at the end, so both hashes are
    // taken of a file at rest. In between, not one of the runs may alter it.
    MandantSchliessen();
    const QByteArray mandantVorher = hash(daten->mandantPfad(5));
    ASSERT_TRUE(daten->mandantOeffnen(5));
    // The expected order of steps: the copy, the reductions, five pairs of saved query and table,
    // then readability, compacting, check and renaming. A new step in the archive code has to be
    // entered here too.
    const QStringList schritte{
        QStringLiteral("Kopie"), QStringLiteral("Journal"), QStringLiteral("JournalHistorie"),
        QStringLiteral("Kontenwerte"), QStringLiteral("Mandant"), QStringLiteral("Einstellungen"),
        QStringLiteral("AbfrageJournalmitSollHabenAufteilung"), QStringLiteral("JournalmitSollHabenAufteilung"),
        QStringLiteral("AbfrageKontenmitKontenwerte"), QStringLiteral("KontenmitKontenwerte"),
        QStringLiteral("AbfrageEinzelKontoblattmitBuchungen"), QStringLiteral("KontoblättermitBuchungen"),
        QStringLiteral("AbfrageJournalHistorieÄnderungen"), QStringLiteral("JournalHistorieÄnderungen"),
        QStringLiteral("AbfrageJournalHistorieLöschungen"), QStringLiteral("JournalHistorieLöschungen"),
        QStringLiteral("Lesbarkeit"), QStringLiteral("Verdichten"), QStringLiteral("Prüfung"), QStringLiteral("Umbenennen")};
    QStringList gesehen;
    JahresarchivSchritthakenSetzen([&](const QString& s) { gesehen << s; });
    ASSERT_TRUE(erstellen());
    // Comparing the whole list guarantees that the loop below really reaches every step that
    // reports to the hook.
    EXPECT_EQ(gesehen, schritte);
    const QByteArray neu = hash(a);
    // Were both archives equal, the hash checks in the loop could not tell the old file from a new
    // one.
    ASSERT_NE(neu, alt);
    for (const QString& fehlschritt : schritte) {
        schirm->meldungen.clear();
        // Throws on entering the chosen step and lets the others pass. Setting it replaces the
        // recording hook.
        JahresarchivSchritthakenSetzen([&](const QString& s) {
            if (s == fehlschritt) throw vb::Fehler(3026, QStringLiteral("eingespielt"));
        });
        QString text;
        EXPECT_FALSE(erstellen(&text)) << fehlschritt.toStdString();
        EXPECT_EQ(hash(a), neu) << fehlschritt.toStdString();
        EXPECT_EQ(archivOrdner(), QStringList{QStringLiteral("Jahr2024TLDN005.MDB")}) << fehlschritt.toStdString();
        // The text names the archive path even though the run failed.
        EXPECT_TRUE(text.contains(a));
        ASSERT_EQ(schirm->meldungen.size(), 1u) << fehlschritt.toStdString();
        // A failure while copying has a message of its own; from the next step on the general one
        // applies.
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith(fehlschritt == QLatin1String("Kopie")
                                                             ? QStringLiteral("Fehler beim Umkopieren der Mandanten-Datenbank!")
                                                             : QStringLiteral("Fehler beim Erstellen des Jahresarchivs!")))
            << schirm->meldungen[0].text.toStdString();
        EXPECT_TRUE(schirm->meldungen[0].text.contains(QStringLiteral("Nr: 3026\rBeschreibung: eingespielt")));
        EXPECT_TRUE(AktiverMandant().MandantDatenbank.istOffen());
    }
    JahresarchivSchritthakenSetzen({});
    MandantSchliessen();
    EXPECT_EQ(hash(daten->mandantPfad(5)), mandantVorher);
    ASSERT_TRUE(daten->mandantOeffnen(5));
}

TEST_F(JahresarchivTest, VierstelligerMandantInEinemOrdnerMitPunktUndHochkomma) {
    MandantZustand& m = AktiverMandant();
    MandantSchliessen();
    // The folder name contains the file extension and an apostrophe. That catches path code which
    // replaces the extension at the wrong place, and SQL which puts the path between quotes
    // unescaped. The slash at the end is needed because file names are appended directly.
    const QString ordner = daten->pfad(QStringLiteral("Daten.MDB/x'y/"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    // Has to be set before the client is created, since its files are to go into this folder.
    m.Datenverzeichnis = ordner;
    bool erfolg = false;
    MandantAnlegen(1234, 2024, QStringLiteral("EUR"), 2, erfolg, QStringLiteral("Vier"));
    ASSERT_TRUE(erfolg);
    ASSERT_TRUE(daten->mandantOeffnen(1234));
    zweiKonten();
    const QString a = JahresarchivPfad(2024);
    EXPECT_EQ(a, ordner + QStringLiteral("Archiv/Jahr2024TLDN1234.MDB"));
    QString text;
    ASSERT_TRUE(JahresarchivErstellen(2024, text, true)) << schirm->meldungen.size();
    EXPECT_TRUE(text.contains(a));
    EXPECT_EQ(QDir(ordner + QStringLiteral("Archiv")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Jahr2024TLDN1234.MDB")});
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT MandantNr, Buchungsjahr FROM Mandant")), QStringList{QStringLiteral("1234|2024")});
    // Bookings 1 and 2 appear on both accounts, booking 3 has the same account on both sides and
    // appears once: 2 + 2 + 1 = 5.
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT count(*) FROM KontoblättermitBuchungen")), QStringList{QStringLiteral("5")});
    MandantSchliessen();
    // Back to the usual folder and client, so that TearDown finds the state it started from.
    m.Datenverzeichnis = daten->pfad();
    ASSERT_TRUE(daten->mandantOeffnen(5));
}

// Another station books all the while: the archive holds one state that
// station committed, and none of its saves is refused.
TEST_F(JahresarchivTest, ZweiteStationBuchtWaehrendDesArchivs) {
    const QString pfad = daten->mandantPfad(5);
    // enough rows that the copy takes several steps
    {
        dao::Workspace& ws = AktiverMandant().Arbeitsbereich;
        ws.BeginTrans();
        // Adds 19901 rows, numbers 100 to 20000, dated 45300 to 45599 and thus all within 2024.
        // Padding the number to 200 digits makes each text 208 characters long, over four million
        // in total.
        db().SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                              "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, EA, Brutto, "
                              "Netto, Buchungstext) SELECT i, 45300 + i % 300, printf('%d', i), '1000', '4000', 0, i * 100, "
                              "i * 100, printf('Buchung %0200d', i) FROM n");
        ws.CommitTrans();
    }
    // The second station is a separate process with its own connection. It books until told to
    // stop and then reports its refused saves and every state it has committed.
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad);
        // A state is the number and raw sum of the bookings of 2024; 45292 is 1 January 2024 and
        // 45658 is 1 January 2025, the upper limit excluded. At the start the count is 19901 + 3 =
        // 19904.
        const auto stand = [&] {
            dao::Anweisung a(d, "SELECT count(*), sum(Brutto) FROM Journal WHERE Belegdatum >= 45292 AND Belegdatum < 45658");
            a.Schritt();
            const std::string s = std::to_string(sqlite3_column_int64(a.handle(), 0)) + ":" + std::to_string(sqlite3_column_int64(a.handle(), 1));
            // Resetting ends the read. A SELECT left standing on its row would keep a read
            // transaction open in SQLite.
            a.Zuruecksetzen();
            return s;
        };
        // The starting state belongs to the list, because the archive may be taken before the
        // first new booking.
        std::vector<std::string> staende{stand()};
        int abgelehnt = 0;
        k.melden("läuft");
        for (int lfd = 50000;; ++lfd) {
            // Serves as pause and stop signal in one: it waits up to two milliseconds for input,
            // and whatever the parent sends ends the loop.
            pollfd p{k.lesen, POLLIN, 0};
            if (::poll(&p, 1, 2) > 0) break;
            try {
                // Journal row and account total go into one transaction. Day 45400 is 18 April
                // 2024, which is why the April column is raised.
                ws.BeginTrans();
                d.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, EA, "
                                   "Brutto, Netto) VALUES (?1, 45400, 'K', '1000', '4000', 0, 10000, 10000)",
                                   {vb::Variant(int32_t(lfd))});
                d.SqliteAusfuehren("UPDATE Kontenwerte SET Monat04Soll = coalesce(Monat04Soll, 0) + 10000 WHERE "
                                   "KontoNr = '1000' AND Buchungsjahr = 2024");
                ws.CommitTrans();
                // Recorded after the commit, so the list holds no state that was later taken back.
                staende.push_back(stand());
            } catch (const vb::Fehler&) {
                // The error may come before or after the transaction was opened, so the depth is
                // checked before rolling back.
                if (ws.Transaktionstiefe() > 0) ws.Rollback();
                ++abgelehnt;
            }
        }
        std::string alle;
        for (const auto& s : staende) alle += s + ' ';
        // One line separated by blanks; the states contain none themselves, so the parent can
        // split it with a stream.
        k.melden("fertig " + std::to_string(abgelehnt) + " " + alle);
        d.Close();
        ws.Close();
    });
    // Wait until the station has opened the file and noted its first state, otherwise the archive
    // might be finished before any booking.
    ASSERT_EQ(kind.hoeren(), "läuft");
    QString text;
    const bool ok = JahresarchivErstellen(2024, text, true);
    // Sent before the result is asserted, so the child ends even when the archive failed.
    kind.sagen("ende");
    std::istringstream zeile(kind.hoeren());
    EXPECT_EQ(kind.beenden(), 0);
    ASSERT_TRUE(ok);
    std::string wort;
    int abgelehnt = -1;
    zeile >> wort >> abgelehnt;
    EXPECT_EQ(wort, "fertig");
    EXPECT_EQ(abgelehnt, 0);
    std::set<QString> staende;
    for (std::string s; zeile >> s;) staende.insert(QString::fromStdString(s));
    // More than two different states mean that the station really did book in the meantime.
    EXPECT_GT(staende.size(), 2u);
    const QString a = JahresarchivPfad(2024);
    // The child adds up the stored integers, in which 1.00 is 10000, while this query returns the
    // amount itself. Multiplying by 10000 brings both to the same scale, and the bar is then
    // exchanged for the child's colon.
    const QStringList archiv = zeilen(a, QStringLiteral("SELECT count(*), Sum(Brutto) * 10000 FROM Journal WHERE NOT ISNULL(Belegdatum)"));
    ASSERT_EQ(archiv.size(), 1);
    QString gefunden = archiv[0];
    gefunden.replace(u'|', u':');
    EXPECT_TRUE(staende.count(gefunden)) << gefunden.toStdString();
    // The derived table must have as many rows as the journal in the same archive, so both come
    // from one state.
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT count(*) FROM JournalmitSollHabenAufteilung WHERE NOT ISNULL(Belegdatum)")),
              QStringList{gefunden.section(u':', 0, 0)});
}

}  // namespace

namespace {

// The archive opened for reading: the year's bookings with their sums, no
// placeholder of a booking being typed, nothing in the file changed.
TEST_F(JahresarchivTest, AnsichtZeigtDasJahrSchreibgeschuetzt) {
    // A placeholder dated inside the year, so that the date alone does not keep it out of the
    // list.
    sql(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, EA, Brutto, Neubuchung) VALUES "
                       "(6, #05-05-2024#, '1000', False, 0, True)"));
    ASSERT_TRUE(erstellen());
    const QString pfad = JahresarchivPfad(2024);
    const QByteArray vorher = hash(pfad);
    {
        JahresarchivAnsicht a(2024);
        ASSERT_TRUE(a.Oeffnen());
        EXPECT_EQ(a.windowTitle(), QStringLiteral("Jahresarchiv 2024 (schreibgeschützt)"));
        EXPECT_EQ(a.Anzahl, 3);
        // Income is 10 + 5 from bookings 2 and 3, expenditure the 30 of booking 1, the one with EA
        // set.
        EXPECT_EQ(vb::CStr(Variant(a.Einnahmen)), QStringLiteral("15"));
        EXPECT_EQ(vb::CStr(Variant(a.Ausgaben)), QStringLiteral("30"));
        EXPECT_EQ(a.Summen->text(), QStringLiteral("3 Buchungen   Einnahmen 15,00   Ausgaben 30,00"));
        QStringList gezeigt;
        // Walks through a clone, so the grid's own position does not move.
        for (dao::Recordset rs = a.TDBGrid1->DataSource().Clone(); !rs.Eof(); rs.MoveNext())
            gezeigt << vb::CStr(rs.Wert(QStringLiteral("LfdNr"))) + u'|' + vb::CStr(rs.Wert(QStringLiteral("EA")));
        EXPECT_EQ(gezeigt, (QStringList{"1|A", "2|E", "3|E"}));
        // Neither the list nor its rows take a change.
        EXPECT_FALSE(a.TDBGrid1->AllowUpdate());
        dao::Recordset rs = a.TDBGrid1->DataSource();
        EXPECT_THROW(rs.Edit(), vb::Fehler);
        EXPECT_TRUE(schirm->meldungen.empty());
    }
    // Hashed after the block, when the viewer has been destroyed, so a write on closing would be
    // noticed too.
    EXPECT_EQ(hash(pfad), vorher);
    EXPECT_EQ(archivOrdner(), QStringList{QFileInfo(pfad).fileName()});
}

// Opening fails in two ways, with no file and with an unusable one. Both return false with a
// single message instead of letting an error escape.
TEST_F(JahresarchivTest, AnsichtOhneOderMitKaputtemArchivSagtEs) {
    {
        JahresarchivAnsicht a(2024);
        EXPECT_FALSE(a.Oeffnen());
        ASSERT_EQ(schirm->meldungen.size(), 1u);
        EXPECT_EQ(schirm->meldungen[0].text, QStringLiteral("Für das Geschäftsjahr 2024 ist kein Archiv vorhanden:\r") +
                                                 JahresarchivPfad(2024) +
                                                 QStringLiteral("\r\rDas Archiv wird über die Archivierungsfunktion oder "
                                                                "beim Jahreswechsel erstellt."));
    }
    // A file that is no database: said so, the file left as it is.
    QDir().mkpath(daten->pfad(QStringLiteral("Archiv")));
    // No archive has been made in this test, so the folder had to be created first. The content is
    // 4096 times the letter x and has no SQLite header.
    QFile f(JahresarchivPfad(2024));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const QByteArray vorher = hash(JahresarchivPfad(2024));
    schirm->meldungen.clear();
    {
        JahresarchivAnsicht a(2024);
        EXPECT_FALSE(a.Oeffnen());
    }
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QStringLiteral("Das Jahresarchiv kann nicht geöffnet werden:\r") +
                                                     JahresarchivPfad(2024) + QStringLiteral("\r\rNr: ")))
        << schirm->meldungen[0].text.toStdString();
    EXPECT_EQ(hash(JahresarchivPfad(2024)), vorher);
}

// Needs no client and therefore no fixture. It takes the PDF from the build folder, has pdftotext
// write its text to standard output, and looks for the names of the five tables built for the
// archive. If the tool is not installed, waiting for it fails and so does the test.
TEST(GDPdUErlaeuterungen, LiegenImProgrammordnerUndNennenDieTabellen) {
    const QString pdf = QStringLiteral(TALDRIN_BINARY_DIR "/app/GDPdU-Erläuterungen.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* name : {"JournalmitSollHabenAufteilung", "KontenmitKontenwerte", "KontoblättermitBuchungen",
                             "JournalHistorieÄnderungen", "JournalHistorieLöschungen"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
}

}  // namespace
