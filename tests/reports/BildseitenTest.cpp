/*
 * Prints the journal, the trial balance and the invoice from made-up rows to PDF and checks what
 * the finished pages say and where words stand on them. A test builds its rows as pairs of name
 * and value and hands them to drucken, which takes the print job from the first definition to the
 * closed table and returns the text page by page. wortHoehe and betraege turn a page back into
 * positions and numbers, while bild leaves pictures for the eye and checks nothing. The job and
 * the folder dir come from the fixture Druckjob; one test prints several reports on the same job,
 * so drucken defines its fields and variables anew each time.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "platform/report/Druckhilfen.h"
#include "platform/report/Projektdatei.h"

using namespace report;
using druckhilfen::U;

namespace {

// Ends in a slash, so callers append the bare name of the project file.
QString programmordner() { return QStringLiteral(TALDRIN_BINARY_DIR) + QStringLiteral("/app/"); }

using Werte = std::vector<std::pair<const char*, QString>>;

// The type of a variable follows from its name alone, and the value stays a string. "Datum"
// anywhere or "datum" at the end makes a date, so "Lieferdatum" with 45660 prints as 03.01.2025.
// Certain endings and prefixes make a number, the rest is text. A new variable whose name fits
// none of the patterns is therefore handed over as text, even if it holds digits.
void variablen(int32_t job, const Werte& w) {
    for (const auto& [n, v] : w) {
        const QString name = U(n);
        uint32_t t = TypText;
        if (name.contains(U("Datum")) || name.endsWith(U("datum"))) t = TypDatum;
        else if (name.endsWith(U("Stellen")) || name.endsWith(U("Jahr")) || name.endsWith(U("Seite")) || name.startsWith(U("Kontoblatt.")) ||
                 name.startsWith(U("Rechnung.USt")))
            t = TypZahl;
        // Stands apart from the chain above so that it has the last word: the type boolean
        // replaces whatever the name gave before. The values are "T" and "F".
        if (name.endsWith(U("AusgabeBeginn")) || name.endsWith(U("AusgabeEnde")) || name == U("Rechenart")) t = TypBoolesch;
        VariableDefinieren(job, name, v, t);
    }
}

// The client's variables, the same for each report here. Dates are day numbers: 45667 is
// 10.01.2025, which the invoice test looks for as its Rechnungsdatum.
const Werte mandant = {{"Mandant.Suchname", U("Müller Gartenbau")},
                       {"Mandant.Adresse1", U("Müller Gartenbau GmbH")}, {"Mandant.Adresse2", U("Lindenweg 4")},
                       {"Mandant.Adresse3", U("79098 Freiburg")}, {"Mandant.Adresse4", U("")}, {"Mandant.Adresse5", U("")},
                       {"Mandant.SteuerNr", U("06/123/45678")},
                       {"Mandant.Kopfzeile1", U("Lindenweg 4 · 79098 Freiburg")},
                       {"Mandant.Kopfzeile2", U("Telefon 0761 123456")},
                       {"Mandant.Absenderzeile", U("Müller Gartenbau · Lindenweg 4 · 79098 Freiburg")},
                       {"Mandant.Fusszeile1", U("Sparkasse Freiburg · IBAN DE12 6805 0101 0000 1234 56")},
                       {"Mandant.Fusszeile2", U("")}, {"Mandant.Fusszeile3", U("")}, {"Mandant.NettoText", U("Nettobetrag")}, {"Mandant.UStText", U("zzgl. 19 % USt")},
                       {"Mandant.BruttoText", U("Rechnungsbetrag")},
                       {"Allgemeines.AusgabeReportDatum", U("45667")}, {"Allgemeines.AusgabeWährungStellen", U("2")}};

// Prints a project with fixture rows; each row a list of field values.
QStringList drucken(int32_t job, const QString& datei, const QString& pdf, const Werte& vars,
                    const std::vector<Werte>& zeilen, const char* endeVariable = nullptr) {
    // The variables of the client come first and those of the report second, so a name in both
    // lists ends with the report's value.
    FelderBeginnen(job);
    VariablenBeginnen(job);
    variablen(job, mandant);
    variablen(job, vars);
    auto felder = [&](const Werte& z) {
        for (const auto& [n, v] : z) {
            const QString name = U(n);
            // Account and document numbers look like numbers but have to go in as text, otherwise
            // they would be open to number formatting. What matches neither this list nor the
            // ending "datum" counts as a number, amounts and quantities among them.
            const bool text = name.contains(U("Text")) || name.contains(U("Kto")) || name.contains(U("Konto-Nr")) ||
                              name.endsWith(U("Bezeichnung")) || name.endsWith(U("nummer")) || name.endsWith(U("ArtikelNr")) ||
                              name.endsWith(U("einheit"));
            FeldDefinieren(job, name, v, name.endsWith(U("datum")) ? TypDatum : text ? TypText : TypZahl);
        }
    };
    // The first row is defined before the print starts, so that the field names are known when the
    // project is opened. This needs at least one row: front() on an empty vector is undefined.
    felder(zeilen.front());
    EXPECT_EQ(DruckBeginnen(job, 2, datei, 0x800, 0, nullptr, U("Reportausgabe")), 0) << LetzterFehler(job).toStdString();
    druckhilfen::pdfZiel(job, pdf);
    // The running sums start at zero for this print, as the job may have printed another report
    // before.
    SummenvariableSetzen(job, U("@Summe01"), U("0"));
    SummenvariableSetzen(job, U("@Summe02"), U("0"));
    // Repeats as long as the engine reports a full page, so the loop ends on the page where the
    // rows can begin.
    while (Drucken(job) == DruckSeiteVoll) {}
    // Derives the partner's name: "Rechnung.AusgabeEnde" becomes "Rechnung.AusgabeBeginn". It goes
    // to "F" only after the first page has been opened, so that page still sees the "T" the caller
    // passed in.
    if (endeVariable) VariableDefinieren(job, U(endeVariable).replace(U("Ende"), U("Beginn")), U("F"), TypBoolesch);
    for (size_t i = 0; i < zeilen.size(); ++i) {
        felder(zeilen[i]);
        // A full page means the row has not been printed yet: Drucken opens the next page and the
        // same row is tried again. Without the retry the row at each page break would be lost.
        int32_t e;
        while ((e = ZeileDrucken(job)) == DruckSeiteVoll) Drucken(job);
        EXPECT_EQ(e, 0) << LetzterFehler(job).toStdString();
        // Set after the last row and before the table is closed, so that what is printed from then
        // on, such as the closing block, sees the end flag as true while the rows saw it as false.
        if (endeVariable && i + 1 == zeilen.size()) VariableDefinieren(job, U(endeVariable), U("T"), TypBoolesch);
    }
    // Closing the table can itself fill pages, hence the loop.
    while (TabelleAbschliessen(job) == DruckSeiteVoll) {}
    EXPECT_EQ(DruckBeenden(job, 0), 0) << LetzterFehler(job).toStdString();
    // An empty list proves that the project asked for no name the fixture failed to define; a
    // misspelt or forgotten variable shows up here.
    EXPECT_EQ(UnbekannteNamen(job), QStringList());
    return druckhilfen::pdfSeiten(pdf);
}

// Page 1 as a picture next to the PDF, for a look at the house style.
void bild(const QString& pdf, const QString& name, int seite = 1) {
    // The picture goes to the build directory as name plus ".png". The option -singlefile keeps
    // pdftoppm from adding a page number, and 60 dpi is enough for a look at the layout.
    const QString s = QString::number(seite);
    druckhilfen::werkzeug(U("pdftoppm"), {U("-png"), U("-r"), U("60"), U("-f"), s, U("-l"), s, U("-singlefile"), pdf,
                                           QStringLiteral(TALDRIN_BINARY_DIR) + U("/") + name});
}

using Bildseiten = druckhilfen::Druckjob;

TEST_F(Bildseiten, JournalSaldenlisteUndRechnungMitEchtenZeilen) {
    // Sixty entries are enough to force a page break, which the carried sum needs. The first
    // amount has four digits before the point, so that the check for "1.234,56" covers the
    // thousands separator as well as the decimal comma.
    std::vector<Werte> journal;
    for (int i = 1; i <= 60; ++i)
        journal.push_back({{"Belegdatum", QString::number(45292 + i)}, {"Belegnummer", QString::number(100 + i)},
                           {"BuchungText", U("Wareneinkauf Saatgut ") + QString::number(i)}, {"SollKto", U("3400")},
                           {"HabenKto", U("1000")}, {"UmsatzsteuerKto", U("1576")},
                           {"Sollbetrag", i == 1 ? U("1234.56") : QString::number(i * 10) + U(".50")}, {"Habenbetrag", U("0")},
                           {"KostenstellenNr", U("1")}});
    const QString jpdf = dir.filePath("journal.pdf");
    const QStringList j = drucken(job, programmordner() + "Journal1.LST", jpdf,
                                  {{"Allgemeines.AusgabeZeitraum", U("Januar bis März 2025")}}, journal);
    // A fatal check, because j[1] below would reach past the end of a list with one page.
    ASSERT_GE(j.size(), 2);
    EXPECT_TRUE(j[0].contains(U("Journal")));
    EXPECT_TRUE(j[0].contains(U("1.234,56")));
    EXPECT_TRUE(j[0].contains(U("Summe Seite 1")));
    EXPECT_TRUE(j[1].contains(U("Übertrag")));
    EXPECT_TRUE(j.back().contains(U("Gesamtsumme")));
    bild(jpdf, U("journal"));

    std::vector<Werte> konten;
    const char* namen[] = {"Kasse", "Bank", "Forderungen", "Vorsteuer", "Wareneingang", "Miete", "Erlöse 19 %", "Umsatzsteuer"};
    // Eight accounts from 1000 to 5200 in steps of 600, few enough to stay on one page.
    for (int i = 0; i < 8; ++i)
        konten.push_back({{"Konto-Nr", QString::number(1000 + i * 600)}, {"Bezeichnung", U(namen[i])},
                          {"Vorsaldo", i == 0 ? U("1234.56") : U("100")}, {"Soll", QString::number(500 * (i + 1))},
                          {"Haben", QString::number(300 * i)}, {"Endsaldo", QString::number(200 * i + 100)}});
    const QString spdf = dir.filePath("susa.pdf");
    const QStringList s = drucken(job, programmordner() + "SuSa1.LST", spdf,
                                  {{"Allgemeines.AusgabeJahr", U("2025")}, {"Allgemeines.AusgabeVonMonatText", U("Januar")},
                                   {"Allgemeines.AusgabeBisMonatText", U("Dezember")}},
                                  konten);
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(s[0].contains(U("Summen- und Saldenliste")));
    EXPECT_TRUE(s[0].contains(U("1.234,56")));
    EXPECT_TRUE(s[0].contains(U("Januar bis Dezember 2025")));
    bild(spdf, U("saldenliste"));

    std::vector<Werte> zeilen;
    // Forty equal lines: net 1234.56 each, gross 1469.13, so the tax per line is 234.57. Times
    // forty this gives the 49382.40 and 9382.80 handed over as the tax variables below; whoever
    // changes a price or the count has to change those too.
    for (int i = 1; i <= 40; ++i)
        zeilen.push_back({{"Vorgangszeilen.Zeile", QString::number(i)}, {"Vorgangszeilen.ArtikelNr", U("A-") + QString::number(i)},
                          {"Vorgangszeilen.Text", U("Rosenstock, veredelt")}, {"Vorgangszeilen.Menge", U("2")},
                          {"Vorgangszeilen.Mengeneinheit", U("Stück")}, {"Vorgangszeilen.EinzelpreisNetto", U("617.28")}, {"Vorgangszeilen.EinzelpreisBrutto", U("734.57")},
                          {"Vorgangszeilen.GesamtpreisNetto", U("1234.56")}, {"Vorgangszeilen.GesamtpreisBrutto", U("1469.13")}});
    const QString rpdf = dir.filePath("rechnung.pdf");
    const QStringList r = drucken(job, programmordner() + "RG1.LST", rpdf,
                                  {{"Adresse1", U("Gärtnerei Weber")}, {"Adresse2", U("Hauptstraße 7")},
                                   {"Adresse3", U("79100 Freiburg")}, {"Adresse4", U("")}, {"Adresse5", U("")}, {"RgNrText", U("2025-017")}, {"Datum", U("45667")}, {"Lieferdatum", U("45660")}, {"Rechenart", U("T")},
                                   {"KdNr", U("1042")}, {"Betreff", U("Pflanzenlieferung Frühjahr")},
                                   {"Rechnung.AusgabeBeginn", U("T")}, {"Rechnung.AusgabeEnde", U("F")},
                                   {"Rechnung.UStSätze", U("1")}, {"Rechnung.USt1Satz", U("19")},
                                   {"Rechnung.USt1Netto", U("49382.40")}, {"Rechnung.USt1Betrag", U("9382.80")},
                                   {"Rechnung.USt2Satz", U("0")}, {"Rechnung.USt2Netto", U("0")}, {"Rechnung.USt2Betrag", U("0")},
                                   {"Rechnung.USt3Satz", U("0")}, {"Rechnung.USt3Netto", U("0")}, {"Rechnung.USt3Betrag", U("0")},
                                   {"Rechnung.USt4Satz", U("0")}, {"Rechnung.USt4Netto", U("0")}, {"Rechnung.USt4Betrag", U("0")}},
                                  zeilen, "Rechnung.AusgabeEnde");
    ASSERT_GE(r.size(), 2);
    EXPECT_TRUE(r[0].contains(U("Rechnung Nr. 2025-017")));
    // The sender by the client data, the kept delivery date.
    for (const char* teil : {"Müller Gartenbau GmbH", "Lindenweg 4, 79098 Freiburg", "Steuernummer: 06/123/45678",
                             "Rechnungsdatum: 10.01.2025", "Leistungsdatum: 03.01.2025"})
        EXPECT_TRUE(r[0].contains(U(teil))) << teil << "\n" << r[0].toStdString();
    // Both sides of the first page break carry the sum: the page that ends and the one that
    // follows.
    EXPECT_TRUE(r[0].contains(U("Übertrag")));
    EXPECT_TRUE(r[1].contains(U("Übertrag")));
    EXPECT_TRUE(r.back().contains(U("49.382,40")));  // 40 lines of 1.234,56
    // simplified() folds the runs of blanks between the columns into one, so the check does not
    // depend on the spacing in the extracted text.
    EXPECT_TRUE(r.back().simplified().contains(U("USt 19 % auf 49.382,40 9.382,80"))) << r.back().toStdString();
    // Looks only at what follows the first "Rechnungsbetrag" on the last page: once the invoice is
    // totalled, no carried sum may come after it.
    EXPECT_FALSE(r.back().section(U("Rechnungsbetrag"), 1).contains(U("Übertrag")));
    bild(rpdf, U("rechnung"));
    bild(rpdf, U("rechnung-letzte"), int(r.size()));
}

// Where a word stands on a page of a PDF: the top of its first occurrence
// after the word davor (empty: any), and the page's height; -1 when missing.
std::pair<double, double> wortHoehe(const QString& pdf, int seite, const QString& wort, const QString& davor = {}) {
    const QString s = QString::number(seite);
    // With -bbox pdftotext lists each word with its box, measured in points from the top of the
    // page. A larger value therefore means further down.
    const QString html = druckhilfen::werkzeug(U("pdftotext"), {U("-bbox"), U("-f"), s, U("-l"), s, pdf, U("-")});
    const QRegularExpression seiteRe(U("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const QRegularExpression wortRe(U("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    const double hoehe = seiteRe.match(html).captured(2).toDouble();
    QString vorher;
    for (auto it = wortRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // davor is compared with the word listed directly before, which tells "Summe Seite" in the
        // footer from another "Seite" on the page.
        if (m.captured(2) == wort && (davor.isEmpty() || vorher == davor)) return {m.captured(1).toDouble(), hoehe};
        vorher = m.captured(2);
    }
    return {-1, hoehe};
}

// The amounts of the line of a page that starts with anfang, as numbers.
std::vector<double> betraege(const QString& seite, const QString& anfang) {
    // Takes the first line that fits and gives an empty vector when there is none, so callers
    // check the size before they index.
    for (const QString& z : seite.split(u'\n')) {
        const QString t = z.simplified();
        if (!t.startsWith(anfang)) continue;
        std::vector<double> r;
        for (const QString& w : t.mid(anfang.size()).split(u' ', Qt::SkipEmptyParts)) {
            if (w == u"S" || w == u"H") continue;  // the balance's side, printed as the windows show it
            // From German to C notation: "1.234,56" loses the point and becomes 1234.56. With S
            // and H skipped, the side of a balance is not in the result.
            r.push_back(QString(w).remove(u'.').replace(u',', u'.').toDouble());
        }
        return r;
    }
    return {};
}

// The page footer of the shipped trial balance stands at the foot of every
// page, the last one too, below the grand total that follows the last
// account; the last page's sum covers that page's accounts only.
TEST_F(Bildseiten, SeitenfussAmFussAuchAufDerLetztenSeite) {
    // One run that fits on a single page and one that breaks, so the last page is tested both as
    // the only page and as a second one.
    for (const int anzahl : {8, 90}) {
        std::vector<Werte> konten;
        // The closing balance is 100 + debit - 5, hence the 95. Whole amounts keep the sums exact
        // in a double, which the comparisons with EXPECT_EQ below rely on.
        for (int i = 0; i < anzahl; ++i)
            konten.push_back({{"Konto-Nr", QString::number(1000 + i)}, {"Bezeichnung", U("Konto ") + QString::number(i)},
                              {"Vorsaldo", U("100")}, {"Soll", QString::number(10 * (i + 1))}, {"Haben", U("5")},
                              {"Endsaldo", QString::number(10 * (i + 1) + 95)}});
        const QString pdf = dir.filePath(QStringLiteral("susa%1.pdf").arg(anzahl));
        const QStringList s = drucken(job, programmordner() + "SuSa1.LST", pdf,
                                      {{"Allgemeines.AusgabeJahr", U("2025")}, {"Allgemeines.AusgabeVonMonatText", U("Januar")},
                                       {"Allgemeines.AusgabeBisMonatText", U("Dezember")}},
                                      konten);
        ASSERT_EQ(s.size(), anzahl > 8 ? 2 : 1) << anzahl;
        double seitensummen = 0;
        for (int n = 1; n <= int(s.size()); ++n) {
            const QString seite = QString::number(n);
            const auto [fuss, hoehe] = wortHoehe(pdf, n, U("Seite"), U("Summe"));
            ASSERT_GT(fuss, 0) << anzahl << " Seite " << n;
            // The lowest fifth of the page counts as its foot.
            EXPECT_GT(fuss, hoehe * 0.8) << anzahl << " Seite " << n;
            // Four amounts are expected: opening balance, debit, credit and closing balance. Index
            // 1 is the debit, the only column that differs from account to account in a way that
            // shows a missing or doubled row.
            const std::vector<double> summe = betraege(s[n - 1], U("Summe Seite ") + seite);
            ASSERT_EQ(summe.size(), 4u) << s[n - 1].toStdString();
            seitensummen += summe[1];
        }
        const double gesamt = wortHoehe(pdf, int(s.size()), U("Gesamtsumme")).first;
        // The last account's row reads "1007 Konto 7" for eight accounts, so the word "Konto"
        // right after that number marks its height.
        const double letzteZeile = wortHoehe(pdf, int(s.size()), U("Konto"), QString::number(1000 + anzahl - 1)).first;
        ASSERT_GT(gesamt, 0);
        EXPECT_GT(gesamt, letzteZeile);
        EXPECT_LT(gesamt, wortHoehe(pdf, int(s.size()), U("Seite"), U("Summe")).first);
        // The pages' sums add up to the grand total: none counts a row twice.
        EXPECT_EQ(seitensummen, 10.0 * anzahl * (anzahl + 1) / 2);
        EXPECT_EQ(betraege(s.back(), U("Gesamtsumme")).at(1), seitensummen);
        bild(pdf, QStringLiteral("saldenliste-fuss%1").arg(anzahl), int(s.size()));
    }
}

}  // namespace
