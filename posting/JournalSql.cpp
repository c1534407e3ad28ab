#include "posting/JournalSql.h"

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "posting/Abfrage.h"
#include "posting/Einrichtung.h"
#include "posting/KontenSql.h"
#include "core/Zeitraum.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

QString nz(const char* feld) {
    const QString f = QString::fromLatin1(feld);
    return QStringLiteral("IIF(ISNULL(") + f + QStringLiteral("), 0, ") + f + u')';
}

// The amount of one role of k: the role's amount on the side that EA gives
// it, 0 on the other side or when k has another role.
QString rolle(const char* kontoFeld, const QString& k, bool betragBeiEA, const char* betrag) {
    const QString b = nz(betrag);
    return QStringLiteral("IIF(") + QString::fromLatin1(kontoFeld) + QStringLiteral(" = ") + k + QStringLiteral(", IIF(EA, ") +
           (betragBeiEA ? b : QStringLiteral("0")) + QStringLiteral(", ") + (betragBeiEA ? QStringLiteral("0") : b) +
           QStringLiteral("), 0)");
}

QString beruehrt(const QString& k) {
    return QStringLiteral("Ausgangskonto = ") + k + QStringLiteral(" OR Gegenkonto = ") + k +
           QStringLiteral(" OR UStKonto = ") + k;
}

// The posting rule: each account column with its amount, and whether that
// amount is debit when EA is True.
struct Rolle {
    const char* konto;
    const char* betrag;
    bool sollBeiEA;
};
const Rolle rollen[] = {{"Ausgangskonto", "Brutto", false}, {"Gegenkonto", "Netto", true}, {"UStKonto", "UStBetrag", true}};

// Debit (soll) or credit of k in one booking: the three role terms added, so
// that an account in two roles gets both amounts. Per booking (mitNull) Null
// when k has no role; inside a sum the bare terms do, a booking without k
// adding 0.
QString seiteVon(const QString& k, bool soll, bool mitNull) {
    QString summe;
    for (const Rolle& r : rollen) {
        if (!summe.isEmpty()) summe += QStringLiteral(" + ");
        summe += rolle(r.konto, k, r.sollBeiEA == soll, r.betrag);
    }
    return mitNull ? QStringLiteral("IIF(") + beruehrt(k) + QStringLiteral(", ") + summe + u')' : summe;
}

QString mitSplitt(const QString& betrag, const char* splittFeld) {
    const QString f = QString::fromLatin1(splittFeld);
    return QStringLiteral("IIF(NOT Splittbuchung, ") + betrag + QStringLiteral(", IIF(") + f + QStringLiteral(" <> 0, ") + f +
           QStringLiteral(", 0))");
}

QString gegenkonten(const QString& k) {
    const QString mitUSt =
        QStringLiteral("IIF(NOT ISNULL(UStKonto) AND TRIM(UStKonto) <> '', ',' & UStKonto, '')");
    return QStringLiteral("IIF(Ausgangskonto = ") + k + QStringLiteral(", Gegenkonto & ") + mitUSt +
           QStringLiteral(", IIF(Gegenkonto = ") + k + QStringLiteral(", Ausgangskonto & ") + mitUSt +
           QStringLiteral(", IIF(UStKonto = ") + k + QStringLiteral(", Ausgangskonto & ',' & Gegenkonto, '')))");
}

const QString buchungszeileOhneLink = QStringLiteral(
    "IIF(EA, Netto, Brutto) AS Sollbetrag, IIF(EA, Brutto, Netto) AS Habenbetrag, IIF(EA, Gegenkonto, Ausgangskonto) "
    "AS SollKto, IIF(NOT EA, Gegenkonto, Ausgangskonto) AS HabenKto, UStKonto AS UmsatzsteuerKto, "
    "IIF(NOT ISNULL(UStBetrag) AND UStBetrag <> 0, UStBetrag, 0) AS UmsatzsteuerBetrag");

const QString splittJoin =
    QStringLiteral(" FROM Journal LEFT JOIN Splittbuchungen ON Journal.LfdNr = Splittbuchungen.LfdNr");

const QString splittText =
    QStringLiteral("IIF(NOT Splittbuchung, Journal.Buchungstext, Splittbuchungen.Buchungstext)");

}  // namespace

QString KontoBedingung(const QString& konto) { return beruehrt(SqlText(konto)); }

