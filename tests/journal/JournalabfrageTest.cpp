// The journal query of the window and its balances against the reference:
// sides, VAT, periods and opening balances, order, quotes, search.

#include "JournalUmgebung.h"
#include "journal/Journalabfrage.h"
#include "posting/Einrichtung.h"
#include "posting/Verknuepfung.h"

TEST_F(JournalTest, BestaendeNachDerBuchungsregel) {
    ab(QStringLiteral("1000"), "500");
    // EA x the side the account stands on x VAT.
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "119", D(2024, 1, 5), "100")));   // receipt +119
    ASSERT_TRUE(neu(buchung("1000", "4900", true, "119", D(2024, 1, 6), "100")));    // payment -119
    ASSERT_TRUE(neu(buchung("4900", "1000", true, "119", D(2024, 1, 7), "100")));    // F counter, EA: +100
    ASSERT_TRUE(neu(buchung("4400", "1000", false, "119", D(2024, 1, 8), "100")));   // F counter, receipt: -100
    ASSERT_TRUE(neu(buchung("1200", "1000", true, "50", D(2024, 1, 9))));            // from the bank: +50
    ASSERT_TRUE(neu(buchung("1200", "4400", false, "70", D(2024, 1, 9))));           // not this account
    oeffnen();
    const auto z = abfragezeilen();
    ASSERT_EQ(z.size(), 5u);
    const auto ref = Referenzbestaende(QStringLiteral("1000"), C("500"), z);
    EXPECT_EQ(fensterbestaende(), ref);
    EXPECT_EQ(ref, (std::vector<vb::Currency>{C("619"), C("500"), C("600"), C("500"), C("550")}));
    EXPECT_EQ(fenster->Zustand().Anfangsbestand, C("500"));
    EXPECT_EQ(fenster->Zustand().LetzterIndex, 4);
}

TEST_F(JournalTest, VorbestandJeZeitraum) {
    ab(QStringLiteral("1000"), "1000", "200");
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 1, 15))));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "20", D(2024, 2, 15))));
    ASSERT_TRUE(neu(buchung("1000", "4900", true, "5", D(2024, 3, 3))));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "40", D(2024, 3, 9))));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "80", D(2024, 3, 10))));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "160", D(2024, 4, 1))));
    struct Fall {
        int16_t zeitraum;
        double von, bis;
        const char* vorbestand;
        size_t zeilen;
    };
    const Fall faelle[] = {
        {0, 0, 0, "800", 6},                              // the year: the carried-forward balance alone
        {3, 0, 0, "830", 3},                              // March: plus January and February
        {14, 0, 0, "945", 1},                             // 2nd quarter: plus the first
        {17, D(2024, 3, 10), D(2024, 12, 31), "865", 2},  // from the 10th: March before it counts too
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeitraum);
        oeffnen(QStringLiteral("1000"), f.zeitraum);
        if (f.zeitraum == 17) {
            fenster->FreienBereichSetzen(f.von, f.bis);
            fenster->JournalLaden();
        }
        EXPECT_EQ(fenster->Zustand().Anfangsbestand, C(f.vorbestand));
        EXPECT_EQ(vb::CCur(fenster->Vorbestand->Value()), C(f.vorbestand));
        const auto z = abfragezeilen();
        EXPECT_EQ(z.size(), f.zeilen);
        EXPECT_EQ(fensterbestaende(), Referenzbestaende(QStringLiteral("1000"), C(f.vorbestand), z));
        schliessen();
    }
}

