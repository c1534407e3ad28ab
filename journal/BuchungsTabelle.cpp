// The journal window: its controls, loading, activation, closing and help.

#include "journal/BuchungsTabelle.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Zeitraum.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "journal/Journalabfrage.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Einrichtung.h"

namespace {

// The QPointer turns null by itself when the window is deleted, so a closed window is not mistaken
// for an open one.
QPointer<BuchungsTabelle>& instanz() {
    static QPointer<BuchungsTabelle> fenster;
    return fenster;
}

// Entries are divided by | and their fields by semicolons. The first field is the name under which
// code finds a tool: Form_Load looks up Korrektur to show or hide it, so a renamed entry would no
// longer be reached there.
const QString Menudefinition = QStringLiteral(
    "Neu;Neu<F9>;;Neuen Datensatz eingeben;F9|Ändern;Änd&ern;;Aktuelle Buchung ändern;Alt+E|Korrektur;&Löschen;Löschen;"
    "Aktuelle Buchung löschen;Alt+L|Historie;&Historie;Historie;Für die aktuelle Buchung die Historie anzeigen;Alt+H||"
    "Suchen;Suche<F3>;;Datensuche aufrufen;F3|Minusprüfung;&Prüfen;Prüfen;Prüfen auf eventuelle Minusbestände;Alt+P|"
    "Beleg+1;;PfeilUnten;Beleg-Nr mit nächster Buchung tauschen;|Beleg-1;;PfeilOben;Beleg-Nr mit vorheriger Buchung "
    "tauschen;|Belegdruck;&Belegdruck;Drucken;Den aktuellen Beleg als Einzel-Belegdruck ausgeben;Alt+B,F8|Kassenbuch;"
    "Kassenbuch;;Kassenbuch für das Finanzkonto ausgeben;F6|Optionen;&Optionen;;Buchungsoptionen einstellen;Alt+O||"
    "Schließen;;;Arbeitsfenster schließen");

// The design's places in twips: the client area and, per panel, its children.
constexpr double EntwurfBreite = 8940, EntwurfHoehe = 5772;

// Turns a place in twips into fractions of its reference area. The grid at 60, 720 with 8772 by
// 3312 in 8940 by 5772 becomes about 0.007, 0.125, 0.981 and 0.574.
QRectF anteil(double links, double oben, double breite, double hoehe, double bezugB, double bezugH) {
    return QRectF(links / bezugB, oben / bezugH, breite / bezugB, hoehe / bezugH);
}

// Mouse releases of the panels and moves over the navigator reach the window.
class Mausweiche : public QObject {
public:
    std::function<bool(QObject*, QMouseEvent*)> weiter;
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if ((e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseMove) && weiter)
            weiter(o, static_cast<QMouseEvent*>(e));
        // The result of weiter is ignored and the event passes on, so the watched control still
        // handles its own mouse input.
        return false;
    }
};

// A key that the window wants for its grid rather than for a toolbar
// shortcut: accepting the override hands the key to the focused control.
class Kuerzelvorrang : public QObject {
public:
    std::function<bool(const QKeyEvent&)> vorrang;
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride || !vorrang || !vorrang(*static_cast<QKeyEvent*>(e))) return false;
        e->accept();
        return true;
    }
};

}  // namespace

// Creates the window on the first call and again after it was closed. The constructor builds and
// connects the controls; the data follow in Form_Load and Form_Activate.
BuchungsTabelle* BuchungsTabelle::Instanz() {
    if (!instanz()) instanz() = new BuchungsTabelle();
    return instanz();
}

// Unlike Instanz this creates nothing: it returns null while no window exists, so callers have to
// check the result.
BuchungsTabelle* BuchungsTabelle::offeneInstanz() { return instanz(); }

BuchungsTabelle::BuchungsTabelle(QWidget* parent) : ui::Arbeitsfenster(QStringLiteral("BuchungsTabelle"), parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    KeyPreview = true;
    HelpContextID = 115;
    // The order matters: ereignisseVerbinden dereferences the controls that steuerelementeAnlegen
    // creates.
    steuerelementeAnlegen();
    ereignisseVerbinden();
    werkzeugeEinrichten();
}

BuchungsTabelle::~BuchungsTabelle() {
    // The focus moves while the controls go: not to this half-destroyed window.
    disconnect(m_fokusVerbindung);
    // Cleared here so that offeneInstanz already returns null while the base classes are still
    // being destroyed. The comparison keeps a second window from clearing the entry of the first.
    if (instanz() == this) instanz() = nullptr;
}

// Chosen anew on each call, so the result follows a change of Direktverbindung. Recordsets opened
// earlier stay with the database they came from.
dao::Database& BuchungsTabelle::datenbank() {
    MandantZustand& m = AktiverMandant();
    return m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
}

