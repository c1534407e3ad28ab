// The import from another client, a shipped chart or a Morbek database:
// the action codes, the bookings with their posting, a run that is ended or
// fails inside a kind, the messages of sources that cannot be read, and a
// source another station keeps saving in.

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <poll.h>

#include <sstream>
#include <thread>

#include "MandantenimportUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Kindprozess.h"
#include "core/Strukturupdate.h"
#include "dialogs/Corvexa.h"
#include "import/ImportMorbek.h"
#include "platform/ui/Datumsfeld.h"
#include "posting/Buchen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace mandantenimport;

namespace {

// Opens Form_Load to the fixture, which calls it in oeffnen() between construction and show().
class Morbekfenster : public ImportMorbek {
public:
    using ImportMorbek::Form_Load;
};

// Answers the file dialog without showing one. The test sets the answer before handing the object
// over; an empty answer makes Show() return false, as a cancelled dialog does.
struct Dateiwahl : corvexa::OpenSaveDLG {
    QString antwort;
    // Optional and owned by the test; it must outlive the dialog, since Show() writes through it.
    QString* startordner = nullptr;
    bool Show() override {
        // Read only now, when the window has already set the start folder on the dialog.
        if (startordner) *startordner = InitDir();
        setReturnPath(antwort);
        return !antwort.isEmpty();
    }
};

// Keeps the import window and the global dialog factory under control for one test, so that
// neither a window nor a replaced factory reaches the next one.
class Mandantenimport : public MandantenimportUmgebung {
protected:
    std::unique_ptr<Morbekfenster> fenster;
    // Taken when the fixture is constructed, before a test body can replace the factory.
    decltype(MorbekDateidialogErzeugen) vorherDialog = MorbekDateidialogErzeugen;

    void TearDown() override {
        // The window goes first, while its client is still set up. The base class takes that
        // client down last.
        if (fenster) {
            fenster->hide();
            fenster.reset();
        }
        // The factories set by the tests capture local variables by reference, and those are gone
        // by now; leaving one in place would leave dangling references in a global.
        MorbekDateidialogErzeugen = vorherDialog;
        MandantenimportUmgebung::TearDown();
    }

    Morbekfenster& oeffnen() {
        // The new window is built before the assignment deletes an old one. Tests that open
        // several in a row therefore call fenster.reset() in between. Source files have to exist
        // before this call, because the selection lists are read right after it.
        fenster = std::make_unique<Morbekfenster>();
        fenster->Form_Load();
        fenster->show();
        QApplication::processEvents();
        return *fenster;
    }
    // The entry of a client by its number; its name follows it.
    int eintrag(const QString& text) { return fenster->Combo1->findText(text, Qt::MatchStartsWith); }

    // Tells a missing account from one without a name: no row gives "<fehlt>", a Null name gives
    // an empty string. An empty stored text compares equal to Null here.
    QString bezeichnung(const QString& konto) {
        dao::Anweisung a(db(), "SELECT Bezeichnung FROM Konten WHERE KontoNr = ?1");
        a.Binden(1, vb::Variant(konto));
        if (!a.Schritt()) return QStringLiteral("<fehlt>");
        const vb::Variant v = a.Spalte(0);
        return v.istNull() ? QString() : vb::CStr(v);
    }
    // Template number -> its count of standing bookings.
    std::map<int, long> vorlagen() {
        std::map<int, long> v;
        // The count comes from a subquery for each template, so a template without standing
        // bookings appears with 0. Standing bookings whose template is missing do not appear at
        // all.
        dao::Anweisung a(db(), "SELECT Nr, (SELECT count(*) FROM Dauerbuchungen d WHERE d.VorlagenNr = v.Nr) "
                               "FROM Buchungsvorlagen v ORDER BY Nr");
        while (a.Schritt()) v[int(vb::CLng(a.Spalte(0)))] = long(vb::CLng(a.Spalte(1)));
        return v;
    }
};

// A table of text fields with its rows.
void tabelle(dao::Database& db, const char* name, const std::vector<std::pair<const char*, int>>& felder,
             const std::vector<std::vector<const char*>>& zeilen) {
    // The definition has to be appended to the database before the table can be opened for its
    // rows.
    dao::TableDef td = db.CreateTableDef(U(name));
    for (const auto& [feld, groesse] : felder) td.Fields().Append(td.CreateField(U(feld), dao::dbText, groesse));
    db.TableDefs().Append(td);
    dao::Recordset rs = db.OpenRecordset(U(name), dao::dbOpenTable);
    for (const auto& z : zeilen) {
        rs.AddNew();
        // Values belong to fields by position. A shorter row leaves the remaining fields unset; a
        // longer one would read past the end of felder, so a row must not have more values than
        // there are fields.
        for (size_t i = 0; i < z.size(); ++i) rs.SetzeWert(U(felder[i].first), vb::Variant(U(z[i])));
        rs.Update();
    }
}

// A booking with the default amounts and accounts. The day 1 + lfd % 28 stays between 1 and 28 and
// so exists in every month: number 6 falls on 7 March, 27 on the 28th and 28 on the 1st again.
Quellbuchung buchung(int32_t lfd, int monat = 3) {
    Quellbuchung b;
    b.lfdNr = lfd;
    b.datum = Tag(2024, monat, 1 + lfd % 28);
    return b;
}

// The chosen kinds of an open source, the bookings of 2024.
Auftrag auftrag2024(Quelldatei& quelle, std::array<bool, AnzahlArten> arten) {
    Auftrag a;
    a.arten = arten;
    // Only a pointer is kept, so the source must stay open and alive until Kopieren() has
    // returned.
    a.quelle = &quelle.Datenbank();
    a.von = Tag(2024, 1, 1);
    a.bis = Tag(2024, 12, 31);
    return a;
}

}  // namespace

