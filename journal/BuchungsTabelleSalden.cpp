// The T-account panel (what the current booking does to both accounts) and
// the booking information line below the grid.

#include <QLabel>
#include <cmath>
#include <limits>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "journal/BuchungsTabelle.h"
#include "journal/Journalabfrage.h"
#include "posting/Monatsbuchungen.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/Kontenwerte.h"

namespace {

QString text(const vb::Variant& v) { return vb::alsText(v).value_or(QString()); }
// Null, empty and a zero-length text count as blank; the number 0 does not.
bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty() || (v.istText() && v.textWert().isEmpty()); }
// Blank or unreadable values count as 0, so a half-typed amount in a cell does not break off the
// balance display.
vb::Currency betrag(const vb::Variant& v) {
    try {
        return leer(v) ? vb::Currency() : vb::CCur(v);
    } catch (const vb::Fehler&) {
        return vb::Currency();
    }
}
bool ea(const vb::Variant& v) { return vb::alsBool(v).value_or(false); }

}  // namespace

bool BuchungsTabelle::journalHatZeilen() {
    try {
        const dao::Recordset rs = Data1->Recordset();
        // Bof and Eof together mean an empty recordset. Just one of them means a position before
        // or after the rows, which still counts as having rows.
        return rs.istOffen() && !(rs.Bof() && rs.Eof());
    } catch (const vb::Fehler&) {
        return false;
    }
}

// During an entry the values come from the grid cells, which may not be stored yet, otherwise from
// the current record. Both ways share one field list, so a new field needs adding only there.
// Without a current record the values stay empty.
BuchungsTabelle::Zeilenwerte BuchungsTabelle::aktuelleZeile() {
    Zeilenwerte z;
    const auto lesen = [&](auto&& wert) {
        z.Belegdatum = wert("Belegdatum");
        z.Belegnummer = wert("Belegnummer");
        z.LfdNr = wert("LfdNr");
        z.Ausgangskonto = wert("Ausgangskonto");
        z.Gegenkonto = wert("Gegenkonto");
        z.UStKonto = wert("UStKonto");
        z.Brutto = wert("Brutto");
        z.Netto = wert("Netto");
        z.UStBetrag = wert("UStBetrag");
        z.EA = wert("EA");
        z.Waehrung = wert("Währung");
        z.Buchungsart = wert("Buchungsart");
    };
    if (Eingabemodus) {
        lesen([this](const char* f) { return zelle(QString::fromUtf8(f)); });
        return z;
    }
    try {
        dao::Recordset rs = Data1->Recordset();
        if (!rs.istOffen() || rs.Bof() || rs.Eof()) return z;
        lesen([&rs](const char* f) {
            // Caught field by field: one that cannot be read becomes empty and the others are
            // still filled.
            try {
                return rs.Wert(QString::fromUtf8(f));
            } catch (const vb::Fehler&) {
                return vb::Variant();
            }
        });
    } catch (const vb::Fehler&) {
    }
    return z;
}

