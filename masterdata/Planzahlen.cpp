/*
 * Shows the yearly budget values of accounts beside their actual values, for a start year and a
 * chosen number of years before it, and lets the budget be changed. PlanTabelle backs the grid:
 * columns 0 and 1 hold number and name, then each year has a pair of plan and actual value, so the
 * even columns from 2 on are the editable ones. Form_Load loads the accounts once; TabelleAufbauen
 * rebuilds the year columns after a change of years or a failed write. Single cells, the budget
 * dialog and the global change each write to the database. Daten must come before loading, and
 * m_aktiviert holds the Change handlers back until the first build.
 */
#include "masterdata/Planzahlen.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Fensterhilfen.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Waehrung.h"
#include "framework/Eingabefelder.h"
#include "framework/GridAllgemein.h"
#include "framework/Hauptfensterdienste.h"
#include "masterdata/Budgetwerte.h"
#include "masterdata/PlanzahlenDaten.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Rohsql.h"

namespace {

const QChar CR(13);

// A failed write in the program's form; the grid is then rebuilt from the table.
void speicherfehlerMelden(const vb::Fehler& e) {
    Meldung(QStringLiteral("Fehler beim Speichern der Daten!") + CR + CR + QStringLiteral("Nr: ") +
                QString::number(e.Nummer()) + CR + QStringLiteral("Beschreibung: ") + e.Beschreibung(),
            knopf::vbOKOnly);
}

// Read from the active client at each call, so a rebuild uses the formats valid at that time; plan
// and actual values have separate ones.
QString planwertFormat() { return AktiverMandant().Zahlenformate[2]; }
QString istwertFormat() { return AktiverMandant().Zahlenformate[1]; }

}  // namespace

