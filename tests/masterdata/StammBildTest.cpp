// The master-data windows as the user sees them, drawn offscreen. The
// pictures go to the build folder; TALDRIN_BILDER_AKTUALISIEREN=1 writes
// them to docs/screens as well.
#include "StammUmgebung.h"

#include <QMainWindow>
#include <QSet>
#include <QTest>

#include "button/QXXPButton.h"
#include "framework/GridAllgemein.h"
#include "framework/MenuBar.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Register.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// The path ends in a slash, as the folder that TearDown puts back for the menu bar does.
const QString kGrafik = QStringLiteral(TALDRIN_BINARY_DIR "/app/Grafik/");

// Fixture for the picture tests. SetUp fills a small set of accounts, one booking template and two
// customers with fixed values, so texts such as "1576 Vorsteuer 19 %" can be expected word for
// word in the windows.
class StammBild : public StammTest {
protected:
    void SetUp() override {
        StammTest::SetUp();
        // Both folder hooks live outside the fixture and outlast a test, so TearDown has to set
        // them back. They point at the pictures in the build folder, without which the checks for
        // button pictures could not pass.
        Gridumgebung().Grafikverzeichnis = [] { return kGrafik; };
        clsMenuBar::Symbolordner = [] { return kGrafik; };
        Optionen().IconFensterToolbarTextanzeige = 4;
        const char* konten[][3] = {{"1000", "Kasse", "B"},          {"1200", "Bank", "B"},
                                   {"1576", "Vorsteuer 19 %", "V"}, {"1776", "Umsatzsteuer 19 %", "M"},
                                   {"4200", "Raumkosten", "A"},     {"8400", "Erlöse 19 %", "E"}};
        // The third column decides the last two values. Kind E gets the automatic VAT account
        // '1776' and a rate of 0, kinds V and M get NULL and 19, the others NULL and 0. Place %4
        // stands without quotes in the statement so that NULL arrives as SQL NULL; the account
        // number therefore brings its own quotes.
        for (auto& k : konten)
            sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart, AutomatikUST, USTProzent) VALUES "
                               "('%1', '%2', '%3', %4, %5)")
                    .arg(QString::fromUtf8(k[0]), QString::fromUtf8(k[1]), QString::fromUtf8(k[2]),
                         QString::fromUtf8(k[2]) == u'E' ? QStringLiteral("'1776'") : QStringLiteral("NULL"),
                         QString::fromUtf8(k[2]) == u'V' || QString::fromUtf8(k[2]) == u'M' ? QStringLiteral("19")
                                                                                             : QStringLiteral("0")));
        // The amounts fit together: 100 net plus 19 VAT gives 119 gross. VAT account 1576 must be
        // among the accounts above, since the template window shows its name next to the number.
        sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Ausgangskonto, Gegenkonto, UStKonto, "
                           "Brutto, Netto, UStBetrag, UStProzent, EA, Rechenart) VALUES (1, 'Ladenmiete', '1200', "
                           "'4200', '1576', 119, 100, 19, 19, -1, 'B')"));
        sql(QStringLiteral("INSERT INTO Kunden (Nr, Suchname, Adresse1, Adresse2, Adresse3, Telefon1, BTX, Umsatz) "
                           "VALUES (1, 'Teehaus Brandt', 'Teehaus Brandt', 'Lindenweg 4', '50667 Köln', '0221 123456', "
                           "'info@teehaus-brandt.de', 1234.5)"));
        kunde(2, QStringLiteral("Müller"), QStringLiteral("Bonn"));
    }
    void TearDown() override {
        Gridumgebung().Grafikverzeichnis = nullptr;
        // The folder is put together at each call, so a later change of Programmverzeichnis still
        // takes effect.
        clsMenuBar::Symbolordner = [] { return Programmverzeichnis + QStringLiteral("Grafik/"); };
        StammTest::TearDown();
    }
    // Brings the window to a fixed size, draws it into an image and saves that under the given
    // name. The image is returned so that farben can look into it; farben uses window coordinates
    // as pixel coordinates, which fits a device pixel ratio of 1.
    QImage foto(StammMaske* f, const QString& name) {
        f->resize(1000, 620);
        // Pending layout events from the resize are handled first, so that the search list is
        // arranged for the new size. The second round lets the effects of the arranging settle
        // before the picture is taken.
        QApplication::processEvents();
        f->SuchlisteAnordnen();
        QApplication::processEvents();
        const QImage bild = f->grab().toImage();
        EXPECT_TRUE(bild.save(QStringLiteral(TALDRIN_BINARY_DIR "/") + name));
        // An unset and an empty variable count the same; any other value, even 0, writes the copy.
        // Only the picture in the build folder is checked for success.
        if (!qEnvironmentVariableIsEmpty("TALDRIN_BILDER_AKTUALISIEREN"))
            bild.save(QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/") + name);
        return bild;
    }
    // More than a couple of colours inside the widget: it is drawn.
    static int farben(const QImage& bild, QWidget* fenster, QWidget* w) {
        // The widget may sit several levels deep, so its corner is mapped to the window that was
        // photographed.
        const QRect r(w->mapTo(fenster, QPoint(0, 0)), w->size());
        QSet<QRgb> f;
        // Every second pixel in both directions is enough to tell a drawn widget from a blank one:
        // a plain area yields one colour. QRect's bottom and right are the last row and column
        // inside, and the loops stop before them.
        for (int y = r.top(); y < r.bottom(); y += 2)
            for (int x = r.left(); x < r.right(); x += 2) f.insert(bild.pixel(x, y));
        return int(f.size());
    }
};

