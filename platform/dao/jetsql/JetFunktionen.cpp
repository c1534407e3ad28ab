/*
 * Implements Jet's built-in functions and some of its operators as SQLite functions named jet_...,
 * and holds the table by which a Jet function name is looked up. SQLite values carry no Jet type,
 * so many functions take a type tag after the value; wertVon joins the two into a Variant and the
 * vb routines do the work. Runtime errors cannot leave a callback as exceptions: sicher catches
 * them, fehlerSetzen packs number and text into SQLite's message, and FunktionsfehlerLesen unpacks
 * them on the caller's side. FunktionenRegistrieren must have run on a connection before SQL that
 * uses these names is prepared there.
 */
#include "platform/dao/jetsql/JetFunktionen.h"

#include <sqlite3.h>

#include <QHash>

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/dao/JetTypen.h"
#include "platform/dao/jetsql/JetLike.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/vb/Belegnummern.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Variant.h"

namespace dao::jet {

namespace {

// Each row holds the Jet name, its Fn value, the smallest and largest number of arguments and
// whether it is an aggregate. The counts are those of Jet SQL, not of the SQLite function: InStr
// takes 2 to 4, while jet_instr is registered with exactly 4. CVDate shares the entry value of
// CDate.
const FunktionInfo funktionen[] = {
    {u"IIf", Fn::IIf, 2, 3, false},         {u"IsNull", Fn::IsNull, 1, 1, false},
    {u"Nz", Fn::Nz, 1, 2, false},           {u"Switch", Fn::Switch, 2, 64, false},
    {u"Choose", Fn::Choose, 2, 64, false},  {u"Trim", Fn::Trim, 1, 1, false},
    {u"LTrim", Fn::LTrim, 1, 1, false},     {u"RTrim", Fn::RTrim, 1, 1, false},
    {u"Left", Fn::Left, 2, 2, false},       {u"Right", Fn::Right, 2, 2, false},
    {u"Mid", Fn::Mid, 2, 3, false},         {u"Len", Fn::Len, 1, 1, false},
    {u"InStr", Fn::InStr, 2, 4, false},     {u"UCase", Fn::UCase, 1, 1, false},
    {u"LCase", Fn::LCase, 1, 1, false},     {u"Replace", Fn::Replace, 3, 6, false},
    {u"Space", Fn::Space, 1, 1, false},     {u"String", Fn::String, 2, 2, false},
    {u"Chr", Fn::Chr, 1, 1, false},         {u"Asc", Fn::Asc, 1, 1, false},
    {u"StrComp", Fn::StrComp, 2, 3, false}, {u"Str", Fn::Str, 1, 1, false},
    {u"BelegnummernVergleichen", Fn::BelegnummernVergleichen, 2, 2, false},
    {u"Val", Fn::Val, 1, 1, false},         {u"CStr", Fn::CStr, 1, 1, false},
    {u"CInt", Fn::CInt, 1, 1, false},       {u"CLng", Fn::CLng, 1, 1, false},
    {u"CSng", Fn::CSng, 1, 1, false},       {u"CDbl", Fn::CDbl, 1, 1, false},
    {u"CCur", Fn::CCur, 1, 1, false},       {u"CDate", Fn::CDate, 1, 1, false},
    {u"CVDate", Fn::CDate, 1, 1, false},    {u"CBool", Fn::CBool, 1, 1, false},
    {u"CByte", Fn::CByte, 1, 1, false},     {u"Format", Fn::Format, 1, 4, false},
    {u"IsNumeric", Fn::IsNumeric, 1, 1, false}, {u"IsDate", Fn::IsDate, 1, 1, false},
    {u"Year", Fn::Year, 1, 1, false},       {u"Month", Fn::Month, 1, 1, false},
    {u"Day", Fn::Day, 1, 1, false},         {u"Weekday", Fn::Weekday, 1, 2, false},
    {u"Hour", Fn::Hour, 1, 1, false},       {u"Minute", Fn::Minute, 1, 1, false},
    {u"Second", Fn::Second, 1, 1, false},   {u"DatePart", Fn::DatePart, 2, 4, false},
    {u"DateSerial", Fn::DateSerial, 3, 3, false}, {u"TimeSerial", Fn::TimeSerial, 3, 3, false},
    {u"DateAdd", Fn::DateAdd, 3, 3, false}, {u"DateDiff", Fn::DateDiff, 3, 5, false},
    {u"DateValue", Fn::DateValue, 1, 1, false}, {u"TimeValue", Fn::TimeValue, 1, 1, false},
    {u"Date", Fn::Date, 0, 0, false},       {u"Now", Fn::Now, 0, 0, false},
    {u"Time", Fn::Time, 0, 0, false},       {u"Abs", Fn::Abs, 1, 1, false},
    {u"Int", Fn::Int, 1, 1, false},         {u"Fix", Fn::Fix, 1, 1, false},
    {u"Round", Fn::Round, 1, 2, false},     {u"Sgn", Fn::Sgn, 1, 1, false},
    {u"Sqr", Fn::Sqr, 1, 1, false},         {u"Exp", Fn::Exp, 1, 1, false},
    {u"Log", Fn::Log, 1, 1, false},
    {u"Sum", Fn::Sum, 1, 1, true},          {u"Avg", Fn::Avg, 1, 1, true},
    {u"Min", Fn::Min, 1, 1, true},          {u"Max", Fn::Max, 1, 1, true},
    {u"Count", Fn::Count, 1, 1, true},      {u"First", Fn::First, 1, 1, true},
    {u"Last", Fn::Last, 1, 1, true},        {u"StDev", Fn::StDev, 1, 1, true},
    {u"StDevP", Fn::StDevP, 1, 1, true},    {u"Var", Fn::Var, 1, 1, true},
    {u"VarP", Fn::VarP, 1, 1, true},
};

}  // namespace

// Finds a function without regard to case and gives nullptr for an unknown name. The result points
// into the static table, so it stays valid and must not be freed.
const FunktionInfo* FunktionSuchen(QStringView name) {
    static const QHash<QString, const FunktionInfo*> index = [] {
        QHash<QString, const FunktionInfo*> h;
        for (const auto& f : funktionen) h.insert(QString::fromUtf16(f.name).toUpper(), &f);
        return h;
    }();
    // Jet's string variants share the entry of the plain name: "Left$" is looked up as "LEFT".
    if (name.endsWith(u'$')) name.chop(1);
    return index.value(name.toString().toUpper(), nullptr);
}

namespace {

// Errors of a function reach the engine as "[Jet n] text".
void fehlerSetzen(sqlite3_context* ctx, long nummer, const QString& text) {
    // This form must stay in step with FunktionsfehlerLesen, which tests for the same prefix and
    // the closing bracket. SQLite copies the message, so the local buffer may go.
    QByteArray m = QStringLiteral("[Jet %1] %2").arg(nummer).arg(text).toUtf8();
    sqlite3_result_error(ctx, m.constData(), m.size());
}

QString text(sqlite3_value* v) {
    // The text is fetched first, so that the byte count then belongs to its UTF-8 form. A number
    // comes back as SQLite writes it, and NULL as an empty string; callers that must tell NULL
    // apart check istNull beforehand.
    const unsigned char* t = sqlite3_value_text(v);
    return QString::fromUtf8(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v));
}

bool istNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

vb::Variant zahlVariant(sqlite3_value* v) {
    // An integer that fits in 32 bits becomes a Long, a larger one a Double: 3000000000 is above
    // INT32_MAX and takes the second way.
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        sqlite3_int64 i = sqlite3_value_int64(v);
        if (i >= INT32_MIN && i <= INT32_MAX) return vb::Variant(static_cast<int32_t>(i));
        return vb::Variant(static_cast<double>(i));
    }
    return vb::Variant(sqlite3_value_double(v));
}