// Creates the controls and ties their events to the methods below. Stored settings, icons and
// accounts follow in Form_Load.
Planzahlen::Planzahlen(QWidget* parent) : ui::Dialogfenster(QStringLiteral("Planzahlen"), parent) {
    setWindowTitle(QStringLiteral("Planzahlen bearbeiten"));
    KeyPreview = true;
    Produkttitel = QApplication::applicationName();

    auto* kopf = new QFormLayout;
    TDBNumber1 = new ui::Zahlenfeld(this);
    TDBNumber1->setObjectName(QStringLiteral("TDBNumber1"));
    TDBNumber1->setFormat(QStringLiteral("#0"));
    TDBNumber1->setDisplayFormat(QStringLiteral("## Jahre;; ; "));
    // Zero comparison years is a valid choice: the start year itself is still shown.
    TDBNumber1->setMinValue(0);
    TDBNumber1->setMaxValue(99);
    TDBNumber1->setToolTip(QStringLiteral("Anzahl der anzuzeigenden Vergleichsjahre"));
    kopf->addRow(QStringLiteral("Vergleichsjahre"), TDBNumber1);
    TDBNumber2 = new ui::Zahlenfeld(this);
    TDBNumber2->setObjectName(QStringLiteral("TDBNumber2"));
    TDBNumber2->setFormat(QStringLiteral("###0"));
    TDBNumber2->setDisplayFormat(QStringLiteral("####;; ; "));
    // The limits also keep years at four digits, which SpaltenJahr relies on: even 1900 with 99
    // comparison years goes back no further than 1801.
    TDBNumber2->setMinValue(1900);
    TDBNumber2->setMaxValue(2100);
    TDBNumber2->setToolTip(QStringLiteral("Ab welchem Jahr sollen die Werte angezeigt werden"));
    kopf->addRow(QStringLiteral("Startjahr"), TDBNumber2);

    TDBGrid1 = new ui::TDBGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setCaption(QStringLiteral("Vorhandene Erlös- und Aufwandskonten"));
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    // The grid as a whole can be edited; TabelleAufbauen locks number, name and actual values
    // column by column.
    TDBGrid1->setAllowUpdate(true);
    // The year captions consist of two lines, the kind of value above the year.
    TDBGrid1->setHeadLines(2);
    TDBGrid1->setColumnFooters(false);
    TDBGrid1->Layoutschalter = 0;

    SSDBOptSet1Beschriftung = new QLabel(QStringLiteral("Globales Ändern für: "), this);
    SSDBOptSet1 = new ui::Optionsgruppe(this);
    SSDBOptSet1->setObjectName(QStringLiteral("SSDBOptSet1"));
    // The position of an option is its value. GlobalesAendern uses it as the kind of change and as
    // the index of its titles, so the order must be the same in both places.
    SSDBOptSet1->setOptionen({QStringLiteral("Löschen"), QStringLiteral("Erhöhen"), QStringLiteral("Vermindern"),
                              QStringLiteral("Vorjahresübertrag")},
                             4);
    auto* aendern = new QFormLayout;
    aendern->addRow(SSDBOptSet1Beschriftung, SSDBOptSet1);
    const char* betragTexte[2][3] = {
        {"TDBNumber3_0", "Prozent", "Um wieviel Prozent soll erhöht oder vermindert werden"},
        {"TDBNumber3_1", "Festbetrag", "Um welchen Betrag soll erhöht oder vermindert werden"}};
    for (int i = 0; i < 2; ++i) {
        auto* f = new ui::Zahlenfeld(this);
        f->setObjectName(QString::fromUtf8(betragTexte[i][0]));
        f->setToolTip(QString::fromUtf8(betragTexte[i][2]));
        f->setMinValue(0);
        f->setMaxValue(i == 0 ? 9999 : 99999999);
        // Index 0 is the percentage and 1 the fixed amount; betragsfeldGeaendert finds the
        // opposite field from it.
        f->Change = [this, i] { betragsfeldGeaendert(i); };
        TDBNumber3[size_t(i)] = f;
        aendern->addRow(QString::fromUtf8(betragTexte[i][1]), f);
    }
    VorhandeneWerte = new ui::Kontrollkaestchen(
        QStringLiteral("Vorhandene Werte beim Vorjahresübertrag nicht überschreiben"), this);
    VorhandeneWerte->setObjectName(QStringLiteral("VorhandeneWerte"));
    aendern->addRow(VorhandeneWerte);

    const char* knopfTexte[3][3] = {{"Schließen", "Arbeitsfenster schließen", "Schließen16.ico"},
                                    {"Drucken", "Planzahlen als Tabellendruck ausgeben", "Drucken16.ico"},
                                    {"Globales Ändern durchführen", "Globales Ändern durchführen", "Ändern16.ico"}};
    auto* knoepfe = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(QString::fromUtf8(knopfTexte[i][0]));
        k->setToolTip(QString::fromUtf8(knopfTexte[i][1]));
        k->setProperty("bild", QString::fromUtf8(knopfTexte[i][2]));
        k->setAutoDefault(false);
        // The index selects the action in knopfGeklickt, so a new or moved button needs its case
        // there.
        k->Click = [this, i] { knopfGeklickt(i); };
        Command1[size_t(i)] = k;
        knoepfe->addWidget(k);
    }
    knoepfe->addStretch();

    auto* aussen = new QVBoxLayout(this);
    aussen->addLayout(kopf);
    aussen->addWidget(TDBGrid1, 1);
    aussen->addLayout(aendern);
    aussen->addLayout(knoepfe);

    // These fields pass Enter on as a step to the next field. The grid is left out because it
    // handles its keys in gridTaste.
    for (QWidget* w : {static_cast<QWidget*>(SSDBOptSet1), static_cast<QWidget*>(TDBNumber1),
                       static_cast<QWidget*>(TDBNumber2), static_cast<QWidget*>(TDBNumber3[0]),
                       static_cast<QWidget*>(TDBNumber3[1]), static_cast<QWidget*>(VorhandeneWerte)})
        w->installEventFilter(this);

    // Rebuilding hides the grid and shows it again, so the focus is put back to let the user go on
    // typing. Before the first build the handler does nothing, which also covers the preset in
    // Form_Load.
    TDBNumber1->Change = [this] {
        if (!m_aktiviert) return;
        TabelleAufbauen();
        TDBNumber1->setFocus();
    };
    TDBNumber2->Change = [this] {
        if (!m_aktiviert) return;
        const vb::Variant v = TDBNumber2->Value();
        // An emptied field keeps the last valid start year and the table as it stands.
        if (v.istNull()) return;
        Startjahr = int16_t(vb::CDbl(v));
        TabelleAufbauen();
        TDBNumber2->setFocus();
    };
    connect(TDBGrid1, &ui::TDBGrid::AfterColUpdate, this, [this](int col) { zelleGeaendert(col); });
    // The clicked column is not passed on; BudgetwerteBearbeiten asks the grid for its current
    // one.
    connect(TDBGrid1, &ui::TDBGrid::ButtonClick, this, [this](int) { BudgetwerteBearbeiten(); });
    connect(TDBGrid1, &ui::TDBGrid::KeyDown, this, [this](int& k, int s) { gridTaste(k, s); });
    connect(TDBGrid1, &ui::TDBGrid::MouseUp, this, [this](int knopf, int, double, double) {
        // PopupAuswahlZeigen is tested before the call, so the menu simply does not appear while
        // nothing is assigned to it.
        if (knopf != 2 || !PopupAuswahlZeigen) return;
        const int16_t wahl = PopupAuswahlZeigen(
            {QStringLiteral("Tabelle ausdrucken;Drucken"), QStringLiteral("Abbruch;Ende")}, false, this,
            QStringLiteral("Tabellen-Funktionen"), -1, -1);
        if (wahl == 1) TabelleDrucken(*TDBGrid1, windowTitle());
        TDBGrid1->setFocus();
    });
}

