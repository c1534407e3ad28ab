/*
 * Matches names against wildcard patterns and lists folder entries whose names pass. A pattern
 * list is split at semicolons, each part goes through a matcher that consumes the name one
 * character at a time, and both listings share one directory scan that filters by type and name
 * before sorting. Nothing is kept between calls.
 */
#include "platform/files/Platzhalter.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>

namespace dateien {

namespace {

QChar gefaltet(QChar c) { return c.toCaseFolded(); }

// Whether c is in the set that starts at muster[p] (just after "["); sets
// ende to the index of the closing "]", -1 when there is none.
bool inMenge(const QString& muster, qsizetype p, QChar c, qsizetype& ende) {
    const qsizetype m = muster.size();
    bool nicht = false;
    if (p < m && muster[p] == u'!') {
        nicht = true;
        ++p;
    }
    const QChar z = gefaltet(c);
    bool drin = false;
    while (p < m && muster[p] != u']') {
        QChar von = gefaltet(muster[p]);
        if (p + 2 < m && muster[p + 1] == u'-' && muster[p + 2] != u']') {
            QChar bis = gefaltet(muster[p + 2]);
            if (von > bis) std::swap(von, bis);
            if (z >= von && z <= bis) drin = true;
            p += 3;
        } else {
            if (z == von) drin = true;
            ++p;
        }
    }
    if (p >= m) {
        ende = -1;
        return false;
    }
    ende = p;
    return drin != nicht;
}

// One step of the pattern at p against the character c: true when it
// matches; weiter is the pattern position after the step.
bool schritt(const QString& muster, qsizetype p, QChar c, qsizetype& weiter) {
    const QChar z = muster[p];
    if (z == u'?') {
        weiter = p + 1;
        return true;
    }
    if (z == u'#') {
        weiter = p + 1;
        return c >= u'0' && c <= u'9';
    }
    if (z == u'[') {
        qsizetype ende;
        const bool drin = inMenge(muster, p + 1, c, ende);
        if (ende >= 0) {
            weiter = ende + 1;
            return drin;
        }
        // an unclosed bracket is a plain character
    }
    weiter = p + 1;
    return gefaltet(z) == gefaltet(c);
}

}  // namespace

// Each star first takes nothing and grows by one character per mismatch. For "abcbc" against
// "a*bc", the star starts at index 1 and "bc" fits too early; two retries move the start to 3,
// where "bc" ends both name and pattern.
bool PlatzhalterPasst(const QString& name, const QString& muster) {
    // Backtracking to the last star only: linear in practice, never exponential.
    qsizetype t = 0, p = 0, sternT = -1, sternP = -1;
    const qsizetype n = name.size(), m = muster.size();
    while (t < n) {
        qsizetype weiter;
        if (p < m && muster[p] == u'*') {
            sternP = p++;
            sternT = t;
        } else if (p < m && schritt(muster, p, name[t], weiter)) {
            ++t;
            p = weiter;
        } else if (sternP >= 0) {
            p = sternP + 1;
            t = ++sternT;
        } else {
            return false;
        }
    }
    while (p < m && muster[p] == u'*') ++p;
    return p == m;
}

// Blank parts are skipped, so " ; " counts as an empty list and accepts every name.
bool MusterlistePasst(const QString& name, const QString& musterliste) {
    bool leer = true;
    for (const QString& teil : musterliste.split(u';')) {
        const QString muster = teil.trimmed();
        if (muster.isEmpty()) continue;
        leer = false;
        if (muster == QStringLiteral("*.*") || PlatzhalterPasst(name, muster)) return true;
    }
    return leer;
}

namespace {

QStringList auflisten(const QString& ordner, bool ordnerGesucht, const QString& musterliste) {
    QStringList namen;
    DIR* d = ::opendir(QFile::encodeName(ordner.isEmpty() ? QStringLiteral(".") : ordner).constData());
    if (!d) return namen;
    const int fd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        // Every name beginning with a dot is skipped, so dot files never appear, whatever the
        // pattern says.
        if (e->d_name[0] == '.' || e->d_name[0] == '\0') continue;  // hidden, "." and ".."
        if (!ordnerGesucht && e->d_type == DT_DIR) continue;
        // Links and entries of unknown type stay in, since only the fstatat below can tell whether
        // they are folders.
        if (ordnerGesucht && e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
        const QString name = QFile::decodeName(e->d_name);
        if (!ordnerGesucht && !MusterlistePasst(name, musterliste)) continue;
        if (e->d_type == DT_DIR && ordnerGesucht) {
            namen << name;
            continue;
        }
        if (e->d_type == DT_REG && !ordnerGesucht) {
            namen << name;
            continue;
        }
        struct stat st;
        // Flag 0 follows links, so a link is judged by its target and a dangling one is dropped.
        // The raw d_name is used because decoding may not be reversible.
        if (::fstatat(fd, e->d_name, &st, 0) != 0) continue;
        if (ordnerGesucht ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) namen << name;
    }
    ::closedir(d);
    std::sort(namen.begin(), namen.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names differing only in case get a fixed order from the second comparison, independent
        // of the directory's order.
        return c != 0 ? c < 0 : a < b;
    });
    return namen;
}

}  // namespace

QStringList DateienAuflisten(const QString& ordner, const QString& musterliste) {
    return auflisten(ordner, false, musterliste);
}

QStringList OrdnerAuflisten(const QString& ordner) { return auflisten(ordner, true, {}); }

}  // namespace dateien
