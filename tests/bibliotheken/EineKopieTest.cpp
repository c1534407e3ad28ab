// The program and the libraries beside it share one platform: one engine,
// one window list, one answer script for message boxes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include "platform/ui/MsgBox.h"
#include "tests/common/Testanwendung.h"

namespace {

const char* const dateien[] = {TALDRIN_PROGRAMM, TALDRIN_PLESSOR, TALDRIN_CORVEXA, TALDRIN_ULMARIT};

QString ausgabe(const QString& programm, const QStringList& argumente) {
    QProcess p;
    p.start(programm, argumente);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<%1 gescheitert>").arg(programm);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Where the test's own copy of the platform comes from.
QString eigenePlattform() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ui::ProgrammTitel), &info) || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

}  // namespace

TEST(EineKopie, JedeDateiLaedtDieselbePlattformbibliothek) {
    const QString eigene = eigenePlattform();
    ASSERT_TRUE(eigene.endsWith(QStringLiteral("/libtaldrin_platform.so"))) << eigene.toStdString();
    static const QRegularExpression zeile(QStringLiteral("^\\s*(\\S*taldrin\\S*)\\s+=>\\s+(\\S+)"),
                                          QRegularExpression::MultilineOption);
    for (const char* datei : dateien) {
        const QString liste = ausgabe(QStringLiteral("ldd"), {QString::fromUtf8(datei)});
        QStringList gefunden;
        for (auto it = zeile.globalMatch(liste); it.hasNext();) {
            const auto m = it.next();
            gefunden << m.captured(1);
            EXPECT_EQ(QFileInfo(m.captured(2)).canonicalFilePath(), eigene) << datei;
        }
        EXPECT_EQ(gefunden, QStringList{QStringLiteral("libtaldrin_platform.so")}) << datei << "\n"
                                                                                    << liste.toStdString();
        // and no copy of its own: the library defines no platform symbol
        if (QString::fromUtf8(datei).endsWith(QStringLiteral(".so"))) {
            const QString symbole = ausgabe(QStringLiteral("nm"), {"-D", "-C", "--defined-only", QString::fromUtf8(datei)});
            EXPECT_FALSE(symbole.contains(QStringLiteral("ui::MsgBox"))) << datei;
            EXPECT_FALSE(symbole.contains(QStringLiteral("dao::DBEngine"))) << datei;
        }
    }
}

TEST(EineKopie, AntwortskriptDesProgrammsBeantwortetCorvexasMeldung) {
    testApp();
    void* corvexa = dlopen(TALDRIN_CORVEXA, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(corvexa, nullptr) << dlerror();
    using Meldung = int (*)(const char16_t*, int);
    auto meldung = reinterpret_cast<Meldung>(dlsym(corvexa, "CorvexaMeldung"));
    ASSERT_NE(meldung, nullptr);

    // A second copy of the platform would not see the script and show the
    // box for real: close it rather than wait.
    QTimer::singleShot(3000, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    ui::ProgrammTitelSetzen(QStringLiteral("Taldrin Probe"));
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbNo);
    EXPECT_EQ(meldung(u"Daten sichern?", ui::vbYesNo + ui::vbQuestion), ui::vbNo);
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0].prompt, QStringLiteral("Daten sichern?"));
    EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Taldrin Probe"));
    EXPECT_EQ(skript.offeneAntworten(), 0);
    dlclose(corvexa);
}
