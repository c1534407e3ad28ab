/*
 * Joins a tab bar and a stack of pages so that the same index shows in both. A change by the user
 * and one by setTab both reach gewechselt through currentChanged; m_aktuell holds the last
 * accepted tab and m_vonCode tells the two apart. BeforeClick can refuse a user's change, and
 * Click follows an accepted one.
 */
#include "platform/ui/Register.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace ui {

Register::Register(QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    m_leiste = new QTabBar(this);
    m_leiste->setDrawBase(true);
    m_leiste->setExpanding(false);
    m_seiten = new QStackedWidget(this);
    m_seiten->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    l->addWidget(m_leiste);
    l->addWidget(m_seiten, 1);
    connect(m_leiste, &QTabBar::currentChanged, this, &Register::gewechselt);
}

int Register::TabHinzufuegen(QWidget* seite, const QString& caption, const QIcon& bild) {
    if (!seite) seite = new QWidget;
    m_seiten->addWidget(seite);
    // QTabBar selects the first tab by itself and would report it; blocked, adding a tab raises no
    // Click, and the index is set by hand below.
    const QSignalBlocker sperre(m_leiste);
    const int i = m_leiste->addTab(bild, caption);
    if (m_aktuell < 0) {
        m_aktuell = i;
        m_leiste->setCurrentIndex(i);
        m_seiten->setCurrentIndex(i);
    }
    return i;
}

int Register::Tabs() const { return m_leiste->count(); }

QWidget* Register::Seite(int index) const { return m_seiten->widget(index); }

void Register::setTab(int index) {
    if (index < 0 || index >= Tabs() || index == m_aktuell) return;
    // currentChanged arrives during setCurrentIndex, so the flag needs to stand only around that
    // call. BeforeClick is skipped, Click is still raised.
    m_vonCode = true;
    m_leiste->setCurrentIndex(index);
    m_vonCode = false;
}

void Register::gewechselt(int neu) {
    if (neu < 0 || neu == m_aktuell) return;
    if (!m_vonCode) {
        bool abbrechen = false;
        BeforeClick(neu, abbrechen);
        if (abbrechen) {
            // The bar has already switched at this point; the way back must not be reported as
            // another change.
            const QSignalBlocker sperre(m_leiste);
            m_leiste->setCurrentIndex(m_aktuell);
            return;
        }
    }
    const int vorher = m_aktuell;
    m_aktuell = neu;
    m_seiten->setCurrentIndex(neu);
    Click(vorher);
}

QString Register::TabCaption(int index) const { return m_leiste->tabText(index); }
void Register::setTabCaption(int index, const QString& text) { m_leiste->setTabText(index, text); }
QIcon Register::TabPicture(int index) const { return m_leiste->tabIcon(index); }
void Register::setTabPicture(int index, const QIcon& bild) { m_leiste->setTabIcon(index, bild); }
bool Register::TabEnabled(int index) const { return m_leiste->isTabEnabled(index); }
void Register::setTabEnabled(int index, bool frei) {
    m_leiste->setTabEnabled(index, frei);
    if (QWidget* s = Seite(index)) s->setEnabled(frei);
}
bool Register::TabVisible(int index) const { return m_leiste->isTabVisible(index); }
void Register::setTabVisible(int index, bool sichtbar) { m_leiste->setTabVisible(index, sichtbar); }

}  // namespace ui
