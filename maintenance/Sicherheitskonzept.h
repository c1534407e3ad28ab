#pragma once

// The window "Erweitertes Sicherheitskonzept": the two program options of
// the daily safety copies, and putting the active client back onto one of
// its copies. The copy is unpacked and checked before anything of the
// current database is touched; the current file is kept under a name that
// never replaces another, and after any failure the current database is back
// under its own name and open.

#include <QDate>
#include <QMdiSubWindow>
#include <array>
#include <vector>

#include "platform/ui/Fenster.h"

class QLabel;
class QListWidget;
class QRadioButton;
class QXXPButton;
namespace ui {
class Zahlenfeld;
}

class Sicherheitskonzept : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit Sicherheitskonzept(QWidget* parent = nullptr);
    ~Sicherheitskonzept() override;

    struct Kopie {
        QString datei;
        QDate datum;
    };
    std::vector<Kopie> Kopien;  // newest first; list entry k is Kopien[k - 1]
    QString Datenbankpfad;

    std::array<QRadioButton*, 2> Option1{};  // 0 not in use, 1 in use
    ui::Zahlenfeld* Tage = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QXXPButton*, 2> commask{};    // "Schließen", "Umkopieren und Öffnen"

    void Laden();
    void Option1_Click(int Index);
    void List1_Click();
    void commask_Click(int Index);
    // The restore from list entry eintrag; true when the copy is in place.
    bool Zuruecksetzen(int eintrag);

protected:
    void Form_Load() override { Laden(); }
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;

private:
    bool m_geladen = false;
};

// The command: the window, modal.
void SicherheitskonzeptZeigen(QWidget* parent = nullptr);
