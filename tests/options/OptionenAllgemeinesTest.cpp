// The general options window: loading, the save (all or nothing), the
// passwords, the user administration and the layout maintenance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <sodium.h>

#include <functional>

#include "button/QXXPButton.h"
#include "common/Testanwendung.h"
#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Passwort.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "options/OptionenAllgemeines.h"
#include "platform/dao/Dao.h"
#include "platform/objects/Objekte.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Historie.h"
#include "users/Benutzerverwaltung.h"
#include "OptionenUmgebung.h"

// Two tables run through the same window: the first varies who is logged in and whether the user
// administration is on, the second varies the stored page. Each round sets the global state or the
// setting first and then opens a fresh window, because the window takes both over while it loads.
TEST_F(Optionsfenster, LadenGibtDieFreigabenAlsTabelle) {
    struct Fall {
        const char* name;
        bool admin, verwaltung;
        // Expected enabled states. Box 12 is locked just for a non-administrator while the
        // administration is on; button 4 needs both flags, so it is off in the first and third
        // row.
        bool kaestchen12, knopf4;
    };
    const Fall faelle[] = {
        {"Verwaltung aus", false, false, true, false},
        {"Administrator, Verwaltung an", true, true, true, true},
        {"anderer Benutzer, Verwaltung an", false, true, false, false},
    };
    for (const Fall& c : faelle) {
        SCOPED_TRACE(c.name);
        AktiverMandant().AdministratorAngemeldet = c.admin;
        AktiverMandant().BenutzerverwaltungAktiv = c.verwaltung;
        oeffnen([&](OptionenAllgemeines* f) {
            EXPECT_EQ(f->Mh3dCheck1[12]->isEnabled(), c.kaestchen12);
            EXPECT_EQ(f->MButton1[4]->isEnabled(), c.knopf4);
            EXPECT_FALSE(f->MButton1[5]->isEnabled());  // no toolbar files
            EXPECT_FALSE(f->MButton1[7]->isEnabled());  // no layout file
            EXPECT_FALSE(f->MButton1[10]->isEnabled());  // no link
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Allgemeine Einstellungen"));
        });
    }
    AktiverMandant().AdministratorAngemeldet = true;
    AktiverMandant().BenutzerverwaltungAktiv = false;
    // The stored page: 0..4 kept, anything else page 0.
    const std::pair<const char*, int> seiten[] = {{"0", 0}, {"4", 4}, {"7", 0}, {"-1", 0}, {"x", 0}, {"2", 2}};
    // The row with "2" has to stay last. Its callback switches to page 3, and the check after the
    // loop reads the page stored on closing; a further row would overwrite that value.
    for (const auto& [gespeichert, seite] : seiten) {
        SCOPED_TRACE(gespeichert);
        ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("AllgemeineEinstellungenLetzteSeite"), gespeichert));
        oeffnen([&](OptionenAllgemeines* f) {
            EXPECT_EQ(f->C1Tab1->Tab(), seite);
            // Button 15 follows the shown page: it is enabled on page 4 and disabled for the other
            // pages tried here.
            EXPECT_EQ(f->MButton1[15]->isEnabled(), seite == 4);
            if (seite == 2) f->C1Tab1->setTab(3);
        });
    }
    // Every way of closing stores the shown page.
    EXPECT_EQ(wert(QStringLiteral("AllgemeineEinstellungenLetzteSeite")), QStringLiteral("3"));
}

