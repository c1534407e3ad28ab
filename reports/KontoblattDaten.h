#pragma once

// The data side of the account sheet and cash book that needs no window:
// the bookings statement, the stored extended sort, the running balance in
// booking order, the account range of the print and the voucher swap.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

// "Belegdatum ASC, Belegnummer ASC, LfdNr ASC"; under the direct link with
// Journal.LfdNr and the split line.
QString KontoblattStandardSortierung(bool direktverbindung);

// "(FALSE)" without an account; the account in one of its roles (the
// indexed form of posting), under the direct link split bookings through
// their lines of the account.
QString KontoblattKontoBedingung(const QString& konto, bool direktverbindung);

// "(Belegdatum >= #..#) AND (Belegdatum <= #..#)" from the two date fields;
// a field without a date adds nothing.
QString KontoblattDatumsBedingung(const vb::Variant& von, const vb::Variant& bis);

// SELECT, WHERE account, " AND (" the further condition ")" only when there
// is one, the grouping, ORDER BY.
QString KontoblattBuchungenSql(const QString& select, const QString& kontoBedingung, const QString& bedingung,
                               const QString& gruppierung, const QString& sortierung);

// The expression a column of JournalSql(3) stands for ("Sollbetrag",
// "Habenbetrag", "Gegenkonten", "BuchungText"): the text before its alias,
// so header sort and filter bar order and select by the values shown.
QString KontoblattSpaltenausdruck(const QString& journalSelect, const QString& alias);

// The stored value of the key "ErweiterteSortierung" & layout name: "1" or
// "0" followed by the ORDER BY list. The list is taken only when every item
// is a known field or an expression over them (the engine's check of
// outside sorts) followed by ASC or DESC; otherwise nothing (the caller
// keeps its standard sort).
struct GespeicherteSortierung {
    bool aktiv = false;
    QString text;
};
std::optional<GespeicherteSortierung> ErweiterteSortierungLesen(const QString& gespeichert,
                                                                const std::vector<dao::FeldInfo>& felder);
bool ErweiterteSortierungGueltig(const QString& sortierung, const std::vector<dao::FeldInfo>& felder);

// --- the running balance ------------------------------------------------------

// A row's key: LfdNr and, under the direct link, the split line (0 else).
using Buchungsschluessel = std::pair<int32_t, int32_t>;
struct BuchungsschluesselHash {
    size_t operator()(const Buchungsschluessel& k) const noexcept {
        return std::hash<int64_t>()((int64_t(k.first) << 32) ^ uint32_t(k.second));
    }
};

// The balances after each row in booking order, from the balance before
// the period, over the rows the condition lets through.
struct Buchungssalden {
    vb::Currency vorher;                                         // before the first row
    std::vector<std::pair<Buchungsschluessel, vb::Currency>> folge;  // booking order
    std::unordered_map<Buchungsschluessel, vb::Currency, BuchungsschluesselHash> nachSchluessel;
    bool berechnet = false;

    std::optional<vb::Currency> Saldo(const Buchungsschluessel& k) const;
    // The first row whose balance is below 0 (booking order); none: nullopt.
    std::optional<Buchungsschluessel> ErsteNegative() const;
    void Leeren();
};

// Reads the rows of the statement's FROM and WHERE part in booking order
// (Sollbetrag and Habenbetrag as the select computes them) and sums them.
// false when the query fails (the balances stay empty).
bool BuchungssaldenBerechnen(const dao::Database& db, const QString& journalSelect, const QString& wherePart,
                             bool direktverbindung, vb::Currency vorher, Buchungssalden& salden);

// --- the account range of the print --------------------------------------------

// A range text of the report dialog, "400, 41-42, 480": single numbers and
// ranges, bounds without blanks.
struct Kontenbereich {
    QStringList einzelne;
    std::vector<std::pair<QString, QString>> bereiche;
    bool leer() const { return einzelne.isEmpty() && bereiche.empty(); }
};
Kontenbereich KontenbereichLesen(const QString& text);
// As numbers when bound and account number are digits only, as text
// (without regard to case) otherwise.
int KontonummernVergleich(const QString& a, const QString& b);
bool KontoImBereich(const Kontenbereich& bereich, const QString& konto);
// The statement of the accounts to print: every account of the range (all
// when the text holds none), in cash-book mode only financial accounts,
// ordered by KontoNr. The accounts are read from the database to compare
// them by the rule above; on a read error the exception goes to the caller.
// abfrage, when given, holds the statement being read at that moment (for
// the caller's message) and at the end the result.
QString KontenbereichSql(const dao::Database& db, const QString& text, bool kassenbuch, QString* abfrage = nullptr);

// --- the voucher swap ------------------------------------------------------------

// The neighbour of a booking in booking order among the account's bookings
// of the period (the rows of kontoUndZeitraum, no filter): the previous or
// the next, with its voucher date; nullopt when there is none.
struct Nachbarbuchung {
    int32_t lfdNr = 0;
    vb::Variant belegdatum;
};
std::optional<Nachbarbuchung> NachbarbuchungSuchen(const dao::Database& db, const QString& kontoUndZeitraum,
                                                   int32_t lfdNr, bool vorherige);

// Exchanges the voucher numbers of two bookings and nothing else: both
// months must be open, both rows are written in one transaction of the
// workspace with their history copies and an entry in the action log.
// Any failure changes nothing; its message (a lock names the station) is
// shown. true when exchanged.
bool BelegnummernTauschen(int32_t lfdNrA, int32_t lfdNrB);
