// The window keys of the master-data window and the reactions of its
// fields: recalculation of amounts and prices, the VAT automation.

#include <QApplication>

#include "core/Fensterhilfen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Fensterhilfen.h"
#include "framework/Eingabefelder.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "masterdata/Infofeld.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "button/QXXPButton.h"
#include "platform/vb/Konvertierung.h"
#include "masterdata/Artikelpreise.h"
#include "posting/UStKuerzel.h"

namespace {

// The field the focused widget belongs to, and its bound field name.
QWidget* gebundenesFeld(QWidget* w, QString& feld) {
    // The focus may sit on an inner part of a control, so the search climbs through the parents
    // until one has a DataField. It stops at the window; the name is then empty and the result
    // null.
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        feld = w->property("DataField").toString();
        if (!feld.isEmpty()) return w;
    }
    return nullptr;
}

// The cell editor of a grid is a child of it, so the parents are searched as well.
bool inGrid(QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<ui::TDBGrid*>(w)) return true;
    return false;
}

}  // namespace

// Runs the same handler as a click on the tool, so keys and toolbar share one path. An unknown
// name does nothing. Whether the tool is enabled is not asked here; listeBearbeiten() does that
// itself.
void StammMaske::werkzeugAusloesen(const char* name) {
    if (ui::Tool* t = Werkzeug(QString::fromUtf8(name))) ActiveBar21_ToolClick(*t);
}

void StammMaske::listeBearbeiten() {
    if (Bearbeitung) return;
    dao::Recordset rs = Data1->Recordset();
    // Bof and Eof together mean an empty recordset, in which there is nothing to edit.
    if (!rs.istOffen() || (rs.Bof() && rs.Eof())) return;
    ui::Tool* t = Werkzeug(QStringLiteral("Ändern"));
    if (t && t->Enabled() && t->Visible()) ActiveBar21_ToolClick(*t);
}

// Setting KeyCode to 0 consumes the key; returning without that leaves it to the focused control.
// The keys in the switch return there, so the combinations below only see the rest.
void StammMaske::Form_KeyDown(int& KeyCode, int Shift) {
    QWidget* fokus = QApplication::focusWidget();
    QString feld;
    QWidget* gebunden = gebundenesFeld(fokus, feld);
    const int taste = KeyCode;
    switch (taste) {
    case ui::vbKeyReturn:
        // Field names are compared without regard to case, so the spelling of Speicherfeld need
        // not match the bound name exactly.
        if (Bearbeitung && gebunden && !Speicherfeld.isEmpty() && feld.compare(Speicherfeld, Qt::CaseInsensitive) == 0) {
            KeyCode = 0;
            werkzeugAusloesen("Neu");
        } else if (!Bearbeitung && Shift == 0 && fokus && (fokus == TDBGrid1 || TDBGrid1->isAncestorOf(fokus)) &&
                   !TDBGrid1->FilterActive()) {
            // Enter on the record list edits the record, as the status line says.
            KeyCode = 0;
            listeBearbeiten();
        }
        return;
    case ui::vbKeyEscape:
        // In edit mode a grid first drops its own unsaved change.
        if (Bearbeitung && inGrid(fokus)) return;
        KeyCode = 0;
        werkzeugAusloesen("Schließen");
        return;
    case ui::vbKeyF2:
        KeyCode = 0;
        // The calculator is an optional callback and may be unset. Afterwards the focus goes back
        // to the field that had it.
        if (RechnerAufrufen) RechnerAufrufen(Bearbeitung);
        if (fokus) fokus->setFocus();
        QApplication::processEvents();
        return;
    case ui::vbKeyF5:
        KeyCode = 0;
        // The key is consumed even when no list opens, as during editing or for kind 107.
        if (!Bearbeitung && Stammdatenart != 107) SuchlisteZeigen();
        return;
    case ui::vbKeyF6:
        KeyCode = 0;
        if (Bearbeitung && gebunden) {
            const MandantZustand& m = AktiverMandant();
            WertauswahlF6(gebunden, Data1->Recordset(), MitDirektverbindung ? m.DirektDatenbank : m.MandantDatenbank);
            gebunden->setFocus();
        }
        return;
    case ui::vbKeyF11:
        KeyCode = 0;
        NaechstesFensterAktivieren(this);
        return;
    default: break;
    }
    // Function key codes follow one another, so F1 plus 8 is F9. Shift is compared for equality
    // here and below: Ctrl+Shift+R, for example, does not refresh.
    if (taste == ui::vbKeyF1 + 8 && Shift == ui::vbShiftMask) {  // Shift+F9
        if (!Bearbeitung) {
            KeyCode = 0;
            // Set before the tool is triggered, so that it is in place when the handler runs.
            NeuKopieren = true;
            werkzeugAusloesen("Neu");
        }
    } else if (taste == 'K' && Shift == (ui::vbCtrlMask | ui::vbShiftMask)) {
        KeyCode = 0;
        KontextmenueZeigen();
    } else if (taste == 'R' && Shift == ui::vbCtrlMask && !Bearbeitung) {
        KeyCode = 0;
        // Keeps the column layout of the grid, which assigning the recordset again would otherwise
        // rebuild.
        TDBGrid1->HoldFields();
        try {
            dao::Recordset rs = Data1->Recordset();
            rs.Requery();
            Data1->setRecordset(rs);
        } catch (const vb::Fehler&) {
        }
        DatensatzNeuAnzeigen();
    }
}

