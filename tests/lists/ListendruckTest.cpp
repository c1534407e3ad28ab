// "Drucken" of the list window with a recording chooser and output: the
// category, presets and variables per kind, the selective and the invoice
// form print, the cash report's rows and the repeat after the designer.
#include "ListenfensterUmgebung.h"
#include "platform/report/Wert.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportEinstellungen.h"

namespace {

// Puts recording functions in place of the chooser and the output, so a test can look at what the
// window hands over without a report being made. The chooser stores the category, the output adds
// a snapshot of its arguments and of the global report settings, and abbrechen and wiederholen
// steer what the two report back.
class Listendruck : public ListenfensterTest {
protected:
    // One call of the output, stored by value because the window and the recorder change the
    // settings afterwards. lesezeichen is the raw vector size, which is one more than the number
    // of marked rows; datensaetze is -1 if the records could not be counted.
    struct Ausgabe {
        QString kategorie;
        bool alleTypen;
        int32_t vorgabeTyp;
        bool nurAuswahl, selektiv, rechnungsModus;
        size_t lesezeichen;
        ReportVariablen variablen;
        bool arrayGrid;
        QString sortierungen;
        long datensaetze;
    };
    std::vector<QString> auswahlen;
    std::vector<Ausgabe> ausgaben;
    bool abbrechen = false;
    int wiederholen = 0;  // passes that come back from the designer

    void SetUp() override {
        ListenfensterTest::SetUp();
        ListenReportAuswahl = [this](const QString& k, bool& abbruch, const QFont&) {
            auswahlen.push_back(k);
            abbruch = abbrechen;
        };
        // The chooser has to have run before this, as the category is taken from the last entry of
        // auswahlen.
        ListenReportAusgeben = [this](dao::Recordset& rs, int32_t&, bool& nur, std::vector<dao::Lesezeichen>& lz,
                                      bool& wiederh, QString&, int32_t&, ReportVariablen& v, int16_t&, QWidget*,
                                      ui::TDBGrid* grid, QString& sort) {
            long n = -1;
            try {
                // Counting on a clone leaves the position of the window's recordset alone.
                // MoveLast is needed because a DAO RecordCount covers only the records visited so
                // far, and it is skipped on an empty set, where it would fail.
                dao::Recordset k = rs.Clone();
                if (!(k.Bof() && k.Eof())) k.MoveLast();
                n = k.RecordCount();
            } catch (...) {
            }
            const ReportEinstellungen& e = ReportEinstellung;
            ausgaben.push_back({auswahlen.back(), e.AlleTypen, e.VorgabeTyp, nur, e.Selektivdruck, e.RechnungsModus,
                                lz.size(), v, grid != nullptr, sort, n});
            // Cleared only after the snapshot was taken. A second pass therefore sees these flags
            // set only if the window sets them again.
            ReportEinstellung.Selektivdruck = ReportEinstellung.RechnungsModus = false;
            // With wiederholen at 1 the first pass asks for a repeat and the second does not. The
            // counter then stays below zero, so later prints run once.
            wiederh = wiederholen-- > 0;
        };
    }
    // The recorders capture this fixture, so the real functions go back in before it is destroyed.
    void TearDown() override {
        ListenReportAuswahl = ReportAuswahl;
        ListenReportAusgeben = ReportAusgeben;
        ListenfensterTest::TearDown();
    }
    void drucken(StammTabellen* w) { w->ActiveBar21_ToolClick(*tool(w, "Drucken")); }
    // Slot 0 of the variables is unused, hence the start at 1; the names keep the order in which
    // they were added.
    static std::vector<QString> namen(const ReportVariablen& v, const char* anfang) {
        std::vector<QString> r;
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i].Name.startsWith(U(anfang))) r.push_back(v[i].Name);
        return r;
    }
    // The pointer leads into v and is valid only as long as v is unchanged; it is null if no
    // variable has that name.
    static const ReportVariable* variable(const ReportVariablen& v, const char* name) {
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i].Name == U(name)) return &v[i];
        return nullptr;
    }
    // Three invoices with the search names V4, V9 and V17. Amounts written directly into the
    // database are scaled by 10000, so 10000 stands for 1.00.
    void rechnungen() {
        for (int nr : {4, 9, 17})
            db().SqliteAusfuehren(QStringLiteral("INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum, Brutto, Suchname) VALUES "
                                                 "(%1, '%1', 3, %2, 10000, 'V%1')")
                                      .arg(nr)
                                      .arg(D(2024, 3, 1))
                                      .toUtf8());
    }
};

}  // namespace

