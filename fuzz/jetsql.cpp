// The Jet SQL translator and the check of outside conditions on arbitrary
// text: no crash, no hang, and a condition the check accepts always
// translates into SQL that SQLite can prepare.
#include <sqlite3.h>

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/dao/DaoError.h"
#include "platform/dao/jetsql/JetSql.h"
#include "tests/common/FestesSchema.h"
#include "platform/vb/Textvergleich.h"

using namespace dao;

namespace {

using Schema = FestesSchema;

// Holds the same tables three times: as a schema for the translator, as field lists for the
// checks, and as empty SQLite tables for preparing. The three must agree: a column the checks
// accept but the SQLite table lacks would make a good condition fail to prepare and abort the run.
struct Umgebung {
    Schema schema;
    std::vector<FeldInfo> felder;
    std::vector<jet::Spalte> spalten;
    sqlite3* db = nullptr;

    Umgebung() {
        schema.t[QStringLiteral("JOURNAL")] = {{"LfdNr", dbLong}, {"Belegdatum", dbDate}, {"Buchungstext", dbText, 60},
                                               {"Ausgangskonto", dbText, 10}, {"EA", dbBoolean}, {"Brutto", dbCurrency},
                                               {"Netto", dbCurrency}, {"Kostenstelle", dbInteger}};
        schema.t[QStringLiteral("KONTEN")] = {{"KontoNr", dbText, 10}, {"Bezeichnung", dbText, 50}, {"Kontoart", dbText, 1}};
        schema.t[QStringLiteral("EINSTELLUNGEN")] = {{"Einstellung", dbText, 50}, {"Wert", dbMemo}};
        for (const auto& f : schema.t[QStringLiteral("JOURNAL")]) {
            // The checks get qualified names such as "Journal.Brutto", while spalten carries the
            // plain name with its source table and field beside it.
            felder.push_back({QStringLiteral("Journal.") + f.name, f.typ, f.groesse});
            jet::Spalte s;
            s.name = f.name;
            s.typ = f.typ;
            s.roh = f.typ == dbCurrency;
            s.quelltabelle = QStringLiteral("Journal");
            s.quellfeld = f.name;
            spalten.push_back(s);
        }
        sqlite3_open(":memory:", &db);
        // The text columns below are declared COLLATE JETTEXT, and SQLite refuses to prepare a
        // comparison that needs a collation this connection does not know.
        sqlite3_create_collation(db, JetTextKollation, SQLITE_UTF8, nullptr,
                                 [](void*, int la, const void* a, int lb, const void* b) {
                                     return vb::TextVergleichenUtf8(static_cast<const char*>(a), la,
                                                                    static_cast<const char*>(b), lb);
                                 });
        // SQLite resolves function names while preparing, so these must be registered before the
        // first translated statement arrives.
        jet::FunktionenRegistrieren(db);
        sqlite3_exec(db,
                     "CREATE TABLE Journal (LfdNr INTEGER, Belegdatum REAL, Buchungstext TEXT COLLATE JETTEXT, "
                     "Ausgangskonto TEXT COLLATE JETTEXT, EA INTEGER, Brutto INTEGER, Netto INTEGER, Kostenstelle INTEGER);"
                     "CREATE TABLE Konten (KontoNr TEXT COLLATE JETTEXT, Bezeichnung TEXT COLLATE JETTEXT, Kontoart TEXT COLLATE JETTEXT);"
                     "CREATE TABLE Einstellungen (Einstellung TEXT COLLATE JETTEXT, Wert TEXT COLLATE JETTEXT);",
                     nullptr, nullptr, nullptr);
    }
};

// Only compiles the SQL and never steps it, so empty tables are enough. A failed prepare leaves st
// null, which sqlite3_finalize accepts.
bool vorbereitbar(sqlite3* db, const QByteArray& sql, bool melden = false) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), sql.size(), &st, nullptr);
    if (rc != SQLITE_OK && melden) std::fprintf(stderr, "SQLite: %s\n%s\n", sqlite3_errmsg(db), sql.constData());
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Umgebung u;
    // Bounds the time one input can take.
    if (size > 20000) return 0;
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The text as a whole statement: a DaoError is a normal answer, any other exception escapes
    // and ends the run. Whether SQLite takes the result is not judged here.
    try {
        jet::Uebersetzung x = jet::Uebersetzen(text, u.schema);
        vorbereitbar(u.db, x.sql);
    } catch (const DaoError&) {
    }
    try {
        jet::FremdeDatenbanken(text);
    } catch (const DaoError&) {
    }
    if (jet::BedingungPruefen(text, u.felder)) {
        // what the check lets through must be one harmless expression that runs
        QString sql = QStringLiteral("SELECT LfdNr FROM Journal WHERE (") + text + QStringLiteral(")");
        try {
            jet::Uebersetzung x = jet::Uebersetzen(sql, u.schema);
            if (!vorbereitbar(u.db, x.sql, true)) std::abort();
        } catch (const DaoError& e) {
            // 3360 is the one refusal an accepted condition may still meet; any other number is
            // printed and aborts.
            if (e.Nummer() != 3360) {
                std::fprintf(stderr, "%ld: %s\n", e.Nummer(), e.Beschreibung().toUtf8().constData());
                std::abort();
            }
        }
    }
    // Runs outside a try block, so even a DaoError thrown here would end the run.
    jet::SortierungPruefen(text, u.felder);
    try {
        // This path works from the column list instead of the schema and yields only a fragment,
        // hence the SELECT put in front of it.
        QByteArray b = jet::BedingungUebersetzen(text, u.spalten);
        vorbereitbar(u.db, "SELECT 1 FROM Journal WHERE " + b);
    } catch (const DaoError&) {
    }
    return 0;
}
