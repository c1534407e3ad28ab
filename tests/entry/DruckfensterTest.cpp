/*
 * Checks what the booking history window and the voucher print hand over to the report output. The
 * fixture puts recorders in place of the two hooks ReportAuswahlAufrufen and
 * ReportAusgabeAufrufen: the first plays back scripted choices and fills the global
 * ReportEinstellung, the second copies its arguments into a list that the tests compare
 * afterwards. A test therefore queues its choices and names the fields to read before it prints.
 * One voucher goes through the real output into a PDF instead, and the remaining tests cover the
 * keys of the history window and the index behind its query.
 */
#include <QLabel>
#include <QTest>

#include "../platform/report/Druckhilfen.h"
#include "NebenfensterUmgebung.h"
#include "entry/BuchungsHistorie.h"
#include "entry/Buchungsbeleg.h"
#include "button/QXXPButton.h"
#include "framework/Hauptfensterdienste.h"
#include "platform/report/Projekt.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "posting/Einrichtung.h"
#include "reports/ReportAusgabe.h"

namespace {

// What a stand-in of ReportAusgeben saw of one call.
struct Ausgabe {
    QStringList zeilen;  // one text per record: the values of the fields asked for
    // The start values differ from what the tests expect (type 2 or 3, no selection, 0 bookmarks,
    // target 2, an empty sort text), so a value that was not copied from the call cannot pass by
    // chance.
    int32_t typ = 0;
    bool nurAuswahl = true;
    size_t lesezeichen = 99;
    bool wiederholen = false;
    QString datei;
    int32_t ziel = -1;
    // Keyed by variable name; the pair holds the value as text and the type code.
    std::map<QString, std::pair<QString, int32_t>> variablen;
    bool mandantVariablen = false;
    int16_t kopien = 0;
    QWidget* fenster = nullptr;
    bool ohneGrid = false;
    QString sortierungen = U("x");
};

class Druckfenster : public NebenfensterTest {
protected:
    // The chooser's answers, one per call: cancel, or a choice with Wiederholen.
    struct Wahl {
        bool abbruch = false;
        bool wiederholen = false;
    };
    // Used up from the front, one entry per chooser call, so a test must fill it again before each
    // print.
    std::vector<Wahl> wahlen;
    QStringList kategorien;
    std::vector<std::pair<int32_t, bool>> vorgaben;  // VorgabeTyp, AlleTypen at each call
    std::vector<Ausgabe> ausgaben;
    // Set by the test before printing; the recorder reads just these fields and joins their values
    // with '|'.
    QStringList felder;

    void SetUp() override {
        NebenfensterTest::SetUp();
        // Both lambdas work on the fixture's own lists, so a test steers and checks them without
        // installing hooks of its own.
        ReportAuswahlAufrufen = [this](const QString& kategorie, bool& abbruch, const QFont&) {
            kategorien << kategorie;
            vorgaben.emplace_back(ReportEinstellung.VorgabeTyp, ReportEinstellung.AlleTypen);
            // With no choice left the answer is cancel, so a print loop that asks too often ends
            // and shows up in the number of categories instead of running on.
            const Wahl w = wahlen.empty() ? Wahl{true, false} : wahlen.front();
            if (!wahlen.empty()) wahlen.erase(wahlen.begin());
            abbruch = w.abbruch;
            // A cancel returns before ReportEinstellung is touched, which leaves the values of the
            // preceding choice in place.
            if (abbruch) return;
            // The proposed type is echoed as the chosen one, so the type that later reaches the
            // output shows what the caller proposed: 2 for the history, 3 for the voucher.
            ReportEinstellung.ProjektTyp = ReportEinstellung.VorgabeTyp;
            ReportEinstellung.Reportdatei = U("/projekte/Test.LST");
            ReportEinstellung.Ausgabeziel = 2;
            ReportEinstellung.Kopien = 3;
            ReportEinstellung.Wiederholen = w.wiederholen;
        };
        ReportAusgabeAufrufen = [this](dao::Recordset& rs, int32_t& typ, bool& nurAuswahl,
                                       std::vector<dao::Lesezeichen>& lz, bool& wiederholen, QString& datei,
                                       int32_t& ziel, ReportVariablen& v, int16_t& kopien, QWidget* fenster,
                                       ui::TDBGrid* grid, QString& sortierungen) {
            Ausgabe a;
            // The records are walked on a clone, so reading them does not move the position of the
            // recordset that was passed in.
            dao::Recordset k = rs.Clone();
            // Bof and Eof together mean there are no records; MoveFirst is then skipped and zeilen
            // stays empty.
            if (!(k.Bof() && k.Eof()))
                for (k.MoveFirst(); !k.Eof(); k.MoveNext()) {
                    QStringList werte;
                    for (const QString& f : felder) werte << vb::CStr(k.Wert(f));
                    a.zeilen << werte.join(u'|');
                }
            a.typ = typ;
            a.nurAuswahl = nurAuswahl;
            a.lesezeichen = lz.size();
            a.wiederholen = wiederholen;
            a.datei = datei;
            a.ziel = ziel;
            // Counting starts at 1, so entry 0 of the list is never recorded.
            for (size_t i = 1; i < v.size(); ++i) {
                a.variablen[v[i].Name] = {vb::CStr(v[i].Wert), v[i].Typ};
                if (v[i].Name.startsWith(U("Mandant."))) a.mandantVariablen = true;
            }
            a.kopien = kopien;
            a.fenster = fenster;
            a.ohneGrid = grid == nullptr;
            a.sortierungen = sortierungen;
            ausgaben.push_back(a);
        };
    }

