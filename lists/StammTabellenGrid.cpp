// The list window's grid events: filter bar and heading sort of the list
// grid, double clicks, the cash report's total, keys and focus, and what
// follows when the sizers rescale the window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QMainWindow>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Zeitraum.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridSpaltenbreiten.h"
#include "lists/StammTabellen.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/SchrittUebergehen.h"

namespace {

// Gives an amount that can be added up: Null, Empty, blank text and text that CCur cannot convert
// count as zero, so one bad cell does not stop the total.
vb::Currency betragOderNull(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    if (v.istText() && v.textWert().trimmed().isEmpty()) return {};
    try {
        return vb::CCur(v);
    } catch (const vb::Fehler&) {
        return {};
    }
}

// Tells whether the current row is scrolled out of view. With 10 visible rows, Row 0 to 9 is
// inside and -1 or 10 is outside; a grid without a current row counts as inside, so nothing is
// scrolled for it.
bool zeileAusserhalb(const ui::TDBGrid& g) {
    if (g.AktuelleZeile() < 0) return false;
    const long r = g.Row();
    return r < 0 || r >= g.VisibleRows();
}

}  // namespace

// Wires both grids once; a second call would connect the handlers again and run each of them twice
// per event.
void StammTabellen::gridEreignisseVerbinden() {
    for (ui::TDBGrid* g : {TDBGrid1, TDBGrid2}) {
        // a list is for looking: the commands write through clones
        g->setAllowUpdate(false);
        g->setAllowAddNew(false);
        g->setAllowDelete(false);
        // Besides the Allow switches, the four Before events are cancelled as well, so an edit,
        // insertion or deletion that still gets that far is turned down.
        connect(g, &ui::TDBGrid::BeforeUpdate, this, [](int& Cancel) { Cancel = 1; });
        connect(g, &ui::TDBGrid::BeforeColUpdate, this, [](int, vb::Variant&, int& Cancel) { Cancel = 1; });
        connect(g, &ui::TDBGrid::BeforeInsert, this, [](int& Cancel) { Cancel = 1; });
        connect(g, &ui::TDBGrid::BeforeDelete, this, [](int& Cancel) { Cancel = 1; });
    }
    connect(TDBGrid1, &ui::TDBGrid::DblClick, this, &StammTabellen::TDBGrid1_DblClick);
    connect(TDBGrid2, &ui::TDBGrid::DblClick, this, &StammTabellen::TDBGrid2_DblClick);
    connect(TDBGrid1, &ui::TDBGrid::FormatText, this, &StammTabellen::TDBGrid1_FormatText);
    connect(TDBGrid1, &ui::TDBGrid::Error, this, &StammTabellen::TDBGrid1_Error);
    connect(TDBGrid2, &ui::TDBGrid::Click, this, &StammTabellen::TDBGrid2_Click);
    connect(TDBGrid1, &ui::TDBGrid::KeyPress, this, &StammTabellen::TDBGrid1_KeyPress);
    connect(TDBGrid2, &ui::TDBGrid::KeyPress, this, &StammTabellen::TDBGrid2_KeyPress);
    connect(TDBGrid1, &ui::TDBGrid::KeyUp, this, &StammTabellen::TDBGrid1_KeyUp);
    connect(TDBGrid2, &ui::TDBGrid::KeyUp, this, &StammTabellen::TDBGrid2_KeyUp);
    // Resizes and mouse releases of these three containers arrive in eventFilter.
    for (QObject* o : std::initializer_list<QObject*>{C1Elastic1, C1Elastic2, VSElastic1}) o->installEventFilter(this);
}

// --- filter bar and heading of TDBGrid1

void StammTabellen::GridNeuSortSelekt_GridNeuSelektieren() {
    // Filter text and sort field are taken from the filter bar before the query. FilterzeileAktiv
    // is true only while DatenSelektieren runs, which marks this query as coming from the filter
    // bar.
    liste.Filterbedingung = GridNeuSortSelekt->FilterSuchText();
    liste.Sortierfeld = GridNeuSortSelekt->GridSortFeld();
    liste.FilterzeileAktiv = true;
    DatenSelektieren();
    liste.FilterzeileAktiv = false;
}

void StammTabellen::GridNeuSortSelekt_GridNeuSortieren() {
    // The old sort field must be saved before the next lines overwrite it.
    VorherigesSortfeld = liste.Sortierfeld;
    liste.Filterbedingung = GridNeuSortSelekt->FilterSuchText();
    liste.Sortierfeld = GridNeuSortSelekt->GridSortFeld();
    liste.Sortierrichtung = GridNeuSortSelekt->GridSortRichtung();
    // Sorting by a heading switches the extended sort off but keeps its stored order, so
    // SortErweiterung_MouseUp can switch it on again.
    liste.ErweiterteSortierungAktiv = false;
    DatenSelektieren();
}