QString BuchungsTabelle::Finanzkontonummer() const { return Finanzkonto ? Finanzkonto->BoundText() : QString(); }

void BuchungsTabelle::FreienBereichSetzen(double von, double bis) {
    FreierBereichVon = von;
    FreierBereichBis = bis;
}

void BuchungsTabelle::steuerelementeAnlegen() {
    auto* lage = new QVBoxLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    // The toolbar control draws its bands on a main window of its own.
    m_leistenhost = new QMainWindow(this);
    // A QMainWindow makes itself a top-level window even when it has a parent; resetting the flags
    // embeds it in this window's layout.
    m_leistenhost->setWindowFlags(Qt::Widget);
    lage->addWidget(m_leistenhost);
    for (int i = 0; i < 4; ++i) {
        // Only panel 0 starts with a parent. Panels 1 to 3 belong to nobody until they are moved
        // into panel 0 below, which then deletes them along with itself.
        ElasticOne1[static_cast<size_t>(i)] = new ui::ElastischesFeld(i == 0 ? static_cast<QWidget*>(m_leistenhost) : nullptr);
        ElasticOne1[static_cast<size_t>(i)]->setObjectName(QStringLiteral("ElasticOne1_%1").arg(i));
    }
    ui::ElastischesFeld* p0 = ElasticOne1[0];
    m_leistenhost->setCentralWidget(p0);
    for (int i = 1; i < 4; ++i) ElasticOne1[static_cast<size_t>(i)]->setParent(p0);
    ElasticOne1[1]->setCaption(QStringLiteral("Finanzkonto"));
    ElasticOne1[2]->setCaption(QStringLiteral("Zeitraum / Vorbestand"));
    ElasticOne1[3]->setCaption(QStringLiteral("Beleg &hochzählen"));
    for (ui::ElastischesFeld* f : ElasticOne1) f->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);

    Data1 = new ui::Datensteuerung(this);
    // Form_Activate shows which control each one feeds: 0 the Finanzkonto combo, 1 and 2 the lists
    // Konto[1] and Konto[2], 3 and 4 the lists Vorlage[0] and Vorlage[1].
    for (auto& d : Data2) d = new ui::Datensteuerung(this);

    TDBGrid1 = new ui::TDBGrid(p0);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setZaehlungNachAnzeige(true);
    SSDBData1 = new ui::Navigator(p0);
    // Without tracking, Qt reports mouse moves only while a button is held down, and
    // SSDBData1_MouseMove would not hear of plain hovering.
    SSDBData1->setMouseTracking(true);
    Info = new QLabel(p0);
    Info->setToolTip(QStringLiteral("Aktueller Mandant und aktuelles Buchungsjahr"));
    InfoBuchung = new QLabel(p0);
    InfoBuchung->setToolTip(QStringLiteral("Info über die aktuelle Buchung"));
    InfoBuchung->setWordWrap(true);
    TKonto = new ui::TDBGrid(p0);
    TKonto->setObjectName(QStringLiteral("TKonto"));

    Finanzkonto = new ui::TDBCombo(ElasticOne1[1]);
    Finanzkonto->setToolTip(QStringLiteral("Anzuzeigendes Finanzkonto auswählen"));
    Finanzkonto->setLimitToList(true);
    Zeitraum = new ui::TDBCombo(ElasticOne1[2]);
    Zeitraum->setToolTip(QStringLiteral("Anzeigezeitraum auswählen"));
    Vorbestand = new ui::Zahlenfeld(ElasticOne1[2]);
    Vorbestand->setToolTip(QStringLiteral("Vorbestand des gewählten Finanzkontos zum gewählten Zeitraum"));
    Vorbestand->setReadOnly(true);
    Beleghoch = new ui::TDBCombo(ElasticOne1[3]);
    Beleghoch->setToolTip(QStringLiteral("Einstellung ob und aus welchem Kreislauf die Beleg-Nr hochgezählt werden soll"));
    VorlagenAnzeige = new ui::Kontrollkaestchen(QStringLiteral("Vorlagen-Nr anzeigen"), ElasticOne1[3]);
    VorlagenAnzeige->setToolTip(QStringLiteral("Tabellenspalte Vorlagen-Nr ein/ausblenden"));
    TabellenFormAnzeige = new ui::Kontrollkaestchen(QStringLiteral("Aufbau ähnlich Datev"), ElasticOne1[3]);
    TabellenFormAnzeige->setToolTip(QStringLiteral("Tabellenaufbau ähnlich Datev"));
    // Three states match the values 0 to 2 that Form_Load reads from the settings for both boxes.
    TabellenFormAnzeige->setTristate(true);
    VorlagenAnzeige->setTristate(true);

    // The lists and cell editors show only at the grid's current cell.
    for (int i = 1; i <= 2; ++i) {
        // Konto counts from 1, while Vorlage and TDBNumber1 count from 0. The handlers connected
        // in ereignisseVerbinden receive these same indices.
        Konto[static_cast<size_t>(i)] = new ui::TDBDropDown(p0);
        Konto[static_cast<size_t>(i)]->hide();
    }
    for (auto& v : Vorlage) {
        v = new ui::TDBDropDown(p0);
        v->hide();
    }
    TDBDate1 = new ui::Datumsfeld(p0);
    TDBDate1->setToolTip(QStringLiteral("Belegdatum"));
    TDBDate1->hide();
    for (size_t i = 0; i < 2; ++i) {
        TDBNumber1[i] = new ui::Zahlenfeld(p0);
        TDBNumber1[i]->setToolTip(i == 0 ? QStringLiteral("Einnahmebetrag") : QStringLiteral("Ausgabebetrag"));
        TDBNumber1[i]->hide();
    }

    // The design's layout, kept in proportion by the panels.
    const double B = EntwurfBreite, H = EntwurfHoehe;
    // One pixel for ten twips of the 8940 by 5772 design, so the panel has the design's
    // proportions when its children are placed.
    p0->resize(894, 577);
    p0->Anordnen(ElasticOne1[1], anteil(60, 60, 4452, 612, B, H));
    p0->Anordnen(ElasticOne1[2], anteil(4620, 60, 4212, 612, B, H));
    p0->Anordnen(TDBGrid1, anteil(60, 720, 8772, 3312, B, H));
    p0->Anordnen(SSDBData1, anteil(60, 4080, 5160, 444, B, H));
    p0->Anordnen(Info, anteil(5280, 4080, 1020, 444, B, H));
    p0->Anordnen(InfoBuchung, anteil(6360, 4080, 2460, 444, B, H));
    p0->Anordnen(ElasticOne1[3], anteil(60, 4530, 2592, 1170, B, H));
    p0->Anordnen(TKonto, anteil(2760, 4590, 6072, 1120, B, H));
    // Children of an inner panel are measured against that panel, not the window: 4272 of 4452
    // gives Finanzkonto about 96 percent of the panel's width. If a panel's size in the block
    // above changes, the reference size here has to change with it.
    ElasticOne1[1]->Anordnen(Finanzkonto, anteil(60, 240, 4272, 312, 4452, 612));
    ElasticOne1[2]->Anordnen(Zeitraum, anteil(120, 240, 2052, 312, 4212, 612));
    ElasticOne1[2]->Anordnen(Vorbestand, anteil(2280, 180, 1860, 396, 4212, 612));
    ElasticOne1[3]->Anordnen(Beleghoch, anteil(60, 240, 2352, 312, 2592, 1170));
    ElasticOne1[3]->Anordnen(VorlagenAnzeige, anteil(60, 600, 1956, 300, 2592, 1170));
    ElasticOne1[3]->Anordnen(TabellenFormAnzeige, anteil(60, 840, 1956, 300, 2592, 1170));

    // The bar attaches to the inner main window, whose centre is panel 0. It gets its tools only
    // in Form_Load.
    ActiveBar21 = new ui::Befehlsleiste(m_leistenhost, QStringLiteral("ActiveBar21"));
    resize(900, 640);
}

