// A Jet file of another program (an old client file, another program's
// database) opens read only: libmdb reads it once, its tables go into a
// database in memory with their Jet types in the catalogue, and from then on
// TableDefs, table recordsets, snapshots and queries work on them as on our
// own files. Every change fails with 3027.

#include <QFileInfo>

#include "platform/dao/DaoIntern.h"
#include "platform/dao/fremd/FremdDatenbank.h"

namespace dao::detail {

namespace {

FeldMeta feldAus(const FeldInfo& f) {
    FeldMeta m;
    m.name = f.name;
    m.typ = f.typ;
    if (f.typ == dbText || f.typ == dbBinary) m.groesse = f.groesse > 0 ? f.groesse : 255;
    m.leer = true;
    return m;
}

// Copies one table with the catalogue's Jet types.
void tabelleUebernehmen(DatenbankKern& d, const fremd::FremdDatenbank& quelle, const QString& name) {
    std::unique_ptr<fremd::FremdTabelle> t = quelle.TabelleOeffnen(name);
    const std::vector<FeldInfo>& felder = t->Felder();
    std::vector<FeldMeta> meta;
    for (const FeldInfo& f : felder) meta.push_back(feldAus(f));
    tabelleAnlegen(d, name, meta, {});
    QByteArray sql = "INSERT INTO " + qualifiziert(d.alias, name) + " VALUES(";
    for (size_t i = 0; i < felder.size(); ++i) sql += i ? ", ?" : "?";
    Stmt s = d.v->vorbereiten(sql + ")");
    while (t->Naechste()) {
        sqlite3_reset(s.get());
        for (size_t i = 0; i < felder.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            const int typ = meta[i].typ;
            if (typ == dbBinary || typ == dbLongBinary) {
                const QByteArray b = t->Binaer(static_cast<int>(i));
                if (b.isNull()) sqlite3_bind_null(s.get(), n);
                else sqlite3_bind_blob(s.get(), n, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
                continue;
            }
            Variant w;
            try {
                w = umwandeln(t->Wert(static_cast<int>(i)), typ);
            } catch (const vb::Fehler&) {
                w = Variant::Null();  // a value the type cannot hold (a Decimal beyond Double)
            }
            bindeGespeichert(s.get(), n, w, typ);
        }
        schritt(d.v->db, s.get());
    }
}

}  // namespace

std::shared_ptr<DatenbankKern> WorkspaceKern::speicherAnhaengen(const QString& kanonisch, const QString& pfad) {
    if (v->tiefe > 0) JetFehler(3246);
    if (!v->db) {
        v = std::make_shared<Verbindung>();
        v->oeffnen(QString(), false);
    }
    const QString alias = QStringLiteral("dao%1").arg(v->naechsterAlias++);
    v->ausfuehren("ATTACH DATABASE ':memory:' AS " + bezeichner(alias));

    auto d = std::make_shared<DatenbankKern>();
    d->ws = weak_from_this();
    d->v = v;
    d->alias = alias;
    d->pfad = pfad;
    d->kanonisch = kanonisch;
    d->fremd = true;
    v->datenbanken.push_back(d);
    try {
        d->katalogSicherstellen();
    } catch (...) {
        d->schliessen();
        throw;
    }
    return d;
}

std::shared_ptr<DatenbankKern> WorkspaceKern::fremdOeffnen(const QString& kanonisch, const QString& pfad) {
    std::unique_ptr<fremd::FremdDatenbank> quelle = fremd::FremdDatenbank::Oeffnen(kanonisch);
    std::shared_ptr<DatenbankKern> d = speicherAnhaengen(kanonisch, pfad);
    const std::shared_ptr<Verbindung>& v = d->v;
    const QString alias = d->alias;
    try {
        v->ausfuehren("SAVEPOINT dao_fremd");
        for (const QString& name : quelle->Tabellen()) {
            try {
                tabelleUebernehmen(*d, *quelle, name);
            } catch (const DaoError& e) {
                // A name that is no valid name here: the table without catalogue.
                if (e.Nummer() != 3125 && e.Nummer() != 3191) throw;
                quelle->TabelleKopieren(v->db, name, name, alias);
            }
        }
        v->ausfuehren("RELEASE dao_fremd");
        v->schemaGeaendert(alias);
    } catch (...) {
        sqlite3_exec(v->db, "ROLLBACK TO dao_fremd; RELEASE dao_fremd", nullptr, nullptr, nullptr);
        d->schliessen();
        throw;
    }
    d->nurLesen = true;
    return d;
}

}  // namespace dao::detail
