/*
 * Keeps one program-wide viewer callback and two file names in function-local statics, and sends a
 * help request to the callback or, while none is set, to a message that names the file asked for
 * or else the stored one.
 */
#include "platform/ui/Hilfeanzeige.h"

#include "platform/ui/MsgBox.h"

namespace ui {

namespace {
Hilfeanzeige& anzeige() {
    static Hilfeanzeige a;
    return a;
}
QString& datei() {
    static QString d;
    return d;
}
QString& gesucht() {
    static QString g;
    return g;
}
}  // namespace

void HilfeanzeigeSetzen(Hilfeanzeige a) { anzeige() = std::move(a); }

QString HilfeNichtVerfuegbarText(const QString& hilfedatei) {
    const QString name = hilfedatei.isEmpty() ? gesucht() : hilfedatei;
    QString text = QStringLiteral("Die Hilfe ist nicht verfügbar.");
    if (!name.isEmpty()) text += QStringLiteral("\r\rGesuchte Hilfedatei: ") + name;
    return text;
}

void HilfeZeigen(QWidget* besitzer, const QString& hilfedatei, int befehl, int daten) {
    // Until the program ships a help viewer, say so rather than do nothing.
    if (anzeige()) {
        anzeige()(besitzer, hilfedatei, befehl, daten);
        return;
    }
    MsgBox(HilfeNichtVerfuegbarText(hilfedatei), vbInformation);
}

void HilfedateiSetzen(const QString& d, const QString& g) {
    datei() = d;
    // A found file is also the one looked for, so g counts only when d is empty.
    gesucht() = d.isEmpty() ? g : d;
}
QString Hilfedatei() { return datei(); }
QString GesuchteHilfedatei() { return gesucht(); }

}  // namespace ui
