// Matching rows to the search-word list, the single words of a row and
// adding marked words to an entry.

#include <random>

#include "ImportUmgebung.h"
#include "import/Kontoauszugleser.h"
#include "import/Suchwoerter.h"
#include "platform/ui/Liste.h"

namespace {

// Checks how the text of a statement row finds its entry in the search-word list, and how words of
// a row get into that list. This helper builds lists of accounts, words and replacement text, from
// which Suchwortmuster is made; its answer is the entry's number from 1, or 0 for no match. Fixed
// cases set the rules, and random ones hold the automaton against the plain search. The last test
// goes through the window, where showing a row's words also chooses the entry that the marked
// words are added to.
ui::TabellenArray liste(const std::vector<std::array<const char*, 3>>& eintraege) {
    ui::TabellenArray l(1, long(eintraege.size()), 0, 2);
    for (size_t i = 0; i < eintraege.size(); ++i)
        for (long c = 0; c < 3; ++c) l.SetValue(long(i) + 1, c, vb::Variant(QString::fromUtf8(eintraege[i][size_t(c)])));
    return l;
}

}  // namespace

// Blanks and commas separate alternatives, and UND ties its two neighbours together, even across a
// comma. A piece may match inside a longer word and upper or lower case does not matter, but ß and
// SS stay different. An UND without a neighbour on one side ties nothing, so "UND Miete" matches
// "Miete", while "UND" alone matches nothing.
TEST(Suchwortzuordnung, Treffer) {
    struct Fall {
        std::vector<std::array<const char*, 3>> eintraege;
        const char* text;
        long treffer;
    };
    // In "Wasserwerk Gasse" the first entry finds both Gas and Wasser and wins over the second. In
    // "Wasserwerk" alone Gas is missing, so the answer is 2. Finding "aab" in "aaab" needs the
    // automaton to fall back to "aa" at the third a instead of starting again.
    const Fall faelle[] = {
        {{{"4400", "MIETE", ""}, {"4410", "Miete UND Garage", ""}}, "Miete Garage Mai", 1},
        {{{"4400", "Strom UND Stadtwerke", ""}}, "Abschlag Stadtwerke", 0},
        {{{"4400", "Strom UND Stadtwerke", ""}}, "Stadtwerke Strom", 1},
        {{{"4400", "Strom,UND Stadtwerke", ""}}, "nur Stadtwerke", 0},
        {{{"4400", "Strom,UND Stadtwerke", ""}}, "Strom Stadtwerke", 1},
        // An empty piece counts for nothing: the conjunction holds as without the comma.
        {{{"4400", "Strom, UND Stadtwerke", ""}}, "Strom", 0},
        {{{"4400", "Strom, UND Stadtwerke", ""}}, "Stadtwerke", 0},
        {{{"4400", "Strom, UND Stadtwerke", ""}}, "Stadtwerke Strom", 1},
        {{{"4400", "Strom,,  Gas", ""}}, "Gasag", 1},
        {{{"4400", "Bank", ""}}, "Sparkassenbank", 1},
        {{{"4400", "müller", ""}}, "MÜLLER GmbH", 1},
        {{{"4400", "Straße", ""}}, "STRASSE", 0},
        {{{"4400", "STRASSE", ""}}, "Hauptstrasse 5", 1},
        {{{"4400", "Grüße", ""}}, "viele GRÜSSE", 0},
        {{{"4400", "Grüße", ""}}, "VIELE GRÜßE", 1},
        // Pieces inside one another, across entries: the first entry in list order wins.
        {{{"4400", "werke", ""}, {"4410", "Stadtwerke", ""}}, "Stadtwerke", 1},
        {{{"4400", "Gas UND Wasser", ""}, {"4410", "Wasserwerk", ""}}, "Wasserwerk Gasse", 1},
        {{{"4400", "Gas UND Wasser", ""}, {"4410", "Wasserwerk", ""}}, "Wasserwerk", 2},
        {{{"4400", "Miete", ""}, {"4410", "Miete", ""}}, "miete", 1},
        {{{"4400", "aab", ""}}, "aaab", 1},
        {{{"4400", "UND", ""}}, "und", 0},
        {{{"4400", "UND Miete", ""}}, "Miete", 1},
        {{{"4400", "Miete UND", ""}}, "Miete", 1},
        {{{"4400", "Miete Pacht", ""}}, "Pacht Juni", 1},
        {{{"4400", "", ""}}, "irgendwas", 0},
        {{{"4400", "A UND B UND C", ""}}, "A B", 0},
        {{{"4400", "A UND B UND C", ""}}, "C B A", 1},
        {{{"4400", "Miete", ""}}, "", 0},
    };
    for (const Fall& f : faelle) {
        // The list is a temporary that is gone after this line, so the pattern must not depend on
        // it when it searches.
        const Suchwortmuster m(liste(f.eintraege));
        EXPECT_EQ(m.Treffer(QString::fromUtf8(f.text)), f.treffer) << f.text << " / " << f.eintraege[0][1];
        // Both searches are held against the fixed answer, because the random test compares them
        // only with each other and would miss a mistake they share.
        EXPECT_EQ(m.TrefferEinzeln(QString::fromUtf8(f.text)), f.treffer) << f.text << " / " << f.eintraege[0][1];
    }
}

