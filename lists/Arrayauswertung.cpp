/*
 * Computes a list row by row into an in-memory table and shows it in a grid that reads from that
 * table. AuswertungErmitteln picks an Auswertungsart by the list kind and calls it at fixed points
 * for columns, query, rows, closing and titles; the class itself keeps the table, the row count
 * and the connection to the filter row. A change in the filter row comes back through the
 * wrapper's signal and asks the window to select anew. Kontenauswertung and the functions at the
 * end hold what account lists share.
 */
#include "lists/Arrayauswertung.h"

#include <algorithm>
#include <tuple>

#include "core/Mandant.h"
#include "core/Optionen.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpaltenbreiten.h"
#include "framework/Suchbedingung.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/SchrittUebergehen.h"
#include "posting/Abfrage.h"
#include "posting/KontenSql.h"

namespace {

// The width the shares refer to while the grid has not been laid out yet.
constexpr double Vorgabebreite = 15000;
// The last column's nominal share; it is stretched over what is left.
constexpr double LetzterAnteil = 0.01;
constexpr double MindestanteilLetzte = 0.12;

// The rows read in one read transaction: the file is locked and checked
// once, not at every look-up of an account's values. Nothing waits on the
// user while it is open.
class Lesetransaktion {
public:
    // m_aktiv is set after BeginTrans has returned, so a failed start leaves the destructor
    // nothing to commit and the rows are read without a transaction.
    Lesetransaktion() {
        try {
            m_ws = AktiverMandant().Arbeitsbereich;
            m_ws.BeginTrans();
            m_aktiv = true;
        } catch (const vb::Fehler&) {
        }
    }
    // An exception leaving a destructor would end the program, so a failed commit is swallowed.
    ~Lesetransaktion() {
        if (!m_aktiv) return;
        try {
            m_ws.CommitTrans();
        } catch (const vb::Fehler&) {
        }
    }
    Lesetransaktion(const Lesetransaktion&) = delete;
    Lesetransaktion& operator=(const Lesetransaktion&) = delete;

private:
    dao::Workspace m_ws;
    bool m_aktiv = false;
};

}  // namespace

// Works because spalteAnlegen keeps the print name in DataField; a column made without one, such
// as the hidden Kontoart, goes by its caption.
QString Druckfeldname(const ui::Column& spalte) {
    return spalte.DataField().isEmpty() ? spalte.Caption() : spalte.DataField();
}

Arrayauswertung::Arrayauswertung(Listenauswahl& l, Auswertungsfenster& f, ui::TDBGrid& grid1, ui::Datensteuerung& daten1,
                                 ui::TDBGrid& grid2, QObject* parent)
    : QObject(parent), liste(l), fenster(f), TDBGrid1(grid1), Data1(daten1), TDBGrid2(grid2) {}

Arrayauswertung::~Arrayauswertung() {
    QObject::disconnect(m_verbindung);
    // the grid must not keep reading a table that goes
    if (m_tabelle && TDBGrid2.Array() == m_tabelle.get()) TDBGrid2.setArray(nullptr);
}

// Rows count from 1, so the new count is also the new row's index. The first row makes room for
// 16, the 17th for 32. spalten has to match the table's column count, since growing sets the upper
// column bound to spalten - 1.
long Arrayauswertung::zeileAnfuegen(long spalten) {
    ui::TabellenArray& a = tabelle();
    // room for many rows at a time; zeilenAbschliessen trims it
    if (m_zeilen + 1 > a.UpperBound(1)) a.ReDim(1, std::max(16L, 2 * m_zeilen), 0, spalten - 1, true);
    return ++m_zeilen;
}

// Cuts the spare rows, for example 20 filled out of 32, which the closing step and the grid would
// otherwise meet as blank lines.
void Arrayauswertung::zeilenAbschliessen() {
    ui::TabellenArray& a = tabelle();
    if (a.UpperBound(1) != m_zeilen) a.ReDim(1, m_zeilen, a.LowerBound(2), a.UpperBound(2), true);
}

