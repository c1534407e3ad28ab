/*
 * Tests the dialog for editing toolbar texts: Datenband lists the tools of a band, and typing in
 * the two fields changes caption and tooltip of the selected tool at once. The tests check that no
 * other tool is changed, also when the selection moves.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "Programmordner.h"
#include "framework/TexteSymbolleiste.h"
#include "platform/ui/Befehlsleiste.h"

namespace {

TEST(TexteSymbolleiste, TypingRenamesTheChosenToolOnly) {
    Programmordner ordner;
    QWidget gastgeber;
    ui::Befehlsleiste leiste(&gastgeber, QStringLiteral("ActiveBar21"));
    ui::Band* band = leiste.BandHinzufuegen(QStringLiteral("mitb"));
    ui::Tool* neu = band->ToolHinzufuegen(1, QStringLiteral("mNeu"));
    neu->setCaption(QStringLiteral("Neu"));
    neu->setToolTipText(QStringLiteral("Neuer Datensatz"));
    band->ToolHinzufuegen(2, QStringLiteral("mTrenner"))->setControlType(ui::ToolTrennlinie);
    ui::Tool* druck = band->ToolHinzufuegen(3, QStringLiteral("mDruck"));
    druck->setCaption(QStringLiteral("Drucken"));

    TexteSymbolleiste d;
    d.Datenband(band);
    // The separator is left out, so list rows and tool positions differ: row 1 is the third tool.
    ASSERT_EQ(d.List1->count(), 2);
    EXPECT_EQ(d.List1->item(1)->text(), "mDruck");
    EXPECT_EQ(d.MskInp[0]->text(), "Neu");
    EXPECT_EQ(d.MskInp[1]->text(), "Neuer Datensatz");

    d.MskInp[0]->setText(QString());
    EXPECT_EQ(neu->Caption(), "");
    d.MskInp[1]->setText(QStringLiteral("Anlegen"));
    EXPECT_EQ(neu->ToolTipText(), "Anlegen");

    // The fields still held Neu's texts, so reloading them must not be mistaken for typing.
    d.List1->setCurrentRow(1);  // filling the fields writes nothing back
    EXPECT_EQ(d.MskInp[0]->text(), "Drucken");
    EXPECT_EQ(neu->Caption(), "");
    EXPECT_EQ(druck->Caption(), "Drucken");
    d.MskInp[0]->setText(QStringLiteral("Druck"));
    EXPECT_EQ(druck->Caption(), "Druck");
    EXPECT_EQ(neu->ToolTipText(), "Anlegen");

    ui::Band* leer = leiste.BandHinzufuegen(QStringLiteral("leer"));
    TexteSymbolleiste ohne;
    ohne.Datenband(leer);
    EXPECT_EQ(ohne.List1->count(), 0);
    // With nothing selected, typing has no target and must be ignored.
    ohne.MskInp[0]->setText(QStringLiteral("x"));
    EXPECT_EQ(leer->ToolAnzahl(), 0);
}

}  // namespace
