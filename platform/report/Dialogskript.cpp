/*
 * Routes dialogs to the newest live Dialogskript, if there is one; scripts nest through a global
 * pointer and must end in reverse order.
 */
#include "platform/report/Dialogskript.h"

#include <QDialog>

namespace report {

namespace {
Dialogskript* g_aktiv = nullptr;
}

Dialogskript::Dialogskript() : m_vorher(g_aktiv) { g_aktiv = this; }
Dialogskript::~Dialogskript() { g_aktiv = m_vorher; }
Dialogskript* Dialogskript::aktiv() { return g_aktiv; }

int DialogAusfuehren(QDialog& d) {
    Dialogskript* s = Dialogskript::aktiv();
    if (!s) return d.exec();
    s->m_titel.push_back(d.windowTitle());
    if (s->m_schritte.empty()) return QDialog::Rejected;
    // Taken off the queue before it runs, so a dialog opened inside the step gets the next one.
    Dialogskript::Schritt schritt = std::move(s->m_schritte.front());
    s->m_schritte.pop_front();
    return schritt(d);
}

}  // namespace report
