// The window "Web-Update": its controls, loading, keys, tooltips and the
// settings written on closing; the class UpdateWeb that shows it.

#include "dialogs/WebUpdate.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "dialogs/Module1.h"
#include "dialogs/clsDownload.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"

// Factory with C linkage. TooltipSetzen casts its result to clsTooltip and keeps the object in
// mTooltips.
extern "C" objekte::Objekt* TaldrinObjekt_clsTooltip();

namespace corvexa {

namespace {

// Shared by all windows and kept after they close. It has to be set before WebUpdate::Daten runs,
// which derives mHtmlHilfe from it.
QString hilfedatei;

// The tooltip texts use a carriage return as line separator; an empty entry in the list becomes a
// blank line.
QString zeilen(const QStringList& z) { return z.join(u'\r'); }

// The two leading returns end the last line of the text before it and add a blank line, so the
// block can be appended directly.
const QString kBlockB = QStringLiteral("\r\rBitte beachten Sie, dass diese Funktion eine bestehende\r"
                                       "Internet-Verbindung voraussetzt.");

QFont tahoma() {
    QFont f(QStringLiteral("Tahoma"));
    // 9.75 points are 13 pixels at 96 dpi (9.75 / 72 * 96).
    f.setPointSizeF(9.75);
    return f;
}

QLabel* panel(QWidget* eltern, const QString& name, const QString& text, const QString& tip = {}) {
    auto* l = new QLabel(text, eltern);
    l->setObjectName(name);
    // Some of these labels show values read from the INI file. Plain text keeps Qt from
    // interpreting markup characters in them.
    l->setTextFormat(Qt::PlainText);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Keeps a sunken field visible while its text is still empty, as the version and release
    // numbers are until Form_Load.
    l->setMinimumWidth(40);
    if (!tip.isEmpty()) l->setToolTip(tip);
    return l;
}

}  // namespace

QString BibliotheksHilfedatei() { return hilfedatei; }
void BibliotheksHilfedateiSetzen(const QString& datei) { hilfedatei = datei; }

// Builds the controls and their connections without any data: the values come later through Daten
// and Form_Load. The buttons are created first because both the group boxes and the bottom row
// place them.
WebUpdate::WebUpdate() : ui::Dialogfenster(QStringLiteral("WebUpdate")) {
    setObjectName(QStringLiteral("WebUpdate"));
    setCaption(QStringLiteral("Web-Update"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    KeyPreview = true;
    setMinimumSize(560, 460);

    auto* spalte = new QVBoxLayout(this);
    auto* aktuell = new QGroupBox(QStringLiteral("Aktuell eingesetzte Version"), this);
    auto* internet = new QGroupBox(QStringLiteral("Im Internet verfügbare Version"), this);
    const QStringList versTip = {QStringLiteral("Diese Version ist aktuell bei Ihnen im Einsatz"),
                                 QStringLiteral("Diese Version ist im Internet verfügbar")};
    const QStringList relTip = {QStringLiteral("Dieser Release-Stand ist aktuell bei Ihnen im Einsatz"),
                                QStringLiteral("Dieser Release-Stand ist im Internet verfügbar")};
    for (int i = 0; i < 5; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("QXXPButton1(%1)").arg(i));
        k->setFont(tahoma());
        // The index is captured by value, so each button reports its own number to
        // QXXPButton1_Click after the loop has ended.
        k->Click.verbinden([this, i] { QXXPButton1_Click(i); });
        QXXPButton1[size_t(i)] = k;
    }
    QXXPButton1[0]->setCaption(QStringLiteral("Schließen"));
    QXXPButton1[1]->setCaption(QStringLiteral("&Jetzt neu prüfen"));
    QXXPButton1[2]->setCaption(QStringLiteral("&Update herunterladen"));
    QXXPButton1[3]->setCaption(QStringLiteral("Abbruch"));
    QXXPButton1[4]->setCaption(QStringLiteral("Abbruch"));
    QXXPButton1[3]->setToolTip(QStringLiteral("Download abbrechen"));
    QXXPButton1[4]->setToolTip(QStringLiteral("Download abbrechen"));
    // The two abort buttons start hidden. Their visibility is also what Escape_Losgelassen goes
    // by, so they may be shown only while there is something to abort.
    QXXPButton1[3]->setVisible(false);
    QXXPButton1[4]->setVisible(false);

    // Index 0 is the installed version and 1 the one on the internet, in the group boxes as well
    // as in the three label arrays. Form_Load relies on the same numbering.
    for (int i = 0; i < 2; ++i) {
        QGroupBox* gruppe = i == 0 ? aktuell : internet;
        auto* raster = new QGridLayout(gruppe);
        ProgName[size_t(i)] = panel(gruppe, QStringLiteral("ProgName(%1)").arg(i),
                                    i == 0 ? QStringLiteral("Programm:") : QStringLiteral("Zuletzt geprüft am:"),
                                    i == 1 ? QStringLiteral("Die letzte Prüfung auf eine Version im Internet fand an "
                                                            "diesem Datum statt")
                                           : QString());
        VersionsNr[size_t(i)] = panel(gruppe, QStringLiteral("VersionsNr(%1)").arg(i), {}, versTip[i]);
        ReleaseNr[size_t(i)] = panel(gruppe, QStringLiteral("ReleaseNr(%1)").arg(i), {}, relTip[i]);
        raster->addWidget(ProgName[size_t(i)], 0, 0);
        raster->addWidget(new QLabel(QStringLiteral("Version:"), gruppe), 0, 1);
        raster->addWidget(VersionsNr[size_t(i)], 0, 2);
        raster->addWidget(new QLabel(QStringLiteral("Release:"), gruppe), 0, 3);
        raster->addWidget(ReleaseNr[size_t(i)], 0, 4);
        raster->setColumnStretch(0, 1);
        if (i == 1) {
            // Buttons 1 and 3 were created as children of the window. Adding this row to the grid
            // makes them children of the group box, while window() still returns the dialog.
            auto* knoepfe = new QHBoxLayout;
            knoepfe->addStretch(1);
            knoepfe->addWidget(QXXPButton1[1]);
            knoepfe->addWidget(QXXPButton1[3]);
            raster->addLayout(knoepfe, 1, 0, 1, 5);
        }
        spalte->addWidget(gruppe);
    }

    auto* autoZeile = new QHBoxLayout;
    auto* autoLabel = new QLabel(QStringLiteral("&Automatische Prüfung alle"), this);
    AutoPrüfung = new ui::Zahlenfeld(this);
    AutoPrüfung->setObjectName(QStringLiteral("AutoPrüfung"));
    AutoPrüfung->setFormat(QStringLiteral("#0"));
    // "#0 Tage;;" would show nothing for 0 in this control; 0 days reads
    // "0 Tage" (the automatic check is off)
    AutoPrüfung->setDisplayFormat(QStringLiteral("#0 Tage"));
    // The upper limit is the largest three-digit number of days; 0 stands for no automatic check
    // and must stay allowed.
    AutoPrüfung->setMinValue(0);
    AutoPrüfung->setMaxValue(999);
    AutoPrüfung->setFixedWidth(100);
    autoLabel->setBuddy(AutoPrüfung);
    autoZeile->addWidget(autoLabel);
    autoZeile->addWidget(AutoPrüfung);
    autoZeile->addStretch(1);
    spalte->addLayout(autoZeile);

    auto* hinweisLabel = new QLabel(QStringLiteral("Release-Hinweise:"), this);
    spalte->addWidget(hinweisLabel);
    TDBText1 = new QPlainTextEdit(this);
    TDBText1->setObjectName(QStringLiteral("TDBText1"));
    TDBText1->setReadOnly(true);
    TDBText1->setMinimumHeight(120);
    // The stretch factor gives the notes the extra height when the window is enlarged.
    spalte->addWidget(TDBText1, 1);

    auto* listen = new QHBoxLayout;
    auto liste = [this, listen](const QString& name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setFont(tahoma());
        listen->addWidget(c, 1);
        return c;
    };
    Hinweisanzeige = liste(QStringLiteral("Hinweisanzeige"));
    DownloadForm = liste(QStringLiteral("DownloadForm"));
    UpdateVariante = liste(QStringLiteral("UpdateVariante"));
    spalte->addLayout(listen);

    Fortschritt = new ui::ElastischesFeld(this);
    Fortschritt->setObjectName(QStringLiteral("Fortschritt"));
    Fortschritt->setToolTip(QStringLiteral("Fortschritt des Downloads"));
    Fortschritt->setFloodShowPct(false);
    Fortschritt->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Room for two lines of text plus 12 pixels, so that the bar can carry a message.
    Fortschritt->setMinimumHeight(2 * fontMetrics().height() + 12);
    Fortschritt->setVisible(false);
    spalte->addWidget(Fortschritt);

    auto* unten = new QHBoxLayout;
    unten->addWidget(QXXPButton1[2]);
    unten->addWidget(QXXPButton1[4]);
    unten->addStretch(1);
    unten->addWidget(QXXPButton1[0]);
    spalte->addLayout(unten);

    // Guarded by mAktiviert: when Form_Load selects the stored entry, no notes have been loaded
    // yet and HinweiseAnzeigen must not run.
    connect(Hinweisanzeige, &QComboBox::currentIndexChanged, this, [this] {
        if (mAktiviert) HinweiseAnzeigen();
    });
    // This handler has no such guard, because taking over the index is harmless while loading.
    // Index 0 is the internal download, and the order of the entries in Form_Load must match.
    connect(DownloadForm, &QComboBox::currentIndexChanged, this,
            [this](int index) { mInternerDownload = index == 0; });
    connect(UpdateVariante, &QComboBox::currentIndexChanged, this, [this] { UpdateVariante_Click(); });
    // Key releases go to the focused control and not to the window, so the filter sits on the
    // application and eventFilter picks out what concerns this window.
    qApp->installEventFilter(this);
}

WebUpdate::~WebUpdate() {
    // qApp is null once the application object is gone, hence the test.
    if (qApp) qApp->removeEventFilter(this);
}

// Stores the caller's values and touches no control. It must run before Form_Load, which already
// needs the INI file, the product name, the numbers and the window position values.
void WebUpdate::Daten(const QString& appName, const QString& appZusatzname, const QString& appVerzeichnis,
                      const QString& appExeName, const QString& appProductName, int16_t appMajor,
                      int16_t appRevision, const QString& urlPrüfDatei, const QString& iniDatei,
                      const QString& iniAnwendung, float mdiHeight, float mdiWidth, float mdiLeft, float mdiTop,
                      bool modaleFensterPositionen, int32_t hilfeContextId, bool variableFontGröße) {
    mAppName = appName;
    mAppZusatzname = appZusatzname;
    mAppVerzeichnis = appVerzeichnis;
    mAppExeName = appExeName;
    mAppProductName = appProductName;
    mAppMajor = appMajor;
    mAppRevision = appRevision;
    mUrlPrüfDatei = urlPrüfDatei;
    mIniDatei = iniDatei;
    mIniAnwendung = iniAnwendung;
    mMDIHeight = mdiHeight;
    mMDIWidth = mdiWidth;
    mMDILeft = mdiLeft;
    mMDITop = mdiTop;
    mModaleFensterPositionen = modaleFensterPositionen;
    mHilfeContextId = hilfeContextId;
    mVariableFontGröße = variableFontGröße;
    // The lower-case form is kept beside mUrlPrüfDatei, which retains the caller's spelling.
    mPrüfDatei = urlPrüfDatei.toLower();
    // Decides whether F1 is handled in Form_KeyDown. The test ignores case, so a help file ending
    // in ".chm" counts too.
    mHtmlHilfe = BibliotheksHilfedatei().contains(QStringLiteral(".CHM"), Qt::CaseInsensitive);
}

// The INI entry takes precedence over the built-in default. It is read again on each call, so a
// changed entry takes effect without reopening the window, and the result has no surrounding
// blanks and no capitals.
QString WebUpdate::DownloadBasisAdresse() const {
    return IniDateiLesen(Abschnitt(), QStringLiteral("DownloadAdresse"), QStringLiteral(TALDRIN_UPDATE_ADRESSE),
                         mIniDatei)
        .trimmed()
        .toLower();
}

// Fills the controls from the INI file in a fixed order: mWebupdateV4 must be known before the
// lists are filled, since it decides whether they are shown. The texts read here are also what
// Form_Unload writes back if nothing replaces them.
void WebUpdate::Form_Load() {
    auto lesen = [this](const char* schluessel, const QString& vorgabe) {
        // Some key names contain umlauts, so the narrow literals have to be converted as UTF-8.
        return IniDateiLesen(Abschnitt(), QString::fromUtf8(schluessel), vorgabe, mIniDatei);
    };
    auto zahl = [](const QString& t) {
        // Text that is not a number as a whole counts as 0, so a damaged entry switches the
        // automatic check off or selects the first list entry.
        return vb::IsNumeric(vb::Variant(t)) ? int(vb::Val(vb::Variant(t))) : 0;
    };
    // 1-3: the installed and the last found version
    ProgName[0]->setText(QStringLiteral("Programm:") + u' ' + mAppProductName);
    VersionsNr[0]->setText(QString::number(mAppMajor));
    ReleaseNr[0]->setText(QString::number(mAppRevision));
    mZuletztGeprüftAm = lesen("Zuletztgeprüftam", {});
    mLetzteVersion = lesen("LetzteVersion", {});
    mLetztesRelease = lesen("LetztesRelease", {});
    const QString v4 = lesen("WebupdateV4", QStringLiteral("0"));
    // A missing entry is read as "0" and leaves the extended mode off; a number other than 0
    // switches it on.
    mWebupdateV4 = vb::IsNumeric(vb::Variant(v4)) && vb::Val(vb::Variant(v4)) != 0;
    ProgName[1]->setText(QStringLiteral("Zuletzt geprüft am:") + u' ' + mZuletztGeprüftAm);
    VersionsNr[1]->setText(mLetzteVersion);
    ReleaseNr[1]->setText(mLetztesRelease);
    // 4: newer numbers in red
    auto rot = [](QLabel* l, bool ja) {
        QPalette p = l->palette();
        // The normal colour is taken from the parent because the label's own palette could still
        // hold the red of an earlier call.
        p.setColor(QPalette::WindowText, ja ? QColor(255, 0, 0) : l->parentWidget()->palette().color(QPalette::WindowText));
        l->setPalette(p);
    };
    // Version and release are compared separately. With version 8, release 15 installed and
    // version 9, release 2 found, the version turns red and the release does not.
    rot(VersionsNr[1], vb::IsNumeric(vb::Variant(mLetzteVersion)) && vb::Val(vb::Variant(mLetzteVersion)) > mAppMajor);
    rot(ReleaseNr[1],
        vb::IsNumeric(vb::Variant(mLetztesRelease)) && vb::Val(vb::Variant(mLetztesRelease)) > mAppRevision);
    // 5
    HelpContextID = mHilfeContextId;
    // 6-8: the lists
    auto fuellen = [&](QComboBox* c, const QStringList& eintraege, const char* schluessel) {
        // clear() and addItems() change the current index. With signals on, UpdateVariante_Click
        // would run on a half-filled list.
        c->blockSignals(true);
        c->clear();
        c->addItems(eintraege);
        c->blockSignals(false);
        const int index = schluessel ? zahl(lesen(schluessel, QStringLiteral("0"))) : 0;
        // A stored index outside the list falls back to the first entry: 7 with two entries
        // becomes 0. Signals are on again here, so a stored 1 does reach the connected handlers.
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0);
        c->setVisible(mWebupdateV4);
    };
    fuellen(Hinweisanzeige, {QStringLiteral("Alle Hinweise anzeigen"), QStringLiteral("Nur neuere Hinweise anzeigen")},
            "WebupdateV4_Hinweisanzeige");
    TooltipSetzen(3, Hinweisanzeige,
                  zeilen({QStringLiteral("Hiermit stellen Sie ein, wie die Release-Hinweise angezeigt werden sollen."),
                          QStringLiteral("Zur Auswahl stehen"), QStringLiteral("  - Alle Hinweise anzeigen"),
                          QStringLiteral("  - Nur neuere Hinweise anzeigen"), QString(),
                          QStringLiteral("Falls nur neuere Hinweise angezeigt werden sollen, werden nur die nach Ihrem"),
                          QStringLiteral("Release-Stand erfolgten Änderungen angezeigt.")}));
    fuellen(DownloadForm, {QStringLiteral("Interner Download"), QStringLiteral("Alternativer Download")},
            "WebupdateV4_DownloadForm");
    // Needed besides the signal handler: addItems() has already selected entry 0 while signals
    // were blocked, so selecting 0 again emits nothing and the member would not be set.
    mInternerDownload = DownloadForm->currentIndex() == 0;
    TooltipSetzen(
        4, DownloadForm,
        zeilen({QStringLiteral("Hiermit stellen Sie ein, wie der Download erfolgen soll."),
                QStringLiteral("Zur Auswahl stehen"), QStringLiteral("  - Interner Download"),
                QStringLiteral("  - Alternativer Download"), QString(),
                QStringLiteral("Beim alternativen Download kann systembedingt der Fortschrittsbalken nicht"),
                QStringLiteral("angezeigt werden und ein Abbruch per Befehlsschalter ist nicht möglich.")}));
    // No key is passed, because the variants belong to one particular release and a choice is not
    // kept between sessions.
    fuellen(UpdateVariante, {QStringLiteral("Noch keine Release-Hinweise eingelesen")}, nullptr);
    TooltipSetzen(
        5, UpdateVariante,
        zeilen({QStringLiteral("Hiermit stellen Sie ein, welche Download-Variante durchgeführt werden soll."),
                QStringLiteral("Zur Auswahl stehen außer dem normalen Release-Update eventuell weitere"),
                QStringLiteral("Varianten, die sich durch die Dateigröße und die Folgeaktionen unterscheiden.")}));
    // 9: the hand-over key, or more room for the notes
    if (mWebupdateV4) {
        // Emptied on loading so that an action left by an earlier window is not taken for one
        // requested in this window.
        IniDateiSchreiben(Abschnitt(), QStringLiteral("WebupdateV4_DateiAktion"), vb::Variant(QString()), mIniDatei);
    } else {
        // The lists are hidden in this mode, so the notes' minimum height grows by the height of
        // one list plus 30 twips, which are 2 pixels at 96 dpi.
        TDBText1->setMinimumHeight(TDBText1->minimumHeight() + Hinweisanzeige->sizeHint().height() +
                                   ui::TwipsZuPixelY(30));
    }
    // 10-11
    AutoPrüfung->setValue(vb::Variant(double(zahl(lesen("AutoPrüfung", QStringLiteral("0"))))));
    TDBText1->setPlainText(QStringLiteral("Noch keine aktuellen Release-Hinweise geladen.\n\nDurch den Schalter "
                                          "'Jetzt neu prüfen' werden die Infos aus dem Internet eingelesen."));
    // 12-13
    SchalterTooltipsSetzen(-1);
    // The second argument is 0 on loading and 1 in the matching call in Form_Unload.
    FensterPosition(this, 0, false, 80, mModaleFensterPositionen, mIniDatei, mMDIHeight, mMDIWidth, mMDILeft,
                    mMDITop);
    // Set last: if loading breaks off with an exception, Form_Unload does nothing and the stored
    // settings are not overwritten with half-read values.
    mGeladen = true;
}

void WebUpdate::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    Form_Activate();
}

