// The journal grid's columns in the two display forms, the computed cells
// and the check boxes that switch the form.

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/GridSpaltenbreiten.h"
#include "journal/BuchungsTabelle.h"
#include "journal/Spaltenaufbau.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace {

// Turns a column's input kind into the window control that edits its cells. A kind not listed
// yields nullptr, which the layout passes to setEditor as it stands, the same value it uses to
// clear a column.
QWidget* zelleditor(BuchungsTabelle& f, Spalteneingabe e) {
    switch (e) {
    case Spalteneingabe::Datum: return f.TDBDate1;
    case Spalteneingabe::Betrag0: return f.TDBNumber1[0];
    case Spalteneingabe::Betrag1: return f.TDBNumber1[1];
    default: return nullptr;
    }
}

// The list counterpart of zelleditor. The four lists returned here are the ones
// TabellenaufbauEinrichten detaches before it starts; a list added here has to be added to that
// loop too, or it stays attached to a column of the old layout.
ui::TDBDropDown* auswahlliste(BuchungsTabelle& f, Spalteneingabe e) {
    switch (e) {
    case Spalteneingabe::VorlageNr: return f.Vorlage[0];
    case Spalteneingabe::VorlageText: return f.Vorlage[1];
    case Spalteneingabe::Gegenkonto: return f.Konto[1];
    case Spalteneingabe::UStKonto: return f.Konto[2];
    default: return nullptr;
    }
}

// A cell of the T-account panel that holds no balance.
bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty() || (v.istText() && v.textWert().isEmpty()); }

// The cell of a bound column of the grid's current row (what was typed
// included).
vb::Variant zeilenwert(ui::TDBGrid& g, const char* feld) {
    // A column without a DataField is a computed one; it yields an empty Variant, the same as a
    // column that is not there, so callers need not tell the two apart.
    ui::Column* s = g.Columns().Item(QString::fromLatin1(feld));
    return s && !s->DataField().isEmpty() ? s->Value() : vb::Variant();
}

}  // namespace

