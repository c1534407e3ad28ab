// The invoice window: its controls, loading, activation and closing.

#include "invoicing/Rechnung.h"

#include <QApplication>
#include <QMainWindow>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Rechnungsoptionen.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/clsTDBCombo.h"
#include "framework/clsTDBDropDown.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/KontenSql.h"

// Builds the invoice form in code and ties it to the client's database. The constructor creates
// the widgets, gives the bound ones their field names and lets Data1 feed them. Form_Load then
// opens the recordsets, fills the look-up lists and restores the saved settings, skipping a
// database step that fails. The first Form_Activate switches EreignisseAktiv on and shows the
// first invoice, and later ones only refresh the lists. Form_Unload cancels an open edit, closes
// the tables and writes back the settings that Form_Load reads.
std::function<void(int)> RechnungZeilenSchreibprobe;

namespace {

// Holds the one window for Instanz and offeneInstanz. The QPointer turns null by itself when the
// widget is destroyed, so neither can hand out a dangling pointer.
QPointer<Rechnung>& instanz() {
    static QPointer<Rechnung> fenster;
    return fenster;
}

// Entries are separated by "|" and their parts by ";", so neither character can occur in a caption
// or hint. Form_Load looks up the tool "Löschen" by name, so that name has to stay in step with
// the lookup there.
const QString Menudefinition = QStringLiteral(
    "Neu;Neu<F9>;;Neuen Datensatz eingeben;F9|Ändern;Änd&ern;;Aktuelle Rechnung ändern;Alt+E|Löschen;&Löschen;Löschen;"
    "Aktuelle Rechnung löschen;Alt+L||Suchen;Suche<F3>;;Datensuche aufrufen;F3|Drucken;&Drucken;Drucken;"
    "Die aktuelle Rechnung ausgeben;Alt+B,F8|Kunde;&Kunde;Kunden;Den Kunden für die aktuelle Rechnung anzeigen;Alt+K|"
    "EMail;E-M&ail;Email;Eine E-Mail für den aktuellen Kunden erstellen und versenden;Alt+A|Optionen;&Optionen;;"
    "Rechnungsoptionen einstellen;Alt+O||Schließen;;;Arbeitsfenster schließen;");

// The size of the design area that the coordinates in steuerelementeAnlegen refer to. Changing it
// rescales every place given through anteil.
constexpr double EntwurfBreite = 8940, EntwurfHoehe = 5772;

// Turns design coordinates into fractions of the area, so that a place does not depend on the
// window's size. The grid's 108, 1380, 8736, 2916 becomes about 0.012, 0.239, 0.977, 0.505: it
// starts 1.2 % from the left and takes half the height.
QRectF anteil(double links, double oben, double breite, double hoehe) {
    return QRectF(links / EntwurfBreite, oben / EntwurfHoehe, breite / EntwurfBreite, hoehe / EntwurfHoehe);
}

// Only notes the field name on the control and returns the control, so that creating and naming
// fit into one assignment. The connection to Data1 follows at the end of steuerelementeAnlegen,
// which passes over controls whose name is empty.
template <class W>
W* binden(W* w, const QString& feld) {
    ui::DataFieldSetzen(w, feld);
    return w;
}

}  // namespace

// Creates the window on the first call and returns the same one until it is closed. It has no
// parent; WA_DeleteOnClose, set in the constructor, frees it. Use offeneInstanz where no window
// should come into being.
Rechnung* Rechnung::Instanz() {
    if (!instanz()) instanz() = new Rechnung();
    return instanz();
}

Rechnung* Rechnung::offeneInstanz() { return instanz(); }

// Touches no database: the recordsets are opened in Form_Load. The controls come before the event
// connections because the control pointers are null until steuerelementeAnlegen has run.
Rechnung::Rechnung(QWidget* parent) : ui::Arbeitsfenster(QStringLiteral("Rechnung"), parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    KeyPreview = true;
    HelpContextID = 2200;
    setCaption(QStringLiteral("Rechnungen bearbeiten"));
    steuerelementeAnlegen();
    ereignisseVerbinden();
}

// Form_Unload has usually cleared the pointer already, and Instanz may have built a new window
// before this one is deleted. The comparison keeps the old window from clearing the pointer to the
// new one.
Rechnung::~Rechnung() {
    if (instanz() == this) instanz() = nullptr;
}

// Asks for the active client on each call instead of keeping a handle, so the result belongs to
// the client active at that moment.
dao::Database Rechnung::Mandantdatenbank() { return AktiverMandant().MandantDatenbank; }

dao::Database Rechnung::Kontendatenbank() {
    const MandantZustand& m = AktiverMandant();
    return m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
}