void BuchungsTabelle::ereignisseVerbinden() {
    // First, so that the data control stands on the grid's row before the
    // window's own handlers of the row change run.
    journalquelleVerbinden();
    for (int i = 0; i < 4; ++i) ElasticOne1[static_cast<size_t>(i)]->Resize = [this, i] { ElasticOne1_ResizeChildren(i); };
    auto* maus = new Mausweiche(this);
    maus->weiter = [this](QObject* o, QMouseEvent* e) {
        // Button numbers as in Visual Basic: 1 left, 2 right, 4 middle. Any other button counts as
        // left.
        const int knopf = e->button() == Qt::RightButton ? 2 : e->button() == Qt::MiddleButton ? 4 : 1;
        const QPoint p = e->position().toPoint();
        const double x = ui::PixelZuTwipsX(p.x()), y = ui::PixelZuTwipsY(p.y());
        // Moves matter only over the navigator and releases only over the four panels. The filter
        // sits on all five controls, so the other combinations arrive here too and fall through
        // without effect.
        if (o == SSDBData1 && e->type() == QEvent::MouseMove) {
            SSDBData1_MouseMove(0, 0, x, y);
            return true;
        }
        for (int i = 0; i < 4; ++i)
            if (o == ElasticOne1[static_cast<size_t>(i)] && e->type() == QEvent::MouseButtonRelease)
                ElasticOne1_MouseUp(i, knopf, 0, x, y);
        return true;
    };
    for (ui::ElastischesFeld* f : ElasticOne1) f->installEventFilter(maus);
    SSDBData1->installEventFilter(maus);

    // Several of these signals pass arguments by reference so that the handler can hand back a
    // value, a changed key or a refusal. That works because sender and receiver live in the same
    // thread and the slot runs directly inside the signal; a queued connection would break it.
    connect(TDBGrid1, &ui::TDBGrid::UnboundColumnFetch, this,
            [this](const ui::GridLesezeichen& lz, int col, vb::Variant& wert) { TDBGrid1_UnboundColumnFetch(lz, col, wert); });
    connect(TDBGrid1, &ui::TDBGrid::FetchScrollTips, this,
            [this](int split, int col, const ui::GridLesezeichen& lz, int balken, QString& tipp, ui::Style&) {
                TDBGrid1_FetchScrollTips(split, col, lz, balken, tipp);
            });
    connect(TDBGrid1, &ui::TDBGrid::ZeilenzahlBekannt, this, [this] { zeilenzahlBekannt(); });
    connect(TDBGrid1, &ui::TDBGrid::BeforeColUpdate, this,
            [this](int col, vb::Variant& alt, int& cancel) { TDBGrid1_BeforeColUpdate(col, alt, cancel); });
    connect(TDBGrid1, &ui::TDBGrid::Error, this, [this](int fehler, int& antwort) { TDBGrid1_Error(fehler, antwort); });
    connect(TDBGrid1, &ui::TDBGrid::AfterColUpdate, this, [this](int col) { TDBGrid1_AfterColUpdate(col); });
    connect(TDBGrid1, &ui::TDBGrid::KeyDown, this, [this](int& k, int s) { TDBGrid1_KeyDown(k, s); });
    connect(TDBGrid1, &ui::TDBGrid::KeyPress, this, [this](int& k) { TDBGrid1_KeyPress(k); });
    connect(TDBGrid1, &ui::TDBGrid::KeyUp, this, [this](int& k, int s) { TDBGrid1_KeyUp(k, s); });
    connect(TDBGrid1, &ui::TDBGrid::DblClick, this, [this] { TDBGrid1_DblClick(); });
    connect(TDBGrid1, &ui::TDBGrid::RowColChange, this, [this](const ui::GridLesezeichen&, int) { TDBGrid1_RowColChange(); });
    connect(TDBGrid1, &ui::TDBGrid::Click, this, [this] { TDBGrid1_Click(); });
    connect(TDBGrid1, &ui::TDBGrid::ButtonClick, this, [this](int col) { TDBGrid1_ButtonClick(col); });
    connect(TDBGrid1, &ui::TDBGrid::SelChange, this, [this](int&) { TDBGrid1_SelChange(); });
    connect(TDBGrid1, &ui::TDBGrid::PostEvent, this, [this](int nr) { TDBGrid1_PostEvent(nr); });
    // The grid's focus from outside it, not between its view and its cell editors.
    m_fokusVerbindung = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* alt, QWidget* neu) {
        auto imRaster = [this](QWidget* w) { return w && (w == TDBGrid1 || TDBGrid1->isAncestorOf(w)); };
        // Moving from the grid's view to a cell editor does not count, as both lie inside the
        // grid. When the application regains focus, alt is null, so a grid that gets the focus
        // back counts as newly entered.
        if (imRaster(neu) && !imRaster(alt)) TDBGrid1_GotFocus();
    });
    TDBDate1->KeyDown = [this](int& k, int s) { TDBDate1_KeyDown(k, s); };
    for (int i = 0; i < 2; ++i) TDBNumber1[static_cast<size_t>(i)]->KeyPress = [this, i](int& k) { TDBNumber1_KeyPress(i, k); };
    auto* kuerzel = new Kuerzelvorrang(this);
    kuerzel->vorrang = [this](const QKeyEvent& e) { return rasterVorKuerzel(e); };
    // Installed on the application because the override event goes to whichever widget has the
    // focus, often a cell editor inside the grid. The filter therefore sees the events of every
    // window, and rasterVorKuerzel has to decline keys not meant for this grid.
    qApp->installEventFilter(kuerzel);

    TabellenFormAnzeige->Click = [this] { TabellenFormAnzeige_Click(); };
    VorlagenAnzeige->Click = [this] { VorlagenAnzeige_Click(); };
    // The Click callbacks do not report focus, so the window watches both boxes itself;
    // eventFilter passes their FocusIn on.
    TabellenFormAnzeige->installEventFilter(this);
    VorlagenAnzeige->installEventFilter(this);

    connect(Finanzkonto, &ui::TDBCombo::GotFocus, this, [this] { Finanzkonto_GotFocus(); });
    connect(Finanzkonto, &ui::TDBCombo::ItemChange, this, [this] { Finanzkonto_ItemChange(); });
    connect(Finanzkonto, &ui::TDBCombo::NotInList, this, [this](QString&, int&) { Finanzkonto_NotInList(); });
    connect(Finanzkonto, &ui::TDBCombo::KeyDown, this, [this](int& k, int s) { Finanzkonto_KeyDown(k, s); });
    connect(Finanzkonto, &ui::TDBCombo::HeadClick, this, [this](int c) { Finanzkonto_HeadClick(c); });
    connect(Finanzkonto, &ui::TDBCombo::ColResize, this, [this](int c, int& x) { Finanzkonto_ColResize(c, x); });
    connect(Finanzkonto->liste(), &ui::TDBGrid::MouseDown, this,
            [this](int b, int s, double x, double y) { Finanzkonto_MouseDown(b, s, x, y); });
    connect(Zeitraum, &ui::TDBCombo::GotFocus, this, [this] { Zeitraum_GotFocus(); });
    connect(Zeitraum, &ui::TDBCombo::ItemChange, this, [this] { Zeitraum_ItemChange(); });
    connect(Zeitraum, &ui::TDBCombo::KeyDown, this, [this](int& k, int s) { Zeitraum_KeyDown(k, s); });
    connect(Beleghoch, &ui::TDBCombo::GotFocus, this, [this] { Beleghoch_GotFocus(); });
    connect(Beleghoch, &ui::TDBCombo::ItemChange, this, [this] { Beleghoch_ItemChange(); });
    connect(Beleghoch, &ui::TDBCombo::KeyDown, this, [this](int& k, int s) { Beleghoch_KeyDown(k, s); });
    Beleghoch->zeile()->installEventFilter(this);
    // The index is captured by value, so both lists share one set of handlers and each call still
    // says which list it came from.
    for (int i = 1; i <= 2; ++i) {
        ui::TDBDropDown* k = Konto[static_cast<size_t>(i)];
        connect(k, &ui::TDBDropDown::DropDownOpen, this, [this, i] { Konto_DropDownOpen(i); });
        connect(k, &ui::TDBDropDown::RowChange, this, [this, i] { Konto_RowChange(i); });
        connect(k, &ui::TDBGrid::HeadClick, this, [this, i](int c) { Konto_HeadClick(i, c); });
        connect(k, &ui::TDBGrid::ColResize, this, [this, i](int c, int& x) { Konto_ColResize(i, c, x); });
        connect(k, &ui::TDBGrid::MouseDown, this, [this, i](int b, int s, double x, double y) { Konto_MouseDown(i, b, s, x, y); });
    }
    for (int i = 0; i < 2; ++i) {
        ui::TDBDropDown* v = Vorlage[static_cast<size_t>(i)];
        connect(v, &ui::TDBDropDown::DropDownOpen, this, [this, i] { Vorlage_DropDownOpen(i); });
        connect(v, &ui::TDBDropDown::RowChange, this, [this, i] { Vorlage_RowChange(i); });
        connect(v, &ui::TDBGrid::HeadClick, this, [this, i](int c) { Vorlage_HeadClick(i, c); });
        connect(v, &ui::TDBGrid::ColResize, this, [this, i](int c, int& x) { Vorlage_ColResize(i, c, x); });
        connect(v, &ui::TDBGrid::MouseDown, this, [this, i](int b, int s, double x, double y) { Vorlage_MouseDown(i, b, s, x, y); });
    }
}

