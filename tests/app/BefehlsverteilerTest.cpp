// The command dispatcher and the working windows of the main window.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "StartUmgebung.h"
#include "app/Befehlstabelle.h"
#include "app/Hauptfensteroberflaeche.h"
#include "app/MDIForm1.h"
#include "app/Programmteile.h"
#include "core/Testumgebung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Konvertierung.h"

namespace {

// A working window of the given class name that takes its caption from
// what the command gives it.
class Probefenster : public ui::Arbeitsfenster {
public:
    // The name goes to the base, where offeneFenster later finds it through the window list. The
    // caption tells two windows of the same name apart.
    Probefenster(const QString& name, const QString& titel) : ui::Arbeitsfenster(name) { setCaption(titel); }
    int entladen = 0;

protected:
    // Leaves the flag as it came, so the window lets itself be closed; Stur further down sets it
    // to refuse.
    void Form_Unload(bool&) override { ++entladen; }
};

// The order of the members matters. Programmordner calls testApp() and sets the program folder and
// the options before the main window, a widget, is built. The binding takes a reference to f and
// so has to follow it. Destruction runs backwards, which puts the saved options back after the
// window is gone.
struct Verteiler : ::testing::Test {
    Programmordner programm;
    Benutzerzustand zustand;
    MDIForm1 f;
    Hauptfensteranbindung anbindung{f};
    // Windows built by the factories, counted by class name. Reading with [] adds an entry of
    // zero, so a test that checks empty() must do so before it indexes.
    std::map<QString, int> erzeugt;
    // Calls of the registered routines with their argument, in the order they came.
    std::vector<std::pair<QString, int16_t>> aufrufe;

    void SetUp() override {
        f.Laden();
        f.show();
    }
    void TearDown() override {
        f.arbeitsbereich()->closeAllSubWindows();
        // Qt deletes objects marked with deleteLater only from a running event loop. None runs
        // here, so their delete events are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The registered factories and routines hold a pointer to this fixture, so the
        // registrations must not outlive it.
        ProgrammteileLeeren();
    }
    // Windows of that class whose caption comes from the argument.
    void fabrik(const QString& name, std::function<QString(int16_t)> titel) {
        // Name and caption function are captured by value because the factory is called long after
        // this method has returned. The count goes up before the window is built and stays when
        // the window is closed, so it tells how often one was opened, not how many are open.
        FensterfabrikEintragen(name, [this, name, titel](int16_t arg) -> ui::Arbeitsfenster* {
            ++erzeugt[name];
            return new Probefenster(name, titel(arg));
        });
    }
    void routine(const QString& name) {
        // Records the call instead of opening a dialog, so a test can compare which routine a
        // command reached and with which argument.
        ProgrammroutineEintragen(name, [this, name](int16_t arg) { aufrufe.emplace_back(name, arg); });
    }
    // Hands the tool straight to the main window's click handler, without a mouse event. Names the
    // library does not know get a tool in the band "Probe", so status fields can be clicked by
    // name as well.
    void klick(const QString& name) {
        ui::Tool* t = f.ActiveBar21->BibliothekNamens(name);
        std::unique_ptr<ui::Befehlsleiste> hilfsleiste;
        if (!t) {
            // A tool of that name in a band of its own, as a status field or a
            // pop-up entry would be.
            ui::Band* b = f.ActiveBar21->BandNamens(QStringLiteral("Probe"));
            // The band and its tools are made at the first use and found again by later clicks of
            // the same test.
            if (!b) {
                b = f.ActiveBar21->BandHinzufuegen(QStringLiteral("Probe"));
                b->setType(ui::Bandart::Popup);
            }
            t = b->ToolNamens(name);
            if (!t) t = b->ToolHinzufuegen(9999, name);
        }
        f.ActiveBar21_ToolClick(*t);
        // Lets queued events run, so the caller sees the state after the command has taken effect.
        ui::DoEvents();
    }
    int offeneFenster(const QString& name) {
        int n = 0;
        // Counting starts at 1, so the entry at index 0 is left out. The name must match in upper
        // and lower case.
        for (int i = 1; i < ui::Fensterliste::Anzahl(); ++i)
            if (ui::Fensterliste::NameVon(ui::Fensterliste::Fenster(i)) == name) ++n;
        return n;
    }
};

}  // namespace