TEST_F(Listendruck, KategorieVorgabenUndVariablenJeArt) {
    struct Fall {
        int16_t art;
        const char* kategorie;
        bool alleTypen, arrayGrid;
        int ausgabeJahre;  // the month range brings one, 401, 706 and 7002 one more
        const char* besondere;  // a variable only this kind gets, or nullptr
    };
    const Fall faelle[] = {
        {401, "Konto", true, false, 1, nullptr},
        {402, "Vorl", true, false, 0, nullptr},
        {404, "Journal", true, false, 0, nullptr},
        {706, "SuSa", false, false, 2, nullptr},
        {709, "Budget", false, true, 1, "BWASpaltenTitel.Spalte1"},
        {802, "BuchungsKontrolle", false, true, 0, "Allgemeines.ReportTitel"},
        {912, "Prognos", false, true, 1, "Prognose.VergleichsJahre"},
        {3100, "Kd", true, false, 0, nullptr},
        {3300, "Vorg", false, false, 0, nullptr},
    };
    // a list without rows has its print tool disabled
    db().SqliteAusfuehren("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Ausgangskonto, Gegenkonto, Brutto, Netto, "
                          "EA, Dauerbuchung) VALUES (1, 'Miete', '1000', '6000', 400000, 400000, 0, -1)");
    // Status 0 leaves the entry unbooked, so the list of standing bookings has a row to show.
    db().SqliteAusfuehren("INSERT INTO Dauerbuchungen (VorlagenNr, Monat, Tag, Status) VALUES (1, 1, 15, 0)");
    // One booking of 10 in each month of 2024, so that no month is without a movement.
    for (int monat = 1; monat <= 12; ++monat) {
        Buchung b{monat, false, V("10"), V("10"), V(nullptr), K("1000"), K("4400"), K(nullptr), D(2024, monat, 10)};
        ASSERT_TRUE(neu(b));
    }
    rechnungen();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.art);
        // Without this the count below would include the prints of earlier kinds.
        ausgaben.clear();
        StammTabellen* w = oeffnen(f.art);
        drucken(w);
        ASSERT_EQ(ausgaben.size(), 1u);
        const Ausgabe& a = ausgaben[0];
        EXPECT_EQ(a.kategorie, U(f.kategorie));
        EXPECT_EQ(a.alleTypen, f.alleTypen);
        EXPECT_EQ(a.vorgabeTyp, 2);
        EXPECT_FALSE(a.nurAuswahl);
        EXPECT_EQ(a.arrayGrid, f.arrayGrid);
        // Slots 1 to 3 are read next, so at least four must exist.
        ASSERT_GE(a.variablen.size(), 4u);
        EXPECT_EQ(a.variablen[1].Name, U("Allgemeines.SelektionAllgemein"));
        EXPECT_EQ(a.variablen[2].Name, U("Allgemeines.SelektionSpeziell"));
        EXPECT_EQ(a.variablen[3].Name, U("Allgemeines.SortierungReihenfolge"));
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(a.variablen[size_t(i)].Typ, report::TypText);
        EXPECT_EQ(namen(a.variablen, "Allgemeines.AusgabeJahr").size(), size_t(f.ausgabeJahre));
        if (f.ausgabeJahre) {
            const ReportVariable* j = variable(a.variablen, "Allgemeines.AusgabeJahr");
            EXPECT_EQ(vb::CStr(j->Wert), U(" 2024"));
            EXPECT_EQ(j->Typ, report::TypZahl);
        }
        if (f.besondere) EXPECT_NE(variable(a.variablen, f.besondere), nullptr);
        if (f.art == 3400) EXPECT_TRUE(a.sortierungen.isEmpty());
        else EXPECT_FALSE(a.sortierungen.isEmpty());
        schliessen(w);
    }
    // the account list's default sort, then descending
    StammTabellen* konten = oeffnen(401);
    EXPECT_EQ(konten->Sortiertext(), U("Nach: Konten.KontoNr Aufsteigend"));
    // The text is built from the current setting at each call, so changing the direction is
    // enough.
    konten->liste.Sortierrichtung = U("DESC");
    EXPECT_EQ(konten->Sortiertext(), U("Nach: Konten.KontoNr Absteigend"));
    // the budget's column titles: highest first, the first and last column not described
    StammTabellen* budget = oeffnen(709);
    ausgaben.clear();
    drucken(budget);
    const std::vector<QString> titel = namen(ausgaben[0].variablen, "BWASpaltenTitel.Spalte");
    const int c = budget->TDBGrid2->Columns().Count();
    // Columns count from 0, so leaving out the first and the last gives numbers 1 to c - 2. A grid
    // of 14 columns would have 12 titles, from Spalte12 down to Spalte1.
    ASSERT_EQ(int(titel.size()), c - 2);
    EXPECT_EQ(titel.front(), QStringLiteral("BWASpaltenTitel.Spalte%1").arg(c - 2));
    EXPECT_EQ(titel.back(), U("BWASpaltenTitel.Spalte1"));
    // The number in the name is the grid's own column index, so Spalte1 carries the caption of the
    // second column.
    EXPECT_EQ(vb::CStr(variable(ausgaben[0].variablen, "BWASpaltenTitel.Spalte1")->Wert),
              budget->TDBGrid2->Columns(1).Caption());
}

