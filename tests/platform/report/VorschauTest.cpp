/*
 * Runs print jobs into the preview and checks what the user then gets: the window, its PDF and
 * mail output, and the page store on disk. A run fills the job's page store, and VorschauZeigen
 * then opens the window over it. Checks on that window sit in steps queued in a Dialogskript
 * beforehand, because the call comes back after the dialog has been answered. Page counts follow
 * from the list's layout, where 18 rows fill a page. The last two tests work as a pair: one starts
 * the other as a second process to leave a store behind.
 */
#include <gtest/gtest.h>

#include <QScrollArea>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>

#include "common/Bildabweichung.h"
#include "Laufhilfen.h"
#include "platform/mail/Dialoghilfen.h"
#include "platform/mail/Mail.h"
#include "common/SmtpTestserver.h"
#include "platform/report/Dialogskript.h"
#include "platform/report/Fortschritt.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Vorschau.h"
#include "platform/report/VorschauSpeicher.h"
#include "platform/ui/MsgBox.h"

using namespace report;
using namespace druckhilfen;
using namespace laufhilfen;

namespace {

// The tests share one open job and one saved list project. projekt holds the project's path, which
// both the run and VorschauZeigen take.
class Vorschau : public Druckjob {
protected:
    void SetUp() override {
        // Test mode comes before the base set-up so that standard locations asked for from there
        // on are Qt's test folders and not the user's own. The project is saved last because it
        // needs dir.
        QStandardPaths::setTestModeEnabled(true);
        Druckjob::SetUp();
        projekt = speichern(dir.filePath(U("Kontenliste.LST")), kontenliste());
    }
    int32_t vorschauLauf(int zeilen) {
        // The target is set in the callback handed to liste, not before the call. The result is
        // passed on unchanged, and the tests take 0 as success. With 18 rows to a page, 40 rows
        // give 18 + 18 + 4, that is three pages.
        return liste(job, projekt, zeilen, [&] { DruckoptionSetzen(job, DruckoptionZiel, 2); });
    }
    QString projekt;
};

// The two literals are joined by the compiler, so TALDRIN_SOURCE_DIR has to be a macro that
// expands to a string literal.
QString bildpfad() { return QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/report_vorschau.png"); }

}  // namespace

TEST_F(Vorschau, ErsteSeiteWieImBildBlaetternUndZoomen) {
    // Set before the run; the window must later report option 24 as its mail recipient and option
    // 27 as its subject.
    OptionstextSetzen(job, 24, U("buchhaltung@example.de"));
    OptionstextSetzen(job, 27, U("Kontenliste"));
    ASSERT_EQ(vorschauLauf(40), 0) << LetzterFehler(job).toStdString();
    ASSERT_TRUE(Vorschauspeicher(job));
    EXPECT_EQ(Vorschauspeicher(job)->anzahl(), 3);

    Dialogskript skript;
    // Set inside the step and checked at the end. Without it a dialog that never opened would skip
    // every expectation in the step and the test would still pass.
    bool gelaufen = false;
    skript.schritt([&](QDialog& d) {
        // The cast is to a reference, so a dialog of another type throws std::bad_cast instead of
        // going on with a null pointer.
        auto& f = dynamic_cast<Seitenansicht&>(d);
        gelaufen = true;
        EXPECT_EQ(f.windowTitle(), U("Seitenansicht"));
        EXPECT_EQ(f.seiten(), 3);
        EXPECT_EQ(f.mailEmpfaenger(), U("buchhaltung@example.de"));
        EXPECT_EQ(f.mailBetreff(), U("Kontenliste"));
        EXPECT_TRUE(f.aktion(U("Mail"))->isEnabled());
        EXPECT_FALSE(f.aktion(U("Vorige"))->isEnabled());
        // The grabbed picture depends on window size and zoom, so both are fixed before it is
        // compared with the stored one.
        f.resize(900, 900);
        f.show();
        f.zoomSetzen(Seitenansicht::Zoom::GanzeSeite);
        const QImage bild = f.grab().toImage();
        // With the variable set, the new picture replaces the reference before that is loaded two
        // lines down, so such a run compares the picture with itself. Use it to renew the
        // reference after an intended change.
        if (qEnvironmentVariableIsSet("TALDRIN_BILD_SPEICHERN")) bild.save(bildpfad());
        const QImage referenz(bildpfad());
        EXPECT_FALSE(referenz.isNull()) << "Referenzbild fehlt: " << bildpfad().toStdString();
        // A small deviation is allowed instead of asking for equal pixels.
        EXPECT_LT(Bildabweichung(bild, referenz), 0.01);

        f.aktion(U("Naechste"))->trigger();
        // seite() counts from zero, so the second of three pages is 1 and the last is 2.
        EXPECT_EQ(f.seite(), 1);
        f.aktion(U("Letzte"))->trigger();
        EXPECT_EQ(f.seite(), 2);
        EXPECT_FALSE(f.aktion(U("Naechste"))->isEnabled());
        // The number field counts from one as the user sees it: entering 2 leads to seite() 1.
        f.findChild<QSpinBox*>(U("Seitennummer"))->setValue(2);
        EXPECT_EQ(f.seite(), 1);
        f.aktion(U("Erste"))->trigger();
        EXPECT_EQ(f.seite(), 0);

        // 100 %: the page at the screen's resolution; the whole page fits the window.
        f.findChild<QComboBox*>(U("Zoom"))->setCurrentIndex(2);
        EXPECT_EQ(f.zoom(), Seitenansicht::Zoom::Hundert);
        // The page is 210 mm wide and an inch has 25.4 mm. At 96 dpi that makes 210 * 96 / 25.4 =
        // 793.7 pixels, and two pixels of rounding are accepted.
        EXPECT_NEAR(f.bild().width(), 210 * f.logicalDpiX() / 25.4, 2);
        // The width-fitted page is measured first as the yardstick: in this square window a whole
        // upright page is limited by its height and must come out narrower.
        f.zoomSetzen(Seitenansicht::Zoom::Seitenbreite);
        const int breite = f.bild().width();
        f.zoomSetzen(Seitenansicht::Zoom::GanzeSeite);
        EXPECT_LT(f.bild().width(), breite);
        EXPECT_LE(f.bild().height(), f.findChild<QWidget*>(U("Seitenflaeche"))->height());
        return int(QDialog::Accepted);
    });
    VorschauZeigen(job, projekt, QString(), nullptr);
    EXPECT_TRUE(gelaufen);
    // Once VorschauZeigen has returned, the job must no longer hand out a window.
    EXPECT_FALSE(Vorschaufenster(job));
}

// Opened as it opens (its default size, "Ganze Seite" preset): the whole
// page fills the page area, not a thumbnail of the size before showing.
TEST_F(Vorschau, GanzeSeiteFuelltDieFlaecheBeimOeffnen) {
    ASSERT_EQ(vorschauLauf(5), 0) << LetzterFehler(job).toStdString();
    Dialogskript skript;
    bool gelaufen = false;
    skript.schritt([&](QDialog& d) {
        auto& f = dynamic_cast<Seitenansicht&>(d);
        gelaufen = true;
        f.show();
        // Showing and resizing leave layout work in the event queue, so sizes are read after it
        // has been handled.
        QApplication::processEvents();
        EXPECT_EQ(f.zoom(), Seitenansicht::Zoom::GanzeSeite);
        // The page is expected to fill the viewport less 16 pixels in each direction.
        const QSize platz = f.findChild<QScrollArea*>(U("Seitenflaeche"))->viewport()->size() - QSize(16, 16);
        const QSize bild = f.bild().size();
        EXPECT_LE(bild.width(), platz.width());
        EXPECT_LE(bild.height(), platz.height());
        // The page keeps its proportions, so one side touching its limit is enough. In a space of
        // 600 x 800 an A4 page becomes about 566 x 800: the height fits and the width stays short.
        EXPECT_TRUE(bild.width() >= platz.width() - 2 || bild.height() >= platz.height() - 2)
            << bild.width() << "x" << bild.height() << " in " << platz.width() << "x" << platz.height();
        // And again after the window was made larger.
        f.resize(f.width() + 200, f.height() + 200);
        QApplication::processEvents();
        // The space is measured anew, as the larger window also has a larger viewport.
        const QSize platz2 = f.findChild<QScrollArea*>(U("Seitenflaeche"))->viewport()->size() - QSize(16, 16);
        EXPECT_TRUE(f.bild().width() >= platz2.width() - 2 || f.bild().height() >= platz2.height() - 2);
        return int(QDialog::Accepted);
    });
    VorschauZeigen(job, projekt, QString(), nullptr);
    EXPECT_TRUE(gelaufen);
}

TEST_F(Vorschau, AlsPdfSpeichernBeginntImDokumentenordner) {
    ASSERT_EQ(vorschauLauf(40), 0);
    const QString pdf = dir.filePath(U("vorschau.pdf"));
    QString ordner;
    Dialogskript skript;
    // The two steps nest. The first runs inside the preview and calls alsPdfSpeichern, which opens
    // the file dialog that the second step answers, so they must be queued in this order.
    skript.schritt([&](QDialog& d) {
        auto& f = dynamic_cast<Seitenansicht&>(d);
        EXPECT_TRUE(f.alsPdfSpeichern());
        return int(QDialog::Accepted);
    });
    skript.schritt([&](QDialog& d) {
        auto& w = dynamic_cast<QFileDialog&>(d);
        // Read before selectFile, since selecting an absolute path can move the dialog to that
        // file's folder and hide where it started.
        ordner = w.directory().absolutePath();
        w.selectFile(pdf);
        return int(QDialog::Accepted);
    });
    VorschauZeigen(job, projekt, QString(), nullptr);
    EXPECT_EQ(ordner, QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
    const QStringList seiten = pdfSeiten(pdf);
    ASSERT_EQ(seiten.size(), 3);
    EXPECT_TRUE(seiten[0].contains(U("Kontenliste – Seite 1")));
    // Row 40 is the last one printed and so belongs on the third page.
    EXPECT_TRUE(seiten[2].contains(U("Konto 40")));
}

// The shown pages as PDF to the job's recipient and subject; a cancel sends
// nothing and says nothing, a failed send says why.
TEST_F(Vorschau, AlsEmailSendenSchicktDieSeitenAlsPdf) {
    testmail::SmtpTestserver server;
    // The ini file and the time limit are set through free functions, not through the job, so both
    // are put back once the dialog is done.
    mail::MailIniDateiSetzen(dir.filePath(U("mail.ini")));
    mail::MailTestZeitlimitSetzen(5);
    // Writes complete mail settings that differ in the port alone. The first call points at the
    // test server, the later one at a port where the sending is expected to fail.
    auto einstellen = [](int port) {
        mail::MailEinstellungen e;
        e.Server = U("127.0.0.1");
        e.Port = port;
        e.Sicherheit = mail::MailSicherheit::Keine;
        e.AbsenderAdresse = U("buero@example.org");
        return mail::MailEinstellungenSchreiben(e);
    };
    ASSERT_TRUE(einstellen(server.port()));
    OptionstextSetzen(job, 24, U("buchhaltung@example.de"));
    OptionstextSetzen(job, 27, U("Kontenliste März"));
    ASSERT_EQ(vorschauLauf(40), 0);
    ui::AntwortSkript antworten;
    Dialogskript skript;
    skript.schritt([&](QDialog& d) {
        auto& f = dynamic_cast<Seitenansicht&>(d);
        EXPECT_TRUE(f.aktion(U("Mail"))->isEnabled());
        // The answer is arranged before alsEmailSenden is called, because that call opens the mail
        // dialog and returns its outcome.
        testmail::DialogBeantworten(U("E-Mail senden"), [](QDialog* m) {
            EXPECT_EQ(m->findChild<QLineEdit*>(U("Empfaenger"))->text(), U("buchhaltung@example.de"));
            EXPECT_EQ(m->findChild<QLineEdit*>(U("Betreff"))->text(), U("Kontenliste März"));
            auto* anlagen = m->findChild<QListWidget*>(U("Anlagen"));
            // The subject says "Kontenliste März" while the attachment is plain Kontenliste.pdf,
            // so the file name does not follow the subject.
            EXPECT_TRUE(anlagen && anlagen->count() == 1 && anlagen->item(0)->text().endsWith(U("/Kontenliste.pdf")));
            testmail::Knopf(m, U("Senden"));
        });
        EXPECT_TRUE(f.alsEmailSenden());
        testmail::DialogBeantworten(U("E-Mail senden"), [](QDialog* m) { testmail::Knopf(m, U("Abbrechen")); });
        EXPECT_FALSE(f.alsEmailSenden());
        // Checked before the failing attempt: up to here one mail was sent and one cancelled, and
        // neither may have raised a message.
        EXPECT_TRUE(antworten.meldungen().empty());
        EXPECT_TRUE(einstellen(testmail::SmtpTestserver::FreierPort()));
        testmail::DialogBeantworten(U("E-Mail senden"), [](QDialog* m) { testmail::Knopf(m, U("Senden")); });
        EXPECT_FALSE(f.alsEmailSenden());
        return int(QDialog::Accepted);
    });
    VorschauZeigen(job, projekt, QString(), nullptr);
    mail::MailIniDateiSetzen({});
    mail::MailTestZeitlimitSetzen(0);

    ASSERT_EQ(antworten.meldungen().size(), 1u);
    EXPECT_TRUE(antworten.meldungen()[0].prompt.startsWith(U("Die E-Mail konnte nicht gesendet werden.")))
        << antworten.meldungen()[0].prompt.toStdString();
    const auto s = server.sitzungen();
    // One session for three attempts: the cancelled mail and the failed one must not have reached
    // this server.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].empfaenger, QStringList({U("buchhaltung@example.de")}));
    // SMTP doubles a dot at the start of a line in transit, so the mail text is restored before it
    // is searched.
    const QByteArray nachricht = testmail::Entstopft(s[0].daten);
    // A header with an umlaut travels as an encoded word, here the Base64 form of the UTF-8 bytes.
    EXPECT_TRUE(nachricht.contains("Subject: =?UTF-8?B?" + U("Kontenliste März").toUtf8().toBase64()));
    const QString pdf = dir.filePath(U("gemailt.pdf"));
    QFile datei(pdf);
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    // The attachment goes through a file because pdfSeiten reads a path. Its text is then checked
    // like that of a directly saved PDF.
    datei.write(testmail::AnhangAusNachricht(nachricht, U("Kontenliste.pdf")));
    datei.close();
    const QStringList seiten = pdfSeiten(pdf);
    ASSERT_EQ(seiten.size(), 3);
    EXPECT_TRUE(seiten[0].contains(U("Kontenliste – Seite 1")));
    EXPECT_TRUE(seiten[2].contains(U("Konto 40")));
}

TEST_F(Vorschau, SeitenspeicherGehtMitLoeschenUndMitDemJob) {
    // Two ways to end a store, each after a fresh run: round 0 deletes the preview and keeps the
    // job, round 1 closes the job.
    for (int art = 0; art < 2; ++art) {
        SCOPED_TRACE(art);
        ASSERT_EQ(vorschauLauf(40), 0);
        // The path is noted now, since afterwards the job has no store left to ask.
        const QString datei = Vorschauspeicher(job)->datei();
        EXPECT_TRUE(QFileInfo::exists(datei));
        EXPECT_TRUE(datei.startsWith(Vorschauordner()));
        if (art == 0) {
            VorschauLoeschen(job, projekt, QString());
        } else {
            JobSchliessen(job);
            // A new job takes the closed one's place, so the check below and the fixture's later
            // use have an open job.
            job = JobOeffnen(0);
        }
        EXPECT_FALSE(QFileInfo::exists(datei));
        EXPECT_FALSE(Vorschauspeicher(job));
    }
}

TEST_F(Vorschau, KomprimierteSeitenLesenSichGleich) {
    ASSERT_EQ(vorschauLauf(200), 0);
    auto offen = Vorschauspeicher(job);
    const qint64 gross = QFileInfo(offen->datei()).size();
    std::vector<Seite> ungepackt(size_t(offen->anzahl()));
    // Pages and file size are taken before the second run on the same job, so the comparison does
    // not need the first file to survive it.
    for (int i = 0; i < offen->anzahl(); ++i) ASSERT_TRUE(offen->lesen(i, ungepackt[size_t(i)]));
    OptionSetzen(job, OptionVorschauKomprimiert, 1);
    ASSERT_EQ(vorschauLauf(200), 0);
    auto gepackt = Vorschauspeicher(job);
    // The packed file has to be less than half as large: 100000 bytes must shrink to below 50000.
    EXPECT_LT(QFileInfo(gepackt->datei()).size() * 2, gross);
    ASSERT_EQ(gepackt->anzahl(), int(ungepackt.size()));
    for (int i = 0; i < gepackt->anzahl(); ++i) {
        Seite s;
        ASSERT_TRUE(gepackt->lesen(i, s));
        // Must stop the test on a mismatch, because the loop below uses one index for both command
        // lists.
        ASSERT_EQ(s.befehle.size(), ungepackt[size_t(i)].befehle.size());
        // Pages are read by an index from zero but carry a number from one.
        EXPECT_EQ(s.nummer, i + 1);
        for (size_t k = 0; k < s.befehle.size(); ++k) EXPECT_EQ(s.befehle[k].text, ungepackt[size_t(i)].befehle[k].text);
    }
}

TEST_F(Vorschau, SofortGeoeffnetWaechstDasFensterMitDemLauf) {
    OptionSetzen(job, OptionVorschauSofort, 1);
    std::vector<int> seiten;
    const int32_t e = liste(job, projekt, 60, [&] { DruckoptionSetzen(job, DruckoptionZiel, 2); }, [&](int i) {
        // Samples the page count at rows 18, 36 and 54, with -1 standing for no window yet.
        if (i % 18 == 0) seiten.push_back(Vorschaufenster(job) ? Vorschaufenster(job)->seiten() : -1);
        return true;
    });
    ASSERT_EQ(e, 0);
    // The first page closes with row 19; from then on the window is there.
    EXPECT_EQ(seiten, (std::vector<int>{-1, 1, 2}));
    ASSERT_TRUE(Vorschaufenster(job));
    EXPECT_TRUE(Vorschaufenster(job)->isVisible());
    // The end of the run closes the last, partly filled page: 60 rows are 18 + 18 + 18 + 6.
    EXPECT_EQ(Vorschaufenster(job)->seiten(), 4);
    Dialogskript skript;
    skript.schritt([](QDialog& d) {
        // The window that was open during the run has to be modal when VorschauZeigen presents it.
        EXPECT_TRUE(d.isModal());
        return int(QDialog::Accepted);
    });
    VorschauZeigen(job, projekt, QString(), nullptr);
    EXPECT_EQ(skript.offeneSchritte(), 0);
    EXPECT_FALSE(Vorschaufenster(job));
}

// The child's part: a preview run whose process dies before it cleans up.
TEST(VorschauKind, LaufOhneAufraeumen) {
    // The variable is both switch and argument: its value is the path of the project to print. In
    // a normal run it is unset and the test is skipped.
    if (!qEnvironmentVariableIsSet("TALDRIN_VORSCHAU_KIND")) GTEST_SKIP() << "nur als zweiter Prozess";
    // There is no fixture here, so the application and the test folders are set up by hand.
    testApp();
    QStandardPaths::setTestModeEnabled(true);
    const int32_t job = JobOeffnen(0);
    const QString datei = QString::fromLocal8Bit(qgetenv("TALDRIN_VORSCHAU_KIND"));
    liste(job, datei, 40, [&] { DruckoptionSetzen(job, DruckoptionZiel, 2); });
    std::printf("SPEICHER=%s\n", Vorschauspeicher(job)->datei().toLocal8Bit().constData());
    // _Exit neither flushes stdio nor runs destructors. The flush gets the path to the parent, and
    // the missing destructors leave the store behind. Code 3 differs from the 0 and 1 of an
    // ordinary test run.
    std::fflush(stdout);
    std::_Exit(3);
}

TEST_F(Vorschau, ResteEinesAbgestuerztenLaufsGehenMitDemNaechstenJob) {
    QProcess kind;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(U("TALDRIN_VORSCHAU_KIND"), projekt);
    env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
    env.insert(U("ASAN_OPTIONS"), U("detect_leaks=0"));
    kind.setProcessEnvironment(env);
    // Starts this same test program again, with a filter that picks the child's test alone.
    kind.start(QCoreApplication::applicationFilePath(), {U("--gtest_filter=VorschauKind.LaufOhneAufraeumen")});
    ASSERT_TRUE(kind.waitForFinished(60000));
    EXPECT_EQ(kind.exitCode(), 3);
    QString speicher;
    // The test framework writes to the same output, so the line is found by its prefix. mid(9)
    // cuts the nine characters of "SPEICHER=", and trimmed() drops a carriage return.
    for (const QString& z : QString::fromLocal8Bit(kind.readAllStandardOutput()).split(u'\n'))
        if (z.startsWith(U("SPEICHER="))) speicher = z.mid(9).trimmed();
    ASSERT_FALSE(speicher.isEmpty());
    // The leftover must exist at this point, otherwise its absence further down would prove
    // nothing.
    ASSERT_TRUE(QFileInfo::exists(speicher));
    // Our own running store stays.
    ASSERT_EQ(vorschauLauf(5), 0);
    const QString eigener = Vorschauspeicher(job)->datei();
    // With this second job open, the dead process's store must be gone, while the one of the first
    // job, still open in this process, is kept.
    const int32_t zweiter = JobOeffnen(0);
    EXPECT_FALSE(QFileInfo::exists(speicher));
    EXPECT_TRUE(QFileInfo::exists(eigener));
    JobSchliessen(zweiter);
}
