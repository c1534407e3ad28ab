/*
 * Checks the number field from typed text to stored value and back to display. The field shows one
 * format while it has the focus and another without it, so the tests move the focus in and out and
 * compare Text and Value on both sides. Input is committed by Return, by leaving the field or by
 * Uebernehmen, and what cannot be read or lies outside the limits is refused with the InvalidRange
 * event. ZahlLesen, which does the reading, also gets a table of its own.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/ui/Zahlenfeld.h"

using namespace ui;
using vb::Variant;

namespace {

// One value with its two formats and the text expected for each state of the focus.
struct Formatfall {
    const char* format;
    const char* anzeigeformat;
    Variant wert;
    const char* bearbeitung;  // text while focused
    const char* anzeige;      // text without focus
};

}  // namespace

TEST(Zahlenfeld, FormateFuerBearbeitungUndAnzeige) {
    Testformular f;
    auto* z = f.neu<Zahlenfeld>();
    f.zeigen();
    // A % in the format multiplies by 100 for showing: 0.125 reads "0,125" while edited and
    // "12,50%" afterwards. Sections after a semicolon serve negative, zero and Null values, so "#0
    // Jahre;;" shows nothing for 0. With an empty display format the editing format is used for
    // both.
    const Formatfall faelle[] = {
        {"##0.00##", "##0.00##%", Variant(0.125), "0,125", "12,50%"},
        {"##0.00", "##0.00##%", Variant(0.123456), "0,12", "12,3456%"},
        {"#,##0.00", "#,##0.00 %", Variant(12.5), "12,50", "1.250,00 %"},
        {"#,##0.00", "#,##0.00", Variant(-1234567.891), "-1.234.567,89", "-1.234.567,89"},
        {"#,##0.00", "#,##0.00", Variant::Null(), "", ""},
        {"#0", "#0 Jahre;;", Variant(5.0), "5", "5 Jahre"},
        {"#0", "#0 Jahre;;", Variant(0.0), "0", ""},
        {"#0", "## Jahre;; ; ", Variant::Null(), "", " "},
        {"#0", "## Jahre;; ; ", Variant(0.0), "0", " "},
        {"", "", Variant(12.5), "12,5", "12,5"},
        {"#,##0.00;(#,##0.00)", "", Variant(-3.5), "(3,50)", "(3,50)"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(std::string(fall.format) + " / " + fall.anzeigeformat);
        z->setFormat(QString::fromUtf8(fall.format));
        z->setDisplayFormat(QString::fromUtf8(fall.anzeigeformat));
        z->setValue(fall.wert);
        EXPECT_EQ(z->Text().toStdString(), fall.anzeige);
        Testformular::fokus(z);
        EXPECT_EQ(z->Text().toStdString(), fall.bearbeitung);
        // Entering and leaving without typing must not round the value: 0.123456 is edited as
        // "0,12" but has to show "12,3456%" again.
        f.weg();
        EXPECT_EQ(z->Text().toStdString(), fall.anzeige);
        EXPECT_TRUE(z->Value().identisch(fall.wert) || z->ValueDouble() == (fall.wert.istNull() ? 0 : fall.wert.doubleWert()));
    }
}

TEST(Zahlenfeld, EingabeWirdGelesenUndGerundet) {
    Testformular f;
    auto* z = f.neu<Zahlenfeld>();
    f.zeigen();
    struct Fall {
        const char* format;
        const char* dezimal;
        const char* tausender;
        const char* getippt;
        Variant wert;
        const char* anzeige;
    };
    // The typed number is rounded to the places of the format: "12,345" with two places gives
    // 12.35, and "3,6" with none gives 4. With a percent format the input is read as a percentage,
    // so "12,5" stores 0.125.
    const Fall faelle[] = {
        {"#,##0.00", ",", ".", "1.234,5", Variant(1234.5), "1.234,50"},
        {"#,##0.00", ",", ".", "12,345", Variant(12.35), "12,35"},
        {"#,##0.00", ",", ".", "-7", Variant(-7.0), "-7,00"},
        {"#,##0.00", ".", ",", "1,234.5", Variant(1234.5), "1,234.50"},
        {"##0.00##%", ",", ".", "12,5", Variant(0.125), "12,50%"},
        {"#,##0.00 %", ",", ".", "7 %", Variant(0.07), "7,00 %"},
        {"#0", ",", ".", "", Variant::Null(), ""},
        {"#0", ",", ".", "3,6", Variant(4.0), "4"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.getippt);
        z->setFormat(QString::fromUtf8(fall.format));
        // With the display format cleared, the text after leaving follows the format of the row.
        z->setDisplayFormat({});
        z->setDecimalPoint(QString::fromUtf8(fall.dezimal));
        z->setSeparator(QString::fromUtf8(fall.tausender));
        // Starts each row from Null, so that a value left by the row before cannot pass for the
        // new one.
        z->setValue(Variant::Null());
        Testformular::fokus(z);
        z->zeile()->selectAll();
        QTest::keyClick(z->zeile(), Qt::Key_Delete);
        QTest::keyClicks(z->zeile(), QString::fromUtf8(fall.getippt));
        f.weg();
        EXPECT_TRUE(z->Value().istNull() == fall.wert.istNull());
        if (!fall.wert.istNull()) {
            // Percent input is divided by 100, which need not be exact in binary, hence the small
            // tolerance.
            EXPECT_NEAR(z->ValueDouble(), fall.wert.doubleWert(), 1e-12);
        }
        EXPECT_EQ(z->Text().toStdString(), fall.anzeige);
        EXPECT_TRUE(z->DataChanged());
    }
    // Digits of other scripts are not taken: the value reads as ASCII digits.
    z->setFormat(QStringLiteral("#0"));
    z->setValue(Variant::Null());
    Testformular::fokus(z);
    QTest::keyClicks(z->zeile(), QStringLiteral("3"));
    // These digits are sent as key events that carry only text and no key code of their own.
    for (const char16_t* fremd : {u"\u0665", u"\uff11"})
        QTest::sendKeyEvent(QTest::Click, z->zeile(), Qt::Key_unknown, QString::fromUtf16(fremd), Qt::NoModifier);
    EXPECT_EQ(z->zeile()->text(), QStringLiteral("3"));
    f.weg();
    EXPECT_EQ(z->ValueDouble(), 3);
}

TEST(Zahlenfeld, AusserhalbDerGrenzenAbgewiesen) {
    Testformular f;
    auto* z = f.neu<Zahlenfeld>();
    f.zeigen();
    z->setFormat(QStringLiteral("#0"));
    z->setMinValue(1);
    z->setMaxValue(100);
    z->setValue(Variant(50.0));
    int gemeldet = 0;
    QString textBeiMeldung;
    // Keeps the text as it stood at the moment of the event, to show that the refused input was
    // still in the field.
    z->InvalidRange = [&] {
        ++gemeldet;
        textBeiMeldung = z->Text();
    };
    Testformular::fokus(z);
    z->zeile()->selectAll();
    QTest::keyClicks(z->zeile(), QStringLiteral("150"));
    // Return tries to commit 150, which is above 100. The event fires once and the stored value
    // stays 50.
    QTest::keyClick(z->zeile(), Qt::Key_Return);
    EXPECT_EQ(gemeldet, 1);
    EXPECT_EQ(textBeiMeldung, QStringLiteral("150"));
    EXPECT_EQ(z->ValueDouble(), 50);
    // Leaving the field reports it once the focus has moved, then shows the
    // value that stands.
    f.weg();
    // The report on leaving comes from the event loop, so pending events have to run before the
    // count is checked.
    QApplication::processEvents();
    EXPECT_EQ(gemeldet, 2);
    EXPECT_EQ(z->Text(), QStringLiteral("50"));
    EXPECT_EQ(z->ValueDouble(), 50);
}

TEST(Zahlenfeld, PfeiltastenNurWennEingeschaltet) {
    Testformular f;
    auto* z = f.neu<Zahlenfeld>();
    f.zeigen();
    z->setFormat(QStringLiteral("#0"));
    z->setMaxValue(11);
    z->setValue(Variant(10.0));
    Testformular::fokus(z);
    QTest::keyClick(z->zeile(), Qt::Key_Up);
    // Without setAufAbTasten the arrow keys leave the value alone.
    EXPECT_EQ(z->ValueDouble(), 10);
    z->setAufAbTasten(true);
    QTest::keyClick(z->zeile(), Qt::Key_Up);
    EXPECT_EQ(z->ValueDouble(), 11);
    QTest::keyClick(z->zeile(), Qt::Key_Up);  // beyond MaxValue: stays
    EXPECT_EQ(z->ValueDouble(), 11);
    QTest::keyClick(z->zeile(), Qt::Key_Down);
    QTest::keyClick(z->zeile(), Qt::Key_Down);
    // Two steps down from 11. Had the refused step up been counted somewhere, this would give 10.
    EXPECT_EQ(z->ValueDouble(), 9);
    EXPECT_EQ(z->Text(), QStringLiteral("9"));
}

TEST(Zahlenfeld, RechnerMitF8UndAbbruchInDropOpen) {
    Testformular f;
    auto* z = f.neu<Zahlenfeld>();
    f.zeigen();
    z->setTastenfunktion(Eingabefeld::FunktionDropDown, QStringLiteral("{F8}"));
    // An empty key takes the commit function off its key, so Return is no longer handled by the
    // field; the end of the test relies on this.
    z->setTastenfunktion(Eingabefeld::FunktionUebernehmen, QString());
    z->setFormat(QStringLiteral("#,##0.00"));
    z->setValue(Variant(100.0));
    // Cleared so that the later check on DataChanged shows the calculator's change and not the
    // setup.
    z->setDataChanged(false);
    bool abbrechen = true;
    int geoeffnet = 0, geschlossen = 0;
    z->DropOpen = [&](bool& cancel) {
        ++geoeffnet;
        cancel = abbrechen;
    };
    z->CloseUp = [&] { ++geschlossen; };
    Testformular::fokus(z);
    QTest::keyClick(z->zeile(), Qt::Key_F2);  // no longer a key function
    // Giving the drop-down a new key replaces the old one: F2 no longer reaches DropOpen.
    EXPECT_EQ(geoeffnet, 0);
    QTest::keyClick(z->zeile(), Qt::Key_F8);
    EXPECT_EQ(geoeffnet, 1);
    EXPECT_FALSE(z->DropDownOffen());
    abbrechen = false;
    QTest::keyClick(z->zeile(), Qt::Key_F8);
    ASSERT_TRUE(z->DropDownOffen());
    auto* r = qobject_cast<Rechner*>(z->dropDownFenster());
    ASSERT_NE(r, nullptr);
    // The calculator starts from the field's 100. The 25 % is taken of that 100, so the sum is 100
    // + 25 = 125, and "=" hands over the result and closes the window.
    for (const char* t : {"+", "2", "5", "%", "="}) r->taste(QString::fromUtf8(t));
    EXPECT_FALSE(z->DropDownOffen());
    EXPECT_EQ(geschlossen, 1);
    EXPECT_EQ(z->ValueDouble(), 125);
    EXPECT_TRUE(z->DataChanged());
    // Enter is the window's now: the field leaves it alone.
    int zeichen = 0;
    z->KeyPress = [&](int& k) { zeichen = k; };
    QTest::keyClick(z->zeile(), Qt::Key_Return);
    // 13 is the carriage return character, passed on to the handler.
    EXPECT_EQ(zeichen, 13);
}

TEST(Zahlenfeld, NurLesenUndOhneNull) {
    Testformular f;
    auto* z = f.neu<Zahlenfeld>();
    f.zeigen();
    z->setFormat(QStringLiteral("#0"));
    z->setAllowNull(false);
    z->setValue(Variant::Null());
    // Where Null is not allowed, setting it stores 0 instead.
    EXPECT_EQ(z->ValueDouble(), 0);
    EXPECT_FALSE(z->Value().istNull());
    z->setReadOnly(true);
    z->setValue(Variant(int32_t(7)));
    Testformular::fokus(z);
    QTest::keyClicks(z->zeile(), QStringLiteral("12"));
    f.weg();
    // Read-only blocks the typed 12, while the 7 set from code was accepted.
    EXPECT_EQ(z->ValueDouble(), 7);
}

// The one reading of a typed number behind every number input and cell.
TEST(Zahlenfeld, ZahlLesenAlsTabelle) {
    // Short names for the results keep the table readable; they take their values from
    // Zahleingabe.
    enum E { Leer = int(Zahleingabe::Leer), Zahl = int(Zahleingabe::Zahl), Nein = int(Zahleingabe::Ungueltig) };
    struct Fall {
        const char* text;
        const char* dezimal;
        const char* tausender;
        const char* maske;  // the mask's own characters
        int ergebnis;
        double wert;
    };
    // With a comma as decimal sign, dots group thousands only when three digits follow: "1.500" is
    // 1500, "1.5" is 1.5, and in "1.234.5" the first dot groups while the last one is the decimal
    // sign. A dot after the comma, or a comma after a decimal dot, makes the text invalid. A minus
    // may stand before or after the number, brackets mean negative, and other characters pass only
    // if the mask contains them.
    const Fall faelle[] = {
        {"", ",", ".", "", Leer, 0},
        {"  ", ",", ".", "", Leer, 0},
        {"3", ",", ".", "", Zahl, 3},
        {"1,5", ",", ".", "", Zahl, 1.5},
        // a dot that groups no three digits is the decimal comma
        {"1.5", ",", ".", "", Zahl, 1.5},
        {"12.34", ",", ".", "", Zahl, 12.34},
        {"1.5000", ",", ".", "", Zahl, 1.5},
        {"0.75", ",", ".", "", Zahl, 0.75},
        {".5", ",", ".", "", Zahl, 0.5},
        // grouping dots stay thousands separators
        {"1.500", ",", ".", "", Zahl, 1500},
        {"1.234,5", ",", ".", "", Zahl, 1234.5},
        {"99.999.999.999,00", ",", ".", "", Zahl, 99999999999.0},
        {"1.234.5", ",", ".", "", Zahl, 1234.5},
        // two decimal separators, a sign inside, letters: no number at all
        {"1,5,3", ",", ".", "", Nein, 0},
        {"1.5,3", ",", ".", "", Nein, 0},
        {"1,234.567", ",", ".", "", Nein, 0},
        {"2-3", ",", ".", "", Nein, 0},
        {"--5", ",", ".", "", Nein, 0},
        {"2a", ",", ".", "", Nein, 0},
        {"abc", ",", ".", "", Nein, 0},
        {"1e5", ",", ".", "", Nein, 0},
        {",", ",", ".", "", Nein, 0},
        {"-", ",", ".", "", Nein, 0},
        // signs and the mask's characters
        {"-7", ",", ".", "", Zahl, -7},
        {"7-", ",", ".", "", Zahl, -7},
        {"+7", ",", ".", "", Zahl, 7},
        {"(3,50)", ",", ".", "", Zahl, -3.5},
        {"12,50 %", ",", ".", " %", Zahl, 12.5},
        {"12,50 €", ",", ".", " %", Nein, 0},
        {"1.234,50 €", ",", ".", " €", Zahl, 1234.5},
        // English separators, and none for thousands
        {"1,234.5", ".", ",", "", Zahl, 1234.5},
        {"1,5", ".", ",", "", Zahl, 1.5},
        {"1.5", ",", "", "", Zahl, 1.5},
        {"1,5", ",", "", "", Zahl, 1.5},
        // too long for a double
        {"1000000000000", ",", ".", "", Zahl, 1e12},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.text) + " [" + f.dezimal + f.tausender + "]");
        // A start value that no row expects, so a reading that leaves the variable untouched is
        // noticed.
        double wert = -99;
        const QString t = QString::fromUtf8(f.tausender);
        // A null QChar means that there is no thousands separator; the check also avoids indexing
        // an empty string.
        const Zahleingabe e = ZahlLesen(QString::fromUtf8(f.text), QString::fromUtf8(f.dezimal)[0], t.isEmpty() ? QChar() : t[0],
                                        QString::fromUtf8(f.maske), wert);
        EXPECT_EQ(int(e), f.ergebnis);
        // The number is compared only where one was read; for the other results just the return
        // value counts.
        if (f.ergebnis == Zahl) EXPECT_DOUBLE_EQ(wert, f.wert);
    }
    double riesig = 0;
    // 400 nines exceed the largest double, about 1.8e308, and must be refused rather than become
    // infinity.
    EXPECT_EQ(ZahlLesen(QString(400, u'9'), u',', u'.', {}, riesig), Zahleingabe::Ungueltig) << "beyond a double";
}

// What was typed and is no number, or lies out of the limits, is refused
// with the range event and never becomes a value read from part of it.
TEST(Zahlenfeld, UngueltigeEingabeBleibtAbgewiesen) {
    Testformular f;
    auto* z = f.neu<Zahlenfeld>();
    f.zeigen();
    z->setFormat(QStringLiteral("#,##0.00"));
    z->setValue(Variant(5.0));
    int gemeldet = 0;
    z->InvalidRange = [&] { ++gemeldet; };
    for (const char* text : {"1,5,3", "2-3", "2x"}) {
        SCOPED_TRACE(text);
        gemeldet = 0;
        // Each row starts again from 5, the value that has to survive the refusal.
        z->setValue(Variant(5.0));
        Testformular::fokus(z);
        z->zeile()->setText(QString::fromUtf8(text));  // as pasted
        // QLineEdit::setText clears the modified flag, so it is set again to make the text count
        // as the user's input.
        z->zeile()->setModified(true);
        // Typing a 0 at the end and deleting it sends real key edits through the field and leaves
        // the text as it was.
        QTest::keyClick(z->zeile(), Qt::Key_End);
        QTest::keyClick(z->zeile(), Qt::Key_0);
        QTest::keyClick(z->zeile(), Qt::Key_Backspace);
        // A refused commit returns false and raises the event once.
        EXPECT_FALSE(z->Uebernehmen());
        EXPECT_EQ(gemeldet, 1);
        EXPECT_EQ(z->ValueDouble(), 5);
        f.weg();
        QApplication::processEvents();
        // Leaving the field must not store a part of the text either, such as 1.5 from "1,5,3" or
        // 2 from "2x".
        EXPECT_EQ(z->ValueDouble(), 5);
    }
}
