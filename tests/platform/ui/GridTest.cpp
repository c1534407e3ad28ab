/*
 * Drives a TDBGrid through its calls and simulated input and compares what it shows with what its
 * data source holds afterwards. The sources are recordsets, a data control and a TabellenArray;
 * database files lie in the fixture's temporary directory, and TearDown closes the workspace.
 * Edits are pending first: zellwertSetzen marks the row changed, and Update or leaving the row
 * writes it, unless an event handler or the engine refuses. Other tests cover cell texts and
 * styles, the left column, the filter row, saved layouts and printing. Tests without a database
 * build their columns with spaltenAnlegen and often their rows with journalFuellen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "UiUmgebung.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/GridLayoutDatei.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Konvertierung.h"

using namespace ui;
using vb::Variant;

namespace {

// A journal-like array: number, text, amount.
void journalFuellen(TabellenArray& a, int zeilen) {
    // Array rows start at 1 while grid rows start at 0, so grid row 2 shows array row 3. The tests
    // below rely on this shift when they compare cells with array values.
    a.ReDim(1, zeilen, 0, 2);
    a.SetDefaultColumnType(0, XTYPE_NUMBER);
    a.SetDefaultColumnType(2, XTYPE_CURRENCY);
    for (int i = 1; i <= zeilen; ++i) {
        a.SetValue(i, 0, Variant(int32_t(i)));
        a.SetValue(i, 1, Variant(QStringLiteral("Buchung %1").arg(i)));
        // Multiples of three become negative: with six rows the amounts are 1, 2, -3, 4, 5, -6,
        // which gives the colour test both signs.
        a.SetValue(i, 2, Variant(vb::Currency::ausGanzzahl(i % 3 == 0 ? -i : i)));
    }
}

// Typed characters, umlauts included (QTest's key clicks take ASCII only).
void tippen(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        // Qt's key codes for letters are those of the capitals, so a typed 'a' has the code of 'A'
        // while the event's text keeps the small letter.
        const int taste = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        QKeyEvent druck(QEvent::KeyPress, taste, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &druck);
        QKeyEvent los(QEvent::KeyRelease, taste, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &los);
    }
}

void spaltenAnlegen(TDBGrid& g, int anzahl) {
    for (int i = 0; i < anzahl; ++i) g.Columns().Add(i).setCaption(QStringLiteral("Spalte %1").arg(i));
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
    // Runs after the test body's own recordsets and databases are gone and before m_dir is
    // destroyed, so the database files are closed by the time their directory is removed.
    void TearDown() override { dao::DBEngine::Workspaces(0).Close(); }
    QTemporaryDir m_dir;
};

}  // namespace

// Checks that the grid reads only the pages it needs, by limits on geholteZeilen, while the count,
// bookmarks and current row stay right over half a million records.
TEST_F(GridTest, GrosserDynasetWirdNurSeitenweiseGelesen) {
    dao::Database db = dao::DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("gross.mdb")));
    dao::TableDef td = db.CreateTableDef(QStringLiteral("Journal"));
    td.Fields().Append(td.CreateField(QStringLiteral("LfdNr"), dao::dbLong));
    td.Fields().Append(td.CreateField(QStringLiteral("Buchungstext"), dao::dbText, 50));
    td.Fields().Append(td.CreateField(QStringLiteral("Betrag"), dao::dbCurrency));
    dao::Index ix = td.CreateIndex(QStringLiteral("PrimaryKey"));
    ix.SetFields(QStringLiteral("+LfdNr"));
    ix.SetPrimary(true);
    ix.SetUnique(true);
    td.Indexes().Append(ix);
    db.TableDefs().Append(td);
    constexpr long n = 500000;
    // One recursive statement fills the table, far quicker than single inserts. Currency is stored
    // as a whole number scaled by 10000, so i * 10000 is the amount i, and row n - 2 shows 499999.
    db.SqliteAusfuehren(QByteArray("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < ") +
                        QByteArray::number(qlonglong(n)) +
                        ") INSERT INTO Journal (LfdNr, Buchungstext, Betrag) SELECT i, 'Zeile ' || i, i * 10000 FROM z");

    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenDynaset);
    TDBGrid g;
    g.resize(700, 400);
    g.setDataSource(rs);
    g.show();
    QApplication::processEvents();
    ASSERT_EQ(g.Columns().Count(), 3);
    EXPECT_EQ(g.Zeilenzahl(), n);
    EXPECT_EQ(g.Zelltext(0, 0), QStringLiteral("1"));

    // To the end and back to the middle, as the scroll bar would go.
    g.ansicht()->scrollToBottom();
    QApplication::processEvents();
    g.setAktuelleZeile(n - 1);
    QApplication::processEvents();
    EXPECT_EQ(g.Columns(1).Text(), QStringLiteral("Zeile 500000"));
    EXPECT_EQ(g.Zelltext(n - 2, 2), QStringLiteral("499999"));
    g.ansicht()->verticalScrollBar()->setValue(n / 2);
    QApplication::processEvents();
    // Grid rows count from 0 and LfdNr from 1, so row 250000 must show 250001.
    EXPECT_EQ(g.Zelltext(n / 2, 0), QString::number(n / 2 + 1));
    // The limit is far below the 500000 records: jumping to the end and to the middle must not
    // read the rows in between.
    EXPECT_LT(g.geholteZeilen(), 3000) << "rows read: " << g.geholteZeilen();
    // The bound recordset stands on the grid's current row.
    EXPECT_EQ(rs.Wert(QStringLiteral("LfdNr")).ganzWert(), n);
    // A bookmark far from every page read is found again.
    rs.MoveFirst();
    // Moves on from the first record to position 123456, so the bookmark must lead the grid to the
    // row with that same zero-based index.
    rs.Move(123456);
    const GridLesezeichen lz = rs.Bookmark();
    g.setBookmark(lz);
    EXPECT_EQ(g.AktuelleZeile(), 123456);
    EXPECT_EQ(g.Bookmark(), lz);

    // Rows that changed places in the key set show in their new places,
    // the count kept and nothing read beyond them.
    ASSERT_EQ(g.Zelltext(10, 0), QStringLiteral("11"));
    dao::Recordset k = rs.Clone();
    std::vector<dao::Lesezeichen> zeilen;
    // The bookmarks are collected in the order 12, 10, 11, and Umordnen places them from position
    // 10 on. Rows 10, 11 and 12 then hold the records 13, 11 and 12.
    for (long p : {12L, 10L, 11L}) {
        k.SetAbsolutePosition(p);
        zeilen.push_back(k.Bookmark());
    }
    k.Umordnen(10, zeilen);
    // Taken before the re-read, so the limit below counts only the rows fetched because of the new
    // order, not those read earlier in the test.
    const long geholt = g.geholteZeilen();
    g.ZeilenfolgeNeuLesen();
    EXPECT_EQ(g.Zelltext(10, 0), QStringLiteral("13"));
    EXPECT_EQ(g.Zelltext(11, 0), QStringLiteral("11"));
    EXPECT_EQ(g.Zelltext(12, 1), QStringLiteral("Zeile 12"));
    EXPECT_EQ(g.Zeilenzahl(), n);
    EXPECT_LT(g.geholteZeilen() - geholt, 300);

    // A table recordset has no positions: pages are reached from its ends,
    // and reading them leaves the window's current record alone.
    dao::Recordset tabelle = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
    tabelle.Index(QStringLiteral("PrimaryKey"));
    // Ten records on from the first is LfdNr 11. The grid's reads at the far end must leave the
    // recordset there, as checked after them.
    tabelle.Move(10);
    TDBGrid t;
    t.setDataSource(tabelle);
    EXPECT_EQ(t.Zelltext(n - 1, 1), QStringLiteral("Zeile 500000"));
    // Row n - 70 has index 499930 and so LfdNr 499931, which is n - 69. It lies a little before
    // the last row, so it is reached from the end with few reads.
    EXPECT_EQ(t.Zelltext(n - 70, 0), QString::number(n - 69));
    EXPECT_EQ(tabelle.Wert(QStringLiteral("LfdNr")).ganzWert(), 11);
    EXPECT_LT(t.geholteZeilen(), 300);
}

// Position changes go both ways between the grid and the data control, and a cancelled Validate
// must leave both on the old record.
TEST_F(GridTest, FolgtDerDatensteuerungUndIhremValidate) {
    dao::Database db = dao::DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("daten.mdb")));
    db.Execute(QStringLiteral("CREATE TABLE Konten (KontoNr LONG, Bezeichnung TEXT(40))"));
    for (int i = 1; i <= 5; ++i)
        db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES (%1, 'Konto %1')").arg(i * 1000));
    Datensteuerung daten;
    daten.setRecordset(db.OpenRecordset(QStringLiteral("SELECT * FROM Konten ORDER BY KontoNr"), dao::dbOpenDynaset));
    TDBGrid g;
    g.setDataSource(&daten);
    ASSERT_EQ(g.Zeilenzahl(), 5);
    daten.MoveLast();
    EXPECT_EQ(g.AktuelleZeile(), 4);
    int abbrechen = 0;
    // Validate is called before the control moves; setting aktion to the cancel value stops the
    // move. The captured flag lets one handler first allow and later refuse.
    daten.Validate = [&](int& aktion, int&) {
        if (abbrechen) aktion = vbDataActionCancel;
    };
    g.setAktuelleZeile(1);
    EXPECT_EQ(daten.Recordset().Wert(QStringLiteral("KontoNr")).ganzWert(), 2000);
    abbrechen = 1;
    // The grid asks for row 3 and the control refuses. Once pending events are handled, the grid
    // must be back on row 1, the record with KontoNr 2000 that the control never left.
    g.setAktuelleZeile(3);
    DoEvents();
    EXPECT_EQ(g.AktuelleZeile(), 1);
    EXPECT_EQ(daten.Recordset().Wert(QStringLiteral("KontoNr")).ganzWert(), 2000);
    // A new recordset of the control is shown at once.
    abbrechen = 0;
    // Only 4000 and 5000 are above 3000, so two rows remain and the first is Konto 4000.
    daten.setRecordset(db.OpenRecordset(QStringLiteral("SELECT * FROM Konten WHERE KontoNr > 3000"), dao::dbOpenDynaset));
    EXPECT_EQ(g.Zeilenzahl(), 2);
    EXPECT_EQ(g.Zelltext(0, 1), QStringLiteral("Konto 4000"));
}

// Follows one grid through changing, refused, new and deleted records, and reads the stored result
// by separate queries.
TEST_F(GridTest, AendernAnfuegenUndLoeschenImDynaset) {
    dao::Database db = dao::DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("aendern.mdb")));
    db.Execute(QStringLiteral("CREATE TABLE Konten (KontoNr LONG, Bezeichnung TEXT(10), Saldo CURRENCY)"));
    for (int i = 1; i <= 3; ++i)
        db.Execute(QStringLiteral("INSERT INTO Konten VALUES (%1, 'Konto %1', %1)").arg(i));
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Konten ORDER BY KontoNr"), dao::dbOpenDynaset);
    TDBGrid g;
    g.setDataSource(rs);
    g.setAllowAddNew(true);
    g.setAllowDelete(true);
    ASSERT_EQ(g.ansicht()->model()->rowCount(), 4);  // the row for a new record
    // A fresh snapshot reads what the database holds, not what the grid has pending. No record
    // gives an empty string, the same as an empty text.
    auto wert = [&](const QString& sql) {
        dao::Recordset r = db.OpenRecordset(sql, dao::dbOpenSnapshot);
        return r.Eof() ? QString() : vb::CStr(r.Wert(0));
    };
    std::vector<QString> ereignisse;
    QObject::connect(&g, &TDBGrid::AfterUpdate, [&] { ereignisse.push_back(QStringLiteral("AfterUpdate")); });
    QObject::connect(&g, &TDBGrid::AfterInsert, [&] { ereignisse.push_back(QStringLiteral("AfterInsert")); });
    QObject::connect(&g, &TDBGrid::AfterDelete, [&] { ereignisse.push_back(QStringLiteral("AfterDelete")); });
    int loeschenAbbrechen = 1;
    QObject::connect(&g, &TDBGrid::BeforeDelete, [&](int& cancel) { cancel = loeschenAbbrechen; });
    int antwort = dbgResponseDisplay;
    std::vector<int> fehler;
    QObject::connect(&g, &TDBGrid::Error, [&](int nummer, int& response) {
        fehler.push_back(nummer);
        response = antwort;
    });

    // Changed rows are written when the row is left.
    g.setAktuelleZeile(1);
    // The value is given as text with a decimal comma and is only pending: DataChanged stays true
    // until the move to row 0 writes the row.
    g.zellwertSetzen(1, 2, Variant(QStringLiteral("12,75")));
    EXPECT_TRUE(g.DataChanged());
    g.setAktuelleZeile(0);
    EXPECT_FALSE(g.DataChanged());
    EXPECT_EQ(wert(QStringLiteral("SELECT Saldo FROM Konten WHERE KontoNr = 2")), QStringLiteral("12,75"));
    EXPECT_EQ(g.Zelltext(1, 2), QStringLiteral("12,75"));

    // Too long for the field: the engine refuses, the message is shown, the row stays.
    AntwortSkript skript;
    // The text has 21 characters and the field takes 10. Update returns false, Error is raised
    // once, and its display response lets skript record one message.
    g.zellwertSetzen(0, 1, Variant(QStringLiteral("viel zu lang für zehn")));
    EXPECT_FALSE(g.Update());
    ASSERT_EQ(fehler.size(), 1u);
    EXPECT_EQ(skript.meldungen().size(), 1u);
    // Drops the refused text, so that no failed change is still pending when the new record is
    // entered below.
    g.CancelUpdate();
    EXPECT_EQ(wert(QStringLiteral("SELECT Bezeichnung FROM Konten WHERE KontoNr = 1")), QStringLiteral("Konto 1"));

    // A new record in the last row.
    g.zellwertSetzen(g.Zeilenzahl(), 0, Variant(QStringLiteral("9")));
    g.zellwertSetzen(g.Zeilenzahl(), 1, Variant(QStringLiteral("Neu")));
    ASSERT_TRUE(g.Update());
    EXPECT_EQ(wert(QStringLiteral("SELECT Bezeichnung FROM Konten WHERE KontoNr = 9")), QStringLiteral("Neu"));
    EXPECT_EQ(g.Zeilenzahl(), 4);

    // Deleting asks BeforeDelete first.
    g.setAktuelleZeile(0);
    EXPECT_FALSE(g.Delete());
    EXPECT_EQ(wert(QStringLiteral("SELECT Count(*) FROM Konten")), QStringLiteral("4"));
    loeschenAbbrechen = 0;
    EXPECT_TRUE(g.Delete());
    EXPECT_EQ(wert(QStringLiteral("SELECT Count(*) FROM Konten")), QStringLiteral("3"));
    EXPECT_EQ(wert(QStringLiteral("SELECT Count(*) FROM Konten WHERE KontoNr = 1")), QStringLiteral("0"));
    // The first AfterUpdate is from leaving row 1; the new record raises AfterUpdate and then
    // AfterInsert. The refused update and the cancelled delete leave no entry, so only the
    // successful Delete adds the last one.
    EXPECT_EQ(ereignisse, (std::vector<QString>{QStringLiteral("AfterUpdate"), QStringLiteral("AfterUpdate"),
                                                QStringLiteral("AfterInsert"), QStringLiteral("AfterDelete")}));
}

TEST_F(GridTest, ZelltexteFormateWertelistenUndRoteNegativeZahlen) {
    TabellenArray a;
    journalFuellen(a, 6);
    TDBGrid g;
    spaltenAnlegen(g, 3);
    g.Columns(2).setNumberFormat(QStringLiteral("#,##0.00"));
    g.Columns(0).Values().Translate = true;
    g.Columns(0).Values().Add(Variant(int32_t(2)), QStringLiteral("zwei"));
    Style rot;
    rot.ForeColor = QColor(255, 0, 0);
    g.Columns(2).AddRegexCellStyle(dbgAllCells, rot, QStringLiteral("-"));
    g.Columns(2).AddRegexCellStyle(dbgAllCells, rot, QStringLiteral("-"));  // replaces, does not add
    g.setArray(&a);
    struct Fall {
        long zeile;
        int col;
        const char* text;
        bool rot;
    };
    // Row 1 of column 0 holds 2 and is translated to "zwei", while 1 has no entry in the value
    // list and stays as it is. Row 2 of column 2 holds -3, formatted as "-3,00", and its minus
    // sign matches the red style.
    const Fall faelle[] = {
        {0, 0, "1", false},          {1, 0, "zwei", false},       {2, 2, "-3,00", true},
        {3, 2, "4,00", false},       {5, 2, "-6,00", true},       {4, 1, "Buchung 5", false},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(g.Zelltext(f.zeile, f.col), QString::fromUtf8(f.text)) << f.zeile << "/" << f.col;
        EXPECT_EQ(g.Zellstil(f.zeile, f.col).ForeColor == QColor(255, 0, 0), f.rot) << f.zeile << "/" << f.col;
    }
    EXPECT_EQ(g.Columns(2).RegexZellstile().size(), 1u);
    EXPECT_EQ(g.Zellstil(0, 2).Alignment, dbgRight);  // currency right-aligned
    EXPECT_EQ(g.Zellstil(0, 1).Alignment, dbgLeft);
    EXPECT_EQ(g.Bookmark(), ArrayLesezeichen(1));     // array bookmark = row number
    EXPECT_EQ(g.Columns(QStringLiteral("spalte 1")).ColIndex(), 1);  // by caption, without regard to case
}

// The left column set is the one shown at the left edge, also with hidden
// columns before it (a list's hidden key column) in a grid too narrow for
// its columns.
TEST_F(GridTest, LinkeSpalteMitVerborgenenSpaltenDavor) {
    TabellenArray a;
    a.ReDim(1, 3, 0, 9);
    TDBGrid g;
    spaltenAnlegen(g, 10);
    g.setArray(&a);
    g.resize(260, 200);
    g.show();
    QApplication::processEvents();
    struct Fall {
        std::vector<int> verborgen;
        int links;
    };
    const Fall faelle[] = {{{}, 0}, {{}, 2}, {{0}, 1}, {{0}, 3}, {{0, 2}, 3}, {{1}, 4}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "links " << f.links << ", verborgen " << f.verborgen.size());
        for (int i = 0; i < 10; ++i) {
            // The grid is shared by the cases, so each one sets the visibility of every column
            // anew; otherwise columns hidden by an earlier case would stay hidden.
            g.Columns(i).setVisible(std::find(f.verborgen.begin(), f.verborgen.end(), i) == f.verborgen.end());
            g.Columns(i).setWidth(1500);
        }
        QApplication::processEvents();
        // Scrolls back first, so a case cannot pass on the position left by the one before: two
        // cases in a row expect column 3.
        g.setLeftCol(0);
        g.setLeftCol(f.links);
        QApplication::processEvents();
        EXPECT_EQ(g.LeftCol(), f.links);
    }
}

// Covers input in the heading area, where the caption and the filter cell below it react
// differently, and the delayed delivery of posted codes.
TEST_F(GridTest, FilterzeileKopfklickUndEreignisseNachDemHandler) {
    TabellenArray a;
    journalFuellen(a, 3);
    TDBGrid g;
    spaltenAnlegen(g, 3);
    g.setFilterBar(true);
    g.setArray(&a);
    g.resize(600, 300);
    g.show();
    QApplication::processEvents();

    // The spy is attached after the set-up, so it counts only changes made by typing: three
    // characters, three signals.
    QSignalSpy filter(&g, &TDBGrid::FilterChange);
    g.setCol(1);
    g.setFilterActive(true);
    ASSERT_TRUE(g.FilterActive());
    QLineEdit* editor = g.ansicht()->kopf()->filterEditor();
    tippen(editor, QStringLiteral("Mü'"));
    EXPECT_EQ(filter.count(), 3);
    EXPECT_EQ(g.Columns(1).FilterText(), QStringLiteral("Mü'"));
    EXPECT_EQ(g.SelStart(), 3);
    // A handler that consumes the key keeps it from the filter cell.
    auto verbrauchen = QObject::connect(&g, &TDBGrid::KeyPress, [](int& taste) {
        // The handler gets the key by reference, and 0 means it is used up. Of "xa" only the 'a'
        // reaches the filter, which turns "Mü'" into "Mü'a".
        if (taste == 'x') taste = 0;
    });
    tippen(editor, QStringLiteral("xa"));
    QObject::disconnect(verbrauchen);
    EXPECT_EQ(g.Columns(1).FilterText(), QStringLiteral("Mü'a"));
    g.setFilterActive(false);
    EXPECT_FALSE(g.FilterActive());

    // A click on the heading (not the filter cell) raises HeadClick.
    QSignalSpy kopf(&g, &TDBGrid::HeadClick);
    GridKopf* h = g.ansicht()->kopf();
    // Half the caption height is above the filter row, so this point hits the caption of column 2.
    // The later point adds the full caption height and half the filter height to land in the
    // filter cell below.
    const QPoint mitte(h->sectionViewportPosition(2) + h->sectionSize(2) / 2, h->beschriftungshoehe() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, mitte);
    ASSERT_EQ(kopf.count(), 1);
    EXPECT_EQ(kopf.at(0).at(0).toInt(), 2);
    // A click into the filter cell starts filtering instead.
    const QPoint filterzelle(mitte.x(), h->beschriftungshoehe() + h->filterhoehe() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, filterzelle);
    EXPECT_EQ(kopf.count(), 1);
    EXPECT_TRUE(g.FilterActive());
    EXPECT_EQ(g.Col(), 2);

    // Posted codes arrive after the current handler, in order.
    std::vector<int> folge;
    QObject::connect(&g, &TDBGrid::PostEvent, [&](int code) { folge.push_back(code); });
    g.PostMsg(1);
    g.PostMsg(20);
    // Added after both PostMsg calls yet expected first: the codes must wait until DoEvents runs,
    // and then come as 1 and 20.
    folge.push_back(0);
    DoEvents();
    EXPECT_EQ(folge, (std::vector<int>{0, 1, 20}));
}

TEST_F(GridTest, BearbeitenMitAbbruchInDenEreignissen) {
    struct Fall {
        bool spalteAbbrechen;
        bool zeileAbbrechen;
        const char* eingabe;
        const char* erwartet;  // the array's value afterwards
        int fehler;            // Error events
    };
    // Refusing the column keeps the old 1, but Update still returns true; refusing the row makes
    // it return false. Text that is no amount raises one Error and keeps the value, and Update
    // returns true there too.
    const Fall faelle[] = {
        {false, false, "12,50", "12,5", 0},
        {true, false, "12,50", "1", 0},
        {false, true, "12,50", "1", 0},
        {false, false, "zwölf", "1", 1},  // no amount: error, value kept
    };
    // Each case gets its own array and grid, so a pending or written value cannot carry over;
    // array row 1 starts with the amount 1 that BeforeColUpdate must report as the old value.
    for (const Fall& f : faelle) {
        TabellenArray a;
        journalFuellen(a, 2);
        TDBGrid g;
        spaltenAnlegen(g, 3);
        g.setArray(&a);
        AntwortSkript antworten;
        QObject::connect(&g, &TDBGrid::BeforeColUpdate, [&](int, Variant& alt, int& cancel) {
            EXPECT_EQ(alt.currencyWert(), vb::Currency::ausGanzzahl(1));
            cancel = f.spalteAbbrechen;
        });
        QObject::connect(&g, &TDBGrid::BeforeUpdate, [&](int& cancel) { cancel = f.zeileAbbrechen; });
        int fehler = 0;
        QObject::connect(&g, &TDBGrid::Error, [&](int, int& antwort) {
            ++fehler;
            antwort = dbgResponseIgnore;
        });
        g.zellwertSetzen(0, 2, Variant(QString::fromUtf8(f.eingabe)));
        const bool geschrieben = g.Update();
        EXPECT_EQ(vb::CStr(a.Value(1, 2)), QString::fromUtf8(f.erwartet)) << f.eingabe;
        EXPECT_EQ(geschrieben, !f.zeileAbbrechen) << f.eingabe;
        EXPECT_EQ(fehler, f.fehler) << f.eingabe;
        EXPECT_TRUE(antworten.meldungen().empty()) << "Error response must suppress the message";
    }
}

// Saves a layout with many settings changed from their defaults, loads it into a second grid, then
// damages the file and checks that saving recovers.
TEST_F(GridTest, LayoutRundreiseUndBeschaedigteDatei) {
    const QString datei = m_dir.filePath(QStringLiteral("TaldrinTabellenLayout.GRD"));
    TDBGrid g;
    spaltenAnlegen(g, 3);
    g.Columns(0).setDataField(QStringLiteral("Konten.KontoNr"));
    g.Columns(0).setDefaultValue(QStringLiteral("; 9315"));
    g.Columns(1).setCaption(QStringLiteral("Buchungs-\r\ntext"));
    g.Columns(1).setWidth(2400);
    g.Columns(2).setVisible(false);
    g.Columns(2).setNumberFormat(QStringLiteral("#,##0.00"));
    g.Columns(2).setHeadingStyle(QStringLiteral("Absteigend"));
    g.Columns(2).Values().Presentation = dbgCheckBox;
    g.Columns(2).Values().Add(Variant(true), QStringLiteral("ja"));
    g.Columns(0).setOrder(2);
    Style rot;
    rot.ForeColor = QColor(255, 0, 0);
    g.Columns(1).AddRegexCellStyle(dbgAllCells, rot, QStringLiteral("-"));
    g.Styles().Add(QStringLiteral("Absteigend")).Parent = QStringLiteral("Heading");
    g.setFilterBar(true);
    g.setColumnFooters(true);
    g.setHeadLines(2);
    g.setLayoutFileName(datei);
    ASSERT_TRUE(g.Layouts().Add(QStringLiteral("Journal")));
    ASSERT_TRUE(g.Layouts().Add(QStringLiteral("Andere")));

    TDBGrid h;
    h.setLayoutFileName(datei);
    // Spelled differently from the saved name on purpose: names are found without regard to case,
    // and Item returns the spelling they were saved with.
    h.setLayoutName(QStringLiteral("JOURNAL"));
    EXPECT_EQ(h.Layouts().Item(QStringLiteral("journal")), QStringLiteral("Journal"));
    ASSERT_TRUE(h.LoadLayout());
    // Comparing the JSON of both grids checks whatever the layout stores in one go, so a setting
    // lost in saving or loading shows up here.
    EXPECT_EQ(QJsonDocument(h.LayoutAlsJson()).toJson(), QJsonDocument(g.LayoutAlsJson()).toJson());
    EXPECT_EQ(h.Columns(0).Order(), 2);
    EXPECT_EQ(h.Columns(1).Caption(), QStringLiteral("Buchungs-\r\ntext"));
    h.setLayoutName(QStringLiteral("Fehlt"));
    EXPECT_FALSE(h.LoadLayout());
    EXPECT_EQ(h.Columns().Count(), 3);  // unchanged

    // A damaged file loads nothing; the next save keeps it aside and works.
    QFile f(datei);
    // Opening for writing empties the file, and the text written next breaks off inside an object,
    // so it is no valid JSON.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ \"Datei\": \"Taldrin-Tabellenlayouts\", \"Layouts\": [ { \"Name\": ");
    f.close();
    QString fehler;
    EXPECT_TRUE(gridlayout::Lesen(datei, &fehler).empty());
    EXPECT_FALSE(fehler.isEmpty());
    EXPECT_FALSE(h.Layouts().Enthaelt(QStringLiteral("Journal")));
    ASSERT_TRUE(g.Layouts().Add(QStringLiteral("Journal")));
    EXPECT_TRUE(QFile::exists(datei + QStringLiteral(".defekt")));
    // "Andere" was saved before the damage but is not in the new file: the save starts afresh, and
    // the old content stays only in the .defekt file.
    EXPECT_EQ(gridlayout::Namen(datei), QStringList{QStringLiteral("Journal")});
    ASSERT_TRUE(g.Layouts().Remove(QStringLiteral("journal")));
    EXPECT_TRUE(gridlayout::Namen(datei).isEmpty());
}

TEST_F(GridTest, DruckSeitenzahlUndSeitentexte) {
    TabellenArray a;
    journalFuellen(a, 150);
    TDBGrid g;
    spaltenAnlegen(g, 3);
    g.setArray(&a);
    g.setColumnFooters(true);
    g.Columns(2).setFooterText(QStringLiteral("1.234,00"));
    // The doubled backslashes put a literal \t and \p into the string, so it is the grid that
    // reads these codes and not the C++ compiler.
    g.PrintInfo().PageHeader = QStringLiteral("Journal\\t\\tSeite:\\p");
    g.PrintInfo().PageFooter = QStringLiteral("\\t\\p von \\P");
    int gezeichnet = 0;
    const QString pdf = m_dir.filePath(QStringLiteral("tabelle.pdf"));
    // Takes the place of the preview window, so the test runs without a user: it prints to a PDF
    // and keeps the number of pages that zeichnen returns.
    GridPrintInfo::VorschauErsetzen([&](QPrinter& d, const std::function<int(QPrinter&)>& zeichnen) {
        d.setOutputFormat(QPrinter::PdfFormat);
        d.setOutputFileName(pdf);
        gezeichnet = zeichnen(d);
        // As a page set-up in the preview would: landscape, other margins.
        d.setPageOrientation(QPageLayout::Landscape);
        // The order is left, top, right, bottom, so the top margin is 20 mm. It is changed after
        // drawing, and the grid must take it from the printer once the preview returns.
        d.setPageMargins(QMarginsF(10, 20, 10, 20), QPageLayout::Millimeter);
    });
    g.PrintInfo().PrintPreview();
    // The replacement is shared by all grids and refers to local variables of this test, so it has
    // to be taken out before they go.
    GridPrintInfo::VorschauErsetzen({});
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray inhalt = f.readAll();
    // "/Type /Page" also matches "/Type /Pages", the nodes of the page tree, so these are
    // subtracted to leave the real pages.
    const int seiten = int(inhalt.count("/Type /Page")) - int(inhalt.count("/Type /Pages"));
    EXPECT_GT(gezeichnet, 1);
    EXPECT_EQ(seiten, gezeichnet);
    EXPECT_EQ(g.PrintInfo().SettingsOrientation, 2);
    // The settings are in twips, 1440 to the inch: 20 mm is about 1133.9 and 10 mm about 566.9,
    // and the tolerance of 1 allows for rounding.
    EXPECT_NEAR(g.PrintInfo().SettingsMarginTop, 20 / 25.4 * 1440, 1);
    EXPECT_NEAR(g.PrintInfo().SettingsMarginLeft, 10 / 25.4 * 1440, 1);
}
