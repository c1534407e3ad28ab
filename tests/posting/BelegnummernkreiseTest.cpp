/*
 * Checks the ten document number cycles of a booking year, which are kept as one
 * semicolon-separated setting per year and mirrored in the global list Belegkreislaeufe.
 * BelegkreislaufVerwalten loads that list with false and stores it with true, while the functions
 * that take or note numbers work on the stored setting, so that several stations can share it. The
 * tests write the setting directly, call one function and then compare the stored text with the
 * list in memory. The last test runs this same program twice more as helper processes, which draw
 * numbers from one cycle at the same time as the test itself.
 */
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "PostingUmgebung.h"
#include "core/Einstellungen.h"
#include "core/MandantOeffnen.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "posting/Belegnummernkreise.h"

namespace {

class Belegkreise : public PostingTest {
protected:
    // The default <fehlt> tells a missing record apart from a stored empty text.
    QString gespeichert(int jahr = 2024) {
        return EinstellungLesen("BelegKreislauf" + QString::number(jahr), vb::Variant(QStringLiteral("<fehlt>")));
    }
    void speichern(const QString& wert, int jahr = 2024) {
        ASSERT_TRUE(EinstellungSchreiben("BelegKreislauf" + QString::number(jahr), wert));
    }
    static std::vector<QString> liste() { return {Belegkreislaeufe.begin(), Belegkreislaeufe.end()}; }
    // Fills up to ten entries, as loading does: {"00017", "B-004"} is followed by eight times
    // "00000".
    static std::vector<QString> nullen(std::vector<QString> anfang) {
        anfang.resize(10, QStringLiteral("00000"));
        return anfang;
    }
};

TEST_F(Belegkreise, LadenFuelltLeereMitNullenUndBehaeltLangeEintraege) {
    struct Fall {
        const char* name;
        const char* wert;  // nullptr: no record
        std::vector<QString> erwartet;
    };
    const Fall faelle[] = {
        {"ohne Eintrag", nullptr, nullen({})},
        {"zwei Kreise", "00017;B-004;;;;;;;;;", nullen({"00017", "B-004"})},
        {"laenger als das Feld", "B-0004; 12 ;", nullen({"B-0004", "12"})},
        {"mehr als zehn Teile", "1;2;3;4;5;6;7;8;9;10;11;12;", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Removes what the previous case stored, so that the nullptr case really meets a missing
        // record.
        db().SqliteAusfuehren("DELETE FROM Einstellungen WHERE Einstellung = 'BelegKreislauf2024'");
        if (f.wert) speichern(f.wert);
        // Loading trims spaces (" 12 " becomes "12"), keeps a six-character entry such as B-0004
        // and drops parts beyond the tenth.
        ASSERT_TRUE(BelegkreislaufVerwalten(false));
        EXPECT_EQ(liste(), f.erwartet);
    }
    // Storing writes exactly the ten entries.
    Belegkreislaeufe[4] = "50";
    // The list still holds 1 to 10 from the last case. Index 4 changes from 5 to 50, and the
    // stored 11 and 12 disappear.
    ASSERT_TRUE(BelegkreislaufVerwalten(true));
    EXPECT_EQ(gespeichert(), "1;2;3;4;50;6;7;8;9;10;");
}

TEST_F(Belegkreise, ListeGehoertZumBuchungsjahr) {
    speichern("00100;;;;;;;;;;", 2024);
    speichern("00200;;;;;;;;;;", 2025);
    ASSERT_TRUE(BelegkreislaufVerwalten(false));
    EXPECT_EQ(Belegkreislaeufe[0], "00100");
    m.AktuellesBuchungsjahr = 2025;
    // The year is read at the time of the call, so after a change of year the list has to be
    // loaded again to show that year's cycles.
    ASSERT_TRUE(BelegkreislaufVerwalten(false));
    EXPECT_EQ(Belegkreislaeufe[0], "00200");
    QString n;
    // Counts up the 2025 entry from 00200 to 00201; the 2024 record must not change.
    ASSERT_TRUE(BelegnummerNehmen(0, n));
    EXPECT_EQ(n, "00201");
    EXPECT_TRUE(gespeichert(2024).startsWith("00100;"));
}

// Storing the whole list keeps what another station changed meanwhile.
TEST_F(Belegkreise, SpeichernUeberschreibtNurEigeneAenderungen) {
    // The first load also fixes the state that later changes are measured against.
    speichern("00010;00020;00030;;;;;;;;");
    ASSERT_TRUE(BelegkreislaufVerwalten(false));
    speichern("00010;00025;00030;;;;;;;;");  // another station took numbers in cycle 1
    Belegkreislaeufe[2] = "00099";
    // Compared with the loaded state, only index 2 was changed here, so just that entry is
    // written. Index 1 keeps the 00025 of the other station instead of falling back to 00020, and
    // the list in memory takes it over too.
    ASSERT_TRUE(BelegkreislaufVerwalten(true));
    EXPECT_EQ(gespeichert(), "00010;00025;00099;00000;00000;00000;00000;00000;00000;00000;");
    EXPECT_EQ(Belegkreislaeufe[1], "00025");
}

TEST_F(Belegkreise, NehmenZaehltDenGespeichertenEintragHoch) {
    struct Fall {
        const char* vorher;
        bool ok;
        const char* nummer;
    };
    // Counting up keeps a prefix and the leading zeros, and an empty entry starts at 00001. The
    // result must fit into five characters: 99999 would need a sixth digit, and B-0004 is already
    // six long, so both fail.
    const Fall faelle[] = {
        {"00017", true, "00018"}, {"B-009", true, "B-010"}, {"", true, "00001"},
        {"00999", true, "01000"}, {"99999", false, ""},    {"B-0004", false, ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.vorher);
        // Three leading semicolons put the value at index 3, the cycle that is asked for below.
        speichern(QStringLiteral(";;;") + f.vorher + QStringLiteral(";;;;;;;"));
        QString n;
        vb::ErrObjekt e;
        EXPECT_EQ(BelegnummerNehmen(3, n, &e), f.ok);
        EXPECT_EQ(n, f.nummer);
        if (f.ok) {
            EXPECT_EQ(Belegkreislaeufe[3], f.nummer);
            EXPECT_EQ(gespeichert().split(';')[3], f.nummer);
            EXPECT_EQ(e.Number, 0);
        } else {
            EXPECT_NE(e.Number, 0);
            // A failed attempt must leave the stored entry as it was, or a number would be lost.
            EXPECT_EQ(gespeichert().split(';')[3], f.vorher);
        }
    }
    QString n = "x";
    // Valid cycles are 0 to 9. Outside that range the call fails and doesn't touch n.
    EXPECT_FALSE(BelegnummerNehmen(10, n));
    EXPECT_FALSE(BelegnummerNehmen(-1, n));
    EXPECT_EQ(n, "x");
    speichern("00041;;;;;;;;;;");
    // A suggestion names the next number without taking it, so the entry stays at 00041.
    EXPECT_EQ(BelegnummerVorschlagen(0), "00042");
    EXPECT_TRUE(gespeichert().startsWith("00041;"));
}

TEST_F(Belegkreise, MehrereNummernAufEinmalWieEinzeln) {
    struct Fall {
        const char* vorher;
        int anzahl;
        bool ok;
        QStringList nummern;
    };
    // The numbers are taken together or not at all. From 99998 the first would be 99999, but the
    // second no longer fits, so the entry stays at 99998.
    const Fall faelle[] = {
        {"00017", 3, true, {"00018", "00019", "00020"}},
        {"00998", 2, true, {"00999", "01000"}},
        {"99998", 2, false, {}},  // the second no longer fits: none is taken
        {"00005", 0, true, {}},  // nothing asked, nothing taken
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.vorher);
        speichern(QStringLiteral(";;") + f.vorher + QStringLiteral(";;;;;;;;"));
        // The x shows whether the output list was touched: a failure leaves it in place, while a
        // successful request for 0 numbers clears the list.
        QStringList n{"x"};
        vb::ErrObjekt e;
        EXPECT_EQ(BelegnummernNehmen(2, f.anzahl, n, &e), f.ok);
        EXPECT_EQ(n, f.ok ? f.nummern : QStringList{"x"});
        EXPECT_EQ(gespeichert().split(';')[2], f.nummern.isEmpty() ? QString::fromLatin1(f.vorher) : f.nummern.back());
    }
}

TEST_F(Belegkreise, VermerkenNurWennDieNummerGroesserIst) {
    struct Fall {
        const char* eintrag;
        const char* gebucht;
        const char* danach;
    };
    // The posted number replaces the entry only if it ranks higher, and it is stored as written:
    // 21 replaces 00020 without being padded. Equal values such as 0010 and 10 leave the entry
    // alone. R10 ranks below R9 because the character 1 comes before 9.
    const Fall faelle[] = {
        {"9", "10", "10"},           {"00020", "19", "00020"},  {"00020", "21", "21"},
        {"0010", "10", "0010"},      {"B-0004", "B-0010", "B-0010"}, {"B-0010", "A-9999", "B-0010"},
        {"R9", "R10", "R9"},  // not both numbers: by character codes
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.eintrag) + " " + f.gebucht);
        // The x in cycle 0 shows that the neighbouring entry isn't disturbed.
        speichern(QStringLiteral("x;") + f.eintrag + QStringLiteral(";;;;;;;;;"));
        ASSERT_TRUE(BelegnummerVermerken(1, f.gebucht));
        EXPECT_EQ(gespeichert().split(';')[1], f.danach);
        EXPECT_EQ(gespeichert().split(';')[0], "x");
    }
}

