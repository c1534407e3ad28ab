/*
 * Shows the result of a booking check for one year in three tabbed grids: monthly totals, single
 * bookings and single accounts. Lauf does the checking and owns the result tables; each grid is
 * bound to its table and rebound when Lauf calls back through TabelleAnzeigen. Changing the year
 * clears the ErgebnisVorhanden flags, and selecting a tab without a result starts a run. A run
 * serves the message loop, so clicks, keys and even closing can arrive in the middle of it. That
 * is why handlers test Lauf.PruefungLaeuft and why QPointer guards are checked after calls that
 * may outlive the window.
 */
#include "maintenance/BuchungsPruefung.h"

#include <QDate>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QFontMetrics>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Fensterhilfen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/Hauptfensterdienste.h"
#include "platform/report/Wert.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Register.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportDaten.h"
#include "reports/ReportVariablen.h"

namespace {

const QChar CR(13);
const QString CRLF = QStringLiteral("\r\n");

// Shared by Instanz and offeneInstanz. The window deletes itself on closing, which turns the
// QPointer null, so the next Instanz call builds a fresh window instead of returning a dangling
// pointer.
QPointer<BuchungsPrüfung>& instanz() {
    static QPointer<BuchungsPrüfung> i;
    return i;
}

// A missing picture or an error while looking for it yields an empty icon, so a lost image file
// does not keep the window from loading.
QIcon bild(const QString& name) {
    try {
        const QString datei = GridGrafikverzeichnis() + name;
        if (ui::BilddateiVorhanden(datei)) return QIcon(ui::DateiFinden(datei));
    } catch (...) {
    }
    return {};
}

// One grid column. The tables in spaltenEinrichten list the columns in the order of the result
// array, so the position of an entry is also its column index there.
struct Spaltenangabe {
    const char* caption;
    const char* feld;
    double anteil;  // share of the grid's width
    int format;     // 0 none, 1 amount, 2 status, 3 "General Number"
    int ausrichtung;  // -1 not set, else dbgLeft / dbgRight / dbgCenter
};

}  // namespace

BuchungsPrüfung* BuchungsPrüfung::Instanz() {
    if (!instanz()) instanz() = new BuchungsPrüfung();
    return instanz();
}

// Unlike Instanz this creates nothing: the result is null while no window exists.
BuchungsPrüfung* BuchungsPrüfung::offeneInstanz() { return instanz(); }

BuchungsPrüfung::BuchungsPrüfung(QWidget* parent) : ui::Arbeitsfenster(QStringLiteral("BuchungsPrüfung"), parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    KeyPreview = true;
    HelpContextID = 440;
    steuerelementeAnlegen();
    // Lauf calls this during its work; it keeps the window responsive and is the reason for the
    // reentrancy checks in the handlers.
    Lauf.Ereignisse = [] { ui::DoEvents(); };
    // tab is used as an array index without a check, so Lauf may only pass 0 to 2. For tab 0
    // beschriftungSetzen does nothing, as that page has no label.
    Lauf.TabelleAnzeigen = [this](int tab) {
        TDBGrid1[static_cast<size_t>(tab)]->ReBind();
        beschriftungSetzen(tab);
    };
}

// The grids point into Lauf's tables. As child widgets they are deleted by the Qt base class,
// after members such as Lauf are gone, so they are detached here first.
BuchungsPrüfung::~BuchungsPrüfung() {
    Menuleiste.reset();
    for (ui::TDBGrid* g : TDBGrid1)
        if (g) g->setArray(nullptr);
}

