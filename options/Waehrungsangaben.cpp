/*
 * Maintains a client's exchange rates and the decimals of its main currency in a window with two
 * pages. The constructor builds and wires the controls, then Form_Load binds TDBGrid1 to the table
 * Wechselkurse through Data1 and shows the current currency. Rates are stored row by row through
 * the grid, while the decimals in TDBNumber1[0] are written back in Form_Unload. A changed grid
 * row has to be stored before the second page opens or the window closes; both paths call Update()
 * and cancel if it is refused. The help text follows the focus through eventFilter.
 */
#include "options/Waehrungsangaben.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Waehrung.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "posting/Einrichtung.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Register.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

// One row for each index of Command1, holding caption, tooltip, icon file and the help text shown
// on focus. The rows must stay in index order, since Command1_Click and eventFilter use the same
// numbers. An empty tooltip is not set.
const char* const Knopfdaten[4][4] = {
    {"Schließen", "", "Abbruch16.ico", "Fenster schließen"},
    {"Neue Hauptwährung einstellen u. Buchungswerte umstellen", "Auf die neue Hauptwährung umstellen", "OK16.ico",
     "Umstellen auf die neue Hauptwährung"},
    {"Kurse importieren", "Wechselkurse aus einem anderen Mandanten importieren", "Datenlaufwerk16.ico",
     "Kurse aus einem anderen Mandanten importieren"},
    {"Kurse ausdrucken", "Wechselkurse per Tabellendruck ausdrucken", "Drucken16.ico", "Kurse ausdrucken"},
};

// Shared by both decimals fields; eventFilter shows it when either gets the focus.
const QString Nachkommahilfe =
    QStringLiteral("Angabe der Nachkommastellen (-1 für Systemsteuerung und 4 für max. NK)");

}  // namespace

Währungsangaben::Währungsangaben(QWidget* parent) : ui::Dialogfenster(QStringLiteral("Währungsangaben"), parent) {
    setWindowTitle(QStringLiteral("Währungsangaben"));
    HelpContextID = 850;
    KeyPreview = true;
    resize(760, 500);
    steuerelementeAnlegen();
}

Währungsangaben::~Währungsangaben() = default;

