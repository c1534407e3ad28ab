// The booking mask by keyboard: the window's keys and characters, the
// direction keys of the option set, and the right click on the containers.
// A key the window handles is taken on its way down, before the toolbar's
// shortcuts and the focused control; a swallowed key's release is eaten as
// well, so that no control's key-up handler sees it a second time.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "core/Fensterhilfen.h"
#include "core/Mandant.h"
#include "entry/Buchungsmaske.h"
#include "entry/OPEGFenster.h"
#include "framework/Fenstertasten.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

constexpr int F7 = 118, F8 = 119, F9 = 120, TasteK = 75, TasteR = 82;
// The direction keys: E, keypad +, S for the "0" side; A, keypad -, H for the "-1" side.

dao::Database& journalDatenbank() {
    MandantZustand& m = AktiverMandant();
    return m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
}

// The control's type as the key table names it.
QString typname(const QWidget* w) {
    if (!w) return {};
    if (dynamic_cast<const ui::Datumsfeld*>(w)) return QStringLiteral("TDBDate");
    if (dynamic_cast<const ui::Zahlenfeld*>(w)) return QStringLiteral("TDBNumber");
    if (dynamic_cast<const ui::Textfeld*>(w)) return QStringLiteral("TDBText");
    if (dynamic_cast<const ui::Optionsgruppe*>(w)) return QStringLiteral("SSDBOptSet");
    if (dynamic_cast<const ui::TDBCombo*>(w)) return QStringLiteral("TDBCombo");
    if (dynamic_cast<const ui::TDBGrid*>(w)) return QStringLiteral("TDBGrid");
    return {};
}

// What a control shows, to tell whether a side window wrote into it.
QString abdruck(const QWidget* w) {
    const vb::Variant v = ui::GebundenerWert(w);
    if (v.istNull()) return QStringLiteral("\x01");
    if (v.istEmpty()) return {};
    QString t;
    vb::FehlerUebergehen([&] { t = vb::CStr(v); });
    return t;
}

// A value a side window put straight into a bound control is saved with the booking.
void alsGeaendertMerken(const Buchungsmaske& m, QWidget* w, const QString& vorher) {
    if (!m.Bearbeitung || !w || ui::DataField(w).isEmpty()) return;
    if (abdruck(w) != vorher) ui::GebundenGeaendertSetzen(w, true);
}


// The controls whose F5 in entry mode opens the template list; the
// account and template combos keep their own lists.
bool vorlagenFeld(const Buchungsmaske& m, const QWidget* w) {
    const QString typ = typname(w);
    if (typ == QStringLiteral("TDBText") || typ == QStringLiteral("TDBDate") || typ == QStringLiteral("TDBNumber") ||
        typ == QStringLiteral("SSDBOptSet"))
        return true;
    return typ == QStringLiteral("TDBCombo") && (w == m.BelegNummer || w == m.Beleghoch);
}

// Enter in the control bound to the save field saves, while entering only.
bool enterSpeichert(const Buchungsmaske& m) {
    if (!m.Bearbeitung || m.Speicherfeld.isEmpty()) return false;
    const QString feld = ui::DataField(m.AktivesSteuerelement());
    return !feld.isEmpty() && feld.compare(m.Speicherfeld, Qt::CaseInsensitive) == 0;
}

// Sees the keys of the mask at the focused control, before anyone else,
// and the mouse presses on the containers.
class Maskentasten : public Fenstertastenfilter {
public:
    explicit Maskentasten(Buchungsmaske* maske) : Fenstertastenfilter(maske), m_maske(maske) {}

protected:
    bool eigeneTaste(int code, int shift) const override { return m_maske->Fenstertaste(code, shift); }

    // True when the key is swallowed. A repeated key acts only once.
    bool druecken(int code, int shift, bool wiederholt) override {
        Buchungsmaske& m = *m_maske;
        if ((code == ui::vbKeyReturn && !(shift & (ui::vbCtrlMask | ui::vbAltMask))) || code == ui::vbKeyEscape) {
            // An open list takes its row or closes first.
            if (auto* c = dynamic_cast<ui::TDBCombo*>(m.AktivesSteuerelement()); c && c->IsOpen()) return false;
            if (wiederholt) return code == ui::vbKeyReturn && enterSpeichert(m);
            int zeichen = code;
            m.Form_KeyPress(zeichen);
            return zeichen == 0;
        }
        if (!m.Fenstertaste(code, shift)) return false;
        if (wiederholt) return code != ui::vbKeyF11 && code != F8 && code != TasteK && code != TasteR;
        int k = code;
        QPointer<Buchungsmaske> lebt = m_maske;
        m.Form_KeyUp(k, shift);
        return lebt && k == 0;
    }

