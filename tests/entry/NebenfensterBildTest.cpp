/*
 * Opens the options, open item and history windows with sample data and saves a picture of each,
 * the options window once per page. The pictures are not compared with anything; only the two
 * option pages are checked, by ganzSichtbar, for controls that stick out. The journal rows are
 * inserted before the windows that show them are filled.
 */
#include <QDir>
#include "common/Bildordner.h"
#include <QListWidget>

#include "NebenfensterUmgebung.h"
#include "app/Programmoptionen.h"
#include "core/Waehrung.h"
#include "entry/BuchungsHistorie.h"
#include "entry/BuchungsOptionen.h"
#include "entry/OPEGFenster.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"

namespace {

const QString Ziel = Bildordner();

// Every control of the page lies wholly inside it: nothing is cut off.
void ganzSichtbar(QWidget* seite) {
    // Only direct children are measured, because geometry() is relative to the parent and would
    // not fit the rectangle of the page for anything nested deeper.
    const QRect rahmen = seite->rect();
    for (QWidget* w : seite->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(seite) || w->parentWidget() != seite) continue;
        EXPECT_TRUE(rahmen.contains(w->geometry())) << w->objectName().toStdString();
    }
}

TEST_F(NebenfensterTest, SeitenfensterImBild) {
    // Saving a picture does not create folders, so the folder has to exist first.
    QDir().mkpath(Ziel);
    ProgrammoptionenLesen(1080);
    int16_t form = 0;
    MaskenlayoutVorgeben(form);
    {
        BuchungsOptionen d;
        modal(d, [&] {
            d.resize(1100, 620);
            // Lets the new size reach the layouts before the positions are measured.
            QApplication::processEvents();
            ganzSichtbar(d.SSTab1->Seite(0));
            for (auto* k : d.Kopierfeld) EXPECT_TRUE(k->isVisible());
            d.grab().save(Ziel + QStringLiteral("/buchungsoptionen.png"));
            // The second page is brought to the front before it is measured, so that its controls
            // are laid out at the current size.
            d.SSTab1->setTab(1);
            d.List1[0]->setCurrentRow(10);
            QApplication::processEvents();
            ganzSichtbar(d.SSTab1->Seite(1));
            d.grab().save(Ziel + QStringLiteral("/buchungsoptionen-maske.png"));
        });
    }
    db().SqliteAusfuehren(
        "INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto, UStIdNr) VALUES "
        "(1, 45300, '1000', '4400', 0, 10000, 10000, 'DE123456789')");
    {
        dao::Recordset rs = journal();
        // The window works on the current row of the recordset it is given, so it is placed on the
        // booking first.
        rs.Seek("=", vb::Variant(int32_t(1)));
        OPEGFenster f;
        f.Daten(rs, QFont(), -1);
        modal(f, [&] {
            f.resize(620, 360);
            QApplication::processEvents();
            f.grab().save(Ziel + QStringLiteral("/op-angaben.png"));
        });
    }
    // Two states of the same booking, LfdNr 1, with different text, amount and change date, so the
    // history has something to show.
    db().SqliteAusfuehren(
        "INSERT INTO JournalHistorie (LfdNrHistorie, LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, "
        "Gegenkonto, EA, Brutto, Netto, Änderungsdatum) VALUES (1, 1, 45300, '0001', 'Miete Januar', '1000', '4400', "
        "0, "
        "10000000, 10000000, 45301), (2, 1, 45300, '0001', 'Miete Jan.', '1000', '4400', 0, 12000000, 12000000, "
        "45302)");
    // The decimals and number formats are set before the window is filled.
    m.HauptwährungNachkomma = 2;
    ZahlenformateSetzen();
    {
        BuchungsHistorie f;
        f.Daten(1, QFont());
        f.resize(1000, 300);
        modal(f, [&] {
            QApplication::processEvents();
            f.grab().save(Ziel + QStringLiteral("/buchungshistorie.png"));
        });
    }
}

}  // namespace
