#include "dialogs/Archivattribut.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

namespace corvexa {

namespace testhilfe {
bool ListeSchreibenScheitert = false;
}

namespace {

const QString kKennung = QStringLiteral("Sicherungsstand");
constexpr int kVersion = 1;

QString listenpfad(const QString& ordner) { return QDir(ordner).filePath(Sicherungsstanddatei); }

enum class Lesen { Fehlt, Gut, Defekt };

Lesen listeLesen(const QString& ordner, QHash<QString, Dateistand>& staende) {
    staende.clear();
    const QString pfad = listenpfad(ordner);
    const QFileInfo info(pfad);
    if (!info.exists() && !info.isSymLink()) return Lesen::Fehlt;
    QFile f(pfad);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) return Lesen::Defekt;
    QJsonParseError fehler;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &fehler);
    if (fehler.error != QJsonParseError::NoError || !doc.isObject()) return Lesen::Defekt;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("Datei")).toString() != kKennung || !o.value(QStringLiteral("Dateien")).isArray())
        return Lesen::Defekt;
    for (const QJsonValue v : o.value(QStringLiteral("Dateien")).toArray()) {
        const QJsonObject e = v.toObject();
        const QString name = e.value(QStringLiteral("Name")).toString();
        const QJsonValue g = e.value(QStringLiteral("Groesse")), s = e.value(QStringLiteral("Sekunden")),
                         n = e.value(QStringLiteral("Nanosekunden"));
        if (name.isEmpty() || !g.isDouble() || !s.isDouble() || !n.isDouble()) {
            staende.clear();
            return Lesen::Defekt;
        }
        staende.insert(name, Dateistand{int64_t(g.toDouble()), int64_t(s.toDouble()), int64_t(n.toDouble())});
    }
    return Lesen::Gut;
}

QByteArray listeText(const QHash<QString, Dateistand>& staende) {
    QStringList namen = staende.keys();
    namen.sort();
    QJsonArray dateien;
    for (const QString& name : namen) {
        const Dateistand& d = staende[name];
        dateien.append(QJsonObject{{QStringLiteral("Name"), name},
                                   {QStringLiteral("Groesse"), double(d.groesse)},
                                   {QStringLiteral("Sekunden"), double(d.sekunden)},
                                   {QStringLiteral("Nanosekunden"), double(d.nanosekunden)}});
    }
    const QJsonObject o{{QStringLiteral("Datei"), kKennung},
                        {QStringLiteral("Version"), kVersion},
                        {QStringLiteral("Dateien"), dateien}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

}  // namespace

bool DateistandLesen(const QString& datei, Dateistand& stand) {
    struct stat st;
    if (::stat(QFile::encodeName(datei).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stand = {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)};
    return true;
}

Sicherungsstand::Sicherungsstand(const QString& ordner) {
    m_defekt = listeLesen(ordner, m_staende) == Lesen::Defekt;
}

bool Sicherungsstand::gesetzt(const QString& name, const Dateistand& jetzt) const {
    if (m_defekt) return true;
    auto it = m_staende.constFind(name);
    return it == m_staende.constEnd() || !(*it == jetzt);
}

bool ArchivAttributGesetzt(const QString& datei) {
    const QFileInfo info(datei);
    Dateistand jetzt;
    if (!DateistandLesen(datei, jetzt)) return true;
    return Sicherungsstand(info.absolutePath()).gesetzt(info.fileName(), jetzt);
}

bool ArchivAttributZuruecksetzen(const QString& datei) {
    const QFileInfo info(datei);
    return ArchivAttributeZuruecksetzen(info.absolutePath(), {info.fileName()});
}

bool ArchivAttributeZuruecksetzen(const QString& ordner, const QStringList& namen) {
    // Stations share the data folder: one read-modify-write at a time.
    QLockFile sperre(listenpfad(ordner) + QStringLiteral(".lck"));
    sperre.setStaleLockTime(30000);
    if (!sperre.tryLock(10000)) return false;
    QHash<QString, Dateistand> staende;
    if (listeLesen(ordner, staende) == Lesen::Defekt) {
        // Kept, not overwritten: the damaged list may still be worth a look.
        const QString pfad = listenpfad(ordner);
        if (!QFileInfo(pfad).isFile()) return false;
        const QString kopie = pfad + QStringLiteral(".defekt");
        QFile::remove(kopie);
        if (!QFile::copy(pfad, kopie)) return false;
        staende.clear();
    }
    bool alle = true;
    for (const QString& name : namen) {
        Dateistand d;
        if (DateistandLesen(QDir(ordner).filePath(name), d)) staende.insert(name, d);
        else alle = false;
    }
    // Files gone from the folder leave the list.
    for (auto it = staende.begin(); it != staende.end();) {
        if (QFileInfo(QDir(ordner).filePath(it.key())).isFile()) ++it;
        else it = staende.erase(it);
    }
    if (testhilfe::ListeSchreibenScheitert) return false;
    QSaveFile f(listenpfad(ordner));
    if (!f.open(QIODevice::WriteOnly) || f.write(listeText(staende)) < 0 || !f.commit()) return false;
    return alle;
}

}  // namespace corvexa
