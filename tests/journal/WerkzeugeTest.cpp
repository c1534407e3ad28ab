// The voucher swap with the neighbouring booking of the same day and the
// negative-balance check of the journal window.

#include "JournalUmgebung.h"
#include "common/Kindprozess.h"
#include "platform/ui/Befehlsleiste.h"
#include "posting/KontenwertePruefung.h"
#include "posting/Verknuepfung.h"

namespace {

// Clicks the tools of the journal window and compares tables, messages and current row before and
// after. Bookings are written first, oeffnen() then loads them into the window, BuchungFinden()
// makes one of them current and klick() runs the tool. The swap tests dump the tables as text:
// belege() shows what a swap may change, ohneBelegnummer() what it must leave alone. The settings
// in m and the messages in anzeige are shared with the window, so old messages have to be cleared
// before a click that is expected to give none.
class WerkzeugeTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        // The swap test counts the history copies a swap leaves, so the level is fixed here. The
        // test under the link sets its own.
        m.GoBDProtokoll = 2;
    }
    // Calls the click handler directly with the tool found by name in the band, then lets pending
    // events run, so callers can check the result at once. The name is read as UTF-8 because of
    // the umlaut in "Minusprüfung".
    void klick(const char* name) {
        ui::Tool* t = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QString::fromUtf8(name));
        // A fatal assertion leaves only this helper. The calling test goes on, with the failure
        // recorded.
        ASSERT_NE(t, nullptr) << name;
        fenster->ActiveBar21_ToolClick(*t);
        QApplication::processEvents();
    }
    // Every field of every booking but the voucher number, and the account totals.
    QString ohneBelegnummer() {
        QString s;
        // Ordered by running number and not by voucher, so that a swap, which changes the display
        // order, does not change the order of the dump.
        dao::Anweisung a(db(), "SELECT * FROM Journal ORDER BY LfdNr");
        while (a.Schritt()) {
            // The columns come from the result itself, so a column added to the table is compared
            // without a change here.
            for (int c = 0; c < a.Spalten(); ++c)
                if (a.SpaltenName(c).compare(QStringLiteral("Belegnummer"), Qt::CaseInsensitive) != 0)
                    s += vb::alsText(a.Spalte(c)).value_or(QStringLiteral("-")) + u'|';
            s += u'\n';
        }
        // A swap moves no amount and no account, so the stored totals have to come out identical
        // too.
        return s + zeilen("SELECT * FROM Kontenwerte ORDER BY KontoNr, Buchungsjahr");
    }
    // One line per booking, such as "1|8|" for booking 1 with voucher 8. Null shows as "-".
    QString belege() { return zeilen("SELECT LfdNr, Belegnummer FROM Journal ORDER BY LfdNr"); }
    int32_t aktuelle() { return vb::CLng(fenster->Data1->Recordset().Wert(QStringLiteral("LfdNr"))); }
    // Three bookings on 1000: 7 and 8 on 5 March, 9 on 6 March.
    void dreiBuchungen() {
        // In voucher order the balances are 10, 6 and 7. With bookings 1 and 2 exchanged they are
        // -4, 6 and 7, so the first row tells the two orders apart.
        ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 3, 5))));
        ASSERT_TRUE(neu(buchung("1000", "4900", true, "4", D(2024, 3, 5))));
        ASSERT_TRUE(neu(buchung("1000", "4400", false, "1", D(2024, 3, 6))));
        belegnummer(1, QStringLiteral("7"));
        belegnummer(2, QStringLiteral("8"));
        belegnummer(3, QStringLiteral("9"));
        // A finalised booking is swapped like any other.
        db().SqliteAusfuehren("UPDATE Journal SET Festschreibungsdatum = 45000, HistorieVorhanden = 1, Buchungstext = 'Text ' || LfdNr", {});
    }
};