// The Jet value behind an SQLite value, with the type the translator knew.
vb::Variant wertVon(sqlite3_value* v, int tag) {
    // The storage class is looked at before the tag: NULL and text keep their nature whatever type
    // was announced, so a text tagged as a date is still handed on as text. The tag decides for
    // numbers alone.
    int st = sqlite3_value_type(v);
    if (st == SQLITE_NULL) return vb::Variant::Null();
    if (st == SQLITE_TEXT || st == SQLITE_BLOB) return vb::Variant(text(v));
    switch (tag) {
    // The two Currency tags differ in scale: the raw one is an integer in ten-thousandths and is
    // taken over exactly, dbCurrency is an ordinary number. With the raw tag 15000 means 1.5.
    case TagCurrencyRoh: return vb::Variant(vb::Currency::ausRoh(sqlite3_value_int64(v)));
    case dbCurrency: return vb::Variant(vb::Currency::ausDouble(sqlite3_value_double(v)));
    case dbBoolean: return vb::Variant(sqlite3_value_int64(v) != 0);
    case dbDate: return vb::Variant::Datum(sqlite3_value_double(v));
    case dbSingle: return vb::Variant(static_cast<float>(sqlite3_value_double(v)));
    case dbDouble: return vb::Variant(sqlite3_value_double(v));
    case dbByte:
    case dbInteger: {
        sqlite3_int64 i = sqlite3_value_int64(v);
        // The tag may promise a small integer that the value does not keep, for example after
        // arithmetic. A value outside 16 bits or a fraction therefore goes to zahlVariant and is
        // not cut off.
        if (st == SQLITE_INTEGER && i >= -32768 && i <= 32767) return vb::Variant(static_cast<int16_t>(i));
        return zahlVariant(v);
    }
    default: return zahlVariant(v);
    }
}

void textErgebnis(sqlite3_context* ctx, const QString& s) {
    QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b ends with this
    // function.
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

// Reads an argument that counts or selects something. An integer beyond 32 bits raises overflow,
// and other values are converted by vb::CLng. It can throw, so it has to be called inside sicher.
int ganzzahl(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        sqlite3_int64 i = sqlite3_value_int64(v);
        if (i < INT32_MIN || i > INT32_MAX) vb::FehlerAusloesen(vb::vbUeberlauf);
        return static_cast<int>(i);
    }
    return vb::CLng(wertVon(v, 0));
}

// Dates are stored as day numbers, so a number is used directly and text is converted by
// vb::CDate, which may throw.
double datum(sqlite3_value* v) {
    int st = sqlite3_value_type(v);
    if (st == SQLITE_TEXT) return vb::CDate(vb::Variant(text(v)));
    return sqlite3_value_double(v);
}

// Runs f; a runtime error becomes the function's error.
template <class F>
void sicher(sqlite3_context* ctx, F&& f) {
    // SQLite calls these functions from C code, through which a C++ exception must not pass. Code
    // that can raise a vb error therefore belongs inside f. Exceptions of other standard kinds are
    // reported under number 5.
    try {
        f();
    } catch (const vb::Fehler& e) {
        fehlerSetzen(ctx, e.Nummer(), e.Beschreibung());
    } catch (const std::exception& e) {
        fehlerSetzen(ctx, 5, QString::fromUtf8(e.what()));
    }
}

