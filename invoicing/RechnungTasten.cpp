// The invoice window by keyboard and mouse, and the handlers of its
// controls. A key the window handles is taken on its way down, before the
// toolbar's shortcuts and the focused control; its release is eaten too.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "button/QXXPButton.h"
#include "core/Fensterhilfen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Waehrung.h"
#include "framework/Fensterhilfen.h"
#include "framework/clsTDBDropDown.h"
#include "framework/Eingabefelder.h"
#include "framework/Fenstertasten.h"
#include "framework/GridSpaltenbreiten.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "invoicing/Positionspreise.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"

namespace {

constexpr int TasteF3 = 114, TasteF4 = 115, F9 = 120, TasteR = 82;

// Climbs the parents because the focus may be in an inner widget, such as an open cell editor. The
// drop-down lists count as part of the grid; a null pointer gives false.
bool imRaster(const Rechnung& r, const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (w == r.TDBGrid1 || dynamic_cast<const ui::TDBDropDown*>(w)) return true;
    return false;
}

// Turns key presses for the window into calls of its form handlers. A result of true means the key
// is eaten and doesn't reach the focused control.
class Rechnungstasten : public Fenstertastenfilter {
public:
    explicit Rechnungstasten(Rechnung* r) : Fenstertastenfilter(r), m_r(r) {}

protected:
    // Esc is added because Fenstertaste doesn't list it; druecken decides whether it is really
    // used.
    bool eigeneTaste(int code, int shift) const override { return m_r->Fenstertaste(code, shift) || code == ui::vbKeyEscape; }

    bool druecken(int code, int shift, bool wiederholt) override {
        if ((code == ui::vbKeyReturn && !(shift & (ui::vbCtrlMask | ui::vbAltMask))) || code == ui::vbKeyEscape) {
            // An open combo needs Enter and Esc itself, to take over or drop the choice, so both
            // are passed on.
            if (auto* c = dynamic_cast<ui::TDBCombo*>(m_r->AktivesSteuerelement()); c && c->IsOpen()) return false;
            // Keeps a held key from running the command again and again; the repeats go on to the
            // control.
            if (wiederholt) return false;
            int zeichen = code;
            m_r->Form_KeyPress(zeichen);
            // Form_KeyPress sets the code to 0 when it has used the key. Otherwise Enter and Esc
            // go on to the focused control.
            return zeichen == 0;
        }
        if (!m_r->Fenstertaste(code, shift)) return false;
        // Repeats of a window key are eaten without acting, so holding F5 opens the search once.
        if (wiederholt) return true;
        int k = code;
        // The action runs on the press although the handler is named for the release.
        m_r->Form_KeyUp(k, shift);
        return true;
    }

    bool maus(QObject* obj, QMouseEvent* e) override {
        // Compares with the panel itself, so a right click on one of the controls in it is left to
        // that control.
        if (obj != m_r->ElasticOne1 || e->button() != Qt::RightButton) return false;
        m_r->ElasticOne1_MouseDown(2);
        return true;
    }

private:
    Rechnung* m_r;
};

}  // namespace

