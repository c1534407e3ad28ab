/*
 * Checks how bookings change the monthly debit and credit sums in the table Kontenwerte, and that
 * a failure leaves sums and journal untouched. Values are captured into a BuchungsWerteFeld, where
 * slot 1 holds the state to take back and slot 2 the state to book; BuchungswerteVerbuchen then
 * applies both inside a transaction. Sammelbuchung collects many such fields first and writes them
 * together at the end. Write errors are provoked with SQLite triggers that fail at a chosen write.
 * The last part checks whether a booking's month is open for changes.
 */
#include "PostingUmgebung.h"
#include "core/Einstellungen.h"

namespace {

using Erwartet = std::vector<std::tuple<const char*, int, const char*, const char*>>;  // account, year, column, amount

// Turns a short table of expectations into the map form that kontenwerte() returns. The account
// goes through TextSchluessel, so its spelling in upper or lower case doesn't matter. A cell
// listed twice would keep just the last amount.
Summen summen(const Erwartet& e) {
    Summen s;
    for (const auto& [konto, jahr, spalte, betrag] : e) s[{vb::TextSchluessel(U(konto)), jahr, U(spalte)}] = C(betrag);
    return s;
}

struct Fall {
    const char* name;
    // Filled in the order number, expense flag, gross, net, tax, the three accounts that belong to
    // these amounts, and date.
    Buchung buchung;
    Erwartet erwartet;
};

class Verbuchen : public PostingTest, public ::testing::WithParamInterface<Fall> {};

TEST_P(Verbuchen, NeueBuchungBuchtNachRegel) {
    const Fall& f = GetParam();
    ASSERT_TRUE(neu(f.buchung));
    // Compares the whole map, so an amount in an unexpected cell fails as well as a missing one.
    EXPECT_EQ(kontenwerte(), summen(f.erwartet));
    EXPECT_TRUE(anzeige.meldungen.empty());
}

// For an expense the first account is credited (Haben) with the gross amount, and the other two
// are debited (Soll) with net and tax; income swaps the sides. Year and month column come from the
// document date. An amount without an account is left out, as with the 5 in LeeresSteuerkonto.
// Amounts meeting in one cell add up: in GegenUndSteuerkontoGleich 100 + 19 gives 119. A booking
// with number 0 changes no sums.
const Fall faelle[] = {
    {"Ausgabe", {1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)},
     {{"1000", 2024, "Monat03Haben", "119"}, {"4930", 2024, "Monat03Soll", "100"}, {"1576", 2024, "Monat03Soll", "19"}}},
    {"Einnahme", {2, false, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)},
     {{"1000", 2024, "Monat03Soll", "119"}, {"4930", 2024, "Monat03Haben", "100"}, {"1576", 2024, "Monat03Haben", "19"}}},
    {"OhneSteuerNull", {3, true, V("50"), V("50"), V(nullptr), K("1000"), K("4930"), K("1576"), D(2024, 5, 2)},
     {{"1000", 2024, "Monat05Haben", "50"}, {"4930", 2024, "Monat05Soll", "50"}}},
    {"OhneSteuerNullBetrag", {4, true, V("50"), V("50"), V("0"), K("1000"), K("4930"), K("1576"), D(2024, 5, 2)},
     {{"1000", 2024, "Monat05Haben", "50"}, {"4930", 2024, "Monat05Soll", "50"}}},
    {"LeeresSteuerkonto", {5, true, V("50"), V("45"), V("5"), K("1000"), K("4930"), K(""), D(2024, 5, 2)},
     {{"1000", 2024, "Monat05Haben", "50"}, {"4930", 2024, "Monat05Soll", "45"}}},
    {"VorjahrInEigeneZeile", {6, false, V("10"), V("10"), V(nullptr), K("1000"), K("8400"), K(nullptr), D(2023, 12, 28)},
     {{"1000", 2023, "Monat12Soll", "10"}, {"8400", 2023, "Monat12Haben", "10"}}},
    {"KontoInZweiRollen", {7, false, V("119"), V("100"), V("19"), K("1000"), K("1000"), K("1576"), D(2024, 1, 1)},
     {{"1000", 2024, "Monat01Soll", "119"}, {"1000", 2024, "Monat01Haben", "100"}, {"1576", 2024, "Monat01Haben", "19"}}},
    {"GegenUndSteuerkontoGleich", {8, true, V("119"), V("100"), V("19"), K("1000"), K("1576"), K("1576"), D(2024, 12, 31)},
     {{"1000", 2024, "Monat12Haben", "119"}, {"1576", 2024, "Monat12Soll", "119"}}},
    {"NegativeBetraege", {9, true, V("-23.8"), V("-20"), V("-3.8"), K("1000"), K("4930"), K("1576"), D(2024, 7, 9)},
     {{"1000", 2024, "Monat07Haben", "-23.8"}, {"4930", 2024, "Monat07Soll", "-20"}, {"1576", 2024, "Monat07Soll", "-3.8"}}},
    {"KontenMitHochkommaUndUmlaut",
     {10, false, V("1.5"), V("1.5"), V(nullptr), K("O'Brien"), K("Ärger"), K(nullptr), D(2024, 2, 29)},
     {{"O'Brien", 2024, "Monat02Soll", "1.5"}, {"ärger", 2024, "Monat02Haben", "1.5"}}},
    {"LaufendeNummerNull", {0, false, V("10"), V("10"), V(nullptr), K("1000"), K("8400"), K(nullptr), D(2024, 2, 1)}, {}},
};