// Fixes the code chosen for one source row. As the next test shows by its results, 0 keeps the
// target's row, 1 replaces it, 2 adds the row under a new number and 3 adds it under its own. For
// accounts and templates a free number gives 3 whatever the choice; a journal row gives 2 even
// when its number is free.
TEST(Zeilenaktionen, JeArtUndAuswahl) {
    struct Fall {
        int art;
        bool vorhanden;
        int16_t gleich;
        int16_t aktion;
    } faelle[] = {
        {artKonten, true, 0, 0},   {artKonten, true, 1, 1},   {artKonten, false, 0, 3},   {artKonten, false, 1, 3},
        {artVorlagen, true, 0, 0}, {artVorlagen, true, 1, 1}, {artVorlagen, true, 2, 2},  {artVorlagen, false, 2, 3},
        {artJournal, true, 0, 2},  {artJournal, false, 0, 2},
    };
    for (const Fall& f : faelle) EXPECT_EQ(Zeilenaktion(f.art, f.vorhanden, f.gleich), f.aktion) << f.art << f.gleich;
}

// Runs the same source against the same starting target with three choices for equal numbers.
// Account 1000 and template 1 exist on both sides, account 9000 and template 7 only in the source.
TEST_F(Mandantenimport, KontenUndVorlagenNachDerAuswahlBeiGleicherNummer) {
    struct Fall {
        int16_t konten, vorlagen;
        const char* kasse;
        // Expected templates with their standing bookings. The target's template 1 has one, the
        // source's has two. Choice 0 keeps the one, choice 1 brings the two, and choice 2 keeps
        // the one and adds the source's template as number 2 with its two.
        std::map<int, long> vorlagen_;
    } faelle[] = {
        {0, 0, "Konto 1000", {{1, 1}, {7, 1}}},
        {1, 1, "Kasse neu", {{1, 2}, {7, 1}}},
        {1, 2, "Kasse neu", {{1, 1}, {2, 2}, {7, 1}}},
    };
    const QString pfad = quellmandant(2);
    {
        // The inner block closes the source before Quelldatei opens it.
        Quelldaten q(pfad);
        q.konto("1000", "Kasse neu");
        q.konto("9000", "Neu");
        q.vorlage(1, "Miete", 2);
        q.vorlage(7, "Strom", 1);
    }
    for (const Fall& f : faelle) {
        // Each case writes into the target, so the starting state is rebuilt here. Without it the
        // second case would meet the accounts and templates of the first.
        sql("DELETE FROM Buchungsvorlagen");
        sql("DELETE FROM Dauerbuchungen");
        sql("DELETE FROM Konten WHERE KontoNr = '9000'");
        sql("UPDATE Konten SET Bezeichnung = 'Konto 1000' WHERE KontoNr = '1000'");
        sql("INSERT INTO Buchungsvorlagen (Nr, Buchungstext) VALUES (1, 'Alt')");
        sql("INSERT INTO Dauerbuchungen (Monat, Tag, VorlagenNr) VALUES (1, 1, 1)");
        // Stray rows of a number the target has no template of go first.
        sql("INSERT INTO Dauerbuchungen (Monat, Tag, VorlagenNr) VALUES (5, 5, 7)");
        // With these two strays left in place template 7 would end with three standing bookings
        // instead of the expected one.
        sql("INSERT INTO Dauerbuchungen (Monat, Tag, VorlagenNr) VALUES (6, 6, 7)");
        Quelldatei quelle;
        vb::ErrObjekt fehler;
        ASSERT_TRUE(quelle.Oeffnen(pfad, fehler)) << fehler.Description.toStdString();
        Auftrag a;
        a.arten = {true, true, false};
        // One choice for each kind in the order accounts, templates, journal; the last has no
        // effect here because the journal is not selected.
        a.gleicheNr = {f.konten, f.vorlagen, 0};
        a.quelle = &quelle.Datenbank();
        const Ergebnis e = Kopieren(a);
        EXPECT_EQ(e.ausgang[0], Ausgang::Importiert);
        EXPECT_EQ(e.ausgang[1], Ausgang::Importiert);
        EXPECT_EQ(bezeichnung("1000"), U(f.kasse)) << f.konten;
        EXPECT_EQ(bezeichnung("9000"), "Neu");
        EXPECT_EQ(vorlagen(), f.vorlagen_) << f.vorlagen;
        // Counts the rows read, not those written: it is 2 even when account 1000 is kept as it
        // was.
        EXPECT_EQ(e.quellzeilen[0], 2);
        // Every account has its row of the booking year.
        EXPECT_EQ(zeilen("Kontenwerte", "KontoNr = '9000' AND Buchungsjahr = 2024"), 1);
        EXPECT_TRUE(e.ausgelassen.empty());
    }
}

