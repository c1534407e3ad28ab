// The web-update window against a real local HTTPS server: loading from the
// INI section, the check with its captions and offer, failures, Escape, the
// keys written on closing, and its picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "DialogUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Bildordner.h"
#include "common/HttpsTestserver.h"
#include "common/Testzertifikat.h"
#include "dialogs/WebUpdate.h"
#include "platform/download/Download.h"
#include "platform/ini/Profildatei.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace dialogtest;
using corvexa::WebUpdate;
using testhilfen::HttpsAntwort;
using testhilfen::HttpsTestserver;

namespace {

// Each test writes its starting values into this INI section, opens the window through oeffnen()
// and works its controls from a callback while it is open. The callback ends by closing the
// window, which writes the keys back, so the INI file and the server's request list are mostly
// checked after oeffnen() returns. A check started in the window fetches the version file from the
// fixture's local server and reports through the progress caption, which the tests wait for.
const QString kAbschnitt = QStringLiteral("WebUpdateRodezuz");

// GoogleTest creates a new fixture object for each test, so the folder, the INI file and the
// server start fresh every time. The certificate and key are static and made once for the whole
// suite.
class WebUpdateFenster : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ordner = new QTemporaryDir;
        ASSERT_TRUE(testhilfen::ZertifikatErzeugen(ordner->path(), &zertifikat, &schluessel));
    }
    static void TearDownTestSuite() { delete ordner; }
    void SetUp() override {
        testApp();
        // The certificate and the time limits are set through free functions and outlive the
        // fixture object, so TearDown has to put both back for the tests that follow.
        download::DownloadTestZertifikatSetzen(zertifikat);
        download::DownloadTestZeitlimitsSetzen(2, 2);
        server = std::make_unique<HttpsTestserver>(zertifikat, schluessel);
        ini = tmp.path() + QStringLiteral("/Taldrin.INI");
        // The address comes from the running server, so the key can only be written once the
        // server exists.
        setzen("DownloadAdresse", server->Adresse(QStringLiteral("/html/download/")));
    }
    void TearDown() override {
        server.reset();
        download::DownloadTestZeitlimitsSetzen(0, 0);
        download::DownloadTestZertifikatSetzen({});
    }
    void setzen(const char* schluessel, const QString& wert) {
        ini::ProfilSchreiben(ini, kAbschnitt, QString::fromUtf8(schluessel), wert);
    }
    // The default "<fehlt>" separates a key that was never written from one written with an empty
    // value; several tests rely on that difference.
    QString lesen(const char* schluessel) {
        return ini::ProfilLesen(ini, kAbschnitt, QString::fromUtf8(schluessel), QStringLiteral("<fehlt>"), 1024);
    }
    // The path is in lower case although oeffnen() passes "Taldrin13.Txt", because the window asks
    // for the lower-case name. A test that sets no answer gets a 404.
    void versionsdatei(const QByteArray& inhalt) {
        server->Setzen(QStringLiteral("/html/download/taldrin13.txt"), HttpsAntwort{.koerper = inhalt});
    }
    // Opens the window as the program does (release 5 of version 13) and
    // runs f on it while it is open; f must close it.
    void oeffnen(const std::function<void(WebUpdate*)>& f, const QString& hilfedatei = {}) {
        auto objekt = erzeugen<corvexa::UpdateWeb>("UpdateWeb");
        ASSERT_TRUE(objekt);
        bool gesehen = false;
        // The callback is registered before Daten() is called, because Daten() shows the window
        // and the callback has to run while it is open. If no window appeared, none of the checks
        // in f would run and the test would pass unnoticed; gesehen catches that.
        wennOffen<QDialog>([&](QDialog* d) {
            gesehen = true;
            auto* w = dynamic_cast<WebUpdate*>(d);
            ASSERT_TRUE(w);
            f(w);
        });
        objekt->Daten(QStringLiteral("Taldrin"), QStringLiteral("Rodezuz"), tmp.path() + u'/', QStringLiteral("Taldrin"),
                      QStringLiteral("Taldrin Rodezuz"), 13, 5, QStringLiteral("Taldrin13.Txt"), ini,
                      QStringLiteral("Taldrin"), 9000, 12000, 0, 0, false, 488, false, hilfedatei);
        EXPECT_TRUE(gesehen);
    }
    static bool rot(QLabel* l) { return l->palette().color(QPalette::WindowText) == QColor(255, 0, 0); }
    // Waiting this way keeps the event loop running, so the answers from the network can arrive.
    // It returns as soon as the condition holds and gives up after 10000 ms.
    static bool warten(const std::function<bool()>& bedingung) { return QTest::qWaitFor(bedingung, 10000); }
    static QString beschriftung(WebUpdate* w) { return w->Fortschritt->Caption(); }
    // A key goes where a user's goes: to the control in focus, else the window
    // (sent to the window past a focused control it would skip the key preview).
    // A window just shown is activated, and its control given the focus, by
    // an event that a loaded machine delivers later: keys wait for it, so
    // that they always meet the same control.
    static QWidget* fokus(WebUpdate* w) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, 10000));
        QWidget* f = QApplication::focusWidget();
        // The focused widget may belong to another window or be missing altogether; the key then
        // goes to the window itself.
        return f && f->window() == w ? f : w;
    }

    static inline QTemporaryDir* ordner = nullptr;
    static inline QString zertifikat, schluessel;
    QTemporaryDir tmp;
    QString ini;
    std::unique_ptr<HttpsTestserver> server;
};