// Hands the current query, condition and record to the search list and gets back the position of
// the chosen record.
void StammMaske::SuchlisteZeigen() {
    SuchlisteF5Angaben a;
    a.RecSet = Data1->Recordset();
    a.SuchFeld = Schluesselfeld;
    a.SQLText = Grundabfrage;
    a.ft = C1Elastic1->font();
    try {
        // The key of the current record serves as the preset. If it can't be read, the list opens
        // without one.
        if (HatDaten()) a.VorgabeSuchRec = a.RecSet.Wert(Schluesselfeld);
    } catch (const vb::Fehler&) {
    }
    a.AufrufSuchVorgabe = AktuelleBedingung;
    a.Videofeld = Anzeigefeld;
    a.StammArt = Stammdatenart;
    a.SuchDatenbank = Fensterdatenbank();
    SuchPosition = SuchlisteF5Aufrufen(a);
    const dao::Lesezeichen lz = SuchPosition;
    // An empty bookmark means that no record was chosen, and the window stays where it is.
    // Otherwise the old row selection is cleared, as it belongs to the previous position.
    if (!lz.isEmpty()) {
        Data1->BookmarkSetzen(lz);
        TDBGrid1->SelBookmarks().Clear();
    }
    TDBGrid1->setFocus();
}

// Setting a calculated amount raises Change again for that field. BetragBerechnung blocks this
// echo; without it the result would be taken for typing and start the next calculation.
void StammMaske::TDBNumber1_Change(int index) {
    if (BetragBerechnung) return;
    // Stands before the test for Bearbeitung so that the rate also follows when records are only
    // being viewed.
    if (Stammdatenart == 2002 && index == 15) UStProzentAnzeigen();
    if (!Bearbeitung) return;
    BetragBerechnung = true;
    // Shifts the field index to the amount index: field 3 becomes 1, the VAT amount.
    if (Stammdatenart == 3 && index >= 2 && index <= 4) VorlagenBetraegeBerechnen(index - 2);
    if (Stammdatenart == 2002) {
        // A new VAT code changes one of the two prices. Artikelrechenart decides which one stays:
        // 17 keeps the gross price and recalculates net, 16 does the reverse.
        if (index == 15) ArtikelPreiseBerechnen(Artikelrechenart ? 17 : 16);
        if (index == 16 || index == 17) ArtikelPreiseBerechnen(index);
    }
    BetragBerechnung = false;
}

