/*
 * Builds the SQL statement behind a list from its Listenzustand, which the functions here fill in
 * steps. AuswahlfelderSetzen names the fields for number and date ranges, and
 * GruppierungNeuAufbauen replaces base statement, grouping and sort order when the level changes.
 * ListenabfrageBilden then starts from the base condition, adds search, filter, template,
 * selection and range conditions, and joins the parts into Gesamtabfrage. Free condition texts are
 * checked against a field list, which Abfragefelder has to collect first from the list's tables
 * and its base statement; with an empty field list they are refused.
 */
#include "lists/Listenabfrage.h"

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "framework/GridAllgemein.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/vb/Konvertierung.h"
#include "posting/JournalSql.h"
#include "posting/KontenSql.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Appends a condition that carries its own brackets.
void rohAnfuegen(QString& text, const QString& bedingung) {
    // No brackets are added here, so a condition with a bare OR would change the meaning of what
    // stands before it; the number range arrives in its own brackets, the date range as
    // Datumsbedingung joined it.
    if (bedingung.isEmpty()) return;
    if (!text.isEmpty()) text += QStringLiteral(" AND ");
    text += bedingung;
}

// The split line's value in place of the booking's own under the direct link.
QString splitt(const char* eigen, const char* zeile) {
    return QStringLiteral("IIF(NOT Splittbuchung, ") + u8(eigen) + QStringLiteral(", ") + u8(zeile) + u')';
}

// The ISO week of the cash report: the day number of the Thursday of the
// booking's week (day 0 was a Saturday) keys the week, so that weeks group
// and sort as they run; its year and week, the week with two digits, are
// the text shown.
QString isoDonnerstag() { return QStringLiteral("(Int(Datum) - ((Int(Datum) + 5) Mod 7) + 3)"); }
// Friday 1 January 2021 belongs to the week of Thursday 31 December 2020, day 366 of its year:
// Int(365 / 7) + 1 is 53, and the text reads 2020 KW: 53.
QString isoWoche() {
    const QString donnerstag = isoDonnerstag();
    return QStringLiteral("Year(") + donnerstag + QStringLiteral(") & ' KW: ' & Format(Int((DatePart('y', ") +
           donnerstag + QStringLiteral(") - 1) / 7) + 1, '00')");
}
// The backslashes keep Format from reading letters of the word as date codes; March 2024 comes out
// as 2024 Monat: 03.
QString monatstext() { return u8("Format(Datum, 'yyyy \\M\\o\\n\\a\\t\\:\\ mm')"); }

// Blank text passes as no condition at all. Without a field list nothing can be checked, so any
// other text is refused, and so is one on which the check throws.
bool pruefen(const QString& text, const std::vector<dao::FeldInfo>& felder, QString* grund) {
    if (text.trimmed().isEmpty()) return true;
    if (felder.empty()) return false;
    try {
        return dao::jet::BedingungPruefen(text, felder, grund);
    } catch (...) {
        return false;
    }
}