// Fills row 0 (balance before the booking) and row 2 (balance after it) of TKontoWerte; row 1, the
// booking itself, belongs to TKontoAktualisieren. Zeile 0 stands for the Ausgangskonto, 1 for the
// Gegenkonto, -1 for both. Both rows are blanked before any early return, so old balances do not
// stay visible.
void BuchungsTabelle::SaldenErmitteln(int Zeile) {
    MandantZustand& m = AktiverMandant();
    // 1
    for (int r : {0, 2})
        for (int c = 1; c <= 4; ++c) TKontoWerte.SetValue(r, c, vb::Variant(QString()));
    // 2
    if (!SaldenAnzeigen || !FensterBereit) return;
    // 3, 4
    const int von = Zeile == -1 ? 0 : Zeile, bis = Zeile == -1 ? 1 : Zeile;
    const Zeilenwerte z = aktuelleZeile();
    const QString F = Finanzkontonummer();
    double datum = 0;
    try {
        // Without a readable date there is no month to total up to, so the balances remain blank.
        if (leer(z.Belegdatum)) return;
        datum = vb::CDate(z.Belegdatum);
    } catch (const vb::Fehler&) {
        return;
    }
    // Must be set before the loop: MonatsbuchungenSummieren compares the row's month with this
    // member and returns 0 if they differ.
    Buchungsmonat = static_cast<int16_t>(vb::DatumZerlegen(datum).monat);
    const bool FA = text(z.Ausgangskonto) == F;
    const BuchungsWerte& alt = BuchungswerteAltNeu[1];
    const bool aenderung = Eingabemodus && !NeueBuchung && alt.LfdNr > 0;
    const QString altA = text(alt.Konto[1]), altG = text(alt.Konto[2]);
    // 5
    for (int k = von; k <= bis; ++k) {
        vb::Currency vorsaldo, neusaldo;
        const QString konto = text(k == 0 ? z.Ausgangskonto : z.Gegenkonto);
        if (konto.isEmpty()) continue;
        if (KontoMonatswerteLaden(konto, m.AktuellesBuchungsjahr, false)) {
            // Debit is positive. With Brutto 119, Netto 100 and EA false, the Ausgangskonto gets
            // +119 and the Gegenkonto -100; with EA true it is -119 and +100.
            const vb::Currency b = k == 0 ? (ea(z.EA) ? -betrag(z.Brutto) : betrag(z.Brutto))
                                          : (ea(z.EA) ? betrag(z.Netto) : -betrag(z.Netto));
            // A changed booking stored in an earlier month is in those
            // month totals and must not count before its new place.
            vb::Currency altBetrag;
            bool korrektur = false;
            if (aenderung && alt.Belegdatum && Buchungsmonat > vb::DatumZerlegen(*alt.Belegdatum).monat &&
                (text(z.Ausgangskonto) == altA || text(z.Gegenkonto) == altG)) {
                // Example: a booking stored in March with 119 on the Ausgangskonto is moved to
                // May. The totals up to April still contain the 119, so they are taken out of the
                // opening balance, and the new amount comes in through b. Within the same month
                // MonatsbuchungenSummieren leaves the stored version out instead.
                korrektur = true;
                const vb::Currency altBrutto = ea(alt.EA) ? -betrag(alt.Betrag[1]) : betrag(alt.Betrag[1]);
                const vb::Currency altNetto = ea(alt.EA) ? betrag(alt.Betrag[2]) : -betrag(alt.Betrag[2]);
                // The account may have stood on the other side before the change, so both old
                // accounts are compared, its own side first. An account that was not part of the
                // old version has nothing to correct.
                if (k == 0)
                    altBetrag = konto == altA ? altBrutto : konto == altG ? altNetto : vb::Currency();
                else
                    altBetrag = konto == altG ? altNetto : konto == altA ? altBrutto : vb::Currency();
            }
            // Month values up to the previous month plus this month's bookings ahead of the row.
            // For a date in May the first call gets 0 to 4.
            vorsaldo = MonatswerteSaldo(0, static_cast<int16_t>(Buchungsmonat - 1), true) + MonatsbuchungenSummieren(k);
            if (korrektur) vorsaldo = vorsaldo - altBetrag;
            neusaldo = vorsaldo + b;
        }
        // The financial account uses columns 1 and 2, the other account 3 and 4, whichever side of
        // the booking they are on. The second column of each pair is credit and shows the amount
        // without its sign: -50 on the other account appears as 50 in column 4. A zero balance
        // stays blank.
        const int soll = ((k == 0 && FA) || (k == 1 && !FA)) ? 1 : 3;
        const auto zeigen = [&](int r, const vb::Currency& w) {
            if (w == vb::Currency()) return;
            if (w > vb::Currency())
                TKontoWerte.SetValue(r, soll, vb::Variant(w));
            else
                TKontoWerte.SetValue(r, soll + 1, vb::Variant(-w));
        };
        zeigen(0, vorsaldo);
        zeigen(2, neusaldo);
    }
    // For both sides the caller, TKontoAktualisieren, repaints after setting the captions.
    if (Zeile != -1) TKonto->Refresh();
}

