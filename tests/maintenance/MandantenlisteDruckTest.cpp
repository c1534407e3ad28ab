// The client list's print end to end: the real chooser (its dialog answered
// by script), the real output and engine, the shipped "Mandant" project,
// the PDF read back with pdftotext.
#include <QLineEdit>
#include <QListWidget>

#include "WartungUmgebung.h"
#include "common/Druckprobe.h"
#include "framework/GridAllgemein.h"
#include "maintenance/MandantWechselForm.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/Grid.h"

namespace {

class MandantenlisteDruck : public WartungTest {
protected:
    QTemporaryDir ausgabe;
    std::optional<Reportzustand> reportzustand;

    void SetUp() override {
        WartungTest::SetUp();
        ASSERT_TRUE(GelieferteProjekteKopieren(programmordner.path(), {QStringLiteral("Mandant*.LST")},
                                               QStringLiteral("Mandant1.LST")));
        reportzustand.emplace();
        mandanten({{1, "Bäckerei Kunz"}, {2, "Autohaus Berg"}, {7, "Blumen Adam"}, {12, "Zeitung Ost"}});
    }
    void TearDown() override {
        reportzustand.reset();
        WartungTest::TearDown();
    }
};

TEST_F(MandantenlisteDruck, JederMandantInDerReihenfolgeDesGrids) {
    MandantWechselForm f;
    f.ActArt = 0;
    f.show();
    QApplication::processEvents();
    f.TDBGrid1_HeadClick(1);  // by search name
    QStringList liste;
    const QString pdf = ausgabe.filePath(QStringLiteral("mandanten.pdf"));
    DruckLLZeigen = [&](DruckLL& d) {
        for (int i = 0; i < d.List1->count(); ++i) liste << d.List1->item(i)->text();
        d.ArtSetzen(3);
        d.DateiArtSetzen(0);
        d.Exportdatei->setText(pdf);
        d.commask_Click(1);
    };
    f.Command1_Click(2);
    for (const auto& m : schirm->meldungen) ADD_FAILURE() << m.text.toStdString();
    // The list projects of the category only, not the client's card.
    EXPECT_EQ(liste, QStringList{QStringLiteral("Mandant1.LST : Mandantenliste (Standard)")});
    // The project names only what the grid's columns give.
    EXPECT_EQ(report::UnbekannteNamen(ReportJob), QStringList());
    const QStringList seiten = druckhilfen::pdfSeiten(pdf);
    ASSERT_EQ(seiten.size(), 1);
    const QString& s = seiten[0];
    EXPECT_TRUE(s.contains(QStringLiteral("Mandantenliste"))) << s.toStdString();
    const char* const erwartet[][2] = {{"2", "Autohaus Berg"}, {"1", "Bäckerei Kunz"}, {"7", "Blumen Adam"}, {"12", "Zeitung Ost"}};
    qsizetype vorher = -1;
    for (const auto& z : erwartet) {
        const QString zeile = QString::fromUtf8(z[0]) + u' ' + QString::fromUtf8(z[1]) + QStringLiteral(" 2024 EUR");
        EXPECT_EQ(zeilenMit(s, QString::fromUtf8(z[0]) + u' '), QStringList{zeile}) << s.toStdString();
        const qsizetype p = s.indexOf(QString::fromUtf8(z[1]));
        EXPECT_GT(p, vorher) << z[1];
        vorher = p;
    }
    EXPECT_TRUE(f.isVisible());
}

}  // namespace
