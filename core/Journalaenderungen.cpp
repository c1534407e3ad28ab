/*
 * Keeps a numbered record of journal changes inside the database by means of SQLite triggers, and
 * reads it back for a station that wants to know what changed since a given number.
 * JournalaenderungenAnlegen runs the statements from anweisungen in one savepoint, and
 * JournalaenderungenEntfernen drops the objects the same way. Writers call nothing here, because
 * the triggers fire on their writes. A reader hands the last number it saw to
 * JournalaenderungenNach; an empty optional means the record cannot answer.
 */
#include "core/Journalaenderungen.h"

#include <sqlite3.h>

#include <QSet>
#include <cmath>

#include "platform/vb/Fehler.h"

const QString JournalaenderungenTabelle = QStringLiteral("MSysJournaländerungen");

namespace {

// The columns the day sums count: a change of any other (text, lock,
// numbers, finalising) is not recorded.
const char* const summenspalten[] = {"Belegdatum", "Ausgangskonto", "Gegenkonto", "UStKonto",
                                     "EA",         "Brutto",        "Netto",      "UStBetrag"};

// The record keeps at least this many of its newest rows; pruned every
// Kuerzungsschritt rows, so that a write pays the delete only now and then.
constexpr int Fenster = 2048;
// At Nr 2560 the trigger deletes rows up to 512 and leaves 513 to 2560, which is 2048 rows. The
// table then grows to 2559 rows before the next pruning at 3072.
constexpr int Kuerzungsschritt = 512;

// The position matters: anweisungen takes 0 for insert, 1 for update and 2 for delete.
// JournalaenderungenVollstaendig expects each of them on Journal, so the pruning trigger, which
// sits on the record table, is kept apart.
const char* const ausloeser[] = {"MSysJournaländerungen_Neu", "MSysJournaländerungen_Geändert",
                                 "MSysJournaländerungen_Gelöscht"};
const char* const kuerzung = "MSysJournaländerungen_Kürzen";

QByteArray bezeichner(const QByteArray& name) {
    QByteArray n = name;
    n.replace('"', "\"\"");
    return '"' + n + '"';
}

QByteArray tabelle() { return bezeichner(JournalaenderungenTabelle.toUtf8()); }

// The order of the four columns must match the lists alt and neu in anweisungen, since the INSERT
// pairs them by position.
QByteArray werte(const char* alt) {
    return QByteArray(alt) + ".Belegdatum, " + alt + ".Ausgangskonto, " + alt + ".Gegenkonto, " + alt + ".UStKonto";
}

std::vector<QByteArray> anweisungen(const QByteArray& schema) {
    const QByteArray s = bezeichner(schema) + '.';
    const QByteArray t = tabelle();
    const QByteArray alt = "AltDatum, AltAusgangskonto, AltGegenkonto, AltUStKonto";
    const QByteArray neu = "NeuDatum, NeuAusgangskonto, NeuGegenkonto, NeuUStKonto";
    QByteArray spalten, geaendert;
    // One pass builds both the UPDATE OF list and the WHEN condition. SQLite fires UPDATE OF when
    // a column is merely named in SET, so the condition drops writes that leave the values equal;
    // IS NOT also compares NULL correctly.
    for (const char* sp : summenspalten) {
        if (!spalten.isEmpty()) {
            spalten += ", ";
            geaendert += " OR ";
        }
        spalten += sp;
        // Binary, so that it needs no collation of the program's own; a
        // change in case only is recorded once too often, never missed.
        geaendert += QByteArray("OLD.") + sp + " IS NOT NEW." + sp + " COLLATE BINARY";
    }
    // The table comes first because the pruning trigger is created on it. Only the created object
    // carries the schema prefix: SQLite does not allow a qualified table name as the target of a
    // write inside a trigger body.
    return {
        "CREATE TABLE IF NOT EXISTS " + s + t +
            "(Nr INTEGER PRIMARY KEY, AltDatum REAL, NeuDatum REAL, AltAusgangskonto TEXT, AltGegenkonto TEXT, "
            "AltUStKonto TEXT, NeuAusgangskonto TEXT, NeuGegenkonto TEXT, NeuUStKonto TEXT)",
        "CREATE TRIGGER IF NOT EXISTS " + s + bezeichner(ausloeser[0]) + " AFTER INSERT ON \"Journal\" BEGIN INSERT INTO " +
            t + "(" + neu + ") VALUES(" + werte("NEW") + "); END",
        "CREATE TRIGGER IF NOT EXISTS " + s + bezeichner(ausloeser[1]) + " AFTER UPDATE OF " + spalten +
            " ON \"Journal\" WHEN " + geaendert + " BEGIN INSERT INTO " + t + "(" + alt + ", " + neu + ") VALUES(" +
            werte("OLD") + ", " + werte("NEW") + "); END",
        "CREATE TRIGGER IF NOT EXISTS " + s + bezeichner(ausloeser[2]) + " AFTER DELETE ON \"Journal\" BEGIN INSERT INTO " +
            t + "(" + alt + ") VALUES(" + werte("OLD") + "); END",
        "CREATE TRIGGER IF NOT EXISTS " + s + bezeichner(kuerzung) + " AFTER INSERT ON " + t + " WHEN NEW.Nr % " +
            QByteArray::number(Kuerzungsschritt) + " = 0 BEGIN DELETE FROM " + t + " WHERE Nr <= NEW.Nr - " +
            QByteArray::number(Fenster) + "; END",
    };
}

// Runs f inside a savepoint: kept only when it returns.
template <class F>
void ganzOderGarNicht(dao::Database& db, F&& f) {
    db.SqliteAusfuehren("SAVEPOINT journalaenderungen");
    try {
        f();
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE after it.
        // An error in this cleanup is swallowed so that the caller gets the one that caused it.
        try {
            db.SqliteAusfuehren("ROLLBACK TO journalaenderungen");
            db.SqliteAusfuehren("RELEASE journalaenderungen");
        } catch (const vb::Fehler&) {
        }
        throw;
    }
    db.SqliteAusfuehren("RELEASE journalaenderungen");
}

// First column of the first row, 0 when there is no row. SQLite counts parameters from 1, so
// parameter[0] is bound to ?1.
int64_t zahl(const dao::Database& db, const QByteArray& sql, const std::vector<vb::Variant>& parameter = {}) {
    dao::Anweisung a(db, sql);
    for (size_t i = 0; i < parameter.size(); ++i) a.Binden(int(i) + 1, parameter[i]);
    const int64_t z = a.Schritt() ? sqlite3_column_int64(a.handle(), 0) : 0;
    a.Zuruecksetzen();
    return z;
}

QString text(sqlite3_stmt* s, int c) {
    if (sqlite3_column_type(s, c) == SQLITE_NULL) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
}

}  // namespace

