// The cash book of the journal window against recording stand-ins of the
// report chooser and the report output.

#include "JournalUmgebung.h"
#include "reports/KontoblattDienste.h"
#include "reports/ReportEinstellungen.h"

namespace {

// Runs the window's Kassenbuch call with two callbacks swapped into the shared KontoblattDienste.
// ReportAuswahl plays the user: it notes the category, may cancel, may replace the account text
// and may ask for another run. Ausgeben stands for the printing and stores one Lauf per call. Both
// sides talk through the global ReportEinstellung, so SetUp keeps the real callbacks and TearDown
// puts them back for the tests that follow.
class KassenbuchTest : public JournalTest {
protected:
    KontoblattDienste vorher;
    // A copy of what the output saw at the moment of its call. It has to be taken there, because
    // the window has cleared KontoblattBedingung and KontoblattModus again by the time Kassenbuch
    // returns.
    struct Lauf {
        QStringList konten;
        QString bedingung, sortierung;
        QStringList variablen;
        bool modus = false;
    };
    std::vector<Lauf> laeufe;
    // A null string leaves ReportEinstellung.Kontenbereich as the window set it; an empty but
    // non-null string overwrites it.
    QString kontentext;      // what the chooser leaves as the account text
    bool abbrechen = false;
    // Counted down by the chooser after the comparison: 2 answers true, true, false and so gives
    // three runs. Once below zero it keeps answering false.
    int wiederholen = 0;     // runs the chooser asks to repeat
    QStringList kategorien;

    void SetUp() override {
        JournalTest::SetUp();
        konto(QStringLiteral("1250"), "B", "Bank 2");
        // As text 12000 lies between 1200 and 1299, yet the case "1200-1299" expects 1200 and 1250
        // alone, so this account shows up a range compared as mere text.
        konto(QStringLiteral("12000"), "B", "Bank 3");
        konto(QStringLiteral("A150"), "B", "Kasse A");
        konto(QStringLiteral("1600"), "B", "Kasse 2");
        konto(QStringLiteral("7'1"), "B", "Quote");
        // Copied before the assignments below, since d refers to the shared object itself.
        vorher = KontoblattDiensteAktuell();
        KontoblattDienste& d = KontoblattDiensteAktuell();
        d.ReportAuswahl = [this](const QString& k, bool& abbruch, const QFont&) {
            kategorien << k;
            abbruch = abbrechen;
            if (!kontentext.isNull()) ReportEinstellung.Kontenbereich = kontentext;
            ReportEinstellung.Wiederholen = wiederholen-- > 0;
        };
        d.Ausgeben = [this](dao::Recordset& konten, int32_t&, bool& nurAuswahl, std::vector<dao::Lesezeichen>& lz, bool&,
                            QString&, int32_t&, ReportVariablen& v, int16_t&, QWidget*, ui::TDBGrid* grid, QString&) {
            Lauf l;
            EXPECT_FALSE(nurAuswahl);
            EXPECT_TRUE(lz.empty());
            EXPECT_EQ(grid, nullptr);
            // An empty result has Bof and Eof set together; MoveFirst is then skipped and the run
            // is stored with no accounts, as the case "12-" expects.
            if (konten.istOffen() && !(konten.Bof() && konten.Eof()))
                for (konten.MoveFirst(); !konten.Eof(); konten.MoveNext()) l.konten << vb::CStr(konten.Wert(QStringLiteral("KontoNr")));
            l.bedingung = ReportEinstellung.KontoblattBedingung;
            l.sortierung = ReportEinstellung.KontoblattSortierung;
            l.modus = ReportEinstellung.KontoblattModus;
            // Entry 0 is passed over and at most the entries 1 to 9 are kept; the size check
            // covers a shorter list.
            for (size_t i = 1; i < v.size() && i <= 9; ++i) l.variablen << v[i].Name + u'=' + vb::CStr(v[i].Wert);
            laeufe.push_back(l);
        };
    }
    void TearDown() override {
        // The callbacks capture this fixture, so they must leave the shared object before the
        // fixture is destroyed.
        KontoblattDiensteAktuell() = vorher;
        ReportEinstellung.Wiederholen = false;
        JournalTest::TearDown();
    }
};

TEST_F(KassenbuchTest, KontenNachDemKontentext) {
    const struct {
        const char* text;  // nullptr: the window's account stays
        const char* konten;
    } faelle[] = {
        {nullptr, "1000"},
        {"", "1000,1200,1250,12000,1600,7'1,A150"},
        {"1000,1000", "1000"},
        {"1200-1299", "1200,1250"},
        {"A100-A199", "A150"},
        {"1000, 1200-1299, 1600", "1000,1200,1250,1600"},
        {"7'1", "7'1"},
        {"12-", ""},
        {"-", ""},
        {"1000, 12-", "1000"},
        {"1000'); DELETE FROM Konten; --", ""},
    };
    oeffnen();
    for (const auto& f : faelle) {
        laeufe.clear();
        kontentext = f.text ? QString::fromUtf8(f.text) : QString();
        fenster->Kassenbuch();
        // Stops the test here if nothing was printed, because laeufe[0] is read below. Texts that
        // match no account still have to print once.
        ASSERT_EQ(laeufe.size(), 1u) << (f.text ? f.text : "-");
        QStringList erwartet = QString::fromUtf8(f.konten).split(u',', Qt::SkipEmptyParts);
        QStringList ist = laeufe[0].konten;
        // Both lists are sorted as text, so the order in which the accounts were delivered is not
        // part of this check.
        ist.sort();
        erwartet.sort();
        EXPECT_EQ(ist, erwartet) << (f.text ? f.text : "-");
    }
    EXPECT_EQ(kategorien.first(), QStringLiteral("Kassenbuch"));
    // Every account still there.
    dao::Anweisung a(db(), "SELECT COUNT(*) FROM Konten");
    a.Schritt();
    // The last text of the table carries a DELETE statement; the count shows that it was not
    // executed.
    EXPECT_GE(vb::CLng(a.Spalte(0)), 9);
}

TEST_F(KassenbuchTest, FelderVariablenWiederholungUndModus) {
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 3, 1))));
    oeffnen(QStringLiteral("1000"), 3);
    wiederholen = 2;
    fenster->Kassenbuch();
    // The first run plus the two repeats the chooser asked for.
    ASSERT_EQ(laeufe.size(), 3u);
    for (const Lauf& l : laeufe) {
        EXPECT_TRUE(l.modus);
        EXPECT_TRUE(l.bedingung.contains(QStringLiteral("03-01-2024"))) << l.bedingung.toStdString();
        EXPECT_TRUE(l.bedingung.contains(QStringLiteral("03-31-2024"))) << l.bedingung.toStdString();
        EXPECT_EQ(l.sortierung, QStringLiteral("Belegdatum ASC, Belegnummer ASC, LfdNr ASC"));
        EXPECT_EQ(l.variablen.join(u' '),
                  QStringLiteral("Kontoblatt.ABSoll=0 Kontoblatt.ABHaben=0 Kontoblatt.JVZAltSoll=0 Kontoblatt.JVZAltHaben=0 "
                                 "Kontoblatt.JVZNeuSoll=0 Kontoblatt.JVZNeuHaben=0 Kontoblatt.AusgabeBeginn=T "
                                 "Kontoblatt.AusgabeEnde=F Kontoblatt.Seite=1"));
    }
    EXPECT_FALSE(ReportEinstellung.KontoblattModus);
    EXPECT_TRUE(ReportEinstellung.KontoblattBedingung.isEmpty());
    // A cancelled chooser prints nothing and leaves the mode off too.
    laeufe.clear();
    // The countdown stands at -1 after the three runs, so the cancelled call is not repeated
    // either.
    abbrechen = true;
    fenster->Kassenbuch();
    EXPECT_TRUE(laeufe.empty());
    EXPECT_FALSE(ReportEinstellung.KontoblattModus);
}

