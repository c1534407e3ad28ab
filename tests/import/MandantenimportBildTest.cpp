// Pictures of the two import windows, their keys and the status-line texts
// of the client import's elements.

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSet>
#include <QTest>

#include "MandantenimportUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Bildordner.h"
#include "import/ImportMorbek.h"
#include "import/ImportSindra.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Tastencode.h"

namespace {

// The using-declaration makes Form_Load public, since the tests call it themselves before show().
class Morbek : public ImportMorbek {
public:
    using ImportMorbek::Form_Load;
};
class Sindra : public ImportSindra {
public:
    using ImportSindra::Form_Load;
};

// More than a few colours: the window is drawn.
int farben(const QImage& bild) {
    // Every third pixel of every third row is enough: a picture of 820 by 420 pixels gives 274
    // times 140 samples. An empty picture gives 0 and fails the checks for more than 3.
    QSet<QRgb> f;
    for (int y = 0; y < bild.height(); y += 3)
        for (int x = 0; x < bild.width(); x += 3) f.insert(bild.pixel(x, y));
    return int(f.size());
}

using BilderUndTasten = MandantenimportUmgebung;

}  // namespace

TEST_F(BilderUndTasten, ImportAusEinemAnderenMandanten) {
    // Both clients must exist before Form_Load fills Combo1. Entry 0 stands for no choice, so
    // client 2 is entry 1 and client 7 is entry 2.
    ASSERT_TRUE(daten->mandantAnlegen(2, 2024));
    ASSERT_TRUE(daten->mandantAnlegen(7, 2024, QStringLiteral("EUR"), 2, QStringLiteral("Blumen Adam")));
    Morbek f;
    f.Form_Load();
    f.resize(820, 420);
    f.show();
    QApplication::processEvents();
    // Choosing a client enables the date fields and the import button; a disabled widget would not
    // take the focus in the loop below.
    f.Combo1->setCurrentIndex(1);
    f.Check1[0]->setChecked(true);
    f.Check1[2]->setChecked(true);
    QApplication::processEvents();
    const QImage bild = f.grab().toImage();
    ASSERT_FALSE(bild.isNull());
    EXPECT_TRUE(bild.save(Bildordner() + QStringLiteral("/importmorbek.png")));
    EXPECT_GT(farben(bild), 3);
    EXPECT_EQ(f.Label1[2]->text(), "Der Import erfolgt immer in den aktiven Mandanten, aktuell Mandant-Nr: 1");
    // Each client by number and name.
    EXPECT_EQ(f.Combo1->itemText(2), "Mandant-Nr: 0007 - Blumen Adam");

    // The status line follows the focus.
    struct Fall {
        QWidget* element;
        const char* text;
    } faelle[] = {
        {f.Combo2, "Auswahl eines mitgelieferten Kontenplanes"},
        {f.Combo1, "Auswahl eines Mandanten"},
        {f.Check1[1], "Einstellung, welche Daten importiert werden sollen"},
        {f.Combo3[0], "Einstellung von Kopieroptionen"},
        {f.TDBDate1[1], "Datumseingabe zur Journal-Eingrenzung Bis-Datum"},
        {f.Command1[1], "Import durchführen"},
    };
    // Qt gives a widget the focus only in the active window, so this comes before the first
    // setFocus().
    QApplication::setActiveWindow(&f);
    f.activateWindow();
    for (const Fall& c : faelle) {
        // Cleared for each element, so that back() is a text this focus change brought.
        schirm->hilfetexte.clear();
        c.element->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(schirm->hilfetexte.empty()) << c.text;
        EXPECT_EQ(schirm->hilfetexte.back(), U(c.text));
    }

    // Escape changes nothing outside a run and never closes the window; Enter moves on.
    int taste = ui::vbKeyEscape;
    // The key goes in by reference and comes back as 0 once it is used up, so it is set anew
    // before each call.
    f.Form_KeyDown(taste, 0);
    EXPECT_EQ(taste, 0);
    EXPECT_EQ(f.Laufzustand, 0);
    EXPECT_TRUE(f.isVisible());
    // The state is set by hand, without a run: Escape turns 1 into 2, while the 0 above stayed 0.
    f.Laufzustand = 1;
    taste = ui::vbKeyEscape;
    f.Form_KeyDown(taste, 0);
    EXPECT_EQ(f.Laufzustand, 2);
    f.Laufzustand = 0;
    taste = ui::vbKeyReturn;
    f.Form_KeyDown(taste, 0);
    EXPECT_EQ(taste, 0);
}

TEST_F(BilderUndTasten, SindraBarverkaeufe) {
    const QString pfad = daten->pfad("SINDRA.MDB");
    std::vector<Rechnung> rechnungen;
    static const char* betraege[3][2] = {{"119", "119"}, {"238", "200"}, {"59.50", "50"}};
    // One invoice on the 10th of each month: i = 4 gives customer 200, number 7004, 10 May, gross
    // 238 and net 200.
    for (int i = 0; i < 12; ++i)
        rechnungen.push_back({i % 2 ? "100" : "200", 7000 + i, Tag(2024, 1 + i, 10), betraege[i % 3][0], betraege[i % 3][1]});
    SindraAnlegen(pfad, rechnungen);
    // Written before Form_Load, because the window opens the file named by this setting without
    // asking for it.
    EinstellungSchreiben("SindraImportDatei", pfad);
    Sindra f;
    f.Form_Load();
    f.resize(900, 640);
    f.show();
    QApplication::processEvents();
    ASSERT_TRUE(f.DatenbankOffen);
    EXPECT_EQ(f.TDBGrid1->Caption(), "Anzahl Datensätze: 12");
    const QImage bild = f.grab().toImage();
    ASSERT_FALSE(bild.isNull());
    EXPECT_TRUE(bild.save(Bildordner() + QStringLiteral("/importsindra.png")));
    EXPECT_GT(farben(bild), 3);
}
