#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QWidget;

namespace report {

struct Projekteintrag {
    QString datei;  // full path
    QString name;   // file name
    QString beschreibung;
};

// The project files of a folder whose names begin with the prefix and end
// in one of the extensions (with or without the dot), compared without
// regard to case and Unicode normalisation, ordered by name without regard
// to case. Each comes with its description.
std::vector<Projekteintrag> ProjekteAuflisten(const QString& ordner, const QString& praefix, const QStringList& endungen);

// The sketch the designer keeps beside a project (".LSV", ".CRV", ".LBV").
QString Skizzendatei(const QString& projektdatei);
// The previous version the designer keeps when it saves (".~LST", ".~CRD", ".~LBL").
QString Vorgaengerdatei(const QString& projektdatei);
// Every file that goes with a project and goes when it goes: the sketch,
// the print settings (".LSP", ".CRP", ".LBP") and the previous version.
// Empty for a file that is no project.
QStringList Begleitdateien(const QString& projektdatei);

// A file dialog over the folder and pattern of the buffer (folder & "*." &
// extension): each project with its description and sketch. Puts the
// chosen path into the buffer and gives 0, or -99 when cancelled.
int32_t ProjektdateiWaehlen(int32_t job, QWidget* fenster, const QString& titel, int typ, QString& puffer);

}  // namespace report
