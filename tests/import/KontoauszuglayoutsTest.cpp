// The delimited and tab-separated statement layouts: one ordinary file per
// entry of the format list, the same files in other code pages and line
// ends, and each layout's own steps.

#include "Auszugsdateien.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Dosseiten.h"

using namespace auszugtest;

namespace {

// Builds the label for failure messages; it has no influence on what is checked.
std::string fallName(int format, const char* was = "") {
    return std::string("Format ") + std::to_string(format) + " " + was;
}

// The full check for an undamaged file: rows, search texts and report as given in the sample, no
// mark on any row, and posting allowed. Column captions are not compared here, so callers may
// change characters that occur in captions alone.
void MusterPruefen(const Musterdatei& m, const Lesung& l, const std::string& was) {
    EXPECT_EQ(l.zeilen, m.zeilen) << was;
    EXPECT_EQ(l.such, m.such) << was;
    EXPECT_EQ(l.z.Bericht.Zeile(), m.bericht) << was;
    for (const QString& marke : l.marken) EXPECT_EQ(marke, QString()) << was;
    EXPECT_FALSE(l.z.Bericht.abbruchVerhindertBuchen) << was;
}

}  // namespace

// Reads every sample in its own layout and keeps a list of the formats covered, so that a sample
// missing from the collection is noticed and not just skipped.
TEST(Kontoauszuglayouts, EineMusterdateiJeEintrag) {
    std::vector<int> gelesen;
    for (const Musterdatei& m : Musterdateien()) {
        const Lesung l = Lesen(m.inhalt, m.format);
        MusterPruefen(m, l, fallName(m.format));
        // The table's second dimension has to grow with the file: the fixed columns come first,
        // then one for each statement column. The caption list has to have the same length as
        // those statement columns.
        EXPECT_EQ(l.z.Importtabelle.Count(2), ErsteAuszugsspalte + m.spalten) << m.format;
        EXPECT_EQ(l.z.Auszugsspalten.size(), m.spalten) << m.format;
        gelesen.push_back(m.format);
        // Volks- und Raiffeisenbanken write the Starmoney layout.
        if (m.format == 2) {
            // The same file has to give the same rows, search texts and report under both numbers.
            MusterPruefen(m, Lesen(m.inhalt, 13), fallName(13));
            gelesen.push_back(13);
        }
    }
    // One entry per sample plus the extra one for 13. A sample added or removed has to change this
    // number.
    EXPECT_EQ(gelesen.size(), 13u);
}

TEST(Kontoauszuglayouts, SpaltenUndBetragsspalten) {
    struct Fall {
        int format;
        QStringList ersteSpalten;  // the first captions
        // Compared as a whole set, so a column wrongly taken for an amount fails just like a
        // missing one.
        std::set<long> betragsspalten;
    };
    const Fall faelle[] = {
        {0, {"Auftragskonto", "Buchungstag"}, {16, 21}},  // "Lastschrift Ursprungsbetrag" and "Betrag"
        {1, {"Buchungsdatum", "Wertstellung"}, {13}},
        {2, {"Buchungstag"}, {9}},
        {3, {"KONTO", "BUDAT"}, {10}},
        {7, {"Buchungsdatum"}, {13}},  // "Saldo (€)" holds no amount word
        {8, {"Buchungstag"}, {10}},        // "Umsatz"
        {9, {"Buchungstag", "Wertstellung (Valuta)"}, {11}},
        {10, {"Buchung", "Valuta"}, {12}},
        {11, {"Datum"}, {10}},
        {12, {"Buchungstag"}, {14}},
    };
    for (const Fall& f : faelle) {
        // Stays null if there is no sample for the format; the assertion below then ends the test
        // before the pointer is used.
        const Musterdatei* m = nullptr;
        for (const Musterdatei& d : Musterdateien())
            if (d.format == f.format) m = &d;
        ASSERT_NE(m, nullptr);
        const Lesung l = Lesen(m->inhalt, f.format);
        // Compares as many captions as the case lists; the further ones are not looked at.
        EXPECT_EQ(l.z.Auszugsspalten.mid(0, f.ersteSpalten.size()), f.ersteSpalten) << f.format;
        EXPECT_EQ(l.z.Betragsspalten, f.betragsspalten) << f.format;
    }
}

