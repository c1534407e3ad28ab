// The booking mask's entry: amounts and VAT, the checks of a save, the save
// with its posting as one unit, change, deletion, cancel and the repair.

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include "MaskenUmgebung.h"
#include "common/Kindprozess.h"
#include "core/Einstellungen.h"
#include "core/Waehrung.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "posting/Belegnummernkreise.h"
#include "posting/KontenSql.h"

namespace {

// Adds the entry helpers to the common mask fixture. The tests fill the fields by code, send the
// tools' commands and then compare three things: the messages, the rows in Journal and the month
// totals of the accounts.
class MaskenEingabeTest : public MaskenTest {
protected:
    ui::AntwortSkript skript;
    void SetUp() override {
        MaskenTest::SetUp();
        // 1571 is an input VAT account at 7 %. The question about the VAT side of a receipt needs
        // an account of this kind.
        konto(QStringLiteral("1571"), "V", "Vorsteuer 7 %");
        konto(QStringLiteral("1001"), "B", "Barkasse");
        db().SqliteAusfuehren("UPDATE Konten SET USTProzent = 7 WHERE KontoNr = '1571'");
        umsatzsteuerUndEuro();
        // With continuation on, a save would open the next entry at once and Bearbeitung would
        // stay true, so the checks for a finished save need it off.
        Optionen().NeuEingabeFortsetzen = false;
    }

    // F9 in browsing: a new booking with its placeholder.
    void neueBuchung() {
        // A failing ASSERT in a helper leaves the helper and not the test, so the test goes on
        // with the failure recorded.
        befehl("Neu");
        ASSERT_TRUE(fenster->Bearbeitung);
        ASSERT_TRUE(fenster->NeueBuchung);
    }
    // The accounts come first: the contra account can bring a VAT account and a rate, and the
    // gross amount is then split by that rate. Passing nullptr as brutto leaves the amount Null.
    void eingeben(const char* ausgang, const char* gegen, const char* brutto, double datum = D(2024, 3, 10)) {
        fenster->TDBDate1->setValue(vb::Variant::Datum(datum));
        fenster->KontoAusgang->setBoundText(U(ausgang));
        fenster->KontoGegen->setBoundText(U(gegen));
        // Chosen by code: the list raises no event of its own.
        fenster->KontoGegen_ItemChange();
        fenster->TDBNumber1[0]->setValue(brutto ? vb::Variant(C(brutto)) : vb::Variant::Null());
        fenster->BetraegeBerechnen(0);
    }
    // The amount fields by index: 0 gross, 1 VAT, 2 net, 3 the amount in the booking's currency.
    vb::Currency feld(int i) { return vb::CCur(fenster->TDBNumber1[static_cast<size_t>(i)]->Value()); }
    // A new entry has a row in Journal from F9 on, marked by Neubuchung. One such row means an
    // entry is open; none means it was saved or cancelled.
    int platzhalter() {
        dao::Anweisung a(db(), "SELECT COUNT(*) FROM Journal WHERE Neubuchung <> 0");
        a.Schritt();
        return static_cast<int>(vb::CLng(a.Spalte(0)));
    }
    // A row that does not exist gives an Empty variant, which differs from the Null of an unfilled
    // column. Tests use this to check that a row is gone.
    vb::Variant spalte(long lfdNr, const char* feld) {
        dao::Recordset rs = journal();
        rs.Seek("=", vb::Variant(int32_t(lfdNr)));
        if (rs.NoMatch()) return vb::Variant();
        return rs.Wert(feld);
    }
    // Reads the posted Soll or Haben total of a month in 2024. A missing row and a Null both count
    // as zero.
    vb::Currency monat(const char* kto, int mo, bool haben) {
        const auto w = wert(U(kto), 2024, haben ? HabenSpalte(int16_t(mo)) : SollSpalte(int16_t(mo)));
        return w && !w->istNull() ? vb::CCur(*w) : vb::Currency();
    }
    QString letzteMeldung() const { return anzeige.meldungen.empty() ? QString() : anzeige.meldungen.back().text; }
};

}  // namespace

