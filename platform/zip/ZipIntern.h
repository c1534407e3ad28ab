#pragma once

// Helpers shared by the operations of ZipSteuerung; not for callers.

#include "platform/zip/ZipSteuerung.h"

#include <zip.h>

#include <QByteArray>
#include <functional>
#include <memory>

namespace ziparchiv {

constexpr int64_t ZipMeldeabstand = 1 << 20;  // bytes between two progress events
constexpr size_t ZipPuffergroesse = 1 << 18;

// State of one running operation: the totals of its progress, the abort
// asked for in ProcessMessages and the first error it raised.
struct ZipSteuerung::Lauf {
    explicit Lauf(ZipSteuerung& s) : steuerung(s) {}
    ZipSteuerung& steuerung;
    bool abbruch = false;
    int64_t gesamt = 0;    // bytes the run will handle
    int64_t erledigt = 0;  // bytes handled so far
    int64_t seitMeldung = 0;
    int ersterFehler = 0;

    void gestartet();
    // Raises ProcessMessages; true when the caller asked to stop.
    bool nachrichten();
    // Counts n bytes of the current file; raises Statistics and
    // ProcessMessages every ZipMeldeabstand bytes and at the file's end.
    void weiter(int64_t n, int64_t dateiBisher, int64_t dateiGroesse, bool dateiEnde);
    void fehler(int code);
};

struct ArchivSchliesser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ArchivZeiger = std::unique_ptr<zip_t, ArchivSchliesser>;

struct EintragSchliesser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using EintragZeiger = std::unique_ptr<zip_file_t, EintragSchliesser>;

QByteArray dateiname(const QString& pfad);
bool istDatentraegerVoll(int fehlerNr);

// Opens an archive for reading; on failure the code of the restore table
// (9 missing, 342 unreadable, 376 no ZIP archive, 3 inconsistent, 203).
ArchivZeiger archivLesen(const QString& archiv, int flags, int& code);
int entpackCodeVon(const zip_error_t* e);

// Reads an entry to its end and hands each block to ablegen (a code, 0 to go
// on). 0 when the entry was read completely with the right checksum and
// size, else the code: damaged, cancelled, out of memory or ablegen's. The
// progress counts the whole entry in any case.
int eintragLesen(zip_t* za, zip_uint64_t index, int64_t groesse, ZipSteuerung::Lauf& lauf, char* puffer,
                 const std::function<int(const char*, size_t)>& ablegen);

// An archive file as a libzip source that writes through a temporary file
// beside the archive, synced and renamed over it on commit and removed on
// rollback. Writes pass the seam first.
struct ArchivDatei;
zip_source_t* archivQuelle(const QString& pfad, const ZipNaht& naht, ArchivDatei** zustand, zip_error_t* fehler);
int64_t schreibposition(const ArchivDatei* a);
// Asked while the unchanged start of the old archive is copied; true stops.
void abbruchFrage(ArchivDatei* a, std::function<bool()> frage);
// The errno of the last failed write, 0 when none failed.
int schreibfehler(const ArchivDatei* a);

// A file written beside its target and renamed over it only on commit.
// The caller puts the data of many such files on disk at once
// (DateisystemSyncen) between closing and committing them, and syncs their
// folders after the renames.
class Zieldatei {
public:
    Zieldatei(const QString& ziel, const ZipNaht& naht);
    ~Zieldatei();
    Zieldatei(const Zieldatei&) = delete;
    Zieldatei& operator=(const Zieldatei&) = delete;
    // errno of a failure, 0 on success.
    int oeffnen();
    int schreiben(const char* daten, size_t n);
    // Sets the modification time and closes the file, so that thousands of
    // them never hold as many descriptors.
    int schliessen(int64_t aenderungszeit);
    // Renames the closed file over the target.
    int uebernehmen();
    // Removes the temporary file; the target stays as it was.
    void verwerfen();
    const QString& ziel() const { return m_ziel; }

private:
    QString m_ziel;
    QByteArray m_temp;
    const ZipNaht& m_naht;
    int m_fd = -1;
    int64_t m_position = 0;
};

}  // namespace ziparchiv