    bool maus(QObject* obj, QMouseEvent* e) override {
        int knopf = 0;
        switch (e->button()) {
        case Qt::LeftButton: knopf = 1; break;
        case Qt::RightButton: knopf = 2; break;
        case Qt::MiddleButton: knopf = 4; break;
        default: return false;
        }
        int shift = 0;
        if (e->modifiers() & Qt::ShiftModifier) shift |= ui::vbShiftMask;
        if (e->modifiers() & Qt::ControlModifier) shift |= ui::vbCtrlMask;
        if (e->modifiers() & Qt::AltModifier) shift |= ui::vbAltMask;
        const QPoint p = e->position().toPoint();
        const double x = ui::PixelZuTwipsX(p.x()), y = ui::PixelZuTwipsY(p.y());
        Buchungsmaske& m = *m_maske;
        if (obj == m.ElasticOne1) {
            m.ElasticOne1_MouseDown(knopf, shift, x, y);
            return knopf == 2;
        }
        for (size_t i = 0; i < m.ElasticOne2.size(); ++i) {
            if (obj != m.ElasticOne2[i]) continue;
            m.ElasticOne2_MouseDown(int(i), knopf, shift, x, y);
            return knopf == 2;
        }
        return false;
    }

private:
    Buchungsmaske* m_maske;
};

}  // namespace

void Buchungsmaske::TastenVerbinden() {
    // On the application, so that it comes before the toolbar's shortcuts
    // and the controls' own filters; a press a child leaves reaches it again
    // at the container.
    qApp->installEventFilter(new Maskentasten(this));
}

void Buchungsmaske::WerkzeugAusfuehren(const QString& name) {
    ui::Band* band = ActiveBar21 ? ActiveBar21->BandNamens(QStringLiteral("mitb")) : nullptr;
    if (ui::Tool* t = band ? band->ToolNamens(name) : nullptr) ActiveBar21_ToolClick(*t);
}

QWidget* Buchungsmaske::AktivesSteuerelement() const {
    QWidget* fokus = QApplication::focusWidget();
    if (!fokus || !isAncestorOf(fokus)) return nullptr;
    for (QWidget* w = fokus; w && w != this; w = w->parentWidget())
        if (!typname(w).isEmpty() || ui::HatDataField(w)) return w;
    return fokus;
}

bool Buchungsmaske::JournalHatBuchungen() const {
    bool ja = false;
    vb::FehlerUebergehen([&] {
        const dao::Recordset rs = Data1->Recordset();
        ja = rs.istOffen() && !(rs.Bof() && rs.Eof());
    });
    return ja;
}

bool Buchungsmaske::Fenstertaste(int KeyCode, int Shift) const {
    const bool umschalt = Shift & ui::vbShiftMask, strg = Shift & ui::vbCtrlMask, alt = Shift & ui::vbAltMask;
    switch (KeyCode) {
    case ui::vbKeyF2:
    case ui::vbKeyF11: return true;
    case ui::vbKeyF5: return !Bearbeitung || vorlagenFeld(*this, AktivesSteuerelement());
    case ui::vbKeyF6: return Bearbeitung && !ui::DataField(AktivesSteuerelement()).isEmpty();
    case F7: return JournalHatBuchungen() && !(Bearbeitung && typname(AktivesSteuerelement()) == QStringLiteral("TDBDate"));
    case F8: return umschalt && !Bearbeitung;
    case F9: return alt && Bearbeitung;
    case TasteK: return strg && umschalt;
    case TasteR: return strg && !Bearbeitung;
    default: return false;
    }
}

