// Field-assignment files: their eleven lines, old CP1252 files, the names a
// user may save under.

#include <gtest/gtest.h>

#include "FremdUmgebung.h"
#include "import/Importzuweisung.h"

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
    EXPECT_EQ(ZuweisungenAusZeile(QStringLiteral("A = B@@ C = D @")),
              (QStringList{QStringLiteral("A = B"), QStringLiteral("C = D")}));
    // Lines after the eleventh are not read; missing ones are missing.
    EXPECT_EQ(ZuweisungsdateiZeilen(b + "zwölfte\r\n").size(), 11);
    // A byte order mark out of place is no part of the line.
    EXPECT_EQ(ZuweisungsdateiZeilen("\t\xEF\xBB\xBF Textformat \xEF\xBB\xBF\r\n"), QStringList{QStringLiteral("Textformat")});
    EXPECT_EQ(ZuweisungsdateiZeilen("dBase III\r\n/x").size(), 2);
}

TEST(Importzuweisung, AlteDateiInCp1252) {
    const QStringList zeilen = ZuweisungsdateiZeilen("MS-Access\r\nC:\\Daten\r\nUms\xE4tze.mdb\r\n");
    ASSERT_EQ(zeilen.size(), 3);
    EXPECT_EQ(zeilen[1], QStringLiteral("C:\\Daten"));
    EXPECT_EQ(zeilen[2], QStringLiteral("Umsätze.mdb"));
}

TEST(Importzuweisung, Dateinamen) {
    struct Fall {
        const char* name;
        bool erlaubt;
    } faelle[] = {{"../x", false}, {"a/b", false}, {"a\\b", false}, {"   ", false}, {".", false},
                  {".versteckt", false}, {"a\tb", false}, {"Konten.neu", true}, {"Bank", true}, {" Bank ", true}};
    for (const Fall& f : faelle)
        EXPECT_EQ(ZuweisungsnamePruefen(QString::fromUtf8(f.name)).isEmpty(), f.erlaubt) << f.name;
    EXPECT_TRUE(ZuweisungsnamePruefen(QStringLiteral("../x")).endsWith(QStringLiteral("Bitte korrigieren Sie die Eingabe!")));
}