// Levels 1 to 4 give sums per group, 5 and above single bookings. g is at least 1 here, because
// GruppierungNeuAufbauen deals with lower levels itself; d takes in the split lines.
void journalGruppierung(Listenzustand& l, int g, bool d) {
    const QString kst = d ? splitt("Journal.Kostenstelle", "Splittbuchungen.Kostenstelle") : QStringLiteral("Kostenstelle");
    // The column is qualified with Journal because it also stands inside subqueries on
    // Kostenstellen, where a bare Kostenstelle would mean that table's own field and be compared
    // with itself.
    const QString kstSpalte = d ? kst : QStringLiteral("Journal.Kostenstelle");
    const QString gegen = d ? splitt("Gegenkonto", "Splittbuchungen.KontoNr") : QStringLiteral("Gegenkonto");
    // The expression is bracketed because Nummernbedingung puts an operator straight after it. The
    // delimiter cleared below makes that range numeric.
    l.VonBisFeld = d ? u'(' + kst + u')' : QStringLiteral("Kostenstelle");
    l.Wertbegrenzer.clear();
    // Levels from 5 on set no GROUP BY, so one left from an earlier level has to go.
    l.Gruppierung.clear();
    l.Listenname = QStringLiteral("Journal-Gruppierung") + QString::number(g) + (d ? QStringLiteral("Morbek") : QString());
    l.Druckname = QStringLiteral("G") + QString::number(g) + QStringLiteral("Jour");

    QString sql = QStringLiteral("SELECT ") + kstSpalte + QStringLiteral(" AS KostenNr,") +
                  QStringLiteral(" (SELECT Text FROM Kostenstellen WHERE Kostenstellen.Kostenstelle = ") + kstSpalte +
                  QStringLiteral(") AS Kostenbezeichnung,") +
                  QStringLiteral(" (SELECT Saldovortrag FROM Kostenstellen WHERE Kostenstellen.Kostenstelle = ") + kstSpalte +
                  QStringLiteral(") AS Saldovortrag,");
    if (g != 3)
        sql += QStringLiteral(" (SELECT Bezeichnung FROM Konten WHERE Konten.KontoNr = ") + gegen +
               QStringLiteral(") AS Kontenbezeichnung,");
    l.Sortiersperre = true;

    const QString monatJahr = QStringLiteral(" Month(Belegdatum) AS Monat, Year(Belegdatum) AS Jahr,");
    const QString jm = QStringLiteral(", Year(Belegdatum), Month(Belegdatum)");
    const QString jmSort = QStringLiteral(", Year(Belegdatum) ASC, Month(Belegdatum) ASC");
    // Netto goes to Soll for a payment and to Haben otherwise: with EA set, 100 gives Soll 100 and
    // Haben 0. A split line brings its own Soll and Haben instead. The text ends without a comma,
    // as FROM follows it directly.
    const QString detail = QStringLiteral(" ") + (d ? gegen : QStringLiteral("Gegenkonto")) + QStringLiteral(" AS Kostenkonto,") +
                           QStringLiteral(" Belegdatum, Belegnummer,") +
                           (d ? QStringLiteral(" IIF(NOT Splittbuchung, Journal.Buchungstext, Splittbuchungen.Buchungstext) AS BuchungText,") +
                                    QStringLiteral(" IIF(NOT Splittbuchung, IIF(EA, Netto, 0), Soll) AS Sollbetrag,") +
                                    QStringLiteral(" IIF(NOT Splittbuchung, IIF(NOT EA, Netto, 0), Haben) AS Habenbetrag")
                              : QStringLiteral(" Buchungstext AS BuchungText,") + QStringLiteral(" IIF(EA, Netto, 0) AS Sollbetrag,") +
                                    QStringLiteral(" IIF(NOT EA, Netto, 0) AS Habenbetrag"));
    const QString kontoSpalte = QStringLiteral(" ") +
                                (d ? splitt("Gegenkonto", "Splittbuchungen.KontoNr") : QStringLiteral("Gegenkonto")) +
                                QStringLiteral(" AS Kostenkonto, ");
    QString sortierung;
    switch (g) {
    case 1:
        sql += (d ? QStringLiteral(" ") + splitt("Journal.Gegenkonto", "Splittbuchungen.KontoNr") + QStringLiteral(" AS Kostenkonto,")
                  : QStringLiteral(" Gegenkonto AS Kostenkonto,")) +
               monatJahr;
        l.Gruppierung = QStringLiteral(" GROUP BY ") + kst + QStringLiteral(", ") + gegen + jm;
        sortierung = kst + QStringLiteral(" ASC, ") + gegen + QStringLiteral(" ASC") + jmSort;
        l.Journalsortierung = QStringLiteral("KostenNr, KostenKonto, Jahr, Monat");
        break;
    case 2:
        sql += kontoSpalte;
        l.Gruppierung = QStringLiteral(" GROUP BY ") + kst + QStringLiteral(", ") + gegen;
        sortierung = kst + QStringLiteral(" ASC, ") + gegen + QStringLiteral(" ASC");
        l.Journalsortierung = QStringLiteral("KostenNr, KostenKonto");
        break;
    case 3:
        sql += monatJahr;
        l.Gruppierung = QStringLiteral(" GROUP BY ") + kst + jm;
        sortierung = kst + QStringLiteral(" ASC") + jmSort;
        l.Journalsortierung = QStringLiteral("KostenNr, Jahr, Monat");
        break;
    case 4:
        sql += kontoSpalte;
        l.Gruppierung = QStringLiteral(" GROUP BY ") + gegen + QStringLiteral(", ") + kst;
        sortierung = gegen + QStringLiteral(" ASC, ") + kst + QStringLiteral(" ASC");
        l.Journalsortierung = QStringLiteral("KostenKonto, KostenNr");
        break;
    case 5:
        sql += detail;
        sortierung = kst + QStringLiteral(" ASC, Belegdatum ASC");
        l.Journalsortierung = QStringLiteral("KostenNr, Belegdatum");
        break;
    default:
        sql += detail;
        sortierung = kst + QStringLiteral(" ASC, ") + gegen + QStringLiteral(" ASC, Belegdatum ASC");
        l.Journalsortierung = QStringLiteral("KostenNr, KostenKonto, Belegdatum");
        break;
    }
    // The columns of levels 1 to 4 end in a comma, and these sums complete the list.
    if (g <= 4)
        sql += d ? QStringLiteral(" Sum(IIF(NOT Splittbuchung, IIF(EA, Netto, 0), Soll)) AS Sollbetrag,") +
                       QStringLiteral(" Sum(IIF(NOT Splittbuchung, IIF(NOT EA, Netto, 0), Haben)) AS Habenbetrag")
                 : QStringLiteral(" Sum(IIF(EA, Netto, 0)) AS Sollbetrag,") +
                       QStringLiteral(" Sum(IIF(NOT EA, Netto, 0)) AS Habenbetrag");
    sql += QStringLiteral(" FROM Journal");
    // The left join keeps bookings without split lines, one row each; a booking with three split
    // lines yields three rows.
    if (d) sql += QStringLiteral(" LEFT JOIN Splittbuchungen ON Journal.LfdNr = Splittbuchungen.LfdNr");
    l.Grundabfrage = sql;
    // Leaves out cost centre 0, and null ones too, since a comparison with null is not true.
    l.Grundbedingung = u'(' + kst + QStringLiteral(" <> 0)");
    l.Gruppierungssortierung = sortierung;
}