void Rechnung::ereignisseVerbinden() {
    // Installed on the application, as the window's own filter wouldn't see keys sent straight to
    // its child controls.
    qApp->installEventFilter(new Rechnungstasten(this));
    ElasticOne1->Resize = [this] { ElasticOne1_ResizeChildren(); };
    Data1->Validate = [this](int& a, int& s) { Data1_Validate(a, s); };
    Data1->Reposition = [this] { Data1_Reposition(); };
    // Continues without the data control's own error message.
    Data1->Error = [](int, int& antwort) { antwort = ui::vbDataErrContinue; };
    // The index is captured by value, since the loop variable is gone by the time the event fires.
    for (int i = 0; i < 2; ++i) SSDBOptSet1[static_cast<size_t>(i)]->Click = [this, i](int) { SSDBOptSet1_Click(i); };
    connect(Kunde, &ui::TDBCombo::ItemChange, this, [this] { Kunde_ItemChange(); });
    connect(Währung, &ui::TDBCombo::ItemChange, this, [this] { Währung_ItemChange(); });
    // All five fields report here, but TDBNumber1_Change acts on 0, 2 and 3 alone; a change of the
    // derived fields 1 and 4 therefore starts nothing further.
    for (int i = 0; i < 5; ++i) TDBNumber1[static_cast<size_t>(i)]->Change = [this, i] { TDBNumber1_Change(i); };
    connect(TDBGrid1, &ui::TDBGrid::BeforeColUpdate, this,
            [this](int c, vb::Variant& alt, int& cancel) { TDBGrid1_BeforeColUpdate(c, alt, cancel); });
    connect(TDBGrid1, &ui::TDBGrid::AfterColUpdate, this, [this](int c) { TDBGrid1_AfterColUpdate(c); });
    // A typed value out of an editor's range, or one the line's prices
    // cannot carry, is refused with the range message; the cell stays in edit.
    for (ui::Zahlenfeld* z : TDBGridNumber1) z->InvalidRange = [z] { EingabebereichPruefen(z); };
    connect(TDBGrid1, &ui::TDBGrid::BeforeUpdate, this, [this](int& c) { TDBGrid1_BeforeUpdate(c); });
    connect(TDBGrid1, &ui::TDBGrid::AfterDelete, this, [this] { TDBGrid1_AfterDelete(); });
    connect(TDBGrid1, &ui::TDBGrid::Error, this, [this](int f, int& a) { TDBGrid1_Error(f, a); });
    connect(TDBGrid1, &ui::TDBGrid::KeyDown, this, [this](int& k, int s) { TDBGrid1_KeyDown(k, s); });
    for (int i = 0; i < 2; ++i) Command1[static_cast<size_t>(i)]->Click = [this, i] { Command1_Click(i); };
    ElasticOne1->installEventFilter(this);
    kopfEreignisseVerbinden();
}

bool Rechnung::eventFilter(QObject* o, QEvent* e) { return ui::Arbeitsfenster::eventFilter(o, e); }

// The focus is often in an inner widget, such as a cell editor or a combo's text box. This climbs
// to the grid, a bound control or a combo, and gives the focused widget itself if none is found.
// It returns null when the focus is outside this window.
QWidget* Rechnung::AktivesSteuerelement() const {
    QWidget* fokus = QApplication::focusWidget();
    if (!fokus || !isAncestorOf(fokus)) return nullptr;
    for (QWidget* w = fokus; w && w != this; w = w->parentWidget()) {
        if (w == TDBGrid1) return w;
        if (ui::HatDataField(w) || dynamic_cast<ui::TDBCombo*>(w)) return w;
    }
    return fokus;
}

void Rechnung::WerkzeugAusführen(const QString& name) {
    // Takes the same way as a click on the toolbar; an unknown name does nothing.
    if (ui::Tool* t = Werkzeug(name)) ActiveBar21_ToolClick(*t);
}

// Decides without side effects whether a key belongs to the window in its current mode. The key
// filter asks it before eating a key and Form_KeyUp before acting, so a new key needs an entry
// here and a case there.
bool Rechnung::Fenstertaste(int KeyCode, int Shift) const {
    const bool umschalt = Shift & ui::vbShiftMask, strg = Shift & ui::vbCtrlMask;
    switch (KeyCode) {
    case ui::vbKeyF2: return umschalt;
    case ui::vbKeyF5: return !Eingabemodus;
    // Needs a control bound to a field. Elsewhere F6 goes on to the focused control; the grid has
    // its own meaning for it in TDBGrid1_KeyDown.
    case ui::vbKeyF6: return Eingabemodus && !ui::DataField(AktivesSteuerelement()).isEmpty();
    case F9: return umschalt && !Eingabemodus;
    case ui::vbKeyF11: return true;
    case TasteR: return strg && !Eingabemodus;
    default: return false;
    }
}

void Rechnung::Form_KeyDown(int& KeyCode, int Shift) {
    // F1 and the rest of the key table come through the key filter.
    ui::Arbeitsfenster::Form_KeyDown(KeyCode, Shift);
}