TEST_F(Listendruck, AbbruchUndSelektivdruck) {
    StammTabellen* w = oeffnen(401);
    abbrechen = true;
    // The chooser is asked once, and its cancel keeps the output from being called at all.
    drucken(w);
    EXPECT_EQ(auswahlen.size(), 1u);
    EXPECT_TRUE(ausgaben.empty());
    abbrechen = false;

    // ticked without marks: the whole list with its sort text
    w->SelektivDruck->setValue(1);
    w->TDBGrid1->SelBookmarks().Clear();  // ticking marks the current row
    drucken(w);
    ASSERT_EQ(ausgaben.size(), 1u);
    EXPECT_FALSE(ausgaben[0].nurAuswahl);
    EXPECT_TRUE(vb::CStr(ausgaben[0].variablen[3].Wert).startsWith(U("Nach: ")));
    // two marked rows, in marking order
    dao::Recordset k = w->Data1->Recordset().Clone();
    k.MoveLast();
    w->TDBGrid1->SelBookmarks().Add(k.Bookmark());
    k.MoveFirst();
    w->TDBGrid1->SelBookmarks().Add(k.Bookmark());
    drucken(w);
    ASSERT_EQ(ausgaben.size(), 2u);
    EXPECT_TRUE(ausgaben[1].nurAuswahl);
    EXPECT_TRUE(ausgaben[1].selektiv);
    // Two marks plus the unused slot 0.
    EXPECT_EQ(ausgaben[1].lesezeichen, 3u);
    EXPECT_EQ(vb::CStr(ausgaben[1].variablen[3].Wert), U("Selektivdruck nach Einzelauswahl"));
}

