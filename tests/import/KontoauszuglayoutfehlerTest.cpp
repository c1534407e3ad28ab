// Broken files in every delimited layout: values that are no date or no
// amount, headers missing or in line 1, cut files, fields too many or too
// few, quotes, and files of another layout.

#include <map>

#include "Auszugsdateien.h"

using namespace auszugtest;

namespace {

// Which missing value makes a layout drop the row instead of keeping it with blanks. With Datum a
// row without a valid date is dropped, with Betrag a row whose amount is empty or 0,00. An amount
// that is there but unreadable, such as "abc", drops nothing: that row is kept and marked in every
// layout.
enum class Abwurf { Keiner, Datum, Betrag };

// How a layout's file is built: the lines before its header (two for the
// layouts that look for it, none where it is the first line), the header,
// and a data line from date, amount and text, whose booking text is the text.
struct Bau {
    // The number handed to Lesen. The table runs from 0 to 13 and has no entry for 6.
    int format;
    QByteArray vor;
    // Without a line end; datei() appends it, and tests that build the file by hand must do so
    // too.
    QByteArray kopf;
    // A plain function pointer, so the lambdas in the table cannot capture anything. The values
    // are inserted unescaped, which lets a test smuggle separators and quotes into a field. The
    // result has no line end.
    QByteArray (*zeile)(const QByteArray& d, const QByteArray& b, const QByteArray& t);
    Abwurf abwurf;
};

// The table is built on the first call and lives until the program ends, so references to its
// entries stay valid in all tests. A new layout added here runs through every test that loops over
// the table, and needs its own deviations in the tables of those tests.
const std::vector<Bau>& Bauplaene() {
    static const std::vector<Bau> b = {
        {0, "",
         "\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";\"Beguenstigter/Zahlungspflichtiger\";"
         "\"Kontonummer\";\"BLZ\";\"Betrag\";\"Waehrung\";\"Info\"",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             // The amount has to be the eighth field: this layout checks that position, as the
             // report "Feld 8 der Zeile 1 ist nicht "Betrag"" shows. The date goes into both date
             // fields, so a bad date is bad in both.
             return "\"" + d + "\";\"" + d + "\";\"POST\";\"" + t + "\";\"\";\"1\";\"2\";\"" + b + "\";\"EUR\";\"x\"";
         },
         Abwurf::Keiner},
        {1, "Postbank\r\nKonto\t1\r\n", "Buchungsdatum\tWertstellung\tUmsatzart\tVerwendung\tName\tKonto\tBetrag\tSaldo",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             // Tabs and no quotes. The two empty fields are name and account, which keeps the
             // amount in seventh place under "Betrag"; one tab less would put it under "Konto".
             return d + "\t" + d + "\tArt\t" + t + "\t\t\t" + b + "\t0,00";
         },
         Abwurf::Keiner},
        {2, "", "Buchungstag;Wertstellungstag;Betrag;Buchungstext;VWZ1",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             // The amount comes third and the text fifth, so a record cut in its third field loses
             // the amount and has no text yet.
             return "\"" + d + "\";\"" + d + "\";\"" + b + "\";\"Art\";\"" + t + "\"";
         },
         Abwurf::Betrag},
        {3, "", "BUDAT;VALDAT;BETRAG;ZWECK1",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             return "\"" + d + "\";\"" + d + "\";\"" + b + "\";\"" + t + "\"";
         },
         Abwurf::Keiner},
        {4, "", "Buchungsdatum;Wertstellungsdatum;Verwendungszweck;Betrag",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             return "\"" + d + "\";\"" + d + "\";\"" + t + "\";\"" + b + "\"";
         },
         Abwurf::Keiner},
        {5, "", "Buchungsdatum;Valuta;Verwendungszweck 1;Betrag",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             return "\"" + d + "\";\"" + d + "\";\"" + t + "\";\"" + b + "\"";
         },
         Abwurf::Datum},
        {7, "Umsätze Girokonto\r\n\r\n",
         "\"Buchungsdatum\";\"Wertstellung\";\"Umsatzart\";\"Buchungsdetails\";\"Auftraggeber\";\"Empfänger\";\"Betrag\";"
         "\"Saldo\"",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             // Auftraggeber and Empfänger stay empty, so the row's text is the booking text alone
             // and the expected rows can be the same for all layouts.
             return "\"" + d + "\";\"" + d + "\";\"Art\";\"" + t + "\";\"\";\"\";\"" + b + "\";\"0,00\"";
         },
         Abwurf::Keiner},
        {8, "Netbank\r\nKonto 1\r\n", "\"Buchungstag\";\"Wertstellung\";\"Verwendungszweck\";\"Umsatz\";\"Währung\"",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             return "\"" + d + "\";\"" + d + "\";\"" + t + "\";\"" + b + "\";\"EUR\"";
         },
         Abwurf::Keiner},
        {9, ";\r\n\"Umsätze Girokonto\";\r\n",
         "\"Buchungstag\";\"Wertstellung (Valuta)\";\"Vorgang\";\"Buchungstext\";\"Umsatz in EUR\";",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             // Header and data line both end in a semicolon, which counts as one more, empty
             // field: five names give the six fields that the report on surplus fields mentions.
             return "\"" + d + "\";\"" + d + "\";\"Art\";\"" + t + "\";\"" + b + "\";";
         },
         Abwurf::Keiner},
        {10, "Umsatzanzeige\r\n;\r\n",
         "\"Buchung\";\"Valuta\";\"Auftraggeber/Empfänger\";\"Buchungstext\";\"Verwendungszweck\";\"Betrag\";\"Währung\"",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             return "\"" + d + "\";\"" + d + "\";\"\";\"\";\"" + t + "\";\"" + b + "\";\"EUR\"";
         },
         Abwurf::Keiner},
        {11, "", "Datum;Beschreibung;Wert",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             // There is a single date here and the text is the second field. A line that starts
             // with two dates therefore shows the second one as its text.
             return "\"" + d + "\";\"" + t + "\";\"" + b + "\"";
         },
         Abwurf::Datum},
        {12, "\"Kontonummer:\";\"DE12\";\r\n\r\n",
         "\"Buchungstag\";\"Wertstellung\";\"Buchungstext\";\"Auftraggeber / Begünstigter\";\"Verwendungszweck\";"
         "\"Kontonummer\";\"BLZ\";\"Betrag (EUR)\";\"Gläubiger-ID\";",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             // The closing semicolon matches the one at the end of the header, so both have ten
             // fields, the last one empty.
             return "\"" + d + "\";\"" + d + "\";\"Art\";\"\";\"" + t + "\";\"1\";\"2\";\"" + b + "\";\"\";";
         },
         Abwurf::Betrag},
        {13, "", "Buchungstag;Wertstellungstag;Betrag;Buchungstext;VWZ1",
         [](const QByteArray& d, const QByteArray& b, const QByteArray& t) {
             return "\"" + d + "\";\"" + d + "\";\"" + b + "\";\"Art\";\"" + t + "\"";
         },
         Abwurf::Betrag},
    };
    return b;
}

