/*
 * Holds the icon folder in a function-local static: empty means the default below the program
 * folder, and a set folder ends in a slash.
 */
#include "app/Hauptfensterumgebung.h"

#include "core/Programmverzeichnis.h"

namespace {
QString& grafik() {
    static QString g;
    return g;
}
}  // namespace

QString Grafikverzeichnis() {
    if (!grafik().isEmpty()) return grafik();
    return Programmverzeichnis + QStringLiteral("Grafik/");
}

void GrafikverzeichnisSetzen(const QString& ordner) {
    grafik() = ordner;
    if (!grafik().isEmpty() && !grafik().endsWith(QLatin1Char('/'))) grafik() += QLatin1Char('/');
}
