// The voucher swap (only the numbers move, all or nothing, a second
// station's lock named) and the print loop against a recording output.

#include <sstream>

#include <QMdiSubWindow>

#include "KontoblattUmgebung.h"
#include "common/Kindprozess.h"
#include "posting/Abfrage.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "reports/KontoblattDaten.h"

// Drives the account sheet window through its tools and checks the voucher swap, the print loop
// and the jump to a booking. SetUp() gives account 1000 an opening balance and four bookings; a
// test then opens the window, chooses the account, moves to a booking with aufBuchung() and calls
// Werkzeug(). Some tests call BelegnummernTauschen() without the window. Report choice, output and
// booking display are reached through the callbacks in KontoblattDiensteAktuell(), which the tests
// replace with lambdas that record their calls.
class KontoblattBefehleTest : public KontoblattTest {
protected:
    void SetUp() override {
        KontoblattTest::SetUp();
        // A fatal failure in the base set-up returns only from there, so it has to be asked for
        // before building on it.
        if (HasFatalFailure()) return;
        // With the opening 100 the balances run 110, 90, 120 and 160. The first three bookings
        // share a day and can be swapped; the fourth is the neighbour on another day.
        ab(QStringLiteral("1000"), "100");
        ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 3, 1))));  // 1
        ASSERT_TRUE(neu(buchung("1000", "4900", true, "20", D(2024, 3, 1))));   // 2
        ASSERT_TRUE(neu(buchung("1000", "4400", false, "30", D(2024, 3, 1))));  // 3
        ASSERT_TRUE(neu(buchung("1000", "4400", false, "40", D(2024, 3, 5))));  // 4
        // Gives the bookings the vouchers 101 to 104, in the order of their running numbers.
        for (int32_t i = 1; i < naechste; ++i) belegnummer(i, QString::number(100 + i));
        // Booking 2 is finalised and has a history; that stays with it.
        db().SqliteAusfuehren("UPDATE Journal SET Festschreibungsdatum = ?, Erfassungsdatum = ?, HistorieVorhanden = -1, "
                              "Buchungstext = 'zwei' WHERE LfdNr = 2",
                              {vb::Variant(D(2024, 4, 1)), vb::Variant(D(2024, 3, 2))});
    }
    // Searches in a clone, so the window's own position does not move row by row. Bookmarks of a
    // clone are valid in the recordset it was made from, so the one found can be set in the
    // window.
    void aufBuchung(int32_t lfdNr) {
        dao::Recordset k = fenster->Data2->Recordset().Clone();
        for (k.MoveFirst(); !k.Eof(); k.MoveNext())
            if (vb::CLng(k.Wert(QStringLiteral("LfdNr"))) == lfdNr) {
                fenster->Data2->BookmarkSetzen(k.Bookmark());
                return;
            }
        // Not fatal: the test goes on with the row that was current before.
        ADD_FAILURE() << "keine Buchung " << lfdNr;
    }
    // Every field of the journal row but the voucher number, as text.
    QStringList zeile(int32_t lfdNr, bool mitBeleg = false) {
        // Read from the table and not from the window, so it shows what was really stored.
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = ") + QString::number(lfdNr),
                                               dao::dbOpenSnapshot);
        QStringList l;
        for (int i = 0; i < rs.Fields().Count(); ++i) {
            if (!mitBeleg && rs.Fields()(i).Name() == QLatin1String("Belegnummer")) continue;
            // The column name goes with the value, so a failed comparison says which field
            // changed. Null gets a mark of its own to tell it from empty text.
            l << rs.Fields()(i).Name() + u'=' + vb::alsText(rs.Fields()(i).Value()).value_or(QStringLiteral("<Null>"));
        }
        return l;
    }
    QString beleg(int32_t lfdNr) { return journalwert(lfdNr, "Belegnummer").textWert(); }
    int historie() {
        Abfrage a(db(), QStringLiteral("SELECT COUNT(*) FROM JournalHistorie"));
        // Moves to the single result row, which has to happen before its value is read.
        a.Naechste();
        return vb::CLng(a.Wert(0));
    }
};

