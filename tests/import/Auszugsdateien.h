/*
 * Supplies sample bank statements together with the result expected from reading them, and a
 * helper that runs the reader without its window. Musterdateien() pairs the bytes of a statement
 * with the rows, search texts, report and column count it should give. Lesen() writes such bytes
 * to a temporary folder, calls KontoauszugDateiLesen() and collects the outcome in a Lesung. Rows
 * are flattened by ZeilenAus() into the same text form as the expected ones, so a test can compare
 * string lists.
 */
#pragma once

// Statement files of the delimited layouts, written by the tests from the
// layouts' own rules with invented names, accounts and amounts, and the
// reader run over them without the window.

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "import/Kontoauszugleser.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace auszugtest {

inline QString s(const char* t) { return QString::fromUtf8(t); }

// One ordinary file per entry of the format list (MT940 aside), in UTF-8
// with CR LF; each has umlauts in its first row's text.
struct Musterdatei {
    // Number of the layout as passed to Lesen(), not the position in the list: 6 is left out, so
    // the entry at index 6 has format 7.
    int format;
    // The bytes are written to disk unchanged. Some samples have line breaks inside quotes, as in
    // format 0, where "Teil 1" and "Teil 2" stand on two lines of one record and are joined with a
    // blank; the quoted semicolon before them stays part of the text.
    QByteArray inhalt;
    // A negative amount goes to Haben without its sign and a positive one to Soll: "-45,10"
    // becomes "||45,10" and "1.234,56" becomes "|1234,56|". A day without a year takes it from the
    // value date: "30.12" beside "02.01.20" is 30.12.2019, since in 2020 it would fall almost a
    // year after the value date, while "05.01" beside "05.01.20" stays in 2020.
    QStringList zeilen;   // "Datum|Text|Soll|Haben"
    // One entry per accepted row, in file order. Double and trailing blanks count here, as in "Abo
    // April Zeitungsverlag Jülich ", so they must not be tidied up.
    QStringList such;     // the search texts handed to the word list
    QString bericht;
    // Not always the number of names in the header: format 10 lists seven and expects 6. A
    // semicolon at the end of the header, as in formats 9 and 12, adds no column.
    long spalten;         // statement columns
};