// Runs a table of cases over the same three bookings. Each pass sets the voucher numbers anew,
// opens a fresh window, clicks once and closes the window, so no case depends on the swap before
// it.
TEST_F(WerkzeugeTest, BelegtauschTauschtNurDieBelegnummern) {
    const QString getauscht = QStringLiteral("1|8|\n2|7|\n3|9|\n");
    const QString ungetauscht = QStringLiteral("1|7|\n2|8|\n3|9|\n");
    const struct {
        int32_t auf;
        const char* werkzeug;
        const char* nummer2;  // the second booking's number before
        // Two cases bind this reference to a temporary. Brace initialisation of the aggregate
        // keeps the temporary alive as long as the array; with a constructor in this struct the
        // reference would dangle.
        const QString& belege;
        // Three meanings: null expects a swap, an empty text expects that nothing happens and
        // nothing is said, and other text is the message expected.
        const char* meldung;
    } faelle[] = {
        {1, "Beleg+1", "8", getauscht, nullptr},
        {2, "Beleg-1", "8", getauscht, nullptr},
        {2, "Beleg+1", "8", ungetauscht, "Ein Belegtausch ist nur innerhalb des gleichen Belegdatums möglich!"},
        {1, "Beleg-1", "8", ungetauscht, ""},
        {3, "Beleg+1", "8", ungetauscht, ""},
        {1, "Beleg+1", "7", QStringLiteral("1|7|\n2|7|\n3|9|\n"),
         "Ein Belegtausch ist nur bei unterschiedlichen Belegnummern möglich!"},
        {1, "Beleg+1", "", QStringLiteral("1|-|\n2|-|\n3|9|\n"),
         "Ein Belegtausch ist nur bei unterschiedlichen Belegnummern möglich!"},
    };
    dreiBuchungen();
    for (const auto& f : faelle) {
        belegnummer(1, QString::fromLatin1(*f.nummer2 ? "7" : ""));
        belegnummer(2, QString::fromLatin1(f.nummer2));
        // Replaces the numbers just written by Null in both bookings. Two missing numbers count as
        // equal and are refused like 7 and 7.
        if (!*f.nummer2) db().SqliteAusfuehren("UPDATE Journal SET Belegnummer = NULL WHERE LfdNr <= 2", {});
        // Opened after the numbers are set, because the rows are sorted by them when they are
        // loaded.
        oeffnen();
        const QString vorher = ohneBelegnummer();
        // A swap in an earlier case leaves rows in both tables, and the counts below are meant for
        // this click alone.
        db().SqliteAusfuehren("DELETE FROM JournalHistorie", {});
        db().SqliteAusfuehren("DELETE FROM Aktionsprotokoll", {});
        ASSERT_TRUE(fenster->BuchungFinden(f.auf));
        anzeige.meldungen.clear();
        klick(f.werkzeug);
        const bool tausch = f.meldung == nullptr;
        EXPECT_EQ(belege(), f.belege) << f.auf << f.werkzeug << f.nummer2;
        // The window follows the booking and not the position: in the first case booking 1 moves
        // from the first row to the second and is still current.
        EXPECT_EQ(aktuelle(), f.auf) << f.auf << f.werkzeug;
        if (tausch) {
            EXPECT_TRUE(anzeige.meldungen.empty());
            // The history copies belong to the booking they were made of.
            EXPECT_EQ(zeilen("SELECT DISTINCT LfdNr FROM JournalHistorie ORDER BY LfdNr"), QStringLiteral("1|\n2|\n"));
            // Two rows are written, but the swap is logged as one action.
            EXPECT_EQ(zeilen("SELECT COUNT(*) FROM Aktionsprotokoll WHERE Aktion = 'Belegtausch'"), QStringLiteral("1|\n"));
            // The running balance follows the new order: 2 (payment 4) first.
            EXPECT_EQ(fenster->BestandAn(0), std::optional<vb::Currency>(C("-4")));
            EXPECT_EQ(fenster->BestandAn(1), std::optional<vb::Currency>(C("6")));
        } else {
            if (*f.meldung)
                EXPECT_TRUE(anzeige.gemeldet(QString::fromUtf8(f.meldung))) << f.meldung;
            else
                EXPECT_TRUE(anzeige.meldungen.empty());
            EXPECT_EQ(zeilen("SELECT COUNT(*) FROM JournalHistorie"), QStringLiteral("0|\n"));
        }
        // Every other field and the totals stay with the running number.
        EXPECT_EQ(ohneBelegnummer(), vorher) << f.auf << f.werkzeug;
        // These are the accounts the three bookings touch. The check reports a problem through
        // fehler, which has to stay empty after a swap as well as after a refusal.
        for (const char* k : {"1000", "4400", "4900"}) {
            QString fehler;
            KontenwertePruefen(QString::fromLatin1(k), 2024, false, fehler);
            EXPECT_TRUE(fehler.isEmpty()) << k << fehler.toStdString();
        }
        schliessen();
    }
}

