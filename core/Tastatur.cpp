/*
 * Turns key numbers, characters and key strings into Qt key events for this program's own widgets.
 * Each sender ends in senden, which fixes the order of modifier and key events, and einreihen,
 * which posts them to a single receiver object. The receiver looks up the focus widget only on
 * delivery, so keys posted together can reach different widgets. Characters and keys are
 * translated both ways through sonderzeichen and the rules for letters and digits, so the two
 * directions must stay in step. Without an application object the events are dropped.
 */
#include "core/Tastatur.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/vb/Cp1252.h"

// Sends the shortcut check first, as the windowing system does for real
// input, so that menu shortcuts and window key bindings see the keys.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// Test for this state by comparing with the whole mask: a plain "& AltGr" is also true when only
// Ctrl or only Alt is held.
constexpr int32_t AltGr = tasten::Strg | tasten::Alt;

// --- German keyboard layout ---------------------------------------------------

struct Belegung {
    char16_t zeichen;
    uint8_t taste;
    uint8_t zustand;  // 0, Shift, or AltGr (Ctrl+Alt)
};

// Letters and digits are added by rule; this table holds the rest.
constexpr Belegung sonderzeichen[] = {
    {u' ', 0x20, 0},        {u'\r', 0x0D, 0},        {u'\t', 0x09, 0},       {u'\b', 0x08, 0},
    {u'\x1b', 0x1B, 0},     {u'\n', 0x0D, tasten::Strg},
    {u'!', '1', 1},         {u'"', '2', 1},          {u'\u00a7', '3', 1},    {u'$', '4', 1},
    {u'%', '5', 1},         {u'&', '6', 1},          {u'/', '7', 1},         {u'(', '8', 1},
    {u')', '9', 1},         {u'=', '0', 1},
    {u'\u00b2', '2', AltGr}, {u'\u00b3', '3', AltGr}, {u'{', '7', AltGr},     {u'[', '8', AltGr},
    {u']', '9', AltGr},     {u'}', '0', AltGr},      {u'@', 'Q', AltGr},     {u'\u20ac', 'E', AltGr},
    {u'\u00b5', 'M', AltGr},
    {u'\u00df', 0xDB, 0},   {u'?', 0xDB, 1},         {u'\\', 0xDB, AltGr},
    {u'\u00b4', 0xDD, 0},   {u'`', 0xDD, 1},
    {u'\u00fc', 0xBA, 0},   {u'\u00dc', 0xBA, 1},
    {u'+', 0xBB, 0},        {u'*', 0xBB, 1},         {u'~', 0xBB, AltGr},
    {u'\u00f6', 0xC0, 0},   {u'\u00d6', 0xC0, 1},
    {u'\u00e4', 0xDE, 0},   {u'\u00c4', 0xDE, 1},
    {u'#', 0xBF, 0},        {u'\'', 0xBF, 1},
    {u',', 0xBC, 0},        {u';', 0xBC, 1},
    {u'.', 0xBE, 0},        {u':', 0xBE, 1},
    {u'-', 0xBD, 0},        {u'_', 0xBD, 1},
    {u'<', 0xE2, 0},        {u'>', 0xE2, 1},         {u'|', 0xE2, AltGr},
    {u'^', 0xDC, 0},        {u'\u00b0', 0xDC, 1},
};

// Finds the key and shift state that type z, or returns false and leaves b untouched. Letters and
// digits are worked out first: 'a' gives key 65 with state 0, 'A' key 65 with state 1. The euro
// sign reaches the table and gives key 69 with state 6.
bool belegungVon(char16_t z, Belegung& b) {
    if (z >= u'a' && z <= u'z') {
        b = {z, static_cast<uint8_t>(z - u'a' + 'A'), 0};
        return true;
    }
    if (z >= u'A' && z <= u'Z') {
        b = {z, static_cast<uint8_t>(z), 1};
        return true;
    }
    if (z >= u'0' && z <= u'9') {
        b = {z, static_cast<uint8_t>(z), 0};
        return true;
    }
    for (const Belegung& s : sonderzeichen) {
        if (s.zeichen == z) {
            b = s;
            return true;
        }
    }
    return false;
}

