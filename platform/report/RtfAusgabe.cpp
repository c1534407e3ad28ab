/*
 * Turns laid-out pages into an RTF document in two stages. Each call of seite() appends one page
 * to a temporary body file and gives new fonts a number; beenden() then writes the header and font
 * table to the target, copies the body behind them and closes the document. Whichever of the two
 * comes first opens both files, and m_offen remembers it. The page size of the document is that of
 * the first page.
 */
#include "platform/report/RtfAusgabe.h"

#include <QDir>
#include <cerrno>
#include <cmath>

#include "platform/report/Exportinhalt.h"
#include "platform/report/Seite.h"
#include "platform/vb/Cp1252.h"

namespace report {

namespace {
// A twip is 1/1440 inch. A4 is 210 by 297 mm, which rounds to 11906 by 16838 twips.
constexpr double TwipsProMm = 1440.0 / 25.4;
int twips(double mm) { return int(std::lround(mm * TwipsProMm)); }

const char* ausrichtung(Ausrichtung a) {
    switch (a) {
    case Ausrichtung::Links: return "\\ql";
    case Ausrichtung::Zentriert: return "\\qc";
    case Ausrichtung::Rechts: return "\\qr";
    case Ausrichtung::Block: return "\\qj";
    }
    return "\\ql";
}
}  // namespace

void RtfText(QByteArray& aus, const QString& text) {
    static const char* const hex = "0123456789abcdef";
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            aus += '\\';
            aus += char(u);
        } else if (u == '\n') {
            // The space ends the control word; without it a letter that follows would be read as
            // part of the word.
            aus += "\\line ";
        } else if (u == '\t') {
            aus += "\\tab ";
        } else if (u == '\r') {
        } else if (u >= 0x20 && u < 0x80) {
            aus += char(u);
        } else if (u < 0x20) {
        } else if (const int b = vb::Cp1252Byte(u); b >= 0x80 && vb::Cp1252Zeichen(uint8_t(b)) == u) {
            // Reached only if the byte maps back to the same character, so a substitute byte is
            // not taken for a match. U+00E9 gives byte E9 and is written as \'e9.
            aus += "\\'";
            aus += hex[b >> 4];
            aus += hex[b & 15];
        } else {
            aus += "\\u";
            aus += QByteArray::number(int(int16_t(u)));
            aus += '?';
        }
    }
}

RtfAusgabe::RtfAusgabe(QString datei, const Ausgabeziel&) : m_datei(std::move(datei)) {}

QByteArray RtfAusgabe::schrift(const Schrift& s) {
    auto it = m_schriften.find(s.name);
    // The number is the map's size before the insert: 0, 1, 2 and so on without gaps. beenden()
    // uses it as an index.
    if (it == m_schriften.end()) it = m_schriften.emplace(s.name, int(m_schriften.size())).first;
    // \plain drops the bold or italics of the run before. \fs counts half points, so 10.5 pt
    // becomes \fs21.
    QByteArray r = "\\plain\\f" + QByteArray::number(it->second) + "\\fs" + QByteArray::number(int(std::lround(s.groesse * 2)));
    if (s.fett) r += "\\b";
    if (s.kursiv) r += "\\i";
    if (s.unterstrichen) r += "\\ul";
    return r + ' ';
}

bool RtfAusgabe::seite(const Seite& s, QString& fehler) {
    if (!m_offen) {
        // The target folder must take the file before anything is laid out for it.
        if (!m_datei.oeffnen(fehler)) return false;
        if (!m_rumpf.open()) {
            fehler = ExportFehlertext(m_datei.ziel(), ENOSPC);
            return false;
        }
        m_offen = true;
        m_breite = s.breite;
        m_hoehe = s.hoehe;
    }
    QByteArray& p = m_puffer;
    p.clear();
    // The break goes before each page but the first, so the document does not end with an empty
    // one.
    if (m_seiten++ > 0) p += "\\page\n";
    for (const Inhaltsblock& b : InhaltLesen(s)) {
        if (b.objekt) {
            for (const Zeichenbefehl* t : b.texte) {
                p += "{\\pard";
                p += ausrichtung(t->ausrichtung);
                p += schrift(t->schrift);
                RtfText(p, Klartext(*t));
                p += "\\par}\n";
            }
        }
        for (const Exportinhalt* z : b.zeilen) {
            // All \cellx edges of a row have to stand before its first cell, hence two passes over
            // the same cells.
            p += "\\trowd\\trgaph57\\trleft0";
            const std::vector<double>* breiten = z->spaltenbreiten;
            for (const Exportzelle& c : z->zellen) {
                double rechts = 0;
                // \cellx wants the right edge measured from the row's start, not the cell's width.
                // With columns of 20, 30 and 40 mm, a cell at column 1 spanning 2 ends at 90 mm,
                // or 5102 twips.
                for (int k = 0; breiten && k < c.spalte + c.spalten && k < int(breiten->size()); ++k) rechts += (*breiten)[size_t(k)];
                p += "\\cellx" + QByteArray::number(twips(rechts));
            }
            p += '\n';
            for (const Exportzelle& c : z->zellen) {
                p += "\\pard\\intbl";
                p += schrift(c.schrift);
                RtfText(p, c.text);
                p += "\\cell\n";
            }
            p += "\\row\n";
        }
    }
    if (m_rumpf.write(p) != p.size()) {
        fehler = ExportFehlertext(m_datei.ziel(), ENOSPC);
        return false;
    }
    return true;
}

bool RtfAusgabe::beenden(QString& fehler) {
    // An export without a single page still yields a document, with the default page size.
    if (!m_offen) {
        if (!m_datei.oeffnen(fehler) || !m_rumpf.open()) {
            if (fehler.isEmpty()) fehler = ExportFehlertext(m_datei.ziel(), ENOSPC);
            return false;
        }
        m_offen = true;
    }
    QByteArray kopf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    // \deff0 names font 0 as the default, so the table needs at least one entry.
    if (m_schriften.empty()) m_schriften.emplace(QStringLiteral("Liberation Sans"), 0);
    // The map is sorted by name; this turns it round so that the fonts are listed by number.
    std::vector<const QString*> namen(m_schriften.size());
    for (const auto& [name, nr] : m_schriften) namen[size_t(nr)] = &name;
    for (size_t i = 0; i < namen.size(); ++i) {
        kopf += "{\\f" + QByteArray::number(int(i)) + "\\fnil\\fcharset0 ";
        RtfText(kopf, *namen[i]);
        kopf += ";}";
    }
    kopf += "}\n\\paperw" + QByteArray::number(twips(m_breite)) + "\\paperh" + QByteArray::number(twips(m_hoehe)) +
            "\\margl1134\\margr1134\\margt1134\\margb1134\n";
    m_datei.schreiben(kopf);
    // The file buffers its writes, so the last pages may reach the disk only here, and a failure
    // can still show up at this point.
    if (!m_rumpf.flush() || !m_rumpf.seek(0)) {
        m_datei.fremdGeschrieben(EIO);
    } else {
        // Copied in blocks of 64 KiB, so a long body is not held in memory as a whole.
        QByteArray block;
        while (!(block = m_rumpf.read(1 << 16)).isEmpty()) m_datei.schreiben(block);
    }
    // Closes the group opened by "{\rtf1" at the head.
    m_datei.schreiben(QByteArrayLiteral("}\n"));
    m_rumpf.close();
    return m_datei.abschliessen(fehler);
}

void RtfAusgabe::verwerfen() {
    m_datei.verwerfen();
    m_rumpf.close();
}

}  // namespace report