// Puts one obstacle after another in the way of the same swap of bookings 1 and 2 and compares
// with one common dump. Each obstacle is removed before the next, otherwise a refusal could come
// from the wrong cause.
TEST_F(WerkzeugeTest, BelegtauschAbgelehntAendertNichts) {
    dreiBuchungen();
    oeffnen();
    const QString vorher = belege() + ohneBelegnummer();
    auto unveraendert = [&](const char* fall) { EXPECT_EQ(belege() + ohneBelegnummer(), vorher) << fall; };
    // A locked month.
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;0;1;0;0;0;0;0;0;0;0;0;"));
    ASSERT_TRUE(fenster->BuchungFinden(1));
    anzeige.meldungen.clear();
    klick("Beleg+1");
    EXPECT_FALSE(anzeige.meldungen.empty());
    unveraendert("Sperre");
    // Unlocks March again, so that the next click gets as far as writing.
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;0;0;0;0;0;0;0;0;0;0;0;"));
    // The second write fails.
    db().SqliteAusfuehren("CREATE TRIGGER kaputt BEFORE UPDATE ON Journal WHEN NEW.LfdNr = 2 BEGIN SELECT RAISE(ABORT, 'kaputt'); END",
                          {});
    anzeige.meldungen.clear();
    klick("Beleg+1");
    // The trigger fires for booking 2 alone, so the write to booking 1 can already have gone
    // through. The unchanged dump then shows that it was rolled back.
    EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Der Belegtausch konnte nicht durchgeführt werden!")));
    unveraendert("zweites Schreiben");
    db().SqliteAusfuehren("DROP TRIGGER kaputt", {});
    // Right 69 only in browse mode: in entry mode the tool does nothing.
    fenster->ModusSetzen(false, false);
    klick("Beleg+1");
    fenster->ModusSetzen(true, false);
    unveraendert("Eingabemodus");
    // Another station holds the second row.
    const QString datei = db().Name();
    // The child opens the file through its own workspace, which makes it a second user to the
    // locking. It gets the path by value and shares no connection with the test.
    Kindprozess kind([datei](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(datei);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 2"), dao::dbOpenDynaset, 0,
                                            dao::dbPessimistic);
        // With pessimistic locking the row is held from Edit on, until CancelUpdate gives it up
        // without writing.
        rs.Edit();
        // Reports only once the lock is held, then waits for the test. Without this exchange the
        // click could come before the lock or after its release.
        k.melden("ok");
        k.warten();
        rs.CancelUpdate();
    });
    ASSERT_EQ(kind.hoeren(), "ok");
    // The window is to lock pessimistically too, so the conflict shows when it begins to edit the
    // row. The setting is put back at the end.
    m.Satzsperre = dao::dbPessimistic;
    anzeige.meldungen.clear();
    ASSERT_TRUE(fenster->BuchungFinden(1));
    klick("Beleg+1");
    ASSERT_FALSE(anzeige.meldungen.empty());
    // 3260 is the DAO error for a record locked by another user.
    EXPECT_TRUE(anzeige.meldungen.back().text.contains(QStringLiteral("3260"))) << anzeige.meldungen.back().text.toStdString();
    unveraendert("Sperre der anderen Station");
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    m.Satzsperre = dao::dbOptimistic;
}

