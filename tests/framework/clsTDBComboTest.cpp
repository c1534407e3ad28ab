/*
 * Tests two wrappers, one for a combo box and one for a drop-down attached to a grid cell, both
 * fed from an accounts table. The fixture builds a temporary client database and a window, points
 * the program-wide settings at them and restores the settings afterwards. The tests enter data
 * through real key events, emitted signals or direct handler calls, then check the SQL, the
 * displayed and bound text, the list and the stored layouts. Search list, table designer, message
 * boxes and menus are replaced by callbacks or queued answers, so nothing waits for a user.
 */
#include <QApplication>
#include <QLineEdit>
#include <cstdlib>
#include <QTest>
#include <QVBoxLayout>

#include "EingabeUmgebung.h"
#include "core/Mandant.h"
#include "framework/GridAllgemein.h"
#include "framework/clsTDBCombo.h"
#include "framework/clsTDBDropDown.h"
#include "platform/dao/DaoTestHilfe.h"
#include "platform/ui/Farben.h"
#include "platform/ui/GridLayoutDatei.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TabellenArray.h"
#include "platform/ui/Tastencode.h"

using vb::Variant;

namespace {

// The IIF turns a missing name into an empty string; adding Null with + would make the whole
// display text Null. The blank at the end belongs to the query and shows up again in the expected
// SQL.
const QString Kontenabfrage = QStringLiteral(
    "SELECT Konten.*, (KontoNr + ' ' + IIF(ISNULL(Bezeichnung), '', Bezeichnung)) AS KontoNrBezeichnung FROM Konten ");

// A client database with accounts, a window with a combo over them.
class Wrapper : public EingabeTest {
protected:
    // The global database and row limit are remembered before they are replaced, so TearDown can
    // put them back for other tests.
    void SetUp() override {
        EingabeTest::SetUp();
        m_vorherDb = AktiverMandant().MandantDatenbank;
        m_vorherZeilen = Optionen().MaximalZeilenSuchlisten;
        // A small limit, so that forty accounts are enough to exceed it.
        Optionen().MaximalZeilenSuchlisten = 15;
        db = dao::DBEngine::CreateDatabase(pfad(QStringLiteral("TLDN001.MDB")));
        daotest::tabelleAnlegen(db, QStringLiteral("Konten"),
                                QStringLiteral("KontoNr,10,10;Bezeichnung,10,40;Kontoart,10,20;Saldo,5,0;Notiz,12,0"));
        AktiverMandant().MandantDatenbank = db;
        fenster = std::make_unique<QWidget>();
        auto* l = new QVBoxLayout(fenster.get());
        // Created with the window as parent, like the combo and the line edit: Qt deletes them
        // with the window, so these pointers need no delete of their own.
        daten = new ui::Datensteuerung(fenster.get());
        combo = new ui::TDBCombo(fenster.get());
        l->addWidget(combo);
        // A second field behind the combo, which gives the focus somewhere to go when Return
        // leaves the combo or a test takes the focus away.
        danach = new QLineEdit(fenster.get());
        l->addWidget(danach);
    }
    void TearDown() override {
        // The tests install lambdas here that capture their local variables by reference. They
        // must be gone before another test runs, as those locals no longer exist.
        SuchlisteF5Zeigen = nullptr;
        Gridumgebung().TabellenDesigner = nullptr;
        // Destroys the widgets as well, so daten, combo and danach must not be used after this
        // line. It comes before the global database is switched back.
        fenster.reset();
        AktiverMandant().MandantDatenbank = m_vorherDb;
        Optionen().MaximalZeilenSuchlisten = m_vorherZeilen;
        EingabeTest::TearDown();
    }
    // Adds accounts as pairs of number and name; kind and balance are the same for all of them.
    // Quotes in a name are doubled for the SQL literal, so O'Neill is written as O''Neill.
    void konten(std::initializer_list<std::pair<const char*, const char*>> liste) {
        for (const auto& [nr, name] : liste)
            db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart, Saldo) VALUES ('%1', '%2', 'Bestand', -5)")
                           .arg(QString::fromUtf8(nr), QString(QString::fromUtf8(name)).replace(u'\'', QStringLiteral("''"))));
    }
    // Connects the wrapper with the values shared by most tests: KontoNr is the bound value,
    // KontoNrBezeichnung the text shown, and the layout is stored as KontenCombo. The last two
    // numbers are the background without and with the focus. With markieren set, an entry that is
    // not found gets a visible note.
    void einrichten(bool markieren = false, const QString& bedingung = {}) {
        w.theCombo(combo, daten, Kontenabfrage, QStringLiteral("KontoNr"), QStringLiteral("ASC"),
                   QStringLiteral("KontenCombo"), 1, QStringLiteral("KontoNr"), QStringLiteral("KontoNrBezeichnung"),
                   QStringLiteral("Konto wählen"), {}, bedingung, true, markieren, 0xFFFFFF, 0xC0FFFF);
        combo->setLimitToList(true);
    }
    // Makes the window the active one and handles the resulting events; without an active window
    // setFocus would not give the combo the real keyboard focus.
    void zeigen() {
        fenster->show();
        fenster->activateWindow();
        QApplication::setActiveWindow(fenster.get());
        QApplication::processEvents();
    }
    void fokus() {
        combo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Read from the file on each call, so a test sees saves and removals made in the meantime.
    QStringList gespeicherteLayouts() const { return ui::gridlayout::Namen(TabellenLayoutDatei()); }

    dao::Database db;
    std::unique_ptr<QWidget> fenster;
    ui::Datensteuerung* daten = nullptr;
    ui::TDBCombo* combo = nullptr;
    QLineEdit* danach = nullptr;
    // A member, not a child of the window: it is destroyed with the fixture, after TearDown has
    // already removed the combo.
    clsTDBCombo w;
    dao::Database m_vorherDb;
    int16_t m_vorherZeilen = 0;
};

}  // namespace

