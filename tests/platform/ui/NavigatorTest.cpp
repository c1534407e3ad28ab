// The navigator's colours: a background set on it fills it, and its
// caption and buttons are drawn in a colour that can be read on it.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <QLabel>
#include <QToolButton>

#include "UiUmgebung.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Steuerelement.h"

using namespace ui;

namespace {

double helligkeit(const QColor& c) {
    auto k = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * k(c.redF()) + 0.7152 * k(c.greenF()) + 0.0722 * k(c.blueF());
}
double kontrast(const QColor& a, const QColor& b) {
    const double x = helligkeit(a), y = helligkeit(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(Navigator, FarbenLesbar) {
    testApp();
    struct Fall {
        const char* name;
        int32_t grund, text;  // VB colours as the options store them
    };
    const Fall faelle[] = {
        {"the default: white on blue", 0xFF0000, 0xFFFFFF},
        {"black asked on blue", 0xFF0000, 0x000000},
        {"white asked on light grey", 0xF0F0F0, 0xFFFFFF},
        {"system colours", int32_t(0x8000000F), int32_t(0x80000012)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Navigator n;
        n.resize(400, 24);
        n.setCaption(QStringLiteral("Datensatz 1 von 3"));
        QPalette p = n.palette();
        p.setColor(QPalette::Window, VbFarbe(f.grund));
        p.setColor(QPalette::WindowText, VbFarbe(f.text));
        n.setPalette(p);
        n.show();
        const QColor grund = VbFarbe(f.grund);
        EXPECT_EQ(n.palette().color(QPalette::Window), grund);
        for (QWidget* w : n.findChildren<QWidget*>()) {
            const QPalette::ColorRole rolle = qobject_cast<QToolButton*>(w) ? QPalette::ButtonText : QPalette::WindowText;
            EXPECT_GE(kontrast(w->palette().color(rolle), grund), 4.5) << w->metaObject()->className();
        }
        // The background as drawn: the navigator's colour, not its parent's.
        const QImage bild = n.grab().toImage();
        EXPECT_EQ(bild.pixelColor(bild.width() / 2, 3), grund);
    }
}

}  // namespace
