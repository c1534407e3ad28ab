// Booking in the journal window: new bookings, changes (saved by the
// command and by leaving the row), cancelling and deletion, each written
// with its posting in one transaction; a failing write at any step leaves
// everything as it was; the voucher circuits; a second station.

#include <QLineEdit>
#include <QThreadPool>

#include "JournalUmgebung.h"
#include "common/Kindprozess.h"
#include "core/MandantOeffnen.h"
#include "journal/BuchungsTabellenHaken.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/MsgBox.h"
#include "posting/Belegnummernkreise.h"
#include "posting/KontenwertePruefung.h"

namespace {

// Runs the journal window on a small journal and checks after the steps that the stored account
// totals still follow from the bookings. The tool "Neu" has two roles: outside input mode it opens
// a new booking, inside it saves the open one. "Schließen" cancels an open entry.
class BuchenTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        m.Hauptwährung = QStringLiteral("EUR");
        m.Beleghoch = false;
        m.GoBDProtokoll = 2;
        // These get the running numbers 1 to 3, by which the tests address them; the first booking
        // saved in the window is therefore number 4.
        ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 3, 1))));
        ASSERT_TRUE(neu(buchung("1000", "4900", true, "4", D(2024, 3, 5))));
        ASSERT_TRUE(neu(buchung("1200", "1000", false, "20", D(2024, 4, 2))));
        // Filled in by SQL before the window opens, so that its first load already sees the
        // currency.
        db().SqliteAusfuehren("UPDATE Journal SET Währung = 'EUR', Rechenart = 'B'");
        oeffnen();
    }

    ui::Tool& werkzeug(const char* name) {
        ui::Tool* t = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QString::fromUtf8(name));
        EXPECT_NE(t, nullptr) << name;
        return *t;
    }
    void klick(const char* name) {
        // Calls the tool's handler directly, without mouse or toolbar, and then lets the window
        // work off what it has posted.
        fenster->ActiveBar21_ToolClick(werkzeug(name));
        QApplication::processEvents();
    }
    void setzen(const char* spalte, const vb::Variant& wert) {
        ui::Column* s = fenster->TDBGrid1->Columns().Item(QString::fromUtf8(spalte));
        ASSERT_NE(s, nullptr) << spalte;
        // Sets the cell value past the editor, so no key handling takes part; the last test of the
        // file types through the editors.
        s->setValue(wert);
    }
    vb::Variant zelle(const char* spalte) {
        ui::Column* s = fenster->TDBGrid1->Columns().Item(QString::fromUtf8(spalte));
        return s ? s->Value() : vb::Variant();
    }
    void aufBuchung(int32_t lfdNr) { ASSERT_TRUE(fenster->BuchungFinden(lfdNr)); }
    // Kontenwerte as the journal gives them, for every account.
    void kontenwerteStimmen() {
        // An empty text means that the check found no difference for the account. 1776 is included
        // although no booking here names it.
        for (const char* k : {"1000", "1200", "4400", "4900", "1776"}) {
            QString fehler;
            KontenwertePruefen(QString::fromLatin1(k), 2024, false, fehler);
            EXPECT_TRUE(fehler.isEmpty()) << k << ": " << fehler.toStdString();
        }
    }
    int zahl(const char* sql) {
        dao::Anweisung a(db(), sql);
        a.Schritt();
        return static_cast<int>(vb::CLng(a.Spalte(0)));
    }
    // Everything a booking may touch.
    QString stand() {
        // One text to compare before and after a step. It covers the rows, the account totals, the
        // number of history copies and the voucher circuits, so a transaction that was undone just
        // in part shows up. Accounts, date and booking text are not in it; tests that need those
        // read them separately.
        return zeilen("SELECT LfdNr, Brutto, Netto, Neubuchung, Belegnummer, HistorieVorhanden FROM Journal ORDER BY LfdNr") +
               zeilen("SELECT * FROM Kontenwerte ORDER BY KontoNr, Buchungsjahr") +
               zeilen("SELECT COUNT(*) FROM JournalHistorie") +
               zeilen("SELECT Wert FROM Einstellungen WHERE Einstellung LIKE 'BelegKreislauf%'");
    }
    // A placeholder is a journal row with Neubuchung set. It is written as soon as a new booking
    // is opened, not at saving.
    int platzhalter() { return zahl("SELECT COUNT(*) FROM Journal WHERE Neubuchung <> 0"); }
    // Placeholders are left out, because the one opened right after a save already has a higher
    // number.
    int32_t letzteLfdNr() { return zahl("SELECT MAX(LfdNr) FROM Journal WHERE Neubuchung = 0"); }
    // A new booking of 100 received from 4400, typed into the placeholder.
    void neueBuchungTippen(const char* betrag = "100") {
        // Leaves the entry open and unsaved; the caller decides whether to save, spoil or cancel
        // it.
        klick("Neu");
        ASSERT_TRUE(fenster->Zustand().Eingabemodus);
        ASSERT_TRUE(fenster->Zustand().NeueBuchung);
        setzen("Belegdatum", vb::Variant::Datum(D(2024, 3, 10)));
        setzen("GegKto", vb::Variant(QStringLiteral("4400")));
        setzen("Einnahme", vb::Variant(C(betrag)));
    }
};

