// The events of the list window's selection panel: every choice or changed
// input re-queries the list once, focus entries write the status-line help,
// Enter moves on, and the selective print, serial e-mail, extended sort and
// start number do what is theirs.
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QRadioButton>

#include "core/Optionen.h"
#include "core/Oberflaeche.h"
#include "framework/Suchvorlagenauswahl.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridSpaltenbreiten.h"
#include "framework/Sortierung.h"
#include "lists/StammTabellen.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/SchrittUebergehen.h"

namespace {

// Shows a text in the status line without the ampersands that mark access keys in captions:
// "&Konto" becomes "Konto".
void hilfe(QString text) {
    text.remove(u'&');
    Hilfetext(text);
}

// Does the same removal but returns the text, for captions that are joined with more words first.
QString ohneKaufmannsUnd(QString t) { return t.remove(u'&'); }

// The system colour value has its high bit set and does not fit a positive int32_t, hence the
// unsigned literal and the cast.
QColor fensterhintergrund() { return ui::VbFarbe(ui::FarbeUebersetzen(int32_t(0x80000005u))); }

// The months a period entry of the trial balance and the budget stands
// for: 12 to 15 the quarters, 16 the year.
std::pair<int, int> quartalsmonate(int eintrag) {
    // The results are list positions counted from 0, so the year is 0 to 11. Entry 13 gives q = 1
    // and the pair 3 and 5, April to June. Entries below 12 are months themselves and must not be
    // passed, since 11 would give -3.
    if (eintrag == 16) return {0, 11};
    const int q = eintrag - 12;
    return {3 * q, 3 * q + 2};
}

}  // namespace

// Connects the controls that exist for every kind of list and is meant to run once. The check
// boxes and option buttons that depend on the kind are wired by panelNachEinrichtung.
void StammTabellen::panelEreignisseVerbinden() {
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value, because the loop variable is gone when the signal comes.
        connect(Combo1[size_t(i)], &QComboBox::currentIndexChanged, this, [this, i] { Combo1_Click(i); });
        Combo1[size_t(i)]->installEventFilter(this);
    }
    NrVonBis->GotFocus = [this] { NrVonBis_GotFocus(); };
    NrVonBis->LostFocus = [this] { NrVonBis_LostFocus(); };
    NrVonBis->KeyPress = [this](int& k) { PanelEnter(k); };
    // Closing the drop-down puts the focus back into the field, so leaving the field later still
    // runs its LostFocus check.
    NrVonBis->CloseUp = [this] { NrVonBis->setFocus(); };
    NrVonBis->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        ui::Datumsfeld* d = VonBisDatum[size_t(i)];
        d->GotFocus = [this, i] { VonBisDatum_GotFocus(i); };
        d->LostFocus = [this, i] { VonBisDatum_LostFocus(i); };
        d->KeyPress = [this](int& k) { PanelEnter(k); };
        d->CloseUp = [d] { d->setFocus(); };
        d->installEventFilter(this);
    }
    StartbelegNr->GotFocus = [this] { StartbelegNr_GotFocus(); };
    StartbelegNr->LostFocus = [this] { StartbelegNr_LostFocus(); };
    StartbelegNr->KeyPress = [this](int& k) { PanelEnter(k); };
    StartbelegNr->CloseUp = [this] { StartbelegNr->setFocus(); };
    AnzJahre->Change = [this] { AnzJahre_Change(); };
    connect(NrSuchvorlage, &ui::TDBCombo::GotFocus, this, &StammTabellen::NrSuchvorlage_GotFocus);
    connect(NrSuchvorlage, &ui::TDBCombo::ItemChange, this, &StammTabellen::NrSuchvorlage_ItemChange);
    connect(NrSuchvorlage, &ui::TDBCombo::Close, this, &StammTabellen::NrSuchvorlage_Close);
    connect(NrSuchvorlage, &ui::TDBCombo::KeyDown, this, &StammTabellen::NrSuchvorlage_KeyDown);
    // The option number passed in is dropped; the handlers read the set's Value themselves.
    for (int i = 0; i < 2; ++i) SSDBOptSet1[size_t(i)]->Click = [this, i](int) { SSDBOptSet1_Click(i); };
    // check boxes raise their click also when code sets them, as the panel relies on
    connect(SelektivDruck, &QCheckBox::stateChanged, this, [this] { Selektivdruck_Click(); });
    connect(SerienEmail, &QCheckBox::stateChanged, this, [this] { SerienEmail_Click(); });
    SelektivDruck->installEventFilter(this);
    SortErweiterung->installEventFilter(this);
    SSDBData1->MouseMove = [this](int b, int s, double x, double y) { SSDBData1_MouseMove(b, s, x, y); };
    // The signal covers the whole application, so fokusGewechselt also hears of changes outside
    // this window and has to sort them out.
    connect(qApp, &QApplication::focusChanged, this, &StammTabellen::fokusGewechselt);
}

