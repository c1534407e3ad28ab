/*
 * Drives the master-data window against a test database and checks two things kept beside the main
 * record: an account's year values in Kontenwerte and a booking template's schedule rows in
 * Dauerbuchungen. A typical test inserts its rows, opens the window on one record, starts the edit
 * with the tool "Ändern", changes fields or grid cells, and then reads the tables through a fresh
 * query. During an edit the tool "Neu" saves and "Schließen" cancels; while browsing, "Neu" starts
 * a new record. Answers to questions must be queued on schirm before the click that asks them.
 */
#include "StammUmgebung.h"

#include "button/QXXPButton.h"
#include "platform/ui/Register.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "tests/common/Kindprozess.h"

namespace {

// Both sides of an amount comparison are brought to Currency, so an expected 83.33 is not compared
// as a binary double.
vb::Currency c(double d) { return vb::Currency::ausDouble(d); }
vb::Variant cv(double d) { return vb::Variant(c(d)); }

class StammJahreswerte : public StammTest {
protected:
    // ASSERT_TRUE leaves this helper and not the calling test, which runs on after a missing tool.
    // That is why callers check Bearbeitung themselves once the click is done.
    void klick(StammMaske* f, const char* name) {
        ui::Tool* t = f->Werkzeug(QString::fromUtf8(name));
        ASSERT_TRUE(t) << name;
        f->ActiveBar21_ToolClick(*t);
    }
    // Puts the value in first and sets the changed mark second; no key events are sent. The save
    // goes by what was changed, so a test that types into a bound field needs both steps.
    static void tippen(QWidget* w, const vb::Variant& v) {
        ui::GebundenenWertZeigen(w, v);
        ui::GebundenGeaendertSetzen(w, true);
    }
    // One value of the first row of a statement, "<Null>" or "<keine>".
    QString wert(const QString& abfrage) {
        // Opens a new snapshot per call, so it reads what is stored and not what the window holds.
        // The two marker texts keep a missing row apart from a row whose field is Null.
        dao::Recordset rs = db().OpenRecordset(abfrage, dao::dbOpenSnapshot);
        if (rs.Eof()) return QStringLiteral("<keine>");
        const vb::Variant v = rs.Wert(0);
        return v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v);
    }
    // The two-string arg fills %1 and %2 in one pass and leaves %3 for the year. An expected
    // "<Null>" also proves that the row exists, since a missing one gives "<keine>".
    QString kw(const QString& feld, const QString& nr = QStringLiteral("1001"), int jahr = 2024) {
        return wert(QStringLiteral("SELECT %1 FROM Kontenwerte WHERE KontoNr = '%2' AND Buchungsjahr = %3").arg(feld, nr).arg(jahr));
    }
    // The number is used twice: account 1001 gets the name "Konto 1001", which the chart title and
    // the rollback test rely on.
    void konto(const QString& nr, const QString& art) {
        sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('%1', 'Konto %1', '%2')").arg(nr, art));
    }
    // A Kontenwerte row with the given fields.
    void werte(const QString& nr, int jahr, const std::vector<std::pair<const char*, vb::Variant>>& felder) {
        // Fields not listed in felder are left unset, so an empty list still creates a row with
        // just its key, account number and year.
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("Kontenwerte"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(nr));
        rs.SetzeWert(QStringLiteral("Buchungsjahr"), vb::Variant(int16_t(jahr)));
        for (const auto& [f, v] : felder) rs.SetzeWert(QString::fromLatin1(f), v);
        rs.Update();
        rs.Close();
    }
    // The account must be in the table before this runs. The search moves a clone and not the
    // window's own recordset; a bookmark of the clone is valid in the original, so the window
    // moves once, straight to the record found.
    StammMaske* aufKonto(const QString& nr) {
        StammMaske* f = oeffnen(1);
        dao::Recordset rs = f->Data1->Recordset().Clone();
        rs.FindFirst(QStringLiteral("KontoNr = '%1'").arg(nr));
        EXPECT_FALSE(rs.NoMatch());
        f->Data1->BookmarkSetzen(rs.Bookmark());
        return f;
    }
    // Rows 1 to 12 are the months, 13 the sum and 14 the final balance. Columns 1 to 4 are debit,
    // credit, balance and budget. The grid on top counts its rows from 0, so its row 4 is row 5
    // here.
    static vb::Variant zelle(StammMaske* f, int z, int s) { return f->KontoTabelle.Value(z, s); }
    // Empty and Null both read as "leer", which keeps a blank cell apart from one that shows 0.
    static QString zt(StammMaske* f, int z, int s) {
        const vb::Variant v = zelle(f, z, s);
        return v.istEmpty() || v.istNull() ? QStringLiteral("leer") : vb::CStr(v);
    }
};

