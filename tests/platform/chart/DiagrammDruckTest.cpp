// The chart's picture on its way into a print: a card project with an image
// variable, printed to PDF, holds it at the picture's own resolution.
#include <gtest/gtest.h>

#include "DiagrammTesthilfe.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/Projekt.h"
#include "platform/report/Wert.h"

using namespace report;
using druckhilfen::U;

namespace {

class DiagrammDruck : public druckhilfen::Druckjob {};

TEST_F(DiagrammDruck, BildAlsBildvariableLandetImPdf) {
    ui::Diagramm d;
    d.resize(800, 500);
    diagrammtest::fuellen(d, diagrammtest::Tabelle{});
    const QImage bild = d.Bild();
    // Twice 800 x 500. The width and height expected from the PDF at the end rest on this size,
    // hence ASSERT.
    ASSERT_EQ(bild.size(), QSize(1600, 1000));

    ProjektBauer b(Projektart::Karteikarte);
    b.text(U("Titel"), {20, 15, 170, 10}, {U("\"Umsatz nach Quartalen\"")});
    // The name must equal the one given to BildvariableDefinieren() below, which ties this frame
    // to the picture. 160 x 100 has the proportions of 1600 x 1000.
    b.bildvariable(U("Grafik"), {20, 30, 160, 100}, U("GrafikAllgemein.Grafik"));
    const QString projekt = dir.filePath(U("Grafik.CRD"));
    QString fehler;
    ASSERT_TRUE(ProjektSchreiben(projekt, b.roh(), fehler)) << fehler.toStdString();
    const QString pdf = dir.filePath(U("grafik.pdf"));
    const int32_t handle = BildHandleAnlegen(bild);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(BildvariableDefinieren(job, U("GrafikAllgemein.Grafik"), handle, TypBild), 0);
    // Released before the print begins, so from here on the variable has to hold the picture by
    // itself; the checks on the PDF depend on that.
    BildHandleFreigeben(handle);
    ASSERT_EQ(DruckBeginnen(job, 3, projekt, 0x800, 0, nullptr, U("Reportausgabe")), 0) << LetzterFehler(job).toStdString();
    druckhilfen::pdfZiel(job, pdf);
    ASSERT_EQ(Drucken(job), 0) << LetzterFehler(job).toStdString();
    ASSERT_EQ(DruckBeenden(job), 0) << LetzterFehler(job).toStdString();

    EXPECT_TRUE(druckhilfen::pdfSeiten(pdf).value(0).contains(U("Umsatz nach Quartalen")));
    // "page num type width height ...": two heading lines, then the picture.
    const QStringList zeilen = druckhilfen::werkzeug(U("pdfimages"), {U("-list"), pdf}).split(u'\n', Qt::SkipEmptyParts);
    // Exactly three lines means a single image in the PDF; a picture split into strips or stored
    // twice would give more.
    ASSERT_EQ(zeilen.size(), 3) << zeilen.join(u'\n').toStdString();
    // The columns are padded with blanks; without dropping empty parts the indices 2 to 4 would
    // shift.
    const QStringList teile = zeilen[2].split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(teile.size(), 5);
    EXPECT_EQ(teile[2], U("image"));
    EXPECT_EQ(teile[3], U("1600"));
    EXPECT_EQ(teile[4], U("1000"));
}

}  // namespace
