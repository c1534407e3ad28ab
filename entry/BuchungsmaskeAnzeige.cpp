// The booking mask's displays and modes: the current booking's amounts per
// side, its balances and T-accounts, the tools and fields of browsing and
// entry.

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "core/Mandant.h"
#include "entry/Buchungsmaske.h"
#include "entry/Feldbetrag.h"
#include "entry/MaskenSalden.h"
#include "framework/Eingabefelder.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace {
// Null and Empty both count as no value; a Variant holding 0 does not, so a zero amount still goes
// through the number format.
bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty(); }
// CStr is reached only with a real value, so a Null field becomes an empty string instead of a
// conversion error.
QString textVon(const vb::Variant& v) { return leer(v) ? QString() : vb::CStr(v); }
}  // namespace

// Each T-account is a table of three rows and three columns: balance before, booking and balance
// after, with the label in column 0, Soll in 1 and Haben in 2. KontenbetraegeAnzeigen writes row 1
// and SaldenAnzeigen rows 0 and 2, so a change to the rows here has to be made there too.
void Buchungsmaske::tkontoEinrichten() {
    MandantZustand& m = AktiverMandant();
    for (size_t k = 0; k < TKonto.size(); ++k) {
        ui::TabellenArray& t = TKontoTabellen[k];
        t.ReDim(0, 2, 0, 2);
        t.SetValue(0, 0, vb::Variant(QStringLiteral("Vorsaldo")));
        t.SetValue(1, 0, vb::Variant(QStringLiteral("Buchung")));
        t.SetValue(2, 0, vb::Variant(QStringLiteral("Neusaldo")));
        for (int c = 1; c <= 2; ++c) t.SetDefaultColumnType(c, ui::XTYPE_CURRENCY);
        // The grid gets the address of the member table. Later methods therefore write to
        // TKontoTabellen and call Refresh, and the table must live as long as the grid uses it.
        TKonto[k]->setArray(&t);
        TKonto[k]->setAllowUpdate(false);
        TKonto[k]->setRecordSelectors(false);
        TKonto[k]->setMarqueeStyle(ui::dbgNoMarquee);
        const char* koepfe[] = {"Konto", "Soll", "Haben"};
        // Bounded by the grid and by the three headings: a grid with fewer columns gets those it
        // has room for, further columns keep their captions.
        for (int c = 0; c < TKonto[k]->Columns().Count() && c < 3; ++c) {
            ui::Column& s = TKonto[k]->Columns(c);
            s.setCaption(QString::fromLatin1(koepfe[c]));
            if (c > 0) {
                s.setNumberFormat(m.Zahlenformate[2]);
                s.setAlignment(ui::dbgRight);
            }
        }
    }
}

// Reads from the current record of Data1. With a closed recordset, no current record or a failing
// read the caller gets a valueless Variant, so callers test the result with leer or supply a
// default.
vb::Variant Buchungsmaske::feldwert(const char* feld) const {
    try {
        const dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen() && !rs.Bof() && !rs.Eof()) return rs.Wert(feld);
    } catch (const vb::Fehler&) {
    }
    return {};
}

bool Buchungsmaske::istAusgabe() const {
    // The chosen button's stored code, not its position: EASeitentausch
    // swaps the buttons.
    const int i = SSDBOptSet1[0]->Value();
    // A negative Value means that no button is chosen; the stored EA field then decides, and
    // without a value there the booking counts as income.
    if (i >= 0) return vb::alsBool(SSDBOptSet1[0]->codeVon(i)).value_or(false);
    return vb::alsBool(feldwert("EA")).value_or(false);
}

// Positions are 0 Ausgangskonto, 1 Gegenkonto and 2 UStKonto. During entry the combos count, as
// the record does not yet hold the input; while browsing the record counts.
QString Buchungsmaske::kontoVon(int position) const {
    static const char* felder[] = {"Ausgangskonto", "Gegenkonto", "UStKonto"};
    if (position < 0 || position > 2) return {};
    if (Bearbeitung) {
        const ui::TDBCombo* c = position == 0 ? KontoAusgang : position == 1 ? KontoGegen : KontoUSt;
        return textVon(c->gebundenerWert());
    }
    return textVon(feldwert(felder[position]));
}

vb::Variant Buchungsmaske::betragVon(int position) const {
    // Positions 0 gross, 1 net, 2 VAT; the amount fields are gross, VAT, net.
    static const char* felder[] = {"Brutto", "Netto", "UStBetrag"};
    // Translates a position into the index of its entry field: net is position 1 but sits in
    // TDBNumber1[2].
    static const size_t eingabe[] = {0, 2, 1};
    if (position < 0 || position > 2) return {};
    if (Bearbeitung) {
        // The field being typed into counts with its text, as the amounts
        // worked out from it do; its value is taken over only on leaving.
        const ui::Zahlenfeld* z = TDBNumber1[eingabe[position]];
        if (!z->hatFokus()) return z->Value();
        return z->Text().trimmed().isEmpty() ? vb::Variant() : vb::Variant(Feldbetrag(z));
    }
    return feldwert(felder[position]);
}

