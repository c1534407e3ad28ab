/*
 * Checks what the print tools of the master-data windows hand to the report output. The fixture
 * replaces two hooks: one for the chooser, which notes the category and presets and answers at
 * once, and one for the output, which notes rows, bookmarks and variables instead of printing. A
 * test opens a window, sets the key field to read, clicks a tool and compares the notes. The last
 * test puts the real output back in and reads the finished PDF.
 */
#include "StammUmgebung.h"

#include <QRegularExpression>

#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "reports/ReportAusgabe.h"
#include "reports/Standardprojekte.h"

namespace {

// What one call of the report output got.
struct Ausgabe {
    QStringList zeilen;  // the key field of every row the recordset holds
    int32_t typ = 0;
    bool nurAuswahl = false;
    // Counted from 1: element 0 is a filler, so a single marked record gives a size of 2.
    std::vector<dao::Lesezeichen> lesezeichen;
    QString lesezeichenSchluessel;  // the key at bookmark 1
    QStringList variablen;          // Name=Wert from element 1
    QWidget* fenster = nullptr;
    bool mitGrid = true;
    // This start value and the one of mitGrid are the opposite of what the tests expect, so the
    // checks pass only if the output call really delivered an empty sort text and no grid.
    QString sortierungen = QStringLiteral("?");
};

class StammDrucken : public StammTest {
protected:
    std::vector<QString> kategorien;
    std::vector<std::pair<bool, int32_t>> vorgaben;  // AlleTypen, VorgabeTyp at the chooser
    std::vector<Ausgabe> ausgaben;
    // An empty queue counts as false, so a test that sets nothing gets a single pass.
    std::deque<bool> wiederholen;  // what the chooser sets, pass by pass
    bool abbrechen = false;
    // The output hook reads this field from every row, so it must name a column of the printed
    // recordset before a tool is clicked. aufLetztem sets it; tests that need another column
    // overwrite it afterwards.
    QString schluesselfeld;

    void SetUp() override {
        StammTest::SetUp();
        // Answers in place of the chooser dialog. The presets are noted before anything is
        // changed, and the preset type is then taken over as the user's choice, which is why JeArt
        // expects the same number in both places.
        StammReportAuswahl = [this](const QString& k, bool& abbruch, const QFont&) {
            kategorien.push_back(k);
            vorgaben.emplace_back(ReportEinstellung.AlleTypen, ReportEinstellung.VorgabeTyp);
            abbruch = abbrechen;
            ReportEinstellung.ProjektTyp = ReportEinstellung.VorgabeTyp;
            // Each call uses up one entry from the front.
            ReportEinstellung.Wiederholen = !wiederholen.empty() && wiederholen.front();
            if (!wiederholen.empty()) wiederholen.pop_front();
        };
        StammReportAusgeben = [this](dao::Recordset& rs, int32_t& typ, bool& nur, std::vector<dao::Lesezeichen>& lz, bool&,
                                     QString&, int32_t&, ReportVariablen& v, int16_t&, QWidget* fenster, ui::TDBGrid* grid,
                                     QString& sortierungen) {
            Ausgabe a;
            // The rows are read through a clone, so the position of the recordset that was handed
            // over does not move. The clone accepts the bookmarks of the original, which the
            // lookup below relies on.
            dao::Recordset c = rs.Clone();
            if (!(c.Bof() && c.Eof()))
                for (c.MoveFirst(); !c.Eof(); c.MoveNext()) a.zeilen << vb::CStr(c.Wert(schluesselfeld));
            a.typ = typ;
            a.nurAuswahl = nur;
            a.lesezeichen = lz;
            // Lists come without bookmarks, so element 1 is read only when it exists.
            if (lz.size() > 1) {
                c.SetBookmark(lz[1]);
                a.lesezeichenSchluessel = vb::CStr(c.Wert(schluesselfeld));
            }
            for (size_t i = 1; i < v.size(); ++i) a.variablen << v[i].Name + u'=' + vb::CStr(v[i].Wert);
            a.fenster = fenster;
            a.mitGrid = grid != nullptr;
            a.sortierungen = sortierungen;
            ausgaben.push_back(a);
        };
        konten(4);
        // A name that breaks the numeric order: sorted by name descending, 1002 comes first.
        sql(QStringLiteral("UPDATE Konten SET Bezeichnung = 'Zeta' WHERE KontoNr = '1002'"));
        for (int i = 1; i <= 4; ++i)
            for (int jahr : {2023, 2024}) {
                dao::Recordset rs = db().OpenRecordset(QStringLiteral("Kontenwerte"), dao::dbOpenTable);
                rs.AddNew();
                rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(QString::number(1000 + i)));
                rs.SetzeWert(QStringLiteral("Buchungsjahr"), vb::Variant(int16_t(jahr)));
                // The amount tells both account and year: 1002 has 1002 for 2023 and 2002 for
                // 2024. A test can thus see from the balance alone which year was printed.
                rs.SetzeWert(QStringLiteral("ABSoll"), vb::Variant(vb::Currency::ausDouble(jahr == 2023 ? 1000 + i : 2000 + i)));
                rs.Update();
            }
        sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext) VALUES (1, 'Miete')"));
        sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext) VALUES (2, 'Strom')"));
        sql(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (5, 'Lager')"));
        sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStProzent) VALUES (0, 1, 19)"));
        kunden();
        sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname) VALUES (1, 'Schraube')"));
        sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname) VALUES (2, 'Mutter')"));
    }
    void TearDown() override {
        // The output hook outlives the fixture, and the lambda from SetUp holds a pointer to it,
        // so the real function goes back in before the fixture is gone.
        StammReportAusgeben = ReportAusgeben;
        StammTest::TearDown();
    }
    void klick(StammMaske* f, const char* name) {
        ui::Tool* t = f->Werkzeug(QString::fromUtf8(name));
        // A failed ASSERT leaves this helper but not the calling test; the checks on the notes
        // after the click then fail as well.
        ASSERT_TRUE(t) << name;
        ASSERT_TRUE(t->Enabled()) << name;
        f->ActiveBar21_ToolClick(*t);
    }
    // The window on its last record.
    StammMaske* aufLetztem(int16_t art) {
        StammMaske* f = oeffnen(art);
        // On the last record a card's bookmark differs from the first row wherever there is more
        // than one, so a bookmark that merely pointed at the start would be noticed.
        f->Data1->MoveLast();
        schluesselfeld = f->Schluesselfeld;
        return f;
    }
};