ui::Column& Arrayauswertung::spalteAnlegen(const QString& titel, const QString& druckname, double anteil,
                                           int ausrichtung, bool rotNegativ) {
    ui::Column& s = TDBGrid2.Columns().Add(TDBGrid2.Columns().Count());
    s.setCaption(titel);
    s.setDataField(druckname);
    s.setWidth(m_breitenbasis * anteil);
    s.setAlignment(ausrichtung);
    s.setVisible(true);
    if (rotNegativ) {
        ui::Style rot;
        rot.Name = QStringLiteral("NegativRot");
        rot.ForeColor = QColor(255, 0, 0);
        s.AddRegexCellStyle(ui::dbgAllCells, rot, QStringLiteral("-"));
    }
    return s;
}

void Arrayauswertung::titelSetzen(int spalte, const QString& titel, const QString& druckname) {
    ui::Column* s = TDBGrid2.Columns().Item(spalte);
    if (!s) return;
    if (s->Caption() != titel) s->setCaption(titel);
    if (s->DataField() != druckname) s->setDataField(druckname);
}

// Stores the SQL name behind a shown column, such as Konten.KontoNr for Konto-Nr. The entry is
// made with the column's current DataField, so titelSetzen has to run first.
void Arrayauswertung::filterfeldSetzen(int spalte, const QString& feld) {
    ui::Column* s = TDBGrid2.Columns().Item(spalte);
    if (!s) return;
    if (s->DefaultValue() != feld) s->setDefaultValue(feld);
    SpaltenausdruckEintragen(TDBGrid2.LayoutName(), s->DataField(), feld);
}

void Arrayauswertung::spaltenAufbauen(Auswertungsart& art) {
    TDBGrid2.setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    auto neu = std::make_unique<ui::TabellenArray>();
    TDBGrid2.ClearFields();
    m_breitenbasis = TDBGrid2.Breite() > 0 ? TDBGrid2.Breite() : Vorgabebreite;
    art.spalten(*this);
    // The last column's 1 % stretched over the rest of the grid.
    vb::SchrittUebergehen([&] {
        const int n = TDBGrid2.Columns().Count();
        if (n == 0) return;
        double belegt = 0;
        for (int i = 0; i + 1 < n; ++i)
            if (TDBGrid2.Columns(i).Visible()) belegt += TDBGrid2.Columns(i).Width();
        const double rest = m_breitenbasis * (1 - 0.04) - belegt;  // room for the row selectors and the scroll bar
        // With the account lists' columns at the default width: 15000 * 0.96 = 14400, less 12000
        // taken by 0.10 + 0.28 + 3 * 0.14, leaves 2400, which beats the minimum of 1800. When the
        // other columns take too much, the minimum wins and the columns together may run wider
        // than the grid.
        TDBGrid2.Columns(n - 1).setWidth(std::max({m_breitenbasis * LetzterAnteil, rest, m_breitenbasis * MindestanteilLetzte}));
    });
    TDBGrid2.setColumnFooters(true);
    TDBGrid2.setFilterBar(art.filterzeile());
    TDBGrid2.setAllowUpdate(false);
    TDBGrid2.Styles().Add(QStringLiteral("Footing")).BackColor = QColor(255, 255, 0);
    TDBGrid2.setArray(neu.get());
    // The assignment destroys the former table, so it comes after the grid has been pointed at the
    // new one.
    m_tabelle = std::move(neu);
}

bool Arrayauswertung::abfrageOeffnen(dao::Recordset& rs) {
    vb::ErrObjekt err;
    vb::Versuchen(err, [&] { rs = BuchungsDatenbank().OpenRecordset(liste.Gesamtabfrage, dao::dbOpenDynaset, dao::dbReadOnly); });
    if (!err) return true;
    ui::MsgBox(QStringLiteral("Fehler beim Ermitteln der Daten!\rNr: ") + QString::number(err.Number) +
               QStringLiteral("\rBeschreibung: ") + err.Description + QStringLiteral("\r\r") + liste.Gesamtabfrage);
    return false;
}

void Arrayauswertung::tabelleLeeren(Auswertungsart& art) {
    // Print and export read the table: no rows of an earlier run under the new caption.
    m_zeilen = 0;
    vb::SchrittUebergehen([&] { art.tabelleEinrichten(*this); });
    vb::SchrittUebergehen([&] { art.abschluss(*this); });
}

