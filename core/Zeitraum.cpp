/*
 * Turns period codes and dates into day ranges, labels and booking decisions for the active
 * client, and keeps ranges, bounds and locks in its shared MandantZustand. Ranges are computed in
 * fiscal months: a calendar month is first shifted by startmonat(), then monatsbeginn turns the
 * number back into a date and lets months above 12 run into the next year. BuchungsdatumPruefen
 * refreshes bounds and locks through MonatssperrenLaden before it tests a date against them.
 */
#include "core/Zeitraum.h"

#include <algorithm>

#include <cmath>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace {

// The first calendar month of the fiscal year.
int startmonat() {
    const MandantZustand& m = AktiverMandant();
    if (!m.AbweichendesGeschaeftsjahr) return 1;
    // A start month outside 2..12 counts as January, so the shifts below work with 1..12.
    return (m.GeschaeftsjahrStartmonat >= 2 && m.GeschaeftsjahrStartmonat <= 12) ? m.GeschaeftsjahrStartmonat : 1;
}

// Falls back to the current year when the stored year is outside 100..9998; the upper limit leaves
// room for a fiscal year that ends in the following calendar year.
int buchungsjahr() {
    const int j = AktiverMandant().AktuellesBuchungsjahr;
    return (j >= 100 && j <= 9998) ? j : vb::Year(vb::Date());
}

// First day of the fiscal month k (1..12, may run over into later years) of
// the booking year.
double monatsbeginn(int jahr, int k) { return vb::DateSerial(jahr, startmonat() + k - 1, 1); }

const char16_t* const monatsnamen[] = {u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                                       u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
const char16_t* const monatskurz[] = {u"Jan", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun",
                                      u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};

}  // namespace

// With a fiscal year from April and booking year 2024, code 2 gives (2 - 4 + 12) % 12 + 1 = 11,
// and monatsbeginn(2024, 11) asks for month 14 of 2024, which is 1 February 2025.
void ZeitraumSetzen(int16_t code) {
    int erster = 0, letzter = 0;  // fiscal months
    if (code == 0) {
        erster = 1;
        letzter = 12;
    } else if (code >= 1 && code <= 12) {
        // A calendar month, placed in the fiscal year.
        erster = letzter = (code - startmonat() + 12) % 12 + 1;
    } else if (code >= 13 && code <= 16) {
        erster = (code - 13) * 3 + 1;
        letzter = erster + 2;
    } else {
        return;
    }
    try {
        MandantZustand& m = AktiverMandant();
        const int jahr = buchungsjahr();
        m.ZeitraumBeginn = monatsbeginn(jahr, erster);
        // The day before the next fiscal month begins, which needs no month lengths or leap years.
        m.ZeitraumEnde = monatsbeginn(jahr, letzter + 1) - 1;
    } catch (const vb::Fehler&) {
    }
}

void JahreszeitraumSetzen(int16_t jahr) {
    try {
        MandantZustand& m = AktiverMandant();
        m.ZeitraumBeginn = vb::DateSerial(jahr, 1, 1);
        m.ZeitraumEnde = vb::DateSerial(jahr, 12, 31);
    } catch (const vb::Fehler&) {
    }
}

QString ZeitraumText(int16_t code, bool langform) {
    if (code == 0) return QStringLiteral("Jahr ") + QString::number(AktiverMandant().AktuellesBuchungsjahr);
    if (code >= 1 && code <= 12)
        return QString::fromUtf16(langform ? monatsnamen[code - 1] : monatskurz[code - 1]);
    if (code >= 13 && code <= 16) return QString::number(code - 12) + QStringLiteral(". Quartal");
    return {};
}

QStringList ZeitraumListe(bool mitNummer, bool mitBereich, int16_t jahr, int16_t& vorwahl) {
    const MandantZustand& m = AktiverMandant();
    vorwahl = m.AktuellerZeitraum;
    if (vorwahl < 0)
        vorwahl = static_cast<int16_t>(vb::Month(vb::Date()));
    else if (vorwahl > 16)
        vorwahl = 0;
    if (jahr == 0) jahr = m.AktuellesBuchungsjahr;

    QStringList liste;
    liste << QStringLiteral("Jahr ") + QString::number(jahr);
    // Appended in code order because callers select by position: the year is 0, these are 1 to 16
    // and the free range lands on 17.
    for (int16_t c = 1; c <= 16; ++c) {
        QString text = ZeitraumText(c, true);
        if (mitNummer) text += u' ' + QString::number(c);
        liste << text;
    }
    if (mitBereich) liste << QStringLiteral("<Von/Bis-Datum>");
    return liste;
}

