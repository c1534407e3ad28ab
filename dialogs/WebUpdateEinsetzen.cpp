// What becomes of a signed release archive: its release list read from the
// archive and checked before anything is unpacked, the tree unpacked into
// a new folder of the installation root beside the release in use, given
// the release check, renamed to its release name and handed over.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "button/QXXPButton.h"
#include "dialogs/Module1.h"
#include "dialogs/WebUpdate.h"
#include "platform/freigabe/Releasearchiv.h"
#include "platform/freigabe/Releaseliste.h"
#include "platform/freigabe/Signatur.h"
#include "platform/process/Programmsperre.h"
#include "platform/process/Programmstart.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/zip/Zip.h"
#include "platform/zip/ZipSteuerung.h"

namespace corvexa {

namespace {

// Serves three cases: the list cannot be read, the program file is not in it, or the target folder
// would be the release in use.
const QString kUnvollstaendig = QStringLiteral(
    "Das heruntergeladene Archiv enthält keine vollständige Programmversion; das Update kann nicht durchgeführt werden.");

// mkdtemp makes the folder 0700 and the user's umask may narrow the others:
// every user of the machine must start the release, as the list's files
// carry their own modes.
bool ordnerFreigeben(const QString& ordner) {
    // The iterator below yields the subfolders but not the folder itself, so that one is changed
    // first. On failure errno is left for the caller's message.
    if (::chmod(QFile::encodeName(ordner).constData(), 0755) != 0) return false;
    // Symbolic links are left out because chmod follows them and could change a folder outside the
    // tree.
    QDirIterator it(ordner, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (::chmod(QFile::encodeName(it.next()).constData(), 0755) != 0) return false;
    return true;
}

// Gives the real path behind the link. The result is empty when the entry is missing, is a plain
// folder, or is a link whose target does not exist.
QString aktuellerOrdner(const QString& wurzel) {
    const QFileInfo link(QDir(wurzel).filePath(QString::fromLatin1(freigabe::AktuellName)));
    return link.isSymLink() ? link.canonicalFilePath() : QString();
}

}  // namespace

ziparchiv::ZipNaht& WebUpdateZipNaht() {
    static ziparchiv::ZipNaht naht;
    return naht;
}

bool InstallationAktualisierbar(const QString& wurzelOrdner, QString* grund) {
    const QString wurzel = QDir(wurzelOrdner).absolutePath();
    const QString aktuell = aktuellerOrdner(wurzel);
    // The link's target must lie directly in the root. Both sides are canonical, so a root that is
    // itself reached through a link still matches: with the root /opt/a, the target /opt/a/r1
    // passes and /opt/a/old/r1 does not. Write and search permission are both needed because the
    // update creates, renames and deletes entries in the root.
    if (aktuell.isEmpty() || QFileInfo(aktuell).absolutePath() != QFileInfo(wurzel).canonicalFilePath() ||
        ::access(QFile::encodeName(wurzel).constData(), W_OK | X_OK) != 0) {
        *grund = QStringLiteral("Diese Installation kann nicht über das Web-Update aktualisiert werden. Bitte "
                                "aktualisieren Sie das Programm über die Paketverwaltung oder installieren Sie es neu.");
        return false;
    }
    return true;
}

bool WebUpdate::ReleaseDownloadMoeglich(QString* grund) const {
    const QString wurzel = QDir(mAppVerzeichnis).absolutePath();
    if (!InstallationAktualisierbar(wurzel, grund)) return false;
    if (!mReleaseDatei.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
        *grund = QStringLiteral("Die heruntergeladene Version ist für eine andere Plattform (") + mReleaseDatei +
                 QStringLiteral(") bestimmt und wird nicht installiert.");
        return false;
    }
    // Taken here as a test before the long download. The object ends with this method, so
    // ReleaseEinsetzen has to take the lock again and may still find it occupied.
    prozess::Aktualisierungssperre sperre(wurzel);
    if (!sperre.gesichert()) {
        *grund = prozess::Aktualisierungssperre::BelegtText();
        return false;
    }
    return true;
}

// Refusals before mkdtemp leave the installation root as it was; the error paths after it remove
// temp, and the one after the rename removes ziel. Nothing here changes the link to the release in
// use: the new folder's name is handed on, through the ini file or as an argument to Vendrake.
void WebUpdate::ReleaseEinsetzen(const QString& archiv) {
    const QString wurzel = QDir(mAppVerzeichnis).absolutePath();
    // Lives until the method returns and so spans the checks, the unpacking, the rename and the
    // hand-over.
    prozess::Aktualisierungssperre sperre(wurzel);
    auto melden = [this](const QString& text, int art = ui::vbInformation) {
        ui::MousePointerSetzen(ui::vbDefault);
        ui::MsgBox(text, art, Caption());
    };
    if (!sperre.gesichert()) return melden(prozess::Aktualisierungssperre::BelegtText());

    // the version in use: its own list, else the caller's numbers
    freigabe::Releaseliste eingesetzt;
    freigabe::Pruefvorgaben v;
    v.programm = mAppExeName;
    v.major = mAppMajor;
    v.revision = mAppRevision;
    // A failed read is no error here, so no message is asked for: the caller's numbers stay in
    // force, and minor keeps the value Pruefvorgaben starts with.
    if (freigabe::SignierteListeLesen(aktuellerOrdner(wurzel), &eingesetzt, nullptr)) {
        v.major = eingesetzt.major;
        v.minor = eingesetzt.minor;
        v.revision = eingesetzt.revision;
    }

    // the list from the archive, checked before anything is unpacked
    freigabe::Releaseliste liste;
    QString fehler;
    if (!freigabe::ArchivListeLesen(archiv, &liste, &fehler))
        return melden(kUnvollstaendig + QStringLiteral("\r\r") + fehler, ui::vbExclamation);
    if (liste.plattform != v.plattform)
        return melden(QStringLiteral("Die heruntergeladene Version ist für eine andere Plattform (") + liste.plattform +
                          QStringLiteral(") bestimmt und wird nicht installiert."),
                      ui::vbExclamation);
    if (!liste.neuerAls(v.major, v.minor, v.revision))
        return melden(QStringLiteral("Die heruntergeladene Version ") + liste.versionText() +
                          QStringLiteral(" ist nicht neuer als die installierte Version ") +
                          QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision) +
                          QStringLiteral(" und wird nicht installiert."),
                      ui::vbExclamation);
    // The path is compared exactly, including its case: for a program named Prog the list must
    // hold bin/Prog, and bin/prog does not count.
    if (std::none_of(liste.dateien.begin(), liste.dateien.end(), [this](const freigabe::Listeneintrag& e) {
            return e.pfad == QStringLiteral("bin/") + mAppExeName;
        }))
        return melden(kUnvollstaendig, ui::vbExclamation);

