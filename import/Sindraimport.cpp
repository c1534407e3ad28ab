/*
 * Turns the invoices of a sales ledger into journal bookings of the active client and remembers in
 * a marks table which of them are done. VorgaengeLesen builds the invoice list by matching the
 * ledger query against the marks; Buchen and Zuruecksetzen then work on such a list, the first
 * adding bookings and marks, the second deleting marks. An invoice is recognised by its number
 * together with its date, so every place that reads or writes a mark has to form this pair alike.
 * Buchen reports through an Ergebnis, which Meldetext puts into words.
 */
#include "import/Sindraimport.h"

#include <cmath>
#include <optional>
#include <set>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/Abfrage.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Buchen.h"
#include "posting/Rohsql.h"
#include "posting/Schluessel.h"
#include "posting/Zeitbezug.h"

using vb::Variant;

namespace sindra {

namespace {

const QChar CR(13);
const QString Markentabelle = QStringLiteral("SindraImporte");

QString text(const Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    return vb::alsText(v).value_or(QString());
}

bool leer(const Variant& v) { return v.istNull() || v.istEmpty(); }

using Marke = std::pair<QString, double>;

// The date goes in as it stands, time of day included, while the number passes through
// TextSchluessel. An empty date becomes 0.0 and is not converted. The marks table and the invoice
// list both go through here, which makes their keys comparable.
Marke marke(const Variant& ident, const Variant& vom) {
    return {vb::TextSchluessel(text(ident)), leer(vom) ? 0.0 : vb::CDate(vom)};
}

std::set<Marke> markenLesen() {
    std::set<Marke> m;
    dao::Database& db = AktiverMandant().MandantDatenbank;
    dao::Anweisung a(db, "SELECT IdentNr, VorgangsDatum FROM " + rohsql::Tabelle(db, Markentabelle));
    while (a.Schritt()) m.insert(marke(a.Spalte(0), a.Spalte(1, dao::dbDate)));
    return m;
}

int feldgroesse(dao::Database& db, const char* feld) {
    return int(db.TableDefs(QStringLiteral("Journal")).Fields(QString::fromUtf8(feld)).Size());
}

}  // namespace

QString Spaltenname(long spalte) {
    // The order must follow the enum Spalte, since the column number is the index; a number
    // outside the enum gives an empty name.
    static const char* namen[] = {"KundenNr", "IdentNr", "Vom", "Brutto", "Netto", "Export", "TaldrinImport"};
    return spalte >= 0 && spalte < AnzahlSpalten ? QString::fromLatin1(namen[spalte]) : QString();
}

// VorgaengeLesen reads the result by position, so the six selected columns must keep this order.
// The bounds follow text order: from "100" to "200" also admits "1000".
QString Listenabfrage(bool offen, int16_t jahr, const QString& vonKunde, const QString& bisKunde) {
    QString s = QStringLiteral(
                    "SELECT KundenNr, IdentNr, VorgangsDatum AS Vom, GesamtBrutto AS Brutto, GesamtNetto AS Netto, Export "
                    "FROM RechnungsBuch WHERE Year(VorgangsDatum) = ") +
                QString::number(jahr);
    if (offen) s += QStringLiteral(" AND Export = False");
    if (vonKunde.size() > 0) s += QStringLiteral(" AND KundenNr >= ") + SqlText(vonKunde);
    if (bisKunde.size() > 0) s += QStringLiteral(" AND KundenNr <= ") + SqlText(bisKunde);
    return s + QStringLiteral(" ORDER BY VorgangsDatum, KundenNr");
}

void VorgaengeLesen(dao::Database& rechnungsbuch, bool importiert, const QString& vonKunde, const QString& bisKunde,
                    ui::TabellenArray& liste) {
    const std::set<Marke> marken = markenLesen();
    dao::Recordset rs = rechnungsbuch.OpenRecordset(
        Listenabfrage(!importiert, AktiverMandant().AktuellesBuchungsjahr, vonKunde, bisKunde), dao::dbOpenSnapshot);
    // Upper bound 0 below lower bound 1 means no rows yet, so a loop over an empty result does not
    // run at all.
    ui::TabellenArray neu(1, 0, 0, AnzahlSpalten - 1);
    for (; !rs.Eof(); rs.MoveNext()) {
        const Variant ident = rs.Wert(1), vom = rs.Wert(2);
        const bool markiert = marken.count(marke(ident, vom)) > 0;
        // For the imported view the query returns the whole year and this test alone picks the
        // marked invoices; for the open view it drops the marked ones from those the query left.
        if (markiert != importiert) continue;
        const Variant exp = rs.Wert(5);
        neu.ZeilenAnfuegen({rs.Wert(0), ident, vom, rs.Wert(3), rs.Wert(4), Variant(!leer(exp) && vb::CBool(exp)),
                            Variant(markiert)});
    }
    // Handed over only when complete: if the query or a conversion throws, the caller keeps the
    // list it had.
    liste = std::move(neu);
}

// Works in two passes: the first sorts out the rows that cannot be booked and counts them by
// reason, the second writes journal row, posting and mark for the rest. A vb::Fehler does not
// leave the function but ends up in the result.
Ergebnis Buchen(const ui::TabellenArray& liste, const Konten& k, bool belegHoch) {
    Ergebnis e;
    MandantZustand& m = AktiverMandant();
    // Declared outside the try block so that the handler can still name the invoice being worked
    // on.
    QString ident;
    try {
        // Declared before the recordsets, so when an error unwinds the block they are destroyed
        // before the transaction is.
        rohsql::Transaktion lauf(rohsql::Arbeitsbereich());
        dao::Database& db = BuchungsDatenbank();
        const int textLaenge = feldgroesse(db, "Buchungstext");
        double beginn = 0, ende = -1;
        BuchungsjahrGrenzen(beginn, ende);
        // Read again inside the run: another station may have booked meanwhile.
        const std::set<Marke> marken = markenLesen();
        dao::Recordset journal = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        dao::Recordset markenTabelle = m.MandantDatenbank.OpenRecordset(Markentabelle, dao::dbOpenTable);
        // A cycle outside 0 to 9 falls back to 0, for example 12 or -1.
        const int16_t kreislauf = m.AktuellerBelegkreislauf < 0 || m.AktuellerBelegkreislauf > 9 ? int16_t(0)
                                                                                                  : m.AktuellerBelegkreislauf;
        // Which invoices are booked, so that their voucher numbers are taken at once.
        std::vector<long> zeilen;
        for (long r = liste.LowerBound(1); r <= liste.UpperBound(1); ++r) {
            const Variant identWert = liste.Value(r, spIdentNr), vom = liste.Value(r, spVom);
            // Tested first, so a marked invoice in a locked month counts only as already booked.
            if (marken.count(marke(identWert, vom))) {
                ++e.schonGebucht;
                continue;
            }
            // A missing total would post one side only.
            if (leer(liste.Value(r, spBrutto)) || leer(liste.Value(r, spNetto))) {
                e.ohneSumme << text(identWert);
                continue;
            }
            if (BuchungsmonatGesperrt(std::trunc(vb::CDate(vom)))) {
                ++e.gesperrt;
                continue;
            }
            zeilen.push_back(r);
        }
        QStringList belege;
        // Taken after the sorting out, so skipped invoices use up no numbers; belege[i] belongs to
        // zeilen[i].
        if (belegHoch && !zeilen.empty()) {
            vb::ErrObjekt f;
            if (!BelegnummernNehmen(kreislauf, int(zeilen.size()), belege, &f))
                throw vb::Fehler(f.Number ? f.Number : 5,
                                 f.Description.isEmpty() ? QStringLiteral("Keine weitere Belegnummer im Belegkreislauf.")
                                                         : f.Description);
        }
        // Read from the journal once, at the first booking, and then counted up here: starting
        // from 501, three invoices get 501, 502 and 503.
        std::optional<int32_t> lfdNr;
        Sammelbuchung sammel;
        for (size_t i = 0; i < zeilen.size(); ++i) {
            const long r = zeilen[i];
            const Variant vom = liste.Value(r, spVom);
            ident = text(liste.Value(r, spIdentNr));
            const Variant b = liste.Value(r, spBrutto), n = liste.Value(r, spNetto);
            const double datum = std::trunc(vb::CDate(vom));
            // The tax is not read but derived: 119.00 gross less 100.00 net gives 19.00. Equal
            // totals give zero and make the booking tax-free, with Rechenart "B" and no UStKonto.
            const vb::Currency brutto = vb::CCur(b), netto = vb::CCur(n), steuer = brutto - netto;
            const bool mitUSt = steuer != vb::Currency();
            if (!lfdNr) {
                const Variant nr = NaechsterSchluessel(2, false);
                if (leer(nr)) throw vb::Fehler(3021, QStringLiteral("Die nächste laufende Nummer des Journals ist nicht lesbar."));
                lfdNr = vb::CLng(nr);
            }
            journal.AddNew();
            journal.SetzeWert(QStringLiteral("Belegdatum"), Variant::Datum(datum));
            journal.SetzeWert(QStringLiteral("LfdNr"), Variant(*lfdNr));
            journal.SetzeWert(QStringLiteral("Ausgangskonto"), Variant(k.finanz));
            journal.SetzeWert(QStringLiteral("Brutto"), Variant(brutto));
            journal.SetzeWert(QStringLiteral("Netto"), Variant(netto));
            // Cut to the size of the journal field, so a long invoice number loses its end here,
            // though not in the mark.
            journal.SetzeWert(QStringLiteral("Buchungstext"),
                              Variant((QStringLiteral("Barverkauf RgNr ") + ident).left(textLaenge)));
            journal.SetzeWert(QStringLiteral("Währung"), Variant(m.Hauptwährung));
            journal.SetzeWert(QStringLiteral("Währungkurs"), Variant(1.0));
            journal.SetzeWert(QStringLiteral("Währungseinheit"), Variant(1.0));
            journal.SetzeWert(QStringLiteral("Währungsstellen"), Variant(m.HauptwährungNachkomma));
            journal.SetzeWert(QStringLiteral("EA"), Variant(false));
            if (belegHoch) journal.SetzeWert(QStringLiteral("Belegnummer"), Variant(belege[qsizetype(i)]));
            journal.SetzeWert(QStringLiteral("Rechenart"), Variant(mitUSt ? QStringLiteral("U") : QStringLiteral("B")));
            // A tax-free invoice goes to erloesFrei; if that account is blank, it goes to erloes
            // like the taxed ones.
            journal.SetzeWert(QStringLiteral("Gegenkonto"),
                              Variant(mitUSt || k.erloesFrei.trimmed().isEmpty() ? k.erloes : k.erloesFrei));
            if (mitUSt) journal.SetzeWert(QStringLiteral("UStKonto"), Variant(k.ust));
            journal.SetzeWert(QStringLiteral("UStBetrag"), Variant(steuer));
            if (m.Direktverbindung) journal.SetzeWert(QStringLiteral("TaldrinBuchung"), Variant(true));
            BuchungsWerteFeld werte;
            // The values are taken from the row before Update, and a refusal by sammel throws
            // before the row is stored.
            BuchungswerteMerken(2, werte, journal);
            vb::ErrObjekt abgelehnt;
            if (!sammel.Hinzufuegen(werte, &abgelehnt))
                throw vb::Fehler(abgelehnt.Number ? abgelehnt.Number : 5, abgelehnt.Description);
            journal.Update();
            markenTabelle.AddNew();
            markenTabelle.SetzeWert(QStringLiteral("IdentNr"), Variant(ident));
            // The full date, not the truncated datum of the booking: marke compares with the time
            // of day, and the invoice would otherwise not be found again.
            markenTabelle.SetzeWert(QStringLiteral("VorgangsDatum"), Variant::Datum(vb::CDate(vom)));
            markenTabelle.SetzeWert(QStringLiteral("LfdNr"), Variant(*lfdNr));
            markenTabelle.SetzeWert(QStringLiteral("Importdatum"), Variant::Datum(vb::Now()));
            markenTabelle.Update();
            ++*lfdNr;
            ++e.erzeugt;
        }
        // From here on a failure concerns the whole run, so no invoice may be named for it.
        ident.clear();
        journal.Close();
        markenTabelle.Close();
        vb::ErrObjekt f;
        // Completed before the commit, so a refusal here also undoes the journal rows and marks.
        if (!sammel.Abschliessen(false, &f)) throw vb::Fehler(f.Number ? f.Number : 5, f.Description);
        lauf.Festschreiben();
        e.festgeschrieben = true;
    } catch (const vb::Fehler& f) {
        e.fehler.Number = f.Nummer();
        e.fehler.Description = f.Beschreibung();
        e.fehlerRechnung = ident;
        // The bookings counted so far were rolled back; the counters of skipped invoices stay as
        // they are.
        e.erzeugt = 0;
    }
    return e;
}

// Deletes marks only; the journal bookings remain. Booking the same invoices again afterwards
// therefore adds further journal rows.
bool Zuruecksetzen(const ui::TabellenArray& liste, vb::ErrObjekt* fehler) {
    dao::Database& db = AktiverMandant().MandantDatenbank;
    vb::ErrObjekt f;
    const bool ok = vb::Versuchen(f, [&] {
        rohsql::Transaktion lauf(rohsql::Arbeitsbereich());
        dao::Anweisung a(db, "DELETE FROM " + rohsql::Tabelle(db, Markentabelle) + " WHERE IdentNr = ?1 AND VorgangsDatum = ?2");
        for (long r = liste.LowerBound(1); r <= liste.UpperBound(1); ++r) {
            a.Binden(1, Variant(text(liste.Value(r, spIdentNr))));
            a.Binden(2, Variant::Datum(vb::CDate(liste.Value(r, spVom))));
            a.Schritt();
            // One statement serves all rows and has to be reset before the next pair is bound.
            a.Zuruecksetzen();
        }
        lauf.Festschreiben();
    });
    if (fehler) *fehler = f;
    return ok;
}

// A run that was not committed yields only the failure text, whatever the counters say. After a
// commit each counter above zero gives one line, so 3 booked and 1 locked make two lines, and an
// empty list makes an empty text.
QString Meldetext(const Ergebnis& e) {
    if (!e.festgeschrieben) {
        return QStringLiteral("Der Import wurde nicht durchgeführt, es wurde nichts gebucht.") + CR +
               (e.fehlerRechnung.isEmpty() ? QString() : QStringLiteral("Vorgang: RgNr ") + e.fehlerRechnung + CR) + CR +
               QStringLiteral("Nr: ") + QString::number(e.fehler.Number) + CR + QStringLiteral("Beschreibung: ") +
               e.fehler.Description;
    }
    QString s;
    if (e.erzeugt > 0) s = QStringLiteral("Es wurden ") + QString::number(e.erzeugt) + QStringLiteral(" neue Buchungen erzeugt.");
    auto zeile = [&s](const QString& t) {
        if (!s.isEmpty()) s += CR;
        s += t;
    };
    if (e.gesperrt > 0)
        zeile(QStringLiteral("Nicht gebucht wegen aktiviertem Monatsabschluss: ") + QString::number(e.gesperrt));
    if (e.schonGebucht > 0)
        zeile(QStringLiteral("Bereits von einer anderen Station importiert: ") + QString::number(e.schonGebucht));
    if (!e.ohneSumme.isEmpty())
        zeile(QStringLiteral("Nicht gebucht wegen fehlender Gesamtsumme: RgNr ") + e.ohneSumme.join(QStringLiteral(", ")));
    return s;
}

}  // namespace sindra
