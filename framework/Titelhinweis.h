#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Titled hints: a hint window with a title and an icon over one control,
// kept as long as the window that asked for it. The dialog library draws
// them; the program installs the drawing at start. Without it no hint is
// shown and the control simply has no tooltip.

// Icon kinds of a titled hint.
enum : int { HinweisSymbolKeins = 0, HinweisSymbolInfo = 1 };

// Shows the hint text (lines separated by carriage returns) with the title
// and the icon over the control; called once per control.
using Titelhinweisanzeige =
    std::function<void(QWidget* steuerelement, const QString& text, const QString& titel, int symbol)>;
extern Titelhinweisanzeige TitelhinweisZeigen;

// The hint text of the lines: joined by carriage returns.
QString Titelhinweistext(const QStringList& zeilen);

// Clears the control's own tooltip and attaches a titled hint with the
// title "Hinweis:" and the information icon.
void TitelhinweisSetzen(QWidget* steuerelement, const QStringList& zeilen);