// The list is built on the first call and lives until the program ends, so references to its
// entries stay valid between tests.
inline const std::vector<Musterdatei>& Musterdateien() {
    // The layouts differ in more than their columns. Format 3 has the sign in a field of its own,
    // so "12,50" with "-" goes to Haben. In format 2 filled split fields replace the main name and
    // purpose: "Meier Anteil Miete" and not "Hausverwaltung Miete". Format 7 takes the sender for
    // incoming money and the recipient for outgoing, and its amounts may end in a currency sign.
    static const std::vector<Musterdatei> d = {
        {0,
         "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";\"Glaeubiger ID\";"
         "\"Mandatsreferenz\";\"Kundenreferenz (End-to-End)\";\"Sammlerreferenz\";\"Lastschrift Ursprungsbetrag\";"
         "\"Auslagenersatz Ruecklastschrift\";\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";"
         "\"BIC (SWIFT-Code)\";\"Betrag\";\"Waehrung\";\"Info\"\r\n"
         "\"DE11000000000000000001\";\"30.12\";\"02.01.20\";\"LASTSCHRIFT\";\"Strom Dezember\";\"DE98ZZZ\";\"M-1\";"
         "\"E2E-1\";\"\";\"\";\"\";\"Stadtwerke Müllheim Süd\";\"DE22000000000000000002\";\"BICXXX\";\"-45,10\";\"EUR\";"
         "\"Umsatz gebucht\"\r\n"
         "\"DE11000000000000000001\";\"05.01\";\"05.01.20\";\"GUTSCHRIFT\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";"
         "\"\";\"1.234,56\";\"EUR\";\"Umsatz gebucht\"\r\n"
         "\"DE11000000000000000001\";\"06.01\";\"06.01.20\";\"ONLINE-UEBERWEISUNG\";\"Rechnung 4711; Teil 1\r\n"
         "Teil 2\";\"\";\"\";\"\";\"\";\"\";\"\";\"Max Beispiel\";\"DE33\";\"BIC\";\"-100,00\";\"EUR\";\"Umsatz gebucht\"\r\n",
         {"30.12.2019|Stadtwerke Müllheim Süd Strom Dezember||45,10", "05.01.2020|GUTSCHRIFT|1234,56|",
          "06.01.2020|Max Beispiel Rechnung 4711; Teil 1 Teil 2||100,00"},
         {"Stadtwerke Müllheim Süd Strom Dezember LASTSCHRIFT", "GUTSCHRIFT GUTSCHRIFT",
          "Max Beispiel Rechnung 4711; Teil 1 Teil 2 ONLINE-UEBERWEISUNG"},
         "3 Zeilen gelesen",
         17},
        {1,
         "Kontoumsätze Postbank Giro\r\n"
         "Konto\t0000000001\r\n"
         "\r\n"
         "Buchungsdatum\tWertstellung\tUmsatzart\tVerwendungszweck\tName\tKonto\tBetrag (EUR)\tSaldo (EUR)\r\n"
         "03.02.2020\t03.02.2020\tGutschrift\tMiete   Februar\tJürgen Größe\tDE33\t850,00\t1.850,00\r\n"
         "04.02.2020\t04.02.2020\t\"Kontoführung\"\t\t\t\t-5,90\t1.844,10\r\n",
         {"03.02.2020|Jürgen Größe Miete Februar|850,00|", "04.02.2020|Kontoführung||5,90"},
         {"Jürgen Größe Miete Februar Gutschrift", "Kontoführung Kontoführung"},
         "2 Zeilen gelesen",
         8},
        {2,
         "Buchungstag;Wertstellungstag;Betrag;Buchungstext;Empfänger/Absender - Name;VWZ1;VWZ2;VWZ3;"
         "Splitbuchung - Auftraggeber / Name;Splitbuchung - Verwendungszweckzeile 1\r\n"
         "10.03.2020;10.03.2020;-20,00;Lastschrift;Mobilfunk Übersee;Rechnung März;;;;\r\n"
         "11.03.2020;11.03.2020;300,00;Gutschrift;Hausverwaltung;Miete;;;Meier;Anteil Miete\r\n"
         "12.03.2020;12.03.2020;0,00;Info;;;;;;\r\n"
         "13.03.2020;13.03.2020;5,00;Gutschrift;;;;;;\r\n",
         {"10.03.2020|Mobilfunk Übersee Rechnung März||20,00", "11.03.2020|Meier Anteil Miete|300,00|",
          "13.03.2020|Gutschrift|5,00|"},
         {"Mobilfunk Übersee Rechnung März  Lastschrift", "Meier Anteil Miete Gutschrift", "Gutschrift Gutschrift"},
         "3 Zeilen gelesen, 1 verworfen (ohne Betrag: Zeile 4)",
         10},
        {3,
         "KONTO;BUDAT;VALDAT;BETRAG;SH;NAME;ZWECK1;ZWECK2;ZWECK3;BUTEXT\r\n"
         "123;02.03.2020;03.03.2020;12,50;-;Bäcker Körner;Brötchen;;;Kartenzahlung\r\n"
         "\r\n"
         "123;04.03.2020;04.03.2020;99,00;+;;;;;Gutschrift\r\n",
         {"02.03.2020|Bäcker Körner Brötchen||12,50", "04.03.2020|Gutschrift|99,00|"},
         {"Bäcker Körner Brötchen  Kartenzahlung", "Gutschrift Gutschrift"},
         "2 Zeilen gelesen",
         10},
        {4,
         "Buchungsdatum;Wertstellungsdatum;Verwendungszweck;Empfänger;Betrag\r\n"
         "01.04.2020;02.04.2020;Abo April;Zeitungsverlag Jülich;-9,99\r\n"
         "03.04.2020;03.04.2020;Erstattung;Krankenkasse Öhringen;120,00\r\n",
         {"01.04.2020|Abo April Zeitungsverlag Jülich||9,99", "03.04.2020|Erstattung Krankenkasse Öhringen|120,00|"},
         {"Abo April Zeitungsverlag Jülich ", "Erstattung Krankenkasse Öhringen "},
         "2 Zeilen gelesen",
         5},
        {5,
         "Buchungsdatum;Valuta;Empfängername1;Verwendungszweck 1;Verwendungszweck 2;Verwendungszweck 3;Betrag\r\n"
         "05.05.2020;06.05.2020;Stadtwerke Gößnitz;;Abschlag 04;;-60,00\r\n"
         "abc;06.05.2020;Bank;Storno;;;1,00\r\n",
         {"05.05.2020|Stadtwerke Gößnitz Abschlag 04||60,00"},
         {"Stadtwerke Gößnitz Abschlag 04 "},
         "1 Zeilen gelesen, 1 verworfen (ohne gültiges Datum: Zeile 3)",
         7},
        {7,
         "Umsätze Girokonto;Zeitraum: 01.06.2020 - 30.06.2020\r\n"
         "\r\n"
         "\"Buchungsdatum\";\"Wertstellung\";\"Umsatzart\";\"Buchungsdetails\";\"Auftraggeber\";\"Empfänger\";"
         "\"Betrag (€)\";\"Saldo (€)\"\r\n"
         "\"01.06.2020\";\"01.06.2020\";\"Gutschrift\";\"Miete   Juni\";\"Max Müßig\";\"Firma\";\"850,00 €\";\"2.000,00 €\"\r\n"
         "\"02.06.2020\";\"02.06.2020\";\"Lastschrift\";\"Referenz 1\r\n"
         "Zeile zwei\r\n"
         "Zeile drei\";\"Firma\";\"Versand AG\";\"-12,50 €\";\"1.987,50 €\"\r\n"
         "\"03.06.2020\";\"03.06.2020\";\"Entgelt\";\"Kontoführung\";\"\";\"\";\"-3,00\xC2\xA4\";\"1.984,50 €\"\r\n",
         {"01.06.2020|Max Müßig Miete Juni|850,00|", "02.06.2020|Versand AG Referenz 1 Zeile zwei Zeile drei||12,50",
          "03.06.2020|Kontoführung||3,00"},
         {"Max Müßig Miete Juni Gutschrift", "Versand AG Referenz 1 Zeile zwei Zeile drei Lastschrift",
          "Kontoführung Entgelt"},
         "3 Zeilen gelesen",
         8},
        {8,
         "\"Buchungstag\";\"Wertstellung\";\"Verwendungszweck\";\"Umsatz\";\"Währung\"\r\n"
         "\"03.07.2020\";\"03.07.2020\";\"SEPA-ÜBERWEISUNG Miete SVWZ+ Juli Lörrach\";\"-700,00 €\";\"EUR\"\r\n"
         "\"04.07.2020\";\"04.07.2020\";\"sepa-überweisung  Gehalt\";\"2.000,00\";\"EUR\"\r\n"
         "\"noch nicht ausgeführte Umsätze\"\r\n"
         "\"05.07.2020\";\"05.07.2020\";\"Vorgemerkt\";\"-1,00\";\"EUR\"\r\n",
         {"03.07.2020|Miete Juli Lörrach||700,00", "04.07.2020|sepa-überweisung Gehalt|2000,00|"},
         {" Miete Juli Lörrach", "sepa-überweisung Gehalt"},
         "2 Zeilen gelesen; Einlesen in Zeile 4 beendet: \"noch nicht ausgeführte Umsätze\", 1 weitere Zeilen nicht "
         "gelesen",
         5},
        {9,
         ";\r\n"
         "\"Umsätze Girokonto\";\"Zeitraum: 30 Tage\";\r\n"
         "\"Neuer Kontostand\";\"1.234,56 EUR\";\r\n"
         "\r\n"
         "\"Buchungstag\";\"Wertstellung (Valuta)\";\"Vorgang\";\"Buchungstext\";\"Umsatz in EUR\";\r\n"
         "\"10.08.2020\";\"11.08.2020\";\"Lastschrift / Belastung\";\"Empfänger: Stadtwerke Köln Buchungstext: "
         "Abschlag End-to-End-Ref.: 4711\";\"-50,00\";\r\n"
         "\"11.08.2020\";\"11.08.2020\";\"Übertrag\";\"Auftraggeber: Eva Buchungstext: Taschengeld Ref. 9\";\"20,00\";\r\n"
         "\r\n"
         "\"Alter Kontostand\";\"1.184,56 EUR\";\r\n",
         {"10.08.2020|Abschlag  Stadtwerke Köln Buchungstext: Abschlag End-to-End-Ref.: 4711||50,00",
          "11.08.2020|Taschengeld Ref. 9|20,00|"},
         {"Empfänger: Stadtwerke Köln Buchungstext: Abschlag End-to-End-Ref.: 4711",
          "Auftraggeber: Eva Buchungstext: Taschengeld Ref. 9"},
         "2 Zeilen gelesen; Einlesen in Zeile 9 beendet: weniger als fünf Felder",
         5},
        {10,
         "Umsatzanzeige;Datei erstellt am: 01.09.2020\r\n"
         ";\r\n"
         "IBAN;DE12 0000 0000 0000 0000 01\r\n"
         ";\r\n"
         "\"Buchung\";\"Valuta\";\"Auftraggeber/Empfänger\";\"Buchungstext\";\"Verwendungszweck\";\"Betrag\";\"Währung\"\r\n"
         "\"01.09.2020\";\"02.09.2020\";\"Jörg Mäder\";\"Gutschrift\";\"Rechnung 17\";\"1.234,56\";\"EUR\"\r\n"
         "\"03.09.2020\";\"03.09.2020\";\"Versicherung\";\"Lastschrift\";\"Beitrag    Q3\";\"-0,01\";\"EUR\"\r\n",
         {"01.09.2020|Rechnung 17 Jörg Mäder Gutschrift|1234,56|", "03.09.2020|Beitrag Q3 Versicherung Lastschrift||0,01"},
         {"Rechnung 17 Jörg Mäder Gutschrift", "Beitrag Q3 Versicherung Lastschrift"},
         "2 Zeilen gelesen",
         6},
        {11,
         "Datum;Beschreibung;Beschreibung2;Wert\r\n"
         "01.10.2020;Überweisung: Miete Mai;Empfänger: Hans Mößner;-500,00\r\n"
         "xx;Vorgemerkt;;-1,00\r\n"
         "02.10.2020;Gutschrift   Zinsen;;0,00\r\n",
         {"01.10.2020|Miete Mai Hans Mößner||500,00", "02.10.2020|Gutschrift Zinsen||"},
         {"Miete Mai Hans Mößner", "Gutschrift Zinsen "},
         "2 Zeilen gelesen, 1 verworfen (ohne gültiges Datum: Zeile 3)",
         4},
        {12,
         "\"Kontonummer:\";\"DE12 / Girokonto\";\r\n"
         "\r\n"
         "\"Von:\";\"01.11.2020\";\r\n"
         "\"Bis:\";\"30.11.2020\";\r\n"
         "\"Kontostand vom 30.11.2020:\";\"1.000,00 EUR\";\r\n"
         "\r\n"
         "\"Buchungstag\";\"Wertstellung\";\"Buchungstext\";\"Auftraggeber / Begünstigter\";\"Verwendungszweck\";"
         "\"Kontonummer\";\"BLZ\";\"Betrag (EUR)\";\"Gläubiger-ID\";\"Mandatsreferenz\";\"Kundenreferenz\";\r\n"
         "\"02.11.2020\";\"02.11.2020\";\"Lastschrift\";\"Versicherung Fürth\";\"Beitrag November\";\"DE99\";\"BIC\";"
         "\"-30,00\";\"DE98ZZZ\";\"M1\";\"\";\r\n"
         "\"03.11.2020\";\"03.11.2020\";\"Abschluss\";\"\";\"Zinsen\";\"\";\"\";\"0,00\";\"\";\"\";\"\";\r\n"
         "\"04.11.2020\";\"04.11.2020\";\"Gutschrift\";\"Jürgen\";\"Rückzahlung\";\"\";\"\";\"15,00\";\"\";\"\";\"\";\r\n",
         {"02.11.2020|Beitrag November Versicherung Fürth||30,00", "04.11.2020|Rückzahlung Jürgen|15,00|"},
         {"Beitrag November Versicherung Fürth Lastschrift", "Rückzahlung Jürgen Gutschrift"},
         "2 Zeilen gelesen, 1 verworfen (ohne Betrag: Zeile 9)",
         11},
    };
    // Rows with amount 0,00 are not treated alike: formats 2 and 12 discard them, while format 11
    // keeps the row with Soll and Haben both empty. Keep that in mind when adding a sample.
    return d;
}

