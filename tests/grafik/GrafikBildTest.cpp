// Both chart windows as the user sees them, with bars, labels and legend,
// against the pictures in docs/screens. TALDRIN_BILD_NEU=1 writes them anew.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "GrafikUmgebung.h"
#include "common/Gekuerzt.h"
#include "reports/Grafik1.h"
#include "reports/GrafikEA.h"

namespace {

// The directory is fixed at compile time and lies in the source tree, so newly written pictures
// land there directly.
QString referenz(const QString& name) {
    return QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/") + name + QStringLiteral(".png");
}

// Share of pixels that differ by more than a shade.
double abweichung(const QImage& a, const QImage& b) {
    // Pictures of different size count as wholly different. This also keeps the loop from reading
    // past the lines of the smaller one.
    if (a.size() != b.size()) return 1;
    // RGB32 stores each pixel as one 32-bit QRgb, which is what allows the scan lines to be read
    // through a QRgb pointer below.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 anders = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        // The differences of the three channels are added up: 16 in each makes 48 and is still
        // tolerated, 17 in each makes 51 and counts.
        for (int c = 0; c < x.width(); ++c)
            if (std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c])) +
                    std::abs(qBlue(p[c]) - qBlue(q[c])) > 48)
                ++anders;
    }
    // The caller has already ruled out null images, so the divisor is not zero.
    return double(anders) / (double(x.width()) * x.height());
}

void vergleichen(QWidget& w, const QString& name) {
    // Lets pending layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    const QImage bild = w.grab().toImage();
    ASSERT_FALSE(bild.isNull());
    // Only the presence of the variable counts, whatever its value. The picture is then saved and
    // nothing is compared.
    if (qEnvironmentVariableIsSet("TALDRIN_BILD_NEU")) {
        ASSERT_TRUE(bild.save(referenz(name)));
        return;
    }
    const QImage soll(referenz(name));
    ASSERT_FALSE(soll.isNull()) << referenz(name).toStdString();
    EXPECT_EQ(bild.size(), soll.size());
    // At 1000 by 640 pixels fewer than 12800 may differ. A wrong size yields 1 and fails here as
    // well as in the check above.
    EXPECT_LT(abweichung(bild, soll), 0.02);
}

// The tools drawn as the running program has them: with the options window
// and the report chooser there.
class GrafikBild : public GrafikTest {
protected:
    void SetUp() override {
        GrafikTest::SetUp();
        // Both hooks answer as if the user had backed out: the options report no change and the
        // chooser sets abbruch. The tests here do not call them; they only need to be set when the
        // window is built.
        GrafikdiensteAktuell().OptionenZeigen = [](Grafikvorgaben&) { return false; };
        GrafikdiensteAktuell().ReportAuswahl = [](const QString&, bool& abbruch, const QFont&) { abbruch = true; };
    }
};

TEST_F(GrafikBild, Wertgrafik) {
    ui::TabellenArray t(0, 4, 0, 3);
    const char* reihen[] = {"Soll", "Haben", "Budget"};
    // Row 0 takes the series names and column 0 the row labels, so values start at 1,1 while the
    // arrays start at 0.
    for (long c = 1; c <= 3; ++c) t.SetValue(0, c, vb::Variant(U(reihen[c - 1])));
    const double w[4][3] = {{4200, 3900, 4000}, {3800, 4100, 4000}, {5100, 4700, 4500}, {4600, 4950, 4500}};
    for (long r = 1; r <= 4; ++r) {
        t.SetValue(r, 0, vb::Variant(QStringLiteral("%1. Quartal").arg(r)));
        for (long c = 1; c <= 3; ++c) t.SetValue(r, c, vb::Variant(w[r - 1][c - 1]));
    }
    Grafik1 f;
    f.Daten(t, U("Bild"), true, U("Alle;Soll;Haben;Budget"), U("Konto 4100 Miete 2024"));
    f.resize(1000, 640);
    f.Zeigen(nullptr);
    // The controls are set after Zeigen, and Form_Activate is then called by hand before the
    // picture is taken.
    f.Combo1[1]->setCurrentIndex(1);
    f.SchalterWertanzeige->setValue(1);
    f.Form_Activate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    vergleichen(f, U("grafik1"));
}