TEST(BelegnummernVergleich, ZahlenAlsZahlen) {
    struct Fall { const char* a; const char* b; int erwartet; };
    // Two pure numbers are compared by value, so 007 equals 7. With a letter in them the
    // characters decide, so A9 ranks above A10, and an empty text ranks below 1.
    const Fall faelle[] = {{"9", "10", -1}, {"10", "9", 1}, {"007", "7", 0}, {"0", "00", 0},
                           {"A9", "A10", 1}, {"B-0004", "B-0010", -1}, {"", "1", -1}};
    for (const Fall& f : faelle) EXPECT_EQ(BelegnummernVergleichen(f.a, f.b), f.erwartet) << f.a << " " << f.b;
}

// --- Several stations -------------------------------------------------------

constexpr const char* helferVariable = "TALDRIN_BELEGNUMMERN_HELFER";
// Three processes draw 100 numbers each, so the cycle ends at 00300, well inside five digits.
constexpr int jeProzess = 100;

// Run by the test below as another station: takes numbers from cycle 0 of
// client 1 in the folder named by the variable and prints them.
TEST(BelegnummernHelfer, Ziehen) {
    const QByteArray ordner = qgetenv(helferVariable);
    // In a normal run the variable isn't set and the test is skipped.
    if (ordner.isEmpty()) GTEST_SKIP() << "only as a helper process";
    TestOberflaeche anzeige;
    // There is no fixture here, so the helper sets up the client state itself before it opens the
    // database.
    MandantZustand& m = AktiverMandant();
    m.Arbeitsbereich = dao::DBEngine::Workspaces(0);
    m.Datenverzeichnis = QString::fromUtf8(ordner);
    m.AktiveMandantNr = 1;
    m.MandantDateiname = MandantDateiname(1);
    ASSERT_TRUE(MandantDatenbankOeffnen());
    m.AktuellesBuchungsjahr = 2024;  // as the test below works
    // All stations start together.
    const QString start = m.Datenverzeichnis + "start";
    // Polls every 5 ms for the start file, at least 10 seconds in total, and then carries on even
    // without it.
    for (int i = 0; i < 2000 && !QFileInfo::exists(start); ++i) QThread::msleep(5);
    for (int i = 0; i < jeProzess; ++i) {
        QString n;
        vb::ErrObjekt e;
        // A failure is printed too, so the parent can report its reason.
        if (BelegnummerNehmen(0, n, &e))
            std::printf("BELEG:%s\n", qPrintable(n));
        else
            std::printf("FEHLER:%ld %s\n", e.Number, qPrintable(e.Description));
        // Output to a pipe is buffered in blocks, so each line is pushed out at once.
        std::fflush(stdout);
    }
    MandantSchliessen();
}

