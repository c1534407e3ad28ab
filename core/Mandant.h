#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Currency.h"

// The state of the active client: one process-wide record of plain fields,
// created empty at program start and filled by the client activation. Every
// window and shared routine reads it through AktiverMandant(); only the
// activation, the close and the routines named with each field write it.
// Database handles and recordsets are valid from a successful activation to
// the next close.

// One VAT code of the client (table UStKuerzel). A free slot has no number,
// so that it never matches a code (0 is a code a client may use).
struct UStKuerzelEintrag {
    int16_t LfdNr = 0;
    std::optional<int16_t> Nr;
    QString UStKonto;
    vb::Currency UStProzent;
};

// The logged-in user: the name from the login list and rights 0 to 98.
struct Benutzer {
    static constexpr int AnzahlRechte = 99;
    QString Name;
    std::array<bool, AnzahlRechte> Rechte{};
};

struct MandantZustand {
    // --- Database engine, files and open tables
    dao::Workspace Arbeitsbereich;        // the engine's default workspace; set once at start
    QString Datenverzeichnis;             // folder of the client databases, with trailing separator
    int16_t AktiveMandantNr = -1;         // -1: none active, or the same number is to be activated anew
    QString MandantDateiname;             // "TLDN" & Format(Nr, "#000") & ".MDB", without folder
    dao::Database MandantDatenbank;
    bool Direktverbindung = false;        // the client works on a linked Morbek database
    QString DirektDatenbankPfad;          // empty: no link
    dao::Database DirektDatenbank;
    dao::Recordset EinstellungenRecordset;   // table Einstellungen, index PrimaryKey
    dao::Recordset KontenRecordset;          // table Konten of the source database, index PrimaryKey
    dao::Recordset KontenwerteRecordset;     // table Kontenwerte of the source database, index Buchen

    // --- Values of the client record
    int16_t AktuellesBuchungsjahr = 0;    // 1900..2100, else the current year
    QString Hauptwährung;                 // up to 5 characters
    int16_t HauptwährungNachkomma = 0;    // -1 (system setting) or 0..4
    int16_t MengeNachkomma = 0;           // 0..9
    int16_t EinzelpreisNachkomma = 2;     // 0..4

    // --- Client settings held here
    int16_t AktuellerBelegkreislauf = 0;  // 0..9
    bool Beleghoch = true;
    int16_t AktuellerZeitraum = 0;        // period code 0..16; negative: preselect the current month
    bool BuchungnurmitvorhandenerKostenstelle = false;
    bool BenutzerverwaltungAktiv = false;
    int16_t GoBDProtokoll = 0;            // 0 off, 1 after finalisation, 2 permanent
    bool GoBDmitOptionspasswort = false;
    int16_t KostenstelleStellen = 0;      // size of Journal.Kostenstelle + 2

    // --- Fiscal year, periods and month locks (OLE day numbers, no time)
    double GeschaeftsjahrBeginn = 0;
    double GeschaeftsjahrEnde = 0;
    std::array<bool, 12> Monatssperren{};  // index 0 = January
    double ZeitraumBeginn = 0;
    double ZeitraumEnde = 0;
    bool AbweichendesGeschaeftsjahr = false;  // always false: the fiscal year is the calendar year
    int16_t GeschaeftsjahrStartmonat = 1;

    // --- Formats
    std::array<QString, 8> Zahlenformate;
    // Rounding masks for -1..4 decimals: Waehrungsformate[Nachkomma + 1].
    std::array<QString, 6> Waehrungsformate;
    QString Dezimaltrennzeichen;
    QString Tausendertrennzeichen;
    QString Datumsformat;

    // --- VAT codes and account values
    std::vector<UStKuerzelEintrag> UStKuerzelListe;  // at most 10
    int16_t KontenwerteGeprueftVon = -1;
    int16_t KontenwerteGeprueftBis = -1;

    // --- Current user
    Benutzer AktuellerBenutzer;
    bool AdministratorAngemeldet = true;  // true while user administration is off

    // --- Program-wide values the activation uses but does not change
    QString StandardHauptwaehrung;        // "DM" when started in 2001 or earlier, else "EUR"
    int16_t Satzsperre = dao::dbPessimistic;  // 2 pessimistic, 3 optimistic (NOSATZSPERRE)
};

// The one record of the process.
MandantZustand& AktiverMandant();

// Back to the empty state of a switch: every field the activation renews
// (the client's handles, values, settings, periods, formats, VAT codes).
// Kept: Arbeitsbereich, Datenverzeichnis, the program-wide values, the
// current user, and AktiveMandantNr and MandantDateiname, which the
// activation sets itself before it opens the database. The caller closes the
// handles first.
void MandantZustandErneuern();