// Null in any argument gives Null.
bool nullDurch(sqlite3_context* ctx, int n, sqlite3_value** a) {
    // Callers pass how many leading arguments count, which leaves out type tags and optional
    // settings. On true the result is already set and the caller must return.
    for (int i = 0; i < n; ++i)
        if (istNull(a[i])) { sqlite3_result_null(ctx); return true; }
    return false;
}

// Gives each function the signature SQLite expects. Where the argument count is fixed by the
// registration, n is only marked as used.
#define JET_FN(name) void name(sqlite3_context* ctx, int n, sqlite3_value** a)

// ---- conversions (value, tag)
JET_FN(fCStr) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { textErgebnis(ctx, vb::CStr(wertVon(a[0], sqlite3_value_int(a[1])))); }); (void)n; }
// The usual pattern of the conversions: a[0] is the value and a[1] its type tag, so only the first
// is tested for Null.
JET_FN(fStr) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { textErgebnis(ctx, vb::Str(wertVon(a[0], sqlite3_value_int(a[1])))); }); (void)n; }
JET_FN(fVal) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_double(ctx, vb::Val(vb::Variant(text(a[0])))); }); (void)n; }
JET_FN(fCInt) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::CInt(wertVon(a[0], sqlite3_value_int(a[1])))); }); (void)n; }
JET_FN(fCLng) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::CLng(wertVon(a[0], sqlite3_value_int(a[1])))); }); (void)n; }
JET_FN(fCByte) {
    if (nullDurch(ctx, 1, a)) return;
    sicher(ctx, [&] {
        // Converted as an Integer first and then held to 0 to 255, so 256 and -1 both give
        // overflow and do not wrap round.
        int v = vb::CInt(wertVon(a[0], sqlite3_value_int(a[1])));
        if (v < 0 || v > 255) vb::FehlerAusloesen(vb::vbUeberlauf);
        sqlite3_result_int(ctx, v);
    });
    (void)n;
}
JET_FN(fCSng) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_double(ctx, vb::CSng(wertVon(a[0], sqlite3_value_int(a[1])))); }); (void)n; }
JET_FN(fCDbl) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_double(ctx, vb::CDbl(wertVon(a[0], sqlite3_value_int(a[1])))); }); (void)n; }
// The result is the raw integer in ten-thousandths, so 2.5 comes back as 25000. Whoever reads it
// must treat it as TagCurrencyRoh, or the amount is too large by a factor of 10000.
JET_FN(fCCur) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int64(ctx, vb::CCur(wertVon(a[0], sqlite3_value_int(a[1]))).roh()); }); (void)n; }
JET_FN(fCDate) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_double(ctx, vb::CDate(wertVon(a[0], sqlite3_value_int(a[1])))); }); (void)n; }
// True is -1 in Jet, not SQLite's 1; comparisons with a stored Boolean depend on it.
JET_FN(fCBool) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::CBool(wertVon(a[0], sqlite3_value_int(a[1]))) ? -1 : 0); }); (void)n; }
// Null is not passed through here: the question itself has an answer for Null, so wertVon hands a
// Null Variant to the test.
JET_FN(fIsNumeric) { sicher(ctx, [&] { sqlite3_result_int(ctx, vb::IsNumeric(wertVon(a[0], sqlite3_value_int(a[1]))) ? -1 : 0); }); (void)n; }
JET_FN(fIsDate) { sicher(ctx, [&] { sqlite3_result_int(ctx, vb::IsDate(wertVon(a[0], sqlite3_value_int(a[1]))) ? -1 : 0); }); (void)n; }
JET_FN(fDateValue) {
    if (nullDurch(ctx, 1, a)) return;
    sicher(ctx, [&] {
        // For a number the time is cut off towards zero, so -1.25 gives day -1; rounding down
        // would give the day before.
        if (sqlite3_value_type(a[0]) == SQLITE_TEXT) sqlite3_result_double(ctx, vb::DateValue(text(a[0])));
        else sqlite3_result_double(ctx, std::trunc(vb::CDate(wertVon(a[0], sqlite3_value_int(a[1])))));
    });
    (void)n;
}
JET_FN(fTimeValue) {
    if (nullDurch(ctx, 1, a)) return;
    sicher(ctx, [&] {
        if (sqlite3_value_type(a[0]) == SQLITE_TEXT) sqlite3_result_double(ctx, vb::TimeValue(text(a[0])));
        else {
            // The time of an OLE date is the size of its fraction, also before day 0: -1.25 gives
            // 0.25, which is six in the morning.
            double d = vb::CDate(wertVon(a[0], sqlite3_value_int(a[1])));
            sqlite3_result_double(ctx, std::fabs(d - std::trunc(d)));
        }
    });
    (void)n;
}
JET_FN(fFormat) {
    sicher(ctx, [&] {
        // Since the tag takes the second place, the mask is a[2] and the two week settings a[3]
        // and a[4]. Each may be missing or Null and then takes its default. A Null value is not
        // caught beforehand but given to vb::Format.
        vb::Variant v = wertVon(a[0], sqlite3_value_int(a[1]));
        QString maske = n > 2 && !istNull(a[2]) ? text(a[2]) : QString();
        int erster = n > 3 && !istNull(a[3]) ? ganzzahl(a[3]) : vb::vbSunday;
        int woche = n > 4 && !istNull(a[4]) ? ganzzahl(a[4]) : vb::vbFirstJan1;
        textErgebnis(ctx, vb::Format(v, maske, erster, woche));
    });
}