// The currency is part of either grouping, so a sum never mixes currencies. Level 1 lists
// customers, any other level months.
void rechnungsGruppierung(Listenzustand& l, int g) {
    l.Listenname = QStringLiteral("Rechnungsliste-Gruppierung") + QString::number(g);
    l.Sortiersperre = true;
    if (g == 1) {
        l.Grundabfrage = u8("SELECT KdNr, Suchname, Währung,");
        l.Gruppierung = u8(" GROUP BY Währung, KdNr, Suchname");
        l.Gruppierungssortierung = u8("Währung ASC, KdNr ASC, Suchname ASC");
    } else {
        l.Grundabfrage = u8("SELECT Year(Datum) as Jahr, Format(Month(Datum), '00') as Monat, Währung,");
        l.Gruppierung = u8(" GROUP BY Währung, Year(Datum), Month(Datum)");
        l.Gruppierungssortierung = u8("Währung ASC, Year(Datum) ASC, Month(Datum) ASC");
    }
    l.Grundabfrage += QStringLiteral(" Sum(Netto) AS SummeNetto, Sum(Brutto) AS SummeBrutto FROM Vorgang");
}

// Levels run from 0 to 5: the remainder by 3 picks day, week or month, and from 3 on the currency
// leads instead of the period. Level 4 is therefore weeks within a currency, named
// Kassenbericht-Gruppierung5.
void kassenbericht(Listenzustand& l, int g) {
    if (g < 0 || g > 5) g = 0;
    l.Sortierfeld.clear();
    l.Listenname = QStringLiteral("Kassenbericht-Gruppierung") + QString::number(g + 1);
    l.Sortiersperre = true;
    const QString w = u8("Währung");
    QString zeitraum;
    switch (g % 3) {
    case 0: zeitraum = QStringLiteral("Datum"); break;
    case 1: zeitraum = isoWoche(); break;
    default: zeitraum = monatstext(); break;
    }
    l.Grundabfrage = u8("TRANSFORM Sum(Brutto) AS SWert SELECT Währung, ") + zeitraum +
                     (g == 0 ? QStringLiteral(" as Zeitraum FROM Vorgang") : QStringLiteral(" AS Zeitraum FROM Vorgang"));
    // the weeks and months group by a number, their text is made once per row of the result
    const QString schluessel = g % 3 == 1   ? isoDonnerstag()
                               : g % 3 == 2 ? QStringLiteral("(Year(Datum) * 100 + Month(Datum))")
                                            : zeitraum;
    if (g < 3) {
        l.Gruppierung = QStringLiteral(" GROUP BY ") + schluessel + QStringLiteral(", ") + w;
        l.Gruppierungssortierung = g == 0 ? u8("Datum ASC ,Währung ASC") : schluessel + QStringLiteral(" ASC, ") + w + QStringLiteral(" ASC");
    } else {
        l.Gruppierung = QStringLiteral(" GROUP BY ") + w + QStringLiteral(", ") + schluessel;
        l.Gruppierungssortierung = w + QStringLiteral(" ASC, ") + schluessel + QStringLiteral(" ASC");
    }
    // The fixed IN list sets the columns and their order, so each one appears even when no record
    // has that Zahlungsart.
    l.Pivotteil = QStringLiteral(" PIVOT Zahlungsart IN('B', 'S', 'K', 'Z', 'Gesamt')");
}