void MonatssperrenLaden() {
    MandantZustand& m = AktiverMandant();
    const int jahr = buchungsjahr();
    try {
        m.GeschaeftsjahrBeginn = monatsbeginn(jahr, 1);
        // Month 13 is the first one after the fiscal year: with a start in April 2024 it begins on
        // 1 April 2025, so the end is 31 March 2025.
        m.GeschaeftsjahrEnde = monatsbeginn(jahr, 13) - 1;
    } catch (const vb::Fehler&) {
    }
    const std::array<bool, 12> sperren = MonatssperrenDesJahres(m.AktuellesBuchungsjahr);
    std::copy(sperren.begin(), sperren.end(), m.Monatssperren.begin());
}

std::array<bool, 12> MonatssperrenDesJahres(int jahr) {
    std::array<bool, 12> sperren{};
    const QString wert = EinstellungLesen(QStringLiteral("MonatSperre") + QString::number(jahr), vb::Variant(QString()));
    if (wert.isEmpty()) return sperren;
    const QStringList felder = wert.split(u';');
    for (int i = 0; i < 12 && i < felder.size(); ++i) {
        // Val reads the leading number, and the empty piece after the last semicolon gives 0:
        // "0;0;1;" locks just March.
        const double n = vb::Val(vb::Variant(felder[i].trimmed()));
        sperren[static_cast<size_t>(i)] = n == 1.0;
    }
    return sperren;
}

bool BuchungsdatumPruefen(const vb::Variant& datum, bool meldung) {
    MonatssperrenLaden();
    const MandantZustand& m = AktiverMandant();

    double tag = 0;
    bool gueltig = false;
    // Values of other types, plain numbers included, stay invalid and are refused.
    if (datum.istDatum()) {
        tag = datum.doubleWert();
        gueltig = true;
    } else if (datum.istText()) {
        gueltig = vb::TextAlsDatum(datum.textWert(), tag);
    }
    if (!gueltig) {
        if (meldung) Meldung(QStringLiteral("Das Eingabedatum ist kein gültiges Datum!"));
        return false;
    }
    // The day without its time; before day 0 the time counts forward as well.
    tag = std::trunc(tag);
    if (tag < m.GeschaeftsjahrBeginn || tag > m.GeschaeftsjahrEnde) {
        if (meldung)
            Meldung(QStringLiteral("Das Datum ist nicht im Geschäftjahr") + u'\r' +
                    vb::Format(vb::Variant::Datum(m.GeschaeftsjahrBeginn), QStringLiteral("dd.mm.yyyy")) +
                    QStringLiteral(" - ") +
                    vb::Format(vb::Variant::Datum(m.GeschaeftsjahrEnde), QStringLiteral("dd.mm.yyyy")));
        return false;
    }
    // Indexed by calendar month: with a fiscal year from April, a date in April still tests entry
    // 3, not entry 0.
    if (m.Monatssperren[static_cast<size_t>(vb::Month(tag) - 1)]) {
        if (meldung)
            Meldung(QStringLiteral("Der Buchungsmonat ist abgeschlossen!") + u'\r' +
                    QStringLiteral("Es ist keine Buchung mehr möglich!"));
        return false;
    }
    return true;
}

int16_t GeschaeftsmonatErmitteln(int16_t monat) {
    if (monat < 1 || monat > 12) return monat;
    return static_cast<int16_t>((monat - startmonat() + 12) % 12 + 1);
}

int16_t GeschaeftsjahrErmitteln(double datum) {
    const int jahr = vb::Year(datum);
    // With a start in April, 15 March 2025 belongs to 2024 and 1 April 2025 to 2025.
    return static_cast<int16_t>(vb::Month(datum) >= startmonat() ? jahr : jahr - 1);
}
