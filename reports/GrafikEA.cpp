/*
 * Shows income and expenses as four charts in a two by two grid, all built from one set of
 * choices: year, period, kind and switches. Form_Load fills the controls and restores saved
 * settings, the first Form_Activate builds the charts, and later changes rebuild through
 * GrafikAufbauen. Aufgebaut links these stages: while it is false, changes at the controls build
 * nothing, and a build also sets backdrop and view. AktuelleGrafik names the chart that zoom and
 * focus refer to, and Form_Unload writes the settings back.
 */
#include "reports/GrafikEA.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <limits>

#include "core/Einstellungen.h"
#include "core/Fensterhilfen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Zeitraum.h"
#include "framework/Fensterhilfen.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/vb/Konvertierung.h"
#include "reports/GrafikDarstellung.h"
#include "reports/GrafikDienste.h"
#include "reports/GrafikEADaten.h"
#include "reports/GrafikFenster.h"

namespace {

// Key of this window's line in the settings; Form_Load reads and Form_Unload writes under it.
const QString kGesamt = QStringLiteral("GesamtÜbersicht");

}  // namespace

GrafikEA::GrafikEA(QWidget* parent) : ui::Arbeitsfenster(QStringLiteral("GrafikEA"), parent) {
    KeyPreview = true;
    HelpContextID = 297;
    steuerelementeAnlegen();
}

// Releases the menu object first, while the toolbar it was given still exists; child widgets go
// only with the base class.
GrafikEA::~GrafikEA() { Menuleiste.reset(); }

QRectF GrafikEA::Zelle(int index) {
    // charts 0 and 1 share the left column, 0 and 2 the top row
    const qreal x = index >= 2 ? 0.5 : 0.0;
    const qreal y = index % 2 ? 0.5 : 0.0;
    return {x, y, 0.5, 0.5};
}

void GrafikEA::steuerelementeAnlegen() {
    setCaption(QStringLiteral("Einnahme-Ausgaben-Grafik"));
    // Must come first: it is also handed Leistenhalter, which becomes the parent of ActiveBar21 at
    // the end.
    VSElastic1 = GrafikRahmenAnlegen(this, Leistenhalter);
    auto* spalte = new QVBoxLayout(VSElastic1);
    spalte->setContentsMargins(4, 4, 4, 4);
    auto* einstellungen = new QHBoxLayout;
    spalte->addLayout(einstellungen);

    const char* tipps[] = {"Auswertungszeitraum", "Anzeigestil"};
    const char* hilfen[] = {"Einstellung des Auswertungszeitraums", "Einstellung der Grafikform"};
    for (size_t i = 0; i < 2; ++i) {
        Combo1[i] = new QComboBox(VSElastic1);
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[i]->setToolTip(QString::fromUtf8(tipps[i]));
        Combo1[i]->setProperty("Hilfetext", QString::fromUtf8(hilfen[i]));
        Combo1[i]->installEventFilter(this);
        einstellungen->addWidget(Combo1[i]);
        // activated fires on a choice by the user, not on setCurrentIndex, so Form_Load can
        // preselect entries without starting a build.
        connect(Combo1[i], &QComboBox::activated, this, [this] { neuAufbauen(); });
    }
    auto schalter = [&](const char* text, const char* tipp) {
        auto* k = new ui::Kontrollkaestchen(QString::fromUtf8(text), VSElastic1);
        k->setToolTip(QString::fromUtf8(tipp));
        k->setProperty("Hilfetext", k->toolTip() + QStringLiteral(" ein/aus"));
        k->installEventFilter(this);
        k->Click = [this] { neuAufbauen(); };
        einstellungen->addWidget(k);
        return k;
    };
    SchalterUSt = schalter("mit USt-Konten", "USt-Konten einbeziehen");
    SchalterVorjahr = schalter("mit Vorjahreswerten", "Vorjahreswerte mit auswerten");
    SchalterLabel = schalter("Label und Legende anzeigen", "Label und Legende anzeigen");
    SchalterWertanzeige = schalter("Werte anzeigen", "Zahlenwerte anzeigen");
    einstellungen->addStretch();

    VSElastic2 = new ui::ElastischesFeld(VSElastic1);
    VSElastic2->setObjectName(QStringLiteral("VSElastic2"));
    VSElastic2->setMinimumSize(560, 360);
    spalte->addWidget(VSElastic2, 1);
    for (int i = 0; i < 4; ++i) {
        auto* d = new ui::Diagramm(VSElastic2);
        d->setObjectName(QStringLiteral("VtChart1_%1").arg(i));
        d->setFocusPolicy(Qt::StrongFocus);
        VtChart1[size_t(i)] = d;
        VSElastic2->Anordnen(d, Zelle(i));
        // Mouse events of the chart arrive at its viewport, so the filter sits there and
        // eventFilter compares against the same object.
        d->viewport()->installEventFilter(this);
    }
    // the months read as one series per year
    VtChart1[3]->setDataSeriesInRow(true);
    VSElastic1->installEventFilter(this);

    ActiveBar21 = new ui::Befehlsleiste(Leistenhalter, QStringLiteral("ActiveBar21"));
    ActiveBar21->ToolClick = [this](ui::Tool& t) { ActiveBar21_ToolClick(t); };
}