// The tables whose fields the conditions of the kind may name.
QStringList tabellenVon(int16_t art, bool direkt) {
    using namespace listenart;
    switch (art) {
    case Kontenplan: case Summensaldenliste: case Budget: case Prognose: return {QStringLiteral("Konten"), QStringLiteral("Kontenwerte")};
    case Vorlagenliste: return {QStringLiteral("Buchungsvorlagen")};
    case Journalliste: case Hochzaehlautomatik:
        return direkt ? QStringList{QStringLiteral("Journal"), QStringLiteral("Splittbuchungen")} : QStringList{QStringLiteral("Journal")};
    case Sammelbeleg: return {QStringLiteral("Sammelbeleg")};
    case Kundenliste: return {QStringLiteral("Kunden")};
    case Artikelliste: return {QStringLiteral("Artikel")};
    case Rechnungsliste: case Kassenbericht: return {QStringLiteral("Vorgang")};
    case Buchungshistorie: return {QStringLiteral("JournalHistorie")};
    default: return {};
    }
}

// The entry reaches the SQL text only as a number written anew: 0012 becomes 12, with a decimal
// point whatever the regional settings. gut tells a refusal apart, as the returned text is empty
// then.
QString zahlLiteral(const QString& wert, bool& gut) {
    const vb::Variant v(wert);
    gut = vb::IsNumeric(v);
    if (!gut) return {};
    return QString::number(vb::CDbl(v), 'g', 15);
}

}  // namespace

// An empty Wertbegrenzer makes Nummernbedingung read its input as numbers, a quote makes it
// compare text. Fields not assigned for a kind keep their former value, as Datumsfeld does for
// most kinds.
void AuswahlfelderSetzen(Listenzustand& l) {
    using namespace listenart;
    l.Wertbegrenzer = QStringLiteral("'");
    switch (l.Listenart) {
    case Kontenplan: case Summensaldenliste: case Sammelbeleg: l.VonBisFeld = l.Schluesselfeld; break;
    case Vorlagenliste: case Kundenliste: case Artikelliste:
        l.VonBisFeld = l.Schluesselfeld;
        l.Wertbegrenzer.clear();
        break;
    case Journalliste: case Hochzaehlautomatik:
        l.VonBisFeld = QStringLiteral("Belegnummer");
        l.Datumsfeld = QStringLiteral("Belegdatum");
        break;
    case Budget: case Prognose: l.VonBisFeld = QStringLiteral("KontoNr"); break;
    case Dauerbuchungen:
        l.VonBisFeld = QStringLiteral("Nr");
        l.Wertbegrenzer.clear();
        break;
    case Rechnungsliste: case Kassenbericht:
        l.VonBisFeld = QStringLiteral("KdNr");
        l.Datumsfeld = QStringLiteral("Datum");
        l.Wertbegrenzer.clear();
        break;
    default: break;
    }
}

