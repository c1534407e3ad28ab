/*
 * Checks how bytes become text and back: files read as code page 1252, the test whether a file is
 * UTF-8, and the later decoding of text that was read in the wrong code page. Reading keeps one
 * character per byte, and this is what lets Utf8Dekodieren recover the original bytes from a
 * string.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/Utf8.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class Utf8Dateien : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The file is closed, and its content written out, when f goes out of scope, so the caller can
    // read it at once.
    QString datei(const char* name, const QByteArray& inhalt) {
        QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        return p;
    }
};

TEST_F(Utf8Dateien, LesenUndErkennen) {
    struct Fall { const char* name; QByteArray inhalt; bool utf8; QString gelesen; };
    // A full byte order mark counts as UTF-8 and stays in the text that is read; two of its three
    // bytes do not count. "\xBF[L" and "\xBF[F" are recognised, "\xBF[X" is not. The ANSI literal
    // is split because the e would otherwise be taken as another hex digit of \xDF. The last row
    // gives its length so that the zero byte belongs to the content.
    const Fall faelle[] = {
        {"bom.txt", "\xEF\xBB\xBFTe", true, U("ï»¿Te")},
        {"te.txt", "\xBFTest", true, U("¿Test")},
        {"l.lst", "\xBF[L", true, U("¿[L")},
        {"f.lst", "\xBF[F", true, U("¿[F")},
        {"x.lst", "\xBF[X", false, U("¿[X")},
        {"ansi.txt", "Gr\xFC\xDF" "e \x80", false, U("Grüße €")},
        {"zwei.txt", "\xEF\xBB", false, U("ï»")},
        {"leer.txt", "", false, ""},
        {"zehn.txt", QByteArray("0123456\x81\x00\x9D", 10), false, QString::fromUtf16(u"0123456\u0081\u0000\u009D", 10)},
    };
    for (const auto& f : faelle) {
        const QString p = datei(f.name, f.inhalt);
        EXPECT_EQ(IstUtf8Datei(p), f.utf8) << f.name;
        EXPECT_EQ(DateiLesen(p), f.gelesen) << f.name;
        EXPECT_EQ(DateiLesen(p).size(), f.inhalt.size()) << f.name;
    }
    EXPECT_FALSE(IstUtf8Datei(dir.filePath("fehlt")));
    EXPECT_EQ(DateiLesen(dir.filePath("fehlt")), "");
}

TEST(Utf8, Dekodieren) {
    struct Fall { QString ansiGelesen; QString ergebnis; };
    // Sequences that are valid UTF-8 are decoded, other characters stay: in "Ã¤ und ü" the first
    // two characters become "ä" while the lone "ü" is kept. The explicit length of 5 puts a zero
    // character into the input, and the result ends before it.
    const Fall faelle[] = {
        {U("Ã¤"), U("ä")},                       // C3 A4 read in code page 1252
        {U("Ã¼berweisung â‚¬"), U("überweisung €")},
        {U("plain ASCII"), U("plain ASCII")},
        {"", ""},
        {U("Grüße"), U("Grüße")},                 // no valid UTF-8: kept as it was
        {U("Ã¤ und ü"), U("ä und ü")},
        {QString::fromUtf16(u"Ã¤\u0000Ã¶", 5), U("ä")}, // up to the zero character
    };
    for (const auto& f : faelle) EXPECT_EQ(Utf8Dekodieren(f.ansiGelesen), f.ergebnis) << f.ansiGelesen.toStdString();
}

TEST(Utf8, Codepages) {
    const QString text = U("Maß € Ł");
    EXPECT_EQ(UnicodeNachMultibyte(text, CP_SYSTEM), UnicodeNachMultibyte(text, CP_ACP));
    // "Ł" has no place in code page 1252 and becomes "?". The unsupported page 437 below yields an
    // empty array instead.
    EXPECT_EQ(UnicodeNachMultibyte(text, CP_ACP), QByteArray("Ma\xDF \x80 ?"));
    EXPECT_EQ(UnicodeNachMultibyte(text, CP_UTF8), text.toUtf8());
    EXPECT_EQ(UnicodeNachMultibyte(text, 437), QByteArray());
    EXPECT_EQ(MultibyteNachUnicode(QByteArray("Ma\xDF\0x", 5), CP_ACP), U("Maß"));
    EXPECT_EQ(MultibyteNachUnicode(text.toUtf8(), CP_UTF8), text);
    // Every byte of the code page survives the way there and back.
    QByteArray alle;
    // Starts at 1 because a zero byte ends the conversion, as the "Maß" case above shows.
    for (int b = 1; b < 256; ++b) alle += char(b);
    EXPECT_EQ(UnicodeNachMultibyte(MultibyteNachUnicode(alle, CP_ACP), CP_ACP), alle);
}

}  // namespace