// Drives the window through a whole journal import. Eight source bookings each stand for one rule:
// 1, 5, 6, 7 and 8 arrive, 2 is a placeholder, 3 lies in a locked month and 4 names an account the
// target lacks. The five written and the three left out add up to the eight rows read.
TEST_F(Mandantenimport, BuchungenEinesAnderenMandantenMitIhrerVerbuchung) {
    // A file whose name gives the number 12 in another spelling is read under its own name.
    const QString pfad = quellmandant(12, QStringLiteral("TLDN0012.MDB"));
    quellmandant(3);
    // The copy has a valid content but a name that must not be taken as a client file; the count
    // of Combo1 below checks that.
    ASSERT_TRUE(QFile(daten->pfad("TLDN003.MDB")).copy(daten->pfad("TLDN1.MDB")));
    {
        Quelldaten q(pfad);
        // The source's text field is wider than the target's.
        ASSERT_TRUE(FeldTypUmstellen(q.db, "Journal", "Buchungstext", "Buchungstexttmp", dao::dbText, 100));
        q.buchung(buchung(1));
        Quellbuchung platzhalter = buchung(2);
        platzhalter.neubuchung = true;
        q.buchung(platzhalter);
        q.buchung(buchung(3, 6));  // June is locked in the target
        Quellbuchung ohneKonto = buchung(4);
        // The fixture creates 1000, 1200, 1576, 4400 and 8400 in the target, so 4711 is unknown
        // there.
        ohneKonto.gegen = "4711";
        q.buchung(ohneKonto);
        Quellbuchung fest = buchung(5);
        fest.festgeschrieben = Tag(2024, 4, 30);
        fest.ea = true;
        q.buchung(fest);
        Quellbuchung lang = buchung(6);
        // The text is sixty characters long and fits the widened source field of 100, but not the
        // target's field. The booking is kept and only this text is left out.
        lang.text = "Ein Buchungstext, der mit seinen sechzig Zeichen zu lang ist";
        q.buchung(lang);
        Quellbuchung frueher = buchung(7);
        // Lies in the year before the client's booking year; it is read only because the start
        // date is moved back to 2023 below.
        frueher.datum = Tag(2023, 12, 31);
        q.buchung(frueher);
        Quellbuchung ohneSteuer = buchung(8);
        ohneSteuer.ust = "0";
        ohneSteuer.netto = "119";
        // Becomes Null in the file. A booking without a tax account is complete and must not be
        // counted among those with a missing account.
        ohneSteuer.ustKonto = nullptr;
        q.buchung(ohneSteuer);
    }
    // One entry for each month, from January on; the 1 in sixth place locks June.
    EinstellungSchreiben("MonatSperre2024", "0;0;0;0;0;1;0;0;0;0;0;0;");
    // The number 40 fixes where the new ones begin, at 41. The row has neither amounts nor
    // accounts and so adds nothing to the totals.
    sql("INSERT INTO Journal (LfdNr, Belegdatum, Buchungstext, EA) VALUES (40, 45000, 'schon da', 0)");

    Morbekfenster& f = oeffnen();
    EXPECT_EQ(f.Combo1->itemText(0), "Kein Mandant gewählt");
    // Entry 0 is the text for no choice, so a client that was found has an index of at least 1.
    ASSERT_GE(eintrag("Mandant-Nr: 0012"), 1);
    EXPECT_GE(eintrag("Mandant-Nr: 0003"), 1);
    EXPECT_EQ(eintrag("Mandant-Nr: 0001"), -1);  // the active client
    EXPECT_EQ(f.Combo1->count(), 3);             // TLDN1.MDB is too short a name
    EXPECT_EQ(f.Combo2->count(), 1);
    EXPECT_EQ(f.Combo2->itemText(0), "Keine Kontendatei vorhanden");
    EXPECT_FALSE(f.Command1[1]->Enabled());
    EXPECT_FALSE(f.Check1[artJournal]->isEnabled());
    f.Combo1->setCurrentIndex(eintrag("Mandant-Nr: 0012"));
    EXPECT_TRUE(f.Check1[artJournal]->isEnabled());
    EXPECT_TRUE(f.Command1[1]->Enabled());
    EXPECT_TRUE(f.TDBDate1[0]->isEnabled());
    f.TDBDate1[0]->setValue(vb::Variant::Datum(Tag(2023, 1, 1)));

    // Nothing ticked: the message, and nothing is asked.
    f.Command1_Click(1);
    EXPECT_TRUE(schirm->gemeldet("Bitte wählen Sie zuerst aus, welche Daten importiert werden sollen!"));
    f.Check1[artJournal]->setChecked(true);
    // The answer has to be queued before the click, which does not return until the question is
    // answered.
    schirm->antworte(knopf::vbNo);
    f.Command1_Click(1);
    EXPECT_TRUE(schirm->gemeldet("Soll der Import jetzt durchgeführt werden?"));
    EXPECT_EQ(zeilen("Journal"), 1);

    // Drops the messages of the two earlier clicks, so that the closing message is looked for
    // among those of this run.
    schirm->meldungen.clear();
    schirm->antworte(knopf::vbYes);
    f.Command1_Click(1);
    // A reference into the window: it is valid as long as the window lives.
    const Ergebnis& e = f.LetztesErgebnis;
    EXPECT_EQ(e.ausgang[artJournal], Ausgang::Importiert);
    EXPECT_EQ(e.quellzeilen[artJournal], 8);
    EXPECT_EQ(e.geschrieben[artJournal], 5);
    EXPECT_EQ(e.platzhalter, 1);
    EXPECT_EQ(e.gesperrt, 1);
    EXPECT_EQ(e.ohneKonto, 1);
    ASSERT_EQ(e.ausgelassen.size(), 1u);
    EXPECT_EQ(e.ausgelassen[0].art, "Journal");
    EXPECT_EQ(e.ausgelassen[0].schluessel, "6");
    EXPECT_EQ(e.ausgelassen[0].spalte, "Buchungstext");
    // The label shows the rows written, the progress bar's format the rows read.
    EXPECT_EQ(f.RecStatus[artJournal]->text(), "5");
    EXPECT_EQ(f.KopierStatus[artJournal]->format(), "8");
    ASSERT_FALSE(schirm->meldungen.empty());
    const QString schluss = schirm->meldungen.back().text;
    EXPECT_TRUE(schluss.contains("Journal: importiert, 5")) << schluss.toStdString();
    EXPECT_TRUE(schluss.contains("Journal, 6, Buchungstext")) << schluss.toStdString();

    // New running numbers in the source's order after the highest one; the
    // final-lock date and the voucher numbers as in the source.
    dao::Anweisung a(db(), "SELECT LfdNr, Belegnummer, Buchungstext, FibuExport, Festschreibungsdatum FROM Journal "
                           "WHERE LfdNr > 40 ORDER BY LfdNr");
    // Pairs of running number and voucher number. The voucher number repeats the source's running
    // number and so tells which booking a renumbered row came from.
    std::vector<std::pair<int, QString>> nummern;
    while (a.Schritt()) {
        nummern.emplace_back(vb::CLng(a.Spalte(0)), vb::CStr(a.Spalte(1)));
        // The source rows all have FibuExport set; an imported booking starts as not exported.
        EXPECT_FALSE(vb::CBool(a.Spalte(3, dao::dbBoolean)));
        if (vb::CStr(a.Spalte(1)) == "5") {
            EXPECT_EQ(a.Spalte(4, dao::dbDate).doubleWert(), Tag(2024, 4, 30));
        }
        if (vb::CStr(a.Spalte(1)) == "6") {
            EXPECT_TRUE(a.Spalte(2).istNull());
        }
    }
    // The bookings left out, 2, 3 and 4, leave no gaps in the new numbers.
    const std::vector<std::pair<int, QString>> erwartet = {{41, "1"}, {42, "5"}, {43, "6"}, {44, "7"}, {45, "8"}};
    EXPECT_EQ(nummern, erwartet);
    summenStimmen();
    // The booking of 2023 went into the totals of its own year.
    EXPECT_EQ(zeilen("Kontenwerte", "Buchungsjahr = 2023"), 3);
}

