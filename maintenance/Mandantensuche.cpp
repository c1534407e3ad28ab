/*
 * Searches a folder tree for client database files and hands each find to a callback while the
 * search is still running. MandantenSuchen opens the start folder and gives a Lauf the pattern,
 * the callbacks and the stop flag; its ordner then calls itself for every subfolder it can open.
 * The walk stays on the start folder's file system and enters no folder twice. The small functions
 * in front build the pattern, test a name against it and turn a hit into number and date text.
 */
#include "maintenance/Mandantensuche.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Mandantendatei.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Strings.h"

// No number means a search for all clients, by a pattern with three digits and an optional rest;
// otherwise the pattern is the exact file name of that client.
QString MandantenSuchmuster(const vb::Variant& nummer) {
    if (nummer.istNull() || nummer.istEmpty()) return QStringLiteral("tldn###*.mdb");
    return MandantDateiname(int(vb::CLng(nummer)));
}

// Compares only as many characters from the end of the name as the pattern has; a shorter name is
// compared whole. TLDN001.MDB has 11 characters against the 12 of tldn###*.mdb and matches, with
// the star standing for nothing. Case is ignored.
bool MandantennamePasst(const QString& name, const QString& muster) {
    if (!name.startsWith(QLatin1String("TLDN"), Qt::CaseInsensitive)) return false;
    return vb::Like(name.right(muster.size()), muster, vb::vbTextCompare);
}

// Skips the four letters of the prefix and lets Val read up to the first character that is not
// part of a number: TLDN012.MDB gives 12.
int32_t MandantennummerVonName(const QString& name) { return int32_t(vb::Val(vb::Variant(name.mid(4)))); }

QString FundZeileFormatieren(std::time_t zeit) {
    std::tm t{};
    ::localtime_r(&zeit, &t);
    char text[40];
    // Local time. tm_mon counts from 0 and tm_year from 1900, hence the two additions.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d     %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return QString::fromLatin1(text);
}

namespace {

// State of one search, shared by all levels of the recursion. The three pointers refer to
// arguments of MandantenSuchen and are not owned, so a Lauf must not outlive that call.
struct Lauf {
    QString muster;
    dev_t geraet = 0;
    std::set<std::pair<dev_t, ino_t>> besucht;
    const std::function<void(Mandantenfund&&)>* fund;
    const std::function<void(const std::string&)>* begonnen;
    const std::atomic<bool>* laeuft;
    long anzahl = 0;

    bool weiter() const { return laeuft->load(std::memory_order_relaxed); }

    // One folder, already opened (fd is taken over); its entries are read
    // and the folder closed before its subfolders are walked, so that deep
    // trees hold no more than one open folder.
    void ordner(int fd, const std::string& pfad) {
        struct stat st {};
        // The device is tested first, so folders of other file systems are not recorded. A failed
        // insertion means the folder was already walked, for instance when it is mounted at a
        // second place.
        if (::fstat(fd, &st) != 0 || st.st_dev != geraet || !besucht.emplace(st.st_dev, st.st_ino).second) {
            ::close(fd);
            return;
        }
        // On success the stream owns fd and closedir closes it; only a failure leaves the closing
        // to this function.
        DIR* d = ::fdopendir(fd);
        if (!d) {
            ::close(fd);
            return;
        }
        if (*begonnen) (*begonnen)(pfad);
        // A find is reported in the listing's order; folders are walked once
        // the listing is done, each still in that order.
        struct Eintrag {
            bool istOrdner;
            std::string name;
        };
        std::vector<Eintrag> folge;
        const QString ordnerText = QFile::decodeName(QByteArray::fromStdString(pfad));
        while (dirent* e = ::readdir(d)) {
            // The prefix test further down needs no length check: the terminator with 0x20 set
            // equals none of the letters, so a name such as "tl" ends the chain there.
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
            unsigned char typ = e->d_type;
            struct stat es {};
            bool statGelesen = false;
            // Some file systems do not report a type. The entry is then examined itself, links not
            // followed, and whatever is neither folder nor regular file becomes DT_LNK, which both
            // branches ignore.
            if (typ == DT_UNKNOWN) {
                if (::fstatat(::dirfd(d), n, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
                statGelesen = true;
                typ = S_ISDIR(es.st_mode) ? DT_DIR : S_ISREG(es.st_mode) ? DT_REG : DT_LNK;
            }
            if (typ == DT_DIR) {
                folge.push_back({true, n});
            } else if (typ == DT_REG) {
                // Only names that can qualify are converted and checked.
                if ((n[0] | 0x20) != 't' || (n[1] | 0x20) != 'l' || (n[2] | 0x20) != 'd' || (n[3] | 0x20) != 'n')
                    continue;
                const QString name = QFile::decodeName(QByteArray(n));
                if (!MandantennamePasst(name, muster)) continue;
                // Needed for the modification time, and read only for names that match, unless the
                // type lookup has already done it.
                if (!statGelesen && ::fstatat(::dirfd(d), n, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
                folge.push_back({false, n});
                Mandantenfund f;
                f.nummer = MandantennummerVonName(name);
                f.ordner = ordnerText;
                f.datei = name;
                f.zuletzt = FundZeileFormatieren(es.st_mtim.tv_sec);
                ++anzahl;
                (*fund)(std::move(f));
            }
            if (!weiter()) break;
        }
        ::closedir(d);
        // After a stop the listing is closed first, then this loop returns before opening
        // anything.
        for (const Eintrag& e : folge) {
            if (!weiter()) return;
            if (!e.istOrdner) continue;
            const std::string unter = pfad + e.name + '/';
            const int ufd = ::open(unter.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (ufd < 0) continue;  // unreadable: passed over
            ordner(ufd, unter);
        }
    }
};

}  // namespace

long MandantenSuchen(const QString& Pfad, const QString& Muster, const std::function<void(Mandantenfund&&)>& fund,
                     const std::atomic<bool>& laeuft, const std::function<void(const std::string&)>& ordnerBegonnen) {
    std::string pfad = QFile::encodeName(Pfad).toStdString();
    // ordner joins names directly to the path, so it must end in a slash. An empty path becomes
    // the root folder.
    if (pfad.empty() || pfad.back() != '/') pfad += '/';
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return 0;
    }
    Lauf l;
    l.muster = Muster;
    l.geraet = st.st_dev;
    l.fund = &fund;
    l.laeuft = &laeuft;
    l.begonnen = &ordnerBegonnen;
    l.ordner(fd, pfad);
    // After a stop this counts the finds reported up to then; 0 also results when the start folder
    // cannot be opened.
    return l.anzahl;
}
