#pragma once

#include <cstdint>

// The fiscal-year facts the posting routines need, from the active client.

// The booking year a date belongs to: its calendar year, one less when the
// fiscal year starts later in the year and the date lies before that month.
int16_t GeschaeftsjahrVon(double datum);
// The month's place in the fiscal year (1..12).
int16_t GeschaeftsmonatVon(int16_t monat);
// First and last day of the active booking year.
void BuchungsjahrGrenzen(double& beginn, double& ende);
// True when the month of a date of the active booking year is locked.
bool BuchungsmonatGesperrt(double datum);
