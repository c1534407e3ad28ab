/*
 * Splits and replaces text, converts values, counts numbers and codes up or down, builds SQL
 * literals, and takes file paths apart. The three splitting functions run through one template,
 * and the replacing functions end in one loop over a QString; the public counting functions choose
 * between a text and a number routine by the Variant's type. Most of it works on its arguments
 * alone. The regional settings are the exception: they sit in one table that lasts for the program
 * run, so a value set there changes what later date format calls return.
 */
#include "core/Hilfsfunktionen.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <limits>

#include "core/Programmverzeichnis.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

// VB's Trim: blanks only, not tabs.
QString trimmen(const QString& s) {
    qsizetype a = 0, e = s.size();
    while (a < e && s[a] == u' ') ++a;
    while (e > a && s[e - 1] == u' ') --e;
    return s.mid(a, e - a);
}

// Splits at every find of trenner; weiter is how far the next search starts
// behind the find's start.
template <class Aufnehmen>
int zerlegen(const QString& text, const QString& trenner, Qt::CaseSensitivity cs, bool ganzerTrenner,
             Aufnehmen aufnehmen) {
    // Counts the finds; the piece behind the last one is added after the loop, so the result is
    // the number of pieces. An empty text or an empty separator gives one piece.
    int n = 0;
    qsizetype start = 0;
    if (!trenner.isEmpty()) {
        for (;;) {
            qsizetype fund = text.indexOf(trenner, start, cs);
            if (fund < 0) break;
            aufnehmen(text.mid(start, fund - start));
            ++n;
            // With the separator "--", the text "a--b" gives "a" and "b" when the whole separator
            // is skipped, but "a" and "-b" when the search moves on by one character.
            start = fund + (ganzerTrenner ? trenner.size() : 1);
        }
    }
    aufnehmen(text.mid(start));
    return n + 1;
}

}  // namespace

// The pieces start at index 1, and element 0 is a leftover slot, so the returned count is also the
// last valid index. "10;20" split at ";" gives teile[1] = "10", teile[2] = "20" and the result 2.
int TextZerlegen(const QString& text, const QString& trenner, QStringList& teile) {
    teile.resize(1);
    return zerlegen(text, trenner, Qt::CaseSensitive, true, [&](const QString& t) { teile.append(trimmen(t)); });
}

// Numbered like TextZerlegen, but the separator is found in either case and only its first
// character is skipped, which matters for separators longer than one character.
int TextZerlegenGetrimmt(const QString& text, const QString& trenner, QStringList& teile) {
    teile.resize(1);
    return zerlegen(text, trenner, Qt::CaseInsensitive, false, [&](const QString& t) { teile.append(trimmen(t)); });
}

// Pieces are numbered from 1 here too. One that does not convert becomes 0 and keeps its place, so
// "12;x;7" gives 12, 0, 7 and later indexes do not shift.
int TextInZahlenZerlegen(const QString& text, const QString& trenner, std::vector<int16_t>& teile) {
    teile.resize(1);
    return zerlegen(text, trenner, Qt::CaseSensitive, false, [&](const QString& t) {
        int16_t z = 0;
        try {
            z = vb::CInt(vb::Variant(t));
        } catch (const vb::Fehler&) {
            z = 0;
        }
        teile.push_back(z);
    });
}

// --- Replacing --------------------------------------------------------------

void TextErsetzenAb(const QString& such, const QString& ersatz, QString& text, int vergleich, bool neustart) {
    // An empty search text would be found at every position and the loop would never end.
    if (such.isEmpty()) return;
    // 0 compares exactly; every other value ignores case.
    const Qt::CaseSensitivity cs = vergleich == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Starting again would find the search text inside every replacement.
    if (neustart && ersatz.contains(such, cs)) neustart = false;
    qsizetype pos = 0;
    for (;;) {
        qsizetype fund = text.indexOf(such, pos, cs);
        if (fund < 0) break;
        text.replace(fund, such.size(), ersatz);
        // Starting again at 0 also catches finds that a replacement has just formed. Replacing two
        // blanks by one turns four blanks into two in a single pass, but into one with neustart.
        // Without it the search goes on behind the replacement, so inserted text is not searched
        // again.
        pos = neustart ? 0 : fund + ersatz.size();
    }
}

