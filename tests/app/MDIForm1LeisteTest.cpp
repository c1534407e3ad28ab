// The main toolbar's default look and the toolbar controls' handlers.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>

#include "AppUmgebung.h"
#include "core/Optionen.h"
#include "app/MDIForm1.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"

namespace {

// A missing band gives null here instead of a call on a null pointer.
ui::Tool* tool(ui::Befehlsleiste* l, const char* band, const char* name) {
    ui::Band* b = l->BandNamens(QString::fromUtf8(band));
    return b ? b->ToolNamens(QString::fromUtf8(name)) : nullptr;
}

// Returns the largest width the icon offers, which tells the 16 and 32 pixel pictures apart. An
// icon without sizes gives 0.
int bildgroesse(const ui::Tool* t) {
    int g = 0;
    for (const QSize& s : t->Picture().availableSizes()) g = std::max(g, s.width());
    return g;
}

// The start values of -1 stand for "no help call yet".
struct Hilfeaufruf {
    int befehl = -1;
    int daten = -1;
    int anzahl = 0;
};

// Puts a recorder in place of the help display for the lifetime of the object. The handler
// captures this, so the object must stay where it was created, and the destructor has to take the
// handler out before the pointer becomes stale.
struct HilfeMitschrift {
    Hilfeaufruf letzter;
    HilfeMitschrift() {
        ui::HilfeanzeigeSetzen([this](QWidget*, const QString&, int befehl, int daten) {
            letzter.befehl = befehl;
            letzter.daten = daten;
            ++letzter.anzahl;
        });
    }
    ~HilfeMitschrift() { ui::HilfeanzeigeSetzen({}); }
};

}  // namespace

TEST(ToolbarGrundeinstellung, BildgroesseUndTextanzeigeNachOptionen) {
    struct Fall {
        bool klein;
        int16_t textanzeige;
        int stil;
        const char* markiertText;
        const char* markiertGroesse;
    };
    // Text display 0 means picture only; 2 and 4 show picture and text. The number is also
    // expected unchanged as the caption position.
    const Fall faelle[] = {
        {false, 4, ui::StilBildUndText, "mpTextunten", "mpgross"},
        {true, 0, ui::StilNurBild, "mpTextaus", "mpklein"},
        {true, 2, ui::StilBildUndText, "mpTextrechts", "mpklein"},
    };
    for (const Fall& fall : faelle) {
        Programmordner programm;
        // The options are set before loading, because loading applies them to the toolbar.
        Optionen().IconHauptToolbarKlein = fall.klein;
        Optionen().IconHauptToolbarTextanzeige = fall.textanzeige;
        MDIForm1 f;
        f.Laden();
        ui::Befehlsleiste* l = f.ActiveBar21;
        ui::Tool* knopf = tool(l, "mtbHauptleiste", "StammdatenKonten");
        EXPECT_EQ(bildgroesse(knopf), fall.klein ? 16 : 32);
        EXPECT_EQ(knopf->Style(), fall.stil);
        EXPECT_EQ(knopf->CaptionPosition(), fall.textanzeige);
        // Menus take the large pictures whatever the option says.
        EXPECT_EQ(bildgroesse(tool(l, "Stammdaten", "StammdatenKonten")), 32);
        // The customizing menus mark the current state. Every tool in both bands is checked, so a
        // mark left on another choice fails as well.
        for (const char* band : {"mpAnpassenText", "mpAnpassenGröße"}) {
            ui::Band* b = l->BandNamens(QString::fromUtf8(band));
            for (int i = 0; i < b->ToolAnzahl(); ++i) {
                const bool soll = b->ToolAt(i)->Name() == QString::fromUtf8(fall.markiertText) ||
                                  b->ToolAt(i)->Name() == QString::fromUtf8(fall.markiertGroesse);
                EXPECT_EQ(b->ToolAt(i)->Checked(), soll) << band << i;
            }
        }
    }
}

