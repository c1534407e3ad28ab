/*
 * Checks Seek and index-ordered movement on table-type recordsets. The fixture stores the rows of
 * reihe in mixed order, and position() translates the current row back to its place there, so a
 * test can state its expectation as a plain index. One test tries the comparison operators on a
 * two-part key, one walks the whole index both ways, and one uses its own table to cover Null and
 * repeated keys. Index is set on the recordset before Seek, because it supplies the order the
 * operators refer to.
 */
#include "DaoTestHilfe.h"

using namespace daotest;

namespace {

struct Schluessel {
    const char* konto;
    int jahr;
};

// In index order under the German comparison: digits first, "Ärger" with
// the A words, case ignored.
const Schluessel reihe[] = {{"1000", 2023}, {"1000", 2024}, {"1200", 2024}, {"Apfel", 2024},
                            {"Ärger", 2024}, {"Ast", 2024},  {"zoo", 2024}};
constexpr int anzahl = static_cast<int>(std::size(reihe));

class DaoSeek : public DaoTest {
protected:
    void SetUp() override {
        db = neu();
        tabelleAnlegen(db, QStringLiteral("Kontenwerte"), QStringLiteral("KontoNr,10,10;Buchungsjahr,3,0;Monat01Soll,5,0"),
                       QStringLiteral("Buchen,+KontoNr;+Buchungsjahr,-1,-1"));
        Recordset rs = db.OpenRecordset(QStringLiteral("Kontenwerte"), dbOpenTable);
        // Stored out of order, so that only the index gives the order.
        for (int i : {4, 0, 6, 2, 5, 1, 3}) {
            rs.AddNew();
            rs.Fields(QStringLiteral("KontoNr")).SetValue(Variant(reihe[i].konto));
            rs.Fields(QStringLiteral("Buchungsjahr")).SetValue(Variant(reihe[i].jahr));
            rs.Update();
        }
    }
    // Position of the current row in reihe; -1 when none.
    static int position(Recordset& rs) {
        // Tested before any field is read, since there is no current row at either end.
        if (rs.Eof() || rs.Bof()) return -1;
        const QString k = rs.Fields(QStringLiteral("KontoNr")).Value().textWert();
        const int64_t j = rs.Fields(QStringLiteral("Buchungsjahr")).Value().ganzWert();
        for (int i = 0; i < anzahl; ++i)
            if (k == QString::fromUtf8(reihe[i].konto) && j == reihe[i].jahr) return i;
        // A row that is not in reihe gives -2, which no test expects, so it cannot pass for the -1
        // of an end.
        return -2;
    }
    Database db;
};

}  // namespace

TEST_F(DaoSeek, JedeRichtungAufZusammengesetztemSchluessel) {
    struct Fall {
        const char* op;
        std::vector<Variant> schluessel;
        int erwartet;  // index into reihe, -1 = NoMatch
    };
    // A key may name fewer fields than the index and then stands for the rows with that prefix: on
    // 1000, = gives row 0, <= gives 1 and > gives 2. With a full key the year decides last: APFEL
    // 2023 lies just before Apfel 2024, so <= falls back to 1200 at 2.
    const Fall faelle[] = {
        {"=", {Variant("ärger"), Variant(2024)}, 4},
        {"=", {Variant("1000")}, 0},  // first of the prefix
        {"=", {Variant("1000"), Variant(2025)}, -1},
        {"=", {Variant(1200), Variant("2024")}, 2},  // values take the field's type
        {">=", {Variant("1000"), Variant(2025)}, 2},
        {">=", {Variant("1000"), Variant(2024)}, 1},
        {">", {Variant("1000"), Variant(2024)}, 2},
        {">", {Variant("1000")}, 2},  // past the whole prefix
        {">", {Variant("ZOO"), Variant(2024)}, -1},
        {"<=", {Variant("1000")}, 1},  // last of the prefix
        {"<=", {Variant("APFEL"), Variant(2023)}, 2},
        {"<=", {Variant("zzz"), Variant(1)}, 6},
        {"<", {Variant("Ast"), Variant(2024)}, 4},
        {"<", {Variant("Arger"), Variant(2024)}, 3},  // the plain letter sorts before the umlaut
        {"<", {Variant("1000"), Variant(2023)}, -1},
    };
    // One recordset serves all cases, so each Seek must also work from where the last case left
    // it, be that before the first row or after a failed Seek.
    Recordset rs = db.OpenRecordset(QStringLiteral("Kontenwerte"), dbOpenTable);
    rs.Index(QStringLiteral("buchen"));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.op) + " " + rs.Index().toStdString());
        rs.Seek(QString::fromLatin1(f.op), f.schluessel);
        if (f.erwartet < 0) {
            EXPECT_TRUE(rs.NoMatch());
            continue;
        }
        ASSERT_FALSE(rs.NoMatch());
        EXPECT_EQ(position(rs), f.erwartet);
        // From the found row the index order goes on both ways.
        rs.MoveNext();
        // From 6, the last row, the move reaches the end and position gives -1; MovePrevious must
        // then return to 6 and not skip it.
        EXPECT_EQ(position(rs), f.erwartet + 1 < anzahl ? f.erwartet + 1 : -1);
        EXPECT_EQ(rs.Eof(), f.erwartet + 1 == anzahl);
        rs.MovePrevious();
        EXPECT_EQ(position(rs), f.erwartet);
        rs.MovePrevious();
        // The same at the front: from 0 the step back leads to Bof.
        EXPECT_EQ(position(rs), f.erwartet > 0 ? f.erwartet - 1 : -1);
        EXPECT_EQ(rs.Bof(), f.erwartet == 0);
    }
}

