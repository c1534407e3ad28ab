// The text source: separator, quoting, decoding and the field list of the
// first line.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FremdUmgebung.h"
#include "import/Fremdtextquelle.h"

using namespace fremdtest;

namespace {

// Checks how raw bytes become records of text fields: the options set separator, quoting and
// character set, Textquelle decodes the bytes and hands out one record at a time, and
// TextquelleFelder lists the fields of the first line. Most cases go through saetze, which reads a
// source to its end and also tells whether it ended in an error. The separator is trimmed here, so
// one made of blanks only arrives empty.
Textoptionen optionen(const char* trenner, bool anfuehrung = false, bool oem = false) {
    Textoptionen t;
    t.trenner = QString::fromUtf8(trenner).trimmed();
    t.anfuehrung = anfuehrung;
    t.oem = oem;
    return t;
}

// Reads until the source returns something other than a record. Records read before an error are
// kept in the result, and fehler, if given, tells an error from a normal end.
std::vector<QStringList> saetze(const QByteArray& bytes, const Textoptionen& o, bool* fehler = nullptr) {
    Textquelle q;
    EXPECT_TRUE(q.AusBytes(bytes, o));
    std::vector<QStringList> alle;
    QStringList f;
    Textquelle::Stand s;
    while ((s = q.Naechster(f)) == Textquelle::Stand::Satz) alle.push_back(f);
    if (fehler) *fehler = s == Textquelle::Stand::Fehler;
    return alle;
}

}  // namespace

TEST(Fremdtext, FeldlisteDerErstenZeile) {
    QTemporaryDir d;
    const QString pfad = d.filePath(QStringLiteral("konten.txt"));
    schreiben(pfad, "Konto;Name;Betrag\r\n1000;Kasse;12,50\r\n");
    const QString leer = d.filePath(QStringLiteral("leer.txt"));
    // The first line is empty but a data line follows: the field list must come from the first
    // line alone and so stay empty.
    schreiben(leer, "\r\n1000;Kasse\r\n");
    // With a comma as separator the header is a single field, and the comma in 12,50 on the second
    // line adds none. Without names the fields are numbered from 1. A missing file gives an empty
    // list.
    struct Fall {
        QString pfad;
        const char* trenner;
        bool namen;
        QStringList erwartet;
    } faelle[] = {
        {pfad, ";", true, {"Konto", "Name", "Betrag"}},
        {pfad, ";", false, {"Datenfeld 1", "Datenfeld 2", "Datenfeld 3"}},
        {pfad, ",", true, {"Konto;Name;Betrag"}},
        {pfad, ",", false, {"Datenfeld 1"}},
        {pfad, "   ", true, {"Konto;Name;Betrag"}},  // only blanks: no separator
        {leer, ";", true, {}},
        {d.filePath(QStringLiteral("fehlt.txt")), ";", true, {}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(TextquelleFelder(f.pfad, optionen(f.trenner), f.namen), f.erwartet) << f.trenner << f.namen;
}

TEST(Fremdtext, AnfuehrungszeichenEinUndAus) {
    // A quote has meaning only at the start of a field: ab"c keeps its quote in either mode.
    // Inside a quoted field a doubled quote stands for one.
    struct Fall {
        QByteArray zeile;
        bool anfuehrung;
        QStringList erwartet;
    } faelle[] = {
        {"\"a;b\";c", true, {"a;b", "c"}},
        {"\"a;b\";c", false, {"\"a", "b\"", "c"}},
        {"ab\"c;d", true, {"ab\"c", "d"}},
        {"ab\"c;d", false, {"ab\"c", "d"}},
        {"\"er sagte \"\"ja\"\"\";x", true, {"er sagte \"ja\"", "x"}},
    };
    for (const Fall& f : faelle) {
        const auto s = saetze(f.zeile, optionen(";", f.anfuehrung));
        ASSERT_EQ(s.size(), 1u) << f.zeile.constData();
        EXPECT_EQ(s[0], f.erwartet) << f.zeile.constData() << f.anfuehrung;
    }
    // A record goes on while a quote is open; the file may not end inside one.
    bool fehler = false;
    auto s = saetze("1;\"zwei\r\nZeilen\";3\r\n4;x;y\r\n", optionen(";", true), &fehler);
    ASSERT_EQ(s.size(), 2u);
    // The line break inside the quotes stays in the field as it was, carriage return included.
    EXPECT_EQ(s[0], (QStringList{"1", "zwei\r\nZeilen", "3"}));
    EXPECT_FALSE(fehler);
    s = saetze("1;2\r\n3;\"offen\r\n4;5\r\n", optionen(";", true), &fehler);
    // The first record is delivered before the error: the open quote on the second line swallows
    // the third.
    EXPECT_EQ(s.size(), 1u);
    EXPECT_TRUE(fehler);
    // Quoting off: the same file is three plain records.
    s = saetze("1;2\r\n3;\"offen\r\n4;5\r\n", optionen(";", false), &fehler);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_FALSE(fehler);
}

TEST(Fremdtext, Zeichensaetze) {
    // With the conversion off, valid UTF-8 is recognised even without a byte order mark. C3
    // followed by 28 is not valid UTF-8, so both bytes are read as CP1252. The byte 81 has no
    // character there and stays U+0081.
    struct Fall {
        const char* was;
        QByteArray bytes;
        bool oem;
        QString erwartet;
    } faelle[] = {
        {"CP437, Umwandlung an", "M\x81ller \x84", true, QStringLiteral("Müller ä")},
        {"CP850, Umwandlung an", "Stra\xE1" "e \x99", true, QStringLiteral("Straße Ö")},
        {"CP850, Umwandlung aus", "M\x81ller", false, QStringLiteral("M\u0081ller")},
        {"CP1252 mit Euro", "12 \x80 f\xFCr", false, QStringLiteral("12 € für")},
        {"UTF-8 mit BOM", "\xEF\xBB\xBFM\xC3\xBCller", false, QStringLiteral("Müller")},
        {"UTF-8 ohne BOM", "\xC3\x84rger", false, QStringLiteral("Ärger")},
        {"kaputtes UTF-8", "\xC3\x28", false, QStringLiteral("Ã(")},
    };
    for (const Fall& f : faelle) {
        const auto s = saetze(f.bytes, optionen(";", false, f.oem));
        ASSERT_EQ(s.size(), 1u) << f.was;
        EXPECT_EQ(s[0].value(0), f.erwartet) << f.was;
    }
    Textquelle q;
    // The length is passed because the text contains a zero byte, at which a plain C string would
    // end. That byte is what makes the source refuse the data.
    EXPECT_FALSE(q.AusBytes(QByteArray("a;b\0c", 5), optionen(";")));
    EXPECT_EQ(q.Meldung(), QStringLiteral("Die Datei ist keine Textdatei"));
}