bool kopfErsteZeile(const Bau& b) { return b.vor.isEmpty(); }

// The file line of data line n (from 1) after the header.
long datenzeile(const Bau& b, long n) { return long(b.vor.count("\r\n")) + 1 + n; }

QString mitZeilen(const Bau& b, QString t) {
    return t.replace(QStringLiteral("%1"), QString::number(datenzeile(b, 1)))
        .replace(QStringLiteral("%2"), QString::number(datenzeile(b, 2)))
        .replace(QStringLiteral("%K"), QString::number(datenzeile(b, 0)));
}

// What one reading should give. The initialisers in the tables go by position, so a new field
// belongs at the end and needs a default.
struct Erwartung {
    // One string per row, as date|text|incoming|outgoing. The sign decides the column: 1.234,56
    // gives "01.02.2020|Kauf|1234,56|" and -0,01 gives "01.02.2020|Kauf||0,01". An amount of zero
    // leaves both columns blank.
    QStringList zeilen;
    // May be shorter than the rows: pruefen() takes a missing entry for "no mark", so {} says that
    // no row is marked.
    QStringList marken;  // per row: a part of its mark, "" for none
    QString bericht;     // %1, %2: the first and second data line; %K: the header's
    bool gesperrt = false;  // the posting refuses the reading
};

