// The booking mask's list at a usual window size: dates, amounts and
// headings are shown whole and the columns fill the list; a narrow window
// shows the columns at their set widths and scrolls.

#include <QHeaderView>
#include <QScrollBar>

#include "MaskenUmgebung.h"
#include "common/Bildordner.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"

namespace {

// A cell's text keeps 3 pixels from either edge and the grid line.
constexpr int Rand = 7;

// The helpers read the real header sections of the grid's view, so a test sees the widths on
// screen and not the widths set on the columns.
class MaskenListenbreiten : public MaskenTest {
protected:
    ui::TDBGrid* liste() const { return fenster->TDBGrid1; }
    QHeaderView* kopf() const { return liste()->ansicht()->horizontalHeader(); }
    // Finds a column by its data field, ignoring case. A missing field gives -1, so callers assert
    // the index before they use it.
    int spalte(const char* feld) const {
        for (int i = 0; i < liste()->Columns().Count(); ++i)
            if (liste()->Columns(i).DataField().compare(QLatin1String(feld), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // Walks the header in display order, skips hidden sections and returns logical indices, which
    // fit both Columns(c) and sectionSize(c).
    std::vector<int> gezeigt() const {
        std::vector<int> v;
        for (int p = 0; p < kopf()->count(); ++p)
            if (!kopf()->isSectionHidden(kopf()->logicalIndex(p))) v.push_back(kopf()->logicalIndex(p));
        return v;
    }
    // Looks at direct children, so scroll bars nested deeper in the inner view don't count.
    // Without a horizontal bar the answer is false.
    bool rollt() const {
        for (QScrollBar* b : liste()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (b->orientation() == Qt::Horizontal) return b->isVisible();
        return false;
    }
    // The second round of events picks up work that was posted during the first; the tests read
    // the widths right afterwards.
    void fenstergroesse(int breite, int hoehe) {
        fenster->unterfenster()->resize(breite, hoehe);
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(MaskenListenbreiten, DatumUndBetraegeGanzBeiUeblicherGroesse) {
    m.Hauptwährung = QStringLiteral("EUR");
    m.HauptwährungNachkomma = 2;
    ZahlenformateSetzen();
    // The first amount is the wide one, shown as 9.999.999,99. The last one is a negative payment
    // against 4900.
    const char* betraege[] = {"9999999.99", "12.50", "1234.56", "80", "-450.00"};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(buchen("1000", i == 4 ? "4900" : "4400", i == 4, betraege[i], D(2024, 1, 5 + i)));
    db().SqliteAusfuehren("UPDATE Journal SET Buchungstext = 'Bareinnahme Laden ' || LfdNr, "
                          "Belegnummer = printf('%05d', LfdNr)", {});
    ASSERT_TRUE(oeffnen());
    fenstergroesse(1100, 720);
    const int datum = spalte("Belegdatum"), brutto = spalte("Brutto"), netto = spalte("Netto");
    ASSERT_GE(datum, 0);
    ASSERT_GE(brutto, 0);
    ASSERT_GE(netto, 0);
    // Pins row 0 to the formatted date and amount, so the width checks below measure text as the
    // user sees it.
    ASSERT_EQ(liste()->Zelltext(0, datum), QStringLiteral("05.01.2024"));
    ASSERT_EQ(liste()->Zelltext(0, brutto), QStringLiteral("9.999.999,99"));

    const QFontMetrics fm(liste()->ansicht()->font());
    const QFontMetrics kopfschrift(kopf()->font());
    int summe = 0;
    for (int c : gezeigt()) {
        const QString titel = liste()->Columns(c).Caption();
        EXPECT_LE(kopfschrift.horizontalAdvance(titel) + 6, kopf()->sectionSize(c)) << titel.toStdString();
        summe += kopf()->sectionSize(c);
    }
    for (long z = 0; z < liste()->Zeilenzahl(); ++z)
        for (int c : {datum, brutto, netto}) {
            const QString t = liste()->Zelltext(z, c);
            // Rand is 3 + 3 pixels plus 1 for the grid line: a text 60 pixels wide needs a column
            // of at least 67.
            EXPECT_LE(fm.horizontalAdvance(t), kopf()->sectionSize(c) - Rand) << t.toStdString();
        }
    // Equal sums mean neither a gap at the right nor an overflow, which fits the hidden scroll
    // bar.
    EXPECT_EQ(summe, liste()->ansicht()->viewport()->width());
    EXPECT_FALSE(rollt());
    fenster->unterfenster()->grab().save(Bildordner() + QStringLiteral("/buchungsmaske-liste.png"));

    // Narrow: the set widths, and the list scrolls.
    fenstergroesse(420, 720);
    EXPECT_TRUE(rollt());
    // Width() is in twips. The stretching at the wide size must not have changed it, or this
    // comparison after shrinking would fail.
    for (int c : gezeigt())
        EXPECT_EQ(kopf()->sectionSize(c), ui::TwipsZuPixelX(liste()->Columns(c).Width())) << c;
}
