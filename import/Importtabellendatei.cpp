/*
 * Converts tables to text and back in two formats: import tables as lines of fields separated by
 * "|", and search word lists as entries of three parts separated by "=". ImporttabelleSpeichern
 * writes what ImporttabelleText produces; ImporttabelleLesen passes the file's bytes to
 * ImporttabelleAusText, which splits them with zeileZerlegen. On reading, the column range comes
 * from the table passed in, so the caller must dimension it first. The first format escapes its
 * special characters, the second cannot, which is why SuchworteintragFehler exists.
 */
#include "import/Importtabellendatei.h"

#include <QFile>
#include <QStringList>
#include <vector>

#include "platform/ini/Kodierung.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Konvertierung.h"

namespace {

const QChar CR(13);
const QChar LF(10);

// A null pointer, Null, Empty and a value without a text form all become the empty string, so the
// written text no longer tells them apart.
QString wertText(const vb::Variant* v) {
    if (!v || v->istNull() || v->istEmpty()) return {};
    return vb::alsText(*v).value_or(QString());
}

// Keeps separators and line breaks inside a value from splitting it: a|b is written as a\|b, and a
// line feed as a backslash and n. The backslash must be doubled too, or reading would take it for
// the start of an escape.
void maskieren(const QString& text, QString& aus) {
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': aus += QStringLiteral("\\\\"); break;
        case '|': aus += QStringLiteral("\\|"); break;
        case 13: aus += QStringLiteral("\\r"); break;
        case 10: aus += QStringLiteral("\\n"); break;
        default: aus += c;
        }
    }
}

// One line into fields, each trimmed of the blanks around it as written
// (escaped characters stay); false on an escape cut at the line's end or
// an unknown escape.
bool zeileZerlegen(QStringView zeile, bool mitMaske, std::vector<QString>& felder) {
    felder.clear();
    // Trims before resolving escapes, so a line break at the edge of a value survives, being still
    // a backslash and a letter at that point. Without escapes a backslash is ordinary text.
    auto feldEnde = [&](QStringView roh) {
        roh = roh.trimmed();
        if (!mitMaske) {
            felder.push_back(roh.toString());
            return true;
        }
        QString feld;
        feld.reserve(roh.size());
        for (qsizetype i = 0; i < roh.size(); ++i) {
            if (roh[i] != u'\\') {
                feld += roh[i];
                continue;
            }
            if (++i >= roh.size()) return false;
            switch (roh[i].unicode()) {
            case '\\': feld += u'\\'; break;
            case '|': feld += u'|'; break;
            case 'r': feld += CR; break;
            case 'n': feld += LF; break;
            default: return false;
            }
        }
        felder.push_back(feld);
        return true;
    };
    // This pass only looks for separators; feldEnde resolves the escapes. The line a\|b|c is cut
    // at the second bar only and gives the fields a|b and c.
    qsizetype anfang = 0;
    for (qsizetype i = 0; i < zeile.size(); ++i) {
        if (mitMaske && zeile[i] == u'\\') {
            ++i;  // the escaped character never separates
            continue;
        }
        if (zeile[i] == u'|') {
            if (!feldEnde(zeile.mid(anfang, i - anfang))) return false;
            anfang = i + 1;
        }
    }
    // Whatever follows the last separator is a field, even if empty: "a|" gives two fields.
    return feldEnde(zeile.mid(anfang));
}

}  // namespace

QString ImporttabelleDateiname(const QString& datenverzeichnis, int16_t format, int16_t mandantNr) {
    // The directory must end with its separator, as none is added. Format 2 and client 7 give
    // ImportKontoauszug2Mandant7.txt. The numbers are filled in before the parts are joined, so a
    // percent sign in the directory is left alone.
    return datenverzeichnis + QStringLiteral("ImportKontoauszug%1Mandant%2.txt").arg(format).arg(mandantNr);
}

