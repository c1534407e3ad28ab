// Corvexa: dialogs, data backup and web update. Its classes are created by
// name through the program's object factory (the TALDRIN_OBJEKTFABRIK of
// each class's source).
#include <QString>

#include "platform/ui/MsgBox.h"

extern "C" const char* CorvexaVersion() { return "13.0"; }

// A message box of the library's own, through the program's platform: the
// caption, the window list and a test's answer script are the program's.
extern "C" int CorvexaMeldung(const char16_t* text, int knoepfe) {
    return ui::MsgBox(QString::fromUtf16(text), knoepfe);
}