// The grid was given the address of PlanTabelle and must not refer to it any longer while the
// window is taken down.
Planzahlen::~Planzahlen() { TDBGrid1->setArray(nullptr); }

// Planning starts one year after the year passed in: 2024 gives the start year 2025, and the
// prior-year transfer then goes from 2024 to 2025. To be called before the window loads, since
// Form_Load uses both values.
void Planzahlen::Daten(const QFont& schrift, int16_t jahr) {
    m_schrift = schrift;
    Startjahr = int16_t(jahr + 1);
}

void Planzahlen::Form_Load() {
    setWindowIcon(ui::BildLaden(GridGrafikverzeichnis() + QStringLiteral("Ändern32.ico")));
    for (QXXPButton* k : Command1) {
        const QIcon i = ui::BildLaden(GridGrafikverzeichnis() + k->property("bild").toString());
        if (!i.isNull()) k->setPictureNormal(i);
        k->setMouseIcon(ui::ZeigerLaden(GridGrafikverzeichnis() + QStringLiteral("Hand.ico")));
        k->setMousePointer(99);
    }
    // Anything but a stored "1" counts as switched off, also when nothing has been stored yet.
    VorhandeneWerte->setValue(EinstellungLesen(QStringLiteral("PlanzahlenVorhandeneWerte"), vb::Variant("0")) ==
                                      QStringLiteral("1")
                                  ? 1
                                  : 0);
    TDBNumber1->setValue(vb::Variant(double(EinstellungLesen(QStringLiteral("PlanzahlenVergleichsjahre"),
                                                             vb::Variant("1"))
                                                .toInt())));
    TDBNumber2->setValue(vb::Variant(double(Startjahr)));
    SSDBOptSet1->setValue(planzahlen::Vorjahresuebertrag);
    ZahlenfeldEinrichten(TDBNumber3[0], -1, false, QStringLiteral("#,##0.00## %"));
    TDBNumber3[0]->setFormat(QStringLiteral("#,##0.00##"));
    ZahlenfeldEinrichten(TDBNumber3[1], 5, false);
    // Setting both fields to zero is no input by the user; the guard makes betragsfeldGeaendert
    // ignore it.
    m_betragWaechter = true;
    for (ui::Zahlenfeld* f : TDBNumber3) f->setValue(vb::Variant(0.0));
    m_betragWaechter = false;

    // The accounts are read here only; later rebuilds keep these rows and replace the year values.
    // If reading fails, the window still opens with an empty table.
    try {
        planzahlen::KontenLaden(PlanTabelle);
    } catch (const vb::Fehler& e) {
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Lesen der Konten!"), e), knopf::vbOKOnly);
        PlanTabelle.ReDim(0, -1, 0, -1);
    }
    // Keeps the row bounds and sets the columns to number and name, 0 and 1; the year columns come
    // with TabelleFuellen.
    PlanTabelle.ReDim(PlanTabelle.LowerBound(1), PlanTabelle.UpperBound(1), 0, 1, true);
    TDBGrid1->HoldFields();
    TDBGrid1->setArray(&PlanTabelle);
    TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    TDBGrid1->setAppearance(Optionen().Tabellen3dAnzeige ? ui::dbg3D : ui::dbgFlat);
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(m_schrift);
    FensterpositionVerwalten(this, false, false, 90);
}

