// The invoice lines: the grid's columns, the lines of the current invoice,
// the pricing of a line, the totals, inserting, moving and renumbering, and
// the exchange rate of the invoice currency.

#include <QApplication>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Waehrung.h"
#include "framework/Eingabefelder.h"
#include "framework/GridSpaltenbreiten.h"
#include "invoicing/Positionspreise.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Rohsql.h"
#include "posting/UStKuerzel.h"

namespace {

// The order is fixed: gross unit, gross total, net unit, net total. zeileLesen and
// PositionBerechnen go by these indexes, the price editors follow them shifted by one, and
// ArtikelÜbernehmen picks index 0 or 2 for the unit price.
const QString kPreisspalten[] = {QStringLiteral("EinzelpreisBrutto"), QStringLiteral("GesamtpreisBrutto"),
                                 QStringLiteral("EinzelpreisNetto"), QStringLiteral("GesamtpreisNetto")};

// Gives an empty Variant when the grid lacks the column or the cell can't be read, so callers need
// to handle just one kind of "nothing there".
vb::Variant zelle(ui::TDBGrid* g, const QString& feld) {
    ui::Column* c = g->Columns().Item(feld);
    if (!c) return {};
    vb::Variant v;
    vb::FehlerUebergehen([&] { v = c->Value(); });
    return v;
}

void zelleSetzen(ui::TDBGrid* g, const QString& feld, const vb::Variant& wert) {
    ui::Column* c = g->Columns().Item(feld);
    if (!c) return;
    // Empty text goes into the cell as Null, so a cleared price is a missing value and not an
    // empty string.
    const vb::Variant w = wert.istText() && wert.textWert().isEmpty() ? vb::Variant::Null() : wert;
    vb::FehlerUebergehen([&] { c->setValue(w); });
}

Preisstellen preisstellen() {
    // Format 0 is the one the total columns get in PositionenEinrichten and format 6 the one of
    // the unit prices, so prices are computed to the places the grid shows.
    const MandantZustand& m = AktiverMandant();
    return {FormatNachkommastellen(m.Zahlenformate[0]), FormatNachkommastellen(m.Zahlenformate[6])};
}

// The VAT rate of a line's code cell; 0 for none or an unknown code.
vb::Currency prozentVon(const vb::Variant& code) {
    // Stays 0 when the code is blank or can't be converted, which leads to the rate 0 below.
    int16_t nr = 0;
    vb::FehlerUebergehen([&] {
        if (!code.istNull() && !code.istEmpty() && !(code.istText() && code.textWert().trimmed().isEmpty())) nr = vb::CInt(code);
    });
    // Codes of 0 or less are not looked up; of several entries with the same number the first one
    // counts.
    if (nr > 0)
        for (const UStKuerzelEintrag& e : AktiverMandant().UStKuerzelListe)
            if (e.Nr == nr) return e.UStProzent;
    return {};
}

// The current line's price cells; the cell of feld (when given) as neu.
Positionszeile zeileLesen(ui::TDBGrid* g, const QString& feld = {}, const vb::Variant& neu = {}) {
    // Lets a caller price a line with a value that is still pending: the named column, compared
    // without regard to case, yields neu, the others their cells. With an empty feld the whole
    // line comes from the grid.
    const auto wert = [&](const QString& f) { return !feld.isEmpty() && f.compare(feld, Qt::CaseInsensitive) == 0 ? neu : zelle(g, f); };
    Positionszeile z;
    z.Menge = wert(QStringLiteral("Menge"));
    z.EinzelpreisBrutto = wert(kPreisspalten[0]);
    z.GesamtpreisBrutto = wert(kPreisspalten[1]);
    z.EinzelpreisNetto = wert(kPreisspalten[2]);
    z.GesamtpreisNetto = wert(kPreisspalten[3]);
    return z;
}

// The row for a new line lies behind the stored ones: with 3 lines these are rows 0 to 2, and row
// 3 is new. A negative row means no current row and doesn't count as new.
bool istNeueZeile(ui::TDBGrid* g) { return g->AktuelleZeile() >= 0 && g->AktuelleZeile() >= g->Zeilenzahl(); }

// A converted price, rounded to at most four places.
vb::Currency preisRunden(double wert, int nachkomma) {
    // The clamp matches the four decimal places a Currency can hold; a format with more places
    // would otherwise ask for digits the type can't keep.
    return BetragRundenNachkomma(vb::Variant(wert), static_cast<int16_t>(std::clamp(nachkomma, 0, 4)));
}

}  // namespace

// --- set-up -------------------------------------------------------------------

