// A bar chart and a pie with a loss as the user sees them, against the
// reference pictures in docs/screens. TALDRIN_BILD_NEU=1 writes the
// references anew; TALDRIN_BILDSCHIRMFOTO=<file> (under Xvfb, with
// QT_QPA_PLATFORM=xcb) keeps a screenshot of four charts in one window.
#include <gtest/gtest.h>

#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "DiagrammTesthilfe.h"

using namespace ui;
using namespace diagrammtest;

namespace {

QString referenz(const QString& name) {
    return QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/") + name + QStringLiteral(".png");
}

// Share of pixels that differ by more than a shade; text edges may move a little.
double abweichung(const QImage& a, const QImage& b) {
    // Pictures of unequal size count as wholly different. The loop below walks both by the width
    // and height of the first one, so it relies on this return.
    if (a.size() != b.size()) return 1;
    // One 32-bit layout for both, whatever format the grab and the PNG bring, so that a scan line
    // can be read as an array of QRgb.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 anders = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        // The three channel differences are added up: 16 + 16 + 16 = 48 still passes as the same
        // pixel, 17 + 16 + 16 = 49 counts as different. Alpha is left out.
        for (int c = 0; c < x.width(); ++c)
            if (std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c])) +
                    std::abs(qBlue(p[c]) - qBlue(q[c])) > 48)
                ++anders;
    }
    return double(anders) / (double(x.width()) * x.height());
}

// A failed ASSERT returns from this function only, and the calling test carries on. In a run that
// writes the references nothing is compared.
void vergleichen(Diagramm& d, const QString& name) {
    const QImage bild = d.grab().toImage();
    ablegen(bild, name);
    // It is enough that the variable exists; an empty value or 0 overwrites the reference too.
    if (qEnvironmentVariableIsSet("TALDRIN_BILD_NEU")) {
        ASSERT_TRUE(bild.save(referenz(name)));
        return;
    }
    const QImage soll(referenz(name));
    ASSERT_FALSE(soll.isNull()) << referenz(name).toStdString();
    EXPECT_EQ(bild.size(), soll.size());
    // For a picture of 640 x 400 pixels this allows fewer than 2560 of 256000. A wrong size yields
    // 1 and so fails here as well.
    EXPECT_LT(abweichung(bild, soll), 0.01);
}

Tabelle balken() {
    Tabelle t;
    t.art = 1;
    t.titel = QStringLiteral("Erlös Jahr 2024");
    t.zeilen = 2;
    t.spalten = 4;
    t.zeilentext = [](int r) { return r == 1 ? QStringLiteral("Jahr 2024") : QStringLiteral("Jahr 2023"); };
    t.spaltentext = [](int c) {
        static const char* konten[] = {"Erlöse 19 %", "Erlöse 7 %", "Provisionen", "Zinserträge"};
        return QString::fromUtf8(konten[c - 1]);
    };
    t.betrag = [](int r, int c) {
        static const double w[2][4] = {{48250, 12780.5, 3400, 215}, {41980, 13900, 2750, 340}};
        return vb::Variant(w[r - 1][c - 1]);
    };
    return t;
}

Tabelle torte() {
    Tabelle t;
    t.art = 14;
    t.titel = QStringLiteral("Ergebnis Jahr 2024");
    t.zeilen = 1;
    t.spalten = 4;
    t.zeilentext = [](int) { return QStringLiteral("Jahr 2024"); };
    t.spaltentext = [](int c) {
        static const char* teile[] = {"Laden", "Versand", "Werkstatt", "Vermietung"};
        return QString::fromUtf8(teile[c - 1]);
    };
    // The workshop made a loss.
    t.betrag = [](int, int c) {
        // The pie goes by magnitude, 18400 + 9650 + 3200 + 5100 = 36350, so the loss takes about
        // 8.8 % of the circle.
        static const double w[4] = {18400, 9650, -3200, 5100};
        return vb::Variant(w[c - 1]);
    };
    return t;
}

}  // namespace

TEST(DiagrammBild, BalkenUndTorteMitVerlust) {
    testApp();
    struct Bild {
        const char* name;
        Tabelle tabelle;
    };
    const Bild bilder[] = {{"diagramm_balken", balken()}, {"diagramm_torte", torte()}};
    for (const Bild& b : bilder) {
        SCOPED_TRACE(b.name);
        Diagramm d;
        d.resize(640, 400);
        fuellen(d, b.tabelle);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        vergleichen(d, QString::fromLatin1(b.name));
    }
}

TEST(DiagrammBild, BildschirmfotoVierDiagramme) {
    const QByteArray datei = qgetenv("TALDRIN_BILDSCHIRMFOTO");
    if (datei.isEmpty()) GTEST_SKIP() << "nur auf Wunsch, unter Xvfb";
    testApp();
    QWidget fenster;
    fenster.setWindowTitle(QStringLiteral("Grafische Gesamtübersicht 2024"));
    fenster.resize(1180, 760);
    auto* raster = new QGridLayout(&fenster);
    Tabelle arten[4] = {balken(), torte(), balken(), balken()};
    arten[2].art = 3;
    arten[2].titel = QStringLiteral("Jahresaufteilung 2024");
    arten[2].zeilen = 2;
    arten[2].spalten = 12;
    arten[2].werte = false;
    // The label and amount functions taken over from balken() read arrays of four columns. With
    // twelve columns both have to be replaced, or c - 1 would run past the end.
    arten[2].spaltentext = [](int c) {
        static const char* monate[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                       "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
        return QString::fromUtf8(monate[c - 1]);
    };
    // Keeps the two lines uneven but within 1300 to 5500: r = 1, c = 3 gives 24 % 5 = 4 and 2500 +
    // 3600 - 600 = 5500; r = 2, c = 2 gives 20 % 5 = 0 and 1300.
    arten[2].betrag = [](int r, int c) { return vb::Variant(2500.0 + 900 * ((c * 7 + r * 3) % 5) - 600 * r); };
    arten[3].art = 11;
    arten[3].titel = QStringLiteral("Aufwand Jahr 2024");
    for (int i = 0; i < 4; ++i) {
        auto* d = new Diagramm(&fenster);
        // The month chart reads as one line per year.
        d->setDataSeriesInRow(i == 2);
        fuellen(*d, arten[i]);
        // Has to follow fuellen(), which sets a plain white backdrop and would undo the gradient.
        if (i == 3) {
            d->Backdrop().Fill().setStyle(2);
            d->Backdrop().Fill().Gradient().FromColor().Set(255, 255, 255);
            d->Backdrop().Fill().Gradient().ToColor().Set(200, 214, 230);
        }
        // The grid fills column by column: charts 0 and 1 stand on the left, 2 and 3 on the right.
        raster->addWidget(d, i % 2, i / 2);
    }
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    // The picture is read back from the display, not from the widgets, so the contents need time
    // to arrive there after the window is exposed.
    QTest::qWait(300);
    QScreen* schirm = QGuiApplication::primaryScreen();
    ASSERT_NE(schirm, nullptr);
    const QPixmap foto = schirm->grabWindow(0);
    ASSERT_FALSE(foto.isNull());
    EXPECT_TRUE(foto.save(QString::fromLocal8Bit(datei)));
}