void Planzahlen::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    // The table is built at the first show only. The flag is set after the build, so changes of
    // the year fields take effect from then on.
    if (!m_aktiviert) {
        TabelleAufbauen();
        m_aktiviert = true;
    }
    Sanduhr(false);
}

void Planzahlen::Form_Unload(bool& cancel) {
    (void)cancel;
    // Takes over a cell still being edited before the window goes.
    TDBGrid1->Update();
    // Both settings are stored under the names Form_Load reads, so the next window starts with the
    // same choice.
    EinstellungSchreiben(QStringLiteral("PlanzahlenVergleichsjahre"),
                         QString::number(int(TDBNumber1->ValueDouble())));
    EinstellungSchreiben(QStringLiteral("PlanzahlenVorhandeneWerte"),
                         VorhandeneWerte->Value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    FensterpositionVerwalten(this, true);
}

// The year is kept nowhere but in the caption: "Planwert \r\n2024" gives 2024. Writes to the
// database use this year, so a caption must go on ending in four digits. Number, name and unknown
// columns give 0.
int16_t Planzahlen::SpaltenJahr(int col) const {
    const ui::Column* s = TDBGrid1->Columns().Item(col);
    if (!s || col < 2) return 0;
    return int16_t(s->Caption().right(4).toInt());
}

// Throws the columns away and creates them anew from Startjahr and the number of comparison years,
// then fills the array to match. The column order made here is the one the handlers count on.
void Planzahlen::TabelleAufbauen() {
    const int n = TDBNumber1->Value().istNull() ? 0 : int(TDBNumber1->ValueDouble());
    // A pending edit is finished while its column and caption still exist; afterwards its year
    // could no longer be determined.
    TDBGrid1->Update();
    TDBGrid1->setVisible(false);
    while (TDBGrid1->Splits().Count() > 1) TDBGrid1->Splits().Remove(TDBGrid1->Splits().Count() - 1);
    TDBGrid1->ClearFields();
    // Widths are shares of the grid's width. Before the grid has one, 12000 stands in, which makes
    // a year column 1440 wide.
    const double breite = TDBGrid1->Breite() > 0 ? TDBGrid1->Breite() : 12000;
    ui::GridColumns& spalten = TDBGrid1->Columns();
    // Appends at the end, so the order of the calls decides each column's index.
    auto spalte = [&](const QString& titel, double anteil) -> ui::Column& {
        ui::Column& c = spalten.Add(spalten.Count());
        c.setCaption(titel);
        c.setWidth(breite * anteil);
        c.setVisible(true);
        return c;
    };
    ui::Column& nr = spalte(QStringLiteral("Konto\r\nNr"), 0.08);
    nr.setLocked(true);
    nr.setAllowFocus(false);
    ui::Column& bez = spalte(QStringLiteral("Bezeichnung"), 0.23);
    bez.setLocked(true);
    bez.setAllowFocus(false);
    int16_t jahr = Startjahr;
    // Runs n + 1 times, counting the years down. With start year 2025 and two comparison years,
    // columns 2 and 3 belong to 2025, 4 and 5 to 2024, 6 and 7 to 2023.
    for (int k = 0; k <= n; ++k, --jahr) {
        ui::Column& plan = spalte(QStringLiteral("Planwert \r\n") + QString::number(jahr), 0.12);
        plan.setAlignment(ui::dbgRight);
        plan.setNumberFormat(planwertFormat());
        // The cell button opens the budget dialog; gridTaste tests the same property before it
        // does so by key.
        plan.setButton(true);
        plan.setConvertEmptyCell(true);
        ui::Column& ist = spalte(QStringLiteral("Ist-Wert \r\n") + QString::number(jahr), 0.12);
        ist.setAlignment(ui::dbgRight);
        ist.setNumberFormat(istwertFormat());
        ist.setLocked(true);
        ist.setAllowFocus(false);
        ist.setBackColor(QColor(255, 255, 0));
    }
    // Account number and name stay in place on the left; the years scroll on the right.
    ui::Split& links = TDBGrid1->Splits()(0);
    links.Caption = QStringLiteral("Allgemeine Angaben");
    links.AllowSizing = false;
    links.Size = 1;
    // The hidden columns of the previous build are forgotten first, because the number of year
    // columns may have changed.
    links.Ausgeblendet.clear();
    for (int c = 2; c < spalten.Count(); ++c) links.setColumnVisible(c, false);
    ui::Split& jahre = TDBGrid1->Splits().Add(1);
    jahre.Caption = QStringLiteral("Kontenjahreswerte");
    jahre.AllowSizing = true;
    jahre.Size = 2;
    jahre.ExtendRightColumn = false;
    // The right split leaves out number and name, which the left one shows already; both work on
    // the same columns.
    jahre.setColumnVisible(0, false);
    jahre.setColumnVisible(1, false);

    try {
        // Gets the same start year and count as the loop above, so array and grid columns agree.
        // An error is reported and the grid is shown all the same.
        planzahlen::TabelleFuellen(PlanTabelle, Startjahr, n);
    } catch (const vb::Fehler& e) {
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Lesen der Kontenwerte!"), e), knopf::vbOKOnly);
    }
    TDBGrid1->HoldFields();
    TDBGrid1->setArray(&PlanTabelle);
    TDBGrid1->setVisible(true);
    TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    TDBGrid1->setAppearance(Optionen().Tabellen3dAnzeige ? ui::dbg3D : ui::dbgFlat);
    SSDBOptSet1Beschriftung->setText(QStringLiteral("Globales Ändern für: ") + QString::number(Startjahr));
}

// Takes one edited plan value to the database and, once that has succeeded, into PlanTabelle. The
// column test admits the even columns from 2 on, which are the plan values.
void Planzahlen::zelleGeaendert(int col) {
    if (col < 2 || col % 2 != 0) return;
    const long zeile = TDBGrid1->AktuelleZeile();
    const vb::Variant eingabe = TDBGrid1->Zellwert(zeile, col);
    // Null, an empty value and blank text all mean that the user cleared the cell; the budget is
    // then written as Null instead of zero.
    const bool leer = eingabe.istNull() || eingabe.istEmpty() ||
                      (eingabe.istText() && eingabe.textWert().trimmed().isEmpty());
    // Text that is no number never reaches the table; the cell keeps its value.
    if (!leer && eingabe.istText() && !vb::IsNumeric(eingabe)) {
        TDBGrid1->CancelUpdate();
        return;
    }
    // The grid counts its rows from 0, the array from its lower bound: with a lower bound of 1,
    // grid row 4 is array row 5.
    const long z = PlanTabelle.LowerBound(1) + zeile;
    const QString konto = vb::CStr(PlanTabelle.Value(z, 0));
    const int16_t jahr = SpaltenJahr(col);
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        planzahlen::JahresbudgetSchreiben(konto, jahr, leer ? vb::Variant::Null() : eingabe);
        t.Festschreiben();
        // The grid's own pending edit is dropped because the array is set directly on the next
        // line, with the amount rounded. This follows the commit, so a value that could not be
        // saved does not appear as saved.
        TDBGrid1->CancelUpdate();
        PlanTabelle.SetValue(z, col, leer ? vb::Variant::Empty() : vb::Variant(BetragRunden(eingabe)));
        TDBGrid1->RefreshRow();
    } catch (const vb::Fehler& e) {
        TDBGrid1->CancelUpdate();
        speicherfehlerMelden(e);
        TabelleAufbauen();
    }
}

