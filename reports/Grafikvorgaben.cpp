/*
 * Converts the chart presentation between its fields and one semicolon-separated text, and loads
 * or saves that text in the INI file. Reading checks part by part, so one bad value does not cost
 * the others. Loading gathers the rejected parts and reports them in a single message.
 */
#include "reports/Grafikvorgaben.h"

#include <QStringList>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "core/Programmverzeichnis.h"
#include "platform/vb/Konvertierung.h"

namespace {

// System colours have the top bit set and are negative as int32_t, hence the unsigned comparison:
// -2147483633 becomes 0x8000000F and passes.
bool farbeGueltig(int32_t farbe) {
    const uint32_t u = uint32_t(farbe);
    return u <= 0xFFFFFFu || (u >= 0x80000000u && u <= 0x8000001Eu);
}

// A part that is missing leaves its field at zero; one that does not convert
// or lies out of range takes the field's default and is listed.
template <class T, class F, class G>
void teilLesen(const QStringList& teile, int nr, T& feld, T vorgabe, F&& umwandeln, G&& gueltig,
               QStringList* ungueltig) {
    feld = T{};
    if (nr >= teile.size()) return;
    try {
        feld = umwandeln(vb::Variant(teile[nr]));
        if (gueltig(feld)) return;
    } catch (...) {
    }
    // Reached by failed conversions and failed range checks alike: "120" converts as an elevation
    // but exceeds 90, so the field becomes 30.
    feld = vorgabe;
    if (ungueltig) ungueltig->append(QStringLiteral("Vorgaben (Teil %1) = \"").arg(nr) + teile[nr] + u'"');
}

}  // namespace

Grafikvorgaben GrafikvorgabenAusText(const QString& text, QStringList* ungueltig) {
    if (text.isEmpty()) return {};
    QStringList teile;
    TextZerlegen(text, QStringLiteral(";"), teile);
    const Grafikvorgaben d;
    Grafikvorgaben v;
    const auto alle = [](auto) { return true; };
    // The first value is expected at index 1; index 0 is not read.
    teilLesen(teile, 1, v.Hintergrundfarbe, d.Hintergrundfarbe, [](const vb::Variant& w) { return vb::CLng(w); },
              farbeGueltig, ungueltig);
    teilLesen(teile, 2, v.Blickwinkel, d.Blickwinkel, [](const vb::Variant& w) { return vb::CSng(w); },
              [](float w) { return w >= 0 && w <= 90; }, ungueltig);
    teilLesen(teile, 3, v.Rotation, d.Rotation, [](const vb::Variant& w) { return vb::CSng(w); },
              [](float w) { return w >= 0 && w <= 360; }, ungueltig);
    teilLesen(teile, 4, v.Farbverlauf, d.Farbverlauf, [](const vb::Variant& w) { return vb::CBool(w); }, alle,
              ungueltig);
    teilLesen(teile, 5, v.Verlaufsfarbe, d.Verlaufsfarbe, [](const vb::Variant& w) { return vb::CLng(w); },
              farbeGueltig, ungueltig);
    return v;
}

// The order must match the part numbers in GrafikvorgabenAusText. Angles and the switch go through
// CStr, whose counterparts CSng and CBool read them back.
QString GrafikvorgabenText(const Grafikvorgaben& v) {
    return QString::number(v.Hintergrundfarbe) + u';' + vb::CStr(vb::Variant(v.Blickwinkel)) + u';' +
           vb::CStr(vb::Variant(v.Rotation)) + u';' + vb::CStr(vb::Variant(v.Farbverlauf)) + u';' +
           QString::number(v.Verlaufsfarbe);
}

Grafikvorgaben GrafikvorgabenLaden() {
    QStringList ungueltig;
    const Grafikvorgaben v =
        GrafikvorgabenAusText(IniLesen(QString(), GrafikAbschnitt, QStringLiteral("Vorgaben"), QString()), &ungueltig);
    // The file is left as it is; corrected values reach it with the next GrafikvorgabenSpeichern.
    if (!ungueltig.isEmpty())
        Meldung(QStringLiteral("Ungültige Einstellungen in ") + IniDateipfad() +
                    QStringLiteral(" wurden auf ihre Grundwerte gesetzt:") + u'\r' + ungueltig.join(u'\r'),
                knopf::vbExclamation, QString());
    return v;
}

void GrafikvorgabenSpeichern(const Grafikvorgaben& v) {
    IniSchreiben(QString(), GrafikAbschnitt, QStringLiteral("Vorgaben"), vb::Variant(GrafikvorgabenText(v)));
}