// The check boxes and option sets the set-up made for the kind.
void StammTabellen::panelNachEinrichtung() {
    for (size_t i = 0; i < Mh3dCheck1.size(); ++i) {
        ui::Kontrollkaestchen* k = Mh3dCheck1[i];
        // The property marks boxes that are already connected, so running this again after another
        // set-up does not make one click query twice.
        if (k->property("verbunden").toBool()) continue;
        k->setProperty("verbunden", true);
        connect(k, &QCheckBox::stateChanged, this, [this, i] { Mh3dCheck1_Click(int(i)); });
        k->installEventFilter(this);
    }
    for (ui::Optionsgruppe* g : SSDBOptSet1) {
        g->installEventFilter(this);
        // Key events go to the button that has the focus and not to the group, so the children are
        // watched too. Qt keeps a filter object only once per widget, so no mark is needed here.
        for (QWidget* w : g->findChildren<QWidget*>()) w->installEventFilter(this);
    }
}

// Climbs from a widget to the panel control that contains it. Null, the window itself and widgets
// outside the window all give nullptr.
QWidget* StammTabellen::panelSteuerelement(QWidget* w) const {
    for (; w && w != this; w = w->parentWidget()) {
        if (w == Combo1[0] || w == Combo1[1] || w == NrVonBis || w == VonBisDatum[0] || w == VonBisDatum[1] ||
            w == NrSuchvorlage || w == SSDBOptSet1[0] || w == SSDBOptSet1[1] || w == SelektivDruck || w == SerienEmail ||
            w == StartbelegNr || w == AnzJahre || w == Command1 || w == TDBGrid1 || w == TDBGrid2)
            return w;
        for (ui::Kontrollkaestchen* k : Mh3dCheck1)
            if (w == k) return w;
    }
    return nullptr;
}

// Focus entries and exits of the controls that have no events of their own for it.
void StammTabellen::fokusGewechselt(QWidget* alt, QWidget* neu) {
    QWidget* von = panelSteuerelement(alt);
    QWidget* nach = panelSteuerelement(neu);
    // Moving between two buttons of one option set is neither an exit nor an entry, and a change
    // between two foreign widgets gives nullptr twice.
    if (von == nach) return;
    // The exit has to come before the entries below: SSDBOptSet1_LostFocus compares with
    // AlterWert, which SSDBOptSet1_GotFocus overwrites for the set being entered.
    for (int i = 0; i < 2; ++i)
        if (von && von == SSDBOptSet1[size_t(i)]) SSDBOptSet1_LostFocus(i);
    if (!nach) return;
    for (int i = 0; i < 2; ++i) {
        if (nach == Combo1[size_t(i)]) Combo1_GotFocus(i);
        if (nach == SSDBOptSet1[size_t(i)]) SSDBOptSet1_GotFocus(i);
    }
    for (size_t i = 0; i < Mh3dCheck1.size(); ++i)
        if (nach == Mh3dCheck1[i]) Mh3dCheck1_GotFocus(int(i));
    if (nach == SelektivDruck) Selektivdruck_GotFocus();
    if (nach == SerienEmail) SerienEmail_GotFocus();
    if (nach == Command1) Command1_GotFocus();
    if (nach == TDBGrid1) TDBGrid1_GotFocus();
    if (nach == TDBGrid2) TDBGrid2_GotFocus();
}

void StammTabellen::PanelEnter(int& KeyAscii) {
    // The result of TabulatorSenden replaces the key; eventFilter takes a 0 to mean that Enter is
    // used up.
    if (KeyAscii == 13) KeyAscii = TabulatorSenden();
}

