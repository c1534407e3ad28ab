#include "dialogs/Sicherungslauf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dao/Dao.h"
#include "platform/dao/Wartung.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/vb/Fehler.h"
#include "platform/zip/Zip.h"

namespace corvexa {

namespace {

QByteArray roh(const QString& pfad) { return QFile::encodeName(pfad); }

int umbenennen(const QString& von, const QString& nach) {
    if (Ruecksicherungsnaht().umbenennen)
        if (const int e = Ruecksicherungsnaht().umbenennen(von, nach)) return e;
    return std::rename(roh(von).constData(), roh(nach).constData()) == 0 ? 0 : errno;
}

}  // namespace

bool IstDatenbank(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// --- images ---------------------------------------------------------------------

Datenbankabbilder::Datenbankabbilder() = default;
Datenbankabbilder::~Datenbankabbilder() = default;

bool Datenbankabbilder::Name(const QString& pfad, const QString& eintrag, const QDateTime& zeit,
                             ziparchiv::ZipName& name) {
    const QFileInfo info(pfad);
    if (!IstDatenbank(pfad)) {
        name = ziparchiv::ZipName(pfad, eintrag, zeit);
        return true;
    }
    // Never the live file: an image, stored under the file's name and time.
    // One that cannot be made is tried once more.
    for (int versuch = 0; versuch < 2; ++versuch) {
        auto ordner = std::make_unique<QTemporaryDir>(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                                      QStringLiteral(".XXXXXX"));
        if (!ordner->isValid()) continue;
        const QString abbild = ordner->filePath(info.fileName());
        if (!dao::AbbildSchreiben(pfad, abbild)) continue;
        name = ziparchiv::ZipName(abbild, eintrag.isEmpty() ? info.fileName() : eintrag,
                                  zeit.isValid() ? zeit : info.lastModified());
        m_quelle.insert(abbild, pfad);
        m_ordner.push_back(std::move(ordner));
        return true;
    }
    return false;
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

bool Ruecksicherungslauf::sicherheitskopie(const Rueckeintrag& e) {
    if (m_backup.isEmpty() || !QFileInfo(e.ziel).isFile()) return true;
    const QString t = QFileInfo(e.ziel).fileName();
    // Under a temporary name first: an older copy goes only for a whole new one.
    const QString vorlaeufig = m_backup + QStringLiteral(".") + t + QStringLiteral(".tmp");
    QFile::remove(vorlaeufig);
    QFile quelle(e.ziel);
    const bool kopiert = quelle.copy(vorlaeufig) &&
                         std::rename(roh(vorlaeufig).constData(), roh(m_backup + t).constData()) == 0;
    // the copy keeps the journal of an interrupted write, so that it opens consistent
    QFile::remove(m_backup + t + QStringLiteral("-journal"));
    if (kopiert && QFileInfo::exists(e.ziel + QStringLiteral("-journal")))
        QFile::copy(e.ziel + QStringLiteral("-journal"), m_backup + t + QStringLiteral("-journal"));
    if (kopiert) return true;
    QFile::remove(vorlaeufig);
    if (Fehler) Fehler(QStringLiteral("Fehler beim Umkopieren in das \\Backup-Verzeichnis!"), quelle.errorString());
    return false;
}

void Ruecksicherungslauf::Ausfuehren() {
    QStringList ordnerfolge;
    for (const Rueckeintrag& e : m_eintraege)
        if (!ordnerfolge.contains(e.ordner)) ordnerfolge << e.ordner;
    for (const QString& ordner : std::as_const(ordnerfolge)) {
        if (Abbruch && Abbruch()) break;
        std::vector<const Rueckeintrag*> zeilen;
        for (const Rueckeintrag& e : m_eintraege) {
            if (e.ordner != ordner) continue;
            // without its safety copy the file stays as it is
            if (!sicherheitskopie(e)) {
                m_unvollstaendig = true;
                continue;
            }
            zeilen.push_back(&e);
            if (Abbruch && Abbruch()) break;
        }
        if (zeilen.empty() || (Abbruch && Abbruch())) continue;
        ordnerEntpacken(ordner, zeilen);
    }
}

void Ruecksicherungslauf::ordnerEntpacken(const QString& ordner, const std::vector<const Rueckeintrag*>& zeilen) {
    QList<ziparchiv::ZipName> namen;
    QList<std::pair<QString, QString>> umbenennungen;  // extracted copy name -> plain name
    QStringList ziele;
    double bytes = 0;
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
    // The layer replaces the folder's targets only when all were read
    // completely: a failure or an abort leaves them as they were.
    if (m_zip.Entpacken() != 0 || (Abbruch && Abbruch())) {
        m_unvollstaendig = true;
        return;
    }
    // The extracted copy replaces its target in one step: no moment without it.
    for (const auto& [von, nach] : std::as_const(umbenennungen)) {
        if (!QFileInfo(von).isFile()) continue;
        if (const int e = umbenennen(von, nach)) {
            QFile::remove(von);
            ziele.removeAll(nach);
            m_unvollstaendig = true;
            if (Fehler)
                Fehler(QStringLiteral("Fehler beim Umbenennen der Archivdatei in den Namen der zu ersetzenden Datei!"),
                       QString::fromLocal8Bit(std::strerror(e)));
        }
    }
    // A journal left by a station that died mid-write belongs to the
    // replaced file: SQLite must not apply it to the restored one.
    for (const QString& z : std::as_const(ziele)) QFile::remove(z + QStringLiteral("-journal"));
    m_ersetzt << ziele;
    if (OrdnerErsetzt) OrdnerErsetzt(ordner, ziele, bytes);
}

}  // namespace corvexa
