// The booking mask's account and template lists, the restriction of the
// source and contra accounts, free booking and what choosing an account does.

#include <QLabel>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "entry/Buchungsmaske.h"
#include "framework/Maskenlayout.h"
#include "framework/clsTDBCombo.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "posting/KontenSql.h"

namespace {

// Fills the account and template lists of the booking mask and carries a chosen account through to
// VAT rate, amounts and balances. SuchlistenEinrichten must have run before the source and contra
// lists can be narrowed, because KontenlistenEinschraenken returns until its flag is set. Choosing
// a contra account looks up its VAT account, which in turn supplies the rate; the amounts are
// recalculated after the rate field is written. Index 0, 1 and 2 stand for source, contra and VAT
// account throughout, in the lists, their data controls, the group filters and the balance
// display.
const QString Kontenabfrage = QStringLiteral(
    "SELECT Konten.*, (KontoNr + ' ' + IIF(ISNULL(Bezeichnung), '', Bezeichnung)) AS KontoNrBezeichnung FROM Konten ");

// A column of the chosen row of a list combo; Null without one.
vb::Variant listenwert(ui::Datensteuerung* quelle, ui::TDBCombo* c, const QString& spalte) {
    // No data control, no bound key, a closed recordset, no match and a database error all end in
    // Null, so callers need a single test for "nothing there".
    if (!quelle || c->BoundText().isEmpty()) return vb::Variant::Null();
    try {
        // The search runs on a clone because FindFirst moves the current record; on the original
        // it would shift the row the list itself stands on.
        dao::Recordset rs = quelle->Recordset().Clone();
        if (!rs.istOffen()) return vb::Variant::Null();
        // The key is compared as a text literal, so a quote inside it is doubled: A'1 is searched
        // as 'A''1'. Without that the quote would end the literal early and the criterion would
        // fail.
        rs.FindFirst(c->BoundColumn() + QStringLiteral(" = '") + QString(c->BoundText()).replace(QLatin1Char('\''), QStringLiteral("''")) +
                     QLatin1Char('\''));
        if (rs.NoMatch()) return vb::Variant::Null();
        return rs.Wert(spalte);
    } catch (const vb::Fehler&) {
        return vb::Variant::Null();
    }
}

}  // namespace