// Total of the account's bookings in the row's month that come before the row. Relies on
// Buchungsmonat as set by SaldenErmitteln, and gives 0 for a blank account, a date outside the
// booking year or that month, and on errors.
vb::Currency BuchungsTabelle::MonatsbuchungenSummieren(int Kontoindex) {
    MandantZustand& m = AktiverMandant();
    const Zeilenwerte z = aktuelleZeile();
    const QString konto = text(Kontoindex == 0 ? z.Ausgangskonto : z.Gegenkonto);
    if (konto.isEmpty()) return {};
    try {
        const double datum = vb::CDate(z.Belegdatum);
        const vb::DatumTeile d = vb::DatumZerlegen(datum);
        if (d.jahr != m.AktuellesBuchungsjahr || d.monat != Buchungsmonat) return {};
        Monatsbuchungsort ort;
        ort.konto = konto;
        ort.monatsbeginn = vb::DateSerial(d.jahr, d.monat, 1);
        // Drops a time of day, so that the comparison is by whole days.
        ort.datum = std::floor(datum);
        ort.belegnummer = z.Belegnummer;
        // A row without a number yet gets the largest possible one, so it ranks behind the stored
        // bookings of the same day and voucher number.
        ort.lfdNr = leer(z.LfdNr) ? std::numeric_limits<int32_t>::max() : vb::CLng(z.LfdNr);
        // The stored version of the booking being changed does not count,
        // nor, while browsing, the row itself.
        const BuchungsWerte& alt = BuchungswerteAltNeu[1];
        if (Eingabemodus && !NeueBuchung) {
            if (alt.LfdNr > 0 && (konto == text(alt.Konto[1]) || konto == text(alt.Konto[2]))) ort.ohneLfdNr = alt.LfdNr;
        } else if (!Eingabemodus && !leer(z.LfdNr)) {
            ort.ohneLfdNr = vb::CLng(z.LfdNr);
        }
        ort.direktverbindung = m.Direktverbindung && SplittTabelle.istOffen();
        // Splits the work: the query covers the booking's own day, while m_tagessummen supplies
        // the days before it. Changing one without the other would count days twice or not at all.
        ort.ohneFruehereTage = true;
        const QString sql = MonatsbuchungenSql(ort);
        // While typing, the same total is asked for again and again. The full SQL text is the key,
        // so a different account, date or position leads to a new query. While browsing, nothing
        // is taken from this store.
        if (Eingabemodus)
            if (const auto it = m_monatssummen.find(sql); it != m_monatssummen.end()) return it->second;
        vb::Currency summe = m_tagessummen.BisTag(datenbank(), ort);
        Abfrage a(datenbank(), sql);
        // A null sum, as when no booking matches, counts as 0.
        if (a.Naechste()) summe += betrag(a.Wert(0));
        if (Eingabemodus) m_monatssummen[sql] = summe;
        return summe;
    } catch (const vb::Fehler&) {
        return {};
    }
}