// Rebuilds the whole grid layout from the table that Tabellenaufbau returns for the two check
// boxes and the arrow option. It goes back to the bound columns, hides those the table does not
// name, then walks the table to insert the computed columns and dress all of them. The numbered
// steps depend on this order: column indexes are final only after the last insertion.
void BuchungsTabelle::TabellenaufbauEinrichten() {
    ui::TDBGrid& g = *TDBGrid1;
    const ProgrammOptionen& o = Optionen();
    // 1: one bound column per field of the query again.
    for (ui::TDBDropDown* d : {Konto[1], Konto[2], Vorlage[0], Vorlage[1]}) d->Loesen();
    // Before the window is ready the columns are taken as they stand. Later runs must drop them
    // first, because the computed columns of the previous run would otherwise remain and be
    // inserted a second time.
    if (FensterBereit) {
        g.ClearFields();
        g.SpaltenAusQuelle();
    }
    // 2, 3
    const double W = g.Breite();
    const bool umsatz = Umsatzform(TabellenFormAnzeige->Value());
    const bool mitNr = VorlagennummerZeigen(VorlagenAnzeige->Value());
    const std::vector<Spaltenvorgabe> aufbau = Tabellenaufbau(umsatz, mitNr, o.AufAbPfeileVerwenden);
    // 4
    dao::Recordset rs = Data1->Recordset();
    for (int i = 0; i < g.Columns().Count(); ++i) {
        ui::Column& s = g.Columns(i);
        s.setEditor(nullptr);
        bool gezeigt = false;
        // An empty field name marks a computed column in the table, so it must not count as a
        // match for a bound one.
        for (const Spaltenvorgabe& v : aufbau) gezeigt = gezeigt || (!v.feld.isEmpty() && vb::TextVergleichen(v.feld, s.DataField()) == 0);
        s.setVisible(gezeigt);
        // Only text fields limit the length of the input, to the size of the field in the query.
        // An error here costs the column that limit and nothing else; the layout goes on.
        try {
            if (rs.istOffen() && !s.DataField().isEmpty()) {
                const dao::Field f = rs.Fields(s.DataField());
                if (f.Type() == dao::dbText) s.setDataWidth(static_cast<int>(f.Size()));
            }
        } catch (const vb::Fehler&) {
        }
        s.setConvertEmptyCell(true);
    }
    // 5, 6, 7: in the order of the table; computed columns inserted where it says.
    for (const Spaltenvorgabe& v : aufbau) {
        ui::Column* s = nullptr;
        if (v.feld.isEmpty()) {
            // The insertion index counts the columns as they are at this moment, with the computed
            // ones already inserted, so the order of the table's entries matters. With 12 columns,
            // 12 appends at the end and 13 is skipped.
            if (v.einfuegenBei < 0 || v.einfuegenBei > g.Columns().Count()) continue;
            s = &g.Columns().Add(v.einfuegenBei);
            s->setConvertEmptyCell(true);
        } else {
            s = g.Columns().Item(v.feld);
            if (!s || s->DataField().isEmpty()) continue;  // a field the query lacks
        }
        s->setCaption(v.caption);
        s->setVisible(true);
        // The order is the place on the screen and is independent of the column's index.
        // spalteWeiter moves by this order, not by the index.
        s->setOrder(v.position);
        s->setWidth(v.anteil * W);
        // A negative alignment in the table means that the column keeps its own.
        if (v.ausrichtung >= 0) s->setAlignment(v.ausrichtung);
        if (!v.format.isEmpty())
            s->setNumberFormat(v.format == Betragsformatkennung ? AktiverMandant().Zahlenformate[5] : v.format);
        s->setEditor(zelleditor(*this, v.eingabe));
        // The computed counter account takes what the account field takes.
        if (v.eingabe == Spalteneingabe::Gegenkonto)
            if (const ui::Column* g = TDBGrid1->Columns().Item(QStringLiteral("Gegenkonto"))) s->setDataWidth(g->DataWidth());
        if (ui::TDBDropDown* d = auswahlliste(*this, v.eingabe)) {
            d->Anhaengen(&g, s->ColIndex());
            s->setAutoCompletion(true);
            s->setButton(false);  // shown in entry mode only
        }
        // Without focus the column is also passed over by spalteWeiter when Enter moves through
        // the row.
        if (v.eingabe == Spalteneingabe::Gesperrt) {
            s->setLocked(true);
            s->setAllowFocus(false);
        }
        // Blue is the basic colour; a cell whose text contains a minus sign matches the pattern
        // and turns red, so 120,00 stays blue and -120,00 is red.
        if (v.blau) {
            s->setForeColor(QColor(0, 0, 255));
            ui::Style rot;
            rot.ForeColor = QColor(255, 0, 0);
            s->AddRegexCellStyle(ui::dbgNormalCell, rot, QStringLiteral("-"));
        }
    }
    // 8
    LetzteEingabespalte = -1;
    if (ui::Column* s = g.Columns().Item(LetzteEingabespalteName(umsatz))) LetzteEingabespalte = s->ColIndex();
    // 9 - 11
    g.HoldFields();
    g.setAppearance(o.Tabellen3dAnzeige ? ui::dbg3D : ui::dbgFlat);
    g.ReBind();
    // 12, 13
    GridEinstellungAnwenden(g, Spaltenbreiten, true);
    if (FensterBereit) g.setFocus();
    // Forces the next cell request to position the clone again, even if it asks for the row
    // fetched last.
    AbrufLesezeichen.clear();
}