    // Adds one history row for booking lfdNr. Amounts are given as integers scaled by 10000, so
    // "2000000" reads back as 200 and "190000" as 19. ust goes into the statement unquoted, which
    // lets "Null" become an SQL NULL. nr serves both as the history key and in the voucher number,
    // so nr 2 is found again as B2; brutto fills the net column too.
    void historie(int nr, int32_t lfdNr, const char* brutto, const char* ust) {
        db().SqliteAusfuehren(
            QStringLiteral("INSERT INTO JournalHistorie (LfdNrHistorie, LfdNr, Belegdatum, Belegnummer, "
                           "Ausgangskonto, Gegenkonto, UStKonto, EA, Brutto, Netto, UStBetrag, "
                           "Änderungsdatum) VALUES (%1, %2, 45300, 'B%1', '1000', '4400', '1776', -1, "
                           "%3, %3, %4, 45301)")
                .arg(nr)
                .arg(lfdNr)
                .arg(U(brutto), U(ust))
                .toUtf8());
    }
};

// Of the four rows only 1, 2 and 4 belong to booking 7, and they must come back with the highest
// history number first: B4, B2, B1. The tax stored as Null in B4 and B1 has to read as 0, while
// the 190000 of B2 reads as 19.
TEST_F(Druckfenster, HistorieNeuesteZuerstUndLeereSteuerAlsNull) {
    historie(1, 7, "1000000", "Null");
    historie(2, 7, "2000000", "190000");
    historie(3, 8, "5000000", "0");
    historie(4, 7, "3000000", "Null");
    BuchungsHistorie f;
    f.Daten(7, QFont());
    modal(f, [&] {
        EXPECT_EQ(f.windowTitle(), U("Buchungshistorie für die Buchung mit LfdNr: 7"));
        // A clone keeps the loop from moving the current row of the grid's own data source.
        dao::Recordset rs = f.Data1->Recordset().Clone();
        QStringList r;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            r << vb::CStr(rs.Wert(U("Belegnummer"))) + u'/' + vb::CStr(rs.Wert(U("UmsatzsteuerBetrag"))) + u'/' +
                     vb::CStr(rs.Wert(U("SollKto"))) + u'/' + vb::CStr(rs.Wert(U("Habenbetrag")));
        // With EA the contra account is debited, the source account credited the gross amount.
        EXPECT_EQ(r, (QStringList{U("B4/0/4400/300"), U("B2/19/4400/200"), U("B1/0/4400/100")}));
        // Only visible columns are collected, so a field that is bound but hidden would fail the
        // check.
        QStringList spalten;
        for (int i = 0; i < f.TDBGrid1->Columns().Count(); ++i)
            if (f.TDBGrid1->Columns(i).Visible()) spalten << f.TDBGrid1->Columns(i).DataField();
        EXPECT_TRUE(spalten.contains(U("Änderungsdatum"))) << spalten.join(u',').toStdString();
        EXPECT_TRUE(spalten.contains(U("UmsatzsteuerBetrag")));
    });
    // A number without history must still open the window, with an empty recordset.
    BuchungsHistorie leer;
    leer.Daten(99, QFont());
    modal(leer, [&] { EXPECT_TRUE(leer.Data1->Recordset().Bof() && leer.Data1->Recordset().Eof()); });
}

// Printing asks the chooser again as long as the last choice had Wiederholen set, and a cancel
// ends the loop without output. Each case gives the scripted choices and how often the chooser and
// the output must have been called.
TEST_F(Druckfenster, HistorieDruckschleife) {
    historie(1, 7, "1000000", "Null");
    historie(2, 7, "2000000", "Null");
    felder = {U("Belegnummer")};
    struct Fall {
        const char* name;
        std::vector<Wahl> wahlen;
        size_t auswahlen, ausgaben;
    };
    // In the second-to-last case the first choice prints and asks again, and the second cancels:
    // two chooser calls, one output.
    const std::vector<Fall> faelle = {
        {"abgebrochen", {{true, false}}, 1, 0},
        {"einmal", {{false, false}}, 1, 1},
        {"wiederholt, dann abgebrochen", {{false, true}, {true, false}}, 2, 1},
        {"wiederholt", {{false, true}, {false, true}, {false, false}}, 3, 3},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // The recorders only append, so the lists are emptied for each case; otherwise the counts
        // of earlier cases would add up.
        wahlen = fall.wahlen;
        kategorien.clear();
        vorgaben.clear();
        ausgaben.clear();
        BuchungsHistorie f;
        f.Daten(7, QFont());
        modal(f, [&] { f.MButton1_Click(1); });
        EXPECT_EQ(kategorien.size(), qsizetype(fall.auswahlen));
        for (const QString& k : kategorien) EXPECT_EQ(k, U("HistorieEinzel"));
        // The proposal is compared at each call, so the repeated rounds must offer type 2 without
        // the other types just like the first one.
        for (const auto& v : vorgaben) EXPECT_EQ(v, std::make_pair(int32_t(2), false));
        ASSERT_EQ(ausgaben.size(), fall.ausgaben);
        for (const Ausgabe& a : ausgaben) {
            // The whole history of the booking is printed in the order of the window, newest
            // first.
            EXPECT_EQ(a.zeilen, (QStringList{U("B2"), U("B1")}));
            EXPECT_EQ(a.typ, 2);
            EXPECT_FALSE(a.nurAuswahl);
            EXPECT_EQ(a.lesezeichen, 0u);
            EXPECT_EQ(a.datei, U("/projekte/Test.LST"));
            EXPECT_EQ(a.ziel, 2);
            EXPECT_EQ(a.kopien, 3);
            EXPECT_TRUE(a.mandantVariablen);
            EXPECT_EQ(a.fenster, &f);
            EXPECT_TRUE(a.ohneGrid);
            EXPECT_EQ(a.sortierungen, QString());
        }
    }
}

// --- the voucher ---------------------------------------------------------------

class Belegdruck : public Druckfenster {
protected:
    // Booking 2 is the one printed. Its 1234500 stands for 123,45 and its day number 43467 for
    // 02.01.2019; booking 1 is there so that a print of the wrong row would be noticed.
    void SetUp() override {
        Druckfenster::SetUp();
        db().SqliteAusfuehren(
            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Identnummer, Buchungstext, Ausgangskonto, "
            "Gegenkonto, "
            "EA, Brutto, Netto) VALUES (1, 43466, 'A1', 'I1', 'Miete', '1000', '4400', 0, 1000000, 1000000), "
            "(2, 43467, 'B-17', 'ID9', 'Büromaterial', '1000', '4900', -1, 1234500, 1234500)");
        felder = {U("LfdNr"), U("Belegnummer"), U("Sollbetrag")};
    }
    // The caller's recordset on booking 2.
    dao::Recordset aufrufer(const QString& sql) {
        dao::Recordset rs = db().OpenRecordset(sql, dao::dbOpenDynaset);
        // The voucher is printed for the current row, so the position set here decides which
        // booking comes out.
        rs.FindFirst(U("LfdNr = 2"));
        return rs;
    }
};

// Three ways to end without output: an empty recordset, a missing right and a cancel. The first
// two must stop before the chooser is asked, which is why they check the categories and not just
// the outputs.
TEST_F(Belegdruck, LeerOhneRechtUndAbbruch) {
    dao::Recordset leer = db().OpenRecordset(U("SELECT * FROM Journal WHERE LfdNr = 0"), dao::dbOpenDynaset);
    // A valid choice is queued on purpose: if the chooser were asked in spite of the empty
    // recordset, its category would be recorded.
    wahlen = {{false, false}};
    BuchungsbelegDrucken(leer, nullptr);
    EXPECT_TRUE(kategorien.isEmpty());

    m.BenutzerverwaltungAktiv = true;
    // All rights but number 70 are granted, so the refusal can only come from that one.
    m.AktuellerBenutzer.Rechte.fill(true);
    m.AktuellerBenutzer.Rechte[70] = false;
    dao::Recordset rs = aufrufer(U("SELECT * FROM Journal"));
    BuchungsbelegDrucken(rs, nullptr);
    EXPECT_TRUE(kategorien.isEmpty());
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Diese Aktion ist über die Benutzerverwaltung")));
    m.BenutzerverwaltungAktiv = false;

    // The choice queued for the empty recordset was never used, so the list is replaced here;
    // appending would let the old choice print.
    wahlen = {{true, false}};
    BuchungsbelegDrucken(rs, nullptr);
    EXPECT_EQ(kategorien, QStringList{U("Journal")});
    EXPECT_TRUE(ausgaben.empty());
}

// The caller's query may select whole rows or just a few columns. The second query has no amount
// column, yet the output must still show 123,45, so the printed record may not depend on the
// caller's columns.
TEST_F(Belegdruck, BeideFeldnamenDesselbenBelegsUndDieVariablen) {
    QWidget fenster;
    for (const QString& sql : {U("SELECT * FROM Journal"), U("SELECT Journal.LfdNr, Belegnummer, Identnummer, "
                                                             "Belegdatum FROM Journal")}) {
        SCOPED_TRACE(sql.toStdString());
        ausgaben.clear();
        vorgaben.clear();
        wahlen = {{false, true}, {false, false}};
        dao::Recordset rs = aufrufer(sql);
        BuchungsbelegDrucken(rs, &fenster);
        ASSERT_EQ(ausgaben.size(), 2u);  // again while Wiederholen
        for (const Ausgabe& a : ausgaben) {
            EXPECT_EQ(a.zeilen, QStringList{U("2|B-17|123,45")});
            EXPECT_EQ(a.typ, 3);
            EXPECT_FALSE(a.nurAuswahl);
            EXPECT_EQ(a.fenster, &fenster);
            // Both numbers go over as text under one type code. The date has another code and
            // travels as its day number in text form with a leading blank, not as a formatted
            // date.
            EXPECT_EQ(a.variablen.at(U("Buchungsbeleg.BelegNr")), std::make_pair(U("B-17"), int32_t(0x10000000)));
            EXPECT_EQ(a.variablen.at(U("Buchungsbeleg.IdentNr")), std::make_pair(U("ID9"), int32_t(0x10000000)));
            EXPECT_EQ(a.variablen.at(U("Buchungsbeleg.Belegdatum")), std::make_pair(U(" 43467"), int32_t(0x4000002)));
            EXPECT_TRUE(a.mandantVariablen);
        }
        for (const auto& v : vorgaben) EXPECT_EQ(v, std::make_pair(int32_t(3), false));
        EXPECT_EQ(vb::CLng(rs.Wert(U("LfdNr"))), 2);  // the caller's row stays
    }
}

// Through the real report output into a PDF, read back as a reader sees it.
TEST_F(Belegdruck, EinBelegAlsPdf) {
    // The real output works on the global ReportJob, so a job is opened for it here and the former
    // value kept for the end.
    const int32_t job = report::JobOeffnen(0);
    const int32_t vorherJob = ReportJob;
    ReportJob = job;
    // Takes the recorder from SetUp out again; with it in place no file would be written.
    ReportAusgabeAufrufen = vorherAusgabe;
    ReportDialogeAktuell() = ReportDialogeDerMaschine();
    QTemporaryDir dir;
    // A small project is built on the spot. Its three lines use both kinds of variables and a
    // field of the record, so the PDF shows whether each of them arrived.
    report::ProjektBauer b(report::Projektart::Karteikarte);
    b.text(U("Beleg"), {20, 20, 170, 60},
           {U("\"Beleg \" & Buchungsbeleg.BelegNr"), U("\"Datum \" & Format(Buchungsbeleg.Belegdatum, \"dd.mm.yyyy\")"),
            U("\"Betrag \" & Format(Brutto, \"#,##0.00\")")});
    const QString projekt = dir.filePath(U("Journal1.CRD"));
    QString fehler;
    ASSERT_TRUE(report::ProjektSchreiben(projekt, b.roh(), fehler)) << fehler.toStdString();
    // Replaces the scripted chooser with one that sends the print into a PDF file. It refers to
    // locals of this test, which are still alive because the chooser is called inside
    // BuchungsbelegDrucken.
    ReportAuswahlAufrufen = [&](const QString&, bool& abbruch, const QFont&) {
        abbruch = false;
        ReportEinstellung.ProjektTyp = 3;
        ReportEinstellung.Reportdatei = projekt;
        ReportEinstellung.Ausgabeziel = 8;
        ReportEinstellung.Kopien = 1;
        ReportEinstellung.ExportFormat = U("PDF");
        ReportEinstellung.ExportPfad = dir.path() + u'/';
        ReportEinstellung.ExportDatei = U("beleg.pdf");
        // Without this the voucher loop would ask and print again.
        ReportEinstellung.Wiederholen = false;
    };
    dao::Recordset rs = aufrufer(U("SELECT * FROM Journal"));
    QWidget fenster;
    fenster.setWindowTitle(U("Buchungen"));
    BuchungsbelegDrucken(rs, &fenster);
    const QStringList seiten = druckhilfen::pdfSeiten(dir.filePath(U("beleg.pdf")));
    // The global job is put back before ASSERT_EQ, which leaves the test at once when it fails.
    ReportJob = vorherJob;
    report::JobSchliessen(job);
    ASSERT_EQ(seiten.size(), 1) << anzeige.meldungen.size();
    EXPECT_TRUE(seiten[0].contains(U("Beleg B-17"))) << seiten[0].toStdString();
    // Day 43467 passed through the project's Format call, so this also proves that the variable
    // arrived as a date value.
    EXPECT_TRUE(seiten[0].contains(U("Datum 02.01.2019"))) << seiten[0].toStdString();
    EXPECT_TRUE(seiten[0].contains(U("Betrag 123,45"))) << seiten[0].toStdString();
}

}  // namespace