void WebUpdate::Form_Activate() {
    // Further show events end here, so the download button is not disabled again when the window
    // is hidden and shown once more.
    if (mAktiviert) return;
    mAktiviert = true;
    // There is no checked release to download yet when the window opens.
    QXXPButton1[2]->setEnabled(false);
}

// Each index is a fixed slot with one tooltip object, created on first use and reused when the
// text is set again. If no object can be made, the control simply has no tooltip and the next call
// tries again.
void WebUpdate::TooltipSetzen(int index, QWidget* steuerelement, const QString& text) {
    auto& tip = mTooltips[size_t(index)];
    if (!tip) tip.reset(dynamic_cast<clsTooltip*>(TaldrinObjekt_clsTooltip()));
    if (tip) tip->DisplayTooltip(steuerelement, text, QStringLiteral("Hinweis:"), clsTooltip::Information);
}

void WebUpdate::SchalterTooltipsSetzen(int welche) {
    // -1 sets the tooltips of the download button, the interval and the check button; 1 renews
    // that of the check button alone. Other values do nothing.
    if (welche != -1 && welche != 1) return;
    if (welche == -1) {
        TooltipSetzen(0, QXXPButton1[2],
                      zeilen({QStringLiteral("Hiermit können Sie den aktuellen Release-Stand herunterladen,"),
                              QStringLiteral("falls dieser auf unserer Webseite verfügbar ist. Der Download"),
                              QStringLiteral("kann nur dann erfolgen, wenn eine Prüfung mit dem Schalter"),
                              QStringLiteral("'Jetzt neu prüfen' einen neueren Release-Stand gefunden hat."), QString(),
                              QStringLiteral("Nach dem Herunterladen muss ") + mAppName +
                                  QStringLiteral(" beendet werden, damit"),
                              QStringLiteral("die Aktualisierung durchgeführt werden kann.")}) +
                          kBlockB);
        TooltipSetzen(1, AutoPrüfung,
                      zeilen({QStringLiteral("Hiermit können Sie angeben, ob und in welchem Intervall eine"),
                              QStringLiteral("automatische Prüfung auf neue Versionen im Internet erfolgen"),
                              QStringLiteral("soll. Bei jedem Programmstart wird geprüft, ob eine neue"),
                              QStringLiteral("Prüfung erfolgen soll und eventuell dieser Dialog angezeigt."), QString(),
                              QStringLiteral("Durch die Angabe von 0 Tagen, wird die automatische"),
                              QStringLiteral("Prüfung deaktiviert.")}));
    }
    TooltipSetzen(2, QXXPButton1[1],
                  zeilen({QStringLiteral("Hiermit können Sie eine Prüfung auf im Internet verfügbare"),
                          QStringLiteral("neuere Versionen durchführen lassen. Falls Neuerungen"),
                          QStringLiteral("vorhanden sind, werden Ihnen diese mit der gefundenen"),
                          QStringLiteral("Versions- und Release-Nr angezeigt, außerdem werden die"),
                          QStringLiteral("Release-Hinweise eingelesen und am Bildschirm dargestellt.")}) +
                      kBlockB);
}