// --- double clicks

void StammTabellen::TDBGrid1_DblClick() {
    using namespace listenart;
    const int16_t art = liste.Listenart;
    if (art == Kontenplan || art == Summensaldenliste) {
        werkzeug("Kontoblatt");
        return;
    }
    if (art != Journalliste || m_befehl) return;
    // A booking opens only with the first entry of the second list chosen, a current row present
    // and m_leer not set.
    if (Combo1[1]->currentIndex() != 0 || TDBGrid1->Bookmark().isEmpty() || m_leer) return;
    vb::SchrittUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        const vb::Variant datum = rs.Wert(QStringLiteral("Belegdatum"));
        const MandantZustand& m = AktiverMandant();
        // Only a date or a text goes on to CDate; with any other value, such as Null, the double
        // click does nothing.
        if (!datum.istDatum() && !datum.istText()) return;
        // The year is worked out from the booking's own date, so a row from another year ends in
        // the message and not in the booking form.
        if (GeschaeftsjahrErmitteln(vb::CDbl(vb::CDate(datum))) != m.AktuellesBuchungsjahr) {
            Meldung(QStringLiteral("Die direkte Buchungsanzeige kann nur für das \reingestellte Buchungsjahr ") +
                        QString::number(m.AktuellesBuchungsjahr) + QStringLiteral(" erfolgen!"),
                    knopf::vbOKOnly);
            return;
        }
        if (!BuchungsmaskeZeigen) return;
        ui::MousePointerSetzen(ui::vbHourglass);
        Hilfetext(QStringLiteral("Buchung wird in der Buchungsmaske geladen..."));
        // under the direct link the journal query joins the split lines, which carry their own LfdNr
        const vb::Variant nr = rs.Wert(m.Direktverbindung ? QStringLiteral("Journal.LfdNr") : QStringLiteral("LfdNr"));
        BuchungsmaskeZeigen(vb::CLng(nr));
    });
}

void StammTabellen::TDBGrid2_DblClick() {
    const int16_t art = liste.Listenart;
    if (art == listenart::Budget || art == listenart::Prognose) werkzeug("Kontoblatt");
}

// --- the cash report's total

void StammTabellen::TDBGrid1_FormatText(int, vb::Variant& Value, const ui::GridLesezeichen& Bookmark) {
    // For other kinds Value stays as the grid passed it.
    if (liste.Listenart != listenart::Kassenbericht) return;
    vb::SchrittUebergehen([&] {
        ui::GridQuelle* q = TDBGrid1->quelle();
        if (!q) return;
        // The row is looked up from the bookmark of the cell being formatted, because the grid
        // asks for each row it draws and not just for the current one.
        const long zeile = q->zeileVon(Bookmark);
        if (zeile < 0) return;
        vb::Currency summe;
        for (const char* feld : {"B", "S", "K", "Z"}) {
            // A field the source does not have is skipped. With B = 10, S empty, K = 5 and Z = -3
            // the cell shows 12, in the client's first number format.
            const int f = q->feldSuchen(QString::fromUtf8(feld));
            if (f >= 0) summe = summe + betragOderNull(q->wert(zeile, f));
        }
        Value = vb::Variant(vb::Format(vb::Variant(summe), AktiverMandant().Zahlenformate[0]));
    });
}

// Each error the grid reports gets the same answer, whatever its number.
void StammTabellen::TDBGrid1_Error(int, int& Response) { Response = ui::dbgResponseIgnore; }

// --- focus, keys, click

void StammTabellen::TDBGrid1_GotFocus() { Hilfetext(liste.Hinweistext); }

void StammTabellen::TDBGrid2_GotFocus() { Hilfetext(QStringLiteral("Diese Daten sind ermittelt worden")); }

void StammTabellen::TDBGrid2_Click() {
    // The focus may sit on a widget inside a grid, so the parents are searched too. If the focus
    // is in neither grid, or nowhere, TDBGrid2 takes it.
    QWidget* aktiv = QApplication::focusWidget();
    bool imGrid = false;
    for (QWidget* w = aktiv; w && !imGrid; w = w->parentWidget()) imGrid = qobject_cast<ui::TDBGrid*>(w) != nullptr;
    if (!imGrid) vb::SchrittUebergehen([&] { TDBGrid2->setFocus(); });
}

void StammTabellen::TDBGrid1_KeyPress(int& KeyAscii) {
    if (KeyAscii != 13 || m_befehl) return;
    // DoEvents can run code that destroys the window, so the pointer is tested before a member is
    // used again.
    QPointer<StammTabellen> selbst(this);
    ui::DoEvents();
    if (selbst) Combo1[0]->setFocus();
}

