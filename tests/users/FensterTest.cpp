// The user window through the real library, driven as a user would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>

#include "UlmaritUmgebung.h"
#include "button/QXXPButton.h"
#include "core/Benutzerrechte.h"
#include "platform/ini/Profildatei.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"
#include "users/Benutzerdaten.h"

using namespace ulmtest;
using ulmarit::Benutzerverwaltung;

namespace {

// Opens the user window on a client database, works it with keys and clicks, and compares what it
// shows with what is stored. oeffnen runs the given steps while the window is open, and the steps
// have to close it themselves. satz(n) returns the stored name and, as second, the rights as
// digits, a semicolon and the password hash; input is checked there after verlassen. Closing
// without an administrator password brings up the warning below, so a test either stores one in
// record 0, sets it in the window or scripts an answer.
const QString Warnung = QStringLiteral(
    "Achtung! Es ist kein Passwort für den Administrator vorhanden.\r"
    "Dadurch ist eine Anmeldung mit vollen Administrator-Rechten\r"
    "möglich, ohne dass ein Passwort benötigt wird.\r\r"
    "Möchten Sie jetzt ein Administrator-Passwort eingeben?");

// Puts the rights column into one string, a letter per row, so that a whole table is compared at
// once. Whatever is not exactly "Ja" counts as N.
QString spalte1(Benutzerverwaltung* f) {
    QString s;
    for (long z = 0; z < f->TDBGrid1->Zeilenzahl(); ++z) s += f->TDBGrid1->Zelltext(z, 1) == u"Ja" ? u'J' : u'N';
    return s;
}

}  // namespace

TEST_F(Mandant, OhneSaetzeZeigtDieStandardnamenUndBenutzer2) {
    ui::AntwortSkript skript;
    // The answer has to be ready before the window opens, since the question comes up while it
    // closes.
    skript.msgBox(ui::vbNo);
    oeffnen([&](Benutzerverwaltung* f) {
        // Administrator, guest and 20 users. The entry number is also the record number, so
        // "Benutzer 20" is entry 21.
        ASSERT_EQ(f->Combo1->count(), 22);
        EXPECT_EQ(f->Combo1->itemText(0), QStringLiteral("Administrator"));
        EXPECT_EQ(f->Combo1->itemText(1), QStringLiteral("Gast"));
        EXPECT_EQ(f->Combo1->itemText(21), QStringLiteral("Benutzer 20"));
        // The window opens on entry 2, the first ordinary user.
        EXPECT_EQ(f->Combo1->currentIndex(), 2);
        // Without a record no right is given; the string also fixes the number of rows at 99.
        EXPECT_EQ(spalte1(f), QString(99, u'N'));
        EXPECT_TRUE(f->MskText[0]->text().isEmpty());
        EXPECT_TRUE(f->MskText[1]->text().isEmpty());
        EXPECT_EQ(f->TDBGrid1->Caption(), QStringLiteral("Benutzerrechte"));
        EXPECT_EQ(f->TDBGrid1->Zelltext(0, 0), QStringLiteral("Buchen / Bearbeiten"));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Benutzerverwaltung"));
        EXPECT_EQ(f->HelpContextID, 860);
        EXPECT_DOUBLE_EQ(f->Combo1->font().pointSizeF(), 9.75);
        EXPECT_EQ(f->MButton1[0]->ForeOver(), 16711680);
        f->close();  // the close box: the warning, "Nein" closes
    });
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0].prompt, Warnung);
    EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Ulmarit"));
    // The second button is "Nein", so pressing Enter at once does not lead to the password entry.
    EXPECT_EQ(skript.meldungen()[0].buttons, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    // Nothing was written.
    for (int n = 0; n < 22; ++n) EXPECT_EQ(satz(n).first, QStringLiteral("<fehlt>")) << n;
}

