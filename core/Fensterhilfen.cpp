/*
 * Places pop-up menus by a control, hands the focus to the next open window, and sets a status
 * band's text and a check box's square. The functions keep no state between calls and need no
 * order among themselves. Menu positions are handed out in twips while Qt's geometry is in pixels,
 * so the scale factors are applied on the way in and out.
 */
#include "core/Fensterhilfen.h"

#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <cmath>

#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Masse.h"

void PopupPositionErmitteln(QWidget* fenster, QWidget* steuerelement, int32_t& x, int32_t& y, bool innen,
                            QWidget* behaelter) {
    if (!fenster || !steuerelement) return;
    // The control's x and y count from its parent, so the mapping to the screen must start at the
    // widget they count in.
    QWidget* bezug = behaelter ? behaelter : steuerelement->parentWidget() ? steuerelement->parentWidget() : fenster;
    const double tx = ui::TwipsProPixelX(), ty = ui::TwipsProPixelY();
    if (tx <= 0 || ty <= 0) return;

    // The control's place in twips of its container, back to whole pixels.
    const double links = steuerelement->x() * tx;
    const double oben = steuerelement->y() * ty;
    const double hoehe = innen ? 0.0 : steuerelement->height() * ty;
    const QPoint punkt(static_cast<int>(std::lround(links / tx)), static_cast<int>(std::lround((oben + hoehe) / ty)));
    const QPoint bildschirm = bezug->mapToGlobal(punkt);

    double px = bildschirm.x() * tx, py = bildschirm.y() * ty;
    if (innen) {
        const QRect aussen = fenster->frameGeometry();
        // An outer width of 500 pixels moves the menu 200 pixels to the right.
        px += aussen.width() * tx / 2.5;
        py += aussen.height() * ty / 2.5;
    }
    x = static_cast<int32_t>(std::lround(px));
    y = static_cast<int32_t>(std::lround(py));
}

void NaechstesFensterAktivieren(QWidget* fenster) {
    const int anzahl = ui::Fensterliste::Anzahl();
    if (anzahl <= 1) return;
    // A window missing from the list leaves index at 0, so window 1 is chosen.
    int index = 0;
    for (int i = 1; i < anzahl; ++i) {
        if (ui::Fensterliste::Fenster(i) == fenster) {
            index = i;
            break;
        }
    }
    // With four windows, index 3 becomes 0 and window 1 follows, which skips the main window at 0.
    if (index == anzahl - 1) index = 0;
    QWidget* naechstes = ui::Fensterliste::Fenster(index + 1);
    if (!naechstes) return;
    // Inside an MDI area the frame around the window is what gets hidden or activated, so its
    // state decides.
    auto* unter = qobject_cast<QMdiSubWindow*>(naechstes->parentWidget());
    if (unter ? unter->isHidden() : naechstes->isHidden()) return;
    if (unter && unter->mdiArea()) {
        unter->mdiArea()->setActiveSubWindow(unter);
    } else {
        naechstes->raise();
        naechstes->activateWindow();
    }
    naechstes->setFocus(Qt::OtherFocusReason);
}

void StatusbandTextSetzen(ui::Band* band, const QString& text) {
    if (!band || band->ToolAnzahl() == 0) return;
    if (ui::Tool* t = band->ToolAt(0)) t->setCaption(text);
    band->Refresh();
}

void KontrollquadratSetzen(QCheckBox* kaestchen, int hoehe) {
    if (!kaestchen) return;
    // Half the height, a half to the even neighbour.
    const int quadrat = std::max(6, static_cast<int>(std::nearbyint(hoehe / 2.0)));
    const QString stil = QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(quadrat);
    // Set only when it changes: a new style sheet lays the box out again.
    if (kaestchen->styleSheet() != stil) kaestchen->setStyleSheet(stil);
}