void TextErsetzenAb(const QString& such, const QString& ersatz, vb::Variant& text, int vergleich, bool neustart) {
    if (text.istNull() || text.istEmpty() || such.isEmpty()) return;
    std::optional<QString> t = vb::alsText(text);
    if (!t) return;
    QString neu = *t;
    TextErsetzenAb(such, ersatz, neu, vergleich, neustart);
    // Written back only after a real change, so a number without a find keeps its type; with a
    // find it becomes text.
    if (neu != *t) text = vb::Variant(neu);
}

void TextErsetzen(QString& text, const QString& such, const QString& ersatz) {
    TextErsetzenAb(such, ersatz, text, 1, false);
}

void TextErsetzen(vb::Variant& text, const QString& such, const QString& ersatz) {
    TextErsetzenAb(such, ersatz, text, 1, false);
}

// The argument stays untouched. Null and Empty come back as they are, unlike in ErsetzenAlleText,
// which returns a string in every case.
vb::Variant ErsetzenAlle(const vb::Variant& text, const QString& such, const QString& ersatz) {
    vb::Variant kopie = text;
    TextErsetzen(kopie, such, ersatz);
    return kopie;
}

QString ErsetzenAlleText(const vb::Variant& text, const QString& such, const QString& ersatz) {
    if (text.istNull()) return QString();
    QString t = vb::alsText(text).value_or(QString());
    TextErsetzen(t, such, ersatz);
    return t;
}

// --- Values -----------------------------------------------------------------

vb::Variant VariantText(const vb::Variant& wert) {
    // Null, Empty and "" all become the Integer 0, while a text of blanks passes unchanged.
    if (wert.istNull() || wert.istEmpty() || (wert.istText() && wert.textWert().isEmpty()))
        return vb::Variant(int16_t(0));
    return wert;
}

// Replaces Null only; Empty and "" pass through, unlike in VariantText.
vb::Variant NullZuWert(const vb::Variant& wert) {
    if (wert.istNull()) return vb::Variant(int16_t(0));
    return wert;
}

vb::Currency TextZuBetrag(const QString& text) {
    // Blank or unreadable text gives a default Currency instead of an error, so the caller cannot
    // tell it from an entered amount of that value.
    if (trimmen(text).isEmpty()) return vb::Currency();
    vb::Currency c;
    if (!vb::TextAlsCurrency(text, c)) return vb::Currency();
    return c;
}

// Both bounds belong to the range. A value outside becomes vorgabe, not the nearest bound: 5 in
// the range 0 to 2 with default 1 gives 1.
int WertImBereich(int wert, int unten, int oben, int vorgabe) {
    return (wert >= unten && wert <= oben) ? wert : vorgabe;
}

// --- Counting ---------------------------------------------------------------