// Supplies the computed cells, told apart by their caption. It moves BestandsKlon and not the
// recordset of Data1, so painting rows does not change the current booking. Value is left as it
// came when no rule applies or an error occurs.
void BuchungsTabelle::TDBGrid1_UnboundColumnFetch(const QByteArray& Bookmark, int Col, vb::Variant& Value) {
    try {
        if (!BestandsKlon.istOffen() || Bookmark.isEmpty()) return;
        // One move per row: the grid asks for the row's cells one after the other.
        if (AbrufLesezeichen != Bookmark) {
            AbrufLesezeichen = Bookmark;
            BestandsKlon.SetBookmark(Bookmark);
            m_zuletztGeholt = -1;
        }
        const ui::Column* s = TDBGrid1->Columns().Item(Col);
        if (!s) return;
        const QString& titel = s->Caption();
        const QString F = Finanzkontonummer();
        const bool ea = vb::alsBool(FeldEA.Value()).value_or(false);
        const vb::Variant ausgang = FeldAusgangskonto.Value();
        // EA is seen from the source account: True means money leaves it. The form shows the
        // booking from the side of F, so the meaning turns round when F is not the source. Take
        // 50,00 from 1200 to 1000 with EA True: it is "Ausgabe" when F is 1200 and "Einnahme" when
        // F is 1000.
        const bool ausgangF = KontoGleich(ausgang, F);
        if (titel == QStringLiteral("Einnahme")) {
            if ((!ea && ausgangF) || (ea && !ausgangF)) Value = FeldBrutto.Value();
        } else if (titel == QStringLiteral("Ausgabe")) {
            if ((!ea && !ausgangF) || (ea && ausgangF)) Value = FeldBrutto.Value();
        } else if (titel == QStringLiteral("GegKto") || titel == QStringLiteral("Konto")) {
            const vb::Variant gegen = FeldGegenkonto.Value();
            // The cell names the other side of the booking. If F stands on neither side, it stays
            // empty.
            if (ausgangF)
                Value = gegen;
            else if (KontoGleich(gegen, F))
                Value = ausgang;
        } else if (titel == QStringLiteral("+/-")) {
            if (ausgangF)
                Value = vb::Variant(ea);
            else if (KontoGleich(FeldGegenkonto.Value(), F))
                Value = vb::Variant(!ea);
        } else if (titel == QStringLiteral("Bestand")) {
            if (!SpeichernLaeuft) {
                // The position is asked for once per row and kept until the bookmark changes.
                // Bestaende is indexed by this position, so its order has to match that of the
                // clone.
                if (m_zuletztGeholt < 0) m_zuletztGeholt = BestandsKlon.AbsolutePosition();
                BestandIndex = m_zuletztGeholt;
                if (const auto b = Bestaende.Bestand(BestandIndex)) Value = vb::Variant(*b);
            } else {
                // While a booking is being saved the figure comes from the T-account panel instead
                // of the balance table. Row 2 holds it in column 1 or column 2; an amount in
                // column 2 counts as negative, so 80,00 there gives -80,00.
                const vb::Variant soll = TKontoWerte.Value(2, 1), haben = TKontoWerte.Value(2, 2);
                if (!leer(soll))
                    Value = soll;
                else if (!leer(haben))
                    Value = vb::Variant(-vb::CCur(haben));
            }
        }
    } catch (const vb::Fehler&) {
    }
}