// The first field of an entry is the tool's name. ActiveBar21_ToolClick compares against these
// names, and Befehl looks tools up by them, so a renamed entry must be renamed there too.
QString GrafikEA::Menudefinition() {
    return QStringLiteral("Drucken;&Drucken;;Daten mit Reportdatei ausdrucken;Alt+D|"
                          "Optionen;&Optionen;;Grafik-Optionen einstellen;Alt+O||"
                          "Jahr - 1;Jahr - 1;Pfeillinks;Das Auswertungsjahr um 1 Jahr reduzieren;|"
                          "Jahr + 1;Jahr + 1;Pfeilrechts;Das Auswertungsjahr um 1 Jahr erhöhen;||"
                          "Zoom;&Zoom;Suchen;Die aktuelle Grafik vergrößern oder verkleinern;Alt+Z||"
                          "Schließen;;;Arbeitsfenster schließen");
}

void GrafikEA::Form_Load() {
    const ProgrammOptionen& o = Optionen();
    ui::MousePointerSetzen(ui::vbHourglass);
    Grafikschritt([&] { VSElastic1->setFont(QFont(o.ProgrammSchrift.family(), VSElastic1->font().pointSize())); });
    Auswertungsjahr = AktiverMandant().AktuellesBuchungsjahr;
    GrafikfensterSymbol(this);
    Grafikschritt([&] {
        Combo1[0]->addItem(QStringLiteral("Jahr ") + QString::number(Auswertungsjahr));
        // With the year at index 0, the index of an entry equals its period number: entry 5 is
        // period 5. GrafikAufbauen passes the index on as Zeitraum, so nothing may be inserted
        // between them.
        for (int16_t p = 1; p <= 16; ++p) Combo1[0]->addItem(ZeitraumText(p, true));
        Combo1[0]->setCurrentIndex(0);
    });
    // Filled before the saved settings are read, since the saved kind is checked against the
    // number of entries.
    Grafikschritt([&] { DiagrammtypenFuellen(Combo1[1]); });
    Vorgaben = GrafikvorgabenLaden();
    Grafikschritt([&] {
        const QString gespeichert = IniLesen(QString(), GrafikAbschnitt, kGesamt, QString());
        if (gespeichert.isEmpty()) {
            // Without a saved line, only labels and legend are switched on.
            SchalterLabel->setValue(1);
            return;
        }
        QStringList teile;
        TextZerlegen(gespeichert, QStringLiteral(";"), teile);
        // A missing piece reads as an empty string, which Val turns into 0.
        auto zahl = [&](int k) { return int(vb::Val(vb::Variant(teile.value(k)))); };
        const int art = zahl(1);
        if (art >= 0 && art < Combo1[1]->count()) Combo1[1]->setCurrentIndex(art);
        ui::Kontrollkaestchen* folge[] = {SchalterWertanzeige, SchalterLabel, SchalterVorjahr, SchalterUSt};
        for (int k = 0; k < 4; ++k)
            if (teile.size() > k + 2) folge[k]->setValue(zahl(k + 2));
    });
    if (o.VariableFontGröße) VSElastic1->setSchriftSkalieren(true);
    else Grafikschritt([&] { SchriftAnpassen(this); });
    if (!o.KindfensterZustand) setWindowState(windowState() & ~Qt::WindowMaximized);
    // Widens a narrow window only before it is shown; a visible one keeps its size.
    if (!isVisible() && width() < 900) resize(1100, 720);
    ui::DoEvents();
    Grafikschritt([&] {
        Menuleiste = std::make_unique<clsMenuBar>();
        Menuleiste->theBar(ActiveBar21, Menudatei, Menudefinition());
        // The band can be missing when the menu could not be built, which is why Befehl and
        // VtChart1_Click test the pointer.
        Werkzeugband = ActiveBar21->BandNamens(QStringLiteral("mitb"));
        if (Werkzeugband) GrafikWerkzeugeFreigeben(*Werkzeugband);
    });
    ui::MousePointerSetzen(ui::vbDefault);
}