// Opens the detailed budget values of the account and year under the cursor and writes them when
// the dialog was not cancelled. Called by the cell button and by key.
void Planzahlen::BudgetwerteBearbeiten() {
    const int col = TDBGrid1->Col();
    if (col < 2 || col % 2 != 0) return;
    // A value just typed is saved first, so that the dialog starts from it and not from the older
    // one.
    TDBGrid1->Update();
    const long zeile = TDBGrid1->AktuelleZeile();
    if (zeile < 0) return;
    const long z = PlanTabelle.LowerBound(1) + zeile;
    const QString konto = vb::CStr(PlanTabelle.Value(z, 0));
    const QString name = vb::CStr(PlanTabelle.Value(z, 1));
    const int16_t jahr = SpaltenJahr(col);
    const vb::Currency jahreswert = BetragRunden(PlanTabelle.Value(z, col));
    std::array<vb::Currency, 13> werte{};
    // Starts as cancelled: nothing is written unless the dialog reports otherwise.
    bool abbruch = true;
    {
        Budgetwerte dialog(this);
        dialog.Daten(font(), konto, name, jahreswert, jahr);
        dialog.ZeigenModal();
        dialog.Rückwerte(werte, abbruch);
    }
    if (!abbruch) {
        try {
            rohsql::Transaktion t(rohsql::Arbeitsbereich());
            planzahlen::BudgetwerteSchreiben(konto, jahr, werte);
            t.Festschreiben();
            // Element 0 is the value for the whole year and the only one of the thirteen the table
            // shows.
            PlanTabelle.SetValue(z, col, vb::Variant(werte[0]));
            TDBGrid1->RefreshRow();
        } catch (const vb::Fehler& e) {
            speicherfehlerMelden(e);
            TabelleAufbauen();
        }
    }
    TDBGrid1->setFocus();
    TDBGrid1->setEditActive(true);
}