void StammTabellen::Hervorheben(QWidget* Feld, bool an) {
    const ProgrammOptionen& o = Optionen();
    // With the option switched off no colour is touched, neither on entry nor on exit.
    if (!o.EingabefelderHervorheben) return;
    const QColor farbe = an ? ui::VbFarbe(o.EingabeHervorhebungFarbe) : fensterhintergrund();
    if (auto* e = qobject_cast<ui::Eingabefeld*>(Feld)) {
        e->setBackColor(farbe);
    } else if (Feld) {
        QPalette p = Feld->palette();
        p.setColor(QPalette::Window, farbe);
        // Without this a plain widget would not paint its Window colour and the change would stay
        // invisible.
        Feld->setAutoFillBackground(true);
        Feld->setPalette(p);
    }
}

// --- selection lists

void StammTabellen::Combo1_Click(int Index) {
    using namespace listenart;
    QComboBox* c = Combo1[size_t(Index ? 1 : 0)];
    // A list with one entry or none offers no choice. FensterBereit also serves as a lock: while
    // it is false, changes made by code end here.
    if (c->count() <= 1 || !liste.FensterBereit) return;
    // DoEvents can close and destroy the window; the guarded pointer then becomes null and the
    // handler must not touch a member.
    QPointer<StammTabellen> selbst(this);
    ui::DoEvents();
    if (!selbst) return;
    // A choice in the second list makes the remembered sort field invalid; one in the first list
    // keeps it.
    if (Index == 1) VorherigesSortfeld.clear();
    switch (liste.Listenart) {
    case Journalliste:
    case Hochzaehlautomatik:
    case Dauerbuchungen:
    case Rechnungsliste:
    case Kassenbericht:
        // For these kinds the first list chooses the period, which fills the dates, while the
        // second one requires the columns to be built anew.
        if (Index == 0) ZeitraumDatenSetzen(c->currentIndex());
        else liste.SpaltenNeuAufbau = true;
        break;
    case Summensaldenliste:
    case Budget: {
        if (!liste.Filterbedingung.isEmpty()) vb::SchrittUebergehen([&] { GridSpaltenLeeren(liste.Filterbedingung, *sichtbaresGrid()); });
        liste.FensterBereit = false;
        // the moves below raise the lists' clicks, which do nothing meanwhile
        const int von = Combo1[0]->currentIndex();
        // Choosing entry 14 in the first list sets the lists to 6 and 8, July to September; entry
        // 16 sets 0 and 11.
        if (Index == 0 && von >= 12) {
            const auto [v, b] = quartalsmonate(von);
            Combo1[0]->setCurrentIndex(v);
            Combo1[1]->setCurrentIndex(b);
        } else if (von > Combo1[1]->currentIndex()) {
            // The start may not lie after the end: with 7 in the first list and 4 in the second,
            // the first is set back to 4.
            Combo1[0]->setCurrentIndex(Combo1[1]->currentIndex());
        }
        // Pending events run while FensterBereit is still false, so clicks among them are dropped;
        // setting it before this call would let them query.
        ui::DoEvents();
        if (!selbst) return;
        liste.FensterBereit = true;
        break;
    }
    case Buchungshistorie: liste.SpaltenNeuAufbau = true; break;
    default: break;
    }
    // Each path through the switch that does not return early ends in this one query.
    DatenSelektieren();
}

void StammTabellen::Combo1_GotFocus(int Index) {
    hilfe(Beschriftung(ui::Tag(Combo1[size_t(Index ? 1 : 0)])) + QStringLiteral(" auswählen"));
}

// --- typed fields

void StammTabellen::NrVonBis_GotFocus() {
    hilfe(Beschriftung(ui::Tag(NrVonBis)) + QStringLiteral(" eingeben"));
    // The text on entry is kept for the comparison on exit. The typed fields and option sets share
    // AlterWert, which works because only one of them has the focus at a time.
    AlterWert = vb::Variant(NrVonBis->Text());
    Hervorheben(NrVonBis, true);
}

void StammTabellen::NrVonBis_LostFocus() {
    Hervorheben(NrVonBis, false);
    // Passing through the field without a change does not query, nor does an exit before the
    // window is ready.
    if (liste.FensterBereit && NrVonBis->Text() != vb::CStr(AlterWert)) DatenSelektieren();
}