// Compares a whole reading with its expectation: rows, marks, report and whether posting is
// refused. The name of the layout and of the case goes into every failure message, since the
// callers run many combinations in one test.
void pruefen(const Bau& b, const Lesung& l, const Erwartung& e, const char* was) {
    const std::string name = "Format " + std::to_string(b.format) + ": " + was;
    EXPECT_EQ(l.zeilen, e.zeilen) << name;
    // The loop below indexes the marks alongside the rows, so a different count has to stop here.
    // In a helper function the assertion leaves just the helper; the calling test goes on with its
    // next case.
    ASSERT_EQ(l.marken.size(), size_t(e.zeilen.size())) << name;
    for (qsizetype i = 0; i < l.marken.size(); ++i) {
        const QString soll = i < e.marken.size() ? mitZeilen(b, e.marken[i]) : QString();
        // An unmarked row has to be exactly unmarked, so an unforeseen mark fails the test. A
        // marked row is compared by a part of its mark, because the full wording may differ
        // between layouts.
        if (soll.isEmpty()) EXPECT_EQ(l.marken[i], QString()) << name;
        else EXPECT_TRUE(l.marken[i].contains(soll)) << name << ": " << l.marken[i].toStdString();
    }
    // The report is compared in full, unlike the marks, so a surplus or missing remark fails.
    EXPECT_EQ(l.z.Bericht.Zeile(), mitZeilen(b, e.bericht)) << name;
    EXPECT_EQ(l.z.Bericht.abbruchVerhindertBuchen, e.gesperrt) << name;
}

// Puts a file together with CRLF after every line, the last one included. Without mitKopf the
// leading lines stay, so the data lines move up by just the header's line. A file that has to end
// inside a record cannot be built with this.
QByteArray datei(const Bau& b, std::initializer_list<QByteArray> zeilen, bool mitKopf = true) {
    QByteArray d = b.vor;
    if (mitKopf) d += b.kopf + "\r\n";
    for (const QByteArray& z : zeilen) d += z + "\r\n";
    return d;
}

}  // namespace

// Puts each pair of date and amount into a file with a single data line and reads it in every
// layout. A value that cannot be used must either mark the row or drop it, according to the
// layout's Abwurf, and in both cases the report has to count it.
TEST(Kontoauszuglayoutfehler, BetraegeUndDaten) {
    struct Fall {
        const char* datum;
        const char* betrag;
        const char* zeile;  // the row when kept
        const char* marke;
        bool keinDatum;     // Fidor and Ostsächsische Sparkasse drop the row
        bool keinBetrag;    // Starmoney and DKB drop the row
        // Filled for 30.02.20 alone: format 0 is expected to give a dated row without a mark
        // there, where other layouts leave the date blank and mark the row, or drop it.
        const char* sparkasse = nullptr;  // the Sparkassen row where it differs
    };
    // keinDatum and keinBetrag say which kind of layout drops the row. 0,00 has no mark and
    // keinBetrag set: most layouts show it as a row with blank amounts, formats 2, 12 and 13 drop
    // it. 29.02.20 and 29.02.21 differ in the leap year alone, so the pair shows that the day is
    // checked against the calendar.
    const Fall faelle[] = {
        {"01.02.2020", "0,00", "01.02.2020|Kauf||", "", false, true},
        {"01.02.2020", "", "01.02.2020|Kauf||", "", false, true},
        {"01.02.2020", "1.234,56", "01.02.2020|Kauf|1234,56|", "", false, false},
        {"01.02.2020", "-0,01", "01.02.2020|Kauf||0,01", "", false, false},
        {"01.02.2020", "abc", "01.02.2020|Kauf||", "Betrag \"abc\" nicht lesbar (Zeile %1)", false, false},
        {"01.02.2020", "-12,50 €", "01.02.2020|Kauf||12,50", "", false, false},
        // the value date's 30 February is the last day of the month
        {"30.02.20", "1,00", "|Kauf|1,00|", "Datum \"30.02.20\" nicht lesbar (Zeile %1)", true, false, "01.03.2020|Kauf|1,00|"},
        {"29.02.20", "1,00", "29.02.2020|Kauf|1,00|", "", false, false},
        {"29.02.21", "1,00", "|Kauf|1,00|", "Datum \"29.02.21\" nicht lesbar", true, false},
        {"32.13.20", "1,00", "|Kauf|1,00|", "Datum \"32.13.20\" nicht lesbar", true, false},
        {"", "1,00", "|Kauf|1,00|", "Datum fehlt", true, false},
        // a day and month alone would take the current year
        {"01.02.", "1,00", "|Kauf|1,00|", "Datum \"01.02.\" ohne Jahr", true, false},
    };
    for (const Bau& b : Bauplaene())
        for (const Fall& f : faelle) {
            const Lesung l = Lesen(datei(b, {b.zeile(f.datum, f.betrag, "Kauf")}), b.format);
            const std::string was = std::string(f.datum) + " " + f.betrag;
            const char* zeile = b.format == 0 && f.sparkasse ? f.sparkasse : f.zeile;
            const bool sparkasseOhneMarke = b.format == 0 && f.sparkasse;
            // Dropping needs both sides to agree: the layout drops for this reason and the case
            // lacks this value. A bad date in format 2, which drops for the amount, is still kept
            // and marked.
            if ((b.abwurf == Abwurf::Datum && f.keinDatum) || (b.abwurf == Abwurf::Betrag && f.keinBetrag)) {
                // No rows and no marks, but the report names the dropped line, so nothing
                // disappears silently. Posting stays allowed, as gesperrt keeps its default.
                pruefen(b, l, {{}, {}, b.abwurf == Abwurf::Datum ? "0 Zeilen gelesen, 1 verworfen (ohne gültiges Datum: Zeile %1)"
                                                                 : "0 Zeilen gelesen, 1 verworfen (ohne Betrag: Zeile %1)"},
                        was.c_str());
                continue;
            }
            // Looks at the first character: an empty string means no mark. The same flag picks the
            // report, since a marked row counts both as read and as "fehlerhaft".
            const bool marke = *f.marke && !sparkasseOhneMarke;
            pruefen(b, l,
                    {{s(zeile)}, {marke ? s(f.marke) : QString()},
                     marke ? "1 Zeilen gelesen, 1 fehlerhaft" : "1 Zeilen gelesen"},
                    was.c_str());
        }
}

