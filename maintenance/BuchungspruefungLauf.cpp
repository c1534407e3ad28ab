/*
 * Checks the bookings of one year in three ways and starts the repair. PruefungAusfuehren resets
 * the shared state, runs the step of the chosen tab and reports the filled table to the display
 * callback. The quick check compares monthly totals, the single check tests booking by booking,
 * and the per-account check sets account values against the journal. The two comparisons read both
 * sides through einheitlichLesen, so that they come from one state of the file. PruefungLaeuft
 * bars a second start and is also the cancel signal: once it is cleared during ereignisse(), the
 * loops over bookings and accounts end.
 */
#include "maintenance/BuchungspruefungLauf.h"

#include <QHash>
#include <array>
#include <QSet>
#include <cmath>
#include <unordered_map>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Waehrung.h"
#include "core/Zeitraum.h"
#include "posting/Abfrage.h"
#include "posting/Einrichtung.h"
#include "posting/Historie.h"
#include "posting/KontenSql.h"
#include "posting/KontenwertePruefung.h"
#include "posting/Reorganisation.h"
#include "posting/Rohsql.h"
#include "platform/dao/Dateistand.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace {

using vb::Variant;

const QChar CR(13);

// Ends a step early once its own pass is done.
struct Fertig {};

// A null, empty or unconvertible value leaves the sum as it was, so a single bad field does not
// end a pass over the whole journal.
void addieren(vb::Currency& summe, const Variant& wert) {
    if (wert.istNull() || wert.istEmpty()) return;
    try {
        summe += vb::CCur(wert);
    } catch (const vb::Fehler&) {
    }
}

// Null, empty and unreadable amounts all come out as 0. Where a missing amount matters, the caller
// has to test for null itself, as einzeln does for the net amount.
vb::Currency betrag(const Variant& wert) {
    vb::Currency c;
    addieren(c, wert);
    return c;
}

QString text(const Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    try {
        return vb::CStr(v);
    } catch (const vb::Fehler&) {
        return {};
    }
}

// Null counts as false, so a booking without EA is summed like one with EA off; the single check
// reports such a booking with code 3.
bool wahr(const Variant& v) {
    if (v.istNull() || v.istEmpty()) return false;
    try {
        return vb::CBool(v);
    } catch (const vb::Fehler&) {
        return false;
    }
}

// The check year as whole days: from its first day to before the first day
// of the next, so that a booking of the last day with a time of day counts.
struct Jahresgrenzen {
    double beginn = 0, naechstes = 0;
    QString bedingung;  // on Belegdatum, Jet SQL
};

// A start month outside 1 to 12 falls back to January. For 2024 with start month 7 the range runs
// from 1 July 2024 up to, but not including, 1 July 2025. A query that joins tables passes the
// qualified field name.
Jahresgrenzen grenzen(int16_t jahr, const QString& feld = QStringLiteral("Belegdatum")) {
    const MandantZustand& m = AktiverMandant();
    const int start = m.GeschaeftsjahrStartmonat >= 1 && m.GeschaeftsjahrStartmonat <= 12 ? m.GeschaeftsjahrStartmonat : 1;
    Jahresgrenzen g;
    g.beginn = vb::DateSerial(jahr, start, 1);
    g.naechstes = vb::DateSerial(jahr + 1, start, 1);
    g.bedingung = u'(' + feld + QStringLiteral(" >= ") + SqlDatum(Variant::Datum(g.beginn)) + QStringLiteral(" AND ") + feld +
                  QStringLiteral(" < ") + SqlDatum(Variant::Datum(g.naechstes)) + u')';
    return g;
}

// The business month of a date, 1 to 12, or 0 if the date cannot be read. Callers skip a 0,
// because index 0 of the month arrays is not in use.
int monatVon(const Variant& datum) {
    try {
        const int m = GeschaeftsmonatErmitteln(static_cast<int16_t>(vb::Month(vb::CDate(datum))));
        return m >= 1 && m <= 12 ? m : 0;
    } catch (const vb::Fehler&) {
        return 0;
    }
}

// The business month of a grouped calendar month column; 0 for none.
int monatAusKalendermonat(const Variant& kalendermonat) {
    try {
        const int m = GeschaeftsmonatErmitteln(vb::CInt(kalendermonat));
        return m >= 1 && m <= 12 ? m : 0;
    } catch (const vb::Fehler&) {
        return 0;
    }
}

QString aktion(int16_t jahr, const char* art) {
    return QStringLiteral("Buchungsprüfung ") + QString::number(jahr) + QStringLiteral(" - ") + QString::fromUtf8(art);
}

