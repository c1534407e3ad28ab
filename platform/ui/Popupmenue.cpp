/*
 * Builds context menus and runs them, on screen or, while an answer script is active, without
 * showing them. PopupZeigen fills a QMenu, hands it to MenueAusfuehren and reads the chosen
 * position from the data of the returned action.
 */
#include "platform/ui/Popupmenue.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

#include "platform/ui/MsgBox.h"

namespace ui {

void MenuetitelHinzufuegen(QMenu* menue, const QString& titel) {
    auto* a = new QWidgetAction(menue);
    auto* l = new QLabel(titel);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setContentsMargins(8, 3, 8, 3);
    a->setDefaultWidget(l);
    a->setEnabled(false);
    // Marks the title so that MenueAusfuehren leaves it out of the recorded entries.
    a->setProperty("menuetitel", true);
    menue->addAction(a);
    menue->addSeparator();
}

QAction* MenueAusfuehren(QMenu* menue, const QPoint& position) {
    if (!menue) return nullptr;
    if (AntwortSkript* s = AntwortSkript::aktiv()) {
        // The entries a user could choose, in the order shown.
        std::vector<QAction*> waehlbar;
        QStringList texte;
        for (QAction* a : menue->actions()) {
            if (a->isSeparator() || !a->isVisible() || a->property("menuetitel").toBool()) continue;
            texte << a->text();
            // Disabled entries are recorded but not counted for the answer: with A, a disabled B
            // and C, answer 1 picks C.
            if (a->isEnabled()) waehlbar.push_back(a);
        }
        emit menue->aboutToShow();
        int nr = s->popupAntwortNehmen(texte);
        QAction* gewaehlt = (nr >= 0 && nr < int(waehlbar.size())) ? waehlbar[size_t(nr)] : nullptr;
        emit menue->aboutToHide();
        if (gewaehlt) gewaehlt->trigger();  // the menu reports it as its own choice
        return gewaehlt;
    }
    return menue->exec(position);
}

int PopupZeigen(const std::vector<PopupEintrag>& eintraege, const QString& titel, const QPoint* bildschirmposition,
                QWidget* parent) {
    QMenu menue(parent);
    if (!titel.isEmpty()) MenuetitelHinzufuegen(&menue, titel);
    for (size_t i = 0; i < eintraege.size(); ++i) {
        const PopupEintrag& e = eintraege[i];
        QAction* a = e.caption.isEmpty() ? menue.addSeparator() : menue.addAction(e.bild, e.caption);
        // Separators and hidden entries use up a number too: after one entry and a separator, the
        // next returns 3. Counting from 1 keeps 0 free for no choice.
        a->setData(int(i) + 1);
        a->setVisible(e.sichtbar);
        a->setEnabled(e.aktiv);
        if (e.markiert) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
    QAction* a = MenueAusfuehren(&menue, bildschirmposition ? *bildschirmposition : QCursor::pos());
    return a ? a->data().toInt() : 0;
}

}  // namespace ui
