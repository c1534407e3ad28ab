// Stage 10: users. An administrator with a password and a user without the
// booking right, set up in the user administration of the options window;
// logged in as that user, booking entry cannot be reached.
#include "AbnahmeUmgebung.h"

#include <QComboBox>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <set>
#include <iostream>

#include "app/passwort.h"
#include "button/QXXPButton.h"
#include "entry/Buchungsmaske.h"
#include "options/OptionenAllgemeines.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"

// One command leads through three modal windows: the options, the user administration and the
// login. After that the stage looks for each way to the booking mask and tries it. It ends with
// Aushilfe still logged in; nothing here switches the administration off again.
void Abnahme::benutzer() {
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        // A bare script instead of Meldungen: the texts of these messages are not compared with
        // anything.
        ui::AntwortSkript still;  // the administration's own notes on switching on
        Dialoge d({[&](QWidget* w) {
                       auto* f = qobject_cast<OptionenAllgemeines*>(w);
                       ASSERT_TRUE(f) << w->metaObject()->className();
                       // A click toggles the box, so it is clicked just when it is not yet on.
                       if (f->Mh3dCheck1[12]->Value() != 1) klicken(f->Mh3dCheck1[12]);
                       klicken(f->MButton1[4]);
                       klicken(f->MButton1[1]);
                   },
                   [&](QWidget* v) {
                       // The library's window, known by its controls' names.
                       ASSERT_STREQ(v->metaObject()->className(), "ulmarit::Benutzerverwaltung");
                       // findChild gives null for a name the window does not have; the one
                       // assertion below covers all six controls before the first is used.
                       auto* benutzerwahl = v->findChild<QComboBox*>(QStringLiteral("Combo1"));
                       auto* passwort = v->findChild<QLineEdit*>(QStringLiteral("MskText0"));
                       auto* name = v->findChild<QLineEdit*>(QStringLiteral("MskText1"));
                       auto* rechte = v->findChild<ui::TDBGrid*>(QStringLiteral("TDBGrid1"));
                       // Within this step the name hides the fixture's own schliessen(), which
                       // closes a window.
                       auto* schliessen = v->findChild<QWidget*>(QStringLiteral("MButton1_0"));
                       auto* alleErlauben = v->findChild<QWidget*>(QStringLiteral("MButton1_1"));
                       ASSERT_TRUE(benutzerwahl && passwort && name && rechte && schliessen && alleErlauben);
                       ASSERT_NO_FATAL_FAILURE(auswaehlen(benutzerwahl, 0));
                       ASSERT_NO_FATAL_FAILURE(tippen(passwort, QStringLiteral("Chef!")));
                       // Tab leaves the field before another user is chosen, so the password is
                       // finished while its own user is still selected.
                       taste(Qt::Key_Tab);
                       ASSERT_NO_FATAL_FAILURE(auswaehlen(benutzerwahl, 2));
                       ASSERT_NO_FATAL_FAILURE(tippen(name, QStringLiteral("Aushilfe")));
                       taste(Qt::Key_Tab);
                       ASSERT_NO_FATAL_FAILURE(tippen(passwort, QStringLiteral("kasse")));
                       taste(Qt::Key_Tab);
                       // Order matters: all rights are granted first and one is taken back after
                       // that. The other way round, right 0 would be granted again.
                       klicken(alleErlauben);  // every right
                       // but booking entry (right 0)
                       ASSERT_NO_FATAL_FAILURE(zelleKlicken(rechte, 0, "Erlaubnis"));
                       // gridZelle types into the current row, which the click before it has set
                       // to row 0. That row is checked below as Rechte[0].
                       ASSERT_NO_FATAL_FAILURE(gridZelle(rechte, "Erlaubnis", QStringLiteral("Nein")));
                       taste(Qt::Key_Down);  // off the row: taken
                       bild(v, "benutzer");
                       klicken(schliessen);
                   },
                   // Switched on, the program asks who works now: the user without the right.
                   [&](QWidget* w) {
                       auto* p = qobject_cast<passwort*>(w);
                       ASSERT_TRUE(p) << w->metaObject()->className();
                       // Searched by part of the text, since an entry may show more than the name;
                       // -1 means the user was not created.
                       const int i = p->Combo1->findText(QStringLiteral("Aushilfe"), Qt::MatchContains);
                       ASSERT_GE(i, 0);
                       ASSERT_NO_FATAL_FAILURE(auswaehlen(p->Combo1, i));
                       ASSERT_NO_FATAL_FAILURE(tippen(p->Text1, QStringLiteral("kasse")));
                       klicken(p->Command1);
                   }});
        befehl(QStringLiteral("OptionenAllgemeines"));
    }
    // Without the administration switched on and Aushilfe logged in, the attempts below would say
    // nothing about the missing right.
    ASSERT_TRUE(m.BenutzerverwaltungAktiv);
    ASSERT_TRUE(m.AktuellerBenutzer.Name.contains(QStringLiteral("Aushilfe"))) << m.AktuellerBenutzer.Name.toStdString();
    EXPECT_FALSE(m.AktuellerBenutzer.Rechte[0]) << "booking entry";
    EXPECT_TRUE(m.AktuellerBenutzer.Rechte[1]) << "the journal window";
    // Neither the menu, the toolbar nor the tool's key brings the booking mask:
    // every drawn way clicked where it can be clicked, every key pressed.
    ui::Befehlsleiste* leiste = lauf.fenster->ActiveBar21;
    // Were the command unknown to the toolbar, the searches below would find nothing and the mask
    // would stay closed for the wrong reason.
    ASSERT_TRUE(leiste->BibliothekNamens(QStringLiteral("BuchenBearbeiten")));
    {
        ui::AntwortSkript still;
        // Each band can hold its own tool for the command, with its own number. Drawn buttons
        // carry that number in the property "toolnummer", menu entries in their data, so the set
        // recognises both.
        std::set<quint64> nummern;
        for (int i = 0; i < leiste->BandAnzahl(); ++i)
            if (ui::Tool* e = leiste->BandAt(i)->ToolNamens(QStringLiteral("BuchenBearbeiten"))) nummern.insert(e->nummer());
        int wege = 0;  // drawn buttons and entries of the command, enabled or not
        for (QToolButton* k : lauf.fenster->findChildren<QToolButton*>())
            if (k->isVisible() && nummern.count(k->property("toolnummer").toULongLong())) {
                ++wege;
                // A disabled button is a way that was found, but there is nothing to click.
                if (!k->isEnabled()) continue;
                QTest::mouseClick(k, Qt::LeftButton);
                ui::DoEvents();
            }
        if (QMenuBar* oben = leiste->menueleiste())
            for (QAction* a : oben->actions()) {
                if (!a->menu() || !a->isVisible() || !a->isEnabled()) continue;
                // The menu is opened by a click on its title first, so that its entries are laid
                // out and can be hit at their drawn place.
                QTest::mouseClick(oben, Qt::LeftButton, Qt::NoModifier, oben->actionGeometry(a).center());
                ui::DoEvents();
                // Hides the fixture's m, the program's state, until the end of this loop body.
                QMenu* m = a->menu();
                for (QAction* e : m->actions())
                    if (e->isVisible() && nummern.count(e->data().toULongLong())) {
                        ++wege;
                        if (!e->isEnabled()) continue;
                        QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(e).center());
                        ui::DoEvents();
                    }
                // A menu in which no entry was clicked is still open, and the bar may keep its
                // title active. Both are released, so the next click opens the next menu.
                if (m->isVisible()) QTest::keyClick(m, Qt::Key_Escape);
                if (oben->activeAction()) QTest::keyClick(oben, Qt::Key_Escape);
                ui::DoEvents();
            }
        for (int i = 0; i < leiste->BandAnzahl(); ++i)
            if (ui::Tool* e = leiste->BandAt(i)->ToolNamens(QStringLiteral("BuchenBearbeiten"))) {
                for (const QString& k : e->Shortcuts()) {
                    // Shortcut texts say "Control" where Qt expects "Ctrl": "Control+B" becomes
                    // "Ctrl+B", while a single key such as "F9" passes unchanged. A text that
                    // yields no key sequence is skipped.
                    const QKeySequence folge(k.contains(u'+') ? QString(k).replace(QStringLiteral("Control"), QStringLiteral("Ctrl")) : k);
                    if (!folge.isEmpty()) QTest::keySequence(lauf.fenster.get(), folge);
                    ui::DoEvents();
                }
            }
        // Guards the search itself: had it found no button and no entry, the check below would
        // hold without a single click.
        EXPECT_GE(wege, 2) << "the command's button and menu entry";
    }
    // All windows were closed at the start of the stage, so a mask found here would have been
    // opened by one of the attempts.
    EXPECT_FALSE(fenster<Buchungsmaske>()) << "the booking mask opened";
}