// Builds the two pages without a parent, hands them to the register near the end and wires the
// grid last, when the controls its handlers use exist. The members are plain pointers; Qt's parent
// relation owns the widgets.
void Währungsangaben::steuerelementeAnlegen() {
    VideoSoftIndexTab1 = new ui::Register(this);
    VideoSoftIndexTab1->setObjectName(QStringLiteral("VideoSoftIndexTab1"));

    // Page 0: the rate grid with import and print.
    auto* kurse = new QWidget;
    TDBGrid1 = new ui::TDBGrid(kurse);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setCaption(QStringLiteral("Vorhandene Wechselkurse"));
    TDBGrid1->setAllowAddNew(true);
    TDBGrid1->setAllowUpdate(true);
    TDBGrid1->setAllowDelete(true);
    TDBGrid1->setHeadLines(2);
    TDBGrid1->setMultiSelect(ui::dbgMultiSelectExtended);
    TDBGrid1->Layoutschalter = 0;
    // A long table shows its first screen from the rows read when it opened.
    TDBGrid1->setZaehlungNachAnzeige(true);
    Data1 = new ui::Datensteuerung(this);
    Data1->setObjectName(QStringLiteral("Data1"));

    for (int i = 0; i < 4; ++i) {
        // The buttons start as children of the window. Numbers 2 and 3 move to the rate page with
        // its layout, 1 is reparented to VSElastic1[0] further down, and 0 stays below the
        // register.
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(QString::fromUtf8(Knopfdaten[i][0]));
        if (*Knopfdaten[i][1]) k->setToolTip(QString::fromUtf8(Knopfdaten[i][1]));
        k->setProperty("bild", QString::fromUtf8(Knopfdaten[i][2]));
        k->setAutoDefault(false);
        k->setDefault(false);
        k->Click = [this, i] { Command1_Click(i); };
        // Needed for the help text: eventFilter hears of a focus change only from objects it is
        // installed on.
        k->installEventFilter(this);
        Command1[size_t(i)] = k;
    }
    auto* kurseKnoepfe = new QHBoxLayout;
    kurseKnoepfe->addWidget(Command1[2]);
    kurseKnoepfe->addWidget(Command1[3]);
    kurseKnoepfe->addStretch();
    // The rule in the text, worked through: 5000 JPY at rate 0.62 for unit 100 are 5000 × 0.62 ÷
    // 100 = 31 EUR.
    Erklaerung = new QLabel(QStringLiteral("Ein Kurs gibt an, was die Einheit der Währung in der Hauptwährung wert "
                                           "ist: Einheit 100, Währung JPY, Kurs 0,62, Hauptwährung EUR heißt "
                                           "100 JPY = 0,62 EUR. Ein Betrag in der Währung wird mit Kurs ÷ Einheit "
                                           "in die Hauptwährung umgerechnet, vom Tag \"Gültig von\" an bis "
                                           "\"Gültig bis\" (leer: ohne Ende)."),
                            kurse);
    Erklaerung->setObjectName(QStringLiteral("Erklaerung"));
    Erklaerung->setWordWrap(true);
    // Gets its text from KurssatzZeigen, which runs after a cell was taken over and after a row
    // was stored.
    Kurssatz = new QLabel(kurse);
    Kurssatz->setObjectName(QStringLiteral("Kurssatz"));
    QFont fett = Kurssatz->font();
    fett.setBold(true);
    Kurssatz->setFont(fett);
    auto* kurseLayout = new QVBoxLayout(kurse);
    kurseLayout->addWidget(TDBGrid1, 1);
    kurseLayout->addWidget(Kurssatz);
    kurseLayout->addWidget(Erklaerung);
    kurseLayout->addLayout(kurseKnoepfe);

    // Page 1: the current main currency and the choice of a new one.
    auto* haupt = new QWidget;
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the panel for the change, index 1 the one for the current setting. The layout
        // below puts 1 on top.
        auto* p = new ui::ElastischesFeld(haupt);
        p->setObjectName(QStringLiteral("VSElastic1_%1").arg(i));
        p->setCaption(i == 0 ? QStringLiteral("Hauptwährung ändern in:") : QStringLiteral("Aktuelle Einstellung:"));
        p->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);
        p->setFrameShape(QFrame::StyledPanel);
        VSElastic1[size_t(i)] = p;
    }
    const char* nktips[2] = {"Nachkommastellen der aktuell eingestellten Hauptwährung",
                             "Nachkommastellen für die neue einzustellende Hauptwährung"};
    for (int i = 0; i < 2; ++i) {
        // The indexes cross over: TDBNumber1[0], the current decimals, sits in VSElastic1[1], and
        // TDBNumber1[1], the new ones, in VSElastic1[0].
        auto* z = new ui::Zahlenfeld(VSElastic1[size_t(1 - i)]);
        z->setObjectName(QStringLiteral("TDBNumber1_%1").arg(i));
        z->setToolTip(QString::fromUtf8(nktips[i]));
        z->setTag(QStringLiteral("Nachkommastellen"));
        z->setFormat(QStringLiteral("#0;-#0"));
        // -1 (the system's decimals) shows as the decimals it gives; typed it stays -1.
        z->setDisplayFormat(QStringLiteral("#0;\"%1\"").arg(Rundungsstellen(-1)));
        // Form_Unload tests the same range of -1 to 4 before it stores the value; change both
        // together.
        z->setMinValue(-1);
        z->setMaxValue(4);
        z->InvalidRange = [z] { EingabebereichPruefen(z); };
        z->installEventFilter(this);
        // The focus may land in the inner editor and not in the field itself, so both are watched.
        if (z->editor()) z->editor()->installEventFilter(this);
        TDBNumber1[size_t(i)] = z;
    }
    Mh3dLabel1 = new QLabel(VSElastic1[1]);
    Mh3dLabel1->setObjectName(QStringLiteral("Mh3dLabel1"));
    Mh3dLabel1->setFrameShape(QFrame::Panel);
    Mh3dLabel1->setFrameShadow(QFrame::Sunken);
    Combo1 = new QComboBox(VSElastic1[0]);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->installEventFilter(this);
    // The signal activated comes only from a choice by the user, so filling the list or setting
    // its index by code does not run Combo1_Click.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
    VSElastic2 = new ui::ElastischesFeld(VSElastic1[0]);
    VSElastic2->setObjectName(QStringLiteral("VSElastic2"));
    VSElastic2->setFrameShape(QFrame::StyledPanel);
    VSElastic2->setVisible(false);
    // The caption carries the text; a percentage over it would hide it.
    VSElastic2->setFloodShowPct(false);
    Text1 = new QPlainTextEdit(VSElastic1[0]);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Command1[1]->setParent(VSElastic1[0]);
    Command1[1]->setEnabled(false);

    VSElastic1[1]->resize(700, 80);
    VSElastic1[1]->Anordnen(Mh3dLabel1, QRectF(0.03, 0.40, 0.30, 0.40));
    VSElastic1[1]->Anordnen(TDBNumber1[0], QRectF(0.40, 0.40, 0.15, 0.40));
    VSElastic1[0]->resize(700, 300);
    // The numbers are shares of the panel. At 700 by 300 Combo1 lies at 21, 30 and measures 210 by
    // 30.
    VSElastic1[0]->Anordnen(Combo1, QRectF(0.03, 0.10, 0.30, 0.10));
    VSElastic1[0]->Anordnen(TDBNumber1[1], QRectF(0.40, 0.10, 0.15, 0.10));
    VSElastic1[0]->Anordnen(Text1, QRectF(0.03, 0.25, 0.94, 0.40));
    VSElastic1[0]->Anordnen(VSElastic2, QRectF(0.03, 0.68, 0.94, 0.10));
    VSElastic1[0]->Anordnen(Command1[1], QRectF(0.03, 0.82, 0.94, 0.13));
    auto* hauptLayout = new QVBoxLayout(haupt);
    hauptLayout->addWidget(VSElastic1[1], 1);
    hauptLayout->addWidget(VSElastic1[0], 4);

    // The order of insertion fixes the page numbers: 0 for the rates, 1 for the main currency.
    // Form_Load and VideoSoftIndexTab1_BeforeClick rely on 1 being the main currency.
    VideoSoftIndexTab1->TabHinzufuegen(kurse, QStringLiteral("Wechselkurse"));
    VideoSoftIndexTab1->TabHinzufuegen(haupt, QStringLiteral("Hauptwährung"));
    VideoSoftIndexTab1->BeforeClick = [this](int neu, bool& cancel) { VideoSoftIndexTab1_BeforeClick(neu, cancel); };
    VideoSoftIndexTab1->leiste()->installEventFilter(this);

    auto* unten = new QHBoxLayout;
    unten->addStretch();
    unten->addWidget(Command1[0]);
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(VideoSoftIndexTab1, 1);
    aussen->addLayout(unten);

    // The grid passes cancel and answer values by reference. These connections run directly within
    // the signal, so what a handler writes there is in place when the grid goes on.
    connect(TDBGrid1, &ui::TDBGrid::BeforeColUpdate, this,
            [this](int col, vb::Variant&, int& cancel) { TDBGrid1_BeforeColUpdate(col, cancel); });
    connect(TDBGrid1, &ui::TDBGrid::BeforeUpdate, this, [this](int& cancel) { TDBGrid1_BeforeUpdate(cancel); });
    // The row is stored: the write flag drops before the sentence below the grid is built anew.
    connect(TDBGrid1, &ui::TDBGrid::AfterUpdate, this, [this] {
        m_schreibt = false;
        KurssatzZeigen();
    });
    connect(TDBGrid1, &ui::TDBGrid::AfterColUpdate, this, [this](int) { KurssatzZeigen(); });
    connect(TDBGrid1, &ui::TDBGrid::BeforeDelete, this, [this](int& cancel) { TDBGrid1_BeforeDelete(cancel); });
    connect(TDBGrid1, &ui::TDBGrid::Error, this, [this](int fehler, int& antwort) { TDBGrid1_Error(fehler, antwort); });
    connect(TDBGrid1, &ui::TDBGrid::KeyDown, this, [this](int& k, int s) { TDBGrid1_KeyDown(k, s); });
    connect(TDBGrid1, &ui::TDBGrid::RowColChange, this,
            [this](const ui::GridLesezeichen&, int) { TDBGrid1_RowColChange(); });
    // A click into the grid gives it the focus.
    connect(TDBGrid1, &ui::TDBGrid::Click, this, [this] { TDBGrid1->setFocus(Qt::MouseFocusReason); });
    // Covers only the child widgets that exist at this moment, so it has to stay after the grid's
    // setup. Focus in one of them is treated in eventFilter as focus in the grid.
    for (QWidget* w : TDBGrid1->findChildren<QWidget*>()) w->installEventFilter(this);
    Data1->Validate = [this](int& action, int& save) { Data1_Validate(action, save); };
}

