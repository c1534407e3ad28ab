#pragma once

// The library's shared routines. Every text comparison in them ignores case.
// None reports a failure to the user: a step that fails is skipped.

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/ini/IniDatei.h"
#include "platform/ui/FensterPosition.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Variant.h"

class QWidget;

namespace corvexa {

// The INI routines and the window placement of the platform, shared with
// the other libraries.
using ini::IniDateiLesen;
using ini::IniDateiSchreiben;
using ui::FensterPosition;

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
// The name's last characters against a name pattern, as VB's Like without
// regard to case ("#" a digit); a broken pattern lets nothing through.
bool NamensmusterPasst(const QString& name, const QString& muster);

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
// True when the path is an existing folder, empty or not.
bool OrdnerVorhanden(const QString& pfad);
using vb::WertImBereich;
QString PfadMitBackslash(const QString& pfad);  // with "/" at the end
QString DateinameVonPfad(const QString& pfad);  // after the last "/"
// Moves the focus on from the control in focus as a Tab would.
void TabulatorSenden();
using vb::NullZeichenAbschneiden;

// The message box caption of the library.
inline const QString Anwendungstitel = QStringLiteral("Corvexa");

}  // namespace corvexa