TEST_F(Belegkreise, MehrereArbeitsplaetzeBekommenNieDieselbeNummer) {
    // The link has to be resolved here, because inside the shell started by popen it would point
    // to the shell.
    const QString programm = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    ASSERT_FALSE(programm.isEmpty());
    // Must be set before popen, since the children inherit the environment at their start. It is
    // removed again right afterwards so that this process doesn't keep it.
    ASSERT_EQ(setenv(helferVariable, daten.pfad().toUtf8().constData(), 1), 0);
    const QByteArray befehl = "'" + programm.toUtf8() + "' --gtest_filter=BelegnummernHelfer.Ziehen 2>&1";
    FILE* a = popen(befehl.constData(), "r");
    FILE* b = popen(befehl.constData(), "r");
    unsetenv(helferVariable);
    ASSERT_TRUE(a && b);
    // Give both time to open the client, then start all three at once.
    QThread::msleep(1500);
    // An empty file is enough, because the helpers test only whether it exists.
    QFile startDatei(daten.pfad("start"));
    ASSERT_TRUE(startDatei.open(QIODevice::WriteOnly));
    startDatei.close();

    std::vector<QString> alle;
    // Draws while the helpers are drawing. Their short output waits in the pipes until it is read
    // below.
    for (int i = 0; i < jeProzess; ++i) {
        QString n;
        vb::ErrObjekt e;
        ASSERT_TRUE(BelegnummerNehmen(0, n, &e)) << e.Number << " " << e.Description.toStdString();
        alle.push_back(n);
    }
    std::vector<std::string> fehler;
    for (FILE* f : {a, b}) {
        char zeile[512];
        int eigene = 0;
        // Reads to the end of the stream before pclose. The lines of gtest itself are mixed in and
        // are passed over, as they carry neither prefix.
        while (std::fgets(zeile, sizeof zeile, f)) {
            const QString z = QString::fromUtf8(zeile).trimmed();
            if (z.startsWith("BELEG:")) {
                alle.push_back(z.mid(6));
                ++eigene;
            } else if (z.startsWith("FEHLER:")) {
                fehler.push_back(z.toStdString());
            }
        }
        EXPECT_EQ(pclose(f), 0);
        EXPECT_EQ(eigene + static_cast<int>(fehler.size()), jeProzess);
    }
    // The message is evaluated only when the check fails, so front() isn't called on an empty
    // vector.
    EXPECT_TRUE(fehler.empty()) << fehler.front();
    // The set drops duplicates, so equal sizes prove that no number was given twice. All numbers
    // are five digits wide, which makes text order the same as numeric order: 300 different values
    // from 00001 to 00300 leave no gap.
    const std::set<QString> verschieden(alle.begin(), alle.end());
    EXPECT_EQ(verschieden.size(), alle.size());
    EXPECT_EQ(alle.size(), size_t(3 * jeProzess));
    // Every number was given once, without gaps, and the cycle holds the last.
    EXPECT_EQ(*verschieden.rbegin(), QStringLiteral("%1").arg(3 * jeProzess, 5, 10, QChar(u'0')));
    EXPECT_EQ(*verschieden.begin(), "00001");
    // Loads again, because the last number may have been taken by another process.
    ASSERT_TRUE(BelegkreislaufVerwalten(false));
    EXPECT_EQ(Belegkreislaeufe[0], *verschieden.rbegin());
}

}  // namespace
