// The chart options window: fields, buttons, keys and the colour dialog on
// their own, then through a real value chart's "Optionen" tool.

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QTimer>

#include "grafik/GrafikUmgebung.h"
#include "button/QXXPButton.h"
#include "framework/Tabellendesigner.h"
#include "options/OptionenGrafik.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Steuerelement.h"
#include "platform/ui/Zahlenfeld.h"
#include "reports/Grafik1.h"

namespace {

// A colour dialog that records its preset and answers from the test.
struct Farbdialog : ColorViewDLG {
    // Static, because the window creates the dialog itself and the test never holds the object.
    // The values outlast a dialog and also a test, so waehlen and antwort are set before the click
    // that needs them.
    static inline int32_t gesehen = -1;
    static inline bool waehlen = false;
    static inline int32_t antwort = 0;
    // Color serves both ways: it holds the preset on entry and the choice on return. The preset is
    // noted first, and a cancelled dialog leaves Color as it was. The caller must have set ExView
    // and Owner by then.
    bool Show() override {
        gesehen = Color;
        EXPECT_TRUE(ExView);
        EXPECT_NE(Owner, nullptr);
        if (waehlen) Color = antwort;
        return waehlen;
    }
};

class GrafikoptionenTest : public GrafikTest {
protected:
    // Taken when the fixture is built, before a test can install its own factory, and put back in
    // TearDown.
    std::function<std::unique_ptr<ColorViewDLG>()> vorherFarbdialog = ColorViewDLGErzeugen;
    void TearDown() override {
        ColorViewDLGErzeugen = vorherFarbdialog;
        ui::HilfeanzeigeSetzen(nullptr);
        GrafikTest::TearDown();
    }
    // Runs tun in the window shown by GrafikoptionenBearbeiten; result and values.
    template <class F>
    bool bearbeiten(Grafikvorgaben& v, F&& tun) {
        // The call below blocks until the window closes, so the work is queued first and runs in
        // the window's event loop. The references captured here stay valid for the same reason.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<OptionenGrafik*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            QApplication::processEvents();
            tun(*f);
            // Closes the window as cancelled if tun left it open; otherwise the modal loop
            // wouldn't end. If tun has already closed it, its result stands.
            if (f->isVisible()) f->Command1_Click(0);
        });
        return GrafikoptionenBearbeiten(v);
    }
    // Sends a key to the widget that really has the focus. A number field passes the focus on to
    // its inner line, so a key sent to the field itself would miss the editor; w is only used when
    // nothing has the focus.
    static void taste(QWidget* w, Qt::Key k) {
        w->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k);
        QApplication::processEvents();
    }
};