TEST(Kontoauszuglayoutfehler, KopfzeilenUndKopftexteInDaten) {
    for (const Bau& b : Bauplaene()) {
        const QByteArray z1 = b.zeile("01.02.2020", "1,00", "Eins"), z2 = b.zeile("02.02.2020", "2,00", "Zwei");
        // The header in the file's first line.
        pruefen(b, Lesen(b.kopf + "\r\n" + z1 + "\r\n", b.format), {{"01.02.2020|Eins|1,00|"}, {}, "1 Zeilen gelesen"},
                "Kopfzeile in Zeile 1");
        // A data line that holds the header text is data.
        QByteArray kopftext = "Wertstellung korrigiert";
        // This layout searches for "Datum<Tab>Wertstellung", so the text has to contain a real
        // tab. That splits it into two fields and pushes 3,00 from the seventh to the eighth
        // place.
        if (b.format == 1) kopftext = "Datum\tWertstellung";
        // The quotes in here close the text field and open another, so the data line really
        // contains the sequence that this layout searches for; the fields after it move one place
        // to the right.
        if (b.format == 10) kopftext = "Buchung\";\"Valuta";  // quoted as a field: "Buchung";"Valuta"
        const QByteArray mitKopftext = b.zeile("03.02.2020", "3,00", kopftext);
        const Lesung l = Lesen(datei(b, {z1, mitKopftext, z2}), b.format);
        // The rows are indexed below. Here the assertion stands in the test itself, so a failure
        // also ends the check of the remaining layouts.
        ASSERT_EQ(l.zeilen.size(), 3) << b.format << l.z.Bericht.Zeile().toStdString();
        EXPECT_EQ(l.zeilen[0], "01.02.2020|Eins|1,00|") << b.format;
        // For the middle row the date is enough, since the header text shifts the amount in
        // formats 1 and 10. What matters is that the row exists and that its neighbours are
        // unharmed.
        EXPECT_TRUE(l.zeilen[1].startsWith("03.02.2020|")) << b.format << l.zeilen[1].toStdString();
        EXPECT_EQ(l.zeilen[2], "02.02.2020|Zwei|2,00|") << b.format;
        // The header line itself once more: the rows around it stay, and
        // it is dropped or marked, never posted as a booking.
        const Lesung zweimal = Lesen(datei(b, {z1, b.kopf, z2}), b.format);
        ASSERT_GE(zweimal.zeilen.size(), 2) << b.format;
        EXPECT_EQ(zweimal.zeilen.first(), "01.02.2020|Eins|1,00|") << b.format;
        EXPECT_EQ(zweimal.zeilen.last(), "02.02.2020|Zwei|2,00|") << b.format;
        // With three rows the middle one is the repeated header and must carry a mark. With two it
        // was dropped, and the report has to have counted it.
        if (zweimal.zeilen.size() == 3) {
            EXPECT_FALSE(zweimal.marken[1].isEmpty()) << b.format;
        } else {
            EXPECT_EQ(zweimal.z.Bericht.verworfen, 1) << b.format;
        }
    }
}

