// The entry-date correction: its three rules, the run with its history
// copies in one transaction, rows another station holds, and the windows.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "WartungUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Bildordner.h"
#include "common/Kindprozess.h"
#include "maintenance/Archivierung.h"
#include "maintenance/Erfassungsdatum.h"
#include "maintenance/ErfassungsdatumKorrektur.h"
#include "maintenance/Jahresarchiv.h"
#include "platform/ui/Zahlenfeld.h"
#include "posting/Historie.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"

namespace {

using vb::Variant;

// Builds the date from year, month and day, so D(2024, 1, 25) is 25 January 2024; T turns such a
// value back into text like "25.01.2024".
double D(int j, int m, int t) { return vb::DateSerial(j, m, t); }
QString T(double d) { return vb::Format(Variant::Datum(d), QStringLiteral("dd.mm.yyyy")); }

// The defaults describe the range rule: day 1 to 10 of the month after the voucher month. A case
// that needs other range values passes {} for plus, which leaves the days of the Plus rule empty.
Erfassungsangaben regel(Erfassungsregel r, std::optional<int> plus = {}, std::optional<int> vom = 1,
                        std::optional<int> bis = 10, std::optional<int> des = 1) {
    Erfassungsangaben a;
    a.regel = r;
    a.plusTage = plus;
    a.vom = vom;
    a.bis = bis;
    a.des = des;
    return a;
}

// Runs the rule over the voucher dates in the order given. One Bereichszustand serves the whole
// list, because the range rule depends on the dates handed out before; a fresh state per voucher
// would lose that. The default for heute lies far ahead, so the cap at today does not touch the
// results.
std::vector<QString> lauf(const Erfassungsangaben& a, const std::vector<double>& belege, double heute = D(2030, 1, 1)) {
    Bereichszustand z;
    std::vector<QString> r;
    for (double b : belege) {
        // A voucher date of 0 stands for an empty field and goes in as Null. A calculation without
        // a result comes back as "-", so the result list keeps one entry per voucher.
        const auto e = ErfassungsdatumBerechnen(b ? Variant::Datum(b) : Variant::Null(), a, z, heute);
        r.push_back(e ? T(*e) : QStringLiteral("-"));
    }
    return r;
}

TEST(Erfassungsregeln, FesteRegelnAlsTabelle) {
    // The range rule draws random days, so a fixed seed keeps the table repeatable.
    ErfassungszufallSaeen(7);
    struct Fall {
        const char* name;
        Erfassungsangaben angaben;
        std::vector<double> belege;
        std::vector<QString> erwartet;
        // Just the row "höchstens heute" overrides this: 1 June plus 10 days would be 11 June, but
        // with 5 June as today the result is 5 June.
        double heute = D(2030, 1, 1);
    };
    // The results follow the calendar: 25 January plus 10 days is 4 February, and day 30 of
    // February 2023 runs over the 28 days of that month to 2 March. An empty day count gives no
    // date, while 0 is a valid count and returns the voucher date itself.
    const Fall faelle[] = {
        {"letzter Tag im Schaltjahr", regel(Erfassungsregel::LetzterTagDesMonats), {D(2024, 2, 15)}, {"29.02.2024"}},
        {"letzter Tag am Jahresende", regel(Erfassungsregel::LetzterTagDesMonats), {D(2023, 12, 31)}, {"31.12.2023"}},
        {"Plus 0", regel(Erfassungsregel::Plus, 0), {D(2024, 1, 25)}, {"25.01.2024"}},
        {"Plus 10 über das Monatsende", regel(Erfassungsregel::Plus, 10), {D(2024, 1, 25)}, {"04.02.2024"}},
        {"ohne Belegdatum kein Datum", regel(Erfassungsregel::Plus, 10), {0}, {"-"}},
        {"leeres Feld gibt kein Datum", regel(Erfassungsregel::Plus, std::nullopt), {D(2024, 1, 25)}, {"-"}},
        {"höchstens heute", regel(Erfassungsregel::Plus, 10), {D(2024, 6, 1)}, {"05.06.2024"}, D(2024, 6, 5)},
        {"Im Bereich über den Monat hinaus", regel(Erfassungsregel::ImBereich, {}, 30, 1, 1), {D(2023, 1, 10)},
         {"02.03.2023"}},
    };
    for (const Fall& f : faelle) EXPECT_EQ(lauf(f.angaben, f.belege, f.heute), f.erwartet) << f.name;
}

TEST(Erfassungsregeln, ImBereichUeberDreiMonate) {
    const Erfassungsangaben a = regel(Erfassungsregel::ImBereich);
    // The order matters: a repeated date, a later date in the same month, two new months, an empty
    // date and a December date. Each position matches one check on r[0] to r[6] below.
    const std::vector<double> belege{D(2024, 1, 5), D(2024, 1, 5), D(2024, 1, 20), D(2024, 2, 3), D(2024, 3, 10), 0,
                                     D(2024, 12, 15)};
    // A single seed could meet the bounds by luck; 200 seeds exercise many different draws.
    // Seeding again with the same number before the second run must repeat the days exactly.
    for (uint64_t saat = 1; saat <= 200; ++saat) {
        ErfassungszufallSaeen(saat);
        const std::vector<QString> r = lauf(a, belege);
        ErfassungszufallSaeen(saat);
        ASSERT_EQ(lauf(a, belege), r) << "gleiche Saat, gleiche Tage";
        // Reads the day from the first two characters, which works because T pads days to two
        // digits.
        const auto tag = [](const QString& t) { return t.left(2).toInt(); };
        // the first row: 1 to 10 of the next month; the same voucher date the same day
        EXPECT_TRUE(r[0].endsWith(QStringLiteral(".02.2024")) && tag(r[0]) >= 1 && tag(r[0]) <= 10) << r[0].toStdString();
        EXPECT_EQ(r[1], r[0]);
        // later in the same month: not below the day before, at most 10
        EXPECT_TRUE(r[2].endsWith(QStringLiteral(".02.2024")) && tag(r[2]) >= tag(r[0]) && tag(r[2]) <= 10);
        // the first of a new voucher month: 1 to 9
        EXPECT_TRUE(r[3].endsWith(QStringLiteral(".03.2024")) && tag(r[3]) >= 1 && tag(r[3]) <= 9) << r[3].toStdString();
        EXPECT_TRUE(r[4].endsWith(QStringLiteral(".04.2024")) && tag(r[4]) >= 1 && tag(r[4]) <= 9);
        // The empty voucher date yields no entry date and does not disturb the December row after
        // it.
        EXPECT_EQ(r[5], QStringLiteral("-"));
        // December into January of the next year
        EXPECT_TRUE(r[6].endsWith(QStringLiteral(".01.2025"))) << r[6].toStdString();
    }
}

// Fixture with four bookings, three of which lack an entry date. Row 3 already has one and must
// come through the runs unchanged, so the expected lists below contain 08.03.2024 in third place.
// The helpers read the tables back as short text lists, so a whole state can be compared in one
// line.
class Erfassungskorrektur : public WartungTest {
protected:
    void SetUp() override {
        WartungTest::SetUp();
        mandanten({{1, "Eins"}});
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        // rows 1, 2 and 4 without entry date (2 finalised), row 3 has one
        buchung(1, QStringLiteral("#03-05-2024#"), QStringLiteral("Null"), QStringLiteral("Null"));
        buchung(2, QStringLiteral("#03-07-2024#"), QStringLiteral("Null"), QStringLiteral("#04-01-2024#"));
        buchung(3, QStringLiteral("#03-08-2024#"), QStringLiteral("#03-08-2024#"), QStringLiteral("Null"));
        buchung(4, QStringLiteral("#04-02-2024#"), QStringLiteral("Null"), QStringLiteral("Null"));
    }
    // The step hook outlives a single test, and one test's hook holds references to its local
    // variables. It is therefore cleared before the base class tears down the environment.
    void TearDown() override {
        ErfassungsdatumSchritthakenSetzen({});
        WartungTest::TearDown();
    }
    static dao::Database& db() { return AktiverMandant().MandantDatenbank; }
    // The three dates are inserted as raw SQL text, so callers pass either Null or a literal with
    // the month first: #03-05-2024# is 5 March, not 3 May.
    static void buchung(int lfd, const QString& beleg, const QString& erfasst, const QString& fest) {
        db().Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Erfassungsdatum, Festschreibungsdatum, "
                                    "Ausgangskonto, Gegenkonto, EA, Brutto, Netto, Neubuchung) VALUES (%1, %2, %3, %4, "
                                    "'1000', '4000', False, 10, 10, False)")
                         .arg(lfd)
                         .arg(beleg, erfasst, fest),
                     dao::dbFailOnError);
    }
    // One entry per journal row in LfdNr order, "-" for an empty date. Index 0 is therefore row 1
    // and index 3 is row 4.
    static QStringList erfasst() {
        QStringList l;
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Erfassungsdatum FROM Journal ORDER BY LfdNr"),
                                               dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) l << (rs.Wert(0).istNull() ? QStringLiteral("-") : T(vb::CDate(rs.Wert(0))));
        rs.Close();
        return l;
    }
    // Lists the copies in the order they were numbered as "LfdNr|date", which makes the sequence
    // of old state and new state visible, such as "2|-" followed by "2|31.03.2024".
    static QStringList historie() {
        QStringList l;
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT LfdNr, Erfassungsdatum FROM JournalHistorie ORDER BY LfdNrHistorie"), dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            l << vb::CStr(rs.Wert(0)) + u'|' + (rs.Wert(1).istNull() ? QStringLiteral("-") : T(vb::CDate(rs.Wert(1))));
        rs.Close();
        return l;
    }
};

