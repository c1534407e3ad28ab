/*
 * Sets up the main window, loads its state and closes it again. The constructor builds both
 * toolbar controls from their design layouts and connects their events; the load, started by Laden
 * or by the first show, then puts the stored layout and settings over the design. A one-shot timer
 * keeps the date in the status band current. Closing goes through the working windows first and
 * unloads the main window only when none is left.
 */
#include "app/MDIForm1.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>

#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "app/Hauptfensterumgebung.h"
#include "core/Einstellungen.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "app/Hauptmenue.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"

const char* const ProgrammTitel = "Taldrin 13 Zuvodideruzori";

namespace {
MDIForm1* dasHauptfenster = nullptr;

// A Boolean text as the INI file holds it; false when it is none.
bool wahrheitswert(const QString& text, bool& wert) {
    // Accepts the English and the German words in any letter case, or a whole number, where
    // everything but 0 is true. " -1 " gives true and "0" false; "ja" returns false as the result
    // and leaves wert as the caller set it.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Wahr"), Qt::CaseInsensitive) == 0) {
        wert = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Falsch"), Qt::CaseInsensitive) == 0) {
        wert = false;
        return true;
    }
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    if (!ok) return false;
    wert = n != 0;
    return true;
}

// True becomes -1, the value the fixed switches in the job options below use as well.
int64_t alsZahl(bool b) { return b ? -1 : 0; }
}  // namespace

MDIForm1* Hauptfenster() { return dasHauptfenster; }

MDIForm1::MDIForm1(QWidget* parent)
    : QMainWindow(parent), ui::Fensterbasis(QStringLiteral("MDIForm1")), m_bereich(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QString::fromUtf8(ProgrammTitel));
    setCentralWidget(m_bereich);
    m_bereich->setActivationOrder(QMdiArea::CreationOrder);
    // Paired with Abmelden in the destructor.
    ui::Fensterliste::Anmelden(this, true);
    // Only the first instance becomes the main window, and the destructor clears the pointer only
    // for that one.
    if (!dasHauptfenster) dasHauptfenster = this;

    ActiveBar21 = new ui::Befehlsleiste(this, QStringLiteral("ActiveBar21"));
    ActiveBar22 = new ui::Befehlsleiste(this, QStringLiteral("ActiveBar22"));
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->hide();
    HauptmenueEntwurf(*ActiveBar21);
    PopupleisteEntwurf(*ActiveBar22);
    ActiveBar21->setMdiBereich(m_bereich);

    ActiveBar21->ToolClick = [this](ui::Tool& t) { ActiveBar21_ToolClick(t); };
    ActiveBar21->CustomizeBegin = [this] { ActiveBar21_CustomizeBegin(); };
    ActiveBar21->CustomizeEnd = [this](bool g) { ActiveBar21_CustomizeEnd(g); };
    ActiveBar21->BandOpen = [this](ui::Band& b, bool& abbrechen) { ActiveBar21_BandOpen(b, abbrechen); };
    ActiveBar21->KeyDown = [this](int& k, int s) { ActiveBar21_KeyDown(k, s); };
    ActiveBar21->WhatsThisHelp = [this](ui::Band* b, ui::Tool& t) { ActiveBar21_WhatsThisHelp(b, t); };
    ActiveBar22->KeyDown = [this](int& k, int s) { ActiveBar22_KeyDown(k, s); };
    ActiveBar22->ToolClick = [this](ui::Tool& t) { ActiveBar22_ToolClick(t); };
    // Band openers are always drawn enabled; every other tool by its command.
    ActiveBar21->setBefehlsfreigabe(
        [this](const ui::Tool& t) { return !t.SubBand().isEmpty() || BefehlErlaubt(t.Name()); });

    // The own commands must be entered before the layout is computed: the enabling callback asks
    // BefehlErlaubt, which looks up commands of the kind Eigen in m_eigene.
    eigeneBefehleEintragen();
    ActiveBar21->RecalcLayout();
}

MDIForm1::~MDIForm1() {
    // Catches a window that is destroyed without having been closed. It runs before the pointer is
    // cleared, so Hauptfenster() still answers during the unload.
    if (!m_entladen && m_geladen) MDIForm_Unload();
    ui::Fensterliste::Abmelden(this);
    if (dasHauptfenster == this) dasHauptfenster = nullptr;
}

QString MDIForm1::LayoutdateiGanz() { return Programmverzeichnis + QStringLiteral("TaldrinMenu.cb2"); }
QString MDIForm1::LayoutdateiAenderungen() {
    return Programmverzeichnis + QStringLiteral("TaldrinMenu.chg");
}

void MDIForm1::Laden() {
    if (m_geladen) return;
    // Set before the load, so that a show event arriving during it does not start a second one.
    m_geladen = true;
    MDIForm_Load();
}

void MDIForm1::showEvent(QShowEvent* e) {
    // Loading comes before the base class handles the event, so the layout is in place when the
    // window appears. Later show events find the flag set and load nothing.
    Laden();
    QMainWindow::showEvent(e);
}

