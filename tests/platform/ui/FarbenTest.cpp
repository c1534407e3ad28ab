#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include "UiUmgebung.h"
#include "platform/ui/Farben.h"

namespace {

void farbenPruefen() {
    // With a desktop the system colours follow its palette, without one they
    // are the standard colours of a Windows desktop.
    const bool desktop = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    auto farbe = [&](QPalette::ColorGroup g, QPalette::ColorRole rolle, int32_t standard) {
        if (!desktop) return standard;
        const QColor c = QGuiApplication::palette().color(g, rolle);
        return c.red() | (c.green() << 8) | (c.blue() << 16);
    };
    struct Fall { int64_t farbe; int32_t rgb; };
    const Fall faelle[] = {
        {0x00FF8040, 0x00FF8040},     // RGB unchanged
        {0x80000005, farbe(QPalette::Active, QPalette::Base, 0x00FFFFFF)},        // window background
        {0x8000000F, farbe(QPalette::Active, QPalette::Button, 0x00F0F0F0)},      // button face
        {0x80000011, farbe(QPalette::Disabled, QPalette::Text, 0x006D6D6D)},      // grey text
        {0x80000018, farbe(QPalette::Active, QPalette::ToolTipBase, 0x00E1FFFF)}, // tooltip background
        {0x80000001, 0x00000000},     // desktop: no palette role, the standard colour
        {0x80000063, 0},              // no such system colour
        {0x80000019, 0},
        {0x01000003, 0},              // palette index without a palette
        {0x02123456, 0x00123456},     // palette-relative RGB
    };
    for (const auto& f : faelle)
        EXPECT_EQ(ui::FarbeUebersetzen(static_cast<int32_t>(f.farbe)), f.rgb) << std::hex << f.farbe;
}

}  // namespace

TEST(Farben, OhneDesktop) { farbenPruefen(); }

TEST(Farben, MitDesktop) {
    testApp();
    farbenPruefen();
}
