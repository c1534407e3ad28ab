/*
 * Repairs and compacts a database file, keeping the original until a checked copy can replace it.
 * The optional repair runs first; if it raises an error, the compaction is skipped. The compaction
 * counts the rows, writes a copy beside the file, locks the original, compares file state and row
 * counts and then renames the copy over it. Engine errors travel up as exceptions and become
 * message boxes in DatenbankReparierenKomprimieren.
 */
#include "core/Reparatur.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <map>

#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Programmverzeichnis.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Wartung.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/vb/Format.h"

namespace {

using Zeilenzahlen = std::map<QString, int64_t>;

// Every table of a file with its number of rows, read through a session of
// its own, read only.
Zeilenzahlen zeilenZaehlen(const QString& pfad) {
    Zeilenzahlen zahlen;
    dao::Workspace ws = dao::DBEngine::CreateWorkspace();
    try {
        dao::Database db = ws.OpenDatabase(pfad, false, true);
        QStringList tabellen;
        {
            // The inner scope ends this statement before the counting starts, and those in the
            // loop end with each pass, so none is still open when the database is closed.
            dao::Anweisung a(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
            while (a.Schritt()) tabellen << a.Spalte(0).textWert();
        }
        for (const QString& t : tabellen) {
            // A double quote inside a table name is doubled, as SQL asks in quoted identifiers:
            // a"b becomes "a""b".
            dao::Anweisung a(db, "SELECT count(*) FROM \"" + QString(t).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"');
            zahlen[t] = a.Schritt() ? a.Spalte(0).ganzWert() : -1;
        }
        db.Close();
    } catch (...) {
        // The session is closed on the error path too, and the error goes on to the caller
        // unchanged.
        ws.Close();
        throw;
    }
    ws.Close();
    return zahlen;
}

// Size and modification time of a file, compared to notice a change in between. The size -1 stands
// for a missing file and so differs from an empty one, which has 0.
struct Dateistand {
    qint64 groesse = -1;
    QDateTime geaendert;
    bool operator==(const Dateistand&) const = default;
};

Dateistand stand(const QString& pfad) {
    const QFileInfo fi(pfad);
    if (!fi.exists()) return {};
    return {fi.size(), fi.fileTime(QFileDevice::FileModificationTime)};
}

QString fehlertext(const QString& kopf, const QString& pfad, long nummer, const QString& beschreibung) {
    return kopf + QStringLiteral("\r\r") + QStringLiteral("Datenbank: ") + pfad + u'\r' + QStringLiteral("Fehler: ") +
           QString::number(nummer) + u'\r' + QStringLiteral("Beschreibung: ") + beschreibung;
}

void tempEntfernen(const QString& temp) {
    QFile::remove(temp);
    // SQLite names its rollback journal after the database file; one left behind must not be taken
    // for that of a new file with the same name.
    QFile::remove(temp + QStringLiteral("-journal"));
}

// Compacts pfad through temp and puts the checked copy in its place; throws
// the engine's error, with the original untouched.
void komprimieren(const QString& pfad, const QString& temp) {
    // Taken before the copy is made, as the measure the copy has to meet later.
    const Zeilenzahlen vorher = zeilenZaehlen(pfad);
    const Dateistand standVorher = stand(pfad);
    dao::CompactDatabase(pfad, temp);
    // Pending events run here while the file is not yet locked, which is one more reason to
    // compare its state again under the lock.
    AktuelleOberflaeche().Ereignisse();
    try {
        // Nobody may open the file from here until the copy stands in its
        // place, and nobody may have changed it since it was copied.
        auto sperre = dao::mehrplatz::Anmeldung::Anmelden(pfad, dao::mehrplatz::Zugriff::Exklusiv);
        if (!(stand(pfad) == standVorher)) dao::JetFehler(3045, pfad);
        // The maps are equal only when both files have the same table names with the same row
        // counts; one missing table or row rejects the copy.
        if (zeilenZaehlen(temp) != vorher) dao::JetFehler(3049, temp);
        // Both names lie in the same folder, so the rename stays within one file system and
        // replaces the original in a single step. The lock is held until this block ends.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(pfad).constData()) != 0)
            dao::JetFehler(3043, pfad);
    } catch (...) {
        // By now the lock has been released by leaving the block; only the copy is deleted, the
        // original is not touched.
        tempEntfernen(temp);
        throw;
    }
}

}  // namespace

bool DatenbankReparierenKomprimieren(const QString& dateiname, bool reparieren, bool imProgrammverzeichnis,
                                     bool groesseMelden) {
    const QString ordner = imProgrammverzeichnis ? Programmverzeichnis : AktiverMandant().Datenverzeichnis;
    const QString pfad = VorhandeneDatei(ordner + dateiname);
    bool erfolg = false;

    Sanduhr(true);
    // Measured before the repair, so the old size in the closing message is the one before both
    // steps.
    const qint64 alteGroesse = QFileInfo(pfad).isFile() ? QFileInfo(pfad).size() : 0;

    bool reparaturFehler = false;
    if (reparieren) {
        Hilfetext(QStringLiteral("Reparatur von: ") + pfad);
        AktuelleOberflaeche().Ereignisse();
        try {
            const dao::Reparaturbericht bericht = dao::RepairDatabase(pfad);
            bool verloren = !bericht.verloreneObjekte.isEmpty();
            // One table with lost rows, or one not read completely, is enough for the report to be
            // shown. Such losses do not stop the compaction that follows.
            for (const auto& t : bericht.tabellen) verloren |= t.verloren != 0 || !t.vollstaendig;
            if (verloren) {
                // The hourglass is switched off while a message box waits for the user, and on
                // again because work continues afterwards.
                Sanduhr(false);
                Meldung(bericht.Text());
                Sanduhr(true);
            }
        } catch (const vb::Fehler& e) {
            reparaturFehler = true;
            Sanduhr(false);
            Meldung(fehlertext(QStringLiteral("Fehler bei der Reparatur der Datenbank!"), pfad, e.Nummer(), e.Beschreibung()));
        }
    }

    if (!reparaturFehler) {
        const QFileInfo fi(pfad);
        // A file kunden.db is compacted into Tempkunden.db in the same folder, which the later
        // rename relies on.
        const QString temp = fi.absolutePath() + u'/' + QStringLiteral("Temp") + fi.fileName();
        // Clears a copy that an earlier run may have left under this name.
        tempEntfernen(temp);
        Hilfetext(QStringLiteral("Komprimierung von: ") + pfad);
        AktuelleOberflaeche().Ereignisse();
        try {
            komprimieren(pfad, temp);
            erfolg = true;
            AktuelleOberflaeche().Ereignisse();
            if (groesseMelden) {
                // Read anew, since the path now leads to the compacted copy.
                const qint64 neueGroesse = QFileInfo(pfad).size();
                const QString maske = QStringLiteral("###,###,###,###,###");
                Sanduhr(false);
                Meldung(QStringLiteral("Die Komprimierung wurde erfolgreich beendet!") + QStringLiteral("\r\r") +
                        QStringLiteral("Alte Größe: ") + vb::Format(vb::Variant(double(alteGroesse)), maske) +
                        QStringLiteral(" Bytes") + u'\r' + QStringLiteral("Neue Größe: ") +
                        vb::Format(vb::Variant(double(neueGroesse)), maske) + QStringLiteral(" Bytes"));
            }
        } catch (const vb::Fehler& e) {
            Sanduhr(false);
            Meldung(fehlertext(QStringLiteral("Fehler beim Komprimieren der Datenbank!"), pfad, e.Nummer(), e.Beschreibung()));
        }
    }

    Sanduhr(false);
    Hilfetext(QString());
    AktuelleOberflaeche().Ereignisse();
    return erfolg;
}