TEST_F(Mandant, RandfaelleDerBenutzerwahl) {
    // Expected state per entry: whether the rights column is locked, whether the two buttons for
    // all rights work and whether a password can be typed. Entries 2 and 21 are the first and last
    // ordinary user; the administrator has fixed full rights, the guest fixed empty ones and no
    // password.
    struct Fall {
        int n;
        bool spalteGesperrt, knoepfe, passwortfeld;
        QString rechte;
    };
    const Fall faelle[] = {
        {0, true, false, true, QString(99, u'J')},
        {1, true, false, false, QString(99, u'N')},
        {2, false, true, true, QString(99, u'N')},
        {21, false, true, true, QString(99, u'N')},
    };
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbNo);
    oeffnen([&](Benutzerverwaltung* f) {
        for (const Fall& c : faelle) {
            SCOPED_TRACE(c.n);
            f->Combo1->setCurrentIndex(c.n);
            EXPECT_EQ(f->TDBGrid1->Columns(1).Locked(), c.spalteGesperrt);
            EXPECT_EQ(f->MButton1[1]->isEnabled(), c.knoepfe);
            EXPECT_EQ(f->MButton1[2]->isEnabled(), c.knoepfe);
            EXPECT_EQ(f->MskText[0]->isEnabled(), c.passwortfeld);
            EXPECT_EQ(spalte1(f), c.rechte);
        }
        f->MButton1[0]->click();
    });
    // The one message is the warning on closing; changing between users asks nothing.
    EXPECT_EQ(skript.meldungen().size(), 1u);
}

TEST_F(Mandant, NameSpeichernUndLeeren) {
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbNo);
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setCurrentIndex(4);
        tippen(f->MskText[1], QStringLiteral("Anna"));
        verlassen(f);
        // The name is stored in encoded form, so the expected value goes through the same
        // encoding.
        EXPECT_EQ(satz(4).first, altVerschluesselt(QStringLiteral("Anna")));
        // Storing a name creates the whole record: 99 denied rights, the semicolon and nothing
        // behind it, as there is no password.
        EXPECT_EQ(satz(4).second, QString(99, u'0') + u';');
        EXPECT_EQ(f->Combo1->itemText(4), QStringLiteral("Benutzer 3: Anna"));
        tippen(f->MskText[1], QString());
        verlassen(f);
        // An emptied name leaves an empty field in a record that still exists; a missing record
        // would read "<fehlt>".
        EXPECT_EQ(satz(4).first, QString());
        EXPECT_EQ(f->Combo1->itemText(4), QStringLiteral("Benutzer 3"));
        f->MButton1[0]->click();
    });
}

// The two buttons rewrite the 99 digits before the semicolon. The hash behind it has to come
// through three such changes unaltered.
TEST_F(Mandant, AllesVerbietenBehaeltDasPasswort) {
    const QString hash = kennwort::PasswortHashBilden(QStringLiteral("geheim"));
    satzSetzen(3, QString(), QString(99, u'1') + u';' + hash);
    // The part before the semicolon may be empty for the administrator; the password alone keeps
    // the warning away.
    satzSetzen(0, QString(), u';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    ui::AntwortSkript skript;
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setCurrentIndex(3);
        EXPECT_EQ(spalte1(f), QString(99, u'J'));
        // Button 2 denies all rights, button 1 grants them. The last click denies, which is why
        // the record ends up with 99 zeros.
        f->MButton1[2]->click();
        EXPECT_EQ(spalte1(f), QString(99, u'N'));
        f->MButton1[1]->click();
        EXPECT_EQ(spalte1(f), QString(99, u'J'));
        f->MButton1[2]->click();
        f->MButton1[0]->click();  // the administrator has a password: no question
    });
    EXPECT_EQ(satz(3).second, QString(99, u'0') + u';' + hash);
    EXPECT_TRUE(skript.meldungen().empty());
}

TEST_F(Mandant, RechtInDerTabelleGeaendert) {
    satzSetzen(0, QString(), u';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    ui::AntwortSkript skript;
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setCurrentIndex(3);
        ui::TDBGrid* g = f->TDBGrid1;
        g->setAktuelleZeile(12);
        g->setCol(1);
        // The value is only pending in the grid until Update() hands it on to the record.
        g->zellwertSetzen(12, 1, vb::Variant(QStringLiteral("Ja")));
        ASSERT_TRUE(g->Update());
        // Rows count from 0 and match the digits: 12 zeros, the 1 for row 12 and 86 zeros make 99.
        EXPECT_EQ(satz(3).second, QString(12, u'0') + u'1' + QString(86, u'0') + u';');
        // A text that is neither "Ja" nor "Nein" is refused.
        g->setAktuelleZeile(13);
        g->zellwertSetzen(13, 1, vb::Variant(QStringLiteral("vielleicht")));
        g->Update();
        // Takes the refused text back out of the row, so that no open change is left when the
        // window closes.
        g->CancelUpdate();
        EXPECT_EQ(satz(3).second, QString(12, u'0') + u'1' + QString(86, u'0') + u';');
        f->MButton1[0]->click();
    });
    Rechtetabelle r{};
    // Reads the record back the way the program asks for rights, without the window: digit 12
    // becomes r[12].
    BenutzerrechteLaden(3, r);
    EXPECT_TRUE(r[12]);
    EXPECT_FALSE(r[13]);
}

