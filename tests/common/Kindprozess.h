#pragma once

// A second real process for the tests: fork, run a step list in the child,
// talk through two pipes. The child never returns into the test framework.
// The same helper runs a check as an ordinary user: root passes every file
// permission, and CI runs as root.

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class Kindprozess {
public:
    struct Benutzer {
        uid_t uid;
        gid_t gid;
    };
    // The user a check without privileges runs as: the test's own user when
    // that is not root, else "nobody"; none as root without such a user.
    static std::optional<Benutzer> Unprivilegiert() {
        if (::geteuid() != 0) return Benutzer{::geteuid(), ::getegid()};
        const passwd* pw = ::getpwnam("nobody");
        if (!pw || pw->pw_uid == 0) return std::nullopt;
        return Benutzer{pw->pw_uid, pw->pw_gid};
    }

    // Hands the folders and what is in them to the unprivileged user, so that
    // the child may change their permissions (a no-op when not root).
    static void Uebergeben(const std::vector<std::string>& ordner) {
        const auto b = Unprivilegiert();
        if (!b || ::geteuid() != 0) return;
        for (const std::string& o : ordner) {
            [[maybe_unused]] int r = ::lchown(o.c_str(), b->uid, b->gid);
            std::error_code ec;
            for (auto it = std::filesystem::recursive_directory_iterator(o, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                r = ::lchown(it->path().c_str(), b->uid, b->gid);
        }
    }

    // Runs pruefung in a child process as the unprivileged user, after handing
    // it the folders. The child's failed EXPECTs print there as usual; the
    // result is its exit status: 0 when the check ran without a failure.
    //   if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    //   EXPECT_EQ(Kindprozess::OhneRechtePruefen({dir}, [&] { ... EXPECT_... }), 0);
    static int OhneRechtePruefen(const std::vector<std::string>& ordner, const std::function<void()>& pruefung) {
        Uebergeben(ordner);
        Kindprozess kind(
            [&](const Kanal&) {
                pruefung();
                if (::testing::Test::HasFailure()) ::_exit(1);
            },
            true);
        return kind.beenden();
    }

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

    // ohneRechte: the child drops to the unprivileged user first; where it
    // cannot, it reports "kein Benutzerwechsel" and ends with status 5.
    explicit Kindprozess(std::function<void(const Kanal&)> ablauf, bool ohneRechte = false) {
        int zumKind[2], vomKind[2];
        if (::pipe(zumKind) != 0 || ::pipe(vomKind) != 0) std::abort();
        // A thread inside the allocator at the fork leaves its lock held in
        // the child for good; give passing threads a moment to end first.
        einfaedigWarten();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(zumKind[1]);
            ::close(vomKind[0]);
            Kanal k{zumKind[0], vomKind[1]};
            if (ohneRechte && !rechteAbgeben()) {
                k.melden("kein Benutzerwechsel");
                ::_exit(5);
            }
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
    // The child's next report; "" when it ended or stayed silent for two
    // minutes (a hung child fails the test instead of stalling the run).
    std::string hoeren() const { return zeileLesen(m_lesen, 120000); }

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
    // Groups first: root's supplementary group 0 would still open root's files.
    static bool rechteAbgeben() {
        const auto b = Unprivilegiert();
        if (!b) return false;
        if (::geteuid() != 0) return true;
        return ::setgroups(0, nullptr) == 0 && ::setgid(b->gid) == 0 && ::setuid(b->uid) == 0 && ::geteuid() != 0 &&
               ::setuid(0) != 0;
    }

    static void einfaedigWarten() {
        for (int i = 0; i < 200; ++i) {
            std::error_code ec;
            auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
            if (ec || std::distance(it, std::filesystem::directory_iterator()) <= 1) return;
            ::usleep(10000);
        }
    }

    static std::string zeileLesen(int fd, int wartezeitMs = -1) {
        std::string z;
        char c;
        for (;;) {
            if (wartezeitMs >= 0) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, wartezeitMs) <= 0) return z;
            }
            if (::read(fd, &c, 1) != 1) break;
            if (c == '\n') return z;
            z += c;
        }
        return z;
    }

    pid_t m_pid = -1;
    int m_schreiben = -1;
    int m_lesen = -1;
};