    // unpacked under a temporary name beside the release in use
    QByteArray muster = QFile::encodeName(QDir(wurzel).filePath(QStringLiteral(".Entpacken-XXXXXX")));
    // The folder is made in the root itself so that the later rename stays within one file system,
    // as rename requires. From here on muster holds the final name, which is used there again as
    // raw bytes.
    if (!::mkdtemp(muster.data()))
        return melden(QStringLiteral("Beim Entpacken der heruntergeladenen Datei ist ein Fehler aufgetreten.\rDie "
                                     "Update-Prüfung und das Herunterladen sollten wiederholt werden!"));
    const QString temp = QFile::decodeName(muster);
    ziparchiv::ZipSteuerung mZip;
    freigabe::ReleaseEntpackenVorbereiten(mZip, archiv, temp, liste);
    mZip.Naht = WebUpdateZipNaht();
    mZip.ProcessStarted = [this] {
        Fortschritt->setVisible(true);
        Fortschritt->setFloodPercent(0);
        Fortschritt->setCaption(QStringLiteral("Download durchgeführt! Zipdatei wird entpackt..."));
    };
    mZip.Statistics = [this](double gesamt, double, int64_t, int64_t) {
        Fortschritt->setFloodPercent(int(gesamt + 0.5));
        Fortschritt->repaint();
    };
    mZip.OnError = [this, &mZip](int nError) {
        ui::MousePointerSetzen(ui::vbDefault);
        ui::MsgBox(QStringLiteral("Ein Fehler ist beim Entpacken der heruntergeladenen Datei aufgetreten!\r\rNr: ") +
                       QString::number(nError) + u'\r' + mZip.BeschreibungEntpacken(nError) +
                       QStringLiteral("\r\rDas Herunterladen sollte wiederholt werden."),
                   ui::vbCritical, Caption());
    };
    const bool fehlgeschlagen = mZip.Entpacken() != 0;
    Fortschritt->setFloodPercent(0);
    Fortschritt->setCaption(QStringLiteral("Download durchgeführt und ") +
                            (fehlgeschlagen ? QStringLiteral("mit") : QStringLiteral("ohne")) +
                            QStringLiteral(" Fehler entpackt!\rDatei: ") + archiv);
    Fortschritt->repaint();
    if (fehlgeschlagen) {
        QDir(temp).removeRecursively();
        return melden(QStringLiteral("Beim Entpacken der heruntergeladenen Datei ist ein Fehler aufgetreten.\rDie "
                                     "Update-Prüfung und das Herunterladen sollten wiederholt werden!"));
    }
    if (!ordnerFreigeben(temp)) {
        // Saved at once, because deleting the folder makes further system calls that may overwrite
        // errno.
        const int f = errno;
        QDir(temp).removeRecursively();
        return melden(QStringLiteral("Die neue Programmversion kann nicht abgelegt werden: ") +
                          QString::fromLocal8Bit(std::strerror(f)),
                      ui::vbExclamation);
    }
    // Looks at the unpacked tree, and after the modes are set, so it is judged in the state in
    // which it will be put in place; the earlier tests saw only the list in the archive.
    if (!freigabe::ReleasePruefen(temp, v, &fehler)) {
        QDir(temp).removeRecursively();
        return melden(QStringLiteral("Die heruntergeladene Programmversion wird nicht installiert:\r") + fehler,
                      ui::vbExclamation);
    }
    // its release name only now; a leftover of that name goes first
    const QString name = freigabe::ReleaseOrdnername(mAppExeName, liste.major, liste.revision);
    const QString ziel = QDir(wurzel).filePath(name);
    // The folder name is made from major and revision without minor, so a release that differs
    // only in minor gets the same name: 5.1.12 and 5.0.12 are both major 5, revision 12. Without
    // this test the lines below would delete the release in use.
    if (QFileInfo(ziel).canonicalFilePath() == aktuellerOrdner(wurzel)) {
        QDir(temp).removeRecursively();
        return melden(kUnvollstaendig, ui::vbExclamation);
    }
    // A link is removed as a link, because removeRecursively could empty the folder it points to.
    // A real folder must be gone first, since rename does not replace a directory that still has
    // content.
    if (QFileInfo(ziel).isSymLink()) QFile::remove(ziel);
    else if (QFileInfo::exists(ziel)) QDir(ziel).removeRecursively();
    // The rename puts the complete, checked tree in place in one step, so no half-filled folder
    // appears under a release name.
    if (::rename(muster.constData(), QFile::encodeName(ziel).constData()) != 0) {
        QDir(temp).removeRecursively();
        return melden(QStringLiteral("Die neue Programmversion kann nicht abgelegt werden: ") +
                          QString::fromLocal8Bit(std::strerror(errno)),
                      ui::vbExclamation);
    }

