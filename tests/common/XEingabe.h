#pragma once

// Keys and clicks as the X server delivers them (the XTEST extension), for
// the tests on an X server of their own (XBildschirm.h): they reach the
// program the way a user's do, with the server's grabs and focus, not
// through Qt's own event queue. The libraries are opened at run time, so a
// machine without them skips instead of failing to build.

#include <dlfcn.h>

#include <QPoint>
#include <QString>

class XEingabe {
public:
    XEingabe() {
        m_x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        m_xtst = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!m_x11 || !m_xtst) return;
        m_oeffnen = reinterpret_cast<Oeffnen>(::dlsym(m_x11, "XOpenDisplay"));
        m_schliessen = reinterpret_cast<Schliessen>(::dlsym(m_x11, "XCloseDisplay"));
        m_leeren = reinterpret_cast<Leeren>(::dlsym(m_x11, "XSync"));
        m_code = reinterpret_cast<Code>(::dlsym(m_x11, "XKeysymToKeycode"));
        m_bewegung = reinterpret_cast<Bewegung>(::dlsym(m_xtst, "XTestFakeMotionEvent"));
        m_knopf = reinterpret_cast<Knopf>(::dlsym(m_xtst, "XTestFakeButtonEvent"));
        m_taste = reinterpret_cast<Taste>(::dlsym(m_xtst, "XTestFakeKeyEvent"));
        if (!m_oeffnen || !m_schliessen || !m_leeren || !m_code || !m_bewegung || !m_knopf || !m_taste) return;
        m_anzeige = m_oeffnen(nullptr);
    }
    ~XEingabe() {
        if (m_anzeige) m_schliessen(m_anzeige);
        if (m_xtst) ::dlclose(m_xtst);
        if (m_x11) ::dlclose(m_x11);
    }
    XEingabe(const XEingabe&) = delete;
    XEingabe& operator=(const XEingabe&) = delete;

    bool bereit() const { return m_anzeige != nullptr; }

    // The pointer to a point of the screen.
    void bewegen(QPoint p) {
        if (!bereit()) return;
        m_bewegung(m_anzeige, -1, p.x(), p.y(), 0);
        m_leeren(m_anzeige, 0);
    }
    // Pressed and released with the left button, the pointer moved there first.
    void klicken(QPoint p, int knopf = 1) {
        if (!bereit()) return;
        bewegen(p);
        m_knopf(m_anzeige, unsigned(knopf), 1, 0);
        m_leeren(m_anzeige, 0);
        m_knopf(m_anzeige, unsigned(knopf), 0, 0);
        m_leeren(m_anzeige, 0);
    }
    // One key by its X keysym (XK_Escape 0xff1b, XK_Return 0xff0d, XK_F1
    // 0xffbe, a letter by its code), with Shift (0xffe1), Control (0xffe3) or
    // Alt (0xffe9) held when given.
    void taste(unsigned long keysym, unsigned long halten = 0) {
        if (!bereit()) return;
        const unsigned char h = halten ? m_code(m_anzeige, halten) : 0;
        const unsigned char k = m_code(m_anzeige, keysym);
        if (!k) return;
        if (h) m_taste(m_anzeige, h, 1, 0);
        m_taste(m_anzeige, k, 1, 0);
        m_taste(m_anzeige, k, 0, 0);
        if (h) m_taste(m_anzeige, h, 0, 0);
        m_leeren(m_anzeige, 0);
    }

    static constexpr unsigned long Escape = 0xff1b, Eingabe = 0xff0d, Tab = 0xff09, F1 = 0xffbe, Umschalt = 0xffe1,
                                   Strg = 0xffe3, Alt = 0xffe9;

private:
    struct Display;
    using Oeffnen = Display* (*)(const char*);
    using Schliessen = int (*)(Display*);
    using Leeren = int (*)(Display*, int);
    using Code = unsigned char (*)(Display*, unsigned long);
    using Bewegung = int (*)(Display*, int, int, int, unsigned long);
    using Knopf = int (*)(Display*, unsigned int, int, unsigned long);
    using Taste = int (*)(Display*, unsigned int, int, unsigned long);

    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    Display* m_anzeige = nullptr;
    Oeffnen m_oeffnen = nullptr;
    Schliessen m_schliessen = nullptr;
    Leeren m_leeren = nullptr;
    Code m_code = nullptr;
    Bewegung m_bewegung = nullptr;
    Knopf m_knopf = nullptr;
    Taste m_taste = nullptr;
};