// Against the installed release 5, the sections 7 and 6 are newer and section 5 is not. The last
// line before the end mark belongs to no release and must survive the cut.
const QByteArray kVersion7 =
    "Version: 13\r\nRelease: 07\r\nReleaseDatei: TaldrinV13R7-linux-x86_64.zip\r\n"
    "ReleaseHinweiseStart:\r\nRelease 7: Kassenbuch schneller\r\nRelease 6: Neue Kontenpläne\r\n"
    "Release 5: Erste Fassung\r\nFennrick Software\r\nReleaseHinweiseEnde:\r\n";

}  // namespace

TEST_F(WebUpdateFenster, LeererAbschnittUndSchluesselBeimSchliessen) {
    oeffnen([&](WebUpdate* w) {
        EXPECT_EQ(w->Caption(), QStringLiteral("Web-Update"));
        EXPECT_EQ(w->ProgName[0]->text(), QStringLiteral("Programm: Taldrin Rodezuz"));
        EXPECT_EQ(w->VersionsNr[0]->text(), QStringLiteral("13"));
        EXPECT_EQ(w->ReleaseNr[0]->text(), QStringLiteral("5"));
        EXPECT_EQ(w->ProgName[1]->text(), QStringLiteral("Zuletzt geprüft am: "));
        EXPECT_TRUE(w->VersionsNr[1]->text().isEmpty());
        EXPECT_TRUE(w->ReleaseNr[1]->text().isEmpty());
        EXPECT_EQ(w->AutoPrüfung->Text(), QStringLiteral("0 Tage"));
        EXPECT_EQ(w->Hinweisanzeige->currentIndex(), 0);
        EXPECT_EQ(w->DownloadForm->currentIndex(), 0);
        // Index 2 is the download button, which stays disabled until a check has found a file to
        // offer.
        EXPECT_FALSE(w->QXXPButton1[2]->Enabled());
        EXPECT_FALSE(w->Hinweisanzeige->isVisible());
        EXPECT_EQ(w->HelpContextID, 488);
        w->AutoPrüfung->setValue(vb::Variant(14.0));
        // Setting a button's value to true presses it: index 0 closes the window and index 1
        // starts the check.
        w->QXXPButton1[0]->setValue(true);
    });
    // The field shows its number with the unit "Tage", but only the bare number is stored.
    EXPECT_EQ(lesen("AutoPrüfung"), QStringLiteral("14"));
    // No check has run, so the date and the version are written as empty values rather than left
    // out.
    EXPECT_EQ(lesen("Zuletztgeprüftam"), QString());
    EXPECT_EQ(lesen("LetzteVersion"), QString());
    // the switch off: the list keys stay unwritten, the hand-over key untouched
    EXPECT_EQ(lesen("WebupdateV4_Hinweisanzeige"), QStringLiteral("<fehlt>"));
    EXPECT_EQ(lesen("WebupdateV4_DateiAktion"), QStringLiteral("<fehlt>"));
    EXPECT_FALSE(ini::ProfilLesen(ini, QStringLiteral("WebUpdate"), QStringLiteral("Position"), {}, 100).isEmpty());
}

