#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Variant.h"

namespace ui {
class Zahlenfeld;
class Datumsfeld;
class Textfeld;
}  // namespace ui

// The set-up every data-entry window gives its inputs.

// Every control of the window bound to a field (a non-empty DataField)
// gets Enabled = not Sperren; unbound controls are left alone.
void DatenfelderSperren(QWidget* Formular, bool Sperren);

// A field got the focus: the status line shows the hint, else
// "Eingabefeld " & its Tag, else "Eingabefeld " & its DataField; a
// single-line plain text box has its whole text selected.
void EingabefeldAktiviert(QWidget* Steuerelement, const vb::Variant& Hinweis = vb::Variant(QString()));

// Each text box's MaxLength = the size of its bound field (a memo: no limit).
void TextfeldLaengenSetzen(const dao::Recordset& Datensatzgruppe, const std::vector<QWidget*>& Textfelder);

// The number input: the system's separators, F8 for the calculator, Enter
// left to the window, the arrow keys as the option says (with
// MitPfeiltasten), the program's number format FormatIndex (-1: none) as
// edit and display format, then an explicit Format (display format too
// when AnzeigeGleich).
void ZahlenfeldEinrichten(ui::Zahlenfeld* Zahlenfeld, int16_t FormatIndex, bool MitPfeiltasten,
                          const QString& Format = {}, bool AnzeigeGleich = false);

// The date input: the program's date format, F7 today, F8 the calendar,
// Enter left to the window, the arrow keys as the option says, and with
// MitGrenzen the client's fiscal year as its range.
void DatumsfeldEinrichten(ui::Datumsfeld* Datumsfeld, bool MitGrenzen, bool MitPfeiltasten);

// The text input: its maximum length from the bound field, F8 for the
// drop-down, Enter left to the window.
void FeldlaengeSetzen(const dao::Recordset& Datensatzgruppe, ui::Textfeld* Eingabefeld);

// Tells the user that the input lies outside the field's range (with the
// limits of a number or date input) and puts the focus back on the field.
void EingabebereichPruefen(QWidget* Eingabefeld);
// The text of that message.
QString EingabebereichText(QWidget* Eingabefeld);
