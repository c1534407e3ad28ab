// Vendrake as a real process (its test build) in a temporary installation
// root: the switch to a checked release, the call errors, the wait for a
// running station, every way a release is refused with the release in use
// unchanged byte for byte, and the wait mode.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <thread>

#include "Releasehilfen.h"
#include "common/Kindprozess.h"
#include "platform/process/Programmsperre.h"
#include "updater/Module1.h"

using releasetest::Installation;
using releasetest::Programmart;

namespace {

struct Lauf {
    int status = -1;
    QStringList meldungen;  // "Meldung [Titel] Antwort: Text" with line feeds
    QString alles() const { return meldungen.join(u'\n'); }
};

// Blocks until the process ends and returns its exit code and messages. When it does not finish,
// the test is marked as failed and the Lauf keeps status -1 and no messages. antworten are the
// replies to the questions in their order; umbenennenFehler other than 0 is the error number with
// which the renaming is to fail.
Lauf vendrakeLauf(const Installation& inst, const QString& befehlszeile, const QStringList& antworten = {},
              int pauseMs = 0, int umbenennenFehler = 0) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VENDRAKE_TESTLAUF"), antworten.join(u','));
    // release() signs with the secret half of this same pair, so releases made by this
    // Installation pass and a signature from another pair does not.
    env.insert(QStringLiteral("VENDRAKE_TESTSCHLUESSEL"), freigabe::AlsHex(inst.paar.oeffentlich));
    env.insert(QStringLiteral("VENDRAKE_PAUSE"), QString::number(pauseMs));
    env.insert(QStringLiteral("VENDRAKE_WURZEL"), inst.wurzel);
    // In a sanitizer build a leak report would change the exit code and land on standard error,
    // where the loop below would add it to the last message.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    if (umbenennenFehler) env.insert(QStringLiteral("VENDRAKE_UMBENENNEN"), QString::number(umbenennenFehler));
    p.setProcessEnvironment(env);
    // splitCommand makes the argument list from the text; an empty text gives no arguments, which
    // is the case "leer" below.
    p.start(QStringLiteral(VENDRAKE_TESTBAU), QProcess::splitCommand(befehlszeile));
    Lauf l;
    // A process that could not be started ends up here too, not only one that runs longer than 60
    // seconds.
    if (!p.waitForFinished(60000)) {
        p.kill();
        ADD_FAILURE() << "Vendrake endet nicht";
        return l;
    }
    l.status = p.exitCode();
    QString teil;
    // A line beginning with "Meldung [" opens a message and the lines after it are joined to it,
    // so a text of three lines stays one entry. Output before the first message and empty lines
    // are dropped.
    for (const QString& z : QString::fromUtf8(p.readAllStandardError()).split(u'\n')) {
        if (z.startsWith(QStringLiteral("Meldung ["))) {
            if (!teil.isEmpty()) l.meldungen << teil;
            teil = z;
        } else if (!teil.isEmpty() && !z.isEmpty()) {
            teil += u'\n' + z;
        }
    }
    // A message is stored when the next one begins; the last has no successor and is stored here.
    if (!teil.isEmpty()) l.meldungen << teil;
    return l;
}

// Fits the folders the tests build: from 13.0.7 in use to 13.0.8.
const QString kAufruf = QStringLiteral("/Download:TaldrinV13R8 /Prog:Taldrin /ProgBackup:TaldrinV13R7");

}  // namespace

TEST(Vendrake, TextZerlegenMitGrossUndKlein) {
    QStringList t{QStringLiteral("null")};
    // The parts are trimmed and put behind the entry the list already holds: " ", "Prog: a " and "
    // x" become "", "Prog: a" and "x" at places 1 to 3, while "null" stays at 0.
    vendrake::TextZerlegen(QStringLiteral(" /Prog: a / x"), QStringLiteral("/"), t);
    EXPECT_EQ(t, (QStringList{QStringLiteral("null"), QString(), QStringLiteral("Prog: a"), QStringLiteral("x")}));
    vendrake::TextZerlegen(QStringLiteral("aXbxc"), QStringLiteral("x"), t);
    // One kept entry and the two parts "aXb" and "c"; a split at the X as well would give 4. It
    // also shows that the parts of the first call are gone.
    EXPECT_EQ(t.size(), 3);  // the capital X does not split
}