// Looks up the rate for the VAT code in the field. An empty, zero or unknown code leaves satz at
// its initial value, so the rate of the previous code does not stay on display.
void StammMaske::UStProzentAnzeigen() {
    vb::Currency satz;
    // The code as typed so far: the rate follows the typing, in new mode too.
    const vb::Variant code = TDBNumber1[15]->Eingabewert();
    const double nr = code.istNull() || code.istEmpty() ? 0 : vb::CDbl(code);
    if (nr > 0)
        if (const UStKuerzelEintrag* e = UStKuerzelSuchen(int16_t(nr))) satz = e->UStProzent;
    if (Umsatzinfo[4]) Umsatzinfo[4]->gebundenenWertZeigen(vb::Variant(satz));
}

// index names the price that is the source, and the other field is the target: 17 (gross) writes
// 16 (net), and 16 writes 17. The target is marked as changed because the program set it, not the
// user.
void StammMaske::ArtikelPreiseBerechnen(int index) {
    if (index != 16 && index != 17) return;
    // The fields as typed so far: a new record's fields hold no value before
    // they are left.
    const Artikelpreis p = ArtikelpreisBerechnen(TDBNumber1[17]->Eingabewert(), TDBNumber1[16]->Eingabewert(),
                                                 TDBNumber1[15]->Eingabewert(), index == 17);
    ui::Zahlenfeld* ziel = TDBNumber1[index == 17 ? 16 : 17];
    ziel->setValue(vb::Variant(index == 17 ? p.Netto.toDouble() : p.Brutto.toDouble()));
    ui::GebundenGeaendertSetzen(ziel, true);
}

void StammMaske::Umsatzinfo_DblClick(int index) {
    if (index != 5 || !Umsatzinfo[5]) return;
    // Only switches the direction. The prices shown stay until a price or the VAT code changes.
    Artikelrechenart = !Artikelrechenart;
    Umsatzinfo[5]->setText(Artikelrechenart ? QStringLiteral("Brutto > Netto") : QStringLiteral("Netto > Brutto"));
}

// Choosing a contra account sets VAT account and rate from its AutomatikUST entry. If that names
// 1776 and 1776 carries 19 percent, both are taken over; without an entry the VAT account is
// emptied and the rate becomes 0.
void StammMaske::KontoGegen_ItemChange() {
    if (!Bearbeitung || Stammdatenart != 3) return;
    const vb::Variant a = Kontofeld(KontoGegen->BoundText(), QStringLiteral("AutomatikUST"));
    const QString automatik = a.istNull() || a.istEmpty() ? QString() : vb::CStr(a).trimmed();
    double p = 0;
    if (!automatik.isEmpty()) {
        // The automatic account brings its rate along.
        const vb::Variant satz = Kontofeld(automatik, QStringLiteral("USTProzent"));
        if (!satz.istNull() && !satz.istEmpty()) p = vb::CDbl(satz);
    }
    KontoUSt->setBoundText(automatik);
    KontoUSt->setDataChanged(true);
    UStProzentsatz->setValue(vb::Variant(p));
    ui::GebundenGeaendertSetzen(UStProzentsatz, true);
    VorlagenBetraegeBerechnen(-1);
}