void Rechnung::PositionenEinrichten() {
    ui::TDBGrid& g = *TDBGrid1;
    const MandantZustand& m = AktiverMandant();
    // Columns are taken from the source just once, so a second call adjusts the existing columns
    // instead of building them anew.
    if (g.Columns().Count() == 0) g.SpaltenAusQuelle();
    // 1
    const double W = std::max(1.0, g.Breite());
    ui::Style rot;
    rot.ForeColor = QColor(255, 0, 0);
    // 2
    const QStringList sichtbar = {QStringLiteral("Zeile"), QStringLiteral("ArtikelNr"), QStringLiteral("Text"),
                                  QStringLiteral("Menge"), QStringLiteral("Mengeneinheit"), QStringLiteral("UStKuerzel"),
                                  QStringLiteral("EinzelpreisBrutto"), QStringLiteral("GesamtpreisBrutto")};
    const dao::Recordset rs = Data2->Recordset();
    for (int i = 0; i < g.Columns().Count(); ++i) {
        ui::Column& c = g.Columns(i);
        // The net price columns start hidden; SSDBOptSet1_Click swaps them with the gross ones
        // according to the price mode.
        c.setVisible(sichtbar.contains(c.DataField(), Qt::CaseInsensitive));
        // Errors are caught per column, so a column without a matching field doesn't stop the
        // set-up of the others.
        vb::FehlerUebergehen([&] {
            if (rs.istOffen()) {
                const dao::Field f = rs.Fields(c.DataField());
                // Limits typing in a text column to the size of its field, so a text too long for
                // the table can't be entered in the first place.
                if (f.Type() == dao::dbText) c.setDataWidth(int(f.Size()));
            }
        });
    }
    // 3
    struct Spalte {
        const char* feld;
        const char* titel;
        // Percent of the grid's width. The eight columns visible in one price mode add up to 5 + 8
        // + 28 + 9 + 10 + 7 + 13 + 15 = 95, in net as in gross mode, so a new width should be
        // balanced against the others.
        double anteil;
        // From 0 up, an index into Zahlenformate, which is also handed to the column's number
        // editor.
        int format;  // -1 none, -2 "###"
        // Index into TDBGridNumber1: 0 is the quantity, 1 to 4 are the prices in the order of
        // kPreisspalten.
        int editor;  // -1 none
        // Index into TDBDropDown1: 0 is the article list, 1 the VAT codes.
        int liste;   // -1 none
    };
    const Spalte spalten[] = {
        {"Zeile", nullptr, 5, -1, -1, -1},
        {"ArtikelNr", nullptr, 8, -1, -1, 0},
        {"Text", nullptr, 28, -1, -1, -1},
        {"Menge", nullptr, 9, 7, 0, -1},
        {"Mengeneinheit", "ME", 10, -1, -1, -1},
        {"UStKuerzel", "USt", 7, -2, -1, 1},
        {"EinzelpreisBrutto", "Einzelbrutto", 13, 6, 1, -1},
        {"GesamtpreisBrutto", "Gesamtbrutto", 15, 0, 2, -1},
        {"EinzelpreisNetto", "Einzelnetto", 13, 6, 3, -1},
        {"GesamtpreisNetto", "Gesamtnetto", 15, 0, 4, -1},
    };
    // One entry per row of spalten. The net prices share positions 6 and 7 with the gross prices,
    // since one pair is hidden while the other shows.
    const int ordnung[] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7};
    int n = 0;
    for (const Spalte& s : spalten) {
        // Counted up before the test for a missing column, so a column that isn't there doesn't
        // shift the positions of those after it.
        const int pos = ordnung[n++];
        ui::Column* c = g.Columns().Item(QString::fromUtf8(s.feld));
        if (!c) continue;
        vb::FehlerUebergehen([&] {
            c->setOrder(pos);
            c->setWidth(W * s.anteil / 100.0);
            if (s.titel) c->setCaption(QString::fromUtf8(s.titel));
            if (s.format >= 0) c->setNumberFormat(m.Zahlenformate[static_cast<size_t>(s.format)]);
            if (s.format == -2) c->setNumberFormat(QStringLiteral("###"));
            if (s.editor >= 0) {
                ui::Zahlenfeld* z = TDBGridNumber1[static_cast<size_t>(s.editor)];
                // The editor gets the same format as its column, so a value looks the same while
                // it is edited and afterwards.
                ZahlenfeldEinrichten(z, static_cast<int16_t>(s.format), false);
                c->setEditor(z);
            }
            if (s.liste >= 0) TDBDropDown1[static_cast<size_t>(s.liste)]->Anhaengen(&g, c->ColIndex());
            if (s.format == 0 || s.format == 6) {
                c->setConvertEmptyCell(true);
                // A minus sign in the displayed text turns the cell red, so this works on the
                // formatted value and needs a format that writes negative amounts with "-".
                c->AddRegexCellStyle(ui::dbgAllCells, rot, QStringLiteral("-"));
                c->setAlignment(ui::dbgRight);
            }
            if (s.format == 7) c->setAlignment(ui::dbgRight);
        });
    }
    // Line numbers are given by TDBGrid1_BeforeUpdate, ZeileEinfügen and ZeilenNummerieren; typing
    // one could break the sequence or the unique key.
    if (ui::Column* z = g.Columns().Item(QStringLiteral("Zeile"))) {
        z->setLocked(true);
        z->setAllowFocus(false);
    }
    // 4
    vb::FehlerUebergehen([&] { GridEinstellungAnwenden(g, Spaltenbreiten, true); });
    // 5
    const QString hoehe = IniLesen({}, QStringLiteral("Rechnungsmaske"), QStringLiteral("Zeilenhöhe"), QString());
    // A missing, unreadable, zero or negative height leaves the grid's own row height in place.
    if (!hoehe.trimmed().isEmpty()) {
        double d = 0;
        if (vb::TextAlsZahl(hoehe.trimmed(), d) && d > 0) g.setRowHeight(d);
    }
}

