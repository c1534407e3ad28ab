// Typing a booking into the journal grid: the VAT code, counter and VAT
// account, receipt and payment, templates, and the amounts of the row
// computed by its calculation mode. Nothing is written here; the row is
// checked and posted when the grid writes it.

#include <QLabel>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Waehrung.h"
#include "journal/BuchungsTabelle.h"
#include "journal/Spaltenaufbau.h"
#include "journal/Zellwerte.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/UStKuerzel.h"

namespace {

using zellwerte::betrag;
using zellwerte::leer;
using zellwerte::text;
const vb::Variant Leer{QString()};

// The handler's own writes into the row raise no cell events.
struct Sperre {
    // Puts back the earlier value rather than false, because locks nest: ZeilenbetraegeBerechnen
    // holds one while each zelleSetzen inside it takes another, and the inner one must not release
    // the outer.
    bool& flag;
    bool vorher;
    explicit Sperre(bool& f) : flag(f), vorher(f) { flag = true; }
    ~Sperre() { flag = vorher; }
};

}  // namespace

// A missing column and an unreadable value both give a default Variant, so callers need only test
// with leer and not catch anything.
vb::Variant BuchungsTabelle::zelle(const QString& name) {
    const ui::Column* s = TDBGrid1->Columns().Item(name);
    if (!s) return {};
    try {
        return s->Value();
    } catch (const vb::Fehler&) {
        return {};
    }
}

// Sets the cell without starting the column handlers, which return while m_zellereignis is set;
// otherwise a calculated amount would trigger the next calculation. A missing column or a refused
// value is passed over silently.
void BuchungsTabelle::zelleSetzen(const QString& name, const vb::Variant& wert) {
    ui::Column* s = TDBGrid1->Columns().Item(name);
    if (!s) return;
    Sperre sperre(m_zellereignis);
    try {
        s->setValue(wert);
    } catch (const vb::Fehler&) {
    }
}

// Null when the current column does not exist or has no list attached.
ui::TDBDropDown* BuchungsTabelle::aktiveAuswahlliste() {
    const ui::Column* s = TDBGrid1->Columns().Item(TDBGrid1->Col());
    return s ? s->DropDown() : nullptr;
}

// A list's selected row: the one picked or completed, else the row it
// stands on (a list with rows always stands on one).
static ui::GridLesezeichen gewaehlt(ui::TDBDropDown* liste) {
    if (!liste) return {};
    ui::GridLesezeichen lz = liste->gewaehlteZeile();
    if (lz.isEmpty() && liste->AktuelleZeile() >= 0) lz = liste->Bookmark();
    return lz;
}

// Reads from a clone of the list's recordset, so the list itself stays on its row. Without an open
// recordset the value comes from the list's own column; a null list, no selected row or an error
// gives a default Variant.
vb::Variant BuchungsTabelle::listenwert(ui::TDBDropDown* liste, const QString& feld) {
    if (!liste) return {};
    const ui::GridLesezeichen lz = gewaehlt(liste);
    if (lz.isEmpty()) return {};
    try {
        if (ui::Datensteuerung* d = liste->RowSource()) {
            dao::Recordset rs = d->Recordset();
            if (rs.istOffen()) {
                dao::Recordset k = rs.Clone();
                k.SetBookmark(lz);
                return k.Wert(feld);
            }
        }
        if (const ui::Column* s = liste->Columns().Item(feld)) return s->CellValue(lz);
    } catch (const vb::Fehler&) {
    }
    return {};
}

// Needed because a list also counts the row it merely stands on as selected, which may have
// nothing to do with the typed value. Numeric keys are compared as numbers, so the text "1200"
// matches the number 1200; everything else is compared as text.
bool BuchungsTabelle::listeHaelt(ui::TDBDropDown* liste, const vb::Variant& wert) {
    if (gewaehlt(liste).isEmpty()) return false;
    const vb::Variant schluessel = listenwert(liste, liste->BoundColumn());
    if (leer(schluessel) || leer(wert)) return false;
    if (vb::IsNumeric(schluessel) && vb::IsNumeric(wert)) return vb::Val(schluessel) == vb::Val(wert);
    return text(schluessel) == text(wert);
}