TEST_F(StammBild, Kontenfenster) {
    // The cash account's year: an opening balance, two months and a budget.
    {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("Kontenwerte"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(QStringLiteral("1000")));
        rs.SetzeWert(QStringLiteral("Buchungsjahr"), vb::Variant(int16_t(2024)));
        const std::pair<const char*, double> werte[] = {
            {"ABSoll", 1500}, {"Monat01Soll", 820.5}, {"Monat01Haben", 310}, {"Monat02Haben", 95.25}, {"Budget", 1200}};
        for (const auto& [feld, w] : werte) rs.SetzeWert(QString::fromLatin1(feld), vb::Variant(vb::Currency::ausDouble(w)));
        rs.Update();
    }
    StammMaske* f = oeffnen(1);
    const QImage allgemein = foto(f, QStringLiteral("stammdaten_konten.png"));
    EXPECT_GT(farben(allgemein, f, f->TDBGrid1), 3);
    EXPECT_GT(farben(allgemein, f, f->Leistenfenster), 3);
    // The year values are on the second tab, index 1, so it has to be in front before the next
    // picture.
    f->TabOne1->setTab(1);
    const QImage jahr = foto(f, QStringLiteral("stammdaten_konten_jahreswerte.png"));
    // The year buttons carry their pictures.
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(f->Command1[size_t(i)]->PictureNormal().isNull());
        EXPECT_GT(farben(jahr, f, f->Command1[size_t(i)]), 3);
    }
    // The ampersand marks the shortcut key and is part of the caption text. The year is that of
    // the values row added above.
    EXPECT_EQ(f->TabOne1->TabCaption(1), QStringLiteral("&2-Jahreswerte 2024"));
    // The month table shows the year of the account on screen.
    EXPECT_EQ(f->TDBGrid2[0]->Zelltext(0, 1), QStringLiteral("820,50"));
    EXPECT_EQ(f->TDBGrid2[0]->Zelltext(13, 3), QStringLiteral("Budgetrest"));
    EXPECT_GT(farben(jahr, f, f->TDBGrid2[0]), 3);
}

