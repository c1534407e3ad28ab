#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/ini/Kodierung.h"
#include "platform/ini/Profildatei.h"
#include "platform/ini/Profiltext.h"
#include "tests/common/Kindprozess.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

QByteArray dateiBytes(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void bytesSchreiben(const QString& pfad, const QByteArray& b) {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

// A file as the old Windows program left it: CP1252, CRLF, a comment, a
// repeated section and key, quoted and empty values.
QByteArray altesFormat() {
    QByteArray b;
    b += "; vom alten Programm\r\n";
    b += "[FensterStatus]\r\n";
    b += "State=2\r\n";
    b += "  Top = 1200  \r\n";
    b += "Child State=-1\r\n";
    b += "\r\n";
    b += "[AlleMandanten]\r\n";
    b += "Datenlaufwerk=\"/srv/daten/\"\r\n";
    b += "Schriftart='Tahoma'\r\n";
    b += "Leer=\r\n";
    b += "Blanks=    \r\n";
    b += "OhneGleich\r\n";
    b += "VariableFontGr\xF6\xDF" "e=1\r\n";
    b += "Aktiver Mandant=7\r\n";
    b += "aktiver mandant=9\r\n";
    b += "Zitat=\"a\"b\"\r\n";
    b += "Einseitig=\"abc\r\n";
    b += "Leerzitat=\"\"\r\n";
    b += "Lang=" + QByteArray(1500, 'x') + "\r\n";
    b += "\r\n";
    b += "[Gr\xF6\xDF" "e]\r\n";
    b += "Wert=\xDC" "berweisung \x80 5\r\n";
    b += "[fensterstatus]\r\n";
    b += "State=0\r\n";
    b += "Extra=1\r\n";
    return b;
}

struct LeseFall {
    const char* abschnitt;
    const char* schluessel;
    const char* vorgabe;
    QString erwartet;
};

std::vector<LeseFall> lesefaelle() {
    return {
        {"FensterStatus", "State", "", "2"},
        {"fensterSTATUS", "top", "", "1200"},            // case and blanks
        {"FensterStatus", "Extra", "x", "x"},            // only the first such section counts
        {"AlleMandanten", "Datenlaufwerk", "", "/srv/daten/"},
        {"AlleMandanten", "Schriftart", "", "Tahoma"},
        {"AlleMandanten", "Leer", "0", ""},              // present but empty: no default
        {"AlleMandanten", "Blanks", "0", ""},
        {"AlleMandanten", "OhneGleich", "d", "d"},
        {"AlleMandanten", "VARIABLEFONTGRÖßE", "0", "1"},// umlaut in the key, other case
        {"AlleMandanten", "Aktiver Mandant", "0", "7"},  // first key wins
        {"AlleMandanten", "Zitat", "", U("a\"b")},
        {"AlleMandanten", "Einseitig", "", U("\"abc")},
        {"AlleMandanten", "Leerzitat", "z", ""},
        {"AlleMandanten", "Lang", "", QString(1023, u'x')},
        {"AlleMandanten", "Fehlt", "0", "0"},
        {"AlleMandanten", "Fehlt", "", ""},
        {"AlleMandanten", "Fehlt", "ab  ", "ab"},        // trailing blanks of the default go
        {"AlleMandanten", "", "leer", "leer"},
        {"größe", "wert", "", U("Überweisung € 5")},
        {"Fehlt", "State", "-1", "-1"},
    };
}

class Profildatei : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString datei;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        datei = dir.filePath("Taldrin.INI");
    }
    void dateirechtePruefen();
    void lesetabellePruefen(const char* wann) {
        for (const auto& f : lesefaelle())
            EXPECT_EQ(ini::ProfilLesen(datei, U(f.abschnitt), U(f.schluessel), U(f.vorgabe)), f.erwartet)
                << wann << ": [" << f.abschnitt << "] " << f.schluessel;
    }
};

TEST_F(Profildatei, LiestAltesFormatUndNachDemUmschreibenGleich) {
    bytesSchreiben(datei, altesFormat());
    lesetabellePruefen("CP1252");

    ASSERT_TRUE(ini::ProfilSchreiben(datei, "AlleMandanten", "Neu", U("Ä")));
    QByteArray neu = dateiBytes(datei);
    EXPECT_TRUE(ini::IstGueltigesUtf8(neu));
    EXPECT_TRUE(neu.startsWith("; vom alten Programm\r\n[FensterStatus]\r\n"));
    EXPECT_TRUE(neu.contains("VariableFontGr\xC3\xB6\xC3\x9F" "e=1\r\n"));
    lesetabellePruefen("UTF-8");
    EXPECT_EQ(ini::ProfilLesen(datei, "AlleMandanten", "Neu", ""), U("Ä"));
}

