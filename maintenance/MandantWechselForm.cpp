/*
 * Runs one window for three tasks, chosen by ActArt: switching to a client, creating one, deleting
 * one. Laden prepares texts, list and grid once before the first show, and Form_Activate then sets
 * the first selection. After that the number field, the search text and the grid keep each other
 * in step through zeileWaehlen, and AktionAktualisieren derives the state of the action button
 * from the selected row. Suchmodus says which side leads: true while the user types, so that
 * entries move the grid, and false while the grid has the focus, so that its rows fill the number
 * field. ActArt must be set before the window is shown.
 */
#include "maintenance/MandantWechselForm.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "platform/dao/JetTypen.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Strings.h"

// Starts without a target. Calling an empty std::function throws, so a caller has to test it
// first.
std::function<void()> MandantendatenZeigen;
// Goes to the real activation unless something else is assigned.
std::function<void(int16_t, bool&, bool)> MandantWechselAktivieren = MandantAktivieren;

namespace {

const char* const Abschnitt = "MandantWechselForm";

// The texts, help page and picture that depend on the mode.
struct Modus {
    const char* titel;
    int hilfe;
    const char* knopf;
    const char* tipp;
    const char* bild;
    const char* hilfetext;
};
// Indexed by ActArt, so the order is fixed: 0 switches, 1 creates, 2 deletes. The comparisons of
// ActArt with these numbers in the handlers rely on it.
const Modus Modi[3] = {
    {"Mandant wechseln", 355, "&Wechseln", "Zum gewählten Mandanten wechseln", "OK16.ico",
     "Zum gewählten Mandanten wechseln"},
    {"Neuen Mandanten anlegen", 360, "Neu anlegen", "Mandant neu anlegen", "OK16.ico",
     "Den angegebenen Mandanten neu anlegen"},
    {"Mandant löschen", 365, "Löschen", "Mandant löschen", "Abbruch16.ico", "Den gewählten Mandanten löschen"},
};

// For the literals with umlauts, which are read as UTF-8.
QString u8(const char* t) { return QString::fromUtf8(t); }

// A typed text as a plain part of a Like pattern.
QString musterText(const QString& text) {
    // Each wildcard is put in brackets, which makes Like take it literally: "A*1" becomes "A[*]1".
    // Without this a typed "*" would match any name.
    QString m;
    for (QChar c : text) {
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[') m += u'[' + QString(c) + u']';
        else m += c;
    }
    return m;
}

}  // namespace

// ---- grid source ------------------------------------------------------------------

QString Mandantenquelle::feldName(int feld) const {
    // The index is the table's column number, so the names must stand in the order of the columns.
    // gridNeuBinden also uses them as captions, through DataField.
    static const char* const namen[] = {"Nr", "Suchname", "Buchungsjahr", "Währung"};
    return feld >= 0 && feld < MandantenTabelle::Spalten ? u8(namen[feld]) : QString();
}

int Mandantenquelle::feldTyp(int feld) const {
    switch (feld) {
    case MandantenTabelle::spNummer: return dao::dbLong;
    case MandantenTabelle::spBuchungsjahr: return dao::dbInteger;
    default: return dao::dbText;
    }
}

// Turns a bookmark, which counts rows from 1, into a row counted from 0: row 1 gives 0. A bookmark
// without a row, or one beyond the list, gives -1.
long Mandantenquelle::zeileVon(const ui::GridLesezeichen& lz) {
    long zeile = 0;
    if (!ui::ArrayZeile(lz, zeile) || zeile < 1 || zeile > m_t.Mandanten()) return -1;
    return zeile - 1;
}

// ---- the window ---------------------------------------------------------------------

MandantWechselForm::MandantWechselForm(QWidget* parent) : ui::Dialogfenster(QStringLiteral("MandantWechselForm"), parent) {
    // The constructor builds only what the three modes share. ActArt is assigned after
    // construction, so everything that depends on it waits for Laden.
    KeyPreview = true;
    setWindowModality(Qt::ApplicationModal);
    ElasticOne1 = new ui::ElastischesFeld(this);
    ElasticOne1->setObjectName(QStringLiteral("ElasticOne1"));

    TDBGrid1 = new ui::TDBGrid(ElasticOne1);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    // The selected row shows the client; the current row has no mark of its own.
    TDBGrid1->setMarqueeStyle(ui::dbgNoMarquee);
    TDBGrid1->setScrollTips(true);
    TDBGrid1->Layoutschalter = 0;

    MandantNr = new ui::Zahlenfeld(ElasticOne1);
    MandantNr->setObjectName(QStringLiteral("MandantNr"));
    MandantNr->setMinValue(0);
    MandantNr->setMaxValue(9999);
    MandantNr->setDisplayFormat(QStringLiteral("###0;;;0"));
    MandantNr->setFormat(QStringLiteral("###0"));
    MandantNr->setToolTip(QStringLiteral("Mandanten-Nr"));
    Suchname = new ui::Textfeld(ElasticOne1);
    Suchname->setObjectName(QStringLiteral("Suchname"));
    Suchname->setToolTip(QStringLiteral("Mandanten-Suchname"));
    Währung = new ui::Textfeld(ElasticOne1);
    Währung->setObjectName(QStringLiteral("Währung"));
    Währung->setMaxLength(5);
    Währung->setToolTip(QStringLiteral("Hauptwährung für den neuen Mandanten"));
    // The core keeps a main currency's decimals from -1 (system setting) to 4.
    Nachkomma = new ui::Zahlenfeld(ElasticOne1);
    Nachkomma->setObjectName(QStringLiteral("Nachkomma"));
    Nachkomma->setMinValue(-1);
    Nachkomma->setMaxValue(4);
    Nachkomma->setFormat(QStringLiteral("#0"));
    Nachkomma->setDisplayFormat(QStringLiteral("#0"));
    Nachkomma->setToolTip(QStringLiteral("Nachkommastellen der Währung"));

    DefektMdb = new QLabel(ElasticOne1);
    DefektMdb->setObjectName(QStringLiteral("DefektMdb"));
    Statusbar = new QStatusBar(this);
    Statusbar->setObjectName(QStringLiteral("Statusbar"));
    Statusbar->setSizeGripEnabled(false);
    Sperrgrund = new QLabel(Statusbar);
    Sperrgrund->setObjectName(QStringLiteral("Sperrgrund"));
    Sperrgrund->setWordWrap(true);
    Sperrgrund->setVisible(false);
    // A permanent widget is not covered by the passing messages of showMessage, so the reason for
    // a disabled button stays readable while the focus texts change.
    Statusbar->addPermanentWidget(Sperrgrund, 1);

    // The middle button has no texts here; Laden fills them from Modi according to the mode.
    const char* knoepfe[3][3] = {{"Abbruch", "Dialog schließen", "Schließen16.ico"},
                                 {"", "", ""},
                                 {"&Drucken", "Mandantenliste ausdrucken", "Drucken16.ico"}};
    for (int i = 0; i < 3; ++i) {
        auto* k = new QXXPButton(ElasticOne1);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(u8(knoepfe[i][0]));
        k->setToolTip(u8(knoepfe[i][1]));
        // Only the file name is noted. Laden loads the picture once it has the graphics folder.
        k->setProperty("bild", u8(knoepfe[i][2]));
        // Otherwise Enter in an entry field could press one of these buttons as the dialog's
        // automatic default.
        k->setAutoDefault(false);
        Command1[size_t(i)] = k;
        k->Click = [this, i] { Command1_Click(i); };
    }

    auto* gitter = new QGridLayout(ElasticOne1);
    // Puts a label and its field side by side. The buddy makes the label's shortcut letter lead to
    // the field, and the property lets Laden hide the label along with it.
    auto beschriftet = [&](int zeile, int spalte, const char* text, QWidget* feld) {
        auto* l = new QLabel(u8(text), ElasticOne1);
        l->setBuddy(feld);
        gitter->addWidget(l, zeile, spalte);
        gitter->addWidget(feld, zeile, spalte + 1);
        feld->setProperty("beschriftung", QVariant::fromValue<QObject*>(l));
    };
    beschriftet(0, 0, "Mandant-&Nr", MandantNr);
    beschriftet(0, 2, "&Suchtext für Suchname", Suchname);
    beschriftet(1, 0, "&Währung", Währung);
    beschriftet(1, 2, "Nach&komma", Nachkomma);
    gitter->addWidget(DefektMdb, 2, 0, 1, 4);
    gitter->addWidget(TDBGrid1, 3, 0, 1, 4);
    gitter->setRowStretch(3, 1);
    gitter->setColumnStretch(3, 1);
    auto* leiste = new QHBoxLayout;
    leiste->addStretch();
    for (QXXPButton* k : Command1) leiste->addWidget(k);
    gitter->addLayout(leiste, 4, 0, 1, 4);

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->addWidget(ElasticOne1, 1);
    aussen->addWidget(Statusbar);

    // The grid's fonts follow the panel's whenever it resizes its children.
    ElasticOne1->Resize = [this] {
        TDBGrid1->setFont(ElasticOne1->font());
        Statusbar->setFont(ElasticOne1->font());
    };

    MandantNr->Change = [this] { MandantNr_Change(); };
    Suchname->KeyPress = [this](int& k) { Suchname_KeyPress(k); };
    connect(TDBGrid1, &ui::TDBGrid::RowColChange, this, [this](const ui::GridLesezeichen&, int) { TDBGrid1_RowColChange(); });
    connect(TDBGrid1, &ui::TDBGrid::HeadClick, this, &MandantWechselForm::TDBGrid1_HeadClick);
    connect(TDBGrid1, &ui::TDBGrid::DblClick, this, &MandantWechselForm::TDBGrid1_DblClick);
    // Enter in the grid acts like the action button, but only where a row is what the user
    // chooses; when creating, the key is left alone. Setting KeyCode to 0 marks it as used up.
    connect(TDBGrid1, &ui::TDBGrid::KeyDown, this, [this](int& KeyCode, int) {
        if (KeyCode == ui::vbKeyReturn && (ActArt == 0 || ActArt == 2)) {
            KeyCode = 0;
            Command1_Click(1);
        }
    });
    connect(TDBGrid1, &ui::TDBGrid::FetchScrollTips, this,
            [this](int, int ColIndex, const ui::GridLesezeichen& Bookmark, int, QString& ScrollTip, ui::Style&) {
                TDBGrid1_FetchScrollTips(ColIndex, Bookmark, ScrollTip);
            });

    // Keyed by the outer widget. The action button is missing because its text depends on the
    // mode; Laden adds it.
    m_hilfetexte = {{MandantNr, QStringLiteral("Eingabe der Mandanten-Nr")},
                    {Suchname, QStringLiteral("Eingabe Mandanten-Suchname")},
                    {Währung, QStringLiteral("Eingabe Bezeichnung für die Hauptwährung")},
                    {Nachkomma, QStringLiteral("Eingabe Nachkommastellen für die Hauptwährung")},
                    {TDBGrid1, QStringLiteral("Blättern in den vorhandenen Mandanten")},
                    {Command1[0], QStringLiteral("Abbruch und Fenster schließen")},
                    {Command1[2], QStringLiteral("Mandantenliste ausdrucken")}};
    for (QWidget* w : {static_cast<QWidget*>(MandantNr), static_cast<QWidget*>(Suchname),
                       static_cast<QWidget*>(Währung), static_cast<QWidget*>(Nachkomma),
                       static_cast<QWidget*>(TDBGrid1), static_cast<QWidget*>(Command1[0]),
                       static_cast<QWidget*>(Command1[1]), static_cast<QWidget*>(Command1[2])}) {
        w->installEventFilter(this);
        // The entry fields and the grid can hold inner widgets that receive the focus in their
        // place. Each gets the filter too and a pointer to its outer field, by which eventFilter
        // finds the help text and sets Suchmodus.
        for (QWidget* kind : w->findChildren<QWidget*>()) {
            kind->installEventFilter(this);
            kind->setProperty("mandantFeld", QVariant::fromValue<QObject*>(w));
        }
    }
}

MandantWechselForm::~MandantWechselForm() = default;

void MandantWechselForm::Form_Load() { Laden(); }

void MandantWechselForm::Laden() {
    // Both Form_Load and showEvent come here, and only the first call does the work. The flag is
    // set before the work starts, so a nested call returns at once as well.
    if (m_geladen) return;
    m_geladen = true;
    // 1
    if (MandantenlisteVeraltet) MandantenEinlesen();
    // 2
    ElasticOne1->setSchriftSkalieren(false);
    // Only the font family changes; size and style stay as the panel has them. Scaling is off
    // meanwhile and gets its configured value at the end of this method.
    QFont panel = ElasticOne1->font();
    panel.setFamily(Optionen().ProgrammSchrift.family());
    ElasticOne1->setFont(panel);
    // 3
    const QString grafik = GridGrafikverzeichnis();
    setWindowIcon(ui::BildLaden(grafik + QStringLiteral("Mandant32.ico")));
    for (QXXPButton* k : Command1) {
        k->setMouseIcon(ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico")));
        k->setMousePointer(99);
    }
    // With any other ActArt the window keeps an empty title and an action button without caption.
    if (ActArt >= 0 && ActArt <= 2) {
        const Modus& m = Modi[ActArt];
        setWindowTitle(u8(m.titel));
        HelpContextID = m.hilfe;
        Command1[1]->setCaption(u8(m.knopf));
        Command1[1]->setToolTip(u8(m.tipp));
        Command1[1]->setProperty("bild", u8(m.bild));
        m_hilfetexte[Command1[1]] = u8(m.hilfetext);
    }
    for (QXXPButton* k : Command1) {
        const QIcon i = ui::BildLaden(grafik + k->property("bild").toString());
        if (!i.isNull()) k->setPictureNormal(i);
    }
    const bool neu = ActArt == 1;
    // Currency and decimals are asked for only when creating. The label is found through the
    // property set in the constructor and shares its field's visibility.
    for (QWidget* w : {static_cast<QWidget*>(Währung), static_cast<QWidget*>(Nachkomma)}) {
        w->setVisible(neu);
        if (auto* l = qobject_cast<QWidget*>(w->property("beschriftung").value<QObject*>())) l->setVisible(neu);
    }
    // 4
    int laenge = 0;
    // At the start after a refused client none is open yet.
    vb::FehlerUebergehen([&] {
        // The search name may be as long as the open client's database field allows. Without an
        // open database, or when reading the size fails, laenge stays 0.
        const dao::Database& db = AktiverMandant().MandantDatenbank;
        if (db.kern()) laenge = int(db.TableDefs(QStringLiteral("Mandant")).Fields(QStringLiteral("Suchname")).Size());
    });
    Suchname->setMaxLength(laenge > 0 ? laenge : 0);
    // 5
    DefektMdb->setText(QStringLiteral("Defekte Mandanten: ") + DefekteMandanten);
    DefektMdb->setVisible(!DefekteMandanten.isEmpty());
    // 6
    SortierstileAnlegen(*TDBGrid1);
    // 7
    SortFeld = int16_t(vb::Val(vb::Variant(IniLesen(QString(), u8(Abschnitt), QStringLiteral("SortFeld"), QStringLiteral("0")))));
    // A stored column outside the four of the list, such as 7, falls back to the number column.
    if (SortFeld < 0 || SortFeld > 3) SortFeld = 0;
    SortRichtung = IniLesen(QString(), u8(Abschnitt), QStringLiteral("SortRichtung"), QStringLiteral("ASC"));
    // 8
    sortieren();
    // 9
    TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    // Bound after the sorting, so the grid shows the rows in their final order and marks the right
    // heading.
    gridNeuBinden();
    // 10
    FensterpositionVerwalten(this, false, false, 80);
    // Scaling returns to the user's option only now that font and window position are set. With
    // fixed font sizes SchriftAnpassen takes over instead.
    ElasticOne1->setSchriftSkalieren(Optionen().VariableFontGröße);
    if (!Optionen().VariableFontGröße) SchriftAnpassen(this);
}

void MandantWechselForm::showEvent(QShowEvent* e) {
    // Covers a window shown without Form_Load; otherwise this call does nothing. It has to precede
    // the base class's handling, so that the window appears filled.
    Laden();
    ui::Dialogfenster::showEvent(e);
    if (!Aktiviert) Form_Activate();
}

void MandantWechselForm::Form_Activate() {
    // Once per window: a second run would replace what the user has entered and selected by the
    // starting values.
    if (Aktiviert) return;
    Aktiviert = true;
    // 1
    Suchmodus = true;
    MandantNr->setValue(vb::Variant(int32_t(AktiverMandant().AktiveMandantNr)));
    // Called directly, so the active client's row is selected whether or not setting the value
    // raised Change.
    nummerSuchen();
    if (ActArt != 1) {
        MandantNr->setFocus();
        return;
    }
    // 3: the number after the highest one of the list
    int hoechste = -1;
    // Rows count from 1, and an entry without text counts as 0. hoechste starts at -1, so an empty
    // list leads to the number 0.
    for (int z = 1; z <= Mandantenliste.Mandanten(); ++z)
        hoechste = std::max(hoechste, int(vb::Val(vb::Variant(vb::alsText(Mandantenliste.Wert(z, MandantenTabelle::spNummer)).value_or(QStringLiteral("0"))))));
    Fundzeile = 0;
    // Clears the active client's row selected above. When creating, a selected row means that the
    // number is taken.
    zeileWaehlen(0);
    // Gaps are not filled: 1, 3 and 12 give 13. The result stops at 9999, the field's own maximum.
    MandantNr->setValue(vb::Variant(int32_t(std::min(hoechste + 1, 9999))));
    Währung->setValue(AktiverMandant().StandardHauptwaehrung);
    Nachkomma->setValue(vb::Variant(int16_t(2)));
    Suchname->setValue(QStringLiteral("Neuer Mandant"));
    MandantNr->setFocus();
    // Needed here because clearing the selection by zeileWaehlen does not update the button.
    AktionAktualisieren();
}

void MandantWechselForm::Form_Unload(bool& cancel) {
    (void)cancel;
    // Laden reads both values back when the window is next opened. cancel is left as it came, so
    // nothing here prevents the closing.
    IniSchreiben(QString(), u8(Abschnitt), QStringLiteral("SortFeld"), vb::Variant(int32_t(SortFeld)));
    IniSchreiben(QString(), u8(Abschnitt), QStringLiteral("SortRichtung"), vb::Variant(SortRichtung));
    FensterpositionVerwalten(this, true);
}

void MandantWechselForm::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    // The help page is the one Laden took from Modi for the mode. Clearing KeyCode keeps the key
    // from being handled again.
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        KeyCode = 0;
    }
}

