#pragma once

// The options the backup window tests and the backup benches open the
// windows with: client 1 ("TLDN") in the data folder, the program folder's
// files beside it. No GoogleTest here: the benches include it too.

#include <QString>

#include "dialogs/ZipSicherungNeu.h"

namespace sicherungstest {

inline corvexa::SicherungOptionenWerte optionen(bool sichern, const QString& hauptdatei, const QString& maske,
                                                const QString& daten, const QString& prog, const QString& ini) {
    corvexa::SicherungOptionenWerte w;
    w.Sichern = sichern;
    w.HauptDatei = hauptdatei;
    w.SicherungsMaske = maske;
    w.ZipDateiname = QStringLiteral("TaldrinSicherung");
    w.AktuellesDatenlaufwerk = daten;
    w.ReportVerzeichnis = prog;
    w.AktuellerMandant = 1;
    w.IniDatei = ini;
    w.IniAnwendung = QStringLiteral("Taldrin");
    w.IniAbschnitt = QStringLiteral("AlleMandanten");
    w.MandantMaske = QStringLiteral("TLDN");
    return w;
}

}  // namespace sicherungstest
