/*
 * Exercises the command bar model and the Qt widgets built from it. A library tool is linked by
 * name to its placements in bands, and changes flow from the library to them but not back.
 * RecalcLayout turns the model into menu bar, toolbars, status bar and shortcuts, so tests call it
 * after changing tools and before looking at widgets. Clicks come back through handlers such as
 * ToolClick, those from shortcuts after the event queue has run. Bars built with a null window
 * serve the tests of the model and of saving and loading.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QStatusTipEvent>
#include <QStatusBar>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QToolBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

#include "UiUmgebung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/BefehlsleisteAnpassen.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"

using namespace ui;

namespace {

// One plain colour lets a single pixel tell later whether the picture survived saving and loading.
QIcon farbbild(QColor c) {
    QPixmap p(16, 16);
    p.fill(c);
    return QIcon(p);
}

// A small layout: a menu bar with one menu, a toolbar, a status band and a
// library command placed in both the menu and the toolbar.
void aufbauen(Befehlsleiste& l) {
    // The library command comes first: the menu refers to it by name and the toolbar is handed the
    // object itself.
    Tool* lib = l.BibliothekHinzufuegen(110, QStringLiteral("BuchenBearbeiten"));
    lib->setCategory(QStringLiteral("Buchen"));
    lib->setCaption(QStringLiteral("Buchen"));
    Band* mb = l.BandHinzufuegen(QStringLiteral("Menu Bar"));
    mb->setType(Bandart::Menueleiste);
    Tool* oeffner = mb->ToolHinzufuegen(100, QStringLiteral("Buchen"));
    oeffner->setCaption(QStringLiteral("&Buchen"));
    // Names a band that is added just below, so opener and menu are tied by name and not by
    // pointer.
    oeffner->setSubBand(QStringLiteral("Buchen"));
    Band* menue = l.BandHinzufuegen(QStringLiteral("Buchen"));
    menue->setType(Bandart::Popup);
    // Carries the library command's name, which links the two, but shows a caption of its own.
    menue->ToolHinzufuegen(110, QStringLiteral("BuchenBearbeiten"))->setCaption(QStringLiteral("Bearbeiten"));
    menue->ToolHinzufuegen(14, QStringLiteral("miSeparator"))->setControlType(ToolTrennlinie);
    Tool* ende = menue->ToolHinzufuegen(180, QStringLiteral("Ende"));
    ende->setCaption(QStringLiteral("&Ende"));
    // This gives the command the key Ctrl+E, while the ampersand in its caption makes E its letter
    // inside the open menu as well.
    ende->setShortcuts({QStringLiteral("Control+E")});
    Band* tb = l.BandHinzufuegen(QStringLiteral("mtb"));
    tb->setCaption(QStringLiteral("Funktionsleiste"));
    // The second placement of the library command; together with the menu entry it makes the two
    // that plaetze finds.
    tb->ToolEinfuegen(0, *lib);
    tb->ToolAt(0)->setCaption(QStringLiteral("Buchen"));
    Band* msb = l.BandHinzufuegen(QStringLiteral("msb"));
    msb->setType(Bandart::Statusleiste);
    msb->setDockbereich(Dockort::Unten);
    msb->ToolHinzufuegen(70, QStringLiteral("Hilfstext"))->setControlType(ToolBeschriftung);
}

// Collects the placements of a command in band order. The library entry is not in a band and so is
// not counted. The pointers belong to the bar and must not outlive it.
std::vector<Tool*> plaetze(const Befehlsleiste& l, const QString& name) {
    std::vector<Tool*> v;
    for (int i = 0; i < l.BandAnzahl(); ++i) {
        for (int j = 0; j < l.BandAt(i)->ToolAnzahl(); ++j) {
            if (l.BandAt(i)->ToolAt(j)->Name() == name) v.push_back(l.BandAt(i)->ToolAt(j));
        }
    }
    return v;
}

}  // namespace

TEST(Befehlsleiste, BibliotheksaenderungErreichtJedenPlatz) {
    testApp();
    // Pairs a setter with its check, so that each property passes through the same two scenarios.
    // The check has to be false in the fresh layout, or the negative expectations below could not
    // hold.
    struct Eigenschaft {
        const char* name;
        std::function<void(Tool&)> setzen;
        std::function<bool(const Tool&)> gesetzt;
    };
    // Created after testApp(), as a pixmap needs a running application object. One setter captures
    // it by reference.
    const QIcon rot = farbbild(Qt::red);
    const Eigenschaft eigenschaften[] = {
        {"Caption", [](Tool& t) { t.setCaption(QStringLiteral("Neu")); },
         [](const Tool& t) { return t.Caption() == QStringLiteral("Neu"); }},
        {"Visible", [](Tool& t) { t.setVisible(false); }, [](const Tool& t) { return !t.Visible(); }},
        {"Enabled", [](Tool& t) { t.setEnabled(false); }, [](const Tool& t) { return !t.Enabled(); }},
        {"Checked", [](Tool& t) { t.setChecked(true); }, [](const Tool& t) { return t.Checked(); }},
        {"Shortcuts", [](Tool& t) { t.setShortcuts({QStringLiteral("Control+B")}); },
         [](const Tool& t) { return t.Shortcuts() == QStringList{QStringLiteral("Control+B")}; }},
        {"Picture", [&](Tool& t) { t.setPicture(0, rot, QStringLiteral("rot.ico")); },
         [](const Tool& t) { return t.Bilddatei() == QStringLiteral("rot.ico") && !t.Picture().isNull(); }},
        {"Description", [](Tool& t) { t.setDescription(QStringLiteral("Text")); },
         [](const Tool& t) { return t.Description() == QStringLiteral("Text"); }},
    };
    for (const Eigenschaft& e : eigenschaften) {
        // Through the library: both placements follow.
        {
            Befehlsleiste l(nullptr);
            aufbauen(l);
            e.setzen(*l.BibliothekNamens(QStringLiteral("BuchenBearbeiten")));
            const auto p = plaetze(l, QStringLiteral("BuchenBearbeiten"));
            // Guards the loop, which would pass without checking anything if no placement were
            // found.
            ASSERT_EQ(p.size(), 2u);
            for (Tool* t : p) EXPECT_TRUE(e.gesetzt(*t)) << e.name << " in " << t->band()->Name().toStdString();
        }
        // Through one band: the other placement and the library stay.
        {
            Befehlsleiste l(nullptr);
            aufbauen(l);
            e.setzen(*l.BandNamens(QStringLiteral("mtb"))->ToolAt(0));
            EXPECT_TRUE(e.gesetzt(*l.BandNamens(QStringLiteral("mtb"))->ToolAt(0))) << e.name;
            EXPECT_FALSE(e.gesetzt(*l.BandNamens(QStringLiteral("Buchen"))->ToolAt(0))) << e.name;
            EXPECT_FALSE(e.gesetzt(*l.BibliothekNamens(QStringLiteral("BuchenBearbeiten")))) << e.name;
        }
    }
    // The captions each placement had stay its own until the library's
    // caption is changed.
    Befehlsleiste l(nullptr);
    aufbauen(l);
    // Changing one property of the library command passes on that property alone: the menu entry
    // is hidden and still reads "Bearbeiten".
    l.BibliothekNamens(QStringLiteral("BuchenBearbeiten"))->setVisible(false);
    EXPECT_EQ(l.BandNamens(QStringLiteral("Buchen"))->ToolAt(0)->Caption(), QStringLiteral("Bearbeiten"));
    // A renamed library command takes its placements along.
    l.BibliothekNamens(QStringLiteral("BuchenBearbeiten"))->setName(QStringLiteral("Erfassen"));
    // The placements were hidden under the old name. Seeing them visible again shows that the link
    // still works after the renaming, not just that their names changed.
    l.BibliothekNamens(QStringLiteral("Erfassen"))->setVisible(true);
    EXPECT_EQ(plaetze(l, QStringLiteral("Erfassen")).size(), 2u);
    for (Tool* t : plaetze(l, QStringLiteral("Erfassen"))) EXPECT_TRUE(t->Visible());
}

TEST(Befehlsleiste, LayoutUeberTextUnveraendert) {
    testApp();
    Befehlsleiste l(nullptr);
    aufbauen(l);
    Tool* t = l.BandNamens(QStringLiteral("mtb"))->ToolHinzufuegen(5, QStringLiteral("Bunt"));
    // Without a file name the layout text has to carry the pixels themselves.
    t->setPicture(0, farbbild(Qt::blue));  // no file: stored in the layout
    t->setChecked(true);
    t->setEnabled(false);
    t->setStyle(StilNurBild);
    t->setCaptionPosition(TextLinks);
    t->setTag(QStringLiteral("Bunt"));
    // Umlauts, an ampersand, a quote and a backslash test the escaping in the written text.
    t->setToolTipText(QStringLiteral("Üble Umlaute & Zeichen \"\\"));
    l.BandNamens(QStringLiteral("mtb"))->setFlags(12867);
    l.BandNamens(QStringLiteral("mtb"))->setDockzeile(99);
    l.setPersonalisierteMenues(true);
    const QByteArray text = l.LayoutText();
    Befehlsleiste zweite(nullptr);
    ASSERT_TRUE(zweite.LayoutAusText(text));
    // Writing, reading into an empty bar and writing again must give the same bytes, so neither a
    // written value nor the order may change on the way.
    EXPECT_EQ(zweite.LayoutText(), text);
    Tool* bunt = zweite.BandNamens(QStringLiteral("mtb"))->ToolNamens(QStringLiteral("Bunt"));
    ASSERT_NE(bunt, nullptr);
    // The pixel in the middle of the 16 x 16 icon stands for the whole picture, as farbbild fills
    // it evenly.
    EXPECT_EQ(bunt->Picture().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_TRUE(zweite.PersonalisierteMenues());
    // Loaded tools keep the library link by name.
    zweite.BibliothekNamens(QStringLiteral("BuchenBearbeiten"))->setVisible(false);
    for (Tool* p : plaetze(zweite, QStringLiteral("BuchenBearbeiten"))) EXPECT_FALSE(p->Visible());
}

TEST(Befehlsleiste, KaputteLayoutdateiAendertNichts) {
    testApp();
    Befehlsleiste l(nullptr);
    aufbauen(l);
    QByteArray gut = l.LayoutText();
    // Makes a broken variant of the good layout by replacing each occurrence of a fragment. If the
    // fragment were missing, the text would stay valid, load, and fail the expectation below, so a
    // changed file format does not go unnoticed.
    auto ersetzt = [&](const char* alt, const char* neu) {
        QByteArray t = gut;
        t.replace(alt, neu);
        return t;
    };
    // Ranges from text that is no layout at all to single wrong values: half a file, a foreign
    // format name, version 99, band type 7, an id given as text or as 1.5, a word for a boolean,
    // and stray entries in the lists.
    const QByteArray faelle[] = {
        "",
        "kein json",
        "[]",
        gut.left(gut.size() / 2),
        ersetzt("Taldrin-Befehlsleiste", "Anderes-Format"),
        ersetzt("\"version\": 1", "\"version\": 99"),
        ersetzt("\"art\": 2", "\"art\": 7"),
        ersetzt("\"id\": 110", "\"id\": \"110\""),
        ersetzt("\"id\": 110", "\"id\": 1.5"),
        ersetzt("\"sichtbar\": true", "\"sichtbar\": \"ja\""),
        ersetzt("\"tools\": [", "\"tools\": [17, "),
        ersetzt("\"baender\": [", "\"baender\": [\"x\", "),
    };
    for (const QByteArray& f : faelle) {
        Befehlsleiste ziel(nullptr);
        aufbauen(ziel);
        // Makes the target differ from the layout the cases are made of, so a partly applied load
        // would show up in the comparison.
        ziel.BandNamens(QStringLiteral("mtb"))->setCaption(QStringLiteral("Meine"));
        const QByteArray vorher = ziel.LayoutText();
        EXPECT_FALSE(ziel.LayoutAusText(f)) << f.left(60).toStdString();
        // A refused layout must leave the bar as it was, which demands that the input is checked
        // before anything is replaced.
        EXPECT_EQ(ziel.LayoutText(), vorher);
    }
    QTemporaryDir dir;
    Befehlsleiste ziel(nullptr);
    // A file that does not exist is reported by the return value as well.
    EXPECT_FALSE(ziel.LayoutLaden(dir.path() + QStringLiteral("/fehlt.cb2")));
}

TEST(Befehlsleiste, AenderungenUeberDatei) {
    testApp();
    QTemporaryDir dir;
    const QString datei = dir.path() + QStringLiteral("/Menu.chg");
    Befehlsleiste l(nullptr);
    aufbauen(l);
    l.BandNamens(QStringLiteral("mtb"))->setVisible(false);
    l.BandNamens(QStringLiteral("mtb"))->setDockbereich(Dockort::Links);
    l.setPersonalisierteMenues(true);
    l.GrosseSymbole = true;
    // Two clicks on the same command, to be found again as a use count of 2 after loading.
    l.ToolKlicken(l.BandNamens(QStringLiteral("Buchen"))->ToolNamens(QStringLiteral("Ende")));
    l.ToolKlicken(l.BandNamens(QStringLiteral("Buchen"))->ToolNamens(QStringLiteral("Ende")));
    ASSERT_TRUE(l.AenderungenSpeichern(datei));
    Befehlsleiste zweite(nullptr);
    // A changes file is applied to an existing layout, so the second bar is first built the same
    // way.
    aufbauen(zweite);
    ASSERT_TRUE(zweite.AenderungenLaden(datei));
    EXPECT_FALSE(zweite.BandNamens(QStringLiteral("mtb"))->Visible());
    EXPECT_EQ(zweite.BandNamens(QStringLiteral("mtb"))->Dockbereich(), Dockort::Links);
    EXPECT_TRUE(zweite.PersonalisierteMenues());
    EXPECT_TRUE(zweite.GrosseSymbole);
    EXPECT_EQ(zweite.Nutzung(QStringLiteral("Ende")), 2);
    // A whole layout is no changes file, and the other way round.
    ASSERT_TRUE(l.LayoutSpeichern(dir.path() + QStringLiteral("/Menu.cb2")));
    EXPECT_FALSE(zweite.AenderungenLaden(dir.path() + QStringLiteral("/Menu.cb2")));
    // Each loader must recognise its own kind of file by content: the whole layout is refused as
    // changes, and the changes as a layout.
    EXPECT_FALSE(zweite.LayoutLaden(datei));
}

TEST(Befehlsleiste, TastenkuerzelLesenUndSchreiben) {
    // One input and the three forms it must lead to: Qt's portable text, the text kept in the
    // layout and the German text shown to the user.
    struct Fall {
        const char* text;
        const char* portabel;   // empty: no key
        const char* gespeichert;
        const char* anzeige;
    };
    // Input may use English or German names in either case and modifiers in any order:
    // "Alt+Control+Pos1" becomes Ctrl+Alt+Home. In "Control++" the last plus is the key itself and
    // is stored as "Plus". An unknown part or a missing key makes the whole shortcut empty.
    const Fall faelle[] = {
        {"Control+Shift+B", "Ctrl+Shift+B", "Control+Shift+B", "Strg+Umschalt+B"},
        {"Strg+Umschalt+b", "Ctrl+Shift+B", "Control+Shift+B", "Strg+Umschalt+B"},
        {"Shift+F1", "Shift+F1", "Shift+F1", "Umschalt+F1"},
        {"Control+F4", "Ctrl+F4", "Control+F4", "Strg+F4"},
        {"ctrl+del", "Ctrl+Del", "Control+Del", "Strg+Entf"},
        {"Alt+Control+Pos1", "Ctrl+Alt+Home", "Control+Alt+Home", "Strg+Alt+Pos1"},
        {"Control++", "Ctrl++", "Control+Plus", "Strg+Plus"},
        {"F12", "F12", "F12", "F12"},
        {"Hyper+B", "", "", ""},
        {"Control+", "", "", ""},
        {"Control+Unsinn", "", "", ""},
        {"", "", "", ""},
    };
    for (const Fall& f : faelle) {
        const QKeySequence k = TastenkuerzelLesen(QString::fromUtf8(f.text));
        EXPECT_EQ(k.toString(QKeySequence::PortableText), QString::fromUtf8(f.portabel)) << f.text;
        EXPECT_EQ(TastenkuerzelText(k), QString::fromUtf8(f.gespeichert)) << f.text;
        EXPECT_EQ(TastenkuerzelAnzeige(k), QString::fromUtf8(f.anzeige)) << f.text;
    }
}

TEST(Befehlsleiste, KlickKuerzelUndFreigabe) {
    testApp();
    QMainWindow w;
    Befehlsleiste l(&w);
    aufbauen(l);
    QStringList geklickt;
    l.ToolClick = [&](Tool& t) { geklickt << t.Name(); };
    bool erlaubt = false;
    // The callback reads erlaubt by reference, so the test opens and closes the permission by
    // changing the variable.
    l.setBefehlsfreigabe([&](const Tool&) { return erlaubt; });
    l.RecalcLayout();
    // The map is read after RecalcLayout and uses Qt's portable text as its key: "Control+E" from
    // the layout is found under "Ctrl+E".
    QShortcut* kuerzel = l.tastenkuerzel().value(QStringLiteral("Ctrl+E"));
    ASSERT_NE(kuerzel, nullptr);
    Tool* ende = l.BandNamens(QStringLiteral("Buchen"))->ToolNamens(QStringLiteral("Ende"));
    // Emitting the signal stands in for the key press and needs neither focus nor a visible
    // window.
    emit kuerzel->activated();
    l.ToolKlicken(ende);
    // Runs the queue first, so that a click which was merely delayed would be noticed.
    DoEvents();
    EXPECT_TRUE(geklickt.isEmpty());
    erlaubt = true;
    emit kuerzel->activated();
    EXPECT_TRUE(geklickt.isEmpty());  // raised after the key's own handling
    DoEvents();
    EXPECT_EQ(geklickt, QStringList{QStringLiteral("Ende")});
    // Disabled and separators never click; a hidden tool's shortcut does.
    ende->setEnabled(false);
    l.ToolKlicken(ende);
    // Entry 1 of this menu is the separator.
    l.ToolKlicken(l.BandNamens(QStringLiteral("Buchen"))->ToolAt(1));
    ende->setEnabled(true);
    ende->setVisible(false);
    l.RecalcLayout();
    // Looked up afresh because the layout was recalculated in between; the pointer from above is
    // not used again.
    emit l.tastenkuerzel().value(QStringLiteral("Ctrl+E"))->activated();
    DoEvents();
    // One click from the first permitted key press and one from the hidden command. The disabled
    // command and the separator added none.
    EXPECT_EQ(geklickt.size(), 2);
}

// A command's status tip shows in the status band's first field in place of
// its text, never as a second message drawn over it.
TEST(Befehlsleiste, StatustippImErstenFeld) {
    testApp();
    QMainWindow w;
    Befehlsleiste l(&w);
    aufbauen(l);
    Tool* hilfe = l.BandNamens(QStringLiteral("msb"))->ToolNamens(QStringLiteral("Hilfstext"));
    hilfe->setCaption(QStringLiteral("Bereit"));
    // Brings the new caption into the status bar; the label is looked for after that.
    l.RecalcLayout();
    w.show();
    DoEvents();
    QStatusBar* leiste = w.statusBar();
    ASSERT_TRUE(leiste);
    auto* feld = leiste->findChild<QLabel*>(QStringLiteral("Statusfeld"));
    ASSERT_TRUE(feld);
    // Sent straight to the window, as Qt does when the pointer rests on a menu entry.
    QStatusTipEvent tipp(QStringLiteral("Buchungen erfassen"));
    QApplication::sendEvent(&w, &tipp);
    // QMainWindow's own handling would show the tip as a temporary message, so an empty message
    // proves that the bar took the event over.
    EXPECT_TRUE(leiste->currentMessage().isEmpty());
    EXPECT_EQ(feld->text(), QStringLiteral("Buchungen erfassen"));
    EXPECT_TRUE(feld->isVisible());
    // An empty tip is how Qt reports that the pointer has left the entry. The field must then
    // return to its caption.
    QStatusTipEvent weg{QString()};
    QApplication::sendEvent(&w, &weg);
    EXPECT_EQ(feld->text(), QStringLiteral("Bereit"));
}

TEST(Befehlsleiste, PopupMitAbbruchUndAuswahl) {
    testApp();
    QMainWindow w;
    Befehlsleiste l(&w);
    aufbauen(l);
    Band* b = l.BandNamens(QStringLiteral("Buchen"));
    // With the first entry hidden, position 0 of the offered list is "Ende".
    b->ToolAt(0)->setVisible(false);
    QStringList geklickt, geoeffnet;
    int geschlossen = 0;
    bool abbrechen = false;
    l.ToolClick = [&](Tool& t) { geklickt << t.Name(); };
    // The flag is the handler's answer: setting it to true refuses the opening.
    l.BandOpen = [&](Band& band, bool& a) {
        geoeffnet << band.Name();
        a = abbrechen;
    };
    l.BandClose = [&](Band&) { ++geschlossen; };
    AntwortSkript skript;
    // Two answers in order: pick the first offered entry, then cancel. The third call needs none,
    // as it is refused before a popup appears.
    skript.popup(0).popup(-1);
    EXPECT_TRUE(b->PopupZeigen(QPoint(5, 5)));  // the hidden entry is not offered
    EXPECT_EQ(geklickt, QStringList{QStringLiteral("Ende")});
    // An offered entry holds caption and key, split by a tab. The separator does not appear in
    // this list.
    EXPECT_EQ(skript.popups().back(), QStringList{QStringLiteral("&Ende\tStrg+E")});
    EXPECT_FALSE(b->PopupZeigen(QPoint(5, 5)));
    abbrechen = true;
    EXPECT_FALSE(b->PopupZeigen(QPoint(5, 5)));
    EXPECT_EQ(skript.popups().size(), 2u);  // refused before it was shown
    // The refused attempt still asked BandOpen, hence three openings, but it caused no BandClose,
    // hence two.
    EXPECT_EQ(geoeffnet.size(), 3);
    EXPECT_EQ(geschlossen, 2);
}

TEST(Befehlsleiste, DirekthilfeStattKlick) {
    testApp();
    Befehlsleiste l(nullptr);
    aufbauen(l);
    int klicks = 0;
    std::vector<int> hilfe;
    l.ToolClick = [&](Tool&) { ++klicks; };
    l.WhatsThisHelp = [&](Band*, Tool& t) { hilfe.push_back(t.ID()); };
    // The mode covers a single click: the first goes to the help handler and ends the mode, the
    // second is an ordinary one.
    l.setWhatsThisModus(true);
    l.ToolKlicken(l.BandNamens(QStringLiteral("Buchen"))->ToolNamens(QStringLiteral("Ende")));
    l.ToolKlicken(l.BandNamens(QStringLiteral("Buchen"))->ToolNamens(QStringLiteral("Ende")));
    EXPECT_EQ(hilfe, std::vector<int>{180});
    // No DoEvents is needed before this, because ToolKlicken calls the handlers directly, unlike a
    // key.
    EXPECT_EQ(klicks, 1);
    EXPECT_FALSE(l.WhatsThisModus());
}

TEST(Befehlsleiste, PersonalisierteMenuesZeigenGenutztesZuerst) {
    testApp();
    QMainWindow w;
    Befehlsleiste l(&w);
    aufbauen(l);
    l.VollstaendigNachVerzoegerung = false;
    Band* b = l.BandNamens(QStringLiteral("Buchen"));
    // Fills a new menu on each call and returns its command captions, so earlier calls leave no
    // entries behind.
    auto sichtbar = [&](bool vollstaendig) {
        QMenu m;
        l.menueFuellen(&m, b, 0, vollstaendig);
        QStringList s;
        for (QAction* a : m.actions()) {
            // Separators and entries without text are left out, and the key after the tab is cut
            // off: "&Ende\tStrg+E" yields "&Ende".
            if (!a->isSeparator() && !a->text().isEmpty()) s << a->text().section(QLatin1Char('\t'), 0, 0);
        }
        return s;
    };
    const QStringList alle = {QStringLiteral("Bearbeiten"), QStringLiteral("&Ende")};
    EXPECT_EQ(sichtbar(false), alle);
    l.setPersonalisierteMenues(true);
    EXPECT_EQ(sichtbar(false), alle);  // nothing used yet: everything
    l.ToolKlicken(b->ToolNamens(QStringLiteral("Ende")));
    // After a single use the short menu shows the used command alone, while the full variant still
    // lists both.
    EXPECT_EQ(sichtbar(false), QStringList{QStringLiteral("&Ende")});
    EXPECT_EQ(sichtbar(true), alle);
    l.NutzungZuruecksetzen();
    // With the counts cleared, the menu is back to the state in which nothing was used and
    // everything is shown.
    EXPECT_EQ(sichtbar(false), alle);
}

TEST(Befehlsleiste, SymbolleisteZeichnetBeschriftungNachOrt) {
    testApp();
    QMainWindow w;
    Befehlsleiste l(&w);
    aufbauen(l);
    Tool* t = l.BandNamens(QStringLiteral("mtb"))->ToolAt(0);
    t->setPicture(0, farbbild(Qt::green));
    struct Fall {
        int stil;
        int ort;
        Qt::ToolButtonStyle erwartet;
        Qt::LayoutDirection richtung;
    };
    // The picture-only style ignores the text position, and TextAus drops the text from the mixed
    // style. Left and right share one Qt style and differ in layout direction, where right-to-left
    // puts the text before the picture. Qt has no style with text above the icon, so top and
    // bottom give the same result.
    const Fall faelle[] = {
        {StilNurBild, TextUnten, Qt::ToolButtonIconOnly, Qt::LeftToRight},
        {StilBildUndText, TextAus, Qt::ToolButtonIconOnly, Qt::LeftToRight},
        {StilBildUndText, TextLinks, Qt::ToolButtonTextBesideIcon, Qt::RightToLeft},
        {StilBildUndText, TextRechts, Qt::ToolButtonTextBesideIcon, Qt::LeftToRight},
        {StilBildUndText, TextOben, Qt::ToolButtonTextUnderIcon, Qt::LeftToRight},
        {StilBildUndText, TextUnten, Qt::ToolButtonTextUnderIcon, Qt::LeftToRight},
        {StilNurText, TextUnten, Qt::ToolButtonTextOnly, Qt::LeftToRight},
    };
    for (const Fall& f : faelle) {
        t->setStyle(f.stil);
        t->setCaptionPosition(f.ort);
        l.RecalcLayout();
        // Fetched in each round, after the recalculation, instead of being kept from the round
        // before.
        QToolBar* tb = l.symbolleiste(QStringLiteral("mtb"));
        ASSERT_NE(tb, nullptr);
        const auto knoepfe = tb->findChildren<QToolButton*>(QStringLiteral("Knopf"));
        // Exactly one button also means that none from the previous round was left on the toolbar.
        ASSERT_EQ(knoepfe.size(), 1);
        EXPECT_EQ(knoepfe[0]->toolButtonStyle(), f.erwartet) << f.stil << "/" << f.ort;
        EXPECT_EQ(knoepfe[0]->layoutDirection(), f.richtung) << f.stil << "/" << f.ort;
    }
    // Hidden tools are not drawn; the menu bar opens its band.
    t->setVisible(false);
    l.RecalcLayout();
    // The toolbar itself must still exist, although its one tool is hidden.
    EXPECT_TRUE(l.symbolleiste(QStringLiteral("mtb"))->findChildren<QToolButton*>(QStringLiteral("Knopf")).isEmpty());
    ASSERT_EQ(w.menuBar()->actions().size(), 1);
    EXPECT_EQ(w.menuBar()->actions()[0]->menu()->objectName(), QStringLiteral("Buchen"));
}

TEST(Befehlsleiste, AnpassenLegtLeisteAnUndMeldetAenderung) {
    testApp();
    QMainWindow w;
    Befehlsleiste l(&w);
    aufbauen(l);
    l.GrundlayoutMerken();
    int begonnen = 0;
    // Records the flag handed over at each end, one entry per round of customising.
    std::vector<bool> beendet;
    l.CustomizeBegin = [&] { ++begonnen; };
    l.CustomizeEnd = [&](bool g) { beendet.push_back(g); };
    l.Anpassen();
    ASSERT_TRUE(l.anpassungLaeuft());
    // The first round ends with nothing changed and must report false.
    l.AnpassenBeenden();
    DoEvents();
    l.Anpassen();
    {
        AntwortSkript skript;
        // Prepares the name that the input box behind the button will receive. The inner block
        // limits the script to this one click.
        skript.inputBox(QStringLiteral("Meine Leiste"));
        QPushButton* neu = l.anpassenDialog()->findChild<QPushButton*>(QStringLiteral("Neu"));
        ASSERT_NE(neu, nullptr);
        neu->click();
    }
    ASSERT_NE(l.BandNamens(QStringLiteral("Meine Leiste")), nullptr);
    // A band created in the dialog has to be a toolbar without the user choosing a type.
    EXPECT_EQ(l.BandNamens(QStringLiteral("Meine Leiste"))->Type(), Bandart::Symbolleiste);
    l.AnpassenBeenden();
    DoEvents();
    EXPECT_EQ(begonnen, 2);
    // The first round changed nothing; the second added a toolbar.
    EXPECT_EQ(beendet, (std::vector<bool>{false, true}));
    // Refused by the handler: no dialog.
    l.CustomizeBegin = [&] { l.AnpassenVerweigern = true; };
    l.Anpassen();
    // The begin handler now sets AnpassenVerweigern, which Anpassen has to read after calling it.
    EXPECT_FALSE(l.anpassungLaeuft());
}

TEST(Befehlsleiste, OffenesMenueBleibtBeimNeuzeichnen) {
    testApp();
    QMainWindow w;
    Befehlsleiste l(&w);
    aufbauen(l);
    l.RecalcLayout();
    w.show();
    // A QPointer turns null when its menu is deleted, so the test can observe the deletion without
    // touching a dead object.
    QPointer<QMenu> offen = w.menuBar()->actions()[0]->menu();
    offen->popup(QPoint(10, 10));
    DoEvents();
    ASSERT_EQ(QApplication::activePopupWidget(), offen.data());
    // The changed caption gives the recalculation something to redraw in the menu bar while its
    // menu is open.
    l.BandNamens(QStringLiteral("Menu Bar"))->ToolAt(0)->setCaption(QStringLiteral("&Erfassen"));
    l.RecalcLayout();
    // Leaves time for a delayed deletion to happen, which would be wrong as long as the menu is
    // open.
    QTest::qWait(250);
    ASSERT_FALSE(offen.isNull());  // still the user's menu
    offen->hide();
    QTest::qWait(250);
    // Deferred deletions are sent explicitly, because Qt may hold them back from an ordinary pass
    // through the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(offen.isNull());
    // The new caption is on the menu bar, so keeping the old menu did not hold up the redraw.
    EXPECT_EQ(w.menuBar()->actions()[0]->text(), QStringLiteral("&Erfassen"));
}

// An entry without an access key is reached by its first letter: two
// entries of one letter take turns being highlighted, the only one of its
// letter is taken at once; an access key of that letter stays Qt's.
TEST(Befehlsleiste, AnfangsbuchstabeImMenue) {
    testApp();
    QMainWindow w;
    Befehlsleiste l(&w);
    aufbauen(l);
    Band* b = l.BandNamens(QStringLiteral("Buchen"));
    // Now two entries begin with B, "Bearbeiten" and "Buchungsjahr", and just one with Z. Neither
    // of the new captions has an ampersand.
    b->ToolHinzufuegen(190, QStringLiteral("Buchungsjahr"))->setCaption(QStringLiteral("Buchungsjahr"));
    b->ToolHinzufuegen(191, QStringLiteral("Zinsen"))->setCaption(QStringLiteral("Zinsen"));
    QStringList geklickt;
    l.ToolClick = [&](Tool& t) { geklickt << t.Name(); };
    l.RecalcLayout();
    w.show();
    w.activateWindow();
    // Waits for activation, since the simulated keys depend on window and popup having the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QMenu* menue = w.menuBar()->actions()[0]->menu();
    // An ASSERT inside a lambda leaves the lambda alone. The calls are therefore wrapped in
    // ASSERT_NO_FATAL_FAILURE, which ends the test if the menu did not open.
    const auto oeffnen = [&] {
        menue->popup(QPoint(10, 10));
        DoEvents();
        ASSERT_EQ(QApplication::activePopupWidget(), menue);
    };
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    QTest::keyClick(menue, Qt::Key_B);
    ASSERT_TRUE(menue->activeAction());
    EXPECT_EQ(menue->activeAction()->text(), QStringLiteral("Bearbeiten"));
    QTest::keyClick(menue, Qt::Key_B);
    EXPECT_EQ(menue->activeAction()->text(), QStringLiteral("Buchungsjahr"));
    EXPECT_TRUE(geklickt.isEmpty()) << "several entries of a letter only move the highlight";
    // The single entry with this letter is clicked without Enter, and the popup closes with it.
    QTest::keyClick(menue, Qt::Key_Z);
    DoEvents();
    EXPECT_EQ(geklickt, QStringList{QStringLiteral("Zinsen")});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The previous choice closed the menu, so it is opened again for the access key.
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    QTest::keyClick(menue, Qt::Key_E);
    DoEvents();
    EXPECT_EQ(geklickt.back(), QStringLiteral("Ende")) << "the access key";
}

// A toolbar button whose marked letter is also a command's own key: the key
// clicks the command once instead of nothing (two shortcuts on one key).
TEST(Befehlsleiste, BeschriftungsbuchstabeGleichEigenerTaste) {
    testApp();
    QMainWindow w;
    Befehlsleiste l(&w);
    // Builds its own toolbar instead of calling aufbauen, so no other command or menu can claim
    // the letters used here.
    Band* tb = l.BandHinzufuegen(QStringLiteral("mtb"));
    tb->setCaption(QStringLiteral("Funktionsleiste"));
    Tool* reparatur = tb->ToolHinzufuegen(200, QStringLiteral("Reparatur"));
    reparatur->setCaption(QStringLiteral("&Reparatur"));
    // Alt+R is also what Qt would derive from the ampersand in "&Reparatur", which creates the
    // conflict under test.
    reparatur->setShortcuts({QStringLiteral("ALT+R")});
    Tool* drucken = tb->ToolHinzufuegen(201, QStringLiteral("Drucken"));
    drucken->setCaption(QStringLiteral("&Drucken"));  // no key of its own: the letter works
    QStringList geklickt;
    l.ToolClick = [&](Tool& t) { geklickt << t.Name(); };
    l.RecalcLayout();
    w.show();
    w.activateWindow();
    // Shortcuts react in the active window, so the window is made active before the first key is
    // sent.
    QApplication::setActiveWindow(&w);
    DoEvents();
    QTest::keyClick(&w, Qt::Key_R, Qt::AltModifier);
    DoEvents();
    QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
    QTest::qWait(300);  // a button's letter clicks it animated
    DoEvents();
    // The exact list checks both directions: a key doing nothing would leave a gap, and one
    // handled twice would show the name twice.
    EXPECT_EQ(geklickt, (QStringList{QStringLiteral("Reparatur"), QStringLiteral("Drucken")}));
}
