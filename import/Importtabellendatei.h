#pragma once

// The stored forms of the statement import: the saved booking table in the
// data folder, and the search-word list in the client's settings.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/files/Textdatei.h"
#include "platform/ui/TabellenArray.h"

// Data folder & "ImportKontoauszug" & format & "Mandant" & client & ".txt".
QString ImporttabelleDateiname(const QString& datenverzeichnis, int16_t format, int16_t mandantNr);

// The table as the file holds it: UTF-8, values separated by "|", CR LF
// after each row; "\" "|" CR LF inside a value written "\\" "\|" "\r" "\n",
// so that every value comes back as it was.
QByteArray ImporttabelleText(const ui::TabellenArray& tabelle);
// Writes the file atomically: on failure the old file stays.
bool ImporttabelleSpeichern(const ui::TabellenArray& tabelle, const QString& pfad, dateien::Schreibfehler* fehler);

// Reads the file into the table, keeping its columns (rows from 1; fields
// beyond the last column dropped). All or nothing: a file that cannot be
// read or holds a damaged line (NUL bytes, a line ending inside an escape)
// leaves the table as it was; fehler names the line. A file that is not
// valid UTF-8 is an older one in CP1252, without escapes.
bool ImporttabelleLesen(const QString& pfad, ui::TabellenArray& tabelle, QString* fehler);
bool ImporttabelleAusText(const QByteArray& inhalt, ui::TabellenArray& tabelle, QString* fehler);

// The search-word list (rows from 1, columns 0..2) from and to its stored
// form: per entry column 0 "=" column 1 "=" column 2 and CR; lines shorter
// than two characters are skipped.
void SuchwortlisteAusText(const QString& text, ui::TabellenArray& liste);
QString SuchwortlisteText(const ui::TabellenArray& liste);
// Why an entry text cannot be stored ("=" or a line break), "" when it can.
QString SuchworteintragFehler(const QString& text);