// JournalaenderungenVollstaendig does not look at the pruning trigger, so that one is asked for
// separately before the early return.
void JournalaenderungenAnlegen(dao::Database& db) {
    const QByteArray schema = db.schemaName().toUtf8();
    if (JournalaenderungenVollstaendig(db, schema) &&
        zahl(db, "SELECT count(*) FROM " + bezeichner(schema) + ".sqlite_master WHERE type = 'trigger' AND name = ?1",
             {vb::Variant(QString::fromUtf8(kuerzung))}) == 1)
        return;
    // SQLite compares column names without regard to ASCII case, so both sides are lower-cased.
    // Column 1 of table_info is the name.
    QSet<QString> vorhanden;
    {
        dao::Anweisung a(db, "PRAGMA " + bezeichner(schema) + ".table_info(\"Journal\")");
        while (a.Schritt()) vorhanden.insert(text(a.handle(), 1).toLower());
    }
    for (const char* sp : summenspalten)
        if (!vorhanden.contains(QString::fromLatin1(sp).toLower()))
            throw vb::Fehler(3265, QStringLiteral("Dem Journal fehlt das Feld ") + QString::fromLatin1(sp) + u'.');
    ganzOderGarNicht(db, [&] {
        for (const QByteArray& sql : anweisungen(schema)) db.SqliteAusfuehren(sql);
    });
}

void JournalaenderungenEntfernen(dao::Database& db) {
    const QByteArray s = bezeichner(db.schemaName().toUtf8()) + '.';
    ganzOderGarNicht(db, [&] {
        // The triggers go before the table, so that at no step a trigger on Journal points to a
        // table that is gone.
        for (const char* n : ausloeser) db.SqliteAusfuehren("DROP TRIGGER IF EXISTS " + s + bezeichner(n));
        db.SqliteAusfuehren("DROP TRIGGER IF EXISTS " + s + bezeichner(kuerzung));
        db.SqliteAusfuehren("DROP TABLE IF EXISTS " + s + tabelle());
    });
}