// --- the lines of the current invoice -----------------------------------------

void Rechnung::PositionenLaden() {
    // Code that swaps recordsets switches EreignisseAktiv off, so that a reposition it causes
    // doesn't load the lines again halfway through.
    if (!EreignisseAktiv || !HatRechnungen()) return;
    vb::FehlerUebergehen([&] {
        const vb::Variant nr = Data1->Recordset().Wert(QStringLiteral("RgNr"));
        // Leaves just this block: the option handlers and the refresh below still run for an
        // invoice without a number.
        if (nr.istNull() || nr.istEmpty()) return;
        dao::Database db = Mandantdatenbank();
        Data2->Database = db;
        // The order by Zeile matters beyond the display: renumbering, inserting and moving rely on
        // the rows coming in this sequence. zeilenTransaktion opens the same RecordSource again
        // after each step.
        Data2->RecordSource = QStringLiteral("SELECT * FROM Vorgangszeilen WHERE RgNr = ") + QString::number(vb::CLng(nr)) +
                              QStringLiteral(" ORDER By Zeile");
        Data2->RecordsetType = dao::dbOpenDynaset;
        Data2->ReadOnly = false;
        // Keeps the columns as set up; without it the new recordset could make the grid rebuild
        // them and lose widths, formats and editors.
        TDBGrid1->HoldFields();
        Data2->setRecordset(db.OpenRecordset(Data2->RecordSource, dao::dbOpenDynaset));
    });
    // The handlers are called directly to bring the form in line with the loaded invoice: 1 shows
    // the price columns of its mode, 0 sets the caption and account for its kind of payment.
    SSDBOptSet1_Click(1);
    SSDBOptSet1_Click(0);
    vb::FehlerUebergehen([&] { TDBGrid1->Refresh(); });
}

void Rechnung::Data1_Reposition() {
    if (!EreignisseAktiv) return;
    PositionenLaden();
    // Field 1 (gross less net) and field 4 (change) are derived, so they are computed again for
    // the invoice now shown.
    TDBNumber1_Change(0);
    TDBNumber1_Change(3);
}

// --- pricing and sums -----------------------------------------------------------

void Rechnung::PositionBerechnen() {
    // Writing a cell can raise the column events again. Those handlers return while m_berechnung
    // is set, and so does this method, so one pricing doesn't start another.
    if (m_berechnung) return;
    m_berechnung = true;
    ui::TDBGrid* g = TDBGrid1;
    vb::FehlerUebergehen([&] {
        const bool brutto = !(SSDBOptSet1[1]->Value() == 1);
        Positionszeile z = zeileLesen(g);
        const vb::Currency prozent = prozentVon(zelle(g, QStringLiteral("UStKuerzel")));
        const Positionszeile vorher = z;
        // Runs on a copy of the cells. If it throws, the block ends before the first cell is
        // written and the line keeps its old prices.
        PositionPreisen(z, brutto, prozent, preisstellen());
        // Makes values comparable whatever their type: Null, empty and "" all become an empty
        // string, while a Double 12.5 and a Currency 12.5 give the same text. An empty cell and a
        // 0 still differ.
        const auto abdruck = [](const vb::Variant& v) {
            if (v.istNull() || v.istEmpty() || (v.istText() && v.textWert().isEmpty())) return QString();
            return Zellbetrag(v).toInvariantString();
        };
        const auto schreiben = [&](const QString& feld, const vb::Variant& neu, const vb::Variant& alt) {
            // Writing just the differences keeps an unchanged line from being marked as changed;
            // the Esc handling in TDBGrid1_KeyDown checks DataChanged after the pricing to decide
            // whether to store.
            if (abdruck(neu) != abdruck(alt)) zelleSetzen(g, feld, neu);
        };
        schreiben(kPreisspalten[0], z.EinzelpreisBrutto, vorher.EinzelpreisBrutto);
        schreiben(kPreisspalten[1], z.GesamtpreisBrutto, vorher.GesamtpreisBrutto);
        schreiben(kPreisspalten[2], z.EinzelpreisNetto, vorher.EinzelpreisNetto);
        schreiben(kPreisspalten[3], z.GesamtpreisNetto, vorher.GesamtpreisNetto);
        // 9: an open editor shows the new value
        const vb::Variant werte[] = {z.EinzelpreisBrutto, z.GesamtpreisBrutto, z.EinzelpreisNetto, z.GesamtpreisNetto};
        // The values stand in the order of kPreisspalten, and editor 0 belongs to the quantity,
        // hence i + 1.
        for (size_t i = 0; i < 4; ++i) {
            const vb::Variant& w = werte[i];
            TDBGridNumber1[i + 1]->setValue(w.istText() ? vb::Variant::Null() : w);
        }
    });
    // Cleared after the block and not inside it, so an error while pricing can't leave the events
    // blocked for good.
    m_berechnung = false;
    vb::Variant zeile = zelle(g, QStringLiteral("Zeile"));
    // A line not stored yet has no row to be replaced in the sum; RechnungSummieren adds its cells
    // separately.
    if (istNeueZeile(g)) zeile = vb::Variant();
    RechnungSummieren(zeile, false);
}