// Checks the SQL built at set-up and the length of the list, which follows the number of records
// up to the limit from the options.
TEST_F(Wrapper, EinrichtungZeilenzahlUndAbfrage) {
    konten({{"1000", "Kasse"}, {"1200", "Bank"}, {"4400", "Erlöse"}});
    einrichten(false, QStringLiteral("Kontoart = 'Bestand'"));
    // The condition is put in brackets before the sort order is added. Two blanks stand before
    // WHERE, as the query brings its own.
    EXPECT_EQ(w.letzteAbfrage(), Kontenabfrage + QStringLiteral(" WHERE (Kontoart = 'Bestand') ORDER BY KontoNr ASC"));
    EXPECT_EQ(w.Datensatzanzahl(), 3);
    EXPECT_EQ(combo->MaxDropDownItems(), 3);
    EXPECT_EQ(combo->BoundColumn(), QStringLiteral("KontoNr"));
    EXPECT_TRUE(combo->AlternatingRowStyle());
    EXPECT_EQ(combo->EditBackColor(), QColor(255, 255, 255));
    // The default columns of the account kind; the layout is not stored yet.
    ASSERT_NE(combo->Columns().Item(QStringLiteral("Bezeichnung")), nullptr);
    EXPECT_TRUE(combo->Columns(QStringLiteral("Bezeichnung")).Visible());
    EXPECT_FALSE(gespeicherteLayouts().contains(QStringLiteral("KontenCombo")));
    // The bound value is the number alone, the visible text the computed column, so setting 1200
    // shows "1200 Bank".
    combo->setBoundText(QStringLiteral("1200"));
    EXPECT_EQ(combo->Text(), QStringLiteral("1200 Bank"));

    // Adds 2000 to 2036 to the three accounts above, which makes 40. The temporary strings live
    // until the end of the full expression, so the char pointers stay valid during the call.
    for (int i = 0; i < 37; ++i) konten({{qPrintable(QString::number(2000 + i)), "Konto"}});
    w.theComboNeuSelektion({});
    EXPECT_EQ(w.Datensatzanzahl(), 40);
    // All 40 records are counted, but the list shows no more than the 15 set in SetUp.
    EXPECT_EQ(combo->MaxDropDownItems(), 15);
    EXPECT_EQ(combo->Text(), QStringLiteral("1200 Bank"));  // the entry stays
    // A condition without a match must give a list of length 0 and not keep the earlier 15.
    w.theComboNeuSelektion(QStringLiteral("KontoNr = 'keins'"));
    EXPECT_EQ(combo->MaxDropDownItems(), 0);
}

