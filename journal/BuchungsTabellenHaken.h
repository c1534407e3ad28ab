#pragma once

// The booking side windows the journal window opens. They belong to the
// booking entry and are made known by the program at start (app); while a
// hook is empty its command says that it is not available.

#include <QFont>
#include <cstdint>
#include <functional>

#include "platform/dao/Dao.h"

class QWidget;

namespace buchungstabelle {

// The booking options, shown modally with AufrufSperre set (the window then
// leaves out its part for the booking mask's layout); returns when closed.
extern std::function<void(const QFont& schrift)> BuchungsOptionenZeigen;
// The history of the booking with that running number, newest version
// first, shown modally.
extern std::function<void(int32_t lfdNr, const QFont& schrift)> BuchungsHistorieZeigen;
// Prints the voucher of the booking the journal query stands on.
extern std::function<void(dao::Recordset& journal, QWidget* fenster, const QFont& schrift)> BuchungsbelegDrucken;

}  // namespace buchungstabelle