// Follows the focus without consuming the event: the help text of the focused field is shown and
// Suchmodus switches to the side the user is working on.
bool MandantWechselForm::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::FocusIn) {
        // An inner widget is traced to its outer field; a widget without the property stands for
        // itself.
        QObject* feld = objekt->property("mandantFeld").value<QObject*>();
        if (!feld) feld = objekt;
        const auto t = m_hilfetexte.find(feld);
        if (t != m_hilfetexte.end()) statustext(t->second);
        if (feld == MandantNr) Suchmodus = true;
        if (feld == Suchname) {
            Suchmodus = true;
            // A search that had given up after a miss may complete names again once the field is
            // re-entered.
            Vervollstaendigung = 0;
        }
        if (feld == TDBGrid1) Suchmodus = false;
    }
    return ui::Dialogfenster::eventFilter(objekt, ereignis);
}

void MandantWechselForm::statustext(const QString& text) {
    // The "&" marks a shortcut letter on buttons and labels and would show as a plain character in
    // the status bar.
    Statusbar->showMessage(QString(text).remove(u'&'));
    Hilfetext(text);
}

// ---- list and grid ----------------------------------------------------------------------

void MandantWechselForm::sortieren() {
    // Any direction other than "ASC", in any case, sorts descending. Sorting moves the rows, so
    // earlier row numbers such as Fundzeile no longer fit and the client has to be searched again.
    Mandantenliste.Sortieren(SortFeld, SortRichtung.compare(QStringLiteral("ASC"), Qt::CaseInsensitive) == 0);
}