// The list is as wide as its visible columns plus 350, but not wider than the limit that follows
// from the available width.
TEST_F(Wrapper, ListenbreiteAusDenSichtbarenSpalten) {
    konten({{"1000", "Kasse"}});
    einrichten();
    ui::GridColumns& s = combo->Columns();
    while (s.Count() > 0) s.Remove(0);
    struct Fall {
        std::vector<std::pair<double, bool>> spalten;
        double breite;
    };
    // The first case is 2000 + 3000 + 350 = 5350, as the hidden 5000 does not count. The second
    // would be 12350 and is cut to 9000. The third is 500 + 350 = 850.
    const Fall faelle[] = {
        {{{2000, true}, {3000, true}, {5000, false}}, 5350},
        {{{4000, true}, {4000, true}, {4000, true}}, 9000},
        {{{500, true}}, 850},
    };
    for (const auto& f : faelle) {
        while (s.Count() > 0) s.Remove(0);
        for (const auto& [breite, sichtbar] : f.spalten) {
            ui::Column& c = s.Add(s.Count());
            c.setWidth(breite);
            c.setVisible(sichtbar);
        }
        // The second argument is the available width; 10000 leads to the limit of 9000 seen in the
        // second case and read back at the end.
        w.theComboResize(QFont(QStringLiteral("Sans"), 9), 10000);
        EXPECT_DOUBLE_EQ(combo->ListWidth(), f.breite);
    }
    EXPECT_FLOAT_EQ(w.MaximaleListenbreite(), 9000);
}

