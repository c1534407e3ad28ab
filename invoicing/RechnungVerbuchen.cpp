// The booking of a saved invoice: one journal booking per VAT code and one
// for the rest, each posted with its row, the stock and turnover of the
// articles and the customer. Runs inside the save's transaction: any
// failure undoes the whole save.

#include "core/MandantOeffnen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Rechnungsoptionen.h"
#include "core/Waehrung.h"
#include "core/Zeitraum.h"
#include "invoicing/Positionspreise.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Buchen.h"
#include "posting/Rechnungsgruppen.h"
#include "posting/Schluessel.h"

namespace {

// VerbuchungPruefen adds this to each refusal it shows, so the single texts only need to name the
// reason.
const QString kNachsatz = QStringLiteral("\r\rBitte korrigieren/ergänzen Sie diese Angabe im Ändern-Modus, beim\r"
                                         "Speichern der Rechnung kann dann verbucht werden.");

// Blank means null, empty or text of spaces only; a numeric 0 is a value and not blank.
bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty() || (v.istText() && v.textWert().trimmed().isEmpty()); }

// Gives 0 for a blank cell, and also when CInt fails, since n then keeps its starting value.
int16_t ganz(const vb::Variant& v) {
    int16_t n = 0;
    if (!leer(v)) vb::FehlerUebergehen([&] { n = vb::CInt(v); });
    return n;
}

// Walks a clone, which has its own current record, so the row selected in the form's recordset
// stays where it is.
std::vector<Rechnungsbuchungszeile> zeilenLesen(const dao::Recordset& positionen) {
    std::vector<Rechnungsbuchungszeile> zeilen;
    dao::Recordset k = positionen.Clone();
    // MoveFirst raises an error on a recordset without records; Bof and Eof both true mean just
    // that, and the result is then an empty list.
    if (!(k.Bof() && k.Eof())) {
        for (k.MoveFirst(); !k.Eof(); k.MoveNext()) {
            Rechnungsbuchungszeile z;
            z.Zeile = ganz(k.Wert(QStringLiteral("Zeile")));
            z.Brutto = Zellbetrag(k.Wert(QStringLiteral("GesamtpreisBrutto")));
            z.Netto = Zellbetrag(k.Wert(QStringLiteral("GesamtpreisNetto")));
            z.UStKuerzel = ganz(k.Wert(QStringLiteral("UStKuerzel")));
            const vb::Variant a = k.Wert(QStringLiteral("ArtikelNr"));
            z.ArtikelNr = leer(a) ? QString() : vb::CStr(a).trimmed();
            const vb::Variant mg = k.Wert(QStringLiteral("Menge"));
            // A blank quantity becomes 0, which later leaves the article's stock untouched.
            z.Menge = leer(mg) ? 0.0 : vb::CDbl(mg);
            zeilen.push_back(z);
        }
    }
    k.Close();
    return zeilen;
}

// Joins the line numbers for a message: 2 and 5 become "2, 5".
QString zeilenliste(const std::vector<int16_t>& zeilen) {
    QStringList t;
    for (int16_t z : zeilen) t << QString::number(z);
    return t.join(QStringLiteral(", "));
}

}  // namespace