TEST_F(JournalTest, GleichesDatumNachBelegUndLfdNr) {
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "1", D(2024, 5, 2))));  // 1
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "2", D(2024, 5, 2))));  // 2
    ASSERT_TRUE(neu(buchung("1000", "4900", true, "4", D(2024, 5, 2))));   // 3
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "8", D(2024, 5, 1))));  // 4
    belegnummer(1, QStringLiteral("B2"));
    belegnummer(2, QStringLiteral("B1"));
    belegnummer(3, QStringLiteral("B1"));
    belegnummer(4, QStringLiteral("B9"));
    oeffnen();
    const auto z = abfragezeilen();
    std::vector<int32_t> folge;
    for (const auto& r : z) folge.push_back(r.lfdNr);
    EXPECT_EQ(folge, (std::vector<int32_t>{4, 2, 3, 1}));
    EXPECT_EQ(fensterbestaende(), (std::vector<vb::Currency>{C("8"), C("10"), C("6"), C("7")}));
}

TEST_F(JournalTest, KontonummerMitHochkommaUndUmlauten) {
    const QString k = U("Kä'ss 1234");  // ten characters with a quote and umlauts
    konto(k, "B", "Kasse");
    KontenwerteErgaenzen(2024);
    Buchung b = buchung("1000", "4400", false, "5", D(2024, 6, 1));
    b.ausgang = vb::Variant(k);
    ASSERT_TRUE(neu(b));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "7", D(2024, 6, 1))));
    Buchung c = buchung("4900", "1000", true, "3", D(2024, 6, 2));
    c.gegen = vb::Variant(k);
    ASSERT_TRUE(neu(c));
    oeffnen(k);
    EXPECT_EQ(fenster->Finanzkontonummer(), k);
    EXPECT_TRUE(fenster->JournalBedingungText().contains(QStringLiteral("'Kä''ss 1234'")));
    EXPECT_EQ(fensterbestaende(), (std::vector<vb::Currency>{C("5"), C("8")}));
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(JournalTest, SucheEngtEinUndAbgelehnteSucheWirdGemeldet) {
    ab(QStringLiteral("1000"), "100");
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 1, 1))));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "20", D(2024, 1, 2))));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "40", D(2024, 1, 3))));
    oeffnen();
    // An active search: only its rows, added on top of the opening balance.
    fenster->Zustand().Suche.suchsql = QStringLiteral("Brutto >= 20");
    fenster->JournalLaden();
    EXPECT_EQ(fensterbestaende(), (std::vector<vb::Currency>{C("120"), C("160")}));
    // A condition the engine refuses: said so, and the rows without it.
    fenster->Zustand().Suche.suchsql = QStringLiteral("Brutto >>= 20; DROP TABLE Journal");
    anzeige.meldungen.clear();
    fenster->JournalLaden();
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(QStringLiteral("Fehler beim Ermitteln der Buchungen!\r\rNr: ")));
    EXPECT_TRUE(anzeige.meldungen[0].text.contains(QStringLiteral("\rBeschreibung: ")));
    EXPECT_TRUE(fenster->Zustand().Suche.suchsql.isEmpty());
    EXPECT_EQ(fensterbestaende(), (std::vector<vb::Currency>{C("110"), C("130"), C("170")}));
    EXPECT_EQ(journalZeilen(), 3);
}

TEST_F(JournalTest, GespeichertesKontoGibtEsNichtMehr) {
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 1, 1))));
    oeffnen(QStringLiteral("9999"));
    EXPECT_EQ(fenster->Finanzkontonummer(), QString());
    EXPECT_EQ(fenster->TDBGrid1->Zeilenzahl(), 0);
    EXPECT_EQ(fenster->Zustand().LetzterIndex, -1);
    EXPECT_EQ(fenster->Zustand().Anfangsbestand, vb::Currency());
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(JournalTest, JournalindexAuchInVorhandenenDateien) {
    // A client file from before: the window's index comes with its first use.
    dao::TableDef td = db().TableDefs(QStringLiteral("Journal"));
    if (td.Indexes().Enthaelt(QStringLiteral("Journalfenster"))) td.Indexes().Delete(QStringLiteral("Journalfenster"));
    JournalIndizesAnlegen(db());
    td = db().TableDefs(QStringLiteral("Journal"));
    ASSERT_TRUE(td.Indexes().Enthaelt(QStringLiteral("Journalfenster")));
    EXPECT_EQ(td.Indexes()(QStringLiteral("Journalfenster")).FeldText(),
              QStringLiteral("+Belegdatum;+Belegnummer;+LfdNr;+Ausgangskonto;+Gegenkonto;+EA;+Brutto;+Netto"));
}