// Works in three passes: create and name the controls, place them, then bind those that have a
// field. A new bound control must be a descendant of ElasticOne1 and have its field name before
// the last pass, or it stays empty.
void Rechnung::steuerelementeAnlegen() {
    auto* lage = new QVBoxLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    Leistenfenster = new QMainWindow(this);
    // A QMainWindow is a top-level window by default. The plain widget flag embeds it in the
    // layout, where it carries the command bar around the form.
    Leistenfenster->setWindowFlags(Qt::Widget);
    lage->addWidget(Leistenfenster);
    ElasticOne1 = new ui::ElastischesFeld(Leistenfenster);
    ElasticOne1->setObjectName(QStringLiteral("ElasticOne1"));
    Leistenfenster->setCentralWidget(ElasticOne1);
    ui::ElastischesFeld* p = ElasticOne1;

    // Data1 carries the invoice headers and Data2 their lines. Data3 serves the look-up combos (0
    // customers, 1 and 2 accounts), Data4 the articles, Data5 the exchange rates and Data7 the VAT
    // codes. All are children of the window and are deleted with it.
    Data1 = new ui::Datensteuerung(this);
    Data2 = new ui::Datensteuerung(this);
    for (auto& d : Data3) d = new ui::Datensteuerung(this);
    Data4 = new ui::Datensteuerung(this);
    Data5 = new ui::Datensteuerung(this);
    Data7 = new ui::Datensteuerung(this);

    // The two arrays run in parallel, and their position is the index used for TDBText1 elsewhere.
    // The empty name leaves the "Beleg-Nr" field unbound, so Data1 does not fill it.
    const char* textfelder[] = {"RgNrText", "", "Betreff", "Zahlungsziel"};
    const char* textbeschriftung[] = {"&Rg-Nr", "&Beleg-Nr", "Betreff", "Bemerkung"};
    for (size_t i = 0; i < 4; ++i) {
        TDBText1[i] = binden(new ui::Textfeld(p), QString::fromUtf8(textfelder[i]));
        TDBText1[i]->setObjectName(QStringLiteral("TDBText1_%1").arg(i));
        p->setKindBeschriftung(TDBText1[i], QString::fromUtf8(textbeschriftung[i]));
        // The tag is the label without its shortcut mark: "&Rg-Nr" gives "Rg-Nr".
        ui::TagSetzen(TDBText1[i], QString::fromUtf8(textbeschriftung[i]).remove(u'&'));
    }
    for (size_t i = 0; i < 2; ++i) {
        TDBDate1[i] = binden(new ui::Datumsfeld(p), i == 0 ? QStringLiteral("Datum") : QStringLiteral("Lieferdatum"));
        TDBDate1[i]->setObjectName(QStringLiteral("TDBDate1_%1").arg(i));
    }
    p->setKindBeschriftung(TDBDate1[0], QStringLiteral("&Datum"));
    ui::TagSetzen(TDBDate1[0], QStringLiteral("Rechnungsdatum"));
    ui::TagSetzen(TDBDate1[1], QStringLiteral("Lieferdatum"));
    TDBDate1[1]->setToolTip(QStringLiteral("Lieferdatum"));
    // RgNr is the number the invoices are sorted by, while the visible field TDBText1[0] shows the
    // separate field RgNrText. The hidden control makes the current record's RgNr available to the
    // window.
    RgNr = binden(new ui::Zahlenfeld(p), QStringLiteral("RgNr"));
    RgNr->setObjectName(QStringLiteral("RgNr"));
    RgNr->setVisible(false);
    KdSuchname = binden(new ui::Textfeld(p), QStringLiteral("Suchname"));
    KdSuchname->setObjectName(QStringLiteral("KdSuchname"));
    KdSuchname->setVisible(false);

    Kunde = binden(new ui::TDBCombo(p), QStringLiteral("KdNr"));
    Kunde->setObjectName(QStringLiteral("Kunde"));
    p->setKindBeschriftung(Kunde, QStringLiteral("&Kd-Nr"));
    ui::TagSetzen(Kunde, QStringLiteral("Kunde"));
    const char* kontofelder[] = {"Ausgangskonto", "Gegenkonto"};
    const char* kontobeschriftung[] = {"Ausg-&Kto", "&Geg-Kto"};
    // Index 0 is the outgoing account and 1 the contra account. KontoListe and the account group
    // filter in listenEinrichten use the same order.
    for (size_t i = 0; i < 2; ++i) {
        Konto[i] = binden(new ui::TDBCombo(p), QString::fromUtf8(kontofelder[i]));
        Konto[i]->setObjectName(QStringLiteral("Konto_%1").arg(i));
        p->setKindBeschriftung(Konto[i], QString::fromUtf8(kontobeschriftung[i]));
        ui::TagSetzen(Konto[i], QString::fromUtf8(kontobeschriftung[i]).remove(u'&'));
    }
    Währung = binden(new ui::TDBCombo(p), QStringLiteral("Währung"));
    Währung->setObjectName(QStringLiteral("Währung"));
    Währung->setToolTip(QStringLiteral("Währung der Rechnung"));
    ui::TagSetzen(Währung, QStringLiteral("Währung"));

    SSDBOptSet1[0] = binden(new ui::Optionsgruppe(p), QStringLiteral("Zahlungsart"));
    SSDBOptSet1[0]->setOptionen({QStringLiteral("&Bar"), QStringLiteral("&Scheck"), QStringLiteral("Kreditkarte"),
                                 QStringLiteral("Ziel")});
    // The codes stand in the order of the options, so "Bar" goes with B and "Ziel" with Z.
    // Reordering one list without the other would give stored invoices another payment type.
    SSDBOptSet1[0]->setCodes(QStringLiteral("B/S/K/Z"));
    SSDBOptSet1[0]->setDataField(QStringLiteral("Zahlungsart"));
    SSDBOptSet1[1] = binden(new ui::Optionsgruppe(p), QStringLiteral("Rechenart"));
    SSDBOptSet1[1]->setOptionen({QStringLiteral("Brutto"), QStringLiteral("Netto")});
    // Here too the order counts: "Brutto" goes with 0 and "Netto" with -1.
    SSDBOptSet1[1]->setCodes(QStringLiteral("0/-1"));
    SSDBOptSet1[1]->setDataField(QStringLiteral("Rechenart"));
    for (size_t i = 0; i < 2; ++i) SSDBOptSet1[i]->setObjectName(QStringLiteral("SSDBOptSet1_%1").arg(i));

    const char* haken[] = {"Auto-Buchung", "Auto-Drucken", "Bestand buchen", "Verbucht"};
    const char* hakentipp[] = {"Rechnung automatisch verbuchen beim Speichern",
                               "Rechnung automatisch ausdrucken beim Speichern",
                               "Artikelbestand und Umsatzzahlen aktualisieren", ""};
    // Only the last box, "Verbucht", belongs to the invoice; it gets a field below and is
    // disabled, so it just displays. The first three are settings of the window, read in Form_Load
    // and stored in Form_Unload.
    for (size_t i = 0; i < 4; ++i) {
        Mh3dCheck1[i] = new ui::Kontrollkaestchen(QString::fromUtf8(haken[i]), p);
        Mh3dCheck1[i]->setObjectName(QStringLiteral("Mh3dCheck1_%1").arg(i));
        Mh3dCheck1[i]->setToolTip(QString::fromUtf8(hakentipp[i]));
    }
    Mh3dCheck1[3]->setDataField(QStringLiteral("Verbucht"));
    Mh3dCheck1[3]->setEnabled(false);

    const char* betragsfelder[] = {"Netto", "", "Brutto", "Zahlungsbetrag", ""};
    const char* betragsbeschriftung[] = {"Netto", "USt", "Brutto", "&Zahlung", "Rückgeld"};
    // USt and Rückgeld have no field name, so Data1 does not supply them and the window's code has
    // to fill them in.
    for (size_t i = 0; i < 5; ++i) {
        TDBNumber1[i] = binden(new ui::Zahlenfeld(p), QString::fromUtf8(betragsfelder[i]));
        TDBNumber1[i]->setObjectName(QStringLiteral("TDBNumber1_%1").arg(i));
        p->setKindBeschriftung(TDBNumber1[i], QString::fromUtf8(betragsbeschriftung[i]));
        ui::TagSetzen(TDBNumber1[i], QString::fromUtf8(betragsbeschriftung[i]).remove(u'&'));
    }
    // The totals come from the lines; only the payment amount is typed.
    for (size_t i : {size_t(0), size_t(1), size_t(2), size_t(4)}) TDBNumber1[i]->setReadOnly(true);

    TDBGrid1 = new ui::TDBGrid(p);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    // Index 0 later lists the articles and 1 the VAT codes, both for cells of the grid. They start
    // hidden, like the number fields below, and get no place in the layout that follows.
    for (size_t i = 0; i < 2; ++i) {
        TDBDropDown1[i] = new ui::TDBDropDown(p);
        TDBDropDown1[i]->setObjectName(QStringLiteral("TDBDropDown1_%1").arg(i));
        TDBDropDown1[i]->hide();
    }
    for (size_t i = 0; i < 5; ++i) {
        TDBGridNumber1[i] = new ui::Zahlenfeld(p);
        TDBGridNumber1[i]->setObjectName(QStringLiteral("TDBGridNumber1_%1").arg(i));
        TDBGridNumber1[i]->hide();
    }
    const char* knopftipp[] = {"Aktuelle Zeile nach unten verschieben", "Aktuelle Zeile nach oben verschieben"};
    for (size_t i = 0; i < 2; ++i) {
        Command1[i] = new QXXPButton(p);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[i]->setToolTip(QString::fromUtf8(knopftipp[i]));
        Command1[i]->setCaption(QString());
    }
    SSDBData1 = new ui::Navigator(p);
    SSDBData1->setObjectName(QStringLiteral("SSDBData1"));
    SSDBData1->setToolTipText(QStringLiteral("Blättern in den Rechnungen"));

    // The design's places.
    p->resize(894, 577);
    // The number field leaves room for the date's label.
    p->Anordnen(TDBText1[0], anteil(672, 120, 1020, 360));
    // The number field ends at 672 + 1020 = 1692 and this one starts at 2340, which leaves 648
    // design units for the label. The delivery date follows 30 units after this field's end at
    // 3630 and has a tooltip instead of a label.
    p->Anordnen(TDBDate1[0], anteil(2340, 120, 1290, 360));
    p->Anordnen(TDBDate1[1], anteil(3660, 120, 915, 360));
    p->Anordnen(Konto[0], anteil(5424, 120, 1752, 360));
    p->Anordnen(Mh3dCheck1[0], anteil(7320, 120, 1536, 288));
    p->Anordnen(Kunde, anteil(675, 540, 3930, 360));
    p->Anordnen(Konto[1], anteil(5424, 540, 1752, 360));
    p->Anordnen(Mh3dCheck1[1], anteil(7320, 420, 1536, 288));
    p->Anordnen(Mh3dCheck1[2], anteil(7320, 720, 1536, 288));
    p->Anordnen(TDBText1[2], anteil(675, 960, 3930, 360));
    p->Anordnen(TDBText1[1], anteil(5976, 960, 1200, 360));
    p->Anordnen(Mh3dCheck1[3], anteil(7320, 1020, 1140, 288));
    p->Anordnen(TDBGrid1, anteil(108, 1380, 8736, 2916));
    p->Anordnen(SSDBOptSet1[0], anteil(108, 4332, 1116, 924));
    p->Anordnen(SSDBOptSet1[1], anteil(1344, 4332, 732, 468));
    p->Anordnen(TDBNumber1[0], anteil(2736, 4332, 1512, 420));
    p->Anordnen(TDBNumber1[1], anteil(4845, 4335, 1635, 420));
    p->Anordnen(TDBNumber1[2], anteil(7320, 4332, 1512, 420));
    p->Anordnen(TDBText1[3], anteil(2730, 4815, 2040, 360));
    p->Anordnen(Währung, anteil(4860, 4815, 735, 360));
    p->Anordnen(Command1[0], anteil(5640, 4812, 408, 372));
    p->Anordnen(Command1[1], anteil(6096, 4812, 396, 372));
    p->Anordnen(TDBNumber1[3], anteil(7320, 4812, 1512, 420));
    p->Anordnen(SSDBData1, anteil(60, 5280, 6456, 444));
    p->Anordnen(TDBNumber1[4], anteil(7320, 5292, 1512, 420));
    p->Anordnen(RgNr, anteil(4800, 60, 510, 315));
    p->Anordnen(KdSuchname, anteil(4800, 960, 420, 360));

    // Every control with a field shows the header's value of it.
    for (QWidget* w : p->findChildren<QWidget*>())
        if (!ui::DataField(w).isEmpty()) Data1->Binden(w);

    ActiveBar21 = new ui::Befehlsleiste(Leistenfenster, QStringLiteral("ActiveBar21"));
    resize(900, 640);
}

