// What becomes of a signed release archive: checked, unpacked beside the
// release in use and handed over to the updater.

#include "dialogs/WebUpdate.h"

#include "platform/ui/MsgBox.h"

namespace corvexa {

bool WebUpdate::ReleaseDownloadMoeglich(QString* grund) const {
    *grund = QStringLiteral("Diese Installation kann nicht über das Web-Update aktualisiert werden. Bitte "
                            "aktualisieren Sie das Programm über die Paketverwaltung oder installieren Sie es neu.");
    return false;
}

void WebUpdate::ReleaseEinsetzen(const QString& archiv) { (void)archiv; }

}  // namespace corvexa
