/*
 * Checks the text field as a single line, as several lines and as a password field, and then its
 * drop-down editor. Keys are sent to the inner Qt widget, and the result is read back through the
 * field's own Text and Value.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/ui/Textfeld.h"

using namespace ui;

TEST(Textfeld, LaengeMehrzeiligUndPasswort) {
    Testformular f;
    auto* t = f.neu<Textfeld>();
    auto* m = f.neu<Textfeld>(true);
    auto* p = f.neu<Textfeld>();
    f.zeigen();
    t->setMaxLength(5);
    Testformular::fokus(t);
    // The limit counts characters, not bytes: the ü is one of the five in "Mülle". A value set
    // from code is cut in the same way.
    tippen(t->zeile(), QStringLiteral("Müllerstraße"));
    EXPECT_EQ(t->Text(), QStringLiteral("Mülle"));
    t->setValue(QStringLiteral("abcdefgh"));
    EXPECT_EQ(t->Value(), QStringLiteral("abcde"));

    m->setMaxLength(12);
    Testformular::fokus(m);
    QTest::keyClicks(m->mehrzeile(), QStringLiteral("Zeile"));
    QTest::keyClick(m->mehrzeile(), Qt::Key_Return);
    // The line break takes one of the twelve places: 5 for "Zeile", 1 for the break and 6 for
    // "zwei u".
    QTest::keyClicks(m->mehrzeile(), QStringLiteral("zwei und mehr"));
    EXPECT_EQ(m->Text(), QStringLiteral("Zeile\nzwei u"));

    p->setPasswordChar(QStringLiteral("*"));
    EXPECT_EQ(p->zeile()->echoMode(), QLineEdit::Password);
    p->setValue(QStringLiteral("geheim"));
    EXPECT_EQ(p->Value(), QStringLiteral("geheim"));
    // Only the display is masked; Value still returns the plain text.
    EXPECT_NE(p->zeile()->displayText(), QStringLiteral("geheim"));
}

TEST(Textfeld, KnopfOeffnetDenEditorOderDasFenster) {
    Testformular f;
    auto* t = f.neu<Textfeld>();
    f.zeigen();
    t->setDropDownButton(true);
    t->setTastenfunktion(Eingabefeld::FunktionDropDown, QStringLiteral("{F8}"));
    t->setValue(QStringLiteral("Notiz"));
    bool abbrechen = true;
    int offen = 0, zu = 0;
    // Called before the editor opens; setting cancel keeps it closed, though the attempt is still
    // counted.
    t->DropOpen = [&](bool& cancel) {
        ++offen;
        cancel = abbrechen;
    };
    t->CloseUp = [&] { ++zu; };
    Testformular::fokus(t);
    QTest::keyClick(t->zeile(), Qt::Key_F8);
    EXPECT_EQ(offen, 1);
    EXPECT_FALSE(t->DropDownOffen());
    abbrechen = false;
    QTest::keyClick(t->zeile(), Qt::Key_F8);
    ASSERT_TRUE(t->DropDownOffen());
    auto* editor = t->dropDownFenster()->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Notiz"));
    editor->setPlainText(QStringLiteral("Neue\nNotiz"));
    // Ctrl+Return accepts the text and closes the editor. The field has a single line, so the
    // break in the text turns into a blank.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(t->DropDownOffen());
    EXPECT_EQ(zu, 1);
    EXPECT_EQ(t->Value(), QStringLiteral("Neue Notiz"));  // one line
    EXPECT_TRUE(t->DataChanged());
    QTest::keyClick(t->zeile(), Qt::Key_F8);
    QTest::keyClick(editor, Qt::Key_X);
    // Escape closes the editor without taking over the typed x.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(t->Value(), QStringLiteral("Neue Notiz"));
}
