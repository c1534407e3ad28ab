// The page "Maskenaufbau" of the booking options: captions, help texts,
// hiding and colours of the mask elements, the mask's own captions and
// colours, and the entry order, all on working copies until OK.

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/Hilfsfunktionen.h"
#include "entry/BuchungsOptionen.h"
#include "framework/Tabellendesigner.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Steuerelement.h"
#include "platform/ui/Textfeld.h"

namespace {

// Elements that the mask always shows.
bool immerSichtbar(int element) {
    // By number these are Belegdatum (1), EA-Kürzel (5), Ausgangskonto (8), Gegenkonto (9) and
    // Brutto (11) of MaskenelementNamen(); reordering that table would move the protection to
    // other elements.
    return element == 1 || element == 5 || element == 8 || element == 9 || element == 11;
}

}  // namespace

// The position in the table is the element number: it also indexes LayoutKopie and MaskenLayout,
// and row r of the element list stands for number r + 1. The empty first entry keeps slot 0 free,
// so that 0 can mean "no element".
const std::array<QString, MaskenElementAnzahl + 1>& MaskenelementNamen() {
    static const std::array<QString, MaskenElementAnzahl + 1> namen = {
        QString(),
        QStringLiteral("Belegdatum"),
        QStringLiteral("Belegnummer"),
        QStringLiteral("Identnummer"),
        QStringLiteral("Kostenstelle"),
        QStringLiteral("EA-Kürzel"),
        QStringLiteral("Vorlagen-Nr"),
        QStringLiteral("Buchungstext"),
        QStringLiteral("Ausgangskonto"),
        QStringLiteral("Gegenkonto"),
        QStringLiteral("USt-Konto"),
        QStringLiteral("Brutto"),
        QStringLiteral("USt-Prozent"),
        QStringLiteral("USt-Betrag"),
        QStringLiteral("Netto"),
        QStringLiteral("Währungsbetrag"),
        QStringLiteral("Währung"),
        QStringLiteral("Rechenart"),
        QStringLiteral("Freie Buchung"),
        QStringLiteral("Beleg hochzählen"),
        QStringLiteral("Zeitraum-Auswahl"),
        QStringLiteral("Betrag AusgKto Soll"),
        QStringLiteral("Betrag GegKto Soll"),
        QStringLiteral("Betrag UStKto Soll"),
        QStringLiteral("Betrag AusgKto Haben"),
        QStringLiteral("Betrag GegKto Haben"),
        QStringLiteral("Betrag UStKto Haben"),
        QStringLiteral("Saldo AusgKto"),
        QStringLiteral("Saldo GegKto"),
        QStringLiteral("Saldo UStKto"),
        QStringLiteral("Videoleiste"),
        QStringLiteral("T-Konto-AusgKto"),
        QStringLiteral("T-Konto-GegKto"),
        QStringLiteral("Suchliste Buchungen"),
    };
    return namen;
}

