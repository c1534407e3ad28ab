// The stored forms of the statement import: the saved booking table and the
// search-word list.

#include <gtest/gtest.h>

#include "common/Dateihilfen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "import/Importtabellendatei.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Konvertierung.h"

namespace {

// Checks the text forms in which the booking table and the search words are stored, both as exact
// text and by reading them back. Tables are built with tabelle, sent through
// ImporttabelleSpeichern and ImporttabelleLesen or handed to ImporttabelleAusText as raw bytes,
// and compared cell by cell with zelle. Rows count from 1 and columns from 0 throughout. Reading
// is all or nothing: a refused text leaves the target table as it was, so several tests put a mark
// into it first. This small helper turns UTF-8 literals into QString for the expected values.
QString z(const char* t) { return QString::fromUtf8(t); }

// Empty strings are not stored, so those cells stay unset as in a fresh table. A row may be
// shorter than spalten, but not longer.
ui::TabellenArray tabelle(const std::vector<std::vector<QString>>& zeilen, long spalten) {
    ui::TabellenArray t(1, long(zeilen.size()), 0, spalten - 1);
    for (size_t r = 0; r < zeilen.size(); ++r)
        for (size_t c = 0; c < zeilen[r].size(); ++c)
            if (!zeilen[r][c].isEmpty()) t.SetValue(long(r) + 1, long(c), vb::Variant(zeilen[r][c]));
    return t;
}

// An unset cell, Null and an empty string all come out as "", so a table read back can be compared
// with its source whichever of them it holds.
QString zelle(const ui::TabellenArray& t, long r, long c) {
    const vb::Variant v = t.Value(r, c);
    return v.istEmpty() || v.istNull() ? QString() : vb::alsText(v).value_or(QString());
}



}  // namespace

TEST(Importtabelle, RundreiseMitSonderzeichen) {
    QTemporaryDir tmp;
    const QString datei = tmp.path() + "/t.txt";
    // The values are chosen to collide with the format: the separator inside a cell, all three
    // kinds of line break, a backslash at the end of a cell, and text such as \| that already
    // looks like an escape.
    const std::vector<std::vector<QString>> werte{
        {z("01.03.2024"), "17", "4400", "", z("Überweisung Müller € 12,50"), "", "12,5", z("a|b")},
        {z("02.03.2024"), "18", "", "1576", z("Zeile\r\nzwei\rdrei\nvier"), "3", "", z("C:\\Pfad\\"), },
        {"", "", "", "", "", "", "", ""},
        {z("\\|"), z("\\\\r"), z("|"), "", z("\r\nRand\n"), "", "", z("ß")},
    };
    const ui::TabellenArray t = tabelle(werte, 8);
    ASSERT_TRUE(ImporttabelleSpeichern(t, datei, nullptr));
    const QByteArray roh = lesen(datei);
    EXPECT_TRUE(roh.endsWith("\r\n"));
    EXPECT_EQ(roh.count("\r\n"), 4);  // the line breaks inside values are escaped
    // No rows but eight columns: the reader adds rows as it finds lines, while the columns are
    // given by the caller.
    ui::TabellenArray zurueck(1, 0, 0, 7);
    QString fehler;
    ASSERT_TRUE(ImporttabelleLesen(datei, zurueck, &fehler)) << fehler.toStdString();
    // The empty row is a line of "|" only and comes back.
    ASSERT_EQ(zurueck.Count(1), 4);
    for (size_t r = 0; r < werte.size(); ++r)
        for (size_t c = 0; c < werte[r].size(); ++c)
            EXPECT_EQ(zelle(zurueck, long(r) + 1, long(c)), werte[r][c]) << r << "/" << c;
}

TEST(Importtabelle, DateinamenJeFormatUndMandant) {
    QStringList namen;
    for (int16_t m : {1, 2})
        for (int16_t f : {0, 6}) namen << ImporttabelleDateiname("/daten/", f, m);
    // The format number comes before the client number. Each pair needs a file of its own, or
    // saving for one client would overwrite the table of another.
    EXPECT_EQ(namen, (QStringList{"/daten/ImportKontoauszug0Mandant1.txt", "/daten/ImportKontoauszug6Mandant1.txt",
                                  "/daten/ImportKontoauszug0Mandant2.txt", "/daten/ImportKontoauszug6Mandant2.txt"}));
}

TEST(Importtabelle, AelteresCp1252UndLeereDatei) {
    ui::TabellenArray t(1, 0, 0, 7);
    QString fehler;
    // An older file: ANSI, no escapes, blanks around the values trimmed,
    // fields beyond the last column dropped, missing ones empty.
    const QByteArray alt = vb::Cp1252Kodieren(z("01.03.2024| 1 |4400||Gebühr \\ Konto|||x|y|zu viel\r\n02.03.2024|2\r\n"));
    // The ü is the single byte 0xFC, which cannot occur in UTF-8. In such a text the lone
    // backslash is an ordinary character, whereas the plain ASCII text a|\x in the next test is
    // refused for its escape.
    ASSERT_TRUE(ImporttabelleAusText(alt, t, &fehler));
    ASSERT_EQ(t.Count(1), 2);
    EXPECT_EQ(zelle(t, 1, 1), "1");
    EXPECT_EQ(zelle(t, 1, 4), z("Gebühr \\ Konto"));
    // The first line has ten fields; field 7 is x, and y and "zu viel" lie beyond the eight
    // columns.
    EXPECT_EQ(zelle(t, 1, 7), "x");
    EXPECT_EQ(zelle(t, 2, 1), "2");
    EXPECT_EQ(zelle(t, 2, 4), "");
    EXPECT_EQ(t.Count(2), 8);
    // An empty text is a valid table without rows. The two rows read before are gone, the eight
    // columns stay.
    ASSERT_TRUE(ImporttabelleAusText(QByteArray(), t, &fehler));
    EXPECT_EQ(t.Count(1), 0);
    EXPECT_EQ(t.Count(2), 8);
}

