#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

// The running balance of the journal window: the balance after the row at a
// query position is the opening balance plus the amounts of all rows up to
// it. The amounts are summed in blocks that are read when first needed:
// from the start for a position in the front part, and near the end from the
// query's total less the rows after the position, so that neither the first
// nor the last screen of a long journal reads the rows between. A change at
// a position drops what was summed from there on.
class Bestandsrechner {
public:
    // Where the amounts come from. zeilenBekannt false: the row count is
    // not known yet and only the front is summed; summe gives the total of
    // all amounts with the number of rows it covers, nullopt when it cannot
    // be had (then the end is reached from the front as well).
    struct Quelle {
        std::function<bool()> zeilenBekannt;
        std::function<long()> zeilen;
        std::function<std::optional<std::pair<vb::Currency, long>>()> summe;
        // The amounts of the rows von..bis (inclusive) in query order.
        std::function<bool(long von, long bis, std::vector<vb::Currency>& betraege)> betraege;
    };

    static constexpr long Blockgroesse = 256;

    void Setzen(Quelle quelle, vb::Currency anfangsbestand);
    void Leeren();
    const vb::Currency& Anfangsbestand() const { return m_anfang; }

    // The balance after the row at position (from 0); nullopt outside the rows
    // or when the amounts cannot be read.
    std::optional<vb::Currency> Bestand(long position);
    // The last position (-1 for an empty query); asks for the row count.
    long LetzterIndex();
    // The first position whose balance is below 0, -1 when there is none
    // (reads every amount).
    long ErsteNegativePosition();
    // What was summed from position on (and the total) no longer holds.
    void AbPositionVerwerfen(long position);
    // The same for a change whose effect on the total is known: a total
    // already read moves by betrag and zeilen instead of being read again.
    void AbPositionNachtragen(long position, const vb::Currency& betrag, long zeilen);

    // The rows von..bis changed places among themselves (their total stays):
    // only what was summed over part of them is read again, the total and
    // the sums before and after them stay.
    void Umgeordnet(long von, long bis);

    // Rows whose amounts were read since Setzen (for the benchmark).
    long gelesen() const { return m_gelesen; }

private:
    const std::vector<vb::Currency>* block(long nummer);
    bool vorneBis(long nummer);   // prefix sums of the blocks before nummer
    bool hintenAb(long nummer);   // suffix sums of the blocks from nummer on
    std::optional<std::pair<vb::Currency, long>> gesamt();

    Quelle m_q;
    vb::Currency m_anfang;
    std::vector<vb::Currency> m_vorne;            // m_vorne[b]: sum of the blocks before b
    std::map<long, vb::Currency> m_hinten;        // b -> sum of the blocks from b to the end
    std::map<long, std::vector<vb::Currency>> m_bloecke;
    std::vector<long> m_zuletzt;                  // blocks by last use, newest last
    std::optional<std::optional<std::pair<vb::Currency, long>>> m_gesamt;
    long m_gelesen = 0;
};

// The amount a booking adds to the balance of the financial account konto
// (debit positive): the gross amount, minus for a payment (EA True), where
// the booking's Ausgangskonto is konto; else the net amount, plus for a
// payment, where its Gegenkonto is; else 0. Accounts compare as the query
// compares them (without regard to case); Null amounts count 0 and a Null
// EA is a receipt.
vb::Currency Journalbetrag(const QString& konto, const vb::Variant& ea, const vb::Variant& brutto,
                           const vb::Variant& netto, const vb::Variant& ausgangskonto,
                           const vb::Variant& gegenkonto);
// Whether an account field holds konto, compared as Journalbetrag does.
bool KontoGleich(const vb::Variant& feld, const QString& konto);