// Builds the widgets and their connections and leaves the values to maskenseiteFuellen(), which
// needs List1, Text1, Farbe and Combo1 to exist already.
QWidget* BuchungsOptionen::seiteMaskenaufbau() {
    auto* seite = new QWidget;
    auto* raster = new QGridLayout(seite);
    // Swatches 0 and 1 belong to the selected element, 2 to 4 to the whole mask. The property
    // "farbe" carries the colour number, because the palette only gets the translated colour.
    const auto swatch = [&](int i, const char* tipp, QWidget* eltern) {
        auto* f = new QFrame(eltern);
        f->setObjectName(QStringLiteral("Farbe_%1").arg(i));
        f->setFrameShape(QFrame::Box);
        f->setAutoFillBackground(true);
        f->setFixedHeight(20);
        f->setMinimumWidth(40);
        f->setToolTip(QString::fromUtf8(tipp));
        f->setProperty("farbe", 0);
        Farbe[size_t(i)] = f;
        return f;
    };

    auto* elemente = new QGroupBox(QStringLiteral("Maskenelemente"), seite);
    auto* elementLayout = new QGridLayout(elemente);
    List1[0] = new QListWidget(elemente);
    List1[0]->setObjectName(QStringLiteral("List1_0"));
    // The list spans rows 0 to 6 of the left column. Beside it, rows 0 to 3 hold the two texts,
    // row 4 the check box, row 5 the colours, and row 6 takes up the spare height.
    elementLayout->addWidget(List1[0], 0, 0, 7, 1);
    for (int i = 0; i < 2; ++i) {
        Text1[size_t(i)] = new ui::Textfeld(elemente);
        Text1[size_t(i)]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[size_t(i)]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Label and field alternate: i = 0 uses rows 0 and 1, i = 1 uses rows 2 and 3.
        elementLayout->addWidget(
            new QLabel(i == 0 ? QStringLiteral("Beschriftung") : QStringLiteral("Hilfstext"), elemente), 2 * i, 1);
        elementLayout->addWidget(Text1[size_t(i)], 2 * i + 1, 1);
        // Each released key carries the text into the working copy, so nothing has to be collected
        // when another element is selected or on OK.
        Text1[size_t(i)]->KeyUp = [this, i](int&, int) { elementTextGeaendert(i); };
    }
    FeldAusblenden = new ui::Kontrollkaestchen(QStringLiteral("am Bildschirm ausblenden"), elemente);
    FeldAusblenden->setObjectName(QStringLiteral("FeldAusblenden"));
    FeldAusblenden->Click = [this] { FeldAusblenden_Click(); };
    elementLayout->addWidget(FeldAusblenden, 4, 1);
    auto* elementFarben = new QHBoxLayout;
    elementFarben->addWidget(new QLabel(QStringLiteral("Textfarbe"), elemente));
    elementFarben->addWidget(swatch(0, "Element-Textfarbe", elemente));
    elementFarben->addWidget(new QLabel(QStringLiteral("Hintergrundfarbe"), elemente));
    elementFarben->addWidget(swatch(1, "Element-Hintergrundfarbe", elemente));
    elementLayout->addLayout(elementFarben, 5, 1);
    elementLayout->setRowStretch(6, 1);
    raster->addWidget(elemente, 0, 0, 2, 1);

    auto* reihenfolge = new QGroupBox(QStringLiteral("Eingabe-Reihenfolge"), seite);
    auto* reihenfolgeLayout = new QVBoxLayout(reihenfolge);
    List1[1] = new QListWidget(reihenfolge);
    List1[1]->setObjectName(QStringLiteral("List1_1"));
    reihenfolgeLayout->addWidget(List1[1]);
    // This layout stays empty here; its object name lets the buttons for the order be put in from
    // elsewhere.
    auto* knoepfe = new QHBoxLayout;
    knoepfe->setObjectName(QStringLiteral("Reihenfolgeknoepfe"));
    reihenfolgeLayout->addLayout(knoepfe);
    raster->addWidget(reihenfolge, 0, 1);

    auto* allgemein = new QGroupBox(QStringLiteral("Allgemeine Masken-Eigenschaften (Beschriftung u. Farben)"), seite);
    auto* allgemeinLayout = new QGridLayout(allgemein);
    // The row of an entry is the value kept in BeschriftungPosition, from 0 for "Links" to 3 for
    // "Unten", so the order of the entries is part of the stored data.
    const QStringList positionen = {QStringLiteral("Links"), QStringLiteral("Oben"), QStringLiteral("Rechts"),
                                    QStringLiteral("Unten")};
    // Here too the row is the stored value: three vertical places for each horizontal one, so
    // "Zentriert unten" is 1 * 3 + 2 = 5.
    const QStringList ausrichtungen = {
        QStringLiteral("Links oben"),     QStringLiteral("Links zentriert"),     QStringLiteral("Links unten"),
        QStringLiteral("Zentriert oben"), QStringLiteral("Zentriert zentriert"), QStringLiteral("Zentriert unten"),
        QStringLiteral("Rechts oben"),    QStringLiteral("Rechts zentriert"),    QStringLiteral("Rechts unten")};
    const char* comboTipps[2] = {"Feldbeschriftung Position", "Feldbeschriftung Ausrichtung"};
    for (int i = 0; i < 2; ++i) {
        auto* c = new QComboBox(allgemein);
        c->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        c->addItems(i == 0 ? positionen : ausrichtungen);
        c->setToolTip(QString::fromUtf8(comboTipps[i]));
        Combo1[size_t(i)] = c;
        allgemeinLayout->addWidget(c, 0, i);
        // The signal activated comes from a choice by the user, not from setCurrentIndex().
        // Filling the page with index -1 therefore leaves the value in AllgemeinKopie alone.
        connect(c, &QComboBox::activated, this, [this, i](int index) {
            if (i == 0)
                AllgemeinKopie.BeschriftungPosition = int16_t(index);
            else
                AllgemeinKopie.BeschriftungAusrichtung = int16_t(index);
        });
    }
    const char* farbTexte[3][2] = {{"Textfarbe", "Masken-Textfarbe"},
                                   {"Hintergrundfarbe", "Masken-Hintergrundfarbe"},
                                   {"Eingabehintergrund", "Hintergrundfarbe bei Dateneingabe"}};
    for (int i = 0; i < 3; ++i) {
        allgemeinLayout->addWidget(new QLabel(QString::fromUtf8(farbTexte[i][0]), allgemein), 1 + i, 0);
        allgemeinLayout->addWidget(swatch(2 + i, farbTexte[i][1], allgemein), 1 + i, 1);
    }
    raster->addWidget(allgemein, 1, 1);

    connect(List1[0], &QListWidget::currentRowChanged, this, [this](int) { elementGewaehlt(); });
    // A QFrame has no click signal, so the dialog watches its events in eventFilter(). The loop
    // has to follow the last swatch() call, since it needs all five pointers.
    for (QFrame* f : Farbe) f->installEventFilter(this);
    return seite;
}

