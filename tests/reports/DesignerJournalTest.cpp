// The shipped journal list changed in the report designer through its
// widgets, saved, and printed through the report output to a PDF.

#include <QDoubleSpinBox>
#include <QImageReader>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>

#include "Reportmandant.h"
#include "Reportlauf.h"
#include "common/Bildordner.h"
#include "common/Druckprobe.h"
#include "platform/report/Designerhilfen.h"
#include "platform/report/Projektdateien.h"
#include "platform/report/Wert.h"
#include "platform/ui/MsgBox.h"
#include "reports/ReportVariablen.h"

using namespace report;
using namespace designerhilfen;

namespace {

// Both designer tests work on a copy of the project in the test directory, so saving in the
// designer changes that copy.
class DesignerJournal : public Reportmandant {
protected:
    // The base set-up has to run first, because dir and db() are used right after it. The bookings
    // fall on serial days 45301 to 45325, which is 10 January to 3 February 2024.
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
    // Read before the designer opens: after saving, the predecessor file must hold exactly these
    // bytes.
    const QByteArray alt = lesen(projekt);
    Projekt soll;
    Projektfehler pf;
    ASSERT_TRUE(ProjektLesen(projekt, soll, pf)) << pf.detail.toStdString();
    // An index instead of the pointer, because it has to address the table in the designer's own
    // project and later in soll as well.
    const int tabelle = int(soll.tabellenobjekt() - soll.objekte.data());
    ui::AntwortSkript antworten;
    ASSERT_TRUE(bearbeiten(job, projekt, [&](Reportdesigner& w) {
        // The index taken from soll fits the designer only while both hold the same project. A
        // failed ASSERT in here leaves the callback, not the whole test.
        ASSERT_EQ(w.entwurf().projekt(), soll);
        objektKlicken(w, tabelle);
        // Column 3 holds the booking text: its heading, its data formula, its width.
        rasterzelleKlicken(w, 0, 2);
        // The inner quotes belong to the formula and make the heading a constant text.
        eintippen(kind<Formelfeld>(w, "Zellformel"), U("\"Text kurz\""));
        rasterzelleKlicken(w, 2, 2);
        auto* zelle = kind<Formelfeld>(w, "Zellformel");
        // Proves that grid row 2 is the data line before its formula is overwritten.
        ASSERT_EQ(zelle->text(), U("BuchungText"));
        eintippen(zelle, U("Links(BuchungText, 12)"));
        auto* breite = kind<QDoubleSpinBox>(w, "Spaltenbreite");
        ASSERT_NE(breite, nullptr);
        eintippen(breite->findChild<QLineEdit*>(), U("30"));
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Escape);
    }));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(antworten.meldungen().empty()) << antworten.meldungen().front().prompt.toStdString();

    // The same three edits made directly on the model. Since the whole project is compared
    // afterwards, a designer that changes anything else on saving fails too.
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
    // The aliases supply the field names the project uses: the column Buchungstext has to arrive
    // as BuchungText, or the new formula would not find its field.
    reportlauf::dateiAusgeben(projekt,
                              db().OpenRecordset(U("SELECT Belegdatum, Belegnummer, Buchungstext AS BuchungText, "
                                                   "Ausgangskonto AS SollKto, Gegenkonto AS HabenKto, Brutto AS Sollbetrag, "
                                                   "Netto AS Habenbetrag FROM Journal ORDER BY LfdNr"),
                                                 dao::dbOpenDynaset),
                              fenster.get(), v);
    for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
    const QStringList seiten = druckhilfen::pdfSeiten(dir.filePath(U("journal.pdf")));
    ASSERT_FALSE(seiten.isEmpty());
    // The form feed keeps a match from running across two pages.
    const QString alles = seiten.join(u'\f');
    EXPECT_TRUE(seiten[0].contains(U("Text kurz"))) << seiten[0].toStdString();
    // Twelve characters of "Saatgutlieferung" are "Saatgutliefe", once per booking. An uncut text
    // would contain them too, so the count proves the cut only together with the next check.
    EXPECT_EQ(alles.count(U("Saatgutliefe")), 25) << alles.toStdString();
    EXPECT_FALSE(alles.contains(U("Saatgutlieferung")));
}

