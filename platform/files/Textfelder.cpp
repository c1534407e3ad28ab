/*
 * Turns a file into records in steps that can be used separately: read all bytes, decode them to
 * text, cut the text into numbered lines, split lines into fields. Reading compares the file's
 * state before and after, so a file altered meanwhile is refused. The field splitter keeps its
 * progress in a state object passed from line to line, which lets a quoted field span several
 * lines.
 */
#include "platform/files/Textfelder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/ini/Kodierung.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Dosseiten.h"

namespace dateien {

namespace {

struct Stand {
    // The -1 values stand for a missing file and equal no real size, so a file that vanishes
    // during the read shows up as changed.
    qint64 groesse = -1;
    qint64 zeit = -1;
    bool datei = false;
};

Stand stand(const QString& pfad) {
    const QFileInfo i(pfad);
    if (!i.exists()) return {};
    return {i.size(), i.lastModified().toMSecsSinceEpoch(), i.isFile()};
}

// One decimal with a German comma: 1572864 bytes give "1,5".
QString mb(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace(u'.', u','); }

int deutscheBuchstaben(const QByteArray& b, const char* zeichen) {
    int n = 0;
    for (char c : b)
        for (const char* z = zeichen; *z; ++z)
            if (c == *z) ++n;
    return n;
}

}  // namespace

// When set, it runs between opening and reading, so a change it makes to the file falls inside the
// window that the before and after comparison covers.
void (*DateiGanzLesenZwischenschritt)(const QString& pfad) = nullptr;

Dateiinhalt DateiGanzLesen(const QString& pfad, qint64 grenze) {
    Dateiinhalt d;
    const Stand vorher = stand(pfad);
    if (!vorher.datei) {
        d.meldung = QStringLiteral("Die Datei %1 wurde nicht gefunden").arg(pfad);
        return d;
    }
    d.groesse = vorher.groesse;
    // A limit of 0 or less means no limit.
    if (grenze > 0 && vorher.groesse > grenze) {
        d.grund = Lesegrund::ZuGross;
        d.meldung = QStringLiteral("Die Datei ist zu groß (%1 MB, höchstens %2 MB)").arg(mb(vorher.groesse), mb(grenze));
        return d;
    }
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        d.grund = Lesegrund::Lesefehler;
        d.meldung = QStringLiteral("Die Datei kann nicht gelesen werden (%1)").arg(f.errorString());
        return d;
    }
    if (DateiGanzLesenZwischenschritt) DateiGanzLesenZwischenschritt(pfad);
    // One byte more than expected is requested, so growth is noticed: a file of 100 bytes read
    // without a limit asks for 101, and getting 101 fails the size check below.
    d.bytes = f.read(grenze > 0 ? grenze + 1 : vorher.groesse + 1);
    const bool fehler = f.error() != QFileDevice::NoError;
    f.close();
    const Stand nachher = stand(pfad);
    if (fehler) {
        d.grund = Lesegrund::Lesefehler;
        d.meldung = QStringLiteral("Lesefehler in der Datei (%1)").arg(f.errorString());
    } else if (nachher.groesse != vorher.groesse || nachher.zeit != vorher.zeit || d.bytes.size() != vorher.groesse) {
        d.grund = Lesegrund::Geaendert;
        d.meldung = QStringLiteral("Die Datei wurde während des Lesens geändert");
    } else if (d.bytes.contains('\0') && !IstUtf16MitBom(d.bytes)) {
        d.grund = Lesegrund::KeinText;
        d.meldung = QStringLiteral("Die Datei ist keine Textdatei");
    } else {
        d.grund = Lesegrund::Gelesen;
        return d;
    }
    // Every failure after the read drops the bytes, so a partial or altered content never reaches
    // the caller; the size found at the start stays.
    d.bytes.clear();
    return d;
}

bool IstUtf16MitBom(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// On false, text is empty and gewaehlt is not written, since both are set only once decoding has
// succeeded.
bool TextDekodieren(const QByteArray& bytes, Codepage seite, QString& text, Codepage* gewaehlt) {
    text.clear();
    // The byte-order mark names the encoding whatever page was asked for.
    if (IstUtf16MitBom(bytes)) {
        const bool le = bytes.startsWith("\xFF\xFE");
        if (bytes.size() % 2 != 0) return false;
        QStringDecoder d(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        QString t = d.decode(bytes.mid(2));
        if (d.hasError() || t.contains(QChar(u'\0'))) return false;
        // Surrogates come in pairs; a lone one is a broken file.
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ++i;
            else if (t[i].isSurrogate()) return false;
        }
        text = std::move(t);
        if (gewaehlt) *gewaehlt = Codepage::Utf16;
        return true;
    }
    if (bytes.contains('\0')) return false;
    if (seite == Codepage::Automatisch) {
        // UTF-8 is tested first because its multi-byte sequences follow strict rules; the letter
        // count below is a guess for what fails that test.
        if (bytes.startsWith("\xEF\xBB\xBF") || ini::IstGueltigesUtf8(bytes)) {
            seite = Codepage::Utf8;
        } else {
            // ä ö ü Ä Ö Ü ß in each page
            const int dos = deutscheBuchstaben(bytes, "\x84\x94\x81\x8E\x99\x9A\xE1");
            const int ansi = deutscheBuchstaben(bytes, "\xE4\xF6\xFC\xC4\xD6\xDC\xDF");
            // The page with more hits wins: 2 against 0 gives Cp850, while a tie, 0 against 0
            // included, goes to Cp1252.
            seite = dos > ansi ? Codepage::Cp850 : Codepage::Cp1252;
        }
    }
    switch (seite) {
    case Codepage::Utf8:
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
        break;
    case Codepage::Cp850: text = vb::Cp850Dekodieren(bytes); break;
    case Codepage::Cp437: text = vb::Cp437Dekodieren(bytes); break;
    // Any other value lands here, also Utf16 asked for on bytes without a byte-order mark.
    default: text = vb::Cp1252Dekodieren(bytes); break;
    }
    if (gewaehlt) *gewaehlt = seite;
    return true;
}

std::vector<Textzeile> ZeilenZerlegen(const QString& text) {
    std::vector<Textzeile> zeilen;
    long nummer = 0;
    qsizetype anfang = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        zeilen.push_back({text.mid(anfang, i - anfang), ++nummer});
        // CR and LF together are one break, so the LF is skipped.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        anfang = i + 1;
    }
    if (anfang < n) zeilen.push_back({text.mid(anfang), ++nummer});
    return zeilen;
}

