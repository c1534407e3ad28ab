#pragma once

// The delimited text source of the foreign-data import: the file read whole
// (up to a size limit), decoded once, then given record by record, split at
// the separator. A record goes on over line ends while a quote is open.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/files/Textfelder.h"

struct Textoptionen {
    QString trenner;          // empty: one field per line
    bool anfuehrung = false;  // fields in quotes (RFC 4180); off: quotes are plain characters
    bool oem = false;         // the file is CP850; off: UTF-8 (BOM or valid), else CP1252
};

// The separator a text of the separator box stands for: "Tabulator" (any
// case) is the tab; otherwise the text without the blanks around it (a tab
// in it stays).
QString TrennerAusAuswahl(const QString& auswahl);
inline const QString TabulatorAuswahl = QStringLiteral("Tabulator");

// The largest text file the import reads.
inline constexpr qint64 TextquelleGrenze = 100LL * 1024 * 1024;

class Textquelle {
public:
    enum class Stand { Satz, Ende, Fehler };

    // False with Meldung() set when the file cannot be read (missing, too
    // large, a read error, NUL bytes).
    bool Oeffnen(const QString& pfad, const Textoptionen& optionen, qint64 grenze = TextquelleGrenze);
    // The same over bytes (the fuzz target).
    bool AusBytes(const QByteArray& bytes, const Textoptionen& optionen);

    // The next record's fields. Fehler: the file ends inside a quoted field,
    // or a read error; Meldung() says which.
    Stand Naechster(QStringList& felder);
    // Back to the first record.
    void Zuruecksetzen() {
        m_naechste = 0;
        m_zeile = 0;
    }
    // The file's line number of the record given last (from 1).
    long Zeile() const { return m_zeile; }
    // How much of the file the records so far took, 0..100.
    int Prozent() const;
    const QString& Meldung() const { return m_meldung; }
    // False when the file's size or time moved since it was read.
    bool Unveraendert() const;

    // Tests: called before each record with its line number; false makes
    // the read fail there.
    static std::function<bool(long zeile)> Lesehaken;

private:
    bool zerlegen(const QByteArray& bytes, const Textoptionen& optionen);

    QString m_pfad;
    qint64 m_groesse = -1;
    qint64 m_zeit = -1;
    std::vector<dateien::Textzeile> m_zeilen;
    size_t m_naechste = 0;
    long m_zeile = 0;
    dateien::Feldtrenner m_trenner;
    QString m_meldung;
};

// The field names of a text source's first record: the fields as they
// stand, or "Datenfeld 1", "Datenfeld 2", ... without names in it. Empty when
// the file cannot be read or its first line is empty.
QStringList TextquelleFelder(const QString& pfad, const Textoptionen& optionen, bool feldnamen);
QStringList TextquelleFelder(Textquelle& quelle, bool feldnamen);