void Rechnung::Form_KeyUp(int& KeyCode, int Shift) {
    if (!Fenstertaste(KeyCode, Shift)) return;
    switch (KeyCode) {
    case ui::vbKeyF2: {
        // A QPointer turns null if the control is destroyed while the calculator runs, so the
        // focus isn't set on a dead widget.
        QPointer<QWidget> vorher = AktivesSteuerelement();
        if (RechnerAufrufen) RechnerAufrufen(Eingabemodus);
        if (vorher) vorher->setFocus();
        ui::DoEvents();
        KeyCode = 0;
        break;
    }
    case ui::vbKeyF5: {
        vb::FehlerUebergehen([&] {
            SuchlisteF5Angaben a;
            a.RecSet = Data1->Recordset();
            a.SuchFeld = QStringLiteral("RgNr");
            a.SQLText = QStringLiteral("SELECT * FROM Vorgang");
            a.ft = ElasticOne1->font();
            a.VorgabeSuchRec = RgNr->Value();
            a.AufrufSuchVorgabe = Suche.suchsql.trimmed();
            a.StammArt = 2003;
            a.SuchDatenbank = Mandantdatenbank();
            SuchLesezeichen = SuchlisteF5Aufrufen(a);
            // An empty bookmark means nothing was chosen, and the current invoice stays.
            if (!SuchLesezeichen.isEmpty()) Data1->BookmarkSetzen(SuchLesezeichen);
        });
        TDBGrid1->setFocus();
        KeyCode = 0;
        break;
    }
    case ui::vbKeyF6: {
        QPointer<QWidget> feld = AktivesSteuerelement();
        vb::FehlerUebergehen([&] {
            // The field is marked as changed only if a value was taken over and the control still
            // exists.
            if (WertauswahlF6(feld, Data1->Recordset(), Mandantdatenbank()) && feld) ui::GebundenGeaendertSetzen(feld, true);
        });
        if (feld) feld->setFocus();
        KeyCode = 0;
        break;
    }
    case F9:
        KeyCode = 0;
        WerkzeugAusführen(QStringLiteral("Neu"));
        break;
    case ui::vbKeyF11: NaechstesFensterAktivieren(this); break;
    case TasteR:
        vb::FehlerUebergehen([&] {
            // Requery and the new recordset would raise Reposition by themselves. Events stay off
            // until both are done, then the lines are loaded once by the direct call.
            EreignisseAktiv = false;
            dao::Recordset rs = Data1->Recordset();
            rs.Requery();
            Data1->setRecordset(rs);
            EreignisseAktiv = true;
            Data1_Reposition();
        });
        // Repeated outside the block, because an error in it would skip the line above and leave
        // the window without events.
        EreignisseAktiv = true;
        SymbolleisteFreigeben(false);
        KeyCode = 0;
        break;
    default: break;
    }
}

void Rechnung::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == ui::vbKeyReturn) {
        // Enter has a meaning for the window only while an invoice is being entered and a save
        // field is set.
        if (!Eingabemodus || Speicherfeld.isEmpty()) return;
        const QString feld = ui::DataField(AktivesSteuerelement());
        // In any other field KeyAscii stays as it is, so the key filter passes Enter on to the
        // control.
        if (feld.isEmpty() || feld.compare(Speicherfeld, Qt::CaseInsensitive) != 0) return;
        KeyAscii = 0;
        WerkzeugAusführen(QStringLiteral("Neu"));
        return;
    }
    if (KeyAscii != ui::vbKeyEscape) return;
    // In the lines, Esc belongs to the grid's own keys.
    if (Eingabemodus && imRaster(*this, QApplication::focusWidget())) return;
    // The 0 tells the key filter that the key is used up.
    KeyAscii = 0;
    WerkzeugAusführen(QStringLiteral("Schließen"));
}

void Rechnung::ElasticOne1_MouseDown(int Button) {
    if (Button == 2) RechnungKontextmenü();
}

// --- control handlers -------------------------------------------------------------

