#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Variant.h"

// Client database files in the data folder ("TLDN" & Format(Nr, "#000") &
// ".MDB"), creating them, and the list of the clients of the folder.

// "TLDN007.MDB" for 7, "TLDN1234.MDB" for 1234.
QString MandantDateiname(int nummer);
// The client number of a file name ("TLDN007.MDB" -> 7): the numeric value
// from the fifth character on.
int MandantNummerAusDateiname(const QString& dateiname);
// The client files of a folder (names of at least 11 characters matching
// "TLDN???*.MDB" without regard to case), sorted by name.
std::vector<QString> MandantDateienListen(const QString& verzeichnis);
// The file as it exists: the path itself, or a file of that name in another
// case ("tldn001.mdb" for "TLDN001.MDB"); the path unchanged when neither
// exists.
QString VorhandeneDatei(const QString& pfad);
// The workspace the client databases are opened in: the active client's
// Arbeitsbereich, or the engine's default workspace while none is set.
dao::Workspace MandantArbeitsbereich();

// The client list: rows from 1, columns 0..3 (number, search name, booking
// year, main currency), each column with a default type for searching.
class MandantenTabelle {
public:
    enum Spalte : int { spNummer = 0, spSuchname = 1, spBuchungsjahr = 2, spHauptwaehrung = 3 };
    static constexpr int Spalten = 4;

    MandantenTabelle();  // one empty row
    int Zeilen() const { return static_cast<int>(m_zeilen.size()); }
    void ZeileAnfuegen();
    vb::Variant Wert(int zeile, int spalte) const;  // Empty outside the table
    void WertSetzen(int zeile, int spalte, const vb::Variant& wert);
    // The first row from startzeile on whose cell in spalte equals wert,
    // compared as the column's default type; 0 when none.
    int Suchen(int startzeile, int spalte, const vb::Variant& wert) const;
    vb::VarType Spaltentyp(int spalte) const { return m_typen[static_cast<size_t>(spalte)]; }

    // No client in the list: the one row of a fresh table, still empty.
    bool Leer() const;
    // Rows that hold a client (0 for the empty table).
    int Mandanten() const { return Leer() ? 0 : Zeilen(); }
    // A row at the end for a client, the empty one of a fresh table taken
    // first; returns its number.
    int ZeileHinzufuegen();
    // Removes a row; the last one leaves the empty row of a fresh table.
    void ZeileLoeschen(int zeile);
    // Sorts every row by one column, compared by the column's type (numbers
    // as numbers, texts without regard to case); equal rows keep their order.
    void Sortieren(int spalte, bool aufsteigend);

private:
    std::vector<std::vector<vb::Variant>> m_zeilen;
    std::vector<vb::VarType> m_typen;
};

// The clients of the data folder as last read by MandantenEinlesen.
extern MandantenTabelle Mandantenliste;
// Numbers of client files the engine refused as damaged, joined by ", ".
extern QString DefekteMandanten;
// The list no longer matches the folder and must be read again.
extern bool MandantenlisteVeraltet;

// Creates the client's file with its 18 tables and the Mandant row. An
// existing file is never overwritten: the user is asked whether to repair
// it. erfolg is true only when file, tables and row were made; a file that
// could not be completed is removed again. The client is not opened.
void MandantAnlegen(int16_t nummer, int16_t jahr, const QString& hauptwaehrung, int16_t nachkomma,
                    bool& erfolg, const QString& suchname);
// In: a number to pass over. Out: the first client of the folder with another
// number, or -1.
void ErstenMandantSuchen(int16_t& nummer);
// Reads every client file of the data folder into Mandantenliste and
// DefekteMandanten.
void MandantenEinlesen();
// Updates one client's row; an empty text or a year of 0 leaves its column.
void MandantenlisteEintragen(int32_t nummer, const QString& suchname, int16_t jahr, const QString& hauptwaehrung);
// The search name stored in a client file; empty when it has none or the
// file cannot be read.
QString MandantSuchnameLesen(const QString& pfad);

// --- Several stations on one client file --------------------------------------

// The other stations that have the file open right now, each as "computer
// (user)", joined by ", "; empty when none (this process never counts).
QString AndereStationen(const QString& pfad);
// The refusal a station list gives: who holds the file.
QString StationenBeschreibung(const QString& pfad, const QString& stationen);

// Removes a client file and its lock file, but only while no other station
// has it open: the file's exclusive registration is held while it goes, so
// nobody opens it in between. False with a Jet error number and a German
// description when it stayed (held by another station, no right to delete).
bool MandantDateiEntfernen(const QString& pfad, long& nummer, QString& beschreibung);