// Trial run for a value not yet accepted: prices a copy of the line with neu in place of the cell
// and adds up the invoice. The grid stays untouched, and a vb::Fehler on the way means the value
// must be refused.
bool Rechnung::PositionRechenbar(const QString& feld, const vb::Variant& neu) {
    ui::TDBGrid* g = TDBGrid1;
    Positionszeile z = zeileLesen(g, feld, neu);
    const bool codeNeu = feld.compare(QStringLiteral("UStKuerzel"), Qt::CaseInsensitive) == 0;
    // A new VAT code is still pending, so the rate has to come from neu; the cell holds the old
    // code.
    const vb::Currency prozent = prozentVon(codeNeu ? neu : zelle(g, QStringLiteral("UStKuerzel")));
    try {
        PositionPreisen(z, !(SSDBOptSet1[1]->Value() == 1), prozent, preisstellen());
        // The invoice's totals with this line must fit as well.
        vb::Currency netto = Zellbetrag(z.GesamtpreisNetto), brutto = Zellbetrag(z.GesamtpreisBrutto);
        // Empty for a new line, so that all stored lines count in addition to it.
        const vb::Variant diese = istNeueZeile(g) ? vb::Variant() : zelle(g, QStringLiteral("Zeile"));
        dao::Recordset rs = Data2->Recordset();
        if (rs.istOffen()) {
            // A clone has its own position, so walking through it doesn't move the grid's current
            // row.
            dao::Recordset k = rs.Clone();
            if (!(k.Bof() && k.Eof())) k.MoveFirst();
            for (; !k.Bof() && !k.Eof(); k.MoveNext()) {
                const vb::Variant nr = k.Wert(QStringLiteral("Zeile"));
                const bool gleich = !diese.istNull() && !diese.istEmpty() && !nr.istNull() && vb::CInt(nr) == vb::CInt(diese);
                // The stored version of the line being edited is left out, since its new totals
                // are in the sum already. With stored lines of 100 and 50, where the 50 is to
                // become 70, the check covers 70 + 100 = 170, not 220.
                if (gleich) continue;
                netto += Zellbetrag(k.Wert(QStringLiteral("GesamtpreisNetto")));
                brutto += Zellbetrag(k.Wert(QStringLiteral("GesamtpreisBrutto")));
            }
            k.Close();
        }
        return true;
    } catch (const vb::Fehler&) {
        return false;
    }
}

void Rechnung::RechnungSummieren(const vb::Variant& Zeile, bool Nummerieren) {
    if (!PositionenOffen()) return;
    ui::TDBGrid* g = TDBGrid1;
    vb::Currency netto, brutto;
    // An empty Zeile means that no row is being edited, so the stored values are used throughout.
    const bool leer = Zeile.istNull() || Zeile.istEmpty();
    int16_t aktuell = 0;
    if (!leer) vb::FehlerUebergehen([&] { aktuell = vb::CInt(Zeile); });
    bool summiert = true;
    vb::FehlerUebergehen([&] {
        // Becomes true again only when the walk has reached its end. After an error halfway the
        // partial sum is thrown away and the total fields keep their values.
        summiert = false;
        dao::Recordset rs = Data2->Recordset();
        if (!rs.istOffen()) {
            // No open recordset counts as an invoice without lines, so the totals are set and not
            // left at old values.
            summiert = true;
            return;
        }
        dao::Recordset k = rs.Clone();
        if (!(k.Bof() && k.Eof())) {
            k.MoveFirst();
            while (!k.Eof()) {
                const vb::Variant z = k.Wert(QStringLiteral("Zeile"));
                const bool diese = !leer && !z.istNull() && vb::CInt(z) == aktuell;
                const vb::Variant n = diese ? zelle(g, QStringLiteral("GesamtpreisNetto")) : k.Wert(QStringLiteral("GesamtpreisNetto"));
                const vb::Variant b = diese ? zelle(g, QStringLiteral("GesamtpreisBrutto")) : k.Wert(QStringLiteral("GesamtpreisBrutto"));
                netto += Zellbetrag(n);
                brutto += Zellbetrag(b);
                k.MoveNext();
            }
        }
        k.Close();
        summiert = true;
    });
    // The grid's current cells count once more only for a row not stored yet.
    if (istNeueZeile(g) && g->DataChanged()) {
        netto += Zellbetrag(zelle(g, QStringLiteral("GesamtpreisNetto")));
        brutto += Zellbetrag(zelle(g, QStringLiteral("GesamtpreisBrutto")));
    }
    // Comes after the summing, which finds the current line by its old number, and replaces the
    // recordset of Data2.
    if (Nummerieren) zeilenTransaktion([](dao::Recordset& k) { ZeilenNummerieren(k); });
    if (summiert) {
        TDBNumber1[0]->setValue(vb::Variant(netto));
        // Values set by code are marked as changed explicitly, so that they count as edits of the
        // invoice record.
        TDBNumber1[0]->setDataChanged(true);
        TDBNumber1[2]->setValue(vb::Variant(brutto));
        TDBNumber1[2]->setDataChanged(true);
        // Brings the derived VAT amount and change in line with the two new totals.
        TDBNumber1_Change(0);
    }
    if (Nummerieren) vb::FehlerUebergehen([&] { g->Refresh(); });
}

