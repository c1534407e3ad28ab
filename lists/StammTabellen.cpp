/*
 * Builds the list window's controls, loads its settings and stored choices, and handles its
 * activation, keys and closing. The constructor creates the widgets and wires their events; Daten
 * then sets the list kind, and Form_Load relies on it to set up the panel, restore saved values,
 * run the first query and build the command band. Listenzustand liste is the state shared by these
 * steps, while Fensteranbindung lets the array evaluations read the panel without knowing its
 * widgets. Keys arrive in Form_KeyDown, which passes them to the other key handlers or through
 * them to the toolbar's click handler. Form_Unload writes back what Form_Load restored, using the
 * same setting keys.
 */
#include "lists/StammTabellen.h"
#include "lists/Sammelbeleg.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/Einstellungen.h"
#include "core/Fensterhilfen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/Suchvorlagenauswahl.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/SchrittUebergehen.h"

namespace {

// The button's caption through whichever member the control offers.
template <class B>
void knopftext(B& b, const QString& text) {
    // The test depends on the template parameter B, so the branch not chosen is never instantiated
    // and a control needs only one of the two members.
    if constexpr (requires { b.setCaption(text); }) b.setCaption(text);
    else b.setText(text);
}

// What the array evaluations read of the window's controls.
class Fensteranbindung : public Auswertungsfenster {
public:
    explicit Fensteranbindung(StammTabellen& f) : f(f) {}
    // A negative value from the option set is raised to 0, so the evaluations receive an index of
    // 0 or more.
    int16_t Kontenartwahl() const override { return int16_t(std::max(0, f.SSDBOptSet1[0]->Value())); }
    QString Suchvorlagenbedingung() const override { return f.NrSuchvorlage->BoundText(); }
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // argument and hides the free function.
    void SuchvorlageAbwaehlen() override { ::SuchvorlageAbwaehlen(*f.NrSuchvorlage); }
    bool OhneNullkonten() const override { return f.Mh3dCheck1[0]->Value() == 1; }
    // Element 1 is added only at run time, so the size is tested first; without that box the
    // answer is false.
    bool Jahresvergleich() const override { return f.Mh3dCheck1.size() > 1 && f.Mh3dCheck1[1]->Value() == 1; }
    vb::Variant AnzJahre() const override { return f.AnzJahre->Value(); }
    // Index 0 is the start date; any other index reads the end date, so the array bound of 2
    // cannot be passed.
    vb::Variant VonBisDatum(int i) const override { return f.VonBisDatum[size_t(i ? 1 : 0)]->Value(); }
    QString StartbelegNr() const override { return f.StartbelegNr->Text(); }
    // Adds the number range to a condition that may already hold text: "A" and a range giving "B"
    // become "A AND B", while an empty condition becomes just "B". A valid field that yields no
    // condition leaves the text unchanged. A disabled or hidden field is ignored even if it still
    // holds text.
    void NummernbereichAnfuegen(QString& bedingung) override {
        if (!f.NrVonBis->isEnabled() || f.NrVonBis->isHidden()) return;
        QString nr, meldung;
        if (Nummernbedingung(f.liste, f.NrVonBis->Text(), nr, meldung)) {
            if (!nr.isEmpty()) {
                if (!bedingung.isEmpty()) bedingung += QStringLiteral(" AND ");
                bedingung += nr;
            }
        } else {
            // no rows rather than rows of a range the user did not mean
            if (!bedingung.isEmpty()) bedingung += QStringLiteral(" AND ");
            bedingung += QStringLiteral("(1 = 0)");
            Meldung(meldung, knopf::vbExclamation);
        }
    }
    void FenstertitelSetzen(const QString& titel) override { f.FenstertitelSetzen(titel); }
    void DatenSelektieren() override { f.DatenSelektieren(); }

private:
    StammTabellen& f;
};

}  // namespace

// The order matters. Arrayauswertung takes references to the binding, both grids and Data1, so all
// of them must exist before it is made. Events are connected last, when the handlers can rely on
// the controls and on Auswertung.
StammTabellen::StammTabellen(QWidget* parent) : ui::Arbeitsfenster(QStringLiteral("StammTabellen"), parent) {
    KeyPreview = true;
    m_anbindung = std::make_unique<Fensteranbindung>(*this);
    steuerelementeAnlegen();
    Auswertung = std::make_unique<Arrayauswertung>(liste, *m_anbindung, *TDBGrid1, *Data1, *TDBGrid2, this);
    panelEreignisseVerbinden();
    gridEreignisseVerbinden();
}

