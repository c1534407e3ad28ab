// The release download of the web-update window: the archive and its
// signature into a fresh staging folder of the installation, progress and
// stop, and the signature check once it has arrived.

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "button/QXXPButton.h"
#include "dialogs/Module1.h"
#include "dialogs/WebUpdate.h"
#include "dialogs/clsDownload.h"
#include "platform/download/Download.h"
#include "platform/freigabe/Signatur.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Format.h"

#include <cstdlib>

namespace corvexa {

namespace {

// mkdtemp fills in the six X of the pattern in place, so the name is decoded from the same buffer
// afterwards. An empty result means that no folder could be made, and ReleaseHerunterladen then
// starts no transfer.
QString stagingAnlegen(const QString& wurzel) {
    QByteArray muster = QFile::encodeName(QDir(wurzel).absoluteFilePath(QStringLiteral(".Download-XXXXXX")));
    if (!::mkdtemp(muster.data())) return {};
    return QFile::decodeName(muster);
}

}  // namespace

// The path is empty once StagingEntfernen has run, so a caller that still needs it must take a
// copy first, as FileDownload_Finished does with archiv.
QString WebUpdate::ReleaseDateipfad() const {
    return mStaging.isEmpty() ? QString() : mStaging + u'/' + mReleaseDatei;
}

// The test keeps an empty path away from QDir, which would take it for the current directory and
// delete that. Clearing the member makes a second call do nothing, so the stop and failure paths
// may both call it.
void WebUpdate::StagingEntfernen() {
    if (!mStaging.isEmpty()) QDir(mStaging).removeRecursively();
    mStaging.clear();
}

// Two ways lead to the same handlers. With mInternerDownload a clsDownload calls them back and
// stays in FileDownload, where ReleaseAbbrechen can reach it; otherwise one blocking call runs and
// its result is passed on by hand.
void WebUpdate::ReleaseHerunterladen() {
    ui::MousePointerSetzen(ui::vbHourglass);
    QCoreApplication::processEvents();
    QString grund;
    if (!ReleaseDownloadMoeglich(&grund)) {
        ui::MousePointerSetzen(ui::vbDefault);
        ui::MsgBox(grund, ui::vbInformation, Caption());
        return;
    }
    // The address is lower-cased as a whole, file name included, while the local file keeps its
    // spelling: Prog.ZIP is requested as prog.zip and stored as Prog.ZIP.
    const QString adresse = (DownloadBasisAdresse() + mReleaseDatei).toLower();
    // The folder of an earlier download must go before mStaging gets its new value, or its path
    // would be lost and the folder would stay in the installation.
    StagingEntfernen();
    mStaging = stagingAnlegen(mAppVerzeichnis);
    bool gestartet = false;
    if (!mStaging.isEmpty()) {
        if (mInternerDownload) {
            FileDownload = std::make_unique<clsDownload>();
            FileDownload->Start = [this] { FileDownload_Start(); };
            FileDownload->Progress = [this](qint64 geladen, qint64 groesse) { FileDownload_Progress(geladen, groesse); };
            FileDownload->Finished = [this] { FileDownload_Finished(); };
            FileDownload->Fehlschlag = [this](const QString& g) { FileDownload_Fehlschlag(g); };
            QCoreApplication::processEvents();
            gestartet = FileDownload->DoDownload(adresse, ReleaseDateipfad(), download::ReleaseGrenze);
        } else {
            FileDownload_Start();
            SteuerelementeSperren(true);
            const download::Ergebnis e = download::Laden({adresse, ReleaseDateipfad(), download::ReleaseGrenze});
            SteuerelementeSperren(false);
            if (e.ok()) {
                FileDownload_Finished();
            } else {
                FileDownload_Fehlschlag(e.Grund);
            }
            ui::MousePointerSetzen(ui::vbDefault);
            return;
        }
    }
    if (!gestartet) {
        Fortschritt->setVisible(true);
        Fortschritt->setFloodPercent(0);
        Fortschritt->setCaption(QStringLiteral("Updatedownload mit Fehler beendet / abgebrochen!"));
        FileDownload.reset();
        StagingEntfernen();
    }
    ui::MousePointerSetzen(ui::vbDefault);
}

void WebUpdate::FileDownload_Start() {
    Fortschritt->setVisible(true);
    Fortschritt->setFloodPercent(0);
    // The blocking way never calls FileDownload_Progress, so the file is named here already.
    if (!mInternerDownload)
        Fortschritt->setCaption(QStringLiteral("Download läuft, bitte warten....\rDownload-Datei: ") +
                                ReleaseDateipfad());
    Fortschritt->repaint();
    QXXPButton1[2]->setEnabled(false);
    QXXPButton1[4]->setVisible(mInternerDownload);
}

void WebUpdate::FileDownload_Progress(qint64 BytesLoaded, qint64 FileSize) {
    // A size of zero or less leaves the bar as it is and avoids the division. Adding 0.5 rounds to
    // the nearest percent: 2 of 3 bytes give 66.67 + 0.5, cut to 67.
    if (FileSize > 0) Fortschritt->setFloodPercent(int(double(BytesLoaded) / double(FileSize) * 100.0 + 0.5));
    Fortschritt->setCaption(QStringLiteral("Download-Datei: ") + ReleaseDateipfad() + QStringLiteral("\rDateigröße: ") +
                            vb::Format(vb::Variant(double(FileSize) / 1024.0), QStringLiteral("###,###,##0")) +
                            QStringLiteral(" KB"));
    Fortschritt->update();
}

void WebUpdate::FileDownload_Fehlschlag(const QString& grund) {
    QXXPButton1[4]->setVisible(false);
    QXXPButton1[2]->setEnabled(true);
    Fortschritt->setFloodPercent(0);
    Fortschritt->setCaption(QStringLiteral("Updatedownload mit Fehler beendet / abgebrochen!\r") + grund);
    FileDownload.reset();
    StagingEntfernen();
    ui::MousePointerSetzen(ui::vbDefault);
}

void WebUpdate::ReleaseAbbrechen() {
    QCoreApplication::processEvents();
    // The pointer is tested after the events have run, because a handler among them may already
    // have reset FileDownload.
    if (mInternerDownload && FileDownload) FileDownload->AbortDownload();
    QCoreApplication::processEvents();
    QXXPButton1[2]->setEnabled(true);
    QXXPButton1[4]->setVisible(false);
    Fortschritt->setFloodPercent(0);
    Fortschritt->setCaption(QStringLiteral("Updatedownload abgebrochen!"));
    FileDownload.reset();
    StagingEntfernen();
    ui::MousePointerSetzen(ui::vbDefault);
}

void WebUpdate::FileDownload_Finished() {
    // 1
    QXXPButton1[4]->setVisible(false);
    Fortschritt->setFloodPercent(0);
    Fortschritt->setCaption(QStringLiteral("Download durchgeführt!\rDatei: ") + ReleaseDateipfad());
    Fortschritt->repaint();
    FileDownload.reset();
    // 2: the signature of the whole archive, fetched beside it
    const QString archiv = ReleaseDateipfad();
    const QString sigAdresse =
        (DownloadBasisAdresse() + mReleaseDatei + QLatin1String(freigabe::SignaturEndung)).toLower();
    download::Ergebnis sig = download::Laden({sigAdresse, archiv + QLatin1String(freigabe::SignaturEndung), 4096});
    QString fehler;
    // The check runs only when the signature has arrived. A missing signature is treated like a
    // wrong one: the staging folder goes and nothing is unpacked.
    if (!sig.ok() || !freigabe::DateiMitSignaturdateiPruefen(archiv, &fehler, mReleaseDatei)) {
        StagingEntfernen();
        ui::MousePointerSetzen(ui::vbDefault);
        ui::MsgBox(QStringLiteral("Die heruntergeladene Datei ist nicht gültig signiert und wurde gelöscht. Bitte "
                                  "wiederholen Sie die Update-Prüfung und das Herunterladen."),
                   ui::vbExclamation, Caption());
        QXXPButton1[0]->setValue(true);
        return;
    }
    ReleaseEinsetzen(archiv);
    // ReleaseEinsetzen reports its own outcome and unpacks into a separate folder, so the archive
    // and its signature can go whether it succeeded or not.
    StagingEntfernen();
    ui::MousePointerSetzen(ui::vbDefault);
    QXXPButton1[0]->setValue(true);
}

}  // namespace corvexa