void Rechnung::SSDBOptSet1_Click(int Index) {
    // Loading and resetting code can change the options without these effects while events are
    // off.
    if (!EreignisseAktiv) return;
    if (Index == 0) {
        const int art = SSDBOptSet1[0]->Value();
        const char* titel[] = {"Bemerkung", "Scheck-Nr", "Karten-Nr", "Zahlungsziel"};
        // Guards the index into titel; with no option chosen, caption and tag stay as they are.
        if (art >= 0 && art <= 3) {
            // The caption and the control's tag are changed together, so that both name what the
            // field now holds.
            ElasticOne1->setKindBeschriftung(TDBText1[3], QString::fromUtf8(titel[art]));
            ui::TagSetzen(TDBText1[3], QString::fromUtf8(titel[art]));
        }
        // An account is preset only while the invoice can be edited and if one is configured for
        // this kind of payment; otherwise the chosen account remains.
        if (PositionenOffen() && art >= 0 && art <= 3 && !RgKonten[static_cast<size_t>(art)].trimmed().isEmpty()) {
            Konto[0]->setBoundText(RgKonten[static_cast<size_t>(art)].trimmed());
            Konto[0]->setDataChanged(true);
        }
        // Payment on terms takes the terms of the current customer, read anew on each choice.
        if (PositionenOffen() && art == 3) {
            QString suchname;
            vb::Variant ziel;
            KundeLesen(Kunde->BoundText().trimmed(), suchname, ziel);
            ZahlungszielÜbernehmen(ziel);
        }
        return;
    }
    // Just one pair of price columns is visible at a time. Both pairs keep their values, so
    // switching the mode here needs no new pricing.
    const bool netto = SSDBOptSet1[1]->Value() == 1;
    vb::FehlerUebergehen([&] {
        ui::TDBGrid& g = *TDBGrid1;
        for (const char* f : {"EinzelpreisBrutto", "GesamtpreisBrutto"})
            if (ui::Column* c = g.Columns().Item(QString::fromUtf8(f))) c->setVisible(!netto);
        for (const char* f : {"EinzelpreisNetto", "GesamtpreisNetto"})
            if (ui::Column* c = g.Columns().Item(QString::fromUtf8(f))) c->setVisible(netto);
        GridEinstellungAnwenden(g, Spaltenbreiten, false);
    });
}

void Rechnung::TDBNumber1_Change(int Index) {
    const auto betrag = [&](size_t i) { return Zellbetrag(TDBNumber1[i]->Value()); };
    // VAT amount = gross less net: 119.00 - 100.00 = 19.00.
    if (Index == 0 || Index == 2) TDBNumber1[1]->setValue(vb::Variant(betrag(2) - betrag(0)));
    // Change = payment less gross: 150.00 paid on 119.00 gives 31.00, so it depends on field 2 as
    // well as on 3.
    if (Index == 0 || Index == 2 || Index == 3) {
        const vb::Variant z = TDBNumber1[3]->Value();
        // no change to give without a payment
        TDBNumber1[4]->setValue(betrag(3).roh() == 0 ? vb::Variant::Null() : vb::Variant(betrag(3) - betrag(2)));
    }
    // Both fields follow from the others and aren't input, so setting them must not make the
    // invoice look edited.
    for (size_t i : {size_t(1), size_t(4)}) TDBNumber1[i]->setDataChanged(false);
}

void Rechnung::TDBGrid1_BeforeColUpdate(int ColIndex, vb::Variant&, int& Cancel) {
    // Values written by the pricing itself are not checked again.
    if (m_berechnung || !PositionenOffen()) return;
    const ui::Column* c = TDBGrid1->Columns().Item(ColIndex);
    // The typed value has not reached the cell yet, so it is passed on to PositionRechenbar
    // separately.
    const vb::Variant* neu = TDBGrid1->AusstehenderWert();
    if (!c || !neu) return;
    static const QStringList preisfelder = {QStringLiteral("Menge"), QStringLiteral("UStKuerzel"),
                                            QStringLiteral("EinzelpreisBrutto"), QStringLiteral("GesamtpreisBrutto"),
                                            QStringLiteral("EinzelpreisNetto"), QStringLiteral("GesamtpreisNetto")};
    if (!preisfelder.contains(c->DataField(), Qt::CaseInsensitive) || PositionRechenbar(c->DataField(), *neu)) return;
    // The cell stays in edit with the typed value, so it can be corrected.
    Cancel = 1;
    QWidget* editor = c->Editor();
    // A number editor shows its own range message. The VAT code column has no such editor and gets
    // the general text.
    if (editor && editor->isVisible())
        EingabebereichPruefen(editor);
    else
        Meldung(QStringLiteral("Die Eingabe liegt nicht im festgelegten Bereich!"));
}