StammTabellen::~StammTabellen() {
    // focus moves while the widgets go must not reach this window's handlers
    disconnect(qApp, nullptr, this, nullptr);
    // the wrappers and the toolbar builder go before the controls they serve
    GridNeuSortSelekt.reset();
    // Auswertung was given a reference to *m_anbindung. That member is declared after it and would
    // be destroyed first by default, so the explicit reset keeps the reference valid for as long
    // as Auswertung lives.
    Auswertung.reset();
    Menuleiste.reset();
}

// With a direct connection, the listed kinds read both their rows and their saved searches from
// the direct database; Buchungshistorie takes only its rows from there. Other kinds keep what
// liste.Daten set. This has to run before Form_Load, which works from the list description.
void StammTabellen::Daten(const int16_t& Nummer) {
    liste.Daten(Nummer);
    const MandantZustand& m = AktiverMandant();
    using namespace listenart;
    if (m.Direktverbindung) {
        switch (Nummer) {
        case Kontenplan: case Vorlagenliste: case Journalliste: case Summensaldenliste: case Budget:
        case Hochzaehlautomatik: case Prognose:
            liste.DatenAusDirektDB = liste.SuchvorlagenAusDirektDB = true;
            break;
        case Buchungshistorie: liste.DatenAusDirektDB = true; break;
        default: break;
        }
    }
}

// The box starts explicitly hidden, and whoever needs it shows it. Form_Unload relies on this
// state and saves only boxes that are not hidden. C1Elastic2 must already exist, since it becomes
// the parent, and the caller still has to place the box in a layout.
ui::Kontrollkaestchen* StammTabellen::kontrollkaestchenAnlegen(const QString& text) {
    auto* k = new ui::Kontrollkaestchen(text, C1Elastic2);
    k->hide();
    return k;
}