// A save with nothing changed still writes the settings and sets the report options, but must
// leave both stored passwords as they are and add nothing to the log. The password fields show a
// placeholder, so the save has to tell that placeholder from a typed password.
TEST_F(Optionsfenster, SpeichernOhneAenderungSchreibtDieEinstellungenUndProtokolliertNichts) {
    ASSERT_TRUE(OptionsPasswortSpeichern(1, QStringLiteral("haupt")));
    ASSERT_TRUE(OptionsPasswortSpeichern(2, QStringLiteral("option")));
    const QString h1 = wert(QStringLiteral("VGStatus1:")), h2 = wert(QStringLiteral("VGStatus2:"));
    // The program's report job, as the main window opens it.
    ReportJob = report::JobOeffnen(0);
    // Start of this save's share of the history. Entries made before it, for instance while the
    // job was opened, are skipped by indexing from here.
    const size_t vorher = report::Optionsverlauf(ReportJob).size();
    oeffnen([&](OptionenAllgemeines* f) {
        EXPECT_EQ(f->MskText[0]->Value(), OptionenAllgemeines::Platzhalter);
        EXPECT_EQ(f->MskText[1]->Value(), OptionenAllgemeines::Platzhalter);
        // The handler for button 1 saves and, when the save succeeds, closes the window. The
        // visibility check right after it therefore doubles as the check for success.
        f->MButton1_Click(1);
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_EQ(wert(QStringLiteral("FormZustand")), QStringLiteral("0"));
    EXPECT_EQ(wert(QStringLiteral("GoBDProtokoll")), QStringLiteral("0"));
    // "<fehlt>" is what the helper gives for a setting that is not there. This line asks for the
    // setting to be written, whatever its value.
    EXPECT_NE(wert(QStringLiteral("GoBDmitOptionspasswort")), QStringLiteral("<fehlt>"));
    // Compares the stored values themselves. Saving the placeholder as a password, or storing the
    // old password anew in another form, would show up here.
    EXPECT_EQ(wert(QStringLiteral("VGStatus1:")), h1);
    EXPECT_EQ(wert(QStringLiteral("VGStatus2:")), h2);
    EXPECT_TRUE(protokoll().empty());
    const auto verlauf = report::Optionsverlauf(ReportJob);
    // Must stop the test if fewer than four entries were added, since the lines below index up to
    // vorher + 3.
    ASSERT_GE(verlauf.size(), vorher + 4);
    EXPECT_EQ(verlauf[vorher].second, 0);
    // The order counts as well as the numbers: entry vorher + i must carry nummern[i], and the
    // first of them is set to 0.
    const int nummern[4] = {31, 135, 107, 79};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(verlauf[vorher + size_t(i)].first, nummern[i]);
    report::JobSchliessen(ReportJob);
    ReportJob = 0;
}

TEST_F(Optionsfenster, KaestchenSetzenIhreOptionen) {
    struct Fall {
        int kaestchen;
        // A pointer to member lets one loop clear and read a different field of the global options
        // for each row.
        bool ProgrammOptionen::* option;
    };
    // Numbers 12 and 22 are left out on purpose: they act on the active Mandant instead of a bool
    // in ProgrammOptionen. Box 22 is tested after the loop, box 12 in tests of its own.
    const Fall faelle[] = {
        {1, &ProgrammOptionen::KindfensterZustand},       {2, &ProgrammOptionen::ModaleFensterPositionen},
        {3, &ProgrammOptionen::TabellenOhneZebramuster},  {4, &ProgrammOptionen::EingabefelderHervorheben},
        {5, &ProgrammOptionen::VariableFontGröße},        {6, &ProgrammOptionen::LöschsperreStammdaten},
        {7, &ProgrammOptionen::AlleMandantenEinlesen},    {8, &ProgrammOptionen::DruckKopienManuell},
        {9, &ProgrammOptionen::ReportdateiNichtÄnderbar}, {10, &ProgrammOptionen::ReportZielSpeichern},
        {11, &ProgrammOptionen::EMailDruckMitDialog},     {13, &ProgrammOptionen::IconFensterBefehleEntfernbar},
        {14, &ProgrammOptionen::IconFensterLeisteSchliessbar}, {15, &ProgrammOptionen::IconFensterToolbarKlein},
        {16, &ProgrammOptionen::IconFensterFixierenAktuell},   {17, &ProgrammOptionen::IconFensterFixierenKomplett},
        {18, &ProgrammOptionen::VorschauSofortAnzeige},   {19, &ProgrammOptionen::VorschaumitKomprimierung},
        {20, &ProgrammOptionen::SummenZeilenSofortBerechnen}, {21, &ProgrammOptionen::ZeilenAbstandGenauer},
        {23, &ProgrammOptionen::AutoSichernProgEnde},     {24, &ProgrammOptionen::Tabellen3dAnzeige},
    };
    for (const Fall& c : faelle) {
        SCOPED_TRACE(c.kaestchen);
        // Cleared before the window opens, because the box is loaded from the option. The check
        // for 0 then proves the loading, and a true afterwards can come from nothing but the save.
        Optionen().*c.option = false;
        oeffnen([&](OptionenAllgemeines* f) {
            EXPECT_EQ(f->Mh3dCheck1[size_t(c.kaestchen)]->Value(), 0);
            f->Mh3dCheck1[size_t(c.kaestchen)]->setValue(1);
            f->MButton1_Click(1);
        });
        EXPECT_TRUE(Optionen().*c.option);
    }
    // Option button, combo and box 22; the cancel keeps everything.
    oeffnen([&](OptionenAllgemeines* f) {
        // Indexes are stored as they are: option button 3 gives text display 3, and the third
        // combo entry, index 2, gives GoBDProtokoll 2.
        f->Mh3dOption1[3]->setChecked(true);
        f->Combo1->setCurrentIndex(2);
        f->Mh3dCheck1[22]->setValue(1);
        f->MButton1_Click(1);
    });
    EXPECT_EQ(Optionen().IconFensterToolbarTextanzeige, 3);
    EXPECT_EQ(AktiverMandant().GoBDProtokoll, 2);
    EXPECT_TRUE(AktiverMandant().GoBDmitOptionspasswort);
    EXPECT_EQ(wert(QStringLiteral("GoBDProtokoll")), QStringLiteral("2"));
    const auto p = protokoll();
    // One save gives two entries, first for the combo and then for box 22. The exact count also
    // shows that the saves in the loop above logged nothing.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].first, QStringLiteral("Buchungshistorie (GoBD) geändert"));
    EXPECT_EQ(p[0].second, QStringLiteral("Neue Einstellung: Protokollierung permanent"));
    EXPECT_EQ(p[1].first.size(), 50);  // the Aktion is cut to its field
    EXPECT_EQ(p[1].second, QStringLiteral("Neue Einstellung: eingeschaltet"));
    oeffnen([&](OptionenAllgemeines* f) {
        f->Combo1->setCurrentIndex(0);
        f->MButton1_Click(0);
    });
    // Still 2 although the combo stood at 0 when button 0 closed the window. The unchanged log
    // size confirms that no save ran.
    EXPECT_EQ(AktiverMandant().GoBDProtokoll, 2);
    EXPECT_EQ(protokoll().size(), 2u);
}

TEST_F(Optionsfenster, PasswortfelderAlsTabelle) {
    struct Fall {
        const char* name;
        // An untouched field and an emptied one are different cases: the first keeps the stored
        // password, the second removes it.
        std::optional<QString> eingabe;  // nullopt: untouched
        bool vorhanden;                  // afterwards
        // After the field was emptied there is no password left, and the check is then expected to
        // accept the empty text.
        const char* gilt;                // a text that checks afterwards
        bool protokolliert;
    };
    const Fall faelle[] = {
        {"unberührt", std::nullopt, true, "Option1", false},
        {"Groß-/Kleinschreibung", QStringLiteral("option1"), true, "option1", true},
        {"neu", QStringLiteral("Neu€ß"), true, "Neu€ß", true},
        {"geleert", QString(), false, "", true},
    };
    for (const Fall& c : faelle) {
        SCOPED_TRACE(c.name);
        // Each round starts again from "Option1", so the rows do not depend on one another. The
        // log is counted after this call, which keeps anything the preparation might log out of
        // the difference.
        ASSERT_TRUE(OptionsPasswortSpeichern(2, QStringLiteral("Option1")));
        const size_t vorher = protokoll().size();
        oeffnen([&](OptionenAllgemeines* f) {
            if (c.eingabe) f->MskText[1]->setValue(*c.eingabe);
            f->MButton1_Click(1);
        });
        EXPECT_EQ(OptionsPasswortVorhanden(2), c.vorhanden);
        // The literals hold € and ß as several UTF-8 bytes each, so they have to be decoded before
        // the check.
        EXPECT_TRUE(OptionsPasswortPruefen(2, QString::fromUtf8(c.gilt)));
        EXPECT_EQ(protokoll().size(), vorher + (c.protokolliert ? 1 : 0));
        if (c.protokolliert) EXPECT_EQ(protokoll().back().first, QStringLiteral("Optionspasswort geändert"));
        // Never the clear text in the field or the file.
        EXPECT_FALSE(wert(QStringLiteral("VGStatus2:")).contains(QStringLiteral("ption")));
    }
}

// The administration cannot be switched on before an administrator record exists. The first window
// is refused; the second creates the record through the real user window, which runs modally
// inside the button's handler, and then saves.
TEST_F(Optionsfenster, EinschaltenErstMitAdministratorsatz) {
    ui::AntwortSkript skript;
    oeffnen([&](OptionenAllgemeines* f) {
        f->Mh3dCheck1[12]->setValue(1);
        f->MButton1_Click(1);
        EXPECT_TRUE(f->isVisible());  // refused, the window stays open
    });
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0].prompt,
              QStringLiteral("Bitte legen Sie zuerst über 'Benutzer...' den Administrator an."));
    EXPECT_FALSE(AktiverMandant().BenutzerverwaltungAktiv);
    // The refused save stopped before writing this setting, so the refusal leaves no half-saved
    // state behind.
    EXPECT_EQ(wert(QStringLiteral("FormZustand")), QStringLiteral("<fehlt>"));

    // The real Ulmarit stores the administrator (no password: the warning answered "Nein").
    skript.msgBox(ui::vbNo);
    oeffnen([&](OptionenAllgemeines* f) {
        f->Mh3dCheck1[12]->setValue(1);
        // Ticking box 12 is enough to enable the user button; nothing has been saved at this
        // point.
        ASSERT_TRUE(f->MButton1[4]->isEnabled());
        // Waits for the user window, however slow the machine: a timer that
        // fired before it opened would leave it open for good.
        QTimer warten;
        // The click on button 4 further down does not return until the user window is closed. The
        // input therefore has to come from a timer that fires within that window's event loop.
        QObject::connect(&warten, &QTimer::timeout, [&warten] {
            auto* b = qobject_cast<ulmarit::Benutzerverwaltung*>(QApplication::activeModalWidget());
            if (!b || !b->isVisible()) return;
            // Stopped before the input starts, so that a later tick cannot enter everything a
            // second time while the click is still being handled.
            warten.stop();
            b->Combo1->setCurrentIndex(0);
            b->MskText[1]->setText(QStringLiteral("Chef"));
            // In Qt, setText() does not emit textEdited, which is reserved for typing by the user.
            // It is emitted by hand so that the window notices the change.
            emit b->MskText[1]->textEdited(QStringLiteral("Chef"));
            b->MButton1[0]->click();
        });
        warten.start(20);
        f->MButton1_Click(4);
        warten.stop();
        // The record is there as soon as the user window has closed, before the options themselves
        // are saved. That is why the save below is now accepted.
        EXPECT_TRUE(BenutzerVorhanden(0));
        f->MButton1_Click(1);
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_TRUE(AktiverMandant().BenutzerverwaltungAktiv);
    EXPECT_EQ(wert(QStringLiteral("FormZustand")), QStringLiteral("1"));
    // Looks at the last entry alone, so it does not matter whether creating the user was logged
    // too.
    EXPECT_EQ(protokoll().back().second, QStringLiteral("Neue Einstellung: eingeschaltet"));
}

// The disabled box must not be the sole protection: values set by code and a direct call of the
// button's handler must have no effect either.
TEST_F(Optionsfenster, Kaestchen12VonAnderemBenutzerWirdIgnoriert) {
    AktiverMandant().BenutzerverwaltungAktiv = true;
    AktiverMandant().AdministratorAngemeldet = false;
    // Stored and active state both start as switched on. A save that took over the box would turn
    // the setting to "0" and be noticed.
    ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("FormZustand"), QStringLiteral("1")));
    int geoeffnet = 0;
    oeffnen([&](OptionenAllgemeines* f) {
        EXPECT_FALSE(f->Mh3dCheck1[12]->isEnabled());
        f->Mh3dCheck1[12]->setValue(0);  // by code, past its disabled state
        f->Mh3dCheck1[12]->setValue(1);
        // A user window opened anyway would be counted and closed.
        QTimer wache;
        QObject::connect(&wache, &QTimer::timeout, [&] {
            if (auto* b = qobject_cast<ulmarit::Benutzerverwaltung*>(QApplication::activeModalWidget())) {
                ++geoeffnet;
                // Ends the modal loop. Without it a window opened by mistake would block the
                // handler and the test would hang instead of failing.
                b->reject();
            }
        });
        wache.start(20);
        f->MButton1_Click(4);  // opens nothing
        // Leaves the box at "off" for the save, which is the value that would switch the
        // administration off if it were used.
        f->Mh3dCheck1[12]->setValue(0);
        f->MButton1_Click(1);
    });
    EXPECT_EQ(geoeffnet, 0);
    EXPECT_TRUE(AktiverMandant().BenutzerverwaltungAktiv);
    EXPECT_EQ(wert(QStringLiteral("FormZustand")), QStringLiteral("1"));
    AktiverMandant().AdministratorAngemeldet = true;
}

