/*
 * Fills the empty entry dates of the journal inside one transaction. ErfassungsdatumKorrigieren
 * first reads the rows concerned into a list, then has ErfassungsdatumBerechnen work out a date
 * for each and writes it, with a history copy where one is due. The range rule carries a
 * Bereichszustand from row to row, so it depends on the rows coming in voucher-date order. A row
 * that cannot be written is counted and passed over, while an exception that leaves the loop ends
 * the run with nothing changed.
 */
#include "maintenance/Erfassungsdatum.h"

#include <algorithm>
#include <cmath>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlLauf.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Historie.h"
#include "posting/Rohsql.h"

namespace {

std::function<void(int)>& haken() {
    static std::function<void(int)> h;
    return h;
}

bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty(); }

}  // namespace

bool Erfassungsangaben::vollstaendig() const {
    switch (regel) {
    case Erfassungsregel::Plus: return plusTage.has_value();
    case Erfassungsregel::ImBereich: return vom && bis && des;
    default: return true;
    }
}

// Seeded once, on the first call. Callers share the generator by reference, so
// ErfassungszufallSaeen fixes the draws that follow it.
std::mt19937_64& Erfassungszufall() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}

void ErfassungszufallSaeen(uint64_t saat) { Erfassungszufall().seed(saat); }

void ErfassungsdatumSchritthakenSetzen(std::function<void(int)> h) { haken() = std::move(h); }

std::optional<double> ErfassungsdatumBerechnen(const vb::Variant& belegdatum, const Erfassungsangaben& a,
                                               Bereichszustand& z, double heute) {
    // This check is what permits the plain dereferences of plusTage, vom, bis and des below.
    // Returning here, or on an unreadable date, leaves z as it was.
    if (!a.vollstaendig() || a.regel == Erfassungsregel::Keine) return std::nullopt;
    const bool gesetzt = !leer(belegdatum);
    double b = 0;
    if (gesetzt) {
        try {
            b = std::floor(vb::CDate(belegdatum));
        } catch (const vb::Fehler&) {
            return std::nullopt;
        }
    }
    std::optional<double> ergebnis;
    if (a.regel == Erfassungsregel::LetzterTagDesMonats) {
        // Day 0 of the next month is the last day of this one: 10 February 2024 gives
        // DateSerial(2024, 3, 0), 29 February.
        if (gesetzt) ergebnis = vb::DateSerial(vb::Year(b), vb::Month(b) + 1, 0);
    } else if (a.regel == Erfassungsregel::Plus) {
        // Days past the month's end carry over: 28 January plus 5 is day 33, 2 February.
        if (gesetzt) ergebnis = vb::DateSerial(vb::Year(b), vb::Month(b), vb::Day(b) + *a.plusTage);
    } else {
        // Vouchers of one date share a day; only a changed date draws again.
        if (gesetzt && b != z.vorherigesBelegdatum) {
            // Within a month the day never falls back: after day 4, a draw of 2 is raised to 4. A
            // new month starts again from 1.
            if (z.tag > 0) z.untergrenze = vb::Month(b) != vb::Month(z.vorherigesBelegdatum) ? 1 : z.tag;
            const double r = static_cast<double>(Erfassungszufall()() >> 11) * 0x1.0p-53;  // [0, 1)
            // With vom 1 and bis 10 the sum stays below 11, so the days 1 to 10 can come up.
            z.tag = static_cast<int>(std::floor(*a.vom + r * *a.bis));
            if (z.tag < z.untergrenze) z.tag = z.untergrenze;
            // A high draw at the start of a month would pin the later vouchers to it, since the
            // day can only rise: with vom 1 and bis 10, a 10 becomes 5. While untergrenze is still
            // 0, nothing is lowered.
            if (z.untergrenze == 1 && z.tag >= *a.bis) {
                z.tag -= 5;
                if (z.tag < *a.vom) z.tag = *a.vom;
            }
        } else if (z.tag == 0) {
            z.tag = 1;
        }
        if (gesetzt) ergebnis = vb::DateSerial(vb::Year(b), vb::Month(b) + *a.des, z.tag);
    }
    // An empty voucher date leaves the last real one in place for the next comparison.
    if (gesetzt) z.vorherigesBelegdatum = b;
    // An entry never lies in the future.
    if (ergebnis) ergebnis = std::min(*ergebnis, std::floor(heute));
    return ergebnis;
}