TEST_F(WerkzeugeTest, MinuspruefungFindetErstenMinusbestand) {
    // Balances 1, 2, 3, -2, 8, 9, 10, 11, -9, 91: negative at rows 4 and 9.
    const char* betraege[] = {"1", "1", "1", "-5", "10", "1", "1", "1", "-20", "100"};
    for (int i = 0; i < 10; ++i) {
        // The sign picks the direction: "-5" becomes a payment of 5 against 4900, with the pointer
        // moved past the minus so that the amount itself is positive.
        const bool aus = betraege[i][0] == '-';
        ASSERT_TRUE(neu(buchung("1000", aus ? "4900" : "4400", aus, aus ? betraege[i] + 1 : betraege[i], D(2024, 2, 1 + i))));
    }
    oeffnen();
    // Starts on the last row. A search backwards from here would meet row 9 first, so ending on 4
    // shows that the first negative balance is taken.
    ASSERT_TRUE(fenster->BuchungFinden(10));
    anzeige.meldungen.clear();
    klick("Minusprüfung");
    EXPECT_EQ(aktuelle(), 4);
    EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Die 1.Buchung mit einem Minus-Bestand wurde aktiviert!")));
}

TEST_F(WerkzeugeTest, MinuspruefungOhneMinusbestand) {
    // Empty journal, then a lowest balance of exactly 0.
    for (int fall = 0; fall < 2; ++fall) {
        // The second pass receives 5 and pays 5, giving balances 5 and 0. A check for "not above
        // zero" would wrongly report the second row.
        if (fall == 1) {
            ASSERT_TRUE(neu(buchung("1000", "4400", false, "5", D(2024, 2, 1))));
            ASSERT_TRUE(neu(buchung("1000", "4900", true, "5", D(2024, 2, 2))));
        }
        oeffnen();
        anzeige.meldungen.clear();
        fenster->Minuspruefung();
        EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Es wurden keine Minus-Bestände festgestellt!"))) << fall;
        schliessen();
    }
}