void MDIForm1::MDIForm_Load() {
    const ProgrammOptionen& opt = Optionen();

    // First-start size: 80 % of the screen, centred; the start routine may
    // put the stored placement over it.
    if (windowState() == Qt::WindowNoState) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect r = s->geometry();
            // A screen of 1920 x 1080 gives 1536 x 864, placed 192 and 108 from its corner. Adding
            // left and top keeps this right for a screen that does not begin at 0,0.
            const int b = int(r.width() * 0.8);
            const int h = int(r.height() * 0.8);
            resize(b, h);
            move(r.left() + (r.width() - b) / 2, r.top() + (r.height() - h) / 2);
        }
    }

    ReportJob = report::JobOeffnen(0);
    const std::pair<int, int64_t> jobOptionen[] = {
        {70, 1252},
        {10, -1},
        {19, -1},
        {21, -1},
        {9, -1},
        {44, 1025},
        {report::OptionVorschauKomprimiert, alsZahl(opt.VorschaumitKomprimierung)},
        {report::OptionVorschauSofort, alsZahl(opt.VorschauSofortAnzeige)},
        {102, -1},
        {100, -1},
        {99, 2},
        {report::OptionSummenSofort, alsZahl(opt.SummenZeilenSofortBerechnen)},
        {report::OptionZeilenabstandGenau, alsZahl(opt.ZeilenAbstandGenauer)},
    };
    for (const auto& [nr, wert] : jobOptionen) report::OptionSetzen(ReportJob, nr, wert);

    ActiveBar21->AutoSize = true;

    // The design layout with the additions is what "Zurücksetzen" returns to.
    {
        // A temporary control without a parent builds the reset layout, so nothing from the layout
        // files read below can get into it.
        ui::Befehlsleiste grund(nullptr);
        HauptmenueEntwurf(grund);
        HauptmenueErgaenzen(grund);
        ActiveBar21->GrundlayoutSetzen(grund.LayoutText());
    }
    if (ui::BilddateiVorhanden(LayoutdateiGanz())) {
        ActiveBar21->LayoutLaden(ui::DateiFinden(LayoutdateiGanz()));
        // The changes file is read only on top of a full layout file. Without that one the design
        // from the constructor stays in force.
        if (ui::BilddateiVorhanden(LayoutdateiAenderungen())) {
            ActiveBar21->AenderungenLaden(ui::DateiFinden(LayoutdateiAenderungen()));
        }
    }

    bool sichtbar = true;
    // A missing entry counts as "-1" and shows the status band. A text that is no truth value
    // leaves the band as the layout has it.
    if (wahrheitswert(IniLesen(QStringLiteral("Taldrin"), QStringLiteral("AlleMandanten"), QStringLiteral("Statuszeile"),
                               QStringLiteral("-1")),
                      sichtbar)) {
        if (ui::Band* msb = ActiveBar21->BandNamens(QStringLiteral("msb"))) msb->setVisible(sichtbar);
    }

    // Repeated here because a layout file just loaded may lack these entries.
    HauptmenueErgaenzen(*ActiveBar21);

    // Set after loading, so that these texts win over whatever a layout file carries. A layout
    // without the band or the tool is passed over.
    if (ui::Band* b = ActiveBar21->BandNamens(QStringLiteral("Buchen"))) {
        if (ui::Tool* t = b->ToolNamens(QStringLiteral("BuchenBuchungsjahr"))) {
            t->setCaption(QStringLiteral("Jahreswechsel / Monatsabschluss"));
            t->setDescription(QStringLiteral("Buchungsjahr einstellen / Monatsabschluss mit Festschreibung"));
            t->setToolTipText(t->Description());
        }
    }

    TagesdatumZeigen();

    ToolbarGrundeinstellung(false);
    Hilfe(QString());
}

void MDIForm1::TagesdatumZeigen() {
    if (ui::Band* msb = ActiveBar21->BandNamens(QStringLiteral("msb"))) {
        if (ui::Tool* t = msb->ToolNamens(QStringLiteral("Datum"))) {
            t->setCaption(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
    // Again just after the next midnight, so that a program left running shows the new day.
    if (!m_datumsuhr) {
        m_datumsuhr = new QTimer(this);
        m_datumsuhr->setObjectName(QStringLiteral("Datumsuhr"));
        m_datumsuhr->setSingleShot(true);
        connect(m_datumsuhr, &QTimer::timeout, this, &MDIForm1::TagesdatumZeigen);
    }
    const QDateTime jetzt = QDateTime::currentDateTime();
    const QDateTime morgen(jetzt.date().addDays(1), QTime(0, 0, 1));
    // At 23:59:30 the wait is 31000 ms, up to one second past midnight. The upper limit is 24
    // hours and one second; on a day of 25 hours the timer can therefore come early, shows the
    // same date once more and waits for the rest. The lower limit prevents a rapid series of
    // calls.
    m_datumsuhr->start(int(std::clamp<qint64>(jetzt.msecsTo(morgen), 1000, 24LL * 3600 * 1000 + 1000)));
}

void MDIForm1::closeEvent(QCloseEvent* e) {
    // The working windows close first and save their own settings.
    m_bereich->closeAllSubWindows();
    // One working window still in the list stops the closing before anything of the main window is
    // unloaded.
    if (!m_bereich->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    if (m_geladen) MDIForm_Unload();
    e->accept();
}

void MDIForm1::MDIForm_Activate() { Hilfe(QString()); }

bool MDIForm1::event(QEvent* e) {
    // Activation before the load is passed over. The base class receives the event in either case.
    if (e->type() == QEvent::WindowActivate && m_geladen) MDIForm_Activate();
    return QMainWindow::event(e);
}