void WebUpdate::Form_KeyDown(int& KeyCode, int Shift) {
    if (KeyCode == ui::vbKeyEscape) {
        // the window does not close on Escape; its release clicks "Abbruch"
        KeyCode = 0;
        return;
    }
    // F1 with Shift, Ctrl or Alt is left alone, as is F1 without a CHM help file. Clearing KeyCode
    // marks the key as used.
    if (KeyCode == ui::vbKeyF1 && Shift == 0 && mHtmlHilfe) {
        KeyCode = 0;
        ui::HilfeZeigen(this, BibliotheksHilfedatei(), ui::HilfeKontext, HelpContextID);
    }
}

bool WebUpdate::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyRelease && obj->isWidgetType()) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        auto* w = static_cast<QWidget*>(obj);
        // Holding Escape down produces repeated releases, and isAutoRepeat() lets the final one
        // through. The window test leaves out other windows of the program, and the focus test
        // picks the delivery to the focused control; without any focus the window itself counts.
        if (ke->key() == Qt::Key_Escape && !ke->isAutoRepeat() && w->window() == this &&
            (QApplication::focusWidget() ? w == QApplication::focusWidget() : w == this)) {
            Escape_Losgelassen();
            return true;
        }
    }
    return ui::Dialogfenster::eventFilter(obj, ev);
}

