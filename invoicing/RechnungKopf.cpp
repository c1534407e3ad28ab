// The header controls of the invoice window: what choosing a customer takes
// over, the status-line texts, the focus and mouse highlight, Enter as Tab
// and the keypad keys of the date fields.

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"

namespace {

constexpr int TasteKeypadPlus = 107, TasteKeypadMinus = 109;

bool hervorhebenAn() { return Optionen().EingabefelderHervorheben; }

// The highlight, or the normal colour, of an input; nothing while the
// option is off.
void faerben(QWidget* w, bool hervorgehoben) {
    if (!w || !hervorhebenAn()) return;
    const QColor farbe =
        hervorgehoben ? ui::VbFarbe(Optionen().EingabeHervorhebungFarbe) : QApplication::palette().color(QPalette::Base);
    if (auto* e = dynamic_cast<ui::Eingabefeld*>(w)) {
        e->setBackColor(farbe);
        return;
    }
    QPalette p = w->palette();
    p.setColor(w->backgroundRole(), farbe);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Mouse over the dates, texts and typed amounts; focus and Enter of the
// check boxes, which have no events of their own for them.
class Kopffilter : public QObject {
public:
    explicit Kopffilter(QObject* eltern) : QObject(eltern) {}

    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        switch (e->type()) {
        case QEvent::Enter:
            if (mausFeld(w)) faerben(w, true);
            break;
        case QEvent::Leave:
            if (mausFeld(w)) faerben(w, false);
            break;
        case QEvent::FocusIn:
            if (auto* k = qobject_cast<ui::Kontrollkaestchen*>(w)) {
                Hilfetext(k->text().remove(u'&') + QStringLiteral(" ein/aus"));
                faerben(k, true);
            }
            break;
        case QEvent::FocusOut:
            if (qobject_cast<ui::Kontrollkaestchen*>(w)) faerben(w, false);
            break;
        case QEvent::KeyPress: {
            auto* t = static_cast<QKeyEvent*>(e);
            if (qobject_cast<ui::Kontrollkaestchen*>(w) && (t->key() == Qt::Key_Return || t->key() == Qt::Key_Enter)) {
                TabulatorSenden();
                return true;
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    bool mausFeld(QWidget* w) const {
        if (auto* z = qobject_cast<ui::Zahlenfeld*>(w)) return !z->ReadOnly();
        return qobject_cast<ui::Textfeld*>(w) || qobject_cast<ui::Datumsfeld*>(w);
    }
};

// Enter moves on, as Tab.
void enterAlsTab(int& taste) {
    if (taste == ui::vbKeyReturn) taste = TabulatorSenden();
}

}  // namespace

void Rechnung::kopfEreignisseVerbinden() {
    auto* filter = new Kopffilter(this);
    for (ui::Textfeld* t : TDBText1) {
        t->GotFocus = [this, t] {
            EingabefeldAktiviert(t);
            faerben(t, true);
        };
        t->LostFocus = [t] { faerben(t, false); };
        t->KeyPress = enterAlsTab;
        t->installEventFilter(filter);
    }
    for (ui::Zahlenfeld* z : TDBNumber1) {
        z->GotFocus = [z] {
            if (z->ReadOnly()) return;
            EingabefeldAktiviert(z);
            faerben(z, true);
        };
        z->LostFocus = [this, z] {
            if (!z->ReadOnly()) faerben(z, false);
            // A typed payment is taken on leaving, after its last Change:
            // the change to give follows it only now.
            if (z == TDBNumber1[3]) TDBNumber1_Change(3);
        };
        z->KeyPress = enterAlsTab;
        z->installEventFilter(filter);
    }
    for (size_t i = 0; i < TDBDate1.size(); ++i) {
        ui::Datumsfeld* d = TDBDate1[i];
        d->GotFocus = [d, i] {
            Hilfetext((i == 0 ? QStringLiteral("Rechnungs") : QStringLiteral("Liefer")) + QStringLiteral("datum eingeben"));
            faerben(d, true);
        };
        d->LostFocus = [d] { faerben(d, false); };
        d->KeyPress = enterAlsTab;
        d->KeyDown = [this, i](int& taste, int) { TDBDate1_KeyDown(static_cast<int>(i), taste); };
        d->CloseUp = [d] { d->setFocus(); };
        d->installEventFilter(filter);
    }
    for (ui::Optionsgruppe* o : SSDBOptSet1) {
        o->GotFocus = [o] {
            EingabefeldAktiviert(o);
            faerben(o, true);
        };
        o->LostFocus = [o] { faerben(o, false); };
        o->KeyPress = enterAlsTab;
    }
    for (ui::Kontrollkaestchen* k : Mh3dCheck1) k->installEventFilter(filter);
    connect(Währung, &ui::TDBCombo::GotFocus, this, [this] {
        Hilfetext(QStringLiteral("Eingabe/Auswahl ") + Währung->toolTip());
        faerben(Währung, true);
    });
    connect(Währung, &ui::TDBCombo::LostFocus, this, [this] { faerben(Währung, false); });
    connect(Währung, &ui::TDBCombo::KeyPress, this, [](int& taste) { enterAlsTab(taste); });
    for (ui::TDBCombo* c : {Kunde, Konto[0], Konto[1]})
        connect(c, &ui::TDBCombo::GotFocus, this, [this, c] { AuswahlWert = c->BoundText(); });
    for (ui::TDBCombo* c : {Konto[0], Konto[1]})
        connect(c, &ui::TDBCombo::ItemChange, this, [this, c] {
            if (Eingabemodus) AuswahlWert = c->BoundText();
        });
    // The look-up lists' own steps of the mask: a text not in the list is not
    // kept, an emptied customer empties its search name, the VAT codes keep
    // their widths.
    for (ui::TDBCombo* c : {Kunde, Konto[0], Konto[1]})
        connect(c, &ui::TDBCombo::NotInList, this, [this, c](QString&, int&) {
            if (!Eingabemodus) return;
            AuswahlWert.clear();
            c->setBoundText(QString());
        });
    connect(Kunde, &ui::TDBCombo::KeyUp, this, [this](int&, int) {
        if (!Eingabemodus || !Kunde->Text().trimmed().isEmpty() || KdSuchname->Text().isEmpty()) return;
        KdSuchname->setText(QString());
        ui::GebundenGeaendertSetzen(KdSuchname, true);
    });
    connect(TDBDropDown1[1], &ui::TDBGrid::ColResize, this, [](int, int& abbruch) { abbruch = 1; });
    for (ui::TDBDropDown* d : TDBDropDown1) {
        connect(d, &ui::TDBDropDown::DropDownOpen, this, [this] {
            vb::FehlerUebergehen([&] {
                if (ui::Column* s = TDBGrid1->Columns().Item(TDBGrid1->Col())) AuswahlWert = s->Text();
            });
        });
        connect(d, &ui::TDBDropDown::RowChange, this, [this, d] { AuswahlWert = d->Text(); });
    }
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* alt, QWidget* neu) {
        const auto imRaster = [this](QWidget* w) { return w && (w == TDBGrid1 || TDBGrid1->isAncestorOf(w)); };
        if (imRaster(neu) && !imRaster(alt)) Hilfetext(QStringLiteral("Einzelzeilen der Rechnung"));
    });
}

void Rechnung::TDBDate1_KeyDown(int Index, int& KeyCode) {
    // The field itself steps a date by a day; an empty one stays empty.
    if (KeyCode != TasteKeypadPlus && KeyCode != TasteKeypadMinus) return;
    const vb::Variant v = TDBDate1[static_cast<size_t>(Index)]->Value();
    if (v.istNull() || v.istEmpty()) KeyCode = 0;
}

bool Rechnung::KundeLesen(const QString& nr, QString& suchname, vb::Variant& zahlungsziel) {
    suchname.clear();
    zahlungsziel = vb::Variant::Null();
    bool pflichtig = false;
    if (nr.isEmpty()) return false;
    vb::FehlerUebergehen([&] {
        if (!KundenTabelle.istOffen()) return;
        KundenTabelle.Seek(QStringLiteral("="), vb::Variant(int32_t(vb::CLng(vb::Variant(nr)))));
        if (KundenTabelle.NoMatch()) return;
        const vb::Variant s = KundenTabelle.Wert(QStringLiteral("Suchname"));
        if (!s.istNull()) suchname = vb::CStr(s);
        zahlungsziel = KundenTabelle.Wert(QStringLiteral("Zahlungsziel"));
        pflichtig = vb::alsBool(KundenTabelle.Wert(QStringLiteral("UStPflichtig"))).value_or(false);
    });
    return pflichtig;
}

void Rechnung::Kunde_ItemChange() {
    if (!EreignisseAktiv || !PositionenOffen()) return;
    AuswahlWert = Kunde->BoundText();
    QString suchname;
    vb::Variant ziel;
    KundeUStPflichtig = KundeLesen(AuswahlWert, suchname, ziel);
    KdSuchname->setText(suchname);
    ui::GebundenGeaendertSetzen(KdSuchname, true);
    ZahlungszielÜbernehmen(ziel);
    Kunde->update();
}

void Rechnung::ZahlungszielÜbernehmen(const vb::Variant& ziel) {
    // The field holds the payment term only under the payment type "Ziel"
    // (3); otherwise it is a remark, a cheque or card number. A text of
    // the invoice is never overwritten.
    if (SSDBOptSet1[0]->Value() != 3) return;
    if (!TDBText1[3]->Text().trimmed().isEmpty() || ziel.istNull() || vb::CStr(ziel).trimmed().isEmpty()) return;
    TDBText1[3]->setText(vb::CStr(ziel));
    ui::GebundenGeaendertSetzen(TDBText1[3], true);
}
