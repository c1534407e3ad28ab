#include "reports/Grafikvorgaben.h"

#include <QStringList>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "platform/vb/Konvertierung.h"

namespace {

template <class T, class F>
void teilLesen(const QStringList& teile, int nr, T& feld, F&& umwandeln) {
    feld = T{};
    if (nr >= teile.size()) return;
    try {
        feld = umwandeln(vb::Variant(teile[nr]));
    } catch (...) {
        feld = T{};
    }
}

}  // namespace

Grafikvorgaben GrafikvorgabenAusText(const QString& text) {
    if (text.isEmpty()) return {};
    QStringList teile;
    TextZerlegen(text, QStringLiteral(";"), teile);
    Grafikvorgaben v;
    teilLesen(teile, 1, v.Hintergrundfarbe, [](const vb::Variant& w) { return vb::CLng(w); });
    teilLesen(teile, 2, v.Blickwinkel, [](const vb::Variant& w) { return vb::CSng(w); });
    teilLesen(teile, 3, v.Rotation, [](const vb::Variant& w) { return vb::CSng(w); });
    teilLesen(teile, 4, v.Farbverlauf, [](const vb::Variant& w) { return vb::CBool(w); });
    teilLesen(teile, 5, v.Verlaufsfarbe, [](const vb::Variant& w) { return vb::CLng(w); });
    return v;
}

QString GrafikvorgabenText(const Grafikvorgaben& v) {
    return QString::number(v.Hintergrundfarbe) + u';' + vb::CStr(vb::Variant(v.Blickwinkel)) + u';' +
           vb::CStr(vb::Variant(v.Rotation)) + u';' + vb::CStr(vb::Variant(v.Farbverlauf)) + u';' +
           QString::number(v.Verlaufsfarbe);
}

Grafikvorgaben GrafikvorgabenLaden() {
    return GrafikvorgabenAusText(IniLesen(QString(), GrafikAbschnitt, QStringLiteral("Vorgaben"), QString()));
}

void GrafikvorgabenSpeichern(const Grafikvorgaben& v) {
    IniSchreiben(QString(), GrafikAbschnitt, QStringLiteral("Vorgaben"), vb::Variant(GrafikvorgabenText(v)));
}
