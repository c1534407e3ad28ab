/*
 * Reads an account's yearly Kontenwerte row into the shared table Monatswerte, adds up ranges of
 * that table, and creates the rows a year still lacks. MonatswerteSaldo and BudgetSumme take no
 * account: they work on what KontoMonatswerteLaden loaded last, so another load in between changes
 * their result. KontenwerteErgaenzen and KontenwerteJahrAnlegen find the missing accounts with the
 * same query and write them through the client's KontenwerteRecordset. They differ in who owns the
 * transaction and in whether a failed row is passed over or thrown.
 */
#include "posting/Kontenwerte.h"

#include <set>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "platform/dao/SqlLauf.h"
#include "posting/Abfrage.h"
#include "posting/Einrichtung.h"
#include "posting/KontenSql.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

MonatswerteTabelle Monatswerte{};

namespace {

// Leaves ziel as it was when the field is Null, cannot be read or does not convert. The loader
// clears the table first, so such a field counts as 0 and the other fields are still read.
void lesen(const dao::Recordset& rs, const QString& feld, vb::Currency& ziel) {
    try {
        const vb::Variant v = rs.Wert(feld);
        if (!v.istNull()) ziel = vb::CCur(v);
    } catch (const vb::Fehler&) {
    }
}

// The range is cut to the rows of the table: von -2 and bis 3 add rows 0 to 3. With von above bis
// the loop does not run and the sum is 0.
vb::Currency spaltenSumme(int16_t von, int16_t bis, int spalte) {
    vb::Currency s;
    for (int z = std::max<int>(von, 0); z <= std::min<int>(bis, 13); ++z) {
        try {
            s += Monatswerte[static_cast<size_t>(z)][static_cast<size_t>(spalte)];
        } catch (const vb::Fehler&) {
        }
    }
    return s;
}

// The years checked since the last reset, and the database they belong to.
struct Geprueft {
    std::set<int16_t> jahre;
    // Weak, so that remembering the checked years does not keep a closed database alive.
    std::weak_ptr<dao::detail::DatenbankKern> db;
};

Geprueft& geprueft() {
    static Geprueft g;
    return g;
}

}  // namespace

bool KontoMonatswerteLaden(const QString& kontoNr, int16_t jahr, bool mitBudget) {
    // Cleared before the first return, so that a failed load cannot leave the figures of the
    // account loaded before.
    Monatswerte = MonatswerteTabelle{};
    if (kontoNr.isEmpty()) return false;
    dao::Recordset& rs = AktiverMandant().KontenwerteRecordset;
    try {
        // The key is account number, then year; the recordset's current index has to have these
        // fields in this order.
        rs.Seek("=", std::vector<vb::Variant>{vb::Variant(kontoNr), vb::Variant(jahr)});
        if (rs.NoMatch()) return false;
    } catch (const vb::Fehler&) {
        return false;
    }
    lesen(rs, QStringLiteral("ABSoll"), Monatswerte[0][0]);
    lesen(rs, QStringLiteral("ABHaben"), Monatswerte[0][1]);
    lesen(rs, QStringLiteral("Budget"), Monatswerte[0][2]);
    for (int16_t m = 1; m <= 12; ++m) {
        lesen(rs, SollSpalte(m), Monatswerte[m][0]);
        lesen(rs, HabenSpalte(m), Monatswerte[m][1]);
        // Month 3 reads "BudgetMonat03". Without mitBudget column 2 stays 0 in rows 1 to 12, and
        // BudgetSumme then finds just the yearly budget of row 0.
        if (mitBudget) lesen(rs, QStringLiteral("BudgetMonat%1").arg(m, 2, 10, QChar(u'0')), Monatswerte[m][2]);
    }
    return true;
}

// With 500 in column 0 and 200 in column 1 the result is 300, or -300 when sollMinusHaben is
// false. A difference that throws gives 0.
vb::Currency MonatswerteSaldo(int16_t vonMonat, int16_t bisMonat, bool sollMinusHaben) {
    const vb::Currency soll = spaltenSumme(vonMonat, bisMonat, 0), haben = spaltenSumme(vonMonat, bisMonat, 1);
    try {
        return sollMinusHaben ? soll - haben : haben - soll;
    } catch (const vb::Fehler&) {
        return {};
    }
}

vb::Currency BudgetSumme(int16_t vonMonat, int16_t bisMonat) { return spaltenSumme(vonMonat, bisMonat, 2); }

// A value that cannot be turned into text, or a seek that fails, counts as not present; the caller
// gets no error.
bool KontoVorhanden(const vb::Variant& kontoNr) {
    if (kontoNr.istNull() || kontoNr.istEmpty()) return false;
    try {
        const QString nr = vb::CStr(kontoNr);
        if (nr.isEmpty()) return false;
        dao::Recordset& rs = AktiverMandant().KontenRecordset;
        rs.Seek("=", std::vector<vb::Variant>{vb::Variant(nr)});
        return !rs.NoMatch();
    } catch (const vb::Fehler&) {
        return false;
    }
}