TEST_F(Erfassungskorrektur, HistorienkopieNachGoBDProtokoll) {
    struct Fall {
        int16_t stufe;
        QStringList historie;
    };
    // Level 0 writes no copies, level 1 copies just the finalised row 2, and level 2 copies the
    // three corrected rows. A copied row leaves two entries here: its state before the change with
    // an empty date, then its state after it.
    const Fall faelle[] = {
        {0, {}},
        {1, {"2|-", "2|31.03.2024"}},
        {2, {"1|-", "1|31.03.2024", "2|-", "2|31.03.2024", "4|-", "4|30.04.2024"}},
    };
    for (const Fall& f : faelle) {
        // Each level starts from the same state. HistorieVorhanden must go back to False too,
        // otherwise the rows would count as already copied and the entry for the old state would
        // be missing.
        db().Execute(QStringLiteral("UPDATE Journal SET Erfassungsdatum = Null, HistorieVorhanden = False WHERE LfdNr <> 3"),
                     dao::dbFailOnError);
        db().Execute(QStringLiteral("DELETE * FROM JournalHistorie"), dao::dbFailOnError);
        AktiverMandant().GoBDProtokoll = f.stufe;
        const Korrekturergebnis e = ErfassungsdatumKorrigieren(regel(Erfassungsregel::LetzterTagDesMonats));
        EXPECT_TRUE(e.ausgefuehrt);
        EXPECT_EQ(e.korrigiert, 3);
        EXPECT_EQ(e.fehler, 0);
        // Row 3 keeps 8 March although the rule would give 31 March, because rows with an entry
        // date are left alone.
        EXPECT_EQ(erfasst(), (QStringList{"31.03.2024", "31.03.2024", "08.03.2024", "30.04.2024"})) << f.stufe;
        EXPECT_EQ(historie(), f.historie) << f.stufe;
    }
}

