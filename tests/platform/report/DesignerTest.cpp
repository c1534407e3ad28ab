/*
 * Works the report designer with mouse, keys and forms and checks the project in memory, the files
 * written and the messages shown. bearbeiten opens the designer on a file and hands the window to
 * a lambda; there the test acts and reads the state through w.entwurf(), saves with Ctrl+S and
 * closes with Esc, which asks first if there are unsaved changes. An AntwortSkript set up
 * beforehand answers message boxes and records them for the checks afterwards. Saved files are
 * read back and compared with an expected project, often neueListe() plus the changes made.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>

#include "Designerhilfen.h"
#include "common/Bildordner.h"
#include "platform/report/DesignerFormular.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/Projektdateien.h"
#include "platform/report/Vorschau.h"
#include "platform/report/VorschauSpeicher.h"
#include "platform/ui/MsgBox.h"

using namespace report;
using namespace designerhilfen;

namespace {

// Gives each test a job with names for its formulas: definieren leaves three fields and one
// variable on it, which the preview test counts. The definitions go onto the job, so they come
// after the base SetUp.
class Designer : public druckhilfen::Druckjob {
protected:
    void SetUp() override {
        Druckjob::SetUp();
        definieren(job);
    }
    QString datei(const char* name = "Neu.LST") const { return dir.filePath(U(name)); }
    bool nichtsGeschrieben(const QString& d) const {
        // A save can leave the file, its previous version and the sketch; a discarded edit must
        // leave none of the three.
        return !QFile::exists(d) && !QFile::exists(Vorgaengerdatei(d)) && !QFile::exists(Skizzendatei(d));
    }
    // The new list looked at in the designer and left by Esc without saving.
    void ansehen(const std::function<void(Reportdesigner&)>& f) {
        ui::AntwortSkript antworten;
        // Answers the closing question if f has changed something; without a change the answer
        // goes unused.
        antworten.msgBox(ui::vbNo);
        ASSERT_TRUE(bearbeiten(job, datei(), [&](Reportdesigner& w) {
            f(w);
            QTest::keyClick(&w, Qt::Key_Escape);
        }));
    }
    // Triggers a tool by its action's object name. The ASSERT leaves just this helper, so a
    // missing action fails the test but the caller goes on.
    void aktion(Reportdesigner& d, const char* name) {
        auto* a = d.findChild<QAction*>(QString::fromUtf8(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
};

// What a new list project is: a title, the page number and an empty table.
Projekt neueListe() {
    // Positions are x, y, width and height in mm. The title ends at 20 + 135 = 155, where the page
    // number starts, and both the page number and the table end at 195. The order of the calls
    // gives the indexes the tests use: 0 title, 1 page number, 2 table.
    ProjektBauer b(Projektart::Liste);
    Schrift titel;
    titel.groesse = 14;
    titel.fett = true;
    b.text(U("Titel"), {20, 15, 135, 8}, {"\"Titel\""}, titel);
    b.text(U("Seite"), {155, 15, 40, 6}, {"\"Seite \" & Text(Seite())"}, {}, Ausrichtung::Rechts);
    Tabelle& t = b.tabelle(U("Tabelle"), {20, 27, 175, 255}, {175});
    Schrift fett;
    fett.fett = true;
    t.kopfzeilen.push_back(ProjektBauer::zeile({}, {""}, fett));
    t.datenzeilen.push_back(ProjektBauer::zeile({}, {""}));
    return b.roh();
}

Projekt gelesen(const QString& datei) {
    Projekt p;
    Projektfehler f;
    EXPECT_TRUE(ProjektLesen(datei, p, f)) << f.detail.toStdString();
    return p;
}

}  // namespace

TEST_F(Designer, NeueListeMitMausTastenUndRueckgaengigGebautUndGespeichert) {
    const QString d = datei();
    ui::AntwortSkript antworten;
    const bool gezeigt = bearbeiten(job, d, [&](Reportdesigner& w) {
        ASSERT_EQ(w.entwurf().projekt(), neueListe());
        EXPECT_FALSE(w.entwurf().geaendert());
        // The title from the field list: typed text, then a double click.
        objektKlicken(w, 0);
        EXPECT_EQ(w.entwurf().auswahl(), std::vector<int>{0});
        auto* titel = kind<Formelfeld>(w, "Absatzformel");
        ASSERT_NE(titel, nullptr);
        titel->setFocus(Qt::MouseFocusReason);
        // The field is emptied first and then typed into; the text ends in "& ", and the double
        // click in the field list adds the name there to give "Journal " & Mandant.Name.
        titel->selectAll();
        QTest::keyClick(titel, Qt::Key_Delete);
        QTest::keyClicks(titel, U("\"Journal \" & "));
        feldDoppelklicken(w, U("Mandant.Name"));
        EXPECT_EQ(w.entwurf().projekt().objekte[0].absaetze[0].formel.text, U("\"Journal \" & Mandant.Name"));
        // The table's cells: a heading and a typed formula.
        objektKlicken(w, 2);
        // Grid rows run through the table's lines from the top: here 0 is the heading line and 1
        // the data line.
        rasterzelleKlicken(w, 0, 0);
        eintippen(kind<Formelfeld>(w, "Zellformel"), U("\"Text\""));
        rasterzelleKlicken(w, 1, 0);
        auto* zelle = kind<Formelfeld>(w, "Zellformel");
        eintippen(zelle, U("Links(Buchung.Text, 12)"));
        EXPECT_EQ(zelle->befund().art, Formelbefund::Art::Gut) << zelle->befund().detail.toStdString();
        // The page number dragged 10 mm to the left, then a key move and a key size.
        Entwurfsflaeche* f = w.flaeche();
        const QPoint von = f->objektRechteck(1).center().toPoint();
        // 10 mm become screen pixels through the scale, rounded to whole ones; the position must
        // still come out as exactly 155 - 10 = 145.
        const QPoint nach = von - QPoint(int(std::lround(10 * f->massstab())), 0);
        QTest::mousePress(f, Qt::LeftButton, {}, von);
        QTest::mouseMove(f, von - QPoint(5, 0));
        QTest::mouseMove(f, nach);
        QTest::mouseRelease(f, Qt::LeftButton, {}, nach);
        EXPECT_EQ(w.entwurf().projekt().objekte[1].lage, (Rechteck{145, 15, 40, 6}));
        // An arrow key moves by 1 mm (y 15 to 16), with Shift it sizes by 1 mm (width 40 to 41).
        QTest::keyClick(f, Qt::Key_Down);
        QTest::keyClick(f, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(w.entwurf().projekt().objekte[1].lage, (Rechteck{145, 16, 41, 6}));
        // Each key was one step, the drag one more.
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.entwurf().projekt().objekte[1].lage, (Rechteck{145, 16, 40, 6}));
        // The first undo took back the width; these two undo the key move and the drag, back to x
        // 155 and y 15. Three redos must reach the same end state.
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.entwurf().projekt().objekte[1].lage, (Rechteck{155, 15, 40, 6}));
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(w.entwurf().projekt().objekte[1].lage, (Rechteck{145, 16, 41, 6}));
        // The table's column narrowed by its right edge, one step.
        objektKlicken(w, 2);
        // With one column the table's right edge is also the column's edge. It is gripped 30
        // pixels below the top and pulled 25 mm to the left: 175 - 25 = 150 for the column, while
        // the table's own rectangle keeps its 175.
        const QRectF tab = f->objektRechteck(2);
        const QPoint kante(int(std::lround(tab.right())), int(tab.top() + 30));
        const QPoint links = kante - QPoint(int(std::lround(25 * f->massstab())), 0);
        QTest::mousePress(f, Qt::LeftButton, {}, kante);
        QTest::mouseMove(f, kante - QPoint(5, 0));
        QTest::mouseMove(f, links);
        QTest::mouseRelease(f, Qt::LeftButton, {}, links);
        EXPECT_EQ(w.entwurf().projekt().objekte[2].tabelle->spalten, std::vector<double>{150});
        EXPECT_EQ(w.entwurf().projekt().objekte[2].lage, (Rechteck{20, 27, 175, 255}));
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.entwurf().projekt().objekte[2].tabelle->spalten, std::vector<double>{175});
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(w.entwurf().geaendert());
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(w.entwurf().geaendert());
        QTest::keyClick(&w, Qt::Key_Escape);  // saved: no question
    });
    ASSERT_TRUE(gezeigt);
    // gtest evaluates the streamed text only when the check fails, and then the list is not empty,
    // so front() has an element to read.
    EXPECT_TRUE(antworten.meldungen().empty()) << antworten.meldungen().front().prompt.toStdString();

    Projekt soll = neueListe();
    soll.objekte[0].absaetze[0].formel = Formeltext("\"Journal \" & Mandant.Name");
    soll.objekte[1].lage = {145, 16, 41, 6};
    soll.objekte[2].tabelle->kopfzeilen[0].zellen[0].formel = Formeltext("\"Text\"");
    soll.objekte[2].tabelle->datenzeilen[0].zellen[0].formel = Formeltext("Links(Buchung.Text, 12)");
    soll.objekte[2].tabelle->spalten = {150};
    const Projekt ist = gelesen(d);
    EXPECT_EQ(QString::fromUtf8(ProjektAlsJson(ist)), QString::fromUtf8(ProjektAlsJson(soll)));
    EXPECT_EQ(ist, soll);
    // A new file has no previous version; the sketch is a picture of the page.
    EXPECT_FALSE(QFile::exists(Vorgaengerdatei(d)));
    QImageReader skizze(Skizzendatei(d));
    EXPECT_EQ(skizze.format(), "png");
    const QImage bild = skizze.read();
    ASSERT_FALSE(bild.isNull());
    EXPECT_GT(bild.height(), bild.width());
}

// A new project is written only when saved; the closing question's answers.
TEST_F(Designer, SchliessenFragtNachAenderungen) {
    // fragen counts the closing questions. Cancel keeps the designer open, so the last row presses
    // Esc twice and is asked twice: cancel first, then no.
    const struct {
        const char* fall;
        bool aendern;
        std::vector<int> antworten;
        int fragen;
        bool gespeichert;
    } faelle[] = {
        {"ohne Änderung", false, {}, 0, false},
        {"Nein", true, {ui::vbNo}, 1, false},
        {"Ja", true, {ui::vbYes}, 1, true},
        {"Abbrechen, dann Nein", true, {ui::vbCancel, ui::vbNo}, 2, false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.fall);
        const QString d = datei();
        // The rows share one path. The "Ja" row leaves a file behind; without the removal the next
        // row would open that file and find it in the final check.
        QFile::remove(d);
        QFile::remove(Skizzendatei(d));
        ui::AntwortSkript antworten;
        for (int a : fall.antworten) antworten.msgBox(a);
        bearbeiten(job, d, [&](Reportdesigner& w) {
            if (fall.aendern) {
                objektKlicken(w, 0);
                QTest::keyClick(w.flaeche(), Qt::Key_Right);
            }
            QTest::keyClick(&w, Qt::Key_Escape);
            if (fall.antworten.size() > 1) {
                EXPECT_TRUE(w.isVisible()) << "Abbrechen lässt den Designer offen";
                QTest::keyClick(&w, Qt::Key_Escape);
            }
        });
        ASSERT_EQ(int(antworten.meldungen().size()), fall.fragen);
        for (const auto& m : antworten.meldungen())
            EXPECT_EQ(m.prompt, U("Sollen die Änderungen am Report gespeichert werden?"));
        EXPECT_EQ(QFile::exists(d), fall.gespeichert);
        if (!fall.gespeichert) EXPECT_TRUE(nichtsGeschrieben(d));
    }
}

TEST_F(Designer, DefekteUndNeuereDateienBleibenUnberuehrt) {
    // Three kinds of refusal: bytes that are no JSON, a version newer than the designer
    // understands, and a well-formed project of another type than the list asked for. The second
    // has its own message, the others share one.
    const struct {
        const char* fall;
        QByteArray inhalt;
        QString meldung;
    } faelle[] = {
        {"kein JSON", "{kaputt", DateiDefektMeldung()},
        {"neuere Version", "{\"Format\": \"Taldrin-Report\", \"Version\": 7, \"Art\": \"Liste\"}", NeuereVersionMeldung()},
        {"Karteikarte statt Liste", ProjektAlsJson(ProjektBauer(Projektart::Karteikarte).roh()), DateiDefektMeldung()},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.fall);
        const QString d = datei();
        schreiben(d, fall.inhalt);
        ui::AntwortSkript antworten;
        // false means the designer was not opened, which is why the lambda has nothing to do.
        EXPECT_FALSE(bearbeiten(job, d, [](Reportdesigner&) {}));
        ASSERT_EQ(antworten.meldungen().size(), 1u);
        EXPECT_TRUE(antworten.meldungen()[0].prompt.startsWith(fall.meldung)) << antworten.meldungen()[0].prompt.toStdString();
        EXPECT_EQ(lesen(d), fall.inhalt);
        EXPECT_FALSE(QFile::exists(Vorgaengerdatei(d)));
        EXPECT_FALSE(QFile::exists(Skizzendatei(d)));
    }
}

// The live check: a syntax error stops the save, an unknown name does not.
TEST_F(Designer, FormelnGeprueftBeimTippenUndBeimSpeichern) {
    // stelle counts from 0, the message from 1. "Links(Buchung.Text, " has 20 characters and
    // breaks off at its end: index 20, shown as 21. In "Seite " & & 1 the second & is at index 11,
    // shown as 12. -1 stands for findings without a place.
    const struct {
        const char* formel;
        Formelbefund::Art art;
        const char* detail;
        int stelle;
        bool gespeichert;
    } faelle[] = {
        {"Links(Buchung.Text, ", Formelbefund::Art::Fehler, "an Stelle 21", 20, false},
        {"\"Seite \" & & 1", Formelbefund::Art::Fehler, "an Stelle 12", 11, false},
        {"Umsatz.Netto * 2", Formelbefund::Art::Unbekannt, "Unbekannter Name: Umsatz.Netto", -1, true},
        {"Text(Buchung.Betrag * 2) & @Summe01", Formelbefund::Art::Unbekannt, "@Summe01", -1, true},
        {"Format(Buchung.Datum, \"dd.mm.yyyy\") & Mandant.Name", Formelbefund::Art::Gut, "", -1, true},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.formel);
        const QString d = datei();
        QFile::remove(d);
        ui::AntwortSkript antworten;
        // A refused row needs both answers: OK to the message at Ctrl+S, then no to the closing
        // question, as its change is still unsaved.
        antworten.msgBox(ui::vbOK).msgBox(ui::vbNo);
        bearbeiten(job, d, [&](Reportdesigner& w) {
            objektKlicken(w, 0);
            auto* f = kind<Formelfeld>(w, "Absatzformel");
            eintippen(f, U(fall.formel));
            EXPECT_EQ(f->befund().art, fall.art);
            EXPECT_TRUE(f->toolTip().contains(U(fall.detail))) << f->toolTip().toStdString();
            EXPECT_TRUE(kind<QLabel>(w, "Formeldetail")->text().contains(U(fall.detail)));
            // For a syntax error the cursor is put on the faulty place; findings without one make
            // no demand on the cursor.
            if (fall.stelle >= 0) EXPECT_EQ(f->cursorPosition(), fall.stelle);
            EXPECT_EQ(f->befund().stelle, fall.stelle);
            QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
            if (!fall.gespeichert) {
                // The first such field is shown, its detail beneath.
                EXPECT_EQ(w.entwurf().auswahl(), std::vector<int>{0});
                EXPECT_TRUE(kind<QLabel>(w, "Formeldetail")->text().contains(U(fall.detail)));
            }
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        EXPECT_EQ(QFile::exists(d), fall.gespeichert);
        if (!fall.gespeichert) {
            ASSERT_FALSE(antworten.meldungen().empty());
            EXPECT_EQ(antworten.meldungen()[0].prompt,
                      U("Der Report enthält fehlerhafte Formeln und kann so nicht gespeichert werden."));
        } else {
            EXPECT_EQ(gelesen(d).objekte[0].absaetze[0].formel.text, U(fall.formel));
        }
    }
}

// A hand-edited file whose formula does not compile opens marked and saves
// once repaired; the old bytes become the previous version.
TEST_F(Designer, DateiMitFehlerhafterFormelOeffnetMarkiert) {
    const QString d = datei();
    Projekt p = neueListe();
    // A semicolon where the formula language wants a comma: well-formed JSON around a formula that
    // does not compile.
    p.objekte[2].tabelle->datenzeilen[0].zellen[0].formel = Formeltext("Links(Buchung.Text; 3)");
    const QByteArray alt = ProjektAlsJson(p);
    schreiben(d, alt);
    Projekt q;
    Projektfehler pf;
    // Makes sure of the starting point: the reader refuses this file with DruckFormelfehler. The
    // designer must open it all the same, unlike the defective files above.
    ASSERT_FALSE(ProjektLesen(d, q, pf));
    ASSERT_EQ(pf.ergebnis, DruckFormelfehler);

    ui::AntwortSkript antworten;
    bearbeiten(job, d, [&](Reportdesigner& w) {
        // Opened on the faulty cell.
        EXPECT_EQ(w.entwurf().auswahl(), std::vector<int>{2});
        // The cell's editor is there without a click on the table or its grid, so the designer
        // itself has selected the place.
        auto* zelle = kind<Formelfeld>(w, "Zellformel");
        ASSERT_NE(zelle, nullptr);
        EXPECT_EQ(zelle->text(), U("Links(Buchung.Text; 3)"));
        EXPECT_EQ(zelle->befund().art, Formelbefund::Art::Fehler);
        eintippen(zelle, U("Links(Buchung.Text, 3)"));
        EXPECT_EQ(zelle->befund().art, Formelbefund::Art::Gut);
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_TRUE(antworten.meldungen().empty());
    EXPECT_EQ(gelesen(d).objekte[2].tabelle->datenzeilen[0].zellen[0].formel.text, U("Links(Buchung.Text, 3)"));
    EXPECT_EQ(lesen(Vorgaengerdatei(d)), alt);
}

// The preview prints the unsaved project with the samples in a job of its
// own; a list gets a second page.
TEST_F(Designer, VorschauMitBeispielwertenInEigenemJob) {
    const QString d = datei();
    int seiten = 0;
    QStringList texte;
    ui::AntwortSkript antworten;
    antworten.msgBox(ui::vbNo);
    bearbeiten(job, d, [&](Reportdesigner& w) {
        objektKlicken(w, 2);
        rasterzelleKlicken(w, 1, 0);
        // The typed formula is checked further down by what it prints: the text field's sample is
        // its own name and the amount's is 12345, giving "Buchung.Text 12345".
        eintippen(kind<Formelfeld>(w, "Zellformel"), U("Buchung.Text & \" \" & Text(Buchung.Betrag)"));
        Dialogskript skript;
        // The step runs while the preview is open and reads the pages from the designer's own job;
        // page count and texts are copied out for the checks after closing.
        skript.schritt([&](QDialog& ansicht) {
            EXPECT_NE(dynamic_cast<Seitenansicht*>(&ansicht), nullptr);
            auto speicher = Vorschauspeicher(w.vorschauJob());
            // Without a page store the step ends the dialog; seiten stays 0 and the check for at
            // least two pages fails.
            if (!speicher) return 0;
            seiten = speicher->anzahl();
            Seite s;
            EXPECT_TRUE(speicher->lesen(0, s));
            for (const Zeichenbefehl& z : s.befehle) texte << z.text;
            return 0;
        });
        aktion(w, "Vorschau");
        EXPECT_EQ(skript.offeneSchritte(), 0);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_TRUE(antworten.meldungen().size() == 1) << antworten.meldungen().front().prompt.toStdString();
    EXPECT_GE(seiten, 2);
    EXPECT_TRUE(texte.contains(U("Buchung.Text 12345"))) << texte.join(U(" | ")).toStdString();
    EXPECT_TRUE(texte.contains(U("Seite 1")));
    // The caller's job is untouched: its definitions stay, no print runs.
    auto* werk = dynamic_cast<Druckwerk*>(Maschine(job));
    ASSERT_NE(werk, nullptr);
    EXPECT_EQ(werk->Felder().size(), 3u);
    EXPECT_EQ(werk->Variablen().size(), 1u);
    EXPECT_EQ(report::Drucken(job), DruckNichtGestartet);
    EXPECT_FALSE(QFile::exists(d));
}

// Column work keeps every line's cells under their columns.
TEST(Designertabelle, SpaltenUeberAlleZeilen) {
    // Builds a line from pairs of formula and number of columns spanned; formeln turns a line back
    // into text such as "a/2 c/1", so expectations stay readable.
    auto zeile = [](std::initializer_list<std::pair<const char*, int>> zellen) {
        Tabellenzeile z;
        for (auto [f, s] : zellen) {
            Zelle c;
            c.formel = Formeltext(f);
            c.spalten = s;
            z.zellen.push_back(c);
        }
        return z;
    };
    auto formeln = [](const Tabellenzeile& z) {
        QStringList r;
        for (const Zelle& c : z.zellen) r << c.formel.text + u'/' + QString::number(c.spalten);
        return r.join(u' ');
    };
    // The three lines have different shapes: the heading has one cell per column, the data line's
    // first cell spans columns 1 and 2, and the end line stops after column 1.
    Tabelle t;
    t.spalten = {10, 20, 30};
    t.kopfzeilen = {zeile({{"a", 1}, {"b", 1}, {"c", 1}})};
    t.datenzeilen = {zeile({{"a", 2}, {"c", 1}})};
    t.endzeilen = {zeile({{"a", 1}})};
    // Inserting before column 2 puts an empty cell into the heading, widens the spanning cell from
    // 2 to 3 and leaves the short end line alone. Removing column 2 shrinks that cell to 1;
    // removing column 1 empties the end line. A swap does not split a spanning cell: a/2 c/1 stays
    // in both swaps, while swapping 1 and 2 gives the end line an empty cell in front, so that a
    // still stands under its width of 10.
    const struct {
        const char* fall;
        std::function<void(Tabelle&)> tun;
        std::vector<double> spalten;
        const char *kopf, *daten, *ende;
    } faelle[] = {
        {"einfügen vor 2", [](Tabelle& t) { SpalteEinfuegen(t, 1, 5); }, {10, 5, 20, 30}, "a/1 /1 b/1 c/1", "a/3 c/1", "a/1"},
        {"anhängen", [](Tabelle& t) { SpalteEinfuegen(t, 3, 5); }, {10, 20, 30, 5}, "a/1 b/1 c/1", "a/2 c/1", "a/1"},
        {"entfernen 2", [](Tabelle& t) { SpalteEntfernen(t, 1); }, {10, 30}, "a/1 c/1", "a/1 c/1", "a/1"},
        {"entfernen 1", [](Tabelle& t) { SpalteEntfernen(t, 0); }, {20, 30}, "b/1 c/1", "a/1 c/1", ""},
        {"tauschen 2 und 3", [](Tabelle& t) { SpaltenTauschen(t, 1); }, {10, 30, 20}, "a/1 c/1 b/1", "a/2 c/1", "a/1"},
        {"tauschen 1 und 2", [](Tabelle& t) { SpaltenTauschen(t, 0); }, {20, 10, 30}, "b/1 a/1 c/1", "a/2 c/1", "/1 a/1"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fall);
        // Each row works on a fresh copy, as the functions change the table in place.
        Tabelle k = t;
        f.tun(k);
        EXPECT_EQ(k.spalten, f.spalten);
        EXPECT_EQ(formeln(k.kopfzeilen[0]), U(f.kopf));
        EXPECT_EQ(formeln(k.datenzeilen[0]), U(f.daten));
        EXPECT_EQ(formeln(k.endzeilen[0]), U(f.ende));
    }
    // The last remaining column cannot be removed; the function reports that with false.
    Tabelle eine;
    eine.spalten = {10};
    EXPECT_FALSE(SpalteEntfernen(eine, 0));
}

// The reader's bounds hold in the designer: what it would refuse is never made.
TEST_F(Designer, GrenzenDesLesersGeltenImDesigner) {
    ProjektBauer b(Projektart::Liste);
    // The loop stops one short, since i + 1 < MaxObjekte: with a limit of 2000 it adds 1999
    // rectangles and the table is object 2000. The table has MaxSpalten columns of 1.5 mm, for 100
    // columns 150 mm, which fits its width of 170.
    for (int i = 0; i + 1 < MaxObjekte; ++i) b.rechteck(U("R"), {20, 20, 5, 5});
    b.tabelle(U("Tabelle"), {20, 40, 170, 100}, std::vector<double>(size_t(MaxSpalten), 1.5));
    const QString d = datei();
    schreiben(d, ProjektAlsJson(b.roh()));
    ui::AntwortSkript antworten;
    // Three OKs for the three refusals below. The no is a spare for a closing question, which must
    // not come because nothing has changed.
    antworten.msgBox(ui::vbOK).msgBox(ui::vbOK).msgBox(ui::vbOK).msgBox(ui::vbNo);
    bearbeiten(job, d, [&](Reportdesigner& w) {
        // At the limit two ways to add an object are tried, a new text and copy and paste; each
        // must give a message and leave the count.
        aktion(w, "NeuerText");
        objektKlicken(w, 0);
        QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(w.entwurf().projekt().objekte.size(), size_t(MaxObjekte));
        w.entwurf().auswaehlen({MaxObjekte - 1});
        auto* einfuegen = kind<QPushButton>(w, "SpalteEinfuegen");
        ASSERT_NE(einfuegen, nullptr);
        einfuegen->click();
        EXPECT_EQ(w.entwurf().projekt().objekte.back().tabelle->spalten.size(), size_t(MaxSpalten));
        EXPECT_FALSE(w.entwurf().geaendert());
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    // Three messages, not four: refused actions do not mark the project as changed, so Esc closes
    // without asking.
    ASSERT_EQ(antworten.meldungen().size(), 3u);
    EXPECT_EQ(antworten.meldungen()[0].prompt, U("Ein Report kann höchstens 2000 Objekte enthalten."));
    EXPECT_EQ(antworten.meldungen()[1].prompt, U("Ein Report kann höchstens 2000 Objekte enthalten."));
    EXPECT_EQ(antworten.meldungen()[2].prompt, U("Ein Report kann höchstens 100 Spalten in einer Tabelle enthalten."));
}

// Typing the start of a name offers the names of the field list; the choice
// replaces the word typed.
TEST_F(Designer, VervollstaendigungAusDerFeldliste) {
    ui::AntwortSkript antworten;
    antworten.msgBox(ui::vbNo);
    bearbeiten(job, datei(), [&](Reportdesigner& w) {
        objektKlicken(w, 0);
        auto* f = kind<Formelfeld>(w, "Absatzformel");
        f->setFocus(Qt::MouseFocusReason);
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        // The word to complete starts after the bracket: "Buchung.Be" is to be replaced, "Text("
        // has to stay.
        QTest::keyClicks(f, U("Text(Buchung.Be"));
        QCompleter* c = f->findChild<QCompleter*>();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->popup()->isVisible());
        EXPECT_EQ(c->currentCompletion(), U("Buchung.Betrag"));
        emit c->activated(c->currentCompletion());
        QTest::keyClicks(f, U(")"));
        QTest::keyClick(f, Qt::Key_Return);
        // Had the name been appended and not put in place of the word, the result would be
        // Text(Buchung.BeBuchung.Betrag).
        EXPECT_EQ(w.entwurf().projekt().objekte[0].absaetze[0].formel.text, U("Text(Buchung.Betrag)"));
        QTest::keyClick(&w, Qt::Key_Escape);
    });
}

// The table, the sums and the page through their forms, each change one step.
TEST_F(Designer, TabelleSummenUndSeiteUeberDieFormulare) {
    const QString d = datei();
    ui::AntwortSkript antworten;
    bearbeiten(job, d, [&](Reportdesigner& w) {
        objektKlicken(w, 2);
        // A second column, a footer line, a group by the text with a page break.
        kind<QPushButton>(w, "SpalteEinfuegen")->click();
        // The new column stands in front of the old one, as SpalteEinfuegen at index 0 shows in
        // the expected project, so the cell clicked here is the data line's in the old column.
        rasterzelleKlicken(w, 1, 1);
        eintippen(kind<Formelfeld>(w, "Zellformel"), U("Buchung.Betrag"));
        auto* art = kind<QComboBox>(w, "Zeilenart");
        // The combo's index is the enum's value, here and for Zuruecksetzen and the paragraph's
        // Ausrichtung: the entries of the box and the enum must keep the same order.
        art->setCurrentIndex(int(Zeilenort::Fuss));
        kind<QPushButton>(w, "ZeileHinzufuegen")->click();
        eintippen(kind<Formelfeld>(w, "Zeilenbedingung"), U("Seite() > 1"));
        kind<QCheckBox>(w, "LinieOben")->click();
        kind<QPushButton>(w, "GruppeHinzufuegen")->click();
        eintippen(kind<Formelfeld>(w, "Gruppenschluessel"), U("Buchung.Text"));
        kind<QCheckBox>(w, "Gruppenumbruch")->click();
        // A sum per group.
        kind<QPushButton>(w, "SummeNeu")->click();
        eintippen(kind<Formelfeld>(w, "Summenformel"), U("Buchung.Betrag"));
        kind<QComboBox>(w, "Zuruecksetzen")->setCurrentIndex(int(Ruecksetzung::Gruppe));
        // A5 landscape.
        w.entwurf().auswaehlen({});
        // With no object selected the page's form is there. Entry 1 is A5.
        kind<QComboBox>(w, "Papier")->setCurrentIndex(1);
        kind<QCheckBox>(w, "Querformat")->click();
        eintippen(kind<QLineEdit>(w, "Beschreibung"), U("Journal kurz"));
        // One step each: the last two undone and done again.
        const Projekt fertig = w.entwurf().projekt();
        QTest::keyClick(w.flaeche(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(w.flaeche(), Qt::Key_Z, Qt::ControlModifier);
        // Two undos take back the description and the landscape flag, in that order; the paper,
        // set before them, stays A5.
        EXPECT_TRUE(w.entwurf().projekt().beschreibung.isEmpty());
        EXPECT_FALSE(w.entwurf().projekt().seite.quer);
        EXPECT_EQ(w.entwurf().projekt().seite.papier, U("A5"));
        QTest::keyClick(w.flaeche(), Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(w.flaeche(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(w.entwurf().projekt(), fertig);
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_TRUE(antworten.meldungen().empty()) << antworten.meldungen().front().prompt.toStdString();

    Projekt soll = neueListe();
    soll.beschreibung = U("Journal kurz");
    soll.seite.papier = U("A5");
    // The size is kept upright as 148 x 210; landscape is the flag beside it and does not swap the
    // two.
    soll.seite.breite = 148;
    soll.seite.hoehe = 210;
    soll.seite.quer = true;
    soll.summen.push_back({U("@Summe01"), Formeltext("Buchung.Betrag"), Ruecksetzung::Gruppe, 0});
    Tabelle& t = *soll.objekte[2].tabelle;
    SpalteEinfuegen(t, 0, 175);
    Schrift fett;
    fett.fett = true;
    t.kopfzeilen[0] = ProjektBauer::zeile({}, {"", ""}, fett);
    t.datenzeilen[0] = ProjektBauer::zeile({}, {"", "Buchung.Betrag"});
    t.fusszeilen.push_back(ProjektBauer::zeile({}, {"", ""}, {}, Formeltext("Seite() > 1")));
    t.fusszeilen[0].linieOben = true;
    Gruppe g;
    g.schluessel = Formeltext("Buchung.Text");
    g.seitenumbruch = true;
    g.kopf.push_back(ProjektBauer::zeile({}, {"", ""}));
    t.gruppen.push_back(g);
    const Projekt ist = gelesen(d);
    EXPECT_EQ(QString::fromUtf8(ProjektAlsJson(ist)), QString::fromUtf8(ProjektAlsJson(soll)));
}

// A missing card or label file opens as a new project of its type, and its
// preview prints one page.
TEST_F(Designer, NeueKarteUndEtikettenMitVorschau) {
    // typ is the type handed to bearbeiten and also the number of the project's Projektart. A new
    // card sheet has one place, a new label sheet 8 rows of 3.
    const struct {
        const char* datei;
        int typ;
        int zeilen, spalten;
    } faelle[] = {{"Neu.CRD", 3, 1, 1}, {"Neu.LBL", 1, 8, 3}};
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.datei);
        ui::AntwortSkript antworten;
        // -1 tells a preview that did not open from one without pages.
        int seiten = -1;
        bearbeiten(job, datei(fall.datei), [&](Reportdesigner& w) {
            const Projekt& p = w.entwurf().projekt();
            EXPECT_EQ(int(p.art), fall.typ);
            EXPECT_TRUE(p.objekte.empty());
            EXPECT_EQ(p.bogen.zeilen, fall.zeilen);
            EXPECT_EQ(p.bogen.spalten, fall.spalten);
            aktion(w, "NeuerText");
            eintippen(kind<Formelfeld>(w, "Absatzformel"), U("Mandant.Name"));
            Dialogskript skript;
            skript.schritt([&](QDialog&) {
                seiten = Vorschauspeicher(w.vorschauJob())->anzahl();
                return 0;
            });
            aktion(w, "Vorschau");
            QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
            QTest::keyClick(&w, Qt::Key_Escape);
        }, fall.typ);
        EXPECT_TRUE(antworten.meldungen().empty()) << antworten.meldungen().front().prompt.toStdString();
        EXPECT_EQ(seiten, 1);
        EXPECT_EQ(int(gelesen(datei(fall.datei)).art), fall.typ);
    }
}

// Aligning, ordering, copying and deleting, each one undo step.
TEST_F(Designer, ObjekteAusrichtenOrdnenKopierenLoeschen) {
    ui::AntwortSkript antworten;
    antworten.msgBox(ui::vbNo);
    bearbeiten(job, datei(), [&](Reportdesigner& w) {
        auto namen = [&] {
            QStringList r;
            for (const Objekt& o : w.entwurf().projekt().objekte) r << o.name;
            return r.join(u' ');
        };
        // A reference into the live project: the checks below see the state after the latest
        // action, without fetching it again.
        const auto& objekte = w.entwurf().projekt().objekte;
        objektKlicken(w, 1);
        // Ctrl adds to the selection and keeps the order of the clicks. The first one clicked, the
        // page number, is the measure for aligning: its right edge is 155 + 40 = 195, so the title
        // goes to x = 195 - 135 = 60.
        objektKlicken(w, 0, Qt::ControlModifier);
        EXPECT_EQ(w.entwurf().auswahl(), (std::vector<int>{1, 0}));
        aktion(w, "RechtsAusrichten");
        EXPECT_EQ(objekte[0].lage.x, 60.0);  // its right edge on the page number's
        aktion(w, "ObenAusrichten");
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(objekte[0].lage, (Rechteck{20, 15, 135, 8}));

        objektKlicken(w, 0);
        // To the front means to the end of the list, to the back its start; the selection follows
        // the moved object from index 0 to 2.
        aktion(w, "NachVorn");
        EXPECT_EQ(namen(), U("Seite Tabelle Titel"));
        EXPECT_EQ(w.entwurf().auswahl(), std::vector<int>{2});
        aktion(w, "NachHinten");
        EXPECT_EQ(namen(), U("Titel Seite Tabelle"));

        QTest::keyClick(w.flaeche(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(w.flaeche(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(namen(), U("Titel Seite Tabelle Titel"));
        // The copy is set off by 5 mm both ways, 20 to 25 and 15 to 20, goes to the end of the
        // list and becomes the selection.
        EXPECT_EQ(objekte[3].lage, (Rechteck{25, 20, 135, 8}));
        EXPECT_EQ(w.entwurf().auswahl(), std::vector<int>{3});
        QTest::keyClick(w.flaeche(), Qt::Key_Delete);
        EXPECT_EQ(namen(), U("Titel Seite Tabelle"));
        QTest::keyClick(w.flaeche(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(namen(), U("Titel Seite Tabelle Titel"));
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    // The one message is the closing question, answered with no, so there is no file.
    EXPECT_EQ(antworten.meldungen().size(), 1u);
    EXPECT_FALSE(QFile::exists(datei()));
}

// An image embedded from a file, and one named by an image variable.
TEST_F(Designer, BilderEingebettetUndAlsVariable) {
    QImage bild(40, 20, QImage::Format_RGB32);
    bild.fill(QColor(200, 30, 30));
    const QString png = dir.filePath(U("logo.png"));
    ASSERT_TRUE(bild.save(png));
    const QString d = datei();
    ui::AntwortSkript antworten;
    bearbeiten(job, d, [&](Reportdesigner& w) {
        aktion(w, "NeuesBild");
        Dialogskript skript;
        // The step is set up before the click below, because that click returns once the file
        // dialog has closed. The cast to a reference throws if another kind of dialog opens.
        skript.schritt([&](QDialog& wahl) {
            dynamic_cast<QFileDialog&>(wahl).selectFile(png);
            return int(QDialog::Accepted);
        });
        kind<QPushButton>(w, "BildLaden")->click();
        EXPECT_EQ(skript.titel(), std::vector<QString>{U("Bild laden")});
        EXPECT_EQ(w.entwurf().projekt().objekte.back().bild.size(), QSize(40, 20));
        aktion(w, "NeuesBild");
        eintippen(kind<Formelfeld>(w, "Bildformel"), U("Mandant.Logo"));
        // A click toggles: since the saved value is false, a new image starts with the aspect
        // ratio kept.
        kind<QCheckBox>(w, "Seitenverhaeltnis")->click();
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_TRUE(antworten.meldungen().empty()) << antworten.meldungen().front().prompt.toStdString();
    const Projekt p = gelesen(d);
    ASSERT_EQ(p.objekte.size(), 5u);
    EXPECT_EQ(p.objekte[3].art, Objektart::Bild);
    EXPECT_EQ(p.objekte[3].bild.size(), QSize(40, 20));
    EXPECT_EQ(p.objekte[3].bild.pixelColor(5, 5), QColor(200, 30, 30));
    // An image named by a variable carries no picture data of its own.
    EXPECT_TRUE(p.objekte[4].png.isEmpty());
    EXPECT_EQ(p.objekte[4].bildformel.text, U("Mandant.Logo"));
    EXPECT_FALSE(p.objekte[4].seitenverhaeltnis);
}

// A text object through its form: position, condition, a second paragraph
// with its font, alignment, wrap and HTML.
TEST_F(Designer, TextobjektUeberSeinFormular) {
    const QString d = datei();
    ui::AntwortSkript antworten;
    bearbeiten(job, d, [&](Reportdesigner& w) {
        objektKlicken(w, 1);
        eintippen(kind<QLineEdit>(w, "Objektname"), U("Seitenzahl"));
        eintippen(kind<QDoubleSpinBox>(w, "ObjektY")->findChild<QLineEdit*>(), U("280"));
        eintippen(kind<Formelfeld>(w, "Objektbedingung"), U("Seite() > 1"));
        kind<QCheckBox>(w, "AmSeitenende")->click();
        kind<QPushButton>(w, "AbsatzNeu")->click();
        // The new paragraph is the current row, so the entries that follow change it and not the
        // first one.
        EXPECT_EQ(kind<QListWidget>(w, "Absaetze")->currentRow(), 1);
        eintippen(kind<Formelfeld>(w, "Absatzformel"), U("\"<b>\" & Mandant.Name & \"</b>\""));
        eintippen(kind<QDoubleSpinBox>(w, "Schriftgroesse")->findChild<QLineEdit*>(), U("12"));
        kind<QCheckBox>(w, "Kursiv")->click();
        kind<QComboBox>(w, "Ausrichtung")->setCurrentIndex(int(Ausrichtung::Zentriert));
        // Umbruch starts switched on, so this click clears it; Kursiv and Html start off.
        kind<QCheckBox>(w, "Umbruch")->click();
        kind<QCheckBox>(w, "Html")->click();
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_TRUE(antworten.meldungen().empty()) << antworten.meldungen().front().prompt.toStdString();
    Projekt soll = neueListe();
    Objekt& o = soll.objekte[1];
    o.name = U("Seitenzahl");
    o.lage.y = 280;
    o.bedingung = Formeltext("Seite() > 1");
    o.amSeitenende = true;
    // A new paragraph begins as a copy of the one before; the formula, font size, italics,
    // alignment, wrap and HTML entered in the form are then set over it.
    Absatz a = o.absaetze[0];
    a.formel = Formeltext("\"<b>\" & Mandant.Name & \"</b>\"");
    a.schrift.groesse = 12;
    a.schrift.kursiv = true;
    a.ausrichtung = Ausrichtung::Zentriert;
    a.umbruch = false;
    a.html = true;
    o.absaetze.push_back(a);
    EXPECT_EQ(QString::fromUtf8(ProjektAlsJson(gelesen(d))), QString::fromUtf8(ProjektAlsJson(soll)));
}

namespace {

// Opened at its own size the designer shows every tool: behind the tool bar's
// extension button "Speichern" and "Hilfe" would be hidden from a new user.
TEST_F(Designer, OeffnetMitDerGanzenWerkzeugleiste) {
    ansehen([&](Reportdesigner& w) {
        QApplication::processEvents();
        auto* leiste = kind<QToolBar>(w, "Werkzeuge");
        ASSERT_NE(leiste, nullptr);
        // A tool that does not fit is hidden by the tool bar, so the visibility of its widget
        // tells. Separators are left out.
        for (QAction* a : leiste->actions())
            if (!a->isSeparator()) EXPECT_TRUE(leiste->widgetForAction(a)->isVisible()) << a->text().toStdString();
        // The bar's rectangle is moved into the window's coordinates to check that nothing of it
        // lies outside.
        const QRect r(leiste->mapTo(&w, QPoint(0, 0)), leiste->size());
        EXPECT_TRUE(w.rect().contains(r));
    });
}

// Entf in the paragraph list or the field list leaves the chosen object; on
// the page it deletes it.
TEST_F(Designer, EntfLoeschtNurAufDerSeite) {
    ansehen([&](Reportdesigner& w) {
        const size_t anzahl = w.entwurf().projekt().objekte.size();
        objektKlicken(w, 0);
        ASSERT_EQ(w.entwurf().auswahl(), std::vector<int>{0});
        // Both lists get the focus and the key themselves, with object 0 selected: the key must
        // not be passed on to the page's delete.
        for (const char* name : {"Absaetze", "Feldliste"}) {
            auto* liste = kind<QAbstractItemView>(w, name);
            ASSERT_NE(liste, nullptr);
            liste->setFocus();
            QTest::keyClick(liste, Qt::Key_Delete);
            EXPECT_EQ(w.entwurf().projekt().objekte.size(), anzahl) << name;
        }
        w.flaeche()->setFocus();
        QTest::keyClick(w.flaeche(), Qt::Key_Delete);
        EXPECT_EQ(w.entwurf().projekt().objekte.size(), anzahl - 1);
    });
}

// The table's grid shows each column's heading whole, with its width in mm.
TEST_F(Designer, TabellenrasterZeigtDieSpaltenkoepfeGanz) {
    ansehen([&](Reportdesigner& w) {
        objektKlicken(w, 2);
        QApplication::processEvents();
        auto* raster = kind<QTableWidget>(w, "Tabellenraster");
        ASSERT_NE(raster, nullptr);
        QHeaderView* kopf = raster->horizontalHeader();
        ASSERT_EQ(raster->columnCount(), 1);
        EXPECT_EQ(raster->horizontalHeaderItem(0)->text(), U("1 (175,0 mm)"));
        QFont f = kopf->font();
        f.setBold(true);  // the style draws the heading of the current column bold
        // The section must hold the bold text and 8 pixels more.
        EXPECT_GE(kopf->sectionSize(0), QFontMetrics(f).horizontalAdvance(raster->horizontalHeaderItem(0)->text()) + 8);
    });
}

// A form shorter than its tab stands at the top, its rows close together:
// the sums' heading is not pushed into the middle, nor the buttons away from
// their list.
TEST_F(Designer, FormulareStehenObenOhneLuecken) {
    ansehen([&](Reportdesigner& w) {
        auto* reiter = kind<QTabWidget>(w, "Eigenschaftsreiter");
        ASSERT_NE(reiter, nullptr);
        // The sums' form is the tab with index 2; it is made current so that its widgets are laid
        // out before they are measured.
        reiter->setCurrentIndex(2);
        QApplication::processEvents();
        auto* liste = kind<QListWidget>(w, "Summenliste");
        auto* neu = kind<QPushButton>(w, "SummeNeu");
        ASSERT_TRUE(liste && neu);
        QLabel* titel = nullptr;
        for (QLabel* l : liste->parentWidget()->findChildren<QLabel*>())
            if (l->text().contains(U("Summenvariablen"))) titel = l;
        ASSERT_NE(titel, nullptr);
        QWidget* seite = reiter->currentWidget();
        // Positions are mapped to the tab's page, a common origin, so that they can be subtracted:
        // a gap is the top of the lower widget minus top plus height of the upper one.
        const int oben = titel->mapTo(seite, QPoint(0, 0)).y();
        const int listeOben = liste->mapTo(seite, QPoint(0, 0)).y();
        const int knopfOben = neu->mapTo(seite, QPoint(0, 0)).y();
        EXPECT_LT(oben, 30);
        EXPECT_LT(listeOben - (oben + titel->height()), 20);
        EXPECT_LT(knopfOben - (listeOben + liste->height()), 20);
        // At its opening size, with the whole tool bar.
        EXPECT_TRUE(w.grab().save(Bildordner() + U("/report_designer_summen.png")));
    });
}

// A number typed into a form without Enter counts like a typed formula: it is
// saved by Strg+S, and Esc asks about it.
TEST_F(Designer, GetippteZahlZaehltBeimSpeichernUndSchliessen) {
    // Two passes, each with its own file: the first saves with Ctrl+S and then closes, the second
    // closes at once.
    for (const bool speichern : {true, false}) {
        SCOPED_TRACE(speichern ? "Strg+S" : "Esc");
        const QString d = datei(speichern ? "Gespeichert.LST" : "Verworfen.LST");
        ui::AntwortSkript antworten;
        // Needed in the second pass; after a save Esc must not ask.
        antworten.msgBox(ui::vbNo);
        ASSERT_TRUE(bearbeiten(job, d, [&](Reportdesigner& w) {
            objektKlicken(w, 0);
            auto* breite = kind<QDoubleSpinBox>(w, "ObjektBreite");
            ASSERT_NE(breite, nullptr);
            breite->setFocus(Qt::MouseFocusReason);
            breite->selectAll();
            // The typing ends without Enter or a change of focus, so saving and closing have to
            // count a number whose entry is not finished.
            QTest::keyClicks(breite, U("50"));
            if (speichern) QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
            QTest::keyClick(&w, Qt::Key_Escape);
        }));
        if (speichern) {
            EXPECT_TRUE(antworten.meldungen().empty());
            EXPECT_DOUBLE_EQ(gelesen(d).objekte[0].lage.breite, 50);
        } else {
            ASSERT_EQ(antworten.meldungen().size(), 1u);
            EXPECT_EQ(antworten.meldungen()[0].prompt, U("Sollen die Änderungen am Report gespeichert werden?"));
            EXPECT_TRUE(nichtsGeschrieben(d));
        }
    }
}

}  // namespace