TEST_F(JournalTest, DirektverbindungZeigtNurEigeneBuchungen) {
    const QString pfad = daten.pfad(QStringLiteral("MORBEK.MDB"));
    MorbekDatenbankAnlegen(pfad);
    ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("MorbekDirektverbindung"), pfad));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    m.AktuellesBuchungsjahr = 2024;
    ASSERT_TRUE(m.Direktverbindung);
    dao::Database& mb = m.DirektDatenbank;
    const QByteArray s = mb.schemaName().toUtf8() + ".";
    mb.SqliteAusfuehren("INSERT INTO " + s + "Konten(KontoNr, Bezeichnung, Kontoart) VALUES('1000', 'Kasse', 'B')");
    // Ours, the other program's, and ours again.
    const char* zeilen[] = {"(1, ?, 0, 100000, 100000, '1000', '4400', -1)", "(2, ?, 0, 200000, 200000, '1000', '4400', 0)",
                            "(3, ?, -1, 40000, 40000, '1000', '4900', -1)"};
    for (const char* z : zeilen)
        mb.SqliteAusfuehren("INSERT INTO " + s + "Journal(LfdNr, Belegdatum, EA, Brutto, Netto, Ausgangskonto, Gegenkonto, "
                            "TaldrinBuchung) VALUES" + QByteArray(z),
                            {vb::Variant::Datum(D(2024, 2, 1))});
    oeffnen();
    EXPECT_TRUE(fenster->JournalBedingungText().contains(QStringLiteral("(TaldrinBuchung = True)")));
    const auto z = abfragezeilen();
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(z[0].lfdNr, 1);
    EXPECT_EQ(z[1].lfdNr, 3);
    EXPECT_EQ(fensterbestaende(), (std::vector<vb::Currency>{C("10"), C("6")}));
    schliessen();
}

// After a change the total is read on a connection of its own while the
// count runs, and taken only when nothing was committed since the load:
// every balance at the end as the reference has it, also with the account
// in both roles of a booking, as VAT account only, or with Null amounts.
TEST_F(JournalTest, SummeNebenbeiNurFuerDenGeladenenStand) {
    db().SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                          "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, UStKonto, EA, "
                          "Brutto, Netto) SELECT i, 45292 + i % 300, printf('%05d', i), "
                          "CASE WHEN i % 4 = 0 THEN '4400' ELSE '1000' END, "
                          "CASE WHEN i % 4 = 0 OR i % 7 = 0 THEN '1000' ELSE '4400' END, "
                          "CASE WHEN i % 5 = 0 THEN '1000' END, CASE WHEN i % 3 = 0 THEN -1 WHEN i % 11 = 0 THEN NULL ELSE 0 END, "
                          "CASE WHEN i % 13 = 0 THEN NULL ELSE i * 10000 END, i * 9000 FROM n");
    db().SqliteAusfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, UStKonto, EA, Brutto, Netto, UStBetrag) "
                          "VALUES (900, 45300, '4400', '4900', '1000', 0, 119000, 100000, 19000)");
    oeffnen();
    const struct {
        const char* schritt;
        const char* vorher;     // committed before the load
        const char* danach;     // by another station after the load, before the end is reached
        bool nebenbei;          // the total read beside is taken
    } faelle[] = {
        {"geladen", nullptr, nullptr, true},
        {"eigener Betrag", "UPDATE Journal SET Brutto = Brutto + 70000 WHERE LfdNr = 5", nullptr, true},
        {"beide Rollen", "UPDATE Journal SET Gegenkonto = '1000', Netto = 1230000 WHERE LfdNr = 10", nullptr, true},
        {"andere Station nach dem Laden", nullptr, "UPDATE Journal SET Brutto = Brutto - 30000 WHERE LfdNr = 9", false},
        {"neue Zeile nach dem Laden", nullptr,
         "INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
         "VALUES (901, 45400, '1000', '4400', 0, 55500, 50000)", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.schritt);
        if (f.vorher) db().SqliteAusfuehren(f.vorher);
        const long summen = fenster->Summenlesungen(), nebenbei = fenster->SummenlesungenNebenbei();
        fenster->JournalLaden();
        if (f.danach) andereStation(f.danach);
        fenster->TDBGrid1->ZeilenzahlErmitteln();
        const long n = fenster->TDBGrid1->Zeilenzahl();
        const auto b = fenster->BestandAn(n - 1);  // from the total, before any row in front is read
        ASSERT_TRUE(b);
        const auto ref = Referenzbestaende(QStringLiteral("1000"), fenster->Zustand().Anfangsbestand, abfragezeilen());
        ASSERT_EQ(long(ref.size()), n);
        EXPECT_EQ(*b, ref.back());
        EXPECT_EQ(fenster->Summenlesungen() - summen, 1);
        EXPECT_EQ(fenster->SummenlesungenNebenbei() - nebenbei, f.nebenbei ? 1 : 0);
        EXPECT_EQ(fensterbestaende(), ref);
    }
    schliessen();
}