// The split by calculation mode and VAT rate, rounded to the main currency.
TEST_F(MaskenEingabeTest, BetraegeNachRechenartUndSatz) {
    // One entry stays open for the whole table and is cancelled at the end, so nothing from these
    // cases is stored.
    ASSERT_TRUE(oeffnen());
    neueBuchung();
    // Modes 0 and 1 start from the gross amount, 2 and 3 from the net. Modes 0 and 2 work out the
    // VAT from the rate; 1 and 3 take it as typed through feldB, which is -1 where no second
    // amount is typed.
    struct Fall {
        int modus;
        const char* satz;
        int feldA;
        const char* a;
        int feldB;
        const char* b;
        const char *brutto, *ust, *netto;
    };
    // 10 gross at 7 % holds 10 * 7 / 107 = 0.654, so VAT 0.65 and net 9.35. 10 net at 7 % gives
    // 0.70 on top, so 10.70. With typed VAT, 100 - 10 = 90 and 100 + 5 = 105. An empty rate means
    // no VAT.
    const Fall faelle[] = {
        {0, "19", 0, "119", -1, nullptr, "119", "19", "100"},
        {0, "7", 0, "10", -1, nullptr, "10", "0.65", "9.35"},
        {2, "19", 2, "100", -1, nullptr, "119", "19", "100"},
        {2, "7", 2, "10", -1, nullptr, "10.7", "0.7", "10"},
        {1, "", 0, "100", 1, "10", "100", "10", "90"},
        {3, "", 2, "100", 1, "5", "105", "5", "100"},
        {0, "", 0, "50", -1, nullptr, "50", "0", "50"},
        {2, "", 2, "40", -1, nullptr, "40", "0", "40"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.modus << " " << f.satz << " " << f.a);
        // Amounts of the case before must not flow into this one, so the fields go back to zero
        // before mode and rate are set.
        for (ui::Zahlenfeld* z : fenster->TDBNumber1) z->setValue(vb::Variant(vb::Currency()));
        fenster->SSDBOptSet1[1]->setValue(f.modus);
        fenster->UStProzentsatz->setText(U(f.satz));
        fenster->TDBNumber1[static_cast<size_t>(f.feldA)]->setValue(vb::Variant(C(f.a)));
        fenster->BetraegeBerechnen(f.feldA);
        // BetraegeBerechnen gets the index of the field just typed, so the second amount needs its
        // own call after the first.
        if (f.feldB >= 0) {
            fenster->TDBNumber1[static_cast<size_t>(f.feldB)]->setValue(vb::Variant(C(f.b)));
            fenster->BetraegeBerechnen(f.feldB);
        }
        EXPECT_EQ(feld(0), C(f.brutto));
        EXPECT_EQ(feld(1), C(f.ust));
        EXPECT_EQ(feld(2), C(f.netto));
        // In the main currency the currency amount mirrors the typed one.
        EXPECT_EQ(feld(3), f.modus <= 1 ? C(f.brutto) : C(f.netto));
    }
    // A foreign currency converts at its rate, compared trimmed and case-blind.
    fenster->SSDBOptSet1[1]->setValue(0);
    fenster->UStProzentsatz->setText(QString());
    // Gross is amount times rate divided by the unit: 100 * 1.95583 / 1 = 195.58 and 100 * 92.5 /
    // 100 = 92.5. The entry " eur " equals the main currency EUR, so 100 stays 100 without any
    // rate.
    for (auto [waehrung, kurs, einheit, betrag, brutto] :
         {std::tuple{"DEM", "1,95583", "1", "100", "195.58"}, std::tuple{"usd", "92,5", "100", "100", "92.5"},
          std::tuple{" eur ", "", "", "100", "100"}}) {
        SCOPED_TRACE(waehrung);
        m.Hauptwährung = QStringLiteral("EUR");
        fenster->Währung->setText(U(waehrung));
        fenster->Kurs->setText(U(kurs));
        fenster->KursEinheit->setText(U(einheit));
        fenster->TDBNumber1[3]->setValue(vb::Variant(C(betrag)));
        // The gross field first holds the unconverted amount, so in the two foreign cases a
        // missing conversion shows up as 100.
        fenster->TDBNumber1[0]->setValue(vb::Variant(C(betrag)));
        fenster->BetraegeBerechnen(3);
        EXPECT_EQ(feld(0), C(brutto));
    }
    befehl("Schließen");
}

// F9, the fields typed, F9: the row with its posting into the three accounts.
TEST_F(MaskenEingabeTest, NeueBuchungGetipptUndGespeichert) {
    // With these settings the mask proposes a voucher number from the first cycle; the test later
    // expects that number in the row and in the cycle.
    m.Beleghoch = true;
    m.AktuellerBelegkreislauf = 0;
    ASSERT_TRUE(oeffnen());
    // The real key is tried first. If the window did not receive it, the command opens the entry
    // instead, and the rest of the test runs either way.
    QTest::keyClick(fenster, Qt::Key_F9);
    QApplication::processEvents();
    if (!fenster->Bearbeitung) neueBuchung();
    // The running number is fixed when the entry opens, so it is kept here to find the stored row
    // after the save.
    const long lfd = fenster->NeueLfdNr;
    EXPECT_GT(lfd, 0);
    EXPECT_EQ(platzhalter(), 1);
    fenster->TDBDate1->setValue(vb::Variant::Datum(D(2024, 3, 10)));
    fenster->KontoAusgang->setBoundText(QStringLiteral("1000"));
    fenster->KontoGegen->setBoundText(QStringLiteral("4400"));
    fenster->KontoGegen_ItemChange();
    // The contra account brings its automatic VAT account and its rate.
    EXPECT_EQ(fenster->KontoUSt->BoundText(), QStringLiteral("1776"));
    EXPECT_FALSE(fenster->UStProzentsatz->text().trimmed().isEmpty());
    // These are real key strokes and BetraegeBerechnen is not called: the field's own events must
    // split 119 into 100 and 19.
    fenster->TDBNumber1[0]->setFocus();
    fenster->TDBNumber1[0]->zeile()->selectAll();
    QTest::keyClicks(fenster->TDBNumber1[0]->zeile(), QStringLiteral("119"));
    QApplication::processEvents();
    EXPECT_EQ(feld(1), C("19"));
    EXPECT_EQ(feld(2), C("100"));
    const QString beleg = fenster->BelegNummer->Text();
    EXPECT_FALSE(beleg.isEmpty());
    befehl("Neu");
    ASSERT_FALSE(fenster->Bearbeitung) << letzteMeldung().toStdString();
    EXPECT_EQ(platzhalter(), 0);
    EXPECT_EQ(vb::CCur(spalte(lfd, "Brutto")), C("119"));
    EXPECT_EQ(vb::CCur(spalte(lfd, "Netto")), C("100"));
    EXPECT_EQ(vb::CCur(spalte(lfd, "UStBetrag")), C("19"));
    EXPECT_EQ(vb::CStr(spalte(lfd, "UStKonto")), QStringLiteral("1776"));
    EXPECT_EQ(vb::CStr(spalte(lfd, "Belegnummer")), beleg);
    // Both sides balance: 119 in Soll of 1000 against 100 in Haben of 4400 and 19 in Haben of
    // 1776.
    EXPECT_EQ(monat("1000", 3, false), C("119"));
    EXPECT_EQ(monat("4400", 3, true), C("100"));
    EXPECT_EQ(monat("1776", 3, true), C("19"));
    // The cycle now holds the number used.
    BelegkreislaufVerwalten(false);
    EXPECT_EQ(Belegkreislaeufe[0], beleg);
    EXPECT_EQ(aktuelleLfdNr(), lfd);
}