// --- loading ---------------------------------------------------------------------

void Rechnung::rechnungenÖffnen() {
    // RechnungenSql must be set before the call. The properties describe the same query as the
    // recordset, which is opened by hand so that its locking can be chosen. With dbSeeChanges, DAO
    // raises an error when someone else has changed the record being edited. Errors are left to
    // the caller.
    dao::Database db = Mandantdatenbank();
    Data1->Database = db;
    Data1->RecordSource = RechnungenSql;
    Data1->RecordsetType = dao::dbOpenDynaset;
    Data1->Options = dao::dbSeeChanges;
    // Optimistic whatever the program's locking: a header is held only
    // while it is stored.
    Data1->setRecordset(db.OpenRecordset(RechnungenSql, dao::dbOpenDynaset, dao::dbSeeChanges, dao::dbOptimistic));
}

// Runs the numbered steps in order, most of them wrapped in schritt, so that a missing table or
// picture costs only its own step. A few orders matter: RechnungenSql before the invoices are
// opened, the options before the fields that depend on them, and the tool bar before the edit mode
// is set.
void Rechnung::Form_Load() {
    MandantZustand& m = AktiverMandant();
    const ProgrammOptionen& o = Optionen();
    const Rechnungsoptionen& ro = RgOptionen();
    const auto schritt = [](auto&& f) { vb::FehlerUebergehen(f); };
    // 1, 2
    Sanduhr(true);
    // Font scaling stays off while the controls are set up; step 21 switches it to the user's
    // option.
    ElasticOne1->setSchriftSkalieren(false);
    {
        // Copies the present font and replaces only its family, so size and weight stay as they
        // were.
        QFont schrift = ElasticOne1->font();
        schrift.setFamily(o.ProgrammSchrift.family());
        ElasticOne1->setFont(schrift);
    }
    // 3
    schritt([&] {
        setWindowIcon(ui::BildLaden(Programmverzeichnis + QStringLiteral("Grafik/Rechnung32.ico")));
        const QIcon unten = ui::BildLaden(Programmverzeichnis + QStringLiteral("Grafik/Pfeilunten32.ico"));
        const QIcon oben = ui::BildLaden(Programmverzeichnis + QStringLiteral("Grafik/Pfeiloben32.ico"));
        // A picture that could not be loaded leaves the button as it is instead of blanking it.
        if (!unten.isNull()) Command1[0]->setPictureNormal(unten);
        if (!oben.isNull()) Command1[1]->setPictureNormal(oben);
    });
    // 4
    for (ui::Zahlenfeld* z : TDBNumber1) schritt([&] { ZahlenfeldEinrichten(z, 5, false); });
    // 5
    RechnungenSql = QStringLiteral("SELECT * FROM Vorgang ORDER By RgNr DESC");
    // Descending RgNr puts the highest number first: with invoices 101, 102 and 103, the MoveFirst
    // in Form_Activate lands on 103.
    schritt([&] { rechnungenÖffnen(); });
    SSDBData1->setDatensteuerung(Data1);
    SSDBData1->setCaption(QStringLiteral("Blättern in den Rechnungen"));
    // 6
    Speicherfeld = IniLesen({}, QStringLiteral("Rechnungsmaske"), QStringLiteral("Speicherfeld"), QString());
    // 7, 8, 11
    listenEinrichten();
    // 9
    schritt([&] {
        // DAO can Seek only on a table-type recordset with a current index, hence dbOpenTable and
        // the index name. The table stays open until Form_Unload closes it.
        KundenTabelle = Mandantdatenbank().OpenRecordset(QStringLiteral("Kunden"), dao::dbOpenTable);
        KundenTabelle.Index(QStringLiteral("PrimaryKey"));
    });
    // A step of its own, so that the articles are opened even when the customers could not be.
    schritt([&] {
        ArtikelTabelle = Mandantdatenbank().OpenRecordset(QStringLiteral("Artikel"), dao::dbOpenTable);
        ArtikelTabelle.Index(QStringLiteral("PrimaryKey"));
    });
    // 10
    währungEinrichten();
    // 12
    schritt([&] {
        Data7->Database = Mandantdatenbank();
        // Rows numbered zero or below are not offered. The alias makes the percentage column
        // appear as "Prozent".
        Data7->RecordSource = QStringLiteral("SELECT Nr, UStKonto, UStProzent AS Prozent FROM UStKuerzel WHERE Nr > 0");
        Data7->ReadOnly = true;
        Data7->Refresh();
        TDBDropDown1[1]->setRowSource(Data7);
        TDBDropDown1[1]->setListField(QStringLiteral("Nr"));
        TDBDropDown1[1]->setBoundColumn(QStringLiteral("Nr"));
        TDBDropDown1[1]->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
        dao::Recordset rs = Data7->Recordset();
        RecordsetVollLaden(rs);
    });
    // 13
    schritt([&] {
        Data2->Database = Mandantdatenbank();
        // Opening the lines, attaching the grid and setting up its columns form one step: if the
        // table cannot be opened, PositionenEinrichten is not run on a grid without data.
        Data2->setRecordset(Mandantdatenbank().OpenRecordset(QStringLiteral("Vorgangszeilen"), dao::dbOpenTable));
        TDBGrid1->setDataSource(Data2);
        PositionenEinrichten();
        TDBGrid1->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
    });
    // 14
    Mh3dCheck1[0]->setValue(EinstellungLesen(QStringLiteral("RgAutobuchen")) == QStringLiteral("1") ? 1 : 0);
    // Only the text "1" ticks a box; a missing setting or other text leaves it unticked.
    Mh3dCheck1[1]->setValue(EinstellungLesen(QStringLiteral("RgAutodruck")) == QStringLiteral("1") ? 1 : 0);
    Mh3dCheck1[2]->setValue(EinstellungLesen(QStringLiteral("RgBestandsverbuchung")) == QStringLiteral("1") ? 1 : 0);
    // 15
    for (size_t i = 0; i < RgKonten.size(); ++i)
        RgKonten[i] = EinstellungLesen(QStringLiteral("RgKonto") + QString::number(i) + u':');
    // Has to run before step 16, which shows or hides the payment and change fields by these
    // options.
    RechnungsoptionenLesen();
    {
        bool ok = false;
        // Text that is no number or does not fit 16 bits leaves VorgabeUStKürzel at its initial
        // -1. "19" is taken over; "40000" parses but exceeds 32767 and is ignored.
        const int v = IniLesen({}, QStringLiteral("Rechnungsmaske"), QStringLiteral("VorgabeUStKürzel"), QStringLiteral("-1"))
                          .trimmed()
                          .toInt(&ok);
        if (ok && v >= -32768 && v <= 32767) VorgabeUStKürzel = static_cast<int16_t>(v);
    }
    // 16
    TDBNumber1[3]->setVisible(ro.RgZahlungsbetragAnzeigen);
    TDBNumber1[4]->setVisible(ro.RgZahlungsbetragAnzeigen);
    // 17
    schritt([&] {
        // The input lengths follow the columns of the invoice table. The unbound "Beleg-Nr" has no
        // column there and gets its limit from the journal in the next step.
        const dao::Recordset rs = Data1->Recordset();
        for (ui::Textfeld* t : TDBText1)
            if (!ui::DataField(t).isEmpty()) FeldlaengeSetzen(rs, t);
    });
    schritt([&] {
        // A comparison with NULL is never true in SQL, so no journal rows are returned. Only the
        // definition of the column is wanted, whose size limits the input.
        dao::Recordset j = Kontendatenbank().OpenRecordset(QStringLiteral("SELECT Belegnummer FROM Journal WHERE LfdNr = NULL"),
                                                            dao::dbOpenSnapshot);
        TDBText1[1]->setMaxLength(j.Fields(QStringLiteral("Belegnummer")).Size());
        j.Close();
    });
    // 18
    for (ui::Datumsfeld* d : TDBDate1) schritt([&] { DatumsfeldEinrichten(d, false, false); });
    // 19
    // Colours that were never set keep the navigator's own.
    if (o.VideoleisteFarbeHintergrund != o.VideoleisteFarbeText)
        SSDBData1->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                                     .arg(ui::VbFarbe(o.VideoleisteFarbeHintergrund).name(),
                                          ui::VbFarbe(o.VideoleisteFarbeText).name()));
    // 21
    ElasticOne1->setSchriftSkalieren(o.VariableFontGröße);
    // Without scaling by ElasticOne1, the fonts are adjusted once here instead.
    if (!o.VariableFontGröße) SchriftAnpassen(this);
    // 22
    MenuDatei = QStringLiteral("MenuRechnungV12.cb2");
    // The bar is filled from the definition first; the band and its tools can be looked up only
    // afterwards.
    Symbolleiste.theBar(ActiveBar21, MenuDatei, Menudefinition);
    Werkzeugband = ActiveBar21->BandNamens(QStringLiteral("mitb"));
    if (Werkzeugband) {
        if (ui::Tool* t = Werkzeugband->ToolNamens(QStringLiteral("Löschen"))) t->setVisible(!o.LöschsperreStammdaten);
    }
    Symbolleiste.setKorrekturSperre(!o.LöschsperreStammdaten);
    ActiveBar21->ToolClick = [this](ui::Tool& t) { ActiveBar21_ToolClick(t); };
    // The window starts locked for browsing. This comes last because by now the controls and the
    // tools exist.
    EingabemodusSetzen(true, false);
    // 23
    Sanduhr(false);
    (void)m;
}

