// The picture check itself, on the X server: a window that never paints
// stays a flat black area there and is caught; one with its controls passes.
#include "XFensterUmgebung.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Testanwendung.h"

namespace {

struct XNurSchirm : ::testing::Test, XStart {
    void SetUp() override {
        if (!server->laeuft()) GTEST_SKIP() << server->fehler();
        testApp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }
};

// Paints nothing, not even its background: what the X server shows for a
// window whose painting never comes.
class Ungemalt : public QWidget {
public:
    Ungemalt() {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_PaintOnScreen);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
};

TEST_F(XNurSchirm, UngemaltesFensterFaelltAufGemaltesNicht) {
    Ungemalt schwarz;
    schwarz.setGeometry(40, 40, 300, 200);
    schwarz.show();
    const QImage b1 = XFensterbild(&schwarz);
    ASSERT_FALSE(b1.isNull());
    EXPECT_FALSE(XBildFehler(&schwarz, b1).isEmpty()) << "a window that never paints passed";

    QWidget fenster;
    auto* l = new QVBoxLayout(&fenster);
    auto* feld = new QLineEdit(QStringLiteral("Kasse 1000"));
    l->addWidget(feld);
    l->addWidget(new QPushButton(QStringLiteral("Schließen")));
    fenster.setGeometry(400, 40, 300, 200);
    fenster.show();
    feld->setFocus();
    const QImage b2 = XFensterbild(&fenster);
    EXPECT_TRUE(XBildFehler(&fenster, b2).isEmpty()) << XBildFehler(&fenster, b2).toStdString();
}

}  // namespace
