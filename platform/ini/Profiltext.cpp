/*
 * Turns the bytes of an INI file into a list of parsed lines, answers look-ups and edits on that
 * list and joins it into UTF-8 bytes again. A line keeps its full text beside its kind and name,
 * so comments, blanks and spelling outlast an edit elsewhere. Searches run from the top, which
 * makes the first section or key of a name win. New and changed lines go through zerlegen, which
 * keeps name and wertAb in step with the text.
 */
#include "platform/ini/Profiltext.h"

#include <QStringDecoder>

#include "platform/ini/Kodierung.h"
#include "platform/vb/Cp1252.h"

namespace ini {

bool NamenGleich(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

namespace {

bool istLeer(QChar c) { return c == u' ' || c == u'\t'; }

QString getrimmt(QStringView s) {
    qsizetype a = 0, e = s.size();
    while (a < e && istLeer(s[a])) ++a;
    while (e > a && istLeer(s[e - 1])) --e;
    return s.mid(a, e - a).toString();
}

// A line break inside a name or value would forge further lines.
QString einzeilig(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c == u'\r' || c == u'\n') c = u' ';
    return r;
}

}  // namespace

Profiltext::Zeile Profiltext::zerlegen(const QString& text) {
    Zeile z;
    z.text = text;
    qsizetype a = 0;
    while (a < text.size() && istLeer(text[a])) ++a;
    if (a < text.size() && text[a] == u'[') {
        // The last bracket closes the name: "[a]b]" gives "a]b", and text behind it is ignored.
        // Without a closing bracket the line keeps its default kind and gets no name.
        qsizetype zu = text.lastIndexOf(u']');
        if (zu > a) {
            z.art = Art::Abschnitt;
            z.name = getrimmt(QStringView(text).mid(a + 1, zu - a - 1));
        }
        return z;
    }
    if (a >= text.size()) return z;
    qsizetype gleich = text.indexOf(u'=', a);
    z.art = Art::Schluessel;
    if (gleich < 0) {
        z.name = getrimmt(QStringView(text).mid(a));
        z.wertAb = -1;
    } else {
        z.name = getrimmt(QStringView(text).mid(a, gleich - a));
        // Index just behind the "=": for " Key = 5" a is 1, gleich 5 and wertAb 6. The -1 above
        // marks a line without "=".
        z.wertAb = static_cast<int>(gleich + 1);
    }
    return z;
}

Profiltext Profiltext::ausBytes(const QByteArray& bytes) {
    Profiltext p;
    QByteArray b = bytes;
    // Taken off before parsing, else it would stand in front of a "[" on the first line and hide
    // that section.
    if (b.startsWith("\xEF\xBB\xBF")) {
        p.m_bom = true;
        b.remove(0, 3);
    }
    QString text;
    // The choice holds for the whole file: one malformed sequence and all of it is read as CP1252.
    if (IstGueltigesUtf8(b)) {
        text = QString::fromUtf8(b);
    } else {
        text = vb::Cp1252Dekodieren(b);
        p.m_utf8 = false;
        p.m_bom = false;
    }
    p.m_crlf = text.contains(u"\r\n");
    // Empty text counts as ending in a break, so a newly created file gets one after its last
    // line.
    p.m_zeilenumbruchAmEnde = text.isEmpty() || text.endsWith(u'\n');
    // Lines end at LF; a CR before it belongs to the line break.
    qsizetype start = 0;
    // A closing LF adds no empty line: "a\r\nb\n" gives "a" and "b", and the flag above remembers
    // the break.
    while (start < text.size()) {
        qsizetype lf = text.indexOf(u'\n', start);
        qsizetype ende = lf < 0 ? text.size() : lf;
        qsizetype e = ende;
        if (e > start && text[e - 1] == u'\r') --e;
        p.m_zeilen.push_back(zerlegen(text.mid(start, e - start)));
        if (lf < 0) break;
        start = lf + 1;
    }
    return p;
}

int Profiltext::abschnittSuchen(const QString& abschnitt) const {
    QString gesucht = getrimmt(abschnitt);
    for (size_t i = 0; i < m_zeilen.size(); ++i)
        if (m_zeilen[i].art == Art::Abschnitt && NamenGleich(m_zeilen[i].name, gesucht))
            return static_cast<int>(i);
    return -1;
}

// One past the section's last line: the next header, or the line count for the last section.
int Profiltext::abschnittEnde(int i) const {
    int n = static_cast<int>(m_zeilen.size());
    int j = i + 1;
    while (j < n && m_zeilen[j].art != Art::Abschnitt) ++j;
    return j;
}

int Profiltext::schluesselSuchen(int abschnittZeile, const QString& schluessel) const {
    QString gesucht = getrimmt(schluessel);
    int ende = abschnittEnde(abschnittZeile);
    for (int j = abschnittZeile + 1; j < ende; ++j)
        if (m_zeilen[j].art == Art::Schluessel && NamenGleich(m_zeilen[j].name, gesucht))
            return j;
    return -1;
}

bool Profiltext::lesen(const QString& abschnitt, const QString& schluessel, QString& wert) const {
    int a = abschnittSuchen(abschnitt);
    if (a < 0) return false;
    // A line such as "=5" has an empty name and would otherwise match an empty key.
    if (getrimmt(schluessel).isEmpty()) return false;
    int k = schluesselSuchen(a, schluessel);
    // A line without "=" names a key that holds no value: the default applies.
    if (k < 0 || m_zeilen[k].wertAb < 0) return false;
    const Zeile& z = m_zeilen[k];
    wert = getrimmt(QStringView(z.text).mid(z.wertAb));
    // Trimming came first, so blanks inside the quotation marks stay. A lone quotation mark is no
    // pair and is kept.
    if (wert.size() >= 2) {
        QChar c = wert.front();
        if ((c == u'"' || c == u'\'') && wert.back() == c) wert = wert.mid(1, wert.size() - 2);
    }
    return true;
}

void Profiltext::schreiben(const QString& abschnitt, const QString& schluessel, const QString& wert) {
    QString ab = getrimmt(einzeilig(abschnitt));
    QString sl = getrimmt(einzeilig(schluessel));
    QString w = einzeilig(wert);
    int a = abschnittSuchen(ab);
    if (a < 0) {
        if (!m_zeilen.empty() && !getrimmt(m_zeilen.back().text).isEmpty())
            m_zeilen.push_back(zerlegen(QString()));
        m_zeilen.push_back(zerlegen(QLatin1Char('[') + ab + QLatin1Char(']')));
        m_zeilen.push_back(zerlegen(sl + QLatin1Char('=') + w));
        return;
    }
    int k = schluesselSuchen(a, sl);
    if (k >= 0) {
        // Keep the key as the file spells it; only the value changes.
        Zeile& z = m_zeilen[k];
        qsizetype aKey = 0;
        while (aKey < z.text.size() && istLeer(z.text[aKey])) ++aKey;
        // Cuts the name out up to the "=" at wertAb - 1: " Key = 5" gives "Key " and, with the
        // value 7, the line "Key=7". Indentation and the blanks around "=" are lost.
        QString neu = z.text.mid(aKey, (z.wertAb < 0 ? z.text.size() : z.wertAb - 1) - aKey);
        neu = getrimmt(neu);
        m_zeilen[k] = zerlegen(neu + QLatin1Char('=') + w);
        return;
    }
    // Behind the section's last line that is not blank.
    int ende = abschnittEnde(a);
    // For "[A]", "x=1", a blank line and "[B]", ende is 3 and pos drops to 2, so the blank line
    // still separates the sections. Stopping at a keeps the key behind its header.
    int pos = ende;
    while (pos - 1 > a && getrimmt(m_zeilen[pos - 1].text).isEmpty()) --pos;
    m_zeilen.insert(m_zeilen.begin() + pos, zerlegen(sl + QLatin1Char('=') + w));
}

// False means nothing changed; aendern in Profildatei.cpp then leaves the file unwritten.
bool Profiltext::schluesselLoeschen(const QString& abschnitt, const QString& schluessel) {
    int a = abschnittSuchen(abschnitt);
    if (a < 0) return false;
    int k = schluesselSuchen(a, schluessel);
    if (k < 0) return false;
    m_zeilen.erase(m_zeilen.begin() + k);
    return true;
}

bool Profiltext::abschnittLoeschen(const QString& abschnitt) {
    int a = abschnittSuchen(abschnitt);
    if (a < 0) return false;
    // Afterwards a is the index of the following section, or equals the line count if the last one
    // was removed.
    m_zeilen.erase(m_zeilen.begin() + a, m_zeilen.begin() + abschnittEnde(a));
    // The blank line that set the last section apart goes with it.
    if (a > 0 && a == static_cast<int>(m_zeilen.size()) && getrimmt(m_zeilen[a - 1].text).isEmpty())
        m_zeilen.pop_back();
    return true;
}

// Sections that differ only in case are listed once, in the spelling that comes first.
QStringList Profiltext::abschnitte() const {
    QStringList r;
    for (const Zeile& z : m_zeilen) {
        if (z.art != Art::Abschnitt) continue;
        bool schon = false;
        for (const QString& s : r)
            if (NamenGleich(s, z.name)) { schon = true; break; }
        if (!schon) r << z.name;
    }
    return r;
}

QStringList Profiltext::schluessel(const QString& abschnitt) const {
    QStringList r;
    int a = abschnittSuchen(abschnitt);
    if (a < 0) return r;
    int ende = abschnittEnde(a);
    for (int j = a + 1; j < ende; ++j) {
        const Zeile& z = m_zeilen[j];
        if (z.art != Art::Schluessel || z.name.isEmpty()) continue;
        bool schon = false;
        for (const QString& s : r)
            if (NamenGleich(s, z.name)) { schon = true; break; }
        if (!schon) r << z.name;
    }
    return r;
}

QByteArray Profiltext::alsUtf8() const {
    // One kind of break for the whole file: a single CRLF found on reading makes all of them CRLF.
    const QString umbruch = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (size_t i = 0; i < m_zeilen.size(); ++i) {
        text += m_zeilen[i].text;
        if (i + 1 < m_zeilen.size() || m_zeilenumbruchAmEnde) text += umbruch;
    }
    QByteArray r = text.toUtf8();
    if (m_bom) r.prepend("\xEF\xBB\xBF");
    return r;
}

}  // namespace ini