void MandantWechselForm::gridTitelSetzen() {
    TDBGrid1->setCaption(QString::number(Mandantenliste.Mandanten()) + QStringLiteral(" Vorhandene Mandanten  in: ") +
                         AktiverMandant().Datenverzeichnis);
}

void MandantWechselForm::gridNeuBinden() {
    const bool erstes = TDBGrid1->Columns().Count() == 0;
    // On a later binding the columns exist already, and HoldFields keeps their layout instead of
    // having it rebuilt. Widths and captions are therefore set only the first time.
    if (!erstes) TDBGrid1->HoldFields();
    TDBGrid1->setQuelle(std::make_unique<Mandantenquelle>(Mandantenliste));
    if (erstes) {
        const double breiten[] = {800, 3600, 1600, 1100};
        for (int i = 0; i < TDBGrid1->Columns().Count() && i < 4; ++i) {
            TDBGrid1->Columns(i).setWidth(breiten[i]);
            TDBGrid1->Columns(i).setCaption(TDBGrid1->Columns(i).DataField());
        }
    }
    for (int i = 0; i < TDBGrid1->Columns().Count(); ++i) {
        // The heading of the sorted column shows the direction. All headings are set each time, so
        // the mark disappears from the column sorted before.
        const bool auf = SortRichtung.compare(QStringLiteral("ASC"), Qt::CaseInsensitive) == 0;
        TDBGrid1->Columns(i).setHeadingStyle(i != SortFeld ? QStringLiteral("Heading")
                                                           : (auf ? QStringLiteral("Aufsteigend") : QStringLiteral("Absteigend")));
    }
    gridTitelSetzen();
}

