// Field events of the master-data window that depend on the kind: the
// cost-centre look-up of a template, the rate of the chosen VAT account,
// the template's amount fields by mode and its free account lists, the
// articles' calculation mode, and the resize rules of the panels.

#include <QApplication>
#include <QSplitter>

#include "core/Mandant.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "framework/clsTDBCombo.h"
#include "masterdata/Infofeld.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Combo.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/KontenSql.h"

namespace {

// Links the window's field events to their handlers and keeps dependent fields in step with what
// the user enters. artEreignisseVerbinden does the wiring, and the handlers then test
// Stammdatenart, and where they change record values mostly Bearbeitung as well, before they act.
// Looked-up values go through geaendertZeigen, so they count as changes to the record, and a new
// VAT rate in a template recalculates the amounts under the BetragBerechnung flag. The resize
// handlers hand the font of C1Elastic1 down to grids, panels and combos.
double zahl(const vb::Variant& v) {
    try {
        return v.istNull() || v.istEmpty() ? 0 : vb::CDbl(v);
    } catch (const vb::Fehler&) {
        return 0;
    }
}

// A value set by code is marked as changed explicitly, so that it is treated like one the user
// typed.
void geaendertZeigen(QWidget* w, const vb::Variant& v) {
    ui::GebundenenWertZeigen(w, v);
    ui::GebundenGeaendertSetzen(w, true);
}

// All template amounts anew; the fields it writes do not start their own
// recalculation.
void alleBetraege(StammMaske& f) {
    // The earlier state is restored rather than simply set to false, so a call made while a
    // calculation is already running does not lift the outer block.
    const bool vorher = f.BetragBerechnung;
    f.BetragBerechnung = true;
    f.VorlagenBetraegeBerechnen(-1);
    f.BetragBerechnung = vorher;
}

}  // namespace

// Look-ups have to use the same database as the window's records, so they take it from here
// instead of choosing for themselves.
dao::Database StammMaske::Fensterdatenbank() const {
    const MandantZustand& m = AktiverMandant();
    return MitDirektverbindung ? m.DirektDatenbank : m.MandantDatenbank;
}

// Reads one column of one account. A blank number, an unknown account and a database error all
// give Null, so the caller cannot tell them apart. feld goes into the statement as it stands and
// must be a column name; nr is taken by value because its quotes are doubled in place.
vb::Variant StammMaske::Kontofeld(QString nr, const QString& feld) const {
    if (nr.trimmed().isEmpty()) return vb::Variant::Null();
    try {
        dao::Recordset k = Fensterdatenbank().OpenRecordset(QStringLiteral("SELECT ") + feld +
                                                                QStringLiteral(" FROM Konten WHERE KontoNr = '") +
                                                                nr.replace(u'\'', QStringLiteral("''")) + u'\'',
                                                            dao::dbOpenSnapshot);
        return k.Eof() ? vb::Variant::Null() : k.Wert(0);
    } catch (const vb::Fehler&) {
        return vb::Variant::Null();
    }
}

