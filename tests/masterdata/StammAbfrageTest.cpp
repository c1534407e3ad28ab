/*
 * Checks how search text, filter row and sort order combine into the query behind a master data
 * list. The tests open a window on four customers, set its search and sort state directly or call
 * the grid handlers by hand, then compare the joined condition and the record keys in list order.
 * One test covers conditions that work, the other the reset after a refused one. Messages are read
 * from the list that schirm collects.
 */
#include "StammUmgebung.h"

#include "framework/clsGrid.h"
#include "platform/ui/Ereignisse.h"

namespace {

class StammAbfrage : public StammTest {
protected:
    void SetUp() override {
        StammTest::SetUp();
        kunden();
        // The fourth customer shares the town Köln but not the initial M, so the search alone
        // gives 1, 2, 3, the filter alone 2, 3, 4, and both together 2, 3.
        kunde(4, QStringLiteral("Schulz"), QStringLiteral("Köln"));
    }
    // Counts in the table itself, past the window, so the result does not depend on what the list
    // shows.
    long sqlZahl() {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM Kunden"), dao::dbOpenSnapshot);
        return long(vb::CLng(rs.Wert(QStringLiteral("n"))));
    }
    static int spalte(StammMaske* f, const QString& feld) {
        for (int c = 0; c < f->TDBGrid1->Columns().Count(); ++c)
            if (f->TDBGrid1->Columns().Item(c)->DataField().compare(feld, Qt::CaseInsensitive) == 0) return c;
        // -1 means no such column; callers assert on it before they use the result as an index.
        return -1;
    }
};

// Search and filter row make one condition "(search) AND (filter)"; a
// header click changes the order and keeps both.
TEST_F(StammAbfrage, SucheUndFilterZeile) {
    struct Fall {
        const char* name;
        const char* suche;
        const char* filter;  // typed into the filter cell of Adresse5
        bool kopfklick;      // then a click on the heading of Suchname
        // "(f)" marks the place where the window's own filter text is put in before the
        // comparison.
        const char* bedingung;
        QStringList nummern;
    };
    const Fall faelle[] = {
        {"nur Suche", "Suchname LIKE 'M*'", "", false, "(Suchname LIKE 'M*')", {"1", "2", "3"}},
        {"nur Filter", "", "Köln", false, "(f)", {"2", "3", "4"}},
        {"beide", "Suchname LIKE 'M*'", "Köln", false, "(Suchname LIKE 'M*') AND (f)",
         {"2", "3"}},
        {"Kopfklick", "Suchname LIKE 'M*'", "Köln", true, "(Suchname LIKE 'M*') AND (f)",
         {"2", "3"}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        StammMaske* f = oeffnen(2001);
        ASSERT_EQ(schluessel(f), (QStringList{"1", "2", "3", "4"}));
        // Has to be set before the filter handler is called, because that handler starts the query
        // itself and joins this text into it.
        f->Suche.suchsql = QString::fromUtf8(fall.suche);
        if (*fall.filter) {
            const int c = spalte(f, QStringLiteral("Adresse5"));
            ASSERT_GE(c, 0);
            f->TDBGrid1->setCol(c);
            f->TDBGrid1->Columns(c).setFilterText(QString::fromUtf8(fall.filter));
            f->GridNeuSort->pGrid_FilterChange();
            ui::DoEvents();
            EXPECT_TRUE(f->Filterbedingung.contains(QStringLiteral("Adresse5"))) << f->Filterbedingung.toStdString();
        } else {
            f->StammdatenAbfragen();
        }
        if (fall.kopfklick) {
            const int c = spalte(f, QStringLiteral("Suchname"));
            ASSERT_GE(c, 0);
            f->GridNeuSort->pGrid_HeadClick(c);
            // Keeps what follows the last dot and drops the brackets, so Kunden.[Suchname] and a
            // bare Suchname compare equal.
            EXPECT_EQ(f->Sortierfeld.section(u'.', -1).remove(u'[').remove(u']'), QStringLiteral("Suchname"));
        }
        // The search first, then the filter, each in brackets.
        QString erwartetBedingung = QString::fromUtf8(fall.bedingung);
        erwartetBedingung.replace(QStringLiteral("(f)"), u'(' + f->Filterbedingung + u')');
        EXPECT_EQ(f->AktuelleBedingung, erwartetBedingung);
        QStringList erwartet = fall.nummern;
        if (fall.kopfklick) erwartet = {"2", "3"};  // Mahler, Meier
        EXPECT_EQ(schluessel(f), erwartet);
        EXPECT_TRUE(schirm->meldungen.empty());
    }
}

// A condition the engine refuses is reported once; the list then shows
// every record in key order with no search, filter or condition left.
TEST_F(StammAbfrage, FehlerhafteBedingungZeigtAllesInSchluesselfolge) {
    const char* falsch[] = {"Suchname LIKE", "1=1; DELETE FROM Kunden", "Unbekannt = 3"};
    for (const char* s : falsch) {
        SCOPED_TRACE(s);
        schirm->meldungen.clear();
        StammMaske* f = oeffnen(2001);
        // Sort, search and filter start away from their defaults; otherwise the reset checked
        // below could not be told from values never touched.
        f->Sortierfeld = QStringLiteral("Suchname");
        f->Sortierrichtung = QStringLiteral("DESC");
        f->Suche.SuchArt = 2;
        f->Suche.suchsql = QString::fromUtf8(s);
        f->Filterbedingung = QStringLiteral("Adresse5 = 'Köln'");
        f->StammdatenAbfragen();
        ASSERT_EQ(schirm->meldungen.size(), 1u);
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QStringLiteral("Fehler bei der Datenermittlung!\r\rFehler: ")))
            << schirm->meldungen[0].text.toStdString();
        EXPECT_TRUE(schirm->meldungen[0].text.contains(QStringLiteral("\rBeschreibung: ")));
        EXPECT_EQ(schluessel(f), (QStringList{"1", "2", "3", "4"}));
        EXPECT_TRUE(f->Suche.suchsql.isEmpty());
        EXPECT_TRUE(f->Filterbedingung.isEmpty());
        EXPECT_TRUE(f->AktuelleBedingung.isEmpty());
        EXPECT_EQ(f->Sortierfeld, QStringLiteral("Nr"));
        EXPECT_EQ(f->Sortierrichtung, QStringLiteral("ASC"));
        // The next query runs clean.
        f->StammdatenAbfragen();
        EXPECT_EQ(schirm->meldungen.size(), 1u);
        // Still four: the DELETE carried by the second condition has removed nothing.
        EXPECT_EQ(sqlZahl(), 4);
    }
}

}  // namespace