void GrafikEA::Form_Activate() {
    if (Aufgebaut) return;
    // Comes before the build, so the status text it sets is the one GrafikAufbauen reads through
    // Statustext and puts back at the end.
    VtChart1_Click(AktuelleGrafik);
    GrafikAufbauen();
    // Set only after the build, because GrafikAufbauen passes the flag on and the first build
    // needs it false to set backdrop and view.
    Aufgebaut = true;
}

// Reads the controls afresh, fetches the figures for all four charts at once and draws them with
// one common presentation. Without the Statustext hook the status line ends up empty.
void GrafikEA::GrafikAufbauen() {
    ++Aufbauten;
    const Grafikdienste& dienste = GrafikdiensteAktuell();
    QString vorher;
    Grafikschritt([&] {
        if (dienste.Statustext) vorher = dienste.Statustext();
    });
    Hilfetext(QStringLiteral("Werte werden ermittelt. Bitte warten ..."));
    ui::MousePointerSetzen(ui::vbHourglass);
    setCaption(QStringLiteral("Grafische Gesamtübersicht ") + QString::number(Auswertungsjahr));

    GrafikEAAuswahl a;
    a.Auswertungsjahr = Auswertungsjahr;
    a.Zeitraum = Combo1[0]->currentIndex();
    a.Zeitraumeintrag = Combo1[0]->currentText();
    a.USt = SchalterAn(SchalterUSt->Value());
    a.Vorjahr = SchalterAn(SchalterVorjahr->Value());
    GrafikEAWerte w;
    // If fetching fails, w keeps its initial state and the charts are still drawn from it.
    Grafikschritt([&] { w = GrafikEAWerteErmitteln(a); });

    Grafikdarstellung g;
    GrafikdarstellungVorbelegen(g);
    // currentIndex is -1 when nothing is selected; the first kind is used then.
    g.Art = std::max(0, Combo1[1]->currentIndex());
    g.Label = g.Legende = SchalterAn(SchalterLabel->Value());
    g.Werte = SchalterAn(SchalterWertanzeige->Value());
    g.Vorgaben = Vorgaben;
    g.Aufgebaut = Aufgebaut;
    for (size_t i = 0; i < 4; ++i) GrafikDarstellen(*VtChart1[i], w.Grafiken[i], g);

    Hilfetext(vorher);
    ui::MousePointerSetzen(ui::vbDefault);
    Grafikschritt([] { dao::DBEngine::Idle(dao::dbFreeLocks); });
    // Skipped on the first build, and after changed options, where the tool's handler sets the
    // focus itself.
    if (Aufgebaut) VtChart1[size_t(AktuelleGrafik)]->setFocus();
}

void GrafikEA::neuAufbauen() {
    if (Aufgebaut) GrafikAufbauen();
}

// Index counts from 0, the texts from 1: Index 2 gives "Aktuelle Grafik 3" and "&Zoom(3) ein". The
// last word names what the next click on the tool does, so Zoom calls this again after switching.
void GrafikEA::VtChart1_Click(int Index) {
    if (Index < 0 || Index > 3) return;
    AktuelleGrafik = Index;
    Hilfetext(QStringLiteral("Aktuelle Grafik ") + QString::number(Index + 1));
    if (Werkzeugband)
        if (ui::Tool* t = Werkzeugband->ToolNamens(QStringLiteral("Zoom")))
            t->setCaption(QStringLiteral("&Zoom(") + QString::number(Index + 1) + QStringLiteral(") ") +
                          (Zoomansicht ? QStringLiteral("aus") : QStringLiteral("ein")));
    ActiveBar21->RecalcLayout();
}

void GrafikEA::Zoom() {
    const size_t a = size_t(AktuelleGrafik);
    if (!Zoomansicht) {
        for (size_t i = 0; i < 4; ++i)
            if (i != a) VtChart1[i]->hide();
        VSElastic2->setResizeChildren(false);
        const qreal b = std::max(1, VSElastic2->width()), h = std::max(1, VSElastic2->height());
        // The place is given as fractions of the area, leaving a margin of 4 pixels: at a width of
        // 800 the chart starts at 0.005 and spans 0.99. The max above avoids dividing by zero.
        VSElastic2->Anordnen(VtChart1[a], QRectF(4 / b, 4 / h, (b - 8) / b, (h - 8) / h));
        VSElastic2->setResizeChildren(true);
        Zoomansicht = true;
    } else {
        VSElastic2->setResizeChildren(false);
        for (ui::Diagramm* d : VtChart1) d->show();
        // back into its cell of the grid, which its row and column partners keep
        VSElastic2->Anordnen(VtChart1[a], Zelle(int(a)));
        VSElastic2->setResizeChildren(true);
        Zoomansicht = false;
    }
    ui::DoEvents();
    VtChart1_Click(AktuelleGrafik);
}