// The grid's current row counted from 1, or 0 when there is none in the list. A current row need
// not be a selected one, so callers that need a choice also ask ZeileGewaehlt.
int MandantWechselForm::AktuelleListenzeile() const {
    long zeile = 0;
    if (!ui::ArrayZeile(TDBGrid1->Bookmark(), zeile) || zeile < 1 || zeile > Mandantenliste.Mandanten()) return 0;
    return int(zeile);
}

bool MandantWechselForm::ZeileGewaehlt() const { return TDBGrid1->SelBookmarks().Count() > 0; }

// Makes the given row the only selected one; 0 or less just clears the selection, which is how a
// miss is shown.
void MandantWechselForm::zeileWaehlen(int listenzeile) {
    TDBGrid1->SelBookmarks().Clear();
    if (listenzeile <= 0) return;
    const ui::GridLesezeichen lz = ui::ArrayLesezeichen(listenzeile);
    // Moving the bookmark can raise RowColChange. While Suchmodus is set that handler returns at
    // once, so the number being typed is not overwritten.
    TDBGrid1->setBookmark(lz);
    TDBGrid1->SelBookmarks().Add(lz);
}

// Selects the row of the typed number, searching from the first row. With an empty field, or while
// the grid leads, the selection stays as it is and only the button is brought up to date.
void MandantWechselForm::nummerSuchen() {
    const vb::Variant wert = MandantNr->Value();
    if (Suchmodus && !wert.istNull() && !wert.istEmpty()) {
        Fundzeile = Mandantenliste.Suchen(1, MandantenTabelle::spNummer, wert);
        zeileWaehlen(Fundzeile);
    }
    AktionAktualisieren();
}