void Arrayauswertung::kontenabfrage() {
    liste.Grundabfrage = QStringLiteral("SELECT * FROM Konten");
    QString arten;
    switch (fenster.Kontenartwahl()) {
    case 1: arten = QStringLiteral("'E'"); break;
    case 2: arten = QStringLiteral("'A'"); break;
    default:
        // No choice of kind means no condition, except that the forecast is held to the kinds A
        // and E.
        if (liste.Listenart == listenart::Prognose) arten = QStringLiteral("'A', 'E'");
        break;
    }
    liste.Auswahlbedingung = arten.isEmpty() ? QString() : QStringLiteral("(Kontoart IN(") + arten + QStringLiteral("))");

    QString vorlage = fenster.Suchvorlagenbedingung();
    if (!vorlage.trimmed().isEmpty()) {
        // Saved searches are shared by every station: only one plain condition over the accounts runs.
        std::vector<dao::FeldInfo> felder;
        vb::SchrittUebergehen([&] { felder = FeldlisteVon(BuchungsDatenbank().OpenRecordset(QStringLiteral("Konten"), dao::dbOpenTable)); });
        QString grund;
        // Starts as refused: an unreadable field list, a failed check and an exception alike leave
        // it false.
        bool gut = false;
        try {
            gut = !felder.empty() && dao::jet::BedingungPruefen(vorlage, felder, &grund);
        } catch (...) {
        }
        if (!gut) {
            fenster.SuchvorlageAbwaehlen();
            ui::MsgBox(QStringLiteral("Die gespeicherte Suchanfrage wird nicht ausgeführt, sie ist keine einfache "
                                      "Bedingung über die Konten!") +
                           (grund.isEmpty() ? QString() : QStringLiteral("\r\r") + grund),
                       ui::vbExclamation);
            vorlage.clear();
        }
    }
    BedingungAnfuegen(liste.Auswahlbedingung, vorlage);
    BedingungAnfuegen(liste.Auswahlbedingung, liste.Filterbedingung);
    BedingungAnfuegen(liste.Auswahlbedingung, liste.Suche.suchsql);
    vb::SchrittUebergehen([&] { fenster.NummernbereichAnfuegen(liste.Auswahlbedingung); });
    // The last field has no direction because AuswertungErmitteln appends Sortierrichtung; a
    // descending order thus turns the numbers within a kind, not the kinds.
    liste.Sortierfeld = QStringLiteral("Konten.Kontoart ASC, Konten.KontoNr");
}

// Disconnecting first keeps repeated calls from stacking connections, which would run the slot
// several times for one signal.
void Arrayauswertung::verbinden(bool an) {
    QObject::disconnect(m_verbindung);
    m_verbunden = an;
    if (an)
        m_verbindung = connect(&m_wrapper, &clsGridArray::GridNeuSelektieren, this,
                               &Arrayauswertung::GridNeuSelektArray_GridNeuSelektieren);
}

// FilterzeileAktiv holds during DatenSelektieren: a run of AuswertungErmitteln inside that call
// keeps the filter texts and puts the cursor back into FilterSpalte. A later run counts as a fresh
// selection and clears them.
void Arrayauswertung::GridNeuSelektArray_GridNeuSelektieren() {
    liste.Filterbedingung = m_wrapper.FilterSuchText();
    liste.FilterSpalte = TDBGrid2.Col();
    liste.FilterzeileAktiv = true;
    vb::SchrittUebergehen([&] { fenster.DatenSelektieren(); });
    liste.FilterzeileAktiv = false;
}