// Nothing is registered yet when the test begins, so the first group is refused for want of its
// program part, while the second group needs none.
TEST_F(Verteiler, OhneSeinenProgrammteilBleibtEinBefehlGesperrt) {
    for (const char* n : {"BuchenBearbeiten", "StammdatenKonten", "AuswertenSuSa", "StammdatenMandanten-Wechsel",
                          "AktiverMandant", "OptionenAllgemeines", "mTextanpassen", "OptionenDatensicherung"}) {
        EXPECT_FALSE(f.BefehlErlaubt(QString::fromUtf8(n))) << n;
    }
    for (const char* n : {"Ende", "Infoüber", "Benutzeranmeldung", "RodezuzUmsatz", "miAlleschließen"}) {
        EXPECT_TRUE(f.BefehlErlaubt(QString::fromUtf8(n))) << n;
    }
    // Registering the routine is enough to release the command, although the main window was
    // loaded before: the answer is worked out when it is asked for.
    routine(QStringLiteral("MandantWechselForm"));
    EXPECT_TRUE(f.BefehlErlaubt(QStringLiteral("AktiverMandant")));
    // Command names are matched with regard to case.
    EXPECT_FALSE(f.BefehlErlaubt(QStringLiteral("aktivermandant")));
    // Every name of the table is there once.
    std::set<QString> namen;
    // insert() reports false in second for a name already in the set, so a duplicate row fails
    // here with its name.
    for (const Befehlszeile& z : Befehlstabelle()) EXPECT_TRUE(namen.insert(QString::fromUtf8(z.name)).second) << z.name;
}

// Ten commands are clicked, but eight calls are expected: the date and the help text are display
// fields that start no routine.
TEST_F(Verteiler, StatusfelderUndMenuebefehlFuehrenZumSelbenDialog) {
    routine(QStringLiteral("MandantWechselForm"));
    routine(QStringLiteral("BuchungsjahrWechsel"));
    routine(QStringLiteral("JournalSicherung"));
    for (const char* n : {"StammdatenMandanten-Wechsel", "AktiverMandant", "MandantSuchname", "StammdatenMandantNeu",
                          "StammdatenMandantlöschen", "Buchungsjahr", "OptionenJournalsicherung",
                          "OptionenJournalrücksicherung", "Datum", "Hilfstext"}) {
        klick(QString::fromUtf8(n));
    }
    // The argument separates commands that share a routine: for the client dialog 0 switches, 1
    // creates and 2 deletes; for the journal 1 backs up and 0 restores.
    const std::vector<std::pair<QString, int16_t>> erwartet = {
        {"MandantWechselForm", 0}, {"MandantWechselForm", 0}, {"MandantWechselForm", 0},
        {"MandantWechselForm", 1}, {"MandantWechselForm", 2}, {"BuchungsjahrWechsel", 0},
        {"JournalSicherung", 1},   {"JournalSicherung", 0},
    };
    EXPECT_EQ(aufrufe, erwartet);
}

TEST_F(Verteiler, OhneRechtWirdNichtsGeoeffnet) {
    fabrik(QStringLiteral("StammMaske"), [](int16_t) { return QStringLiteral("Konten"); });
    fabrik(QStringLiteral("Buchungsmaske"), [](int16_t) { return QStringLiteral("Buchen"); });
    routine(QStringLiteral("MandantWechselForm"));
    struct Fall {
        const char* befehl;
        int recht;
        const char* teil;
    };
    const Fall faelle[] = {
        {"StammdatenKonten", 20, "StammMaske"},
        {"BuchenBearbeiten", 0, "Buchungsmaske"},
        {"StammdatenMandanten-Wechsel", 26, "MandantWechselForm"},
        {"RodezuzUmsatz", 78, nullptr},
    };
    // No factory or routine is registered for "RodezuzUmsatz", so there the text of the single
    // message shows that the command stopped at the rights check and did not reach its own
    // question.
    for (const Fall& fall : faelle) {
        zustand.nurRechte({});
        // A new script for each case, so the count of one below covers this click alone.
        ui::AntwortSkript skript;
        klick(QString::fromUtf8(fall.befehl));
        ASSERT_EQ(skript.meldungen().size(), 1u) << fall.befehl;
        EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(
            QStringLiteral("Diese Aktion ist über die Benutzerverwaltung für den angemeldeten Benutzer nicht erlaubt.")));
        EXPECT_TRUE(erzeugt.empty() && aufrufe.empty()) << fall.befehl;
    }
    // With the right the first command opens its window.
    zustand.nurRechte({20});
    // The counter-check: the same click now gets through, so the refusals above came from the
    // right and not from an absent factory.
    klick(QStringLiteral("StammdatenKonten"));
    EXPECT_EQ(erzeugt[QStringLiteral("StammMaske")], 1);
}