// The controls must exist before this runs, since several are used without a null check. The loops
// skip empty slots and capture the index by value, as the loop variable is gone when an event
// arrives.
void StammMaske::artEreignisseVerbinden() {
    for (size_t i = 0; i < TDBNumber1.size(); ++i)
        if (TDBNumber1[i]) TDBNumber1[i]->DropOpen = [this, i](bool& abbrechen) { TDBNumber1_DropOpen(int(i), abbrechen); };
    connect(KontoUSt, &ui::TDBCombo::ItemChange, this, [this] { KontoUSt_ItemChange(); });
    connect(KontoUSt, &ui::TDBCombo::KeyUp, this, [this](int& taste, int) { KontoUSt_KeyUp(taste); });
    connect(KontoUSt, &ui::TDBCombo::NotInList, this, [this](QString&, int&) { KontoUSt_NotInList(); });
    for (size_t i = 0; i < Umsatzinfo.size(); ++i)
        if (Umsatzinfo[i]) connect(Umsatzinfo[i], &Infofeld::DblClick, this, [this, i] { Umsatzinfo_DblClick(int(i)); });
    // The test for edit mode sits in this handler and not in FreieBuchungUmschalten, so that
    // method can also be called outside an edit.
    Mh3dCheck1[1]->Click = [this] {
        if (Bearbeitung && Stammdatenart == 3) FreieBuchungUmschalten();
    };
    SSDBOptSet1[2]->Click = [this](int) {
        if (Bearbeitung) BetragsfelderFreigeben();
    };
    C1Elastic1->Resize = [this] { C1Elastic1_ResizeChildren(); };
    connect(Teiler, &QSplitter::splitterMoved, this, [this](int pos, int) { C1Elastic1_ResizeGridCol(pos); });
    for (size_t i = 1; i < ElasticOne1.size(); ++i)
        if (ElasticOne1[i]) ElasticOne1[i]->Resize = [this, i] {
            // The panel's font and check boxes are set first, then the combos that lie on it.
            ElasticOne1_ResizeChildren(int(i));
            ElasticOne1_RealignFrame(int(i));
        };
}

// --- the cost-centre look-up ----------------------------------------------------

void StammMaske::TDBNumber1_DropOpen(int index, bool& abbrechen) {
    ui::Zahlenfeld* feld = TDBNumber1[size_t(index)];
    if (!feld || Stammdatenart == 5) return;
    // The field is recognised by the column it is bound to, not by its index, so the look-up works
    // wherever a kind places its cost centre.
    if (ui::DataField(feld).compare(QStringLiteral("Kostenstelle"), Qt::CaseInsensitive) != 0) return;
    // The look-up list takes the place of the field's own drop-down, which is therefore cancelled.
    abbrechen = true;
    KostenstelleSuchen(feld);
}

// Opens the cost centres, lets the user pick one in the search list and copies its number into the
// field. The focus returns to the field on each path, whether a record was chosen, nothing was
// chosen or the table could not be opened.
void StammMaske::KostenstelleSuchen(ui::Zahlenfeld* feld) {
    const QString sql = QStringLiteral("SELECT * From Kostenstellen");
    // The cost centres live where the window's templates live, in the
    // linked database while the direct link is on.
    dao::Database db = Fensterdatenbank();
    dao::Recordset rs;
    try {
        rs = db.OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly);
    } catch (const vb::Fehler&) {
        feld->setFocus();
        return;
    }
    SuchlisteF5Angaben a;
    a.RecSet = rs;
    a.SuchFeld = QStringLiteral("Kostenstelle");
    a.SQLText = sql;
    a.ft = C1Elastic1->font();
    a.VorgabeSuchRec = feld->Value();
    a.Videofeld = QStringLiteral("Text");
    a.StammArt = 5;
    a.SuchDatenbank = db;
    SuchPosition = SuchlisteF5Aufrufen(a);
    // The result is a bookmark of rs, so rs must stay open until the value is read. An empty
    // bookmark means no choice, and the field then keeps its content.
    if (!SuchPosition.isEmpty()) {
        try {
            rs.SetBookmark(SuchPosition);
            geaendertZeigen(feld, rs.Wert(QStringLiteral("Kostenstelle")));
        } catch (const vb::Fehler&) {
        }
    }
    try {
        rs.Close();
    } catch (const vb::Fehler&) {
    }
    feld->setFocus();
}

// --- the VAT account ------------------------------------------------------------

void StammMaske::KontoUSt_ItemChange() {
    if (!Bearbeitung) return;
    if (Stammdatenart != 3 && Stammdatenart != 106) return;
    // A missing account or an empty rate comes back as Null, which zahl turns into 0. In a
    // template the new rate also changes the amounts; kind 106 only stores it.
    const vb::Variant p = Kontofeld(KontoUSt->BoundText(), QStringLiteral("UStProzent"));
    const double satz = zahl(p);
    if (Stammdatenart == 3) {
        geaendertZeigen(UStProzentsatz, vb::Variant(satz));
        alleBetraege(*this);
    } else {
        geaendertZeigen(TDBNumber1[9], vb::Variant(satz));
    }
}