// Fills the whole panel for the current row: the booking in row 1, the balances through
// SaldenErmitteln, then the captions. During an entry the resulting balance also goes into the
// grid's Bestand cell, which is why SaldenErmitteln must run first.
void BuchungsTabelle::TKontoAktualisieren() {
    const Zeilenwerte z = aktuelleZeile();
    const QString F = Finanzkontonummer();
    const bool FA = text(z.Ausgangskonto) == F;
    const QString gegenseite = text(FA ? z.Gegenkonto : z.Ausgangskonto);
    // 2
    for (int c = 1; c <= 4; ++c) TKontoWerte.SetValue(1, c, vb::Variant(QString()));
    const vb::Variant brutto = leer(z.Brutto) ? vb::Variant(QString()) : z.Brutto;
    const vb::Variant netto = leer(z.Netto) ? vb::Variant(QString()) : z.Netto;
    const bool soll = ea(z.EA) ? !FA : FA;  // the financial account is debited
    // Gross goes to the financial account and net to the opposite side of the other one. Financial
    // account as Ausgangskonto with EA false: Brutto in column 1, Netto in column 4; with EA true,
    // columns 2 and 3.
    TKontoWerte.SetValue(1, soll ? 1 : 2, brutto);
    TKontoWerte.SetValue(1, soll ? 4 : 3, netto);
    // 3
    SaldenErmitteln(-1);
    // 4
    if (TKonto->Splits().Count() > 2) {
        TKonto->Splits()(1).Caption = QStringLiteral("Finanz-Kto: ") + F;
        TKonto->Splits()(2).Caption = QStringLiteral("Gegen-Kto: ") + gegenseite;
    }
    TKonto->Refresh();
    // 5: the financial account's new balance in the row being entered
    if (Eingabemodus) {
        // At most one of the two is filled. The credit column holds the amount unsigned, so 50
        // there becomes -50 in Bestand. If both are blank, the cell is left unchanged.
        const vb::Variant s = TKontoWerte.Value(2, 1), h = TKontoWerte.Value(2, 2);
        vb::Variant bestand;
        if (!leer(s))
            bestand = s;
        else if (!leer(h))
            bestand = vb::Variant(-betrag(h));
        if (!bestand.istEmpty()) {
            // The flag marks the cell change as made by the program. Its former value is put back
            // rather than false, as this can run while an outer cell event has already set it.
            const bool vorher = m_zellereignis;
            m_zellereignis = true;
            zelleSetzen(QStringLiteral("Bestand"), bestand);
            m_zellereignis = vorher;
        }
    }
}

// Shows the kind of booking and a posting sentence for the current row. A foreign currency is
// tested before the free booking, so a row that is both shows as foreign currency.
void BuchungsTabelle::BuchungsinfoAnzeigen() {
    // 2, 3
    InfoBuchung->setText(QString());
    if (!journalHatZeilen() && !Eingabemodus) return;
    const Zeilenwerte z = aktuelleZeile();
    const MandantZustand& m = AktiverMandant();
    // 4
    QString art;
    bool normal = false;
    if (text(z.Waehrung) != m.Hauptwährung)
        art = QStringLiteral("Buchung in Fremdwährung");
    else if (text(z.Buchungsart).toUpper() == QStringLiteral("FR"))
        art = QStringLiteral("Freie Buchung");
    else {
        art = QStringLiteral("Normalbuchung");
        normal = true;
    }
    InfoBuchung->setStyleSheet(normal ? QStringLiteral("color: rgb(0, 0, 0);") : QStringLiteral("color: rgb(255, 0, 0);"));
    // 5
    QString satz;
    const QString ust = text(z.UStKonto);
    const QString mitUSt = ust.isEmpty() ? QString() : QStringLiteral("/") + ust;
    // The sentence names the debit side first, with the tax account next to the Gegenkonto: A, G
    // and tax T give "A an G/T" for EA false and "G/T an A" for EA true. A blank EA gives no
    // sentence, which is why ea() with its default of false is not used here.
    if (const auto e = vb::alsBool(z.EA)) {
        if (!*e)
            satz = text(z.Ausgangskonto) + QStringLiteral(" an ") + text(z.Gegenkonto) + mitUSt;
        else
            satz = text(z.Gegenkonto) + mitUSt + QStringLiteral(" an ") + text(z.Ausgangskonto);
    }
    // 6: the label's line break
    InfoBuchung->setText(art + u'\n' + satz);
    // 7
    if (FensterBereit && !Eingabemodus && Symbolleistenband) {
        // Both commands are available only for normal bookings. During an entry the tools are not
        // touched here.
        for (const char* n : {"Ändern", "Korrektur"})
            if (ui::Tool* t = Symbolleistenband->ToolNamens(QString::fromUtf8(n))) t->setEnabled(normal);
    }
}
