// What the core shows goes to the main window.
#include <gtest/gtest.h>

#include "AppUmgebung.h"
#include "app/Hauptfensteroberflaeche.h"
#include "app/MDIForm1.h"
#include "core/Mandant.h"
#include "platform/ui/MsgBox.h"

TEST(Hauptfensteroberflaeche, KernSchreibtInsHauptfenster) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    Hauptfensteroberflaeche o(f);
    // The previous surface is kept and put back at the end, because o is a local object and must
    // not stay registered after the test.
    Oberflaeche* vorher = OberflaecheSetzen(&o);
    Hilfetext(QStringLiteral("Bitte warten! Mandant wird geöffnet..."));
    EXPECT_EQ(f.Hilfe(), QStringLiteral("Bitte warten! Mandant wird geöffnet..."));
    {
        // The script answers the message box with No in place of a user and records it. The block
        // ends the script before the next checks.
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbNo);
        EXPECT_EQ(Meldung(QStringLiteral("Weiter?"), knopf::vbYesNo), knopf::vbNo);
        ASSERT_EQ(skript.meldungen().size(), 1u);
    }
    // The first tool of a band takes the text as it is, "&" included.
    AktuelleOberflaeche().StatusbandText(QStringLiteral("msb"), QStringLiteral("A&B"));
    EXPECT_EQ(f.Hilfe(), QStringLiteral("A&B"));
    // The active client is shared state that MenueAnpassen() works from, so its old value is
    // remembered and written back for later tests.
    const bool link = AktiverMandant().Direktverbindung;
    AktiverMandant().Direktverbindung = true;
    AktuelleOberflaeche().MenueAnpassen();
    EXPECT_TRUE(f.Direktverbindung());
    EXPECT_FALSE(f.ActiveBar21->BandNamens(QStringLiteral("Auswerten"))
                     ->ToolNamens(QStringLiteral("AuswertenSammelbeleg"))
                     ->Visible());
    AktiverMandant().Direktverbindung = link;
    OberflaecheSetzen(vorher);
}
