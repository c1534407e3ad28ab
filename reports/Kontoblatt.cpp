/*
 * Runs the account sheet and, with KassenbuchModus set, the cash book: a list of accounts, the
 * bookings of the selected one and a line with its balances. Form_Load reads the settings, then
 * loads accounts and bookings; later a move in the account list, a new period, date, filter or
 * sort leads back to BuchungenLaden, which rebuilds the query from the current fields.
 * Eingerichtet holds the handlers still until the first activation and while lists are being
 * bound. The balances follow the bookings, because they use the same conditions.
 */
#include "reports/Kontoblatt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Zeitraum.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpalten.h"
#include "framework/GridSpaltenbreiten.h"
#include "framework/ListenSpaltenziel.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/SchrittUebergehen.h"
#include "posting/Abfrage.h"
#include "posting/JournalSql.h"
#include "posting/Journalbeobachter.h"
#include "posting/KontenSql.h"
#include "reports/GrafikFenster.h"
#include "reports/KontoblattDienste.h"

namespace {

// Both modes share this INI section; a setting that must differ between them carries the mode's
// name in its key.
const QString kAbschnitt = QStringLiteral("Kontoblatt");

// Accepts the different spellings of a true value, the number -1 and the German word included,
// since Form_Unload writes Booleans through a Variant. Other text, such as "2" or "Falsch", counts
// as off.
bool iniSchalter(const QString& schluessel, const char* vorgabe) {
    const QString t = IniLesen(QString(), kAbschnitt, schluessel, QString::fromLatin1(vorgabe)).trimmed();
    return t == QLatin1String("1") || t == QLatin1String("-1") || t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("Wahr"), Qt::CaseInsensitive) == 0;
}

// Val reads the leading number and yields 0 for text without one, so a damaged entry acts like a
// missing one.
int iniZahl(const QString& schluessel) {
    return int(vb::Val(vb::Variant(IniLesen(QString(), kAbschnitt, schluessel, QStringLiteral("0")))));
}

}  // namespace

// Creates the controls without data. The mode and the account from SuchAngaben have to be set
// before Form_Load, which reads both.
Kontoblatt::Kontoblatt(QWidget* parent) : ui::Arbeitsfenster(QStringLiteral("Kontoblatt"), parent) {
    KeyPreview = true;
    HelpContextID = 205;
    steuerelementeAnlegen();
}

// Lets go of the grid helpers and the menu while the controls they work with still exist; the
// child widgets are deleted later, in the base class destructor.
Kontoblatt::~Kontoblatt() {
    Grid1NeuSortSelekt.reset();
    Grid2NeuSortSelekt.reset();
    Menuleiste.reset();
}

// A year of 0 stands for the current booking year, filled in by Form_Load. With an empty account
// number the year given here is replaced as well.
void Kontoblatt::SuchAngaben(const QString& KontoNr, int16_t Jahr) {
    AktuellesKonto = KontoNr;
    Kontoblattjahr = Jahr;
}

// Each mode has its own toolbar file, "MenuKassenbuch.cb2" or "MenuKontoblatt.cb2"; Form_Unload
// saves the layout under the same name.
QString Kontoblatt::Menudatei() const {
    return QStringLiteral("Menu") + (KassenbuchModus ? QStringLiteral("Kassenbuch") : QStringLiteral("Kontoblatt")) +
           QStringLiteral(".cb2");
}

// Entries end with "|" and their parts are separated by ";". The first part is the name under
// which code finds the tool, as BuchungenLaden does with "Belegdruck" and "Buchung", so it must
// not be changed on its own.
QString Kontoblatt::Menudefinition(bool kassenbuch) {
    QString d = QStringLiteral("Drucken;&Drucken;;Daten mit Reportdatei ausdrucken;Alt+D|"
                               "Suchen;Suche<F3>;;Datensuche aufrufen;F3||");
    // Swapping document numbers and checking for negative balances exist in the cash book alone;
    // the account sheet has its general check in their place.
    if (kassenbuch)
        d += QStringLiteral("Minusprüfung;&Prüfen;Prüfen;Prüfen auf eventuelle Minusbestände;Alt+P|"
                            "Beleg+1;;PfeilUnten;Beleg-Nr mit nächster Buchung tauschen;|"
                            "Beleg-1;;PfeilOben;Beleg-Nr mit vorheriger Buchung tauschen;|");
    else
        d += QStringLiteral("Prüfen;&Prüfen;Prüfen;Das aktuelle Kontoblatt auf korrekte Werte überprüfen;Alt+P|");
    d += QStringLiteral("Belegdruck;&Belegdruck;Drucken;Den aktuellen Beleg als Einzel-Belegdruck ausgeben;Alt+B|"
                        "Buchung;B&uchung;BuchenMaske;Die aktuelle Buchung in der Buchungsmaske anzeigen;Alt+U|"
                        "Export;&Export;Export;Allgemeinen Datenexport durchführen;Alt+E||"
                        "Schließen;;;Arbeitsfenster schließen;");
    return d;
}

