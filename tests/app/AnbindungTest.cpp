// The main window's part in the client activation (client password, login)
// and in the commands around the options dialog and the data backup.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "StartUmgebung.h"
#include "app/Datensicherung.h"
#include "app/Hauptfensteroberflaeche.h"
#include "app/MDIForm1.h"
#include "app/MainZuvodideruzori.h"
#include "app/Programmteile.h"
#include "app/passwort.h"
#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/MandantAktivieren.h"
#include "core/Testumgebung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Datum.h"

namespace {

// Members are built in the order they are declared: the folders exist before the main window, and
// the window before the Hauptfensteranbindung that is given a reference to it. Window and
// connection are held by pointer so that a test can drop them early.
struct Anbindung : ::testing::Test {
    Programmordner programm;
    Testdatenverzeichnis daten;
    SchnellePasswoerter schnell;
    Benutzerzustand zustand;
    std::unique_ptr<MDIForm1> f = std::make_unique<MDIForm1>();
    std::unique_ptr<Hauptfensteranbindung> anbindung = std::make_unique<Hauptfensteranbindung>(*f);

    // The settings are written while client 2 is open. It is then closed and the active number set
    // to -1, so that a test calling MandantAktivieren starts with no client active.
    void SetUp() override {
        f->Laden();
        f->show();
        // Client 2: client password "abc", user administration on, user 3
        // (number 4) with the password "xy".
        ASSERT_TRUE(daten.mandantAnlegen(2));
        ASSERT_TRUE(daten.mandantOeffnen(2));
        Rechtetabelle rechte{};
        rechte[0] = true;
        // Slot 1 holds the client password; the options test below stores its own password in slot
        // 2.
        ASSERT_TRUE(OptionsPasswortSpeichern(1, QStringLiteral("abc")));
        ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("FormZustand"), QStringLiteral("1")));
        // The number stored is one higher than the one displayed: user 4 appears in the login list
        // as "Benutzer 3 [Meier]". Of the rights, only index 0 is granted.
        ASSERT_TRUE(BenutzerSpeichern(4, QStringLiteral("Meier"), rechte, QStringLiteral("xy")));
        ASSERT_TRUE(daten.mandantSchliessen());
        AktiverMandant().AktiveMandantNr = -1;
    }
    void TearDown() override {
        // Routines entered by a test refer to its local variables, which no longer exist at this
        // point, so the entries must not live on.
        ProgrammteileLeeren();
        // Released before the window, because it was built on a reference to it.
        anbindung.reset();
        f.reset();
    }
    // Builds a step for one password dialog. The texts are captured by value because the step runs
    // later, when the arguments are gone. Any other kind of window is left alone, and nothing is
    // typed.
    static std::function<void(QWidget*)> tippen(const QString& text, const QString& benutzer = {}) {
        return [text, benutzer](QWidget* w) {
            auto* p = qobject_cast<passwort*>(w);
            if (!p) return;
            // The user is chosen before typing, since Return submits the dialog. A name not in the
            // list gives index -1, which leaves the combo box without a selection.
            if (!benutzer.isEmpty()) p->Combo1->setCurrentIndex(p->Combo1->findText(benutzer));
            QTest::keyClicks(p->Text1, text);
            QTest::keyClick(p->Text1, Qt::Key_Return);
        };
    }
    QString feld(const char* name) const {
        return f->ActiveBar21->BandNamens(QStringLiteral("msb"))->ToolNamens(QString::fromUtf8(name))->Caption().trimmed();
    }
};

}  // namespace

TEST_F(Anbindung, AktivierungFragtMandantenpasswortUndAnmeldung) {
    ui::AntwortSkript skript;
    // The order matters: the client password is asked first and needs no user, the login second.
    Dialogfolge folge({tippen(QStringLiteral("abc")), tippen(QStringLiteral("xy"), QStringLiteral("Benutzer 3 [Meier]"))});
    bool erfolg = false;
    MandantAktivieren(2, erfolg, true);
    EXPECT_TRUE(erfolg);
    EXPECT_EQ(folge.erledigt(), 2u);
    EXPECT_TRUE(skript.meldungen().empty());
    const MandantZustand& m = AktiverMandant();
    EXPECT_EQ(m.AktiveMandantNr, 2);
    EXPECT_EQ(m.AktuellerBenutzer.Name, QStringLiteral("Benutzer 3 [Meier]"));
    EXPECT_TRUE(m.AktuellerBenutzer.Rechte[0]);
    // Index 1 was not granted in SetUp, so this shows that the stored rights of the user apply and
    // not full rights.
    EXPECT_FALSE(m.AktuellerBenutzer.Rechte[1]);
    EXPECT_EQ(feld("AktiverMandant"), QStringLiteral("2"));
}