void BuchungsPrüfung::steuerelementeAnlegen() {
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    Leistenhalter = new QMainWindow(this);
    // QMainWindow makes itself a top-level window even with a parent; this flag turns it back into
    // an ordinary child that can sit in the layout and carry the toolbar.
    Leistenhalter->setWindowFlags(Qt::Widget);
    aussen->addWidget(Leistenhalter);
    VSElastic1[0] = new ui::ElastischesFeld(Leistenhalter);
    VSElastic1[0]->setObjectName(QStringLiteral("VSElastic1_0"));
    VSElastic1[0]->setResizeChildren(false);
    Leistenhalter->setCentralWidget(VSElastic1[0]);
    auto* flaeche = new QVBoxLayout(VSElastic1[0]);
    flaeche->setContentsMargins(4, 4, 4, 4);
    VideoSoftIndexTab1 = new ui::Register(VSElastic1[0]);
    VideoSoftIndexTab1->setObjectName(QStringLiteral("VideoSoftIndexTab1"));
    flaeche->addWidget(VideoSoftIndexTab1);

    const char* titel[] = {"Schnellprüfung", "Einzelprüfung", "Einzelkonten"};
    for (int k = 0; k < 3; ++k) {
        auto* seite = new ui::ElastischesFeld();
        seite->setObjectName(QStringLiteral("VSElastic1_%1").arg(k + 1));
        seite->setResizeChildren(false);
        auto* l = new QVBoxLayout(seite);
        l->setContentsMargins(2, 2, 2, 2);
        // Slot 0 is the area around the tabs, so page k sits at k + 1. eventFilter relies on the
        // same offset.
        VSElastic1[static_cast<size_t>(k + 1)] = seite;
        // Grid 0 is the design's; 1 and 2 are its copies, set up alike.
        auto* grid = new ui::TDBGrid(seite);
        grid->setObjectName(QStringLiteral("TDBGrid1_%1").arg(k));
        grid->setAllowUpdate(false);
        grid->setAllowAddNew(false);
        grid->setAllowDelete(false);
        grid->setHeadLines(2);
        TDBGrid1[static_cast<size_t>(k)] = grid;
        l->addWidget(grid, 1);
        if (k > 0) {
            auto* label = new QLabel(seite);
            label->setObjectName(k == 1 ? QStringLiteral("Mh3dLabel1") : QStringLiteral("Mh3dLabel2"));
            label->setWordWrap(true);
            // Keeps four text lines free, so the grid above does not change its height with each
            // shorter or longer message.
            label->setMinimumHeight(label->fontMetrics().height() * 4);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            l->addWidget(label);
            (k == 1 ? Mh3dLabel1 : Mh3dLabel2) = label;
        }
        VideoSoftIndexTab1->TabHinzufuegen(seite, QString::fromUtf8(titel[k]));
        // Both objects are watched: the grid for focus and its own width, the page for its resize,
        // at which the fonts are passed on.
        grid->installEventFilter(this);
        seite->installEventFilter(this);
        connect(grid, &ui::TDBGrid::DblClick, this, [this, k] { TDBGrid1_DblClick(k); });
        connect(grid, &ui::TDBGrid::Click, this, [grid] { grid->setFocus(); });
        connect(grid, &ui::TDBGrid::KeyUp, this, [this](int& KeyCode, int Shift) {
            if (KeyCode == ui::vbKeyEscape) {
                KeyCode = 0;
                // Goes through the toolbar command, so Escape has no effect before the toolbar is
                // built or while that tool is disabled or hidden.
                Werkzeug(QStringLiteral("Schließen"));
            } else {
                (void)Shift;
            }
        });
        if (k == 0) {
            // Only the quick check colours its rows, so the other two grids are spared the event
            // per row.
            grid->setFetchRowStyle(true);
            connect(grid, &ui::TDBGrid::FetchRowStyleEvent, this,
                    [this](int, const ui::GridLesezeichen& lz, ui::Style& stil) { TDBGrid1_FetchRowStyle(lz, stil); });
        }
    }
    VideoSoftIndexTab1->Click.verbinden([this](int vorher) { VideoSoftIndexTab1_Click(vorher); });

    ActiveBar21 = new ui::Befehlsleiste(Leistenhalter, QStringLiteral("ActiveBar21"));
    ActiveBar21->ToolClick = [this](ui::Tool& t) { ActiveBar21_ToolClick(t); };
}