TEST(Vendrake, AufrufeAlsTabelle) {
    struct Fall {
        const char* name;
        QString befehlszeile;
        // When false, the whole root has to be as it was before the run.
        bool gewechselt;
        bool gestartet;
        // Part of the one expected message; nullptr means that no message may appear.
        const char* meldung;
    };
    const std::vector<Fall> faelle = {
        {"Wechsel", kAufruf, true, true, nullptr},
        {"andere Schreibweise", QStringLiteral("/download:TaldrinV13R8 /PROG:Taldrin /progbackup:TaldrinV13R7"), true,
         true, nullptr},
        {"leer", QString(), false, false, "Aufruffehler!"},
        {"nur Download", QStringLiteral("/Download:TaldrinV13R8"), false, false, "Aufruffehler!"},
        {"nur Programm", QStringLiteral("/Prog:Taldrin"), false, true, nullptr},
        {"kein Releaseordner", QStringLiteral("/Download:TaldrinV13R9 /Prog:Taldrin /ProgBackup:TaldrinV13R7"), false,
         true, nullptr},
        {"Sicherung nicht eingesetzt", QStringLiteral("/Download:TaldrinV13R8 /Prog:Taldrin /ProgBackup:TaldrinV13R6"),
         false, false, "nicht die eingesetzte"},
        {"Download mit ..", QStringLiteral("/Download:.. /Prog:Taldrin /ProgBackup:TaldrinV13R7"), false, false,
         "Aufruffehler!"},
    };
    for (const Fall& f : faelle) {
        // A new root for each case, since a successful switch deletes a release folder that the
        // next case needs.
        Installation inst;
        inst.release(13, 0, 6);
        inst.release(13, 0, 7);
        inst.release(13, 0, 8);
        inst.aktuell(QStringLiteral("TaldrinV13R7"));
        const QString vorher = inst.zustand();
        const Lauf l = vendrakeLauf(inst, f.befehlszeile);
        if (f.meldung) {
            // Ends the test before meldungen[0] is read from an empty list.
            ASSERT_EQ(l.meldungen.size(), 1) << f.name << l.alles().toStdString();
            EXPECT_TRUE(l.meldungen[0].contains(QString::fromUtf8(f.meldung))) << f.name << l.alles().toStdString();
            EXPECT_TRUE(l.meldungen[0].contains(QStringLiteral("[Vendrake]"))) << f.name;
        } else {
            EXPECT_TRUE(l.meldungen.isEmpty()) << f.name << l.alles().toStdString();
        }
        if (f.gewechselt) {
            EXPECT_EQ(inst.aktuellesZiel(), inst.pfad(QStringLiteral("TaldrinV13R8"))) << f.name;
            // Of the three releases 13.0.6 goes, and 13.0.7, just replaced, stays as the one to
            // fall back on.
            EXPECT_FALSE(QFileInfo::exists(inst.pfad(QStringLiteral("TaldrinV13R6")))) << f.name << ": die ältere geht";
            EXPECT_TRUE(QFileInfo::exists(inst.pfad(QStringLiteral("TaldrinV13R7")))) << f.name << ": eine bleibt";
            EXPECT_FALSE(QFileInfo::exists(inst.pfad(QStringLiteral(".current-neu"))));
        } else {
            // The start note is not part of zustand, so the comparison also holds where the
            // installed program was started.
            EXPECT_EQ(inst.zustand(), vorher) << f.name;
        }
        // gestartet returns as soon as the note exists, so 3000 ms is just the upper limit. Where
        // no start is expected the wait runs out in full, hence the short 300 ms.
        EXPECT_EQ(inst.gestartet(f.gestartet ? 3000 : 300),
                  f.gestartet ? QStringList{f.gewechselt ? QStringLiteral("13.0.8") : QStringLiteral("13.0.7")}
                              : QStringList())
            << f.name;
    }
}