// A picture is replaced only if the tool's tag leads to an existing file. The file name is the tag
// plus the size plus ".ico".
TEST(ToolbarGrundeinstellung, FehlendeBilddateiLaesstDasBild) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    ui::Tool* t = tool(f.ActiveBar21, "mtbHauptleiste", "BuchenTabelle");
    // The name "eigen" given with this picture serves as a marker: as long as Bilddatei still
    // returns it, the picture was not replaced.
    const QIcon eigenes = ui::BildLaden(Grafikverzeichnis() + QStringLiteral("Prüfen16.ico"));
    ASSERT_FALSE(eigenes.isNull());
    t->setPicture(0, eigenes, QStringLiteral("eigen"));
    t->setTag(QStringLiteral("GibtEsNicht"));
    // This tool's tag is not touched; it keeps what the layout gave it, and its own picture has to
    // survive too.
    ui::Tool* ohneTag = tool(f.ActiveBar21, "Buchen", "BuchenDauerbuchungen");
    ohneTag->setPicture(0, eigenes, QStringLiteral("eigen"));
    f.ToolbarGrundeinstellung(true);
    EXPECT_EQ(t->Bilddatei(), QStringLiteral("eigen"));
    EXPECT_EQ(ohneTag->Bilddatei(), QStringLiteral("eigen"));
    // A tag cut at its NUL character still finds its file.
    t->setTag(QStringLiteral("Konten") + QChar(0) + QStringLiteral("Rest"));
    f.ToolbarGrundeinstellung(true);
    // The part before the NUL is "Konten", the large size adds 32, and the result is
    // "Konten32.ico". The text after the NUL must not reach the file name.
    EXPECT_TRUE(t->Bilddatei().endsWith(QStringLiteral("Konten32.ico"), Qt::CaseInsensitive)) << t->Bilddatei().toStdString();
}

// With true the call sets only the look, with false the dialog texts of the control as well. Texts
// 23 and 42 stay unset even then.
TEST(ToolbarGrundeinstellung, NurDarstellungSetztKeineDialogtexte) {
    Programmordner programm;
    MDIForm1 f;  // not loaded: the texts are still the control's own
    f.ToolbarGrundeinstellung(true);
    EXPECT_FALSE(f.ActiveBar21->DialogtextGesetzt(0));
    f.ToolbarGrundeinstellung(false);
    EXPECT_EQ(f.ActiveBar21->Dialogtext(9), QStringLiteral("Sind Sie sicher, dass Sie die Symbolleiste löschen wollen?"));
    EXPECT_EQ(f.ActiveBar21->Dialogtext(33), QStringLiteral("Anpassen.."));
    EXPECT_FALSE(f.ActiveBar21->DialogtextGesetzt(23));
    EXPECT_FALSE(f.ActiveBar21->DialogtextGesetzt(42));
}

TEST(ToolbarGrundeinstellung, SchliessbarkeitDerSymbolleisten) {
    for (bool schliessbar : {true, false}) {
        Programmordner programm;
        Optionen().IconFensterLeisteSchliessbar = schliessbar;
        MDIForm1 f;
        f.Laden();
        ui::Band* b = f.ActiveBar21->BandNamens(QStringLiteral("MDIListe"));  // flags 12867
        EXPECT_EQ((b->Flags() & ui::BandSchliessbar) != 0, schliessbar);
        // The first check looks at the closable bit alone. This one masks that bit out on both
        // sides, so the option may not change anything else in 12867.
        EXPECT_EQ(b->Flags() & ~ui::BandSchliessbar, 12867 & ~ui::BandSchliessbar);
    }
}

