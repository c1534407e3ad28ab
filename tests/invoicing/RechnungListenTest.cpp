// The invoice window's look-up lists: the customer list re-sorted by its
// headings, the order read back under the list's one layout name when the
// window opens again, a sort field of the layout file the query lacks or
// that is no field name, and the mask's own steps.

#include "RechnungUmgebung.h"

#include <QHeaderView>
#include <QTableView>

#include "framework/GridAllgemein.h"
#include "framework/clsTDBCombo.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/GridIntern.h"

namespace {

class RechnungListen : public RechnungTest {
protected:
    void SetUp() override {
        RechnungTest::SetUp();
        sql(QStringLiteral("INSERT INTO Kunden (Nr, Suchname) VALUES (3, 'Zeller')"));
        sql(QStringLiteral("INSERT INTO Kunden (Nr, Suchname) VALUES (9, 'Adler')"));
        QFile::remove(TabellenLayoutDatei());
        rechnung(1, 1);
    }
    void TearDown() override {
        if (fenster && fenster->Eingabemodus) fenster->Abbrechen();
        QFile::remove(TabellenLayoutDatei());
        RechnungTest::TearDown();
    }
    void schliessen() {
        fenster->Entladen();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int spalte(const char* feld) {
        ui::GridColumns& s = fenster->Kunde->Columns();
        for (int i = 0; i < s.Count(); ++i)
            if (s(i).DataField().compare(QString::fromUtf8(feld), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // The customers in the list's order.
    QStringList reihe() {
        QStringList r;
        dao::Recordset rs = fenster->Data3[0]->Recordset().Clone();
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) r << vb::CStr(rs.Wert(QStringLiteral("Nr")));
        return r;
    }
    QString ordnung() { return fenster->KundeListe->SortFeld() + u' ' + fenster->KundeListe->SortRichtung(); }
};

}  // namespace

TEST_F(RechnungListen, NeuSortierenUndBeimNaechstenOeffnenWieder) {
    oeffnen();
    EXPECT_EQ(reihe(), (QStringList{"3", "7", "9"}));
    fenster->Aendern();
    ASSERT_TRUE(fenster->Eingabemodus);
    fenster->Kunde->setFocus();
    fenster->Kunde->setBoundText(QStringLiteral("9"));
    fenster->Kunde->ItemChange();
    const int suchname = spalte("Suchname"), nr = spalte("Nr");
    ASSERT_GE(suchname, 0);
    ASSERT_GE(nr, 0);
    const struct {
        int spalte;
        const char* ordnung;
        QStringList reihe;
    } klicks[] = {
        {suchname, "Suchname ASC", {"9", "7", "3"}},
        {suchname, "Suchname DESC", {"3", "7", "9"}},
        {nr, "Nr DESC", {"9", "7", "3"}},  // another field keeps the direction
    };
    for (const auto& k : klicks) {
        SCOPED_TRACE(k.ordnung);
        fenster->KundeListe->pCombo_HeadClick(k.spalte);
        EXPECT_EQ(ordnung(), QString::fromUtf8(k.ordnung));
        EXPECT_EQ(reihe(), k.reihe);
        // the choice survives the re-sort
        EXPECT_EQ(fenster->Kunde->BoundText(), QStringLiteral("9"));
        fenster->Kunde->CloseCombo();
    }
    fenster->Abbrechen();
    schliessen();
    // Saved under the list's one name, and that is what the next opening reads.
    QFile f(TabellenLayoutDatei());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("KundenlisteRechnungmaske5"));
    f.close();
    oeffnen();
    EXPECT_EQ(ordnung(), QStringLiteral("Nr DESC"));
    EXPECT_EQ(reihe(), (QStringList{"9", "7", "3"}));
}

TEST_F(RechnungListen, FremdesSortfeldDerLayoutdateiGibtDieEigeneOrdnung) {
    oeffnen();
    fenster->KundeListe->pCombo_HeadClick(spalte("Suchname"));
    ASSERT_EQ(ordnung(), QStringLiteral("Suchname ASC"));
    schliessen();
    QFile f(TabellenLayoutDatei());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray gespeichert = f.readAll();
    f.close();
    ASSERT_TRUE(gespeichert.contains("Suchname"));
    for (const char* fremd : {"Gibtsnicht", "Suchname DESC; DROP TABLE Kunden", "Nr) UNION SELECT 1"}) {
        SCOPED_TRACE(fremd);
        QByteArray inhalt = gespeichert;
        inhalt.replace("\"Suchname\"", QByteArray("\"") + fremd + '"');
        inhalt.replace("=Suchname", QByteArray("=") + fremd);
        ASSERT_NE(inhalt, gespeichert);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(inhalt);
        f.close();
        oeffnen();
        // never an empty list, never the text as SQL
        EXPECT_EQ(reihe(), (QStringList{"3", "7", "9"}));
        EXPECT_EQ(ordnung(), QStringLiteral("Nr ASC"));
        dao::Recordset k = db().OpenRecordset(QStringLiteral("SELECT Count(*) FROM Kunden"), dao::dbOpenSnapshot);
        EXPECT_EQ(vb::CLng(k.Wert(0)), 3);
        schliessen();
    }
}

TEST_F(RechnungListen, EigeneSchritteDerMaske) {
    oeffnen();
    fenster->Aendern();
    ASSERT_TRUE(fenster->Eingabemodus);
    fenster->Kunde->setBoundText(QStringLiteral("7"));
    fenster->Kunde->ItemChange();
    ASSERT_EQ(fenster->KdSuchname->Text(), QStringLiteral("Müller"));
    // A text not in the list is not kept.
    QString text = QStringLiteral("Unbekannt");
    int nochmal = 0;
    fenster->Kunde->NotInList(text, nochmal);
    EXPECT_EQ(fenster->Kunde->BoundText(), QString());
    EXPECT_EQ(fenster->AuswahlWert, QString());
    // The whole text deleted: customer and search name empty.
    fenster->Kunde->setBoundText(QStringLiteral("7"));
    fenster->Kunde->ItemChange();
    fenster->Kunde->setText(QString());
    int taste = 8;  // backspace
    fenster->Kunde->KeyUp(taste, 0);
    EXPECT_EQ(fenster->Kunde->BoundText(), QString());
    EXPECT_EQ(fenster->KdSuchname->Text(), QString());
    // The VAT-code list keeps its widths.
    ui::TDBDropDown& ust = *fenster->TDBDropDown1[1];
    ASSERT_GT(ust.Columns().Count(), 0);
    const double breite = ust.Columns(0).Width();
    ust.ansicht()->horizontalHeader()->resizeSection(0, ust.ansicht()->horizontalHeader()->sectionSize(0) + 40);
    EXPECT_EQ(ust.Columns(0).Width(), breite);
}
