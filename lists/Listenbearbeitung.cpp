/*
 * Renumbers journal bookings and deletes invoices for the list window, and words the closing
 * message for each. BelegnummernPlanen works out the numbers without touching the database;
 * BelegnummernSetzen then writes them by position, one number per booking. The renumbering is one
 * transaction for the whole run, while the deletion uses one per invoice, so there a failure costs
 * only that invoice. Rows that have to stay as they are get counted by reason, and the message
 * functions turn these counts into text.
 */
#include "lists/Listenbearbeitung.h"

#include <optional>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/Historie.h"
#include "posting/Rohsql.h"
#include "posting/Zeitbezug.h"

namespace {

// Errors of a row another station holds (Jet's numbers for a locked record).
bool gesperrtFehler(long nr) { return nr == 3260 || nr == 3197 || nr == 3186 || nr == 3188 || nr == 3218 || nr == 3027; }

// Drops a pending edit while another error is being handled. An error raised here is swallowed so
// that the first one is still the one reported or thrown on.
void abbrechen(dao::Recordset& rs) {
    try {
        if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
    } catch (const vb::Fehler&) {
    }
}

QString fehlertext(const vb::Fehler& f) {
    return QStringLiteral("Nr: ") + QString::number(f.Nummer()) + QStringLiteral("\rBeschreibung: ") + f.Beschreibung();
}

}  // namespace

// From 98 with two characters and three bookings, 98 and 99 are planned; the step to 100 is too
// long while a booking is still waiting, so the result is false with ueberlauf 99. With two
// bookings the same step only leaves naechste empty and the result is true. For anzahl 0 nummern
// stays empty and naechste is the start itself.
bool BelegnummernPlanen(const QString& start, int anzahl, int feldgroesse, std::vector<QString>& nummern,
                        QString& naechste, QString& ueberlauf) {
    nummern.clear();
    naechste.clear();
    ueberlauf.clear();
    if (feldgroesse > 0 && start.size() > feldgroesse) {
        ueberlauf = start;
        return false;
    }
    vb::Variant wert(start);
    for (int i = 0; i < anzahl; ++i) {
        nummern.push_back(vb::CStr(wert));
        bool zuLang = false;
        vb::Variant folgend = wert;
        WertHochzaehlen(folgend, feldgroesse, &zuLang);
        if (zuLang) {
            if (i + 1 < anzahl) {
                ueberlauf = nummern.back();
                return false;
            }
            return true;  // the last one fits; there is no next one
        }
        wert = folgend;
    }
    naechste = vb::CStr(wert);
    return true;
}

// Surplus entries of the longer list are ignored. Locked rows, closed months and missing bookings
// are skipped and counted; other errors end the run.
Hochzaehlergebnis BelegnummernSetzen(const std::vector<int32_t>& lfdNr, const std::vector<QString>& nummern,
                                     int sperrmodus) {
    Hochzaehlergebnis e;
    dao::Database& db = BuchungsDatenbank();
    // Optional, so that the transaction can be started inside the try and dropped with reset,
    // without Festschreiben, before the function returns.
    std::optional<rohsql::Transaktion> t;
    dao::Recordset rs;
    try {
        t.emplace(rohsql::Arbeitsbereich());
        rs = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable, 0, sperrmodus);
        rs.Index(QStringLiteral("PrimaryKey"));
    } catch (const vb::Fehler& f) {
        e.abgebrochen = true;
        e.fehler = fehlertext(f);
        return e;
    }
    const JournalHistorieLauf lauf;
    double beginn = 0, ende = 0;
    BuchungsjahrGrenzen(beginn, ende);
    const QString feldNummer = QStringLiteral("Belegnummer");
    const size_t n = std::min(lfdNr.size(), nummern.size());
    for (size_t i = 0; i < n; ++i) {
        try {
            rs.Seek(QStringLiteral("="), vb::Variant(lfdNr[i]));
            if (rs.NoMatch()) {
                ++e.fehlend;
                continue;
            }
            const vb::Variant datum = rs.Wert(QStringLiteral("Belegdatum"));
            if (datum.istDatum()) {
                // Cuts off the time of day; otherwise a booking at 14:30 on the last day of the
                // year would lie after ende and escape the month check. Dates outside the booking
                // year are not checked for a closed month.
                const double d = std::trunc(datum.doubleWert());
                if (d >= beginn && d <= ende && BuchungsmonatGesperrt(d)) {
                    ++e.monatGesperrt;
                    continue;
                }
            }
            // The old values have to be read before Edit and Update, because the history copy
            // needs them beside the changed row.
            const std::vector<vb::Variant> alt = FeldwerteMerken(rs);
            try {
                rs.Edit();
                rs.SetzeWert(feldNummer, vb::Variant(nummern[i]));
                rs.Update();
            } catch (const vb::Fehler& f) {
                abbrechen(rs);
                // A row held elsewhere costs only this booking its new number. Anything else goes
                // on to the outer catch, which gives up the whole run.
                if (!gesperrtFehler(f.Nummer())) throw;
                ++e.belegt;
                continue;
            }
            if (!JournalHistorieSpeichern(alt, rs, false)) {
                // the message is shown; nothing of the run stays
                t.reset();
                // A fresh result, so that bookings counted before the rollback are not reported as
                // changed. fehler stays empty because the message was already shown.
                e = Hochzaehlergebnis{};
                e.abgebrochen = true;
                return e;
            }
            ++e.geaendert;
        } catch (const vb::Fehler& f) {
            abbrechen(rs);
            t.reset();
            const QString text = fehlertext(f);
            e = Hochzaehlergebnis{};
            e.abgebrochen = true;
            e.fehler = text;
            return e;
        }
    }
    try {
        // The changes only last once Festschreiben has succeeded; an error in either step is
        // reported like one in the loop, with the counts set back to zero.
        rs.Close();
        t->Festschreiben();
    } catch (const vb::Fehler& f) {
        t.reset();
        e = Hochzaehlergebnis{};
        e.abgebrochen = true;
        e.fehler = fehlertext(f);
    }
    return e;
}