void StammTabellen::VonBisDatum_GotFocus(int Index) {
    ui::Datumsfeld* d = VonBisDatum[size_t(Index ? 1 : 0)];
    hilfe(Beschriftung(ui::Tag(d)) + QStringLiteral(" eingeben"));
    // The date fields use the same entry value, taken after the help text is shown.
    AlterWert = vb::Variant(d->Text());
}

void StammTabellen::VonBisDatum_LostFocus(int Index) {
    ui::Datumsfeld* d = VonBisDatum[size_t(Index ? 1 : 0)];
    if (!liste.FensterBereit || d->Text() == vb::CStr(AlterWert)) return;
    QComboBox* c = Combo1[0];
    // The last entry of the period list stands for typed dates. If it is already chosen, setting
    // the index again would raise no signal, so Combo1_Click is called directly; with the list
    // hidden, the query runs without it.
    if (!c->isHidden()) {
        // the period list shows "<Von/Bis-Datum>"; its click re-queries
        if (c->currentIndex() != c->count() - 1) c->setCurrentIndex(c->count() - 1);
        else Combo1_Click(0);
    } else {
        DatenSelektieren();
    }
}

void StammTabellen::StartbelegNr_GotFocus() {
    hilfe(StartbelegNr->toolTip());
    AlterWert = vb::Variant(StartbelegNr->Text());
}

void StammTabellen::StartbelegNr_LostFocus() {
    // the due standing bookings are numbered from it; the renumbering only reads it
    if (liste.Listenart == listenart::Dauerbuchungen && StartbelegNr->Text() != vb::CStr(AlterWert)) DatenSelektieren();
}

void StammTabellen::AnzJahre_Change() {
    // Changes of the number of years made during set-up do not query.
    if (liste.FensterBereit) DatenSelektieren();
}

// --- saved searches

void StammTabellen::NrSuchvorlage_GotFocus() { hilfe(QStringLiteral("Auswahl einer gespeicherten Suchanfrage, Löschen(ENTF)")); }

void StammTabellen::NrSuchvorlage_ItemChange() {
    if (liste.FensterBereit) DatenSelektieren();
}

void StammTabellen::NrSuchvorlage_Close() {
    vb::SchrittUebergehen([&] { NrSuchvorlage->Refresh(); });
}

void StammTabellen::NrSuchvorlage_KeyDown(int& KeyCode, int) {
    // The key code is passed by reference, so the helper can change it; only a true result reads
    // the list again.
    if (SuchvorlagenTaste(*NrSuchvorlage, KeyCode)) DatenSelektieren();
}

// --- option sets

void StammTabellen::SSDBOptSet1_GotFocus(int Index) {
    ui::Optionsgruppe* g = SSDBOptSet1[size_t(Index ? 1 : 0)];
    Hervorheben(g, true);
    hilfe(g->toolTip() + QStringLiteral(" auswählen"));
    // The value is kept as a number, and OptionswechselPruefen compares it as text.
    AlterWert = vb::Variant(int32_t(g->Value()));
}

void StammTabellen::SSDBOptSet1_Click(int Index) {
    if (!liste.FensterBereit) return;
    // no option has -1: a click re-queries, also on the chosen option
    AlterWert = vb::Variant(int32_t(-1));
    OptionswechselPruefen(Index);
}

// Any key release leads to the check; if the option is still the same, it does nothing.
void StammTabellen::SSDBOptSet1_KeyUp(int Index, int&, int) { OptionswechselPruefen(Index); }

void StammTabellen::SSDBOptSet1_LostFocus(int Index) {
    ui::Optionsgruppe* g = SSDBOptSet1[size_t(Index ? 1 : 0)];
    Hervorheben(g, false);
    OptionswechselPruefen(Index);
    g->update();
}

// Queries if the option differs from AlterWert. Click, key release and loss of focus all come
// here, so one change may be reported more than once.
void StammTabellen::OptionswechselPruefen(int Index) {
    const int wert = SSDBOptSet1[size_t(Index ? 1 : 0)]->Value();
    if (QString::number(wert) == vb::CStr(AlterWert)) return;
    QPointer<StammTabellen> selbst(this);
    ui::DoEvents();
    if (!selbst) return;
    // The new value is stored before the query. When a key moves the option from 1 to 2, its
    // release queries and the later loss of focus finds 2 equal to 2.
    AlterWert = vb::Variant(int32_t(wert));
    DatenSelektieren();
}

