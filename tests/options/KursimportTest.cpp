// Button 2 and 3 of the window "Währungsangaben": rates imported from other
// clients' files of the data folder (written with our engine), and the rate
// list printed to a PDF that pdftotext reads back.

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>

#include "KursUmgebung.h"
#include "core/Mandantendatei.h"

namespace {

// Runs the rate window's import and print buttons against real client files and checks the rate
// table, the messages and the printed text. SetUp leaves the active client with its own EUR row
// and writes clients 7, 1234, 12 and 13 into the data folder, so these numbers can be typed as
// answers. An import goes through importieren(), which queues the answer, opens the window,
// presses button 2 and compares the grid with the table. Once the window has closed, the tests
// read the result with zeilen() and the messages from anzeige. The printing test first imports
// client 7, so that the list has rows worth looking for.
class KursimportTest : public KursTest {
protected:
    void SetUp() override {
        KursTest::SetUp();
        // 7: two rates, one of another main currency; 1234 and 12 one each.
        anderer(7, {{1, QStringLiteral("USD"), 0.9, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 2},
                    {1, QStringLiteral("CHF"), 1.6, QStringLiteral("DM"), D(1999, 1, 1), D(2001, 12, 31), 2}});
        // The only one of these rates with a unit of 100 and no decimals, so a unit lost on the
        // way would show as "1 JPY".
        anderer(1234, {{100, QStringLiteral("JPY"), 0.62, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 0}});
        anderer(12, {{1, QStringLiteral("GBP"), 1.17, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 2}});
        // An existing client with an empty table: its import runs, adds nothing and reports
        // nothing, unlike a client that does not exist.
        anderer(13, {});
        WechselkursVorgabe();
    }
    // A client file of the data folder holding exactly these rates.
    void anderer(int nr, const std::vector<Kurszeile>& kurse, const QString& ordner = {}) {
        // A failing ASSERT leaves only this helper; the calling test carries on without the file.
        ASSERT_TRUE(daten.mandantAnlegen(int16_t(nr), 2024));
        QString datei = daten.mandantPfad(int16_t(nr));
        // The file is created in the normal data folder and then moved. The folder must end in a
        // slash, because the file name is appended to it directly.
        if (!ordner.isEmpty()) {
            const QString ziel = ordner + MandantDateiname(nr);
            ASSERT_TRUE(QFile::rename(datei, ziel));
            datei = ziel;
        }
        // A workspace of its own: the raw statements of a shared one would
        // reach the active client's file.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(datei);
        d.Execute(QStringLiteral("DELETE FROM Wechselkurse"), dao::dbFailOnError);
        for (const Kurszeile& k : kurse) kurs(d, k);
        d.Close();
    }
    // Runs the import with that answer (nullopt: Cancel).
    void importieren(std::optional<QString> antwort) {
        ui::AntwortSkript skript;
        // The answer is queued before the window opens, because the input box appears and returns
        // inside Command1_Click.
        skript.inputBox(std::move(antwort));
        imFenster([&](Währungsangaben& f) {
            f.Command1_Click(2);
            // The grid must already show the imported rows while the window is open, without being
            // opened again.
            EXPECT_EQ(f.TDBGrid1->Zeilenzahl(), long(zeilen().size()));
            // One question in all cases, also after Cancel or an unknown number: the import does
            // not ask a second time.
            ASSERT_EQ(skript.meldungen().size(), 1u);
            EXPECT_EQ(skript.meldungen()[0].prompt,
                      QStringLiteral("Aus welchem Mandanten soll importiert werden?\rBitte geben Sie die Mandanten-Nr "
                                     "an.\r\rFalls dort Kurse vorhanden sind, werden diese dem aktuellen Mandanten "
                                     "hinzugefügt."));
        });
    }
};

// Written as zeilen() writes a row: unit, currency, rate, main currency. This row is in the table
// before the import starts.
const QString Eigene = QStringLiteral("1 EUR 1 EUR");
const QString Fehlt = QStringLiteral("Die angegebene Mandant-Nr ist nicht vorhanden!");

TEST_F(KursimportTest, AntwortenAlsTabelle) {
    struct Fall {
        const char* name;
        // Blanks are skipped and reading ends at the first letter, so "1 2" and "12 abc" both mean
        // client 12, while "abc" gives no client and "-3" none that exists.
        std::optional<QString> antwort;
        // Rows expected on top of the own one. Importing the active client's number 1 adds its own
        // row a second time: equal rows are not merged.
        QStringList dazu;
        QString meldung;
    } faelle[] = {
        {"7", QStringLiteral("7"), {QStringLiteral("1 CHF 1,6 DM"), QStringLiteral("1 USD 0,9 EUR")}, {}},
        {"1234", QStringLiteral("1234"), {QStringLiteral("100 JPY 0,62 EUR")}, {}},
        {"Blanks", QStringLiteral(" 12 "), {QStringLiteral("1 GBP 1,17 EUR")}, {}},
        {"Blank innen", QStringLiteral("1 2"), {QStringLiteral("1 GBP 1,17 EUR")}, {}},
        {"Wort dahinter", QStringLiteral("12 abc"), {QStringLiteral("1 GBP 1,17 EUR")}, {}},
        {"Buchstaben", QStringLiteral("abc"), {}, Fehlt},
        {"negativ", QStringLiteral("-3"), {}, Fehlt},
        {"nicht vorhanden", QStringLiteral("99"), {}, Fehlt},
        {"leer", QString(), {}, {}},
        {"Abbruch", std::nullopt, {}, {}},
        {"leere Tabelle", QStringLiteral("13"), {}, {}},
        {"eigene Nummer", QStringLiteral("1"), {Eigene}, {}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // The cases share one database; without this reset the rows of client 7 would still be
        // there when client 1234 is imported.
        db().Execute(QStringLiteral("DELETE FROM Wechselkurse"), dao::dbFailOnError);
        WechselkursVorgabe();
        anzeige.meldungen.clear();
        anzeige.hilfetexte.clear();
        importieren(fall.antwort);
        QStringList erwartet = QStringList{Eigene} + fall.dazu;
        // Sorts by main currency and then currency, as zeilen() does. For client 7 the keys are
        // DMCHF, EUREUR and EURUSD, so the DM row comes before the own one.
        std::sort(erwartet.begin(), erwartet.end(), [](const QString& a, const QString& b) {
            return a.section(u' ', 3) + a.section(u' ', 1, 1) < b.section(u' ', 3) + b.section(u' ', 1, 1);
        });
        EXPECT_EQ(zeilen(), erwartet);
        EXPECT_EQ(texte(), fall.meldung.isEmpty() ? QStringList() : QStringList{fall.meldung});
        // The waiting text belongs to an import that really starts: not to Cancel, an empty answer
        // or an unknown number, but to the empty table of client 13.
        const bool lief = fall.antwort && !fall.antwort->isEmpty() && fall.meldung.isEmpty();
        EXPECT_EQ(hilfetextGezeigt(QStringLiteral("Wechselkurse werden importiert! Bitte warten...")), lief);
    }
}

TEST_F(KursimportTest, DateienDieKeineKurseHergebenMeldenUndAendernNichts) {
    // 20: no database; 21: no rate table; 22: the table without Nachkommastellen.
    QFile text(daten.pfad(MandantDateiname(20)));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Dies ist keine Datenbank.\n");
    text.close();
    anderer(21, {});
    {
        // The inner block releases the database and its workspace before the import opens the same
        // file.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(daten.mandantPfad(21));
        d.Execute(QStringLiteral("DROP TABLE Wechselkurse"), dao::dbFailOnError);
        d.Close();
    }
    {
        // A database with this single table and one rate in it, so that only the absent column
        // sets it apart from a usable file.
        dao::Database d = dao::DBEngine::CreateDatabase(daten.pfad(MandantDateiname(22)));
        d.Execute(QStringLiteral("CREATE TABLE Wechselkurse (Einheit DOUBLE, Währung TEXT(5), Kurs DOUBLE, "
                                 "Hauptwährung TEXT(5), Von DATETIME, Bis DATETIME)"),
                  dao::dbFailOnError);
        d.Execute(QStringLiteral("INSERT INTO Wechselkurse (Einheit, Währung, Kurs, Hauptwährung, Von) "
                                 "VALUES (1, 'USD', 0.9, 'EUR', #01/01/2024#)"),
                  dao::dbFailOnError);
        d.Close();
    }
    for (int nr : {20, 21, 22}) {
        SCOPED_TRACE(nr);
        anzeige.meldungen.clear();
        importieren(QString::number(nr));
        EXPECT_EQ(zeilen(), QStringList{Eigene});
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        const QString t = anzeige.meldungen[0].text;
        EXPECT_TRUE(t.startsWith(QStringLiteral("Beim Import der Wechselkurse aus: \r") + daten.pfad(MandantDateiname(nr)) +
                                 QStringLiteral("\rist ein Fehler aufgetreten!\r\rNr: ")))
            << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("\rBeschreibung: "))) << t.toStdString();
        // Number 0 would mean that the message was built after the error had been lost.
        EXPECT_FALSE(t.contains(QStringLiteral("Nr: 0\r")));
    }
    // The transaction is gone: a later import works.
    anzeige.meldungen.clear();
    importieren(QStringLiteral("12"));
    // The own row and the one GBP rate of client 12.
    EXPECT_EQ(zeilen().size(), 2);
}

