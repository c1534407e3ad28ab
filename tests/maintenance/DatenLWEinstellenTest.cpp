// The data-folder window: the drive search on a temporary tree and the
// switch of the data folder with its fallbacks.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <semaphore>
#include <sys/stat.h>
#include <unistd.h>

#include "WartungUmgebung.h"
#include "app/Einrichtung.h"
#include "app/Programmteile.h"
#include "button/QXXPButton.h"
#include "common/Bildordner.h"
#include "common/Kindprozess.h"
#include "core/Hilfsfunktionen.h"
#include "framework/Fensterhilfen.h"
#include "framework/Titelhinweis.h"
#include "framework/GridAllgemein.h"
#include "maintenance/DatenLWEinstellen.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Zahlenfeld.h"
#include "dialogs/Corvexa.h"



namespace {

// Creates missing parent folders first, so a test can name a deep path in one call. The default
// content is one byte, enough for a search by file name but not a client database. A failed
// ASSERT_TRUE leaves this helper alone; the calling test runs on and is marked as failed. The file
// is flushed and closed when f goes out of scope.
void datei(const QString& pfad, const QByteArray& inhalt = "x") {
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

// If the file cannot be opened, the result is the hash of empty input rather than an error.
QByteArray hash(const QString& pfad) {
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs the walk to its end on the calling thread, since nothing clears laeuft. The count handed
// out through anzahl is the walk's own return value, not the size of the list, so a test can
// compare the two.
std::vector<Mandantenfund> suchen(const QString& wurzel, const QString& muster, long* anzahl = nullptr) {
    std::vector<Mandantenfund> funde;
    std::atomic<bool> laeuft{true};
    const long n = MandantenSuchen(wurzel, muster, [&](Mandantenfund&& f) { funde.push_back(std::move(f)); }, laeuft);
    if (anzahl) *anzahl = n;
    return funde;
}

// Cuts the root off by length and appends the number: with root "/t/" a find in "/t/a/" with
// number 1 becomes "a/1". wurzel therefore has to end with a slash, or the results would begin
// with one. Sorting as text keeps the tests independent of the order in which the file system
// lists its entries.
QStringList orte(const std::vector<Mandantenfund>& funde, const QString& wurzel) {
    QStringList l;
    for (const Mandantenfund& f : funde) l << QString(f.ordner).remove(0, wurzel.size()) + QString::number(f.nummer);
    l.sort();
    return l;
}

TEST(Mandantensuche, NamenUndMuster) {
    struct Fall {
        const char* name;
        bool alle;      // matches "tldn###*.mdb"
        bool nummer5;   // matches "TLDN005.MDB"
    };
    // Matching ignores case and looks at both ends of the name. "XTLDN005.MDB" and
    // "TLDNkopie_TLDN005.MDB" both end in the name searched for, yet only the second passes for
    // number 5, because it also begins with TLDN.
    const Fall faelle[] = {
        {"TLDN005.MDB", true, true},
        {"tldn005.mdb", true, true},
        {"TlDn005.MdB", true, true},
        {"TLDN001.MDB", true, false},
        {"TLDN1234.MDB", true, false},
        {"TLDN12.MDB", false, false},
        {"XTLDN005.MDB", false, false},
        {"TLDN005.MDB.bak", false, false},
        {"TLDN001_alt.MDB", false, false},              // longer: its last twelve do not match
        {"TLDNkopie_TLDN1234.MDB", true, false},        // longer: its last twelve match
        {"TLDNkopie_TLDN005.MDB", false, true},     // eleven for the number, twelve for all
    };
    // Null asks for every client. A number is padded with zeros to at least three digits, so 5
    // becomes 005 while 1234 keeps its four.
    EXPECT_EQ(MandantenSuchmuster(vb::Variant::Null()), QStringLiteral("tldn###*.mdb"));
    EXPECT_EQ(MandantenSuchmuster(vb::Variant(int32_t(5))), QStringLiteral("TLDN005.MDB"));
    EXPECT_EQ(MandantenSuchmuster(vb::Variant(int32_t(1234))), QStringLiteral("TLDN1234.MDB"));
    for (const Fall& f : faelle) {
        const QString n = QString::fromUtf8(f.name);
        EXPECT_EQ(MandantennamePasst(n, QStringLiteral("tldn###*.mdb")), f.alle) << f.name;
        EXPECT_EQ(MandantennamePasst(n, QStringLiteral("TLDN005.MDB")), f.nummer5) << f.name;
    }
    EXPECT_EQ(MandantennummerVonName(QStringLiteral("TLDN005.MDB")), 5);
    EXPECT_EQ(MandantennummerVonName(QStringLiteral("tldn1234.mdb")), 1234);
}

TEST(Mandantensuche, OrtszeitStattWeltzeit) {
    // The zone belongs to the whole process, so the old value is kept for the tests that follow.
    // The C library takes up a changed TZ reliably after tzset(), hence the call after each
    // change.
    const QByteArray vorher = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    // 1 July 2026 10:00:05 UTC is 12:00:05 in summer time, 1 January 23:30 UTC the next day.
    EXPECT_EQ(FundZeileFormatieren(1782900005), QStringLiteral("01.07.2026     12:00:05"));
    EXPECT_EQ(FundZeileFormatieren(1767310200), QStringLiteral("02.01.2026     00:30:00"));
    // An unset variable reads as empty here and is removed again instead of being left behind as
    // an empty one.
    if (vorher.isEmpty()) qunsetenv("TZ");
    else qputenv("TZ", vorher);
    ::tzset();
}

TEST(Mandantensuche, FolgtKeinerVerknuepfungUndEndet) {
    QTemporaryDir baum, fremd;
    // The trailing slash is what orte() needs to cut the root off cleanly.
    const QString w = baum.path() + u'/';
    datei(w + QStringLiteral("a/TLDN001.MDB"));
    datei(w + QStringLiteral("a/tldn002.mdb"));
    datei(w + QStringLiteral("a/b/TLDN003.MDB"));
    datei(w + QStringLiteral("a/b/notiz.txt"));
    datei(w + QStringLiteral("TLDN010.MDB"));
    datei(fremd.path() + QStringLiteral("/TLDN099.MDB"));
    // A cycle back to the top, a link into another tree, a link to a file.
    ASSERT_EQ(::symlink(baum.path().toLocal8Bit().constData(), (w + QStringLiteral("a/b/zurueck")).toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(fremd.path().toLocal8Bit().constData(), (w + QStringLiteral("fremd")).toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink((fremd.path() + QStringLiteral("/TLDN099.MDB")).toLocal8Bit().constData(),
                        (w + QStringLiteral("TLDN098.MDB")).toLocal8Bit().constData()),
              0);
    long n = 0;
    const auto funde = suchen(baum.path(), QStringLiteral("tldn###*.mdb"), &n);
    // The four real files count: 001, 002, 003 and 010. notiz.txt fails the pattern, 098 is itself
    // a link, and 099 could be reached only through a linked folder. Following "zurueck" would
    // report the same files again.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(orte(funde, w), (QStringList{QStringLiteral("10"), QStringLiteral("a/1"), QStringLiteral("a/2"),
                                           QStringLiteral("a/b/3")}));
    EXPECT_EQ(orte(suchen(baum.path(), QStringLiteral("TLDN002.MDB")), w), QStringList{QStringLiteral("a/2")});
    for (const Mandantenfund& f : funde) {
        EXPECT_TRUE(f.ordner.endsWith(u'/'));
        // The text from FundZeileFormatieren has a fixed width: ten characters for the date, five
        // blanks and eight for the time make 23.
        EXPECT_EQ(f.zuletzt.size(), 23) << f.zuletzt.toStdString();
    }

    // A stop after the first find.
    std::atomic<bool> laeuft{true};
    std::vector<Mandantenfund> erste;
    EXPECT_EQ(MandantenSuchen(baum.path(), QStringLiteral("tldn###*.mdb"),
                              [&](Mandantenfund&& f) {
                                  // The callback itself clears the flag, so the walk has to look
                                  // at it again before handing over another find. The returned
                                  // count includes the find during which it was stopped.
                                  erste.push_back(std::move(f));
                                  laeuft = false;
                              },
                              laeuft),
              1);
    EXPECT_EQ(erste.size(), 1u);
}

TEST(Mandantensuche, UnlesbarerOrdnerWirdUebergangen) {
    // Mode bits do not hold back root, so the check needs a process without those rights and is
    // skipped where none can be had.
    if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    QTemporaryDir baum;
    const QString w = baum.path() + u'/';
    datei(w + QStringLiteral("offen/TLDN001.MDB"));
    datei(w + QStringLiteral("zu/TLDN002.MDB"));
    datei(w + QStringLiteral("zu/tiefer/TLDN003.MDB"));
    datei(w + QStringLiteral("TLDN004.MDB"));
    const std::string zu = (w + QStringLiteral("zu")).toStdString();
    EXPECT_EQ(Kindprozess::OhneRechtePruefen({baum.path().toStdString()},
                                              [&] {
                                                  // Mode 0 takes away both listing and entering the
                                                  // folder. It goes back to 0700 after the search so
                                                  // that the temporary tree can be cleared away.
                                                  ASSERT_EQ(::chmod(zu.c_str(), 0), 0);
                                                  const auto funde = suchen(baum.path(), QStringLiteral("tldn###*.mdb"));
                                                  // The closed folder costs its own finds, 2 and the
                                                  // deeper 3, but does not end the walk: its siblings
                                                  // are still reported.
                                                  EXPECT_EQ(orte(funde, w), (QStringList{QStringLiteral("4"),
                                                                                         QStringLiteral("offen/1")}));
                                                  ::chmod(zu.c_str(), 0700);
                                              }),
              0);
}

// ---- the window and the switch ----------------------------------------------------------

class Ordnerwahl : public corvexa::mBrowseDialog {
public:
    explicit Ordnerwahl(QString ordner) : m_ordner(std::move(ordner)) {}
    // Replaces the real folder dialog, so no user is needed. An empty folder plays the cancelled
    // dialog: false is returned and m_returnPath stays as it was. Otherwise the path goes into the
    // base class field, exactly as given and without an added slash.
    bool Show() override {
        if (m_ordner.isEmpty()) return false;
        m_returnPath = m_ordner;
        return true;
    }
    QString m_ordner;
};

// Fixture with two clients in the usual data folder and a second, empty folder as the target of
// searches and switches. The tests steer the window through static hooks, which outlive a single
// window and so have to be reset after each test.
class Datenlaufwerk : public WartungTest {
protected:
    // Owns the window; opening another one destroys the one before.
    std::unique_ptr<DatenLWEinstellen> fenster;
    QTemporaryDir anderer;

    void SetUp() override {
        WartungTest::SetUp();
        Gridumgebung().Grafikverzeichnis = [] { return QStringLiteral(TALDRIN_BINARY_DIR "/app/Grafik/"); };
        mandanten({{1, "Erster"}, {2, "Zweiter"}});
    }
    void TearDown() override {
        // The window goes first, while the hooks it may use are still set. The hooks must then be
        // replaced because the tests' lambdas capture local variables by reference, and those are
        // gone once the test body has ended. The dialog factory gets its normal function back
        // rather than null.
        fenster.reset();
        DatenLWEinstellen::OrdnerdialogErzeugen = [] {
            return corvexa::Erzeugen<corvexa::mBrowseDialog>(QStringLiteral("mBrowseDialog"));
        };
        DatenLWEinstellen::NachFund = nullptr;
        Gridumgebung().Grafikverzeichnis = nullptr;
        WartungTest::TearDown();
    }
    // The returned pointer does not own the window and is valid until the next call or TearDown.
    // Handling the events once lets the showing take effect before a test looks at visibility or
    // focus.
    DatenLWEinstellen* oeffnen() {
        fenster = std::make_unique<DatenLWEinstellen>();
        fenster->resize(760, 420);
        fenster->show();
        QApplication::processEvents();
        return fenster.get();
    }
    // The search needs a running event loop to bring its finds into the window, so this polls
    // instead of blocking. It gives up after 2000 rounds of 2 ms, about four seconds plus the
    // event handling, without failing; callers check SucheLaeuft themselves. The last round
    // handles events still queued when the search ended.
    void warten() {
        for (int i = 0; i < 2000 && fenster->SucheLaeuft; ++i) {
            QApplication::processEvents();
            QThread::msleep(2);
        }
        QApplication::processEvents();
    }
    // Joins number and folder of each row in the order shown, so comparing the list also checks
    // the sorting.
    QStringList zeilen() const {
        QStringList l;
        for (long z = 0; z < fenster->TDBGrid1->Zeilenzahl(); ++z)
            l << fenster->TDBGrid1->Zelltext(z, 0) + u' ' + fenster->TDBGrid1->Zelltext(z, 1);
        return l;
    }
    // A missing file gives an empty string, so a test for a contained entry fails plainly.
    QString ini() const {
        QFile f(Programmverzeichnis + QStringLiteral("Taldrin.INI"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static const MandantZustand& m() { return AktiverMandant(); }
    // A client file's name and settings rows.
    static QString inhalt(const QString& pfad) {
        // Opened shared and read-only, so taking the snapshot does not alter the file. Null is
        // written as "<Null>" to keep it apart from an empty text, and the fixed sort order makes
        // two calls comparable as strings.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(pfad, false, true);
        QString t;
        for (const char* sql : {"SELECT Suchname FROM Mandant", "SELECT * FROM Einstellungen ORDER BY Einstellung"}) {
            dao::Recordset rs = db.OpenRecordset(QString::fromUtf8(sql), dao::dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext())
                for (int i = 0; i < rs.Fields().Count(); ++i) t += (rs.Wert(i).istNull() ? QStringLiteral("<Null>") : vb::CStr(rs.Wert(i))) + u'|';
            rs.Close();
        }
        db.Close();
        ws.Close();
        return t;
    }
};

TEST_F(Datenlaufwerk, SucheSortiertUndAktiviertDenMarkierten) {
    const QString w = anderer.path() + u'/';
    datei(w + QStringLiteral("z/TLDN003.MDB"));
    datei(w + QStringLiteral("b/TLDN010.MDB"));
    datei(w + QStringLiteral("b/TLDN002.MDB"));
    // Has the right extension but not the name pattern, so it must not show up among the three
    // finds.
    datei(w + QStringLiteral("b/kein.mdb"));
    DatenLWEinstellen* f = oeffnen();
    EXPECT_TRUE(f->Drive1->isVisible());
    EXPECT_EQ(f->AltesVerzeichnis->text(), daten->pfad());
    // Button 3 needs a find to act on, so it is disabled until a search has brought one.
    EXPECT_FALSE(f->commask[3]->isEnabled());
    // Points the search at the temporary tree instead of a real drive.
    f->Suchwurzel = anderer.path();
    f->commask_Click(1);
    // The click returns while the search is still running; the rows are complete only after
    // warten().
    EXPECT_TRUE(f->SucheLaeuft);
    warten();
    EXPECT_FALSE(f->SucheLaeuft);
    // Sorted by folder first and by number within it. The number counts as a number: as text, 10
    // would come before 2.
    EXPECT_EQ(zeilen(), (QStringList{QStringLiteral("2 ") + w + QStringLiteral("b/"),
                                     QStringLiteral("10 ") + w + QStringLiteral("b/"),
                                     QStringLiteral("3 ") + w + QStringLiteral("z/")}));
    EXPECT_TRUE(f->TDBGrid1->Caption().startsWith(QStringLiteral("3 gefundene Mandanten in ")));
    EXPECT_TRUE(f->commask[3]->isEnabled());

    // A number search.
    f->Suchnummer->setValue(vb::Variant(int32_t(10)));
    // A new search replaces the earlier rows; with number 10 set, one of the three files is left.
    f->commask_Click(1);
    warten();
    EXPECT_EQ(zeilen(), QStringList{QStringLiteral("10 ") + w + QStringLiteral("b/")});
}

TEST_F(Datenlaufwerk, EineTasteHaeltDieSucheAnUndDieFundeBleiben) {
    const QString w = anderer.path() + u'/';
    // arg() fills both places marked %1, giving o1/TLDN001.MDB to o5/TLDN005.MDB. With five
    // possible finds, a single row proves that the walk was really stopped.
    for (int i = 1; i <= 5; ++i) datei(w + QStringLiteral("o%1/TLDN00%1.MDB").arg(i));
    // Starts at zero, so the search blocks in NachFund right after its first find until the test
    // releases it. The event loop goes on meanwhile because the search runs on another thread,
    // which is also why the counter is atomic.
    std::binary_semaphore weiter(0);
    std::atomic<int> funde{0};
    DatenLWEinstellen::NachFund = [&] {
        ++funde;
        weiter.acquire();
    };
    DatenLWEinstellen* f = oeffnen();
    f->Suchwurzel = anderer.path();
    f->commask_Click(1);
    // LetzteFundzeile is negative until a find has reached the grid. The loop is bounded so that a
    // missing find fails the assertion below instead of hanging.
    for (int i = 0; i < 2000 && f->LetzteFundzeile < 0; ++i) {
        QApplication::processEvents();
        QThread::msleep(1);
    }
    ASSERT_EQ(f->LetzteFundzeile, 0);
    // The window stays usable meanwhile; a key stops the walk.
    QWidget* fokus = QApplication::focusWidget();
    // Without an active window there may be no focus widget; the key then goes to the window
    // itself.
    QTest::keyClick(fokus ? fokus : static_cast<QWidget*>(f), Qt::Key_Space);
    // The order matters: the stop request is in place before the search may go on. Released first,
    // the walk could reach a second find before the key arrives.
    weiter.release();
    warten();
    EXPECT_FALSE(f->SucheLaeuft);
    EXPECT_EQ(funde.load(), 1);
    EXPECT_EQ(zeilen().size(), 1);
    EXPECT_TRUE(f->commask[3]->isEnabled());
    EXPECT_TRUE(f->isVisible());
    // "Abbruch" while a search runs stops it and keeps the window open.
    DatenLWEinstellen::NachFund = [&] { weiter.acquire(); };
    // The one release above was used up by the one find, so the semaphore is at zero again and
    // this search is held at its first find too.
    f->commask_Click(1);
    for (int i = 0; i < 2000 && f->LetzteFundzeile < 0; ++i) {
        QApplication::processEvents();
        QThread::msleep(1);
    }
    f->commask_Click(0);
    weiter.release();
    warten();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(zeilen().size(), 1);
    // The same button again, now with no search running, closes the window.
    f->commask_Click(0);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(Datenlaufwerk, LeererOrdnerBekommtMandantNullUndGleicherOrdnerSchreibtNichts) {
    // The current folder again: nothing happens, not even the INI write.
    DatenLWEinstellen::OrdnerdialogErzeugen = [&] { return std::make_unique<Ordnerwahl>(daten->pfad()); };
    DatenLWEinstellen* f = oeffnen();
    f->commask_Click(2);
    // Choosing the current folder counts as done, so the window closes although client and INI
    // file stay as they are.
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(m().AktiveMandantNr, 1);
    EXPECT_FALSE(QFile::exists(Programmverzeichnis + QStringLiteral("Taldrin.INI")));

    // A folder without clients: client 0 there, with the system decimals.
    DatenLWEinstellen::OrdnerdialogErzeugen = [&] { return std::make_unique<Ordnerwahl>(anderer.path()); };
    f = oeffnen();
    f->commask_Click(2);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(m().AktiveMandantNr, 0);
    // The dialog gave the path without a final slash; the switch adds it, and the INI entry
    // carries it as well.
    EXPECT_EQ(m().Datenverzeichnis, anderer.path() + u'/');
    EXPECT_TRUE(m().MandantDatenbank.istOffen());
    EXPECT_TRUE(QFile::exists(anderer.path() + QStringLiteral("/TLDN000.MDB")));
    EXPECT_TRUE(ini().contains(QStringLiteral("Datenlaufwerk=") + anderer.path() + u'/')) << ini().toStdString();
    EXPECT_TRUE(MandantenlisteVeraltet);

    // A cancelled dialog keeps the window open.
    DatenLWEinstellen::OrdnerdialogErzeugen = [&] { return std::make_unique<Ordnerwahl>(QString()); };
    f = oeffnen();
    // The empty path makes Ordnerwahl report a cancelled dialog.
    f->commask_Click(2);
    EXPECT_TRUE(f->isVisible());
}

TEST_F(Datenlaufwerk, FehlenderOrdnerOderDateiAendertNichts) {
    datei(anderer.path() + QStringLiteral("/eine_datei"));
    for (const QString& ziel : {anderer.path() + QStringLiteral("/fehlt"), anderer.path() + QStringLiteral("/eine_datei")}) {
        // Cleared on each pass, so the count below covers the messages of this target alone.
        schirm->meldungen.clear();
        // False means the folder was refused before anything changed: the old database is still
        // open and no INI file has been written.
        EXPECT_FALSE(DatenlaufwerkWechseln(-1, ziel));
        ASSERT_EQ(schirm->meldungen.size(), 1u);
        EXPECT_TRUE(schirm->meldungen[0].text.contains(QStringLiteral("Das Datenlaufwerk bleibt unverändert.")));
        EXPECT_EQ(m().Datenverzeichnis, daten->pfad());
        EXPECT_EQ(m().AktiveMandantNr, 1);
        EXPECT_TRUE(m().MandantDatenbank.istOffen());
    }
    EXPECT_FALSE(QFile::exists(Programmverzeichnis + QStringLiteral("Taldrin.INI")));
}

TEST_F(Datenlaufwerk, FalschesPasswortGibtEinenNeuenMandantenMitFreierNummer) {
    const QString neu = anderer.path() + u'/';
    // Client 0 and 3 there; 3 has a password that the user does not know.
    {
        // mandantAnlegen is steered to the other folder through the active Datenverzeichnis. The
        // old value is put back so that the later switch starts from the usual folder.
        const QString vorher = AktiverMandant().Datenverzeichnis;
        AktiverMandant().Datenverzeichnis = neu;
        ASSERT_TRUE(daten->mandantAnlegen(0));
        ASSERT_TRUE(daten->mandantAnlegen(3));
        AktiverMandant().Datenverzeichnis = vorher;
    }
    dao::Workspace ws = dao::DBEngine::CreateWorkspace();
    {
        dao::Database db = ws.OpenDatabase(neu + QStringLiteral("TLDN003.MDB"));
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Einstellungen"), dao::dbOpenTable);
        // In DAO, seeking needs a table-type recordset with a current index, so the index is
        // chosen before the recordset is handed on.
        rs.SetIndex(QStringLiteral("PrimaryKey"));
        ASSERT_TRUE(EinstellungSchreiben(rs, OptionsPasswortSchluessel(1), PasswortHashBilden(QStringLiteral("geheim"))));
        rs.Close();
        db.Close();
    }
    ws.Close();
    // The activation brings the file's structure up to date before it asks
    // for the password; its rows stay as they were.
    const QString vorher = inhalt(neu + QStringLiteral("TLDN003.MDB"));
    // The only answer provided is a wrong one, so client 3 stays locked and the switch has to find
    // another way.
    prompt->passwoerter = {QStringLiteral("falsch")};
    EXPECT_TRUE(DatenlaufwerkWechseln(3, neu));
    EXPECT_EQ(m().AktiveMandantNr, 1);  // 0 is taken: the first free number
    EXPECT_EQ(m().Datenverzeichnis, neu);
    EXPECT_TRUE(QFile::exists(neu + QStringLiteral("TLDN001.MDB")));
    // Compares the rows rather than a file hash, because the structure update may change bytes
    // without touching the content.
    EXPECT_EQ(inhalt(neu + QStringLiteral("TLDN003.MDB")), vorher);
    EXPECT_TRUE(ini().contains(QStringLiteral("Datenlaufwerk=") + neu));
}

TEST_F(Datenlaufwerk, KeinMandantMoeglichStelltDasAlteWiederHer) {
    // A folder named as client 0's file: no client can be made there.
    const QString neu = anderer.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(neu + QStringLiteral("TLDN000.MDB")));
    // True here does not mean that the new folder is in use: the attempt was made, failed with a
    // message, and the former folder and client were opened again. The INI file is left unwritten
    // in that case.
    EXPECT_TRUE(DatenlaufwerkWechseln(-1, neu));
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Leider konnte keine Mandanten-Datenbank geöffnet werden!")));
    EXPECT_EQ(m().Datenverzeichnis, daten->pfad());
    EXPECT_EQ(m().AktiveMandantNr, 1);
    EXPECT_TRUE(m().MandantDatenbank.istOffen());
    EXPECT_FALSE(QFile::exists(Programmverzeichnis + QStringLiteral("Taldrin.INI")));
}

TEST_F(Datenlaufwerk, EinExklusivGehaltenerFundWeichtEinemNeuenMandanten) {
    const QString neu = anderer.path() + u'/';
    {
        const QString vorher = AktiverMandant().Datenverzeichnis;
        AktiverMandant().Datenverzeichnis = neu;
        // Client 5 is the sole client in the new folder, so number 0 is free and becomes the
        // replacement expected below.
        ASSERT_TRUE(daten->mandantAnlegen(5));
        AktiverMandant().Datenverzeichnis = vorher;
    }
    const QString pfad = neu + QStringLiteral("TLDN005.MDB");
    // The child opens the file exclusively, reports it, and then waits for a word from the test,
    // so the lock lasts through the whole switch. The path is captured by value.
    Kindprozess halter([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad, true);
        k.melden("offen");
        k.warten();
        d.Close();
        ws.Close();
    });
    // Waits for the child's report; without it the switch could run before the lock is held.
    ASSERT_EQ(halter.hoeren(), "offen");
    // Taken after the child has opened the file, so anything the opening itself writes does not
    // count as a change made by the switch.
    const QByteArray vorher = hash(pfad);
    EXPECT_TRUE(DatenlaufwerkWechseln(5, neu));
    EXPECT_EQ(m().AktiveMandantNr, 0);
    EXPECT_EQ(m().Datenverzeichnis, neu);
    EXPECT_EQ(hash(pfad), vorher);
    // The child has to be told to go on before its end is awaited, since it is still sitting in
    // warten().
    halter.sagen("ende");
    EXPECT_EQ(halter.beenden(), 0);
}

TEST_F(Datenlaufwerk, DasProgrammOeffnetDasFenster) {
    // The program's set-up installs services of its own; the tests after
    // this one run without them.
    const Mandantendienste dienste = MandantendiensteSetzen();
    const Titelhinweisanzeige hinweise = TitelhinweisZeigen;
    // Both registrations are emptied first, so the checks below prove that ProgrammteileEinrichten
    // filled them.
    ProgrammteileLeeren();
    DatenordnerDialogZeigen = nullptr;
    ProgrammteileEinrichten();
    ASSERT_TRUE(ProgrammroutineVon(QStringLiteral("DatenlaufwerkDialog")));
    ASSERT_TRUE(bool(DatenordnerDialogZeigen));
    // Two ways lead to the window: the routine registered by name and the direct call. Each must
    // show it once.
    for (int weg = 0; weg < 2; ++weg) {
        bool gesehen = false;
        // Has to be queued before the dialog opens, because the call below returns only when the
        // window is closed. The timer fires inside the dialog's event loop, notes the title and
        // closes the window with button 0.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<DatenLWEinstellen*>(w); d && d->isVisible()) {
                    gesehen = d->windowTitle() == QStringLiteral("Datenlaufwerk einstellen");
                    d->commask_Click(0);
                }
        });
        if (weg == 0) ProgrammroutineVon(QStringLiteral("DatenlaufwerkDialog"))(0);
        else DatenlaufwerkDialog();
        EXPECT_TRUE(gesehen) << weg;
    }
    // Takes back what the set-up installed and restores the saved services and hint display, so
    // later tests find the state from before.
    ProgrammteileLeeren();
    DatenordnerDialogZeigen = nullptr;
    MandantendiensteSetzen() = dienste;
    TitelhinweisZeigen = hinweise;
}

TEST_F(Datenlaufwerk, Bild) {
    const QString w = anderer.path() + u'/';
    datei(w + QStringLiteral("Buchhaltung/TLDN001.MDB"));
    datei(w + QStringLiteral("Buchhaltung/TLDN002.MDB"));
    datei(w + QStringLiteral("Archiv/2025/TLDN001.MDB"));
    DatenLWEinstellen* f = oeffnen();
    f->Suchwurzel = anderer.path();
    f->commask_Click(1);
    warten();
    QApplication::processEvents();
    // grab() draws the widget into an image, so the picture does not depend on what else is on the
    // screen. The test checks that it can be saved and that three rows were there, not how it
    // looks.
    const QImage bild = f->grab().toImage();
    EXPECT_TRUE(bild.save(Bildordner() + QStringLiteral("/datenlaufwerk.png")));
    EXPECT_EQ(f->TDBGrid1->Zeilenzahl(), 3);
}

// The walk shows how far it got (folders seen, the folder being listed),
// Escape ends it with the window open and the finds kept, and each find
// shows its client's name beside the number.
TEST_F(Datenlaufwerk, FortschrittEscapeUndNameDesFundes) {
    const QString w = anderer.path() + u'/';
    QDir().mkpath(w + QStringLiteral("b"));
    // A copy of a real client database, from which the name "Zweiter" can be read. The five files
    // below hold a single byte and so yield no name.
    ASSERT_TRUE(QFile::copy(daten->mandantPfad(2), w + QStringLiteral("b/TLDN002.MDB")));
    for (int i = 1; i <= 5; ++i) datei(w + QStringLiteral("o%1/TLDN01%1.MDB").arg(i));
    std::binary_semaphore weiter(0);
    DatenLWEinstellen::NachFund = [&] { weiter.acquire(); };
    DatenLWEinstellen* f = oeffnen();
    f->Suchwurzel = anderer.path();
    QTest::mouseClick(f->commask[1], Qt::LeftButton);
    for (int i = 0; i < 2000 && f->LetzteFundzeile < 0; ++i) {
        QApplication::processEvents();
        QThread::msleep(1);
    }
    ASSERT_EQ(f->LetzteFundzeile, 0);
    // The progress text may come later than the first row, so up to 200 rounds of 5 ms are
    // allowed. The search is held in NachFund meanwhile, which keeps the count at one find.
    for (int i = 0; i < 200 && !f->TDBGrid1->Caption().contains(QStringLiteral("Ordner durchsucht")); ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    const QString stand = f->TDBGrid1->Caption();
    EXPECT_TRUE(stand.startsWith(QStringLiteral("Suchvorgang läuft... "))) << stand.toStdString();
    EXPECT_TRUE(stand.contains(QStringLiteral(" Ordner durchsucht, 1 Mandanten gefunden (Esc bricht ab): ") + w))
        << stand.toStdString();
    QWidget* fokus = QApplication::focusWidget();
    QTest::keyClick(fokus ? fokus : static_cast<QWidget*>(f), Qt::Key_Escape);
    // Released after Escape, so the search finds the stop request as soon as it goes on.
    weiter.release();
    warten();
    EXPECT_FALSE(f->SucheLaeuft);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(zeilen().size(), 1);
    // The caption tells a partial list from a complete one; the full search below must not carry
    // this ending.
    EXPECT_TRUE(f->TDBGrid1->Caption().endsWith(QStringLiteral(" (Suche abgebrochen)"))) << f->TDBGrid1->Caption().toStdString();

    // The whole walk: the real client file by its name, the others without one.
    DatenLWEinstellen::NachFund = nullptr;
    QTest::mouseClick(f->commask[1], Qt::LeftButton);
    warten();
    ASSERT_EQ(f->TDBGrid1->Zeilenzahl(), 6);
    QStringList namen;
    for (long z = 0; z < f->TDBGrid1->Zeilenzahl(); ++z)
        namen << f->TDBGrid1->Zelltext(z, 0) + u' ' + f->TDBGrid1->Zelltext(z, 3);
    // The rows follow the folders, b before o1 to o5. Number and name are joined by a blank, so a
    // row without a name ends in one, as in "11 ".
    EXPECT_EQ(namen, (QStringList{"2 Zweiter", "11 ", "12 ", "13 ", "14 ", "15 "}));
    EXPECT_FALSE(f->TDBGrid1->Caption().contains(QStringLiteral("abgebrochen")));
}

}  // namespace