// Follows the table's own bounds; a table without rows gives empty text. An empty row of three
// columns becomes "||" and so is not mistaken for a blank line on reading.
QByteArray ImporttabelleText(const ui::TabellenArray& t) {
    QString text;
    for (long z = t.LowerBound(1); z <= t.UpperBound(1); ++z) {
        for (long s = t.LowerBound(2); s <= t.UpperBound(2); ++s) {
            if (s > t.LowerBound(2)) text += u'|';
            maskieren(wertText(t.Zelle(z, s)), text);
        }
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

bool ImporttabelleSpeichern(const ui::TabellenArray& t, const QString& pfad, dateien::Schreibfehler* fehler) {
    return dateien::AtomarSchreiben(pfad, ImporttabelleText(t), fehler);
}

bool ImporttabelleAusText(const QByteArray& inhalt, ui::TabellenArray& t, QString* fehler) {
    // This one test chooses both the decoding and whether backslashes count as escapes.
    const bool utf8 = ini::IstGueltigesUtf8(inhalt);
    // An older file, in the ANSI code page and without escapes.
    const QString text = utf8 ? QString::fromUtf8(inhalt) : vb::Cp1252Dekodieren(inhalt);
    const long spalteVon = t.LowerBound(2), spalten = std::max<long>(t.Count(2), 0);
    std::vector<std::vector<QString>> zeilen;
    std::vector<QString> felder;
    long nummer = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // Only CR LF ends a line; a single CR or LF stays part of the field. A last line without
        // an ending is read up to the end of the text.
        qsizetype ende = text.indexOf(QStringLiteral("\r\n"), pos);
        const qsizetype naechste = ende < 0 ? text.size() : ende + 2;
        if (ende < 0) ende = text.size();
        const QStringView zeile = QStringView(text).mid(pos, ende - pos);
        pos = naechste;
        // Blank lines are counted before they are skipped, so the number in a message matches the
        // line in the file.
        ++nummer;
        if (zeile.contains(QChar(0))) {
            if (fehler) *fehler = QStringLiteral("Die gespeicherte Tabelle ist in Zeile %1 beschädigt (Nullzeichen).").arg(nummer);
            return false;
        }
        if (zeile.isEmpty()) continue;
        if (!zeileZerlegen(zeile, utf8, felder)) {
            if (fehler) *fehler = QStringLiteral("Die gespeicherte Tabelle ist in Zeile %1 beschädigt.").arg(nummer);
            return false;
        }
        // Fields beyond the table's columns are dropped. With 3 columns, a line of 5 fields keeps
        // the first 3; a line of 2 leaves the third cell unset.
        felder.resize(size_t(std::min<long>(long(felder.size()), spalten)));
        zeilen.push_back(felder);
    }
    // The table is touched only after every line has been split, so a damaged file leaves its
    // previous contents in place.
    t.ReDim(1, long(zeilen.size()), spalteVon, spalteVon + spalten - 1);
    for (size_t z = 0; z < zeilen.size(); ++z)
        for (size_t s = 0; s < zeilen[z].size(); ++s)
            if (!zeilen[z][s].isEmpty()) t.SetValue(long(z) + 1, spalteVon + long(s), vb::Variant(zeilen[z][s]));
    return true;
}

bool ImporttabelleLesen(const QString& pfad, ui::TabellenArray& t, QString* fehler) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        if (fehler) *fehler = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(pfad);
        return false;
    }
    const QByteArray inhalt = f.readAll();
    // readAll reports no failure itself; without this check a partly read file would pass as a
    // complete table.
    if (f.error() != QFileDevice::NoError) {
        if (fehler) *fehler = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(pfad);
        return false;
    }
    return ImporttabelleAusText(inhalt, t, fehler);
}

// Each entry ends with CR, so the split leaves an empty last piece, which the length test drops
// along with single characters. An entry without "=" still takes a row, with three empty texts;
// parts after the third are ignored.
void SuchwortlisteAusText(const QString& text, ui::TabellenArray& liste) {
    std::vector<std::array<QString, 3>> eintraege;
    for (const QString& zeile : text.split(CR)) {
        QString z = zeile;
        if (z.startsWith(LF)) z.remove(0, 1);  // CR LF written by other programs
        if (z.size() < 2) continue;
        const QStringList felder = z.split(u'=');
        std::array<QString, 3> e;
        if (felder.size() >= 2) {
            e[0] = felder[0];
            e[1] = felder[1];
            if (felder.size() >= 3) e[2] = felder[2];
        }
        eintraege.push_back(e);
    }
    liste.ReDim(1, long(eintraege.size()), 0, 2);
    for (size_t i = 0; i < eintraege.size(); ++i)
        for (long s = 0; s < 3; ++s) liste.SetValue(long(i) + 1, s, vb::Variant(eintraege[i][size_t(s)]));
}

// Always writes three parts, so a and b with an empty third cell become "a=b=" and a CR, which
// SuchwortlisteAusText reads back as the same row.
QString SuchwortlisteText(const ui::TabellenArray& liste) {
    QString text;
    for (long z = liste.LowerBound(1); z <= liste.UpperBound(1); ++z)
        text += wertText(liste.Zelle(z, 0)) + u'=' + wertText(liste.Zelle(z, 1)) + u'=' + wertText(liste.Zelle(z, 2)) + CR;
    return text;
}

// Returns the message for the user, or an empty string if the text can be stored. Either character
// would shift the parts or split the entry when the list is read back.
QString SuchworteintragFehler(const QString& text) {
    if (text.contains(u'='))
        return QStringLiteral("Das Zeichen \"=\" kann in der Suchwortliste nicht gespeichert werden.");
    if (text.contains(CR) || text.contains(LF))
        return QStringLiteral("Zeilenumbrüche können in der Suchwortliste nicht gespeichert werden.");
    return {};
}