TEST_F(GrafikoptionenTest, KnoepfeTastenUndSchliessfeldAlsTabelle) {
    // The two sets differ in all five values, so a result equal to one of them can't be a mixture
    // of both.
    const Grafikvorgaben start{0x123456, 45, 90, true, 0x654321};
    const Grafikvorgaben grund{0xFFFFFF, 30, 60, false, 0x808080};
    struct Fall {
        const char* name;
        // Four of the five cases reset the fields first. That gives a cancel something to throw
        // away, and OK something to take over.
        std::function<void(OptionenGrafik&)> tun;
        bool bestaetigt;
        Grafikvorgaben ergebnis;
        const char* tag;
    } faelle[] = {
        {"zurücksetzen und OK", [](OptionenGrafik& f) { f.Command1_Click(2); f.Command1_Click(1); }, true, grund, "True"},
        {"zurücksetzen und Abbruch", [](OptionenGrafik& f) { f.Command1_Click(2); f.Command1_Click(0); }, false, start,
         "False"},
        {"Esc", [](OptionenGrafik& f) { f.Command1_Click(2); taste(f.TDBNumber1[0], Qt::Key_Escape); }, false, start,
         "False"},
        {"Schließfeld", [](OptionenGrafik& f) { f.Command1_Click(2); f.close(); }, false, start, ""},
        {"OK ohne Änderung", [](OptionenGrafik& f) { f.Command1_Click(1); }, true, start, "True"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Grafikvorgaben v = start;
        // A marker that no case expects: if the test code never ran inside the window, the
        // comparison of the tag fails.
        QString tag = QStringLiteral("<keiner>");
        const bool ok = bearbeiten(v, [&](OptionenGrafik& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Optionen Grafikanzeige"));
            // The tag of the OK button records how the window was left. It starts empty, becomes
            // "True" with OK and "False" with button 0 or Esc, and stays empty when the window is
            // closed by its close box.
            EXPECT_TRUE(ui::Tag(f.Command1[1]).isEmpty());
            EXPECT_EQ(f.Farbe[0]->BackColor(), 0x123456);
            EXPECT_EQ(f.TDBNumber1[1]->ValueDouble(), 90);
            EXPECT_EQ(f.Check1->Value(), 1);
            fall.tun(f);
            tag = ui::Tag(f.Command1[1]);
            // Each case must have closed the window by itself. Otherwise the cancel in bearbeiten
            // would do it and hide the fault.
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(ok, fall.bestaetigt);
        EXPECT_EQ(tag, QString::fromUtf8(fall.tag));
        EXPECT_TRUE(v == fall.ergebnis);
    }
}

TEST_F(GrafikoptionenTest, InfotextWortFuerWortUndFelderOhneTabFokus) {
    OptionenGrafik f;
    // Queued before ZeigenModal, which blocks. With the window as context object the call is
    // dropped if the window is destroyed first.
    QTimer::singleShot(0, &f, [&] {
        EXPECT_EQ(f.ElasticOne2->Caption(),
                  QStringLiteral("Hiermit können Sie einige Vorgabewerte für die Grafikanzeige einstellen, die für alle "
                                 "Grafiken benutzt werden sollen. Wählen Sie eine Hintergrundfarbe und Gradzahlen für den "
                                 "Blickwinkel und die Rotation aus. Wenn der Farbverlauf eingeschaltet wird,sollte auch "
                                 "die Verlaufsfarbe gewählt werden, bis zu der der Verlauf gemacht werden soll."));
        EXPECT_EQ(f.Farbe[0]->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(f.ElasticOne1->KindBeschriftung(f.TDBNumber1[0]), QStringLiteral("Blickwinkel 0-90 Grad"));
        EXPECT_EQ(f.ElasticOne1->KindBeschriftung(f.Farbe[1]), QStringLiteral("Verlaufsfarbe"));
        // Enter moves on in a number field and on the check box, never confirms.
        taste(f.TDBNumber1[0], Qt::Key_Return);
        // The focus sits on the editor inside the number field, hence the test for an ancestor.
        // The check box below takes the focus itself and is compared directly.
        EXPECT_TRUE(f.TDBNumber1[1]->isAncestorOf(QApplication::focusWidget()));
        taste(f.TDBNumber1[1], Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(f.Check1));
        taste(f.Check1, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(f.Command1[2]));
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(ui::Tag(f.Command1[1]).isEmpty());
        // F1 at the window's context.
        std::vector<int> kontexte;
        // The handler writes into a local list; TearDown removes it again.
        ui::HilfeanzeigeSetzen([&](QWidget*, const QString&, int befehl, int daten) {
            EXPECT_EQ(befehl, ui::HilfeKontext);
            kontexte.push_back(daten);
        });
        taste(f.TDBNumber1[0], Qt::Key_F1);
        // One single entry: the key pressed in an inner field reaches the window's help once, with
        // context 660.
        EXPECT_EQ(kontexte, std::vector<int>{660});
        f.Command1_Click(0);
    });
    f.ZeigenModal();
}

TEST_F(GrafikoptionenTest, WerteAusserhalbDesBereichsWerdenGemeldet) {
    // Tries the limits from both sides: 90 passes and 91 fails in field 0, 360 passes and 361
    // fails in field 1, and 0 is still allowed.
    struct Fall {
        int feld;
        const char* text;
        bool angenommen;
    } faelle[] = {{0, "90", true}, {0, "91", false}, {1, "360", true}, {1, "361", false}, {0, "0", true}};
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::to_string(fall.feld) + " " + fall.text);
        // A new script for each case, so that its list of messages starts empty and a refusal in
        // an earlier case doesn't count.
        ui::AntwortSkript skript;
        OptionenGrafik f;
        QTimer::singleShot(0, &f, [&] {
            ui::Zahlenfeld* z = f.TDBNumber1[size_t(fall.feld)];
            z->setFocus();
            QApplication::processEvents();
            // Selecting the text makes the typed digits replace the preset. Without it "90" would
            // be added to the number already there.
            z->zeile()->selectAll();
            QTest::keyClicks(z->zeile(), QString::fromUtf8(fall.text));
            // Accepting the value and showing no message must go together, so both are compared
            // with the same expectation.
            EXPECT_EQ(z->Uebernehmen(), fall.angenommen);
            EXPECT_EQ(skript.meldungen().empty(), fall.angenommen);
            if (!fall.angenommen)
                EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(QStringLiteral("Die Eingabe liegt nicht im festgelegten Bereich!")));
            f.Command1_Click(0);
        });
        f.ZeigenModal();
    }
}

TEST_F(GrafikoptionenTest, FarbdialogAbgebrochenUndAusSystemfarbeBestaetigt) {
    ColorViewDLGErzeugen = [] { return std::make_unique<Farbdialog>(); };
    // The value is 0x8000000F: the high bit marks a system colour and the low part is its index,
    // 15.
    Grafikvorgaben v{0x123456, 30, 60, false, int32_t(0x80000000u | 15u)};  // gradient: button face
    const bool ok = bearbeiten(v, [&](OptionenGrafik& f) {
        Farbdialog::waehlen = false;
        f.Farbe_Click(0);
        EXPECT_EQ(Farbdialog::gesehen, 0x123456);
        EXPECT_EQ(f.Farbe[0]->BackColor(), 0x123456);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(f.Farbe[0]));
        Farbdialog::waehlen = true;
        Farbdialog::antwort = 0x00FF00;
        f.Farbe_Click(1);
        // The dialog is preset with the resolved colour and not with the raw system value, which
        // isn't an RGB colour.
        EXPECT_EQ(Farbdialog::gesehen, ui::Systemfarbe(15));
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(f.Farbe[1]));
        f.Command1_Click(1);
    });
    EXPECT_TRUE(ok);
    // OK takes over both fields: the first keeps its colour because its dialog was cancelled, the
    // second has the chosen one.
    EXPECT_EQ(v.Hintergrundfarbe, 0x123456);
    EXPECT_EQ(v.Verlaufsfarbe, 0x00FF00);
    // Without the colour dialog a click changes nothing.
    ColorViewDLGErzeugen = [] { return std::unique_ptr<ColorViewDLG>(); };
    bearbeiten(v, [&](OptionenGrafik& f) {
        f.Farbe_Click(0);
        EXPECT_EQ(f.Farbe[0]->BackColor(), 0x123456);
    });
}