// The encoding and the line ends must not change the result: every variant is held against the
// same expectation as the original file.
TEST(Kontoauszuglayouts, KodierungenUndZeilenenden) {
    struct Variante {
        const char* was;
        // Turns the sample's text into the bytes of one encoding.
        QByteArray (*kodieren)(const QString&);
    };
    // The DOS code pages lack some characters. Neither has the euro sign, and 437 also lacks
    // U+00A4, which 850 does have, so these are taken out before encoding. Since the expected rows
    // stay the same, amounts have to be read equally with and without the sign.
    const Variante varianten[] = {
        {"UTF-8 mit BOM", [](const QString& t) { return QByteArray("\xEF\xBB\xBF") + t.toUtf8(); }},
        {"CP1252", [](const QString& t) { return vb::Cp1252Kodieren(t); }},
        {"CP850", [](const QString& t) { return vb::Cp850Kodieren(QString(t).remove(QChar(0x20AC))); }},
        {"CP437", [](const QString& t) { return vb::Cp437Kodieren(QString(t).remove(QChar(0x20AC)).remove(QChar(0xA4))); }},
    };
    for (const Musterdatei& m : Musterdateien()) {
        // The samples are stored as UTF-8, so they have to be decoded once before they can be
        // written in another code page.
        const QString text = QString::fromUtf8(m.inhalt);
        for (const Variante& v : varianten)
            MusterPruefen(m, Lesen(v.kodieren(text), m.format), fallName(m.format, v.was));
        // The replacement works on a copy because it changes the array in place and the sample is
        // needed again for the next line end. A lone CR has to end a line just as a lone LF does.
        for (const char* ende : {"\n", "\r"})
            MusterPruefen(m, Lesen(QByteArray(m.inhalt).replace("\r\n", ende), m.format),
                          fallName(m.format, ende[0] == '\n' ? "LF" : "CR"));
    }
}

TEST(Kontoauszuglayouts, EuroZeichenInDenAnderenKodierungen) {
    // ISO-8859-15 writes the euro sign as A4; read as Windows-1252 it is
    // U+00A4, which Postbank CSV and Netbank take off like the euro sign.
    const QByteArray kopf = "\"Buchungstag\";\"Wertstellung\";\"Verwendungszweck\";\"Umsatz\";\"Währung\"\r\n";
    // The sign as A4 and as 80, the euro sign of Windows-1252, behind the amount, and A4 in front
    // of the minus. All three have to give an outgoing amount of 12,50 without a mark.
    for (const QByteArray& betrag : {QByteArray("-12,50 \xA4"), QByteArray("-12,50 \x80"), QByteArray("\xA4-12,50")}) {
        // The header is converted as well, so that the whole file is in one code page; with its
        // "ä" left in UTF-8 the bytes would be a mixture.
        const Lesung l = Lesen(vb::Cp1252Kodieren(QString::fromUtf8(kopf)) + "\"01.02.2020\";\"01.02.2020\";\"Kauf\";\"" +
                                   betrag + "\";\"EUR\"\r\n",
                               8);
        EXPECT_EQ(l.zeilen, QStringList{"01.02.2020|Kauf||12,50"}) << betrag.toStdString();
        EXPECT_EQ(l.marken, QStringList{""});
    }
}

