// The statement import as a user meets it: files chosen in the list by
// mouse, "Import durchführen" clicked, the messages answered. Faulty rows
// and statements that do not add up post nothing and name their line;
// voucher numbers go on from one import to the next; a statement over the
// year end posts the year's rows now and the rest after the change of year.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ImportUmgebung.h"
#include "common/Zweitstation.h"
#include "button/QXXPButton.h"
#include "dialogs/Corvexa.h"
#include "import/Kontoauszugleser.h"
#include "import/Zeilenpruefung.h"
#include "maintenance/Jahreswechsel.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Ereignisse.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"
#include "posting/Belegnummernkreise.h"

namespace {

// Plays whole statement imports through the real window and counts what reaches the journal.
// mt940Auszug turns a list of these movements into a bank file, datei stores it, waehlen clicks it
// in the list and importieren clicks the import button; the tests then compare messages, voucher
// numbers and journal rows. Answers for the message boxes have to be queued before the click that
// raises them. The journal carries over from one window to the next within a test, which is how
// repeated imports are recognised. The last test does without a window and asks Zeilenpruefung
// directly while a second process changes the accounts.
struct Umsatz {
    const char* tag;  // yymmdd
    bool eingang;
    const char* betrag;  // "850,00"
    const char* zweck;
};

// "850,00" gives 850 * 100 + 0 = 85000. The amount needs exactly two decimals: "1,5" would count
// as 105 cents, not 150.
long cent(const char* betrag) {
    const QString t = QString::fromLatin1(betrag);
    return t.section(u',', 0, 0).toLong() * 100 + t.section(u',', 1, 1).toLong();
}

// A statement as a bank writes it; its closing balance follows from the
// opening balance and the movements, plus abweichung cents.
QByteArray mt940Auszug(const char* nummer, const std::vector<Umsatz>& umsaetze, long abweichung = 0) {
    // In cents; it has to match the EUR1000,00 written as the opening balance below.
    long saldo = 100000;
    QByteArray b = ":20:STARTUMS\r\n:25:37040044/0532013000\r\n:28C:" + QByteArray(nummer) + "\r\n:60F:C" +
                   QByteArray(umsaetze.front().tag) + "EUR1000,00\r\n";
    for (const Umsatz& u : umsaetze) {
        // The value date is followed by the entry date without its year: 240304 becomes
        // 2403040304. C marks money coming in, D money going out.
        b += ":61:" + QByteArray(u.tag) + QByteArray(u.tag).mid(2) + (u.eingang ? "C" : "D") + u.betrag + "NTRFNONREF\r\n";
        b += ":86:" + QByteArray(u.eingang ? "166" : "105") + "?00UEBERWEISUNG?20" + QByteArray(u.zweck) +
             "?32Hausverwaltung M\xC3\xBCller\r\n";
        saldo += (u.eingang ? 1 : -1) * cent(u.betrag);
    }
    saldo += abweichung;
    // The sign goes into the letter C or D and the amount is written without it. The cents are
    // padded to two digits, so 5 cents become "05". For the March list this gives 1000 + 850 - 119
    // + 20 = 1751,00.
    b += ":62F:" + QByteArray(saldo < 0 ? "D" : "C") + umsaetze.back().tag + "EUR" + QByteArray::number(std::abs(saldo) / 100) +
         "," + QByteArray::number(std::abs(saldo) % 100).rightJustified(2, '0') + "\r\n-\r\n";
    return b;
}

class AblaufTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        // From here on the rows come from files on disk and not from a prepared list.
        KontoauszugleserEinrichten();
        EinstellungSchreiben("KontoauszugImportformat", "6");
        // The key ends in the format number, so this account belongs to format 6 chosen above.
        EinstellungSchreiben("KontoauszugImportKonto6", "1200");
        // Each purpose text in these tests contains "Miete", so each row gets contra account 4400.
        // Without the entry the rows would fail the account check before the case under test is
        // reached.
        EinstellungSchreiben("KontoauszugWortliste", "4400=Miete=\r", true);
    }
    void TearDown() override {
        // The factory is static and outlives the test, so it is put back even after a test that
        // replaced it.
        ImportKontoauszug::OrdnerdialogErzeugen = vorherOrdnerdialog;
        ImportTest::TearDown();
    }
    // Initialised when the fixture is built, before a test body can put in its own factory.
    std::function<std::unique_ptr<corvexa::mBrowseDialog>()> vorherOrdnerdialog = ImportKontoauszug::OrdnerdialogErzeugen;

    // Writes the file into the test's data folder. A window lists it if it is there before
    // opening, so the tests write their files first.
    void datei(const QString& name, const QByteArray& inhalt) {
        QFile f(daten->pfad(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    // The file clicked in the window's list.
    void waehlen(const QString& name) {
        QListWidget* liste = fenster->File1;
        const QList<QListWidgetItem*> treffer = liste->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(treffer.size(), 1) << name.toStdString();
        // The click goes to a position in the viewport; an entry scrolled out of sight would be
        // missed.
        liste->scrollToItem(treffer[0]);
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, liste->visualItemRect(treffer[0]).center());
        ui::DoEvents();
        // A failed ASSERT leaves only this helper, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(fenster->File1->FileName(), name);
    }
    void klicken(QWidget* knopf) {
        // A click on a disabled button does nothing, and a test that expects no posting would then
        // pass for the wrong reason.
        ASSERT_TRUE(knopf->isEnabled());
        QTest::mouseClick(knopf, Qt::LeftButton);
        ui::DoEvents();
    }
    void importieren() { klicken(fenster->Command1[1]); }
    // wo is appended directly to the table name and therefore has to begin with a blank.
    long anzahl(const QString& wo = {}) {
        dao::Recordset rs = db().OpenRecordset("SELECT COUNT(*) AS n FROM Journal" + wo, dao::dbOpenSnapshot);
        return vb::CLng(rs.Wert("n"));
    }
    // Bookings dated in the year.
    long imJahr(int jahr) {
        long n = 0;
        dao::Recordset rs = db().OpenRecordset("SELECT Belegdatum FROM Journal", dao::dbOpenSnapshot);
        // The comparison adds 1 or 0, so n counts the bookings whose date lies in the year.
        for (; !rs.Eof(); rs.MoveNext()) n += vb::Year(vb::CDate(rs.Wert("Belegdatum"))) == jahr;
        return n;
    }
    // In order of posting, so the list also shows that the rows were posted from top to bottom.
    QStringList belegnummern() {
        QStringList n;
        dao::Recordset rs = db().OpenRecordset("SELECT Belegnummer FROM Journal ORDER BY LfdNr", dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) n << vb::CStr(rs.Wert("Belegnummer"));
        return n;
    }
    // The numbers the window proposes before posting, as opposed to belegnummern, which reads
    // those in the journal.
    QStringList zeilennummern() {
        QStringList n;
        const ui::TabellenArray& t = fenster->Zustand.Importtabelle;
        for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r) n << zelle(t, r, SpalteBelegNr);
        return n;
    }
};

