/*
 * Builds the archive of one booking year as a reduced, checked copy of the client's database.
 * JahresarchivErstellen copies the database to a temporary file beside the target, and
 * behalteneTabellen describes what each table must still hold, which summieren turns into counts
 * and checksums. reduzieren then deletes the other years and adds the auditor's queries and tables
 * in one transaction. After compaction pruefen compares the result with those sums, and only then
 * is the file renamed onto the target. Until that rename an older archive is untouched; a failure
 * shows a message and returns false.
 */
#include "maintenance/Jahresarchiv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

#include "core/Journalaenderungen.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "maintenance/JahresarchivAbfragen.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/SqlLauf.h"
#include "platform/dao/Wartung.h"
#include "platform/dao/jetsql/JetAusfuehrung.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "posting/Rohsql.h"

namespace {

const QChar CR(13);

// The one hook of the process, created on first use. The reference lets
// JahresarchivSchritthakenSetzen replace it.
std::function<void(const QString&)>& haken() {
    static std::function<void(const QString&)> h;
    return h;
}

// Announces a step before its work starts. The calls lie inside the try blocks of
// JahresarchivErstellen, so a vb::Fehler thrown by the hook takes the same failure path as one
// from the step itself.
void schritt(const QString& name) {
    if (haken()) haken()(name);
}

QString fehlerText(const QString& satz, long nummer, const QString& beschreibung) {
    return satz + CR + CR + QStringLiteral("Nr: ") + QString::number(nummer) + CR + QStringLiteral("Beschreibung: ") +
           beschreibung;
}

// Settings the auditor must not get: the password slots and the keys of the
// user administration.
bool geheimerSchluessel(const QString& s) {
    // The whole key must match, in any case and with outer blanks ignored: "formzustanda07"
    // matches, "FormZustandA7" does not, because two digits are required.
    static const QRegularExpression muster(QStringLiteral("^(VGStatus\\d+:|FormZustand|FormZustandA\\d\\d)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return muster.match(s.trimmed()).hasMatch();
}

// SQL face of geheimerSchluessel. A Null key gives 0, so its row is kept. The text is fetched
// before its byte count, since the fetch may convert the value and change the length.
void geheimFunktion(sqlite3_context* c, int, sqlite3_value** a) {
    const unsigned char* t = sqlite3_value_text(a[0]);
    const bool ja = t && geheimerSchluessel(QString::fromUtf8(reinterpret_cast<const char*>(t), sqlite3_value_bytes(a[0])));
    sqlite3_result_int(c, ja ? 1 : 0);
}

// ---- count and checksum of a selection ------------------------------------

struct Summe {
    int64_t zeilen = 0;
    // Sum of the mixed row hashes; it wraps modulo 2^64, which does no harm because it is only
    // compared for equality.
    uint64_t wert = 0;
    bool operator==(const Summe&) const = default;
};

// Spreads each row's hash over all 64 bits before it is added, so that similar rows do not produce
// sums that easily even out.
uint64_t mischen(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Feeds n bytes into the running hash h. The result depends on byte order, so the values of a row
// must be fed in the same column order on both sides of a comparison.
void fnv(uint64_t& h, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 0x100000001b3ULL;
    }
}

// Order does not count (the rows are summed), every value of a row does; a
// whole number is the same stored as INTEGER or REAL.
Summe summieren(dao::Database& db, const QByteArray& sql) {
    Summe s;
    dao::Anweisung a(db, sql);
    sqlite3_stmt* st = a.handle();
    const int n = a.Spalten();
    while (a.Schritt()) {
        uint64_t h = 0xcbf29ce484222325ULL;
        for (int i = 0; i < n; ++i) {
            // The type is asked before any value is read, because SQLite leaves it undefined once
            // a read has converted the column.
            unsigned char art = static_cast<unsigned char>(sqlite3_column_type(st, i));
            int64_t ganz = 0;
            double d = 0;
            if (art == SQLITE_FLOAT) {
                d = sqlite3_column_double(st, i);
                // A REAL 5.0 is hashed as INTEGER 5, while 2.5 keeps its double. Otherwise a table
                // and its query could differ merely in how they store the same number.
                if (d == static_cast<double>(static_cast<int64_t>(d)) && d > -9e18 && d < 9e18) {
                    art = SQLITE_INTEGER;
                    ganz = static_cast<int64_t>(d);
                }
            } else if (art == SQLITE_INTEGER) {
                ganz = sqlite3_column_int64(st, i);
            }
            // The type goes in first, so that Null leaves a trace and the text "1" differs from
            // the number 1.
            fnv(h, &art, 1);
            if (art == SQLITE_INTEGER) fnv(h, &ganz, sizeof ganz);
            else if (art == SQLITE_FLOAT) fnv(h, &d, sizeof d);
            else if (art == SQLITE_TEXT || art == SQLITE_BLOB) {
                const void* p = art == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, i)) : sqlite3_column_blob(st, i);
                const int bytes = sqlite3_column_bytes(st, i);
                // The length separates neighbouring values: without it "ab", "c" and "a", "bc"
                // would feed the same text bytes. An empty blob comes back as a null pointer, so
                // then only the length is hashed.
                fnv(h, &bytes, sizeof bytes);
                if (p) fnv(h, p, static_cast<size_t>(bytes));
            }
        }
        // Added rather than combined by XOR, where two equal rows would cancel each other out.
        s.wert += mischen(h);
        ++s.zeilen;
    }
    return s;
}

QByteArray q(const QString& name) { return rohsql::Bezeichner(name); }

// Column names in table order; an unknown table gives an empty list.
std::vector<QString> spaltenVon(dao::Database& db, const QString& tabelle) {
    std::vector<QString> namen;
    dao::Anweisung a(db, "SELECT name FROM pragma_table_info(?1)");
    a.Binden(1, vb::Variant(tabelle));
    while (a.Schritt()) namen.push_back(a.Spalte(0).textWert());
    return namen;
}

// A kept table: what of it the archive must hold, as selected on the copy
// before the reduction, and as selected on the archive afterwards.
struct Behalten {
    QString tabelle;
    QByteArray vorher;
    QByteArray nachher;
    // Filled by JahresarchivErstellen from vorher, before reduzieren changes anything.
    Summe soll;
};

// Lists the tables present before the reduction, so the auditor's tables created later are not
// among them. The conditions here mirror the deletions in reduzieren: whoever changes a rule in
// one place must change it in the other, or pruefen rejects the archive.
std::vector<Behalten> behalteneTabellen(dao::Database& db, double beginn, double ende, int16_t jahr, int16_t nr) {
    std::vector<Behalten> liste;
    std::vector<QString> tabellen;
    {
        // The change record of the journal stays out of the archive.
        dao::Anweisung a(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                             "AND name NOT LIKE 'MSysDao%' AND name <> ?1 ORDER BY name");
        a.Binden(1, vb::Variant(JournalaenderungenTabelle));
        while (a.Schritt()) tabellen.push_back(a.Spalte(0).textWert());
    }
    // Dates are compared as day numbers, written with a fixed decimal: 1 January 2023 becomes
    // 44927.0. Both bounds are whole days, so nothing is lost.
    const QByteArray b = QByteArray::number(beginn, 'f', 1), e = QByteArray::number(ende, 'f', 1);
    for (const QString& t : tabellen) {
        QByteArray spalten, roh;
        for (const QString& s : spaltenVon(db, t)) {
            if (!roh.isEmpty()) {
                roh += ", ";
                spalten += ", ";
            }
            roh += q(s);
            // reduzieren sets the active client's Buchungsjahr to the archive year. The selection
            // on the copy already delivers that future value, so that the two sums can agree; the
            // rows of other clients keep theirs.
            if (t.compare(QLatin1String("Mandant"), Qt::CaseInsensitive) == 0 &&
                s.compare(QLatin1String("Buchungsjahr"), Qt::CaseInsensitive) == 0)
                spalten += "CASE WHEN MandantNr = " + QByteArray::number(nr) + " THEN " + QByteArray::number(jahr) +
                           " ELSE Buchungsjahr END";
            else
                spalten += q(s);
        }
        // Journal and history keep the rows without Belegdatum, as the reduction does.
        QByteArray bedingung;
        // The DELETE spares Null dates by itself, as a comparison with Null is not true. In this
        // keeping condition NOT (Null) is not true either, so IS NULL must be asked for
        // separately. The same holds for the year in Kontenwerte.
        if (t.compare(QLatin1String("Journal"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("JournalHistorie"), Qt::CaseInsensitive) == 0)
            bedingung = " WHERE Belegdatum IS NULL OR NOT (Belegdatum < " + b + " OR Belegdatum >= " + e + ")";
        else if (t.compare(QLatin1String("Kontenwerte"), Qt::CaseInsensitive) == 0)
            bedingung = " WHERE Buchungsjahr IS NULL OR Buchungsjahr = " + QByteArray::number(jahr);
        else if (t.compare(QLatin1String("Einstellungen"), Qt::CaseInsensitive) == 0)
            bedingung = " WHERE NOT taldrin_geheim(Einstellung)";
        // A table without a condition must survive with all its rows.
        Behalten k;
        k.tabelle = t;
        k.vorher = "SELECT " + spalten + " FROM " + q(t) + bedingung;
        k.nachher = "SELECT " + roh + " FROM " + q(t);
        liste.push_back(std::move(k));
    }
    return liste;
}

// Does not return; the exception ends in the last handler of JahresarchivErstellen, before the
// rename.
[[noreturn]] void pruefFehler(const QString& was) {
    throw vb::Fehler(3049, QStringLiteral("Die Prüfung des Archivs ergab einen Unterschied: ") + was);
}

// A table against its query, over the columns both have (or the pairs given).
void tabelleGegenAbfrage(dao::Database& db, const QString& tabelle, const QString& jetSql,
                         std::vector<std::pair<QString, QString>> paare = {}) {
    // Translated to SQLite SQL, so that the query can run as a subselect; the translation also
    // gives the names of its result columns.
    const dao::jet::Uebersetzung u = dao::jet::FuerDatenbank(db, jetSql);
    if (paare.empty()) {
        for (const QString& s : spaltenVon(db, tabelle)) {
            int n = 0;
            // Only a name that occurs exactly once in the query is compared. With none there is
            // nothing to compare, and with two the reference q.name would be ambiguous.
            for (const auto& sp : u.spalten) n += sp.name.compare(s, Qt::CaseInsensitive) == 0;
            if (n == 1) paare.emplace_back(s, s);
        }
    }
    QByteArray links, rechts;
    for (const auto& [t, a] : paare) {
        links += (links.isEmpty() ? "" : ", ") + q(t);
        rechts += (rechts.isEmpty() ? "" : ", ") + QByteArray("q.") + q(a);
    }
    // Without a common column the comparison would prove nothing, so this counts as a difference.
    if (paare.empty()) pruefFehler(tabelle);
    const Summe a = summieren(db, "SELECT " + links + " FROM " + q(tabelle));
    const Summe b = summieren(db, "SELECT " + rechts + " FROM (" + u.sql + ") AS q");
    if (!(a == b)) pruefFehler(tabelle);
}

// Checks the file itself first, then the kept tables against the sums taken before the reduction,
// and last the created tables against the queries they come from. The first difference throws.
void pruefen(dao::Database& db, const std::vector<Behalten>& behalten) {
    {
        dao::Anweisung a(db, "PRAGMA integrity_check");
        // A sound database yields the single row "ok"; otherwise the first row already describes a
        // problem, and reading one row is enough.
        if (!a.Schritt() || a.Spalte(0).textWert() != QLatin1String("ok")) pruefFehler(QStringLiteral("integrity_check"));
        a.Zuruecksetzen();
    }
    for (const Behalten& k : behalten)
        if (!(summieren(db, k.nachher) == k.soll)) pruefFehler(k.tabelle);
    using namespace jahresarchiv;
    tabelleGegenAbfrage(db, QStringLiteral("JournalmitSollHabenAufteilung"), JournalAbfrage());
    tabelleGegenAbfrage(db, QStringLiteral("KontenmitKontenwerte"), KontenAbfrage(false));
    // The table's columns bear other names than the query's, so the pairs are given by hand: the
    // table's name first, the query's second.
    tabelleGegenAbfrage(db, QStringLiteral("KontoblättermitBuchungen"), KontoblattAnsicht(),
                        {{QStringLiteral("AusgabeKontoNr"), QStringLiteral("Suchkonto")},
                         {QStringLiteral("Datum"), QStringLiteral("Belegdatum")},
                         {QStringLiteral("Beleg"), QStringLiteral("Belegnummer")},
                         {QStringLiteral("Soll"), QStringLiteral("Sollbetrag")},
                         {QStringLiteral("Haben"), QStringLiteral("Habenbetrag")}});
    tabelleGegenAbfrage(db, QStringLiteral("JournalHistorieÄnderungen"), HistorieAbfrage(false));
    tabelleGegenAbfrage(db, QStringLiteral("JournalHistorieLöschungen"), HistorieAbfrage(true));
}

// The steps that reduce the copy and add the auditor's objects, inside one
// transaction of the archive's own workspace.
void reduzieren(dao::Database& db, double beginn, double ende, int16_t jahr, int16_t nr) {
    using namespace jahresarchiv;
    // First day included, last bound excluded. Rows with a Null Belegdatum meet neither comparison
    // and stay, as do Kontenwerte rows with a Null year.
    const std::vector<vb::Variant> zeitraum{vb::Variant::Datum(beginn), vb::Variant::Datum(ende)};
    // First, so that the reduction writes nothing into it.
    JournalaenderungenEntfernen(db);
    // Whole days: 31 December at 23:00 belongs to the year.
    schritt(QStringLiteral("Journal"));
    db.SqliteAusfuehren("DELETE FROM Journal WHERE Belegdatum < ?1 OR Belegdatum >= ?2", zeitraum);
    schritt(QStringLiteral("JournalHistorie"));
    db.SqliteAusfuehren("DELETE FROM JournalHistorie WHERE Belegdatum < ?1 OR Belegdatum >= ?2", zeitraum);
    schritt(QStringLiteral("Kontenwerte"));
    db.SqliteAusfuehren("DELETE FROM Kontenwerte WHERE Buchungsjahr <> ?1", {vb::Variant(int32_t(jahr))});
    schritt(QStringLiteral("Mandant"));
    db.SqliteAusfuehren("UPDATE Mandant SET Buchungsjahr = ?1 WHERE MandantNr = ?2",
                        {vb::Variant(int32_t(jahr)), vb::Variant(int32_t(nr))});
    schritt(QStringLiteral("Einstellungen"));
    // Works only on a connection where JahresarchivErstellen has registered taldrin_geheim.
    db.SqliteAusfuehren("DELETE FROM Einstellungen WHERE taldrin_geheim(Einstellung)");

    schritt(QStringLiteral("AbfrageJournalmitSollHabenAufteilung"));
    // The auditor's objects come after the deletions, because their tables are filled from the
    // data as it stands at that moment; created earlier they would include other years.
    db.CreateQueryDef(QStringLiteral("AbfrageJournalmitSollHabenAufteilung"), JournalAbfrage());
    schritt(QStringLiteral("JournalmitSollHabenAufteilung"));
    db.Execute(JournalTabelle(), dao::dbFailOnError);
    schritt(QStringLiteral("AbfrageKontenmitKontenwerte"));
    db.CreateQueryDef(QStringLiteral("AbfrageKontenmitKontenwerte"), KontenAbfrage(false));
    schritt(QStringLiteral("KontenmitKontenwerte"));
    // With true the text is executed as the step that makes the table; with false it is the plain
    // query, which pruefen also uses for its comparison.
    db.Execute(KontenAbfrage(true), dao::dbFailOnError);
    schritt(QStringLiteral("AbfrageEinzelKontoblattmitBuchungen"));
    db.CreateQueryDef(QStringLiteral("AbfrageEinzelKontoblattmitBuchungen"), KontoblattAbfrage(), KontoblattAnsicht());
    schritt(QStringLiteral("KontoblättermitBuchungen"));
    db.Execute(KontoblattTabelle(), dao::dbFailOnError);
    // This table is created and filled by two statements, so the order of these two lines matters.
    db.SqliteAusfuehren(KontoblattFuellen());
    schritt(QStringLiteral("AbfrageJournalHistorieÄnderungen"));
    db.CreateQueryDef(QStringLiteral("AbfrageJournalHistorieÄnderungen"), HistorieAbfrage(false));
    schritt(QStringLiteral("JournalHistorieÄnderungen"));
    db.Execute(HistorieTabelle(false), dao::dbFailOnError);
    schritt(QStringLiteral("AbfrageJournalHistorieLöschungen"));
    db.CreateQueryDef(QStringLiteral("AbfrageJournalHistorieLöschungen"), HistorieAbfrage(true));
    schritt(QStringLiteral("JournalHistorieLöschungen"));
    db.Execute(HistorieTabelle(true), dao::dbFailOnError);
}

// The short text is for the year change, the long one tells the user how to hand the file over.
QString hinweis(const QString& pfad, bool fuerPruefer) {
    const QString p = QDir::toNativeSeparators(pfad);
    if (!fuerPruefer)
        return QStringLiteral("Diese Datei nach GDPdU wurde vom Abschluss-Assistent beim Jahreswechsel erstellt:") + p;
    return QStringLiteral("Hinweis zur Betriebsprüfung nach GDPdU:") + CR +
           QStringLiteral("Die folgende Datei kopieren Sie zur Übergabe an den Betriebsprüfer") + CR +
           QStringLiteral("mit dem Dateimanager auf einen Datenträger:") + CR + CR + p + CR + CR +
           QStringLiteral("Beachten Sie dazu bitte auch die im Lieferumfang befindliche PDF-Datei") + CR +
           QStringLiteral("(GDPdU-Erläuterungen.PDF - aus dem Ordner von Taldrin) die weitere") + CR +
           QStringLiteral("Bearbeitungshinweise für den Betriebsprüfer enthält und ausgedruckt und ") + CR +
           QStringLiteral("mit übergeben werden sollte.");
}

// Removes the temporary file and what the engine left beside it.
struct Aufraeumen {
    // An empty path disarms the destructor; that is the state after a successful rename.
    QString pfad;
    ~Aufraeumen() {
        if (pfad.isEmpty()) return;
        QFile::remove(pfad);
        QFile::remove(pfad + QStringLiteral("-journal"));
    }
};

}  // namespace

// An empty function switches the announcements off.
void JahresarchivSchritthakenSetzen(std::function<void(const QString&)> h) { haken() = std::move(h); }

// Example: data directory "/daten", year 2023 and client 7 give
// "/daten/Archiv/Jahr2023TLDN007.MDB". The number has at least three digits; 1234 stays 1234.
QString JahresarchivPfad(int16_t Archivjahr) {
    const MandantZustand& m = AktiverMandant();
    QString ordner = m.Datenverzeichnis;
    // An empty directory gets no separator, which would otherwise turn the relative path into one
    // from the root.
    if (!ordner.isEmpty() && !ordner.endsWith(u'/') && !ordner.endsWith(u'\\')) ordner += u'/';
    return ordner + QStringLiteral("Archiv/Jahr") + QString::number(Archivjahr) + QStringLiteral("TLDN") +
           vb::Format(vb::Variant(int32_t(m.AktiveMandantNr)), QStringLiteral("#000")) + QStringLiteral(".MDB");
}

bool JahresarchivErstellen(int16_t Archivjahr, QString& Hinweistext, bool FuerPruefer) {
    const MandantZustand& m = AktiverMandant();
    const QString ziel = JahresarchivPfad(Archivjahr);
    // Set before any work, so the caller has the text after a failure too; only the return value
    // tells whether the archive was made.
    Hinweistext = hinweis(ziel, FuerPruefer);
    const QFileInfo zielInfo(ziel);
    static std::atomic<int> zaehler{0};
    // Lies in the target's own directory, because a rename works only within one file system.
    // Process number and counter keep simultaneous runs apart. Declared before ws and db, it is
    // destroyed after them.
    Aufraeumen tmp{zielInfo.absolutePath() + QStringLiteral("/.") + zielInfo.fileName() + u'.' +
                   QString::number(::getpid()) + u'-' + QString::number(++zaehler) + QStringLiteral(".tmp")};
    Sanduhr(true);
    // Covers every way out of the function. The handlers still switch the hourglass off
    // themselves, because this destructor runs only after their message.
    struct SanduhrAus {
        ~SanduhrAus() { Sanduhr(false); }
    } sanduhrAus;

    // One committed state of the client, written while other stations save.
    try {
        if (!QDir().mkpath(zielInfo.absolutePath())) dao::JetFehler(3044, zielInfo.absolutePath());
        QFile::remove(tmp.pfad);
        schritt(QStringLiteral("Kopie"));
        m.MandantDatenbank.KonsistenteKopie(tmp.pfad);
    } catch (const vb::Fehler& e) {
        Sanduhr(false);
        Meldung(fehlerText(QStringLiteral("Fehler beim Umkopieren der Mandanten-Datenbank!"), e.Nummer(), e.Beschreibung()));
        return false;
    }

    // The copy's own session, so that nothing of it touches the client's.
    dao::Workspace ws;
    dao::Database db;
    // Closes in the order rollback, database, workspace. Each step ignores its own errors, so that
    // a later one still runs and the original error is the one reported; the checks allow a call
    // at any stage of opening.
    const auto schliessen = [&] {
        vb::FehlerUebergehen([&] { if (ws.kern() && ws.Transaktionstiefe() > 0) ws.Rollback(); });
        vb::FehlerUebergehen([&] { if (db.istOffen()) db.Close(); });
        vb::FehlerUebergehen([&] { if (ws.kern()) ws.Close(); });
    };
    try {
        ws = dao::DBEngine::CreateWorkspace();
        db = ws.OpenDatabase(tmp.pfad, true);
        // SQLite keeps such functions per connection, so this must precede every statement that
        // uses taldrin_geheim, both in the expected sums and in the deletion.
        sqlite3_create_function_v2(db.sqliteHandle(), "taldrin_geheim", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   geheimFunktion, nullptr, nullptr, nullptr);
    } catch (const vb::Fehler& e) {
        schliessen();
        Sanduhr(false);
        Meldung(fehlerText(QStringLiteral("Fehler beim Öffnen der umkopierten Mandanten-Datenbank!"), e.Nummer(),
                           e.Beschreibung()));
        return false;
    }

    const double beginn = vb::DateSerial(Archivjahr, 1, 1);
    const double ende = vb::DateSerial(Archivjahr + 1, 1, 1);
    try {
        std::vector<Behalten> behalten = behalteneTabellen(db, beginn, ende, Archivjahr, m.AktiveMandantNr);
        // Must run before reduzieren: afterwards the rows to compare with are gone.
        for (Behalten& k : behalten) k.soll = summieren(db, k.vorher);
        dao::SchreibendBeginnen(ws);
        reduzieren(db, beginn, ende, Archivjahr, m.AktiveMandantNr);
        // VACUUM below cannot run inside a transaction, so the reduction has to be committed
        // first.
        ws.CommitTrans();
        // Handed to an auditor: any SQLite reader must open it.
        schritt(QStringLiteral("Lesbarkeit"));
        dao::OhneEigeneKollation(tmp.pfad);
        schritt(QStringLiteral("Verdichten"));
        db.SqliteAusfuehren("VACUUM");
        schritt(QStringLiteral("Prüfung"));
        // Last look at the contents, after collation change and compaction, so that those steps
        // are checked as well.
        pruefen(db, behalten);
        // Closed before the rename, so that no connection of this run still holds the file under
        // its temporary name.
        db.Close();
        ws.Close();
        schritt(QStringLiteral("Umbenennen"));
        // An older archive that a station has open stays as it is.
        const QString andere = QFileInfo::exists(ziel) ? AndereStationen(ziel) : QString();
        if (!andere.isEmpty())
            throw vb::Fehler(3045, QStringLiteral("Das bisherige Archiv ist noch geöffnet: ") + andere);
        // Replaces an existing archive in one step: under the target name there is either the old
        // file or the complete new one.
        if (std::rename(QFile::encodeName(tmp.pfad).constData(), QFile::encodeName(ziel).constData()) != 0)
            throw vb::Fehler(3043, QString::fromLocal8Bit(std::strerror(errno)));
        // The temporary name no longer exists; clearing it leaves the destructor nothing to
        // remove.
        tmp.pfad.clear();
    } catch (const std::exception& x) {
        // Before tmp deletes the file, the connections to it must be gone.
        schliessen();
        // Null for exceptions that are no vb::Fehler, for example from the standard library; those
        // are reported with number 3000 and their what() text.
        const auto* e = dynamic_cast<const vb::Fehler*>(&x);
        Sanduhr(false);
        Meldung(fehlerText(QStringLiteral("Fehler beim Erstellen des Jahresarchivs!"), e ? e->Nummer() : 3000,
                           e ? e->Beschreibung() : QString::fromUtf8(x.what())) +
                CR + CR + QStringLiteral("Ein bisheriges Archiv dieses Jahres bleibt unverändert."));
        return false;
    }
    return true;
}
