/*
 * Builds the in-memory table of plan and actual values per account and writes plan values back to
 * the yearly account rows. KontenLaden supplies the rows and TabelleFuellen the value columns;
 * GlobalAendern needs both, since it takes the account from column 0 and amounts from columns 2
 * and 4. Reads go through KontoMonatswerteLaden, whose result lies in the shared Monatswerte and
 * has to be taken out before the next load. Writes position the client's shared
 * KontenwerteRecordset with zeileBearbeiten, set fields and finish with schreiben.
 */
#include "masterdata/PlanzahlenDaten.h"

#include "core/Mandant.h"
#include "core/Waehrung.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Kontenwerte.h"
#include "posting/Rohsql.h"

namespace planzahlen {

namespace {

// Pads the month to two digits: 3 gives BudgetMonat03, 12 gives BudgetMonat12.
QString monatsfeld(int m) { return QStringLiteral("BudgetMonat%1").arg(m, 2, 10, QChar(u'0')); }

// Positions KontenwerteRecordset on the row of account and year, in edit
// mode; a missing row is added.
dao::Recordset& zeileBearbeiten(const QString& kontoNr, int16_t jahr) {
    // The recordset is shared and comes back in edit mode, so the caller must finish with
    // schreiben before another row is sought. Seek compares its values with the current index in
    // order: account number first, then year.
    dao::Recordset& rs = AktiverMandant().KontenwerteRecordset;
    rs.Seek("=", std::vector<vb::Variant>{vb::Variant(kontoNr), vb::Variant(jahr)});
    if (rs.NoMatch()) {
        rs.AddNew();
        // A new row needs both key fields, or the next Seek for this account and year would miss
        // it and add another.
        rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(kontoNr));
        rs.SetzeWert(QStringLiteral("Buchungsjahr"), vb::Variant(jahr));
    } else {
        rs.Edit();
    }
    return rs;
}

vb::Variant nullWennNull(vb::Currency c) { return c == vb::Currency() ? vb::Variant::Null() : vb::Variant(c); }

vb::Currency runden(double d) { return BetragRunden(vb::Variant(d)); }

// The update, or the edit dropped when it fails (the row stays as it was).
void schreiben(dao::Recordset& rs) {
    try {
        rs.Update();
    } catch (...) {
        // An error from CancelUpdate is swallowed so that the rethrow below passes on the error of
        // Update, which tells why the write failed.
        try {
            rs.CancelUpdate();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace

vb::Currency Zellbetrag(const vb::Variant& wert) {
    if (wert.istNull() || wert.istEmpty()) return {};
    if (wert.istText() && (wert.textWert().trimmed().isEmpty() || !vb::IsNumeric(wert))) return {};
    // Text that passes IsNumeric can still be too large for Currency; such a value counts as 0 as
    // well.
    try {
        return vb::CCur(wert);
    } catch (const vb::Fehler&) {
        return {};
    }
}

void KontenLaden(ui::TabellenArray& tabelle) {
    MandantZustand& m = AktiverMandant();
    dao::Database& db = m.Direktverbindung && m.DirektDatenbank.istOffen() ? m.DirektDatenbank : m.MandantDatenbank;
    tabelle.ReDim(0, -1, 0, -1);
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT KontoNr, Bezeichnung FROM Konten WHERE Kontoart IN('A', 'E') ORDER BY KontoNr"),
        dao::dbOpenSnapshot, dao::dbReadOnly);
    // The rows are collected first because the table must be sized before it is filled, and the
    // count is known only at the end.
    std::vector<std::pair<vb::Variant, vb::Variant>> zeilen;
    while (!rs.Eof()) {
        zeilen.emplace_back(rs.Wert(QStringLiteral("KontoNr")), rs.Wert(QStringLiteral("Bezeichnung")));
        rs.MoveNext();
    }
    rs.Close();
    // Without accounts the upper row bound stays -1, so loops over the rows do not run.
    if (zeilen.empty()) return;
    tabelle.ReDim(0, long(zeilen.size()) - 1, 0, 1);
    for (size_t i = 0; i < zeilen.size(); ++i) {
        tabelle.SetValue(long(i), 0, zeilen[i].first);
        tabelle.SetValue(long(i), 1, zeilen[i].second);
    }
}

void TabelleFuellen(ui::TabellenArray& tabelle, int16_t startjahr, int vergleichsjahre) {
    const int n = std::max(0, vergleichsjahre);
    // For startjahr 2024 and two comparison years this is 8: columns 2 and 3 hold 2024, 4 and 5
    // hold 2023, 6 and 7 hold 2022, and column 8 holds only the plan value of 2021. Even with no
    // comparison years column 4 exists, which the carry forward reads.
    const long letzte = 2L * n + 4;
    tabelle.ReDim(tabelle.LowerBound(1), tabelle.UpperBound(1), 0, letzte, true);
    for (long z = tabelle.LowerBound(1); z <= tabelle.UpperBound(1); ++z) {
        const QString konto = vb::CStr(tabelle.Value(z, 0));
        int16_t jahr = startjahr;
        for (long c = 2; c <= letzte; c += 2, --jahr) {
            // Zeros go in first, so a year without a stored row shows 0 and no figure left from an
            // earlier fill.
            tabelle.SetValue(z, c, vb::Variant(vb::Currency()));
            if (c + 1 <= letzte) tabelle.SetValue(z, c + 1, vb::Variant(vb::Currency()));
            if (!KontoMonatswerteLaden(konto, jahr, true)) continue;
            tabelle.SetValue(z, c, vb::Variant(Monatswerte[0][2]));
            // MonatswerteSaldo is given neither account nor year, so it must follow the load of
            // exactly this pair.
            if (c + 1 <= letzte) tabelle.SetValue(z, c + 1, vb::Variant(MonatswerteSaldo(1, 12, true)));
        }
    }
}

void JahresbudgetSchreiben(const QString& kontoNr, int16_t jahr, const vb::Variant& wert) {
    // Blank text also clears the plan value, while an entered 0 is stored as 0, unlike in
    // BudgetwerteSchreiben.
    const bool leer = wert.istNull() || wert.istEmpty() || (wert.istText() && wert.textWert().trimmed().isEmpty());
    const vb::Variant neu = leer ? vb::Variant::Null() : vb::Variant(BetragRunden(wert));
    dao::Recordset& rs = zeileBearbeiten(kontoNr, jahr);
    rs.SetzeWert(QStringLiteral("Budget"), neu);
    schreiben(rs);
}

void BudgetwerteSchreiben(const QString& kontoNr, int16_t jahr, const std::array<vb::Currency, 13>& werte) {
    dao::Recordset& rs = zeileBearbeiten(kontoNr, jahr);
    // The year value is stored as passed; it is not derived from the twelve months here.
    rs.SetzeWert(QStringLiteral("Budget"), nullWennNull(werte[0]));
    for (int m = 1; m <= 12; ++m) rs.SetzeWert(monatsfeld(m), nullWennNull(werte[size_t(m)]));
    schreiben(rs);
}

namespace {

// The monthly plan values of the start year's row as stored (Null as 0);
// false when the row is missing.
bool startmonate(const QString& konto, int16_t jahr, std::array<vb::Currency, 13>& werte) {
    werte = {};
    if (!KontoMonatswerteLaden(konto, jahr, true)) return false;
    // Copied out because the next load overwrites Monatswerte; zeileAendern holds two years side
    // by side.
    for (int m = 0; m <= 12; ++m) werte[size_t(m)] = Monatswerte[size_t(m)][2];
    return true;
}

bool irgendeinMonat(const std::array<vb::Currency, 13>& w) {
    for (int m = 1; m <= 12; ++m)
        if (w[size_t(m)] != vb::Currency()) return true;
    return false;
}

void zeileAendern(ui::TabellenArray& t, long z, int16_t startjahr, const Globalauftrag& a) {
    const QString konto = vb::CStr(t.Value(z, 0));
    const vb::Currency v = Zellbetrag(t.Value(z, 2));
    std::array<vb::Currency, 13> monate{};
    // The result is not needed: a missing row leaves all months 0 and is treated like a row
    // without monthly values.
    startmonate(konto, startjahr, monate);

    if (a.art == Loeschen) {
        // Every account with any plan value of the year, also one whose
        // year value is 0 while its months hold values.
        if (v == vb::Currency() && monate[0] == vb::Currency() && !irgendeinMonat(monate)) return;
        dao::Recordset& rs = zeileBearbeiten(konto, startjahr);
        rs.SetzeWert(QStringLiteral("Budget"), vb::Variant::Null());
        for (int m = 1; m <= 12; ++m) rs.SetzeWert(monatsfeld(m), vb::Variant::Null());
        schreiben(rs);
        t.SetValue(z, 2, vb::Variant::Empty());
        return;
    }

    if (a.art == Vorjahresuebertrag) {
        if (a.vorhandeneWerte && v != vb::Currency()) return;
        // Column 4 is the plan value of the year before; if it is 0, the account is left as it is.
        const vb::Currency vorjahr = Zellbetrag(t.Value(z, 4));
        if (vorjahr == vb::Currency()) return;
        std::array<vb::Currency, 13> alt{};
        const bool altDa = startmonate(konto, int16_t(startjahr - 1), alt);
        vb::Currency jahr = BetragRunden(vb::Variant(vorjahr));
        dao::Recordset& rs = zeileBearbeiten(konto, startjahr);
        if (altDa && irgendeinMonat(alt)) {
            // The months set in the year before replace theirs, the others
            // stay; the year is the sum of all twelve.
            jahr = vb::Currency();
            for (int m = 1; m <= 12; ++m) {
                // With January 100 and no February in the year before, and 50 and 80 in the start
                // year, January becomes 100, February stays 80 and the year is 180.
                const vb::Currency neu = alt[size_t(m)] != vb::Currency() ? alt[size_t(m)] : monate[size_t(m)];
                if (alt[size_t(m)] != vb::Currency()) rs.SetzeWert(monatsfeld(m), vb::Variant(neu));
                jahr += neu;
            }
        }
        rs.SetzeWert(QStringLiteral("Budget"), vb::Variant(jahr));
        schreiben(rs);
        t.SetValue(z, 2, vb::Variant(jahr));
        return;
    }

    if (v == vb::Currency()) return;
    const double vorzeichen = a.art == Vermindern ? -1.0 : 1.0;
    const bool mitProzent = a.prozent != 0;
    // A percentage other than 0 takes precedence over the amount: 200 lowered by 5 percent gives
    // 190. This result stands only if no month holds a value; otherwise the sum of the months
    // replaces it below.
    vb::Currency jahr = mitProzent ? runden(v.toDouble() + vorzeichen * v.toDouble() * a.prozent / 100.0)
                                   : (a.art == Vermindern ? v - a.betrag : v + a.betrag);
    dao::Recordset& rs = zeileBearbeiten(konto, startjahr);
    if (irgendeinMonat(monate)) {
        int gesetzt = 0;
        for (int m = 1; m <= 12; ++m)
            if (monate[size_t(m)] != vb::Currency()) ++gesetzt;
        // A fixed amount is spread over the months that hold values, the
        // rounding rest into the last of them: the year moves by the amount.
        const vb::Currency anteil = mitProzent ? vb::Currency() : runden(a.betrag.toDouble() / gesetzt);
        vb::Currency verteilt;
        int gezaehlt = 0;
        jahr = vb::Currency();
        for (int m = 1; m <= 12; ++m) {
            const vb::Currency alt = monate[size_t(m)];
            if (alt == vb::Currency()) continue;
            vb::Currency neu;
            if (mitProzent) {
                neu = runden(alt.toDouble() + vorzeichen * alt.toDouble() * a.prozent / 100.0);
            } else {
                // With two decimals, 100 over three months gives 33.33, 33.33 and, as the
                // remainder, 33.34.
                const vb::Currency teil = ++gezaehlt == gesetzt ? a.betrag - verteilt : anteil;
                verteilt += teil;
                neu = a.art == Vermindern ? alt - teil : alt + teil;
            }
            rs.SetzeWert(monatsfeld(m), vb::Variant(neu));
            // Each month is rounded alone, so the year is their sum: three months of 1.04 raised
            // by 10 percent give 3 x 1.14 = 3.42, not the 3.43 from raising 3.12 directly.
            jahr += neu;
        }
    }
    rs.SetzeWert(QStringLiteral("Budget"), vb::Variant(jahr));
    schreiben(rs);
    t.SetValue(z, 2, vb::Variant(jahr));
}

}  // namespace

void GlobalAendern(ui::TabellenArray& tabelle, int16_t startjahr, const Globalauftrag& auftrag) {
    // An error in any row leaves the loop before Festschreiben, so the rows already updated are
    // not committed.
    rohsql::Transaktion t(rohsql::Arbeitsbereich());
    for (long z = tabelle.LowerBound(1); z <= tabelle.UpperBound(1); ++z) zeileAendern(tabelle, z, startjahr, auftrag);
    t.Festschreiben();
}

}  // namespace planzahlen
