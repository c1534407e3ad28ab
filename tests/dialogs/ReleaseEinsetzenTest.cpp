// The release download of the web-update window, end to end against a
// local HTTPS server: a release packed by the packer is downloaded, its
// signature and list checked, unpacked beside the release in use and
// handed over; every bad archive is refused with its message and leaves the
// release in use, the link and the INI file as they were.

#include <gtest/gtest.h>
#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "DialogUmgebung.h"
#include "button/QXXPButton.h"
#include "common/HttpsTestserver.h"
#include "common/Kindprozess.h"
#include "common/Testzertifikat.h"
#include "dialogs/WebUpdate.h"
#include "platform/download/Download.h"
#include "platform/freigabe/Releaseliste.h"
#include "platform/freigabe/Signatur.h"
#include "platform/ini/Profildatei.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/MsgBox.h"
#include "platform/zip/ZipSteuerung.h"
#include "updater/Releasehilfen.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace dialogtest;
using corvexa::WebUpdate;
using releasetest::Installation;
using releasetest::Programmart;
using testhilfen::HttpsAntwort;

namespace {

const QString kPacker = QStringLiteral(TALDRIN_BINARY_DIR "/app/TaldrinPacker");
const QString kArchiv = QStringLiteral("TaldrinV13R8-") + freigabe::EigenePlattform() + QStringLiteral(".zip");

int packer(const QStringList& a, QString* aus = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(kPacker, a);
    p.waitForFinished(60000);
    if (aus) *aus = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitCode();
}

QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A release tree as cmake --install leaves it, with a stand-in program.
void baumAnlegen(const QString& ordner, const QString& version, Programmart art = Programmart::Gut) {
    const QString antwort = art == Programmart::AndereVersion ? QStringLiteral("12.0.0") : version;
    const QString skript = art == Programmart::Versagt
                               ? QStringLiteral("#!/bin/sh\nexit 1\n")
                               : QStringLiteral("#!/bin/sh\n[ \"$1\" = \"--version\" ] && echo ") + antwort +
                                     QStringLiteral("\nexit 0\n");
    Installation::datei(ordner + QStringLiteral("/bin/Taldrin"), skript.toUtf8(), 0755);
    Installation::datei(ordner + QStringLiteral("/lib/taldrin/libCorvexa.so"), QByteArray(5000, 'c'));
    Installation::datei(ordner + QStringLiteral("/share/taldrin/Grafik/logo.png"), QByteArray(3000, 'g'));
}

class ReleaseDownload : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ordner = new QTemporaryDir;
        ASSERT_TRUE(testhilfen::ZertifikatErzeugen(ordner->path(), &zertifikat, &schluessel));
        geheim = ordner->path() + QStringLiteral("/geheim.key");
        QString hex;
        ASSERT_EQ(packer({QStringLiteral("schluessel"), geheim}, &hex), 0);
        oeffentlich = freigabe::OeffentlicherSchluesselAusHex(hex);
        ASSERT_EQ(oeffentlich.size(), 32);
        EXPECT_EQ(QFileInfo(geheim).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }
    static void TearDownTestSuite() { delete ordner; }
    void SetUp() override {
        testApp();
        freigabe::FreigabeTestSchluesselSetzen(oeffentlich);
        download::DownloadTestZertifikatSetzen(zertifikat);
        download::DownloadTestZeitlimitsSetzen(2, 2);
        server = std::make_unique<testhilfen::HttpsTestserver>(zertifikat, schluessel);
        inst = std::make_unique<Installation>();
        inst->paar.geheim = QByteArray::fromHex(lesen(geheim).trimmed());
        inst->paar.oeffentlich = oeffentlich;
        inst->release(13, 0, 7);
        inst->aktuell(QStringLiteral("TaldrinV13R7"));
        ini = inst->pfad(QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI"));
        setzen("DownloadAdresse", server->Adresse(QStringLiteral("/html/download/")));
        setzen("WebupdateV4", QStringLiteral("-1"));
    }
    void TearDown() override {
        server.reset();
        corvexa::WebUpdateZipNaht() = {};
        download::DownloadTestSchreibgrenzeSetzen(-1);
        download::DownloadTestZeitlimitsSetzen(0, 0);
        download::DownloadTestZertifikatSetzen({});
        freigabe::FreigabeTestSchluesselSetzen(std::nullopt);
    }
    void setzen(const char* s, const QString& w) {
        ini::ProfilSchreiben(ini, QStringLiteral("WebUpdateRodezuz"), QString::fromUtf8(s), w);
    }
    QString dateiAktion() {
        return ini::ProfilLesen(ini, QStringLiteral("WebUpdateRodezuz"), QStringLiteral("WebupdateV4_DateiAktion"),
                                QStringLiteral("<fehlt>"), 100);
    }
    // Packs a tree made by baumAnlegen (and changed by aendern after its list
    // was written) with the packer; the archive's bytes and signature.
    std::pair<QByteArray, QByteArray> gepackt(const QString& version = QStringLiteral("13.0.8"),
                                              Programmart art = Programmart::Gut,
                                              const std::function<void(const QString&)>& aendern = {}) {
        QTemporaryDir baum, ziel;
        baumAnlegen(baum.path(), version, art);
        EXPECT_EQ(packer({QStringLiteral("packen"), geheim, baum.path(), ziel.path(), QStringLiteral("Taldrin"), version}), 0);
        const QString name = QDir(ziel.path()).entryList({QStringLiteral("*.zip")}).value(0);
        QByteArray zip = lesen(ziel.path() + u'/' + name);
        if (aendern) {
            // repack the changed tree with the old list
            aendern(baum.path());
            QFile::remove(ziel.path() + u'/' + name);
            ziparchiv::ZipSteuerung z;
            z.Archiv = ziel.path() + u'/' + name;
            z.Quellordner = baum.path();
            z.MitOrdnern = true;
            QDirIterator it(baum.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString rel = QDir(baum.path()).relativeFilePath(it.next());
                z.Namen << ziparchiv::ZipName(rel, rel);
            }
            EXPECT_EQ(z.Packen(), 0);
            zip = lesen(z.Archiv);
        }
        return {zip, freigabe::DatenSignieren(zip, kArchiv, inst->paar.geheim)};
    }
    void anbieten(const QByteArray& zip, const std::optional<QByteArray>& sig, HttpsAntwort zipAntwort = {},
                  const QString& datei = kArchiv) {
        server->Setzen(QStringLiteral("/html/download/taldrin13.txt"),
                       HttpsAntwort{.koerper = "Version: 13\r\nRelease: 08\r\nReleaseDatei: " + datei.toUtf8() + "\r\n"});
        zipAntwort.koerper = zip;
        server->Setzen(QStringLiteral("/html/download/") + datei.toLower(), zipAntwort);
        if (sig) server->Setzen(QStringLiteral("/html/download/") + datei.toLower() + QStringLiteral(".sig"),
                                HttpsAntwort{.koerper = *sig});
    }
    // Checks, downloads and waits for the window to close itself.
    // Returns the progress caption last seen.
    // vorDemDownload runs once the release is offered.
    QString durchlaufen(bool schliesstSich = true, const std::function<void()>& vorDemDownload = {}) {
        QString beschriftung;
        auto objekt = erzeugen<corvexa::UpdateWeb>("UpdateWeb");
        if (!objekt) {
            ADD_FAILURE() << "UpdateWeb fehlt";
            return {};
        }
        wennOffen<QDialog>([&](QDialog* d) {
            auto* w = dynamic_cast<WebUpdate*>(d);
            w->QXXPButton1[1]->setValue(true);
            if (!QTest::qWaitFor([&] { return w->QXXPButton1[2]->Enabled(); }, 10000)) {
                ADD_FAILURE() << "kein Angebot: " << w->Fortschritt->Caption().toStdString();
                w->QXXPButton1[0]->setValue(true);
                return;
            }
            if (vorDemDownload) vorDemDownload();
            QPointer<QDialog> offen(d);
            w->QXXPButton1[2]->setValue(true);
            if (!schliesstSich) {
                // a refused or failed download leaves the window open for another try
                (void)QTest::qWaitFor(
                    [&] {
                        return w->Fortschritt->Caption().startsWith(QStringLiteral("Updatedownload")) ||
                               (ui::AntwortSkript::aktiv() && !ui::AntwortSkript::aktiv()->meldungen().empty());
                    },
                    30000);
                EXPECT_TRUE(offen && offen->isVisible());
                beschriftung = w->Fortschritt->Caption();
                if (offen) w->QXXPButton1[0]->setValue(true);
                return;
            }
            if (!QTest::qWaitFor([&] { return !offen || !offen->isVisible(); }, 30000)) {
                ADD_FAILURE() << "Fenster blieb offen: " << w->Fortschritt->Caption().toStdString();
                w->QXXPButton1[0]->setValue(true);
            }
        });
        objekt->Daten(QStringLiteral("Taldrin"), QStringLiteral("Rodezuz"), inst->wurzel + u'/', QStringLiteral("Taldrin"),
                      QStringLiteral("Taldrin Rodezuz"), 13, 7, QStringLiteral("Taldrin13.Txt"), ini,
                      QStringLiteral("Taldrin"), 9000, 12000, 0, 0, false, 488, false, {});
        return beschriftung;
    }
    // A signed list of version 13.0.8 over a tree made by baumAnlegen, so
    // that only the archive's own entries decide; empty on failure.
    freigabe::Releaseliste signiert(const QString& baum) {
        freigabe::Releaseliste l;
        l.produkt = QStringLiteral("Taldrin");
        l.major = 13;
        l.revision = 8;
        l.plattform = freigabe::EigenePlattform();
        QString fehler;
        if (!freigabe::ListeErstellen(baum, &l, &fehler) ||
            !freigabe::ListeSigniertAblegen(baum, l, inst->paar.geheim, &fehler)) {
            ADD_FAILURE() << fehler.toStdString();
            return {};
        }
        return l;
    }
    QString nebenDenReleases() {
        QStringList l = QDir(inst->wurzel).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        l.sort();
        return l.join(u' ');
    }

    static inline QTemporaryDir* ordner = nullptr;
    static inline QString zertifikat, schluessel, geheim;
    static inline QByteArray oeffentlich;
    std::unique_ptr<testhilfen::HttpsTestserver> server;
    std::unique_ptr<Installation> inst;
    QString ini;
};

// A zip written by hand through libzip, for entries the packer never makes.
QByteArray handgemacht(const std::function<void(zip_t*)>& f) {
    QTemporaryDir t;
    const QByteArray pfad = QFile::encodeName(t.path() + QStringLiteral("/a.zip"));
    int e = 0;
    zip_t* z = zip_open(pfad.constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
    f(z);
    zip_close(z);
    return lesen(QString::fromUtf8(pfad));
}

void eintrag(zip_t* z, const char* name, const QByteArray& inhalt, zip_uint32_t modus = 0100644) {
    auto* kopie = static_cast<char*>(malloc(size_t(inhalt.size()) + 1));
    memcpy(kopie, inhalt.constData(), size_t(inhalt.size()));
    zip_source_t* s = zip_source_buffer(z, kopie, zip_uint64_t(inhalt.size()), 1);
    const zip_int64_t i = zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8);
    zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, modus << 16);
}

