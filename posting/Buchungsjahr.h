#pragma once

// Deletes the bookings of the active booking year from the client database
// and empties that year's monthly account totals, after asking. Account
// value rows that still hold an opening balance, a budget, monthly budgets
// or a manual opening value keep their row with every month 0; the others
// go. Every deleted booking passes the journal history as its setting asks.
//
// Refused with a message while the year holds finalised bookings or locked
// months. Runs in one transaction: after any failure (shown) nothing is
// deleted. True when the year was deleted.
bool BuchungsjahrLoeschen();
