// A journal grid as the user sees it: filter bar with a typed text, sort
// mark, footer sums and a negative amount in red. With TALDRIN_BILD_WARTEN
// (milliseconds) the window stays up that long, for a screenshot.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include "UiUmgebung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"

using namespace ui;
using vb::Variant;

namespace {

// Accepts strong red only. White fails through its green and blue, and the pale edge pixels of
// smoothed digits fail too, so a count comes out lower than the eye would guess.
bool istRot(QRgb p) { return qRed(p) > 190 && qGreen(p) < 90 && qBlue(p) < 90; }

// Counts the red pixels in r, its last row and column included. Points outside the picture are
// skipped, so a cell that is partly out of view does no harm.
int rotePunkte(const QImage& bild, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (bild.rect().contains(x, y) && istRot(bild.pixel(x, y))) ++n;
    return n;
}

}  // namespace

TEST(GridBild, JournalMitFilterzeileFusszeileUndRoterZahl) {
    testApp();
    struct Zeile {
        int nr;
        int tag;
        const char* beleg;
        const char* text;
        const char* konto;
        double betrag;
    };
    const Zeile zeilen[] = {
        {1, 2, "K-001", "Kassenbestand Vortrag", "1000", 1250.00},
        {2, 3, "B-114", "Büromaterial Schreibwaren Müller", "4930", -48.90},
        {3, 5, "R-2024-17", "Rechnung Nr. 17, O'Brien Ltd.", "8400", 2380.00},
        {4, 8, "K-002", "Porto Briefmarken", "4910", -17.00},
        {5, 9, "B-115", "Miete Januar", "4210", -850.00},
        {6, 12, "R-2024-18", "Rechnung Nr. 18, Meier & Söhne", "8400", 595.00},
        {7, 15, "K-003", "Bewirtung Kunde", "4650", -63.40},
        {8, 19, "B-116", "Telefon und Internet", "4920", -39.99},
        {9, 22, "R-2024-19", "Rechnung Nr. 19, Schulze GmbH", "8400", 1190.00},
        {10, 26, "K-004", "Tankquittung", "4530", -72.15},
    };
    // The array's rows count from 1, while the view's rows count from 0. View row 1 is therefore
    // array row 2, the stationery for -48.90.
    TabellenArray a(1, static_cast<long>(std::size(zeilen)), 0, 5);
    a.SetDefaultColumnType(0, XTYPE_NUMBER);
    a.SetDefaultColumnType(1, XTYPE_DATE);
    a.SetDefaultColumnType(5, XTYPE_CURRENCY);
    long z = 1;
    // The sum is kept as Currency like the cells, so adding cents brings no binary rounding
    // errors. The ten amounts come to 4323.56.
    vb::Currency summe;
    for (const Zeile& r : zeilen) {
        a.SetValue(z, 0, Variant(int32_t(r.nr)));
        a.SetValue(z, 1, Variant::Datum(vb::DateSerial(2024, 1, r.tag)));
        a.SetValue(z, 2, Variant(QString::fromUtf8(r.beleg)));
        a.SetValue(z, 3, Variant(QString::fromUtf8(r.text)));
        a.SetValue(z, 4, Variant(QString::fromUtf8(r.konto)));
        const vb::Currency betrag = vb::Currency::ausDouble(r.betrag);
        a.SetValue(z, 5, Variant(betrag));
        summe += betrag;
        ++z;
    }

    QWidget fenster;
    fenster.setWindowTitle(QStringLiteral("Journal 2024"));
    fenster.resize(980, 420);
    TDBGrid g(&fenster);
    g.setGeometry(8, 8, 964, 404);
    const char* titel[] = {"Lfd.\r\nNr.", "Beleg-\r\ndatum", "Beleg", "Buchungstext", "Konto", "Betrag"};
    const double breiten[] = {700, 1300, 1500, 5200, 900, 1700};
    // Columns are added in the order of the array's columns, so position i shows array column i.
    // Two-line headings carry a line break and need the two heading lines set below.
    for (int i = 0; i < 6; ++i) {
        Column& s = g.Columns().Add(i);
        s.setCaption(QString::fromUtf8(titel[i]));
        s.setWidth(breiten[i]);
    }
    g.Columns(1).setNumberFormat(QStringLiteral("dd.mm.yyyy"));
    g.Columns(5).setNumberFormat(QStringLiteral("#,##0.00"));
    g.Columns(0).setHeadingStyle(QStringLiteral("Aufsteigend"));
    // The new style names "Heading" as its parent, so it builds on the look of the other headings.
    g.Styles().Add(QStringLiteral("Aufsteigend")).Parent = QStringLiteral("Heading");
    Style rot;
    rot.ForeColor = QColor(255, 0, 0);
    // The pattern looks for a minus sign, which marks the negative amounts. It belongs to column 5
    // alone, because voucher numbers such as "K-001" contain the same sign.
    g.Columns(5).AddRegexCellStyle(dbgAllCells, rot, QStringLiteral("-"));
    g.setHeadLines(2);
    g.setFilterBar(true);
    g.setColumnFooters(true);
    g.setAlternatingRowStyle(true);
    g.setMarqueeStyle(dbgHighlightRow);
    g.setAllowUpdate(false);
    g.setArray(&a);
    g.Columns(3).setFooterText(QStringLiteral("Summe"));
    // The grid is handed a finished text here, so the footer does not follow if the amounts change
    // later.
    g.Columns(5).setFooterText(vb::Format(Variant(summe), QStringLiteral("#,##0.00")));
    // Only puts a text into the filter bar. The rows stay as they are, which the checks below rely
    // on when they expect -48,90 in row 1.
    g.Columns(3).setFilterText(QStringLiteral("R"));
    g.setAktuelleZeile(2);
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    DoEvents();

    // Taken only after the window is exposed and its pending events are handled, so that the grid
    // has been laid out.
    const QImage bild = g.grab().toImage();
    // The negative amount of row 2 is red, the positive one of row 1 is not.
    GridAnsicht* ansicht = g.ansicht();
    // The view gives a cell's place relative to its viewport, but the picture shows the whole grid
    // with its bars. The corner is therefore mapped to the grid, while the size stays the same.
    auto zelle = [&](int zeile, int col) {
        const QRect r = ansicht->visualRect(ansicht->model()->index(zeile, col));
        return QRect(ansicht->viewport()->mapTo(&g, r.topLeft()), r.size());
    };
    // A few pixels are enough, since thin digits have few that are fully red. The zero for the
    // positive amount shows that the style goes by the cell's text and not by the column.
    EXPECT_GT(rotePunkte(bild, zelle(1, 5)), 5);
    EXPECT_EQ(rotePunkte(bild, zelle(0, 5)), 0);
    EXPECT_EQ(g.Zelltext(1, 5), QStringLiteral("-48,90"));
    EXPECT_EQ(g.Zelltext(1, 1), QStringLiteral("03.01.2024"));

    const QByteArray warten = qgetenv("TALDRIN_BILD_WARTEN");
    // For the screenshot the filter bar is made active in column 3, the one that holds the typed
    // "R". A value that is no number counts as 0 and ends the wait at once.
    if (!warten.isEmpty()) {
        g.setFilterActive(true);
        g.setCol(3);
        QElapsedTimer uhr;
        uhr.start();
        while (uhr.elapsed() < warten.toInt()) QTest::qWait(50);
    }
}