// The result text of a single or per-account check below its legend, in red
// with errors, and its log row.
void abschliessen(Buchungspruefung::Anzeige& anzeige, const QString& vorspann, const QString& anzahlText, long anzahl,
                  int fehler, bool abgebrochen, int16_t jahr, const char* art) {
    // Gives for example "Anzahl der Buchungen: 1200   davon mit Fehler: 3". After a cancel the
    // note is added to either wording, so "no errors" then speaks for the rows read up to that
    // point.
    QString ergebnis = anzahlText + QString::number(anzahl) + QStringLiteral("   ");
    if (fehler == 0)
        ergebnis += QStringLiteral("Keine Fehler festgestellt!");
    else
        ergebnis += QStringLiteral("davon mit Fehler: ") + QString::number(fehler);
    if (abgebrochen) ergebnis += QStringLiteral("  Prüfung abgebrochen");
    anzeige = {vorspann + CR + CR + ergebnis, fehler > 0};
    AktionProtokollieren(aktion(jahr, art), QStringLiteral("Ergebnis: ") + ergebnis);
}

// The exchange rate look-up of the single check, once per currency and day.
class Kurscache {
public:
    // Tells whether a rate exists; the rate itself is not kept. Failed look-ups are stored too, so
    // a currency without a rate costs one search per day and not one per booking.
    bool vorhanden(const QString& waehrung, double datum) {
        // The time of day is cut off: 45000.4 and 45000.9 share the entry for day 45000.
        const qint64 tag = static_cast<qint64>(std::floor(datum));
        const QString schluessel = vb::TextSchluessel(waehrung) + u'|' + QString::number(tag);
        const auto it = m_werte.constFind(schluessel);
        if (it != m_werte.constEnd()) return *it;
        double kurs = 1, einheit = 1;
        int16_t nachkomma = -1;
        bool gefunden = false;
        WechselkursErmitteln(waehrung, static_cast<double>(tag), kurs, einheit, nachkomma, gefunden);
        m_werte.insert(schluessel, gefunden);
        return gefunden;
    }

private:
    QHash<QString, bool> m_werte;
};


// One pass over the check year's rows of the client's own journal, as the
// engine stores them; f gets the statement on each row: 0 EA, 1 Brutto,
// 2 Netto, 3 UStBetrag, 4 Ausgangskonto, 5 Gegenkonto, 6 UStKonto and the
// business month (0 for a date that gives none).
template <class F>
void jahresjournal(dao::Database& db, const Jahresgrenzen& g, F&& f) {
    // The dates are bound as parameters and the upper bound is exclusive. The column order is a
    // contract with the callers, which fetch the values by position.
    dao::Anweisung a(db, "SELECT EA, Brutto, Netto, UStBetrag, Ausgangskonto, Gegenkonto, UStKonto, Belegdatum FROM " +
                             rohsql::Tabelle(db, QStringLiteral("Journal")) + " WHERE Belegdatum >= ?1 AND Belegdatum < ?2");
    a.Binden(1, Variant::Datum(g.beginn));
    a.Binden(2, Variant::Datum(g.naechstes));
    // Month per day since the start of the year, worked out at the first booking of that day; 0
    // means not yet known. 400 slots cover a year of 366 days with room to spare.
    std::array<int, 400> monate{};
    const double erster = std::floor(g.beginn);
    while (a.Schritt()) {
        const Variant datum = a.Spalte(7, dao::dbDate);
        int mo = 0;
        if (!datum.istNull()) {
            // Whole days from the first day: with a year starting on 1 January, 15 February 14:30
            // lands in slot 45 like any other time of that day.
            const double tag = std::floor(vb::CDate(datum)) - erster;
            if (tag >= 0 && tag < 400) {
                int& m = monate[static_cast<size_t>(tag)];
                if (m == 0) m = monatVon(datum);
                mo = m;
            } else {
                mo = monatVon(datum);
            }
        }
        f(a, mo);
    }
}

// Runs lesen until the file stayed the same through it (at most three
// times: under steady booking the last read stands); lesen returns false
// on a read error, which ends the repeats.
template <class F>
void einheitlichLesen(const dao::Database& db, F&& lesen) {
    // If a booking arrives during the first pass and none during the second, lesen runs twice. It
    // must therefore clear its results at the start, or a repeat would add to them. Without a
    // valid file state there is nothing to compare, and the first read stands.
    for (int versuch = 0; versuch < 3; ++versuch) {
        const dao::Dateistand vorher = dao::DateistandLesen(db);
        if (!lesen() || !vorher.gueltig() || dao::DateistandLesen(db) == vorher) return;
    }
}

}  // namespace

// Gives the tables their columns at once, so that a grid can be bound to them before the first
// check has run.
Buchungspruefung::Buchungspruefung() {
    for (int t = 0; t < 3; ++t) TabellenFormen(t);
}

QString Buchungspruefung::Legende() {
    return QStringLiteral("Die Prüfung erfolgt für die folgenden Sachverhalte:") + CR +
           QStringLiteral("1-Belegdatum  2-Konto fehlt  3-Betragsfehler  11-Abgebrochene Neubuchung  ") +
           QStringLiteral("12-Wechselkurs fehlt  14-Währung fehlt  ") +
           QStringLiteral("21-Ausg/GegKto sind gleich  22-Währungsbetrag fehlt");
}

QString Buchungspruefung::Erklaerung() {
    return QStringLiteral("Die Prüfung zeigt alle Konten an, die eine Differenz zwischen Konten- und Journalwerten aufweisen. ") +
           QStringLiteral("Die Ergebnisspalte zeigt dabei den ersten Monat an, ") +
           QStringLiteral("der eine Differenz zwischen Konten- und Journalwerten aufweist.");
}

