/*
 * Drives the budget window from account selection to filled grid and checks the machinery around
 * the figures rather than the figures themselves. A test opens the list, sets choices on the
 * window stub and runs selektieren, which builds the query, fills the table object and binds it to
 * the second grid. The account kinds, the saved search, the search dialog, the number range and
 * the filter row each add a part to the condition. Other tests follow the same path when the query
 * fails and when the columns are kept from an earlier run.
 */
#include "ListenUmgebung.h"
#include "framework/GridAllgemein.h"

namespace {

// Five accounts of four kinds, each with the same figures, so that the row counts and the order in
// the tests depend on the selection alone.
class ArrayauswertungTest : public ListenTest {
protected:
    void SetUp() override {
        ListenTest::SetUp();
        konto("1000", "B", "Kasse");
        konto("4400", "E", "Erlöse");
        konto("6300", "A", "Miete");
        // The apostrophe and the umlauts are there for the filter test, which has to carry both
        // into a query literal.
        konto("6310", "A", "Müller's Büro");
        konto("1776", "M", "Umsatzsteuer");
        // Each account gets a debit of 10 in January and a yearly budget of 1200; a budget is
        // needed, since the one-year list leaves out accounts without one.
        for (const char* k : {"1000", "4400", "6300", "6310", "1776"}) werte(k, 2024, {{1, {"10", nullptr}}}, "1200");
    }
};

}  // namespace