// Builds the controls once, from the constructor. The order of the addWidget calls on the column
// layout is the order on screen from top to bottom. The handlers connected here can fire before
// data is there, which is why the loading ones test Eingerichtet.
void Kontoblatt::steuerelementeAnlegen() {
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    Leistenhalter = new QMainWindow(this);
    // Makes the toolbar host a child inside the window, as a QMainWindow would otherwise be a
    // window of its own.
    Leistenhalter->setWindowFlags(Qt::Widget);
    aussen->addWidget(Leistenhalter);
    C1Elastic1 = new ui::ElastischesFeld(Leistenhalter);
    C1Elastic1->setObjectName(QStringLiteral("C1Elastic1"));
    C1Elastic1->setResizeChildren(false);
    Leistenhalter->setCentralWidget(C1Elastic1);
    C1Elastic1->installEventFilter(this);

    auto* spalte = new QVBoxLayout(C1Elastic1);
    spalte->setContentsMargins(4, 4, 4, 4);
    auto* oben = new QHBoxLayout;
    spalte->addLayout(oben);
    Zeitraum = new QComboBox(C1Elastic1);
    Zeitraum->setObjectName(QStringLiteral("Zeitraum"));
    Zeitraum->setToolTip(QStringLiteral("Selektion der Buchungen auf Jahr/Monat/Quartal"));
    Zeitraum->setProperty("Hilfetext", QStringLiteral("Anzeigezeitraum auswählen (Jahr/Monat/Quartal)"));
    Zeitraum->installEventFilter(this);
    // All periods at once, in a list below the box: a list opened over the
    // box and scrolled to the current entry moved under the pointer, and the
    // click hit another period than the one the user saw.
    Zeitraum->setMaxVisibleItems(20);
    // Some platform styles open the list like a menu and ignore the number of visible items; this
    // rule makes them use a plain list.
    Zeitraum->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // This signal comes from a choice by the user and not from setCurrentIndex, so
    // VonBisDatum_LostFocus can switch the entry without the dates being reset.
    connect(Zeitraum, &QComboBox::activated, this, [this] { Zeitraum_ItemChange(); });
    oben->addWidget(Zeitraum);
    const char* tipps[] = {"Selektion der Buchungen ab diesem Datum", "Selektion der Buchungen bis zu diesem Datum"};
    const char* hilfen[] = {"Von-Datum Eingeben", "Bis-Datum Eingeben"};
    for (int i = 0; i < 2; ++i) {
        auto* d = new ui::Datumsfeld(C1Elastic1);
        d->setObjectName(QStringLiteral("VonBisDatum_%1").arg(i));
        d->setToolTip(QString::fromUtf8(tipps[i]));
        d->setProperty("Hilfetext", QString::fromUtf8(hilfen[i]));
        // The field's focus and keys are its editor's: a filter on the field
        // itself sees neither, and a typed date would never select.
        d->GotFocus = [this, i] { VonBisDatum_GotFocus(i); };
        d->LostFocus = [this, i] { VonBisDatum_LostFocus(i); };
        d->KeyDown = [this](int& code, int shift) {
            // Enter moves on like Tab. Leaving the field then runs VonBisDatum_LostFocus, which
            // applies the typed date.
            if (code == ui::vbKeyReturn && shift == 0) {
                code = 0;
                TabulatorSenden();
            }
        };
        VonBisDatum[size_t(i)] = d;
        oben->addWidget(d);
    }
    // The tip doubles as the status-line text, which eventFilter shows when the box takes the
    // focus.
    auto kasten = [&](const char* text, const char* tipp) {
        auto* k = new ui::Kontrollkaestchen(QString::fromUtf8(text), C1Elastic1);
        k->setToolTip(QString::fromUtf8(tipp));
        k->setProperty("Hilfetext", k->toolTip());
        k->installEventFilter(this);
        oben->addWidget(k);
        return k;
    };
    Monatsgruppierung = kasten("&Monatssummen", "Umschalten zwischen Einzelbuchungen u. Monatsgruppierung");
    Monatsgruppierung->setObjectName(QStringLiteral("Monatsgruppierung"));
    Monatsgruppierung->Click = [this] { Monatsgruppierung_Click(); };
    AktiveKonten = kasten("&Aktive Konten", "Einstellung, ob nur aktive Konten angezeigt werden sollen");
    AktiveKonten->setObjectName(QStringLiteral("AktiveKonten"));
    AktiveKonten->Click = [this] { AktiveKonten_Click(); };
    Endlosdruck = kasten("Endlosdruck", "Einstellung, ob die Druckausgabe als Endlosdruck speziell aufbereitet werden soll");
    Endlosdruck->setObjectName(QStringLiteral("Endlosdruck"));
    oben->addStretch();

    SortErweiterung = new ui::ElastischesFeld(C1Elastic1);
    SortErweiterung->setObjectName(QStringLiteral("SortErweiterung"));
    SortErweiterung->setToolTip(QStringLiteral("Erweiterte Sortierung Ein/Aus durch Links-Click, festlegen durch Rechts-Click"));
    SortErweiterung->setMinimumHeight(34);
    SortErweiterung->installEventFilter(this);
    spalte->addWidget(SortErweiterung);

    Data1 = new ui::Datensteuerung(this);
    Data2 = new ui::Datensteuerung(this);
    TDBGrid1 = new ui::TDBGrid(C1Elastic1);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setProperty("Hilfetext", QStringLiteral("Vorhandene Konten"));
    TDBGrid1->installEventFilter(this);
    // Its view gets the keys: an arrow key held down is seen there.
    for (QAbstractItemView* v : TDBGrid1->findChildren<QAbstractItemView*>()) v->installEventFilter(this);
    spalte->addWidget(TDBGrid1, 2);
    // The second pass inserts the booking grid before its navigator, so that each navigator ends
    // up below the grid it belongs to.
    for (int i = 0; i < 2; ++i) {
        SSDBData1[size_t(i)] = new ui::Navigator(C1Elastic1);
        SSDBData1[size_t(i)]->setObjectName(QStringLiteral("SSDBData1_%1").arg(i));
        SSDBData1[size_t(i)]->setDatensteuerung(i == 0 ? Data1 : Data2);
        if (i == 1) {
            TDBGrid2 = new ui::TDBGrid(C1Elastic1);
            TDBGrid2->setObjectName(QStringLiteral("TDBGrid2"));
            TDBGrid2->setProperty("Hilfetext", QStringLiteral("Vorhandene Buchungen für das gewählte Konto"));
            TDBGrid2->installEventFilter(this);
            spalte->addWidget(TDBGrid2, 4);
        }
        spalte->addWidget(SSDBData1[size_t(i)]);
    }
    TDBGrid3 = new ui::TDBGrid(C1Elastic1);
    TDBGrid3->setObjectName(QStringLiteral("TDBGrid3"));
    TDBGrid3->setMaximumHeight(56);
    TDBGrid3->installEventFilter(this);
    spalte->addWidget(TDBGrid3);
    // Created hidden and not added to the layout, so it takes no room.
    TDBGrid4 = new ui::TDBGrid(C1Elastic1);
    TDBGrid4->setObjectName(QStringLiteral("TDBGrid4"));
    TDBGrid4->setVisible(false);

    connect(TDBGrid2, &ui::TDBGrid::UnboundColumnFetch, this,
            [this](const ui::GridLesezeichen& lz, int col, vb::Variant& v) { TDBGrid2_UnboundColumnFetch(lz, col, v); });
    connect(TDBGrid2, &ui::TDBGrid::DblClick, this, [this] { TDBGrid2_DblClick(); });
    Data1->Reposition = [this] { Data1_Reposition(); };

    // Reloads while an arrow key repeats in the account list wait until it stops.
    m_kontowechsel = new QTimer(this);
    // Every start() begins the 120 ms anew, so a held key leads to one reload after the last move
    // instead of one per row.
    m_kontowechsel->setSingleShot(true);
    m_kontowechsel->setInterval(120);
    connect(m_kontowechsel, &QTimer::timeout, this, [this] {
        // Has to be cleared first: with the flag still set, Data1_Reposition would merely start
        // the timer again.
        m_tasteWiederholt = false;
        Data1_Reposition();
    });

    ActiveBar21 = new ui::Befehlsleiste(Leistenhalter, QStringLiteral("ActiveBar21"));
    ActiveBar21->ToolClick = [this](ui::Tool& t) { ActiveBar21_ToolClick(t); };
}

// Returns the direct database when that mode is on and its handle exists, otherwise the client's
// own. The reference leads into the shared client state, so no copy is opened.
dao::Database& Kontoblatt::datenbank() {
    MandantZustand& m = AktiverMandant();
    return m.Direktverbindung && m.DirektDatenbank.kern() ? m.DirektDatenbank : m.MandantDatenbank;
}

// Sets up the balance line: one row with index 1 and four currency columns, 0 to 3. The grid shows
// SaldenTabelle directly, so summenBerechnen writes to the array and BuchungenLaden refreshes the
// grid.
void Kontoblatt::saldenSpaltenEinrichten() {
    const MandantZustand& m = AktiverMandant();
    SaldenTabelle.ReDim(1, 1, 0, 3);
    for (int c = 0; c <= 3; ++c) SaldenTabelle.SetDefaultColumnType(c, ui::XTYPE_CURRENCY);
    TDBGrid3->setArray(&SaldenTabelle);
    TDBGrid3->setAllowUpdate(false);
    TDBGrid3->setRecordSelectors(false);
    const char* titel[] = {"AB Saldo", "Vorsaldo", "Umsatz", "Neusaldo"};
    for (int c = 0; c < TDBGrid3->Columns().Count() && c < 4; ++c) {
        ui::Column& s = TDBGrid3->Columns(c);
        s.setCaption(QString::fromLatin1(titel[c]));
        // The second number format is preferred, the first serves when it is empty.
        s.setNumberFormat(m.Zahlenformate[1].isEmpty() ? m.Zahlenformate[0] : m.Zahlenformate[1]);
        s.setAlignment(ui::dbgRight);
        // Four columns of 0.248 take 99.2 percent of the width, which leaves a little room for the
        // border.
        s.setWidth(TDBGrid3->Breite() * 0.248);
        if (c == 3) s.setForeColor(QColor(0, 0, 255));
    }
    GridEinstellungAnwenden(*TDBGrid3, m_anteile3, true);
}

