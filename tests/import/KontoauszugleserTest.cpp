// The statement reader's frame and SWIFT MT940, the voucher numbering and
// the reading report, through the window as the program sets it up.

#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>

#include "ImportUmgebung.h"
#include "import/Kontoauszugleser.h"
#include "platform/files/Textfelder.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/vb/Format.h"

namespace {

// Tests call datei() to put bytes on disk, then lesen() to select that file in the window; wert(),
// betrag() and datum() look into the window's import table and need lesen() first, as they
// dereference fenster. Rows count from 1.
class LeserTest : public ImportTest {
protected:
    std::vector<std::pair<QString, long>> zuordnungen;  // search text, row
    void SetUp() override {
        ImportTest::SetUp();
        KontoauszugleserEinrichten();
        // Set after KontoauszugleserEinrichten(), so that the texts for the word assignment land
        // in zuordnungen. The lambda holds this and must not be called once the fixture is gone.
        KontoauszugdiensteAktuell().SuchwoerterZuordnen = [this](ImportKontoauszug&, const QString& t, long z) {
            zuordnungen.emplace_back(t, z);
        };
        EinstellungSchreiben("KontoauszugImportformat", "6");
    }
    // The content goes out byte for byte, so line endings and NUL bytes arrive as the test wrote
    // them. WriteOnly empties an existing file, which lets a loop reuse one name; the QFile is
    // flushed and closed at the end of the scope, before lesen() looks.
    void datei(const QByteArray& inhalt, const char* name = "auszug.sta") {
        QFile f(daten->pfad(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    // Refresh() comes first, so that the list knows a file just written by datei() before its name
    // is selected. No separate read call follows: the tests inspect the table as soon as this
    // returns.
    Importfenster& lesen(const char* name = "auszug.sta") {
        Importfenster& f = fenster ? *fenster : oeffnen();
        f.File1->Refresh();
        f.File1->setFileName(QString::fromUtf8(name));
        return f;
    }
    QString wert(long r, long c) { return zelle(fenster->Zustand.Importtabelle, r, c); }
    // An empty cell gives an empty string, a stored zero would give "0,00", so an amount left out
    // can be told from one that is nil.
    QString betrag(long r, long c) {
        const vb::Variant v = fenster->Zustand.Importtabelle.Value(r, c);
        return v.istEmpty() ? QString() : vb::Format(v, "0.00");
    }
    QString datum(long r) {
        const vb::Variant v = fenster->Zustand.Importtabelle.Value(r, SpalteDatum);
        return v.istDatum() ? vb::DatumAlsText(vb::CDate(v)) : QStringLiteral("<leer>");
    }
};

}  // namespace

TEST(Kontoauszugleser, Hilfsroutinen) {
    // A day the month does not have becomes the first of the next month. The surplus is not
    // carried on, or 30.02.2019 would be 02.03.2019. The year keeps its two or four digits.
    EXPECT_EQ(DatumKorrigieren("30.02.2019"), "01.03.2019");
    EXPECT_EQ(DatumKorrigieren("30.02.19"), "01.03.19");
    EXPECT_EQ(DatumKorrigieren("30.03.2019"), "30.03.2019");
    EXPECT_EQ(DatumKorrigieren("28.02.2019"), "28.02.2019");
    // The 1-based position of the first character that no longer belongs to the number: in
    // "123,45NMSC" the N is the seventh. 0 means that the number runs to the end, or that the text
    // is empty.
    EXPECT_EQ(ZahlEndePosition("123,45NMSC"), 7);
    EXPECT_EQ(ZahlEndePosition("123,45"), 0);
    EXPECT_EQ(ZahlEndePosition("EUR"), 1);
    EXPECT_EQ(ZahlEndePosition(""), 0);
}

TEST_F(LeserTest, Mt940Buchungszeilen) {
    // "2001020102C123,45NTRF" splits into value date 200102, entry date 0102 (month and day), mark
    // C, amount 123,45 and booking key NTRF. Each of the seven ":61:" lines makes a row; an ":86:"
    // behind it belongs to that row, together with its continuation lines.
    datei(":20:STARTUMS\r\n"
          ":25:12345678/0001234567\r\n"
          ":61:2001020102C123,45NTRFNONREF\r\n"
          ":86:166?00GUTSCHRIFT?20Miete ?21Januar?32Muster?33GmbH\r\n"
          ":61:200102D50,00NMSC\r\n"
          ":86:999Freitext\r\n"
          ":61:200102RC10,00NCHG\r\n"
          ":61:200102RD10,00NCHG\r\n"
          ":61:2001020102DR75,00NDDT\r\n"
          ":86:020?20Teil eins \r\n"
          "und zwei?32Stadt\r\n"
          "werke\r\n"
          ":61:2002300230C5,00NTRF\r\n"
          ":61:2001021230C1,00NTRF\r\n"
          ":62F:C200102EUR1000,00\r\n");
    Importfenster& f = lesen();
    KontoauszugZustand& z = f.Zustand;
    ASSERT_EQ(z.Importtabelle.Count(1), 7);
    EXPECT_EQ(z.Zeilenanzahl, 7);
    // The statement's own columns start at 7: 7 entry date, 8 value date, 9 mark S or H, 10
    // amount, 11 purpose, 14 name.
    EXPECT_EQ(f.TDBGrid1->Columns(ErsteAuszugsspalte + 3).Caption(), "Betrag");
    // 1: value date, entry date, credit
    EXPECT_EQ(wert(1, 7), "02.01.20");
    EXPECT_EQ(wert(1, 8), "02.01.20");
    EXPECT_EQ(wert(1, 9), "H");
    EXPECT_EQ(betrag(1, 10), "123,45");
    // A credit on the statement fills SpalteSoll, a debit SpalteHaben: the sides are swapped
    // against the statement's marks.
    EXPECT_EQ(betrag(1, SpalteSoll), "123,45");
    // The purpose pieces ?20 and ?21 are joined as they stand; the blank is the one at the end of
    // ?20. Between the name pieces ?32 and ?33 a blank is put in.
    EXPECT_EQ(wert(1, 11), "Miete Januar");
    EXPECT_EQ(wert(1, 14), "Muster GmbH");
    EXPECT_EQ(wert(1, SpalteText), "Miete Januar Muster GmbH");
    // 2: no entry date, debit, free text
    EXPECT_EQ(wert(2, 9), "S");
    EXPECT_EQ(betrag(2, SpalteHaben), "50,00");
    // Without an entry date the value date serves, although the value-date option is off.
    EXPECT_EQ(datum(2), "02.01.2020");
    EXPECT_EQ(wert(2, 11), "999Freitext");
    // 3 and 4: RC reverses a credit (out, "S"), RD a debit (in, "H"); no details, no text
    EXPECT_EQ(betrag(3, SpalteHaben), "10,00");
    EXPECT_EQ(wert(3, 9), "S");
    EXPECT_EQ(betrag(4, SpalteSoll), "10,00");
    EXPECT_EQ(wert(4, 9), "H");
    EXPECT_EQ(wert(3, SpalteText), "");
    // 5: funds code passed over; details over three lines joined without blanks
    EXPECT_EQ(betrag(5, SpalteHaben), "75,00");
    EXPECT_EQ(wert(5, 11), "Teil eins und zwei");
    EXPECT_EQ(wert(5, 14), "Stadtwerke");
    // 6: 30 February of the value date becomes 1 March (entry date used
    // without the value-date option: 30.02.20 is no date and is marked)
    EXPECT_EQ(datum(6), "<leer>");
    ASSERT_NE(z.Angaben(6), nullptr);
    EXPECT_TRUE(z.Angaben(6)->fehler.contains("Zeile 13")) << z.Angaben(6)->fehler.toStdString();
    // 7: entry date in late December, value date in January: the year before
    EXPECT_EQ(wert(7, 7), "30.12.19");
    // The entry date 1230 has no year. 30.12.2019 lies three days before the value date
    // 02.01.2020, 30.12.2020 almost a year after it, so 2019 is taken.
    EXPECT_EQ(datum(7), "30.12.2019");
    EXPECT_EQ(f.Zustand.Bericht.Zeile(), "7 Zeilen gelesen, 1 fehlerhaft");
    // The word assignment saw the texts with their rows.
    ASSERT_EQ(zuordnungen.size(), 3u);
    // Rows 1, 2 and 5 have an ":86:"; for the other four there is no text and no call.
    EXPECT_EQ(zuordnungen[0].second, 1);
    EXPECT_EQ(f.Zustand.Bericht.gelesen, 7);
    EXPECT_EQ(f.Zustand.Bericht.fehlerhaft, 1);
    EXPECT_EQ(f.Lesebericht->text(), "7 Zeilen gelesen, 1 fehlerhaft");
    EXPECT_FALSE(f.Zustand.Bericht.vorzeitig);
    // With the value date: 30.02. becomes 01.03.
    f.Mh3dCheck1[2]->click();
    EXPECT_EQ(datum(6), "01.03.2020");
}

// The year is chosen that brings day and month closest to the reference date, so the turn of the
// year works both ways. Neither 2021 nor 2022 has a 29 February, so 01.03.2021 leads back to
// 29.02.2020 and not to a shifted day.
TEST(Kontoauszugleser, TagNaheBezug) {
    struct Fall {
        int monat, tag;
        const char *bezug, *ergebnis;
    };
    const Fall faelle[] = {{12, 31, "02.01.2021", "31.12.2020"},
                           {1, 2, "30.12.2020", "02.01.2021"},
                           {6, 15, "01.06.2021", "15.06.2021"},
                           {2, 29, "01.03.2021", "29.02.2020"}};
    for (const Fall& f : faelle) {
        double b;
        ASSERT_TRUE(vb::TextAlsDatum(QString::fromUtf8(f.bezug), b));
        EXPECT_EQ(vb::DatumAlsText(TagNaheBezug(f.monat, f.tag, b)), QString::fromUtf8(f.ergebnis));
    }
}

TEST_F(LeserTest, Mt940Feldgrenzen) {
    struct Fall {
        const char* was;
        QByteArray inhalt;
        long zeilen;
        const char* text1;   // booking text of row 1
        const char* bericht;
    };
    // In order: an ":86:" after the closing balance describes the whole statement and must not run
    // into row 1; the block lines "{1:" and "-}" are no part of a text; the line after a ":61:"
    // supplements it and is not purpose; a ":61:" cut off at the end of the file still makes a
    // faulty row; without a ":61:" the table stays empty and the report joins two notes.
    const Fall faelle[] = {
        {"86 der ganzen Auszugs",
         ":20:A\r\n:61:2001020102C1,00NTRF\r\n:86:999eins\r\n:62F:C200102EUR1,00\r\n:86:999Auszug\r\n", 1, "999eins",
         "1 Zeilen gelesen"},
        {"zwei Auszüge mit Blockzeilen",
         "{1:F01X}{4:\r\n:20:A\r\n:61:2001020102C1,00NTRF\r\n:86:999eins\r\n-}\r\n{1:F01X}{4:\r\n:20:B\r\n"
         ":61:2001030103D2,00NTRF\r\n:86:999zwei\r\n:62F:C200103EUR1,00\r\n-}\r\n",
         2, "999eins", "2 Zeilen gelesen"},
        {"Ergänzungszeile nach 61",
         ":61:2001020102C1,00NTRF//REF\r\nErgaenzung\r\n:86:999mit\r\n:62F:C\r\n", 1, "999mit", "1 Zeilen gelesen"},
        {"mitten im 61 abgeschnitten", ":61:2001020102C1,00NTRF\r\n:86:999ab\r\n:61:2001", 2, "999ab",
         "2 Zeilen gelesen, 1 fehlerhaft; Datei endet in Zeile 3 mitten in einem Datensatz"},
        {"keine MT940-Datei", "Buchungstag;Valuta;Betrag\r\n01.02.2020;01.02.2020;1,00\r\n", 0, "",
         "Kopfzeile nicht erkannt; Keine MT940-Umsätze (:61:) gefunden"},
    };
    for (const Fall& fall : faelle) {
        datei(fall.inhalt);
        // The same window and file name serve all cases, so a read has to replace the table and
        // report of the one before.
        lesen();
        EXPECT_EQ(fenster->Zustand.Importtabelle.Count(1), fall.zeilen) << fall.was;
        if (fall.zeilen > 0) EXPECT_EQ(wert(1, SpalteText), QString::fromUtf8(fall.text1)) << fall.was;
        EXPECT_EQ(fenster->Lesebericht->text(), QString::fromUtf8(fall.bericht)) << fall.was;
    }
}

TEST_F(LeserTest, SortierungUndUnlesbareDateien) {
    // The last ":61:" has the unknown mark XX but a readable value date, 01.02.2020. Sorting moves
    // it from fourth to second place, between 02.01. and the two rows of 05.03.
    datei(":61:2003050305C1,00NTRF\r\n:86:999dritter\r\n:61:2001020102C2,00NTRF\r\n:86:999erster\r\n"
          ":61:2003050305C3,00NTRF\r\n:86:999vierter\r\n:61:200201XX4,00NTRF\r\n");
    Importfenster& f = lesen();
    f.Mh3dCheck1[5]->click();
    ASSERT_EQ(f.Zustand.Importtabelle.Count(1), 4);
    // Oldest first, rows of one day in file order, their marks with them.
    EXPECT_EQ(wert(1, 11), "999erster");
    EXPECT_EQ(wert(2, 8), "01.02.20");
    EXPECT_EQ(wert(3, 11), "999dritter");
    EXPECT_EQ(wert(4, 11), "999vierter");
    EXPECT_FALSE(f.Zustand.Angaben(2)->fehler.isEmpty());
    EXPECT_TRUE(f.Zustand.Angaben(1)->fehler.isEmpty());
    // Empty, not text, two empty first lines: empty tables with a reason.
    struct Fall {
        QByteArray inhalt;
        const char* bericht;
    };
    // The explicit length 8 keeps the two NUL bytes; from the bare literal QByteArray would stop
    // at the first one.
    const Fall faelle[] = {
        {QByteArray(), ""},
        {QByteArray(":61:20\0\0", 8), "Die Datei ist keine Textdatei"},
        {"\r\n\r\n:61:2001020102C1,00NTRF\r\n", ""},
    };
    for (const Fall& fall : faelle) {
        datei(fall.inhalt, "zwei.sta");
        lesen("zwei.sta");
        EXPECT_EQ(f.Zustand.Importtabelle.Count(1), 0);
        EXPECT_EQ(f.Lesebericht->text(), QString::fromUtf8(fall.bericht));
    }
    // One empty first line: read from the second.
    datei("\r\n:61:2001020102C1,00NTRF\r\n", "zwei.sta");
    lesen("zwei.sta");
    EXPECT_EQ(f.Zustand.Importtabelle.Count(1), 1);
}

TEST_F(LeserTest, Belegnummern) {
    datei(":61:2001020102C1,00NTRF\r\n:61:2001020102C2,00NTRF\r\n:61:2001020102C3,00NTRF\r\n");
    Importfenster& f = lesen();
    struct Fall {
        const char* start;
        QStringList nummern;
    };
    // "0099" keeps its four places when it rolls over to "0100". In "RE-9" the 9 turns to 0 and
    // the carry passes over the hyphen to the letter, E to F.
    const Fall faelle[] = {
        {"0099", {"0099", "0100", "0101"}},
        {"RE-9", {"RE-9", "RF-0", "RF-1"}},
        {"", {"RF-1", "RF-0", "RE-9"}},  // empty: the numbers stay (set by hand below)
    };
    for (const Fall& fall : faelle) {
        if (QString::fromUtf8(fall.start).isEmpty())
            for (long r = 1; r <= 3; ++r) f.Zustand.Importtabelle.SetValue(r, SpalteBelegNr, vb::Variant(fall.nummern[r - 1]));
        f.StartbelegNr->setText(QString::fromUtf8(fall.start));
        f.BelegNummernVergeben();
        EXPECT_EQ((QStringList{wert(1, 1), wert(2, 1), wert(3, 1)}), fall.nummern) << fall.start;
    }
    // A number that no longer fits the field: no row renumbered, the row named.
    f.StartbelegNr->setText("0099");
    f.BelegNummernVergeben();
    // 99998 and 99999 fit, but row 3 would need the six digits of 100000. The series has to be
    // worked out before a cell is written, or rows 1 and 2 would already hold new numbers instead
    // of 0099 and 0100.
    f.StartbelegNr->setText("99998");
    schirm->meldungen.clear();
    f.BelegNummernVergeben();
    EXPECT_EQ((QStringList{wert(1, 1), wert(2, 1), wert(3, 1)}), (QStringList{"0099", "0100", "0101"}));
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.contains("Zeile 3"));
}

namespace {

struct Lesung {
    KontoauszugZustand z;
    std::vector<QString> suchtexte;
};

// Writes the bytes as datei.sta and reads them into a fresh state, so nothing carries over between
// cases. The file is closed before the read, as bytes still in its buffer would be missing. EXPECT
// is used because ASSERT needs a function returning void.
Lesung direktLesen(const QString& ordner, const QByteArray& inhalt, int16_t format = 6) {
    QFile f(ordner + "/datei.sta");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    f.close();
    Lesung l;
    l.z.Importverzeichnis = ordner + u'/';
    l.z.Datei = "datei.sta";
    l.z.Format = format;
    KontoauszugDateiLesen(l.z, 60, [&](const QString& t, long) { l.suchtexte.push_back(t); });
    return l;
}

QString text(const KontoauszugZustand& z, long r) {
    return vb::alsText(z.Importtabelle.Value(r, SpalteText)).value_or(QString());
}

}  // namespace

TEST(Kontoauszugrahmen, KodierungenUndZeilenenden) {
    QTemporaryDir tmp;
    const QString umlaute = QString::fromUtf8("äöüÄÖÜß");
    // A statement with one row and zweck as raw bytes. ende closes each line, so CR, LF and CRLF
    // are tried along with the encodings.
    auto mt940 = [](const QByteArray& zweck, const QByteArray& ende) {
        return ":61:2001020102C1,00NTRF" + ende + ":86:999 " + zweck + ende + ":62F:C" + ende;
    };
    struct Fall {
        const char* was;
        QByteArray inhalt;
        QString erwartet;  // booking text; empty: no row
        const char* bericht;
    };
    // After the BOM the first line must still count as ":61:". CP850 and CP437 have the same bytes
    // for these seven letters, so both cases expect the same text. In the broken UTF-8 a lone C3
    // stands before the line end: the whole file is then read as single bytes, and the sound C3 BC
    // in front of it turns into "Ã¼" too.
    const Fall faelle[] = {
        {"UTF-8", mt940("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", "\r\n"), "999 " + umlaute, ""},
        {"UTF-8 mit BOM", "\xEF\xBB\xBF" + mt940("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F \xE2\x82\xAC", "\n"),
         "999 " + umlaute + QString::fromUtf8(" €"), ""},
        {"CP1252 mit Euro", mt940("\xE4\xF6\xFC\xC4\xD6\xDC\xDF \x80", "\r"), "999 " + umlaute + QString::fromUtf8(" €"), ""},
        {"CP850", mt940("\x84\x94\x81\x8E\x99\x9A\xE1", "\r\n"), "999 " + umlaute, ""},
        {"CP437", mt940("\x84\x94\x81\x8E\x99\x9A\xE1", "\r\n"), "999 " + umlaute, ""},
        {"UTF-8 gebrochen", mt940("M\xC3\xBC" "ller \xC3", "\r\n"), QString::fromUtf8("999 MÃ¼ller Ã"), ""},
        {"Nullbyte", mt940(QByteArray("a\0b", 3), "\r\n"), {}, "Die Datei ist keine Textdatei"},
        {"leer", QByteArray(), {}, ""},
        {"zwei leere erste Zeilen", "\r\n\r\n" + mt940("x", "\r\n"), {}, ""},
    };
    for (const Fall& f : faelle) {
        const Lesung l = direktLesen(tmp.path(), f.inhalt);
        if (f.erwartet.isEmpty()) {
            EXPECT_EQ(l.z.Importtabelle.Count(1), 0) << f.was;
        } else {
            ASSERT_EQ(l.z.Importtabelle.Count(1), 1) << f.was;
            EXPECT_EQ(text(l.z, 1), f.erwartet) << f.was;
            ASSERT_EQ(l.suchtexte.size(), 1u);
        }
        // An empty bericht has two meanings: with a row it stands for the plain "1 Zeilen
        // gelesen", without one the report must really be empty.
        EXPECT_EQ(l.z.Bericht.Zeile(), QString::fromUtf8(f.bericht).isEmpty() && !f.erwartet.isEmpty()
                                            ? QStringLiteral("1 Zeilen gelesen")
                                            : QString::fromUtf8(f.bericht))
            << f.was;
    }
}

TEST(Kontoauszugrahmen, ZuGrossUndWaehrendDesLesensGeaendert) {
    QTemporaryDir tmp;
    // A sparse file of 200 MB: refused from its size, never read.
    {
        QFile f(tmp.path() + "/datei.sta");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(200LL * 1024 * 1024));
    }
    KontoauszugZustand z;
    z.Importverzeichnis = tmp.path() + u'/';
    z.Datei = "datei.sta";
    z.Format = 6;
    KontoauszugDateiLesen(z, 60, {});
    EXPECT_EQ(z.Importtabelle.Count(1), 0);
    EXPECT_TRUE(z.Bericht.vorzeitig);
    EXPECT_TRUE(z.Bericht.Zeile().contains(QString::fromUtf8("zu groß"))) << z.Bericht.Zeile().toStdString();
    // Changed while read: nothing counts, and the posting refuses it.
    dateien::DateiGanzLesenZwischenschritt = [](const QString& pfad) {
        // The appended line is a sound booking, so a change that went unnoticed would leave rows
        // in the table.
        QFile f(pfad);
        if (f.open(QIODevice::Append)) f.write(":61:2001020102C9,00NTRF\r\n");
    };
    const Lesung l = direktLesen(tmp.path(), ":61:2001020102C1,00NTRF\r\n:62F:C\r\n");
    // Reset before the checks, or later reads in the same program would have a line appended too.
    dateien::DateiGanzLesenZwischenschritt = nullptr;
    EXPECT_EQ(l.z.Importtabelle.Count(1), 0);
    EXPECT_TRUE(l.z.Bericht.abbruchVerhindertBuchen);
    EXPECT_EQ(l.z.Bericht.Zeile(), QString::fromUtf8("Die Datei wurde während des Lesens geändert"));
}

TEST(Kontoauszugrahmen, Mt940Betraege) {
    QTemporaryDir tmp;
    struct Fall {
        const char* zeile;
        const char* soll;
        const char* haben;
        bool fehler;
    };
    // "100," is complete: the comma is required, digits after it are not. The place of the R
    // decides: "CR" is a credit with funds code R, "RCR" a reversed credit with that code, which
    // lands in Haben. Zero is valid, yet fills neither column and sets no mark.
    const Fall faelle[] = {
        {":61:2001020102C100,NTRF", "100,00", "", false},
        {":61:2001020102C12,3,4NTRF", "", "", true},
        {":61:2001020102X5,00NTRF", "", "", true},
        {":61:2001020102CR7,50NTRF", "7,50", "", false},  // funds code after the mark
        {":61:2001020102RCR2,00NTRF", "", "2,00", false},
        {":61:2001020102C0,00NTRF", "", "", false},
    };
    for (const Fall& f : faelle) {
        const Lesung l = direktLesen(tmp.path(), QByteArray(f.zeile) + "\r\n:62F:C\r\n");
        ASSERT_EQ(l.z.Importtabelle.Count(1), 1) << f.zeile;
        auto betrag = [&](long s) {
            const vb::Variant v = l.z.Importtabelle.Value(1, s);
            return v.istEmpty() ? QString() : vb::Format(v, "0.00");
        };
        EXPECT_EQ(betrag(SpalteSoll), QString::fromUtf8(f.soll)) << f.zeile;
        EXPECT_EQ(betrag(SpalteHaben), QString::fromUtf8(f.haben)) << f.zeile;
        // Zeilen counts from 0, the table from 1; both mean the one row read.
        EXPECT_EQ(!l.z.Zeilen[0].fehler.isEmpty(), f.fehler) << f.zeile;
    }
}
