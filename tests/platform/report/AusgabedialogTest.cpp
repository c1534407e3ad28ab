/*
 * Runs the print engine's dialogs without a user and checks what they leave in the job. A
 * Dialogskript must be set up before the call that opens a dialog: its steps work on the open
 * dialog, and the code a step returns ends it, Accepted giving 0 and Rejected giving DruckAbbruch.
 * The choices are then read back from print options, the chosen sort id or the path buffer. Other
 * tests print a list to PDF and watch the progress box from the row callback, and one replaces the
 * engine behind the job by a Skriptmaschine and compares its log.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTreeWidget>

#include "Laufhilfen.h"
#include "platform/report/Ausgabedialog.h"
#include "platform/report/Dialogskript.h"
#include "platform/report/Druckerausgabe.h"
#include "platform/report/Fortschritt.h"
#include "platform/report/Projektdateien.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Skriptmaschine.h"
#include "platform/report/Vorschau.h"
#include "platform/report/VorschauSpeicher.h"
#include "platform/ui/MsgBox.h"

using namespace report;
using namespace druckhilfen;
using namespace laufhilfen;

namespace {

class Dialoge : public Druckjob {
protected:
    void SetUp() override {
        // Test mode is switched on before the base SetUp, so that standard paths asked for from
        // there on lead to Qt's test folders and not to the user's own.
        QStandardPaths::setTestModeEnabled(true);
        Druckjob::SetUp();
        projekt = speichern(dir.filePath(U("Kontenliste.LST")), kontenliste());
    }
    // The sort orders are defined before the print begins. Id and shown text are separate
    // arguments: they are equal for the first two and differ for "Bezeichnung", shown as "Nach
    // Bezeichnung", which lets a test tell which one comes back.
    void sortierungenUndStart() {
        SortierungenBeginnen(job);
        SortierungDefinieren(job, U("Konten.Nr ASC"), U("Konten.Nr ASC"));
        SortierungDefinieren(job, U("Konten.Nr DESC"), U("Konten.Nr DESC"));
        SortierungDefinieren(job, U("Bezeichnung"), U("Nach Bezeichnung"));
        ASSERT_EQ(DruckBeginnen(job, 2, projekt, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    }
    QString projekt;
};

// A missing child is reported by name and returned as null. EXPECT is used because ASSERT cannot
// stand in a function that returns a value.
template <class T>
T* kind(QDialog& d, const char* name) {
    T* w = d.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

}  // namespace

TEST_F(Dialoge, AusgabeoptionenSetzenZielKopienLetzteSeiteUndSortierung) {
    sortierungenUndStart();
    Dialogskript skript;
    QStringList anzeigen;
    skript.schritt([&](QDialog& d) {
        EXPECT_EQ(kind<QLabel>(d, "Text")->text(), U("Datenquelle: Konten"));
        auto* s = kind<QComboBox>(d, "Sortierung");
        for (int i = 0; i < s->count(); ++i) anzeigen << s->itemText(i);
        // Index 2 is the third order defined, so the id read back later must be "Bezeichnung".
        s->setCurrentIndex(2);
        auto* z = kind<QComboBox>(d, "Ziel");
        // findData looks for the stored value 2, so the test does not depend on the order of the
        // targets in the box.
        z->setCurrentIndex(z->findData(2));
        kind<QSpinBox>(d, "Bis")->setValue(4);
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(AusgabeoptionenDialog(job, nullptr, U("Ausgabeeinstellungen"), U("Datenquelle: Konten")), 0);
    EXPECT_EQ(skript.titel(), std::vector<QString>{U("Ausgabeeinstellungen")});
    EXPECT_EQ(anzeigen, (QStringList{U("Konten.Nr ASC"), U("Konten.Nr DESC"), U("Nach Bezeichnung")}));
    EXPECT_EQ(GewaehlteSortierung(job), U("Bezeichnung"));
    EXPECT_EQ(DruckoptionLesen(job, DruckoptionZiel), 2);
    EXPECT_EQ(DruckoptionLesen(job, DruckoptionLetzteSeite), 4);
    DruckBeenden(job, 0);
}

TEST_F(Dialoge, DruckerMitDreiKopienUndAbbrechen) {
    sortierungenUndStart();
    {
        Dialogskript skript;
        skript.schritt([&](QDialog& d) {
            auto* z = kind<QComboBox>(d, "Ziel");
            z->setCurrentIndex(z->findData(1));
            kind<QSpinBox>(d, "Kopien")->setValue(3);
            return int(QDialog::Accepted);
        });
        ASSERT_EQ(AusgabeoptionenDialog(job, nullptr, U("Ausgabeeinstellungen"), U("Datenquelle: Konten")), 0);
        EXPECT_EQ(DruckoptionLesen(job, DruckoptionZiel), 1);
        EXPECT_EQ(DruckoptionLesen(job, DruckoptionKopien), 3);
        // The step left the sort box alone, so the first order defined counts.
        EXPECT_EQ(GewaehlteSortierung(job), U("Konten.Nr ASC"));
    }
    {
        Dialogskript skript;
        skript.schritt([](QDialog& d) {
            // Seven copies are entered and then rejected: the option must keep the 3 accepted in
            // the dialog before.
            kind<QSpinBox>(d, "Kopien")->setValue(7);
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(AusgabeoptionenDialog(job, nullptr, U("Ausgabeeinstellungen"), U("x")), DruckAbbruch);
        EXPECT_EQ(DruckoptionLesen(job, DruckoptionKopien), 3);
    }
    DruckBeenden(job, 0);
}

// Whatever the dialog holds, only an id of this run comes back: the caller
// puts it into SQL.
TEST_F(Dialoge, GewaehlteSortierungNurAusDenDefiniertenKennungen) {
    sortierungenUndStart();
    // Written straight into the job's choice, past the dialog, with a text that is no defined id:
    // the getter answers with an empty string.
    DruckwahlDesJobs(job).sortierung = U("Nr; DROP TABLE Konten");
    EXPECT_EQ(GewaehlteSortierung(job), QString());
    DruckwahlDesJobs(job).sortierung = U("Konten.Nr DESC");
    EXPECT_EQ(GewaehlteSortierung(job), U("Konten.Nr DESC"));
    DruckBeenden(job, 0);
    // The next run starts without a choice and with its own ids.
    SortierungenBeginnen(job);
    SortierungDefinieren(job, U("Bezeichnung"), U("Bezeichnung"));
    ASSERT_EQ(DruckBeginnen(job, 2, projekt, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    EXPECT_EQ(GewaehlteSortierung(job), QString());
    // This id was valid in the run before, but this run has defined "Bezeichnung" alone, so it is
    // refused too.
    DruckwahlDesJobs(job).sortierung = U("Konten.Nr DESC");
    EXPECT_EQ(GewaehlteSortierung(job), QString());
    DruckBeenden(job, 0);
}

TEST_F(Dialoge, ProjektdateiWaehlenZeigtBeschreibungenUndAbbrechen) {
    auto p = kontenliste();
    p.beschreibung = U("Journal mit Übertrag");
    speichern(dir.filePath(U("Journal.LST")), p);
    // A label file in the same folder, which the pattern *.LST must keep out of the list.
    QFile fremd(dir.filePath(U("Etikett.LBL")));
    ASSERT_TRUE(fremd.open(QIODevice::WriteOnly));
    fremd.write("[Description]\r\nText=Adressetiketten\r\n");
    fremd.close();
    // The buffer goes in as folder and pattern and comes out as the chosen path; a cancelled
    // dialog leaves it as it was.
    QString puffer = dir.path() + U("/*.LST");
    QStringList zeilen;
    Dialogskript skript;
    skript.schritt([&](QDialog& d) {
        auto* l = kind<QTreeWidget>(d, "Projekte");
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            zeilen << l->topLevelItem(i)->text(0) + U(" | ") + l->topLevelItem(i)->text(1);
        l->setCurrentItem(l->topLevelItem(1));
        return int(QDialog::Accepted);
    });
    skript.schritt([](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_EQ(ProjektdateiWaehlen(job, nullptr, U("Reportdatei wählen [Konten]"), 2 + 0x8000, puffer), 0);
    EXPECT_EQ(zeilen, (QStringList{U("Journal.LST | Journal mit Übertrag"), U("Kontenliste.LST | Kontenliste")}));
    EXPECT_EQ(puffer, dir.filePath(U("Kontenliste.LST")));
    QString zweiter = dir.path() + U("/*.LST");
    EXPECT_EQ(ProjektdateiWaehlen(job, nullptr, U("Reportdatei wählen [Konten]"), 2 + 0x8000, zweiter), DruckAbbruch);
    EXPECT_EQ(zweiter, dir.path() + U("/*.LST"));
}

TEST_F(Dialoge, FortschrittZeigtTextUndAbbrechenGibtMinus99OhneDatei) {
    QWidget fenster;
    const QString pdf = dir.filePath(U("abbruch.pdf"));
    int32_t nachAbbruch = 0;
    const int32_t e = liste(
        job, projekt, 200, [&] { pdfZiel(job, pdf); },
        [&](int i) {
            // Integer percent of 200 rows: row 10 gives 1000 / 200 = 5, row 50 gives 25.
            const int32_t r = FortschrittSetzen(job, U("Konto ") + QString::number(i), i * 100 / 200);
            Fortschrittsbox* box = Fortschrittsfenster(job);
            EXPECT_TRUE(box);
            if (!box) return false;
            if (i == 10) {
                EXPECT_EQ(box->windowTitle(), U("Reportausgabe"));
                EXPECT_EQ(box->text(), U("Konto 10"));
                EXPECT_EQ(box->prozent(), 5);
                EXPECT_TRUE(box->isVisible());
                EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            }
            EXPECT_EQ(r, 0) << i;
            if (i == 50) {
                // r was fetched before this click and is still 0. The click shows in the next
                // FortschrittSetzen, and since the callback goes on returning true, the
                // DruckAbbruch that liste returns comes from the button and not from the callback.
                box->abbrechenKnopf()->click();
                nachAbbruch = FortschrittSetzen(job, U("Konto 50"), 25);
            }
            return true;
        },
        &fenster);
    EXPECT_EQ(nachAbbruch, DruckAbbruch);
    EXPECT_EQ(e, DruckAbbruch);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(Fortschrittsfenster(job));
    EXPECT_EQ(ZeileDrucken(job), DruckNichtGestartet);
}

// The callers' tests put the stand-in in place: it records what the engine
// would show and answers from its script.
TEST_F(Dialoge, StellvertreterBeantwortetFortschrittUndDialoge) {
    auto s = std::make_unique<Skriptmaschine>();
    // The job takes ownership of the engine, so a plain pointer is kept to read the log
    // afterwards.
    Skriptmaschine* skript = s.get();
    // The number picks the call to be answered: FortschrittSetzen gives 0 the first time and
    // DruckAbbruch the second.
    skript->antwort(U("FortschrittSetzen"), 2, DruckAbbruch).antwort(U("AusgabeoptionenDialog"), 1, DruckAbbruch);
    skript->sortierung(U("Konten.Nr ASC")).projektdatei(U("/pfad/Konten.LST"));
    MaschineEinsetzen(job, std::move(s));
    EXPECT_EQ(FortschrittSetzen(job, U("Konto 1"), 10), 0);
    EXPECT_EQ(FortschrittSetzen(job, U("Konto 2"), 20), DruckAbbruch);
    EXPECT_EQ(AusgabeoptionenDialog(job, nullptr, U("Ausgabeeinstellungen"), U("Datenquelle: Konten")), DruckAbbruch);
    EXPECT_EQ(GewaehlteSortierung(job), U("Konten.Nr ASC"));
    QString puffer = U("/pfad/*.LST");
    EXPECT_EQ(ProjektdateiWaehlen(job, nullptr, U("Reportdatei wählen [Konten]"), 0x8002, puffer), 0);
    EXPECT_EQ(puffer, U("/pfad/Konten.LST"));
    VorschauZeigen(job, U("/pfad/Konten.LST"), QString(), nullptr);
    VorschauLoeschen(job, U("/pfad/Konten.LST"), QString());
    // The log writes the flags in hexadecimal (0x8002 as 8002) and DruckAbbruch as -99.
    EXPECT_EQ(skript->protokoll(),
              (QStringList{U("FortschrittSetzen(Konto 1, 10) = 0"), U("FortschrittSetzen(Konto 2, 20) = -99"),
                           U("AusgabeoptionenDialog(Ausgabeeinstellungen, Datenquelle: Konten) = -99"),
                           U("GewaehlteSortierung() = 0"),
                           U("ProjektdateiWaehlen(Reportdatei wählen [Konten], 8002, /pfad/*.LST) = 0"),
                           U("VorschauZeigen(/pfad/Konten.LST, ) = 0"), U("VorschauLoeschen(/pfad/Konten.LST, ) = 0")}));
}

// The designer opened while a print's progress box is up: the box goes, it
// would stand black in the middle of the design area.
TEST_F(Dialoge, DesignerSchliesstDieFortschrittsbox) {
    QWidget fenster;
    bool geprueft = false;
    const QString pdf = dir.filePath(U("designer.pdf"));
    liste(
        job, projekt, 3, [&] { pdfZiel(job, pdf); },
        [&](int i) {
            // The designer is opened once, from row 1, while the print is running; the callback
            // returns true so that the print goes on afterwards.
            if (i != 1) return true;
            EXPECT_TRUE(Fortschrittsfenster(job) && Fortschrittsfenster(job)->isVisible());
            Dialogskript skript;
            ui::AntwortSkript antworten;
            EXPECT_EQ(LayoutBearbeiten(job, &fenster, U("Journal"), 2, projekt), 0);
            EXPECT_EQ(skript.titel(), std::vector<QString>{U("Journal")});
            EXPECT_FALSE(Fortschrittsfenster(job) && Fortschrittsfenster(job)->isVisible());
            // Without this flag the test would pass even if the callback did not reach row 1.
            geprueft = true;
            return true;
        },
        &fenster);
    EXPECT_TRUE(geprueft);
}