// Takes a snapshot of which displays the layout leaves on, so it has to run again after one is
// shown or hidden. It asks isHidden because isVisible would also be false while the window itself
// is not yet on screen.
void Buchungsmaske::BetragsanzeigeSetzen() {
    const auto sichtbar = [](QWidget* w) { return w && !w->isHidden(); };
    BetraegeSichtbar = std::any_of(Buchungsbetrag.begin(), Buchungsbetrag.end(), sichtbar);
    SaldenSichtbar = std::any_of(Saldo.begin(), Saldo.end(), sichtbar);
    TKontoSichtbar = std::any_of(TKonto.begin(), TKonto.end(), sichtbar);
}

// Fills the parts that are derived from the record: account names, VAT percentage and the tick for
// a free booking.
void Buchungsmaske::buchungZeigen() {
    for (ui::TDBCombo* c : {KontoAusgang, KontoGegen, KontoUSt}) KontoBezeichnungAnzeigen(*c);
    const vb::Variant prozent = feldwert("UStProzent");
    // The sections of the format stand for positive, negative, zero and Null: 19 shows two
    // decimals, 7.125 shows three, while zero and negative values show a blank.
    UStProzentsatz->setText(leer(prozent) ? QString() : vb::Format(prozent, QStringLiteral("##0.00##; ; ;")));
    // A free booking shows its tick; the box writes nothing while browsing.
    const bool frei = textVon(feldwert("Buchungsart")).trimmed().compare(QStringLiteral("FR"), Qt::CaseInsensitive) == 0;
    // Ticking the box in code must not look like a change to whatever listens to its signals.
    const QSignalBlocker sperre(FreieBuchung);
    FreieBuchung->setChecked(frei);
}

void Buchungsmaske::Data1_Reposition() {
    // Code that moves the recordset itself switches EreignisseAktiv off first and refreshes the
    // mask once at its end, as befehlAbbrechen does.
    if (!EreignisseAktiv) return;
    const dao::Recordset rs = Data1->Recordset();
    // Bof and Eof together mean a recordset without rows; one of them alone only means a position
    // before or after the rows.
    if (!rs.istOffen() || (rs.Bof() && rs.Eof())) return;
    buchungZeigen();
    KontenbetraegeAnzeigen();
    if (SaldenAnzeige) SaldenAnzeigen(-1);
    KontenlistenEinschraenken();
}

void Buchungsmaske::KontenbetraegeAnzeigen() {
    const bool einnahme = !istAusgabe();
    const vb::Variant brutto = betragVon(0), netto = betragVon(1), ust = betragVon(2);
    const MandantZustand& m = AktiverMandant();
    if (BetraegeSichtbar) {
        // The arguments run gross, VAT, net, unlike the positions of betragVon, which run gross,
        // net, VAT.
        const auto z = KontenbetraegeVerteilen(einnahme, brutto, ust, netto);
        for (size_t i = 0; i < z.size(); ++i)
            Buchungsbetrag[i]->setText(leer(z[i]) ? QString() : vb::Format(z[i], m.Zahlenformate[2]));
    }
    // The flag says that at least one T-account is shown; the loop still skips a hidden one.
    if (!TKontoSichtbar) return;
    const std::array<QString, 2> titel{QStringLiteral("Ausgangs-Kto: "), QStringLiteral("Gegen-Kto: ")};
    for (size_t k = 0; k < 2; ++k) {
        if (TKonto[k]->isHidden()) continue;
        const vb::Variant betrag = k == 0 ? brutto : netto;
        // Income puts the gross amount in Soll of the first account and the net amount in Haben of
        // the second; an expense swaps the sides. With income of 119 gross and 100 net, the first
        // account shows 119 in column 1 and the second 100 in column 2.
        const bool soll = k == 0 ? einnahme : !einnahme;
        // The opposite side is emptied each time, otherwise the amount would stand on both sides
        // after a change between income and expense.
        TKontoTabellen[k].SetValue(1, 1, soll ? betrag : vb::Variant(QString()));
        TKontoTabellen[k].SetValue(1, 2, soll ? vb::Variant(QString()) : betrag);
        TKonto[k]->setCaption(titel[k] + kontoVon(static_cast<int>(k)));
        TKonto[k]->Refresh();
    }
}