// Every command that carries a right, by each way a user reaches it: its
// menu entries, its toolbar tools and its keys. Denied, each way shows the
// rights message once and opens nothing; allowed, each gets through.
TEST_F(Verteiler, RechtGiltFuerMenueSymbolleisteUndTaste) {
    // Registers a recording routine or a window factory for each command that names a program
    // part. Without it the command would be locked for that reason, and the test could not tell
    // this from a denied right.
    for (const Befehlszeile& z : Befehlstabelle()) {
        if (!z.teil) continue;
        const QString teil = QString::fromUtf8(z.teil);
        if (z.wirkung == Wirkung::Dialog) {
            routine(teil);
        } else {
            // The caption takes the title part from the table where there is one, since open
            // windows are looked up by name and caption part.
            const QString titel = QString::fromUtf8(z.titelteil ? z.titelteil : z.teil);
            fabrik(teil, [titel](int16_t) { return titel; });
        }
    }
    ui::Befehlsleiste& leiste = *f.ActiveBar21;
    leiste.setPersonalisierteMenues(false);
    leiste.RecalcLayout();
    ui::DoEvents();
    // Menu actions carry the number of their tool as data. An action without data, or with a
    // number the bar does not know, gives an empty name and so matches no command.
    auto toolname = [&](const QAction* a) {
        const ui::Tool* t = a->data().isValid() ? leiste.toolNachNummer(a->data().toULongLong()) : nullptr;
        return t ? t->Name() : QString();
    };
    // The menu entries of a name, menus filled as when they open.
    std::function<void(QMenu*, const QString&, std::vector<QAction*>&)> imMenue =
        [&](QMenu* m, const QString& name, std::vector<QAction*>& treffer) {
            // The menus are never really opened here, so the signal that fills them is sent by
            // hand, before their actions are read.
            emit m->aboutToShow();
            for (QAction* a : m->actions()) {
                if (a->menu()) imMenue(a->menu(), name, treffer);
                else if (toolname(a) == name) treffer.push_back(a);
            }
        };
    const QString rechtstext =
        QStringLiteral("Diese Aktion ist über die Benutzerverwaltung für den angemeldeten Benutzer nicht erlaubt.");
    // Key sequences are sent to the main window, and Qt fires a window's shortcuts only while that
    // window is active.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Ways tried, commands with at least one way, and ways that reached a routine or a factory
    // once the right was granted.
    int wege = 0, befehle = 0, durch = 0;
    for (const Befehlszeile& z : Befehlstabelle()) {
        // Right 0 is a real one, as "BuchenBearbeiten" carries it, so only negative numbers mean
        // none. A command without a program part would leave no trace in erzeugt or aufrufe.
        if (z.recht < 0 || !z.teil || (z.wache != Wache::Recht && z.wache != Wache::Schliessen)) continue;
        const QString name = QString::fromUtf8(z.name);
        struct Weg {
            QString art;
            std::function<void()> ausloesen;
        };
        std::vector<Weg> weg;
        // Menus and toolbars are drawn anew when rights or windows change:
        // each way finds its entry again when it is taken.
        auto menueTreffer = [&, name] {
            // Runs a redraw that is due before the actions are collected; afterwards it would
            // leave the collected pointers stale.
            ui::DoEvents();
            std::vector<QAction*> treffer;
            for (QAction* a : leiste.menueleiste()->actions()) {
                if (a->menu()) imMenue(a->menu(), name, treffer);
                else if (toolname(a) == name) treffer.push_back(a);
            }
            return treffer;
        };
        auto leistenTreffer = [&, name] {
            ui::DoEvents();  // a redraw that is due
            std::vector<QToolButton*> treffer;
            for (int b = 0; b < leiste.BandAnzahl(); ++b) {
                const ui::Band* band = leiste.BandAt(b);
                // Bands of another type give no toolbar and are passed over below, as are hidden
                // toolbars.
                QToolBar* tb = band->Type() == ui::Bandart::Symbolleiste ? leiste.symbolleiste(band->Name()) : nullptr;
                if (!tb || !tb->isVisible()) continue;
                for (int i = 0; i < band->ToolAnzahl(); ++i) {
                    const ui::Tool* t = band->ToolAt(i);
                    if (t->Name() != name) continue;
                    // The button is recognised by the caption of its tool, as nothing else links
                    // the two here.
                    for (QToolButton* k : tb->findChildren<QToolButton*>())
                        if (k->text() == t->Caption() && k->isVisible()) treffer.push_back(k);
                }
            }
            return treffer;
        };
        // Only the numbers of entries are kept. Each way stores its index and searches again when
        // it is taken, because the objects found now may be gone by then.
        const size_t imMenueAnzahl = menueTreffer().size(), inLeistenAnzahl = leistenTreffer().size();
        for (size_t i = 0; i < imMenueAnzahl; ++i)
            weg.push_back({QStringLiteral("Menü %1").arg(i), [=] {
                               const auto t = menueTreffer();
                               // This ASSERT leaves only the lambda. If the entry has vanished,
                               // the test goes on and then stops at the message count, which is 0
                               // instead of 1.
                               ASSERT_LT(i, t.size());
                               t[i]->trigger();
                           }});
        for (size_t i = 0; i < inLeistenAnzahl; ++i)
            weg.push_back({QStringLiteral("Symbolleiste %1").arg(i), [=] {
                               const auto t = leistenTreffer();
                               ASSERT_LT(i, t.size());
                               t[i]->click();
                           }});
        for (int b = 0; b < leiste.BandAnzahl(); ++b) {
            const ui::Band* band = leiste.BandAt(b);
            for (int i = 0; i < band->ToolAnzahl(); ++i) {
                const ui::Tool* t = band->ToolAt(i);
                if (t->Name() != name) continue;
                for (const QString& k : t->Shortcuts()) {
                    // A shortcut text that yields no key sequence gives no way to press it and is
                    // skipped.
                    const QKeySequence folge = ui::TastenkuerzelLesen(k);
                    if (folge.isEmpty()) continue;
                    // only the key that this tool owns (the first placement wins)
                    weg.push_back({QStringLiteral("Taste ") + k, [this, folge] { QTest::keySequence(&f, folge); }});
                }
            }
        }
        // Commands the layout offers nowhere are not counted; the lower bounds at the end keep the
        // test from passing when too many are skipped.
        if (weg.empty()) continue;
        ++befehle;
        for (const Weg& w : weg) {
            SCOPED_TRACE((name + u' ' + w.art).toStdString());
            ++wege;
            erzeugt.clear();
            aufrufe.clear();
            zustand.nurRechte({});
            {
                // The block ends this script before the second half sets up its own, so the
                // messages of the two halves stay apart.
                ui::AntwortSkript skript;
                w.ausloesen();
                ui::DoEvents();
                ASSERT_EQ(skript.meldungen().size(), 1u);
                EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(rechtstext));
                EXPECT_TRUE(erzeugt.empty() && aufrufe.empty());
            }
            // Grants only the right named in the table. A command that checks a different one
            // would show the rights message again and fail below.
            zustand.nurRechte({int(z.recht)});
            {
                // some routines ask for a password or a confirmation first
                ui::AntwortSkript skript;
                w.ausloesen();
                ui::DoEvents();
                // Counted and not demanded, because a routine may stop at a question of its own;
                // the sum is judged at the end.
                if (!(erzeugt.empty() && aufrufe.empty())) ++durch;
                for (const auto& m : skript.meldungen()) EXPECT_FALSE(m.prompt.startsWith(rechtstext));
            }
            // A window left open could be brought to the front by the next way instead of being
            // built, and erzeugt would then stay empty.
            f.arbeitsbereich()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // the main ways of the shipped layout are there at all
    RecordProperty("Wege", wege);
    RecordProperty("Befehle", befehle);
    RecordProperty("Durch", durch);
    // Each counted command has at least one way, so more ways than commands means that some can be
    // reached by several. At most nine ways may fail to get through: of 70, at least 61 must.
    EXPECT_GT(befehle, 20);
    EXPECT_GT(wege, befehle);
    EXPECT_GT(durch, wege - 10);
}

// Both program parts are registered, so a refusal can only come from the direct connection. Once
// it is switched off, the same two clicks give one window and one call.
TEST_F(Verteiler, UnterDerDirektverbindungVerweigert) {
    fabrik(QStringLiteral("StammTabellen"), [](int16_t) { return QStringLiteral("Dauerbuchungen"); });
    routine(QStringLiteral("Archivierung"));
    ui::AntwortSkript skript;  // the archive closes the list window first
    f.MenueDirektverbindungAnpassen(true);
    EXPECT_FALSE(f.BefehlErlaubt(QStringLiteral("BuchenDauerbuchungen")));
    klick(QStringLiteral("BuchenDauerbuchungen"));
    klick(QStringLiteral("StammdatenArchivierung"));
    EXPECT_TRUE(erzeugt.empty());
    EXPECT_TRUE(aufrufe.empty());
    f.MenueDirektverbindungAnpassen(false);
    klick(QStringLiteral("BuchenDauerbuchungen"));
    klick(QStringLiteral("StammdatenArchivierung"));
    EXPECT_EQ(erzeugt[QStringLiteral("StammTabellen")], 1);
    EXPECT_EQ(aufrufe.size(), 1u);
}

TEST_F(Verteiler, FensterJeArtWerdenWiedergefundenAndereNeuGeoeffnet) {
    fabrik(QStringLiteral("StammTabellen"), [](int16_t art) {
        // Argument 401 stands for the chart of accounts; the trial balance shares the window class
        // and differs only by its argument and caption.
        return art == 401 ? QStringLiteral("Liste Konten") : QStringLiteral("Summen- und Saldenliste");
    });
    fabrik(QStringLiteral("Kontoblatt"), [](int16_t kassenbuch) {
        return kassenbuch ? QStringLiteral("Kassenbuch") : QStringLiteral("Einzel-Kontoblatt");
    });
    fabrik(QStringLiteral("GrafikEA"), [](int16_t) { return QStringLiteral("Grafik"); });
    // Ten clicks leave seven windows. The second click on the chart of accounts, the account sheet
    // and the cash book finds the open window, while the trial balance and "AuswertenEA" open a
    // new one each time.
    for (const char* n : {"AuswertenKontenplan", "AuswertenKontenplan", "AuswertenSuSa", "AuswertenSuSa",
                          "AuswertenKassenbuch", "AuswertenKontoblatt", "AuswertenKontoblatt", "AuswertenKassenbuch",
                          "AuswertenEA", "AuswertenEA"}) {
        klick(QString::fromUtf8(n));
    }
    // Chart of accounts once; trial balance twice; the cash book does not
    // count as an account sheet, but "Einzel-Kontoblatt" does.
    EXPECT_EQ(offeneFenster(QStringLiteral("StammTabellen")), 3);
    EXPECT_EQ(offeneFenster(QStringLiteral("Kontoblatt")), 2);
    EXPECT_EQ(offeneFenster(QStringLiteral("GrafikEA")), 2);
    EXPECT_EQ(f.arbeitsbereich()->activeSubWindow()->widget()->windowTitle(), QStringLiteral("Grafik"));
    // The cash book is open behind the chart, so this click has to bring it to the front.
    klick(QStringLiteral("AuswertenKassenbuch"));
    EXPECT_EQ(f.arbeitsbereich()->activeSubWindow()->widget()->windowTitle(), QStringLiteral("Kassenbuch"));
    EXPECT_EQ(f.Hilfe(), QStringLiteral("Bereit"));
}

TEST_F(Verteiler, MinimiertesFensterKommtNachKindfensterzustandZurueck) {
    fabrik(QStringLiteral("StammMaske"), [](int16_t art) {
        return art == 1 ? QStringLiteral("Konten") : QStringLiteral("Vorlagen");
    });
    for (bool maximiert : {false, true}) {
        // Set before the windows open, and expected to decide the state in which the minimised one
        // comes back.
        Optionen().KindfensterZustand = maximiert;
        klick(QStringLiteral("StammdatenKonten"));
        QMdiSubWindow* konten = f.arbeitsbereich()->activeSubWindow();
        ASSERT_NE(konten, nullptr);
        // The second window takes the activation, so the check further down proves that
        // FensterAnzeigen gave it back to the first.
        klick(QStringLiteral("StammdatenVorlagen"));
        konten->showMinimized();
        // Caption part without regard to case, window name with it.
        EXPECT_TRUE(f.FensterAnzeigen(QStringLiteral("StammMaske"), QStringLiteral("KONTEN")));
        EXPECT_FALSE(f.FensterAnzeigen(QStringLiteral("stammmaske"), QStringLiteral("Konten")));
        EXPECT_EQ(konten->isMaximized(), maximiert);
        EXPECT_FALSE(konten->isMinimized());
        EXPECT_EQ(f.arbeitsbereich()->activeSubWindow(), konten);
        EXPECT_EQ(offeneFenster(QStringLiteral("StammMaske")), 2);
        // Clears both windows, so the count of two holds again in the second pass.
        AlleWeiterenFensterEntladen();
    }
}

TEST_F(Verteiler, AlleFensterSchliessenFragtEinmal) {
    fabrik(QStringLiteral("StammMaske"), [](int16_t) { return QStringLiteral("Konten"); });
    {
        // Nothing open: no question.
        ui::AntwortSkript skript;
        EXPECT_TRUE(f.AlleFensterSchliessen(-1));
        EXPECT_TRUE(skript.meldungen().empty());
    }
    klick(QStringLiteral("StammdatenKonten"));
    auto* fenster = static_cast<Probefenster*>(f.arbeitsbereich()->activeSubWindow()->widget());
    {
        // A right the user lacks: refused without the question.
        zustand.nurRechte({});
        ui::AntwortSkript skript;
        // Here the argument is the number of a right that the user must hold.
        EXPECT_FALSE(f.AlleFensterSchliessen(26));
        ASSERT_EQ(skript.meldungen().size(), 1u);
        // The message is a plain notice: the bits for Yes and No are not set.
        EXPECT_FALSE(skript.meldungen()[0].buttons & ui::vbYesNo);
    }
    {
        // -1 asks without a right; No keeps every window.
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbNo);
        // The user still has no rights from the block above, so reaching the question shows that
        // -1 skips the rights check.
        EXPECT_FALSE(f.AlleFensterSchliessen(-1));
        ASSERT_EQ(skript.meldungen().size(), 1u);
        EXPECT_EQ(skript.meldungen()[0].prompt,
                  QStringLiteral("Die aktuelle Aktion kann nur durchgeführt werden,\rwenn alle Fenster geschlossen "
                                 "sind!\r\rSollen alle Fenster jetzt geschlossen werden?"));
        EXPECT_EQ(offeneFenster(QStringLiteral("StammMaske")), 1);
    }
    {
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbYes);
        EXPECT_TRUE(f.AlleFensterSchliessen(-1));
        EXPECT_EQ(offeneFenster(QStringLiteral("StammMaske")), 0);
        (void)fenster;
    }
}

