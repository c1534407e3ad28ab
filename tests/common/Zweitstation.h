#pragma once

// A second station on a client file: a real process that opens the file
// (shared), reports "offen" and holds it until told anything; it then adds
// the account 1000 (unless it opened read-only), closes the file and reports
// "zu".

#include <QString>

#include "common/Kindprozess.h"
#include "platform/dao/Dao.h"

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
