#pragma once

#include <QString>
#include <vector>

#include "platform/report/Projekt.h"
#include "platform/report/Wert.h"

namespace report {

// Kinds of table lines as the exports name them.
enum class Zeilenart : uint8_t { Kopf, Daten, Gruppe, Fuss, Ende };
const char* ZeilenartName(Zeilenart a);

// One cell of a table line: the text as printed and the value behind it,
// with the number or date mask the cell's formula formats it by.
struct Exportzelle {
    int spalte = 0;   // first column, from 0
    int spalten = 1;  // columns spanned
    QString text;
    Wert wert;
    QString maske;
    Schrift schrift;
};

// What a marker command (Zeichenbefehl::Art::Inhalt) tells the exports:
// an object whose text commands follow, or a table line with its cells.
struct Exportinhalt {
    enum class Art : uint8_t { Objekt, Zeile };
    Art art = Art::Objekt;
    // object
    QString name;
    Objektart objektart = Objektart::Text;
    int objekt = 0;  // index in the project
    int satz = 0;    // record of a card or label
    // table line
    Zeilenart zeile = Zeilenart::Daten;
    std::vector<Exportzelle> zellen;
    const std::vector<double>* spaltenbreiten = nullptr;  // mm; lives as long as the print
};

struct Seite;
struct Zeichenbefehl;

// A page as the file exports read it: its objects, each with the text
// commands that follow its marker, and its runs of table lines, in reading
// order (top to bottom, then left to right).
struct Inhaltsblock {
    const Exportinhalt* objekt = nullptr;  // nullptr: a run of table lines
    std::vector<const Zeichenbefehl*> texte;
    std::vector<const Exportinhalt*> zeilen;
    double x = 0, y = 0;
};
std::vector<Inhaltsblock> InhaltLesen(const Seite& s);

// The text of a text or HTML command as plain text.
QString Klartext(const Zeichenbefehl& z);

// Formats that want the markers; the PDF, printer and preview do not.
bool ExportMitInhalt(const QString& format);

}  // namespace report
