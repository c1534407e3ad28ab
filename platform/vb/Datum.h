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

// The clock behind Date() and Now(); tests install their own. An empty
// function restores the system clock.
void UhrSetzen(std::function<QDateTime()> uhr);
QDateTime JetztZeit();
double Date();  // today, no time
double Now();   // today with the time to the second

}  // namespace vb