    ui::MousePointerSetzen(ui::vbDefault);
    if (mWebupdateV4) {
        ui::MsgBox(QStringLiteral("Um das Update abzuschließen muss das Programm jetzt beendet werden!\r\rDie neue "
                                  "Programmversion wird anschließend eingesetzt; die bisherige bleibt als Sicherung "
                                  "erhalten. Danach wird das Programm automatisch wieder gestartet."),
                   ui::vbInformation, Caption());
        // The entry holds just the folder name, not a path; the folder itself stays in the
        // installation root.
        IniDateiSchreiben(Abschnitt(), QStringLiteral("WebupdateV4_DateiAktion"), vb::Variant(name), mIniDatei);
        return;
    }
    // without the hand-over: Vendrake of the release in use waits for this program's end
    const QString vendrake = aktuellerOrdner(wurzel) + QStringLiteral("/bin/Vendrake");
    // ProgBackup is built from the caller's numbers, not from the list read into eingesetzt.
    // Warten carries the id of this process, whose end is to be waited for.
    const QStringList argumente = {
        QStringLiteral("/Download:") + name, QStringLiteral("/Prog:") + mAppExeName,
        QStringLiteral("/ProgBackup:") + freigabe::ReleaseOrdnername(mAppExeName, mAppMajor, mAppRevision),
        QStringLiteral("/Warten:") + QString::number(QCoreApplication::applicationPid())};
    // isExecutable is false for a missing file too, so both cases share one message. If the helper
    // does not start, nothing would take over the new folder, so it is deleted and the release in
    // use remains.
    if (!QFileInfo(vendrake).isExecutable() || !prozess::ProgrammStarten(vendrake, argumente, wurzel)) {
        QDir(ziel).removeRecursively();
        ui::MsgBox(QStringLiteral("Das Hilfsprogramm Vendrake konnte nicht gestartet werden: ") + vendrake +
                       QStringLiteral(" ist nicht ausführbar."),
                   ui::vbExclamation, Caption());
        return;
    }
    ui::MsgBox(QStringLiteral("Das Update wird abgeschlossen, wenn das Programm beendet wird!\r\rEin Hilfsprogramm "
                              "wurde gestartet, das bei Programmende die weitere Aktualisierung vornimmt.\r\rBeim "
                              "nächsten Programmstart wird dann die aktualisierte Programmversion gestartet."),
               ui::vbInformation, Caption());
}

}  // namespace corvexa