TEST_F(Optionsfenster, BenutzerknopfOhneBibliothek) {
    QTemporaryDir leer;
    // The folder list is replaced by one empty folder, so the library behind the user window
    // cannot be found and creating the window fails.
    objekte::BibliotheksordnerSetzen({leer.path()});
    ui::AntwortSkript skript;
    oeffnen([&](OptionenAllgemeines* f) {
        // Enables button 4 through the box, as a user would have to do before clicking it.
        f->Mh3dCheck1[12]->setValue(1);
        f->MButton1_Click(4);
        EXPECT_TRUE(f->isVisible());
    });
    ASSERT_EQ(skript.meldungen().size(), 1u);
    // Compares just the fixed beginning, because the description that follows is not laid down
    // here.
    EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(
        QStringLiteral("Fehler bei der Benutzerverwaltung.\rNr: 429\rBeschreibung: ")));
}

TEST_F(Optionsfenster, SymbolleistenUndLayoutsLoeschen) {
    // Three of the four names belong in the list: they start with "Menu" and end in ".cb2"
    // regardless of case. "TaldrinMenu.cb2" has "Menu" in the middle and must be neither listed
    // nor deleted.
    for (const char* n : {"MenuA.cb2", "MenuB.cb2", "menuC.CB2", "TaldrinMenu.cb2"}) {
        QFile d(Programmverzeichnis + QString::fromUtf8(n));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    }
    ui::AntwortSkript skript;
    // The answers are used up in the order of the questions: "Nein" and "Ja" for the two single
    // deletions, then "Ja" for deleting all.
    skript.msgBox(ui::vbNo).msgBox(ui::vbYes).msgBox(ui::vbYes);
    oeffnen([&](OptionenAllgemeines* f) {
        ASSERT_EQ(f->List1[0]->count(), 3);
        EXPECT_TRUE(f->MButton1[5]->isEnabled());
        f->List1[0]->setCurrentRow(1);
        // Read before the deletion, since the entry is gone afterwards. The list shows the name
        // without "Menu" and ".cb2", so both are added again to build the path below.
        const QString mitte = f->List1[0]->currentItem()->text();
        f->MButton1_Click(5);  // "Nein": nothing
        EXPECT_EQ(f->List1[0]->count(), 3);
        f->MButton1_Click(5);  // the middle one
        EXPECT_EQ(f->List1[0]->count(), 2);
        EXPECT_FALSE(QFile::exists(Programmverzeichnis + QStringLiteral("Menu") + mitte + QStringLiteral(".cb2")));
        // The selection stays at row 1, which now holds the former third entry, so the next
        // deletion has a target without a new choice.
        EXPECT_EQ(f->List1[0]->currentRow(), 1);
        QFile spaet(Programmverzeichnis + QStringLiteral("MenuSpaet.cb2"));
        ASSERT_TRUE(spaet.open(QIODevice::WriteOnly));
        spaet.close();
        // Button 6 has to look into the folder again instead of working through the list, which
        // does not know the late file.
        f->MButton1_Click(6);  // all, also the one written after opening
        EXPECT_EQ(f->List1[0]->count(), 0);
        EXPECT_FALSE(f->MButton1[5]->isEnabled());
    });
    const QStringList rest = QDir(Programmverzeichnis).entryList(QDir::Files);
    // Lists every file in the program folder, so the comparison also fails if anything else was
    // left there.
    EXPECT_EQ(rest, QStringList{QStringLiteral("TaldrinMenu.cb2")});
    EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Symbolleisten-Datei löschen"));
}