// Entries are separated by "|" and their fields by ";". The first field is the tool name that
// ActiveBar21_ToolClick, DruckSchalterSetzen and Form_Load compare with, so a renamed tool must be
// renamed there too.
QString BuchungsPrüfung::Menudefinition() {
    return QStringLiteral("Drucken;&Drucken;;Daten mit Reportdatei ausdrucken;Alt+D|") +
           QStringLiteral("DruckenTabelle;Drucken") + QStringLiteral("&Tab") +
           QStringLiteral(";Drucken;Daten per Tabellendruck ausdrucken;Alt+T||") +
           QStringLiteral("Jahr - 1;Jahr - 1;Pfeillinks;Das Auswertungsjahr um 1 Jahr reduzieren;|") +
           QStringLiteral("Jahr + 1;Jahr + 1;Pfeilrechts;Das Auswertungsjahr um 1 Jahr erhöhen;||") +
           QStringLiteral("Reparatur;&Reparatur;Reparatur;Reparatur-Funktionen durchführen;ALT+R||") +
           QStringLiteral("Schließen;;;Arbeitsfenster schließen|");
}

void BuchungsPrüfung::spaltenEinrichten(int k) {
    static const Spaltenangabe schnell[] = {
        {"Monat", "Auswertung.Monatsname", 16, 0, -1},      {"Konten S", "Auswertung.Wert1Monat", 16, 1, ui::dbgRight},
        {"Konten H", "Auswertung.Wert2Monat", 16, 1, ui::dbgRight}, {"Journal S", "Auswertung.Wert3Monat", 16, 1, ui::dbgRight},
        {"Journal H", "Auswertung.Wert4Monat", 16, 1, ui::dbgRight}, {"Status", "Auswertung.Wert5Monat", 1, 2, ui::dbgCenter}};
    static const Spaltenangabe einzeln[] = {
        {"Belegdatum", "Datum", 12, 0, ui::dbgLeft},     {"Beleg-Nr", "", 8, 0, ui::dbgLeft},
        {"Text", "", 20, 0, ui::dbgLeft},                {"Soll\r\nKto", "Konto S", 7, 0, ui::dbgRight},
        {"Soll", "", 12, 1, ui::dbgRight},               {"Haben\r\nKto", "Konto H", 7, 0, ui::dbgRight},
        {"Haben", "", 12, 1, ui::dbgRight},              {"USt\r\nKto", "UStKto", 7, 0, ui::dbgRight},
        {"Fehler", "", 1, 3, ui::dbgCenter},             {"", "", 0, 0, ui::dbgRight}};
    static const Spaltenangabe konten[] = {{"KontoNr", "", 10, 0, -1}, {"Bezeichnung", "", 25, 0, -1}, {"Ergebnis", "", 10, 0, -1}};
    const Spaltenangabe* a = k == 0 ? schnell : k == 1 ? einzeln : konten;
    const int n = k == 0 ? 6 : k == 1 ? 10 : 3;

    ui::TDBGrid* g = TDBGrid1[static_cast<size_t>(k)];
    // The table is detached before the columns go and attached again only when all of them stand,
    // so the grid does not read data through a half-built column set.
    g->setArray(nullptr);
    g->ClearFields();
    const QString betrag = AktiverMandant().Zahlenformate[0];
    for (int s = 0; s < n; ++s) {
        ui::Column& c = g->Columns().Add(s);
        // A field name where the design gives one, else the caption (without
        // its line break), which the report reads the column by.
        QString feld = QString::fromUtf8(a[s].feld);
        // "Beleg-Nr" has no field name and is therefore read as "Beleg-Nr", while "Soll\r\nKto"
        // keeps its own name "Konto S".
        if (feld.isEmpty()) feld = QString::fromUtf8(a[s].caption).replace(CRLF, QStringLiteral(" "));
        // The tenth column of the single check has neither caption nor field in the table above.
        // It stays hidden and carries the booking's number, which TDBGrid1_DblClick reads from
        // index 9.
        if (k == 1 && s == 9) feld = QStringLiteral("LfdNr");
        c.setDataField(feld);
        c.setCaption(QString::fromUtf8(a[s].caption));
        if (a[s].format == 1) c.setNumberFormat(betrag);
        // The part before the semicolon applies to zero and positive values, the part after it to
        // negative ones; the backslashes make each letter literal. A 0 therefore reads "OK" and
        // VB's True, which is -1, reads "Fehler".
        if (a[s].format == 2) c.setNumberFormat(QStringLiteral("\\O\\K;\\F\\e\\h\\l\\e\\r"));
        if (a[s].format == 3) c.setNumberFormat(QStringLiteral("General Number"));
        if (a[s].ausrichtung >= 0) c.setAlignment(a[s].ausrichtung);
        c.setVisible(!(k == 1 && s == 9));
    }
    g->HoldFields();
    g->setArray(&Lauf.Ergebnistabelle[static_cast<size_t>(k)]);
    spaltenbreitenSetzen(k);
}

