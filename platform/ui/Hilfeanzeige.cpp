#include "platform/ui/Hilfeanzeige.h"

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
}  // namespace

void HilfeanzeigeSetzen(Hilfeanzeige a) { anzeige() = std::move(a); }

void HilfeZeigen(QWidget* besitzer, const QString& hilfedatei, int befehl, int daten) {
    if (anzeige()) anzeige()(besitzer, hilfedatei, befehl, daten);
}

void HilfedateiSetzen(const QString& d) { datei() = d; }
QString Hilfedatei() { return datei(); }

}  // namespace ui