TEST_F(Optionsfenster, InfoseiteUndBilder) {
    Optionen().EingabeHervorhebungFarbe = 0xC0FFFF;
    Optionen().VideoleisteFarbeHintergrund = 0x804000;
    Optionen().VideoleisteFarbeText = 0xFFFFFF;
    ASSERT_TRUE(AktionProtokollieren(QStringLiteral("Erste Aktion"), QStringLiteral("a")));
    ASSERT_TRUE(AktionProtokollieren(QStringLiteral("Zweite Aktion"), QStringLiteral("b")));
    oeffnen([&](OptionenAllgemeines* f) {
        // Newest first; the caption names the engine, folder and file.
        EXPECT_EQ(vb::CStr(f->Aktionen.Value(0, 1)), QStringLiteral("Zweite Aktion"));
        EXPECT_TRUE(f->TDBGrid1->Caption().startsWith(QStringLiteral("Datenbank (SQLite 3.")));
        EXPECT_TRUE(f->TDBGrid1->Caption().endsWith(AktiverMandant().MandantDateiname));
        bool journal = false;
        for (long z = 0; z < f->DatenbankTabellen.Count(1); ++z) {
            const QString name = vb::CStr(f->DatenbankTabellen.Value(z, 0));
            // Access gives its system tables the prefix MSys; they are no use to the user and must
            // not appear among the tables.
            EXPECT_FALSE(name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive)) << name.toStdString();
            if (name == u"Journal") {
                // Remembers that the table was seen. Without the check after the loop, a missing
                // Journal would skip the date checks unnoticed.
                journal = true;
                // The last design change of a table the program made itself.
                EXPECT_TRUE(f->DatenbankTabellen.Value(z, 1).istDatum());
                // Date and time in full take 10 + 1 + 8 = 19 characters, as in "28.12.2026
                // 11:43:05".
                EXPECT_EQ(f->TDBGrid1->Zelltext(z, 1).size(), 19);
            }
        }
        EXPECT_TRUE(journal);
        for (int seite : {0, 4}) {
            f->C1Tab1->setTab(seite);
            // Lets the pending layout and paint events of the new page run before the picture is
            // taken.
            QApplication::processEvents();
            const QImage bild = f->grab().toImage();
            const QString name = QStringLiteral("optionen-allgemein-seite%1.png").arg(seite + 1);
            EXPECT_TRUE(bild.save(QStringLiteral(TALDRIN_BINARY_DIR "/") + name));
            // The pictures always go to the build folder. Those in the source tree are replaced
            // just when the variable is set and not empty, so a normal run leaves the
            // documentation unchanged.
            if (!qEnvironmentVariableIsEmpty("TALDRIN_BILDER_AKTUALISIEREN"))
                bild.save(QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/") + name);
        }
    });
}