void MandantWechselForm::MandantNr_Change() { nummerSuchen(); }

// Has to run after each change of the selection, since nothing else enables the button. Switching
// needs a selected row, creating needs none because a row would mean the number is in use, and
// deleting needs a row other than the active client's.
void MandantWechselForm::AktionAktualisieren() {
    bool an = false;
    switch (ActArt) {
    case 0: an = ZeileGewaehlt(); break;
    case 1: an = !ZeileGewaehlt(); break;
    case 2: {
        const int z = AktuelleListenzeile();
        const bool aktiv = ZeileGewaehlt() && z > 0 &&
                           vb::Val(vb::Variant(vb::alsText(Mandantenliste.Wert(z, MandantenTabelle::spNummer)).value_or(QString()))) ==
                               AktiverMandant().AktiveMandantNr;
        // aktiv compares numbers, not rows, so it holds in any sort order.
        an = ZeileGewaehlt() && z > 0 && !aktiv;
        // A greyed button says nothing by itself: the reason stands beside it.
        const QString grund = QStringLiteral("Der aktive Mandant kann nicht gelöscht werden. Aktivieren Sie zuerst per "
                                             "Mandanten-Wechsel einen anderen Mandanten.");
        Command1[1]->setToolTip(aktiv ? grund : u8(Modi[2].tipp));
        Sperrgrund->setText(aktiv ? grund : QString());
        Sperrgrund->setVisible(aktiv);
        break;
    }
    default: an = true; break;
    }
    Command1[1]->setEnabled(an);
}

