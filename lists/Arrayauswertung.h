#pragma once

// The array evaluations of the list window (budget 709, forecast 912, due
// standing bookings 802): AuswertungErmitteln computes their rows into the
// window's TabellenArray and shows it in the array grid TDBGrid2. The
// routine works on the window's fields and on a small interface to its
// controls, so it runs without the window as well.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

#include "framework/Suche.h"
#include "framework/clsGridArray.h"
#include "lists/Listenarten.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Variant.h"

// The list window's selection state besides its list description.
struct Listenauswahl : Listenbeschreibung {
    int16_t VonMonat = 1;  // month range 1..12 of the selection panel
    int16_t BisMonat = 12;
    QString Gesamtabfrage;
    QString Auswahlbedingung;   // from the selection panel
    QString Filterbedingung;    // from the array grid's filter row
    QString Pivotteil;
    bool FensterBereit = false;     // the window was activated once
    bool ArrayNeuAufbauen = false;  // the array grid's columns are to be built anew
    bool FilterzeileAktiv = false;  // a re-selection from the filter row is running
    int FilterSpalte = 0;           // the array grid's column current then
    Suchkriterien Suche;            // the search dialog's condition (suchsql)
};

// What the evaluations read of the window's controls and ask of the window.
class Auswertungsfenster {
public:
    virtual ~Auswertungsfenster() = default;
    // SSDBOptSet1(0): 0 "Alle Konten", 1 "nur Erlös", 2 "nur Aufwand".
    virtual int16_t Kontenartwahl() const = 0;
    // NrSuchvorlage: the SQL condition of the chosen saved search; empty when none is chosen.
    virtual QString Suchvorlagenbedingung() const = 0;
    // NrSuchvorlage back to "Keine Suchanfrage ausgewählt".
    virtual void SuchvorlageAbwaehlen() = 0;
    virtual bool OhneNullkonten() const = 0;    // Mh3dCheck1(0)
    virtual bool Jahresvergleich() const = 0;   // Mh3dCheck1(1) "2-Jahresvergleich"
    virtual vb::Variant AnzJahre() const = 0;   // "Vergleichsjahre"
    // VonBisDatum(0) from date, (1) to date; Null, Empty or no date: no bound.
    virtual vb::Variant VonBisDatum(int index) const = 0;
    virtual QString StartbelegNr() const = 0;
    // Appends the from/to number input's condition when it is shown and filled.
    virtual void NummernbereichAnfuegen(QString& Auswahlbedingung) = 0;
    virtual void FenstertitelSetzen(const QString& titel) = 0;
    // The main window's command bar.
    virtual void BefehlsleisteNeuZeichnen() {}
    // The window's selection routine, run again after a change of the filter row.
    virtual void DatenSelektieren() = 0;
};

// The name under which the report output passes a column's values.
QString Druckfeldname(const ui::Column& spalte);

class Auswertungsart;

class Arrayauswertung : public QObject {
    Q_OBJECT
public:
    Arrayauswertung(Listenauswahl& liste, Auswertungsfenster& fenster, ui::TDBGrid& TDBGrid1, ui::Datensteuerung& Data1,
                    ui::TDBGrid& TDBGrid2, QObject* parent = nullptr);
    ~Arrayauswertung() override;

    void AuswertungErmitteln();

    // The table behind TDBGrid2 (none before the first run).
    ui::TabellenArray* Tabelle() const { return m_tabelle.get(); }
    clsGridArray& Wrapper() { return m_wrapper; }
    // The wrapper while its re-selection event reaches the window (709, 912).
    clsGridArray* GridNeuSelektArray() { return m_verbunden ? &m_wrapper : nullptr; }
    // Rows the last run computed (802: also the rows left without a voucher number).
    long Zeilenzahl() const { return m_zeilen; }

    // The handler of the wrapper's GridNeuSelektieren.
    void GridNeuSelektArray_GridNeuSelektieren();

