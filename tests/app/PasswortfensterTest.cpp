// The password prompt and the user login.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <optional>

#include "StartUmgebung.h"
#include "common/Zweitstation.h"
#include "app/MDIForm1.h"
#include "app/passwort.h"
#include "button/QXXPButton.h"
#include "core/Benutzerrechte.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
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
        // The rights are chosen to tell the accounts apart. Right 0 without 12 means the user, 12
        // without 0 the guest, and both the administrator.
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
        // Runs inside the open dialog. An entry that is not in the list gives index -1, which
        // clears the selection.
        auto* p = qobject_cast<passwort*>(w);
        ASSERT_NE(p, nullptr);
        p->Combo1->setCurrentIndex(p->Combo1->findText(eintrag));
        QTest::keyClicks(p->Text1, text);
        // The window can already have closed while the text was being typed, so Enter is sent only
        // if it is still there.
        if (p->isVisible()) QTest::keyClick(p->Text1, Qt::Key_Return);
    }
};

}  // namespace

TEST_F(Anmeldung, ListeZeigtNurBenutzerMitPasswortDazuGastUndAdministrator) {
    passwort p;
    p.BenutzerAnmelden(false);  // also false switches to the login
    QStringList eintraege;
    // The step has to be queued before ZeigenModal, which returns only after the dialog has
    // closed. The step itself must close the window, or the test would hang.
    imNaechstenDialog([&](QWidget* w) {
        auto* f = qobject_cast<passwort*>(w);
        for (int i = 0; i < f->Combo1->count(); ++i) eintraege << f->Combo1->itemText(i);
        EXPECT_TRUE(f->Command1->isVisible());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Benutzeranmeldung / Taldrin Rodezuz"));
        EXPECT_EQ(f->HelpContextID, 494);
        f->reject();
    });
    p.ZeigenModal();
    // The shown number is one less than the record number: record 4 appears as "Benutzer 3".
    // Record 6 has no password and is missing, while the guest is listed without one.
    EXPECT_EQ(eintraege, (QStringList{QStringLiteral("Benutzer 3 [Meier]"), QStringLiteral("Gast"),
                                      QStringLiteral("Administrator")}));
}

// Each case goes through the whole login: choose, type, answer the question if one comes, then
// assign the user to the client and check name, rights and administrator flag.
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
        // Only a Yes keeps the window open. The text "ab" is still in the field, so typing "c"
        // completes it to "abc" and the second Enter logs the user in.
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
        // The window only determines the number. Name, rights and administrator flag are read
        // after this call, which puts them into the client's state.
        p.BenutzerZuweisen();
        const MandantZustand& m = AktiverMandant();
        EXPECT_EQ(m.AktuellerBenutzer.Name, QString::fromUtf8(f.name)) << f.eingabe;
        EXPECT_EQ(m.AktuellerBenutzer.Rechte[0], f.recht0) << f.eingabe;
        EXPECT_EQ(m.AktuellerBenutzer.Rechte[12], f.recht12) << f.eingabe;
        EXPECT_EQ(m.AdministratorAngemeldet, f.admin) << f.eingabe;
        // The number of messages must equal the number of prepared answers, so a correct password
        // may not raise any question.
        ASSERT_EQ(skript.meldungen().size(), f.antworten.size()) << f.eingabe;
        if (!f.antworten.empty()) {
            EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(
                QStringLiteral("Leider wurde nicht das richtige Passwort eingegeben!")));
            EXPECT_EQ(skript.meldungen()[0].buttons, ui::vbYesNo + ui::vbQuestion);
        }
    }
}

