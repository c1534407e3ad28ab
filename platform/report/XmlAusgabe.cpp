/*
 * Writes a print as one XML document that grows page by page. Whichever of seite and beenden runs
 * first goes through anfangen, which opens the target and writes the root element once. Each page
 * is then built in the shared buffer and written in one piece, and beenden closes the root element
 * before it completes the target. Free text enters the buffer through XmlText, while the names
 * from the switch functions here are plain ASCII and go in as they are.
 */
#include "platform/report/XmlAusgabe.h"

#include "platform/report/Exportinhalt.h"
#include "platform/report/Seite.h"
#include "platform/vb/Datum.h"

namespace report {

namespace {
const char* objektartName(Objektart a) {
    switch (a) {
    case Objektart::Text: return "Text";
    case Objektart::Linie: return "Linie";
    case Objektart::Rechteck: return "Rechteck";
    case Objektart::Bild: return "Bild";
    case Objektart::Tabelle: return "Tabelle";
    }
    // Reached only by a value outside the cases above, so the attribute still gets a name.
    return "Text";
}
// Every number but 1 and 3 is written as "Liste", 2 included.
const char* projektartName(int a) {
    return a == 1 ? "Etikett" : a == 3 ? "Karteikarte" : "Liste";
}
}  // namespace

// Appends to aus and leaves what it already holds, so callers can build a tag around the text.
void XmlText(QString& aus, const QString& text) {
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': aus += QLatin1String("&amp;"); break;
        case '<': aus += QLatin1String("&lt;"); break;
        case '>': aus += QLatin1String("&gt;"); break;
        case '"': aus += QLatin1String("&quot;"); break;
        // Breaks and tabs go out as character references because an XML parser turns literal ones
        // inside an attribute into spaces.
        case '\n': aus += QLatin1String("&#10;"); break;
        case '\t': aus += QLatin1String("&#9;"); break;
        case '\r': aus += QLatin1String("&#13;"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) break;
            aus += c;
        }
    }
}

const char* WerttypName(const Wert& w) {
    switch (w.typ()) {
    case Wert::Typ::Zahl: return "Zahl";
    case Wert::Typ::Datum: return "Datum";
    case Wert::Typ::Wahrheit: return "Wahrheit";
    case Wert::Typ::Bild: return "Bild";
    case Wert::Typ::Leer: return "Leer";
    case Wert::Typ::Text: return "Text";
    }
    return "Text";
}

QString Rohwert(const Wert& w) {
    switch (w.typ()) {
    case Wert::Typ::Zahl: return w.zahlWert().toInvariantString();
    case Wert::Typ::Datum: {
        // A value from KeinDatum upwards or outside the valid range gives an empty text and is
        // never split into its parts.
        if (w.datumWert() >= KeinDatum || !vb::DatumImBereich(w.datumWert())) return {};
        const vb::DatumTeile t = vb::DatumZerlegen(w.datumWert());
        QString s = QString::asprintf("%04d-%02d-%02d", t.jahr, t.monat, t.tag);
        // Midnight counts as no time: 2019-01-02 00:00:00 gives "2019-01-02", one second later
        // gives "2019-01-02T00:00:01".
        if (t.stunde || t.minute || t.sekunde) s += QString::asprintf("T%02d:%02d:%02d", t.stunde, t.minute, t.sekunde);
        return s;
    }
    case Wert::Typ::Wahrheit: return w.wahrWert() ? QStringLiteral("true") : QStringLiteral("false");
    case Wert::Typ::Text: return w.textWert();
    case Wert::Typ::Leer:
    case Wert::Typ::Bild: return {};
    }
    return {};
}

XmlAusgabe::XmlAusgabe(QString datei, const Ausgabeziel& z)
    : m_datei(std::move(datei)), m_beschreibung(z.beschreibung), m_projektart(z.projektart) {}

bool XmlAusgabe::anfangen(QString& fehler) {
    if (m_offen) return true;
    if (!m_datei.oeffnen(fehler)) return false;
    // Set only after the target opened, so a failed attempt is repeated by the next call instead
    // of being taken for done.
    m_offen = true;
    m_puffer = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report Beschreibung=\"");
    XmlText(m_puffer, m_beschreibung);
    m_puffer += QStringLiteral("\" Projektart=\"") + QLatin1String(projektartName(m_projektart)) + QStringLiteral("\">\n");
    m_datei.schreiben(m_puffer.toUtf8());
    return true;
}

bool XmlAusgabe::seite(const Seite& s, QString& fehler) {
    if (!anfangen(fehler)) return false;
    QString& p = m_puffer;
    p.clear();
    p += QStringLiteral("  <Seite Nummer=\"") + QString::number(s.nummer) + QStringLiteral("\">\n");
    for (const Inhaltsblock& b : InhaltLesen(s)) {
        // The rows of a block follow its object as siblings, not as children; a block without an
        // object writes its rows alone.
        if (b.objekt) {
            p += QStringLiteral("    <Objekt Name=\"");
            XmlText(p, b.objekt->name);
            p += QStringLiteral("\" Art=\"") + QLatin1String(objektartName(b.objekt->objektart)) + u'"';
            // Records count from 0 in memory and from 1 in the file. Project type 2 goes without
            // the attribute.
            if (m_projektart != 2) p += QStringLiteral(" Satz=\"") + QString::number(b.objekt->satz + 1) + u'"';
            p += u'>';
            for (size_t i = 0; i < b.texte.size(); ++i) {
                // Joins the object's texts with a line break. It is already escaped and must
                // bypass XmlText, which would turn its "&" into "&amp;".
                if (i) p += QLatin1String("&#10;");
                XmlText(p, Klartext(*b.texte[i]));
            }
            p += QStringLiteral("</Objekt>\n");
        }
        for (const Exportinhalt* z : b.zeilen) {
            p += QStringLiteral("    <Zeile Art=\"") + QLatin1String(ZeilenartName(z->zeile)) + QStringLiteral("\">");
            for (const Exportzelle& c : z->zellen) {
                p += QStringLiteral("<Zelle Spalte=\"") + QString::number(c.spalte + 1) + u'"';
                // A missing attribute means that the cell covers one column.
                if (c.spalten > 1) p += QStringLiteral(" Spalten=\"") + QString::number(c.spalten) + u'"';
                p += QStringLiteral(" Typ=\"") + QLatin1String(WerttypName(c.wert)) + u'"';
                // For a text the content already is the value, and an empty cell has none. A
                // picture still gets the attribute, but empty.
                if (c.wert.typ() != Wert::Typ::Text && c.wert.typ() != Wert::Typ::Leer) {
                    p += QStringLiteral(" Wert=\"");
                    XmlText(p, Rohwert(c.wert));
                    p += u'"';
                }
                p += u'>';
                XmlText(p, c.text);
                p += QStringLiteral("</Zelle>");
            }
            p += QStringLiteral("</Zeile>\n");
        }
    }
    p += QStringLiteral("  </Seite>\n");
    m_datei.schreiben(p.toUtf8());
    return true;
}

bool XmlAusgabe::beenden(QString& fehler) {
    // A print without pages opens the target here and still gives a well-formed document with an
    // empty root element.
    if (!anfangen(fehler)) return false;
    m_datei.schreiben(QByteArrayLiteral("</Report>\n"));
    return m_datei.abschliessen(fehler);
}

}  // namespace report
