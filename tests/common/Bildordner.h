#pragma once

// Where picture tests put what the user sees: the build folder, and with
// TALDRIN_BILDER_AKTUALISIEREN=1 docs/screens, so that an ordinary test run
// leaves the committed pictures alone.

#include <QDir>
#include <QString>

inline QString Bildordner() {
    const QString ziel = qEnvironmentVariableIsEmpty("TALDRIN_BILDER_AKTUALISIEREN")
                             ? QStringLiteral(TALDRIN_BINARY_DIR "/screens")
                             : QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens");
    QDir().mkpath(ziel);
    return ziel;
}
