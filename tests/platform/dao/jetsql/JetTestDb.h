#pragma once

// A small client database on a raw SQLite connection, stored the way the
// database layer stores Jet values, with a schema the translator can ask.

#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/dao/DaoError.h"
#include "platform/dao/JetTypen.h"
#include "platform/dao/jetsql/JetSql.h"

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace jettest {

class FakeSchema : public dao::Schemaauskunft {
public:
    std::map<QString, std::vector<dao::FeldInfo>> tabellen;  // key: "db|TABELLE"

    void setzen(const QString& db, const QString& tabelle, std::vector<dao::FeldInfo> felder) {
        tabellen[db + u'|' + tabelle.toUpper()] = std::move(felder);
    }
    bool tabellenFelder(const QString& db, const QString& tabelle, std::vector<dao::FeldInfo>& felder) const override {
        auto it = tabellen.find(db + u'|' + tabelle.toUpper());
        if (it == tabellen.end()) return false;
        felder = it->second;
        return true;
    }
};

class JetDb {
public:
    explicit JetDb(const QString& datei = QStringLiteral(":memory:"));
    ~JetDb();
    JetDb(const JetDb&) = delete;
    JetDb& operator=(const JetDb&) = delete;

    sqlite3* db() const { return m_db; }
    FakeSchema schema;

    // Creates a table in storage form and tells the schema about it.
    void tabelle(const QString& dbAlias, const QString& name, const std::vector<dao::FeldInfo>& felder);
    void sql(const char* sqliteSql);  // plain SQLite, for the fixture rows

    // Runs a Jet SELECT; the rows as "v|v; v|v", values shown as the
    // engine would turn them back into Jet values (Spalte typ and roh).
    QString zeilen(const QString& jetSql);
    // Column names and types: "Name:typ" joined by ", "
    QString spalten(const QString& jetSql);
    // Runs a Jet action statement (attaching "IN" databases as the engine does).
    void ausfuehren(const QString& jetSql);

    static QString wertText(sqlite3_stmt* st, int i, const dao::jet::Spalte& s);

private:
    sqlite3* m_db = nullptr;
    void anbinden(const QString& jetSql);
};

// The client database of the tests: Konten, Kontenwerte, Journal, Vorgang,
// Kostenstellen, Einstellungen, Kunden, Archiv.
void MandantAnlegen(JetDb& db);

}  // namespace jettest
