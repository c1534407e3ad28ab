// The shared parts of both backup runs: database images made one at a time
// while the layer packs, and the restore's safety copies, which must keep
// the replaced content apart from the restored file.

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "DialogUmgebung.h"
#include "Sicherungstesthilfen.h"
#include "common/Dateihilfen.h"
#include "dialogs/Archivattribut.h"
#include "dialogs/Module1.h"
#include "dialogs/Sicherungslauf.h"
#include "dialogs/ZipSicherungNeu.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Datum.h"
#include "platform/zip/ZipSteuerung.h"

namespace {

using namespace sicherungstest;

// A database of n rows, closed.
void datenbank(const QString& pfad, int n) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(pfad).constData(), &db), SQLITE_OK);
    const QByteArray sql = "CREATE TABLE Konten (Nr INTEGER, Name TEXT);"
                           "WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < " +
                           QByteArray::number(n) + ") INSERT INTO Konten SELECT i, 'Konto ' || i FROM z;";
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

long zeilen(const QString& pfad) {
    sqlite3* db = nullptr;
    long n = -1;
    if (sqlite3_open_v2(QFile::encodeName(pfad).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Konten", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = long(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

QStringList versteckte(const QString& ordner) {
    QStringList r;
    for (const QString& n : QDir(ordner).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (n.startsWith(u'.') && n != corvexa::Sicherungsstanddatei && !n.startsWith(corvexa::Sicherungsstanddatei))
            r << n;
    return r;
}

// --- images -----------------------------------------------------------------------

TEST(Datenbankabbilder, EinAbbildZurZeitUndKeinesDanach) {
    QTemporaryDir dir;
    const QString daten = dir.filePath(QStringLiteral("daten/"));
    QDir().mkpath(daten);
    for (int i = 1; i <= 3; ++i) datenbank(daten + QStringLiteral("TLDN00%1.MDB").arg(i), 100 * i);
    schreiben(daten + QStringLiteral("Notiz.TXT"), "keine Datenbank");
    const QString archiv = dir.filePath(QStringLiteral("s.zip"));

    corvexa::Datenbankabbilder abbilder;
    ziparchiv::ZipSteuerung z;
    z.Archiv = archiv;
    z.Quellordner = daten;
    for (const QString& n : {QStringLiteral("TLDN001.MDB"), QStringLiteral("Notiz.TXT"), QStringLiteral("TLDN002.MDB"),
                             QStringLiteral("TLDN003.MDB")})
        z.Namen << abbilder.Name(daten + n, QString(), QDateTime());
    // what lies beside the sources whenever the layer opens a file to store
    qsizetype hoechstens = 0;
    QStringList geoeffnet;
    z.Naht.quelleOeffnen = [&](const QString& datei) {
        hoechstens = std::max(hoechstens, versteckte(daten).size());
        geoeffnet << datei;
        return 0;
    };
    ASSERT_EQ(z.Packen(), 0);
    EXPECT_EQ(hoechstens, 1);
    EXPECT_TRUE(versteckte(daten).isEmpty()) << versteckte(daten).join(u' ').toStdString();
    // after the check that each source can be opened, the packing reads
    // each database's image
    EXPECT_EQ(geoeffnet.filter(QStringLiteral("/.TLDN")).size(), 3) << geoeffnet.join(u' ').toStdString();
    EXPECT_EQ(z.GespeicherteDateien().size(), 4);
    EXPECT_TRUE(z.GespeicherteDateien().contains(daten + QStringLiteral("TLDN002.MDB")));
    EXPECT_TRUE(unzipTest(archiv));
    EXPECT_EQ(eintraege(archiv),
              (QStringList{"Notiz.TXT", "TLDN001.MDB", "TLDN002.MDB", "TLDN003.MDB"}));

    const QString aus = dir.filePath(QStringLiteral("aus/"));
    ziparchiv::ZipSteuerung e;
    e.Modus = ziparchiv::ZipModus::Entpacken;
    e.Archiv = archiv;
    e.Zielordner = aus;
    ASSERT_EQ(e.Entpacken(), 0);
    for (int i = 1; i <= 3; ++i) {
        const QString db = aus + QStringLiteral("TLDN00%1.MDB").arg(i);
        EXPECT_EQ(integritaet(db), QStringLiteral("ok"));
        EXPECT_EQ(zeilen(db), 100 * i);
    }
}

// A database whose image cannot be made (a damaged file behind the header):
// the window reports it with its message and stores everything else
// completely; the file is not stored and keeps its archive flag.
TEST(SicherungsfensterAbbild, MisslungenesAbbildWirdGemeldetUndNichtGespeichert) {
    testApp();
    QTemporaryDir dir;
    const QString daten = dir.filePath(QStringLiteral("daten/"));
    const QString prog = dir.filePath(QStringLiteral("prog/"));
    const QString ziel = dir.filePath(QStringLiteral("ziel/"));
    for (const QString& o : {daten, prog, ziel}) QDir().mkpath(o);
    datenbank(daten + QStringLiteral("TLDN001.MDB"), 50);
    schreiben(daten + QStringLiteral("TLDN002.MDB"), QByteArray("SQLite format 3\0", 16) + QByteArray(5000, '\x5a'));
    schreiben(prog + QStringLiteral("Rechnung.LST"), "liste");

    corvexa::SicherungOptionenWerte werte;
    werte.Sichern = true;
    werte.HauptDatei = daten + QStringLiteral("TLDN001.MDB");
    werte.SicherungsMaske = daten + QStringLiteral("TLDN*.MDB;") + prog + QStringLiteral("*.LST");
    werte.ZipDateiname = QStringLiteral("TaldrinSicherung");
    werte.AktuellesDatenlaufwerk = daten;
    werte.ReportVerzeichnis = prog;
    werte.IniDatei = dir.filePath(QStringLiteral("Taldrin.INI"));
    werte.IniAnwendung = QStringLiteral("Taldrin");
    werte.IniAbschnitt = QStringLiteral("AlleMandanten");
    corvexa::ZipSicherungNeu w;
    w.SicherungOptionen(werte);
    w.setLaufwerk(ziel);
    w.NurGeänderteDateien->setChecked(false);
    w.ErsteAktivierung();
    ASSERT_EQ(w.Dateien.GewaehlteDateien, 3);
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbNo);  // go on after the error
    w.commask_Click(1);

    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_TRUE(skript.meldungen()[0].prompt.contains(w.ZipFehlertext(ziparchiv::ZipPackQuelleNichtLesbar)))
        << skript.meldungen()[0].prompt.toStdString();
    EXPECT_TRUE(w.StatusAnzeige->Caption().contains(QStringLiteral("Dabei sind 1 Fehler aufgetreten")))
        << w.StatusAnzeige->Caption().toStdString();
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungAlles.ZIP");
    EXPECT_TRUE(unzipTest(archiv));
    EXPECT_EQ(eintraege(archiv), (QStringList{"Rechnung.LST", "TLDN001.MDB"}));
    EXPECT_TRUE(versteckte(daten).isEmpty()) << versteckte(daten).join(u' ').toStdString();
    EXPECT_TRUE(corvexa::ArchivAttributGesetzt(daten + QStringLiteral("TLDN002.MDB")));
    EXPECT_FALSE(corvexa::ArchivAttributGesetzt(daten + QStringLiteral("TLDN001.MDB")));
}

// --- restore ----------------------------------------------------------------------

struct Ruecksicherungsordner {
    QTemporaryDir dir;
    QString daten, archiv;
    Ruecksicherungsordner() {
        daten = dir.filePath(QStringLiteral("daten/"));
        QDir().mkpath(daten);
        archiv = dir.filePath(QStringLiteral("s.zip"));
        schreiben(daten + QStringLiteral("A.LST"), "archiviert A");
        schreiben(daten + QStringLiteral("B.LST"), "archiviert B");
        packen(archiv, daten, {ziparchiv::ZipName(QStringLiteral("A.LST")), ziparchiv::ZipName(QStringLiteral("B.LST"))});
        schreiben(daten + QStringLiteral("A.LST"), "aktuell A");
        schreiben(daten + QStringLiteral("B.LST"), "aktuell B");
    }
    std::vector<corvexa::Rueckeintrag> eintraege() const {
        return {{QStringLiteral("A.LST"), daten, daten + QStringLiteral("A.LST"), 12},
                {QStringLiteral("B.LST"), daten, daten + QStringLiteral("B.LST"), 12}};
    }
};

nlink_t verweise(const QString& pfad) {
    struct stat st {};
    return ::stat(QFile::encodeName(pfad).constData(), &st) == 0 ? st.st_nlink : 0;
}

// The safety copy holds inhalt and stays so when the file at ziel is
// written in place, as the engine writes a database.
void kopieGetrennt(const QString& ziel, const QString& kopie, const QByteArray& inhalt) {
    EXPECT_EQ(verweise(ziel), 1u);
    QFile f(ziel);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("XXXXXXXX");
    f.close();
    EXPECT_EQ(lesen(kopie), inhalt);
}

// A fixed clock for the safety copies' dated names.
struct Uhr {
    Uhr() { vb::UhrSetzen([] { return QDateTime(QDate(2026, 12, 28), QTime(10, 15, 30)); }); }
    ~Uhr() { vb::UhrSetzen({}); }
};

// The safety copy holds the replaced content and stays apart from the
// restored file, also when the restored file is then written in place (as
// the engine writes a database); an earlier restore's copy of the same day
// stays, the new one takes the time into its name. Both with the safety
// folder on the same file system and on another one.
TEST(Ruecksicherungslauf, SicherheitskopieBleibtVomWiederhergestelltenGetrennt) {
    QTemporaryDir anderes(QStringLiteral("/dev/shm/taldrin-XXXXXX"));
    struct Fall {
        const char* name;
        QString backup;  // empty: "Backup/" of the data folder
    } faelle[] = {{"gleiches Dateisystem", {}}, {"anderes Dateisystem", anderes.isValid() ? anderes.filePath("Backup/") : QString()}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (!f.backup.isEmpty() && !anderes.isValid()) continue;
        Ruecksicherungsordner o;
        Uhr uhr;
        const QString backup = f.backup.isEmpty() ? o.daten + QStringLiteral("Backup/") : f.backup;
        QDir(backup).removeRecursively();
        QDir().mkpath(backup);
        schreiben(backup + QStringLiteral("A_20261228.LST"), "aeltere Kopie");
        ziparchiv::ZipSteuerung z;
        corvexa::Ruecksicherungslauf lauf(z, o.archiv, backup);
        QStringList fehler;
        lauf.Fehler = [&](const QString& kopf, const QString&) { fehler << kopf; };
        ASSERT_EQ(lauf.Vorbereiten(o.eintraege()), corvexa::Ruecksicherungslauf::Bereit);
        lauf.Ausfuehren();
        EXPECT_TRUE(fehler.isEmpty()) << fehler.join(u' ').toStdString();
        EXPECT_FALSE(lauf.Unvollstaendig());
        EXPECT_EQ(lesen(o.daten + QStringLiteral("A.LST")), QByteArray("archiviert A"));
        EXPECT_EQ(lesen(o.daten + QStringLiteral("B.LST")), QByteArray("archiviert B"));
        EXPECT_EQ(lesen(backup + QStringLiteral("A_20261228.LST")), QByteArray("aeltere Kopie"));
        EXPECT_EQ(lesen(backup + QStringLiteral("A_20261228_101530.LST")), QByteArray("aktuell A"));
        EXPECT_EQ(lesen(backup + QStringLiteral("B_20261228.LST")), QByteArray("aktuell B"));
        kopieGetrennt(o.daten + QStringLiteral("A.LST"), backup + QStringLiteral("A_20261228_101530.LST"), "aktuell A");
        EXPECT_EQ(QDir(backup).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"A_20261228.LST", "A_20261228_101530.LST", "B_20261228.LST"}));
    }
}

// An extraction that fails replaces nothing: the targets and the older
// safety copy stay as they were, no copy stands for a file that had none,
// and nothing temporary is left.
TEST(Ruecksicherungslauf, ScheiterndesEntpackenLaesstZieleUndAeltereKopie) {
    Ruecksicherungsordner o;
    Uhr uhr;
    const QString backup = o.daten + QStringLiteral("Backup/");
    QDir().mkpath(backup);
    schreiben(backup + QStringLiteral("A_20261228.LST"), "aeltere Kopie");
    ziparchiv::ZipSteuerung z;
    z.Naht.schreiben = [](const QString& datei, int64_t) { return datei.endsWith(QLatin1String("B.LST")) ? ENOSPC : 0; };
    corvexa::Ruecksicherungslauf lauf(z, o.archiv, backup);
    ASSERT_EQ(lauf.Vorbereiten(o.eintraege()), corvexa::Ruecksicherungslauf::Bereit);
    lauf.Ausfuehren();
    EXPECT_TRUE(lauf.Unvollstaendig());
    EXPECT_TRUE(lauf.Ersetzt().isEmpty());
    EXPECT_EQ(lesen(o.daten + QStringLiteral("A.LST")), QByteArray("aktuell A"));
    EXPECT_EQ(lesen(o.daten + QStringLiteral("B.LST")), QByteArray("aktuell B"));
    EXPECT_EQ(lesen(backup + QStringLiteral("A_20261228.LST")), QByteArray("aeltere Kopie"));
    EXPECT_EQ(QDir(backup).entryList(QDir::Files | QDir::Hidden), QStringList{"A_20261228.LST"});
    EXPECT_EQ(verweise(o.daten + QStringLiteral("A.LST")), 1u);
    EXPECT_EQ(QDir(o.daten).entryList(QDir::Files | QDir::Hidden), (QStringList{"A.LST", "B.LST"}));
}

// The copy name's rename over its target fails after the safety copy took
// its place: the target stays, and its safety copy is a copy of its own,
// not a second name of the live file that would change with it.
TEST(Ruecksicherungslauf, ScheiterndesUmbenennenLaesstEigenstaendigeKopie) {
    Ruecksicherungsordner o;
    Uhr uhr;
    schreiben(o.daten + QStringLiteral("A.LST"), "archiviert A");
    packen(o.archiv, o.daten, {ziparchiv::ZipName(QStringLiteral("A.LST"), QStringLiteral("A_(Kopie_1).LST"))});
    schreiben(o.daten + QStringLiteral("A.LST"), "aktuell A");
    const QString backup = o.daten + QStringLiteral("Backup/");
    corvexa::Ruecksicherungsnaht().umbenennen = [](const QString& von, const QString& nach) {
        return von.contains(QLatin1String("Kopie")) && nach.endsWith(QLatin1String("/A.LST")) ? EACCES : 0;
    };
    ziparchiv::ZipSteuerung z;
    corvexa::Ruecksicherungslauf lauf(z, o.archiv, backup);
    QStringList fehler;
    lauf.Fehler = [&](const QString& kopf, const QString&) { fehler << kopf; };
    ASSERT_EQ(lauf.Vorbereiten({{QStringLiteral("A_(Kopie_1).LST"), o.daten, o.daten + QStringLiteral("A.LST"), 12}}),
              corvexa::Ruecksicherungslauf::Bereit);
    ASSERT_TRUE(QDir().mkpath(backup));
    lauf.Ausfuehren();
    corvexa::Ruecksicherungsnaht() = {};
    EXPECT_EQ(fehler, QStringList{
                          QStringLiteral("Fehler beim Umbenennen der Archivdatei in den Namen der zu ersetzenden Datei!")});
    EXPECT_EQ(lesen(o.daten + QStringLiteral("A.LST")), QByteArray("aktuell A"));
    kopieGetrennt(o.daten + QStringLiteral("A.LST"), backup + QStringLiteral("A_20261228.LST"), "aktuell A");
    EXPECT_EQ(QDir(backup).entryList(QDir::Files | QDir::Hidden), QStringList{"A_20261228.LST"});
    EXPECT_EQ(QDir(o.daten).entryList(QDir::Files | QDir::Hidden), (QStringList{"A.LST", "B.LST"}));
}

}  // namespace