std::optional<vb::Variant> BuchungsTabelle::kontoUStProzent(const QString& konto) {
    return kontofeld(konto, QStringLiteral("USTProzent"));
}

// Looks the account up by key and gives nullopt when it is not found or the chart is not open,
// which differs from an account whose field is empty. Seek moves the shared accounts recordset, so
// callers must not count on its position.
std::optional<vb::Variant> BuchungsTabelle::kontofeld(const QString& konto, const QString& feld) {
    if (konto.isEmpty()) return std::nullopt;
    try {
        dao::Recordset& rs = AktiverMandant().KontenRecordset;
        if (!rs.istOffen()) return std::nullopt;
        rs.Seek("=", std::vector<vb::Variant>{vb::Variant(konto)});
        if (rs.NoMatch()) return std::nullopt;
        return rs.Wert(feld);
    } catch (const vb::Fehler&) {
        return std::nullopt;
    }
}

// Rechenart decides which amounts lead. "N" derives tax and gross from net; "U" and "S" keep the
// entered tax and derive net from gross or gross from net; anything else, including "B", derives
// tax and net from gross. The results are written under a lock, which ends before the panel and
// info line are refreshed.
void BuchungsTabelle::ZeilenbetraegeBerechnen() {
    {
        Sperre sperre(m_zellereignis);
        try {
            // 1
            const vb::Currency p = betrag(zelle(QStringLiteral("UStProzent")));
            vb::Currency B = BetragRunden(zelle(QStringLiteral("Brutto")));
            vb::Currency N = BetragRunden(zelle(QStringLiteral("Netto")));
            vb::Currency V = BetragRunden(zelle(QStringLiteral("UStBetrag")));
            const QString R = text(zelle(QStringLiteral("Rechenart")));
            // 2
            enum { Brutto, BruttoMitUSt, Netto, NettoMitUSt } modus = Brutto;
            if (R == QStringLiteral("U"))
                modus = BruttoMitUSt;
            else if (R == QStringLiteral("N"))
                modus = Netto;
            else if (R == QStringLiteral("S"))
                modus = NettoMitUSt;
            const vb::Currency null;
            // 3, 4
            if (p <= null && (modus == Brutto || modus == Netto)) {
                // Without a rate there is no tax to derive, so net and gross become equal. The
                // modes with an entered tax do not come here, because they do not need a rate.
                V = null;
                if (modus == Brutto)
                    N = B;
                else
                    B = N;
            } else if (modus == Brutto) {
                // Takes the tax out of the gross: 119 at 19 percent gives 119 / 119 * 19 = 19,
                // leaving 100 net. The net is the difference and not rounded on its own, so net
                // plus tax is exactly the gross.
                V = BetragRunden(vb::Variant(B.toDouble() / (100 + p.toDouble()) * p.toDouble()));
                N = B - V;
            } else if (modus == BruttoMitUSt) {
                // The entered tax is kept: gross 119 with tax 19 gives net 100. A gross of 0
                // leaves the net as it is.
                if (B != null) N = B - V;
            } else if (modus == Netto) {
                // Adds the tax to the net: 100 * 19 = 1900, divided by 100 is 19, so the gross
                // becomes 119.
                const vb::Currency Q = N * p;
                V = BetragRunden(vb::Variant(Q.toDouble() / 100));
                B = N + V;
            } else if (N != null) {
                B = N + V;
            }
            // 5, 6
            zelleSetzen(QStringLiteral("Brutto"), vb::Variant(B));
            zelleSetzen(QStringLiteral("Netto"), vb::Variant(N));
            zelleSetzen(QStringLiteral("UStBetrag"), vb::Variant(V));
            // Follows the leading amount: the gross for the two gross modes, the net for the two
            // net modes.
            zelleSetzen(QStringLiteral("Währungsbetrag"),
                        vb::Variant(modus == Brutto || modus == BruttoMitUSt ? B : N));
        } catch (const vb::Fehler&) {
        }
    }
    // 7
    TKontoAktualisieren();
    BuchungsinfoAnzeigen();
}

