// The journal window offscreen on a small journal in both display forms:
// a negative balance red, positive ones blue, selectors and the caption
// "Zeitraum 2024 / Vorbestand" in place. With TALDRIN_BILDSCHIRMFOTO set
// (a path without extension) the pictures are written there.

#include <QImage>
#include <QLabel>

#include "JournalUmgebung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// Counts the pixels that satisfy the test function. The bounds are inclusive, as QRect's bottom
// and right are the last row and column inside it. Points beyond the picture are skipped before
// pixel is called, which has no valid result there, so a partly hidden cell gives a smaller count.
int punkte(const QImage& bild, const QRect& r, bool (*passt)(QRgb)) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (bild.rect().contains(x, y) && passt(bild.pixel(x, y))) ++n;
    return n;
}
// The gap between 190 and 90 leaves out mixed tones from smoothed edges: red blended halfway with
// white is about 255, 128, 128 and counts as neither red nor blue.
bool rot(QRgb p) { return qRed(p) > 190 && qGreen(p) < 90 && qBlue(p) < 90; }
bool blau(QRgb p) { return qBlue(p) > 190 && qRed(p) < 90 && qGreen(p) < 90; }
// Works on brightness alone, so strongly coloured text counts too: pure blue has a grey value of
// 39.
bool dunkel(QRgb p) { return qGray(p) < 110; }

}  // namespace

// From the opening balance of 100 the rows run to 350, -50, -85 and 915. The third booking lowers
// the balance because 1000 is the counter account of a receipt there.
TEST_F(JournalTest, BildBeiderFormenMitRotemUndBlauemBestand) {
    ab(QStringLiteral("1000"), "100");
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "250", D(2024, 1, 3))));
    ASSERT_TRUE(neu(buchung("1000", "4900", true, "400", D(2024, 1, 9))));   // -50: red
    ASSERT_TRUE(neu(buchung("4400", "1000", false, "35", D(2024, 1, 12))));  // -85: red
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "1000", D(2024, 2, 1))));
    oeffnen();
    // A fixed window size gives both forms the same room and the pictures the same dimensions.
    fenster->unterfenster()->resize(960, 700);
    QApplication::processEvents();
    const QByteArray ziel = qgetenv("TALDRIN_BILDSCHIRMFOTO");
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        fenster->TabellenFormAnzeige->setValue(form);
        fenster->TabellenaufbauEinrichten();
        // Lets the new columns be laid out before the picture is taken; otherwise the cell
        // positions asked for below could differ from what was drawn.
        QApplication::processEvents();
        ui::TDBGrid& g = *fenster->TDBGrid1;
        const QImage bild = fenster->grab().toImage();
        int bestand = -1;
        for (int i = 0; i < g.Columns().Count(); ++i)
            if (g.Columns(i).Visible() && g.Columns(i).Caption() == QStringLiteral("Bestand")) bestand = i;
        ASSERT_GE(bestand, 0);
        // visualRect works in the coordinates of the grid's viewport, but the picture shows the
        // whole window, so the corner is mapped while the size stays. The 2 pixels taken off each
        // side keep the grid lines out of the count.
        const auto zelle = [&](int zeile) {
            QRect r = g.ansicht()->visualRect(g.ansicht()->model()->index(zeile, bestand));
            r.moveTopLeft(g.ansicht()->viewport()->mapTo(fenster, r.topLeft()));
            return r.adjusted(2, 2, -2, -2);
        };
        // The current row is drawn highlighted: look at the others.
        EXPECT_EQ(g.Zelltext(1, bestand), QStringLiteral("-50,00"));
        // A few coloured pixels are enough, since the exact number depends on the font. The
        // opposite colour must be missing entirely.
        EXPECT_GT(punkte(bild, zelle(1), rot), 5);
        EXPECT_EQ(punkte(bild, zelle(1), blau), 0);
        EXPECT_GT(punkte(bild, zelle(2), rot), 5);
        EXPECT_GT(punkte(bild, zelle(3), blau), 5);
        EXPECT_EQ(punkte(bild, zelle(3), rot), 0);
        // Selectors and the period panel's caption are there and drawn.
        EXPECT_EQ(fenster->ElasticOne1[2]->CaptionZeilen(), QStringList{QStringLiteral("Zeitraum 2024 / Vorbestand")});
        EXPECT_EQ(fenster->Zeitraum->Text(), QStringLiteral("Jahr 2024"));
        EXPECT_TRUE(fenster->Finanzkonto->Text().startsWith(QStringLiteral("1000")));
        EXPECT_EQ(fenster->Vorbestand->Text(), QStringLiteral("100,00"));
        for (QWidget* w : {static_cast<QWidget*>(fenster->ElasticOne1[2]), static_cast<QWidget*>(fenster->Finanzkonto)}) {
            QRect r = w->rect();
            r.moveTopLeft(w->mapTo(fenster, QPoint(0, 0)));
            // An empty or undrawn area would have hardly any dark pixels; written text has more
            // than 20.
            EXPECT_GT(punkte(bild, r, dunkel), 20);
        }
        // Without the environment variable the value is empty and nothing is written. Each form
        // gets its own file name, so the second picture does not replace the first.
        if (!ziel.isEmpty())
            bild.save(QString::fromLocal8Bit(ziel) + (form == 0 ? QStringLiteral(".png") : QStringLiteral("_umsatz.png")));
    }
}

