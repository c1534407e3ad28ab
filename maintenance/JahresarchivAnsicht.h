#pragma once

// The year archive of a booking year opened for reading, as a user checks
// what was handed to the auditor: its bookings in a list with their count
// and sums. The file is opened read-only and the list takes no input, so
// nothing in the archive can change from here.

#include <QMdiSubWindow>
#include <cstdint>

#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"
#include "platform/vb/Currency.h"

class QLabel;
class QXXPButton;
namespace ui {
class TDBGrid;
}

class JahresarchivAnsicht : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit JahresarchivAnsicht(int16_t jahr, QWidget* parent = nullptr);
    ~JahresarchivAnsicht() override;

    // Opens the archive and fills the list; false (the reason shown) when
    // there is no archive of the year or it cannot be read.
    bool Oeffnen();

    ui::TDBGrid* TDBGrid1 = nullptr;
    QLabel* Summen = nullptr;
    QXXPButton* Schliessen = nullptr;
    // What the list shows: bookings, gross receipts and gross payments.
    long Anzahl = 0;
    vb::Currency Einnahmen, Ausgaben;

protected:
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;

private:
    int16_t m_jahr;
    dao::Workspace m_ws;
    dao::Database m_db;
    dao::Recordset m_rs;
};

// The archive of jahr shown modally over parent; a missing or unreadable
// archive is reported instead.
void JahresarchivAnsehen(QWidget* parent, int16_t jahr);
