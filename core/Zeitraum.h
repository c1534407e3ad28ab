#pragma once

#include <array>

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/vb/Variant.h"

// Periods of the booking year, the fiscal-year bounds, the month locks and
// the check every booking date passes before a booking is saved. All of them
// work on the active client (AktiverMandant()).
//
// Period codes: 0 the whole booking year; 1..12 that month; 13..16 the first
// to fourth quarter; 17 a free range the calling window keeps itself.
//
// The fiscal year is the calendar year of AktuellesBuchungsjahr. A client
// with AbweichendesGeschaeftsjahr set and a GeschaeftsjahrStartmonat of 2..12
// has its fiscal year from the first of that month on, for twelve months;
// the quarters then count from that month and a month code names that
// month within the fiscal year.

// Sets ZeitraumBeginn and ZeitraumEnde for the codes 0..16; any other code
// leaves both unchanged (17 is the window's own range).
void ZeitraumSetzen(int16_t code);
// 1 January to 31 December of any year.
void JahreszeitraumSetzen(int16_t jahr);

// "Jahr 2024", "Januar" / "Jan", "1. Quartal"; "" for other codes.
QString ZeitraumText(int16_t code, bool langform);

// The entries of a period list: "Jahr " & year, the 16 long texts (with a
// blank and the code when mitNummer), "<Von/Bis-Datum>" when mitBereich. The
// position of an entry is its code. jahr 0: the booking year. vorwahl gets the
// code to preselect: AktuellerZeitraum (17 gives 0), or today's month when
// that is negative.
QStringList ZeitraumListe(bool mitNummer, bool mitBereich, int16_t jahr, int16_t& vorwahl);

// Fills a combo box or list (anything with addItem/AddItem and
// setCurrentIndex/setCurrentRow/ListIndex) with ZeitraumListe and selects the
// preselected code, which is also returned in code.
template <class Liste>
void ZeitraumListeFuellen(int16_t& code, Liste& liste, bool mitNummer, bool mitBereich, int16_t jahr = 0) {
    const QStringList eintraege = ZeitraumListe(mitNummer, mitBereich, jahr, code);
    for (const QString& e : eintraege) {
        if constexpr (requires { liste.AddItem(e); })
            liste.AddItem(e);
        else
            liste.addItem(e);
    }
    if constexpr (requires { liste.setCurrentIndex(int(code)); })
        liste.setCurrentIndex(code);
    else if constexpr (requires { liste.setCurrentRow(int(code)); })
        liste.setCurrentRow(code);
    else
        liste.ListIndex = code;
}

// Sets GeschaeftsjahrBeginn and GeschaeftsjahrEnde and reads the month locks
// of AktuellesBuchungsjahr from the setting "MonatSperre" & year: twelve
// fields each followed by ";", a field whose leading number is 1 locks its
// month (field 1 = January). Missing or unreadable: nothing locked.
void MonatssperrenLaden();
// The twelve month locks of any year, by the same rule (True = locked).
std::array<bool, 12> MonatssperrenDesJahres(int jahr);

// True when the date may be booked: it is a date (or a text that reads as
// one), lies in the fiscal year (the time does not count) and its month is
// not locked. Locks are read anew on every call, so that a lock set on
// another workstation counts at once. With meldung the refusal is shown.
bool BuchungsdatumPruefen(const vb::Variant& datum, bool meldung);

// The month's number within the fiscal year (the month itself for a fiscal
// year from January).
int16_t GeschaeftsmonatErmitteln(int16_t monat);
// The booking year a date belongs to (its calendar year for a fiscal year
// from January; else the year in which its fiscal year began).
int16_t GeschaeftsjahrErmitteln(double datum);