// Tests whether the invoice can be posted and stops at the first obstacle; with meldung false it
// answers without showing a text. An invoice not marked for posting passes at once, because
// RechnungVerbuchen writes no journal rows under the same check box state.
bool Rechnung::VerbuchungPruefen(bool meldung) {
    if (Mh3dCheck1[0]->Value() != 1) return true;
    const auto nein = [&](const QString& text) {
        if (meldung) Meldung(text + kNachsatz);
        return false;
    };
    if (!BuchungsdatumPruefen(TDBDate1[0]->Value(), false))
        return nein(QStringLiteral("Die Verbuchungsfunktion kann nur mit einem Datum im\rim aktuellen Buchungsjahr und einem "
                                   "nicht abgeschlossenen\rBuchungsmonat durchgeführt werden!"));
    const QString a = Konto[0]->BoundText().trimmed(), g = Konto[1]->BoundText().trimmed();
    if (a.isEmpty() || g.isEmpty())
        return nein(QStringLiteral("Die Verbuchungsfunktion kann nur mit Angabe der\rSachkonten (Ausgangs- u. Gegenkonto) "
                                   "durchgeführt werden!"));
    // Case is ignored, so "12a" and "12A" count as the same account.
    if (a.compare(g, Qt::CaseInsensitive) == 0)
        return nein(QStringLiteral("Die Verbuchungsfunktion kann nur mit unterschiedlicher Angabe\rder Sachkonten (Ausgangs- u. "
                                   "Gegenkonto) durchgeführt werden!"));
    if (AktiverMandant().Direktverbindung && DirektDatenbankNurLesen)
        return nein(QStringLiteral("Die Verbuchungsfunktion kann nicht durchgeführt werden, solange die verknüpfte\r"
                                   "Datenbank nur zum Lesen geöffnet ist!"));
    // The assignment takes place only when the reading succeeds; after an error the list stays
    // empty. RechnungVerbuchen reads the same rows without this guard, so there an error goes up
    // to the caller.
    std::vector<Rechnungsbuchungszeile> zeilen;
    vb::FehlerUebergehen([&] { zeilen = zeilenLesen(Data2->Recordset()); });
    // RechnungVerbuchen builds its groups from the same four inputs. Keep both calls alike, or the
    // check judges other groups than those posted.
    const Rechnungsgruppen gr = RechnungsgruppenBilden(zeilen, AktiverMandant().UStKuerzelListe,
                                                      Zellbetrag(TDBNumber1[2]->Value()), Zellbetrag(TDBNumber1[0]->Value()));
    // This list and Einseitig are looked at only here; RechnungVerbuchen goes straight to the
    // groups and relies on this check having passed.
    if (!gr.OhneKuerzel.empty())
        return nein(QStringLiteral("Die Verbuchungsfunktion kann nicht durchgeführt werden: die Zeilen ") +
                    zeilenliste(gr.OhneKuerzel) +
                    QStringLiteral("\rhaben Umsatzsteuer ohne ein USt-Kürzel der Umsatzsteuertabelle!"));
    if (!gr.Einseitig.empty())
        return nein(QStringLiteral("Die Verbuchungsfunktion kann nicht durchgeführt werden: die Zeilen ") +
                    zeilenliste(gr.Einseitig) + QStringLiteral("\rhaben nur einen Brutto- oder nur einen Nettobetrag!"));
    return true;
}