// Keeps the rate in step while an account is being typed, before the combo reports a chosen item.
void StammMaske::KontoUSt_KeyUp(int KeyCode) {
    if (!Bearbeitung || Stammdatenart != 3) return;
    auto ohneSatz = [this] {
        geaendertZeigen(UStProzentsatz, vb::Variant(0.0));
        alleBetraege(*this);
    };
    if (KontoUSt->Text().trimmed().isEmpty()) {
        // An emptied text must also clear the bound number and be marked as changed, otherwise the
        // old account would stay linked to the record.
        KontoUSt->setBoundText(QString());
        KontoUSt->setDataChanged(true);
        ohneSatz();
    }
    const bool zeichen = (KeyCode >= 'A' && KeyCode <= 'Z') || (KeyCode >= '0' && KeyCode <= '9') ||
                         (KeyCode >= 96 && KeyCode <= 105);
    const QString gebunden = KontoUSt->BoundText();
    if (!zeichen || gebunden.isEmpty()) return;
    // The bound number can lag behind the text. With 1234 bound, the text 123 no longer begins
    // with it and the rate drops to 0, while 1234 followed by a name looks the rate up again.
    if (!KontoUSt->Text().startsWith(gebunden)) {
        ohneSatz();
    } else {
        KontoUSt_ItemChange();
    }
}

// Text that matches no account has no rate, so the template is calculated with 0.
void StammMaske::KontoUSt_NotInList() {
    if (!Bearbeitung || Stammdatenart != 3) return;
    geaendertZeigen(UStProzentsatz, vb::Variant(0.0));
    alleBetraege(*this);
}

// --- the template's fields ------------------------------------------------------

void StammMaske::BetragsfelderFreigeben() {
    if (!Bearbeitung || Stammdatenart != 3) return;
    // Gross, VAT and net as each mode takes them from the user.
    static const bool frei[4][3] = {{true, false, false}, {true, true, false}, {false, false, true}, {false, true, true}};
    int modus = SSDBOptSet1[2]->Value();
    // Any value outside 0 to 3 falls back to mode 0, which also keeps the index inside the table.
    if (modus < 0 || modus > 3) modus = 0;
    // Fields 2, 3 and 4 stand for gross, VAT and net. Mode 1, for example, opens 2 and 3 and locks
    // 4, which is then calculated.
    for (int i = 0; i < 3; ++i) TDBNumber1[size_t(2 + i)]->setEnabled(frei[modus][i]);
    alleBetraege(*this);
    ElasticOne1[8]->update();
}

void StammMaske::FreieBuchungUmschalten() {
    if (Stammdatenart != 3) return;
    const bool frei = Mh3dCheck1[1]->Value() == 1;
    // The lists are selected anew only when the state really changes. FreieKontenlisten must
    // therefore be updated after each switch, as is done at the end.
    if (frei == FreieKontenlisten) return;
    // Only lists 0 and 1 change, those of KontoAusgang and KontoGegen. The VAT list, number 2,
    // keeps its selection. An empty filter lifts the restriction to account groups.
    for (int i = 0; i < 2; ++i)
        if (KontenAuswahllisten[size_t(i)])
            KontenAuswahllisten[size_t(i)]->theComboNeuSelektion(frei ? QString() : Kontengruppenfilter(int16_t(i)));
    FreieKontenlisten = frei;
}

// --- resize rules ---------------------------------------------------------------