// --- one transaction per step over the lines ---------------------------------------

void ZeilenNummerieren(dao::Recordset& k) {
    // Two passes keep the key unique at every step.
    std::vector<std::pair<dao::Lesezeichen, int16_t>> zeilen;
    // Bookmarks and old numbers are collected before the first write, so changing the key can't
    // disturb the walk through the rows.
    if (!(k.Bof() && k.Eof())) {
        k.MoveFirst();
        while (!k.Eof()) {
            zeilen.emplace_back(k.Bookmark(), vb::CInt(k.Wert(QStringLiteral("Zeile"))));
            k.MoveNext();
        }
    }
    int schreiben = 0;
    const auto setzen = [&](const dao::Lesezeichen& lz, int16_t wert) {
        k.SetBookmark(lz);
        // The hook, when set, gets the running number of each write just before it happens. A
        // vb::Fehler it throws ends the step like a failed write, and zeilenTransaktion handles
        // it.
        if (RechnungZeilenSchreibprobe) RechnungZeilenSchreibprobe(++schreiben);
        k.Edit();
        k.SetzeWert(QStringLiteral("Zeile"), vb::Variant(wert));
        k.Update();
    };
    // With the numbers 1, 3, 4 the targets are 1, 2, 3: the first pass writes -2 and -3, the
    // second 2 and 3. Rows already right are skipped in both passes. The negative numbers keep
    // clear of the positive ones still in use.
    for (size_t i = 0; i < zeilen.size(); ++i)
        if (zeilen[i].second != int16_t(i + 1)) setzen(zeilen[i].first, int16_t(-int16_t(i + 1)));
    for (size_t i = 0; i < zeilen.size(); ++i)
        if (zeilen[i].second != int16_t(i + 1)) setzen(zeilen[i].first, int16_t(i + 1));
}

bool Rechnung::ZeilenLoeschen(const std::vector<dao::Lesezeichen>& zeilen) {
    if (!PositionenOffen() || zeilen.empty()) return false;
    // Throws away a half-typed line first, so the grid doesn't try to store it while rows are
    // being deleted beneath it.
    vb::FehlerUebergehen([&] { TDBGrid1->CancelUpdate(); });
    // Keeps the event handlers out: TDBGrid1_AfterDelete would otherwise number and sum for itself
    // in the middle of the step.
    EreignisseAktiv = false;
    const bool ok = zeilenTransaktion([&](dao::Recordset& k) {
        int schreiben = 0;
        for (const dao::Lesezeichen& lz : zeilen) {
            k.SetBookmark(lz);
            if (RechnungZeilenSchreibprobe) RechnungZeilenSchreibprobe(++schreiben);
            k.Delete();
        }
        // Drops the deleted rows from the clone, since ZeilenNummerieren walks all rows and must
        // meet just the remaining ones.
        k.Requery();
        ZeilenNummerieren(k);
    });
    EreignisseAktiv = true;
    TDBGrid1->SelBookmarks().Clear();
    if (!ok) return false;
    // The kept prices are keyed by line number, and after renumbering a number can belong to
    // another line. The next currency change then converts the shown prices back instead.
    m_hauptpreise.clear();
    PositionenGeaendert = true;
    RechnungSummieren(vb::Variant(), false);
    return true;
}

void Rechnung::zeilenFehler(const vb::Fehler& e) {
    Meldung(QStringLiteral("Fehler beim Speichern der Einzelzeile!\r\rNr: ") + QString::number(e.Nummer()) +
                QStringLiteral("\rBeschreibung: ") + e.Beschreibung(),
            knopf::vbInformation, Caption());
}

// Runs schritt on a clone inside one transaction, so its writes take effect together or not at
// all. A vb::Fehler is reported here and gives false; without an open recordset the result is
// false with no message.
bool Rechnung::zeilenTransaktion(const std::function<void(dao::Recordset&)>& schritt) {
    dao::Recordset rs = Data2->Recordset();
    if (!rs.istOffen()) return false;
    bool ok = false;
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        dao::Recordset k = rs.Clone();
        schritt(k);
        k.Close();
        // Reached only when schritt ran through; an exception leaves the scope of t without it.
        t.Festschreiben();
        ok = true;
    } catch (const vb::Fehler& e) {
        zeilenFehler(e);
    }
    // The lines as stored now (after a failure: as before).
    vb::FehlerUebergehen([&] {
        // The recordset is replaced after success and failure alike. Callers must fetch
        // Data2->Recordset() again afterwards and not go on using recordsets or bookmarks from
        // before.
        TDBGrid1->HoldFields();
        Data2->setRecordset(Mandantdatenbank().OpenRecordset(Data2->RecordSource, dao::dbOpenDynaset));
    });
    return ok;
}

