// The password prompt and the user login.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "StartUmgebung.h"
#include "app/MDIForm1.h"
#include "app/passwort.h"
#include "button/QXXPButton.h"
#include "core/Benutzerrechte.h"
#include "core/Testumgebung.h"
#include "platform/ui/MsgBox.h"

namespace {

// A client with user records: the administrator, the guest, user 3 (number
// 4) with a password and a name, user 5 (number 6) without a password.
struct Anmeldung : ::testing::Test {
    Programmordner programm;
    Testdatenverzeichnis daten;
    SchnellePasswoerter schnell;
    Benutzerzustand zustand;
    Rechtetabelle alle{}, gast{}, buchhalter{};

    void SetUp() override {
        ASSERT_TRUE(daten.mandantAnlegen(3));
        ASSERT_TRUE(daten.mandantOeffnen(3));
        alle.fill(true);
        gast[12] = true;
        buchhalter[0] = buchhalter[1] = true;
        ASSERT_TRUE(BenutzerSpeichern(0, QString(), alle, QStringLiteral("chef")));
        ASSERT_TRUE(BenutzerSpeichern(1, QString(), gast, QString()));
        ASSERT_TRUE(BenutzerSpeichern(4, QStringLiteral("Meier"), buchhalter, QStringLiteral("abc")));
        ASSERT_TRUE(BenutzerSpeichern(6, QStringLiteral("Ohne"), buchhalter, QString()));
        AktiverMandant().BenutzerverwaltungAktiv = true;
    }

    // Chooses the entry, types the text and presses Enter in the field.
    static void anmelden(QWidget* w, const QString& eintrag, const QString& text) {
        auto* p = qobject_cast<passwort*>(w);
        ASSERT_NE(p, nullptr);
        p->Combo1->setCurrentIndex(p->Combo1->findText(eintrag));
        QTest::keyClicks(p->Text1, text);
        if (p->isVisible()) QTest::keyClick(p->Text1, Qt::Key_Return);
    }
};

}  // namespace

TEST_F(Anmeldung, ListeZeigtNurBenutzerMitPasswortDazuGastUndAdministrator) {
    passwort p;
    p.BenutzerAnmelden(false);  // also false switches to the login
    QStringList eintraege;
    imNaechstenDialog([&](QWidget* w) {
        auto* f = qobject_cast<passwort*>(w);
        for (int i = 0; i < f->Combo1->count(); ++i) eintraege << f->Combo1->itemText(i);
        EXPECT_TRUE(f->Command1->isVisible());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Benutzeranmeldung / Taldrin Rodezuz"));
        EXPECT_EQ(f->HelpContextID, 494);
        f->reject();
    });
    p.ZeigenModal();
    EXPECT_EQ(eintraege, (QStringList{QStringLiteral("Benutzer 3 [Meier]"), QStringLiteral("Gast"),
                                      QStringLiteral("Administrator")}));
}

TEST_F(Anmeldung, RichtigesFalschesUndAbgebrochenesPasswort) {
    struct Fall {
        const char* eintrag;
        const char* eingabe;
        std::vector<int> antworten;  // of the question after a wrong password
        int16_t nummer;
        const char* name;
        bool recht0;
        bool recht12;
        bool admin;
    };
    const Fall faelle[] = {
        {"Benutzer 3 [Meier]", "abc", {}, 4, "Benutzer 3 [Meier]", true, false, false},
        {"Administrator", "chef", {}, 0, "Administrator", true, true, true},
        // Wrong and not corrected: the guest, with the guest's name and rights.
        {"Administrator", "xyz", {ui::vbNo}, 1, "Gast", false, true, false},
        // Corrected after Yes: the text stays, the right password then counts.
        {"Benutzer 3 [Meier]", "ab", {ui::vbYes}, 4, "Benutzer 3 [Meier]", true, false, false},
    };
    for (const Fall& f : faelle) {
        ui::AntwortSkript skript;
        for (int a : f.antworten) skript.msgBox(a);
        passwort p;
        p.BenutzerAnmelden(true);
        const bool korrigieren = !f.antworten.empty() && f.antworten.front() == ui::vbYes;
        imNaechstenDialog([&](QWidget* w) {
            anmelden(w, QString::fromUtf8(f.eintrag), QString::fromUtf8(f.eingabe));
            if (korrigieren) {
                auto* d = qobject_cast<passwort*>(w);
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(d->Text1->text(), QStringLiteral("ab"));
                QTest::keyClicks(d->Text1, QStringLiteral("c"));
                QTest::keyClick(d->Text1, Qt::Key_Return);
            }
        });
        p.ZeigenModal();
        EXPECT_EQ(p.BenutzerNr(), f.nummer) << f.eingabe;
        p.BenutzerZuweisen();
        const MandantZustand& m = AktiverMandant();
        EXPECT_EQ(m.AktuellerBenutzer.Name, QString::fromUtf8(f.name)) << f.eingabe;
        EXPECT_EQ(m.AktuellerBenutzer.Rechte[0], f.recht0) << f.eingabe;
        EXPECT_EQ(m.AktuellerBenutzer.Rechte[12], f.recht12) << f.eingabe;
        EXPECT_EQ(m.AdministratorAngemeldet, f.admin) << f.eingabe;
        ASSERT_EQ(skript.meldungen().size(), f.antworten.size()) << f.eingabe;
        if (!f.antworten.empty()) {
            EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(
                QStringLiteral("Leider wurde nicht das richtige Passwort eingegeben!")));
            EXPECT_EQ(skript.meldungen()[0].buttons, ui::vbYesNo + ui::vbQuestion);
        }
    }
}