void MandantWechselForm::Suchname_KeyPress(int& KeyAscii) {
    // When creating, the name is free text and is not completed.
    if (ActArt == 1 || !Suchmodus) return;
    const QString text = Suchname->Text();
    // Emptying the field ends the give-up state below, so the next character is searched again.
    if (text.isEmpty()) Vervollstaendigung = 0;
    // Control keys such as Backspace (8) pass through unchanged. -1 means an earlier character
    // found nothing, and the rest is then typed without searching.
    if (KeyAscii < 32 || KeyAscii > 250 || Vervollstaendigung == -1) return;
    const int caret = Suchname->SelStart();
    // Only the text before the caret counts, so the part completed last time drops out. With
    // "Muster" in the list, "M" fills in "Muster" and selects "uster"; a following "u" searches
    // for "Mu", not "Musteru".
    const QString gesucht = text.left(caret) + QChar(KeyAscii);
    int gefunden = 0;
    for (int z = 1; z <= Mandantenliste.Mandanten() && !gefunden; ++z) {
        const QString name = vb::alsText(Mandantenliste.Wert(z, MandantenTabelle::spSuchname)).value_or(QString());
        // The first match in the present sort order wins, without regard to case.
        if (vb::Like(name, musterText(gesucht) + u'*', vb::vbTextCompare)) gefunden = z;
    }
    Fundzeile = gefunden;
    if (gefunden) {
        const QString name = vb::alsText(Mandantenliste.Wert(gefunden, MandantenTabelle::spSuchname)).value_or(QString());
        Vervollstaendigung = int16_t(caret + 1);
        Suchname->setText(name);
        Suchname->setSelStart(caret + 1);
        Suchname->setSelLength(int(name.size()) - caret - 1);
        // The typed character is already part of the inserted name; passed on, it would replace
        // the selected rest.
        KeyAscii = 0;
    } else {
        // A miss on the very first character does not give up yet; a later one does.
        Vervollstaendigung = text.isEmpty() ? 0 : -1;
    }
    zeileWaehlen(gefunden);
    if (gefunden) {
        // The row is already selected. With Suchmodus off, the Change of the number field does not
        // search again.
        Suchmodus = false;
        MandantNr->setValue(Mandantenliste.Wert(gefunden, MandantenTabelle::spNummer));
        Suchmodus = true;
    }
    AktionAktualisieren();
}

