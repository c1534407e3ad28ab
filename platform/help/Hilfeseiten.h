#pragma once

// The help as German HTML pages in the desktop's browser. The help file the
// start routine finds ("Taldrin.CHM") marks where the pages are: in the
// folder "Hilfe" beside it, the contents "index.html", the keywords
// "stichwort.html", and a section with id "kontext-<n>" for each context
// number the windows pass. An unknown context shows the contents.

#include <QString>

class QWidget;

namespace hilfe {

struct Seite {
    QString datei;  // the page file (absolute)
    QString anker;  // the section, empty for the whole page
};

// The page for a help call (ui::HilfeBefehl and its number).
Seite SeiteFinden(const QString& hilfedatei, int befehl, int daten);
// The address the browser gets: file URL with the section.
QString Seitenadresse(const Seite& s);

// Shows the page through xdg-open; a missing help file or page says so
// with the file it looked for.
void SeiteZeigen(QWidget* besitzer, const QString& hilfedatei, int befehl, int daten);

// Hands the page to xdg-open; when it is missing or finds no browser the
// user is told, naming the page.
void BrowserStarten(const Seite& s);

// Installs SeiteZeigen as the program's help viewer.
void BrowserhilfeEinrichten();

}  // namespace hilfe
