// The consistent copy of an open file: one committed state while a real
// second process keeps saving, and nothing left behind when it fails.

#include <poll.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <sstream>
#include <thread>

#include "DaoTestHilfe.h"
#include "platform/vb/Konvertierung.h"
#include "tests/common/Kindprozess.h"

using namespace daotest;

namespace {

class DaoKopie : public DaoTest {
protected:
    void SetUp() override {
        Database db = neu(QStringLiteral("TLDN001.MDB"));
        tabelleAnlegen(db, QStringLiteral("Buchungen"), QStringLiteral("Nr,4,0;Betrag,5,0;Text,10,250"),
                       QStringLiteral("PrimaryKey,+Nr,-1,-1"));
        tabelleAnlegen(db, QStringLiteral("Summe"), QStringLiteral("N,4,0;S,5,0"));
        Workspace ws = DBEngine::Workspaces(0);
        ws.BeginTrans();
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            QByteArray::number(anfang) +
                            ") INSERT INTO Buchungen SELECT i, i * 10000, printf('%-200d', i) FROM n");
        db.SqliteAusfuehren("INSERT INTO Summe SELECT count(*), sum(Betrag) FROM Buchungen");
        ws.CommitTrans();
        db.Close();
        datei = pfad(QStringLiteral("TLDN001.MDB"));
    }

    // The file change counter of the database header: moves with every commit.
    uint32_t aenderungszaehler() const {
        QFile f(datei);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(24)) return 0;
        const QByteArray b = f.read(4);
        return b.size() == 4 ? (uint32_t(uint8_t(b[0])) << 24) | (uint32_t(uint8_t(b[1])) << 16) |
                                   (uint32_t(uint8_t(b[2])) << 8) | uint8_t(b[3])
                             : 0;
    }

    // Temporary files of a copy left in the folder.
    QStringList reste() const {
        return QDir(m_dir.path()).entryList({QStringLiteral(".*kopie-*")}, QDir::Files | QDir::Hidden);
    }

    static constexpr int anfang = 20000;
    QString datei;
};

}  // namespace

