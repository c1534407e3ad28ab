// Layout on the display lists themselves: groups with their sums, the marker
// row of continuous account sheets, option 107 and 79, HTML that loads
// nothing, and a page drawn as the preview will draw it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "Druckhilfen.h"
#include "platform/report/Ausgabe.h"
#include "platform/report/Druckwerk.h"

using namespace report;
using namespace druckhilfen;

namespace {

// Target 2 keeps its pages here, where the preview will take them.
struct Ablage {
    // The pages of the last finished print run. They are copied in when the run ends, so they are
    // only worth reading after drucken has returned.
    std::vector<Seite> seiten;
    Ablage() {
        // Must be registered before the run starts. The lambda and the sink it makes keep a raw
        // pointer to this object, so the Ablage has to stay alive and in place until DruckBeenden
        // is through.
        AusgabefabrikSetzen(2, [this](const Ausgabeziel&, QString&) {
            struct Weiter : Seitenablage {
                Ablage* a;
                // The unqualified seiten is the member inherited from Seitenablage; a->seiten is
                // the copy that outlives this sink.
                bool beenden(QString&) override { a->seiten = seiten; return true; }
            };
            auto w = std::make_unique<Weiter>();
            w->a = this;
            return w;
        });
    }
    // Takes the factory out again, as its captured pointer would dangle once the test's local
    // Ablage is gone.
    ~Ablage() { AusgabefabrikSetzen(2, nullptr); }
    QStringList texte(size_t seite) const {
        QStringList t;
        // at() throws for a page that was not produced, so a test asking for a missing page fails
        // instead of reading past the vector.
        for (const Zeichenbefehl& b : seiten.at(seite).befehle)
            if (b.art == Zeichenbefehl::Art::Text) t << b.text;
        return t;
    }
    QStringList alleTexte() const {
        QStringList t;
        for (size_t s = 0; s < seiten.size(); ++s) t << texte(s);
        return t;
    }
};

// A list of accounts with one group per account number. @Summe01 runs through the whole list,
// while @Summe02 is reset with group 0 and so gives the total of one account. umbruch decides
// whether a change of account also starts a new page.
Projekt kontenprojekt(bool umbruch) {
    ProjektBauer b(Projektart::Liste);
    b.summe(U("@Summe01"), U("Betrag"));
    b.summe(U("@Summe02"), U("Betrag"), Ruecksetzung::Gruppe, 0);
    Tabelle& t = b.tabelle(U("Tabelle"), {20, 30, 170, 240}, {40, 90, 40});
    Gruppe g;
    g.schluessel = U("[Konten.KontoNr]");
    g.seitenumbruch = umbruch;
    g.kopf.push_back(ProjektBauer::zeile(U("GK"), {U("\"Konto \" & [Konten.KontoNr]")}));
    // This blue is also what the drawing test counts: red 32, green 64 and blue 192 fall within
    // its limits for blue pixels.
    g.kopf.back().hintergrund = QColor(0x20, 0x40, 0xc0);
    g.fuss.push_back(ProjektBauer::zeile(U("GF"), {U("\"Summe Konto \" & [Konten.KontoNr] & \": \" & Format(@Summe02, \"#,##0.00\")")}));
    // The footer has a single cell, stretched over all three columns.
    g.fuss.back().zellen[0].spalten = 3;
    t.gruppen.push_back(g);
    // The conditions of this row and the next exclude each other, so a record prints either as a
    // booking or as the marker "keine Buchungen".
    t.datenzeilen.push_back(ProjektBauer::zeile(U("Daten"), {U("Journal.Text"), U("Format(Betrag, \"0.00\")"),
                                                             U("\"lfd \" & Format(@Summe01, \"0.00\")")},
                                                {}, U("Nicht Kontoblatt.Leerzeile")));
    t.datenzeilen.push_back(ProjektBauer::zeile(U("Leer"), {U("\"keine Buchungen\"")}, {}, U("Kontoblatt.Leerzeile")));
    t.endzeilen.push_back(ProjektBauer::zeile(U("Ende"), {U("\"Gesamt \" & Format(@Summe01, \"#,##0.00\")")}));
    return b.roh();
}

struct Buchung {
    const char* konto;
    const char* text;
    const char* betrag;
    bool leer;
};

// Records of one account must stand together, since a change of number ends the group. The
// accounts add up to 6, 0 and 30, in total 36; 1200 has only its marker record.
const Buchung buchungen[] = {
    {"1000", "a", "1", false}, {"1000", "b", "2", false}, {"1000", "c", "3", false},
    {"1200", "", "0", true},   {"1300", "d", "10", false}, {"1300", "e", "20", false},
};

class Layout : public Druckjob {
protected:

