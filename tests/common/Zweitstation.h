#pragma once

// A second station on a client file: a real process that opens the file
// (shared), reports "offen" and holds it until told anything; it then adds
// the account 1000 (unless it opened read-only), closes the file and reports
// "zu".

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "common/Kindprozess.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Fehler.h"

inline Kindprozess ZweiteStation(const QString& pfad, bool nurLesen = false) {
    return Kindprozess([pfad, nurLesen](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad, false, nurLesen);
        k.melden("offen");
        k.warten();
        if (!nurLesen)
            d.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('1000', 'Kasse')"), dao::dbFailOnError);
        d.Close();
        ws.Close();
        k.melden("zu");
    });
}

// A station that tries to open the client file once and reports "offen", or
// "verweigert <Nr>" with the engine's refusal.
inline Kindprozess OeffnungsVersuch(const QString& pfad) {
    return Kindprozess([pfad](const Kindprozess::Kanal& k) {
        try {
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database d = ws.OpenDatabase(pfad);
            k.melden("offen");
            d.Close();
            ws.Close();
        } catch (const vb::Fehler& e) {
            k.melden("verweigert " + std::to_string(e.Nummer()));
        }
    });
}

// The steps of a station that holds the settings row schluessel in edit,
// reports "gesperrt" and lets it go when told anything.
inline std::function<void(const Kindprozess::Kanal&)> EinstellungHalten(const QString& pfad, const QString& schluessel) {
    return [pfad, schluessel](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(pfad);
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Einstellungen"), dao::dbOpenTable);
        rs.SetIndex(QStringLiteral("PrimaryKey"));
        rs.Seek(QStringLiteral("="), std::vector<vb::Variant>{vb::Variant(schluessel)});
        rs.Edit();
        k.melden("gesperrt");
        k.warten();
        rs.CancelUpdate();
        rs.Close();
        db.Close();
        ws.Close();
    };
}