void BuchungsTabelle::TDBGrid1_BeforeColUpdate(int ColIndex, vb::Variant& OldValue, int& Cancel) {
    (void)OldValue;
    (void)Cancel;
    // The first test keeps writes made by zelleSetzen from being handled as user input.
    if (m_zellereignis || !Eingabemodus) return;
    const ui::Column* s = TDBGrid1->Columns().Item(ColIndex);
    vb::Variant* ausstehend = TDBGrid1->AusstehenderWert();
    if (!s || !ausstehend || s->Caption() != QStringLiteral("USt")) return;
    // Works on the value still waiting to enter the cell, so it can be replaced before the grid
    // takes it. An empty code returns early and leaves VAT account and rate untouched.
    const QString eingabe = text(*ausstehend).trimmed();
    if (eingabe.isEmpty()) return;
    // 1 - 3
    zelleSetzen(QStringLiteral("UStKonto"), Leer);
    // Both are cleared before the search, so that an unknown code does not leave the account and
    // rate of the previous one behind.
    zelleSetzen(QStringLiteral("UStProzent"), Leer);
    bool gefunden = false;
    if (vb::IsNumeric(vb::Variant(eingabe))) {
        // The range is tested before the cast, since converting a double that does not fit into
        // int16_t is undefined. The comparison after the cast sorts out fractions: 3.5 becomes 3,
        // which is not equal, so it is no code.
        const double nr = vb::Val(vb::Variant(eingabe));
        // A number beyond the code's range is no code.
        if (nr >= -32768 && nr <= 32767 && nr == static_cast<int16_t>(nr)) {
            // A code that is found is written back in plain form, so "07" ends up as "7"; one that
            // is not found empties the cell below.
            if (const UStKuerzelEintrag* e = UStKuerzelSuchen(static_cast<int16_t>(nr))) {
                zelleSetzen(QStringLiteral("UStKonto"), e->UStKonto.isEmpty() ? Leer : vb::Variant(e->UStKonto));
                zelleSetzen(QStringLiteral("UStProzent"), vb::Variant(e->UStProzent));
                *ausstehend = vb::Variant(QString::number(static_cast<int>(nr)));
                gefunden = true;
            }
        }
    }
    if (!gefunden) *ausstehend = Leer;
    // 4
    ZeilenbetraegeBerechnen();
}

