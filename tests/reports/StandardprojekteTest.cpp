/*
 * Checks the default report projects beside the built program, first as a table, then in print.
 * The table test needs no client and ties file names, types and descriptions to the built files,
 * and the set of projects to the set of callers. The print test runs on the fixture's job: for
 * each caller it loads the project, defines samples for the caller's names, prints to a PDF and
 * searches the text of its pages. Samples must be defined before printing starts, as the print
 * flow then overwrites the begin and end variables among them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include "Aufrufer.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/Projektdatei.h"
#include "reports/Standardprojekte.h"

using namespace report;
using druckhilfen::U;


namespace {

// The projects as the build wrote them next to the program.
QString programmordner() { return QStringLiteral(TALDRIN_BINARY_DIR) + QStringLiteral("/app/"); }

class Standardprojekte : public druckhilfen::Druckjob {
protected:
    void SetUp() override {
        Druckjob::SetUp();
        // A failed assertion here keeps the test body from running, yet TearDown still runs.
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
    }
    void TearDown() override {
        // The reverse of SetUp: first the client, then the workspace, last the job of the base
        // class.
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
        Druckjob::TearDown();
    }
    TestOberflaeche anzeige;
    // Members outlive TearDown, so the data folder is still there while the client is closed.
    Testdatenverzeichnis daten;
};

// The design samples: numbers 1234.56 (so the client's mask shows
// "1.234,56"), dates 1 January 2024, Booleans false, texts their name.
QString muster(const Name& n) {
    // Asked before the type: this name holds a count of decimal places, for which the sample
    // 1234.56 would make no sense.
    if (n.name.compare(U("Allgemeines.AusgabeWährungStellen"), Qt::CaseInsensitive) == 0) return U("2");
    switch (n.typ) {
    case TypZahl: return U("1234.56");
    // Day count from 30 December 1899; 45292 is 1 January 2024.
    case TypDatum: return U("45292");
    case TypBoolesch: return U("F");
    default: return n.name.isEmpty() ? U("Leer") : n.name;
    }
}

// One job serves all callers in turn, so both lists are begun anew before this caller's names go
// in.
void definieren(int32_t job, const Aufruf& a, int32_t bild) {
    FelderBeginnen(job);
    VariablenBeginnen(job);
    for (const Name& n : a.felder)
        if (!n.name.isEmpty()) FeldDefinieren(job, n.name, muster(n), n.typ);
    for (const Name& n : a.variablen) {
        if (n.name.isEmpty()) continue;
        // A picture variable takes the handle of the test picture; its name as sample text would
        // be no picture.
        if (n.typ == TypBild) BildvariableDefinieren(job, n.name, bild, TypBild);
        else VariableDefinieren(job, n.name, muster(n), n.typ);
    }
}

// The names the project refers to that its caller does not define.
QStringList fehlendeNamen(const Projekt& p, const Aufruf& a) {
    // Names are compared without regard to case, so both sides are folded.
    QSet<QString> bekannt;
    for (const Namen* ns : {&a.felder, &a.variablen})
        for (const Name& n : *ns) bekannt.insert(n.name.toCaseFolded());
    QStringList fehlt;
    for (int id = 0; id < p.namen.anzahl(); ++id) {
        // Sums are defined by the project itself, so no caller has to supply them.
        const bool summe = std::find(p.summenIds.begin(), p.summenIds.end(), id) != p.summenIds.end();
        if (!summe && !bekannt.contains(p.namen.name(id).toCaseFolded())) fehlt << p.namen.name(id);
    }
    return fehlt;
}

// Repeats a call while it reports a full page and returns the first other result, 0 or an error.
// Full, full, 0 means three calls, with neueSeite run twice in between.
int32_t wiederholt(const std::function<int32_t()>& aufruf, const std::function<void()>& neueSeite = {}) {
    int32_t e;
    while ((e = aufruf()) == DruckSeiteVoll)
        if (neueSeite) neueSeite();
    return e;
}

// The caller's print flow with rows records; the sheet and invoice modes keep
// their begin and end variables as the report output does.
int32_t drucken(int32_t job, const Aufruferfall& f, const Projekt& p, const QString& datei, const QString& pdf, int zeilen) {
    // The prefix of the mode's variables, giving for example "Rechnung.AusgabeBeginn"; in list
    // mode it stays null and var does nothing.
    const char* modus = f.modus == Modus::Kontoblatt ? "Kontoblatt." : f.modus == Modus::Rechnung ? "Rechnung." : nullptr;
    auto var = [&](const char* n, const char* w) {
        if (modus) VariableDefinieren(job, U(modus) + U(n), U(w), n[0] == 'S' ? TypZahl : TypBoolesch);
    };
    var("AusgabeBeginn", "T");
    var("AusgabeEnde", "F");
    if (int32_t e = DruckBeginnen(job, int(p.art), datei, 0x800, 0, nullptr, U("Reportausgabe"))) return e;
    druckhilfen::pdfZiel(job, pdf);
    if (modus) {
        SummenvariableSetzen(job, U("@Summe01"), U("0"));
        SummenvariableSetzen(job, U("@Summe02"), U("0"));
    }
    int32_t e = wiederholt([&] { return Drucken(job); });
    // Begin holds only for the first page start; the rows already see it as false.
    var("AusgabeBeginn", "F");
    if (p.art == Projektart::Liste) {
        for (int i = 1; i <= zeilen && e == 0; ++i) {
            e = wiederholt([&] { return ZeileDrucken(job); }, [&] { Drucken(job); });
            // Set after the last row and before the table is closed, so with 70 rows all 70 print
            // with it false and only the closing sees it true.
            if (i == zeilen) var("AusgabeEnde", "T");
        }
        if (e == 0) e = wiederholt([&] { return TabelleAbschliessen(job); });
    }
    // Once begun, the print is ended even after an error; the earlier error is then returned in
    // preference to the result of ending.
    const int32_t ende = DruckBeenden(job, 0);
    return e ? e : ende;
}

TEST(StandardprojekteTabelle, JedeDateiEinmalUndMitBeschreibung) {
    QSet<QString> dateien;
    for (const standardprojekte::Standardprojekt& s : standardprojekte::Standardprojekte()) {
        const QString d = standardprojekte::Dateiname(s);
        SCOPED_TRACE(d.toStdString());
        // Upper case also catches two names that differ only in case.
        EXPECT_FALSE(dateien.contains(d.toUpper()));
        dateien.insert(d.toUpper());
        // The chooser's rule: the name begins with the category and ends with the type's extension.
        EXPECT_TRUE(d.startsWith(U(s.kategorie)));
        EXPECT_EQ(ProjektartAusDateiname(d), s.art);
        EXPECT_EQ(ProjektBeschreibung(programmordner() + d), U(s.beschreibung));
        EXPECT_TRUE(U(s.beschreibung).endsWith(U("(Standard)")));
    }
    // Every project has a caller in the table of the test, and every caller's project exists.
    QSet<QString> gerufen;
    for (const Aufruferfall& f : Aufruferfaelle()) gerufen.insert(U(f.datei).toUpper());
    // Compared as sets, so several callers may share one project.
    EXPECT_EQ(gerufen, dateien);
}

// Every project against every caller: it loads clean, names nothing its
// caller leaves undefined, and prints its samples to a PDF a reader takes.
TEST_F(Standardprojekte, JederAufruferDefiniertWasSeinProjektBraucht) {
    QImage bild(300, 200, QImage::Format_RGB32);
    bild.fill(Qt::darkCyan);
    const int32_t handle = BildHandleAnlegen(bild);
    int nr = 0;
    for (const Aufruferfall& f : Aufruferfaelle()) {
        SCOPED_TRACE(std::string(f.datei) + " / " + f.aufrufer);
        const QString datei = programmordner() + U(f.datei);
        Projekt p;
        Projektfehler pf;
        ASSERT_TRUE(ProjektLesen(datei, p, pf)) << pf.detail.toStdString();
        const Aufruf a = f.namen();
        EXPECT_EQ(fehlendeNamen(p, a), QStringList());

        definieren(job, a, handle);
        const QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(++nr));
        // Enough rows to carry a list onto a second page, which the checks on seiten[1] need.
        const int zeilen = 70;
        ASSERT_EQ(drucken(job, f, p, datei, pdf, zeilen), 0) << LetzterFehler(job).toStdString();
        EXPECT_EQ(UnbekannteNamen(job), QStringList());

        const QStringList seiten = druckhilfen::pdfSeiten(pdf);
        ASSERT_FALSE(seiten.isEmpty());
        // The form feed keeps a match from running across two pages.
        const QString alles = seiten.join(u'\f');
        // Only a title that is a single quoted text can be looked up as it stands: the formula
        // "Journal" is stripped of its quotes and sought on page one. One joined with & is passed
        // over.
        for (const Objekt& o : p.objekte)
            if (o.name == U("Titel") && o.absaetze[0].formel.text.startsWith(u'"') && !o.absaetze[0].formel.text.contains(u'&'))
                EXPECT_TRUE(seiten[0].contains(o.absaetze[0].formel.text.mid(1).chopped(1))) << seiten[0].toStdString();
        const bool betraege = alles.contains(U("1.234,56"));
        static const QStringList ohneBetraege = {U("Mandant1.LST"), U("Mandant1.CRD"), U("Aktionsprotokoll1.LST"),
                                                 U("Umsatzsteuerkürzel1.LST"), U("Grafik1.CRD"), U("EAGraf1.CRD")};
        if (!ohneBetraege.contains(U(f.datei))) EXPECT_TRUE(betraege) << seiten[0].toStdString();
        if (p.art != Projektart::Liste) continue;
        ASSERT_GE(seiten.size(), 2);
        if (!betraege) continue;
        if (f.modus == Modus::Liste && !U(f.datei).startsWith(U("Endlos")) && !p.summen.empty())
            EXPECT_TRUE(seiten[0].contains(U("Summe Seite 1"))) << seiten[0].toStdString();
        if (f.modus != Modus::Liste) {
            EXPECT_TRUE(seiten[0].contains(U("Übertrag"))) << seiten[0].toStdString();
            EXPECT_TRUE(seiten[1].contains(U("Übertrag"))) << seiten[1].toStdString();
            // The last page may bring a carry in, but has none to pass on, so the word appears
            // there at most once.
            EXPECT_FALSE(seiten.back().contains(U("Übertrag")) && seiten.back().count(U("Übertrag")) > 1);
        }
    }
    BildHandleFreigeben(handle);
}

}  // namespace