// gtest builds the test names from these texts, so they must be unique and made of plain letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Regel, Verbuchen, ::testing::ValuesIn(faelle),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostingTest, LoeschenBuchtZurueckUndNullSpalteWirdNegativ) {
    // Same values as the case Ausgabe, which put 119 into Monat03Haben of account 1000.
    const Buchung b{1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)};
    ASSERT_TRUE(neu(b));
    ASSERT_TRUE(loeschen(1));
    EXPECT_EQ(journalZeilen(), 0);
    // The map comes back empty although the rows remain, because cells that hold zero don't appear
    // in it. The next check reads the cell itself and finds a currency zero, not Null.
    EXPECT_EQ(kontenwerte(), Summen{});
    EXPECT_TRUE(wert("1000", 2024, "Monat03Haben")->identisch(vb::Variant(vb::Currency())));

    // Slot 1 alone on a row that holds Null: the column takes the negative amount.
    BuchungsWerteFeld w;
    // With slot 2 empty nothing new is booked. Taking back an income of 7 gives -7 on the same
    // sides that booking it would have used.
    w[1] = slot({5, false, V("7"), V("7"), V(nullptr), K("1200"), K("8400"), K(nullptr), D(2024, 6, 1)});
    ASSERT_TRUE(BuchungswerteVerbuchen(w, true));
    EXPECT_EQ(kontenwerte(), summen({{"1200", 2024, "Monat06Soll", "-7"}, {"8400", 2024, "Monat06Haben", "-7"}}));
}

TEST_F(PostingTest, AenderungVerschiebtInDenNeuenMonat) {
    ASSERT_TRUE(neu({1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)}));
    // The March values are taken back and the April values booked in one change, so no amount is
    // left in March.
    ASSERT_TRUE(aendern({1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 4, 2)}));
    EXPECT_EQ(kontenwerte(), summen({{"1000", 2024, "Monat04Haben", "119"},
                                     {"4930", 2024, "Monat04Soll", "100"},
                                     {"1576", 2024, "Monat04Soll", "19"}}));
    EXPECT_TRUE(wert("4930", 2024, "Monat03Soll")->identisch(vb::Variant(vb::Currency())));
}

