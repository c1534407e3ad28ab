// Stage 10: users. An administrator with a password and a user without the
// booking right, set up in the user administration of the options window;
// logged in as that user, booking entry cannot be reached.
#include "AbnahmeUmgebung.h"

#include <QComboBox>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <iostream>

#include "app/passwort.h"
#include "button/QXXPButton.h"
#include "entry/Buchungsmaske.h"
#include "options/OptionenAllgemeines.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"

void Abnahme::benutzer() {
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        ui::AntwortSkript still;  // the administration's own notes on switching on
        Dialoge d({[&](QWidget* w) {
                       auto* f = qobject_cast<OptionenAllgemeines*>(w);
                       ASSERT_TRUE(f) << w->metaObject()->className();
                       if (f->Mh3dCheck1[12]->Value() != 1) klicken(f->Mh3dCheck1[12]);
                       klicken(f->MButton1[4]);
                       klicken(f->MButton1[1]);
                   },
                   [&](QWidget* v) {
                       // The library's window, known by its controls' names.
                       ASSERT_STREQ(v->metaObject()->className(), "ulmarit::Benutzerverwaltung");
                       auto* benutzerwahl = v->findChild<QComboBox*>(QStringLiteral("Combo1"));
                       auto* passwort = v->findChild<QLineEdit*>(QStringLiteral("MskText0"));
                       auto* name = v->findChild<QLineEdit*>(QStringLiteral("MskText1"));
                       auto* rechte = v->findChild<ui::TDBGrid*>(QStringLiteral("TDBGrid1"));
                       auto* schliessen = v->findChild<QWidget*>(QStringLiteral("MButton1_0"));
                       auto* alleErlauben = v->findChild<QWidget*>(QStringLiteral("MButton1_1"));
                       ASSERT_TRUE(benutzerwahl && passwort && name && rechte && schliessen && alleErlauben);
                       benutzerwahl->setCurrentIndex(0);
                       ui::DoEvents();
                       ASSERT_NO_FATAL_FAILURE(tippen(passwort, QStringLiteral("Chef!")));
                       taste(Qt::Key_Tab);
                       benutzerwahl->setCurrentIndex(2);
                       ui::DoEvents();
                       ASSERT_NO_FATAL_FAILURE(tippen(name, QStringLiteral("Aushilfe")));
                       taste(Qt::Key_Tab);
                       ASSERT_NO_FATAL_FAILURE(tippen(passwort, QStringLiteral("kasse")));
                       taste(Qt::Key_Tab);
                       klicken(alleErlauben);  // every right
                       // but booking entry (right 0)
                       rechte->setFocus();
                       rechte->setAktuelleZeile(0);
                       ui::DoEvents();
                       ASSERT_NO_FATAL_FAILURE(gridZelle(rechte, "Erlaubnis", QStringLiteral("Nein")));
                       EXPECT_TRUE(rechte->Update());
                       bild(v, "benutzer");
                       klicken(schliessen);
                   },
                   // Switched on, the program asks who works now: the user without the right.
                   [&](QWidget* w) {
                       auto* p = qobject_cast<passwort*>(w);
                       ASSERT_TRUE(p) << w->metaObject()->className();
                       const int i = p->Combo1->findText(QStringLiteral("Aushilfe"), Qt::MatchContains);
                       ASSERT_GE(i, 0);
                       p->Combo1->setCurrentIndex(i);
                       ASSERT_NO_FATAL_FAILURE(tippen(p->Text1, QStringLiteral("kasse")));
                       klicken(p->Command1);
                   }});
        befehl(QStringLiteral("OptionenAllgemeines"));
    }
    ASSERT_TRUE(m.BenutzerverwaltungAktiv);
    ASSERT_TRUE(m.AktuellerBenutzer.Name.contains(QStringLiteral("Aushilfe"))) << m.AktuellerBenutzer.Name.toStdString();
    EXPECT_FALSE(m.AktuellerBenutzer.Rechte[0]) << "booking entry";
    EXPECT_TRUE(m.AktuellerBenutzer.Rechte[1]) << "the journal window";
    // Neither the menu, the toolbar nor the tool's key brings the booking mask.
    ui::Tool* t = lauf.fenster->ActiveBar21->BibliothekNamens(QStringLiteral("BuchenBearbeiten"));
    ASSERT_TRUE(t);
    {
        ui::AntwortSkript still;
        lauf.fenster->ActiveBar21_ToolClick(*t);
        ui::DoEvents();
        for (int i = 0; i < lauf.fenster->ActiveBar21->BandAnzahl(); ++i)
            if (ui::Tool* e = lauf.fenster->ActiveBar21->BandAt(i)->ToolNamens(QStringLiteral("BuchenBearbeiten"))) {
                lauf.fenster->ActiveBar21_ToolClick(*e);
                ui::DoEvents();
                for (const QString& k : e->Shortcuts()) {
                    const QKeySequence folge(k.contains(u'+') ? QString(k).replace(QStringLiteral("Control"), QStringLiteral("Ctrl")) : k);
                    if (!folge.isEmpty()) QTest::keySequence(lauf.fenster.get(), folge);
                    ui::DoEvents();
                }
            }
    }
    EXPECT_FALSE(fenster<Buchungsmaske>()) << "the booking mask opened";
}
