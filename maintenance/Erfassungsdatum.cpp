#include "maintenance/Erfassungsdatum.h"

#include <algorithm>
#include <cmath>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "platform/dao/Dao.h"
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

std::mt19937_64& Erfassungszufall() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}

void ErfassungszufallSaeen(uint64_t saat) { Erfassungszufall().seed(saat); }

void ErfassungsdatumSchritthakenSetzen(std::function<void(int)> h) { haken() = std::move(h); }

std::optional<double> ErfassungsdatumBerechnen(const vb::Variant& belegdatum, const Erfassungsangaben& a,
                                               Bereichszustand& z, double heute) {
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
        if (gesetzt) ergebnis = vb::DateSerial(vb::Year(b), vb::Month(b) + 1, 0);
    } else if (a.regel == Erfassungsregel::Plus) {
        if (gesetzt) ergebnis = vb::DateSerial(vb::Year(b), vb::Month(b), vb::Day(b) + *a.plusTage);
    } else {
        if (gesetzt && b != z.vorherigesBelegdatum) {
            if (z.tag > 0) z.untergrenze = vb::Month(b) != vb::Month(z.vorherigesBelegdatum) ? 1 : z.tag;
            const double r = static_cast<double>(Erfassungszufall()() >> 11) * 0x1.0p-53;  // [0, 1)
            z.tag = static_cast<int>(std::floor(*a.vom + r * *a.bis));
            if (z.tag < z.untergrenze) z.tag = z.untergrenze;
            if (z.untergrenze == 1 && z.tag >= *a.bis) {
                z.tag -= 5;
                if (z.tag < *a.vom) z.tag = *a.vom;
            }
        } else if (z.tag == 0) {
            z.tag = 1;
        }
        if (gesetzt) ergebnis = vb::DateSerial(vb::Year(b), vb::Month(b) + *a.des, z.tag);
    }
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
    Sanduhr(true);
    try {
        rohsql::Transaktion lauf(ws);
        JournalHistorieLauf historie;
        Bereichszustand zustand;
        const double heute = vb::Date();
        // The rows in order first; then each one through the table, where
        // the booking's history copy is taken from.
        std::vector<std::pair<vb::Variant, vb::Variant>> zeilen;
        {
            dao::Anweisung a(db, "SELECT LfdNr, Belegdatum FROM " + rohsql::Tabelle(db, QStringLiteral("Journal")) +
                                     " WHERE Erfassungsdatum IS NULL ORDER BY Belegdatum, LfdNr");
            while (a.Schritt()) zeilen.emplace_back(a.Spalte(0), a.Spalte(1, dao::dbDate));
        }
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable, 0, m.Satzsperre);
        rs.SetIndex(QStringLiteral("PrimaryKey"));
        for (size_t zeile = 0; zeile < zeilen.size(); ++zeile) {
            if (haken()) haken()(int(zeile));
            const std::optional<double> datum = ErfassungsdatumBerechnen(zeilen[zeile].second, angaben, zustand, heute);
            if (!datum) continue;
            // One row: its entry date and its history copy, or neither.
            rohsql::Transaktion satz(ws);
            try {
                rs.Seek(QStringLiteral("="), zeilen[zeile].first);
                if (rs.NoMatch()) throw vb::Fehler(3021, QString());
                const std::vector<vb::Variant> alt = FeldwerteMerken(rs);
                rs.Edit();
                rs.SetzeWert(QStringLiteral("Erfassungsdatum"), vb::Variant::Datum(*datum));
                // The history mark goes with the date: one write of the row.
                const bool marke = HistorieMarkeMitsetzen(rs);
                rs.Update();
                if (!JournalHistorieSpeichern(alt, rs, false, marke)) throw vb::Fehler(3043, QString());
                satz.Festschreiben();
                ++e.korrigiert;
            } catch (const vb::Fehler&) {
                vb::FehlerUebergehen([&] { if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate(); });
                satz.Zuruecknehmen();
                ++e.fehler;
            }
        }
        rs.Close();
        lauf.Festschreiben();
        e.ausgefuehrt = true;
    } catch (const std::exception& x) {
        const auto* f = dynamic_cast<const vb::Fehler*>(&x);
        Sanduhr(false);
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Das Erfassungsdatum konnte nicht korrigiert werden, es wurde nichts geändert!"),
                                     f ? f->Nummer() : 3000, f ? f->Beschreibung() : QString::fromUtf8(x.what())));
        return Korrekturergebnis{};
    }
    Sanduhr(false);
    return e;
}