TEST_F(PostingTest, NeueZeileHaeltNurKontoJahrUndGebuchteSpalte) {
    // Net and tax are Null and have no accounts, so just the gross amount creates a row.
    ASSERT_TRUE(neu({1, false, V("12.34"), V(nullptr), V(nullptr), K("1000"), K(nullptr), K(nullptr), D(2024, 8, 8)}));
    dao::Recordset rs = db().OpenRecordset("Kontenwerte", dao::dbOpenTable);
    ASSERT_FALSE(rs.Eof());
    for (int i = 0; i < rs.Fields().Count(); ++i) {
        const QString name = rs.Fields(i).Name();
        const vb::Variant v = rs.Wert(i);
        if (name == "KontoNr") EXPECT_EQ(vb::CStr(v), "1000");
        else if (name == "Buchungsjahr") EXPECT_EQ(vb::CInt(v), 2024);
        else if (name == "Monat08Soll") EXPECT_EQ(vb::CCur(v), C("12.34"));
        else EXPECT_TRUE(v.istNull()) << name.toStdString();
    }
    // There must be no second row.
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
}

TEST_F(PostingTest, SlotOhneBelegdatumScheitertStattIn1899ZuBuchen) {
    dao::Recordset rs = journal();
    rs.AddNew();
    // The date 0 passed here would be a valid day in 1899, so it is overwritten with Null on the
    // next line. The order matters, since setzen writes the date column itself.
    setzen(rs, {3, false, V("10"), V("10"), V(nullptr), K("1000"), K("8400"), K(nullptr), 0});
    rs.SetzeWert("Belegdatum", vb::Variant::Null());
    BuchungsWerteFeld w;
    BuchungswerteMerken(2, w, rs);
    // The missing date has to stay recognisable in the slot; replaced by 0 it would be booked into
    // 1899.
    EXPECT_FALSE(w[2].Belegdatum.has_value());
    EXPECT_FALSE(BuchungSpeichernUndVerbuchen(rs, w, true));
    // Discards the new record that is still being edited, so that the journal count below sees
    // only stored rows.
    rs.CancelUpdate();
    EXPECT_EQ(kontenwerte(), Summen{});
    EXPECT_EQ(journalZeilen(), 0);
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith("Es ist ein Fehler beim Verbuchen aufgetreten!\r\rNr: "));
}

