/*
 * Checks which standing orders the list shows as due and how it turns them into booking rows. An
 * entry joins a template with a month and a day; the list filters by template, status and date
 * range, sorts by the resulting date and fills one table row per entry. Further columns behind the
 * visible ones carry what the booking command needs, such as the entry's own month and day.
 * Voucher numbers are handed out while the rows are filled, counting up from the start number.
 */
#include "Dauerbuchungsumgebung.h"
#include "framework/GridAllgemein.h"

namespace {

// The data mixes entries that must be listed with ones that must not, so every expected list also
// proves the exclusions.
class DauerbuchungenTest : public DauerbuchungsUmgebung<> {
protected:
    // Rows as "dd.mm. Nr".
    std::vector<QString> reihen() {
        std::vector<QString> r;
        for (long z = 1; z <= zeilen(); ++z) {
            // Column 0 holds the date and column 9 the template number, which tells two entries on
            // the same day apart.
            const double d = vb::CDate(zelle(z, 0));
            r.push_back(QStringLiteral("%1.%2. %3")
                            .arg(vb::Day(d), 2, 10, QChar(u'0'))
                            .arg(vb::Month(d), 2, 10, QChar(u'0'))
                            .arg(vb::CLng(zelle(z, 9))));
        }
        return r;
    }

    void SetUp() override {
        DauerbuchungsUmgebung::SetUp();
        vorlage(1, true, "119", "1200", "6300");
        vorlage(2, true, "119", "1000", "4400", true, "Zahlung");
        // not listed: no standing booking, no positive gross amount, an account missing
        vorlage(3, false, "119", "1200", "6300");
        vorlage(4, true, "0", "1200", "6300");
        vorlage(5, true, nullptr, "1200", "6300");
        vorlage(6, true, "-5", "1200", "6300");
        vorlage(7, true, "119", "  ", "6300");
        vorlage(8, true, "119", "1200", nullptr);
        // These templates get an entry on 15 January, a day that is listed for template 1, so only
        // the template's own data can keep them out.
        for (int nr = 3; nr <= 8; ++nr) faellig(nr, 1, 15);
        // Month first, then day. The last days of months and the days around the test's bounds are
        // here on purpose, and 30 February has no date of its own.
        for (auto [monat, tag] : {std::pair{1, 14}, {1, 15}, {2, 20}, {3, 10}, {3, 11}, {5, 31}, {6, 30}, {7, 1}, {2, 30}})
            faellig(1, monat, tag);
        faellig(1, 4, 4, true);  // already booked
        faellig(2, 5, 31);
        oeffnen(802);
        fenster.von = datum(1, 1);
        fenster.bis = datum(12, 31);
    }
};

}  // namespace