// Lets pending events in through the callback if one is set, else through the current surface.
// Other code can run here, so a caller must expect PruefungLaeuft to have changed afterwards.
void Buchungspruefung::ereignisse() {
    if (Ereignisse)
        Ereignisse();
    else
        AktuelleOberflaeche().Ereignisse();
}

// Sets up the empty table for a tab, which also throws away the rows of its last run.
void Buchungspruefung::TabellenFormen(int tab) {
    ui::TabellenArray& t = Ergebnistabelle[static_cast<size_t>(tab)];
    switch (tab) {
    case Schnellpruefung: {
        // Fixed rows: 1 to 12 for the months and 13 for the totals. Column 0 holds the name, 1 to
        // 4 the sums and 5 the error flag.
        t.ReDim(1, 13, 0, 5);
        const int typen[] = {9, 3, 3, 3, 3, 1};
        for (int s = 0; s < 6; ++s) t.SetDefaultColumnType(s, typen[s]);
        break;
    }
    case Einzelpruefung: {
        // An upper row bound below the lower one makes a table without rows; einzeln appends one
        // per faulty booking. The ten columns must match the ten values it puts together.
        t.ReDim(1, 0, 0, 9);
        const int typen[] = {4, 9, 9, 9, 3, 9, 3, 9, 9, 0};
        for (int s = 0; s < 10; ++s) t.SetDefaultColumnType(s, typen[s]);
        break;
    }
    default:
        t.ReDim(1, 0, 0, 2);
        for (int s = 0; s < 3; ++s) t.SetDefaultColumnType(s, 0);
        break;
    }
}

void Buchungspruefung::PruefungAusfuehren(int tab) {
    // The check lets events in while it runs, so a second click can arrive here before the first
    // run has ended; it is dropped.
    if (tab < 0 || tab > 2 || PruefungLaeuft) return;
    Sanduhr(true);
    Hilfetext(QStringLiteral("Bitte warten! Werte werden berechnet..."));
    ErgebnisVorhanden[static_cast<size_t>(tab)] = true;
    PruefungLaeuft = true;
    // The monthly sums are cleared for each of the three checks, so after a single or per-account
    // check those of an earlier quick check are gone, while its table remains.
    for (auto& zeile : Monatssummen) zeile.fill(vb::Currency());
    TabellenFormen(tab);
    try {
        switch (tab) {
        case Schnellpruefung: schnell(); break;
        case Einzelpruefung: einzeln(); break;
        default: einzelkonten(); break;
        }
    } catch (const vb::Fehler&) {
        // Every step keeps its own errors; this is the last net.
    }
    if (TabelleAnzeigen) TabelleAnzeigen(tab);
    Sanduhr(false);
    Hilfetext(QString());
    // Cleared last, because abschliessen reads a cleared flag as a cancelled run. While the table
    // is being shown above, a run that was not cancelled still counts as running.
    PruefungLaeuft = false;
}

// --- quick check -----------------------------------------------------------------