// Each list is set up in its own guarded step. The sort members go in as defaults and are then
// read back from the helper, so they hold the order the list reports.
void Rechnung::listenEinrichten() {
    const ProgrammOptionen& o = Optionen();
    const MandantZustand& m = AktiverMandant();
    // 7
    KundeSortfeld = QStringLiteral("Nr");
    KundeSortrichtung = QStringLiteral("ASC");
    vb::FehlerUebergehen([&] {
        KundeListe = std::make_unique<clsTDBCombo>();
        Data3[0]->Database = Mandantdatenbank();
        // The combined column shows number and search name, as in "1001 Nordbau". Joining with +
        // yields Null as soon as one part is Null, so IIF replaces a missing search name with an
        // empty text; otherwise that customer would appear as a blank entry.
        KundeListe->theCombo(Kunde, Data3[0],
                             QStringLiteral("SELECT Kunden.*, (Trim(Nr) + ' ' + IIF(ISNULL(Suchname), '', Suchname)) AS "
                                            "NrSuchname FROM Kunden"),
                             KundeSortfeld, KundeSortrichtung, QStringLiteral("KundenlisteRechnungmaske5"), 2001,
                             QStringLiteral("Nr"), QStringLiteral("NrSuchname"), QStringLiteral("Kunde"),
                             QStringLiteral("NrSuchname"), {}, o.EingabefelderHervorheben, true, 0,
                             o.EingabeHervorhebungFarbe, Speicherfeld, false, QStringLiteral("Suchname"));
        KundeSortfeld = KundeListe->SortFeld();
        KundeSortrichtung = KundeListe->SortRichtung();
        Kunde->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
    });
    // 8
    for (size_t i = 0; i < 2; ++i) {
        KontoSortfeld[i] = QStringLiteral("KontoNr");
        KontoSortrichtung[i] = QStringLiteral("ASC");
        vb::FehlerUebergehen([&] {
            KontoListe[i] = std::make_unique<clsTDBCombo>();
            // Data3[0] belongs to the customers, so the accounts use 1 and 2. Form_Activate relies
            // on the same order. The accounts can lie in another database than the customers,
            // which is why the direct-link flag is passed along below.
            Data3[i + 1]->Database = Kontendatenbank();
            // The two lists differ in their group filter and in the name ending in 0 or 1, so each
            // account field has a list name of its own.
            KontoListe[i]->theCombo(
                Konto[i], Data3[i + 1],
                QStringLiteral("SELECT Konten.*, (KontoNr + ' ' + IIF(ISNULL(Bezeichnung), '', Bezeichnung)) AS "
                               "KontoNrBezeichnung FROM Konten "),
                KontoSortfeld[i], KontoSortrichtung[i], QStringLiteral("KontenSuchlisteRechnungmaske") + QString::number(i), 1,
                QStringLiteral("KontoNr"), QStringLiteral("KontoNrBezeichnung"),
                i == 0 ? QStringLiteral("Ausgangskonto") : QStringLiteral("Gegenkonto"), QStringLiteral("KontoNrBezeichnung"),
                Kontengruppenfilter(static_cast<int16_t>(i)), o.EingabefelderHervorheben, true, 0, o.EingabeHervorhebungFarbe,
                Speicherfeld, m.Direktverbindung, QStringLiteral("Bezeichnung"));
            KontoSortfeld[i] = KontoListe[i]->SortFeld();
            KontoSortrichtung[i] = KontoListe[i]->SortRichtung();
            Konto[i]->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
        });
    }
    // 11
    ArtikelSortfeld = QStringLiteral("Nr");
    ArtikelSortrichtung = QStringLiteral("ASC");
    vb::FehlerUebergehen([&] {
        ArtikelListe = std::make_unique<clsTDBDropDown>();
        Data4->Database = Mandantdatenbank();
        ArtikelListe->theCombo(TDBDropDown1[0], Data4, QStringLiteral("SELECT * FROM Artikel"), ArtikelSortfeld,
                               ArtikelSortrichtung, QStringLiteral("ArtikellisteRechnung"), 2002, QStringLiteral("Nr"), {},
                               TDBGrid1, false);
        ArtikelSortfeld = ArtikelListe->SortFeld();
        ArtikelSortrichtung = ArtikelListe->SortRichtung();
        TDBDropDown1[0]->setBoundColumn(QStringLiteral("Nr"));
        TDBDropDown1[0]->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
        dao::Recordset rs = Data4->Recordset();
        RecordsetVollLaden(rs);
    });
}