void BuchungsTabelle::TDBGrid1_AfterColUpdate(int ColIndex) {
    if (m_zellereignis || !Eingabemodus) return;
    ui::TDBGrid& g = *TDBGrid1;
    const ui::Column* s = g.Columns().Item(ColIndex);
    if (!s) return;
    const QString titel = s->Caption();
    const vb::Variant wert = s->Value();
    // Only a value that was typed, or picked through auswahlUebernehmen, counts as changed. That
    // flag is needed because there the handler is called directly, without any typing in the cell.
    // An empty value does not count.
    const bool geaendert = (m_auswahlUebernehmen || g.DurchEingabeGeaendert(ColIndex)) && !leer(wert);
    const QString F = Finanzkontonummer();
    const ProgrammOptionen& o = Optionen();
    if (titel == QStringLiteral("Beleg") || titel == QStringLiteral("Datum")) {
        TKontoAktualisieren();
        ZeileGeaendert = true;
    } else if (titel == QStringLiteral("UStKto")) {
        if (!geaendert) return;
        zelleSetzen(QStringLiteral("UStProzent"), Leer);
        // An account typed without the list standing on it still gets
        // its rate, from the chart of accounts.
        vb::Variant satz;
        // The list is asked only if it really holds the typed account; otherwise the rate would
        // come from whatever row it stands on.
        if (listeHaelt(Konto[2], wert))
            satz = listenwert(Konto[2], QStringLiteral("USTProzent"));
        else if (const auto p = kontoUStProzent(text(wert)))
            satz = *p;
        // A rate of 0 is not written, so the cell stays cleared.
        if (betrag(satz) != vb::Currency()) zelleSetzen(QStringLiteral("UStProzent"), vb::Variant(betrag(satz)));
        ZeilenbetraegeBerechnen();
        ZeileGeaendert = true;
    } else if (titel == QStringLiteral("Umsatz")) {
        ZeilenbetraegeBerechnen();
        ZeileGeaendert = true;
    } else if (titel == QStringLiteral("GegKto")) {
        const vb::Variant konto = leer(wert) ? Leer : vb::Variant(text(wert));
        // F is this window's own account, and the typed account goes to the side where F is not.
        // If F stands on neither side, no account is changed.
        if (text(zelle(QStringLiteral("Ausgangskonto"))) == F)
            zelleSetzen(QStringLiteral("Gegenkonto"), konto);
        else if (text(zelle(QStringLiteral("Gegenkonto"))) == F)
            zelleSetzen(QStringLiteral("Ausgangskonto"), konto);
        if (geaendert) {
            // Without a VAT code, account and rate belong to the previous counter account and must
            // go. With a code they stay, unless the new account brings its own automatic VAT
            // account below.
            if (leer(zelle(QStringLiteral("UStKuerzel")))) {
                zelleSetzen(QStringLiteral("UStKonto"), Leer);
                zelleSetzen(QStringLiteral("UStProzent"), Leer);
            }
            const QString automatik = listeHaelt(Konto[1], wert) ? text(listenwert(Konto[1], QStringLiteral("AutomatikUSt"))) : QString();
            if (!automatik.isEmpty()) {
                zelleSetzen(QStringLiteral("UStKonto"), vb::Variant(automatik));
                if (const auto p = kontoUStProzent(automatik)) zelleSetzen(QStringLiteral("UStProzent"), vb::Variant(betrag(*p)));
            }
            ZeilenbetraegeBerechnen();
            ZeileGeaendert = true;
        }
        TKontoAktualisieren();
    } else if (titel == QStringLiteral("Einnahme") || titel == QStringLiteral("Ausgabe")) {
        vb::Currency b;
        if (!leer(wert)) {
            bool ok = true;
            try {
                // Text goes through its own parser, other values through CCur. A refusal by the
                // parser and an exception from the conversion end in the same message and an
                // emptied cell.
                if (wert.istText())
                    ok = vb::TextAlsCurrency(wert.textWert().trimmed(), b);
                else
                    b = vb::CCur(wert);
            } catch (const vb::Fehler&) {
                ok = false;
            }
            if (!ok) {
                Meldung(QStringLiteral("Bitte einen gültigen Betrag eingeben!"));
                zelleSetzen(titel, Leer);
                return;
            }
            // A typed zero changes nothing in the row, while an emptied cell goes on and clears
            // the gross amount.
            if (b == vb::Currency()) return;
        }
        const bool ausgangF = text(zelle(QStringLiteral("Ausgangskonto"))) == F;
        const bool einnahme = titel == QStringLiteral("Einnahme");
        // EA is stored as seen from Ausgangskonto. With F there, a receipt gives false and a
        // payment true; with F on the other side it is the reverse.
        zelleSetzen(QStringLiteral("EA"), vb::Variant(einnahme ? !ausgangF : ausgangF));
        zelleSetzen(einnahme ? QStringLiteral("Ausgabe") : QStringLiteral("Einnahme"), Leer);
        zelleSetzen(QStringLiteral("Brutto"), leer(wert) ? Leer : vb::Variant(b));
        ZeilenbetraegeBerechnen();
        ZeileGeaendert = true;
    } else if (titel == QStringLiteral("Nr") || titel == QStringLiteral("Buchungstext")) {
        if (!geaendert) return;
        ui::TDBDropDown* L = s->DropDown();
        if (gewaehlt(L).isEmpty()) return;
        // Free text the list does not hold is a valid entry: the row is marked as changed, but no
        // template is inserted.
        if (!listeHaelt(L, wert)) {
            ZeileGeaendert = true;
            return;
        }
        // The option holds back the template only for the text column; a number picked in "Nr"
        // still inserts it.
        if (titel == QStringLiteral("Buchungstext") && o.BuchungstextAutoFüllohneVorlageneinsetzung) return;
        vorlageEinsetzen(L);
    }
}