// Prepares the window in a fixed order: mode and switches, year and period, date fields, accounts,
// bookings, then the toolbar. Eingerichtet stays false throughout, so controls that change their
// value here do not start loads of their own; Form_Activate sets it.
void Kontoblatt::Form_Load() {
    const ProgrammOptionen& o = Optionen();
    MandantZustand& m = AktiverMandant();
    ui::MousePointerSetzen(ui::vbHourglass);
    vb::SchrittUebergehen([&] { C1Elastic1->setFont(QFont(o.ProgrammSchrift.family(), C1Elastic1->font().pointSize())); });
    if (KassenbuchModus) HelpContextID = 217;
    vb::SchrittUebergehen([&] { GrafikfensterSymbol(this); });

    KontenBereichKlein = iniSchalter(QStringLiteral("KontenBereichVerkleinern"), "0");
    if (KontenBereichKlein) KontenBereichAnpassen();
    AktiveKonten->setValue(iniZahl(QStringLiteral("AktiveKonten")) ? 1 : 0);
    Endlosdruck->setValue(iniZahl(QStringLiteral("Endlosdruck") + (KassenbuchModus ? QStringLiteral("Kassenbuch")
                                                                                   : QStringLiteral("Kontoblatt")))
                              ? 1
                              : 0);
    Monatsgruppierung->setVisible(!KassenbuchModus);
    // Without the service that prepares continuous output the switch has nothing to act on.
    Endlosdruck->setEnabled(bool(KontoblattDiensteAktuell().EndlosAufbereiten));

    // Two ways in. Without an account the window works with the client's shared period, and -1
    // notes that nothing has to be restored. With an account the shared period is put aside and
    // set to 0, the whole year, for this sheet; Form_Unload puts it back.
    if (AktuellesKonto.isEmpty()) {
        setCaption(KassenbuchModus ? QStringLiteral("Kassenbuch") : QStringLiteral("Kontoblatt"));
        GemerkterZeitraum = -1;
        Kontoblattjahr = m.AktuellesBuchungsjahr;
    } else {
        GemerkterZeitraum = m.AktuellerZeitraum;
        m.AktuellerZeitraum = 0;
        setCaption(QStringLiteral("Einzel-Kontoblatt"));
        if (Kontoblattjahr == 0) Kontoblattjahr = m.AktuellesBuchungsjahr;
    }

    vb::SchrittUebergehen([&] {
        Zeitraum->clear();
        // The position is the code: the list shows the names alone.
        ZeitraumListeFuellen(AnzeigeZeitraum, *Zeitraum, false, true, Kontoblattjahr);
    });
    // Relies on Kontoblattjahr, which the branch above has settled.
    KontoblattZeitraumSetzen(AnzeigeZeitraum);
    for (ui::Datumsfeld* d : VonBisDatum) vb::SchrittUebergehen([&] {
            DatumsfeldEinrichten(d, false, true);
            // An empty entry is let through by the field and turned back in VonBisDatum_LostFocus,
            // which can then restore the former date.
            d->setAllowNull(true);
        });

    vb::SchrittUebergehen([&] { saldenSpaltenEinrichten(); });

    // Starting values for the account query. KontenLaden passes the sort to the layout loader, so
    // they must be set before it.
    KontenSortFeld = QStringLiteral("KontoNr");
    KontenSortRichtung = QStringLiteral("ASC");
    KontenSelect = QStringLiteral("SELECT * FROM Konten ");
    KontenLaden();
    vb::SchrittUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        // Leaves this step alone; the rest of Form_Load still runs when there are no accounts.
        if (!rs.istOffen() || rs.RecordCount() <= 0) return;
        // Through the data control, so that the list and its navigator stand
        // on the account whose figures the sheet shows.
        QString ziel = AktuellesKonto;
        // The cash book begins on a cash account: the first listed one that
        // bookings go out from, not a fixed asset that heads the list.
        if (ziel.isEmpty() && KassenbuchModus) {
            vb::FehlerUebergehen([&] {
                dao::Recordset k = datenbank().OpenRecordset(
                    // Account by account, each look stopping at its first booking:
                    // the journal has no index on Ausgangskonto to read it whole.
                    QStringLiteral("SELECT TOP 1 KontoNr FROM Konten WHERE ") + KontenBedingung +
                        QStringLiteral(" AND EXISTS (SELECT 1 FROM Journal WHERE Journal.Ausgangskonto = Konten.KontoNr) "
                                       "ORDER BY KontoNr"),
                    dao::dbOpenSnapshot);
                // Without a hit ziel stays empty, and the list starts on its first account.
                if (!k.Eof()) ziel = vb::alsText(k.Wert(QStringLiteral("KontoNr"))).value_or(QString());
            });
        }
        // The search runs on a clone, so the visible list moves once, to the hit, and not along
        // with the search. DAO bookmarks are valid between a recordset and its clone.
        dao::Recordset suche = rs.Clone();
        if (!ziel.isEmpty()) suche.FindFirst(QStringLiteral("KontoNr = ") + SqlText(ziel));
        if (!ziel.isEmpty() && !suche.NoMatch()) Data1->BookmarkSetzen(suche.Bookmark());
        else Data1->MoveFirst();
        // Taken from the row actually reached: a requested account that the list does not contain
        // is replaced by the first one listed, and heading and bookings stay in step.
        AktuellesKonto = vb::alsText(Data1->Recordset().Wert(QStringLiteral("KontoNr"))).value_or(QString());
    });

    // The default has to stand before BuchungenLaden, which falls back on it when no usable sort
    // is stored.
    StandardSortierung = KontoblattStandardSortierung(m.Direktverbindung);
    ErweiterteSortierungText = StandardSortierung;
    BuchungenSortRichtung = QStringLiteral("ASC");
    BuchungenLaden();

    if (o.VariableFontGröße) C1Elastic1->setSchriftSkalieren(true);
    else vb::SchrittUebergehen([&] { SchriftAnpassen(this); });
    if (!o.KindfensterZustand) setWindowState(windowState() & ~Qt::WindowMaximized);
    // The preset size applies to a window that is not yet visible and narrower than 900; other
    // sizes are kept.
    if (!isVisible() && width() < 900) resize(1100, 760);

    vb::SchrittUebergehen([&] {
        // The toolbar comes after the first load of the bookings, so Werkzeugband is still null
        // there. SymbolleisteAktualisieren below therefore runs again with the tools in place.
        Menuleiste = std::make_unique<clsMenuBar>();
        Menuleiste->theBar(ActiveBar21, Menudatei(), Menudefinition(KassenbuchModus));
        Werkzeugband = ActiveBar21->BandNamens(QStringLiteral("mitb"));
    });
    SymbolleisteAktualisieren(false);
    ui::MousePointerSetzen(ui::vbDefault);
}

// The first activation ends the set-up, opens the handlers and puts the focus in the account list.
// Later ones ask the journal observer for changes and reload the bookings if there were some.
void Kontoblatt::Form_Activate() {
    if (Eingerichtet) {
        // Back from the booking mask: a changed booking shows as it is now.
        if (!Journalaenderungen || AktuellesKonto.isEmpty()) return;
        const Journalbeobachter::Aenderungen a = Journalaenderungen->Abholen(datenbank());
        // Changed days are not compared with the period shown: one day is enough for a reload.
        if (!a.alle && a.tage.empty()) return;
        // The booking is remembered by its key, because the reload replaces the recordset to which
        // a bookmark would belong.
        std::optional<Buchungsschluessel> vorher;
        try {
            const dao::Recordset rs = Data2->Recordset();
            if (rs.istOffen() && !rs.Bof() && !rs.Eof()) vorher = schluesselVon(rs);
        } catch (const vb::Fehler&) {
        }
        BuchungenLaden();
        // If the booking was deleted or no longer fits the filter, the position the load left
        // remains.
        if (vorher) aufBuchungStellen(*vorher);
        return;
    }
    Eingerichtet = true;
    TDBGrid1->setFocus();
}

// --- the account list -----------------------------------------------------------

bool Kontoblatt::kontenHabenZeilen() const {
    // A recordset that cannot be read counts as an empty list, so callers need no error handling
    // of their own.
    try {
        const dao::Recordset rs = Data1->Recordset();
        return rs.istOffen() && rs.RecordCount() > 0;
    } catch (const vb::Fehler&) {
        return false;
    }
}