void StammTabellen::steuerelementeAnlegen() {
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    C1Elastic1 = new QMainWindow(this);
    // A QMainWindow is a top-level window by default. The Qt::Widget flag embeds it as an ordinary
    // child, so the command band has a main window's client area inside this window.
    C1Elastic1->setWindowFlags(Qt::Widget);
    C1Elastic1->setObjectName(QStringLiteral("C1Elastic1"));
    aussen->addWidget(C1Elastic1);
    auto* mitte = new QWidget(C1Elastic1);
    C1Elastic1->setCentralWidget(mitte);
    auto* spalte = new QVBoxLayout(mitte);
    spalte->setContentsMargins(2, 2, 2, 2);

    C1Elastic2 = new ui::ElastischesFeld(mitte);
    C1Elastic2->setObjectName(QStringLiteral("C1Elastic2"));
    m_panel = new QGridLayout(C1Elastic2);
    m_panel->setContentsMargins(4, 4, 4, 4);
    spalte->addWidget(C1Elastic2);
    VSElastic1 = new ui::ElastischesFeld(mitte);
    VSElastic1->setObjectName(QStringLiteral("VSElastic1"));
    auto* gridfeld = new QVBoxLayout(VSElastic1);
    gridfeld->setContentsMargins(0, 0, 0, 0);
    spalte->addWidget(VSElastic1, 1);

    Data1 = new ui::Datensteuerung(this);
    Data2 = new ui::Datensteuerung(this);
    TDBGrid1 = new ui::TDBGrid(VSElastic1);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid2 = new ui::TDBGrid(VSElastic1);
    TDBGrid2->setObjectName(QStringLiteral("TDBGrid2"));
    // Both grids share the same layout with equal stretch. The hidden one takes no space, so
    // whichever is shown fills the area.
    TDBGrid2->hide();
    SSDBData1 = new ui::Navigator(VSElastic1);
    SSDBData1->setDatensteuerung(Data1);
    gridfeld->addWidget(TDBGrid1, 1);
    gridfeld->addWidget(TDBGrid2, 1);
    gridfeld->addWidget(SSDBData1);

    // Puts a control and its label into the panel grid, with the label one row above. Row 1
    // therefore has its labels in row 0, and a second tier in row 3 has them in row 2:
    // StartbelegNr sits under Combo1[1] in column 2, AnzJahre under the end date in column 5. The
    // label gets no text here; beschriftungenZeigen derives it from the Tag. The buddy link makes
    // an & in the caption a shortcut to the control.
    auto mitBeschriftung = [&](QWidget* w, int spalteNr, const QString& tag, int zeile = 1) {
        ui::TagSetzen(w, tag);
        auto* l = new QLabel(C1Elastic2);
        l->setBuddy(w);
        m_beschriftungen[w] = l;
        m_panel->addWidget(l, zeile - 1, spalteNr);
        m_panel->addWidget(w, zeile, spalteNr);
    };
    NrSuchvorlage = new ui::TDBCombo(C1Elastic2);
    NrSuchvorlage->setToolTip(QStringLiteral("Aufruf einer gespeicherten Suchanfrage"));
    // Wide enough for the entry that stands for no saved search, plus 40 pixels for the rest of
    // the control.
    NrSuchvorlage->setMinimumWidth(NrSuchvorlage->fontMetrics().horizontalAdvance(KeineSuchvorlage) + 40);
    mitBeschriftung(NrSuchvorlage, 0, QStringLiteral("\\2&Gespeicherte Suchanfrage"));
    Command1 = new QXXPButton(C1Elastic2);
    knopftext(*Command1, QStringLiteral("Gebucht-Status zurücksetzen"));
    Command1->setToolTip(QStringLiteral("Für alle Dauerbuchungen den Gebucht-Status zurücksetzen"));
    Command1->hide();
    Command1->Click.verbinden([this] { Command1_Click(); });
    // Below the selections, over two columns: alone in the first it would
    // make the panel wider than a window in the work area often is, and
    // squeezed it wraps its caption.
    m_panel->addWidget(Command1, 3, 0, 1, 2);
    const char* comboTag[] = {"\\2Allg. Selektion", "\\2Spezielle Selektion"};
    const char* comboTip[] = {"Allgemeine Selektion auswählen", "Spezielle Selektion auswählen"};
    for (int i = 0; i < 2; ++i) {
        Combo1[size_t(i)] = new QComboBox(C1Elastic2);
        Combo1[size_t(i)]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[size_t(i)]->setToolTip(QString::fromUtf8(comboTip[i]));
        mitBeschriftung(Combo1[size_t(i)], 1 + i, QString::fromUtf8(comboTag[i]));
    }
    StartbelegNr = new ui::Textfeld(C1Elastic2);
    StartbelegNr->setToolTip(QStringLiteral("Start-Belegnummer eingeben, die für das Hochzählen benutzt werden soll"));
    StartbelegNr->hide();
    mitBeschriftung(StartbelegNr, 2, QStringLiteral("\\2Start-Belegnummer"), 3);
    NrVonBis = new ui::Textfeld(C1Elastic2);
    NrVonBis->setToolTip(QStringLiteral("Von-Bis-Selektion"));
    mitBeschriftung(NrVonBis, 3, QStringLiteral("\\2&Von - Bis KontoNr"));
    const char* datumTag[] = {"\\2Von-Datum", "\\2Bis-Datum"};
    for (int i = 0; i < 2; ++i) {
        VonBisDatum[size_t(i)] = new ui::Datumsfeld(C1Elastic2);
        mitBeschriftung(VonBisDatum[size_t(i)], 4 + i, QString::fromUtf8(datumTag[i]));
    }
    AnzJahre = new ui::Zahlenfeld(C1Elastic2);
    AnzJahre->setFormat(QStringLiteral("#0 Jahre;;"));
    AnzJahre->setToolTip(QStringLiteral("Anzahl der Vergleichsjahre"));
    AnzJahre->hide();
    mitBeschriftung(AnzJahre, 5, QStringLiteral("\\2Vergleichsjahre"), 3);

    auto* kaesten = new QVBoxLayout;
    m_panel->addLayout(kaesten, 0, 6, 4, 1);
    // This must stay element 0: OhneNullkonten reads it by that index, and Jahresvergleich expects
    // its own box at index 1.
    Mh3dCheck1.push_back(kontrollkaestchenAnlegen(QStringLiteral("Ohne Nullkonten")));
    Mh3dCheck1[0]->setToolTip(QStringLiteral("Konten ohne Werte im Auswertungszeitraum ausblenden"));
    SelektivDruck = kontrollkaestchenAnlegen(QStringLiteral("&Selektiv-Druck"));
    SelektivDruck->setToolTip(QStringLiteral("Umschalten zwischen Einzel- u. Seriendruck"));
    SelektivDruck->show();
    SerienEmail = kontrollkaestchenAnlegen(QStringLiteral("Serien-Email"));
    SerienEmail->setToolTip(QStringLiteral("Serien-Email per BCC durchführen"));
    kaesten->addWidget(Mh3dCheck1[0]);
    kaesten->addWidget(SelektivDruck);
    kaesten->addWidget(SerienEmail);
    kaesten->addStretch();
    for (int i = 0; i < 2; ++i) {
        SSDBOptSet1[size_t(i)] = new ui::Optionsgruppe(C1Elastic2);
        SSDBOptSet1[size_t(i)]->hide();
        m_panel->addWidget(SSDBOptSet1[size_t(i)], 1, 7 + i, 3, 1);
    }
    SortErweiterung = new ui::ElastischesFeld(C1Elastic2);
    SortErweiterung->setToolTip(
        QStringLiteral("Erweiterte Sortierung Ein/Aus durch Links-Click, festlegen durch Rechts-Click"));
    m_panel->addWidget(SortErweiterung, 0, 9, 4, 1);
    // The controls occupy columns 0 to 9. The empty column 10 takes the spare width, so they stay
    // together on the left when the window is widened.
    m_panel->setColumnStretch(10, 1);

    ActiveBar21 = new ui::Befehlsleiste(C1Elastic1, QStringLiteral("ActiveBar21"));
    ActiveBar21->ToolClick = [this](ui::Tool& t) { ActiveBar21_ToolClick(t); };
}