// Share of pixels that differ by more than a little in any channel.
double abweichung(const QImage& a, const QImage& b) {
    // Different sizes count as wholly different. This also covers a reference that failed to load
    // and keeps the loops, which run over the size of x, inside y.
    if (a.size() != b.size()) return 1;
    // One common 32-bit format, so that each scan line can be read as an array of QRgb.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 anders = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            if (std::abs(qRed(p[c]) - qRed(q[c])) > 48 || std::abs(qGreen(p[c]) - qGreen(q[c])) > 48 ||
                std::abs(qBlue(p[c]) - qBlue(q[c])) > 48)
                ++anders;
    }
    return double(anders) / double(x.width() * x.height());
}

TEST_F(DesignerJournal, BildDesDesignersWieImReferenzbild) {
    FelderBeginnen(job);
    VariablenBeginnen(job);
    for (const char* f : {"Belegdatum", "Belegnummer", "BuchungText", "SollKto", "HabenKto", "Sollbetrag", "Habenbetrag"})
        FeldDefinieren(job, U(f), U(f), TypText);
    VariableDefinieren(job, U("Mandant.Suchname"), U("Mandant.Suchname"), TypText);
    VariableDefinieren(job, U("Allgemeines.AusgabeWährungStellen"), U("2"), TypZahl);
    ui::AntwortSkript antworten;
    ASSERT_TRUE(bearbeiten(job, projekt, [&](Reportdesigner& w) {
        // The size has to be that of the reference picture, otherwise abweichung returns 1.
        w.resize(1280, 800);
        const int tabelle = int(w.entwurf().projekt().tabellenobjekt() - w.entwurf().projekt().objekte.data());
        objektKlicken(w, tabelle);
        rasterzelleKlicken(w, 2, 2);
        // Lets pending layout and paint events run before positions are measured.
        QApplication::processEvents();
        // Every panel lies whole inside the window, the tool bar shows all its tools.
        for (const char* name : {"Werkzeuge", "Feldliste", "Seitenbereich", "Eigenschaftsreiter", "Formeldetail"}) {
            auto* p = kind<QWidget>(w, name);
            ASSERT_NE(p, nullptr);
            // The panels may be nested, so their origin is mapped into window coordinates first.
            const QRect r(p->mapTo(&w, QPoint(0, 0)), p->size());
            EXPECT_TRUE(w.rect().contains(r)) << name;
            EXPECT_GT(r.width(), 40) << name;
            // A panel whose minimum height is 14 needs just 14, one with 60 needs 20.
            EXPECT_GE(r.height(), std::min(20, p->minimumSizeHint().height())) << name;
        }
        auto* reiter = kind<QTabWidget>(w, "Eigenschaftsreiter");
        auto* seite = qobject_cast<QScrollArea*>(reiter->currentWidget());
        ASSERT_NE(seite, nullptr);
        EXPECT_FALSE(seite->horizontalScrollBar()->isVisible()) << "das Formular ist breiter als sein Reiter";
        auto* leiste = kind<QToolBar>(w, "Werkzeuge");
        // A tool bar that is too narrow hides the buttons that do not fit; separators are left
        // out.
        for (QAction* a : leiste->actions())
            if (!a->isSeparator()) EXPECT_TRUE(leiste->widgetForAction(a)->isVisible()) << a->text().toStdString();
        const QImage bild = w.grab().toImage();
        // Saved before the comparison, so the picture is there to look at when the comparison
        // fails.
        bild.save(Bildordner() + U("/report_designer.png"));
        const QImage referenz(U(TALDRIN_SOURCE_DIR "/docs/screens/report_designer.png"));
        EXPECT_FALSE(referenz.isNull()) << "Referenzbild fehlt";
        // At 1280 by 800 pixels this allows fewer than 10,240 differing ones.
        EXPECT_LT(abweichung(bild, referenz), 0.01);
        QTest::keyClick(&w, Qt::Key_Escape);
    }));
    EXPECT_TRUE(antworten.meldungen().empty());
}

}  // namespace