// Swaps in a linked database while the client file has a Journal of its own with the same running
// numbers. The linked rows must change, and both the split lines and the client's rows must stay.
TEST_F(WerkzeugeTest, BelegtauschUnterDerVerknuepfungLaesstDieSplittzeilenBeiIhrerBuchung) {
    // The client file's own rows 1 and 2, not shown under the link.
    dreiBuchungen();
    const QString mandant = zeilen("SELECT LfdNr, Belegnummer FROM Journal ORDER BY LfdNr");
    const QString pfad = daten.pfad(QStringLiteral("MORBEK.MDB"));
    MorbekDatenbankAnlegen(pfad);
    ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("MorbekDirektverbindung"), pfad));
    // The link setting is written before the client is opened again; the assertion on
    // Direktverbindung confirms that opening took it up.
    ASSERT_TRUE(daten.mandantOeffnen(1));
    m.AktuellesBuchungsjahr = 2024;
    m.GoBDProtokoll = 0;
    ASSERT_TRUE(m.Direktverbindung);
    dao::Database& mb = m.DirektDatenbank;
    // Both databases have a Journal table, so statements for the linked one carry its schema name.
    const QByteArray s = mb.schemaName().toUtf8() + ".";
    for (const char* k : {"1000", "4400"}) {
        mb.SqliteAusfuehren("INSERT INTO " + s + "Konten(KontoNr, Bezeichnung, Kontoart) VALUES('" + QByteArray(k) + "', 'K', 'B')");
        mb.SqliteAusfuehren("INSERT INTO " + s + "Kontenwerte(KontoNr, Buchungsjahr) VALUES('" + QByteArray(k) + "', 2024)");
    }
    // 1, a split booking, and 2 on 5 March.
    for (int nr = 1; nr <= 2; ++nr)
        mb.SqliteAusfuehren("INSERT INTO " + s + "Journal(LfdNr, Belegdatum, Belegnummer, EA, Brutto, Netto, Ausgangskonto, "
                            "Gegenkonto, TaldrinBuchung, Splittbuchung) VALUES(?, ?, ?, 0, 100000, 100000, '1000', '4400', -1, ?)",
                            {vb::Variant(nr), vb::Variant::Datum(D(2024, 3, 5)), vb::Variant(QString::number(6 + nr)),
                             vb::Variant(nr == 1 ? -1 : 0)});
    // The parts balance: 100000 debit against 60000 and 40000 credit. Amounts are stored in
    // ten-thousandths, so 100000 is 10.
    mb.SqliteAusfuehren("INSERT INTO " + s + "Splittbuchungen(LfdNr, KontoNr, Soll, Haben, Buchungstext) VALUES"
                        "(1, '1000', 100000, NULL, 'Teil a'), (1, '4400', NULL, 60000, 'Teil b'), (1, '4400', NULL, 40000, 'Teil c')");
    // Reads from the linked database, with "$" in the statement replaced by the schema prefix. A
    // "$" meant literally would be replaced as well.
    auto direkt = [&](const char* sql) {
        QString t;
        dao::Anweisung a(mb, QByteArray(sql).replace("$", s));
        while (a.Schritt()) {
            for (int c = 0; c < a.Spalten(); ++c) t += vb::alsText(a.Spalte(c)).value_or(QStringLiteral("-")) + u'|';
            t += u'\n';
        }
        return t;
    };
    const QString splitt = direkt("SELECT LfdNr, KontoNr, Soll, Haben, Buchungstext FROM $Splittbuchungen ORDER BY LfdNr, Buchungstext");
    oeffnen();
    ASSERT_TRUE(fenster->BuchungFinden(1));
    anzeige.meldungen.clear();
    klick("Beleg+1");
    EXPECT_TRUE(anzeige.meldungen.empty()) << (anzeige.meldungen.empty() ? "" : anzeige.meldungen.back().text.toStdString());
    EXPECT_EQ(direkt("SELECT LfdNr, Belegnummer, Splittbuchung FROM $Journal ORDER BY LfdNr"), QStringLiteral("1|8|-1|\n2|7|0|\n"));
    // The split lines belong to the running number, which stays.
    EXPECT_EQ(direkt("SELECT LfdNr, KontoNr, Soll, Haben, Buchungstext FROM $Splittbuchungen ORDER BY LfdNr, Buchungstext"), splitt);
    EXPECT_EQ(zeilen("SELECT LfdNr, Belegnummer FROM Journal ORDER BY LfdNr"), mandant);
    EXPECT_EQ(aktuelle(), 1);
    // Counted from 0: booking 2 now has voucher 7 and comes first, so booking 1 is in the second
    // row.
    EXPECT_EQ(fenster->Data1->Recordset().AbsolutePosition(), 1);
    schliessen();
    m.Direktverbindung = false;
}


