/*
 * Checks how work windows are registered, searched and unloaded, and how keys, help calls and
 * focus moves pass through them. A small test window counts its load and unload events, records
 * the key codes it is shown, and can refuse to close or swallow a key. Keys are sent straight to a
 * field, so the tests see whether the window, the field or a dialog gets hold of them. The help
 * display, the help file and the fixed twips ratio are shared by the whole process, so the tests
 * that set them also set them back.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "UiUmgebung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Tastencode.h"

using namespace ui;

namespace {

// A work window with switches that a test flips between two steps. The counters and the key list
// only grow, so a test compares them with everything that has happened since the window was made.
class Maske : public Arbeitsfenster {
public:
    // The fields are created in order, and Qt's tab order follows creation, so index 0 to 3 is
    // also the order in which the focus moves.
    explicit Maske(const QString& name) : Arbeitsfenster(name) {
        auto* l = new QVBoxLayout(this);
        for (int i = 0; i < 4; ++i) {
            felder[i] = new QLineEdit(this);
            l->addWidget(felder[i]);
        }
    }
    QLineEdit* felder[4];
    int geladen = 0;
    int entladen = 0;
    bool abweisen = false;
    std::vector<int> tasten;
    bool tasteSchlucken = false;

protected:
    void Form_Load() override { ++geladen; }
    // Counts the attempt before it answers, so a refused unloading is counted as well.
    void Form_Unload(bool& cancel) override {
        ++entladen;
        cancel = abweisen;
    }
    // The code comes by reference, and setting it to 0 keeps the key from the field. It is
    // recorded beforehand, so a swallowed key still appears in the list.
    void Form_KeyDown(int& KeyCode, int) override {
        tasten.push_back(KeyCode);
        if (tasteSchlucken) KeyCode = 0;
    }
};

// Sends only the key press, directly to the given widget. Letters carry their small letter as
// text, so Key_B types "b". Other keys carry no text, so F1 or Escape cannot write anything into a
// field.
void tippen(QWidget* w, Qt::Key k) {
    const QString text = (k >= Qt::Key_A && k <= Qt::Key_Z) ? QString(QChar('a' + (k - Qt::Key_A))) : QString();
    QKeyEvent druck(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &druck);
}

}  // namespace

TEST(Fenster, LadereihenfolgeUndSuche) {
    testApp();
    QWidget haupt;
    haupt.setObjectName(QStringLiteral("MDIForm1"));
    // The main window is registered by hand and first, which gives it index 0.
    Fensterliste::Anmelden(&haupt, true);
    QMdiArea bereich;
    auto* a = new Maske(QStringLiteral("StammMaske"));
    a->setCaption(QStringLiteral("Stammdaten Konten"));
    auto* b = new Maske(QStringLiteral("StammTabellen"));
    b->setCaption(QStringLiteral("Liste Konten"));
    auto* c = new Maske(QStringLiteral("StammMaske"));
    c->setCaption(QStringLiteral("Stammdaten Kostenstellen"));
    // The windows are shown in the order a, b, c and take the indexes 1, 2 and 3 behind the main
    // window.
    for (Maske* m : {a, b, c}) m->Zeigen(&bereich);
    ASSERT_EQ(Fensterliste::Anzahl(), 4);
    EXPECT_EQ(Fensterliste::Fenster(0), &haupt);
    EXPECT_EQ(Fensterliste::Fenster(2), b);
    EXPECT_EQ(Fensterliste::Index(c), 3);
    struct Fall {
        const char* name;
        const char* teil;
        QWidget* erwartet;
    };
    // Name and caption part must both fit, and an empty part fits any caption. Windows a and c
    // share a name, so the first row also shows that the earlier one wins. "Kosten" finds only c,
    // since the caption of a has "Konten".
    const Fall faelle[] = {
        {"StammMaske", "", a},
        {"StammMaske", "KOSTEN", c},         // caption part without regard to case
        {"stammmaske", "Kosten", nullptr},   // the name with regard to it
        {"StammTabellen", "Konten", b},
        {"StammTabellen", "Kosten", nullptr},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(Fensterliste::Suchen(QString::fromUtf8(f.name), QString::fromUtf8(f.teil)), f.erwartet)
            << f.name << "/" << f.teil;
    }
    EXPECT_EQ(Fensterliste::NachTitel(QStringLiteral("liste")), b);
    // Unloading takes the window out; the others keep their order.
    b->Entladen();
    DoEvents();
    // Qt deletes such windows later, and handling ordinary events does not guarantee it. This call
    // forces the deletion, after which b must not be used and c moves up from index 3 to 2.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Fensterliste::Anzahl(), 3);
    EXPECT_EQ(Fensterliste::Fenster(2), c);
    // A window that refuses its unloading stays.
    a->abweisen = true;
    a->Entladen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Fensterliste::Index(a), 1);
    EXPECT_EQ(a->entladen, 1);
    EXPECT_EQ(a->geladen, 1);
    // The refusal has to be lifted before everything is closed, or window a would stay in the list
    // and the final count would not be 0.
    a->abweisen = false;
    bereich.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Counterpart of the registration at the start, needed because nothing else in the test takes
    // the main window off the list.
    Fensterliste::Abmelden(&haupt);
    EXPECT_EQ(Fensterliste::Anzahl(), 0);
}

TEST(Fenster, TastenvorschauUndHilfe) {
    testApp();
    std::vector<std::pair<int, int>> hilfe;
    // Replaces the help display by a recorder that writes into a local list. It is taken out again
    // at the end, before that list goes out of scope.
    HilfeanzeigeSetzen([&](QWidget*, const QString&, int befehl, int daten) { hilfe.emplace_back(befehl, daten); });
    Maske m(QStringLiteral("Buchungsmaske"));
    m.show();
    m.activateWindow();
    m.felder[0]->setFocus();
    QApplication::setActiveWindow(&m);
    ASSERT_EQ(QApplication::focusWidget(), m.felder[0]);
    tippen(m.felder[0], Qt::Key_A);
    EXPECT_TRUE(m.tasten.empty());  // no key preview asked for
    m.KeyPreview = true;
    tippen(m.felder[0], Qt::Key_A);
    EXPECT_EQ(m.felder[0]->text(), QStringLiteral("aa"));
    m.tasteSchlucken = true;
    tippen(m.felder[0], Qt::Key_B);
    EXPECT_EQ(m.felder[0]->text(), QStringLiteral("aa"));  // consumed by the window
    // The first A is missing because the preview was still off. The swallowed B is there, since
    // the window saw it before stopping it.
    EXPECT_EQ(m.tasten, (std::vector<int>{vbKeyA, vbKeyA + 1}));
    m.tasteSchlucken = false;
    // Help looks for a context from the field outwards. First only the window has one, 110, then
    // the field's own 115 goes before it, and with neither left the call falls back to the
    // contents with 0.
    m.HelpContextID = 110;
    tippen(m.felder[0], Qt::Key_F1);
    m.felder[1]->setProperty("HelpContextID", 115);
    m.felder[1]->setFocus();
    tippen(m.felder[1], Qt::Key_F1);
    m.HelpContextID = 0;
    // Setting an invalid QVariant removes a dynamic property in Qt, so the field no longer has a
    // context of its own.
    m.felder[1]->setProperty("HelpContextID", QVariant());
    tippen(m.felder[1], Qt::Key_F1);
    EXPECT_EQ(hilfe, (std::vector<std::pair<int, int>>{{HilfeKontext, 110}, {HilfeKontext, 115}, {HilfeInhalt, 0}}));
    HilfeanzeigeSetzen({});
}

// A dialog opened over a window with key preview keeps its keys: Escape
// closes the dialog (a grid's print preview), not the window beneath it.
TEST(Fenster, DialogBehaeltSeineTasten) {
    testApp();
    Maske m(QStringLiteral("StammTabellen"));
    m.KeyPreview = true;
    m.show();
    m.felder[0]->setFocus();
    QApplication::setActiveWindow(&m);
    // The window is the dialog's parent, so a search upwards from the dialog's field would arrive
    // at it. The key must stop at the dialog all the same.
    QDialog vorschau(&m);
    auto* feld = new QLineEdit(&vorschau);
    vorschau.show();
    QApplication::setActiveWindow(&vorschau);
    feld->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), feld);
    // The line edit has no use for Escape, so it passes on to QDialog, which closes itself.
    tippen(feld, Qt::Key_Escape);
    EXPECT_TRUE(m.tasten.empty()) << "the window saw the dialog's key";
    EXPECT_FALSE(vorschau.isVisible());
    EXPECT_TRUE(m.isVisible());
    // The window's own fields still go through its key preview.
    QApplication::setActiveWindow(&m);
    m.felder[0]->setFocus();
    tippen(m.felder[0], Qt::Key_Escape);
    EXPECT_EQ(m.tasten, std::vector<int>{vbKeyEscape});
}

TEST(Fenster, OhneHilfeanzeigeEineMeldung) {
    testApp();
    struct Fall {
        const char* datei;
        const char* gesucht;
        const char* meldung;
    };
    // The message names the help file that was set or else the one that was looked for. With
    // neither, the line about the file is left out.
    const Fall faelle[] = {
        {"", "/opt/Taldrin/Taldrin.CHM", "Die Hilfe ist nicht verfügbar.\r\rGesuchte Hilfedatei: /opt/Taldrin/Taldrin.CHM"},
        {"/opt/Taldrin/TldnFakt.CHM", "", "Die Hilfe ist nicht verfügbar.\r\rGesuchte Hilfedatei: /opt/Taldrin/TldnFakt.CHM"},
        {"", "", "Die Hilfe ist nicht verfügbar."},
    };
    for (const Fall& f : faelle) {
        HilfedateiSetzen(QString::fromUtf8(f.datei), QString::fromUtf8(f.gesucht));
        Maske m(QStringLiteral("Buchungsmaske"));
        m.HelpContextID = 110;
        m.show();
        m.felder[0]->setFocus();
        QApplication::setActiveWindow(&m);
        // Takes the message box in place of a user and must exist before F1 is sent. A new one for
        // each case keeps the count at one message.
        AntwortSkript skript;
        tippen(m.felder[0], Qt::Key_F1);
        ASSERT_EQ(skript.meldungen().size(), 1u) << f.datei;
        EXPECT_EQ(skript.meldungen()[0].prompt, QString::fromUtf8(f.meldung));
    }
    HilfedateiSetzen(QString());
}

TEST(Fenster, EingabeAlsTabulator) {
    testApp();
    Maske m(QStringLiteral("Maske"));
    m.show();
    // Two kinds of field that cannot take the focus stand between the first and the last, so a
    // move has to pass over both.
    m.felder[1]->setEnabled(false);
    m.felder[2]->hide();
    QApplication::setActiveWindow(&m);
    m.felder[0]->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), m.felder[0]);
    struct Schritt {
        bool rueckwaerts;
        int erwartet;
    };
    // 0 -> 3 (1 disabled, 2 hidden) -> 0 again; backwards 0 -> 3.
    const Schritt schritte[] = {{false, 3}, {false, 0}, {true, 3}, {true, 0}};
    // Each step starts where the last one ended, so the rows depend on their order. From field 3
    // the way forward wraps to 0, and from 0 the way back wraps to 3.
    for (const Schritt& s : schritte) {
        EXPECT_TRUE(FokusWeiter(QApplication::focusWidget(), s.rueckwaerts));
        EXPECT_EQ(QApplication::focusWidget(), m.felder[s.erwartet]);
    }
    // Without a starting widget there is nowhere to move from, and the call says so instead of
    // failing.
    EXPECT_FALSE(FokusWeiter(nullptr));
}

TEST(Masse, TwipsUndPixel) {
    // With 15 twips to a pixel, 1200 twips are 80 pixels and 675 are 45. Results round to the
    // nearest pixel: 7 twips are 0.47 and give 0, 8 are 0.53 and give 1.
    TwipsProPixelFestlegen(15);
    EXPECT_EQ(TwipsZuPixelX(1200), 80);
    EXPECT_EQ(TwipsZuPixelY(300 + 375), 45);
    EXPECT_EQ(TwipsZuPixelX(7), 0);
    EXPECT_EQ(TwipsZuPixelX(8), 1);
    EXPECT_DOUBLE_EQ(PixelZuTwipsX(180), 2700);
    // Gives up the fixed ratio, so the last check gets one that is not preset. No particular
    // number can be expected there, only one above 0.
    TwipsProPixelFestlegen(0);
    testApp();
    EXPECT_GT(TwipsProPixelX(), 0);
}