// ---- text
JET_FN(fLeft) { if (nullDurch(ctx, 2, a)) return; sicher(ctx, [&] { textErgebnis(ctx, vb::Left(text(a[0]), ganzzahl(a[1]))); }); (void)n; }
JET_FN(fRight) { if (nullDurch(ctx, 2, a)) return; sicher(ctx, [&] { textErgebnis(ctx, vb::Right(text(a[0]), ganzzahl(a[1]))); }); (void)n; }
JET_FN(fMid) {
    // Registered for a variable number of arguments, so n tells whether a length was given. A Null
    // in any of them, the length included, gives Null.
    if (nullDurch(ctx, n, a)) return;
    sicher(ctx, [&] {
        if (n == 2) textErgebnis(ctx, vb::Mid(text(a[0]), ganzzahl(a[1])));
        else textErgebnis(ctx, vb::Mid(text(a[0]), ganzzahl(a[1]), ganzzahl(a[2])));
    });
}
// Measures the decoded text, so an umlaut does not count as its two UTF-8 bytes.
JET_FN(fLen) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::Len(text(a[0]))); }); (void)n; }
JET_FN(fInStr) {
    // The start comes first and the kind of comparison last. Both are required here, although Jet
    // lets them be left out, so the SQL has to fill them in.
    if (nullDurch(ctx, 3, a)) return;
    sicher(ctx, [&] { sqlite3_result_int(ctx, vb::InStr(ganzzahl(a[0]), text(a[1]), text(a[2]), ganzzahl(a[3]))); });
    (void)n;
}
JET_FN(fUCase) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { textErgebnis(ctx, vb::UCase(text(a[0]))); }); (void)n; }
JET_FN(fLCase) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { textErgebnis(ctx, vb::LCase(text(a[0]))); }); (void)n; }
JET_FN(fReplace) {
    if (nullDurch(ctx, 3, a)) return;
    sicher(ctx, [&] {
        textErgebnis(ctx, vb::Replace(text(a[0]), text(a[1]), text(a[2]), ganzzahl(a[3]), ganzzahl(a[4]), ganzzahl(a[5])));
    });
    (void)n;
}
JET_FN(fSpace) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { textErgebnis(ctx, vb::Space(ganzzahl(a[0]))); }); (void)n; }
JET_FN(fString) {
    if (nullDurch(ctx, 2, a)) return;
    sicher(ctx, [&] {
        int anzahl = ganzzahl(a[0]);
        // The upper limit of 1048576 characters bounds the memory that a single row can ask for.
        if (anzahl < 0 || anzahl > (1 << 20)) vb::FehlerAusloesen(vb::vbUngueltigerAufruf);
        // The second argument is either a text or a character code; a number is turned into its
        // character first.
        if (sqlite3_value_type(a[1]) == SQLITE_TEXT) textErgebnis(ctx, vb::String(anzahl, text(a[1])));
        else textErgebnis(ctx, vb::String(anzahl, vb::Chr(ganzzahl(a[1]))));
    });
    (void)n;
}
JET_FN(fChr) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { textErgebnis(ctx, vb::Chr(ganzzahl(a[0]))); }); (void)n; }
JET_FN(fAsc) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::Asc(text(a[0]))); }); (void)n; }
JET_FN(fStrComp) {
    if (nullDurch(ctx, 2, a)) return;
    sicher(ctx, [&] { sqlite3_result_int(ctx, vb::StrComp(text(a[0]), text(a[1]), ganzzahl(a[2]))); });
    (void)n;
}
// Voucher numbers as the program orders them: numbers as numbers.
JET_FN(fBelegvergleich) {
    if (nullDurch(ctx, 2, a)) return;
    sicher(ctx, [&] { sqlite3_result_int(ctx, vb::BelegnummernVergleichen(text(a[0]), text(a[1]))); });
    (void)n;
}

// a & b & ...: Null counts as "", only all Null gives Null
JET_FN(fAmp) {
    // Works on the UTF-8 bytes directly and needs no tags. Null & 'a' gives 'a', and numbers are
    // joined in the form in which SQLite writes them.
    std::string s;
    bool alleNull = true;
    for (int i = 0; i < n; ++i) {
        if (istNull(a[i])) continue;
        alleNull = false;
        s.append(reinterpret_cast<const char*>(sqlite3_value_text(a[i])), sqlite3_value_bytes(a[i]));
    }
    if (alleNull) sqlite3_result_null(ctx);
    else sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// + of operands whose types only the row knows
JET_FN(fPlus) {
    if (nullDurch(ctx, 2, a)) return;
    // Two texts are joined, anything else is added: '1' + '2' gives '12', but '1' + 2 gives 3. A
    // text that is no number raises the error of vb::CDbl.
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT && sqlite3_value_type(a[1]) == SQLITE_TEXT) {
        textErgebnis(ctx, text(a[0]) + text(a[1]));
        return;
    }
    sicher(ctx, [&] { sqlite3_result_double(ctx, vb::CDbl(wertVon(a[0], 0)) + vb::CDbl(wertVon(a[1], 0))); });
    (void)n;
}

// A translated pattern kept between rows, so that a constant pattern is translated once for a
// statement and not for every row. SQLite owns it and frees it through the deleter given with it.
struct LikeCache {
    LikeMuster muster;
    // False marks a pattern that could not be translated. It is cached as well, so later rows fail
    // at once without another attempt.
    bool ok = false;
};