// Follows a fixed order: database, query and type are set on Data1 before the grid is bound and
// refreshed, and the columns are arranged last because they come from the result.
void Währungsangaben::Form_Load() {
    MandantZustand& m = AktiverMandant();
    const QString grafik = GridGrafikverzeichnis();
    vb::FehlerUebergehen([&] {
        const QCursor hand = ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico"));
        // The theme's flat tabs, else the classic raised ones.
        VideoSoftIndexTab1->leiste()->setDocumentMode(OberflaechenThemaAktiv);
        VideoSoftIndexTab1->leiste()->setCursor(hand);
        // While the direct link is on, the page for changing the main currency cannot be opened.
        VideoSoftIndexTab1->setTabEnabled(1, !m.Direktverbindung);
        for (QXXPButton* k : Command1) {
            const QIcon bild = ui::BildLaden(grafik + k->property("bild").toString());
            // An icon that could not be loaded leaves the button with its caption alone.
            if (!bild.isNull()) k->setPictureNormal(bild);
            k->setMouseIcon(hand);
            k->setMousePointer(99);
        }
    });
    WechselkursVorgabe();
    // The value may be -1; the field then displays the system's decimals but still holds -1.
    TDBNumber1[0]->setValue(vb::Variant(double(m.HauptwährungNachkomma)));
    Mh3dLabel1->setText(m.Hauptwährung.trimmed());

    // Always the client's own table, also while the direct link is on.
    Data1->Database = m.MandantDatenbank;
    // LfdNr makes the order total and the index serves it, so that the first
    // screen and the end are read without sorting every rate.
    vb::FehlerUebergehen([&] {
        // The index is not created inside an open transaction. Without a kern() the depth is not
        // asked at all, since the first test already decides. The index fields and their
        // directions must match the ORDER BY below, or the sort can no longer use it.
        if (!m.Arbeitsbereich.kern() || m.Arbeitsbereich.Transaktionstiefe() == 0)
            IndexSicherstellen(m.MandantDatenbank, QStringLiteral("Wechselkurse"), QStringLiteral("Anzeige"),
                               QStringLiteral("+Hauptwährung;+Währung;-Von;+LfdNr"));
    });
    // Von runs downwards, so within a currency pair the latest rate stands first: one valid from
    // March comes above one valid from January of the same year. LfdNr decides between rates with
    // the same start.
    Data1->RecordSource = QStringLiteral("SELECT * FROM Wechselkurse ORDER BY Hauptwährung, Währung, Von DESC, LfdNr");
    // The grid writes through this recordset, so it has to be a dynaset; a snapshot could only be
    // read.
    Data1->RecordsetType = dao::dbOpenDynaset;
    // Tells the data control to carry on without a message of its own when it meets an error.
    Data1->Error = [](int, int& antwort) { antwort = ui::vbDataErrContinue; };
    TDBGrid1->setDataSource(Data1);
    // A failed query does not stop the window from opening; spaltenEinrichten then creates the
    // columns itself.
    vb::FehlerUebergehen([&] { Data1->Refresh(); });
    spaltenEinrichten();
    TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    ui::DoEvents();
}