// Turns the list row into the element number: row 0 gives 1, and no current row (-1) gives 0, on
// which the callers leave the element copies untouched.
int BuchungsOptionen::gewaehltesElement() const {
    const int zeile = List1[0]->currentRow();
    return zeile >= 0 && zeile < MaskenElementAnzahl ? zeile + 1 : 0;
}

// LayoutKopie and AllgemeinKopie must hold the current layout before this runs, as the page is
// filled from them and not from the globals.
void BuchungsOptionen::maskenseiteFuellen() {
    {
        // Filling the list and setting its row would otherwise fire currentRowChanged and load an
        // element midway. With the signal blocked, elementGewaehlt() is called once by hand after
        // the block.
        const QSignalBlocker sperre(List1[0]);
        List1[0]->clear();
        for (int i = 1; i <= MaskenElementAnzahl; ++i) List1[0]->addItem(MaskenelementNamen()[size_t(i)]);
        List1[0]->setCurrentRow(0);
    }
    elementGewaehlt();

    List1[1]->clear();
    bool vollstaendig = false;
    if (!AllgemeinKopie.Eingabereihenfolge.isEmpty()) {
        std::vector<int16_t> nummern;
        TextInZahlenZerlegen(AllgemeinKopie.Eingabereihenfolge, QStringLiteral(","), nummern);
        // Only the first 13 parts count; element 0 of the result is unused.
        for (size_t i = 1; i < nummern.size() && i <= 13; ++i) {
            const int n = nummern[i];
            // The number indexes EingabefeldNamen(), which ends at 13. A skipped number also
            // leaves the list short of 13 entries, which leads to the standard order below.
            if (n < 1 || n > 13) continue;
            auto* eintrag = new QListWidgetItem(EingabefeldNamen()[size_t(n)]);
            // The field number travels with the entry, because the row no longer tells it once
            // entries are moved; maskenseiteZurueckgeben() reads it back from here.
            eintrag->setData(Qt::UserRole, n);
            List1[1]->addItem(eintrag);
        }
        vollstaendig = List1[1]->count() >= 13;
    }
    // A short order is dropped as a whole and not filled up: "3,1,2," yields three entries and is
    // replaced by 1 to 13.
    if (!vollstaendig) EingabereihenfolgeZuruecksetzen();
    List1[1]->setCurrentRow(0);

    // A stored value outside the list shows as an empty selection, and it stays in the copy until
    // the user picks an entry.
    const auto waehlen = [](QComboBox* c, int wert) { c->setCurrentIndex(wert >= 0 && wert < c->count() ? wert : -1); };
    waehlen(Combo1[0], AllgemeinKopie.BeschriftungPosition);
    waehlen(Combo1[1], AllgemeinKopie.BeschriftungAusrichtung);
    farbeZeigen(2, AllgemeinKopie.Textfarbe);
    farbeZeigen(3, AllgemeinKopie.Hintergrundfarbe);
    farbeZeigen(4, AllgemeinKopie.Eingabehintergrund);
}