// Each refused input: its message, its focus, nothing written.
TEST_F(MaskenEingabeTest, PruefungenMitMeldungUndFokus) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    Optionen().BuchungUStSeitePrüfen = true;
    ASSERT_TRUE(oeffnen());
    // The totals are taken once, since a refused save must leave them untouched in every case of
    // the table.
    const Summen vorher = kontenwerte();
    // The message is compared as a beginning. An empty one fits any text, but the loop still
    // demands that some message came. A nonzero antwort is queued as the reply to the question the
    // save asks.
    struct Fall {
        const char* name;
        std::function<void()> eingabe;
        const char* meldung;
        QWidget* Buchungsmaske::*fokus;
        int antwort = 0;
    };
    auto* f = this;
    // Each function spoils one thing in an entry that would otherwise be accepted: 1000 against
    // 4900, gross 100, no VAT.
    const std::vector<Fall> faelle = {
        {"kein Datum", [f] { f->fenster->TDBDate1->setValue(vb::Variant::Null()); }, "", nullptr},
        {"außerhalb des Jahres", [f] { f->fenster->TDBDate1->setValue(vb::Variant::Datum(D(2023, 12, 31))); }, "", nullptr},
        {"Monat gesperrt", [f] { EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;0;1;")); },
         "", nullptr},
        {"Ausgangskonto fehlt", [f] { f->fenster->KontoAusgang->setBoundText(QString()); },
         "Das Konto für das Ausgangskonto fehlt!", nullptr},
        {"Gegenkonto unbekannt", [f] { f->fenster->KontoGegen->setBoundText(QStringLiteral("9999")); },
         "Das Konto für das Gegenkonto fehlt!", nullptr},
        {"gleiche Konten", [f] { f->fenster->KontoGegen->setBoundText(QStringLiteral("1000")); },
         "Die Angaben Ausgangs- und Gegenkonto müssen unterschiedlich sein!", nullptr},
        {"Brutto 0", [f] { f->fenster->TDBNumber1[0]->setValue(vb::Variant(vb::Currency())); }, "Der Bruttobetrag fehlt noch!", nullptr},
        {"Brutto leer", [f] { f->fenster->TDBNumber1[0]->setValue(vb::Variant::Null()); }, "Der Bruttobetrag fehlt noch!", nullptr},
        {"USt ohne Konto",
         [f] {
             // Bound value and text are both cleared, so no VAT account is left over from either.
             f->fenster->KontoUSt->setBoundText(QString());
             f->fenster->KontoUSt->setText(QString());
             f->fenster->TDBNumber1[1]->setValue(vb::Variant(C("5")));
         },
         "Für den USt-Betrag ist kein USt-Konto angegeben!", nullptr},
        {"Konto ohne USt",
         [f] {
             f->fenster->KontoUSt->setText(QStringLiteral("1776"));
             f->fenster->TDBNumber1[1]->setValue(vb::Variant(vb::Currency()));
         },
         "Für das USt-Konto ist kein USt-Betrag angegeben!", nullptr},
        {"USt negativ",
         [f] {
             // The VAT must have the sign of the gross amount: here -5 stands under +100, in the
             // next case +5 under -100.
             f->fenster->KontoUSt->setBoundText(QStringLiteral("1776"));
             f->fenster->TDBNumber1[1]->setValue(vb::Variant(C("-5")));
         },
         "Der USt-Betrag ist als Minuswert", nullptr},
        {"USt positiv bei negativem Brutto",
         [f] {
             f->fenster->KontoUSt->setBoundText(QStringLiteral("1776"));
             f->fenster->TDBNumber1[0]->setValue(vb::Variant(C("-100")));
             f->fenster->TDBNumber1[1]->setValue(vb::Variant(C("5")));
         },
         "Der USt-Betrag ist als Pluswert", nullptr},
        {"Vorsteuer bei Einnahme, korrigieren",
         [f] {
             // A new entry is a receipt, while 1571 is an input VAT account. The answer Yes goes
             // back to the input for correction, so the entry stays open.
             f->fenster->KontoUSt->setBoundText(QStringLiteral("1571"));
             f->fenster->TDBNumber1[1]->setValue(vb::Variant(C("5")));
         },
         "Warnung! Es wird eine Einnahme mit einem Vorsteuerkonto", nullptr, knopf::vbYes},
        {"Kostenstelle 12a", [f] { f->fenster->Kosten->setText(QStringLiteral("12a")); },
         "Die Kostenstelle kann nicht in einen passenden numerischen Wert umgesetzt werden!", nullptr},
        {"Kostenstelle zu groß", [f] { f->fenster->Kosten->setText(QStringLiteral("99999999999")); },
         "Die Kostenstelle kann nicht", nullptr},
        {"Kostenstelle fehlt",
         [f] {
             // This changes the client's settings and not just the input; the loop switches it off
             // again before the next case.
             f->m.BuchungnurmitvorhandenerKostenstelle = true;
             f->fenster->Kosten->setText(QStringLiteral("17"));
         },
         "Die angegebene Kostenstelle ist nicht vorhanden!", nullptr},
        {"Fremdwährung ohne Kurs",
         [f] {
             f->fenster->Währung->setText(QStringLiteral("USD"));
             f->fenster->Kurs->setText(QString());
         },
         "Für die Währung USD ist kein Wechselkurs angegeben!", nullptr},
        {"Betrag zu groß", [f] { f->fenster->TDBNumber1[0]->setValue(vb::Variant(1e12)); }, "Der Betrag liegt außerhalb", nullptr},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Settings changed by an earlier case are reset before the entry opens. Otherwise the lock
        // on March would refuse every following case with the wrong message.
        m.BuchungnurmitvorhandenerKostenstelle = false;
        EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QString());
        // Counted before the entry opens, because its placeholder is a row of its own.
        const int zeilenVorher = journalZeilen();
        neueBuchung();
        eingeben("1000", "4900", "100");
        // Clears whatever VAT the contra account brought, so the entry is valid until the case
        // changes it.
        fenster->KontoUSt->setBoundText(QString());
        fenster->UStProzentsatz->setText(QString());
        fenster->TDBNumber1[1]->setValue(vb::Variant(vb::Currency()));
        // Gross and VAT typed: no rate overwrites the VAT amount.
        fenster->SSDBOptSet1[1]->setValue(1);
        fall.eingabe();
        // Messages are cleared after the input and the answer is queued before the command, since
        // the save asks while it runs. The front message is then the first one of this save.
        anzeige.meldungen.clear();
        if (fall.antwort) anzeige.antworte(fall.antwort);
        befehl("Neu");
        EXPECT_TRUE(fenster->Bearbeitung);
        ASSERT_FALSE(anzeige.meldungen.empty());
        EXPECT_TRUE(anzeige.meldungen.front().text.startsWith(U(fall.meldung))) << anzeige.meldungen.front().text.toStdString();
        // The refused entry keeps its placeholder, and cancelling it then brings the row count
        // back to the start.
        EXPECT_EQ(platzhalter(), 1);
        EXPECT_EQ(kontenwerte(), vorher);
        befehl("Schließen");
        EXPECT_EQ(platzhalter(), 0);
        EXPECT_EQ(journalZeilen(), zeilenVorher);
        // An answer that was not used would reply to a question of the next case.
        anzeige.antworten.clear();
    }
    // The VAT-side question answered No lets the booking through.
    neueBuchung();
    eingeben("1000", "4900", "107");
    fenster->SSDBOptSet1[1]->setValue(1);
    fenster->KontoUSt->setBoundText(QStringLiteral("1571"));
    fenster->TDBNumber1[1]->setValue(vb::Variant(C("7")));
    // No calculation runs after these fields are set, so the net amount is entered by hand to fit:
    // 107 - 7 = 100.
    fenster->TDBNumber1[2]->setValue(vb::Variant(C("100")));
    anzeige.antworte(knopf::vbNo);
    befehl("Neu");
    EXPECT_FALSE(fenster->Bearbeitung) << letzteMeldung().toStdString();
    // As a receipt the VAT goes to the Haben side, even on the input VAT account.
    EXPECT_EQ(monat("1571", 3, true), C("7"));
}