TEST_F(Anmeldung, FensterOhneWahlGeschlossenLaesstKeineRechte) {
    // All rights are granted first, so the check below proves that they were taken away and not
    // merely never given.
    AktiverMandant().AktuellerBenutzer.Rechte.fill(true);
    passwort p;
    p.BenutzerAnmelden(true);
    imNaechstenDialog([](QWidget* w) { w->close(); });
    p.ZeigenModal();
    // Closing without a choice leaves -1, which is neither the guest (1) nor the administrator
    // (0), and brings no rights at all, not even the guest's.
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
    // Slot 1 holds six characters and slot 2 five. "gehei" must fail although it matches the first
    // five, so the comparison covers the whole password.
    for (const Fall& f : faelle) {
        ui::AntwortSkript skript;
        imNaechstenDialog([&](QWidget* w) {
            auto* p = qobject_cast<passwort*>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_FALSE(p->Combo1->isVisible());
            EXPECT_FALSE(p->Command1->isVisible());
            EXPECT_EQ(p->HelpContextID, 870);
            // An empty text stands for closing the window, which counts as a wrong password and
            // gives the same message.
            if (*f.tippen == 0) {
                p->close();
                return;
            }
            QTest::keyClicks(p->Text1, QString::fromUtf8(f.tippen));
            if (f.enter) QTest::keyClick(p->Text1, Qt::Key_Return);
        });
        EXPECT_EQ(OptionsPasswortAbfragen(f.slot, QStringLiteral("Options-Passwort")), f.richtig) << f.tippen;
        // A failed query shows exactly one message and a successful one none.
        ASSERT_EQ(skript.meldungen().size(), f.richtig ? 0u : 1u) << f.tippen;
        if (!f.richtig) {
            EXPECT_EQ(skript.meldungen()[0].prompt,
                      QStringLiteral("Leider wurde das falsche Passwort eingegeben!\r\rDie gewünschte Aktion kann "
                                     "nicht durchgeführt werden!"));
        }
    }
    // No password set: nothing is asked.
    ASSERT_TRUE(OptionsPasswortSpeichern(2, QString()));
    // No dialog step is queued this time: with an empty password stored, the query has to return
    // true without opening the window.
    ui::AntwortSkript skript;
    EXPECT_TRUE(OptionsPasswortAbfragen(2, QStringLiteral("Options-Passwort")));
}

TEST_F(Anmeldung, AbfrageZeigtTitelUndMandantUnterDemEntwurfstext) {
    passwort p;
    // psw takes the title and the function that checks the text. The function's answer plays no
    // part here, because the window is closed without confirming.
    p.psw(QStringLiteral("Haupt-Passwort Mandanten-Aktivierung"), [](const QString&) { return true; });
    QString text;
    imNaechstenDialog([&](QWidget* w) {
        // The text is copied out while the dialog is open and compared afterwards. The 3 at its
        // end is the client opened in SetUp.
        text = qobject_cast<passwort*>(w)->Label1->text();
        w->close();
    });
    p.ZeigenModal();
    EXPECT_EQ(text, QStringLiteral("Bitte geben Sie das Passwort ein, um die folgenden Aktionen durchführen zu "
                                   "können\r\n\r\nHaupt-Passwort Mandanten-Aktivierung / Mandant-Nr: 3"));
}

namespace {

// A new user record exactly as given (Wert the scrambled name, Memowert as stored).
void rohsatzAnlegen(int16_t nummer, const QString& name, const QString& memo) {
    // Writes the row directly instead of through BenutzerSpeichern, because the tests need values
    // in the password part that are damaged or in the old form.
    AktiverMandant().MandantDatenbank.SqliteAusfuehren(
        "INSERT INTO Einstellungen (Einstellung, Wert, Memowert) VALUES (?1, ?2, ?3)",
        {vb::Variant(BenutzerSchluessel(nummer)), vb::Variant(TextVerschluesseln(name)), vb::Variant(memo)});
}

QString memowert(int16_t nummer) {
    dao::Anweisung a(AktiverMandant().MandantDatenbank, "SELECT Memowert FROM Einstellungen WHERE Einstellung = ?");
    a.Binden(1, vb::Variant(BenutzerSchluessel(nummer)));
    // A missing row gives "<fehlt>", so a deleted record cannot be mistaken for one with an empty
    // value.
    return a.Schritt() ? a.Spalte(0).textWert() : QStringLiteral("<fehlt>");
}

const QString FalschFrage = QStringLiteral(
    "Leider wurde nicht das richtige Passwort eingegeben!\rDie Benutzeranmeldung kann daher nicht durchgeführt "
    "werden.\r\rOhne das korrekte Passwort erfolgt die Anmeldung als Gast\rmit eingeschränkten "
    "Zugriffsrechten.\r\rMöchten Sie das Passwort korrigieren?");

}  // namespace

