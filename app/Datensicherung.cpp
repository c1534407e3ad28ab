/*
 * Gathers what the backup routine needs into one order object and reports when that routine cannot
 * be had. Paths come from the active client and the program directory, fonts and dialog positions
 * from the options, and the frame's place from the main window. One flag, sichern, chooses between
 * backup and restore and thereby the icon, the help page and the wording of the message.
 */
#include "app/Datensicherung.h"

#include "app/Hauptfensterumgebung.h"
#include "app/MDIForm1.h"
#include "app/Versionsschalter.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"

Sicherungsauftrag SicherungsauftragBauen(const MDIForm1& f, bool sichern) {
    const MandantZustand& m = AktiverMandant();
    const ProgrammOptionen& o = Optionen();
    Sicherungsauftrag a;
    a.mAktuellesDatenlaufwerk = m.Datenverzeichnis;
    a.mReportVerzeichnis = Programmverzeichnis;
    a.mSichernFlag = sichern;
    a.mKommentar = QStringLiteral("Datensicherung Taldrin");
    a.mHauptDatei = m.Datenverzeichnis + MandantDateiname(m.AktiveMandantNr);
    // The mask is one string of full paths parted by semicolons. Client files come from the data
    // directory, the rest from the program directory, and the last pattern goes without a
    // semicolon.
    QString maske = m.Datenverzeichnis + QStringLiteral("TLDN*.MDB;");
    for (const char* muster : {"*.LST;", "*.CRD;", "*.LBL;", "*.INI;", "*.IZW;", "*.cb2;", "*.chg;"})
        maske += Programmverzeichnis + QString::fromUtf8(muster);
    maske += Programmverzeichnis + QStringLiteral("*.GRD");
    a.mSicherungsMaske = maske;
    a.mFnt = o.ProgrammSchrift;
    a.mIconDatei = Grafikverzeichnis() + (sichern ? QStringLiteral("Sichern32.ico") : QStringLiteral("RückSichern32.ico"));
    a.mAktuellerMandant = m.AktiveMandantNr;
    a.mZipDateiname = QStringLiteral("TaldrinSicherung");
    a.mIniDatei = IniDateipfad();
    a.mIniAnwendung = QStringLiteral("Taldrin");
    a.mIniAbschnitt = QStringLiteral("AlleMandanten");
    // The window measures pixels, while the order takes twips.
    a.mMDIHeight = ui::PixelZuTwipsY(f.height());
    a.mMDIWidth = ui::PixelZuTwipsX(f.width());
    a.mMDILeft = ui::PixelZuTwipsX(f.x());
    a.mMDITop = ui::PixelZuTwipsY(f.y());
    a.mModaleFensterPositionen = o.ModaleFensterPositionen;
    a.mHilfeDatei = ui::Hilfedatei();
    a.mHilfeContextId = sichern ? 450 : 460;
    a.mVariableFontGroesse = o.VariableFontGröße;
    return a;
}

void SicherungFehltMelden(bool sichern) {
    // An empty load error means that the library itself could be loaded.
    QString grund = BibliothekLadefehler(corvexa::Bibliothek);
    // loadable, yet it gave no backup object
    if (grund.isEmpty()) grund = QStringLiteral("Die Bibliothek ") + corvexa::Bibliothek + QStringLiteral(" fehlt.");
    ui::MsgBox((sichern ? QStringLiteral("Die Datensicherung ist nicht verfügbar.")
                        : QStringLiteral("Die Datenrücksicherung ist nicht verfügbar.")) +
                   u'\r' + grund,
               ui::vbOKOnly | ui::vbExclamation);
}
