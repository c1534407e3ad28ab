#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/dao/Dao.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Variant.h"

// Keeping the monthly totals of Kontenwerte in step with the journal. A
// booking's values are captured into a slot of a BuchungsWerteFeld: slot 1
// the booking as stored before a change or deletion, slot 2 the booking after
// the change or the new booking. Posting books slot 1 with reversed sign and
// slot 2 with its own sign, per account and calendar month of the voucher
// date, into the row of the account and the voucher date's calendar year:
//
//   index  amount     account        EA False (receipt)  EA True (payment)
//   1      Brutto     Ausgangskonto  Soll                Haben
//   2      Netto      Gegenkonto     Haben               Soll
//   3      UStBetrag  UStKonto       Haben               Soll
//
// An index whose account is Null or empty or whose amount is Null or 0 is
// passed over; a slot whose LfdNr is 0 or less is not posted.

struct BuchungsWerte {
    int32_t LfdNr = 0;
    bool EA = false;                   // False receipt, True payment
    std::array<vb::Variant, 4> Betrag; // 1 Brutto, 2 Netto, 3 UStBetrag (0 unused)
    std::array<vb::Variant, 4> Konto;  // 1 Ausgangskonto, 2 Gegenkonto, 3 UStKonto (0 unused)
    std::optional<double> Belegdatum;  // empty until a date was read
};

// Slots 1 and 2; element 0 is not used.
using BuchungsWerteFeld = std::array<BuchungsWerte, 3>;

// Every slot back to zero and empty, as before a new capture.
void BuchungswerteLeeren(BuchungsWerteFeld& werte);

// A grid row holding a booking: the value of the column named as the journal
// field (LfdNr, EA, Brutto, Netto, UStBetrag, Ausgangskonto, Gegenkonto,
// UStKonto, Belegdatum); false when there is no such column.
class BuchungsZeile {
public:
    virtual ~BuchungsZeile() = default;
    virtual bool Spaltenwert(const QString& spalte, vb::Variant& wert) const = 0;
};

// The booking mask's fields, each as the mask shows it:
//   LfdNr         the running number          LfdNr
//   EA            option value 0 / -1         SSDBOptSet1(0)
//   Brutto        gross                       TDBNumber1(0)
//   Netto         net                         TDBNumber1(2)
//   UStBetrag     VAT amount                  TDBNumber1(1)
//   Ausgangskonto bound text                  KontoAusgang
//   Gegenkonto    bound text                  KontoGegen
//   UStKonto      bound text                  KontoUSt
//   Belegdatum    the date                    TDBDate1
enum class Maskenfeld { LfdNr, EA, Brutto, Netto, UStBetrag, Ausgangskonto, Gegenkonto, UStKonto, Belegdatum };

class BuchungsMaske {
public:
    virtual ~BuchungsMaske() = default;
    // false when the field cannot be read.
    virtual bool Maskenwert(Maskenfeld feld, vb::Variant& wert) const = 0;
};

// Fills slot stand (1 or 2; any other captures nothing) from exactly one
// source: datensatz (the current row of a recordset over Journal, also a row
// being added or edited) when given, else tabelle, else maske. LfdNr is
// converted to a Long, EA to a Boolean, Belegdatum to a date; amounts and
// accounts are taken as they are. A field that cannot be read or converted
// keeps what the slot held. Reports nothing.
void BuchungswerteMerken(int16_t stand, BuchungsWerteFeld& werte, const BuchungsMaske* maske,
                         const dao::Recordset* datensatz, const BuchungsZeile* tabelle);
inline void BuchungswerteMerken(int16_t stand, BuchungsWerteFeld& werte, const dao::Recordset& datensatz) {
    BuchungswerteMerken(stand, werte, nullptr, &datensatz, nullptr);
}
inline void BuchungswerteMerken(int16_t stand, BuchungsWerteFeld& werte, const BuchungsZeile& tabelle) {
    BuchungswerteMerken(stand, werte, nullptr, nullptr, &tabelle);
}
inline void BuchungswerteMerken(int16_t stand, BuchungsWerteFeld& werte, const BuchungsMaske& maske) {
    BuchungswerteMerken(stand, werte, &maske, nullptr, nullptr);
}

// Posts slot 1, then slot 2 into Kontenwerte (the active client's
// KontenwerteRecordset) in one transaction on the client's workspace. The
// transaction nests inside one the caller holds, so that a caller's write
// of the journal row and the posting commit together (see
// BuchungSchreibenUndVerbuchen). True when everything was written; on any
// failure, including a slot to post without a readable voucher date,
// nothing of this call remains, the result is False and with meldung the
// error is shown. fehler, when given, receives the error.
bool BuchungswerteVerbuchen(const BuchungsWerteFeld& werte, bool meldung, vb::ErrObjekt* fehler = nullptr);

// Writes a booking's journal row and posts werte in one transaction:
// schreiben stores, changes or deletes the row (Update, Delete, Execute, ...).
// When either fails, both are undone, the result is false and with meldung
// the failure is shown. Nests inside a transaction of the caller. As the
// outermost transaction it waits a moment for another station that holds
// the accounts' rows in its own save, before schreiben runs.
bool BuchungSchreibenUndVerbuchen(const BuchungsWerteFeld& werte, bool meldung, const std::function<void()>& schreiben,
                                  vb::ErrObjekt* fehler = nullptr);
// The usual two: Update of the row being added or edited in journal, and
// Delete of its current row. After a failure a row being added or edited is
// still in its edit buffer, so the caller may correct it or cancel.
bool BuchungSpeichernUndVerbuchen(dao::Recordset& journal, const BuchungsWerteFeld& werte, bool meldung,
                                  vb::ErrObjekt* fehler = nullptr);
bool BuchungLoeschenUndVerbuchen(dao::Recordset& journal, const BuchungsWerteFeld& werte, bool meldung,
                                 vb::ErrObjekt* fehler = nullptr);

// Posting of many bookings inside one transaction of the caller (bulk work:
// reorganisation, imports, booking many due bookings): each booking is
// checked and split by the posting rule when it is added, its amounts are
// summed per account row in memory, and Abschliessen writes each touched row
// once. The totals come out exactly as posting each booking on its own.
class Sammelbuchung {
public:
    Sammelbuchung();
    ~Sammelbuchung();
    Sammelbuchung(const Sammelbuchung&) = delete;
    Sammelbuchung& operator=(const Sammelbuchung&) = delete;

    // Takes both slots of werte; a booking that cannot be posted (no voucher
    // date, an amount that is no number, an account number longer than the
    // field) is not taken at all and gives false.
    bool Hinzufuegen(const BuchungsWerteFeld& werte, vb::ErrObjekt* fehler = nullptr);
    // Writes the sums into Kontenwerte in one transaction (nested in the
    // caller's): all rows or none. Empties the collection either way; with
    // meldung a failure is shown.
    bool Abschliessen(bool meldung, vb::ErrObjekt* fehler = nullptr);
    bool Leer() const;

private:
    struct Zeile;
    std::map<std::pair<QString, int16_t>, std::unique_ptr<Zeile>> m_zeilen;
    // The rows by the number as the bookings spell it: a number seen before
    // finds its row without building its comparison key again.
    QHash<std::pair<QString, int16_t>, Zeile*> m_nachText;
    long m_kontoGroesse = -1;  // size of Kontenwerte.KontoNr, read once per collection
};

// True when a booking of this date may be changed or deleted: it is a date
// of the active booking year and its month is not locked. Otherwise a
// message says why and the result is False.
bool BuchungsmonatOffen(const vb::Variant& datum);