// Installed is release 5 of version 13. A stored version 14 is higher and shows red, while the
// release "abc" is no number and stays uncoloured. On the second opening the stored version is 13,
// equal to the installed one, so the red goes.
TEST_F(WebUpdateFenster, RoteZahlenUndSchalterV4) {
    setzen("LetzteVersion", QStringLiteral("14"));
    setzen("LetztesRelease", QStringLiteral("abc"));
    setzen("WebupdateV4_DateiAktion", QStringLiteral("TaldrinV13R4"));
    setzen("WebupdateV4_DownloadForm", QStringLiteral("7"));
    int hoeheAus = 0, hoeheEin = 0;
    // "0" turns the three lists off and "-1" turns them on.
    setzen("WebupdateV4", QStringLiteral("0"));
    oeffnen([&](WebUpdate* w) {
        EXPECT_TRUE(rot(w->VersionsNr[1]));
        EXPECT_FALSE(rot(w->ReleaseNr[1]));
        EXPECT_FALSE(rot(w->VersionsNr[0]));
        hoeheAus = w->TDBText1->minimumHeight();
        w->QXXPButton1[0]->setValue(true);
    });
    // With the switch off, closing leaves the hand-over key alone. With it on, the second closing
    // empties the same key.
    EXPECT_EQ(lesen("WebupdateV4_DateiAktion"), QStringLiteral("TaldrinV13R4"));
    setzen("WebupdateV4", QStringLiteral("-1"));
    setzen("LetzteVersion", QStringLiteral("13"));
    oeffnen([&](WebUpdate* w) {
        EXPECT_FALSE(rot(w->VersionsNr[1]));
        EXPECT_TRUE(w->Hinweisanzeige->isVisible());
        EXPECT_TRUE(w->DownloadForm->isVisible());
        EXPECT_TRUE(w->UpdateVariante->isVisible());
        EXPECT_EQ(w->DownloadForm->currentIndex(), 0) << "7 ist kein Eintrag";
        EXPECT_EQ(w->DownloadForm->itemText(1), QStringLiteral("Alternativer Download"));
        EXPECT_EQ(w->UpdateVariante->currentText(), QStringLiteral("Noch keine Release-Hinweise eingelesen"));
        hoeheEin = w->TDBText1->minimumHeight();
        w->Hinweisanzeige->setCurrentIndex(1);
        w->QXXPButton1[0]->setValue(true);
    });
    // The hidden lists free their room for the notes, so the text field's minimum height is larger
    // with the switch off.
    EXPECT_GT(hoeheAus, hoeheEin);
    EXPECT_EQ(lesen("WebupdateV4_DateiAktion"), QString());
    EXPECT_EQ(lesen("WebupdateV4_Hinweisanzeige"), QStringLiteral("1"));
    // The stored 7 matches no entry, so the list falls back to the first one, and closing writes
    // that 0 over the 7.
    EXPECT_EQ(lesen("WebupdateV4_DownloadForm"), QStringLiteral("0"));
}