void Buchungspruefung::schnell() {
    const MandantZustand& m = AktiverMandant();
    // Tells the user and lets the check go on. The failed pass returns false, which ends the
    // repeats, and the table is filled with whatever had been summed until then.
    auto fehler = [&](const vb::Fehler& e) {
        Meldung(QStringLiteral("Fehler bei der Datenermittlung!") + CR + CR + QStringLiteral("Nr: ") +
                    QString::number(e.Nummer()) + CR + QStringLiteral("Beschreibung: ") + e.Beschreibung(),
                knopf::vbOKOnly + knopf::vbInformation, Fenstertitel);
    };
    // Reads the journal by date alone: the account indexes, which a file
    // without them would first build (seconds at 500,000 bookings), are of
    // no use here.

    // Both sums of one state of the file: a booking another station commits
    // between the two reads would show as a difference.
    einheitlichLesen(BuchungsDatenbank(), [&] {
        bool gelesen = true;
        // Needed in each pass and not just once: a repeated read would otherwise double the sums.
        for (auto& zeile : Monatssummen) zeile.fill(vb::Currency());
        ereignisse();
        try {
            Abfrage a(BuchungsDatenbank(),
                      KontensaldenSql(true) + QStringLiteral(" WHERE Kontenwerte.Buchungsjahr = ") + QString::number(Pruefjahr));
            // Index 0 stays unused so that the month number is the index. The column positions are
            // looked up once, before the rows are read.
            std::array<int, 13> soll{}, haben{};
            for (int16_t mo = 1; mo <= 12; ++mo) {
                soll[mo] = a.Spalte(SollSpalte(mo));
                haben[mo] = a.Spalte(HabenSpalte(mo));
            }
            while (a.Naechste())
                for (int mo = 1; mo <= 12; ++mo) {
                    // The four sums of a month are account debit, account credit, journal debit
                    // and journal credit, in this order; the table and the comparison below rely
                    // on it.
                    addieren(Monatssummen[mo][0], a.Wert(soll[mo]));
                    addieren(Monatssummen[mo][1], a.Wert(haben[mo]));
                }
        } catch (const vb::Fehler& e) {
            fehler(e);
            gelesen = false;
        }

        ereignisse();
        try {
            // The journal's monthly totals in one grouped pass: Soll and Haben of
            // every booking line, the VAT of a booking that is no split booking
            // on the side EA gives it.
            const Jahresgrenzen g = grenzen(Pruefjahr, QStringLiteral("Journal.Belegdatum"));
            if (!m.Direktverbindung) {
                jahresjournal(BuchungsDatenbank(), g, [&](const dao::Anweisung& a, int mo) {
                    if (mo < 1) return;
                    const bool ea = wahr(a.Spalte(0, dao::dbBoolean));
                    const Variant b = a.Spalte(1, dao::dbCurrency), n = a.Spalte(2, dao::dbCurrency), u = a.Spalte(3, dao::dbCurrency);
                    // With EA off, 119.00 gross, 100.00 net and 19.00 VAT give 119.00 debit and
                    // 100.00 credit. The VAT line below adds the missing 19.00 to the credit; with
                    // EA set the sides are swapped.
                    addieren(Monatssummen[mo][2], ea ? n : b);
                    addieren(Monatssummen[mo][3], ea ? b : n);
                    addieren(Monatssummen[mo][ea ? 2 : 3], u);
                });
                // Leaves the block without running the query for the direct link. The empty
                // handler for this type takes it, so the pass still counts as read.
                throw Fertig();
            }
            // Under the direct link a split booking by its split lines.
            QString sql = QStringLiteral(
                "SELECT Month(Journal.Belegdatum) AS Monat, "
                "SUM(IIF(NOT Splittbuchung, IIF(EA, Netto, Brutto), Soll)) AS S, "
                "SUM(IIF(NOT Splittbuchung, IIF(EA, Brutto, Netto), Haben)) AS H, "
                "SUM(IIF(NOT Splittbuchung, IIF(EA, UStBetrag, 0), 0)) AS US, "
                "SUM(IIF(NOT Splittbuchung, IIF(EA, 0, UStBetrag), 0)) AS UH "
                "FROM Journal LEFT JOIN Splittbuchungen ON Journal.LfdNr = Splittbuchungen.LfdNr WHERE ");
            // The join returns a split booking once per split line. The query therefore sums Soll
            // and Haben of the lines and sets the VAT to 0 there, while an ordinary booking gives
            // its own amounts.
            sql += g.bedingung + QStringLiteral(" GROUP BY Month(Journal.Belegdatum)");
            Abfrage a(BuchungsDatenbank(), sql);
            while (a.Naechste()) {
                const int mo = monatAusKalendermonat(a.Wert(0));
                if (mo == 0) continue;
                addieren(Monatssummen[mo][2], a.Wert(1));
                addieren(Monatssummen[mo][3], a.Wert(2));
                // VAT arrives in two columns of its own and is added to the same debit and credit
                // sums as the amounts.
                addieren(Monatssummen[mo][2], a.Wert(3));
                addieren(Monatssummen[mo][3], a.Wert(4));
            }
        } catch (const Fertig&) {
        } catch (const vb::Fehler& e) {
            fehler(e);
            gelesen = false;
        }
        return gelesen;
    });

    ui::TabellenArray& t = Ergebnistabelle[Schnellpruefung];
    // Writes one table row and sets its flag. Months and totals go through the same test, so both
    // are marked by the same rule.
    auto zeile = [&](int z, const QString& name, const std::array<vb::Currency, 4>& w) {
        t.SetValue(z, 0, Variant(name));
        for (int s = 0; s < 4; ++s) t.SetValue(z, s + 1, Variant(w[static_cast<size_t>(s)]));
        // A month whose journal debit and credit differ is out of balance,
        // even where the account values agree with it.
        t.SetValue(z, 5, Variant(w[0] != w[2] || w[1] != w[3] || w[2] != w[3]));
    };
    Monatssummen[13].fill(vb::Currency());
    for (int mo = 1; mo <= 12; ++mo) {
        zeile(mo, ZeitraumText(static_cast<int16_t>(mo), true), Monatssummen[mo]);
        for (size_t s = 0; s < 4; ++s) Monatssummen[13][s] += Monatssummen[mo][s];
    }
    zeile(13, QStringLiteral("Summen"), Monatssummen[13]);
    bool falsch = false;
    // The months have to be tested along with the totals: 100.00 too much in January and 100.00
    // too little in February cancel out in row 13 and would pass unseen there.
    for (int mo = 1; mo <= 13; ++mo) falsch = falsch || vb::CBool(t.Value(mo, 5));
    AktionProtokollieren(aktion(Pruefjahr, "Schnellprüfung"),
                         QStringLiteral("Ergebnis: ") + (falsch ? QStringLiteral("Fehler") : QStringLiteral("OK")));
}

// --- single check ----------------------------------------------------------------