JET_FN(fLike) {
    (void)n;
    if (istNull(a[0]) || istNull(a[1])) { sqlite3_result_null(ctx); return; }
    // Slot 1 belongs to the second argument, the pattern. SQLite keeps the entry only while that
    // argument is constant.
    auto* c = static_cast<LikeCache*>(sqlite3_get_auxdata(ctx, 1));
    if (!c) {
        auto neu = std::make_unique<LikeCache>();
        std::string_view m(reinterpret_cast<const char*>(sqlite3_value_text(a[1])), sqlite3_value_bytes(a[1]));
        neu->ok = neu->muster.uebersetzen(m);
        c = neu.get();
        sqlite3_set_auxdata(ctx, 1, neu.release(), [](void* p) { delete static_cast<LikeCache*>(p); });
        // SQLite may drop the cache at once; then it is rebuilt on the next row
        c = static_cast<LikeCache*>(sqlite3_get_auxdata(ctx, 1));
        // Without a cache the pattern is translated into a local for this row alone; m still
        // points at the argument's text, which stays valid during the call.
        if (!c) {
            LikeMuster einmal;
            if (!einmal.uebersetzen(m)) { fehlerSetzen(ctx, 93, vb::FehlerText(93)); return; }
            std::string_view t(reinterpret_cast<const char*>(sqlite3_value_text(a[0])), sqlite3_value_bytes(a[0]));
            sqlite3_result_int(ctx, einmal.passt(t));
            return;
        }
    }
    if (!c->ok) { fehlerSetzen(ctx, 93, vb::FehlerText(93)); return; }
    std::string_view t(reinterpret_cast<const char*>(sqlite3_value_text(a[0])), sqlite3_value_bytes(a[0]));
    sqlite3_result_int(ctx, c->muster.passt(t));
}

// ---- dates
JET_FN(fYear) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::Year(datum(a[0]))); }); (void)n; }
JET_FN(fMonth) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::Month(datum(a[0]))); }); (void)n; }
JET_FN(fDay) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::Day(datum(a[0]))); }); (void)n; }
JET_FN(fHour) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::Hour(datum(a[0]))); }); (void)n; }
JET_FN(fMinute) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::Minute(datum(a[0]))); }); (void)n; }
JET_FN(fSecond) { if (nullDurch(ctx, 1, a)) return; sicher(ctx, [&] { sqlite3_result_int(ctx, vb::Second(datum(a[0]))); }); (void)n; }
JET_FN(fWeekday) {
    if (nullDurch(ctx, 1, a)) return;
    // A Null first day of the week counts as 1, the same as when it is left out.
    sicher(ctx, [&] { sqlite3_result_int(ctx, vb::Weekday(datum(a[0]), istNull(a[1]) ? 1 : ganzzahl(a[1]))); });
    (void)n;
}
JET_FN(fDatePart) {
    if (nullDurch(ctx, 2, a)) return;
    // The two week settings are not covered by the Null test, so the SQL must supply them as
    // numbers. The same goes for jet_datediff.
    sicher(ctx, [&] { sqlite3_result_int(ctx, vb::DatePart(text(a[0]), datum(a[1]), ganzzahl(a[2]), ganzzahl(a[3]))); });
    (void)n;
}
JET_FN(fDateSerial) {
    if (nullDurch(ctx, 3, a)) return;
    sicher(ctx, [&] { sqlite3_result_double(ctx, vb::DateSerial(ganzzahl(a[0]), ganzzahl(a[1]), ganzzahl(a[2]))); });
    (void)n;
}
JET_FN(fTimeSerial) {
    if (nullDurch(ctx, 3, a)) return;
    sicher(ctx, [&] { sqlite3_result_double(ctx, vb::TimeSerial(ganzzahl(a[0]), ganzzahl(a[1]), ganzzahl(a[2]))); });
    (void)n;
}
JET_FN(fDateAdd) {
    if (nullDurch(ctx, 3, a)) return;
    sicher(ctx, [&] { sqlite3_result_double(ctx, vb::DateAdd(text(a[0]), sqlite3_value_double(a[1]), datum(a[2]))); });
    (void)n;
}
JET_FN(fDateDiff) {
    if (nullDurch(ctx, 3, a)) return;
    sicher(ctx, [&] {
        sqlite3_result_int64(ctx, vb::DateDiff(text(a[0]), datum(a[1]), datum(a[2]), ganzzahl(a[3]), ganzzahl(a[4])));
    });
    (void)n;
}
JET_FN(fDate) { sicher(ctx, [&] { sqlite3_result_double(ctx, vb::Date()); }); (void)n; (void)a; }
JET_FN(fNow) { sicher(ctx, [&] { sqlite3_result_double(ctx, vb::Now()); }); (void)n; (void)a; }
// Taking today's day number from the current moment leaves the time as a fraction of a day, for
// instance 0.75 for 18:00.
JET_FN(fTime) { sicher(ctx, [&] { sqlite3_result_double(ctx, vb::Now() - vb::Date()); }); (void)n; (void)a; }

// ---- numbers
bool ganz(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_INTEGER; }
// Text goes through vb::CDbl so that 'abc' raises a runtime error; sqlite3_value_double would
// quietly read it as 0. Because of that it belongs inside sicher.
double zahlWert(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) return vb::CDbl(vb::Variant(text(v)));
    return sqlite3_value_double(v);
}