bool Rechnung::ZeileEinfügen(int16_t Zeile) {
    if (!PositionenOffen()) return false;
    vb::Variant nr;
    vb::FehlerUebergehen([&] { nr = RgNr->Value(); });
    // The field on the form comes first; the record serves when the field is empty. Without a
    // number the line would belong to no invoice, so nothing is inserted.
    if (nr.istNull() || nr.istEmpty()) vb::FehlerUebergehen([&] { nr = Data1->Recordset().Wert(QStringLiteral("RgNr")); });
    if (nr.istNull() || nr.istEmpty()) return false;
    vb::FehlerUebergehen([&] {
        // A pending edit has to be stored first, because the step replaces the grid's recordset.
        if (TDBGrid1->DataChanged()) TDBGrid1->Update();
    });
    const bool ok = zeilenTransaktion([&](dao::Recordset& k) {
        int schreiben = 0;
        if (!(k.Bof() && k.Eof())) {
            k.MoveLast();
            while (!k.Bof()) {
                const int16_t z = vb::CInt(k.Wert(QStringLiteral("Zeile")));
                if (z >= Zeile) {
                    if (RechnungZeilenSchreibprobe) RechnungZeilenSchreibprobe(++schreiben);
                    k.Edit();
                    k.SetzeWert(QStringLiteral("Zeile"), vb::Variant(int16_t(z + 1)));
                    k.Update();
                }
                k.MovePrevious();
            }
        }
        if (RechnungZeilenSchreibprobe) RechnungZeilenSchreibprobe(++schreiben);
        k.AddNew();
        k.SetzeWert(QStringLiteral("Zeile"), vb::Variant(Zeile));
        k.SetzeWert(QStringLiteral("RgNr"), vb::Variant(vb::CLng(nr)));
        k.Update();
    });
    if (!ok) return false;
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = Data2->Recordset();
        // Searched in a clone, so the grid moves once, straight to the new line, and stays put if
        // the line isn't found.
        dao::Recordset k = rs.Clone();
        k.FindFirst(QStringLiteral("Zeile = ") + QString::number(Zeile));
        if (!k.NoMatch()) Data2->BookmarkSetzen(k.Bookmark());
    });
    PositionenGeaendert = true;
    return true;
}

// Index 0 moves the current line down, any other index moves it up.
void Rechnung::Command1_Click(int Index) {
    if (!PositionenOffen()) return;
    ui::TDBGrid* g = TDBGrid1;
    dao::Recordset rs = Data2->Recordset();
    if (!rs.istOffen()) return;
    long anzahl = 0;
    vb::FehlerUebergehen([&] { anzahl = g->Zeilenzahl(); });
    if (anzahl <= 1) return;
    // 1
    if (g->DataChanged() && !g->Update()) return;
    const long zeile = g->AktuelleZeile();
    const long nachbar = Index == 0 ? zeile + 1 : zeile - 1;
    // Covers the first line moving up, the last moving down, the row for a new line and a grid
    // without a current row.
    if (zeile < 0 || nachbar < 0 || nachbar >= anzahl) return;
    // 2
    const vb::Variant za = g->Zellwert(zeile, g->Columns(QStringLiteral("Zeile")).ColIndex());
    const vb::Variant zb = g->Zellwert(nachbar, g->Columns(QStringLiteral("Zeile")).ColIndex());
    int16_t a = 0, b = 0;
    vb::FehlerUebergehen([&] {
        a = vb::CInt(za);
        b = vb::CInt(zb);
    });
    // The numbers must run the way the line moves. If they couldn't be read, a and b are both 0
    // and either test stops here.
    if (Index == 0 ? !(b > a) : !(b < a)) return;
    // 3: the contents change places, the numbers stay
    const bool ok = zeilenTransaktion([&](dao::Recordset& k) {
        const auto lesen = [&](int16_t z) {
            k.FindFirst(QStringLiteral("Zeile = ") + QString::number(z));
            // An exception and not a plain return, so that the transaction is abandoned and the
            // error reported.
            if (k.NoMatch()) throw vb::Fehler(3021, QStringLiteral("Kein aktueller Datensatz."));
            std::vector<std::pair<QString, vb::Variant>> werte;
            for (int i = 0; i < k.Fields().Count(); ++i) {
                const dao::Field f = k.Fields(i);
                if (f.Name().compare(QStringLiteral("Zeile"), Qt::CaseInsensitive) != 0) werte.emplace_back(f.Name(), f.Value());
            }
            return std::pair{k.Bookmark(), werte};
        };
        auto [lzA, werteA] = lesen(a);
        auto [lzB, werteB] = lesen(b);
        int schreiben = 0;
        const auto setzen = [&](const dao::Lesezeichen& lz, const std::vector<std::pair<QString, vb::Variant>>& werte) {
            k.SetBookmark(lz);
            if (RechnungZeilenSchreibprobe) RechnungZeilenSchreibprobe(++schreiben);
            k.Edit();
            for (const auto& [feld, wert] : werte) k.SetzeWert(feld, wert);
            k.Update();
        };
        setzen(lzB, werteA);
        setzen(lzA, werteB);
    });
    if (!ok) return;
    // 4
    vb::FehlerUebergehen([&] { g->setAktuelleZeile(nachbar); });
    // The totals need no new sum: the same lines remain, in another order.
    PositionenGeaendert = true;
}

// --- article take-over ----------------------------------------------------------------

vb::Currency Rechnung::InRechnungswährung(vb::Currency haupt, int nachkomma) const {
    // A rate of 0 would mean a division by zero. At 1 to 1 the price passes through without being
    // rounded.
    if (Kurs == 0 || (Kurs == 1 && Einheit == 1)) return haupt;
    // Kurs is the main-currency price of Einheit units: at 80 for 100 units, 10.00 becomes 10 *
    // 100 / 80 = 12.50.
    return preisRunden(haupt.toDouble() * Einheit / Kurs, nachkomma);
}

