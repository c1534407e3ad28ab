#pragma once

// The window "Web-Update": the installed and the last found version, the
// check against the maker's version file, the release notes, and the
// download of an offered release.

#include <QMdiSubWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "dialogs/Corvexa.h"
#include "platform/ui/Fenster.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QXXPButton;

namespace ui {
class ElastischesFeld;
class Zahlenfeld;
}  // namespace ui

namespace ziparchiv {
struct ZipNaht;
}

namespace corvexa {

class clsDownload;

// Tests only: the ZIP layer's seam for unpacking a release (a full disk).
ziparchiv::ZipNaht& WebUpdateZipNaht();

QString KeineUpdateAdresseText();

// Whether the web update may renew the installation at wurzel: a root of
// release folders whose link "current" names one of them, and that this user
// may write. Else *grund holds the message for the button.
bool InstallationAktualisierbar(const QString& wurzel, QString* grund);

// The library's help file, set by UpdateWeb.Daten.
QString BibliotheksHilfedatei();
void BibliotheksHilfedateiSetzen(const QString& datei);

class WebUpdate final : public ui::Dialogfenster {

public:
    WebUpdate();
    ~WebUpdate() override;

    void Daten(const QString& mAppName, const QString& mAppZusatzname, const QString& mAppVerzeichnis,
               const QString& mAppExeName, const QString& mAppProductName, int16_t mAppMajor, int16_t mAppRevision,
               const QString& mUrlPrüfDatei, const QString& mIniDatei, const QString& mIniAnwendung,
               float mMDIHeight, float mMDIWidth, float mMDILeft, float mMDITop, bool mModaleFensterPositionen,
               int32_t mHilfeContextId, bool mVariableFontGröße);

    // Controls, named as the window describes them.
    std::array<QLabel*, 2> ProgName{}, VersionsNr{}, ReleaseNr{};
    std::array<QXXPButton*, 5> QXXPButton1{};
    ui::Zahlenfeld* AutoPrüfung = nullptr;
    QPlainTextEdit* TDBText1 = nullptr;
    QComboBox* Hinweisanzeige = nullptr;
    QComboBox* DownloadForm = nullptr;
    QComboBox* UpdateVariante = nullptr;
    ui::ElastischesFeld* Fortschritt = nullptr;

    // The section "WebUpdate" & suffix.
    QString Abschnitt() const { return QStringLiteral("WebUpdate") + mAppZusatzname; }
    // The base address of the download folder ("DownloadAdresse"), lower case.
    QString DownloadBasisAdresse() const;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* e) override;

private:
    void Form_Activate();
    void QXXPButton1_Click(int Index);
    void SchalterTooltipsSetzen(int welche);
    void TooltipSetzen(int index, QWidget* steuerelement, const QString& text);
    void Escape_Losgelassen();

    // The check (WebUpdatePruefung.cpp).
    void PruefungStarten();
    void PruefungAbbrechen();
    void VersionDownload_Start();
    void VersionDownload_Progress(qint64 BytesLoaded, qint64 FileSize);
    void VersionDownload_Finished(const QByteArray& inhalt);
    void VersionDownload_Fehlschlag(const QString& grund);
    void HinweiseAnzeigen();
    void UpdateVariante_Click();

    // The release download (WebUpdateDownload.cpp).
    void ReleaseHerunterladen();
    void ReleaseAbbrechen();
    void FileDownload_Start();
    void FileDownload_Progress(qint64 BytesLoaded, qint64 FileSize);
    void FileDownload_Finished();
    void FileDownload_Fehlschlag(const QString& grund);
    QString ReleaseDateipfad() const;
    void StagingEntfernen();
    // Whether this installation can take a release (WebUpdateEinsetzen.cpp).
    bool ReleaseDownloadMoeglich(QString* grund) const;
    // Steps 3 to 7 with a signed archive: check, unpack, hand over.
    void ReleaseEinsetzen(const QString& archiv);

    void SteuerelementeSperren(bool gesperrt);

    // The parameters.
    QString mAppName, mAppZusatzname, mAppVerzeichnis, mAppExeName, mAppProductName;
    int16_t mAppMajor = 0, mAppRevision = 0;
    QString mUrlPrüfDatei, mIniDatei, mIniAnwendung;
    float mMDIHeight = 0, mMDIWidth = 0, mMDILeft = 0, mMDITop = 0;
    bool mModaleFensterPositionen = false;
    int32_t mHilfeContextId = 0;
    bool mVariableFontGröße = false;

    // The window's state.
    QString mPrüfDatei;
    bool mHtmlHilfe = false;
    bool mAktiviert = false;
    QString mZuletztGeprüftAm, mLetzteVersion, mLetztesRelease;
    bool mWebupdateV4 = false;
    bool mInternerDownload = false;
    QString mVersionsText, mReleaseHinweise, mReleaseDatei;
    QStringList mReleaseDateien;  // from index 1; element 0 unused
    bool mFolgeversion = false, mSetupNeu = false;
    bool mGeladen = false;
    std::array<std::unique_ptr<clsTooltip>, 6> mTooltips;
    std::unique_ptr<clsDownload> VersionDownload;
    std::unique_ptr<clsDownload> FileDownload;
    QString mStaging;  // the folder of a running release download
    std::array<bool, 5> mKnopfZustand{};
};

}  // namespace corvexa
