/*
 * Defines the main window's callbacks, empty until assigned; calling an empty std::function throws
 * std::bad_function_call, so test it first.
 */
#include "framework/Hauptfensterdienste.h"

std::function<int16_t(const QStringList&, bool, QWidget*, const QString&, int, int)> PopupAuswahlZeigen;
std::function<void(bool)> RechnerAufrufen;
std::function<bool()> StatusleisteSichtbar;
std::function<void(bool)> StatusleisteZeigen;
std::function<void(const QFont&)> SymbolleistenschriftSetzen;
std::function<QString()> MandantSuchnameText;