TEST_F(ArrayauswertungTest, ErsterLaufBautSpaltenUndBindetDieMandantenabfrage) {
    oeffnen(709);
    selektieren();
    EXPECT_EQ(liste.Gesamtabfrage, QStringLiteral("SELECT * FROM Konten ORDER BY Konten.Kontoart ASC, Konten.KontoNr ASC"));
    EXPECT_TRUE(meldungen().empty());

    // The bound side: the one client row, read-only.
    EXPECT_EQ(TDBGrid1->datensteuerung(), Data1.get());
    dao::Recordset rs = Data1->Recordset();
    ASSERT_TRUE(rs.istOffen());
    // DAO counts the records visited so far, so RecordCount is reliable only after moving to the
    // last one.
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(vb::CInt(rs.Wert("MandantNr")), 1);
    EXPECT_EQ(Data1->RecordSource, QStringLiteral("SELECT * FROM Mandant WHERE MandantNr = 1"));

    // The array grid: seven columns on the window's table, widths as shares of the grid.
    ASSERT_EQ(TDBGrid2->Columns().Count(), 7);
    // The grid shows the window's own table object, not a copy, which is why the pointers are
    // compared.
    EXPECT_EQ(TDBGrid2->Array(), auswertung->Tabelle());
    EXPECT_FALSE(TDBGrid2->Columns(0).Visible());
    const double breite = TDBGrid2->Breite();
    EXPECT_NEAR(TDBGrid2->Columns(1).Width(), breite * 0.10, 1);
    EXPECT_NEAR(TDBGrid2->Columns(2).Width(), breite * 0.28, 1);
    EXPECT_NEAR(TDBGrid2->Columns(3).Width(), breite * 0.14, 1);
    EXPECT_GE(TDBGrid2->Columns(6).Width(), breite * 0.12);  // the 1 % column stretched
    EXPECT_EQ(TDBGrid2->Columns(1).Caption(), QStringLiteral("KontoNr"));
    EXPECT_EQ(Druckfeldname(TDBGrid2->Columns(1)), QStringLiteral("Konto-Nr"));
    EXPECT_EQ(Druckfeldname(TDBGrid2->Columns(5)), QStringLiteral("Rest"));
    EXPECT_EQ(TDBGrid2->Columns(1).Alignment(), ui::dbgLeft);
    EXPECT_EQ(TDBGrid2->Columns(4).Alignment(), ui::dbgRight);
    EXPECT_FALSE(TDBGrid2->Columns(4).RegexZellstile().empty());  // negative values red
    EXPECT_TRUE(TDBGrid2->Columns(1).RegexZellstile().empty());
    EXPECT_TRUE(TDBGrid2->ColumnFooters());
    // The expression is what a filter on the column compares with: a field for number and name,
    // nothing for the budget column, which is computed.
    EXPECT_EQ(Spaltenausdruck(*TDBGrid2, TDBGrid2->Columns(1), nullptr), QStringLiteral("Konten.KontoNr"));
    EXPECT_EQ(Spaltenausdruck(*TDBGrid2, TDBGrid2->Columns(2), nullptr), QStringLiteral("Bezeichnung"));
    EXPECT_TRUE(Spaltenausdruck(*TDBGrid2, TDBGrid2->Columns(3), nullptr).isEmpty());

    EXPECT_EQ(zeilen(), 5);  // every kind, ordered by kind and number
    // Kinds sort before numbers: A with 6300 and 6310, then B, E and M, so 1776 comes last
    // although it is the second lowest number.
    EXPECT_EQ(text(1, 1), QStringLiteral("6300"));
    EXPECT_EQ(text(5, 1), QStringLiteral("1776"));
    EXPECT_EQ(TDBGrid2->Zeilenzahl(), 5);
    EXPECT_EQ(TDBGrid2->Caption(), QStringLiteral("Budgetauswertung Jahr 2024"));
    EXPECT_EQ(fenster.titel, TDBGrid2->Caption());
    EXPECT_EQ(auswertung->GridNeuSelektArray(), &auswertung->Wrapper());
    EXPECT_FALSE(liste.ArrayNeuAufbauen);
    EXPECT_EQ(liste.Druckname, QStringLiteral("Budget"));
    EXPECT_EQ(m.Arbeitsbereich.Transaktionstiefe(), 0);  // the rows' read transaction is closed

    // A second run without ArrayNeuAufbauen keeps columns, widths and the table object.
    ui::Column* spalte = &TDBGrid2->Columns(3);
    const double spaltenbreite = spalte->Width();
    ui::TabellenArray* vorher = auswertung->Tabelle();
    // The new size makes the next check meaningful: if the widths were worked out again, 14 % of
    // the changed grid would give another value.
    TDBGrid2->resize(600, 400);
    konto("6320", "A", "Strom");
    werte("6320", 2024, {}, "600");
    selektieren();
    // The address is compared, so columns that were removed and created again with equal settings
    // would fail.
    EXPECT_EQ(&TDBGrid2->Columns(3), spalte);
    EXPECT_EQ(spalte->Width(), spaltenbreite);
    EXPECT_EQ(auswertung->Tabelle(), vorher);
    EXPECT_EQ(zeilen(), 6);
    EXPECT_EQ(TDBGrid2->Zeilenzahl(), 6);

    // With ArrayNeuAufbauen the columns and the table are new.
    liste.ArrayNeuAufbauen = true;
    selektieren();
    EXPECT_NE(auswertung->Tabelle(), vorher);
    EXPECT_NEAR(TDBGrid2->Columns(3).Width(), TDBGrid2->Breite() * 0.14, 1);
    EXPECT_EQ(zeilen(), 6);
}

// The same choice means different things per list: with choice 0, 709 sets no condition and shows
// all five accounts, while 912 still limits itself to kinds A and E and shows three.
TEST_F(ArrayauswertungTest, KontenartenDerAuswahl) {
    struct Fall {
        int16_t art;
        int16_t wahl;
        const char* bedingung;
        int zeilen;
    };
    const Fall faelle[] = {
        {709, 0, "", 5},
        {709, 1, "(Kontoart IN('E'))", 1},
        {709, 2, "(Kontoart IN('A'))", 2},
        {912, 0, "(Kontoart IN('A', 'E'))", 3},
        {912, 1, "(Kontoart IN('E'))", 1},
        {912, 2, "(Kontoart IN('A'))", 2},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.art << " " << f.wahl);
        oeffnen(f.art);
        fenster.kontenart = f.wahl;
        selektieren();
        EXPECT_EQ(liste.Auswahlbedingung, U(f.bedingung));
        EXPECT_EQ(zeilen(), f.zeilen);
        EXPECT_EQ(liste.Sortierfeld, QStringLiteral("Konten.Kontoart ASC, Konten.KontoNr"));
    }
    // The last case, 912 with choice 2, is still loaded here; its condition appears in the full
    // query inside one more pair of parentheses.
    EXPECT_EQ(liste.Gesamtabfrage, QStringLiteral("SELECT * FROM Konten WHERE ((Kontoart IN('A'))) ORDER BY "
                                                  "Konten.Kontoart ASC, Konten.KontoNr ASC"));
}

