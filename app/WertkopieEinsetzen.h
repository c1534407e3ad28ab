#pragma once

#include <QString>

class QWidget;

// Puts a text into an input field directly, as the calculator and the
// value-copy list hand their value over: never through the clipboard (the
// user's clipboard stays as it was) and never as synthetic keys.
//
// ersetzen: the text becomes the field's whole content; otherwise it goes in
// at the cursor in place of the selection, as typing would put it.
//
// Works by the field's type: line edits, plain and rich text edits, spin
// boxes and date edits (through their edit line, then interpreted), combo
// boxes (an editable one takes the text, a fixed one selects the entry of
// that text), the program's own controls through their "Text" property (and
// "SelStart"/"SelLength" when inserting), a focus proxy, else the widget's
// user property. False when the field took nothing (no field, read only, an
// empty text, a fixed combo without that entry, a type it does not know).
bool FeldwertEinsetzen(QWidget* feld, const QString& text, bool ersetzen);