// What the year page shows for rows of Kontenwerte, in both balance forms.
TEST_F(StammJahreswerte, AnzeigeJeZeile) {
    // One account with its stored amounts and the cell texts expected for it. When zeile is false
    // no Kontenwerte row is written and the amounts of the case go unused.
    struct Fall {
        const char* name;
        const char* art;
        bool zeile;
        vb::Variant abSoll, abHaben, janSoll, janHaben, febHaben, budget;
        bool fortlaufend;
        const char* febSaldo;  // Saldo of February
        const char* dezSaldo;
        const char* summeSaldo;
        // The final balance stands on one side only: a positive one under debit, a negative one
        // without its sign under credit. A balance of 0 leaves both cells blank.
        const char* endSoll;
        const char* endHaben;
        const char* rest;  // Budget cell of row 14
    };
    const vb::Variant N = vb::Variant::Null();
    // "Monatssaldo" and "fortlaufend" share their amounts: 100 opening + 50 − 20 in January − 10
    // in February = 120. By month, February shows −10 and December 0; in the running form both
    // show 120. The budget rest is 1000 − 400 = 600 for the expense account and 1000 − 300 = 700
    // for the revenue account, whose balance is on the credit side; kind B gets no rest.
    const Fall faelle[] = {
        {"Null und 0", "B", true, N, cv(0), N, cv(0), N, N, false, "0", "0", "0", "leer", "leer", "leer"},
        {"fehlende Zeile", "B", false, N, N, N, N, N, N, true, "0", "0", "0", "leer", "leer", "leer"},
        {"Monatssaldo", "B", true, cv(100), N, cv(50), cv(20), cv(10), N, false, "-10", "0", "120", "120", "leer", "leer"},
        {"fortlaufend", "B", true, cv(100), N, cv(50), cv(20), cv(10), N, true, "120", "120", "120", "120", "leer", "leer"},
        {"Haben-Saldo", "B", true, N, cv(300), cv(50), N, N, N, false, "0", "0", "-250", "leer", "250", "leer"},
        {"Aufwand mit Budget", "A", true, N, N, cv(400), N, N, cv(1000), true, "400", "400", "400", "400", "leer", "600"},
        {"Erlös mit Budget", "E", true, N, N, N, cv(300), N, cv(1000), false, "0", "0", "-300", "leer", "300", "700"},
        {"Bestand mit Budget", "B", true, N, N, cv(5), N, N, cv(1000), false, "0", "0", "5", "5", "leer", "leer"},
    };
    int i = 0;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Accounts of earlier cases stay in the table, so the cases take the numbers 2001, 2002
        // and so on.
        const QString nr = QString::number(2000 + ++i);
        konto(nr, QString::fromLatin1(fall.art));
        if (fall.zeile)
            werte(nr, 2024,
                  {{"ABSoll", fall.abSoll}, {"ABHaben", fall.abHaben}, {"Monat01Soll", fall.janSoll},
                   {"Monat01Haben", fall.janHaben}, {"Monat02Haben", fall.febHaben}, {"Budget", fall.budget}});
        // The balance form is an option outside the window, so it is set for each case, and before
        // the window opens and fills its page.
        Optionen().KontenSaldoForm = fall.fortlaufend;
        StammMaske* f = aufKonto(nr);
        EXPECT_EQ(zt(f, 2, 3), QString::fromLatin1(fall.febSaldo));
        EXPECT_EQ(zt(f, 12, 3), QString::fromLatin1(fall.dezSaldo));
        EXPECT_EQ(zt(f, 13, 3), QString::fromLatin1(fall.summeSaldo));
        EXPECT_EQ(zt(f, 14, 1), QString::fromLatin1(fall.endSoll));
        EXPECT_EQ(zt(f, 14, 2), QString::fromLatin1(fall.endHaben));
        EXPECT_EQ(zt(f, 14, 4), QString::fromLatin1(fall.rest));
        // The label depends on the budget alone: the account of kind B with a budget shows
        // "Budgetrest" although its rest cell stays blank.
        EXPECT_EQ(zt(f, 14, 3), fall.budget.istNull() ? QStringLiteral("leer") : QStringLiteral("Budgetrest"));
        EXPECT_EQ(f->ABWert[0]->ValueDouble(), fall.abSoll.istNull() ? 0 : vb::CDbl(fall.abSoll));
        // With the running form, December is the year's balance.
        if (fall.fortlaufend) EXPECT_EQ(zt(f, 12, 3), zt(f, 13, 3));
        // The window goes and the list is emptied with it, so the next case starts with no window
        // open.
        delete f;
        fenster.clear();
    }
}

