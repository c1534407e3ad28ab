/*
 * Follows text from raw bytes to separate fields. Bytes are converted through the DOS code pages
 * or a detected encoding, files are read whole under a size limit with a reason for each refusal,
 * and the text is cut into numbered lines. Feldtrenner then splits a line into fields, or joins
 * several lines into one record while a quote stays open; for that the caller keeps the line index
 * and the open flag between calls.
 */
#include <gtest/gtest.h>

#include "common/Dateihilfen.h"

#include <QFile>
#include <QTemporaryDir>

#include "platform/files/Textfelder.h"
#include "platform/vb/Dosseiten.h"

TEST(Textfelder, Dosseiten) {
    QByteArray alle;
    for (int b = 0; b < 256; ++b) alle.append(char(b));
    // The round trip over all 256 byte values succeeds only if each byte decodes to a character of
    // its own, control characters included.
    EXPECT_EQ(vb::Cp850Kodieren(vb::Cp850Dekodieren(alle)), alle);
    EXPECT_EQ(vb::Cp437Kodieren(vb::Cp437Dekodieren(alle)), alle);
    EXPECT_EQ(vb::Cp850Dekodieren("\x84\x94\x81\x8E\x99\x9A\xE1"), QString::fromUtf8("äöüÄÖÜß"));
    EXPECT_EQ(vb::Cp437Dekodieren("\x84\xE1"), QString::fromUtf8("äß"));
    EXPECT_EQ(vb::Cp850Kodieren(QString::fromUtf8("€")), "?");
}

TEST(Textfelder, Dekodieren) {
    struct Fall {
        QByteArray bytes;
        const char* text;
        dateien::Codepage seite;
    };
    // Pure ASCII counts as Utf8. 0xFC and 0x81 are both ü, in CP1252 and CP850 respectively, and
    // neither sample is valid UTF-8, so the bytes alone must decide the page. The literals are
    // split before "e" because a hex escape would otherwise swallow that letter as another digit.
    const Fall faelle[] = {
        {"\xEF\xBB\xBFM\xC3\xBCller", "Müller", dateien::Codepage::Utf8},
        {"M\xC3\xBCller", "Müller", dateien::Codepage::Utf8},
        {"M\xFCller Stra\xDF" "e", "Müller Straße", dateien::Codepage::Cp1252},
        {"M\x81ller Stra\xE1" "e", "Müller Straße", dateien::Codepage::Cp850},
        {"plain", "plain", dateien::Codepage::Utf8},
        // A UTF-16 byte-order mark decides, little and big endian.
        {QByteArray("\xFF\xFEM\0\xFC\0l\0", 8), "Mül", dateien::Codepage::Utf16},
        {QByteArray("\xFE\xFF\0M\0\xFC\0l", 8), "Mül", dateien::Codepage::Utf16},
    };
    for (const Fall& f : faelle) {
        QString text;
        dateien::Codepage s;
        ASSERT_TRUE(dateien::TextDekodieren(f.bytes, dateien::Codepage::Automatisch, text, &s));
        EXPECT_EQ(text, QString::fromUtf8(f.text));
        EXPECT_EQ(s, f.seite) << f.text;
    }
    QString text;
    EXPECT_FALSE(dateien::TextDekodieren(QByteArray("a\0b", 3), dateien::Codepage::Automatisch, text));
    // Broken UTF-16: an odd byte count, a lone surrogate, a NUL character.
    for (const QByteArray& kaputt : {QByteArray("\xFF\xFEM\0\xFC", 5), QByteArray("\xFF\xFEM\0\x00\xD8", 6),
                                     QByteArray("\xFF\xFEM\0\0\0", 6)})
        EXPECT_FALSE(dateien::TextDekodieren(kaputt, dateien::Codepage::Cp850, text)) << kaputt.toHex().toStdString();
    // A fixed page does not override the mark.
    ASSERT_TRUE(dateien::TextDekodieren(QByteArray("\xFF\xFEM\0\xFC\0", 6), dateien::Codepage::Cp850, text));
    EXPECT_EQ(text, QString::fromUtf8("Mü"));
    ASSERT_TRUE(dateien::TextDekodieren("M\x81ller", dateien::Codepage::Cp437, text));
    EXPECT_EQ(text, QString::fromUtf8("Müller"));
}