// Edits the third booking without saving it and checks that the booking text and the T-account
// follow the values typed. The balance before it is 100 + 250 - 400 = -50.
TEST_F(JournalTest, BildImEingabemodusMitTKontoUndBuchungsinfo) {
    Optionen().KontenSaldoAnzeige = true;
    m.Hauptwährung = QStringLiteral("EUR");
    ab(QStringLiteral("1000"), "100");
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "250", D(2024, 1, 3))));
    ASSERT_TRUE(neu(buchung("1000", "4900", true, "400", D(2024, 1, 9))));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "1000", D(2024, 2, 1))));
    // Done before opening, so that the journal reads the bookings with the same currency as the
    // main one set above.
    db().SqliteAusfuehren("UPDATE Journal SET Währung = 'EUR', Rechenart = 'B'");
    oeffnen();
    fenster->unterfenster()->resize(960, 700);
    QApplication::processEvents();
    dao::Recordset rs = fenster->Data1->Recordset();
    rs.FindFirst(QStringLiteral("LfdNr = 3"));
    // The bookmark carries the position from the recordset to the grid, so both stand on the same
    // booking when its values are remembered.
    fenster->TDBGrid1->setBookmark(rs.Bookmark());
    // The stored values have to be noted before input mode begins and the cells change, as they
    // are the old side of the comparison.
    BuchungswerteMerken(1, fenster->Zustand().BuchungswerteAltNeu, rs);
    fenster->ModusSetzen(false, false);
    fenster->TDBGrid1->Columns(QStringLiteral("UStProzent")).setValue(vb::Variant(C("19")));
    fenster->TDBGrid1->Columns(QStringLiteral("UStKonto")).setValue(vb::Variant(QStringLiteral("1776")));
    // The amount comes last, when tax rate and tax account are already in place. It replaces the
    // 1000 stored in this booking.
    fenster->TDBGrid1->Columns(QStringLiteral("Einnahme")).setValue(vb::Variant(C("1190")));
    QApplication::processEvents();
    EXPECT_EQ(fenster->InfoBuchung->text(), QStringLiteral("Normalbuchung\n1000 an 4400/1776"));
    // Vorsaldo -50 of the cash account in Haben, its Neusaldo 1140 in Soll.
    EXPECT_EQ(vb::CStr(vb::CCur(fenster->Zustand().TKontoWerte.Value(0, 2))), QStringLiteral("50"));
    // The new balance is -50 + 1190 = 1140, counted from the balance before this booking and not
    // on top of its old amount. A negative balance stands as a positive figure on the Haben side,
    // a positive one in Soll.
    EXPECT_EQ(vb::CStr(vb::CCur(fenster->Zustand().TKontoWerte.Value(2, 1))), QStringLiteral("1140"));
    const QImage bild = fenster->grab().toImage();
    for (QWidget* w : {static_cast<QWidget*>(fenster->InfoBuchung), static_cast<QWidget*>(fenster->TKonto)}) {
        QRect r = w->rect();
        r.moveTopLeft(w->mapTo(fenster, QPoint(0, 0)));
        EXPECT_GT(punkte(bild, r, dunkel), 40);
    }
    const QByteArray ziel = qgetenv("TALDRIN_BILDSCHIRMFOTO");
    if (!ziel.isEmpty()) bild.save(QString::fromLocal8Bit(ziel) + QStringLiteral("_eingabe.png"));
    // Discards the typed values before input mode is left, so the booking keeps its stored amount.
    fenster->TDBGrid1->CancelUpdate();
    fenster->ModusSetzen(true, false);
}