// A missing row is created by the save, 0 as Null; the month budgets and the
// flag come along.
TEST_F(StammJahreswerte, SpeichernLegtZeileAn) {
    // Deliberately no Kontenwerte row here: the save has to create it.
    konto(QStringLiteral("1001"), QStringLiteral("A"));
    StammMaske* f = aufKonto(QStringLiteral("1001"));
    klick(f, "Ändern");
    ASSERT_TRUE(f->Bearbeitung);
    // A typed 0 and a field never touched must look the same in the table, both Null.
    f->ABWert[0]->setValue(vb::Variant(0.0));
    f->ABWert[1]->setValue(vb::Variant(25.5));
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    EXPECT_EQ(kw(QStringLiteral("ABSoll")), QStringLiteral("<Null>"));
    // The texts come from vb::CStr and are in German form: a decimal comma here, "Falsch" for the
    // flag below.
    EXPECT_EQ(kw(QStringLiteral("ABHaben")), QStringLiteral("25,5"));
    EXPECT_EQ(kw(QStringLiteral("Budget")), QStringLiteral("<Null>"));
    EXPECT_EQ(kw(QStringLiteral("BudgetMonat03")), QStringLiteral("<Null>"));
    EXPECT_EQ(kw(QStringLiteral("ManuellerABWert")), QStringLiteral("Falsch"));
}

// Only what was changed is written: another station's opening balance,
// written after our load, stays.
TEST_F(StammJahreswerte, AndereStationBehaeltIhrenWert) {
    konto(QStringLiteral("1001"), QStringLiteral("A"));
    // The values our window loads: 10 and 7. The other process replaces them with 500 and 9, so a
    // save that wrote back the loaded values would show at once.
    werte(QStringLiteral("1001"), 2024, {{"ABSoll", cv(10)}, {"BudgetMonat01", cv(7)}});
    StammMaske* f = aufKonto(QStringLiteral("1001"));
    klick(f, "Ändern");
    ASSERT_TRUE(f->Bearbeitung);
    const QString pfad = daten->mandantPfad(1);
    // The other station is a process with its own workspace and connection; it takes over just the
    // path, by value. It reports "ok" after closing the database, so its write is complete before
    // our save begins.
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Kontenwerte WHERE KontoNr = '1001'"), dao::dbOpenDynaset);
        rs.Edit();
        rs.SetzeWert(QStringLiteral("ABSoll"), vb::Variant(vb::Currency::ausDouble(500)));
        rs.SetzeWert(QStringLiteral("BudgetMonat01"), vb::Variant(vb::Currency::ausDouble(9)));
        rs.Update();
        rs.Close();
        d.Close();
        k.melden("ok");
    });
    ASSERT_EQ(kind.hoeren(), "ok");
    EXPECT_EQ(kind.beenden(), 0);
    // The single field changed on our side; the opening balance and the month budget stay unmarked
    // and must not be written.
    f->Budget->setValue(vb::Variant(1200.0));
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    // A save without conflict shows no message. If there is one, its text becomes the failure
    // text.
    for (const auto& m : schirm->meldungen) ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(kw(QStringLiteral("Budget")), QStringLiteral("1200"));
    EXPECT_EQ(kw(QStringLiteral("ABSoll")), QStringLiteral("500"));
    EXPECT_EQ(kw(QStringLiteral("BudgetMonat01")), QStringLiteral("9"));
}

// The split keeps the year budget: the rounding rest goes into December.
TEST_F(StammJahreswerte, BudgetAufteilen) {
    konto(QStringLiteral("1001"), QStringLiteral("A"));
    struct Fall { double budget; double monat; double dezember; };
    // 1000 / 12 is rounded to 83.33; eleven months take 916.63, which leaves 83.37 for December.
    // 0.05 / 12 rounds to 0.00, so the whole 0.05 lands in December.
    for (const Fall& fall : {Fall{1000.0, 83.33, 83.37}, Fall{0.05, 0, 0.05}}) {
        SCOPED_TRACE(fall.budget);
        StammMaske* f = aufKonto(QStringLiteral("1001"));
        klick(f, "Ändern");
        f->Budget->setValue(vb::Variant(fall.budget));
        // Queued before the click, because the question is asked while Command1_Click is still
        // running.
        schirm->antworte(knopf::vbYes);
        f->Command1_Click(4);
        EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Möchten Sie den aktuellen Jahres-Budgetwert von ")));
        for (int m = 1; m <= 11; ++m) EXPECT_EQ(vb::CCur(zelle(f, m, 4)), c(fall.monat)) << m;
        EXPECT_EQ(vb::CCur(zelle(f, 12, 4)), c(fall.dezember));
        // Filling the months must not turn the year budget into a recomputed value; it stays as
        // typed.
        EXPECT_DOUBLE_EQ(f->Budget->ValueDouble(), fall.budget);
        klick(f, "Neu");
        EXPECT_EQ(kw(QStringLiteral("BudgetMonat12")), vb::CStr(cv(fall.dezember)));
        EXPECT_EQ(kw(QStringLiteral("Budget")), vb::CStr(cv(fall.budget)));
        delete f;
        fenster.clear();
        // Without this the next case would load the budget just saved, and the refusal at the end
        // would find one too.
        sql(QStringLiteral("DELETE FROM Kontenwerte"));
    }
    // No budget: refused.
    StammMaske* f = aufKonto(QStringLiteral("1001"));
    klick(f, "Ändern");
    f->Command1_Click(4);
    EXPECT_EQ(schirm->meldungen.back().text, QStringLiteral("Es ist noch kein Budgetwert vorhanden!"));
}

