// The general options: the direct link's database, the print defaults, the
// mail settings, the action-log print, the hint texts, and a save that a
// second station's lock makes fail.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <sodium.h>

#include <functional>
#include <map>

#include "button/QXXPButton.h"
#include "common/Druckprobe.h"
#include "common/Zweitstation.h"
#include "common/Testanwendung.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Passwort.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "dialogs/Corvexa.h"
#include "framework/Titelhinweis.h"
#include "options/OptionenAllgemeines.h"
#include "platform/dao/Dao.h"
#include "platform/objects/Objekte.h"
#include "platform/report/Dialogskript.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Register.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Historie.h"
#include "OptionenUmgebung.h"

namespace {

// The file dialog of the link, answered by the test.
struct Dateiwahl : corvexa::OpenSaveDLG {
    QString antwort;
    // The dialog object belongs to the window code and may be gone when the test looks, so what it
    // was preset with is copied into strings of the fixture. A null pointer just skips the copy.
    QString* gesehenDatei = nullptr;
    QString* gesehenOrdner = nullptr;
    // Stands in for the user's choice: the preset name and folder are noted before the answer goes
    // into the return path. An empty answer returns false, which the window takes as a cancelled
    // dialog; a path returns true.
    bool Show() override {
        if (gesehenDatei) *gesehenDatei = m_fileName;
        if (gesehenOrdner) *gesehenOrdner = m_initDir;
        setReturnPath(antwort);
        return !antwort.isEmpty();
    }
};

// Fixture for the tests below. It swaps the factory of the file dialog for one that builds a
// Dateiwahl, so that clicking button 9 doesn't wait for a user, and offers helpers for link
// databases and for counting log rows.
struct OptionenWartung : Optionsfenster {
    // An alias and not a second script: replies queued here go into grundskript, and its messages
    // are read back through the same name.
    ui::AntwortSkript& skript = grundskript;
    // Read when the factory builds the dialog, so it has to be set before the click. It keeps its
    // value between clicks; a test that wants a cancelled dialog must clear it again.
    QString dialogAntwort;
    QString dialogDatei, dialogOrdner;

