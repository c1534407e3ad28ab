#pragma once

// Outside text files (bank statements, exports of other programs) read
// whole, decoded once, cut into numbered lines and split into fields.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace dateien {

enum class Lesegrund {
    Gelesen,
    NichtGefunden,  // missing, or not a regular file
    ZuGross,        // larger than the caller's limit
    Lesefehler,     // the read failed part-way
    Geaendert,      // size or modification time moved while reading
    KeinText,       // NUL bytes (outside UTF-16 with a byte-order mark)
};

struct Dateiinhalt {
    QByteArray bytes;
    Lesegrund grund = Lesegrund::NichtGefunden;
    qint64 groesse = 0;
    QString meldung;  // German, for the reading report; empty when read
    bool ok() const { return grund == Lesegrund::Gelesen; }
};

// Reads the whole file in one go after checking its size against the
// limit; size and modification time are compared before and after.
Dateiinhalt DateiGanzLesen(const QString& pfad, qint64 grenze);
// Runs between the read's start and its end when set (tests change the
// file there).
extern void (*DateiGanzLesenZwischenschritt)(const QString& pfad);

enum class Codepage { Automatisch, Utf8, Cp1252, Cp850, Cp437, Utf16 };

// The bytes begin with a UTF-16 byte-order mark (little or big endian).
bool IstUtf16MitBom(const QByteArray& bytes);

// UTF-16 when it has a BOM (whatever page was asked for); UTF-8 when it
// has a BOM or is valid UTF-8, else CP850 or CP1252, whichever gives more
// German letters (CP1252 when equal); a fixed code page is taken as it is.
// False (and no text) when the bytes hold a NUL outside UTF-16 or the
// UTF-16 is broken.
bool TextDekodieren(const QByteArray& bytes, Codepage seite, QString& text, Codepage* gewaehlt = nullptr);

struct Textzeile {
    QString text;     // without its line end
    long nummer = 0;  // from 1
};
// Lines end in CR LF, LF or CR; a last line without end counts.
std::vector<Textzeile> ZeilenZerlegen(const QString& text);

// Splits records into fields at any of the separator characters. With
// quoting on (RFC 4180) a separator inside double quotes does not split,
// "" is one quote, and a record goes on over line ends while a quote is
// open. With quoting off a quote is a plain character; with
// AnfuehrungEntfernen a field wholly in quotes loses them.
class Feldtrenner {
public:
    QString Trenner = QStringLiteral(";");
    bool Anfuehrung = true;
    bool AnfuehrungEntfernen = true;

    // The fields of one line.
    QStringList Zerlegen(const QString& zeile) const;
    // The record that starts at line index i of the list: its fields; i
    // moves past its last line. offenAmEnde is set when the list ended
    // while a quote was open (the record is then given as far as it went).
    QStringList Datensatz(const std::vector<Textzeile>& zeilen, size_t& i, bool& offenAmEnde) const;

private:
    struct Zustand;
    void weiter(Zustand& z, QStringView text) const;
    void feldEnde(Zustand& z) const;
};

}  // namespace dateien
