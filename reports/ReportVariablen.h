#pragma once

// The standard variables every kind of report prints: the client's data, the
// report date, the output currency, the evaluated months or dates and the
// invoice page counters. Each producer only appends to the caller's array.

#include <QDate>
#include <QString>

#include "reports/ReportEinstellungen.h"

// The report date ("Allgemeines.AusgabeReportDatum"): today when the program
// starts; the report dialog changes it.
extern QDate AusgabeReportDatum;

void MandantVariablenSetzen(ReportVariablen& v);
void WaehrungVariablenSetzen(ReportVariablen& v);
void MonatsbereichVariablenSetzen(ReportVariablen& v, int16_t Jahr, int16_t VonMonat, int16_t BisMonat,
                                  const QString& VonMonatText, const QString& BisMonatText);
// Zeitraum, the period code, is not used.
void DatumsbereichVariablenSetzen(ReportVariablen& v, const vb::Variant& VonDatum, const vb::Variant& BisDatum,
                                  int16_t Zeitraum, const QString& ZeitraumText);
void RechnungSeitenVariablenAnhaengen(ReportVariablen& v);