// l.Grundabfrage must already be set. A field may be listed twice, once from its table and once
// from the base statement; the result is empty when nothing could be opened.
std::vector<dao::FeldInfo> Abfragefelder(const Listenzustand& l, const dao::Database& db, bool direktverbindung) {
    std::vector<dao::FeldInfo> felder;
    auto dazu = [&](const dao::Recordset& rs) {
        for (auto& f : FeldlisteVon(rs)) felder.push_back(std::move(f));
    };
    for (const QString& t : tabellenVon(l.Listenart, direktverbindung)) {
        try {
            dao::Database d = db;
            dao::Recordset rs = d.OpenRecordset(t, dao::dbOpenTable);
            dazu(rs);
            rs.Close();
        } catch (...) {
        }
    }
    // the computed columns of the base statement besides
    try {
        dao::Database d = db;
        dao::Recordset rs = d.OpenRecordset(LeereAbfrage(l), dao::dbOpenSnapshot, dao::dbReadOnly);
        dazu(rs);
        rs.Close();
    } catch (...) {
    }
    return felder;
}

void GruppierungNeuAufbauen(Listenzustand& l, int g, bool direktverbindung) {
    l.Filterbedingung.clear();
    SuchkriterienLoeschen(l.Suche);
    l.Gruppierungssortierung.clear();
    l.Gruppierungsstufe = int16_t(g);
    const int16_t art = l.Listenart;
    // Tested before the level, because the cash report has a grouping at level 0 as well.
    if (art == listenart::Kassenbericht) {
        kassenbericht(l, g);
    } else if (g <= 0) {
        l.Pivotteil.clear();
        l.Daten(art);
        // A journal grouping points the number range at the cost centre, so it is set back to the
        // voucher number.
        if (art == listenart::Journalliste) l.VonBisFeld = QStringLiteral("Belegnummer");
    } else if (art == listenart::Journalliste) {
        journalGruppierung(l, g, direktverbindung);
    } else if (art == listenart::Rechnungsliste) {
        rechnungsGruppierung(l, g);
    }
    if (!l.Gruppierungssortierung.isEmpty()) {
        l.ErweiterteSortierfolge = l.Gruppierungssortierung;
        l.ErweiterteSortierungAktiv = true;
    } else {
        l.ErweiterteSortierfolge.clear();
        l.ErweiterteSortierungAktiv = false;
    }
}

// Returns false only for an entry that is not a number where one is needed; meldung is then filled
// and bedingung empty. A blank entry gives true and no condition.
bool Nummernbedingung(const Listenzustand& l, const QString& eingabe, QString& bedingung, QString& meldung) {
    bedingung.clear();
    const QString text = eingabe.trimmed();
    if (text.isEmpty() || l.VonBisFeld.isEmpty()) return true;
    const bool zahl = l.Wertbegrenzer.isEmpty();
    bool gut = true;
    auto literal = [&](const QString& w) {
        if (!zahl) {
            QString t = w;
            // Quotes inside the text are doubled so that they do not end the literal.
            t.replace(u'\'', QStringLiteral("''"));
            return u'\'' + t + u'\'';
        }
        bool ok = false;
        const QString z = zahlLiteral(w, ok);
        if (!ok) gut = false;
        return z;
    };
    // The first hyphen splits the entry: 100-200 becomes BETWEEN 100 AND 200, 100- becomes >= 100
    // and -200 becomes <= 200. A leading minus is thus an open start and not a sign, and a hyphen
    // alone gives no condition.
    const qsizetype strich = text.indexOf(u'-');
    if (strich < 0) {
        bedingung = l.VonBisFeld + QStringLiteral(" = ") + literal(text);
    } else {
        const QString von = text.left(strich).trimmed();
        const QString bis = text.mid(strich + 1).trimmed();
        if (!von.isEmpty() && !bis.isEmpty())
            bedingung = l.VonBisFeld + QStringLiteral(" BETWEEN ") + literal(von) + QStringLiteral(" AND ") + literal(bis);
        else if (!von.isEmpty())
            bedingung = l.VonBisFeld + QStringLiteral(" >= ") + literal(von);
        else if (!bis.isEmpty())
            bedingung = l.VonBisFeld + QStringLiteral(" <= ") + literal(bis);
    }
    if (!gut) {
        bedingung.clear();
        meldung = QStringLiteral("Die Von-Bis-Auswahl \"") + text +
                  QStringLiteral("\" enthält keine gültige Zahl!\r\rBitte korrigieren Sie die Eingabe!");
        return false;
    }
    if (!bedingung.isEmpty()) bedingung = u'(' + bedingung + u')';
    return true;
}

