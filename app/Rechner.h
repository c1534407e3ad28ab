#pragma once

#include <QPointer>
#include <array>

#include "app/Rechenausdruck.h"
#include <QMdiSubWindow>  // Fenster.h holds a pointer to one

#include "platform/ui/Fenster.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The pop-up calculator. The user types a calculation on one or more lines;
// the result shows as an amount after every key and can be taken over into
// the input field from which the calculator was opened.
//
// Use: RechnerZeigen(uebernahme) from a window's F2 handler, or create it,
// set Übernahme (and Zielfeld), ZeigenModal, delete.
class Rechner : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit Rechner(QWidget* parent = nullptr);
    ~Rechner() override;

    // Enables or disables "Übernehmen".
    void Übernahme(bool ein);
    // The field that "Übernehmen" writes into; without one, the field that
    // had the focus when the calculator was loaded.
    void Zielfeld(QWidget* feld) { m_zielfeld = feld; }

    QPlainTextEdit* Text1 = nullptr;      // the calculation
    QLabel* Mh3dLabel1 = nullptr;         // the result as an amount
    Rechenausdruck VSAwk1;                // the evaluator
    std::array<QPushButton*, 3> commask{};  // 0 "Abbruch", 1 "Übernehmen", 2 "&Neu"
    QVBoxLayout* VSElastic1 = nullptr;

    void Form_KeyDown(int& KeyCode, int Shift) override;
    // KeyAscii 0 drops the character.
    void Text1_KeyPress(int& KeyAscii);
    void Text1_KeyUp(int KeyCode, int Shift);
    void commask_Click(int Index);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QPointer<QWidget> m_zielfeld;
};

// Opens the calculator modally for the field in focus and unloads it
// afterwards; "Übernehmen" is enabled when uebernahme is true. Does nothing
// while a calculator is already open.
void RechnerZeigen(bool uebernahme);