// The character a key types with the modifiers held; empty when Ctrl or Alt
// alone are held (those make commands, not text).
QString zeichenVonTaste(int32_t taste, int32_t umschalt) {
    // Ctrl+Alt wins over Shift: with all three bits held the state is AltGr and Shift is ignored.
    int zustand = 0;
    if ((umschalt & AltGr) == AltGr)
        zustand = AltGr;
    else if (umschalt & AltGr)
        return {};
    else if (umschalt & tasten::Umschalt)
        zustand = 1;
    // AltGr letters are left to the table, where key Q types "@".
    if (taste >= 'A' && taste <= 'Z' && zustand != AltGr)
        return QString(QChar(zustand ? char16_t(taste) : char16_t(taste - 'A' + u'a')));
    // Digits type themselves only without modifiers; Shift+7 goes on to the table and gives "/".
    if (taste >= '0' && taste <= '9' && zustand == 0) return QString(QChar(char16_t(taste)));
    for (const Belegung& s : sonderzeichen)
        if (s.taste == taste && s.zustand == zustand && s.zeichen != u'\n') return QString(QChar(s.zeichen));
    return {};
}

// --- Virtual keys as Qt keys ------------------------------------------------------

int qtTaste(int32_t taste, int32_t umschalt, const QString& text) {
    // Tries the fixed keys first, then function keys, letters, the typed character and last the
    // key's unshifted character. The last two work because Qt numbers the printable Latin-1 keys
    // by their capital character: Shift+7 has the text "/" and gives 47, which is Qt::Key_Slash,
    // while Ctrl+7 has no text and gives 55, the digit.
    switch (taste) {
    case 8: return Qt::Key_Backspace;
    // Qt reports Shift+Tab as a key of its own, so focus moves backwards only with Key_Backtab.
    case 9: return (umschalt & tasten::Umschalt) ? Qt::Key_Backtab : Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 16: return Qt::Key_Shift;
    case 17: return Qt::Key_Control;
    case 18: return Qt::Key_Alt;
    case 19: return Qt::Key_Pause;
    case 20: return Qt::Key_CapsLock;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 44: return Qt::Key_Print;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    case 144: return Qt::Key_NumLock;
    case 145: return Qt::Key_ScrollLock;
    default: break;
    }
    // Both numberings are consecutive here: 112 is F1 and 127 is F16.
    if (taste >= 112 && taste <= 127) return Qt::Key_F1 + (taste - 112);
    // With AltGr the character decides instead, so that AltGr+Q is reported as "@" and not as Q.
    if (taste >= 'A' && taste <= 'Z' && (umschalt & AltGr) != AltGr) return Qt::Key_A + (taste - 'A');
    if (!text.isEmpty()) return text.at(0).toUpper().unicode();
    // A command key (Ctrl+0, Alt+ß): the key as it is labelled.
    const QString grund = zeichenVonTaste(taste, 0);
    if (!grund.isEmpty()) return grund.at(0).toUpper().unicode();
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers qtModifikatoren(int32_t umschalt) {
    Qt::KeyboardModifiers m;
    if (umschalt & tasten::Umschalt) m |= Qt::ShiftModifier;
    if (umschalt & tasten::Strg) m |= Qt::ControlModifier;
    if (umschalt & tasten::Alt) m |= Qt::AltModifier;
    return m;
}

// --- Delivery ---------------------------------------------------------------------

class Tastenereignis : public QEvent {
public:
    // Registered once and kept: a second registration would return another number, and the
    // receiver would no longer recognise the events.
    static QEvent::Type typ() {
        static const int t = QEvent::registerEventType();
        return static_cast<QEvent::Type>(t);
    }
    // Holds no target widget, because the target is not known until delivery.
    Tastenereignis(bool gedrueckt, int taste, Qt::KeyboardModifiers mods, QString text)
        : QEvent(typ()), gedrueckt(gedrueckt), taste(taste), mods(mods), text(std::move(text)) {}
    bool gedrueckt;
    int taste;
    Qt::KeyboardModifiers mods;
    QString text;
};

// The widget that gets a key at this moment. An open pop-up without a focus widget of its own
// takes the key itself; null when nothing has the focus.
QWidget* ziel() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// Receives the posted events and passes each one on as a real key event. It handles one event at a
// time, so a key that closes a window or moves the focus affects where the next one goes.
class Zusteller : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != Tastenereignis::typ()) return QObject::event(e);
        const auto* t = static_cast<Tastenereignis*>(e);
        // Guarded pointer, because the shortcut check below runs foreign handlers that may delete
        // the widget.
        QPointer<QWidget> w = ziel();
        // With no widget in focus the key is dropped, but the event still counts as handled.
        if (!w) return true;
        // True means that a shortcut has used the key, so no key press may follow or the key would
        // act twice. The release event is posted separately and is still delivered.
        if (t->gedrueckt && qt_sendShortcutOverrideEvent(w, 0, t->taste, t->mods, t->text, false, 1)) return true;
        // The widget may have been deleted during the shortcut check.
        if (!w) return true;
        QKeyEvent k(t->gedrueckt ? QEvent::KeyPress : QEvent::KeyRelease, t->taste, t->mods, t->text);
        QApplication::sendEvent(w, &k);
        return true;
    }
};