    // Writes the project to a file, prints the bookings from it to target 2 and ends the job. A
    // failed ASSERT here leaves only this helper, and the calling test carries on.
    void drucken(const Projekt& p) {
        const QString datei = dir.filePath(U("Konten.LST"));
        QString f;
        ASSERT_TRUE(ProjektSchreiben(datei, p, f));
        ASSERT_EQ(DruckBeginnen(job, 2, datei, 0x800, 0, nullptr, U("Reportausgabe")), 0) << LetzterFehler(job).toStdString();
        DruckoptionSetzen(job, DruckoptionZiel, 2);
        ASSERT_EQ(Drucken(job), 0);
        for (const Buchung& b : buchungen) {
            FeldDefinieren(job, U("Konten.KontoNr"), U(b.konto), TypText);
            FeldDefinieren(job, U("Journal.Text"), U(b.text), TypText);
            FeldDefinieren(job, U("Betrag"), U(b.betrag), TypZahl);
            FeldDefinieren(job, U("Kontoblatt.Leerzeile"), b.leer ? U("Wahr") : U("Falsch"), TypBoolesch);
            int32_t e = ZeileDrucken(job);
            // A full page means the record still has to be printed: Drucken begins the next page
            // and the same record, its fields still defined, is tried again. Any other non-zero
            // result fails below.
            while (e == DruckSeiteVoll) {
                ASSERT_EQ(Drucken(job), 0);
                e = ZeileDrucken(job);
            }
            ASSERT_EQ(e, 0) << LetzterFehler(job).toStdString();
        }
        // Closing the table may need room for the last footer and the end row, so it is repeated
        // while the page is reported full.
        while (TabelleAbschliessen(job) == DruckSeiteVoll) {}
        ASSERT_EQ(DruckBeenden(job), 0) << LetzterFehler(job).toStdString();
    }
};

}  // namespace

TEST_F(Layout, GruppenMitSummenUndLeerzeile) {
    Ablage a;
    drucken(kontenprojekt(false));
    ASSERT_EQ(a.seiten.size(), 1u);
    // By default the running sum in a row leaves out that row's own amount: bookings 1, 2 and 3
    // show 0, 1 and 3, and account 1300 continues with 6 and 16. Footers and the end row include
    // everything before them.
    const QStringList erwartet = {
        U("Konto 1000"), U("a"), U("1.00").replace(u'.', u','), U("lfd 0,00"), U("b"), U("2,00"), U("lfd 1,00"),
        U("c"), U("3,00"), U("lfd 3,00"), U("Summe Konto 1000: 6,00"),
        U("Konto 1200"), U("keine Buchungen"), U("Summe Konto 1200: 0,00"),
        U("Konto 1300"), U("d"), U("10,00"), U("lfd 6,00"), U("e"), U("20,00"), U("lfd 16,00"), U("Summe Konto 1300: 30,00"),
        U("Gesamt 36,00")};
    EXPECT_EQ(a.texte(0), erwartet);
    // Lines follow each other downwards, background under its cells.
    double y = 0;
    // Cells of one row may share their top edge, so equal values pass; the tolerance absorbs
    // rounding.
    for (const Zeichenbefehl& b : a.seiten[0].befehle) {
        EXPECT_GE(b.lage.top() + 1e-9, y);
        y = b.lage.top();
    }
}

// With the option on, the row's own amount is already counted: the first booking shows 1 instead
// of 0 and the last 36 instead of 16. The grand total stays the same.
TEST_F(Layout, SummenSofortZeigtDieZeileSchonMit) {
    OptionSetzen(job, OptionSummenSofort, 1);
    Ablage a;
    drucken(kontenprojekt(false));
    const QStringList t = a.texte(0);
    EXPECT_TRUE(t.contains(U("lfd 1,00")));
    EXPECT_TRUE(t.contains(U("lfd 36,00")));
    EXPECT_FALSE(t.contains(U("lfd 0,00")));
    EXPECT_TRUE(t.contains(U("Gesamt 36,00")));
}

