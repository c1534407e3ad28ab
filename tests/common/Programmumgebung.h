#pragma once

// The environment a test starts the program in as its own process:
// offscreen, German, its own program, runtime and user folders, no leak
// report, and ending by itself after testlaufMs.

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment Programmumgebung(const QString& programmordner, const QString& laufzeit,
                                            const QString& benutzer, int testlaufMs) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("TALDRIN_PROGRAMMVERZEICHNIS"), programmordner);
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), laufzeit);
    e.insert(QStringLiteral("XDG_DATA_HOME"), benutzer);
    e.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    e.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    e.insert(QStringLiteral("TALDRIN_TESTLAUF"), QString::number(testlaufMs));
    return e;
}
