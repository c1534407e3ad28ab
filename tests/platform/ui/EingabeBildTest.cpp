/*
 * Builds one window holding many kinds of input control, fills them with sample data and checks
 * what they show. Small two-column tables feed the combo, the list, the grid and the grid's
 * drop-down, while the other controls get their values directly. After the window is exposed the
 * test compares formatted texts, and then counts coloured pixels in a picture of the progress
 * panel. The same window can be held open for a screenshot, and that part runs only when the
 * environment asks for it.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "UiUmgebung.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Liste.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/TabellenArray.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"

using namespace ui;
using vb::Variant;

namespace {

// Resizes the table to two columns and one row for each pair, both counted from 0, so six accounts
// fill rows 0 to 5. The first text of a pair goes to column 0, the second to column 1. The texts
// are read as UTF-8 because they hold umlauts.
void fuellen(TabellenArray& a, const std::vector<std::pair<const char*, const char*>>& zeilen) {
    a.ReDim(0, long(zeilen.size()) - 1, 0, 1);
    for (size_t i = 0; i < zeilen.size(); ++i) {
        a.SetValue(long(i), 0, Variant(QString::fromUtf8(zeilen[i].first)));
        a.SetValue(long(i), 1, Variant(QString::fromUtf8(zeilen[i].second)));
    }
}

// Counts the strongly blue pixels in r. Qt's bottom() and right() name the last row and column
// inside the rectangle, hence the <= in both loops. The rectangle has to lie within the picture,
// as the coordinates are not clipped.
int blauePunkte(const QImage& bild, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = bild.pixelColor(x, y);
            // Red and green must both be low, so a white or grey background does not count
            // although its blue is high.
            if (c.blue() > 100 && c.red() < 40 && c.green() < 40) ++n;
        }
    return n;
}

}  // namespace

// A form with every input control; with TALDRIN_BILD_WARTEN (milliseconds)
// it stays on the screen with the combo's list open, for a screenshot.
TEST(EingabeBild, FormularMitAllenSteuerelementen) {
    testApp();
    QWidget fenster;
    fenster.setWindowTitle(QStringLiteral("Eingabe - alle Steuerelemente"));
    fenster.resize(1000, 600);
    auto* raster = new QGridLayout(&fenster);
    int zeile = 0;
    // Puts a label and its control into the same grid row. The row number advances only in the
    // second call, so the order of the two calls matters.
    auto beschriftet = [&](const char* text, QWidget* w) {
        raster->addWidget(new QLabel(QString::fromUtf8(text), &fenster), zeile, 0);
        raster->addWidget(w, zeile++, 1);
    };

    auto* betrag = new Zahlenfeld(&fenster);
    betrag->setFormat(QStringLiteral("#,##0.00"));
    // The second section is for negative amounts: -1234.5 is shown as "-1.234,50 €", with German
    // separators.
    betrag->setDisplayFormat(QStringLiteral("#,##0.00 €;-#,##0.00 €"));
    betrag->setValue(Variant(-1234.5));
    betrag->setDropDownButton(true);
    beschriftet("Betrag", betrag);
    auto* prozent = new Zahlenfeld(&fenster);
    // The percent sign multiplies by 100, so 0.19 shows as "19,00%". The two places marked # after
    // the zeros stay empty when there is no digit for them.
    prozent->setDisplayFormat(QStringLiteral("##0.00##%"));
    prozent->setValue(Variant(0.19));
    beschriftet("USt-Satz", prozent);
    auto* jahre = new Zahlenfeld(&fenster);
    jahre->setDisplayFormat(QStringLiteral("#0 Jahre;;"));
    jahre->setValue(Variant(5.0));
    beschriftet("Nutzungsdauer", jahre);
    auto* datum = new Datumsfeld(&fenster);
    datum->setDisplayFormat(QStringLiteral("dddd, d. mmmm yyyy"));
    datum->setValue(Variant::Datum(vb::DatumZusammensetzen(2026, 1, 31)));
    datum->setDropDownButton(true);
    beschriftet("Belegdatum", datum);
    auto* text = new Textfeld(&fenster);
    text->setMaxLength(40);
    text->setValue(QStringLiteral("Büromaterial Müller & Söhne"));
    text->setDropDownButton(true);
    beschriftet("Buchungstext", text);
    auto* passwort = new Textfeld(&fenster);
    passwort->setPasswordChar(QStringLiteral("*"));
    passwort->setValue(QStringLiteral("geheim"));
    beschriftet("Passwort", passwort);
    auto* notiz = new Textfeld(&fenster, true);
    notiz->setValue(QStringLiteral("Rechnung Nr. 4711\nbar bezahlt"));
    notiz->setFixedHeight(56);
    beschriftet("Notiz", notiz);

    // One table of accounts serves both the combo here and the drop-down of the grid further down.
    TabellenArray konten;
    fuellen(konten, {{"1000", "1000 Kasse"}, {"1200", "1200 Bank"}, {"1800", "1800 Privatentnahmen"},
                     {"4400", "4400 Erlöse 19 %"}, {"4980", "4980 Bürobedarf"}, {"6815", "6815 Bürobedarf Sonstiges"}});
    auto* combo = new TDBCombo(&fenster);
    combo->setArray(&konten);
    // The combo shows column 1 but is bound to column 0. The bound text "4980" thus finds row 4,
    // and the field shows "4980 Bürobedarf".
    combo->setListField(QStringLiteral("1"));
    combo->setBoundColumn(QStringLiteral("0"));
    combo->Columns(0).setCaption(QStringLiteral("Konto"));
    combo->Columns(0).setWidth(900);
    combo->Columns(1).setCaption(QStringLiteral("Bezeichnung"));
    combo->Columns(1).setWidth(3000);
    combo->setAlternatingRowStyle(true);
    combo->setListWidth(4300);
    combo->setBoundText(QStringLiteral("4980"));
    beschriftet("Gegenkonto", combo);

    auto* art = new Optionsgruppe(&fenster);
    art->setOptionen({QStringLiteral("&Bestand"), QStringLiteral("&Aufwand"), QStringLiteral("&Erlös"),
                      QStringLiteral("&Vermögen"), QStringLiteral("&Mittel"), QStringLiteral("&Sonstige")},
                     3);
    // The codes match the options by position. "A" is the second code, so the bound value chooses
    // "Aufwand" and Value() gives 1, counted from 0.
    art->setCodes(QStringLiteral("B/A/E/V/M/S"));
    art->gebundenenWertZeigen(Variant(QStringLiteral("A")));
    beschriftet("Kontoart", art);
    auto* haken = new Kontrollkaestchen(QStringLiteral("Automatische Umsatzsteuer"), &fenster);
    haken->setValue(1);
    beschriftet("", haken);

    auto* reg = new Register(&fenster);
    auto* liste = new TDBList;
    TabellenArray vorlagen;
    fuellen(vorlagen, {{"1", "Miete Büro"}, {"2", "Telefon"}, {"3", "Porto"}, {"4", "Strom"}, {"5", "Zinsen"}});
    liste->setArray(&vorlagen);
    liste->Columns(0).setCaption(QStringLiteral("Nr"));
    liste->Columns(0).setWidth(500);
    liste->Columns(1).setCaption(QStringLiteral("Vorlage"));
    liste->Columns(1).setWidth(2500);
    liste->setListField(QStringLiteral("1"));
    // Allows several marked rows, which the screenshot part uses when it adds a bookmark beside
    // the current row.
    liste->setMultiSelect(dbgMultiSelectSimple);
    reg->TabHinzufuegen(liste, QStringLiteral("&Vorlagen"));
    auto* buchungen = new QWidget;
    auto* bl = new QGridLayout(buchungen);
    auto* grid = new TDBGrid(buchungen);
    TabellenArray zeilen;
    fuellen(zeilen, {{"4980", "Papier"}, {"1200", "Überweisung"}});
    grid->setArray(&zeilen);
    grid->Columns(0).setCaption(QStringLiteral("Konto"));
    grid->Columns(1).setCaption(QStringLiteral("Text"));
    bl->addWidget(grid, 0, 0);
    // Attached to grid column 0, the account, and offers column 0 of the accounts table, so the
    // chosen text is the number itself and not the name.
    auto* dd = new TDBDropDown(&fenster);
    dd->setArray(&konten);
    dd->setListField(QStringLiteral("0"));
    dd->Anhaengen(grid, 0);
    reg->TabHinzufuegen(buchungen, QStringLiteral("&Buchungen"));
    reg->TabHinzufuegen(new QLabel(QStringLiteral("gesperrt")), QStringLiteral("&Abschluss"));
    // Tabs count from 0 in the order they were added, so this disables "Abschluss".
    reg->setTabEnabled(2, false);
    // Covers rows 0 to 5 of the third grid column, so the controls below it begin at row 6.
    raster->addWidget(reg, 0, 2, 6, 1);

    auto* daten = new Datensteuerung(&fenster);
    auto* nav = new Navigator(&fenster);
    nav->setDatensteuerung(daten);
    nav->setCaption(QStringLiteral("Konten 3 von 6"));
    raster->addWidget(nav, 6, 2);
    auto* elastisch = new ElastischesFeld(&fenster);
    elastisch->setMinimumHeight(70);
    elastisch->setCaption(QStringLiteral("Bitte warten!\r\nBuchungen werden geprüft"));
    elastisch->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);
    raster->addWidget(elastisch, 7, 2, 2, 1);
    auto* zaehler = new QLabel(QStringLiteral("Konto 4980: 12 von 20"), elastisch);
    zaehler->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    // The rectangle is given as shares of the panel. It starts at half its width and just below
    // half its height, which keeps the counter clear of the caption at the top left.
    elastisch->Anordnen(zaehler, QRectF(0.5, 0.55, 0.48, 0.4));
    auto* fortschritt = new ElastischesFeld(&fenster);
    fortschritt->setMinimumHeight(24);
    fortschritt->setFloodPercent(62);
    raster->addWidget(fortschritt, 9, 2);
    // The labelled controls use rows 0 to 9. The empty row 10 takes up the spare height, so they
    // are not pulled apart.
    raster->setRowStretch(10, 1);
    raster->setColumnStretch(1, 1);
    raster->setColumnStretch(2, 1);

    fenster.show();
    // Sizes and pictures mean something only once the window is really on the screen, so the test
    // stops here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    QApplication::setActiveWindow(&fenster);
    combo->setFocus();
    DoEvents();

    EXPECT_EQ(betrag->Text(), QStringLiteral("-1.234,50 €"));
    EXPECT_EQ(prozent->Text(), QStringLiteral("19,00%"));
    EXPECT_EQ(datum->Text(), QStringLiteral("Samstag, 31. Januar 2026"));
    EXPECT_EQ(combo->Text(), QStringLiteral("4980 Bürobedarf"));
    EXPECT_EQ(art->Value(), 1);
    // The progress fill covers about 62 % of the panel with its colour.
    const QImage bild = fortschritt->grab().toImage();
    const QRect innen = fortschritt->contentsRect();
    // Both samples keep two pixels off the upper and lower edges and lie well away from the fill's
    // end. With an inner width of 300 starting at 0, the left one covers pixels 2 to 76 and the
    // right one 239 to 288, while 62 percent ends near 186.
    const QRect links(innen.left() + 2, innen.top() + 2, innen.width() / 4, innen.height() - 4);
    const QRect rechts(innen.right() - innen.width() / 5, innen.top() + 2, innen.width() / 6, innen.height() - 4);
    // Half of the pixels are enough on the left, so something drawn over the fill does no harm. On
    // the right a single blue pixel fails the test.
    EXPECT_GT(blauePunkte(bild, links), links.width() * links.height() / 2);
    EXPECT_EQ(blauePunkte(bild, rechts), 0);

    const QByteArray warten = qgetenv("TALDRIN_BILD_WARTEN");
    // A value that is no number converts to 0, so the loop ends at once. Waiting with qWait keeps
    // events running, and the window goes on painting itself.
    if (!warten.isEmpty()) {
        reg->setTab(0);
        liste->setAktuelleZeile(1);
        // Marks row 3, "Strom", in addition to the current row 1, "Telefon", so the picture shows
        // both states of the list.
        liste->SelBookmarks().Add(ArrayLesezeichen(3));
        combo->setFocus();
        combo->OpenCombo();
        QElapsedTimer uhr;
        uhr.start();
        while (uhr.elapsed() < warten.toInt()) QTest::qWait(50);
    }
    combo->CloseCombo();
}
