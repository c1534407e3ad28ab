#include "dialogs/Sicherungslauf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dao/Dao.h"
#include "platform/dao/Wartung.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/files/Dateisync.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/zip/Zip.h"

namespace corvexa {

namespace {

QByteArray roh(const QString& pfad) { return QFile::encodeName(pfad); }

// The "-journal" files of a folder (full paths), read at once: asking for
// a missing name costs the file system a directory search each time.
void journaleLesen(const QString& ordner, QSet<QString>& journale) {
    DIR* d = ::opendir(roh(ordner).constData());
    if (!d) return;
    const QString pfad = QDir::cleanPath(ordner) + u'/';
    while (const dirent* e = ::readdir(d)) {
        const size_t n = std::strlen(e->d_name);
        if (n > 8 && std::memcmp(e->d_name + n - 8, "-journal", 8) == 0)
            journale.insert(pfad + QFile::decodeName(e->d_name));
    }
    ::closedir(d);
}

int umbenennen(const QString& von, const QString& nach) {
    if (Ruecksicherungsnaht().umbenennen)
        if (const int e = Ruecksicherungsnaht().umbenennen(von, nach)) return e;
    return std::rename(roh(von).constData(), roh(nach).constData()) == 0 ? 0 : errno;
}

}  // namespace

bool IstDatenbank(const QString& pfad) {
    // unbuffered: a restore asks this of thousands of files
    const int fd = ::open(roh(pfad).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char kopf[16];
    const ssize_t n = ::read(fd, kopf, sizeof kopf);
    ::close(fd);
    return n == ssize_t(sizeof kopf) && std::memcmp(kopf, "SQLite format 3\0", sizeof kopf) == 0;
}

// --- images ---------------------------------------------------------------------

// The hidden folders of the images that exist, by image path.
struct Datenbankabbilder::Ordner {
    QHash<QString, std::shared_ptr<QTemporaryDir>> abbilder;
};

Datenbankabbilder::Datenbankabbilder() : m_ordner(std::make_shared<Ordner>()) {}

Datenbankabbilder::~Datenbankabbilder() = default;

ziparchiv::ZipName Datenbankabbilder::Name(const QString& pfad, const QString& eintrag, const QDateTime& zeit) {
    if (!IstDatenbank(pfad)) return ziparchiv::ZipName(pfad, eintrag, zeit);
    // Never the live file: an image, stored under the file's name and time.
    const QFileInfo info(pfad);
    ziparchiv::ZipName name(pfad, eintrag.isEmpty() ? info.fileName() : eintrag,
                            zeit.isValid() ? zeit : info.lastModified());
    std::weak_ptr<Ordner> ordner = m_ordner;
    name.Erzeugen = [ordner, pfad]() -> QString {
        const auto o = ordner.lock();
        if (!o) return {};
        const QFileInfo info(pfad);
        for (int versuch = 0; versuch < 2; ++versuch) {
            auto dir = std::make_shared<QTemporaryDir>(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                                       QStringLiteral(".XXXXXX"));
            if (!dir->isValid()) continue;
            const QString abbild = dir->filePath(info.fileName());
            // read once and removed: it needs not wait for the disk
            dao::Kopieeinstellung einstellung;
            einstellung.dauerhaft = false;
            if (!dao::AbbildSchreiben(pfad, abbild, einstellung)) continue;
            o->abbilder.insert(abbild, dir);
            return abbild;
        }
        return {};
    };
    name.Entfernen = [ordner](const QString& abbild) {
        if (const auto o = ordner.lock()) o->abbilder.remove(abbild);
    };
    return name;
}

QString GleichnamigeDateien(const QStringList& pfade) {
    QHash<QString, QString> gesehen;
    QStringList doppelt;
    for (const QString& pfad : pfade) {
        const QString schluessel = QFileInfo(pfad).fileName().toCaseFolded();
        const auto it = gesehen.constFind(schluessel);
        if (it == gesehen.constEnd()) {
            gesehen.insert(schluessel, pfad);
        } else if (QString::compare(*it, pfad, Qt::CaseInsensitive) != 0) {
            if (!doppelt.contains(*it)) doppelt << *it;
            doppelt << pfad;
        }
    }
    if (doppelt.isEmpty()) return {};
    return QStringLiteral("Die Auswahl enthält gleichnamige Dateien aus verschiedenen Speicherorten:\r") +
           doppelt.join(u'\r') + QStringLiteral("\r\rBitte wählen Sie eine der Dateien ab.");
}

// --- restore --------------------------------------------------------------------

QString Sicherheitskopiepfad(const QString& ordner, const QString& dateiname, const QDateTime& zeit) {
    const qsizetype punkt = dateiname.lastIndexOf(u'.');
    const QString stamm = punkt > 0 ? dateiname.left(punkt) : dateiname;
    const QString endung = punkt > 0 ? dateiname.mid(punkt) : QString();
    const QString tag = stamm + u'_' + zeit.toString(QStringLiteral("yyyyMMdd"));
    QString pfad = ordner + tag + endung;
    if (!QFileInfo::exists(pfad)) return pfad;
    const QString mitZeit = tag + u'_' + zeit.toString(QStringLiteral("HHmmss"));
    pfad = ordner + mitZeit + endung;
    for (int n = 2; QFileInfo::exists(pfad); ++n) pfad = ordner + mitZeit + u'_' + QString::number(n) + endung;
    return pfad;
}

RuecksicherungsNaht& Ruecksicherungsnaht() {
    static RuecksicherungsNaht naht;
    return naht;
}

Ruecksicherungslauf::Ruecksicherungslauf(ziparchiv::ZipSteuerung& zip, const QString& archiv,
                                         const QString& backupOrdner)
    : m_zip(zip), m_archiv(archiv), m_backup(backupOrdner) {}

Ruecksicherungslauf::~Ruecksicherungslauf() = default;

Ruecksicherungslauf::Ergebnis Ruecksicherungslauf::Vorbereiten(const std::vector<Rueckeintrag>& eintraege) {
    m_eintraege = eintraege;
    // Whatever the list holds: a name becomes a path only as a plain file name.
    for (const Rueckeintrag& e : m_eintraege)
        if (!ziparchiv::EintragNameSicher(e.eintrag)) return Gescheitert;
    if (!m_backup.isEmpty() && !QFileInfo(m_backup).isDir()) {
        if (QFileInfo::exists(m_backup.chopped(1)) || !QDir().mkpath(m_backup)) {
            if (Fehler)
                Fehler(QStringLiteral("Fehler beim Erzeugen des \\Backup-Verzeichnisses!"),
                       QStringLiteral("Der Ordner kann nicht angelegt werden: ") + m_backup);
            return Gescheitert;
        }
    }

    // Every database to be replaced is held exclusively to the run's end: a
    // file another station has open is never overwritten.
    QStringList belegt;
    for (const Rueckeintrag& e : m_eintraege) {
        if (!IstDatenbank(e.ziel)) continue;
        // A rollback journal left beside it is resolved first, or SQLite
        // would apply it to the restored file.
        if (QFileInfo::exists(e.ziel + QStringLiteral("-journal"))) {
            try {
                dao::Workspace ws = dao::DBEngine::CreateWorkspace();
                dao::Database db = ws.OpenDatabase(e.ziel);
                // the first read of the file rolls the journal back
                const QByteArray sql = "SELECT count(*) FROM \"" + db.schemaName().toUtf8() + "\".sqlite_master";
                sqlite3_exec(db.sqliteHandle(), sql.constData(), nullptr, nullptr, nullptr);
                db.Close();
                ws.Close();
            } catch (const vb::Fehler&) {
            }
        }
        try {
            m_halten.push_back(dao::mehrplatz::Anmeldung::Anmelden(e.ziel, dao::mehrplatz::Zugriff::Exklusiv));
        } catch (const vb::Fehler&) {
            QStringList stationen;
            for (const dao::mehrplatz::Stationsdaten& st : dao::mehrplatz::LebendeStationen(e.ziel))
                stationen << st.rechner + QStringLiteral(" (") + st.benutzer + u')';
            belegt << e.ziel + QStringLiteral(": ") + stationen.join(QStringLiteral(", "));
        }
    }
    if (belegt.isEmpty()) return Bereit;
    m_halten.clear();
    m_belegung = QStringLiteral("Die Rücksicherung ist nicht möglich, solange ein anderer Arbeitsplatz die Datei "
                                "geöffnet hat:\r") +
                 belegt.join(u'\r') +
                 QStringLiteral("\r\rBitte schließen Sie den Mandanten dort und wiederholen Sie die Rücksicherung.");
    return Belegt;
}

void Ruecksicherungslauf::kopieGescheitert(int fehler) {
    m_unvollstaendig = true;
    if (Fehler)
        Fehler(QStringLiteral("Fehler beim Umkopieren in das \\Backup-Verzeichnis!"),
               QString::fromLocal8Bit(std::strerror(fehler)));
}

void Ruecksicherungslauf::sicherheitskopien(std::vector<const Rueckeintrag*>& zeilen, std::vector<Kopie>& kopien) {
    // Each current file gets a second name in the safety folder first (a
    // copy where the folders share no file system), all copies on disk with
    // one wait. A row whose copy fails is not restored: without its safety
    // copy the file stays.
    std::vector<const Rueckeintrag*> bleiben;
    bool kopiert = false;
    for (const Rueckeintrag* e : zeilen) {
        struct stat st {};
        if (m_backup.isEmpty() || ::stat(roh(e->ziel).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            bleiben.push_back(e);
            continue;
        }
        const QString name = QFileInfo(e->ziel).fileName();
        Kopie k{e, m_backup + u'.' + name + QStringLiteral(".tmp"), Sicherheitskopiepfad(m_backup, name, vb::JetztZeit())};
        bool daten = false;
        int f = dateien::DateiVerknuepfen(e->ziel, k.vorlaeufig, daten);
        if (f == EEXIST) {  // left by an interrupted run
            QFile::remove(k.vorlaeufig);
            f = dateien::DateiVerknuepfen(e->ziel, k.vorlaeufig, daten);
        }
        if (f != 0) {
            kopieGescheitert(f);
            continue;
        }
        kopiert = kopiert || daten;
        kopien.push_back(k);
        bleiben.push_back(e);
    }
    if (kopiert) {
        if (const int f = dateien::DateisystemSyncen(m_backup)) {
            for (const Kopie& k : kopien) {
                QFile::remove(k.vorlaeufig);
                bleiben.erase(std::find(bleiben.begin(), bleiben.end(), k.eintrag));
            }
            kopien.clear();
            kopieGescheitert(f);
        }
    }
    zeilen = std::move(bleiben);
}

bool Ruecksicherungslauf::kopieAbschliessen(Kopie& k) {
    if (k.fertig) return true;  // a second row for the same target
    if (const int f = umbenennen(k.vorlaeufig, k.kopie)) {
        QFile::remove(k.vorlaeufig);
        kopieGescheitert(f);
        return false;
    }
    k.fertig = true;
    // the copy keeps the journal of an interrupted write, so that it opens consistent
    const QString journal = QDir::cleanPath(k.eintrag->ziel) + QStringLiteral("-journal");
    const QString kopieJournal = QDir::cleanPath(k.kopie) + QStringLiteral("-journal");
    if (m_journale.remove(kopieJournal)) QFile::remove(kopieJournal);
    if (m_journale.contains(journal)) dateien::DateiKopieren(journal, kopieJournal);
    return true;
}

// A copy in place whose target was then not replaced is still a second name
// of the live file and would change with it: it becomes a copy of its own.
void Ruecksicherungslauf::kopieTrennen(const Kopie& k) {
    struct stat ziel {}, kopie {};
    if (!k.fertig || ::stat(roh(k.eintrag->ziel).constData(), &ziel) != 0 ||
        ::stat(roh(k.kopie).constData(), &kopie) != 0 || ziel.st_dev != kopie.st_dev || ziel.st_ino != kopie.st_ino)
        return;
    QFile::remove(k.vorlaeufig);
    if (dateien::DateiKopieren(k.eintrag->ziel, k.vorlaeufig) == 0 && dateien::DateisystemSyncen(m_backup) == 0 &&
        umbenennen(k.vorlaeufig, k.kopie) == 0)
        return;
    QFile::remove(k.vorlaeufig);
    QFile::remove(k.kopie);
}

void Ruecksicherungslauf::Ausfuehren() {
    QStringList ordnerfolge;
    for (const Rueckeintrag& e : m_eintraege)
        if (!ordnerfolge.contains(e.ordner)) ordnerfolge << e.ordner;
    for (const QString& ordner : std::as_const(ordnerfolge)) {
        if (Abbruch && Abbruch()) break;
        std::vector<const Rueckeintrag*> zeilen;
        for (const Rueckeintrag& e : m_eintraege)
            if (e.ordner == ordner) zeilen.push_back(&e);
        m_journale.clear();
        journaleLesen(ordner, m_journale);
        if (!m_backup.isEmpty()) journaleLesen(m_backup, m_journale);
        std::vector<Kopie> kopien;
        sicherheitskopien(zeilen, kopien);
        if (!zeilen.empty() && !(Abbruch && Abbruch())) ordnerEntpacken(ordner, zeilen, kopien);
        // A file not replaced keeps the older copy.
        bool fertig = false;
        for (const Kopie& k : kopien) {
            if (!k.fertig) QFile::remove(k.vorlaeufig);
            fertig = fertig || k.fertig;
        }
        if (fertig) dateien::OrdnerSyncen(m_backup);
    }
}

void Ruecksicherungslauf::ordnerEntpacken(const QString& ordner, const std::vector<const Rueckeintrag*>& zeilen,
                                          std::vector<Kopie>& kopien) {
    QList<ziparchiv::ZipName> namen;
    QList<std::pair<QString, QString>> umbenennungen;  // extracted copy name -> plain name
    QStringList ziele;
    double bytes = 0;
    QHash<QString, Kopie*> kopieVon;  // target -> its safety copy
    for (Kopie& k : kopien) kopieVon.insert(QDir::cleanPath(k.eintrag->ziel), &k);
    for (const Rueckeintrag* e : zeilen) {
        namen.append(ziparchiv::ZipName(e->eintrag));
        if (ordner + e->eintrag != e->ziel) umbenennungen.append({ordner + e->eintrag, e->ziel});
        ziele << e->ziel;
        bytes += e->bytes;
    }
    if (!QFileInfo(ordner).isDir()) QDir().mkpath(ordner);
    if (VorEntpacken) VorEntpacken(ordner);
    m_zip.Modus = ziparchiv::ZipModus::Entpacken;
    m_zip.Archiv = m_archiv;
    m_zip.Quellordner.clear();
    m_zip.Zielordner = ordner;
    m_zip.Namen = namen;
    // The safety copy takes its place right before its target is replaced;
    // where it cannot, the target stays.
    m_zip.VorErsetzen = [&](const QString& ziel) {
        Kopie* k = kopieVon.value(QDir::cleanPath(ziel));
        if (!k || kopieAbschliessen(*k)) return true;
        ziele.removeAll(k->eintrag->ziel);
        return false;
    };
    // The layer replaces the folder's targets only when all were read
    // completely: a failure or an abort leaves them as they were.
    const int code = m_zip.Entpacken();
    m_zip.VorErsetzen = nullptr;
    if (code != 0 || (Abbruch && Abbruch())) {
        // only where some target could not be replaced after its copy took its place
        if (code != 0)
            for (const Kopie& k : kopien) kopieTrennen(k);
        m_unvollstaendig = true;
        return;
    }
    // The extracted copy replaces its target in one step: no moment without it.
    for (const auto& [von, nach] : std::as_const(umbenennungen)) {
        if (!QFileInfo(von).isFile()) continue;
        Kopie* k = kopieVon.value(QDir::cleanPath(nach));
        if (k && !kopieAbschliessen(*k)) {
            QFile::remove(von);
            ziele.removeAll(nach);
            continue;
        }
        if (const int e = umbenennen(von, nach)) {
            QFile::remove(von);
            if (k) kopieTrennen(*k);
            ziele.removeAll(nach);
            m_unvollstaendig = true;
            if (Fehler)
                Fehler(QStringLiteral("Fehler beim Umbenennen der Archivdatei in den Namen der zu ersetzenden Datei!"),
                       QString::fromLocal8Bit(std::strerror(e)));
        }
    }
    // A journal left by a station that died mid-write belongs to the
    // replaced file: SQLite must not apply it to the restored one.
    for (const QString& z : std::as_const(ziele)) {
        const QString journal = QDir::cleanPath(z) + QStringLiteral("-journal");
        if (m_journale.remove(journal)) QFile::remove(journal);
    }
    m_ersetzt << ziele;
    if (OrdnerErsetzt) OrdnerErsetzt(ordner, ziele, bytes);
}

}  // namespace corvexa