void Rechnung::währungEinrichten() {
    const MandantZustand& m = AktiverMandant();
    const ProgrammOptionen& o = Optionen();
    vb::FehlerUebergehen([&] {
        // Each currency once, with its newest rate row; the invoice is
        // priced by the rate of its date all the same.
        const QString haupt = SqlText(m.Hauptwährung.trimmed());
        // For one main currency with rate rows 3 and 7 for USD and 5 for CHF, the inner query
        // yields 7 and 5, so the list shows two rows. The highest LfdNr counts as the newest rate.
        Data5->Database = Mandantdatenbank();
        Data5->RecordSource = QStringLiteral("SELECT * FROM Wechselkurse WHERE [Hauptwährung] = ") + haupt +
                              QStringLiteral(" AND LfdNr IN (SELECT Max(LfdNr) FROM Wechselkurse WHERE [Hauptwährung] = ") +
                              haupt + QStringLiteral(" GROUP BY [Währung]) ORDER BY [Währung]");
        Data5->ReadOnly = true;
        Data5->Refresh();
        Währung->setRowSource(Data5);
        Währung->setListField(QStringLiteral("Währung"));
        Währung->setBoundColumn(QStringLiteral("Währung"));
        const char* spalten[] = {"Währung", "Einheit", "Hauptwährung", "Kurs"};
        int pos = 0;
        // The position advances only for a column that is present, so a missing one leaves no gap:
        // without "Einheit" the others get 0, 1 and 2.
        for (const char* s : spalten)
            if (ui::Column* c = Währung->Columns().Item(QString::fromUtf8(s))) c->setOrder(pos++);
        for (const char* s : {"Von", "Bis", "LfdNr", "Nachkommastellen"})
            if (ui::Column* c = Währung->Columns().Item(QString::fromUtf8(s))) c->setVisible(false);
        dao::Recordset rs = Data5->Recordset();
        RecordsetVollLaden(rs);
        // A DAO recordset counts only the rows visited so far, so it is loaded fully before
        // RecordCount is read. The list shows between 1 and 10 rows: 0 rates give 1, 4 give 4 and
        // 37 give 10.
        Währung->setMaxDropDownItems(int(std::min<long>(10, std::max<long>(1, rs.RecordCount()))));
        Währung->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
    });
}