TEST_F(Mandant, AdministratorwarnungJaBleibtBeimAdministrator) {
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbYes);
    oeffnen([&](Benutzerverwaltung* f) {
        f->MButton1[0]->click();  // "Schließen" without administrator password: "Ja"
        EXPECT_TRUE(f->isVisible());
        // "Ja" keeps the window open and moves the choice from user 2 to the administrator.
        EXPECT_EQ(f->Combo1->currentIndex(), 0);
        // Typed now, the password lands on the administrator, not user 2.
        tippen(f->MskText[0], QStringLiteral("Chef!"));
        verlassen(f);
        // The password is stored by now, so this second attempt closes without a question; the
        // script holds no further answer.
        f->MButton1[0]->click();
        EXPECT_FALSE(f->isVisible());
    });
    ASSERT_EQ(skript.meldungen().size(), 1u);
    // The password is checked by signing in, not by comparing hashes.
    EXPECT_TRUE(BenutzerAnmelden(0, QStringLiteral("Chef!")));
    EXPECT_EQ(satz(2).first, QStringLiteral("<fehlt>"));
    // 99 digits and the semicolon are the first 100 characters: storing the administrator writes
    // full rights.
    EXPECT_EQ(satz(0).second.left(100), QString(99, u'1') + u';');
}

TEST_F(Mandant, SchliessfeldMitWarnungJaBleibtOffen) {
    ui::AntwortSkript skript;
    // Two answers, because no password is entered after "Ja" and the second close asks again.
    skript.msgBox(ui::vbYes).msgBox(ui::vbNo);
    oeffnen([&](Benutzerverwaltung* f) {
        f->close();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->Combo1->currentIndex(), 0);
        f->close();
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_EQ(skript.meldungen().size(), 2u);
}

TEST_F(Mandant, PasswortPlatzhalterUndLeeren) {
    satzSetzen(0, QString(), u';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    const QString hash = kennwort::PasswortHashBilden(QStringLiteral("abc"));
    satzSetzen(3, altVerschluesselt(QStringLiteral("Ute")), QString(99, u'0') + u';' + hash);
    ui::AntwortSkript skript;
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setCurrentIndex(3);
        // The field shows a fixed text in place of the password, since only the hash is stored.
        EXPECT_EQ(f->MskText[0]->text(), Benutzerverwaltung::Platzhalter);
        // Untouched: the stored hash goes back unchanged.
        tippen(f->MskText[1], QStringLiteral("Uta"));
        verlassen(f);
        // If the placeholder were taken for typed text, it would be hashed and replace the user's
        // password.
        EXPECT_EQ(satz(3).second, QString(99, u'0') + u';' + hash);
        // Umlauts and the euro sign.
        tippen(f->MskText[0], QStringLiteral("Grüße€"));
        verlassen(f);
        EXPECT_TRUE(BenutzerAnmelden(3, QStringLiteral("Grüße€")));
        EXPECT_EQ(f->MskText[0]->text(), Benutzerverwaltung::Platzhalter);
        // Emptied: no password.
        tippen(f->MskText[0], QString());
        verlassen(f);
        // Nothing stands behind the semicolon, not even the hash of an empty text, and signing in
        // then works with an empty password.
        EXPECT_EQ(satz(3).second, QString(99, u'0') + u';');
        EXPECT_TRUE(BenutzerAnmelden(3, QString()));
        f->MButton1[0]->click();
    });
}