TEST_F(KursimportTest, DatenordnerMitApostrophUndEinFehlerMittenImEinfuegen) {
    // The apostrophe would end a quoted SQL text early if the path were put into a statement as it
    // is.
    const QString ordner = daten.pfad(QStringLiteral("Büro's Daten/"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    anderer(31, {{1, QStringLiteral("SEK"), 0.088, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 2}}, ordner);
    const QString vorher = m.Datenverzeichnis;
    m.Datenverzeichnis = ordner;
    importieren(QStringLiteral("31"));
    // Set back before the second half, which looks for client 7 in the normal data folder.
    m.Datenverzeichnis = vorher;
    EXPECT_TRUE(anzeige.meldungen.empty()) << (anzeige.meldungen.empty() ? "" : anzeige.meldungen[0].text.toStdString());
    EXPECT_EQ(zeilen(), (QStringList{Eigene, QStringLiteral("1 SEK 0,088 EUR")}));

    // The second of client 7's rows is refused: the first goes back out too.
    db().SqliteAusfuehren("CREATE TEMP TRIGGER kein_chf BEFORE INSERT ON Wechselkurse WHEN NEW.\"Währung\" = 'CHF' "
                          "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END",
                          {});
    anzeige.meldungen.clear();
    importieren(QStringLiteral("7"));
    // The trigger sits in this connection's temp schema and would refuse CHF rows until it is
    // dropped.
    db().SqliteAusfuehren("DROP TRIGGER temp.kein_chf", {});
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(QStringLiteral("Beim Import der Wechselkurse aus: ")));
    EXPECT_EQ(zeilen(), (QStringList{Eigene, QStringLiteral("1 SEK 0,088 EUR")}));
}

TEST_F(KursimportTest, KurslisteGedrucktUndZurueckgelesen) {
    importieren(QStringLiteral("7"));
    const QString pdf = daten.pfad(QStringLiteral("kurse.pdf"));
    int seiten = 0;
    // Takes the place of the print preview: the pages are drawn into a PDF without a dialog, and
    // the drawing function returns their number.
    ui::GridPrintInfo::VorschauErsetzen([&](QPrinter& drucker, const std::function<int(QPrinter&)>& zeichnen) {
        drucker.setOutputFormat(QPrinter::PdfFormat);
        drucker.setOutputFileName(pdf);
        seiten = zeichnen(drucker);
    });
    anzeige.hilfetexte.clear();
    imFenster([&](Währungsangaben& f) {
        // The button gets the focus first, so that the check after printing can tell whether the
        // focus came back to it.
        f.Command1[3]->setFocus();
        QApplication::processEvents();
        f.Command1_Click(3);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(f.Command1[3]));
    });
    // The replacement holds references to this test's local variables and must be gone before they
    // are.
    ui::GridPrintInfo::VorschauErsetzen({});
    EXPECT_EQ(seiten, 1);
    // An empty status text among those shown means that the print cleared its line again.
    EXPECT_TRUE(hilfetextGezeigt(QString()));
    QProcess p;
    // Needs pdftotext on the search path. The last "-" sends the text to standard output, where it
    // is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Vorhandene Wechselkurse"))) << text.toStdString();
    for (const char* zeile : {"CHF", "USD", "EUR", "DM", "01.01.1999", "31.12.2001", "0,9", "1,6"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(zeile))) << zeile << "\n" << text.toStdString();
}

}  // namespace
