#pragma once

// Several workstations on one database file.
//
// Every opener of a database registers in a lock file beside it ("X.MDB" ->
// "X.LDB", as the program expects). All coordination uses open-file-description
// byte-range locks (F_OFD_SETLK) on that file, far beyond its data: a lock lives
// exactly as long as the opener's file descriptor, so a crashed or killed
// process loses its locks with it and never blocks anyone for good.
//
//   registry byte   held briefly while a station record is written or read
//   open byte       shared by every opener, exclusive for an exclusive opener
//   slot bytes      one per registered opener; "held" means "alive"
//   record bytes    one bucket per (table, key); the holder also marks the
//                   bucket with its slot, so a refusal can name the computer
//
// The station records (identity, computer, user, process) are plain bytes at
// the start of the file, outside every locked range, so that file systems with
// mandatory byte-range locks (SMB) still let others read them.

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dao::mehrplatz {

// One running program instance. The id is the same for every database the
// process opens, and new for every process.
struct Stationsdaten {
    QString id;          // 16 hex digits, random
    QString rechner;     // host name
    QString benutzer;    // login name
    int64_t pid = 0;
    int64_t seitMs = 0;  // registration time, ms since 1970 (process start for EigeneStation)
    bool exklusiv = false;
};

// This process's identity.
const Stationsdaten& EigeneStation();

// The lock file of a database: its extension replaced by ".LDB" (".ldb" when
// the extension is not in upper case), in the database's real folder.
QString SperrdateiPfad(const QString& datenbankPfad);

enum class Zugriff {
    Gemeinsam,  // shared, read and write
    NurLesen,   // shared, read only (works without a writable folder)
    Exklusiv,   // nobody else may have the file open
};

// Why a record is locked: an edit in progress (refusal 3260) or the short lock
// around writing a row (refusal 3186).
enum class Sperrzweck { Bearbeiten, Speichern };

class Anmeldung;
struct Registrierung;  // the shared state of one registration (internal)

// A held record lock; released when destroyed or by Freigeben. Move only.
class Satzsperre {
public:
    Satzsperre() = default;
    Satzsperre(Satzsperre&&) noexcept;
    Satzsperre& operator=(Satzsperre&&) noexcept;
    Satzsperre(const Satzsperre&) = delete;
    Satzsperre& operator=(const Satzsperre&) = delete;
    ~Satzsperre();

    void Freigeben();
    bool Aktiv() const { return static_cast<bool>(m_reg); }

private:
    friend class Anmeldung;
    std::shared_ptr<Registrierung> m_reg;  // keeps the registration's descriptor open
    int64_t m_eimer = 0;
    std::string m_schluessel;
};

// One opener's registration. The engine holds one per open database.
class Anmeldung {
public:
    // Registers this process as an opener of the database file.
    // Refusals: 3045 exclusive access wanted while others have the file open,
    // 3356 the file is open exclusively elsewhere, 3050 the lock file cannot
    // be used.
    static std::unique_ptr<Anmeldung> Anmelden(const QString& datenbankPfad, Zugriff zugriff);
    ~Anmeldung();  // unregisters; the lock file goes with the last opener

    Anmeldung(const Anmeldung&) = delete;
    Anmeldung& operator=(const Anmeldung&) = delete;

    const QString& Datenbankpfad() const;
    const QString& Sperrdatei() const;
    Zugriff Zugriffsart() const;

    // Locks one record (key: the row id, or the table's key as canonical text).
    // Fails at once with 3260 (or 3186 when saving) when another opener holds
    // it, in this process or another; never waits.
    Satzsperre SatzSperren(const QString& tabelle, int64_t schluessel,
                           Sperrzweck zweck = Sperrzweck::Bearbeiten);
    Satzsperre SatzSperren(const QString& tabelle, const QString& schluessel,
                           Sperrzweck zweck = Sperrzweck::Bearbeiten);
    // Whether another holder has the record locked (a lock held through a
    // Satzsperre of this registration counts as well).
    bool SatzGesperrt(const QString& tabelle, int64_t schluessel) const;
    bool SatzGesperrt(const QString& tabelle, const QString& schluessel) const;

    // While held (calls nest), released records stay locked and are taken
    // back without asking the lock file again; the last Halten(false)
    // releases them. For the locks of a transaction, which Jet keeps until
    // its end.
    void Halten(bool an);

    // Live openers of this database, this one included.
    std::vector<Stationsdaten> LebendeStationen() const;
    // Whether a station (by id) has this database open right now.
    bool StationLebt(const QString& id) const;
    // Live openers other than this registration.
    int AndereOeffner() const;

    // Makes this shared registration exclusive while the file stays open:
    // 3045 while any other opener is registered (nothing changes then);
    // from now on every new opener is refused with 3356 naming this station.
    // 3027 for a read-only registration. Nothing when already exclusive.
    void ExklusivMachen();
    // Back to shared; nothing when it is shared.
    void GemeinsamMachen();

private:
    explicit Anmeldung(std::shared_ptr<Registrierung> r);
    Satzsperre sperreNehmen(int64_t eimer, std::string schluessel, Sperrzweck zweck);
    bool sperreBesteht(int64_t eimer, const std::string& schluessel) const;
    std::shared_ptr<Registrierung> m_r;
};

// The same questions without an own registration (nothing is created).
// A read-only opener in a write-protected folder holds no station slot: it
// still keeps exclusive openers out, but it is not listed or counted.
std::vector<Stationsdaten> LebendeStationen(const QString& datenbankPfad);
bool StationLebt(const QString& datenbankPfad, const QString& id);
int Oeffner(const QString& datenbankPfad);

}  // namespace dao::mehrplatz