const std::vector<Umsatz> Maerz = {{"240304", true, "850,00", "Miete M\xC3\xA4rz"},
                                   {"240305", false, "119,00", "Miete Garage"},
                                   {"240306", true, "20,00", "Miete Keller"}};
const std::vector<Umsatz> April = {{"240403", true, "850,00", "Miete April"}, {"240404", false, "119,00", "Miete Garage April"}};

}  // namespace

TEST_F(AblaufTest, FehlerhafteZeilenUndFalscheSaldenBuchenNichts) {
    struct Fall {
        const char* datei;
        QByteArray inhalt;
        const char* bericht;
        const char* meldung;
    };
    // valuta is copied before either text is changed, so each file carries exactly one fault.
    QByteArray betrag = mt940Auszug("1/1", Maerz), valuta = betrag;
    // The letter O takes the place of a zero in the second movement, in the amount here and in the
    // value date below. The search text includes both dates, so no other line is touched.
    betrag.replace(":61:2403050305D119,00", ":61:2403050305D11O,00");
    valuta.replace(":61:2403050305D", ":61:24O3050305D");
    // A faulty line remains a row of the table and is counted among the three read. In the third
    // case the rows themselves are fine: the closing balance is 100 cents too high, 1.752,00
    // against 1.751,00, and the fault is reported at the first row.
    const Fall faelle[] = {
        {"betrag.sta", betrag, "3 Zeilen gelesen, 1 fehlerhaft",
         "Die Buchungszeile Zeile 2 (Dateizeile 7) ist fehlerhaft:\r\":61:\" in Zeile 7 fehlerhaft: Betrag \"11O,00\" ist "
         "keine Zahl mit Dezimalkomma"},
        // The value date is faulty too, and out of the year: the line is named first.
        {"valuta.sta", valuta, "3 Zeilen gelesen, 1 fehlerhaft",
         "Die Buchungszeile Zeile 2 (Dateizeile 7) ist fehlerhaft:\r\":61:\" in Zeile 7 fehlerhaft: Valutadatum \"24O305\" "
         "ist nicht JJMMTT"},
        {"salden.sta", mt940Auszug("00012/001", Maerz, 100), nullptr,
         "Die Buchungszeile Zeile 1 (Dateizeile 5) ist fehlerhaft:\rKontoauszug 00012/001 geht nicht auf: Anfangssaldo "
         "1.000,00 + Umsätze 751,00 = 1.751,00, Schlusssaldo (Zeile 11) 1.752,00"},
    };
    // All files are written before the window opens, so its list holds them from the start.
    for (const Fall& f : faelle) datei(QString::fromUtf8(f.datei), f.inhalt);
    oeffnen();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        ASSERT_NO_FATAL_FAILURE(waehlen(QString::fromUtf8(f.datei)));
        // The case without a fixed report is the statement whose balances do not agree; there only
        // the wording is looked for.
        if (f.bericht) EXPECT_EQ(fenster->Lesebericht->text(), QString::fromUtf8(f.bericht));
        else EXPECT_TRUE(fenster->Lesebericht->text().contains("geht nicht auf")) << fenster->Lesebericht->text().toStdString();
        // Reading a file may have shown messages of its own; only those of the import are counted.
        schirm->meldungen.clear();
        importieren();
        ASSERT_EQ(schirm->meldungen.size(), 1u);
        EXPECT_EQ(schirm->meldungen[0].text, QString::fromUtf8(f.meldung) + QStringLiteral("\r\rBitte korrigieren oder löschen Sie die Zeile!"));
        // The two good rows are not posted either: one faulty row holds back the whole import.
        EXPECT_EQ(anzahl(), 0);
        EXPECT_TRUE(fenster->isVisible());
    }
}