TEST_F(GrafikoptionenTest, OptionenDerWertgrafikOeffnenDasFenster) {
    QMdiArea bereich;
    bereich.resize(1000, 700);
    bereich.show();
    GrafikdiensteAktuell().OptionenZeigen = [](Grafikvorgaben& v) { return GrafikoptionenBearbeiten(v); };
    // The smallest table for a chart: (0,1) names the series, (1,0) names the period, and (1,1)
    // holds the single value 100.
    ui::TabellenArray t(0, 1, 0, 1);
    t.SetValue(0, 1, vb::Variant(QStringLiteral("Soll")));
    t.SetValue(1, 0, vb::Variant(QStringLiteral("Jahr 2024")));
    t.SetValue(1, 1, vb::Variant(100.0));
    auto* g = new Grafik1;
    g->Daten(t, QStringLiteral("Konto8400"), false, QStringLiteral("Alle;Soll"), QStringLiteral("Konto 8400"));
    g->Zeigen(&bereich);
    QApplication::processEvents();
    ASSERT_TRUE(g->Werkzeugband->ToolNamens(QStringLiteral("Optionen"))->Enabled());
    const Grafikvorgaben vorher = g->Vorgaben;
    // The order matters: button 0 must leave the settings as they were, so that the second round,
    // with OK, again finds the old angle in the field.
    for (const int knopf : {0, 1}) {
        SCOPED_TRACE(knopf);
        // Queued before the command, since Befehl only returns once the modal window is closed.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<OptionenGrafik*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->TDBNumber1[0]->ValueDouble(), vorher.Blickwinkel);
            f->TDBNumber1[0]->setValue(vb::Variant(10.0));
            f->Check1->setValue(1);
            f->Command1_Click(knopf);
        });
        g->Befehl(QStringLiteral("Optionen"));
        QApplication::processEvents();
        if (knopf == 0) {
            EXPECT_TRUE(g->Vorgaben == vorher);
        } else {
            EXPECT_EQ(g->Vorgaben.Blickwinkel, 10.0f);
            EXPECT_TRUE(g->Vorgaben.Farbverlauf);
        }
    }
    // The chart is unloaded while the area that shows it still exists, and the pending events are
    // handled before bereich goes out of scope.
    g->Entladen();
    QApplication::processEvents();
}

}  // namespace
