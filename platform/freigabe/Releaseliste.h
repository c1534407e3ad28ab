#pragma once

// How a release lies on disk: a folder per release (a whole install prefix,
// named "TaldrinV13R7") beside a link "current", each carrying its signed
// release list: product, version, platform, structure stand and every file
// with its relative path, size, mode and BLAKE2b hash (as b2sum prints it).

#include <QList>
#include <QString>
#include <QStringList>

namespace freigabe {

inline constexpr const char* ListenName = "Freigabeliste";   // beside it: & ".sig"
inline constexpr const char* AktuellName = "current";

struct Listeneintrag {
    QString pfad;      // relative, "/" separated
    qint64 groesse = 0;
    int modus = 0644;  // permission bits
    QString hash;      // BLAKE2b-512, 128 lower-case hex digits
};

struct Releaseliste {
    QString produkt;
    int major = 0, minor = 0, revision = 0;
    QString plattform;
    int strukturstand = 0;
    QList<Listeneintrag> dateien;

    QString versionText() const;
    // program name & "V" & major & "R" & revision
    QString ordnername() const;
    bool neuerAls(int maj, int min, int rev) const;
};

// A plain file name: not empty, not "." or "..", no folder, no wildcard, no
// quote, "<", ">", "|" and no control character.
bool SchlichterDateiname(const QString& name);

// The platform of this build, e.g. "linux-x86_64".
QString EigenePlattform();
QString ReleaseOrdnername(const QString& programm, int major, int revision);

// BLAKE2b-512 of a file as hex, read as a stream; empty when unreadable.
QString DateiHash(const QString& datei);

QByteArray ListeSchreiben(const Releaseliste& liste);
// False with a German reason for a list that does not parse.
bool ListeLesen(const QByteArray& text, Releaseliste* liste, QString* fehler);

// Walks an install prefix into a list (no link allowed: false and reason).
bool ListeErstellen(const QString& ordner, Releaseliste* liste, QString* fehler);
// Writes the list and its signature into the folder.
bool ListeSigniertAblegen(const QString& ordner, const Releaseliste& liste, const QByteArray& geheim, QString* fehler);

// The list of a folder with its signature checked.
bool SignierteListeLesen(const QString& ordner, Releaseliste* liste, QString* fehler);

struct Pruefvorgaben {
    QString plattform = EigenePlattform();
    int major = 0, minor = 0, revision = 0;  // the release in use; the new one must be above
    QString programm = QStringLiteral("Taldrin");  // bin/ & programm must be listed
    bool teststart = true;                    // bin/ & programm & " --version" within 10 s
};

// The release check of a folder: the list's signature, the platform, a
// version above the one in use, every listed file with size, mode and hash,
// nothing beyond the list, no link, and the test start. Each failure with a
// German message naming the file or value.
bool ReleasePruefen(const QString& ordner, const Pruefvorgaben& vorgaben, QString* fehler,
                    Releaseliste* liste = nullptr);

// The version switch of a release's program: its output, or empty with a
// reason when it does not answer with status 0 within the time.
bool VersionsschalterPruefen(const QString& programm, const QString& erwartet, QString* fehler, int sekunden = 10);

// Tests only: how long the test start may take.
void TeststartZeitSetzen(int sekunden);

}  // namespace freigabe