// --- check boxes

void StammTabellen::Mh3dCheck1_Click(int) {
    using namespace listenart;
    const int16_t art = liste.Listenart;
    // For the other kinds these boxes do not trigger a query.
    if ((art == Summensaldenliste || art == Budget || art == Prognose) && liste.FensterBereit) DatenSelektieren();
}

void StammTabellen::Mh3dCheck1_GotFocus(int Index) {
    // The index is checked because the number of boxes depends on the set-up.
    if (size_t(Index) < Mh3dCheck1.size()) hilfe(Mh3dCheck1[size_t(Index)]->text() + QStringLiteral(" ein/aus"));
}

void StammTabellen::Selektivdruck_Click() {
    vb::SchrittUebergehen([&] {
        ui::Style* s = TDBGrid1->Styles().Item(QStringLiteral("Selected"));
        // Ticked, single clicks collect several rows, shown in a fixed selection colour; unticked,
        // multiple selection is off and the palette's highlight colours return.
        if (SelektivDruck->Value() == 1) {
            TDBGrid1->setMultiSelect(ui::dbgMultiSelectSimple);
            if (s) s->BackColor = QColor(0, 128, 128);
        } else {
            TDBGrid1->setMultiSelect(ui::dbgMultiSelectNone);
            if (s) {
                s->BackColor = TDBGrid1->palette().color(QPalette::Highlight);
                s->ForeColor = TDBGrid1->palette().color(QPalette::HighlightedText);
            }
        }
    });
    vb::SchrittUebergehen([&] {
        ui::GridSelBookmarks& marken = TDBGrid1->SelBookmarks();
        // Both ticking and unticking drop the earlier selection and start again with the current
        // row alone, or with none if there is no current row.
        marken.Clear();
        const ui::GridLesezeichen lz = TDBGrid1->Bookmark();
        if (!lz.isEmpty()) marken.Add(lz);
        TDBGrid1->update();
    });
}

void StammTabellen::Selektivdruck_GotFocus() { hilfe(ohneKaufmannsUnd(SelektivDruck->text()) + QStringLiteral(" ein/aus")); }

void StammTabellen::SerienEmail_Click() {
    // Ticked, only customers whose Btx field is more than blanks are listed; unticked, the base
    // condition is emptied and the list is whole again.
    liste.Grundbedingung = SerienEmail->Value() == 1 ? QStringLiteral("Trim('' + Kunden.Btx) <> ''") : QString();
    DatenSelektieren();
}

void StammTabellen::SerienEmail_GotFocus() { hilfe(SerienEmail->toolTip() + QStringLiteral(" ein/aus")); }

void StammTabellen::Command1_GotFocus() { hilfe(Command1->toolTip()); }

// --- extended sort

void StammTabellen::SortErweiterung_MouseUp(int Button, int, double, double) {
    if (liste.Sortiersperre || m_befehl) return;
    const bool leer = liste.ErweiterteSortierfolge.isEmpty();
    // The right button opens the sort dialog, and so does the left one as long as no extended
    // order is stored.
    if (Button == 2 || (Button == 1 && leer)) {
        // Starts as true, so that a dialog that fails before giving its answer counts as cancelled
        // and leads to no query.
        bool abbruch = true;
        vb::SchrittUebergehen([&] {
            Sortierung dialog(this);
            dialog.Einstellung(Data1->Recordset(), C1Elastic1->font(), liste.ErweiterteSortierfolge);
            dialog.ZeigenModal();
            abbruch = dialog.SortAbbruch();
            // The order has to be read here, as the dialog is destroyed at the end of this block.
            liste.ErweiterteSortierfolge = dialog.ErweiterteSortierung();
        });
        if (abbruch) return;
        liste.ErweiterteSortierungAktiv = true;
        DatenSelektieren();
    } else if (Button == 1) {
        // With an order stored, the left button only switches it on or off; the order itself is
        // kept.
        liste.ErweiterteSortierungAktiv = !liste.ErweiterteSortierungAktiv;
        DatenSelektieren();
    }
}

// Passes the mouse position on so that the help text can match the button of the data bar under
// it.
void StammTabellen::SSDBData1_MouseMove(int, int, double X, double Y) { NavigationstastenTexte(SSDBData1, X, Y); }
