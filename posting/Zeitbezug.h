#pragma once

#include <cstdint>

// The fiscal-year facts the posting routines need, from the active client.

// First and last day of the active booking year and its month locks, read
// anew (a lock set on another workstation counts at once).
void BuchungsjahrGrenzen(double& beginn, double& ende);
// True when the month of a date of the active booking year is locked; uses
// the locks read by the last BuchungsjahrGrenzen.
bool BuchungsmonatGesperrt(double datum);