TEST_F(GrafikBild, EinnahmenUndAusgaben) {
    konto(U("4100"), "A", "Miete");
    konto(U("4300"), "A", "Werbung");
    konto(U("8400"), "E", "Erlöse 19 %");
    konto(U("8500"), "E", "Provisionen");
    // Each entry maps a month to a pair of amounts. Accounts of type A fill the first, accounts of
    // type E the second, and nullptr leaves the other side without a value.
    werte("4100", 2024, {{1, {"900", nullptr}}, {4, {"900", nullptr}}, {7, {"900", nullptr}}, {10, {"900", nullptr}}});
    werte("4300", 2024, {{3, {"450", nullptr}}, {9, {"380", nullptr}}});
    werte("8400", 2024, {{1, {nullptr, "1800"}}, {3, {nullptr, "2100"}}, {6, {nullptr, "2600"}}, {11, {nullptr, "3100"}}});
    // The only amounts of 2023 in this test, there for the SchalterVorjahr switched on below.
    werte("8400", 2023, {{2, {nullptr, "1500"}}, {8, {nullptr, "2400"}}});
    werte("8500", 2024, {{5, {nullptr, "640"}}});
    GrafikEA f;
    f.resize(1280, 820);
    f.Zeigen(nullptr);
    f.Combo1[1]->setCurrentIndex(1);
    f.SchalterVorjahr->setValue(1);
    f.Form_Activate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    vergleichen(f, U("grafikea"));
}

// The expense window at the size it opens with, eight expense accounts of
// long names: every legend entry and month label is read whole.
TEST_F(GrafikBild, AchtAufwandskontenInDerStandardgroesse) {
    const char* namen[] = {"Wareneingang 19 %", "Löhne und Gehälter", "Raumkosten", "Versicherungen",
                           "Kfz-Kosten", "Werbekosten", "Bürobedarf", "Telefon und Internet"};
    for (int i = 0; i < 8; ++i) {
        const QByteArray nr = QByteArray::number(4100 + 10 * i);
        konto(U(nr.constData()), "A", namen[i]);
        std::map<int, std::pair<const char*, const char*>> monate;
        // The first month moves with the account: i = 0 gives months 1, 4, 7 and 10, i = 2 gives
        // 3, 6, 9 and 12. Every account so gets four amounts, 975 for even i and 410 for odd i.
        for (int m = 1 + i % 3; m <= 12; m += 3) monate[m] = {i % 2 ? "410" : "975", nullptr};
        werte(nr.constData(), 2024, monate);
    }
    konto(U("8400"), "E", "Erlöse 19 %");
    std::map<int, std::pair<const char*, const char*>> erloese;
    for (int m = 1; m <= 12; ++m) erloese[m] = {nullptr, m % 2 ? "2800" : "3900"};
    werte("8400", 2024, erloese);
    GrafikEA f;
    // There is no resize before this call, unlike in the tests above, since the opening size
    // itself is under test.
    f.Zeigen(nullptr);
    f.Combo1[1]->setCurrentIndex(1);
    f.Form_Activate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QCoreApplication::processEvents();
    for (ui::Diagramm* d : f.VtChart1) {
        SCOPED_TRACE(d->TitleText().toStdString());
        // Joining the shortened texts makes a failure print which ones were cut, while the trace
        // names the chart. An empty string means none were.
        EXPECT_EQ(GekuerzteTexte(d->scene()).join(U(" | ")).toStdString(), "");
    }
    vergleichen(f, U("grafikea-standardgroesse"));
}

}  // namespace
