/*
 * Reads the year's revenue and expense accounts and turns their monthly totals into the contents
 * of four charts. The period and its caption are settled first, then both sides run through the
 * same database loop, and last the collected lists and month sums become titles, rows, columns and
 * amounts. Each account's totals pass through the shared Monatswerte, which the next load
 * overwrites, so everything needed from one year is taken before the other year is loaded. A
 * database error ends the reading, is reported once and leaves the charts without amounts.
 */
#include "reports/GrafikEADaten.h"

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Zeitraum.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Kontenwerte.h"

namespace {

// One pass of the reading loop: erloes selects the account kinds and the sign, konten points to
// the result list the pass fills.
struct Seite {
    bool erloes;
    std::vector<GrafikKonto>* konten;
};

void fehlerMelden(const vb::Fehler& e, const QString& anweisung) {
    Meldung(GrafikwerteFehler + QStringLiteral("\rNr: ") + QString::number(e.Nummer()) +
                QStringLiteral("\rBeschreibung: ") + e.Beschreibung() + QStringLiteral("\r\r") + anweisung,
            knopf::vbOKOnly + knopf::vbCritical);
}

vb::Variant betrag(const vb::Currency& c) { return vb::Variant(c); }

// The side's value of one month of the last load.
vb::Currency monatswert(int m, bool erloes) {
    // The sign turns with the side, so that the usual direction of each comes out positive: with
    // 200 at index 0 and 1000 at index 1 a month counts 800 as revenue and -800 as expense.
    return erloes ? Monatswerte[size_t(m)][1] - Monatswerte[size_t(m)][0]
                  : Monatswerte[size_t(m)][0] - Monatswerte[size_t(m)][1];
}

}  // namespace

