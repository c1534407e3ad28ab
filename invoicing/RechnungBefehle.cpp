// The commands of the invoice window's toolbar.

#include "core/Oberflaeche.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"

void Rechnung::ActiveBar21_ToolClick(ui::Tool& tool) {
    // A disabled or hidden tool does nothing by any route; a command that
    // runs is not entered a second time.
    if (!tool.Enabled() || !tool.Visible() || m_ausführung) return;
    m_ausführung = true;
    const QString n = tool.Name();
    if (n == QStringLiteral("Schließen") && !Eingabemodus) {
        m_ausführung = false;
        Entladen();
        return;
    }
    m_ausführung = false;
}
