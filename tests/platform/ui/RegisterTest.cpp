#include <gtest/gtest.h>

#include <QLabel>
#include <QTabBar>
#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Register.h"

using namespace ui;

TEST(Register, WechselAbbrechenUndGesperrteSeiten) {
    Testformular f;
    auto* r = f.neu<Register>();
    for (const char* t : {"&Allgemein", "&Konten", "&Drucken"}) r->TabHinzufuegen(new QLabel(QString::fromUtf8(t)), QString::fromUtf8(t));
    f.zeigen();
    std::vector<int> gefragt, gewechselt;
    bool abbrechen = true;
    r->BeforeClick = [&](int neu, bool& cancel) {
        gefragt.push_back(neu);
        cancel = abbrechen;
    };
    r->Click = [&](int vorher) { gewechselt.push_back(vorher); };
    QTest::mouseClick(r->leiste(), Qt::LeftButton, {}, r->leiste()->tabRect(1).center());
    EXPECT_EQ(gefragt, std::vector<int>{1});
    EXPECT_TRUE(gewechselt.empty());
    EXPECT_EQ(r->Tab(), 0);
    EXPECT_EQ(r->leiste()->currentIndex(), 0);
    abbrechen = false;
    QTest::mouseClick(r->leiste(), Qt::LeftButton, {}, r->leiste()->tabRect(1).center());
    EXPECT_EQ(r->Tab(), 1);
    EXPECT_EQ(gewechselt, std::vector<int>{0});
    EXPECT_TRUE(r->Seite(1)->isVisible());
    // A disabled page cannot be chosen; from code no question is asked.
    r->setTabEnabled(2, false);
    QTest::mouseClick(r->leiste(), Qt::LeftButton, {}, r->leiste()->tabRect(2).center());
    EXPECT_EQ(r->Tab(), 1);
    r->setTabEnabled(2, true);
    abbrechen = true;
    r->setTab(2);
    EXPECT_EQ(r->Tab(), 2);
    EXPECT_EQ(gefragt.size(), 2u);
    EXPECT_EQ(gewechselt.back(), 1);
}

TEST(ElastischesFeld, KinderBehaltenIhrenAnteil) {
    Testformular f;
    auto* e = f.neu<ElastischesFeld>();
    f.zeigen();
    e->setMinimumSize(0, 0);
    f.layout->removeWidget(e);
    e->setGeometry(0, 0, 200, 100);
    auto* links = new QLabel(QStringLiteral("Links"), e);
    links->setGeometry(10, 10, 80, 40);
    auto* rechts = new QLabel(QStringLiteral("Rechts"), e);
    QFont klein = rechts->font();
    klein.setPointSize(10);
    rechts->setFont(klein);
    e->Anordnen(rechts, QRectF(0.5, 0.5, 0.5, 0.5));
    e->EntwurfMerken();
    e->setSchriftSkalieren(true);
    int groessen = 0;
    e->Resize = [&] { ++groessen; };
    e->resize(400, 200);
    EXPECT_EQ(links->geometry(), QRect(20, 20, 160, 80));
    EXPECT_EQ(rechts->geometry(), QRect(200, 100, 200, 100));
    EXPECT_EQ(rechts->font().pointSize(), 20);
    EXPECT_EQ(groessen, 1);
    // Moved by the window: that is its place from then on.
    links->move(0, 0);
    e->resize(200, 100);
    EXPECT_EQ(links->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(links->width(), 80);
    e->setResizeChildren(false);
    e->resize(600, 300);
    EXPECT_EQ(links->width(), 80);

    e->setCaption(QStringLiteral("Zeile 1\r\nZeile 2\rZeile 3"));
    EXPECT_EQ(e->CaptionZeilen(), (QStringList{QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2"), QStringLiteral("Zeile 3")}));
    for (int p : {-5, 0, 55, 100, 140}) e->setFloodPercent(p);
    EXPECT_EQ(e->FloodPercent(), 100);
    e->setFloodPercent(-5);
    EXPECT_EQ(e->FloodPercent(), -1);
}