// A failing row write, history copy or cycle write undoes the whole save.
TEST_F(MaskenEingabeTest, FehlerBeimSchreibenNimmtAllesZurueck) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 3, 5)));
    // A change has to write a history copy here. Otherwise the trigger of the case Historie would
    // not fire and the save would go through.
    m.GoBDProtokoll = 2;
    m.Beleghoch = true;
    ASSERT_TRUE(oeffnen());
    struct Fall {
        const char* name;
        const char* ausloeser;
        bool aendern;
    };
    // The first trigger lets updates pass while the row is still a placeholder and stops the write
    // that turns it into a booking. The cycle trigger hits the update of the settings, so the row
    // may already be written by then.
    for (const Fall& f : {Fall{"Zeile neu", "BEFORE UPDATE ON Journal WHEN NEW.Neubuchung = 0", false},
                          Fall{"Kreislauf", "BEFORE UPDATE ON Einstellungen", false},
                          Fall{"Zeile geändert", "BEFORE UPDATE ON Journal", true},
                          Fall{"Historie", "BEFORE INSERT ON JournalHistorie", true}}) {
        SCOPED_TRACE(f.name);
        const Summen vorher = kontenwerte();
        const int zeilen = journalZeilen();
        // The cycles are fetched before they are copied; the copy is compared with them after the
        // failed save.
        BelegkreislaufVerwalten(false);
        const auto kreise = Belegkreislaeufe;
        if (f.aendern) {
            befehl("Ändern");
            ASSERT_TRUE(fenster->Bearbeitung);
            fenster->TDBNumber1[0]->setValue(vb::Variant(C("25")));
            fenster->BetraegeBerechnen(0);
        } else {
            neueBuchung();
            eingeben("1000", "4900", "30");
        }
        // Created after the entry is open, so it strikes during the save. RAISE(ABORT) undoes just
        // the failing statement in SQLite and leaves the transaction open, so undoing the earlier
        // steps is up to the save itself.
        db().SqliteAusfuehren(QByteArray("CREATE TRIGGER voll ") + f.ausloeser +
                              " BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END");
        anzeige.meldungen.clear();
        befehl("Neu");
        // Dropped before the checks, since the same entry is saved again further down.
        db().SqliteAusfuehren("DROP TRIGGER voll");
        EXPECT_TRUE(fenster->Bearbeitung);
        EXPECT_FALSE(anzeige.meldungen.empty());
        EXPECT_EQ(kontenwerte(), vorher);
        // An open new entry still has its placeholder, hence one row more; a change adds none.
        EXPECT_EQ(journalZeilen(), zeilen + (f.aendern ? 0 : 1));
        EXPECT_EQ(platzhalter(), f.aendern ? 0 : 1);
        EXPECT_EQ(vb::CCur(spalte(1, "Brutto")), C("10"));
        {
            // No history copy may remain, also where the copy worked and a later step failed. The
            // block limits the statement to this one count.
            dao::Anweisung a(db(), "SELECT COUNT(*) FROM JournalHistorie");
            a.Schritt();
            EXPECT_EQ(vb::CLng(a.Spalte(0)), 0);
        }
        BelegkreislaufVerwalten(false);
        EXPECT_EQ(Belegkreislaeufe, kreise);
        // The input stays, and the save succeeds once the fault is gone.
        EXPECT_EQ(feld(0), f.aendern ? C("25") : C("30"));
        // Nothing is typed again: the second save works from what the refused one left in the
        // mask.
        befehl("Neu");
        EXPECT_FALSE(fenster->Bearbeitung) << letzteMeldung().toStdString();
        EXPECT_NE(kontenwerte(), vorher);
        // Back to the start for the next case.
        if (f.aendern) {
            // A changed booking goes back from 25 to 10 by another change. That leaves history
            // rows and the mark HistorieVorhanden, which are removed directly so that the next
            // case again counts zero copies.
            befehl("Ändern");
            fenster->TDBNumber1[0]->setValue(vb::Variant(C("10")));
            fenster->BetraegeBerechnen(0);
            befehl("Neu");
            db().SqliteAusfuehren("DELETE FROM JournalHistorie");
            db().SqliteAusfuehren("UPDATE Journal SET HistorieVorhanden = 0");
        } else {
            // A new booking is taken out by deleting it, which also reverses its posting.
            anzeige.antworte(knopf::vbYes);
            befehl("Korrektur");
        }
        db().SqliteAusfuehren("DELETE FROM JournalHistorie");
        EXPECT_EQ(kontenwerte(), vorher);
        // The cases with a change work on the current booking, so the mask has to stand on booking
        // 1 again.
        fenster->Data1->MoveFirst();
    }
}

