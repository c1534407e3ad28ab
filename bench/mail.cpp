// A 10 MB attachment to a local SMTP server, sent from the user-interface
// thread: the time of the whole send and the longest pause of the event loop.

#include "platform/mail/Mail.h"
#include "common/SmtpTestserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// Sends one mail again and again and watches how long the user interface would stand still
// meanwhile. A timer on the sending thread ticks every 5 ms whenever the event loop gets to run,
// and the longest gap between ticks is the pause reported. The application object must exist
// before any of this, and its argc and argv are static because QApplication keeps referring to
// them. The platform is set to offscreen before it is built, since it is read at construction.
QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_mail";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void BM_Anhang10MB(benchmark::State& state) {
    App();
    QTemporaryDir dir;
    const QString datei = dir.filePath("Export.pdf");
    {
        // The inner block closes the file, and so flushes it, before the first send reads it.
        QFile f(datei);
        f.open(QIODevice::WriteOnly);
        // 10 << 20 is 10485760 bytes. The loop then fills them with varying values, so the
        // attachment is not one repeated byte.
        QByteArray b(10 << 20, '\0');
        for (qsizetype i = 0; i < b.size(); ++i) b[i] = char((i * 2654435761u) >> 13);
        f.write(b);
    }
    testmail::SmtpTestserver server;
    // Must come before the settings are written, so that they land in the temporary directory. The
    // empty name at the end takes this setting back, since the directory disappears with this
    // function.
    mail::MailIniDateiSetzen(dir.filePath("mail.ini"));
    mail::MailEinstellungen e;
    e.Server = "127.0.0.1";
    e.Port = server.port();
    e.Sicherheit = mail::MailSicherheit::Keine;
    e.AbsenderAdresse = "buero@example.org";
    mail::MailEinstellungenSchreiben(e);
    qint64 laengstePause = 0;
    for (auto _ : state) {
        QElapsedTimer seitTick;
        seitTick.start();
        QTimer uhr;
        // restart returns the milliseconds since the last tick and starts counting again. With a
        // free event loop the gap stays near the 5 ms interval, so a value of about 5 means no
        // noticeable pause.
        QObject::connect(&uhr, &QTimer::timeout, [&] {
            laengstePause = std::max(laengstePause, seitTick.restart());
        });
        uhr.start(5);
        const mail::MailErgebnis r =
            mail::ExportMailSenden(datei, "kunde@example.org", {}, "Reportausgabe", "Reportausgabe", false, nullptr);
        uhr.stop();
        // Adds the stretch from the last tick to the end of the send. Without it, a send that
        // never let the event loop run would report a pause of 0.
        laengstePause = std::max(laengstePause, seitTick.elapsed());
        if (!r.ok()) state.SkipWithError(r.Beschreibung.toStdString().c_str());
    }
    state.counters["ui_pause_ms"] = double(laengstePause);
    mail::MailIniDateiSetzen({});
}
BENCHMARK(BM_Anhang10MB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