TEST_F(DauerbuchungenTest, FaelligImDatumsbereich) {
    struct Fall {
        const char* name;
        vb::Variant von, bis;
        std::vector<const char*> reihen;
    };
    // An empty value leaves that end of the range open; with both empty, the result equals the
    // whole year.
    const vb::Variant leer;
    // Equal dates are ordered by template number, so 31 May gives template 1 before template 2. In
    // the second quarter the entry of 4 April is missing because it is already booked.
    const Fall faelle[] = {
        {"ganzes Jahr", datum(1, 1), datum(12, 31),
         {"14.01. 1", "15.01. 1", "20.02. 1", "29.02. 1", "10.03. 1", "11.03. 1", "31.05. 1", "31.05. 2", "30.06. 1", "01.07. 1"}},
        {"ohne Datum", leer, leer,
         {"14.01. 1", "15.01. 1", "20.02. 1", "29.02. 1", "10.03. 1", "11.03. 1", "31.05. 1", "31.05. 2", "30.06. 1", "01.07. 1"}},
        {"zweites Quartal", datum(4, 1), datum(6, 30), {"31.05. 1", "31.05. 2", "30.06. 1"}},
        {"15. Januar bis 10. März", datum(1, 15), datum(3, 10), {"15.01. 1", "20.02. 1", "29.02. 1", "10.03. 1"}},
        {"nur ab", datum(6, 1), leer, {"30.06. 1", "01.07. 1"}},
        {"nur bis", leer, datum(1, 14), {"14.01. 1"}},
        // the 30th of February is the month's last day, also for the bounds
        {"Februarende", datum(2, 29), datum(2, 29), {"29.02. 1"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fenster.von = f.von;
        fenster.bis = f.bis;
        selektieren();
        std::vector<QString> soll;
        for (const char* r : f.reihen) soll.push_back(U(r));
        EXPECT_EQ(reihen(), soll);
        EXPECT_TRUE(meldungen().empty());
    }
    // The entry of the 30th of February carries its own month and day for the booking command.
    fenster.von = datum(2, 29);
    fenster.bis = datum(2, 29);
    selektieren();
    ASSERT_EQ(zeilen(), 1);
    EXPECT_EQ(vb::CInt(zelle(1, 16)), 2);
    // The date cell says 29, yet the day kept for booking is 30, as stored in the entry.
    EXPECT_EQ(vb::CInt(zelle(1, 17)), 30);
    EXPECT_TRUE(zelle(1, 15).istEmpty());
}

TEST_F(DauerbuchungenTest, SpaltenSeitenUndFuss) {
    fenster.von = datum(5, 31);
    fenster.bis = datum(5, 31);
    selektieren();
    EXPECT_EQ(liste.Grundabfrage, QStringLiteral("SELECT * FROM Buchungsvorlagen INNER JOIN Dauerbuchungen ON "
                                                 "Buchungsvorlagen.Nr = Dauerbuchungen.VorlagenNr"));
    // Just the beginning is compared: the template checks come first, then the lower bound as a
    // later month, or the same month with a condition on the day.
    EXPECT_TRUE(liste.Auswahlbedingung.startsWith(
        QStringLiteral("(Dauerbuchung AND NOT Status) AND (IIF(ISNULL(Brutto) OR Brutto <= 0, FALSE, "
                       "TRIM(Ausgangskonto)>'' AND TRIM(Gegenkonto)>'')) AND (Monat > 5 OR (Monat = 5 AND ")));
    EXPECT_TRUE(liste.Sortierfeld.startsWith(QStringLiteral("DateSerial(2024, Monat, ")));
    EXPECT_TRUE(liste.Sortierfeld.endsWith(QStringLiteral("), Nr")));
    ASSERT_EQ(zeilen(), 2);
    // The second dimension runs from 0 to 17, so the table has 18 columns while the grid shows the
    // first 9.
    ASSERT_EQ(tabelle().UpperBound(2), 17);
    // EA False: the Ausgangskonto receives the gross amount; EA True: it pays it.
    const char* erwartet[2][9] = {{"1200", "119", "6300", "100", "1576", "19", "Miete", "0"},
                                  {"4400", "100", "1000", "119", "1576", "19", "Zahlung", "-1"}};
    // With entries sorted by template number within the day, row z belongs to template z, which
    // the checks on column 9 rely on.
    for (long z = 1; z <= 2; ++z) {
        SCOPED_TRACE(z);
        const char* const* e = erwartet[z - 1];
        EXPECT_EQ(text(z, 3), U(e[0]));
        EXPECT_EQ(betragIn(z, 4), betrag(e[1]));
        EXPECT_EQ(text(z, 5), U(e[2]));
        EXPECT_EQ(betragIn(z, 6), betrag(e[3]));
        EXPECT_EQ(text(z, 7), U(e[4]));
        EXPECT_EQ(betragIn(z, 8), betrag(e[5]));
        EXPECT_EQ(text(z, 2), U(e[6]));
        EXPECT_EQ(vb::CLng(zelle(z, 9)), z);
        EXPECT_EQ(vb::CLng(zelle(z, 10)), 7);
        EXPECT_EQ(text(z, 11), QStringLiteral("B"));
        EXPECT_EQ(vb::CBool(zelle(z, 12)), z == 2);
        EXPECT_FALSE(vb::CBool(zelle(z, 13)));
        EXPECT_EQ(betragIn(z, 14), betrag("19"));
        EXPECT_TRUE(zelle(z, 1).istEmpty());  // no start number
    }
    EXPECT_EQ(tabelle().DefaultColumnType(0), ui::XTYPE_DATE);
    EXPECT_EQ(tabelle().DefaultColumnType(4), ui::XTYPE_CURRENCY);
    EXPECT_EQ(tabelle().DefaultColumnType(12), ui::XTYPE_BOOLEAN);

    const char* koepfe[][2] = {{"Belegdatum", "Datum"}, {"BelegNr", "BelegNr"}, {"Text", "Text"},
                               {"Soll\r\nKto", "Konto S"}, {"Soll", "Soll"}, {"Haben\r\nKto", "Konto H"},
                               {"Haben", "Haben"}, {"USt\r\nKto", "UStKto"}, {"USt", "USt"}};
    ASSERT_EQ(TDBGrid2->Columns().Count(), 9);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(TDBGrid2->Columns(c).Caption(), U(koepfe[c][0]));
        EXPECT_EQ(Druckfeldname(TDBGrid2->Columns(c)), U(koepfe[c][1]));
        EXPECT_TRUE(TDBGrid2->Columns(c).RegexZellstile().empty());
        // No column offers a field expression, unlike the number and name columns of the budget
        // list.
        EXPECT_TRUE(Spaltenausdruck(*TDBGrid2, TDBGrid2->Columns(c), nullptr).isEmpty());
    }
    EXPECT_NEAR(TDBGrid2->Columns(2).Width(), TDBGrid2->Breite() * 0.20, 1);
    EXPECT_EQ(TDBGrid2->Columns(4).NumberFormat(), m.Zahlenformate[0]);
    // Debit and credit agree: 119 + 100 on one side and 100 + 119 on the other, with 2 * 19 = 38
    // in the tax column.
    EXPECT_EQ(fuss(4), QStringLiteral("219,00"));
    EXPECT_EQ(fuss(6), QStringLiteral("219,00"));
    EXPECT_EQ(fuss(8), QStringLiteral("38,00"));
    EXPECT_TRUE(fuss(3).isEmpty());
    EXPECT_EQ(TDBGrid2->Caption(), QStringLiteral("Dauerbuchungen 2024"));
    EXPECT_EQ(fenster.titel, QStringLiteral("Dauerbuchungen 2024"));
    // Returns no wrapper, whereas the budget list returns one for selecting again.
    EXPECT_EQ(auswertung->GridNeuSelektArray(), nullptr);

    // No due entries: empty grid, empty footers, the caption.
    db().SqliteAusfuehren("UPDATE Dauerbuchungen SET Status = -1");
    selektieren();
    EXPECT_EQ(zeilen(), 0);
    EXPECT_EQ(TDBGrid2->Zeilenzahl(), 0);
    EXPECT_TRUE(fuss(4).isEmpty());
    EXPECT_EQ(TDBGrid2->Caption(), QStringLiteral("Dauerbuchungen 2024"));
}

// Numbers may have at most five characters. From 99998 the second row gets 99999, and as 100000
// would not fit, the rest stay empty with one message. R0099 goes on to R0100, so the prefix and
// the width are kept.
TEST_F(DauerbuchungenTest, BelegnummernVomStart) {
    struct Fall {
        const char* start;
        std::vector<const char*> nummern;  // nullptr: without a number
        bool meldung;
    };
    const Fall faelle[] = {
        {"", {nullptr, nullptr, nullptr, nullptr}, false},
        {"100", {"100", "101", "102", "103"}, false},
        {"R0099", {"R0099", "R0100", "R0101", "R0102"}, false},
        {"99998", {"99998", "99999", nullptr, nullptr}, true},
        {"123456", {nullptr, nullptr, nullptr, nullptr}, true},
    };
    fenster.von = datum(1, 1);
    // The range ends a day before 10 March, which leaves four rows: 14 and 15 January and 20 and
    // 29 February.
    fenster.bis = datum(3, 9);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.start);
        fenster.startbeleg = U(f.start);
        const size_t vorher = meldungen().size();
        selektieren();
        ASSERT_EQ(zeilen(), long(f.nummern.size()));
        for (long z = 1; z <= zeilen(); ++z) {
            // Table rows start at 1 and the expected numbers at 0, hence the shift.
            if (f.nummern[size_t(z - 1)]) {
                EXPECT_EQ(text(z, 1), U(f.nummern[size_t(z - 1)])) << z;
            } else {
                EXPECT_TRUE(zelle(z, 1).istEmpty()) << z;
            }
        }
        // One message per run, however many rows are left without a number.
        ASSERT_EQ(meldungen().size() - vorher, f.meldung ? 1u : 0u);
        if (f.meldung) {
            EXPECT_TRUE(meldungen().back().prompt.contains(QStringLiteral("5 Zeichen")));
        }
    }
    // The first message comes from 99998, where row 3 is the first without a number; the earlier
    // cases reported nothing.
    EXPECT_TRUE(meldungen()[0].prompt.contains(QStringLiteral("ab Zeile 3")));
}
