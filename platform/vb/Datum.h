#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <functional>

namespace vb {

// Dates are OLE day numbers: day 0 = 1899-12-30, the fraction is the time of
// day. Before day 0 the fraction still counts forward in the day, away from
// zero: -1.25 is 1899-12-29 06:00.
constexpr double MinDatum = -657434.0;          // 01.01.0100
constexpr double MaxDatum = 2958465.999988426;  // 31.12.9999 23:59:59

struct DatumTeile {
    int jahr = 1899, monat = 12, tag = 30;
    int stunde = 0, minute = 0, sekunde = 0;
};

// Calendar arithmetic (proleptic Gregorian).
bool IstSchaltjahr(int jahr);
int TageImMonat(int jahr, int monat);
bool DatumGueltig(int jahr, int monat, int tag);
// Day number of a valid calendar date (no range check).
int64_t TagNummer(int jahr, int monat, int tag);
void TagAusNummer(int64_t nummer, int& jahr, int& monat, int& tag);

// Splits a day number; the time is rounded to the nearest second.
DatumTeile DatumZerlegen(double ole);
// Joins date and time; throws Überlauf outside 100..9999.
double DatumZusammensetzen(int jahr, int monat, int tag, int stunde = 0, int minute = 0, int sekunde = 0);
bool DatumImBereich(double ole);

// First day of the week and first week of the year, as VB numbers them.
// "System" means the German settings: Monday and the first four-day week.
enum WochenBeginn : int {
    vbUseSystemDayOfWeek = 0, vbSunday = 1, vbMonday, vbTuesday, vbWednesday, vbThursday, vbFriday, vbSaturday,
};
enum JahresBeginn : int { vbUseSystem = 0, vbFirstJan1 = 1, vbFirstFourDays = 2, vbFirstFullWeek = 3 };

// DateSerial with VB's overflow rules: month 13 is January of the next year,
// day 0 the last day of the previous month; years 0..29 are 2000..2029 and
// 30..99 are 1930..1999. Outside 100..9999 it raises error 5.
double DateSerial(int jahr, int monat, int tag);
// TimeSerial: hours, minutes and seconds overflow into each other and into days.
double TimeSerial(int stunde, int minute, int sekunde);
// The date part and the time part of a text (error 13 when it is none).
double DateValue(const QString& text);
double TimeValue(const QString& text);

int Year(double datum);
int Month(double datum);
int Day(double datum);
int Hour(double datum);
int Minute(double datum);
int Second(double datum);
// 1..7 counted from erster (vbSunday: Sunday = 1).
int Weekday(double datum, int erster = vbSunday);

// Intervals: "yyyy" "q" "m" "y" "d" "w" "ww" "h" "n" "s" (case does not
// count). A wrong interval or a result outside 100..9999 raises error 5.
// DateAdd adds whole intervals (the count is truncated); months keep the day
// where the target month has it, else its last day.
double DateAdd(const QString& intervall, double anzahl, double datum);
// Counts interval boundaries between the two dates ("ww": the first days of
// the week after datum1 up to datum2; "w": whole weeks).
int64_t DateDiff(const QString& intervall, double datum1, double datum2, int erster = vbSunday,
                 int ersteWoche = vbFirstJan1);
int DatePart(const QString& intervall, double datum, int erster = vbSunday, int ersteWoche = vbFirstJan1);
// The week of the year; with vbFirstFourDays and Monday it is the ISO week
// (late December days of the next year's first week give 1).
int Kalenderwoche(double datum, int erster = vbSunday, int ersteWoche = vbFirstJan1);

// German names: "Januar" / "Jan", "Sonntag" / "So".
QString MonthName(int monat, bool abgekuerzt = false);
QString WeekdayName(int wochentag, bool abgekuerzt = false, int erster = vbSunday);

// Qt conversions (local time; an invalid QDate raises error 13).
double ausQDate(const QDate& d);
double ausQDateTime(const QDateTime& d);
QDate alsQDate(double datum);
QDateTime alsQDateTime(double datum);

// The clock behind Date() and Now(); tests install their own. An empty
// function restores the system clock.
void UhrSetzen(std::function<QDateTime()> uhr);
QDateTime JetztZeit();
double Date();  // today, no time
double Now();   // today with the time to the second

}  // namespace vb