// Exchanges 101 and 102 between an open booking and a finalised one, then checks the table, the
// history, the log and the order in the window.
TEST_F(KontoblattBefehleTest, GleicherTagTauschtNurDieBelegnummern) {
    // History copies for finalised bookings: booking 2 gets one.
    m.GoBDProtokoll = 1;
    oeffnen(true, 0);
    kontoWaehlen(QStringLiteral("1000"));
    const QStringList vorher1 = zeile(1), vorher2 = zeile(2);
    const int historieVorher = historie();
    aufBuchung(2);
    // Started from booking 2, so the partner is the row above it, booking 1.
    fenster->Werkzeug(QStringLiteral("Beleg-1"));
    EXPECT_EQ(beleg(1), QStringLiteral("102"));
    EXPECT_EQ(beleg(2), QStringLiteral("101"));
    EXPECT_EQ(zeile(1), vorher1);
    EXPECT_EQ(zeile(2), vorher2);
    // Asks for an increase and not for a fixed number of copies.
    EXPECT_GT(historie(), historieVorher);
    // Booking 2 is now the first row, and the window has moved there with it.
    EXPECT_EQ(vb::CLng(fenster->Data2->Recordset().Wert(QStringLiteral("LfdNr"))), 2);
    // The balances follow the new booking order: 2 now first.
    dao::Recordset k = fenster->Data2->Recordset().Clone();
    k.MoveFirst();
    EXPECT_EQ(vb::CLng(k.Wert(QStringLiteral("LfdNr"))), 2);
    // 100 opening less 20. In the old order booking 2 came after the receipt of 10 and stood at
    // 90.
    EXPECT_EQ(fenster->SaldoVon(k.Bookmark()), C("80"));
    {
        Abfrage a(db(), QStringLiteral("SELECT COUNT(*) FROM Aktionsprotokoll WHERE Aktion = 'Belegtausch'"));
        ASSERT_TRUE(a.Naechste());
        EXPECT_EQ(vb::CLng(a.Wert(0)), 1);
    }
}

// Goes through the refusals one after another. The dumps include the voucher numbers here, since
// not even those may change.
TEST_F(KontoblattBefehleTest, AndererTagRandzeilenUndGesperrterMonatAendernNichts) {
    oeffnen(true, 0);
    kontoWaehlen(QStringLiteral("1000"));
    const QStringList alle[] = {zeile(1, true), zeile(2, true), zeile(3, true), zeile(4, true)};
    auto unveraendert = [&] {
        for (int i = 0; i < 4; ++i) EXPECT_EQ(zeile(i + 1, true), alle[i]) << i + 1;
    };
    // Different days: the message, nothing else.
    aufBuchung(3);
    // Booking 3 is the last of 1 March and its lower neighbour, booking 4, is of 5 March.
    fenster->Werkzeug(QStringLiteral("Beleg+1"));
    EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Ein Belegtausch ist nur innerhalb des gleichen Belegdatums möglich!")));
    unveraendert();
    // First row up and last row down: nothing and no message.
    anzeige.meldungen.clear();
    aufBuchung(1);
    fenster->Werkzeug(QStringLiteral("Beleg-1"));
    aufBuchung(4);
    fenster->Werkzeug(QStringLiteral("Beleg+1"));
    EXPECT_TRUE(anzeige.meldungen.empty());
    unveraendert();
    // March locked.
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;0;1;0;0;0;0;0;0;0;0;0;"));
    aufBuchung(1);
    // Bookings 1 and 2 share a day and have different numbers, so the lock on March is what stands
    // in the way.
    fenster->Werkzeug(QStringLiteral("Beleg+1"));
    EXPECT_FALSE(anzeige.meldungen.empty());
    unveraendert();
    // The lock has to go before the failing write is tried, or the swap could be refused without
    // writing.
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;0;0;0;0;0;0;0;0;0;0;0;"));
    // The second write fails: the first is undone.
    db().SqliteAusfuehren("CREATE TRIGGER kaputt BEFORE UPDATE ON Journal WHEN NEW.LfdNr = 2 BEGIN SELECT RAISE(ABORT, 'kaputt'); END",
                          {});
    anzeige.meldungen.clear();
    // Called without the window, so that the return value can be checked along with the message.
    EXPECT_FALSE(BelegnummernTauschen(1, 2));
    EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Der Belegtausch konnte nicht durchgeführt werden!")));
    unveraendert();
    db().SqliteAusfuehren("DROP TRIGGER kaputt", {});
}