TEST_F(PostingTest, UnlesbarerBetragScheitertOhneMeldungWennNichtGewuenscht) {
    BuchungsWerteFeld w;
    // The gross amount of 10 is readable and only the net amount is not, yet account 1000 must not
    // receive the 10 either.
    w[2] = slot({4, false, V("10"), vb::Variant("zehn"), V(nullptr), K("1000"), K("8400"), K(nullptr), D(2024, 2, 1)});
    vb::ErrObjekt e;
    // The false suppresses the message. The caller still learns the reason through e.
    EXPECT_FALSE(BuchungswerteVerbuchen(w, false, &e));
    EXPECT_EQ(e.Number, vb::vbTypenUnvertraeglich);
    EXPECT_EQ(kontenwerte(), Summen{});
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(PostingTest, LeeresFeldBuchtNichtsUndGelingt) {
    BuchungsWerteFeld w;
    // Without a filled slot there is nothing to do, and that counts as success.
    EXPECT_TRUE(BuchungswerteVerbuchen(w, true));
    EXPECT_EQ(kontenwerte(), Summen{});
}

// --- Capture ------------------------------------------------------------------

TEST_F(PostingTest, MerkenAusDatensatzUebernimmtUnlesbareFelderNicht) {
    dao::Recordset rs = journal();
    rs.AddNew();
    setzen(rs, {0, true, V("5"), V(nullptr), V("1"), K("1000"), K(nullptr), K("1576"), D(2024, 4, 30)});
    // Null can't be converted to a number or a flag, so these two fields keep what the slot held
    // before.
    rs.SetzeWert("LfdNr", vb::Variant::Null());
    rs.SetzeWert("EA", vb::Variant::Null());

    BuchungsWerteFeld w;
    // Values that differ from the defaults and from the record, so that an overwrite would be
    // noticed.
    w[2].LfdNr = 77;
    w[2].EA = false;
    BuchungswerteMerken(2, w, rs);
    EXPECT_EQ(w[2].LfdNr, 77);
    EXPECT_FALSE(w[2].EA);
    EXPECT_TRUE(w[2].Betrag[1].identisch(V("5")));
    // Amounts and accounts are kept as variants, so a Null is taken over as Null here, unlike the
    // number and the flag.
    EXPECT_TRUE(w[2].Betrag[2].istNull());
    EXPECT_TRUE(w[2].Konto[3].identisch(K("1576")));
    EXPECT_EQ(w[2].Belegdatum, D(2024, 4, 30));

    // Slots 1 and 2 are the valid targets. Another index must be ignored and must not write
    // outside them.
    for (int16_t stand : {0, 3, -1}) {
        BuchungsWerteFeld leer;
        BuchungswerteMerken(stand, leer, rs);
        for (const BuchungsWerte& s : leer) EXPECT_FALSE(s.Belegdatum.has_value());
    }
    rs.CancelUpdate();
}

// Stands in for the input mask. A field missing from the map returns false and leaves w unchanged.
class Maske : public BuchungsMaske {
public:
    std::map<Maskenfeld, vb::Variant> felder;
    bool Maskenwert(Maskenfeld f, vb::Variant& w) const override {
        auto it = felder.find(f);
        if (it == felder.end()) return false;
        w = it->second;
        return true;
    }
};

// The same for a grid row, looked up by column name; the spelling must match exactly, including
// case.
class Zeile : public BuchungsZeile {
public:
    std::map<QString, vb::Variant> spalten;
    bool Spaltenwert(const QString& s, vb::Variant& w) const override {
        auto it = spalten.find(s);
        if (it == spalten.end()) return false;
        w = it->second;
        return true;
    }
};

TEST_F(PostingTest, MerkenAusMaskeUndTabelleOrdnetBetraegeUndKontenZu) {
    Maske maske;
    // The two sources deliver the same booking in different types: the mask has the flag as -1 and
    // the date as text, the row has the number as text, the flag as a boolean and a real date.
    // Both must end in the same slot values.
    maske.felder = {{Maskenfeld::LfdNr, vb::Variant(int32_t(12))}, {Maskenfeld::EA, vb::Variant(int16_t(-1))},
                    {Maskenfeld::Brutto, V("119")},                {Maskenfeld::Netto, V("100")},
                    {Maskenfeld::UStBetrag, V("19")},              {Maskenfeld::Ausgangskonto, K("1000")},
                    {Maskenfeld::Gegenkonto, K("4930")},           {Maskenfeld::UStKonto, K("1576")},
                    {Maskenfeld::Belegdatum, vb::Variant("15.03.2024")}};
    Zeile zeile;
    zeile.spalten = {{"LfdNr", vb::Variant("12")}, {"EA", vb::Variant(true)},       {"Brutto", V("119")},
                     {"Netto", V("100")},          {"UStBetrag", V("19")},          {"Ausgangskonto", K("1000")},
                     {"Gegenkonto", K("4930")},    {"UStKonto", K("1576")},         {"Belegdatum", vb::Variant::Datum(D(2024, 3, 15))}};

    // Pass 0 reads from the mask, pass 1 from the grid row, each into a new field.
    for (int quelle = 0; quelle < 2; ++quelle) {
        BuchungsWerteFeld w;
        if (quelle == 0) BuchungswerteMerken(2, w, maske);
        else BuchungswerteMerken(2, w, zeile);
        SCOPED_TRACE(quelle);
        EXPECT_EQ(w[2].LfdNr, 12);
        EXPECT_TRUE(w[2].EA);
        EXPECT_EQ(vb::CCur(w[2].Betrag[1]), C("119"));
        EXPECT_EQ(vb::CCur(w[2].Betrag[2]), C("100"));
        EXPECT_EQ(vb::CCur(w[2].Betrag[3]), C("19"));
        EXPECT_EQ(vb::CStr(w[2].Konto[1]), "1000");
        EXPECT_EQ(vb::CStr(w[2].Konto[2]), "4930");
        EXPECT_EQ(vb::CStr(w[2].Konto[3]), "1576");
        EXPECT_EQ(w[2].Belegdatum, D(2024, 3, 15));
    }

    // The record set wins over the grid, the grid over the mask.
    dao::Recordset rs = journal();
    rs.AddNew();
    // The number 99 and the account 2000 occur only in the record set, so they reveal which source
    // was read.
    setzen(rs, {99, false, V("1"), V("1"), V(nullptr), K("2000"), K("3000"), K(nullptr), D(2024, 1, 2)});
    BuchungsWerteFeld w;
    BuchungswerteMerken(1, w, &maske, &rs, &zeile);
    EXPECT_EQ(w[1].LfdNr, 99);
    // A nullptr means that this source isn't there: without the record set the number is 12
    // instead of 99.
    BuchungswerteMerken(1, w, &maske, nullptr, &zeile);
    EXPECT_EQ(w[1].LfdNr, 12);
    EXPECT_EQ(vb::CStr(w[1].Konto[1]), "1000");
    rs.CancelUpdate();
}

// --- Transactions ---------------------------------------------------------------

TEST_F(PostingTest, InnererFehlschlagNimmtNurDieEigeneBuchungZurueck) {
    dao::Workspace ws = m.Arbeitsbereich;
    // The outer transaction belongs to the test; the bookings run nested inside it.
    ws.BeginTrans();
    BuchungsWerteFeld gut, schlecht;
    gut[2] = slot({1, false, V("10"), V("10"), V(nullptr), K("1000"), K("8400"), K(nullptr), D(2024, 2, 1)});
    // The second account number is longer than the field: its write fails
    // after the first one succeeded.
    schlecht[2] = slot({2, false, V("5"), V("5"), V(nullptr), K("1000"), K("12345678901"), K(nullptr), D(2024, 2, 1)});
    EXPECT_TRUE(BuchungswerteVerbuchen(gut, false));
    // Its first write puts 5 on account 1000 and is undone with the inner transaction. The 10 of
    // the good booking stays, and so does the outer transaction, which is why the depth is still
    // 1.
    EXPECT_FALSE(BuchungswerteVerbuchen(schlecht, false));
    EXPECT_EQ(ws.Transaktionstiefe(), 1);
    ws.CommitTrans();
    EXPECT_EQ(kontenwerte(), summen({{"1000", 2024, "Monat02Soll", "10"}, {"8400", 2024, "Monat02Haben", "10"}}));

    ws.BeginTrans();
    EXPECT_TRUE(BuchungswerteVerbuchen(gut, false));
    // A successful inner booking isn't final: rolling back the outer transaction takes it away
    // again, so account 1000 holds 10 and not 20.
    ws.Rollback();
    EXPECT_EQ(kontenwerte(), summen({{"1000", 2024, "Monat02Soll", "10"}, {"8400", 2024, "Monat02Haben", "10"}}));
}

// A write to table `tabelle` fails when it is the k-th write since the call.
void schreibfehlerEinrichten(dao::Database& db, const char* tabelle, int k) {
    // Resets the counter to 0, so the function can be called repeatedly on one connection.
    db.SqliteAusfuehren("CREATE TEMP TABLE IF NOT EXISTS zaehler(n INTEGER)");
    db.SqliteAusfuehren("DELETE FROM zaehler");
    db.SqliteAusfuehren("INSERT INTO zaehler VALUES(0)");
    for (const char* art : {"INSERT", "UPDATE", "DELETE"}) {
        // Creating a trigger fails if its name is still in use, so an older one is dropped first.
        db.SqliteAusfuehren(QByteArray("DROP TRIGGER IF EXISTS temp.fehler_") + art);
        // The three triggers share one counter, so inserts, updates and deletes are counted
        // together, row by row. With k = 3 two writes pass and the third is aborted before it
        // takes effect. Being temporary, the triggers exist on this connection only. The table
        // name goes into the SQL text as it stands.
        db.SqliteAusfuehren(QByteArray("CREATE TEMP TRIGGER fehler_") + art + " BEFORE " + art + " ON main." + tabelle +
                            " BEGIN UPDATE zaehler SET n = n + 1; SELECT RAISE(ABORT, 'Schreibfehler') WHERE "
                            "(SELECT n FROM zaehler) = " + QByteArray::number(k) + "; END");
    }
}

// The counter table stays behind, since the setup function empties and reuses it.
void schreibfehlerEntfernen(dao::Database& db) {
    for (const char* art : {"INSERT", "UPDATE", "DELETE"})
        db.SqliteAusfuehren(QByteArray("DROP TRIGGER IF EXISTS temp.fehler_") + art);
}

struct Schreibfehler {
    const char* tabelle;
    // Counted from 1.
    int k;
};

class FehlerBeimSchreiben : public PostingTest, public ::testing::WithParamInterface<Schreibfehler> {};

TEST_P(FehlerBeimSchreiben, LaesstSummenUndJournalUnveraendert) {
    const Buchung alt{1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)};
    // Every index on other rows: three reversals and three new writes.
    const Buchung neuStand{1, false, V("238"), V("200"), V("38"), K("1200"), K("4940"), K("1571"), D(2024, 4, 1)};
    ASSERT_TRUE(neu(alt));
    const Summen vorher = kontenwerte();

    // Set up after the first booking, so that its writes aren't counted.
    schreibfehlerEinrichten(db(), GetParam().tabelle, GetParam().k);
    EXPECT_FALSE(aendern(neuStand, true));
    // Has to happen before the repeated change below, which is expected to succeed.
    schreibfehlerEntfernen(db());

    EXPECT_EQ(kontenwerte(), vorher);
    // Depth 0 shows that the failed change closed its own transaction.
    EXPECT_EQ(m.Arbeitsbereich.Transaktionstiefe(), 0);
    dao::Recordset rs = journal();
    // The journal record must still show the old account and amount, because record and sums are
    // stored together or not at all.
    rs.Seek("=", vb::Variant(int32_t(1)));
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(vb::CStr(rs.Wert("Ausgangskonto")), "1000");
    EXPECT_EQ(vb::CCur(rs.Wert("Brutto")), C("119"));
    // One message for the whole failure, not one per amount.
    EXPECT_EQ(anzeige.meldungen.size(), 1u);

    // The same change goes through once nothing fails.
    EXPECT_TRUE(aendern(neuStand, true));
    // The old accounts don't appear, because their cells are back at zero.
    EXPECT_EQ(kontenwerte(), summen({{"1200", 2024, "Monat04Soll", "238"},
                                     {"4940", 2024, "Monat04Haben", "200"},
                                     {"1571", 2024, "Monat04Haben", "38"}}));
}