// The mark is written with the date in one change; the copies and marks are
// the ones the plain way (change, then JournalHistorieSpeichern) leaves.
TEST_F(Erfassungskorrektur, MarkeMitDerAenderungGleicheKopien) {
    // Takes the history with its columns plus the date and mark of the journal rows as text. Null
    // is written out as a word, so a Null mark stays distinguishable from False.
    const auto stand = [] {
        QStringList l;
        for (const char* sql : {"SELECT * FROM JournalHistorie ORDER BY LfdNrHistorie",
                                "SELECT LfdNr, Erfassungsdatum, HistorieVorhanden FROM Journal ORDER BY LfdNr"}) {
            dao::Recordset rs = db().OpenRecordset(QString::fromUtf8(sql), dao::dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList z;
                for (int i = 0; i < rs.Fields().Count(); ++i)
                    z << (rs.Wert(i).istNull() ? QStringLiteral("Null") : vb::CStr(rs.Wert(i)));
                l << z.join(u'|');
            }
            rs.Close();
        }
        return l;
    };
    struct Fall {
        int16_t stufe;
        const char* vorher;  // HistorieVorhanden before, rows 1..4
    };
    // A mark of Null must behave like False, that is, as a row without copies so far. Level 1 adds
    // the case where just the finalised row is copied.
    for (const Fall f : {Fall{2, "False"}, Fall{2, "Null"}, Fall{1, "False"}}) {
        SCOPED_TRACE(f.stufe);
        SCOPED_TRACE(f.vorher);
        AktiverMandant().GoBDProtokoll = f.stufe;
        // Called before both ways, so that the plain way and the run start from identical tables
        // and their results can be compared directly.
        const auto zuruecksetzen = [&] {
            db().Execute(QStringLiteral("UPDATE Journal SET Erfassungsdatum = Null WHERE LfdNr <> 3"), dao::dbFailOnError);
            // row 4 has copies already: only the copy of its new state follows
            db().Execute(QStringLiteral("UPDATE Journal SET HistorieVorhanden = %1").arg(QString::fromUtf8(f.vorher)),
                         dao::dbFailOnError);
            db().Execute(QStringLiteral("UPDATE Journal SET HistorieVorhanden = True WHERE LfdNr = 4"), dao::dbFailOnError);
            db().Execute(QStringLiteral("DELETE * FROM JournalHistorie"), dao::dbFailOnError);
        };
        zuruecksetzen();
        {
            // The plain way, done by hand as the reference: find the row, keep its old values,
            // change the date, then store the copies. Row 3 is left out because it already has a
            // date.
            const Erfassungsangaben a = regel(Erfassungsregel::LetzterTagDesMonats);
            Bereichszustand z;
            dao::Recordset rs = db().OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
            // Seek searches through the current index, so the index has to be set first.
            rs.SetIndex(QStringLiteral("PrimaryKey"));
            for (int lfd : {1, 2, 4}) {
                rs.Seek(QStringLiteral("="), Variant(int32_t(lfd)));
                ASSERT_FALSE(rs.NoMatch());
                // The old values must be taken before Edit and Update overwrite them, since the
                // copy of the old state is built from them.
                const std::vector<Variant> alt = FeldwerteMerken(rs);
                const std::optional<double> d = ErfassungsdatumBerechnen(rs.Wert(QStringLiteral("Belegdatum")), a, z, vb::Date());
                ASSERT_TRUE(d);
                rs.Edit();
                rs.SetzeWert(QStringLiteral("Erfassungsdatum"), Variant::Datum(*d));
                rs.Update();
                // The recordset still stands on the changed row here, so it supplies the new state
                // while alt supplies the old one.
                ASSERT_TRUE(JournalHistorieSpeichern(alt, rs, false));
            }
            rs.Close();
        }
        const QStringList erwartet = stand();
        zuruecksetzen();
        const Korrekturergebnis e = ErfassungsdatumKorrigieren(regel(Erfassungsregel::LetzterTagDesMonats));
        EXPECT_EQ(e.korrigiert, 3);
        EXPECT_EQ(stand(), erwartet);
        // At level 2 rows 1 and 2 get two copies each, and row 4, already marked, gets one: 2 + 2
        // + 1 = 5. At level 1 the two copies of the finalised row 2 remain.
        EXPECT_EQ(historie().size(), f.stufe == 2 ? 5 : 2);
    }
}

