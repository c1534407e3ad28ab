/*
 * Resolves a 32-bit colour value to plain RGB. The top byte decides the path: plain and
 * palette-relative values are settled at once, an unknown kind gives 0, and a system colour goes
 * on with its index. That index is looked up first in the running GUI application's palette, then
 * in a fixed table, which also serves the indexes the palette switch leaves out.
 */
#include "platform/ui/Farben.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

namespace ui {

namespace {

// Red sits in the lowest byte and the top byte stays 0: rgb(51, 153, 255) is 0x00FF9933.
// FarbeUebersetzen returns such a value unchanged.
int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
int32_t rgb(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

}  // namespace

int32_t FarbeUebersetzen(int32_t farbe) {
    // Unsigned, so that the shift fills with zeros. A system colour is negative as int32_t, and a
    // sign-extending shift would not give 0x80.
    const auto u = static_cast<uint32_t>(farbe);
    const uint32_t art = u >> 24;
    if (art == 0x00) return farbe;
    if (art == 0x02) return static_cast<int32_t>(u & 0x00FFFFFF);  // palette-relative RGB
    if (art != 0x80) return 0;
    const uint32_t index = u & 0x00FFFFFF;
    // The desktop's palette where there is one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPalette p = QGuiApplication::palette();
        // Index 15 (0x8000000F) takes the palette's Button colour here; index 2 has no case and
        // drops through to the table.
        switch (index) {
        case 4: case 30: return rgb(p.color(QPalette::Window));                  // menu, menu bar
        case 5: return rgb(p.color(QPalette::Base));                            // window
        case 7: return rgb(p.color(QPalette::WindowText));                      // menu text
        case 8: return rgb(p.color(QPalette::Text));                            // window text
        case 13: case 29: return rgb(p.color(QPalette::Highlight));
        case 14: return rgb(p.color(QPalette::HighlightedText));
        case 15: return rgb(p.color(QPalette::Button));                         // button face
        case 16: return rgb(p.color(QPalette::Mid));                            // button shadow
        case 17: return rgb(p.color(QPalette::Disabled, QPalette::Text));       // grey text
        case 18: return rgb(p.color(QPalette::ButtonText));
        case 20: return rgb(p.color(QPalette::Light));
        case 21: return rgb(p.color(QPalette::Shadow));
        case 22: return rgb(p.color(QPalette::Midlight));
        case 23: return rgb(p.color(QPalette::ToolTipText));
        case 24: return rgb(p.color(QPalette::ToolTipBase));
        case 26: return rgb(p.color(QPalette::Link));
        default: break;
        }
    }
    // The standard colours of a Windows desktop.
    static const int32_t standard[31] = {
        rgb(200, 200, 200), rgb(0, 0, 0),       rgb(153, 180, 209), rgb(191, 205, 219),
        rgb(240, 240, 240), rgb(255, 255, 255), rgb(100, 100, 100), rgb(0, 0, 0),
        rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(180, 180, 180), rgb(244, 247, 252),
        rgb(171, 171, 171), rgb(51, 153, 255),  rgb(255, 255, 255), rgb(240, 240, 240),
        rgb(160, 160, 160), rgb(109, 109, 109), rgb(0, 0, 0),       rgb(67, 78, 84),
        rgb(255, 255, 255), rgb(105, 105, 105), rgb(227, 227, 227), rgb(0, 0, 0),
        rgb(255, 255, 225), 0,                  rgb(0, 102, 204),   rgb(185, 209, 234),
        rgb(215, 228, 242), rgb(51, 153, 255),  rgb(240, 240, 240)};
    // The table covers 0 to 30, with an unused slot at 25; this test must stay ahead of the array
    // access.
    if (index > 30 || index == 25) return 0;
    return standard[index];
}

}  // namespace ui
