#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "platform/vb/Currency.h"

// Compares the twelve monthly totals of an account and booking year in
// Kontenwerte with what the journal gives month by month. fehlertext gets
// one line per month and side that differs (empty when all agree); when the
// journal could not be read, it gets the line that the check was not
// possible, with the error, instead. With anzeigen the hourglass and a
// status text show while it runs and the report is shown at the end.
void KontenwertePruefen(const QString& kontoNr, int16_t jahr, bool anzeigen, QString& fehlertext);

// The month values of one account and year that the check compares; index
// 1..12 the business months, 0 unused.
struct Kontomonatswerte {
    std::array<vb::Currency, 13> kontoSoll{}, kontoHaben{}, journalSoll{}, journalHaben{};
};
// The result text of the check for those values: one line per month and
// side that differs, empty when all agree.
QString KontenwerteAbweichungen(const Kontomonatswerte& w);
// The result text when the journal could not be read.
QString KontenwertePruefungUnmoeglich(long nummer, const QString& beschreibung);