// A year change in edit mode saves the year being left; switching the
// balance form keeps what was typed.
TEST_F(StammJahreswerte, JahreswechselUndSaldoform) {
    konto(QStringLiteral("1001"), QStringLiteral("A"));
    // 2024 has a January debit and no opening balance, 2025 an opening balance only, so a mix-up
    // of the years shows in the fields checked below.
    werte(QStringLiteral("1001"), 2024, {{"Monat01Soll", cv(40)}});
    werte(QStringLiteral("1001"), 2025, {{"ABSoll", cv(3)}});
    StammMaske* f = aufKonto(QStringLiteral("1001"));
    klick(f, "Ändern");
    f->ABWert[0]->setValue(vb::Variant(60.0));
    EXPECT_EQ(vb::CCur(zelle(f, 13, 1)), c(100));  // rebuilt from the field
    // Switches the balance form. The page is built anew, yet the 60 must survive along with its
    // changed mark, or the later save would skip it.
    f->Command1_Click(2);
    EXPECT_DOUBLE_EQ(f->ABWert[0]->ValueDouble(), 60.0);
    EXPECT_TRUE(ui::GebundenGeaendert(f->ABWert[0]));
    // January is 60 + 40 = 100 in the running form and 40 by month. The option is read after the
    // click, so the check holds whichever form was set before.
    EXPECT_EQ(vb::CCur(zelle(f, 1, 3)), c(Optionen().KontenSaldoForm ? 100 : 40));
    // Index 1 goes a year forward, index 0 a year back. The 60 has to be stored under 2024 before
    // the fields take the values of 2025.
    f->Command1_Click(1);
    EXPECT_EQ(f->Wertejahr, 2025);
    EXPECT_EQ(f->TabOne1->TabCaption(1), QStringLiteral("&2-Jahreswerte 2025"));
    EXPECT_EQ(kw(QStringLiteral("ABSoll")), QStringLiteral("60"));
    EXPECT_DOUBLE_EQ(f->ABWert[0]->ValueDouble(), 3.0);
    // The 3 was loaded and not typed; a mark left over from 2024 would make it count as a change
    // in the new year.
    EXPECT_FALSE(ui::GebundenGeaendert(f->ABWert[0]));
    // Typing a month budget makes the year budget the months' sum.
    f->KontoTabelle.SetValue(3, 4, cv(20));
    f->KontoTabelle.SetValue(4, 4, cv(5));
    // SetValue changes the array behind the grid and nothing else, so the handler is called by
    // hand to form the sum 20 + 5 = 25. Its argument is the index of the grid.
    f->TDBGrid2_AfterUpdate(0);
    EXPECT_DOUBLE_EQ(f->Budget->ValueDouble(), 25.0);
    klick(f, "Neu");
    EXPECT_EQ(kw(QStringLiteral("Budget"), QStringLiteral("1001"), 2025), QStringLiteral("25"));
    EXPECT_EQ(kw(QStringLiteral("BudgetMonat03"), QStringLiteral("1001"), 2025), QStringLiteral("20"));
}

// Typing into the month table: a month budget makes the year budget the
// months' sum; the sum and final-balance rows and the totals stay as they are.
TEST_F(StammJahreswerte, MonatstabelleTippen) {
    konto(QStringLiteral("1001"), QStringLiteral("A"));
    werte(QStringLiteral("1001"), 2024, {{"Monat01Soll", cv(40)}, {"BudgetMonat02", cv(15)}});
    StammMaske* f = aufKonto(QStringLiteral("1001"));
    klick(f, "Ändern");
    ui::TDBGrid& g = *f->TDBGrid2[0];
    // The cell is made current before it gets its value; Update then commits the row and returns
    // whether it was accepted.
    auto tippeZelle = [&](long zeile, int spalte, double wert) {
        g.setAktuelleZeile(zeile);
        g.setCol(spalte);
        g.zellwertSetzen(zeile, spalte, vb::Variant(wert));
        return g.Update();
    };
    EXPECT_TRUE(tippeZelle(4, 4, 30));  // May
    // The 30 typed for May plus the stored 15 of February.
    EXPECT_DOUBLE_EQ(f->Budget->ValueDouble(), 45.0);
    EXPECT_EQ(vb::CCur(zelle(f, 14, 4)), c(5));  // 45 − 40 not yet spent
    tippeZelle(12, 4, 99);  // "Summe"
    // The result of the typing is not checked, so an edit of the sum row that may still be open is
    // dropped before the save further down.
    g.CancelUpdate();
    EXPECT_NE(zt(f, 13, 4), QStringLiteral("99"));
    EXPECT_DOUBLE_EQ(f->Budget->ValueDouble(), 45.0);
    EXPECT_TRUE(g.Columns(1).Locked());
    EXPECT_FALSE(g.Columns(4).Locked());
    klick(f, "Neu");
    // Grid row 4 must arrive in the field of month 5. The February budget and the January debit
    // were not typed and keep their values.
    EXPECT_EQ(kw(QStringLiteral("BudgetMonat05")), QStringLiteral("30"));
    EXPECT_EQ(kw(QStringLiteral("BudgetMonat02")), QStringLiteral("15"));
    EXPECT_EQ(kw(QStringLiteral("Budget")), QStringLiteral("45"));
    EXPECT_EQ(kw(QStringLiteral("Monat01Soll")), QStringLiteral("40"));
}