void Rechnung::ArtikelÜbernehmen(const vb::Variant& nr) {
    ui::TDBGrid* g = TDBGrid1;
    m_übernahme.reset();
    // Keeps the cell writes below from pricing the half-filled line; it is priced once at the end.
    // The returns inside the block leave just the block, so that pricing also runs when no article
    // is found.
    m_berechnung = true;
    vb::FehlerUebergehen([&] {
        if (nr.istNull() || nr.istEmpty() || !ArtikelTabelle.istOffen()) return;
        double d = 0;
        if (!vb::TextAlsZahl(vb::CStr(nr).trimmed(), d)) return;
        ArtikelTabelle.Seek(QStringLiteral("="), vb::Variant(int32_t(d)));
        if (ArtikelTabelle.NoMatch()) return;
        const auto feld = [&](const char* f) { return ArtikelTabelle.Wert(QString::fromUtf8(f)); };
        const auto leer = [](const vb::Variant& v) { return v.istNull() || v.istEmpty() || vb::CStr(v).trimmed().isEmpty(); };
        // An article without a text is listed under its search name.
        zelleSetzen(g, QStringLiteral("Text"), leer(feld("Text")) ? feld("Suchname") : feld("Text"));
        // An article without a unit leaves the cell as it was.
        if (!leer(feld("Mengeneinheit"))) zelleSetzen(g, QStringLiteral("Mengeneinheit"), feld("Mengeneinheit"));
        // Both unit prices, whatever the mode, converted from the article's
        // main-currency price; that price is kept for later currency changes.
        const int stellen = preisstellen().Einzelpreis;
        // Indexed by the mode: 0 is net, 1 is gross.
        std::array<Hauptpreis, 2> preise{};
        std::array<bool, 2> da{};
        for (const bool brutto : {false, true}) {
            const vb::Currency haupt = Zellbetrag(feld(brutto ? "Brutto" : "Netto"));
            // A price of 0 counts as not set: the cell keeps its content and no main-currency
            // price is kept.
            if (haupt.roh() == 0) continue;
            const vb::Currency gezeigt = InRechnungswährung(haupt, stellen);
            zelleSetzen(g, kPreisspalten[brutto ? 0 : 2], vb::Variant(gezeigt));
            preise[brutto] = {haupt, gezeigt};
            da[brutto] = true;
        }
        // Held here for now because a new line gets its number only when it is stored;
        // übernahmeVermerken then files the prices under that number.
        m_übernahme = Übernahme{preise, da};
        if (Zellbetrag(feld("UStKuerzel")).roh() != 0) zelleSetzen(g, QStringLiteral("UStKuerzel"), feld("UStKuerzel"));
    });
    // Must be cleared first, or PositionBerechnen would return at once.
    m_berechnung = false;
    PositionBerechnen();
}

void Rechnung::übernahmeVermerken(int16_t zeile) {
    if (!m_übernahme) return;
    // Net and gross prices are filed separately, since PositionenUmrechnen looks them up by line
    // and price mode.
    for (const bool brutto : {false, true})
        if (m_übernahme->da[brutto]) m_hauptpreise[{zeile, brutto}] = m_übernahme->preise[brutto];
    m_übernahme.reset();
}

// --- exchange rate ------------------------------------------------------------------

void Rechnung::WechselkursPrüfen() {
    const MandantZustand& m = AktiverMandant();
    // 1 to 1 is the result for the main currency and for an empty currency field.
    Kurs = 1;
    Einheit = 1;
    const QString waehrung = Währung->Text().trimmed();
    if (waehrung.isEmpty() || waehrung.compare(m.Hauptwährung.trimmed(), Qt::CaseInsensitive) == 0) return;
    // Stays 0 when the invoice has no readable date.
    double datum = 0;
    vb::FehlerUebergehen([&] {
        const vb::Variant d = TDBDate1[0]->Value();
        if (!d.istNull() && !d.istEmpty()) datum = vb::CDbl(d);
    });
    int16_t stellen = 0;
    bool gefunden = false;
    WechselkursErmitteln(waehrung, datum, Kurs, Einheit, stellen, gefunden);
    if (gefunden) return;
    // Set again because the search was given both variables to fill in.
    Kurs = 1;
    Einheit = 1;
    Meldung(QStringLiteral("Achtung! Es konnte für das angegebene Rechnungsdatum kein\rWechselkurs ermittelt werden!\r\r"
                           "Die Hauptwährung wird daher wieder eingesetzt!"),
            knopf::vbCritical, QStringLiteral("Kein Wechselkurs vorhanden"));
    Währung->setBoundText(m.Hauptwährung.trimmed());
    Währung->setText(m.Hauptwährung.trimmed());
    Währung->setDataChanged(true);
}

// --- repricing after a currency change ------------------------------------------------