TEST(Vendrake, FehlerhafteReleasesAlsTabelle) {
    struct Fall {
        const char* name;
        // Spoils the finished 13.0.8 folder, or removes and rebuilds it. It runs after both
        // releases are signed and current is set.
        std::function<void(Installation&)> verderben;
        const char* meldung;
        // Error number for the renaming, 0 for none. With 5 the message has to contain "Nr: 5";
        // the expected text stops before the description, so its wording is left open.
        int umbenennen = 0;
    };
    const QString neu = QStringLiteral("TaldrinV13R8");
    const std::vector<Fall> faelle = {
        {"Listensignatur falsch",
         [&](Installation& i) {
             // The signature is a real one but comes from a fresh pair and covers "x" instead of
             // the list.
             Installation::datei(i.pfad(neu + QStringLiteral("/Freigabeliste.sig")),
                                 freigabe::DatenSignieren("x", QStringLiteral("Freigabeliste"),
                                                          freigabe::SchluesselpaarErzeugen().geheim));
         },
         "nicht gültig signiert"},
        {"Listensignatur fehlt", [&](Installation& i) { QFile::remove(i.pfad(neu + QStringLiteral("/Freigabeliste.sig"))); },
         "fehlt die Signatur"},
        {"ein Byte geändert",
         [&](Installation& i) {
             // release() writes 2000 times 'g'; 1999 and one 'h' keep the size, so the size alone
             // cannot give the change away.
             Installation::datei(i.pfad(neu + QStringLiteral("/share/taldrin/Grafik/logo.png")),
                                 QByteArray(1999, 'g') + 'h');
         },
         "share/taldrin/Grafik/logo.png der neuen Version ist verändert"},
        {"Datei fehlt", [&](Installation& i) { QFile::remove(i.pfad(neu + QStringLiteral("/lib/taldrin/libCorvexa.so"))); },
         "lib/taldrin/libCorvexa.so der neuen Version fehlt"},
        {"Datei zu viel", [&](Installation& i) { Installation::datei(i.pfad(neu + QStringLiteral("/bin/fremd")), "x"); },
         "bin/fremd gehört nicht zur neuen Version"},
        {"Verknüpfung hinaus",
         [&](Installation& i) {
             ::symlink("/etc/passwd", QFile::encodeName(i.pfad(neu + QStringLiteral("/share/taldrin/pw"))).constData());
         },
         "share/taldrin/pw der neuen Version ist keine gewöhnliche Datei"},
        {"andere Plattform",
         [&](Installation& i) {
             // Building the release anew signs a list that names the other platform. Signature and
             // hashes fit again, and the platform is left as the reason for the refusal.
             QDir(i.pfad(neu)).removeRecursively();
             i.release(13, 0, 8, Programmart::Gut, QStringLiteral("linux-aarch64"));
         },
         "andere Plattform (linux-aarch64)"},
        {"Versionsschalter versagt",
         [&](Installation& i) {
             // The script is part of the signed list, so the refusal comes from running it: it
             // writes the quoted sentence to standard error and exits with 1.
             QDir(i.pfad(neu)).removeRecursively();
             i.release(13, 0, 8, Programmart::Versagt);
         },
         "besteht den Versionstest nicht (Die Bibliothek Corvexa fehlt.)"},
        {"falsche Version",
         [&](Installation& i) {
             // The list says 13.0.8 while the script answers 12.9.9.
             QDir(i.pfad(neu)).removeRecursively();
             i.release(13, 0, 8, Programmart::AndereVersion);
         },
         "es meldet 12.9.9 statt 13.0.8"},
        {"Umbenennen scheitert", [](Installation&) {}, "Fehler beim Umbenennen der heruntergeladenen Programmdatei!\nNr: 5\nBeschreibung: ", 5},
    };
    for (const Fall& f : faelle) {
        Installation inst;
        inst.release(13, 0, 7);
        inst.release(13, 0, 8);
        inst.aktuell(QStringLiteral("TaldrinV13R7"));
        // Written after signing, so it is not in the list of the release in use. As part of vorher
        // it has to survive the refused update.
        Installation::datei(inst.pfad(QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")), "[A]\nb=1\n");
        f.verderben(inst);
        // The new folder is left out because a refusal deletes it, which would show up as a
        // difference.
        const QString vorher = inst.zustand({neu});
        const Lauf l = vendrakeLauf(inst, kAufruf, {}, 0, f.umbenennen);
        ASSERT_EQ(l.meldungen.size(), 1) << f.name << l.alles().toStdString();
        EXPECT_TRUE(l.meldungen[0].contains(QString::fromUtf8(f.meldung))) << f.name << "\n" << l.alles().toStdString();
        EXPECT_EQ(inst.zustand({neu}), vorher) << f.name;
        EXPECT_EQ(inst.aktuellesZiel(), inst.pfad(QStringLiteral("TaldrinV13R7"))) << f.name;
        // For the failed renaming the test makes no demand on the new folder.
        if (!f.umbenennen) {
            EXPECT_FALSE(QFileInfo::exists(inst.pfad(neu))) << f.name << ": der neue Ordner geht";
        }
        // After each refusal the station still gets its installed program started.
        EXPECT_EQ(inst.gestartet(), QStringList{QStringLiteral("13.0.7")}) << f.name;
    }
}

// The folder name promises revision 8, but the content is 13.0.7 or 13.0.6. The refusal therefore
// has to rest on the version the release itself carries, not on the name in the call.
TEST(Vendrake, GleicheUndAeltereVersionWerdenNichtEingesetzt) {
    for (int revision : {7, 6}) {
        Installation inst;
        inst.release(13, 0, 7);
        inst.aktuell(QStringLiteral("TaldrinV13R7"));
        // a release folder of another name holding that version
        inst.release(13, 0, revision);
        const QString quelle = inst.pfad(QStringLiteral("TaldrinV13R%1").arg(revision));
        if (revision == 7) {
            // the same version under a new name: copy the tree
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), inst.pfad(QStringLiteral("TaldrinV13R7")),
                                                      inst.pfad(QStringLiteral("TaldrinV13R8"))});
        } else {
            QDir().rename(quelle, inst.pfad(QStringLiteral("TaldrinV13R8")));
        }
        const QString vorher = inst.zustand({QStringLiteral("TaldrinV13R8")});
        const Lauf l = vendrakeLauf(inst, kAufruf);
        ASSERT_EQ(l.meldungen.size(), 1) << l.alles().toStdString();
        EXPECT_TRUE(l.meldungen[0].contains(QStringLiteral("ist nicht neuer als die installierte Version 13.0.7")))
            << l.alles().toStdString();
        EXPECT_EQ(inst.zustand({QStringLiteral("TaldrinV13R8")}), vorher);
        EXPECT_EQ(inst.gestartet(), QStringList{QStringLiteral("13.0.7")});
    }
}