TEST(Textfelder, DateiGanzLesen) {
    QTemporaryDir tmp;
    const QString d = tmp.path() + "/a.txt";
    schreiben(d, "Zeile 1\r\nZeile 2");
    dateien::Dateiinhalt i = dateien::DateiGanzLesen(d, 1024);
    ASSERT_TRUE(i.ok());
    EXPECT_EQ(i.bytes, "Zeile 1\r\nZeile 2");
    // The file holds 16 bytes (7 + 2 + 7), which fits the limit of 1024 above but not 4.
    i = dateien::DateiGanzLesen(d, 4);
    EXPECT_EQ(i.grund, dateien::Lesegrund::ZuGross);
    EXPECT_TRUE(i.meldung.contains("zu groß"));
    EXPECT_EQ(dateien::DateiGanzLesen(tmp.path() + "/fehlt", 10).grund, dateien::Lesegrund::NichtGefunden);
    // A folder gets the same reason as a missing path.
    EXPECT_EQ(dateien::DateiGanzLesen(tmp.path(), 10).grund, dateien::Lesegrund::NichtGefunden);
    schreiben(d, QByteArray("a\0b", 3));
    EXPECT_EQ(dateien::DateiGanzLesen(d, 10).grund, dateien::Lesegrund::KeinText);
    // UTF-16 with its mark holds NUL bytes and is text.
    schreiben(d, QByteArray("\xFF\xFE" "a\0b\0", 6));
    EXPECT_EQ(dateien::DateiGanzLesen(d, 10).grund, dateien::Lesegrund::Gelesen);
}

TEST(Textfelder, ZeilenUndFelder) {
    // CRLF, LF and a lone CR each end one line, and CRLF counts once. That gives a, b, c, d, an
    // empty line and e; nummer starts at 1, so index 5 carries 6.
    const auto zeilen = dateien::ZeilenZerlegen("a\r\nb\nc\rd\r\n\r\ne");
    ASSERT_EQ(zeilen.size(), 6u);
    EXPECT_EQ(zeilen[3].text, "d");
    EXPECT_EQ(zeilen[4].text, "");
    EXPECT_EQ(zeilen[5].nummer, 6);

    dateien::Feldtrenner t;
    t.Trenner = ";";
    struct Fall {
        const char* zeile;
        bool anfuehrung;
        QStringList felder;
    };
    // With Anfuehrung on, a quote opens only at the start of a field, so the one before EUR is
    // plain text. With it off, separators inside quotes do split, yet a pair that encloses the
    // whole field is still removed.
    const Fall faelle[] = {
        {"a;\"b;c\";d", true, {"a", "b;c", "d"}},
        {"\"er sagte \"\"ja\"\"\";2", true, {"er sagte \"ja\"", "2"}},
        {";;", true, {"", "", ""}},
        {"a;\"b;c\";d", false, {"a", "\"b", "c\"", "d"}},
        {"\"ganz\";x\"y\"", false, {"ganz", "x\"y\""}},
        {"-12,50 \"EUR\"", true, {"-12,50 \"EUR\""}},
    };
    for (const Fall& f : faelle) {
        t.Anfuehrung = f.anfuehrung;
        EXPECT_EQ(t.Zerlegen(f.zeile), f.felder) << f.zeile;
    }
    // A record goes on over line ends while a quote is open, and only then.
    t.Anfuehrung = true;
    const auto satz = dateien::ZeilenZerlegen("1;\"zwei\r\nZeilen\";3\r\n4;5\r\n6;\"offen");
    size_t i = 0;
    bool offen = false;
    EXPECT_EQ(t.Datensatz(satz, i, offen), (QStringList{"1", "zwei\r\nZeilen", "3"}));
    // The first record used up two physical lines, so the index now stands on "4;5". The line
    // break inside the quotes came back unchanged as part of the field.
    EXPECT_EQ(i, 2u);
    EXPECT_EQ(t.Datensatz(satz, i, offen), (QStringList{"4", "5"}));
    EXPECT_FALSE(offen);
    // The text ends inside the quote: the fields read so far are still returned, and only the flag
    // tells the caller that the closing quote never came.
    EXPECT_EQ(t.Datensatz(satz, i, offen), (QStringList{"6", "offen"}));
    EXPECT_TRUE(offen);
}
