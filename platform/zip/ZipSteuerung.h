#pragma once

// The ZIP control of the backup and update windows: archives of many
// entries, packed, unpacked, listed, tested and repaired. A window sets the
// settings, calls one operation and answers the events, which arrive on the
// caller's thread before the operation returns. Each operation returns a
// code (0 = success) that the windows turn into their texts; sizes are
// 64-bit throughout, so entries and archives beyond 4 GiB report true
// numbers.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace ziparchiv {

enum class ZipModus : int {
    Packen = 1,      // compress, replacing an entry of the same name
    Entpacken = 6,   // extract, replacing files
    Auflisten = 9,   // list the entries through FileInfo only
};

// Codes of a compression, as the backup window words them.
enum ZipPackCode : int {
    ZipPackAbgebrochen = 9,
    ZipPackTemporaereDatei = 10,
    ZipPackLesefehler = 11,
    ZipPackSchreibfehler = 14,
    ZipPackArchivNichtErzeugt = 15,
    ZipPackQuelleNichtLesbar = 18,
    ZipPackOrdnerFehlt = 103,
};

// Codes of an extraction, a listing, a test or a repair, as the restore
// window words them.
enum ZipEntpackCode : int {
    ZipEintragBeschaedigt = 3,
    ZipArchivFehlt = 9,
    ZipKeinPassenderEintrag = 11,
    ZipDatentraegerVoll = 50,
    ZipEntpackenAbgebrochen = 80,
};

// Codes both tables share, and the layer's own above 1000.
enum ZipGemeinsamerCode : int {
    ZipSpeicherFehlt = 203,
    ZipQuelleNichtVorhanden = 341,
    ZipArchivNichtGeoeffnet = 342,
    ZipKeinGueltigesArchiv = 376,
    ZipNameUnzulaessig = 1001,      // the name may not be used as a plain file name
    ZipZielNichtSchreibbar = 1004,  // the unpacked file could not be put in place
    ZipEintraegeVerloren = 1005,    // the repair could not keep every entry
};

// One name to handle. For a compression: a file, relative to the source
// folder or absolute, stored under Eintragname (its file name when empty)
// with the time Eintragzeit (the file's own when invalid). For an
// extraction: an entry name or a pattern with * and ?, without regard to
// case.
struct ZipName {
    QString Name;
    QString Eintragname;
    QDateTime Eintragzeit;
    // Compression only: the file to store is made right before libzip reads
    // it (Erzeugen gives its path, empty when it could not be made: the file
    // then counts as not readable) and removed by Entfernen once its entry
    // is written, so that of many such files only one exists at a time. Name
    // is then the file it stands for: its time, the check that it can be
    // read, and the path GespeicherteDateien reports.
    std::function<QString()> Erzeugen;
    std::function<void(const QString& datei)> Entfernen;
    ZipName(const QString& name = {}, const QString& eintragname = {}, const QDateTime& zeit = {})
        : Name(name), Eintragname(eintragname), Eintragzeit(zeit) {}
    ZipName(const char* name) : Name(QString::fromUtf8(name)) {}
};

// Failures that cannot be provoked on a real disk in a test run as root:
// each hook returns an errno value to fail with, 0 to go on.
struct ZipNaht {
    std::function<int(const QString& datei)> quelleOeffnen;
    std::function<int(const QString& datei, int64_t position)> quelleLesen;
    std::function<int(const QString& datei, int64_t position)> schreiben;
};

class ZipSteuerung {
public:
    ZipSteuerung();
    ~ZipSteuerung();
    ZipSteuerung(const ZipSteuerung&) = delete;
    ZipSteuerung& operator=(const ZipSteuerung&) = delete;

    // Settings.
    ZipModus Modus = ZipModus::Packen;
    QString Archiv;
    QString Quellordner;
    QString Zielordner;
    QList<ZipName> Namen;  // empty, "*" or "*.*": every entry (extraction)
    // zlib's level, 0 to store; 5 packs a client database a fifth faster than 6 for
    // about one per cent more bytes.
    int Kompressionsstufe = 5;
    ZipNaht Naht;
    // Entry names with relative folders ("bin/Taldrin"), each part checked as
    // a plain name. An extraction then also refuses two entries for one path
    // and anything but files and folders before it writes a byte, never
    // follows or makes a link, and gives each file its mode from Modi (0644
    // when not named there), never the archive's.
    bool MitOrdnern = false;
    QHash<QString, int> Modi;

    // Operations. Packen compresses; Entpacken extracts, or lists in the
    // list mode. Pruefen and Reparieren work on the archive given; a repair
    // asked with False only tests. A compression into an existing archive
    // deletes an entry of the same name and adds the file at the end.
    int Packen();
    int Entpacken();
    int Pruefen(const QString& archiv);
    int Reparieren(bool reparieren, const QString& archiv);
    int Ergebnis() const { return m_ergebnis; }

    // The files of the last compression that stand in the archive now.
    const QStringList& GespeicherteDateien() const { return m_gespeichert; }
    // Entries the last repair could not keep.
    int VerloreneEintraege() const { return m_verloren; }

    // The layer's own text of a code: for an extraction, listing, test or
    // repair, and for a compression.
    QString BeschreibungEntpacken(int code) const;
    QString BeschreibungPacken(int code) const;

    // Events, in the order the operations raise them.
    std::function<void()> ProcessStarted;
    std::function<void(bool& pAbort)> ProcessMessages;
    std::function<void(double TotalPercent, double FilePercent, int64_t TotalProcessed, int64_t FileProcessed)> Statistics;
    std::function<void(const QString& strFileName, int64_t nSize)> FileStartedCompressing;
    std::function<void(const QString& strFileName, int64_t nOriginalFileSize, int64_t nCompressedFileSize)> FileCompressed;
    std::function<void(const QString& strFileName, int64_t nUncompressedSize, int64_t nCompressedSize)> FileStartedDecompressing;
    std::function<void(const QString& strFileName, int64_t nUncompressedSize, int64_t nCompressedSize)> FileDecompressed;
    std::function<void(const QString& strFileName, int64_t nUncompressedSize, int64_t nCompressedSize, uint32_t nCrc32,
                       int nDay, int nMonth, int nYear, int nHour, int nMinute)>
        FileInfo;
    std::function<void(int nError)> OnError;
    // Extraction: asked for each file, once all of them are on disk, right
    // before it replaces its target (the full path); false leaves that
    // target as it is.
    std::function<bool(const QString& ziel)> VorErsetzen;

    // Used by the operations' helpers.
    struct Lauf;

private:
    int beenden(int code);
    int auflisten();
    int entpacken();

    int m_ergebnis = 0;
    int m_verloren = 0;
    QStringList m_gespeichert;
};

}  // namespace ziparchiv