void Buchungsmaske::SuchlistenEinrichten() {
    MandantZustand& m = AktiverMandant();
    Sanduhr(true);
    Hilfetext(QStringLiteral("Konten-Suchlisten werden initialisiert..."));
    // Builds one list: keep the shown value, replace the wrapper, bind it to its data control,
    // then put the value back. A list that fails is passed over, so the others are still set up.
    const auto einrichten = [&](std::unique_ptr<clsTDBCombo>& w, ui::TDBCombo* c, ui::Datensteuerung* quelle, const QString& sql,
                                const QString& sortfeld, const QString& layout, int16_t art, const QString& gebunden,
                                const QString& liste, int element, const QString& vorgabeHilfe, const QString& unsichtbar,
                                const QString& bedingung, bool nichtVorh, const QString& video) {
        // Read before the wrapper is rebuilt, since binding the box anew may lose both. The bound
        // key is preferred on restoring; the bare text is used only where no key was bound, as
        // with a typed entry.
        const QString wert = c->BoundText(), text = c->Text();
        const MaskenFeldLayout& e = MaskenLayout[static_cast<size_t>(element)];
        // A help text from the mask layout wins; one that is blank or only spaces gives way to the
        // default passed in.
        const QString hilfe = e.Hilfstext.trimmed().isEmpty() ? vorgabeHilfe : e.Hilfstext;
        w = std::make_unique<clsTDBCombo>();
        try {
            w->theCombo(c, quelle, sql, sortfeld, QStringLiteral("ASC"), layout, art, gebunden, liste, hilfe, unsichtbar, bedingung, true,
                        nichtVorh, e.Hintergrundfarbe, MaskenLayoutAllgemein.Eingabehintergrund, Speicherfeld, m.Direktverbindung, video);
            w->theComboResize(ElasticOne1->font(), static_cast<float>(ElasticOne1->width() * 15));
        } catch (const vb::Fehler&) {
        }
        if (!wert.isEmpty()) {
            c->setBoundText(wert);
        } else {
            c->setText(text);
        }
        // Cleared last, so that putting the old value back does not leave the box marked as
        // edited.
        c->setDataChanged(false);
    };
    // The second column is computed by the account query. It swaps a Null name for an empty string
    // because + with Null yields Null in Access SQL, and such an account would have no list text
    // at all.
    const QString konto = QStringLiteral("KontoNr"), bez = QStringLiteral("KontoNrBezeichnung");
    const char* namen[] = {"Ausgangs", "Gegen", "Umsatzsteuer"};
    ui::TDBCombo* konten[] = {KontoAusgang, KontoGegen, KontoUSt};
    // One index ties everything together: i = 1 gives the contra box, Data2[1], the layout name
    // ending in 1, layout element 9 and group filter 1. Reordering one of the arrays alone would
    // mix up the accounts.
    for (int i = 0; i < 3; ++i)
        einrichten(KontenCombos[static_cast<size_t>(i)], konten[i], Data2[static_cast<size_t>(i)], Kontenabfrage, konto,
                   QStringLiteral("KontenSuchlisteBuchmaske") + QString::number(i), 1, konto, bez, 8 + i,
                   QString::fromLatin1(namen[i]) + QStringLiteral("-Konto"), bez, Kontengruppenfilter(static_cast<int16_t>(i)), true,
                   QStringLiteral("Bezeichnung"));
    Hilfetext(QStringLiteral("Vorlagen-Suchlisten werden initialisiert..."));
    const QString vorlagen = QStringLiteral("SELECT * FROM Buchungsvorlagen ");
    // Both template lists read the same table, one sorted and bound by number, the other by
    // booking text. Each has its own data control, so they are positioned independently.
    einrichten(VorlagenCombos[0], VorlageNr, Data2[3], vorlagen, QStringLiteral("Nr"), QStringLiteral("VorlagenlisteBuchmaske0"), 3,
               QStringLiteral("Nr"), QStringLiteral("Nr"), 6, QStringLiteral("Vorlagennummer"), {}, {}, false, QStringLiteral("Buchungstext"));
    einrichten(VorlagenCombos[1], VorlageText, Data2[4], vorlagen, QStringLiteral("Buchungstext"),
               QStringLiteral("VorlagenlisteBuchmaske1"), 3, QStringLiteral("Buchungstext"), QStringLiteral("Buchungstext"), 7,
               QStringLiteral("Buchungstext"), {}, {}, false, QStringLiteral("Buchungstext"));
    // Set after the list is built; the box then also accepts a number that is not among the
    // templates.
    VorlageNr->setLimitToList(false);
    Hilfetext(QString());
    Sanduhr(false);
    // Raised only at the end, since it tells the other methods that the wrappers exist.
    SuchlistenEingerichtet = true;
}

void Buchungsmaske::KontenlistenEinschraenken() {
    if (!SuchlistenEingerichtet || !Bearbeitung) return;
    const bool frei = FreieBuchung->isChecked();
    // Stops before index 2: the VAT list keeps the filter it was built with. For a free booking
    // the filter is an empty string, which lifts the group restriction.
    for (int i = 0; i < 2; ++i) {
        auto& w = KontenCombos[static_cast<size_t>(i)];
        if (!w) continue;
        try {
            w->theComboNeuSelektion(frei ? QString() : Kontengruppenfilter(static_cast<int16_t>(i)));
        } catch (const vb::Fehler&) {
        }
    }
    // A stored booking keeps its account under the restriction.
    for (auto [c, feld] : {std::pair{KontoAusgang, "Ausgangskonto"}, std::pair{KontoGegen, "Gegenkonto"}}) {
        // Only a box showing text without a bound key is refilled from the stored booking. A bound
        // account or a completely empty box stays as it is.
        if (!c->BoundText().isEmpty() || c->Text().isEmpty()) continue;
        const vb::Variant v = feldwert(feld);
        if (!v.istNull() && !v.istEmpty()) c->setBoundText(vb::CStr(v));
    }
}