// The counterpart for the bookings, with the same rule that an access error means no rows.
// Form_Unload asks it before it saves the toolbar.
bool Kontoblatt::buchungenHabenZeilen() const {
    try {
        const dao::Recordset rs = Data2->Recordset();
        return rs.istOffen() && rs.RecordCount() > 0;
    } catch (const vb::Fehler&) {
        return false;
    }
}

// Rebuilds the account query from filter, switch and sort, binds the result to the list and its
// navigator and, once the window is in use, has the bookings follow. The first successful run also
// sets up the columns and creates the grid helper; later runs hand the helper the new recordset.
void Kontoblatt::KontenLaden() {
    const bool link = AktiverMandant().Direktverbindung;
    // Mode and kind of connection each have a layout of their own, for example "KassenbuchKonten".
    const QString name = (KassenbuchModus ? QStringLiteral("Kassenbuch") : QStringLiteral("Kontoblatt")) +
                         QStringLiteral("Konten") + (link ? QStringLiteral("Morbek") : QString());
    bool keinLayout = false;
    // The stored layout also brings a sort, so it is read during set-up alone; later it would undo
    // the order the user has just clicked.
    if (!Eingerichtet) vb::SchrittUebergehen([&] { TabellenLayoutLaden(*TDBGrid1, name, KontenSortFeld, KontenSortRichtung, keinLayout); });

    // Starts anew on each load and then collects the mode, the grid filter and the switch for
    // active accounts. An empty result drops the WHERE further down.
    KontenBedingung = KassenbuchModus ? QStringLiteral("(Kontoart = 'B')") : QString();
    BedingungAnfuegen(KontenBedingung, KontenFilter);
    if (AktiveKonten->Value() == 1) BedingungAnfuegen(KontenBedingung, QStringLiteral("NOT Ausblenden"));
    KontenSql = KontenSelect + (KontenBedingung.isEmpty() ? QString() : QStringLiteral(" WHERE ") + KontenBedingung) +
                QStringLiteral(" ORDER BY ") + KontenSortFeld + u' ' + KontenSortRichtung;

    dao::Recordset rs;
    try {
        rs = datenbank().OpenRecordset(KontenSql, dao::dbOpenDynaset, dao::dbSeeChanges | dao::dbReadOnly);
    } catch (const vb::Fehler& e) {
        Meldung(QStringLiteral("Fehler beim Ermitteln der Konten-Daten!\rNr: ") + QString::number(e.Nummer()) +
                    QStringLiteral("\rBeschreibung: ") + e.Beschreibung() + QStringLiteral("\r\r") + KontenSql,
                knopf::vbOKOnly);
        // The list bound before stays in place, since nothing has been touched yet.
        return;
    }
    const bool vorher = Eingerichtet;
    // Binding moves the list: no reload of the bookings for that.
    Eingerichtet = false;
    Data1->setRecordset(rs);
    // Put back rather than set to true, because Form_Load also comes through here before the
    // window is ready.
    Eingerichtet = vorher;
    vb::SchrittUebergehen([&] {
        if (TDBGrid1->datensteuerung() != Data1) TDBGrid1->setDataSource(Data1);
    });
    // The missing helper marks the first run; what follows must not be repeated, or its signals
    // would be connected twice.
    if (!Grid1NeuSortSelekt) {
        SSDBData1[0]->setCaptionFeld(QStringLiteral("Bezeichnung"));
        // Default columns are needed when no stored layout was found.
        if (keinLayout) vb::SchrittUebergehen([&] {
                ListenSpaltenziel ziel(*TDBGrid1, true);
                GridSpaltenEinrichten(1, rs, ziel, KontenSortFeld, KontenSortRichtung, true, Eingerichtet);
                m_bezeichnungVerbreitern = true;
                kontenbezeichnungVerbreitern();
            });
        vb::SchrittUebergehen([&] {
            TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
            TDBGrid1->setFilterBar(iniSchalter(QStringLiteral("FilterBarKonten"), "1"));
            NegativWerteRot(*TDBGrid1, rs);
        });
        Grid1NeuSortSelekt = std::make_unique<clsGrid>();
        // Both signals end in KontenLaden. By then the helper exists, so the reload takes the
        // other branch and does not replace the object whose signal is being handled.
        connect(Grid1NeuSortSelekt.get(), &clsGrid::GridNeuSelektieren, this, [this] {
            KontenFilter = Grid1NeuSortSelekt->FilterSuchText();
            KontenLaden();
        });
        connect(Grid1NeuSortSelekt.get(), &clsGrid::GridNeuSortieren, this, [this] {
            KontenFilter = Grid1NeuSortSelekt->FilterSuchText();
            KontenSortFeld = Grid1NeuSortSelekt->GridSortFeld();
            KontenSortRichtung = Grid1NeuSortSelekt->GridSortRichtung();
            KontenLaden();
        });
        vb::SchrittUebergehen([&] {
            Grid1NeuSortSelekt->theGrid(TDBGrid1, rs, KontenSortFeld, KontenSortRichtung, name,
                                        QStringLiteral("Vorhandene Konten"), true);
        });
    } else {
        vb::SchrittUebergehen([&] { Grid1NeuSortSelekt->theGridRs(rs, name); });
    }
    if (rs.RecordCount() > 0) {
        SSDBData1[0]->setCaptionFeld(QStringLiteral("Bezeichnung"));
    } else {
        // The caption field has to be emptied so that the fixed text stands. The branch above sets
        // it again as soon as a later filter finds accounts.
        SSDBData1[0]->setCaptionFeld(QString());
        SSDBData1[0]->setCaption(QStringLiteral("Keine Konten ermittelt"));
    }
    // The move caused by binding was suppressed, so the bookings are brought up to date here.
    // During Form_Load the flag is false and the loading is done there.
    if (Eingerichtet) Data1_Reposition();
}

void Kontoblatt::KontenBereichAnpassen() {
    // The layout moves the account navigator and both grids by itself.
    SortErweiterung->setVisible(!KontenBereichKlein);
}

// Takes the account from the current list row and loads its bookings. It runs on each move of the
// list, on the timer, on the release of an arrow key and after KontenLaden.
void Kontoblatt::Data1_Reposition() {
    if (!Eingerichtet) return;
    // While a key repeats the move is noted by restarting the timer; the rows passed on the way
    // load nothing.
    if (m_tasteWiederholt) {
        m_kontowechsel->start();
        return;
    }
    QString konto;
    vb::SchrittUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen() && rs.RecordCount() > 0 && !rs.Bof() && !rs.Eof())
            konto = vb::alsText(rs.Wert(QStringLiteral("KontoNr"))).value_or(QString());
    });
    // A reload of the account list that ends on the same account leaves the bookings alone. If no
    // booking query has succeeded yet, it goes on and tries again.
    if (konto == AktuellesKonto && m_abfrageOffen) return;
    AktuellesKonto = konto;
    BuchungenLaden();
}

// A value set during Form_Load must not load the list, because the query's parts are not ready
// then.
void Kontoblatt::AktiveKonten_Click() {
    if (Eingerichtet) KontenLaden();
}

void Kontoblatt::Monatsgruppierung_Click() {
    if (!Eingerichtet) return;
    // Tells BuchungenLaden to drop filter and search and to set the grid up again, since the month
    // view has other columns.
    GruppierungGewechselt = true;
    BuchungenLaden();
}

// --- period and dates --------------------------------------------------------------

void Kontoblatt::KontoblattZeitraumSetzen(int16_t Zeitraumcode) {
    int erster = 1, letzter = 12;
    // Code 17 means freely entered dates, so both fields keep what they hold.
    if (Zeitraumcode == 17) return;
    if (Zeitraumcode >= 1 && Zeitraumcode <= 12) erster = letzter = Zeitraumcode;
    else if (Zeitraumcode >= 13 && Zeitraumcode <= 16) {
        // Code 14 is the second quarter: (14 - 13) * 3 + 1 = 4, and 4 + 2 = 6.
        erster = (Zeitraumcode - 13) * 3 + 1;
        letzter = erster + 2;
    }
    const int start = AktiverMandant().GeschaeftsjahrStartmonat;
    vb::SchrittUebergehen([&] {
        // Months count from the start of the financial year, and DateSerial carries months above
        // 12 into the next year. With an April start in 2024 the fourth quarter, 10 to 12, begins
        // in month 13, 1 January 2025, and ends the day before month 16, 31 March 2025.
        VonBisDatum[0]->setValue(vb::Variant::Datum(vb::DateSerial(Kontoblattjahr, start - 1 + erster, 1)));
        VonBisDatum[1]->setValue(vb::Variant::Datum(vb::DateSerial(Kontoblattjahr, start + letzter, 1) - 1));
    });
}