// The change makes six writes to Kontenwerte, so k from 1 to 6 interrupts it once at every one of
// them. The Journal case stops the record itself. Test names are built as in Kontenwerte3.
INSTANTIATE_TEST_SUITE_P(Schreibvorgang, FehlerBeimSchreiben,
                         ::testing::Values(Schreibfehler{"Kontenwerte", 1}, Schreibfehler{"Kontenwerte", 2},
                                           Schreibfehler{"Kontenwerte", 3}, Schreibfehler{"Kontenwerte", 4},
                                           Schreibfehler{"Kontenwerte", 5}, Schreibfehler{"Kontenwerte", 6},
                                           Schreibfehler{"Journal", 1}),
                         [](const auto& info) { return std::string(info.param.tabelle) + std::to_string(info.param.k); });

TEST_F(PostingTest, SechsSchreibvorgaengeJeAenderung) {
    ASSERT_TRUE(neu({1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)}));
    // A seventh write would fail. The change passes, and the counter ends at 6, one write for each
    // of the six cells even where the row is new. This backs the range of k used above: with more
    // writes per change, some would go untested.
    schreibfehlerEinrichten(db(), "Kontenwerte", 7);
    EXPECT_TRUE(aendern({1, false, V("238"), V("200"), V("38"), K("1200"), K("4940"), K("1571"), D(2024, 4, 1)}));
    dao::Anweisung a(db(), "SELECT n FROM zaehler");
    ASSERT_TRUE(a.Schritt());
    EXPECT_EQ(vb::CLng(a.Spalte(0)), 6);
    a.Zuruecksetzen();
    schreibfehlerEntfernen(db());
}

