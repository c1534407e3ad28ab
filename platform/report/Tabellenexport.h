#pragma once

// The rows of a table written to a file: delimited text in code page 1252,
// and the three formats of the database's export (text with its "Schema.ini"
// section, an XLSX workbook, an HTML table). Every file is written under a
// temporary name beside the target and renamed over it only when complete,
// so a failure leaves the old file as it was.

#include <QString>
#include <functional>
#include <vector>

#include "platform/vb/Variant.h"

namespace report {

struct Tabellenspalte {
    QString name;
    int daoTyp = 10;  // the DAO field type: numbers, dates and Booleans are typed cells
    // The VB mask of a spreadsheet's numbers or dates; empty: dates
    // "dd.mm.yyyy", Currency grouped with two decimals, other numbers General.
    QString maske = {};
};

// Fills the values of the next row (one per column); false after the last
// row. A row source that fails throws; the export then fails.
using Tabellenzeilen = std::function<bool(std::vector<vb::Variant>& werte)>;

struct Textformat {
    QString trenner = QStringLiteral(";");
    bool kopfzeile = true;
    bool anfuehrung = false;  // every value in double quotes
};

// Delimited text: CRLF lines, values as CStr writes them, line breaks inside a
// value as a blank. A value goes in double quotes (its quotes doubled) with
// anfuehrung, else only when it holds the separator or a double quote.
// ersetzt counts the characters code page 1252 cannot hold (written as "?").
bool TextTabelleSchreiben(const QString& datei, const std::vector<Tabellenspalte>& spalten, const Tabellenzeilen& zeilen,
                          const Textformat& format, long& ersetzt, QString& fehler);

enum class Tabellenart { Text, Xlsx, Html };
// The database export's formats: text with a header line and comma, plus
// its section in "Schema.ini" of the folder (only that section replaced);
// XLSX with a header row and typed cells; an HTML table in UTF-8 with every
// value escaped.
bool TabelleExportieren(Tabellenart format, const QString& datei, const std::vector<Tabellenspalte>& spalten,
                        const Tabellenzeilen& zeilen, long& ersetzt, QString& fehler);

// The line of "Schema.ini" sections with our file's replaced (or added).
QString SchemaAbschnittErsetzen(const QString& schema, const QString& dateiname, const QStringList& zeilen);

}  // namespace report