// A Tag can carry a caption and, after the first '|', a setting key. "\2Konten|Schluessel" gives
// "Konten": the part from '|' on is cut, then the leading backslash and 2. An & is kept for the
// label's shortcut.
QString StammTabellen::Beschriftung(const QString& tag) {
    QString t = tag.section(u'|', 0, 0);
    if (t.startsWith(QStringLiteral("\\2"))) t = t.mid(2);
    return t;
}

// Returns null for controls that were not placed with a label, such as the check boxes, option
// sets and Command1, so callers must test the result.
QLabel* StammTabellen::BeschriftungVon(QWidget* w) const {
    auto it = m_beschriftungen.find(w);
    return it == m_beschriftungen.end() ? nullptr : it->second;
}

// Has to run again after a Tag or a control's hidden state changes, because labels do not follow
// on their own.
void StammTabellen::beschriftungenZeigen() {
    for (auto& [w, l] : m_beschriftungen) {
        l->setText(Beschriftung(ui::Tag(w)));
        // isHidden is used because isVisible is false for every child until the window itself is
        // shown, and this also runs while loading.
        l->setVisible(!w->isHidden());
    }
    for (ui::Optionsgruppe* o : SSDBOptSet1) {
        if (!o->isHidden()) o->setToolTip(o->toolTip());
    }
}

void StammTabellen::FenstertitelSetzen(const QString& titel) { setCaption(titel); }

