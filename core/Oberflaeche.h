#pragma once

#include <QString>

// What the core shows on the screen goes through this interface: message
// boxes, the main window's status-line text, the mouse pointer, the status
// band, the login and the menu adaptation. The main window installs its
// implementation at start-up; tests install one that records and answers
// from a script. Without one installed, messages go to the log and take the
// default button's answer, so the core also runs without a screen.

// Buttons, icons, default button and answers, added as in VB.
namespace knopf {
enum : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};
enum : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };
}  // namespace knopf

// Mouse pointers the core uses.
namespace zeiger {
enum : int { vbDefault = 0, vbHourglass = 11 };
}

class Oberflaeche {
public:
    virtual ~Oberflaeche() = default;
    // A modal message box; lines are joined by a carriage return. An empty
    // title is the program's title. Returns the answer (knopf::vbOK ...).
    virtual int Meldung(const QString& text, int knoepfe, const QString& titel) = 0;
    // The main window's status-line text.
    virtual void Hilfetext(const QString&) {}
    virtual void Mauszeiger(int) {}
    // Lets the screen catch up between long steps.
    virtual void Ereignisse() {}
    // The text of the first tool of a band of the main window's status toolbar.
    virtual void StatusbandText(const QString& /*band*/, const QString& /*text*/) {}
    // The login when user administration is on; false when it was refused.
    virtual bool Anmelden() { return true; }
    // The main menu follows the state of the direct link.
    virtual void MenueAnpassen() {}
};

// Installs an implementation (nullptr: back to the headless one). The caller
// keeps it alive while it is installed. Returns the one installed before.
Oberflaeche* OberflaecheSetzen(Oberflaeche* o);
Oberflaeche& AktuelleOberflaeche();

// Shorthands.
int Meldung(const QString& text, int knoepfe = knopf::vbOKOnly, const QString& titel = {});
void Hilfetext(const QString& text);
void Sanduhr(bool an);

// The answer a box gives when nobody is asked: its default button's.
int Vorgabeantwort(int knoepfe);
