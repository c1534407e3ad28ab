#pragma once

// The two modes of ReportAusgeben that print every record as a document of
// its own with a table of sub-records: the account sheet (also the cash
// book; each record an account, the table its bookings) and the invoice
// (each record an invoice header, the table its lines). Page variables,
// carry-overs and balances follow the table over its pages; each document
// starts again at page 1.

#include <QString>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Currency.h"
#include "reports/ReportAusgabe.h"

struct Rechnungsbuchungszeile;
struct UStKuerzelEintrag;

// The steps of both modes at the three places of ReportAusgeben; the
// output's default.
ReportSonderschritte ReportModiDerAusgabe();

// The database the bookings of account sheets come from: the linked one
// while the direct link is on, else the client's.
dao::Database& KontoblattDatenbank();
// The condition that selects an account's bookings: the account in one of
// its three roles, under the direct link a split booking through one of its
// split lines instead.
QString KontoblattKontobedingung(const QString& konto);
// The booking query of one account, with the sheet's condition, grouping
// and order from ReportEinstellung.
QString KontoblattAbfrage(const QString& konto, const QString& kontobedingung, bool monatlich);
// The fields of an account's booking query without reading a row.
QString KontoblattStrukturabfrage(bool monatlich);

// The VAT lines of an invoice's totals: one per rate (rising) with its net
// base and its VAT, the VAT of lines with an unknown code in one line
// without a rate (Satz 0). The invoice mode hands them to the project as
// Rechnung.UStSätze and Rechnung.USt<n>Satz/Netto/Betrag, n = 1..4.
struct RechnungsSteuerzeile {
    vb::Currency Satz, Netto, USt;
};
constexpr int RechnungsSteuerzeilenHoechstens = 4;
std::vector<RechnungsSteuerzeile> RechnungsSteuerzeilen(const std::vector<Rechnungsbuchungszeile>& zeilen,
                                                       const std::vector<UStKuerzelEintrag>& liste);

// The message when a document's sub-records cannot be read.
QString UnterdatenFehlermeldung(bool rechnung, const QString& schluessel, int nummer, const QString& text);