Korrekturergebnis ErfassungsdatumKorrigieren(const Erfassungsangaben& angaben) {
    Korrekturergebnis e;
    MandantZustand& m = AktiverMandant();
    dao::Database& db = m.MandantDatenbank;
    dao::Workspace& ws = rohsql::Arbeitsbereich();
    const QString journal = QStringLiteral("Journal");
    Sanduhr(true);
    try {
        rohsql::Transaktion lauf(ws);
        Bereichszustand zustand;
        // Read once, so a run past midnight keeps the same upper limit for its rows.
        const double heute = vb::Date();
        const QByteArray tabelle = rohsql::Tabelle(db, journal);
        // The rows in order first, with what decides their copies.
        struct Zeile {
            int64_t rowid;
            vb::Variant belegdatum;
            bool kopien;
            bool markiert;  // HistorieVorhanden set: the booking has copies already
        };
        // Collected completely before the first write, because the updates fill the very column
        // the query filters on.
        std::vector<Zeile> zeilen;
        {
            const auto lesen = [](const dao::Anweisung& a, int spalte, int typ) {
                try {
                    return a.Spalte(spalte, typ);
                } catch (const vb::Fehler&) {
                    return vb::Variant();
                }
            };
            dao::Anweisung a(db, "SELECT rowid, Belegdatum, Festschreibungsdatum, HistorieVorhanden FROM " + tabelle +
                                     " WHERE Erfassungsdatum IS NULL ORDER BY Belegdatum, LfdNr");
            while (a.Schritt()) {
                const vb::Variant marke = lesen(a, 3, dao::dbBoolean);
                zeilen.push_back({static_cast<int64_t>(vb::CDbl(a.Spalte(0))), a.Spalte(1, dao::dbDate),
                                  JournalHistorieFeldkopien::Gefuehrt(lesen(a, 2, dao::dbDate)),
                                  !leer(marke) && vb::alsBool(marke).value_or(false)});
            }
        }
        std::optional<JournalHistorieFeldkopien> kopien;
        // Stays empty when the client keeps no protocol; korrigieren then writes the date alone.
        if (m.GoBDProtokoll != 0) kopien.emplace(db, QStringLiteral("Erfassungsdatum"));
        // The date alone, or with the history mark: one write of the row.
        const int typ = db.TableDefs(journal).Fields(QStringLiteral("Erfassungsdatum")).Type();
        dao::Anweisung datum(db, "UPDATE " + tabelle + " SET Erfassungsdatum = ?1 WHERE rowid = ?2");
        dao::Anweisung mitMarke(db, "UPDATE " + tabelle + " SET Erfassungsdatum = ?1, HistorieVorhanden = ?3 WHERE rowid = ?2");

        // One row: its lock, its copies, then its date; false when it was
        // skipped (another station holds it, or a write failed: nothing of it
        // stays). The lock is kept to the commit.
        // Throws when the run cannot go on.
        const auto korrigieren = [&](const Zeile& z, const vb::Variant& wert) {
            if (!dao::ZeileSperren(db, journal, z.rowid)) return false;
            const bool mitKopien = kopien && z.kopien;
            if (mitKopien && !kopien->Schreiben(z.rowid, wert, !z.markiert)) return false;
            // The mark is written only along with a row's first copies; a row already marked needs
            // just the date.
            dao::Anweisung& a = mitKopien && !z.markiert ? mitMarke : datum;
            try {
                a.Binden(1, wert, typ);
                a.Binden(2, vb::Variant::Long(z.rowid));
                if (&a == &mitMarke) a.Binden(3, vb::Variant(true), dao::dbBoolean);
                a.Schritt();
                return true;
            } catch (const vb::Fehler&) {
                // If the failure also ended the transaction, the earlier rows are gone with it and
                // going on would write outside it.
                if (!dao::TransaktionBesteht(ws)) throw;
            }
            if (mitKopien) kopien->Verwerfen();
            return false;
        };
        for (size_t zeile = 0; zeile < zeilen.size(); ++zeile) {
            if (haken()) haken()(int(zeile));
            const std::optional<double> d = ErfassungsdatumBerechnen(zeilen[zeile].belegdatum, angaben, zustand, heute);
            if (!d) continue;
            if (korrigieren(zeilen[zeile], vb::Variant::Datum(*d))) ++e.korrigiert;
            else ++e.fehler;
        }
        // Comes before ausgefuehrt is set, so a failing commit is reported as a failed run.
        lauf.Festschreiben();
        e.ausgefuehrt = true;
    } catch (const std::exception& x) {
        const auto* f = dynamic_cast<const vb::Fehler*>(&x);
        Sanduhr(false);
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Das Erfassungsdatum konnte nicht korrigiert werden, es wurde nichts geändert!"),
                                     f ? f->Nummer() : 3000, f ? f->Beschreibung() : QString::fromUtf8(x.what())));
        // A fresh result drops the counts gathered so far, as none of those rows kept its date.
        return Korrekturergebnis{};
    }
    Sanduhr(false);
    return e;
}
