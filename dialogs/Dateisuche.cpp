// The file search of the backup sets and the file tests of the library.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <vector>

#include "dialogs/Archivattribut.h"
#include "dialogs/Module1.h"
#include "platform/files/Platzhalter.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Strings.h"

namespace corvexa {

namespace {

// One hit of a folder scan. The undecoded name is kept beside the readable one because decoding
// need not be reversible, and the lookup of the archive flag takes the bytes.
struct Fund {
    QString name;
    QByteArray roh;  // the bytes the folder holds
    Dateistand stand;
};

// The normal, visible files matching the pattern's last part, sorted by name.
std::vector<Fund> auflisten(const QString& musterpfad) {
    std::vector<Fund> funde;
    const qsizetype trenner = musterpfad.lastIndexOf(u'/');
    // The "/" stays with the folder part, so "/a*" searches "/" and not an empty folder name. A
    // pattern without "/" searches the current folder.
    const QString ordner = trenner < 0 ? QStringLiteral(".") : musterpfad.left(trenner + 1);
    QString muster = musterpfad.mid(trenner + 1);
    // A path that ends in "/" names no file and finds nothing.
    if (muster.isEmpty()) return funde;
    if (muster == QStringLiteral("*.*")) muster = QStringLiteral("*");  // every name, with or without a dot
    DIR* d = ::opendir(QFile::encodeName(ordner).constData());
    if (!d) return funde;
    const int fd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.' || e->d_name[0] == '\0') continue;  // hidden files, "." and ".."
        // Only a shortcut that saves a stat call: some file systems report an unknown type here,
        // and a link has its own type, so S_ISREG below decides.
        if (e->d_type == DT_DIR) continue;
        const QString name = QFile::decodeName(e->d_name);
        if (!dateien::PlatzhalterPasst(name, muster)) continue;
        struct stat st;
        // With flags 0 a symbolic link is followed: a link to a normal file counts, with the size
        // and time of its target, and a dangling link is skipped.
        if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        funde.push_back({name, QByteArray(e->d_name), {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)}});
    }
    ::closedir(d);
    std::sort(funde.begin(), funde.end(), [](const Fund& a, const Fund& b) {
        // Names that differ only in case compare equal here; the second, case-sensitive comparison
        // gives them a fixed order.
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return funde;
}

// The name's last characters against the mask's name pattern, as VB's Like
// without regard to case; a broken pattern lets nothing through.
bool namensmusterPasst(const QString& name, const QString& muster) {
    // The tail is as long as the pattern text: "##.mdb" has six characters, so "Daten07.mdb" is
    // tested as "07.mdb". A shorter name is tested whole.
    const QString ende = name.size() > muster.size() ? name.right(muster.size()) : name;
    try {
        return vb::Like(ende, muster, vb::vbTextCompare);
    } catch (const vb::Fehler&) {
        return false;
    }
}

}  // namespace

void DateienSuchen(const QString& ordner, const QString& dateimuster, ui::TabellenArray& liste,
                   const QString& maske, int16_t maskennummer) {
    // Without "|" the whole mask is the category and no name filter applies.
    const qsizetype strich = maske.indexOf(u'|');
    const QString kategorie = strich < 0 ? maske : maske.left(strich);
    const QString namensmuster = strich < 0 ? QString() : maske.mid(strich + 1);

    std::vector<Fund> funde = auflisten(ordner + dateimuster);
    if (!namensmuster.isEmpty())
        std::erase_if(funde, [&](const Fund& f) { return !namensmusterPasst(f.name, namensmuster); });
    // Leaving before the ReDim keeps the list as it was when nothing matches.
    if (funde.empty()) return;

    const qsizetype trenner = (ordner + dateimuster).lastIndexOf(u'/');
    const QString suchordner = trenner < 0 ? QStringLiteral(".") : (ordner + dateimuster).left(trenner + 1);
    const Sicherungsstand stand(suchordner);

    // One resize for all rows: the list may get thousands of them.
    const long letzte = liste.UpperBound(1);
    // An empty list gets columns 0 to 6. A filled one keeps its lower bounds, and its columns
    // reach at least to 6, the last one written below.
    const long spaltenVon = liste.Count(2) > 0 ? liste.LowerBound(2) : 0;
    const long spaltenBis = std::max<long>(liste.Count(2) > 0 ? liste.UpperBound(2) : 6, 6);
    const long von = liste.Count(1) > 0 ? liste.LowerBound(1) : 0;
    liste.ReDim(von, letzte + long(funde.size()), spaltenVon, spaltenBis, true);
    // New rows follow the last one: with upper bound 4 and three files the list grows to 7, and
    // rows 5, 6 and 7 are filled.
    long zeile = letzte;
    for (const Fund& f : funde) {
        ++zeile;
        liste.SetValue(zeile, 1, vb::Variant(f.name));
        if (stand.gesetzt(f.roh, f.stand)) liste.SetValue(zeile, 2, vb::Variant(true));
        liste.SetValue(zeile, 3, vb::Variant(double(f.stand.groesse)));
        liste.SetValue(zeile, 4, vb::Variant(kategorie));
        liste.SetValue(zeile, 5, vb::Variant(ordner));
        liste.SetValue(zeile, 6, vb::Variant(maskennummer));
    }
}

bool DateiVorhanden(const QString& pfad) {
    if (pfad.isEmpty()) return false;
    // Uses the same scan as the backup list, so a folder or a name starting with a dot counts as
    // not present.
    return !auflisten(pfad).empty();
}

bool DateiZeitSetzen(const QString& datei, double erstellt, double zugriff, double geschrieben) {
    (void)erstellt;  // Linux keeps no creation time
    auto zeit = [](double ole) {
        // Local time, whole seconds.
        const QDateTime t = vb::alsQDateTime(ole);
        timespec ts{};
        ts.tv_sec = time_t(t.toSecsSinceEpoch());
        return ts;
    };
    // futimens expects the access time first, then the modification time.
    const timespec zeiten[2] = {zeit(zugriff), zeit(geschrieben)};
    // Opened without O_TRUNC, so the content stays.
    const int fd = ::open(QFile::encodeName(datei).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    // Type check and time change both work on the open descriptor, so they concern the same file
    // even if the path is renamed meanwhile.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::futimens(fd, zeiten) == 0;
    ::close(fd);
    return ok;
}

}  // namespace corvexa