JET_FN(fAbs) {
    if (nullDurch(ctx, 1, a)) return;
    // Integers stay integers and exact. INT64_MIN is left to the floating-point way, as its
    // positive counterpart does not fit in 64 bits.
    if (ganz(a[0]) && sqlite3_value_int64(a[0]) != INT64_MIN) { sqlite3_result_int64(ctx, std::llabs(sqlite3_value_int64(a[0]))); return; }
    sicher(ctx, [&] { sqlite3_result_double(ctx, std::fabs(zahlWert(a[0]))); });
    (void)n;
}
JET_FN(fInt) {
    if (nullDurch(ctx, 1, a)) return;
    // An integer is handed back as it is, since a detour through double would lose digits above
    // 2^53.
    if (ganz(a[0])) { sqlite3_result_value(ctx, a[0]); return; }
    // Int goes down and Fix towards zero: for -2.5 the results are -3 and -2.
    sicher(ctx, [&] { sqlite3_result_double(ctx, std::floor(zahlWert(a[0]))); });
    (void)n;
}
JET_FN(fFix) {
    if (nullDurch(ctx, 1, a)) return;
    if (ganz(a[0])) { sqlite3_result_value(ctx, a[0]); return; }
    sicher(ctx, [&] { sqlite3_result_double(ctx, std::trunc(zahlWert(a[0]))); });
    (void)n;
}
JET_FN(fSgn) {
    if (nullDurch(ctx, 1, a)) return;
    sicher(ctx, [&] { double d = zahlWert(a[0]); sqlite3_result_int(ctx, (d > 0) - (d < 0)); });
    (void)n;
}
// Round: half to even, as VB rounds.
JET_FN(fRound) {
    if (nullDurch(ctx, 1, a)) return;
    sicher(ctx, [&] {
        int stellen = istNull(a[1]) ? 0 : ganzzahl(a[1]);
        // The number of places is checked before the short way for integers, so Round(5, -1) fails
        // as well.
        if (stellen < 0 || stellen > 15) vb::FehlerAusloesen(vb::vbUngueltigerAufruf);
        if (ganz(a[0])) { sqlite3_result_value(ctx, a[0]); return; }
        double d = zahlWert(a[0]);
        double f = std::pow(10.0, stellen);
        // nearbyint follows the current rounding mode, which by default takes ties to even: 2.5
        // becomes 2 and 3.5 becomes 4; 0.125 to two places goes over 12.5 to 0.12.
        sqlite3_result_double(ctx, std::nearbyint(d * f) / f);  // ties to even
    });
    (void)n;
}
// Round of a Currency in ten-thousandths: exact.
JET_FN(fRoundRoh) {
    if (nullDurch(ctx, 1, a)) return;
    sicher(ctx, [&] {
        int stellen = istNull(a[1]) ? 0 : ganzzahl(a[1]);
        if (stellen < 0) vb::FehlerAusloesen(vb::vbUngueltigerAufruf);
        sqlite3_int64 roh = sqlite3_value_int64(a[0]);
        // The raw value has four decimal places, so four or more leave it unchanged. This also
        // keeps the loop below from starting beyond its end.
        if (stellen >= 4) { sqlite3_result_int64(ctx, roh); return; }
        sqlite3_int64 einheit = 1;
        // The unit is the rounding step in ten-thousandths: 100 for two places, 10000 for none.
        for (int i = stellen; i < 4; ++i) einheit *= 10;
        sqlite3_int64 q = roh / einheit, rest = roh % einheit;
        sqlite3_int64 halb = einheit / 2;
        sqlite3_int64 absRest = rest < 0 ? -rest : rest;
        // An exact half moves only an odd quotient. To two places 12250 (1.2250) stays at 122
        // units and gives 12200, while 12350 goes from 123 to 124 and gives 12400. The remainder
        // has the sign of the value, so -12350 becomes -12400.
        if (absRest > halb || (absRest == halb && (q % 2 != 0))) q += rest < 0 ? -1 : 1;
        sqlite3_result_int64(ctx, q * einheit);
    });
    (void)n;
}
JET_FN(fSqr) {
    if (nullDurch(ctx, 1, a)) return;
    // A negative number has to be refused here: the square root would be NaN, which SQLite turns
    // into NULL without any error.
    sicher(ctx, [&] { double d = zahlWert(a[0]); if (d < 0) vb::FehlerAusloesen(vb::vbUngueltigerAufruf); sqlite3_result_double(ctx, std::sqrt(d)); });
    (void)n;
}
JET_FN(fExp) {
    if (nullDurch(ctx, 1, a)) return;
    // Results beyond the range of a double are reported as overflow, for example Exp(710).
    sicher(ctx, [&] { double d = std::exp(zahlWert(a[0])); if (!std::isfinite(d)) vb::FehlerAusloesen(vb::vbUeberlauf); sqlite3_result_double(ctx, d); });
    (void)n;
}
JET_FN(fLog) {
    if (nullDurch(ctx, 1, a)) return;
    sicher(ctx, [&] { double d = zahlWert(a[0]); if (d <= 0) vb::FehlerAusloesen(vb::vbUngueltigerAufruf); sqlite3_result_double(ctx, std::log(d)); });
    (void)n;
}
JET_FN(fPow) {
    if (nullDurch(ctx, 2, a)) return;
    sicher(ctx, [&] {
        double d = std::pow(zahlWert(a[0]), zahlWert(a[1]));
        // A negative base with a fractional exponent has no real result and is an invalid call; 10
        // ^ 400 is infinite and an overflow.
        if (std::isnan(d)) vb::FehlerAusloesen(vb::vbUngueltigerAufruf);
        if (std::isinf(d)) vb::FehlerAusloesen(vb::vbUeberlauf);
        sqlite3_result_double(ctx, d);
    });
    (void)n;
}
int64_t ganzGerundet(sqlite3_value* v) {
    if (ganz(v)) return sqlite3_value_int64(v);
    return vb::BankRunden(zahlWert(v));
}
JET_FN(fIntDiv) {
    if (nullDurch(ctx, 2, a)) return;
    sicher(ctx, [&] {
        int64_t x = ganzGerundet(a[0]), y = ganzGerundet(a[1]);
        if (y == 0) vb::FehlerAusloesen(vb::vbDivisionDurchNull);
        // This one quotient does not fit in 64 bits and would stop the process on common
        // processors.
        if (x == INT64_MIN && y == -1) vb::FehlerAusloesen(vb::vbUeberlauf);
        sqlite3_result_int64(ctx, x / y);
    });
    (void)n;
}
JET_FN(fMod) {
    if (nullDurch(ctx, 2, a)) return;
    sicher(ctx, [&] {
        int64_t x = ganzGerundet(a[0]), y = ganzGerundet(a[1]);
        if (y == 0) vb::FehlerAusloesen(vb::vbDivisionDurchNull);
        // The remainder for -1 is 0 in each case; it is not computed because INT64_MIN % -1
        // overflows. Otherwise the sign follows the first operand, so -7 Mod 3 is -1.
        sqlite3_result_int64(ctx, y == -1 ? 0 : x % y);
    });
    (void)n;
}