TEST(Vendrake, LaufendeStationUndWartemodus) {
    Installation inst;
    inst.release(13, 0, 6);
    inst.release(13, 0, 7);
    inst.release(13, 0, 8);
    inst.aktuell(QStringLiteral("TaldrinV13R7"));
    const std::string programm = inst.pfad(QStringLiteral("TaldrinV13R7/bin/Taldrin")).toStdString();
    const std::string aelter = inst.pfad(QStringLiteral("TaldrinV13R6/bin/Taldrin")).toStdString();
    // Makes the body of a child process that takes the lock on datei, reports whether it got it
    // and then waits for word from the test. The path is captured by value, so the body does not
    // depend on the caller's string.
    auto halten = [](const std::string& datei) {
        return [datei](const Kindprozess::Kanal& k) {
            // Lives until the body returns, so the lock is held for the whole of warten().
            prozess::Programmsperre sperre(QString::fromStdString(datei));
            k.melden(sperre.gehalten() ? "bereit" : "fehler");
            k.warten();
        };
    };
    {
        // "Ja" asks again while it runs, "Nein" touches nothing and starts the program
        Kindprozess station(halten(programm));
        // Without waiting for "bereit" Vendrake could look before the lock is taken and would then
        // ask nothing.
        ASSERT_EQ(station.hoeren(), "bereit");
        const QString vorher = inst.zustand();
        // 6 is "Ja" and 7 is "Nein". The station never lets go here, so the first answer leads to
        // a second question: two messages.
        const Lauf l = vendrakeLauf(inst, kAufruf, {QStringLiteral("6"), QStringLiteral("7")});
        ASSERT_EQ(l.meldungen.size(), 2) << l.alles().toStdString();
        EXPECT_TRUE(l.meldungen[0].contains(
            QStringLiteral("Die Programmdatei Taldrin ist noch aktiviert. Möchten Sie auf das Programmende warten?")));
        EXPECT_EQ(inst.zustand(), vorher);
        EXPECT_EQ(inst.gestartet(), QStringList{QStringLiteral("13.0.7")});
        station.sagen("ende");
        station.beenden();
    }
    // The script appends its version, so the 13.0.7 of the first part would otherwise stand before
    // the expected 13.0.8.
    QFile::remove(inst.pfad(QStringLiteral("gestartet.txt")));
    {
        // the lock given up within the pause: no question; the older
        // release whose lock a child holds is kept
        Kindprozess station(halten(programm));
        Kindprozess alt(halten(aelter));
        ASSERT_EQ(station.hoeren(), "bereit");
        ASSERT_EQ(alt.hoeren(), "bereit");
        QElapsedTimer uhr;
        uhr.start();
        // vendrakeLauf blocks this thread, so a second one frees the lock after 300 ms, well
        // within the pause of 2000 ms. No ASSERT may stand between here and join(), since leaving
        // with a joinable thread ends the program.
        std::thread t([&] { QThread::msleep(300); station.sagen("ende"); });
        const Lauf l = vendrakeLauf(inst, kAufruf, {}, 2000);
        t.join();
        // The pause is served in full, even though the lock was free long before.
        EXPECT_GE(uhr.elapsed(), 2000);
        EXPECT_TRUE(l.meldungen.isEmpty()) << l.alles().toStdString();
        EXPECT_EQ(inst.aktuellesZiel(), inst.pfad(QStringLiteral("TaldrinV13R8")));
        EXPECT_TRUE(QFileInfo::exists(inst.pfad(QStringLiteral("TaldrinV13R6")))) << "von einer Station belegt";
        EXPECT_EQ(inst.gestartet(), QStringList{QStringLiteral("13.0.8")});
        station.beenden();
        // Told to end only now, so that the lock on 13.0.6 lasted through the clean-up.
        alt.sagen("ende");
        alt.beenden();
    }
}

TEST(Vendrake, WartemodusWartetAufDenProzessUndStartetNicht) {
    Installation inst;
    inst.release(13, 0, 7);
    inst.release(13, 0, 8);
    inst.aktuell(QStringLiteral("TaldrinV13R7"));
    QProcess schlaefer;
    schlaefer.start(QStringLiteral("sleep"), {QStringLiteral("1")});
    ASSERT_TRUE(schlaefer.waitForStarted());
    QElapsedTimer uhr;
    uhr.start();
    // /Warten: takes the number of the process whose end is awaited, here a sleep of one second.
    const Lauf l = vendrakeLauf(inst, kAufruf + QStringLiteral(" /Warten:") + QString::number(schlaefer.processId()));
    // The clock starts a little after the sleep does, so slightly less than 1000 ms can be left.
    EXPECT_GE(uhr.elapsed(), 900);
    EXPECT_TRUE(l.meldungen.isEmpty()) << l.alles().toStdString();
    EXPECT_EQ(inst.aktuellesZiel(), inst.pfad(QStringLiteral("TaldrinV13R8")));
    // Unlike the plain call, the switch is made but the program is not started.
    EXPECT_TRUE(inst.gestartet(500).isEmpty());
    schlaefer.waitForFinished();
}
