// New, save, change, cancel, delete and print of the invoice window: the
// number text, the booking with stock and turnover in one transaction, and
// the default project of the automatic print.

#include "RechnungUmgebung.h"
#include "common/Kindprozess.h"
#include "common/Tabellenabbild.h"

#include <QLineEdit>
#include <QSet>
#include <QTest>
#include "button/QXXPButton.h"
#include "core/Rechnungsoptionen.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Optionsgruppe.h"
#include "reports/ReportEinstellungen.h"

namespace {

// Fixture for the tests below: SetUp stores article 5 with a stock of 100 and no turnover, and the
// helpers build invoices through the window or look straight into the tables. Tests therefore
// compare what the window did with what the database holds, and expected stock values are derived
// from those 100 pieces.
class Speichern : public RechnungTest {
protected:
    void SetUp() override {
        RechnungTest::SetUp();
        // The options are global state. The test for booked invoices switches
        // RgZahlungsbetragAnzeigen, so each test starts again from a default-constructed set.
        RgOptionen() = Rechnungsoptionen{};
        sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname, Text, Netto, Brutto, UStKuerzel, Bestand, Umsatz) "
                           "VALUES (5, 'Stift', 'Stift blau', 10, 11.9, 1, 100, 0)"));
    }
    // GoogleTest builds a new fixture object per test, so these initialisers run before the test
    // body and keep the two print hooks as they were before a test replaces them.
    decltype(RechnungReportAuswahl) vorherAuswahl = RechnungReportAuswahl;
    decltype(RechnungReportAusgeben) vorherAusgabe = RechnungReportAusgeben;
    void TearDown() override {
        // The hooks go back before the base class tears down. The lambdas that tests install
        // capture locals of the test body by reference, and those locals no longer exist at this
        // point.
        RechnungReportAuswahl = vorherAuswahl;
        RechnungReportAusgeben = vorherAusgabe;
        RechnungTest::TearDown();
    }
    QString letzte() { return EinstellungLesen(QStringLiteral("LetzteRgNr:"), vb::Variant(), false, true); }
    // The condition is pasted unchanged behind WHERE, so it must be complete SQL with its own
    // quotes. Count(*) without grouping yields one row even for an empty table, which is why Eof
    // is not asked.
    int anzahl(const QString& tabelle, const QString& bedingung = {}) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Count(*) FROM ") + tabelle +
                                                   (bedingung.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bedingung),
                                               dao::dbOpenSnapshot);
        return vb::CLng(rs.Wert(0));
    }
    // Takes the number from the record the window stands on. During a new invoice that is the
    // draft, so callers fetch it at the moment they need it and keep it for later queries.
    int32_t aktuelleNr() { return vb::CLng(fenster->Data1->Recordset().Wert(QStringLiteral("RgNr"))); }
    // A new invoice for the customer with the accounts, lines as (net, VAT code, article, quantity).
    void neueRechnung(std::initializer_list<std::tuple<int, int, int, int>> zeilen = {}) {
        neuerKopf();
        // A failed ASSERT inside neuerKopf leaves just that function. Without this check the lines
        // would be inserted for whatever record happens to be current.
        if (HasFatalFailure()) return;
        int z = 0;
        for (const auto& [netto, code, artikel, menge] : zeilen) {
            // Code 1 means 19 percent, 2 means 7, and other codes no tax. The gross follows from
            // it: net 10 times 3 at code 1 gives 30 * 119 / 100, stored as 35.70.
            const double satz = code == 1 ? 19 : code == 2 ? 7 : 0;
            // The rows go straight into the table, past the grid. Article 0 becomes SQL Null, a
            // line without an article, which therefore moves no stock. Zeile counts from 1 in the
            // order of the list.
            sql(QStringLiteral("INSERT INTO Vorgangszeilen (RgNr, Zeile, ArtikelNr, Menge, UStKuerzel, EinzelpreisNetto, "
                               "GesamtpreisNetto, GesamtpreisBrutto) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                    .arg(aktuelleNr())
                    .arg(++z)
                    .arg(artikel ? QStringLiteral("'%1'").arg(artikel) : QStringLiteral("Null"))
                    .arg(menge)
                    .arg(code)
                    .arg(netto)
                    .arg(netto * menge)
                    .arg(QString::number(netto * menge * (100 + satz) / 100.0, 'f', 2)));
        }
        // The window knows nothing of rows inserted by SQL, so it first loads them and then forms
        // the totals from them. A save in the other order would work with totals that lack these
        // lines.
        fenster->PositionenLaden();
        fenster->RechnungSummieren(vb::Variant(), false);
    }
};

}  // namespace