void Buchungspruefung::einzeln() {
    const MandantZustand& m = AktiverMandant();
    const QString hw = m.Hauptwährung.trimmed();
    const Jahresgrenzen g = grenzen(Pruefjahr);
    Anzeige& anzeige = Beschriftung[Einzelpruefung];
    // The legend and the empty table are shown before the long read; abschliessen replaces the
    // text by legend and result at the end.
    anzeige = {Legende(), false};
    if (TabelleAnzeigen) TabelleAnzeigen(Einzelpruefung);
    ereignisse();
    Sanduhr(true);

    // The chart of accounts once, as the keys the look-up compares.
    QSet<QString> konten;
    try {
        Abfrage k(m.MandantDatenbank, QStringLiteral("SELECT KontoNr FROM Konten"));
        while (k.Naechste()) konten.insert(vb::TextSchluessel(text(k.Wert(0))));
    } catch (const vb::Fehler&) {
    }
    // Compares by the same key under which the chart was stored, not by the raw text, so both
    // sides must go through TextSchluessel.
    auto kontoDa = [&](const QString& nr) { return konten.contains(vb::TextSchluessel(nr)); };
    Kurscache kurse;

    ui::TabellenArray& t = Ergebnistabelle[Einzelpruefung];
    long gelesen = 0;
    int fehler = 0;
    std::vector<Variant> neu;
    try {
        Abfrage a(m.MandantDatenbank,
                  QStringLiteral("SELECT Belegdatum, Belegnummer, Buchungstext AS BuchungText, IIF(EA, Gegenkonto, "
                                 "Ausgangskonto) AS SollKto, IIF(EA, Netto, Brutto) AS Sollbetrag, IIF(NOT EA, Gegenkonto, "
                                 "Ausgangskonto) AS HabenKto, IIF(EA, Brutto, Netto) AS Habenbetrag, UStKonto AS "
                                 "UmsatzsteuerKto, LfdNr, Neubuchung, Ausgangskonto, Gegenkonto, UStKonto, UStBetrag, Brutto, "
                                 "Netto, Währung, Währungsbetrag, Rechenart, EA FROM Journal WHERE ") +
                      g.bedingung + QStringLiteral(" ORDER BY Belegdatum ASC, LfdNr ASC"));
        // Must stay in the order of the SELECT list, since the values are fetched by these
        // numbers. The first eight are also the first eight columns of the result table.
        enum { Datum, Beleg, Text, SollKto, Soll, HabenKto, Haben, UStKto, LfdNr, Neubuchung, Ausgang, Gegen, USt,
               UStBetrag, Brutto, Netto, Waehrung, Waehrungsbetrag, Rechenart, EA };
        while (PruefungLaeuft && a.Naechste()) {
            ++gelesen;
            // The first fault found stands: each later test runs only while the code is 0, so a
            // booking appears at most once, with one code. The order of the tests is thus the
            // order of precedence.
            int16_t code = 0;
            const Variant datum = a.Wert(Datum);
            // An aborted new booking comes first, because its other fields may be incomplete and
            // would only lead to a less fitting code.
            if (wahr(a.Wert(Neubuchung))) code = 11;
            if (code == 0) {
                double d = 0;
                bool gueltig = true;
                try {
                    d = vb::CDate(datum);
                } catch (const vb::Fehler&) {
                    gueltig = false;
                }
                if (!gueltig || d < g.beginn || d >= g.naechstes) code = 1;
            }
            const Variant ustBetrag = a.Wert(UStBetrag);
            if (code == 0) {
                const QString ausgang = text(a.Wert(Ausgang)).trimmed(), gegen = text(a.Wert(Gegen)).trimmed(),
                              ust = text(a.Wert(USt)).trimmed();
                // A booking without a VAT account is in order as long as its VAT amount is missing
                // or 0. With 19.00 VAT and no account to take it, the booking gets code 2.
                const bool ustOffen = !ustBetrag.istNull() && betrag(ustBetrag) != vb::Currency();
                if (ausgang.isEmpty() || !kontoDa(ausgang) || gegen.isEmpty() || !kontoDa(gegen) ||
                    (ust.isEmpty() ? ustOffen : !kontoDa(ust)))
                    code = 2;
            }
            const Variant brutto = a.Wert(Brutto), netto = a.Wert(Netto);
            if (code == 0) {
                // A missing gross amount posts nothing: it counts as 0. A gross
                // amount without its net amount or direction, or without the
                // VAT that makes up the difference, posts one side only.
                const vb::Currency b = betrag(brutto);
                // 119.00 gross against 100.00 net and 19.00 VAT passes. With the VAT missing, only
                // 100.00 stands against 119.00, which gives code 3.
                if (b == vb::Currency())
                    code = 3;
                else if (netto.istNull() || a.Wert(EA).istNull())
                    code = 3;
                else if (b != betrag(netto) + betrag(ustBetrag))
                    code = 3;
            }
            if (code == 0) {
                const Variant ausgang = a.Wert(Ausgang), gegen = a.Wert(Gegen);
                if (!text(ausgang).isEmpty() && !gegen.istNull() && text(gegen) == text(ausgang)) code = 21;
            }
            const Variant waehrung = a.Wert(Waehrung), waehrungsbetrag = a.Wert(Waehrungsbetrag);
            const QString w = text(waehrung).trimmed();
            // A missing currency is neither home nor foreign: it skips both blocks below and ends
            // as code 14.
            const bool hauptwaehrung = !waehrung.istNull() && vb::TextVergleichen(w, hw) == 0;
            if (code == 0 && hauptwaehrung) {
                // In the home currency the stored currency amount has to equal the one worked out
                // from gross, net and Rechenart; a deviation gets code 22.
                const Variant soll = Währungsbetrag(a.Wert(Rechenart), brutto, netto);
                if (betrag(NullZuWert(waehrungsbetrag)) != betrag(NullZuWert(soll))) code = 22;
            }
            if (code == 0 && !waehrung.istNull() && !hauptwaehrung) {
                double d = 0;
                try {
                    d = vb::CDate(datum);
                } catch (const vb::Fehler&) {
                }
                // A foreign currency needs an exchange rate for the day of the document. The date
                // can be converted here, as a bad one has already led to code 1.
                if (!kurse.vorhanden(w, d)) code = 12;
            }
            if (code == 0 && waehrung.istNull()) code = 14;
            // Holds for home and foreign currency alike, once the tests above have passed: a
            // currency amount that is missing altogether is a fault of its own.
            if (code == 0 && waehrungsbetrag.istNull()) code = 22;
            if (code == 0) continue;

            ++fehler;
            // The vector was moved into the table with the row before; clearing it gives it a
            // defined state again, and its space has to be reserved anew.
            neu.clear();
            neu.reserve(10);
            for (int s = Datum; s <= UStKto; ++s) neu.push_back(a.Wert(s));
            // The code goes to column 8 and LfdNr to column 9, after the eight booking fields.
            neu.push_back(Variant(code));
            neu.push_back(a.Wert(LfdNr));
            t.ZeilenAnfuegen(std::move(neu));
            // Events are let in at every tenth faulty booking. A cancel made there takes effect at
            // the next loop test, and the rows found so far stay in the table.
            if (fehler % 10 == 0) ereignisse();
        }
    } catch (const vb::Fehler&) {
        // What could be read stays in the table.
    }
    ereignisse();
    // The number read is the number tested, so after a cancel it covers just the bookings up to
    // that point, unlike the account count of einzelkonten.
    abschliessen(anzeige, Legende(), QStringLiteral("Anzahl der Buchungen: "), gelesen, fehler, !PruefungLaeuft, Pruefjahr,
                 "Einzelprüfung");
}