bool BuchungsTabelle::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (o == TabellenFormAnzeige) TabellenFormAnzeige_GotFocus();
        if (o == VorlagenAnzeige) VorlagenAnzeige_GotFocus();
    }
    // zeile() is the watched object, not the combo itself, so a double click in the drop-down list
    // does not come through here.
    if (o == Beleghoch->zeile() && e->type() == QEvent::MouseButtonDblClick) Beleghoch_DblClick();
    // The base class decides whether the event is consumed; the handlers above only listen in.
    return ui::Arbeitsfenster::eventFilter(o, e);
}

// --- loading ---------------------------------------------------------------------

void BuchungsTabelle::Form_Load() {
    MandantZustand& m = AktiverMandant();
    ProgrammOptionen& o = Optionen();
    Sanduhr(true);
    // 1, 2: the booking pair is sized by its type; the panels in the program font.
    BuchungswerteLeeren(BuchungswerteAltNeu);
    for (ui::ElastischesFeld* f : ElasticOne1) {
        // Scaling is off while fonts and contents are set up. Near the end of Form_Load it is set
        // again from VariableFontGröße.
        f->setSchriftSkalieren(false);
        QFont schrift = f->font();
        schrift.setFamily(o.ProgrammSchrift.family());
        f->setFont(schrift);
    }
    // 3
    setWindowIcon(ui::BildLaden(Programmverzeichnis + QStringLiteral("Grafik/BuchenTabelle32.ico")));
    setCaption(QStringLiteral("Buchungstabelle ") + QString::number(m.AktuellesBuchungsjahr));
    // 4, 5
    JournalIndizesSicherstellen();
    // The Index property needs a recordset of table type, hence dbOpenTable. If opening or
    // indexing fails, the window still loads, but TabelleFeldEA is left unbound, as it is assigned
    // last.
    try {
        JournalTabelle = datenbank().OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        JournalTabelle.Index(QStringLiteral("Belegdatum"));
        TabelleFeldEA = JournalTabelle.Fields(QStringLiteral("EA"));
    } catch (const vb::Fehler&) {
    }
    // Opened only for a direct connection and only from DirektDatenbank. In all other cases
    // SplittTabelle stays unopened by this method, which is why Form_Unload asks istOffen before
    // closing.
    if (m.Direktverbindung) {
        try {
            SplittTabelle = m.DirektDatenbank.OpenRecordset(QStringLiteral("Splittbuchungen"), dao::dbOpenTable);
            SplittTabelle.Index(QStringLiteral("Buchen"));
        } catch (const vb::Fehler&) {
        }
    }
    // The free range starts as the whole fiscal year until FreienBereichSetzen narrows or moves
    // it.
    FreierBereichVon = m.GeschaeftsjahrBeginn;
    FreierBereichBis = m.GeschaeftsjahrEnde;
    // 6, 7
    zeitraumFuellen();
    ElasticOne1[2]->setCaption(QStringLiteral("Zeitraum ") + QString::number(m.AktuellesBuchungsjahr) +
                               QStringLiteral(" / Vorbestand"));
    // 8, 9
    belegkreislaeufeFuellen();
    // 10
    SaldenAnzeigen = o.KontenSaldoAnzeige;
    // 11
    finanzkontoEinrichten();
    // 12, 13
    tkontoEinrichten();
    Info->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    Info->setText(QStringLiteral("Mandant: ") + QString::number(m.AktiveMandantNr) + QStringLiteral("\nJahr: ") +
                  QString::number(m.AktuellesBuchungsjahr));
    // 14
    ZahlenfeldEinrichten(TDBNumber1[0], 5, true);
    ZahlenfeldEinrichten(TDBNumber1[1], 5, true);
    ZahlenfeldEinrichten(Vorbestand, 5, false);
    DatumsfeldEinrichten(TDBDate1, false, true);
    // 15
    const auto schalter = [](const char* schluessel) {
        // Accepts 0 to 2: a stored 5 becomes 2, a stored -1 becomes 0, and text that is no number
        // gives 0. Form_Unload writes the same keys back.
        bool ok = false;
        const int w = IniLesen({}, QStringLiteral("Buchungstabelle"), QString::fromLatin1(schluessel), QStringLiteral("0")).toInt(&ok);
        return ok ? std::clamp(w, 0, 2) : 0;
    };
    TabellenFormAnzeige->setValue(schalter("TabellenForm"));
    VorlagenAnzeige->setValue(schalter("VorlagenAnzeige"));
    // 16, 17: the journal itself is read on the first activation.
    TDBGrid1->ClearFields();
    // A comparison with NULL is never true in SQL, so this query returns no rows but does deliver
    // the fields. The grid's columns can thus be set up without reading the journal.
    journalOeffnen(QStringLiteral("LfdNr = NULL"));
    SSDBData1->setDatensteuerung(Data1);
    SSDBData1->setCaptionFeld(QStringLiteral("Buchungstext"));
    // 18
    TabellenaufbauEinrichten();
    // 19
    TDBGrid1->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowAddNew(false);
    // Runs after TabellenaufbauEinrichten, so it works on the columns as that call left them.
    // Together with the two switches above, the grid starts as a plain display in which whole rows
    // are highlighted and no visible cell takes the focus.
    for (int i = 0; i < TDBGrid1->Columns().Count(); ++i)
        if (TDBGrid1->Columns(i).Visible()) TDBGrid1->Columns(i).setAllowFocus(false);
    TDBGrid1->setMarqueeStyle(ui::dbgHighlightRow);
    // 21
    for (ui::ElastischesFeld* f : ElasticOne1) f->setSchriftSkalieren(o.VariableFontGröße);
    // The two ways exclude each other: either the panels scale their fonts with the window, or the
    // fonts are adapted once here.
    if (!o.VariableFontGröße) SchriftAnpassen(this);
    // 22 - 24
    Symbolleiste.theBar(ActiveBar21, SymbolleistenDatei, Menudefinition);
    // Can only be looked up once theBar has built the bar. Band and tool are both checked for
    // null, so a bar without them is left as it is.
    Symbolleistenband = ActiveBar21->BandNamens(QStringLiteral("mitb"));
    if (Symbolleistenband) {
        if (ui::Tool* t = Symbolleistenband->ToolNamens(QStringLiteral("Korrektur"))) t->setVisible(!o.LöschsperreStammdaten);
    }
    Symbolleiste.setKorrekturSperre(!o.LöschsperreStammdaten);
    ActiveBar21->ToolClick = [this](ui::Tool& t) { ActiveBar21_ToolClick(t); };
    // 25
    Sanduhr(false);
}