namespace {

// Collects the numbers completely before returning, so the query has ended when the callers start
// adding rows to the table it reads.
std::vector<QString> fehlendeKonten(dao::Database& db, int16_t jahr) {
    std::vector<QString> fehlende;
    Abfrage a(db, QStringLiteral("SELECT KontoNr FROM Konten WHERE  KontoNr NOT IN(SELECT KontoNr FROM Kontenwerte "
                                 "WHERE  Buchungsjahr = ") +
                      QString::number(jahr) + u')');
    while (a.Naechste()) {
        const vb::Variant v = a.Wert(0);
        if (!v.istNull()) fehlende.push_back(vb::CStr(v));
    }
    return fehlende;
}

// A throw after AddNew leaves rs in the middle of adding; both callers therefore check EditMode
// and cancel.
void zeileAnlegen(dao::Recordset& rs, const QString& nr, int16_t jahr) {
    rs.AddNew();
    rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(nr));
    rs.SetzeWert(QStringLiteral("Buchungsjahr"), vb::Variant(jahr));
    rs.Update();
}

}  // namespace

void KontenwerteJahrAnlegen(int16_t jahr) {
    MandantZustand& m = AktiverMandant();
    dao::Database& db = BuchungsDatenbank();
    JournalIndizesSicherstellen();
    Hilfetext(QStringLiteral("Bitte warten! Kontenwerte werden überprüft..."));
    dao::Recordset& rs = m.KontenwerteRecordset;
    for (const QString& nr : fehlendeKonten(db, jahr)) {
        try {
            zeileAnlegen(rs, nr, jahr);
        } catch (const vb::Fehler&) {
            // The half-added row is dropped so that the shared recordset stays usable. A failure
            // while dropping it is swallowed, so the caller still gets the original error from the
            // throw below.
            vb::FehlerUebergehen([&] {
                if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
            });
            throw;
        }
    }
}

void KontenwerteErgaenzen(int16_t jahr) {
    MandantZustand& m = AktiverMandant();
    Geprueft& g = geprueft();
    dao::Database& db = BuchungsDatenbank();
    // The client resets the span to -1 when the checks no longer hold
    // (activation, a copied chart of accounts, an import).
    if ((m.KontenwerteGeprueftVon == -1 && m.KontenwerteGeprueftBis == -1) || g.db.lock() != db.kernPtr()) {
        g.jahre.clear();
        g.db = db.kernPtr();
    }
    // The set decides, not the span in the client: years in between may be unchecked.
    if (g.jahre.count(jahr)) return;

    JournalIndizesSicherstellen();
    Hilfetext(QStringLiteral("Bitte warten! Kontenwerte werden überprüft..."));
    vb::ErrObjekt err;
    std::vector<QString> fehlende;
    vb::Versuchen(err, [&] { fehlende = fehlendeKonten(db, jahr); });
    if (err) {
        Meldung(QStringLiteral("Fehler beim Kontenabgleich der Kontenwerte!\r\rNr: ") + QString::number(err.Number) +
                    QStringLiteral("\rBeschreibung: ") + err.Description,
                knopf::vbOKOnly);
        Hilfetext(QString());
        return;
    }

    // All rows in one transaction; a row that cannot be added is passed over.
    bool vollstaendig = true;
    // The client's own workspace when it has one, else the default workspace.
    dao::Workspace ws = m.Arbeitsbereich.kern() ? m.Arbeitsbereich : dao::DBEngine::Workspaces(0);
    int tiefe = 0;
    try {
        // The depth on entry marks where a rollback has to stop, so a transaction the caller
        // already had open survives.
        tiefe = ws.Transaktionstiefe();
        // A year with nothing missing opens no transaction and takes no write lock here.
        if (!fehlende.empty()) dao::SchreibendBeginnen(ws);
        dao::Recordset& rs = m.KontenwerteRecordset;
        for (const QString& nr : fehlende) {
            try {
                zeileAnlegen(rs, nr, jahr);
            } catch (const vb::Fehler&) {
                vollstaendig = false;
                try {
                    if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
                } catch (const vb::Fehler&) {
                }
            }
        }
        if (!fehlende.empty()) ws.CommitTrans();
    } catch (const vb::Fehler&) {
        vollstaendig = false;
        try {
            while (ws.Transaktionstiefe() > tiefe) ws.Rollback();
        } catch (const vb::Fehler&) {
        }
    }

    // A year whose rows could not all be written is tried again next time.
    if (vollstaendig) {
        // The set is sorted, so its ends are the first and last year: after checking 2021 and then
        // 2019 the span is 2019 to 2021.
        g.jahre.insert(jahr);
        m.KontenwerteGeprueftVon = *g.jahre.begin();
        m.KontenwerteGeprueftBis = *g.jahre.rbegin();
    }
    Hilfetext(QString());
}
