#pragma once

// The checks a booking row of the journal window passes before it is
// written, and the date a new booking starts with. Kept apart from the
// window so that the rules read as a table.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/vb/Variant.h"

// The cells of the row the checks read.
struct Buchungszeilenwerte {
    vb::Variant Belegdatum, Ausgangskonto, Gegenkonto, UStKonto, Brutto, UStBetrag, EA;
};

// The first check that refused the row.
struct Zeilenbefund {
    int Pruefung = 0;    // 0 passed; 1 date, 2..8 as numbered, 9 the financial account not in the booking
    QString Meldung;     // empty for the date check, which shows its own message
    QString Spalte;      // the grid column to go to; empty: stays
    bool Frage = false;  // check 8: the side warning, asked Yes/No; Yes refuses
};

struct Zeilenpruefumgebung {
    QString Finanzkonto;          // the account the window shows
    bool Umsatzform = false;      // the turnover form of the grid
    bool UStSeitePruefen = true;  // BuchungUStSeitePrüfen
    // The date check with its own message; true when the date may be booked.
    std::function<bool(const vb::Variant&)> DatumPruefen;
    // The Kontoart of an account; nullopt when the chart does not hold it.
    std::function<std::optional<QString>(const QString&)> Kontoart;
};

// Runs the checks in their order and stops at the first that fails.
// Check 8 only reports the wrong side (Frage set); the caller asks.
Zeilenbefund BuchungszeilePruefen(const Buchungszeilenwerte& z, const Zeilenpruefumgebung& u);

// The side warning's question and caption.
QString UStSeiteFrage();
QString UStSeiteTitel();

// The voucher date of a new booking when none is carried over or the one
// carried lies outside the fiscal year beginn..ende: today while today is
// inside, else the booking year jahr with the month the window shows
// (zeitraum 1..12; 0 whole year: today's month; 13..16 a quarter's first
// month) and today's day, rolling over past the month's end; the free
// range (17) keeps the date as it is.
double NeuesBelegdatum(const std::optional<double>& vorhanden, double heute, int16_t jahr, double beginn, double ende,
                       int16_t zeitraum);