// Repeats what picking a value from a list does, for values that reached the row in another way.
// wert only selects the list row; the handler reads the cell itself, so the column must already
// hold the value. A value the list does not contain changes nothing.
void BuchungsTabelle::auswahlUebernehmen(ui::TDBDropDown* liste, const QString& feld, const vb::Variant& wert,
                                         const QString& spalte) {
    if (!liste || leer(wert)) return;
    ui::Datensteuerung* d = liste->RowSource();
    if (!d) return;
    ui::GridLesezeichen lz;
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = d->Recordset();
        if (!rs.istOffen()) return;
        dao::Recordset k = rs.Clone();
        QString bedingung;
        if (feld == QLatin1String("Nr")) {
            // Nr is compared as a number, other fields as quoted text with inner quotes doubled,
            // so that a'b becomes 'a''b' and does not end the condition early.
            bedingung = feld + QStringLiteral(" = ") + QString::number(vb::CLng(vb::Val(wert)));
        } else {
            QString t = text(wert);
            bedingung = feld + QStringLiteral(" = '") + t.replace(u'\'', QStringLiteral("''")) + u'\'';
        }
        k.FindFirst(bedingung);
        if (!k.NoMatch()) lz = k.Bookmark();
    });
    if (lz.isEmpty()) return;
    liste->setGewaehlteZeile(lz);
    ui::TDBGrid& g = *TDBGrid1;
    for (int i = 0; i < g.Columns().Count(); ++i) {
        if (g.Columns(i).Caption() != spalte) continue;
        Sperre sperre(m_auswahlUebernehmen);
        TDBGrid1_AfterColUpdate(i);
        break;
    }
}

// Copies the template in the list's selected row into the booking. With
// VorlagenEinsetzungMitLöschung, counter account, amounts and cost centre that the template leaves
// empty are cleared; without it they keep their present values. An empty booking text or
// calculation mode is not copied in either case.
void BuchungsTabelle::vorlageEinsetzen(ui::TDBDropDown* L) {
    const ProgrammOptionen& o = Optionen();
    const QString F = Finanzkontonummer();
    const auto feld = [&](const char* name) { return listenwert(L, QString::fromLatin1(name)); };
    // A row booked from the other account takes the template as a booking
    // from F: the sides swapped first, so that F stays in the booking.
    if (text(zelle(QStringLiteral("Ausgangskonto"))) != F && text(zelle(QStringLiteral("Gegenkonto"))) == F) {
        // Held in a variable because the next line overwrites the cell it came from.
        const vb::Variant ausgang = zelle(QStringLiteral("Ausgangskonto"));
        zelleSetzen(QStringLiteral("Ausgangskonto"), vb::Variant(F));
        zelleSetzen(QStringLiteral("Gegenkonto"), leer(ausgang) ? Leer : ausgang);
    }
    // a, b, c
    if (!leer(feld("Buchungstext"))) zelleSetzen(QStringLiteral("Buchungstext"), feld("Buchungstext"));
    zelleSetzen(QStringLiteral("Vorlagennummer"), feld("Nr"));
    const vb::Variant gegen = feld("Gegenkonto");
    if (!leer(gegen) || o.VorlagenEinsetzungMitLöschung) zelleSetzen(QStringLiteral("Gegenkonto"), leer(gegen) ? Leer : gegen);
    // d, e: the rate from the chart of accounts, not the template's own
    zelleSetzen(QStringLiteral("UStKonto"), Leer);
    zelleSetzen(QStringLiteral("UStProzent"), Leer);
    const QString ust = text(feld("UStKonto"));
    // The template's VAT account is taken only if the chart of accounts knows it with a rate other
    // than 0; otherwise account and rate stay cleared.
    if (const auto p = kontoUStProzent(ust); p && betrag(*p) != vb::Currency()) {
        zelleSetzen(QStringLiteral("UStKonto"), vb::Variant(ust));
        zelleSetzen(QStringLiteral("UStProzent"), vb::Variant(betrag(*p)));
    }
    // f - i
    for (const char* name : {"Brutto", "Netto", "UStBetrag", "Kostenstelle"}) {
        const vb::Variant w = feld(name);
        // Zero counts as not given, so a template without an amount does not overwrite one already
        // entered unless the option asks for clearing.
        const bool gegeben = std::string_view(name) == "Kostenstelle" ? (!leer(w) && vb::Val(w) != 0) : betrag(w) != vb::Currency();
        if (gegeben)
            zelleSetzen(QString::fromLatin1(name), w);
        else if (o.VorlagenEinsetzungMitLöschung)
            zelleSetzen(QString::fromLatin1(name), Leer);
    }
    // j, k
    if (!leer(feld("Rechenart"))) zelleSetzen(QStringLiteral("Rechenart"), feld("Rechenart"));
    // An empty or unreadable EA counts as false. The writes up to here raise no events, so the
    // amounts are calculated once below, from the complete row.
    zelleSetzen(QStringLiteral("EA"), vb::Variant(vb::alsBool(feld("EA")).value_or(false)));
    // 5 - 7
    ZeilenbetraegeBerechnen();
    {
        Sperre sperre(m_zellereignis);
        ZusatzspaltenAktualisieren();
    }
    if (!Umsatzform(TabellenFormAnzeige->Value())) {
        // The entry fields outside the grid have to follow by hand, since the cells were set
        // without events.
        TDBNumber1[0]->setValue(zelle(QStringLiteral("Einnahme")));
        TDBNumber1[1]->setValue(zelle(QStringLiteral("Ausgabe")));
    } else {
        TDBNumber1[0]->setValue(zelle(QStringLiteral("Brutto")));
    }
    ZeileGeaendert = true;
}