// The form print selects invoices by a query on their numbers and not by handing over bookmarks.
// That is why nurAuswahl stays false although only two of the three invoices reach the output.
TEST_F(Listendruck, FormulardruckMarkierterRechnungenAuchNachDemDesigner) {
    rechnungen();
    StammTabellen* w = oeffnen(3300);
    ASSERT_GT(w->Mh3dCheck1.size(), 1u);
    w->Mh3dCheck1[1]->setValue(1);
    w->SelektivDruck->setValue(1);
    dao::Recordset k = w->Data1->Recordset().Clone();
    // Marked against their numeric order; FindFirst signals a miss only through NoMatch, so it is
    // checked before the bookmark is used.
    for (int nr : {17, 4}) {
        k.FindFirst(QStringLiteral("RgNr = %1").arg(nr));
        ASSERT_FALSE(k.NoMatch());
        w->TDBGrid1->SelBookmarks().Add(k.Bookmark());
    }
    // One click then gives two passes. The recorder clears RechnungsModus after the first, so
    // finding it set in the second shows that the window prepares the settings anew for each pass.
    wiederholen = 1;
    drucken(w);
    ASSERT_EQ(ausgaben.size(), 2u);
    for (const Ausgabe& a : ausgaben) {
        EXPECT_EQ(a.kategorie, U("Rg"));
        EXPECT_TRUE(a.rechnungsModus);
        EXPECT_FALSE(a.nurAuswahl);
        EXPECT_EQ(a.datensaetze, 2);
    }
    // The number list goes into the condition as given, with 17 still ahead of 4.
    EXPECT_TRUE(w->Rechnungsabfrage(U("17,4")).contains(U("(Vorgang.RgNr IN(17,4))")));
    EXPECT_TRUE(w->Rechnungsabfrage(U("17,4")).startsWith(
        U("SELECT * FROM Vorgang LEFT JOIN Kunden ON Vorgang.KdNr = Kunden.Nr")));
    // a condition on Suchname names Vorgang's field in the join
    w->liste.Auswahlbedingung = U("(Vorgang.Suchname LIKE 'V1*')");
    // An empty number list leaves just the list's own condition in force. Of V4, V9 and V17 only
    // V17 matches 'V1*', which makes one record.
    dao::Recordset rs = db().OpenRecordset(w->Rechnungsabfrage(QString()), dao::dbOpenSnapshot);
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 1);
    // not selective: every invoice of the list
    w->SelektivDruck->setValue(0);
    ausgaben.clear();
    // The condition set above has to go, or only invoice 17 would be left instead of all three.
    w->liste.Auswahlbedingung.clear();
    drucken(w);
    ASSERT_EQ(ausgaben.size(), 1u);
    EXPECT_EQ(ausgaben[0].datensaetze, 3);
}

// The report's rows come from an array and not from sorted records, so the output gets a grid and
// an empty sort text. The test adds up the last column of that array and expects the two payments,
// 100000 and 50000 in the database, to come to 10 + 5 = 15.
TEST_F(Listendruck, KassenberichtSummiertGesamt) {
    db().SqliteAusfuehren(QStringLiteral("INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum, Zahlungsart, Brutto, Währung) VALUES "
                                         "(1, '1', 3, %1, 'B', 100000, 'EUR'), (2, '2', 3, %1, 'K', 50000, 'EUR')")
                              .arg(double(QDate(1899, 12, 30).daysTo(QDate::currentDate())))
                              .toUtf8());
    StammTabellen* w = oeffnen(3400);
    drucken(w);
    ASSERT_EQ(ausgaben.size(), 1u);
    EXPECT_EQ(ausgaben[0].kategorie, U("KasBe"));
    EXPECT_TRUE(ausgaben[0].arrayGrid);
    EXPECT_TRUE(ausgaben[0].sortierungen.isEmpty());
    ui::TabellenArray* t = w->Kassendaten();
    ASSERT_NE(t, nullptr);
    // The total is the last column, and columns count from 0.
    const long gesamt = w->TDBGrid1->Columns().Count() - 1;
    ASSERT_GT(gesamt, 5);
    // At least one data row is required, since the loop below would otherwise add up nothing.
    ASSERT_GE(t->UpperBound(1), 1);
    vb::Currency summe;
    for (long z = 1; z <= t->UpperBound(1); ++z) summe = summe + vb::CCur(t->Value(z, gesamt));
    EXPECT_EQ(summe, C("15"));
    // Both grids must have the same number of columns for the lower one to line up with the upper.
    EXPECT_EQ(w->TDBGrid2->Columns().Count(), w->TDBGrid1->Columns().Count());
}