// Row 2's copies or its change fail: the row stays empty with no copy of
// it, the others are done. A failure that ends the transaction itself
// stops the run with nothing changed.
TEST_F(Erfassungskorrektur, MisslungeneKopieZaehltAlsFehler) {
    struct Fall {
        const char* ausloeser;
        bool ausgefuehrt;
    };
    // RAISE(ABORT) undoes the failing statement and leaves the transaction open, so the run can go
    // on with the next row. RAISE(ROLLBACK) ends the whole transaction, so there is nothing left
    // to continue in and ausgefuehrt is false.
    const Fall faelle[] = {
        {"BEFORE INSERT ON JournalHistorie WHEN NEW.LfdNr = 2 BEGIN SELECT RAISE(ABORT, 'voll'); END", true},
        // the copy of the new state alone: the old state's copy goes with it
        {"BEFORE INSERT ON JournalHistorie WHEN NEW.LfdNr = 2 AND NEW.Erfassungsdatum IS NOT NULL "
         "BEGIN SELECT RAISE(ABORT, 'voll'); END",
         true},
        // the change after its copies: the copies are taken back
        {"BEFORE UPDATE ON Journal WHEN NEW.LfdNr = 2 BEGIN SELECT RAISE(ABORT, 'voll'); END", true},
        {"BEFORE INSERT ON JournalHistorie WHEN NEW.LfdNr = 2 BEGIN SELECT RAISE(ROLLBACK, 'weg'); END", false},
        {"BEFORE UPDATE ON Journal WHEN NEW.LfdNr = 2 BEGIN SELECT RAISE(ROLLBACK, 'weg'); END", false},
    };
    AktiverMandant().GoBDProtokoll = 2;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.ausloeser);
        db().Execute(QStringLiteral("UPDATE Journal SET Erfassungsdatum = Null, HistorieVorhanden = False WHERE LfdNr <> 3"),
                     dao::dbFailOnError);
        db().Execute(QStringLiteral("DELETE * FROM JournalHistorie"), dao::dbFailOnError);
        // The trigger is created after the reset above; the two on Journal would otherwise stop
        // the reset itself as soon as it reached row 2.
        db().SqliteAusfuehren(QByteArray("CREATE TRIGGER voll ") + f.ausloeser);
        const Korrekturergebnis e = ErfassungsdatumKorrigieren(regel(Erfassungsregel::Plus, 1));
        // Dropped before the checks, because the next case creates a trigger of the same name.
        db().SqliteAusfuehren("DROP TRIGGER voll");
        EXPECT_EQ(e.ausgefuehrt, f.ausgefuehrt);
        if (f.ausgefuehrt) {
            // Plus 1 moves row 1 from 5 to 6 March and row 4 from 2 to 3 April. Row 2 is the one
            // error, so corrected and failed rows add up to the three rows without a date.
            EXPECT_EQ(e.korrigiert, 2);
            EXPECT_EQ(e.fehler, 1);
            EXPECT_EQ(erfasst(), (QStringList{"06.03.2024", "-", "08.03.2024", "03.04.2024"}));
            EXPECT_EQ(historie(), (QStringList{"1|-", "1|06.03.2024", "4|-", "4|03.04.2024"}));
        } else {
            // Row 1 was handled before the failure at row 2, yet it is empty again too: its change
            // and its copies went with the transaction.
            EXPECT_EQ(erfasst(), (QStringList{"-", "-", "08.03.2024", "-"}));
            EXPECT_TRUE(historie().isEmpty());
            EXPECT_TRUE(gemeldet(QStringLiteral("Das Erfassungsdatum konnte nicht korrigiert werden")));
        }
    }
}