TEST_F(KassenbuchTest, AbfrageFehlerNenntDieAbfrage) {
    // A range fails while its accounts are read, no range when the
    // statement itself is opened: both name the statement.
    const struct {
        const char* text;
        const char* abfrage;
    } faelle[] = {
        {"1000-1999", "\rSELECT * FROM Konten WHERE (Kontoart = 'B')"},
        {"", "\rSELECT * FROM Konten WHERE (Kontoart = 'B') ORDER BY KontoNr"},
    };
    oeffnen();
    for (const auto& f : faelle) {
        kontentext = QString::fromUtf8(f.text);
        laeufe.clear();
        // Renaming the table makes the reading of the accounts fail while the rest of the database
        // stays usable.
        db().SqliteAusfuehren("ALTER TABLE Konten RENAME TO KontenWeg", {});
        anzeige.meldungen.clear();
        fenster->Kassenbuch();
        // Renamed back before the checks, so an ASSERT that ends the test early does not leave the
        // table missing.
        db().SqliteAusfuehren("ALTER TABLE KontenWeg RENAME TO Konten", {});
        EXPECT_TRUE(laeufe.empty());
        ASSERT_FALSE(anzeige.meldungen.empty()) << f.text;
        const QString text = anzeige.meldungen.back().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Fehler beim Ermitteln der Ausgabekonten!\r\rNr: "))) << f.text;
        EXPECT_TRUE(text.contains(QStringLiteral("\rBeschreibung: "))) << f.text;
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(f.abfrage))) << text.toStdString();
        EXPECT_FALSE(ReportEinstellung.KontoblattModus);
    }
}

}  // namespace