// --- per-account check -------------------------------------------------------------

void Buchungspruefung::einzelkonten() {
    const MandantZustand& m = AktiverMandant();
    Anzeige& anzeige = Beschriftung[Einzelkonten];
    anzeige = {Erklaerung(), false};
    JournalIndizesSicherstellen();
    dao::Database& db = BuchungsDatenbank();

    // One grouped pass over the year: per account and month what the
    // journal gives it, by the same rule as KontenwertePruefen (each role of
    // the account with its amount on the side EA gives it; under the direct
    // link a split booking by its split lines).
    std::unordered_map<QString, Kontomonatswerte> werte;
    vb::ErrObjekt journalFehler, kontenwerteFehler;
    const Jahresgrenzen g = grenzen(Pruefjahr, QStringLiteral("Journal.Belegdatum"));
    // Journal and account values of one state of the file, as in the quick
    // check.
    einheitlichLesen(db, [&] {
        // Values and both errors belong to one pass. Without the reset a repeat would add to the
        // old sums or still report an error that is gone.
        werte.clear();
        journalFehler.Clear();
        kontenwerteFehler.Clear();
        vb::Versuchen(journalFehler, [&] {
            if (m.Direktverbindung) return;
            // Each raw account text found once, then by its key.
            QHash<QString, Kontomonatswerte*> gesehen;
            auto werteVon = [&](const Variant& konto) -> Kontomonatswerte* {
                // A role without an account, such as the VAT account of a booking without VAT, has
                // nothing to add.
                if (konto.istNull()) return nullptr;
                const QString t = text(konto);
                const auto it = gesehen.constFind(t);
                if (it != gesehen.constEnd()) return *it;
                // Keeping a pointer is sound because std::unordered_map does not move its elements
                // when it grows. The map of pointers lives within one pass, so none of them
                // outlasts the clearing above.
                Kontomonatswerte* w = &werte[vb::TextSchluessel(t)];
                gesehen.insert(t, w);
                return w;
            };
            jahresjournal(db, g, [&](const dao::Anweisung& a, int mo) {
                if (mo < 1) return;
                const size_t i = static_cast<size_t>(mo);
                const bool ea = wahr(a.Spalte(0, dao::dbBoolean));
                // The source account: gross on the credit side with EA, else on
                // the debit side; counter and VAT accounts the other way round.
                if (Kontomonatswerte* w = werteVon(a.Spalte(4, dao::dbText)))
                    addieren(ea ? w->journalHaben[i] : w->journalSoll[i], a.Spalte(1, dao::dbCurrency));
                // With EA set, a booking of 119.00 gives its source account 119.00 in credit, the
                // counter account 100.00 and the VAT account 19.00 in debit. If one account fills
                // two roles, both amounts add up in its entry.
                if (Kontomonatswerte* w = werteVon(a.Spalte(5, dao::dbText)))
                    addieren(ea ? w->journalSoll[i] : w->journalHaben[i], a.Spalte(2, dao::dbCurrency));
                if (Kontomonatswerte* w = werteVon(a.Spalte(6, dao::dbText)))
                    addieren(ea ? w->journalSoll[i] : w->journalHaben[i], a.Spalte(3, dao::dbCurrency));
            });
        });
        if (m.Direktverbindung) vb::Versuchen(journalFehler, [&] {
            // Account column, amount column and the side: "1" in the third place puts the amount
            // in Soll when EA is set, "0" puts it in Haben.
            const char* rollen[][4] = {{"Ausgangskonto", "Brutto", "0", "1"},
                                       {"Gegenkonto", "Netto", "1", "0"},
                                       {"UStKonto", "UStBetrag", "1", "0"}};
            QString sql = QStringLiteral("SELECT Konto, Monat, SUM(S) AS SS, SUM(H) AS SH FROM (");
            bool erste = true;
            const QString nurEinfach = QStringLiteral(" AND NOT Splittbuchung");
            const QString von = QStringLiteral(" FROM Journal LEFT JOIN Splittbuchungen ON Journal.LfdNr = Splittbuchungen.LfdNr");
            for (const auto& r : rollen) {
                const QString konto = QString::fromLatin1(r[0]), b = QStringLiteral("IIF(ISNULL(") + QString::fromLatin1(r[1]) +
                                                                     QStringLiteral("), 0, ") + QString::fromLatin1(r[1]) + u')';
                // Soll when EA is set for the counter and VAT accounts, else for
                // the source account.
                const bool sollBeiEA = QString::fromLatin1(r[2]) == QStringLiteral("1");
                // For Gegenkonto this becomes IIF(EA, Netto, 0), with the mirror image for Haben
                // below, so an amount lands on exactly one side.
                const QString s = QStringLiteral("IIF(EA, ") + (sollBeiEA ? b : QStringLiteral("0")) + QStringLiteral(", ") +
                                  (sollBeiEA ? QStringLiteral("0") : b) + u')';
                const QString h = QStringLiteral("IIF(EA, ") + (sollBeiEA ? QStringLiteral("0") : b) + QStringLiteral(", ") +
                                  (sollBeiEA ? b : QStringLiteral("0")) + u')';
                // UNION ALL and not UNION, which drops equal rows: two bookings with the same
                // account, month and amount must both count.
                if (!erste) sql += QStringLiteral(" UNION ALL ");
                erste = false;
                // The three roles are taken from ordinary bookings alone. Split bookings come in
                // through the last SELECT, line by line, and would otherwise be counted twice.
                sql += QStringLiteral("SELECT Journal.") + konto + QStringLiteral(" AS Konto, Month(Journal.Belegdatum) AS Monat, ") +
                       s + QStringLiteral(" AS S, ") + h + QStringLiteral(" AS H") + von + QStringLiteral(" WHERE ") + g.bedingung +
                       nurEinfach + QStringLiteral(" AND NOT ISNULL(Journal.") + konto + u')';
            }
            // A comparison with Null is not true, so the IIF turns a missing Soll or Haben into 0.
            sql += QStringLiteral(" UNION ALL SELECT Splittbuchungen.Kontonr AS Konto, Month(Journal.Belegdatum) AS Monat, "
                                  "IIF(Soll <> 0, Soll, 0) AS S, IIF(Haben <> 0, Haben, 0) AS H") +
                   von + QStringLiteral(" WHERE ") + g.bedingung +
                   QStringLiteral(" AND Splittbuchung AND NOT ISNULL(Splittbuchungen.Kontonr)");
            sql += QStringLiteral(") AS Rollen GROUP BY Konto, Monat");
            Abfrage a(db, sql);
            while (a.Naechste()) {
                const int mo = monatAusKalendermonat(a.Wert(1));
                if (mo == 0) continue;
                // Account texts that differ in the query but share a key end up in one entry,
                // hence adding instead of assigning.
                Kontomonatswerte& w = werte[vb::TextSchluessel(text(a.Wert(0)))];
                addieren(w.journalSoll[static_cast<size_t>(mo)], a.Wert(2));
                addieren(w.journalHaben[static_cast<size_t>(mo)], a.Wert(3));
            }
        });
        ereignisse();
        // Without the journal values a comparison makes no sense, so the account values are not
        // even read and the journal's error is the one reported.
        if (!journalFehler) {
            vb::Versuchen(kontenwerteFehler, [&] {
                Abfrage a(db, QStringLiteral("SELECT * FROM Kontenwerte WHERE Buchungsjahr = ") + QString::number(Pruefjahr));
                const int nr = a.Spalte(QStringLiteral("KontoNr"));
                std::array<int, 13> soll{}, haben{};
                for (int16_t mo = 1; mo <= 12; ++mo) {
                    soll[mo] = a.Spalte(SollSpalte(mo));
                    haben[mo] = a.Spalte(HabenSpalte(mo));
                }
                while (a.Naechste()) {
                    // An account that has values but no booking in the year gets its entry here,
                    // so that its difference shows up too.
                    Kontomonatswerte& w = werte[vb::TextSchluessel(text(a.Wert(nr)))];
                    for (size_t mo = 1; mo <= 12; ++mo) {
                        addieren(w.kontoSoll[mo], a.Wert(soll[mo]));
                        addieren(w.kontoHaben[mo], a.Wert(haben[mo]));
                    }
                }
            });
        }
        return !journalFehler && !kontenwerteFehler;
    });
    // At most one of the two is set, because the second read is skipped after an error in the
    // first.
    const vb::ErrObjekt& lesefehler = journalFehler ? journalFehler : kontenwerteFehler;

    ereignisse();
    Sanduhr(true);
    ui::TabellenArray& t = Ergebnistabelle[Einzelkonten];
    long konten = 0;
    int fehler = 0;
    const Kontomonatswerte leer;
    try {
        // The chart of accounts leads the loop. An account that occurs in the journal but not in
        // the chart gets no row here; the single check reports its bookings with code 2.
        Abfrage k(db, QStringLiteral("SELECT KontoNr, Bezeichnung FROM Konten ORDER BY KontoNr"));
        while (PruefungLaeuft && k.Naechste()) {
            ++konten;
            const QString nr = text(k.Wert(0));
            QString ergebnis;
            // After a read error nothing was compared. Each account then gets a row saying so, and
            // counts as faulty, instead of passing as correct.
            if (lesefehler) {
                ergebnis = KontenwertePruefungUnmoeglich(lesefehler.Number, lesefehler.Description);
            } else {
                const auto it = werte.find(vb::TextSchluessel(nr));
                // An account without bookings and values is compared as all zeros. An empty result
                // means no deviation and adds no row.
                ergebnis = KontenwerteAbweichungen(it == werte.end() ? leer : it->second);
            }
            if (!ergebnis.isEmpty()) {
                ++fehler;
                t.ZeilenAnfuegen({k.Wert(0), k.Wert(1), Variant(ergebnis)});
            }
            // Events are let in after each account, so a cancel takes effect before the next one
            // is compared.
            ereignisse();
        }
        // The count names every account of the chart, also after a cancel.
        while (k.Naechste()) ++konten;
    } catch (const vb::Fehler&) {
    }
    abschliessen(anzeige, Erklaerung(), QStringLiteral("Anzahl der Konten: "), konten, fehler, !PruefungLaeuft, Pruefjahr,
                 "Einzelkonten");
}

