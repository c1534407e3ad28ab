#pragma once

// The real program on an X server of the test's own, with real message
// boxes: every window a step opens is taken as it comes up, its picture read
// back from the server, and closed by Escape as a user closes it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTabBar>
#include <QTimer>
#include <functional>
#include <set>
#include <vector>

#include "app/Programmlaufumgebung.h"
#include "common/XBildschirm.h"
#include "common/XwdBild.h"
#include "common/XEingabe.h"
#include "common/XFensterbild.h"

// The server, before the first application object of the process.
struct XStart {
    XStart() {
        static XBildschirm x;
        server = &x;
    }
    XBildschirm* server = nullptr;
};

class XFenster : public ::testing::Test, protected XStart, protected Programmlaufumgebung {
public:
    XFenster() : Programmlaufumgebung(true) {}
    void SetUp() override;
    void TearDown() override;

    // One window as it came up: whether its picture showed its controls.
    struct Gesehen {
        QString klasse, titel, fehler;
        bool escapeSchliesst = false;
    };
    // What happens to each new top-level window in turn; a step that does
    // nothing more than look is "ansehenUndEscape".
    using Schritt = std::function<void(QWidget*)>;
    // Runs ausloesen (a command, a click) and hands each window that comes
    // up to the next step; false when fewer windows came than steps.
    bool folge(const std::function<void()>& ausloesen, std::vector<Schritt> schritte, int wartezeitMs = 8000);
    // Runs ausloesen and takes every window it brings up, however many, by
    // the step; ends when none has come for ruhe ms. The number taken.
    int alleNehmen(const std::function<void()>& ausloesen, const Schritt& schritt, int ruhe = 1500);
    // The working window the last command opened in the main window, its
    // picture read from the server; closed after.
    void arbeitsfensterAnsehen(const QString& befehl);
    // Looked at, then Escape at its focus: it must be gone after.
    Schritt ansehenUndEscape();
    // Looked at, then closed by a key (a message box without Escape: Return).
    Schritt ansehenUndTaste(unsigned long keysym);
    // Looked at, then left to what the step does.
    Schritt ansehenUnd(std::function<void(QWidget*)> danach);
    // The picture checked now.
    void ansehen(QWidget* w);

    void befehl(const QString& name);
    // Lets the loop run until bedingung holds (false after the time).
    static bool warteBis(const std::function<bool()>& bedingung, int ms = 8000);
    // Through the X server, as a user's: the key goes where the server's
    // focus is, the click to the point under the control's middle.
    void taste(unsigned long keysym, unsigned long halten = 0);
    void klicken(QWidget* w);
    void klicken(QWidget* w, QPoint lokal);

    XEingabe eingabe;

    std::vector<Gesehen> gesehen;

private:
    std::set<QWidget*> m_bekannt;
};
