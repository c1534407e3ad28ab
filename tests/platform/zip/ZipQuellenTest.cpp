// Files made right before they are stored and removed after, and targets a
// caller keeps from being replaced.

#include "ZipTesthilfen.h"

#include <QFileInfo>
#include <cerrno>
#include <sys/resource.h>

using namespace ziparchiv;

namespace {

class ZipQuellen : public ZipFixture {
protected:
    // Names whose file is made by Erzeugen in "gemacht/" with the content
    // "Abbild <name>"; the file Name points to holds other bytes, so the
    // archive shows which one was stored.
    struct Erzeuger {
        int lebend = 0;
        int hoechstens = 0;
        QStringList gemacht;
    };
    ZipName erzeugt(const QString& name, Erzeuger& e, bool scheitert = false) {
        schreiben(pfad(name), "lebende Datei " + name.toUtf8());
        ZipName n(name);
        const QString ordner = pfad("gemacht/");
        QDir().mkpath(ordner);
        n.Erzeugen = [&e, ordner, name, scheitert]() -> QString {
            if (scheitert) return {};
            const QString datei = ordner + name;
            schreiben(datei, "Abbild " + name.toUtf8());
            e.gemacht << name;
            e.hoechstens = std::max(e.hoechstens, ++e.lebend);
            return datei;
        };
        n.Entfernen = [&e](const QString& datei) {
            QFile::remove(datei);
            --e.lebend;
        };
        return n;
    }
};

TEST_F(ZipQuellen, ErzeugteDateienEntstehenEinzelnUndVerschwindenNachIhremEintrag) {
    Erzeuger e;
    schreiben(pfad("schlicht.txt"), "schlicht");
    const QList<ZipName> namen = {erzeugt("a.MDB", e), ZipName("schlicht.txt"), erzeugt("b.MDB", e),
                                  erzeugt("c.MDB", e)};
    Protokoll p;
    const QString archiv = pfad("s.zip");
    ASSERT_EQ(packen(archiv, namen, &p), 0);
    EXPECT_EQ(e.hoechstens, 1);
    EXPECT_EQ(e.lebend, 0);
    EXPECT_EQ(e.gemacht, (QStringList{"a.MDB", "b.MDB", "c.MDB"}));
    EXPECT_TRUE(dateienIn(pfad("gemacht")).isEmpty());
    EXPECT_EQ(unzipTest(archiv).code, 0);
    QMap<QString, QByteArray> roh;
    for (const auto& r : rohEintraege(archiv)) roh.insert(r.first, r.second);
    EXPECT_EQ(roh.keys(), (QStringList{"a.MDB", "b.MDB", "c.MDB", "schlicht.txt"}));
    QDir().mkpath(pfad("aus"));
    ZipSteuerung s;
    s.Modus = ZipModus::Entpacken;
    s.Archiv = archiv;
    s.Zielordner = pfad("aus");
    ASSERT_EQ(s.Entpacken(), 0);
    EXPECT_EQ(lesen(pfad("aus/b.MDB")), QByteArray("Abbild b.MDB"));
    EXPECT_EQ(lesen(pfad("aus/schlicht.txt")), QByteArray("schlicht"));
    // the events name the stored size
    EXPECT_TRUE(p.zeilen.contains(QStringLiteral("FileStartedCompressing b.MDB 12"))) << p.zeilen.join('\n').toStdString();
}

// A file that cannot be made is reported and left out; the rest is stored
// whole, or, when the answer to the error stops the run, the archive stays
// as it was. Nothing made is left behind.
TEST_F(ZipQuellen, NichtErzeugteDateiWirdGemeldetUndHinterlaesstKeinHalbesArchiv) {
    struct Fall {
        const char* name;
        bool abbrechen;
    } faelle[] = {{"weiter", false}, {"Abbruch bei der Meldung", true}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Erzeuger e;
        const QString archiv = pfad("s.zip");
        QFile::remove(archiv);
        schreiben(pfad("alt.txt"), "alt");
        ASSERT_EQ(packen(archiv, {"alt.txt"}), 0);
        const QByteArray vorher = lesen(archiv);

        ZipSteuerung s;
        Protokoll p;
        p.anhaengen(s);
        bool abbruch = false;
        s.OnError = [&](int code) {
            p.fehler << code;
            abbruch = f.abbrechen;
        };
        s.ProcessMessages = [&](bool& a) { a = abbruch; };
        s.Archiv = archiv;
        s.Quellordner = dir.path();
        s.Namen = {erzeugt("a.MDB", e), erzeugt("b.MDB", e, true), erzeugt("c.MDB", e)};
        const int code = s.Packen();
        EXPECT_EQ(p.fehler, QList<int>{ZipPackQuelleNichtLesbar});
        EXPECT_EQ(e.lebend, 0);
        EXPECT_TRUE(dateienIn(pfad("gemacht")).isEmpty());
        EXPECT_EQ(unzipTest(archiv).code, 0);
        QStringList namen;
        for (const auto& r : rohEintraege(archiv)) namen << r.first;
        namen.sort();
        if (f.abbrechen) {
            EXPECT_EQ(code, ZipPackAbgebrochen);
            EXPECT_EQ(lesen(archiv), vorher);
            EXPECT_TRUE(s.GespeicherteDateien().isEmpty());
        } else {
            EXPECT_EQ(code, ZipPackQuelleNichtLesbar);
            EXPECT_EQ(namen, (QStringList{"a.MDB", "alt.txt", "c.MDB"}));
            EXPECT_EQ(s.GespeicherteDateien(), (QStringList{pfad("a.MDB"), pfad("c.MDB")}));
        }
        for (const QString& n : dateienIn(dir.path())) EXPECT_FALSE(n.startsWith(u'.')) << n.toStdString();
    }
}

// Thousands of files of one extraction never hold as many descriptors; a
// target the caller refuses stays as it was, the others are replaced.
TEST_F(ZipQuellen, EntpackenMitWenigenDeskriptorenUndAbgelehntemZiel) {
    QList<ZipName> namen;
    for (int i = 0; i < 300; ++i) {
        const QString n = QStringLiteral("d%1.txt").arg(i);
        schreiben(pfad(n), "neu " + n.toUtf8());
        namen << ZipName(n);
    }
    const QString archiv = pfad("s.zip");
    ASSERT_EQ(packen(archiv, namen), 0);
    const QString aus = pfad("aus/");
    QDir().mkpath(aus);
    for (int i = 0; i < 300; ++i) schreiben(aus + QStringLiteral("d%1.txt").arg(i), "alt");

    rlimit vorher{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &vorher), 0);
    rlimit knapp = vorher;
    knapp.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &knapp), 0);
    ZipSteuerung s;
    s.Modus = ZipModus::Entpacken;
    s.Archiv = archiv;
    s.Zielordner = aus;
    QStringList gefragt;
    s.VorErsetzen = [&](const QString& ziel) {
        gefragt << ziel;
        return !ziel.endsWith(QLatin1String("/d7.txt"));
    };
    const int code = s.Entpacken();
    ::setrlimit(RLIMIT_NOFILE, &vorher);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(gefragt.size(), 300);
    EXPECT_EQ(lesen(aus + "d7.txt"), QByteArray("alt"));
    EXPECT_EQ(lesen(aus + "d8.txt"), QByteArray("neu d8.txt"));
    EXPECT_EQ(lesen(aus + "d299.txt"), QByteArray("neu d299.txt"));
    EXPECT_EQ(dateienIn(aus).size(), 300);  // no temporary file left
}

}  // namespace
