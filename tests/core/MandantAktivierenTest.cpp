/*
 * Checks how a client is activated, refused, compressed and converted to another currency, working
 * on client databases in a test directory. The fixture installs a scripted user interface and
 * replaces the client services with functions that record their calls, so a test can look at
 * messages, status bands, prompts and the order of services afterwards. The active client is
 * global state shared with the code under test; the fixture marks none as active before and after
 * each test. Changes to a client's file from outside go through a separate database session. Many
 * tests first activate client 1 and then switch, because what happens to the previous client is
 * part of what is checked.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <deque>
#include <sodium.h>

#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/Mandantendatei.h"
#include "core/Passwort.h"
#include "core/Testumgebung.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"

namespace {

using vb::Variant;

// Records what the activation shows and answers the password prompt from a
// script; the login is counted.
class Anzeige : public TestOberflaeche, public Aktivierungsoberflaeche {
public:
    // Installs itself as the activation interface and remembers the previous one, which the
    // destructor puts back.
    Anzeige() : m_vorher(AktivierungsoberflaecheSetzen(this)) {}
    ~Anzeige() override { AktivierungsoberflaecheSetzen(m_vorher); }

    std::deque<QString> eingaben;  // tried one after the other
    std::vector<QString> passworttitel;
    std::vector<std::vector<Statusfeld>> statusbaender;
    int anmeldungen = 0;
    bool anmeldungGelingt = true;

    // Stands in for the password dialog: each scripted entry is handed to the check until one is
    // accepted. Entries behind the accepted one stay in the queue, and running out of entries acts
    // like cancelling.
    bool PasswortAbfragen(const QString& titel, const std::function<bool(const QString&)>& pruefen) override {
        passworttitel.push_back(titel);
        while (!eingaben.empty()) {
            const QString e = eingaben.front();
            eingaben.pop_front();
            if (pruefen(e)) return true;
        }
        return false;
    }
    // Accepts whatever value is suggested, as if the user had confirmed it unchanged.
    bool Eingabe(const QString&, const QString&, const QString& vorschlag, QString& antwort) override {
        antwort = vorschlag;
        return true;
    }
    void StatusfelderSetzen(const std::vector<Statusfeld>& felder) override { statusbaender.push_back(felder); }
    bool Anmelden() override {
        ++anmeldungen;
        return anmeldungGelingt;
    }
    // "caption|caption|caption|caption" of the last status band.
    std::string band() const {
        // A separate word for "no band was ever shown", as a band with four empty fields gives
        // "|||".
        if (statusbaender.empty()) return "<none>";
        std::string s;
        for (size_t i = 0; i < statusbaender.back().size(); ++i)
            s += (i ? "|" : "") + statusbaender.back()[i].text.toStdString();
        return s;
    }

private:
    Aktivierungsoberflaeche* m_vorher;
};

// Lowers the cost of password hashing to libsodium's minimum while it exists, since the tests hash
// and check passwords several times. The destructor sets the interactive limits.
struct GeringerAufwand {
    GeringerAufwand() { PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN); }
    ~GeringerAufwand() { PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE); }
};

class Aktivierung : public ::testing::Test {
protected:
    // Declared first, so the low cost applies before the other members are built and until they
    // are gone.
    GeringerAufwand aufwand;
    Anzeige anzeige;
    Testdatenverzeichnis daten;
    MandantZustand& m = AktiverMandant();
    std::vector<std::string> dienste;

    void SetUp() override {
        // The value -1 means that no client is active.
        m.AktiveMandantNr = -1;
        m.StandardHauptwaehrung = "EUR";
        // A reference to the services in use, so the assignments below take effect at once. The
        // functions capture the fixture and append to dienste in the order of the calls.
        Mandantendienste& d = MandantendiensteSetzen();
        d.UStKuerzelLaden = [this](bool b) { dienste.push_back(b ? "USt(true)" : "USt(false)"); };
        d.KontenwerteErgaenzen = [this](int16_t j) { dienste.push_back("Kontenwerte(" + std::to_string(j) + ")"); };
        d.JournalBereinigen = [this] { dienste.push_back("Bereinigen"); };
    }
    void TearDown() override {
        // The installed functions point to this fixture and must be gone before it is destroyed.
        MandantendiensteSetzen() = Mandantendienste{};
        m.AktiveMandantNr = -1;
    }

    // Runs fn on client nr's file through a session of its own.
    template <class F>
    void inDatei(int16_t nr, F&& fn) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(daten.mandantPfad(nr));
        fn(db);
        // Closed before returning, so that the activation or a later read finds the file complete
        // and not in use by this session.
        db.Close();
        ws.Close();
    }
    void einstellung(int16_t nr, const char* schluessel, const QString& wert) {
        inDatei(nr, [&](dao::Database& db) {
            dao::Recordset rs = db.OpenRecordset("Einstellungen", dao::dbOpenTable);
            rs.Index("PrimaryKey");
            // A failed assertion leaves just this lambda, so inDatei still closes the database and
            // the session.
            ASSERT_TRUE(EinstellungSchreiben(rs, schluessel, wert));
            rs.Close();
        });
    }
    // Returns the first column of the first row, or Empty if there is no row. The statement ends
    // with the lambda, before inDatei closes the database.
    Variant wert(int16_t nr, const QByteArray& sql) {
        Variant v;
        inDatei(nr, [&](dao::Database& db) {
            dao::Anweisung a(db, sql);
            if (a.Schritt()) v = a.Spalte(0);
        });
        return v;
    }
    bool aktivieren(int16_t nr, bool mitPasswort = true) {
        // Starts as false, so a true result can only have been set by the activation.
        bool erfolg = !true;
        MandantAktivieren(nr, erfolg, mitPasswort);
        return erfolg;
    }
};

TEST_F(Aktivierung, FrischerMandant) {
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024, "EUR", 2, "Muster GmbH"));
    ASSERT_TRUE(aktivieren(1));
    EXPECT_EQ(m.AktiveMandantNr, 1);
    EXPECT_TRUE(m.MandantDatenbank.istOffen());
    EXPECT_EQ(m.MandantDateiname.toStdString(), "TLDN001.MDB");
    EXPECT_EQ(m.AktuellesBuchungsjahr, 2024);
    EXPECT_EQ(m.Hauptwährung.toStdString(), "EUR");
    EXPECT_EQ(m.HauptwährungNachkomma, 2);
    EXPECT_EQ(m.Zahlenformate[0].toStdString(), "###,###,##0.00");
    EXPECT_EQ(vb::Format(Variant::Datum(m.ZeitraumBeginn), "dd.mm.yyyy").toStdString(), "01.01.2024");
    EXPECT_EQ(vb::Format(Variant::Datum(m.GeschaeftsjahrEnde), "dd.mm.yyyy").toStdString(), "31.12.2024");
    EXPECT_FALSE(m.BenutzerverwaltungAktiv);
    EXPECT_TRUE(m.AdministratorAngemeldet);
    // The order matters: the tax codes are loaded before the account values are completed for the
    // booking year.
    EXPECT_EQ(dienste, (std::vector<std::string>{"USt(false)", "Kontenwerte(2024)"}));
    // The new client has neither a password nor user administration, so nobody is asked for
    // anything, although the password flag is set.
    EXPECT_TRUE(anzeige.passworttitel.empty());
    EXPECT_EQ(anzeige.anmeldungen, 0);
    EXPECT_TRUE(anzeige.meldungen.empty());
    // The last help text is empty, so no progress text is left standing after the activation.
    EXPECT_EQ(anzeige.hilfetexte.back().toStdString(), "");

    EXPECT_EQ(anzeige.band(), "  1  | EUR |  2024  | Muster GmbH ");
    const auto& felder = anzeige.statusbaender.back();
    const std::string db = " Datenbank: " + (daten.pfad() + "TLDN001.MDB").toStdString();
    EXPECT_EQ(felder[0].werkzeug.toStdString(), "AktiverMandant");
    EXPECT_EQ(felder[0].tooltip->toStdString(), "Aktiver Mandant (Wechsel per Mausklick)" + db);
    EXPECT_FALSE(felder[1].tooltip.has_value());
    EXPECT_EQ(felder[3].tooltip->toStdString(), "Aktiver Mandant-Suchname (Wechsel per Mausklick)" + db);
    // The main currency must have exactly one exchange rate to itself.
    EXPECT_EQ(wert(1, "SELECT count(*) FROM Wechselkurse WHERE \"Währung\" = 'EUR' AND \"Hauptwährung\" = 'EUR'")
                  .ganzWert(),
              1);

    // The same number again changes nothing and leaves the flag alone.
    const size_t baender = anzeige.statusbaender.size();
    // Both starting values are tried to show that the flag is neither set nor cleared.
    for (bool vorher : {true, false}) {
        bool erfolg = vorher;
        MandantAktivieren(1, erfolg, true);
        EXPECT_EQ(erfolg, vorher);
    }
    EXPECT_EQ(anzeige.statusbaender.size(), baender);
    EXPECT_EQ(dienste.size(), 2u);

    // Loaded anew on request: closed with its working settings, read back.
    m.AktuellerZeitraum = 7;
    // Only the number is reset while the database stays open. Without this the call would take
    // client 1 as already active and return at once.
    m.AktiveMandantNr = -1;
    ASSERT_TRUE(aktivieren(1));
    EXPECT_EQ(m.AktiveMandantNr, 1);
    EXPECT_EQ(m.AktuellerZeitraum, 7);
    EXPECT_TRUE(m.EinstellungenRecordset.istOffen());
}

// What the activation reads from the client row and the settings, and what
// it corrects in the row.
TEST_F(Aktivierung, ZeileUndEinstellungen) {
    // A fixed clock makes the replacement for an unusable booking year predictable.
    vb::UhrSetzen([] { return QDateTime(QDate(2027, 4, 1), QTime(9, 0)); });
    ASSERT_TRUE(daten.mandantAnlegen(3, 2024, "EUR", 2, "  Drei  "));
    // Spoils the client row in several ways: a foreign number, a blank currency, a year far too
    // early, a missing value and decimal places out of range.
    inDatei(3, [](dao::Database& db) {
        db.SqliteAusfuehren("UPDATE Mandant SET MandantNr = 9, \"Hauptwährung\" = '  ', \"HauptwährungNachkomma\" = 3, "
                            "Buchungsjahr = 1850, EinzelpreisNachkomma = NULL, MengeNachkomma = 12");
    });
    struct Fall { const char* schluessel; const char* wert; };
    // 17 as period and 12 as voucher cycle are out of range and have to end as 0. The last setting
    // holds a number, and 2 must count as true.
    for (const Fall& f : {Fall{"AktuellerZeitraum", "17"}, Fall{"AktuellerBelegkreislauf", "12"},
                          Fall{"Beleghoch", "False"}, Fall{"BuchungnurmitvorhandenerKostenstelle", "2"}})
        einstellung(3, f.schluessel, f.wert);
    // Replaces the blank currency in the row, so it has to differ from the EUR the client was
    // created with.
    m.StandardHauptwaehrung = "DM";
    ASSERT_TRUE(aktivieren(3));
    EXPECT_EQ(m.AktuellesBuchungsjahr, 2027);
    EXPECT_EQ(m.Hauptwährung.toStdString(), "DM");
    EXPECT_EQ(m.HauptwährungNachkomma, -1);
    EXPECT_EQ(m.EinzelpreisNachkomma, 2);
    EXPECT_EQ(m.MengeNachkomma, 2);
    EXPECT_EQ(m.AktuellerZeitraum, 0);
    EXPECT_EQ(m.AktuellerBelegkreislauf, 0);
    EXPECT_FALSE(m.Beleghoch);
    EXPECT_TRUE(m.BuchungnurmitvorhandenerKostenstelle);
    // The band shows the name without its outer blanks and adds its own padding.
    EXPECT_EQ(anzeige.band(), "  3  | DM |  2027  | Drei ");
    // Removes the fixed clock, which would otherwise go on working in later tests.
    vb::UhrSetzen({});

    struct Spalte { const char* sql; Variant erwartet; };
    // Read from the file and not from memory: the corrections must have been written back to the
    // row, including the client number, which goes from 9 to 3.
    const Spalte spalten[] = {
        {"SELECT MandantNr FROM Mandant", Variant(int32_t(3))},
        {"SELECT \"Hauptwährung\" FROM Mandant", Variant("DM")},
        {"SELECT \"HauptwährungNachkomma\" FROM Mandant", Variant(int32_t(-1))},
        {"SELECT EinzelpreisNachkomma FROM Mandant", Variant(int32_t(2))},
    };
    ASSERT_TRUE(daten.mandantAnlegen(4, 2024));
    ASSERT_TRUE(aktivieren(4));  // closes client 3 with its working settings
    for (const Spalte& s : spalten) EXPECT_EQ(vb::VergleichWert(wert(3, s.sql), s.erwartet), 0) << s.sql;

    // Beleghoch is read as written at close and as a number.
    struct Hoch { const char* wert; bool hoch; };
    for (const Hoch& h : {Hoch{"True", true}, Hoch{"0", false}, Hoch{"5", true}, Hoch{"False", false}}) {
        // Lets go of the active client by hand instead of through a regular close. A regular close
        // of client 3 would write its working settings and so replace the value that the loop
        // stores next.
        m.AktiveMandantNr = -1;
        m.MandantDatenbank.Close();
        m.MandantDatenbank = dao::Database();
        // The recordsets belong to the database just closed and are dropped with it, so that the
        // activation opens new ones.
        m.EinstellungenRecordset = dao::Recordset();
        m.KontenRecordset = dao::Recordset();
        m.KontenwerteRecordset = dao::Recordset();
        einstellung(3, "Beleghoch", h.wert);
        ASSERT_TRUE(aktivieren(3));
        EXPECT_EQ(m.Beleghoch, h.hoch) << h.wert;
    }
}

TEST_F(Aktivierung, FehlschlagLaesstMandantenStehen) {
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024, "EUR", 2, "Eins"));
    ASSERT_TRUE(aktivieren(1));
    // Marks the user state of client 1, so that a failed switch that resets it is noticed.
    m.BenutzerverwaltungAktiv = true;
    m.AktuellerBenutzer.Name = "Chef";
    QFile kaputt(daten.mandantPfad(4));
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    // A file that exists but is no database, which leads past the check for a missing file to the
    // read error.
    kaputt.write(QByteArray(4096, 'x'));
    kaputt.close();
    const std::string kopf = "Der Wechsel zum Mandanten mit der Nummer: ";

    struct Fall { int16_t nr; std::vector<int> antworten; std::vector<std::string> meldungen; bool veraltet; };
    const std::string pfad4 = daten.mandantPfad(4).toStdString();
    // Three ways to fail: the file is missing, it cannot be read and the user declines the repair,
    // or the repair is accepted and fails as well. Only the last one marks the client list as
    // outdated.
    const Fall faelle[] = {
        {7, {}, {kopf + "7\rist nicht möglich, da die Mandanten-Datenbank \r\r" + daten.mandantPfad(7).toStdString() +
                 "\r\rnicht vorhanden ist!\r\rBitte wählen Sie einen anderen vorhandenen Mandanten aus."}, false},
        {4, {knopf::vbNo}, {kopf + "4\rist nicht möglich, da die Mandanten-Datenbank \r\r" + pfad4 +
                            "\r\rnicht gelesen werden konnte!\r\rNr: 3049\rBeschreibung: "}, false},
        {4, {knopf::vbYes}, {kopf + "4", "Fehler bei der Reparatur der Datenbank!", "Bitte den Mandantenwechsel nochmal versuchen!"},
         true},
    };
    for (const Fall& f : faelle) {
        anzeige.meldungen.clear();
        // Answers are queued before the call, as the question comes up in the middle of the
        // activation.
        for (int a : f.antworten) anzeige.antworte(a);
        MandantenlisteVeraltet = false;
        const size_t baender = anzeige.statusbaender.size();
        EXPECT_FALSE(aktivieren(f.nr)) << f.nr;
        ASSERT_EQ(anzeige.meldungen.size(), f.meldungen.size()) << f.nr;
        // Compared by their beginnings, because the read error ends in a description that is not
        // fixed here.
        for (size_t i = 0; i < f.meldungen.size(); ++i)
            EXPECT_TRUE(anzeige.meldungen[i].text.toStdString().starts_with(f.meldungen[i]))
                << anzeige.meldungen[i].text.toStdString();
        if (f.nr == 4) {
            // The read error is a question with Yes and No, since the user decides about the
            // repair.
            EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbYesNo | knopf::vbCritical);
        }
        EXPECT_EQ(MandantenlisteVeraltet, f.veraltet);
        // The client that was active still is, with its user state and its band.
        EXPECT_EQ(m.AktiveMandantNr, 1);
        EXPECT_TRUE(m.MandantDatenbank.istOffen());
        EXPECT_TRUE(m.BenutzerverwaltungAktiv);
        EXPECT_EQ(m.AktuellerBenutzer.Name.toStdString(), "Chef");
        // No new band was shown. The target file is checked before the active client is closed, so
        // there was nothing to restore.
        EXPECT_EQ(anzeige.statusbaender.size(), baender);
        EXPECT_EQ(anzeige.hilfetexte.back().toStdString(), "");
    }
    // The file of client 1 can still be read by a second session, and its journal is as empty as
    // before.
    EXPECT_EQ(wert(1, "SELECT count(*) FROM Journal").ganzWert(), 0);
}

// A database that can be read but not opened for work: the activation fails
// and leaves no client half active.
TEST_F(Aktivierung, OeffnenScheitert) {
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
    ASSERT_TRUE(daten.mandantAnlegen(2, 2024));
    ASSERT_TRUE(aktivieren(1));
    // Without the primary key of the accounts table the file passes the first check but cannot be
    // opened for work. By then client 1 is already closed, so in contrast to a missing or
    // unreadable file no client remains active.
    inDatei(2, [](dao::Database& db) { db.TableDefs("Konten").Indexes().Delete("PrimaryKey"); });
    anzeige.meldungen.clear();
    EXPECT_FALSE(aktivieren(2));
    EXPECT_EQ(m.AktiveMandantNr, -1);
    // Not merely closed: the handle itself has been let go.
    EXPECT_FALSE(m.MandantDatenbank.kern());
    EXPECT_FALSE(m.EinstellungenRecordset.istOffen());
    // Four empty fields clear the band, so it does not go on showing client 1.
    EXPECT_EQ(anzeige.band(), "|||");
    EXPECT_TRUE(anzeige.gemeldet("Fehler beim Öffnen der Hauptdatenbank: "));
    // Client 1 was closed properly; it can be activated again.
    EXPECT_TRUE(aktivieren(1));
    EXPECT_EQ(m.AktiveMandantNr, 1);
}

TEST_F(Aktivierung, Mandantenpasswort) {
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
    ASSERT_TRUE(daten.mandantAnlegen(2, 2024, "EUR", 2, "Zwei"));
    // The setting holds the hash and not the password itself.
    einstellung(2, "VGStatus1:", PasswortHashBilden("Zugang 2"));
    ASSERT_TRUE(aktivieren(1));

    // Refused: no client is active and the database is closed again.
    anzeige.eingaben = {"falsch", "zugang 2"};
    EXPECT_FALSE(aktivieren(2));
    // One title for two wrong entries: the activation opens the prompt once, and the repeated
    // tries happen inside it.
    EXPECT_EQ(anzeige.passworttitel, std::vector<QString>{"Haupt-Passwort Mandanten-Aktivierung"});
    EXPECT_EQ(m.AktiveMandantNr, -1);
    EXPECT_FALSE(m.MandantDatenbank.kern());
    EXPECT_EQ(anzeige.band(), "|||");

    // A wrong entry before the right one does no harm, as the prompt goes on until the check
    // accepts one.
    anzeige.eingaben = {"falsch", "Zugang 2"};
    EXPECT_TRUE(aktivieren(2));
    EXPECT_EQ(m.AktiveMandantNr, 2);
    EXPECT_EQ(anzeige.band(), "  2  | EUR |  2024  | Zwei ");

    // Without the password flag nothing is asked.
    ASSERT_TRUE(aktivieren(1));
    anzeige.passworttitel.clear();
    anzeige.eingaben.clear();
    // The client still has its password, and the queue is empty, so any prompt would be refused
    // and the activation would fail.
    EXPECT_TRUE(aktivieren(2, false));
    EXPECT_TRUE(anzeige.passworttitel.empty());
}

// A found file that the activation would bring up to date (a table missing,
// a row to correct): a refused password leaves it byte for byte as it was,
// on the switch and on the password check before a deletion alike.
TEST_F(Aktivierung, AbgelehntesPasswortLaesstDieDateiUnveraendert) {
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
    ASSERT_TRUE(daten.mandantAnlegen(2, 2024, "EUR", 2, "Zwei"));
    einstellung(2, "VGStatus1:", PasswortHashBilden("Zugang 2"));
    // Gives the activation something to repair: a wrong number, a missing value, an empty currency
    // and a deleted table. Any of these repairs made before the password is accepted would change
    // the file.
    inDatei(2, [](dao::Database& db) {
        db.SqliteAusfuehren("UPDATE Mandant SET MandantNr = 9, EinzelpreisNachkomma = NULL, \"Hauptwährung\" = ''");
        db.TableDefs().Delete("Filtervorlagen");
    });
    const auto inhalt = [&] {
        QFile f(daten.mandantPfad(2));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray vorher = inhalt();
    // The lambda returns an empty array if the file cannot be opened. Without this check two
    // failed reads would compare as equal.
    ASSERT_FALSE(vorher.isEmpty());
    ASSERT_TRUE(aktivieren(1));

    for (const char* weg : {"Wechsel", "Löschen"}) {
        SCOPED_TRACE(weg);
        // All three entries are refused, the empty one included. The queue is filled again for
        // each way because the prompt uses it up.
        anzeige.eingaben = {"falsch", "zugang 2", ""};
        if (std::string(weg) == "Wechsel") {
            EXPECT_FALSE(aktivieren(2));
            // The switch closes client 1 before it asks, so a refusal leaves no client active and
            // client 1 has to be activated again for the next round.
            EXPECT_EQ(m.AktiveMandantNr, -1);
            EXPECT_FALSE(m.MandantDatenbank.kern());
            ASSERT_TRUE(aktivieren(1));
        } else {
            // The check before a deletion only asks. Client 1 stays active all the while.
            EXPECT_FALSE(MandantPasswortAbfragen(2));
            EXPECT_EQ(m.AktiveMandantNr, 1);
        }
        // Compared as a truth value, so a failure does not print the whole file.
        EXPECT_TRUE(inhalt() == vorher);
    }
    EXPECT_TRUE(anzeige.meldungen.empty());

    // The right one: now the file is brought up to date and its row corrected.
    anzeige.eingaben = {"Zugang 2"};
    ASSERT_TRUE(aktivieren(2));
    // The empty currency is replaced by the default that SetUp chose.
    EXPECT_EQ(m.Hauptwährung.toStdString(), "EUR");
    EXPECT_EQ(m.EinzelpreisNachkomma, 2);
    EXPECT_TRUE(m.MandantDatenbank.TableDefs().Enthaelt("Filtervorlagen"));
    // Switching away closes client 2, so its file is complete when it is read and compared below.
    ASSERT_TRUE(aktivieren(1));
    EXPECT_EQ(wert(2, "SELECT MandantNr FROM Mandant").ganzWert(), 2);
    EXPECT_FALSE(inhalt() == vorher);
}

TEST_F(Aktivierung, Benutzerverwaltung) {
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
    ASSERT_TRUE(daten.mandantAnlegen(2, 2024));
    // This setting turns user administration on for client 2, while client 1 has none.
    einstellung(2, "FormZustand", "1");
    ASSERT_TRUE(aktivieren(1));
    // Gives the user of client 1 every right, so that any right carried over to client 2 would
    // show.
    m.AktuellerBenutzer.Rechte.fill(true);
    m.AktuellerBenutzer.Name = "vorher";

    // Without the password flag there is no login, and no right carries over.
    EXPECT_TRUE(aktivieren(2, false));
    EXPECT_EQ(anzeige.anmeldungen, 0);
    EXPECT_TRUE(m.BenutzerverwaltungAktiv);
    EXPECT_FALSE(m.AdministratorAngemeldet);
    EXPECT_TRUE(m.AktuellerBenutzer.Name.isEmpty());
    anzeige.meldungen.clear();
    // User administration is on but nobody has logged in, so the right is refused with one
    // message.
    EXPECT_FALSE(BenutzerrechtPruefen(5));
    EXPECT_EQ(anzeige.meldungen.size(), 1u);

    // With it the login runs once.
    ASSERT_TRUE(aktivieren(1));
    EXPECT_FALSE(m.BenutzerverwaltungAktiv);
    // A client without user administration treats its user as administrator, so switching back
    // grants that again.
    EXPECT_TRUE(m.AdministratorAngemeldet);
    EXPECT_TRUE(aktivieren(2, true));
    // The counter was still 0 after the first switch, so this is the login of the second one
    // alone.
    EXPECT_EQ(anzeige.anmeldungen, 1);
}

TEST_F(Aktivierung, Komprimieren) {
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
    ASSERT_TRUE(aktivieren(1));
    m.AktuellerZeitraum = 5;
    // Forgets the calls made by the activation, so that only those of the compression are left to
    // compare.
    dienste.clear();

    // With No as the answer, nothing beyond the question may happen. The second button is the
    // default, so confirming blindly declines as well.
    anzeige.antworte(knopf::vbNo);
    MandantKomprimieren();
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].titel.toStdString(), "Datenbank komprimieren");
    EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2);
    EXPECT_TRUE(dienste.empty());

    anzeige.meldungen.clear();
    anzeige.antworte(knopf::vbYes);
    MandantKomprimieren();
    ASSERT_EQ(anzeige.meldungen.size(), 2u);
    EXPECT_TRUE(anzeige.meldungen[1].text.startsWith("Die Komprimierung wurde erfolgreich beendet!"));
    // The journal is cleaned up once; opening the database again does not run the services of an
    // activation.
    EXPECT_EQ(dienste, std::vector<std::string>{"Bereinigen"});
    EXPECT_TRUE(m.MandantDatenbank.istOffen());
    EXPECT_EQ(m.AktiveMandantNr, 1);
    // The period was changed only in memory, so it must come through the closing and reopening and
    // also be found in the settings.
    EXPECT_EQ(m.AktuellerZeitraum, 5);
    EXPECT_EQ(EinstellungLesen("AktuellerZeitraum").toStdString(), "5");
    EXPECT_EQ(anzeige.hilfetexte.back().toStdString(), "");
}

// The conversion of a client from before several currencies.
TEST_F(Aktivierung, Waehrungsumstellung) {
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
    ASSERT_TRUE(aktivieren(1));
    dao::Database db = m.MandantDatenbank;
    vb::Currency c119, c100;
    vb::Currency::ausText("119", c119);
    vb::Currency::ausText("100", c100);
    // Two rows with different calculation types. The row without one takes its gross amount, 119,
    // as currency amount; the row with "N" takes the net amount, 100.
    for (auto [lfd, art] : {std::pair{1, Variant::Null()}, {2, Variant("N")}})
        db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Brutto, Netto, Rechenart) VALUES (?, ?, ?, ?)",
                            {Variant(int32_t(lfd)), Variant(c119), Variant(c100), art});
    // Puts the currency and amount of each journal row and the client's main currency into one
    // text, with "-" for Null. Comparing this text before and after shows at once whether anything
    // changed.
    const auto stand = [&] {
        std::string s;
        dao::Anweisung a(db, "SELECT \"Währung\", \"Währungsbetrag\" FROM Journal ORDER BY LfdNr");
        while (a.Schritt())
            s += (a.Spalte(0).istNull() ? std::string("-") : a.Spalte(0).textWert().toStdString()) + ":" +
                 (a.Spalte(1).istNull() ? std::string("-")
                                        : a.Spalte(1, dao::dbCurrency).currencyWert().toInvariantString().toStdString()) +
                 " ";
        dao::Anweisung b(db, "SELECT \"Hauptwährung\" FROM Mandant");
        if (b.Schritt()) s += b.Spalte(0).textWert().toStdString();
        return s;
    };
    const std::string vorher = stand();

    EXPECT_FALSE(MandantWaehrungUmstellen(db, "Taler1"));  // six characters do not fit
    EXPECT_EQ(stand(), vorher);
    // The trigger makes the update of the client row fail, which forces an error in the middle of
    // the conversion.
    db.SqliteAusfuehren("CREATE TRIGGER stoerung BEFORE UPDATE ON Mandant BEGIN SELECT RAISE(ABORT, 'nein'); END");
    anzeige.meldungen.clear();
    EXPECT_FALSE(MandantWaehrungUmstellen(db, "DM"));
    EXPECT_EQ(stand(), vorher);  // the journal's update went back as well
    EXPECT_EQ(anzeige.meldungen.size(), 1u);
    db.SqliteAusfuehren("DROP TRIGGER stoerung");
    // The blanks around the currency are removed, and the two rows get their different amounts.
    EXPECT_TRUE(MandantWaehrungUmstellen(db, " DM "));
    EXPECT_EQ(stand(), "DM:119 DM:100 DM");
}

}  // namespace
