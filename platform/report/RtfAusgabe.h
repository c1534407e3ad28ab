#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <map>

#include "platform/report/Ausgabe.h"
#include "platform/report/Exportziel.h"

namespace report {

struct Schrift;

// The export as RTF: per page its objects in reading order as paragraphs
// with their fonts, the table lines as table rows with the column widths,
// a page break between pages; CP1252 with \u escapes beyond it. The body is
// written page by page to a temporary file, since the font table that
// heads the document is known only at the end.
class RtfAusgabe : public Ausgabe {
public:
    RtfAusgabe(QString datei, const Ausgabeziel& z);
    bool seite(const Seite& s, QString& fehler) override;
    bool beenden(QString& fehler) override;
    void verwerfen() override;

private:
    QByteArray schrift(const Schrift& s);
    Zieldatei m_datei;
    QTemporaryFile m_rumpf;
    bool m_offen = false;
    int m_seiten = 0;
    double m_breite = 210, m_hoehe = 297;
    std::map<QString, int> m_schriften;
    QByteArray m_puffer;
};

// The text with RTF's escapes: "\", "{", "}" escaped, CP1252 as \'hh, the
// rest as \uN?, line breaks as \line.
void RtfText(QByteArray& aus, const QString& text);

}  // namespace report
