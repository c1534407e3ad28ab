/*
 * Prints the table that belongs to each record of an account-sheet or invoice run: the bookings of
 * an account or the lines of an invoice. ReportModiDerAusgabe hands out four steps that share one
 * Moduslauf: nachEntwurf fixes the mode and defines samples, vorDatensatz opens the sub-records
 * and sets the starting variables and the first row, nachDatensatz prints the rows, and ende
 * closes them. The steps count on this order, since each uses what the one before left in lauf().
 * The other functions build the account-sheet queries and the VAT lines of an invoice.
 */
#include "reports/ReportModi.h"

#include <algorithm>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "platform/report/Projekt.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Wert.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Einrichtung.h"
#include "posting/JournalSql.h"
#include "posting/Rechnungsgruppen.h"
#include "reports/ReportDaten.h"

using namespace report;

namespace {

// Page full without end: the engine places nothing, so this only guards
// against one that says so for ever.
constexpr int SeitenwechselHoechstens = 100000;

const QString Zeilenvorsatz = QStringLiteral("Vorgangszeilen.");

// What one call of ReportAusgeben keeps between its records.
struct Moduslauf {
    // Copied from KontoblattModus in nachEntwurf; the later steps choose between account sheet and
    // invoice by this copy, not by the settings record.
    bool konto = false;
    bool nurAuswahl = false;
    dao::Recordset unterdaten;
    // Refers to the fields of unterdaten, so it is emptied and replaced together with it.
    ReportFeldliste felder;
    // Page number within the current record; it starts again at 1 for each account or invoice.
    int16_t seite = 1;
    // Sums of the invoice's rows up to and including the current one, handed over as the page
    // carry-over.
    vb::Currency netto, brutto;
    vb::Currency buchungssaldo;  // an account sheet's receipts less payments up to the current row

