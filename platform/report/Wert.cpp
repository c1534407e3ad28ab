/*
 * Converts the texts callers hand over into typed values, and values into display text or runtime
 * variants. WertAusAufruf picks the conversion by type code. Amounts, day numbers and image
 * handles all pass through zahlZerlegen, which splits the text into digits and exponent;
 * ZahlAusText then builds a fixed-point integer from them, TageszahlAusText a double. Images are
 * looked up in a table guarded by a mutex, and a value shares ownership of its image, so it
 * survives the release of the handle.
 */
#include "platform/report/Wert.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <map>
#include <mutex>

#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

namespace report {

QString Wert::anzeige() const {
    switch (m_typ) {
    case Typ::Leer: return {};
    case Typ::Text: return m_text;
    case Typ::Zahl: return vb::CStr(vb::Variant(m_zahl));
    case Typ::Datum:
        if (!vb::DatumImBereich(m_datum)) return {};
        return vb::DatumAlsText(m_datum);
    case Typ::Wahrheit: return m_wahr ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    case Typ::Bild: return {};
    }
    return {};
}

// An empty value, an image and a date outside the supported range, such as KeinDatum, all become
// Null.
vb::Variant Wert::alsVariant() const {
    switch (m_typ) {
    case Typ::Text: return vb::Variant(m_text);
    case Typ::Zahl: return vb::Variant(m_zahl);
    case Typ::Datum: return vb::DatumImBereich(m_datum) ? vb::Variant::Datum(m_datum) : vb::Variant::Null();
    case Typ::Wahrheit: return vb::Variant(m_wahr);
    case Typ::Leer:
    case Typ::Bild: break;
    }
    return vb::Variant::Null();
}

// Values of different types are unequal, even where leer() is true for both, as with an empty text
// and Leer. Images are compared by pointer first, and by content only when they are separate
// objects.
bool Wert::operator==(const Wert& o) const {
    if (m_typ != o.m_typ) return false;
    switch (m_typ) {
    case Typ::Leer: return true;
    case Typ::Text: return m_text == o.m_text;
    case Typ::Zahl: return m_zahl == o.m_zahl;
    case Typ::Datum: return m_datum == o.m_datum;
    case Typ::Wahrheit: return m_wahr == o.m_wahr;
    case Typ::Bild: return m_bild == o.m_bild || (m_bild && o.m_bild && *m_bild == *o.m_bild);
    }
    return false;
}

const char* TypName(Wert::Typ t) {
    switch (t) {
    case Wert::Typ::Leer: return "Leer";
    case Wert::Typ::Text: return "Text";
    case Wert::Typ::Zahl: return "Zahl";
    case Wert::Typ::Datum: return "Datum";
    case Wert::Typ::Wahrheit: return "Wahrheitswert";
    case Wert::Typ::Bild: return "Bild";
    }
    return "";
}

namespace {

// The parts of a number text: sign, digits before and after the separator,
// exponent. Shared by amounts and day numbers; on success it allocates
// nothing, since a list hands over numbers by the hundred thousand.
struct Zahlteile {
    bool negativ = false;
    char ziffern[48];  // before and after the separator, in order
    int anzahl = 0;    // digits in ziffern (beyond 48 only counted)
    int nachkomma = 0;
    int exponent = 0;
};

// Expects a fresh t, since the counts are added to. "12,50" gives the digits 1250 with nachkomma
// 2; "-3E2" gives negativ, the digit 3 and exponent 2.
bool zahlZerlegen(QStringView text, Zahlteile& t, QString& fehler) {
    const QStringView s = text.trimmed();
    auto keineZahl = [&](const char* grund) {
        fehler = QStringLiteral("\"") + text.toString() + QStringLiteral("\"") + QString::fromUtf8(grund);
        return false;
    };
    if (s.isEmpty()) { fehler = QStringLiteral("Leerer Text ist keine Zahl"); return false; }
    int punkte = 0, kommas = 0;
    qsizetype i = 0;
    if (s[0] == u'-' || s[0] == u'+') { t.negativ = s[0] == u'-'; ++i; }
    bool nachTrenner = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // Zeros are dropped only before the separator. After it they hold a place: "0,05"
            // keeps "05" with nachkomma 2.
            if (t.anzahl == 0 && c == u'0' && !nachTrenner) continue;  // leading zeros
            // The check comes before the write, so a 49th digit is refused and ziffern cannot
            // overflow.
            if (t.anzahl >= int(sizeof t.ziffern)) return keineZahl(" ist zu groß");
            t.ziffern[t.anzahl++] = char(c);
            if (nachTrenner) ++t.nachkomma;
        } else if (c == u'.' || c == u',') {
            (c == u'.' ? punkte : kommas)++;
            nachTrenner = true;
        } else if (c == u'E' || c == u'e') {
            break;
        } else {
            return keineZahl(" ist keine Zahl");
        }
    }
    // A single separator counts as the decimal one, whichever it is: "1.234" is a little over one,
    // while "1.234,56" is refused here.
    if (punkte && kommas) return keineZahl(" enthält Punkt und Komma; Zahlen ohne Tausendertrennzeichen angeben");
    if (punkte + kommas > 1) return keineZahl(" enthält mehrere Trennzeichen; Zahlen ohne Tausendertrennzeichen angeben");
    // Skipped leading zeros leave anzahl at 0 for "0" or "000". Looking for a zero in the text
    // tells these from a bare "-" or ",".
    bool ziffer = t.anzahl > 0;
    for (qsizetype k = 0; k < i && !ziffer; ++k) ziffer = s[k] == u'0';
    if (!ziffer) return keineZahl(" ist keine Zahl");
    if (i < s.size()) {  // exponent
        ++i;
        bool neg = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) { neg = s[i] == u'-'; ++i; }
        if (i >= s.size()) return keineZahl(" ist keine Zahl");
        int e = 0;
        for (; i < s.size(); ++i) {
            if (s[i] < u'0' || s[i] > u'9') return keineZahl(" ist keine Zahl");
            // The cap keeps a long row of exponent digits from overflowing the int.
            e = std::min(e * 10 + (s[i].unicode() - '0'), 9999);
        }
        t.exponent = neg ? -e : e;
    }
    return true;
}

}  // namespace

