/*
 * Translates keys between Qt, the VB key codes and written shortcuts. Tastencode and
 * Umschaltstatus turn a key event into the code and shift state that VB handlers expect.
 * TastenkuerzelLesen parses a text such as "Control+F5" into a QKeySequence, TastenkuerzelText
 * writes one in the same notation, and TastenkuerzelAnzeige writes it for display with the
 * caller's modifier names. Text that cannot be read gives an empty sequence, and a key without a
 * code gives 0.
 */
#include "platform/ui/Tastencode.h"

#include <QHash>
#include <QKeyEvent>

namespace ui {

int Tastencode(const QKeyEvent& e) {
    const int k = e.key();
    // Letters, digits and function keys are consecutive in both numberings, so the distance from
    // the first one carries over: C is vbKeyA + 2.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return vbKeyA + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return vbKey0 + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return vbKeyF1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, and Shift shows in
    // Umschaltstatus.
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Pause: return vbKeyPause;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    // The keypad's + and - have codes of their own, as on Windows.
    case Qt::Key_Plus: return (e.modifiers() & Qt::KeypadModifier) ? 107 : 187;
    case Qt::Key_Minus: return (e.modifiers() & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Slash: return 111;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Period: return 190;
    default: return 0;
    }
}

// Combines the VB masks as bits, so Ctrl and Shift together give vbShiftMask | vbCtrlMask. Other
// Qt modifiers leave the result unchanged.
int Umschaltstatus(const QKeyEvent& e) {
    int s = 0;
    const auto m = e.modifiers();
    if (m & Qt::ShiftModifier) s |= vbShiftMask;
    if (m & Qt::ControlModifier) s |= vbCtrlMask;
    if (m & Qt::AltModifier) s |= vbAltMask;
    return s;
}

namespace {

// English and German key names side by side, built once on first use. The names must be in lower
// case, because tasteAusName lowers its input before looking it up.
const QHash<QString, int>& tastennamen() {
    static const QHash<QString, int> namen = {
        {QStringLiteral("del"), Qt::Key_Delete},     {QStringLiteral("delete"), Qt::Key_Delete},
        {QStringLiteral("entf"), Qt::Key_Delete},    {QStringLiteral("ins"), Qt::Key_Insert},
        {QStringLiteral("insert"), Qt::Key_Insert},  {QStringLiteral("einfg"), Qt::Key_Insert},
        {QStringLiteral("home"), Qt::Key_Home},      {QStringLiteral("pos1"), Qt::Key_Home},
        {QStringLiteral("end"), Qt::Key_End},        {QStringLiteral("ende"), Qt::Key_End},
        {QStringLiteral("pgup"), Qt::Key_PageUp},    {QStringLiteral("pageup"), Qt::Key_PageUp},
        {QStringLiteral("pgdn"), Qt::Key_PageDown},  {QStringLiteral("pagedown"), Qt::Key_PageDown},
        {QStringLiteral("up"), Qt::Key_Up},          {QStringLiteral("down"), Qt::Key_Down},
        {QStringLiteral("left"), Qt::Key_Left},      {QStringLiteral("right"), Qt::Key_Right},
        {QStringLiteral("enter"), Qt::Key_Return},   {QStringLiteral("return"), Qt::Key_Return},
        {QStringLiteral("esc"), Qt::Key_Escape},     {QStringLiteral("escape"), Qt::Key_Escape},
        {QStringLiteral("tab"), Qt::Key_Tab},        {QStringLiteral("space"), Qt::Key_Space},
        {QStringLiteral("leer"), Qt::Key_Space},     {QStringLiteral("backspace"), Qt::Key_Backspace},
        {QStringLiteral("back"), Qt::Key_Backspace}, {QStringLiteral("plus"), Qt::Key_Plus},
        {QStringLiteral("minus"), Qt::Key_Minus},
    };
    return namen;
}

// Tries single characters first, then function keys, then the table of names; 0 means that the
// name is unknown.
int tasteAusName(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n.isEmpty()) return 0;
    // This has to come before the function keys, so that a lone "f" is the letter F.
    if (n.size() == 1) {
        const QChar c = n.at(0).toUpper();
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) return Qt::Key_A + (c.unicode() - 'A');
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return Qt::Key_0 + (c.unicode() - '0');
        if (c == QLatin1Char('+')) return Qt::Key_Plus;
        if (c == QLatin1Char('-')) return Qt::Key_Minus;
        return 0;
    }
    if (n.startsWith(QLatin1Char('f'))) {
        bool ok = false;
        // "f5" gives the number 5 and so Key_F1 + 4. Anything outside 1 to 24, or without a
        // number, goes on to the table.
        int nr = n.mid(1).toInt(&ok);
        if (ok && nr >= 1 && nr <= 24) return Qt::Key_F1 + nr - 1;
    }
    return tastennamen().value(n, 0);
}

}  // namespace

