// The account, template, customer and article lists opened without a saved layout: every
// heading and the names and texts of the rows readable in full (all
// columns were 1200 twips wide, "Bank Gir..." and "Bezeichn...").
#include <QFontMetrics>

#include "ListenfensterUmgebung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"

namespace {

using Listenspalten = ListenfensterTest;

TEST_F(Listenspalten, ListenOhneLayoutZeigenIhreTexteGanz) {
    db().Execute(U("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart, AutomatikUST, USTProzent) "
                   "VALUES ('3200', 'Wareneingang Zubehör und Verpackung 19 %', 'A', '1576', 19)"),
                 dao::dbFailOnError);
    db().Execute(U("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Ausgangskonto, Gegenkonto, UStKonto, UStProzent, Brutto) "
                   "VALUES (77, 'Miete Ladenlokal Hauptstraße monatlich', '1200', '4210', '1576', 19, 952)"),
                 dao::dbFailOnError);
    db().Execute(U("INSERT INTO Kunden (Nr, Suchname, Adresse4) VALUES (9, 'Café Lindenblüte Weidner', 'Am Marktplatz 3')"),
                 dao::dbFailOnError);
    db().Execute(U("INSERT INTO Artikel (Nr, Suchname, Text) VALUES (9, 'Grüner Sencha', 'Darjeeling First Flush, lose')"),
                 dao::dbFailOnError);
    // the accounts, the templates, the customers, the articles
    for (int16_t art : {int16_t(401), int16_t(402), int16_t(3100), int16_t(3200)}) {
        SCOPED_TRACE(art);
        StammTabellen* f = oeffnen(art);
        ui::TDBGrid* g = f->TDBGrid1;
        ASSERT_GT(g->Zeilenzahl(), 0);
        const QFontMetrics fm(g->font());
        for (int s = 0; s < g->Columns().Count(); ++s) {
            const ui::Column& c = g->Columns(s);
            if (!c.Visible()) continue;
            const int breite = ui::TwipsZuPixelX(c.Width());
            EXPECT_GE(breite, fm.horizontalAdvance(c.Caption()) + 6) << c.Caption().toStdString();
            for (long z = 0; z < g->Zeilenzahl(); ++z) {
                const QString text = g->Zelltext(z, s);
                EXPECT_GE(breite, fm.horizontalAdvance(text) + 6) << c.Caption().toStdString() << ": " << text.toStdString();
            }
        }
        schliessen(f);
    }
}

}  // namespace
