#pragma once

// On an X server without a window manager nobody installs a window's own
// colormap, and tools that read the screen through the installed one (xwd,
// screen sharing) show such a window black. Windows on the screen's own
// visual therefore take the screen's default colormap, which is always
// installed. Does nothing on other platforms.

class QWidget;

namespace ui {

// Once per program: every top-level window from then on, at its showing.
void FarbtabelleDesBildschirmsVerwenden();
// For one window that has its native window; true when it uses the default colormap.
bool FarbtabelleAngleichen(QWidget* fenster);

}  // namespace ui
