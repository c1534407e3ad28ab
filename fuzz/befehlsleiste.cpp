// Toolbar layout files lie in the program folder where anyone may edit
// them: a file is either refused whole, leaving the layout as it was, or
// taken, and then what is saved again reads back to the same layout.
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/Befehlsleiste.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_befehlsleiste";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ui::Befehlsleiste leiste(nullptr);
    leiste.BandHinzufuegen(QStringLiteral("Vorher"))->ToolHinzufuegen(1, QStringLiteral("Befehl"));
    const QByteArray vorher = leiste.LayoutText();
    if (!leiste.LayoutAusText(bytes)) {
        if (leiste.LayoutText() != vorher) std::abort();
        return 0;
    }
    const QByteArray gespeichert = leiste.LayoutText();
    ui::Befehlsleiste zweite(nullptr);
    if (!zweite.LayoutAusText(gespeichert) || zweite.LayoutText() != gespeichert) std::abort();
    return 0;
}