void StammTabellen::Form_Load() {
    const ProgrammOptionen& o = Optionen();
    Spaltenanteile.assign(1, 0.f);
    vb::SchrittUebergehen([&] {
        C1Elastic2->setFont(QFont(o.ProgrammSchrift.family(), C1Elastic2->font().pointSize()));
    });
    setCaption(liste.Listenname);
    // Applies only to a window that is not yet shown and is narrower than 800 pixels; a larger
    // preset size is kept.
    if (!isVisible() && width() < 800) resize(1000, 600);
    vb::SchrittUebergehen([&] {
        const QString symbol = GridGrafikverzeichnis() + liste.Listensymbol + QStringLiteral("32.ico");
        if (ui::BilddateiVorhanden(symbol)) setWindowIcon(QIcon(ui::DateiFinden(symbol)));
    });
    // The set-up per kind comes before the stored values are read, because the Tags hold the
    // setting keys and the stored values are to replace the defaults.
    vb::SchrittUebergehen([&] { panelEinrichten(); });
    vb::SchrittUebergehen([&] { panelNachEinrichtung(); });
    // a window not shown yet has no layout: the grids get the size they will have
    if (!isVisible()) {
        // Leaves room for margins and panel: a window of 1000 x 600 gives grids of 980 x 380. The
        // lower limits of 600 and 300 apply to small windows.
        const QSize groesse(std::max(600, width() - 20), std::max(300, height() - 220));
        TDBGrid1->resize(groesse);
        TDBGrid2->resize(groesse);
    }

    // the stored states of check boxes and option sets
    for (ui::Kontrollkaestchen* k : Mh3dCheck1) {
        vb::SchrittUebergehen([&] {
            // The return leaves only this lambda, so the loop goes on with the next box. The
            // setting key is the Tag without its first character, as in Form_Unload, and an empty
            // stored value keeps the state from the set-up.
            if (k->tag().isEmpty()) return;
            const QString w = EinstellungLesen(k->tag().mid(1), QString());
            if (!w.isEmpty()) k->setValue(int(vb::Val(vb::Variant(w))));
        });
    }
    for (ui::Optionsgruppe* g : SSDBOptSet1) {
        vb::SchrittUebergehen([&] {
            // The key is everything after the first '|', so a Tag without one has no stored state.
            // Form_Unload writes under the same key.
            if (!g->tag().contains(u'|')) return;
            const QString w = EinstellungLesen(g->tag().section(u'|', 1), QString());
            if (!w.isEmpty()) g->setValue(int(vb::Val(vb::Variant(w))));
        });
    }

    // saved searches
    if (!liste.Filtervorlagentabelle.isEmpty()) {
        vb::SchrittUebergehen([&] {
            NrSuchvorlage->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
            // The user sees the names in Suchname, while the bound column holds the SQL condition
            // that Suchvorlagenbedingung passes to the evaluations.
            NrSuchvorlage->setListField(QStringLiteral("Suchname"));
            NrSuchvorlage->setBoundColumn(QStringLiteral("SQLBefehl"));
            NrSuchvorlage->setRowSource(Data2);
        });
        if (!liste.SpaltenNeuAufbau) SuchvorlagenLaden();
    } else {
        NrSuchvorlage->hide();
    }
    // Comes after the last change to the hidden states above; otherwise the label of a hidden
    // NrSuchvorlage would remain on the panel.
    beschriftungenZeigen();

    // The first query runs only now, so that it already sees the restored check boxes and option
    // sets.
    DatenSelektieren();

    vb::SchrittUebergehen([&] {
        QPalette p = SSDBData1->palette();
        // A colour value of 0 means none is set, and the palette's own colour stays.
        if (o.VideoleisteFarbeHintergrund) p.setColor(QPalette::Window, ui::VbFarbe(o.VideoleisteFarbeHintergrund));
        if (o.VideoleisteFarbeText) p.setColor(QPalette::WindowText, ui::VbFarbe(o.VideoleisteFarbeText));
        SSDBData1->setPalette(p);
    });
    if (!o.VariableFontGröße) vb::SchrittUebergehen([&] { SchriftAnpassen(this); });

    // the command band
    vb::SchrittUebergehen([&] {
        clsMenuBar::BaenderAnlegen(*ActiveBar21);
        Werkzeugband = ActiveBar21->BandNamens(QStringLiteral("mitb"));
        if (Werkzeugband) Werkzeugband->setCaption(QStringLiteral(" Funktionsleiste"));
        // The file name must be settled before theBar reads it. Form_Unload later saves the layout
        // under the same name.
        if (liste.Listenart == listenart::Kundenliste)
            liste.Symbolleistendatei = QStringLiteral("Menu") + liste.Listenname + QStringLiteral("V12.cb2");
        if (!Menuleiste) Menuleiste = std::make_unique<clsMenuBar>();
        Menuleiste->theBar(ActiveBar21, liste.Symbolleistendatei, Menudefinition());
        // Fetched again so that the pointer names the band as it stands after the builder has run,
        // not the one found before.
        Werkzeugband = ActiveBar21->BandNamens(QStringLiteral("mitb"));
        // the builder passes clicks on to the window's handler it found
    });
    // Needs the finished band, so it follows the menu set-up.
    WerkzeugeSchalten(false);
    ui::MousePointerSetzen(ui::vbDefault);
}