void BuchungsTabelle::zeitraumFuellen() {
    MandantZustand& m = AktiverMandant();
    int16_t code = 0;
    // ZeitraumListe also sets code, the default entry. It holds only when the client has no period
    // of its own between 0 and 17; the check below replaces it otherwise.
    const QStringList eintraege = ZeitraumListe(false, true, 0, code);
    m_zeitraumliste.ReDim(0, eintraege.size() - 1, 0, 0);
    for (int i = 0; i < eintraege.size(); ++i) m_zeitraumliste.SetValue(i, 0, vb::Variant(eintraege[i]));
    Zeitraum->setArray(&m_zeitraumliste);
    Zeitraum->setListField(QStringLiteral("0"));
    Zeitraum->setBoundColumn(QStringLiteral("0"));
    Zeitraum->setMaxDropDownItems(18);
    if (m.AktuellerZeitraum >= 0 && m.AktuellerZeitraum <= 17) code = m.AktuellerZeitraum;
    // Form_Unload stores this value back in AktuellerZeitraum, so the period is preselected when
    // the window is next opened.
    AnzeigeZeitraum = code;
    // The code doubles as the row number in the list, so the order of the entries must not be
    // changed.
    Zeitraum->setBookmark(ui::ArrayLesezeichen(code));
}