// Each share is a percentage of the grid's width in twips. At 12000 twips a share of 16 gives
// 1920, while the status column's share of 1 would give 120 and is raised to at least 600. A share
// of 0 has no minimum, so the hidden column stays at 0. The shares add up to 81, 86 and 45, so
// apart from the minimum widths the columns do not fill the grid.
void BuchungsPrüfung::spaltenbreitenSetzen(int k) {
    static const double anteile[3][10] = {{16, 16, 16, 16, 16, 1}, {12, 8, 20, 7, 12, 7, 12, 7, 1, 0}, {10, 25, 10}};
    ui::TDBGrid* g = TDBGrid1[static_cast<size_t>(k)];
    const double breite = g->Breite();
    // Without a width there is nothing to distribute; the grid's next resize event leads back here
    // through eventFilter.
    if (breite <= 0) return;
    const QFontMetrics fm(g->font());
    for (int s = 0; s < g->Columns().Count(); ++s) {
        const double a = anteile[k][s];
        // The status and error columns are given a hundredth; at least wide
        // enough to read their caption and their text.
        int kopf = 0;
        // Captions may have two lines, and only the wider one counts: "Soll\r\nKto" is measured as
        // "Soll" or "Kto", not as both together.
        for (const QString& zeile : g->Columns(s).Caption().split(CRLF))
            kopf = std::max(kopf, fm.horizontalAdvance(zeile));
        const double mindestens = a > 0 ? std::max(600.0, ui::PixelZuTwipsX(kopf + 12)) : 0.0;
        g->Columns(s).setWidth(std::max(a * breite / 100.0, mindestens));
    }
}

void BuchungsPrüfung::Form_Load() {
    ui::MousePointerSetzen(ui::vbHourglass);
    const ProgrammOptionen& o = Optionen();
    const MandantZustand& m = AktiverMandant();
    setWindowIcon(bild(QStringLiteral("Prüfen32.ico")));
    VSElastic1[0]->setFont(QFont(o.ProgrammSchrift.family(), VSElastic1[0]->font().pointSize()));
    const char* bilder[] = {"Prüfen16.ico", "BuchenMaske16.ico", "Konten16.ico"};
    for (int k = 0; k < 3; ++k) VideoSoftIndexTab1->setTabPicture(k, bild(QString::fromUtf8(bilder[k])));
    // With Direktverbindung the single check is locked, and with it the way from a grid row to the
    // booking. The repair tool follows the same condition once the toolbar exists.
    VideoSoftIndexTab1->setTabEnabled(1, !m.Direktverbindung);

    Lauf.Pruefjahr = m.AktuellesBuchungsjahr;
    // The columns and their tables must be in place before the first run below, because its
    // results appear through a mere ReBind.
    for (int k = 0; k < 3; ++k) {
        TDBGrid1[static_cast<size_t>(k)]->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
        spaltenEinrichten(k);
    }
    // Only a window that is not yet visible and narrower than 700 pixels gets the default size;
    // other sizes are kept.
    if (!isVisible() && width() < 700) resize(900, 560);

    // Also fills Lauf.Fenstertitel, so the run that follows already finds the title with the right
    // year.
    TitelSetzen();
    // The toolbar band is fetched only further down, so the print tools cannot be set from within
    // this call; DruckSchalterSetzen is called again at the end for that reason.
    PruefungAusfuehren();
    TitelSetzen();

    if (o.VariableFontGröße)
        VSElastic1[0]->setSchriftSkalieren(true);
    else
        SchriftAnpassen(this);
    if (!o.KindfensterZustand) setWindowState(windowState() & ~Qt::WindowMaximized);

    Menuleiste = std::make_unique<clsMenuBar>();
    Menuleiste->theBar(ActiveBar21, Menudatei, Menudefinition());
    Werkzeugband = ActiveBar21->BandNamens(QStringLiteral("mitb"));
    if (Werkzeugband)
        if (ui::Tool* t = Werkzeugband->ToolNamens(QStringLiteral("Reparatur"))) t->setEnabled(!m.Direktverbindung);
    VideoSoftIndexTab1->setTabEnabled(1, !m.Direktverbindung);
    DruckSchalterSetzen();
    ui::MousePointerSetzen(ui::vbDefault);
    ui::DoEvents();
}