QString JournalSql(int16_t art, const QString& konto, bool monatlich) {
    const bool link = AktiverMandant().Direktverbindung;
    const QString k = SqlText(konto);
    // Kinds 3 monthly and 4 sum the amounts.
    const bool einzeln = art == 3 && !monatlich;
    QString soll = seiteVon(k, true, einzeln), haben = seiteVon(k, false, einzeln);
    if (link) {
        soll = mitSplitt(soll, "Soll");
        haben = mitSplitt(haben, "Haben");
    }
    const QString von = link ? splittJoin : QStringLiteral(" FROM Journal");
    const QString alle = link ? QStringLiteral("Journal.*, Splittbuchungen.*") : QStringLiteral("Journal.*");

    switch (art) {
    case 0: return QStringLiteral("SELECT * FROM Journal");
    case 1: return QStringLiteral("SELECT *") + von;
    case 2:
        if (!link)
            return QStringLiteral("SELECT ") + buchungszeileOhneLink +
                   QStringLiteral(", Kostenstelle AS KostenstellenNr, Buchungstext AS BuchungText, Journal.* FROM Journal");
        return QStringLiteral(
                   "SELECT IIF(NOT Splittbuchung, IIF(EA, Netto, Brutto), Soll) AS Sollbetrag, IIF(NOT Splittbuchung, "
                   "IIF(EA, Brutto, Netto), Haben) AS Habenbetrag, IIF(NOT Splittbuchung, IIF(EA, Gegenkonto, "
                   "Ausgangskonto), IIF(NOT ISNULL(Soll) AND Soll <> 0, KontoNr, '')) AS SollKto, IIF(NOT Splittbuchung, "
                   "IIF(NOT EA, Gegenkonto, Ausgangskonto), IIF(NOT ISNULL(Haben) AND Haben <> 0, KontoNr, '')) AS "
                   "HabenKto, ") +
               splittText +
               QStringLiteral(" AS BuchungText, IIF(NOT Splittbuchung, UStKonto, '') AS UmsatzsteuerKto, IIF(NOT "
                              "Splittbuchung, UStBetrag, 0) AS UmsatzsteuerBetrag, IIF(NOT Splittbuchung, "
                              "Journal.Kostenstelle, Splittbuchungen.Kostenstelle) AS KostenstellenNr, ") +
               alle + von;
    case 3:
        if (monatlich)
            return QStringLiteral("SELECT Format(Month(Belegdatum), '00') AS Monat, Year(Belegdatum) AS Jahr, SUM(") + soll +
                   QStringLiteral(") AS Sollbetrag, SUM(") + haben + QStringLiteral(") AS Habenbetrag") + von;
        return QStringLiteral("SELECT ") + soll + QStringLiteral(" AS Sollbetrag, ") + haben +
               QStringLiteral(" AS Habenbetrag, ") +
               (link ? splittText : QStringLiteral("Journal.Buchungstext")) + QStringLiteral(" AS BuchungText, ") +
               (link ? QStringLiteral("IIF(NOT Splittbuchung, ") + gegenkonten(k) + QStringLiteral(", 'SSSS')")
                     : gegenkonten(k)) +
               QStringLiteral(" AS Gegenkonten, ") + alle + von;
    case 4:
        return QStringLiteral("SELECT SUM(") + soll + QStringLiteral(") AS Sollbetrag, SUM(") + haben +
               QStringLiteral(") AS Habenbetrag") + von;
    case 7001:
        return QStringLiteral("SELECT ") + buchungszeileOhneLink + QStringLiteral(", JournalHistorie.* FROM JournalHistorie");
    default: return {};
    }
}

