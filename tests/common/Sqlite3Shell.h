#pragma once

// A file read the way a reader outside the program reads it: the sqlite3
// command-line tool, which knows none of the program's collations or
// functions.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace sqlite3shell {

struct Ergebnis {
    QString fehler;       // what failed, empty when everything worked
    QStringList tabellen; // the tables read
};

inline QString ausfuehren(const QString& pfad, const QString& sql, QString& fehler) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), QStringLiteral("-readonly"), pfad});
    if (!p.waitForStarted(10000)) {
        fehler = QStringLiteral("sqlite3 startet nicht");
        return {};
    }
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QString aus = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !err.isEmpty())
        fehler = err.isEmpty() ? QStringLiteral("sqlite3 endet mit %1").arg(p.exitCode()) : err;
    return aus;
}

// Integrity and quick check, then for every table and view a count, and
// for every table an ORDER BY over its first text column.
inline Ergebnis Lesen(const QString& pfad) {
    Ergebnis e;
    const QString pruefung = ausfuehren(pfad, QStringLiteral("PRAGMA integrity_check;\nPRAGMA quick_check;\n"), e.fehler);
    if (!e.fehler.isEmpty()) return e;
    if (pruefung.split(u'\n', Qt::SkipEmptyParts) != QStringList{QStringLiteral("ok"), QStringLiteral("ok")}) {
        e.fehler = QStringLiteral("Prüfung: ") + pruefung;
        return e;
    }
    const QString liste = ausfuehren(
        pfad,
        QStringLiteral("SELECT m.type || '|' || m.name || '|' || coalesce((SELECT p.name FROM pragma_table_info(m.name) p "
                       "WHERE upper(p.type) LIKE 'TEXT%' ORDER BY p.cid LIMIT 1), '') FROM sqlite_master m "
                       "WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite%' ORDER BY m.name;\n"),
        e.fehler);
    if (!e.fehler.isEmpty()) return e;
    QString abfragen;
    for (const QString& zeile : liste.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList t = zeile.split(u'|');
        if (t.size() != 3) continue;
        const QString name = u'"' + QString(t[1]).replace(u'"', QStringLiteral("\"\"")) + u'"';
        abfragen += QStringLiteral("SELECT count(*) FROM ") + name + QStringLiteral(";\n");
        if (t[0] == QLatin1String("table")) {
            e.tabellen << t[1];
            if (!t[2].isEmpty())
                abfragen += QStringLiteral("SELECT \"%1\" FROM %2 ORDER BY \"%1\" LIMIT 1;\n").arg(t[2], name);
        }
    }
    ausfuehren(pfad, abfragen, e.fehler);
    return e;
}

}  // namespace sqlite3shell