TEST_F(StammBild, VorlagenfensterMitUStKontoInDerZeileDesProzentsatzes) {
    StammMaske* f = oeffnen(3);
    const QImage bild = foto(f, QStringLiteral("stammdaten_vorlagen.png"));
    const QRect konto(f->KontoUSt->mapTo(f, QPoint(0, 0)), f->KontoUSt->size());
    const QRect satz(f->UStProzentsatz->mapTo(f, QPoint(0, 0)), f->UStProzentsatz->size());
    EXPECT_TRUE(f->KontoUSt->isVisible());
    // Sharing a row means centres at most 3 pixels apart, which allows for fields of different
    // height; the next check puts the account to the left of the rate.
    EXPECT_LT(std::abs(konto.center().y() - satz.center().y()), 4);
    EXPECT_LT(konto.right(), satz.left());
    EXPECT_EQ(f->KontoUSt->Text(), QStringLiteral("1576 Vorsteuer 19 %"));
    EXPECT_GT(farben(bild, f, f->KontoUSt), 2);
}

TEST_F(StammBild, Kundenfenster) {
    StammMaske* f = oeffnen(2001);
    const QImage bild = foto(f, QStringLiteral("stammdaten_kunden.png"));
    EXPECT_GT(farben(bild, f, f->TDBGrid1), 3);
    EXPECT_FALSE(f->Command1[6]->PictureNormal().isNull());
    EXPECT_EQ(f->SSDBData1->angezeigteBeschriftung(), QStringLiteral("Teehaus Brandt"));
}

// The turnover fields are shown, not typed, yet as tall as the input fields
// beside and above them; "Letzter Umsatz am" shares its row with a check box.
TEST_F(StammBild, UmsatzfelderSoHochWieDieEingabefelder) {
    sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname, Text, Netto, Brutto, Umsatz) VALUES (1, 'Schraube', "
                       "'Schraube M4', 1, 1.19, 250)"));
    // One window kind with the info fields to measure and the input field that gives the expected
    // height.
    struct Fall {
        int16_t art;
        const char* bild;
        std::vector<std::pair<int, const char*>> infos;  // Umsatzinfo index and its label
        std::function<QWidget*(StammMaske*)> eingabe;    // an input field of the same column
    };
    // The customer picture has the same file name as in the Kundenfenster test, so whichever of
    // the two runs last leaves its picture.
    const Fall faelle[] = {
        {2001, "stammdaten_kunden.png", {{0, "Bisheriger Umsatz"}, {1, "Letzter Umsatz am"}},
         [](StammMaske* f) { return f->TDBText1[25]; }},
        {2002, "stammdaten_artikel.png",
         {{2, "Bisheriger Umsatz"}, {3, "Letzter Umsatz am"}, {4, "USt%"}, {5, "Rechenart"}},
         [](StammMaske* f) { return f->TDBNumber1[17]; }},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.bild);
        StammMaske* f = oeffnen(fall.art);
        const QImage bild = foto(f, QString::fromUtf8(fall.bild));
        QWidget* eingabe = fall.eingabe(f);
        // A hidden widget need not have been laid out, so its height would prove nothing; the same
        // holds for the info field below.
        ASSERT_TRUE(eingabe->isVisible());
        for (const auto& [i, name] : fall.infos) {
            SCOPED_TRACE(name);
            Infofeld* info = f->Umsatzinfo[size_t(i)];
            ASSERT_TRUE(info->isVisible());
            EXPECT_EQ(f->Beschriftung(info), QString::fromUtf8(name));
            EXPECT_EQ(info->height(), eingabe->height());
            // The frame is drawn over the whole height: its top and bottom
            // lines differ from the page under the field.
            const QRect r(info->mapTo(f, QPoint(0, 0)), info->size());
            // The reference pixel lies two rows below the field's last row, in the same column. If
            // the frame ended higher up, the last row would have the page's colour and the
            // comparison would fail.
            const QRgb seite = bild.pixel(r.center().x(), r.bottom() + 2);
            EXPECT_NE(bild.pixel(r.center().x(), r.bottom()), seite);
        }
    }
}

}  // namespace