// --- Many bookings at once ------------------------------------------------------------

TEST_F(PostingTest, SammelbuchungNimmtFehlerhafteBuchungGarNicht) {
    Sammelbuchung s;
    BuchungsWerteFeld gut, ohneDatum, zuLang;
    gut[2] = slot({1, false, V("10"), V("10"), V(nullptr), K("1000"), K("8400"), K(nullptr), D(2024, 2, 1)});
    ohneDatum[2] = slot({2, false, V("5"), V("5"), V(nullptr), K("1000"), K("8400"), K(nullptr), 0});
    // slot() was given 0 as the date; reset() turns that into a missing date.
    ohneDatum[2].Belegdatum.reset();
    // Slot 1 fine, slot 2 with an account number too long for the row.
    zuLang[1] = gut[2];
    zuLang[2] = slot({1, false, V("5"), V("5"), V(nullptr), K("1000"), K("12345678901"), K(nullptr), D(2024, 2, 1)});
    vb::ErrObjekt e;
    EXPECT_TRUE(s.Hinzufuegen(gut));
    // A refused booking leaves the collection usable: the good one added before is still written
    // by Abschliessen.
    EXPECT_FALSE(s.Hinzufuegen(ohneDatum, &e));
    EXPECT_EQ(e.Number, vb::vbTypenUnvertraeglich);
    EXPECT_FALSE(s.Hinzufuegen(zuLang, &e));
    EXPECT_EQ(e.Number, 3163);
    ASSERT_TRUE(s.Abschliessen(true));
    EXPECT_TRUE(s.Leer());
    EXPECT_EQ(kontenwerte(), summen({{"1000", 2024, "Monat02Soll", "10"}, {"8400", 2024, "Monat02Haben", "10"}}));
}