// Has a child process hold booking 2 and then tries to swap it with the free booking 1. Neither
// row may change, and the message has to name the lock.
TEST_F(KontoblattBefehleTest, SperreEinerAnderenStationNenntSieUndAendertNichts) {
    const QString datei = daten.mandantPfad(1);
    Kindprozess kind([datei](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        // A connection of the child's own; the fixture's db() is not used in the lambda.
        dao::Database db = ws.OpenDatabase(datei);
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 2"), dao::dbOpenDynaset, 0,
                                             dao::dbPessimistic);
        rs.Edit();
        // Sent after Edit has taken the lock. The row then stays locked until the test sends its
        // word, so the swap is sure to meet the lock.
        k.melden("ok");
        k.warten();
        rs.CancelUpdate();
    });
    ASSERT_EQ(kind.hoeren(), "ok");
    const QStringList vorher1 = zeile(1, true), vorher2 = zeile(2, true);
    // Pessimistic here as well, so that the swap runs into the lock when it begins to edit.
    m.Satzsperre = dao::dbPessimistic;
    EXPECT_FALSE(BelegnummernTauschen(1, 2));
    ASSERT_FALSE(anzeige.meldungen.empty());
    EXPECT_TRUE(anzeige.meldungen.back().text.contains(QStringLiteral("gesperrt"))) << anzeige.meldungen.back().text.toStdString();
    // The DAO error number for a record locked by another user, expected next to the readable
    // text.
    EXPECT_TRUE(anzeige.meldungen.back().text.contains(QStringLiteral("3260")));
    EXPECT_EQ(zeile(1, true), vorher1);
    EXPECT_EQ(zeile(2, true), vorher2);
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
}

namespace {

// What one call of the output got.
struct Ausgabe {
    QStringList konten;
    std::map<QString, QString> variablen;
    // Whether the call was handed a grid, which is how the endless output is told from the
    // ordinary one.
    bool grid = false;
};

}  // namespace