MaskenSchluessel Buchungsmaske::schluessel() const {
    MaskenSchluessel s;
    const vb::Variant datum = Bearbeitung ? TDBDate1->Value() : feldwert("Belegdatum");
    // If the date cannot be converted, the error leaves the method before anything is returned, so
    // SaldenAnzeigen keeps its previous key whole and not half replaced.
    s.belegdatum = vb::CDate(datum);
    const vb::Variant beleg = Bearbeitung ? BelegNummer->gebundenerWert() : feldwert("Belegnummer");
    if (!leer(beleg)) s.belegnummer = vb::CStr(beleg);
    const vb::Variant lfd = Bearbeitung ? LfdNr->Value() : feldwert("LfdNr");
    s.lfdNr = leer(lfd) ? 0 : static_cast<int32_t>(vb::CLng(lfd));
    return s;
}

// Shows the balance after the booking for one position from 0 to 2, or for all three when
// Kontoposition is negative. For the first two it also fills the rows before and after in their
// T-accounts.
void Buchungsmaske::SaldenAnzeigen(int Kontoposition) {
    if (!SaldenAnzeige || (!SaldenSichtbar && !TKontoSichtbar)) return;
    const MandantZustand& m = AktiverMandant();
    try {
        m_saldoSchluessel = schluessel();
    } catch (const vb::Fehler&) {
        // An empty or broken date keeps the month of the last run.
    }
    const MaskenSchluessel& s = m_saldoSchluessel;
    // Date 0 means that no key with a date has been read so far, so there is no month to work out.
    if (s.belegdatum == 0) return;
    const bool ea = istAusgabe();
    // Changing a stored booking: its stored version as the change found it.
    const BuchungsWerte* alt = Bearbeitung && !NeueBuchung ? &BuchungswerteMaske[1] : nullptr;
    const std::array<QString, 2> titel{QStringLiteral("Ausgangs-Kto: "), QStringLiteral("Gegen-Kto: ")};
    const int von = Kontoposition < 0 ? 0 : Kontoposition, bis = Kontoposition < 0 ? 2 : Kontoposition;
    // One pass over the month for every position asked for.
    Monatskonten konten;
    for (int p = von; p <= bis; ++p) konten[static_cast<size_t>(p)] = kontoVon(p);
    // The shown booking never counts in its own balance before.
    const std::array<vb::Currency, 3> anteile = MonatsanteileErmitteln(konten, s, m.AktuellesBuchungsjahr, s.lfdNr);
    for (int p = von; p <= bis; ++p) {
        const size_t i = static_cast<size_t>(p);
        const QString& konto = konten[i];
        const Saldenwerte w = SaldoVorUndNach(konto, s, m.AktuellesBuchungsjahr, s.lfdNr, Positionsbetrag(p, ea, betragVon(p)), alt,
                                              anteile[i]);
        Saldo[i]->setText(vb::Format(vb::Variant(w.neusaldo), m.Zahlenformate[1]));
        // Position 2, the VAT account, has a balance label but no T-account.
        if (p > 1 || !TKontoSichtbar) continue;
        ui::TabellenArray& t = TKontoTabellen[i];
        // A positive balance goes to Soll, a negative one to Haben without its sign, and zero
        // leaves both sides empty. A balance of -250 thus clears column 1 and puts 250 in column
        // 2.
        const auto tkonto = [&t](int zeile, vb::Currency wert) {
            const vb::Currency null;
            t.SetValue(zeile, 1, null < wert ? vb::Variant(wert) : vb::Variant(QString()));
            t.SetValue(zeile, 2, wert < null ? vb::Variant(-wert) : vb::Variant(QString()));
        };
        tkonto(0, w.vorsaldo);
        tkonto(2, w.neusaldo);
        TKonto[i]->setCaption(titel[i] + konto);
        TKonto[i]->Refresh();
    }
}

// --- modes ------------------------------------------------------------------------

void Buchungsmaske::AnzeigeAktualisieren(bool AlleWerkzeuge) {
    // AlleWerkzeuge only switches every tool on and shows it; the method then returns without
    // touching the booking displays.
    bool vorhanden = AlleWerkzeuge;
    try {
        const dao::Recordset rs = Data1->Recordset();
        vorhanden = vorhanden || (rs.istOffen() && !(rs.Bof() && rs.Eof()));
    } catch (const vb::Fehler&) {
    }
    if (WerkzeugBand) {
        for (int i = 0; i < WerkzeugBand->ToolAnzahl(); ++i) {
            ui::Tool* t = WerkzeugBand->ToolAt(i);
            const QString& n = t->Name();
            if (AlleWerkzeuge) {
                t->setEnabled(true);
                t->setVisible(true);
                continue;
            }
            // These tools make sense without a booking, so an empty list does not disable them;
            // their state is left as it is.
            if (n.isEmpty() || n == QStringLiteral("Neu") || n == QStringLiteral("Suchen") ||
                n == QStringLiteral("Schließen") || n == QStringLiteral("Optionen"))
                continue;
            t->setEnabled(vorhanden);
        }
    }
    if (AlleWerkzeuge) return;
    if (vorhanden) {
        buchungZeigen();
        KontenbetraegeAnzeigen();
        SaldenAnzeigen(-1);
        SSDBData1->setCaptionFeld(QStringLiteral("Buchungstext"));
    } else {
        // The field is taken away before the fixed text is set, so that the caption no longer
        // comes from a record.
        SSDBData1->setCaptionFeld(QString());
        SSDBData1->setCaption(QStringLiteral("Keine Daten vorhanden"));
    }
}

