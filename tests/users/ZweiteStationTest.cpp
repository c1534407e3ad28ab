// The user window while a second station (a real process) works on the same
// client: a record held there in edit, and the rights changed here reaching
// that station at its next login.
#include <gtest/gtest.h>

#include <optional>

#include "UlmaritUmgebung.h"
#include "common/Kindprozess.h"
#include "core/Benutzerrechte.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"

using namespace ulmtest;
using ulmarit::Benutzerverwaltung;

namespace {

// "Benutzer 3" is user number 4, record "FormZustandA04".
constexpr int Benutzer3 = 4;

// The child is forked before this process opens the client, so it carries
// no copy of an open connection; it opens the client itself as a station does.
struct ZweiteStation : Mandant {
    std::optional<Kindprozess> kind;

    void SetUp() override {
        testApp();
        ASSERT_TRUE(daten.mandantAnlegen(1, 2026));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        ini = IniDateipfad();
        satzSetzen(0, QString(), u';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
        satzSetzen(Benutzer3, altVerschluesselt(QStringLiteral("Meier")),
                   QString(99, u'1') + u';' + kennwort::PasswortHashBilden(QStringLiteral("abc")));
        ASSERT_TRUE(daten.mandantSchliessen());
        kind.emplace([this](const Kindprozess::Kanal& k) { station(k); });
        ASSERT_EQ(kind->hoeren(), "angemeldet 1");
        ASSERT_TRUE(daten.mandantOeffnen(1));
    }

    // The second station: logs in as user 3, holds the record in edit until
    // told, then logs in again when asked and reports right 12.
    void station(const Kindprozess::Kanal& k) {
        if (!daten.mandantOeffnen(1)) {
            k.melden("nicht geoeffnet");
            return;
        }
        AktiverMandant().BenutzerverwaltungAktiv = true;
        const bool angemeldet = BenutzerAnmelden(Benutzer3, QStringLiteral("abc"));
        k.melden(std::string("angemeldet ") + (angemeldet && AktiverMandant().AktuellerBenutzer.Rechte[12] ? "1" : "0"));
        dao::Recordset rs =
            AktiverMandant().MandantDatenbank.OpenRecordset(QStringLiteral("Einstellungen"), dao::dbOpenTable);
        rs.SetIndex(QStringLiteral("PrimaryKey"));
        rs.Seek(QStringLiteral("="), std::vector<vb::Variant>{vb::Variant(ulmarit::BenutzerSchluessel(Benutzer3))});
        rs.Edit();
        k.melden("gesperrt");
        k.warten();
        rs.CancelUpdate();
        rs.Close();
        k.melden("frei");
        k.warten();
        // Until the next login the station keeps the rights it logged in with.
        const bool bisher = AktiverMandant().AktuellerBenutzer.Rechte[12];
        const bool wieder = BenutzerAnmelden(Benutzer3, QStringLiteral("abc"));
        oberflaeche.meldungen.clear();
        const bool erlaubt = BenutzerrechtPruefen(12);
        const bool gemeldet = oberflaeche.gemeldet(
            QStringLiteral("Diese Aktion ist über die Benutzerverwaltung für den angemeldeten Benutzer nicht erlaubt."));
        k.melden(std::string("bisher ") + (bisher ? "1" : "0") + " anmeldung " + (wieder ? "1" : "0") + " recht12 " +
                 (erlaubt ? "1" : "0") + " gemeldet " + (gemeldet ? "1" : "0") + " recht13 " +
                 (AktiverMandant().AktuellerBenutzer.Rechte[13] ? "1" : "0"));
        daten.mandantSchliessen();
    }
};

// The right 12 cell of the shown user set to "Nein" and stored, as the grid does.
void recht12Verbieten(Benutzerverwaltung* f) {
    ui::TDBGrid* g = f->TDBGrid1;
    g->setAktuelleZeile(12);
    g->setCol(1);
    g->zellwertSetzen(12, 1, vb::Variant(QStringLiteral("Nein")));
    g->Update();
}

}  // namespace

TEST_F(ZweiteStation, GesperrterSatzUndRechtAbDerNaechstenAnmeldung) {
    ASSERT_EQ(kind->hoeren(), "gesperrt");
    const auto vorher = satz(Benutzer3);
    ui::AntwortSkript skript;
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setCurrentIndex(Benutzer3);
        ASSERT_EQ(f->TDBGrid1->Zelltext(12, 1), QStringLiteral("Ja"));
        // Held by the other station: the store says so, the record stays.
        recht12Verbieten(f);
        ASSERT_EQ(skript.meldungen().size(), 1u);
        const QString meldung = skript.meldungen()[0].prompt;
        EXPECT_TRUE(meldung.startsWith(QStringLiteral("Die Angaben des Benutzers konnten nicht gespeichert werden.\rNr: 3260\r"
                                                      "Beschreibung: ")))
            << meldung.toStdString();
        EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Ulmarit"));
        EXPECT_EQ(satz(Benutzer3), vorher);
        // The window shows the record as stored, not the refused change.
        EXPECT_EQ(f->TDBGrid1->Zelltext(12, 1), QStringLiteral("Ja"));
        // A name change is refused the same way.
        tippen(f->MskText[1], QStringLiteral("Schulz"));
        verlassen(f);
        ASSERT_EQ(skript.meldungen().size(), 2u);
        EXPECT_TRUE(skript.meldungen()[1].prompt.startsWith(
            QStringLiteral("Die Angaben des Benutzers konnten nicht gespeichert werden.")));
        EXPECT_EQ(f->MskText[1]->text(), QStringLiteral("Meier"));
        EXPECT_EQ(satz(Benutzer3), vorher);

        // Released there: the same change is stored here.
        kind->sagen("weiter");
        ASSERT_EQ(kind->hoeren(), "frei");
        recht12Verbieten(f);
        EXPECT_EQ(skript.meldungen().size(), 2u);
        EXPECT_EQ(f->TDBGrid1->Zelltext(12, 1), QStringLiteral("Nein"));
        f->MButton1[0]->click();
    });
    EXPECT_EQ(satz(Benutzer3).first, vorher.first);
    EXPECT_EQ(satz(Benutzer3).second,
              QString(12, u'1') + u'0' + QString(86, u'1') + vorher.second.mid(vorher.second.indexOf(u';')));

    // The other station's next login no longer has right 12.
    kind->sagen("anmelden");
    EXPECT_EQ(kind->hoeren(), "bisher 1 anmeldung 1 recht12 0 gemeldet 1 recht13 1");
    EXPECT_EQ(kind->beenden(), 0);
}
