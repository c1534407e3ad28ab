// The standing-booking list's commands through the window: booking the
// marked rows with the voucher-number cycle, and resetting the schedule.
#include "../common/Kindprozess.h"
#include "Dauerbuchungsumgebung.h"
#include "ListenfensterUmgebung.h"
#include "posting/Belegnummernkreise.h"

namespace {

// Each test starts with one standing booking whose entries fall due on the 15th of January to
// April, so a full run has four rows to book. klick goes through the window's own tool handler,
// and belegnummern reads the outcome back from the journal.
class Listenbuchen : public DauerbuchungsUmgebung<ListenfensterTest> {
protected:
    void SetUp() override {
        DauerbuchungsUmgebung::SetUp();
        vorlage(1, true, "119", "1000", "6000");
        for (int monat : {1, 2, 3, 4}) faellig(1, monat, 15);
    }
    // A failed ASSERT leaves only this helper, so the calling test runs on after it.
    void klick(StammTabellen* w, const char* name) {
        ui::Tool* t = tool(w, name);
        ASSERT_NE(t, nullptr) << name;
        w->ActiveBar21_ToolClick(*t);
    }
    // A Null number becomes an empty piece instead of being dropped, so the commas still tell how
    // many rows there are. Sorting by LfdNr makes the order of the text predictable.
    QString belegnummern() {
        QStringList r;
        dao::Recordset rs = db().OpenRecordset("SELECT Belegnummer FROM Journal ORDER BY LfdNr", dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) r << vb::alsText(rs.Wert("Belegnummer")).value_or(QString());
        return r.join(u',');
    }
};

}  // namespace

TEST_F(Listenbuchen, MarkierteBuchenMitBelegkreislaufUndZweiterStation) {
    StammTabellen* w = oeffnen(802);
    w->StartbelegNr->setText(QStringLiteral("100"));
    w->Mh3dCheck1[0]->setValue(1);
    w->DatenSelektieren();
    ASSERT_EQ(w->Auswertung->Tabelle()->Count(1), 4);

    anzeige.meldungen.clear();
    klick(w, "Buchen");
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Es sind noch keine Datensätze zum Buchen markiert!")));
    EXPECT_EQ(journalZeilen(), 0);

    // another station books April's entry after this list was made
    const QString datei = daten.mandantPfad(1);
    // The window keeps its four rows while a separate process changes the table beneath it. The
    // child closes its database before it reports, so the update is finished once "gebucht" is
    // heard.
    Kindprozess station([datei](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(datei);
        d.Execute(QStringLiteral("UPDATE Dauerbuchungen SET Status = True WHERE Monat = 4"), dao::dbFailOnError);
        d.Close();
        k.melden("gebucht");
    });
    ASSERT_EQ(station.hoeren(), "gebucht");

    klick(w, "Markieren ein");
    ASSERT_EQ(w->TDBGrid2->SelBookmarks().Count(), 4);
    anzeige.meldungen.clear();
    anzeige.antworte(knopf::vbYes);
    klick(w, "Buchen");
    ASSERT_EQ(anzeige.meldungen.size(), 2u);
    EXPECT_EQ(anzeige.meldungen[0].text, U("Es sind momentan 4 Datensätze markiert.\r\rSollen diese jetzt verbucht werden?"));
    EXPECT_TRUE(anzeige.meldungen[1].text.startsWith(U("Automatische Buchungen: Dauerbuchungen 2024\r\rErzeugte Buchungen: 3\r")))
        << anzeige.meldungen[1].text.toStdString();
    EXPECT_TRUE(anzeige.meldungen[1].text.contains(U("inzwischen anderweitig gebucht: 1")));
    // The skipped April entry uses up no number: three bookings from 100 on end at 102, the cycle
    // keeps that last used number and the field moves on to 103.
    EXPECT_EQ(belegnummern(), U("100,101,102"));
    ASSERT_TRUE(BelegkreislaufVerwalten(false));
    // A negative index is raised to 0 first, because the cast to size_t would turn it into a huge
    // one.
    EXPECT_EQ(Belegkreislaeufe[size_t(std::max<int16_t>(0, m.AktuellerBelegkreislauf))], U("102"));
    EXPECT_EQ(w->StartbelegNr->Text(), U("103"));
    EXPECT_EQ(w->Auswertung->Tabelle()->Count(1), 0) << "booked entries drop out";
    EXPECT_EQ(w->TDBGrid2->SelBookmarks().Count(), 0);

    // reset: No is the default and changes nothing
    anzeige.meldungen.clear();
    w->Command1_Click();
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].titel, U("Dauerbuchungen zurücksetzen"));
    EXPECT_TRUE(anzeige.meldungen[0].knoepfe & knopf::vbDefaultButton2);
    EXPECT_EQ(w->Auswertung->Tabelle()->Count(1), 0);
    // With Yes all four entries return, including April's, which the other process had marked.
    anzeige.antworte(knopf::vbYes);
    w->Command1_Click();
    EXPECT_EQ(w->Auswertung->Tabelle()->Count(1), 4);
}

TEST_F(Listenbuchen, OhneStartbelegnummerKeinKreislauf) {
    ASSERT_TRUE(BelegkreislaufVerwalten(false));
    const auto vorher = Belegkreislaeufe;
    StammTabellen* w = oeffnen(802);
    w->StartbelegNr->setText(QString());  // the window proposes the cycle's next number
    w->Mh3dCheck1[0]->setValue(1);
    w->DatenSelektieren();
    klick(w, "Markieren ein");
    anzeige.antworte(knopf::vbYes);
    klick(w, "Buchen");
    // Four empty pieces make three commas, so this also proves that four rows were booked; an
    // empty journal would give a text without commas.
    EXPECT_EQ(belegnummern(), U(",,,"));
    ASSERT_TRUE(BelegkreislaufVerwalten(false));
    EXPECT_EQ(Belegkreislaeufe, vorher);
    EXPECT_TRUE(w->StartbelegNr->Text().isEmpty());
}