// Percentage and fixed amount exclude each other: entering 100 as the amount while the percentage
// is 5 sets the percentage to 0. A field that becomes zero leaves the other one alone.
void Planzahlen::betragsfeldGeaendert(int index) {
    if (m_betragWaechter || !m_aktiviert) return;
    if (TDBNumber3[size_t(index)]->ValueDouble() == 0) return;
    ui::Zahlenfeld* anderes = TDBNumber3[size_t(1 - index)];
    if (anderes->ValueDouble() == 0) return;
    // Setting the other field raises its Change in turn; the guard ends that nested call at once.
    m_betragWaechter = true;
    anderes->setValue(vb::Variant(0.0));
    m_betragWaechter = false;
}

void Planzahlen::knopfGeklickt(int index) {
    // Finishes a cell still being edited, so that printing and the global change include it.
    TDBGrid1->Update();
    switch (index) {
    case 0: close(); break;
    case 1: TabelleDrucken(*TDBGrid1, windowTitle()); break;
    case 2: GlobalesAendern(); break;
    default: break;
    }
}

// Collects the chosen change in an order, describes it in a question and carries it out for the
// start year after OK. Until then nothing is written.
void Planzahlen::GlobalesAendern() {
    TDBGrid1->Update();
    const int art = SSDBOptSet1->Value();
    // No selection or an unknown value ends here, before it is used as an index into the titles.
    if (art < 0 || art > 3) return;
    const QStringList titel{QStringLiteral("Löschen"), QStringLiteral("Erhöhen"), QStringLiteral("Vermindern"),
                            QStringLiteral("Vorjahresübertrag")};
    QString aktion = titel[art] + QStringLiteral(" aller vorhandenen Budgetwerte");
    planzahlen::Globalauftrag auftrag;
    auftrag.art = art;
    auftrag.vorhandeneWerte = VorhandeneWerte->Value() == 1;
    if (art == planzahlen::Erhoehen || art == planzahlen::Vermindern) {
        const double p = TDBNumber3[0]->ValueDouble(), a = TDBNumber3[1]->ValueDouble();
        // Only raising and lowering need a figure; deleting and the prior-year transfer ignore
        // both fields.
        if (p == 0 && a == 0) {
            Meldung(QStringLiteral("Bitte geben Sie entweder einen Prozentsatz oder") + CR +
                        QStringLiteral("einen Festwert zum Ändern an."),
                    knopf::vbOKOnly);
            TDBNumber3[0]->setFocus();
            return;
        }
        aktion += QStringLiteral(" um: ");
        // Exactly one of the two goes into the order, and the percentage comes first; the amount
        // is rounded like a value typed into a cell.
        if (p != 0) {
            aktion += TDBNumber3[0]->Text() + QStringLiteral(" %");
            auftrag.prozent = p;
        } else {
            aktion += TDBNumber3[1]->Text() + u' ' + AktiverMandant().Hauptwährung;
            auftrag.betrag = BetragRunden(vb::Variant(a));
        }
        aktion += CR + QStringLiteral("Basis der Änderung sind die Budgetwerte aus dem Jahr: ") +
                  QString::number(Startjahr);
    } else if (art == planzahlen::Vorjahresuebertrag) {
        aktion += CR + QStringLiteral("aus dem Jahr: ") + QString::number(Startjahr - 1) +
                  QStringLiteral(" in das Jahr: ") + QString::number(Startjahr) + CR +
                  QStringLiteral("Basis der Änderung sind die Budgetwerte aus dem Jahr: ") +
                  QString::number(Startjahr - 1);
        // The order carries this setting for each kind of change, but the question mentions it for
        // the transfer alone.
        if (auftrag.vorhandeneWerte)
            aktion += CR + QStringLiteral("Vorhandene Werte im Jahr: ") + QString::number(Startjahr) +
                      QStringLiteral(" werden nicht überschrieben");
    }
    const QString frage = QStringLiteral("Bitte bestätigen Sie die folgende Aktion:") + CR + CR + aktion + CR +
                          QStringLiteral("Geändert werden die Budgetwerte des Jahres: ") + QString::number(Startjahr);
    if (Meldung(frage, knopf::vbOKCancel, Produkttitel + QStringLiteral(" - ") + windowTitle()) != knopf::vbOK)
        return;
    try {
        // The array is handed over along with the order, so a redraw is enough after success.
        // After an error the table is read again to match the database.
        planzahlen::GlobalAendern(PlanTabelle, Startjahr, auftrag);
        TDBGrid1->Refresh();
    } catch (const vb::Fehler& e) {
        speicherfehlerMelden(e);
        TabelleAufbauen();
    }
    // Back to the plan column of the start year, the one the change was about.
    TDBGrid1->setCol(2);
}

