// Editing grid cells in place: input length, completion from the column's
// drop-down, an emptied cell as Null, and a window's control as the cell
// editor of bound and unbound columns.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/dao/Dao.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/GridQuelle.h"
#include "platform/ui/TabellenArray.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Konvertierung.h"

using namespace ui;
using vb::Variant;

namespace {

class GridZelleditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = dao::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("zellen.mdb")));
        db.Execute(QStringLiteral("CREATE TABLE Journal (LfdNr LONG, Konto TEXT(10), Buchungstext TEXT(20), "
                                  "Brutto CURRENCY)"));
        db.Execute(QStringLiteral("INSERT INTO Journal VALUES (1, '1000', 'Miete', 100)"));
        db.Execute(QStringLiteral("INSERT INTO Journal VALUES (2, '1200', 'Porto', 5)"));
        rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Journal ORDER BY LfdNr"), dao::dbOpenDynaset);
        grid = f.neu<TDBGrid>();
        grid->setDataSource(rs);
        // An unbound column at the end, as the journal's computed ones.
        grid->Columns().Add(grid->Columns().Count()).setCaption(QStringLiteral("Einnahme"));
        f.zeigen();
        grid->setFocus();
    }
    void TearDown() override {
        rs = dao::Recordset();
        db = dao::Database();
        dao::DBEngine::Workspaces(0).Close();
    }

    // Opens the cell editor of a column in the current row.
    QLineEdit* bearbeiten(int col) {
        grid->setCol(col);
        grid->setEditActive(true);
        QApplication::processEvents();
        return grid->ansicht()->zelle()->editor();
    }
    QString gespeichert(const QString& sql) {
        dao::Recordset r = db.OpenRecordset(sql, dao::dbOpenSnapshot);
        return r.Eof() ? QStringLiteral("<keine>") : r.Wert(0).istNull() ? QStringLiteral("<Null>") : vb::CStr(r.Wert(0));
    }

    QTemporaryDir dir;
    Testformular f;
    dao::Database db;
    dao::Recordset rs;
    TDBGrid* grid = nullptr;
};

}  // namespace

TEST_F(GridZelleditorTest, EingabelaengeUndGeleerteZelleAlsNull) {
    grid->Columns(1).setDataWidth(10);
    grid->Columns(2).setConvertEmptyCell(true);
    grid->setAktuelleZeile(0);
    QLineEdit* e = bearbeiten(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->maxLength(), 10);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("123456789012345"));
    EXPECT_EQ(e->text(), QStringLiteral("1234567890"));
    grid->setEditActive(false);

    // Emptied: Null, not an empty text.
    e = bearbeiten(2);
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    grid->setEditActive(false);
    EXPECT_TRUE(grid->Columns(2).Value().istNull());
    ASSERT_TRUE(grid->Update());
    EXPECT_EQ(gespeichert(QStringLiteral("SELECT Konto FROM Journal WHERE LfdNr = 1")), QStringLiteral("1234567890"));
    EXPECT_EQ(gespeichert(QStringLiteral("SELECT Buchungstext FROM Journal WHERE LfdNr = 1")), QStringLiteral("<Null>"));
}

TEST_F(GridZelleditorTest, ErgaenzungAusDerAuswahlliste) {
    TabellenArray konten(0, 2, 0, 1);
    const char* k[][2] = {{"1000", "Kasse"}, {"1200", "Bank"}, {"1210", "Postbank"}};
    for (int i = 0; i < 3; ++i) {
        konten.SetValue(i, 0, Variant(QString::fromUtf8(k[i][0])));
        konten.SetValue(i, 1, Variant(QString::fromUtf8(k[i][1])));
    }
    auto* dd = new TDBDropDown(&f.fenster);
    dd->setArray(&konten);
    dd->setListField(QStringLiteral("0"));
    dd->Anhaengen(grid, 1);
    EXPECT_EQ(grid->Columns(1).DropDown(), dd);
    grid->setAktuelleZeile(1);

    // Without the switch typed text stays as typed.
    QLineEdit* e = bearbeiten(1);
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("12"));
    EXPECT_EQ(e->text(), QStringLiteral("12"));
    grid->CancelUpdate();

    grid->Columns(1).setAutoCompletion(true);
    e = bearbeiten(1);
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("12"));
    // The completed part is selected, so the caret stands after what was typed.
    EXPECT_EQ(e->text(), QStringLiteral("1200"));
    EXPECT_EQ(grid->SelStart(), 2);
    EXPECT_EQ(grid->SelLength(), 2);
    EXPECT_EQ(grid->SelText(), QStringLiteral("00"));
    QTest::keyClicks(e, QStringLiteral("1"));
    EXPECT_EQ(e->text(), QStringLiteral("1210"));
    EXPECT_EQ(grid->SelStart(), 3);
    // Deleting the completed part does not bring it back.
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), QStringLiteral("121"));
    // No entry begins with it: as typed.
    QTest::keyClicks(e, QStringLiteral("9"));
    EXPECT_EQ(e->text(), QStringLiteral("1219"));
    grid->setEditActive(false);
    EXPECT_EQ(grid->Columns(1).Text(), QStringLiteral("1219"));
    grid->CancelUpdate();
    dd->Loesen();
    EXPECT_EQ(grid->Columns(1).DropDown(), nullptr);
}