bool Rechnung::PositionenUmrechnen(double altKurs, double altEinheit) {
    const MandantZustand& m = AktiverMandant();
    const Preisstellen stellen = preisstellen();
    const bool brutto = SSDBOptSet1[1]->Value() != 1;
    // The new rate is already in the members; the old one comes as parameters, since converting
    // back needs it.
    const double neuKurs = Kurs, neuEinheit = Einheit;
    vb::FehlerUebergehen([&] {
        if (TDBGrid1->DataChanged()) TDBGrid1->Update();
    });
    // Worked on as a copy, so after a failed transaction the kept prices still match the stored
    // lines.
    auto neuePreise = m_hauptpreise;
    const bool ok = zeilenTransaktion([&](dao::Recordset& k) {
        if (k.Bof() && k.Eof()) return;
        int schreiben = 0;
        for (k.MoveFirst(); !k.Eof(); k.MoveNext()) {
            const int16_t zeile = static_cast<int16_t>(vb::CInt(k.Wert(QStringLiteral("Zeile"))));
            Positionszeile z;
            z.Menge = k.Wert(QStringLiteral("Menge"));
            z.EinzelpreisBrutto = k.Wert(kPreisspalten[0]);
            z.GesamtpreisBrutto = k.Wert(kPreisspalten[1]);
            z.EinzelpreisNetto = k.Wert(kPreisspalten[2]);
            z.GesamtpreisNetto = k.Wert(kPreisspalten[3]);
            vb::Variant& einzel = brutto ? z.EinzelpreisBrutto : z.EinzelpreisNetto;
            vb::Variant& gesamt = brutto ? z.GesamtpreisBrutto : z.GesamtpreisNetto;
            // The unit price of the current mode leads. A line with just a total is converted by
            // that total and rounded to the places for amounts.
            const bool mitEinzel = Zellbetrag(einzel).roh() != 0;
            vb::Variant& quelle = mitEinzel ? einzel : gesamt;
            const int nachkomma = mitEinzel ? stellen.Einzelpreis : stellen.Betrag;
            const vb::Currency gezeigt = Zellbetrag(quelle);
            // A line without a price in the current mode has nothing to convert and isn't written.
            if (gezeigt.roh() == 0) continue;
            // The main-currency price: kept from this edit unless the value
            // was changed since, else converted back once.
            vb::Currency haupt;
            auto it = neuePreise.find({zeile, brutto});
            // A kept price is valid only while the line still shows the amount computed from it; a
            // price typed over since then no longer matches. Starting from the kept price stops
            // rounding errors from adding up over several currency changes.
            if (it != neuePreise.end() && it->second.gezeigt == gezeigt) {
                haupt = it->second.haupt;
            } else {
                // Converts back with the old rate: 8.00 at 1.25 for 1 unit is 10.00 in the main
                // currency. Four places are kept so that little is lost before the next
                // conversion.
                haupt = altEinheit != 0 ? preisRunden(gezeigt.toDouble() * altKurs / altEinheit, 4) : gezeigt;
            }
            const vb::Currency neu = neuKurs != 0 ? preisRunden(haupt.toDouble() * neuEinheit / neuKurs, nachkomma) : haupt;
            quelle = vb::Variant(neu);
            // Marks the unit price as empty and not as 0 for the pricing below.
            if (!mitEinzel) einzel = vb::Variant(QString());
            vb::Currency prozent;
            int16_t code = 0;
            vb::FehlerUebergehen([&] {
                const vb::Variant c = k.Wert(QStringLiteral("UStKuerzel"));
                if (!c.istNull() && !c.istEmpty()) code = vb::CInt(c);
            });
            if (code > 0)
                for (const UStKuerzelEintrag& e : m.UStKuerzelListe)
                    if (e.Nr == code) {
                        prozent = e.UStProzent;
                        break;
                    }
            PositionPreisen(z, brutto, prozent, stellen);
            if (RechnungZeilenSchreibprobe) RechnungZeilenSchreibprobe(++schreiben);
            k.Edit();
            const auto setzen = [&](const QString& feld, const vb::Variant& w) {
                k.SetzeWert(feld, w.istText() && w.textWert().isEmpty() ? vb::Variant::Null() : w);
            };
            setzen(kPreisspalten[0], z.EinzelpreisBrutto);
            setzen(kPreisspalten[1], z.GesamtpreisBrutto);
            setzen(kPreisspalten[2], z.EinzelpreisNetto);
            setzen(kPreisspalten[3], z.GesamtpreisNetto);
            k.Update();
            // The main-currency price is filed with the amount now shown, so the next change can
            // start from it again.
            neuePreise[{zeile, brutto}] = {haupt, neu};
        }
    });
    if (!ok) {
        // The lines stay in the old currency, and so does the invoice.
        Kurs = altKurs;
        Einheit = altEinheit;
        // Putting the old currency back must not set off Währung_ItemChange, which would convert
        // once more.
        EreignisseAktiv = false;
        Währung->setBoundText(m_währung);
        Währung->setText(m_währung);
        EreignisseAktiv = true;
        return false;
    }
    // Adopted only now that the new line prices are committed.
    m_hauptpreise = std::move(neuePreise);
    // The currency the stored lines are now in, and the one to return to if a later conversion
    // fails.
    m_währung = Währung->Text().trimmed();
    PositionenGeaendert = true;
    RechnungSummieren(vb::Variant(), false);
    return true;
}