// Sorting from the list's header must change only the order: the list stays open, the chosen entry
// stays chosen, and the new order is saved with the layout.
TEST_F(Wrapper, KopfklickSortiertUndBehaeltDenEintrag) {
    konten({{"1000", "Kasse"}, {"1200", "Bank"}, {"4400", "Erlöse"}});
    einrichten();
    zeigen();
    fokus();
    combo->setBoundText(QStringLiteral("1200"));
    w.pCombo_ItemChange();
    combo->OpenCombo();
    // The indexes are taken once at the start; the clicks sort rows and do not move columns.
    const int nr = combo->Columns(QStringLiteral("KontoNr")).ColIndex();
    const int name = combo->Columns(QStringLiteral("Bezeichnung")).ColIndex();
    struct Klick {
        int spalte;
        const char* richtung;
        const char* erste;  // the first row after it
    };
    // The set-up already sorts by KontoNr ascending, so the first click on it turns to descending
    // and puts 4400 on top. A change to the name starts ascending with Bank (1200), and the next
    // click brings Kasse (1000) first.
    const Klick klicks[] = {{nr, "DESC", "4400"}, {nr, "ASC", "1000"}, {name, "ASC", "1200"}, {name, "DESC", "1000"}};
    for (const auto& k : klicks) {
        emit combo->HeadClick(k.spalte);
        EXPECT_EQ(w.SortRichtung().toStdString(), k.richtung);
        EXPECT_EQ(combo->liste()->boundText(0).toStdString(), k.erste);
        EXPECT_TRUE(combo->IsOpen());
        EXPECT_EQ(combo->BoundText(), QStringLiteral("1200"));
        EXPECT_EQ(combo->Columns(k.spalte).HeadingStyle(),
                  QString::fromUtf8(k.richtung) == QLatin1String("ASC") ? QStringLiteral("Aufsteigend")
                                                                        : QStringLiteral("Absteigend"));
    }
    EXPECT_TRUE(gespeicherteLayouts().contains(QStringLiteral("KontenCombo")));
    // A memo column, or design mode: nothing changes, nothing is saved.
    ui::gridlayout::Entfernen(TabellenLayoutDatei(), QStringLiteral("KontenCombo"));
    // Kept to compare later: if any of the refused clicks had sorted, the query text would differ.
    // The layout entry was removed just above, so a save would show too.
    const QString abfrage = w.letzteAbfrage();
    ui::Column& notiz = combo->Columns().Add(combo->Columns().Count());
    notiz.setDataField(QStringLiteral("Notiz"));
    emit combo->HeadClick(notiz.ColIndex());
    // Selecting columns is only allowed in design mode, so this switch stands for it here.
    combo->setAllowColSelect(true);
    emit combo->HeadClick(nr);
    combo->setAllowColSelect(false);
    // A column whose field the layout file names but the query has not.
    ui::Column& fremd = combo->Columns().Add(combo->Columns().Count());
    fremd.setDataField(QStringLiteral("KontoNr; DROP TABLE Konten"));
    emit combo->HeadClick(fremd.ColIndex());
    EXPECT_EQ(w.letzteAbfrage(), abfrage);
    EXPECT_FALSE(gespeicherteLayouts().contains(QStringLiteral("KontenCombo")));
    // The saved layout is what the next set-up loads.
    emit combo->HeadClick(nr);
    // A second wrapper with its own combo and data control has nothing in common with the first
    // except the layout name, so what they share must come from the file.
    clsTDBCombo zweiter;
    ui::TDBCombo anderer(fenster.get());
    ui::Datensteuerung andereDaten;
    zweiter.theCombo(&anderer, &andereDaten, Kontenabfrage, QStringLiteral("KontoNr"), QStringLiteral("ASC"),
                     QStringLiteral("KontenCombo"), 1, QStringLiteral("KontoNr"),
                     QStringLiteral("KontoNrBezeichnung"), {});
    EXPECT_EQ(zweiter.SortRichtung(), w.SortRichtung());
    // The count includes the two columns added by hand above, which went into the layout with the
    // last save.
    EXPECT_EQ(anderer.Columns().Count(), combo->Columns().Count());
}

