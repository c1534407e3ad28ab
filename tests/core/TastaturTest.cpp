/*
 * Sends key sequences, single keys and text to a line edit in a real window and checks what
 * arrives there. The fixture filters the first of two fields and logs its key events; the sequence
 * tests compare that log, the later ones the text or the focus. Sending only queues the keys, so a
 * test has to let the event loop run before it looks at a result, and moving the focus before that
 * redirects the keys.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "core/Tastatur.h"

namespace {

// Creates the application on first use and keeps it for the rest of the process. The platform
// variable must be set before the constructor reads it, and argc and argv are static because
// QApplication keeps referring to them.
QApplication* anwendung() {
    if (!qApp) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_core";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(qApp);
}

// The named keys come first because Qt gives most special keys codes above 0xFFFF, which are no
// characters. Printable codes become their character, 0x41 for instance "A", and whatever is left
// appears as a decimal number.
QString tastenname(int k) {
    switch (k) {
    case Qt::Key_Shift: return "Shift";
    case Qt::Key_Control: return "Ctrl";
    case Qt::Key_Alt: return "Alt";
    case Qt::Key_Down: return "Down";
    case Qt::Key_Left: return "Left";
    case Qt::Key_Escape: return "Esc";
    case Qt::Key_Return: return "Enter";
    case Qt::Key_Tab: return "Tab";
    case Qt::Key_Backtab: return "Backtab";
    case Qt::Key_F11: return "F11";
    default: break;
    }
    if (k >= 0x20 && k < 0x10000) return QString(QChar(k));
    return QString::number(k);
}

// Records every key event the field receives as "+Key" (press) and "-Key"
// (release), with "[mods]" for the modifiers held and "'t'" for the text.
class Aufzeichner : public QObject {
public:
    QStringList ereignisse;
    bool mitText = false;
    // Returns false on every path, so the field still handles the event and the text tests see
    // real input. The modifiers come from the event itself: a press of Shift already carries
    // "[S]", its release no longer does.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        QString s = (e->type() == QEvent::KeyPress ? "+" : "-") + tastenname(k->key());
        const auto m = k->modifiers();
        QString mods;
        if (m & Qt::ShiftModifier) mods += "S";
        if (m & Qt::ControlModifier) mods += "C";
        if (m & Qt::AltModifier) mods += "A";
        if (!mods.isEmpty()) s += "[" + mods + "]";
        if (mitText && e->type() == QEvent::KeyPress && !k->text().isEmpty()) s += "'" + k->text() + "'";
        ereignisse << s;
        return false;
    }
};

// The window owns the layout and both fields, so the raw pointers are valid only as long as
// fensterHalter. The recorder is declared last and destroyed first; Qt then drops it as a filter.
class Tastatur : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> fensterHalter;
    QLineEdit* feld = nullptr;
    QLineEdit* zweites = nullptr;
    Aufzeichner aufzeichner;

    // The window has to be active before a child counts as the application's focus widget. If the
    // focus is not there, the assertion ends the set-up and the test body does not run.
    void SetUp() override {
        anwendung();
        fensterHalter = std::make_unique<QWidget>();
        QWidget& fenster = *fensterHalter;
        auto* layout = new QVBoxLayout(&fenster);
        feld = new QLineEdit;
        zweites = new QLineEdit;
        layout->addWidget(feld);
        layout->addWidget(zweites);
        fenster.show();
        QApplication::setActiveWindow(&fenster);
        feld->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), feld);
        feld->installEventFilter(&aufzeichner);
    }
    // Delivers the queued keys, returns the log as one line and empties it, so that each case
    // starts with a clean record.
    QString ablauf() {
        QApplication::processEvents();
        QString s = aufzeichner.ereignisse.join(' ');
        aufzeichner.ereignisse.clear();
        return s;
    }
};

TEST_F(Tastatur, Tastenfolgen) {
    struct Fall { const char* folge; const char* erwartet; };
    // Modifiers wrap each key separately: "+(ab)" presses and releases Shift twice, "+ab" applies
    // it to the a alone. A count that is no positive number sends nothing, and neither do "{STRG
    // 2}", "{~}" or a modifier without a key. An unknown name is dropped but the keys before it
    // still go out, as in "a{XYZ}". "{65}" is a character code and becomes Shift+A; "}" needs
    // AltGr and arrives as Ctrl and Alt around the key.
    const Fall faelle[] = {
        {"%{Down}", "+Alt[A] +Down[A] -Down[A] -Alt"},
        {"{ESC}", "+Esc -Esc"},
        {"^+{TAB}", "+Shift[S] +Ctrl[SC] +Backtab[SC] -Backtab[SC] -Ctrl[S] -Shift"},
        {"{LEFT 3}", "+Left -Left +Left -Left +Left -Left"},
        {"{left}", "+Left -Left"},
        {"{TAB x}", ""},
        {"{TAB 0}", ""},
        {"{strg}", "+Ctrl[C] -Ctrl"},
        {"{STRG 2}", ""},
        {"{~ 2}", "+Enter -Enter +Enter -Enter"},
        {"{~}", ""},
        {"~", "+Enter -Enter"},
        {"{+}", "++ -+"},
        {"{}}", "+Ctrl[C] +Alt[CA] +}[CA] -}[CA] -Alt[C] -Ctrl"},
        {"{65}", "+Shift[S] +A[S] -A[S] -Shift"},
        {"a{XYZ}", "+A -A"},
        {"+(ab)", "+Shift[S] +A[S] -A[S] -Shift +Shift[S] +B[S] -B[S] -Shift"},
        {"+ab", "+Shift[S] +A[S] -A[S] -Shift +B -B"},
        {"%", ""},
        {"", ""},
    };
    for (const Fall& f : faelle) {
        TastenfolgeSenden(QString::fromUtf8(f.folge));
        EXPECT_EQ(ablauf().toStdString(), f.erwartet) << f.folge;
    }
}

TEST_F(Tastatur, EinzelneTasten) {
    // With a count of 0 nothing at all is sent, not even the press of Alt.
    TasteSenden(40, tasten::Alt, 0);
    EXPECT_EQ(ablauf(), "");
    TasteSenden(27, 0, 2);
    EXPECT_EQ(ablauf(), "+Esc -Esc +Esc -Esc");

    struct Fall { const char* zeichen; int taste; int umschalt; };
    // The third value is the modifier state the character needs: 1 for Shift, 6 for AltGr, as with
    // "€" on the E key. A character on no key, such as "ł", gives 0 for both.
    const Fall faelle[] = {
        {"a", 'A', 0}, {"A", 'A', 1}, {"7", '7', 0}, {"/", '7', 1}, {"{", '7', 6},
        {"+", 0xBB, 0}, {"*", 0xBB, 1}, {"ß", 0xDB, 0}, {"€", 'E', 6}, {"ł", 0, 0},
    };
    for (const Fall& f : faelle) {
        int32_t umschalt = 0;
        EXPECT_EQ(TastencodeVonZeichen(QString::fromUtf8(f.zeichen), umschalt), f.taste) << f.zeichen;
        EXPECT_EQ(umschalt, f.umschalt) << f.zeichen;
    }
    int32_t umschalt = tasten::Strg;
    EXPECT_EQ(TastencodeVonZeichencode(0x80, umschalt), 'E');  // the euro sign of code page 1252
    EXPECT_EQ(umschalt, 6);
}

// What the field makes of the keys: the typed text arrives as typed, also
// characters that need AltGr or that no key of the layout types.
TEST_F(Tastatur, TextKommtImFeldAn) {
    TextSenden(QString::fromUtf8("Ab}€1,5 łx"));
    QApplication::processEvents();
    EXPECT_EQ(feld->text().toStdString(), "Ab}€1,5 łx");

    // Only the first character of the string is used, repeated by the count: "x" three times
    // behind the "x" already there makes "xxxx".
    ZeichenSenden("xyz", 0, 3);
    QApplication::processEvents();
    EXPECT_EQ(feld->text().toStdString(), "Ab}€1,5 łxxxx");

    // Ctrl with a letter is a command, not text: Ctrl+A selects all.
    TastenfolgeSenden("^a{BS}");
    QApplication::processEvents();
    // The select-all leaves the whole text marked, so a single backspace empties the field.
    EXPECT_EQ(feld->text().toStdString(), "");
}

// Keys go to whichever widget has the focus when they are delivered, and
// pass the window's shortcuts on the way, as real key presses do.
TEST_F(Tastatur, ZielUndTastenkuerzel) {
    TextSenden("ab");
    QApplication::processEvents();
    TextSenden("c");
    // "c" is still in the queue when the focus moves, so it lands in the second field, while "ab"
    // was delivered before.
    zweites->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(feld->text().toStdString(), "ab");
    EXPECT_EQ(zweites->text().toStdString(), "c");

    int ausgeloest = 0;
    // The shortcut has the window as parent but lives on the stack; it is destroyed at the end of
    // the test body, before the fixture deletes the window.
    QShortcut kuerzel(QKeySequence(Qt::Key_F11), fensterHalter.get());
    QObject::connect(&kuerzel, &QShortcut::activated, [&] { ++ausgeloest; });
    TastenfolgeSenden("{F11}");
    QApplication::processEvents();
    EXPECT_EQ(ausgeloest, 1);
    EXPECT_EQ(zweites->text().toStdString(), "c");

    // Tab moves on to the next field (which selects its text), and the keys
    // behind it follow the focus.
    feld->setFocus();
    // Both keys are queued by one call, and Tab moves the focus while it is being delivered. The
    // "c" in the second field is then selected and the x replaces it, hence "x" and not "cx".
    TastenfolgeSenden("{TAB}x");
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), zweites);
    EXPECT_EQ(feld->text().toStdString(), "ab");
    EXPECT_EQ(zweites->text().toStdString(), "x");
}

}  // namespace
