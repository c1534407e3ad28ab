/*
 * Shows a table of values as a chart in a work window, with a toolbar panel for choosing the value
 * column, the chart type and the visibility of values, legend and labels. The data is handed in
 * through Daten, Form_Load then restores saved settings and builds the toolbar, and the first
 * activation draws the chart. Later changes in the panel redraw through neuAufbauen, which waits
 * for the flag Aufgebaut. Toolbar clicks and the context menu's print command meet in
 * ActiveBar21_ToolClick. Form_Unload writes back what Form_Load reads.
 */
#include "reports/Grafik1.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/Einstellungen.h"
#include "core/Fensterhilfen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"
#include "reports/GrafikDarstellung.h"
#include "reports/GrafikDienste.h"
#include "reports/GrafikFenster.h"

Grafik1::Grafik1(QWidget* parent) : ui::Arbeitsfenster(QStringLiteral("Grafik1"), parent) {
    KeyPreview = true;
    HelpContextID = 660;
    steuerelementeAnlegen();
}

// Drops the menu object before the other members and the base class with its child widgets are
// torn down; theBar was given ActiveBar21.
Grafik1::~Grafik1() { Menuleiste.reset(); }

// Only stores the data and draws nothing. It has to run before Form_Load, which reads the title,
// the storage key and the selection texts once; Werte is read again at each build.
void Grafik1::Daten(const ui::TabellenArray& Werte_, const QString& SpeicherTitelText_, bool MitWertAuswahlAnzeige_,
                    const QString& WertAuswahlTexte_, const QString& Titel_) {
    Werte = Werte_;
    SpeicherTitelText = SpeicherTitelText_;
    MitWertAuswahlAnzeige = MitWertAuswahlAnzeige_;
    WertAuswahlTexte = WertAuswahlTexte_;
    Titel = Titel_;
}

void Grafik1::steuerelementeAnlegen() {
    VSElastic1 = GrafikRahmenAnlegen(this, Leistenhalter);
    auto* flaeche = new QVBoxLayout(VSElastic1);
    flaeche->setContentsMargins(4, 4, 4, 4);
    VtChart1 = new ui::Diagramm(VSElastic1);
    VtChart1->setObjectName(QStringLiteral("VtChart1"));
    VtChart1->setMinimumSize(400, 260);
    flaeche->addWidget(VtChart1);

    VideoSoftElastic1 = new QWidget(this);
    VideoSoftElastic1->setObjectName(QStringLiteral("VideoSoftElastic1"));
    auto* panel = new QHBoxLayout(VideoSoftElastic1);
    panel->setContentsMargins(2, 0, 2, 0);
    const char* tipps[] = {"Welche Werte sollen angezeigt werden", "Anzeigestil"};
    for (size_t i = 0; i < 2; ++i) {
        Combo1[i] = new QComboBox(VideoSoftElastic1);
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[i]->setToolTip(QString::fromUtf8(tipps[i]));
        panel->addWidget(Combo1[i]);
        // Qt emits activated only when the user picks an entry, so setCurrentIndex in Form_Load
        // does not trigger a redraw.
        connect(Combo1[i], &QComboBox::activated, this, [this] { neuAufbauen(); });
    }
    Combo1[0]->setProperty("Hilfetext", QStringLiteral("Einstellung, welche Werte angezeigt werden sollen"));
    Combo1[1]->setProperty("Hilfetext", QStringLiteral("Einstellung der Grafikform"));
    auto schalter = [&](const char* text, const char* tipp) {
        auto* k = new ui::Kontrollkaestchen(QString::fromUtf8(text), VideoSoftElastic1);
        k->setToolTip(QString::fromUtf8(tipp));
        k->setProperty("Hilfetext", k->toolTip());
        k->Click = [this] { neuAufbauen(); };
        panel->addWidget(k);
        return k;
    };
    SchalterWertanzeige = schalter("Werte", "Zahlenreihen mit Werten anzeigen");
    SchalterLegend = schalter("Legende", "Erläuterungslegende anzeigen");
    SchalterLabel = schalter("Label", "Beschriftungslabel anzeigen");
    // as designed: legend and labels on, values off
    SchalterLegend->setValue(1);
    SchalterLabel->setValue(1);
    for (QWidget* w : {static_cast<QWidget*>(Combo1[0]), static_cast<QWidget*>(Combo1[1]),
                       static_cast<QWidget*>(SchalterWertanzeige), static_cast<QWidget*>(SchalterLegend),
                       static_cast<QWidget*>(SchalterLabel)})
        w->installEventFilter(this);
    VSElastic1->installEventFilter(this);
    // The filter sits on the viewport because eventFilter passes that same object to
    // GrafikEreignis.
    VtChart1->viewport()->installEventFilter(this);

    ActiveBar21 = new ui::Befehlsleiste(Leistenhalter, QStringLiteral("ActiveBar21"));
    ActiveBar21->ToolClick = [this](ui::Tool& t) { ActiveBar21_ToolClick(t); };
}

