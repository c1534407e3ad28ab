#pragma once

// The state of the bank-statement import window, which the statement
// reader, the search-word matching and the posting work on, and the hooks
// through which the window reaches them. An unset hook does nothing.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "platform/ui/TabellenArray.h"

class ImportKontoauszug;

// The import formats in the order of the format list; the index is the
// format code of the reader, the settings and the saved table's file name.
struct Kontoauszugformat {
    const char* text;
    const char* muster;
};
extern const std::array<Kontoauszugformat, 14> Kontoauszugformate;

// The columns of the booking table before the statement's own ones.
enum Kontoauszugspalte : long {
    SpalteDatum = 0,
    SpalteBelegNr = 1,
    SpalteGegKto = 2,
    SpalteUStKto = 3,
    SpalteText = 4,
    SpalteSoll = 5,
    SpalteHaben = 6,
    ErsteAuszugsspalte = 7,
};

// What the reader and the posting know of one row beyond its cells.
struct Zeilenangaben {
    QString fehler;        // the reader's fault mark: why the row is faulty; empty: none
    long dateizeile = 0;   // the row's line in the statement file, 0 when unknown
    bool importiert = false;  // the posting found it already imported
    bool ausDatei = false;    // a row of the reading, not one added later
    // The statement's own fields and the row's place among equal rows of
    // its file, fixed after the reading (edits and sorting leave it).
    QByteArray schluessel;
};

// What a reading found, shown as one line under the booking table.
struct Lesebericht {
    long gelesen = 0;      // rows read
    long fehlerhaft = 0;   // rows marked faulty
    long verworfen = 0;    // rows a layout dropped
    QString verworfenGrund;           // ... why ("ohne Betrag")
    std::vector<long> verworfenZeilen;  // ... their file lines, the first few
    bool vorzeitig = false;    // the reading ended before the file's end ...
    QString endgrund;          // ... for this reason
    long endzeile = 0;         // ... at this file line
    bool kopfNichtErkannt = false;
    QString kopfgrund;         // what the header lacked
    bool abbruchVerhindertBuchen = false;  // the posting refuses such a reading
    QStringList salden;     // statements whose balances do not match their movements
    long importiert = -1;   // rows an earlier import posted, -1 before the look-up
    // The file as read, so that it goes only after every row of the reading
    // was posted and only while it is unchanged.
    QString datei;          // its path, "" when nothing was read
    QByteArray pruefsumme;  // SHA-256 of its bytes
    long zeilen = 0;        // rows of the reading
    long gebucht = 0;       // ... posted since, in one run or several

    void Leeren() { *this = Lesebericht{}; }
    void Verwerfen(long dateizeile, const QString& grund);
    // "" when there is nothing to report.
    QString Zeile() const;
};

struct KontoauszugZustand {
    ui::TabellenArray Importtabelle;   // rows from 1
    ui::TabellenArray Suchwortliste;   // rows from 1, columns 0..2
    std::vector<Zeilenangaben> Zeilen;  // one per row of Importtabelle, in row order
    long Zeilenanzahl = 0;
    bool TabelleGeaendert = false;
    QString Importverzeichnis;  // with trailing "/"
    QString Dateimuster = QStringLiteral("*.CSV");
    QString Datei;              // the chosen file's name, "" when none
    int16_t Format = 0;
    long SuchwortZiel = 0;
    long SuchwortZeileVorher = 0;
    bool Aktiviert = false;
    // The option boxes: 0 delete file after import, 1 update voucher cycle,
    // 2 value date, 3 date changeable, 4 row check, 5 sort by date.
    std::array<bool, 6> Optionen{false, false, false, false, true, false};
    QString StartbelegNr;
    QString StartbelegNrAlt;
    QString Bankkonto;
    int32_t Fehlerfarbe = 255;  // OLE colour
    Lesebericht Bericht;
    // The statement columns' captions (column 7 on) and which hold amounts.
    QStringList Auszugsspalten;
    std::set<long> Betragsspalten;
    // Where the layouts found their fields, 0 = not found.
    int SpalteBetrag = 0, SpalteBuchungsdatum = 0, SpalteValuta = 0, SpalteText1 = 0, SpalteText2 = 0,
        SpalteText3 = 0, SpalteText4 = 0, SpalteSplitText = 0, SpalteName = 0, SpalteSplitName = 0;

    QString Dateipfad() const { return Datei.isEmpty() ? QString() : Importverzeichnis + Datei; }
    // An empty table of the seven booking columns, nothing read.
    void TabelleLeeren(long spalten = ErsteAuszugsspalte);
    // The per-row facts fitted to the table's rows (new rows get none).
    void ZeilenAngleichen();
    const Zeilenangaben* Angaben(long zeile) const;
    // Removes rows of the table with their facts; rows outside are ignored.
    void ZeilenEntfernen(const std::set<long>& zeilen);
};

// The services of the reader, matching, numbering and posting, over the
// window and its state.
struct Kontoauszugdienste {
    // Fills Importtabelle, Zeilen and Bericht from Dateipfad() in Format.
    std::function<void(ImportKontoauszug&)> KontoauszugEinlesen;
    // Numbers column 1 from the start voucher number.
    std::function<void(ImportKontoauszug&)> BelegNummernVergeben;
    // Captions, widths and styles of the statement columns.
    std::function<void(ImportKontoauszug&)> SpaltenLayoutSetzen;
    // Lists the current booking row's single words; the flag: for the
    // search-word grid's current entry.
    std::function<void(ImportKontoauszug&, bool)> EinzelwoerterAnzeigen;
    std::function<void(ImportKontoauszug&)> SuchwoerterHinzufuegen;
    // Proposes a row's accounts (and booking text) from its search text.
    std::function<void(ImportKontoauszug&, const QString& suchtext, long zeile)> SuchwoerterZuordnen;
    // Button 1: posts the rows.
    std::function<void(ImportKontoauszug&)> Buchen;
    // After each reading and a change of bank account: the rows an earlier
    // import posted get their imported mark.
    std::function<void(ImportKontoauszug&)> ImportierteMarkieren;
};
Kontoauszugdienste& KontoauszugdiensteAktuell();