// Gives the columns titles, widths and alignment by field name, not by position, so the order of
// fields in the table does not matter. It has to run after the refresh, because it first looks at
// the columns the query brought.
void Währungsangaben::spaltenEinrichten() {
    struct Spalte {
        const char* feld;
        const char* titel;
        double anteil;
        bool links;
    };
    static const Spalte spalten[] = {
        {"Einheit", "Einheit", 0.13, false},
        {"Währung", "Währung", 0.12, false},
        {"Kurs", "Kurs", 0.13, false},
        {"Hauptwährung", "Haupt-\r\nWährung", 0.12, false},
        {"Von", "Gültig\r\nvon", 0.15, true},
        {"Bis", "Gültig\r\nbis", 0.15, true},
        {"Nachkommastellen", "Komma-\r\nstellen", 0.10, false},
    };
    // A grid without a width yet would give columns of width 0, so 10000 stands in and Einheit
    // gets 1300. The shares add up to 0.90 and leave a tenth of the width free.
    const double breite = TDBGrid1->Breite() > 0 ? TDBGrid1->Breite() : 10000;
    ui::GridColumns& c = TDBGrid1->Columns();
    if (c.Count() == 0) {
        // A query that failed leaves the grid empty; the columns still stand.
        for (const Spalte& s : spalten) c.Add(c.Count()).setDataField(QString::fromUtf8(s.feld));
        c.Add(c.Count()).setDataField(QStringLiteral("LfdNr"));
    }
    for (int i = 0; i < c.Count(); ++i) {
        ui::Column* s = c.Item(i);
        s->setConvertEmptyCell(true);
        // LfdNr comes along with SELECT * and is needed for the order only; it stays in the grid
        // but hidden.
        if (s->DataField().compare(QStringLiteral("LfdNr"), Qt::CaseInsensitive) == 0) s->setVisible(false);
    }
    for (const Spalte& s : spalten) {
        ui::Column* col = c.Item(QString::fromUtf8(s.feld));
        // A field the result does not contain is passed over; the other columns are still set up.
        if (!col) continue;
        col->setCaption(QString::fromUtf8(s.titel));
        col->setWidth(breite * s.anteil);
        if (s.links) col->setAlignment(ui::dbgLeft);
    }
    for (const char* text : {"Währung", "Hauptwährung"})
        if (ui::Column* col = c.Item(QString::fromUtf8(text))) col->setDataWidth(5);
    // A rate's -1 stands for the system's decimals: the cell shows them.
    if (ui::Column* col = c.Item(QStringLiteral("Nachkommastellen"))) {
        ui::ValueItems& werte = col->Values();
        // Clearing first keeps a repeated call from entering -1 twice. If the system gives 2
        // decimals, a stored -1 is displayed as 2 while the table keeps -1.
        werte.Clear();
        werte.Add(vb::Variant(int16_t(-1)), QString::number(Rundungsstellen(-1)));
        werte.Translate = true;
    }
    // Every requery keeps these columns.
    TDBGrid1->HoldFields();
}