TEST_F(PostingTest, SammelbuchungSchreibtAlleZeilenOderKeine) {
    // Gives account 1000 an existing row, so the collected bookings touch an old row as well as
    // new ones.
    ASSERT_TRUE(neu({1, false, V("10"), V("10"), V(nullptr), K("1000"), K("8400"), K(nullptr), D(2024, 2, 1)}));
    const Summen vorher = kontenwerte();
    Sammelbuchung s;
    // Three expenses of 3 with the contra accounts 4002, 4003 and 4004, all against account 1000.
    for (int32_t nr = 2; nr <= 4; ++nr) {
        BuchungsWerteFeld w;
        w[2] = slot({nr, true, V("3"), V("3"), V(nullptr), K("1000"), vb::Variant(QString::number(4000 + nr)), K(nullptr),
                     D(2024, 5, nr)});
        ASSERT_TRUE(s.Hinzufuegen(w));
    }
    // Two writes have gone through when the third fails, and these must be undone as well.
    schreibfehlerEinrichten(db(), "Kontenwerte", 3);
    EXPECT_FALSE(s.Abschliessen(false));
    schreibfehlerEntfernen(db());
    EXPECT_EQ(kontenwerte(), vorher);
    EXPECT_TRUE(anzeige.meldungen.empty());
    EXPECT_EQ(m.Arbeitsbereich.Transaktionstiefe(), 0);
}

