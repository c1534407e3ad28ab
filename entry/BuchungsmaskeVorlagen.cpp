// The booking mask's templates: when a chosen template goes into the
// booking, what it writes in which order, the account locks it sets and
// lifts again, and the F5 template search.

#include <QApplication>
#include <QLabel>

#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "entry/Buchungsmaske.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/GridQuelle.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty(); }

QString textVon(const vb::Variant& v) { return leer(v) ? QString() : vb::CStr(v); }

// The chosen row of a list combo; -1 without one. The open list may have
// moved its current row without choosing it.
long gewaehlteZeile(ui::TDBCombo* c) {
    if (!c->gewaehlt()) return -1;
    ui::ComboListe* l = c->liste();
    const long z = l->AktuelleZeile();
    if (z >= 0 && l->boundText(z) == c->BoundText()) return z;
    return ui::ZeileSuchen(*l, l->boundSpalte(), c->BoundText(), false, true);
}

// A field of a list row by its name; Null where there is none.
vb::Variant zeilenwert(ui::TDBCombo* c, long zeile, const char* feld) {
    ui::GridQuelle* q = c->liste()->quelle();
    if (!q || zeile < 0) return vb::Variant::Null();
    const int f = q->feldSuchen(QString::fromUtf8(feld));
    if (f < 0) return vb::Variant::Null();
    return q->wert(zeile, f);
}

// Chooses the list row whose field holds the value, found through the
// list's recordset rather than row by row (the template lists are long).
void listenwertSetzen(ui::TDBCombo* c, ui::Datensteuerung* quelle, const QString& wert) {
    if (c->gewaehlt() && c->BoundText() == wert) return;
    try {
        ui::GridQuelle* q = c->liste()->quelle();
        dao::Recordset rs = quelle ? quelle->Recordset() : dao::Recordset();
        if (q && rs.istOffen() && !wert.isEmpty()) {
            const QString feld = c->BoundColumn();
            const int typ = rs.Fields(feld).Type();
            QString bedingung;
            if (typ == dao::dbText || typ == dao::dbMemo) {
                bedingung = feld + QStringLiteral(" = '") + QString(wert).replace(u'\'', QStringLiteral("''")) + u'\'';
            } else if (const auto zahl = vb::alsDouble(vb::Variant(wert))) {
                bedingung = feld + QStringLiteral(" = ") + QString::number(*zahl, 'g', 17);
            }
            if (!bedingung.isEmpty()) {
                dao::Recordset suche = rs.Clone();
                suche.FindFirst(bedingung);
                if (!suche.NoMatch() && q->zeileVon(suche.Bookmark()) >= 0) {
                    // Set by code, as setBoundText: no change event.
                    const QSignalBlocker still(c);
                    c->setBookmark(suche.Bookmark());
                    return;
                }
            }
        }
    } catch (const vb::Fehler&) {
    }
    c->setBoundText(wert);
}

}  // namespace

QString Buchungsmaske::VorlageNrWert() const {
    // A number not in the list ("0") counts as typed.
    return textVon(VorlageNr->gebundenerWert()).trimmed();
}

void Buchungsmaske::VorlagenUndRichtungVerbinden() {
    connect(VorlageNr, &ui::TDBCombo::ItemChange, this, [this] { VorlageNr_ItemChange(); });
    connect(VorlageNr, &ui::TDBCombo::Close, this, [this] { VorlageNr_Close(); });
    connect(VorlageNr, &ui::TDBCombo::GotFocus, this, [this] { VorlageNr_GotFocus(); });
    connect(VorlageNr, &ui::TDBCombo::LostFocus, this, [this] { VorlageNr_LostFocus(); });
    connect(VorlageNr, &ui::TDBCombo::KeyUp, this, [this](int& k, int s) { VorlageNr_KeyUp(k, s); });
    connect(VorlageText, &ui::TDBCombo::ItemChange, this, [this] { VorlageText_ItemChange(); });
    connect(VorlageText, &ui::TDBCombo::Close, this, [this] { VorlageText_Close(); });
    connect(VorlageText, &ui::TDBCombo::GotFocus, this, [this] { VorlageText_GotFocus(); });
    connect(VorlageText, &ui::TDBCombo::LostFocus, this, [this] { VorlageText_LostFocus(); });
    connect(VorlageText, &ui::TDBCombo::KeyUp, this, [this](int& k, int s) { VorlageText_KeyUp(k, s); });
    for (int i = 0; i < 2; ++i) {
        ui::Optionsgruppe* g = SSDBOptSet1[static_cast<size_t>(i)];
        g->Click = [this, i](int) { SSDBOptSet1_Click(i); };
        g->GotFocus = [this, i] { SSDBOptSet1_GotFocus(i); };
        g->LostFocus = [this, i] { SSDBOptSet1_LostFocus(i); };
        g->KeyPress = [this, i](int& a) { SSDBOptSet1_KeyPress(i, a); };
        g->KeyUp = [this, i](int& k, int s) { SSDBOptSet1_KeyUp(i, k, s); };
    }
}