// F5 opens the search list with the current entry as preset, F3 with the typed characters. A
// recording callback stands in for the list, and the bookmark it returns decides whether the entry
// changes.
TEST_F(Wrapper, SuchlisteMitF5UndF3) {
    konten({{"1000", "Kasse"}, {"1200", "Bank"}, {"1800", "Privat"}});
    daten->Database = db;
    einrichten();
    zeigen();
    std::vector<SuchlisteF5Angaben> auftraege;
    dao::Lesezeichen antwort;
    // Captures both variables by reference, so setting antwort later in the test changes what the
    // next call returns. An empty bookmark means that the user cancelled.
    SuchlisteF5Zeigen = [&](const SuchlisteF5Angaben& a) {
        auftraege.push_back(a);
        return antwort;
    };
    fokus();
    combo->setBoundText(QStringLiteral("1000"));
    combo->OpenCombo();
    // Passed as a variable because the handler sets a key it has dealt with to 0.
    int f5 = 116;
    w.pCombo_KeyUp(f5, 0);
    ASSERT_EQ(auftraege.size(), 1u);
    EXPECT_FALSE(combo->IsOpen());  // closed before the search list shows
    EXPECT_EQ(f5, 0);
    EXPECT_EQ(auftraege[0].SuchFeld, QStringLiteral("KontoNr"));
    EXPECT_EQ(auftraege[0].SQLText, Kontenabfrage);
    EXPECT_EQ(auftraege[0].VorgabeSuchRec.textWert(), QStringLiteral("1000"));
    EXPECT_EQ(auftraege[0].F3SuchText, QString());
    EXPECT_EQ(auftraege[0].StammArt, 1);
    // The list searches where the combo's rows come from (the linked
    // database under the direct link).
    EXPECT_FALSE(daten->Database.Name().isEmpty());
    EXPECT_EQ(auftraege[0].SuchDatenbank.Name(), daten->Database.Name());
    EXPECT_EQ(combo->BoundText(), QStringLiteral("1000"));  // cancelled: as it was
    // Choosing a record in the search list's recordset makes it the entry.
    dao::Recordset rs = auftraege[0].RecSet;
    // The accounts are sorted by number, so the last record is 1800.
    rs.MoveLast();
    antwort = rs.Bookmark();
    // The first call left f5 at 0, so it is set again; in C++ the assignment yields the variable
    // itself, which the handler can write to.
    w.pCombo_KeyUp(f5 = 116, 0);
    EXPECT_EQ(combo->BoundText(), QStringLiteral("1800"));
    // F3 after two typed characters: those two are the search text.
    antwort.clear();
    // With everything selected, the first typed character replaces the old entry instead of being
    // added to it.
    combo->zeile()->selectAll();
    QTest::keyClicks(combo->zeile(), QStringLiteral("12"));
    // Typing 12 is completed to the first match, so the visible text is longer than what was
    // typed; F3 must pass on only the typed part.
    EXPECT_EQ(combo->Text(), QStringLiteral("1200 Bank"));
    int f3 = 114;
    w.pCombo_KeyUp(f3, 0);
    // The two F5 calls came first, so the F3 request is the third one, at index 2.
    ASSERT_EQ(auftraege.size(), 3u);
    EXPECT_EQ(auftraege[2].F3SuchText, QStringLiteral("12"));
    EXPECT_EQ(auftraege[2].VorgabeSuchRec.textWert(), QString());
    EXPECT_EQ(combo->Text(), QStringLiteral("1200 Bank"));
}

// With the marker on, text that matches no account gets a note behind it, and typing has to go on
// in front of that note.
TEST_F(Wrapper, NichtVorhandenWirdMarkiert) {
    konten({{"1000", "Kasse"}, {"1200", "Bank"}});
    einrichten(true);
    zeigen();
    fokus();
    // Sends the characters singly, because completion and marker react to each key and not to the
    // finished text.
    auto tippen = [&](const QString& t) {
        for (QChar c : t) {
            QTest::keyClick(combo->zeile(), c.toLatin1());
        }
    };
    combo->zeile()->selectAll();
    tippen(QStringLiteral("10"));
    EXPECT_EQ(combo->Text(), QStringLiteral("1000 Kasse"));
    combo->zeile()->selectAll();
    tippen(QStringLiteral("109"));
    EXPECT_EQ(combo->Text(), QStringLiteral("109 <nicht vorhanden>"));
    // The cursor stands right behind the three typed characters with nothing selected. Therefore
    // the next key makes 1095 and does not land in or behind the note.
    EXPECT_EQ(combo->SelStart(), 3);
    EXPECT_EQ(combo->SelLength(), 0);
    tippen(QStringLiteral("5"));
    EXPECT_EQ(combo->Text(), QStringLiteral("1095 <nicht vorhanden>"));
    // Cleared to blanks: no bound value on the next key release.
    combo->zeile()->selectAll();
    QTest::keyClick(combo->zeile(), Qt::Key_Space);
    EXPECT_EQ(combo->BoundText(), QString());
    // With the marker off nothing is appended.
    clsTDBCombo ohne;
    ui::TDBCombo c2(fenster.get());
    ui::Datensteuerung d2;
    // The optional arguments are left out, so this combo runs with the marker's default, which is
    // off.
    ohne.theCombo(&c2, &d2, Kontenabfrage, QStringLiteral("KontoNr"), QStringLiteral("ASC"), QStringLiteral("K2"), 1,
                  QStringLiteral("KontoNr"), QStringLiteral("KontoNrBezeichnung"), {});
    c2.setLimitToList(true);
    c2.show();
    c2.setFocus();
    QApplication::processEvents();
    for (char c : {'1', '0', '9'}) QTest::keyClick(c2.zeile(), c);
    EXPECT_EQ(c2.Text(), QStringLiteral("109"));
}

