// "Grafik" of budget, forecast and cash report: the value table, the series
// choice and the caption handed to the value chart window.
#include "ListenfensterUmgebung.h"
#include "reports/GrafikAufruf.h"

namespace {

// Records what the chart window would be handed instead of opening one. The callback has to stand
// before a list window opens, because a window opened without it keeps its "Grafik" tool disabled.
class Listengrafik : public ListenfensterTest {
protected:
    struct Aufruf {
        // Upper bounds, not counts: row 0 and column 0 carry the labels, so 3 columns means the
        // series 1 to 3.
        long zeilen, spalten;
        std::vector<QString> reihen;
        QString speicher, auswahl, titel;
        bool mitAuswahl;
        ui::TabellenArray werte;
    };
    std::vector<Aufruf> aufrufe_;

    void SetUp() override {
        ListenfensterTest::SetUp();
        GrafikfensterOeffnen = [this](const ui::TabellenArray& w, const QString& speicher, bool mit, const QString& auswahl,
                                      const QString& titel) {
            Aufruf a{w.UpperBound(1), w.UpperBound(2), {}, speicher, auswahl, titel, mit, w};
            // The series names stand in row 0 from column 1 on. A label that has no text is
            // recorded as an empty string, so the positions in reihen still match the columns.
            for (long s = 1; s <= w.UpperBound(2); ++s) a.reihen.push_back(vb::alsText(w.Value(0, s)).value_or(QString()));
            aufrufe_.push_back(std::move(a));
        };
    }
    void TearDown() override {
        GrafikfensterOeffnen = nullptr;
        ListenfensterTest::TearDown();
    }
    void grafik(StammTabellen* w) {
        ui::Tool* t = tool(w, "Grafik");
        // A failed ASSERT leaves only this helper; the calling test goes on and then fails at its
        // own count of aufrufe_.
        ASSERT_NE(t, nullptr);
        w->ActiveBar21_ToolClick(*t);
    }
};

}  // namespace

TEST_F(Listengrafik, PrognoseUndBudgetInIhrenFormen) {
    StammTabellen* p = oeffnen(912);
    grafik(p);
    grafik(p);
    ASSERT_EQ(aufrufe_.size(), 2u) << "every click a window of its own";
    EXPECT_EQ(aufrufe_[0].titel, U("Prognose für 2024"));
    EXPECT_EQ(aufrufe_[0].spalten, 3);
    // The value columns of the grid start at 3, so series 1 of the chart is grid column 3.
    EXPECT_EQ(aufrufe_[0].reihen[0], p->TDBGrid2->Columns(3).Caption());
    EXPECT_EQ(aufrufe_[0].zeilen, p->Auswertung->Tabelle()->UpperBound(1));
    EXPECT_TRUE(aufrufe_[0].mitAuswahl);

    StammTabellen* b = oeffnen(709);
    // A reference into the window's own evaluation. It is read only up to the two-year comparison
    // below, where a new selection rebuilds the result.
    const ui::TabellenArray& t = *b->Auswertung->Tabelle();
    ASSERT_GE(t.UpperBound(1), 1);
    aufrufe_.clear();
    grafik(b);
    ASSERT_EQ(aufrufe_.size(), 1u);
    EXPECT_EQ(aufrufe_[0].spalten, 3);
    EXPECT_EQ(aufrufe_[0].auswahl, QStringLiteral("Alle;%1;%2;%3")
                                       .arg(b->TDBGrid2->Columns(3).Caption(), b->TDBGrid2->Columns(4).Caption(),
                                            b->TDBGrid2->Columns(5).Caption()));
    EXPECT_TRUE(aufrufe_[0].titel.startsWith(U("Budgetauswertung für 2024 (")));
    // The row label in column 0 joins columns 1 and 2 of the evaluation with a blank.
    EXPECT_EQ(vb::CStr(aufrufe_[0].werte.Value(1, 0)), vb::CStr(t.Value(1, 1)) + u' ' + vb::CStr(t.Value(1, 2)));
    // the percentage form while the grid stands on column 6
    b->TDBGrid2->setCol(6);
    // The calls are not cleared in between, so this click is entry 1 and can be checked beside
    // entry 0 of the normal form.
    grafik(b);
    ASSERT_EQ(aufrufe_.size(), 2u);
    EXPECT_EQ(aufrufe_[1].reihen, std::vector<QString>{U("Budget-Rest in %")});
    EXPECT_EQ(aufrufe_[1].auswahl, U("Alle"));
    EXPECT_FALSE(aufrufe_[1].mitAuswahl);
    EXPECT_TRUE(aufrufe_[1].titel.startsWith(U("Budgetauswertung als prozentuale Entwicklung für 2024 (")));
    for (long r = 1; r <= t.UpperBound(1); ++r) {
        const vb::Variant v = t.Value(r, 6);
        if (v.istNull() || v.istEmpty()) continue;
        // The evaluation holds a fraction and the chart a percentage: 0.25 has to arrive as 25.
        // The tolerance leaves room for rounding to two places.
        EXPECT_NEAR(vb::CDbl(aufrufe_[1].werte.Value(r, 1)), vb::CDbl(v) * 100, 0.01);
    }
    // the two-year comparison: four series, always the normal form
    b->Mh3dCheck1[1]->setValue(1);
    // The check box alone changes nothing in the result; the selection has to run again. Column 6
    // was chosen before and is not reset by the test, yet the percentage form must not come back.
    b->DatenSelektieren();
    grafik(b);
    ASSERT_EQ(aufrufe_.size(), 3u);
    EXPECT_EQ(aufrufe_[2].spalten, 4);
    EXPECT_TRUE(aufrufe_[2].titel.startsWith(U("Budgetauswertung für 2024 zu 2023 (")));
}

