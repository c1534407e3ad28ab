#pragma once

// The public classes of the library Corvexa as the program sees them. The
// program creates each by its class name through platform/objects, one
// object per use, sets its properties, calls Show and reads the results.
// Only the virtual members run inside the library; the rest is inline.

#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/objects/Objekte.h"

class QWidget;

namespace corvexa {

inline const QString Bibliothek = QStringLiteral("Corvexa");

// A new object of the class, nullptr when the library is missing.
template <class T>
std::unique_ptr<T> Erzeugen(const QString& klasse) {
    return objekte::Erzeugen<T>(Bibliothek, klasse);
}

// The error number of a cancel while CancelError is set (vb::Fehler, no text).
inline constexpr long AbbruchFehler = 18;

// The colour dialog. Writing Color sets the start colour; reading it gives
// the colour of the last successful Show (0 before any).
class ColorViewDLG : public objekte::Objekt {
public:
    bool ExView() const { return m_exView; }
    void setExView(bool ein) { m_exView = ein; }
    int32_t Color() const { return m_gewaehlt; }
    void setColor(int32_t rgb) { m_start = rgb; }
    QWidget* Owner() const { return m_owner; }
    void setOwner(QWidget* w) { m_owner = w; }
    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool ein) { m_cancelError = ein; }
    // True when the user chose a colour.
    virtual bool Show() = 0;

protected:
    bool m_exView = false;
    int32_t m_start = 0;
    int32_t m_gewaehlt = 0;
    QWidget* m_owner = nullptr;
    bool m_cancelError = false;
};

// The font dialog: start face and whole-point size in, the chosen ones out.
class FontViewDLG : public objekte::Objekt {
public:
    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool ein) { m_cancelError = ein; }
    bool Italic() const { return m_italic; }
    bool StrikeOut() const { return m_strikeOut; }
    bool Underline() const { return m_underline; }
    bool Bold() const { return m_bold; }
    int32_t FontSize() const { return m_fontSize; }
    void setFontSize(int32_t punkte) { m_fontSize = punkte; }  // 0: none
    QString FontName() const { return m_fontName; }
    void setFontName(const QString& name) { m_fontName = name; }  // empty: none
    QWidget* Owner() const { return m_owner; }
    void setOwner(QWidget* w) { m_owner = w; }
    int32_t Color() const { return m_color; }
    // True when a font with a name was chosen.
    virtual bool Show() = 0;

protected:
    bool m_cancelError = false;
    bool m_italic = false, m_strikeOut = false, m_underline = false, m_bold = false;
    int32_t m_fontSize = 0;
    QString m_fontName;
    QWidget* m_owner = nullptr;
    int32_t m_color = 0;
};

// The file open and save dialog. Filter holds display texts and patterns in
// pairs, each item separated by a zero character ("a;b" lists patterns).
class OpenSaveDLG : public objekte::Objekt {
public:
    bool ShortFileName() const { return m_shortFileName; }
    void setShortFileName(bool ein) { m_shortFileName = ein; }
    bool OldStyle() const { return m_oldStyle; }
    void setOldStyle(bool ein) { m_oldStyle = ein; }
    QString Filter() const { return m_filter; }
    void setFilter(const QString& f) { m_filter = f.trimmed(); }
    QString InitDir() const { return m_initDir; }
    void setInitDir(const QString& d) { m_initDir = d.trimmed(); }
    QString DialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString& t) { m_dialogTitle = t.trimmed(); }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& n) { m_fileName = n.trimmed(); }
    // 1 open, 2 save, anything else: open without a preset name, else save.
    void setFileNameModus(int16_t modus) { m_modus = modus; }
    // The text up to the first zero character, trimmed. Linux has no short
    // names: with ShortFileName the path itself comes back.
    QString ReturnPath() const { return m_returnPath; }
    void setReturnPath(const QString& p) {
        const qsizetype null = p.indexOf(QChar(0));
        m_returnPath = (null < 0 ? p : p.left(null)).trimmed();
    }
    QWidget* Owner() const { return m_owner; }
    void setOwner(QWidget* w) { m_owner = w; }
    void setReadOnly(bool ein) { m_readOnly = ein; }
    void setReadOnlyAnzeige(bool ein) { m_readOnlyAnzeige = ein; }
    bool ÖffnenmitSchreibschutz() const { return m_mitSchreibschutz; }
    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool ein) { m_cancelError = ein; }
    int32_t FilterVorgabe() const { return m_filterVorgabe; }
    void setFilterVorgabe(int32_t n) { m_filterVorgabe = n; }
    void setDateiEndungVorgabe(const QString& endung) { m_endung = endung; }
    // True only with a path: the file exists (open) or may be overwritten (save).
    virtual bool Show() = 0;