TEST_F(ArrayauswertungTest, FilterzeileWaehltNeuUndBehaeltTexteUndSpalte) {
    oeffnen(912);
    // The filter event asks the window to select again, so the stub's callback has to be connected
    // to selektieren or the filter would have no effect.
    fenster.selektieren = [&] { selektieren(); };
    selektieren();
    ASSERT_EQ(zeilen(), 3);

    // Typed into the name column's filter cell: quote and umlaut reach the query as a literal.
    TDBGrid2->setCol(2);
    TDBGrid2->Columns(2).setFilterText(U("Müller's"));
    // The posted event is delivered by hand. The column and its filter text must be set before, as
    // the wrapper takes both from the grid.
    auswertung->Wrapper().pGrid_PostEvent(1);
    EXPECT_EQ(fenster.neuSelektiert, 1);
    // The apostrophe is doubled inside the literal and a * is appended, so the typed text matches
    // as a beginning.
    EXPECT_EQ(liste.Filterbedingung, U("(Bezeichnung LIKE 'Müller''s*')"));
    EXPECT_TRUE(liste.Gesamtabfrage.contains(U("(Bezeichnung LIKE 'Müller''s*')")));
    EXPECT_TRUE(meldungen().empty());
    ASSERT_EQ(zeilen(), 1);
    EXPECT_EQ(text(1, 1), QStringLiteral("6310"));
    EXPECT_EQ(TDBGrid2->Columns(2).FilterText(), U("Müller's"));
    EXPECT_EQ(TDBGrid2->Col(), 2);
    EXPECT_FALSE(liste.FilterzeileAktiv);

    // A filter on the account number column uses the registered field.
    TDBGrid2->Columns(2).setFilterText(QString());
    TDBGrid2->setCol(1);
    TDBGrid2->Columns(1).setFilterText(QStringLiteral("63"));
    auswertung->Wrapper().pGrid_PostEvent(1);
    // Of the accounts 4400, 6300 and 6310 in this list, two begin with 63.
    EXPECT_EQ(liste.Filterbedingung, QStringLiteral("(Konten.KontoNr LIKE '63*')"));
    EXPECT_EQ(zeilen(), 2);

    // Any other run empties the filter.
    selektieren();
    EXPECT_TRUE(liste.Filterbedingung.isEmpty());
    EXPECT_TRUE(TDBGrid2->Columns(1).FilterText().isEmpty());
    EXPECT_EQ(zeilen(), 3);
}