// Posting and the update of stock and turnover hang on separate check boxes, so either can run
// without the other. Failures leave as exceptions, which must reach the code that holds the
// transaction.
void Rechnung::RechnungVerbuchen() {
    MandantZustand& m = AktiverMandant();
    const Rechnungsoptionen& o = RgOptionen();
    const bool buchen = Mh3dCheck1[0]->Value() == 1;
    const bool bestand = Mh3dCheck1[2]->Value() == 1;
    // A blank currency field counts as the main currency; case and outer spaces make no
    // difference.
    const bool fremd = Währung->Text().trimmed().compare(m.Hauptwährung.trimmed(), Qt::CaseInsensitive) != 0 &&
                       !Währung->Text().trimmed().isEmpty();
    // Only option value 1 means net; with any other value the invoice is treated as gross.
    const bool brutto = SSDBOptSet1[1]->Value() != 1;
    const vb::Variant datum = TDBDate1[0]->Value();
    // Cuts off the time of day, so 45000.75 becomes 45000 and dates compare by whole days below.
    const double tag = leer(datum) ? 0.0 : std::floor(vb::CDbl(datum));
    const QString ausgang = Konto[0]->BoundText().trimmed(), gegen = Konto[1]->BoundText().trimmed();
    // Converts into the main currency: 200.00 at Kurs 7.5 for Einheit 100 gives 15.00. An Einheit
    // of 0 returns the amount unchanged, which avoids a division by zero.
    const auto umrechnen = [&](vb::Currency c) {
        return fremd && Einheit != 0 ? BetragRunden(vb::Variant(c.toDouble() * Kurs / Einheit)) : c;
    };
    const std::vector<Rechnungsbuchungszeile> zeilen = zeilenLesen(Data2->Recordset());

    if (buchen) {
        // The voucher number: a proposal is taken now, a typed one recorded.
        QString beleg = TDBText1[1]->Text().trimmed();
        vb::ErrObjekt f;
        // The number counts as a proposal only while the field still holds exactly
        // BelegnrVorschlag; once edited, it goes the way of a typed one.
        if (m.Beleghoch && !BelegnrVorschlag.isEmpty() && beleg == BelegnrVorschlag) {
            if (!BelegnummerNehmen(m.AktuellerBelegkreislauf, beleg, &f)) throw vb::Fehler(f.Number, f.Description);
            // The journal rows below read the number from the field and not from beleg, so the
            // field has to be set before they are written.
            TDBText1[1]->setText(beleg);
        } else if (m.Beleghoch && !beleg.isEmpty()) {
            if (!BelegnummerVermerken(m.AktuellerBelegkreislauf, beleg, &f)) throw vb::Fehler(f.Number, f.Description);
        }
        const int art = SSDBOptSet1[0]->Value();
        // The account is stored per option value, 0 to 3; the range test keeps another value from
        // writing outside these places. Place 4 holds the contra account.
        if (art >= 0 && art <= 3) RgKonten[static_cast<size_t>(art)] = ausgang;
        RgKonten[4] = gegen;

        const Rechnungsgruppen gr =
            RechnungsgruppenBilden(zeilen, m.UStKuerzelListe, Zellbetrag(TDBNumber1[2]->Value()), Zellbetrag(TDBNumber1[0]->Value()));
        dao::Database db = Kontendatenbank();
        dao::Recordset journal = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        const QString rgText = TDBText1[0]->Text().trimmed();
        for (const Rechnungsgruppe& g : gr.Gruppe) {
            // A group whose gross or net sum is zero, such as lines of 50.00 and -50.00 together,
            // is passed over before a key is drawn for it.
            if (g.Brutto.roh() == 0 || g.Netto.roh() == 0) continue;
            // Taken before the conversion, because the journal row also states the amount in the
            // invoice's own currency.
            const vb::Currency c = brutto ? g.Brutto : g.Netto;
            vb::Currency b = umrechnen(g.Brutto), n = umrechnen(g.Netto);
            // After a conversion the VAT is the difference of the rounded amounts, so that net and
            // VAT add up to gross. With two decimals at 0.92, gross 12.14 and net 10.20 become
            // 11.17 and 9.38, leaving 1.79; converting the VAT of 1.94 by itself would give 1.78
            // and miss the gross by a cent.
            vb::Currency u = fremd ? b - n : g.USt;
            // The sign must be read before the amounts are made positive. A group of -119.00 is
            // stored as 119.00 with EA true. It is decided per group, so one invoice can yield
            // both kinds of row.
            const bool gutschrift = b.roh() < 0;
            const auto abs = [](vb::Currency x) { return x.roh() < 0 ? -x : x; };
            b = abs(b);
            n = abs(n);
            u = abs(u);
            const vb::Variant lfd = NaechsterSchluessel(2, false);
            if (leer(lfd)) dao::JetFehler(3022);
            BuchungsWerteFeld werte;
            BuchungswerteLeeren(werte);
            // These values go to the posting, while the lambda below writes the same key, amounts,
            // accounts and date to the journal row. A change to one side has to be made on the
            // other too.
            BuchungsWerte& w = werte[2];
            w.LfdNr = vb::CLng(lfd);
            w.EA = gutschrift;
            w.Betrag[1] = vb::Variant(b);
            w.Betrag[2] = vb::Variant(n);
            w.Betrag[3] = vb::Variant(u);
            w.Konto[1] = vb::Variant(ausgang);
            w.Konto[2] = vb::Variant(gegen);
            w.Konto[3] = g.UStKonto.isEmpty() ? vb::Variant::Null() : vb::Variant(g.UStKonto);
            w.Belegdatum = tag;
            vb::ErrObjekt fehler;
            const bool ok = BuchungSchreibenUndVerbuchen(
                werte, false,
                [&] {
                    journal.AddNew();
                    journal.SetzeWert(QStringLiteral("LfdNr"), lfd);
                    journal.SetzeWert(QStringLiteral("EA"), vb::Variant(gutschrift));
                    journal.SetzeWert(QStringLiteral("Brutto"), vb::Variant(b));
                    journal.SetzeWert(QStringLiteral("Netto"), vb::Variant(n));
                    journal.SetzeWert(QStringLiteral("UStBetrag"), vb::Variant(u));
                    journal.SetzeWert(QStringLiteral("UStProzent"), vb::Variant(g.Prozent));
                    journal.SetzeWert(QStringLiteral("Ausgangskonto"), vb::Variant(ausgang));
                    journal.SetzeWert(QStringLiteral("Gegenkonto"), vb::Variant(gegen));
                    if (!g.UStKonto.isEmpty()) journal.SetzeWert(QStringLiteral("UStKonto"), vb::Variant(g.UStKonto));
                    journal.SetzeWert(QStringLiteral("Belegdatum"), vb::Variant::Datum(tag));
                    if (!TDBText1[1]->Text().trimmed().isEmpty())
                        journal.SetzeWert(QStringLiteral("Belegnummer"), vb::Variant(TDBText1[1]->Text().trimmed()));
                    journal.SetzeWert(QStringLiteral("Buchungstext"),
                                      vb::Variant((gutschrift ? QStringLiteral("Gutschrift ") : QStringLiteral("Rechnung ")) + rgText));
                    journal.SetzeWert(QStringLiteral("Rechenart"), vb::Variant(brutto ? QStringLiteral("B") : QStringLiteral("N")));
                    // The currency fields keep the origin of the converted amounts: the gross
                    // invoice above has 12.14 here beside a Brutto of 11.17. In the main currency,
                    // rate and unit are both 1.
                    journal.SetzeWert(QStringLiteral("Währung"), vb::Variant(fremd ? Währung->Text().trimmed() : m.Hauptwährung.trimmed()));
                    journal.SetzeWert(QStringLiteral("Währungsbetrag"), vb::Variant(abs(c)));
                    journal.SetzeWert(QStringLiteral("Währungkurs"), vb::Variant(fremd ? Kurs : 1.0));
                    journal.SetzeWert(QStringLiteral("Währungseinheit"), vb::Variant(fremd ? Einheit : 1.0));
                    journal.SetzeWert(QStringLiteral("Währungsstellen"), vb::Variant(m.HauptwährungNachkomma));
                    if (m.Direktverbindung) journal.SetzeWert(QStringLiteral("TaldrinBuchung"), vb::Variant(true));
                    journal.Update();
                },
                &fehler);
            // Throwing passes the reported error on and ends the loop, so that the groups already
            // written are undone with the save.
            if (!ok) throw vb::Fehler(fehler.Number, fehler.Description);
        }
        journal.Close();
    }

    if (bestand) {
        // Whether turnover is counted gross or net follows the program option, not the invoice's
        // own gross or net setting.
        const auto umsatz = [&](vb::Currency b, vb::Currency n) { return umrechnen(o.UmsatzVerbuchung ? b : n); };
        for (const Rechnungsbuchungszeile& z : zeilen) {
            const vb::Currency u = umsatz(z.Brutto, z.Netto);
            // The test is on the turnover amount, so a line without one leaves the article's stock
            // alone as well.
            if (u.roh() == 0 || z.ArtikelNr.isEmpty()) continue;
            double nr = 0;
            if (!vb::TextAlsZahl(z.ArtikelNr, nr)) continue;
            // Seek works on the table's current index, which must have been set before this runs.
            // An article number that is not numeric or not found is passed over without an error.
            ArtikelTabelle.Seek(QStringLiteral("="), vb::Variant(int32_t(nr)));
            if (ArtikelTabelle.NoMatch()) continue;
            ArtikelTabelle.Edit();
            // The old value is read afresh for each line, so an article on two lines gets both
            // amounts: 100.00 plus 20.00 plus 30.00 ends at 150.00.
            ArtikelTabelle.SetzeWert(QStringLiteral("Umsatz"), vb::Variant(Zellbetrag(ArtikelTabelle.Wert(QStringLiteral("Umsatz"))) + u));
            if (z.Menge != 0) {
                const vb::Variant alt = ArtikelTabelle.Wert(QStringLiteral("Bestand"));
                // A blank stock counts as 0. A negative quantity puts goods back: 10 less -2 gives
                // 12.
                ArtikelTabelle.SetzeWert(QStringLiteral("Bestand"), vb::Variant(float((leer(alt) ? 0.0 : vb::CDbl(alt)) - z.Menge)));
            }
            const vb::Variant d = ArtikelTabelle.Wert(QStringLiteral("LetztesUmsatzDatum"));
            // The date only moves forward; an invoice dated before the last turnover leaves it as
            // it is.
            if (leer(d) || vb::CDbl(d) < tag) ArtikelTabelle.SetzeWert(QStringLiteral("LetztesUmsatzDatum"), vb::Variant::Datum(tag));
            ArtikelTabelle.Update();
        }
        // The customer gets the invoice totals, converted once, so the figure can differ by cents
        // from the sum of the lines rounded singly.
        const vb::Currency u = umsatz(Zellbetrag(TDBNumber1[2]->Value()), Zellbetrag(TDBNumber1[0]->Value()));
        const QString kd = Kunde->BoundText().trimmed();
        double nr = 0;
        if (u.roh() != 0 && !kd.isEmpty() && vb::TextAlsZahl(kd, nr)) {
            KundenTabelle.Seek(QStringLiteral("="), vb::Variant(int32_t(nr)));
            if (!KundenTabelle.NoMatch()) {
                KundenTabelle.Edit();
                KundenTabelle.SetzeWert(QStringLiteral("Umsatz"), vb::Variant(Zellbetrag(KundenTabelle.Wert(QStringLiteral("Umsatz"))) + u));
                const vb::Variant d = KundenTabelle.Wert(QStringLiteral("LetztesUmsatzDatum"));
                if (leer(d) || vb::CDbl(d) < tag) KundenTabelle.SetzeWert(QStringLiteral("LetztesUmsatzDatum"), vb::Variant::Datum(tag));
                KundenTabelle.Update();
            }
        }
    }
    // Set last, so an exception above leaves this box as it was; it is set even if neither part
    // was chosen.
    Mh3dCheck1[3]->setValue(1);
}
