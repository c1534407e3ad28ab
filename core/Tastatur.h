#pragma once

#include <QString>
#include <cstdint>

// Simulated key presses for the control that has the keyboard focus in this
// program (never other programs): a grid's drop-down is opened with Alt+Down
// and closed with Escape, the calculator and the value-copy list type a
// value into the field in focus.
//
// Keys are virtual key numbers (13 Enter, 27 Escape, 40 cursor down, 65 A)
// and modifier bits 1 Shift, 2 Ctrl, 4 Alt. Characters are looked up on the
// German keyboard layout, as the desktops of this program's users have it:
// "A" is Shift with key 65, "}" is AltGr (Ctrl+Alt) with key 48.
//
// The keys are queued like real input: each one goes to the widget that has
// the focus when the event loop delivers it (the active pop-up first), so a
// window that closes before its keys are processed hands them to the field
// below it. TastenfolgeSenden lets pending events run before each step of its
// string; the other routines return at once. None of them raises an error.

namespace tasten {
enum : int32_t { Umschalt = 1, Strg = 2, Alt = 4 };
}

// Sends the keys of a key string:
//   + ^ %      Shift, Ctrl, Alt for the next key (they add up)
//   ~          Enter
//   {NAME}     a named key (ENTER, ESC, TAB, DOWN, F1 ... F16, STRG ...)
//   {NAME n}   the key n times; {65} the key that types character code 65
//   {+} {}}    the characters + and }
//   (abc)      each character with the pending modifiers
// every other character is typed.
void TastenfolgeSenden(const QString& folge);

// Types every character of the text with the given modifiers plus the shift
// state its key needs (which does not carry over to the next character).
void TextSenden(const QString& text, int32_t umschalt = 0);

// Types the first character of the text anzahl times.
void ZeichenSenden(const QString& zeichen, int32_t umschalt, int32_t anzahl);

// Presses and releases the key anzahl times while the modifiers are held:
// Shift, Ctrl, Alt pressed in that order, released in the opposite order.
// Nothing at all is sent for a count below 1.
void TasteSenden(int32_t taste, int32_t umschalt, int32_t anzahl);

// The key that types the character (code in code page 1252, or the first
// character of a text); its shift state is or-ed into umschalt. 0 for a
// character no key types (umschalt unchanged).
int32_t TastencodeVonZeichencode(int32_t zeichencode, int32_t& umschalt);
int32_t TastencodeVonZeichen(const QString& zeichen, int32_t& umschalt);
