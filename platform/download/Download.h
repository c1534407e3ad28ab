#pragma once

// Files from the maker's web server, over HTTPS only: libcurl with the
// certificate and host name checked against the system's store, redirects
// (at most five) to https:// alone, status 200 required, a body shorter than
// announced refused, time limits on connecting and on silence, a cap on the
// size. A file target is written under a temporary name beside it and put in
// place only when complete. Every failure comes with a German reason.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace download {

inline constexpr qint64 VersionsdateiGrenze = 1024 * 1024;         // 1 MB
inline constexpr qint64 ReleaseGrenze = 1024LL * 1024 * 1024;      // 1 GB

enum class Fehlerart {
    Keine,
    Adresse,         // no https:// address, or a malformed one
    Verbindung,
    Zertifikat,
    Verschluesselung,
    Zeitlimit,
    Status,
    Weiterleitung,
    ZuGross,
    Unvollstaendig,
    Datentraeger,    // disk full
    Schreiben,
    Abgebrochen,
};

struct Auftrag {
    QString Adresse;
    QString Zieldatei;                      // empty: into memory
    qint64 Hoechstgroesse = VersionsdateiGrenze;
};

struct Ergebnis {
    Fehlerart Art = Fehlerart::Keine;
    QString Grund;       // German, for the user
    long Status = 0;     // the last HTTP status seen
    QByteArray Daten;    // the body, for a target in memory
    qint64 Bytes = 0;
    bool ok() const { return Art == Fehlerart::Keine; }
};

// True for an address this service fetches at all (https:// and a host).
bool AdresseZulaessig(const QString& adresse);

// The transfer on the calling thread. fortschritt gets (loaded, announced
// size or 0) and returns false to stop; abbruch may be null. A stopped
// transfer leaves no file behind.
Ergebnis Laden(const Auftrag& auftrag, const std::function<void(qint64, qint64)>& fortschritt = {},
               const std::atomic<bool>* abbruch = nullptr);

// The same on a worker thread; its events arrive on the thread of the
// object. Start once the transfer runs, Progress at most ten times a second
// (and once at the end), then either Finished or Fehlschlag. Abbrechen
// stops it, removes a partial file and raises nothing more.
class Uebertragung : public QObject {
    Q_OBJECT
public:
    explicit Uebertragung(QObject* parent = nullptr);
    ~Uebertragung() override;

    // False when one is still running.
    bool Starten(const Auftrag& auftrag);
    void Abbrechen();
    bool Laeuft() const { return m_faden != nullptr; }
    // The result after Finished or Fehlschlag.
    const Ergebnis& Resultat() const { return m_ergebnis; }

signals:
    void Start();
    void Progress(qint64 geladen, qint64 groesse);
    void Finished();
    void Fehlschlag(const QString& grund);

private:
    void beenden();

    struct Lauf;
    std::shared_ptr<Lauf> m_lauf;
    QThread* m_faden = nullptr;
    Ergebnis m_ergebnis;
};

// Tests only: a CA file trusted beside the system's store, shorter time
// limits (seconds; 0 restores 15 and 30), and a write seam that makes the
// disk full after so many bytes (negative: off).
void DownloadTestZertifikatSetzen(const QString& caDatei);
void DownloadTestZeitlimitsSetzen(int verbindenSekunden, int stilleSekunden);
void DownloadTestSchreibgrenzeSetzen(qint64 bytes);

}  // namespace download