// An unknown Listenart leaves art empty: query, rows and captions are then skipped and the grid is
// bound to whatever table there is.
void Arrayauswertung::AuswertungErmitteln() {
    std::unique_ptr<Auswertungsart> art;
    switch (liste.Listenart) {
    case listenart::Budget: art = Budgetauswertung(); break;
    case listenart::Prognose: art = Prognoseauswertung(); break;
    case listenart::Dauerbuchungen: art = Dauerbuchungsliste(); break;
    default: break;
    }
    MandantZustand& m = AktiverMandant();

    // 1. The bound side holds a harmless one-row result while the array grid is in use.
    if (!liste.FensterBereit) {
        vb::SchrittUebergehen([&] {
            TDBGrid1.ClearFields();
            Data1.Database = m.MandantDatenbank;
            Data1.RecordSource = QStringLiteral("SELECT * FROM Mandant WHERE MandantNr = ") + QString::number(m.AktiveMandantNr);
            Data1.RecordsetType = dao::dbOpenDynaset;
            Data1.ReadOnly = true;
            Data1.setRecordset(m.MandantDatenbank.OpenRecordset(Data1.RecordSource, dao::dbOpenDynaset, dao::dbReadOnly));
            if (TDBGrid1.datensteuerung() != &Data1) TDBGrid1.setDataSource(&Data1);
        });
    }
    // 2. Only a re-selection from the filter row keeps its texts.
    if (!liste.FilterzeileAktiv) vb::SchrittUebergehen([&] { GridSpaltenLeeren(liste.Filterbedingung, TDBGrid2); });
    if (art) vb::SchrittUebergehen([&] { art->vorbereiten(*this); });
    // 5. The columns anew, or the ones there are.
    if (art && (!liste.FensterBereit || liste.ArrayNeuAufbauen || !m_tabelle)) vb::SchrittUebergehen([&] { spaltenAufbauen(*art); });
    // Reached without a table when no art was chosen or the set-up did not get to its end; the
    // steps below need one.
    if (!m_tabelle) m_tabelle = std::make_unique<ui::TabellenArray>();

    if (art) {
        // 6., 7. The query.
        vb::SchrittUebergehen([&] { art->abfrage(*this); });
        QString sql = liste.Grundabfrage;
        if (!liste.Auswahlbedingung.isEmpty()) sql += QStringLiteral(" WHERE (") + liste.Auswahlbedingung + u')';
        // Gruppierung and Pivotteil are appended without a blank, so they must bring their own;
        // PIVOT has to stand last in a Jet crosstab query.
        if (!liste.Gruppierung.isEmpty()) sql += liste.Gruppierung;
        if (!liste.Sortierfeld.isEmpty()) sql += QStringLiteral(" ORDER BY ") + liste.Sortierfeld + u' ' + liste.Sortierrichtung;
        if (!liste.Pivotteil.isEmpty()) sql += liste.Pivotteil;
        liste.Gesamtabfrage = sql;

        // 8. to 12.
        dao::Recordset rs;
        m_zeilen = 0;
        if (abfrageOeffnen(rs)) {
            vb::SchrittUebergehen([&] { art->tabelleEinrichten(*this); });
            vb::SchrittUebergehen([&] {
                // Lives to the end of this block, so the transaction is over before the trimming
                // and closing steps begin.
                Lesetransaktion lesen;
                for (; !rs.Eof(); rs.MoveNext()) vb::SchrittUebergehen([&] { art->zeile(*this, rs); });
            });
            vb::SchrittUebergehen([&] { zeilenAbschliessen(); });
            vb::SchrittUebergehen([&] { art->abschluss(*this); });
        } else {
            tabelleLeeren(*art);
        }
        vb::SchrittUebergehen([&] {
            if (rs.istOffen()) rs.Close();
        });
    }

    // 13. The grid reads the table once.
    vb::SchrittUebergehen([&] {
        // A table object that stays the same has new contents, so the grid needs a ReBind to read
        // them.
        if (TDBGrid2.Array() != m_tabelle.get()) TDBGrid2.setArray(m_tabelle.get());
        else TDBGrid2.ReBind();
        TDBGrid2.setAppearance(Optionen().Tabellen3dAnzeige ? ui::dbg3D : ui::dbgFlat);
    });

    if (art) {
        // 14. Captions and the wrapper.
        const QString titel = art->titel(*this);
        vb::SchrittUebergehen([&] { TDBGrid2.setCaption(titel); });
        vb::SchrittUebergehen([&] { fenster.FenstertitelSetzen(titel); });
        vb::SchrittUebergehen([&] { fenster.BefehlsleisteNeuZeichnen(); });
        vb::SchrittUebergehen([&] { art->wrapper(*this, titel); });
        // 15. The filter row recomputes the list; a re-selection from it goes on where the user types.
        if (art->filterzeile()) {
            // In a re-selection the signal that led here is still being handled and its connection
            // stands, so it is left alone.
            if (!liste.FilterzeileAktiv) {
                verbinden(true);
            } else {
                vb::SchrittUebergehen([&] {
                    TDBGrid2.setCol(liste.FilterSpalte);
                    TDBGrid2.setFilterActive(true);
                });
            }
        } else {
            verbinden(false);
        }
    }
    liste.ArrayNeuAufbauen = false;
}