// Result of one run. zeilen and marken have the same length and order, so marken[i] belongs to
// zeilen[i]; such is filled by the reader's callback during the run.
struct Lesung {
    // The state as the reader left it, for checks that go beyond the flattened rows.
    KontoauszugZustand z;
    QStringList such;
    QStringList zeilen;  // "Datum|Text|Soll|Haben"
    QStringList marken;  // per row, "" when unmarked
};

// An empty cell gives an empty text, but a stored zero would give "0,00". An expected row ending
// in "||" therefore demands empty cells and not zero amounts.
inline QString betragText(const vb::Variant& v) { return v.istEmpty() ? QString() : vb::Format(v, "0.00"); }

// Turns the import table into comparable rows. Marks are appended to the list passed in, which is
// not cleared first, so it should be empty for the indices to match.
inline QStringList ZeilenAus(const KontoauszugZustand& z, QStringList* marken = nullptr) {
    QStringList aus;
    const ui::TabellenArray& t = z.Importtabelle;
    // Both bounds come from the table and the upper one is included; with an upper bound below the
    // lower one the result is an empty list.
    for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r) {
        const vb::Variant d = t.Value(r, SpalteDatum);
        // A cell that holds no date leaves the first field empty instead of being converted, and a
        // text cell without a value counts as empty.
        aus << (d.istDatum() ? vb::DatumAlsText(vb::CDate(d)) : QString()) + u'|' +
                   vb::alsText(t.Value(r, SpalteText)).value_or(QString()) + u'|' + betragText(t.Value(r, SpalteSoll)) + u'|' +
                   betragText(t.Value(r, SpalteHaben));
        // A row may have no details at all, so the pointer is tested first. An entry is added even
        // then, which keeps the marks in step with the rows.
        if (marken) *marken << (z.Angaben(r) ? z.Angaben(r)->fehler : QString());
    }
    return aus;
}