namespace {

// F2 must open the calculator from the grid as well as from a button, an ordinary letter must
// leave the window open, and Escape must close it.
TEST_F(Druckfenster, TastenImGridUndImFenster) {
    historie(1, 7, "1000000", "Null");
    const auto vorher = RechnerAufrufen;
    int rechner = 0;
    RechnerAufrufen = [&](bool uebernahme) {
        EXPECT_FALSE(uebernahme);  // it types its result nowhere
        ++rechner;
    };
    BuchungsHistorie f;
    f.Daten(7, QFont());
    // Visibility is noted inside the modal run, straight after Escape, and judged once the run is
    // over.
    bool offen = false;
    modal(f, [&] {
        f.activateWindow();
        f.TDBGrid1->setFocus();
        QApplication::processEvents();
        // The keys go to the widget that really holds the focus, which need not be the grid object
        // itself. A failing ASSERT_TRUE leaves just the lambda, so the calculator hook is still
        // put back below.
        QWidget* fokus = QApplication::focusWidget();
        ASSERT_TRUE(fokus);
        QTest::keyClick(fokus, Qt::Key_F2);
        EXPECT_EQ(rechner, 1);
        QTest::keyClick(fokus, Qt::Key_A);
        EXPECT_TRUE(f.isVisible());
        f.MButton1[1]->setFocus();
        QTest::keyClick(f.MButton1[1], Qt::Key_F2);
        EXPECT_EQ(rechner, 2);
        QTest::keyClick(fokus, Qt::Key_Escape);
        offen = f.isVisible();
    });
    EXPECT_FALSE(offen);
    RechnerAufrufen = vorher;
}

}  // namespace