// The chart gets the stored year, not month budgets typed since; the
// e-mail button hands the customer's address to the e-mail window.
TEST_F(StammJahreswerte, GrafikUndEmail) {
    konto(QStringLiteral("1001"), QStringLiteral("A"));
    werte(QStringLiteral("1001"), 2024, {{"Monat01Soll", cv(40)}, {"BudgetMonat01", cv(15)}});
    Grafiktabelle tabelle;
    QStringList rest;
    // Takes the place of the chart window and keeps what it is handed; both variables are captured
    // by reference and are read after the click.
    JahresgrafikZeigen = [&](const Grafiktabelle& t, const QString& titel, int16_t art, const QString& reihen, const QString& text) {
        tabelle = t;
        rest = {titel, QString::number(art), reihen, text};
    };
    StammMaske* f = aufKonto(QStringLiteral("1001"));
    EXPECT_TRUE(f->Command1[3]->isEnabled());
    klick(f, "Ändern");
    // Typed and then cancelled with "Schließen": the chart must show the stored 15 for January and
    // not this 99.
    f->KontoTabelle.SetValue(1, 4, cv(99));
    f->TDBGrid2_AfterUpdate(0);
    klick(f, "Schließen");
    f->Command1_Click(3);
    // A heading row and twelve months, so row 1 is January.
    ASSERT_EQ(tabelle.size(), 13u);
    EXPECT_EQ(vb::CStr(tabelle[0][3]), QStringLiteral("Budget"));
    EXPECT_EQ(vb::CStr(tabelle[1][0]), QStringLiteral("Januar"));
    EXPECT_EQ(vb::CCur(tabelle[1][1]), c(40));
    EXPECT_EQ(vb::CCur(tabelle[1][3]), c(15));
    EXPECT_EQ(rest, (QStringList{QStringLiteral("Konten"), QStringLiteral("-1"), QStringLiteral("Alle;Soll;Haben;Budget"),
                                 QStringLiteral("1001 Konto 1001 2024")}));

    sql(QStringLiteral("INSERT INTO Kunden (Nr, Suchname, BTX) VALUES (1, 'Brandt', 'info@brandt.de')"));
    StammMaske* k = oeffnen(2001);
    // The customer has an address, yet the button is still off here;
    // DatensatzSchalterSetzen(false) below turns it on.
    EXPECT_FALSE(k->Command1[6]->isEnabled());
    QString adresse;
    EmailAnKundeZeigen = [&](StammMaske&, const QString& a) { adresse = a; };
    k->DatensatzSchalterSetzen(false);
    EXPECT_TRUE(k->Command1[6]->isEnabled());
    k->Command1_Click(6);
    EXPECT_EQ(adresse, QStringLiteral("info@brandt.de"));
}

// A year change with a changed account number saves the record first, with
// its year values under the new number, and stays in edit mode.
TEST_F(StammJahreswerte, JahreswechselMitNeuerKontonummer) {
    konto(QStringLiteral("1001"), QStringLiteral("A"));
    werte(QStringLiteral("1001"), 2024, {{"Monat01Soll", cv(40)}});
    StammMaske* f = aufKonto(QStringLiteral("1001"));
    klick(f, "Ändern");
    // With the number changed, the year values cannot be stored under 1001 any more. The year
    // change therefore asks first and, on Yes, saves the whole record.
    tippen(f->TDBText1[0], vb::Variant(QStringLiteral("1011")));
    f->Budget->setValue(vb::Variant(70.0));
    schirm->antworte(knopf::vbYes);
    f->Command1_Click(0);
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Die Konto-Nr wurde geändert!")));
    EXPECT_TRUE(f->Bearbeitung);
    EXPECT_EQ(f->Wertejahr, 2023);
    // The edit goes on, so the number to compare with must move to 1011; otherwise the next save
    // would take the record as renumbered again.
    EXPECT_EQ(f->AlteKontoNr, QStringLiteral("1011"));
    EXPECT_EQ(kw(QStringLiteral("Budget"), QStringLiteral("1011")), QStringLiteral("70"));
    // The January debit was never typed, yet it has to follow the account to its new number.
    EXPECT_EQ(kw(QStringLiteral("Monat01Soll"), QStringLiteral("1011")), QStringLiteral("40"));
    // Answering No keeps the year and the number as typed.
    tippen(f->TDBText1[0], vb::Variant(QStringLiteral("1012")));
    schirm->antworte(knopf::vbNo);
    // After No nothing moves: the year stays 2023 and the field still holds 1012.
    f->Command1_Click(1);
    EXPECT_EQ(f->Wertejahr, 2023);
    EXPECT_TRUE(f->Bearbeitung);
    EXPECT_EQ(vb::CStr(ui::GebundenerWert(f->TDBText1[0])), QStringLiteral("1012"));
}

