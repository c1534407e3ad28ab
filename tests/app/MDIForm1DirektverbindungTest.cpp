// Commands that do not apply under the direct link: hidden, and refused
// however they are reached.
#include <gtest/gtest.h>

#include <QShortcut>

#include "AppUmgebung.h"
#include "app/MDIForm1.h"
#include "platform/ui/Ereignisse.h"

namespace {

// Every placement of a command name in the bands.
std::vector<ui::Tool*> plaetze(ui::Befehlsleiste* l, const QString& name) {
    // One tool object per place: a name that stands in two bands gives two entries, and a name
    // that stands nowhere gives an empty vector. The comparison is exact, so case matters.
    std::vector<ui::Tool*> v;
    for (int i = 0; i < l->BandAnzahl(); ++i) {
        ui::Band* b = l->BandAt(i);
        for (int j = 0; j < b->ToolAnzahl(); ++j) {
            if (b->ToolAt(j)->Name() == name) v.push_back(b->ToolAt(j));
        }
    }
    return v;
}

}  // namespace

// The adjustment runs three times, with the link on, off and on again, so the test also shows that
// hiding can be undone and repeated. Each tool's visibility must be the opposite of the link flag.
TEST(Direktverbindung, BefehleVerschwindenWoSieStehen) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    ui::Befehlsleiste* l = f.ActiveBar21;
    // Put a library command on the toolbar too: it must follow.
    l->BandNamens(QStringLiteral("mtbHauptleiste"))->ToolEinfuegen(0, *l->BibliothekNamens(QStringLiteral("AuswertenSammelbeleg")));
    // These names must stand in some band. Without the check for an empty result, a misspelt name
    // would loop over nothing and pass.
    const char* ueberall[] = {"AuswertenSammelbeleg", "OptionenJournalsicherung", "OptionenJournalrücksicherung",
                              "ImportKontoauszug", "ImportFremddaten", "ImportTaldrin", "BuchenHochzählautomatik",
                              "BuchenDauerbuchungen"};
    // For these names an empty result is accepted: they are checked only where they are placed.
    const char* imBand[] = {"StammdatenBuchungsjahrlöschen", "OptionenVariableDatenstrukturen", "ReparaturReorganisation",
                            "StammdatenArchivierung", "ReparaturUmkopieren"};
    for (bool link : {true, false, true}) {
        f.MenueDirektverbindungAnpassen(link);
        for (const char* n : ueberall) {
            const auto p = plaetze(l, QString::fromUtf8(n));
            ASSERT_FALSE(p.empty()) << n;
            for (ui::Tool* t : p) EXPECT_EQ(t->Visible(), !link) << n << " in " << t->band()->Name().toStdString();
        }
        for (const char* n : imBand) {
            for (ui::Tool* t : plaetze(l, QString::fromUtf8(n))) EXPECT_EQ(t->Visible(), !link) << n;
        }
        // The counter-example: another import command that must stay visible in all three passes.
        for (ui::Tool* t : plaetze(l, QStringLiteral("ImportSindra"))) EXPECT_TRUE(t->Visible());
        // Two places are the inserted toolbar copy and the one the layout already had. Hiding must
        // not take a tool out of its band.
        EXPECT_EQ(plaetze(l, QStringLiteral("AuswertenSammelbeleg")).size(), 2u);
    }
}