    // May also be called when nothing is open. An error on closing is swallowed, so that both
    // members are emptied and the next record can start.
    void schliessen() {
        try {
            if (unterdaten.istOffen()) unterdaten.Close();
        } catch (...) {
        }
        unterdaten = {};
        felder = {};
    }
};

// One state for the whole program, created at the first call, because the steps carry no data of
// their own. Two runs at the same time would overwrite each other's.
Moduslauf& lauf() {
    static Moduslauf l;
    return l;
}

void variable(int32_t job, const QString& name, const QString& inhalt, uint32_t typ) {
    VariableDefinieren(job, name, inhalt, typ);
}
void wahrheit(int32_t job, const QString& name, bool w) {
    variable(job, name, w ? QStringLiteral("T") : QStringLiteral("F"), TypBoolesch);
}
void zahl(int32_t job, const QString& name, const vb::Variant& w) { variable(job, name, ReportZahl(w), TypZahl); }

// A recordset that cannot be asked counts as empty here and as finished in amEnde, so an error
// ends the loop over the rows.
bool leer(const dao::Recordset& rs) {
    try {
        return rs.Eof() && rs.Bof();
    } catch (...) {
        return true;
    }
}

bool amEnde(const dao::Recordset& rs) {
    try {
        return rs.Eof();
    } catch (...) {
        return true;
    }
}

void zeileDefinieren(int32_t job) {
    Moduslauf& l = lauf();
    // Past the last row no new contents are handed over.
    if (!amEnde(l.unterdaten)) l.felder.definieren(job, ReportPhase::Druck, ReportArt::Felder);
}

void seitenvariable(int32_t job) {
    Moduslauf& l = lauf();
    zahl(job, l.konto ? QStringLiteral("Kontoblatt.Seite") : QStringLiteral("Rechnung.Seite"), vb::Variant(l.seite));
}

void uebertrag(int32_t job, const vb::Currency& netto, const vb::Currency& brutto) {
    zahl(job, QStringLiteral("Rechnung.SeitenÜbertragNetto"), vb::Variant(netto));
    zahl(job, QStringLiteral("Rechnung.SeitenÜbertragBrutto"), vb::Variant(brutto));
}

// Opens the record's sub-records; the previous ones are closed first, so
// that a failure never prints them under the next header.
bool unterdatenOeffnen(dao::Database& db, const QString& sql, bool rechnung, const QString& schluessel) {
    Moduslauf& l = lauf();
    l.schliessen();
    try {
        // Read once from front to back: no key set to keep.
        l.unterdaten = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        // Takes the same prefix that nachEntwurf gives the samples, so that the names agree in
        // both phases.
        l.felder = ReportFeldliste(l.unterdaten, rechnung ? Zeilenvorsatz : QString());
        return true;
    } catch (const vb::Fehler& f) {
        // Closed before the message appears, so nothing stays open while the user reads it. The
        // false below makes the callers return DruckAbbruch.
        l.schliessen();
        Meldung(UnterdatenFehlermeldung(rechnung, schluessel, int(f.Nummer()), f.Beschreibung()), knopf::vbOKOnly);
    }
    return false;
}

// One VAT line per rate with its net base, for the invoice's totals.
void steuerzeilenDefinieren(int32_t job, const std::vector<RechnungsSteuerzeile>& zeilen) {
    zahl(job, QStringLiteral("Rechnung.UStSätze"), vb::Variant(int32_t(zeilen.size())));
    // Every slot is defined, the unused ones with an empty line: after an invoice with two rates,
    // one with a single rate would otherwise still show the second.
    for (int i = 0; i < RechnungsSteuerzeilenHoechstens; ++i) {
        const QString n = QStringLiteral("Rechnung.USt%1").arg(i + 1);
        const RechnungsSteuerzeile z = size_t(i) < zeilen.size() ? zeilen[size_t(i)] : RechnungsSteuerzeile{};
        zahl(job, n + QStringLiteral("Satz"), vb::Variant(z.Satz));
        zahl(job, n + QStringLiteral("Netto"), vb::Variant(z.Netto));
        zahl(job, n + QStringLiteral("Betrag"), vb::Variant(z.USt));
    }
}

// Reads the invoice's lines through a recordset of its own, because the one to be printed is
// forward-only and would be used up by this pass.
void steuerzeilenSetzen(int32_t job, const QString& literal) {
    std::vector<Rechnungsbuchungszeile> zeilen;
    try {
        dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(
            QStringLiteral("SELECT Zeile, GesamtpreisBrutto, GesamtpreisNetto, UStKuerzel FROM Vorgangszeilen WHERE RgNr = ") +
                literal,
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) {
            Rechnungsbuchungszeile z;
            z.Zeile = int16_t(vb::CLng(rs.Wert(0)));
            const vb::Variant brutto = rs.Wert(1), netto = rs.Wert(2);
            z.Brutto = brutto.istNull() ? vb::Currency() : vb::CCur(brutto);
            z.Netto = netto.istNull() ? vb::Currency() : vb::CCur(netto);
            const vb::Variant k = rs.Wert(3);
            // -1 marks a line without a VAT code; a missing amount above counts as 0.
            z.UStKuerzel = k.istNull() ? int16_t(-1) : int16_t(vb::CLng(k));
            zeilen.push_back(z);
        }
    } catch (const vb::Fehler&) {
        // the lines themselves were read; without this second look the totals keep one VAT line
        zeilen.clear();
    }
    // After a read error the list is empty here, which gives a count of 0 and empty slots.
    steuerzeilenDefinieren(job, RechnungsSteuerzeilen(zeilen, AktiverMandant().UStKuerzelListe));
}

void nachEntwurf(int32_t job, bool nurAuswahl) {
    Moduslauf& l = lauf();
    // Drops what an earlier run may have left before the mode is set anew.
    l.schliessen();
    const ReportEinstellungen& re = ReportEinstellung;
    l.konto = re.KontoblattModus;
    l.nurAuswahl = nurAuswahl;
    // The bookings of every account are sought through the account indexes.
    if (l.konto) JournalIndizesSicherstellen();
    try {
        // A query without rows is enough, since the samples need only the names and types of the
        // columns.
        dao::Recordset struktur =
            l.konto ? KontoblattDatenbank().OpenRecordset(KontoblattStrukturabfrage(re.Monatsgruppierung), dao::dbOpenSnapshot)
                    : AktiverMandant().MandantDatenbank.OpenRecordset(
                          QStringLiteral("SELECT * FROM Vorgangszeilen WHERE False"), dao::dbOpenSnapshot);
        ReportFeldliste(struktur, l.konto ? QString() : Zeilenvorsatz).definieren(job, ReportPhase::Entwurf, ReportArt::Felder);
        struktur.Close();
        if (!l.konto) steuerzeilenDefinieren(job, {});
    } catch (...) {
        // without the structure the project sees only what the caller defined
    }
}

int32_t kontoVorbereiten(int32_t job, dao::Recordset& konto) {
    // The result steers the run: DruckAbbruch after the sub-records failed to open,
    // SonderschrittUeberspringen for an account to leave out, 0 when it is ready to print.
    Moduslauf& l = lauf();
    const ReportEinstellungen& re = ReportEinstellung;
    QString schluessel;
    try {
        schluessel = vb::CStr(konto.Wert(QStringLiteral("KontoNr")));
    } catch (...) {
    }
    const QString bedingung = KontoblattKontobedingung(schluessel);
    if (!unterdatenOeffnen(KontoblattDatenbank(), KontoblattAbfrage(schluessel, bedingung, re.Monatsgruppierung), false,
                           schluessel))
        return DruckAbbruch;
    // Decided before any variable or sum is touched, so an account left out changes nothing for
    // the next one.
    if (re.NurBebuchteKonten && leer(l.unterdaten)) return SonderschrittUeberspringen;
    wahrheit(job, QStringLiteral("Kontoblatt.AusgabeBeginn"), true);
    wahrheit(job, QStringLiteral("Kontoblatt.AusgabeEnde"), false);
    // Set back for each account, or the sums of the one before would run on.
    SummenvariableSetzen(job, QStringLiteral("@Summe01"), QStringLiteral("0"));
    SummenvariableSetzen(job, QStringLiteral("@Summe02"), QStringLiteral("0"));
    l.buchungssaldo = vb::Currency();
    zahl(job, QStringLiteral("Kontoblatt.Buchungssaldo"), vb::Variant(l.buchungssaldo));
    l.seite = 1;
    seitenvariable(job);
    // The first row must be defined before tabelleDrucken starts, because its loop prints first
    // and defines the following row afterwards.
    zeileDefinieren(job);
    if (!l.nurAuswahl) {
        // With a record selection the caller hands the six figures in.
        vb::Currency ab[6];
        double von = 0, bis = 0;
        try {
            von = vb::CDate(re.KontoblattVon);
            bis = vb::CDate(re.KontoblattBis);
        } catch (...) {
        }
        // An empty filter is passed as "True", a condition that holds for each row, so the
        // parameter is always a complete condition.
        KontoSaldoErmitteln(schluessel, von, bis, ab[0], ab[1], ab[2], ab[3], ab[4], ab[5], false, bedingung,
                            re.KontoblattBedingung.trimmed().isEmpty() ? QStringLiteral("True") : re.KontoblattBedingung);
        const char* namen[] = {"Kontoblatt.ABSoll",     "Kontoblatt.ABHaben",    "Kontoblatt.JVZAltSoll",
                               "Kontoblatt.JVZAltHaben", "Kontoblatt.JVZNeuSoll", "Kontoblatt.JVZNeuHaben"};
        for (int i = 0; i < 6; ++i) zahl(job, QString::fromLatin1(namen[i]), vb::Variant(ab[i]));
    }
    return 0;
}

int32_t rechnungVorbereiten(int32_t job, dao::Recordset& vorgang) {
    Moduslauf& l = lauf();
    QString schluessel, literal;
    try {
        const vb::Variant nr = vorgang.Wert(QStringLiteral("RgNr"));
        schluessel = vb::CStr(nr);
        // A numeric value goes into the SQL as digits, other text as an SQL literal. If the number
        // cannot be read, the comparison becomes "RgNr = Null", which no row fulfils, and the
        // invoice gets an empty table.
        literal = vb::IsNumeric(nr) ? QString::number(vb::CLng(nr)) : SqlText(schluessel);
    } catch (...) {
        literal = QStringLiteral("Null");
    }
    if (!unterdatenOeffnen(AktiverMandant().MandantDatenbank,
                           QStringLiteral("SELECT * FROM Vorgangszeilen WHERE RgNr = ") + literal +
                               QStringLiteral(" ORDER BY Zeile"),
                           true, schluessel))
        return DruckAbbruch;
    l.seite = 1;
    seitenvariable(job);
    wahrheit(job, QStringLiteral("Rechnung.AusgabeBeginn"), true);
    wahrheit(job, QStringLiteral("Rechnung.AusgabeEnde"), false);
    SummenvariableSetzen(job, QStringLiteral("@Summe01"), QStringLiteral("0"));
    SummenvariableSetzen(job, QStringLiteral("@Summe02"), QStringLiteral("0"));
    SummenvariableSetzen(job, QStringLiteral("@Summe03"), QStringLiteral("0"));
    l.netto = l.brutto = vb::Currency();
    // Sets the carry-over to zero before the first row, so that the sums of the previous invoice
    // do not appear on this one.
    uebertrag(job, l.netto, l.brutto);
    steuerzeilenSetzen(job, literal);
    zeileDefinieren(job);
    return 0;
}

// An amount that cannot be read or converted counts as 0, so a single value does not stop the
// table.
vb::Currency betrag(const dao::Recordset& rs, const char* feld) {
    try {
        return TextZuBetrag(vb::CStr(rs.Wert(QString::fromLatin1(feld))));
    } catch (...) {
        return {};
    }
}

// The table of one document; the result of its last print call.
int32_t tabelleDrucken(int32_t job) {
    Moduslauf& l = lauf();
    const QString vorsatz = l.konto ? QStringLiteral("Kontoblatt.") : QStringLiteral("Rechnung.");
    // vorDatensatz set this flag to true; it turns false before the first row of the table is
    // printed.
    wahrheit(job, vorsatz + QStringLiteral("AusgabeBeginn"), false);
    int32_t e = 0;
    if (!l.unterdaten.istOffen()) {
        wahrheit(job, vorsatz + QStringLiteral("AusgabeEnde"), true);
    } else if (leer(l.unterdaten)) {
        wahrheit(job, vorsatz + QStringLiteral("AusgabeEnde"), true);
        int n = 0;
        // A table without rows is closed as well. Each report of a full page leads to another try,
        // up to the limit.
        while ((e = TabelleAbschliessen(job)) == DruckSeiteVoll && ++n < SeitenwechselHoechstens) {}
    } else {
        while (!amEnde(l.unterdaten) && e == 0) {
            // Kept for a page change, which must show the sums without a row that did not fit.
            const vb::Currency nettoVorher = l.netto, bruttoVorher = l.brutto;
            if (!l.konto) {
                l.brutto += betrag(l.unterdaten, "GesamtPreisBrutto");
                l.netto += betrag(l.unterdaten, "GesamtPreisNetto");
                uebertrag(job, l.netto, l.brutto);
            } else {
                // The balance after this row, whether the engine adds the row's sums before or after it.
                l.buchungssaldo += betrag(l.unterdaten, "Sollbetrag") - betrag(l.unterdaten, "Habenbetrag");
                zahl(job, QStringLiteral("Kontoblatt.Buchungssaldo"), vb::Variant(l.buchungssaldo));
            }
            e = ZeileDrucken(job);
            // Example: with 100 net so far and a row of 20, the sum already stands at 120 when the
            // row does not fit. The carry-over goes back to 100 for Drucken, then to 120 again
            // before the same row is retried.
            for (int n = 0; e == DruckSeiteVoll && n < SeitenwechselHoechstens; ++n) {
                // The line did not fit: the page change carries the sums without it.
                if (!l.konto) uebertrag(job, nettoVorher, bruttoVorher);
                // Raised before Drucken, so that the new number already stands when the page
                // changes.
                ++l.seite;
                seitenvariable(job);
                Drucken(job);
                if (!l.konto) uebertrag(job, l.netto, l.brutto);
                e = ZeileDrucken(job);
            }
            // An abort returns at once, without the ProjektZuruecksetzen that the other ways out
            // go through.
            if (e == DruckAbbruch) return e;
            try {
                l.unterdaten.MoveNext();
            } catch (...) {
            }
            // Set as soon as the rows are used up, so that it already stands when the table is
            // closed below.
            if (amEnde(l.unterdaten)) wahrheit(job, vorsatz + QStringLiteral("AusgabeEnde"), true);
            zeileDefinieren(job);
        }
        // Any other negative result ends the document without closing its table.
        if (e < 0) {
            ProjektZuruecksetzen(job);
            return e;
        }
        // Closing can itself run into a full page; the page number is raised before each further
        // try.
        e = TabelleAbschliessen(job);
        for (int n = 0; e == DruckSeiteVoll && n < SeitenwechselHoechstens; ++n) {
            ++l.seite;
            seitenvariable(job);
            e = TabelleAbschliessen(job);
        }
    }
    if (e == DruckAbbruch) return e;
    ProjektZuruecksetzen(job);
    return e;
}

}  // namespace