// --- repair ------------------------------------------------------------------------

bool Buchungspruefung::Reparatur() {
    // A check in progress is reading the tables that the repair rewrites, and events let in by it
    // could bring a click here.
    if (PruefungLaeuft) return false;
    // The second button, No, is the default in both questions, so a hasty Enter neither starts the
    // repair nor extends it to all years.
    const int frage = knopf::vbYesNo + knopf::vbQuestion + knopf::vbDefaultButton2;
    if (Meldung(QStringLiteral("Vor der Reparatur sollte eine Datensicherung erstellt worden sein!") + CR + CR +
                    QStringLiteral("Reparatur jetzt durchführen?"),
                frage, QStringLiteral("Reparatur")) != knopf::vbYes)
        return false;
    // No does not cancel here: it limits the repair to the current booking year, and the work
    // starts after either answer.
    const bool alleJahre = Meldung(QStringLiteral("Soll die Reorganisation für alle Jahre (JA)") + CR +
                                       QStringLiteral("oder nur für das aktuelle Buchungsjahr (NEIN) durchgeführt werden?"),
                                   frage, QStringLiteral("Reparatur")) == knopf::vbYes;
    bool ok = false;
    // The reorganisation sets the period to the booking year; the other
    // open windows keep theirs.
    MandantZustand& m = AktiverMandant();
    const double beginn = m.ZeitraumBeginn, ende = m.ZeitraumEnde;
    {
        // All of the repair or nothing: the reorganisation's own steps nest
        // in this transaction, and a failure of any of them undoes it all.
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        ok = Buchungsreorganisation(false, alleJahre);
        if (ok) {
            try {
                // The result stays true only if the commit succeeds too; an error in it is
                // reported and turns the result to false.
                t.Festschreiben();
            } catch (const vb::Fehler& e) {
                ok = false;
                Meldung(rohsql::Fehlerzeilen(QStringLiteral("Bei der Reparatur sind Fehler aufgetreten!"), e));
            }
        }
    }
    // Restored after the transaction block has ended, whether the repair succeeded, failed or was
    // undone.
    m.ZeitraumBeginn = beginn;
    m.ZeitraumEnde = ende;
    // The results shown so far describe the data before the repair, so all three checks count as
    // not yet run, even after a failure.
    ErgebnisVorhanden.fill(false);
    return ok;
}