// Covers two menus that the control builds itself: the popup for customizing and the system menu
// of a working window.
TEST(MDIForm1Leiste, EigenePopupsDerSteuerung) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    {
        // The answer must be queued before the popup is asked for. The script also records the
        // entries shown.
        ui::AntwortSkript skript;
        skript.popup(-1);
        f.ActiveBar21->SystemanpassungZeigen(QPoint(10, 10));
        ASSERT_EQ(skript.popups().size(), 1u);
        const QStringList eintraege = skript.popups()[0];
        ASSERT_GE(eintraege.size(), 3);
        // Only the last three entries are compared; what stands before them is left open. The size
        // check above keeps the start index from going negative.
        EXPECT_EQ(eintraege.mid(eintraege.size() - 3),
                  (QStringList{QStringLiteral("Textanzeige"), QStringLiteral("Symbolgröße"), QStringLiteral("Texte ändern...")}));
    }
    // The system menu of a working window: German entries, "Nächstes
    // Fenster" only with a second working window.
    QMdiArea* bereich = f.arbeitsbereich();
    auto* a = new ui::Arbeitsfenster(QStringLiteral("A"));
    a->Zeigen(bereich);
    QMenu* sm = a->unterfenster()->systemMenu();
    ASSERT_NE(sm, nullptr);
    // Emitting the signal by hand has the entries prepared without opening the menu. It is emitted
    // again after the second window, since the entries depend on the number of windows.
    emit sm->aboutToShow();
    QStringList texte;
    for (QAction* x : sm->actions()) {
        // The shortcut stands behind a tab in the entry's text, so the part before the tab is the
        // caption alone. Separators are left out.
        if (!x->isSeparator()) texte << x->text().section(QLatin1Char('\t'), 0, 0);
    }
    EXPECT_EQ(texte, (QStringList{QStringLiteral("Wiederherstellen"), QStringLiteral("Verschieben"),
                                  QStringLiteral("Größe ändern"), QStringLiteral("Minimieren"),
                                  QStringLiteral("Maximieren"), QStringLiteral("Schließen")}));
    EXPECT_TRUE(sm->actions().last()->text().endsWith(QStringLiteral("Strg+F4")));
    auto* b = new ui::Arbeitsfenster(QStringLiteral("B"));
    b->Zeigen(bereich);
    emit sm->aboutToShow();
    EXPECT_EQ(sm->actions().last()->text().section(QLatin1Char('\t'), 0, 0), QStringLiteral("Nächstes Fenster"));
    bereich->closeAllSubWindows();
}

// Customizing starts only if the callback grants right 42, and the answer is not remembered. The
// lambda reads the flag by reference, so changing it later takes effect without a new callback.
TEST(MDIForm1Leiste, AnpassenNurMitRecht) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    int gefragt = 0;
    bool darf = false;
    f.Benutzerrecht = [&](int recht) {
        EXPECT_EQ(recht, 42);
        ++gefragt;
        return darf;
    };
    f.ActiveBar21->Anpassen();
    EXPECT_FALSE(f.ActiveBar21->anpassungLaeuft());
    f.ActiveBar21->Anpassen();
    EXPECT_EQ(gefragt, 2);  // each time
    darf = true;
    f.ActiveBar21->Anpassen();
    ASSERT_TRUE(f.ActiveBar21->anpassungLaeuft());
    // The setting is changed while customizing is running. Ending it must bring the check mark of
    // the menu entry into line.
    f.ActiveBar21->setPersonalisierteMenues(true);
    f.ActiveBar21->AnpassenBeenden();
    EXPECT_FALSE(f.ActiveBar21->anpassungLaeuft());
    EXPECT_TRUE(tool(f.ActiveBar21, "Optionen", "OptionenMenupersonalisiert")->Checked());
}