// --- the insertion -------------------------------------------------------------------

void Buchungsmaske::VorlageNr_ItemChange() {
    if (!Bearbeitung) return;
    const ProgrammOptionen& o = Optionen();
    // Under the option the template waits for the field to be left.
    if (o.VorlagenEinsetzungbeiFeldwechsel && !VorlageEinsetzen) return;
    // A choice in the open list goes in once the list has closed.
    if (VorlageNr->IsOpen()) {
        VorlageEinsetzen = true;
        return;
    }
    const long zeile = gewaehlteZeile(VorlageNr);
    if (zeile < 0) {
        // No template: a number the list lacks, or the field emptied.
        VorlageEinsetzen = false;
        return;
    }
    const auto wert = [&](const char* feld) { return zeilenwert(VorlageNr, zeile, feld); };
    const bool loeschen = o.VorlagenEinsetzungMitLöschung;
    for (ui::TDBCombo* c : {KontoAusgang, KontoGegen, KontoUSt}) c->setEnabled(true);
    // Still in entry: the box's own reaction sets the kind and the account lists.
    vb::FehlerUebergehen([&] {
        const bool frei = vb::alsBool(wert("FreieBuchung")).value_or(false);
        if (FreieBuchung->isChecked() != frei) {
            FreieBuchung->setValue(frei ? 1 : 0);
            FreieBuchung_Click();
        }
    });
    // The fields filled next start no reactions of their own.
    Bearbeitung = false;
    vb::FehlerUebergehen([&] {
        const QString text = textVon(wert("Buchungstext"));
        if (text.isEmpty()) return;
        listenwertSetzen(VorlageText, Data2[4], text);
        if (VorlageText->Text() != text) VorlageText->setText(text);
    });
    // An account the template gives is locked.
    const auto konto = [&](ui::TDBCombo* c, const char* feld) {
        vb::FehlerUebergehen([&] {
            const QString k = textVon(wert(feld)).trimmed();
            if (k.isEmpty() && !loeschen) return;
            c->setBoundText(k);
            c->setEnabled(c->BoundText().isEmpty());
        });
    };
    konto(KontoAusgang, "Ausgangskonto");
    konto(KontoGegen, "Gegenkonto");
    vb::FehlerUebergehen([&] {
        KontoUSt->setBoundText(QString());
        const QString ust = textVon(wert("UStKonto")).trimmed();
        if (ust.isEmpty()) {
            UStProzentsatz->setText(QString());
            return;
        }
        // The rate and the amounts follow the account; the balances once
        // at the end, from the values the template leaves.
        Bearbeitung = true;
        KontoUSt->setBoundText(ust);
        struct Zurueck {
            bool& anzeige;
            bool wert;
            ~Zurueck() { anzeige = wert; }
        } zurueck{SaldenAnzeige, SaldenAnzeige};
        SaldenAnzeige = false;
        KontoUSt_ItemChange();
        KontoUSt->setEnabled(KontoUSt->BoundText().isEmpty());
        AktuelleOberflaeche().Ereignisse();
        Bearbeitung = false;
    });
    // Gross, net, VAT; a template without an amount keeps the typed one.
    for (const auto& paar : {std::pair{size_t(0), "Brutto"}, std::pair{size_t(2), "Netto"}, std::pair{size_t(1), "UStBetrag"}}) {
        // plain names: clang 14 cannot capture structured bindings
        const size_t feld = paar.first;
        const char* const name = paar.second;
        vb::FehlerUebergehen([&] {
            const vb::Currency betrag = vb::CCur(VariantText(wert(name)));
            if (betrag != vb::Currency()) {
                TDBNumber1[feld]->setValue(vb::Variant(betrag));
            } else if (loeschen) {
                TDBNumber1[feld]->setValue(vb::Variant(vb::Currency()));
            }
        });
    }
    vb::FehlerUebergehen([&] {
        const vb::Variant k = VariantText(wert("Kostenstelle"));
        if (vb::alsDouble(k).value_or(0) != 0) {
            Kosten->setText(vb::CStr(k).trimmed());
        } else if (loeschen) {
            Kosten->setText(QString());
        }
    });
    vb::FehlerUebergehen([&] {
        const QString art = textVon(wert("Rechenart")).trimmed();
        if (art.isEmpty()) return;
        const int i = SSDBOptSet1[1]->indexVon(vb::Variant(art));
        if (i >= 0) SSDBOptSet1[1]->setValue(i);
    });
    // By the buttons' codes: right whatever their order.
    vb::FehlerUebergehen([&] { SSDBOptSet1[0]->setValue(EARichtungsknopf(vb::alsBool(wert("EA")).value_or(false))); });
    // Queued reactions of the filled fields find the mask outside entry.
    AktuelleOberflaeche().Ereignisse();
    Bearbeitung = true;
    vb::FehlerUebergehen([&] { WaehrungsfelderSetzen(); });
    vb::FehlerUebergehen([&] { KontenbetraegeAnzeigen(); });
    VorlageEinsetzen = false;
    VorlageBeiFokus = VorlageNrWert();
}