// Whatever was wrong, the login window gives one answer: the same question,
// and after "Nein" the guest with the guest's rights.
TEST_F(Anmeldung, FalschesPasswortHatImFensterEineAntwort) {
    // The stored text is 99 characters of rights, a semicolon, and then the password part from
    // index 100. Record 8 gets a damaged hash there, record 10 the old scrambled form.
    const QString alt = TextVerschluesseln(QStringLiteral("alt12"));
    rohsatzAnlegen(8, QStringLiteral("Kaputt"), QString(99, u'1') + QStringLiteral(";$argon2id$kaputt"));
    rohsatzAnlegen(10, QStringLiteral("Alt"), QString(99, u'1') + u';' + alt);
    // Declared outside the loop because the process started in the last case must go on holding
    // the record for the steps after it.
    std::optional<Kindprozess> halter;
    struct Fall {
        const char* name;
        const char* eintrag;
        const char* eingabe;
        // Runs in the open window before the entry is typed.
        std::function<void()> vorher;
    };
    // The order matters. The third case deletes the record of "Benutzer 3", so cases that need it
    // must come before, and the last case leaves record 10 held.
    const Fall faelle[] = {
        {"falscher Text", "Benutzer 3 [Meier]", "schlecht", {}},
        {"leere Eingabe", "Benutzer 3 [Meier]", "", {}},
        {"Satz inzwischen gelöscht", "Benutzer 3 [Meier]", "abc",
         [] {
             // The list was filled when the window opened, so the entry can still be chosen
             // although its record is now gone.
             AktiverMandant().MandantDatenbank.Execute(
                 QStringLiteral("DELETE FROM Einstellungen WHERE Einstellung = 'FormZustandA04'"), dao::dbFailOnError);
         }},
        {"kaputter Hash", "Benutzer 7 [Kaputt]", "x", {}},
        {"falsch gegen alten Wert", "Benutzer 9 [Alt]", "alt13", {}},
        {"falsch, Satz an einer zweiten Station in Bearbeitung", "Benutzer 9 [Alt]", "alt13",
         [&] {
             // Waiting for "gesperrt" makes sure that the other process really holds the record
             // before the password is typed.
             halter.emplace(EinstellungHalten(AktiverMandant().MandantDatenbank.Name(), BenutzerSchluessel(10)));
             ASSERT_EQ(halter->hoeren(), "gesperrt");
         }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Every case starts with full rights and the administrator flag set, so anything left over
        // from before the login would show up.
        AktiverMandant().AktuellerBenutzer.Rechte.fill(true);
        AktiverMandant().AdministratorAngemeldet = true;
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbNo);
        // Exactly one dialog step is expected. The prepared "Nein" ends the login, so the window
        // must not appear a second time.
        Dialogfolge folge({[&](QWidget* w) {
            if (f.vorher) f.vorher();
            anmelden(w, QString::fromUtf8(f.eintrag), QString::fromUtf8(f.eingabe));
        }});
        BenutzerAnmeldungAusfuehren();
        EXPECT_EQ(folge.erledigt(), 1u);
        ASSERT_EQ(skript.meldungen().size(), 1u);
        EXPECT_EQ(skript.meldungen()[0].prompt, FalschFrage);
        EXPECT_EQ(skript.meldungen()[0].buttons, ui::vbYesNo + ui::vbQuestion);
        const MandantZustand& m = AktiverMandant();
        EXPECT_EQ(m.AktuellerBenutzer.Name, QStringLiteral("Gast"));
        // All rights are compared with the guest's table, not just a sample, so one right too many
        // is enough to fail.
        for (int r = 0; r < Benutzer::AnzahlRechte; ++r)
            EXPECT_EQ(m.AktuellerBenutzer.Rechte[size_t(r)], gast[size_t(r)]) << r;
        EXPECT_FALSE(m.AdministratorAngemeldet);
    }
    // The damaged and the old values stay as they were.
    EXPECT_EQ(memowert(8), QString(99, u'1') + QStringLiteral(";$argon2id$kaputt"));
    // A failed login must not convert the old value to a hash, since the typed text was not
    // confirmed as the password.
    EXPECT_EQ(memowert(10), QString(99, u'1') + u';' + alt);

    // While the record is held elsewhere the right old password still logs
    // in; the hash replaces the old value at a later login.
    ui::AntwortSkript skript;
    Dialogfolge folge({[&](QWidget* w) { anmelden(w, QStringLiteral("Benutzer 9 [Alt]"), QStringLiteral("alt12")); }});
    BenutzerAnmeldungAusfuehren();
    EXPECT_TRUE(skript.meldungen().empty());
    EXPECT_EQ(AktiverMandant().AktuellerBenutzer.Name, QStringLiteral("Benutzer 9 [Alt]"));
    // The login succeeded although the new hash could not be written: a held record delays the
    // conversion but does not turn the user away.
    EXPECT_EQ(memowert(10), QString(99, u'1') + u';' + alt);
    // The other process is told to stop and its exit is awaited, so the record is free before the
    // next login tries to write.
    halter->sagen("ende");
    EXPECT_EQ(halter->beenden(), 0);
    ASSERT_TRUE(BenutzerAnmelden(10, QStringLiteral("alt12")));
    // Index 100 skips the 99 rights characters and the semicolon. What follows must now be a hash
    // and no longer the scrambled text.
    EXPECT_TRUE(IstPasswortHash(memowert(10).mid(100)));
}