TEST_F(AblaufTest, BelegnummernGehenVonImportZuImportWeiter) {
    // 00005 is the last number used, so the next proposal is 00006 with its leading zeros kept.
    ASSERT_TRUE(BelegkreislaufSetzen(0, QStringLiteral("00005")));
    datei("maerz.sta", mt940Auszug("3/1", Maerz));
    datei("april.sta", mt940Auszug("4/1", April));
    datei("doppelt.sta", mt940Auszug("5/1", {{"240502", true, "1,00", "Miete Mai"}, {"240503", true, "2,00", "Miete Mai Rest"}}));
    oeffnen();
    EXPECT_EQ(fenster->StartbelegNr->text(), "00006");
    ASSERT_NO_FATAL_FAILURE(waehlen("maerz.sta"));
    EXPECT_EQ(zeilennummern(), QStringList({"00006", "00007", "00008"}));
    importieren();
    // The window closes itself only when no row is left to post; in the refused and partial
    // imports of this file it stays open.
    EXPECT_FALSE(fenster->isVisible()) << "every row posted";
    EXPECT_EQ(belegnummern(), QStringList({"00006", "00007", "00008"}));
    // The booking mask's next proposal comes after them.
    EXPECT_EQ(BelegnummerVorschlagen(0), "00009");

    // The same file again says so when it is read.
    oeffnen();
    EXPECT_EQ(fenster->StartbelegNr->text(), "00009");
    ASSERT_NO_FATAL_FAILURE(waehlen("maerz.sta"));
    // The repeat is recognised from the journal, since this is a new window that knows nothing of
    // the first import.
    EXPECT_EQ(fenster->Lesebericht->text(), "3 Zeilen gelesen; alle Buchungszeilen wurden bereits importiert");
    ASSERT_NO_FATAL_FAILURE(waehlen("april.sta"));
    EXPECT_EQ(fenster->Lesebericht->text(), "2 Zeilen gelesen");
    // Looking at the March file again has used up no numbers: April starts at 00009, the number
    // proposed when the window opened.
    EXPECT_EQ(zeilennummern(), QStringList({"00009", "00010"}));
    importieren();
    EXPECT_FALSE(fenster->isVisible());
    EXPECT_EQ(belegnummern(), QStringList({"00006", "00007", "00008", "00009", "00010"}));
    EXPECT_EQ(BelegnummerVorschlagen(0), "00011");

    // A start number typed that the journal already holds: named before
    // anything is posted, and refused unless confirmed.
    oeffnen();
    ASSERT_NO_FATAL_FAILURE(waehlen("doppelt.sta"));
    EXPECT_EQ(zeilennummern(), QStringList({"00011", "00012"}));
    // Focus and key events need an active window, and the Tab below has to move the focus for the
    // field to be left.
    fenster->activateWindow();
    QTest::mouseClick(fenster->StartbelegNr, Qt::LeftButton);
    ui::DoEvents();
    ASSERT_EQ(QApplication::focusWidget(), fenster->StartbelegNr);
    // Selects the proposed number so that typing replaces it and does not add to it.
    QTest::keyClick(fenster->StartbelegNr, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(fenster->StartbelegNr, "00010");
    QTest::keyClick(fenster->StartbelegNr, Qt::Key_Tab);
    ui::DoEvents();
    // Leaving the field renumbers all rows at once: 00010 for the first, 00011 for the second.
    EXPECT_EQ(zeilennummern(), QStringList({"00010", "00011"}));
    schirm->meldungen.clear();
    importieren();
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    // 00010 went to the second April row. The question comes before posting, so a refusal leaves
    // nothing half done.
    EXPECT_EQ(schirm->meldungen[0].text,
              QStringLiteral("Die Belegnummer 00010 der Buchungszeile Zeile 1 (Dateizeile 5) ist im Buchungsjahr 2024 bereits im "
                             "Journal vergeben.\r\rSollen die Buchungszeilen trotzdem mit diesen Belegnummern gebucht werden?"));
    // Still the three rows of March and the two of April; no answer was queued, and the import
    // counts as refused.
    EXPECT_EQ(anzahl(), 5);
    EXPECT_TRUE(fenster->isVisible());
}

TEST_F(AblaufTest, AuszugUeberDasJahresende) {
    const std::vector<Umsatz> umsaetze = {{"241227", true, "850,00", "Miete Dezember"},
                                          {"241230", false, "119,00", "Miete Garage Dezember"},
                                          {"250102", true, "850,00", "Miete Januar"},
                                          {"250103", false, "119,00", "Miete Garage Januar"}};
    datei("jahr.sta", mt940Auszug("12/1", umsaetze));
    oeffnen();
    ASSERT_NO_FATAL_FAILURE(waehlen("jahr.sta"));
    ASSERT_EQ(fenster->Zustand.Zeilenanzahl, 4);
    // Declined: nothing posted.
    schirm->meldungen.clear();
    // No answer is queued here either, which the import takes as a no.
    importieren();
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.startsWith(
        QString::fromUtf8("Es sind 2 Buchungszeilen mit einem Datum außerhalb\rdes aktuellen Buchungsjahres vorhanden!\r\r"
                          "Sollen nur die 2 Buchungszeilen des Buchungsjahres 2024\r01.01.2024 - 31.12.2024\rgebucht werden?")))
        << schirm->meldungen[0].text.toStdString();
    EXPECT_EQ(anzahl(), 0);
    // Accepted: December now, January stays in the window.
    schirm->antworte(knopf::vbYes).antworte(knopf::vbOK);
    // Yes answers the question about the year, OK closes the report after posting.
    importieren();
    EXPECT_EQ(anzahl(), 2);
    EXPECT_EQ(imJahr(2024), 2);
    EXPECT_TRUE(schirm->meldungen.back().text.contains(QString::fromUtf8("Nicht gebucht, da außerhalb des Buchungsjahres: 2")))
        << schirm->meldungen.back().text.toStdString();
    EXPECT_TRUE(fenster->isVisible());
    // The posted December rows have left the table, the two January rows remain for later.
    EXPECT_EQ(fenster->Zustand.Zeilenanzahl, 2);
    // The window is dropped with its remaining rows, so the January rows below have to come from
    // reading the file again.
    fenster->hide();
    fenster.reset();

    // After the change of year the same file posts January, once.
    ASSERT_TRUE(BuchungsjahrErhoehen(2024, QStringLiteral("0;").repeated(12), Jahreswechselwahl{false, false, false, false}));
    // With the year still at 2024 the January rows would be out of range again and the rest of the
    // test would mean nothing.
    ASSERT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2025);
    oeffnen();
    ASSERT_NO_FATAL_FAILURE(waehlen("jahr.sta"));
    EXPECT_EQ(fenster->Lesebericht->text(), "4 Zeilen gelesen; 2 Buchungszeilen wurden bereits importiert");
    schirm->meldungen.clear();
    // This time Yes answers the question about rows already imported, and OK again closes the
    // report.
    schirm->antworte(knopf::vbYes).antworte(knopf::vbOK);
    importieren();
    ASSERT_EQ(schirm->meldungen.size(), 2u);
    EXPECT_TRUE(schirm->meldungen[0].text.startsWith("Es wurden bereits 2 der 4 Buchungszeilen")) << schirm->meldungen[0].text.toStdString();
    // The December rows are known as posted and do not keep the window open, unlike the January
    // rows before.
    EXPECT_FALSE(fenster->isVisible());
    // Two rows from the first import and two from this one; six would mean that December was
    // posted twice.
    EXPECT_EQ(anzahl(), 4);
    EXPECT_EQ(imJahr(2025), 2);
    // A third reading posts nothing more.
    oeffnen();
    ASSERT_NO_FATAL_FAILURE(waehlen("jahr.sta"));
    EXPECT_EQ(fenster->Lesebericht->text(), "4 Zeilen gelesen; alle Buchungszeilen wurden bereits importiert");
    importieren();
    EXPECT_EQ(anzahl(), 4);
}

