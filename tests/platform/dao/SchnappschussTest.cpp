// Snapshots and forward-only copies of a query: a fixed copy with
// positions, bookmarks shared with clones, find with Jet criteria, filter
// and sort, and Requery for a fresh copy.

#include "DaoTestHilfe.h"

using namespace daotest;

namespace {

// Six customers with Nr 1 to 6 and Umsatz 0 to 500 in steps of 100. The names carry the hard
// cases: an apostrophe, and Müller against müller, which differ only in case.
class DaoSchnappschuss : public DaoTest {
protected:
    void SetUp() override {
        db = neu();
        tabelleAnlegen(db, QStringLiteral("Kunden"), QStringLiteral("Nr,4,0;Name,10,30;Umsatz,5,0"),
                       QStringLiteral("PrimaryKey,+Nr,-1,-1"));
        const char* namen[] = {"Meier", "O'Neill", "Müller", "Schmidt", "müller", "Zander"};
        // The names go into double quotes because the apostrophe in O'Neill would end a
        // single-quoted literal.
        for (int i = 0; i < 6; ++i)
            db.Execute(QStringLiteral("INSERT INTO Kunden VALUES (%1, \"%2\", %3)").arg(i + 1).arg(QString::fromUtf8(namen[i])).arg(i * 100),
                       dbFailOnError);
    }
    Database db;
};

// Ordered by Nr, so position p holds Nr p + 1.
const QString abfrage = QStringLiteral("SELECT Nr, Name, Umsatz FROM Kunden ORDER BY Nr");

}  // namespace

TEST_F(DaoSchnappschuss, FestePositionenKlonUndSuche) {
    Recordset rs = db.OpenRecordset(abfrage, dbOpenSnapshot);
    EXPECT_EQ(rs.Fields(QStringLiteral("Name")).Size(), 30);
    EXPECT_EQ(rs.RecordCount(), 6);
    rs.SetAbsolutePosition(3);
    EXPECT_EQ(rs.Wert(0).ganzWert(), 4);
    // Position over row count: 3 / 6 gives 50; dividing by the last position, 5, would give 60.
    EXPECT_DOUBLE_EQ(rs.PercentPosition(), 50.0);
    const Lesezeichen lz = rs.Bookmark();
    Recordset klon = rs.Clone();
    klon.SetBookmark(lz);
    EXPECT_EQ(klon.Wert(QStringLiteral("Name")).textWert(), QStringLiteral("Schmidt"));
    // Moving the clone must leave rs at 3: they share bookmarks but not a position.
    klon.MoveFirst();
    EXPECT_EQ(rs.AbsolutePosition(), 3);

    // The cases run in order, and each starts from the row the one before left. FindFirst lands on
    // Nr 3, FindNext on 5, the next FindNext finds nothing and stays on 5, and FindPrevious goes
    // back from there to 2.
    struct Fall {
        const char* was;
        std::function<void()> tun;
        long nr;  // 0: no match, the row stays
    } faelle[] = {
        {"Umlaut ohne Gross/klein", [&] { rs.FindFirst(QStringLiteral("Name = 'MÜLLER'")); }, 3},
        {"naechste", [&] { rs.FindNext(QStringLiteral("Name = 'müller'")); }, 5},
        {"keine weitere", [&] { rs.FindNext(QStringLiteral("Name = 'Müller'")); }, 0},
        {"Hochkomma", [&] { rs.FindPrevious(QStringLiteral("Name = 'O''Neill'")); }, 2},
        {"letzte", [&] { rs.FindLast(QStringLiteral("Umsatz < 300 AND Name LIKE 'M*'")); }, 3},
        {"Betrag", [&] { rs.FindFirst(QStringLiteral("Umsatz = 400")); }, 5},
    };
    long vorher = 4;
    for (const Fall& f : faelle) {
        f.tun();
        EXPECT_EQ(rs.NoMatch(), f.nr == 0) << f.was;
        EXPECT_EQ(rs.Wert(0).ganzWert(), f.nr ? f.nr : vorher) << f.was;
        vorher = static_cast<long>(rs.Wert(0).ganzWert());
    }

    // A fixed copy until Requery.
    db.Execute(QStringLiteral("UPDATE Kunden SET Name = 'neu' WHERE Nr = 1"), dbFailOnError);
    rs.MoveFirst();
    EXPECT_EQ(rs.Wert(1).textWert(), QStringLiteral("Meier"));
    rs.Requery();
    EXPECT_EQ(rs.Wert(1).textWert(), QStringLiteral("neu"));
    EXPECT_EQ(klon.Wert(1).textWert(), QStringLiteral("Meier"));  // the clone keeps its copy
}

TEST_F(DaoSchnappschuss, FilterUndSortierungFuerDasNaechsteOeffnen) {
    Recordset rs = db.OpenRecordset(abfrage, dbOpenSnapshot);
    // Both properties act on the next recordset opened from rs. The filter keeps 3 and 5 by the
    // umlaut and 6 by its 500; 5 with its 400 would fail the second half. Descending by name puts
    // Zander first, and Nr decides between the two equal names.
    rs.SetFilter(QStringLiteral("Name LIKE '*ü*' OR Umsatz > 400"));
    rs.SetSort(QStringLiteral("Name DESC, Nr"));
    Recordset neu = rs.OpenRecordset();
    EXPECT_EQ(neu.Type(), dbOpenSnapshot);
    std::vector<int64_t> nr;
    for (; !neu.Eof(); neu.MoveNext()) nr.push_back(neu.Wert(0).ganzWert());
    EXPECT_EQ(nr, (std::vector<int64_t>{6, 3, 5}));  // "Zander", then the two "Müller" in one place
    EXPECT_TRUE(neu.Fields(QStringLiteral("Umsatz")).Type() == dbCurrency);
    EXPECT_EQ(neu.Fields(QStringLiteral("Name")).SourceTable(), QStringLiteral("Kunden"));
}

// A forward-only copy reads forward and refuses what looks back.
TEST_F(DaoSchnappschuss, NurVorwaerts) {
    Recordset rs = db.OpenRecordset(abfrage, dbOpenForwardOnly);
    EXPECT_EQ(rs.Type(), dbOpenForwardOnly);
    EXPECT_FALSE(rs.Bookmarkable());
    // From Nr 1 to 2, then two more rows to 4.
    rs.MoveNext();
    rs.Move(2);
    EXPECT_EQ(rs.Wert(0).ganzWert(), 4);
    struct Fall {
        const char* was;
        std::function<void()> tun;
    } faelle[] = {
        {"MovePrevious", [&] { rs.MovePrevious(); }},
        {"MoveFirst", [&] { rs.MoveFirst(); }},
        {"Move zurueck", [&] { rs.Move(-1); }},
        {"Bookmark", [&] { rs.Bookmark(); }},
        {"Clone", [&] { rs.Clone(); }},
        {"FindFirst", [&] { rs.FindFirst(QStringLiteral("Nr = 1")); }},
        {"AbsolutePosition", [&] { rs.SetAbsolutePosition(0); }},
    };
    // Each call must raise 3251, operation not supported, and leave the current row at Nr 4.
    for (const Fall& f : faelle) EXPECT_EQ(fehlerNr(f.tun), 3251) << f.was;
    EXPECT_EQ(rs.Wert(0).ganzWert(), 4);
    // The last row lies ahead, so this move is allowed.
    rs.MoveLast();
    EXPECT_EQ(rs.Wert(0).ganzWert(), 6);
}