// One small file for each special rule of a layout. The files are written without the samples, so
// each case shows in its own lines which input leads to which row.
TEST(Kontoauszuglayouts, EigenheitenDerLayouts) {
    struct Fall {
        const char* was;
        int format;
        QByteArray inhalt;
        QStringList zeilen;
        QStringList such;  // empty: not checked
        QString bericht;
        // Passed on to Lesen and asks for the value date. With 30.12 and 02.01.20 in the Sparkasse
        // file the row is dated 02.01.2020.
        bool valuta = false;
    };
    // Unquoted and with "Betrag" in eighth place. The lines of the cases have to fill the ten
    // fields, except where a short line is what is being tested.
    const QByteArray sparkasse =
        "Buchungstag;Valutadatum;Buchungstext;Verwendungszweck;Beguenstigter;Konto;BLZ;Betrag;Waehrung;Info\r\n";
    // Two purpose columns, the second one empty in the cases that use this header, and the amount
    // already in third place.
    const QByteArray starmoney = "Buchungstag;Wertstellungstag;Betrag;Buchungstext;Empfänger/Absender - Name;VWZ1;VWZ2\r\n";
    const Fall faelle[] = {
        {"Sparkasse: Buchungstag mit Jahr wird nicht genommen", 0,
         sparkasse + "30.12.19;02.01.20;POST;Zweck;;1;2;1,00;EUR;x\r\n", {"02.01.2020|Zweck|1,00|"}, {}, "1 Zeilen gelesen"},
        {"Sparkasse: Valuta-Datum statt Buchungstag", 0, sparkasse + "30.12;02.01.20;POST;Zweck;;1;2;1,00;EUR;x\r\n",
         {"02.01.2020|Zweck|1,00|"}, {}, "1 Zeilen gelesen", true},
        {"Sparkasse: kurze Zeile verschluckt keine Folgezeilen, Leerzeilen geben keine Zeile", 0,
         sparkasse + "01.02;01.02.20;POST;kurz\r\n\r\n02.02;02.02.20;POST;Zweck;Name;1;2;-2,00;EUR;x\r\n",
         {"01.02.2020|kurz||", "02.02.2020|Name Zweck||2,00"}, {"kurz POST", "Name Zweck POST"},
         "2 Zeilen gelesen, 1 fehlerhaft"},
        {"Sparkasse: Strichpunkt in Anführungszeichen trennt nicht", 0,
         sparkasse + "01.02;01.02.20;POST;\"Rechnung 1; 2\";Name;1;2;-3,00;EUR;x\r\n", {"01.02.2020|Name Rechnung 1; 2||3,00"},
         {}, "1 Zeilen gelesen"},
        {"Sparkasse: Buchungstag kein Tag", 0, sparkasse + "31.02;01.03.20;POST;Zweck;;1;2;1,00;EUR;x\r\n",
         {"|Zweck|1,00|"}, {}, "1 Zeilen gelesen, 1 fehlerhaft"},
        {"Profi Cash: kleine Kopfwörter, SH", 3,
         "budat;valdat;betrag;sh;name;zweck1;butext\r\n"
         "01.02.2020;02.02.2020;12,50;-;Laden;Kauf;Karte\r\n"
         "01.02.2020;02.02.2020;12,50;+;Laden;Kauf;Karte\r\n"
         "01.02.2020;02.02.2020;12,50;;Laden;Kauf;Karte\r\n"
         "01.02.2020;02.02.2020;-12,50;-;Laden;Kauf;Karte\r\n",
         {"01.02.2020|Laden Kauf||12,50", "01.02.2020|Laden Kauf|12,50|", "01.02.2020|Laden Kauf|12,50|",
          "01.02.2020|Laden Kauf||12,50"},
         {"Laden Kauf  Karte", "Laden Kauf  Karte", "Laden Kauf  Karte", "Laden Kauf  Karte"}, "4 Zeilen gelesen"},
        {"Profi Cash: Valuta und später DATUM gewinnt", 3,
         "BUDAT;DATUM;VALDAT;BETRAG\r\n01.02.2020;03.02.2020;05.02.2020;1,00\r\n", {"05.02.2020||1,00|"}, {},
         "1 Zeilen gelesen", true},
        {"comdirect: vierfeldrige Zeile mitten in den Buchungen", 9,
         "\"Buchungstag\";\"Wertstellung (Valuta)\";\"Vorgang\";\"Buchungstext\";\"Umsatz in EUR\";\r\n"
         "\"01.02.2020\";\"01.02.2020\";\"V\";\"Buchungstext: Eins\";\"1,00\";\r\n"
         "\"Zwischensumme\";\"1,00\";\"x\"\r\n"
         "\"02.02.2020\";\"02.02.2020\";\"V\";\"Buchungstext: Zwei\";\"2,00\";\r\n",
         {"01.02.2020|Eins|1,00|"}, {},
         "1 Zeilen gelesen; Einlesen in Zeile 3 beendet: weniger als fünf Felder, 1 weitere Zeilen nicht gelesen, "
         "darunter Buchungen"},
        {"T-Online: später DATUM gewinnt, 'Betrag (EUR)' ist kein BETRAG", 4,
         "Buchungsdatum;Datum;Betrag (EUR);betrag;Verwendungszweck\r\n01.02.2020;03.02.2020;9,00;-4,00;Zweck\r\n",
         {"03.02.2020|Zweck||4,00"}, {"Zweck "}, "1 Zeilen gelesen"},
        {"T-Online: Zeilen unter drei Zeichen beenden nichts", 4,
         "Buchungsdatum;Betrag;Verwendungszweck\r\n01.02.2020;1,00;A\r\n;;\r\nx\r\n02.02.2020;2,00;B\r\n",
         {"01.02.2020|A|1,00|", "02.02.2020|B|2,00|"}, {}, "2 Zeilen gelesen"},
        {"Ostsächsische Sparkasse: mit Valuta verworfen, wenn der Buchungstag kein Datum ist", 5,
         "Buchungsdatum;Valuta;Verwendungszweck 1;Betrag\r\nxx;02.02.2020;A;1,00\r\n03.02.2020;04.02.2020;B;2,00\r\n",
         {"04.02.2020|B|2,00|"}, {}, "1 Zeilen gelesen, 1 verworfen (ohne gültiges Datum: Zeile 2)", true},
        {"Fidor: Schnitte, zwei Läufe für Leerzeichen, Valuta ohne Wirkung", 11,
         "Datum;Beschreibung;Beschreibung2;Wert\r\n"
         "01.02.2020;überweisung:   Miete    Mai;EMPFÄNGER: Hans;-5,00\r\n",
         {"01.02.2020|Miete Mai Hans||5,00"}, {"Miete Mai Hans"}, "1 Zeilen gelesen", true},
        {"Starmoney: Splitbuchung, Buchungstext als Ersatz, Betrag 0 und leer verworfen", 2,
         starmoney +
             "01.02.2020;01.02.2020;-3,00;Lastschrift;Name;Zweck;\r\n"
             "02.02.2020;02.02.2020;0,00;Info;;;\r\n"
             "03.02.2020;03.02.2020;;Info;;;\r\n"
             "04.02.2020;04.02.2020;1,00;Gutschrift;;;\r\n",
         {"01.02.2020|Name Zweck||3,00", "04.02.2020|Gutschrift|1,00|"}, {"Name Zweck  Lastschrift", "Gutschrift Gutschrift"},
         "2 Zeilen gelesen, 2 verworfen (ohne Betrag: Zeilen 3, 4)"},
        {"Starmoney ohne BUCHUNGSTEXT: Suchtext ohne Anhang", 13,
         "Buchungstag;Betrag;VWZ1\r\n01.02.2020;1,00;Zweck\r\n", {"01.02.2020|Zweck|1,00|"}, {"Zweck "}, "1 Zeilen gelesen"},
        {"ING-DiBa: Kopfzeile in Zeile 5, letztes Feld ohne Spalte", 10,
         "a\r\nb\r\nc\r\nd\r\n\"Buchung\";\"Valuta\";\"A\";\"B\";\"C\";\"Betrag\";\"Währung\"\r\n"
         "\"01.02.2020\";\"01.02.2020\";\"A\";\"B\";\"C\";\"1,00\";\"EUR\"\r\n",
         {"01.02.2020|C A B|1,00|"}, {}, "1 Zeilen gelesen"},
        {"Postbank CSV: Ausgang ohne Namen, dann ohne Text", 7,
         "\"Buchungsdatum\";\"Wertstellung\";\"Umsatzart\";\"Buchungsdetails\";\"Auftraggeber\";\"Empfänger\";\"Betrag\"\r\n"
         "\"01.02.2020\";\"01.02.2020\";\"Art\";\"Details\";\"Ich\";\"\";\"-1,00\"\r\n"
         "\"02.02.2020\";\"02.02.2020\";\"Art\";\"\";\"Ich\";\"\";\"-2,00\"\r\n"
         "\"03.02.2020\";\"03.02.2020\";\"Art\";\"\";\"\";\"\";\"0,00\"\r\n",
         {"01.02.2020|Details||1,00", "02.02.2020|Ich||2,00", "03.02.2020|||"}, {"Details Art", "Ich  Art", "  Art"},
         "3 Zeilen gelesen"},
        {"Postbank CSV: Datensatz über drei Zeilen, danach geht es weiter", 7,
         "\"Buchungsdatum\";\"Wertstellung\";\"Umsatzart\";\"Buchungsdetails\";\"Auftraggeber\";\"Empfänger\";\"Betrag\"\r\n"
         "\"01.02.2020\";\"01.02.2020\";\"Art\";\"eins\r\nzwei  \r\ndrei\";\"Ich\";\"Du\";\"1,00\"\r\n"
         "\"02.02.2020\";\"02.02.2020\";\"Art\";\"vier\";\"Ich\";\"Du\";\"-1,00\"\r\n",
         {"01.02.2020|Ich eins zwei drei|1,00|", "02.02.2020|Du vier||1,00"}, {}, "2 Zeilen gelesen"},
        {"Postbank TXT: Anführungszeichen bleiben Zeichen, ganze Felder verlieren sie", 1,
         "Datum\tWertstellung\tArt\tText\tName\tKonto\tBetrag\r\n01.02.2020\t01.02.2020\tArt\t\"a;\"b\"\t\"Name\"\tK\t1,00\r\n",
         {"01.02.2020|Name a;\"b|1,00|"}, {}, "1 Zeilen gelesen"},
    };
    for (const Fall& f : faelle) {
        const Lesung l = Lesen(f.inhalt, f.format, f.valuta);
        EXPECT_EQ(l.zeilen, f.zeilen) << f.was;
        if (!f.such.isEmpty()) EXPECT_EQ(l.such, f.such) << f.was;
        // Marks are not compared in this test; a marked row shows up as "fehlerhaft" in the report
        // alone.
        EXPECT_EQ(l.z.Bericht.Zeile(), f.bericht) << f.was;
    }
}