void BuchungsPrüfung::TitelSetzen() {
    const QString jahr = QString::number(Lauf.Pruefjahr);
    setCaption(QStringLiteral("Buchungsprüfung ") + jahr);
    Lauf.Fenstertitel = Caption();
    const char* titel[] = {"Schnellprüfung ", "Einzelprüfung ", "Einzelkonten "};
    for (int k = 0; k < 3; ++k) TDBGrid1[static_cast<size_t>(k)]->setCaption(QString::fromUtf8(titel[k]) + jahr);
    if (ActiveBar21) ActiveBar21->RecalcLayout();
}

void BuchungsPrüfung::DruckSchalterSetzen() {
    if (!Werkzeugband) return;
    const int tab = VideoSoftIndexTab1->Tab();
    // The range test comes first and protects the array access when no tab is selected. An upper
    // bound of 0 means no data row.
    const bool daten = tab >= 0 && tab <= 2 && Lauf.Ergebnistabelle[static_cast<size_t>(tab)].UpperBound(1) > 0;
    // The report needs tab 0 or 1, the only ones drucken() handles; plain table printing works for
    // all three.
    if (ui::Tool* t = Werkzeugband->ToolNamens(QStringLiteral("Drucken"))) t->setEnabled(daten && tab <= 1);
    if (ui::Tool* t = Werkzeugband->ToolNamens(QStringLiteral("DruckenTabelle"))) t->setEnabled(daten);
}