// One account row per number however a booking spells it, two amounts of one
// booking into the same cell, and a booking whose later amount overflows its
// cell leaves the earlier cells of that booking as they were.
TEST_F(PostingTest, SammelbuchungFasstZellenZusammenUndNimmtUeberlaufGarNicht) {
    Sammelbuchung s;
    // The number also serves as the day in February 2024, so the bookings share the same month
    // columns.
    const auto buchung = [](int32_t nr, const char* brutto, const char* netto, const char* ust, const char* konto,
                            vb::Variant ustKonto) {
        BuchungsWerteFeld w;
        w[2] = slot({nr, false, V(brutto), V(netto), V(ust), K(konto), K("8400"), ustKonto,
                     D(2024, 2, nr)});
        return w;
    };
    // 500000000000000 fits into a currency value, whose limit is about 922337203685477, but twice
    // that amount doesn't.
    EXPECT_TRUE(s.Hinzufuegen(buchung(1, "500000000000000", "500000000000000", nullptr, "a100", K(nullptr))));
    vb::ErrObjekt e;
    // The gross amount of 1 would still fit on A100, but the net amount would bring 8400 to
    // 1000000000000000 and overflow. The booking is refused as a whole, so the 1 must not remain
    // on A100.
    EXPECT_FALSE(s.Hinzufuegen(buchung(2, "1", "500000000000000", nullptr, "A100", K(nullptr)), &e));
    EXPECT_NE(e.Number, 0);
    // Net 100 and tax 19 both go to 8400 in the same month and add up to 119. A100 is the same
    // account as a100 and gets the gross 119.
    EXPECT_TRUE(s.Hinzufuegen(buchung(3, "119", "100", "19", "A100", K("8400"))));
    ASSERT_TRUE(s.Abschliessen(true));
    // A total ending in 120 on a100 would mean that the 1 of the refused booking had been kept.
    EXPECT_EQ(kontenwerte(), summen({{"a100", 2024, "Monat02Soll", "500000000000119"},
                                     {"8400", 2024, "Monat02Haben", "500000000000119"}}));
}

// --- Month check -------------------------------------------------------------------

struct Monatsfall {
    const char* name;
    vb::Variant datum;
    bool offen;
    const char* meldung;  // start of the message, nullptr for none
};

class Monatspruefung : public PostingTest, public ::testing::WithParamInterface<Monatsfall> {};

TEST_P(Monatspruefung, PrueftJahrUndSperreDesEigenenJahres) {
    // March and December 2024, locked as another station stores it; the
    // locks in memory know nothing of it yet.
    ASSERT_TRUE(EinstellungSchreiben("MonatSperre2024", "0;0;1;0;0;0;0;0;0;0;0;1;"));
    const Monatsfall& f = GetParam();
    EXPECT_EQ(BuchungsmonatOffen(f.datum), f.offen);
    if (f.meldung) {
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        // Only the beginning is compared, so the table can hold shortened texts.
        EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U(f.meldung))) << anzeige.meldungen[0].text.toStdString();
    } else {
        EXPECT_TRUE(anzeige.meldungen.empty());
    }
}

// The year is checked along with the lock: December 2023 and March 2025 share their month numbers
// with locked months of 2024, yet they get the message about the year. Adding 0.75 makes it 18:00
// on 31 December, which still counts as December. A date given as text is converted, and Null is
// refused like a date outside the year.
INSTANTIATE_TEST_SUITE_P(
    Datum, Monatspruefung,
    ::testing::Values(
        Monatsfall{"OffenerMonat", vb::Variant::Datum(D(2024, 4, 1)), true, nullptr},
        Monatsfall{"GesperrterMonat", vb::Variant::Datum(D(2024, 3, 31)), false,
                   "Der Buchungsmonat ist abgeschlossen!\rEs ist daher keine Änderung mehr möglich!"},
        Monatsfall{"LetzterTagGesperrt", vb::Variant::Datum(D(2024, 12, 31) + 0.75), false, "Der Buchungsmonat"},
        Monatsfall{"DezemberDesVorjahres", vb::Variant::Datum(D(2023, 12, 15)), false, "Die Buchung liegt nicht"},
        Monatsfall{"MaerzDesFolgejahres", vb::Variant::Datum(D(2025, 3, 1)), false, "Die Buchung liegt nicht"},
        Monatsfall{"DatumAlsText", vb::Variant("02.01.2024"), true, nullptr},
        Monatsfall{"KeinDatum", vb::Variant::Null(), false, "Die Buchung liegt nicht"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
