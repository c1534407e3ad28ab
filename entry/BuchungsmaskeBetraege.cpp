// The booking mask's amounts: gross, VAT and net in the main currency and
// the amount in the booking's currency, split by the calculation mode.

#include <QLabel>
#include <cmath>

#include "core/Mandant.h"
#include "core/Waehrung.h"
#include "entry/Buchungsmaske.h"
#include "entry/Feldbetrag.h"
#include "framework/Eingabefelder.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Combo.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Betragsaufteilung.h"

vb::Currency Feldbetrag(const ui::Zahlenfeld* z) {
    const vb::Variant v = z->Eingabewert();
    if (v.istNull() || v.istEmpty()) return {};
    try {
        return vb::CCur(v);
    } catch (const vb::Fehler&) {
        return {};
    }
}

namespace {

void setzen(ui::Zahlenfeld* z, vb::Currency c) { z->setValue(vb::Variant(c)); }

// A number from a hidden rate field; 0 for empty or unreadable text.
double zahlAus(const ui::Textfeld* t) {
    const QString s = t->Text().trimmed();
    if (s.isEmpty()) return 0;
    try {
        return vb::CDbl(vb::Variant(s));
    } catch (const vb::Fehler&) {
        return 0;
    }
}

}  // namespace

bool Buchungsmaske::Fremdwaehrung() const {
    // The combo shows the code itself; a typed code counts before the chosen row.
    const QString w = Währung->Text().trimmed().isEmpty() ? Währung->BoundText() : Währung->Text();
    return w.trimmed().compare(AktiverMandant().Hauptwährung.trimmed(), Qt::CaseInsensitive) != 0 && !w.trimmed().isEmpty();
}

void Buchungsmaske::WaehrungsfelderSetzen() {
    if (!Bearbeitung) return;
    const bool fremd = Fremdwaehrung();
    const int modus = SSDBOptSet1[1]->Value();
    TDBNumber1[3]->setEnabled(fremd);
    if (fremd) {
        for (int i : {0, 1, 2}) TDBNumber1[static_cast<size_t>(i)]->setEnabled(false);
    } else {
        TDBNumber1[0]->setEnabled(modus <= 1);
        TDBNumber1[1]->setEnabled(modus == 1 || modus == 3);
        TDBNumber1[2]->setEnabled(modus >= 2);
    }
    BetraegeBerechnen(-1);
    ElasticOne1->update();
}

void Buchungsmaske::BetraegeBerechnen(int Index) {
    const int M = SSDBOptSet1[1]->Value();
    const bool bruttoModus = M <= 1;
    // 1. Currency: the foreign amount converted at the booking's rate. Without
    // a rate nothing is converted; the save refuses it.
    try {
        if (Fremdwaehrung()) {
            const double W = Feldbetrag(TDBNumber1[3]).toDouble();
            const double E = zahlAus(KursEinheit), K = zahlAus(Kurs);
            if (K != 0) {
                const double A = W * K / (E == 0 ? 1 : E);
                if (std::isfinite(A) && std::fabs(A) < 1e11) setzen(TDBNumber1[bruttoModus ? 0 : 2], BetragRunden(vb::Variant(A)));
            }
        } else {
            setzen(TDBNumber1[3], Feldbetrag(TDBNumber1[bruttoModus ? 0 : 2]));
        }
    } catch (const vb::Fehler&) {
    }
    // 2. The inputs as step 1 left them.
    vb::Currency R;
    try {
        const QString t = UStProzentsatz->text().trimmed();
        if (!t.isEmpty()) R = vb::Currency::ausDouble(vb::alsDouble(vb::Variant(t)).value_or(0));
    } catch (const vb::Fehler&) {
    }
    const vb::Currency B = Feldbetrag(TDBNumber1[0]), U = Feldbetrag(TDBNumber1[1]), N = Feldbetrag(TDBNumber1[2]);
    try {
        const Betragsaufteilung a = BetraegeAufteilen(M, R, B, U, N, Index);
        if (a.ust) setzen(TDBNumber1[1], *a.ust);
        if (a.netto) setzen(TDBNumber1[2], *a.netto);
        if (a.brutto) setzen(TDBNumber1[0], *a.brutto);
    } catch (const vb::Fehler&) {
        // An amount beyond the field's range leaves the others as they are.
    }
    SaldenAnzeigen(-1);
}

void Buchungsmaske::TDBNumber1_Change(int Index) {
    if (!Bearbeitung || BetragsberechnungLaeuft) return;
    BetragsberechnungLaeuft = true;
    BetraegeBerechnen(Index);
    KontenbetraegeAnzeigen();
    BetragsberechnungLaeuft = false;
}
