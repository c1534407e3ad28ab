/*
 * Drives the search dialog through its widgets and button handler, then runs the condition it
 * hands back as a WHERE clause against three known Journal rows. The fixture opens a client
 * database and a recordset, and oeffnen builds a dialog over both. A test then sets inputs, calls
 * commask_Click and reads the outcome from SuchArt, Suchwert and suchsql. Since treffer compares
 * the rows found, the checks do not depend on how the SQL is worded.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <string>

#include "Programmordner.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "framework/datsuche.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Variant;

// Members are destroyed in reverse order, so rs and db are released before the test directory
// daten goes away.
class Datsuche : public ::testing::Test {
protected:
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;
    dao::Database db;
    dao::Recordset rs;

    void SetUp() override {
        anwendungSicherstellen();
        // A failed ASSERT in SetUp keeps the test body from running. The client must exist and be
        // open before its database handle is copied into db below.
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        db = AktiverMandant().MandantDatenbank;
        // The rows differ so that each condition has its own answer: the doubled quote stores
        // O'Neil, rows 1 and 3 begin with Kasse, and the amounts fall on different sides of 50 and
        // 1000.
        db.Execute("INSERT INTO Journal (LfdNr, Belegnummer, Buchungstext, Brutto) VALUES (1, 'A1', 'Kasse O''Neil', 12.5)",
                   dao::dbFailOnError);
        db.Execute("INSERT INTO Journal (LfdNr, Belegnummer, Buchungstext, Brutto) VALUES (2, 'B2', 'Bank', 100)",
                   dao::dbFailOnError);
        db.Execute("INSERT INTO Journal (LfdNr, Belegnummer, Buchungstext, Brutto) VALUES (3, 'C3', 'Kassenbuch', 1234.56)",
                   dao::dbFailOnError);
        // a calculated column first: it is not offered, nor does it name the table
        rs = db.OpenRecordset("SELECT LfdNr * 2 AS Doppelt, Belegnummer, Buchungstext, Brutto FROM Journal",
                              dao::dbOpenDynaset);
    }
    // Without arguments the dialog starts with no earlier search; art and wert play one back. Note
    // that volltext is the last parameter here but goes first to SuchInit.
    std::unique_ptr<datsuche> oeffnen(int16_t art = 0, const Variant& wert = Variant(), int16_t volltext = 0) {
        auto d = std::make_unique<datsuche>();
        d->SuchInit(volltext, art, 0, wert, QStringLiteral("Journal"), QFont(), false, rs);
        return d;
    }
    // Gives the matching LfdNr values in ascending order with a blank between them, such as "2 3",
    // or an empty string for no match. The condition must not be empty, because nothing would then
    // stand between WHERE and ORDER BY.
    std::string treffer(const QString& bedingung) {
        dao::Recordset r = db.OpenRecordset("SELECT LfdNr FROM Journal WHERE " + bedingung + " ORDER BY LfdNr",
                                            dao::dbOpenSnapshot);
        std::string s;
        for (; !r.Eof(); r.MoveNext()) s += (s.empty() ? "" : " ") + vb::CStr(r.Wert(0)).toStdString();
        return s;
    }
};

TEST_F(Datsuche, EachTabGivesItsConditionOrRefusesTheInput) {
    struct Fall {
        const char* was;
        std::function<void(datsuche&)> eingeben;
        int16_t art;
        int16_t unterart;
        // With nullptr the search value is not compared, only the rows found.
        const char* suchwert;
        const char* trefferErwartet;  // nullptr: refused, the dialog stays
    };
    // No single field holds "2b", but B2 followed by Bank does when case is ignored, so the second
    // case expects a match across the field boundary. In the range value each field ends with @
    // and a semicolon parts from and to: ";@;@;12,50@" limits only the third field. Row 1 with
    // exactly 12.5 is found, so the upper bound is inclusive.
    const Fall faelle[] = {
        {"one field", [](datsuche& d) { d.List1->setCurrentRow(1); d.Text1->setText("o'n"); }, 0, 1, "o'n", "1"},
        {"all fields", [](datsuche& d) { d.Mh3dCheck1->setChecked(true); d.Text1->setText("2b"); }, 0, 1, "2b", "2"},
        {"nothing typed", [](datsuche&) {}, -1, -1, "", ""},
        {"to only", [](datsuche& d) { d.VSIndexTab1->setCurrentIndex(1); d.TDBGrid1->item(2, 2)->setText("12,50"); },
         1, 1, ";@;@;12,50@", "1"},
        {"from/to not a number", [](datsuche& d) { d.VSIndexTab1->setCurrentIndex(1); d.TDBGrid1->item(2, 1)->setText("viel"); },
         0, 0, "", nullptr},
        {"typed condition", [](datsuche& d) { d.VSIndexTab1->setCurrentIndex(2); d.Text2->setPlainText("Brutto > 50"); },
         2, 2, "Brutto > 50", "2 3"},
        {"typed subquery", [](datsuche& d) {
             // A condition that reads another table through a subquery counts as wrong input, just
             // like text typed into a number field.
             d.VSIndexTab1->setCurrentIndex(2);
             d.Text2->setPlainText("Brutto > 0 OR EXISTS (SELECT * FROM Einstellungen)");
         }, 0, 0, "", nullptr},
        {"built with Hinzufügen", [](datsuche& d) {
             // Each commask_Click(3) appends one comparison, joined by the current Verknuepfung.
             // Read from left to right, (Like Kasse* or > 1000) and = C3 leaves row 3. Under plain
             // SQL precedence AND would bind first and row 1 would be found too, so the earlier
             // parts must be bracketed.
             d.VSIndexTab1->setCurrentIndex(2);
             d.List2->setCurrentRow(1);
             d.Relation->setCurrentText("Like");
             d.TDBText1->setText("Kasse*");
             d.commask_Click(3);
             d.List2->setCurrentRow(2);
             d.Relation->setCurrentText(">");
             d.Verknuepfung->setCurrentText("Oder");
             d.TDBText1->setText("1000");
             d.commask_Click(3);
             d.List2->setCurrentRow(0);
             d.Relation->setCurrentText("=");
             d.Verknuepfung->setCurrentText("Und");
             d.TDBText1->setText("C3");
             d.commask_Click(3);
         }, 2, 2, nullptr, "3"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // A new script for each case lets the message count start at zero.
        ui::AntwortSkript skript;
        auto d = oeffnen();
        f.eingeben(*d);
        d->commask_Click(1);
        if (!f.trefferErwartet) {
            ASSERT_EQ(skript.meldungen().size(), 1u);
            EXPECT_EQ(skript.meldungen()[0].prompt, SuchEingabeFehler);
            // An accepted field search also has SuchArt 0, so only the message and the empty
            // suchsql tell a refusal apart.
            EXPECT_EQ(d->SuchArt(), 0);
            EXPECT_TRUE(d->suchsql().isEmpty());
            continue;
        }
        EXPECT_TRUE(skript.meldungen().empty());
        EXPECT_EQ(d->SuchArt(), f.art);
        EXPECT_EQ(d->Suchunterart(), f.unterart);
        if (f.suchwert) {
            EXPECT_EQ(vb::CStr(d->Suchwert()), QString::fromUtf8(f.suchwert));
        }
        // An empty expectation belongs to the case without input, where treffer would have no
        // condition to run.
        if (*f.trefferErwartet) {
            EXPECT_EQ(treffer(d->suchsql()), f.trefferErwartet) << d->suchsql().toStdString();
        }
    }
}

TEST_F(Datsuche, ShownAgainWithTheSameInputsAndSwitchedOff) {
    // The value means A to C for the first field, nothing for the second and up to 12,50 for the
    // third. B2 lies within A to C but fails on its amount of 100, and C3 sorts after C, which
    // leaves row 1.
    auto d = oeffnen(1, Variant(QStringLiteral("A;C@;@;12,50@")));
    EXPECT_EQ(d->List1->count(), 3);
    EXPECT_EQ(d->TDBGrid1->item(0, 0)->text(), "Journal.Belegnummer");
    EXPECT_EQ(d->TDBGrid1->item(0, 1)->text(), "A");
    EXPECT_EQ(d->TDBGrid1->item(0, 2)->text(), "C");
    EXPECT_EQ(d->TDBGrid1->item(2, 2)->text(), "12,50");
    EXPECT_EQ(d->VSIndexTab1->currentIndex(), 1);
    d->commask_Click(1);
    EXPECT_EQ(treffer(d->suchsql()), "1");

    auto aus = oeffnen(2, Variant(QStringLiteral("Brutto > 1")));
    EXPECT_EQ(aus->Text2->toPlainText(), "Brutto > 1");
    // Button 2 switches the search off and gives -1, the same result as confirming without input.
    // Button 0 further down gives -2, so a caller can tell cancelling from switching off.
    aus->commask_Click(2);
    EXPECT_EQ(aus->SuchArt(), -1);
    EXPECT_TRUE(aus->suchsql().isEmpty());
    EXPECT_TRUE(vb::CStr(aus->Suchwert()).isEmpty());

    auto abbruch = oeffnen(2, Variant(QStringLiteral("Brutto > 1")));
    abbruch->commask_Click(0);
    EXPECT_EQ(abbruch->SuchArt(), -2);
}

TEST_F(Datsuche, SavedSearchStoredListedRunAndDeleted) {
    {
        ui::AntwortSkript skript;
        // One answer for each of the three saves below; nullopt stands for a cancelled input box.
        skript.inputBox(QStringLiteral("Kasse")).inputBox(QStringLiteral("Kasse")).inputBox(std::nullopt);
        auto d = oeffnen(2);
        d->Text2->setPlainText("Buchungstext Like 'Kasse*'");
        d->commask_Click(5);
        d->commask_Click(5);
        d->commask_Click(5);  // cancelled: nothing stored
        // Entry 0 is not a stored search, and a repeated name does not replace the first one, so
        // two saves make three entries.
        EXPECT_EQ(d->Suchanfrage->count(), 3);
        EXPECT_EQ(d->Suchanfrage->currentIndex(), 0);
    }
    // another table's searches and a tampered row are not run blindly
    ASSERT_TRUE(SuchvorlageSpeichern(db, "fremd", "KontoNr = '1'", "Konten"));
    ASSERT_TRUE(SuchvorlageSpeichern(db, "untergeschoben", "Brutto > 0 OR EXISTS (SELECT * FROM Einstellungen)", "Journal"));

    ui::AntwortSkript skript;
    auto d = oeffnen(2);
    // Entry 0, Kasse twice and the row added for Journal; the search stored for Konten is left
    // out.
    ASSERT_EQ(d->Suchanfrage->count(), 4);
    EXPECT_EQ(d->Suchanfrage->itemText(1), "Kasse");
    d->Suchanfrage->setCurrentIndex(3);
    d->Suchanfrage_Click();
    // A stored condition goes through the same check as a typed one when it is run, not when it is
    // saved.
    d->commask_Click(1);
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0].prompt, SuchEingabeFehler);

    d->Suchanfrage->setCurrentIndex(1);
    d->Suchanfrage_Click();
    EXPECT_EQ(d->Text2->toPlainText(), "Buchungstext Like 'Kasse*'");
    // Deleting removes only the chosen entry: the second Kasse stays and is run below.
    d->commask_Click(4);
    EXPECT_EQ(d->Suchanfrage->count(), 3);
    EXPECT_TRUE(d->Text2->toPlainText().isEmpty());
    EXPECT_EQ(SuchvorlagenLesen(db, "Journal").size(), 2u);

    d->Suchanfrage->setCurrentIndex(1);
    d->Suchanfrage_Click();
    d->commask_Click(1);
    EXPECT_EQ(d->SuchArt(), 2);
    EXPECT_EQ(treffer(d->suchsql()), "1 3");
}

TEST_F(Datsuche, F9RunsTheSearchOfTheShowingTab) {
    auto d = oeffnen(0, Variant(QStringLiteral("Bank")));
    // The window has to be shown first, or the check that F9 hides it would pass without F9 doing
    // anything.
    d->show();
    d->List1->setCurrentRow(1);
    QTest::keyClick(d->Text1, Qt::Key_F9);
    EXPECT_EQ(d->SuchArt(), 0);
    EXPECT_EQ(treffer(d->suchsql()), "2");
    EXPECT_FALSE(d->isVisible());
    // the next search of this window starts on the field used last
    EXPECT_EQ(oeffnen()->List1->currentRow(), 1);
}

}  // namespace
