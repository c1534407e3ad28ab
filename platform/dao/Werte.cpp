/*
 * Carries field values between SQLite statements and the program's Variants and reads default
 * value expressions. On the way in, a statement column becomes a Zelle, which zellenWert
 * interprets by the Jet field type; on the way out, the binding functions choose the storage class
 * that this reading expects, so both directions must be changed together. Stapel keeps rows as
 * flat arrays: cells lie row after row, and text and blob contents share one byte buffer that the
 * cells address by offset. A default expression is parsed into a Variant and then passes through
 * the same type conversion as other values.
 */
#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstring>

#include "platform/dao/DaoIntern.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

namespace dao::detail {

namespace {

[[noreturn]] void ueberlauf() { vb::FehlerAusloesen(vb::vbUeberlauf); }

}  // namespace

double heuteOle() { return vb::Date(); }
double jetztOle() { return vb::Now(); }

// The conversions are VB's (German rules whatever the locale); a value that
// is no number or date for the field is Jet's conversion error.
Variant umwandeln(const Variant& w, int jetTyp) {
    // Empty is treated like Null, so an unset Variant doesn't turn into 0 or an empty text.
    if (w.istNull() || w.istEmpty()) return Variant::Null();
    try {
        switch (jetTyp) {
        case dbBoolean: return Variant(vb::CBool(w));
        case dbByte: {
            int16_t b = vb::CInt(w);
            // CInt accepts the whole 16-bit range, so the byte limits need their own test: 300
            // gets through CInt and overflows here. The result stays a 16-bit Variant.
            if (b < 0 || b > 255) ueberlauf();
            return Variant(b);
        }
        case dbInteger: return Variant(vb::CInt(w));
        case dbLong: return Variant(vb::CLng(w));
        case dbCurrency: return Variant(vb::CCur(w));
        case dbSingle: return Variant(vb::CSng(w));
        case dbDouble: return Variant(vb::CDbl(w));
        case dbDate: return Variant::Datum(vb::CDate(w));
        default: return Variant(vb::CStr(w));
        }
    } catch (const vb::Fehler& e) {
        // Only a type mismatch is turned into the Jet error; an overflow leaves with its own VB
        // number.
        if (e.Nummer() == vb::vbTypenUnvertraeglich) JetFehler(3421);
        throw;
    }
}

// daten must point at the first byte of this cell's content. z.off is not applied here, so a
// caller reading from a shared buffer adds it beforehand.
Variant zellenWert(const Zelle& z, const char* daten, int jetTyp) {
    switch (z.art) {
    case SQLITE_NULL: return Variant::Null();
    case SQLITE_INTEGER:
        switch (jetTyp) {
        case dbBoolean: return Variant(z.i != 0);
        case dbByte: case dbInteger:
            // A stored number too large for the field is widened instead of cut: 40000 in a
            // dbInteger field comes back as a Long, 3000000000 as a Double.
            if (z.i >= INT16_MIN && z.i <= INT16_MAX) return Variant(static_cast<int16_t>(z.i));
            [[fallthrough]];
        case dbLong:
            if (z.i >= INT32_MIN && z.i <= INT32_MAX) return Variant(static_cast<int32_t>(z.i));
            return Variant(static_cast<double>(z.i));
        // The stored integer is the raw form of the currency, as bindeNatuerlich writes it through
        // roh(), not an amount in whole units.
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
            // Under the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and
            // 3.5 gives 4. A value beyond the 32-bit range is returned unrounded as a Double.
            double r = std::nearbyint(z.d);
            if (r >= INT16_MIN && r <= INT16_MAX && jetTyp != dbLong) return Variant(static_cast<int16_t>(r));
            if (r >= INT32_MIN && r <= INT32_MAX) return Variant(static_cast<int32_t>(r));
            return Variant(z.d);
        }
        case dbCurrency: return Variant(vb::Currency::ausRoh(static_cast<int64_t>(std::nearbyint(z.d))));
        case dbSingle: return Variant(static_cast<float>(z.d));
        case dbDouble: return Variant(z.d);
        case dbDate: return Variant::Datum(z.d);
        default: return Variant(vb::ZahlAlsText(z.d));
        }
    default: {
        // Latin-1 maps each blob byte to exactly one character, which lets bindeGespeichert
        // restore the same bytes. Text is decoded as UTF-8.
        QString s = z.art == SQLITE_BLOB ? QString::fromLatin1(daten, static_cast<qsizetype>(z.len))
                                          : QString::fromUtf8(daten, static_cast<qsizetype>(z.len));
        // Text and binary fields take the string as it is. For other types it is converted, and a
        // conversion error yields Null, so one unreadable cell doesn't stop the reading of a row.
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
    // The type is asked first, because reading a column in another form may convert it and make a
    // later type query meaningless.
    z.art = sqlite3_column_type(s, spalte);
    const char* daten = nullptr;
    switch (z.art) {
    case SQLITE_INTEGER: z.i = sqlite3_column_int64(s, spalte); break;
    case SQLITE_FLOAT: z.d = sqlite3_column_double(s, spalte); break;
    case SQLITE_TEXT:
        daten = reinterpret_cast<const char*>(sqlite3_column_text(s, spalte));
        // The length is taken after the pointer, so that it belongs to the UTF-8 form just
        // requested.
        z.len = static_cast<uint32_t>(sqlite3_column_bytes(s, spalte));
        break;
    case SQLITE_BLOB:
        daten = static_cast<const char*>(sqlite3_column_blob(s, spalte));
        z.len = static_cast<uint32_t>(sqlite3_column_bytes(s, spalte));
        break;
    default: break;
    }
    // SQLite returns a null pointer for a blob of length zero; the empty literal stands in for it.
    return zellenWert(z, daten ? daten : "", jetTyp);
}

// Reads without a field type, so only the storage class decides: a currency arrives as its raw
// integer and a date as a plain Double.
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
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; u is gone when this function returns.
    sqlite3_bind_text64(s, pos, u.constData(), static_cast<sqlite3_uint64>(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}
}  // namespace

void bindeNatuerlich(sqlite3_stmt* s, int pos, const Variant& w) {
    switch (w.typ()) {
    case vb::VarType::Empty: case vb::VarType::Null: sqlite3_bind_null(s, pos); break;
    case vb::VarType::Boolean: case vb::VarType::Integer: case vb::VarType::Long:
        sqlite3_bind_int64(s, pos, w.ganzWert()); break;
    // Stored as the raw integer, which avoids binary fractions and is what zellenWert passes to
    // ausRoh.
    case vb::VarType::Currency: sqlite3_bind_int64(s, pos, w.currencyWert().roh()); break;
    case vb::VarType::Single: case vb::VarType::Double: case vb::VarType::Date:
        sqlite3_bind_double(s, pos, w.doubleWert()); break;
    case vb::VarType::String: bindeText(s, pos, w.textWert()); break;
    }
}

// The field type matters only for binary fields. Other values are bound by their own type, so a
// String meant for a number field goes in as text unless umwandeln was applied before.
void bindeGespeichert(sqlite3_stmt* s, int pos, const Variant& w, int jetTyp) {
    if (w.istNull() || w.istEmpty()) { sqlite3_bind_null(s, pos); return; }
    if ((jetTyp == dbBinary || jetTyp == dbLongBinary) && w.istText()) {
        // Reverses the Latin-1 reading. Through bindeText the byte E4 would be stored as the two
        // UTF-8 bytes C3 A4, and as text instead of a blob.
        QByteArray b = w.textWert().toLatin1();
        sqlite3_bind_blob64(s, pos, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
        return;
    }
    bindeNatuerlich(s, pos, w);
}

// As in zellenWert, daten is the start of this cell's content, not of the batch's buffer. SQLite
// copies it, so the buffer may change before the statement runs.
void bindeZelle(sqlite3_stmt* s, int pos, const Zelle& z, const char* daten) {
    switch (z.art) {
    case SQLITE_INTEGER: sqlite3_bind_int64(s, pos, z.i); break;
    case SQLITE_FLOAT: sqlite3_bind_double(s, pos, z.d); break;
    case SQLITE_TEXT: sqlite3_bind_text64(s, pos, daten, z.len, SQLITE_TRANSIENT, SQLITE_UTF8); break;
    case SQLITE_BLOB: sqlite3_bind_blob64(s, pos, daten, z.len, SQLITE_TRANSIENT); break;
    default: sqlite3_bind_null(s, pos); break;
    }
}

namespace {
// Appends the content to bytes and notes its offset, not a pointer, because the buffer may move
// when it grows. With 10 bytes present, a text of 3 bytes gets off 10 and len 3.
Zelle zelleLesen(sqlite3_stmt* s, int c, std::string& bytes) {
    Zelle z;
    z.art = sqlite3_column_type(s, c);
    switch (z.art) {
    case SQLITE_INTEGER: z.i = sqlite3_column_int64(s, c); break;
    case SQLITE_FLOAT: z.d = sqlite3_column_double(s, c); break;
    case SQLITE_TEXT: case SQLITE_BLOB: {
        const void* p = z.art == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, c)) : sqlite3_column_blob(s, c);
        z.len = static_cast<uint32_t>(sqlite3_column_bytes(s, c));
        z.off = static_cast<uint32_t>(bytes.size());
        // An empty blob has a null pointer, so nothing is appended for length zero.
        if (z.len) bytes.append(static_cast<const char*>(p), z.len);
        break;
    }
    default: break;
    }
    return z;
}
}  // namespace

void Stapel::anhaengen(sqlite3_stmt* s, bool mitRowid) {
    // With mitRowid, column 0 of the statement is the rowid and the cells start at column 1.
    // Without it the row count before the append serves as the number, so the first row gets 0.
    rowids.push_back(mitRowid ? sqlite3_column_int64(s, 0) : zeilen());
    geloescht.push_back(0);
    const int erste = mitRowid ? 1 : 0;
    for (int c = 0; c < breite; ++c) zellen.push_back(zelleLesen(s, c + erste, bytes));
}

// Skips the first erste columns of the statement and numbers the row by its position, as anhaengen
// does without a rowid.
void Stapel::anhaengenAb(sqlite3_stmt* s, int erste) {
    rowids.push_back(zeilen());
    geloescht.push_back(0);
    for (int c = 0; c < breite; ++c) zellen.push_back(zelleLesen(s, c + erste, bytes));
}

// The statement must deliver the rowid in column 0, and the row counts as not deleted afterwards.
// New contents go to the end of bytes; the old ones stay there unreferenced until the buffer is
// discarded.
void Stapel::ersetzen(int zeile, sqlite3_stmt* s) {
    rowids[static_cast<size_t>(zeile)] = sqlite3_column_int64(s, 0);
    geloescht[static_cast<size_t>(zeile)] = 0;
    // Cells lie row by row: with breite 5, column 3 of row 2 is at index 13.
    for (int c = 0; c < breite; ++c) zellen[static_cast<size_t>(zeile) * breite + c] = zelleLesen(s, c + 1, bytes);
}

// Both batches must have the same breite, since this one's width is used to walk the cells of q.
// The deleted mark is taken over too.
void Stapel::zeileUebernehmen(const Stapel& q, int zeile) {
    rowids.push_back(q.rowids[static_cast<size_t>(zeile)]);
    geloescht.push_back(q.geloescht[static_cast<size_t>(zeile)]);
    for (int c = 0; c < breite; ++c) {
        Zelle z = q.zelle(zeile, c);
        if (z.art == SQLITE_TEXT || z.art == SQLITE_BLOB) {
            // The offset from q means nothing in this buffer and is replaced by the current end: a
            // cell at 40 with 6 bytes, copied to a buffer of 100 bytes, gets offset 100.
            uint32_t off = static_cast<uint32_t>(bytes.size());
            bytes.append(q.bytes.data() + z.off, z.len);
            z.off = off;
        }
        zellen.push_back(z);
    }
}

// Swaps rows from both ends inwards; of five rows the third stays in place. bytes needs no change,
// because the offsets travel with the cells.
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

// Evaluates the default expression of a field, with or without a leading equals sign, and converts
// the result to the field's type. An expression it doesn't recognise gives Null, except in text
// fields, where the bare words are the value.
Variant standardWert(const FeldMeta& f) {
    QString a = f.standard.trimmed();
    if (a.startsWith(u'=')) a = a.mid(1).trimmed();
    if (a.isEmpty()) return Variant::Null();
    auto ist = [&](const char* n) { return a.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    Variant w;
    if (ist("Date()") || ist("Datum()")) w = Variant::Datum(heuteOle());
    else if (ist("Now()") || ist("Jetzt()")) w = Variant::Datum(jetztOle());
    else if (ist("Time()") || ist("Zeit()")) {
        const double jetzt = jetztOle();
        // The whole part of the date number is the day, the fraction the time: 45000.75 leaves
        // 0.75, which is 18:00.
        w = Variant::Datum(jetzt - std::trunc(jetzt));
    }
    else if (ist("True") || ist("Wahr") || ist("Yes") || ist("Ja")) w = Variant(true);
    else if (ist("False") || ist("Falsch") || ist("No") || ist("Nein")) w = Variant(false);
    else if (ist("Null")) return Variant::Null();
    else if (a.size() >= 2 && (a.front() == u'"' || a.front() == u'\'') && a.back() == a.front()) {
        QString inhalt = a.mid(1, a.size() - 2);
        const QString q(a.front());
        // A doubled quote inside the text stands for a single one, so "a""b" gives a"b. Only the
        // kind of quote that encloses the text is treated this way.
        inhalt.replace(q + q, q);
        w = Variant(inhalt);
    } else if (a.size() >= 2 && a.front() == u'#' && a.back() == u'#') {
        // #mm/dd/yyyy# as Jet writes date constants.
        QDate d = QDate::fromString(a.mid(1, a.size() - 2), QStringLiteral("M/d/yyyy"));
        if (!d.isValid()) return Variant::Null();
        w = Variant::Datum(vb::ausQDate(d));
    } else {
        bool ok = false;
        double d = a.toDouble(&ok);  // expressions use the invariant '.'
        if (ok) w = Variant(d);
        else if (f.typ == dbText || f.typ == dbMemo) w = Variant(a);
        else return Variant::Null();
    }
    try {
        // A literal may not fit its field: 300 as the default of a dbByte field overflows in
        // umwandeln and ends as Null.
        return umwandeln(w, f.typ);
    } catch (const vb::Fehler&) {
        return Variant::Null();
    }
}

// Writes a value in the notation standardWert reads, without the equals sign. Null and Empty give
// an empty string, which is read back as Null.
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
    // Month before day whatever the locale, as standardWert parses it: 24 December 2020 becomes
    // #12/24/2020#.
    case vb::VarType::Date: return u'#' + vb::alsQDate(w.doubleWert()).toString(QStringLiteral("M/d/yyyy")) + u'#';
    // Seventeen significant digits are enough to read back exactly the same Double.
    default: return QString::number(w.doubleWert(), 'g', 17);
    }
}

}  // namespace dao::detail
