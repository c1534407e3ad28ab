#pragma once

// Copying the accounts, templates and bookings of another database (a
// client file, a Morbek database or a shipped chart) into the active client.
// One transaction per run, each kind a nested level: a kind is taken whole
// or not at all, the kinds finished before an abort or a failure stay.

#include <QString>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Fehler.h"

namespace mandantenimport {

enum Art : int { artKonten = 0, artVorlagen = 1, artJournal = 2 };
inline constexpr int AnzahlArten = 3;

// The caption of the kind's check box: "Konten", "Vorlagen", "Journal".
QString ArtName(int art);
// The entries of the kind's equal-number list.
QStringList GleicheNrListe(int art);

// The row action: 0 skip, 1 overwrite, 2 add under a new key, 3 add under
// the source's key. Bookings are always added under a new key.
int16_t Zeilenaktion(int art, bool vorhanden, int16_t gleicheNr);

// A source database opened for one run. A file of ours is read through a
// snapshot of one committed state (other stations keep saving in it); the
// snapshot lives in a temporary folder removed with this object. Jet files
// (Morbek, old client files) are read as they are.
class Quelldatei {
public:
    Quelldatei() = default;
    ~Quelldatei();
    Quelldatei(const Quelldatei&) = delete;
    Quelldatei& operator=(const Quelldatei&) = delete;

    // False with fehler set when the file cannot be opened or copied. Not
    // inside a transaction.
    bool Oeffnen(const QString& pfad, vb::ErrObjekt& fehler);
    void Schliessen();
    dao::Database& Datenbank() { return m_db; }
    bool Offen() const { return m_db.istOffen(); }
    // The snapshot's path (empty for a Jet file).
    QString Kopiepfad() const { return m_kopie; }
    // How the snapshot is read (steps under one read lock).
    dao::Kopieeinstellung Kopieeinstellung;

private:
    dao::Database m_db;
    std::unique_ptr<QTemporaryDir> m_ordner;
    QString m_kopie;
};

struct Auftrag {
    std::array<bool, AnzahlArten> arten{};
    std::array<int16_t, AnzahlArten> gleicheNr{};  // selected position of each equal-number list
    double von = 0, bis = 0;                       // voucher dates of the bookings
    // The source of every kind; accounts come from plan of plaene when
    // quelle is not open.
    dao::Database* quelle = nullptr;
    dao::Database* plaene = nullptr;
    QString plan;
};

// A value the target refused: left out, the rest of its row stored.
struct Auslassung {
    QString art, schluessel, spalte;
};

// Waehrung: the source client keeps its amounts in another main currency.
enum class Ausgang { NichtGewaehlt, Importiert, Abgebrochen, Fehler, Quellfehler, Zielfehler, Waehrung };

struct Ergebnis {
    std::array<long, AnzahlArten> quellzeilen{-1, -1, -1};  // -1: source not opened
    std::array<long, AnzahlArten> geschrieben{};
    std::array<Ausgang, AnzahlArten> ausgang{};
    long platzhalter = 0, gesperrt = 0, ohneKonto = 0, nichtBuchbar = 0;
    std::vector<Auslassung> ausgelassen;
    int fehlerArt = -1;
    vb::ErrObjekt fehler;  // of the kind that failed, or of opening its source or target
    QString quellwaehrung, zielwaehrung;  // set when a kind was refused for them
};

// What the window shows while a run goes on.
struct Beobachter {
    std::function<void(int art, long gesamt)> beginn;
    std::function<void(int art, int prozent)> fuellung;  // every row
    // Every tenth row: true ends the kind (and rolls it back).
    std::function<bool(int art, long geschrieben)> zehnte;
    std::function<void(int art, long geschrieben)> ende;
    // The failure messages of a source or target that cannot be opened.
    std::function<void(const QString& satz, int art, const vb::ErrObjekt& fehler)> oeffnungsfehler;
};

Ergebnis Kopieren(const Auftrag& auftrag, const Beobachter& beobachter = {});

// The closing message: per kind imported or not, the counts of the rows
// left out, and the list of the values the target refused.
QString Schlussmeldung(const Auftrag& auftrag, const Ergebnis& e);

}  // namespace mandantenimport
