/*
 * Describes the journal grid's columns as plain data for its two display forms, without touching a
 * grid. Tabellenaufbau picks the form, shifts width between the columns for the arrows and the
 * template number, and returns the list in the order it is to be applied.
 */
#include "journal/Spaltenaufbau.h"

#include "platform/ui/Grid.h"

const QString Betragsformatkennung = QStringLiteral("Zahlenformate(5)");

bool Umsatzform(int tabellenForm) { return tabellenForm != 0; }
bool VorlagennummerZeigen(int vorlagenAnzeige) { return vorlagenAnzeige == 1; }

// Names the column that stands just before the locked Bestand in the form's table, so a change of
// the column order there has to be followed here.
QString LetzteEingabespalteName(bool umsatzform) {
    return umsatzform ? QStringLiteral("Buchungstext") : QStringLiteral("Ausgabe");
}

std::vector<Spaltenvorgabe> Tabellenaufbau(bool umsatzform, bool mitNr, bool aufAbPfeile) {
    using E = Spalteneingabe;
    // The shares add up to 0.95 in each variant. In the receipt form the arrows cost 0.02 for the
    // date and 0.01 for each of two amounts, which the text gives up: 0.30 becomes 0.26.
    const double datum = aufAbPfeile ? 0.14 : 0.12;
    const double betrag = aufAbPfeile ? 0.12 : 0.11;
    const QString& z5 = Betragsformatkennung;
    const Spaltenvorgabe bestand{{}, QStringLiteral("Bestand"), 8, 0.10, ui::dbgRight, z5, E::Gesperrt, 8, true};
    std::vector<Spaltenvorgabe> s;
    if (!umsatzform) {
        double text = aufAbPfeile ? 0.26 : 0.30;
        if (mitNr) text = aufAbPfeile ? 0.20 : 0.24;
        s = {
            {QStringLiteral("Belegdatum"), QStringLiteral("Datum"), 0, datum, ui::dbgLeft, {}, E::Datum},
            {QStringLiteral("Belegnummer"), QStringLiteral("Beleg"), 1, 0.07, -1, {}, E::Getippt},
            {QStringLiteral("Buchungstext"), QStringLiteral("Buchungstext"), 2, text, -1, {}, E::VorlageText},
            {{}, QStringLiteral("GegKto"), 4, 0.07, -1, {}, E::Gegenkonto, 4},
            {QStringLiteral("UStKonto"), QStringLiteral("UStKto"), 5, 0.07, -1, {}, E::UStKonto},
            {{}, QStringLiteral("Einnahme"), 6, betrag, ui::dbgRight, z5, E::Betrag0, 6},
            {{}, QStringLiteral("Ausgabe"), 7, betrag, ui::dbgRight, z5, E::Betrag1, 7},
            bestand,
        };
        // Comes after Bestand in the list yet shares position 2 with Buchungstext, whose share was
        // cut by the same 0.06; no other column of this form uses position 3.
        if (mitNr) s.push_back({QStringLiteral("Vorlagennummer"), QStringLiteral("Nr"), 2, 0.06, -1, {}, E::VorlageNr});
    } else {
        double text = aufAbPfeile ? 0.30 : 0.33;
        if (mitNr) text = aufAbPfeile ? 0.24 : 0.27;
        s = {
            {QStringLiteral("Brutto"), QStringLiteral("Umsatz"), 0, betrag, ui::dbgRight, z5, E::Betrag0},
            {{}, QStringLiteral("+/-"), 1, 0.03, ui::dbgCenter, QStringLiteral("\\+;\\-"), E::Vorzeichen, 1},
            {QStringLiteral("UStKuerzel"), QStringLiteral("USt"), 2, 0.04, ui::dbgCenter, QStringLiteral("##"), E::Getippt},
            {{}, QStringLiteral("GegKto"), 3, 0.08, -1, {}, E::Gegenkonto, 3},
            {QStringLiteral("Belegnummer"), QStringLiteral("Beleg"), 4, 0.07, -1, {}, E::Getippt},
            {QStringLiteral("Identnummer"), QStringLiteral("IdentNr"), 5, 0.07, -1, {}, E::Getippt},
            {QStringLiteral("Belegdatum"), QStringLiteral("Datum"), 6, datum, ui::dbgLeft, {}, E::Datum},
            {QStringLiteral("Buchungstext"), QStringLiteral("Buchungstext"), 7, text, -1, {}, E::VorlageText},
            bestand,
        };
        if (mitNr) s.push_back({QStringLiteral("Vorlagennummer"), QStringLiteral("Nr"), 7, 0.06, -1, {}, E::VorlageNr});
    }
    return s;
}