void StammMaske::C1Elastic1_ResizeChildren() {
    const QFont schrift = C1Elastic1->font();
    // The font is set only when it differs, which saves needless layout work during a resize.
    if (TDBGrid1->font() != schrift) TDBGrid1->setFont(schrift);
    if (ui::Style* kopf = TDBGrid1->Styles().Item(QStringLiteral("Heading")); kopf && kopf->Font) kopf->Font = schrift;
    // A page step follows the number of visible rows but is at least 1, so paging still moves when
    // the grid is too low to show a row.
    SSDBData1->setPageValue(std::max(1, TDBGrid1->VisibleRows()));
}

// Keeps the list width as a percentage, so it can follow the window's size: 300 of 1200 pixels
// gives 25. Nothing is stored before the window is active, while SuchlisteAnzeige is 2 or more, or
// at a width of 0, which would divide by zero.
void StammMaske::C1Elastic1_ResizeGridCol(int listenbreite) {
    const int gesamt = C1Elastic1->width();
    if (!Aktiviert || SuchlisteAnzeige >= 2 || gesamt <= 0) return;
    SuchlisteBreite = 100.0f * float(listenbreite) / float(gesamt);
}

void StammMaske::ElasticOne1_ResizeChildren(int index) {
    ui::ElastischesFeld* panel = ElasticOne1[size_t(index)];
    const QFont schrift = C1Elastic1->font();
    if (panel->font() != schrift) panel->setFont(schrift);
    // The box of a check box is half as high as the control.
    auto kasten = [](ui::Kontrollkaestchen* c) {
        if (!c) return;
        // A control 30 pixels high gets a box of 15, and one of 10 gets 6 instead of 5 because of
        // the lower limit.
        const int seite = std::max(6, int(c->height() * 0.5));
        const QString stil = QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(seite);
        if (c->styleSheet() != stil) c->setStyleSheet(stil);
    };
    auto kopfschrift = [&schrift](ui::TDBGrid* g) {
        if (!g) return;
        if (ui::Style* kopf = g->Styles().Item(QStringLiteral("Heading")); kopf && kopf->Font) kopf->Font = schrift;
        if (g->font() != schrift) g->setFont(schrift);
    };
    switch (index) {
    case 1: kasten(Mh3dCheck1[3]); break;
    case 2:
        if (Anzeigejahr) {
            QFont f = schrift;
            // The size is worked out from the base font and not from the label's own, so repeated
            // resizing does not make it grow: 10 points always give 12.
            f.setPointSizeF(schrift.pointSizeF() * 1.2);
            if (Anzeigejahr->font() != f) Anzeigejahr->setFont(f);
        }
        kasten(Mh3dCheck1[0]);
        kopfschrift(TDBGrid2[0]);
        break;
    case 3: kasten(Mh3dCheck1[4]); break;
    case 8: kasten(Mh3dCheck1[1]); break;
    case 9:
        kasten(Mh3dCheck1[2]);
        kopfschrift(TDBGrid2[1]);
        break;
    default: break;
    }
}

void StammMaske::ElasticOne1_RealignFrame(int index) {
    std::vector<std::pair<ui::TDBCombo*, int>> combos;
    // KontoUSt lies on a different panel for each kind: 1 for accounts, 12 for kind 106 and 8 for
    // templates. The number beside each combo is its index in KontenAuswahllisten. For other pairs
    // of panel and kind the list stays empty and nothing happens.
    if ((index == 1 && Stammdatenart == 1) || (index == 12 && Stammdatenart == 106)) combos = {{KontoUSt, 2}};
    if (index == 8 && Stammdatenart == 3) combos = {{KontoAusgang, 0}, {KontoGegen, 1}, {KontoUSt, 2}};
    const QFont schrift = C1Elastic1->font();
    for (const auto& [combo, liste] : combos) {
        if (combo->font() != schrift) combo->setFont(schrift);
        // A resize can arrive before the account lists are created, so both the flag and the
        // pointer are checked.
        if (KontenlistenAngelegt && KontenAuswahllisten[size_t(liste)])
            KontenAuswahllisten[size_t(liste)]->theComboResize(schrift, float(C1Elastic1->width() * 15));
    }
}
