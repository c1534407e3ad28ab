#pragma once

// Small helpers of the maintenance routines of this folder: names for raw
// SQLite statements, the program's error lines and a transaction that is
// undone unless it was committed.

#include <QByteArray>
#include <QString>

#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlLauf.h"
#include "platform/vb/Fehler.h"

namespace rohsql {

// "name" with inner quotes doubled.
inline QByteArray Bezeichner(const QString& name) {
    QByteArray b = name.toUtf8();
    b.replace('"', "\"\"");
    return '"' + b + '"';
}

// A table of db as raw SQL names it: "schema"."table".
inline QByteArray Tabelle(const dao::Database& db, const QString& name) {
    return Bezeichner(db.schemaName()) + '.' + Bezeichner(name);
}

// The sentence, an empty line, the number and the description.
inline QString Fehlerzeilen(const QString& satz, long nummer, const QString& text,
                            const QString& nrText = QStringLiteral("Nr: ")) {
    return satz + QStringLiteral("\r\r") + nrText + QString::number(nummer) + QStringLiteral("\rBeschreibung: ") + text;
}
inline QString Fehlerzeilen(const QString& satz, const vb::Fehler& e, const QString& nrText = QStringLiteral("Nr: ")) {
    return Fehlerzeilen(satz, e.Nummer(), e.Beschreibung(), nrText);
}

inline dao::Workspace& Arbeitsbereich() {
    MandantZustand& m = AktiverMandant();
    if (!m.Arbeitsbereich.kern()) m.Arbeitsbereich = dao::DBEngine::Workspaces(0);
    return m.Arbeitsbereich;
}

// Begins a (possibly nested) transaction; the destructor undoes every level
// it opened unless Festschreiben succeeded.
class Transaktion {
public:
    explicit Transaktion(dao::Workspace& ws) : m_ws(ws), m_tiefe(ws.Transaktionstiefe()) {
        dao::SchreibendBeginnen(m_ws);
        m_offen = true;
    }
    ~Transaktion() { Zuruecknehmen(); }
    Transaktion(const Transaktion&) = delete;
    Transaktion& operator=(const Transaktion&) = delete;

    void Festschreiben() {
        m_ws.CommitTrans();
        m_offen = false;
    }
    void Zuruecknehmen() noexcept {
        if (!m_offen) return;
        m_offen = false;
        try {
            while (m_ws.Transaktionstiefe() > m_tiefe) m_ws.Rollback();
        } catch (...) {
        }
    }
    // True when this transaction is the outermost one of the workspace.
    bool Aussen() const { return m_tiefe == 0; }

private:
    dao::Workspace& m_ws;
    int m_tiefe;
    bool m_offen = false;
};

}  // namespace rohsql
