/*
 * Builds the SQL texts that read accounts (Konten) together with their yearly values
 * (Kontenwerte); no query runs here. A month number becomes a column name, then a Null-safe term,
 * and the terms are joined into sums that the public functions place in their select lists.
 * KontenlisteSql and KontenlisteSummenSql share these builders, so a column and its separate
 * expression follow the same rule.
 */
#include "posting/KontenSql.h"

#include <vector>

#include "core/Schema.h"
#include "platform/dao/jetsql/JetSql.h"

namespace {

// Pads to two digits, as the column names need it: 3 gives "03", 12 stays "12".
QString zweistellig(int monat) { return QStringLiteral("%1").arg(monat, 2, 10, QChar(u'0')); }

// A Null operand would make a whole sum Null, so an empty column counts 0. The outer brackets keep
// the term whole wherever it is inserted.
QString nullsicher(const QString& spalte) {
    return QStringLiteral("(IIF(ISNULL(") + spalte + QStringLiteral("), 0, ") + spalte + QStringLiteral("))");
}

// Opening balance plus the months before the range.
QString vortragAusdruck(int16_t vonMonat) {
    QString s = QStringLiteral("(IIF(ISNULL(ABSoll), 0, ABSoll) - IIF(ISNULL(ABHaben), 0, ABHaben))");
    // With vonMonat 4 this adds months 1 to 3, with 1 none. The bound of 12 keeps a larger
    // vonMonat from naming a column such as Monat13Soll.
    for (int16_t m = 1; m < vonMonat && m <= 12; ++m)
        s += QStringLiteral(" + ") + SollSpalteSql(m) + QStringLiteral(" - ") + HabenSpalteSql(m);
    // The expression has no brackets around it as a whole; put them there before subtracting or
    // multiplying it.
    return s;
}

// The terms of each month of the range joined with " + "; an empty range is 0,
// so that the text stays valid SQL.
template <class F>
QString monatsSumme(int16_t vonMonat, int16_t bisMonat, F term) {
    QString s;
    // Both ends are included and not limited here, so the caller keeps them within 1 to 12.
    for (int16_t m = vonMonat; m <= bisMonat; ++m) {
        if (!s.isEmpty()) s += QStringLiteral(" + ");
        s += term(m);
    }
    return s.isEmpty() ? QStringLiteral("0") : s;
}

QString sollSumme(int16_t a, int16_t b) { return monatsSumme(a, b, [](int16_t m) { return SollSpalteSql(m); }); }
QString habenSumme(int16_t a, int16_t b) { return monatsSumme(a, b, [](int16_t m) { return HabenSpalteSql(m); }); }

// The fields of Konten for the check of a sort order, by name and qualified.
const std::vector<dao::FeldInfo>& kontenFelder() {
    static const std::vector<dao::FeldInfo> felder = [] {
        std::vector<dao::FeldInfo> f;
        for (const FeldDefinition& d : FelderZerlegen(FeldListe(tabKonten))) {
            f.push_back({d.name, d.typ, static_cast<int>(d.groesse)});
            f.push_back({QStringLiteral("Konten.") + d.name, d.typ, static_cast<int>(d.groesse)});
        }
        // An alias that KontenAuswahlSql computes, not a field of the table, so the field list
        // cannot supply it.
        f.push_back({QStringLiteral("KontoNrBezeichnung"), dao::dbText, 51});
        return f;
    }();
    return felder;
}

}  // namespace

// An unknown group gives an empty text, which KontenAuswahlSql takes as the sign to build no
// query.
QString Kontengruppenfilter(int16_t gruppe) {
    switch (gruppe) {
    case 0: return QStringLiteral("Kontoart IN('B')");
    case 1: return QStringLiteral("Kontoart IN('B', 'A', 'E', 'S')");
    case 2: return QStringLiteral("Kontoart IN('V', 'M')");
    default: return {};
    }
}

QString SollSpalte(int16_t monat) { return QStringLiteral("Monat") + zweistellig(monat) + QStringLiteral("Soll"); }
QString HabenSpalte(int16_t monat) { return QStringLiteral("Monat") + zweistellig(monat) + QStringLiteral("Haben"); }
QString SollSpalteSql(int16_t monat) { return nullsicher(SollSpalte(monat)); }
QString HabenSpalteSql(int16_t monat) { return nullsicher(HabenSpalte(monat)); }

