#pragma once

namespace ui {
class Befehlsleiste;
}

// The layout the main window's toolbar control carries in its design: the
// menu bar, the pop-up menus, the main toolbar "Funktionsleiste", the
// status band and the library of tools. In force while no layout file
// exists; the bands come in their stored order.
void HauptmenueEntwurf(ui::Befehlsleiste& leiste);

// The layout of the second control: one empty pop-up band for PopupAuswahl.
void PopupleisteEntwurf(ui::Befehlsleiste& leiste);

// What the load adds to a layout that lacks it: the login command in the
// help menu, the window-list band, the extended safety concept and the
// booking history; nothing that is there already.
void HauptmenueErgaenzen(ui::Befehlsleiste& leiste);