void BuchungsPrüfung::beschriftungSetzen(int k) {
    QLabel* l = k == 1 ? Mh3dLabel1 : k == 2 ? Mh3dLabel2 : nullptr;
    if (!l) return;
    const Buchungspruefung::Anzeige& a = Lauf.Beschriftung[static_cast<size_t>(k)];
    // Works on a copy, so the text in Lauf keeps its carriage returns; the label needs line feeds
    // to break its lines.
    l->setText(QString(a.text).replace(CR, QChar(u'\n')));
    // The empty style sheet matters: it takes the red away again once a later run finds no error.
    l->setStyleSheet(a.fehler ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
}

// Runs the check for the selected tab, or for the first if none is selected. A call during a run
// returns at once, so callers need not test for that themselves.
void BuchungsPrüfung::PruefungAusfuehren() {
    if (Lauf.PruefungLaeuft) return;
    QPointer<BuchungsPrüfung> selbst(this);
    const int tab = VideoSoftIndexTab1->Tab();
    Lauf.PruefungAusfuehren(tab < 0 ? 0 : tab);
    // The window may have been deleted while the run served events; from here on members may be
    // touched only if it still exists.
    if (!selbst) return;
    DruckSchalterSetzen();
    if (m_schliessenNachLauf) {
        // Closed while the run went on: the window goes now that it ended.
        m_schliessenNachLauf = false;
        // Closing waits for the event loop, so that callers further up the stack, such as
        // Form_Load or ActiveBar21_ToolClick, finish with a window that still exists.
        QTimer::singleShot(0, this, [this] { Entladen(); });
    }
}

// Lets keys trigger a command with the same checks as a click on the tool.
void BuchungsPrüfung::Werkzeug(const QString& name) {
    if (!Werkzeugband) return;
    if (ui::Tool* t = Werkzeugband->ToolNamens(name)) ActiveBar21_ToolClick(*t);
}

void BuchungsPrüfung::ActiveBar21_ToolClick(ui::Tool& Tool) {
    if (!Tool.Enabled() || !Tool.Visible()) return;
    const QString n = Tool.Name();
    // Handled before the test for a run, so closing works during one: Form_Unload then stops the
    // run and postpones the closing.
    if (n == QStringLiteral("Schließen")) {
        Entladen();
        return;
    }
    // A run serves the message loop: nothing starts a second one inside it.
    if (Lauf.PruefungLaeuft) return;
    if (n == QStringLiteral("Jahr + 1") || n == QStringLiteral("Jahr - 1")) {
        // Moves only the year of this check, 2005 to 2004 for example; the client's current
        // booking year stays as it is. TDBGrid1_DblClick therefore compares the two.
        Lauf.Pruefjahr = static_cast<int16_t>(Lauf.Pruefjahr + (n == QStringLiteral("Jahr + 1") ? 1 : -1));
        TitelSetzen();
        // The results of all three tabs belong to the old year. Clearing the flags first makes the
        // other tabs run their check again when they are selected.
        Lauf.ErgebnisVorhanden.fill(false);
        PruefungAusfuehren();
    } else if (n == QStringLiteral("Reparatur")) {
        if (AktiverMandant().Direktverbindung) return;
        QPointer<BuchungsPrüfung> selbst(this);
        const bool gelaufen = Lauf.Reparatur();
        if (!selbst) return;
        // One missing result is enough for a new run: if only the first tab has been checked so
        // far, the check is repeated even when Reparatur returns false.
        if (gelaufen || !Lauf.ErgebnisVorhanden[0] || !Lauf.ErgebnisVorhanden[1] || !Lauf.ErgebnisVorhanden[2]) {
            Lauf.ErgebnisVorhanden.fill(false);
            PruefungAusfuehren();
        }
    } else if (n == QStringLiteral("Drucken")) {
        drucken();
    } else if (n == QStringLiteral("DruckenTabelle")) {
        // Printing may take the focus away, so it is remembered here and given back afterwards.
        QWidget* aktiv = focusWidget();
        ui::TDBGrid* g = TDBGrid1[static_cast<size_t>(std::max(0, VideoSoftIndexTab1->Tab()))];
        TabelleDrucken(*g, g->Caption());
        Hilfetext(QString());
        if (aktiv) aktiv->setFocus();
    }
}

void BuchungsPrüfung::VideoSoftIndexTab1_Click(int) {
    const int tab = VideoSoftIndexTab1->Tab();
    if (tab < 0 || tab > 2) return;
    // A tab that already has its result is only shown. During a run switching tabs is allowed but
    // starts nothing.
    if (!Lauf.PruefungLaeuft && !Lauf.ErgebnisVorhanden[static_cast<size_t>(tab)]) PruefungAusfuehren();
    DruckSchalterSetzen();
}

void BuchungsPrüfung::TDBGrid1_DblClick(int Index) {
    // Only the single check has rows that stand for one booking; the other grids ignore the double
    // click.
    if (Index != 1) return;
    const ui::TabellenArray& t = Lauf.Ergebnistabelle[1];
    ui::TDBGrid* g = TDBGrid1[1];
    long zeile = 0;
    // An empty table or a bookmark that does not lead to a row ends the call quietly, before any
    // message.
    if (t.UpperBound(1) < 1 || !ui::ArrayZeile(g->Bookmark(), zeile)) return;
    const MandantZustand& m = AktiverMandant();
    // The year buttons can move the check away from the client's year. With the check on 2004 and
    // the client on 2005 the booking is not opened and the message names 2005.
    if (Lauf.Pruefjahr != m.AktuellesBuchungsjahr) {
        Meldung(QStringLiteral("Die direkte Buchungsanzeige kann nur für das ") + CR +
                QStringLiteral("eingestellte Buchungsjahr ") + QString::number(m.AktuellesBuchungsjahr) +
                QStringLiteral(" erfolgen!"),
                knopf::vbOKOnly);
        return;
    }
    ui::MousePointerSetzen(ui::vbHourglass);
    Hilfetext(QStringLiteral("Buchung wird in der Buchungsmaske geladen..."));
    int32_t lfdNr = 0;
    try {
        lfdNr = vb::CLng(t.Value(zeile, 9));
    } catch (const vb::Fehler&) {
        return;
    }
    // The hook may be unset, and calling it then would fail, hence the test.
    if (BuchungsmaskeZeigen) BuchungsmaskeZeigen(lfdNr);
}

void BuchungsPrüfung::TDBGrid1_FetchRowStyle(const ui::GridLesezeichen& Bookmark, ui::Style& RowStyle) {
    long zeile = 0;
    if (!ui::ArrayZeile(Bookmark, zeile)) return;
    // The yellow background and the red text below are set independently, so this row can carry
    // both.
    if (zeile == 13) RowStyle.BackColor = QColor(255, 255, 0);
    // Column 5 is the status that the number format shows as "OK" or "Fehler". Null, empty and
    // unconvertible values count as no error, and any other value that converts to true colours
    // the row's text red.
    const vb::Variant status = Lauf.Ergebnistabelle[0].Value(zeile, 5);
    bool fehler = false;
    try {
        fehler = !status.istNull() && !status.istEmpty() && vb::CBool(status);
    } catch (const vb::Fehler&) {
    }
    if (fehler) RowStyle.ForeColor = QColor(255, 0, 0);
}

void BuchungsPrüfung::Form_KeyDown(int& KeyCode, int Shift) {
    switch (KeyCode) {
    case ui::vbKeyF1: ui::Arbeitsfenster::Form_KeyDown(KeyCode, Shift); return;
    case ui::vbKeyF2: {
        KeyCode = 0;
        QWidget* fokus = focusWidget();
        if (RechnerAufrufen) RechnerAufrufen(false);
        if (fokus) fokus->setFocus();
        return;
    }
    case ui::vbKeyF11:
        KeyCode = 0;
        NaechstesFensterAktivieren(this);
        return;
    // vbKeyA is 65, so the sum is 82, the key code of R. Ctrl+R repeats the check for the current
    // tab without clearing the results of the others.
    case ui::vbKeyA + 17:  // R
        if (Shift & ui::vbCtrlMask) {
            KeyCode = 0;
            PruefungAusfuehren();
        }
        return;
    case ui::vbKeyReturn:
        KeyCode = 0;
        if (QWidget* w = focusWidget()) ui::FokusWeiter(w);
        return;
    case ui::vbKeyEscape:
        KeyCode = 0;
        // During a run Escape only withdraws the running flag, which asks the run to stop, and the
        // window stays open. Without a run the same key closes it.
        if (Lauf.PruefungLaeuft)
            Lauf.PruefungLaeuft = false;
        else
            Werkzeug(QStringLiteral("Schließen"));
        return;
    default: return;
    }
}

// Only reacts and passes every event on to the base class, so grids and pages still handle focus
// and resizing themselves.
bool BuchungsPrüfung::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        for (ui::TDBGrid* g : TDBGrid1)
            if (o == g) Hilfetext(QStringLiteral("Diese Daten sind ermittelt worden"));
    } else if (e->type() == QEvent::Resize) {
        for (int k = 0; k < 3; ++k) {
            if (o == TDBGrid1[static_cast<size_t>(k)]) spaltenbreitenSetzen(k);
            if (o == VSElastic1[static_cast<size_t>(k + 1)]) {
                // The outer area carries the font that Form_Load sets or scales; copying it here
                // keeps grid and label in step with it.
                const QFont f = VSElastic1[0]->font();
                TDBGrid1[static_cast<size_t>(k)]->setFont(f);
                QLabel* l = k == 1 ? Mh3dLabel1 : k == 2 ? Mh3dLabel2 : nullptr;
                if (l) l->setFont(QFont(f.family(), f.pointSize()));
            }
        }
    }
    return ui::Arbeitsfenster::eventFilter(o, e);
}

