#pragma once

#include <QString>

namespace prozess {

// One running copy of the program per user: a lock file held with flock for
// as long as the object lives. The kernel drops the lock when the process
// ends in any way, so a crashed copy never blocks the next start, and
// copies of other users (or in other sessions with their own runtime folder)
// do not count.
class Einzelinstanz {
public:
    // name: the file's base name ("Taldrin" gives "Taldrin.lock").
    explicit Einzelinstanz(const QString& name);
    ~Einzelinstanz();
    Einzelinstanz(const Einzelinstanz&) = delete;
    Einzelinstanz& operator=(const Einzelinstanz&) = delete;

    // True when this object holds the lock; false when another copy holds
    // it. A lock file that cannot be made at all (no writable folder) does
    // not stop the program: it then counts as held.
    bool gesichert() const { return m_gesichert; }
    // True when another running copy holds the lock.
    bool andereInstanzAktiv() const { return !m_gesichert; }
    // Gives the lock up before the object ends (a program that hands over to
    // a successor which starts it again).
    void freigeben();

    const QString& dateipfad() const { return m_pfad; }

    // The folder of the lock file: $XDG_RUNTIME_DIR when it is set and a
    // folder, else the user's data folder ($XDG_DATA_HOME, default
    // ~/.local/share) & "/Taldrin".
    static QString Sperrverzeichnis();

private:
    QString m_pfad;
    int m_fd = -1;
    bool m_gesichert = false;
};

}  // namespace prozess
