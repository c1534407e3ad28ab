// The booking mask's validation and saving: the checks in their order, and
// the row, its posting, the voucher cycle and the history copy written as
// one unit.

#include <QLabel>
#include <cmath>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Zeitraum.h"
#include "entry/Buchungsmaske.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Eingabefeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Historie.h"

namespace {

// Closes the refusals of EingabePruefen, except the one for a missing gross amount, which has its
// own closing sentence.
const QString Korrigieren = QStringLiteral("\r\rBitte korrigieren Sie die Eingabe!");

bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty(); }

// An empty text becomes Null, so the row stores no value instead of an empty string.
vb::Variant textOderNull(const QString& t) { return t.isEmpty() ? vb::Variant::Null() : vb::Variant(t); }

// The amount of a field; empty counts as 0.
vb::Currency betragVonFeld(const ui::Zahlenfeld* z) {
    // The conversion can raise vb::Fehler; EingabePruefen catches it around its three calls.
    const vb::Variant v = z->Value();
    if (leer(v)) return {};
    return vb::CCur(v);
}

void fokus(QWidget* w) {
    if (w && w->isEnabled() && w->isVisible()) w->setFocus();
}

}  // namespace

// Selects the bound fields much as the binding in eingabefelderAnlegen does, but leaves out
// labels, which only display. buchungSchreiben keeps a list of change marks with the same indexes.
std::vector<QWidget*> Buchungsmaske::gebundeneFelder() const {
    std::vector<QWidget*> felder;
    for (QWidget* w : ElasticOne1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (ui::HatDataField(w) && !ui::DataField(w).isEmpty() && !qobject_cast<QLabel*>(w)) felder.push_back(w);
    return felder;
}

// A field without a case returns false and leaves wert as it was.
bool Buchungsmaske::Maskenwert(Maskenfeld feld, vb::Variant& wert) const {
    // The values the save writes: accounts by their bound key, amounts as
    // the fields hold them.
    const auto konto = [](const ui::TDBCombo* c) { return textOderNull(c->BoundText()); };
    switch (feld) {
    case Maskenfeld::LfdNr: wert = LfdNr->Value(); return true;
    case Maskenfeld::EA: wert = vb::Variant(istAusgabe()); return true;
    case Maskenfeld::Brutto: wert = TDBNumber1[0]->Value(); return true;
    case Maskenfeld::UStBetrag: wert = TDBNumber1[1]->Value(); return true;
    case Maskenfeld::Netto: wert = TDBNumber1[2]->Value(); return true;
    case Maskenfeld::Ausgangskonto: wert = konto(KontoAusgang); return true;
    case Maskenfeld::Gegenkonto: wert = konto(KontoGegen); return true;
    case Maskenfeld::UStKonto: wert = konto(KontoUSt); return true;
    case Maskenfeld::Belegdatum: wert = TDBDate1->Value(); return true;
    }
    return false;
}

// Takes over typed text, then checks in a fixed order and stops at the first failure, usually with
// the focus on the field concerned. On the way it collects in m_handwerte the values that
// buchungSchreiben writes besides the bound fields. That list is complete only when the method
// returns true. Nothing is written to the row here.
bool Buchungsmaske::EingabePruefen() {
    MandantZustand& m = AktiverMandant();
    const ProgrammOptionen& o = Optionen();
    m_handwerte.clear();
    // Typed text counts as entered, as leaving the field would take it.
    for (ui::Eingabefeld* f : ElasticOne1->findChildren<ui::Eingabefeld*>()) {
        // Has to come before the first read of a value, or the checks would see the state before
        // the last typing.
        if (!f->Uebernehmen()) {
            fokus(f);
            return false;
        }
    }
    // Returns false in every case, so a check can report, set the focus and leave in one
    // statement.
    const auto refuse = [](const QString& text, QWidget* ziel) {
        Meldung(text, knopf::vbOKOnly);
        fokus(ziel);
        return false;
    };
    // 1. Date, fiscal year and month lock (read anew: another station may have locked it).
    if (!BuchungsdatumPruefen(TDBDate1->Value(), true)) {
        if (TDBDate1->isVisible()) fokus(TDBDate1);
        return false;
    }
    // buchungSchreiben writes only bound fields marked as changed; the mark takes the date along
    // even if nobody touched it.
    TDBDate1->setDataChanged(true);
    // 3.-6. The fields whose shown value is not what is stored.
    m_handwerte.emplace_back(QStringLiteral("Belegnummer"), textOderNull(BelegNummer->Text().trimmed()));
    {
        const QString t = UStProzentsatz->text().trimmed();
        // Empty or unreadable text counts as 0, and 0 is stored as Null: "19" gives 19, while ""
        // and "0" give Null.
        const double satz = t.isEmpty() ? 0 : vb::alsDouble(vb::Variant(t)).value_or(0);
        m_handwerte.emplace_back(QStringLiteral("UStProzent"), satz == 0 ? vb::Variant::Null() : vb::Variant(satz));
    }
    {
        const QString t = VorlageNr->Text().trimmed();
        vb::Variant nr = vb::Variant::Null();
        // A typed 0 is stored as 0. Any other text counts only through the bound key, so text
        // without a key, or with a key that is no number, stores Null.
        if (t == QStringLiteral("0")) {
            nr = vb::Variant(int32_t(0));
        } else if (!t.isEmpty() && !VorlageNr->BoundText().isEmpty()) {
            nr = vb::alsDouble(vb::Variant(VorlageNr->BoundText())) ? vb::Variant(vb::CLng(vb::Variant(VorlageNr->BoundText())))
                                                                      : vb::Variant::Null();
        }
        m_handwerte.emplace_back(QStringLiteral("Vorlagennummer"), nr);
    }
    m_handwerte.emplace_back(QStringLiteral("Buchungstext"), textOderNull(VorlageText->Text()));
    // 7.-8. Accounts.
    for (ui::TDBCombo* c : {KontoAusgang, KontoGegen}) {
        // The bound key decides, not the shown text: typed text without a key counts as a missing
        // account.
        if (c->BoundText().isEmpty())
            return refuse(QStringLiteral("Das Konto für das ") + c->dataField() + QStringLiteral(" fehlt!") + Korrigieren, c);
    }
    // Case is ignored, so "a100" and "A100" are the same account.
    if (KontoAusgang->BoundText().compare(KontoGegen->BoundText(), Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("Die Angaben Ausgangs- und Gegenkonto müssen unterschiedlich sein!") + Korrigieren, KontoAusgang);
    // 9.-12. Amounts; an empty field counts as 0.
    vb::Currency brutto, ust, netto;
    // Whichever of the three amounts fails to convert, the focus goes to the gross amount.
    try {
        brutto = betragVonFeld(TDBNumber1[0]);
        ust = betragVonFeld(TDBNumber1[1]);
        netto = betragVonFeld(TDBNumber1[2]);
    } catch (const vb::Fehler&) {
        return refuse(QStringLiteral("Der Betrag liegt außerhalb des zulässigen Bereichs!") + Korrigieren, TDBNumber1[0]);
    }
    // A default amount is zero. Signs are tested by comparing with it, so "null < brutto" means a
    // positive gross amount.
    const vb::Currency null;
    if (brutto == null) return refuse(QStringLiteral("Der Bruttobetrag fehlt noch!\r\rBitte ergänzen Sie die Eingabe!"), TDBNumber1[0]);
    // The limit holds for both signs, since the absolute value is compared. Index 3, the foreign
    // amount, is not part of this loop.
    for (size_t i = 0; i < 3; ++i) {
        const double d = TDBNumber1[i]->ValueDouble();
        if (std::fabs(d) > TDBNumber1[i]->MaxValue())
            return refuse(QStringLiteral("Der Betrag liegt außerhalb des zulässigen Bereichs!") + Korrigieren, TDBNumber1[i]);
    }
    // VAT amount and VAT account go together or are both missing. This test asks for the key, the
    // next one for any shown text, so leftover text without a key is refused as well.
    if (ust != null && KontoUSt->BoundText().isEmpty())
        return refuse(QStringLiteral("Für den USt-Betrag ist kein USt-Konto angegeben!") + Korrigieren, KontoUSt);
    if (ust == null && !KontoUSt->Text().trimmed().isEmpty())
        return refuse(QStringLiteral("Für das USt-Konto ist kein USt-Betrag angegeben!") + Korrigieren, TDBNumber1[0]);
    // Gross and VAT must not have opposite signs: 119 with -19 and -119 with 19 are refused, -119
    // with -19 passes.
    if (null < brutto && ust < null)
        return refuse(QStringLiteral("Der USt-Betrag ist als Minuswert angegeben!") + Korrigieren, TDBNumber1[0]);
    if (brutto < null && null < ust)
        return refuse(QStringLiteral("Der USt-Betrag ist als Pluswert angegeben, der Bruttobetrag als Minuswert!") + Korrigieren,
                      TDBNumber1[0]);
    // A foreign amount is never taken over one to one.
    double kurs = 0;
    // An empty or unreadable rate stays 0, which is refused only for a foreign currency.
    try {
        if (!Kurs->Text().trimmed().isEmpty()) kurs = vb::CDbl(vb::Variant(Kurs->Text().trimmed()));
    } catch (const vb::Fehler&) {
    }
    if (Fremdwaehrung() && kurs == 0) {
        const QString w = Währung->Text().trimmed().isEmpty() ? Währung->BoundText() : Währung->Text().trimmed();
        return refuse(QStringLiteral("Für die Währung ") + w + QStringLiteral(" ist kein Wechselkurs angegeben!") + Korrigieren, Währung);
    }
    // 13. VAT side: the chosen button's stored code, not its position.
    if (o.BuchungUStSeitePrüfen && !KontoUSt->BoundText().isEmpty() && ust != null) {
        const bool ausgabe = istAusgabe();
        // Stays false when the accounts table is closed, the account is not found or reading
        // fails, so in these cases the warning appears too. An expense needs account type V, an
        // income type M.
        bool passt = false;
        try {
            dao::Recordset& k = m.KontenRecordset;
            if (k.istOffen()) {
                k.Seek(QStringLiteral("="), vb::Variant(KontoUSt->BoundText()));
                if (!k.NoMatch()) {
                    const QString art = vb::CStr(k.Wert("Kontoart")).trimmed().toUpper();
                    passt = ausgabe ? art == QStringLiteral("V") : art == QStringLiteral("M");
                }
            }
        } catch (const vb::Fehler&) {
        }
        // Only a warning: Yes goes back to the entry, No, the preset button, carries on with the
        // checks.
        if (!passt &&
            Meldung(QStringLiteral("Warnung! Es wird eine Einnahme mit einem Vorsteuerkonto\rbzw. Ausgabe mit einem "
                                   "Mehrwertsteuerkonto bebucht!\r\rMöchten Sie die Eingabe korrigieren?"),
                    knopf::vbYesNo | knopf::vbExclamation | knopf::vbDefaultButton2, QStringLiteral("USt-Seite prüfen")) == knopf::vbYes) {
            fokus(KontoUSt);
            return false;
        }
    }
    // 14. Cash below zero, as the balance display shows it.
    if (o.BuchungMinusBestandPrüfen) {
        // The cash account is recognised by "barkasse" in the shown account text and a credit
        // balance by an H in the balance label. If both accounts match, only the outgoing one is
        // looked at. The test depends on the balance labels being up to date.
        bool minus = false;
        if (KontoAusgang->Text().contains(QStringLiteral("barkasse"), Qt::CaseInsensitive)) {
            minus = Saldo[0]->text().contains(QLatin1Char('H'));
        } else if (KontoGegen->Text().contains(QStringLiteral("barkasse"), Qt::CaseInsensitive)) {
            minus = Saldo[1]->text().contains(QLatin1Char('H'));
        }
        if (minus && Meldung(QStringLiteral("Warnung! Der Bestand für ein Kassenkonto (Barkasse) wird ins Minus gehen!\r\r"
                                            "Möchten Sie die Eingabe korrigieren?"),
                             knopf::vbYesNo | knopf::vbExclamation | knopf::vbDefaultButton2,
                             QStringLiteral("Minus-Prüfung Kasse-Konto")) == knopf::vbYes)
            return false;
    }
    // 15. Cost centre.
    {
        // The bound key comes first; typed text is used only when there is no key.
        const QString t = Kosten->BoundText().isEmpty() ? Kosten->Text().trimmed() : Kosten->BoundText().trimmed();
        vb::Variant k = vb::Variant::Null();
        if (!t.isEmpty()) {
            bool ok = false;
            // With 4 digits the value is stored as a 16-bit number, so 99999 is refused. Otherwise
            // it must be a whole number below ten digits' overflow: 1234567890 passes, 10000000000
            // and 12.5 do not.
            if (m.KostenstelleStellen == 4) {
                const int v = t.toInt(&ok);
                ok = ok && v >= -32768 && v <= 32767;
                if (ok) k = vb::Variant(int16_t(v));
            } else {
                const double v = t.toDouble(&ok);
                ok = ok && std::isfinite(v) && std::fabs(v) < 1e10 && v == std::floor(v);
                if (ok) k = vb::Variant(v);
            }
            if (!ok)
                return refuse(QStringLiteral("Die Kostenstelle kann nicht in einen passenden numerischen Wert umgesetzt werden!\r\n"
                                             "Je nach Einstellung sind maximal 10 Stellen zulässig!") +
                                  Korrigieren,
                              Kosten);
            // A closed table or a failed search leaves da false and refuses the entry. An empty
            // cost centre does not come here and is stored as Null.
            if (m.BuchungnurmitvorhandenerKostenstelle) {
                bool da = false;
                try {
                    if (KostenstellenTabelle.istOffen()) {
                        KostenstellenTabelle.Seek(QStringLiteral("="), k);
                        da = !KostenstellenTabelle.NoMatch();
                    }
                } catch (const vb::Fehler&) {
                }
                if (!da) return refuse(QStringLiteral("Die angegebene Kostenstelle ist nicht vorhanden!") + Korrigieren, Kosten);
            }
        }
        m_handwerte.emplace_back(QStringLiteral("Kostenstelle"), k);
    }
    // The accounts are stored by their key; a VAT account that was not given becomes Null.
    for (auto [feld, c] : {std::pair{"Ausgangskonto", KontoAusgang}, std::pair{"Gegenkonto", KontoGegen}, std::pair{"UStKonto", KontoUSt}})
        m_handwerte.emplace_back(QString::fromLatin1(feld), textOderNull(c->BoundText()));
    return true;
}

// Decides what the data control may do by changing Action and Save. An update in entry is
// cancelled for the control and carried out by buchungSchreiben instead. BuchungGespeichert tells
// afterwards whether the booking was written.
void Buchungsmaske::Data1_Validate(int& Action, int& Save) {
    if (Action == ui::vbDataActionUnload) {
        // On unload the control saves nothing; an open entry is ended through the Schließen tool,
        // if the bar has it.
        Save = 0;
        if (Bearbeitung || NeueBuchung)
            if (ui::Tool* t = werkzeug(QStringLiteral("Schließen"))) ActiveBar21_ToolClick(*t);
        return;
    }
    if (Action != ui::vbDataActionUpdate) {
        // No move leaves a booking in entry: the entry's own commands end it.
        // While browsing a move never writes what a field shows.
        if (Bearbeitung) Action = ui::vbDataActionCancel;
        else Save = 0;
        return;
    }
    // The data control never writes an entry row itself: every save runs
    // the checks and posts; a row outside an entry is not written at all.
    const bool pruefen = Bearbeitung;
    Action = ui::vbDataActionCancel;
    Save = 0;
    if (!pruefen) return;
    // Cleared first, so each early return below leaves it false.
    BuchungGespeichert = false;
    if (!EingabePruefen()) return;
    // Has to run before the write, which posts from BuchungswerteMaske.
    BuchungswerteMerken(2, BuchungswerteMaske, *this);
    if (!buchungSchreiben()) return;
    // Going to the saved row is a move, and the branch above cancels moves while Bearbeitung is
    // set. Both flags are therefore down for the jump. A failure of the jump is caught, so they
    // are set again in either case.
    Bearbeitung = false;
    EreignisseAktiv = false;
    try {
        dao::Recordset rs = Data1->Recordset();
        rs.SetBookmark(rs.LastModified());
    } catch (const vb::Fehler&) {
    }
    EreignisseAktiv = true;
    Bearbeitung = true;
    BuchungGespeichert = true;
}

// Writes the row, the voucher number and the history inside the function handed to
// BuchungSchreibenUndVerbuchen. A step that fails throws, so that the whole unit fails and the
// rest is not run.
bool Buchungsmaske::buchungSchreiben() {
    MandantZustand& m = AktiverMandant();
    dao::Recordset rs = Data1->Recordset();
    const bool neu = NeueBuchung;
    // Only a changed booking has old values to keep, so a new one writes no history.
    const bool historie = !neu && m.GoBDProtokoll >= 1;
    const int16_t kreis = m.AktuellerBelegkreislauf;
    // Voucher cycles are numbered 0 to 9 and advance only for new bookings with counting switched
    // on.
    const bool kreisGueltig = neu && m.Beleghoch && kreis >= 0 && kreis <= 9;
    QString nummer = BelegNummer->Text().trimmed();
    const std::vector<QWidget*> felder = gebundeneFelder();
    // The marks are kept from before the write, because the failure path at the end has to restore
    // them.
    std::vector<bool> marken;
    for (QWidget* w : felder) marken.push_back(ui::GebundenGeaendert(w));
    bool geschrieben = false;
    const bool ok = BuchungSchreibenUndVerbuchen(BuchungswerteMaske, true, [&] {
        // A row already in edit or newly added stays as it is; a second Edit would drop its
        // pending values.
        if (rs.EditMode() == dao::dbEditNone) rs.Edit();
        // The proposed number is drawn now: another station may have taken it meanwhile.
        if (kreisGueltig && !m_vorschlag.isEmpty() && nummer == m_vorschlag) {
            vb::ErrObjekt e;
            if (!BelegnummerNehmen(kreis, nummer, &e)) throw vb::Fehler(e.Number ? e.Number : 3021, e.Description);
        }
        if (neu) rs.SetzeWert(QStringLiteral("Neubuchung"), vb::Variant(false));
        for (size_t i = 0; i < felder.size(); ++i) {
            if (!marken[i]) continue;
            const QString feld = ui::DataField(felder[i]);
            try {
                vb::Variant v = ui::GebundenerWert(felder[i]);
                // An emptied field stores no value, whatever its type.
                if (v.istText() && v.textWert().trimmed().isEmpty()) v = vb::Variant::Null();
                rs.SetzeWert(feld, v);
            } catch (const vb::Fehler& e) {
                // Raised again with the field name, so that the message shows which value the row
                // did not accept.
                throw vb::Fehler(e.Nummer(), e.Beschreibung() + QStringLiteral(" (Feld ") + feld + QLatin1Char(')'));
            }
        }
        // After the bound fields on purpose: for a field in both lists, such as Ausgangskonto, the
        // checked value wins.
        for (const auto& [feld, wert] : m_handwerte) rs.SetzeWert(feld, wert);
        // Follows m_handwerte, which holds the number as it was at the check, so the number used
        // in this run is the one stored.
        if (!nummer.isEmpty()) rs.SetzeWert(QStringLiteral("Belegnummer"), vb::Variant(nummer));
        rs.Update();
        // From here on the edit of the row has ended; the failure path needs to know that.
        geschrieben = true;
        // After an added row DAO stays on the previous record, so the written row is made current
        // before the history reads it.
        rs.SetBookmark(rs.LastModified());
        // A number that differs from the proposal was not drawn, so it is noted in the cycle once
        // the row has been written.
        if (kreisGueltig && !nummer.isEmpty() && nummer != m_vorschlag) {
            vb::ErrObjekt e;
            if (!BelegnummerVermerken(kreis, nummer, &e)) throw vb::Fehler(e.Number ? e.Number : 3021, e.Description);
        }
        if (historie && !JournalHistorieSpeichern(AlteFeldwerte, rs, false))
            throw vb::Fehler(3021, QStringLiteral("Die Historie der Buchung konnte nicht gespeichert werden."));
    });
    if (ok) {
        for (QWidget* w : felder) ui::GebundenGeaendertSetzen(w, false);
        // The proposal is used up; kept, it would be drawn again with the next booking.
        m_vorschlag.clear();
        BelegkreislaufVerwalten(false);
        return true;
    }
    // Everything was undone: the row goes back into its edit, still locked,
    // with the input in the mask.
    BelegkreislaufVerwalten(false);
    try {
        // If the update had already run or no edit is open, a new edit is started, after
        // cancelling one that is still pending. If the failure came before the update, the open
        // edit simply goes on.
        if (geschrieben || rs.EditMode() == dao::dbEditNone) {
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
            rs.Edit();
        }
    } catch (const vb::Fehler&) {
    }
    // With the old marks back, the next attempt writes the same fields again.
    for (size_t i = 0; i < felder.size(); ++i) ui::GebundenGeaendertSetzen(felder[i], marken[i]);
    return false;
}