// --- activation and closing -------------------------------------------------------

void Rechnung::Form_Activate() {
    // A false flag marks the first activation. Form_Load has only just filled the lists, so this
    // branch skips the refresh and shows the first invoice instead.
    if (!EreignisseAktiv) {
        EreignisseAktiv = true;
        // MoveFirst raises an error in DAO when there are no records, so an empty invoice table is
        // left alone.
        if (HatRechnungen()) {
            Data1->MoveFirst();
            Data1_Reposition();
        }
        SymbolleisteFreigeben(false);
        TDBGrid1->setFocus();
        return;
    }
    // Customers, accounts and articles may have changed elsewhere; a value
    // chosen in an invoice being edited stays.
    EreignisseAktiv = false;
    // Both arrays follow the order of Data3, because the fallback in the loop refreshes Data3[i]
    // for combo i.
    ui::TDBCombo* combos[] = {Kunde, Konto[0], Konto[1]};
    clsTDBCombo* listen[] = {KundeListe.get(), KontoListe[0].get(), KontoListe[1].get()};
    for (size_t i = 0; i < 3; ++i) {
        ui::TDBCombo* c = combos[i];
        // Value, text and changed mark are read before the refresh, which may reset them.
        const QString wert = c->BoundText(), text = c->Text();
        const bool geaendert = c->DataChanged();
        vb::FehlerUebergehen([&] {
            // Keeps the present column layout when the list is bound to its data again.
            c->HoldFields();
            if (listen[i]) {
                listen[i]->theComboDataRefresh(false);
            } else {
                Data3[i]->Refresh();
            }
        });
        // While browsing nothing is put back. During an edit the bound value goes first; the bare
        // text is the fallback for an entry without one.
        if (Eingabemodus) {
            if (!wert.isEmpty()) {
                c->setBoundText(wert);
            } else {
                c->setText(text);
            }
            // Putting the value back may itself count as a change, so the mark is set last to what
            // it was before the refresh.
            c->setDataChanged(geaendert);
        }
    }
    vb::FehlerUebergehen([&] {
        TDBDropDown1[0]->HoldFields();
        if (ArtikelListe) {
            ArtikelListe->theComboDataRefresh(false);
        } else {
            Data4->Refresh();
        }
    });
    // The flag must be true again on leaving. Left false, the next activation would take the first
    // branch and jump away from the invoice on screen.
    EreignisseAktiv = true;
}

