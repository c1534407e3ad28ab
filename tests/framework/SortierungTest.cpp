/*
 * Checks the dialog Sortierung, which splits the fields of a recordset between two lists: List1[0]
 * offers fields, List1[1] holds the chosen sort lines. Einstellung fills both from an existing
 * sort text, Command1_Click moves lines or ends the dialog, and ErweiterteSortierung then returns
 * the result. The dialog is driven through its methods and never shown.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QRadioButton>

#include "Programmordner.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "framework/Sortierung.h"

namespace {

QStringList eintraege(const QListWidget* l) {
    QStringList s;
    for (int i = 0; i < l->count(); ++i) s << l->item(i)->text();
    return s;
}

class SortDialog : public ::testing::Test {
protected:
    Programmordner ordner;
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;
    dao::Recordset rs;
    void SetUp() override {
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        // a memo field and a computed column are not offered
        rs = AktiverMandant().MandantDatenbank.OpenRecordset(
            "SELECT Nummer, Suchname, SQLBefehl, Nummer * 2 AS Doppelt, Tabelle FROM Filtervorlagen", dao::dbOpenDynaset);
    }
};

TEST_F(SortDialog, CurrentOrderTakesItsFieldsOutOfTheList) {
    struct Fall { const char* sortierung; QStringList felder; QStringList zeilen; };
    // A field leaves the list when its full name matches, whatever the case, and the line keeps
    // the spelling given. "Nummer DESC" lacks the table name, so it becomes a sort line while the
    // field stays on offer.
    const Fall faelle[] = {
        {"", {"Filtervorlagen.[Nummer]", "Filtervorlagen.[Suchname]", "Filtervorlagen.[Tabelle]"}, {}},
        {"filtervorlagen.[SUCHNAME] DESC, Filtervorlagen.[Nummer] ASC", {"Filtervorlagen.[Tabelle]"},
         {"filtervorlagen.[SUCHNAME] DESC", "Filtervorlagen.[Nummer] ASC"}},
        {"Nummer DESC", {"Filtervorlagen.[Nummer]", "Filtervorlagen.[Suchname]", "Filtervorlagen.[Tabelle]"},
         {"Nummer DESC"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.sortierung);
        Sortierung d;
        d.Einstellung(rs, QFont(), f.sortierung);
        EXPECT_EQ(eintraege(d.List1[0]), f.felder);
        EXPECT_EQ(eintraege(d.List1[1]), f.zeilen);
    }
}

TEST_F(SortDialog, ComposeConfirmOrCancel) {
    Sortierung d;
    d.Einstellung(rs, QFont(), "Filtervorlagen.[Tabelle] ASC");
    d.List1[0]->setCurrentRow(1);  // the last entry
    d.Option1[1]->setChecked(true);
    // Button 3 moves the selected field over with the chosen direction, here DESC. The selection
    // then falls on the remaining entry, so the next click needs no new choice.
    d.Command1_Click(3);
    EXPECT_EQ(eintraege(d.List1[0]), QStringList{"Filtervorlagen.[Nummer]"});
    EXPECT_EQ(d.List1[0]->currentRow(), 0);
    d.Command1_Click(3);
    d.Command1_Click(3);  // the list is empty now: nothing happens
    EXPECT_EQ(d.List1[1]->count(), 3);
    d.List1[1]->setCurrentRow(0);
    // The lines are Tabelle, Suchname and Nummer; removing the first leaves the two DESC lines,
    // which button 1 confirms in this order.
    d.ZeileLoeschen();
    EXPECT_EQ(d.List1[1]->currentRow(), 0);
    d.Command1_Click(1);
    EXPECT_FALSE(d.SortAbbruch());
    EXPECT_EQ(d.ErweiterteSortierung(), "Filtervorlagen.[Suchname] DESC, Filtervorlagen.[Nummer] DESC");

    Sortierung leer;
    leer.Einstellung(rs, QFont(), "Filtervorlagen.[Tabelle] ASC ");
    leer.Command1_Click(2);
    // Confirming without any line is allowed and yields an empty sort text.
    leer.Command1_Click(1);
    EXPECT_EQ(leer.ErweiterteSortierung(), "");

    Sortierung abbruch;
    abbruch.Einstellung(rs, QFont(), " Filtervorlagen.[Tabelle] ASC ");
    abbruch.Command1_Click(2);
    abbruch.Command1_Click(0);
    EXPECT_TRUE(abbruch.SortAbbruch());
    // Cancelling with button 0 ignores the removed line and returns the text passed in, with its
    // outer blanks trimmed.
    EXPECT_EQ(abbruch.ErweiterteSortierung(), "Filtervorlagen.[Tabelle] ASC");
}

}  // namespace
