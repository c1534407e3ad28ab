/*
 * Turns selected rows of the computed standing-booking table into journal entries and marks the
 * matching plan entry of each as booked. A run sits in one outer transaction, with an inner one
 * per row: a rejected row drops out alone, while an exception discards the whole run. The result
 * struct carries the counters and the highest voucher number, and a separate routine turns it into
 * the text for the user. Further routines look for repeated voucher numbers among the selected
 * rows and clear the booked marks again.
 */
#include "lists/Dauerbuchungenbuchen.h"

#include <cmath>
#include <optional>

#include "core/Mandant.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Buchen.h"
#include "posting/Rohsql.h"
#include "posting/Schluessel.h"
#include "posting/Zeitbezug.h"

using vb::Variant;

namespace {

// Null and Empty become an empty string before CStr sees them; trimming makes a cell of blanks
// count as empty too.
QString text(const Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v).trimmed(); }

// Marks exactly one unbooked entry of the template at its own month and day;
// false when there is none left (booked meanwhile elsewhere).
bool eintragBuchen(dao::Recordset& plan, const Variant& vorlage, int monat, int tag) {
    // Needs the index set by the caller. The loop below stops at the first other template number,
    // so it relies on a template's entries lying next to each other in that index.
    plan.Seek(QStringLiteral("="), vorlage);
    if (plan.NoMatch()) return false;
    const int32_t nr = vb::CLng(vorlage);
    for (; !plan.Eof() && vb::CLng(plan.Wert(QStringLiteral("VorlagenNr"))) == nr; plan.MoveNext()) {
        const Variant status = plan.Wert(QStringLiteral("Status"));
        // A Null status counts as unbooked.
        if (!status.istNull() && vb::CBool(status)) continue;
        if (vb::CInt(plan.Wert(QStringLiteral("Monat"))) != monat || vb::CInt(plan.Wert(QStringLiteral("Tag"))) != tag)
            continue;
        plan.Edit();
        plan.SetzeWert(QStringLiteral("Status"), Variant(true));
        plan.Update();
        // Stopping after one entry keeps rows and marks paired: if a template has two entries for
        // day 15 of month 3, the first row marks one, and the second row skips it as booked and
        // marks the other.
        return true;
    }
    return false;
}

void zeileSetzen(dao::Recordset& j, const ui::TabellenArray& t, long r, int32_t lfdNr, const MandantZustand& m) {
    auto z = [&](long c) { return t.Value(r, c); };
    const Variant eaWert = z(12);
    const bool e = !eaWert.istNull() && !eaWert.istEmpty() && vb::CBool(eaWert);
    auto feld = [&](const char* name, const Variant& v) {
        // Empty cells are skipped, so the field keeps what AddNew gave it; Null is written.
        if (!v.istEmpty()) j.SetzeWert(QString::fromUtf8(name), v);
    };
    feld("LfdNr", Variant(lfdNr));
    feld("Belegdatum", z(0));
    const QString beleg = text(z(1));
    if (!beleg.isEmpty()) feld("Belegnummer", Variant(beleg));
    feld("Buchungstext", z(2));
    feld("Kostenstelle", z(10));
    feld("Rechenart", z(11));
    feld("EA", Variant(e));
    // The flag swaps accounts and amounts together. With 119 in column 4 and 100 in column 6,
    // Brutto is 119 when e is false; when e is true, column 6 supplies Brutto and column 4 Netto.
    feld("Ausgangskonto", e ? z(5) : z(3));
    feld("Gegenkonto", e ? z(3) : z(5));
    const Variant brutto = e ? z(6) : z(4), netto = e ? z(4) : z(6);
    feld("Brutto", brutto);
    feld("Netto", netto);
    feld("UStKonto", z(7));
    feld("UStBetrag", z(8));
    feld("UStProzent", z(14));
    feld("Buchungsart", Variant(QStringLiteral("DA")));
    const QString rechenart = text(z(11));
    // A blank Rechenart is treated like "B", in either case: the currency amount is then the gross
    // one, otherwise the net one.
    feld("Währungsbetrag", rechenart.isEmpty() || rechenart.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0
                               ? brutto
                               : netto);
    feld("Währung", Variant(m.Hauptwährung.trimmed()));
    feld("Währungkurs", Variant(1.0));
    feld("Währungseinheit", Variant(1.0));
    feld("Währungsstellen", Variant(m.HauptwährungNachkomma));
}

}  // namespace

// Returns the later number of the first pair that compares equal, or an empty string if there is
// none. Equality is decided by BelegnummernVergleichen, not by the spelling; rows without a number
// are ignored.
QString DoppelteBelegnummer(const ui::TabellenArray& t, const std::vector<long>& zeilen) {
    std::vector<QString> nummern;
    for (const long r : zeilen) {
        const QString n = text(t.Value(r, 1));
        if (n.isEmpty()) continue;
        for (const QString& vorher : nummern)
            if (BelegnummernVergleichen(vorher, n) == 0) return n;
        nummern.push_back(n);
    }
    return {};
}