// Entries are separated by '|' and their fields by ';': name, caption, picture, tip and shortcut.
// An empty entry marks a group break, so Kundenliste yields
// Drucken|DruckenTabelle||Suchen|Export|EMail||Schließen, each with its fields. The names are also
// lookup keys: Form_KeyPress finds "Schließen" by name, and Form_Unload finds "Suchen" and
// "Belegdruck". Renaming one here means changing it there too.
QString StammTabellen::Menudefinition() const {
    using namespace listenart;
    const int16_t a = liste.Listenart;
    auto bei = [&](std::initializer_list<int> arten) {
        for (int x : arten)
            if (x == a) return true;
        return false;
    };
    QString t;
    auto tool = [&](const char* e) { t += QString::fromUtf8(e) + u'|'; };
    auto trenn = [&] { t += u'|'; };
    if (a == Hochzaehlautomatik)
        tool("Hochzählen;&Hochzählen;Hochzählautomatik;Für die markierten Daten die Belegnummer hochzählen;Alt+H");
    if (a == Dauerbuchungen) tool("Buchen;&Buchen;BuchenMaske;Für die markierten Daten die Buchungen durchführen;Alt+B");
    if (bei({Hochzaehlautomatik, Dauerbuchungen})) {
        tool("Markieren ein;Markieren ein;MarkierenEin;Alle angezeigten Buchungen zur Bearbeitung markieren;");
        tool("Markieren aus;Markieren aus;MarkierenAus;Für alle markierten Buchungen die Markierung aufheben;");
        trenn();
    }
    if (a != Hochzaehlautomatik) {
        tool("Drucken;&Drucken;;Daten mit Reportdatei ausdrucken;Alt+D");
        tool("DruckenTabelle;Drucken&Tab;Drucken;Daten per Tabellendruck ausdrucken;Alt+T");
        trenn();
    }
    if (bei({Summensaldenliste, Budget, Sammelbeleg, Prognose, Buchungshistorie})) {
        tool("Jahr - 1;Jahr - 1;Pfeillinks;Das Auswertungsjahr um 1 Jahr reduzieren;");
        tool("Jahr + 1;Jahr + 1;Pfeilrechts;Das Auswertungsjahr um 1 Jahr erhöhen;");
        trenn();
    }
    if (a != Dauerbuchungen) tool("Suchen;Suche<F3>;;Datensuche aufrufen;F3");
    if (bei({Budget, Prognose, Kassenbericht})) tool("Grafik;&Grafik;Grafik;Die Auswertungsdaten als Geschäftsgrafik anzeigen;ALT+G");
    if (!bei({Hochzaehlautomatik, Dauerbuchungen})) tool("Export;&Export;Export;Allgemeinen Datenexport durchführen;Alt+E");
    if (a == Rechnungsliste) tool("Löschen;&Löschen;;Aktuell markierte Rechnungen löschen;Alt+L");
    if (bei({Kontenplan, Summensaldenliste, Budget, Prognose})) {
        trenn();
        tool("Kontoblatt;&Kontoblatt;;Kontoblatt für das aktuelle Konto anzeigen;Alt+K");
    }
    if (a == Journalliste) {
        trenn();
        // Alt+B is also the shortcut of "Buchen", but that tool exists only for Dauerbuchungen, so
        // the two never meet in one toolbar.
        tool("Belegdruck;&Belegdruck;Drucken;Den aktuellen Beleg als Einzel-Belegdruck ausgeben;Alt+B");
    }
    if (a == Kundenliste) tool("EMail;E-M&ail;Email;Eine E-Mail erstellen und versenden;Alt+A");
    trenn();
    t += QStringLiteral("Schließen;;;Arbeitsfenster schließen");
    return t;
}

