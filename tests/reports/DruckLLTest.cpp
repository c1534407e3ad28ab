/*
 * Drives the print dialog DruckLL through its widgets and handlers and checks what it leaves
 * behind for the caller. The fixture's dialog() loads it, fills the list and shows it; a test then
 * clicks or calls commask_Click and reads the dialog's own results (Druckabbruch, List1Tag, Tag)
 * or the global ReportEinstellung and AusgabeReportDatum. Globals that steer the dialog are set
 * before dialog() is called. The popup menu and the file dialog are replaced through function
 * hooks, message boxes are answered from a queue, and entries are deleted along with real files in
 * the test directory.
 */
#include "Reportmandant.h"
#include "common/Bildordner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QImage>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Programmverzeichnis.h"
#include "framework/Hauptfensterdienste.h"
#include "reports/DruckLL.h"
#include "reports/ReportVariablen.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/MsgBox.h"

using druckhilfen::U;

namespace {

class DruckLLTest : public Reportmandant {
protected:
    void SetUp() override {
        Reportmandant::SetUp();
        // Both hooks are globals that tests replace, so the originals are remembered here.
        popupVorher = PopupAuswahlZeigen;
        dateiVorher = DruckLLDateiFragen;
    }
    void TearDown() override {
        // The replacements capture locals of the test by reference. Left in place, they would
        // refer to variables that are gone once the test has ended.
        PopupAuswahlZeigen = popupVorher;
        DruckLLDateiFragen = dateiVorher;
        Reportmandant::TearDown();
    }
    // A loaded dialog, shown so that its activation runs.
    std::unique_ptr<DruckLL> dialog(QStringList zeilen = {U("Journal1.LST : Journal")}) {
        // Laden comes before the entries are added, and show comes last, so that the activation
        // already finds the filled list and its selection. With an empty list no row is selected.
        auto d = std::make_unique<DruckLL>();
        d->Laden();
        for (const QString& z : zeilen) d->List1->addItem(z);
        if (!zeilen.isEmpty()) d->List1->setCurrentRow(0);
        d->show();
        return d;
    }
    decltype(PopupAuswahlZeigen) popupVorher;
    decltype(DruckLLDateiFragen) dateiVorher;
};

TEST_F(DruckLLTest, AusgabeUndEmailSchaltenDieFelder) {
    // art is the index of the output button and mail the e-mail box; the rest are the fields
    // expected to be enabled. Only target 3 opens the file fields, and only there does the e-mail
    // box open the address fields. The copies belong to target 1 alone.
    struct Fall {
        int art;
        bool mail;
        bool datei, kopien, adresse;
    };
    for (const Fall& f : {Fall{0, false, false, false, false}, Fall{1, false, false, true, false}, Fall{2, true, false, false, false},
                          Fall{3, false, true, false, false}, Fall{3, true, true, false, true}, Fall{4, true, false, false, false}}) {
        // The trace number joins both inputs: 31 is target 3 with e-mail.
        SCOPED_TRACE(f.art * 10 + f.mail);
        auto d = dialog();
        d->EmailAusgabe->setChecked(f.mail);
        // click() instead of setChecked(), so that the button's click handling runs, with the
        // e-mail box already in its final state.
        d->Art[size_t(f.art)]->click();
        EXPECT_EQ(d->AusgabeZielRpt, f.art);
        EXPECT_EQ(d->Dateirahmen->isEnabled(), f.datei);
        EXPECT_EQ(d->Exportdatei->isEnabled(), f.datei);
        EXPECT_EQ(d->commask[4]->isEnabled(), f.datei);
        EXPECT_EQ(d->DateiArt[0]->isEnabled(), f.datei);
        EXPECT_EQ(d->Kopien->isEnabled(), f.kopien);
        EXPECT_EQ(d->EMailAdresse->isEnabled(), f.adresse);
        EXPECT_EQ(d->commask[5]->isEnabled(), f.adresse);
        EXPECT_EQ(d->commask[6]->isEnabled(), f.adresse);
    }
    // An empty list leaves only the new report.
    auto d = dialog({});
    EXPECT_FALSE(d->commask[1]->isEnabled());
    EXPECT_FALSE(d->commask[2]->isEnabled());
    EXPECT_TRUE(d->commask[3]->isEnabled());
    EXPECT_EQ(d->commask[3]->Caption(), U("Neuer Report"));
}

TEST_F(DruckLLTest, FormatwechselTauschtNurDieEndung) {
    // The extension starts at the last dot of the file name, so "Jahr.2024.pdf" keeps its year and
    // becomes "Jahr.2024.RTF". A dot in a folder does not count: "/srv/a.b/Liste" has no extension
    // and stays as it is, just like an empty name. Both slash and backslash end the folder part.
    struct Fall {
        const char* vorher;
        int format;
        const char* nachher;
    };
    for (const Fall& f : {Fall{"C:\\Daten\\Liste.pdf", 3, "C:\\Daten\\Liste.XLSX"}, Fall{"C:\\a.b\\x.pdf", 1, "C:\\a.b\\x.XML"},
                          Fall{"/home/a.b/Jahr.2024.pdf", 2, "/home/a.b/Jahr.2024.RTF"}, Fall{"Liste", 0, "Liste"},
                          Fall{"/srv/a.b/Liste", 3, "/srv/a.b/Liste"}, Fall{"", 3, ""}}) {
        SCOPED_TRACE(f.vorher);
        auto d = dialog();
        d->Art[3]->click();
        d->Exportdatei->setText(U(f.vorher));
        d->DateiArt[size_t(f.format)]->click();
        EXPECT_EQ(d->Exportdatei->text(), U(f.nachher));
    }
    // The file dialog proposes the name with the extension, in the documents folder for a bare name.
    Heimordner heim(true);
    auto d = dialog();
    d->Art[3]->click();
    d->DateiArt[3]->click();
    d->Exportdatei->setText(U("Liste"));
    QStringList gefragt;
    // Stands in for the file dialog: it records what it is asked and answers with a fixed path.
    DruckLLDateiFragen = [&](QWidget*, const QString& titel, const QString& filter, const QString& ordner, const QString& name) {
        gefragt = {titel, filter, ordner, name};
        return U("/tmp/gewählt.xlsx");
    };
    d->commask_Click(4);
    // Description and pattern of the filter are separated by a NUL character. The bare name
    // "Liste" has gained both the documents folder and the extension of format 3.
    EXPECT_EQ(gefragt, (QStringList{U("Dateiexport Excel-Format"), U("Excel-Dateien") + QChar(0) + U("*.XLSX"),
                                    heim.pfad() + U("/Documents/"), heim.pfad() + U("/Documents/Liste.XLSX")}));
    // The chosen path is taken over as it is; its small "xlsx" is not changed to capitals.
    EXPECT_EQ(d->Exportdatei->text(), U("/tmp/gewählt.xlsx"));
}

TEST_F(DruckLLTest, ArtmenueFuerNeuenReport) {
    // The menu answers count from 1 and include the empty separator entry, so 5 is "Abbruch".
    // Answer 2 gives type 3 and answer 3 gives type 1; 0 and 5 leave both the preset 2 and the
    // dialog as they were. Without AlleTypen no menu appears and the dialog closes with the preset
    // type.
    struct Fall {
        bool alleTypen;
        int16_t wahl;        // the menu's answer
        bool geschlossen;    // the dialog hid itself
        int32_t typ;         // VorgabeTyp afterwards
    };
    for (const Fall& f : {Fall{true, 2, true, 3}, Fall{true, 3, true, 1}, Fall{true, 0, false, 2}, Fall{true, 5, false, 2},
                          Fall{false, 0, true, 2}}) {
        SCOPED_TRACE(f.alleTypen * 10 + f.wahl);
        ReportEinstellung.AlleTypen = f.alleTypen;
        ReportEinstellung.VorgabeTyp = 2;
        QStringList menue;
        // Keeps the offered entries for the comparison below and returns the answer of the case.
        PopupAuswahlZeigen = [&](const QStringList& e, bool, QWidget*, const QString&, int, int) {
            menue = e;
            return f.wahl;
        };
        auto d = dialog();
        d->commask_Click(3);
        EXPECT_EQ(!d->isVisible(), f.geschlossen);
        EXPECT_EQ(ReportEinstellung.VorgabeTyp, f.typ);
        if (f.alleTypen)
            EXPECT_EQ(menue, (QStringList{U("&Listen-Report anlegen;;;1"), U("&Karteikarten-Report anlegen"),
                                          U("&Etiketten-Report anlegen"), QString(), U("Abbruch;Ende")}));
        else
            EXPECT_TRUE(menue.isEmpty());
        // A dialog closed through the button reports no abort, the index of the button as text,
        // and the selected list entry.
        if (f.geschlossen) {
            EXPECT_FALSE(d->Druckabbruch);
            EXPECT_EQ(d->List1Tag, U("3"));
            EXPECT_EQ(d->Tag, U("Journal1.LST : Journal"));
        }
    }
}

TEST_F(DruckLLTest, KontoblattrahmenNurImKontoblattmodus) {
    // Outside the account-sheet mode, confirming must not write the account range into the
    // settings.
    auto ohne = dialog();
    EXPECT_FALSE(ohne->Kontoblattrahmen->isVisible());
    ohne->commask_Click(1);
    EXPECT_EQ(EinstellungLesen(U("KontenbereichVonBisKonto")), QString());

    ReportEinstellung.KontoblattModus = true;
    ReportEinstellung.Kontenbereich = U("1000");
    // Mode, current account and stored range have to be set before the dialog is created, since it
    // shows them on opening.
    EinstellungSchreiben(U("KontenbereichVonBisKonto"), U("1000-1999"));
    auto d = dialog();
    EXPECT_TRUE(d->Kontoblattrahmen->isVisible());
    EXPECT_TRUE(d->NurbebuchteKonten->isChecked());  // a missing setting counts as "1"
    EXPECT_EQ(d->Option1[0]->text(), U("Akt&uelles Konto -> 1000"));
    EXPECT_EQ(d->Kontenbereich->text(), U("1000-1999"));
    d->NurbebuchteKonten->setChecked(false);
    d->Option1[2]->setChecked(true);
    // The blanks around the range are deliberate: the report receives "1000-1200", while the
    // stored setting keeps the text as typed.
    d->Kontenbereich->setText(U(" 1000-1200 "));
    d->commask_Click(1);
    EXPECT_EQ(ReportEinstellung.Kontenbereich, U("1000-1200"));
    EXPECT_FALSE(ReportEinstellung.NurBebuchteKonten);
    EXPECT_EQ(EinstellungLesen(U("KontenbereichOptionNurBebuchteKonten")), U("0"));
    EXPECT_EQ(EinstellungLesen(U("KontenbereichVonBisKonto"), vb::Variant(), false, true), U(" 1000-1200 "));
    // A second dialog shows that the stored "0" is read back.
    auto alle = dialog();
    EXPECT_FALSE(alle->NurbebuchteKonten->isChecked());
    // The second option passes an empty range, although the text field was filled by the previous
    // dialog.
    alle->Option1[1]->setChecked(true);
    alle->commask_Click(1);
    EXPECT_EQ(ReportEinstellung.Kontenbereich, QString());
}

TEST_F(DruckLLTest, EineZeileJeWaehrungUndDerKursDesReportdatums) {
    const QString haupt = AktiverMandant().Hauptwährung.trimmed();
    // The rates refer to the client's own main currency, so its code is put into the SQL instead
    // of a fixed one.
    const QByteArray h = haupt.toUtf8();
    // Three USD rows: 2023, the first half of 2024, and from July 2024 on; one CHF row.
    db().SqliteAusfuehren("INSERT INTO Wechselkurse (LfdNr, Währung, Hauptwährung, Kurs, Einheit, Von, Bis) VALUES "
                          "(11, 'USD', '" + h + "', 1.1, 1, 44927, 45291), (12, 'USD', '" + h + "', 1.2, 1, 45292, 45473), "
                          "(13, 'USD', '" + h + "', 1.3, 1, 45474, NULL), (20, 'CHF', '" + h + "', 0.9, 1, 45292, NULL)");
    // 1 March 2024 lies in row 12, valid from serial day 45292 to 45473 (1 January to 30 June). 1
    // August falls into the open-ended row 13. No row covers 1 January 2022, and there 13 is
    // expected as well.
    struct Fall {
        QDate datum;
        int32_t nr;
    };
    for (const Fall& f : {Fall{QDate(2024, 3, 1), 12}, Fall{QDate(2024, 8, 1), 13}, Fall{QDate(2022, 1, 1), 13}}) {
        SCOPED_TRACE(f.datum.toString().toStdString());
        auto d = dialog();
        QStringList eintraege;
        for (int i = 0; i < d->Währung->count(); ++i) eintraege << d->Währung->itemText(i);
        // The main currency comes first, then each foreign one once: the three USD rows give a
        // single entry, at index 2.
        EXPECT_EQ(eintraege, (QStringList{haupt, U("CHF"), U("USD")}));
        // The date field takes a serial day counted from 30 December 1899; 1 March 2024 becomes
        // 45352.
        d->Reportdatum->setValue(vb::Variant::Datum(double(QDate(1899, 12, 30).daysTo(f.datum))));
        d->Währung->setCurrentIndex(2);
        d->commask_Click(1);
        EXPECT_EQ(ReportEinstellung.WaehrungNr, f.nr);
        EXPECT_EQ(AusgabeReportDatum, f.datum);
    }
    auto d = dialog();
    d->commask_Click(1);
    // With the main currency left selected there is no rate row, which is reported as -1.
    EXPECT_EQ(ReportEinstellung.WaehrungNr, -1);
}

TEST_F(DruckLLTest, EntfLoeschtProjektUndBegleiter) {
    // The names differ in case on purpose: the companions of RG1.LST have to be found whatever
    // their spelling. RG1.CRD shares the base name but is not a companion and must survive, as
    // must RG2.LST.
    for (const char* n : {"RG1.LST", "rg1.lsv", "RG1.LSP", "rg1.~lst", "RG2.LST", "RG1.CRD"}) {
        QFile f(dir.filePath(U(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto d = dialog({U("RG1.LST : eins"), U("RG2.LST : zwei")});
    // The answer is queued before the key, because the question is asked while the key is being
    // handled.
    anzeige.antworte(knopf::vbNo);
    d->List1_KeyDown(Qt::Key_Delete);
    EXPECT_EQ(d->List1->count(), 2);
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    // The question names the file alone, the part of the entry before " : ".
    EXPECT_EQ(anzeige.meldungen[0].text, U("Möchten Sie diese Reportdatei löschen?\r\r") + Programmverzeichnis + U("RG1.LST"));
    EXPECT_EQ(anzeige.meldungen[0].titel, U("Reportdatei löschen"));
    anzeige.antworte(knopf::vbYes);
    d->List1_KeyDown(Qt::Key_Delete);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{U("RG1.CRD"), U("RG2.LST")}));
    ASSERT_EQ(d->List1->count(), 1);
    // The selection has moved to the remaining entry, which the next Delete key relies on.
    EXPECT_EQ(d->List1->currentRow(), 0);
    // The last one: the list is empty afterwards.
    anzeige.antworte(knopf::vbYes);
    d->List1_KeyDown(Qt::Key_Delete);
    EXPECT_EQ(d->List1->count(), 0);
}

// Deleting the last entry disables OK and "Report ändern" at the dialog's
// next activation, as after the question's message box.
TEST_F(DruckLLTest, JedeAktivierungSchaltetDieKnoepfe) {
    QFile f(dir.filePath(U("RG1.LST")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Closed before the dialog deletes it, since some platforms refuse to delete an open file.
    f.close();
    auto d = dialog({U("RG1.LST : eins")});
    d->activateWindow();
    // The test depends on real activation events, so it waits for the window system instead of
    // assuming the change.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    EXPECT_TRUE(d->commask[1]->isEnabled());
    anzeige.antworte(knopf::vbYes);
    d->List1_KeyDown(Qt::Key_Delete);
    ASSERT_EQ(d->List1->count(), 0);
    // Another window takes the activation, then the dialog again.
    QWidget anderes;
    // The dialog has to lose the activation first; activating a window that is already active
    // would bring no new event.
    anderes.show();
    anderes.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&anderes));
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    EXPECT_FALSE(d->commask[1]->isEnabled());
    EXPECT_FALSE(d->commask[2]->isEnabled());
    EXPECT_TRUE(d->commask[3]->isEnabled());
}

// The report date is the program's date field: the client's date format,
// the keypad's + and - step a day, a date outside its range is refused
// with the range message and the focus stays.
TEST_F(DruckLLTest, ReportdatumIstDasDatumsfeldDesProgramms) {
    const QDate vorher = AusgabeReportDatum;
    // Set before the dialog is created, which takes its starting value from here. The day before a
    // leap day makes the steps cross the end of the month.
    AusgabeReportDatum = QDate(2024, 2, 28);
    auto d = dialog();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->Reportdatum->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(d->Reportdatum->Text(), U("28.02.2024"));
    // From 28 February two steps forward lead over the 29th to 1 March, and one step back to 29
    // February.
    QTest::keyClick(d->Reportdatum->zeile(), Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(d->Reportdatum->zeile(), Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(d->Reportdatum->zeile(), Qt::Key_Minus, Qt::KeypadModifier);
    d->commask_Click(1);
    EXPECT_EQ(AusgabeReportDatum, QDate(2024, 2, 29));

    d = dialog();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    ui::AntwortSkript skript;
    d->Reportdatum->setFocus();
    QApplication::processEvents();
    d->Reportdatum->zeile()->selectAll();
    // The selection made before is replaced by the typing. The year 50 lies below the field's
    // minimum.
    QTest::keyClicks(d->Reportdatum->zeile(), U("01.01.0050"));
    EXPECT_FALSE(d->Reportdatum->Uebernehmen());
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(U("Die Eingabe liegt nicht im festgelegten Bereich!")))
        << skript.meldungen()[0].prompt.toStdString();
    EXPECT_TRUE(skript.meldungen()[0].prompt.contains(U("Minimalwert: ")));
    EXPECT_TRUE(d->Reportdatum->hatFokus());
    // The variable is global and outlives the dialog, so the earlier date is put back for the
    // tests that follow.
    AusgabeReportDatum = vorher;
}

TEST_F(DruckLLTest, StatustextBeimFokus) {
    auto d = dialog();
    // Drops texts reported while the dialog was opening, so that the list holds just the three
    // below.
    anzeige.hilfetexte.clear();
    for (QWidget* w : {static_cast<QWidget*>(d->Kopien), static_cast<QWidget*>(d->List1), static_cast<QWidget*>(d->Art[3])}) {
        // The event is sent straight to the widget, so the test does not depend on the window
        // being active.
        QFocusEvent fokus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w, &fokus);
    }
    EXPECT_EQ(anzeige.hilfetexte, (std::vector<QString>{U("Eingabe der Kopienanzahl für die Druckausgabe"),
                                                        U("Mit welcher Reportdatei soll die Ausgabe erfolgen?"),
                                                        U("Ausgabe in eine Exportdatei vornehmen")}));
    EXPECT_EQ(d->HelpContextID, 640);
}

TEST_F(DruckLLTest, SchliessenDurchDenRahmenIstAbbruch) {
    auto d = dialog();
    // Closing by the frame must look different from a button: abort set, "0" as the button and no
    // list entry.
    d->close();
    EXPECT_TRUE(d->Druckabbruch);
    EXPECT_EQ(d->List1Tag, U("0"));
    EXPECT_TRUE(d->Tag.isEmpty());
}

// The dialog as the user sees it, with and without the account-sheet frame.
TEST_F(DruckLLTest, BildMitUndOhneKontoblattrahmen) {
    const QString ziel = Bildordner();
    // Saving an image does not create missing folders.
    QDir().mkpath(ziel);
    for (bool konto : {false, true}) {
        SCOPED_TRACE(konto);
        ReportEinstellung.KontoblattModus = konto;
        ReportEinstellung.Kontenbereich = U("1000");
        auto d = dialog({U("Kontenblatt1.LST : Kontenblatt (Standard)"), U("Kontenblatt2.LST : ohne Beschreibung")});
        d->VideoSoftElastic2->setTitle(U("Reportdateien  (Dateimaske: Kontenblatt*.)"));
        // A fixed size keeps the pictures comparable, and the events are processed so that the
        // layout is settled before grabbing.
        d->resize(760, 520);
        QApplication::processEvents();
        const QImage bild = d->grab().toImage();
        ASSERT_FALSE(bild.isNull());
        bild.save(ziel + (konto ? U("/druckausgabe-kontoblatt.png") : U("/druckausgabe.png")));
        EXPECT_EQ(d->Kontoblattrahmen->isVisible(), konto);
        // Every frame inside the window, the list above the account frame.
        for (QWidget* w : {static_cast<QWidget*>(d->VideoSoftElastic2), static_cast<QWidget*>(d->Dateirahmen),
                           static_cast<QWidget*>(d->commask[1])})
            EXPECT_TRUE(d->rect().contains(w->geometry())) << w->objectName().toStdString();
        if (konto) {
            // geometry() is relative to the parent, so these comparisons hold for widgets placed
            // directly in the dialog.
            EXPECT_TRUE(d->rect().contains(d->Kontoblattrahmen->geometry()));
            EXPECT_LE(d->VideoSoftElastic2->geometry().bottom(), d->Kontoblattrahmen->geometry().top());
        }
    }
}

}  // namespace