// Entries are separated by "|" and their fields by ";". The first field is the tool name that
// ActiveBar21_ToolClick compares, so renaming it here alone leaves the command without effect.
QString Grafik1::Menudefinition() {
    return QStringLiteral("Drucken;&Drucken;;Daten mit Reportdatei ausdrucken;Alt+D|"
                          "Optionen;&Optionen;;Grafik-Optionen einstellen;Alt+O||"
                          "Schließen;;;Arbeitsfenster schließen|");
}

void Grafik1::Form_Load() {
    const ProgrammOptionen& o = Optionen();
    Grafikschritt([&] { VSElastic1->setFont(QFont(o.ProgrammSchrift.family(), VSElastic1->font().pointSize())); });
    GrafikfensterSymbol(this);
    setCaption(Titel);
    Vorgaben = GrafikvorgabenLaden();
    // The type list must be filled before the saved settings are restored, since the saved index
    // is checked against its count.
    Grafikschritt([&] { DiagrammtypenFuellen(Combo1[1]); });
    // The saved record reads type;values;labels;legend, and TextZerlegen puts its parts at index 1
    // onwards. "3;1;0;1" selects type index 3, values on, labels off, legend on. Switches missing
    // from a shorter record keep their preset, as does the type when its index is outside the
    // list.
    Grafikschritt([&] {
        if (SpeicherTitelText.isEmpty()) return;
        const QString gespeichert = IniLesen(QString(), GrafikAbschnitt, SpeicherTitelText, QString());
        if (gespeichert.isEmpty()) return;
        QStringList teile;
        TextZerlegen(gespeichert, QStringLiteral(";"), teile);
        const int art = int(vb::Val(vb::Variant(teile.value(1))));
        if (art >= 0 && art < Combo1[1]->count()) Combo1[1]->setCurrentIndex(art);
        if (teile.size() > 2) SchalterWertanzeige->setValue(int(vb::Val(vb::Variant(teile.value(2)))));
        if (teile.size() > 3) SchalterLabel->setValue(int(vb::Val(vb::Variant(teile.value(3)))));
        if (teile.size() > 4) SchalterLegend->setValue(int(vb::Val(vb::Variant(teile.value(4)))));
    });
    Combo1[0]->setVisible(MitWertAuswahlAnzeige);
    if (MitWertAuswahlAnzeige) {
        QStringList teile;
        const int n = TextZerlegen(WertAuswahlTexte, QStringLiteral(";"), teile);
        for (int i = 1; i <= n; ++i) Combo1[0]->addItem(teile.value(i));
        if (Combo1[0]->count()) Combo1[0]->setCurrentIndex(0);
    }
    if (o.VariableFontGröße) VSElastic1->setSchriftSkalieren(true);
    else Grafikschritt([&] { SchriftAnpassen(this); });
    if (!o.KindfensterZustand) setWindowState(windowState() & ~Qt::WindowMaximized);
    // Applies only before the window is shown: a width of 640 becomes 900 x 600, a width of 700
    // stays.
    if (!isVisible() && width() < 700) resize(900, 600);
    ui::DoEvents();
    Grafikschritt([&] {
        VideoSoftElastic1->setFont(o.SymbolleistenSchrift);
        // The children include the panel's layout, which is no widget, hence the type check before
        // the cast.
        for (QObject* k : VideoSoftElastic1->children())
            if (k->isWidgetType()) static_cast<QWidget*>(k)->setFont(o.SymbolleistenSchrift);
    });
    Grafikschritt([&] {
        Menuleiste = std::make_unique<clsMenuBar>();
        Menuleiste->theBar(ActiveBar21, Menudatei, Menudefinition());
        Werkzeugband = ActiveBar21->BandNamens(QStringLiteral("mitb"));
    });
    Grafikschritt([&] {
        // The settings panel needs a tool to sit in. With a menu file present and the icons not
        // completely fixed, the tool "Einstellungen" is looked up in the band first; if it is not
        // found, or not looked up, a new one is added.
        if (!Werkzeugband) return;
        const bool geladen = DateiVorhanden(Programmverzeichnis + Menudatei) && !o.IconFensterFixierenKomplett;
        ui::Tool* t = geladen ? Werkzeugband->ToolNamens(QStringLiteral("Einstellungen")) : nullptr;
        if (!t) t = Werkzeugband->ToolHinzufuegen(900, QStringLiteral("Einstellungen"));
        t->setControlType(ui::ToolSteuerelement);
        t->setCustom(VideoSoftElastic1);
        t->setCaption(t->Name());
        GrafikWerkzeugeFreigeben(*Werkzeugband);
        ActiveBar21->RecalcLayout();
    });
    ui::MousePointerSetzen(ui::vbDefault);
}