// Runs the successor rule of the number text through one window. The last character counts up,
// with a carry to the left: 0099 becomes 0100, A becomes B, and in 001z the z turns to 0 and
// raises the 1, giving 0020. A successor already in use is skipped, so RE-0099 leads to RE-0101
// when RE-0100 exists. Ten nines have no successor and the save is refused.
TEST_F(Speichern, NummerntextAlsTabelle) {
    struct Fall {
        const char* gespeichert;
        const char* vorhanden;  // a text already in Vorgang, or nullptr
        const char* erwartet;   // nullptr: refused
    };
    const Fall faelle[] = {
        {"RE-0099", nullptr, "RE-0100"},  {"RE-2024A", nullptr, "RE-2024B"}, {"RE-001z", nullptr, "RE-0020"},
        {"RE-7", nullptr, "RE-8"},        {"0000000009", nullptr, "0000000010"}, {"RE-0099", "RE-0100", "RE-0101"},
        {"9999999999", nullptr, nullptr},
    };
    int nr = 100;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.gespeichert);
        EinstellungSchreiben(QStringLiteral("LetzteRgNr:"), QString::fromUtf8(f.gespeichert));
        if (f.vorhanden)
            sql(QStringLiteral("INSERT INTO Vorgang (RgNr, RgNrText) VALUES (%1, '%2')").arg(++nr).arg(QString::fromUtf8(f.vorhanden)));
        // The window is opened in the first pass only, after the last number has been written, and
        // then stays open. Later cases thus also show that a changed setting is picked up by the
        // next Neu.
        if (!fenster) oeffnen();
        fenster->Neu(false);
        ASSERT_TRUE(fenster->Eingabemodus);
        // Kept while the draft is current, so the query after the save finds this invoice wherever
        // the window stands by then.
        const int32_t rg = aktuelleNr();
        schirm->meldungen.clear();
        const bool ok = fenster->Speichern();
        if (!f.erwartet) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(fenster->Eingabemodus);
            // A refusal must not use up a number: the stored last number stays as it was and the
            // window remains in edit mode with a message shown.
            EXPECT_EQ(letzte().trimmed(), QString::fromUtf8(f.gespeichert));
            EXPECT_FALSE(schirm->meldungen.empty());
            // The refused save left the input open, so it has to be ended explicitly before the
            // loop goes on.
            fenster->Abbrechen();
            continue;
        }
        EXPECT_TRUE(ok);
        EXPECT_FALSE(fenster->Eingabemodus);
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT RgNrText FROM Vorgang WHERE RgNr = %1").arg(rg), dao::dbOpenSnapshot);
        EXPECT_EQ(vb::CStr(rs.Wert(0)).trimmed(), QString::fromUtf8(f.erwartet));
        EXPECT_EQ(letzte().trimmed(), QString::fromUtf8(f.erwartet));
    }
}

// Neu merely proposes a number and the stored one moves on with a successful save. That is why
// RE-0100 is offered a second time after the cancel, while the typed RE-0500, once saved, makes
// RE-0501 the next proposal.
TEST_F(Speichern, AbbruchNimmtKeineNummerGetippteZaehltWeiter) {
    EinstellungSchreiben(QStringLiteral("LetzteRgNr:"), QStringLiteral("RE-0099"));
    oeffnen();
    fenster->Neu(false);
    EXPECT_EQ(fenster->TDBText1[0]->Text(), QStringLiteral("RE-0100"));
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang")), 1);  // the draft
    fenster->Abbrechen();
    EXPECT_FALSE(fenster->Eingabemodus);
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang")), 0);
    EXPECT_EQ(letzte().trimmed(), QStringLiteral("RE-0099"));
    fenster->Neu(false);
    EXPECT_EQ(fenster->TDBText1[0]->Text(), QStringLiteral("RE-0100"));
    fenster->TDBText1[0]->setText(QStringLiteral("RE-0500"));
    // The text was set by code and not typed, so the test itself marks the bound field as changed.
    ui::GebundenGeaendertSetzen(fenster->TDBText1[0], true);
    ASSERT_TRUE(fenster->Speichern());
    fenster->Neu(false);
    EXPECT_EQ(fenster->TDBText1[0]->Text(), QStringLiteral("RE-0501"));
    // A typed number in use is refused and the input stays.
    fenster->TDBText1[0]->setText(QStringLiteral("RE-0500"));
    schirm->meldungen.clear();
    EXPECT_FALSE(fenster->Speichern());
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Die Rechnungsnummer RE-0500 ist bereits vergeben!")));
    EXPECT_TRUE(fenster->Eingabemodus);
    EXPECT_EQ(fenster->TDBText1[0]->Text(), QStringLiteral("RE-0500"));
    fenster->Abbrechen();
    // The one row left is the saved RE-0500. The draft of the refused number went with the cancel.
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang")), 1);
}

