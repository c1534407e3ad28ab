#pragma once

// The library's shared routines. Every text comparison in them ignores case.
// None reports a failure to the user: a step that fails is skipped.

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/ui/TabellenArray.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Variant.h"

class QWidget;

namespace corvexa {

// --- INI file of the caller; an empty file name switches both off. --------
// At most 1023 characters come back; a missing key gives the default.
QString IniDateiLesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe,
                      const QString& iniDatei);
// Numbers are written as their decimal text in the user's format.
void IniDateiSchreiben(const QString& abschnitt, const QString& schluessel, const vb::Variant& wert,
                       const QString& iniDatei);

// Saves (speichern not 0) or restores the window's place in the section named
// by its caption or its name: "Position" left;top;width;height in twips and
// "State" 0 normal, 1 minimised, 2 maximised. A window given a percentage
// uses stored places only with gespeichertePlaetze (ModaleFensterPositionen);
// without a stored state it is sized to that share of the main window and
// centred on it. The main window's measures are twips.
void FensterPosition(QWidget* fenster, int speichern, bool beschriftung, int prozent, bool gespeichertePlaetze,
                     const QString& iniDatei, float hauptHoehe, float hauptBreite, float hauptLinks,
                     float hauptOben);

// The folder part up to and including the last "/"; the default folder when
// there is none; always with a trailing "/".
QString VerzeichnisErmitteln(const QString& pfad, const QString& vorgabeOrdner);
// Linux has no short names: the path itself, also for one that does not exist yet.
QString KurzerPfadname(const QString& pfad);
// CP1252 up to the first zero byte.
QString ByteFeldZuText(const QByteArray& bytes);
// The font's name and size on every control of the window.
void SchriftartSetzen(QWidget* fenster, const QFont& schrift);

// Appends one row per normal file of ordner + dateimuster (wildcards "*" and
// "?", without regard to case; folders and hidden files never) to the backup
// file list: 1 name, 2 True when the archive flag is set, 3 size (Double,
// exact to 2^53 bytes), 4 category, 5 the folder as passed, 6 maskennummer.
// maske is "category|name pattern"; the pattern is matched against the
// name's last characters with "?", "*", "#", "[..]" and "[!..]".
void DateienSuchen(const QString& ordner, const QString& dateimuster, ui::TabellenArray& liste,
                   const QString& maske, int16_t maskennummer);

// Sets the access and modification times (local dates); Linux keeps no
// creation time, so that one is ignored. False when the file cannot be
// opened for writing or the times are refused.
bool DateiZeitSetzen(const QString& datei, double erstellt, double zugriff, double geschrieben);

// --- The library's forms of the program's services ----------------------
// Elements 1..n get the trimmed parts, element 0 keeps its value; the
// separator is found without regard to case. Returns n.
int TextZerlegen(const QString& text, const QString& trenner, QStringList& teile);
// True when the path (may hold "*" and "?") names at least one normal file.
bool DateiVorhanden(const QString& pfad);
int16_t WertImBereich(int wert, int unten, int oben, int16_t vorgabe);
QString PfadMitBackslash(const QString& pfad);  // with "/" at the end
QString DateinameVonPfad(const QString& pfad);  // after the last "/"
// Moves the focus on from the control in focus as a Tab would.
void TabulatorSenden();
using vb::NullZeichenAbschneiden;

// The message box caption of the library.
inline const QString Anwendungstitel = QStringLiteral("Corvexa");

}  // namespace corvexa
