#pragma once

// A journal row of the foreign-data import made a whole booking: what the
// file does not give is completed as the booking mask completes a typed
// entry (the VAT account from the counter account's VAT key, net and VAT
// split from the gross amount by the account's rate), and the direction is
// taken from the file, the amount's sign or the counter account's kind. A
// row that cannot be made whole is refused with the reason, so that no
// booking is stored that the posting cannot put in balance.

#include <QHash>
#include <QString>
#include <optional>

#include "platform/dao/Dao.h"
#include "platform/vb/Currency.h"

struct Fremdkonto {
    QString art;        // Kontoart: B, A (expense), E (revenue), V, M, S
    QString automatik;  // the VAT account of the account's VAT key
    vb::Currency satz;  // a VAT account's rate
};

// The chart of accounts, read once for a run.
class Kontenplan {
public:
    void Lesen(dao::Database& db);
    void Hinzufuegen(const QString& nr, const Fremdkonto& k);
    const Fremdkonto* Suchen(const QString& nr) const;

private:
    QHash<QString, Fremdkonto> m_konten;
};

struct Fremdbuchung {
    // What the row gave; empty or unset where it gave nothing.
    QString ausgang, gegen, ustKonto, rechenart;
    std::optional<vb::Currency> brutto, netto, ust, satz;
    std::optional<bool> ausgabe;  // EA
    std::optional<int16_t> kuerzel;

    // Set by the completion: which of the fields it filled in.
    bool ustKontoErgaenzt = false, satzErgaenzt = false, rechenartErgaenzt = false;
};

// Completes b. Empty when b is a whole booking now, else why not, as a
// sentence for the user.
QString FremdbuchungVervollstaendigen(Fremdbuchung& b, const Kontenplan& konten);

// The direction a text names, as the booking mask's keys and captions do:
// "E", "Einnahme", "S", "Soll", "+", "Zugang" a receipt (false), "A",
// "Ausgabe", "H", "Haben", "-", "Abgang" a payment (true); nullopt for any
// other text.
std::optional<bool> RichtungAusText(const QString& text);