// Reads the bytes as a file of the layout, the value-date option as given.
inline Lesung Lesen(const QByteArray& inhalt, int format, bool valuta = false, int textlaenge = 80) {
    // One folder serves all calls and is removed when the program ends. Each call overwrites the
    // same statement, so calls must not overlap.
    static QTemporaryDir tmp;
    {
        // The block closes the file before the reader opens it, so that the bytes are really on
        // disk. WriteOnly also truncates, so a shorter statement keeps no rest of a longer one
        // before it.
        QFile f(tmp.path() + "/auszug.csv");
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns a Lesung.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    Lesung l;
    // The folder is given with its closing slash and the name separately, in the two fields of the
    // state.
    l.z.Importverzeichnis = tmp.path() + u'/';
    l.z.Datei = "auszug.csv";
    l.z.Format = int16_t(format);
    // With the option off, the rows carry the booking day: the first row of format 0 shows
    // 30.12.2019 and not the value date 02.01.2020.
    l.z.Optionen[2] = valuta;
    // The callback stands in for the word list and records the text, ignoring the number passed
    // with it. It refers to the local l, so it is meant for the duration of this call.
    KontoauszugDateiLesen(l.z, textlaenge, [&](const QString& t, long) { l.such << t; });
    // Rows and marks are taken in one pass after reading, when the import table is complete.
    l.zeilen = ZeilenAus(l.z, &l.marken);
    return l;
}

}  // namespace auszugtest