bool ZahlAusText(QStringView text, vb::Currency& zahl, QString& fehler) {
    Zahlteile t;
    if (!zahlZerlegen(text, t, fehler)) return false;
    // Value = ziffern * 10^(exponent - nachkomma); keep four decimals.
    const int verschiebung = t.exponent - t.nachkomma + 4;  // digits to append (or cut when negative)
    auto zuGross = [&] {
        fehler = QStringLiteral("\"") + text.toString() + QStringLiteral("\" ist zu groß");
        return false;
    };
    __int128 roh = 0;
    const int behalten = verschiebung >= 0 ? t.anzahl : t.anzahl + verschiebung;
    // 24 digits fit easily into the 128-bit integer, so the loops below cannot overflow; the limit
    // of the amount itself is tested after rounding.
    if (behalten + std::max(0, verschiebung) > 24) return zuGross();
    for (int k = 0; k < behalten; ++k) roh = roh * 10 + (t.ziffern[k] - '0');
    for (int k = 0; k < verschiebung; ++k) roh *= 10;
    // A tie goes to the even neighbour: "0,00005" becomes 0, "0,00015" becomes 0,0002. When
    // behalten is negative, as for "9E-6", the value is below half of the last place and stays 0.
    if (behalten < t.anzahl && behalten >= 0) {  // round the cut digits half to even
        const int erst = t.ziffern[behalten] - '0';
        bool mehr = false;
        for (int k = behalten + 1; k < t.anzahl; ++k) mehr |= t.ziffern[k] != '0';
        if (erst > 5 || (erst == 5 && (mehr || roh % 2 != 0))) ++roh;
    }
    // The magnitude is tested before the sign is applied, so negating it cannot overflow.
    if (roh > INT64_MAX) return zuGross();
    zahl = vb::Currency::ausRoh(t.negativ ? -int64_t(roh) : int64_t(roh));
    return true;
}

bool TageszahlAusText(QStringView text, double& tage, QString& fehler) {
    Zahlteile t;
    if (!zahlZerlegen(text, t, fehler)) return false;
    // The text is rebuilt without a separator, so strtod does not depend on the locale's decimal
    // point: "43467,5" becomes "0434675e-1". The leading 0 keeps it a number when no digits were
    // stored.
    std::string c = t.negativ ? "-0" : "0";
    c.append(t.ziffern, size_t(t.anzahl));
    c += 'e';
    c += std::to_string(t.exponent - t.nachkomma);
    tage = std::strtod(c.c_str(), nullptr);
    if (!std::isfinite(tage)) { fehler = QStringLiteral("\"") + text.toString() + QStringLiteral("\" ist kein Datum"); return false; }
    return true;
}