void BuchungsTabelle::belegkreislaeufeFuellen() {
    MandantZustand& m = AktiverMandant();
    BelegkreislaufVerwalten(false);
    // Row 0 stands for switched off and carries -1; rows 1 to 10 carry the circles 0 to 9. The
    // hidden column 2 is the bound one, so the combo's value is the circle number and not the row.
    BelegkreislaufListe.ReDim(0, 10, 0, 2);
    BelegkreislaufListe.SetValue(0, 0, vb::Variant(QStringLiteral("ausgeschaltet")));
    BelegkreislaufListe.SetValue(0, 1, vb::Variant(QString()));
    BelegkreislaufListe.SetValue(0, 2, vb::Variant(int32_t(-1)));
    for (int n = 1; n <= 10; ++n) {
        BelegkreislaufListe.SetValue(n, 0, vb::Variant(QStringLiteral("aus Kreislauf ") + QString::number(n - 1)));
        BelegkreislaufListe.SetValue(n, 1, vb::Variant(Belegkreislaeufe[static_cast<size_t>(n - 1)]));
        BelegkreislaufListe.SetValue(n, 2, vb::Variant(int32_t(n - 1)));
    }
    Beleghoch->setArray(&BelegkreislaufListe);
    Beleghoch->Columns(0).setCaption(QStringLiteral("Einstellung"));
    Beleghoch->Columns(1).setCaption(QStringLiteral("Aktueller Wert"));
    Beleghoch->Columns(2).setCaption(QStringLiteral("Wert"));
    Beleghoch->Columns(2).setVisible(false);
    Beleghoch->setListField(QStringLiteral("0"));
    Beleghoch->setBoundColumn(QStringLiteral("2"));
    Beleghoch->Refresh();
    // Circle 3 selects row 4, and a stored 12 is limited to 9 and selects row 10. With Beleghoch
    // off, row 0 is chosen whatever circle is stored.
    Beleghoch->setBookmark(ui::ArrayLesezeichen(m.Beleghoch ? std::clamp<int>(m.AktuellerBelegkreislauf, 0, 9) + 1 : 0));
}