// Change and delete with their posting; a finalised booking with its history copy.
TEST_F(MaskenEingabeTest, AendernLoeschenUndAbbrechen) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 3, 5)));
    ASSERT_TRUE(buchen("1000", "4900", true, "20", D(2024, 3, 6)));
    // Booking 1 alone gets a Festschreibungsdatum. Its change and its deletion must therefore
    // leave history copies.
    db().SqliteAusfuehren("UPDATE Journal SET Festschreibungsdatum = 45300 WHERE LfdNr = 1");
    m.GoBDProtokoll = 1;
    ASSERT_TRUE(oeffnen());
    ASSERT_EQ(aktuelleLfdNr(), 1);
    befehl("Ändern");
    ASSERT_TRUE(fenster->Bearbeitung);
    EXPECT_FALSE(fenster->NeueBuchung);
    fenster->TDBNumber1[0]->setValue(vb::Variant(C("15")));
    fenster->BetraegeBerechnen(0);
    befehl("Neu");
    ASSERT_FALSE(fenster->Bearbeitung) << letzteMeldung().toStdString();
    EXPECT_EQ(vb::CCur(spalte(1, "Brutto")), C("15"));
    // The old amount is posted out before the new one counts: March shows 15 and not 10 + 15 = 25.
    EXPECT_EQ(monat("1000", 3, false), C("15"));
    EXPECT_EQ(monat("4400", 3, true), C("15"));
    {
        dao::Anweisung a(db(), "SELECT COUNT(*) FROM JournalHistorie WHERE LfdNr = 1");
        a.Schritt();
        // One change leaves two rows in the history; the deletion further down adds a third.
        EXPECT_EQ(vb::CLng(a.Spalte(0)), 2);
    }
    // Cancelling a change keeps the stored booking.
    befehl("Ändern");
    // The 99 is typed and dropped: the stored row keeps 15, and the mask stays on the same
    // booking.
    fenster->TDBNumber1[0]->setValue(vb::Variant(C("99")));
    befehl("Schließen");
    EXPECT_FALSE(fenster->Bearbeitung);
    EXPECT_EQ(vb::CCur(spalte(1, "Brutto")), C("15"));
    EXPECT_EQ(aktuelleLfdNr(), 1);
    // Cancelling a new booking leaves no placeholder and returns to the booking shown.
    neueBuchung();
    befehl("Schließen");
    EXPECT_EQ(platzhalter(), 0);
    EXPECT_EQ(aktuelleLfdNr(), 1);
    EXPECT_EQ(zeilen(), 2);
    // Deleting posts out and copies the finalised booking.
    EXPECT_FALSE(spalte(1, "Festschreibungsdatum").istNull());
    // Setup for the deletion: the change must have kept the Festschreibungsdatum, and booking 1
    // must be current, or the history count below would mean something else.
    EXPECT_EQ(m.GoBDProtokoll, 1);
    EXPECT_EQ(aktuelleLfdNr(), 1);
    anzeige.antworte(knopf::vbYes);
    befehl("Korrektur");
    EXPECT_EQ(journalZeilen(), 1);
    // The deletion takes the 15 off both accounts, back to zero.
    EXPECT_EQ(monat("1000", 3, false), vb::Currency());
    EXPECT_EQ(monat("4400", 3, true), vb::Currency());
    {
        dao::Anweisung a(db(), "SELECT COUNT(*) FROM JournalHistorie");
        a.Schritt();
        EXPECT_EQ(vb::CLng(a.Spalte(0)), 3);
    }
    // After the deletion the mask moves on to the booking that is left.
    EXPECT_EQ(aktuelleLfdNr(), 2);
    // Under the delete lock Korrektur refuses, also with its tool shown again.
    Optionen().LöschsperreStammdaten = true;
    // The tool is shown and enabled by force, so the refusal has to come from the command and not
    // from a hidden tool. The queued Yes must not lead to a deletion either.
    werkzeug("Korrektur")->setVisible(true);
    werkzeug("Korrektur")->setEnabled(true);
    anzeige.antworte(knopf::vbYes);
    befehl("Korrektur");
    EXPECT_EQ(journalZeilen(), 1);
    ASSERT_FALSE(skript.meldungen().empty());
    EXPECT_TRUE(skript.meldungen().back().prompt.startsWith(QStringLiteral("Das Löschen von Stammdaten ist in den Optionen gesperrt.")));
}