TEST_F(Profildatei, LiestLangeWerteBisZurPuffergroesse) {
    const QString w1023(1023, u'a');
    const QString w1500 = QString(1023, u'b') + QString(477, u'c');
    ASSERT_TRUE(ini::ProfilSchreiben(datei, "A", "k1023", w1023));
    ASSERT_TRUE(ini::ProfilSchreiben(datei, "A", "k1500", w1500));
    EXPECT_EQ(ini::ProfilLesen(datei, "A", "k1023", ""), w1023);
    EXPECT_EQ(ini::ProfilLesen(datei, "A", "k1500", ""), w1500.left(1023));
    EXPECT_EQ(ini::ProfilLesen(datei, "A", "k1500", "", 10), w1500.left(9));
}

TEST_F(Profildatei, SchreibenErsetztAnOrtOderFuegtAmAbschnittsendeAn) {
    struct Fall {
        const char* abschnitt;
        const char* schluessel;
        const char* wert;
        const char* vorher;
        const char* nachher;
    };
    const Fall faelle[] = {
        // the key's line is replaced where it stands, its spelling kept
        {"a", "X", "9", "[A]\nx = 1\ny=2\n", "[A]\nx=9\ny=2\n"},
        // a new key goes behind the section's last line, before blank lines
        {"A", "z", "3", "[A]\nx=1\n\n[B]\ny=2\n", "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
        // a new section goes to the end, after one blank line
        {"C", "k", "v", "[A]\nx=1\n", "[A]\nx=1\n\n[C]\nk=v\n"},
        {"C", "k", "v", "", "[C]\nk=v\n"},
        // the file's line ending and a missing last line end are kept
        {"A", "y", "2", "[A]\r\nx=1\r\n", "[A]\r\nx=1\r\ny=2\r\n"},
        {"A", "x", "5", "[A]\nx=1", "[A]\nx=5"},
        // only the first of two keys changes
        {"A", "x", "5", "[A]\nx=1\nX=2\n", "[A]\nx=5\nX=2\n"},
        // a line break in a value cannot forge a section
        {"A", "x", "1\n[B]\ny=2", "[A]\n", "[A]\nx=1 [B] y=2\n"},
        // values are written as given; blanks go on reading
        {"A", "x", "  7  ", "", "[A]\nx=  7  \n"},
    };
    for (const auto& f : faelle) {
        bytesSchreiben(datei, f.vorher);
        ASSERT_TRUE(ini::ProfilSchreiben(datei, U(f.abschnitt), U(f.schluessel), U(f.wert)));
        EXPECT_EQ(dateiBytes(datei), QByteArray(f.nachher)) << f.vorher;
    }
    EXPECT_EQ(ini::ProfilLesen(datei, "A", "x", "d"), "7");
}

TEST_F(Profildatei, LegtDateiAnUndLoescht) {
    ASSERT_FALSE(QFile::exists(datei));
    EXPECT_EQ(ini::ProfilLesen(datei, "A", "x", "0"), "0");
    EXPECT_TRUE(ini::ProfilSchluesselLoeschen(datei, "A", "x"));   // nothing to delete
    EXPECT_FALSE(QFile::exists(datei));
    ASSERT_TRUE(ini::ProfilSchreiben(datei, "A", "x", "1"));
    ASSERT_TRUE(ini::ProfilSchreiben(datei, "A", "y", "2"));
    ASSERT_TRUE(ini::ProfilSchreiben(datei, "B", "z", "3"));
    EXPECT_EQ(ini::ProfilAbschnitte(datei), QStringList({"A", "B"}));
    EXPECT_EQ(ini::ProfilSchluessel(datei, "a"), QStringList({"x", "y"}));
    ASSERT_TRUE(ini::ProfilSchluesselLoeschen(datei, "A", "X"));
    EXPECT_EQ(ini::ProfilLesen(datei, "A", "x", "weg"), "weg");
    ASSERT_TRUE(ini::ProfilAbschnittLoeschen(datei, "b"));
    EXPECT_EQ(dateiBytes(datei), QByteArray("[A]\ny=2\n"));
    // no temporary file is left behind
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({".Taldrin.INI.lock", "Taldrin.INI"}));
}

