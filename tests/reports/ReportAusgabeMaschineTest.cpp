/*
 * Runs a small journal list of three bookings through the real engine with its own dialogs and
 * checks that what is picked there reaches the output. A Dialogskript holds one step per expected
 * dialog; ausgeben() starts the run, the steps operate the widgets while it waits, and the titles
 * collected tell afterwards which dialogs came up and in what order. The preview's content has to
 * be read inside the step that answers the preview, since its files are gone once the run ends.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/report/Dialogskript.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/Projekt.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Seite.h"
#include "platform/report/Vorschau.h"
#include "platform/report/VorschauSpeicher.h"
#include "reports/ReportAusgabe.h"

using namespace report;
using druckhilfen::U;

namespace {

// The run against the engine itself: its output dialog, progress and
// preview, answered by a dialog script.
class ReportAusgabeMitMaschine : public druckhilfen::Druckjob {
protected:
    void SetUp() override {
        // Sends Qt's standard paths to test locations, so that nothing stored there by the real
        // dialogs touches the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        Druckjob::SetUp();
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        ReportJob = job;
        fenster = std::make_unique<QWidget>();
        fenster->setWindowTitle(U("Journal"));
        ProjektBauer b(Projektart::Liste);
        Tabelle& t = b.tabelle(U("Tabelle"), {20, 40, 170, 200}, {30, 140});
        t.datenzeilen.push_back(ProjektBauer::zeile(U("Daten"), {U("LfdNr"), U("Buchungstext")}));
        projekt = dir.filePath(U("Journal1.LST"));
        QString fehler;
        ASSERT_TRUE(ProjektSchreiben(projekt, b.roh(), fehler)) << fehler.toStdString();
        ReportDialogeAktuell() = ReportDialogeDerMaschine();
        Optionen().DruckKopienManuell = false;
        // The number in each text equals LfdNr, so the order of the printed texts shows directly
        // which sorting was applied.
        AktiverMandant().MandantDatenbank.SqliteAusfuehren(
            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, "
            "Netto) VALUES (1, 45293, 'B1', 'Zeile 1', '1000', '4400', 0, 102500, 102500), "
            "(2, 45294, 'B2', 'Zeile 2', '1000', '4400', 0, 205000, 205000), "
            "(3, 45295, 'B3', 'Zeile 3', '1000', '4400', 0, 307500, 307500)");
    }
    void TearDown() override {
        ReportDialogeAktuell() = ReportDialogeDerMaschine();
        ReportJob = 0;
        fenster.reset();
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
        Druckjob::TearDown();
    }
    // Starts a run whose target is left to the output dialog. The arguments are named locals
    // because the run can write back into them, as it does with the number of copies.
    void ausgeben() {
        dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(
            U("SELECT LfdNr, Buchungstext FROM Journal ORDER BY LfdNr"), dao::dbOpenDynaset);
        int32_t typ = projekttyp::Liste;
        int32_t ziel = ausgabeziel::Abfragen;
        int16_t kopien = 1;
        bool nurAuswahl = false, wiederholen = false;
        // Slot 0 is a placeholder; bookmarks of selected rows would follow from index 1.
        std::vector<dao::Lesezeichen> lz(1);
        ReportVariablen v;
        QString datei = projekt, sortierungen;
        ReportAusgeben(rs, typ, nurAuswahl, lz, wiederholen, datei, ziel, v, kopien, fenster.get(), nullptr, sortierungen);
    }
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    std::unique_ptr<QWidget> fenster;
    QString projekt;
};

// The rows' texts of the preview's first page, in the order drawn.
QStringList zeilenDerVorschau(int32_t job) {
    QStringList r;
    auto speicher = Vorschauspeicher(job);
    Seite s;
    // No preview or no readable first page gives an empty list, which then fails the comparison
    // with the expected rows instead of crashing.
    if (!speicher || !speicher->lesen(0, s)) return r;
    for (const Zeichenbefehl& b : s.befehle)
        if (b.text.startsWith(U("Zeile "))) r << b.text;
    return r;
}

}  // namespace

// Cancelling must end the run after the first dialog; choosing the screen must lead on to the
// preview, with the rows in the chosen order. Both directions are tried, because ascending alone
// would also pass if the choice were ignored: the data already comes sorted by LfdNr.
TEST_F(ReportAusgabeMitMaschine, DieWahlImAusgabedialogErreichtDenLauf) {
    struct Fall {
        const char* name;
        int ziel;             // 0: "Abbrechen"
        QString sortierung;   // the id chosen
        std::vector<QString> dialoge;
        QStringList zeilen;   // of the preview
    };
    const std::vector<Fall> faelle = {
        {"Abbrechen", 0, {}, {U("Ausgabeeinstellungen")}, {}},
        {"Bildschirm, absteigend", ausgabeziel::Bildschirm, U("Journal.LfdNr DESC"),
         {U("Ausgabeeinstellungen"), U("Seitenansicht")}, {U("Zeile 3"), U("Zeile 2"), U("Zeile 1")}},
        {"Bildschirm, aufsteigend", ausgabeziel::Bildschirm, U("Journal.LfdNr ASC"),
         {U("Ausgabeeinstellungen"), U("Seitenansicht")}, {U("Zeile 1"), U("Zeile 2"), U("Zeile 3")}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        anzeige.meldungen.clear();
        QStringList zeilen;
        QStringList angeboten;
        Dialogskript skript;
        // Answers the output dialog. If a combo box is missing it rejects, so the test fails on
        // the titles and rows rather than on a null pointer.
        skript.schritt([&](QDialog& d) {
            if (f.ziel == 0) return int(QDialog::Rejected);
            auto* z = d.findChild<QComboBox*>(U("Ziel"));
            auto* s = d.findChild<QComboBox*>(U("Sortierung"));
            if (!z || !s) return int(QDialog::Rejected);
            // Selected by the stored value, not by position, so the test doesn't depend on the
            // order of the entries.
            z->setCurrentIndex(z->findData(f.ziel));
            for (int i = 0; i < s->count(); ++i) angeboten << s->itemData(i).toString();
            s->setCurrentIndex(s->findData(f.sortierung));
            return int(QDialog::Accepted);
        });
        skript.schritt([&](QDialog&) {
            zeilen = zeilenDerVorschau(job);
            return int(QDialog::Accepted);
        });
        ausgeben();
        EXPECT_EQ(skript.titel(), f.dialoge);
        EXPECT_EQ(zeilen, f.zeilen);
        // On cancelling, the step returns before it collects the offered orders, so there is
        // nothing to compare.
        if (f.ziel) {
            EXPECT_TRUE(angeboten.contains(f.sortierung)) << angeboten.join(u',').toStdString();
        }
        // gtest evaluates the streamed part just when the check fails, so meldungen[0] is not
        // touched on an empty list.
        EXPECT_TRUE(anzeige.meldungen.empty()) << anzeige.meldungen[0].text.toStdString();
        EXPECT_FALSE(Vorschauspeicher(job)) << "the preview files stay";
        EXPECT_FALSE(ReportLaeuft());
    }
}

// Without a project the engine's file dialog offers those of the program
// folder; the one chosen goes on to the output dialog.
TEST_F(ReportAusgabeMitMaschine, OhneProjektWaehltDerDateidialog) {
    // A global that later tests share, so it is kept here and put back right after the run.
    const QString vorher = Programmverzeichnis;
    Programmverzeichnis = dir.path() + u'/';
    // The empty path is what makes the run ask for a project file.
    projekt.clear();
    QStringList angeboten;
    QString text;
    Dialogskript skript;
    skript.schritt([&](QDialog& d) {
        auto* l = d.findChild<QTreeWidget*>(U("Projekte"));
        // An empty list is rejected, which leaves angeboten empty and makes the comparison below
        // fail.
        if (!l || l->topLevelItemCount() == 0) return int(QDialog::Rejected);
        for (int i = 0; i < l->topLevelItemCount(); ++i) angeboten << l->topLevelItem(i)->text(0);
        l->setCurrentItem(l->topLevelItem(0));
        return int(QDialog::Accepted);
    });
    // Reads the data source shown and cancels: reaching this dialog is enough, nothing has to be
    // printed.
    skript.schritt([&](QDialog& d) {
        if (auto* t = d.findChild<QLabel*>(U("Text"))) text = t->text();
        return int(QDialog::Rejected);
    });
    ausgeben();
    Programmverzeichnis = vorher;
    EXPECT_EQ(skript.titel(), (std::vector<QString>{U("Reportdatei wählen [Journal]"), U("Ausgabeeinstellungen")}));
    EXPECT_EQ(angeboten, QStringList{U("Journal1.LST")});
    EXPECT_EQ(text, U("Datenquelle: Journal"));
    EXPECT_TRUE(anzeige.meldungen.empty());
    EXPECT_FALSE(ReportLaeuft());
}
