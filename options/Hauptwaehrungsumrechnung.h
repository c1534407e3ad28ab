#pragma once

// The arithmetic and the rate table of the main-currency changeover: the
// recomputation of one booking, the conversion of one amount, the rate rows
// kept by currency pair, the currency choice and the check that every
// booking finds its rate. Nothing here touches the screen; the database is
// only read.
//
// Amounts are converted on exact values: a double rate enters with its
// shortest decimal text (1.95583 is 195583/100000, not the binary number
// beside it), every quotient is rounded once, half away from zero, and what
// becomes a currency value in between gets its ten-thousandths as CCur
// gives them.

#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Currency.h"

// The decimals an amount rounded "to n decimals" ends with: 0..4 as given,
// -1 those of the system's standard number format.
int Rundungsstellen(int16_t nachkomma);

// v × kurs ÷ einheit, rounded half away from zero to stellen (0..4)
// decimals. nullopt when einheit is 0 or the result leaves the currency
// range.
std::optional<vb::Currency> BetragUmrechnen(vb::Currency v, double kurs, double einheit, int stellen);

// What the recomputation reads of a booking, as stored before the
// conversion; Null fields come in as 0 or empty.
struct Umrechnungsbuchung {
    QString Rechenart;
    vb::Currency UStProzent;
    double Währungkurs = 0;
    double Währungseinheit = 0;  // 0 counts as 1
    vb::Currency Brutto;
    vb::Currency Netto;
    QString UStKonto;
};

// 0 Brutto, 1 UStBetrag, 2 Netto, 3 Währungsbetrag of the booking.
using Umrechnungsbetraege = std::array<vb::Currency, 4>;

// Recomputes betraege 0 to 2 from slot 3 at the booking's rate, by its
// Rechenart and VAT, rounded to stellen decimals (Rundungsstellen). False,
// with the betraege unchanged, for a booking that cannot be converted: a VAT
// amount whose ratio is undefined (stored gross or net 0) without a percent
// to take it from, or a result out of range.
bool BuchungUmrechnen(const Umrechnungsbuchung& b, Umrechnungsbetraege& betraege, int stellen);

// A currency code as every comparison of the changeover takes it: blanks
// around it removed, letter case ignored.
QString Waehrungsschluessel(const QString& code);

// One row of Wechselkurse. Kurs, Einheit, Von and Bis may be missing.
struct Kurseintrag {
    QString Währung;
    QString Hauptwährung;
    std::optional<double> Kurs;
    std::optional<double> Einheit;
    std::optional<double> Von;
    std::optional<double> Bis;
    int16_t Nachkommastellen = -1;  // missing: -1
    int32_t LfdNr = 0;
};

// A row that states a rate at all: with Von, and a Kurs and an Einheit
// above 0. The others count as no rate, in the check and in the run.
bool KursBrauchbar(const Kurseintrag& z);

// The rate rows in their stored order, with the usable ones kept by
// currency pair for the look-ups.
class Kurstabelle {
public:
    Kurstabelle() = default;
    explicit Kurstabelle(std::vector<Kurseintrag> zeilen);

    const std::vector<Kurseintrag>& Zeilen() const { return m_zeilen; }

    // A usable row relating a and b, in either direction, valid on the day
    // of datum (from the day of Von through the day of Bis).
    bool KursVorhanden(const QString& a, const QString& b, double datum) const;
    // The row the rate look-up takes for waehrung in haupt on the day of
    // datum: of the usable rows valid then, the one with the latest Von
    // (the first stored of equal ones); nullptr when there is none.
    const Kurseintrag* Kurs(const QString& haupt, const QString& waehrung, double datum) const;

private:
    std::vector<Kurseintrag> m_zeilen;
    // (Währung, Hauptwährung) as keys -> usable rows, latest Von first.
    std::map<std::pair<QString, QString>, std::vector<size_t>> m_paare;
};

// The rows of Wechselkurse of db in stored order; throws vb::Fehler.
Kurstabelle KurstabelleLesen(const dao::Database& db);

// One entry of the choice of a new main currency.
struct Waehrungswahl {
    QString Code;
    int16_t Nachkommastellen = -1;
};
// Every code of the table once, sorted, without the main currency. A code's
// decimals are those of the first row in which it is the Währung, else -1.
std::vector<Waehrungswahl> WaehrungswahlBilden(const Kurstabelle& kurse, const QString& hauptwaehrung);

// The decimals an inverted row takes: those of its new Währung (the old
// Hauptwährung): the old main currency's for it, else those of the first
// row in which the code is the Währung, else -1.
int16_t NachkommaNachUmkehr(const Kurstabelle& kurse, const QString& code, const QString& alteHauptwaehrung,
                            int16_t alteNachkomma);

// A voucher day and a currency of the journal that needs a rate.
struct Pruefpaar {
    std::optional<double> Tag;  // whole day number; missing when the booking has no date
    QString Währung;
};

// What the check looks at: the distinct (day, currency) pairs of the
// journal not in neu, ordered by day, a booking without a currency counted
// as one in alt; and the old-to-new rate the opening balances and master
// data convert at, on the first booking's day (stichtag when the journal is
// empty), unless alt is neu.
struct Kurspruefung {
    std::vector<Pruefpaar> paare;
    std::optional<Pruefpaar> erstbuchung;
};
// Throws vb::Fehler.
Kurspruefung KurspruefungLesen(const dao::Database& db, const QString& neu, const QString& alt, double stichtag);

// The pairs without a rate between neu and their currency, by day; the
// first booking's when it has none and is not listed already. fortschritt
// gets the fill (0..100) after each pair of the journal.
std::vector<Pruefpaar> FehlendeKurse(const Kurstabelle& kurse, const Kurspruefung& pruefung, const QString& neu,
                                     const std::function<void(int)>& fortschritt = {});

// The fill after pair i (from 1) of n: 100 - (n - i) * 100 \ n.
int Fortschritt(long i, long n);

// The report text of the check: its head and one line per missing rate.
QString Pruefbericht(const QString& neu, const std::vector<Pruefpaar>& fehlend);
