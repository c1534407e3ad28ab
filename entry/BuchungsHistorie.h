#pragma once

// The window "Buchungshistorie": the stored earlier states of one booking,
// newest first, read only, with table print and report print.

#include <QFont>
#include <QMdiSubWindow>
#include <QString>
#include <array>

#include "platform/ui/Fenster.h"

class QXXPButton;
namespace ui {
class Datensteuerung;
class TDBGrid;
}  // namespace ui

class BuchungsHistorie : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit BuchungsHistorie(QWidget* parent = nullptr);
    ~BuchungsHistorie() override;

    // The booking and the caller's font; the data are read when the window
    // loads (ZeigenModal).
    void Daten(long LfdNr, const QFont& Schrift);

    ui::Datensteuerung* Data1 = nullptr;
    ui::TDBGrid* TDBGrid1 = nullptr;
    std::array<QXXPButton*, 2> MButton1{};  // Schließen, Drucken

    long LfdNr = 0;
    QFont Schrift;
    QString Bedingung;
    QString HistorieSql;

    void MButton1_Click(int Index);
    void Form_KeyDown(int& KeyCode, int Shift) override;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void drucken();
    void TDBGrid1_KeyUp(int& KeyCode, int Shift);
    void TDBGrid1_MouseUp(int Button);
    void tasteBehandeln(int& KeyCode);
};

// Opens the history of the booking modally over parent, with the font given.
void BuchungsHistorieZeigen(long LfdNr, const QFont& Schrift, QWidget* parent = nullptr);