TEST(Kontoauszuglayouts, DateiEinesAnderenLayouts) {
    // A wrong choice in the list: no rows, only marked rows, or a reading
    // the posting refuses, each with its reason in the report. Where the
    // other layout reads the same dates and amounts, its texts may differ.
    auto ohneText = [](const QString& zeile) {
        // Leaves out the second part, the text: "01.02.2020|Kauf||12,50" becomes
        // "01.02.2020||12,50".
        const QStringList t = zeile.split(u'|');
        return t[0] + u'|' + t[2] + u'|' + t[3];
    };
    for (const Musterdatei& m : Musterdateien())
        for (int format = 0; format < 14; ++format) {
            // Skips the sample's own layout, number 6, and the pair of 2 and 13, which read the
            // same file alike and so are no wrong choice.
            if (format == m.format || format == 6 || (m.format == 2 && format == 13)) continue;
            const Lesung l = Lesen(m.inhalt, format);
            const std::string was = "Datei " + std::to_string(m.format) + " als " + std::to_string(format);
            QStringList richtig;
            for (const QString& z : m.zeilen) richtig << ohneText(z);
            // Both start as true and are refuted row by row. A marked row refutes neither, because
            // the user sees its mark. An unmarked one clears the first flag, and the second as
            // well unless its date and amounts occur among the correct rows.
            bool alleMarkiert = true, gleicheBetraege = true;
            for (qsizetype i = 0; i < l.zeilen.size(); ++i) {
                if (!l.marken[i].isEmpty()) continue;
                alleMarkiert = false;
                gleicheBetraege = gleicheBetraege && richtig.contains(ohneText(l.zeilen[i]));
            }
            // One of the four is enough. What must not happen is an unmarked row with a wrong date
            // or amount in a reading that can be posted.
            const bool erkannt = l.zeilen.isEmpty() || alleMarkiert || gleicheBetraege || l.z.Bericht.abbruchVerhindertBuchen;
            EXPECT_TRUE(erkannt) << was << ": " << l.zeilen.join(" / ").toStdString() << " -- "
                                 << l.z.Bericht.Zeile().toStdString();
            // An empty table without dropped rows would otherwise look like an empty statement, so
            // the report has to say something.
            if (l.zeilen.isEmpty() && l.z.Bericht.verworfen == 0) EXPECT_FALSE(l.z.Bericht.Zeile().isEmpty()) << was;
        }
}