void Rechnung::Form_QueryUnload() { SymbolleisteFreigeben(true); }

// Never sets cancel, so closing always goes through here. An open edit is ended first, while the
// customer and article tables are still open.
void Rechnung::Form_Unload(bool& cancel) {
    (void)cancel;
    // An edit is cancelled unasked: a new invoice goes, a changed one keeps
    // its stored header and lines.
    if (Eingabemodus) Abbrechen();
    Form_QueryUnload();
    // Each table is closed in its own guarded step, and the member is emptied even when Close
    // fails, so no handle outlives the window's unloading.
    for (dao::Recordset* rs : {&ArtikelTabelle, &KundenTabelle}) {
        vb::FehlerUebergehen([&] {
            if (rs->istOffen()) rs->Close();
        });
        *rs = dao::Recordset();
    }
    EinstellungSchreiben(QStringLiteral("RgAutobuchen"), Mh3dCheck1[0]->Value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    EinstellungSchreiben(QStringLiteral("RgAutodruck"), Mh3dCheck1[1]->Value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    EinstellungSchreiben(QStringLiteral("RgBestandsverbuchung"),
                         Mh3dCheck1[2]->Value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // The keys run from "RgKonto0:" to "RgKonto4:", colon included, and must match those read in
    // Form_Load; otherwise the accounts would come back empty.
    for (size_t i = 0; i < RgKonten.size(); ++i)
        EinstellungSchreiben(QStringLiteral("RgKonto") + QString::number(i) + u':', RgKonten[i]);
    IniSchreiben({}, QStringLiteral("Rechnungsmaske"), QStringLiteral("Speicherfeld"), vb::Variant(Speicherfeld));
    // The tool bar's layout is stored only when the user has not fixed the bars. MenuDatei gets
    // its name in Form_Load.
    if (!Optionen().IconFensterFixierenAktuell) ActiveBar21->LayoutSpeichern(Programmverzeichnis + MenuDatei);
    Hilfetext(QString());
    if (instanz() == this) instanz() = nullptr;
}