// Creates the receiver on first use and returns null while there is no application object. The
// receiver is deleted together with the application; the guarded pointer is then null, so a later
// application object gets a new receiver instead of a dangling pointer.
Zusteller* zusteller() {
    static QPointer<Zusteller> z;
    if (!z && QCoreApplication::instance()) {
        z = new Zusteller;
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, z, [] { delete z; });
    }
    return z;
}

// The event queue takes ownership of the posted event. gehalten is the modifier state this one
// event reports, which differs from the full set while modifiers are still going down or up.
void einreihen(bool gedrueckt, int taste, int32_t gehalten, const QString& text) {
    if (Zusteller* z = zusteller())
        QCoreApplication::postEvent(z, new Tastenereignis(gedrueckt, taste, qtModifikatoren(gehalten), text));
}

// Modifiers pressed, the key pressed and released anzahl times with the given
// text (the layout's character when text is null), modifiers released.
void senden(int32_t taste, int32_t umschalt, int32_t anzahl, const QString* text) {
    if (anzahl < 1) return;
    // Drops unknown bits, so that only modifiers which are also pressed and released below reach
    // the events.
    const int32_t mods = umschalt & (tasten::Umschalt | tasten::Strg | tasten::Alt);
    int32_t gehalten = 0;
    // A modifier key's own event carries the state before it (Qt adds or
    // removes the key's own bit when it reports the modifiers).
    for (auto [bit, vk] : {std::pair{tasten::Umschalt, 16}, {tasten::Strg, 17}, {tasten::Alt, 18}}) {
        // For Shift+Alt (5) the Shift press carries state 0 and the Alt press state 1; after the
        // loop gehalten is 5.
        if (!(mods & bit)) continue;
        einreihen(true, qtTaste(vk, gehalten, {}), gehalten, {});
        gehalten |= bit;
    }
    // A null pointer asks for the layout's character; a pointer to an empty string means that the
    // caller has already found there is no text.
    const QString zeichen = text ? *text : zeichenVonTaste(taste, mods);
    // Text is typed only where the modifiers do not make a command of it.
    const bool befehl = (mods & AltGr) && (mods & AltGr) != AltGr;
    const QString getippt = befehl ? QString() : zeichen;
    const int qt = qtTaste(taste, mods, zeichen);
    // A modifier key sent as the key itself is held between its press and
    // its release.
    const int32_t eigen = taste == 16 ? tasten::Umschalt : taste == 17 ? tasten::Strg : taste == 18 ? tasten::Alt : 0;
    // Each repetition is a full press and release, not an auto-repeat of a held key.
    for (int32_t i = 0; i < anzahl; ++i) {
        // For key 16 sent without modifiers the press carries state 0 and the release state 1, as
        // with the modifier loops around it. For ordinary keys eigen is 0 and both carry mods.
        einreihen(true, qt, mods & ~eigen, getippt);
        einreihen(false, qt, mods | eigen, getippt);
    }
    // Reverse order of the presses, and the bit is cleared only after posting: for 5 the Alt
    // release carries 5 and the Shift release 1.
    for (auto [bit, vk] : {std::pair{tasten::Alt, 18}, {tasten::Strg, 17}, {tasten::Umschalt, 16}}) {
        if (!(mods & bit)) continue;
        einreihen(false, qtTaste(vk, gehalten, {}), gehalten, {});
        gehalten &= ~bit;
    }
}

// Works on a copy of the modifiers, so the shift state of one character does not reach the next.
// "}" without modifiers becomes key 48 with state 6; "a" with Shift stays key 65 and types "A".
void zeichenTippen(QChar z, int32_t umschalt, int32_t anzahl) {
    int32_t mods = umschalt;
    // A line feed gets Ctrl added here and so goes out as Ctrl+Enter without text, while a
    // carriage return is a plain Enter.
    const int32_t taste = TastencodeVonZeichen(QString(z), mods);
    // The layout's character for the key and modifiers ("+a" types "A"); a
    // character no key types is delivered as it is.
    QString text = taste ? zeichenVonTaste(taste, mods) : QString();
    // Covers characters without a key as well as combinations that type nothing on the layout. For
    // "é" the key number stays 0 and qtTaste takes the Qt key from the text. With Ctrl or Alt
    // alone the text stays empty, since that is a command.
    if (text.isEmpty() && !((mods & AltGr) && (mods & AltGr) != AltGr)) text = QString(z);
    senden(taste, mods, anzahl, &text);
}