TEST_F(WebUpdateFenster, PruefungBietetDasNeueReleaseAn) {
    versionsdatei(kVersion7);
    setzen("WebupdateV4", QStringLiteral("-1"));
    oeffnen([&](WebUpdate* w) {
        w->QXXPButton1[1]->setValue(true);
        // The check runs while the event loop turns, so its result can't be read straight after
        // the button is pressed.
        ASSERT_TRUE(warten([&] { return beschriftung(w).startsWith(QStringLiteral("Prüfung durchgeführt")); }));
        EXPECT_EQ(beschriftung(w), QStringLiteral("Prüfung durchgeführt! Ein neues Update ist verfügbar und kann "
                                                  "jetzt heruntergeladen werden."));
        EXPECT_EQ(w->ReleaseNr[1]->text(), QStringLiteral("7"));
        EXPECT_TRUE(w->QXXPButton1[2]->Enabled());
        // After a successful check the check button is locked and the download button freed; after
        // a failed one it is the other way round, as the next test shows.
        EXPECT_FALSE(w->QXXPButton1[1]->Enabled());
        EXPECT_FALSE(w->QXXPButton1[3]->isVisible());
        // This version file gives no description after the file name, so the list shows the file
        // name itself.
        EXPECT_EQ(w->UpdateVariante->currentText(), QStringLiteral("TaldrinV13R7-linux-x86_64.zip"));
        EXPECT_TRUE(w->TDBText1->toPlainText().startsWith(QStringLiteral("Release 7: Kassenbuch schneller\n")));
        // only the newer notes, with the closing block
        w->Hinweisanzeige->setCurrentIndex(1);
        EXPECT_EQ(w->TDBText1->toPlainText(), QStringLiteral("Release 7: Kassenbuch schneller\nRelease 6: Neue "
                                                             "Kontenpläne\nFennrick Software\n"));
        w->QXXPButton1[0]->setValue(true);
    });
    // A single request shows that switching the notes view works on the text already loaded and
    // doesn't fetch again.
    EXPECT_EQ(server->Anfragen(), QStringList{QStringLiteral("/html/download/taldrin13.txt")});
    EXPECT_EQ(lesen("LetztesRelease"), QStringLiteral("7"));
    EXPECT_EQ(lesen("Zuletztgeprüftam"), vb::Format(vb::Variant::Datum(vb::Date()), QStringLiteral("Short Date")));
}

// No version file is set on the server, so both download forms, 0 and 1, run into a 404. A failed
// check must say so, must allow another try and must not replace the date of the last successful
// check.
TEST_F(WebUpdateFenster, FehlgeschlagenePruefungIstKeinKeinUpdate) {
    setzen("Zuletztgeprüftam", QStringLiteral("01.02.2026"));
    for (int weg : {0, 1}) {
        setzen("WebupdateV4", QStringLiteral("-1"));
        setzen("WebupdateV4_DownloadForm", QString::number(weg));
        oeffnen([&](WebUpdate* w) {
            w->QXXPButton1[1]->setValue(true);
            ASSERT_TRUE(warten([&] { return beschriftung(w).startsWith(QStringLiteral("Prüfung nicht möglich: ")); }))
                << weg;
            EXPECT_TRUE(beschriftung(w).contains(QStringLiteral("404"))) << beschriftung(w).toStdString();
            EXPECT_TRUE(w->QXXPButton1[1]->Enabled()) << weg;
            EXPECT_FALSE(w->QXXPButton1[2]->Enabled());
            EXPECT_EQ(w->ProgName[1]->text(), QStringLiteral("Zuletzt geprüft am: 01.02.2026"));
            w->QXXPButton1[0]->setValue(true);
        });
        EXPECT_EQ(lesen("Zuletztgeprüftam"), QStringLiteral("01.02.2026"));
    }
    // no valid address: nothing is fetched
    for (const QString& adresse : {QString(), QStringLiteral("http://127.0.0.1:1/html/download/")}) {
        setzen("DownloadAdresse", adresse);
        // The script has to exist before the window opens, as it answers the message box and
        // records its text.
        ui::AntwortSkript skript;
        oeffnen([&](WebUpdate* w) {
            w->QXXPButton1[1]->setValue(true);
            // No waiting is needed here: an empty address or one with plain http is refused before
            // any request starts, so the caption is there at once.
            EXPECT_EQ(beschriftung(w),
                      QStringLiteral("Prüfung nicht möglich: Für dieses Programm ist keine gültige Update-Adresse "
                                     "eingestellt."));
            w->QXXPButton1[0]->setValue(true);
        });
        ASSERT_EQ(skript.meldungen().size(), 1u);
        EXPECT_EQ(skript.meldungen()[0].prompt, corvexa::KeineUpdateAdresseText());
    }
    // The two requests are those of the 404 loop, one for each download form; the two refused
    // addresses added none.
    EXPECT_EQ(server->Anfragen().size(), 2);
}