namespace {

// Page 5: the change times of the tables and the action dates are shown in
// full, seconds included ("28.12.2026 11:43:..." before).
TEST_F(Optionsfenster, InfoseiteZeigtZeitpunkteGanz) {
    // Gives the action grid at least one row; the check for a row count above 0 would fail on an
    // empty log.
    ASSERT_TRUE(AktionProtokollieren(QStringLiteral("Test"), QStringLiteral("Eintrag")));
    oeffnen([&](OptionenAllgemeines* f) {
        f->C1Tab1->setTab(4);
        QApplication::processEvents();
        // Pairs each grid with its time column: column 1 holds the change time of a table, column
        // 0 the date of an action.
        for (auto [g, spalte] : {std::pair{f->TDBGrid1, 1}, std::pair{f->TDBGrid2, 0}}) {
            ASSERT_GT(g->Zeilenzahl(), 0);
            const QString text = g->Zelltext(0, spalte);
            EXPECT_EQ(text.size(), 19) << text.toStdString();
            // The column width is kept in twips and has to be converted before it can be compared
            // with the text width in pixels. The 8 pixels leave room beside the text, so that the
            // last digits are not cut off.
            EXPECT_GE(ui::TwipsZuPixelX(g->Columns(spalte).Width()), g->fontMetrics().horizontalAdvance(text) + 8)
                << text.toStdString();
        }
    });
}

}  // namespace