// A second station commits a booking with its running total every few
// milliseconds throughout. The copy is made to begin anew three times (a
// commit is awaited between two steps), then reads the rest under one lock.
// The copy holds one committed state (the total matches its rows), every
// row committed before it began, and not one save of the child was refused.
// The station pauses after its first booking while the copy's side opens
// the file and reads what is there: a read among commits that follow one
// another closely can wait past its lock timeout on a loaded machine, and
// that wait is not what is tested here.
TEST_F(DaoKopie, ZweiteStationSpeichertWaehrendDerKopie) {
    Kindprozess kind([this](const Kindprozess::Kanal& k) {
        Workspace ws = DBEngine::CreateWorkspace();
        Database d = ws.OpenDatabase(datei, false);
        int nr = anfang, gebucht = 0, abgelehnt = 0;
        for (;;) {
            pollfd p{k.lesen, POLLIN, 0};
            if (gebucht > 0 && ::poll(&p, 1, 2) > 0) break;
            try {
                ws.BeginTrans();
                d.SqliteAusfuehren("INSERT INTO Buchungen VALUES (?1, ?1 * 10000, 'x')", {Variant(nr + 1)});
                d.SqliteAusfuehren("UPDATE Summe SET N = N + 1, S = S + ?1 * 10000", {Variant(nr + 1)});
                ws.CommitTrans();
                ++nr;
                if (++gebucht == 1) {
                    k.melden("läuft " + std::to_string(nr));
                    if (k.warten() != "weiter") return;
                }
            } catch (const vb::Fehler&) {
                ++abgelehnt;
                if (ws.Transaktionstiefe() > 0) ws.Rollback();
            }
        }
        k.melden("fertig " + std::to_string(gebucht) + " " + std::to_string(abgelehnt));
    });
    const std::string laeuft = kind.hoeren();
    ASSERT_EQ(laeuft, "läuft " + std::to_string(anfang + 1));

    Database quelle = DBEngine::OpenDatabase(datei, false, true);
    const int64_t vorher = sqlWert(quelle, "SELECT max(Nr) FROM Buchungen").ganzWert();
    EXPECT_EQ(vorher, anfang + 1);
    kind.sagen("weiter");
    Kopieeinstellung e;
    e.seitenProSchritt = 64;
    int64_t zuletzt = 0;
    int runden = 0;
    e.nachSchritt = [&](int64_t kopiert, int64_t) {
        if (kopiert <= zuletzt || zuletzt == 0) ++runden;
        zuletzt = kopiert;
        if (runden > e.hoechstensNeustarts || kopiert > 64) return;
        // The first step of a round: let the child commit before the next.
        const uint32_t stand = aenderungszaehler();
        for (int i = 0; i < 5000 && aenderungszaehler() == stand; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const QString ziel = pfad(QStringLiteral("kopie.mdb"));
    const Kopiebericht b = quelle.KonsistenteKopie(ziel, e);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kind.sagen("ende");
    const std::string fertig = kind.hoeren();
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_EQ(b.neustarts, 3);
    EXPECT_TRUE(b.ineinemZug);
    std::istringstream zeile(fertig);
    std::string wort;
    int gebucht = -1, abgelehnt = -1;
    zeile >> wort >> gebucht >> abgelehnt;
    EXPECT_EQ(wort, "fertig");
    EXPECT_EQ(abgelehnt, 0);
    EXPECT_GT(gebucht, 3);

    Database kopie = DBEngine::OpenDatabase(ziel, false, true);
    EXPECT_EQ(kopie.TableDefs(QStringLiteral("Buchungen")).Fields(QStringLiteral("Betrag")).Type(), dbCurrency);
    const int64_t n = sqlWert(kopie, "SELECT count(*) FROM Buchungen").ganzWert();
    EXPECT_EQ(sqlWert(kopie, "SELECT N FROM Summe").ganzWert(), n);
    EXPECT_EQ(vb::CDbl(sqlWert(kopie, "SELECT S FROM Summe")), vb::CDbl(sqlWert(kopie, "SELECT sum(Betrag) FROM Buchungen")));
    EXPECT_EQ(sqlWert(kopie, "SELECT count(*) FROM Buchungen WHERE Nr <= " + QByteArray::number(vorher)).ganzWert(), vorher);
    EXPECT_GT(n, vorher);
    EXPECT_TRUE(reste().isEmpty()) << reste().join(u' ');
}

// Without another station the copy is the file's content in one round.
TEST_F(DaoKopie, OhneAndereStationEineRunde) {
    Database quelle = DBEngine::OpenDatabase(datei);
    const QString ziel = pfad(QStringLiteral("kopie.mdb"));
    const Kopiebericht b = quelle.KonsistenteKopie(ziel);
    EXPECT_EQ(b.neustarts, 0);
    EXPECT_FALSE(b.ineinemZug);
    EXPECT_EQ(b.seiten, sqlWert(quelle, "PRAGMA page_count").ganzWert());
    Database kopie = DBEngine::OpenDatabase(ziel);
    EXPECT_EQ(sqlWert(kopie, "SELECT count(*) FROM Buchungen").ganzWert(), anfang);
    // The copy is a file of its own.
    kopie.Execute(QStringLiteral("DELETE FROM Buchungen"), dbFailOnError);
    EXPECT_EQ(sqlWert(quelle, "SELECT count(*) FROM Buchungen").ganzWert(), anfang);
}

// Every failure leaves neither the target nor a temporary file; a target
// that is there already stays as it was.
TEST_F(DaoKopie, FehlerHinterlassenKeineDatei) {
    const QString vorhanden = pfad(QStringLiteral("vorhanden.mdb"));
    {
        QFile f(vorhanden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    Database quelle = DBEngine::OpenDatabase(datei);
    const QString neuZiel = pfad(QStringLiteral("neu.mdb"));
    struct Fall {
        const char* name;
        QString ziel;
        std::function<void(Kopieeinstellung&)> vorbereiten;
        long fehler;
    };
    const std::vector<Fall> faelle = {
        {"Ziel vorhanden", vorhanden, {}, 3204},
        {"Ordner fehlt", pfad(QStringLiteral("fehlt/kopie.mdb")), {}, 3044},
        {"in einer Transaktion", neuZiel, [](Kopieeinstellung&) { DBEngine::Workspaces(0).BeginTrans(); }, 3246},
        {"Abbruch mitten im Kopieren", neuZiel,
         [](Kopieeinstellung& e) {
             e.seitenProSchritt = 16;
             e.nachSchritt = [](int64_t kopiert, int64_t) {
                 if (kopiert > 100) JetFehler(3026);
             };
         },
         3026},
    };
    for (const Fall& f : faelle) {
        Kopieeinstellung e;
        if (f.vorbereiten) f.vorbereiten(e);
        EXPECT_EQ(fehlerNr([&] { quelle.KonsistenteKopie(f.ziel, e); }), f.fehler) << f.name;
        if (DBEngine::Workspaces(0).Transaktionstiefe() > 0) DBEngine::Workspaces(0).Rollback();
        EXPECT_FALSE(QFileInfo::exists(neuZiel)) << f.name;
        EXPECT_TRUE(reste().isEmpty()) << f.name;
    }
    QFile f(vorhanden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("alt"));
}