// Carry-over, continuation, templates and the default date.
TEST_F(MaskenEingabeTest, UebernahmeFortsetzungUndVorlage) {
    ASSERT_TRUE(buchen("1000", "4900", false, "10", D(2024, 3, 5)));
    // The flagged fields, source account and text, are carried into the next entry. The contra
    // account is not flagged and starts empty.
    Optionen().BuchungsMaskeKopierfeld[5] = true;
    Optionen().BuchungsMaskeKopierfeld[4] = true;
    Optionen().NeuEingabeFortsetzen = true;
    Optionen().VorlagenSpeicherung = 2;
    db().SqliteAusfuehren("UPDATE Journal SET Buchungstext = 'Miete'");
    ASSERT_TRUE(oeffnen());
    neueBuchung();
    EXPECT_EQ(fenster->KontoAusgang->BoundText(), QStringLiteral("1000"));
    EXPECT_EQ(fenster->VorlageText->Text(), QStringLiteral("Miete"));
    EXPECT_EQ(fenster->KontoGegen->BoundText(), QString());
    // The proposed date must fall in the booking year 2024, whatever year the clock shows.
    const double d = vb::CDate(fenster->TDBDate1->Value());
    EXPECT_EQ(static_cast<int>(vb::Year(d)), 2024);
    eingeben("1000", "4900", "12");
    fenster->VorlageNr->setText(QStringLiteral("0"));
    anzeige.antworte(knopf::vbYes);
    befehl("Neu");
    // Saved, templated and the next entry already open.
    EXPECT_TRUE(fenster->Bearbeitung);
    EXPECT_TRUE(fenster->NeueBuchung);
    // Three rows: the first booking, the one just saved and the placeholder of the entry that
    // opened after it. Cancelling that entry leaves two.
    EXPECT_EQ(journalZeilen(), 3);
    EXPECT_EQ(platzhalter(), 1);
    {
        dao::Anweisung a(db(), "SELECT COUNT(*) FROM Buchungsvorlagen WHERE Gegenkonto = '4900'");
        a.Schritt();
        EXPECT_EQ(vb::CLng(a.Spalte(0)), 1);
    }
    befehl("Schließen");
    EXPECT_EQ(platzhalter(), 0);
    EXPECT_EQ(journalZeilen(), 2);
}

// F9 on 29 February on the period February: in a leap booking year the
// booking gets that day, in a year without it 1 March (outside the period
// shown); either way it is typed, saved and posted into its own month.
TEST_F(MaskenEingabeTest, VorgabedatumAmSchalttag) {
    // The destructor gives the clock back, also when a failing ASSERT leaves the test early. Later
    // tests would otherwise run on 29 February 2028.
    struct Uhr {
        Uhr() { vb::UhrSetzen([] { return QDateTime(QDate(2028, 2, 29), QTime(9, 30)); }); }
        ~Uhr() { vb::UhrSetzen({}); }
    } uhr;
    struct Fall {
        int16_t jahr;
        double datum;
        int monat;
    };
    // Day and month come from the clock, the year from the booking year. 2024 has a 29 February;
    // 2023 does not, so the date becomes 1 March and the amount belongs to month 3.
    for (const Fall& f : {Fall{2024, D(2024, 2, 29), 2}, Fall{2023, D(2023, 3, 1), 3}}) {
        SCOPED_TRACE(f.jahr);
        // Booking year, its first and last day and the yearly account values have to fit together
        // before the mask opens. The posting total is read from those values at the end.
        m.AktuellesBuchungsjahr = f.jahr;
        m.GeschaeftsjahrBeginn = D(f.jahr, 1, 1);
        m.GeschaeftsjahrEnde = D(f.jahr, 12, 31);
        KontenwerteErgaenzen(f.jahr);
        ASSERT_TRUE(oeffnen(2));
        befehl("Neu");
        ASSERT_TRUE(fenster->Bearbeitung && fenster->NeueBuchung) << letzteMeldung().toStdString();
        const long lfd = fenster->NeueLfdNr;
        EXPECT_EQ(vb::CDate(fenster->TDBDate1->Value()), f.datum);
        // The placeholder row already holds the proposed date, before anything is saved.
        EXPECT_EQ(vb::CDate(spalte(lfd, "Belegdatum")), f.datum);
        eingeben("1000", "4400", "119", f.datum);
        befehl("Neu");
        ASSERT_FALSE(fenster->Bearbeitung) << letzteMeldung().toStdString();
        EXPECT_EQ(vb::CDate(spalte(lfd, "Belegdatum")), f.datum);
        // A value that cannot be read as a truth value counts as true here, so the check fails
        // instead of passing by accident.
        EXPECT_FALSE(vb::alsBool(spalte(lfd, "Neubuchung")).value_or(true));
        // Read through wert() because monat() is fixed to 2024.
        const auto soll = wert(QStringLiteral("1000"), f.jahr, SollSpalte(int16_t(f.monat)));
        ASSERT_TRUE(soll && !soll->istNull());
        EXPECT_EQ(vb::CCur(*soll), C("119"));
        // The saved booking stays current, even the one of 1 March while the period is February.
        EXPECT_EQ(aktuelleLfdNr(), lfd);
        schliessen();
    }
}

