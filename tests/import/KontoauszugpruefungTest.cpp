// What the statement reader refuses and how it joins purposes: damaged
// ":61:"/":86:" lines, statements whose balances do not add up (MT940 and a
// delimited balance column), the purpose subfields and the SEPA booking
// text. Without the window.

#include "Auszugsdateien.h"

using auszugtest::Lesen;
using auszugtest::s;

namespace {

// A sound statement of two rows with one line put in at file line 5: a
// ":61:" for the second row, or the ":86:" after the second row's ":61:".
QByteArray mitZeile(const char* zeile) {
    if (QByteArray(zeile).startsWith(":86:"))
        return QByteArray(":20:STARTUMS\r\n:61:2606020602C100,00NTRFNONREF\r\n:86:166?00GUTSCHRIFT?20Miete Juni\r\n"
                          ":61:2606020602D12,10NTRF\r\n") +
               zeile + "\r\n:62F:C260602EUR1,00\r\n";
    return QByteArray(":20:STARTUMS\r\n:25:37040044/0532013000\r\n:61:2606020602C100,00NTRFNONREF\r\n"
                      ":86:166?00GUTSCHRIFT?20Miete Juni\r\n") +
           zeile + "\r\n:86:105?20Strom\r\n:62F:C260602EUR1,00\r\n";
}

}  // namespace

