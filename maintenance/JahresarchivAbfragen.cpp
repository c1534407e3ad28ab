/*
 * Builds the SQL texts for the archive's saved queries and tables from Journal, JournalHistorie,
 * Konten and Kontenwerte. The functions run nothing and keep no state; they return text for a
 * caller to store or execute. Shared pieces sit in the anonymous namespace, so a change to one of
 * them reaches several queries at once. The texts are Jet SQL except the one from
 * KontoblattFuellen, which is SQLite SQL and needs the tables made from KontenAbfrage(true) and
 * KontoblattTabelle to exist before it runs.
 */
#include "maintenance/JahresarchivAbfragen.h"

namespace jahresarchiv {

namespace {

// Starts with a blank because it is appended straight after a table name or a bracket. LfdNr comes
// last to settle the order of bookings with the same date and number.
const QString ordnung = QStringLiteral(" ORDER BY Belegdatum ASC, Belegnummer ASC, LfdNr ASC");

// The split of a booking into debit and credit, as the auditor's queries show it.
const QString aufteilung = QStringLiteral(
    "IIF(EA, Netto, Brutto) AS Sollbetrag, IIF(EA, Brutto, Netto) as Habenbetrag, "
    "IIF(EA, Gegenkonto, Ausgangskonto) AS SollKto, IIF(NOT EA, Gegenkonto, Ausgangskonto) AS HabenKto, "
    "IIF(EA, UStBetrag, 0) AS UmsatzsteuerBetragSoll, IIF(NOT EA, UStBetrag, 0) AS UmsatzsteuerBetragHaben");

// Adds up the twelve month fields of one side. A single NULL month would turn the whole sum into
// NULL, so each term is replaced by 0 first; this also covers accounts without a Kontenwerte row.
QString monatsterme(const QString& seite) {
    QString s;
    for (int m = 1; m <= 12; ++m) {
        // The month is padded to two digits: m = 3 with seite "Haben" gives Monat03Haben.
        const QString feld = QStringLiteral("Monat%1%2").arg(m, 2, 10, QChar(u'0')).arg(seite);
        if (m > 1) s += QStringLiteral(" + ");
        s += QStringLiteral("(IIF(ISNULL(%1), 0, %1))").arg(feld);
    }
    return s;
}

// The columns of one account's sheet; k names the account.
QString kontoblattSpalten(const QString& k) {
    // The nested IIFs stop at the first role that names the account, in the order Ausgangskonto,
    // Gegenkonto, UStKonto. With EA true, Brutto 119, Netto 100 and UStBetrag 19, the
    // Ausgangskonto gets 119 in Haben, the Gegenkonto 100 in Soll and the UStKonto 19 in Soll, so
    // both sides come to 119.
    return QStringLiteral(
               "IIF(Ausgangskonto = %1, IIF(EA, 0, Brutto), IIF(Gegenkonto = %1, IIF(EA, Netto, 0), "
               "IIF(UStKonto = %1, IIF(EA, UStBetrag, 0)))) AS Sollbetrag, "
               "IIF(Ausgangskonto = %1, IIF(EA, Brutto, 0), IIF(Gegenkonto = %1, IIF(EA, 0, Netto), "
               "IIF(UStKonto = %1, IIF(EA, 0, UStBetrag)))) AS Habenbetrag, Buchungstext AS BuchungText, "
               "IIF(Ausgangskonto = %1, Gegenkonto + IIF(ISNULL(UStKonto) OR TRIM(UStKonto) = '', '', ',' + UStKonto), "
               "IIF(Gegenkonto = %1, Ausgangskonto + IIF(ISNULL(UStkonto) OR TRIM(UStKonto) = '', '', ',' + UStKonto), "
               "IIF(UStkonto = %1, Ausgangskonto + ',' + Gegenkonto, ''))) AS Gegenkonten, Journal.*")
        .arg(k);
}

}  // namespace

// With EA true the Gegenkonto is debited with Netto and the Ausgangskonto credited with Brutto;
// with EA false the sides swap. The tax amount stands on the side that carries Netto, which is
// what balances the two.
QString JournalAbfrage() { return QStringLiteral("SELECT ") + aufteilung + QStringLiteral(", Journal.* FROM Journal") + ordnung; }

// Spells out the same split as aufteilung under its own column names and order, so a change to the
// split has to be made in both places.
QString JournalTabelle() {
    return QStringLiteral(
               "SELECT Belegdatum, Belegnummer, Identnummer, LfdNr, Buchungstext, "
               "IIF(EA, Gegenkonto, Ausgangskonto) AS SollKto, IIF(EA, Netto, Brutto) AS Sollbetrag, "
               "IIF(NOT EA, Gegenkonto, Ausgangskonto) AS HabenKto, IIF(EA, Brutto, Netto) as Habenbetrag, "
               "UStKonto AS UmsatzsteuerKto, IIF(EA, UStBetrag, 0) AS UmsatzsteuerBetragSoll, "
               "IIF(NOT EA, UStBetrag, 0) AS UmsatzsteuerBetragHaben, UStProzent AS UmsatzsteuerProzent, "
               "Kostenstelle AS KostenstellenNr, UStIdNr, Währung, Währungsbetrag, OPVorgangsNr AS OPVorgNr, "
               "OPKontoNr AS OPKonto, (OPKontoArt + OPVorgangsArt + OPZahlungsart) AS OPArt "
               "INTO JournalmitSollHabenAufteilung FROM Journal") +
           ordnung;
}

// Endsaldo uses the aliases Vorsaldo, Soll and Haben of the same SELECT list, which Jet allows.
// Vorsaldo 500, Soll 300 and Haben 120 give 680. The join is by KontoNr alone, so Kontenwerte must
// hold one row per account, or an account would appear several times.
QString KontenAbfrage(bool mitInto) {
    return QStringLiteral("Select Konten.KontoNr, Bezeichnung, "
                          "(IIF(ISNULL(ABSoll), 0, ABSoll) - IIF(ISNULL(ABHaben), 0, ABHaben)) AS Vorsaldo, ") +
           monatsterme(QStringLiteral("Soll")) + QStringLiteral(" AS Soll, ") + monatsterme(QStringLiteral("Haben")) +
           QStringLiteral(" AS Haben , (Vorsaldo + (Soll - Haben)) AS Endsaldo") +
           (mitInto ? QStringLiteral(" INTO KontenmitKontenwerte ") : QString()) +
           QStringLiteral(" FROM Konten LEFT JOIN Kontenwerte ON Konten.KontoNr = Kontenwerte.KontoNr "
                          "ORDER BY Konten.KontoNr ASC");
}

// Jet ignores case in names, so SuchKonto in the columns and the filter is the declared parameter
// Suchkonto.
QString KontoblattAbfrage() {
    return QStringLiteral("PARAMETERS Suchkonto Text; SELECT ") + kontoblattSpalten(QStringLiteral("SuchKonto")) +
           QStringLiteral(" FROM Journal WHERE (SuchKonto IN(Ausgangskonto, Gegenkonto, UStkonto))") + ordnung;
}

// Journal and Konten are joined by the IN condition alone: a booking that touches three different
// accounts appears three times, once in each account's sheet.
QString KontoblattAnsicht() {
    return QStringLiteral("SELECT Konten.KontoNr AS Suchkonto, ") + kontoblattSpalten(QStringLiteral("Konten.KontoNr")) +
           QStringLiteral(" FROM Journal, Konten WHERE (Konten.KontoNr IN(Ausgangskonto, Gegenkonto, UStkonto))"
                          " ORDER BY Konten.KontoNr ASC, Belegdatum ASC, Belegnummer ASC, LfdNr ASC");
}

// KontoblattFuellen lists these column names in its INSERT, so both texts must change together.
QString KontoblattTabelle() {
    return QStringLiteral(
        "CREATE TABLE KontoblättermitBuchungen(AusgabeKontoNr Text, AusgabeKontoBezeichnung Text, Datum DateTime, "
        "Beleg Text, Identnummer Text, UStIdNr Text, Kostenstelle Double, Buchungstext Text, Vorsaldo Currency, "
        "Soll Currency, Haben Currency, Neusaldo Currency)");
}

// rollen turns a booking into up to three account rows, blatt adds the account and booking data,
// and the window sums the movements. Opening 500 with movements +119 and -100 gives Vorsaldo 500,
// Neusaldo 619, then 619 and 519. The IS NULL tests are needed because a comparison with NULL
// would drop the row. ROWS adds row by row; the default frame would add rows of equal sort key
// together.
QByteArray KontoblattFuellen() {
    // Each booking once per account it touches, in the role order
    // Ausgangskonto, Gegenkonto, UStKonto (one row when two roles name the
    // same account); amounts in ten-thousandths as stored.
    return QStringLiteral(
               "WITH rollen(konto, soll, haben, zeile) AS ("
               " SELECT Ausgangskonto, CASE WHEN EA THEN 0 ELSE Brutto END, CASE WHEN EA THEN Brutto ELSE 0 END, rowid"
               " FROM Journal WHERE Ausgangskonto IS NOT NULL"
               " UNION ALL SELECT Gegenkonto, CASE WHEN EA THEN Netto ELSE 0 END, CASE WHEN EA THEN 0 ELSE Netto END, rowid"
               " FROM Journal WHERE Gegenkonto IS NOT NULL AND (Ausgangskonto IS NULL OR Gegenkonto <> Ausgangskonto)"
               " UNION ALL SELECT UStKonto, CASE WHEN EA THEN UStBetrag ELSE 0 END, CASE WHEN EA THEN 0 ELSE UStBetrag END, rowid"
               " FROM Journal WHERE UStKonto IS NOT NULL AND (Ausgangskonto IS NULL OR UStKonto <> Ausgangskonto)"
               " AND (Gegenkonto IS NULL OR UStKonto <> Gegenkonto)),"
               " blatt AS (SELECT k.rowid AS kz, k.KontoNr, k.Bezeichnung, k.Vorsaldo AS ab, j.Belegdatum, j.Belegnummer,"
               " j.Identnummer, j.UStIdNr, j.Kostenstelle, j.Buchungstext, j.LfdNr, r.soll, r.haben,"
               " coalesce(r.soll, 0) - coalesce(r.haben, 0) AS bewegung"
               " FROM KontenmitKontenwerte AS k JOIN rollen AS r ON r.konto = k.KontoNr JOIN Journal AS j ON j.rowid = r.zeile)"
               " INSERT INTO \"KontoblättermitBuchungen\"(AusgabeKontoNr, AusgabeKontoBezeichnung, Datum, Beleg,"
               " Identnummer, UStIdNr, Kostenstelle, Buchungstext, Vorsaldo, Soll, Haben, Neusaldo)"
               " SELECT KontoNr, Bezeichnung, Belegdatum, Belegnummer, Identnummer, UStIdNr, CAST(Kostenstelle AS REAL),"
               " Buchungstext, coalesce(ab, 0) + coalesce(sum(bewegung) OVER w, 0) - bewegung, soll, haben,"
               " coalesce(ab, 0) + coalesce(sum(bewegung) OVER w, 0)"
               " FROM blatt WINDOW w AS (PARTITION BY kz ORDER BY Belegdatum, Belegnummer, LfdNr ROWS UNBOUNDED PRECEDING)"
               " ORDER BY kz, Belegdatum, Belegnummer, LfdNr")
        .toUtf8();
}

// Within one booking the copy with the highest LfdNrHistorie comes first.
QString HistorieAbfrage(bool loeschungen) {
    if (!loeschungen)
        return QStringLiteral("SELECT LfdNr, LfdNrHistorie, ") + aufteilung +
               QStringLiteral(", JournalHistorie.* FROM JournalHistorie WHERE LfdNr > 0 ORDER BY LfdNr ASC, LfdNrHistorie DESC");
    return QStringLiteral("SELECT LfdNrLöschung, LfdNrHistorie, ") + aufteilung +
           QStringLiteral(", JournalHistorie.* FROM JournalHistorie WHERE LfdNrLöschung > 0 Order By LfdNrLöschung ASC, "
                          "LfdNrHistorie DESC");
}

// Takes the same rows in the same order as HistorieAbfrage with the same argument, but without the
// split columns; keep the two conditions alike.
QString HistorieTabelle(bool loeschungen) {
    if (!loeschungen)
        return QStringLiteral("SELECT * INTO JournalHistorieÄnderungen FROM JournalHistorie WHERE LfdNr > 0 "
                              "ORDER BY LfdNr ASC, LfdNrHistorie DESC");
    return QStringLiteral("SELECT * INTO JournalHistorieLöschungen FROM JournalHistorie WHERE LfdNrLöschung > 0 "
                          "Order By LfdNrLöschung ASC, LfdNrHistorie DESC");
}

}  // namespace jahresarchiv