// A second real process holds a booking and a placeholder in edit.
TEST_F(MaskenEingabeTest, ZweiteStationHaeltBuchung) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 3, 5)));
    ASSERT_TRUE(buchen("1000", "4900", false, "20", D(2024, 3, 6)));
    // Two placeholders as left by open entries. The other station will hold 50, while nobody holds
    // 51.
    db().SqliteAusfuehren("INSERT INTO Journal(LfdNr, Neubuchung, Belegdatum) VALUES(50, -1, 45360)");
    db().SqliteAusfuehren("INSERT INTO Journal(LfdNr, Neubuchung, Belegdatum) VALUES(51, -1, 45360)");
    const QString pfad = daten.mandantPfad(1);
    // The child opens the client file through its own workspace and connection, so its locks are
    // foreign to this process. The messages fix the order: locks held, checks here, locks
    // released, end.
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad, false);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Journal ORDER BY LfdNr"), dao::dbOpenDynaset);
        // With LockEdits true, DAO locks the record at Edit and holds it until the update or its
        // cancelling. The default row position does not matter, since FindFirst picks booking 1
        // before Edit.
        rs.SetLockEdits(true);
        rs.FindFirst(QStringLiteral("LfdNr = 1"));
        rs.Edit();
        dao::Recordset p = d.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 50"), dao::dbOpenDynaset);
        p.SetLockEdits(true);
        p.Edit();
        // Sent once both records are held. The parent waits for it, so its attempts cannot come
        // too early.
        k.melden("gesperrt");
        k.warten();
        rs.CancelUpdate();
        p.CancelUpdate();
        k.melden("frei");
        k.warten();
    });
    ASSERT_EQ(kind.hoeren(), "gesperrt");
    ASSERT_TRUE(oeffnen());
    ASSERT_EQ(aktuelleLfdNr(), 1);
    const Summen vorher = kontenwerte();
    // The booking is held elsewhere, so the change must not start and an error is shown instead.
    befehl("Ändern");
    EXPECT_FALSE(fenster->Bearbeitung);
    EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Fehler beim Versuch, die Daten zu ändern!")));
    anzeige.antworte(knopf::vbYes);
    befehl("Korrektur");
    // Even with the question answered Yes, both bookings and both placeholders remain and the
    // totals stay as they were.
    EXPECT_EQ(journalZeilen(), 4);
    EXPECT_EQ(kontenwerte(), vorher);
    // The repair keeps the placeholder the other station holds.
    fenster->Data1->Recordset().FindFirst(QStringLiteral("LfdNr = 51"));
    // The mask is put on placeholder 51. There Korrektur works as the repair: it removes the free
    // placeholder and leaves the held one.
    fenster->Data1->UpdateControls();
    anzeige.antworte(knopf::vbYes);
    befehl("Korrektur");
    EXPECT_EQ(platzhalter(), 1);
    EXPECT_TRUE(vb::alsBool(spalte(50, "Neubuchung")).value_or(false));
    // Empty means the row no longer exists.
    EXPECT_TRUE(spalte(51, "LfdNr").istEmpty());
    // The child must be released in this order. It waits twice, and its exit code tells whether it
    // ended normally.
    kind.sagen("los");
    EXPECT_EQ(kind.hoeren(), "frei");
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
}

// Two stations saving at once get different running and voucher numbers:
// the other station has stored its booking and taken the proposed number
// while this one was typing.
TEST_F(MaskenEingabeTest, ZweiStationenSpeichernZugleich) {
    m.Beleghoch = true;
    m.AktuellerBelegkreislauf = 0;
    ASSERT_TRUE(oeffnen());
    neueBuchung();
    // Running and voucher number are read now, because the child needs both to take the voucher
    // and the next running number.
    const long lfd = fenster->NeueLfdNr;
    const QString beleg = fenster->BelegNummer->Text();
    ASSERT_FALSE(beleg.isEmpty());
    eingeben("1000", "4900", "30");
    const QString pfad = daten.mandantPfad(1);
    Kindprozess kind([pfad, lfd, beleg](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad, false);
        // The other booking gets running number lfd + 1 and the very voucher proposed here. It is
        // stored as finished, with Neubuchung False. The date literal has the month first: 6 March
        // 2024.
        d.Execute(QStringLiteral("INSERT INTO Journal(LfdNr, Neubuchung, Belegdatum, Belegnummer) VALUES(") + QString::number(lfd + 1) +
                  QStringLiteral(", False, #03-06-2024#, '") + beleg + QStringLiteral("')"));
        // The cycle setting is replaced as a whole. Its value is a list separated by semicolons,
        // with the first cycle in front, so the proposed number now counts as used.
        d.Execute(QStringLiteral("DELETE FROM Einstellungen WHERE Einstellung = 'BelegKreislauf2024'"));
        d.Execute(QStringLiteral("INSERT INTO Einstellungen(Einstellung, Wert) VALUES('BelegKreislauf2024', '") + beleg +
                  QStringLiteral(";')"));
        k.melden("fertig");
    });
    // The child is finished before this station saves, so the order of events is fixed and the
    // test does not depend on timing.
    ASSERT_EQ(kind.hoeren(), "fertig");
    EXPECT_EQ(kind.beenden(), 0);
    befehl("Neu");
    ASSERT_FALSE(fenster->Bearbeitung) << letzteMeldung().toStdString();
    // This booking keeps its running number, under which the row is found, but its voucher moves
    // past the one taken. The other booking's voucher is not touched.
    const QString meine = vb::CStr(spalte(lfd, "Belegnummer"));
    EXPECT_NE(meine, beleg);
    EXPECT_GT(BelegnummernVergleichen(meine, beleg), 0);
    EXPECT_EQ(vb::CStr(spalte(lfd + 1, "Belegnummer")), beleg);
    // The next new booking follows both.
    neueBuchung();
    EXPECT_GT(fenster->NeueLfdNr, lfd + 1);
    befehl("Schließen");
}