// Replaces the report choice and the output with callbacks and checks what the print loop passes
// between them: the category, the accounts, the variables and the number of rounds.
TEST_F(KontoblattBefehleTest, DruckschleifeGegenAufzeichnendeAusgabe) {
    konto(QStringLiteral("1300"), "B", "Zweite Bank");
    QStringList kategorien;
    std::vector<Ausgabe> ausgaben;
    // Hides the fixture member of the same name. "=" leaves the range as the window set it, an
    // empty text asks for all accounts, and other text is taken as the range.
    QString bereich;
    // Outputs still wanted when repeating. From 2 the first output counts down to 1 and asks for
    // another, the second reaches 0 and ends the loop; 0 gives a single output.
    int wiederholungen = 0;
    // A reference to the services in use, so the assignments take effect at once. The lambdas hold
    // local variables by reference and may not be called after the test has ended.
    KontoblattDienste& d = KontoblattDiensteAktuell();
    d.ReportAuswahl = [&](const QString& kategorie, bool& abbruch, const QFont&) {
        kategorien << kategorie;
        abbruch = false;
        if (bereich != QLatin1String("=")) ReportEinstellung.Kontenbereich = bereich;
        ReportEinstellung.Wiederholen = wiederholungen > 0;
        ReportEinstellung.Reportdatei = QStringLiteral("Kassenbuch1.LST");
    };
    // Prepares nothing; the endless cases look only at the category and at whether a grid arrives.
    d.EndlosAufbereiten = [](dao::Recordset&, ui::TDBGrid&, ui::TabellenArray&, bool, const std::vector<dao::Lesezeichen>&, bool,
                             bool) {};
    d.Ausgeben = [&](dao::Recordset& rs, int32_t&, bool& nurAuswahl, std::vector<dao::Lesezeichen>& lz, bool& wiederholen, QString&,
                     int32_t&, ReportVariablen& v, int16_t&, QWidget*, ui::TDBGrid* grid, QString&) {
        Ausgabe a;
        a.grid = grid != nullptr;
        // Reads through a clone to leave the position of the loop's own recordset alone.
        dao::Recordset k = rs.Clone();
        if (nurAuswahl) {
            // Counted from 1, as the real output reads them.
            EXPECT_FALSE(lz.empty());
            for (size_t i = 1; i < lz.size(); ++i) {
                k.SetBookmark(lz[i]);
                a.konten << k.Wert(QStringLiteral("KontoNr")).textWert();
            }
        } else {
            for (k.MoveFirst(); !k.Eof(); k.MoveNext()) a.konten << k.Wert(QStringLiteral("KontoNr")).textWert();
        }
        // The variables are counted from 1 like the bookmarks, so the entry at index 0 is skipped.
        // Values are kept as text for the comparisons below.
        for (size_t i = 1; i < v.size(); ++i) a.variablen[v[i].Name] = vb::CStr(v[i].Wert);
        ausgaben.push_back(a);
        if (wiederholungen > 0) --wiederholungen;
        wiederholen = wiederholungen > 0;
    };

    // The eight categories.
    struct KatFall {
        bool kassenbuch, endlos, monatlich;
        const char* kategorie;
    };
    // Six of the categories are reached through the window's controls; the two monthly ones of the
    // Kassenbuch are asked of KontoblattKategorie() further down.
    const KatFall kat[] = {
        {false, false, false, "Kontenblatt"}, {false, false, true, "G1Kontenblatt"}, {false, true, false, "EndlosKontenblatt"},
        {false, true, true, "EndlosG1Kontenblatt"}, {true, false, false, "Kassenbuch"}, {true, true, false, "EndlosKassenbuch"},
    };
    bereich = QStringLiteral("=");
    for (const KatFall& f : kat) {
        SCOPED_TRACE(f.kategorie);
        kategorien.clear();
        oeffnen(f.kassenbuch, 0);
        fenster->Endlosdruck->setValue(f.endlos ? 1 : 0);
        if (f.monatlich) {
            fenster->Monatsgruppierung->setValue(1);
            fenster->Monatsgruppierung_Click();
        }
        fenster->Werkzeug(QStringLiteral("Drucken"));
        // Fatal, because the next line reads the first entry.
        ASSERT_EQ(kategorien.size(), 1);
        EXPECT_EQ(kategorien[0], QString::fromLatin1(f.kategorie));
        EXPECT_EQ(ausgaben.back().grid, f.endlos);
        schliessen();
    }
    // The first argument decides the "Endlos" prefix, as the next call shows with false.
    EXPECT_EQ(KontoblattKategorie(true, true, true), QStringLiteral("EndlosG1Kassenbuch"));
    EXPECT_EQ(KontoblattKategorie(false, true, true), QStringLiteral("G1Kassenbuch"));

    // Current account with the window's totals as text; all; a range; a repeat.
    oeffnen(true, 0);
    fenster->Endlosdruck->setValue(0);  // the last case stored it on
    kontoWaehlen(QStringLiteral("1000"));
    ausgaben.clear();
    bereich = QStringLiteral("=");
    fenster->Werkzeug(QStringLiteral("Drucken"));
    ASSERT_EQ(ausgaben.size(), 1u);
    EXPECT_EQ(ausgaben[0].konten, QStringList{QStringLiteral("1000")});
    EXPECT_EQ(ausgaben[0].variablen[QStringLiteral("Kontoblatt.ABSoll")], QStringLiteral("100"));
    // The receipts 10, 30 and 40 make 80, without the opening 100, which has its own variable. The
    // 20 below is the payment of booking 2.
    EXPECT_EQ(ausgaben[0].variablen[QStringLiteral("Kontoblatt.JVZNeuSoll")], QStringLiteral("80"));
    EXPECT_EQ(ausgaben[0].variablen[QStringLiteral("Kontoblatt.JVZNeuHaben")], QStringLiteral("20"));
    EXPECT_EQ(ausgaben[0].variablen[QStringLiteral("Kontoblatt.AusgabeBeginn")], QStringLiteral("T"));
    // Looks for the name alone; reading it with [] would create the entry.
    EXPECT_TRUE(ausgaben[0].variablen.count(QStringLiteral("Allgemeines.AusgabeVonDatum")));

    ausgaben.clear();
    bereich.clear();
    fenster->Werkzeug(QStringLiteral("Drucken"));
    ASSERT_EQ(ausgaben.size(), 1u);
    EXPECT_EQ(ausgaben[0].konten, (QStringList{QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("1300")}));
    // The opening 100 of account 1000 is passed only when the current account is printed; for a
    // list of accounts the variable is 0.
    EXPECT_EQ(ausgaben[0].variablen[QStringLiteral("Kontoblatt.ABSoll")], QStringLiteral("0"));

    ausgaben.clear();
    bereich = QStringLiteral("1000-1250, 4400");
    fenster->Werkzeug(QStringLiteral("Drucken"));
    ASSERT_EQ(ausgaben.size(), 1u);
    // 1300 lies outside the range. 4400 is named in it but is not printed, just as it was missing
    // from the full list: a range narrows the accounts of the cash book and adds none.
    EXPECT_EQ(ausgaben[0].konten, (QStringList{QStringLiteral("1000"), QStringLiteral("1200")}));

    ausgaben.clear();
    bereich = QStringLiteral("=");
    wiederholungen = 2;
    fenster->Werkzeug(QStringLiteral("Drucken"));
    EXPECT_EQ(ausgaben.size(), 2u);
    // The mode and the condition are shared settings. They have to be cleared after the loop, or
    // they would still be set for the next report.
    EXPECT_FALSE(ReportEinstellung.KontoblattModus);
    EXPECT_TRUE(ReportEinstellung.KontoblattBedingung.isEmpty());
}

