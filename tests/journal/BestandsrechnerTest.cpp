// The balance engine against a plain running sum, over sources whose row
// count is known at once or only later, with and without a total.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "journal/Bestandsrechner.h"

namespace {

struct Liste {
    std::vector<vb::Currency> betraege;
    bool bekannt = true;
    bool mitSumme = true;
    long gelesen = 0;
    long summen = 0;

    Bestandsrechner::Quelle quelle() {
        Bestandsrechner::Quelle q;
        q.zeilenBekannt = [this] { return bekannt; };
        q.zeilen = [this] {
            bekannt = true;
            return static_cast<long>(betraege.size());
        };
        q.summe = [this]() -> std::optional<std::pair<vb::Currency, long>> {
            if (!mitSumme) return std::nullopt;
            ++summen;
            vb::Currency s;
            for (const auto& b : betraege) s += b;
            return std::make_pair(s, static_cast<long>(betraege.size()));
        };
        q.betraege = [this](long von, long bis, std::vector<vb::Currency>& aus) {
            for (long p = von; p <= bis && p < static_cast<long>(betraege.size()); ++p) {
                aus.push_back(betraege[static_cast<size_t>(p)]);
                ++gelesen;
            }
            return true;
        };
        return q;
    }
    std::vector<vb::Currency> referenz(vb::Currency anfang) const {
        std::vector<vb::Currency> r;
        for (const auto& b : betraege) r.push_back(anfang += b);
        return r;
    }
};

vb::Currency eur(long cent) { return vb::Currency::ausRoh(int64_t(cent) * 100); }

}  // namespace

TEST(Bestandsrechner, JedePositionWieDieLaufendeSumme) {
    struct Fall {
        long zeilen;
        bool bekannt, mitSumme;
    };
    const Fall faelle[] = {{0, true, true}, {1, true, true}, {255, true, true}, {256, false, true},
                           {257, true, true}, {1000, false, false}, {3000, true, true}};
    std::mt19937 zufall(7);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeilen);
        Liste l;
        for (long i = 0; i < f.zeilen; ++i) l.betraege.push_back(eur(static_cast<long>(zufall() % 20001) - 10000));
        l.bekannt = f.bekannt;
        l.mitSumme = f.mitSumme;
        Bestandsrechner r;
        r.Setzen(l.quelle(), eur(12345));
        const auto ref = l.referenz(eur(12345));
        // Back to front first, so the end is reached from the total.
        for (long p = f.zeilen - 1; p >= 0; --p) ASSERT_EQ(r.Bestand(p), ref[static_cast<size_t>(p)]) << p;
        EXPECT_FALSE(r.Bestand(f.zeilen).has_value());
        EXPECT_FALSE(r.Bestand(-1).has_value());
        EXPECT_EQ(r.LetzterIndex(), f.zeilen - 1);
        long negativ = -1;
        for (size_t p = 0; p < ref.size() && negativ < 0; ++p)
            if (ref[p] < vb::Currency()) negativ = static_cast<long>(p);
        EXPECT_EQ(r.ErsteNegativePosition(), negativ);
    }
}

TEST(Bestandsrechner, ErsterUndLetzterBildschirmLesenNurIhreBloecke) {
    Liste l;
    for (long i = 0; i < 500000; ++i) l.betraege.push_back(eur(i % 7 == 0 ? -300 : 100));
    l.bekannt = false;
    Bestandsrechner r;
    r.Setzen(l.quelle(), vb::Currency());
    const auto ref = l.referenz(vb::Currency());
    // The first screen before the row count is known.
    for (long p = 0; p < 40; ++p) ASSERT_EQ(r.Bestand(p), ref[static_cast<size_t>(p)]);
    EXPECT_LE(l.gelesen, Bestandsrechner::Blockgroesse);
    EXPECT_FALSE(l.bekannt);
    // The last screen: from the total, less the rows after.
    l.bekannt = true;
    for (long p = 499960; p < 500000; ++p) ASSERT_EQ(r.Bestand(p), ref[static_cast<size_t>(p)]);
    EXPECT_LE(l.gelesen, 3 * Bestandsrechner::Blockgroesse);
    EXPECT_EQ(l.summen, 1);
}

TEST(Bestandsrechner, AenderungVerwirftAbIhrerPosition) {
    Liste l;
    for (long i = 0; i < 2000; ++i) l.betraege.push_back(eur(100));
    Bestandsrechner r;
    r.Setzen(l.quelle(), vb::Currency());
    ASSERT_EQ(r.Bestand(1999), eur(200000));
    ASSERT_EQ(r.Bestand(10), eur(1100));
    l.betraege[700] = eur(-100000);
    l.betraege.push_back(eur(5));
    r.AbPositionVerwerfen(700);
    const auto ref = l.referenz(vb::Currency());
    for (long p : {0L, 699L, 700L, 701L, 1500L, 1999L, 2000L}) EXPECT_EQ(r.Bestand(p), ref[static_cast<size_t>(p)]) << p;
    EXPECT_EQ(r.ErsteNegativePosition(), 700);
    EXPECT_EQ(r.LetzterIndex(), 2000);
}