TEST_F(Verteiler, FensterDasSichNichtSchliessenLaesst) {
    class Stur : public ui::Arbeitsfenster {
    public:
        Stur() : ui::Arbeitsfenster(QStringLiteral("Stur")) {}
        bool lassen = false;

    protected:
        // Refuses to unload until the test sets lassen.
        void Form_Unload(bool& cancel) override { cancel = !lassen; }
    };
    auto* stur = new Stur;
    // Shows the window directly, without a factory or a command.
    f.ArbeitsfensterZeigen(stur);
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbYes);
    // The loop ends although the window stays: the caller must not go on.
    EXPECT_FALSE(f.AlleFensterSchliessen(-1));
    EXPECT_EQ(offeneFenster(QStringLiteral("Stur")), 1);
    // Lets the window go, so that TearDown can close it.
    stur->lassen = true;
}

TEST_F(Verteiler, UmsatzzahlenZuruecksetzen) {
    Testdatenverzeichnis daten;
    ASSERT_TRUE(daten.mandantAnlegen(1));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    dao::Database& db = AktiverMandant().MandantDatenbank;
    db.Execute(QStringLiteral("INSERT INTO Kunden (Nr, Umsatz) VALUES (1, 100)"), dao::dbFailOnError);
    db.Execute(QStringLiteral("INSERT INTO Artikel (Nr, Umsatz) VALUES (2, 50)"), dao::dbFailOnError);
    // Sums the column in the database itself, so the checks see what was stored.
    auto summe = [&](const char* tabelle) {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Sum(Umsatz) AS S FROM ") + QString::fromUtf8(tabelle));
        return vb::CDbl(rs.Wert(QStringLiteral("S")));
    };
    {
        // The answer No must leave the turnover of 100 as it was. The block ends this script
        // before the next one answers Yes.
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbNo);
        klick(QStringLiteral("RodezuzUmsatz"));
        EXPECT_EQ(summe("Kunden"), 100);
    }
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbYes);
    klick(QStringLiteral("RodezuzUmsatz"));
    EXPECT_EQ(summe("Kunden"), 0);
    EXPECT_EQ(summe("Artikel"), 0);
    // One question covers both tables, customers and articles.
    EXPECT_EQ(skript.meldungen().size(), 1u);
}

