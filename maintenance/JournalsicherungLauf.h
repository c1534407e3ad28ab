#pragma once

// The journal backup and restore: a selection of the active client's
// bookings copied into a file of their own (our database format), and the
// bookings of a date range put back from such a file, on request after
// deleting that range, with the booking year reposted. The restore is one
// transaction: all of it or nothing.

#include <QString>
#include <vector>

#include "framework/Suchbedingung.h"
#include "platform/vb/Variant.h"

// The parts of the selection the window supplies.
struct Journalauswahl {
    bool leereListe = false;    // restore mode before the first activation
    QString suchsql;            // the search dialog's condition
    QString vorlageSql;         // the chosen saved search's condition
    bool belegnummerAktiv = false;
    QString belegnummer;        // "10", "10-", "-20", "10-20"
    vb::Variant von, bis;       // dates, or Null/Empty for none
};

// The backup file's path from the stored setting: "JOUR0001.MDB" when none
// is stored; a bare name, or a folder relative to nothing here (a stored
// Windows path, read with either separator), goes below the documents
// folder, never into the program folder.
QString JournalSicherungspfad(const QString& gespeichert);
// A chosen file name with ".MDB" appended when it has no dot or does not
// end in ".MDB" (in any case).
QString MitSicherungsendung(const QString& pfad);

// The fields a condition from outside may name: the journal's columns.
std::vector<Suchfeld> JournalSuchfelder();

// Whether a date field holds a day the selection can use (a date, or a
// number or text that converts to one).
bool JournalDatumGueltig(const vb::Variant& v);

// The voucher-number part, "" when it yields none.
QString BelegnummernBedingung(const QString& eingabe);

// The selection condition, its parts in brackets joined by " AND "; ""
// without restriction. A search text or saved search that is not one
// expression over the journal's fields is left out, with the framework's
// message when melden is set. The dates count whole days.
QString JournalAuswahlbedingung(const Journalauswahl& a, bool melden = true);

// The backup of the selection into pfad: a new file (neuErzeugen, or when
// none exists) or rows appended to the file's Journal. A new file is built
// beside the old one and replaces it only when complete. While other
// stations have the client open, the rows come from a consistent copy.
// True when the rows were stored.
bool JournalSichern(const QString& pfad, bool neuErzeugen, const QString& bedingung);

// The restore of the bookings from von to bis (whole days) out of pfad:
// with vorherLoeschen the client's bookings of the range go first, each with
// its deletion copy in the history; the file's rows come back as new
// bookings; the booking year is posted anew. One transaction; refused before
// any change while another station has the client open or, with deletion,
// while the range holds a booking of a locked month. titel is the
// confirmation's title, vonText and bisText the dates as the window shows
// them. True when it ran to its end.
bool JournalZuruecksichern(const QString& pfad, bool vorherLoeschen, double von, double bis, const QString& titel,
                           const QString& vonText, const QString& bisText);
