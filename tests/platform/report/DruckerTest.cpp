/*
 * Checks the way from a list to a printer: the printed text against the preview, errors for an
 * unknown printer or a missing fax queue, and the settings file kept beside each project. The last
 * test prints through a real CUPS server started in a temporary folder. It launches this same
 * program a second time, so that the child finds that server's address in its environment from the
 * start; the child prints its results as text, and the parent checks them together with the files
 * the queue wrote. Target 1 stands for the printer, 2 for the preview and 16 for the fax.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <signal.h>

#include "Laufhilfen.h"
#include "platform/report/Dialogskript.h"
#include "platform/report/Druckerausgabe.h"
#include "platform/report/ReportJob.h"
#include "platform/report/VorschauSpeicher.h"

using namespace report;
using namespace druckhilfen;
using namespace laufhilfen;

namespace {

class Drucker : public Druckjob {
protected:
    void SetUp() override {
        // Set before the job is opened, so that standard paths already lead to Qt's test locations
        // and the user's own settings stay untouched.
        QStandardPaths::setTestModeEnabled(true);
        Druckjob::SetUp();
        projekt = speichern(dir.filePath(U("Kontenliste.LST")), kontenliste());
    }
    void TearDown() override {
        // The print file is set without naming a job, so it would otherwise still apply to the
        // next test in this process.
        DruckdateiSetzen(QString());
        Druckjob::TearDown();
    }
    QString projekt;
};

// The words of each page, without the layout's spacing.
std::vector<QStringList> woerter(const QStringList& seiten) {
    std::vector<QStringList> r;
    // Pages stay separate, so a word that slips to another page still counts as a difference.
    for (const QString& s : seiten) r.push_back(s.split(QRegularExpression(U("\\s+")), Qt::SkipEmptyParts));
    return r;
}

QString schreibeDatei(const QString& datei, const QByteArray& inhalt) {
    QFile f(datei);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    return datei;
}

}  // namespace

TEST_F(Drucker, DruckInEineDateiZeigtDenTextDerSeitenansicht) {
    // The preview run comes first and its pages are turned into a PDF at once. Both outputs then
    // pass through the same text extraction and can be compared.
    ASSERT_EQ(liste(job, projekt, 40, [&] { DruckoptionSetzen(job, DruckoptionZiel, 2); }), 0);
    const QString vorschau = dir.filePath(U("vorschau.pdf"));
    {
        PdfAusgabe pdf(vorschau);
        auto s = Vorschauspeicher(job);
        QString f;
        Seite seite;
        for (int i = 0; i < s->anzahl(); ++i) ASSERT_TRUE(s->lesen(i, seite) && pdf.seite(seite, f));
        ASSERT_TRUE(pdf.beenden(f));
    }
    const QString gedruckt = dir.filePath(U("drucker.pdf"));
    // Sends the printer's output into a file, so the test needs no printer on the machine.
    DruckdateiSetzen(gedruckt);
    ASSERT_EQ(liste(job, projekt, 40, [&] { DruckoptionSetzen(job, DruckoptionZiel, 1); }), 0) << LetzterFehler(job).toStdString();
    const QStringList seiten = pdfSeiten(gedruckt);
    ASSERT_EQ(seiten.size(), 3);
    EXPECT_EQ(woerter(seiten), woerter(pdfSeiten(vorschau)));
    EXPECT_TRUE(seiten[2].contains(U("Konto 40")));
}

TEST_F(Drucker, UnbekannterDruckerGibtMinus11) {
    EXPECT_EQ(liste(job, projekt, 5,
                    [&] {
                        // A reference to the job's own choice: changes made here apply to the run
                        // in progress. The flag marks the name as picked by the user.
                        Druckwahl& w = DruckwahlDesJobs(job);
                        w.drucker = U("Gibt-es-nicht");
                        w.druckerGewaehlt = true;
                        DruckoptionSetzen(job, DruckoptionZiel, 1);
                    }),
              DruckDruckerfehler);
    EXPECT_TRUE(LetzterFehler(job).contains(U("Gibt-es-nicht"))) << LetzterFehler(job).toStdString();
}

TEST_F(Drucker, FaxOhneGewaehlteWarteschlangeGibtMinus11) {
    Dialogskript skript;  // no step: "Faxausgabe" is cancelled, or there is no queue at all
    EXPECT_EQ(liste(job, projekt, 5, [&] { DruckoptionSetzen(job, DruckoptionZiel, 16); }), DruckDruckerfehler);
    EXPECT_TRUE(LetzterFehler(job).contains(U("Faxwarteschlange"))) << LetzterFehler(job).toStdString();
}

TEST_F(Drucker, BegleitdateiHinUndZurueckZuruecksetzenUndDefekt) {
    struct Fall {
        const char* projekt;
        const char* begleiter;
    };
    // The last letter of the extension becomes a P in the same case, so LST gives LSP and crd
    // gives crp; the folder and the base name stay.
    for (const Fall f : {Fall{"a/Konten.LST", "a/Konten.LSP"}, Fall{"Karte.crd", "Karte.crp"}, Fall{"E.LBL", "E.LBP"}})
        EXPECT_EQ(Begleitdatei(U(f.projekt)), U(f.begleiter));

    const Druckereinstellung e{U("Buero"), U("A5"), true};
    QString fehler;
    ASSERT_TRUE(DruckereinstellungSchreiben(projekt, e, fehler)) << fehler.toStdString();
    Druckereinstellung gelesen;
    ASSERT_TRUE(DruckereinstellungLesen(projekt, gelesen));
    EXPECT_EQ(gelesen, e);
    EXPECT_EQ(DruckerDesJobs(job), QString());  // no run yet: the job knows no project
    ASSERT_EQ(DruckBeginnen(job, 2, projekt, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    EXPECT_EQ(DruckerDesJobs(job), U("Buero"));
    // The run goes on while its settings file disappears. The next query has to notice this and
    // fall back to the system's default printer, so the name can't be remembered from the start.
    DruckereinstellungLoeschen(projekt);
    EXPECT_FALSE(QFile::exists(Begleitdatei(projekt)));
    EXPECT_EQ(DruckerDesJobs(job), QPrinterInfo::defaultPrinterName());

    // Three kinds of damage: JSON that breaks off, valid JSON that is no object, and an object
    // with a foreign format name.
    for (const QByteArray& kaputt : {QByteArray("{\"Format\": \"Taldrin-Druckereinstellung\", \"Drucker\": "),
                                      QByteArray("[1,2]"), QByteArray("{\"Format\": \"anders\", \"Drucker\": \"X\"}")}) {
        SCOPED_TRACE(kaputt.toStdString());
        schreibeDatei(Begleitdatei(projekt), kaputt);
        // The query itself puts the damaged file aside under the added ending .defekt and keeps
        // its content. From the second round on such a file already exists and has to be replaced,
        // which a plain QFile::rename would refuse.
        EXPECT_EQ(DruckerDesJobs(job), QPrinterInfo::defaultPrinterName());
        EXPECT_FALSE(QFile::exists(Begleitdatei(projekt)));
        QFile defekt(Begleitdatei(projekt) + U(".defekt"));
        ASSERT_TRUE(defekt.open(QIODevice::ReadOnly));
        EXPECT_EQ(defekt.readAll(), kaputt);
    }
    DruckBeenden(job, 0);
}

// The child's part of the CUPS test: with CUPS_SERVER set before anything
// asked the print system, a three-page list in two copies.
TEST(DruckerKind, DreiSeitenZweiKopien) {
    // The variable is both the switch and the path of the project to print. In a normal run of all
    // tests it is missing and this one is skipped.
    if (!qEnvironmentVariableIsSet("TALDRIN_DRUCKER_KIND")) GTEST_SKIP() << "nur als zweiter Prozess";
    testApp();
    QStandardPaths::setTestModeEnabled(true);
    const int32_t job = JobOeffnen(0);
    // Stays at -1 if the callback never runs, which the parent would see in the output line.
    int64_t imDrucker = -1;
    const int32_t e = liste(job, QString::fromLocal8Bit(qgetenv("TALDRIN_DRUCKER_KIND")), 40, [&] {
        Druckwahl& w = DruckwahlDesJobs(job);
        w.drucker = U("Taldrin-Test");
        w.druckerGewaehlt = true;
        DruckoptionSetzen(job, DruckoptionZiel, 1);
        DruckoptionSetzen(job, DruckoptionKopien, 2);
        // Read after printer and copies are set, as the answer depends on whether the chosen
        // printer makes the copies itself.
        imDrucker = DruckoptionLesen(job, DruckoptionKopienImDrucker);
    });
    // The parent process searches for this exact text, so its wording has to change in both
    // places.
    std::printf("ERGEBNIS=%d KOPIEN_IM_DRUCKER=%lld %s\n", e, static_cast<long long>(imDrucker),
                LetzterFehler(job).toLocal8Bit().constData());
    // The fax goes the same way, on the queue picked in "Faxausgabe".
    Dialogskript skript;
    QStringList warteschlangen;
    // Plays the user in the fax dialog: notes the queues on offer and accepts with the one already
    // selected.
    skript.schritt([&](QDialog& d) {
        auto* l = d.findChild<QListWidget*>(U("Warteschlangen"));
        for (int i = 0; i < l->count(); ++i) warteschlangen << l->item(i)->text();
        return int(QDialog::Accepted);
    });
    const int32_t fax = liste(job, QString::fromLocal8Bit(qgetenv("TALDRIN_DRUCKER_KIND")), 2,
                              [&] { DruckoptionSetzen(job, DruckoptionZiel, 16); });
    std::printf("FAX=%d %s\n", fax, warteschlangen.join(U(",")).toLocal8Bit().constData());
    JobSchliessen(job);
}

// A print system of the test's own: cupsd on a socket in a temporary folder
// with a queue whose backend writes each job into a file there.
class EigenesCups {
public:
    explicit EigenesCups(const QString& ordner) : m_ordner(ordner) {}
    ~EigenesCups() {
        if (m_cupsd.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_cupsd.processId()), SIGTERM);
            if (!m_cupsd.waitForFinished(10000)) m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    QString socket() const { return m_ordner + U("/cups.sock"); }
    QString ausgabe() const { return m_ordner + U("/aus"); }

    bool starten(QString& fehler) {
        QDir d(m_ordner);
        for (const char* u : {"spool", "cache", "state", "log", "bin/backend"}) d.mkpath(U(u));
        d.mkpath(U("aus"));
        // Open to all users, since CUPS may run a backend under another account than the one that
        // made the folder.
        QFile::setPermissions(ausgabe(), QFileDevice::Permissions(0x7777));
        // ServerBin points into the temporary folder, so the system's filters and helpers are
        // linked in. The backend folder is not linked and thus offers just the one written below.
        for (const char* u : {"filter", "daemon", "cgi-bin", "notifier", "driver", "monitor"})
            QFile::link(U("/usr/lib/cups/") + U(u), m_ordner + U("/bin/") + U(u));
        const QString backend = m_ordner + U("/bin/backend/datei");
        // Without arguments a CUPS backend lists its devices; with them it gets the job number as
        // $1, the copies as $4 and perhaps a file as $6, else the data on standard input. The data
        // goes to a .tmp file and is renamed last, so a visible .prn is complete and its .kopien
        // file already there.
        schreibeDatei(backend, "#!/bin/sh\n"
                               "if [ $# -eq 0 ]; then echo 'file datei \"Taldrin\" \"Datei\"'; exit 0; fi\n"
                               "ziel=\"${DEVICE_URI#datei:}\"\n"
                               "if [ -n \"$6\" ]; then cat \"$6\" > \"$ziel/job-$1.tmp\"; else cat > \"$ziel/job-$1.tmp\"; fi\n"
                               "echo \"$4\" > \"$ziel/job-$1.kopien\"\n"
                               "mv \"$ziel/job-$1.tmp\" \"$ziel/job-$1.prn\"\n");
        // CUPS turns down programs that others could write to, and runs a backend with owner
        // rights alone under the daemon's own user.
        QFile::setPermissions(backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Listens on the socket only, so it doesn't clash with a print server already running. The
        // policy asks for no login, which lets lpadmin create the queue without a password.
        schreibeDatei(m_ordner + U("/cupsd.conf"),
                      (U("Listen ") + socket() +
                       U("\nLogLevel info\nWebInterface No\nBrowsing No\n<Location />\n  Order allow,deny\n  Allow all\n"
                         "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"))
                          .toLocal8Bit());
        schreibeDatei(m_ordner + U("/cups-files.conf"),
                      (U("FileDevice Yes\nServerRoot ") + m_ordner + U("\nServerBin ") + m_ordner + U("/bin\nRequestRoot ") +
                       m_ordner + U("/spool\nTempDir ") + m_ordner + U("/spool\nCacheDir ") + m_ordner + U("/cache\nStateDir ") +
                       m_ordner + U("/state\nErrorLog ") + m_ordner + U("/log/error_log\nAccessLog ") + m_ordner +
                       U("/log/access_log\nPageLog ") + m_ordner + U("/log/page_log\n"))
                          .toLocal8Bit());
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(U("/usr/sbin/cupsd"), {U("-f"), U("-c"), m_ordner + U("/cupsd.conf"), U("-s"), m_ordner + U("/cups-files.conf")});
        if (!m_cupsd.waitForStarted(10000)) return (fehler = U("cupsd startet nicht")), false;
        QElapsedTimer uhr;
        uhr.start();
        while (!QFile::exists(socket()) && uhr.elapsed() < 10000 && m_cupsd.state() == QProcess::Running) QThread::msleep(50);
        if (!QFile::exists(socket())) {
            fehler = U("cupsd lauscht nicht: ") + QString::fromLocal8Bit(m_cupsd.readAll()) + protokoll();
            return false;
        }
        // After -p, the option -E enables the queue and lets it accept jobs; placed before it, the
        // same letter would ask for encryption. No driver is given, and the warning newer versions
        // print about that is let through below.
        const QString antwort = werkzeug(U("/usr/sbin/lpadmin"), {U("-h"), socket(), U("-p"), U("Taldrin-Test"), U("-E"), U("-v"),
                                                                  U("datei:") + ausgabe()});
        if (!antwort.trimmed().isEmpty() && !antwort.contains(U("deprecated"))) {
            fehler = U("lpadmin: ") + antwort;
            return false;
        }
        return true;
    }
    QString protokoll() const {
        QFile f(m_ordner + U("/log/error_log"));
        // The end of the log is enough for a failure message; without a log file the text is
        // empty.
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(3000)) : QString();
    }

private:
    QString m_ordner;
    QProcess m_cupsd;
};

TEST_F(Drucker, EchteCupsWarteschlangeDreiSeitenZweiKopien) {
    if (QStandardPaths::findExecutable(U("cupsd"), {U("/usr/sbin"), U("/usr/local/sbin")}).isEmpty())
        GTEST_SKIP() << "cupsd fehlt (Paket cups-daemon)";
    QTemporaryDir cupsOrdner(U("/tmp/taldrin-cups-XXXXXX"));  // short: a socket path has a limit
    ASSERT_TRUE(cupsOrdner.isValid());
    EigenesCups cups(cupsOrdner.path());
    QString fehler;
    ASSERT_TRUE(cups.starten(fehler)) << fehler.toStdString();

    QProcess kind;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(U("TALDRIN_DRUCKER_KIND"), projekt);
    env.insert(U("CUPS_SERVER"), cups.socket());
    env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
    env.insert(U("ASAN_OPTIONS"), U("detect_leaks=0"));
    kind.setProcessEnvironment(env);
    kind.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this test program again with just the child's test, in the environment built above.
    kind.start(QCoreApplication::applicationFilePath(), {U("--gtest_filter=DruckerKind.DreiSeitenZweiKopien")});
    ASSERT_TRUE(kind.waitForFinished(120000));
    const QString ausgabe = QString::fromLocal8Bit(kind.readAll());
    EXPECT_TRUE(ausgabe.contains(U("ERGEBNIS=0 KOPIEN_IM_DRUCKER=1"))) << ausgabe.toStdString();
    EXPECT_TRUE(ausgabe.contains(U("FAX=0 Taldrin-Test"))) << ausgabe.toStdString();

    QStringList jobs;
    QElapsedTimer uhr;
    uhr.start();
    // The child is done once CUPS has accepted the jobs, while the backend writes them later.
    // Hence the wait for both finished files, 30 seconds at most.
    while (uhr.elapsed() < 30000 && jobs.size() < 2) {
        jobs = QDir(cups.ausgabe()).entryList({U("job-*.prn")}, QDir::Files, QDir::Name);
        QThread::msleep(100);
    }
    ASSERT_EQ(jobs.size(), 2) << cups.protokoll().toStdString();
    // Sorted by name, the list is job 1 and the fax job 2, as the child printed them in that order
    // on a fresh server.
    const QString job = cups.ausgabe() + U("/") + jobs[0];
    EXPECT_EQ(pdfSeiten(cups.ausgabe() + U("/") + jobs[1]).size(), 1);
    const QStringList seiten = pdfSeiten(job);
    ASSERT_EQ(seiten.size(), 3) << cups.protokoll().toStdString();
    EXPECT_TRUE(seiten[0].contains(U("Kontenliste – Seite 1")));
    EXPECT_TRUE(seiten[2].contains(U("Konto 40")));
    QFile kopien(QString(job).replace(U(".prn"), U(".kopien")));
    ASSERT_TRUE(kopien.open(QIODevice::ReadOnly));
    // Three pages and a count of 2 show that the copies were left to the print system; repeated by
    // the program, they would make six pages.
    EXPECT_EQ(kopien.readAll().trimmed(), QByteArray("2"));
}