// Ends a run inside its last kind. Accounts and templates were finished before and must stay,
// while the journal rows already written and their totals must be gone.
TEST_F(Mandantenimport, EscapeBeimZehntenBuchungssatzNimmtNurDasJournalZurueck) {
    const QString pfad = quellmandant(2);
    {
        Quelldaten q(pfad);
        for (const char* k : {"1000", "1300", "1400"}) q.konto(U(k), "Quelle");
        q.vorlage(3, "Miete", 1);
        q.vorlage(4, "Strom", 2);
        // The month 1 + i % 12 spreads the bookings over the whole year: 1 falls in February, 12
        // in January.
        for (int32_t i = 1; i <= 25; ++i) q.buchung(buchung(i, 1 + i % 12));
    }
    Morbekfenster& f = oeffnen();
    f.Combo1->setCurrentIndex(1);
    for (QCheckBox* c : f.Check1) c->setChecked(true);
    // The key waits until the run hands control to the message loop, at the
    // journal's tenth row (accounts and templates have fewer than ten).
    QWidget* ziel = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&f);
    // Posted and not sent, so it stays in the queue while the click handler starts. The queue
    // takes ownership of the event, which is why it is created with new.
    QCoreApplication::postEvent(ziel, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The first Yes starts the import, the second confirms that it is to be broken off.
    schirm->antworte(knopf::vbYes).antworte(knopf::vbYes);
    f.Command1_Click(1);
    EXPECT_TRUE(schirm->gemeldet("Möchten Sie die Bearbeitung abbrechen?"));
    const Ergebnis& e = f.LetztesErgebnis;
    EXPECT_EQ(e.ausgang[artKonten], Ausgang::Importiert);
    EXPECT_EQ(e.ausgang[artVorlagen], Ausgang::Importiert);
    EXPECT_EQ(e.ausgang[artJournal], Ausgang::Abgebrochen);
    EXPECT_EQ(f.Laufzustand, 0);
    // The five accounts of the fixture plus 1300 and 1400; 1000 exists on both sides.
    EXPECT_EQ(zeilen("Konten"), 7);
    EXPECT_EQ(zeilen("Buchungsvorlagen"), 2);
    EXPECT_EQ(zeilen("Dauerbuchungen"), 3);
    EXPECT_EQ(zeilen("Journal"), 0);
    EXPECT_TRUE(Kontenstand(db()).empty());
    summenStimmen();
    EXPECT_TRUE(schirm->meldungen.back().text.contains("Journal: nicht importiert (abgebrochen)"));
    EXPECT_TRUE(f.Command1[1]->Enabled());
}