TEST_F(WerkzeugeTest, BelegtauschOrdnetAnOrtUndGleichtEinemNeuenLesen) {
    // 250 receipts of 1 on 4 March; on 5 March "7" for 261..270 and "8" for
    // 251..260 (251 pays 300), across the balance engine's first block
    // border; 30 rows on 6 March. "Beleg+1" on 270 (the last "7") with 251
    // moves 251 to the front of the day: the first negative balance moves
    // from row 260 to row 250.
    const double d4 = D(2024, 3, 4), d5 = D(2024, 3, 5), d6 = D(2024, 3, 6);
    // Written in one statement, with the dates bound as ?1 to ?3. The padding to four digits makes
    // the text order of the vouchers match the number order, "0009" before "0010".
    db().SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
        "SELECT i, CASE WHEN i <= 250 THEN ?1 WHEN i <= 270 THEN ?2 ELSE ?3 END, "
        "CASE WHEN i <= 250 OR i > 270 THEN printf('%04d', i) WHEN i <= 260 THEN '8' ELSE '7' END, 'B' || i, '1000', "
        "CASE WHEN i = 251 THEN '4900' ELSE '4400' END, CASE WHEN i = 251 THEN -1 ELSE 0 END, "
        "CASE WHEN i = 251 THEN 3000000 ELSE 10000 END, CASE WHEN i = 251 THEN 3000000 ELSE 10000 END FROM n",
        {vb::Variant::Datum(d4), vb::Variant::Datum(d5), vb::Variant::Datum(d6)});
    oeffnen();
    // What a fresh load shows: the rows, their balances, the cells and the first negative row.
    struct Bild {
        std::vector<int32_t> folge;
        std::vector<vb::Currency> bestaende;
        QStringList belege;
        long negativ = -1;
        // Compares all four members, so order, balances, cells and the first negative row have to
        // agree together.
        bool operator==(const Bild&) const = default;
    };
    auto bild = [&] {
        Bild b;
        for (const Referenzzeile& z : abfragezeilen()) b.folge.push_back(z.lfdNr);
        b.bestaende = fensterbestaende();
        const int beleg = spalteNr(QStringLiteral("Beleg"));
        // The 20 rows of 5 March are at 250 to 269; five rows on either side are read as well to
        // catch a shift beyond the day.
        for (long p = 245; p < 275; ++p) b.belege << fenster->TDBGrid1->Zelltext(p, beleg);
        b.negativ = fenster->Zustand().Bestaende.ErsteNegativePosition();
        return b;
    };
    ASSERT_TRUE(fenster->BuchungFinden(270));
    EXPECT_EQ(bild().negativ, 260);
    // Set again after the picture was taken, so that the click starts from 270 whatever reading
    // the rows did to the position.
    ASSERT_TRUE(fenster->BuchungFinden(270));
    const int geladen = fenster->Ladevorgaenge();
    anzeige.meldungen.clear();
    klick("Beleg+1");
    EXPECT_TRUE(anzeige.meldungen.empty());
    EXPECT_EQ(fenster->Ladevorgaenge(), geladen);  // in place, not read again
    EXPECT_EQ(aktuelle(), 270);
    // Before 270 now come 250 receipts, 251, the nine other "7" (261 to 269) and nine "8" (252 to
    // 260): 250 + 1 + 9 + 9 = 269.
    EXPECT_EQ(fenster->Data1->Recordset().AbsolutePosition(), 269);
    EXPECT_EQ(fenster->TDBGrid1->Bookmark(), fenster->Data1->Recordset().Bookmark());
    const Bild vorOrt = bild();
    // 250 receipts of 1 less the payment of 300 give -50 in row 250. Before the swap ten more
    // receipts came first, giving -40 in row 260.
    EXPECT_EQ(vorOrt.negativ, 250);
    EXPECT_EQ(vorOrt.folge[250], 251);
    // The full load is the yardstick for the rows rearranged in place, so the picture above has to
    // be taken before it.
    fenster->JournalLaden();
    const Bild neu = bild();
    // Also covers the first negative row. The comparisons after it name the part that differs.
    EXPECT_TRUE(vorOrt == neu);
    EXPECT_EQ(vorOrt.folge, neu.folge);
    EXPECT_EQ(vorOrt.bestaende, neu.bestaende);
    EXPECT_EQ(vorOrt.belege, neu.belege);
    // Backwards: 251, now first of the day, with the last row of 4 March: the message, nothing moves.
    ASSERT_TRUE(fenster->BuchungFinden(251));
    klick("Beleg-1");
    EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Ein Belegtausch ist nur innerhalb des gleichen Belegdatums möglich!")));
    EXPECT_TRUE(bild() == neu);
}

}  // namespace
