#pragma once

// Every row of every table of a client file as text, table by table, to
// compare a file before and after a unit of work that must leave nothing.

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Konvertierung.h"

inline std::map<QString, QStringList> Tabellenabbild(const dao::Database& d) {
    std::map<QString, QStringList> a;
    std::vector<QString> tabellen;
    {
        dao::Anweisung t(d, "SELECT name FROM \"" + d.schemaName().toUtf8() +
                                "\".sqlite_master WHERE type = 'table' ORDER BY name");
        while (t.Schritt()) tabellen.push_back(vb::CStr(t.Spalte(0)));
    }
    for (const QString& name : tabellen) {
        dao::Anweisung z(d, "SELECT * FROM \"" + d.schemaName().toUtf8() + "\".\"" + name.toUtf8() + "\" ORDER BY rowid");
        QStringList zeilen;
        while (z.Schritt()) {
            QStringList w;
            for (int i = 0; i < z.Spalten(); ++i) {
                const vb::Variant v = z.Spalte(i);
                w << (v.istNull() ? QStringLiteral("<null>") : vb::CStr(v));
            }
            zeilen << w.join(u'|');
        }
        a[name] = zeilen;
    }
    return a;
}