    void SetUp() override {
        Optionsfenster::SetUp();
        // The factory captures this and hands out pointers to members of the fixture, so it must
        // not stay installed once the fixture is gone. TearDown replaces it for that reason.
        OptionenAllgemeines::MorbekDateidialogErzeugen = [this] {
            auto d = std::make_unique<Dateiwahl>();
            d->antwort = dialogAntwort;
            d->gesehenDatei = &dialogDatei;
            d->gesehenOrdner = &dialogOrdner;
            return d;
        };
    }
    void TearDown() override {
        // Puts a factory for the real dialog class in place of the one bound to this fixture,
        // before the base class takes the rest down.
        OptionenAllgemeines::MorbekDateidialogErzeugen = [] {
            return corvexa::Erzeugen<corvexa::OpenSaveDLG>(QStringLiteral("OpenSaveDLG"));
        };
        // A test may have installed a handler that refers to its own local variables. Clearing it
        // here also covers a test that an ASSERT ended early.
        TitelhinweisZeigen = nullptr;
        Optionsfenster::TearDown();
    }
    // A database with the tables the link reads (a client file serves),
    // without those named in ohne.
    QString morbekDatei(const QString& name, const QStringList& ohne = {}) {
        // Copies client 1 under a new name and drops the unwanted tables from the copy only.
        // QFile::copy doesn't overwrite, so a name can be used once per data folder.
        const QString ziel = daten.pfad(name);
        // The client is closed first, so that its file isn't copied while this fixture has it
        // open. It is opened again right after the copy, because the tests go on working with the
        // active client.
        daten.mandantSchliessen();
        EXPECT_TRUE(QFile::copy(daten.mandantPfad(1), ziel));
        EXPECT_TRUE(daten.mandantOeffnen(1));
        if (!ohne.isEmpty()) {
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database db = ws.OpenDatabase(ziel);
            // Removing a table makes a file that is still a valid database but doesn't suit the
            // link, such as MRBK002.MDB without Konten.
            for (const QString& t : ohne) db.TableDefs().Delete(t);
            // Closed before the path is returned, so that the window's check doesn't meet a file
            // still held open here.
            db.Close();
            ws.Close();
        }
        return ziel;
    }
    // Counts the rows of the action log. count(*) gives one row even for an empty table, so 0
    // means no entries, while -1 means that the query delivered no row at all.
    long protokollzeilen() {
        dao::Anweisung a(AktiverMandant().MandantDatenbank, "SELECT count(*) FROM Aktionsprotokoll");
        return a.Schritt() ? long(vb::CLng(a.Spalte(0))) : -1;
    }
};

// Goes through the link twice: first from no link, with a cancelled, a good and two refused
// choices, then from an existing link that OK replaces. Inside the window the path is only pending
// in DirektverbindungAuswahl; the client's DirektDatenbankPfad is checked after the window has
// closed.
TEST_F(OptionenWartung, MorbekDatenbankWaehlenPruefenUndAufheben) {
    const QString gut = morbekDatei(QStringLiteral("MRBK001.MDB"));
    const QString ohneKonten = morbekDatei(QStringLiteral("MRBK002.MDB"), {QStringLiteral("Konten")});
    const QString text = daten.pfad(QStringLiteral("MRBK003.MDB"));
    {
        // The inner block closes the file, so its text is on disk before the window tries to read
        // it as a database.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Dies ist keine Datenbank.\n");
    }
    MandantZustand& m = AktiverMandant();
    // Path and flag are set together, here and further down, so that the window starts from a
    // consistent state.
    m.DirektDatenbankPfad.clear();
    m.Direktverbindung = false;
    oeffnen([&](OptionenAllgemeines* f) {
        // No link: empty, button 10 off; the dialog starts in the data folder.
        EXPECT_TRUE(f->DirektverbindungAuswahl.isEmpty());
        EXPECT_TRUE(f->MorbekDatenbank->text().isEmpty());
        EXPECT_FALSE(f->MButton1[10]->isEnabled());
        dialogAntwort.clear();  // cancelled
        f->MButton1_Click(9);
        EXPECT_EQ(dialogOrdner, m.Datenverzeichnis);
        EXPECT_TRUE(dialogDatei.isEmpty());
        EXPECT_TRUE(f->DirektverbindungAuswahl.isEmpty());
        EXPECT_FALSE(f->MButton1[10]->isEnabled());

        dialogAntwort = gut;
        f->MButton1_Click(9);
        EXPECT_EQ(f->DirektverbindungAuswahl, gut);
        EXPECT_EQ(f->MorbekDatenbank->text(), gut);
        EXPECT_TRUE(f->MButton1[10]->isEnabled());

        // A text file with the name and a database without Konten: refused,
        // the pending path stays, and now the dialog starts on that file.
        for (const QString& falsch : {text, ohneKonten}) {
            SCOPED_TRACE(falsch.toStdString());
            dialogAntwort = falsch;
            // The reply has to be queued before the click, because the message box comes up inside
            // that call.
            skript.msgBox(ui::vbOK);
            // The list of messages keeps growing over both rounds, so the check is for one more
            // than before and not for a fixed number.
            const size_t vorher = skript.meldungen().size();
            f->MButton1_Click(9);
            ASSERT_EQ(skript.meldungen().size(), vorher + 1);
            EXPECT_EQ(skript.meldungen().back().prompt,
                      QStringLiteral("Die gewählte Datei ist keine Morbek-Datenbank:") + QChar(13) + falsch);
            EXPECT_EQ(f->DirektverbindungAuswahl, gut);
            // The preset is the pending path and not the file refused last: in the second round
            // the dialog still starts on gut, although the text file was picked in between.
            EXPECT_EQ(dialogDatei, gut);
        }
        // Cancelled: unchanged.
        dialogAntwort.clear();
        f->MButton1_Click(9);
        EXPECT_EQ(f->DirektverbindungAuswahl, gut);
        EXPECT_TRUE(f->MButton1[10]->isEnabled());
        // Removed: empty and off, without a question.
        f->MButton1_Click(10);
        EXPECT_TRUE(f->DirektverbindungAuswahl.isEmpty());
        EXPECT_TRUE(f->MorbekDatenbank->text().isEmpty());
        EXPECT_FALSE(f->MButton1[10]->isEnabled());
        f->MButton1_Click(0);  // "Abbruch" changes nothing
    });
    EXPECT_TRUE(m.DirektDatenbankPfad.isEmpty());

    // With a link: shown and enabled. The same file in another letter case
    // counts as a change once OK hands it over.
    m.DirektDatenbankPfad = gut;
    m.Direktverbindung = true;
    // No file is created under this spelling. It names the copy MRBK001.MDB only as far as letter
    // case is ignored.
    const QString anders = daten.pfad(QStringLiteral("mrbk001.mdb"));
    oeffnen([&](OptionenAllgemeines* f) {
        EXPECT_EQ(f->MorbekDatenbank->text(), gut);
        EXPECT_TRUE(f->MButton1[10]->isEnabled());
        dialogAntwort = anders;
        f->MButton1_Click(9);
        EXPECT_EQ(dialogDatei, gut);  // preset with the linked file
        EXPECT_EQ(f->DirektverbindungAuswahl, anders);
        f->MButton1_Click(1);
    });
    // QString compares with letter case, so this pair shows that the new spelling was really
    // stored and not dropped as equal to the old one.
    EXPECT_EQ(m.DirektDatenbankPfad, anders);
    EXPECT_NE(m.DirektDatenbankPfad, gut);
    // The link points to a file of this test, so it is taken out of the client state again.
    m.DirektDatenbankPfad.clear();
    m.Direktverbindung = false;
}

TEST_F(OptionenWartung, GrundwerteFuerTabellenUndReportdruck) {
    ASSERT_TRUE(IniSchreiben(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("TabellenDruckSeitenaufbau"),
                             vb::Variant(QStringLiteral("A4;quer"))));
    const QDir p(Programmverzeichnis);
    // Eight files: the first six have the extensions to be deleted, in mixed letter case, so the
    // match must ignore case. Journal1.LST and Notiz.txt have to survive.
    const QStringList dateien = {QStringLiteral("Journal.lsp"), QStringLiteral("Mandant1.LBP"), QStringLiteral("Karte.CRP"),
                                 QStringLiteral("Journal.LSV"), QStringLiteral("a.lbv"),        QStringLiteral("b.CRV"),
                                 QStringLiteral("Journal1.LST"), QStringLiteral("Notiz.txt")};
    for (const QString& n : dateien) {
        // Opening for writing is enough to create an empty file. It is closed at the end of each
        // round, so no open handle stands in the way of the deletion.
        QFile f(p.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(p.mkpath(QStringLiteral("x.LSP")));  // cannot be deleted as a file
    oeffnen([&](OptionenAllgemeines* f) {
        // "Nein" changes nothing.
        skript.msgBox(ui::vbNo).msgBox(ui::vbNo);
        f->MButton1_Click(11);
        f->MButton1_Click(12);
        // The fallback "-" tells a missing key from an empty one. That matters after the reset,
        // where an empty result proves that the key is still there.
        EXPECT_EQ(IniLesen(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("TabellenDruckSeitenaufbau"), "-"),
                  QStringLiteral("A4;quer"));
        // Eight files and the INI file make nine, so after "Nein" none has been deleted. The
        // folder x.LSP isn't counted, because the filter takes files only.
        EXPECT_EQ(p.entryList(QDir::Files).size(), dateien.size() + 1);  // the INI file too
        skript.msgBox(ui::vbYes).msgBox(ui::vbYes);
        f->MButton1_Click(11);
        f->MButton1_Click(12);
        // Two questions answered with "Nein" and two with "Ja" make four. A fifth would be a
        // message about the folder that can't be deleted, and there must be none.
        ASSERT_EQ(skript.meldungen().size(), 4u);
        EXPECT_EQ(skript.meldungen()[0].prompt, QStringLiteral("Soll der Tabellendruck jetzt mit Grundwerten eingestellt werden?"));
        EXPECT_EQ(skript.meldungen()[0].buttons, ui::vbYesNo | ui::vbQuestion);
        EXPECT_TRUE(skript.meldungen()[1].prompt.startsWith(QStringLiteral("Soll die Reportausgabe auf Grundwerte zurückgesetzt werden?")));
        EXPECT_TRUE(f->isVisible());
    });
    // The key stays, empty; the six kinds are gone past the folder that is no file.
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("TabellenDruckSeitenaufbau"), "-"), QString());
    // Of the nine files six are gone, which leaves these three in order of name. The listing
    // leaves folders out, so x.LSP is checked on its own below.
    EXPECT_EQ(p.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Journal1.LST"), QStringLiteral("Notiz.txt"), QStringLiteral("Taldrin.INI")}));
    EXPECT_TRUE(QFileInfo(p.filePath(QStringLiteral("x.LSP"))).isDir());
}

TEST_F(OptionenWartung, MailEinstellungenOeffnenDenEchtenDialog) {
    oeffnen([&](OptionenAllgemeines* f) {
        QString titel;
        // Cancelled by the test as soon as it shows.
        QTimer abbruch;
        // Button 14 doesn't return while its dialog is open, so the test can only reach that
        // dialog from a timer that fires in the dialog's own event loop.
        QObject::connect(&abbruch, &QTimer::timeout, [&] {
            // The dialog is found by what it is: a visible QDialog other than the options window,
            // with that window as its parent.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d != f && d->isVisible() && d->parentWidget() == f) {
                    // The title is read before the dialog is rejected. It is also the proof that a
                    // dialog was shown: without one titel stays empty and the check below fails.
                    titel = d->windowTitle();
                    d->reject();
                }
        });
        // The timer repeats every 20 ms, so it doesn't matter how long the dialog takes to appear.
        abbruch.start(20);
        f->MButton1_Click(14);
        abbruch.stop();
        EXPECT_FALSE(titel.isEmpty());
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->MButton1[14]->toolTip(), QStringLiteral("Für EMail-Ausgaben diverse Einstellungen vornehmen"));
    });
}

