// The backup window's pattern table and sets, with the main program's patterns.

#include <gtest/gtest.h>

#include "dialogs/Sicherungssaetze.h"

using namespace corvexa;

namespace {

// The tests build one pattern table from a database path and a list of full-path patterns
// separated by semicolons, then query it by index, by file name and by backup set. Entry 0 is the
// current client's own database, entry 1 the client pattern and entries 2 to 9 the program
// folder's patterns. The expected numbers in all three tests therefore depend on the order in
// which taldrin() joins the list. Both folder constants end in a slash because they are joined to
// the names by plain concatenation.
const QString Daten = QStringLiteral("/daten/");
const QString Programm = QStringLiteral("/opt/taldrin/");

// One client pattern, eight program patterns and the current database make ten entries; the
// semicolon after the last pattern adds no empty one. The flag nummern changes the caption of
// entry 0.
Mustertabelle taldrin(bool nummern = true) {
    QString maske = Daten + QStringLiteral("TLDN*.MDB;");
    for (const char* m : {"*.LST", "*.CRD", "*.LBL", "*.INI", "*.IZW", "*.cb2", "*.chg", "*.GRD"})
        maske += Programm + QString::fromUtf8(m) + u';';
    return Mustertabelle::Aufbauen(Daten + QStringLiteral("TLDN001.MDB"), maske, Programm, nummern);
}

TEST(Sicherungssaetze, MustertabelleDesHauptprogramms) {
    const Mustertabelle t = taldrin();
    ASSERT_EQ(t.Anzahl(), 10);
    EXPECT_EQ(t.Muster(0).Verzeichnis, Daten);
    EXPECT_EQ(t.Muster(0).Maske, QStringLiteral("TLDN001.MDB"));
    EXPECT_EQ(t.Art(0), QStringLiteral("Aktueller Mandant"));
    EXPECT_EQ(taldrin(false).Art(0), QStringLiteral("Aktuelle Datenbank"));
    // The category joins a kind and a name mask with a bar, and Art() returns the part before it.
    // The mask is narrower than the TLDN*.MDB passed in: digits must follow, so TLDNabc.MDB finds
    // no entry in the next test.
    EXPECT_EQ(t.Muster(1).Kategorie, QStringLiteral("Mandant|TLDN###*.MDB"));
    EXPECT_EQ(t.Art(1), QStringLiteral("Mandant"));
    EXPECT_EQ(t.Muster(2).Verzeichnis, Programm);
    EXPECT_EQ(t.Art(2), QStringLiteral("Report"));
    EXPECT_EQ(t.Art(7), QStringLiteral("Menülayout"));  // "*.cb2" in lower case
    EXPECT_EQ(t.Art(8), QStringLiteral("Menülayout"));
    EXPECT_EQ(t.Art(9), QStringLiteral("Tabellenlayout"));
    EXPECT_EQ(t.BeispielArchiv, QStringLiteral("TaldrinSicherungAlles.Zip"));
    EXPECT_EQ(t.AltversionHinweis, QStringLiteral(" (Taldrin 11 oder älter)"));
    // A pattern without a folder lies in the report folder and keeps its text.
    const Mustertabelle ohne = Mustertabelle::Aufbauen(Daten + QStringLiteral("TLDN001.MDB"), QStringLiteral("*.LL"),
                                                       Programm, true);
    ASSERT_EQ(ohne.Anzahl(), 2);
    EXPECT_EQ(ohne.Muster(1).Verzeichnis, Programm);
    EXPECT_EQ(ohne.Muster(1).Maske, QStringLiteral("*.LL"));
    EXPECT_EQ(ohne.Art(1), QStringLiteral("Briefhistorie"));
    // Only the pattern list differs from taldrin(), so the sample archive name depends on the list
    // and not on the folders.
    EXPECT_TRUE(ohne.BeispielArchiv.isEmpty());
    EXPECT_TRUE(MusterartVon(QStringLiteral("*.XYZ")).Kategorie.isEmpty());
}

TEST(Sicherungssaetze, DateienWerdenEingeordnet) {
    const Mustertabelle t = taldrin();
    struct Fall {
        const char* name;
        int element;
    } faelle[] = {
        {"TLDN007.MDB", 1},   {"tldn1234.mdb", 1},        {"TLDNabc.MDB", -1},         {"TLDN001_(Kopie_2).MDB", 1},
        {"Konten.LST", 2},    {"Taldrin.INI", 5},         {"MenuBuchungsmaske.cb2", 7}, {"TaldrinTabellenLayout.GRD", 9},
        {"Brief.LL", -1},     {"Brie_(Kopie_1)f.LST", 2}, {"readme.txt", -1},
    };
    // TLDN001.MDB is entry 0 by name, yet its copy is expected at 1, the general client pattern.
    // Brief.LL gives -1 because this table has no *.LL pattern.
    for (const Fall& f : faelle) EXPECT_EQ(t.Einordnen(QString::fromUtf8(f.name)), f.element) << f.name;
    EXPECT_FALSE(t.Passt(1, QStringLiteral("TLDN001_(Kopie_2).MDB")));  // copies are no client file
    // The copy mark is cut out wherever it stands, even inside the word, and its number may have
    // more than one digit.
    EXPECT_EQ(OhneKopiemarke(QStringLiteral("Brie_(Kopie_1)f.LL")), QStringLiteral("Brief.LL"));
    EXPECT_EQ(OhneKopiemarke(QStringLiteral("TLDN001_(Kopie_12).MDB")), QStringLiteral("TLDN001.MDB"));
}

TEST(Sicherungssaetze, SaetzeUndIhreArchive) {
    EXPECT_EQ(ZipDateinameErmitteln(SatzAlles, QStringLiteral("TaldrinSicherung"), true),
              QStringLiteral("TaldrinSicherungAlles.ZIP"));
    EXPECT_EQ(ZipDateinameErmitteln(SatzMandanten, QStringLiteral("TaldrinSicherung"), true),
              QStringLiteral("TaldrinSicherungMandanten.ZIP"));
    EXPECT_EQ(ZipDateinameErmitteln(SatzMandanten, QStringLiteral("SindraSicherung"), false),
              QStringLiteral("SindraSicherungHaupt.ZIP"));
    EXPECT_EQ(ZipDateinameErmitteln(SatzZusatz, QStringLiteral("TaldrinSicherung"), true),
              QStringLiteral("TaldrinSicherungZusatz.ZIP"));
    EXPECT_TRUE(ZipDateinameErmitteln(SatzKeiner, QStringLiteral("TaldrinSicherung"), true).isEmpty());
    // The pair holds the first and last index, both inclusive: ten entries make 9 the last one.
    // Entry 0 is in none of the three real sets, since entry 1 already covers that file.
    EXPECT_EQ(SatzMuster(SatzAlles, 10), std::make_pair(1, 9));
    EXPECT_EQ(SatzMuster(SatzMandanten, 10), std::make_pair(1, 1));
    EXPECT_EQ(SatzMuster(SatzZusatz, 10), std::make_pair(2, 9));
    EXPECT_EQ(SatzMuster(SatzKeiner, 10), std::make_pair(0, 0));
}

}  // namespace