// Makes the database itself refuse a statement, once at a journal row and once at the account
// totals. In both cases the templates copied before stay and the journal is left as it was, empty.
TEST_F(Mandantenimport, EinFehlerNimmtDieGanzeArtZurueck) {
    struct Fall {
        const char* name;
        // The first case fails at the seventh of twelve rows, after six were written. The second
        // needs two triggers, because totals can be written by an update or by an insert.
        std::vector<QByteArray> ausloeser;
    } faelle[] = {
        {"Zeile 7", {"CREATE TRIGGER stoerung BEFORE INSERT ON Journal WHEN NEW.Belegnummer = '7' "
                     "BEGIN SELECT RAISE(ABORT, 'Störung'); END"}},
        {"Abschliessen", {"CREATE TRIGGER stoerung BEFORE UPDATE ON Kontenwerte BEGIN SELECT RAISE(ABORT, 'Störung'); END",
                          "CREATE TRIGGER stoerung2 BEFORE INSERT ON Kontenwerte BEGIN SELECT RAISE(ABORT, 'Störung'); END"}},
    };
    const QString pfad = quellmandant(2);
    {
        Quelldaten q(pfad);
        q.vorlage(3, "Miete", 1);
        for (int32_t i = 1; i <= 12; ++i) q.buchung(buchung(i, i));
    }
    for (const Fall& f : faelle) {
        // Removes the template the previous case imported, so that the count of 1 below belongs to
        // this case.
        sql("DELETE FROM Buchungsvorlagen");
        sql("DELETE FROM Dauerbuchungen");
        for (const QByteArray& t : f.ausloeser) db().SqliteAusfuehren(t);
        Quelldatei quelle;
        vb::ErrObjekt fehler;
        ASSERT_TRUE(quelle.Oeffnen(pfad, fehler));
        // Accounts are not selected: their import adds rows to Kontenwerte as well, and the
        // triggers of the second case would stop it before the journal.
        const Auftrag a = auftrag2024(quelle, {false, true, true});
        const Ergebnis e = Kopieren(a);
        EXPECT_EQ(e.ausgang[artVorlagen], Ausgang::Importiert) << f.name;
        EXPECT_EQ(e.ausgang[artJournal], Ausgang::Fehler) << f.name;
        EXPECT_EQ(e.fehlerArt, artJournal);
        EXPECT_TRUE(e.fehler) << f.name;
        EXPECT_EQ(zeilen("Buchungsvorlagen"), 1) << f.name;
        EXPECT_EQ(zeilen("Journal"), 0) << f.name;
        EXPECT_TRUE(Kontenstand(db()).empty()) << f.name;
        EXPECT_TRUE(Schlussmeldung(a, e).contains("Journal: nicht importiert (Fehler)"));
        // The triggers would otherwise act in the next case too. IF EXISTS is needed because the
        // first case creates only one of the two.
        db().SqliteAusfuehren("DROP TRIGGER IF EXISTS stoerung");
        db().SqliteAusfuehren("DROP TRIGGER IF EXISTS stoerung2");
    }
}