// The top four bits select image or text, the next four number, date or truth value; the lower
// bits are ignored, so TypDatum matches despite its final 2. wert is assigned only on success.
bool WertAusAufruf(const QString& inhalt, uint32_t typcode, Wert& wert, QString& fehler) {
    const uint32_t art = typcode & 0xF0000000u;
    if (art == 0x20000000u) {
        vb::Currency h;
        // The handle arrives as a number text and must be whole: "7" passes, "7,5" leaves a
        // remainder and is refused.
        if (!ZahlAusText(inhalt, h, fehler) || h.roh() % vb::Currency::Skala != 0) {
            fehler = QStringLiteral("\"") + inhalt + QStringLiteral("\" ist kein Bild-Handle");
            return false;
        }
        const int64_t n = h.roh() / vb::Currency::Skala;
        auto bild = (n > 0 && n <= INT32_MAX) ? BildZuHandle(int32_t(n)) : nullptr;
        if (!bild) { fehler = QStringLiteral("Unbekanntes Bild-Handle ") + QString::number(n); return false; }
        wert = Wert::bild(std::move(bild));
        return true;
    }
    if (art == 0x10000000u) { wert = Wert::text(inhalt); return true; }
    const uint32_t unter = typcode & 0x0F000000u;
    if (art == 0 && unter == 0x08000000u) {
        vb::Currency z;
        if (!ZahlAusText(inhalt, z, fehler)) return false;
        wert = Wert::zahl(z);
        return true;
    }
    if (art == 0 && unter == 0x04000000u) {
        double d = 0;
        if (!TageszahlAusText(inhalt, d, fehler)) return false;
        // Must precede the range check, which would refuse the day number of a missing date. The
        // result is an empty value, not a date.
        if (d >= 1e99) { wert = Wert(); return true; }
        if (!vb::DatumImBereich(d)) {
            fehler = QStringLiteral("\"") + inhalt + QStringLiteral("\" liegt außerhalb der Jahre 100 bis 9999");
            return false;
        }
        wert = Wert::datum(d);
        return true;
    }
    if (art == 0 && unter == 0x02000000u) {
        const QString t = inhalt.trimmed();
        static const char* const wahr[] = {"T", "Wahr", "-1", "True", "1"};
        // An empty or blank text counts as false; a word in neither list is an error.
        static const char* const falsch[] = {"F", "Falsch", "0", "False", ""};
        for (const char* w : wahr)
            if (t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) { wert = Wert::wahrheit(true); return true; }
        for (const char* w : falsch)
            if (t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) { wert = Wert::wahrheit(false); return true; }
        fehler = QStringLiteral("\"") + inhalt + QStringLiteral("\" ist kein Wahrheitswert");
        return false;
    }
    fehler = QStringLiteral("Unbekannter Typ 0x") + QString::number(typcode, 16).toUpper();
    return false;
}

namespace {
// The mutex covers the map and the counter together, so two threads cannot draw the same handle.
struct Bildablage {
    std::mutex sperre;
    std::map<int32_t, std::shared_ptr<const QImage>> bilder;
    int32_t naechster = 1;
};
Bildablage& ablage() {
    static Bildablage a;
    return a;
}
}  // namespace

int32_t BildHandleAnlegen(const QImage& bild) {
    Bildablage& a = ablage();
    std::lock_guard<std::mutex> l(a.sperre);
    const int32_t h = a.naechster++;
    if (a.naechster <= 0) a.naechster = 1;
    // copy() is deep, which matters for a QImage laid over a buffer that the caller owns and may
    // free.
    a.bilder[h] = std::make_shared<const QImage>(bild.copy());
    return h;
}

bool BildHandleFreigeben(int32_t handle) {
    Bildablage& a = ablage();
    std::lock_guard<std::mutex> l(a.sperre);
    return a.bilder.erase(handle) > 0;
}

// The share is taken under the lock, so the image stays valid even if another thread releases the
// handle right afterwards.
std::shared_ptr<const QImage> BildZuHandle(int32_t handle) {
    Bildablage& a = ablage();
    std::lock_guard<std::mutex> l(a.sperre);
    auto it = a.bilder.find(handle);
    return it == a.bilder.end() ? nullptr : it->second;
}

}  // namespace report