void Kontoblatt::DatumsFilterErmitteln() {
    // Appends to the condition, so BuchungenLaden has to clear it first; otherwise the ranges of
    // earlier loads would pile up.
    BedingungAnfuegen(BuchungenBedingung, KontoblattDatumsBedingung(VonBisDatum[0]->Value(), VonBisDatum[1]->Value()));
}

void Kontoblatt::Zeitraum_ItemChange() {
    if (!Eingerichtet) return;
    // The position in the list is the period code. -1, nothing chosen, and the code already shown
    // are ignored.
    const int16_t code = int16_t(Zeitraum->currentIndex());
    if (code < 0 || code == AnzeigeZeitraum) return;
    AnzeigeZeitraum = code;
    // Kept in the shared client state too; Form_Unload decides which period remains there.
    AktiverMandant().AktuellerZeitraum = code;
    KontoblattZeitraumSetzen(code);
    // Choosing 17 changes no date, so the bookings shown are still the right ones.
    if (code != 17) BuchungenLaden();
}

// Notes the date on entry in its SQL form. VonBisDatum_LostFocus compares with it and can restore
// it.
void Kontoblatt::VonBisDatum_GotFocus(int Index) {
    Hilfetext(VonBisDatum[size_t(Index)]->property("Hilfetext").toString());
    m_gemerkterText[Index] = SqlDatum(VonBisDatum[size_t(Index)]->Value());
}

void Kontoblatt::VonBisDatum_LostFocus(int Index) {
    if (!Eingerichtet) return;
    ui::Datumsfeld* d = VonBisDatum[size_t(Index)];
    const vb::Variant wert = d->Value();
    // Passing through the field without a change must not reload the bookings.
    if (SqlDatum(wert) == m_gemerkterText[Index]) return;
    if (!vb::IsDate(wert)) {
        Meldung(QStringLiteral("Eine Leereingabe ist nicht zulässig!\r\rBitte korrigieren Sie die Eingabe!"), knopf::vbOKOnly);
        const QString alt = m_gemerkterText[Index];
        // "#mm-dd-yyyy#" back to the date it was.
        if (alt.size() == 12) {
            const int mo = alt.mid(1, 2).toInt(), tag = alt.mid(4, 2).toInt(), jahr = alt.mid(7, 4).toInt();
            d->setValue(vb::Variant::Datum(vb::DateSerial(int16_t(jahr), mo, tag)));
        }
        d->setFocus();
        return;
    }
    // From now on this is the value to compare with, even if the field is left again without a new
    // entry event.
    m_gemerkterText[Index] = SqlDatum(wert);
    if (Zeitraum->currentIndex() != 17) {
        // A typed date no longer matches a listed period, so the list goes to 17. Setting the
        // index from code does not run Zeitraum_ItemChange, hence AnzeigeZeitraum is set by hand.
        Zeitraum->setCurrentIndex(17);
        AnzeigeZeitraum = 17;
    }
    BuchungenLaden();
}

// --- the bookings -----------------------------------------------------------------

QString Kontoblatt::whereTeil() const {
    // KontoBedingung comes from the last BuchungenLaden, so this holds after that point of the
    // load. The brackets keep an OR inside the user's filter from reaching around the account
    // condition.
    QString w = QStringLiteral(" WHERE ") + KontoBedingung;
    if (!BuchungenBedingung.trimmed().isEmpty()) w += QStringLiteral(" AND (") + BuchungenBedingung + u')';
    return w;
}

// Registers the SQL expression behind each computed column, under the layout's name and as the
// column's default value. It needs the Layoutname and JournalSelect of the current load, so it is
// called after both are built.
void Kontoblatt::spaltenausdrueckeSetzen() {
    auto setzen = [&](const char* feld, const QString& ausdruck) {
        SpaltenausdruckEintragen(Layoutname, QString::fromLatin1(feld), ausdruck);
        if (ui::Column* c = TDBGrid2->Columns().Item(QString::fromLatin1(feld))) c->setDefaultValue(ausdruck);
    };
    if (MonatssummenAnzeige) {
        setzen("Monat", QStringLiteral("Month(Belegdatum)"));
        setzen("Jahr", QStringLiteral("Year(Belegdatum)"));
        // In the month view the amounts are sums over a group, and SQL allows no aggregate in a
        // WHERE clause; they get an empty expression.
        setzen("Sollbetrag", QString());
        setzen("Habenbetrag", QString());
        return;
    }
    for (const char* f : {"Gegenkonten", "Sollbetrag", "Habenbetrag", "BuchungText"})
        setzen(f, KontoblattSpaltenausdruck(JournalSelect, QString::fromLatin1(f)));
}

// Marks the sorted column, writes the state into the sort panel and stores it for the next set-up.
void Kontoblatt::sortierungAnzeigen() {
    // An extended sort without text would have nothing to sort by, so it cannot stay on.
    if (ErweiterteSortierungText.isEmpty() && ErweiterteSortierungAktiv) ErweiterteSortierungAktiv = false;
    vb::SchrittUebergehen([&] {
        // All headings go back to normal first, so the mark of the former sort column disappears.
        for (int i = 0; i < TDBGrid2->Columns().Count(); ++i) TDBGrid2->Columns(i).setHeadingStyle(QStringLiteral("Heading"));
        if (!ErweiterteSortierungAktiv && !MonatssummenAnzeige && Eingerichtet) {
            ui::Column* c = TDBGrid2->Columns().Item(BuchungenSortFeld);
            // A qualified name such as "Journal.Belegdatum" is tried again as "Belegdatum". The
            // short form is kept in the field and serves later loads as well.
            if (!c && BuchungenSortFeld.contains(u'.')) {
                BuchungenSortFeld = BuchungenSortFeld.section(u'.', 1);
                c = TDBGrid2->Columns().Item(BuchungenSortFeld);
            }
            if (c)
                c->setHeadingStyle(BuchungenSortRichtung == QLatin1String("ASC") ? QStringLiteral("Aufsteigend")
                                                                                 : QStringLiteral("Absteigend"));
        }
    });
    // Shows the text even while the sort is off, so the user sees what a click would switch on.
    // The stored entry follows the same idea: "1" or "0" for the state, then the text.
    SortErweiterung->setCaption(QStringLiteral("Erweiterte Sortierung: ") +
                                (ErweiterteSortierungAktiv ? QStringLiteral("Ein") : QStringLiteral("Aus")) +
                                QStringLiteral("\r\n") +
                                (ErweiterteSortierungText.isEmpty() ? QStringLiteral("<nicht festgelegt>") : ErweiterteSortierungText));
    // Month sums sort by year and month whatever was stored; they keep their own key.
    EinstellungSchreiben(QStringLiteral("ErweiterteSortierung") + Layoutname,
                         (ErweiterteSortierungAktiv ? QStringLiteral("1") : QStringLiteral("0")) + ErweiterteSortierungText, true);
}

