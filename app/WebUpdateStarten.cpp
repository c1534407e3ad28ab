/*
 * Runs the web update and hands an unpacked release over to the updater. WebUpdateStarten clears
 * the hand-over key in the INI file, opens the update window and then calls WebUpdateUebergeben,
 * which reads the key back. The INI file is thus the channel between window and program: an empty
 * key means there is nothing to install. A named release must pass the folder checks before
 * Vendrake is started and the main window is closed.
 */
#include "app/WebUpdateStarten.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/MDIForm1.h"
#include "app/Programmversion.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "dialogs/Corvexa.h"
#include "platform/freigabe/Releaseliste.h"
#include "platform/ini/Profildatei.h"
#include "platform/process/Programmstart.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"

namespace {

const QString kAbschnitt = QStringLiteral("WebUpdateRodezuz");
const QString kDateiAktion = QStringLiteral("WebupdateV4_DateiAktion");

QString echteProgrammdatei() {
    // Resolves the kernel's link to the running file, so the path leads into the real release
    // folder and not through a symbolic link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

}  // namespace

QStringList UpdaterArgumente(const QString& download, const QString& programm, int major, int revision) {
    return {QStringLiteral("/Download:") + download, QStringLiteral("/Prog:") + programm,
            QStringLiteral("/ProgBackup:") + freigabe::ReleaseOrdnername(programm, major, revision)};
}

// For "/opt/app/R1/bin/prog" the folder is "/opt/app/R1/bin", the release "/opt/app/R1" and the
// root candidate "/opt/app". If that holds the link "current", the result is "/opt/app/"; if not,
// or if the folder is not called "bin", it is "/opt/app/R1/bin/".
QString InstallationsWurzel(const QString& programmdatei) {
    const QFileInfo exe(QFileInfo(programmdatei).canonicalFilePath());
    const QDir bin = exe.absoluteDir();
    const QString release = QDir::cleanPath(bin.absolutePath() + QStringLiteral("/.."));
    const QString wurzel = QDir::cleanPath(release + QStringLiteral("/.."));
    const QFileInfo aktuell(wurzel + u'/' + QLatin1String(freigabe::AktuellName));
    if (bin.dirName() == u"bin" && aktuell.isSymLink()) return wurzel + u'/';
    return bin.absolutePath() + u'/';
}

bool WebUpdateUebergeben(const WebUpdateUmgebung& u) {
    // An empty or blank key returns false without a message, since no update was unpacked.
    const QString download = ini::ProfilLesen(u.iniDatei, kAbschnitt, kDateiAktion, QString(), 1024).trimmed();
    if (download.isEmpty()) return false;
    const QString wurzel = InstallationsWurzel(u.programmdatei);
    // Both paths are compared in canonical form, so the release behind the link is recognised as
    // the one in use and refused. A target that is itself a symbolic link is refused too.
    const QString aktuell = QFileInfo(wurzel + QLatin1String(freigabe::AktuellName)).canonicalFilePath();
    const QFileInfo ziel(wurzel + download);
    // the key comes from the INI file: only a release folder of this root
    if (!freigabe::SchlichterDateiname(download) || !ziel.isDir() || ziel.isSymLink() ||
        ziel.canonicalFilePath() == aktuell) {
        ui::MsgBox(QStringLiteral("Das heruntergeladene Update ") + download +
                       QStringLiteral(" ist keine Programmversion dieser Installation und wird nicht eingesetzt."),
                   ui::vbExclamation, QStringLiteral("Web-Update"));
        return false;
    }
    const QFileInfo exe(u.programmdatei);
    // The updater is taken from the folder of the running program, not from the downloaded
    // release.
    const QString vendrake = exe.absolutePath() + QStringLiteral("/Vendrake");
    if (!QFileInfo(vendrake).isFile()) {
        ui::MsgBox(QStringLiteral("Das Hilfsprogramm Vendrake ist nicht vorhanden.\rSie sollten das Programm erneut "
                                  "installieren und die Update-\rFunktion wiederholen."),
                   ui::vbInformation, QStringLiteral("Web-Update"));
        return false;
    }
    const QString programm = exe.completeBaseName();
    // The main window is closed after a successful start; if the start fails, the program stays
    // open and the user gets a message.
    if (!prozess::ProgrammStarten(vendrake, UpdaterArgumente(download, programm, u.major, u.revision), wurzel)) {
        ui::MsgBox(QStringLiteral("Das Hilfsprogramm Vendrake konnte nicht gestartet werden: ") + vendrake +
                       QStringLiteral(" ist nicht ausführbar."),
                   ui::vbExclamation, QStringLiteral("Web-Update"));
        return false;
    }
    QCoreApplication::processEvents();
    // The callback may be left unset; the hand-over then still counts as done.
    if (u.hauptfensterSchliessen) u.hauptfensterSchliessen();
    return true;
}

void WebUpdateStarten() {
    const QString iniDatei = IniDateipfad();
    ini::ProfilSchreiben(iniDatei, QStringLiteral("Webupdate") + QStringLiteral("Rodezuz"), QStringLiteral("WebupdateV4"),
                         QStringLiteral("-1"));
    // Must come before the window opens: a folder name left from an earlier run would otherwise be
    // taken for a release unpacked now.
    ini::ProfilSchreiben(iniDatei, kAbschnitt, kDateiAktion, QString());
    const QString programmdatei = echteProgrammdatei();
    MDIForm1* h = Hauptfenster();
    // If the window object cannot be created, the key stays blank and the hand-over below ends
    // without doing anything.
    if (auto web = corvexa::Erzeugen<corvexa::UpdateWeb>(QStringLiteral("UpdateWeb"))) {
        const ProgrammOptionen& o = Optionen();
        web->Daten(QStringLiteral("Taldrin"), QStringLiteral("Rodezuz"), InstallationsWurzel(programmdatei),
                   QFileInfo(programmdatei).completeBaseName(), Produktname(), int16_t(Hauptversion()),
                   int16_t(Revision()), QStringLiteral("Taldrin13.Txt"), iniDatei, QStringLiteral("Taldrin"),
                   h ? float(ui::PixelZuTwipsY(h->height())) : 0.f, h ? float(ui::PixelZuTwipsX(h->width())) : 0.f,
                   h ? float(ui::PixelZuTwipsX(h->x())) : 0.f, h ? float(ui::PixelZuTwipsY(h->y())) : 0.f,
                   o.ModaleFensterPositionen, 488, o.VariableFontGröße, ui::Hilfedatei());
    }
    WebUpdateUmgebung u;
    u.programmdatei = programmdatei;
    u.iniDatei = iniDatei;
    u.major = Hauptversion();
    u.revision = Revision();
    u.hauptfensterSchliessen = [] {
        // The main window is looked up again at the moment of closing, so the lambda does not
        // depend on the pointer h fetched before the update window ran.
        if (MDIForm1* f = Hauptfenster()) f->close();
    };
    WebUpdateUebergeben(u);
}