TEST_F(Erfassungskorrektur, FehlerMittenImLaufAendertNichts) {
    AktiverMandant().GoBDProtokoll = 2;
    // The hook gets the position among the rows to correct, counted from 0. Position 2 is LfdNr 4,
    // so rows 1 and 2 are already changed when the error is thrown, and both must be taken back.
    ErfassungsdatumSchritthakenSetzen([](int zeile) {
        if (zeile == 2) throw vb::Fehler(3026, QStringLiteral("voll"));
    });
    // The error does not leave the function; it shows up as ausgefuehrt = false together with the
    // message checked below.
    const Korrekturergebnis e = ErfassungsdatumKorrigieren(regel(Erfassungsregel::Plus, 1));
    EXPECT_FALSE(e.ausgefuehrt);
    EXPECT_EQ(erfasst(), (QStringList{"-", "-", "08.03.2024", "-"}));
    EXPECT_TRUE(historie().isEmpty());
    EXPECT_TRUE(gemeldet(QStringLiteral("Das Erfassungsdatum konnte nicht korrigiert werden")));
}

TEST_F(Erfassungskorrektur, GesperrteZeileEinerZweitenStation) {
    const QString pfad = daten->mandantPfad(1);
    // The lambda plays the second station with its own workspace and database connection. It takes
    // the path by value and opens the file itself instead of sharing the open client.
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 2"), dao::dbOpenDynaset, 0,
                                            dao::dbPessimistic);
        // With pessimistic locking the record lock is taken by Edit already and stays until
        // CancelUpdate. The child then waits in between, so the lock lasts for the whole run of
        // the parent.
        rs.Edit();
        k.melden("gesperrt");
        k.warten();
        rs.CancelUpdate();
        rs.Close();
        d.Close();
        ws.Close();
        k.melden("zu");
    });
    // The run may start just after this message; started earlier, it could reach row 2 before the
    // lock exists.
    ASSERT_EQ(kind.hoeren(), "gesperrt");
    const Korrekturergebnis e = ErfassungsdatumKorrigieren(regel(Erfassungsregel::Plus, 0));
    kind.sagen("ende");
    EXPECT_EQ(kind.hoeren(), "zu");
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_TRUE(e.ausgefuehrt);
    // The locked row counts as one error and stays empty, while the rows before and after it are
    // corrected. Unlike a failed transaction, this does not make the run itself fail.
    EXPECT_EQ(e.fehler, 1);
    EXPECT_EQ(erfasst(), (QStringList{"05.03.2024", "-", "08.03.2024", "02.04.2024"}));
}

