#include "app/MDIForm1.h"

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

int64_t alsZahl(bool b) { return b ? -1 : 0; }
}  // namespace

MDIForm1* Hauptfenster() { return dasHauptfenster; }

MDIForm1::MDIForm1(QWidget* parent)
    : QMainWindow(parent), ui::Fensterbasis(QStringLiteral("MDIForm1")), m_bereich(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QString::fromUtf8(ProgrammTitel));
    setCentralWidget(m_bereich);
    m_bereich->setActivationOrder(QMdiArea::CreationOrder);
    ui::Fensterliste::Anmelden(this, true);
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

    eigeneBefehleEintragen();
    ActiveBar21->RecalcLayout();
}

MDIForm1::~MDIForm1() {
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
    m_geladen = true;
    MDIForm_Load();
}

void MDIForm1::showEvent(QShowEvent* e) {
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
        ui::Befehlsleiste grund(nullptr);
        HauptmenueEntwurf(grund);
        HauptmenueErgaenzen(grund);
        ActiveBar21->GrundlayoutSetzen(grund.LayoutText());
    }
    if (ui::BilddateiVorhanden(LayoutdateiGanz())) {
        ActiveBar21->LayoutLaden(ui::DateiFinden(LayoutdateiGanz()));
        if (ui::BilddateiVorhanden(LayoutdateiAenderungen())) {
            ActiveBar21->AenderungenLaden(ui::DateiFinden(LayoutdateiAenderungen()));
        }
    }

    bool sichtbar = true;
    if (wahrheitswert(IniLesen(QStringLiteral("Taldrin"), QStringLiteral("AlleMandanten"), QStringLiteral("Statuszeile"),
                               QStringLiteral("-1")),
                      sichtbar)) {
        if (ui::Band* msb = ActiveBar21->BandNamens(QStringLiteral("msb"))) msb->setVisible(sichtbar);
    }

    HauptmenueErgaenzen(*ActiveBar21);

    if (ui::Band* b = ActiveBar21->BandNamens(QStringLiteral("Buchen"))) {
        if (ui::Tool* t = b->ToolNamens(QStringLiteral("BuchenBuchungsjahr"))) {
            t->setCaption(QStringLiteral("Jahreswechsel / Monatsabschluss"));
            t->setDescription(QStringLiteral("Buchungsjahr einstellen / Monatsabschluss mit Festschreibung"));
            t->setToolTipText(t->Description());
        }
    }

    // The date field shows the day's date.
    if (ui::Band* msb = ActiveBar21->BandNamens(QStringLiteral("msb"))) {
        if (ui::Tool* t = msb->ToolNamens(QStringLiteral("Datum"))) {
            t->setCaption(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        }
    }

    ToolbarGrundeinstellung(false);
    Hilfe(QString());
}

void MDIForm1::MDIForm_Unload() {
    if (m_entladen) return;
    m_entladen = true;
    ActiveBar21->AenderungenSpeichern(LayoutdateiAenderungen());
    ActiveBar21->LayoutSpeichern(LayoutdateiGanz());
    report::JobSchliessen(ReportJob);
    ReportJob = 0;
}

void MDIForm1::closeEvent(QCloseEvent* e) {
    // The working windows close first and save their own settings.
    m_bereich->closeAllSubWindows();
    if (!m_bereich->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    if (m_geladen) MDIForm_Unload();
    e->accept();
}

void MDIForm1::MDIForm_Activate() { Hilfe(QString()); }

bool MDIForm1::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && m_geladen) MDIForm_Activate();
    return QMainWindow::event(e);
}

// ---------------------------------------------------------------- commands

void MDIForm1::BefehlEintragen(const QString& name, Befehl befehl) {
    m_befehle[name] = std::move(befehl);
    ActiveBar21->RecalcLayout();
}

void MDIForm1::BefehlAustragen(const QString& name) {
    m_befehle.erase(name);
    ActiveBar21->RecalcLayout();
}

void MDIForm1::ActiveBar21_ToolClick(ui::Tool& tool) {
    const QString name = tool.Name();
    if (!BefehlErlaubt(name)) return;
    auto it = m_befehle.find(name);
    if (it == m_befehle.end()) return;
    Befehl befehl = it->second;  // the command may replace the table
    befehl(tool);
    emit BefehlGewaehlt(name);
}