// Two commands get a counter and a shortcut, one blocked by the direct link and one not. The
// blocked one is then tried by shortcut and by click, and once more after the link is switched
// off.
TEST(Direktverbindung, GesperrteBefehleLaufenAuchNichtUeberTastenkuerzel) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    ui::Befehlsleiste* l = f.ActiveBar21;
    int dauer = 0, sindra = 0;
    f.BefehlEintragen(QStringLiteral("BuchenDauerbuchungen"), [&](ui::Tool&) { ++dauer; });
    f.BefehlEintragen(QStringLiteral("ImportSindra"), [&](ui::Tool&) { ++sindra; });
    // One shortcut is set on the library tool and the other on a tool inside a band, so both
    // origins are covered. They are written with "Control+" but looked up below with "Ctrl+".
    l->BibliothekNamens(QStringLiteral("BuchenDauerbuchungen"))->setShortcuts({QStringLiteral("Control+D")});
    l->BandNamens(QStringLiteral("Import"))->ToolNamens(QStringLiteral("ImportSindra"))->setShortcuts({QStringLiteral("Control+I")});
    l->RecalcLayout();
    // The shortcut object is looked up afresh on each call and its signal is emitted directly, so
    // no window needs the focus. A failed ASSERT leaves only this lambda, not the test.
    auto druecken = [&](const char* kuerzel) {
        QShortcut* s = l->tastenkuerzel().value(QString::fromUtf8(kuerzel));
        ASSERT_NE(s, nullptr) << kuerzel;
        emit s->activated();
        ui::DoEvents();
    };
    f.MenueDirektverbindungAnpassen(true);
    EXPECT_FALSE(f.BefehlErlaubt(QStringLiteral("BuchenDauerbuchungen")));
    druecken("Ctrl+D");
    l->ToolKlicken(l->BandNamens(QStringLiteral("Buchen"))->ToolNamens(QStringLiteral("BuchenDauerbuchungen")));
    // One counter covers both attempts: it would be 1 or 2 if the shortcut or the click had got
    // through.
    EXPECT_EQ(dauer, 0);
    // The permitted command does run while the link is active, so the zero above comes from the
    // block and not from shortcuts that do nothing.
    druecken("Ctrl+I");
    EXPECT_EQ(sindra, 1);
    f.MenueDirektverbindungAnpassen(false);
    // The handler registered at the start is still in place after the block is lifted; nothing is
    // registered again.
    druecken("Ctrl+D");
    EXPECT_EQ(dauer, 1);
}

// A toolbar button is enabled only while its command has a handler. The test finds the button's
// widget, checks it before and after a handler is registered, and then clicks a tool with a
// similar name.
TEST(Befehle, OhneAusfuehrungGesperrtGezeichnet) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    ui::Befehlsleiste* l = f.ActiveBar21;
    l->RecalcLayout();
    QToolBar* tb = l->symbolleiste(QStringLiteral("mtbHauptleiste"));
    ASSERT_NE(tb, nullptr);
    auto knopf = [&](const char* name) -> QWidget* {
        // Widgets are matched to tools by number: the tool's nummer() must equal the widget's
        // "toolnummer" property. The search runs anew on every call, so no widget pointer is kept
        // across a rebuild of the toolbar.
        const quint64 nr = l->BandNamens(QStringLiteral("mtbHauptleiste"))->ToolNamens(QString::fromUtf8(name))->nummer();
        for (QWidget* w : tb->findChildren<QWidget*>()) {
            if (w->property("toolnummer").toULongLong() == nr) return w;
        }
        return nullptr;
    };
    ASSERT_NE(knopf("Ende"), nullptr);
    EXPECT_TRUE(knopf("Ende")->isEnabled());
    EXPECT_FALSE(knopf("BuchenBearbeiten")->isEnabled());
    int gelaufen = 0;
    f.BefehlEintragen(QStringLiteral("BuchenBearbeiten"), [&](ui::Tool&) { ++gelaufen; });
    // Registering the handler is enough to enable the button; no layout call stands in between.
    EXPECT_TRUE(knopf("BuchenBearbeiten")->isEnabled());
    // A tool whose name differs only in case is no command.
    ui::Tool* falsch = l->BandNamens(QStringLiteral("Buchen"))->ToolHinzufuegen(1, QStringLiteral("buchenbearbeiten"));
    l->ToolKlicken(falsch);
    EXPECT_EQ(gelaufen, 0);
}