// Runs as an ordinary user in a child process: root passes every permission.
TEST_F(Profildatei, DateirechteWerdenBeachtet) {
    if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    EXPECT_EQ(Kindprozess::OhneRechtePruefen({dir.path().toStdString()}, [&] { dateirechtePruefen(); }), 0);
}

void Profildatei::dateirechtePruefen() {
    const auto rw = QFile::ReadOwner | QFile::WriteOwner;
    const auto ordnerRw = rw | QFile::ExeOwner;
    const auto ordnerNurLesen = QFile::ReadOwner | QFile::ExeOwner;
    ASSERT_TRUE(ini::ProfilSchreiben(datei, "A", "x", "1"));
    // A folder that refuses new files: the file itself is rewritten in place,
    // with the side lock file and without it.
    QFile::setPermissions(dir.path(), ordnerNurLesen);
    EXPECT_TRUE(ini::ProfilSchreiben(datei, "A", "x", "2"));
    QFile::setPermissions(dir.path(), ordnerRw);
    ASSERT_TRUE(QFile::remove(dir.filePath(".Taldrin.INI.lock")));
    QFile::setPermissions(dir.path(), ordnerNurLesen);
    EXPECT_TRUE(ini::ProfilSchreiben(datei, "A", "y", "3"));
    EXPECT_EQ(dateiBytes(datei), QByteArray("[A]\nx=2\ny=3\n"));
    // A read-only file and a file that cannot be created report the failure
    // and keep what was there.
    QFile::setPermissions(datei, QFile::ReadOwner);
    EXPECT_FALSE(ini::ProfilSchreiben(datei, "A", "x", "4"));
    EXPECT_FALSE(ini::ProfilSchreiben(dir.filePath("neu.ini"), "A", "x", "4"));
    EXPECT_EQ(ini::ProfilLesen(datei, "A", "x", ""), "2");
    QFile::setPermissions(dir.path(), ordnerRw);
    QFile::setPermissions(datei, rw);
}

// Two stations writing different keys of one file at the same moment: every
// write survives, because each read-modify-write holds the lock.
TEST_F(Profildatei, ZweiProzesseVerlierenNichts) {
    ASSERT_TRUE(ini::ProfilSchreiben(datei, "Gemeinsam", "Start", "1"));
    constexpr int kProzesse = 3;
    constexpr int kSchluessel = 60;
    pid_t kinder[kProzesse];
    for (int p = 0; p < kProzesse; ++p) {
        kinder[p] = ::fork();
        ASSERT_GE(kinder[p], 0);
        if (kinder[p] == 0) {
            int fehler = 0;
            for (int i = 0; i < kSchluessel; ++i) {
                QString k = QStringLiteral("P%1_%2").arg(p).arg(i);
                if (!ini::ProfilSchreiben(datei, p % 2 ? "Gemeinsam" : "Eigen" + QString::number(p), k, k))
                    ++fehler;
                ini::ProfilLesen(datei, "Gemeinsam", "Start", "");
            }
            ::_exit(fehler == 0 ? 0 : 1);
        }
    }
    for (pid_t kind : kinder) {
        int status = 0;
        ASSERT_EQ(::waitpid(kind, &status, 0), kind);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProzesse; ++p)
        for (int i = 0; i < kSchluessel; ++i) {
            QString k = QStringLiteral("P%1_%2").arg(p).arg(i);
            EXPECT_EQ(ini::ProfilLesen(datei, p % 2 ? "Gemeinsam" : "Eigen" + QString::number(p), k, "fehlt"), k);
        }
    EXPECT_EQ(ini::ProfilLesen(datei, "Gemeinsam", "Start", ""), "1");
}

TEST(Kodierung, ErkenntUtf8) {
    struct Fall { QByteArray bytes; bool utf8; };
    const Fall faelle[] = {
        {"", true}, {"abc", true}, {"\xC3\xA4", true}, {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xE4", false},              // CP1252 ä
        {"Gr\xF6\xDF" "e", false},
        {"\xC3", false},              // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\x80", false},
    };
    for (const auto& f : faelle) EXPECT_EQ(ini::IstGueltigesUtf8(f.bytes), f.utf8) << f.bytes.toHex().constData();
}

}  // namespace
