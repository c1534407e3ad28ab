/*
 * Shared helpers for the DAO tests: a fixture that creates databases in a temporary directory, a
 * builder that turns short definition texts into tables, and a wrapper that turns a thrown error
 * into its number. A test gets a database from the fixture, fills its schema with the builder,
 * then checks results through recordsets or raw SQL. The directory belongs to the fixture object,
 * so databases do not carry over between tests.
 */
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "platform/dao/Dao.h"

#include <ostream>

// Readable QStrings in failure messages.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace daotest {

using namespace dao;
using vb::Variant;

// The error number a call throws, 0 when it throws none.
inline long fehlerNr(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Fehler& e) {
        // Other exception types pass through and fail the test.
        return e.Nummer();
    }
    return 0;
}

// A table from definition texts: "Name,Typ,Groesse[,Attribute];..." and
// "Index,+Feld;+Feld,-1 (unique),-1 (primary)/...". Text fields accept "".
inline void tabelleAnlegen(Database& db, const QString& name, const QString& felder, const QString& indizes = {}) {
    TableDef td = db.CreateTableDef(name);
    for (const QString& item : felder.split(u';', Qt::SkipEmptyParts)) {
        QStringList t = item.split(u',');
        Field f = td.CreateField(t[0].trimmed(), t[1].toInt(), t[2].toLong());
        if (t.size() > 3) f.SetAttributes(t[3].toLong());
        if (f.Type() == dbText || f.Type() == dbMemo) f.SetAllowZeroLength(true);
        td.Fields().Append(f);
    }
    for (const QString& item : indizes.split(u'/', Qt::SkipEmptyParts)) {
        QStringList t = item.split(u',');
        Index ix = td.CreateIndex(t[0].trimmed());
        // Semicolons stay inside this part: "Datum,+Belegdatum;+Belegnummer,0,0" gives one index
        // over two fields, neither unique nor primary.
        ix.SetFields(t[1]);
        ix.SetUnique(t[2].trimmed() == QLatin1String("-1"));
        ix.SetPrimary(t[3].trimmed() == QLatin1String("-1"));
        td.Indexes().Append(ix);
    }
    // Appended last, once its fields and indexes are complete.
    db.TableDefs().Append(td);
}

class DaoTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Runs before m_dir is destroyed, so the workspace is closed before the directory is
        // removed.
        DBEngine::Workspaces(0).Close();
    }
    QString pfad(const QString& name) const { return m_dir.filePath(name); }
    Database neu(const QString& name = QStringLiteral("test.mdb")) { return DBEngine::CreateDatabase(pfad(name)); }
    Database oeffnen(const QString& name = QStringLiteral("test.mdb")) { return DBEngine::OpenDatabase(pfad(name)); }
    // One value of an SQL query (raw SQLite SQL), natural type.
    static Variant sqlWert(const Database& db, const char* sql) {
        Anweisung a(db, sql);
        return a.Schritt() ? a.Spalte(0) : Variant::Null();
    }

    QTemporaryDir m_dir;
};

}  // namespace daotest