// Meant to run once per window, since each further run would connect the grid signals again and
// their handlers would run twice. Array places without a control are skipped, and the index is
// captured by value because the loop variable is gone when an event arrives.
void StammMaske::feldereignisseVerbinden() {
    for (size_t i = 0; i < TDBNumber1.size(); ++i)
        if (TDBNumber1[i]) {
            TDBNumber1[i]->Change = [this, i] { TDBNumber1_Change(int(i)); };
            TDBNumber1[i]->InvalidRange = [this, i] {
                if (Bearbeitung) EingabebereichPruefen(TDBNumber1[i]);
            };
        }
    connect(KontoGegen, &ui::TDBCombo::ItemChange, this, [this] { KontoGegen_ItemChange(); });
    for (int i = 0; i < int(Command1.size()); ++i)
        if (Command1[size_t(i)]) Command1[size_t(i)]->Click = [this, i] { Command1_Click(i); };
    for (ui::Zahlenfeld* f : {ABWert[0], ABWert[1], Budget}) {
        f->Change = [this] {
            // Filling the fields while a record is only viewed raises Change too, so the
            // recalculation is limited to editing.
            if (Bearbeitung) JahreswerteAnzeigen(true);
        };
        f->GotFocus = [this, f] {
            Hilfetext(f == Budget ? QStringLiteral("Eingabe Jahres-Budgetwert") : QStringLiteral("Eingabe ") + f->toolTip());
            if (Optionen().EingabefelderHervorheben) f->setBackColor(ui::VbFarbe(Optionen().EingabeHervorhebungFarbe));
        };
        f->LostFocus = [f] {
            if (Optionen().EingabefelderHervorheben) f->setBackColor(QApplication::palette().color(QPalette::Base));
        };
        f->KeyPress = [](int& taste) {
            // Replaces Enter with the result of TabulatorSenden(), so the field does not receive
            // the Enter itself.
            if (taste == 13) taste = TabulatorSenden();
        };
    }
    for (int i = 0; i < 2; ++i) {
        ui::TDBGrid* g = TDBGrid2[size_t(i)];
        if (!g) continue;
        // Only the first grid requests row styles; the style handler below checks the index again
        // and colours two fixed rows.
        if (i == 0) g->setFetchRowStyle(true);
        connect(g, &ui::TDBGrid::AfterUpdate, this, [this, i] { TDBGrid2_AfterUpdate(i); });
        connect(g, &ui::TDBGrid::BeforeColUpdate, this,
                [this, i](int c, vb::Variant& alt, int& cancel) { TDBGrid2_BeforeColUpdate(i, c, alt, cancel); });
        connect(g, &ui::TDBGrid::BeforeUpdate, this, [this, i](int& cancel) { TDBGrid2_BeforeUpdate(i, cancel); });
        connect(g, &ui::TDBGrid::Error, this, [this, i](int f, int& a) { TDBGrid2_Error(i, f, a); });
        connect(g, &ui::TDBGrid::KeyDown, this, [this, i](int& k, int s) { TDBGrid2_KeyDown(i, k, s); });
        connect(g, &ui::TDBGrid::RowColChange, this, [this, i](const ui::GridLesezeichen&, int) { TDBGrid2_Statustext(i); });
        connect(g, &ui::TDBGrid::ButtonClick, this, [this, g](int) {
            if (Bearbeitung && Stammdatenart == 3 && !g->EditActive()) g->setEditActive(true);
        });
        connect(g, &ui::TDBGrid::Click, this, [this, g] {
            if (!Bearbeitung) g->setFocus();
        });
        connect(g, &ui::TDBGrid::SelChange, this, [g](int&) { g->setFocus(); });
        connect(g, &ui::TDBGrid::FetchRowStyleEvent, this, [i](int, const ui::GridLesezeichen& lz, ui::Style& stil) {
            long z = 0;
            // A bookmark that gives no array row keeps the normal style.
            if (i != 0 || !ui::ArrayZeile(lz, z)) return;
            if (z == 13) stil.BackColor = QColor(255, 255, 0);
            if (z == 14) stil.BackColor = QColor(0, 255, 0);
        });
    }
    // The Delete key on the record list deletes, as the tool does.
    connect(TDBGrid1, &ui::TDBGrid::KeyUp, this, [this](int& k, int) {
        // In the filter bar Delete must erase text, not a record, and during editing it belongs to
        // the field.
        if (k == ui::vbKeyDelete && !TDBGrid1->FilterActive() && !Bearbeitung) werkzeugAusloesen("Löschen");
    });
    // A double click on a record edits it, as the status line says; one on
    // the header or the filter bar does not.
    connect(TDBGrid1, &ui::TDBGrid::MouseDown, this, [this](int, int, double, double y) { m_listeKlickY = y; });
    connect(TDBGrid1, &ui::TDBGrid::DblClick, this, [this] {
        if (TDBGrid1->RowContaining(m_listeKlickY) >= 0) listeBearbeiten();
    });
}