void BuchungsTabelle::TDBGrid1_Error(int DataError, int& Response) {
    // A refused row write: its message in the window's way, once.
    if (!m_schreibfehler.isEmpty()) {
        if (!m_meldungGezeigt) Meldung(m_schreibfehler);
        // Cleared even if the message was shown elsewhere, so that it is not reported again with a
        // later error.
        m_schreibfehler.clear();
        Response = ui::dbgResponseIgnore;
        return;
    }
    if (DataError == 16389) {
        Response = ui::dbgResponseIgnore;
        return;
    }
    // Input the cell's field cannot take: said in the window's words, the
    // rest of the row kept.
    if (DataError != vb::vbTypenUnvertraeglich) return;
    // Only a type mismatch gets this far; for other errors Response is left unchanged. Without a
    // current column the message simply names none.
    const ui::Column* s = TDBGrid1->Columns().Item(TDBGrid1->Col());
    Meldung(QStringLiteral("Die Eingabe in der Spalte \"") + (s ? s->Caption() : QString()) +
            QStringLiteral("\" ist ungültig oder zu groß!"));
    Response = ui::dbgResponseIgnore;
}

void BuchungsTabelle::TDBGrid1_RowColChange() {
    if (Eingabemodus) {
        // In entry mode only the help text follows the cursor; panel and info line are refreshed
        // by the column handlers when amounts change.
        if (const ui::Column* s = TDBGrid1->Columns().Item(TDBGrid1->Col()))
            Hilfetext(QStringLiteral("Eingabe Spalte: ") + s->Caption());
        return;
    }
    Hilfetext(QStringLiteral("Blättern in den Buchungen, Ändern per<ENTER>/Doppelklick Neu<F9>"));
    // The panel and the line follow the row while browsing.
    if (!FensterBereit || !journalHatZeilen()) return;
    // Emptied first, so that the text of the previous row does not remain if the new row has
    // nothing to show.
    InfoBuchung->setText(QString());
    TKontoAktualisieren();
    BuchungsinfoAnzeigen();
}
