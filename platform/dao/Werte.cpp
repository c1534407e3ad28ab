#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/dao/DaoIntern.h"

namespace dao::detail {

namespace {

constexpr int64_t oleNullTag = 2415019;  // Julian day of 1899-12-30

[[noreturn]] void ueberlauf() { vb::FehlerAusloesen(vb::vbUeberlauf); }
[[noreturn]] void konvertierung() { JetFehler(3421); }

double oleAusDatum(const QDate& d, const QTime& t) {
    double tage = static_cast<double>(d.toJulianDay() - oleNullTag);
    double anteil = t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    // Before day 0 the fraction still counts forward from midnight.
    return tage >= 0 ? tage + anteil : tage - anteil;
}

void datumAusOle(double ole, QDate& d, QTime& t) {
    double ganz = std::trunc(ole);
    double anteil = std::fabs(ole - ganz);
    d = QDate::fromJulianDay(static_cast<int64_t>(ganz) + oleNullTag);
    int ms = static_cast<int>(std::llround(anteil * 86400000.0));
    if (ms >= 86400000) ms = 86400000 - 1;
    t = QTime::fromMSecsSinceStartOfDay(ms);
}

// A number in German or plain notation: "1.234,5", "12,5", "12.5", "-3e2".
bool zahlAusText(const QString& text, double& ergebnis) {
    QString s = text.trimmed();
    if (s.isEmpty()) return false;
    if (s.contains(u',')) {
        s.remove(u'.');
        s.replace(u',', u'.');
    } else if (s.count(u'.') > 1) {
        s.remove(u'.');
    }
    bool ok = false;
    double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return false;
    ergebnis = d;
    return true;
}

bool datumAusText(const QString& text, double& ole) {
    static const QRegularExpression deutsch(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression iso(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression zeit(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    int j = 0, m = 0, t = 0, h = 0, mi = 0, se = 0;
    bool mitDatum = true;
    auto treffer = deutsch.match(text);
    if (treffer.hasMatch()) {
        t = treffer.captured(1).toInt();
        m = treffer.captured(2).toInt();
        j = treffer.captured(3).toInt();
        if (treffer.captured(3).size() <= 2) j += j < 30 ? 2000 : 1900;
        h = treffer.captured(4).toInt(); mi = treffer.captured(5).toInt(); se = treffer.captured(6).toInt();
    } else if ((treffer = iso.match(text)).hasMatch()) {
        j = treffer.captured(1).toInt();
        m = treffer.captured(2).toInt();
        t = treffer.captured(3).toInt();
        h = treffer.captured(4).toInt(); mi = treffer.captured(5).toInt(); se = treffer.captured(6).toInt();
    } else if ((treffer = zeit.match(text)).hasMatch()) {
        mitDatum = false;
        h = treffer.captured(1).toInt(); mi = treffer.captured(2).toInt(); se = treffer.captured(3).toInt();
    } else {
        return false;
    }
    QTime uhr(h, mi, se);
    if (!uhr.isValid()) return false;
    if (!mitDatum) { ole = uhr.msecsSinceStartOfDay() / 86400000.0; return true; }
    QDate datum(j, m, t);
    if (!datum.isValid()) return false;
    ole = oleAusDatum(datum, uhr);
    return true;
}

QString zahlText(double d) {
    QString s = QString::number(d, 'g', 15);
    s.replace(u'.', u',');
    return s;
}

QString datumText(double ole) {
    QDate d; QTime t;
    datumAusOle(ole, d, t);
    bool mitZeit = t.msecsSinceStartOfDay() != 0;
    bool mitTag = std::trunc(ole) != 0 || !mitZeit;
    QString s;
    if (mitTag) s = d.toString(QStringLiteral("dd.MM.yyyy"));
    if (mitZeit) {
        if (!s.isEmpty()) s += u' ';
        s += t.toString(QStringLiteral("HH:mm:ss"));
    }
    return s;
}

// The number in a value (for numeric fields), or false.
bool alsDouble(const Variant& w, double& d) {
    switch (w.typ()) {
    case vb::VarType::Boolean: case vb::VarType::Integer: case vb::VarType::Long:
        d = static_cast<double>(w.ganzWert()); return true;
    case vb::VarType::Single: case vb::VarType::Double: case vb::VarType::Date:
        d = w.doubleWert(); return true;
    case vb::VarType::Currency: d = w.currencyWert().toDouble(); return true;
    case vb::VarType::String: return zahlAusText(w.textWert(), d);
    default: return false;
    }
}

// Whole number by banker's rounding, as CInt/CLng round.
int64_t ganzzahl(const Variant& w, int64_t min, int64_t max) {
    if (w.typ() == vb::VarType::Currency) {
        int64_t roh = w.currencyWert().roh();
        int64_t q = roh / 10000, r = roh % 10000;
        if (r < 0) { r += 10000; --q; }
        if (r > 5000 || (r == 5000 && (q & 1))) ++q;
        if (q < min || q > max) ueberlauf();
        return q;
    }
    if (w.typ() == vb::VarType::Boolean || w.typ() == vb::VarType::Integer || w.typ() == vb::VarType::Long) {
        int64_t v = w.ganzWert();
        if (v < min || v > max) ueberlauf();
        return v;
    }
    double d;
    if (!alsDouble(w, d)) konvertierung();
    double r = std::nearbyint(d);
    if (!(r >= static_cast<double>(min) && r <= static_cast<double>(max))) ueberlauf();
    return static_cast<int64_t>(r);
}

vb::Currency alsCurrency(const Variant& w) {
    switch (w.typ()) {
    case vb::VarType::Currency: return w.currencyWert();
    case vb::VarType::Boolean: case vb::VarType::Integer: case vb::VarType::Long:
        return vb::Currency::ausGanzzahl(w.ganzWert());
    case vb::VarType::Single: case vb::VarType::Double: case vb::VarType::Date: {
        double d = w.doubleWert();
        if (!std::isfinite(d) || std::fabs(d) >= 922337203685477.0) ueberlauf();
        return vb::Currency::ausDouble(d);
    }
    case vb::VarType::String: {
        vb::Currency c;
        QString t = w.textWert().trimmed();
        if (vb::Currency::ausText(t, c)) return c;
        double d;
        if (!zahlAusText(t, d)) konvertierung();
        if (std::fabs(d) >= 922337203685477.0) ueberlauf();
        return vb::Currency::ausDouble(d);
    }
    default: konvertierung();
    }
}

bool alsBoolean(const Variant& w) {
    if (w.typ() == vb::VarType::String) {
        const QString t = w.textWert().trimmed();
        if (t.compare(QLatin1String("Wahr"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("Ja"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("Falsch"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("Nein"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0) return false;
    }
    if (w.typ() == vb::VarType::Currency) return w.currencyWert().roh() != 0;
    double d;
    if (!alsDouble(w, d)) konvertierung();
    return d != 0;
}

QString alsText(const Variant& w) {
    switch (w.typ()) {
    case vb::VarType::String: return w.textWert();
    case vb::VarType::Boolean: return w.boolWert() ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    case vb::VarType::Integer: case vb::VarType::Long: return QString::number(w.ganzWert());
    case vb::VarType::Single: return zahlText(static_cast<float>(w.doubleWert()));
    case vb::VarType::Double: return zahlText(w.doubleWert());
    case vb::VarType::Currency: {
        QString s = w.currencyWert().toInvariantString();
        s.replace(u'.', u',');
        return s;
    }
    case vb::VarType::Date: return datumText(w.doubleWert());
    default: return {};
    }
}

}  // namespace

double heuteOle() { return oleAusDatum(QDate::currentDate(), QTime()); }
double jetztOle() {
    QDateTime n = QDateTime::currentDateTime();
    QTime t = n.time();
    return oleAusDatum(n.date(), QTime(t.hour(), t.minute(), t.second()));
}

Variant umwandeln(const Variant& w, int jetTyp) {
    if (w.istNull() || w.istEmpty()) return Variant::Null();
    switch (jetTyp) {
    case dbBoolean: return Variant(alsBoolean(w));
    case dbByte: return Variant(static_cast<int16_t>(ganzzahl(w, 0, 255)));
    case dbInteger: return Variant(static_cast<int16_t>(ganzzahl(w, INT16_MIN, INT16_MAX)));
    case dbLong: return Variant(static_cast<int32_t>(ganzzahl(w, INT32_MIN, INT32_MAX)));
    case dbCurrency: return Variant(alsCurrency(w));
    case dbSingle: {
        double d;
        if (!alsDouble(w, d)) konvertierung();
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) ueberlauf();
        return Variant(static_cast<float>(d));
    }
    case dbDouble: {
        double d;
        if (!alsDouble(w, d)) konvertierung();
        return Variant(d);
    }
    case dbDate: {
        double ole;
        if (w.typ() == vb::VarType::String) {
            if (!datumAusText(w.textWert(), ole)) {
                if (!zahlAusText(w.textWert(), ole)) konvertierung();
            }
        } else if (!alsDouble(w, ole)) {
            konvertierung();
        }
        if (!(ole > -657435.0 && ole < 2958466.0)) ueberlauf();
        return Variant::Datum(ole);
    }
    default: return Variant(alsText(w));
    }
}

Variant zellenWert(const Zelle& z, const char* daten, int jetTyp) {
    switch (z.art) {
    case SQLITE_NULL: return Variant::Null();
    case SQLITE_INTEGER:
        switch (jetTyp) {
        case dbBoolean: return Variant(z.i != 0);
        case dbByte: case dbInteger:
            if (z.i >= INT16_MIN && z.i <= INT16_MAX) return Variant(static_cast<int16_t>(z.i));
            [[fallthrough]];
        case dbLong:
            if (z.i >= INT32_MIN && z.i <= INT32_MAX) return Variant(static_cast<int32_t>(z.i));
            return Variant(static_cast<double>(z.i));
        case dbCurrency: return Variant(vb::Currency::ausRoh(z.i));
        case dbSingle: return Variant(static_cast<float>(z.i));
        case dbDouble: return Variant(static_cast<double>(z.i));
        case dbDate: return Variant::Datum(static_cast<double>(z.i));
        default: return Variant(QString::number(z.i));
        }
    case SQLITE_FLOAT:
        switch (jetTyp) {
        case dbBoolean: return Variant(z.d != 0);
        case dbByte: case dbInteger: case dbLong: {
            double r = std::nearbyint(z.d);
            if (r >= INT16_MIN && r <= INT16_MAX && jetTyp != dbLong) return Variant(static_cast<int16_t>(r));
            if (r >= INT32_MIN && r <= INT32_MAX) return Variant(static_cast<int32_t>(r));
            return Variant(z.d);
        }
        case dbCurrency: return Variant(vb::Currency::ausRoh(static_cast<int64_t>(std::nearbyint(z.d))));
        case dbSingle: return Variant(static_cast<float>(z.d));
        case dbDouble: return Variant(z.d);
        case dbDate: return Variant::Datum(z.d);
        default: return Variant(zahlText(z.d));
        }
    default: {
        QString s = z.art == SQLITE_BLOB ? QString::fromLatin1(daten, static_cast<qsizetype>(z.len))
                                          : QString::fromUtf8(daten, static_cast<qsizetype>(z.len));
        switch (jetTyp) {
        case dbText: case dbMemo: case dbGUID: case dbBinary: case dbLongBinary: return Variant(std::move(s));
        default:
            // A text where a number belongs (written by raw SQL): convert it.
            try { return umwandeln(Variant(std::move(s)), jetTyp); } catch (const vb::Fehler&) { return Variant::Null(); }
        }
    }
    }
}

Variant spaltenWert(sqlite3_stmt* s, int spalte, int jetTyp) {
    Zelle z;
    z.art = sqlite3_column_type(s, spalte);
    const char* daten = nullptr;
    switch (z.art) {
    case SQLITE_INTEGER: z.i = sqlite3_column_int64(s, spalte); break;
    case SQLITE_FLOAT: z.d = sqlite3_column_double(s, spalte); break;
    case SQLITE_TEXT:
        daten = reinterpret_cast<const char*>(sqlite3_column_text(s, spalte));
        z.len = static_cast<uint32_t>(sqlite3_column_bytes(s, spalte));
        break;
    case SQLITE_BLOB:
        daten = static_cast<const char*>(sqlite3_column_blob(s, spalte));
        z.len = static_cast<uint32_t>(sqlite3_column_bytes(s, spalte));
        break;
    default: break;
    }
    return zellenWert(z, daten ? daten : "", jetTyp);
}

Variant natuerlicherWert(sqlite3_stmt* s, int spalte) {
    switch (sqlite3_column_type(s, spalte)) {
    case SQLITE_INTEGER: {
        int64_t i = sqlite3_column_int64(s, spalte);
        if (i >= INT32_MIN && i <= INT32_MAX) return Variant(static_cast<int32_t>(i));
        return Variant(static_cast<double>(i));
    }
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(s, spalte));
    case SQLITE_TEXT:
        return Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, spalte)),
                                         sqlite3_column_bytes(s, spalte)));
    case SQLITE_BLOB:
        return Variant(QString::fromLatin1(static_cast<const char*>(sqlite3_column_blob(s, spalte)),
                                           sqlite3_column_bytes(s, spalte)));
    default: return Variant::Null();
    }
}

namespace {
void bindeText(sqlite3_stmt* s, int pos, const QString& t) {
    QByteArray u = t.toUtf8();
    sqlite3_bind_text64(s, pos, u.constData(), static_cast<sqlite3_uint64>(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}
}  // namespace

void bindeNatuerlich(sqlite3_stmt* s, int pos, const Variant& w) {
    switch (w.typ()) {
    case vb::VarType::Empty: case vb::VarType::Null: sqlite3_bind_null(s, pos); break;
    case vb::VarType::Boolean: case vb::VarType::Integer: case vb::VarType::Long:
        sqlite3_bind_int64(s, pos, w.ganzWert()); break;
    case vb::VarType::Currency: sqlite3_bind_int64(s, pos, w.currencyWert().roh()); break;
    case vb::VarType::Single: case vb::VarType::Double: case vb::VarType::Date:
        sqlite3_bind_double(s, pos, w.doubleWert()); break;
    case vb::VarType::String: bindeText(s, pos, w.textWert()); break;
    }
}

void bindeGespeichert(sqlite3_stmt* s, int pos, const Variant& w, int jetTyp) {
    if (w.istNull() || w.istEmpty()) { sqlite3_bind_null(s, pos); return; }
    if ((jetTyp == dbBinary || jetTyp == dbLongBinary) && w.istText()) {
        QByteArray b = w.textWert().toLatin1();
        sqlite3_bind_blob64(s, pos, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
        return;
    }
    bindeNatuerlich(s, pos, w);
}

void bindeZelle(sqlite3_stmt* s, int pos, const Zelle& z, const char* daten) {
    switch (z.art) {
    case SQLITE_INTEGER: sqlite3_bind_int64(s, pos, z.i); break;
    case SQLITE_FLOAT: sqlite3_bind_double(s, pos, z.d); break;
    case SQLITE_TEXT: sqlite3_bind_text64(s, pos, daten, z.len, SQLITE_TRANSIENT, SQLITE_UTF8); break;
    case SQLITE_BLOB: sqlite3_bind_blob64(s, pos, daten, z.len, SQLITE_TRANSIENT); break;
    default: sqlite3_bind_null(s, pos); break;
    }
}

void Stapel::anhaengen(sqlite3_stmt* s) {
    rowids.push_back(sqlite3_column_int64(s, 0));
    geloescht.push_back(0);
    for (int c = 1; c <= breite; ++c) {
        Zelle z;
        z.art = sqlite3_column_type(s, c);
        switch (z.art) {
        case SQLITE_INTEGER: z.i = sqlite3_column_int64(s, c); break;
        case SQLITE_FLOAT: z.d = sqlite3_column_double(s, c); break;
        case SQLITE_TEXT: case SQLITE_BLOB: {
            const void* p = z.art == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, c))
                                                 : sqlite3_column_blob(s, c);
            z.len = static_cast<uint32_t>(sqlite3_column_bytes(s, c));
            z.off = static_cast<uint32_t>(bytes.size());
            if (z.len) bytes.append(static_cast<const char*>(p), z.len);
            break;
        }
        default: break;
        }
        zellen.push_back(z);
    }
}

void Stapel::ersetzen(int zeile, sqlite3_stmt* s) {
    rowids[static_cast<size_t>(zeile)] = sqlite3_column_int64(s, 0);
    geloescht[static_cast<size_t>(zeile)] = 0;
    for (int c = 1; c <= breite; ++c) {
        Zelle z;
        z.art = sqlite3_column_type(s, c);
        switch (z.art) {
        case SQLITE_INTEGER: z.i = sqlite3_column_int64(s, c); break;
        case SQLITE_FLOAT: z.d = sqlite3_column_double(s, c); break;
        case SQLITE_TEXT: case SQLITE_BLOB: {
            const void* p = z.art == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, c))
                                                 : sqlite3_column_blob(s, c);
            z.len = static_cast<uint32_t>(sqlite3_column_bytes(s, c));
            z.off = static_cast<uint32_t>(bytes.size());
            if (z.len) bytes.append(static_cast<const char*>(p), z.len);
            break;
        }
        default: break;
        }
        zellen[static_cast<size_t>(zeile) * breite + (c - 1)] = z;
    }
}

void Stapel::zeileUebernehmen(const Stapel& q, int zeile) {
    rowids.push_back(q.rowids[static_cast<size_t>(zeile)]);
    geloescht.push_back(q.geloescht[static_cast<size_t>(zeile)]);
    for (int c = 0; c < breite; ++c) {
        Zelle z = q.zelle(zeile, c);
        if (z.art == SQLITE_TEXT || z.art == SQLITE_BLOB) {
            uint32_t off = static_cast<uint32_t>(bytes.size());
            bytes.append(q.bytes.data() + z.off, z.len);
            z.off = off;
        }
        zellen.push_back(z);
    }
}

void Stapel::umkehren() {
    int n = zeilen();
    for (int a = 0, b = n - 1; a < b; ++a, --b) {
        std::swap(rowids[static_cast<size_t>(a)], rowids[static_cast<size_t>(b)]);
        std::swap(geloescht[static_cast<size_t>(a)], geloescht[static_cast<size_t>(b)]);
        std::swap_ranges(zellen.begin() + static_cast<ptrdiff_t>(a) * breite,
                         zellen.begin() + static_cast<ptrdiff_t>(a + 1) * breite,
                         zellen.begin() + static_cast<ptrdiff_t>(b) * breite);
    }
}

Variant standardWert(const FeldMeta& f) {
    QString a = f.standard.trimmed();
    if (a.startsWith(u'=')) a = a.mid(1).trimmed();
    if (a.isEmpty()) return Variant::Null();
    auto ist = [&](const char* n) { return a.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    Variant w;
    if (ist("Date()") || ist("Datum()")) w = Variant::Datum(heuteOle());
    else if (ist("Now()") || ist("Jetzt()")) w = Variant::Datum(jetztOle());
    else if (ist("Time()") || ist("Zeit()")) w = Variant::Datum(jetztOle() - std::trunc(jetztOle()));
    else if (ist("True") || ist("Wahr") || ist("Yes") || ist("Ja")) w = Variant(true);
    else if (ist("False") || ist("Falsch") || ist("No") || ist("Nein")) w = Variant(false);
    else if (ist("Null")) return Variant::Null();
    else if (a.size() >= 2 && (a.front() == u'"' || a.front() == u'\'') && a.back() == a.front()) {
        QString inhalt = a.mid(1, a.size() - 2);
        const QString q(a.front());
        inhalt.replace(q + q, q);
        w = Variant(inhalt);
    } else if (a.size() >= 2 && a.front() == u'#' && a.back() == u'#') {
        // #mm/dd/yyyy# as Jet writes date constants.
        QDate d = QDate::fromString(a.mid(1, a.size() - 2), QStringLiteral("M/d/yyyy"));
        if (!d.isValid()) return Variant::Null();
        w = Variant::Datum(oleAusDatum(d, QTime()));
    } else {
        bool ok = false;
        double d = a.toDouble(&ok);  // expressions use the invariant '.'
        if (ok) w = Variant(d);
        else if (f.typ == dbText || f.typ == dbMemo) w = Variant(a);
        else return Variant::Null();
    }
    try {
        return umwandeln(w, f.typ);
    } catch (const vb::Fehler&) {
        return Variant::Null();
    }
}

QString standardAusdruck(const Variant& w) {
    switch (w.typ()) {
    case vb::VarType::Empty: case vb::VarType::Null: return {};
    case vb::VarType::String: {
        QString t = w.textWert();
        t.replace(u'"', QLatin1String("\"\""));
        return u'"' + t + u'"';
    }
    case vb::VarType::Boolean: case vb::VarType::Integer: case vb::VarType::Long: return QString::number(w.ganzWert());
    case vb::VarType::Currency: return w.currencyWert().toInvariantString();
    case vb::VarType::Date: {
        QDate d; QTime t;
        datumAusOle(w.doubleWert(), d, t);
        return u'#' + d.toString(QStringLiteral("M/d/yyyy")) + u'#';
    }
    default: return QString::number(w.doubleWert(), 'g', 17);
    }
}

}  // namespace dao::detail