// The standard order is simply the field numbers 1 to 13 ascending. Only the list changes here;
// AllgemeinKopie receives the order in maskenseiteZurueckgeben().
void BuchungsOptionen::EingabereihenfolgeZuruecksetzen() {
    List1[1]->clear();
    for (int n = 1; n <= 13; ++n) {
        auto* eintrag = new QListWidgetItem(EingabefeldNamen()[size_t(n)]);
        eintrag->setData(Qt::UserRole, n);
        List1[1]->addItem(eintrag);
    }
    List1[1]->setCurrentRow(0);
}

// Loads the texts, the check box and swatches 0 and 1 from the copy of the selected element. The
// element left behind needs no saving, since its edits went into its copy at once.
void BuchungsOptionen::elementGewaehlt() {
    const int k = gewaehltesElement();
    if (k == 0) return;
    const MaskenFeldLayout& e = LayoutKopie[size_t(k)];
    Text1[0]->setValue(e.Beschriftung);
    Text1[1]->setValue(e.Hilfstext);
    FeldAusblenden->setValue(e.Ausgeblendet ? 1 : 0);
    farbeZeigen(0, e.Textfarbe);
    farbeZeigen(1, e.Hintergrundfarbe);
}

void BuchungsOptionen::elementTextGeaendert(int Index) {
    const int k = gewaehltesElement();
    if (k == 0) return;
    // The stored layout separates its parts by ";".
    QString text = Text1[size_t(Index)]->Value();
    // The replacement affects the copy, not the field: "A;B" is kept as "A B", while the field
    // goes on showing the typed text until the element is loaded again.
    TextErsetzen(text, QStringLiteral(";"), QStringLiteral(" "));
    (Index == 0 ? LayoutKopie[size_t(k)].Beschriftung : LayoutKopie[size_t(k)].Hilfstext) = text;
}

void BuchungsOptionen::FeldAusblenden_Click() {
    const int k = gewaehltesElement();
    if (k == 0) return;
    // For an element that must stay visible the flag becomes false whatever the check box says.
    LayoutKopie[size_t(k)].Ausgeblendet = !immerSichtbar(k) && FeldAusblenden->Value() == 1;
}

// Exchanges the contents of two rows and leaves the items in place; schritt is the offset from the
// current row, -1 for up and +1 for down.
void BuchungsOptionen::verschieben(int schritt) {
    QListWidget* l = List1[1];
    const int i = l->currentRow(), j = i + schritt;
    // Without a current row, or at either end of the list, nothing happens: row 0 with step -1
    // gives j = -1.
    if (i < 0 || j < 0 || j >= l->count()) return;
    QListWidgetItem* a = l->item(i);
    QListWidgetItem* b = l->item(j);
    const QString text = a->text();
    // Text and field number have to change places together, since the text is what the user sees
    // and the number is what gets stored.
    const QVariant daten = a->data(Qt::UserRole);
    a->setText(b->text());
    a->setData(Qt::UserRole, b->data(Qt::UserRole));
    b->setText(text);
    b->setData(Qt::UserRole, daten);
    // The selection follows the moved field, so repeated calls carry the same field further.
    l->setCurrentRow(j);
}

// Keeps the untranslated number in the property and paints the translated one. A system colour
// thus comes back from farbeVon() as it was stored; the working copies are not touched here.
void BuchungsOptionen::farbeZeigen(int Index, int32_t farbe) {
    QFrame* f = Farbe[size_t(Index)];
    f->setProperty("farbe", farbe);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, ui::VbFarbe(ui::FarbeUebersetzen(farbe)));
    f->setPalette(p);
    f->update();
}