// --- the template number --------------------------------------------------------------

void Buchungsmaske::VorlageNr_Close() {
    if (VorlageEinsetzen) VorlageNr_ItemChange();
}

void Buchungsmaske::VorlageNr_GotFocus() {
    VorlageBeiFokus = VorlageNrWert();
    VorlageEinsetzen = false;
}

void Buchungsmaske::VorlageNr_KeyUp(int& KeyCode, int Shift) {
    (void)KeyCode;
    (void)Shift;
    if (!VorlageNr->Text().trimmed().isEmpty()) return;
    if (VorlageNr->gewaehlt()) VorlageNr->setBoundText(QString());
    KontenfelderFreigeben();
}

void Buchungsmaske::VorlageNr_LostFocus() {
    if (!Bearbeitung) return;
    // The list takes any text: a number that no template has is checked here.
    if (!VorlageNr->gewaehlt() && !VorlageNr->Text().trimmed().isEmpty()) VorlageNr_NotInList();
    if (!VorlageNr->DataChanged() || !Optionen().VorlagenEinsetzungbeiFeldwechsel) return;
    const QString wert = VorlageNrWert();
    if (wert.isEmpty()) {
        KontenfelderFreigeben();
    } else if (wert != VorlageBeiFokus) {
        VorlageEinsetzen = true;
        VorlageNr_ItemChange();
    }
}

void Buchungsmaske::VorlageNr_NotInList() {
    if (!Bearbeitung) return;
    // "0" stays: the booking becomes a template when it is saved.
    if (VorlageNr->Text().trimmed() != QStringLiteral("0")) {
        VorlageNr->setBoundText(QString());
        VorlageNr->setDataChanged(true);
        // No template stands behind the number: its locks go too.
        KontenfelderFreigeben();
    }
    VorlageBeiFokus = VorlageNrWert();
}

// --- the booking text ----------------------------------------------------------------