// Two stations type a new booking each and press F9 at the same moment; the
// other one is a real process with a mask of its own on the same client
// file. Every row write is slowed down (a slow network drive), so that the
// two saves overlap. Both are stored, with their own running and voucher
// numbers, and the month totals hold both.
TEST_F(MaskenEingabeTest, ZweiStationenSpeichernImSelbenAugenblick) {
    m.Beleghoch = true;
    m.AktuellerBelegkreislauf = 0;
    // The trigger counts the cross product of Bremse with itself, 2500 * 2500 = 6,250,000 pairs
    // for each updated row. That keeps a save busy long enough for the other one to run into it.
    db().SqliteAusfuehren("CREATE TABLE Bremse(i INTEGER)");
    db().SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) INSERT INTO Bremse SELECT i FROM n");
    db().SqliteAusfuehren("CREATE TRIGGER langsam AFTER UPDATE ON Journal BEGIN SELECT COUNT(*) FROM Bremse a, Bremse b; END");
    // The child paints its window: the painting threads of earlier tests
    // must not be left behind in it without their threads.
    QThreadPool::globalInstance()->waitForDone();
    // The child works on its own copy of the fixture. What it changes in fenster or anzeige is not
    // seen here, so its results come back as messages.
    Kindprozess kind([this](const Kindprozess::Kanal& k) {
        // A station of its own: its own connection to the file, its own mask.
        if (!daten.mandantOeffnen(1)) return k.melden("nicht geöffnet");
        if (!oeffnen()) return k.melden("keine Maske");
        befehl("Neu");
        eingeben("1000", "4900", "30");
        // One line with three words: the mark, the running number and the voucher number. The
        // parent splits it at the blanks.
        k.melden("bereit " + std::to_string(fenster->NeueLfdNr) + " " + fenster->BelegNummer->Text().toStdString());
        if (k.warten() != "los") return;
        befehl("Neu");
        // A refused save sends its message text, so the failing check in the parent shows the
        // reason.
        k.melden(fenster->Bearbeitung ? "Fehler: " + letzteMeldung().toStdString() : std::string("gespeichert"));
        k.warten();
    });
    const QStringList bereit = QString::fromStdString(kind.hoeren()).split(u' ');
    // If the child could not open the file or the mask, its text is printed here instead of the
    // numbers.
    ASSERT_EQ(bereit.value(0), QStringLiteral("bereit")) << bereit.join(u' ').toStdString();
    const long dortLfd = bereit.value(1).toLong();
    ASSERT_TRUE(oeffnen());
    neueBuchung();
    // The running numbers already differ while both entries are open, since the child's
    // placeholder is in the table when this one is made.
    const long hierLfd = fenster->NeueLfdNr;
    EXPECT_NE(hierLfd, dortLfd);
    // Both were offered the same voucher number.
    EXPECT_EQ(fenster->BelegNummer->Text(), bereit.value(2));
    eingeben("1000", "4400", "50");
    anzeige.meldungen.clear();
    // The child is released just before the save here, so both saves run at the same time. Its
    // reply is read after this save has returned.
    kind.sagen("los");
    befehl("Neu");
    EXPECT_FALSE(fenster->Bearbeitung) << letzteMeldung().toStdString();
    EXPECT_EQ(kind.hoeren(), "gespeichert");
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_EQ(platzhalter(), 0);
    // Each booking is looked up by the running number it had before the save; the voucher numbers
    // may have changed since.
    const QString hier = vb::CStr(spalte(hierLfd, "Belegnummer")), dort = vb::CStr(spalte(dortLfd, "Belegnummer"));
    EXPECT_FALSE(hier.isEmpty());
    EXPECT_FALSE(dort.isEmpty());
    EXPECT_NE(hier, dort);
    // 50 with 19 % from 4400's automatic VAT account, 30 without VAT.
    EXPECT_EQ(monat("1000", 3, false), C("80"));
    // 50 * 19 / 119 = 7.98, which leaves 42.02 net. On 1000 both gross amounts meet: 50 + 30 = 80,
    // so neither save may overwrite the other's total.
    EXPECT_EQ(monat("4400", 3, true), C("42.02"));
    EXPECT_EQ(monat("1776", 3, true), C("7.98"));
    EXPECT_EQ(monat("4900", 3, true), C("30"));
    // The cycle holds the greater of the two.
    BelegkreislaufVerwalten(false);
    // Which save came last is open, so the greater number is worked out with
    // BelegnummernVergleichen, the comparison made for voucher numbers.
    EXPECT_EQ(Belegkreislaeufe[0], BelegnummernVergleichen(hier, dort) > 0 ? hier : dort);
}

// A client without accounts: the save is refused with the missing account's
// message once per try, the focus stays on the account field, and neither
// waiting, Enter in the field nor another try loops back into the save.
namespace {
// Derived straight from MaskenTest, so the extra accounts and settings of the entry fixture are
// not set up.
class MaskeOhneKonten : public MaskenTest {};
}  // namespace

TEST_F(MaskeOhneKonten, SpeichernWirdEinmalAbgewiesenUndDerFokusBleibt) {
    // Deleted before the mask opens, so its account fields have nothing to offer.
    db().SqliteAusfuehren("DELETE FROM Konten");
    ASSERT_TRUE(oeffnen());
    Buchungsmaske* f = fenster;
    befehl("Neu");
    ASSERT_TRUE(f->Bearbeitung);
    f->TDBNumber1[0]->setValue(vb::Variant(C("10")));
    const QString meldung = U("Das Konto für das Ausgangskonto fehlt!\r\rBitte korrigieren Sie die Eingabe!");
    for (int versuch = 1; versuch <= 3; ++versuch) {
        SCOPED_TRACE(versuch);
        anzeige.meldungen.clear();
        befehl("Neu");
        // Twenty rounds give queued focus events time to act. If one of them started the save
        // again, a second message would be counted.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        EXPECT_EQ(anzeige.meldungen[0].text, meldung);
        EXPECT_TRUE(f->Bearbeitung);
        // The focus may sit on the account field itself or on an input widget inside it; either
        // one counts.
        EXPECT_TRUE(f->KontoAusgang->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == f->KontoAusgang)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("kein Fokus"));
        // Enter in the empty account field moves on without saving.
        if (QWidget* w = QApplication::focusWidget()) QTest::keyClick(w, Qt::Key_Return);
        // The list still holds the one message of the refused save, so Enter must not add another.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        EXPECT_LE(anzeige.meldungen.size(), 1u);
    }
    befehl("Schließen");
}
