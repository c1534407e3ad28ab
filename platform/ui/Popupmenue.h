#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace ui {

struct PopupEintrag {
    QString caption;        // empty: a separator line
    QIcon bild;
    bool sichtbar = true;   // a hidden entry keeps its position number
    bool aktiv = true;
    bool markiert = false;
};

// Shows a context menu and returns the chosen entry's position counted
// from 1, or 0 when the menu was closed without a choice. The title, when
// given, is the menu's first line and cannot be chosen. Without a position
// the menu opens at the mouse pointer.
int PopupZeigen(const std::vector<PopupEintrag>& eintraege, const QString& titel = {},
                const QPoint* bildschirmposition = nullptr, QWidget* parent = nullptr);

// Runs a menu at a screen position and returns the action chosen, or
// nullptr. Under an answer script the script chooses (see AntwortSkript)
// and the chosen action is triggered as a click would.
QAction* MenueAusfuehren(QMenu* menue, const QPoint& position);

// A title line for a menu: bold, not choosable.
void MenuetitelHinzufuegen(QMenu* menue, const QString& titel);

}  // namespace ui
