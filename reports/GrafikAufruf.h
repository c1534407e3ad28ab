#pragma once

// How the master-data and list windows show their figures as a value chart:
// a new chart window per call, handed the table, the INI key of its
// settings, the series choice and the title. The main program sets the
// entry at start; while it is empty the callers keep their chart tool
// disabled.

#include <QString>
#include <functional>

#include "platform/ui/TabellenArray.h"

// Werte: row 0 the series labels in columns 1 to n, column 0 the row labels
// in rows 1 to m, the other cells the amounts. WertAuswahlTexte: the series
// choice ("Alle;Soll;Haben;Budget"), shown only with MitWertAuswahlAnzeige.
using Grafikaufruf = std::function<void(const ui::TabellenArray& Werte, const QString& SpeicherTitelText,
                                        bool MitWertAuswahlAnzeige, const QString& WertAuswahlTexte,
                                        const QString& Titel)>;
extern Grafikaufruf GrafikfensterOeffnen;