void StammTabellen::TDBGrid2_KeyPress(int& KeyAscii) {
    // Tab is turned into Enter and then takes the same way as in TDBGrid1, on to the first
    // selection list.
    if (KeyAscii == 9) KeyAscii = 13;
    TDBGrid1_KeyPress(KeyAscii);
}

void StammTabellen::TDBGrid1_KeyUp(int& KeyCode, int Shift) {
    // VorschauTaste holds the key whose press was already handled. Its release is swallowed and
    // the mark cleared, so the next press of that key counts again; the test for 0 keeps an empty
    // mark from matching.
    if (KeyCode != 0 && KeyCode == VorschauTaste) {
        // the window handled it when it went down
        VorschauTaste = 0;
        KeyCode = 0;
        return;
    }
    // Escape closes the window, so the handler returns at once and touches no member afterwards.
    if (KeyCode == 27) {
        if (isVisible()) werkzeug("Schließen");
        return;
    }
    Form_KeyUp(KeyCode, Shift);
}

void StammTabellen::TDBGrid2_KeyUp(int& KeyCode, int Shift) { TDBGrid1_KeyUp(KeyCode, Shift); }

void StammTabellen::C1Elastic_MouseUp(int Button, int, double, double) {
    if (Button == 2) KontextmenueAnzeigen();
}

// --- rescaling

void StammTabellen::C1Elastic1_ResizeChildren() {
    // Headings and footings take over the current font of C1Elastic1, so they follow the size of
    // the panel.
    const QFont schrift = C1Elastic1->font();
    for (ui::TDBGrid* g : {TDBGrid1, TDBGrid2}) {
        if (g->isHidden()) continue;
        vb::SchrittUebergehen([&] {
            for (const char* stil : {"Heading", "Footing"})
                if (ui::Style* s = g->Styles().Item(QString::fromUtf8(stil))) s->Font = schrift;
            g->update();
        });
        if (g == TDBGrid1) {
            // The data bar pages by as many rows as the grid now shows.
            vb::SchrittUebergehen([&] { SSDBData1->setPageValue(g->VisibleRows()); });
            // Column widths are fitted again only when there is more than one share to divide the
            // width by.
            if (Spaltenanteile.size() > 1) vb::SchrittUebergehen([&] { GridSpaltenAnpassen(*g, Spaltenanteile, false); });
        }
        // Until the window is ready, or while the current row is visible, nothing is scrolled.
        if (!liste.FensterBereit || !zeileAusserhalb(*g)) continue;
        // the current row went out of view: a page up, then down until it shows
        QPointer<StammTabellen> selbst(this);
        // With 10 visible rows this goes up 10, then down 10 at most twice, stopping as soon as
        // the current row shows.
        vb::SchrittUebergehen([&] { g->Scroll(0, -g->VisibleRows()); });
        ui::DoEvents();
        // selbst is tested before g, because DoEvents may have destroyed the window along with its
        // grids.
        for (int i = 0; i < 2 && selbst && zeileAusserhalb(*g); ++i) {
            vb::SchrittUebergehen([&] { g->Scroll(0, g->VisibleRows()); });
            ui::DoEvents();
        }
        if (!selbst) return;
    }
}

void StammTabellen::C1Elastic2_ResizeChildren() {
    const QFont schrift = C1Elastic1->font();
    const double F = schrift.pointSizeF();
    auto kastenGroesse = [](QCheckBox* k, int pixel) {
        // The box is at least one pixel wide: a control 24 pixels high gets a 12 pixel box, and
        // one of height 1 would otherwise get 0.
        k->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(std::max(1, pixel)));
    };
    const int kasten = int(SelektivDruck->height() * 0.5);
    vb::SchrittUebergehen([&] {
        kastenGroesse(SelektivDruck, kasten);
        if (!SerienEmail->isHidden()) kastenGroesse(SerienEmail, int(SerienEmail->height() * 0.5));
        if (!Mh3dCheck1[0]->isHidden()) kastenGroesse(Mh3dCheck1[0], int(Mh3dCheck1[0]->height() * 0.5));
        // The boxes from the second on take their size from SelektivDruck, not from their own
        // height.
        for (size_t i = 1; i < Mh3dCheck1.size(); ++i) kastenGroesse(Mh3dCheck1[i], kasten);
    });
    for (ui::Datumsfeld* d : VonBisDatum) {
        if (d->isHidden()) continue;
        vb::SchrittUebergehen([&] {
            // The calendar is 1.6 times as wide and 8 times as high as its field: 100 by 20 pixels
            // gives 160 by 160, which is then converted to twips.
            const int breite = int(1.6 * d->width());
            const int hoehe = int(8.0 * d->height());
            d->setKalenderGroesse(QSize(int(ui::PixelZuTwipsX(breite)), int(ui::PixelZuTwipsY(hoehe))));
            QFont k(schrift.family());
            // pointSizeF is -1 for a font sized in pixels; the calendar font then keeps its
            // default size.
            if (F > 0) k.setPointSizeF(F);
            d->setKalenderTitelSchrift(k);
            d->setKalenderWochentagSchrift(k);
            d->setKalenderTagSchrift(k);
        });
    }
    if (!NrSuchvorlage->isHidden()) {
        vb::SchrittUebergehen([&] {
            const double breite = ui::PixelZuTwipsX(NrSuchvorlage->width());
            NrSuchvorlage->setEditHeight(ui::PixelZuTwipsY(NrSuchvorlage->height()));
            NrSuchvorlage->setFont(schrift);
            // The name column takes 70 percent of the field's width and the opened list twice that
            // width: 2000 twips give 1400 and 4000.
            if (ui::Column* c = NrSuchvorlage->Columns().Item(QStringLiteral("Suchname"))) c->setWidth(0.7 * breite);
            NrSuchvorlage->setListWidth(2 * breite);
        });
    }
    if (!TDBGrid2->isHidden()) TDBGrid2->update();
}