// ---- aggregates
struct Summe {
    // SQLite provides this state filled with zeros at the first step of a group, so a sum starts
    // at 0 with both flags false. The struct must stay plain data, as no constructor runs.
    sqlite3_int64 wert;
    bool gesehen;
    bool ueberlauf;
};
void summeSchritt(sqlite3_context* ctx, int, sqlite3_value** a) {
    // The state is null when memory runs out; the step is then skipped. Null values do not count,
    // as in Jet's Sum.
    auto* s = static_cast<Summe*>(sqlite3_aggregate_context(ctx, sizeof(Summe)));
    if (!s || istNull(a[0])) return;
    sqlite3_int64 v;
    // Integers are added without passing through double, which keeps raw Currency amounts exact.
    // Other numbers are rounded to the nearest integer first.
    if (ganz(a[0])) v = sqlite3_value_int64(a[0]);
    else v = static_cast<sqlite3_int64>(std::llround(sqlite3_value_double(a[0])));
    s->gesehen = true;
    // The flag stays set once an addition has overflowed, even if later values would bring the
    // total back into range.
    if (__builtin_add_overflow(s->wert, v, &s->wert)) s->ueberlauf = true;
}
void summeEnde(sqlite3_context* ctx) {
    // Size 0 asks for the state without creating it, so a group without rows gives nullptr. That
    // and a group of nothing but Null give Null, not 0.
    auto* s = static_cast<Summe*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->gesehen) { sqlite3_result_null(ctx); return; }
    if (s->ueberlauf) { fehlerSetzen(ctx, vb::vbUeberlauf, vb::FehlerText(vb::vbUeberlauf)); return; }
    sqlite3_result_int64(ctx, s->wert);
}

struct Merker {
    // An own copy that has to be released with sqlite3_value_free: letzterSchritt does it when a
    // newer value arrives and merkerEnde at the end of the group.
    sqlite3_value* wert;
    bool gesehen;
};
void ersterSchritt(sqlite3_context* ctx, int, sqlite3_value** a) {
    auto* m = static_cast<Merker*>(sqlite3_aggregate_context(ctx, sizeof(Merker)));
    if (!m || m->gesehen) return;
    // Set even when the value is Null, so First returns the Null of the first row and does not
    // look for a later value.
    m->gesehen = true;
    // The argument is valid only during this call, hence the copy.
    m->wert = sqlite3_value_dup(a[0]);
}
void letzterSchritt(sqlite3_context* ctx, int, sqlite3_value** a) {
    auto* m = static_cast<Merker*>(sqlite3_aggregate_context(ctx, sizeof(Merker)));
    if (!m) return;
    // Releases the copy from the row before; at the first row the pointer is null, which SQLite
    // accepts.
    sqlite3_value_free(m->wert);
    m->gesehen = true;
    m->wert = sqlite3_value_dup(a[0]);
}
void merkerEnde(sqlite3_context* ctx) {
    auto* m = static_cast<Merker*>(sqlite3_aggregate_context(ctx, 0));
    if (!m || !m->wert) { sqlite3_result_null(ctx); return; }
    // SQLite copies the result, so the stored value can be released right after it.
    sqlite3_result_value(ctx, m->wert);
    sqlite3_value_free(m->wert);
    m->wert = nullptr;
}

struct Streuung {
    // Running state of Welford's method: the count, the mean so far and the sum of squared
    // deviations from it. One pass is enough and no large sums of squares are needed.
    sqlite3_int64 n;
    double mittel, m2;
};
void streuungSchritt(sqlite3_context* ctx, int, sqlite3_value** a) {
    auto* s = static_cast<Streuung*>(sqlite3_aggregate_context(ctx, sizeof(Streuung)));
    if (!s || istNull(a[0])) return;
    double x = sqlite3_value_double(a[0]);
    ++s->n;
    // The deviation is taken before the mean moves and multiplied by the one after it; this order
    // makes m2 correct. For 2 and 4 the mean goes from 2 to 3 and m2 becomes 2 * 1 = 2.
    double d = x - s->mittel;
    s->mittel += d / static_cast<double>(s->n);
    s->m2 += d * (x - s->mittel);
}
template <bool Stichprobe, bool Wurzel>
void streuungEnde(sqlite3_context* ctx) {
    auto* s = static_cast<Streuung*>(sqlite3_aggregate_context(ctx, 0));
    // A sample needs two values because it divides by n - 1; with fewer the result is Null. For 2
    // and 4 Var gives 2 / 1 = 2 and VarP 2 / 2 = 1.
    sqlite3_int64 min = Stichprobe ? 2 : 1;
    if (!s || s->n < min) { sqlite3_result_null(ctx); return; }
    double v = s->m2 / static_cast<double>(Stichprobe ? s->n - 1 : s->n);
    sqlite3_result_double(ctx, Wurzel ? std::sqrt(v) : v);
}