void Planzahlen::gridTaste(int& KeyCode, int Shift) {
    (void)Shift;
    const int col = TDBGrid1->Col();
    // Opens the budget dialog if the current column has a cell button; the key is used up in
    // either case.
    if (KeyCode == 115) {
        if (const ui::Column* s = TDBGrid1->Columns().Item(col); s && s->Button()) BudgetwerteBearbeiten();
        KeyCode = 0;
    } else if (KeyCode == ui::vbKeyEscape) {
        // Escape works in two steps: the first press discards an edit in progress, the next one
        // works the close button.
        if (TDBGrid1->DataChanged()) {
            TDBGrid1->CancelUpdate();
        } else {
            Command1[0]->setValue(true);
        }
        KeyCode = 0;
    } else if ((KeyCode == ui::vbKeyLeft || KeyCode == ui::vbKeyRight) && !TDBGrid1->EditActive()) {
        const ui::Column* s = TDBGrid1->Columns().Item(col);
        // In an unlocked cell with content an arrow key starts editing instead of leaving the
        // cell, Left with the cursor at the start, Right at the end: for "1250" that is position
        // 4. In other cells the key keeps its usual effect.
        if (s && !s->Locked() && !s->Text().isEmpty()) {
            TDBGrid1->setEditActive(true);
            TDBGrid1->setSelStart(KeyCode == ui::vbKeyLeft ? 0 : int(s->Text().size()));
            KeyCode = 0;
        }
    }
}

void Planzahlen::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        KeyCode = 0;
    } else if (KeyCode == ui::vbKeyEscape && !TDBGrid1->isAncestorOf(focusWidget())) {
        Command1[0]->setValue(true);
        KeyCode = 0;
    }
}

bool Planzahlen::eventFilter(QObject* obj, QEvent* e) {
    // The layout arranged the box: its check square is half its height.
    if (e->type() == QEvent::Resize && obj == VorhandeneWerte) KontrollquadratSetzen(VorhandeneWerte, VorhandeneWerte->height());
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // The cast relies on the filter being installed on widgets, as the constructor does.
            ui::FokusWeiter(static_cast<QWidget*>(obj));
            return true;
        }
    }
    return ui::Dialogfenster::eventFilter(obj, e);
}
