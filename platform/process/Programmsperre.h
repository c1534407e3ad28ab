#pragma once

#include <QString>

namespace prozess {

// A running program holds a shared lock on its own program file (the real
// file, not a link to it) for as long as it runs; the kernel drops it when
// the process ends in any way. The updater learns from it whether any
// station still runs a release.
class Programmsperre {
public:
    // An empty path: the running program's own file.
    explicit Programmsperre(const QString& programmdatei = {});
    ~Programmsperre();
    Programmsperre(const Programmsperre&) = delete;
    Programmsperre& operator=(const Programmsperre&) = delete;
    bool gehalten() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// True when some process holds the program lock of that file; a file whose
// lock cannot be tried counts as held. Never waits.
bool ProgrammLaeuft(const QString& programmdatei);

// One update at a time per installation root: an exclusive lock on a file
// in the root, held while the object lives. gesichert() false: another
// update runs (or the root cannot be written).
class Aktualisierungssperre {
public:
    explicit Aktualisierungssperre(const QString& wurzel);
    ~Aktualisierungssperre();
    Aktualisierungssperre(const Aktualisierungssperre&) = delete;
    Aktualisierungssperre& operator=(const Aktualisierungssperre&) = delete;
    bool gesichert() const { return m_fd >= 0; }
    static QString BelegtText() { return QStringLiteral("Für diese Installation läuft bereits ein Update."); }

private:
    int m_fd = -1;
};

}  // namespace prozess
