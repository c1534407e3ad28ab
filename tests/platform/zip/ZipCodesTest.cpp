/*
 * Drives packing, unpacking and repair of ZIP archives into failure and checks the returned code
 * as well as what is left on disk. The fixture lays out the sources, one intact archive and
 * several unusable ones in a folder. Each table row then adjusts a fresh ZipSteuerung, often
 * through its Naht hooks, which return an errno value to simulate a fault or 0 to carry on.
 * Snapshots or planted files show that a failed operation leaves the earlier state in place.
 */
#include "ZipTesthilfen.h"

#include <QDirIterator>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace ziparchiv;

namespace {

// A condition, the operation's settings that bring it about, and its code.
struct Fall {
    const char* name;
    QString archiv;
    // An empty list when unpacking sets no filter; the full-disk case relies on this to reach
    // a.mdb.
    QList<ZipName> namen;
    // May be empty, so the loops test it before the call. The loops assign Archiv, Namen and the
    // folder afterwards, so values set here for those would be overwritten.
    std::function<void(ZipSteuerung&)> einrichten;
    int code;
};

class ZipCodes : public ZipFixture {
protected:
    void SetUp() override {
        // 2 MiB is large enough for reading and writing to pass the positions at which the hooks
        // fail.
        schreiben(pfad("a.mdb"), inhalt(2 << 20, 1));
        schreiben(pfad("b.ini"), "[x]\n");
        schreiben(pfad("text.zip"), "Dies ist kein Archiv.\n");
        QDir(dir.path()).mkdir("ordner.zip");
        // A link to itself: stat fails with ELOOP, not with "no such file".
        ASSERT_EQ(::symlink(QFile::encodeName(pfad("schleife.zip")).constData(), QFile::encodeName(pfad("schleife.zip")).constData()), 0);
        // Must come after the sources are written. The tests copy, damage or repack this archive,
        // so setup stops here if it cannot be made.
        ASSERT_EQ(packen(pfad("heil.zip"), {"a.mdb", "b.ini"}), 0);
    }
    // All files below the folder, hidden ones among them, with their bytes.
    QMap<QString, QByteArray> stand() const {
        QMap<QString, QByteArray> r;
        // The System filter is needed to list links that cannot be resolved, such as schleife.zip.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            // A link gets a fixed mark, because the looping one has no content to read.
            r.insert(QDir(dir.path()).relativeFilePath(f), QFileInfo(f).isSymLink() ? QByteArray("->") : lesen(f));
        }
        return r;
    }
};

TEST_F(ZipCodes, PackenMeldetJedenFehlerMitSeinemCodeUndLaesstDasArchivWieEsWar) {
    // Chopping ".zip" leaves a name of 250 characters. With the usual limit of 255 bytes per name,
    // hardly any room remains for a temporary suffix.
    const QString langerName = pfad(QString(250, u'n') + ".zip").chopped(4);  // the archive fits, its temporary file does not
    const QList<ZipName> beide = {"a.mdb", "b.ini"};
    // The read hook fails only at pos > 0 and the write hook only beyond 512 KiB, so both faults
    // strike in the middle of the work, when there is partial output to clear away.
    const Fall faelle[] = {
        {"Abbruch", pfad("heil.zip"), beide, [](ZipSteuerung& s) { s.ProcessMessages = [](bool& a) { a = true; }; }, ZipPackAbgebrochen},
        {"temporaere Datei", langerName, beide, {}, ZipPackTemporaereDatei},
        {"Lesefehler", pfad("heil.zip"), {"a.mdb"},
         [](ZipSteuerung& s) { s.Naht.quelleLesen = [](const QString&, int64_t pos) { return pos > 0 ? EIO : 0; }; }, ZipPackLesefehler},
        {"Datentraeger voll", pfad("heil.zip"), beide,
         [](ZipSteuerung& s) { s.Naht.schreiben = [](const QString&, int64_t pos) { return pos > (1 << 19) ? ENOSPC : 0; }; },
         ZipPackSchreibfehler},
        {"Archiv ist ein Ordner", pfad("ordner.zip"), beide, {}, ZipPackArchivNichtErzeugt},
        {"Quelle gesperrt", pfad("neu.zip"), {"a.mdb"},
         [](ZipSteuerung& s) { s.Naht.quelleOeffnen = [](const QString&) { return EACCES; }; }, ZipPackQuelleNichtLesbar},
        {"Ordner fehlt", pfad("fehlt/neu.zip"), beide, {}, ZipPackOrdnerFehlt},
        {"Quelle fehlt", pfad("neu.zip"), {"fehlt.mdb"}, {}, ZipQuelleNichtVorhanden},
        {"Archiv nicht lesbar", pfad("schleife.zip"), beide, {}, ZipArchivNichtGeoeffnet},
        {"kein Archiv", pfad("text.zip"), beide, {}, ZipKeinGueltigesArchiv},
        {"unzulaessiger Eintragname", pfad("neu.zip"), {ZipName("a.mdb", "../a.mdb")}, {}, ZipNameUnzulaessig},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Taken anew for each case, because all cases work in the same folder.
        const auto vorher = stand();
        ZipSteuerung s;
        Protokoll p;
        p.anhaengen(s);
        // Runs after the log is attached, so a callback set by the case is the one that remains.
        if (f.einrichten) f.einrichten(s);
        s.Archiv = f.archiv;
        s.Quellordner = dir.path();
        s.Namen = f.namen;
        EXPECT_EQ(s.Packen(), f.code);
        EXPECT_EQ(s.Ergebnis(), f.code);
        EXPECT_FALSE(s.BeschreibungPacken(f.code).startsWith("Unbekannt"));
        // A cancel is the user's own choice and raises no error.
        if (f.code != ZipPackAbgebrochen) {
            // value(0) gives a default instead of failing when nothing was reported, so a missing
            // error appears as a plain mismatch.
            EXPECT_EQ(p.fehler.value(0), f.code);
        }
        const auto nachher = stand();
        // Names are compared first to show which file appeared or vanished; contents are compared
        // as a bool, which keeps megabytes out of the failure message.
        EXPECT_EQ(nachher.keys(), vorher.keys());
        EXPECT_TRUE(nachher == vorher);
    }
}