// The automaton against the piece-by-piece search, on lists and texts drawn
// from a small alphabet, so that pieces overlap, nest and repeat a lot.
TEST(Suchwortzuordnung, AutomatWieEinzelsuche) {
    // The fixed seed repeats the same draws from run to run, so a reported round can be reached
    // again.
    std::mt19937 zufall(4711);
    // Three of the twelve characters are blanks and one is a comma, which keeps the pieces short.
    // ß next to s and the umlauts in both cases test the folding of letters.
    const QString zeichen = QString::fromUtf8("abAB äÄßs,  ");
    auto wort = [&](int laenge) {
        QString w;
        for (int i = 0; i < laenge; ++i) w += zeichen[qsizetype(zufall() % zeichen.size())];
        return w;
    };
    long treffer = 0;
    for (int runde = 0; runde < 300; ++runde) {
        const int n = 1 + int(zufall() % 12);
        ui::TabellenArray l(1, n, 0, 2);
        for (int r = 1; r <= n; ++r) {
            QString woerter = wort(int(zufall() % 9));
            // About a third of the entries get a conjunction, with UND set off by blanks or, in
            // lower case, by commas.
            if (zufall() % 3 == 0) woerter += (zufall() % 2 ? QStringLiteral(" UND ") : QStringLiteral(",und,")) + wort(3);
            l.SetValue(r, 0, vb::Variant(QString::number(4000 + r)));
            l.SetValue(r, 1, vb::Variant(woerter));
        }
        const Suchwortmuster m(l);
        // 300 rounds of 20 texts make 6000 comparisons. A text has 0 to 15 characters, so the
        // empty one occurs too.
        for (int t = 0; t < 20; ++t) {
            const QString text = wort(int(zufall() % 16));
            const long soll = m.TrefferEinzeln(text);
            ASSERT_EQ(m.Treffer(text), soll) << runde << " \"" << text.toStdString() << "\"";
            treffer += soll != 0;
        }
    }
    // Without this check two searches that found nothing at all would agree and pass.
    EXPECT_GT(treffer, 1000);  // the draws do match, often
}