    // --- for the kinds' steps
    Listenauswahl& liste;
    Auswertungsfenster& fenster;
    ui::TDBGrid& TDBGrid1;
    ui::Datensteuerung& Data1;
    ui::TDBGrid& TDBGrid2;
    ui::TabellenArray& tabelle() { return *m_tabelle; }
    // Appends a row to the table (of that many columns); its number, from 1.
    long zeileAnfuegen(long spalten);
    // The table cut to the rows appended (before the footers).
    void zeilenAbschliessen();
    // A column of the array grid; its width a share of the width base.
    ui::Column& spalteAnlegen(const QString& titel, const QString& druckname, double anteil, int ausrichtung,
                              bool rotNegativ);
    // The filter field of a column, registered so that the filter row's
    // condition never comes from the layout file.
    void filterfeldSetzen(int spalte, const QString& feld);
    // Header text and print field name of a column.
    void titelSetzen(int spalte, const QString& titel, const QString& druckname);

    // The account query of 709 and 912: base query, kinds, saved search,
    // filter row, search condition, from/to input, sort.
    void kontenabfrage();

private:
    void spaltenAufbauen(Auswertungsart& art);
    bool abfrageOeffnen(dao::Recordset& rs);
    void tabelleLeeren(Auswertungsart& art);
    void verbinden(bool an);

    std::unique_ptr<ui::TabellenArray> m_tabelle;
    clsGridArray m_wrapper;
    QMetaObject::Connection m_verbindung;
    bool m_verbunden = false;
    double m_breitenbasis = 0;
    long m_zeilen = 0;
};

// One kind's share of AuswertungErmitteln.
class Auswertungsart {
public:
    virtual ~Auswertungsart() = default;
    // Before the grid is built (every run).
    virtual void vorbereiten(Arrayauswertung&) {}
    // The kind's columns of the array grid.
    virtual void spalten(Arrayauswertung& a) = 0;
    // Base query, condition and sort.
    virtual void abfrage(Arrayauswertung& a) = 0;
    // Empties and dimensions the table, header texts, formats, types.
    virtual void tabelleEinrichten(Arrayauswertung& a) = 0;
    // The rows of one query row.
    virtual void zeile(Arrayauswertung& a, const dao::Recordset& rs) = 0;
    // Footers after the last row (also after a failed query).
    virtual void abschluss(Arrayauswertung& a) = 0;
    // Caption of the grid and the window.
    virtual QString titel(const Arrayauswertung& a) const = 0;
    // The wrapper's arguments.
    virtual void wrapper(Arrayauswertung& a, const QString& titel) = 0;
    virtual bool filterzeile() const { return true; }
};

// The month range of the selection panel; a range given backwards is turned
// round, so that balance and budget span the same months.
std::pair<int16_t, int16_t> Monatsbereich(const Listenauswahl& liste);
// Columns 0 to 2 of a new row from the account row.
long Kontenzeile(Arrayauswertung& a, const dao::Recordset& rs);
// The sum of a column's cells that hold a value.
vb::Currency Spaltensumme(const ui::TabellenArray& t, long spalte);
// A share or a growth rate as the percentage footer shows it.
QString Prozentfuss(const ui::Column& spalte, double wert);

// What the budget and the forecast share: the columns 0 to 6, the account
// query, the month range and "Ohne Nullkonten".
class Kontenauswertung : public Auswertungsart {
public:
    void spalten(Arrayauswertung& a) override;
    void abfrage(Arrayauswertung& a) override { a.kontenabfrage(); }

protected:
    // The table emptied to the columns 0 to 6 with their types, the filter
    // fields of columns 1 and 2, the number formats of columns 3 to 6 (the
    // signed amount, the percentage in prozentSpalte); the inputs read.
    void kontentabelle(Arrayauswertung& a, int prozentSpalte);

    int16_t m_von = 1, m_bis = 12;
    bool m_ohneNull = false;
};

std::unique_ptr<Auswertungsart> Budgetauswertung();
std::unique_ptr<Auswertungsart> Prognoseauswertung();
std::unique_ptr<Auswertungsart> Dauerbuchungsliste();
