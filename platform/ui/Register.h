#pragma once

#include <QIcon>
#include <QWidget>

#include "platform/ui/Steuerelement.h"

class QTabBar;
class QStackedWidget;

namespace ui {

// Tabs over pages: captions ("&" marks the access key), icons, pages that
// cannot be chosen, and a switch the window may refuse in BeforeClick.
class Register : public QWidget {
    Q_OBJECT
public:
    explicit Register(QWidget* parent = nullptr);

    // Appends a page (the control takes it over); returns its index.
    int TabHinzufuegen(QWidget* seite, const QString& caption, const QIcon& bild = {});
    int Tabs() const;
    QWidget* Seite(int index) const;

    int Tab() const { return m_aktuell; }
    // From code: no BeforeClick; Click follows as on a user's switch.
    void setTab(int index);

    QString TabCaption(int index) const;
    void setTabCaption(int index, const QString& text);
    QIcon TabPicture(int index) const;
    void setTabPicture(int index, const QIcon& bild);
    bool TabEnabled(int index) const;
    void setTabEnabled(int index, bool frei);
    bool TabVisible(int index) const;
    void setTabVisible(int index, bool sichtbar);

    QTabBar* leiste() const { return m_leiste; }

    // BeforeClick(NewTab, Cancel): the user is about to switch.
    Ereignis<int, bool&> BeforeClick;
    // Click(PreviousTab): the page has switched.
    Ereignis<int> Click;

private:
    void gewechselt(int neu);
    QTabBar* m_leiste;
    QStackedWidget* m_seiten;
    int m_aktuell = -1;
    bool m_vonCode = false;
};

}  // namespace ui
