/*
 * Tests the search list window and the functions behind it: building its SQL from a base
 * condition, a search text, a filter and a saved search, positioning a recordset on a key, and
 * handing back the chosen record as a bookmark. The fixture gives each test client 1 with four
 * added accounts. Generated SQL is mostly judged by running it and comparing the account numbers
 * it returns. The window needs a fixed order of calls: SuchArt passes in the recordset and
 * conditions, Laden fills the list, and only then can a saved search or the choice be applied.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <string>

#include "Programmordner.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "framework/SuchlisteF5.h"
#include "framework/datsuche.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Variant;

// KontoNr has to stay the first column, because nummern() reads field 0. There is no WHERE or
// ORDER BY here, so both must come from SuchlistenSql.
const QString Basis = QStringLiteral("SELECT KontoNr, Bezeichnung FROM Konten");

class Suchliste : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the recordset and the database go before the data
    // directory and program folder they depend on.
    Programmordner ordner;
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;
    dao::Database db;
    dao::Recordset konten;

    void SetUp() override {
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        db = AktiverMandant().MandantDatenbank;
        // Each entry is the inside of a VALUES list with its quotes already doubled: '9''4' is
        // stored as 9'4 and 'Bank O''Hara' as Bank O'Hara. That gives the tests an apostrophe both
        // in a key and in a searched name.
        for (const char* z : {"'9001', 'Kasse'", "'9002', 'Bank O''Hara'", "'9003', 'Kassenbuch'", "'9''4', 'Quote'"})
            db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES (%1)").arg(QString::fromUtf8(z)),
                       dao::dbFailOnError);
        konten = db.OpenRecordset("SELECT * FROM Konten ORDER BY KontoNr", dao::dbOpenDynaset);
    }
    // Joins the first field of each row with blanks in query order, so one comparison checks both
    // the matching rows and their sorting. No rows give an empty string.
    std::string nummern(const QString& sql) {
        dao::Recordset r = db.OpenRecordset(sql, dao::dbOpenSnapshot);
        std::string s;
        for (; !r.Eof(); r.MoveNext()) s += (s.empty() ? "" : " ") + vb::CStr(r.Wert(0)).toStdString();
        return s;
    }
};

TEST_F(Suchliste, ConditionsOfTheListQuery) {
    struct Fall { const char* bedingung; const char* suchtext; const char* filter; const char* vorlage; const char* erwartet; };
    // In the last case the condition leaves 9001 and 9003, the filter keeps both, and the saved
    // search allows 9003 or 9002, so 9003 remains. Without brackets AND would bind tighter than
    // OR, and 9001 and 9002 would come back as well.
    const Fall faelle[] = {
        {"KontoNr LIKE '9*'", "", "", "", "9'4 9001 9002 9003"},
        {"KontoNr LIKE '9*'", "o'h", "", "", "9002"},
        {"", "o'h", "", "", "9002"},
        {"", "kasse", "Konten.[KontoNr] <> '9001'", "", "9003"},
        // an OR in any part stays inside its brackets
        {"KontoNr = '9001' OR KontoNr = '9003'", "", "Bezeichnung Like 'K*'", "KontoNr = '9003' OR KontoNr = '9002'", "9003"},
    };
    for (const Fall& f : faelle) {
        const QString b = SuchlistenBedingung(f.bedingung, f.suchtext, konten);
        const QString sql = SuchlistenSql(Basis, b, f.filter, f.vorlage, "KontoNr", "ASC");
        SCOPED_TRACE(sql.toStdString());
        // An empty condition must drop out together with its AND, otherwise the statement is not
        // valid SQL.
        EXPECT_FALSE(sql.contains(QStringLiteral("WHERE  AND")));
        EXPECT_EQ(nummern(sql), f.erwartet);
    }
    // The search text adds nothing for this recordset: without a base condition the result is
    // empty, and with one only that condition comes back, in brackets.
    dao::Recordset ohneText = db.OpenRecordset("SELECT Kostenstelle FROM Kostenstellen", dao::dbOpenDynaset);
    EXPECT_TRUE(SuchlistenBedingung("", "x", ohneText).isEmpty());
    EXPECT_EQ(SuchlistenBedingung("A = 1", "x", ohneText), "(A = 1)");

    const Suchlistenart h = SuchlistenartLesen(3001);
    EXPECT_EQ(h.titel + h.sortFeld + h.richtung + h.vorlagenTabelle, "HistorieKundenRgDatumDESCVorgang");
    const Suchlistenart u = SuchlistenartLesen(107);
    EXPECT_EQ(u.titel + u.sortFeld + u.richtung + u.vorlagenTabelle, "ASC");
}

TEST_F(Suchliste, KeyValuesPositionTheRecordset) {
    // The last key must be compared as plain text. Pasted unescaped between quotes it would read
    // KontoNr = '' OR ''='', which is true for every row.
    const std::pair<const char*, bool> faelle[] = {{"9002", true}, {"9'4", true}, {"9005", false}, {"' OR ''='", false}};
    for (const auto& [wert, gefunden] : faelle) {
        SCOPED_TRACE(wert);
        EXPECT_EQ(AufSchluesselSetzen(konten, "KontoNr", Variant(QString::fromUtf8(wert))), gefunden);
        if (gefunden) {
            EXPECT_EQ(vb::CStr(konten.Wert("KontoNr")), QString::fromUtf8(wert));
        }
    }
}

TEST_F(Suchliste, ChoiceIsTheCallersBookmark) {
    struct Fall { const char* start; bool gewaehlt; bool leer; const char* erwartet; };
    const Fall faelle[] = {
        {"9003", true, false, "9003"},
        {"9'4", true, false, "9'4"},
        {"9003", false, false, nullptr},  // Esc
        {"9003", true, true, nullptr},    // nothing to choose from
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.start) + (f.gewaehlt ? " Enter" : " Esc") + (f.leer ? " leer" : ""));
        dao::Recordset rs = f.leer ? db.OpenRecordset("SELECT * FROM Konten WHERE KontoNr = 'x'", dao::dbOpenDynaset)
                                   : konten;
        SuchlisteF5 fenster;
        // The test never moves the selection, so accepting must return the row the window
        // preselected from the start key.
        fenster.SuchArt(rs, "KontoNr", Basis, QFont(), Variant(QString::fromUtf8(f.start)), "KontoNr LIKE '9*'", "",
                        "", 1);
        fenster.Laden();
        EXPECT_EQ(fenster.windowTitle(), "Suchliste Konten");
        fenster.Uebernehmen(f.gewaehlt);
        const std::optional<dao::Lesezeichen> lz = fenster.SuchBookmark();
        if (!f.erwartet) {
            EXPECT_FALSE(lz.has_value());
            continue;
        }
        ASSERT_TRUE(lz.has_value());
        // Moves away from whatever row the window left current, so that the position checked below
        // comes from the bookmark.
        rs.MoveFirst();
        rs.SetBookmark(*lz);
        EXPECT_EQ(vb::CStr(rs.Wert("KontoNr")), QString::fromUtf8(f.erwartet));
    }
}

TEST_F(Suchliste, SavedSearchesAreOfferedAndCheckedBeforeTheyRun) {
    ASSERT_TRUE(SuchvorlageSpeichern(db, "Kassen", "Bezeichnung Like 'Kasse*'", "Konten"));
    // Saving accepts this text although the UNION would add rows of another table to the list. It
    // is refused only when it is chosen.
    ASSERT_TRUE(SuchvorlageSpeichern(db, "untergeschoben", "1=1 UNION SELECT Name, Passwort FROM Benutzer", "Konten"));
    ASSERT_TRUE(SuchvorlageSpeichern(db, "fremd", "Nr > 1", "Kunden"));
    ui::AntwortSkript skript;
    SuchlisteF5 fenster;
    fenster.SuchArt(konten, "KontoNr", Basis, QFont(), Variant(), "KontoNr LIKE '9*'", "", "", 1);
    fenster.Laden();
    // Entry 0 stands for no saved search, followed by the two stored for Konten. The one stored
    // for Kunden is not offered.
    ASSERT_EQ(fenster.TDBCombo1->count(), 3);
    fenster.VorlageWaehlen(1);
    EXPECT_EQ(nummern(fenster.letzteSql()), "9001 9003");
    fenster.VorlageWaehlen(2);
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0].prompt, SuchEingabeFehler);
    // A refused search also drops the one chosen before it: the list is back to all four accounts,
    // not to 9001 and 9003.
    EXPECT_EQ(nummern(fenster.letzteSql()), "9'4 9001 9002 9003");
    fenster.VorlageWaehlen(0);
    EXPECT_EQ(nummern(fenster.letzteSql()), "9'4 9001 9002 9003");
}

TEST_F(Suchliste, UnderTheDirectLinkSavedSearchesComeFromTheLinkedDatabase) {
    // another client file of the same layout stands in for the linked database
    ASSERT_TRUE(daten.mandantAnlegen(9, 2024));
    // SetUp has already opened client 1 without the link, so the setting is written first and the
    // client then opened again. The database handle is fetched anew after that.
    ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("MorbekDirektverbindung"), daten.mandantPfad(9)));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    ASSERT_TRUE(AktiverMandant().Direktverbindung);
    db = AktiverMandant().MandantDatenbank;
    dao::Database verknuepft = AktiverMandant().DirektDatenbank;
    verknuepft.Execute("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('1000', 'Kasse')", dao::dbFailOnError);
    {
        // the search dialog of a window working on the linked database stores it there
        ui::AntwortSkript skript;
        // Answers the prompt for a name that appears when the dialog saves the search.
        skript.inputBox(QStringLiteral("Kassen"));
        dao::Recordset rs = verknuepft.OpenRecordset("SELECT KontoNr, Bezeichnung FROM Konten", dao::dbOpenDynaset);
        datsuche d;
        d.SuchInit(0, 2, 0, Variant(), QStringLiteral("Konten"), QFont(), true, rs);
        d.Text2->setPlainText("Bezeichnung Like 'Kasse*'");
        d.commask_Click(5);
    }
    ASSERT_EQ(SuchvorlagenLesen(verknuepft, "Konten").size(), 1u);
    EXPECT_TRUE(SuchvorlagenLesen(db, "Konten").empty());

    SuchlisteF5 fenster;
    fenster.SuchArt(konten, "KontoNr", Basis, QFont(), Variant(), "", "", "", 1);
    fenster.Laden();
    ASSERT_EQ(fenster.TDBCombo1->count(), 2);
    EXPECT_EQ(fenster.TDBCombo1->itemText(1), "Kassen");
    fenster.VorlageWaehlen(1);
    // Only the saved search comes from the linked database. The query itself runs on the client
    // database, so account 1000 does not appear although its name would match.
    EXPECT_EQ(nummern(fenster.letzteSql()), "9001 9003");

    // customers are not in the linked database: theirs stay in the client database
    ASSERT_TRUE(SuchvorlageSpeichern(db, "Kunden", "Nr > 1", "Kunden"));
    EXPECT_EQ(SuchvorlagenLesen(SuchvorlagenDatenbank(SuchlistenartLesen(2001)), "Kunden").size(), 1u);
}

TEST_F(Suchliste, ShownModallyUntilTheChoice) {
    // The call below blocks until the window closes, so the acceptance must be queued beforehand.
    // It runs once the modal window's event loop is processing events.
    QTimer::singleShot(0, [] {
        if (auto* f = qobject_cast<SuchlisteF5*>(QApplication::activeModalWidget())) f->Uebernehmen(true);
    });
    const dao::Lesezeichen lz = SuchlisteF5Ausfuehren(konten, "KontoNr", Basis, QFont(), Variant(QStringLiteral("9002")),
                                                      "KontoNr LIKE '9*'", "", "", 1);
    ASSERT_FALSE(lz.isEmpty());
    // The caller's recordset already stands on the chosen record, without the test setting the
    // bookmark.
    EXPECT_EQ(vb::CStr(konten.Wert("KontoNr")), "9002");
}

}  // namespace
