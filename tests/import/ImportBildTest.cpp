// Pictures of the import window's two tabs, with a read statement whose
// faulty rows show in the error colour.

#include <QImage>
#include <QSet>
#include <QStyle>

#include <QLabel>

#include "ImportUmgebung.h"
#include "common/Bildordner.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"

TEST_F(ImportTest, BilderDerBeidenSeiten) {
    EinstellungSchreiben("KontoauszugWortliste", "4400=Miete=Mieteinnahme\r4900,1576=Strom=\r", true);
    auszug = {
        {"01.03.2024", "", "4400", "", "Miete Müller GmbH", "", "850,00"},
        {"04.03.2024", "", "4900", "1576", "Stadtwerke Strom", "119,00", ""},
        {"07.03.2024", "", "", "", "Kartenzahlung Tankstelle", "60,00", ""},
        {"12.03.2023", "", "4900", "", "Gebühr Vorjahr", "4,90", ""},
    };
    Importfenster& f = oeffnen();
    f.Zustand.Bericht.gelesen = 4;
    f.Lesebericht->setText(f.Zustand.Bericht.Zeile());
    const char* namen[2] = {"kontoauszugimport-allgemein.png", "kontoauszugimport-optionen.png"};
    for (int seite = 0; seite < 2; ++seite) {
        f.C1Tab1->setTab(seite);
        QApplication::processEvents();
        const QImage bild = f.grab().toImage();
        ASSERT_FALSE(bild.isNull());
        EXPECT_TRUE(bild.save(Bildordner() + u'/' + QString::fromUtf8(namen[seite])));
        // The page is drawn: more than a few colours over the tab control.
        const QRect r(f.C1Tab1->mapTo(&f, QPoint(0, 0)), f.C1Tab1->size());
        QSet<QRgb> farben;
        for (int y = r.top(); y < r.bottom(); y += 2)
            for (int x = r.left(); x < r.right(); x += 2) farben.insert(bild.pixel(x, y));
        EXPECT_GT(farben.size(), 3) << namen[seite];
    }
    EXPECT_EQ(f.Lesebericht->text(), "4 Zeilen gelesen");
}

// The booking table in two column groups, the booking columns beside the
// statement's own; at two window sizes the parts follow: the booking table
// and the search words keep the window's font, the account lists are no
// wider than the table, the option boxes are drawn at half their height.
TEST_F(ImportTest, SpaltengruppenUndGroessen) {
    auszug = {
        {"01.03.2024", "", "4400", "", "Miete Müller GmbH", "", "850,00", "DE12 3456 7890 1234 5678 90"},
        {"04.03.2024", "", "4900", "1576", "Stadtwerke Strom", "119,00", "", "DE98 7654 3210 9876 5432 10"},
    };
    Importfenster& f = oeffnen();
    ui::TDBGrid& g = *f.TDBGrid1;
    ASSERT_EQ(g.Splits().Count(), 2);
    EXPECT_EQ(g.Splits()(0).Caption, "Buchungsangaben für Taldrin");
    EXPECT_EQ(g.Splits()(1).Caption, "Kontoauszug-Angaben");
    for (int c = 0; c < g.Columns().Count(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(g.Splits()(0).ColumnVisible(c), c < ErsteAuszugsspalte);
        EXPECT_EQ(g.Splits()(1).ColumnVisible(c), c >= ErsteAuszugsspalte);
    }
    const struct {
        QSize groesse;
        const char* bild;
    } groessen[] = {{{900, 640}, "kontoauszugimport-klein.png"}, {{1500, 1000}, "kontoauszugimport-gross.png"}};
    double breiteVorher = 0;
    for (const auto& [groesse, name] : groessen) {
        SCOPED_TRACE(name);
        f.C1Tab1->setTab(1);
        f.resize(groesse);
        QApplication::processEvents();
        EXPECT_EQ(g.font(), f.font());
        EXPECT_EQ(f.TDBGrid2->font(), f.font());
        for (ui::TDBDropDown* d : f.TDBDropDown) EXPECT_LE(d->Breite(), 0.95 * ui::PixelZuTwipsX(g.width()) + 1);
        const int eigen = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        for (ui::Kontrollkaestchen* k : f.Mh3dCheck1)
            EXPECT_EQ(k->KaestchenGroesse(), std::max(eigen, k->height() / 2)) << k->objectName().toStdString();
        // Both groups are drawn with their captions, side by side.
        const QImage bild = f.grab().toImage();
        EXPECT_TRUE(bild.save(Bildordner() + u'/' + QString::fromUtf8(name)));
        const QList<QLabel*> titel = g.findChildren<QLabel*>();
        int gezeigt = 0;
        for (QLabel* l : titel)
            if (l->isVisible() && (l->text() == "Buchungsangaben für Taldrin" || l->text() == "Kontoauszug-Angaben")) ++gezeigt;
        EXPECT_EQ(gezeigt, 2);
        EXPECT_GT(g.width(), breiteVorher);
        breiteVorher = g.width();
    }
}
