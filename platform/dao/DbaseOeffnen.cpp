// A folder of dBase III tables, opened with the connection "dBase III;":
// its .DBF files are its tables, named by file name with extension and
// found without regard to case. A table is read into a database in memory
// when it is first opened, one record at a time, with its Jet types in the
// catalogue; from then on it reads as any table. Every change fails with
// 3027. The connection's "CP=850" makes CP850 the code page of files
// without a language byte (else CP1252).

#include <QDir>
#include <QFileInfo>

#include "platform/dao/DaoIntern.h"
#include "platform/dao/fremd/Dbase.h"

namespace dao::detail {

namespace {

// The engine's table names take no ".": KUNDEN.DBF lives as KUNDEN#DBF.
QString internerName(const QString& datei) {
    QString n = datei;
    n.replace(u'.', u'#');
    return n;
}

// The file of a table name, "" when the folder has none.
QString dateiSuchen(const QString& ordner, const QString& name) {
    QString gesucht = name.trimmed();
    if (gesucht.startsWith(u'[') && gesucht.endsWith(u']')) gesucht = gesucht.mid(1, gesucht.size() - 2);
    gesucht.replace(u'#', u'.');
    if (gesucht.isEmpty() || gesucht.contains(u'/') || gesucht.contains(u'\\')) return {};
    const QStringList dateien = QDir(ordner).entryList(QDir::Files | QDir::Hidden);
    for (const QString& d : dateien) {
        if (!d.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)) continue;
        if (d.compare(gesucht, Qt::CaseInsensitive) == 0 ||
            d.compare(gesucht + QStringLiteral(".DBF"), Qt::CaseInsensitive) == 0)
            return d;
    }
    return {};
}

}  // namespace

std::shared_ptr<DatenbankKern> WorkspaceKern::dbaseOeffnen(const QString& ordner, const QString& pfad,
                                                           const QString& verbindung) {
    if (!QFileInfo(ordner).isDir()) JetFehler(3044, pfad);
    std::shared_ptr<DatenbankKern> d = speicherAnhaengen(ordner, pfad);
    d->dbaseOrdner = ordner;
    d->dbaseOem = verbindung.contains(QStringLiteral("CP=850"), Qt::CaseInsensitive);
    d->nurLesen = true;
    return d;
}

QString dbaseTabelle(DatenbankKern& d, const QString& name) {
    const QString datei = dateiSuchen(d.dbaseOrdner, name);
    if (datei.isEmpty()) return {};
    const QString intern = internerName(datei);
    if (!d.schema().tabellenName(intern).isEmpty()) return intern;
    if (d.v->tiefe > 0) JetFehler(3246);

    std::unique_ptr<fremd::DbaseDatei> quelle = fremd::DbaseDatei::Oeffnen(QDir(d.dbaseOrdner).filePath(datei), d.dbaseOem);
    std::vector<FeldMeta> meta;
    for (const FeldInfo& f : quelle->Felder()) {
        FeldMeta m;
        m.name = f.name;
        m.typ = f.typ;
        if (f.typ == dbText) m.groesse = f.groesse;
        m.leer = true;
        meta.push_back(m);
    }
    d.nurLesen = false;
    d.v->ausfuehren("SAVEPOINT dao_dbase");
    try {
        tabelleAnlegen(d, intern, meta, {});
        QByteArray sql = "INSERT INTO " + qualifiziert(d.alias, intern) + " VALUES(";
        for (size_t i = 0; i < meta.size(); ++i) sql += i ? ", ?" : "?";
        Stmt s = d.v->vorbereiten(sql + ")");
        while (quelle->Naechste()) {
            sqlite3_reset(s.get());
            for (size_t i = 0; i < meta.size(); ++i)
                bindeGespeichert(s.get(), static_cast<int>(i) + 1, quelle->Wert(static_cast<int>(i)), meta[i].typ);
            schritt(d.v->db, s.get());
        }
        d.v->ausfuehren("RELEASE dao_dbase");
        d.v->schemaGeaendert(d.alias);
    } catch (...) {
        sqlite3_exec(d.v->db, "ROLLBACK TO dao_dbase; RELEASE dao_dbase", nullptr, nullptr, nullptr);
        d.v->schemaGeaendert(d.alias);
        d.nurLesen = true;
        throw;
    }
    d.nurLesen = true;
    return intern;
}

}  // namespace dao::detail