namespace {

bool istTrenner(QChar c) {
    // Counting steps over these characters and leaves them in place, so a number keeps its
    // grouping.
    static const QString trenner = QStringLiteral(" -/.,+;:_#");
    return trenner.contains(c);
}

// Character codes as the old program saw them: code page 1252.
QChar ausAnsiCode(int code) { return QChar(vb::Cp1252Zeichen(static_cast<uint8_t>(code))); }
// A character the code page lacks counts as "?", as the old program saw it.
int ansiCode(QChar c) {
    const int b = vb::Cp1252Byte(c.unicode());
    return b < 0 ? '?' : b;
}

bool istZiffer(QChar c) { return c >= u'0' && c <= u'9'; }

enum class Zaehlung { Ok, Ueberlauf };

// Counts from the right with a carry: "A-19" becomes "A-20", and "RE-99" becomes "RF-00" because
// the carry passes over the hyphen into the letter. An empty text or one of separators alone stays
// as it is.
Zaehlung textHoch(QString& s, int feldgroesse) {
    bool nurZiffern = false;
    qsizetype ersteGezaehlte = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (istTrenner(s[i])) continue;
        if (ersteGezaehlte < 0) { ersteGezaehlte = i; nurZiffern = true; }
        if (!istZiffer(s[i])) nurZiffern = false;
    }
    // Works on a copy so that s keeps its old value when the result does not fit the field.
    QString neu = s;
    for (qsizetype i = neu.size() - 1; i >= 0; --i) {
        if (istTrenner(neu[i])) continue;
        const int code = ansiCode(neu[i]);
        // Digits carry after "9" (57), other characters from "z" (122) on; both restart at "0", so
        // "az" becomes "b0".
        const int grenze = istZiffer(neu[i]) ? 57 : 122;
        if (code < grenze) {
            neu[i] = ausAnsiCode(code + 1);
            s = neu;
            return Zaehlung::Ok;
        }
        neu[i] = u'0';
    }
    // Reached only when the carry ran out on the left. "9-99" has become "0-00" and now "10-00";
    // with a field size of 4 that is an overflow. Text with other characters keeps its length, so
    // "zz" ends as "00".
    if (ersteGezaehlte >= 0 && nurZiffern) {
        // A number grows by a digit instead of starting again at zero.
        neu.insert(ersteGezaehlte, u'1');
        if (feldgroesse > 0 && neu.size() > feldgroesse) return Zaehlung::Ueberlauf;
    }
    s = neu;
    return Zaehlung::Ok;
}

// Borrows from the left as textHoch carries: "A-20" becomes "A-19" and "100" becomes "099". The
// length never changes, so "000" wraps round to "999".
void textRunter(QString& s) {
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (istTrenner(s[i])) continue;
        const int code = ansiCode(s[i]);
        if (code > 48) {
            s[i] = ausAnsiCode(code - 1);
            return;
        }
        s[i] = istZiffer(s[i]) ? QChar(u'9') : QChar(u'z');
    }
}

// Adds schritt (+1 or -1) to a number or date; false when the type's range
// does not allow it.
bool zaehlen(vb::Variant& wert, int schritt) {
    switch (wert.typ()) {
    case vb::VarType::Integer: {
        // Added in 64 bits so that 32767 + 1 is seen as out of range. The value then stays as it
        // was and is not widened to Long.
        int64_t v = wert.ganzWert() + schritt;
        if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) return false;
        wert = vb::Variant(static_cast<int16_t>(v));
        return true;
    }
    case vb::VarType::Long: {
        int64_t v = wert.ganzWert() + schritt;
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
        wert = vb::Variant(static_cast<int32_t>(v));
        return true;
    }
    case vb::VarType::Single:
        wert = vb::Variant(static_cast<float>(wert.doubleWert() + schritt));
        return true;
    case vb::VarType::Double:
        wert = vb::Variant(wert.doubleWert() + schritt);
        return true;
    case vb::VarType::Currency:
        try {
            // An addition that raises an error is turned into the same false as the range checks
            // above.
            wert = vb::Variant(wert.currencyWert() + vb::Currency::ausGanzzahl(schritt));
        } catch (const vb::Fehler&) {
            return false;
        }
        return true;
    case vb::VarType::Date: {
        // The day's number: the fraction is the time, also before 1899.
        const double tag = std::trunc(wert.doubleWert()) + schritt;
        // The time is dropped: 2.75 counted up gives 3. For -1.25 the day is -1 and the result 0,
        // where rounding down would have started from -2.
        if (!vb::DatumImBereich(tag)) return false;
        wert = vb::Variant::Datum(tag);
        return true;
    }
    default:
        return true;  // Empty, Null, Boolean: unchanged
    }
}

}  // namespace

// Changes wert in place and also returns it. When the count does not fit, wert keeps its old value
// and ueberlauf is set to true; when it fits, ueberlauf is set to false, so the caller need not
// prepare it.
vb::Variant WertHochzaehlen(vb::Variant& wert, int feldgroesse, bool* ueberlauf) {
    bool ok = true;
    if (wert.istText()) {
        QString s = wert.textWert();
        ok = textHoch(s, feldgroesse) == Zaehlung::Ok;
        if (ok) wert = vb::Variant(s);
    } else {
        ok = zaehlen(wert, +1);
    }
    if (ueberlauf) *ueberlauf = !ok;
    return wert;
}