// Splits the text at each "+" and reads the last part as the key, the others as modifiers, without
// regard to case or outer spaces. One unknown part makes the whole result empty, so a misspelt
// modifier never yields a shortcut with fewer modifiers.
QKeySequence TastenkuerzelLesen(const QString& text) {
    QString rest = text.trimmed();
    if (rest.isEmpty()) return {};
    int modifikatoren = 0;
    // Modifiers are the parts before the last "+"; a key of its own may be
    // "+" itself ("Control++").
    QStringList teile;
    int start = 0;
    for (int i = 0; i < rest.size(); ++i) {
        // A "+" at the start of a part belongs to that part. In "Control++" the first "+" at 7
        // ends "Control" and sets start to 8; the second stands at 8 itself and remains as the
        // key.
        if (rest.at(i) == QLatin1Char('+') && i > start) {
            teile << rest.mid(start, i - start);
            start = i + 1;
        }
    }
    teile << rest.mid(start);
    // A text that ends after a modifier, such as "Control+", leaves an empty key name here, which
    // tasteAusName answers with 0.
    const QString tastenname = teile.takeLast();
    for (const QString& t : teile) {
        const QString m = t.trimmed().toLower();
        if (m == QLatin1String("control") || m == QLatin1String("ctrl") || m == QLatin1String("strg")) {
            modifikatoren |= Qt::ControlModifier;
        } else if (m == QLatin1String("shift") || m == QLatin1String("umschalt") || m == QLatin1String("umsch")) {
            modifikatoren |= Qt::ShiftModifier;
        } else if (m == QLatin1String("alt")) {
            modifikatoren |= Qt::AltModifier;
        } else {
            return {};
        }
    }
    const int taste = tasteAusName(tastenname);
    if (taste == 0) return {};
    return QKeySequence(QKeyCombination(Qt::KeyboardModifiers(modifikatoren), Qt::Key(taste)));
}

namespace {

// The names given in the switch are ones that tasteAusName reads back; a new name here needs its
// entry in tastennamen too. Other keys get Qt's portable name.
QString tastenteil(Qt::Key k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return QString(QChar('A' + (k - Qt::Key_A)));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return QString(QChar('0' + (k - Qt::Key_0)));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return QStringLiteral("F%1").arg(k - Qt::Key_F1 + 1);
    switch (k) {
    case Qt::Key_Delete: return QStringLiteral("Del");
    case Qt::Key_Insert: return QStringLiteral("Ins");
    case Qt::Key_Home: return QStringLiteral("Home");
    case Qt::Key_End: return QStringLiteral("End");
    case Qt::Key_PageUp: return QStringLiteral("PgUp");
    case Qt::Key_PageDown: return QStringLiteral("PgDn");
    case Qt::Key_Up: return QStringLiteral("Up");
    case Qt::Key_Down: return QStringLiteral("Down");
    case Qt::Key_Left: return QStringLiteral("Left");
    case Qt::Key_Right: return QStringLiteral("Right");
    case Qt::Key_Return: return QStringLiteral("Enter");
    case Qt::Key_Escape: return QStringLiteral("Esc");
    case Qt::Key_Tab: return QStringLiteral("Tab");
    case Qt::Key_Space: return QStringLiteral("Space");
    case Qt::Key_Backspace: return QStringLiteral("Backspace");
    case Qt::Key_Plus: return QStringLiteral("Plus");
    case Qt::Key_Minus: return QStringLiteral("Minus");
    default: return QKeySequence(k).toString(QKeySequence::PortableText);
    }
}

// Uses only the first key combination of the sequence. The modifier texts are joined as they are,
// so each must bring its own "+". Their order is fixed as Control, Shift, Alt, whatever order the
// shortcut was written in.
QString zusammensetzen(const QKeySequence& folge, const QString& strg, const QString& umschalt, const QString& alt) {
    if (folge.isEmpty()) return {};
    const QKeyCombination c = folge[0];
    QString s;
    if (c.keyboardModifiers() & Qt::ControlModifier) s += strg;
    if (c.keyboardModifiers() & Qt::ShiftModifier) s += umschalt;
    if (c.keyboardModifiers() & Qt::AltModifier) s += alt;
    return s + tastenteil(c.key());
}

}  // namespace

QString TastenkuerzelText(const QKeySequence& folge) {
    return zusammensetzen(folge, QStringLiteral("Control+"), QStringLiteral("Shift+"), QStringLiteral("Alt+"));
}

// Shares the assembly with TastenkuerzelText and then swaps single key names; Alt is the same in
// both.
QString TastenkuerzelAnzeige(const QKeySequence& folge, const QString& strg, const QString& umschalt) {
    QString s = zusammensetzen(folge, strg, umschalt, QStringLiteral("Alt+"));
    // An empty sequence must leave here, because folge[0] below needs at least one combination.
    if (folge.isEmpty()) return s;
    const Qt::Key k = folge[0].key();
    // German key caps for the few that differ.
    if (k == Qt::Key_Delete) s.replace(QLatin1String("Del"), QLatin1String("Entf"));
    // Each replacement is tied to its key but runs over the whole text, so the modifier names
    // passed in should not contain the English key name.
    if (k == Qt::Key_Insert) s.replace(QLatin1String("Ins"), QLatin1String("Einfg"));
    if (k == Qt::Key_Home) s.replace(QLatin1String("Home"), QLatin1String("Pos1"));
    if (k == Qt::Key_End) s.replace(QLatin1String("End"), QLatin1String("Ende"));
    return s;
}

}  // namespace ui