TEST(Bestandsrechner, UmordnungLiestNurDieBetroffenenBloecke) {
    // Rows that change places: inside one block, across a block border, at
    // the very end; what was summed before (front, end, total) is kept and
    // every balance is the running sum of the new order.
    struct Fall {
        long von, bis;
    };
    const Fall faelle[] = {{10, 12}, {250, 260}, {255, 256}, {0, 1999}, {1990, 1999}, {500, 1300}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.von);
        Liste l;
        for (long i = 0; i < 2000; ++i) l.betraege.push_back(eur(i % 5 == 0 ? -450 : 100 + i % 3));
        Bestandsrechner r;
        r.Setzen(l.quelle(), eur(1000));
        // Front, end (from the total) and the middle summed before.
        for (long p : {0L, 300L, 1999L, 1500L, 900L}) ASSERT_EQ(r.Bestand(p), l.referenz(eur(1000))[static_cast<size_t>(p)]);
        const long summen = l.summen;
        std::reverse(l.betraege.begin() + f.von, l.betraege.begin() + f.bis + 1);
        std::rotate(l.betraege.begin() + f.von, l.betraege.begin() + f.von + 1, l.betraege.begin() + f.bis + 1);
        l.gelesen = 0;
        r.Umgeordnet(f.von, f.bis);
        const auto ref = l.referenz(eur(1000));
        for (long p = 1999; p >= 0; --p) ASSERT_EQ(r.Bestand(p), ref[static_cast<size_t>(p)]) << p;
        long negativ = -1;
        for (size_t p = 0; p < ref.size() && negativ < 0; ++p)
            if (ref[p] < vb::Currency()) negativ = static_cast<long>(p);
        EXPECT_EQ(r.ErsteNegativePosition(), negativ);
        EXPECT_EQ(l.summen, summen);  // the total is not read again
    }
    // Within one block only that block is read again.
    Liste l;
    for (long i = 0; i < 2000; ++i) l.betraege.push_back(eur(100 + i));
    Bestandsrechner r;
    r.Setzen(l.quelle(), vb::Currency());
    for (long p : {0L, 1999L, 700L}) ASSERT_TRUE(r.Bestand(p).has_value());
    std::swap(l.betraege[700], l.betraege[701]);
    l.gelesen = 0;
    r.Umgeordnet(700, 701);
    for (long p : {699L, 700L, 701L, 702L, 1999L}) EXPECT_EQ(r.Bestand(p), l.referenz(vb::Currency())[static_cast<size_t>(p)]) << p;
    EXPECT_LE(l.gelesen, Bestandsrechner::Blockgroesse);
}

TEST(Bestandsrechner, SummeUeberAndereZeilenWirdNichtGenommen) {
    // A total over more rows than the query has (another station wrote
    // meanwhile): the end is reached from the front instead.
    Liste l;
    for (long i = 0; i < 1000; ++i) l.betraege.push_back(eur(100));
    Bestandsrechner::Quelle q = l.quelle();
    q.summe = [] { return std::make_optional(std::make_pair(eur(999999), 1001L)); };
    Bestandsrechner r;
    r.Setzen(q, vb::Currency());
    EXPECT_EQ(r.Bestand(999), eur(100000));
}

TEST(Bestandsrechner, BetragNachDerBuchungsregel) {
    struct Fall {
        const char* ausgang;
        const char* gegen;
        bool ea;
        long erwartet;  // cent
    };
    // Brutto 119, Netto 100.
    const Fall faelle[] = {
        {"1000", "4400", false, 11900}, {"1000", "4900", true, -11900}, {"4400", "1000", false, -10000},
        {"4900", "1000", true, 10000},  {"1000", "1000", true, -11900}, {"4400", "4900", false, 0},
        {"f1", "4400", false, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.ausgang) + "/" + f.gegen);
        EXPECT_EQ(Journalbetrag(QStringLiteral("1000"), vb::Variant(f.ea), vb::Variant(eur(11900)), vb::Variant(eur(10000)),
                                vb::Variant(QString::fromLatin1(f.ausgang)), vb::Variant(QString::fromLatin1(f.gegen))),
                  eur(f.erwartet));
    }
    // Null amounts count 0, a Null EA is a receipt; compared as the query compares.
    EXPECT_EQ(Journalbetrag(QStringLiteral("F1"), vb::Variant::Null(), vb::Variant::Null(), vb::Variant(eur(1)),
                            vb::Variant(QStringLiteral("f1")), vb::Variant::Null()),
              vb::Currency());
    EXPECT_EQ(Journalbetrag(QStringLiteral("F1"), vb::Variant::Null(), vb::Variant(eur(500)), vb::Variant(eur(1)),
                            vb::Variant(QStringLiteral("f1")), vb::Variant::Null()),
              eur(500));
}