// Applies the rules of TDBGrid1_UnboundColumnFetch to the grid's current row, but reads the cells
// as typed and writes the results straight into the computed ones. A change to the rules for
// direction or counter account has to be made in both methods.
void BuchungsTabelle::ZusatzspaltenAktualisieren() {
    ui::TDBGrid& g = *TDBGrid1;
    const QString F = Finanzkontonummer();
    const vb::Variant brutto = zeilenwert(g, "Brutto");
    const vb::Variant ausgang = zeilenwert(g, "Ausgangskonto"), gegen = zeilenwert(g, "Gegenkonto");
    const bool ea = vb::alsBool(zeilenwert(g, "EA")).value_or(false);
    const bool ausgangF = KontoGleich(ausgang, F);
    // An empty or unreadable amount makes CCur fail and counts as no amount, like zero. "Einnahme"
    // and "Ausgabe" are then both left untouched.
    const bool bruttoDa = [&] {
        try {
            return vb::CCur(VariantText(brutto)) != vb::Currency();
        } catch (const vb::Fehler&) {
            return false;
        }
    }();
    // Demands an empty DataField besides the caption, so that a bound column with the same heading
    // is not overwritten.
    const auto spalte = [&](const char* titel) -> ui::Column* {
        for (int i = 0; i < g.Columns().Count(); ++i)
            if (g.Columns(i).DataField().isEmpty() && g.Columns(i).Caption() == QString::fromLatin1(titel)) return &g.Columns(i);
        return nullptr;
    };
    for (int i = 0; i < g.Columns().Count(); ++i) {
        ui::Column& s = g.Columns(i);
        if (!s.DataField().isEmpty()) continue;
        const QString& t = s.Caption();
        // Caught per column, so that one cell that cannot be set does not keep the others from
        // being updated.
        try {
            if (t == QStringLiteral("Einnahme") && bruttoDa && ((!ea && ausgangF) || (ea && !ausgangF))) {
                s.setValue(brutto);
                // The opposite column is emptied, because after a change of direction the amount
                // would otherwise stand in both.
                if (ui::Column* a = spalte("Ausgabe")) a->setValue(vb::Variant(QString()));
            } else if (t == QStringLiteral("Ausgabe") && bruttoDa && ((!ea && !ausgangF) || (ea && ausgangF))) {
                s.setValue(brutto);
                if (ui::Column* e = spalte("Einnahme")) e->setValue(vb::Variant(QString()));
            } else if (t == QStringLiteral("GegKto") || t == QStringLiteral("Konto")) {
                if (ausgangF)
                    s.setValue(gegen);
                else if (KontoGleich(gegen, F))
                    s.setValue(ausgang);
            } else if (t == QStringLiteral("+/-")) {
                if (ausgangF)
                    s.setValue(vb::Variant(ea));
                else if (KontoGleich(gegen, F))
                    s.setValue(vb::Variant(!ea));
            } else if (t == QStringLiteral("Bestand")) {
                // Read from the panel as it is now; the panel has to be up to date before this
                // method is called.
                const vb::Variant soll = TKontoWerte.Value(2, 1), haben = TKontoWerte.Value(2, 2);
                if (!leer(soll))
                    s.setValue(soll);
                else if (!leer(haben))
                    s.setValue(vb::Variant(-vb::CCur(haben)));
            }
        } catch (const vb::Fehler&) {
        }
    }
}

void BuchungsTabelle::TDBGrid1_FetchScrollTips(int, int ColIndex, const QByteArray& Bookmark, int ScrollBar,
                                               QString& ScrollTip) {
    if (ScrollBar != ui::dbgVertical) return;
    const ui::Column* s = TDBGrid1->Columns().Item(ColIndex);
    if (!s) return;
    // The text is read through the bookmark passed in, so scrolling does not change the current
    // row.
    ScrollTip = s->Caption() + QStringLiteral(": ") + s->CellText(Bookmark);
}

void BuchungsTabelle::TabellenFormAnzeige_Click() {
    // A click raised before the window is ready must not rebuild the grid.
    if (FensterBereit) TabellenaufbauEinrichten();
}

void BuchungsTabelle::VorlagenAnzeige_Click() {
    if (FensterBereit) TabellenaufbauEinrichten();
}

void BuchungsTabelle::TabellenFormAnzeige_GotFocus() { Hilfetext(QStringLiteral("Tabellenaufbau ähnlich Datev")); }

void BuchungsTabelle::VorlagenAnzeige_GotFocus() { Hilfetext(QStringLiteral("Tabellenspalte Vorlagen-Nr ein/ausblenden")); }