void WebUpdate::Escape_Losgelassen() {
    // With neither abort button visible, Escape has no effect. Going through the button instead of
    // calling the abort method keeps one path for mouse and keyboard.
    if (QXXPButton1[3]->isVisible()) QXXPButton1[3]->setValue(true);
    if (QXXPButton1[4]->isVisible()) QXXPButton1[4]->setValue(true);
}

// The numbers are the positions assigned in the constructor. 3 and 4 have the same caption but
// stop different work: 3 the check, 4 the download.
void WebUpdate::QXXPButton1_Click(int Index) {
    switch (Index) {
    case 0: done(QDialog::Accepted); break;
    case 1: PruefungStarten(); break;
    case 2: ReleaseHerunterladen(); break;
    case 3: PruefungAbbrechen(); break;
    case 4: ReleaseAbbrechen(); break;
    default: break;
    }
}

void WebUpdate::SteuerelementeSperren(bool gesperrt) {
    // the blocking way: nothing can be clicked meanwhile, and afterwards
    // every control is as it was
    for (size_t i = 0; i < QXXPButton1.size(); ++i) {
        // The state is saved before the button is disabled, so a download button that was already
        // off stays off afterwards. Calls must come in pairs: a second lock in a row would save
        // the disabled state and lose the real one.
        if (gesperrt) mKnopfZustand[i] = QXXPButton1[i]->Enabled();
        QXXPButton1[i]->setEnabled(gesperrt ? false : mKnopfZustand[i]);
    }
    // These four fields have no saved state; unlocking enables them outright.
    for (QWidget* w : {static_cast<QWidget*>(AutoPrüfung), static_cast<QWidget*>(Hinweisanzeige),
                       static_cast<QWidget*>(DownloadForm), static_cast<QWidget*>(UpdateVariante)})
        w->setEnabled(!gesperrt);
    // Lets the disabled look be painted before the blocking work begins.
    QCoreApplication::processEvents();
}