void StammTabellen::VSElastic1_ResizeChildren(int Index) {
    QFont f = C1Elastic1->font();
    // Only the indexes 2, 3, 4 and 6 are underlined; eventFilter passes 0, so a resize removes the
    // underline.
    f.setUnderline(Index == 2 || Index == 3 || Index == 4 || Index == 6);
    VSElastic1->setFont(f);
}

// Gathers the events that the controls do not report through handlers of their own. Returning true
// keeps an event from its control; whatever is not consumed goes on to the base class at the end.
bool StammTabellen::eventFilter(QObject* o, QEvent* e) {
    const QEvent::Type t = e->type();
    if (t == QEvent::MouseButtonRelease && (o == C1Elastic1 || o == C1Elastic2)) {
        auto* m = static_cast<QMouseEvent*>(e);
        // The handlers expect VB button numbers: 1 for left, 2 for right; any other button counts
        // as 4.
        const int knopf = m->button() == Qt::RightButton ? 2 : m->button() == Qt::LeftButton ? 1 : 4;
        C1Elastic_MouseUp(knopf, 0, ui::PixelZuTwipsX(int(m->position().x())), ui::PixelZuTwipsY(int(m->position().y())));
    } else if (t == QEvent::MouseButtonRelease && o == SortErweiterung) {
        auto* m = static_cast<QMouseEvent*>(e);
        const int knopf = m->button() == Qt::RightButton ? 2 : m->button() == Qt::LeftButton ? 1 : 4;
        SortErweiterung_MouseUp(knopf, 0, 0, 0);
        // The release ends here, so the control itself does not process it.
        return true;
    } else if (t == QEvent::Resize) {
        // The handler of C1Elastic1 scrolls and runs DoEvents, so it and that of C1Elastic2 go
        // through ui::Nachher; the one of VSElastic1 only sets a font and is called directly.
        if (o == C1Elastic1) ui::Nachher(this, [this] { C1Elastic1_ResizeChildren(); });
        else if (o == C1Elastic2) ui::Nachher(this, [this] { C1Elastic2_ResizeChildren(); });
        else if (o == VSElastic1) VSElastic1_ResizeChildren(0);
    } else if ((t == QEvent::Enter || t == QEvent::Leave) && (o == NrVonBis || o == VonBisDatum[0] || o == VonBisDatum[1])) {
        Hervorheben(static_cast<QWidget*>(o), t == QEvent::Enter);
    } else if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && o->isWidgetType()) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The event may come from a widget inside a control, such as a button of an option set, so
        // the control it belongs to is looked up first.
        QWidget* w = panelSteuerelement(static_cast<QWidget*>(o));
        // These are the controls on which Enter moves on from here; the typed fields call
        // PanelEnter from their own KeyPress.
        const bool auswahl = w && (w == Combo1[0] || w == Combo1[1] || w == SSDBOptSet1[0] || w == SSDBOptSet1[1] ||
                                   w == SelektivDruck || qobject_cast<ui::Kontrollkaestchen*>(w));
        if (t == QEvent::KeyPress && auswahl && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            int taste = 13;
            PanelEnter(taste);
            // Enter is swallowed only if PanelEnter has set the key to 0.
            if (taste == 0) return true;
        } else if (t == QEvent::KeyRelease && !k->isAutoRepeat() && (w == SSDBOptSet1[0] || w == SSDBOptSet1[1])) {
            // The option set's handler compares values and ignores the key code, so arrow keys and
            // letters are treated alike. Releases from auto-repeat are left out, so holding a key
            // does not query again and again.
            int code = k->key();
            SSDBOptSet1_KeyUp(w == SSDBOptSet1[1] ? 1 : 0, code, 0);
        }
    }
    return ui::Arbeitsfenster::eventFilter(o, e);
}
