#include "app/Hauptfensterumgebung.h"

#include "core/Programmverzeichnis.h"
#include "platform/ini/Profildatei.h"

Hauptfensteroptionen& HauptfensterOptionen() {
    static Hauptfensteroptionen o;
    return o;
}

namespace {
QString& grafik() {
    static QString g;
    return g;
}
}  // namespace

QString HauptfensterProgrammverzeichnis() {
    if (Programmverzeichnis.isEmpty()) ProgrammverzeichnisErmitteln();
    return Programmverzeichnis;
}

QString Grafikverzeichnis() {
    if (!grafik().isEmpty()) return grafik();
    return HauptfensterProgrammverzeichnis() + QStringLiteral("Grafik/");
}

void GrafikverzeichnisSetzen(const QString& ordner) {
    grafik() = ordner;
    if (!grafik().isEmpty() && !grafik().endsWith(QLatin1Char('/'))) grafik() += QLatin1Char('/');
}

QString HauptfensterIniLesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe) {
    return ini::ProfilLesen(HauptfensterProgrammverzeichnis() + QStringLiteral("Taldrin.INI"), abschnitt, schluessel,
                            vorgabe);
}