// The run takes each row's record lock: a second station that wants to edit
// a row the run has corrected is refused until the commit, and may edit it
// afterwards.
TEST_F(Erfassungskorrektur, KorrigierteZeileBisZumEndeGesperrt) {
    const QString pfad = daten->mandantPfad(1);
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad);
        k.melden("offen");
        // Each word received triggers one attempt on row 1; "ende" or an empty word ends the loop.
        for (std::string wort; !(wort = k.warten()).empty() && wort != "ende";) {
            dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 1"), dao::dbOpenDynaset,
                                                0, dao::dbPessimistic);
            try {
                // The attempt changes nothing: Edit alone shows whether the lock is available, and
                // CancelUpdate releases it at once.
                rs.Edit();
                rs.CancelUpdate();
                k.melden("frei");
            } catch (const vb::Fehler& e) {
                k.melden(std::to_string(e.Nummer()));
            }
            rs.Close();
        }
        d.Close();
        ws.Close();
    });
    ASSERT_EQ(kind.hoeren(), "offen");
    std::vector<std::string> waehrenddessen;
    // Before rows 2 and 3 (LfdNr 2 and 4): row 1 is corrected by then.
    ErfassungsdatumSchritthakenSetzen([&](int zeile) {
        if (zeile == 0) return;
        // The run stands still inside the hook until the child has answered, so the attempt surely
        // falls between the correction of row 1 and the commit.
        kind.sagen("edit");
        waehrenddessen.push_back(kind.hoeren());
    });
    const Korrekturergebnis e = ErfassungsdatumKorrigieren(regel(Erfassungsregel::Plus, 0));
    EXPECT_TRUE(e.ausgefuehrt);
    EXPECT_EQ(e.fehler, 0);
    // Two refusals, one from the hook call at position 1 and one from position 2. The third
    // attempt below comes after the run has returned and must succeed.
    EXPECT_EQ(waehrenddessen, (std::vector<std::string>{"3260", "3260"}));
    kind.sagen("edit");
    EXPECT_EQ(kind.hoeren(), "frei");
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_EQ(erfasst(), (QStringList{"05.03.2024", "07.03.2024", "08.03.2024", "02.04.2024"}));
}

// ---- the windows ----------------------------------------------------------------

class Archivfenster : public Erfassungskorrektur {
protected:
    std::unique_ptr<Archivierung> fenster;
    void TearDown() override {
        // The window goes first, while the client and the environment it works with still exist.
        fenster.reset();
        Erfassungskorrektur::TearDown();
    }
    Archivierung* oeffnen() {
        fenster = std::make_unique<Archivierung>();
        fenster->Produktname = QStringLiteral("Taldrin Rodezuz");
        fenster->show();
        // The check for missing entry dates belongs to the activation of the window, so events
        // must be processed before a test looks at messages. The second round handles what the
        // first one posted.
        QApplication::processEvents();
        QApplication::processEvents();
        return fenster.get();
    }
};

TEST_F(Archivfenster, OhneFehlendesErfassungsdatumKeineFrage) {
    // Gives the three open rows a date, so no question gets in the way.
    db().Execute(QStringLiteral("UPDATE Journal SET Erfassungsdatum = Belegdatum"), dao::dbFailOnError);
    Archivierung* f = oeffnen();
    EXPECT_TRUE(schirm->meldungen.empty());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Archivierungsfunktion"));
    EXPECT_EQ(f->HelpContextID, 377);
    EXPECT_EQ(vb::CLng(f->Geschäftsjahr->Value()), 2024);
    EXPECT_TRUE(f->C1Elastic2->text().contains(QStringLiteral("als SQLite-Datenbank")));
    EXPECT_TRUE(f->C1Elastic2->text().contains(daten->pfad(QStringLiteral("Archiv/Jahr2005TLDN005.MDB"))));
    // What the user does here, with this desktop's means.
    EXPECT_TRUE(f->C1Elastic2->text().contains(QStringLiteral("mit dem Dateimanager")));
    EXPECT_FALSE(f->C1Elastic2->text().contains(QStringLiteral("Explorer")));
}

TEST_F(Archivfenster, NeinUndDieFrageKommtNichtWieder) {
    // The answer must be in place before the window opens, since the question appears during
    // oeffnen().
    schirm->antworte(knopf::vbNo);
    Archivierung* f = oeffnen();
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_EQ(schirm->meldungen[0].text, QStringLiteral("Achtung! Es wurden Buchungen ohne korrektes\rErfassungsdatum "
                                                        "ermittelt.\r\rSollen diese jetzt korrigiert werden?"));
    EXPECT_EQ(schirm->meldungen[0].knoepfe, knopf::vbYesNo | knopf::vbQuestion);
    // Simulates a second activation. The rows still lack their dates, so the number of messages
    // shows that the question is asked once per window.
    f->Form_Activate();
    EXPECT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_EQ(erfasst(), (QStringList{"-", "-", "08.03.2024", "-"}));
}