// Loads the bookings of AktuellesKonto. The steps build on each other: view and layout name,
// select, sort, conditions, query, binding, columns, balances, tools. The columns are set up anew
// before the first activation and after a change of grouping; otherwise the existing ones stay. A
// failed query is reported and the closing steps still run, because they restore pointer and
// flags.
void Kontoblatt::BuchungenLaden() {
    MandantZustand& m = AktiverMandant();
    const bool link = m.Direktverbindung;
    ++Buchungsladevorgaenge;
    // What changes from here on is seen at the next activation.
    if (!Journalaenderungen) Journalaenderungen = std::make_shared<Journalbeobachter>();
    // Fetched before the query and dropped: a change that arrives during the load is then reported
    // later rather than lost.
    Journalaenderungen->Abholen(datenbank());
    // Cleared with the index at -1 before new rows are bound, so that SaldoVon gives no figure of
    // the former account while the grid is painted.
    Salden.Leeren();
    SaldoIndex = -1;
    if (Eingerichtet) ui::MousePointerSetzen(ui::vbHourglass);
    const bool gruppierungNeu = GruppierungGewechselt;
    if (GruppierungGewechselt) {
        // Filter and search name columns of the view being left and could fail in the other one.
        BuchungenFilter.clear();
        SuchkriterienLoeschen(Suche);
        MonatssummenAnzeige = Monatsgruppierung->Value() == 1;
        // Forces the set-up below and keeps the handlers quiet meanwhile; it is set back near the
        // end.
        Eingerichtet = false;
    }
    // The cash book has no month view, even if the hidden switch should be on.
    const bool monatlich = !KassenbuchModus && Monatsgruppierung->Value() == 1;
    MonatssummenAnzeige = monatlich;
    // Single bookings and month sums have separate layouts, for example "KontoblattSummen", so
    // neither overwrites the other's columns or sort.
    Layoutname = (KassenbuchModus ? QStringLiteral("Kassenbuch") : QStringLiteral("Kontoblatt")) +
                 (monatlich ? QStringLiteral("Summen") : QStringLiteral("Buchungen")) +
                 (link ? QStringLiteral("Morbek") : QString());
    JournalSelect = JournalSql(3, AktuellesKonto, monatlich);

    bool keinLayout = false;
    const bool neuEinrichten = !Eingerichtet || !Grid2NeuSortSelekt;
    if (neuEinrichten) {
        vb::SchrittUebergehen([&] {
            TDBGrid2->ClearFields();
            TabellenLayoutLaden(*TDBGrid2, Layoutname, BuchungenSortFeld, BuchungenSortRichtung, keinLayout);
        });
        // The stored sort, when it still names the query's columns.
        const QString gespeichert = EinstellungLesen(QStringLiteral("ErweiterteSortierung") + Layoutname, QString(), true);
        if (!gespeichert.isEmpty()) {
            std::vector<dao::FeldInfo> felder;
            vb::SchrittUebergehen([&] {
                // The condition FALSE returns no rows but the full field list, against which the
                // stored sort is checked.
                dao::Recordset probe = datenbank().OpenRecordset(
                    KontoblattBuchungenSql(JournalSelect, QStringLiteral("(FALSE)"), QString(), QString(), QString()),
                    dao::dbOpenSnapshot);
                felder = FeldlisteVon(probe);
                probe.Close();
            });
            if (const auto s = ErweiterteSortierungLesen(gespeichert, felder)) {
                ErweiterteSortierungAktiv = s->aktiv;
                ErweiterteSortierungText = s->text;
            } else {
                // A stored sort that no longer fits the columns would make the query fail; the
                // default takes its place and is switched on.
                ErweiterteSortierungAktiv = true;
                ErweiterteSortierungText = StandardSortierung;
            }
        }
    }
    if (ErweiterteSortierungText.isEmpty()) ErweiterteSortierungText = StandardSortierung;
    // Without a sort column the extended sort has to serve, or the ORDER BY would have no field.
    if (BuchungenSortFeld.isEmpty() && !ErweiterteSortierungAktiv) ErweiterteSortierungAktiv = true;
    QString gruppierung;
    if (monatlich) {
        gruppierung = QStringLiteral(" GROUP BY Month(Belegdatum), Year(Belegdatum)");
        // Grouped rows can be ordered by their group expressions, not by columns of a single
        // booking. The year comes first, so that December 2023 stands before January 2024.
        ErweiterteSortierungAktiv = true;
        ErweiterteSortierungText = QStringLiteral("Year(Belegdatum) ASC, Month(Belegdatum) ASC");
    }
    KontoBedingung = KontoblattKontoBedingung(AktuellesKonto, link);
    // The conditions are collected afresh in this order: dates, grid filter, search. The totals
    // and running balances reuse the result and so cover the same rows as the list.
    BuchungenBedingung.clear();
    DatumsFilterErmitteln();
    BedingungAnfuegen(BuchungenBedingung, BuchungenFilter);
    BedingungAnfuegen(BuchungenBedingung, Suche.suchsql);
    // During a new set-up the helper still knows the columns of the former view, so its sort field
    // is taken only when the view stays the same.
    if (Eingerichtet && Grid2NeuSortSelekt && !Grid2NeuSortSelekt->GridSortFeld().isEmpty())
        BuchungenSortFeld = Grid2NeuSortSelekt->GridSortFeld();
    // Otherwise the clicked column sorts, for example "Belegdatum DESC".
    const QString sortierung = (ErweiterteSortierungAktiv && !ErweiterteSortierungText.isEmpty())
                                   ? ErweiterteSortierungText
                                   : BuchungenSortFeld + u' ' + BuchungenSortRichtung;
    BuchungenSql = KontoblattBuchungenSql(JournalSelect, KontoBedingung, BuchungenBedingung, gruppierung, sortierung);

    // Remembers whether the query succeeded. Leaving early on an error would skip the resetting of
    // the hourglass, Eingerichtet and the change flags below.
    bool offen = false;
    dao::Recordset rs;
    try {
        // Read-only in both modes: the swap writes its rows itself.
        rs = datenbank().OpenRecordset(BuchungenSql, dao::dbOpenDynaset, dao::dbSeeChanges | dao::dbReadOnly);
        offen = true;
    } catch (const vb::Fehler& e) {
        Meldung(QStringLiteral("Fehler beim Ermitteln der Konten-Buchungen!\rNr: ") + QString::number(e.Nummer()) +
                    QStringLiteral("\rBeschreibung: ") + e.Beschreibung() + QStringLiteral("\r\r") + BuchungenSql,
                knopf::vbOKOnly);
    }
    // Emptied for both outcomes, so that a failed query does not leave the former account's
    // balances on screen.
    for (int c = 0; c <= 3; ++c) SaldenTabelle.SetValue(1, c, vb::Variant());

    if (offen) {
        Data2->setRecordset(rs);
        // From here on Data1_Reposition may skip a move that stays on the same account.
        m_abfrageOffen = true;
        vb::SchrittUebergehen([&] {
            if (TDBGrid2->datensteuerung() != Data2) TDBGrid2->setDataSource(Data2);
        });
        if (neuEinrichten) {
            if (keinLayout) vb::SchrittUebergehen([&] {
                    ListenSpaltenziel ziel(*TDBGrid2, true);
                    // The column set depends on the view: month sums, cash book or account sheet.
                    GridSpaltenEinrichten(monatlich ? 902 : (KassenbuchModus ? 913 : 901), rs, ziel, BuchungenSortFeld,
                                          BuchungenSortRichtung, true, Eingerichtet);
                    // The default set-up leaves the last column narrow for the grid to widen: widen it here.
                    ui::Column* letzte = nullptr;
                    // The last column on screen is the visible one with the highest Order, which
                    // need not have the highest index.
                    for (int i = 0; i < TDBGrid2->Columns().Count(); ++i) {
                        ui::Column& c = TDBGrid2->Columns(i);
                        if (c.Visible() && (!letzte || c.Order() > letzte->Order())) letzte = &c;
                    }
                    // With a grid 1000 wide, a last column of 30 is widened to 110, while one of
                    // 60 stays.
                    if (letzte && letzte->Width() < TDBGrid2->Breite() * 0.05) letzte->setWidth(TDBGrid2->Breite() * 0.11);
                });
            vb::SchrittUebergehen([&] {
                TDBGrid2->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
                TDBGrid2->setFilterBar(iniSchalter(QStringLiteral("FilterBarBuchungen"), "1"));
                TDBGrid2->setColumnFooters(iniSchalter(QStringLiteral("SummenZeileBuchungen"), "1"));
                NegativWerteRot(*TDBGrid2, rs);
            });
            spaltenausdrueckeSetzen();
            vb::SchrittUebergehen([&] { GridEinstellungAnwenden(*TDBGrid2, m_anteile2, true); });
            if (!Grid2NeuSortSelekt) {
                Grid2NeuSortSelekt = std::make_unique<clsGrid>();
                // Both signals take over filter and sort. A new sort also sets
                // SortierungGeaendert, so that the heading marks are redrawn and the sort is
                // stored.
                auto uebernehmen = [this] {
                    BuchungenFilter = Grid2NeuSortSelekt->FilterSuchText();
                    BuchungenSortFeld = Grid2NeuSortSelekt->GridSortFeld();
                    BuchungenSortRichtung = Grid2NeuSortSelekt->GridSortRichtung();
                };
                connect(Grid2NeuSortSelekt.get(), &clsGrid::GridNeuSelektieren, this, [this, uebernehmen] {
                    uebernehmen();
                    BuchungenLaden();
                });
                connect(Grid2NeuSortSelekt.get(), &clsGrid::GridNeuSortieren, this, [this, uebernehmen] {
                    uebernehmen();
                    SortierungGeaendert = true;
                    BuchungenLaden();
                });
            }
            vb::SchrittUebergehen([&] {
                Grid2NeuSortSelekt->theGrid(TDBGrid2, rs, BuchungenSortFeld, BuchungenSortRichtung, Layoutname,
                                            QStringLiteral("Vorhandene Buchungen für das gewählte Konto"), true);
            });
        } else {
            // Needed on each load, because JournalSelect is built for the account and the
            // expressions are taken from it.
            spaltenausdrueckeSetzen();
            vb::SchrittUebergehen([&] { Grid2NeuSortSelekt->theGridRs(rs, Layoutname); });
        }
        // The balance column is recognised by its empty DataField. If there is none, -1 matches no
        // column, and TDBGrid2_UnboundColumnFetch does nothing.
        m_saldoSpalte = -1;
        for (int i = 0; i < TDBGrid2->Columns().Count(); ++i)
            if (TDBGrid2->Columns(i).DataField().isEmpty()) m_saldoSpalte = i;
        // A DAO dynaset counts the rows visited so far; after the full load RecordCount is final.
        vb::SchrittUebergehen([&] { RecordsetVollLaden(rs); });
        if (SortierungGeaendert || neuEinrichten) sortierungAnzeigen();
        vb::SchrittUebergehen([&] {
            if (TDBGrid2->ColumnFooters()) SpaltenSummenAnzeigen(rs, *TDBGrid2, datenbank());
        });
        const bool zeilen = rs.RecordCount() > 0;
        // Without rows, or with month sums, there is no booking text to show in the navigator. The
        // field is set again when single bookings return.
        if (!zeilen || monatlich) SSDBData1[1]->setCaptionFeld(QString());
        else if (SSDBData1[1]->CaptionFeld().isEmpty()) SSDBData1[1]->setCaptionFeld(QStringLiteral("BuchungText"));
        // The order matters: SaldenBerechnen starts from the opening and earlier totals that
        // summenBerechnen determines.
        summenBerechnen();
        if (KassenbuchModus) SaldenBerechnen();
    }
    TDBGrid3->Refresh();

    SymbolleisteAktualisieren(false);
    // A month row stands for many bookings, so neither tool has a single one to act on. This
    // follows SymbolleisteAktualisieren, which sets the tools itself.
    if (monatlich && Werkzeugband) {
        for (const char* n : {"Belegdruck", "Buchung"})
            if (ui::Tool* t = Werkzeugband->ToolNamens(QString::fromLatin1(n))) t->setEnabled(false);
    }
    // Gives the database engine the chance to release read locks left by the queries.
    vb::SchrittUebergehen([&] { dao::DBEngine::Idle(dao::dbFreeLocks); });
    ui::MousePointerSetzen(ui::vbDefault);
    // Restored only if the change of grouping had cleared it; during Form_Load it must stay false
    // until the first activation.
    if (gruppierungNeu) Eingerichtet = true;
    GruppierungGewechselt = false;
    SortierungGeaendert = false;
    vb::SchrittUebergehen([&] {
        const int stil = Optionen().Tabellen3dAnzeige ? ui::dbg3D : ui::dbgFlat;
        for (ui::TDBGrid* g : {TDBGrid1, TDBGrid2, TDBGrid3}) g->setAppearance(stil);
    });
}