// Draws on the first activation only; later ones just refresh the caption, which needs the chart's
// title and so comes after the build.
void Grafik1::Form_Activate() {
    if (!Aufgebaut) {
        WerteGrafikAufbauen();
        Aufgebaut = true;
    }
    setCaption(QStringLiteral("Grafik: ") + VtChart1->TitleText());
    Hilfetext(QString());
}

void Grafik1::WerteGrafikAufbauen() {
    ++Aufbauten;
    Grafikdarstellung g;
    GrafikdarstellungVorbelegen(g);
    // An empty type list has index -1, which becomes type 0.
    g.Art = std::max(0, Combo1[1]->currentIndex());
    g.Label = SchalterAn(SchalterLabel->Value());
    g.Legende = SchalterAn(SchalterLegend->Value());
    g.Werte = SchalterAn(SchalterWertanzeige->Value());
    g.Vorgaben = Vorgaben;
    g.Aufgebaut = Aufgebaut;
    // Without the value selection the choice is fixed at 0. The call below needs the leading "::"
    // to reach the free function instead of this method.
    const int wahl = MitWertAuswahlAnzeige ? Combo1[0]->currentIndex() : 0;
    ::WerteGrafikAufbauen(*VtChart1, Werte, Titel, wahl, g);
}

// Until the first build a change in the panel draws nothing; the build then reads the controls as
// they stand.
void Grafik1::neuAufbauen() {
    if (Aufgebaut) WerteGrafikAufbauen();
}

// Runs a command by tool name along the same path as a click, so disabled or hidden tools do
// nothing here too. Without a band or a matching tool nothing happens.
void Grafik1::Befehl(const QString& name) {
    if (!Werkzeugband) return;
    if (ui::Tool* t = Werkzeugband->ToolNamens(name)) ActiveBar21_ToolClick(*t);
}

void Grafik1::ActiveBar21_ToolClick(ui::Tool& Tool) {
    if (!Tool.Enabled() || !Tool.Visible()) return;
    const QString& n = Tool.Name();
    if (n == QStringLiteral("Schließen")) {
        Entladen();
    } else if (n == QStringLiteral("Optionen")) {
        // Changed options clear the flag, so the rebuild passes Aufgebaut as false, just as the
        // first build does. Unchanged options leave a chart already drawn untouched.
        if (GrafikOptionenAendern(Vorgaben)) Aufgebaut = false;
        setFocus();
        if (!Aufgebaut) {
            WerteGrafikAufbauen();
            Aufgebaut = true;
        }
    } else if (n == QStringLiteral("Drucken")) {
        // Remembers the focused control so that it gets the focus back after printing.
        QWidget* aktiv = focusWidget();
        GrafikDrucken(QStringLiteral("Grafik"), this, VSElastic1->font(), {VtChart1});
        if (aktiv) aktiv->setFocus();
    }
}

void Grafik1::Kontextmenue() {
    GrafikKontextmenue(this, ActiveBar21, [this] { Befehl(QStringLiteral("Drucken")); });
}

void Grafik1::Form_KeyDown(int& KeyCode, int Shift) {
    GrafikTaste(this, KeyCode, Shift);
}

// Events that GrafikEreignis reports as handled stop here; the rest go on to the base class.
bool Grafik1::eventFilter(QObject* o, QEvent* e) {
    if (GrafikEreignis(o, e, VSElastic1, VtChart1->viewport(), [this] { Kontextmenue(); })) return true;
    return ui::Arbeitsfenster::eventFilter(o, e);
}

// Never refuses to close. The toolbar layout goes to the same file whose presence Form_Load
// checks, unless the icons are currently fixed.
void Grafik1::Form_Unload(bool& cancel) {
    cancel = false;
    if (!Optionen().IconFensterFixierenAktuell)
        Grafikschritt([&] { ActiveBar21->LayoutSpeichern(Programmverzeichnis + Menudatei); });
    GrafikvorgabenSpeichern(Vorgaben);
    // The order must match the reading in Form_Load, with labels before legend although the panel
    // shows them the other way round. Type index 2 with values off and the other two on gives
    // "2;0;1;1". Without a storage key nothing is written.
    if (!SpeicherTitelText.isEmpty())
        IniSchreiben(QString(), GrafikAbschnitt, SpeicherTitelText,
                     vb::Variant(QString::number(Combo1[1]->currentIndex()) + u';' +
                                 QString::number(SchalterWertanzeige->Value()) + u';' +
                                 QString::number(SchalterLabel->Value()) + u';' + QString::number(SchalterLegend->Value())));
    Hilfetext(QString());
}
