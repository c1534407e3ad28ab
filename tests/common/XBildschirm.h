#pragma once

// A real X server for the tests that must see what a user sees: an Xvfb of
// its own (1280x1024, no window manager) on a free display, started before
// the application object so that Qt's xcb platform talks to it. The server
// ends with the test process (parent-death signal) and when its last client
// goes; a test never picks a fixed display number.
//
//   static XBildschirm x;            // before testApp()
//   if (!x.laeuft()) GTEST_SKIP() << x.fehler();
//   testApp();                       // now on xcb, on x.anzeige()

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

class XBildschirm {
public:
    explicit XBildschirm(const std::string& groesse = "1280x1024x24") {
        if (!ausfuehrbar("/usr/bin/Xvfb")) {
            m_fehler = "Xvfb fehlt (Debian-Paket xvfb)";
            return;
        }
        int rohr[2];
        if (::pipe2(rohr, O_CLOEXEC) != 0) {
            m_fehler = "keine Pipe";
            return;
        }
        const pid_t eltern = ::getpid();
        m_pid = ::fork();
        if (m_pid < 0) {
            m_fehler = "fork fehlgeschlagen";
            return;
        }
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != eltern) ::_exit(1);
            // The display number comes back on this descriptor.
            const int fd = ::dup(rohr[1]);
            const std::string fdText = std::to_string(fd);
            const int leer = ::open("/dev/null", O_RDWR);
            if (leer >= 0) {
                ::dup2(leer, 1);
                ::dup2(leer, 2);
            }
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", groesse.c_str(), "-nolisten",
                    "tcp", "-terminate", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(rohr[1]);
        std::string nummer;
        pollfd p{rohr[0], POLLIN, 0};
        while (::poll(&p, 1, 20000) > 0) {
            char c = 0;
            if (::read(rohr[0], &c, 1) != 1) break;
            if (c == '\n') break;
            nummer += c;
        }
        ::close(rohr[0]);
        if (nummer.empty()) {
            m_fehler = "Xvfb meldet keine Anzeige";
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            return;
        }
        m_anzeige = ":" + nummer;
        ::setenv("DISPLAY", m_anzeige.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // A session bus or a desktop of the machine must not answer here.
        ::unsetenv("WAYLAND_DISPLAY");
    }

    // The server stays for the process: the application object outlives
    // every test, and xcb ends the program when its server goes first.
    ~XBildschirm() = default;
    XBildschirm(const XBildschirm&) = delete;
    XBildschirm& operator=(const XBildschirm&) = delete;

    bool laeuft() const { return !m_anzeige.empty(); }
    const std::string& anzeige() const { return m_anzeige; }
    const std::string& fehler() const { return m_fehler; }
    pid_t pid() const { return m_pid; }

private:
    static bool ausfuehrbar(const char* pfad) { return ::access(pfad, X_OK) == 0; }

    pid_t m_pid = -1;
    std::string m_anzeige;
    std::string m_fehler;
};