bool JournalaenderungenVollstaendig(const dao::Database& db, const QByteArray& schema) {
    try {
        const QByteArray m = bezeichner(schema) + ".sqlite_master";
        if (zahl(db, "SELECT count(*) FROM " + m + " WHERE type = 'table' AND name = ?1",
                 {vb::Variant(JournalaenderungenTabelle)}) != 1)
            return false;
        // Each on the journal as it is named now: one that went with a
        // renamed table records nothing of this one.
        for (const char* n : ausloeser)
            if (zahl(db, "SELECT count(*) FROM " + m + " WHERE type = 'trigger' AND name = ?1 AND tbl_name = 'Journal'",
                     {vb::Variant(QString::fromUtf8(n))}) != 1)
                return false;
        return true;
    } catch (const vb::Fehler&) {
        return false;
    }
}

int64_t JournalaenderungenLetzte(const dao::Database& db, const QByteArray& schema) {
    try {
        // max over an empty table is NULL, which coalesce turns into 0; that keeps "empty" apart
        // from the -1 for "not readable".
        return zahl(db, "SELECT coalesce(max(Nr), 0) FROM " + bezeichner(schema) + '.' + tabelle());
    } catch (const vb::Fehler&) {
        return -1;
    }
}

std::optional<std::vector<Journalaenderung>> JournalaenderungenNach(const dao::Database& db, const QByteArray& schema,
                                                                   int64_t nr, int hoechstens) {
    std::vector<Journalaenderung> zeilen;
    try {
        dao::Anweisung a(db,
                         "SELECT Nr, AltDatum, AltAusgangskonto, AltGegenkonto, AltUStKonto, NeuDatum, NeuAusgangskonto, "
                         "NeuGegenkonto, NeuUStKonto FROM " +
                             bezeichner(schema) + '.' + tabelle() + " WHERE Nr >= ?1 ORDER BY Nr LIMIT ?2",
                         true);
        sqlite3_stmt* s = a.handle();
        sqlite3_bind_int64(s, 1, nr);
        // Two rows more than allowed: nr itself and one that proves there are too many. With nr
        // 100 and hoechstens 3 the rows 100 to 104 are read; 100 is skipped, 101 to 103 are kept
        // and 104 ends in nullopt. The cast comes before the addition so that a large limit cannot
        // overflow int.
        sqlite3_bind_int64(s, 2, int64_t(hoechstens) + 2);
        // Numbers follow each other without a gap (each row one more than
        // the newest, and the newest is never pruned): a gap or a missing
        // start means rows this reader has not seen are gone.
        int64_t erwartet = nr > 0 ? nr : 1;
        bool erste = true;
        while (a.Schritt()) {
            const int64_t n = sqlite3_column_int64(s, 0);
            if (n != erwartet) {
                a.Zuruecksetzen();
                return std::nullopt;
            }
            ++erwartet;
            // Row nr was fetched only to prove that the record still reaches back to it; the
            // caller has already seen it.
            if (erste && nr > 0) {
                erste = false;
                continue;
            }
            erste = false;
            if (int(zeilen.size()) >= hoechstens) {
                a.Zuruecksetzen();
                return std::nullopt;
            }
            Journalaenderung z;
            z.nr = n;
            for (int seite = 0; seite < 2; ++seite) {
                // The before side starts at result column 1 and the after side at 5: the date
                // first, then its three accounts.
                const int c = 1 + seite * 4;
                const int typ = sqlite3_column_type(s, c);
                // A date stored as text lies in no range of days the sums read.
                if (typ == SQLITE_INTEGER || typ == SQLITE_FLOAT) {
                    // The time of day is cut off, so 45000.75 counts as day 45000.
                    const double tag = std::floor(sqlite3_column_double(s, c));
                    if (std::isfinite(tag)) z.seiten[seite].tag = tag;
                }
                for (int k = 0; k < 3; ++k) z.seiten[seite].konten[k] = text(s, c + 1 + k);
            }
            zeilen.push_back(std::move(z));
        }
        a.Zuruecksetzen();
        // Asked after nr, the record must still hold nr.
        if (nr > 0 && erste) return std::nullopt;
    } catch (const vb::Fehler&) {
        return std::nullopt;
    }
    // An empty vector is a valid answer, nothing has changed since nr, and must not be confused
    // with nullopt.
    return zeilen;
}
