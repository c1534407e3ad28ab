#pragma once

// The Jet texts of the year archive's saved queries and tables.

#include <QByteArray>
#include <QString>

namespace jahresarchiv {

// Every journal row with its debit and credit split in front of all fields.
QString JournalAbfrage();
// SELECT ... INTO JournalmitSollHabenAufteilung: the auditor's selection.
QString JournalTabelle();
// Every account with opening balance, year debit, year credit and closing
// balance; mitInto: the SELECT ... INTO KontenmitKontenwerte.
QString KontenAbfrage(bool mitInto);
// The bookings of one account (parameter Suchkonto).
QString KontoblattAbfrage();
// The same over all accounts, with the account as column Suchkonto.
QString KontoblattAnsicht();
QString KontoblattTabelle();
// Fills KontoblättermitBuchungen in one ordered pass (SQLite SQL): per
// account of KontenmitKontenwerte its bookings with the running balance.
QByteArray KontoblattFuellen();
// History copies of bookings that still exist, or (loeschungen) of deleted ones.
QString HistorieAbfrage(bool loeschungen);
QString HistorieTabelle(bool loeschungen);

}  // namespace jahresarchiv
