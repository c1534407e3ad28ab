#pragma once

#include <QString>

#include "platform/vb/Currency.h"

// The calculator's arithmetic: + - * / with brackets and signs, numbers with
// a decimal comma or point, blanks and line breaks anywhere between them.
// One "=" may close the expression, as on a pocket calculator. Nothing else
// is accepted: this is no expression language.
//
// The computation is exact: every intermediate value is a reduced fraction
// of 128-bit integers, so 1/3*3 is 1 and 0,1+0,2 is 0,3. Only the final
// value is rounded, to a currency amount (four decimals, half to even as
// CCur rounds).

enum RechenFehler : int {
    RechnungOk = 0,
    RechnungLeer = 1,
    RechnungUnvollstaendig = 2,
    RechnungZeichen = 3,        // a character that is no part of a calculation
    RechnungFehlerhaft = 4,     // a token where it cannot stand ("2 3", "()")
    RechnungKlammern = 5,       // brackets not balanced
    RechnungDivisionNull = 6,
    RechnungUeberlauf = 7,      // beyond the range of an amount
    RechnungZuTief = 8,         // brackets nested too deep
};

struct Rechenergebnis {
    int Fehler = RechnungOk;
    vb::Currency Wert;           // 0 unless Fehler is RechnungOk
    QString Meldung;             // German, empty when Fehler is RechnungOk
};

Rechenergebnis AusdruckBerechnen(const QString& ausdruck);

// The evaluator object of the calculator window: takes a text, keeps the
// value and the error code of the last evaluation.
class Rechenausdruck {
public:
    // True when the text evaluated without error.
    bool Berechnen(const QString& ausdruck);
    vb::Currency Value() const { return m_ergebnis.Wert; }
    int Error() const { return m_ergebnis.Fehler; }
    const QString& Meldung() const { return m_ergebnis.Meldung; }

private:
    Rechenergebnis m_ergebnis;
};