TEST_F(Mandant, FalscheEingabenAlsTabelle) {
    satzSetzen(0, QString(), u';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    const QString vorher = QString(99, u'0') + u';' + kennwort::PasswortHashBilden(QStringLiteral("abc"));
    satzSetzen(3, altVerschluesselt(QStringLiteral("Ute")), vorher);
    struct Fall {
        const char* name;
        // Index into MskText: 1 is the name, 0 the password.
        int feld;
        QString text;
        QString meldung;
    };
    const Fall faelle[] = {
        {"Name mit 31 Zeichen", 1, QString(31, u'n'),
         QStringLiteral("Der Benutzername darf höchstens 30 Zeichen lang sein.")},
        {"Passwort mit 65 Zeichen", 0, QString(65, u'p'),
         QStringLiteral("Das Passwort darf höchstens 64 Zeichen lang sein.")},
        {"Name außerhalb CP1252", 1, QStringLiteral("Łódź"),
         QStringLiteral("Der Benutzername enthält Zeichen, die nicht gespeichert werden können: Łź")},
    };
    for (const Fall& c : faelle) {
        SCOPED_TRACE(c.name);
        // A new script for each case, so that the count of one message below does not add up over
        // the cases.
        ui::AntwortSkript skript;
        oeffnen([&](Benutzerverwaltung* f) {
            f->Combo1->setCurrentIndex(3);
            // The texts are pasted, not typed: typing stops at the limit, so 31 or 65 characters
            // would never get into the field. In the third case the message names only Ł and ź,
            // because ó exists in CP1252.
            einfuegen(f->MskText[size_t(c.feld)], c.text);
            verlassen(f);
            // The field shows the stored value again.
            EXPECT_EQ(f->MskText[1]->text(), QStringLiteral("Ute"));
            EXPECT_EQ(f->MskText[0]->text(), Benutzerverwaltung::Platzhalter);
            f->MButton1[0]->click();
        });
        ASSERT_EQ(skript.meldungen().size(), 1u);
        EXPECT_EQ(skript.meldungen()[0].prompt, c.meldung);
        EXPECT_EQ(satz(3).first, altVerschluesselt(QStringLiteral("Ute")));
        // A refused input leaves both fields of the record untouched, the rights and the old hash
        // included.
        EXPECT_EQ(satz(3).second, vorher);
    }
    // Typing stops at the limit.
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setCurrentIndex(3);
        tippen(f->MskText[1], QString(35, u'x'));
        EXPECT_EQ(f->MskText[1]->text().size(), 30);
        tippen(f->MskText[0], QString(70, u'y'));
        EXPECT_EQ(f->MskText[0]->text().size(), 64);
        verlassen(f);
        f->MButton1[0]->click();
    });
    // Exactly 64 characters are stored and accepted, so the limit itself is still allowed and
    // nothing of the placeholder was left in front.
    EXPECT_TRUE(BenutzerAnmelden(3, QString(64, u'y')));
}

TEST_F(Mandant, OhneRecordsetNurLesen) {
    // Never opened; it is passed in place of the client's records and puts the window into
    // read-only mode.
    dao::Recordset zu;
    ui::AntwortSkript skript;
    oeffnen(
        [&](Benutzerverwaltung* f) {
            EXPECT_TRUE(f->NurLesen());
            tippen(f->MskText[1], QStringLiteral("x"));
            verlassen(f);
            f->MButton1[0]->click();
        },
        3, 99, QString(), &zu);
    // Just the notice that no database is open. The administrator warning does not follow on
    // closing, although no password is stored.
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0].prompt,
              QStringLiteral("Die Benutzerverwaltung ist nicht verfügbar, da keine Mandanten-Datenbank geöffnet ist."));
    EXPECT_EQ(satz(2).first, QStringLiteral("<fehlt>"));
}

// Tab goes as the window is laid out, name before password, and leaves the
// rights again, so that the buttons are reached without the mouse.
TEST_F(Mandant, TabfolgeWieAngeordnetUndDieKnoepfeErreichbar) {
    satzSetzen(0, QString(), u';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setFocus();
        QApplication::processEvents();
        // In the grid the focus sits on an inner widget, so anything inside the grid is reported
        // as "Rechte"; elsewhere the object name is used.
        auto name = [f] {
            QWidget* w = f->focusWidget();
            if (w && f->TDBGrid1->isAncestorOf(w)) return QStringLiteral("Rechte");
            return w ? w->objectName() : QStringLiteral("<keiner>");
        };
        QStringList vor, zurueck;
        // Seven stops make a full round, so the last step has to arrive at Combo1 again.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
            vor << name();
        }
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(f->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            // Prepended, so that the way back reads in the same direction as the way forward. The
            // last step back is Combo1, which therefore stands first.
            zurueck.prepend(name());
        }
        EXPECT_EQ(vor.join(u' ').toStdString(), "MskText1 MskText0 Rechte MButton1_1 MButton1_2 MButton1_0 Combo1");
        EXPECT_EQ(zurueck.join(u' ').toStdString(), "Combo1 MskText1 MskText0 Rechte MButton1_1 MButton1_2 MButton1_0");
        // In the rights the arrow keys go from row to row.
        f->TDBGrid1->setFocus();
        f->TDBGrid1->setAktuelleZeile(0);
        QTest::keyClick(f->focusWidget(), Qt::Key_Down);
        EXPECT_EQ(f->TDBGrid1->AktuelleZeile(), 1);
        f->MButton1[0]->click();
    });
}