namespace {

// The totals of kind 4 over the rows that meet bedingung, without the direct
// link: one branch per role, each summing only that role's term over the rows
// where k stands in that role. The sum is the same as kind 4's (which adds the
// three role terms per row), but each branch searches its own account index
// by date range, where kind 4's OR over three columns reads every row of the
// account from the table.
QString summenNachRollen(const QString& k, const QString& bedingung) {
    QString sql = QStringLiteral("SELECT SUM(Sollbetrag) AS Sollbetrag, SUM(Habenbetrag) AS Habenbetrag FROM (");
    bool erste = true;
    for (const Rolle& r : rollen) {
        // Null and not 0 for the other side, and the amount without Nz: the
        // sum passes over Null, and the less each row computes the better.
        const QString b = QString::fromLatin1(r.betrag);
        const QString soll = r.sollBeiEA ? b : QStringLiteral("Null"), haben = r.sollBeiEA ? QStringLiteral("Null") : b;
        if (!erste) sql += QStringLiteral(" UNION ALL ");
        erste = false;
        sql += QStringLiteral("SELECT SUM(IIF(EA, ") + soll + QStringLiteral(", ") + haben + QStringLiteral(")) AS Sollbetrag, SUM(IIF(EA, ") +
               haben + QStringLiteral(", ") + soll + QStringLiteral(")) AS Habenbetrag FROM Journal WHERE ") +
               QString::fromLatin1(r.konto) + QStringLiteral(" = ") + k + QStringLiteral(" AND ") + bedingung;
    }
    return sql + QStringLiteral(") AS Rollen");
}

// Sollbetrag and Habenbetrag of a kind-4 query; false when it could not run.
bool summenLesen(const QString& sql, vb::Currency& soll, vb::Currency& haben) {
    vb::ErrObjekt err;
    vb::Currency s, h;
    const bool ok = vb::Versuchen(err, [&] {
        Abfrage a(BuchungsDatenbank(), sql);
        if (a.Naechste()) {
            const vb::Variant vs = a.Wert(QStringLiteral("Sollbetrag")), vh = a.Wert(QStringLiteral("Habenbetrag"));
            if (!vs.istNull()) s = vb::CCur(vs);
            if (!vh.istNull()) h = vb::CCur(vh);
        }
    });
    if (ok) {
        soll = s;
        haben = h;
    }
    return ok;
}

}  // namespace

void KontoSaldoErmitteln(const QString& konto, double von, double, vb::Currency& abSoll, vb::Currency& abHaben,
                         vb::Currency& sollVorher, vb::Currency& habenVorher, vb::Currency& sollPeriode,
                         vb::Currency& habenPeriode, bool ohnePeriode, const QString& kontoBedingung,
                         const QString& periodenBedingung) {
    abSoll = abHaben = sollVorher = habenVorher = sollPeriode = habenPeriode = vb::Currency();
    MandantZustand& m = AktiverMandant();
    JournalIndizesSicherstellen();

    int16_t jahr = 0;
    double jahresbeginn = 0;
    try {
        jahr = GeschaeftsjahrErmitteln(von);
        jahresbeginn = vb::DateSerial(jahr, m.GeschaeftsjahrStartmonat, 1);
    } catch (const vb::Fehler&) {
        return;
    }

    try {
        dao::Recordset& rs = m.KontenwerteRecordset;
        rs.Seek("=", std::vector<vb::Variant>{vb::Variant(konto), vb::Variant(jahr)});
        if (!rs.NoMatch()) {
            const vb::Variant s = rs.Wert(QStringLiteral("ABSoll")), h = rs.Wert(QStringLiteral("ABHaben"));
            if (!s.istNull()) abSoll = vb::CCur(s);
            if (!h.istNull()) abHaben = vb::CCur(h);
        }
    } catch (const vb::Fehler&) {
        abSoll = abHaben = vb::Currency();
    }

    // Split bookings under the direct link take their amounts from the split
    // lines, whatever the roles: there only kind 4 itself is right.
    const bool link = m.Direktverbindung;
    const QString k = SqlText(konto);
    // The usual account condition, the account in any role, holds in every
    // branch by itself.
    QString eigene = kontoBedingung.trimmed();
    while (eigene.startsWith(u'(') && eigene.endsWith(u')')) eigene = eigene.mid(1, eigene.size() - 2).trimmed();
    const bool nurKonto = eigene == KontoBedingung(konto);
    const auto summen = [&](const QString& zeitraum, vb::Currency& soll, vb::Currency& haben) {
        if (link) {
            summenLesen(JournalSql(4, konto) + QStringLiteral(" WHERE (") + kontoBedingung + QStringLiteral(") AND (") +
                            zeitraum + u')',
                        soll, haben);
        } else {
            summenLesen(summenNachRollen(k, (nurKonto ? QString() : u'(' + kontoBedingung + QStringLiteral(") AND ")) +
                                                u'(' + zeitraum + u')'),
                        soll, haben);
        }
    };
    const double vortag = von - 1;
    if (vortag >= jahresbeginn)
        summen(QStringLiteral("Belegdatum BETWEEN ") + SqlDatum(vb::Variant::Datum(jahresbeginn)) + QStringLiteral(" AND ") +
                   SqlDatum(vb::Variant::Datum(vortag)),
               sollVorher, habenVorher);
    if (!ohnePeriode) summen(periodenBedingung, sollPeriode, habenPeriode);
}