// Key names of the brace groups; mitAnzahl: the name also takes a count.
struct Tastenname {
    // The two flags say in which form a name is accepted: modifier names only alone, "~" only with
    // a count as in {~ 3}, the others both ways.
    const char* name;
    int32_t taste;
    bool mitAnzahl;
    bool ohneAnzahl;
};

constexpr Tastenname tastennamen[] = {
    {"SHIFT", 16, false, true},     {"UMSCHALT", 16, false, true}, {"UMSCH", 16, false, true},
    {"CTRL", 17, false, true},      {"STRG", 17, false, true},     {"CONTROL", 17, false, true},
    {"ALT", 18, false, true},
    {"BACKSPACE", 8, true, true},   {"BS", 8, true, true},         {"BKSP", 8, true, true},
    {"BACK", 8, true, true},        {"BREAK", 19, true, true},     {"CAPSLOCK", 20, true, true},
    {"DELETE", 46, true, true},     {"DEL", 46, true, true},       {"DOWN", 40, true, true},
    {"END", 35, true, true},        {"ENTER", 13, true, true},     {"~", 13, true, false},
    {"ESC", 27, true, true},        {"ESCAPE", 27, true, true},    {"HOME", 36, true, true},
    {"INSERT", 45, true, true},     {"INS", 45, true, true},       {"LEFT", 37, true, true},
    {"NUMLOCK", 144, true, true},   {"PGDN", 34, true, true},      {"PGUP", 33, true, true},
    {"PRTSC", 44, true, true},      {"RIGHT", 39, true, true},     {"SCROLLLOCK", 145, true, true},
    {"TAB", 9, true, true},         {"UP", 38, true, true},
};

// Upper and lower case are the same. Returns 0 when the name is unknown or not allowed in this
// form, which the caller uses to go on to its next reading of the group.
int32_t namensTaste(const QString& name, bool mitAnzahl) {
    const QString n = name.toUpper();
    for (const Tastenname& t : tastennamen)
        if (n == QLatin1String(t.name) && (mitAnzahl ? t.mitAnzahl : t.ohneAnzahl)) return t.taste;
    if (n.size() >= 2 && n.size() <= 3 && n.at(0) == u'F') {
        bool ok = false;
        const int f = n.mid(1).toInt(&ok);
        // toInt would also accept a sign or a leading zero, so "F+5" and "F05" are ruled out by
        // their second character. F12 gives 111 + 12 = 123.
        if (ok && f >= 1 && f <= 16 && n.at(1) != u'0' && n.at(1) != u'+' && n.at(1) != u'-') return 111 + f;
    }
    return 0;
}

// A whole number 0..255 written in digits only.
bool zeichencode(const QString& text, int32_t& code) {
    // Three digits at most, so the conversion below cannot overflow.
    if (text.isEmpty() || text.size() > 3) return false;
    // isDigit also accepts the digits of other scripts; the second test leaves only 0 to 9.
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > u'9') return false;
    code = text.toInt();
    // For 256 to 999 code has been written although the result is false, so use it only after
    // true.
    return code <= 255;
}

}  // namespace

int32_t TastencodeVonZeichen(const QString& zeichen, int32_t& umschalt) {
    if (zeichen.isEmpty()) return 0;
    Belegung b{};
    if (!belegungVon(zeichen.at(0).unicode(), b)) return 0;
    umschalt |= b.zustand;
    return b.taste;
}

// Code 128 is the euro sign in code page 1252, so it gives key 69 and adds the bits 6. Outside 0
// to 255 the result is 0 and umschalt is unchanged.
int32_t TastencodeVonZeichencode(int32_t zeichencode, int32_t& umschalt) {
    if (zeichencode < 0 || zeichencode > 255) return 0;
    return TastencodeVonZeichen(QString(QChar(vb::Cp1252Zeichen(static_cast<uint8_t>(zeichencode)))), umschalt);
}

void TasteSenden(int32_t taste, int32_t umschalt, int32_t anzahl) {
    // Key 0 is refused here because senden uses it internally for characters that no key types.
    if (taste <= 0 || taste > 255) return;
    senden(taste, umschalt, anzahl, nullptr);
}

