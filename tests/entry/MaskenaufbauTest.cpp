/*
 * Drives the modal BuchungsOptionen window through its controls and checks what lands in the
 * global mask layout. Each test sets the globals, lets bedienen open a fresh window and run some
 * steps, and compares the globals once the window is gone. MaskenLayout, MaskenLayoutAllgemein and
 * MaskenLayoutGeaendert outlive a test, so the fixture sets them up before and puts them back
 * after.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "NebenfensterUmgebung.h"
#include "entry/BuchungsOptionen.h"
#include "framework/Maskenlayout.h"
#include "framework/Tabellendesigner.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"

namespace {

class Maskenaufbau : public NebenfensterTest {
protected:
    void SetUp() override {
        NebenfensterTest::SetUp();
        int16_t form = 0;
        // Form 0 is loaded before the copies are taken, so vorherLayout is the untouched form 0
        // layout that tests compare with and TearDown brings back.
        MaskenlayoutVorgeben(form);
        vorherLayout = MaskenLayout;
        vorherAllgemein = MaskenLayoutAllgemein;
        vorherFarbdialog = ColorViewDLGErzeugen;
        MaskenLayoutGeaendert = false;
    }
    void TearDown() override {
        // A test may have put in a factory that refers to its own locals, so it must be gone
        // before the next test runs.
        ColorViewDLGErzeugen = vorherFarbdialog;
        MaskenLayout = vorherLayout;
        MaskenLayoutAllgemein = vorherAllgemein;
        MaskenLayoutGeaendert = false;
        NebenfensterTest::TearDown();
    }
    template <class Schritt>
    void bedienen(Schritt schritt, bool ok = true) {
        // The window lives only for this call, so the next call has to read everything from the
        // globals again. The closing button is pressed inside the callback because modal blocks
        // until the window is closed. An ASSERT that fails in schritt leaves only schritt; the
        // button is still pressed.
        BuchungsOptionen d;
        modal(d, [&] {
            schritt(d);
            d.Command1_Click(ok ? 1 : 0);
        });
    }
    static QStringList reihenfolge(const BuchungsOptionen& d) {
        QStringList r;
        for (int i = 0; i < d.List1[1]->count(); ++i) r << d.List1[1]->item(i)->text();
        return r;
    }
    // One slot more than there are elements, so an element number from 1 up is used directly as
    // index. A list row is one less: row 6 is element 7.
    std::array<MaskenFeldLayout, MaskenElementAnzahl + 1> vorherLayout;
    MaskenLayoutAllgemeinTyp vorherAllgemein;
    std::function<std::unique_ptr<ColorViewDLG>()> vorherFarbdialog;
};

// The trailing comma belongs to the stored form, as the window writes it back the same way.
const QString Standard = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,");
const QStringList StandardNamen = {U("Belegdatum"), U("Belegnummer"), U("Identnummer"),  U("Kostenstelle"),
                                   U("EA-Kürzel"),  U("Vorlagen-Nr"), U("Buchungstext"), U("Ausgangskonto"),
                                   U("Gegenkonto"), U("USt-Konto"),   U("Brutto"),       U("USt-Betrag"),
                                   U("Netto")};

TEST_F(Maskenaufbau, GespeicherteReihenfolgenListeTextUndAenderungsflag) {
    QStringList rueckwaerts = StandardNamen;
    std::reverse(rueckwaerts.begin(), rueckwaerts.end());
    QStringList doppelt = StandardNamen;
    doppelt[1] = U("Belegdatum");
    struct Fall {
        const char* name;
        QString gespeichert;
        QStringList liste;
        QString danach;
        bool geaendert;
    };
    // Empty, short, or with a 0 or 14 in it: the window falls back to the standard order and
    // reports a change. A repeated number is accepted, so "1,1,3,..." shows Belegdatum twice and
    // is stored unchanged.
    const std::vector<Fall> faelle = {
        {"Standard", Standard, StandardNamen, Standard, false},
        {"rückwärts", U("13,12,11,10,9,8,7,6,5,4,3,2,1,"), rueckwaerts, U("13,12,11,10,9,8,7,6,5,4,3,2,1,"), false},
        {"leer", QString(), StandardNamen, Standard, true},
        {"zu wenige", U("1,2,3,"), StandardNamen, Standard, true},
        {"mit 0", U("0,1,2,3,4,5,6,7,8,9,10,11,12,13,"), StandardNamen, Standard, true},
        {"mit 14", U("1,2,3,4,5,6,7,8,9,10,11,12,14,13,"), StandardNamen, Standard, true},
        {"doppelt", U("1,1,3,4,5,6,7,8,9,10,11,12,13,"), doppelt, U("1,1,3,4,5,6,7,8,9,10,11,12,13,"), false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        MaskenLayoutAllgemein.Eingabereihenfolge = f.gespeichert;
        // The flag starts as the opposite of what is expected, so a window that leaves it alone
        // fails in both directions.
        MaskenLayoutGeaendert = !f.geaendert;
        QStringList gezeigt;
        bedienen([&](BuchungsOptionen& d) {
            gezeigt = reihenfolge(d);
            EXPECT_EQ(d.List1[1]->currentRow(), 0);
        });
        EXPECT_EQ(gezeigt, f.liste);
        EXPECT_EQ(MaskenLayoutAllgemein.Eingabereihenfolge, f.danach);
        EXPECT_EQ(MaskenLayoutGeaendert, f.geaendert);
    }
}

TEST_F(Maskenaufbau, VerschiebenTauschtUndBleibtAnDenEnden) {
    MaskenLayoutAllgemein.Eingabereihenfolge = Standard;
    bedienen([&](BuchungsOptionen& d) {
        d.Command1_Click(3);  // the first one up: nothing
        EXPECT_EQ(reihenfolge(d), StandardNamen);
        d.Command1_Click(2);  // down
        EXPECT_EQ(d.List1[1]->currentRow(), 1);
        EXPECT_EQ(d.List1[1]->item(1)->text(), U("Belegdatum"));
        // Row 12 is the last of the thirteen, so moving down has no row to swap with.
        d.List1[1]->setCurrentRow(12);
        d.Command1_Click(2);  // the last one down: nothing
        EXPECT_EQ(d.List1[1]->currentRow(), 12);
    });
    // Only the one step down took effect: 1 and 2 changed places, and the selection went along
    // with the moved entry.
    EXPECT_EQ(MaskenLayoutAllgemein.Eingabereihenfolge, U("2,1,3,4,5,6,7,8,9,10,11,12,13,"));
    EXPECT_TRUE(MaskenLayoutGeaendert);
    // Button 4 brings back the standard order. The new window starts from "2,1,3,...", so the
    // result can't be left over from before.
    bedienen([&](BuchungsOptionen& d) { d.Command1_Click(4); });
    EXPECT_EQ(MaskenLayoutAllgemein.Eingabereihenfolge, Standard);
}

TEST_F(Maskenaufbau, SemikolonWirdLeerzeichenUndAbbruchVerwirft) {
    MaskenLayoutAllgemein.Eingabereihenfolge = Standard;
    const auto tippen = [](BuchungsOptionen& d) {
        d.List1[0]->setCurrentRow(6);  // element 7
        EXPECT_EQ(d.List1[0]->currentItem()->text(), U("Buchungstext"));
        auto* zeile = d.Text1[0]->findChild<QLineEdit*>();
        ASSERT_TRUE(zeile);
        // Without the selection the keys would be added to the caption that is already there.
        zeile->selectAll();
        QTest::keyClicks(zeile, U("Text;neu"));
        EXPECT_EQ(d.Text1[0]->Value(), U("Text;neu"));  // the box keeps what was typed
    };
    // The cancelled run comes first, while the layout still equals vorherLayout; the confirmed run
    // below changes it.
    bedienen(tippen, false);
    EXPECT_EQ(MaskenLayout, vorherLayout);
    EXPECT_FALSE(MaskenLayoutGeaendert);
    bedienen(tippen);
    // The semicolon separates the fields in the stored text of an element, so a caption that kept
    // it would be read back as two fields.
    EXPECT_EQ(MaskenLayout[7].Beschriftung, U("Text neu"));
    EXPECT_TRUE(MaskenLayoutGeaendert);
}

TEST_F(Maskenaufbau, BruttoBleibtSichtbarNettoNicht) {
    MaskenLayoutAllgemein.Eingabereihenfolge = Standard;
    // Both elements start visible, so the different results below come from the window alone.
    MaskenLayout[11].Ausgeblendet = false;
    MaskenLayout[14].Ausgeblendet = false;
    bedienen([](BuchungsOptionen& d) {
        for (int element : {11, 14}) {
            d.List1[0]->setCurrentRow(element - 1);
            d.FeldAusblenden->setValue(1);
            d.FeldAusblenden->Click();
        }
    });
    // The box was ticked for element 11 as well, but this one can't be hidden.
    EXPECT_FALSE(MaskenLayout[11].Ausgeblendet);
    EXPECT_TRUE(MaskenLayout[14].Ausgeblendet);
}

struct Farbwahl : ColorViewDLG {
    bool waehlen = true;
    int32_t* angeboten = nullptr;
    bool Show() override {
        // The offered colour is noted before Color is overwritten, since the same member carries
        // the preset in and the choice out. It goes through a pointer because the test can't reach
        // the dialog object itself.
        if (angeboten) *angeboten = Color;
        if (!waehlen) return false;
        Color = 0x00336699;
        return true;
    }
};

TEST_F(Maskenaufbau, NurEineFarbeGeaendertSetztDasFlag) {
    MaskenLayoutAllgemein.Eingabereihenfolge = Standard;
    int32_t angeboten = 0;
    bool waehlen = false;
    // The factory captures by reference, so setting waehlen to true further down changes the
    // answer of the dialogs made after that.
    ColorViewDLGErzeugen = [&] {
        auto d = std::make_unique<Farbwahl>();
        d->waehlen = waehlen;
        d->angeboten = &angeboten;
        return d;
    };
    // A cancelled dialog keeps the colour: nothing changed.
    bedienen([](BuchungsOptionen& d) { d.Farbe_Click(0); });
    EXPECT_FALSE(MaskenLayoutGeaendert);
    EXPECT_EQ(angeboten, ui::FarbeUebersetzen(MaskenLayout[1].Textfarbe));  // a system colour as plain RGB
    waehlen = true;
    bedienen([](BuchungsOptionen& d) {
        d.List1[0]->setCurrentRow(1);  // element 2
        d.Farbe_Click(1);
    });
    EXPECT_TRUE(MaskenLayoutGeaendert);
    EXPECT_EQ(MaskenLayout[2].Hintergrundfarbe, 0x00336699);
    // Colour button 4 belongs to the mask as a whole, so no element is selected first and the
    // result is in MaskenLayoutAllgemein.
    bedienen([](BuchungsOptionen& d) { d.Farbe_Click(4); });
    EXPECT_TRUE(MaskenLayoutGeaendert);
    EXPECT_EQ(MaskenLayoutAllgemein.Eingabehintergrund, 0x00336699);
}

}  // namespace
