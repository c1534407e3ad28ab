// A combo's text limited to a field's size, and the keypad's own key codes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/ui/Combo.h"
#include "platform/ui/TabellenArray.h"
#include "platform/ui/Tastencode.h"

using namespace ui;
using vb::Variant;

TEST(ComboMaxLength, TippenUndEinfuegenHaltenDieLaengeEin) {
    Testformular f;
    TabellenArray a(0, 1, 0, 0);
    a.SetValue(0, 0, Variant(QStringLiteral("R-0100")));
    a.SetValue(1, 0, Variant(QStringLiteral("X-123456789")));
    auto* c = f.neu<TDBCombo>();
    c->setArray(&a);
    c->setListField(QStringLiteral("0"));
    c->setBoundColumn(QStringLiteral("0"));
    c->setMaxLength(6);
    f.zeigen();
    Testformular::fokus(c);
    QTest::keyClicks(c->zeile(), QStringLiteral("12345678"));
    EXPECT_EQ(c->Text(), QStringLiteral("123456"));
    // Typing over a selection still fits.
    c->zeile()->setSelection(0, 2);
    QTest::keyClicks(c->zeile(), QStringLiteral("ab"));
    EXPECT_EQ(c->Text(), QStringLiteral("ab3456"));
    // Pasted text is cut where it no longer fits, in view.
    c->zeile()->clear();
    QApplication::clipboard()->setText(QStringLiteral("ABCDEFGHIJ"));
    c->zeile()->paste();
    QApplication::processEvents();
    EXPECT_EQ(c->Text(), QStringLiteral("ABCDEF"));
    // An entry chosen from the list shows whole.
    c->setBoundText(QStringLiteral("X-123456789"));
    EXPECT_EQ(c->Text(), QStringLiteral("X-123456789"));
    // No limit.
    c->setMaxLength(0);
    c->zeile()->clear();
    QTest::keyClicks(c->zeile(), QStringLiteral("12345678"));
    EXPECT_EQ(c->Text(), QStringLiteral("12345678"));
}

TEST(Tastencode, ZiffernblockPlusUndMinusHabenEigeneCodes) {
    testApp();  // key events need the application's keyboard
    const struct {
        Qt::Key taste;
        Qt::KeyboardModifiers mod;
        int code;
    } faelle[] = {{Qt::Key_Plus, Qt::KeypadModifier, 107},
                  {Qt::Key_Minus, Qt::KeypadModifier, 109},
                  {Qt::Key_Plus, Qt::NoModifier, 187},
                  {Qt::Key_Minus, Qt::NoModifier, 189},
                  {Qt::Key_Plus, Qt::ShiftModifier, 187}};
    for (const auto& f : faelle) {
        QKeyEvent e(QEvent::KeyPress, f.taste, f.mod);
        EXPECT_EQ(Tastencode(e), f.code) << f.taste << " " << f.mod;
    }
}