void ZeichenSenden(const QString& zeichen, int32_t umschalt, int32_t anzahl) {
    if (zeichen.isEmpty()) return;
    zeichenTippen(zeichen.at(0), umschalt, anzahl);
}

void TextSenden(const QString& text, int32_t umschalt) {
    for (QChar z : text) zeichenTippen(z, umschalt, 1);
}

// Reads the string from left to right. Prefix characters collect in mods until a key, group or
// character uses them and sets them back to 0: "+{TAB}" sends Tab with Shift, "^ab" sends Ctrl+A
// and then a plain "a". Prefixes at the end of the string have no effect.
void TastenfolgeSenden(const QString& folge) {
    qsizetype pos = 0;
    int32_t mods = 0;
    while (pos < folge.size()) {
        // Delivers what the earlier steps posted, so that a window they open or close has changed
        // the focus before the next keys. The keys of the last step are still queued on return.
        QCoreApplication::processEvents();
        const QChar c = folge.at(pos);
        if (c == u'+' || c == u'^' || c == u'%') {
            mods |= c == u'+' ? tasten::Umschalt : c == u'^' ? tasten::Strg : tasten::Alt;
            ++pos;
        } else if (c == u'~') {
            TasteSenden(13, mods, 1);
            mods = 0;
            ++pos;
        } else if (c == u'{') {
            qsizetype ende = folge.indexOf(u'}', pos + 1);
            if (ende < 0) {
                // An open brace without its end: typed as it stands.
                zeichenTippen(c, mods, 1);
                mods = 0;
                ++pos;
                continue;
            }
            QString inhalt = folge.mid(pos + 1, ende - pos - 1).trimmed();
            // In "{}}" the first closing brace ends an empty group. A second one right behind it
            // is then taken as the content, and ende moves on to it so that it is not typed again.
            if (inhalt.isEmpty() && ende + 1 < folge.size() && folge.at(ende + 1) == u'}') {
                inhalt = QStringLiteral("}");
                ++ende;
            }
            int32_t anzahl = 1;
            int32_t taste = 0;
            QString zeichen;
            int32_t code = 0;
            // The order of the readings matters: a key name, a literal special character, a name
            // or code with a count, and last a character code. So "{65}" types "A", and "{5}"
            // means character code 5, not the digit.
            if ((taste = namensTaste(inhalt, false)) != 0) {
            } else if (inhalt.size() == 1 && QStringLiteral("{}[]+^%").contains(inhalt.at(0))) {
                zeichen = inhalt;
            } else if (const qsizetype blank = inhalt.indexOf(u' '); blank >= 0) {
                const QString zahl = inhalt.mid(blank + 1).trimmed();
                const QString name = inhalt.left(blank).trimmed();
                bool ok = false;
                const int n = zahl.toInt(&ok);
                // Without a valid number after the blank nothing is sent for the group. "{DOWN 3}"
                // presses the key three times, "{65 3}" types "AAA"; a count of 0 sends nothing.
                if (ok) {
                    anzahl = n;
                    if ((taste = namensTaste(name, true)) == 0 && zeichencode(name, code))
                        zeichen = QChar(vb::Cp1252Zeichen(static_cast<uint8_t>(code)));
                }
            } else if (zeichencode(inhalt, code)) {
                zeichen = QChar(vb::Cp1252Zeichen(static_cast<uint8_t>(code)));
            }
            if (taste != 0)
                TasteSenden(taste, mods, anzahl);
            else if (!zeichen.isEmpty())
                zeichenTippen(zeichen.at(0), mods, anzahl);
            // Also cleared when the group was not understood, so its prefixes do not fall on the
            // next key.
            mods = 0;
            pos = ende + 1;
        } else if (c == u'(') {
            // Without a closing parenthesis the rest of the string belongs to the group.
            const qsizetype ende = folge.indexOf(u')', pos + 1);
            const QString inhalt =
                (ende < 0 ? folge.mid(pos + 1) : folge.mid(pos + 1, ende - pos - 1)).trimmed();
            // The content is typed literally, so "+" or "{" are plain characters here. Pending
            // events are not run between the characters of a group.
            for (QChar z : inhalt) zeichenTippen(z, mods, 1);
            mods = 0;
            pos = ende < 0 ? folge.size() : ende + 1;
        } else {
            zeichenTippen(c, mods, 1);
            mods = 0;
            ++pos;
        }
    }
}
