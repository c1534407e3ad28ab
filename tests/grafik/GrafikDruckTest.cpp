/*
 * Prints a chart from its open window into a PDF file and reads that file back. The fixture opens
 * a report job and copies the report project to the program directory. The test replaces the
 * report chooser with a function that fills in ReportEinstellung, triggers the print command, and
 * then checks the text and the embedded image.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QRegularExpression>
#include <QTest>

#include "GrafikUmgebung.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "reports/Grafik1.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportVariablen.h"

namespace {

// One value chart printed with the shipped project "Grafik1.CRD" through
// the real output into a PDF file, read back by pdftotext and pdfimages.
class GrafikPdf : public GrafikTest {
protected:
    int32_t job = 0;
    QTemporaryDir ausgabe;
    void SetUp() override {
        GrafikTest::SetUp();
        job = report::JobOeffnen(0);
        ReportJob = job;
        // Empties the dialog hooks for the test; TearDown puts back those of the machine.
        ReportDialogeAktuell() = {};
        const QString projekt = QStringLiteral(TALDRIN_BINARY_DIR "/app/Grafik1.CRD");
        // QFile::copy does not overwrite, so this also fails if the project is already there.
        ASSERT_TRUE(QFile::copy(projekt, Programmverzeichnis + U("Grafik1.CRD")));
        db().SqliteAusfuehren("UPDATE Mandant SET Suchname = 'Bäckerei Lindner'");
    }
    void TearDown() override {
        ReportDialogeAktuell() = ReportDialogeDerMaschine();
        // The global is cleared before the job is closed, so it does not name a closed job in
        // between.
        ReportJob = 0;
        report::JobSchliessen(job);
        GrafikTest::TearDown();
    }
};

TEST_F(GrafikPdf, EinDiagrammMitMandantUndDatum) {
    AusgabeReportDatum = QDate(2024, 12, 31);
    // Connects the window to the real output function, so that the command below produces a file.
    GrafikdiensteAktuell().ReportAusgeben = ::ReportAusgeben;
    GrafikdiensteAktuell().ReportAuswahl = [&](const QString& kategorie, bool& abbruch, const QFont&) {
        EXPECT_EQ(kategorie, U("Grafik"));
        abbruch = false;
        ReportEinstellung.Reportdatei = Programmverzeichnis + U("Grafik1.CRD");
        ReportEinstellung.ProjektTyp = projekttyp::Karte;
        ReportEinstellung.Ausgabeziel = ausgabeziel::Datei;
        ReportEinstellung.ExportFormat = U("PDF");
        ReportEinstellung.ExportDatei = U("Grafik.pdf");
        // The path is handed over with backslashes and a closing separator, and the file name is
        // given separately.
        ReportEinstellung.ExportPfad = QString(ausgabe.path() + u'/').replace(u'/', u'\\');
        ReportEinstellung.Wiederholen = false;
    };
    ui::TabellenArray t(0, 2, 0, 3);
    const char* reihen[] = {"Soll", "Haben", "Budget"};
    for (long c = 1; c <= 3; ++c) t.SetValue(0, c, vb::Variant(U(reihen[c - 1])));
    for (long r = 1; r <= 2; ++r) {
        // The labels become Jahr 2023 and Jahr 2024.
        t.SetValue(r, 0, vb::Variant(QStringLiteral("Jahr %1").arg(2022 + r)));
        for (long c = 1; c <= 3; ++c) t.SetValue(r, c, vb::Variant(double(r * 1000 + c * 100)));
    }
    QMdiArea bereich;
    bereich.resize(1000, 700);
    bereich.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bereich));
    auto* f = new Grafik1;
    f->Daten(t, U("Test"), false, QString(), U("Konto 8400 Erlöse"));
    f->Zeigen(&bereich);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->Aufgebaut);
    // Size and pixel ratio are noted before printing and after the events have run, when the chart
    // has its final layout.
    const QSize groesse = f->VtChart1->size();
    const qreal faktor = f->VtChart1->Bild().devicePixelRatio();
    f->Befehl(U("Drucken"));
    // Any message shown while printing fails the test with its text.
    for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();

    const QString pdf = ausgabe.filePath(U("Grafik.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = druckhilfen::pdfSeiten(pdf).join(u'\f');
    EXPECT_TRUE(text.contains(U("Bäckerei Lindner"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("31.12.2024"))) << text.toStdString();
    // one image, as large as the chart at the picture's pixel ratio
    const QStringList zeilen = druckhilfen::werkzeug(U("pdfimages"), {U("-list"), pdf}).split(u'\n', Qt::SkipEmptyParts);
    QStringList bilder;
    // pdfimages prints two heading lines first, hence mid(2). The third column is the type, so
    // masks are not counted; the fourth and fifth are width and height. simplified() reduces the
    // padding to single blanks so that section can split the columns.
    for (const QString& z : zeilen.mid(2))
        if (z.simplified().section(u' ', 2, 2) == U("image")) bilder << z.simplified();
    ASSERT_EQ(bilder.size(), 1) << zeilen.join(u'\n').toStdString();
    // A chart 600 wide at ratio 2 must be embedded 1200 pixels wide.
    EXPECT_EQ(bilder[0].section(u' ', 3, 3).toInt(), qRound(groesse.width() * faktor)) << bilder[0].toStdString();
    EXPECT_EQ(bilder[0].section(u' ', 4, 4).toInt(), qRound(groesse.height() * faktor)) << bilder[0].toStdString();
    f->Entladen();
}

}  // namespace