// A booking changed through the window's own Buchung command shows as it is
// now when the window is active again, and the window stays on it.
TEST_F(KontoblattBefehleTest, GeaenderteBuchungNachDerRueckkehr) {
    // Filled after the callback is set up, which works because the lambda holds it by reference.
    QPointer<QMdiSubWindow> maske;
    std::vector<int32_t> gezeigt;
    KontoblattDiensteAktuell().BuchungZeigen = [&](int32_t lfdNr) {
        gezeigt.push_back(lfdNr);
        // The other window is made active before the text changes, so the sheet can notice the
        // change only on its return.
        bereich->setActiveSubWindow(maske);
        QApplication::processEvents();
        db().SqliteAusfuehren("UPDATE Journal SET Buchungstext = 'Geänderter Text' WHERE LfdNr = ?", {vb::Variant(lfdNr)});
    };
    oeffnen(true, 0);
    kontoWaehlen(QStringLiteral("1000"));
    aufBuchung(3);
    maske = bereich->addSubWindow(new QWidget);
    maske->show();
    // Showing the second window can take the activation, so the sheet is made active again and the
    // events are run before the load counter is noted.
    bereich->setActiveSubWindow(fenster->unterfenster());
    QApplication::processEvents();
    const int geladen = fenster->Buchungsladevorgaenge;
    fenster->TDBGrid2_DblClick();
    ASSERT_EQ(gezeigt, std::vector<int32_t>{3});
    bereich->setActiveSubWindow(fenster->unterfenster());
    QApplication::processEvents();
    // The return has read the bookings again. The two checks after it show that this kept booking
    // 3 current and brought its new text.
    EXPECT_GT(fenster->Buchungsladevorgaenge, geladen);
    dao::Recordset rs = fenster->Data2->Recordset();
    EXPECT_EQ(vb::CLng(rs.Wert(QStringLiteral("LfdNr"))), 3);
    EXPECT_EQ(vb::CStr(rs.Wert(QStringLiteral("BuchungText"))), QStringLiteral("Geänderter Text"));
    // Nothing changed: going back and forth reads nothing anew.
    const int danach = fenster->Buchungsladevorgaenge;
    bereich->setActiveSubWindow(maske);
    bereich->setActiveSubWindow(fenster->unterfenster());
    QApplication::processEvents();
    // Becoming active is not enough for a reload; the data must have changed in between.
    EXPECT_EQ(fenster->Buchungsladevorgaenge, danach);
    delete maske.data();
}

// Opens booking 3 by double click, then tries the "Buchung" command on a booking moved to the year
// before.
TEST_F(KontoblattBefehleTest, BuchungInDerMaskeNurImBuchungsjahr) {
    std::vector<int32_t> gezeigt;
    KontoblattDiensteAktuell().BuchungZeigen = [&](int32_t lfdNr) { gezeigt.push_back(lfdNr); };
    oeffnen(false, 0);
    kontoWaehlen(QStringLiteral("1000"));
    aufBuchung(3);
    fenster->TDBGrid2_DblClick();
    EXPECT_EQ(gezeigt, std::vector<int32_t>{3});
    // A booking of another business year opens nothing.
    db().SqliteAusfuehren("UPDATE Journal SET Belegdatum = ? WHERE LfdNr = 4", {vb::Variant(D(2023, 12, 30))});
    // Booking 4 now has a date in December 2023, so the period has to begin earlier and the rows
    // have to be loaded again, or aufBuchung(4) would not find it.
    fenster->VonBisDatum[0]->setValue(vb::Variant::Datum(D(2023, 12, 1)));
    fenster->BuchungenLaden();
    aufBuchung(4);
    fenster->Werkzeug(QStringLiteral("Buchung"));
    // Still the one entry from booking 3: the command stops at its message before the callback is
    // reached.
    EXPECT_EQ(gezeigt.size(), 1u);
    EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Die direkte Buchungsanzeige kann nur für das eingestellte Buchungsjahr 2024 erfolgen!")));
}