QString Datumsbedingung(const Listenzustand& l, const vb::Variant& von, const vb::Variant& bis) {
    QString b;
    if (l.Datumsfeld.isEmpty()) return b;
    auto istDatum = [](const vb::Variant& v) { return !v.istNull() && !v.istEmpty() && vb::IsDate(v); };
    if (istDatum(von)) BedingungAnfuegen(b, l.Datumsfeld + QStringLiteral(" >= ") + SqlDatum(von));
    if (istDatum(bis)) BedingungAnfuegen(b, l.Datumsfeld + QStringLiteral(" <= ") + SqlDatum(bis));
    return b;
}

// index is the combo's position, where 0 or less means no restriction. y is the year the turnover
// dates are compared with.
QString Auswahlbedingung(int16_t art, int combo, int index, int y) {
    if (index < 1) return {};
    const QString jahr = QString::number(y);
    auto umsatz = [&](int i) -> QString {
        switch (i) {
        case 0: return QStringLiteral("Umsatz > 0");
        case 1: return QStringLiteral("(Umsatz = 0 OR ISNULL(Umsatz))");
        case 2: return QStringLiteral("(YEAR(LetztesUmsatzDatum) = ") + jahr + u')';
        case 3: return QStringLiteral("(YEAR(LetztesUmsatzDatum) < ") + jahr + u')';
        default: return {};
        }
    };
    switch (art) {
    case listenart::Kontenplan:
        // Position 1 stands for the first letter and 6 for the last; the limit keeps at() inside
        // the string.
        if (combo == 0 && index <= 6)
            return QStringLiteral("Konten.KontoArt = '") + QStringLiteral("BAEVMS").at(index - 1) + u'\'';
        return {};
    case listenart::Vorlagenliste:
        if (combo == 0) {
            switch (index) {
            case 1: return QStringLiteral("EA = False");
            case 2: return QStringLiteral("EA = True");
            case 3: return QStringLiteral("Dauerbuchung = True");
            default: return {};
            }
        }
        switch (index) {
        case 1: return QStringLiteral("(Brutto > 0)");
        // Adding with + keeps a null UStKonto null, so this comparison leaves it out and the next
        // case has to ask for null by itself.
        case 2: return QStringLiteral("Trim('' + UStKonto) <> ''");
        case 3: return QStringLiteral("Trim('' + UStKonto) = '' Or Isnull(UStKonto)");
        default: return {};
        }
    case listenart::Kundenliste:
        return combo == 0 ? umsatz(index - 1) : QString();
    case listenart::Artikelliste:
        if (combo != 0) return {};
        if (index == 1) return QStringLiteral("Bestand > 0");
        if (index == 2) return QStringLiteral("Bestand < 0");
        // Articles have two stock choices first, so positions 3 to 6 map to turnover cases 0 to 3;
        // customers start at 1.
        return umsatz(index - 3);
    default: return {};
    }
}

// The first character of the stored text is the flag, 1 for active, and the rest the sort order:
// 1Nr ASC switches on sorting by Nr ASC. An empty text changes nothing and succeeds; a refused one
// returns false and leaves l as it was.
bool GespeicherteSortierungUebernehmen(Listenzustand& l, const QString& gespeichert,
                                       const std::vector<dao::FeldInfo>& felder) {
    if (gespeichert.isEmpty()) return true;
    const QString sortierung = gespeichert.mid(1);
    bool gut = sortierung.trimmed().isEmpty();
    if (!gut && !felder.empty()) {
        try {
            gut = dao::jet::SortierungPruefen(sortierung, felder);
        } catch (...) {
            gut = false;
        }
    }
    if (!gut) return false;
    l.ErweiterteSortierungAktiv = gespeichert.startsWith(u'1');
    l.ErweiterteSortierfolge = sortierung;
    return true;
}