// Switches the whole mask between browsing (true, false), a new booking (false, true) and a change
// (false, false). Entry has to be left before it is started again, as a second start would record
// the tools it has hidden itself as hidden.
void Buchungsmaske::BearbeitungsmodusSetzen(bool Anzeigemodus, bool NeueEingabe) {
    if (Gestaltungsmodus) MaskenlayoutSpeichern(false);
    if (WerkzeugBand) {
        const int n = WerkzeugBand->ToolAnzahl();
        if (!Anzeigemodus) WerkzeugStatus.assign(static_cast<size_t>(n), false);
        for (int i = 0; i < n; ++i) {
            ui::Tool* t = WerkzeugBand->ToolAt(i);
            const QString& name = t->Name();
            if (name == QStringLiteral("Neu")) {
                // The same tool starts a new booking and saves it; ActiveBar21_ToolClick tells the
                // two apart by Bearbeitung.
                t->setCaption(Anzeigemodus ? QStringLiteral("Neu<F9>") : QStringLiteral("Speichern<F9>"));
                t->setToolTipText(Anzeigemodus ? QStringLiteral("Neuen Datensatz eingeben")
                                               : QStringLiteral("Aktuellen Datensatz speichern"));
            } else if (name == QStringLiteral("Schließen")) {
                t->setCaption(Anzeigemodus ? QStringLiteral("Schließen") : QStringLiteral("Abbruch"));
                t->setToolTipText(Anzeigemodus ? QStringLiteral("Arbeitsfenster schließen")
                                               : QStringLiteral("Eingabe abbrechen ohne speichern"));
            } else if (name.isEmpty()) {
                continue;
            } else if (!Anzeigemodus) {
                WerkzeugStatus[static_cast<size_t>(i)] = t->Visible();
                t->setVisible(false);
            } else if (static_cast<size_t>(i) < WerkzeugStatus.size()) {
                // The size test covers a switch to browsing before any entry, when no tool states
                // have been recorded yet.
                t->setVisible(WerkzeugStatus[static_cast<size_t>(i)]);
            }
        }
    }
    NeueBuchung = NeueEingabe;
    Bearbeitung = !Anzeigemodus;
    if (Bearbeitung && !SuchlistenEingerichtet) SuchlistenEinrichten();
    DatenfelderSperren(this, Anzeigemodus);
    // With the data control and the list disabled, the user cannot leave the record that is being
    // edited through them.
    SSDBData1->setEnabled(Anzeigemodus);
    if (Anzeigemodus) {
        SSDBData1->setCaptionFeld(QStringLiteral("Buchungstext"));
    } else {
        SSDBData1->setCaptionFeld(QString());
        SSDBData1->setCaption(NeueEingabe ? QStringLiteral("Neue Buchung eingeben") : QStringLiteral("Vorhandene Buchung ändern"));
    }
    TDBGrid1->setEnabled(Anzeigemodus);
    Zeitraum->setEnabled(Anzeigemodus);
    FreieBuchung->setEnabled(!Anzeigemodus);
    // Out of the tab order during entry, still reachable by the mouse.
    Beleghoch->zeile()->setFocusPolicy(Anzeigemodus ? Qt::StrongFocus : Qt::ClickFocus);
    WaehrungsfelderSetzen();
    if (Anzeigemodus) {
        // Balances of the entry are removed here because SaldenAnzeigen writes nothing when
        // SaldenAnzeige is off, and old figures would stay. Row 1 is kept, as it belongs to
        // KontenbetraegeAnzeigen.
        for (QLabel* l : Saldo) l->clear();
        for (size_t k = 0; k < TKonto.size(); ++k) {
            if (TKonto[k]->isHidden()) continue;
            for (int zeile : {0, 2})
                for (int spalte : {1, 2}) TKontoTabellen[k].SetValue(zeile, spalte, vb::Variant(QString()));
            TKonto[k]->Refresh();
        }
    }
    belegkreislaeufeZeigen(!Anzeigemodus);
    // The VAT account cannot be chosen while the free booking is ticked.
    if (!Anzeigemodus) KontoUSt->setEnabled(!FreieBuchung->isChecked());
    ElasticOne1->update();
}