// Goes through the life of the focus: entering sets help text and colour, Down opens or steps,
// Return moves on. A refresh at the end must not disturb the entry.
TEST_F(Wrapper, TastenFokusFarbeUndAuffrischen) {
    konten({{"1000", "Kasse"}, {"1200", "Bank"}});
    einrichten();
    zeigen();
    fokus();
    EXPECT_EQ(m_oberflaeche.hilfetexte.back(), QStringLiteral("Konto wählen"));
    EXPECT_EQ(combo->EditBackColor(), ui::VbFarbe(0xC0FFFF));
    // Down on an empty closed combo opens the list without choosing.
    QTest::keyClick(combo->zeile(), Qt::Key_Down);
    EXPECT_TRUE(combo->IsOpen());
    EXPECT_EQ(combo->BoundText(), QString());
    combo->CloseCombo();
    QApplication::processEvents();  // the test platform activates every window shown, popups too
    // Opening the list took the activation away from the window, and without it the following keys
    // would not be handled as in a focused field.
    QApplication::setActiveWindow(fenster.get());
    fokus();
    combo->setBoundText(QStringLiteral("1000"));
    QTest::keyClick(combo->zeile(), Qt::Key_Down);  // with a value: the next entry
    EXPECT_EQ(combo->BoundText(), QStringLiteral("1200"));
    QTest::keyClick(combo->zeile(), Qt::Key_Return);
    QApplication::processEvents();
    // Return acts like Tab here and hands the focus to the next field, which also brings back the
    // colour for the unfocused state.
    EXPECT_TRUE(danach->hasFocus());
    EXPECT_EQ(combo->EditBackColor(), QColor(255, 255, 255));
    // A refresh keeps the entry and the changed state.
    combo->setDataChanged(false);
    // Changes the record directly in the database, past the combo, so the new name can appear only
    // through the refresh below.
    db.Execute(QStringLiteral("UPDATE Konten SET Bezeichnung = 'Bank neu' WHERE KontoNr = '1200'"));
    w.theComboDataRefresh(true);
    EXPECT_EQ(combo->BoundText(), QStringLiteral("1200"));
    EXPECT_FALSE(combo->DataChanged());
    // Rows count from 0 and are sorted by number, so row 1 is account 1200.
    EXPECT_EQ(combo->liste()->listText(1), QStringLiteral("1200 Bank neu"));
}

// While the context menu's action is still running, another right click must be ignored, or the
// designer would be opened from within itself.
TEST_F(Wrapper, MenueSperrtEinenZweitenRechtsklick) {
    konten({{"1000", "Kasse"}});
    einrichten();
    zeigen();
    int designer = 0;
    // Stands in for the designer and raises the second right click from inside the call, while the
    // first one is still being handled.
    Gridumgebung().TabellenDesigner = [&](ui::TDBGrid&, const QString& name) {
        ++designer;
        EXPECT_EQ(name, QStringLiteral("KontenCombo"));
        emit combo->MouseUp(2, 0, 10, 10);  // a second right click meanwhile
    };
    ui::AntwortSkript skript;
    // Queues the first menu entry, the designer. Only one answer is provided, as only one menu may
    // open.
    skript.popup(0);
    emit combo->MouseUp(2, 0, 10, 10);
    EXPECT_EQ(designer, 1);
    // No answer is left over, so the menu of the first click really was shown and used this one.
    EXPECT_EQ(skript.offeneAntworten(), 0);
    // The second entry turns on design mode, which shows in columns that can be selected and
    // moved.
    skript.popup(1);
    emit combo->MouseUp(2, 0, 10, 10);
    EXPECT_TRUE(combo->AllowColSelect());
    EXPECT_TRUE(combo->AllowColMove());
}

