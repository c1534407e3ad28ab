/*
 * Checks what closing a client saves and releases. Values set in the shared state m are written to
 * the client's Einstellungen table on closing, which opening another client also brings about, and
 * wert() reads them back from the file. One test blocks that table to show that everything is
 * released even when saving fails. The last covers the text form of the application version.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/Mandant.h"
#include "core/MandantSchliessen.h"
#include "core/Testumgebung.h"

namespace {

class MandantSchliessen_ : public ::testing::Test {
protected:
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    MandantZustand& m = AktiverMandant();

    // The application version belongs to the whole process, so it is reset here; otherwise it
    // would reach later tests.
    void TearDown() override {
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
        QCoreApplication::setApplicationVersion(QString());
    }

    // The settings rows of a client's file, read apart from the program.
    QString wert(int16_t nummer, const char* schluessel) {
        // Opened shared and read-only in a separate workspace, so reading neither disturbs the
        // client in use nor adds to the count of workspace 0.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(daten.mandantPfad(nummer), false, true);
        dao::Anweisung a(db, "SELECT Wert FROM Einstellungen WHERE Einstellung = ?1");
        a.Binden(1, vb::Variant(QString::fromUtf8(schluessel)));
        // A missing row gives "<fehlt>", which keeps it apart from a row holding an empty text.
        QString w = a.Schritt() ? a.Spalte(0).textWert() : QStringLiteral("<fehlt>");
        a.Zuruecksetzen();
        db.Close();
        ws.Close();
        return w;
    }
};

TEST_F(MandantSchliessen_, WechselSpeichertDieEinstellungenDesVorigenMandanten) {
    QCoreApplication::setApplicationVersion("13.1.7");
    ASSERT_TRUE(daten.mandantAnlegen(3));
    ASSERT_TRUE(daten.mandantAnlegen(5));
    struct Fall { int16_t kreislauf; bool hoch; int16_t zeitraum; const char* hochText; };
    // The second round must replace the rows saved by the first, for example "False" by "True",
    // and adds zero and a negative number.
    const Fall faelle[] = {{4, false, 13, "False"}, {0, true, -2, "True"}};
    bool erster = true;
    for (const Fall& f : faelle) {
        ASSERT_TRUE(daten.mandantOeffnen(3));
        m.AktuellerBelegkreislauf = f.kreislauf;
        m.Beleghoch = f.hoch;
        m.AktuellerZeitraum = f.zeitraum;
        ASSERT_TRUE(daten.mandantOeffnen(5));  // closes 3 first
        EXPECT_EQ(wert(3, "AktuellerBelegkreislauf"), QString::number(f.kreislauf));
        EXPECT_EQ(wert(3, "Beleghoch"), f.hochText);
        EXPECT_EQ(wert(3, "AktuellerZeitraum"), QString::number(f.zeitraum));
        EXPECT_EQ(wert(3, "VersionsInfo"), "13.1.7");
        // Client 5 has not been closed yet: its table is untouched.
        if (erster) {
            EXPECT_EQ(wert(5, "Beleghoch"), "<fehlt>");
        }
        erster = false;
    }
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(MandantSchliessen_, FehlschlagWirdGemeldetUndGibtDennochAllesFrei) {
    ASSERT_TRUE(daten.mandantAnlegen(2));
    ASSERT_TRUE(daten.mandantOeffnen(2));
    // No settings row can be written any more.
    m.MandantDatenbank.SqliteAusfuehren(
        "CREATE TRIGGER sperre BEFORE INSERT ON Einstellungen BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    // The trigger aborts the insert of a settings row, so saving fails and the result is false.
    EXPECT_FALSE(MandantSchliessen());
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    const QStringList zeilen = anzeige.meldungen[0].text.split(u'\r');
    ASSERT_EQ(zeilen.size(), 4);
    EXPECT_EQ(zeilen[0], QString::fromUtf8("Fehler beim Schließen der Hauptdatenbank!"));
    EXPECT_TRUE(zeilen[1].startsWith("Nr: "));
    // A number other than 0 shows that the error was still known when the message was built.
    EXPECT_NE(zeilen[1], "Nr: 0");
    EXPECT_TRUE(zeilen[2].startsWith("Beschreibung: "));
    EXPECT_EQ(zeilen[3], "Abbruch des Programms wird empfohlen!");
    EXPECT_FALSE(m.MandantDatenbank.kern());
    EXPECT_FALSE(m.EinstellungenRecordset.istOffen());
    EXPECT_FALSE(m.KontenRecordset.istOffen());
    EXPECT_FALSE(m.KontenwerteRecordset.istOffen());
    EXPECT_EQ(dao::DBEngine::Workspaces(0).DatabaseCount(), 0);
    // The file can be taken for exclusive use at once.
    dao::Database exklusiv = dao::DBEngine::OpenDatabase(daten.mandantPfad(2), true);
    EXPECT_TRUE(exklusiv.Exklusiv());
    exklusiv.Close();
    // Nothing open: nothing to do, nothing to report.
    anzeige.meldungen.clear();
    EXPECT_TRUE(MandantSchliessen());
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(MandantSchliessen_, VersionsText) {
    struct Fall { const char* version; const char* text; };
    const Fall faelle[] = {{"13.1.7", "13.1.7"}, {"13.1", "13.1.0"}, {"13", "13.0.0"}, {"13.2.4.9", "13.2.4"}, {"", "0.0.0"}};
    for (const Fall& f : faelle) {
        QCoreApplication::setApplicationVersion(f.version);
        EXPECT_EQ(ProgrammVersionsText(), f.text) << f.version;
    }
}

}  // namespace