// The first activation only places the focus and marks the window ready. Later ones switch the
// visible grid back on, if Form_Deactivate had switched one off, after pending events have been
// handled.
void StammTabellen::Form_Activate() {
    if (!liste.FensterBereit) {
        m_aktiv = true;
        // isVisibleTo asks whether the grid would be seen once this window is shown, so the choice
        // does not depend on the window already being on screen.
        if (TDBGrid1->isVisibleTo(this)) TDBGrid1->setFocus();
        else TDBGrid2->setFocus();
    } else if (GridAnzeigeAus) {
        ui::DoEvents();
        if (TDBGrid1->isVisibleTo(this)) TDBGrid1->Layoutschalter = 1;
        if (TDBGrid2->isVisibleTo(this)) TDBGrid2->Layoutschalter = 1;
        GridAnzeigeAus = false;
    }
    liste.FensterBereit = true;
}

// Only a grid that is switched on is touched. A second call in a row therefore finds nothing to do
// and leaves GridAnzeigeAus set for the next activation.
void StammTabellen::Form_Deactivate() {
    for (ui::TDBGrid* g : {TDBGrid1, TDBGrid2}) {
        if (g->Layoutschalter) {
            g->Layoutschalter = 0;
            GridAnzeigeAus = true;
        }
    }
}

bool StammTabellen::event(QEvent* e) {
    // Before the first activation a deactivation is ignored, since Form_Activate would then take
    // its first-time branch and not switch the grids on again. The event still goes on to the base
    // class.
    if (e->type() == QEvent::WindowDeactivate && liste.FensterBereit) Form_Deactivate();
    return ui::Arbeitsfenster::event(e);
}

// Handles the window's keys on the press, before the focused control gets them, and sets KeyCode
// to 0 to mark them as used. VorschauTaste records the key so that a grid does not act again on
// its release. While a command runs, the key is left alone.
void StammTabellen::Form_KeyDown(int& KeyCode, int Shift) {
    if (m_befehl) return;
    if (KeyCode == ui::vbKeyF1) {
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        return;
    }
    if (KeyCode == ui::vbKeyEscape) {
        // Recorded before the call because Escape can start the closing of this window; after
        // Form_KeyPress no member is touched any more.
        VorschauTaste = KeyCode;
        int taste = 27;
        Form_KeyPress(taste);
        KeyCode = 0;
        return;
    }
    const bool strg = Shift & ui::vbCtrlMask;
    if (KeyCode == ui::vbKeyF2 || KeyCode == ui::vbKeyF5 || KeyCode == ui::vbKeyF11 ||
        (strg && (KeyCode == 'R' || (KeyCode == 'K' && (Shift & ui::vbShiftMask))))) {
        VorschauTaste = KeyCode;
        Form_KeyUp(KeyCode, Shift);
        KeyCode = 0;
    }
}

// Escape runs the same handler as a click on "Schließen", so both ways of closing behave alike.
// Until Form_Load has created the band, Escape does nothing.
void StammTabellen::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii != 27 || !Werkzeugband) return;
    if (ui::Tool* t = Werkzeugband->ToolNamens(QStringLiteral("Schließen"))) ActiveBar21_ToolClick(*t);
}