// A rejected search leaves the list as if none had been chosen: one message, the window's choice
// removed once and all five rows. The accepted one keeps 4400, 6300 and 6310.
TEST_F(ArrayauswertungTest, GespeicherteSucheNurAlsEinfacheBedingung) {
    struct Fall {
        const char* name;
        const char* vorlage;
        bool abgelehnt;
        int zeilen;
    };
    const Fall faelle[] = {
        {"Bedingung", "Konten.KontoNr >= '4000'", false, 3},
        {"Unterabfrage", "KontoNr IN (SELECT KontoNr FROM Kontenwerte)", true, 5},
        {"Union", "KontoNr = '1' UNION SELECT * FROM Mandant", true, 5},
        {"Anweisungsfolge", "True; DELETE * FROM Konten", true, 5},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        oeffnen(709);
        fenster.suchvorlage = U(f.vorlage);
        fenster.abgewaehlt = 0;
        // Messages pile up over the cases, so each case counts from where it started.
        const size_t vorher = meldungen().size();
        selektieren();
        EXPECT_EQ(fenster.abgewaehlt, f.abgelehnt ? 1 : 0);
        EXPECT_EQ(meldungen().size() - vorher, f.abgelehnt ? 1u : 0u);
        EXPECT_EQ(liste.Gesamtabfrage.contains(U(f.vorlage)), !f.abgelehnt);
        EXPECT_EQ(zeilen(), f.zeilen);
        // reported once: the combo no longer holds the search
        selektieren();
        EXPECT_EQ(meldungen().size() - vorher, f.abgelehnt ? 1u : 0u);
    }
    // All five accounts are still there after the case whose template carries a DELETE behind a
    // semicolon.
    EXPECT_EQ(vb::CLng(db().OpenRecordset("SELECT COUNT(*) AS n FROM Konten").Wert("n")), 5);
}

TEST_F(ArrayauswertungTest, FehlerhafteAbfrageMeldetUndLeertDieTabelle) {
    oeffnen(709);
    selektieren();
    ASSERT_EQ(zeilen(), 5);
    // The footer must hold something now, otherwise finding it empty after the failure would prove
    // nothing.
    ASSERT_FALSE(fuss(3).isEmpty());

    // After "Jahr + 1" the search dialog's condition names a field the accounts lack.
    liste.Suche.suchsql = QStringLiteral("Unbekannt = 1");
    // AuswertungErmitteln is called directly instead of through selektieren, so the test sets the
    // year and the months itself.
    liste.Daten(709);
    liste.Listenjahr = 2025;
    liste.VonMonat = 1;
    liste.BisMonat = 12;
    auswertung->AuswertungErmitteln();
    ASSERT_EQ(meldungen().size(), 1u);
    // From here on the local name hides the fixture's text function.
    const QString text = meldungen()[0].prompt;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Fehler beim Ermitteln der Daten!\rNr: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\rBeschreibung: ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\r") + liste.Gesamtabfrage));
    EXPECT_EQ(meldungen()[0].buttons, ui::vbOKOnly);
    EXPECT_EQ(zeilen(), 0);
    EXPECT_EQ(TDBGrid2->Zeilenzahl(), 0);
    EXPECT_TRUE(fuss(3).isEmpty());
    // The caption already names the new year although no rows were read, and the depth of 0 below
    // shows that the failed run left no transaction open.
    EXPECT_EQ(TDBGrid2->Caption(), QStringLiteral("Budgetauswertung Jahr 2025"));
    EXPECT_EQ(m.Arbeitsbereich.Transaktionstiefe(), 0);
}

TEST_F(ArrayauswertungTest, NummernbereichUndSuchbedingungErgaenzenDieAuswahl) {
    oeffnen(709);
    fenster.kontenart = 2;
    fenster.suchvorlage = QStringLiteral("Kontoart = 'A'");
    liste.Suche.suchsql = QStringLiteral("Bezeichnung LIKE 'M*'");
    fenster.nummernbereich = QStringLiteral("(Konten.KontoNr BETWEEN '6000' AND '6305')");
    selektieren();
    // The parts are joined with AND in a fixed order: account kind, saved search, dialog search,
    // number range. 6300 and 6310 both pass the first three, and the upper bound 6305 leaves 6300.
    EXPECT_EQ(liste.Auswahlbedingung, QStringLiteral("(Kontoart IN('A')) AND (Kontoart = 'A') AND (Bezeichnung LIKE 'M*') "
                                                     "AND (Konten.KontoNr BETWEEN '6000' AND '6305')"));
    ASSERT_EQ(zeilen(), 1);
    EXPECT_EQ(text(1, 1), QStringLiteral("6300"));
}
