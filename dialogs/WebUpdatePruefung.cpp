// The check of the web-update window: the version file fetched into
// memory over HTTPS, read, shown, and a newer release offered.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "button/QXXPButton.h"
#include "dialogs/Module1.h"
#include "dialogs/Versionsdatei.h"
#include "dialogs/WebUpdate.h"
#include "dialogs/clsDownload.h"
#include "platform/download/Download.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Format.h"
#include "platform/vb/Datum.h"

namespace corvexa {

namespace {

// The CR LF pairs are replaced first. The other way round each pair would become two line breaks
// and show an extra empty line.
QString anzeigetext(const QString& t) {
    QString s = t;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

}  // namespace

QString KeineUpdateAdresseText() {
    return QStringLiteral("Für dieses Programm ist keine gültige Update-Adresse eingestellt.");
}

// Tests the address before any transfer, then takes one of two ways to the same handlers. With
// mInternerDownload the result comes through the callbacks of VersionDownload; otherwise the
// result of the blocking call is passed on by hand. Both leave the target path empty and read the
// content from memory.
void WebUpdate::PruefungStarten() {
    ui::MousePointerSetzen(ui::vbHourglass);
    const QString basis = DownloadBasisAdresse();
    if (!download::AdresseZulaessig(basis)) {
        Fortschritt->setVisible(true);
        Fortschritt->setFloodPercent(0);
        Fortschritt->setCaption(QStringLiteral("Prüfung nicht möglich: ") + KeineUpdateAdresseText());
        ui::MousePointerSetzen(ui::vbDefault);
        ui::MsgBox(KeineUpdateAdresseText(), ui::vbInformation, Caption());
        return;
    }
    const QString adresse = (basis + mPrüfDatei).toLower();
    if (mInternerDownload) {
        mReleaseDatei.clear();
        VersionDownload = std::make_unique<clsDownload>();
        VersionDownload->Start = [this] { VersionDownload_Start(); };
        VersionDownload->Progress = [this](qint64 geladen, qint64 groesse) { VersionDownload_Progress(geladen, groesse); };
        VersionDownload->Finished = [this] {
            // The copy is needed: VersionDownload_Finished takes a reference and resets
            // VersionDownload on its way, which destroys the object the data came from.
            const QByteArray inhalt = VersionDownload->Resultat().Daten;
            VersionDownload_Finished(inhalt);
        };
        VersionDownload->Fehlschlag = [this](const QString& grund) { VersionDownload_Fehlschlag(grund); };
        if (!VersionDownload->DoDownload(adresse, {}, download::VersionsdateiGrenze)) VersionDownload.reset();
        ui::MousePointerSetzen(ui::vbDefault);
        return;
    }
    // the second way: the same transfer as one blocking call
    VersionDownload_Start();
    SteuerelementeSperren(true);
    const download::Ergebnis e = download::Laden({adresse, {}, download::VersionsdateiGrenze});
    SteuerelementeSperren(false);
    if (e.ok()) VersionDownload_Finished(e.Daten);
    else VersionDownload_Fehlschlag(e.Grund);
    ui::MousePointerSetzen(ui::vbDefault);
}

// Button 1 is disabled while a check runs, so the finish, failure and stop methods each have to
// enable it again.
void WebUpdate::VersionDownload_Start() {
    Fortschritt->setVisible(true);
    Fortschritt->setFloodPercent(0);
    Fortschritt->repaint();
    QXXPButton1[1]->setEnabled(false);
    QXXPButton1[3]->setVisible(mInternerDownload);
}

void WebUpdate::VersionDownload_Progress(qint64 BytesLoaded, qint64 FileSize) {
    // A size of zero or less leaves the bar unchanged. Otherwise the value is rounded: 5 of 8
    // bytes give 62.5 + 0.5 = 63 percent.
    if (FileSize > 0) Fortschritt->setFloodPercent(int(double(BytesLoaded) / double(FileSize) * 100.0 + 0.5));
    Fortschritt->setCaption(QStringLiteral("Dateigröße: ") +
                            vb::Format(vb::Variant(double(FileSize) / 1024.0), QStringLiteral("###,###,##0")) +
                            QStringLiteral(" KB"));
    Fortschritt->update();
}

void WebUpdate::VersionDownload_Finished(const QByteArray& inhalt) {
    // 1
    QXXPButton1[1]->setEnabled(true);
    SchalterTooltipsSetzen(1);
    QXXPButton1[3]->setVisible(false);
    // 2
    mVersionsText = VersionstextDekodieren(inhalt);
    mReleaseHinweise.clear();
    if (mWebupdateV4) {
        // Signals are blocked so that emptying the list raises no index change while
        // mReleaseDateien still holds the old names.
        UpdateVariante->blockSignals(true);
        UpdateVariante->clear();
        UpdateVariante->blockSignals(false);
    }
    // 3
    const Versionsangaben a = VersionsdateiLesen(mVersionsText, mWebupdateV4);
    // Each value is taken over only if the file held it; otherwise the one from an earlier check
    // stays. The date of the last check is renewed only when a version was found.
    if (a.versionGefunden) {
        mLetzteVersion = a.version;
        VersionsNr[1]->setText(mLetzteVersion);
        mZuletztGeprüftAm = vb::Format(vb::Variant::Datum(vb::Date()), QStringLiteral("Short Date"));
        ProgName[1]->setText(QStringLiteral("Zuletzt geprüft am: ") + mZuletztGeprüftAm);
    }
    if (a.releaseGefunden) {
        mLetztesRelease = a.release;
        ReleaseNr[1]->setText(mLetztesRelease);
    }
    if (a.hinweiseGefunden) mReleaseHinweise = a.hinweise;
    if (a.dateiGefunden) {
        mReleaseDatei = a.datei;
        if (mWebupdateV4) {
            // The single name is dropped because the variant chosen below supplies it. Two
            // variants make a list of three elements: empty, first, second.
            mReleaseDatei.clear();
            mReleaseDateien = {QString()};
            UpdateVariante->blockSignals(true);
            for (const Releasevariante& v : a.varianten) {
                mReleaseDateien << v.datei;
                UpdateVariante->addItem(v.beschreibung);
            }
            UpdateVariante->blockSignals(false);
            if (UpdateVariante->count() > 0) {
                // Adding the first item has already made it the current one while signals were
                // blocked, so setCurrentIndex reports no change and the handler must be called
                // directly to fill mReleaseDatei.
                UpdateVariante->setCurrentIndex(0);
                UpdateVariante_Click();
            }
        }
        // Must follow the choice of variant, because mReleaseDatei is one of the inputs. If the
        // version file names no release file, the button keeps its former state.
        QXXPButton1[2]->setEnabled(UpdateAngeboten(mLetztesRelease, mAppRevision, mReleaseDatei));
    }
    // Both flags are set but not cleared here, so a later check without the entry leaves them
    // true.
    if (a.folgeversion) mFolgeversion = true;
    if (a.setupNeu) mSetupNeu = true;
    // 4-5
    Fortschritt->setFloodPercent(0);
    // From here on the state of button 2 stands for the result of the check: it decides the
    // caption, the focus and whether button 1 is disabled again.
    Fortschritt->setCaption(QStringLiteral("Prüfung durchgeführt! Ein neues Update ist ") +
                            (QXXPButton1[2]->Enabled() ? QStringLiteral("verfügbar und kann jetzt heruntergeladen werden.")
                                                       : QStringLiteral("nicht verfügbar.")));
    HinweiseAnzeigen();
    QCoreApplication::processEvents();
    // 8-11
    if (QXXPButton1[2]->Enabled()) {
        QXXPButton1[1]->setEnabled(false);
        QXXPButton1[2]->setFocus();
    } else {
        QXXPButton1[0]->setFocus();
    }
    VersionDownload.reset();
    ui::MousePointerSetzen(ui::vbDefault);
    if (mFolgeversion)
        ui::MsgBox(QStringLiteral("Eine neue Version ist verfügbar. Auf unseren Webseiten finden Sie dazu weitere "
                                  "Hinweise."),
                   ui::vbInformation, Caption());
}

void WebUpdate::VersionDownload_Fehlschlag(const QString& grund) {
    // a failed fetch is no "no update": the reason is shown, the date kept
    QXXPButton1[1]->setEnabled(true);
    SchalterTooltipsSetzen(1);
    QXXPButton1[3]->setVisible(false);
    Fortschritt->setVisible(true);
    Fortschritt->setFloodPercent(0);
    Fortschritt->setCaption(QStringLiteral("Prüfung nicht möglich: ") + grund);
    VersionDownload.reset();
    ui::MousePointerSetzen(ui::vbDefault);
}

void WebUpdate::PruefungAbbrechen() {
    QCoreApplication::processEvents();
    // Tested after the pending events, since one of them may have ended the check and emptied
    // VersionDownload.
    if (mInternerDownload && VersionDownload) VersionDownload->AbortDownload();
    QCoreApplication::processEvents();
    QXXPButton1[1]->setEnabled(true);
    SchalterTooltipsSetzen(1);
    QXXPButton1[3]->setVisible(false);
    Fortschritt->setFloodPercent(0);
    Fortschritt->setCaption(QStringLiteral("Updateprüfung abgebrochen!"));
    VersionDownload.reset();
    ui::MousePointerSetzen(ui::vbDefault);
}

// Entry 1 shows the notes that NeuereHinweise selects, entry 0 the whole text. If that function
// returns false, or no entry is chosen (index -1), the text field keeps its content.
void WebUpdate::HinweiseAnzeigen() {
    if (Hinweisanzeige->currentIndex() == 1) {
        QString t;
        if (NeuereHinweise(mReleaseHinweise, mLetzteVersion, mLetztesRelease, mAppRevision, &t))
            TDBText1->setPlainText(anzeigetext(t));
        return;
    }
    if (Hinweisanzeige->currentIndex() == 0) TDBText1->setPlainText(anzeigetext(mReleaseHinweise));
}

void WebUpdate::UpdateVariante_Click() {
    // The combo box counts from 0 and mReleaseDateien from 1. No selection gives -1 + 1 = 0, which
    // the range test rejects, and mReleaseDatei stays as it was.
    const int i = UpdateVariante->currentIndex() + 1;
    if (i >= 1 && i < mReleaseDateien.size()) mReleaseDatei = mReleaseDateien[i];
}

}  // namespace corvexa