// Adds what a real print needs: the report templates in the program folder, a report state for the
// length of the test, and a temporary folder for the output that is deleted with the fixture.
class AktionsprotokollDruck : public OptionenWartung {
protected:
    QTemporaryDir ausgabe;
    // Held in an optional so that its life can be fixed by hand: it begins after the templates are
    // in place and ends before the base class cleans up. If SetUp stops early it stays empty, and
    // reset() does nothing.
    std::optional<Reportzustand> reportzustand;
    void SetUp() override {
        OptionenWartung::SetUp();
        ASSERT_TRUE(GelieferteProjekteKopieren(programm.path(), {QStringLiteral("Aktionsprotokoll*.LST")},
                                               QStringLiteral("Aktionsprotokoll1.LST")));
        reportzustand.emplace();
    }
    void TearDown() override {
        reportzustand.reset();
        OptionenWartung::TearDown();
    }
};

// Prints the action log twice through the options window: first the print dialog is sent to the
// designer and then cancelled, then the log is exported and the text of the PDF is examined.
TEST_F(AktionsprotokollDruck, WiederholenAbbruchUndDruckNachPdf) {
    ASSERT_TRUE(AktionProtokollieren(QStringLiteral("Erste Aktion"), QStringLiteral("alt")));
    ASSERT_TRUE(AktionProtokollieren(QStringLiteral("Zweite Aktion"), QStringLiteral("neu")));
    // A day apart, so that the order is the date's.
    AktiverMandant().MandantDatenbank.Execute(
        QStringLiteral("UPDATE Aktionsprotokoll SET Aktionsdatum = Aktionsdatum - 1 WHERE Aktion = 'Erste Aktion'"),
        dao::dbFailOnError);
    {
        // The designer chosen (its window closed by the engine's script):
        // the choice comes back; then cancelled.
        report::Dialogskript entwurf;
        int runden = 0;
        // Called for each showing of the print dialog. The first time runden becomes 1 and button
        // 2 is pressed, the second time it becomes 2 and button 0 ends the loop.
        DruckLLZeigen = [&](DruckLL& d) { d.commask_Click(++runden == 1 ? 2 : 0); };
        oeffnen([&](OptionenAllgemeines* f) {
            f->C1Tab1->setTab(4);
            f->MButton1_Click(15);
            EXPECT_TRUE(f->isVisible());
        });
        // Exactly two rounds: one would mean that the dialog didn't come back after the designer,
        // three that the cancel wasn't obeyed.
        EXPECT_EQ(runden, 2);
    }
    const QString pdf = ausgabe.filePath(QStringLiteral("protokoll.pdf"));
    QStringList liste;
    // Replaces the handler above, whose counter has gone out of scope. The offered templates are
    // collected before the output is chosen and the print is started.
    DruckLLZeigen = [&](DruckLL& d) {
        for (int i = 0; i < d.List1->count(); ++i) liste << d.List1->item(i)->text();
        d.ArtSetzen(3);
        d.DateiArtSetzen(0);
        d.Exportdatei->setText(pdf);
        d.commask_Click(1);
    };
    oeffnen([&](OptionenAllgemeines* f) {
        f->C1Tab1->setTab(4);
        f->MButton1_Click(15);
    });
    // Messages collected during the print become failures with their own text, which says more
    // than a missing PDF would.
    for (const auto& m : oberflaeche.meldungen) ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(liste, QStringList{QStringLiteral("Aktionsprotokoll1.LST : Aktionsprotokoll (Standard)")});
    EXPECT_EQ(report::UnbekannteNamen(ReportJob), QStringList());
    const QStringList seiten = druckhilfen::pdfSeiten(pdf);
    ASSERT_EQ(seiten.size(), 1);
    const QString& s = seiten[0];
    EXPECT_TRUE(s.contains(QStringLiteral("Aktionsprotokoll"))) << s.toStdString();
    // indexOf gives -1 for a missing text. With zweite at least 0 and erste greater than zweite,
    // both entries are known to be on the page, so erste needs no check of its own.
    const qsizetype zweite = s.indexOf(QStringLiteral("Zweite Aktion")), erste = s.indexOf(QStringLiteral("Erste Aktion"));
    EXPECT_GE(zweite, 0) << s.toStdString();
    EXPECT_GT(erste, zweite) << s.toStdString();  // newest first
}

