/*
 * Decides whether a typed journal row may be written and which date a new booking starts with. The
 * row comes in as cell values, and what depends on the program's data is reached through two
 * callbacks, so nothing here opens a table or shows a window itself. The checks build on each
 * other: the accounts are looked up first, then compared, then set against the amounts, and the
 * first failure ends the run.
 */
#include "journal/Buchungspruefung.h"

#include "journal/Zellwerte.h"

#include <cmath>

#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

using zellwerte::betrag;
using zellwerte::leer;
using zellwerte::text;

const QString Korrigieren = QStringLiteral("\r\rBitte korrigieren Sie die Eingabe!");

Zeilenbefund befund(int nr, const QString& meldung, const QString& spalte) { return {nr, meldung, spalte, false}; }

}  // namespace

QString UStSeiteFrage() {
    return QStringLiteral("Warnung! Es wird eine Einnahme mit einem Vorsteuerkonto\rbzw. Ausgabe mit einem "
                          "Mehrwertsteuerkonto bebucht!\r\rMöchten Sie die Eingabe korrigieren?");
}
QString UStSeiteTitel() { return QStringLiteral("USt-Seite prüfen"); }

// Check 9 runs between 3 and 4, so the number tells which rule failed and not how far the run
// came.
Zeilenbefund BuchungszeilePruefen(const Buchungszeilenwerte& z, const Zeilenpruefumgebung& u) {
    const QString GegKto = QStringLiteral("GegKto");
    // 1
    if (u.DatumPruefen && !u.DatumPruefen(z.Belegdatum)) return befund(1, {}, QStringLiteral("Datum"));
    // 2: the accounts in their order, the first that fails
    const std::pair<const char*, const vb::Variant*> konten[] = {
        {"Ausgangskonto", &z.Ausgangskonto}, {"Gegenkonto", &z.Gegenkonto}, {"UStKonto", &z.UStKonto}};
    for (const auto& [name, wert] : konten) {
        const QString nr = text(*wert);
        const QString feld = QString::fromLatin1(name);
        if (nr.isEmpty()) {
            // An empty VAT account passes here; checks 5 and 6 hold it against the tax amount.
            if (feld == QStringLiteral("UStKonto")) continue;
            return befund(2, QStringLiteral("Das Konto für das ") + feld + QStringLiteral(" fehlt!") + Korrigieren, GegKto);
        }
        // Without a Kontoart callback a filled-in account counts as missing, whereas without
        // DatumPruefen the date check is skipped.
        if (!u.Kontoart || !u.Kontoart(nr))
            return befund(2, QStringLiteral("Das angegebene Konto für das ") + feld + QStringLiteral(" ist nicht vorhanden!") +
                                 Korrigieren,
                          GegKto);
    }
    const QString ausgang = text(z.Ausgangskonto), gegen = text(z.Gegenkonto), ust = text(z.UStKonto);
    // 3
    if (gegen == ausgang)
        return befund(3, QStringLiteral("Die Angaben Ausgangs- und Gegenkonto müssen unterschiedlich sein!") + Korrigieren, GegKto);
    // The booking must touch the account the window shows.
    if (!u.Finanzkonto.isEmpty() && ausgang != u.Finanzkonto && gegen != u.Finanzkonto)
        return befund(9, QStringLiteral("Das Finanzkonto ") + u.Finanzkonto +
                             QStringLiteral(" ist weder Ausgangs- noch Gegenkonto der Buchung!") + Korrigieren,
                      GegKto);
    // An empty cell or one that cannot be converted reads as 0, so plain text in the gross cell
    // ends in check 4 as a missing amount.
    const vb::Currency brutto = betrag(z.Brutto), steuer = betrag(z.UStBetrag), null;
    // 4
    if (brutto == null)
        return befund(4, QStringLiteral("Der Bruttobetrag fehlt noch!\r\rBitte ergänzen Sie die Eingabe!"),
                      u.Umsatzform ? QStringLiteral("Umsatz") : QStringLiteral("Einnahme"));
    // 5, 6
    if (steuer != null && ust.isEmpty())
        return befund(5, QStringLiteral("Für den USt-Betrag ist kein USt-Konto angegeben!") + Korrigieren,
                      u.Umsatzform ? QStringLiteral("USt") : QStringLiteral("UStKto"));
    if (steuer == null && !ust.isEmpty())
        return befund(6, QStringLiteral("Für das USt-Konto ist kein USt-Betrag angegeben!") + Korrigieren,
                      u.Umsatzform ? QStringLiteral("Umsatz") : QStringLiteral("Einnahme"));
    // 7
    if (brutto > null && steuer < null)
        return befund(7, QStringLiteral("Der USt-Betrag ist als Minuswert angegeben!") + Korrigieren, {});
    // 8
    if (u.UStSeitePruefen && steuer != null && !ust.isEmpty()) {
        const bool ea = zellwerte::wahr(z.EA);
        // Check 2 has already found this account, so a refusal here is about its kind: EA true
        // needs V, EA false needs M, in upper or lower case.
        const std::optional<QString> art = u.Kontoart ? u.Kontoart(ust) : std::nullopt;
        const bool richtig = art && art->toUpper() == (ea ? QStringLiteral("V") : QStringLiteral("M"));
        if (!richtig) return {8, UStSeiteFrage(), GegKto, true};
    }
    return {};
}

double NeuesBelegdatum(const std::optional<double>& vorhanden, double heute, int16_t jahr, double beginn, double ende,
                       int16_t zeitraum) {
    // floor drops the time of day, so a carried date at noon on the last day still counts as
    // inside; it is returned with its time.
    if (vorhanden && std::floor(*vorhanden) >= beginn && std::floor(*vorhanden) <= ende) return *vorhanden;
    const int tag = vb::Day(heute);
    int monat = 0;
    // A quarter gives its first month: zeitraum 14 becomes (14 - 13) * 3 + 1 = 4. If today is a
    // 31st, DateSerial then turns 31 April into 1 May.
    if (zeitraum >= 1 && zeitraum <= 12)
        monat = zeitraum;
    else if (zeitraum == 0)
        monat = vb::Month(heute);
    else if (zeitraum >= 13 && zeitraum <= 16)
        monat = (zeitraum - 13) * 3 + 1;
    else
        return vorhanden.value_or(heute);
    // DateSerial carries a day past the month's end into the next month.
    return vb::DateSerial(jahr, monat, tag);
}