void Buchungsmaske::VorlageText_ItemChange() {
    if (!Bearbeitung || !EreignisseAktiv) return;
    if (VorlageText->IsOpen()) {
        VorlageEinsetzen = true;
        return;
    }
    if (!VorlageText->gewaehlt()) {
        // Typed away from a template's text: the list lost its row.
        if (!VorlageText->Text().trimmed().isEmpty()) KontenfelderFreigeben();
        return;
    }
    const ProgrammOptionen& o = Optionen();
    if (!(!o.BuchungstextAutoFüllohneVorlageneinsetzung || VorlageEinsetzen) || !(VorlageText->MatchEntry() || VorlageEinsetzen)) return;
    const int start = VorlageText->SelStart(), laenge = VorlageText->SelLength();
    VorlageEinsetzen = true;
    vb::FehlerUebergehen([&] {
        const QString nr = textVon(zeilenwert(VorlageText, gewaehlteZeile(VorlageText), "Nr")).trimmed();
        listenwertSetzen(VorlageNr, Data2[3], nr);
        VorlageNr_ItemChange();
    });
    AktuelleOberflaeche().Ereignisse();
    // Typing goes on where it was.
    VorlageText->setSelStart(start);
    VorlageText->setSelLength(laenge);
}

void Buchungsmaske::VorlageText_Close() {
    if (VorlageEinsetzen) VorlageText_ItemChange();
}

void Buchungsmaske::VorlageText_GotFocus() { VorlageEinsetzen = false; }

void Buchungsmaske::VorlageText_KeyUp(int& KeyCode, int Shift) {
    (void)KeyCode;
    (void)Shift;
    if (VorlageText->Text().trimmed().isEmpty()) {
        if (VorlageText->gewaehlt()) VorlageText->setBoundText(QString());
    } else if (VorlageText->gewaehlt() && VorlageText->Text() != VorlageText->BoundText()) {
        KontenfelderFreigeben();
    }
}

void Buchungsmaske::VorlageText_LostFocus() {
    const QString text = VorlageText->Text();
    const QString wert = VorlageText->gewaehlt() ? VorlageText->BoundText() : QString();
    if (wert.isEmpty() && !text.isEmpty()) {
        // A free text is cut to the journal field's size, never cut unseen at the save.
        vb::FehlerUebergehen([&] {
            const dao::Recordset rs = Data1->Recordset();
            if (!rs.istOffen() || !rs.Fields().Enthaelt(QStringLiteral("Buchungstext"))) return;
            const dao::Field f = rs.Fields(QStringLiteral("Buchungstext"));
            const long groesse = f.Type() == dao::dbMemo ? 0 : f.Size();
            if (groesse > 0 && text.size() > groesse) VorlageText->setText(text.left(static_cast<int>(groesse)));
        });
        KontenfelderFreigeben();
    } else if (!wert.isEmpty() && text != wert) {
        KontenfelderFreigeben();
    }
}

void Buchungsmaske::KontenfelderFreigeben() {
    if (!Bearbeitung) return;
    for (ui::TDBCombo* c : {KontoAusgang, KontoGegen, KontoUSt}) c->setEnabled(true);
    ElasticOne1->update();
}

// --- the F5 template search --------------------------------------------------------------

void Buchungsmaske::VorlagenSuchlisteLaden(int& KeyCode) {
    QWidget* aktiv = QApplication::focusWidget();
    dao::Lesezeichen lz;
    vb::FehlerUebergehen([&] {
        SuchlisteF5Angaben a;
        a.RecSet = Data2[3]->Recordset();
        a.SuchDatenbank = Data2[3]->Database;
        a.SuchFeld = QStringLiteral("Nr");
        a.SQLText = QStringLiteral("SELECT * FROM Buchungsvorlagen ");
        a.ft = ElasticOne1->font();
        a.VorgabeSuchRec = vb::Variant(VorlageNr->BoundText());
        a.Videofeld = QStringLiteral("Buchungstext");
        a.StammArt = 3;
        lz = SuchlisteF5Aufrufen(a);
    });
    KeyCode = 0;
    ui::GridQuelle* q = VorlageNr->liste()->quelle();
    if (!lz.isEmpty() && q && q->zeileVon(lz) >= 0) {
        VorlageEinsetzen = true;
        vb::FehlerUebergehen([&] { VorlageNr->setBookmark(lz); });
        // The same template once more: the list sees no change of row.
        if (VorlageEinsetzen) VorlageNr_ItemChange();
    }
    KeyCode = 0;
    if (aktiv) aktiv->setFocus();
}
