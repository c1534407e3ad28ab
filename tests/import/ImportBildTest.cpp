// Pictures of the import window's two tabs, with a read statement whose
// faulty rows show in the error colour.

#include <QImage>
#include <QSet>

#include <QLabel>

#include "ImportUmgebung.h"
#include "common/Bildordner.h"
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
