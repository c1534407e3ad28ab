// The booking mask's designer: frames over the shown elements, the arrow
// keys on the current frame, storing the design as the user mask, leaving
// without storing, and F1.

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "MaskenUmgebung.h"
#include "common/Bildordner.h"
#include "core/Einstellungen.h"
#include "entry/BuchungsOptionen.h"
#include "entry/MaskenlayoutText.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Groessenrahmen.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Textfeld.h"

namespace {

// The designer writes into the global MaskenLayout, so the fixture keeps a copy of it and of the
// general part. The helpers contain ASSERT macros, and a failure there leaves the helper but not
// the test that called it.
class MaskenDesigner : public MaskenTest {
protected:
    // Copied when the fixture is constructed, before SetUp can open a mask and change the layout.
    // The array has one entry more than there are elements because they are numbered from 1.
    std::array<MaskenFeldLayout, MaskenElementAnzahl + 1> vorherLayout = MaskenLayout;
    MaskenLayoutAllgemeinTyp vorherAllgemein = MaskenLayoutAllgemein;

    void SetUp() override {
        MaskenTest::SetUp();
        // Fixes the scale at 15 twips per pixel, so the expected positions do not depend on the
        // screen.
        ui::TwipsProPixelFestlegen(15);
        ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
        ASSERT_TRUE(buchen("1000", "4900", true, "20", D(2024, 1, 6)));
    }
    // The layouts are put back last: closing a mask with a running design stores that design in
    // MaskenLayout, so a copy restored earlier could be overwritten again.
    void TearDown() override {
        ui::HilfeanzeigeSetzen({});
        MaskenTest::TearDown();
        ui::TwipsProPixelFestlegen(0);
        MaskenLayout = vorherLayout;
        MaskenLayoutAllgemein = vorherAllgemein;
    }
    // The mask in standard form 0 (its Ident-Nr and cost centre hidden), active.
    void maskeOeffnen() {
        // Has to be set before the mask opens, since the form decides which elements are shown.
        Optionen().Maskenform = 0;
        ASSERT_TRUE(oeffnen());
        fenster->unterfenster()->resize(1100, 760);
        bereich->activateWindow();
        // Keys are sent to the application's focus widget, which exists only while one of its
        // windows is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(bereich.get()));
        QApplication::processEvents();
    }
    void einschalten() {
        fenster->MaskengestaltungEinschalten();
        QApplication::processEvents();
        ASSERT_TRUE(fenster->Gestaltungsmodus);
    }
    // The frame of an element; nullptr when it has none.
    ui::Groessenrahmen* rahmenVon(int element) {
        // Frame numbers and element numbers differ because hidden elements get no frame: with 3
        // and 4 hidden, the later frames have lower numbers than their elements. RahmenElemente
        // translates between them, and entry 0 is skipped.
        for (size_t i = 1; i < fenster->MhStretch1.size(); ++i)
            if (fenster->RahmenElemente[i] == element) return fenster->MhStretch1[i];
        return nullptr;
    }
    // A click on the frame makes it the current one.
    void anklicken(ui::Groessenrahmen* r) {
        QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
        QApplication::processEvents();
    }
    // Sends the key to whatever holds the focus, not to a fixed widget, so the routing of the key
    // is tested along with its effect.
    void taste(Qt::Key k, Qt::KeyboardModifiers m) {
        QWidget* fokus = QApplication::focusWidget();
        ASSERT_TRUE(fokus);
        QTest::keyClick(fokus, k, m);
        QApplication::processEvents();
    }
    // The default "<fehlt>" tells a key that was never written from one that is stored empty.
    QString ini(const QString& schluessel) {
        return IniLesen({}, QStringLiteral("BuchungsmaskeV9"), schluessel, QStringLiteral("<fehlt>"));
    }
    // Places in pixels; element e is found at index e - 1.
    std::vector<QRect> elementplaetze() {
        std::vector<QRect> r;
        for (int e = 1; e <= MaskenElementAnzahl; ++e) r.push_back(fenster->Maskenelement(e)->geometry());
        return r;
    }
};

// Each shown element must have one frame lying exactly on it, and a hidden one none. The second
// half switches the design off and on again to see that the hint is not repeated and no old frames
// are left over.
TEST_F(MaskenDesigner, RahmenNurUeberSichtbarenElementenUndHinweisEinmal) {
    maskeOeffnen();
    einschalten();
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(QStringLiteral("Die Maskengestaltung wurde eingeschaltet!\r\rSie können")));
    EXPECT_TRUE(anzeige.meldungen[0].text.contains(QStringLiteral("gewünschte Größe.\r\rAlternativ")));
    int sichtbar = 0;
    int vorher = 0;
    for (int e = 1; e <= MaskenElementAnzahl; ++e) {
        QWidget* w = fenster->Maskenelement(e);
        ui::Groessenrahmen* r = rahmenVon(e);
        // isHidden tells whether the element itself was hidden, independent of the state of its
        // parents.
        if (w->isHidden()) {
            EXPECT_FALSE(r) << e;
            continue;
        }
        ++sichtbar;
        ASSERT_TRUE(r) << e;
        EXPECT_EQ(r->Fenster(), w) << e;
        EXPECT_EQ(r->parentWidget(), w->parentWidget()) << e;
        // The two rectangles can be compared directly because frame and element have the same
        // parent, as checked just before.
        EXPECT_EQ(r->geometry(), w->geometry()) << e;
        EXPECT_TRUE(r->isVisible()) << e;
        // Numbered in element order.
        EXPECT_GT(r->Index(), vorher) << e;
        vorher = r->Index();
    }
    EXPECT_TRUE(fenster->Maskenelement(3)->isHidden());
    EXPECT_TRUE(fenster->Maskenelement(4)->isHidden());
    // One more than the shown elements, because entry 0 holds no frame.
    EXPECT_EQ(fenster->MhStretch1.size(), size_t(sichtbar) + 1);
    EXPECT_EQ(fenster->RahmenElemente[size_t(sichtbar) + 1], 0);
    // At 0 the container does not rescale its children, which would otherwise work against the
    // positions set by the frames; ending the design with storing brings it back to 7.
    EXPECT_EQ(fenster->ElasticOne1->AutoSizeChildren(), 0);
    // Arrow keys wait until a frame got the focus.
    const std::vector<QRect> plaetze = elementplaetze();
    // The focus is in the grid and no frame has been current yet, so even a key that would move a
    // frame must change nothing.
    fenster->TDBGrid1->setFocus();
    taste(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(fenster->AktuellerRahmen, 0);
    EXPECT_EQ(elementplaetze(), plaetze);

    fenster->MaskengestaltungOhneSpeichern();
    einschalten();
    EXPECT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(fenster->MhStretch1.size(), size_t(sichtbar) + 1);
}

// A plain arrow moves the frame by 1 twip, Shift moves it to the next multiple of 10 and Ctrl to
// the next multiple of 100. Alt changes the size by 1 twip instead, but gives way when Shift or
// Ctrl is held as well.
TEST_F(MaskenDesigner, PfeiltastenSchiebenUndGroessenMitRaster) {
    maskeOeffnen();
    einschalten();
    ui::Groessenrahmen* r = rahmenVon(7);
    ASSERT_TRUE(r);
    anklicken(r);
    ASSERT_EQ(fenster->AktuellerRahmen, r->Index());
    ASSERT_EQ(QApplication::focusWidget(), r);
    struct Fall {
        const char* name;
        Qt::Key taste;
        Qt::KeyboardModifiers mit;
        QRectF vorher, danach;  // left, top, width, height in twips
    };
    // Lies off both grids, so the first step must land on a grid line rather than add a full step:
    // 1234 becomes 1240 with Shift and 1200 with Ctrl to the left. From 1240 a further Shift step
    // goes the full 10 to 1250.
    const QRectF a(1234, 1234, 3000, 300);
    // The last two cases lie left of the origin, where cutting off towards zero would give wrong
    // results: from -34 Shift to the left must reach -40, and Ctrl to the right must reach 0.
    const std::vector<Fall> faelle = {
        {"Shift+rechts", Qt::Key_Right, Qt::ShiftModifier, a, {1240, 1234, 3000, 300}},
        {"Shift+rechts auf dem Raster", Qt::Key_Right, Qt::ShiftModifier, {1240, 1234, 3000, 300}, {1250, 1234, 3000, 300}},
        {"Strg+links", Qt::Key_Left, Qt::ControlModifier, a, {1200, 1234, 3000, 300}},
        {"Strg+links auf dem Raster", Qt::Key_Left, Qt::ControlModifier, {1200, 1234, 3000, 300}, {1100, 1234, 3000, 300}},
        {"Strg+hoch", Qt::Key_Up, Qt::ControlModifier, a, {1234, 1200, 3000, 300}},
        {"Shift+runter", Qt::Key_Down, Qt::ShiftModifier, a, {1234, 1240, 3000, 300}},
        {"rechts", Qt::Key_Right, Qt::NoModifier, a, {1235, 1234, 3000, 300}},
        {"hoch", Qt::Key_Up, Qt::NoModifier, a, {1234, 1233, 3000, 300}},
        {"Alt+runter", Qt::Key_Down, Qt::AltModifier, a, {1234, 1234, 3000, 301}},
        {"Alt+hoch", Qt::Key_Up, Qt::AltModifier, a, {1234, 1234, 3000, 299}},
        {"Alt+rechts", Qt::Key_Right, Qt::AltModifier, a, {1234, 1234, 3001, 300}},
        {"Alt+links", Qt::Key_Left, Qt::AltModifier, a, {1234, 1234, 2999, 300}},
        {"Alt+Shift+runter: Shift gewinnt", Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, a, {1234, 1240, 3000, 300}},
        {"Alt+Strg+links", Qt::Key_Left, Qt::AltModifier | Qt::ControlModifier, a, {1200, 1234, 3000, 300}},
        {"Shift+links links vom Ursprung", Qt::Key_Left, Qt::ShiftModifier, {-34, 1234, 3000, 300}, {-40, 1234, 3000, 300}},
        {"Strg+rechts links vom Ursprung", Qt::Key_Right, Qt::ControlModifier, {-34, 1234, 3000, 300}, {0, 1234, 3000, 300}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Each case starts from its own position, so none depends on the result of the one before.
        r->Move(f.vorher.x(), f.vorher.y(), f.vorher.width(), f.vorher.height());
        taste(f.taste, f.mit);
        // Compared in twips, because a step of 1 is only a fifteenth of a pixel and would not show
        // in the widget's geometry.
        EXPECT_DOUBLE_EQ(r->Left(), f.danach.x());
        EXPECT_DOUBLE_EQ(r->Top(), f.danach.y());
        EXPECT_DOUBLE_EQ(r->Width(), f.danach.width());
        EXPECT_DOUBLE_EQ(r->Height(), f.danach.height());
        // The element lies on its frame; the key went no further.
        EXPECT_EQ(fenster->VorlageText->geometry(), r->geometry());
        EXPECT_EQ(QApplication::focusWidget(), r);
    }
    // The frame sized by mouse is current too, and design keeps the container still.
    ui::Groessenrahmen* datum = rahmenVon(1);
    // Here no click comes first: the press on the handle alone has to make this frame current in
    // place of the one used above.
    ASSERT_TRUE(datum);
    const QPoint griff = datum->GriffRechteck(5).center();
    QTest::mousePress(datum, Qt::LeftButton, {}, griff);
    QTest::mouseMove(datum, griff + QPoint(12, 4));
    QTest::mouseRelease(datum, Qt::LeftButton, {}, griff + QPoint(12, 4));
    EXPECT_EQ(fenster->AktuellerRahmen, datum->Index());
    EXPECT_EQ(fenster->TDBDate1->geometry(), datum->geometry());
    EXPECT_EQ(fenster->ElasticOne1->AutoSizeChildren(), 0);
}

// Ending the design through the toggle stores it and turns the window's form into the user mask.
// Shown elements are stored as percentages of the container, while hidden ones must keep the entry
// they had.
TEST_F(MaskenDesigner, SpeichernSchreibtAlleSchluesselVersteckteUnveraendert) {
    maskeOeffnen();
    einschalten();
    ui::Groessenrahmen* r = rahmenVon(8);
    ASSERT_TRUE(r);
    r->Move(1500, 3000, 4500, 330);
    anklicken(r);
    // 1500 already lies on the grid of 100, so the key adds a full step and the frame ends at
    // 1600.
    taste(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_DOUBLE_EQ(r->Left(), 1600);
    // The container's size in twips is the base of the stored percentages: in a container 16000
    // twips wide, a left edge of 1600 would be stored as 10.
    const double W = ui::PixelZuTwipsX(fenster->ElasticOne1->width()), H = ui::PixelZuTwipsY(fenster->ElasticOne1->height());
    // Element 3 is hidden in form 0 and has no frame to read a position from, so its entry must
    // come through unchanged.
    const MaskenFeldLayout verborgen = MaskenLayout[3];
    ASSERT_TRUE(verborgen.Ausgeblendet);
    const MaskenLayoutAllgemeinTyp allgemein = MaskenLayoutAllgemein;

    fenster->MaskengestaltungUmschalten();
    QApplication::processEvents();
    EXPECT_FALSE(fenster->Gestaltungsmodus);
    EXPECT_EQ(fenster->Maskenform, Benutzermaske);
    EXPECT_LE(fenster->MhStretch1.size(), 1u);
    EXPECT_EQ(fenster->ElasticOne1->AutoSizeChildren(), 7);
    const MaskenFeldLayout& e = MaskenLayout[8];
    // The layout fields are floats, so the expected value is cast before the comparison.
    EXPECT_FLOAT_EQ(e.Links, float(1600 * 100 / W));
    EXPECT_FLOAT_EQ(e.Oben, float(3000 * 100 / H));
    EXPECT_FLOAT_EQ(e.Breite, float(4500 * 100 / W));
    EXPECT_FLOAT_EQ(e.Hoehe, float(330 * 100 / H));
    EXPECT_EQ(MaskenLayout[3], verborgen);
    EXPECT_EQ(MaskenLayoutAllgemein, allgemein);
    for (int i = 1; i <= MaskenElementAnzahl; ++i)
        EXPECT_EQ(ini(MaskenelementSchluessel(i)), MaskenelementText(MaskenLayout[size_t(i)]).trimmed()) << i;
    EXPECT_EQ(ini(QStringLiteral("Allgemein")), MaskenAllgemeinText(allgemein));
    // Read back as the user mask it is the layout of the screen.
    const auto gespeichert = MaskenLayout;
    // MaskenlayoutVorgeben fills the global MaskenLayout from the stored text, so the layout
    // written before is kept in a copy to compare with.
    int16_t form = Benutzermaske;
    MaskenlayoutVorgeben(form);
    EXPECT_EQ(form, Benutzermaske);
    for (int i = 1; i <= MaskenElementAnzahl; ++i) {
        // The value went through text and back, so a small rounding difference is allowed.
        EXPECT_NEAR(MaskenLayout[size_t(i)].Links, gespeichert[size_t(i)].Links, 1e-4) << i;
        EXPECT_EQ(MaskenLayout[size_t(i)].Ausgeblendet, gespeichert[size_t(i)].Ausgeblendet) << i;
    }
    // The element stays where the frame left it, also after a resize.
    const QRect platz = fenster->KontoAusgang->geometry();
    // 1600 twips are 106.67 pixels at 15 twips each, hence the tolerance of one pixel.
    EXPECT_NEAR(platz.x(), 1600 / 15.0, 1);
    fenster->ElasticOne1->resize(fenster->ElasticOne1->size());
    EXPECT_EQ(fenster->KontoAusgang->geometry(), platz);
}

// Any toolbar command, the entry mode and closing the window store a
// running design without making it the window's form.
TEST_F(MaskenDesigner, StillesSpeichernBeiBefehlModusUndSchliessen) {
    maskeOeffnen();
    int gelaufen = 0;
    // The handler itself checks that the design has already ended, which proves that storing comes
    // before the command runs.
    Buchungsmaske::BefehlEintragen(QStringLiteral("Historie"), [&](Buchungsmaske& f) {
        EXPECT_FALSE(f.Gestaltungsmodus);
        ++gelaufen;
    });
    ui::Tool* t = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Historie"));
    ASSERT_TRUE(t && t->Enabled());
    // Closing has to come last, as there is no window left for another round after it.
    const auto wege = std::vector<std::pair<const char*, std::function<void()>>>{
        {"Befehl", [&] { fenster->ActiveBar21_ToolClick(*t); }},
        {"Modus", [&] { fenster->BearbeitungsmodusSetzen(true, false); }},
        {"Schließen", [&] { schliessen(); }},
    };
    for (const auto& [name, weg] : wege) {
        SCOPED_TRACE(name);
        // Without the file, keys found afterwards can only have been written in this round.
        QFile::remove(IniDateipfad());
        einschalten();
        rahmenVon(1)->Move(450, 450, 1500, 300);
        // Measured before the step runs, because the container is gone once the window has closed.
        const double W = ui::PixelZuTwipsX(fenster->ElasticOne1->width());
        weg();
        QApplication::processEvents();
        EXPECT_FLOAT_EQ(MaskenLayout[1].Links, float(450 * 100 / W));
        for (int i = 1; i <= MaskenElementAnzahl; ++i) EXPECT_NE(ini(MaskenelementSchluessel(i)), QStringLiteral("<fehlt>")) << i;
        EXPECT_NE(ini(QStringLiteral("Allgemein")), QStringLiteral("<fehlt>"));
        // After closing there is no window to ask. For the other two ways the form must still be
        // 0, unlike after the toggle, which switches to the user mask.
        if (fenster) {
            EXPECT_FALSE(fenster->Gestaltungsmodus);
            EXPECT_EQ(fenster->Maskenform, 0);
        }
    }
    // Only the first way runs the command; changing the mode and closing must not trigger it.
    EXPECT_EQ(gelaufen, 1);
    EXPECT_EQ(ini(QStringLiteral("Maskenform")), QStringLiteral("<fehlt>"));
    // The registration is not tied to the window, and the handler refers to the local counter, so
    // it is replaced by an empty one before the counter goes away.
    Buchungsmaske::BefehlEintragen(QStringLiteral("Historie"), {});
}

// Leaving without storing must undo a drag with the mouse as well as a key step, and write neither
// the layout nor the file. Only the number of the current frame outlives the design.
TEST_F(MaskenDesigner, OhneSpeichernStelltAllesWiederHer) {
    maskeOeffnen();
    const std::vector<QRect> plaetze = elementplaetze();
    const auto layout = MaskenLayout;
    einschalten();
    ui::Groessenrahmen* r = rahmenVon(9);
    ASSERT_TRUE(r);
    // The target is kept in screen coordinates because the frame moves along with the mouse; a
    // point relative to the frame would shift during the drag and is worked out anew for each
    // event.
    const QPoint mitte = r->rect().center(), ziel = r->mapToGlobal(mitte) + QPoint(40, 25);
    QTest::mousePress(r, Qt::LeftButton, {}, mitte);
    QTest::mouseMove(r, r->mapFromGlobal(ziel));
    QTest::mouseRelease(r, Qt::LeftButton, {}, r->mapFromGlobal(ziel));
    QApplication::processEvents();
    // Index 8 belongs to element 9; the element must have followed its frame by the same 40 and 25
    // pixels.
    EXPECT_EQ(fenster->KontoGegen->geometry(), plaetze[8].translated(40, 25));
    taste(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(elementplaetze(), plaetze);

    fenster->MaskengestaltungOhneSpeichern();
    QApplication::processEvents();
    EXPECT_FALSE(fenster->Gestaltungsmodus);
    EXPECT_LE(fenster->MhStretch1.size(), 1u);
    EXPECT_EQ(elementplaetze(), plaetze);
    EXPECT_EQ(MaskenLayout, layout);
    EXPECT_EQ(fenster->Maskenform, 0);
    EXPECT_EQ(ini(MaskenelementSchluessel(1)), QStringLiteral("<fehlt>"));
    // The current frame stays for the next design.
    const int16_t zuletzt = fenster->AktuellerRahmen;
    EXPECT_EQ(zuletzt, r->Index());
    einschalten();
    EXPECT_EQ(fenster->AktuellerRahmen, zuletzt);
    // The number has survived, but the frame behind it belongs to the new design, so it needs the
    // focus before the arrow key can reach it.
    fenster->MhStretch1[size_t(zuletzt)]->setFocus();
    QApplication::processEvents();
    const double links = fenster->MhStretch1[size_t(zuletzt)]->Left();
    taste(Qt::Key_Left, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(fenster->MhStretch1[size_t(zuletzt)]->Left(), links - 1);
}

// F1 must ask for the same help context whether the mask is in normal use or in design with a
// frame focused, and Shift must not change that. The hook records the calls in place of a help
// viewer.
TEST_F(MaskenDesigner, F1OeffnetHilfeKontext110) {
    std::vector<std::tuple<QWidget*, QString, int, int>> aufrufe;
    ui::HilfeanzeigeSetzen([&](QWidget* w, const QString& datei, int befehl, int daten) { aufrufe.emplace_back(w, datei, befehl, daten); });
    ui::HilfedateiSetzen(QStringLiteral("/opt/taldrin/Taldrin.chm"));
    maskeOeffnen();
    fenster->TDBDate1->setFocus();
    QApplication::processEvents();
    taste(Qt::Key_F1, Qt::NoModifier);
    einschalten();
    anklicken(rahmenVon(2));
    taste(Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_EQ(aufrufe.size(), 2u);
    for (const auto& [w, datei, befehl, daten] : aufrufe) {
        EXPECT_EQ(w, fenster);
        EXPECT_EQ(datei, QStringLiteral("/opt/taldrin/Taldrin.chm"));
        EXPECT_EQ(befehl, ui::HilfeKontext);
        EXPECT_EQ(daten, 110);
    }
    // The help file is a global setting, so it is cleared again for the tests that follow.
    ui::HilfedateiSetzen({});
}

// A file that cannot take the design says so; the design stays on the screen.
TEST_F(MaskenDesigner, NichtSchreibbareDateiWirdGemeldet) {
    maskeOeffnen();
    einschalten();
    rahmenVon(1)->Move(600, 600, 1500, 300);
    // An ordinary file is created under the name that is then used as the program folder. Nothing
    // can be created below a file, so writing the settings fails whatever rights the user running
    // the test has.
    QFile datei(programm.path() + QStringLiteral("/keinordner"));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.close();
    Programmverzeichnis = datei.fileName() + QLatin1Char('/');
    fenster->MaskengestaltungUmschalten();
    // Put back before the first ASSERT, which would otherwise leave the program folder pointing at
    // the file.
    Programmverzeichnis = programm.path() + QLatin1Char('/');
    // The first message is the hint from switching on, the second the failed storing.
    ASSERT_EQ(anzeige.meldungen.size(), 2u);
    EXPECT_TRUE(anzeige.meldungen[1].text.startsWith(QStringLiteral("Die Benutzermaske konnte nicht gespeichert werden!")));
    EXPECT_FALSE(fenster->Gestaltungsmodus);
    // The failure concerns the file only: the design has ended and its positions are in the
    // layout, 600 twips as a percentage of the container width.
    EXPECT_FLOAT_EQ(MaskenLayout[1].Links, float(600 * 100 / ui::PixelZuTwipsX(fenster->ElasticOne1->width())));
}

TEST_F(MaskenDesigner, GestaltungImBild) {
    maskeOeffnen();
    einschalten();
    anklicken(rahmenVon(11));
    const QImage bild = fenster->unterfenster()->grab().toImage();
    // The picture is kept for looking at; the checks below work on the image in memory.
    bild.save(Bildordner() + QStringLiteral("/buchungsmaske-gestaltung.png"));
    // The handles of the frames are drawn over the elements.
    for (int e : {1, 8, 11, 33}) {
        ui::Groessenrahmen* r = rahmenVon(e);
        ASSERT_TRUE(r) << e;
        // The point sits on the left edge of the handle, 3 pixels below its corner. It goes
        // through screen coordinates into those of the sub-window, because that is the widget the
        // picture was taken from.
        const QPoint ecke = fenster->unterfenster()->mapFromGlobal(r->mapToGlobal(r->GriffRechteck(5).topLeft() + QPoint(0, 3)));
        EXPECT_EQ(bild.pixelColor(ecke), QColor(Qt::black)) << e;
    }
}

}  // namespace

namespace {

// The options dialog's layout changes go through the same writer: the user
// mask becomes the window's form, all keys are written.
TEST_F(MaskenDesigner, OptionenSchreibenDasLayoutDurchDenselbenWeg) {
    maskeOeffnen();
    ui::Tool* t = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Optionen"));
    ASSERT_TRUE(t);
    // The key is missing beforehand, so finding it at the end proves that the dialog's way wrote
    // it.
    ASSERT_EQ(ini(QStringLiteral("Allgemein")), QStringLiteral("<fehlt>"));
    // The command lets events through before its dialog is up.
    bool bedient = false;
    // Tries again every 10 ms until the options dialog is the active modal window, then changes
    // one caption and confirms.
    std::function<void()> bedienen = [&] {
        auto* d = qobject_cast<BuchungsOptionen*>(QApplication::activeModalWidget());
        if (!d) {
            QTimer::singleShot(10, fenster, bedienen);
            return;
        }
        d->List1[0]->setCurrentRow(6);  // element 7
        auto* zeile = d->Text1[0]->findChild<QLineEdit*>();
        ASSERT_TRUE(zeile);
        zeile->selectAll();
        QTest::keyClicks(zeile, QStringLiteral("Buchungs&text"));
        bedient = true;
        d->Command1_Click(1);
    };
    // Has to be scheduled before the command: the modal dialog holds up the call below until it is
    // closed, so the input must come from a timer.
    QTimer::singleShot(0, fenster, bedienen);
    fenster->ActiveBar21_ToolClick(*t);
    // Shows that the dialog really appeared and was operated; without it the checks below would
    // say nothing about the dialog.
    ASSERT_TRUE(bedient);
    QApplication::processEvents();
    EXPECT_EQ(fenster->Maskenform, Benutzermaske);
    for (int i = 1; i <= MaskenElementAnzahl; ++i)
        EXPECT_EQ(ini(MaskenelementSchluessel(i)), MaskenelementText(MaskenLayout[size_t(i)]).trimmed()) << i;
    // The ampersand of the caption must reach the file as typed, between the separators of the
    // element's text.
    EXPECT_TRUE(ini(MaskenelementSchluessel(7)).endsWith(QStringLiteral(";Buchungs&text;")));
    EXPECT_EQ(ini(QStringLiteral("Allgemein")), MaskenAllgemeinText(MaskenLayoutAllgemein));
}

}  // namespace