void BuchungsTabelle::tkontoEinrichten() {
    MandantZustand& m = AktiverMandant();
    // Three rows by five columns: column 0 holds the row labels, columns 1 and 2 debit and credit
    // of the first account, columns 3 and 4 those of the second. The amounts stay unset here.
    TKontoWerte.ReDim(0, 2, 0, 4);
    TKontoWerte.SetValue(0, 0, vb::Variant(QStringLiteral("Vorsaldo")));
    TKontoWerte.SetValue(1, 0, vb::Variant(QStringLiteral("Buchung")));
    TKontoWerte.SetValue(2, 0, vb::Variant(QStringLiteral("Neusaldo")));
    for (int c = 1; c <= 4; ++c) TKontoWerte.SetDefaultColumnType(c, ui::XTYPE_CURRENCY);
    TKonto->setArray(&TKontoWerte);
    TKonto->setAllowUpdate(false);
    TKonto->setRecordSelectors(false);
    while (TKonto->Splits().Count() < 3) TKonto->Splits().Add(TKonto->Splits().Count());
    // The loop above only adds the splits that are lacking; these three captions need all of them
    // to exist.
    TKonto->Splits()(0).Caption = QStringLiteral(" ");
    TKonto->Splits()(1).Caption = QStringLiteral("Finanz-Kto:");
    TKonto->Splits()(2).Caption = QStringLiteral("Geg-Kto:");
    const char* koepfe[] = {"", "Soll", "Haben", "Soll", "Haben"};
    // Limited by the grid's own column count and by the five headings in koepfe, so neither is
    // read past its end.
    for (int c = 0; c < TKonto->Columns().Count() && c < 5; ++c) {
        ui::Column& s = TKonto->Columns(c);
        s.setCaption(c == 0 ? QString::number(m.AktuellesBuchungsjahr) : QString::fromLatin1(koepfe[c]));
        if (c > 0) {
            s.setNumberFormat(m.Zahlenformate[2]);
            s.setAlignment(ui::dbgRight);
        }
    }
}