struct Eintrag {
    const char* name;
    // The exact number of arguments SQLite will accept, or -1 for a variable number.
    int n;
    void (*f)(sqlite3_context*, int, sqlite3_value**);
    bool deterministisch;
};

// The names and argument counts are the contract with the SQL that calls them; a changed count
// makes SQLite reject the statement. The entries that read the clock are not deterministic.
const Eintrag skalare[] = {
    {"jet_cstr", 2, fCStr, true},        {"jet_str", 2, fStr, true},          {"jet_val", 1, fVal, true},
    {"jet_cint", 2, fCInt, true},        {"jet_clng", 2, fCLng, true},        {"jet_cbyte", 2, fCByte, true},
    {"jet_csng", 2, fCSng, true},        {"jet_cdbl", 2, fCDbl, true},        {"jet_ccur", 2, fCCur, true},
    {"jet_cdate", 2, fCDate, true},      {"jet_cbool", 2, fCBool, true},      {"jet_isnumeric", 2, fIsNumeric, true},
    {"jet_isdate", 2, fIsDate, true},    {"jet_datevalue", 2, fDateValue, true}, {"jet_timevalue", 2, fTimeValue, true},
    {"jet_format", -1, fFormat, true},   {"jet_left", 2, fLeft, true},        {"jet_right", 2, fRight, true},
    {"jet_mid", -1, fMid, true},         {"jet_len", 1, fLen, true},          {"jet_instr", 4, fInStr, true},
    {"jet_ucase", 1, fUCase, true},      {"jet_lcase", 1, fLCase, true},      {"jet_replace", 6, fReplace, true},
    {"jet_space", 1, fSpace, true},      {"jet_string", 2, fString, true},    {"jet_chr", 1, fChr, true},
    {"jet_asc", 1, fAsc, true},          {"jet_strcomp", 3, fStrComp, true},  {"jet_belegvergleich", 2, fBelegvergleich, true},  {"jet_amp", -1, fAmp, true},
    {"jet_plus", 2, fPlus, true},        {"jet_like", 2, fLike, true},        {"jet_year", 1, fYear, true},
    {"jet_month", 1, fMonth, true},      {"jet_day", 1, fDay, true},          {"jet_hour", 1, fHour, true},
    {"jet_minute", 1, fMinute, true},    {"jet_second", 1, fSecond, true},    {"jet_weekday", 2, fWeekday, true},
    {"jet_datepart", 4, fDatePart, true}, {"jet_dateserial", 3, fDateSerial, true}, {"jet_timeserial", 3, fTimeSerial, true},
    {"jet_dateadd", 3, fDateAdd, true},  {"jet_datediff", 5, fDateDiff, true}, {"jet_date", 0, fDate, false},
    {"jet_now", 0, fNow, false},         {"jet_time", 0, fTime, false},       {"jet_abs", 1, fAbs, true},
    {"jet_int", 1, fInt, true},          {"jet_fix", 1, fFix, true},          {"jet_sgn", 1, fSgn, true},
    {"jet_round", 2, fRound, true},      {"jet_round_roh", 2, fRoundRoh, true}, {"jet_sqr", 1, fSqr, true},
    {"jet_exp", 1, fExp, true},          {"jet_log", 1, fLog, true},          {"jet_pow", 2, fPow, true},
    {"jet_intdiv", 2, fIntDiv, true},    {"jet_mod", 2, fMod, true},
};

}  // namespace

void FunktionenRegistrieren(sqlite3* db) {
    for (const auto& e : skalare) {
        // Deterministic lets SQLite compute a call with constant arguments once and reuse it, and
        // allows it in places such as index expressions. For the clock functions that promise
        // would be false.
        int flags = SQLITE_UTF8 | (e.deterministisch ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, e.name, e.n, flags, nullptr, e.f, nullptr, nullptr, nullptr);
    }
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "jet_summe", 1, flags, nullptr, nullptr, summeSchritt, summeEnde, nullptr);
    sqlite3_create_function_v2(db, "jet_first", 1, flags, nullptr, nullptr, ersterSchritt, merkerEnde, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, flags, nullptr, nullptr, letzterSchritt, merkerEnde, nullptr);
    // The four spread functions collect the same state and differ only in the closing step: the
    // first switch divides by n - 1, the second takes the root.
    sqlite3_create_function_v2(db, "jet_stdev", 1, flags, nullptr, nullptr, streuungSchritt, streuungEnde<true, true>, nullptr);
    sqlite3_create_function_v2(db, "jet_stdevp", 1, flags, nullptr, nullptr, streuungSchritt, streuungEnde<false, true>, nullptr);
    sqlite3_create_function_v2(db, "jet_var", 1, flags, nullptr, nullptr, streuungSchritt, streuungEnde<true, false>, nullptr);
    sqlite3_create_function_v2(db, "jet_varp", 1, flags, nullptr, nullptr, streuungSchritt, streuungEnde<false, false>, nullptr);
}

// The counterpart of fehlerSetzen: "[Jet 13] abc" gives 13 and "abc". Any other message returns
// false and leaves both outputs untouched. Either output may be null when it is not wanted.
bool FunktionsfehlerLesen(const char* meldung, long* nummer, QString* text) {
    if (!meldung || std::strncmp(meldung, "[Jet ", 5) != 0) return false;
    char* ende = nullptr;
    long n = std::strtol(meldung + 5, &ende, 10);
    // The number must end right at the bracket; only then is the rest taken as the text, without
    // the blank that follows it.
    if (!ende || *ende != ']') return false;
    if (nummer) *nummer = n;
    if (text) *text = QString::fromUtf8(ende + 1).trimmed();
    return true;
}

}  // namespace dao::jet