TEST_F(GridZelleditorTest, SteuerelementDesFenstersAlsZelleditor) {
    auto* betrag = new Zahlenfeld(&f.fenster);
    betrag->setAllowNull(true);
    auto* einnahme = new Zahlenfeld(&f.fenster);
    einnahme->setAllowNull(true);
    grid->Columns(3).setEditor(betrag);
    grid->Columns(4).setEditor(einnahme);
    EXPECT_FALSE(betrag->isVisible());
    grid->setAktuelleZeile(1);

    // The control sits in the cell, shows the cell's value and writes back what is typed.
    bearbeiten(3);
    ASSERT_TRUE(betrag->isVisible());
    EXPECT_TRUE(grid->ansicht()->viewport()->isAncestorOf(betrag));
    const QRect zelle = grid->ansicht()->visualRect(grid->ansicht()->model()->index(1, 3));
    EXPECT_TRUE(zelle.intersects(QRect(betrag->mapTo(grid->ansicht()->viewport(), QPoint(0, 0)), betrag->size())));
    EXPECT_EQ(vb::CDbl(betrag->Value()), 5.0);
    ASSERT_NE(grid->ansicht()->zelle()->editor(), nullptr);
    QLineEdit* zeile = betrag->zeile();
    zeile->selectAll();
    QTest::keyClicks(zeile, QStringLiteral("12,5"));
    QTest::keyClick(zeile, Qt::Key_Return);
    QApplication::processEvents();
    // Back where it came from once the editing ends.
    EXPECT_FALSE(betrag->isVisible());
    EXPECT_EQ(betrag->parentWidget(), &f.fenster);
    EXPECT_FALSE(grid->EditActive());
    EXPECT_EQ(vb::CStr(grid->Columns(3).Value()), QStringLiteral("12,5"));

    // Tab goes on to the next cell and its control; an unbound column keeps
    // what was typed for the row, and the window reads it before the row
    // is written.
    bearbeiten(3);
    QTest::keyClick(betrag->zeile(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(grid->Col(), 4);
    ASSERT_TRUE(einnahme->isVisible());
    EXPECT_FALSE(betrag->isVisible());
    einnahme->zeile()->selectAll();
    QTest::keyClicks(einnahme->zeile(), QStringLiteral("7"));
    QTest::keyClick(einnahme->zeile(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(vb::CDbl(grid->Columns(4).Value()), 7.0);
    Variant gelesen;
    QObject::connect(grid, &TDBGrid::BeforeUpdate, [&](int&) { gelesen = grid->Columns(4).Value(); });
    ASSERT_TRUE(grid->Update());
    EXPECT_EQ(vb::CDbl(gelesen), 7.0);
    EXPECT_EQ(gespeichert(QStringLiteral("SELECT Brutto FROM Journal WHERE LfdNr = 2")), QStringLiteral("12,5"));
    EXPECT_FALSE(grid->DataChanged());

    // Escape drops the typing.
    bearbeiten(3);
    betrag->zeile()->selectAll();
    QTest::keyClicks(betrag->zeile(), QStringLiteral("99"));
    QTest::keyClick(betrag->zeile(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(grid->DataChanged());
    EXPECT_EQ(betrag->parentWidget(), &f.fenster);

    // Typed into the grid while no cell is edited: the first key opens the
    // control and is its first character, not lost on the way.
    grid->setCol(3);
    grid->ansicht()->setFocus();
    QApplication::processEvents();
    for (const char c : {'4', '2', ',', '5'}) QTest::keyClick(QApplication::focusWidget(), c);
    ASSERT_TRUE(betrag->isVisible());
    EXPECT_EQ(betrag->zeile()->text(), QStringLiteral("42,5"));
    QTest::keyClick(betrag->zeile(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(vb::CStr(grid->Columns(3).Value()), QStringLiteral("42,5"));
    grid->CancelUpdate();
}

TEST(GridZaehlung, ErsterBildschirmVorDerGenauenZeilenzahl) {
    testApp();
    QTemporaryDir dir;
    {
        dao::Database db = dao::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("zaehlen.mdb")));
        db.Execute(QStringLiteral("CREATE TABLE Journal (LfdNr LONG, Buchungstext TEXT(20))"));
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                            "INSERT INTO Journal (LfdNr, Buchungstext) SELECT i, 'Buchung ' || i FROM n");
        db.Execute(QStringLiteral("CREATE TABLE Klein (LfdNr LONG)"));
        db.Execute(QStringLiteral("INSERT INTO Klein VALUES (1)"));
        for (int fall = 0; fall < 3; ++fall) {
            SCOPED_TRACE(fall);
            const QString sql = fall == 2 ? QStringLiteral("SELECT * FROM Klein")
                                          : QStringLiteral("SELECT * FROM Journal ORDER BY LfdNr");
            dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenDynaset);
            TDBGrid g;
            g.resize(400, 300);
            g.setZaehlungNachAnzeige(true);
            int bekannt = 0;
            QObject::connect(&g, &TDBGrid::ZeilenzahlBekannt, [&] { ++bekannt; });
            g.setDataSource(rs);
            if (fall == 2) {
                // Fewer rows than the first count: exact at once.
                EXPECT_FALSE(g.ZeilenzahlVorlaeufig());
                EXPECT_EQ(g.ansicht()->model()->rowCount(), 1);
                continue;
            }
            ASSERT_TRUE(g.ZeilenzahlVorlaeufig());
            EXPECT_EQ(g.ansicht()->model()->rowCount(), 2 * RecordsetQuelle::Seitengroesse);
            (void)g.grab();
            EXPECT_EQ(g.Zelltext(0, 1), QStringLiteral("Buchung 1"));
            EXPECT_LE(g.geholteZeilen(), RecordsetQuelle::Seitengroesse);
            if (fall == 0) {
                // Queued after the handler that bound it.
                QApplication::processEvents();
            } else {
                // Going to a row beyond the first count needs the exact one now.
                g.setAktuelleZeile(999);
                EXPECT_EQ(g.AktuelleZeile(), 999);
                QApplication::processEvents();
            }
            EXPECT_FALSE(g.ZeilenzahlVorlaeufig());
            EXPECT_EQ(g.ansicht()->model()->rowCount(), 1000);
            EXPECT_EQ(g.Zeilenzahl(), 1000);
            EXPECT_EQ(bekannt, 1);
            EXPECT_EQ(g.Zelltext(999, 1), QStringLiteral("Buchung 1000"));
        }
    }
    dao::DBEngine::Workspaces(0).Close();
}

TEST_F(GridZelleditorTest, FolgtJedemNeuenDatensatzDerDatensteuerungUndAusrichtungInDerMarkiertenZeile) {
    Datensteuerung daten;
    TDBGrid g;
    g.setDataSource(&daten);
    for (const char* sql : {"SELECT * FROM Journal WHERE LfdNr = 1", "SELECT * FROM Journal", "SELECT * FROM Journal WHERE LfdNr = 2"}) {
        daten.setRecordset(db.OpenRecordset(QString::fromLatin1(sql), dao::dbOpenDynaset));
        EXPECT_EQ(g.Zeilenzahl(), QByteArray(sql).contains("=") ? 1 : 2) << sql;
    }
    EXPECT_EQ(g.Zelltext(0, 2), QStringLiteral("Porto"));
    // A right-aligned column stays right-aligned in the highlighted current row.
    g.setMarqueeStyle(dbgHighlightRow);
    g.Columns(2).setAlignment(dbgRight);
    g.setAktuelleZeile(0);
    EXPECT_EQ(g.Zellstil(0, 2).Alignment, dbgRight);
}