// A window can receive several show events, for example after being hidden; m_aktiviert limits the
// start focus to the first. The timer is tied to this window, so it does not fire once the window
// is destroyed.
void Währungsangaben::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    if (m_aktiviert) return;
    m_aktiviert = true;
    // After the pending messages, as the window's activation.
    QTimer::singleShot(0, this, [this] {
        ui::DoEvents();
        VideoSoftIndexTab1->leiste()->setFocus(Qt::OtherFocusReason);
        Hilfetext(QStringLiteral("Umschalten der Einstellseite"));
    });
}

// Only the way to page 1 needs preparation; going back to the rates passes at once.
void Währungsangaben::VideoSoftIndexTab1_BeforeClick(int NewTab, bool& Cancel) {
    if (NewTab != 1) return;
    // A changed row is stored first. If the grid refuses it, the switch is cancelled and the user
    // stays with the row in question.
    if (TDBGrid1->DataChanged() && !TDBGrid1->Update()) {
        Cancel = true;
        return;
    }
    // Page 1 starts afresh on each visit: the new decimals begin with the current ones, progress
    // and text of an earlier run disappear, and the currencies are loaded after the pending rate
    // was stored.
    TDBNumber1[1]->setValue(TDBNumber1[0]->Value());
    VSElastic2->setVisible(false);
    Text1->clear();
    WährungenLaden();
}

// On close and unload, Save = 0 stops the data control from writing and CancelUpdate drops what
// the grid still holds. Form_Unload therefore has to call Update() before it closes Data1. Other
// actions keep the Save value they came with.
void Währungsangaben::Data1_Validate(int& Action, int& Save) {
    if (Action == ui::vbDataActionClose || Action == ui::vbDataActionUnload) {
        // What was still to save was saved by the unload before.
        Save = 0;
        TDBGrid1->CancelUpdate();
    }
}