// The balances near the end come from the query's total, which is read once
// while the journal stays unchanged: an amount changed by another station or
// by this program counts at the next load.
TEST_F(JournalTest, BestandAmEndeSiehtGeaenderteBetraege) {
    db().SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
                          "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
                          "SELECT i, 45292 + i % 300, printf('%05d', i), CASE WHEN i % 4 = 0 THEN '4400' ELSE '1000' END, "
                          "CASE WHEN i % 4 = 0 THEN '1000' ELSE '4400' END, CASE WHEN i % 3 = 0 THEN -1 ELSE 0 END, "
                          "i * 10000, i * 9000 FROM n");
    oeffnen();
    const auto ende = [this] {
        fenster->JournalLaden();
        fenster->TDBGrid1->ZeilenzahlErmitteln();
        const long n = fenster->TDBGrid1->Zeilenzahl();
        EXPECT_EQ(n, 700);
        return fenster->BestandAn(n - 1);  // before any row in front is read
    };
    const auto referenz = [this] {
        return Referenzbestaende(QStringLiteral("1000"), fenster->Zustand().Anfangsbestand, abfragezeilen()).back();
    };
    const struct {
        const char* schritt;
        bool andereStation;
        const char* sql;
    } faelle[] = {
        {"geladen", false, nullptr},
        {"noch einmal geladen", false, nullptr},
        {"Betrag einer anderen Station", true, "UPDATE Journal SET Brutto = Brutto + 70000 WHERE LfdNr = 5"},
        {"Gegenkonto einer anderen Station", true, "UPDATE Journal SET Netto = Netto + 30000 WHERE LfdNr = 8"},
        {"eigener Betrag", false, "UPDATE Journal SET Brutto = Brutto - 20000 WHERE LfdNr = 7"},
    };
    for (const auto& f : faelle) {
        if (f.sql && f.andereStation) andereStation(f.sql);
        else if (f.sql) db().SqliteAusfuehren(f.sql);
        const auto b = ende();
        ASSERT_TRUE(b) << f.schritt;
        EXPECT_EQ(*b, referenz()) << f.schritt;
    }
    // Loaded inside a transaction that is then rolled back: what it read
    // does not outlive it.
    const vb::Currency festgeschrieben = *ende();
    m.Arbeitsbereich.BeginTrans();
    db().SqliteAusfuehren("UPDATE Journal SET Brutto = Brutto + 50000 WHERE LfdNr = 9");
    EXPECT_EQ(*ende(), referenz());
    m.Arbeitsbereich.Rollback();
    EXPECT_EQ(*ende(), festgeschrieben);
    EXPECT_EQ(*ende(), referenz());
}
