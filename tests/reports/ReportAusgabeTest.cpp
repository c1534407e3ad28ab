/*
 * Checks the report run's control flow, mostly against a scripted engine that logs its calls and
 * returns prepared results. A test puts the engine in with skript(), sets its answers and the
 * dialog hooks, starts the run and then compares the log: ablauf() gives the order of the flow
 * calls, gedruckt() the records that got through. The engine has to be in place before the run
 * starts, and the log is read after it. Dialogs, options and ReportEinstellung are global, so the
 * fixture and the tables of cases reset what they change. The PDF test leaves the real engine in,
 * and the last test checks the wording of an error message without any run.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/Projekt.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Skriptmaschine.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportDaten.h"
#include "Reportlauf.h"

using namespace report;
using druckhilfen::U;

namespace {

using reportlauf::Abfrage;
using reportlauf::buchungen;

class ReportAusgabe : public druckhilfen::Druckjob {
protected:
    void SetUp() override {
        Druckjob::SetUp();
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        ReportJob = job;
        fensterHalter = std::make_unique<QWidget>();
        fensterHalter->setWindowTitle(U("Journal"));
        projekt = dir.filePath(U("Journal1.LST"));
        QFile f(projekt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // the scripted engine never reads it
        ReportDialogeAktuell() = {};
        Optionen().DruckKopienManuell = false;
    }
    void TearDown() override {
        ReportDialogeAktuell() = {};
        Optionen().DruckKopienManuell = false;
        ReportJob = 0;
        fensterHalter.reset();
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
        Druckjob::TearDown();
    }
    // Puts a new scripted engine into the job, with an empty log and no prepared answers. The job
    // takes ownership; the reference is for setting answers before the run and reading the log
    // after it. Call it anew for each case, or the calls of two runs mix.
    Skriptmaschine& skript() {
        auto m = std::make_unique<Skriptmaschine>();
        Skriptmaschine* s = m.get();
        MaschineEinsetzen(job, std::move(m));
        return *s;
    }
    dao::Recordset daten_(const QString& sql = Abfrage + U(" ORDER BY LfdNr")) {
        return AktiverMandant().MandantDatenbank.OpenRecordset(sql, dao::dbOpenDynaset);
    }
    // One run as a caller makes it, with the record's per-run fields set.
    struct Lauf {
        bool wiederholen = false;
        int32_t ziel = ausgabeziel::Drucker;
        int16_t kopien = 1;
        bool nurAuswahl = false;
        std::vector<long> auswahl;  // LfdNr of the bookmarks, in order
        QString datei;               // empty: the project
        QString sortierungen;
        int32_t typ = projekttyp::Liste;
    };
    // Makes one run and returns the number of copies afterwards, because the run may change it.
    // Without an open recordset it takes the full journal in LfdNr order. It also checks that the
    // run clears the per-run settings, so tests with export values of their own call
    // ReportAusgeben directly.
    int16_t ausgeben(Lauf l, dao::Recordset rs = {}) {
        if (!rs.istOffen()) rs = daten_();
        // Slot 0 is a placeholder and selected rows follow from index 1. A selection without
        // bookmarks therefore still has one element but stands for no row.
        std::vector<dao::Lesezeichen> lz(1);
        for (long nr : l.auswahl) {
            rs.FindFirst(QStringLiteral("LfdNr = %1").arg(nr));
            lz.push_back(rs.Bookmark());
        }
        // Eof and Bof are both true just for an empty set, where MoveFirst would have no record to
        // go to. Otherwise the cursor goes back to the start, since FindFirst has moved it.
        if (!rs.Eof() || !rs.Bof()) rs.MoveFirst();
        // Leftovers as from an earlier run. They are checked below even though the default target
        // is the printer, which uses no export file.
        ReportEinstellung.ExportDatei = U("alt.pdf");
        ReportEinstellung.EmailBetreff = U("alt");
        ReportEinstellung.WaehrungNr = 3;
        ReportEinstellung.KontoblattModus = false;
        ReportVariablen v;
        VariableAnhaengen(v, U("Allgemeines.AusgabeJahr"), vb::Variant(int16_t(2024)), TypZahl);
        // Type 0 marks a variable that must not reach the engine; VariablenUndEntwurfsdefinitionen
        // checks that it doesn't.
        VariableAnhaengen(v, U("Übersprungen"), vb::Variant(U("x")), 0);
        QString datei = l.datei.isEmpty() ? projekt : l.datei;
        ReportAusgeben(rs, l.typ, l.nurAuswahl, lz, l.wiederholen, datei, l.ziel, v, l.kopien, fensterHalter.get(), nullptr,
                       l.sortierungen);
        EXPECT_TRUE(ReportEinstellung.ExportDatei.isEmpty());
        EXPECT_TRUE(ReportEinstellung.EmailBetreff.isEmpty());
        EXPECT_EQ(ReportEinstellung.WaehrungNr, -1);
        return l.kopien;
    }
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    std::unique_ptr<QWidget> fensterHalter;
    QString projekt;
};

// The flow calls in order, results other than 0 after "=".
QString ablauf(const Skriptmaschine& s) {
    // Definitions, options and other calls are left out, so the expected text shows just the
    // course of the run, as in "DruckBeginnen=-25 DruckBeenden".
    static const QStringList fluss = {U("DruckBeginnen"), U("LayoutBearbeiten"), U("Drucken"), U("ZeileDrucken"),
                                      U("TabelleAbschliessen"), U("ProjektZuruecksetzen"), U("DruckBeenden")};
    QStringList r;
    for (const auto& a : s.aufrufe())
        if (fluss.contains(a.name)) r << (a.ergebnis ? a.name + u'=' + QString::number(a.ergebnis) : a.name);
    return r.join(u' ');
}

// LfdNr of the records the engine took: the definition of each print-phase
// row whose ZeileDrucken came back 0.
QStringList gedruckt(const Skriptmaschine& s) {
    QStringList r;
    QString letzte;
    // Before a successful start the fields are defined with sample values, for LfdNr 12345, which
    // must not count as a record.
    bool gestartet = false;
    for (const auto& a : s.aufrufe()) {
        if (a.name == U("DruckBeginnen") && a.ergebnis == 0) gestartet = true;
        // Trimmed because numbers are handed over with a leading blank.
        if (gestartet && a.name == U("FeldDefinieren") && a.argumente[0] == U("LfdNr")) letzte = a.argumente[1].trimmed();
        // A refused row keeps its number, so it counts once when a repeat succeeds: with -998,
        // -998, 0 for record 2 the list gets a single 2. exchange() empties the number, so a
        // further successful call without a new definition adds nothing.
        if (a.name == U("ZeileDrucken") && a.ergebnis == 0 && !letzte.isEmpty()) r << std::exchange(letzte, QString());
    }
    return r;
}

// Each case prepares the engine's answers and the call, then compares the order of calls, the
// records printed, the copies returned and the message. The table pins down how the run reacts:
// -998 starts a new page and repeats the row, -22 leads to the designer, other negative results
// end in a message. DruckBeenden stands last in every expected course, also after errors and a
// cancel.
TEST_F(ReportAusgabe, GeskripteteAblaeufe) {
    buchungen(3);
    const QString alle = U("DruckBeginnen Drucken ZeileDrucken ZeileDrucken ZeileDrucken TabelleAbschliessen DruckBeenden");
    struct Fall {
        const char* name;
        // Runs after the engine is in place and before the run, and may change the engine's
        // answers, the call and the global hooks.
        std::function<void(Skriptmaschine&, Lauf&)> vorbereiten;
        QString ablauf;
        QStringList gedruckt;
        // The number of copies after the run, not how often the rows were printed.
        int16_t kopien;
        QString meldung;  // start of the one message shown; empty: none
    };
    const QStringList eins2drei = {U("1"), U("2"), U("3")};
    const std::vector<Fall> faelle = {
        {"schlicht", [](Skriptmaschine&, Lauf&) {}, alle, eins2drei, 1, {}},
        {"Seite zweimal voll in einer Zeile",
         [](Skriptmaschine& s, Lauf&) { s.antwort(U("ZeileDrucken"), 2, -998).antwort(U("ZeileDrucken"), 3, -998); },
         U("DruckBeginnen Drucken ZeileDrucken ZeileDrucken=-998 Drucken ZeileDrucken=-998 Drucken ZeileDrucken "
           "ZeileDrucken TabelleAbschliessen DruckBeenden"),
         eins2drei, 1, {}},
        {"Abbruch im Fortschritt",
         [](Skriptmaschine&, Lauf&) {
             // The counter lives in the lambda, hence mutable. The second call returns -99: by
             // then row 1 is out, and the run goes straight to DruckBeenden without closing the
             // table.
             ReportDialogeAktuell().fortschritt = [n = 0](int32_t, const QString&, int) mutable { return ++n == 2 ? -99 : 0; };
         },
         U("DruckBeginnen Drucken ZeileDrucken DruckBeenden"), {U("1")}, 1, {}},
        {"Datei fehlt, Designer speichert",
         [](Skriptmaschine& s, Lauf&) { s.antwort(U("DruckBeginnen"), 1, -22); },
         U("DruckBeginnen=-22 LayoutBearbeiten ") + alle, eins2drei, 1, {}},
        {"Datei fehlt, Designer speichert nicht",
         [this](Skriptmaschine& s, Lauf& l) {
             // The scripted designer writes nothing, and Fehlt1.LST doesn't exist, so the run must
             // not try a second start. In the case before, the project file is there and the run
             // starts again.
             s.antwort(U("DruckBeginnen"), 1, -22);
             l.datei = dir.filePath(U("Fehlt1.LST"));
         },
         U("DruckBeginnen=-22 LayoutBearbeiten DruckBeenden"), {}, 1, {}},
        {"Wiederholen öffnet nur den Designer",
         [](Skriptmaschine&, Lauf& l) { l.wiederholen = true; },
         U("DruckBeginnen LayoutBearbeiten DruckBeenden"), {}, 1, {}},
        {"drei Kopien im Dialog",
         [](Skriptmaschine&, Lauf& l) {
             // The hook sets the options the real dialog would set. With the copies made by the
             // printer the rows are sent once, yet the 3 comes back to the caller.
             l.ziel = ausgabeziel::Abfragen;
             ReportDialogeAktuell().ausgabeDialog = [](int32_t j, QWidget*, const QString&, const QString&) {
                 DruckoptionSetzen(j, DruckoptionZiel, 1);
                 DruckoptionSetzen(j, DruckoptionKopien, 3);
                 DruckoptionSetzen(j, DruckoptionKopienImDrucker, 1);
                 return 0;
             };
         },
         alle, eins2drei, 3, {}},
        {"eigene Kopien",
         [](Skriptmaschine&, Lauf& l) {
             // Now the program makes the copies itself: it prints the rows twice within one job,
             // with ProjektZuruecksetzen between the passes. Without this option the same 2 copies
             // give a single pass, as the next case shows.
             Optionen().DruckKopienManuell = true;
             l.kopien = 2;
         },
         U("DruckBeginnen Drucken ZeileDrucken ZeileDrucken ZeileDrucken TabelleAbschliessen ProjektZuruecksetzen "
           "Drucken ZeileDrucken ZeileDrucken ZeileDrucken TabelleAbschliessen DruckBeenden"),
         eins2drei + eins2drei, 2, {}},
        {"Kopien ohne Option: eine",
         [](Skriptmaschine&, Lauf& l) { l.kopien = 2; }, alle, eins2drei, 2, {}},
        {"negatives Ende",
         [](Skriptmaschine& s, Lauf&) { s.antwort(U("DruckBeenden"), 1, -28).fehlertext(U("Datenträger voll")); },
         U("DruckBeginnen Drucken ZeileDrucken ZeileDrucken ZeileDrucken TabelleAbschliessen DruckBeenden=-28"),
         eins2drei, 1, U("Bei der Reportausgabe ist ein Problem entstanden!\r\rDatenträger voll")},
        {"negatives Ende ohne Grund",
         [](Skriptmaschine& s, Lauf&) { s.antwort(U("DruckBeenden"), 1, -28); },
         U("DruckBeginnen Drucken ZeileDrucken ZeileDrucken ZeileDrucken TabelleAbschliessen DruckBeenden=-28"),
         eins2drei, 1, U("Bei der Reportausgabe ist ein Problem entstanden!\r\rDer Fehler Nummer: -28 ist aufgetreten!")},
        {"Fehler in einer Zeile",
         [](Skriptmaschine& s, Lauf&) { s.antwort(U("ZeileDrucken"), 2, -4); },
         U("DruckBeginnen Drucken ZeileDrucken ZeileDrucken=-4 TabelleAbschliessen DruckBeenden"), {U("1")}, 1,
         U("Bei der Reportausgabe ist ein Problem entstanden!\r\rSie sollten den Report im Designer")},
        {"Liste ohne Listenobjekt",
         [](Skriptmaschine& s, Lauf&) { s.antwort(U("DruckBeginnen"), 1, DruckKeinListenobjekt); },
         U("DruckBeginnen=-25 DruckBeenden"), {}, 1,
         U("Bei der Reportausgabe ist ein Problem entstanden!\r\rDer Listen-Report enthält kein Listenobjekt")},
        {"nur Auswahl in Lesezeichenfolge",
         [](Skriptmaschine&, Lauf& l) {
             // The order differs from the data's on purpose: the rows must come as bookmarked, 3
             // before 1.
             l.nurAuswahl = true;
             l.auswahl = {3, 1};
         },
         U("DruckBeginnen Drucken ZeileDrucken ZeileDrucken TabelleAbschliessen DruckBeenden"), {U("3"), U("1")}, 1, {}},
        {"nur Auswahl ohne Lesezeichen: keine Zeile",
         [](Skriptmaschine&, Lauf& l) { l.nurAuswahl = true; },
         U("DruckBeginnen TabelleAbschliessen DruckBeenden"), {}, 1, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Hooks, options and messages outlive a case, so they are reset before the next one
        // prepares its own.
        ReportDialogeAktuell() = {};
        Optionen().DruckKopienManuell = false;
        anzeige.meldungen.clear();
        Skriptmaschine& s = skript();
        Lauf l;
        f.vorbereiten(s, l);
        EXPECT_EQ(ausgeben(l), f.kopien);
        EXPECT_EQ(ablauf(s), f.ablauf);
        EXPECT_EQ(gedruckt(s), f.gedruckt);
        if (f.meldung.isEmpty()) {
            EXPECT_TRUE(anzeige.meldungen.empty()) << anzeige.meldungen[0].text.toStdString();
        } else {
            ASSERT_EQ(anzeige.meldungen.size(), 1u);
            EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(f.meldung)) << anzeige.meldungen[0].text.toStdString();
        }
        EXPECT_FALSE(ReportLaeuft());
    }
}

// Checks which names and values the engine receives, and when. The log is cut down to definitions
// and the start, with each call shortened to its first letter and its first two arguments.
TEST_F(ReportAusgabe, VariablenUndEntwurfsdefinitionen) {
    buchungen(1);
    Skriptmaschine& s = skript();
    // The project uses two of the four fields, so LfdNr and Belegnummer must not be defined again
    // for the data row.
    s.benutzt({U("Buchungstext"), U("Brutto")});
    ausgeben({});
    // The caller's variable of type 0 is skipped; samples before the start,
    // only used names while printing, numbers without the locale.
    QStringList r;
    for (const auto& a : s.aufrufe())
        if (a.name == U("VariableDefinieren") || a.name == U("FeldDefinieren") || a.name == U("DruckBeginnen"))
            r << a.name.left(1) + u':' + a.argumente.mid(0, 2).join(u'=');
    // The D entry, with type 2 and the project path, divides the list. Before it, all four fields
    // have samples: 12345 for a number, the field's own name for a text. After it come the two
    // used fields with the real values. The blank in front of 2024 and 10.25 is the place of the
    // sign.
    EXPECT_EQ(r, (QStringList{U("V:Allgemeines.AusgabeJahr= 2024"), U("F:LfdNr=12345"), U("F:Belegnummer=Belegnummer"),
                              U("F:Buchungstext=Buchungstext"), U("F:Brutto=12345"),
                              U("D:2=") + projekt, U("F:Buchungstext=Zeile 1"), U("F:Brutto= 10.25")}));
}

// A sort order chosen in the engine comes back as text and ends up in the query, so it has to be
// one of those offered and name a field of the data. Any other choice must give a message and
// print nothing.
TEST_F(ReportAusgabe, SortierungNurAngeboteneUndGepruefte) {
    buchungen(3);
    struct Fall {
        QString gewaehlt;
        QStringList gedruckt;
        bool meldung;
    };
    const QStringList absteigend = {U("3"), U("2"), U("1")};
    // The last case is accepted: the text counts up to the null character, and what follows is
    // dropped, which leaves an order that was offered. The two cases before it start like an
    // offered order but contain more, so they are refused as a whole.
    for (const Fall& f : {Fall{U("Journal.Brutto DESC"), absteigend, false},
                          Fall{U("Extra.Wahl"), {}, true},  // offered by the caller but no field of the data
                          Fall{U("Brutto DESC; DROP TABLE Journal"), {}, true},
                          Fall{U("Journal.Brutto ASC, (SELECT 1)"), {}, true},
                          Fall{U("Journal.Brutto DESC") + QChar(0) + U("Müll"), absteigend, false}}) {
        SCOPED_TRACE(f.gewaehlt.toStdString());
        anzeige.meldungen.clear();
        Skriptmaschine& s = skript();
        ReportDialogeAktuell().sortierung = [g = f.gewaehlt](int32_t) { return g; };
        Lauf l;
        // The blank entry after the semicolon must not become a sort order of its own, and the
        // blanks around the name are dropped.
        l.sortierungen = U("Extra.Wahl ; ");
        ausgeben(l);
        EXPECT_EQ(gedruckt(s), f.gedruckt);
        EXPECT_EQ(anzeige.meldungen.size(), f.meldung ? 1u : 0u);
        if (f.meldung) {
            EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Fehler beim Neusortieren der Daten!\r\rNr: ")));
        }
        // The job is ended once even when sorting fails, otherwise it would stay open for the next
        // run.
        EXPECT_EQ(s.aufrufe(U("DruckBeenden")).size(), 1u);
        // Each source field twice, then the caller's own.
        const auto defs = s.aufrufe(U("SortierungDefinieren"));
        // Four fields in two directions make 8, plus the caller's one: 9. ASSERT, because index 8
        // is read below.
        ASSERT_EQ(defs.size(), 9u);
        EXPECT_EQ(defs[0].argumente, (QStringList{U("Journal.LfdNr ASC"), U("Journal.LfdNr ASC")}));
        EXPECT_EQ(defs[8].argumente[0], U("Extra.Wahl"));
    }
    // The three bookings are still there, so nothing after the semicolon was executed as SQL.
    EXPECT_EQ(AktiverMandant().MandantDatenbank.OpenRecordset(U("SELECT Count(*) FROM Journal")).Wert(0).ganzWert(), 3);
}

TEST_F(ReportAusgabe, LeereDatenNurKopfUndEnde) {
    Skriptmaschine& s = skript();
    // The set is open though empty, so ausgeben() keeps it instead of taking the full journal.
    ausgeben({}, daten_(Abfrage + U(" WHERE LfdNr < 0")));
    // No record: the table is still ended, which prints the head and the end.
    EXPECT_EQ(ablauf(s), U("DruckBeginnen TabelleAbschliessen DruckBeenden"));
}

// A print started while one runs (it yields to the event loop) is refused;
// the running one goes on untouched.
TEST_F(ReportAusgabe, ZweiterLaufWaehrendEinesLaufs) {
    buchungen(3);
    Skriptmaschine& s = skript();
    // Starts the second run at the first progress call alone; the later calls just let the first
    // run go on.
    int zweite = 0;
    ReportDialogeAktuell().fortschritt = [&](int32_t, const QString&, int) {
        if (zweite++ == 0) {
            dao::Recordset rs = daten_();
            int32_t typ = 2, ziel = 1;
            bool nein = false, w = false;
            int16_t k = 1;
            std::vector<dao::Lesezeichen> lz;
            ReportVariablen v;
            QString d = projekt, so;
            // A run that was carried out would clear this field. It has to survive the refused
            // one, because it belongs to the run still going on.
            ReportEinstellung.ExportDatei = U("läuft.pdf");
            ReportAusgeben(rs, typ, nein, lz, w, d, ziel, v, k, fensterHalter.get(), nullptr, so);
            EXPECT_EQ(ReportEinstellung.ExportDatei, U("läuft.pdf"));
        }
        return 0;
    };
    ausgeben({});
    EXPECT_EQ(gedruckt(s), (QStringList{U("1"), U("2"), U("3")}));
    // The second run never reached the engine.
    EXPECT_EQ(s.aufrufe(U("DruckBeginnen")).size(), 1u);
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text, ReportLaeuftMeldung);
}

// Calls ReportAusgeben directly, because ausgeben() would overwrite the export file name with its
// own leftovers.
TEST_F(ReportAusgabe, ExportparameterInIhrerFolge) {
    Skriptmaschine& s = skript();
    ReportEinstellung.ExportFormat = U("PDF");
    ReportEinstellung.ExportDatei = U("Journal.2024.pdf");
    ReportEinstellung.ExportPfad = U("C:\\Export\\");
    ReportEinstellung.AlsEmailSenden = true;
    ReportEinstellung.InZipArchiv = true;
    std::vector<dao::Lesezeichen> lz;
    ReportVariablen v;
    int32_t typ = 2, ziel = ausgabeziel::Datei;
    bool nein = false, w = false;
    int16_t k = 1;
    QString d = projekt, so;
    dao::Recordset rs = daten_();
    ReportAusgeben(rs, typ, nein, lz, w, d, ziel, v, k, fensterHalter.get(), nullptr, so);
    QStringList r;
    // Arguments 2 and 3 hold the parameter's name and its value.
    for (const auto& a : s.aufrufe(U("ExportparameterSetzen"))) r << a.argumente[2] + u'=' + a.argumente[3];
    // The comparison covers the order as well as the values. Subject and body were left empty and
    // get the default Reportausgabe. For the archive just the last ending is replaced, so
    // Journal.2024.pdf becomes Journal.2024.Zip and keeps the year.
    EXPECT_EQ(r, (QStringList{U("Export.Path=C:\\Export\\"), U("Export.File=Journal.2024.pdf"), U("Export.Quiet=1"),
                              U("Export.SendAsMail=1"), U("Export.Mail.ShowDialog=0"), U("Export.Mail.To="),
                              U("Export.Mail.BCC="), U("Export.Mail.Subject=Reportausgabe"),
                              U("Export.Mail.Body=Reportausgabe"), U("Export.SaveAsZIP=1"),
                              U("Export.ZIPPath=C:\\Export\\"), U("Export.ZIPFile=Journal.2024.Zip")}));
    // Both switches hold for one run; left on, the next export would be mailed and packed too.
    EXPECT_FALSE(ReportEinstellung.AlsEmailSenden);
    EXPECT_FALSE(ReportEinstellung.InZipArchiv);
}

// Grid mode: the array's rows are printed, as table fields for a list and
// as numbered variables of every row on one card; no sort orders.
TEST_F(ReportAusgabe, RasterStattDatensaetzen) {
    // The recordset has a row of its own, so the test would notice if it were printed instead of
    // the grid.
    buchungen(1);
    // Rows 1 to 3 and columns 0 to 1, bounds included.
    ui::TabellenArray a(1, 3, 0, 1);
    a.SetDefaultColumnType(0, 9);
    a.SetDefaultColumnType(1, 7);
    for (long r = 1; r <= 3; ++r) {
        a.SetValue(r, 0, vb::Variant(QStringLiteral("Konto %1").arg(r)));
        a.SetValue(r, 1, vb::Variant(double(r) * 1.5));
    }
    ui::TDBGrid g;
    // The data field names become the names the project sees: Name and Betrag as list fields,
    // Name01 and so on for a card.
    g.Columns().Add(0).setDataField(U("Name"));
    g.Columns().Add(1).setDataField(U("Betrag"));
    g.setArray(&a);
    for (const int32_t typ0 : {projekttyp::Liste, projekttyp::Karte}) {
        SCOPED_TRACE(typ0);
        Skriptmaschine& s = skript();
        std::vector<dao::Lesezeichen> lz;
        ReportVariablen v;
        int32_t typ = typ0, ziel = ausgabeziel::Drucker;
        bool nein = false, w = false;
        int16_t k = 1;
        // With a recordset this would be offered as a further sort order; with a grid it must be
        // ignored.
        QString d = projekt, so = U("Name");
        dao::Recordset rs = daten_();
        ReportAusgeben(rs, typ, nein, lz, w, d, ziel, v, k, fensterHalter.get(), &g, so);
        EXPECT_TRUE(s.aufrufe(U("SortierungDefinieren")).empty());
        QStringList namen;
        for (const auto& c : s.aufrufe(typ0 == projekttyp::Liste ? U("FeldDefinieren") : U("VariableDefinieren")))
            namen << c.argumente[0] + u'=' + c.argumente[1];
        if (typ0 == projekttyp::Liste) {
            EXPECT_EQ(ablauf(s), U("DruckBeginnen Drucken ZeileDrucken ZeileDrucken ZeileDrucken TabelleAbschliessen DruckBeenden"));
            // mid(2) drops the samples defined before the start. Betrag appears twice per row,
            // first as 0 and then with its value, and both are expected: row 2 gives Betrag=0 and
            // then Betrag= 3.
            EXPECT_EQ(namen.mid(2), (QStringList{U("Name=Konto 1"), U("Betrag=0"), U("Betrag= 1.5"), U("Name=Konto 2"),
                                                 U("Betrag=0"), U("Betrag= 3"), U("Name=Konto 3"), U("Betrag=0"),
                                                 U("Betrag= 4.5")}));
        } else {
            // One card carries every row; a card per row would repeat it.
            EXPECT_EQ(ablauf(s), U("DruckBeginnen Drucken DruckBeenden"));
            // The row number is appended with two digits, so row 3 becomes Name03.
            EXPECT_TRUE(namen.contains(U("Name03=Konto 3")));
            // Exactly once, which shows that the variables are not set again for each row.
            EXPECT_EQ(namen.count(U("Name01=Konto 1")), 1);
        }
    }
}

// The real engine: 25 bookings as a list with a sum line into a PDF.
TEST_F(ReportAusgabe, EchteListeAlsPdf) {
    buchungen(25);
    QString fehler;
    // Replaces the empty file from SetUp: no skript() is called here, so the real engine has to
    // read the project.
    ASSERT_TRUE(reportlauf::journalprojekt(projekt, fehler)) << fehler.toStdString();
    reportlauf::exportEinstellen(U("PDF"), dir.path(), U("Journal.pdf"));
    reportlauf::dateiAusgeben(projekt, daten_(), fensterHalter.get());
    for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();

    const QString text = druckhilfen::pdfSeiten(dir.filePath(U("Journal.pdf"))).join(u'\f');
    // Starting at -1 makes a missing first row fail too, since indexOf then returns -1, which is
    // not greater.
    qsizetype vorher = -1;
    for (int i = 1; i <= 25; ++i) {
        const qsizetype p = text.indexOf(QRegularExpression(QStringLiteral("\\bB%1\\s+Zeile %1\\b").arg(i)));
        EXPECT_GT(p, vorher) << i << text.toStdString();
        vorher = p;
    }
    // 10.25 × (1 + … + 25) = 3.331,25
    EXPECT_TRUE(text.contains(QRegularExpression(U("Summe\\s+3\\.331,25")))) << text.toStdString();
}

}  // namespace

// The engine's detail repeats what the message already says (a damaged file):
// the sentence stands once, the rest of the detail after it.
TEST(ReportFehlertext, DetailWiederholtDenSatzNicht) {
    // The sentence the message for error -24 is built on; the cases put it into the detail as well
    // or leave it out.
    const QString satz = DateiDefektMeldung();
    struct Fall {
        const char* name;
        QString detail;
        int vorkommen;
        QString rest;
    } faelle[] = {
        {"nur der Satz", satz, 1, QString()},
        {"Satz und Ursache", satz + U(" Zeile 3: kein JSON"), 1, U("Zeile 3: kein JSON")},
        {"andere Ursache", U("Datei fehlt"), 1, U("Datei fehlt")},
    };
    for (const Fall& f : faelle) {
        // The third case shows that the sentence comes from the number: the detail doesn't contain
        // it, and it is still expected once.
        const QString t = ReportFehlermeldung(-24, f.detail);
        EXPECT_EQ(t.count(satz), f.vorkommen) << f.name << ": " << t.toStdString();
        // What is left of the detail stands after a blank line and without its leading space. With
        // nothing left, the message has to end with the sentence itself, without trailing line
        // breaks.
        if (!f.rest.isEmpty()) EXPECT_TRUE(t.endsWith(U("\r\r") + f.rest)) << f.name << ": " << t.toStdString();
        else EXPECT_TRUE(t.endsWith(satz)) << f.name;
    }
}
