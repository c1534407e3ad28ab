#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string_view>

#include "app/Einrichtung.h"
#include "app/MainZuvodideruzori.h"
#include "app/Programmteile.h"
#include "app/Programmversion.h"
#include "app/Versionsschalter.h"
#include "core/Programmverzeichnis.h"
#include "dialogs/Corvexa.h"
#include "platform/help/Hilfeseiten.h"
#include "platform/process/Einzelinstanz.h"
#include "platform/process/Programmsperre.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"

namespace {

// TALDRIN_TESTLAUF (tests only): every message box takes its default
// answer and is written to the error output, and the program ends by itself
// that many milliseconds after the start ("1": at once). With
// TALDRIN_TESTLAUF_HILFE set, F1 is pressed on the main window before.
struct Testlauf {
    std::unique_ptr<ui::AntwortSkript> antworten;
    int nachMillisekunden = -1;

    Testlauf() {
        const QByteArray wert = qgetenv("TALDRIN_TESTLAUF");
        if (wert.isEmpty()) return;
        antworten = std::make_unique<ui::AntwortSkript>();
        bool ok = false;
        nachMillisekunden = wert.toInt(&ok);
        if (!ok || nachMillisekunden < 1) nachMillisekunden = 1;
    }
    ~Testlauf() {
        if (!antworten) return;
        for (const ui::AntwortSkript::Meldung& m : antworten->meldungen()) {
            QString text = m.prompt;
            text.replace(QChar(13), QChar(10));
            std::fprintf(stderr, "Meldung [%s]: %s\n", qPrintable(m.titel), qPrintable(text));
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // the release check of the updater asks this, with no display at hand
    if (argc == 2 && std::string_view(argv[1]) == "--version") return VersionsschalterAusfuehren();
    // held while the program runs: the updater sees that this release is in use
    prozess::Programmsperre programmsperre;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taldrin"));
    QApplication::setApplicationVersion(Versionstext());
    Testlauf test;

    ui::ProgrammTitelSetzen(QString::fromUtf8(ProgrammTitel));

    prozess::Einzelinstanz instanz(QStringLiteral("Taldrin"));
    if (instanz.andereInstanzAktiv()) {
        ui::MsgBox(ZweiteInstanzMeldung(), ui::vbOKOnly);
        return 1;
    }

    ProgrammverzeichnisErmitteln();
    ProgrammteileEinrichten();
    hilfe::BrowserhilfeEinrichten();

    QStringList argumente = QCoreApplication::arguments();
    argumente.removeFirst();
    Programmlauf lauf = MainZuvodideruzori(argumente.join(QLatin1Char(' ')));
    if (!lauf.laeuft()) return 1;

    // The library Corvexa's font dialog; without the library the font choice is unavailable.
    lauf.fenster->Schriftdialog = [f = lauf.fenster.get()](QString& name, int& punkte) {
        auto dlg = corvexa::Erzeugen<corvexa::FontViewDLG>(QStringLiteral("FontViewDLG"));
        if (!dlg) return false;
        dlg->setOwner(f);
        dlg->setFontName(name);
        dlg->setFontSize(punkte);
        if (!dlg->Show()) return false;
        name = dlg->FontName();
        punkte = dlg->FontSize();
        return true;
    };
    if (test.nachMillisekunden > 0) {
        QTimer::singleShot(test.nachMillisekunden, lauf.fenster.get(), [f = lauf.fenster.get()] {
            if (qEnvironmentVariableIsSet("TALDRIN_TESTLAUF_HILFE")) {
                int taste = ui::vbKeyF1;
                f->ActiveBar21_KeyDown(taste, 0);
            }
            // What the test cannot see from outside: the caption and the
            // status band.
            std::fprintf(stderr, "Titel: %s\n", qPrintable(f->windowTitle()));
            if (ui::Band* msb = f->ActiveBar21->BandNamens(QStringLiteral("msb"))) {
                for (int i = 0; i < msb->ToolAnzahl(); ++i) {
                    const ui::Tool* t = msb->ToolAt(i);
                    std::fprintf(stderr, "Statusband %s: %s\n", qPrintable(t->Name()), qPrintable(t->Caption()));
                }
            }
            f->close();
        });
    }
    const int ergebnis = QApplication::exec();
    lauf.anbindung.reset();
    lauf.fenster.reset();
    return ergebnis;
}