int32_t BuchungsOptionen::farbeVon(int Index) const { return Farbe[size_t(Index)]->property("farbe").toInt(); }

void BuchungsOptionen::Farbe_Click(int Index) {
    if (Index < 0 || Index > 4) return;
    int32_t farbe = farbeVon(Index);
    // The dialog comes from a replaceable creator function; if none is set, or it returns nothing,
    // the colour stays as it was.
    if (ColorViewDLGErzeugen) {
        if (std::unique_ptr<ColorViewDLG> dlg = ColorViewDLGErzeugen()) {
            dlg->Owner = this;
            dlg->ExView = true;
            // A system colour is offered as what it looks like now.
            dlg->Color = ui::FarbeUebersetzen(farbe);
            // The colour is taken over only when the dialog reports success. Otherwise farbe still
            // holds the untranslated number, so cancelling does not turn a system colour into a
            // fixed one.
            if (dlg->Show()) farbe = dlg->Color;
        }
    }
    farbeZeigen(Index, farbe);
    const int k = gewaehltesElement();
    switch (Index) {
        case 0:
            if (k) LayoutKopie[size_t(k)].Textfarbe = farbe;
            break;
        case 1:
            if (k) LayoutKopie[size_t(k)].Hintergrundfarbe = farbe;
            break;
        case 2: AllgemeinKopie.Textfarbe = farbe; break;
        case 3: AllgemeinKopie.Hintergrundfarbe = farbe; break;
        case 4: AllgemeinKopie.Eingabehintergrund = farbe; break;
        default: break;
    }
}

// Collects the order from the list, sets MaskenLayoutGeaendert and overwrites the layout globals
// with the working copies. Each comparison has to come before its assignment, or old and new would
// always match.
void BuchungsOptionen::maskenseiteZurueckgeben() {
    QString reihenfolge;
    for (int i = 0; i < List1[1]->count(); ++i)
        reihenfolge += QString::number(List1[1]->item(i)->data(Qt::UserRole).toInt()) + u',';
    AllgemeinKopie.Eingabereihenfolge = reihenfolge;
    // A reference to the global, not a copy: after the assignment below, alt shows the new values.
    const MaskenLayoutAllgemeinTyp& alt = MaskenLayoutAllgemein;
    // The order is compared as text, and the text built above ends in a comma, as in "1,2,3,". A
    // stored order that was empty and got replaced by the standard one therefore counts as a
    // change.
    MaskenLayoutGeaendert = AllgemeinKopie.Eingabereihenfolge != alt.Eingabereihenfolge ||
                            AllgemeinKopie.BeschriftungAusrichtung != alt.BeschriftungAusrichtung ||
                            AllgemeinKopie.BeschriftungPosition != alt.BeschriftungPosition ||
                            AllgemeinKopie.Eingabehintergrund != alt.Eingabehintergrund ||
                            AllgemeinKopie.Hintergrundfarbe != alt.Hintergrundfarbe ||
                            AllgemeinKopie.Textfarbe != alt.Textfarbe;
    MaskenLayoutAllgemein = AllgemeinKopie;
    for (int i = 1; i <= MaskenElementAnzahl; ++i) {
        const MaskenFeldLayout& neu = LayoutKopie[size_t(i)];
        const MaskenFeldLayout& vorher = MaskenLayout[size_t(i)];
        // Once a difference is found the comparison is skipped, but the loop runs on because each
        // element still has to be copied to the global.
        if (!MaskenLayoutGeaendert)
            MaskenLayoutGeaendert = neu.Beschriftung != vorher.Beschriftung ||
                                    neu.Ausgeblendet != vorher.Ausgeblendet || neu.Hilfstext != vorher.Hilfstext ||
                                    neu.Hintergrundfarbe != vorher.Hintergrundfarbe ||
                                    neu.Textfarbe != vorher.Textfarbe;
        MaskenLayout[size_t(i)] = neu;
    }
}