// A failed write of the year values rolls the save back and edit mode stays.
TEST_F(StammJahreswerte, FehlerRolltZurueck) {
    konto(QStringLiteral("1001"), QStringLiteral("A"));
    // A row with nothing but its key: the other station needs a row to lock.
    werte(QStringLiteral("1001"), 2024, {});
    StammMaske* f = aufKonto(QStringLiteral("1001"));
    klick(f, "Ändern");
    // The name belongs to Konten and the budget to Kontenwerte. One save writes both tables, so a
    // failure in the second must also undo the first.
    tippen(f->TDBText1[1], vb::Variant(QStringLiteral("Neuer Name")));
    f->Budget->setValue(vb::Variant(10.0));
    // The row is held by another station.
    const QString pfad = daten->mandantPfad(1);
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Kontenwerte WHERE KontoNr = '1001'"),
                                            dao::dbOpenDynaset, 0, dao::dbPessimistic);
        // With pessimistic locking the lock is held from Edit on. "gesperrt" is reported once it
        // stands, and warten keeps it until the parent has tried its save; CancelUpdate then lets
        // go without changing the row.
        rs.Edit();
        k.melden("gesperrt");
        k.warten();
        rs.CancelUpdate();
    });
    // The save must not start before the lock is in place, or it would simply succeed.
    ASSERT_EQ(kind.hoeren(), "gesperrt");
    klick(f, "Neu");
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_TRUE(f->Bearbeitung);
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Fehler beim Speichern der Daten!\rNr: ")));
    // The old name shows that the write to Konten was taken back as well.
    EXPECT_EQ(wert(QStringLiteral("SELECT Bezeichnung FROM Konten WHERE KontoNr = '1001'")), QStringLiteral("Konto 1001"));
    EXPECT_EQ(kw(QStringLiteral("Budget")), QStringLiteral("<Null>"));
}

// Takes over the helpers for tools and typing and adds those for templates. The schedule is grid 1
// of TDBGrid2, with Zeitplan as the array behind it.
class StammDauerbuchung : public StammJahreswerte {
protected:
    void vorlage(int nr) {
        sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext) VALUES (%1, 'Miete %1')").arg(nr));
    }
    void zeile(int nr, int monat, int tag) {
        sql(QStringLiteral("INSERT INTO Dauerbuchungen (VorlagenNr, Monat, Tag) VALUES (%1, %2, %3)").arg(nr).arg(monat).arg(tag));
    }
    // Gives the stored rows as month.day in sorted order, for example "3.15 4.10", and an empty
    // text when the template has none.
    QString zeilen(int nr) {
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT Monat, Tag FROM Dauerbuchungen WHERE VorlagenNr = %1 ORDER BY Monat, Tag").arg(nr),
            dao::dbOpenSnapshot);
        QStringList n;
        for (; !rs.Eof(); rs.MoveNext()) n << vb::CStr(rs.Wert(0)) + u'.' + vb::CStr(rs.Wert(1));
        return n.join(u' ');
    }
    // Works as aufKonto does, for templates: the search runs in a clone and the window follows by
    // bookmark.
    StammMaske* aufVorlage(int nr) {
        StammMaske* f = oeffnen(3);
        dao::Recordset rs = f->Data1->Recordset().Clone();
        rs.FindFirst(QStringLiteral("Nr = %1").arg(nr));
        EXPECT_FALSE(rs.NoMatch());
        f->Data1->BookmarkSetzen(rs.Bookmark());
        return f;
    }
    // Types a row into the schedule's new row and leaves it.
    static bool zeileTippen(StammMaske* f, const vb::Variant& monat, const vb::Variant& tag) {
        // Grid rows count from 0, so Zeilenzahl() is the index of the new row below the last one.
        // The second cell goes to the current row, asked for again after the first write. A false
        // result means that the row was refused and is still open.
        ui::TDBGrid& g = *f->TDBGrid2[1];
        g.setAktuelleZeile(g.Zeilenzahl());
        g.zellwertSetzen(g.Zeilenzahl(), 0, monat);
        g.zellwertSetzen(g.AktuelleZeile(), 1, tag);
        return g.Update();
    }
};

