#pragma once

#include <QString>
#include <cstdint>

// Compares the twelve monthly totals of an account and booking year in
// Kontenwerte with what the journal gives month by month. fehlertext gets
// one line per month and side that differs (empty when all agree); when the
// journal could not be read, it gets the line that the check was not
// possible, with the error, instead. With anzeigen the hourglass and a
// status text show while it runs and the report is shown at the end.
void KontenwertePruefen(const QString& kontoNr, int16_t jahr, bool anzeigen, QString& fehlertext);
