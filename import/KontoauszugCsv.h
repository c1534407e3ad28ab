#pragma once

// What the delimited statement layouts share: records over the file's
// lines (RFC 4180, a record goes on only while a quote is open), the
// statement columns from a header, fields by number or by the column a
// header word found, and the dropped rows, early ends and cut files of the
// reading report.

#include <QString>
#include <QStringList>
#include <vector>

#include "import/Kontoauszugleser.h"
#include "platform/files/Textfelder.h"
#include "platform/vb/Currency.h"

namespace auszugcsv {

struct Satz {
    QStringList felder;
    long zeile = 0;      // the file line it starts on
    long bisZeile = 0;   // ... and the one it ends on
    bool offen = false;  // the file ended inside a quoted field
};

// Field nr (from 1), "" when the record has fewer.
QString feld(const QStringList& felder, int nr);

class Csvlauf {
public:
    Csvlauf(Auszugsleser& leser, const std::vector<dateien::Textzeile>& zeilen);

    Auszugsleser& l;
    const std::vector<dateien::Textzeile>& zeilen;
    dateien::Feldtrenner teiler;
    size_t pos = 0;         // the next line to read
    qsizetype kopffelder = 0;  // fields of the header line, 0 before it

    bool amEnde() const { return pos >= zeilen.size(); }
    const dateien::Textzeile& naechste() const { return zeilen[pos]; }
    // A line too short to be a booking (under three characters, blanks aside).
    static bool kurz(const QString& zeile);
    // The record starting at pos; pos moves past its last line.
    Satz lesen();
    // The next record after lines too short to be one; false at the end.
    bool naechsterSatz(Satz& satz);
    // Statement columns captioned with the header's fields; a caption that
    // contains one of the amount words is formatted as an amount.
    void spaltenAnlegen(const QStringList& kopf, bool ohneLetztes, const QStringList& betragswoerter);
    // A row from the record; a record cut by the file's end is marked, and
    // so is one with more fields than the header where "," separates (a
    // decimal comma outside quotes has then split an amount).
    long anfuegen(const Satz& satz);
    void verwerfen(const Satz& satz, const QString& grund);
    // The amount from field nr (from 1; 0: the header named none); a
    // record that ends before it is marked.
    void betragSetzen(long zeile, const Satz& satz, int nr, const QString& text);
    void betragSetzen(long zeile, const Satz& satz, int nr) { betragSetzen(zeile, satz, nr, feld(satz.felder, nr)); }
    // The header was not found or lacks what the layout needs: the posting
    // refuses the reading.
    void kopfFehlt(const QString& grund);
    // The header's field where the layout takes its amount must name it.
    void betragsspaltePruefen(const Satz& kopf, int nr, const QStringList& woerter);
    // Reading ended at this line before the file's end; refused when later
    // lines still look like bookings.
    void beenden(long zeile, const QString& grund, bool buchungenFolgen);
    // Whether a line from pos on splits into at least this many fields.
    bool spaeterMitFeldern(qsizetype felder) const;
};

// The field a column position names (table column 7 on), "" for 0.
QString spaltenfeld(const QStringList& felder, int spalte);
// The position's field followed by a blank, "" when it is blank or not found.
QString teil(const QStringList& felder, int spalte);
// Trimmed and in capitals, umlauts included, for comparing header words.
QString grossWort(const QString& wort);
bool istDatum(const QString& text);
// The amount of a field; an empty field is 0; false when it is no number.
bool betragLesen(const QString& text, vb::Currency& betrag);

}  // namespace auszugcsv