TEST_F(BuchenTest, NeuAendernVerlassenUndLoeschenHaltenDieKontenwerte) {
    // Checked before the first step, so that a later difference comes from the step just done.
    kontenwerteStimmen();
    neueBuchungTippen();
    EXPECT_EQ(platzhalter(), 1);
    klick("Neu");  // Speichern
    const int32_t nr = letzteLfdNr();
    // Amounts are stored in ten-thousandths: 100 appears as 1000000. EA 0 is a receipt, as the
    // amount was put into Einnahme.
    EXPECT_EQ(zeilen(QStringLiteral("SELECT Brutto, Gegenkonto, EA FROM Journal WHERE LfdNr = %1").arg(nr).toUtf8().constData()),
              QStringLiteral("1000000|4400|0|\n"));
    kontenwerteStimmen();
    // The next booking is ready at once, the balances go on from the saved
    // row; Abbruch takes the placeholder away.
    EXPECT_TRUE(fenster->Zustand().Eingabemodus && fenster->Zustand().NeueBuchung);
    EXPECT_EQ(fensterbestaende(), Referenzbestaende(QStringLiteral("1000"), fenster->Zustand().Anfangsbestand, abfragezeilen()));
    // Three bookings from SetUp, the saved one and the new placeholder.
    EXPECT_EQ(fensterbestaende().size(), 5u);
    EXPECT_EQ(platzhalter(), 1);
    klick("Schließen");
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
    EXPECT_EQ(platzhalter(), 0);
    kontenwerteStimmen();

    // A change saved by the command, with its history copy.
    aufBuchung(nr);
    klick("Ändern");
    ASSERT_TRUE(fenster->Zustand().Eingabemodus);
    setzen("Einnahme", vb::Variant(C("150")));
    klick("Neu");
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
    EXPECT_EQ(zahl(QStringLiteral("SELECT Brutto FROM Journal WHERE LfdNr = %1").arg(nr).toUtf8().constData()), 1500000);
    kontenwerteStimmen();
    const int historie = zahl("SELECT COUNT(*) FROM JournalHistorie");
    EXPECT_GE(historie, 2);

    // A change written by leaving the row keeps its history too.
    aufBuchung(nr);
    klick("Ändern");
    setzen("Einnahme", vb::Variant(C("170")));
    // Moving to another row saves without any command. This works as a test because the changed
    // booking is not in row 0 itself.
    fenster->TDBGrid1->setAktuelleZeile(0);
    QApplication::processEvents();
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
    EXPECT_EQ(zahl(QStringLiteral("SELECT Brutto FROM Journal WHERE LfdNr = %1").arg(nr).toUtf8().constData()), 1700000);
    EXPECT_GT(zahl("SELECT COUNT(*) FROM JournalHistorie"), historie);
    kontenwerteStimmen();
    // The running balance of the window as the reference has it.
    EXPECT_EQ(fensterbestaende(), Referenzbestaende(QStringLiteral("1000"), fenster->Zustand().Anfangsbestand, abfragezeilen()));

    // Deletion with its reversal; the grid stands on the row that followed.
    aufBuchung(nr);
    const long zeilenVorher = fenster->TDBGrid1->Zeilenzahl();
    // The answer has to be queued beforehand, since the question comes up inside the click.
    anzeige.antworte(ui::vbYes);
    klick("Korrektur");
    EXPECT_EQ(fenster->TDBGrid1->Zeilenzahl(), zeilenVorher - 1);
    EXPECT_EQ(fensterbestaende().size(), static_cast<size_t>(zeilenVorher - 1));
    EXPECT_EQ(zahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr = %1").arg(nr).toUtf8().constData()), 0);
    kontenwerteStimmen();
    EXPECT_EQ(fensterbestaende(), Referenzbestaende(QStringLiteral("1000"), fenster->Zustand().Anfangsbestand, abfragezeilen()));
}

TEST_F(BuchenTest, AbgelehnteZeileBleibtOffenUndBuchtNichts) {
    neueBuchungTippen();
    setzen("GegKto", vb::Variant(QStringLiteral("4711")));
    // Taken after typing, so the open placeholder is part of the state that the refused save must
    // leave alone.
    const QString vorher = stand();
    anzeige.meldungen.clear();
    klick("Neu");
    EXPECT_TRUE(fenster->Zustand().Eingabemodus);
    ASSERT_FALSE(anzeige.meldungen.empty());
    EXPECT_TRUE(anzeige.meldungen.back().text.startsWith(QStringLiteral("Das angegebene Konto für das Gegenkonto ist nicht vorhanden!")))
        << anzeige.meldungen.back().text.toStdString();
    // The refusal also puts the cursor into the column that has to be corrected.
    EXPECT_EQ(fenster->TDBGrid1->Columns(fenster->TDBGrid1->Col()).Caption(), QStringLiteral("GegKto"));
    EXPECT_EQ(stand(), vorher);
    // Corrected, the same entry saves.
    setzen("GegKto", vb::Variant(QStringLiteral("4400")));
    klick("Neu");
    EXPECT_EQ(platzhalter(), 1);  // the next one
    kontenwerteStimmen();
}

// A write that fails at any step of a save, a change or a deletion leaves
// journal, totals, history and circuits as they were, the entry still open.
struct Fehlschritt {
    // Becomes the suffix of the test name, where GoogleTest allows just letters, digits and
    // underscores.
    const char* name;
    // The middle of a CREATE TRIGGER statement: time, event, table and, if needed, a WHEN
    // condition.
    const char* ausloeser;
    bool neu, aendern, loeschen;  // the steps the failure reaches
};

class FehlschlagTest : public BuchenTest, public ::testing::WithParamInterface<Fehlschritt> {
protected:
    void fehlerEinbauen() {
        // ABORT takes back the failing statement alone and keeps the transaction open with its
        // earlier writes. The state is therefore unchanged only if the program itself rolls back.
        db().SqliteAusfuehren(QByteArray("CREATE TRIGGER Fehlschlag ") + GetParam().ausloeser +
                              " BEGIN SELECT RAISE(ABORT, 'eingebauter Fehler'); END");
    }
    void fehlerAusbauen() { db().SqliteAusfuehren("DROP TRIGGER Fehlschlag"); }
};

// For each of the three operations the flag says whether the trigger is reached. If so, nothing
// may have changed; if not, the operation must go through with the trigger still in place.
TEST_P(FehlschlagTest, NeuAendernLoeschenLassenAllesWieEsWar) {
    const Fehlschritt& f = GetParam();
    m.Beleghoch = true;
    // The circuit starts at 5, so the voucher numbers 9 and later 12 both move it on and reach the
    // write to Einstellungen.
    BelegkreislaufSetzen(0, QStringLiteral("5"));
    // A new booking.
    neueBuchungTippen();
    setzen("Belegnummer", vb::Variant(QStringLiteral("9")));
    QString vorher = stand();
    // Built in after the entry is open, because opening a new booking writes to the journal too.
    fehlerEinbauen();
    klick("Neu");
    if (f.neu) {
        EXPECT_EQ(stand(), vorher);
        EXPECT_TRUE(fenster->Zustand().Eingabemodus && fenster->Zustand().NeueBuchung);
        // The circuits held in memory must be back as well, not just the stored ones.
        EXPECT_EQ(Belegkreislaeufe[0], QStringLiteral("5"));
        fehlerAusbauen();
        // The same entry saves once the trigger is gone, so the failure has not spoiled it.
        klick("Neu");
    } else {
        fehlerAusbauen();
    }
    kontenwerteStimmen();
    // The successful save has opened the next placeholder; this takes it away.
    klick("Schließen");
    const int32_t nr = letzteLfdNr();
    EXPECT_EQ(nr, 4);
    EXPECT_EQ(Belegkreislaeufe[0], QStringLiteral("9"));

    // A change, by the command and by leaving the row.
    aufBuchung(nr);
    klick("Ändern");
    setzen("Einnahme", vb::Variant(C("150")));
    setzen("Belegnummer", vb::Variant(QStringLiteral("12")));
    vorher = stand();
    fehlerEinbauen();
    if (f.aendern) {
        klick("Neu");
        EXPECT_EQ(stand(), vorher);
        EXPECT_TRUE(fenster->Zustand().Eingabemodus);
        EXPECT_FALSE(fenster->Zustand().NeueBuchung);
        // Leaving the row is the second way to save and must fail in the same manner, with the
        // entry still open.
        fenster->TDBGrid1->setAktuelleZeile(0);
        QApplication::processEvents();
        EXPECT_EQ(stand(), vorher);
        EXPECT_TRUE(fenster->Zustand().Eingabemodus);
        klick("Schließen");
    } else {
        // Reached by the "Loeschen" case alone, whose trigger does not touch changes.
        klick("Neu");
        EXPECT_NE(stand(), vorher);
    }
    fehlerAusbauen();
    kontenwerteStimmen();

    // A deletion.
    aufBuchung(nr);
    vorher = stand();
    fehlerEinbauen();
    anzeige.antworte(ui::vbYes);
    klick("Korrektur");
    // Deleting updates no journal row and no circuit, so under the "Zeile" and "Kreislauf"
    // triggers booking 4 must be gone.
    if (f.loeschen)
        EXPECT_EQ(stand(), vorher);
    else
        EXPECT_EQ(zahl("SELECT COUNT(*) FROM Journal WHERE LfdNr = 4"), 0);
    fehlerAusbauen();
    kontenwerteStimmen();
}

// The WHEN clause of "Loeschen" spares placeholders, so that cancelling an entry still works under
// that trigger. "Historie" does not reach a new booking, which has no earlier state to copy.
INSTANTIATE_TEST_SUITE_P(
    Schritte, FehlschlagTest,
    ::testing::Values(Fehlschritt{"Zeile", "BEFORE UPDATE ON Journal", true, true, false},
                      Fehlschritt{"Loeschen", "BEFORE DELETE ON Journal WHEN OLD.Neubuchung = 0", false, false, true},
                      Fehlschritt{"Kontenwerte", "BEFORE UPDATE ON Kontenwerte", true, true, true},
                      Fehlschritt{"Historie", "BEFORE INSERT ON JournalHistorie", false, true, true},
                      Fehlschritt{"Kreislauf", "BEFORE UPDATE ON Einstellungen WHEN NEW.Einstellung LIKE 'BelegKreislauf%'", true,
                                  true, false}),
    [](const ::testing::TestParamInfo<Fehlschritt>& i) { return std::string(i.param.name); });

TEST_F(BuchenTest, BelegkreislaufZaehltAlsZahlUndBehaeltFremdeKreislaeufe) {
    m.Beleghoch = true;
    m.AktuellerBelegkreislauf = 0;
    struct Fall {
        const char *kreislauf, *vorschlag, *nummer, *danach;
    };
    // The proposal is the last number plus one, counted as a number: 999 grows to 1000, R0099
    // keeps prefix and zeros as R0100. In the last case a smaller number, R0098, is entered, and
    // the circuit stays at R0099 and does not go back.
    for (const Fall& f : {Fall{"999", "1000", "1000", "1000"}, Fall{"R0099", "R0100", "R0100", "R0100"},
                          Fall{"R0099", "R0100", "R0098", "R0099"}}) {
        BelegkreislaufSetzen(0, QString::fromLatin1(f.kreislauf));
        klick("Neu");
        EXPECT_EQ(vb::alsText(zelle("Belegnummer")).value_or(QString()), QString::fromLatin1(f.vorschlag));
        setzen("Belegdatum", vb::Variant::Datum(D(2024, 3, 10)));
        setzen("GegKto", vb::Variant(QStringLiteral("4400")));
        setzen("Einnahme", vb::Variant(C("1")));
        setzen("Belegnummer", vb::Variant(QString::fromLatin1(f.nummer)));
        // Another station moves circuit 3 meanwhile.
        EinstellungSchreiben(QStringLiteral("BelegKreislauf2024"), QStringLiteral("%1;0;0;X77;0;0;0;0;0;0;").arg(QString::fromLatin1(f.kreislauf)));
        // The save has to change circuit 0 in the string as it is stored now. Writing back the
        // values read earlier would lose the X77 of circuit 3.
        klick("Neu");
        klick("Schließen");
        BelegkreislaufVerwalten(false);
        EXPECT_EQ(Belegkreislaeufe[0], QString::fromLatin1(f.danach)) << f.nummer;
        EXPECT_EQ(Belegkreislaeufe[3], QStringLiteral("X77"));
    }
    // A circuit whose next number does not fit proposes none and says so.
    BelegkreislaufSetzen(0, QStringLiteral("99999"));
    anzeige.meldungen.clear();
    klick("Neu");
    // After 99999 would come a sixth digit, so the cell stays empty. The step from 999 to 1000
    // above shows that growing by a digit is not refused as such.
    EXPECT_TRUE(vb::alsText(zelle("Belegnummer")).value_or(QString()).isEmpty());
    ASSERT_FALSE(anzeige.meldungen.empty());
    EXPECT_TRUE(anzeige.meldungen.front().text.contains(QStringLiteral("passt nicht mehr")));
    klick("Schließen");
}

TEST_F(BuchenTest, SchliessenWaehrendDerEingabeBrichtAbOhneFrage) {
    // Once with an untouched placeholder and once with typed values: neither may bring up a
    // question.
    for (bool getippt : {false, true}) {
        // Taken before "Neu", so the comparison fails if the placeholder outlives the window.
        const QString vorher = stand();
        klick("Neu");
        if (getippt) {
            setzen("GegKto", vb::Variant(QStringLiteral("4400")));
            setzen("Einnahme", vb::Variant(C("5")));
        }
        anzeige.meldungen.clear();
        schliessen();
        EXPECT_TRUE(anzeige.meldungen.empty());
        EXPECT_EQ(platzhalter(), 0);
        EXPECT_EQ(stand(), vorher);
        oeffnen();
    }
}

TEST_F(BuchenTest, AbbruchImLeerenJournalBindetNeu) {
    schliessen();
    oeffnen(QStringLiteral("1000"), 6);  // June: no bookings
    ASSERT_EQ(fenster->TDBGrid1->Zeilenzahl(), 0);
    klick("Neu");
    EXPECT_EQ(platzhalter(), 1);
    klick("Schließen");
    EXPECT_EQ(platzhalter(), 0);
    // The window must drop the placeholder too, not just the table, and be back at no rows.
    EXPECT_EQ(fenster->TDBGrid1->Zeilenzahl(), 0);
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
}

TEST_F(BuchenTest, UebernahmeDerFelderOhneWaehrung) {
    Optionen().BuchungsMaskeKopierfeld.fill(true);
    db().SqliteAusfuehren("UPDATE Journal SET Währung = 'USD', Buchungstext = 'Miete', Belegnummer = 'B7' WHERE LfdNr = 2");
    // Without a condition this also resets booking 2, so the next statement sets its USD again.
    // All the others are in EUR.
    db().SqliteAusfuehren("UPDATE Journal SET Währung = 'EUR'");
    db().SqliteAusfuehren("UPDATE Journal SET Währung = 'USD' WHERE LfdNr = 2");
    // The SQL went past the window, so it has to read the rows again.
    fenster->JournalLaden();
    // The current row is the one whose fields are copied into the new booking.
    aufBuchung(2);
    klick("Neu");
    EXPECT_EQ(vb::alsText(zelle("Buchungstext")).value_or(QString()), QStringLiteral("Miete"));
    EXPECT_EQ(vb::alsText(zelle("Belegnummer")).value_or(QString()), QStringLiteral("B7"));
    EXPECT_EQ(vb::alsText(zelle("Gegenkonto")).value_or(QString()), QStringLiteral("4900"));
    EXPECT_EQ(vb::CDate(zelle("Belegdatum")), D(2024, 3, 5));
    // The currency is the one field checked here that must not come from the copied row, which is
    // in USD.
    EXPECT_EQ(vb::alsText(zelle("Währung")).value_or(QString()), QStringLiteral("EUR"));
    klick("Schließen");
}

TEST_F(BuchenTest, GesperrterMonatFestgeschriebeneBuchungUndNurLesen) {
    // March locked: no change, no deletion.
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;0;1;0;0;0;0;0;0;0;0;0;"));
    const QString vorher = stand();
    aufBuchung(1);
    klick("Ändern");
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
    // With the question answered yes, it is the lock and not a missing answer that keeps the
    // booking.
    anzeige.antworte(ui::vbYes);
    klick("Korrektur");
    EXPECT_EQ(stand(), vorher);
    // Opens March again, since the part below changes booking 1 of 1 March.
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;0;0;0;0;0;0;0;0;0;0;0;"));

    // A finalised booking under mode 1 keeps its history; a failed copy changes nothing.
    m.GoBDProtokoll = 1;
    db().SqliteAusfuehren("UPDATE Journal SET Festschreibungsdatum = 45300 WHERE LfdNr = 1");
    aufBuchung(1);
    klick("Ändern");
    setzen("Einnahme", vb::Variant(C("11")));
    // Added after the edit has begun, so the failure strikes at the save, when the history copy is
    // written.
    db().SqliteAusfuehren("CREATE TRIGGER Fehlschlag BEFORE INSERT ON JournalHistorie BEGIN SELECT RAISE(ABORT, 'voll'); END");
    const QString davor = stand();
    klick("Neu");
    EXPECT_EQ(stand(), davor);
    db().SqliteAusfuehren("DROP TRIGGER Fehlschlag");
    // The entry is still open after the failure and saves as soon as the copy can be written.
    klick("Neu");
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
    EXPECT_GE(zahl("SELECT COUNT(*) FROM JournalHistorie WHERE LfdNr = 1"), 2);
    kontenwerteStimmen();

    // A link this program cannot write: no new booking, change or deletion.
    m.Direktverbindung = true;
    DirektDatenbankNurLesen = true;
    // Each command must refuse and also say why, hence the messages are cleared per round.
    for (const char* t : {"Neu", "Ändern", "Korrektur"}) {
        anzeige.meldungen.clear();
        klick(t);
        EXPECT_FALSE(fenster->Zustand().Eingabemodus) << t;
        ASSERT_FALSE(anzeige.meldungen.empty()) << t;
        EXPECT_TRUE(anzeige.meldungen.back().text.startsWith(QStringLiteral("Die verknüpfte Datenbank kann nur gelesen werden.")));
    }
    m.Direktverbindung = false;
    DirektDatenbankNurLesen = false;
}

TEST_F(BuchenTest, HistorieSuchenUndBelegdruck) {
    aufBuchung(1);
    anzeige.meldungen.clear();
    klick("Historie");
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text, QStringLiteral("Für die aktuelle Buchung ist keine Buchungshistorie vorhanden."));
    // Sets just the flag, without writing a copy: the window goes by the flag when it decides
    // whether there is a history to show.
    db().SqliteAusfuehren("UPDATE Journal SET HistorieVorhanden = -1 WHERE LfdNr = 1");
    fenster->JournalLaden();
    aufBuchung(1);
    int32_t gezeigt = 0;
    // Stands in for the history window and notes the number it is called with. It refers to a
    // local variable, so it is taken out again below before that goes out of scope.
    buchungstabelle::BuchungsHistorieZeigen = [&](int32_t nr, const QFont&) { gezeigt = nr; };
    klick("Historie");
    EXPECT_EQ(gezeigt, 1);
    buchungstabelle::BuchungsHistorieZeigen = nullptr;
    // A search without a change of condition reads nothing again.
    const int geladen = fenster->Ladevorgaenge();
    klick("Suchen");
    EXPECT_EQ(fenster->Ladevorgaenge(), geladen);
    // The voucher print of the current row.
    int32_t beleg = 0;
    // The recordset is handed over standing on the current row, which is why its LfdNr tells which
    // booking would be printed.
    buchungstabelle::BuchungsbelegDrucken = [&](dao::Recordset& rs, QWidget*, const QFont&) { beleg = vb::CLng(rs.Wert("LfdNr")); };
    klick("Belegdruck");
    EXPECT_EQ(beleg, 1);
    buchungstabelle::BuchungsbelegDrucken = nullptr;
}