TEST_F(Mandant, F1NurMitChmHilfe) {
    satzSetzen(0, QString(), u';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    struct Aufruf {
        QString datei;
        int befehl, daten;
    };
    std::vector<Aufruf> aufrufe;
    // Puts a recorder in place of the real help display. It writes into the local aufrufe and so
    // has to be taken out again before the test ends.
    ui::HilfeanzeigeSetzen([&](QWidget*, const QString& d, int b, int k) { aufrufe.push_back({d, b, k}); });
    // The ending is compared without regard to case, so "cHm" counts as CHM help. With the html
    // file F1 must do nothing, which leaves one call for two windows.
    for (const QString& hilfe : {QStringLiteral("/opt/Taldrin.cHm"), QStringLiteral("/opt/Taldrin.html")}) {
        oeffnen(
            [&](Benutzerverwaltung* f) {
                QTest::keyClick(f->Combo1, Qt::Key_F1);
                f->MButton1[0]->click();
            },
            3, 99, hilfe);
    }
    ui::HilfeanzeigeSetzen({});
    ASSERT_EQ(aufrufe.size(), 1u);
    EXPECT_EQ(aufrufe[0].datei, QStringLiteral("/opt/Taldrin.cHm"));
    EXPECT_EQ(aufrufe[0].befehl, 15);
    // The context number is the HelpContextID of the window.
    EXPECT_EQ(aufrufe[0].daten, 860);
}