void WebUpdate::Form_Unload(bool& cancel) {
    (void)cancel;
    // Also makes a second call harmless, because mGeladen is cleared at the end.
    if (!mGeladen) return;
    // a running check or download stops first
    if (VersionDownload) VersionDownload->AbortDownload();
    // The download is stopped through the same method as its abort button, before the settings are
    // written.
    if (FileDownload) ReleaseAbbrechen();
    IniDateiSchreiben(Abschnitt(), QStringLiteral("Zuletztgeprüftam"), vb::Variant(mZuletztGeprüftAm), mIniDatei);
    IniDateiSchreiben(Abschnitt(), QStringLiteral("LetzteVersion"), vb::Variant(mLetzteVersion), mIniDatei);
    IniDateiSchreiben(Abschnitt(), QStringLiteral("LetztesRelease"), vb::Variant(mLetztesRelease), mIniDatei);
    // An emptied field has a null value; the stored interval then stays as it was.
    if (!AutoPrüfung->Value().istNull())
        IniDateiSchreiben(Abschnitt(), QStringLiteral("AutoPrüfung"),
                          vb::Variant(int32_t(vb::CLng(AutoPrüfung->Value()))), mIniDatei);
    // The two choices are written only in the mode that shows their lists. The chosen variant is
    // not stored.
    if (mWebupdateV4) {
        IniDateiSchreiben(Abschnitt(), QStringLiteral("WebupdateV4_Hinweisanzeige"),
                          vb::Variant(int32_t(Hinweisanzeige->currentIndex())), mIniDatei);
        IniDateiSchreiben(Abschnitt(), QStringLiteral("WebupdateV4_DownloadForm"),
                          vb::Variant(int32_t(DownloadForm->currentIndex())), mIniDatei);
    }
    FensterPosition(this, 1, false, 0, false, mIniDatei, 0, 0, 0, 0);
    mGeladen = false;
}