TEST_F(Layout, GruppenwechselMitSeitenumbruch) {
    Ablage a;
    drucken(kontenprojekt(true));
    ASSERT_EQ(a.seiten.size(), 3u);
    // The footer belongs on the page of the account it closes, and the following page opens with
    // the next account's header.
    EXPECT_TRUE(a.texte(0).contains(U("Summe Konto 1000: 6,00")));
    EXPECT_FALSE(a.texte(0).contains(U("Konto 1200")));
    EXPECT_EQ(a.texte(1).value(0), U("Konto 1200"));
    EXPECT_TRUE(a.texte(1).contains(U("Summe Konto 1200: 0,00")));
    EXPECT_EQ(a.texte(2).value(0), U("Konto 1300"));
    EXPECT_TRUE(a.texte(2).contains(U("Gesamt 36,00")));
}

TEST_F(Layout, GenauerZeilenabstandBringtMehrZeilenAufDieSeite) {
    ProjektBauer b(Projektart::Liste);
    Tabelle& t = b.tabelle(U("Tabelle"), {20, 30, 170, 100}, {170});
    t.datenzeilen.push_back(ProjektBauer::zeile(U("Daten"), {U("Nr")}));
    const QString datei = dir.filePath(U("Zeilen.LST"));
    QString f;
    ASSERT_TRUE(ProjektSchreiben(datei, b.roh(), f));
    std::vector<int> jeSeite;
    for (int genau : {0, 1}) {
        OptionSetzen(job, OptionZeilenabstandGenau, genau);
        ASSERT_EQ(DruckBeginnen(job, 2, datei, 0x800, 0, nullptr, U("Reportausgabe")), 0);
        Drucken(job);
        int n = 0;
        // Rows 0 to n-1 were accepted when row n reports a full page, so n is the number of rows
        // that fit. The loop has no other exit.
        for (;; ++n) {
            FeldDefinieren(job, U("Nr"), QString::number(n), TypZahl);
            if (ZeileDrucken(job) == DruckSeiteVoll) break;
        }
        jeSeite.push_back(n);
        DruckBeenden(job);
    }
    EXPECT_GT(jeSeite[1], jeSeite[0]);
    EXPECT_GT(jeSeite[0], 15);
}

TEST_F(Layout, HtmlLaedtNichtsVonAussenUndDieSeiteZeichnetSich) {
    // Solid red occurs nowhere else in the project, so any red pixel on the drawn page would come
    // from this image.
    QImage rot(40, 40, QImage::Format_RGB32);
    rot.fill(Qt::red);
    const QString png = dir.filePath(U("rot.png"));
    ASSERT_TRUE(rot.save(png));
    Projekt p = kontenprojekt(false);
    ProjektBauer b;
    Objekt& html = b.text(U("Html"), {20, 5, 170, 20}, {U("\"<b>Kontenblatt</b> <img src='file://") + png + U("' width=40 height=40>\"")});
    html.absaetze[0].html = true;
    p.objekte.push_back(html);
    Ablage a;
    drucken(p);
    ASSERT_EQ(a.seiten.size(), 1u);
    // Drawn as the preview draws it: 100 dpi.
    QImage bild(827, 1169, QImage::Format_RGB32);
    // 3937 dots per metre are 100 dpi, at which an A4 page of 210 by 297 mm measures about 827 by
    // 1169 pixels.
    bild.setDotsPerMeterX(3937);
    bild.setDotsPerMeterY(3937);
    // A new QImage has undefined content, which would otherwise end up in the pixel counts.
    bild.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&bild);
        SeiteZeichnen(painter, a.seiten[0]);
    }
    int rote = 0, blaue = 0, dunkle = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x) {
            const QRgb c = bild.pixel(x, y);
            rote += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
            blaue += qBlue(c) > 150 && qRed(c) < 60 && qGreen(c) < 100;
            dunkle += qGray(c) < 80;
        }
    EXPECT_EQ(rote, 0) << "the image of the HTML was loaded";
    EXPECT_GT(blaue, 3 * 100);  // three group header backgrounds
    EXPECT_GT(dunkle, 500);     // text
    // The picture is written into the source tree only on request, so an ordinary test run leaves
    // the tree unchanged.
    if (qEnvironmentVariableIsSet("TALDRIN_BILD_SPEICHERN"))
        bild.save(U(TALDRIN_SOURCE_DIR "/docs/screens/report_kontenliste.png"));
}
