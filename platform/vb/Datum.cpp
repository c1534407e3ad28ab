/*
 * Converts between calendar dates and OLE day numbers and builds the VB date functions on top.
 * Calendar work runs on whole day numbers through TagNummer and TagAusNummer. Date values are
 * split into day and seconds, changed as integers and joined again by oleAus or
 * DatumZusammensetzen, which check the range. The split matters because below day 0 the fraction
 * runs away from zero, so adding to the double directly would move the time the wrong way. Date
 * and Now share the clock that UhrSetzen installs, read through JetztZeit.
 */
#include "platform/vb/Datum.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace vb {

namespace {
constexpr int64_t TagNull1970 = -25569;  // 1970-01-01 as OLE day number is 25569
}

bool IstSchaltjahr(int jahr) { return (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0; }

int TageImMonat(int jahr, int monat) {
    static const int tage[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (monat < 1 || monat > 12) return 0;
    return monat == 2 && IstSchaltjahr(jahr) ? 29 : tage[monat - 1];
}

bool DatumGueltig(int jahr, int monat, int tag) {
    return jahr >= 100 && jahr <= 9999 && monat >= 1 && monat <= 12 && tag >= 1 && tag <= TageImMonat(jahr, monat);
}

int64_t TagNummer(int jahr, int monat, int tag) {
    // Days from civil (H. Hinnant), shifted to the OLE epoch.
    int64_t y = jahr - (monat <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // The year is counted from March, which puts the leap day last, so the month offsets need no
    // leap-year case: March gives 0, April 31, May 61.
    int64_t doy = (153 * (monat + (monat > 2 ? -3 : 9)) + 2) / 5 + tag - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // TagNull1970 is negative, so subtracting it adds 25569.
    return era * 146097 + doe - 719468 - TagNull1970;
}

void TagAusNummer(int64_t nummer, int& jahr, int& monat, int& tag) {
    int64_t z = nummer + TagNull1970 + 719468;
    // C++ division cuts toward zero; the shift by 146096 makes it round down, so doe stays in
    // 0..146096 for negative z too.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    tag = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so 10 and 11 are January and February, which belong to the next
    // calendar year.
    monat = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    jahr = static_cast<int>(yoe + era * 400 + (monat <= 2 ? 1 : 0));
}

DatumTeile DatumZerlegen(double ole) {
    DatumTeile t;
    // A non-finite value gives the defaults of DatumTeile, 1899-12-30 00:00:00, where zerlegen
    // raises an error.
    if (!std::isfinite(ole)) return t;
    double ganz = std::trunc(ole);
    int64_t tage = static_cast<int64_t>(ganz);
    int64_t sek = std::llround(std::fabs(ole - ganz) * 86400.0);
    // Rounding can reach a full day: 1.999999 has 86399.9 seconds, which round to 86400 and become
    // day 2, 00:00:00.
    if (sek >= 86400) { sek -= 86400; ++tage; }
    TagAusNummer(tage, t.jahr, t.monat, t.tag);
    t.stunde = static_cast<int>(sek / 3600);
    t.minute = static_cast<int>(sek / 60 % 60);
    t.sekunde = static_cast<int>(sek % 60);
    return t;
}

double DatumZusammensetzen(int jahr, int monat, int tag, int stunde, int minute, int sekunde) {
    int64_t n = TagNummer(jahr, monat, tag);
    double zeit = (stunde * 3600.0 + minute * 60.0 + sekunde) / 86400.0;
    // Below day 0 the time is subtracted: day -1 at 06:00 gives -1.25, which DatumZerlegen reads
    // back as the same moment.
    double ole = n >= 0 ? static_cast<double>(n) + zeit : static_cast<double>(n) - zeit;
    if (!DatumImBereich(ole)) FehlerAusloesen(vbUeberlauf);
    return ole;
}

namespace {
std::function<QDateTime()>& uhr() {
    static std::function<QDateTime()> u;
    return u;
}
}  // namespace

void UhrSetzen(std::function<QDateTime()> u) { uhr() = std::move(u); }

QDateTime JetztZeit() {
    if (uhr()) return uhr()();
    // Qt reads the time zone anew on every call (a stat of the zone file);
    // within one second the local time to the second is the same.
    struct Merker {
        int64_t sekunde = INT64_MIN;
        QDateTime wert;
    };
    // Each thread keeps its own value, so the cache needs no lock. INT64_MIN matches no real
    // second, so the first call fills it. An installed clock returns before this point and is not
    // cached.
    thread_local Merker m;
    const int64_t jetzt = QDateTime::currentSecsSinceEpoch();
    if (jetzt != m.sekunde) {
        m.wert = QDateTime::fromSecsSinceEpoch(jetzt);
        m.sekunde = jetzt;
    }
    return m.wert;
}

double Date() {
    QDate d = JetztZeit().date();
    return static_cast<double>(TagNummer(d.year(), d.month(), d.day()));
}

double Now() {
    // The clock is read once, so date and time cannot come from different sides of midnight.
    QDateTime j = JetztZeit();
    QTime t = j.time();
    return DatumZusammensetzen(j.date().year(), j.date().month(), j.date().day(), t.hour(), t.minute(), t.second());
}

// The lower bound leaves room for the times of the first day, which run down to about
// -657434.999988 at 23:59:59; the slack at the top absorbs rounding in the double.
bool DatumImBereich(double ole) { return std::isfinite(ole) && ole >= MinDatum - 0.99999 && ole < MaxDatum + 1e-9; }

namespace {

// A day number and the seconds into that day, the time rounded to the second.
struct Zeitpunkt {
    int64_t tag;
    int64_t sek;
    int64_t linear() const { return tag * 86400 + sek; }
};

Zeitpunkt zerlegen(double ole) {
    if (!std::isfinite(ole)) FehlerAusloesen(vbUngueltigerAufruf);
    double ganz = std::trunc(ole);
    Zeitpunkt z{static_cast<int64_t>(ganz), std::llround(std::fabs(ole - ganz) * 86400.0)};
    if (z.sek >= 86400) { z.sek -= 86400; ++z.tag; }
    return z;
}

// Division that rounds down, where C++ cuts toward zero: abrunden(-1, 12) is -1, so month index -1
// falls into the year before.
int64_t abrunden(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

double oleAus(int64_t tag, int64_t sek, long fehler = vbUngueltigerAufruf) {
    double zeit = static_cast<double>(sek) / 86400.0;
    double ole = tag >= 0 ? static_cast<double>(tag) + zeit : static_cast<double>(tag) - zeit;
    if (!DatumImBereich(ole)) FehlerAusloesen(fehler);
    return ole;
}

// Inverse of Zeitpunkt::linear. -64800 gives day -1 and 21600 seconds, so -1.25; rounding the day
// down keeps the seconds from going negative.
double oleAusLinear(int64_t linear, long fehler = vbUngueltigerAufruf) {
    int64_t tag = abrunden(linear, 86400);
    return oleAus(tag, linear - tag * 86400, fehler);
}

// Day 0 is a Saturday and gives 7. Adding 13 keeps the sum positive when tag % 7 is as low as -6.
int wochentagSonntag(int64_t tag) { return static_cast<int>(((tag % 7) + 13) % 7) + 1; }

int ersterTag(int erster) {
    if (erster == vbUseSystemDayOfWeek) return vbMonday;
    if (erster < vbSunday || erster > vbSaturday) FehlerAusloesen(vbUngueltigerAufruf);
    return erster;
}

int wochentag(int64_t tag, int erster) { return (wochentagSonntag(tag) - ersterTag(erster) + 7) % 7 + 1; }

int64_t wochenAnfang(int64_t tag, int erster) { return tag - (wochentag(tag, erster) - 1); }

// Returns the day number on which week 1 starts, which may lie in the December before. 1 January
// 2021 is a Friday, so with Monday weeks davor is 4, only three days of that week fall in the new
// year, and week 1 starts on 4 January.
int64_t ersteWocheAnfang(int jahr, int erster, int regel) {
    int64_t neujahr = TagNummer(jahr, 1, 1);
    int64_t anfang = wochenAnfang(neujahr, erster);
    int64_t davor = neujahr - anfang;  // days of that week still in the old year
    if (regel == vbFirstFourDays && davor >= 4) anfang += 7;
    if (regel == vbFirstFullWeek && davor > 0) anfang += 7;
    return anfang;
}

// Days around New Year can belong to a neighbouring year's count. With four-day weeks from Monday,
// 1 January 2021 lies before that year's week 1, so counting starts at 30 December 2019 and gives
// 364 / 7 + 1 = 53. vbFirstJan1 skips this step, so late December keeps its high week number.
int kalenderwoche(int64_t tag, int erster, int regel) {
    if (regel == vbUseSystem) regel = vbFirstFourDays;
    if (regel < vbFirstJan1 || regel > vbFirstFullWeek) FehlerAusloesen(vbUngueltigerAufruf);
    int j, m, t;
    TagAusNummer(tag, j, m, t);
    int64_t anfang = ersteWocheAnfang(j, erster, regel);
    if (regel != vbFirstJan1) {
        if (tag < anfang) anfang = ersteWocheAnfang(j - 1, erster, regel);
        else if (tag >= ersteWocheAnfang(j + 1, erster, regel)) return 1;
    }
    return static_cast<int>((wochenAnfang(tag, erster) - anfang) / 7 + 1);
}

enum class Intervall { Jahr, Quartal, Monat, TagImJahr, Tag, Wochentag, Woche, Stunde, Minute, Sekunde };

Intervall intervallAus(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"yyyy") return Intervall::Jahr;
    if (t == u"q") return Intervall::Quartal;
    if (t == u"m") return Intervall::Monat;
    if (t == u"y") return Intervall::TagImJahr;
    if (t == u"d") return Intervall::Tag;
    if (t == u"w") return Intervall::Wochentag;
    if (t == u"ww") return Intervall::Woche;
    if (t == u"h") return Intervall::Stunde;
    if (t == u"n") return Intervall::Minute;
    if (t == u"s") return Intervall::Sekunde;
    FehlerAusloesen(vbUngueltigerAufruf);
}

}  // namespace

double DateSerial(int jahr, int monat, int tag) {
    int64_t j = jahr;
    // Short years are widened before the month carry, so year 99 with month 13 becomes 1999 and
    // then January 2000.
    if (j >= 0 && j < 30) j += 2000;
    else if (j >= 30 && j < 100) j += 1900;
    int64_t m = static_cast<int64_t>(monat) - 1;
    j += abrunden(m, 12);
    m -= abrunden(m, 12) * 12;
    if (j < 100 || j > 9999) FehlerAusloesen(vbUngueltigerAufruf);
    // The day is an offset from the first of the month, so any int works; oleAus then checks the
    // range of the final date.
    int64_t n = TagNummer(static_cast<int>(j), static_cast<int>(m) + 1, 1) + (static_cast<int64_t>(tag) - 1);
    return oleAus(n, 0);
}

double TimeSerial(int stunde, int minute, int sekunde) {
    int64_t linear = static_cast<int64_t>(stunde) * 3600 + static_cast<int64_t>(minute) * 60 + sekunde;
    return oleAusLinear(linear);
}

double DateValue(const QString& text) {
    double d;
    if (!TextAlsDatum(text, d)) FehlerAusloesen(vbTypenUnvertraeglich);
    return std::trunc(d);
}

double TimeValue(const QString& text) {
    double d;
    if (!TextAlsDatum(text, d)) FehlerAusloesen(vbTypenUnvertraeglich);
    // fabs is needed below day 0: -1.25 leaves -0.25, while its time of day is 06:00, that is
    // 0.25.
    return std::fabs(d - std::trunc(d));
}

int Year(double d) { return DatumZerlegen(d).jahr; }
int Month(double d) { return DatumZerlegen(d).monat; }
int Day(double d) { return DatumZerlegen(d).tag; }
// From here on zerlegen raises error 5 for a non-finite value, where Year, Month and Day return
// the parts of 1899-12-30. Both splits round to the second alike, so a value just before midnight
// shows the next day and hour 0.
int Hour(double d) { return static_cast<int>(zerlegen(d).sek / 3600); }
int Minute(double d) { return static_cast<int>(zerlegen(d).sek / 60 % 60); }
int Second(double d) { return static_cast<int>(zerlegen(d).sek % 60); }
int Weekday(double d, int erster) { return wochentag(zerlegen(d).tag, erster); }
int Kalenderwoche(double d, int erster, int ersteWoche) { return kalenderwoche(zerlegen(d).tag, erster, ersteWoche); }

double DateAdd(const QString& intervall, double anzahl, double datum) {
    Intervall iv = intervallAus(intervall);
    // The limit keeps the products and sums below within int64.
    if (!std::isfinite(anzahl) || std::fabs(anzahl) > 1e9) FehlerAusloesen(vbUngueltigerAufruf);
    int64_t n = static_cast<int64_t>(std::trunc(anzahl));
    Zeitpunkt z = zerlegen(datum);
    auto monate = [&](int64_t plus) {
        int j, m, t;
        TagAusNummer(z.tag, j, m, t);
        // Counts months from year 0, so carries need no special case: November 2023 plus 3 is
        // 24289, which is year 2024 and rest 1, February.
        int64_t mm = static_cast<int64_t>(j) * 12 + (m - 1) + plus;
        int64_t nj = abrunden(mm, 12);
        int nm = static_cast<int>(mm - nj * 12) + 1;
        if (nj < 100 || nj > 9999) FehlerAusloesen(vbUngueltigerAufruf);
        int nt = std::min(t, TageImMonat(static_cast<int>(nj), nm));
        return oleAus(TagNummer(static_cast<int>(nj), nm, nt), z.sek);
    };
    switch (iv) {
    case Intervall::Jahr: return monate(n * 12);
    case Intervall::Quartal: return monate(n * 3);
    case Intervall::Monat: return monate(n);
    case Intervall::TagImJahr: case Intervall::Tag: case Intervall::Wochentag: return oleAus(z.tag + n, z.sek);
    case Intervall::Woche: return oleAus(z.tag + 7 * n, z.sek);
    case Intervall::Stunde: return oleAusLinear(z.linear() + n * 3600);
    case Intervall::Minute: return oleAusLinear(z.linear() + n * 60);
    case Intervall::Sekunde: return oleAusLinear(z.linear() + n);
    }
    FehlerAusloesen(vbUngueltigerAufruf);
}

int64_t DateDiff(const QString& intervall, double datum1, double datum2, int erster, int ersteWoche) {
    Intervall iv = intervallAus(intervall);
    if (ersteWoche < vbUseSystem || ersteWoche > vbFirstFullWeek) FehlerAusloesen(vbUngueltigerAufruf);
    Zeitpunkt a = zerlegen(datum1), b = zerlegen(datum2);
    int ja, ma, ta, jb, mb, tb;
    TagAusNummer(a.tag, ja, ma, ta);
    TagAusNummer(b.tag, jb, mb, tb);
    switch (iv) {
    case Intervall::Jahr: return jb - ja;
    case Intervall::Quartal: return (jb * 4 + (mb - 1) / 3) - (ja * 4 + (ma - 1) / 3);
    case Intervall::Monat: return (jb * 12 + mb) - (ja * 12 + ma);
    case Intervall::TagImJahr: case Intervall::Tag: return b.tag - a.tag;
    // Whole weeks, cut toward zero: 13 days give 1, -13 give -1.
    case Intervall::Wochentag: return (b.tag - a.tag) / 7;
    // Compares the starts of the two weeks: with vbSunday, a Saturday and the day after give 1.
    // ersteWoche is checked above but does not affect the count.
    case Intervall::Woche: return (wochenAnfang(b.tag, erster) - wochenAnfang(a.tag, erster)) / 7;
    // Rounding each side down first counts the full hours crossed, so 10:59 to 11:01 gives 1.
    case Intervall::Stunde: return abrunden(b.linear(), 3600) - abrunden(a.linear(), 3600);
    case Intervall::Minute: return abrunden(b.linear(), 60) - abrunden(a.linear(), 60);
    case Intervall::Sekunde: return b.linear() - a.linear();
    }
    FehlerAusloesen(vbUngueltigerAufruf);
}

int DatePart(const QString& intervall, double datum, int erster, int ersteWoche) {
    Intervall iv = intervallAus(intervall);
    Zeitpunkt z = zerlegen(datum);
    int j, m, t;
    TagAusNummer(z.tag, j, m, t);
    switch (iv) {
    case Intervall::Jahr: return j;
    case Intervall::Quartal: return (m - 1) / 3 + 1;
    case Intervall::Monat: return m;
    case Intervall::TagImJahr: return static_cast<int>(z.tag - TagNummer(j, 1, 1) + 1);
    case Intervall::Tag: return t;
    case Intervall::Wochentag: return wochentag(z.tag, erster);
    case Intervall::Woche: return kalenderwoche(z.tag, erster, ersteWoche);
    case Intervall::Stunde: return static_cast<int>(z.sek / 3600);
    case Intervall::Minute: return static_cast<int>(z.sek / 60 % 60);
    case Intervall::Sekunde: return static_cast<int>(z.sek % 60);
    }
    FehlerAusloesen(vbUngueltigerAufruf);
}

QString MonthName(int monat, bool abgekuerzt) {
    static const char16_t* const lang[12] = {u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni",
                                             u"Juli", u"August", u"September", u"Oktober", u"November", u"Dezember"};
    static const char16_t* const kurz[12] = {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun",
                                             u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
    if (monat < 1 || monat > 12) FehlerAusloesen(vbUngueltigerAufruf);
    return QString::fromUtf16(abgekuerzt ? kurz[monat - 1] : lang[monat - 1]);
}

QString WeekdayName(int wochentag, bool abgekuerzt, int erster) {
    static const char16_t* const lang[7] = {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch",
                                            u"Donnerstag", u"Freitag", u"Samstag"};
    static const char16_t* const kurz[7] = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};
    if (wochentag < 1 || wochentag > 7) FehlerAusloesen(vbUngueltigerAufruf);
    // Shifts the number into the Sunday-based table: with Monday first, 1 gives index 1, Montag,
    // and 7 wraps to 0, Sonntag.
    int i = (wochentag - 1 + ersterTag(erster) - 1) % 7;
    return QString::fromUtf16(abgekuerzt ? kurz[i] : lang[i]);
}

double ausQDate(const QDate& d) {
    if (!d.isValid()) FehlerAusloesen(vbTypenUnvertraeglich);
    // A year outside 100..9999 raises vbUeberlauf here, not the error 5 that oleAus uses by
    // default.
    return oleAus(TagNummer(d.year(), d.month(), d.day()), 0, vbUeberlauf);
}

double ausQDateTime(const QDateTime& d) {
    if (!d.isValid()) FehlerAusloesen(vbTypenUnvertraeglich);
    QTime t = d.time();
    return oleAus(TagNummer(d.date().year(), d.date().month(), d.date().day()),
                  t.hour() * 3600 + t.minute() * 60 + t.second(), vbUeberlauf);
}

QDate alsQDate(double datum) {
    DatumTeile t = DatumZerlegen(datum);
    return QDate(t.jahr, t.monat, t.tag);
}

QDateTime alsQDateTime(double datum) {
    DatumTeile t = DatumZerlegen(datum);
    return QDateTime(QDate(t.jahr, t.monat, t.tag), QTime(t.stunde, t.minute, t.sekunde));
}

}  // namespace vb