// Per kind and command: the category, the presets, the rows, the bookmark
// of a card and the variables that reach the output.
TEST_F(StammDrucken, JeArt) {
    struct Fall {
        int16_t art;
        bool karte;
        const char* kategorie;
        bool alleTypen;
        int32_t vorgabe;
        const char* zeilen;
        const char* lesezeichen;  // the key at bookmark 1; nullptr: no bookmarks
    };
    // Cards preset type 3 and lists type 2. Most cards hand over the whole recordset and mark the
    // current record: the article card gets rows 1 and 2 with a bookmark on 2. The account card
    // differs, as it gets just the row 1004 and no bookmark.
    const Fall faelle[] = {
        {1, true, "KontoKarte", false, 3, "1004", nullptr},
        {1, false, "Konto", true, 2, "1001 1002 1003 1004", nullptr},
        {3, true, "Vorlage", false, 3, "1 2", "2"},
        {3, false, "Vorl", true, 2, "1 2", nullptr},
        {5, false, "Kostenstellen", true, 2, "5", nullptr},
        {106, false, "Umsatzsteuerkürzel", true, 2, "1", nullptr},
        {107, true, "Mandant", false, 3, "1", "1"},
        {2001, true, "KdKarte", true, 3, "1 2 3", "3"},
        {2001, false, "Kd", true, 2, "1 2 3", nullptr},
        {2002, true, "ArtKarte", true, 3, "1 2", "2"},
        {2002, false, "Art", true, 2, "1 2", nullptr},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::to_string(fall.art) + (fall.karte ? " Karte" : " Liste"));
        kategorien.clear();
        vorgaben.clear();
        ausgaben.clear();
        StammMaske* f = aufLetztem(fall.art);
        // The printed account rows also carry values from Kontenwerte, which has a KontoNr of its
        // own, so the key is read by its qualified name.
        if (fall.art == 1) schluesselfeld = QStringLiteral("Konten.KontoNr");
        klick(f, fall.karte ? "Drucken" : "Listen");
        // Ends the test if the chooser did not run exactly once, so that index 0 below exists.
        ASSERT_EQ(kategorien, std::vector<QString>{QString::fromUtf8(fall.kategorie)});
        EXPECT_EQ(vorgaben[0], std::make_pair(fall.alleTypen, fall.vorgabe));
        ASSERT_EQ(ausgaben.size(), 1u);
        const Ausgabe& a = ausgaben[0];
        EXPECT_EQ(a.zeilen.join(u' '), QString::fromUtf8(fall.zeilen));
        EXPECT_EQ(a.typ, fall.vorgabe);
        EXPECT_EQ(a.nurAuswahl, fall.lesezeichen != nullptr);
        EXPECT_EQ(a.lesezeichen.size(), fall.lesezeichen ? 2u : 0u);
        if (fall.lesezeichen) EXPECT_EQ(a.lesezeichenSchluessel, QString::fromUtf8(fall.lesezeichen));
        ASSERT_FALSE(a.variablen.isEmpty());
        EXPECT_EQ(a.variablen[0], QStringLiteral("Allgemeines.AusgabeJahr=2024"));
        EXPECT_TRUE(a.variablen.contains(QStringLiteral("Mandant.Suchname=Neuer Mandant"))) << a.variablen.join(u',').toStdString();
        EXPECT_EQ(a.fenster, f);
        EXPECT_FALSE(a.mitGrid);
        EXPECT_TRUE(a.sortierungen.isEmpty());
        delete f;
        // The inherited list is emptied along with the window so that it keeps no pointer to the
        // deleted one.
        fenster.clear();
    }
}