TEST_F(Verteiler, AnmeldungBeiAusgeschalteterBenutzerverwaltung) {
    fabrik(QStringLiteral("StammMaske"), [](int16_t) { return QStringLiteral("Konten"); });
    klick(QStringLiteral("StammdatenKonten"));
    // Switched off only after the window is open, so the test can show that the refused login
    // leaves it alone.
    AktiverMandant().BenutzerverwaltungAktiv = false;
    ui::AntwortSkript skript;
    klick(QStringLiteral("Benutzeranmeldung"));
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(QStringLiteral("Die Benutzeranmeldung ist momentan ausgeschaltet.")));
    // No window was closed.
    EXPECT_EQ(offeneFenster(QStringLiteral("StammMaske")), 1);
}

TEST_F(Verteiler, TexteAendernOhneAuswahlBeiNurEinerSymbolleiste) {
    std::vector<QString> baender;
    // The routine receives the band the command has settled on, and its name is noted.
    BandroutineEintragen(QStringLiteral("TexteSymbolleiste"), [&](ui::Band& b) { baender.push_back(b.Name()); });
    // The design holds one ordinary toolbar band besides the window list.
    f.ActiveBar21->BandNamens(QStringLiteral("MDIListe"))->setType(ui::Bandart::Popup);
    ui::AntwortSkript skript;
    klick(QStringLiteral("mTextanpassen"));
    EXPECT_EQ(baender, std::vector<QString>{QStringLiteral("mtbHauptleiste")});
    // With a single toolbar band there is nothing to choose, so no pop-up appears.
    EXPECT_TRUE(skript.popups().empty());
    // With two, the user chooses; no choice ends the command.
    f.ActiveBar21->BandNamens(QStringLiteral("MDIListe"))->setType(ui::Bandart::Symbolleiste);
    // The answers are used in turn: -1 is no choice and ends the first click, 1 takes the second
    // entry, counted from 0.
    skript.popup(-1).popup(1);
    klick(QStringLiteral("mTextanpassen"));
    klick(QStringLiteral("mTextanpassen"));
    // Both clicks asked, but only the second reached the routine: one band from the start of the
    // test and one from here make the two below.
    ASSERT_EQ(skript.popups().size(), 2u);
    EXPECT_EQ(skript.popups()[0].first(), QStringLiteral("Name der Funktionsleiste: Funktionsleiste"));
    EXPECT_EQ(baender.size(), 2u);
    EXPECT_EQ(baender.back(), QStringLiteral("MDIListe"));
}