TEST_F(Anmeldung, FensterOhneWahlGeschlossenLaesstKeineRechte) {
    AktiverMandant().AktuellerBenutzer.Rechte.fill(true);
    passwort p;
    p.BenutzerAnmelden(true);
    imNaechstenDialog([](QWidget* w) { w->close(); });
    p.ZeigenModal();
    EXPECT_EQ(p.BenutzerNr(), -1);
    p.BenutzerZuweisen();
    for (bool r : AktiverMandant().AktuellerBenutzer.Rechte) EXPECT_FALSE(r);
    EXPECT_FALSE(AktiverMandant().AdministratorAngemeldet);
}

TEST_F(Anmeldung, PasswortabfrageMitFuenfZeichenEnterUndSchliessen) {
    ASSERT_TRUE(OptionsPasswortSpeichern(1, QStringLiteral("geheim")));
    ASSERT_TRUE(OptionsPasswortSpeichern(2, QStringLiteral("12345")));
    struct Fall {
        int16_t slot;
        const char* tippen;  // "" closes the window
        bool enter;
        bool richtig;
    };
    const Fall faelle[] = {
        {2, "12345", true, true},    // only Enter confirms
        {2, "123", true, false},     // three characters and Enter
        {1, "gehei", true, false},   // five of six: wrong
        {1, "geheim", true, true},   // more than five characters are taken
        {2, "", false, false},       // closed without confirming
    };
    for (const Fall& f : faelle) {
        ui::AntwortSkript skript;
        imNaechstenDialog([&](QWidget* w) {
            auto* p = qobject_cast<passwort*>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_FALSE(p->Combo1->isVisible());
            EXPECT_FALSE(p->Command1->isVisible());
            EXPECT_EQ(p->HelpContextID, 870);
            if (*f.tippen == 0) {
                p->close();
                return;
            }
            QTest::keyClicks(p->Text1, QString::fromUtf8(f.tippen));
            if (f.enter) QTest::keyClick(p->Text1, Qt::Key_Return);
        });
        EXPECT_EQ(OptionsPasswortAbfragen(f.slot, QStringLiteral("Options-Passwort")), f.richtig) << f.tippen;
        ASSERT_EQ(skript.meldungen().size(), f.richtig ? 0u : 1u) << f.tippen;
        if (!f.richtig) {
            EXPECT_EQ(skript.meldungen()[0].prompt,
                      QStringLiteral("Leider wurde das falsche Passwort eingegeben!\r\rDie gewünschte Aktion kann "
                                     "nicht durchgeführt werden!"));
        }
    }
    // No password set: nothing is asked.
    ASSERT_TRUE(OptionsPasswortSpeichern(2, QString()));
    ui::AntwortSkript skript;
    EXPECT_TRUE(OptionsPasswortAbfragen(2, QStringLiteral("Options-Passwort")));
}

TEST_F(Anmeldung, AbfrageZeigtTitelUndMandantUnterDemEntwurfstext) {
    passwort p;
    p.psw(QStringLiteral("Haupt-Passwort Mandanten-Aktivierung"), [](const QString&) { return true; });
    QString text;
    imNaechstenDialog([&](QWidget* w) {
        text = qobject_cast<passwort*>(w)->Label1->text();
        w->close();
    });
    p.ZeigenModal();
    EXPECT_EQ(text, QStringLiteral("Bitte geben Sie das Passwort ein, um die folgenden Aktionen durchführen zu "
                                   "können\r\n\r\nHaupt-Passwort Mandanten-Aktivierung / Mandant-Nr: 3"));
}