Dauerbuchungsergebnis DauerbuchungenBuchen(const ui::TabellenArray& t, const std::vector<long>& zeilen,
                                           const QString& start) {
    Dauerbuchungsergebnis e;
    e.hoechsteNummer = start.trimmed();
    MandantZustand& m = AktiverMandant();
    dao::Database& db = m.MandantDatenbank;
    try {
        rohsql::Transaktion lauf(rohsql::Arbeitsbereich());
        dao::Recordset journal = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        dao::Recordset plan = db.OpenRecordset(QStringLiteral("Dauerbuchungen"), dao::dbOpenTable);
        plan.Index(QStringLiteral("Dauervorlage"));
        double beginn = 0, ende = 0;
        BuchungsjahrGrenzen(beginn, ende);
        // the run holds the write lock from its first row: the numbers that
        // follow the first one are free
        std::optional<int32_t> lfdNr;
        Sammelbuchung sammel;
        for (const long r : zeilen) {
            const std::optional<double> datum = vb::alsDatum(t.Value(r, 0));
            // The month lock is tested only for dates inside the booking year. The added fraction
            // keeps times on the last day inside: with ende 100, a value of 100.5 still passes.
            if (datum && *datum >= beginn && *datum <= ende + 0.99999 && BuchungsmonatGesperrt(std::trunc(*datum))) {
                ++e.gesperrt;
                continue;
            }
            // Opened before the plan entry is marked, so that each later continue takes the mark
            // back.
            rohsql::Transaktion zeile(rohsql::Arbeitsbereich());
            if (!eintragBuchen(plan, t.Value(r, 9), vb::CInt(t.Value(r, 16)), vb::CInt(t.Value(r, 17)))) {
                ++e.bereitsGebucht;
                continue;
            }
            if (!lfdNr) {
                const Variant n = NaechsterSchluessel(2, false);
                if (n.istEmpty() || n.istNull()) throw vb::Fehler(3021, QStringLiteral("Die nächste laufende Nummer des Journals ist nicht lesbar."));
                lfdNr = vb::CLng(n);
            }
            journal.AddNew();
            zeileSetzen(journal, t, r, *lfdNr, m);
            BuchungsWerteFeld werte;
            // Reads the values from the journal's pending new record, so it must come after
            // zeileSetzen and before Update or CancelUpdate.
            BuchungswerteMerken(2, werte, journal);
            vb::ErrObjekt abgelehnt;
            if (!sammel.Hinzufuegen(werte, &abgelehnt)) {
                journal.CancelUpdate();
                ++e.fehlerhaft;
                if (e.buchungsfehler.isEmpty()) e.buchungsfehler = abgelehnt.Description;
                continue;  // the entry's mark goes with the row's transaction
            }
            journal.Update();
            zeile.Festschreiben();
            // Advances only after a successful row, so rejected rows leave no gap: starting at
            // 501, with the second of three rows rejected, the third gets 502.
            ++*lfdNr;
            ++e.erzeugt;
            const QString nummer = text(t.Value(r, 1));
            if (!nummer.isEmpty() && (e.hoechsteNummer.isEmpty() || BelegnummernVergleichen(e.hoechsteNummer, nummer) < 0))
                e.hoechsteNummer = nummer;
        }
        journal.Close();
        plan.Close();
        vb::ErrObjekt f;
        // A failure here also discards rows whose own transaction was already committed, because
        // the outer one is still open.
        if (!sammel.Abschliessen(false, &f)) throw vb::Fehler(f.Number, f.Description);
        lauf.Festschreiben();
    } catch (const vb::Fehler& f) {
        const QString anfang = start.trimmed();
        // The outer transaction has been left by now, so the counters gathered so far no longer
        // describe anything stored and start again from zero.
        e = Dauerbuchungsergebnis{};
        e.hoechsteNummer = anfang;
        e.abgebrochen = true;
        e.fehler.Number = f.Nummer();
        e.fehler.Description = f.Beschreibung();
    }
    return e;
}

// Builds the text from the counters and the first rejection reason; abgebrochen and fehler do not
// enter it.
QString DauerbuchungsMeldung(const QString& fenstertitel, const Dauerbuchungsergebnis& e) {
    QString t = QStringLiteral("Automatische Buchungen: ") + fenstertitel + QStringLiteral("\r\rErzeugte Buchungen: ") +
                QString::number(e.erzeugt) + QStringLiteral("\rFehlerhafte Buchungen: ") + QString::number(e.fehlerhaft) +
                QStringLiteral("\rNicht gebucht wegen aktiviertem Monatsabschluss: ") + QString::number(e.gesperrt);
    if (e.bereitsGebucht)
        t += QStringLiteral("\rNicht gebucht, da inzwischen anderweitig gebucht: ") + QString::number(e.bereitsGebucht);
    if (!e.buchungsfehler.isEmpty()) t += QStringLiteral("\r\rGrund der ersten fehlerhaften Buchung: ") + e.buchungsfehler;
    return t;
}

// Clears the mark on every booked entry, whatever its template, and leaves the journal alone, so a
// later run can book the same entries again. On failure it returns false with fehler filled.
bool DauerbuchungenZuruecksetzen(vb::ErrObjekt& fehler) {
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        AktiverMandant().MandantDatenbank.Execute(QStringLiteral("UPDATE Dauerbuchungen SET Status = FALSE WHERE Status"),
                                                  dao::dbFailOnError);
        t.Festschreiben();
        return true;
    } catch (const vb::Fehler& f) {
        fehler.Number = f.Nummer();
        fehler.Description = f.Beschreibung();
        return false;
    }
}