protected:
    bool m_shortFileName = false, m_oldStyle = false;
    QString m_filter, m_initDir, m_dialogTitle, m_fileName, m_returnPath, m_endung;
    int16_t m_modus = 0;
    QWidget* m_owner = nullptr;
    bool m_readOnly = false, m_readOnlyAnzeige = false, m_mitSchreibschutz = false, m_cancelError = false;
    int32_t m_filterVorgabe = 0;
};

// The folder selection dialog.
class mBrowseDialog : public objekte::Objekt {
public:
    void setBrowseMitNeu(bool ein) { m_mitNeu = ein; }
    // Prompt (several lines), caption and owner window.
    void setBrowseTitel(const QString& Wert, const QString& cWert, QWidget* owner) {
        m_prompt = Wert;
        m_caption = cWert;
        m_owner = owner;
    }
    void setBrowseStartDir(const QString& ordner) { m_startDir = ordner; }
    QString ReturnPath() const { return m_returnPath; }
    // True only together with a folder in ReturnPath.
    virtual bool Show() = 0;

protected:
    bool m_mitNeu = false;
    QString m_prompt, m_caption, m_startDir, m_returnPath;
    QWidget* m_owner = nullptr;
};

// A tip window of several lines with title and icon for one control; it
// goes with the object.
class clsTooltip : public objekte::Objekt {
public:
    enum Symbol : int32_t { KeinSymbol = 0, Information = 1, Warnung = 2, Fehler = 3 };
    // The text's own line breaks (CR, LF or CR LF) separate the lines.
    virtual void DisplayTooltip(QWidget* ControlHandle, const QString& TooltipText,
                                const QString& TipTitel = QStringLiteral("Hinweis:"),
                                int32_t mIconform = Information) = 0;
    // The tip window, nullptr before DisplayTooltip (for tests and pictures).
    virtual QWidget* Tipfenster() const = 0;
};

// The web update: Daten shows the window "Web-Update" modally with the
// caller's parameters and returns when it closes; no error leaves it. The
// assigned value (hilfedatei) becomes the library's help file. A finished
// release download leaves its name in the key "WebupdateV4_DateiAktion".
class UpdateWeb : public objekte::Objekt {
public:
    virtual void Daten(const QString& mAppName, const QString& mAppZusatzname, const QString& mAppVerzeichnis,
                       const QString& mAppExeName, const QString& mAppProductName, int16_t mAppMajor,
                       int16_t mAppRevision, const QString& mUrlPrüfDatei, const QString& mIniDatei,
                       const QString& mIniAnwendung, float mMDIHeight, float mMDIWidth, float mMDILeft,
                       float mMDITop, bool mModaleFensterPositionen, int32_t mHilfeContextId,
                       bool mVariableFontGröße, const QString& hilfedatei) = 0;
};

// What Sichern.Daten receives, in its order: the backup or restore of the
// data folder's client databases and the program folder's layouts, reports
// and settings in ZIP archives.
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

// The data backup and restore: Daten shows the backup window modally and
// returns when it closes; no error leaves it. Afterwards ErsetzteDateien
// names the files a restore replaced (full paths).
class Sichern : public objekte::Objekt {
public:
    virtual void Daten(const Sicherungsauftrag& auftrag) = 0;
    const QStringList& ErsetzteDateien() const { return m_ersetzt; }

protected:
    QStringList m_ersetzt;
};

}  // namespace corvexa