TEST_F(Listengrafik, KassenberichtUndLeereAuswertung) {
    // Dates are stored as days since 30 December 1899, so 1 January 1900 is 2. The single arg call
    // below fills both places marked %1, which puts both payments on the same day.
    const double heute = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    db().SqliteAusfuehren(QStringLiteral("INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum, Zahlungsart, Brutto, Währung) VALUES "
                                         "(1, '1', 3, %1, 'B', 1000000, 'EUR'), (2, '2', 3, %1, 'K', 200000, 'EUR')")
                              .arg(heute)
                              .toUtf8());
    StammTabellen* k = oeffnen(3400);
    grafik(k);
    ASSERT_EQ(aufrufe_.size(), 1u);
    EXPECT_EQ(aufrufe_[0].spalten, 4);
    EXPECT_EQ(aufrufe_[0].zeilen, k->Data1->Recordset().RecordCount());
    QStringList erwartet{U("Alle")};
    // Columns 2 to 5 are the four series; with "Alle" in front the choice has five entries.
    for (int c = 2; c <= 5; ++c) erwartet << k->TDBGrid1->Columns(c).Caption();
    EXPECT_EQ(aufrufe_[0].auswahl, erwartet.join(u';'));
    EXPECT_TRUE(aufrufe_[0].titel.startsWith(U("Kassenbericht ")));

    // an empty evaluation: the series labels and no rows
    db().SqliteAusfuehren("DELETE FROM Kontenwerte");
    db().SqliteAusfuehren("DELETE FROM Konten");
    // Opened only after the tables were emptied, so its first evaluation already finds no account.
    StammTabellen* p = oeffnen(912);
    std::unique_ptr<ui::TabellenArray> w;
    QString liste, titel;
    bool mit = false;
    // Called directly rather than through the tool, because the table itself is of interest; the
    // choice, its flag and the title come back through the references.
    w = p->Grafikwerte(liste, mit, titel);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->UpperBound(1), 0);
    EXPECT_EQ(w->UpperBound(2), 3);

    // without the chart window the tool stays disabled
    GrafikfensterOeffnen = nullptr;
    // The callback is cleared before this window opens, and the tool must still exist, only
    // disabled.
    StammTabellen* b = oeffnen(709);
    EXPECT_FALSE(tool(b, "Grafik")->Enabled());
}
