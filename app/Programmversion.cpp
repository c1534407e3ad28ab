/*
 * Supplies the product name and the version, whose three numbers come from macros and are joined
 * with dots.
 */
#include "app/Programmversion.h"

QString Produktname() { return QStringLiteral("Taldrin Rodezuz"); }
int Hauptversion() { return TALDRIN_VERSION_MAJOR; }
int Unterversion() { return TALDRIN_VERSION_MINOR; }
int Revision() { return TALDRIN_VERSION_PATCH; }
QString Versionstext() {
    return QStringLiteral("%1.%2.%3").arg(Hauptversion()).arg(Unterversion()).arg(Revision());
}