TEST(Kontoauszugpruefung, BeschaedigteZeilenSindFehlerhaftMitIhrerZeile) {
    struct Fall {
        const char* was;
        const char* zeile;  // file line 5, the second row's
        const char* grund;
    };
    // The messages quote the piece found at its place in the line: "26O602" are the six places of
    // the value date, "0G02" the four of the entry date, "X1" the two where the mark should begin.
    // A line cut off after the value date is reported for the missing mark, not for the amount
    // that would follow. The O in these figures is the letter, not a zero.
    const Fall faelle[] = {
        {"Buchstabe im Betrag", ":61:2606020602D46613O2,10NTRFNONREF",
         "\":61:\" in Zeile 5 fehlerhaft: Betrag \"46613O2,10\" ist keine Zahl mit Dezimalkomma"},
        {"Betrag ohne Komma", ":61:2606020602D4661NTRF",
         "\":61:\" in Zeile 5 fehlerhaft: Betrag \"4661\" ist keine Zahl mit Dezimalkomma"},
        {"Tausenderpunkt", ":61:2606020602D4.661,00NTRF",
         "\":61:\" in Zeile 5 fehlerhaft: Betrag \"4.661,00\" ist keine Zahl mit Dezimalkomma"},
        {"Buchstabe im Valutadatum", ":61:26O6020602D12,10NTRF",
         "\":61:\" in Zeile 5 fehlerhaft: Valutadatum \"26O602\" ist nicht JJMMTT"},
        {"Buchstabe im Buchungsdatum", ":61:2606020G02D12,10NTRF",
         "\":61:\" in Zeile 5 fehlerhaft: Buchungsdatum \"0G02\" ist nicht MMTT"},
        {"Kennung fehlt", ":61:2606020602X12,10NTRF",
         "\":61:\" in Zeile 5 fehlerhaft: Soll/Haben-Kennung \"X1\" unbekannt"},
        {"Buchungsschlüssel fehlt", ":61:2606020602D12,10",
         "\":61:\" in Zeile 5 fehlerhaft: Buchungsschlüssel \"\" fehlt oder ist ungültig"},
        {"Buchungsschlüssel falsch", ":61:2606020602D12,10XTRF",
         "\":61:\" in Zeile 5 fehlerhaft: Buchungsschlüssel \"XTRF\" fehlt oder ist ungültig"},
        {"abgeschnitten", ":61:260602", "\":61:\" in Zeile 5 fehlerhaft: Soll/Haben-Kennung \"\" unbekannt"},
        {"86 mit Buchstabe im Code", ":86:1X6?20Miete",
         "\":86:\" in Zeile 5 fehlerhaft: Geschäftsvorfallcode \"1X6\" ungültig"},
        {"86 mit falschem Unterfeld", ":86:166?20Miete?X1Juli", "\":86:\" in Zeile 5 fehlerhaft: Unterfeld \"?X1\" ungültig"},
        {"86 abgeschnitten", ":86:16", "\":86:\" in Zeile 5 fehlerhaft: Geschäftsvorfallcode \"16\" ungültig"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const auszugtest::Lesung l = Lesen(mitZeile(f.zeile), 6);
        // One mark per row, in row order: the damaged line still leaves a second row, and the
        // first stays unmarked.
        EXPECT_EQ(l.marken, QStringList({QString(), s(f.grund)}));
        EXPECT_TRUE(l.z.Bericht.Zeile().contains(QStringLiteral(", 1 fehlerhaft"))) << l.z.Bericht.Zeile().toStdString();
    }
    // A faulty amount reaches neither column; the sound rows are read as before.
    const auszugtest::Lesung l = Lesen(mitZeile(":61:2606020602D46613O2,10NTRFNONREF"), 6);
    ASSERT_EQ(l.zeilen.size(), 2);
    EXPECT_EQ(l.zeilen[0], "02.06.2026|Miete Juni|100,00|");
    // The fields are date, text, Soll and Haben. The damaged row keeps its date and takes its text
    // from the ":86:" behind it, while both amounts stay empty.
    EXPECT_EQ(l.zeilen[1], "02.06.2026|Strom||");
}

TEST(Kontoauszugpruefung, SaldenJeAuszug) {
    struct Fall {
        const char* was;
        QByteArray inhalt;
        QStringList marken;  // per row
    };
    const QByteArray kopf = ":20:STARTUMS\r\n:25:37040044/0532013000\r\n";
    const QString falsch = s("Kontoauszug 00012/001 geht nicht auf: Anfangssaldo 1.000,00 + Umsätze 150,00 = 1.150,00, "
                             "Schlusssaldo (Zeile 9) 1.250,00");
    // The third case runs below zero: -10,00, plus 5,00 for the reversed debit, minus 1,50 for the
    // reversed credit, gives -6,50; page two takes that up and reaches 0,00 with its 6,50. In the
    // fourth, 1,00 - 2,00 = -1,00 misses the closing 1,00, and just the second statement's row is
    // marked. With a faulty amount that fault alone is reported, since a sum lacking the amount
    // would prove nothing.
    const Fall faelle[] = {
        {"geht auf", kopf + ":28C:00012/001\r\n:60F:C260601EUR1000,00\r\n:61:2606020602C200,00NTRF\r\n:86:999a\r\n"
                            ":61:2606030603D50,00NTRF\r\n:86:999b\r\n:62F:C260630EUR1150,00\r\n",
         {"", ""}},
        {"geht nicht auf", kopf + ":28C:00012/001\r\n:60F:C260601EUR1000,00\r\n:61:2606020602C200,00NTRF\r\n:86:999a\r\n"
                                  ":61:2606030603D50,00NTRF\r\n:86:999b\r\n:62F:C260630EUR1250,00\r\n",
         {falsch, falsch}},
        // Debit balances, reversals and a statement over two pages.
        {"Sollsalden, Storni, Zwischensalden",
         kopf + ":28C:7/1\r\n:60F:D260601EUR10,00\r\n:61:260602RD5,00NTRF\r\n:61:260602RC1,50NTRF\r\n:62M:D260602EUR6,50\r\n"
                ":28C:7/2\r\n:60M:D260602EUR6,50\r\n:61:260603C6,50NTRF\r\n:62F:C260603EUR0,00\r\n",
         {"", "", ""}},
        {"zweiter Auszug falsch, erster bleibt",
         kopf + ":28C:1\r\n:60F:C260601EUR0,\r\n:61:260602C1,NTRF\r\n:62F:C260602EUR1,\r\n"
                ":20:X\r\n:28C:2\r\n:60F:C260602EUR1,\r\n:61:260603D2,00NTRF\r\n:62F:C260603EUR1,00\r\n",
         {"", s("Kontoauszug 2 geht nicht auf: Anfangssaldo 1,00 + Umsätze -2,00 = -1,00, Schlusssaldo (Zeile 11) 1,00")}},
        // Without both balances, or with a faulty row, there is nothing to compare.
        {"ohne Anfangssaldo", kopf + ":61:2606020602C200,00NTRF\r\n:62F:C260630EUR1,00\r\n", {""}},
        {"fehlerhafte Zeile", kopf + ":60F:C260601EUR0,00\r\n:61:2606020602C2O0,00NTRF\r\n:62F:C260630EUR1,00\r\n",
         {s("\":61:\" in Zeile 4 fehlerhaft: Betrag \"2O0,00\" ist keine Zahl mit Dezimalkomma")}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const auszugtest::Lesung l = Lesen(f.inhalt, 6);
        EXPECT_EQ(l.marken, f.marken);
    }
    // Index 1 is the case "geht nicht auf", so new cases belong behind it. Both rows carry the
    // message, but the report gives it once.
    const auszugtest::Lesung l = Lesen(faelle[1].inhalt, 6);
    EXPECT_EQ(l.z.Bericht.Zeile(), s("2 Zeilen gelesen, 2 fehlerhaft; ") + falsch);
}

TEST(Kontoauszugpruefung, SaldenspalteEinerTextdatei) {
    // Postbank text: the balance after each row, oldest or newest first.
    const QByteArray kopf = "Kontoumsätze Postbank Giro\r\n\r\n"
                            "Buchungsdatum\tWertstellung\tUmsatzart\tVerwendungszweck\tName\tKonto\tBetrag (EUR)\tSaldo (EUR)\r\n";
    struct Fall {
        const char* was;
        QByteArray zeilen;
        QStringList marken;
    };
    const Fall faelle[] = {
        {"aufsteigend", "03.02.2026\t03.02.2026\tGutschrift\tMiete\tJürgen\tDE33\t850,00\t1.850,00\r\n"
                        "04.02.2026\t04.02.2026\tEntgelt\tKonto\t\t\t-5,90\t1.844,10\r\n",
         {"", ""}},
        {"absteigend", "04.02.2026\t04.02.2026\tEntgelt\tKonto\t\t\t-5,90\t1.844,10\r\n"
                       "03.02.2026\t03.02.2026\tGutschrift\tMiete\tJürgen\tDE33\t850,00\t1.850,00\r\n"
                       "02.02.2026\t02.02.2026\tGutschrift\tRest\t\t\t1.000,00\t1.000,00\r\n",
         {"", "", ""}},
        {"Lücke", "03.02.2026\t03.02.2026\tGutschrift\tMiete\tJürgen\tDE33\t850,00\t1.850,00\r\n"
                  "04.02.2026\t04.02.2026\tEntgelt\tKonto\t\t\t-5,90\t1.845,10\r\n"
                  "05.02.2026\t05.02.2026\tEntgelt\tKonto\t\t\t-1,00\t1.844,10\r\n",
         {"", s("Kontoauszug geht nicht auf: Saldo in Zeile 5 ist 1.845,10, nach dem Saldo in Zeile 4 und dem Betrag "
                "wären es 1.844,10"),
          ""}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        EXPECT_EQ(Lesen(kopf + f.zeilen, 1).marken, f.marken);
    }
}

TEST(Kontoauszugpruefung, VerwendungszweckUndBuchungstext) {
    struct Fall {
        const char* was;
        const char* details;  // the ":86:" with its continuation lines
        // zweck and name are the statement's columns in full. text is the booking text, cut at 50
        // characters; such is the search text, the name first and then the uncut purpose, each
        // followed by a blank.
        const char *zweck, *name, *text, *such;
    };
    // A purpose may be cut in mid-word, so its pieces are joined bare: "Bele" and "g" give
    // "Beleg", and "0" and "1.06." across a line end give "01.06.". ?30 and ?31 stay out of it.
    // The booking text takes what follows SVWZ+, or without that tag what stands before the first
    // one, and adds the name if there is room: the 49 characters of the first case leave none,
    // "Kurz" does. A lone "?" is dropped without a fault.
    const Fall faelle[] = {
        {"Stücke ohne Trenner, Umlaut am Schnitt",
         ":86:166?00GUTSCHRIFT?20Miete Juni für Wohnung 3, Bele?21g 4711 Herr Sch?22äfer?32Hans Schäfer",
         "Miete Juni für Wohnung 3, Beleg 4711 Herr Schäfer", "Hans Schäfer",
         "Miete Juni für Wohnung 3, Beleg 4711 Herr Schäfer", "Hans Schäfer Miete Juni für Wohnung 3, Beleg 4711 Herr Schäfer "},
        {"SEPA mit SVWZ, 60 bis 63, Name in zwei Stücken",
         ":86:166?00SEPA-GUTSCHRIFT?20EREF+RE-2026-0042?21MREF+M-77?22CRED+DE98ZZZ09999999999?23SVWZ+Rechnung 42 vom 0\r\n"
         "?241.06. R?25at 3?30BYLADEM1001?31DE02120300000000202051?32Hausverwaltung Müller-Lüden?33scheid GmbH?60 Danke für\r\n"
         "?61 die pünktliche Z?62ahlung",
         "EREF+RE-2026-0042MREF+M-77CRED+DE98ZZZ09999999999SVWZ+Rechnung 42 vom 01.06. Rat 3 Danke für die pünktliche Zahlung",
         "Hausverwaltung Müller-Lüdenscheid GmbH", "Rechnung 42 vom 01.06. Rat 3 Danke für die pünktli",
         "Hausverwaltung Müller-Lüdenscheid GmbH EREF+RE-2026-0042MREF+M-77CRED+DE98ZZZ09999999999SVWZ+Rechnung 42 vom 01.06. "
         "Rat 3 Danke für die pünktliche Zahlung "},
        {"SEPA ohne SVWZ", ":86:105?00LASTSCHRIFT?20Abschlag Strom Mai EREF+?21E-1 MREF+MA-9 CRED+DE11?32Stadtwerke",
         "Abschlag Strom Mai EREF+E-1 MREF+MA-9 CRED+DE11", "Stadtwerke", "Abschlag Strom Mai Stadtwerke",
         "Stadtwerke Abschlag Strom Mai EREF+E-1 MREF+MA-9 CRED+DE11 "},
        {"Name, wo Platz bleibt", ":86:166?20SVWZ+Kurz?32Müller & Söhne?33Handelsgesellschaft mbH", "SVWZ+Kurz",
         "Müller & Söhne Handelsgesellschaft mbH", "Kurz Müller & Söhne Handelsgesellschaft mbH",
         "Müller & Söhne Handelsgesellschaft mbH SVWZ+Kurz "},
        {"leere Unterfelder", ":86:166?20Miete??21 Juni?", "Miete Juni", "", "Miete Juni", "Miete Juni "},
        {"Freitext", ":86:999Freitext mit Ümlaut", "999Freitext mit Ümlaut", "", "999Freitext mit Ümlaut",
         "999Freitext mit Ümlaut "},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const QByteArray datei = QByteArray(":61:2606020602C1,00NTRF\r\n") + f.details + "\r\n:62F:C260602EUR1,00\r\n";
        const auszugtest::Lesung l = Lesen(datei, 6, false, 50);
        ASSERT_EQ(l.zeilen.size(), 1);
        EXPECT_EQ(vb::alsText(l.z.Importtabelle.Value(1, ErsteAuszugsspalte + 4)).value_or(QString()), s(f.zweck));
        // "Lüden" and "scheid" meet without a blank, where ?32 has 27 characters; the shorter
        // "Müller & Söhne" gets one before ?33.
        EXPECT_EQ(vb::alsText(l.z.Importtabelle.Value(1, ErsteAuszugsspalte + 7)).value_or(QString()), s(f.name));
        EXPECT_EQ(vb::alsText(l.z.Importtabelle.Value(1, SpalteText)).value_or(QString()), s(f.text));
        ASSERT_EQ(l.such.size(), 1);
        EXPECT_EQ(l.such[0], s(f.such));
        EXPECT_TRUE(l.marken[0].isEmpty()) << l.marken[0].toStdString();
    }
}

TEST(Kontoauszugpruefung, SepaVerwendungszweck) {
    // A tag ends the value before it even without a blank, as in "1MREF+". Two SVWZ+ parts are
    // joined with a blank, and IBAN+ or BIC+ ends a part as well. Without SVWZ+ the text before
    // the first tag counts, which may be empty. A plus sign alone makes no tag, so "1+1 Internet"
    // comes back unchanged.
    const std::pair<const char*, const char*> faelle[] = {
        {"EREF+1MREF+2SVWZ+Miete Juni", "Miete Juni"},
        {"SVWZ+Miete Juni ABWA+Hausverwaltung", "Miete Juni"},
        {"KREF+K1 SVWZ+Teil 1 IBAN+DE02 BIC+BYLADEM1 SVWZ+Teil 2", "Teil 1 Teil 2"},
        {"Miete Juni EREF+NOTPROVIDED", "Miete Juni"},
        {"EREF+NOTPROVIDED", ""},
        {"Miete Juni", "Miete Juni"},
        {"1+1 Internet", "1+1 Internet"},
        {"", ""},
    };
    for (const auto& [zweck, text] : faelle) EXPECT_EQ(SepaVerwendungszweck(s(zweck)), s(text)) << zweck;
}