// The account list follows the window's search, filter and order, with the
// values of the display year; a sort field without prefix is qualified.
TEST_F(StammDrucken, KontenlisteMitSucheFilterUndSortierung) {
    StammMaske* f = aufLetztem(1);
    // The filter lets all four accounts through and the search drops 1003. By name descending,
    // Zeta (1002) leads, followed by 1004 and 1001.
    f->Suche.suchsql = QStringLiteral("KontoNr <> '1003'");
    f->Filterbedingung = QStringLiteral("KontoNr LIKE '100*'");
    f->Sortierfeld = QStringLiteral("Bezeichnung");
    f->Sortierrichtung = QStringLiteral("DESC");
    f->StammdatenAbfragen();
    f->Wertejahr = 2023;
    // Reading the opening balance instead of the key checks order and year together: for 2023 the
    // amounts equal the account numbers, for 2024 they would read 2002 2004 2001.
    schluesselfeld = QStringLiteral("ABSoll");
    klick(f, "Listen");
    ASSERT_EQ(ausgaben.size(), 1u);
    EXPECT_EQ(ausgaben[0].zeilen.join(u' '), QStringLiteral("1002 1004 1001"));
    EXPECT_EQ(ausgaben[0].variablen[0], QStringLiteral("Allgemeines.AusgabeJahr=2023"));
}

// A cancelled chooser prints nothing; asking again runs the chooser again.
TEST_F(StammDrucken, AbbruchUndWiederholen) {
    StammMaske* f = aufLetztem(2001);
    abbrechen = true;
    klick(f, "Listen");
    EXPECT_EQ(kategorien.size(), 1u);
    EXPECT_TRUE(ausgaben.empty());
    abbrechen = false;
    // The first pass asks for another one and the second ends it. Together with the cancelled call
    // that makes three chooser calls, but only two outputs.
    wiederholen = {true, false};
    klick(f, "Drucken");
    EXPECT_EQ(kategorien.size(), 3u);
    EXPECT_EQ(ausgaben.size(), 2u);
    // Without the chooser the print tools stay disabled.
    StammReportAuswahl = nullptr;
    // Sets the tools' state anew now that the chooser hook is empty.
    f->DatensatzSchalterSetzen(false);
    EXPECT_FALSE(f->Werkzeug(QStringLiteral("Drucken"))->Enabled());
    EXPECT_FALSE(f->Werkzeug(QStringLiteral("Listen"))->Enabled());
}

// The real output: the account list as a PDF shows the display year's balances.
TEST_F(StammDrucken, KontenlisteAlsPdf) {
    StammReportAusgeben = ReportAusgeben;
    QTemporaryDir ordner;
    QString fehler;
    // Writes the report projects into the temporary folder, where the chooser below finds them:
    // category "Konto" leads to Konto1.LST.
    ASSERT_TRUE(standardprojekte::AlleSchreiben(ordner.path(), fehler)) << fehler.toStdString();
    const int32_t job = report::JobOeffnen(0);
    ReportJob = job;
    // Replaces the fixture's chooser and fills in what a user would pick for a PDF file. It refers
    // to local variables of this test, so it must not be called after the test has ended.
    StammReportAuswahl = [&](const QString& k, bool& abbruch, const QFont&) {
        kategorien.push_back(k);
        abbruch = false;
        ReportEinstellung.ProjektTyp = projekttyp::Liste;
        ReportEinstellung.Reportdatei = ordner.filePath(k + QStringLiteral("1.LST"));
        ReportEinstellung.Ausgabeziel = ausgabeziel::Datei;
        ReportEinstellung.Kopien = 1;
        ReportEinstellung.ExportFormat = QStringLiteral("PDF");
        ReportEinstellung.ExportDatei = QStringLiteral("Konten.pdf");
        // The export path is given with backslashes and one at the end; the test reads the file
        // back through the plain Qt path.
        ReportEinstellung.ExportPfad = QString(ordner.path() + u'/').replace(u'/', u'\\');
    };
    StammMaske* f = aufLetztem(1);
    f->Wertejahr = 2023;
    klick(f, "Listen");
    // A message on the screen means that printing ran into trouble, so each one becomes a failure
    // with its text.
    for (const auto& m : schirm->meldungen) ADD_FAILURE() << m.text.toStdString();
    const QString text = druckhilfen::pdfSeiten(ordner.filePath(QStringLiteral("Konten.pdf"))).join(u'\f');
    // The dot does not match a line break, so name and balance must stand on the same line of the
    // page. 1.002,00 is the 2023 balance of account 1002.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("1002\\s+Zeta\\b.*1\\.002,00")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1.004,00"))) << text.toStdString();
    // 2.004,00 would be the 2024 balance of account 1004; its absence shows that just the display
    // year was printed.
    EXPECT_FALSE(text.contains(QStringLiteral("2.004,00"))) << text.toStdString();
    // The global handle is cleared before the job is closed, so it does not name a closed job.
    ReportJob = 0;
    report::JobSchliessen(job);
}

}  // namespace