TEST_F(Anbindung, FalschesMandantenpasswortLaesstKeinenMandantenAktiv) {
    ui::AntwortSkript skript;
    Dialogfolge folge({tippen(QStringLiteral("falsch"))});
    // Starts as true, so the false expected below must come from the activation itself.
    bool erfolg = true;
    MandantAktivieren(2, erfolg, true);
    EXPECT_FALSE(erfolg);
    EXPECT_EQ(AktiverMandant().AktiveMandantNr, -1);
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(QStringLiteral("Leider wurde das falsche Passwort eingegeben!")));
    // An empty and a null QString compare equal, so this holds for a blank field.
    EXPECT_EQ(feld("AktiverMandant"), QString());
}

TEST_F(Anbindung, OptionenNurMitOptionspasswortDanachAnmeldung) {
    ASSERT_TRUE(daten.mandantOeffnen(2));
    ASSERT_TRUE(OptionsPasswortSpeichern(2, QStringLiteral("opt")));
    ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("FormZustand"), QStringLiteral("0")));
    // The client is already open, so user administration is switched off in the running state as
    // well as in the stored setting. A login afterwards can then come only from the change made in
    // the dialog.
    AktiverMandant().BenutzerverwaltungAktiv = false;
    int geoeffnet = 0;
    // The dialog switches user administration on.
    ProgrammroutineEintragen(QStringLiteral("OptionenAllgemeines"), [&](int16_t) {
        ++geoeffnet;
        AktiverMandant().BenutzerverwaltungAktiv = true;
    });
    ui::Tool* t = f->ActiveBar21->BibliothekNamens(QStringLiteral("OptionenAllgemeines"));
    ASSERT_NE(t, nullptr);
    {
        // A wrong password must stop the command before the routine runs. Script and dialog steps
        // end with this block, so the second attempt starts with fresh ones.
        ui::AntwortSkript skript;
        Dialogfolge folge({tippen(QStringLiteral("nein"))});
        f->ActiveBar21_ToolClick(*t);
        EXPECT_EQ(geoeffnet, 0);
        EXPECT_EQ(skript.meldungen().size(), 1u);
    }
    ui::AntwortSkript skript;
    Dialogfolge folge({tippen(QStringLiteral("opt")), tippen(QStringLiteral("xy"), QStringLiteral("Benutzer 3 [Meier]"))});
    f->ActiveBar21_ToolClick(*t);
    EXPECT_EQ(geoeffnet, 1);
    // The first step answers the options password, the second the login that follows once the
    // routine has switched user administration on.
    EXPECT_EQ(folge.erledigt(), 2u);
    EXPECT_EQ(AktiverMandant().AktuellerBenutzer.Name, QStringLiteral("Benutzer 3 [Meier]"));
}