TEST_F(OptionenWartung, HinweistexteAufIhrenSteuerelementen) {
    // Keyed by control, so two slots that shared a control would overwrite each other and the
    // count would fall below 36.
    std::map<QWidget*, std::tuple<QString, QString, int>> hinweise;
    // Has to be in place before the window opens, because the hints are already expected when the
    // test code first runs in it.
    TitelhinweisZeigen = [&](QWidget* w, const QString& t, const QString& titel, int symbol) {
        hinweise[w] = {t, titel, symbol};
    };
    const QString note = QStringLiteral("Die Einstellung wird nur für die erste Anzeige verwendet,");
    const QChar CR(13);
    oeffnen([&](OptionenAllgemeines* f) {
        EXPECT_EQ(hinweise.size(), 36u);
        for (int slot = 0; slot < 36; ++slot) {
            SCOPED_TRACE(slot);
            QWidget* w = f->HinweisSteuerelement(slot);
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(hinweise.count(w));
            const auto& [text, titel, symbol] = hinweise[w];
            EXPECT_EQ(text, OptionenAllgemeines::Hinweistext(slot));
            EXPECT_EQ(titel, QStringLiteral("Hinweis:"));
            EXPECT_EQ(symbol, 1);
            EXPECT_FALSE(text.contains(u'\n'));
            // Six slots carry the note about the first display: 15 and 19 to 23. The comparison
            // works both ways, so a note on another slot fails too.
            const bool mitNote = slot == 15 || (slot >= 19 && slot <= 23);
            EXPECT_EQ(text.contains(CR + note + CR + QStringLiteral("es sei denn die Option 'Symbolleiste komplett fixieren' ist") +
                                    CR + QStringLiteral("eingeschaltet.")),
                      mitNote);
            // An empty line inside a hint is two carriage returns in a row, and only slots 29 and
            // 34 may have one.
            EXPECT_EQ(text.contains(QString(CR) + CR), slot == 29 || slot == 34);
        }
        // The loop compares each hint with its slot's text but not with a particular control.
        // These samples tie a few slots to the controls they belong to.
        EXPECT_EQ(f->HinweisSteuerelement(0), f->Mh3dCheck1[0]);
        EXPECT_EQ(f->HinweisSteuerelement(18), f->MButton1[4]);
        EXPECT_EQ(f->HinweisSteuerelement(20), f->Mh3dOption1[3]);
        EXPECT_EQ(f->HinweisSteuerelement(34), f->Combo1);
        EXPECT_TRUE(OptionenAllgemeines::Hinweistext(7).contains(
            QStringLiteral("Mandantenwechsel deutlich schneller. Falls viele Mandanten vorhanden") + CR +
            QStringLiteral("vorhanden sind, wird die Einschaltung empfohlen.")));
        // Controls without a slot keep their own short tooltip.
        EXPECT_FALSE(hinweise.count(f->MskText[0]));
        EXPECT_FALSE(f->MskText[0]->toolTip().isEmpty());
        EXPECT_FALSE(hinweise.count(f->MButton1[9]));
        EXPECT_TRUE(f->MorbekHinweis->Caption().startsWith(QStringLiteral("Hiermit können Sie eine Direktverbindung zu Morbek einstellen. Dadurch")));
        EXPECT_TRUE(f->Benutzerhinweis->Caption().endsWith(
            QString(CR) + CR + QStringLiteral("Falls Sie nicht als Administrator angemeldet sind, kann die Benutzerverwaltung nicht verändert werden.")));
        EXPECT_EQ(f->Passworthinweis->Caption(),
                  QStringLiteral("Das Hauptpasswort wird bei der Aktivierung des Mandanten, das Optionspasswort bei Aufruf der "
                                 "Funktion 'Optionen / Allgemeines' abgefragt."));
    });
    // Without the hint component: no hints, the panels still set.
    hinweise.clear();
    TitelhinweisZeigen = nullptr;
    oeffnen([&](OptionenAllgemeines* f) {
        EXPECT_TRUE(hinweise.empty());
        EXPECT_FALSE(f->MorbekHinweis->Caption().isEmpty());
        EXPECT_TRUE(f->Mh3dCheck1[7]->toolTip().isEmpty());
    });
}

