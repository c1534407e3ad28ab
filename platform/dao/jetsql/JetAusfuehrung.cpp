/*
 * Runs Jet SQL on an engine database by translating it first and then choosing the way it is
 * carried out. Each entry point goes through FuerDatenbank or FuerAnsicht, which fill a Zugang
 * with what the translator may use, and the resulting Uebersetzung holds the SQL, the kind of
 * statement and the columns. Changes to the set of tables go through TableDefs, so that the Jet
 * field types are kept, while rows are moved by the translated SQL. Errors raised by a jet_
 * function inside a row travel as SQLite's message text and are turned back into DaoErrors here.
 */
#include "platform/dao/jetsql/JetAusfuehrung.h"

#include <sqlite3.h>

#include "platform/dao/DaoError.h"
#include "platform/dao/DaoIntern.h"
#include "platform/dao/jetsql/JetFehler.h"
#include "platform/dao/jetsql/JetUebersetzer.h"

namespace dao::jet {

namespace {

// The function-local static is built on first use, so the hook can be installed during static
// initialisation of another source file.
ExportHaken& exportHaken() {
    static ExportHaken h;
    return h;
}

// A function that failed in a row comes back as its runtime error.
template <class F>
auto mitFunktionsfehlern(Database& db, F&& f) {
    // The connection's message must be read before anything else runs on the connection, since
    // SQLite replaces it with the next call. That is why the lookup sits directly in the handler.
    try {
        return f();
    } catch (const DaoError&) {
        long nr = 0;
        QString text;
        // "[Jet 13] text" becomes a DaoError with number 13 and that text, in place of the general
        // one SQLite's failure produced.
        if (FunktionsfehlerLesen(sqlite3_errmsg(db.sqliteHandle()), &nr, &text)) {
            DaoError e(nr, text, QStringLiteral("DAO"));
            FehlerMerken(e);
            throw e;
        }
        // A failure that carries no function error is passed on unchanged.
        throw;
    }
}

void sqlAusfuehren(Database& db, const QByteArray& sql, long optionen) {
    mitFunktionsfehlern(db, [&] { return db.SqliteAusfuehren(sql, {}, optionen); });
}

// The definition is put together in full and appended last. An existing name is refused with 3010
// before anything is built.
void tabelleAnlegen(Database& db, const QString& name, const std::vector<Spalte>& spalten) {
    if (db.TableDefs().Enthaelt(name)) JetFehler(3010, name);
    TableDef td = db.CreateTableDef(name);
    for (const auto& s : spalten) {
        long groesse = 0;
        // TEXT without a length becomes 255, TEXT(50) stays 50; types other than text and binary
        // pass 0 as their size.
        if (s.typ == dbText) groesse = s.groesse > 0 ? s.groesse : 255;
        if (s.typ == dbBinary) groesse = s.groesse > 0 ? s.groesse : 255;
        Field f = td.CreateField(s.name, s.typ, groesse);
        if (s.zaehler) f.SetAttributes(dbAutoIncrField | dbFixedField);
        if (s.typ == dbText || s.typ == dbMemo) f.SetAllowZeroLength(true);
        if (s.pflicht) f.SetRequired(true);
        td.Fields().Append(f);
    }
    db.TableDefs().Append(td);
}

}  // namespace

void ExportHakenSetzen(ExportHaken haken) { exportHaken() = std::move(haken); }

// The two callbacks hold db by reference, so the Zugang must not outlive this call. werteLesen
// runs a query while the translation is still going on and returns the first column of its rows.
Uebersetzung FuerDatenbank(Database& db, const QString& jetSql) {
    Zugang z;
    z.anbinden = [&db](const QString& pfad) { return db.FremdeDatenbank(pfad); };
    z.standardDatenbank = db.schemaName();
    z.werteLesen = [&db](const QByteArray& sql) {
        std::vector<vb::Variant> werte;
        dao::Anweisung a(db, sql);
        while (a.Schritt()) werte.push_back(a.Spalte(0));
        return werte;
    };
    return Uebersetzen(jetSql, db, z);
}

Uebersetzung FuerAnsicht(Database& db, const QString& jetSql) {
    Zugang z;
    // anbinden and werteLesen stay unset, so the translation of a view gets no callback for
    // attaching a file or reading values.
    z.standardDatenbank = QStringLiteral("main");
    z.ohneEigeneKollation = true;
    return Uebersetzen(jetSql, db, z);
}

std::shared_ptr<detail::RecordsetKern> AbfrageOeffnen(Database& db, const QString& jetSql,
                                                      const std::vector<vb::Variant>& werte) {
    Uebersetzung u = FuerDatenbank(db, jetSql);
    if (u.art != Anweisungsart::Select) JetFehler(3219);
    std::vector<detail::AbfrageSpalte> spalten;
    spalten.reserve(u.spalten.size());
    for (const auto& s : u.spalten) spalten.push_back({s.typ, s.roh, s.quelltabelle, s.quellfeld});
    detail::Parameterwerte gebunden;
    // Values are matched by position and bound with the declared type. With two parameters and one
    // value the second is Null; surplus values are ignored.
    for (size_t i = 0; i < u.parameter.size(); ++i)
        gebunden.emplace_back(i < werte.size() ? werte[i] : vb::Variant::Null(), u.parameter[i].typ);
    return mitFunktionsfehlern(
        db, [&] { return detail::abfrageRecordsetOeffnen(db.kernPtr(), u.sql, dbOpenSnapshot, &spalten, gebunden); });
}

std::shared_ptr<detail::RecordsetKern> AbfrageOeffnen(Database& db, const QString& jetSql, int typ) {
    Uebersetzung u = FuerDatenbank(db, jetSql);
    if (u.art != Anweisungsart::Select) JetFehler(3219);
    if (!u.parameter.empty()) JetFehler(3061, QString::number(u.parameter.size()));
    std::vector<detail::AbfrageSpalte> spalten;
    spalten.reserve(u.spalten.size());
    for (const auto& s : u.spalten) spalten.push_back({s.typ, s.roh, s.quelltabelle, s.quellfeld});
    return mitFunktionsfehlern(db, [&] { return detail::abfrageRecordsetOeffnen(db.kernPtr(), u.sql, typ, &spalten); });
}

void Ausfuehren(Database& db, const QString& jetSql, long optionen) {
    // Another file that the statement writes into is opened in the workspace
    // first: then it is attached writable, with its catalogue, under the alias
    // the translation uses, and a new table gets its Jet types there.
    Database ziel;
    const QString schreibPfad = SchreibPfad(jetSql);
    if (!schreibPfad.isEmpty()) {
        // The database holds its workspace weakly, so it may be gone by now; that ends in 3420.
        auto ws = db.kern()->ws.lock();
        if (!ws) JetFehler(3420);
        ziel = Workspace(ws).OpenDatabase(schreibPfad);
    }
    Uebersetzung u = FuerDatenbank(db, jetSql);
    if (!u.parameter.empty()) JetFehler(3061, QString::number(u.parameter.size()));
    switch (u.art) {
    // There is no break, so this relies on JetFehler throwing; a return would run into the SELECT
    // INTO branch.
    case Anweisungsart::Select: JetFehler(3065);
    case Anweisungsart::SelectInto: {
        if (u.exportZiel) {
            if (!exportHaken()) Fehler(3170, {});
            exportHaken()(db, u);
            return;
        }
        Database& zielDb = u.zielDatenbank.isEmpty() || !ziel.istOffen() ? db : ziel;
        tabelleAnlegen(zielDb, u.zielTabelle, u.spalten);
        try {
            // dbFailOnError is added whatever the caller asked for, because the clean-up below
            // depends on a failing row raising an error. The SQL runs on db even when the table
            // lies in another file, which it reaches by its alias.
            sqlAusfuehren(db, u.sql, optionen | dbFailOnError);
        } catch (...) {
            // Jet makes the table with its rows or not at all
            try { zielDb.TableDefs().Delete(u.zielTabelle); } catch (const DaoError&) {}
            // An error from the Delete is swallowed, so that the caller sees the one that stopped
            // the rows.
            throw;
        }
        return;
    }
    case Anweisungsart::ErstelleTabelle:
        tabelleAnlegen(db, u.zielTabelle, u.spalten);
        return;
    case Anweisungsart::LoescheTabelle:
        db.TableDefs().Delete(u.zielTabelle);
        return;
    default:
        sqlAusfuehren(db, u.sql, optionen);
    }
}

}  // namespace dao::jet
