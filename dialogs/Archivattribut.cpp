/*
 * Records file sizes and modification times in a text list per folder and tells whether a file
 * differs from its entry. Queries go through Sicherungsstand, which loads the list once and then
 * answers from memory. The resets meet in zuruecksetzen, which under a lock file reads the list,
 * merges the new states, drops vanished files and replaces the list; its callback decides whether
 * a state is read now or was captured earlier. Names are handled as raw bytes, so they match what
 * the folder holds.
 */
#include "dialogs/Archivattribut.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <functional>

namespace corvexa {

namespace testhilfe {
bool ListeSchreibenScheitert = false;
}

namespace {

// First line: the mark and the format version; then one line per file:
// size, seconds, nanoseconds and the name, separated by tabs, the name with
// backslash, tab and line feed escaped.
const QByteArray kKopf = QByteArrayLiteral("Taldrin-Sicherungsstand 1");

QString listenpfad(const QString& ordner) { return QDir(ordner).filePath(Sicherungsstanddatei); }

// The reader splits at line feeds and tabs before it unescapes, so neither may appear raw in a
// name. A name of a, tab, b is written as the four bytes a\tb.
QByteArray maskiert(const QByteArray& name) {
    QByteArray r;
    r.reserve(name.size());
    for (char c : name) {
        if (c == '\\') r += "\\\\";
        else if (c == '\t') r += "\\t";
        else if (c == '\n') r += "\\n";
        else r += c;
    }
    return r;
}

bool demaskiert(QByteArrayView text, QByteArray& name) {
    name.clear();
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            if (++i >= text.size()) return false;
            // The zero byte marks an unknown escape; it can't clash with a real character, as file
            // names hold no zero byte.
            c = text[i] == 't' ? '\t' : text[i] == 'n' ? '\n' : text[i] == '\\' ? '\\' : '\0';
            if (c == '\0') return false;
        }
        name += c;
    }
    return !name.isEmpty();
}

enum class Lesen { Fehlt, Gut, Defekt };

Lesen listeLesen(const QString& ordner, QHash<QByteArray, Dateistand>& staende) {
    staende.clear();
    const QString pfad = listenpfad(ordner);
    const QFileInfo info(pfad);
    // exists() follows links, so a dangling link looks missing; the isSymLink test lets it go on
    // and count as damaged instead of as a folder without a list.
    if (!info.exists() && !info.isSymLink()) return Lesen::Fehlt;
    QFile f(pfad);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) return Lesen::Defekt;
    return SicherungsstandTextLesen(f.readAll(), staende) ? Lesen::Gut : Lesen::Defekt;
}

}  // namespace

QByteArray SicherungsstandText(const QHash<QByteArray, Dateistand>& staende) {
    QList<QByteArray> namen = staende.keys();
    // A QHash has no fixed order; sorting gives the same text for the same entries.
    std::sort(namen.begin(), namen.end());
    QByteArray text = kKopf + '\n';
    for (const QByteArray& name : namen) {
        const Dateistand& d = staende[name];
        text += QByteArray::number(qlonglong(d.groesse)) + '\t' + QByteArray::number(qlonglong(d.sekunden)) + '\t' +
                QByteArray::number(qlonglong(d.nanosekunden)) + '\t' + maskiert(name) + '\n';
    }
    return text;
}

bool SicherungsstandTextLesen(const QByteArray& inhalt, QHash<QByteArray, Dateistand>& staende) {
    staende.clear();
    // A list cut off anywhere lacks its last line feed.
    if (!inhalt.startsWith(kKopf + '\n') || !inhalt.endsWith('\n')) return false;
    QByteArrayView rest = QByteArrayView(inhalt).sliced(kKopf.size() + 1);
    staende.reserve(rest.count('\n'));
    QByteArray name;
    while (!rest.isEmpty()) {
        // Always finds a line feed: the text was checked to end with one, and each round cuts just
        // behind one. A list with the header alone skips the loop and is valid.
        const qsizetype ende = rest.indexOf('\n');
        const QByteArrayView zeile = rest.first(ende);
        rest = rest.sliced(ende + 1);
        int64_t zahlen[3];
        QByteArrayView feld = zeile;
        for (int64_t& z : zahlen) {
            const qsizetype tab = feld.indexOf('\t');
            // Refuses both a missing tab (-1) and an empty field (0).
            bool ok = tab > 0;
            if (ok) z = feld.first(tab).toLongLong(&ok);
            if (!ok || z < 0) {
                staende.clear();
                return false;
            }
            feld = feld.sliced(tab + 1);
        }
        if (!demaskiert(feld, name)) {
            staende.clear();
            return false;
        }
        staende.insert(name, Dateistand{zahlen[0], zahlen[1], zahlen[2]});
    }
    return true;
}