void Rechnung::TDBGrid1_AfterColUpdate(int ColIndex) {
    if (m_berechnung || !PositionenOffen()) return;
    const ui::Column* c = TDBGrid1->Columns().Item(ColIndex);
    if (!c) return;
    const QString f = c->DataField();
    static const QStringList preisfelder = {QStringLiteral("Menge"), QStringLiteral("EinzelpreisBrutto"),
                                            QStringLiteral("EinzelpreisNetto"), QStringLiteral("UStKuerzel"),
                                            QStringLiteral("GesamtpreisBrutto"), QStringLiteral("GesamtpreisNetto")};
    if (f.compare(QStringLiteral("ArtikelNr"), Qt::CaseInsensitive) == 0) {
        // Returns afterwards because ArtikelÜbernehmen prices the line itself.
        ArtikelÜbernehmen(c->Value());
        return;
    }
    if (preisfelder.contains(f, Qt::CaseInsensitive)) PositionBerechnen();
}

void Rechnung::TDBGrid1_BeforeUpdate(int& Cancel) {
    // Refuses to store a line while the invoice isn't open for input.
    if (!PositionenOffen()) {
        Cancel = 1;
        return;
    }
    ui::TDBGrid& g = *TDBGrid1;
    // Number, invoice and VAT code are filled in below without each one pricing the line; that
    // happens once at the end.
    m_berechnung = true;
    vb::FehlerUebergehen([&] {
        vb::Variant nr = RgNr->Value();
        if (nr.istNull() || nr.istEmpty()) nr = Data1->Recordset().Wert(QStringLiteral("RgNr"));
        // PositionenLaden selects by RgNr, so a line without it would be missing the next time the
        // invoice is shown.
        if (ui::Column* c = g.Columns().Item(QStringLiteral("RgNr"))) c->setValue(nr);
        if (g.AktuelleZeile() >= g.Zeilenzahl()) {
            // The next number after the stored lines: with 3 lines the new one gets 4. This relies
            // on the lines being numbered without gaps.
            if (ui::Column* z = g.Columns().Item(QStringLiteral("Zeile")))
                z->setValue(vb::Variant(int16_t(g.Zeilenzahl() + 1)));
            if (ui::Column* u = g.Columns().Item(QStringLiteral("UStKuerzel"))) {
                // The default VAT code fills an empty cell only; a code typed or taken from the
                // article stays. It is also left out for a customer without VAT liability or when
                // no default is set (negative).
                const vb::Variant v = u->Value();
                if ((v.istNull() || v.istEmpty()) && KundeUStPflichtig && VorgabeUStKürzel >= 0)
                    u->setValue(vb::Variant(VorgabeUStKürzel));
            }
        }
        // Has to follow the numbering above, since the article's main-currency prices are filed
        // under the line number.
        if (ui::Column* z = g.Columns().Item(QStringLiteral("Zeile"))) übernahmeVermerken(static_cast<int16_t>(vb::CInt(z->Value())));
    });
    // Cleared even if the block failed, so the prices can't be filed under the next line stored.
    m_übernahme.reset();
    // Must come before PositionBerechnen, which does nothing while the flag is set.
    m_berechnung = false;
    PositionenGeaendert = true;
    PositionBerechnen();
}

void Rechnung::TDBGrid1_AfterDelete() {
    // ZeilenLoeschen switches the events off and numbers and sums by itself.
    if (!EreignisseAktiv) return;
    // Numbers the remaining lines anew to close the gap: after deleting 2 of 1, 2, 3 the old 3
    // becomes 2.
    RechnungSummieren(vb::Variant(), true);
    PositionenGeaendert = true;
}

