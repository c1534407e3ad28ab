#pragma once

// A second real process for the tests: fork, run a step list in the child,
// talk through two pipes. The child never returns into the test framework.

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

class Kindprozess {
public:
    // The child's side of the pipes.
    struct Kanal {
        int lesen;
        int schreiben;
        void melden(const std::string& text) const {
            std::string z = text + '\n';
            [[maybe_unused]] ssize_t n = ::write(schreiben, z.data(), z.size());
        }
        // Waits for the parent's next word; "" when the parent is gone.
        std::string warten() const { return zeileLesen(lesen); }
    };

    explicit Kindprozess(std::function<void(const Kanal&)> ablauf) {
        int zumKind[2], vomKind[2];
        if (::pipe(zumKind) != 0 || ::pipe(vomKind) != 0) std::abort();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(zumKind[1]);
            ::close(vomKind[0]);
            Kanal k{zumKind[0], vomKind[1]};
            int status = 0;
            try {
                ablauf(k);
            } catch (const std::exception& e) {
                k.melden(std::string("Ausnahme: ") + e.what());
                status = 3;
            } catch (...) {
                status = 4;
            }
            ::_exit(status);
        }
        ::close(zumKind[0]);
        ::close(vomKind[1]);
        m_schreiben = zumKind[1];
        m_lesen = vomKind[0];
    }

    ~Kindprozess() {
        if (m_pid > 0) toeten();
        ::close(m_schreiben);
        ::close(m_lesen);
    }

    void sagen(const std::string& wort) const {
        std::string z = wort + '\n';
        [[maybe_unused]] ssize_t n = ::write(m_schreiben, z.data(), z.size());
    }
    // The child's next report; "" when it ended.
    std::string hoeren() const { return zeileLesen(m_lesen); }

    void toeten() {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    // Exit status of the child (after telling it to finish).
    int beenden() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    static std::string zeileLesen(int fd) {
        std::string z;
        char c;
        while (::read(fd, &c, 1) == 1) {
            if (c == '\n') return z;
            z += c;
        }
        return z;
    }

    pid_t m_pid = -1;
    int m_schreiben = -1;
    int m_lesen = -1;
};
