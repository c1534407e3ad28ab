#pragma once

#include <QFont>

#include "platform/dao/Dao.h"

class QWidget;

// Prints the voucher of the booking on which Journal stands through a card
// project of the report category "Journal" that the user chooses: the
// booking's line of the journal view with the voucher number, ident number
// and voucher date and the client's data as variables. Again while the
// chooser asks for a repetition. An empty recordset prints nothing; without
// right 70 the rights message is all. Schrift: the chooser's font, the
// program font when none is given. Journal is only read.
void BuchungsbelegDrucken(dao::Recordset& Journal, QWidget* Fenster, const QFont* Schrift = nullptr);