// The sample structure and the bookings both come through here, so names and data are taken from
// the same database.
dao::Database& KontoblattDatenbank() {
    MandantZustand& m = AktiverMandant();
    return m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
}

// With a direct connection the journal is joined to its split rows: a split booking belongs to the
// account its split row names, any other booking to the account by its own condition. The outer
// brackets let further conditions follow with AND.
QString KontoblattKontobedingung(const QString& konto) {
    const QString eigene = u'(' + KontoBedingung(konto) + u')';
    if (!AktiverMandant().Direktverbindung) return eigene;
    return QStringLiteral("((Journal.Splittbuchung AND ") + SqlText(konto) +
           QStringLiteral(" = Splittbuchungen.Kontonr) OR (NOT Journal.Splittbuchung AND ") + eigene + QStringLiteral("))");
}

QString KontoblattAbfrage(const QString& konto, const QString& kontobedingung, bool monatlich) {
    const ReportEinstellungen& re = ReportEinstellung;
    QString sql = JournalSql(3, konto, monatlich) + QStringLiteral(" WHERE ") + kontobedingung;
    // The filter is bracketed, so that an OR inside it cannot let in other accounts: "A OR B" is
    // added as "AND (A OR B)".
    if (!re.KontoblattBedingung.trimmed().isEmpty()) sql += QStringLiteral(" AND (") + re.KontoblattBedingung + u')';
    if (monatlich) sql += QStringLiteral(" GROUP BY Month(Belegdatum), Year(Belegdatum)");
    // Sorting has to come after the grouping, as SQL demands this order of clauses.
    if (!re.KontoblattSortierung.trimmed().isEmpty()) sql += QStringLiteral(" ORDER BY ") + re.KontoblattSortierung;
    return sql;
}

