/*
 * Checks the general helpers for text, values, counting, dates and paths, mostly through tables in
 * which each row is one input with its expected result. Many rows pin down special behaviour that
 * callers may rely on, such as arrays that start at index 1, rounding, or carries through voucher
 * numbers. The tests are independent of each other, but two of them set state that is global: the
 * program directory and the system's short date format. The file and folder tests create their own
 * temporary directories.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Hilfsfunktionen.h"
#include "core/Programmverzeichnis.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }
vb::Variant T(const char* s) { return vb::Variant(QString::fromUtf8(s)); }

// TextZerlegen and TextZerlegenGetrimmt return the number of parts and put them at index 1
// onwards, while element 0 stays as the caller left it. An empty text still counts as one empty
// part.
TEST(Zerlegen, TeileJeRoutine) {
    enum Art { Genau, Getrimmt };
    struct Fall { Art art; const char* text; const char* trenner; QStringList teile; };
    const Fall faelle[] = {
        {Genau, "a ; b;;c", ";", {"a", "b", "", "c"}},
        {Genau, "", ";", {""}},
        {Genau, "abc", ";", {"abc"}},
        {Genau, ";a;", ";", {"", "a", ""}},
        {Genau, "aXbxc", "x", {"aXb", "c"}},          // case counts
        {Genau, "1<>2<>3", "<>", {"1", "2", "3"}},      // goes on behind the whole separator
        {Genau, "\ta ", ";", {"\ta"}},                  // only blanks are trimmed
        {Getrimmt, "a, b ,c", ",", {"a", "b", "c"}},
        {Getrimmt, "aXbxc", "x", {"a", "b", "c"}},      // case ignored
        {Getrimmt, "1<>2", "<>", {"1", ">2"}},          // goes on one character behind the find
        {Getrimmt, "", ",", {""}},
    };
    for (const auto& f : faelle) {
        // Filled with more old entries than any case produces, so a list that is not cut to the
        // new length shows up.
        QStringList teile{"bleibt", "alt1", "alt2", "alt3", "alt4", "alt5"};
        int n = f.art == Genau ? TextZerlegen(U(f.text), U(f.trenner), teile)
                               : TextZerlegenGetrimmt(U(f.text), U(f.trenner), teile);
        EXPECT_EQ(n, f.teile.size()) << f.text;
        EXPECT_EQ(teile.mid(1), f.teile) << f.text;
        EXPECT_EQ(teile.value(0), "bleibt") << f.text;
    }
    // A list without an element 0 gets an empty one, so that the parts still begin at index 1.
    QStringList leer;
    EXPECT_EQ(TextZerlegen("a;b", ";", leer), 2);
    EXPECT_EQ(leer, QStringList({"", "a", "b"}));
}

TEST(Zerlegen, InZahlen) {
    struct Fall { const char* text; std::vector<int16_t> zahlen; };
    // A part that is no number, or does not fit into 16 bits like 70000, becomes 0 without
    // disturbing its neighbours. The comma is the decimal sign, and halves go to the even number:
    // 2,5 gives 2 and 3,5 gives 4.
    const Fall faelle[] = {
        {"1;x;70000", {1, 0, 0}},
        {"", {0}},
        {"-32768; 32767 ;2,5;3,5", {-32768, 32767, 2, 4}},
        {";7", {0, 7}},
    };
    for (const auto& f : faelle) {
        std::vector<int16_t> teile;
        EXPECT_EQ(TextInZahlenZerlegen(f.text, ";", teile), int(f.zahlen.size())) << f.text;
        // Skips element 0, which is not one of the parts.
        EXPECT_EQ(std::vector<int16_t>(teile.begin() + 1, teile.end()), f.zahlen) << f.text;
    }
}

TEST(Ersetzen, Texte) {
    struct Fall { const char* text; const char* such; const char* ersatz; int vergleich; bool neustart; const char* ergebnis; };
    // The comparison value 1 ignores case, 0 is exact. With a restart the search begins again at
    // the front after a replacement: four blanks replaced in pairs leave two, and only the restart
    // brings them down to one. If the replacement contains the search text, restarting would find
    // it again and again, so each find is then replaced once and "aaa" ends as six letters.
    const Fall faelle[] = {
        {"abab", "ab", "xab", 1, false, "xabxab"},        // no endless loop
        {"ab", "AB", "c", 1, false, "c"},                  // case ignored
        {"Ärger ärger", "ÄRGER", "x", 1, false, "x x"},
        {"AB", "ab", "c", 0, false, "AB"},                 // exact
        {"a    b", "  ", " ", 1, false, "a  b"},
        {"a    b  c", "  ", " ", 1, true, "a b c"},        // runs of blanks collapse
        {"aaa", "a", "aa", 1, true, "aaaaaa"},             // would never end: once per find
        {"abc", "", "x", 1, false, "abc"},
    };
    for (const auto& f : faelle) {
        QString t = U(f.text);
        TextErsetzenAb(U(f.such), U(f.ersatz), t, f.vergleich, f.neustart);
        EXPECT_EQ(t, U(f.ergebnis)) << f.text << " / " << f.such;
        // The same case again through the overload for variants, which must also keep the text
        // type.
        vb::Variant v = T(f.text);
        TextErsetzenAb(U(f.such), U(f.ersatz), v, f.vergleich, f.neustart);
        EXPECT_TRUE(v.identisch(T(f.ergebnis))) << f.text;
    }
    // Null stays Null when a variant is returned or changed in place; only the variant that
    // returns plain text turns it into an empty string.
    vb::Variant n = vb::Variant::Null();
    TextErsetzen(n, "a", "b");
    EXPECT_TRUE(n.istNull());
    EXPECT_TRUE(ErsetzenAlle(vb::Variant::Null(), "a", "b").istNull());
    EXPECT_EQ(ErsetzenAlleText(vb::Variant::Null(), "a", "b"), "");
    // ErsetzenAlle works on a copy and leaves its argument alone, unlike TextErsetzen. The small
    // "h" finds the capital one.
    vb::Variant original = T("Haus");
    EXPECT_TRUE(ErsetzenAlle(original, "h", "M").identisch(T("Maus")));
    EXPECT_TRUE(original.identisch(T("Haus")));
    vb::Variant zahl(int32_t(1210));
    TextErsetzen(zahl, "1", "9");                       // a number is replaced as its text
    EXPECT_TRUE(zahl.identisch(T("9290")));
}

TEST(Werte, Umwandlungen) {
    // VariantText turns Null, Empty and an empty text into a 16-bit zero, but a single blank is
    // content and stays. NullZuWert is narrower and replaces Null alone.
    EXPECT_TRUE(VariantText(vb::Variant::Null()).identisch(vb::Variant(int16_t(0))));
    EXPECT_TRUE(VariantText(vb::Variant()).identisch(vb::Variant(int16_t(0))));
    EXPECT_TRUE(VariantText(T("")).identisch(vb::Variant(int16_t(0))));
    EXPECT_TRUE(VariantText(T(" ")).identisch(T(" ")));
    EXPECT_TRUE(NullZuWert(vb::Variant::Null()).identisch(vb::Variant(int16_t(0))));
    EXPECT_TRUE(NullZuWert(vb::Variant()).istEmpty());

    struct Betrag { const char* text; int64_t roh; };
    // The raw value of a currency is the amount times 10000, so 12,50 is 125000. Dots group
    // thousands, and text that is no number counts as 0.
    const Betrag betraege[] = {{"", 0}, {"   ", 0}, {"12,50", 125000}, {"abc", 0}, {"-1.234,5", -12345000}};
    for (const auto& b : betraege) EXPECT_EQ(TextZuBetrag(b.text).roh(), b.roh) << b.text;

    // The arguments are value, lower bound, upper bound and fallback. A value outside gets the
    // fallback and not the nearer bound: 5 in 1 to 4 becomes 2. The bounds themselves are inside.
    EXPECT_EQ(WertImBereich(5, 1, 4, 2), 2);
    EXPECT_EQ(WertImBereich(4, 1, 4, 2), 4);
    EXPECT_EQ(WertImBereich(0, 1, 4, 2), 2);
}

vb::Variant datum(int j, int m, int t, int h = 0, int n = 0) {
    return vb::Variant::Datum(vb::DatumZusammensetzen(j, m, t, h, n));
}

TEST(Zaehlen, HochUndRunter) {
    struct Fall { vb::Variant wert; vb::Variant hoch; vb::Variant runter; };
    // Text is counted from its last character, and a wrap carries to the left past separators:
    // "A-9" turns its 9 into 0, skips the dash and makes A a B. Going down borrows the same way,
    // so "10" gives "09", and "000" wraps to "999". Capital Z simply moves on to the next
    // character code, while z wraps to 0. Numbers keep their type, dates lose their time of day
    // and move by one day, and truth values, Null and Empty do not change.
    const Fall faelle[] = {
        {T("A-9"), T("B-0"), T("A-8")},
        {T("R99"), T("S00"), T("R98")},
        {T("19"), T("20"), T("18")},
        {T("Z"), T("["), T("Y")},
        {T("z"), T("0"), T("y")},
        {T("Az"), T("B0"), T("Ay")},
        {T("--"), T("--"), T("--")},
        {T(""), T(""), T("")},
        {T("10"), T("11"), T("09")},
        {T("B0"), T("B1"), T("A9")},
        {T("B-0"), T("B-1"), T("A-9")},
        {T("000"), T("001"), T("999")},
        {T("ä"), T("0"), T("ã")},                      // code 228: above "z"
        {T("€"), T("0"), T("\x7F")},                   // code 128 in the old code page
        {vb::Variant(int16_t(41)), vb::Variant(int16_t(42)), vb::Variant(int16_t(40))},
        {vb::Variant(int32_t(-1)), vb::Variant(int32_t(0)), vb::Variant(int32_t(-2))},
        {vb::Variant(2.5), vb::Variant(3.5), vb::Variant(1.5)},
        {vb::Variant(vb::Currency::ausRoh(95000)), vb::Variant(vb::Currency::ausRoh(105000)),
         vb::Variant(vb::Currency::ausRoh(85000))},
        {datum(2024, 12, 31, 14, 30), datum(2025, 1, 1), datum(2024, 12, 30)},
        {datum(2024, 3, 1), datum(2024, 3, 2), datum(2024, 2, 29)},
        {datum(1899, 12, 29, 6), datum(1899, 12, 30), datum(1899, 12, 28)},
        {vb::Variant(true), vb::Variant(true), vb::Variant(true)},
        {vb::Variant::Null(), vb::Variant::Null(), vb::Variant::Null()},
        {vb::Variant(), vb::Variant(), vb::Variant()},
    };
    for (const auto& f : faelle) {
        vb::Variant w = f.wert;
        // Starts as true to show that the call clears the flag when nothing overflows.
        bool ueberlauf = true;
        vb::Variant r = WertHochzaehlen(w, 0, &ueberlauf);
        // The new value is both returned and written back into the argument, so both are compared.
        EXPECT_TRUE(r.identisch(f.hoch) && w.identisch(f.hoch)) << vb::alsText(f.wert).value_or("Null").toStdString();
        EXPECT_FALSE(ueberlauf);
        w = f.wert;
        r = WertHerunterzaehlen(w);
        EXPECT_TRUE(r.identisch(f.runter) && w.identisch(f.runter)) << vb::alsText(f.wert).value_or("Null").toStdString();
    }
}

// A voucher number made only of digits must not start again at zero.
TEST(Zaehlen, ZiffernWachsenStattUmzuschlagen) {
    struct Fall { const char* wert; int feldgroesse; const char* ergebnis; bool ueberlauf; };
    // A field size of 0 means no limit. If the leftmost character that can count is a digit and
    // wraps, a 1 is put directly before it: "#99" becomes "#100", with the sign still in front. If
    // a letter stands further left, it takes the carry and the length stays, as from "R99" to
    // "S00". That is also why "R99" fits a field of three.
    const Fall faelle[] = {
        {"99", 0, "100", false},
        {"999", 0, "1000", false},
        {"99", 3, "100", false},
        {"99", 2, "99", true},          // does not fit: unchanged, reported
        {"#99", 0, "#100", false},
        {"2024-99", 0, "2025-00", false},    // the carry passes the separator as before
        {"9-9", 0, "10-0", false},
        {"R99", 3, "S00", false},
        {"Z99z", 0, "[000", false},
        {"zz", 0, "00", false},         // letters keep the old rule
    };
    for (const auto& f : faelle) {
        vb::Variant w = T(f.wert);
        bool ueberlauf = false;
        WertHochzaehlen(w, f.feldgroesse, &ueberlauf);
        EXPECT_TRUE(w.identisch(T(f.ergebnis))) << f.wert << " -> " << w.textWert().toStdString();
        EXPECT_EQ(ueberlauf, f.ueberlauf) << f.wert;
    }
    // A 16-bit number at its upper limit is not widened to a larger type; it stays as it is and
    // the overflow is reported.
    vb::Variant grenze(int16_t(32767));
    bool ueberlauf = false;
    WertHochzaehlen(grenze, 0, &ueberlauf);
    EXPECT_TRUE(ueberlauf);
    EXPECT_TRUE(grenze.identisch(vb::Variant(int16_t(32767))));
}

TEST(Datum, SqlLiteralUndFormat) {
    // The literal has the order month, day, year and drops the time. Text is read as a date first,
    // and what cannot be read gives the word Null, so the result can always be put into a
    // statement.
    EXPECT_EQ(SqlDatum(datum(2024, 7, 5)), "#07-05-2024#");
    EXPECT_EQ(SqlDatum(datum(2024, 7, 5, 23, 59)), "#07-05-2024#");
    EXPECT_EQ(SqlDatum(T("24.12.2024")), "#12-24-2024#");
    EXPECT_EQ(SqlDatum(vb::Variant::Null()), "Null");
    EXPECT_EQ(SqlDatum(T("kein Datum")), "Null");

    struct Fall { const char* system; const char* ergebnis; };
    // The letters become small and any short form of the year is widened to four places. A format
    // without a year does not gain one.
    const Fall faelle[] = {
        {"dd.MM.yy", "dd.mm.yyyy"}, {"d/M/yyyy", "d/m/yyyy"}, {"yy/MM/dd", "yyyy/mm/dd"},
        {"d.M.yyy", "d.m.yyyy"},    {"d.M.y", "d.m.yyyy"},    {"dd.MM.", "dd.mm."},
    };
    // The setting is shared by the whole process, so it is kept here and put back after the loop.
    const QString alt = LaenderEinstellungLesen(LOCALE_SSHORTDATE);
    for (const auto& f : faelle) {
        LaenderEinstellungSetzen(LOCALE_SSHORTDATE, f.system);
        EXPECT_EQ(KurzesDatumsformat(), f.ergebnis) << f.system;
    }
    LaenderEinstellungSetzen(LOCALE_SSHORTDATE, alt);
    EXPECT_EQ(KurzesDatumsformat(), "dd.mm.yyyy");
}

TEST(Pfade, Zerlegen) {
    Programmverzeichnis = "/opt/taldrin/";
    struct Fall { const char* pfad; const char* verzeichnis; const char* dateiname; const char* ohneEndung; };
    // A name without a folder part yields the program directory and an empty file name. Both kinds
    // of separator are kept as they were written. The ending starts at the last dot, so "a.b.c"
    // becomes "a.b", but a dot at the very beginning does not start one.
    const Fall faelle[] = {
        {"/srv/daten/TLDN001.MDB", "/srv/daten/", "TLDN001.MDB", "/srv/daten/TLDN001"},
        {"C:\\Daten\\TLDN001.MDB", "C:\\Daten\\", "TLDN001.MDB", "C:\\Daten\\TLDN001"},
        {"C:TLDN001.MDB", "C:/", "", "C:TLDN001"},
        {"TLDN001.MDB", "/opt/taldrin/", "", "TLDN001"},
        {"/srv/daten/", "/srv/daten/", "", "/srv/daten/"},
        {".profil", "/opt/taldrin/", "", ".profil"},
        {"a.b.c", "/opt/taldrin/", "", "a.b"},
        {"/srv/v1.2/datei", "/srv/v1.2/", "datei", "/srv/v1"},
        {"", "/opt/taldrin/", "", ""},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(VerzeichnisVonPfad(f.pfad), f.verzeichnis) << f.pfad;
        EXPECT_EQ(DateinameVonPfad(f.pfad), f.dateiname) << f.pfad;
        EXPECT_EQ(OhneDateiendung(f.pfad), f.ohneEndung) << f.pfad;
    }
    // An empty path becomes the root; otherwise a separator is added only if neither kind is there
    // already.
    EXPECT_EQ(PfadMitBackslash(""), "/");
    EXPECT_EQ(PfadMitBackslash("/srv"), "/srv/");
    EXPECT_EQ(PfadMitBackslash("C:\\Daten\\"), "C:\\Daten\\");
}

TEST(Pfade, DateiVorhanden) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    // Opening for writing creates the files, and the folders made below serve as counterexamples:
    // one is named like a database, the other stays empty.
    for (const char* n : {"TLDN001.MDB", "bericht.lst", ".versteckt.ini", "ohne"}) {
        QFile f(d + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(d).mkdir("Ordner.MDB");
    QDir(d).mkdir("leer");
    struct Fall { QString pfad; bool vorhanden; };
    // Each question mark stands for exactly one character, so three of them match "001" and two do
    // not. A path that ends in a separator asks whether the folder holds any file, which makes an
    // empty folder and a missing one both false.
    const Fall faelle[] = {
        {"", false},
        {d + "/TLDN001.MDB", true},
        {d + "/tldn001.mdb", true},                  // case ignored
        {d + "\\TLDN001.MDB", true},                 // either separator
        {d + "/TLDN002.MDB", false},
        {d + "/Ordner.MDB", false},                  // a folder is no file
        {d + "/TLDN*.MDB", true},
        {d + "/tldn???.mdb", true},
        {d + "/TLDN??.MDB", false},
        {d + "/*.LST", true},
        {d + "/*.ini", false},                       // hidden files do not count
        {d + "/*.*", true},
        {d + "/Ordner*", false},
        {d + "/", true},                             // the folder holds a file
        {d + "/leer/", false},
        {d + "/fehlt/", false},
        {d + "/fehlt/*.*", false},
    };
    for (const auto& f : faelle) EXPECT_EQ(DateiVorhanden(f.pfad), f.vorhanden) << f.pfad.toStdString();
}

TEST(Pfade, OrdnerVorhanden) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    QDir(d).mkdir("leer");
    QFile datei(d + "/TLDN001.MDB");
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    struct Fall { QString pfad; bool vorhanden; };
    // Unlike DateiVorhanden, the question here is whether the folder exists, so an empty one
    // counts. A separator behind a file name does not turn the file into a folder.
    const Fall faelle[] = {
        {"", false},           {"  ", false},
        {d, true},             {d + "/", true},           // holds a file
        {d + "/leer", true},   {d + "/leer/", true},      // an empty folder is there
        {d + "\\leer\\", true},                            // either separator
        {d + "/fehlt/", false},
        {d + "/TLDN001.MDB", false},  {d + "/TLDN001.MDB/", false},  // a file is no folder
    };
    for (const auto& f : faelle) EXPECT_EQ(OrdnerVorhanden(f.pfad), f.vorhanden) << f.pfad.toStdString();
}

}  // namespace
