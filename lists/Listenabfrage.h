#pragma once

// The list window's statement as a function of its state: the conditions of
// the selection panel, the search, the filter row and the saved search, the
// groupings of journal, invoices and cash report, the sort. Nothing here
// touches a control, so the statement of any window state can be built and
// checked without the window.

#include <QString>
#include <cstdint>
#include <vector>

#include "lists/Arrayauswertung.h"
#include "platform/dao/JetTypen.h"
#include "platform/vb/Variant.h"

// The window's variables beyond the list description and the array state.
struct Listenzustand : Listenauswahl {
    QString VonBisFeld;      // field of the from/to number input
    QString Datumsfeld;      // field of the two date inputs
    bool ErweiterteSortierungAktiv = false;
    bool DatenAusDirektDB = false;
    bool SuchvorlagenAusDirektDB = false;
    bool SpaltenNeuAufbau = false;
    QString Gruppierungssortierung;  // the ORDER BY of the last grouping rebuild
    int16_t Gruppierungsstufe = 0;   // the grouping the texts were built for
};

// The selection panel as the refresh reads it.
struct Auswahlstand {
    int combo0 = 0, combo1 = 0;  // selected index, -1 none
    bool combo0Sichtbar = true, combo1Sichtbar = true;
    QString nrVonBis;
    bool nrVonBisAktiv = true;
    vb::Variant vonDatum, bisDatum;  // no date: no bound
    QString suchvorlage;             // SQLBefehl of the chosen saved search
    bool ohneNullkonten = false;     // Mh3dCheck1(0)
    bool direktverbindung = false;
    int heuteJahr = 0;               // calendar year of today (customers, articles)
};

// What the statement building refused; the statement then lists nothing.
struct Abfrageergebnis {
    bool ok = true;
    QString meldung;                    // the text for the user (empty: nothing to say)
    bool suchvorlageAbgewiesen = false;  // the combo goes back to "Keine Suchanfrage ausgewählt"
    bool sortierungAbgewiesen = false;   // the kind's default sort was taken
};

// The list's own kind-dependent fields of the panel set-up: from/to field,
// date field and the delimiter of the from/to values.
void AuswahlfelderSetzen(Listenzustand& l);

// The fields a condition from outside may name for the kind: those of the
// kind's tables, the columns of the base statement besides. Empty when the
// database cannot tell.
std::vector<dao::FeldInfo> Abfragefelder(const Listenzustand& l, const dao::Database& db, bool direktverbindung);

// The grouping rebuild of journal (404), invoices (3300) and cash report
// (3400) for grouping g; g 0 of 404 and 3300 restores the plain list.
void GruppierungNeuAufbauen(Listenzustand& l, int g, bool direktverbindung);

// The number range condition of the from/to input; false (with the message)
// when a bound of a numeric key is no number.
bool Nummernbedingung(const Listenzustand& l, const QString& eingabe, QString& bedingung, QString& meldung);
// The date conditions of the two date inputs.
QString Datumsbedingung(const Listenzustand& l, const vb::Variant& von, const vb::Variant& bis);

// The condition of a selection combo of 401, 402, 3100 and 3200; empty for none.
QString Auswahlbedingung(int16_t listenart, int combo, int index, int heuteJahr);

// The stored extended sort ("1" or "0", then the sort), checked over the
// fields; a refused one leaves the kind's default and says so.
bool GespeicherteSortierungUebernehmen(Listenzustand& l, const QString& gespeichert,
                                       const std::vector<dao::FeldInfo>& felder);

// Builds Auswahlbedingung (the WHERE text) and Gesamtabfrage from the state,
// as the refresh does from the month range on (the grouping rebuild is the
// caller's, when asked for). felder: what conditions from outside may name.
Abfrageergebnis ListenabfrageBilden(Listenzustand& l, const Auswahlstand& p, const std::vector<dao::FeldInfo>& felder);

// The statement that lists nothing with the columns of the current one.
QString LeereAbfrage(const Listenzustand& l);

// The month range of 706, 709 and 912 as the set-up reads it back: a quarter
// gives its months, the year 1 to 12, a from-month after the to-month is
// moved back; anything that is no month gives the year.
void MonatsbereichNormalisieren(int16_t& von, int16_t& bis);
// 911 keeps its period code twice ("c,c"); the entry it selects.
int SammelbelegPeriode(int16_t von, int16_t bis);