void GrafikEA::Befehl(const QString& name) {
    if (!Werkzeugband) return;
    if (ui::Tool* t = Werkzeugband->ToolNamens(name)) ActiveBar21_ToolClick(*t);
}

void GrafikEA::ActiveBar21_ToolClick(ui::Tool& Tool) {
    // Needed because Befehl also gets here from the pop-up menu, where a disabled tool can be
    // asked for.
    if (!Tool.Enabled() || !Tool.Visible()) return;
    const QString& n = Tool.Name();
    ui::Diagramm* aktuell = VtChart1[size_t(AktuelleGrafik)];
    if (n == QStringLiteral("Schließen")) {
        Entladen();
    } else if (n == QStringLiteral("Jahr - 1") || n == QStringLiteral("Jahr + 1")) {
        const int neu = Auswertungsjahr + (n == QStringLiteral("Jahr + 1") ? 1 : -1);
        // The sum is formed as int, so 32767 + 1 is seen as 32768 and refused instead of wrapping
        // in int16_t.
        if (neu < std::numeric_limits<int16_t>::min() || neu > std::numeric_limits<int16_t>::max()) return;
        Auswertungsjahr = int16_t(neu);
        // Must precede the build, which reads the current entry's text along with the year.
        Combo1[0]->setItemText(0, QStringLiteral("Jahr ") + QString::number(Auswertungsjahr));
        GrafikAufbauen();
    } else if (n == QStringLiteral("Zoom")) {
        Zoom();
    } else if (n == QStringLiteral("Optionen")) {
        // Confirmed options clear the flag, because a build sets backdrop and view only while it
        // is false.
        if (GrafikOptionenAendern(Vorgaben)) Aufgebaut = false;
        if (!Aufgebaut) {
            GrafikAufbauen();
            Aufgebaut = true;
        }
        aktuell->setFocus();
    } else if (n == QStringLiteral("Drucken")) {
        // All four charts are printed, also while zoom hides three; their order here decides their
        // numbers in the report.
        GrafikDrucken(QStringLiteral("EAGraf"), this, VSElastic1->font(),
                      {VtChart1[0], VtChart1[1], VtChart1[2], VtChart1[3]});
        aktuell->setFocus();
    }
}

void GrafikEA::Kontextmenue() {
    GrafikKontextmenue(this, ActiveBar21, [this] { Befehl(QStringLiteral("Drucken")); });
}

void GrafikEA::Form_KeyDown(int& KeyCode, int Shift) { GrafikTaste(this, KeyCode, Shift); }

bool GrafikEA::eventFilter(QObject* o, QEvent* e) {
    QWidget* diagrammflaeche = nullptr;
    for (int i = 0; i < 4; ++i)
        if (o == VtChart1[size_t(i)]->viewport()) {
            diagrammflaeche = VtChart1[size_t(i)]->viewport();
            // Selecting a chart does not consume the click; the event goes on to GrafikEreignis
            // and, unless taken there, to the base class.
            if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                VtChart1_Click(i);
        }
    if (GrafikEreignis(o, e, VSElastic1, diagrammflaeche, [this] { Kontextmenue(); })) return true;
    return ui::Arbeitsfenster::eventFilter(o, e);
}

void GrafikEA::Form_Unload(bool& cancel) {
    cancel = false;
    if (!Optionen().IconFensterFixierenAktuell)
        Grafikschritt([&] { ActiveBar21->LayoutSpeichern(Programmverzeichnis + Menudatei); });
    // For example, kind index 2 with values and USt on and the other two off gives "2;1;0;0;1".
    // The switches stand in the order of folge in Form_Load, so both must change together.
    IniSchreiben(QString(), GrafikAbschnitt, kGesamt,
                 vb::Variant(QString::number(Combo1[1]->currentIndex()) + u';' +
                             QString::number(SchalterWertanzeige->Value()) + u';' +
                             QString::number(SchalterLabel->Value()) + u';' + QString::number(SchalterVorjahr->Value()) +
                             u';' + QString::number(SchalterUSt->Value())));
    GrafikvorgabenSpeichern(Vorgaben);
    Hilfetext(QString());
}