TEST_F(ZipCodes, EntpackenMeldetJedenFehlerMitSeinemCode) {
    QByteArray kaputt = lesen(pfad("heil.zip"));
    // Offset 200 lies within the entry a.mdb, and XOR with a nonzero value is certain to change
    // the byte.
    kaputt[200] = static_cast<char>(kaputt[200] ^ 0x55);
    schreiben(pfad("kaputt.zip"), kaputt);
    const Fall faelle[] = {
        {"beschaedigt", pfad("kaputt.zip"), {"a.mdb"}, {}, ZipEintragBeschaedigt},
        {"Archiv fehlt", pfad("fehlt.zip"), {}, {}, ZipArchivFehlt},
        {"kein passender Eintrag", pfad("heil.zip"), {"c.mdb"}, {}, ZipKeinPassenderEintrag},
        {"Muster ohne Treffer", pfad("heil.zip"), {"*.txt"}, {}, ZipKeinPassenderEintrag},
        {"Datentraeger voll", pfad("heil.zip"), {},
         [](ZipSteuerung& s) { s.Naht.schreiben = [](const QString&, int64_t pos) { return pos > 4096 ? ENOSPC : 0; }; },
         ZipDatentraegerVoll},
        {"Abbruch", pfad("heil.zip"), {}, [](ZipSteuerung& s) { s.ProcessMessages = [](bool& a) { a = true; }; },
         ZipEntpackenAbgebrochen},
        {"Archiv ist ein Ordner", pfad("ordner.zip"), {}, {}, ZipArchivNichtGeoeffnet},
        {"kein Archiv", pfad("text.zip"), {}, {}, ZipKeinGueltigesArchiv},
        {"Ziel ist ein Ordner", pfad("heil.zip"), {"b.ini"},
         [this](ZipSteuerung&) { QDir().mkpath(pfad("aus/b.ini")); }, ZipZielNichtSchreibbar},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Rebuilt for each case, since an earlier one may leave b.ini behind, in the last case
        // even as a folder.
        QDir(pfad("aus")).removeRecursively();
        QDir().mkpath(pfad("aus"));
        // An older file is planted at the target so that the check below can tell whether a failed
        // unpacking touched it.
        schreiben(pfad("aus/a.mdb"), "alter Stand");
        ZipSteuerung s;
        Protokoll p;
        p.anhaengen(s);
        if (f.einrichten) f.einrichten(s);
        s.Modus = ZipModus::Entpacken;
        s.Archiv = f.archiv;
        s.Zielordner = pfad("aus");
        s.Namen = f.namen;
        EXPECT_EQ(s.Entpacken(), f.code);
        EXPECT_FALSE(s.BeschreibungEntpacken(f.code).startsWith("Unbekannt"));
        if (f.code != ZipEntpackenAbgebrochen) {
            EXPECT_EQ(p.fehler.value(0), f.code);
        }
        EXPECT_EQ(lesen(pfad("aus/a.mdb")), QByteArray("alter Stand"));
        // No temporary file stays behind.
        const QStringList uebrig = dateienIn(pfad("aus"));
        // b.ini may be present or not: its few bytes stay below the 4096 at which writing fails,
        // so it can succeed while a.mdb does not.
        EXPECT_TRUE(uebrig == QStringList{"a.mdb"} || uebrig == (QStringList{"a.mdb", "b.ini"})) << uebrig.join(",").toStdString();
    }
}

TEST_F(ZipCodes, ReparaturAufVollemDatentraegerLaesstDasArchivStehen) {
    QByteArray b = lesen(pfad("heil.zip"));
    // The ZIP end record takes 22 bytes without a comment, so losing 30 also cuts into the
    // directory before it and leaves something to repair.
    schreiben(pfad("heil.zip"), b.left(b.size() - 30));
    const auto vorher = stand();
    ZipSteuerung s;
    s.Naht.schreiben = [](const QString&, int64_t pos) { return pos > 4096 ? ENOSPC : 0; };
    EXPECT_EQ(s.Reparieren(true, pfad("heil.zip")), ZipDatentraegerVoll);
    EXPECT_TRUE(stand() == vorher);
    s.ProcessMessages = [](bool& a) { a = true; };
    // The same object is used again, so the write fault must be removed for the cancel to be the
    // only cause of failure.
    s.Naht.schreiben = nullptr;
    EXPECT_EQ(s.Reparieren(true, pfad("heil.zip")), ZipEntpackenAbgebrochen);
    EXPECT_TRUE(stand() == vorher);
    // The cancelling callback is still set, yet the missing archive must be what is reported.
    EXPECT_EQ(s.Reparieren(true, pfad("fehlt.zip")), ZipArchivFehlt);
}

}  // namespace