// Closing during a run takes two passes. The first withdraws the running flag, notes the wish and
// vetoes; when Lauf returns, PruefungAusfuehren calls Entladen again, which arrives here without a
// run and goes through.
void BuchungsPrüfung::Form_Unload(bool& cancel) {
    if (Lauf.PruefungLaeuft) {
        // The run stops first and ends before the window goes.
        Lauf.PruefungLaeuft = false;
        m_schliessenNachLauf = true;
        cancel = true;
        return;
    }
    cancel = false;
    // The toolbar layout is saved only while it is not fixed by the option, and a failed write
    // must not keep the window from closing.
    if (!Optionen().IconFensterFixierenAktuell && ActiveBar21) {
        try {
            ActiveBar21->LayoutSpeichern(Programmverzeichnis + Menudatei);
        } catch (...) {
        }
    }
    Hilfetext(QString());
}

void BuchungsPrüfung::drucken() {
    if (Lauf.PruefungLaeuft) return;
    const int tab = VideoSoftIndexTab1->Tab();
    if (tab < 0 || tab > 1) return;
    QPointer<BuchungsPrüfung> selbst(this);
    QWidget* fokus = focusWidget();
    // A reference to settings shared beyond this window, so the values set below stay in force
    // after printing.
    ReportEinstellungen& e = ReportEinstellung;
    ui::TDBGrid* grid = TDBGrid1[static_cast<size_t>(tab)];
    // Each pass resets Wiederholen to false, so a further pass needs a new request made during the
    // selection or the output.
    do {
        e.KontoblattModus = false;
        e.AlleTypen = false;
        e.VorgabeTyp = projekttyp::Liste;
        e.Wiederholen = false;
        // The quick check prints as a card under "Jahreswerte". The single check keeps the list
        // type, and its category is joined without a space to "PrüfungEinzelprüfung".
        QString kategorie = QStringLiteral("Jahreswerte");
        if (tab == 0)
            e.VorgabeTyp = projekttyp::Karte;
        else
            kategorie = QStringLiteral("Prüfung") + VideoSoftIndexTab1->TabCaption(1);
        bool abbruch = false;
        ReportAuswahl(kategorie, abbruch, VSElastic1[0]->font());
        // The deleted window is tested before the cancel flag, since the dialog serves events too.
        // Cancelling leaves the loop but still restores the focus below.
        if (!selbst || abbruch) break;

        ReportVariablen v;
        // Day zero of VB dates is 30 December 1899, so 1 January 1900 is passed as 2.
        VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeReportDatum"),
                          vb::Variant(ReportTageszahl(double(QDate(1899, 12, 30).daysTo(AusgabeReportDatum)))),
                          int32_t(report::TypDatum));
        VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeJahr"), vb::Variant(QString::number(Lauf.Pruefjahr)),
                          int32_t(report::TypZahl));
        VariableAnhaengen(v, QStringLiteral("Allgemeines.ReportTitel"),
                          vb::Variant(Caption() + QStringLiteral(" / ") + VideoSoftIndexTab1->TabCaption(tab)),
                          int32_t(report::TypText));
        MandantVariablenSetzen(v);
        if (tab == 0) {
            // Covers the six columns of the quick check; the bound must follow if
            // spaltenEinrichten gets more or fewer.
            for (int s = 0; s <= 5; ++s)
                VariableAnhaengen(v, QStringLiteral("Auswertung.Spaltentitel") + QString::number(s),
                                  vb::Variant(grid->Columns(s).Caption()), int32_t(report::TypText));
            VariableAnhaengen(v, QStringLiteral("Auswertung.Titel"), vb::Variant(grid->Caption()), int32_t(report::TypText));
            VariableAnhaengen(v, QStringLiteral("Auswertung.TitelZusatz"),
                              vb::Variant(QStringLiteral("Buchungsprüfung ") + QString::number(Lauf.Pruefjahr)),
                              int32_t(report::TypText));
            VariableAnhaengen(v, QStringLiteral("Auswertung.Monatsname14"), vb::Variant(QString()), int32_t(report::TypText));
            for (int s = 1; s <= 4; ++s)
                VariableAnhaengen(v, QStringLiteral("Auswertung.Wert%1Monat14").arg(s), vb::Variant(QString()),
                                  int32_t(report::TypZahl));
        }
        // The recordset stays empty because the rows come from the grid, whose data field names
        // link its columns to the report.
        dao::Recordset keine;
        bool nurAuswahl = false;
        std::vector<dao::Lesezeichen> lesezeichen;
        QString sortierungen;
        ReportAusgeben(keine, e.ProjektTyp, nurAuswahl, lesezeichen, e.Wiederholen, e.Reportdatei, e.Ausgabeziel, v,
                       e.Kopien, this, grid, sortierungen);
        if (!selbst) return;
    } while (e.Wiederholen);
    if (!selbst) return;
    Hilfetext(QString());
    if (fokus) fokus->setFocus();
}