// Two stations press Neu at the same moment, round after round; the other
// one is a real process with a journal window of its own. Every row write is
// slowed down (a slow network drive), so that both read the same highest
// running number before either has written its placeholder: the one that
// writes second gets the key refused and takes the next number. The two
// placeholders always carry distinct numbers, and cancelling leaves none.
TEST_F(BuchenTest, ZweiStationenNeuImSelbenAugenblick) {
    schliessen();
    db().SqliteAusfuehren("CREATE TABLE Bremse(i INTEGER)");
    db().SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) INSERT INTO Bremse SELECT i FROM n");
    // Every insert into the journal counts 1500 x 1500, that is 2.25 million, pairs of rows before
    // it is done. This widens the gap between reading the highest number and having written the
    // placeholder.
    db().SqliteAusfuehren("CREATE TRIGGER langsam AFTER INSERT ON Journal BEGIN SELECT COUNT(*) FROM Bremse a, Bremse b; END");
    // No task of the pool is left running when the second process starts.
    QThreadPool::globalInstance()->waitForDone();
    // Gives the number of the open placeholder and the attempts it took, such as "5 2". Without an
    // open entry, or if the number cannot be read, the first value is -1.
    const auto stand = [this] {
        int32_t lfd = -1;
        if (fenster->Zustand().Eingabemodus) vb::FehlerUebergehen([&] { lfd = vb::CLng(fenster->Data1->Recordset().Wert("LfdNr")); });
        return std::to_string(lfd) + " " + std::to_string(fenster->NeuVersuche);
    };
    Kindprozess kind([&](const Kindprozess::Kanal& k) {
        // The second station opens the database for itself. On failure it reports another word
        // than "bereit", and the test stops there.
        if (!daten.mandantOeffnen(1)) return k.melden("nicht geöffnet");
        oeffnen();
        k.melden("bereit");
        // Obeys one word at a time: "los" opens a new booking, "abbruch" cancels it, and anything
        // else ends the process.
        for (;;) {
            const std::string w = k.warten();
            if (w == "los") {
                klick("Neu");
                k.melden(stand());
            } else if (w == "abbruch") {
                klick("Schließen");
                k.melden(fenster->Zustand().Eingabemodus ? "offen" : "frei");
            } else {
                return;
            }
        }
    });
    ASSERT_EQ(kind.hoeren(), "bereit");
    oeffnen();
    int wiederholt = 0;
    for (int runde = 0; runde < 6; ++runde) {
        SCOPED_TRACE(runde);
        // The other station is told first and its answer is read after the own click, so that the
        // two overlap. Waiting for the answer here would put them one after the other.
        kind.sagen("los");
        klick("Neu");
        const std::string hier = stand();
        const std::string dort = kind.hoeren();
        int hierLfd = 0, hierVersuche = 0, dortLfd = 0, dortVersuche = 0;
        ASSERT_EQ(std::sscanf(hier.c_str(), "%d %d", &hierLfd, &hierVersuche), 2) << hier;
        ASSERT_EQ(std::sscanf(dort.c_str(), "%d %d", &dortLfd, &dortVersuche), 2) << dort;
        EXPECT_GT(hierLfd, 0);
        EXPECT_GT(dortLfd, 0);
        EXPECT_NE(hierLfd, dortLfd);
        // Counts the stations that needed more than one attempt, at most two per round.
        wiederholt += (hierVersuche > 1) + (dortVersuche > 1);
        EXPECT_EQ(platzhalter(), 2);
        kind.sagen("abbruch");
        klick("Schließen");
        // The table is counted after the other station has reported back, since its placeholder
        // may still be there before.
        EXPECT_EQ(kind.hoeren(), "frei");
        EXPECT_FALSE(fenster->Zustand().Eingabemodus);
        EXPECT_EQ(platzhalter(), 0);
    }
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    // Without a single collision in all rounds the distinct numbers would have proved nothing.
    EXPECT_GT(wiederholt, 0);
    EXPECT_EQ(platzhalter(), 0);
}