// Reports no failure: a number at the lower end of its range simply stays, while text wraps round.
vb::Variant WertHerunterzaehlen(vb::Variant& wert) {
    if (wert.istText()) {
        QString s = wert.textWert();
        textRunter(s);
        wert = vb::Variant(s);
    } else {
        zaehlen(wert, -1);
    }
    return wert;
}

// --- Dates ------------------------------------------------------------------

QString SqlText(const QString& text) {
    // Doubling the quotation marks keeps them inside the literal: it's becomes 'it''s'.
    QString s = text;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

QString SqlDatum(const vb::Variant& datum) {
    // A missing or unusable date becomes the bare word Null, so the result can stand in a
    // statement without quotation marks.
    if (datum.istNull() || datum.istEmpty()) return QStringLiteral("Null");
    std::optional<double> tage = vb::alsDatum(datum);
    if (!tage || !vb::DatumImBereich(*tage)) return QStringLiteral("Null");
    const vb::DatumTeile t = vb::DatumZerlegen(*tage);
    // Month first, whatever the regional settings say: the ninth of March starts with #03-09-.
    return QStringLiteral("#%1-%2-%3#")
        .arg(t.monat, 2, 10, QLatin1Char('0'))
        .arg(t.tag, 2, 10, QLatin1Char('0'))
        .arg(t.jahr, 4, 10, QLatin1Char('0'));
}

namespace {

QHash<int32_t, QString>& laenderWerte() {
    // Built at the first call and handed out by reference, which is how LaenderEinstellungSetzen
    // changes it for all later readers. A key not in the table reads as an empty string.
    static QHash<int32_t, QString> werte = {
        {LOCALE_SLIST, QStringLiteral(";")},
        {LOCALE_SDECIMAL, QStringLiteral(",")},
        {LOCALE_STHOUSAND, QStringLiteral(".")},
        {LOCALE_IDIGITS, QStringLiteral("2")},
        {LOCALE_SCURRENCY, QStringLiteral("€")},
        {LOCALE_SMONDECIMALSEP, QStringLiteral(",")},
        {LOCALE_SMONTHOUSANDSEP, QStringLiteral(".")},
        {LOCALE_ICURRDIGITS, QStringLiteral("2")},
        {LOCALE_SDATE, QStringLiteral(".")},
        {LOCALE_STIME, QStringLiteral(":")},
        {LOCALE_SSHORTDATE, QStringLiteral("dd.MM.yyyy")},
        {LOCALE_SLONGDATE, QStringLiteral("dddd, d. MMMM yyyy")},
        {LOCALE_STIMEFORMAT, QStringLiteral("HH:mm:ss")},
    };
    return werte;
}

}  // namespace

QString LaenderEinstellungLesen(int32_t art) { return laenderWerte().value(art); }

void LaenderEinstellungSetzen(int32_t art, const QString& wert) { laenderWerte()[art] = wert; }

QString KurzesDatumsformat() {
    QString f = LaenderEinstellungLesen(LOCALE_SSHORTDATE).toLower();
    // The longest run of y is tested first, because replacing "y" in "yy" would give eight of
    // them. "dd.MM.yy" comes out as "dd.mm.yyyy", in lower case.
    if (f.contains(QStringLiteral("yyyy"))) return f;
    if (f.contains(QStringLiteral("yyy"))) TextErsetzen(f, QStringLiteral("yyy"), QStringLiteral("yyyy"));
    else if (f.contains(QStringLiteral("yy"))) TextErsetzen(f, QStringLiteral("yy"), QStringLiteral("yyyy"));
    else if (f.contains(u'y')) TextErsetzen(f, QStringLiteral("y"), QStringLiteral("yyyy"));
    return f;
}

// --- Paths and files --------------------------------------------------------

namespace {

bool istSeparator(QChar c) { return c == u'/' || c == u'\\'; }

qsizetype letzterSeparator(const QString& pfad) {
    // A missing separator counts as -1, so the result is negative only when neither kind occurs.
    return std::max(pfad.lastIndexOf(u'/'), pfad.lastIndexOf(u'\\'));
}

// "*" any run of characters, "?" one character, case ignored; "*.*" is every name.
bool passt(const QString& name, const QString& muster) {
    if (muster == QStringLiteral("*.*")) return true;
    const QString n = name.toCaseFolded(), m = muster.toCaseFolded();
    qsizetype i = 0, j = 0, stern = -1, merk = 0;
    while (i < n.size()) {
        if (j < m.size() && (m[j] == u'?' || m[j] == n[i])) {
            ++i;
            ++j;
        } else if (j < m.size() && m[j] == u'*') {
            stern = j++;
            merk = i;
        } else if (stern >= 0) {
            // On a mismatch the last star takes in one more character and the comparison resumes
            // behind it. For "*b.txt" and "abb.txt" the star first takes "a", fails at the second
            // "b", then takes "ab" and matches.
            j = stern + 1;
            i = ++merk;
        } else {
            return false;
        }
    }
    while (j < m.size() && m[j] == u'*') ++j;
    // Stars left at the end match nothing, so the name fits only if the whole pattern is used up.
    return j == m.size();
}

}  // namespace

QString PfadNormalisieren(const QString& pfad) {
    QString p = pfad;
    p.replace(u'\\', u'/');
    return p;
}

QString VerzeichnisVonPfad(const QString& pfad) {
    // The colon counts as an end of the folder part too, so "C:a.txt" gives "C:/". A bare file
    // name gives the program folder.
    const qsizetype pos = std::max(letzterSeparator(pfad), pfad.lastIndexOf(u':'));
    QString r = pos >= 0 ? pfad.left(pos + 1) : Programmverzeichnis;
    return PfadMitBackslash(r);
}

// Adds a forward slash, but accepts either kind at the end. An empty path becomes "/".
QString PfadMitBackslash(const QString& pfad) {
    if (!pfad.isEmpty() && istSeparator(pfad.back())) return pfad;
    return pfad + u'/';
}

// A path without a separator gives an empty string, not the name itself.
QString DateinameVonPfad(const QString& pfad) {
    const qsizetype pos = letzterSeparator(pfad);
    if (pos < 0) return QString();
    return pfad.mid(pos + 1);
}

QString OhneDateiendung(const QString& pfad) {
    const qsizetype pos = pfad.lastIndexOf(u'.');
    // A dot in first place does not start an extension, so ".ini" stays whole; "a.tar.gz" loses
    // only ".gz".
    if (pos <= 0) return pfad;
    return pfad.left(pos);
}

bool OrdnerVorhanden(const QString& pfad) {
    if (pfad.trimmed().isEmpty()) return false;
    return QFileInfo(PfadNormalisieren(pfad)).isDir();
}

bool DateiVorhanden(const QString& pfad) {
    if (pfad.isEmpty()) return false;
    const QString p = PfadNormalisieren(pfad);
    const qsizetype pos = p.lastIndexOf(u'/');
    const QString ordner = pos >= 0 ? p.left(pos + 1) : QStringLiteral("./");
    const QString name = p.mid(pos + 1);
    // A path ending in a separator has an empty name and asks whether the folder holds any file at
    // all.
    const bool muster = name.isEmpty() || name.contains(u'*') || name.contains(u'?');
    if (!muster) {
        QFileInfo fi(p);
        // An exact find settles it, hidden files included, and a folder of that name gives false.
        // Otherwise the listing below looks for the name in another case, so "daten.ini" also
        // finds "DATEN.INI".
        if (fi.exists()) return fi.isFile();
    }
    const QDir d(ordner.isEmpty() ? QStringLiteral("/") : ordner);
    const QStringList dateien = d.entryList(QDir::Files);  // without hidden files
    for (const QString& f : dateien)
        if (name.isEmpty() || (muster ? passt(f, name) : f.compare(name, Qt::CaseInsensitive) == 0))
            return true;
    return false;
}