TEST(Suchwortzuordnung, Schreiben) {
    KontoauszugZustand z;
    z.Importtabelle.ReDim(1, 3, 0, 7);
    // The cells start with known values, so that one left alone can be told from one written.
    for (long r = 1; r <= 3; ++r) {
        z.Importtabelle.SetValue(r, SpalteUStKto, vb::Variant(QStringLiteral("alt")));
        z.Importtabelle.SetValue(r, SpalteText, vb::Variant(QStringLiteral("Lesertext")));
    }
    // The three entries cover one account without a text, no account at all, and a pair of
    // accounts with a text. The pair is split at the comma into contra account and VAT account.
    const Suchwortmuster m(liste({{"4400", "Miete", ""}, {"", "Strom", "nie"}, {"4900,1576", "Telekom", "Telefon"}}));
    m.Zuordnen(z, "Miete Mai", 1);
    m.Zuordnen(z, "Strom", 2);
    m.Zuordnen(z, "Telekom Rechnung", 3);
    // A cell that holds no text reads as an empty string, which is how the untouched account of
    // row 2 passes below.
    auto w = [&](long r, long c) { return vb::alsText(z.Importtabelle.Value(r, c)).value_or(QString()); };
    EXPECT_EQ(w(1, SpalteGegKto), "4400");
    EXPECT_EQ(w(1, SpalteUStKto), "alt");
    EXPECT_EQ(w(1, SpalteText), "Lesertext");
    EXPECT_EQ(w(2, SpalteGegKto), "");  // no accounts: nothing written, not even the text
    EXPECT_EQ(w(2, SpalteText), "Lesertext");
    EXPECT_EQ(w(3, SpalteGegKto), "4900");
    EXPECT_EQ(w(3, SpalteUStKto), "1576");
    EXPECT_EQ(w(3, SpalteText), "Telefon");
}

TEST(Suchwortzuordnung, EinzelwortTextJeLayout) {
    KontoauszugZustand z;
    z.Importtabelle.ReDim(1, 1, 0, ErsteAuszugsspalte + 9);
    const char* felder[] = {"eins", "zwei", "drei", "vier", "fünf", "  ", "sieben", "acht"};
    // Field numbers count from 1, so field n lies in column ErsteAuszugsspalte + n - 1. Field 6 is
    // blank on purpose.
    for (int n = 1; n <= 8; ++n)
        z.Importtabelle.SetValue(1, ErsteAuszugsspalte + n - 1, vb::Variant(QString::fromUtf8(felder[n - 1])));
    struct Fall {
        int16_t format;
        // Text1, Text2, Text3, Text4, Name, SplitText, SplitName
        std::array<int, 7> spalten;
        const char* text;
    };
    // Formats 0, 7 and 12 join fields 5, 4 and 3, while 8 and 9 take a single field; none of them
    // needs the column settings. In the others a 0 means no field. Format 5 with 1, 0, 3 and 6
    // passes over the 0 and the blank field 6, giving "eins drei " with a blank after each word.
    // Format 2 puts the split name before the split text.
    const Fall faelle[] = {
        {0, {}, "fünf vier drei"},
        {7, {}, "fünf vier drei"},
        {12, {}, "fünf vier drei"},
        {8, {}, "drei"},
        {9, {}, "vier"},
        {6, {8, 6}, "acht "},  // a blank field is left out
        {11, {1, 2}, "eins zwei "},
        {4, {0, 2}, "zwei "},
        {5, {1, 0, 3, 6}, "eins drei "},
        {13, {7, 3, 0, 0, 4, 6, 0}, "vier drei  sieben"},  // split text blank: name and texts
        {2, {0, 0, 0, 0, 4, 5, 2}, "zwei fünf"},
        {3, {1, 0, 0, 0, 0, 5, 6}, "fünf eins"},
    };
    for (const Fall& f : faelle) {
        // One state serves all the cases, so each sets all seven columns; otherwise a column from
        // the case before would slip into the text.
        z.Format = f.format;
        z.SpalteText1 = f.spalten[0];
        z.SpalteText2 = f.spalten[1];
        z.SpalteText3 = f.spalten[2];
        z.SpalteText4 = f.spalten[3];
        z.SpalteName = f.spalten[4];
        z.SpalteSplitText = f.spalten[5];
        z.SpalteSplitName = f.spalten[6];
        EXPECT_EQ(EinzelwortText(z, 1), QString::fromUtf8(f.text)) << f.format;
    }
}