void MandantWechselForm::TDBGrid1_RowColChange() {
    // While a typed entry leads, moves of the grid are its result and must not write back. When
    // creating, browsing the list leaves the proposed number alone.
    if ((ActArt != 0 && ActArt != 2) || Suchmodus) return;
    const int z = AktuelleListenzeile();
    if (z <= 0) return;
    MandantNr->setValue(Mandantenliste.Wert(z, MandantenTabelle::spNummer));
    // The current row also becomes the selected one, because the button goes by the selection.
    zeileWaehlen(z);
    AktionAktualisieren();
}

void MandantWechselForm::TDBGrid1_DblClick() {
    if (ActArt == 0 || ActArt == 2) Command1_Click(1);
}

// The tip joins caption and cell text, as in "Suchname: Muster". An unknown column leaves it
// unchanged.
void MandantWechselForm::TDBGrid1_FetchScrollTips(int ColIndex, const ui::GridLesezeichen& Bookmark, QString& ScrollTip) {
    ui::Column* c = TDBGrid1->Columns().Item(ColIndex);
    if (!c) return;
    ScrollTip = c->Caption() + QStringLiteral(": ") + c->CellText(Bookmark);
}

void MandantWechselForm::TDBGrid1_HeadClick(int ColIndex) {
    if (ColIndex < 0 || ColIndex > 3) return;
    // A click on the sorted column reverses the direction; another column takes over the present
    // one. From number descending, a click on the search name sorts the names descending.
    if (ColIndex == SortFeld)
        SortRichtung = SortRichtung == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    SortFeld = int16_t(ColIndex);
    sortieren();
    gridNeuBinden();
    // Focus in the grid turns Suchmodus off through eventFilter, so it is switched on only after
    // this call. The search then goes by the number field, since the row numbers have changed, and
    // afterwards the grid leads again.
    TDBGrid1->setFocus();
    // The same client stays selected.
    Suchmodus = true;
    nummerSuchen();
    Suchmodus = false;
}

// ---- the command -------------------------------------------------------------------------

void MandantWechselFormZeigen(int16_t modus, QWidget* parent) {
    MandantWechselForm fenster(parent);
    // Must precede ZeigenModal: Laden reads the mode when the window is shown and does not run a
    // second time.
    fenster.ActArt = modus;
    fenster.ZeigenModal();
}