void Rechnung::TDBGrid1_Error(int DataError, int& Response) {
    // A line the table refused for its key: the lines as stored, summed anew.
    if (DataError == 3022) {
        EreignisseAktiv = false;
        vb::FehlerUebergehen([&] {
            // The refused line is given up by reopening the recordset, with the column layout
            // kept.
            TDBGrid1->HoldFields();
            Data2->setRecordset(Mandantdatenbank().OpenRecordset(Data2->RecordSource, dao::dbOpenDynaset));
        });
        EreignisseAktiv = true;
        RechnungSummieren(vb::Variant(), true);
        PositionenGeaendert = true;
        // The error is dealt with, so the grid shows no message of its own.
        Response = ui::dbgResponseIgnore;
        return;
    }
    Meldung(QStringLiteral("Fehler beim Speichern der Einzelzeile!\r\rNr: ") + QString::number(DataError) +
                QStringLiteral("\rBeschreibung: ") + vb::FehlerText(DataError),
            knopf::vbInformation, Caption());
    Response = ui::dbgResponseIgnore;
}

// The cases are tried in order, and a KeyCode set to 0 means the key is used up; one left as it is
// goes on to the grid. The order matters, as Esc and Delete mean different things depending on
// lists, edits and selection.
void Rechnung::TDBGrid1_KeyDown(int& KeyCode, int Shift) {
    ui::TDBGrid& g = *TDBGrid1;
    const bool umschaltStrg = Shift & (ui::vbShiftMask | ui::vbCtrlMask);
    ui::Column* spalte = g.Columns().Item(g.Col());
    const QString feld = spalte ? spalte->DataField() : QString();
    // Here a grid without a current row also counts as being on a new line, so deleting and
    // inserting do nothing there.
    const bool neueZeile = g.AktuelleZeile() < 0 || g.AktuelleZeile() >= g.Zeilenzahl();
    if (KeyCode == ui::vbKeyEscape && Eingabemodus) {
        // An open list needs Esc to close itself, so the line keeps its edits.
        for (ui::TDBDropDown* d : TDBDropDown1)
            if (d->IsOpen()) return;
        if (!g.DataChanged()) {
            // nothing of the line to discard: Esc cancels the input
            KeyCode = 0;
            WerkzeugAusführen(QStringLiteral("Schließen"));
            return;
        }
        g.CancelUpdate();
        // The discarded edit may have included an article, whose prices must not be filed under
        // another line.
        m_übernahme.reset();
        if (neueZeile) {
            // The new line is gone, so the totals come from the stored lines alone.
            RechnungSummieren(vb::Variant(), false);
        } else {
            // The totals still held the discarded amounts. The restored cells are priced and
            // summed again, and stored if that changed them.
            PositionBerechnen();
            if (g.DataChanged()) g.Update();
        }
        KeyCode = 0;
        return;
    }
    // Several selected lines are deleted together.
    if (KeyCode == ui::vbKeyDelete && PositionenOffen() && g.AllowDelete() && g.SelBookmarks().Count() >= 2) {
        // The bookmarks are copied out first, because ZeilenLoeschen clears the selection.
        std::vector<dao::Lesezeichen> zeilen;
        for (int i = 0; i < g.SelBookmarks().Count(); ++i) zeilen.push_back(g.SelBookmarks().Item(i));
        ZeilenLoeschen(zeilen);
        KeyCode = 0;
        return;
    }
    // With Shift or Ctrl the current line is deleted without being selected; a selection of two or
    // more has been handled above.
    if (KeyCode == ui::vbKeyDelete && umschaltStrg && PositionenOffen()) {
        KeyCode = 0;
        if (neueZeile) return;
        g.SelBookmarks().Clear();
        ZeilenLoeschen({g.Bookmark()});
        return;
    }
    if (KeyCode == ui::vbKeyInsert && umschaltStrg && PositionenOffen()) {
        if (neueZeile) return;
        int16_t z = 0;
        // If the number can't be read, z stays 0 and nothing is inserted. Otherwise the new line
        // takes the current number and the current line moves down by one.
        vb::FehlerUebergehen([&] { z = vb::CInt(g.Columns(QStringLiteral("Zeile")).Value()); });
        if (z > 0) ZeileEinfügen(z);
        KeyCode = 0;
        return;
    }
    // Enter in the last price cell: the empty new line moves on; a typed
    // line is stored and the next line (a new one after the last) begins.
    const bool netto = SSDBOptSet1[1]->Value() == 1;
    // The last price column depends on the mode, since just one of the two total columns is
    // visible.
    const bool letztePreisspalte =
        feld.compare(netto ? QStringLiteral("GesamtpreisNetto") : QStringLiteral("GesamtpreisBrutto"), Qt::CaseInsensitive) == 0;
    if (KeyCode == ui::vbKeyReturn && PositionenOffen() && !umschaltStrg && letztePreisspalte) {
        KeyCode = 0;
        if (neueZeile && !g.DataChanged()) {
            // Passes Enter on as a Tab, which lets the user leave the lines once the last one is
            // entered.
            TabulatorSenden();
            return;
        }
        // Remembered before storing, so that the step to the next row doesn't depend on where the
        // update leaves the grid.
        const long zeile = g.AktuelleZeile();
        if (g.DataChanged() && !g.Update()) return;  // refused: the line stays as typed
        g.setAktuelleZeile(zeile + 1);
        // The next line starts at the article number, wherever that column currently stands.
        if (ui::Column* a = g.Columns().Item(QStringLiteral("ArtikelNr"))) g.setCol(a->ColIndex());
        return;
    }
    if ((KeyCode == ui::vbKeyLeft || KeyCode == ui::vbKeyRight) && PositionenOffen() && spalte && !g.EditActive() &&
        !spalte->Text().isEmpty()) {
        const int ende = static_cast<int>(spalte->Text().size());
        g.setEditActive(true);
        // An arrow key in a filled cell opens it for editing, with the cursor at the start for
        // Left and at the end for Right. In an empty or already open cell the key keeps its usual
        // meaning.
        g.setSelStart(KeyCode == ui::vbKeyLeft ? 0 : ende);
        KeyCode = 0;
        return;
    }
    // F6: the cell of the line above, as if typed.
    if (KeyCode == ui::vbKeyF6) {
        KeyCode = 0;
        // The first line has none above it to copy from.
        if (!PositionenOffen() || !spalte || g.AktuelleZeile() <= 0) return;
        // the cell's update prices the line or takes the article over
        vb::FehlerUebergehen([&] { spalte->setValue(spalte->CellValue(g.RowBookmark(g.AktuelleZeile() - 1))); });
        ui::DoEvents();
        return;
    }
    // Down, F4 and the search keys in a column with a list.
    const bool liste = spalte && spalte->Button() && spalte->DropDown();
    if (!liste) return;
    const bool suche = KeyCode == TasteF3 || KeyCode == ui::vbKeyF5;
    // Down and F4 work in list columns in either mode, F3 and F5 only while the lines can be
    // edited.
    if (KeyCode != ui::vbKeyDown && KeyCode != TasteF4 && !(suche && PositionenOffen())) return;
    ui::TDBDropDown* dd = spalte->DropDown();
    if (dd == TDBDropDown1[0] && ArtikelListe) {
        // The article found goes into the cell, whose update takes it over.
        if (KeyCode == TasteF4 && !g.EditActive()) g.setEditActive(true);
        ArtikelListe->pCombo_KeyDown(KeyCode, Shift);
        // The search may have moved the focus to its own window, so it is returned to the grid.
        if (suche) {
            KeyCode = 0;
            g.setFocus();
        }
        return;
    }
    // The VAT-code list: F4 opens and closes it, a search key only closes it.
    if (KeyCode == TasteF4) {
        // Opens the cell first, so that a code chosen from the list has an edit to go into.
        if (!g.EditActive()) g.setEditActive(true);
        if (dd->IsOpen()) dd->Schliessen();
        else dd->Oeffnen();
        KeyCode = 0;
    } else if (suche) {
        if (dd->IsOpen()) dd->Schliessen();
        KeyCode = 0;
    }
}

void Rechnung::Währung_ItemChange() {
    // Currency changes made by code, such as the return to the old one after a failed conversion,
    // must not convert the lines.
    if (!EreignisseAktiv || !PositionenOffen()) return;
    // Saved first because WechselkursPrüfen overwrites Kurs and Einheit, and the old rate is
    // needed to convert the stored prices back. Without a rate for the new currency the invoice
    // returns to the main currency, and the lines are converted to that.
    const double altKurs = Kurs, altEinheit = Einheit;
    WechselkursPrüfen();
    PositionenUmrechnen(altKurs, altEinheit);
}