// Brings accounts from two kinds of source through the same window: a chart chosen in Combo2, then
// a database file picked in the dialog. Columns the client lacks are passed over silently, but a
// value too long for its field is listed.
TEST_F(Mandantenimport, KontenEinesKontenplansUndEinerMorbekDatenbank) {
    // A chart database of one chart, and a Morbek-shaped file with a column
    // the client lacks and a name longer than the client's field.
    {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        // Created before the window opens, since Combo2 is filled from this file on loading: one
        // entry for no choice and one for its table SKR03.
        dao::Database plan = ws.CreateDatabase(Programmverzeichnis + "KontenTaldrin.MDB");
        tabelle(plan, "SKR03", {{"KontoNr", 10}, {"Bezeichnung", 40}, {"Auswertungstext", 60}, {"Kontoart", 1}},
                {{"0027", "EDV-Software", "Immaterielle", "S"}, {"1000", "Kasse SKR", "Kasse", "S"}});
        plan.Close();
        dao::Database morbek = ws.CreateDatabase(daten->pfad("MRBK0001.MDB"));
        tabelle(morbek, "Konten", {{"KontoNr", 10}, {"Bezeichnung", 80}, {"Kontenklasse", 2}},
                {{"3000", "Wareneingang", "3"}, {"3100", "Fremdleistungen mit einer Bezeichnung über vierzig Zeichen", "3"}});
        morbek.Close();
        ws.Close();
    }
    Morbekfenster& f = oeffnen();
    ASSERT_EQ(f.Combo2->count(), 2);
    EXPECT_EQ(f.Combo2->itemText(0), "Kein Kontenplan gewählt");
    // setChecked() works on a disabled box too. The tick is set on purpose, because choosing a
    // chart has to take it away again: a chart has no bookings.
    f.Check1[artJournal]->setChecked(true);
    f.Combo2->setCurrentIndex(1);
    EXPECT_FALSE(f.Check1[artJournal]->isChecked());
    EXPECT_FALSE(f.Check1[artJournal]->isEnabled());
    EXPECT_FALSE(f.TDBDate1[1]->isEnabled());
    EXPECT_TRUE(f.Command1[1]->Enabled());
    f.Check1[artKonten]->setChecked(true);
    // Choice 1 replaces accounts with the same number, so 1000 gets the name "Kasse SKR" below.
    f.Combo3[artKonten]->setCurrentIndex(1);
    schirm->antworte(knopf::vbYes);
    f.Command1_Click(1);
    EXPECT_EQ(f.LetztesErgebnis.ausgang[artKonten], Ausgang::Importiert);
    EXPECT_TRUE(f.LetztesErgebnis.ausgelassen.empty());  // Auswertungstext has no column here
    EXPECT_EQ(bezeichnung("0027"), "EDV-Software");
    EXPECT_EQ(bezeichnung("1000"), "Kasse SKR");

    QString startordner;
    // The window asks this factory for its dialog, so it must be replaced before the click. The
    // lambda holds references to local variables and may be called only while they exist;
    // TearDown() puts the old factory back.
    MorbekDateidialogErzeugen = [&] {
        auto d = std::make_unique<Dateiwahl>();
        d->antwort = daten->pfad("MRBK0001.MDB");
        d->startordner = &startordner;
        return d;
    };
    schirm->antworte(knopf::vbYes);
    // Button 2 takes its source from the file dialog, not from the two lists that button 1 uses.
    f.Command1_Click(2);
    EXPECT_EQ(startordner, AktiverMandant().Datenverzeichnis);
    const Ergebnis& e = f.LetztesErgebnis;
    EXPECT_EQ(e.ausgang[artKonten], Ausgang::Importiert);
    // Both accounts count as written, including 3100, whose name was too long.
    EXPECT_EQ(e.geschrieben[artKonten], 2);
    EXPECT_EQ(bezeichnung("3000"), "Wareneingang");
    EXPECT_EQ(bezeichnung("3100"), QString());  // the value left out, the account stored
    ASSERT_EQ(e.ausgelassen.size(), 1u);
    EXPECT_EQ(e.ausgelassen[0].schluessel, "3100");
    EXPECT_EQ(e.ausgelassen[0].spalte, "Bezeichnung");
    // The tick set for the chart import is gone after this run.
    EXPECT_FALSE(f.Check1[artKonten]->isChecked());
    EXPECT_EQ(zeilen("Kontenwerte", "KontoNr = '3100' AND Buchungsjahr = 2024"), 1);
}

// Separates two failures. A readable database without a Konten table passes the opening and the
// question and fails when the accounts are read; a file that is no database fails on opening,
// before any question.
TEST_F(Mandantenimport, JetDateienOhneKontenMeldenDieQuelldaten) {
    for (const char* datei : {"nwind.mdb", "DateTestDatabase.mdb"}) {
        schirm->meldungen.clear();
        const QString pfad = QStringLiteral(TALDRIN_FIXTURES_DIR "/jet/") + QString::fromLatin1(datei);
        Morbekfenster& f = oeffnen();
        MorbekDateidialogErzeugen = [&] {
            auto d = std::make_unique<Dateiwahl>();
            d->antwort = pfad;
            return d;
        };
        schirm->antworte(knopf::vbYes);
        // No box is ticked here: this button imports the accounts without one.
        f.Command1_Click(2);
        ASSERT_TRUE(schirm->gemeldet("Fehler beim Öffnen der Quelldaten:")) << datei;
        for (const auto& m : schirm->meldungen)
            if (m.text.startsWith("Fehler beim Öffnen der Quelldaten:")) {
                // The text has to name the kind, Konten, and lead on to an error number.
                EXPECT_TRUE(m.text.startsWith(U("Fehler beim Öffnen der Quelldaten:\r\rKonten\r\rNr: "))) << datei;
            }
        EXPECT_EQ(f.LetztesErgebnis.ausgang[artKonten], Ausgang::Quellfehler);
        // Deletes the window before the next turn opens another one and replaces the factory whose
        // lambda refers to this turn's path.
        fenster.reset();
    }
    // A file that is no database at all.
    QFile kaputt(daten->pfad("MRBKKAPUTT.MDB"));
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    kaputt.write("kein Datenbankinhalt");
    kaputt.close();
    schirm->meldungen.clear();
    Morbekfenster& f = oeffnen();
    MorbekDateidialogErzeugen = [&] {
        auto d = std::make_unique<Dateiwahl>();
        d->antwort = kaputt.fileName();
        return d;
    };
    // No answer is queued, because the import must stop before it asks.
    f.Command1_Click(2);
    EXPECT_TRUE(schirm->gemeldet("Fehler beim Öffnen der Mandanten-Datenbank aus Morbek:"));
    EXPECT_FALSE(schirm->gemeldet("Soll der Import jetzt durchgeführt werden?"));
}