void MDIForm1::fensterAnordnen(int art) {
    const QList<QMdiSubWindow*> fenster = m_bereich->subWindowList();
    switch (art) {
    case 0: m_bereich->cascadeSubWindows(); break;
    case 1:
    case 2: {
        QList<QMdiSubWindow*> offen;
        for (QMdiSubWindow* w : fenster) {
            if (!w->isMinimized() && w->isVisible()) offen << w;
        }
        if (offen.isEmpty()) return;
        const QRect r = m_bereich->viewport()->rect();
        const int n = int(offen.size());
        for (int i = 0; i < n; ++i) {
            offen[i]->showNormal();
            if (art == 1) {
                offen[i]->setGeometry(0, r.height() * i / n, r.width(), r.height() * (i + 1) / n - r.height() * i / n);
            } else {
                offen[i]->setGeometry(r.width() * i / n, 0, r.width() * (i + 1) / n - r.width() * i / n, r.height());
            }
        }
        break;
    }
    case 3: {
        // Minimised windows in a row along the foot of the area.
        int x = 0;
        const QRect r = m_bereich->viewport()->rect();
        for (QMdiSubWindow* w : fenster) {
            if (!w->isMinimized()) continue;
            w->move(x, r.height() - w->height());
            x += w->width();
        }
        break;
    }
    default: break;
    }
}

void MDIForm1::eigeneBefehleEintragen() {
    auto recht = [this](int n) { return !Benutzerrecht || Benutzerrecht(n); };
    m_befehle[QStringLiteral("Ende")] = [this](ui::Tool&) { ui::Nachher(this, [this] { close(); }); };
    m_befehle[QStringLiteral("miÜberlappend")] = [this](ui::Tool&) { fensterAnordnen(0); };
    m_befehle[QStringLiteral("miUntereinander")] = [this](ui::Tool&) { fensterAnordnen(1); };
    m_befehle[QStringLiteral("miNebeneinander")] = [this](ui::Tool&) { fensterAnordnen(2); };
    m_befehle[QStringLiteral("miSymboleanordnen")] = [this](ui::Tool&) { fensterAnordnen(3); };
    m_befehle[QStringLiteral("miAlleschließen")] = [this](ui::Tool&) {
        m_bereich->closeAllSubWindows();
        ui::DoEvents();
    };
    m_befehle[QStringLiteral("Nächstes Fenster")] = [this](ui::Tool&) { m_bereich->activateNextSubWindow(); };
    m_befehle[QStringLiteral("Hilfethemen")] = [this](ui::Tool&) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeInhalt, 0);
    };
    m_befehle[QStringLiteral("SucheninderHilfe")] = [this](ui::Tool&) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeIndex, 0);
    };
    m_befehle[QStringLiteral("Direkthilfe")] = [this](ui::Tool&) { ActiveBar21->setWhatsThisModus(true); };
    m_befehle[QStringLiteral("Schriftart")] = [this](ui::Tool&) { SchriftartWaehlen(); };
    m_befehle[QStringLiteral("OptionenMenuanpassen")] = [this, recht](ui::Tool&) {
        if (recht(42)) ActiveBar21->Anpassen();
    };
    m_befehle[QStringLiteral("OptionenMenupersonalisiert")] = [this, recht](ui::Tool& t) {
        if (!recht(41)) return;
        ActiveBar21->setPersonalisierteMenues(!ActiveBar21->PersonalisierteMenues());
        t.setChecked(ActiveBar21->PersonalisierteMenues());
        ActiveBar21->RecalcLayout();
    };
    auto groesse = [this](ui::Tool& t) {
        if (ui::Band* b = ActiveBar21->BandNamens(QStringLiteral("mpAnpassenGröße"))) {
            for (int i = 0; i < b->ToolAnzahl(); ++i) b->ToolAt(i)->setChecked(false);
        }
        t.setChecked(true);
        Optionen().IconHauptToolbarKlein = t.Name() == QLatin1String("mpklein");
        ToolbarGrundeinstellung(true);
    };
    m_befehle[QStringLiteral("mpklein")] = groesse;
    m_befehle[QStringLiteral("mpgross")] = groesse;
    auto textanzeige = [this](ui::Tool& t) {
        if (ui::Band* b = ActiveBar21->BandNamens(QStringLiteral("mpAnpassenText"))) {
            for (int i = 0; i < b->ToolAnzahl(); ++i) b->ToolAt(i)->setChecked(false);
        }
        t.setChecked(true);
        const int16_t wert = int16_t(std::clamp(t.ID() - 1100, 0, 4));
        Optionen().IconHauptToolbarTextanzeige = wert;
        for (int i = 0; i < ActiveBar21->BandAnzahl(); ++i) {
            ui::Band* b = ActiveBar21->BandAt(i);
            if (b->Type() != ui::Bandart::Symbolleiste) continue;
            for (int j = 0; j < b->ToolAnzahl(); ++j) {
                b->ToolAt(j)->setCaptionPosition(wert);
                b->ToolAt(j)->setStyle(wert == 0 ? ui::StilNurBild : ui::StilBildUndText);
            }
        }
        ActiveBar21->RecalcLayout();
    };
    for (const char* n : {"mpTextaus", "mpTextlinks", "mpTextrechts", "mpTextoben", "mpTextunten"}) {
        m_befehle[QString::fromUtf8(n)] = textanzeige;
    }
}