// Determines the four balances for the chosen dates and writes them into row 1 of SaldenTabelle.
// The totals stay in the members, where SaldenBerechnen picks them up.
void Kontoblatt::summenBerechnen() {
    const vb::Variant von = VonBisDatum[0]->Value(), bis = VonBisDatum[1]->Value();
    // Rounded down to whole days. A missing start falls back to the beginning of the financial
    // year, a missing end to the start day.
    const double vonTag = vb::IsDate(von) ? std::floor(vb::CDate(von)) : AktiverMandant().GeschaeftsjahrBeginn;
    const double bisTag = vb::IsDate(bis) ? std::floor(vb::CDate(bis)) : vonTag;
    // The movement comes from the same sums whether or not the footer shows them.
    vb::SchrittUebergehen([&] {
        // Uses the list's own conditions; "TRUE" takes the place of an empty one, so that the SQL
        // stays complete.
        KontoSaldoErmitteln(AktuellesKonto, vonTag, bisTag, ABSoll, ABHaben, JVZAltSoll, JVZAltHaben, JVZNeuSoll, JVZNeuHaben,
                            false, KontoBedingung, BuchungenBedingung.trimmed().isEmpty() ? QStringLiteral("TRUE") : BuchungenBedingung);
    });
    // Example: opening 1000 debit, earlier 300 debit and 100 credit, period 50 debit and 250
    // credit. This gives 1000, then 1200 as the previous balance, -200 as turnover and 1000 as the
    // new balance.
    const vb::Currency ab = ABSoll - ABHaben;
    const vb::Currency vorsaldo = ab + (JVZAltSoll - JVZAltHaben);
    const vb::Currency umsatz = JVZNeuSoll - JVZNeuHaben;
    SaldenTabelle.SetValue(1, 0, vb::Variant(ab));
    SaldenTabelle.SetValue(1, 1, vb::Variant(vorsaldo));
    SaldenTabelle.SetValue(1, 2, vb::Variant(umsatz));
    SaldenTabelle.SetValue(1, 3, vb::Variant(vorsaldo + umsatz));
}

// Works out the cash book's running balance for each booking, starting from the balance before the
// period. The clone lets SaldoVon read rows without moving the visible list.
void Kontoblatt::SaldenBerechnen() {
    vb::SchrittUebergehen([&] { BuchungenKopie = Data2->Recordset().Clone(); });
    const bool link = AktiverMandant().Direktverbindung;
    const vb::Currency vorher = (ABSoll - ABHaben) + (JVZAltSoll - JVZAltHaben);
    bool ok = false;
    vb::SchrittUebergehen([&] { ok = BuchungssaldenBerechnen(datenbank(), JournalSelect, whereTeil(), link, vorher, Salden); });
    // An empty result also gives -1, the same as a failure, and SaldoVon then returns nothing.
    SaldoIndex = ok ? long(Salden.folge.size()) - 1 : -1;
    // The grid was painted before the balances existed; the refresh makes it fetch the unbound
    // column again.
    TDBGrid2->Refresh();
}

