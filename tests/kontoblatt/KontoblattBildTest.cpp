// Account sheet and cash book offscreen on a small journal: the accounts,
// the bookings, the summary with its four captions, the cash book's
// balance column with a red minus. With TALDRIN_BILDSCHIRMFOTO set (a path
// without extension) the pictures are written there.

#include <QImage>

#include "KontoblattUmgebung.h"
#include "platform/ui/GridIntern.h"

namespace {

// QRect's right and bottom are the last columns and rows inside the rectangle, so both loops run
// with <=. Points outside the picture are skipped, so a rectangle that sticks out merely counts
// fewer points.
int punkte(const QImage& bild, const QRect& r, bool (*passt)(QRgb)) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (bild.rect().contains(x, y) && passt(bild.pixel(x, y))) ++n;
    return n;
}
bool rot(QRgb p) { return qRed(p) > 190 && qGreen(p) < 90 && qBlue(p) < 90; }
bool dunkel(QRgb p) { return qGray(p) < 110; }

// Looks at visible columns only: a hidden one with the same caption counts as absent and gives -1,
// as does a missing one.
int spalteMitTitel(ui::TDBGrid& g, const QString& titel) {
    for (int i = 0; i < g.Columns().Count(); ++i)
        if (g.Columns(i).Visible() && g.Columns(i).Caption() == titel) return i;
    return -1;
}

}  // namespace

TEST_F(KontoblattTest, BildVonKontoblattUndKassenbuch) {
    // Opening 100, then +250, -400 and +1000: the balance runs 350, -50, 950. The last is the
    // summary's new balance, the -50 is the cell that must be red.
    ab(QStringLiteral("1000"), "100");
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "250", D(2024, 1, 3))));
    ASSERT_TRUE(neu(buchung("1000", "4900", true, "400", D(2024, 1, 9))));   // -50
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "1000", D(2024, 2, 1))));
    for (int32_t i = 1; i < naechste; ++i) belegnummer(i, QString::number(100 + i));
    db().SqliteAusfuehren("UPDATE Journal SET Buchungstext = CASE LfdNr WHEN 1 THEN 'Tageseinnahmen' WHEN 2 THEN "
                          "'Wareneinkauf bar' ELSE 'Einnahmen Februar' END",
                          {});
    const QByteArray ziel = qgetenv("TALDRIN_BILDSCHIRMFOTO");
    for (bool kassenbuch : {false, true}) {
        SCOPED_TRACE(kassenbuch);
        oeffnen(kassenbuch, 0);
        kontoWaehlen(QStringLiteral("1000"));
        QApplication::processEvents();
        const QImage bild = fenster->grab().toImage();
        ui::TDBGrid& g = *fenster->TDBGrid2;
        EXPECT_EQ(g.Zeilenzahl(), 3);
        EXPECT_EQ(fenster->TDBGrid3->Columns(3).Caption(), QStringLiteral("Neusaldo"));
        EXPECT_EQ(fenster->TDBGrid3->Zelltext(0, 3), QStringLiteral("950,00"));
        const int bestand = spalteMitTitel(g, QStringLiteral("Bestand"));
        if (kassenbuch) {
            // Fatal, because the index is used for cells right below and -1 is no column.
            ASSERT_GE(bestand, 0);
            EXPECT_EQ(g.Zelltext(0, bestand), QStringLiteral("350,00"));
            EXPECT_EQ(g.Zelltext(1, bestand), QStringLiteral("-50,00"));
            // visualRect answers in the viewport's coordinates, while the picture was grabbed from
            // the whole window, so the corner is mapped before points are counted.
            QRect r = g.ansicht()->visualRect(g.ansicht()->model()->index(1, bestand));
            r.moveTopLeft(g.ansicht()->viewport()->mapTo(fenster, r.topLeft()));
            // Two pixels less on each side keep the cell's edge out of the count.
            EXPECT_GT(punkte(bild, r.adjusted(2, 2, -2, -2), rot), 5);
        } else {
            EXPECT_LT(bestand, 0);
        }
        for (QWidget* w : {static_cast<QWidget*>(fenster->TDBGrid1), static_cast<QWidget*>(fenster->TDBGrid3)}) {
            QRect r = w->rect();
            r.moveTopLeft(w->mapTo(fenster, QPoint(0, 0)));
            EXPECT_GT(punkte(bild, r, dunkel), 20);
        }
        // The suffix keeps the second pass from overwriting the first one's picture.
        if (!ziel.isEmpty())
            bild.save(QString::fromLocal8Bit(ziel) + (kassenbuch ? QStringLiteral("_kassenbuch.png") : QStringLiteral(".png")));
        schliessen();
    }
}
