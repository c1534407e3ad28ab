/*
 * Drives the combo box, the list and the grid's drop-down with simulated keys and checks text,
 * bound value, selection and signals. The combo tests share a fixture in which rows go from a
 * temporary database through a data control into the combo, so the tests call Refresh on the data
 * control after changing rows with SQL. The list and drop-down tests fill their rows from arrays
 * in memory instead. Counters captured by the signal handlers tell a change made by the user from
 * one made by code.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/dao/DaoTestHilfe.h"
#include "platform/ui/Combo.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Liste.h"
#include "platform/ui/TabellenArray.h"
#include "platform/ui/Tastencode.h"

using namespace ui;
using dao::DBEngine;
using vb::Variant;

namespace {

// Gives each test its own database, form and combo. The combo shows Name and is bound to Nr, so
// picking Möller gives the text "Möller" and the bound text "12".
class Combo_ : public ::testing::Test {
protected:
    void SetUp() override {
        db = DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("kunden.mdb")));
        daotest::tabelleAnlegen(db, QStringLiteral("Kunden"), QStringLiteral("Nr,10,10;Name,10,40"));
        // The names are close on purpose: Müller and Mueller must stay two different entries,
        // Maier and Meyer part only at the second letter, and Straße tests ß against ss.
        const char* zeilen[][2] = {{"10", "Müller"}, {"11", "Mueller"}, {"12", "Möller"}, {"13", "Maier"},
                                   {"14", "Öztürk"}, {"15", "Straße"}, {"16", "Meyer"}};
        for (const auto& z : zeilen)
            db.Execute(QStringLiteral("INSERT INTO Kunden (Nr, Name) VALUES ('%1', '%2')")
                           .arg(QString::fromUtf8(z[0]), QString::fromUtf8(z[1])));
        daten = new Datensteuerung(&f.fenster);
        daten->Database = db;
        // The order by Nr fixes the row positions that the key tests count on: 12 is row 2, 13 is
        // row 3, 14 is row 4.
        daten->RecordSource = QStringLiteral("SELECT Nr, Name FROM Kunden ORDER BY Nr");
        daten->RecordsetType = dao::dbOpenSnapshot;
        combo = f.neu<TDBCombo>();
        combo->setRowSource(daten);
        daten->Refresh();
        combo->setListField(QStringLiteral("Name"));
        combo->setBoundColumn(QStringLiteral("Nr"));
        f.zeigen();
    }
    // Runs before the members are destroyed, so the workspace is closed while the temporary folder
    // still exists.
    void TearDown() override { DBEngine::Workspaces(0).Close(); }

    // Empties the field and types the text as key presses, so completion runs after each letter as
    // it does for a user. Setting the text in one go would skip the steps in between.
    void neuTippen(const QString& text) {
        Testformular::fokus(combo);
        combo->zeile()->selectAll();
        QTest::keyClick(combo->zeile(), Qt::Key_Delete);
        tippen(combo->zeile(), text);
    }

    // Declared first and therefore destroyed last, after the form and the database handle that use
    // the folder.
    QTemporaryDir m_dir;
    Testformular f;
    dao::Database db;
    Datensteuerung* daten = nullptr;
    TDBCombo* combo = nullptr;
};

}  // namespace

// Each case gives the typed text, the completed text, the bound number and the selection. The
// selection covers what the completion added: "mü" becomes "Müller" with the caret after 2 letters
// and the 4 letters "ller" selected, so the next key replaces them.
TEST_F(Combo_, TippenErgaenztZumErstenEintragMitUmlauten) {
    ASSERT_EQ(combo->Columns().Count(), 2);
    struct Fall {
        const char* getippt;
        const char* text;
        const char* bound;
        int selStart, selLength;
    };
    // The entry's own spelling replaces the typed case, as "MÖ" shows. The ß takes one or two
    // typed s: "stras" and "strass" both end at position 5 with "e" selected, and "strasse"
    // reaches position 6 with nothing left to select. In "mx" the m first completes to Müller,
    // then the x replaces "üller" and no entry fits.
    const Fall faelle[] = {
        {"mü", "Müller", "10", 2, 4},
        {"MÖ", "Möller", "12", 2, 4},
        {"mue", "Mueller", "11", 3, 4},
        {"ö", "Öztürk", "14", 1, 5},
        {"stras", "Straße", "15", 5, 1},
        {"strass", "Straße", "15", 5, 1},
        {"me", "Meyer", "16", 2, 3},
        {"strasse", "Straße", "15", 6, 0},
        {"mx", "Mx", "", 2, 0},  // the M is the completion's
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.getippt);
        neuTippen(QString::fromUtf8(fall.getippt));
        EXPECT_EQ(combo->Text().toStdString(), fall.text);
        EXPECT_EQ(combo->BoundText().toStdString(), fall.bound);
        EXPECT_EQ(combo->SelStart(), fall.selStart);
        EXPECT_EQ(combo->SelLength(), fall.selLength);
    }
    // Backspace takes the completion away instead of completing again.
    neuTippen(QStringLiteral("mü"));
    // Only the selected "ller" goes. The capital M from the entry stays, and as "Mü" is no entry
    // the bound text is empty.
    QTest::keyClick(combo->zeile(), Qt::Key_Backspace);
    EXPECT_EQ(combo->Text(), QStringLiteral("Mü"));
    EXPECT_EQ(combo->BoundText(), QString());
}

// Runs one unknown name through the ways it can end: refused, added to the list by the handler, or
// kept as free text once the limit is off.
TEST_F(Combo_, NichtInDerListe) {
    combo->setLimitToList(true);
    std::vector<QString> gemeldet;
    bool aufnehmen = false;
    // The handler can add the missing entry itself. It has to insert the row and refresh the
    // source before it sets retry to -1, because the combo then looks for the text again and must
    // find it. With retry left alone the text is refused.
    QObject::connect(combo, &TDBCombo::NotInList, [&](QString& neu, int& retry) {
        gemeldet.push_back(neu);
        if (aufnehmen) {
            db.Execute(QStringLiteral("INSERT INTO Kunden (Nr, Name) VALUES ('20', '%1')").arg(neu));
            daten->Refresh();
            retry = -1;
        }
    });
    neuTippen(QStringLiteral("Zänker"));
    EXPECT_EQ(combo->BoundText(), QString());
    f.weg();
    ASSERT_EQ(gemeldet.size(), 1u);
    EXPECT_EQ(gemeldet[0], QStringLiteral("Zänker"));
    EXPECT_EQ(combo->Text(), QString());  // refused: no entry, no text
    // A refused text leaves null as the value, not an empty string.
    EXPECT_TRUE(combo->gebundenerWert().istNull());

    aufnehmen = true;
    neuTippen(QStringLiteral("Zänker"));
    f.weg();
    ASSERT_EQ(gemeldet.size(), 2u);
    EXPECT_EQ(combo->Text(), QStringLiteral("Zänker"));
    // The bound number comes from the row the handler has just inserted, which proves the second
    // look-up saw the refreshed list.
    EXPECT_EQ(combo->BoundText(), QStringLiteral("20"));

    // An entry typed in other case is the entry; no question.
    neuTippen(QStringLiteral("MAIER"));
    f.weg();
    EXPECT_EQ(gemeldet.size(), 2u);
    EXPECT_EQ(combo->BoundText(), QStringLiteral("13"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Maier"));

    // Without LimitToList a free text stays and is the value.
    combo->setLimitToList(false);
    neuTippen(QStringLiteral("Xaver"));
    f.weg();
    EXPECT_EQ(gemeldet.size(), 2u);
    EXPECT_EQ(combo->Text(), QStringLiteral("Xaver"));
    EXPECT_EQ(combo->gebundenerWert().textWert(), QStringLiteral("Xaver"));
}

// Follows one combo through arrow keys, a key handler, the open list and sizes given in twips. The
// steps build on each other: each starts from the row the one before left current.
TEST_F(Combo_, TastenListeUndWerte) {
    int wechsel = 0, geschlossen = 0;
    QObject::connect(combo, &TDBCombo::ItemChange, [&] { ++wechsel; });
    QObject::connect(combo, &TDBCombo::Close, [&] { ++geschlossen; });
    combo->setBoundText(QStringLiteral("12"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Möller"));
    EXPECT_EQ(wechsel, 0);  // from code
    Testformular::fokus(combo);
    // Down in the closed combo moves from 12 to the next row, 13, and counts as a change by the
    // user, so ItemChange fires here but not for setBoundText above.
    QTest::keyClick(combo->zeile(), Qt::Key_Down);
    EXPECT_EQ(combo->BoundText(), QStringLiteral("13"));
    EXPECT_EQ(wechsel, 1);
    int gesehen = 0;
    // The key code is passed by reference, and a handler that sets it to 0 swallows the key, so
    // the row stays at 13. The connection is kept so that this handler can be removed before the
    // list is tested.
    auto v = QObject::connect(combo, &TDBCombo::KeyDown, [&](int& k, int) {
        gesehen = k;
        if (k == vbKeyDown) k = 0;
    });
    QTest::keyClick(combo->zeile(), Qt::Key_Down);  // consumed by the handler
    EXPECT_EQ(gesehen, int(vbKeyDown));
    EXPECT_EQ(combo->BoundText(), QStringLiteral("13"));
    QObject::disconnect(v);

    // With seven entries the limit of four takes effect. The height must hold the header and four
    // rows but not a fifth; the band leaves room for a frame.
    combo->setMaxDropDownItems(4);
    QTest::keyClick(combo->zeile(), Qt::Key_F4);
    ASSERT_TRUE(combo->IsOpen());
    const int zeile = combo->liste()->zeilenhoehePixel();
    const int kopf = combo->liste()->ansicht()->kopf()->sizeHint().height();
    EXPECT_GE(combo->liste()->height(), kopf + 4 * zeile);
    EXPECT_LT(combo->liste()->height(), kopf + 5 * zeile);
    // The list opens on the combo's entry: Maier is the fourth row, counted from 0. Down then
    // moves to row 4, Öztürk, and Return takes it and closes the list once.
    EXPECT_EQ(combo->liste()->AktuelleZeile(), 3);
    QTest::keyClick(combo->liste()->ansicht(), Qt::Key_Down);
    QTest::keyClick(combo->liste()->ansicht(), Qt::Key_Return);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(geschlossen, 1);
    EXPECT_EQ(combo->Text(), QStringLiteral("Öztürk"));
    EXPECT_TRUE(combo->DataChanged());

    // Hidden and sized columns, list width.
    combo->Columns(QStringLiteral("Nr")).setVisible(false);
    // Sizes are given in twips, 15 to the pixel here: 3000 / 15 = 200 for the list and 450 / 15 =
    // 30 for the edit height.
    combo->setListWidth(3000);
    combo->OpenCombo();
    EXPECT_EQ(combo->liste()->width(), 200);
    combo->CloseCombo();
    combo->setEditHeight(450);
    EXPECT_EQ(combo->height(), 30);
}

// Checks marking by Space and jumping by letters on five rows held in an array, with numbers 100
// to 104 in column 0 and names in column 1.
TEST(Liste, LeertasteMarkiertUndBuchstabenSpringen) {
    Testformular f;
    // The bounds are inclusive: rows 0 to 4, columns 0 to 1.
    TabellenArray a(0, 4, 0, 1);
    const char* namen[] = {"Ähre", "Bank", "Bär", "Kasse", "Konto"};
    for (int i = 0; i < 5; ++i) {
        a.SetValue(i, 0, Variant(int32_t(100 + i)));
        a.SetValue(i, 1, Variant(QString::fromUtf8(namen[i])));
    }
    auto* l = f.neu<TDBList>();
    l->setArray(&a);
    // With an array as source, a column is named by its number written as text.
    l->setListField(QStringLiteral("1"));
    l->setBoundColumn(QStringLiteral("0"));
    l->setMultiSelect(dbgMultiSelectSimple);
    f.zeigen();
    l->ansicht()->setFocus();
    int fenster = 0;
    // Counts Space in KeyDown to show that the handler sees the key even though the list uses it
    // for marking.
    QObject::connect(l, &TDBGrid::KeyDown, [&](int& k, int) {
        if (k == vbKeySpace) ++fenster;
    });
    l->setBoundText(QStringLiteral("101"));
    EXPECT_EQ(l->Text(), QStringLiteral("Bank"));
    // Space marks row 1, Bank; Down goes to row 2, Bär, and the second Space marks that too. The
    // marks count from 0, so Item(1) is the bookmark of row 2.
    QTest::keyClick(l->ansicht(), Qt::Key_Space);
    QTest::keyClick(l->ansicht(), Qt::Key_Down);
    QTest::keyClick(l->ansicht(), Qt::Key_Space);
    EXPECT_EQ(fenster, 2);
    ASSERT_EQ(l->SelBookmarks().Count(), 2);
    EXPECT_EQ(l->SelBookmarks().Item(1), ArrayLesezeichen(2));
    QTest::keyClick(l->ansicht(), Qt::Key_Space);  // again: unmarked
    EXPECT_EQ(l->SelBookmarks().Count(), 1);
    // Ähre lies above the current row Bär, so the letter search is not limited to the rows below.
    tippen(l->ansicht(), QStringLiteral("ä"));
    EXPECT_EQ(l->BoundText(), QStringLiteral("100"));
    // The letters count together: "k" alone fits Kasse first, only "ko" leads to Konto.
    tippen(l->ansicht(), QStringLiteral("ko"));
    EXPECT_EQ(l->Text(), QStringLiteral("Konto"));
}

// Ties a drop-down to column 0 of a grid: it opens on the row matching the cell, and Return writes
// the picked row's text into the cell while Escape leaves the cell alone.
TEST(DropDown, AnEinerGridspalte) {
    Testformular f;
    TabellenArray konten(0, 2, 0, 1);
    const char* k[][2] = {{"1000", "Kasse"}, {"1200", "Bank"}, {"4400", "Erlöse"}};
    for (int i = 0; i < 3; ++i) {
        konten.SetValue(i, 0, Variant(QString::fromUtf8(k[i][0])));
        konten.SetValue(i, 1, Variant(QString::fromUtf8(k[i][1])));
    }
    TabellenArray buchungen(0, 1, 0, 1);
    buchungen.SetValue(0, 0, Variant(QStringLiteral("1200")));
    buchungen.SetValue(0, 1, Variant(12.5));
    auto* grid = f.neu<TDBGrid>();
    grid->setArray(&buchungen);
    auto* dd = new TDBDropDown(&f.fenster);
    dd->setArray(&konten);
    dd->setListField(QStringLiteral("0"));
    dd->resize(200, 120);
    dd->Anhaengen(grid, 0);
    EXPECT_TRUE(grid->Columns(0).Button());
    f.zeigen();
    int offen = 0, zu = 0, wechsel = 0;
    QObject::connect(dd, &TDBDropDown::DropDownOpen, [&] { ++offen; });
    QObject::connect(dd, &TDBDropDown::DropDownClose, [&] { ++zu; });
    QObject::connect(dd, &TDBDropDown::RowChange, [&] { ++wechsel; });
    // The drop-down starts from the current cell, so row and column are set first. The signal is
    // emitted directly in place of a mouse click on the button.
    grid->setAktuelleZeile(0);
    grid->setCol(0);
    emit grid->ButtonClick(0);
    ASSERT_TRUE(dd->IsOpen());
    EXPECT_EQ(offen, 1);
    EXPECT_EQ(dd->Text(), QStringLiteral("1200"));
    EXPECT_EQ(dd->gewaehlteZeile(), ArrayLesezeichen(1));
    QTest::keyClick(dd->ansicht(), Qt::Key_Down);
    // RowChange was connected before opening, so a count of 1 shows that finding row 1 for "1200"
    // on opening did not fire it; only the Down key did.
    EXPECT_EQ(wechsel, 1);
    EXPECT_EQ(dd->Text(), QStringLiteral("4400"));
    QTest::keyClick(dd->ansicht(), Qt::Key_Return);
    EXPECT_FALSE(dd->IsOpen());
    EXPECT_EQ(zu, 1);
    EXPECT_EQ(grid->Columns(0).Text(), QStringLiteral("4400"));
    // A cell text that no row has: nothing picked; Down picks the first row shown.
    grid->Columns(0).setValue(Variant(QStringLiteral("9999")));
    dd->Oeffnen();
    EXPECT_TRUE(dd->gewaehlteZeile().isEmpty());
    QTest::keyClick(dd->ansicht(), Qt::Key_Down);
    EXPECT_EQ(dd->gewaehlteZeile(), ArrayLesezeichen(0));
    // Row 0 is picked at this point, yet Escape drops it and the cell keeps "9999".
    QTest::keyClick(dd->ansicht(), Qt::Key_Escape);
    EXPECT_EQ(grid->Columns(0).Text(), QStringLiteral("9999"));
    // Size from code, in twips.
    dd->setBreite(4500);
    dd->setHoehe(1800);
    EXPECT_EQ(dd->width(), 300);
    EXPECT_EQ(dd->height(), 120);
}

TEST_F(Combo_, LangeListeFindetGebundeneWerteWieDerSuchlauf) {
    // A long list looks bound values up through an index after the first
    // look-up; the results equal the scan's, also after the list changed.
    daotest::tabelleAnlegen(db, QStringLiteral("Viele"), QStringLiteral("Nr,10,10;Name,10,40"));
    // Row 150 gets the number 20 instead of 1150, so 20 must be found in the middle of the list
    // and 1150 must not be found at all.
    for (int i = 0; i < 200; ++i)
        db.Execute(QStringLiteral("INSERT INTO Viele (Nr, Name) VALUES ('%1', 'Name %2')").arg(i == 150 ? 20 : 1000 + i).arg(i));
    daten->RecordSource = QStringLiteral("SELECT Nr, Name FROM Viele");
    daten->Refresh();
    struct Fall {
        const char* wert;
        const char* text;  // "" when not in the list
    };
    // Covers the first and last row, rows between and two misses. The second "1000" asks for a
    // known value again right after a miss.
    const Fall faelle[] = {{"1000", "Name 0"}, {"1199", "Name 199"}, {"1077", "Name 77"}, {"20", "Name 150"},
                           {"9999", ""},       {"1000", "Name 0"},   {"1150", ""}};
    // Runs the cases twice, so that each value is also asked for when earlier look-ups have
    // already taken place.
    const auto pruefen = [&] {
        for (int runde = 0; runde < 2; ++runde)
            for (const Fall& fall : faelle) {
                SCOPED_TRACE(fall.wert);
                combo->setBoundText(QString::fromUtf8(fall.wert));
                EXPECT_EQ(combo->Text(), QString::fromUtf8(fall.text));
                // A value that is not in the list does not stay behind as bound text; it becomes
                // empty.
                EXPECT_EQ(combo->BoundText(), fall.text[0] ? QString::fromUtf8(fall.wert) : QString());
            }
    };
    pruefen();
    // Same count, other rows: a doubled value gives its first row, a moved one its new row.
    db.Execute(QStringLiteral("UPDATE Viele SET Nr = '1077' WHERE Nr = '1010'"));
    // Two rows now hold 1077, so the name is needed to change only the earlier one. An index kept
    // from before would still answer "Name 77" instead of "Erster".
    db.Execute(QStringLiteral("UPDATE Viele SET Name = 'Erster' WHERE Nr = '1077' AND Name = 'Name 10'"));
    // The number 20 disappears and 1010 moves from row 10 to row 150. The list still has 200 rows,
    // so its length does not show that it changed.
    db.Execute(QStringLiteral("UPDATE Viele SET Nr = '1010', Name = 'Neu' WHERE Nr = '20'"));
    daten->Refresh();
    for (const auto& [wert, text] : {std::pair{"1077", "Erster"}, std::pair{"1010", "Neu"}, std::pair{"20", ""}, std::pair{"1199", "Name 199"}}) {
        SCOPED_TRACE(wert);
        for (int runde = 0; runde < 2; ++runde) {
            combo->setBoundText(QString::fromUtf8(wert));
            EXPECT_EQ(combo->Text(), QString::fromUtf8(text));
        }
    }
}