GrafikEAWerte GrafikEAWerteErmitteln(const GrafikEAAuswahl& a) {
    GrafikEAWerte w;
    const int16_t jahr = a.Auswertungsjahr;
    const int16_t vorjahr = int16_t(jahr - 1);
    // No period chosen counts as the whole year: a range 0..0 would add the
    // opening balances as if they were revenue or expense.
    const int p = a.Zeitraum >= 0 && a.Zeitraum <= 16 ? a.Zeitraum : 0;
    if (p >= 1 && p <= 12) w.VonMonat = w.BisMonat = int16_t(p);
    else if (p >= 13) {
        // Codes 13 to 16 are quarters: 15 gives (15 - 13) * 3 + 1 = 7 to 9, July to September.
        w.VonMonat = int16_t((p - 13) * 3 + 1);
        w.BisMonat = int16_t((p - 13) * 3 + 3);
    }
    // The entry's text is used when the index was valid; an index such as -1 was replaced by 0
    // above and gets the plain "Jahr" caption instead.
    if (a.Zeitraum == p) {
        w.Periodentext = a.Zeitraumeintrag;
        if (p != 0) w.Periodentext += u' ' + QString::number(jahr);
    }
    if (w.Periodentext.isEmpty()) w.Periodentext = QStringLiteral("Jahr ") + QString::number(jahr);
    w.VorjahrPeriodentext = w.Periodentext;
    TextErsetzen(w.VorjahrPeriodentext, QString::number(jahr), QString::number(vorjahr));

    MandantZustand& m = AktiverMandant();
    dao::Database db = m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    for (const Seite s : {Seite{true, &w.Erloese}, Seite{false, &w.Aufwendungen}}) {
        if (w.Fehler) break;
        const QString bedingung = QString::fromUtf8(s.erloes ? "Kontoart IN('E'" : "Kontoart IN('A'") +
                                  (a.USt ? QString::fromUtf8(s.erloes ? ",'M'" : ",'V'") : QString()) + u')';
        const QString sql =
            QStringLiteral("SELECT KontoNr, Bezeichnung FROM Konten WHERE ") + bedingung + QStringLiteral(" ORDER BY KontoNr");
        // Follows the step being worked on, so that the error box shows either the query or the
        // name of the month-value table.
        QString anweisung = sql;
        try {
            // a month-value load that cannot read the table must not pass for an empty year
            anweisung = QStringLiteral("Kontenwerte");
            m.KontenwerteRecordset.Seek(QStringLiteral("="), {vb::Variant(QString()), vb::Variant(jahr)});
            anweisung = sql;
            dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly);
            while (!rs.Eof()) {
                GrafikKonto k;
                k.KontoNr = vb::CStr(rs.Fields(QStringLiteral("KontoNr")).Value());
                const vb::Variant bez = rs.Fields(QStringLiteral("Bezeichnung")).Value();
                k.Bezeichnung = bez.istNull() ? QString() : vb::CStr(bez);
                // The same account may have values in one year and none in the other, so each year
                // is loaded and judged separately.
                if (KontoMonatswerteLaden(k.KontoNr, jahr, false)) {
                    const vb::Currency wert = MonatswerteSaldo(w.VonMonat, w.BisMonat, !s.erloes);
                    if (wert != vb::Currency()) {
                        GrafikKonto neu = k;
                        neu.Periodenwert = wert;
                        s.konten->push_back(neu);
                    }
                    // Adds all twelve months even when the account was left out of the list: with
                    // March chosen, an account used only in May has no column but still counts in
                    // the month chart.
                    for (int mo = 1; mo <= 12; ++mo)
                        w.Monatssummen[size_t(mo)][s.erloes ? ErloesJahr : AufwandJahr] += monatswert(mo, s.erloes);
                }
                if (a.Vorjahr && KontoMonatswerteLaden(k.KontoNr, vorjahr, false)) {
                    const vb::Currency wert = MonatswerteSaldo(w.VonMonat, w.BisMonat, !s.erloes);
                    if (wert != vb::Currency()) {
                        GrafikKonto* ziel = nullptr;
                        for (GrafikKonto& g : *s.konten)
                            if (g.KontoNr == k.KontoNr) {
                                ziel = &g;
                                break;
                            }
                        // An account with a previous-year value alone joins the list here with a
                        // current value of zero. It is appended during its own turn, so the list
                        // stays ordered by KontoNr, and ziel is taken after push_back because that
                        // may move the elements.
                        if (!ziel) {
                            s.konten->push_back(k);
                            ziel = &s.konten->back();
                        }
                        ziel->Vorjahreswert = wert;
                    }
                    for (int mo = 1; mo <= 12; ++mo)
                        w.Monatssummen[size_t(mo)][s.erloes ? ErloesVorjahr : AufwandVorjahr] += monatswert(mo, s.erloes);
                }
                rs.MoveNext();
            }
            rs.Close();
        } catch (const vb::Fehler& e) {
            fehlerMelden(e, anweisung);
            w.Fehler = true;
        }
    }

    const int zeilen = a.Vorjahr ? 2 : 1;
    auto periodenzeilen = [&](Grafikinhalt& g) {
        g.Zeilen = {w.Periodentext};
        if (a.Vorjahr) g.Zeilen << w.VorjahrPeriodentext;
    };
    for (int i = 0; i < 2; ++i) {
        Grafikinhalt& g = w.Grafiken[size_t(i)];
        const bool erloes = i == 0;
        g.Titel = QString::fromUtf8(erloes ? "Erlös " : "Aufwand ") + w.Periodentext;
        periodenzeilen(g);
        if (w.Fehler) continue;
        g.Betraege.assign(size_t(zeilen), {});
        for (const GrafikKonto& k : erloes ? w.Erloese : w.Aufwendungen) {
            g.Spalten << k.Bezeichnung;
            g.Betraege[0].push_back(betrag(k.Periodenwert));
            (erloes ? w.Erloes : w.Aufwand) += k.Periodenwert;
            // Both rows get one amount per account, zero included, so that they stay as long as
            // the list of columns.
            if (a.Vorjahr) {
                g.Betraege[1].push_back(betrag(k.Vorjahreswert));
                (erloes ? w.VorjahrErloes : w.VorjahrAufwand) += k.Vorjahreswert;
            }
        }
    }
    Grafikinhalt& ueber = w.Grafiken[2];
    ueber.Titel = QStringLiteral("Ergebnis ") + w.Periodentext;
    periodenzeilen(ueber);
    Grafikinhalt& monate = w.Grafiken[3];
    monate.Titel = QStringLiteral("Jahresaufteilung ") + QString::number(jahr);
    monate.Zeilen = {QString::number(jahr)};
    if (a.Vorjahr) monate.Zeilen << QString::number(vorjahr);
    // Titles and rows are complete at this point; after an error the charts go out with these
    // alone.
    if (w.Fehler) return w;

    ueber.Spalten = {QStringLiteral("Erlös"), QStringLiteral("Aufwand"), QStringLiteral("Ergebnis")};
    // Revenue 5000 and expense 3200 give the columns 5000, 3200 and 1800.
    ueber.Betraege.push_back({betrag(w.Erloes), betrag(w.Aufwand), betrag(w.Erloes - w.Aufwand)});
    if (a.Vorjahr)
        ueber.Betraege.push_back(
            {betrag(w.VorjahrErloes), betrag(w.VorjahrAufwand), betrag(w.VorjahrErloes - w.VorjahrAufwand)});
    monate.Betraege.assign(size_t(zeilen), {});
    // The month chart covers the whole year whatever period was chosen.
    for (int mo = 1; mo <= 12; ++mo) {
        monate.Spalten << ZeitraumText(int16_t(mo), false);
        const auto& s = w.Monatssummen[size_t(mo)];
        monate.Betraege[0].push_back(betrag(s[ErloesJahr] - s[AufwandJahr]));
        if (a.Vorjahr) monate.Betraege[1].push_back(betrag(s[ErloesVorjahr] - s[AufwandVorjahr]));
    }
    return w;
}