namespace {

// The "Internet" button names the configured web address and opens it;
// without one it names no placeholder and stays off.
TEST_F(Optionsfenster, InternetKnopfNurMitWebadresse) {
    struct Fall {
        const char* adresse;
        const char* beschriftung;
        bool an;
    };
    const Fall faelle[] = {{"", "Internet", false},
                           {"https://taldrin.example/", "Internet (https://taldrin.example/)", true}};
    for (const Fall& c : faelle) {
        SCOPED_TRACE(c.adresse);
        // Set before the window opens, because caption, state and address of the button are
        // derived from it on loading.
        Optionen().Webadresse = QString::fromUtf8(c.adresse);
        oeffnen([&](OptionenAllgemeines* f) {
            QXXPButton* k = f->MButton1[13];
            EXPECT_EQ(k->Caption(), QString::fromUtf8(c.beschriftung));
            EXPECT_FALSE(k->Caption().contains(QStringLiteral("example.com")));
            EXPECT_EQ(k->isEnabled(), c.an);
            // A disabled button must carry no address at all, so there is nothing it could open.
            EXPECT_EQ(k->Url(), c.an ? QString::fromUtf8(c.adresse) : QString());
        });
    }
    Optionen().Webadresse.clear();
}

}  // namespace

// The two font buttons name the font they choose, also the default one a
// fresh installation gives (the desktop's own, not a Windows font).
TEST_F(Optionsfenster, SchriftknoepfeNennenIhreSchrift) {
    // A full copy, because the test overwrites both fonts in the global options and puts
    // everything back at the end.
    const ProgrammOptionen vorher = Optionen();
    QFont klein(QStringLiteral("DejaVu Serif"));
    klein.setPointSizeF(8.5);
    const struct {
        QFont programm, leiste;
        // A null pointer means that the exact caption is not known beforehand, since the default
        // fonts depend on the desktop. Such a row checks just the family name; the other expects
        // 8.5 points written with a decimal comma.
        const char* erwartet[2];
    } faelle[] = {
        {Optionen().ProgrammSchrift, Optionen().SymbolleistenSchrift, {nullptr, nullptr}},
        {klein, klein, {"DejaVu Serif 8,5", "DejaVu Serif 8,5"}},
    };
    for (const auto& c : faelle) {
        Optionen().ProgrammSchrift = c.programm;
        Optionen().SymbolleistenSchrift = c.leiste;
        oeffnen([&](OptionenAllgemeines* f) {
            for (int i = 0; i < 2; ++i) {
                const QFont& s = i == 0 ? c.programm : c.leiste;
                // Button 2 belongs to the program font and button 3 to the toolbar font, hence 2 +
                // i.
                const QString text = f->MButton1[size_t(2 + i)]->Caption();
                // Needed beside the next check: with an empty family name, startsWith() would
                // accept an empty caption as well.
                EXPECT_FALSE(text.isEmpty()) << i;
                EXPECT_TRUE(text.startsWith(s.family())) << text.toStdString();
                if (c.erwartet[i]) EXPECT_EQ(text, QString::fromUtf8(c.erwartet[i]));
                EXPECT_FALSE(text.contains(QStringLiteral("Tahoma")));
            }
        });
    }
    Optionen() = vorher;
}