// Writes the statement to l.Gesamtabfrage and returns only messages and flags. Refused search,
// filter or template texts are dropped with a message, and the statement is built without them.
Abfrageergebnis ListenabfrageBilden(Listenzustand& l, const Auswahlstand& p, const std::vector<dao::FeldInfo>& felder) {
    using namespace listenart;
    Abfrageergebnis e;
    const int16_t art = l.Listenart;

    // the month range; 911 keeps its period code
    if (art == Sammelbeleg) {
        // A negative combo position becomes 0. Both months carry the same code, which is what
        // SammelbelegPeriode expects.
        l.VonMonat = l.BisMonat = int16_t(std::max(0, p.combo0));
        l.Gruppierungssortierung = QStringLiteral("Ausgangskonto ASC, Gegenkonto ASC");
    } else {
        l.VonMonat = int16_t(p.combo0 + 1);
        l.BisMonat = int16_t(p.combo1 + 1);
    }

    if (art == Summensaldenliste) {
        l.Grundbedingung = QStringLiteral("(Kontenwerte.Buchungsjahr = ") + QString::number(l.Listenjahr) + u')';
        // An account stays when at least one of Vorsaldo, Soll and Haben over the chosen months
        // differs from 0.
        if (p.ohneNullkonten) {
            auto s = [&](const char* x) { return KontenlisteSummenSql(l.VonMonat, l.BisMonat, 1, u8(x)); };
            l.Grundbedingung += QStringLiteral(" AND (") + s("Vorsaldo") + QStringLiteral(" <> 0 OR ") + s("Soll") +
                                QStringLiteral(" <> 0 OR ") + s("Haben") + QStringLiteral(" <> 0)");
        }
        l.Grundabfrage = KontenlisteSql(l.VonMonat, l.BisMonat, true, art);
    }
    if (art == Buchungshistorie) {
        l.Grundbedingung = QStringLiteral("(YEAR(Belegdatum) = ") + QString::number(l.Listenjahr) + u')';
        QString sortierung;
        // Position 0 or none selects entries with a LfdNr, any other those with a LfdNrLöschung;
        // each brings its own order and names, replacing those set before.
        if (p.combo0 <= 0) {
            l.Grundbedingung += QStringLiteral(" AND (LfdNr >0)");
            sortierung = QStringLiteral("LfdNr ASC, LfdNrHistorie DESC");
            l.Listenname = u8("JournalHistorieÄnderungen");
            l.Druckname = u8("HistorieJournalÄnderungen");
        } else {
            l.Grundbedingung += u8(" AND (LfdNrLöschung >0)");
            sortierung = u8("LfdNrLöschung ASC, LfdNrHistorie DESC");
            l.Listenname = u8("JournalHistorieLöschungen");
            l.Druckname = u8("HistorieJournalLöschungen");
        }
        l.Sortierrichtung = QStringLiteral("DESC");
        l.ErweiterteSortierungAktiv = true;
        l.ErweiterteSortierfolge = sortierung;
        l.Grundabfrage = JournalSql(7001, QString(), false);
    }
    // Begins again from the base condition, so conditions do not pile up when the statement is
    // built repeatedly.
    l.Auswahlbedingung = l.Grundbedingung;

    if (art == Journalliste || art == Hochzaehlautomatik) {
        if (l.ErweiterteSortierfolge.isEmpty()) l.ErweiterteSortierfolge = l.Journalsortierung;
        if (l.Sortierfeld.isEmpty() && !l.ErweiterteSortierungAktiv) l.ErweiterteSortierungAktiv = true;
    } else if (art == Sammelbeleg) {
        l.ErweiterteSortierfolge = l.Gruppierungssortierung;
        l.ErweiterteSortierungAktiv = true;
    }

    // Conditions from outside the program's code: each one expression over the list's fields.
    QString grund;
    if (!pruefen(l.Suche.suchsql, felder, &grund)) {
        e.meldung = QStringLiteral("Die Suchbedingung wird nicht ausgeführt, sie ist keine einfache Bedingung über "
                                   "die Felder der Liste!");
        l.Suche.suchsql.clear();
    }
    if (!l.Suche.suchsql.isEmpty()) BedingungAnfuegen(l.Auswahlbedingung, l.Suche.suchsql);
    if (!pruefen(l.Filterbedingung, felder, &grund)) {
        if (e.meldung.isEmpty())
            e.meldung = QStringLiteral("Die Filterbedingung wird nicht ausgeführt, sie ist keine einfache Bedingung "
                                       "über die Felder der Liste!");
        l.Filterbedingung.clear();
    }
    // bracketed again: a filter text from outside must not reach past its own brackets
    BedingungAnfuegen(l.Auswahlbedingung, l.Filterbedingung);
    if (!p.suchvorlage.trimmed().isEmpty()) {
        if (pruefen(p.suchvorlage, felder, &grund)) {
            BedingungAnfuegen(l.Auswahlbedingung, p.suchvorlage);
        } else {
            e.suchvorlageAbgewiesen = true;
            e.meldung = QStringLiteral("Die gespeicherte Suchanfrage wird nicht ausgeführt, sie ist keine einfache "
                                       "Bedingung über die Felder der Liste!") +
                        (grund.isEmpty() ? QString() : QStringLiteral("\r\r") + grund);
        }
    }
    const bool bereit = l.FensterBereit;
    // Before the window is ready the combos count whether visible or not; afterwards only a
    // visible one restricts the list.
    if (!bereit || p.combo0Sichtbar) BedingungAnfuegen(l.Auswahlbedingung, Auswahlbedingung(art, 0, p.combo0, p.heuteJahr));
    if (!bereit || p.combo1Sichtbar) BedingungAnfuegen(l.Auswahlbedingung, Auswahlbedingung(art, 1, p.combo1, p.heuteJahr));

    if (p.nrVonBisAktiv) {
        QString nr, meldung;
        if (!Nummernbedingung(l, p.nrVonBis, nr, meldung)) {
            // Building goes on after a bad number entry: nr is empty, so the statement carries no
            // number range, and ok tells the caller.
            e.ok = false;
            e.meldung = meldung;
        }
        rohAnfuegen(l.Auswahlbedingung, nr);
    }
    const QString datum = Datumsbedingung(l, p.vonDatum, p.bisDatum);
    if (!datum.isEmpty()) rohAnfuegen(l.Auswahlbedingung, datum);

    // Jet expects the clauses in this order, with PIVOT after ORDER BY; each stored part brings
    // its own leading space.
    QString sql = l.Grundabfrage;
    if (!l.Auswahlbedingung.isEmpty()) sql += QStringLiteral(" WHERE ") + l.Auswahlbedingung;
    if (!l.Gruppierung.isEmpty()) sql += l.Gruppierung;
    QString ordnung;
    if (!l.ErweiterteSortierfolge.isEmpty() && l.ErweiterteSortierungAktiv) ordnung = l.ErweiterteSortierfolge;
    else if (!l.Sortierfeld.isEmpty()) ordnung = l.Sortierfeld + u' ' + l.Sortierrichtung;
    if (!ordnung.isEmpty()) sql += QStringLiteral(" ORDER BY ") + ordnung;
    if (!l.Pivotteil.isEmpty()) sql += l.Pivotteil;
    l.Gesamtabfrage = sql;
    return e;
}

// The condition is never true, so the statement yields columns without rows. Grouping and pivot
// are kept because they shape those columns.
QString LeereAbfrage(const Listenzustand& l) {
    return l.Grundabfrage + QStringLiteral(" WHERE (1 = 0)") + l.Gruppierung + l.Pivotteil;
}

// Codes 13 to 16 are quarters and override bis: 14 gives 3 * 2 - 2 = 4 to 6. Any other von outside
// 1 to 12 gives the whole year. A bis out of range becomes 12, and a von after bis is pulled down
// to it, so 9 to 3 becomes 3 to 3.
void MonatsbereichNormalisieren(int16_t& von, int16_t& bis) {
    if (bis < 1 || bis > 12) bis = 12;
    if (von >= 13 && von <= 16) {
        von = int16_t(3 * (von - 12) - 2);
        bis = int16_t(von + 2);
    } else if (von < 1 || von > 12) {
        von = 1;
        bis = 12;
    }
    if (von > bis) von = bis;
}

// Only a pair of equal codes from 0 to 16 is passed on: 14 and 14 give 14, while 3 and 5 differ
// and give 0.
int SammelbelegPeriode(int16_t von, int16_t bis) {
    if (von == bis && von >= 0 && von <= 16) return von;
    return 0;
}