// A second station holds the row "GoBDProtokoll": the save fails as a whole.
TEST_F(OptionenWartung, GesperrteZeileLaesstAllesWieEsWar) {
    ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("GoBDProtokoll"), QStringLiteral("0")));
    ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("FormZustand"), QStringLiteral("0")));
    // The value in memory is set to match the row, so that a change made by the failed save would
    // show in either place.
    AktiverMandant().GoBDProtokoll = 0;
    const QString pfad = daten.mandantPfad(1);
    Kindprozess halter(EinstellungHalten(pfad, QStringLiteral("GoBDProtokoll")));
    // Waits until the child process reports its lock. Without this the save could run first and
    // succeed.
    ASSERT_EQ(halter.hoeren(), "gesperrt");
    const long zeilen = protokollzeilen();
    oeffnen([&](OptionenAllgemeines* f) {
        f->Combo1->setCurrentIndex(2);
        skript.msgBox(ui::vbOK);
        f->MButton1_Click(1);
        // A failed save must not close the window, so that the entries aren't lost.
        EXPECT_TRUE(f->isVisible());
        ASSERT_FALSE(skript.meldungen().empty());
        EXPECT_TRUE(skript.meldungen().back().prompt.startsWith(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.")))
            << skript.meldungen().back().prompt.toStdString();
        EXPECT_TRUE(skript.meldungen().back().prompt.contains(QStringLiteral("Nr: ")));
    });
    // The child is told to let go and its exit is awaited before the database is read, so the
    // checks see the state after the lock has ended.
    halter.sagen("ende");
    EXPECT_EQ(halter.beenden(), 0);
    EXPECT_EQ(wert(QStringLiteral("GoBDProtokoll")), QStringLiteral("0"));
    // The number of log rows is the same as before, so the failed save has left no entry for a
    // change that didn't happen.
    EXPECT_EQ(protokollzeilen(), zeilen);
    EXPECT_EQ(AktiverMandant().GoBDProtokoll, 0);
}

}  // namespace
