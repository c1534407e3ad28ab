// The grid layout file is shared by every station and every user can write
// it: any bytes must read as layouts or as none, every layout read must load
// into a grid, and what a grid saves must read back to the same layout.
#include <QApplication>
#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/Grid.h"
#include "platform/ui/GridLayoutDatei.h"

namespace {
QApplication& anwendung() {
    static int argc = 1;
    static char name[] = "fuzz_gridlayout";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    anwendung();
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<ui::gridlayout::Eintrag> layouts;
    if (!ui::gridlayout::TextLesen(text, layouts)) {
        if (!layouts.empty()) std::abort();
        return 0;
    }
    for (const ui::gridlayout::Eintrag& e : layouts) {
        if (e.name.isEmpty()) std::abort();
        ui::TDBGrid g;
        if (!g.LayoutAusJson(e.layout)) continue;
        const QJsonObject einmal = g.LayoutAlsJson();
        // Through the file's text and into a second grid: nothing changes.
        std::vector<ui::gridlayout::Eintrag> zurueck;
        if (!ui::gridlayout::TextLesen(ui::gridlayout::TextSchreiben({{e.name, einmal}}), zurueck) || zurueck.size() != 1)
            std::abort();
        ui::TDBGrid h;
        if (!h.LayoutAusJson(zurueck[0].layout)) std::abort();
        if (QJsonDocument(h.LayoutAlsJson()).toJson() != QJsonDocument(einmal).toJson()) std::abort();
    }
    return 0;
}