void Buchungsmaske::Form_KeyUp(int& KeyCode, int Shift) {
    if (!Fenstertaste(KeyCode, Shift)) return;
    switch (KeyCode) {
    case ui::vbKeyF2: {
        QPointer<QWidget> vorher = AktivesSteuerelement();
        const QString wert = abdruck(vorher);
        // The result goes straight into the field, and only while entering.
        if (RechnerAufrufen) RechnerAufrufen(Bearbeitung);
        if (vorher) {
            vorher->setFocus();
            alsGeaendertMerken(*this, vorher, wert);
        }
        ui::DoEvents();
        KeyCode = 0;
        break;
    }
    case ui::vbKeyF5: {
        if (Bearbeitung) {
            VorlagenSuchlisteLaden(KeyCode);
            break;
        }
        vb::FehlerUebergehen([&] {
            dao::Recordset rs = Data1->Recordset();
            if (!rs.istOffen()) return;
            QString bedingung = Zeitraumbedingung;
            if (!Suchbedingung.isEmpty()) bedingung += QStringLiteral(" AND ") + Suchbedingung;
            if (!Filterbedingung.isEmpty()) bedingung += QStringLiteral(" AND ") + Filterbedingung;
            const dao::Lesezeichen lz =
                JournalSuchlisteAufrufen(rs, JournalBasisSql, bedingung, ElasticOne1->font(), journalDatenbank());
            if (!lz.isEmpty()) Data1->BookmarkSetzen(lz);
        });
        KeyCode = 0;
        TDBGrid1->setFocus();
        break;
    }
    case ui::vbKeyF6: {
        QPointer<QWidget> feld = AktivesSteuerelement();
        const QString wert = abdruck(feld);
        vb::FehlerUebergehen([&] { WertauswahlF6(feld, Data1->Recordset(), journalDatenbank()); });
        if (feld) {
            alsGeaendertMerken(*this, feld, wert);
            feld->setFocus();
        }
        KeyCode = 0;
        break;
    }
    case F7: {
        QPointer<QWidget> vorher = AktivesSteuerelement();
        vb::FehlerUebergehen([&] { OPAngabenZeigen(Data1->Recordset(), ElasticOne1->font(), Bearbeitung, this); });
        if (vorher) vorher->setFocus();
        KeyCode = 0;
        ui::DoEvents();
        break;
    }
    case F8: WerkzeugAusfuehren(QStringLiteral("Optionen")); break;
    case F9:
        BelegdruckNachSpeichern = true;
        KeyCode = 0;
        WerkzeugAusfuehren(QStringLiteral("Neu"));
        break;
    case ui::vbKeyF11: NaechstesFensterAktivieren(this); break;
    case TasteK: KontextmenueZeigen(); break;
    case TasteR: BuchungslisteNeuLaden(); break;
    default: break;
    }
}

void Buchungsmaske::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == ui::vbKeyReturn) {
        if (!enterSpeichert(*this)) return;
        KeyAscii = 0;
        WerkzeugAusfuehren(QStringLiteral("Neu"));
        return;
    }
    if (KeyAscii != ui::vbKeyEscape) return;
    // In the list, Esc leaves the entry to the grid's own keys.
    if (Bearbeitung && typname(AktivesSteuerelement()) == QStringLiteral("TDBGrid")) return;
    WerkzeugAusfuehren(QStringLiteral("Schließen"));
}

void Buchungsmaske::BuchungslisteNeuLaden() {
    if (Bearbeitung) return;
    // Read again with its conditions and sort order, on the same booking.
    long lfdNr = 0;
    vb::FehlerUebergehen([&] {
        const dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen() && !rs.Bof() && !rs.Eof()) lfdNr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
    });
    JournalLaden();
    AufBuchungStellen(lfdNr);
}

void Buchungsmaske::AufBuchungStellen(long lfdNr) {
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        if (lfdNr <= 0 || !rs.istOffen() || (rs.Bof() && rs.Eof())) return;
        dao::Recordset suche = rs.Clone();
        suche.FindFirst(QStringLiteral("LfdNr = ") + QString::number(lfdNr));
        if (!suche.NoMatch()) Data1->BookmarkSetzen(suche.Bookmark());
    });
    Data1->UpdateControls();
    AnzeigeAktualisieren(false);
}

void Buchungsmaske::ElasticOne1_MouseDown(int Button, int Shift, double X, double Y) {
    (void)Shift;
    (void)X;
    (void)Y;
    if (Button == 2) KontextmenueZeigen();
}

void Buchungsmaske::ElasticOne2_MouseDown(int Index, int Button, int Shift, double X, double Y) {
    (void)Index;
    (void)Shift;
    (void)X;
    (void)Y;
    if (Button == 2) KontextmenueZeigen();
}