QString KontoblattStrukturabfrage(bool monatlich) {
    const bool link = AktiverMandant().Direktverbindung;
    // One join, as the journal views have it.
    const QString von = link ? QStringLiteral(" FROM Journal LEFT JOIN Splittbuchungen ON Journal.LfdNr = Splittbuchungen.LfdNr")
                             : QStringLiteral(" FROM Journal");
    // Brutto and Netto only lend their types to Sollbetrag and Habenbetrag, since no row is read.
    // The column names have to agree with those of KontoblattAbfrage, or the project would know
    // other fields than the print phase defines.
    if (monatlich)
        return QStringLiteral("SELECT Format(Month(Belegdatum), '00') as Monat, Year(Belegdatum) as Jahr, (Brutto) as "
                              "Sollbetrag, (Netto) as Habenbetrag") +
               von + QStringLiteral(" WHERE False");
    return QStringLiteral("SELECT (Brutto) AS Sollbetrag, (Netto) AS Habenbetrag, (Ausgangskonto) AS Gegenkonten, "
                          "(Journal.Buchungstext) AS BuchungText, Gegenkonto AS SollKto, Ausgangskonto AS HabenKto, "
                          "UStKonto AS UmsatzsteuerKto, UStBetrag AS UmsatzsteuerBetrag, (Journal.Kostenstelle) AS "
                          "KostenstellenNr, Journal.*") +
           (link ? QStringLiteral(", Splittbuchungen.*") : QString()) + von + QStringLiteral(" WHERE False");
}