// The drop-down has no text field of its own: it reads its preset from the grid cell it is
// attached to and writes the choice back there. The test covers size, saving of the layout, keys,
// search list and sorting in turn, and later parts build on the state left by earlier ones.
TEST_F(Wrapper, DropDownGroesseTastenUndSuche) {
    konten({{"1000", "Kasse"}, {"1200", "Bank"}, {"1300", "O'Neill"}, {"1400", "Post"}, {"1500", "Zoll"}});
    ui::TabellenArray zeilen(0, 0, 0, 1);
    zeilen.SetValue(0, 0, Variant(QStringLiteral("1200")));
    auto* grid = new ui::TDBGrid(fenster.get());
    fenster->layout()->addWidget(grid);
    grid->setArray(&zeilen);
    auto* dd = new ui::TDBDropDown(fenster.get());
    // Attaches the list to the grid's column 0, the cell that the F5 part below reads and fills.
    dd->Anhaengen(grid, 0);
    daten->Database = db;
    clsTDBDropDown d;
    d.theCombo(dd, daten, Kontenabfrage, QStringLiteral("KontoNr"), QStringLiteral("ASC"), QStringLiteral("KontenDD"),
               1, QStringLiteral("KontoNr"), {}, grid);
    zeigen();
    d.theComboResize(QFont(QStringLiteral("Sans"), 9), 10000);
    EXPECT_NEAR(dd->Hoehe(), 7.5 * dd->RowHeight(), 15);
    // Widths: the limit is 0.8 of 9500.
    while (dd->Columns().Count() > 0) dd->Columns().Remove(0);
    // 8000 is above the column limit of 7600 and is cut to it, while 1000 stays. The list is then
    // 7600 + 1000 + 350 = 8950 wide.
    for (double b : {8000.0, 1000.0}) dd->Columns().Add(dd->Columns().Count()).setWidth(b);
    d.theComboResize(QFont(QStringLiteral("Sans"), 9), 10000);
    EXPECT_DOUBLE_EQ(dd->Columns(0).Width(), 7600);
    EXPECT_NEAR(dd->Breite(), 8950, 15);
    // A resize while open: fitted with 0.9 and saved when it closes; an
    // opening and closing without one saves nothing.
    dd->Oeffnen();
    dd->Schliessen();
    EXPECT_FALSE(gespeicherteLayouts().contains(QStringLiteral("KontenDD")));
    dd->Oeffnen();
    // Wider than allowed on purpose: on closing, the column is brought down to 0.9 of 9500, which
    // is 8550, and that is the width to be saved.
    dd->Columns(0).setWidth(9400);
    int abbruch = 0;
    emit dd->ColResize(0, abbruch);
    dd->Schliessen();
    EXPECT_DOUBLE_EQ(dd->Columns(0).Width(), 8550);
    EXPECT_TRUE(gespeicherteLayouts().contains(QStringLiteral("KontenDD")));
    // Removes the hand-made columns, because the sorting part below needs the query's own KontoNr
    // column.
    dd->ClearFields();
    dd->setRowSource(daten);  // the columns of the query again

    // F4 opens and closes; the key comes back as 0.
    grid->setCol(0);
    int taste = 115;
    d.theComboKeyDown(taste, 0);
    EXPECT_EQ(taste, 0);
    EXPECT_TRUE(dd->IsOpen());
    // The handler left taste at 0, so the key code is assigned again within the call.
    d.theComboKeyDown(taste = 115, 0);
    EXPECT_FALSE(dd->IsOpen());
    // F5: the cell's text as preset; a choice goes into the cell.
    std::vector<SuchlisteF5Angaben> auftraege;
    dao::Lesezeichen antwort;
    SuchlisteF5Zeigen = [&](const SuchlisteF5Angaben& a) {
        auftraege.push_back(a);
        return antwort;
    };
    d.theComboKeyDown(taste = 116, 0);
    ASSERT_EQ(auftraege.size(), 1u);
    EXPECT_EQ(auftraege[0].VorgabeSuchRec.textWert(), QStringLiteral("1200"));
    EXPECT_EQ(auftraege[0].SuchDatenbank.Name(), daten->Database.Name());
    EXPECT_EQ(grid->Columns(0).Text(), QStringLiteral("1200"));
    dao::Recordset rs = auftraege[0].RecSet;
    // The last account by number is 1500, and its number, not its name, must arrive in the cell.
    rs.MoveLast();
    antwort = rs.Bookmark();
    d.theComboKeyDown(taste = 116, 0);
    EXPECT_EQ(grid->Columns(0).Text(), QStringLiteral("1500"));

    // A header click re-sorts and finds the entry with a quote again.
    dd->setListField(QStringLiteral("Bezeichnung"));
    d.theComboDataRefresh(true);
    dd->Oeffnen();
    dd->setGewaehlteZeile(dd->quelle()->lesezeichen(2));
    // Raised by hand after the row was set, so that the wrapper takes over the entry it has to
    // find again after sorting.
    emit dd->RowChange();
    EXPECT_EQ(d.gespeicherterWert(), QStringLiteral("O'Neill"));
    const int nr = dd->Columns(QStringLiteral("KontoNr")).ColIndex();
    emit dd->HeadClick(nr);
    EXPECT_EQ(d.SortRichtung(), QStringLiteral("DESC"));
    EXPECT_EQ(dd->listText(0), QStringLiteral("Zoll"));
    EXPECT_EQ(dd->Text(), QStringLiteral("O'Neill"));
    // O'Neill is the middle one of five rows, so it has index 2 in both directions. Row 0 changing
    // to Zoll is what proves that the order was reversed.
    EXPECT_EQ(dd->gewaehlteZeile(), dd->quelle()->lesezeichen(2));
}