void Buchungsmaske::FreieBuchung_Click() {
    if (!Bearbeitung) return;
    // Events are held off only while the code writes the booking type, and are on again before the
    // lists are narrowed.
    EreignisseAktiv = false;
    Buchungsart->setText(FreieBuchung->isChecked() ? QStringLiteral("FR") : QString());
    Buchungsart->setDataChanged(true);
    EreignisseAktiv = true;
    KontenlistenEinschraenken();
    KontoUSt->setEnabled(!FreieBuchung->isChecked());
    // A free booking carries no VAT, so account and rate go together and the amounts are
    // recalculated. Unticking enables the box again but leaves it empty; the former VAT account is
    // not brought back.
    if (!KontoUSt->isEnabled()) {
        KontoUSt->setBoundText(QString());
        KontoUSt->setText(QString());
        KontoUSt->setDataChanged(true);
        UStProzentsatz->setText(QString());
        BetraegeBerechnen(-1);
    }
    ElasticOne1->update();
}

void Buchungsmaske::KontoAusgang_ItemChange() {
    if (Bearbeitung) SaldenAnzeigen(0);
}

void Buchungsmaske::KontoGegen_ItemChange() {
    if (!Bearbeitung) return;
    const vb::Variant automatik = listenwert(Data2[1], KontoGegen, QStringLiteral("AutomatikUSt"));
    // Null, empty and blank keys all become an empty string and take the branch that clears the
    // VAT account.
    const QString ust = automatik.istNull() || automatik.istEmpty() ? QString() : vb::CStr(automatik).trimmed();
    // The VAT account follows the contra account's key: without one, a VAT
    // account left from the booking before would book VAT the key never asked for.
    if (!ust.isEmpty()) KontoUSt->setBoundText(ust);
    // The bound key is tested again after it was set, so a key that did not stay bound is treated
    // like no key at all.
    if (!ust.isEmpty() && !KontoUSt->BoundText().isEmpty()) {
        // Set by code, the list raises no event: the rate follows here.
        KontoUSt_ItemChange();
    } else {
        KontoUSt->setBoundText(QString());
        KontoUSt->setText(QString());
        UStProzentsatz->setText(QString());
        BetraegeBerechnen(-1);
    }
    KontoUSt->setDataChanged(true);
    SaldenAnzeigen(1);
}

void Buchungsmaske::KontoUSt_ItemChange() {
    if (!Bearbeitung) return;
    const vb::Variant satz = listenwert(Data2[2], KontoUSt, QStringLiteral("UStProzent"));
    // The rate stays 0 when the row is missing or its value is not a number, and 0 is shown as an
    // empty field. A rate of 19 appears with two decimals, 5.125 with three.
    double d = 0;
    if (!satz.istNull() && !satz.istEmpty()) d = vb::alsDouble(satz).value_or(0);
    UStProzentsatz->setText(d == 0 ? QString() : vb::Format(vb::Variant(d), QStringLiteral("##0.00##; ; ;")));
    BetraegeBerechnen(-1);
    SaldenAnzeigen(2);
}

void Buchungsmaske::KontoUSt_KeyUp() {
    // Acts only once the text has been deleted; while anything is left in the box, the bound
    // account and its rate remain. Clearing the key keeps an empty-looking box from still holding
    // an account.
    if (!KontoUSt->Text().trimmed().isEmpty()) return;
    KontoUSt->setBoundText(QString());
    UStProzentsatz->setText(QString());
    BetraegeBerechnen(-1);
}
