#pragma once

// What the runs of both backup windows share: databases stored from a
// consistent image, never the live file; the refusal of one name from two
// folders (archives keep bare names); and the restore that never loses
// current data - its checks before anything is written, the exclusive hold
// of every database it replaces, safety copies under a temporary name, one
// extraction per target folder and copy names renamed over their targets
// in one step.

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/zip/ZipSteuerung.h"

class QTemporaryDir;

namespace dao::mehrplatz {
class Anmeldung;
}

namespace corvexa {

// The file starts with the SQLite header.
bool IstDatenbank(const QString& pfad);

// The images of the databases of one compression, each made in a hidden
// folder beside its source right before the layer stores it and removed
// once it is stored, so that only one exists at a time; whatever is left is
// removed with the object, on every way out.
class Datenbankabbilder {
public:
    Datenbankabbilder();
    ~Datenbankabbilder();
    Datenbankabbilder(const Datenbankabbilder&) = delete;
    Datenbankabbilder& operator=(const Datenbankabbilder&) = delete;

    // What to pack for the file at pfad, stored as eintrag (its own name when
    // empty) with the time zeit (the file's own when invalid): a database as
    // its image, anything else as it is. An image that cannot be made is
    // tried once more, else the file counts as not readable and is not stored.
    ziparchiv::ZipName Name(const QString& pfad, const QString& eintrag, const QDateTime& zeit);

private:
    struct Ordner;
    std::shared_ptr<Ordner> m_ordner;
};

// The message refusing a selection that holds one name from two folders;
// empty when there is none. pfade: folder and name of each selected file.
QString GleichnamigeDateien(const QStringList& pfade);

// One entry to restore.
struct Rueckeintrag {
    QString eintrag;  // its name in the archive
    QString ordner;   // target folder, with "/"
    QString ziel;     // the file it replaces: the folder and the plain name
    double bytes = 0;
};

// The name in the folder ordner (with "/") that a restore's safety copy of
// the file dateiname gets at zeit: "_yyyymmdd" before its extension, as the
// daily copies are named, with the time ("_yyyymmdd_hhmmss") where that day
// has one already, so that no restore replaces what an earlier one kept.
QString Sicherheitskopiepfad(const QString& ordner, const QString& dateiname, const QDateTime& zeit);

// Tests only: the one-step rename of an extracted copy name (returns an
// errno value to fail with, 0 to go on).
struct RuecksicherungsNaht {
    std::function<int(const QString& von, const QString& nach)> umbenennen;
};
RuecksicherungsNaht& Ruecksicherungsnaht();

class Ruecksicherungslauf {
public:
    // backupOrdner: where safety copies go ("Backup/" of the data folder);
    // empty for none.
    Ruecksicherungslauf(ziparchiv::ZipSteuerung& zip, const QString& archiv, const QString& backupOrdner);
    ~Ruecksicherungslauf();

    // A failure the user must know of: the heading and the platform's text.
    std::function<void(const QString& kopf, const QString& beschreibung)> Fehler;
    std::function<bool()> Abbruch;
    std::function<void(const QString& ordner)> VorEntpacken;
    // After a folder's files replaced their targets (full paths).
    std::function<void(const QString& ordner, const QStringList& ziele, double bytes)> OrdnerErsetzt;

    enum Ergebnis { Bereit, Gescheitert, Belegt };
    // The checks before anything is written: every entry name a plain file
    // name, the safety folder there or made, every database target held
    // exclusively until the object goes. Gescheitert: Fehler was told;
    // Belegt: another station has a target open (Belegungstext).
    Ergebnis Vorbereiten(const std::vector<Rueckeintrag>& eintraege);
    QString Belegungstext() const { return m_belegung; }

    // Per target folder in the entries' order: the safety copies (a row
    // whose copy fails is not restored), one extraction, the renames.
    void Ausfuehren();

    const QStringList& Ersetzt() const { return m_ersetzt; }
    // Some row was left out (safety copy or rename failed) or an extraction
    // did not complete.
    bool Unvollstaendig() const { return m_unvollstaendig; }

private:
    // A safety copy under its temporary name: a second name of the current
    // file, which keeps the old content once the target is replaced. It
    // takes the copy's place right before its target is replaced.
    struct Kopie {
        const Rueckeintrag* eintrag = nullptr;
        QString vorlaeufig, kopie;
        bool fertig = false;
    };
    void sicherheitskopien(std::vector<const Rueckeintrag*>& zeilen, std::vector<Kopie>& kopien);
    bool kopieAbschliessen(Kopie& k);
    // A safety copy failed with errno fehler: the run is incomplete.
    void kopieGescheitert(int fehler);
    void kopieTrennen(const Kopie& k);
    void ordnerEntpacken(const QString& ordner, const std::vector<const Rueckeintrag*>& zeilen, std::vector<Kopie>& kopien);

    ziparchiv::ZipSteuerung& m_zip;
    QString m_archiv, m_backup;
    std::vector<Rueckeintrag> m_eintraege;
    std::vector<std::unique_ptr<dao::mehrplatz::Anmeldung>> m_halten;
    QString m_belegung;
    QStringList m_ersetzt;
    bool m_unvollstaendig = false;
    // the "-journal" files of the folder in work and of the safety folder
    QSet<QString> m_journale;
};

}  // namespace corvexa