void StammTabellen::Form_KeyUp(int& KeyCode, int Shift) {
    if (m_befehl) return;
    const bool strg = Shift & ui::vbCtrlMask;
    if (KeyCode == ui::vbKeyF2) {
        // A QPointer turns null if the focused widget is deleted while the calculator is open, so
        // the focus is given back only to a widget that still exists.
        QPointer<QWidget> vorher = QApplication::focusWidget();
        if (RechnerAufrufen) RechnerAufrufen(false);
        if (vorher) vorher->setFocus();
        ui::DoEvents();
        KeyCode = 0;
    } else if (KeyCode == ui::vbKeyF5) {
        dao::Recordset rs = Data1->Recordset();
        // Stays false unless the step gets as far as the assignment, so F5 opens the search list
        // only when rows are known to exist.
        bool zeilen = false;
        vb::SchrittUebergehen([&] { zeilen = rs.istOffen() && rs.RecordCount() > 0; });
        if (zeilen && !liste.Schluesselfeld.isEmpty() && !m_leer) {
            vb::SchrittUebergehen([&] {
                vb::Variant wert;
                vb::SchrittUebergehen([&] { wert = rs.Fields(liste.Schluesselfeld).Value(); });
                SuchlisteF5Angaben a;
                a.RecSet = rs;
                a.SuchFeld = liste.Schluesselfeld;
                a.SQLText = liste.Grundabfrage;
                a.ft = C1Elastic2->font();
                a.VorgabeSuchRec = wert;
                a.AufrufSuchVorgabe = liste.Auswahlbedingung;
                a.Videofeld = liste.Schnellsuchfeld;
                a.StammArt = liste.Suchlistenart;
                const dao::Lesezeichen lz = SuchlisteF5Aufrufen(a);
                // The bookmark is raw bytes, so it is kept as hex text with two characters per
                // byte; an empty result is stored as Null. The move below uses the raw bytes, not
                // this text.
                SuchBookmark = lz.isEmpty() ? vb::Variant::Null() : vb::Variant(QString::fromLatin1(lz.toHex()));
                if (!lz.isEmpty()) {
                    // Existing row marks are cleared before the move, so they do not remain beside
                    // the record just found. An empty bookmark leaves both marks and position
                    // unchanged.
                    if (TDBGrid1->SelBookmarks().Count() > 0) TDBGrid1->SelBookmarks().Clear();
                    Data1->BookmarkSetzen(lz);
                }
            });
            KeyCode = 0;
            TDBGrid1->setFocus();
        }
    } else if (KeyCode == ui::vbKeyF11) {
        NaechstesFensterAktivieren(this);
    } else if (KeyCode == 'K' && strg && (Shift & ui::vbShiftMask)) {
        KontextmenueAnzeigen();
    } else if (KeyCode == 'R' && strg) {
        DatenSelektieren();
    }
}

// Cancelling comes first, so a refused close saves nothing and changes no tool. Otherwise the
// tools are enabled, then the choices and the toolbar layout are stored.
void StammTabellen::Form_Unload(bool& cancel) {
    // not while a command of the window runs (it yields to the message loop)
    cancel = m_befehl;
    if (cancel) return;
    // QueryUnload: the tools as they are saved with the layout
    dao::Recordset rs = Data1->Recordset();
    // Starts as true, so a recordset whose state cannot be read counts as empty. All tools are
    // then enabled, which keeps a disabled state caused by an empty list out of the saved layout.
    bool leer = true;
    vb::SchrittUebergehen([&] { leer = !rs.istOffen() || rs.RecordCount() == 0; });
    if (leer) WerkzeugeSchalten(true);
    if (Werkzeugband) {
        for (const char* n : {"Suchen", "Belegdruck"})
            if (ui::Tool* t = Werkzeugband->ToolNamens(QString::fromUtf8(n))) t->setEnabled(true);
    }

    // Hidden boxes and option sets are not in use for this kind, so their values are not written
    // over the stored ones.
    for (ui::Kontrollkaestchen* k : Mh3dCheck1)
        if (!k->isHidden() && !k->tag().isEmpty()) EinstellungSchreiben(k->tag().mid(1), QString::number(k->Value()));
    for (ui::Optionsgruppe* g : SSDBOptSet1)
        if (!g->isHidden() && g->tag().contains(u'|'))
            EinstellungSchreiben(g->tag().section(u'|', 1), QString::number(g->Value()));
    using namespace listenart;
    const int16_t a = liste.Listenart;
    // The list kind is part of the key, so each evaluation remembers its own period. For kind 911
    // and months 1 to 12, "KontenAuswertung911" receives "1,12".
    if (a == Summensaldenliste || a == Budget || a == Sammelbeleg || a == Prognose)
        EinstellungSchreiben(QStringLiteral("KontenAuswertung") + QString::number(a),
                             QString::number(liste.VonMonat) + u',' + QString::number(liste.BisMonat));
    if (a == Prognose) EinstellungSchreiben(QStringLiteral("PrognoseJahre"), vb::CStr(AnzJahre->Value()));
    // The layout is left unsaved while this option is set, so changes to the toolbar then last
    // only as long as the window.
    if (!Optionen().IconFensterFixierenAktuell)
        vb::SchrittUebergehen([&] { ActiveBar21->LayoutSpeichern(Programmverzeichnis + liste.Symbolleistendatei); });
    Hilfetext(QString());
}