// --- activation, closing, keys ---------------------------------------------------

void BuchungsTabelle::Form_Activate() {
    // The first activation loads the journal and ends there. Each later one takes the path below,
    // which rereads only the selection lists.
    if (!FensterBereit) {
        FensterBereit = true;
        JournalLaden();
        return;
    }
    // Accounts and templates may have changed in another window meanwhile;
    // the journal itself stays as it is.
    Finanzkonto->HoldFields();
    // Remembered before the refresh, since rereading the accounts can move the combo off its
    // entry; the number is put back right after.
    GemerkterWert = vb::Variant(Finanzkontonummer());
    Data2[0]->Refresh();
    FensterBereit = false;  // putting the value back is no choice of the user
    Finanzkonto->setBoundText(vb::CStr(GemerkterWert));
    // Lists that were not loaded yet need no refresh, as they will read current data when they are
    // first filled.
    if (AuswahllistenGeladen) {
        const std::array<std::pair<ui::TDBGrid*, ui::Datensteuerung*>, 4> listen{
            {{Konto[1], Data2[1]}, {Vorlage[0], Data2[3]}, {Konto[2], Data2[2]}, {Vorlage[1], Data2[4]}}};
        // HoldFields comes before Refresh, as for Finanzkonto above, so it is already in force
        // when the data are read again.
        for (const auto& [liste, daten] : listen) {
            liste->HoldFields();
            daten->Refresh();
        }
    }
    FensterBereit = true;
}

void BuchungsTabelle::Form_QueryUnload() {
    // An entry is cancelled without asking: its placeholder goes, nothing
    // is posted. The layout then holds every tool.
    if (Eingabemodus || NeueBuchung) {
        // The flag goes down before Abbruch, so changes made while cancelling are marked as not
        // coming from the user, as in Form_Activate.
        FensterBereit = false;
        Abbruch(nullptr);
    }
    WerkzeugeFreigeben(true);
}

void BuchungsTabelle::Form_Unload(bool& cancel) {
    (void)cancel;
    // Has to run first: it ends an open entry while the recordsets are still open, and it releases
    // the tools before the layout is saved below. cancel is left untouched, so closing is not
    // refused here.
    Form_QueryUnload();
    MandantZustand& m = AktiverMandant();
    // These values are what the next opening starts from: zeitraumFuellen reads the period, and
    // Form_Load reads the two switches.
    m.AktuellerZeitraum = AnzeigeZeitraum;
    IniSchreiben({}, QStringLiteral("Buchungstabelle"), QStringLiteral("TabellenForm"),
                 vb::Variant(int32_t(TabellenFormAnzeige->Value())));
    IniSchreiben({}, QStringLiteral("Buchungstabelle"), QStringLiteral("VorlagenAnzeige"),
                 vb::Variant(int32_t(VorlagenAnzeige->Value())));
    EinstellungSchreiben(QStringLiteral("AktuellesFinanzkonto"), Finanzkontonummer());
    FensterBereit = false;
    Bestaende.Leeren();
    for (dao::Recordset* rs : {&BestandsKlon, &JournalTabelle, &SplittTabelle}) {
        // Each recordset has its own try, so a failing Close does not keep the others open. The
        // assignment after it drops the handle even when Close failed.
        try {
            if (rs->istOffen()) rs->Close();
        } catch (const vb::Fehler&) {
        }
        *rs = dao::Recordset();
    }
    // Saved only while the toolbars are not fixed, under the file name that Form_Load gives to
    // theBar.
    if (!Optionen().IconFensterFixierenAktuell) ActiveBar21->LayoutSpeichern(Programmverzeichnis + SymbolleistenDatei);
    Hilfetext(QString());
}
