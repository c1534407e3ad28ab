/*
 * Feeds a Datumsfeld with key presses and focus changes and compares the date it stores with the
 * text it shows. The first three tests place the field in a Testformular, whose trailing line edit
 * takes the focus, because a typed date is judged when the field is left. Tests that depend on
 * today's date hold a FesteUhr for their whole run. The last test uses a bare window instead,
 * since it measures the width the field gives its text.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/vb/Datum.h"

using namespace ui;
using vb::Variant;

namespace {

// Gives a date as a double, the form that setMinDate, setMaxDate and Variant::Datum take here and
// that doubleWert() is compared with.
double tag(int j, int m, int t) { return vb::DatumZusammensetzen(j, m, t); }

// Pins the clock of vb to 15 March 2026, 10:00, while the object lives. The destructor sets an
// empty function, so the pinned time does not reach the tests that run afterwards.
struct FesteUhr {
    FesteUhr() { vb::UhrSetzen([] { return QDateTime(QDate(2026, 3, 15), QTime(10, 0)); }); }
    ~FesteUhr() { vb::UhrSetzen({}); }
};

// Empties the field before typing, so the old date's text cannot mix with the new. An empty text
// therefore leaves the field emptied, which the tests use for the Null cases. The value should be
// read only after the focus has moved on.
void eintippen(Datumsfeld* d, const QString& text) {
    Testformular::fokus(d);
    d->zeile()->selectAll();
    QTest::keyClick(d->zeile(), Qt::Key_Delete);
    QTest::keyClicks(d->zeile(), text);
}

}  // namespace

TEST(Datumsfeld, SchrittUeberMonatsendeUndGrenzen) {
    Testformular f;
    auto* d = f.neu<Datumsfeld>();
    f.zeigen();
    d->setMinDate(tag(2026, 1, 1));
    d->setMaxDate(tag(2026, 12, 31));
    d->setAufAbTasten(true);
    d->setValue(Variant::Datum(tag(2026, 1, 31)));
    Testformular::fokus(d);
    struct Schritt {
        Qt::Key taste;
        Qt::KeyboardModifiers mod;
        const char* erwartet;
    };
    // The rows build on each other: each starts from the date the row before has left, beginning
    // with 31.01.2026. Up crosses into February, the keypad's plus and minus go one day on and
    // back, and Down returns over the month's end.
    const Schritt schritte[] = {
        {Qt::Key_Up, Qt::NoModifier, "01.02.2026"},
        {Qt::Key_Plus, Qt::KeypadModifier, "02.02.2026"},
        {Qt::Key_Minus, Qt::KeypadModifier, "01.02.2026"},
        {Qt::Key_Down, Qt::NoModifier, "31.01.2026"},
    };
    for (const auto& s : schritte) {
        QTest::keyClick(d->zeile(), s.taste, s.mod);
        EXPECT_EQ(d->Text().toStdString(), s.erwartet);
    }
    // Leap day and the year's end.
    d->setMinDate(tag(2024, 1, 1));
    // MinDate had to be lowered first, because this date lies before the former minimum of 1
    // January 2026. Two steps are needed to see that 29 February is neither skipped nor repeated.
    d->setValue(Variant::Datum(tag(2024, 2, 28)));
    QTest::keyClick(d->zeile(), Qt::Key_Up);
    EXPECT_EQ(d->Text(), QStringLiteral("29.02.2024"));
    QTest::keyClick(d->zeile(), Qt::Key_Up);
    EXPECT_EQ(d->Text(), QStringLiteral("01.03.2024"));
    d->setValue(Variant::Datum(tag(2026, 12, 31)));
    QTest::keyClick(d->zeile(), Qt::Key_Up);  // beyond MaxDate: stays
    EXPECT_EQ(d->Value().doubleWert(), tag(2026, 12, 31));
    // Starts exactly on MinDate: plus leads to 2 January, the first Down back to 1 January, and
    // the second has nowhere to go.
    d->setValue(Variant::Datum(tag(2024, 1, 1)));
    QTest::keyClick(d->zeile(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(d->Value().doubleWert(), tag(2024, 1, 2));
    QTest::keyClick(d->zeile(), Qt::Key_Down);
    QTest::keyClick(d->zeile(), Qt::Key_Down);  // below MinDate: stays
    EXPECT_EQ(d->Value().doubleWert(), tag(2024, 1, 1));
    // Arrow keys switched off: no change, the keypad still steps.
    d->setAufAbTasten(false);
    // The field stands on MinDate with room above it, so an Up that still worked would show as 2
    // January.
    QTest::keyClick(d->zeile(), Qt::Key_Up);
    EXPECT_EQ(d->Value().doubleWert(), tag(2024, 1, 1));
}

TEST(Datumsfeld, EingabenGelesenGeprueftUndAbgewiesen) {
    // Declared before the form, so it is destroyed after it and the field never sees another time.
    FesteUhr uhr;
    Testformular f;
    auto* d = f.neu<Datumsfeld>();
    f.zeigen();
    d->setMinDate(tag(2026, 1, 1));
    d->setMaxDate(tag(2026, 12, 31));
    d->setDisplayFormat(QStringLiteral("dddd, d. mmmm yyyy"));
    int gemeldet = 0;
    d->InvalidRange = [&] { ++gemeldet; };
    struct Fall {
        const char* getippt;
        Variant wert;     // the value after leaving the field
        bool abgewiesen;
        const char* anzeige;
    };
    const Variant vorher = Variant::Datum(tag(2026, 6, 1));
    // A missing year comes from the pinned clock, so "1.2." becomes 1 February 2026. Digits
    // without dots are read as day, month and two-digit year: "0103" is 1 March, "311226" is 31
    // December 2026. Two rejected dates lie one day outside the limits, the third does not exist
    // in the calendar. An emptied field becomes Null and reports nothing.
    const Fall faelle[] = {
        {"24.12.2026", Variant::Datum(tag(2026, 12, 24)), false, "Donnerstag, 24. Dezember 2026"},
        {"1.2.", Variant::Datum(tag(2026, 2, 1)), false, "Sonntag, 1. Februar 2026"},
        {"0103", Variant::Datum(tag(2026, 3, 1)), false, "Sonntag, 1. März 2026"},
        {"311226", Variant::Datum(tag(2026, 12, 31)), false, "Donnerstag, 31. Dezember 2026"},
        {"31.12.2025", vorher, true, "Montag, 1. Juni 2026"},
        {"01.01.2027", vorher, true, "Montag, 1. Juni 2026"},
        {"29.02.2026", vorher, true, "Montag, 1. Juni 2026"},
        {"", Variant::Null(), false, ""},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.getippt);
        // Every case starts from the same date, so a rejected entry can be recognised by its
        // return. The counter is cleared after the setting, so that only the typed entry is
        // counted.
        d->setValue(vorher);
        gemeldet = 0;
        eintippen(d, QString::fromUtf8(fall.getippt));
        f.weg();
        QApplication::processEvents();
        EXPECT_EQ(gemeldet, fall.abgewiesen ? 1 : 0);
        EXPECT_TRUE(d->Value().identisch(fall.wert));
        EXPECT_EQ(d->Text().toStdString(), fall.anzeige);
    }
    // Without Null an emptied field keeps its date.
    d->setAllowNull(false);
    d->setValue(vorher);
    eintippen(d, QString());
    f.weg();
    EXPECT_TRUE(d->Value().identisch(vorher));
}

TEST(Datumsfeld, HeuteUndKalender) {
    FesteUhr uhr;
    Testformular f;
    auto* d = f.neu<Datumsfeld>();
    f.zeigen();
    // Puts the drop-down on F8, the key that opens the calendar further down.
    d->setTastenfunktion(Eingabefeld::FunktionDropDown, QStringLiteral("{F8}"));
    d->setKalenderGroesse(QSize(3600, 2700));
    QFont titel(QStringLiteral("Sans"), 14);
    titel.setBold(true);
    d->setKalenderTitelSchrift(titel);
    d->setKalenderTagSchrift(QFont(QStringLiteral("Sans"), 7));
    int geschlossen = 0;
    d->CloseUp = [&] { ++geschlossen; };
    Testformular::fokus(d);
    QTest::keyClick(d->zeile(), Qt::Key_F7);
    EXPECT_EQ(d->Value().doubleWert(), tag(2026, 3, 15));
    // Moves the limit before the pinned today, so that the next F7 has to be refused.
    d->setMaxDate(tag(2026, 3, 1));
    int gemeldet = 0;
    d->InvalidRange = [&] { ++gemeldet; };
    QTest::keyClick(d->zeile(), Qt::Key_F7);  // today lies beyond MaxDate
    EXPECT_EQ(gemeldet, 1);
    d->setMaxDate(tag(2026, 12, 31));

    QTest::keyClick(d->zeile(), Qt::Key_F8);
    ASSERT_TRUE(d->DropDownOffen());
    QCalendarWidget* k = d->kalender();
    ASSERT_NE(k, nullptr);
    // The calendar opens on the field's own date, which shows that the refused F7 has left 15
    // March in place.
    EXPECT_EQ(k->selectedDate(), QDate(2026, 3, 15));
    EXPECT_EQ(k->maximumDate(), QDate(2026, 12, 31));
    EXPECT_EQ(k->font().pointSize(), 7);
    EXPECT_EQ(d->dropDownFenster()->width(), 240);  // 3600 twips at 15 per pixel
    // The title font is checked on the navigation bar, which Qt creates inside QCalendarWidget and
    // which can be reached only by its object name. It must keep 14 points although the calendar
    // itself has 7.
    auto* leiste = k->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    ASSERT_NE(leiste, nullptr);
    EXPECT_EQ(leiste->font().pointSize(), 14);
    // Stands for a mouse click on a day. The choice has to close the calendar, call CloseUp once,
    // store the date and mark the data as changed.
    emit k->clicked(QDate(2026, 4, 30));
    EXPECT_FALSE(d->DropDownOffen());
    EXPECT_EQ(geschlossen, 1);
    EXPECT_EQ(d->Value().doubleWert(), tag(2026, 4, 30));
    EXPECT_TRUE(d->DataChanged());
}

// However narrow a window places the field, its whole date shows, in any font.
TEST(Datumsfeld, GanzesDatumSichtbar) {
    testApp();
    for (const int punkte : {8, 10, 14}) {
        for (const bool knopf : {false, true}) {
            SCOPED_TRACE(testing::Message() << punkte << " pt, button " << knopf);
            QWidget fenster;
            auto* f = new Datumsfeld(&fenster);
            QFont s = f->font();
            s.setPointSize(punkte);
            f->setFont(s);
            f->setDropDownButton(knopf);
            f->setValue(Variant::Datum(tag(2025, 12, 31)));
            // Asks for a width of only 20 pixels, far less than ten characters need, so the check
            // below can hold only if the field makes more room for itself.
            f->setGeometry(0, 0, 20, 22);  // as a small window's share would
            fenster.show();
            QApplication::processEvents();
            QLineEdit* z = f->zeile();
            ASSERT_TRUE(z);
            EXPECT_EQ(z->text(), QStringLiteral("31.12.2025"));
            EXPECT_GE(z->width(), QFontMetrics(z->font()).horizontalAdvance(z->text()) + 4);
        }
    }
}
