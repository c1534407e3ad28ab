#pragma once

// The button row of the small maintenance windows: caption and icon file of
// each, the icons and the hand pointer loaded from the graphics folder.

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QBoxLayout;
class QWidget;
class QXXPButton;

// Buttons in the order given, added to zeile; a click calls klick with the
// button's index.
std::vector<QXXPButton*> KnoepfeAnlegen(QWidget* eltern, QBoxLayout* zeile,
                                        std::initializer_list<std::pair<const char*, const char*>> texte,
                                        const std::function<void(int)>& klick);
// Their icons and the hand pointer (when the window loads).
void KnoepfeBebildern(const std::vector<QXXPButton*>& knoepfe);
