// Field-assignment files: their eleven lines, old CP1252 files, the names a
// user may save under.

#include <gtest/gtest.h>

#include <QFile>

#include "FremdUmgebung.h"
#include "import/Importzuweisung.h"

// Checks that a field-assignment file survives writing and reading, and which names it may be
// saved under. ZuweisungsdateiText turns an Importzuweisung into lines; ZuweisungsdateiZeilen
// splits the bytes again, and ZuweisungsdateiSchalter and ZuweisungenAusZeile interpret single
// lines. A line's meaning lies in its position alone, so a blank value still needs its line.
// Reading accepts more than writing produces, for example lone carriage returns, CP1252 and stray
// byte order marks.
TEST(Importzuweisung, ElfZeilenHinUndZurueck) {
    Importzuweisung z;
    z.quellart = QStringLiteral("Textformat");
    z.ordner = QStringLiteral("/daten/import");
    z.datei = QStringLiteral("Konten.txt");
    z.oem = true;
    z.feldnamen = true;
    z.anfuehrung = false;
    z.trenner = QStringLiteral(",");
    z.automatisch = false;
    z.zieltabelle = QStringLiteral("Konten");
    z.zuweisungen = {QStringLiteral("KontoNr = KontoNr"), QStringLiteral("Bezeichnung = Bezeichnung")};
    const QByteArray b = ZuweisungsdateiText(z);
    EXPECT_EQ(b, QByteArray("Textformat\r\n/daten/import\r\nKonten.txt\r\n 1 \r\n 1 \r\n 0 \r\n,\r\n\r\n 0 \r\nKonten\r\n"
                            "KontoNr = KontoNr@Bezeichnung = Bezeichnung@\r\n"));
    const QStringList zeilen = ZuweisungsdateiZeilen(b);
    ASSERT_EQ(zeilen.size(), 11);
    EXPECT_EQ(zeilen[6], QStringLiteral(","));
    EXPECT_EQ(zeilen[7], QString());
    EXPECT_TRUE(ZuweisungsdateiSchalter(zeilen[3]));
    EXPECT_FALSE(ZuweisungsdateiSchalter(zeilen[5]));
    // Hand-edited switches: a number beyond a Double is set, a tiny one is 0.
    for (const auto& [zeile, an] : std::vector<std::pair<const char*, bool>>{
             {"1e99999", true}, {"-1e99999", true}, {"1e-99999", false}, {"", false}, {"ja", false}})
        EXPECT_EQ(ZuweisungsdateiSchalter(QString::fromUtf8(zeile)), an) << zeile;
    EXPECT_EQ(ZuweisungenAusZeile(zeilen[10]), z.zuweisungen);
    // Blanks around an assignment are cut off, and the empty piece between the two "@" gives no
    // entry.
    EXPECT_EQ(ZuweisungenAusZeile(QStringLiteral("A = B@@ C = D @")),
              (QStringList{QStringLiteral("A = B"), QStringLiteral("C = D")}));
    // Lines after the eleventh are not read; missing ones are missing.
    EXPECT_EQ(ZuweisungsdateiZeilen(b + "zwölfte\r\n").size(), 11);
    // A byte order mark out of place is no part of the line.
    EXPECT_EQ(ZuweisungsdateiZeilen("\t\xEF\xBB\xBF Textformat \xEF\xBB\xBF\r\n"), QStringList{QStringLiteral("Textformat")});
    // The last line counts even without a line break behind it.
    EXPECT_EQ(ZuweisungsdateiZeilen("dBase III\r\n/x").size(), 2);
}