// Puts the months in order: 9 to 3 becomes 3 to 9.
std::pair<int16_t, int16_t> Monatsbereich(const Listenauswahl& liste) {
    return {std::min(liste.VonMonat, liste.BisMonat), std::max(liste.VonMonat, liste.BisMonat)};
}

// Makes columns 0 to 6. The hidden first one carries the row's Kontoart; 3 to 6 are left without
// captions here, so the list has to set them, for which titelSetzen is there.
void Kontenauswertung::spalten(Arrayauswertung& a) {
    a.spalteAnlegen(QStringLiteral("Kontoart"), QString(), 0, ui::dbgLeft, false).setVisible(false);
    a.spalteAnlegen(QStringLiteral("KontoNr"), QStringLiteral("Konto-Nr"), 0.10, ui::dbgLeft, false);
    a.spalteAnlegen(QStringLiteral("Bezeichnung"), QStringLiteral("Bezeichnung"), 0.28, ui::dbgLeft, false);
    for (int i = 3; i <= 5; ++i) a.spalteAnlegen(QString(), QString(), 0.14, ui::dbgRight, true);
    a.spalteAnlegen(QString(), QString(), LetzterAnteil, ui::dbgRight, true);
}

// Lays the table out for a run and reads the settings its rows go by. A prozentSpalte outside 3 to
// 6 leaves the four amount columns in the same format.
void Kontenauswertung::kontentabelle(Arrayauswertung& a, int prozentSpalte) {
    ui::TabellenArray& t = a.tabelle();
    // Upper bound 0 below lower bound 1 means no rows; zeileAnfuegen grows the table from here.
    t.ReDim(1, 0, 0, 6);
    for (long c = 0; c <= 2; ++c) t.SetDefaultColumnType(c, ui::XTYPE_DEFAULT);
    for (long c = 3; c <= 6; ++c) t.SetDefaultColumnType(c, ui::XTYPE_CURRENCY);
    a.titelSetzen(1, QStringLiteral("KontoNr"), QStringLiteral("Konto-Nr"));
    a.titelSetzen(2, QStringLiteral("Bezeichnung"), QStringLiteral("Bezeichnung"));
    a.filterfeldSetzen(1, QStringLiteral("Konten.KontoNr"));
    a.filterfeldSetzen(2, QStringLiteral("Bezeichnung"));
    const auto& f = AktiverMandant().Zahlenformate;
    for (int c = 3; c <= 6; ++c)
        if (ui::Column* s = a.TDBGrid2.Columns().Item(c)) s->setNumberFormat(c == prozentSpalte ? f[3] : f[2]);
    std::tie(m_von, m_bis) = Monatsbereich(a.liste);
    m_ohneNull = a.fenster.OhneNullkonten();
}

// Fills columns 0 to 2 and returns the row, so that the caller can set the amounts in 3 to 6; the
// 7 matches the layout of kontentabelle.
long Kontenzeile(Arrayauswertung& a, const dao::Recordset& rs) {
    const long z = a.zeileAnfuegen(7);
    ui::TabellenArray& t = a.tabelle();
    t.SetValue(z, 0, rs.Wert(QStringLiteral("Kontoart")));
    t.SetValue(z, 1, rs.Wert(QStringLiteral("KontoNr")));
    t.SetValue(z, 2, rs.Wert(QStringLiteral("Bezeichnung")));
    return z;
}

QString Prozentfuss(const ui::Column& spalte, double wert) {
    return vb::Format(vb::Variant(wert), spalte.NumberFormat());
}

// Null and empty cells are passed over: 100, Null and -30 give 70. A table without rows gives 0,
// as the loop from 1 to 0 does not run.
vb::Currency Spaltensumme(const ui::TabellenArray& t, long spalte) {
    vb::Currency s;
    for (long z = t.LowerBound(1); z <= t.UpperBound(1); ++z) {
        const vb::Variant* w = t.Zelle(z, spalte);
        if (w && !w->istNull() && !w->istEmpty()) s += vb::CCur(*w);
    }
    return s;
}