// Typed rows are held until the save; cancel leaves the table as it was.
TEST_F(StammDauerbuchung, AbbruchUndUmnummerierung) {
    vorlage(1);
    vorlage(2);
    zeile(1, 3, 15);
    zeile(2, 5, 1);
    StammMaske* f = aufVorlage(1);
    klick(f, "Ändern");
    ASSERT_TRUE(f->ZeitplanGehalten);
    EXPECT_TRUE(zeileTippen(f, vb::Variant(4.0), vb::Variant(10.0)));
    // Accepted by the grid but not yet in the table: 4.10 is held back until the save.
    EXPECT_EQ(zeilen(1), QStringLiteral("3.15"));
    klick(f, "Schließen");
    EXPECT_FALSE(f->Bearbeitung);
    EXPECT_EQ(zeilen(1), QStringLiteral("3.15"));
    EXPECT_EQ(f->TDBGrid2[1]->Zeilenzahl(), 1);

    // A renumbered template takes its rows to the final number.
    klick(f, "Ändern");
    EXPECT_TRUE(zeileTippen(f, vb::Variant(4.0), vb::Variant(10.0)));
    // The save must move the stored 3.15 and add the held 4.10, both under 7, and leave template 2
    // alone.
    tippen(f->TDBNumber1[1], vb::Variant(7.0));
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    EXPECT_EQ(zeilen(1), QString());
    EXPECT_EQ(zeilen(7), QStringLiteral("3.15 4.10"));
    EXPECT_EQ(zeilen(2), QStringLiteral("5.1"));

    // A refused save (the number is taken) touches nobody's rows.
    klick(f, "Ändern");
    EXPECT_TRUE(zeileTippen(f, vb::Variant(6.0), vb::Variant(1.0)));
    // Number 2 belongs to the other template. Rows written before that check would end up in its
    // schedule.
    tippen(f->TDBNumber1[1], vb::Variant(2.0));
    klick(f, "Neu");
    EXPECT_TRUE(f->Bearbeitung);
    EXPECT_EQ(zeilen(2), QStringLiteral("5.1"));
    EXPECT_EQ(zeilen(7), QStringLiteral("3.15 4.10"));
}

// A new template renumbered before its save writes its rows under the final
// number; rows already stored under the offered number are not its own.
TEST_F(StammDauerbuchung, NeueVorlageUnterEndgueltigerNummer) {
    vorlage(1);
    StammMaske* f = aufVorlage(1);
    // Pressed while browsing, so it starts a new template; the same tool at the end of the test
    // saves it. The number offered is 2, as 1 is taken.
    klick(f, "Neu");
    ASSERT_TRUE(f->NeuerDatensatz);
    EXPECT_EQ(f->AlteVorlagenNr, 2);
    zeile(2, 9, 9);  // orphans under the offered number
    EXPECT_TRUE(zeileTippen(f, vb::Variant(1.0), vb::Variant(31.0)));
    tippen(f->TDBNumber1[1], vb::Variant(8.0));
    tippen(f->TDBText1[3], vb::Variant(QStringLiteral("Neu")));
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    for (const auto& m : schirm->meldungen) ADD_FAILURE() << m.text.toStdString();
    // Just the typed row goes to 8. The 9.9 under 2 was there without this template and must
    // neither move nor vanish.
    EXPECT_EQ(zeilen(8), QStringLiteral("1.31"));
    EXPECT_EQ(zeilen(2), QStringLiteral("9.9"));
}

// The twelve-row button adds only months without a row.
TEST_F(StammDauerbuchung, ZwoelfMonateZweimal) {
    vorlage(1);
    zeile(1, 3, 15);
    StammMaske* f = aufVorlage(1);
    klick(f, "Ändern");
    // Two answers, one for each of the two clicks below.
    schirm->antworte(knopf::vbYes).antworte(knopf::vbYes);
    f->Command1_Click(5);
    f->Command1_Click(5);
    // The first click adds eleven rows because March has one, the second adds none.
    EXPECT_EQ(f->Zeitplan.Count(1), 12);
    klick(f, "Neu");
    // Added months get day 1, while March keeps its 15.
    EXPECT_EQ(zeilen(1), QStringLiteral("1.1 2.1 3.15 4.1 5.1 6.1 7.1 8.1 9.1 10.1 11.1 12.1"));
}