namespace {

TEST_F(Druckfenster, HistorieHatDenIndexAufLfdNr) {
    {
        // The block destroys the window before the index is looked at, so what is found is what
        // the window left in the database.
        BuchungsHistorie f;
        f.Daten(1, QFont());
        modal(f, [] {});
    }
    JournalIndizesAnlegen(db());  // the window asked for it already; a second call changes nothing
    dao::TableDef td = db().TableDefs(U("JournalHistorie"));
    ASSERT_TRUE(td.Indexes().Enthaelt(U("LfdNr")));
    // The history number as second column is what lets the index deliver the rows of one booking
    // already sorted.
    EXPECT_EQ(td.Indexes()(U("LfdNr")).FeldText(), U("+LfdNr;+LfdNrHistorie"));
    // Column 3 of SQLite's query plan is the readable description of a step. A "TEMP B-TREE" there
    // would mean that the rows are sorted separately; with the index on LfdNr and LfdNrHistorie,
    // SQLite can read it backwards for the descending order.
    dao::Anweisung plan(db(), "EXPLAIN QUERY PLAN SELECT * FROM JournalHistorie WHERE LfdNr = 7 ORDER BY LfdNrHistorie DESC");
    QString text;
    while (plan.Schritt()) text += vb::CStr(plan.Spalte(3)) + u'\n';
    EXPECT_FALSE(text.contains(U("TEMP B-TREE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("INDEX"))) << text.toStdString();
}

}  // namespace
