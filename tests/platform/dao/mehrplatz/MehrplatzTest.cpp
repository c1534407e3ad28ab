/*
 * Checks how several stations share one database file: registering with a kind of access
 * (Anmeldung), the lock file beside the database, and locks on single records (Satzsperre). Real
 * conflicts come from a forked child that takes a registration or lock and reports it through a
 * pipe. The parent has to hear that report before its own attempt, and say the closing word before
 * it waits for the exit status. Refusals are DaoErrors, compared by number. Other tests play both
 * sides within one process.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tests/common/Kindprozess.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"

using namespace dao::mehrplatz;

namespace {

// The error number a step raises, 0 when it succeeds.
template <class F>
long fehlerVon(F&& schritt) {
    try {
        // A registration or record lock that the step creates without storing it is a temporary
        // and is released before this returns. A result of 0 therefore leaves nothing held, and
        // the same attempt can be repeated.
        schritt();
        return 0;
    } catch (const dao::DaoError& e) {
        return e.Nummer();
    }
}

// Like fehlerVon(), but returns the message. It is empty on success, so a search for a name in it
// then fails the test.
template <class F>
std::string fehlerText(F&& schritt) {
    try {
        schritt();
        return {};
    } catch (const dao::DaoError& e) {
        return e.Beschreibung().toStdString();
    }
}

// Gives each test a directory of its own with an empty database file in it; registering and
// locking need no contents there. A failed assertion in SetUp() keeps the test body from running,
// and the directory is removed together with the fixture.
class MehrplatzTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("TLDN001.MDB"));
        QFile f(m_db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir m_dir;
    QString m_db;
};

const char* name(Zugriff z) {
    switch (z) {
    case Zugriff::Gemeinsam: return "gemeinsam";
    case Zugriff::NurLesen: return "nurlesen";
    case Zugriff::Exklusiv: return "exklusiv";
    }
    // Reached only by a value outside the enumeration. Without a default branch, compilers can
    // warn when a new kind of access is not handled above.
    return "?";
}

// How the refusals name a station of this computer and user.
std::string wer() {
    // Valid for a child's refusals as well, because a forked child runs on the same computer and
    // as the same user.
    return "Benutzer '" + EigeneStation().benutzer.toStdString() + "' auf Computer '" +
           EigeneStation().rechner.toStdString() + "'";
}

// A child that registers and holds until told "ende"; it reports "bereit" or
// the refusal's error number.
Kindprozess halter(const QString& db, Zugriff z) {
    // Returned directly, so the object is built in the caller's variable. A copy would be harmful:
    // the destructor kills the child and closes the pipes.
    return Kindprozess([db, z](const Kindprozess::Kanal& k) {
        // Declared outside the step so that the registration lasts until the loop ends. Leaving
        // the function then unregisters in the normal way, before the child exits.
        std::unique_ptr<Anmeldung> a;
        const long nr = fehlerVon([&] { a = Anmeldung::Anmelden(db, z); });
        // The station id follows "bereit " so that the parent can ask about this very station.
        k.melden(nr ? std::to_string(nr) : "bereit " + EigeneStation().id.toStdString());
        // Other words are ignored. An empty one means that the parent has gone, so the child does
        // not stay behind.
        for (std::string w; !(w = k.warten()).empty() && w != "ende";) {
        }
    });
}

}  // namespace

TEST(SperrdateiPfad, EndungWirdErsetzt) {
    QTemporaryDir dir;
    // The lock path comes back with links resolved. The temporary directory may itself lie behind
    // a link, so the expected paths need the canonical form too.
    const QString d = QDir(dir.path()).canonicalPath() + u'/';
    // Only the last extension counts, and only if it is some spelling of .mdb; otherwise .ldb is
    // appended. The new extension is in capitals only if the old one was: "Misch.Mdb" gives
    // "Misch.ldb". The leading dot of ".versteckt" does not start an extension.
    struct Fall {
        const char* datei;
        const char* sperre;
    } faelle[] = {
        {"TLDN001.MDB", "TLDN001.LDB"},  // the program removes path & ".LDB" with a client
        {"kunde.mdb", "kunde.ldb"},
        {"Misch.Mdb", "Misch.ldb"},
        {"ohne", "ohne.ldb"},
        {"a.b.MDB", "a.b.LDB"},
        {"sperre.ldb", "sperre.ldb.ldb"},  // never the database itself
        {".versteckt", ".versteckt.ldb"},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(SperrdateiPfad(d + QString::fromUtf8(f.datei)), d + QString::fromUtf8(f.sperre)) << f.datei;
}

TEST(SperrdateiPfad, VerknuepfungFuehrtZurEchtenDatei) {
    // Two stations reaching one file by different names must share one lock file.
    QTemporaryDir dir;
    const QString d = QDir(dir.path()).canonicalPath() + u'/';
    QDir().mkpath(d + QStringLiteral("daten"));
    QFile echt(d + QStringLiteral("daten/TLDN002.MDB"));
    // The file has to exist so that a link to it can be followed to the real name.
    ASSERT_TRUE(echt.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("daten/TLDN002.MDB"), d + QStringLiteral("link.MDB")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("daten"), d + QStringLiteral("ordner")));
    EXPECT_EQ(SperrdateiPfad(d + QStringLiteral("link.MDB")), d + QStringLiteral("daten/TLDN002.LDB"));
    EXPECT_EQ(SperrdateiPfad(d + QStringLiteral("ordner/TLDN002.MDB")), d + QStringLiteral("daten/TLDN002.LDB"));
    // The database does not exist yet, but its folder does: the folder's link is resolved and the
    // new name is put behind it.
    EXPECT_EQ(SperrdateiPfad(d + QStringLiteral("ordner/neu.MDB")), d + QStringLiteral("daten/neu.LDB"));
}

TEST_F(MehrplatzTest, ZweiterProzessOeffnetNachZugriffsart) {
    // The child registers first with "dort", then this process tries "hier". The number depends on
    // who is in the way: 3356 if the holder is exclusive, whatever is wanted here, and 3045 if the
    // holder is not exclusive but exclusive use is wanted here.
    struct Fall {
        Zugriff dort;
        Zugriff hier;
        long fehler;
    } faelle[] = {
        {Zugriff::Gemeinsam, Zugriff::Gemeinsam, 0},
        {Zugriff::Gemeinsam, Zugriff::NurLesen, 0},
        {Zugriff::Gemeinsam, Zugriff::Exklusiv, 3045},
        {Zugriff::NurLesen, Zugriff::Exklusiv, 3045},
        {Zugriff::Exklusiv, Zugriff::Gemeinsam, 3356},
        {Zugriff::Exklusiv, Zugriff::NurLesen, 3356},
        {Zugriff::Exklusiv, Zugriff::Exklusiv, 3356},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(name(f.dort)) + " dort, " + name(f.hier) + " hier");
        Kindprozess kind = halter(m_db, f.dort);
        // Searching backwards from position 0 is a test for the prefix. Waiting for the report
        // also makes sure that the child is registered before this process tries.
        ASSERT_EQ(kind.hoeren().rfind("bereit", 0), 0u);
        std::unique_ptr<Anmeldung> a;
        EXPECT_EQ(fehlerVon([&] { a = Anmeldung::Anmelden(m_db, f.hier); }), f.fehler);
        if (f.fehler == 3356) {  // names the user and computer that hold the file
            EXPECT_NE(fehlerText([&] { Anmeldung::Anmelden(m_db, f.hier); }).find(wer()), std::string::npos);
        }
        // Our own registration has to go as well, since it would count as an opener in the
        // exclusive attempt at the end of the round.
        a.reset();
        kind.sagen("ende");
        EXPECT_EQ(kind.beenden(), 0);
        // Once the other one has gone, the file is free for exclusive use.
        EXPECT_EQ(fehlerVon([&] { Anmeldung::Anmelden(m_db, Zugriff::Exklusiv); }), 0);
    }
}

TEST_F(MehrplatzTest, ExklusivImSelbenProzessWieAndererOeffner) {
    // A second open in this process is an opener like any other.
    auto a = Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam);
    EXPECT_EQ(fehlerVon([&] { Anmeldung::Anmelden(m_db, Zugriff::Exklusiv); }), 3045);
    auto b = Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam);
    // The count leaves out the asking registration but includes others of the same process: 1 with
    // a and b open, 0 once a has gone.
    EXPECT_EQ(a->AndereOeffner(), 1);
    a.reset();
    EXPECT_EQ(b->AndereOeffner(), 0);
    b.reset();
    auto x = Anmeldung::Anmelden(m_db, Zugriff::Exklusiv);
    EXPECT_EQ(fehlerVon([&] { Anmeldung::Anmelden(m_db, Zugriff::NurLesen); }), 3356);
}

TEST_F(MehrplatzTest, GetoeteterHalterBlockiertNicht) {
    for (Zugriff z : {Zugriff::Exklusiv, Zugriff::Gemeinsam}) {
        SCOPED_TRACE(name(z));
        Kindprozess kind = halter(m_db, z);
        const std::string bericht = kind.hoeren();
        ASSERT_EQ(bericht.rfind("bereit ", 0), 0u);
        // Cuts off "bereit ", which is 7 characters long, and keeps the id.
        const QString kindId = QString::fromStdString(bericht.substr(7));
        EXPECT_NE(kindId, EigeneStation().id);  // a forked child is a station of its own
        EXPECT_TRUE(StationLebt(m_db, kindId));
        EXPECT_EQ(Oeffner(m_db), 1);
        // The number depends on the round, 3356 against an exclusive holder and 3045 against a
        // shared one, so only a refusal as such is checked.
        EXPECT_NE(fehlerVon([&] { Anmeldung::Anmelden(m_db, Zugriff::Exklusiv); }), 0);

        kind.toeten();  // no unregistering, no clean-up: the kernel frees its locks
        // toeten() waits for the process to end, so its locks are already released here and no
        // retry is needed. This form takes the path and needs no registration; the method below
        // answers the same from within one.
        EXPECT_FALSE(StationLebt(m_db, kindId));
        EXPECT_EQ(Oeffner(m_db), 0);
        auto a = Anmeldung::Anmelden(m_db, Zugriff::Exklusiv);
        EXPECT_FALSE(a->StationLebt(kindId));
        EXPECT_TRUE(a->StationLebt(EigeneStation().id));
    }
}

TEST_F(MehrplatzTest, LebendeStationenNennenRechnerUndZugriff) {
    Kindprozess kind = halter(m_db, Zugriff::Gemeinsam);
    ASSERT_EQ(kind.hoeren().rfind("bereit", 0), 0u);
    auto a = Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam);
    std::vector<Stationsdaten> st = a->LebendeStationen();
    // The list includes the asking station, unlike AndereOeffner(): two entries here against a
    // count of 1 below.
    ASSERT_EQ(st.size(), 2u);
    int eigene = 0;
    for (const Stationsdaten& s : st) {
        EXPECT_EQ(s.rechner, EigeneStation().rechner);
        EXPECT_EQ(s.id.size(), 16);
        EXPECT_FALSE(s.exklusiv);
        EXPECT_GT(s.seitMs, 0);
        // Picks out our own entry by its id; exactly one must match, so the child must not appear
        // under the same id.
        if (s.id == EigeneStation().id) {
            ++eigene;
            EXPECT_EQ(s.pid, getpid());
        }
    }
    EXPECT_EQ(eigene, 1);
    EXPECT_EQ(a->AndereOeffner(), 1);
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    // The same registration gives a new answer after the child's exit, so the count is taken
    // afresh at each call and not kept from the start.
    EXPECT_EQ(a->AndereOeffner(), 0);
    EXPECT_EQ(a->LebendeStationen().size(), 1u);
}

TEST_F(MehrplatzTest, LueckenInDerStationsliste) {
    // Stations come and go in any order; every live one is counted, whatever
    // order the kernel reports their locks in.
    for (const std::vector<int>& gehen : {std::vector<int>{0}, {1, 3, 5}, {6, 0, 2}, {4, 5, 6, 7}}) {
        std::vector<std::unique_ptr<Anmeldung>> alle;
        for (int i = 0; i < 8; ++i) alle.push_back(Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam));
        // Frees the slots in the given order, from the front, the middle and the end of the list.
        // With {1, 3, 5} five of eight stay, each sees four others, and the newcomer makes six.
        for (int i : gehen) alle[static_cast<size_t>(i)].reset();
        const int bleiben = 8 - static_cast<int>(gehen.size());
        EXPECT_EQ(Oeffner(m_db), bleiben);
        for (const auto& a : alle) {
            if (a) {
                EXPECT_EQ(a->AndereOeffner(), bleiben - 1);
            }
        }
        // A newcomer takes a free slot and is counted as well.
        auto neu = Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam);
        // The newcomer's list contains itself, hence one more than those that stayed. All of them
        // are released at the end of the round, so the next one starts with eight fresh
        // registrations.
        EXPECT_EQ(neu->LebendeStationen().size(), static_cast<size_t>(bleiben + 1));
    }
}

TEST_F(MehrplatzTest, SperrdateiGehtMitDemLetzten) {
    const QString sperre = SperrdateiPfad(m_db);
    auto a = Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam);
    EXPECT_TRUE(QFile::exists(sperre));
    {
        Kindprozess kind = halter(m_db, Zugriff::Gemeinsam);
        ASSERT_EQ(kind.hoeren().rfind("bereit", 0), 0u);
        // Leaves while the child is still registered: the first to come must not take the lock
        // file away from the others.
        a.reset();
        EXPECT_TRUE(QFile::exists(sperre));  // still in use over there
        kind.sagen("ende");
        EXPECT_EQ(kind.beenden(), 0);
    }
    EXPECT_FALSE(QFile::exists(sperre));
    // A removed file is created again, and still guards exclusive use.
    auto b = Anmeldung::Anmelden(m_db, Zugriff::Exklusiv);
    // The test goes on to check the refusal too, because a new lock file that merely existed would
    // not protect anything.
    EXPECT_TRUE(QFile::exists(sperre));
    EXPECT_EQ(fehlerVon([&] { Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam); }), 3356);
}

TEST_F(MehrplatzTest, SperrdateiErbtDieRechteDerDatenbank) {
    // Several users share the data folder: the lock file must be as writable
    // as the database, whatever this process's umask says.
    const auto alle = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                      QFile::ReadOther | QFile::WriteOther;
    const auto nurIch = QFile::ReadOwner | QFile::WriteOwner;
    // The registration ends with each round and takes the lock file with it, so the second round
    // creates a new one with the narrower rights.
    for (auto rechte : {alle, nurIch}) {
        QFile::setPermissions(m_db, rechte);
        auto a = Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam);
        // Qt also reports the current user's rights in separate User bits. They are masked out, as
        // the expected value names only owner, group and others.
        EXPECT_EQ(QFile::permissions(SperrdateiPfad(m_db)) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), rechte);
    }
}

TEST_F(MehrplatzTest, NurLesenOhneSchreibbarenOrdner) {
    // Read-only opening must work where no lock file can be made (a CD, a
    // write-protected share) and create nothing there, while an existing lock
    // file is still honoured. Runs as an unprivileged user: root writes anywhere.
    if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    const QString ro = m_dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(ro);
    const QString db = ro + QStringLiteral("/x.MDB");
    QFile(db).open(QIODevice::WriteOnly);
    const auto lesbar = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther;
    // A temporary directory is open to its owner alone. Another user must be able to pass through
    // it to reach the database at all.
    QFile::setPermissions(m_dir.path(), lesbar | QFile::WriteOwner);
    QFile::setPermissions(ro, lesbar | QFile::WriteOwner);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    // Tries read-only and then shared access, reports both error numbers, and says whether a lock
    // file exists afterwards. The closing "fertig" shows that the child got through all steps.
    auto versuchen = [db](std::function<void(std::string)> melden) {
        for (Zugriff z : {Zugriff::NurLesen, Zugriff::Gemeinsam})
            melden(std::to_string(fehlerVon([&] { Anmeldung::Anmelden(db, z); })));
        melden(QFile::exists(SperrdateiPfad(db)) ? "sperrdatei" : "keine");
        melden("fertig");
    };
    auto imKind = [&](std::vector<std::string> erwartet) {
        QFile::setPermissions(ro, lesbar);  // the child drops to an ordinary user
        Kindprozess kind([&](const Kindprozess::Kanal& k) { versuchen([&](std::string w) { k.melden(w); }); }, true);
        // Reads one line per expected word, in order. If the child ends early, the next line is
        // empty and the comparison fails.
        for (const std::string& e : erwartet) EXPECT_EQ(kind.hoeren(), e);
        EXPECT_EQ(kind.beenden(), 0);
        // Gives the owner write access again, so that the exclusive registration below can create
        // its lock file in this folder.
        QFile::setPermissions(ro, lesbar | QFile::WriteOwner);
    };
    // Read-only succeeds without a lock file, shared access is refused with 3050 because it needs
    // one, and neither attempt leaves a file behind.
    imKind({"0", "3050", "keine", "fertig"});

    auto x = Anmeldung::Anmelden(db, Zugriff::Exklusiv);
    // Lets others read the lock file but not write to it. The child can then see the exclusive
    // holder and is refused with 3356 even for read-only access, while shared access still ends at
    // 3050.
    QFile::setPermissions(SperrdateiPfad(db), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                  QFile::ReadOther);
    imKind({"3356", "3050", "sperrdatei", "fertig"});
}

// --- record locks -----------------------------------------------------------

TEST_F(MehrplatzTest, SatzsperreZwischenProzessen) {
    Kindprozess kind([db = m_db](const Kindprozess::Kanal& k) {
        auto a = Anmeldung::Anmelden(db, Zugriff::Gemeinsam);
        // One lock with a number as key and one with a text, so that both forms are met from the
        // other process.
        Satzsperre s = a->SatzSperren(QStringLiteral("Journal"), 7);
        Satzsperre t = a->SatzSperren(QStringLiteral("Konten"), QStringLiteral("1200"));
        k.melden("gesperrt");
        for (std::string w; !(w = k.warten()).empty();) {
            // Releases the Journal record alone; the lock on Konten stays until the end. The "ok"
            // afterwards tells the parent that the release has happened.
            if (w == "frei") s.Freigeben();
            if (w == "ende") break;
            k.melden("ok");
        }
    });
    ASSERT_EQ(kind.hoeren(), "gesperrt");
    auto a = Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam);

    // The child locked Journal with the number 7, and the text "7" must meet the same lock.
    // "Journal2" and "12000" make sure that a mere common beginning is no conflict.
    struct Fall {
        const char* tabelle;
        const char* schluessel;
        long fehler;
    } faelle[] = {
        {"Journal", "7", 3260},
        {"JOURNAL", "7", 3260},  // table names without regard to case
        {"Journal", "8", 0},
        {"Journal2", "7", 0},
        {"Konten", "1200", 3260},
        {"Konten", "12000", 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.tabelle) + "/" + f.schluessel);
        const QString t = QString::fromUtf8(f.tabelle), s = QString::fromUtf8(f.schluessel);
        // The question must not take the lock itself, or the attempt on the next line would be
        // refused for the free records.
        EXPECT_EQ(a->SatzGesperrt(t, s), f.fehler != 0);
        EXPECT_EQ(fehlerVon([&] { a->SatzSperren(t, s); }), f.fehler);
    }
    const std::string text = fehlerText([&] { a->SatzSperren(QStringLiteral("Journal"), 7); });
    EXPECT_NE(text.find("gesperrt"), std::string::npos);
    EXPECT_NE(text.find(wer()), std::string::npos) << text;
    // The same conflict has another number when the lock is wanted for saving: 3186 instead of
    // 3260.
    EXPECT_EQ(fehlerVon([&] { a->SatzSperren(QStringLiteral("Journal"), 7, Sperrzweck::Speichern); }), 3186);

    kind.sagen("frei");
    // Without waiting for the answer, the attempt below could come before the child has released
    // the record.
    ASSERT_EQ(kind.hoeren(), "ok");
    Satzsperre meine = a->SatzSperren(QStringLiteral("Journal"), 7);
    EXPECT_TRUE(meine.Aktiv());
    EXPECT_EQ(fehlerVon([&] { a->SatzSperren(QStringLiteral("Konten"), QStringLiteral("1200")); }), 3260);
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    // The child never released this lock by name; it went when the child left its function and
    // exited.
    EXPECT_EQ(fehlerVon([&] { a->SatzSperren(QStringLiteral("Konten"), QStringLiteral("1200")); }), 0);
}

TEST_F(MehrplatzTest, SatzsperreEinesGetoetetenProzessesVerfaellt) {
    Kindprozess kind([db = m_db](const Kindprozess::Kanal& k) {
        auto a = Anmeldung::Anmelden(db, Zugriff::Gemeinsam);
        Satzsperre s = a->SatzSperren(QStringLiteral("Journal"), 42);
        k.melden("gesperrt");
        // Keeps the lock while the child waits for a word that is never sent; the child ends only
        // by being killed.
        k.warten();
    });
    ASSERT_EQ(kind.hoeren(), "gesperrt");
    auto a = Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam);
    EXPECT_EQ(fehlerVon([&] { a->SatzSperren(QStringLiteral("Journal"), 42); }), 3260);
    kind.toeten();
    // The registration was made while the lock was held, and it must notice the release without
    // registering again.
    EXPECT_FALSE(a->SatzGesperrt(QStringLiteral("Journal"), 42));
    EXPECT_EQ(fehlerVon([&] { a->SatzSperren(QStringLiteral("Journal"), 42); }), 0);
}

TEST_F(MehrplatzTest, SatzsperreImSelbenProzess) {
    // Two recordsets of one program editing the same row: the second is
    // refused as well, whether through the same registration or another.
    auto a = Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam);
    auto b = Anmeldung::Anmelden(m_db, Zugriff::Gemeinsam);
    // Held in an optional so that the emptied handle can be destroyed on its own below, which must
    // not release the lock that was moved out of it.
    std::optional<Satzsperre> erste = a->SatzSperren(QStringLiteral("Journal"), 1);
    EXPECT_EQ(fehlerVon([&] { a->SatzSperren(QStringLiteral("Journal"), 1); }), 3260);
    EXPECT_EQ(fehlerVon([&] { b->SatzSperren(QStringLiteral("Journal"), 1); }), 3260);
    EXPECT_TRUE(b->SatzGesperrt(QStringLiteral("Journal"), 1));

    Satzsperre verschoben = std::move(*erste);  // moving keeps the lock
    erste.reset();
    EXPECT_EQ(fehlerVon([&] { b->SatzSperren(QStringLiteral("Journal"), 1); }), 3260);
    verschoben = Satzsperre();  // assigning over it releases
    EXPECT_FALSE(verschoben.Aktiv());
    // Succeeds only because the assignment above has released the record; now the refusal runs the
    // other way, from b to a.
    Satzsperre von_b = b->SatzSperren(QStringLiteral("Journal"), 1);
    EXPECT_EQ(fehlerVon([&] { a->SatzSperren(QStringLiteral("Journal"), 1); }), 3260);

    // Closing the database releases what its recordsets still hold; the
    // handle outliving it stays harmless.
    b.reset();
    EXPECT_EQ(fehlerVon([&] { a->SatzSperren(QStringLiteral("Journal"), 1); }), 0);
    // Its registration has already gone, so there is nothing left to release, and the call has to
    // return without an error.
    von_b.Freigeben();
}