// The recorder is declared before the window and so is destroyed after it; help calls made while
// the window closes still find a valid handler.
TEST(MDIForm1Leiste, HilfeTasteUndDirekthilfe) {
    Programmordner programm;
    HilfeMitschrift hilfe;
    MDIForm1 f;
    f.Laden();
    for (ui::Befehlsleiste* l : {f.ActiveBar21, f.ActiveBar22}) {
        // The key is passed by reference. F1 is used up: the call returns true and sets it to 0.
        // F2 returns false and keeps its value, so it can be processed further.
        int taste = ui::vbKeyF1;
        EXPECT_TRUE(l->TasteMelden(taste, 0));
        EXPECT_EQ(taste, 0);
        EXPECT_EQ(hilfe.letzter.befehl, ui::HilfeInhalt);
        int andere = ui::vbKeyF2;
        EXPECT_FALSE(l->TasteMelden(andere, 0));
        EXPECT_EQ(andere, ui::vbKeyF2);
    }
    // What's this: the next tool gives its help context instead of running.
    bool gelaufen = false;
    f.BefehlEintragen(QStringLiteral("StammdatenKonten"), [&](ui::Tool&) { gelaufen = true; });
    // This click switches to help mode, which lasts for one tool. The first click on
    // StammdatenKonten gives help context 310 and does not run the command; the second click runs
    // it.
    f.ActiveBar21->ToolKlicken(tool(f.ActiveBar21, "mi?", "Direkthilfe"));
    EXPECT_TRUE(f.ActiveBar21->WhatsThisModus());
    f.ActiveBar21->ToolKlicken(tool(f.ActiveBar21, "Stammdaten", "StammdatenKonten"));
    EXPECT_FALSE(gelaufen);
    EXPECT_EQ(hilfe.letzter.befehl, ui::HilfeKontext);
    EXPECT_EQ(hilfe.letzter.daten, 310);
    f.ActiveBar21->ToolKlicken(tool(f.ActiveBar21, "Stammdaten", "StammdatenKonten"));
    EXPECT_TRUE(gelaufen);
}

TEST(MDIForm1Leiste, GroesseUndTextanzeigeUmschalten) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    ui::Befehlsleiste* l = f.ActiveBar21;
    // One click has to do three things at once: store the option, exchange the pictures and move
    // the check mark. No reload stands in between.
    l->ToolKlicken(tool(l, "mpAnpassenGröße", "mpklein"));
    EXPECT_TRUE(Optionen().IconHauptToolbarKlein);
    EXPECT_EQ(bildgroesse(tool(l, "mtbHauptleiste", "Ende")), 16);
    EXPECT_TRUE(tool(l, "mpAnpassenGröße", "mpklein")->Checked());
    EXPECT_FALSE(tool(l, "mpAnpassenGröße", "mpgross")->Checked());
    l->ToolKlicken(tool(l, "mpAnpassenText", "mpTextaus"));
    EXPECT_EQ(Optionen().IconHauptToolbarTextanzeige, 0);
    EXPECT_EQ(tool(l, "mtbHauptleiste", "Ende")->Style(), ui::StilNurBild);
    // Changing from "no text" back to text below shows that the style and the caption position are
    // both restored.
    l->ToolKlicken(tool(l, "mpAnpassenText", "mpTextunten"));
    EXPECT_EQ(Optionen().IconHauptToolbarTextanzeige, 4);
    EXPECT_EQ(tool(l, "mtbHauptleiste", "Ende")->Style(), ui::StilBildUndText);
    EXPECT_EQ(tool(l, "mtbHauptleiste", "Ende")->CaptionPosition(), 4);
    // Personalised menus clicked twice: back where they were.
    const bool vorher = l->PersonalisierteMenues();
    ui::Tool* pers = tool(l, "Optionen", "OptionenMenupersonalisiert");
    // The start value is not assumed: the test compares with the state read beforehand, and the
    // check mark has to agree after each click.
    l->ToolKlicken(pers);
    EXPECT_NE(l->PersonalisierteMenues(), vorher);
    EXPECT_EQ(pers->Checked(), l->PersonalisierteMenues());
    l->ToolKlicken(pers);
    EXPECT_EQ(l->PersonalisierteMenues(), vorher);
    EXPECT_EQ(pers->Checked(), vorher);
}