// Identifies a booking independently of its recordset. With the direct connection LfdNr alone does
// not separate split rows, so LfdZeile is added; otherwise that part is 0. A Null also counts as
// 0.
Buchungsschluessel Kontoblatt::schluesselVon(const dao::Recordset& rs) const {
    const bool link = AktiverMandant().Direktverbindung;
    const auto zahl = [](const vb::Variant& v) { return v.istNull() || v.istEmpty() ? 0 : vb::CLng(v); };
    return {zahl(rs.Wert(link ? QStringLiteral("Journal.LfdNr") : QStringLiteral("LfdNr"))),
            link ? zahl(rs.Wert(QStringLiteral("Splittbuchungen.LfdZeile"))) : 0};
}

// Finds the running balance of a grid row by way of its bookmark and booking key. There is no
// value outside the cash book, without calculated balances, for a row without a bookmark or when
// the row cannot be read.
std::optional<vb::Currency> Kontoblatt::SaldoVon(const dao::Lesezeichen& zeile) {
    if (!KassenbuchModus || SaldoIndex < 0 || zeile.isEmpty()) return std::nullopt;
    try {
        BuchungenKopie.SetBookmark(zeile);
        return Salden.Saldo(schluesselVon(BuchungenKopie));
    } catch (const vb::Fehler&) {
        return std::nullopt;
    }
}

void Kontoblatt::TDBGrid2_UnboundColumnFetch(const QByteArray& Bookmark, int Col, vb::Variant& Value) {
    // The grid asks for each unbound cell; without a balance Value stays untouched and the cell
    // keeps its content.
    if (Col != m_saldoSpalte) return;
    if (const auto s = SaldoVon(Bookmark)) Value = vb::Variant(*s);
}

// Walks a clone from the first row until the key matches, then moves data control and grid there.
// The visible list does not move during the search. False means that the booking is not among the
// loaded rows.
bool Kontoblatt::aufBuchungStellen(const Buchungsschluessel& k) {
    try {
        dao::Recordset rs = Data2->Recordset();
        dao::Recordset klon = rs.Clone();
        // On an empty recordset MoveFirst raises an error, which ends in the handler below and
        // returns false.
        for (klon.MoveFirst(); !klon.Eof(); klon.MoveNext()) {
            if (schluesselVon(klon) == k) {
                Data2->BookmarkSetzen(klon.Bookmark());
                TDBGrid2->setBookmark(klon.Bookmark());
                return true;
            }
        }
    } catch (const vb::Fehler&) {
    }
    return false;
}

// --- closing ---------------------------------------------------------------------------

void Kontoblatt::Form_Unload(bool& cancel) {
    (void)cancel;
    if (!buchungenHabenZeilen()) SymbolleisteAktualisieren(true);
    MandantZustand& m = AktiverMandant();
    // An account sheet opened for one account gives back the period it found; otherwise the period
    // last shown is passed on to other windows.
    m.AktuellerZeitraum = GemerkterZeitraum != -1 ? GemerkterZeitraum : AnzeigeZeitraum;
    auto schreiben = [](const QString& k, const vb::Variant& v) { IniSchreiben(QString(), kAbschnitt, k, v); };
    schreiben(QStringLiteral("KontenBereichVerkleinern"), vb::Variant(KontenBereichKlein));
    schreiben(QStringLiteral("AktiveKonten"), vb::Variant(int16_t(AktiveKonten->Value())));
    // Stored separately for each mode, under the same key that Form_Load puts together.
    schreiben(QStringLiteral("Endlosdruck") + (KassenbuchModus ? QStringLiteral("Kassenbuch") : QStringLiteral("Kontoblatt")),
              vb::Variant(int16_t(Endlosdruck->Value())));
    schreiben(QStringLiteral("FilterBarKonten"), vb::Variant(TDBGrid1->FilterBar()));
    schreiben(QStringLiteral("FilterBarBuchungen"), vb::Variant(TDBGrid2->FilterBar()));
    schreiben(QStringLiteral("SummenZeileBuchungen"), vb::Variant(TDBGrid2->ColumnFooters()));
    // The toolbar layout is saved unless the user has fixed the toolbars.
    if (!Optionen().IconFensterFixierenAktuell)
        vb::SchrittUebergehen([&] { ActiveBar21->LayoutSpeichern(Programmverzeichnis + Menudatei()); });
    vb::SchrittUebergehen([&] {
        // The clone belongs to this window and is closed here; it is open only if running balances
        // were calculated.
        if (BuchungenKopie.istOffen()) BuchungenKopie.Close();
    });
    Hilfetext(QString());
}

// The keys arrive at the view inside the grid, so children of the grid count as the list too.
bool Kontoblatt::kontenlisteTaste(QObject* o) const {
    auto* w = qobject_cast<QWidget*>(o);
    return w && (w == TDBGrid1 || TDBGrid1->isAncestorOf(w));
}

// The account names readable in a list of the window's width; once the
// list is laid out (it is set up before the window is shown).
void Kontoblatt::kontenbezeichnungVerbreitern() {
    // Runs at set-up and on each resize, but waits until the grid is at least 300 wide and then
    // acts once, so a width the user sets later is kept.
    if (!m_bezeichnungVerbreitern || TDBGrid1->width() < 300) return;
    m_bezeichnungVerbreitern = false;
    // At a width of 1000 the column gets at least 300; one that is already 350 stays.
    if (ui::Column* c = TDBGrid1->Columns().Item(QStringLiteral("Bezeichnung")))
        c->setWidth(std::max(c->Width(), 0.3 * TDBGrid1->Breite()));
}

// Receives the events of the watched controls: column widths on resize, status texts on focus,
// held arrow keys, Enter as Tab, and clicks on the sort panel or the empty client area. What is
// not used up goes on to the base class.
bool Kontoblatt::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Resize && o == TDBGrid1) kontenbezeichnungVerbreitern();
    if (e->type() == QEvent::Resize && (o == TDBGrid2 || o == TDBGrid3)) {
        // The columns keep their shares of the width (the elastic panel's sizing).
        ui::TDBGrid* g = static_cast<ui::TDBGrid*>(o);
        // Each grid has its own list of shares; with fewer than two entries there is nothing to
        // distribute.
        std::vector<float>& a = o == TDBGrid2 ? m_anteile2 : m_anteile3;
        if (a.size() > 1) vb::SchrittUebergehen([&] {
                GridEinstellungAnwenden(*g, a, false);
                GridEinstellungAnwenden(*g, a, true);
            });
    } else if (e->type() == QEvent::FocusIn) {
        for (int i = 0; i < 2; ++i)
            if (o == VonBisDatum[size_t(i)]) VonBisDatum_GotFocus(i);
        if (auto* w = qobject_cast<QWidget*>(o)) {
            const QString h = w->property("Hilfetext").toString();
            if (!h.isEmpty()) Hilfetext(h);
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The first press is not a repeat and loads at once; from the second on Data1_Reposition
        // waits.
        if (kontenlisteTaste(o)) m_tasteWiederholt = k->isAutoRepeat();
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (o == Zeitraum || o == VonBisDatum[0] || o == VonBisDatum[1] || o == Monatsgruppierung || o == AktiveKonten ||
             o == Endlosdruck)) {
            TabulatorSenden();
            // Consumed, so that Enter does not also act on the control that is being left.
            return true;
        }
    } else if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Qt also sends release events while a key repeats; the real release is the one without
        // the repeat mark.
        if (kontenlisteTaste(o) && !k->isAutoRepeat() && m_tasteWiederholt) {
            m_tasteWiederholt = false;
            // The timer is stopped and the flag cleared before the call, so the final account
            // loads once and without the delay.
            m_kontowechsel->stop();
            Data1_Reposition();
        }
    } else if (e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (o == SortErweiterung) {
            // Passes the button on as a number: 1 left, 2 right, 4 for the others.
            SortErweiterung_MouseUp(me->button() == Qt::RightButton ? 2 : me->button() == Qt::LeftButton ? 1 : 4);
            return true;
        }
        // Compared with the client area itself, so a right click in a grid or field keeps its own
        // meaning.
        if (o == C1Elastic1 && me->button() == Qt::RightButton) {
            KontextmenueZeigen();
            return true;
        }
    }
    return ui::Arbeitsfenster::eventFilter(o, e);
}