TEST_F(Archivfenster, JahrGeleertUndZweiJahreNacheinander) {
    db().Execute(QStringLiteral("UPDATE Journal SET Erfassungsdatum = Belegdatum"), dao::dbFailOnError);
    Archivierung* f = oeffnen();
    // An emptied year must stop the archiving with a message and without creating a file.
    f->Geschäftsjahr->setValue(Variant::Null());
    f->Command1_Click(1);
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_EQ(schirm->meldungen[0].text, QStringLiteral("Bitte erst das Geschäftsjahr für die Archivierung einstellen!"));
    EXPECT_FALSE(QFile::exists(JahresarchivPfad(2024)));
    // Two years in a row from the same open window. The bookings of the fixture lie in 2024, so
    // 2023 also shows that a year without bookings gets its archive.
    for (int jahr : {2024, 2023}) {
        f->Geschäftsjahr->setValue(Variant(int32_t(jahr)));
        f->Command1_Click(1);
        EXPECT_TRUE(QFile::exists(JahresarchivPfad(int16_t(jahr))));
        EXPECT_EQ(schirm->meldungen.back().titel, QStringLiteral("Taldrin Rodezuz - Archivierung"));
        EXPECT_EQ(schirm->meldungen.back().knoepfe, knopf::vbInformation);
        EXPECT_TRUE(schirm->meldungen.back().text.startsWith(QStringLiteral("Hinweis zur Betriebsprüfung nach GDPdU:")));
        EXPECT_TRUE(f->isVisible());
    }
}