TEST_F(ImportTest, EinzelwoerterUndHinzufuegen) {
    KontoauszugleserEinrichten();
    EinstellungSchreiben("KontoauszugWortliste", "4400=Deutsche Telekom AG=\r", true);
    EinstellungSchreiben("KontoauszugImportformat", "6");
    Importfenster& f = oeffnen();
    // A row as MT940 gives it: name in field 8, purpose in field 5.
    KontoauszugZustand& z = f.Zustand;
    // Format 6 builds its text from these fields in this order. Fields 8 and 5 are columns 14 and
    // 11 of the table, so the name's words come before those of the purpose.
    z.SpalteText1 = 8;
    z.SpalteText2 = 5;
    z.Importtabelle.ReDim(1, 2, 0, 14);
    z.Importtabelle.SetValue(1, SpalteGegKto, vb::Variant(QStringLiteral("4400")));
    z.Importtabelle.SetValue(1, 14, vb::Variant(QStringLiteral("Telekom")));
    z.Importtabelle.SetValue(1, 11, vb::Variant(QStringLiteral("Miete, Mai 2024 / X Tele Ref=77")));
    z.Importtabelle.SetValue(2, SpalteGegKto, vb::Variant(QStringLiteral("4900")));
    z.Importtabelle.SetValue(2, SpalteUStKto, vb::Variant(QStringLiteral("1576")));
    z.Importtabelle.SetValue(2, 14, vb::Variant(QStringLiteral("Stadtwerke")));
    z.ZeilenAngleichen();
    z.Zeilenanzahl = 2;
    f.TabelleBinden();
    // The list of words is made for the row the booking table stands on, so the bookmark has to be
    // set first.
    f.TDBGrid1->setBookmark(ui::ArrayLesezeichen(1));
    EinzelwoerterAnzeigen(f, false);
    ASSERT_TRUE(f.TDBList1->isVisible());
    EXPECT_EQ(z.SuchwortZiel, 1);  // the entry with the same accounts
    QStringList woerter;
    // The comma after "Miete" is cut off, and the slash and the single letter X are not offered.
    for (long r = 1; r <= f.Einzelwoerter.UpperBound(1); ++r) woerter << zelle(f.Einzelwoerter, r, 1);
    // "Ref=77" is not offered: the stored list cannot hold an "=".
    EXPECT_EQ(woerter, (QStringList{"Telekom", "Miete", "Mai", "2024", "Tele"}));
    EXPECT_EQ(zelle(f.Einzelwoerter, 1, 0), "4400");
    // Words the entry already holds, also as part of one, add nothing.
    for (long r : {1, 5}) f.TDBList1->SelBookmarks().Add(ui::ArrayLesezeichen(r));
    SuchwoerterHinzufuegen(f);
    EXPECT_EQ(zelle(z.Suchwortliste, 1, 1), "Deutsche Telekom AG");
    f.TDBList1->SelBookmarks().Clear();
    // Row 3 is marked before row 2, and the words are added in the order of marking: "Mai" comes
    // before "Miete".
    for (long r : {3, 2}) f.TDBList1->SelBookmarks().Add(ui::ArrayLesezeichen(r));
    SuchwoerterHinzufuegen(f);
    EXPECT_EQ(zelle(z.Suchwortliste, 1, 1), "Deutsche Telekom AG Mai Miete");
    // Closes the word list, as the loss of focus would, before it is opened for another row.
    f.TDBList1_LostFocus();
    // A row whose accounts no entry has: a new entry after the last.
    f.TDBGrid1->setBookmark(ui::ArrayLesezeichen(2));
    EinzelwoerterAnzeigen(f, false);
    // The target is one past the last entry; the entry itself is created only when words are
    // added. Its account cell joins both accounts of the row as "4900,1576".
    EXPECT_EQ(z.SuchwortZiel, 2);
    f.TDBList1->SelBookmarks().Add(ui::ArrayLesezeichen(1));
    SuchwoerterHinzufuegen(f);
    ASSERT_EQ(z.Suchwortliste.Count(1), 2);
    EXPECT_EQ(zelle(z.Suchwortliste, 2, 0), "4900,1576");
    EXPECT_EQ(zelle(z.Suchwortliste, 2, 1), "Stadtwerke");
    // No marks: nothing.
    f.TDBList1->SelBookmarks().Clear();
    SuchwoerterHinzufuegen(f);
    EXPECT_EQ(z.Suchwortliste.Count(1), 2);
}