// Stored system colours (the masks' layouts store &H80000005 for "window")
// are the desktop's colours, in browse and edit mode alike, never the index
// read as a colour (RGB 5, 0, 0: a black field with invisible text).
TEST_F(Wrapper, SystemfarbenUebersetzt) {
    konten({{"1000", "Kasse"}});
    // Calls theCombo directly instead of einrichten, which always passes plain RGB colours. The
    // casts are needed because these values do not fit into a signed 32-bit number as written.
    w.theCombo(combo, daten, Kontenabfrage, QStringLiteral("KontoNr"), QStringLiteral("ASC"), QStringLiteral("KontenCombo"), 1,
               QStringLiteral("KontoNr"), QStringLiteral("KontoNrBezeichnung"), QStringLiteral("Konto wählen"), {}, {}, true,
               false, int32_t(0x80000005), int32_t(0x80000018));
    zeigen();
    // This colour hides the fixture's window of the same name for the rest of the test, so the
    // window has to be shown before this line.
    const QColor fenster = ui::VbFarbe(ui::FarbeUebersetzen(int32_t(0x80000005)));
    const QColor eingabe = ui::VbFarbe(ui::FarbeUebersetzen(int32_t(0x80000018)));
    EXPECT_EQ(fenster, QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(ui::VbFarbe(int32_t(0x80000005)), fenster) << "a system colour handed on as it is stored";
    // Checks that the text can be read on its background by asking for a difference in lightness
    // of more than 100 on Qt's scale from 0 to 255, which holds for light and dark desktops alike.
    const auto lesbar = [&](const char* wann) {
        const QColor grund = combo->EditBackColor(), text = combo->zeile()->palette().color(QPalette::Text);
        EXPECT_GT(std::abs(grund.lightness() - text.lightness()), 100) << wann;
    };
    danach->setFocus();  // the window gives its first field the focus when shown
    QApplication::processEvents();
    EXPECT_EQ(combo->EditBackColor(), fenster);
    lesbar("browse");
    fokus();
    EXPECT_EQ(combo->EditBackColor(), eingabe);
    lesbar("edit");
    // Leaving the field must bring back the browse colour in its translated form too, not only
    // when the combo is first shown.
    danach->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(combo->EditBackColor(), fenster);
    lesbar("after the edit");
}