// Runs in two parts: first the flags and the start of the message for every layout, then the exact
// rows and reports for eight of them.
TEST(Kontoauszuglayoutfehler, KopfzeileFehlt) {
    // The data without their header: the layouts that look for it find
    // nothing; the others take the first booking for the header and say so.
    for (const Bau& b : Bauplaene()) {
        const QByteArray z1 = b.zeile("01.02.2020", "1,00", "Eins"), z2 = b.zeile("02.02.2020", "2,00", "Zwei");
        // The leading lines stay in the file and just the header is left out, so a searching
        // layout has text to look through before it gives up.
        const Lesung l = Lesen(datei(b, {z1, z2}, false), b.format);
        EXPECT_TRUE(l.z.Bericht.kopfNichtErkannt) << b.format;
        EXPECT_TRUE(l.z.Bericht.abbruchVerhindertBuchen) << b.format;
        EXPECT_TRUE(l.z.Bericht.Zeile().contains("Kopfzeile nicht erkannt (")) << b.format << l.z.Bericht.Zeile().toStdString();
        if (!kopfErsteZeile(b)) {
            EXPECT_EQ(l.zeilen.size(), 0) << b.format;
        }
    }
    struct Fall {
        int format;
        Erwartung e;
    };
    // The first booking is used up as the header, so at most the second one becomes a row. Format
    // 0 reads by position and gets it right, yet posting is refused. Formats 3 and 4 find their
    // columns by name, so nothing is filled and the row is marked. Formats 11 and 2 lose the same
    // values but drop the row. Formats 7, 1 and 10 never start reading.
    const Fall faelle[] = {
        {0, {{"02.02.2020|Zwei|2,00|"}, {}, "1 Zeilen gelesen; Kopfzeile nicht erkannt (Feld 8 der Zeile 1 ist nicht \"Betrag\")", true}},
        {3, {{"|||"}, {"Datum fehlt"}, "1 Zeilen gelesen, 1 fehlerhaft; Kopfzeile nicht erkannt (Zeile 1 nennt nicht BETRAG und BUDAT, DATUM oder VALDAT)", true}},
        {4, {{"|||"}, {"Datum fehlt"}, "1 Zeilen gelesen, 1 fehlerhaft; Kopfzeile nicht erkannt (Zeile 1 nennt nicht \"BETRAG\" und \"BUCHUNGSDATUM\" oder \"DATUM\")", true}},
        {11, {{}, {}, "0 Zeilen gelesen, 1 verworfen (ohne gültiges Datum: Zeile 2); Kopfzeile nicht erkannt (Zeile 1 nennt nicht \"WERT\" und \"DATUM\")", true}},
        {2, {{}, {}, "0 Zeilen gelesen, 1 verworfen (ohne Betrag: Zeile 2); Kopfzeile nicht erkannt (Zeile 1 nennt nicht \"BETRAG\" und \"BUCHUNGSTAG\" oder \"BUCHUNGSDATUM\")", true}},
        {7, {{}, {}, "Kopfzeile nicht erkannt (keine Zeile mit \"Wertstellung\")", true}},
        {1, {{}, {}, "Kopfzeile nicht erkannt (keine Zeile mit \"Datum<Tab>Wertstellung\")", true}},
        {10, {{}, {}, "Kopfzeile nicht erkannt (keine Zeile mit \"\"Buchung\";\"Valuta\"\")", true}},
    };
    for (const Fall& f : faelle)
        for (const Bau& b : Bauplaene())
            if (b.format == f.format) {
                const Lesung l = Lesen(datei(b, {b.zeile("01.02.2020", "1,00", "Eins"), b.zeile("02.02.2020", "2,00", "Zwei")}, false), b.format);
                pruefen(b, l, f.e, "ohne Kopfzeile");
            }
}

