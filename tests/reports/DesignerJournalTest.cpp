// The shipped journal list changed in the report designer through its
// widgets, saved, and printed through the report output to a PDF.

#include <QDoubleSpinBox>
#include <QImageReader>
#include <QLineEdit>

#include "Reportmandant.h"
#include "Reportlauf.h"
#include "common/Druckprobe.h"
#include "platform/report/Designerhilfen.h"
#include "platform/report/Projektdateien.h"
#include "platform/report/Wert.h"
#include "platform/ui/MsgBox.h"
#include "reports/ReportVariablen.h"

using namespace report;
using namespace designerhilfen;

namespace {

class DesignerJournal : public Reportmandant {
protected:
    void SetUp() override {
        Reportmandant::SetUp();
        ASSERT_TRUE(GelieferteProjekteKopieren(dir.path(), {U("Journal1.LST")}, U("Journal1.LST")));
        projekt = dir.filePath(U("Journal1.LST"));
        // 25 bookings whose texts are longer than the twelve characters printed.
        db().SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25) "
            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
            "SELECT i, 45300 + i, 'B' || i, 'Saatgutlieferung Nummer ' || i, '1000', '4400', 0, i * 10000, i * 10000 FROM n");
    }
    QString projekt;
};

TEST_F(DesignerJournal, TextspalteGeaendertGespeichertUndGedruckt) {
    const QByteArray alt = lesen(projekt);
    Projekt soll;
    Projektfehler pf;
    ASSERT_TRUE(ProjektLesen(projekt, soll, pf)) << pf.detail.toStdString();
    const int tabelle = int(soll.tabellenobjekt() - soll.objekte.data());
    ui::AntwortSkript antworten;
    ASSERT_TRUE(bearbeiten(job, projekt, [&](Reportdesigner& w) {
        ASSERT_EQ(w.entwurf().projekt(), soll);
        objektKlicken(w, tabelle);
        // Column 3 holds the booking text: its heading, its data formula, its width.
        rasterzelleKlicken(w, 0, 2);
        eintippen(kind<Formelfeld>(w, "Zellformel"), U("\"Text kurz\""));
        rasterzelleKlicken(w, 2, 2);
        auto* zelle = kind<Formelfeld>(w, "Zellformel");
        ASSERT_EQ(zelle->text(), U("BuchungText"));
        eintippen(zelle, U("Links(BuchungText, 12)"));
        auto* breite = kind<QDoubleSpinBox>(w, "Spaltenbreite");
        ASSERT_NE(breite, nullptr);
        eintippen(breite->findChild<QLineEdit*>(), U("30"));
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Escape);
    }));
    EXPECT_TRUE(antworten.meldungen().empty()) << antworten.meldungen().front().prompt.toStdString();

    Tabelle& t = *soll.objekte[size_t(tabelle)].tabelle;
    t.kopfzeilen[0].zellen[2].formel = Formeltext("\"Text kurz\"");
    t.datenzeilen[0].zellen[2].formel = Formeltext("Links(BuchungText, 12)");
    t.spalten[2] = 30;
    Projekt ist;
    ASSERT_TRUE(ProjektLesen(projekt, ist, pf)) << pf.detail.toStdString();
    EXPECT_EQ(QString::fromUtf8(ProjektAlsJson(ist)), QString::fromUtf8(ProjektAlsJson(soll)));
    EXPECT_EQ(lesen(Vorgaengerdatei(projekt)), alt);
    QImageReader skizze(Skizzendatei(projekt));
    EXPECT_EQ(skizze.format(), "png");
    EXPECT_FALSE(skizze.read().isNull());

    reportlauf::exportEinstellen(U("PDF"), dir.path(), U("journal.pdf"));
    ReportVariablen v;
    VariableAnhaengen(v, U("Allgemeines.AusgabeWährungStellen"), vb::Variant(int16_t(2)), TypZahl);
    reportlauf::dateiAusgeben(projekt,
                              db().OpenRecordset(U("SELECT Belegdatum, Belegnummer, Buchungstext AS BuchungText, "
                                                   "Ausgangskonto AS SollKto, Gegenkonto AS HabenKto, Brutto AS Sollbetrag, "
                                                   "Netto AS Habenbetrag FROM Journal ORDER BY LfdNr"),
                                                 dao::dbOpenDynaset),
                              fenster.get(), v);
    for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
    const QStringList seiten = druckhilfen::pdfSeiten(dir.filePath(U("journal.pdf")));
    ASSERT_FALSE(seiten.isEmpty());
    const QString alles = seiten.join(u'\f');
    EXPECT_TRUE(seiten[0].contains(U("Text kurz"))) << seiten[0].toStdString();
    EXPECT_EQ(alles.count(U("Saatgutliefe")), 25) << alles.toStdString();
    EXPECT_FALSE(alles.contains(U("Saatgutlieferung")));
}

}  // namespace