QString KontensaldenSql(bool alleSpalten) {
    QString s;
    if (alleSpalten) {
        s = QStringLiteral("SELECT *");
    } else {
        // The bracket opened before the second ABSoll closes just before "AS Saldo". Opening debit
        // 100, one month's debit 50 and credit 30 give a Saldo of 120.
        s = QStringLiteral("SELECT Konten.*, Kontenwerte.*, (IIF(ISNULL(ABSoll), 0, ABSoll) - IIF(ISNULL(ABHaben), 0, "
                           "ABHaben)) AS ABSaldo, (IIF(ISNULL(ABSoll), 0, ABSoll)");
        for (int16_t m = 1; m <= 12; ++m) s += QStringLiteral(" + ") + SollSpalteSql(m);
        s += QStringLiteral(" - IIF(ISNULL(ABHaben), 0, ABHaben)");
        for (int16_t m = 1; m <= 12; ++m) s += QStringLiteral(" - ") + HabenSpalteSql(m);
        s += QStringLiteral(
            ") AS Saldo, IIF(ISNULL(Kontoart) OR TRIM(Kontoart) = '', 'Sonstiges', IIF(Kontoart = 'B', 'Bestand', "
            "IIF(Kontoart = 'A', 'Aufwand', IIF(Kontoart = 'E', 'Erlös', IIF(Kontoart = 'V', 'Vorsteuer', "
            "IIF(Kontoart = 'M', 'Mehrwertsteuer', 'Sonstiges')))))) AS KontoartText");
    }
    // The inner join drops accounts without a row in Kontenwerte and repeats an account for each
    // row it has there.
    return s + QStringLiteral(" FROM Konten INNER JOIN Kontenwerte ON Konten.KontoNr = Kontenwerte.KontoNr");
}

QString KontenlisteSql(int16_t vonMonat, int16_t bisMonat, bool mitVortrag, int16_t listenart) {
    // The list ends in a comma and each optional column brings its own, which works because Soll
    // and Haben follow in every case.
    QString s = QStringLiteral("Select Konten.*, Konten.KontoNr AS [Konto-Nr], Kontenwerte.KontoNr,");
    if (mitVortrag) s += u' ' + vortragAusdruck(vonMonat) + QStringLiteral(" AS Vorsaldo, ");
    if (listenart == 709) {
        // Each month counts 0 when it has no budget, so that one empty month
        // does not empty the whole sum.
        s += u' ' + monatsSumme(vonMonat, bisMonat,
                                [](int16_t m) { return nullsicher(QStringLiteral("BudgetMonat") + zweistellig(m)); }) +
             QStringLiteral(" AS BudgetSumme, ");
    }
    s += u' ' + sollSumme(vonMonat, bisMonat) + QStringLiteral(" AS Soll, ");
    s += u' ' + habenSumme(vonMonat, bisMonat) + QStringLiteral(" AS Haben ");
    // Refers to the aliases given above, so Vorsaldo, Soll and Haben must keep their names.
    if (mitVortrag)
        s += QStringLiteral(", (Vorsaldo + (Soll - Haben)) AS ") +
             (listenart == 706 ? QStringLiteral("Endsaldo") : QStringLiteral("Saldo"));
    if (listenart == 709) s += QStringLiteral(", Budget ");
    // The left join keeps accounts without values; their sums come out as 0.
    return s + QStringLiteral(" FROM Konten LEFT JOIN Kontenwerte ON Konten.KontoNr = Kontenwerte.KontoNr");
}

// Gives the bare expression without its alias. Other names, Saldo and Endsaldo included, give an
// empty text.
QString KontenlisteSummenSql(int16_t vonMonat, int16_t bisMonat, int16_t, const QString& spalte) {
    if (spalte == QLatin1String("Vorsaldo")) return vortragAusdruck(vonMonat);
    if (spalte == QLatin1String("Soll")) return sollSumme(vonMonat, bisMonat);
    if (spalte == QLatin1String("Haben")) return habenSumme(vonMonat, bisMonat);
    return {};
}

QString KontenAuswahlSql(int16_t gruppe, const QString& sortFeld, const QString& richtung, bool ohneGruppe,
                         bool ohneNrBezeichnung) {
    const QString filter = Kontengruppenfilter(gruppe);
    // Applies with ohneGruppe too: the group must be a known one even when its filter is not used.
    if (filter.isEmpty()) return {};
    QString s = ohneNrBezeichnung
                    ? QStringLiteral("SELECT * FROM Konten ")
                    : QStringLiteral("SELECT Konten.*, (KontoNr + ' ' + IIF(ISNULL(Bezeichnung), '', Bezeichnung)) AS "
                                     "KontoNrBezeichnung FROM Konten ");
    if (!ohneGruppe) s += QStringLiteral("WHERE ") + filter;
    QString sortierung = sortFeld.trimmed() + u' ' + richtung.trimmed();
    // The order goes into the SQL as plain text, so one that fails the check against the known
    // fields is replaced by the account number.
    if (!dao::jet::SortierungPruefen(sortierung, kontenFelder())) sortierung = QStringLiteral("KontoNr ASC");
    return s + QStringLiteral(" ORDER BY ") + sortierung;
}

void BedingungAnfuegen(QString& text, const QString& bedingung) {
    if (bedingung.isEmpty()) return;
    if (!text.isEmpty()) text += QStringLiteral(" AND ");
    // The brackets keep an OR inside the condition together: "a OR b" added to "(c)" gives "(c)
    // AND (a OR b)". Text already present is not bracketed.
    text += u'(' + bedingung + u')';
}