TEST_F(Anbindung, DatensicherungAmProgrammendeNurMitRecht37) {
    std::vector<Sicherungsauftrag> auftraege;
    // Records the order in place of a real backup and returns an empty list.
    SicherungsroutineEintragen([&](const Sicherungsauftrag& a) {
        auftraege.push_back(a);
        return QStringList();
    });
    // One main window at a time: the end asks to close every other window.
    anbindung.reset();
    f.reset();
    Optionen().AutoSichernProgEnde = true;
    // The refused round comes first: it must leave the list empty and show one message. The
    // permitted round then adds the single order examined below, without a message.
    for (bool recht : {false, true}) {
        auto fenster = std::make_unique<MDIForm1>();
        Hauptfensteranbindung a(*fenster);
        fenster->Laden();
        ASSERT_TRUE(daten.mandantOeffnen(2));
        if (recht) {
            zustand.nurRechte({37});
        } else {
            zustand.nurRechte({});
        }
        ui::AntwortSkript skript;
        fenster->close();
        EXPECT_EQ(auftraege.size(), recht ? 1u : 0u);
        // Refused: the rights message, nothing else.
        EXPECT_EQ(skript.meldungen().size(), recht ? 0u : 1u);
    }
    // The option is global and outlives this test, so it is set back.
    Optionen().AutoSichernProgEnde = false;
    ASSERT_EQ(auftraege.size(), 1u);
    const Sicherungsauftrag& s = auftraege[0];
    EXPECT_TRUE(s.mSichernFlag);
    EXPECT_EQ(s.mHilfeContextId, 450);
    EXPECT_EQ(s.mHauptDatei, daten.mandantPfad(2));
    EXPECT_EQ(s.mZipDateiname, QStringLiteral("TaldrinSicherung"));
    // The mask is a list separated by semicolons. Its beginning and end are checked; what lies
    // between is left open.
    EXPECT_TRUE(s.mSicherungsMaske.startsWith(daten.pfad() + QStringLiteral("TLDN*.MDB;")));
    EXPECT_TRUE(s.mSicherungsMaske.endsWith(Programmverzeichnis + QStringLiteral("*.GRD")));
    EXPECT_EQ(IniLesen(QStringLiteral("Taldrin"), QStringLiteral("AlleMandanten"), QStringLiteral("SicherungmitAnfügeOption"),
                       QString()),
              QStringLiteral("-1"));
    EXPECT_EQ(IniLesen(QStringLiteral("Taldrin"), QStringLiteral("AlleMandanten"), QStringLiteral("Version"), QString()),
              QStringLiteral("13"));
}

TEST(WebUpdate, ErinnerungNachAbgelaufenerFrist) {
    Programmordner programm;
    // The fixed clock makes the cases independent of the day of the run. From 1 March to 31 March
    // is 30 days, which already triggers the reminder; from 2 March it is 29.
    vb::UhrSetzen([] { return QDateTime(QDate(2026, 3, 31), QTime(12, 0)); });
    struct Fall {
        const char* tage;
        const char* zuletzt;
        bool gefragt;
    };
    const Fall faelle[] = {
        {"0", "01.01.2026", false},   {"abc", "01.01.2026", false}, {"30", "kein Datum", false},
        {"30", "01.03.2026", true},   // exactly 30 days
        {"30", "02.03.2026", false},  // 29 days
    };
    int gestartet = 0;
    ProgrammroutineEintragen(QStringLiteral("WebUpdateStarten"), [&](int16_t) { ++gestartet; });
    for (const Fall& f : faelle) {
        IniSchreiben(QStringLiteral("Taldrin"), QStringLiteral("WebUpdateRodezuz"), QStringLiteral("AutoPrüfung"),
                     vb::Variant(QString::fromUtf8(f.tage)));
        IniSchreiben(QStringLiteral("Taldrin"), QStringLiteral("WebUpdateRodezuz"), QStringLiteral("Zuletztgeprüftam"),
                     vb::Variant(QString::fromUtf8(f.zuletzt)));
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbYes);
        // The counter runs on across the cases, so each one is judged by the difference.
        const int vorher = gestartet;
        WebUpdateErinnern();
        EXPECT_EQ(skript.meldungen().size(), f.gefragt ? 1u : 0u) << f.tage << " " << f.zuletzt;
        EXPECT_EQ(gestartet - vorher, f.gefragt ? 1 : 0) << f.tage << " " << f.zuletzt;
        if (f.gefragt) {
            EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Taldrin Rodezuz / Web-Update"));
            EXPECT_TRUE(skript.meldungen()[0].prompt.contains(QStringLiteral("vor mehr als 30 Tagen\ram 01.03.2026 erfolgt.")));
        }
    }
    // The entered routine refers to the local counter, so it has to go before the test ends.
    ProgrammteileLeeren();
    // Takes the fixed clock away again, so that later tests do not run on 31 March 2026.
    vb::UhrSetzen({});
}