// A child process keeps booking into the source while this process copies and imports it. The
// import has to work on one consistent state, and the other station must not be refused a single
// booking.
TEST_F(Mandantenimport, EineZweiteStationSpeichertWaehrendDesImports) {
    const QString pfad = quellmandant(2);
    {
        Quelldaten q(pfad);
        for (int32_t i = 1; i <= 300; ++i) q.buchung(buchung(i, 1 + i % 12));
    }
    Kindprozess kind([this](const Kindprozess::Kanal& k) {
        // This text differs from the one the parent waits for, so the test ends there instead of
        // importing from a source nobody is writing to.
        if (!daten->mandantOeffnen(2)) return k.melden("nicht geöffnet");
        int gebucht = 0, abgelehnt = 0;
        // Starts at 1000, clear of the numbers 1 to 300 already in the journal.
        for (int32_t lfd = 1000;; ++lfd) {
            pollfd p{k.lesen, POLLIN, 0};
            // Waits up to 2 milliseconds for a word from the parent. That is both the pause
            // between two bookings and the way to end the loop.
            if (::poll(&p, 1, 2) > 0) break;
            dao::Recordset rs = db().OpenRecordset("Journal", dao::dbOpenTable);
            rs.AddNew();
            rs.SetzeWert("LfdNr", vb::Variant(lfd));
            rs.SetzeWert("Belegdatum", vb::Variant::Datum(Tag(2024, 5, 5)));
            rs.SetzeWert("Brutto", Betrag("11.90"));
            rs.SetzeWert("Netto", Betrag("10"));
            rs.SetzeWert("UStBetrag", Betrag("1.90"));
            rs.SetzeWert("EA", vb::Variant(false));
            rs.SetzeWert("Ausgangskonto", KontoText("1000"));
            rs.SetzeWert("Gegenkonto", KontoText("8400"));
            rs.SetzeWert("UStKonto", KontoText("1576"));
            BuchungsWerteFeld w;
            BuchungswerteMerken(2, w, rs);
            if (!BuchungSpeichernUndVerbuchen(rs, w, false)) ++abgelehnt;
            else if (++gebucht == 1) k.melden("läuft");
        }
        // For example "fertig 57 0": 57 bookings stored, none refused.
        k.melden("fertig " + std::to_string(gebucht) + " " + std::to_string(abgelehnt));
    });
    // The child reports this after its first stored booking, so the copy starts only when the
    // other station is at work.
    ASSERT_EQ(kind.hoeren(), "läuft");
    Quelldatei quelle;
    // Small steps with a pause each, so that the other station's commits fall into the copy.
    quelle.Kopieeinstellung.seitenProSchritt = 4;
    quelle.Kopieeinstellung.nachSchritt = [](int64_t, int64_t) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    vb::ErrObjekt fehler;
    ASSERT_TRUE(quelle.Oeffnen(pfad, fehler)) << fehler.Description.toStdString();
    const QString kopie = quelle.Kopiepfad();
    EXPECT_TRUE(QFile::exists(kopie));
    // Counted in the copy that Oeffnen() made. Its number is fixed, whereas the journal of the
    // source itself goes on growing.
    long imSchnappschuss = 0;
    {
        dao::Anweisung n(quelle.Datenbank(), "SELECT count(*) FROM " + quelle.Datenbank().schemaName().toUtf8() + ".Journal");
        n.Schritt();
        imSchnappschuss = long(vb::CLng(n.Spalte(0)));
    }
    const Auftrag a = auftrag2024(quelle, {false, false, true});
    const Ergebnis e = Kopieren(a);
    // Sent after the import, so the other station was active during the copy and the import.
    kind.sagen("ende");
    std::istringstream zeile(kind.hoeren());
    std::string wort;
    int gebucht = -1, abgelehnt = -1;
    zeile >> wort >> gebucht >> abgelehnt;
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_EQ(wort, "fertig");
    EXPECT_EQ(abgelehnt, 0);
    EXPECT_GT(gebucht, 0);
    EXPECT_EQ(e.ausgang[artJournal], Ausgang::Importiert);
    // The 300 from the start plus what the child had stored by the time of the copy.
    EXPECT_GE(imSchnappschuss, 300);
    // The child's bookings fall in 2024 and use accounts the target has, so no row of the copy may
    // be left out.
    EXPECT_EQ(e.geschrieben[artJournal], imSchnappschuss);
    EXPECT_EQ(zeilen("Journal"), imSchnappschuss);
    summenStimmen();
    quelle.Schliessen();
    EXPECT_FALSE(QFile::exists(kopie));
}