TEST_F(WebUpdateFenster, EscapeNurMitSichtbaremAbbruch) {
    // The server sends the header and then goes quiet, which keeps the check pending long enough
    // for the abort button to be seen and used.
    server->Setzen(QStringLiteral("/html/download/taldrin13.txt"), HttpsAntwort{.koerper = "x", .stillNachKopf = true});
    oeffnen([&](WebUpdate* w) {
        QTest::keyClick(fokus(w), Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible()) << "Escape schließt das Fenster nicht";
        EXPECT_FALSE(w->Fortschritt->isVisible());
        w->QXXPButton1[1]->setValue(true);
        ASSERT_TRUE(warten([&] { return w->QXXPButton1[3]->isVisible(); }));
        QTest::keyClick(fokus(w), Qt::Key_Escape);
        // The caption is read without waiting, so Escape must have stopped the check by the time
        // the key event returns.
        EXPECT_EQ(beschriftung(w), QStringLiteral("Updateprüfung abgebrochen!"));
        EXPECT_FALSE(w->QXXPButton1[3]->isVisible());
        EXPECT_TRUE(w->QXXPButton1[1]->Enabled());
        EXPECT_TRUE(w->isVisible());
        // closing during a check stops it first
        w->QXXPButton1[1]->setValue(true);
        ASSERT_TRUE(warten([&] { return w->QXXPButton1[3]->isVisible(); }));
        w->QXXPButton1[0]->setValue(true);
    });
    // Neither the aborted check nor the one cut off by closing counts as done, so the date is
    // written empty.
    EXPECT_EQ(lesen("Zuletztgeprüftam"), QString());
}

TEST_F(WebUpdateFenster, F1NurMitHtmlHilfeDatei) {
    std::vector<std::pair<QString, int>> gezeigt;
    // The help display is replaced by a recorder that keeps the file and the help number, so no
    // viewer opens.
    ui::HilfeanzeigeSetzen([&](QWidget*, const QString& datei, int, int daten) { gezeigt.emplace_back(datei, daten); });
    oeffnen([&](WebUpdate* w) {
        QTest::keyClick(fokus(w), Qt::Key_F1);
        w->QXXPButton1[0]->setValue(true);
    }, QStringLiteral("/opt/taldrin/Taldrin.chm"));
    // The recorder holds a reference to the local vector, so it is removed before the first
    // ASSERT, which could leave the test early.
    ui::HilfeanzeigeSetzen({});
    ASSERT_EQ(gezeigt.size(), 1u);
    EXPECT_EQ(gezeigt[0].first, QStringLiteral("/opt/taldrin/Taldrin.chm"));
    EXPECT_EQ(gezeigt[0].second, 488);
}

// The stored release 6 is already above the installed 5; the check then replaces it with 7, which
// must show red as well.
TEST_F(WebUpdateFenster, BildNachGefundenemRelease) {
    setzen("LetzteVersion", QStringLiteral("13"));
    setzen("LetztesRelease", QStringLiteral("6"));
    setzen("WebupdateV4", QStringLiteral("-1"));
    QByteArray mitBeschreibung = kVersion7;
    // The search text includes the line break and so matches only the ReleaseDatei line, where a
    // description is added after the semicolon.
    mitBeschreibung.replace("x86_64.zip\r\n", "x86_64.zip;Release 7 (vollständig)\r\n");
    versionsdatei(mitBeschreibung);
    QImage bild;
    oeffnen([&](WebUpdate* w) {
        w->resize(640, 560);
        w->QXXPButton1[1]->setValue(true);
        ASSERT_TRUE(warten([&] { return beschriftung(w).startsWith(QStringLiteral("Prüfung durchgeführt")); }));
        // Pending layout events have to run first, or the sizes measured below would be those from
        // before the new texts.
        QApplication::processEvents();
        EXPECT_TRUE(rot(w->ReleaseNr[1]));
        // nothing clipped: every visible label and button gets the room its text asks for
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisible() || !(qobject_cast<QLabel*>(c) || qobject_cast<QXXPButton*>(c))) continue;
            EXPECT_GE(c->width(), c->minimumSizeHint().width()) << c->objectName().toStdString();
            // Controls may sit inside nested containers, so their corner is mapped to window
            // coordinates before the comparison with the window's area.
            EXPECT_TRUE(w->rect().contains(QRect(c->mapTo(w, QPoint(0, 0)), c->size()))) << c->objectName().toStdString();
        }
        // The picture must be taken while the window is still open; it is kept outside the
        // callback and saved after closing.
        bild = w->grab().toImage();
        w->QXXPButton1[0]->setValue(true);
    });
    ASSERT_FALSE(bild.isNull());
    EXPECT_TRUE(bild.save(Bildordner() + QStringLiteral("/webupdate.png")));
}
