#pragma once

#include <QString>

#include "platform/report/Ausgabe.h"
#include "platform/report/Exportziel.h"

namespace report {

class Wert;

// The export in our own readable XML, UTF-8, written page by page:
//   <Report Beschreibung=".." Projektart="Liste">
//     <Seite Nummer="1">
//       <Objekt Name="Kopf" Art="Text">text</Objekt>
//       <Zeile Art="Daten"><Zelle Spalte="1" Typ="Zahl" Wert="1234.5">1.234,50</Zelle></Zeile>
// Line kinds "Kopf", "Daten", "Gruppe", "Fuss", "Ende"; raw values with "."
// for numbers and ISO dates.
class XmlAusgabe : public Ausgabe {
public:
    XmlAusgabe(QString datei, const Ausgabeziel& z);
    bool seite(const Seite& s, QString& fehler) override;
    bool beenden(QString& fehler) override;
    void verwerfen() override { m_datei.verwerfen(); }

private:
    bool anfangen(QString& fehler);
    Zieldatei m_datei;
    QString m_beschreibung;
    int m_projektart;
    bool m_offen = false;
    QString m_puffer;
};

// A text for XML attributes and content: markup characters as entities,
// control characters XML cannot hold dropped.
void XmlText(QString& aus, const QString& text);
// The raw value of a cell as the exports write it: numbers with ".", dates
// as "2019-01-02" (with "T12:30:00" when they hold a time), Booleans
// "true"/"false"; empty for the empty value.
QString Rohwert(const Wert& w);
const char* WerttypName(const Wert& w);

}  // namespace report