namespace {

// The parameters of Daten carry the names of the window's members but are plain arguments; the
// class itself has no fields, so nothing is kept from one call to the next.
class UpdateWebObjekt final : public UpdateWeb {
public:
    void Daten(const QString& mAppName, const QString& mAppZusatzname, const QString& mAppVerzeichnis,
               const QString& mAppExeName, const QString& mAppProductName, int16_t mAppMajor, int16_t mAppRevision,
               const QString& mUrlPrüfDatei, const QString& mIniDatei, const QString& mIniAnwendung,
               float mMDIHeight, float mMDIWidth, float mMDILeft, float mMDITop, bool mModaleFensterPositionen,
               int32_t mHilfeContextId, bool mVariableFontGröße, const QString& datei) override {
        try {
            // Each call gets a new window. It is destroyed on leaving the try block, also after an
            // exception, and its destructor takes the application's event filter away.
            auto fenster = std::make_unique<WebUpdate>();
            // Must come before fenster->Daten, which reads the help file name to set mHtmlHilfe.
            BibliotheksHilfedateiSetzen(datei);
            fenster->Daten(mAppName, mAppZusatzname, mAppVerzeichnis, mAppExeName, mAppProductName, mAppMajor,
                           mAppRevision, mUrlPrüfDatei, mIniDatei, mIniAnwendung, mMDIHeight, mMDIWidth, mMDILeft,
                           mMDITop, mModaleFensterPositionen, mHilfeContextId, mVariableFontGröße);
            fenster->ZeigenModal();
        } catch (...) {
            // nothing of the window reaches the caller
        }
        // Reached after an exception too, so a wait cursor set during a check or download does not
        // remain.
        ui::MousePointerSetzen(ui::vbDefault);
    }
};

}  // namespace

// The class sits in an unnamed namespace, so other code gets it through this factory and uses it
// as UpdateWeb.
TALDRIN_OBJEKTFABRIK(UpdateWeb, UpdateWebObjekt)

}  // namespace corvexa