bool DateistandLesen(const QString& datei, Dateistand& stand) {
    struct stat st;
    // stat follows links, so a link is recorded with its target's size and time.
    if (::stat(QFile::encodeName(datei).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stand = {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)};
    return true;
}

Sicherungsstand::Sicherungsstand(const QString& ordner) {
    m_defekt = listeLesen(ordner, m_staende) == Lesen::Defekt;
}

bool Sicherungsstand::gesetzt(const QByteArray& name, const Dateistand& jetzt) const {
    if (m_defekt) return true;
    auto it = m_staende.constFind(name);
    // Compared for equality, not for newer: a file put back with an older time counts as changed
    // too.
    return it == m_staende.constEnd() || !(*it == jetzt);
}

bool ArchivAttributGesetzt(const QString& datei) {
    const QFileInfo info(datei);
    Dateistand jetzt;
    if (!DateistandLesen(datei, jetzt)) return true;
    return Sicherungsstand(info.absolutePath()).gesetzt(QFile::encodeName(info.fileName()), jetzt);
}

bool ArchivAttributZuruecksetzen(const QString& datei) {
    const QFileInfo info(datei);
    return ArchivAttributeZuruecksetzen(info.absolutePath(), {info.fileName()});
}

namespace {

// The names of the folder's files (links to files included), read at once
// instead of asking for each name of the list.
QSet<QByteArray> dateienImOrdner(const QString& ordner) {
    QSet<QByteArray> namen;
    const QByteArray pfad = QFile::encodeName(ordner);
    DIR* d = ::opendir(pfad.constData());
    if (!d) return namen;
    while (const dirent* e = ::readdir(d)) {
        bool datei = e->d_type == DT_REG;
        // Some file systems report no type, and a link needs its target's; fstatat with flags 0
        // follows it.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            datei = ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (datei) namen.insert(QByteArray(e->d_name));
    }
    ::closedir(d);
    return namen;
}

// Records the states that stand returns (false: the flag stays set).
bool zuruecksetzen(const QString& ordner, const QStringList& namen,
                   const std::function<bool(const QString& name, Dateistand& d)>& stand) {
    // Stations share the data folder: one read-modify-write at a time.
    QLockFile sperre(listenpfad(ordner) + QStringLiteral(".lck"));
    // A lock older than 30 seconds may be taken over, so a crashed station doesn't block the
    // others for good; waiting ends after 10 seconds. The lock is released on every return.
    sperre.setStaleLockTime(30000);
    if (!sperre.tryLock(10000)) return false;
    QHash<QByteArray, Dateistand> staende;
    if (listeLesen(ordner, staende) == Lesen::Defekt) {
        // Kept, not overwritten: the damaged list may still be worth a look.
        const QString pfad = listenpfad(ordner);
        if (!QFileInfo(pfad).isFile()) return false;
        const QString kopie = pfad + QStringLiteral(".defekt");
        // QFile::copy doesn't overwrite, so an earlier copy has to go first.
        QFile::remove(kopie);
        if (!QFile::copy(pfad, kopie)) return false;
        staende.clear();
    }
    // One failing file doesn't stop the rest: the list is still written, that file keeps its
    // former entry if it had one, and the result is false.
    bool alle = true;
    for (const QString& name : namen) {
        Dateistand d;
        if (stand(name, d)) staende.insert(QFile::encodeName(name), d);
        else alle = false;
    }
    // Files gone from the folder leave the list.
    const QSet<QByteArray> vorhanden = dateienImOrdner(ordner);
    // erase already returns the next entry, so only the other branch advances. Names just inserted
    // are dropped as well when the folder doesn't hold them.
    for (auto it = staende.begin(); it != staende.end();) {
        if (vorhanden.contains(it.key())) ++it;
        else it = staende.erase(it);
    }
    if (testhilfe::ListeSchreibenScheitert) return false;
    QSaveFile f(listenpfad(ordner));
    // QSaveFile writes to a temporary file and replaces the list on commit, so a failure before
    // that leaves the former list in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(SicherungsstandText(staende)) < 0 || !f.commit()) return false;
    return alle;
}

}  // namespace

bool ArchivAttributeZuruecksetzen(const QString& ordner, const QStringList& namen) {
    return zuruecksetzen(ordner, namen, [&ordner](const QString& name, Dateistand& d) {
        return DateistandLesen(QDir(ordner).filePath(name), d);
    });
}

bool ArchivAttributeZuruecksetzen(const QString& ordner, const QHash<QString, Dateistand>& staende) {
    // The states were captured by the caller, so this callback can't fail; false then comes from
    // the lock, the damaged list's copy or the write.
    return zuruecksetzen(ordner, staende.keys(), [&staende](const QString& name, Dateistand& d) {
        d = staende.value(name);
        return true;
    });
}

}  // namespace corvexa