// The signed list, its signature and every listed file of the tree.
void mitListe(zip_t* z, const QString& baum, const freigabe::Releaseliste& l) {
    eintrag(z, "Freigabeliste", lesen(baum + QStringLiteral("/Freigabeliste")));
    eintrag(z, "Freigabeliste.sig", lesen(baum + QStringLiteral("/Freigabeliste.sig")));
    for (const auto& e : l.dateien) eintrag(z, e.pfad.toUtf8().constData(), lesen(baum + u'/' + e.pfad));
}

}  // namespace

TEST_F(ReleaseDownload, GuteVersionWirdNebenDerEingesetztenEntpackt) {
    const auto [zip, sig] = gepackt();
    anbieten(zip, sig);
    const QString vorher = inst->zustand({QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")});
    ui::AntwortSkript skript;
    durchlaufen();
    EXPECT_EQ(dateiAktion(), QStringLiteral("TaldrinV13R8"));
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(
        QStringLiteral("Um das Update abzuschließen muss das Programm jetzt beendet werden!\r\rDie neue Programmversion "
                       "wird anschließend eingesetzt;")));
    const QString neu = inst->pfad(QStringLiteral("TaldrinV13R8"));
    QString fehler;
    freigabe::Pruefvorgaben v;
    v.major = 13;
    v.revision = 7;
    EXPECT_TRUE(freigabe::ReleasePruefen(neu, v, &fehler)) << fehler.toStdString();
    EXPECT_EQ(QFileInfo(neu + QStringLiteral("/bin/Taldrin")).permissions() & QFile::ExeOwner, QFile::ExeOwner);
    EXPECT_EQ(nebenDenReleases(), QStringLiteral(".Update.lock TaldrinV13R7 TaldrinV13R8 current"));
    EXPECT_EQ(inst->zustand({QStringLiteral("TaldrinV13R8"), QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")}),
              vorher);
    EXPECT_EQ(inst->aktuellesZiel(), inst->pfad(QStringLiteral("TaldrinV13R7")));
    // the packer's archive passes an outside reader
    QTemporaryDir t;
    QFile f(t.path() + QStringLiteral("/r.zip"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(zip);
    f.close();
    EXPECT_EQ(QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-tqq"), f.fileName()}), 0);
}

TEST_F(ReleaseDownload, FehlerhafteArchiveAlsTabelle) {
    const auto [gut, gutSig] = gepackt();
    struct Fall {
        const char* name;
        std::function<void()> vorbereiten;
        const char* meldung;
        bool schliesst = true;  // false: the download fails, the window stays for another try
    };
    auto mitSig = [&](const QByteArray& z) { anbieten(z, freigabe::DatenSignieren(z, kArchiv, inst->paar.geheim)); };
    QByteArray geaendert = gut;
    geaendert[geaendert.size() / 2] = char(geaendert[geaendert.size() / 2] ^ 1);
    const QByteArray nurListe = lesen(inst->pfad(QStringLiteral("TaldrinV13R7/Freigabeliste")));
    const std::vector<Fall> faelle = {
        {"ein Byte geändert", [&] { anbieten(geaendert, gutSig); },
         "Die heruntergeladene Datei ist nicht gültig signiert und wurde gelöscht."},
        {"keine .sig", [&] { anbieten(gut, std::nullopt); }, "nicht gültig signiert"},
        {"Signatur für anderen Namen",
         [&] { anbieten(gut, freigabe::DatenSignieren(gut, QStringLiteral("anders.zip"), inst->paar.geheim)); },
         "nicht gültig signiert"},
        {"anderer Schlüssel",
         [&] { anbieten(gut, freigabe::DatenSignieren(gut, kArchiv, freigabe::SchluesselpaarErzeugen().geheim)); },
         "nicht gültig signiert"},
        {"abgeschnitten", [&] { anbieten(gut, gutSig, HttpsAntwort{.laengeAngabe = gut.size() + 1000}); },
         "Updatedownload mit Fehler beendet / abgebrochen!\rDie Verbindung wurde vorzeitig beendet", false},
        {"Listensignatur falsch",
         [&] {
             mitSig(handgemacht([&](zip_t* z) {
                 eintrag(z, "Freigabeliste", nurListe);
                 eintrag(z, "Freigabeliste.sig", QByteArray(64, 'x'));
             }));
         },
         "keine vollständige Programmversion"},
        {"Hash weicht ab",
         [&] {
             auto [z, s] = gepackt(QStringLiteral("13.0.8"), Programmart::Gut, [](const QString& b) {
                 Installation::datei(b + QStringLiteral("/share/taldrin/Grafik/logo.png"), QByteArray(3000, 'h'));
             });
             anbieten(z, s);
         },
         "ist verändert"},
        {"Eintrag nicht in der Liste",
         [&] {
             auto [z, s] = gepackt(QStringLiteral("13.0.8"), Programmart::Gut, [](const QString& b) {
                 Installation::datei(b + QStringLiteral("/bin/fremd"), "x");
             });
             anbieten(z, s);
         },
         "bin/fremd gehört nicht zur neuen Version"},
        {"gelistete Datei fehlt",
         [&] {
             auto [z, s] = gepackt(QStringLiteral("13.0.8"), Programmart::Gut, [](const QString& b) {
                 QFile::remove(b + QStringLiteral("/lib/taldrin/libCorvexa.so"));
             });
             anbieten(z, s);
         },
         "lib/taldrin/libCorvexa.so der neuen Version fehlt"},
        {"andere Version meldet sich", [&] { auto [z, s] = gepackt(QStringLiteral("13.0.8"), Programmart::AndereVersion); anbieten(z, s); },
         "es meldet 12.0.0 statt 13.0.8"},
        {"Versionsschalter versagt", [&] { auto [z, s] = gepackt(QStringLiteral("13.0.8"), Programmart::Versagt); anbieten(z, s); },
         "besteht den Versionstest nicht"},
        {"gleiche Version", [&] { auto [z, s] = gepackt(QStringLiteral("13.0.7")); anbieten(z, s); },
         "Die heruntergeladene Version 13.0.7 ist nicht neuer als die installierte Version 13.0.7"},
        {"ältere Version", [&] { auto [z, s] = gepackt(QStringLiteral("13.0.6")); anbieten(z, s); },
         "Die heruntergeladene Version 13.0.6 ist nicht neuer"},
        {".exe-Release",
         [&] { anbieten(gut, gutSig, {}, QStringLiteral("TaldrinV13R8.exe")); },
         "für eine andere Plattform (TaldrinV13R8.exe)", false},
        {"voller Datenträger beim Herunterladen", [&] { download::DownloadTestSchreibgrenzeSetzen(100); anbieten(gut, gutSig); },
         "Der Datenträger ist voll", false},
        {"voller Datenträger beim Entpacken",
         [&] {
             corvexa::WebUpdateZipNaht().schreiben = [](const QString&, int64_t) { return ENOSPC; };
             anbieten(gut, gutSig);
         },
         "Beim Entpacken der heruntergeladenen Datei ist ein Fehler aufgetreten."},
    };
    for (const Fall& f : faelle) {
        // a fresh server per case: nothing of the case before is offered
        server = std::make_unique<testhilfen::HttpsTestserver>(zertifikat, schluessel);
        setzen("DownloadAdresse", server->Adresse(QStringLiteral("/html/download/")));
        const QString vorher = inst->zustand({QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")});
        f.vorbereiten();
        ui::AntwortSkript skript;
        const QString beschriftung = durchlaufen(f.schliesst);
        corvexa::WebUpdateZipNaht() = {};
        download::DownloadTestSchreibgrenzeSetzen(-1);
        QStringList texte{beschriftung};
        for (const auto& m : skript.meldungen()) texte << m.prompt;
        EXPECT_TRUE(texte.join(u'\n').contains(QString::fromUtf8(f.meldung))) << f.name << ": "
                                                                                 << texte.join(u'\n').toStdString();
        EXPECT_EQ(dateiAktion(), QString()) << f.name;
        EXPECT_EQ(inst->zustand({QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")}), vorher) << f.name;
        // the INI file changes only by the window's own keys
        EXPECT_EQ(ini::ProfilLesen(ini, QStringLiteral("A"), QStringLiteral("b"), {}, 10), QString()) << f.name;
        EXPECT_EQ(nebenDenReleases(), QStringLiteral(".Update.lock TaldrinV13R7 current"))
            << f.name;
        QDir(inst->pfad(QStringLiteral("TaldrinV13R8"))).removeRecursively();
    }
}

// The server goes away after it offered the release: the download fails
// with a German message, the window stays for another try, and the
// installation, its link and the INI file stay as they were.
TEST_F(ReleaseDownload, ServerWegNachDemAngebot) {
    const auto [zip, sig] = gepackt();
    anbieten(zip, sig);
    const QString vorher = inst->zustand({QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")});
    ui::AntwortSkript skript;
    const QString beschriftung = durchlaufen(false, [&] { server.reset(); });
    QStringList texte{beschriftung};
    for (const auto& m : skript.meldungen()) texte << m.prompt;
    const QString alle = texte.join(u'\n');
    EXPECT_TRUE(alle.contains(QStringLiteral("Updatedownload mit Fehler beendet / abgebrochen!"))) << alle.toStdString();
    for (const char* englisch : {"Connection", "refused", "Error", "failed", "Host"})
        EXPECT_FALSE(alle.contains(QString::fromUtf8(englisch))) << alle.toStdString();
    EXPECT_EQ(dateiAktion(), QString());
    EXPECT_EQ(inst->zustand({QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")}), vorher);
    EXPECT_EQ(inst->aktuellesZiel(), inst->pfad(QStringLiteral("TaldrinV13R7")));
    EXPECT_EQ(nebenDenReleases(), QStringLiteral(".Update.lock TaldrinV13R7 current"));
}

// The new release folder belongs to every user of the machine, also when
// the user who updates keeps his files to himself (umask 077): its folders
// 0755, its files as the signed list says, and another user starts it.
TEST_F(ReleaseDownload, NeuerOrdnerStartetFuerJedenBenutzer) {
    const auto [zip, sig] = gepackt();
    anbieten(zip, sig);
    ui::AntwortSkript skript;
    const mode_t maske = ::umask(077);
    durchlaufen();
    ::umask(maske);
    ASSERT_EQ(dateiAktion(), QStringLiteral("TaldrinV13R8"));
    const QString neu = inst->pfad(QStringLiteral("TaldrinV13R8"));
    freigabe::Releaseliste l;
    QString fehler;
    ASSERT_TRUE(freigabe::SignierteListeLesen(neu, &l, &fehler)) << fehler.toStdString();
    auto modus = [](const QString& pfad) {
        struct stat st {};
        return ::lstat(QFile::encodeName(pfad).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QStringList abweichend;
    if (modus(neu) != 0755) abweichend << QStringLiteral(". %1").arg(modus(neu), 0, 8);
    QDirIterator it(neu, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString o = it.next();
        if (modus(o) != 0755) abweichend << QDir(neu).relativeFilePath(o) + QStringLiteral(" %1").arg(modus(o), 0, 8);
    }
    for (const auto& e : l.dateien)
        if (modus(neu + u'/' + e.pfad) != e.modus)
            abweichend << e.pfad + QStringLiteral(" %1").arg(modus(neu + u'/' + e.pfad), 0, 8);
    EXPECT_TRUE(abweichend.isEmpty()) << abweichend.join(u' ').toStdString();

    if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    // the root as an installation leaves it; nothing handed to that user
    ASSERT_EQ(::chmod(QFile::encodeName(inst->wurzel).constData(), 0755), 0);
    const std::string programm = QFile::encodeName(neu + QStringLiteral("/bin/Taldrin")).toStdString();
    EXPECT_EQ(Kindprozess::OhneRechtePruefen({}, [&] {
                  FILE* p = ::popen(("'" + programm + "' --version 2>&1").c_str(), "r");
                  ASSERT_TRUE(p);
                  char zeile[256] = {};
                  const bool gelesen = std::fgets(zeile, sizeof zeile, p) != nullptr;
                  EXPECT_EQ(::pclose(p), 0) << zeile;
                  EXPECT_TRUE(gelesen);
                  EXPECT_EQ(std::string(zeile), "13.0.8\n");
              }),
              0);
}

// A list that names a file outside the release folder is refused with that
// reason, before anything is unpacked.
TEST_F(ReleaseDownload, ListeMitPfadAusserhalbNenntDenGrund) {
    QTemporaryDir baum;
    baumAnlegen(baum.path(), QStringLiteral("13.0.8"));
    const freigabe::Releaseliste l = signiert(baum.path());
    ASSERT_FALSE(l.dateien.isEmpty());
    // the list names ../x as well, signed with the right key
    QByteArray text = lesen(baum.path() + QStringLiteral("/Freigabeliste"));
    text += "Datei: 0644 5 " + freigabe::DateiHash(baum.path() + QStringLiteral("/bin/Taldrin")).toLatin1() + " ../x\n";
    Installation::datei(baum.path() + QStringLiteral("/Freigabeliste"), text);
    Installation::datei(baum.path() + QStringLiteral("/Freigabeliste.sig"),
                        freigabe::DatenSignieren(text, QStringLiteral("Freigabeliste"), inst->paar.geheim));
    const QByteArray zip = handgemacht([&](zip_t* z) { mitListe(z, baum.path(), l); });
    anbieten(zip, freigabe::DatenSignieren(zip, kArchiv, inst->paar.geheim));
    const QString vorher = inst->zustand({QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")});
    ui::AntwortSkript skript;
    durchlaufen();
    QStringList texte;
    for (const auto& m : skript.meldungen()) texte << m.prompt;
    const QString alle = texte.join(u'\n');
    EXPECT_TRUE(alle.contains(QStringLiteral("keine vollständige Programmversion"))) << alle.toStdString();
    EXPECT_TRUE(alle.contains(QStringLiteral("außerhalb des Programmordners"))) << alle.toStdString();
    EXPECT_TRUE(alle.contains(QStringLiteral("../x"))) << alle.toStdString();
    EXPECT_EQ(dateiAktion(), QString());
    EXPECT_EQ(inst->zustand({QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")}), vorher);
    EXPECT_EQ(nebenDenReleases(), QStringLiteral(".Update.lock TaldrinV13R7 current"));
}

// The download's network failures in the window, each with its German
// cause and no text of the transfer library: a certificate the program does
// not trust, a connection reset half-way through the file, a server that
// stops sending. The installation stays as it was.
TEST_F(ReleaseDownload, NetzfehlerImFensterAufDeutsch) {
    const auto [zip, sig] = gepackt();
    QString fremd, fremdSchluessel;
    ASSERT_TRUE(testhilfen::ZertifikatErzeugen(ordner->path(), &fremd, &fremdSchluessel, QStringLiteral("fremd")));
    struct Fall {
        const char* name;
        HttpsAntwort antwort;
        std::function<void()> vorDemDownload;
        const char* grund;
    };
    const std::vector<Fall> faelle = {
        {"Zertifikat nicht vertrauenswürdig", {}, [&] { download::DownloadTestZertifikatSetzen(fremd); },
         "Das Zertifikat des Update-Servers ist nicht vertrauenswürdig"},
        {"mitten im Download getrennt", {.trennenNach = zip.size() / 2}, {}, "während des Downloads unterbrochen"},
        {"Server schweigt", {.stillNach = zip.size() / 2}, {}, "Zeitüberschreitung: Der Update-Server sendet nicht mehr"},
    };
    const QString vorher = inst->zustand({QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")});
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        server = std::make_unique<testhilfen::HttpsTestserver>(zertifikat, schluessel);
        setzen("DownloadAdresse", server->Adresse(QStringLiteral("/html/download/")));
        download::DownloadTestZertifikatSetzen(zertifikat);
        anbieten(zip, sig, f.antwort);
        ui::AntwortSkript skript;
        const QString beschriftung = durchlaufen(false, f.vorDemDownload);
        QStringList texte{beschriftung};
        for (const auto& m : skript.meldungen()) texte << m.prompt;
        const QString alle = texte.join(u'\n');
        EXPECT_TRUE(beschriftung.startsWith(QStringLiteral("Updatedownload mit Fehler beendet / abgebrochen!"))) << alle.toStdString();
        EXPECT_TRUE(beschriftung.contains(QString::fromUtf8(f.grund))) << alle.toStdString();
        EXPECT_FALSE(alle.contains(QStringLiteral("Keine Verbindung zum Update-Server"))) << alle.toStdString();
        for (const char* englisch : {"SSL", "certificate", "Connection", "reset", "Recv", "failure", "timed out"})
            EXPECT_FALSE(alle.contains(QString::fromUtf8(englisch))) << englisch << ": " << alle.toStdString();
        EXPECT_EQ(dateiAktion(), QString());
        EXPECT_EQ(inst->zustand({QStringLiteral("TaldrinV13R7/share/taldrin/Taldrin.INI")}), vorher);
        EXPECT_EQ(nebenDenReleases(), QStringLiteral(".Update.lock TaldrinV13R7 current"));
    }
}

TEST_F(ReleaseDownload, UnsichereEintraegeWerdenNieGeschrieben) {
    for (const char* name : {"../x", "a/../../x", "/tmp/x", "bin\\x", "bin//x", "link"}) {
        server = std::make_unique<testhilfen::HttpsTestserver>(zertifikat, schluessel);
        setzen("DownloadAdresse", server->Adresse(QStringLiteral("/html/download/")));
        // a signed list for version 13.0.8 that names the entry, so only the name decides
        QTemporaryDir baum;
        baumAnlegen(baum.path(), QStringLiteral("13.0.8"));
        const freigabe::Releaseliste l = signiert(baum.path());
        ASSERT_FALSE(l.dateien.isEmpty());
        const QByteArray zip = handgemacht([&](zip_t* z) {
            mitListe(z, baum.path(), l);
            if (QByteArray(name) == "link") eintrag(z, "bin/pw", "/etc/passwd", 0120777);
            else eintrag(z, name, "boese");
        });
        anbieten(zip, freigabe::DatenSignieren(zip, kArchiv, inst->paar.geheim));
        ui::AntwortSkript skript;
        durchlaufen();
        QStringList texte;
        for (const auto& m : skript.meldungen()) texte << m.prompt;
        EXPECT_TRUE(texte.join(u'\n').contains(QStringLiteral("Nr: 1001"))) << name << texte.join(u'\n').toStdString();
        EXPECT_EQ(dateiAktion(), QString()) << name;
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/x")) && lesen(QStringLiteral("/tmp/x")) == "boese");
        EXPECT_FALSE(QFileInfo::exists(inst->wurzel + QStringLiteral("/x")));
        EXPECT_EQ(nebenDenReleases(), QStringLiteral(".Update.lock TaldrinV13R7 current"))
            << name;
    }
}

// Archives libzip never writes: two entries for one path (a name patched in
// the bytes) and an entry whose data no longer fits its checksum.
TEST_F(ReleaseDownload, DoppelterPfadUndFalschePruefsummeWerdenAbgelehnt) {
    const QByteArray kennung = "Pruefsummeninhalt-0123456789-abcdefghij";
    struct Fall {
        const char* name;
        const char* meldung;
    };
    const Fall faelle[] = {
        {"zwei Einträge für einen Pfad", "Nr: 1001"},
        {"Prüfsumme falsch", "Beim Entpacken der heruntergeladenen Datei ist ein Fehler aufgetreten."},
    };
    for (const Fall& f : faelle) {
        server = std::make_unique<testhilfen::HttpsTestserver>(zertifikat, schluessel);
        setzen("DownloadAdresse", server->Adresse(QStringLiteral("/html/download/")));
        QTemporaryDir baum;
        baumAnlegen(baum.path(), QStringLiteral("13.0.8"));
        Installation::datei(baum.path() + QStringLiteral("/share/taldrin/pruefsumme.txt"), kennung);
        const freigabe::Releaseliste l = signiert(baum.path());
        ASSERT_FALSE(l.dateien.isEmpty());
        const bool doppelt = QByteArray(f.name).startsWith("zwei");
        QByteArray zip = handgemacht([&](zip_t* z) {
            mitListe(z, baum.path(), l);
            for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
                zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
            if (doppelt) eintrag(z, "share/taldrin/pruefsummX.txt", "boese");
        });
        if (doppelt) {
            // local header and central directory carry the name
            ASSERT_EQ(zip.count("share/taldrin/pruefsummX.txt"), 2);
            zip.replace("share/taldrin/pruefsummX.txt", "share/taldrin/pruefsumme.txt");
        } else {
            const qsizetype stelle = zip.indexOf(kennung);
            ASSERT_GE(stelle, 0);
            zip[stelle + 5] = char(zip[stelle + 5] ^ 0x20);
        }
        anbieten(zip, freigabe::DatenSignieren(zip, kArchiv, inst->paar.geheim));
        ui::AntwortSkript skript;
        durchlaufen();
        QStringList texte;
        for (const auto& m : skript.meldungen()) texte << m.prompt;
        EXPECT_TRUE(texte.join(u'\n').contains(QString::fromUtf8(f.meldung))) << f.name << ": "
                                                                                 << texte.join(u'\n').toStdString();
        EXPECT_EQ(dateiAktion(), QString()) << f.name;
        EXPECT_EQ(nebenDenReleases(), QStringLiteral(".Update.lock TaldrinV13R7 current")) << f.name;
    }
}

TEST_F(ReleaseDownload, NichtAktualisierbarLaedtNichts) {
    // no "current": a plain installation
    QFile::remove(inst->pfad(QStringLiteral("current")));
    const auto [zip, sig] = gepackt();
    anbieten(zip, sig);
    ui::AntwortSkript skript;
    durchlaufen(false);
    ASSERT_FALSE(skript.meldungen().empty());
    EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(
        QStringLiteral("Diese Installation kann nicht über das Web-Update aktualisiert werden.")));
    EXPECT_EQ(server->Anfragen(), QStringList{QStringLiteral("/html/download/taldrin13.txt")});
}

TEST_F(ReleaseDownload, WurzelOhneSchreibrechtIstNichtAktualisierbar) {
    // CI runs as root, who may write anything: the check runs as a user without rights.
    if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    const QString wurzel = inst->wurzel;
    const std::string w = wurzel.toStdString();
    ASSERT_EQ(::chmod(w.c_str(), 0755), 0);  // as a package leaves it: open to all, writable by its owner
    const bool eigene = ::geteuid() != 0;     // not run as root: the root is the user's own
    EXPECT_EQ(Kindprozess::OhneRechtePruefen({},
                                              [&] {
                                                  if (eigene) ASSERT_EQ(::chmod(w.c_str(), 0555), 0);
                                                  QString grund;
                                                  EXPECT_FALSE(corvexa::InstallationAktualisierbar(wurzel, &grund));
                                                  EXPECT_TRUE(grund.startsWith(QStringLiteral(
                                                      "Diese Installation kann nicht über das Web-Update aktualisiert werden.")))
                                                      << grund.toStdString();
                                                  if (eigene) ::chmod(w.c_str(), 0755);
                                              }),
              0);
    // the same root once the user may write it
    EXPECT_EQ(Kindprozess::OhneRechtePruefen({w},
                                              [&] {
                                                  QString grund;
                                                  EXPECT_TRUE(corvexa::InstallationAktualisierbar(wurzel, &grund))
                                                      << grund.toStdString();
                                              }),
              0);
}

TEST_F(ReleaseDownload, OhneSchalterStartetVendrakeImWartemodus) {
    setzen("WebupdateV4", QStringLiteral("0"));
    const QString protokoll = inst->pfad(QStringLiteral("vendrake.txt"));
    const QString vendrake = inst->pfad(QStringLiteral("TaldrinV13R7/bin/Vendrake"));
    Installation::datei(vendrake, "#!/bin/sh\necho \"$*\" > '" + protokoll.toUtf8() + "'\n", 0755);
    const auto [zip, sig] = gepackt();
    anbieten(zip, sig);
    {
        ui::AntwortSkript skript;
        durchlaufen();
        ASSERT_EQ(skript.meldungen().size(), 1u);
        EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(
            QStringLiteral("Das Update wird abgeschlossen, wenn das Programm beendet wird!\r\rEin Hilfsprogramm")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(protokoll).size() > 0; }, 3000));
        EXPECT_EQ(QString::fromUtf8(lesen(protokoll)).trimmed(),
                  QStringLiteral("/Download:TaldrinV13R8 /Prog:Taldrin /ProgBackup:TaldrinV13R7 /Warten:") +
                      QString::number(QCoreApplication::applicationPid()));
        EXPECT_TRUE(QFileInfo(inst->pfad(QStringLiteral("TaldrinV13R8"))).isDir());
    }
    // a Vendrake that cannot start is reported and the new folder goes
    QDir(inst->pfad(QStringLiteral("TaldrinV13R8"))).removeRecursively();
    ::chmod(QFile::encodeName(vendrake).constData(), 0644);
    ui::AntwortSkript skript;
    durchlaufen();
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(QStringLiteral("Das Hilfsprogramm Vendrake konnte nicht gestartet werden: ")));
    EXPECT_FALSE(QFileInfo::exists(inst->pfad(QStringLiteral("TaldrinV13R8"))));
}