// A client of another main currency gives its accounts, but not the amounts
// of its templates and bookings: they would count as this client's own.
TEST_F(Mandantenimport, AndereHauptwaehrungGibtNurDieKonten) {
    // Puts the active client's currency back when the test is left, also by a failed ASSERT; the
    // active client is shared with the tests that follow.
    struct Waehrung {
        QString vorher = AktiverMandant().Hauptwährung;
        ~Waehrung() { AktiverMandant().Hauptwährung = vorher; }
    } zurueck;
    AktiverMandant().Hauptwährung = QStringLiteral("EUR");
    const QString pfad = quellmandant(2);
    {
        Quelldaten q(pfad);
        q.konto("9000", "Neu");
        q.vorlage(7, "Strom", 1);
        for (int32_t i = 1; i <= 3; ++i) q.buchung(buchung(i));
    }
    // The order matters: CHF must leave the journal empty, and only then does " eur " bring the
    // three bookings. Nothing is cleared in between.
    for (const char* waehrung : {"CHF", " eur "}) {
        SCOPED_TRACE(waehrung);
        {
            // The block closes the source again before the import opens it.
            Quelldaten q(pfad);
            q.db.Execute(QStringLiteral("UPDATE Mandant SET Hauptwährung = '%1'").arg(U(waehrung)), dao::dbFailOnError);
        }
        Quelldatei quelle;
        vb::ErrObjekt fehler;
        ASSERT_TRUE(quelle.Oeffnen(pfad, fehler)) << fehler.Description.toStdString();
        const Auftrag a = auftrag2024(quelle, {true, true, true});
        const Ergebnis e = Kopieren(a);
        EXPECT_EQ(e.ausgang[artKonten], Ausgang::Importiert);
        EXPECT_EQ(bezeichnung("9000"), "Neu");
        // Compares the characters; comparing the two pointers would not do that.
        if (QByteArray(waehrung) == " eur ") {
            // The same currency, written otherwise: everything comes.
            EXPECT_EQ(e.ausgang[artVorlagen], Ausgang::Importiert);
            EXPECT_EQ(e.ausgang[artJournal], Ausgang::Importiert);
            EXPECT_EQ(zeilen("Journal"), 3);
            continue;
        }
        EXPECT_EQ(e.ausgang[artVorlagen], Ausgang::Waehrung);
        EXPECT_EQ(e.ausgang[artJournal], Ausgang::Waehrung);
        EXPECT_EQ(zeilen("Journal"), 0);
        EXPECT_EQ(zeilen("Buchungsvorlagen"), 0);
        // Account 9000 is the one row written. The last paragraph names both currencies, the
        // source's first.
        EXPECT_EQ(Schlussmeldung(a, e),
                  U("Der Import ist beendet.\r\rKonten: importiert, 1 Datensätze geschrieben\r"
                    "Vorlagen: nicht importiert (andere Hauptwährung)\rJournal: nicht importiert (andere Hauptwährung)"
                    "\r\rDie Beträge des Quellmandanten lauten auf CHF, die dieses Mandanten auf EUR. Bitte stellen Sie "
                    "zuerst bei einem der beiden Mandanten die Hauptwährung um."));
    }
    summenStimmen();
}

// A damaged client file in the data folder: the open error names the file
// chosen, nothing arrives.
TEST_F(Mandantenimport, BeschaedigteMandantendateienNennenDieGewaehlteDatei) {
    const QString pfad = quellmandant(5);
    {
        Quelldaten q(pfad);
        // Gives the file enough content that cutting it in half or overwriting its middle hits
        // stored data.
        for (int32_t i = 1; i <= 400; ++i) q.buchung(buchung(i, 1 + i % 12));
    }
    // A negative position means the middle of the file. ReadWrite keeps the existing content,
    // whereas opening with WriteOnly alone would empty the file first.
    const auto ueberschreiben = [](QFile& f, qint64 wo, const QByteArray& was) {
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(wo < 0 ? f.size() / 2 : wo);
        f.write(was);
        f.close();
    };
    const std::pair<const char*, std::function<void(QFile&)>> faelle[] = {
        {"halb abgeschnitten", [](QFile& f) { f.resize(f.size() / 2); }},
        {"leer", [](QFile& f) { f.resize(0); }},
        {"Kopf zerstört", [&](QFile& f) { ueberschreiben(f, 0, "kein Mandant"); }},
        {"Mitte zerstört", [&](QFile& f) { ueberschreiben(f, -1, QByteArray(8192, 'x')); }},
    };
    // Each damage gets its own client number from 6 to 9, since QFile::copy() does not overwrite
    // an existing file. For 6 the file is TLDN006.MDB and the entry begins with "Mandant-Nr:
    // 0006".
    int nr = 6;
    for (const auto& [was, beschaedigen] : faelle) {
        SCOPED_TRACE(was);
        const QString kaputt = daten->pfad(QStringLiteral("TLDN%1.MDB").arg(nr, 3, 10, QChar(u'0')));
        ASSERT_TRUE(QFile::copy(pfad, kaputt));
        QFile datei(kaputt);
        beschaedigen(datei);
        schirm->meldungen.clear();
        Morbekfenster& f = oeffnen();
        f.Combo1->setCurrentIndex(eintrag(QStringLiteral("Mandant-Nr: %1").arg(nr, 4, 10, QChar(u'0'))));
        f.Check1[artJournal]->setChecked(true);
        schirm->antworte(knopf::vbYes);
        f.Command1_Click(1);
        // The path is the one in the data folder. The import reads from a copy, and a message
        // naming that copy would mean nothing to the user.
        const QString kopf = QStringLiteral("Fehler beim Öffnen der Mandanten-Datenbank:\r\r") + kaputt + QStringLiteral("\r\rNr: ");
        bool gezeigt = false;
        for (const auto& m : schirm->meldungen)
            if (m.text.startsWith(kopf)) {
                gezeigt = true;
                EXPECT_FALSE(m.text.contains(QStringLiteral("taldrin-import-"))) << m.text.toStdString();
            }
        EXPECT_TRUE(gezeigt) << (schirm->meldungen.empty() ? std::string() : schirm->meldungen.back().text.toStdString());
        // Checked after each kind of damage: a source that opens badly must not leave part of its
        // bookings in the target.
        EXPECT_EQ(zeilen("Journal"), 0);
        fenster.reset();
        ++nr;
    }
    summenStimmen();
}
