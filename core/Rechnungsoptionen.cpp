/*
 * Holds the invoicing options of the process and loads them from the INI file and the client's
 * settings, passing each text through one converter.
 */
#include "core/Rechnungsoptionen.h"

#include "core/Einstellungen.h"
#include "platform/vb/Konvertierung.h"

Rechnungsoptionen& RgOptionen() {
    static Rechnungsoptionen o;
    return o;
}

namespace {

void schalter(bool& ziel, const QString& text) {
    // The condition asks whether the text converted, not what it converted to, so a converted
    // False is stored as well.
    if (const auto b = vb::alsBool(vb::Variant(text.trimmed()))) ziel = *b;
}

}  // namespace

void RechnungsoptionenLesen() {
    Rechnungsoptionen& o = RgOptionen();
    const QString abschnitt = QStringLiteral("AlleMandanten");
    for (size_t i = 0; i < o.RgMaskeKopierfeld.size(); ++i)
        schalter(o.RgMaskeKopierfeld[i],
                 IniLesen({}, abschnitt, QStringLiteral("RgMaskeKopierfeld") + QString::number(i), QStringLiteral("0")));
    schalter(o.RgRechenartVorgabe, IniLesen({}, abschnitt, QStringLiteral("RgRechenartVorgabe"), QStringLiteral("-1")));
    schalter(o.RgZahlungsbetragAnzeigen,
             IniLesen({}, abschnitt, QStringLiteral("RgZahlungsbetragAnzeigen"), QStringLiteral("-1")));
    schalter(o.RgNeueingabeFortsetzen,
             IniLesen({}, abschnitt, QStringLiteral("RgNeueingabeFortsetzen"), QStringLiteral("0")));
    // Comes from the client's settings, so the field shows the client's value as of the last call.
    schalter(o.UmsatzVerbuchung, EinstellungLesen(QStringLiteral("UmsatzVerbuchung:"), vb::Variant(QStringLiteral("-1"))));
}
