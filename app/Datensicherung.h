#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

class MDIForm1;

// What the backup library's Sichern.Daten receives, in its order: the
// backup or restore of the data folder's client databases and the program
// folder's layouts, reports and settings in ZIP archives.
struct Sicherungsauftrag {
    QString mAktuellesDatenlaufwerk;
    QString mReportVerzeichnis;
    bool mSichernFlag = true;           // true back up, false restore
    QString mKommentar;
    QString mHauptDatei;
    QString mSicherungsMaske;           // file masks separated by ";"
    QFont mFnt;
    QString mIconDatei;
    int16_t mAktuellerMandant = 0;
    QString mZipDateiname;
    QString mIniDatei;
    QString mIniAnwendung;
    QString mIniAbschnitt;
    double mMDIHeight = 0, mMDIWidth = 0, mMDILeft = 0, mMDITop = 0;  // twips
    bool mModaleFensterPositionen = false;
    QString mHilfeDatei;
    int32_t mHilfeContextId = 0;
    bool mVariableFontGroesse = false;  // the value assigned to Daten
};

// The order for the main window's current state: sichern true the backup
// (help context 450), false the restore (460).
Sicherungsauftrag SicherungsauftragBauen(const MDIForm1& fenster, bool sichern);