// Gives the rates in rising order, with a 0 % entry for lines without VAT, then one entry without
// a rate for unknown codes, and at most RechnungsSteuerzeilenHoechstens in all. The order of the
// steps matters: sort, append the unknown codes, then join the surplus.
std::vector<RechnungsSteuerzeile> RechnungsSteuerzeilen(const std::vector<Rechnungsbuchungszeile>& zeilen,
                                                       const std::vector<UStKuerzelEintrag>& liste) {
    // The groups the booking makes, joined where two codes share a rate.
    const Rechnungsgruppen g = RechnungsgruppenBilden(zeilen, liste, {}, {});
    std::vector<RechnungsSteuerzeile> r;
    // Starts at 1, so group 0 is passed over. Groups without VAT are skipped too; the bases of
    // lines without VAT are added up below from the lines themselves.
    for (size_t i = 1; i < g.Gruppe.size(); ++i) {
        const Rechnungsgruppe& x = g.Gruppe[i];
        if (x.Zeilen.empty() || x.USt.roh() == 0) continue;
        auto gleich = std::find_if(r.begin(), r.end(), [&](const RechnungsSteuerzeile& z) { return z.Satz == x.Prozent; });
        // Two codes at 19 % with bases of 100 and 50 and VAT of 19 and 9.5 end in one entry of 150
        // and 28.5. The iterator is taken from insert, because the old one is no longer valid once
        // the vector has grown.
        if (gleich == r.end()) gleich = r.insert(r.end(), RechnungsSteuerzeile{x.Prozent, {}, {}});
        gleich->Netto += x.Netto;
        gleich->USt += x.USt;
    }
    // The lines without VAT: their base on a line of 0 %, so that the bases add up to the net total.
    RechnungsSteuerzeile frei;
    for (const Rechnungsbuchungszeile& z : zeilen)
        if ((z.Brutto - z.Netto).roh() == 0) frei.Netto += z.Netto;
    if (frei.Netto.roh() != 0) r.push_back(frei);
    // Sorted before the entry without a rate is appended, which would otherwise land among the
    // rates and not behind them.
    std::sort(r.begin(), r.end(), [](const RechnungsSteuerzeile& a, const RechnungsSteuerzeile& b) { return a.Satz < b.Satz; });
    // VAT of lines whose code is unknown: one line without a rate, so the lines still add up to the total.
    RechnungsSteuerzeile ohne;
    // The groups name these lines by their Zeile number, so the lookup relies on each line having
    // its own number. Their VAT is gross less net, as no rate is known.
    for (const Rechnungsbuchungszeile& z : zeilen)
        if (std::find(g.OhneKuerzel.begin(), g.OhneKuerzel.end(), z.Zeile) != g.OhneKuerzel.end()) {
            ohne.Netto += z.Netto;
            ohne.USt += z.Brutto - z.Netto;
        }
    if (ohne.USt.roh() != 0) r.push_back(ohne);
    // More rates than the project has lines for: the last line takes the rest, without a rate.
    if (r.size() > size_t(RechnungsSteuerzeilenHoechstens)) {
        RechnungsSteuerzeile rest;
        // Begins at the last slot: with a limit of 3 and five entries, the third to fifth are
        // summed, the list is cut to two and the sum becomes the third. The summing must come
        // before the cut, which drops those entries.
        for (size_t i = RechnungsSteuerzeilenHoechstens - 1; i < r.size(); ++i) {
            rest.Netto += r[i].Netto;
            rest.USt += r[i].USt;
        }
        r.resize(RechnungsSteuerzeilenHoechstens - 1);
        r.push_back(rest);
    }
    return r;
}

QString UnterdatenFehlermeldung(bool rechnung, const QString& schluessel, int nummer, const QString& text) {
    return (rechnung ? QStringLiteral("Die Zeilen der Rechnung ") : QStringLiteral("Die Buchungen des Kontos ")) + schluessel +
           QStringLiteral(" konnten nicht gelesen werden; die Ausgabe wird beendet.\r\rNr: ") + QString::number(nummer) +
           QStringLiteral("\rBeschreibung: ") + text;
}

// The steps reach their data through lauf() and capture nothing, so copies of them work on the
// same run. tabelleDrucken leaves the sub-records open, also after an abort; ende closes them.
ReportSonderschritte ReportModiDerAusgabe() {
    ReportSonderschritte s;
    s.nachEntwurf = nachEntwurf;
    s.vorDatensatz = [](int32_t job, dao::Recordset& datensatz) {
        return lauf().konto ? kontoVorbereiten(job, datensatz) : rechnungVorbereiten(job, datensatz);
    };
    s.nachDatensatz = [](int32_t job, dao::Recordset&) { return tabelleDrucken(job); };
    s.ende = [] { lauf().schliessen(); };
    return s;
}