TEST_F(Speichern, VerbuchungMitBestandUndUmsatz) {
    oeffnen();
    // Box 0 switches on the booking with the save and box 2 the change of stock. Both are set
    // before the invoice is built and apply to the save that follows.
    fenster->Mh3dCheck1[0]->setValue(1);
    fenster->Mh3dCheck1[2]->setValue(1);
    neueRechnung({{10, 1, 5, 3}, {20, 2, 0, 1}, {5, 0, 0, 2}});
    ASSERT_TRUE(fenster->Speichern()) << (schirm->meldungen.empty() ? "" : schirm->meldungen.back().text.toStdString());
    // Sorting by tax rate in descending order fixes the sequence 19, 7, 0, so the rows can be
    // compared as a list.
    dao::Recordset j = db().OpenRecordset(
        QStringLiteral("SELECT Brutto, Netto, UStBetrag, UStKonto, Buchungstext FROM Journal ORDER BY UStProzent DESC"),
        dao::dbOpenSnapshot);
    QStringList zeilen;
    for (; !j.Eof(); j.MoveNext())
        zeilen << vb::CCur(j.Wert(0)).toInvariantString() + u'/' + vb::CCur(j.Wert(1)).toInvariantString() + u'/' +
                      vb::CCur(j.Wert(2)).toInvariantString() + u'/' + (j.Wert(3).istNull() ? QString() : vb::CStr(j.Wert(3)));
    // Each tax rate gives one journal row, written as gross/net/tax/tax account. 3 * 10 at 19
    // percent is 35.7/30/5.7, 20 at 7 percent is 21.4/20/1.4, and 2 * 5 without tax is 10/10/0
    // with no tax account.
    EXPECT_EQ(zeilen, (QStringList{"35.7/30/5.7/1776", "21.4/20/1.4/1771", "10/10/0/"}));
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang"), QStringLiteral("Verbucht = True")), 1);
    dao::Recordset a = db().OpenRecordset(QStringLiteral("SELECT Bestand, Umsatz FROM Artikel WHERE Nr = 5"), dao::dbOpenSnapshot);
    // The invoice takes 3 of the 100 pieces. The article's turnover is the gross of its own line,
    // 35.7, while the customer's is the gross of the whole invoice: 35.7 + 21.4 + 10 = 67.1.
    EXPECT_EQ(vb::CDbl(a.Wert(0)), 97.0);
    EXPECT_EQ(vb::CCur(a.Wert(1)).toInvariantString(), QStringLiteral("35.7"));
    dao::Recordset k = db().OpenRecordset(QStringLiteral("SELECT Umsatz FROM Kunden WHERE Nr = 7"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CCur(k.Wert(0)).toInvariantString(), QStringLiteral("67.1"));
    QString text;
    for (const char* konto : {"1000", "4400", "1776", "1771"}) {
        // The check reports through text, and an empty text is what the test demands for the cash,
        // revenue and both tax accounts named here.
        KontenwertePruefen(QString::fromUtf8(konto), 2024, false, text);
        EXPECT_TRUE(text.isEmpty()) << konto << ": " << text.toStdString();
    }
}

TEST_F(Speichern, GebuchteRechnungNimmtNurNochDenZahlungsbetrag) {
    // A booked invoice opens on "Ändern" for its payment only: the rest
    // stays locked and nothing of its booking, stock or turnover moves.
    oeffnen();
    fenster->Mh3dCheck1[0]->setValue(1);
    fenster->Mh3dCheck1[2]->setValue(1);
    neueRechnung({{10, 1, 5, 3}, {20, 2, 0, 1}});
    ASSERT_TRUE(fenster->Speichern());
    ASSERT_EQ(anzahl(QStringLiteral("Vorgang"), QStringLiteral("Verbucht = True")), 1);
    ASSERT_GT(anzahl(QStringLiteral("Journal")), 0);
    const int32_t rg = aktuelleNr();
    // For these lines the gross is 35.7 + 21.4 = 57.1. It is kept as currency, so the payment of
    // 62.1 typed later and its comparison carry no binary rounding.
    const vb::Currency brutto = betrag(2);
    // "Auto-Drucken" on: recording a payment prints nothing.
    int drucke = 0;
    // Both ways a print could take are counted: the choice of a report here and the output below.
    // With an empty VorgabeRPTRG the automatic print skips the choice and goes directly to the
    // output, so one hook alone would miss it.
    RechnungReportAuswahl = [&](const QString&, bool& abbruch, const QFont&) {
        ++drucke;
        abbruch = true;
    };
    RechnungReportAusgeben = [&](auto&&...) { ++drucke; };
    EinstellungSchreiben(QStringLiteral("VorgabeRPTRG"), QString());
    fenster->Mh3dCheck1[1]->setValue(1);
    // Taken after the test has written its own setting, so that this write does not show up as a
    // difference later.
    const auto vorher = Tabellenabbild(db());
    // Compares the tables of the first snapshot row by row with the present state. A table that
    // came into being afterwards is not looked at. The word passed in tells from which stage a
    // difference stems.
    const auto unveraendert = [&](const char* wann) {
        const auto jetzt = Tabellenabbild(db());
        for (const auto& [tabelle, zeilen] : vorher)
            EXPECT_EQ(jetzt.at(tabelle).join(u'\n').toStdString(), zeilen.join(u'\n').toStdString()) << wann << ": " << tabelle.toStdString();
    };
    // Returns a marker for Null, because an invoice without a payment must stay distinguishable
    // from one with a payment of 0.
    const auto zahlung = [&] {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Zahlungsbetrag FROM Vorgang WHERE RgNr = %1").arg(rg), dao::dbOpenSnapshot);
        return rs.Wert(0).istNull() ? QStringLiteral("<null>") : vb::CCur(rs.Wert(0)).toInvariantString();
    };
    ASSERT_EQ(zahlung(), QStringLiteral("<null>"));
    // Sends real key events instead of setting the text. A disabled widget drops such events, so
    // this shows whether a lock holds against a user, and selecting the content first makes the
    // typed text replace it.
    const auto tippen = [](QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    ui::TDBGrid& g = *fenster->TDBGrid1;

    // Without the payment field nothing could change: the refusal as before.
    RgOptionen().RgZahlungsbetragAnzeigen = false;
    schirm->meldungen.clear();
    fenster->Aendern();
    EXPECT_FALSE(fenster->Eingabemodus);
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Die Rechnung ist bereits verbucht und kann nicht mehr geändert werden!")));
    RgOptionen().RgZahlungsbetragAnzeigen = true;

    // The cancel runs first and has to restore the starting state, which the second pass then
    // relies on for its own comparison with the same snapshot.
    for (const bool speichern : {false, true}) {
        SCOPED_TRACE(speichern ? "saved" : "cancelled");
        schirm->meldungen.clear();
        fenster->Aendern();
        ASSERT_TRUE(fenster->Eingabemodus);
        // Told once, when the change starts.
        ASSERT_EQ(schirm->meldungen.size(), 1u);
        EXPECT_EQ(schirm->meldungen[0].text,
                  QStringLiteral("Die Rechnung ist bereits verbucht.\rGeändert werden kann nur noch der Zahlungsbetrag."));
        const QWidget* gesperrt[] = {fenster->Kunde,          fenster->Konto[0],       fenster->Konto[1],   fenster->Währung,
                                     fenster->SSDBOptSet1[0], fenster->SSDBOptSet1[1], fenster->TDBDate1[0], fenster->TDBDate1[1],
                                     fenster->TDBText1[0],    fenster->TDBText1[1],    fenster->TDBText1[2], fenster->TDBText1[3],
                                     fenster->Command1[0],    fenster->Command1[1],    fenster->Mh3dCheck1[3]};
        for (const QWidget* w : gesperrt) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(fenster->TDBNumber1[3]->isEnabled());
        EXPECT_FALSE(g.AllowAddNew() || g.AllowUpdate() || g.AllowDelete());
        // Typed into header fields and lines, line keys and commands: nothing takes it.
        tippen(fenster->TDBText1[2]->zeile(), QStringLiteral("Neuer Betreff"));
        tippen(fenster->Kunde->zeile(), QStringLiteral("9"));
        // Tries the grid as a user would: a digit typed into the quantity, Return to confirm, then
        // Ctrl+Delete and Ctrl+Insert for whole lines. The events are processed before the
        // comparison, so work that was merely queued has taken effect by then.
        g.setFocus();
        g.setAktuelleZeile(0);
        if (ui::Column* c = g.Columns().Item(QStringLiteral("Menge"))) g.setCol(c->ColIndex());
        g.setEditActive(true);
        QTest::keyClicks(g.ansicht(), QStringLiteral("7"));
        QTest::keyClick(g.ansicht(), Qt::Key_Return);
        QTest::keyClick(g.ansicht(), Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(g.ansicht(), Qt::Key_Insert, Qt::ControlModifier);
        QApplication::processEvents();
        // These calls bypass the disabled controls. The functions must refuse by themselves, as a
        // locked button does not protect against a direct call.
        EXPECT_FALSE(fenster->ZeileEinfügen(1));
        EXPECT_FALSE(fenster->ZeilenLoeschen({g.Bookmark()}));
        fenster->Command1_Click(0);
        EXPECT_TRUE(fenster->Eingabemodus);
        unveraendert("while changed");
        // Not even a header field a handler marked is written.
        fenster->TDBText1[2]->setText(QStringLiteral("Von Hand"));
        ui::GebundenGeaendertSetzen(fenster->TDBText1[2], true);
        // The payment: the gross and 5 more, the change computed from it.
        ui::Zahlenfeld* z = fenster->TDBNumber1[3];
        // toInvariantString writes a dot, but the field expects its own decimal character. With a
        // comma as that character, 62.1 is typed as 62,1.
        tippen(z->zeile(), (brutto + vb::CCur(vb::Variant(5))).toInvariantString().replace(u'.', z->DecimalPoint()));
        // Moving the focus away ends the typing as leaving the field does for a user. The value
        // and the computed change are read only after that: 62.1 paid on 57.1 leaves 5.
        g.setFocus();
        QApplication::processEvents();
        EXPECT_EQ(z->ValueDouble(), (brutto + vb::CCur(vb::Variant(5))).toDouble());
        ASSERT_FALSE(fenster->TDBNumber1[4]->Value().istNull());
        EXPECT_EQ(betrag(4).toInvariantString(), QStringLiteral("5"));
        // Still the one message from the start of the change: none of the blocked attempts in
        // between added another.
        EXPECT_EQ(schirm->meldungen.size(), 1u);
        if (!speichern) {
            fenster->Abbrechen();
            EXPECT_FALSE(fenster->Eingabemodus);
            EXPECT_TRUE(fenster->TDBNumber1[3]->Value().istNull());
            unveraendert("cancelled");
            continue;
        }
        ASSERT_TRUE(fenster->Speichern()) << (schirm->meldungen.empty() ? "" : schirm->meldungen.back().text.toStdString());
        EXPECT_FALSE(fenster->Eingabemodus);
        EXPECT_EQ(zahlung(), (brutto + vb::CCur(vb::Variant(5))).toInvariantString());
        EXPECT_EQ(drucke, 0);
        // Nothing else written: no new booking, stock, turnover, lines or header field.
        sql(QStringLiteral("UPDATE Vorgang SET Zahlungsbetrag = Null WHERE RgNr = %1").arg(rg));
        unveraendert("saved");
    }
    QString text;
    for (const char* konto : {"1000", "4400", "1776", "1771"}) {
        KontenwertePruefen(QString::fromUtf8(konto), 2024, false, text);
        EXPECT_TRUE(text.isEmpty()) << konto << ": " << text.toStdString();
    }
    // Deleting stays refused.
    fenster->Loeschen();
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Die Rechnung ist bereits verbucht und kann nicht mehr gelöscht werden!")));
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang")), 1);
    // The lock does not outlast the change: a new invoice takes input everywhere.
    fenster->Mh3dCheck1[1]->setValue(0);
    fenster->Neu(false);
    ASSERT_TRUE(fenster->Eingabemodus);
    EXPECT_TRUE(fenster->Kunde->isEnabled() && fenster->TDBText1[2]->isEnabled() && g.AllowUpdate() && g.AllowAddNew());
    fenster->Abbrechen();
}

// A booking check that fails does not stop the save: Speichern returns true and the invoice gets
// its number, but it stays unbooked and the journal empty.
TEST_F(Speichern, FehlgeschlagenePruefungSpeichertUnverbucht) {
    oeffnen();
    fenster->Mh3dCheck1[0]->setValue(1);
    neueRechnung({{10, 1, 0, 1}});
    // Has to follow neueRechnung, which sets up the header with its accounts. With 1000 the two
    // accounts no longer differ, and that is what the check turns down.
    fenster->Konto[1]->setBoundText(QStringLiteral("1000"));
    fenster->Konto[1]->setDataChanged(true);
    EXPECT_TRUE(fenster->Speichern());
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Die Verbuchungsfunktion kann nur mit unterschiedlicher Angabe")));
    EXPECT_EQ(anzahl(QStringLiteral("Journal")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang"), QStringLiteral("Verbucht = True")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang"), QStringLiteral("RgNrText = '0000000001'")), 1);
}

TEST_F(Speichern, FehlerBeimBuchenMachtAllesRueckgaengig) {
    oeffnen();
    fenster->Mh3dCheck1[0]->setValue(1);
    fenster->Mh3dCheck1[2]->setValue(1);
    neueRechnung({{10, 1, 5, 3}, {20, 2, 0, 1}});
    const QString vorher = letzte();
    // The condition lets the first journal row through and stops the second. In SQLite
    // RAISE(ABORT) undoes just the failing statement and keeps the transaction open, so the first
    // row disappears only if the program rolls back. As a TEMP trigger it belongs to this
    // connection and is not stored in the database file.
    db().SqliteAusfuehren(QByteArray("CREATE TEMP TRIGGER probe BEFORE INSERT ON main.\"Journal\" WHEN "
                                     "(SELECT count(*) FROM main.\"Journal\") >= 1 BEGIN SELECT RAISE(ABORT, 'Probe'); END"),
                          {});
    EXPECT_FALSE(fenster->Speichern());
    EXPECT_TRUE(fenster->Eingabemodus);
    EXPECT_EQ(anzahl(QStringLiteral("Journal")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang"), QStringLiteral("Verbucht = True")), 0);
    // The number is part of the same transaction: neither the invoice row nor the stored last
    // number may keep it. The field goes on showing 0000000001, and the input can be saved again
    // without being entered anew.
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang"), QStringLiteral("RgNrText Is Not Null AND RgNrText <> ''")), 0);
    EXPECT_EQ(letzte(), vorher);
    dao::Recordset a = db().OpenRecordset(QStringLiteral("SELECT Bestand FROM Artikel WHERE Nr = 5"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CDbl(a.Wert(0)), 100.0);
    QString text;
    KontenwertePruefen(QStringLiteral("1000"), 2024, false, text);
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_EQ(fenster->TDBText1[0]->Text(), QStringLiteral("0000000001"));
    // The next save works.
    db().SqliteAusfuehren(QByteArray("DROP TRIGGER temp.probe"), {});
    EXPECT_TRUE(fenster->Speichern());
    // Two rows, one for each tax rate. A leftover from the failed attempt would make it three.
    EXPECT_EQ(anzahl(QStringLiteral("Journal")), 2);
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang"), QStringLiteral("Verbucht = True")), 1);
}

TEST_F(Speichern, AbgebrocheneAenderungStelltDieZeilenWiederHer) {
    rechnung(1, 3);
    oeffnen();
    const QStringList vorher = texte(1);
    fenster->Aendern();
    ASSERT_TRUE(fenster->Eingabemodus);
    fenster->TDBGrid1->setAktuelleZeile(0);
    fenster->TDBGrid1->Delete();
    // One line is deleted and one inserted, so a mere count could look unchanged. The comparison
    // of the texts before the cancel proves that there is something to restore.
    ASSERT_TRUE(fenster->ZeileEinfügen(1));
    EXPECT_NE(texte(1), vorher);
    fenster->Abbrechen();
    EXPECT_EQ(texte(1), vorher);
    // Closing during the edit of a new invoice removes it.
    fenster->Neu(false);
    // Two rows: the stored invoice and the draft of the new one. After closing, only the stored
    // one may be left.
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang")), 2);
    fenster->Entladen();
    QApplication::processEvents();
    EXPECT_EQ(anzahl(QStringLiteral("Vorgang")), 1);
}

TEST_F(Speichern, AutomatischerDruckNimmtNurEinProjektDerKategorie) {
    rechnung(1, 1);
    oeffnen();
    // An empty file is enough, since the output is replaced by a hook. It has to exist because a
    // default that names no file, as FEHLT.LST does below, leads to the choice of a report.
    QFile datei(Programmverzeichnis + QStringLiteral("RG1.LST"));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.close();
    int auswahl = 0;
    QString ausgabe;
    int16_t kopien = 0;
    bool modusWaehrend = false;
    RechnungReportAuswahl = [&](const QString&, bool& abbruch, const QFont&) {
        ++auswahl;
        abbruch = true;
    };
    // The arguments arrive as references, so the hook copies what the checks need after the call.
    // RechnungsModus is read here because it is set during the output and cleared again by the
    // time RechnungDrucken returns.
    RechnungReportAusgeben = [&](dao::Recordset& daten, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString& datei,
                                 int32_t&, ReportVariablen&, int16_t& k, QWidget*, ui::TDBGrid*, QString&) {
        ausgabe = datei;
        kopien = k;
        modusWaehrend = ReportEinstellung.RechnungsModus;
        EXPECT_EQ(vb::CStr(daten.Wert(QStringLiteral("RgNrText"))), QStringLiteral("RE-1"));
    };
    struct Fall {
        const char* vorgabe;
        bool auswahl;
        const char* datei;
        int kopien;
    };
    // A default is a file name, optionally followed by a comma and the copies: RG1.LST,3 prints
    // three. A missing file, a path that climbs upwards and an absolute path all lead to the
    // choice instead. An empty default goes to the output with an empty name and one copy.
    const Fall faelle[] = {{"RG1.LST", false, "RG1.LST", 1}, {"RG1.LST,3", false, "RG1.LST", 3}, {"FEHLT.LST", true, "", 0},
                           {"../x.LST", true, "", 0},      {"/tmp/RG1.LST", true, "", 0},       {"", false, "", 1}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.vorgabe);
        EinstellungSchreiben(QStringLiteral("VorgabeRPTRG"), QString::fromUtf8(f.vorgabe));
        // The copies are global and the case before may have set 3, so they start at 1 in each
        // pass.
        ReportEinstellung.Kopien = 1;
        auswahl = 0;
        // The dash can be told apart from the empty name expected in the last case. Without it an
        // output that never took place would pass as correct there.
        ausgabe = QStringLiteral("-");
        fenster->RechnungDrucken(true);
        EXPECT_EQ(auswahl, f.auswahl ? 1 : 0);
        if (!f.auswahl) {
            EXPECT_EQ(ausgabe, QString::fromUtf8(f.datei));
            EXPECT_EQ(kopien, f.kopien);
            EXPECT_TRUE(modusWaehrend);
        }
        EXPECT_FALSE(ReportEinstellung.RechnungsModus);
    }
}

TEST_F(Speichern, ZweiStationenNummerierenOhneLueckeUndBuchenEinmal) {
    // Two real processes save invoices at once, each with "Auto-Buchung" and
    // "Bestand buchen"; a temp trigger makes every journal write slow, so the
    // saves overlap and one station waits on the other's lock.
    constexpr int kJeStation = 100;
    // A busy machine must not turn a long wait into a failed line insert of the test itself.
    const int warteVorher = dao::DBEngine::BusyTimeout();
    dao::DBEngine::SetBusyTimeout(20000);
    // Resets the waiting time in its destructor, so it also happens when an ASSERT leaves the test
    // early.
    struct Zurueck {
        int ms;
        ~Zurueck() { dao::DBEngine::SetBusyTimeout(ms); }
    } zurueck{warteVorher};
    ASSERT_TRUE(daten->mandantOeffnen(1));  // opened again with the longer wait, as the child does
    AktiverMandant().AktuellesBuchungsjahr = 2024;
    // The stations sell 200 pieces together, more than the 100 from SetUp. Starting at 1000 leaves
    // 800.
    sql(QStringLiteral("UPDATE Artikel SET Bestand = 1000 WHERE Nr = 5"));
    EinstellungSchreiben(QStringLiteral("LetzteRgNr:"), QStringLiteral("RE-0000"));
    AktiverMandant().Beleghoch = true;
    // Counts to 10000 for each journal row and changes no data. A temp trigger is seen only by the
    // connection that created it, so each process sets its own.
    const auto bremsen = [&] {
        db().SqliteAusfuehren(QByteArray("CREATE TEMP TRIGGER bremse AFTER INSERT ON main.\"Journal\" BEGIN "
                                         "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                         "WHERE x < 10000) SELECT x FROM c); END"),
                              {});
    };
    const auto einrichten = [&](bool zeichnen) {
        // The child paints nothing: the raster engine's pool threads of earlier
        // tests are not there after the fork, and a paint would wait on them.
        fenster = Rechnung::Instanz();
        fenster->resize(1000, 700);
        fenster->Zeigen(nullptr);
        // Hiding must come before processEvents, which would otherwise deliver the first paint in
        // the child.
        if (!zeichnen) fenster->hide();
        QApplication::processEvents();
        fenster->Form_Activate();
        fenster->Mh3dCheck1[0]->setValue(1);
        fenster->Mh3dCheck1[2]->setValue(1);
    };
    // Saves the invoices; the count of failed saves, the first and the last number taken.
    const auto speichern = [&] {
        int fehler = 0;
        QStringList genommen;
        for (int i = 0; i < kJeStation; ++i) {
            neueRechnung({{10, 1, 5, 1}, {20, 2, 0, 1}});
            if (fenster->Speichern()) {
                genommen << fenster->TDBText1[0]->Text().trimmed();
            } else {
                ++fehler;
                fenster->Abbrechen();
            }
        }
        return QStringLiteral("%1 %2 %3").arg(fehler).arg(genommen.value(0), genommen.value(genommen.size() - 1)).toStdString();
    };
    // The child opens the database anew, since an SQLite connection must not be carried across a
    // fork. It reports when it is set up and starts saving on the word of the parent. A failed
    // opening is reported in place of "bereit" and ends the test at the first ASSERT.
    Kindprozess kind([&](const Kindprozess::Kanal& k) {
        if (!daten->mandantOeffnen(1)) return k.melden("nicht geöffnet");
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        bremsen();
        einrichten(false);
        k.melden("bereit");
        if (k.warten() != "los") return;
        const std::string f = speichern();
        k.melden(f + (schirm->meldungen.empty() ? std::string() : " " + schirm->meldungen.back().text.toStdString()));
    });
    ASSERT_EQ(kind.hoeren(), "bereit");
    bremsen();
    einrichten(true);
    // Given only after the parent's own setup, right before its first save, so that both begin at
    // nearly the same time.
    kind.sagen("los");
    const std::string hier = speichern();
    const std::string dort = kind.hoeren();
    EXPECT_EQ(kind.beenden(), 0);
    // Fifteen characters at most are read into each field, which leaves room for the terminating
    // zero.
    char hierErste[16] = {}, hierLetzte[16] = {}, dortErste[16] = {}, dortLetzte[16] = {};
    int hierFehler = -1, dortFehler = -1;
    ASSERT_EQ(std::sscanf(hier.c_str(), "%d %15s %15s", &hierFehler, hierErste, hierLetzte), 3) << hier;
    ASSERT_EQ(std::sscanf(dort.c_str(), "%d %15s %15s", &dortFehler, dortErste, dortLetzte), 3) << dort;
    EXPECT_EQ(hierFehler, 0) << hier << (schirm->meldungen.empty() ? "" : schirm->meldungen.back().text.toStdString());
    EXPECT_EQ(dortFehler, 0) << dort;
    // The saves did overlap: each station took numbers inside the other's range.
    EXPECT_LT(std::string(hierErste), std::string(dortLetzte));
    EXPECT_LT(std::string(dortErste), std::string(hierLetzte));

    // Every number exactly once, one sequence without gaps.
    constexpr int kAlle = 2 * kJeStation;
    QStringList nummern;
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT RgNrText, Verbucht FROM Vorgang ORDER BY RgNrText"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        nummern << vb::CStr(rs.Wert(0)).trimmed();
        EXPECT_TRUE(vb::alsBool(rs.Wert(1)).value_or(false)) << nummern.back().toStdString();
    }
    QStringList erwartet;
    for (int i = 1; i <= kAlle; ++i) erwartet << QStringLiteral("RE-%1").arg(i, 4, 10, QChar(u'0'));
    EXPECT_EQ(nummern, erwartet);
    EXPECT_EQ(letzte().trimmed(), erwartet.back());
    // Two journal rows per invoice, each invoice's bookings once, voucher numbers distinct.
    EXPECT_EQ(anzahl(QStringLiteral("Journal")), 2 * kAlle);
    // Groups by booking text, so each invoice forms one group. Count(Belegnummer) skips Null, so 2
    // means both rows have a voucher number, and equal minimum and maximum mean they share it. The
    // set then shows that no two invoices do.
    dao::Recordset j = db().OpenRecordset(
        QStringLiteral("SELECT Buchungstext, Count(*), Count(Belegnummer), Min(Belegnummer), Max(Belegnummer) FROM Journal "
                       "GROUP BY Buchungstext"),
        dao::dbOpenSnapshot);
    QSet<QString> belege;
    int gruppen = 0;
    for (; !j.Eof(); j.MoveNext()) {
        ++gruppen;
        const QString text = vb::CStr(j.Wert(0));
        EXPECT_EQ(vb::CLng(j.Wert(1)), 2) << text.toStdString();
        EXPECT_EQ(vb::CLng(j.Wert(2)), 2) << text.toStdString();
        EXPECT_EQ(vb::CStr(j.Wert(3)), vb::CStr(j.Wert(4))) << text.toStdString();
        belege.insert(vb::CStr(j.Wert(3)).trimmed());
    }
    EXPECT_EQ(gruppen, kAlle);
    EXPECT_EQ(belege.size(), kAlle);
    // Stock and turnover once per invoice.
    dao::Recordset a = db().OpenRecordset(QStringLiteral("SELECT Bestand, Umsatz FROM Artikel WHERE Nr = 5"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CDbl(a.Wert(0)), 1000.0 - kAlle);
    // Each invoice adds 11.90 to the article, the gross of 10 at 19 percent, and 33.30 to the
    // customer, which includes 21.40 for the 7 percent line. Over 200 invoices that makes 2380 and
    // 6660.
    EXPECT_EQ(vb::CCur(a.Wert(1)), vb::CCur(vb::Variant(kAlle * 11.9)));
    dao::Recordset k = db().OpenRecordset(QStringLiteral("SELECT Umsatz FROM Kunden WHERE Nr = 7"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CCur(k.Wert(0)), vb::CCur(vb::Variant(kAlle * 33.3)));
    QString text;
    for (const char* konto : {"1000", "4400", "1776", "1771"}) {
        KontenwertePruefen(QString::fromUtf8(konto), 2024, false, text);
        EXPECT_TRUE(text.isEmpty()) << konto << ": " << text.toStdString();
    }
}

TEST_F(Speichern, KopfVonAndererStationGeaendertWirdNichtUeberschrieben) {
    // Another station changes the header while this one edits it: the save
    // is refused with the program's message, edit mode and input stay, the
    // other station's value stays stored. The same for the payment of a
    // booked invoice, the one field it still takes.
    struct Fall {
        int nr;
        bool verbucht;
        const char* feld;
        const char* eingabe;  // as stored
    };
    const Fall faelle[] = {{1, false, "Betreff", "Neuer Betreff"}, {2, true, "Zahlungsbetrag", "12,5"}};
    for (const Fall& f : faelle) {
        rechnung(f.nr, 2);
        // The booked state is set directly in the table. The window goes by this flag, so no
        // journal rows are needed.
        if (f.verbucht) sql(QStringLiteral("UPDATE Vorgang SET Verbucht = True WHERE RgNr = %1").arg(f.nr));
    }
    oeffnen();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.feld);
        const QStringList zeilenVorher = texte(f.nr);
        fenster->SuchNr(f.nr);
        ASSERT_EQ(aktuelleNr(), f.nr);
        fenster->Aendern();
        ASSERT_TRUE(fenster->Eingabemodus);
        EXPECT_EQ(fenster->NurZahlung, f.verbucht);
        QWidget* w = f.verbucht ? static_cast<QWidget*>(fenster->TDBNumber1[3]) : fenster->TDBText1[2];
        if (f.verbucht)
            fenster->TDBNumber1[3]->setValue(vb::Variant(12.5));
        else
            fenster->TDBText1[2]->setText(QString::fromUtf8(f.eingabe));
        ui::GebundenGeaendertSetzen(w, true);
        // The other station changes Zahlungsziel, a field this one does not touch. The refusal
        // therefore depends on the row having changed and not on two inputs for the same field.
        Kindprozess kind([&](const Kindprozess::Kanal& k) {
            if (!daten->mandantOeffnen(1)) return k.melden("nicht geöffnet");
            db().SqliteAusfuehren(QByteArray("UPDATE Vorgang SET Zahlungsziel = 'Von Station 2' WHERE RgNr = ") +
                                      QByteArray::number(f.nr),
                                  {});
            k.melden("geändert");
        });
        ASSERT_EQ(kind.hoeren(), "geändert");
        // The child has ended before the save starts, so its change is stored and the save meets
        // altered data, not a lock.
        EXPECT_EQ(kind.beenden(), 0);
        const auto gespeichert = [&](const char* feld) {
            dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT ") + QString::fromUtf8(feld) +
                                                       QStringLiteral(" FROM Vorgang WHERE RgNr = %1").arg(f.nr),
                                                   dao::dbOpenSnapshot);
            return rs.Wert(0).istNull() ? QString() : vb::CStr(rs.Wert(0));
        };
        schirm->meldungen.clear();
        EXPECT_FALSE(fenster->Speichern());
        ASSERT_FALSE(schirm->meldungen.empty());
        EXPECT_TRUE(schirm->meldungen.front().text.startsWith(QStringLiteral("Fehler beim Speichern der Daten!\rNr: 3197")))
            << schirm->meldungen.front().text.toStdString();
        EXPECT_EQ(schirm->meldungen.size(), 1u);
        EXPECT_TRUE(fenster->Eingabemodus);
        EXPECT_EQ(fenster->NurZahlung, f.verbucht);
        if (!f.verbucht) EXPECT_EQ(fenster->TDBText1[2]->Text(), QString::fromUtf8(f.eingabe));
        if (f.verbucht) EXPECT_EQ(fenster->TDBNumber1[3]->ValueDouble(), 12.5);
        EXPECT_EQ(gespeichert("Zahlungsziel"), QStringLiteral("Von Station 2"));
        // Null is returned as an empty text, and the field was never filled, so empty means the
        // refused save wrote nothing.
        EXPECT_EQ(gespeichert(f.feld), QString());
        EXPECT_EQ(texte(f.nr), zeilenVorher);
        // Saved again, the input goes in beside the other station's value.
        schirm->meldungen.clear();
        EXPECT_TRUE(fenster->Speichern()) << (schirm->meldungen.empty() ? "" : schirm->meldungen.back().text.toStdString());
        EXPECT_FALSE(fenster->Eingabemodus);
        EXPECT_EQ(gespeichert(f.feld), QString::fromUtf8(f.eingabe));
        // Had the second save written back the whole header as it was first loaded, the other
        // station's value would be lost here.
        EXPECT_EQ(gespeichert("Zahlungsziel"), QStringLiteral("Von Station 2"));
        EXPECT_EQ(texte(f.nr), zeilenVorher);
    }
}