TEST_F(DaoSeek, IndexReihenfolgeVorUndZurueck) {
    Recordset rs = db.OpenRecordset(QStringLiteral("Kontenwerte"), dbOpenTable);
    rs.Index(QStringLiteral("Buchen"));
    std::vector<int> vor, zurueck;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) vor.push_back(position(rs));
    for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) zurueck.push_back(position(rs));
    EXPECT_EQ(vor, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(zurueck, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(rs.RecordCount(), anzahl);
    EXPECT_EQ(fehlerNr([&] { rs.MovePrevious(); }), 3021);  // already before the first
}

// Scans longer than one fetched batch, with Null keys (Null sorts first) and
// duplicates in a non-unique index.
TEST_F(DaoSeek, LangeScansMitNullUndDoppelten) {
    tabelleAnlegen(db, QStringLiteral("Kunden"), QStringLiteral("Nr,4,0;Suchname,10,40"),
                   QStringLiteral("Suchname,+Suchname,0,0"));
    Recordset rs = db.OpenRecordset(QStringLiteral("Kunden"), dbOpenTable);
    std::vector<std::pair<QString, int>> erwartet;
    for (int i = 0; i < 300; ++i) {
        rs.AddNew();
        rs.Fields(QStringLiteral("Nr")).SetValue(Variant(i));
        // Every seventh row gets a Null key, 43 of the 300; the others take Name00 to Name39 by i
        // % 40, so 41 becomes Name01.
        Variant name = i % 7 == 0 ? Variant::Null() : Variant(QStringLiteral("Name%1").arg(i % 40, 2, 10, QChar(u'0')));
        rs.Fields(QStringLiteral("Suchname")).SetValue(name);
        rs.Update();
        erwartet.emplace_back(name.istNull() ? QString() : name.textWert(), i);
    }
    // Null first, then by name; equal names in the order they were added.
    std::stable_sort(erwartet.begin(), erwartet.end(), [](const auto& a, const auto& b) {
        // A null QString marks a Null key, and lesen builds the same marker, so both lists compare
        // directly.
        if (a.first.isNull() != b.first.isNull()) return a.first.isNull();
        return a.first < b.first;
    });
    rs.Index(QStringLiteral("Suchname"));
    auto lesen = [&] {
        return std::make_pair(rs.Fields(QStringLiteral("Suchname")).Value().istNull()
                                  ? QString()
                                  : rs.Fields(QStringLiteral("Suchname")).Value().textWert(),
                              static_cast<int>(rs.Fields(QStringLiteral("Nr")).Value().ganzWert()));
    };
    std::vector<std::pair<QString, int>> vor, zurueck;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) vor.push_back(lesen());
    for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) zurueck.push_back(lesen());
    // Backward reading must be the exact mirror, including the rows with equal names.
    std::reverse(zurueck.begin(), zurueck.end());
    EXPECT_EQ(vor, erwartet);
    EXPECT_EQ(zurueck, erwartet);
    struct Fall {
        const char* op;
        Variant schluessel;
        int nr;
    };
    // Among equal keys, = and the upward operators take the first row, the downward ones the last.
    // Name00 belongs to multiples of 40, but 0 and 280 are also multiples of 7 and therefore Null,
    // which leaves 40 to 240; 294 is the highest Null.
    const Fall faelle[] = {
        {"=", Variant::Null(), 0},         {">", Variant::Null(), 40},  // the first Name00
        {"<", Variant("Name00"), 294},     // the last row with Null
        {"<=", Variant("Name00"), 240},    {">=", Variant("Name39"), 39},
        {"<", Variant::Null(), -1},
    };
    for (const Fall& f : faelle) {
        rs.Seek(QString::fromLatin1(f.op), {f.schluessel});
        EXPECT_EQ(rs.NoMatch(), f.nr < 0) << f.op;
        if (f.nr >= 0) {
            EXPECT_EQ(rs.Fields(QStringLiteral("Nr")).Value().ganzWert(), f.nr) << f.op;
        }
    }
}