// The splitter's state over one record, carried from line to line while a
// quote is open, so a long record is scanned once.
struct Feldtrenner::Zustand {
    QStringList felder;
    QString feld;
    QString roh;          // the field as written, for taking quotes off with quoting off
    bool inAnf = false;   // inside an open quote
    bool warAnf = false;  // the field began with a quote
    bool leer = true;     // nothing but blanks so far in the field
};

// Must only run with no quote open, as it resets everything but inAnf. With quoting off, a field
// written as "abc" with outer blanks becomes abc, but a separator between the quotes has already
// split the field, and then neither half loses its quote.
void Feldtrenner::feldEnde(Zustand& z) const {
    if (!Anfuehrung && AnfuehrungEntfernen) {
        const QStringView t = QStringView(z.roh).trimmed();
        // The length check keeps a lone quote from counting as both opening and closing one.
        if (t.size() >= 2 && t.front() == u'"' && t.back() == u'"') z.feld = t.mid(1, t.size() - 2).toString();
    }
    z.felder.push_back(std::move(z.feld));
    z.feld = QString();
    z.roh.clear();
    z.warAnf = false;
    z.leer = true;
}

// Adds one line to the state and ends a field at each separator outside quotes. The last field
// stays pending, because only the caller knows whether the record goes on. With ";" as separator,
// "a""b";c leaves a"b finished and c pending.
void Feldtrenner::weiter(Zustand& z, QStringView text) const {
    // Runs of ordinary characters are taken as slices: a long record is not
    // built up one character at a time.
    const qsizetype n = text.size();
    const QChar* trenner = Trenner.constData();
    const qsizetype trennerzahl = Trenner.size();
    auto istTrenner = [&](QChar c) {
        for (qsizetype k = 0; k < trennerzahl; ++k)
            if (trenner[k] == c) return true;
        return false;
    };
    qsizetype i = 0;
    while (i < n) {
        if (Anfuehrung && z.inAnf) {
            const qsizetype q = text.indexOf(u'"', i);
            if (q < 0) {
                z.feld += text.mid(i);
                return;
            }
            z.feld += text.mid(i, q - i);
            // A doubled quote inside quotes stands for one quote character and does not close the
            // field.
            if (q + 1 < n && text[q + 1] == u'"') {
                z.feld += u'"';
                i = q + 2;
            } else {
                z.inAnf = false;
                i = q + 1;
            }
            continue;
        }
        qsizetype j = i;
        while (j < n && !(Anfuehrung && text[j] == u'"') && !istTrenner(text[j])) ++j;
        if (j > i) {
            const QStringView stueck = text.mid(i, j - i);
            z.feld += stueck;
            if (!Anfuehrung && AnfuehrungEntfernen) z.roh += stueck;
            if (z.leer)
                for (QChar c : stueck)
                    if (!c.isSpace()) {
                        z.leer = false;
                        break;
                    }
        }
        if (j >= n) return;
        if (Anfuehrung && text[j] == u'"') {
            // warAnf lets a field that began with a quote open again after closing: "a"b"c" gives
            // abc.
            if (z.warAnf || z.leer) {
                // a quote at the field's start opens it; blanks before it go
                if (!z.warAnf) z.feld.clear();
                z.inAnf = true;
                z.warAnf = true;
            } else {
                z.feld += u'"';  // inside an unquoted field a quote is a character
                z.leer = false;
            }
        } else {
            feldEnde(z);
        }
        i = j + 1;
    }
}

QStringList Feldtrenner::Zerlegen(const QString& zeile) const {
    Zustand z;
    weiter(z, zeile);
    // A quote still open at the end of the line is accepted, and the field holds what was read so
    // far.
    if (z.inAnf) z.felder << z.feld;
    else feldEnde(z);
    return z.felder;
}

// Takes one record starting at line i and leaves i on the first line after it, so repeated calls
// walk through the file. At the end it returns an empty list with i unchanged, whereas an empty
// line gives one empty field. A quote that never closes swallows all remaining lines and sets
// offenAmEnde.
QStringList Feldtrenner::Datensatz(const std::vector<Textzeile>& zeilen, size_t& i, bool& offenAmEnde) const {
    offenAmEnde = false;
    if (i >= zeilen.size()) return {};
    Zustand z;
    z.felder.reserve(16);
    weiter(z, zeilen[i].text);
    ++i;
    while (z.inAnf) {
        // a quote is open: the record goes on with the next line
        if (i >= zeilen.size()) {
            offenAmEnde = true;
            z.felder << z.feld;
            return z.felder;
        }
        // The break inside the quoted field is put back as CR LF, whatever the file used, because
        // the lines no longer carry it.
        z.feld += QStringLiteral("\r\n");
        weiter(z, zeilen[i].text);
        ++i;
    }
    feldEnde(z);
    return z.felder;
}

}  // namespace dateien