TEST_F(Archivfenster, JaFuehrtZurKorrekturUndBild) {
    // Yes: the correction window comes modal, with "Im Bereich" chosen.
    schirm->antworte(knopf::vbYes);
    bool gesehen = false;
    // The modal window appears while oeffnen() is still processing events, so the test cannot act
    // on it in a straight line. The timer, started beforehand, polls every 10 ms and operates the
    // window from inside.
    QTimer warten;
    warten.setInterval(10);
    QObject::connect(&warten, &QTimer::timeout, [&] {
        if (auto* k = qobject_cast<ErfassungsdatumKorrektur*>(QApplication::activeModalWidget())) {
            gesehen = k->Option1[1]->isChecked() && k->windowTitle() == QStringLiteral("Erfassungsdatum wiederherstellen");
            // Button 0 leaves without correcting; the last check of this test relies on the rows
            // still being empty.
            k->Command1_Click(0);
            warten.stop();
        }
    });
    warten.start();
    oeffnen();
    // Bounded waiting: at most 200 rounds, so a window that does not appear fails the test instead
    // of hanging it.
    for (int i = 0; i < 200 && !gesehen; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(gesehen);
    ErfassungsdatumKorrektur k;
    k.show();
    QApplication::processEvents();
    EXPECT_TRUE(k.Option1[1]->isChecked());
    EXPECT_TRUE(k.PlusTage[1]->isEnabled());
    EXPECT_FALSE(k.PlusTage[0]->isEnabled());
    EXPECT_TRUE(k.Command1[1]->isEnabled());
    // The range rule needs its fields filled, so one empty field switches OK off. The last-day
    // rule needs no field, and OK comes back although this one stays empty.
    k.PlusTage[2]->setValue(Variant::Null());
    EXPECT_FALSE(k.Command1[1]->isEnabled());
    k.Option1[2]->setChecked(true);
    EXPECT_TRUE(k.Command1[1]->isEnabled());
    k.Option1[0]->setChecked(true);
    EXPECT_TRUE(k.PlusTage[0]->isEnabled());
    EXPECT_FALSE(k.Command1[1]->isEnabled());
    // 0 days is a complete entry; just an empty field blocks OK.
    k.PlusTage[0]->setValue(Variant(int32_t(0)));
    EXPECT_TRUE(k.Command1[1]->isEnabled());
    const QImage bild = k.grab().toImage();
    EXPECT_TRUE(bild.save(Bildordner() + QStringLiteral("/erfassungsdatum.png")));
    const QImage archiv = fenster->grab().toImage();
    EXPECT_TRUE(archiv.save(Bildordner() + QStringLiteral("/archivierung.png")));
    // a new activation selects "Im Bereich" again
    k.hide();
    k.show();
    QApplication::processEvents();
    EXPECT_TRUE(k.Option1[1]->isChecked());
    // the run and its closing line
    schirm->meldungen.clear();
    k.Option1[2]->setChecked(true);
    k.Command1_Click(1);
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_EQ(schirm->meldungen[0].text, QStringLiteral("Das Erfassungsdatum wurde korrigiert."));
    EXPECT_EQ(erfasst(), (QStringList{"31.03.2024", "31.03.2024", "08.03.2024", "30.04.2024"}));
}

TEST_F(Archivfenster, SchlussmeldungMitFehlerzahl) {
    AktiverMandant().GoBDProtokoll = 2;
    // The copy for row 4 fails at level 2, while rows 1 and 2 go through. The closing message
    // therefore has to report exactly one error.
    db().SqliteAusfuehren("CREATE TRIGGER voll BEFORE INSERT ON JournalHistorie WHEN NEW.LfdNr = 4 "
                          "BEGIN SELECT RAISE(ABORT, 'voll'); END");
    ErfassungsdatumKorrektur k;
    k.show();
    QApplication::processEvents();
    schirm->meldungen.clear();
    k.Command1_Click(1);
    ASSERT_FALSE(schirm->meldungen.empty());
    EXPECT_EQ(schirm->meldungen.back().text, QStringLiteral("Das Erfassungsdatum wurde korrigiert.Dabei traten 1 Fehler auf."));
}

// "Plus" through the window: a click on the option, the days typed; OK comes
// on as soon as the rule is complete, however the field is left (or not),
// and the rows without an entry date get voucher date + n days.
TEST_F(Archivfenster, PlusTageDurchTastenUndKlick) {
    // Key_unknown stands for not leaving the field: the click on OK follows directly after typing.
    // The other two passes leave it with Tab or Return first.
    for (const Qt::Key verlassen : {Qt::Key_unknown, Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(verlassen);
        db().Execute(QStringLiteral("UPDATE Journal SET Erfassungsdatum = Null WHERE LfdNr <> 3"), dao::dbFailOnError);
        ErfassungsdatumKorrektur k;
        k.show();
        QApplication::processEvents();
        // Clicks near the left edge at half height, where the option's button sits, rather than in
        // the middle of a possibly wide widget.
        QTest::mouseClick(k.Option1[0], Qt::LeftButton, {}, QPoint(6, k.Option1[0]->height() / 2));
        ASSERT_TRUE(k.Option1[0]->isChecked());
        ASSERT_TRUE(k.PlusTage[0]->isEnabled());
        EXPECT_FALSE(k.Command1[1]->isEnabled());
        QWidget* zeile = k.PlusTage[0]->editor();
        QTest::mouseClick(zeile, Qt::LeftButton, {}, QPoint(4, zeile->height() / 2));
        // The keys go to whatever holds the focus after the click, as with a real user.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
        QApplication::processEvents();
        if (verlassen != Qt::Key_unknown) {
            QTest::keyClick(QApplication::focusWidget(), verlassen);
            QApplication::processEvents();
        }
        EXPECT_TRUE(k.Command1[1]->isEnabled());
        schirm->meldungen.clear();
        QTest::mouseClick(k.Command1[1], Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_FALSE(schirm->meldungen.empty());
        EXPECT_EQ(schirm->meldungen.back().text, QStringLiteral("Das Erfassungsdatum wurde korrigiert."));
        // Three days are added to the voucher date: 5 to 8 March, 7 to 10 March, 2 to 5 April. The
        // 8 March in third place is row 3's own old date.
        EXPECT_EQ(erfasst(), (QStringList{"08.03.2024", "10.03.2024", "08.03.2024", "05.04.2024"}));
        // Emptied again: OK goes off.
        k.show();
        QApplication::processEvents();
        // A new activation selects the range rule again, so Plus has to be chosen anew before its
        // field can be edited.
        QTest::mouseClick(k.Option1[0], Qt::LeftButton, {}, QPoint(6, k.Option1[0]->height() / 2));
        QTest::mouseClick(zeile, Qt::LeftButton, {}, QPoint(4, zeile->height() / 2));
        // Home, then Shift+End, marks the whole content, so Delete empties the field whatever it
        // held.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QApplication::processEvents();
        EXPECT_FALSE(k.Command1[1]->isEnabled());
    }
}

}  // namespace