TEST_F(BuchenTest, ZweiteStation) {
    const QString datei = db().Name();
    // The other station holds booking 1 and has a placeholder of its own open.
    Kindprozess station([datei](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(datei);
        // With pessimistic locking Edit() takes the record lock at once and keeps it until Update
        // or CancelUpdate. The station thus holds booking 1 without changing it.
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 1"), dao::dbOpenDynaset, 0,
                                            dao::dbPessimistic);
        rs.Edit();
        d.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Neubuchung, Ausgangskonto, Belegdatum, Brutto, Währung) VALUES "
                                 "(500, True, '1000', #03/20/2024#, 0, 'EUR')"));
        dao::Recordset p = d.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 500"), dao::dbOpenDynaset, 0,
                                           dao::dbPessimistic);
        // The lock on its own placeholder is what tells an entry in progress from one left behind.
        p.Edit();
        k.melden("gesperrt");
        // Keeps both locks until the test sends its word, after all the checks that need them.
        k.warten();
        p.CancelUpdate();
        rs.CancelUpdate();
        d.Close();
    });
    ASSERT_EQ(station.hoeren(), "gesperrt");
    // A leftover placeholder of a station that is gone.
    db().SqliteAusfuehren("INSERT INTO Journal (LfdNr, Neubuchung, Ausgangskonto, Belegdatum, Brutto) VALUES (501, -1, '1000', 45371, 0)");
    // Gives the leftover row the currency it was inserted without.
    db().SqliteAusfuehren("UPDATE Journal SET Währung = 'EUR'");
    fenster->JournalLaden();
    const QString vorher = stand();

    // Saving a change of the held row is refused, edit mode stays, nothing posted.
    aufBuchung(1);
    klick("Ändern");
    // Editing begins although the other station holds the row; the lock shows up at the save.
    ASSERT_TRUE(fenster->Zustand().Eingabemodus);
    setzen("Einnahme", vb::Variant(C("99")));
    anzeige.meldungen.clear();
    klick("Neu");
    EXPECT_TRUE(fenster->Zustand().Eingabemodus);
    ASSERT_FALSE(anzeige.meldungen.empty());
    const QString meldung = anzeige.meldungen.back().text;
    EXPECT_TRUE(meldung.startsWith(QStringLiteral("Die Buchung wurde nicht gespeichert!"))) << meldung.toStdString();
    // Both are DAO errors for a record locked by another user, and either may be the one reported.
    EXPECT_TRUE(meldung.contains(QStringLiteral("Nr: 3186")) || meldung.contains(QStringLiteral("Nr: 3260"))) << meldung.toStdString();
    klick("Schließen");
    EXPECT_EQ(stand(), vorher);
    // Deleting it deletes nothing.
    aufBuchung(1);
    anzeige.antworte(ui::vbYes);
    klick("Korrektur");
    EXPECT_EQ(stand(), vorher);
    // The repair spares the other station's open placeholder and says so.
    aufBuchung(501);
    anzeige.meldungen.clear();
    anzeige.antworte(ui::vbYes);
    klick("Korrektur");
    // 501 is gone, and 500 stays because the other station has it locked.
    EXPECT_EQ(zeilen("SELECT LfdNr FROM Journal WHERE Neubuchung <> 0"), QStringLiteral("500|\n"));
    // The question and the result afterwards.
    ASSERT_GE(anzeige.meldungen.size(), 2u);
    EXPECT_TRUE(anzeige.meldungen.back().text.contains(QStringLiteral("Es wurde 1 abgebrochene Neubuchung entfernt.")));
    EXPECT_TRUE(anzeige.meldungen.back().text.contains(QStringLiteral("1 Neubuchung wird gerade an einem Arbeitsplatz erfasst")));
    station.sagen("ende");
    EXPECT_EQ(station.beenden(), 0);
    kontenwerteStimmen();
}