// Month and day must give a date of some year; otherwise the row stays open.
TEST_F(StammDauerbuchung, MonatUndTag) {
    vorlage(1);
    const vb::Variant leer = vb::Variant::Null();
    struct Fall { const char* name; vb::Variant monat, tag; bool gut; };
    // The day is checked against its month: 31 April exists in no year. 29 February is accepted
    // because leap years have it, 30 February is not.
    const Fall faelle[] = {
        {"Monat 0", vb::Variant(0.0), vb::Variant(1.0), false},   {"Monat 13", vb::Variant(13.0), vb::Variant(1.0), false},
        {"Monat leer", leer, vb::Variant(1.0), false},            {"Tag leer", vb::Variant(2.0), leer, false},
        {"31. April", vb::Variant(4.0), vb::Variant(31.0), false}, {"30. Februar", vb::Variant(2.0), vb::Variant(30.0), false},
        {"29. Februar", vb::Variant(2.0), vb::Variant(29.0), true}, {"31. Dezember", vb::Variant(12.0), vb::Variant(31.0), true},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        StammMaske* f = aufVorlage(1);
        klick(f, "Ändern");
        // Makes sure that the last message read below comes from this case.
        schirm->meldungen.clear();
        EXPECT_EQ(zeileTippen(f, fall.monat, fall.tag), fall.gut);
        if (!fall.gut) {
            EXPECT_TRUE(f->TDBGrid2[1]->DataChanged());
            // The save is refused as long as the row is open.
            klick(f, "Neu");
            EXPECT_TRUE(f->Bearbeitung);
            ASSERT_FALSE(schirm->meldungen.empty());
            EXPECT_EQ(schirm->meldungen.back().text,
                      QStringLiteral("Monat und Tag ergeben kein gültiges Datum!\r\rBitte korrigieren Sie die Eingabe!"));
            // Drops the refused row; as long as it is open, the save that follows would be refused
            // again.
            f->TDBGrid2[1]->CancelUpdate();
        }
        klick(f, "Neu");
        EXPECT_FALSE(f->Bearbeitung);
        // A refused row leaves nothing behind, a good one is stored exactly as typed.
        EXPECT_EQ(zeilen(1), fall.gut ? vb::CStr(fall.monat) + u'.' + vb::CStr(fall.tag) : QString());
        sql(QStringLiteral("DELETE FROM Dauerbuchungen"));
        delete f;
        fenster.clear();
    }
}

// The keys of the schedule: Shift+Delete, the multi-row delete, F6, Escape.
TEST_F(StammDauerbuchung, Tasten) {
    vorlage(1);
    for (int m = 1; m <= 4; ++m) zeile(1, m, m);
    StammMaske* f = aufVorlage(1);
    klick(f, "Ändern");
    ui::TDBGrid& g = *f->TDBGrid2[1];
    ASSERT_EQ(g.Zeilenzahl(), 4);
    // Shift+Delete deletes the current row only, whatever is selected.
    g.setAktuelleZeile(1);
    // Marks the first and third row while the second is current, so a delete that went by the
    // selection would take the wrong ones.
    g.SelBookmarks().Add(g.RowBookmark(0));
    g.SelBookmarks().Add(g.RowBookmark(2));
    int taste = ui::vbKeyDelete;
    f->TDBGrid2_KeyDown(1, taste, ui::vbShiftMask);
    // The key code is passed by reference; 0 marks the key as used up, so the grid does not act on
    // it again.
    EXPECT_EQ(taste, 0);
    EXPECT_EQ(f->Zeitplan.Count(1), 3);
    // Month 2 is gone, so the second row of the array, which counts from 1, now holds month 3.
    EXPECT_EQ(vb::CStr(f->Zeitplan.Value(2, 0)), QStringLiteral("3"));
    // Error 6159 with three rows selected: all three go, no message.
    g.SelBookmarks().Clear();
    for (long z = 1; z <= 3; ++z) g.SelBookmarks().Add(ui::ArrayLesezeichen(z));
    // Starts as "show the message"; the handler must change it to "ignore" through the reference.
    int antwort = ui::dbgResponseDisplay;
    emit g.Error(6159, antwort);
    EXPECT_EQ(antwort, ui::dbgResponseIgnore);
    EXPECT_EQ(f->Zeitplan.Count(1), 0);
    // F6 copies the cell above.
    EXPECT_TRUE(zeileTippen(f, vb::Variant(5.0), vb::Variant(7.0)));
    g.setAktuelleZeile(g.Zeilenzahl());
    g.setCol(1);
    // Begins a second row with its month alone; F6 in column 1 then fetches the day 7 from the row
    // typed before.
    g.zellwertSetzen(g.Zeilenzahl(), 0, vb::Variant(6.0));
    taste = ui::vbKeyF6;
    f->TDBGrid2_KeyDown(1, taste, 0);
    EXPECT_EQ(taste, 0);
    EXPECT_EQ(vb::CStr(g.Columns(1).Value()), QStringLiteral("7"));
    // Escape with a change drops it; without one it cancels the edit.
    taste = ui::vbKeyEscape;
    // The open row takes the first Escape and the edit goes on. With nothing left to drop, the
    // second one ends the edit.
    f->TDBGrid2_KeyDown(1, taste, 0);
    EXPECT_FALSE(g.DataChanged());
    EXPECT_TRUE(f->Bearbeitung);
    taste = ui::vbKeyEscape;
    f->TDBGrid2_KeyDown(1, taste, 0);
    EXPECT_FALSE(f->Bearbeitung);
    // All deletions and the typed row existed in the held schedule only, so after the cancel the
    // four stored rows are unchanged.
    EXPECT_EQ(zeilen(1), QStringLiteral("1.1 2.2 3.3 4.4"));
}

}  // namespace
