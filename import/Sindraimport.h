#pragma once

// Sindra's cash-sale invoices as bookings of the active client. Sindra's
// file is only read; which invoices were imported is kept in the client's
// table SindraImporte (IdentNr and VorgangsDatum), each mark written with its
// booking.

#include <QString>
#include <QStringList>

#include "platform/dao/Dao.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Fehler.h"

namespace sindra {

// The columns of the invoice list (rows from 1).
enum Spalte : long { spKundenNr = 0, spIdentNr, spVom, spBrutto, spNetto, spExport, spTaldrinImport, AnzahlSpalten };
QString Spaltenname(long spalte);

// The query on Rechnungsbuch: the invoices of the year, the customer bounds
// (when not empty) compared as text, each as a literal with its quotes
// doubled; with offen only those Sindra has not exported itself.
QString Listenabfrage(bool offen, int16_t jahr, const QString& vonKunde, const QString& bisKunde);

// The invoices of the booking year into liste: with importiert those that
// have a mark, else those without a mark and with Export False. Throws
// vb::Fehler when the query fails.
void VorgaengeLesen(dao::Database& rechnungsbuch, bool importiert, const QString& vonKunde, const QString& bisKunde,
                    ui::TabellenArray& liste);

struct Konten {
    QString finanz, erloes, ust, erloesFrei;
};

struct Ergebnis {
    long erzeugt = 0;
    long gesperrt = 0;        // invoices in a locked month
    long schonGebucht = 0;    // marked meanwhile (another station)
    QStringList ohneSumme;    // IdentNr of invoices with a Null total
    bool festgeschrieben = false;
    QString fehlerRechnung;   // the invoice the run failed at
    vb::ErrObjekt fehler;
};

// One booking per listed invoice, its row, its mark and its posting in one
// transaction with the whole run: a failure rolls everything back. With
// belegHoch each booking takes the next number of the current voucher cycle.
Ergebnis Buchen(const ui::TabellenArray& liste, const Konten& konten, bool belegHoch);

// The marks of the listed invoices deleted, in one transaction.
bool Zuruecksetzen(const ui::TabellenArray& liste, vb::ErrObjekt* fehler = nullptr);

// The closing message of a run.
QString Meldetext(const Ergebnis& e);

}  // namespace sindra