// What is read from a file, written and read again, is what was read: byte
// order marks, tabs and lone carriage returns included.
TEST(Importzuweisung, GeschriebenGelesenBleibtGleich) {
    QByteArray fund;
    {
        // Read from the source tree, so the test needs that folder at run time.
        QFile f(QStringLiteral(TALDRIN_SOURCE_DIR "/fuzz/importzuweisung_seeds/bom_tab_cr.izw"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        fund = f.readAll();
    }
    // Ten lines ended by a lone CR; each case appends its own eleventh line, the one with the
    // assignments.
    const QByteArray zehn = "Textformat\r/d\rK.txt\r 1 \r 1 \r 0 \r;\r\r 0 \rKonten\r";
    struct Fall {
        QByteArray text;
        QStringList zuweisungen;
    };
    // Marks, tabs and blanks are cut off at the edges of a piece, and a piece with nothing else in
    // it is dropped. Inside a piece a tab stays, as in "A\tB". The last case has blank lines from
    // the second to the tenth, which must still be counted.
    const Fall faelle[] = {
        {fund, {}},
        {zehn + "A = B@\xEF\xBB\xBF C = D \xEF\xBB\xBF@\t\xEF\xBB\xBF@", {QStringLiteral("A = B"), QStringLiteral("C = D")}},
        {zehn + "\xEF\xBB\xBF\t@A\tB@ \xEF\xBB\xBF", {QStringLiteral("A\tB")}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF\tX\r\r\r\r\r\r\r\r\r\r\t\xEF\xBB\xBF\t@\xEF\xBB\xBF", {}},
    };
    for (const Fall& f : faelle) {
        const QStringList zeilen = ZuweisungsdateiZeilen(f.text);
        ASSERT_EQ(zeilen.size(), 11) << f.text.toHex().constData();
        // Filled strictly by line position, in the order in which ZuweisungsdateiText writes the
        // fields.
        Importzuweisung z;
        z.quellart = zeilen[0];
        z.ordner = zeilen[1];
        z.datei = zeilen[2];
        z.oem = ZuweisungsdateiSchalter(zeilen[3]);
        z.feldnamen = ZuweisungsdateiSchalter(zeilen[4]);
        z.anfuehrung = ZuweisungsdateiSchalter(zeilen[5]);
        z.trenner = zeilen[6];
        z.accesstabelle = zeilen[7];
        z.automatisch = ZuweisungsdateiSchalter(zeilen[8]);
        z.zieltabelle = zeilen[9];
        z.zuweisungen = ZuweisungenAusZeile(zeilen[10]);
        EXPECT_EQ(z.zuweisungen, f.zuweisungen) << f.text.toHex().constData();
        const QStringList wieder = ZuweisungsdateiZeilen(ZuweisungsdateiText(z));
        ASSERT_EQ(wieder.size(), 11);
        for (int i : {0, 1, 2, 6, 7, 9}) EXPECT_EQ(wieder[i], zeilen[i]) << i << ' ' << f.text.toHex().constData();
        EXPECT_EQ(ZuweisungenAusZeile(wieder[10]), z.zuweisungen) << f.text.toHex().constData();
    }
}

TEST(Importzuweisung, AlteDateiInCp1252) {
    // 0xE4 is ä in CP1252 and not valid UTF-8 before a "t". The file has three lines and gives
    // three; nothing is filled up to eleven.
    const QStringList zeilen = ZuweisungsdateiZeilen("MS-Access\r\nC:\\Daten\r\nUms\xE4tze.mdb\r\n");
    ASSERT_EQ(zeilen.size(), 3);
    EXPECT_EQ(zeilen[1], QStringLiteral("C:\\Daten"));
    EXPECT_EQ(zeilen[2], QStringLiteral("Umsätze.mdb"));
}

TEST(Importzuweisung, Dateinamen) {
    // An empty answer from ZuweisungsnamePruefen means allowed. Path separators, control
    // characters and a leading dot are refused; a dot further in, as in Konten.neu, is fine.
    // Blanks around a name are accepted, a name of blanks alone is not.
    struct Fall {
        const char* name;
        bool erlaubt;
    } faelle[] = {{"../x", false}, {"a/b", false}, {"a\\b", false}, {"   ", false}, {".", false},
                  {".versteckt", false}, {"a\tb", false}, {"Konten.neu", true}, {"Bank", true}, {" Bank ", true}};
    for (const Fall& f : faelle)
        EXPECT_EQ(ZuweisungsnamePruefen(QString::fromUtf8(f.name)).isEmpty(), f.erlaubt) << f.name;
    EXPECT_TRUE(ZuweisungsnamePruefen(QStringLiteral("../x")).endsWith(QStringLiteral("Bitte korrigieren Sie die Eingabe!")));
}