TEST_F(BuchenTest, FremdeAenderungWaehrendDerEingabeWirdNichtUeberschrieben) {
    aufBuchung(1);
    klick("Ändern");
    ASSERT_TRUE(fenster->Zustand().Eingabemodus);
    setzen("Einnahme", vb::Variant(C("12")));
    // Another station changes the booking meanwhile, with its posting.
    const QString datei = db().Name();
    Kindprozess station([datei](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(datei);
        // Changes another column than the one being edited here, and the save must be refused all
        // the same.
        d.Execute(QStringLiteral("UPDATE Journal SET Buchungstext = 'anderswo' WHERE LfdNr = 1"));
        d.Close();
        k.melden("fertig");
    });
    ASSERT_EQ(station.hoeren(), "fertig");
    // The other process has ended before the save, so no lock can be the cause: the refusal comes
    // from the changed row alone.
    EXPECT_EQ(station.beenden(), 0);
    const QString vorher = stand();
    klick("Neu");
    EXPECT_TRUE(fenster->Zustand().Eingabemodus);
    // The 12 typed here must not have reached the journal or the account totals.
    EXPECT_EQ(stand(), vorher);
    klick("Schließen");
    kontenwerteStimmen();
}

}  // namespace

namespace {

// Typed as a user types: the keys of the toolbar, the cells through their
// editors, the counter account completed from its list.
TEST_F(BuchenTest, GetippteBuchungMitTastenSpeichernUndLoeschen) {
    fenster->activateWindow();
    // Keys need a widget in focus, and the grid is where F9 is sent.
    fenster->TDBGrid1->setFocus();
    QApplication::processEvents();
    QTest::keyClick(fenster->TDBGrid1, Qt::Key_F9);
    QApplication::processEvents();
    // Pressed just when F9 had no effect, as a second "Neu" would save the booking already open.
    if (!fenster->Zustand().Eingabemodus) klick("Neu");  // the key reached no tool here
    ASSERT_TRUE(fenster->Zustand().Eingabemodus && fenster->Zustand().NeueBuchung);
    tippen(QStringLiteral("Datum"), QStringLiteral("12.03.2024"));
    tippen(QStringLiteral("Buchungstext"), QStringLiteral("Material"));
    // Two digits are enough: the list completes them to 4900, which is checked below.
    tippen(QStringLiteral("GegKto"), QStringLiteral("49"));
    // An amount typed into Ausgabe makes the booking an expense, stored with EA -1. The 25,50 with
    // its decimal comma becomes 255000.
    tippen(QStringLiteral("Ausgabe"), QStringLiteral("25,50"));
    EXPECT_EQ(vb::alsText(zelle("Gegenkonto")).value_or(QString()), QStringLiteral("4900"));
    klick("Neu");
    const int32_t nr = letzteLfdNr();
    EXPECT_EQ(zeilen(QStringLiteral("SELECT Buchungstext, Gegenkonto, EA, Brutto, Belegdatum FROM Journal WHERE LfdNr = %1")
                         .arg(nr)
                         .toUtf8()
                         .constData()),
              QStringLiteral("Material|4900|-1|255000|") + vb::alsText(vb::Variant(D(2024, 3, 12))).value_or(QString()) +
                  QStringLiteral("|\n"));
    klick("Schließen");
    kontenwerteStimmen();
    EXPECT_EQ(fensterbestaende(), Referenzbestaende(QStringLiteral("1000"), fenster->Zustand().Anfangsbestand, abfragezeilen()));
    aufBuchung(nr);
    anzeige.antworte(ui::vbYes);
    klick("Korrektur");
    EXPECT_EQ(zahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr = %1").arg(nr).toUtf8().constData()), 0);
    // Back to the three bookings of SetUp, with no placeholder left behind.
    EXPECT_EQ(journalZeilen(), 3);
    kontenwerteStimmen();
}

}  // namespace