TEST_F(Mandant, FensterpositionAusDerIniOhneMinimieren) {
    satzSetzen(0, QString(), u';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    // Fixes 15 twips per pixel, so that the pixel values below do not depend on the screen. The 0
    // at the end takes the setting back for later tests.
    ui::TwipsProPixelFestlegen(15);
    struct Fall {
        const char* state;
        const char* position;
    };
    // A state of 7, a state that is no number and a position with three instead of four values. In
    // each case the stored place is dropped: 6000 twips would be 400 pixels, not the 560 expected.
    const Fall faelle[] = {{"7", "1500;750;6000;4500"}, {"x", "1500;750;6000;4500"}, {"0", "1500;750;6000"}};
    for (const Fall& c : faelle) {
        SCOPED_TRACE(c.state);
        // Written anew in each round, because closing the window stores its own state over the
        // values of the round before.
        ini::ProfilSchreiben(ini, QStringLiteral("Benutzerverwaltung"), QStringLiteral("State"), c.state);
        ini::ProfilSchreiben(ini, QStringLiteral("Benutzerverwaltung"), QStringLiteral("Position"), c.position);
        auto b = erzeugen();
        ASSERT_TRUE(b);
        b->mVersionsNr = 3;
        b->mBenutzerAnzSchutz = 99;
        // Has to be set up before Daten opens the window.
        wennOffen([&](Benutzerverwaltung* f) {
            EXPECT_FALSE(f->windowState() & Qt::WindowMinimized);
            EXPECT_TRUE(f->isVisible());
            // 70 % of the main window (12000 x 9000 twips = 800 x 600 pixels), centred on it.
            EXPECT_EQ(f->size(), QSize(560, 420));
            // 1500 twips put the main window at 100 pixels. Centring adds half the difference:
            // (800 - 560) / 2 = 120 across and (600 - 420) / 2 = 90 down.
            EXPECT_EQ(f->pos(), QPoint(100 + 120, 100 + 90));
            f->MButton1[0]->click();
        });
        b->Daten(rs(), false, ini, QStringLiteral("Taldrin"), 9000, 12000, 1500, 1500, true, 860, false, QString());
    }
    // Closing stores a normal window's place.
    EXPECT_EQ(ini::ProfilLesen(ini, QStringLiteral("Benutzerverwaltung"), QStringLiteral("State"), "-"), "0");
    ui::TwipsProPixelFestlegen(0);
}

TEST_F(Mandant, DatenZweimalBautZweiFenster) {
    satzSetzen(0, QString(), u';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    auto b = erzeugen();
    ASSERT_TRUE(b);
    // Version and protection are set once on the object and serve both calls of Daten.
    b->ProgrammVersion(3);
    b->ProgrammAnzSchutz(99);
    QPointer<Benutzerverwaltung> erstes;
    for (int i = 0; i < 2; ++i) {
        wennOffen([&](Benutzerverwaltung* f) {
            if (i == 0) erstes = f;
            // The second window starts on entry 2 again.
            EXPECT_EQ(f->Combo1->currentIndex(), 2);
            f->MButton1[0]->click();
        });
        b->Daten(rs(), false, ini, QStringLiteral("Taldrin"), 9000, 12000, 0, 0, false, 860, true, QString());
    }
    // A QPointer becomes null when its object is destroyed, so the first window is really gone and
    // was not just hidden.
    EXPECT_TRUE(erstes.isNull());
}

TEST_F(Mandant, KeinKlartextInDateien) {
    ui::AntwortSkript skript;
    // Two are typed in the window, the third already lies in the database in the old encoding. The
    // umlaut and the euro sign have different bytes in UTF-8 and CP1252, so the two searches below
    // really differ.
    const QString passwoerter[] = {QStringLiteral("Geheim7x"), QStringLiteral("Kähl€Zq"), QStringLiteral("alt19")};
    satzSetzen(6, QString(), QString(99, u'0') + u';' + altVerschluesselt(passwoerter[2]));
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setCurrentIndex(0);
        tippen(f->MskText[0], passwoerter[0]);
        verlassen(f);
        f->Combo1->setCurrentIndex(5);
        tippen(f->MskText[0], passwoerter[1]);
        verlassen(f);
        f->Combo1->setCurrentIndex(6);  // the old one, migrated at the next store
        tippen(f->MskText[1], QStringLiteral("Hugo"));
        verlassen(f);
        f->MButton1[0]->click();
    });
    // The move to a hash must keep the old password valid, although only the name was typed.
    EXPECT_TRUE(BenutzerAnmelden(6, passwoerter[2]));
    // Closed first, so that the files are read in their final state.
    daten.mandantSchliessen();
    QByteArray alles;
    for (const QString& datei : QDir(daten.pfad()).entryList(QDir::Files)) {
        QFile d(daten.pfad(datei));
        ASSERT_TRUE(d.open(QIODevice::ReadOnly));
        alles += d.readAll();
    }
    QFile i(ini);
    // The ini file may be absent; then there is nothing to search in it.
    if (i.open(QIODevice::ReadOnly)) alles += i.readAll();
    for (const QString& p : passwoerter) {
        SCOPED_TRACE(p.toStdString());
        // Searched in four forms: plain and in the old encoding, each as UTF-8 and as CP1252.
        EXPECT_FALSE(alles.contains(p.toUtf8()));
        EXPECT_FALSE(alles.contains(vb::Cp1252Kodieren(p)));
        EXPECT_FALSE(alles.contains(altVerschluesselt(p).toUtf8()));
        EXPECT_FALSE(alles.contains(vb::Cp1252Kodieren(altVerschluesselt(p))));
    }
}

TEST_F(Mandant, Bild) {
    // Fills entries 2, 5, 8 and so on up to 20, so that named and unnamed users mix. The rights
    // text has 7 digits instead of 99, and the window has to open with it.
    for (int n = 2; n < 22; n += 3)
        satzSetzen(n, altVerschluesselt(QStringLiteral("Mitarbeiter %1").arg(n)), QStringLiteral("1101101;"));
    satzSetzen(0, QString(), u';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    oeffnen([&](Benutzerverwaltung* f) {
        f->resize(560, 480);
        // Lets the new size take effect before the picture is taken.
        QApplication::processEvents();
        const QImage bild = f->grab().toImage();
        EXPECT_TRUE(bild.save(QStringLiteral(TALDRIN_BINARY_DIR "/benutzerverwaltung.png")));
        // The picture in the source tree is replaced only on request through the environment; a
        // normal run writes to the build folder.
        if (!qEnvironmentVariableIsEmpty("TALDRIN_BILDER_AKTUALISIEREN"))
            bild.save(QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/benutzerverwaltung.png"));
        // Entry 5 is user 4, as the administrator and the guest come first.
        EXPECT_EQ(f->Combo1->itemText(5), QStringLiteral("Benutzer 4: Mitarbeiter 5"));
        f->MButton1[0]->click();
    });
}
