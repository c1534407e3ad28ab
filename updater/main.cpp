#include <QApplication>

#include <cstdio>
#include <memory>

#include "platform/freigabe/Signatur.h"
#include "platform/ui/MsgBox.h"
#include "updater/Module1.h"

namespace {

#ifdef TALDRIN_VENDRAKE_TESTBAU
// The test build: VENDRAKE_TESTLAUF holds the answers to the message boxes
// (vbYes 6, vbNo 7, ...) in order, separated by ","; every box is written to
// the error output. VENDRAKE_TESTSCHLUESSEL is the test's public key,
// VENDRAKE_PAUSE the pause in milliseconds, VENDRAKE_UMBENENNEN an errno
// for the link's rename, VENDRAKE_WURZEL the installation root.
struct Testlauf {
    std::unique_ptr<ui::AntwortSkript> antworten;
    Testlauf() {
        if (!qEnvironmentVariableIsSet("VENDRAKE_TESTLAUF")) return;
        antworten = std::make_unique<ui::AntwortSkript>();
        for (const QString& a : qEnvironmentVariable("VENDRAKE_TESTLAUF").split(u',', Qt::SkipEmptyParts))
            antworten->msgBox(a.toInt());
    }
    ~Testlauf() {
        if (!antworten) return;
        for (const ui::AntwortSkript::Meldung& m : antworten->meldungen()) {
            QString text = m.prompt;
            text.replace(QChar(13), QChar(10));
            std::fprintf(stderr, "Meldung [%s] %d: %s\n", qPrintable(m.titel), m.antwort, qPrintable(text));
        }
    }
};
#endif

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vendrake"));
    ui::ProgrammTitelSetzen(QStringLiteral("Vendrake"));
    QStringList argumente = QCoreApplication::arguments();
    argumente.removeFirst();
    vendrake::Einstellungen e;
    e.wurzel = vendrake::WurzelVon(QCoreApplication::applicationFilePath());
#ifdef TALDRIN_VENDRAKE_TESTBAU
    Testlauf test;
    e.testschluessel = QByteArray::fromHex(qgetenv("VENDRAKE_TESTSCHLUESSEL"));
    if (qEnvironmentVariableIsSet("VENDRAKE_PAUSE")) e.pauseMs = qEnvironmentVariableIntValue("VENDRAKE_PAUSE");
    e.umbenennenFehler = qEnvironmentVariableIntValue("VENDRAKE_UMBENENNEN");
    if (qEnvironmentVariableIsSet("VENDRAKE_WURZEL")) e.wurzel = qEnvironmentVariable("VENDRAKE_WURZEL");
#endif
    return vendrake::Main(argumente.join(u' '), e);
}
