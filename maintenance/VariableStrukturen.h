#pragma once

// The window "Variable Datenstrukturen": the length of the voucher and the
// identification number and the width of the cost-centre number (6 or 10
// digits). Every table that holds the field is rebuilt with the new
// definition on the window's exclusive connection, all tables of an entry in
// one transaction, keeping every other property of their fields and
// indexes. The main window closes the client around it.

#include <QMdiSubWindow>
#include <array>
#include <functional>

#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"

class QLabel;
class QListWidget;
class QXXPButton;
namespace ui {
class Zahlenfeld;
}

class VariableStrukturen : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit VariableStrukturen(QWidget* parent = nullptr);
    ~VariableStrukturen() override;

    QListWidget* List1 = nullptr;       // "kein Feld gewählt", "Beleg-Nr", "Ident-Nr", "Kostenstelle"
    ui::Zahlenfeld* TDBNumber1 = nullptr;
    QLabel* Mh3dLabel1 = nullptr;
    std::array<QXXPButton*, 2> Command1{};  // "Abbruch", "Struktur ändern"

    dao::Workspace Arbeitsbereich;      // the window's own session
    dao::Database Datenbank;            // the client file, exclusive

    void Laden();
    void Form_Activate();
    void List1_Click();
    void Command1_Click(int Index);
    // The rebuild of the entry's tables with the new length; false when it
    // was refused or failed (reported), the file then as before.
    bool StrukturAendern(int eintrag, int laenge);

protected:
    void Form_Load() override { Laden(); }
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;

private:
    bool KostenstelleUmstellen(int laenge);
    bool m_geladen = false;
    bool m_aktiviert = false;
};

// Called before each definition change of a rebuild (table, step); a test
// makes it throw to fail the rebuild there.
extern std::function<void(const QString& tabelle, int schritt)> VariableStrukturenSchritt;

void VariableStrukturenZeigen(QWidget* parent = nullptr);