QString HochzaehlMeldung(const Hochzaehlergebnis& e) {
    // A rolled back run has zero counts too and also gives an empty text, so the caller has to
    // look at abgebrochen first.
    if (e.monatGesperrt + e.belegt + e.fehlend == 0) return {};
    QString t = QStringLiteral("Es wurden ") + QString::number(e.geaendert) +
                QStringLiteral(" Buchungen hochgezählt.\r\rFolgende Buchungen behalten ihre Belegnummer:");
    if (e.monatGesperrt)
        t += QStringLiteral("\rIn einem abgeschlossenen Buchungsmonat: ") + QString::number(e.monatGesperrt);
    if (e.belegt)
        t += QStringLiteral("\rAn einem anderen Arbeitsplatz in Bearbeitung: ") + QString::number(e.belegt);
    if (e.fehlend) t += QStringLiteral("\rNicht mehr vorhanden: ") + QString::number(e.fehlend);
    return t;
}

Loeschergebnis RechnungenLoeschen(const std::vector<int32_t>& rgNr, int sperrmodus) {
    Loeschergebnis e;
    dao::Database& db = AktiverMandant().MandantDatenbank;
    for (const int32_t nr : rgNr) {
        try {
            // Leaving the block without Festschreiben, by continue or by an error, undoes what was
            // done for this invoice.
            rohsql::Transaktion t(rohsql::Arbeitsbereich());
            dao::Recordset kopf = db.OpenRecordset(QStringLiteral("Vorgang"), dao::dbOpenTable, 0, sperrmodus);
            kopf.Index(QStringLiteral("PrimaryKey"));
            kopf.Seek(QStringLiteral("="), vb::Variant(nr));
            // An invoice that no longer exists is passed over without being counted, and so is the
            // second entry of a number listed twice.
            if (kopf.NoMatch()) continue;
            const vb::Variant verbucht = kopf.Wert(QStringLiteral("Verbucht"));
            // Null, Empty and a value that gives no Boolean count as not booked.
            if (!verbucht.istNull() && !verbucht.istEmpty() && vb::alsBool(verbucht).value_or(false)) {
                ++e.verbucht;
                continue;
            }
            // the header first: it fails while another station holds it
            kopf.Delete();
            // dbFailOnError turns a line that cannot be deleted into an error, so the header
            // deletion before it is undone as well.
            db.Execute(QStringLiteral("DELETE FROM Vorgangszeilen WHERE RgNr = ") + QString::number(nr), dao::dbFailOnError);
            kopf.Close();
            t.Festschreiben();
            ++e.geloescht;
        } catch (const vb::Fehler&) {
            // Every database error lands here, not only locks, which is why the message also says
            // that the invoice may not be deletable. The loop goes on with the next one.
            ++e.belegt;
        }
    }
    return e;
}

QString LoeschMeldung(const Loeschergebnis& e) {
    if (e.verbucht + e.belegt == 0) return {};
    QString t = QStringLiteral("Es wurden ") + QString::number(e.geloescht) +
                QStringLiteral(" Rechnungen gelöscht.\r\rFolgende Rechnungen sind nicht gelöscht worden:");
    if (e.verbucht) t += QStringLiteral("\rBereits verbucht: ") + QString::number(e.verbucht);
    if (e.belegt)
        t += QStringLiteral("\rAn einem anderen Arbeitsplatz in Bearbeitung oder nicht löschbar: ") + QString::number(e.belegt);
    return t;
}