TEST(Importtabelle, BeschaedigteDateiAllesOderNichts) {
    struct Fall {
        QByteArray inhalt;
        int zeile;
    };
    // The length 17 is given because the text holds a NUL byte, at which a plain literal would
    // end: 5 + 5 + 7 bytes.
    const Fall faelle[] = {
        {QByteArray("a|b\r\nc|d\r\ne\0f|g\r\n", 17), 3},  // NUL bytes
        {"a|b\r\nc|d\\", 2},                              // cut inside an escape
        {"a|\\x\r\n", 1},                                  // no such escape
    };
    for (const Fall& f : faelle) {
        ui::TabellenArray t(1, 1, 0, 1);
        t.SetValue(1, 0, vb::Variant(QStringLiteral("bleibt")));
        QString fehler;
        EXPECT_FALSE(ImporttabelleAusText(f.inhalt, t, &fehler));
        // The message counts lines from 1, so the user can find the place in an editor.
        EXPECT_TRUE(fehler.contains(QStringLiteral("Zeile %1").arg(f.zeile))) << fehler.toStdString();
        // Two good lines come before the fault in the first case, and still none of them reaches
        // the table.
        EXPECT_EQ(t.Count(1), 1);
        EXPECT_EQ(zelle(t, 1, 0), "bleibt");
    }
}

TEST(Importtabelle, FehlgeschlagenesSpeichernBehaeltAlteDatei) {
    QTemporaryDir tmp;
    const QString datei = tmp.path() + "/t.txt";
    schreiben(datei, "alt\r\n");
    // The folder is made read-only: as root that still writes, so the file's
    // place is taken by a folder instead.
    const QString besetzt = tmp.path() + "/besetzt.txt";
    QDir(tmp.path()).mkdir("besetzt.txt");
    dateien::Schreibfehler f;
    EXPECT_FALSE(ImporttabelleSpeichern(tabelle({{"neu"}}, 1), besetzt, &f));
    // The error details are filled in for the caller, who shows them in the message.
    EXPECT_NE(f.Nummer, 0);
    EXPECT_EQ(lesen(datei), "alt\r\n");
    EXPECT_TRUE(QFileInfo(besetzt).isDir());
}

TEST(Suchwortliste, GespeicherteForm) {
    struct Fall {
        const char* gespeichert;
        std::vector<std::array<const char*, 3>> eintraege;
        const char* zurueck;
    };
    // An entry is account, search word and a third field, split by "=" and ended by CR. Writing
    // gives each entry its full form: "4400=Miete" has two fields and returns as "4400=Miete="
    // plus CR. The line "ohne" is kept as an entry with three empty fields, while the single "x"
    // is dropped.
    const Fall faelle[] = {
        {"", {}, ""},
        {"4400=Miete Müller=Miete\r1576,1776=Strom=\r", {{"4400", "Miete Müller", "Miete"}, {"1576,1776", "Strom", ""}},
         "4400=Miete Müller=Miete\r1576,1776=Strom=\r"},
        // the last line without CR, a line of one character dropped, a line without "="
        {"4400=Miete\rx\rohne\r", {{"4400", "Miete", ""}, {"", "", ""}}, "4400=Miete=\r==\r"},
        {"==\r", {{"", "", ""}}, "==\r"},
        {"4400=Miete", {{"4400", "Miete", ""}}, "4400=Miete=\r"},
    };
    for (const Fall& f : faelle) {
        ui::TabellenArray l;
        SuchwortlisteAusText(z(f.gespeichert), l);
        // The loop below reads this many rows, so a wrong count ends the test here.
        ASSERT_EQ(l.Count(1), long(f.eintraege.size())) << f.gespeichert;
        for (size_t i = 0; i < f.eintraege.size(); ++i)
            for (long c = 0; c < 3; ++c) EXPECT_EQ(zelle(l, long(i) + 1, c), z(f.eintraege[i][size_t(c)]));
        EXPECT_EQ(SuchwortlisteText(l), z(f.zurueck));
    }
    // "=" and CR would split the entry when the list is read again, so they are refused on input.
    // A comma is fine, as in the account pair 1576,1776.
    EXPECT_FALSE(SuchworteintragFehler("a=b").isEmpty());
    EXPECT_FALSE(SuchworteintragFehler("a\rb").isEmpty());
    EXPECT_TRUE(SuchworteintragFehler(z("Miete Müller, 4400")).isEmpty());
}