TEST_F(AblaufTest, ImportordnerIstEinKnopf) {
    int gefragt = 0;
    // Counts the requests and hands back no dialog, which ends the choice without a folder.
    ImportKontoauszug::OrdnerdialogErzeugen = [&] {
        ++gefragt;
        return std::unique_ptr<corvexa::mBrowseDialog>();
    };
    oeffnen();
    // The folder caption is drawn as a button, and "…" beside it does the same.
    EXPECT_FALSE(fenster->Importlaufwerk->isFlat());
    klicken(fenster->Importlaufwerk);
    EXPECT_EQ(gefragt, 1);
    ASSERT_TRUE(fenster->ImportlaufwerkWaehlen->isVisible());
    EXPECT_EQ(fenster->ImportlaufwerkWaehlen->text(), QStringLiteral("…"));
    klicken(fenster->ImportlaufwerkWaehlen);
    EXPECT_EQ(gefragt, 2);
}

// An account another station adds: a repaint asks for other stations'
// commits once for all its rows, and the next one after a moment sees it.
TEST_F(AblaufTest, KontoEinerZweitenStationZaehltNachEinemAugenblick) {
    // Only the table state and the check are needed, so the row is built by hand: a date in the
    // booking year, one amount and account 1000, which does not exist yet.
    KontoauszugZustand z;
    z.Importtabelle.ReDim(1, 1, 0, SpalteHaben);
    z.Importtabelle.SetValue(1, SpalteDatum, vb::Variant::Datum(vb::DateSerial(2024, 3, 1)));
    z.Importtabelle.SetValue(1, SpalteGegKto, vb::Variant(QStringLiteral("1000")));
    z.Importtabelle.SetValue(1, SpalteSoll, vb::Variant(vb::Currency::ausGanzzahl(5)));
    // Gives the row its entry in Zeilen, the list that also holds read errors and import marks for
    // Pruefen.
    z.ZeilenAngleichen();
    Zeilenpruefung p;
    // This first check also makes p read the accounts, so the next result shows whether it notices
    // a change made elsewhere.
    EXPECT_EQ(p.Pruefen(z, 1).art, Zeilenfehler::Konto);
    // A separate process on the same database file, since a change made through this process's own
    // connection would not show the case.
    Kindprozess station = ZweiteStation(db().Name());
    // The two take turns: the station reports "offen", waits for "los", and reports "zu" when it
    // is done. Waiting for "zu" makes sure the account is there before the next check.
    ASSERT_EQ(station.hoeren(), "offen");
    station.sagen("los");
    ASSERT_EQ(station.hoeren(), "zu");
    // Lets the short span pass in which the check answers from what it has already read without
    // asking for foreign commits.
    QTest::qWait(60);
    EXPECT_EQ(p.Pruefen(z, 1).art, Zeilenfehler::Keiner);
    const long gelesen = p.Lesungen();
    // Forty checks in a row stand for the rows of one repaint; they follow at once, and the count
    // of readings must not move.
    for (int i = 0; i < 40; ++i) p.Pruefen(z, 1);
    EXPECT_EQ(p.Lesungen(), gelesen);
}