// Four kinds of damaged or unusual records, each read in every layout. In the first two an intact
// booking comes before the damaged record, so the test also shows that the rows already read
// survive.
TEST(Kontoauszuglayoutfehler, AbgeschnitteneDateienUndFeldzahlen) {
    struct Fall {
        const char* was;
        // the data lines from the layout's first data line d
        QByteArray (*daten)(const QByteArray& d);
        Erwartung e;
        // Keyed by format. An entry replaces the general expectation as a whole and is not merged
        // with it, so rows, marks, report and refusal all have to be given again.
        std::map<int, Erwartung> abweichend;
    };
    // The cut record has three fields, the third left open: layouts whose third field feeds the
    // text show "Rechnung", the others a date alone. A line without a tab is one single field for
    // format 1, hence no date. Formats 9 and 12 stop at a record of fewer than five fields and
    // refuse posting, because the record was a booking. Surplus fields at the end mark the row in
    // formats 7 to 10 and are ignored elsewhere.
    const Fall faelle[] = {
        {"mitten in einem Feld in Anführungszeichen abgeschnitten",
         [](const QByteArray& d) { return d + "\r\n\"05.02.2020\";\"05.02.2020\";\"Rechnung"; },
         {{"01.02.2020|Kauf|1,00|", "05.02.2020|||"},
          {"", "Datei endet mitten in einem Feld"},
          "2 Zeilen gelesen, 1 fehlerhaft; Datei endet in Zeile %2 mitten in einem Feld in Anführungszeichen",
          true},
         {
             // where the third field is the text, the cut record keeps it
             {0, {{"01.02.2020|Kauf|1,00|", "05.02.2020|Rechnung||"}, {"", "Datei endet mitten in einem Feld"}, "2 Zeilen gelesen, 1 fehlerhaft; Datei endet in Zeile %2 mitten in einem Feld in Anführungszeichen", true}},
             {4, {{"01.02.2020|Kauf|1,00|", "05.02.2020|Rechnung||"}, {"", "Datei endet mitten in einem Feld"}, "2 Zeilen gelesen, 1 fehlerhaft; Datei endet in Zeile %2 mitten in einem Feld in Anführungszeichen", true}},
             {5, {{"01.02.2020|Kauf|1,00|", "05.02.2020|Rechnung||"}, {"", "Datei endet mitten in einem Feld"}, "2 Zeilen gelesen, 1 fehlerhaft; Datei endet in Zeile %2 mitten in einem Feld in Anführungszeichen", true}},
             {8, {{"01.02.2020|Kauf|1,00|", "05.02.2020|Rechnung||"}, {"", "Datei endet mitten in einem Feld"}, "2 Zeilen gelesen, 1 fehlerhaft; Datei endet in Zeile %2 mitten in einem Feld in Anführungszeichen", true}},
             {10, {{"01.02.2020|Kauf|1,00|", "05.02.2020|Rechnung||"}, {"", "Datei endet mitten in einem Feld"}, "2 Zeilen gelesen, 1 fehlerhaft; Datei endet in Zeile %2 mitten in einem Feld in Anführungszeichen", true}},
             // quoting off: the quote is a character, the record a short line
             {1, {{"01.02.2020|Kauf|1,00|", "|||"}, {"", "Datum"}, "2 Zeilen gelesen, 1 fehlerhaft", false}},
             // Fidor's second field is text: the date "05.02.2020" stands, the text is cut
             {11, {{"01.02.2020|Kauf|1,00|", "05.02.2020|05.02.2020||"},
                   {"", "Datei endet mitten in einem Feld"},
                   "2 Zeilen gelesen, 1 fehlerhaft; Datei endet in Zeile %2 mitten in einem Feld in Anführungszeichen",
                   true}},
             // comdirect and DKB: a record of three fields ends the reading; it was a booking
             {9, {{"01.02.2020|Kauf|1,00|"}, {}, "1 Zeilen gelesen; Einlesen in Zeile %2 beendet: weniger als fünf Felder, darunter Buchungen", true}},
             {12, {{"01.02.2020|Kauf|1,00|"}, {}, "1 Zeilen gelesen; Einlesen in Zeile %2 beendet: weniger als fünf Felder, darunter Buchungen", true}},
         }},
        {"eine Zeile ohne Betragsfeld",
         [](const QByteArray& d) { return d + "\r\n\"05.02.2020\";\"05.02.2020\""; },
         {{"01.02.2020|Kauf|1,00|", "05.02.2020|||"}, {"", "Betrag fehlt: Zeile %2 hat nur 2 Felder"}, "2 Zeilen gelesen, 1 fehlerhaft", false},
         {
             {1, {{"01.02.2020|Kauf|1,00|", "|||"}, {"", "Datum"}, "2 Zeilen gelesen, 1 fehlerhaft", false}},
             {2, {{"01.02.2020|Kauf|1,00|"}, {}, "1 Zeilen gelesen, 1 verworfen (ohne Betrag: Zeile %2)", false}},
             {13, {{"01.02.2020|Kauf|1,00|"}, {}, "1 Zeilen gelesen, 1 verworfen (ohne Betrag: Zeile %2)", false}},
             {11, {{"01.02.2020|Kauf|1,00|", "05.02.2020|05.02.2020||"}, {"", "Betrag fehlt: Zeile %2 hat nur 2 Felder"}, "2 Zeilen gelesen, 1 fehlerhaft", false}},
             {9, {{"01.02.2020|Kauf|1,00|"}, {}, "1 Zeilen gelesen; Einlesen in Zeile %2 beendet: weniger als fünf Felder, darunter Buchungen", true}},
             {12, {{"01.02.2020|Kauf|1,00|"}, {}, "1 Zeilen gelesen; Einlesen in Zeile %2 beendet: weniger als fünf Felder, darunter Buchungen", true}},
         }},
        {"zwei Felder zu viel",
         [](const QByteArray& d) { return d + ";\"x\";\"y\""; },
         {{"01.02.2020|Kauf|1,00|"}, {}, "1 Zeilen gelesen", false},
         {
             // where "," separates, more fields than the header may be a split amount
             {7, {{"01.02.2020|Kauf|1,00|"}, {"hat 10 Felder, die Kopfzeile 8"}, "1 Zeilen gelesen, 1 fehlerhaft", false}},
             {8, {{"01.02.2020|Kauf|1,00|"}, {"hat 7 Felder, die Kopfzeile 5"}, "1 Zeilen gelesen, 1 fehlerhaft", false}},
             {9, {{"01.02.2020|Kauf|1,00|"}, {"hat 8 Felder, die Kopfzeile 6"}, "1 Zeilen gelesen, 1 fehlerhaft", false}},
             {10, {{"01.02.2020|Kauf|1,00|"}, {"hat 9 Felder, die Kopfzeile 7"}, "1 Zeilen gelesen, 1 fehlerhaft", false}},
             // the tab layout: the fields are "...;"x";"y"" in the last one
         }},
        {"Strichpunkt und Zeilenumbruch in Anführungszeichen",
         [](const QByteArray& d) { return d; },
         {{"01.02.2020|Kauf; Ende zwei|1,00|"}, {}, "1 Zeilen gelesen", false},
         {}},
    };
    for (const Bau& b : Bauplaene())
        for (const Fall& f : faelle) {
            // Decided by the beginning of the case's name, so renaming that case would silently
            // turn it into a plain "Kauf" line and its expectation would fail.
            const bool quoteTest = std::string(f.was).starts_with("Strichpunkt");
            if (quoteTest && b.format == 1) continue;  // tab layout: no quoting
            // The line break inside the quotes must not end the record: "Kauf; Ende", CRLF, "zwei"
            // is expected back as "Kauf; Ende zwei" in one row.
            const QByteArray d = b.zeile("01.02.2020", "1,00", quoteTest ? "Kauf; Ende\r\nzwei" : "Kauf");
            // Built by hand because datei() would add CRLF at the end, and the cut file has to
            // stop in the middle of the open field. The case's function supplies all that follows
            // the header.
            const QByteArray inhalt = b.vor + b.kopf + "\r\n" + f.daten(d);
            const auto a = f.abweichend.find(b.format);
            pruefen(b, Lesen(inhalt, b.format), a == f.abweichend.end() ? f.e : a->second, f.was);
        }
}