// A Suchname that is more than blanks wins, trimmed; otherwise the first row of Mandant supplies
// it. If the table has no row or the query fails, the result is empty.
QString Währungsangaben::suchnameDerStatuszeile() const {
    if (!Suchname.trimmed().isEmpty()) return Suchname.trimmed();
    QString name;
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(QStringLiteral("SELECT Suchname FROM Mandant"),
                                                                            dao::dbOpenSnapshot);
        if (!rs.Eof()) name = vb::CStr(rs.Wert(QStringLiteral("Suchname")));
    });
    return name;
}

// Works in a fixed order: store the pending rate, close the data control, write the decimals, then
// refresh formats and status line. Only the first step can still keep the window open; up to there
// nothing has been closed or changed in the client's settings.
void Währungsangaben::Form_Unload(bool& cancel) {
    // A typed rate is saved as the other grids save theirs; one the row check
    // refuses keeps the window open with its message, Escape in the grid
    // drops it.
    if (TDBGrid1->DataChanged() && !TDBGrid1->Update()) {
        cancel = true;
        return;
    }
    vb::FehlerUebergehen([&] { Data1->Schliessen(ui::vbDataActionUnload); });
    MandantZustand& m = AktiverMandant();
    // Takes over a number still being typed, since closing the window need not move the focus out
    // of the field.
    TDBNumber1[0]->Uebernehmen();
    const double nk = TDBNumber1[0]->ValueDouble();
    // A value outside -1 to 4 is ignored: 3 is taken over, while 7 leaves the former setting,
    // which the UPDATE then writes again.
    if (nk >= -1 && nk <= 4) m.HauptwährungNachkomma = int16_t(nk);
    vb::FehlerUebergehen([&] {
        // There is no WHERE, so the statement sets each row of Mandant. The value in memory is
        // already changed by now and stays so even if the statement fails.
        m.MandantDatenbank.Execute(QStringLiteral("UPDATE Mandant SET HauptwährungNachkomma = ") +
                                   QString::number(m.HauptwährungNachkomma));
    });
    // Comes after the assignment above, so that formats and status line are renewed with the final
    // number of decimals.
    ZahlenformateSetzen();
    StatuszeileMandant(true, suchnameDerStatuszeile());
}

// KeyCode is passed by reference: 0 uses the key up, another value replaces it for whoever handles
// it next.
void Währungsangaben::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        return;
    }
    // Enter moves on as Tab everywhere but in the grid.
    if (KeyCode == ui::vbKeyReturn) {
        QWidget* f = focusWidget();
        // Leaves KeyCode as it is, so the grid or its cell editor receives the Enter itself.
        // Elsewhere, buttons included, Enter becomes a Tab.
        if (f && (f == TDBGrid1 || TDBGrid1->isAncestorOf(f))) return;
        KeyCode = TabulatorSenden();
    }
}

// Reacts to FocusIn only and consumes nothing itself; the event goes on to the base class in each
// case.
bool Währungsangaben::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        auto* w = qobject_cast<QWidget*>(obj);
        for (int i = 0; i < 4; ++i)
            if (w == Command1[size_t(i)]) Hilfetext(QString::fromUtf8(Knopfdaten[i][3]));
        if (w == Combo1) Hilfetext(QStringLiteral("Auswahl einer neuen Hauptwährung"));
        // The test for an editor is needed because w is null for objects that are no widgets, and
        // a null editor would otherwise match it.
        for (ui::Zahlenfeld* z : TDBNumber1)
            if (w == z || (z->editor() && w == z->editor())) Hilfetext(Nachkommahilfe);
        if (w == VideoSoftIndexTab1->leiste()) Hilfetext(QStringLiteral("Umschalten der Einstellseite"));
        // Entering the grid is handled like moving to another cell, so the display that depends on
        // the current cell is renewed even if the cell stayed the same.
        if (w && (w == TDBGrid1 || TDBGrid1->isAncestorOf(w))) TDBGrid1_RowColChange();
    }
    return ui::Dialogfenster::eventFilter(obj, e);
}
