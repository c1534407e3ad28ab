// Modes and layouts of the booking mask: tools, fields, element places.

#include <QDir>
#include "common/Bildordner.h"
#include <QLabel>

#include "MaskenUmgebung.h"
#include "core/Einstellungen.h"
#include "core/Waehrung.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"

// Drives BearbeitungsmodusSetzen directly, under both lock settings and for new and changed
// bookings, and compares the tools before, during and after the edit mode.
TEST_F(MaskenTest, ModuswechselUndZurueck) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    for (bool sperre : {false, true}) {
        // Set before the mask opens, because the first check expects Korrektur to be shown or
        // hidden right after opening.
        Optionen().LöschsperreStammdaten = sperre;
        ASSERT_TRUE(oeffnen());
        ASSERT_TRUE(werkzeug("Neu"));
        EXPECT_EQ(werkzeug("Korrektur")->Visible(), !sperre);
        for (bool neu : {true, false}) {
            // The first argument false starts editing, true returns to browsing. The second tells
            // a new booking from a changed one.
            fenster->BearbeitungsmodusSetzen(false, neu);
            EXPECT_TRUE(fenster->Bearbeitung);
            EXPECT_EQ(fenster->NeueBuchung, neu);
            // The tool Neu doubles as save and Schließen as cancel. Other tests rely on this when
            // they send the command Neu a second time to save.
            EXPECT_EQ(werkzeug("Neu")->Caption(), QStringLiteral("Speichern<F9>"));
            EXPECT_EQ(werkzeug("Neu")->ToolTipText(), QStringLiteral("Aktuellen Datensatz speichern"));
            EXPECT_EQ(werkzeug("Schließen")->Caption(), QStringLiteral("Abbruch"));
            EXPECT_EQ(werkzeug("Schließen")->ToolTipText(), QStringLiteral("Eingabe abbrechen ohne speichern"));
            for (const char* n : {"Ändern", "Korrektur", "Historie", "Suchen", "Optionen", "Belegdruck"})
                EXPECT_FALSE(werkzeug(n)->Visible()) << n;
            // While a booking is edited, neither the list nor the period can be used to move to
            // another one.
            EXPECT_FALSE(fenster->TDBGrid1->isEnabled());
            EXPECT_FALSE(fenster->Zeitraum->isEnabled());
            EXPECT_EQ(fenster->SSDBData1->Caption(),
                      neu ? QStringLiteral("Neue Buchung eingeben") : QStringLiteral("Vorhandene Buchung ändern"));
            fenster->BearbeitungsmodusSetzen(true, false);
            EXPECT_FALSE(fenster->Bearbeitung);
            EXPECT_EQ(werkzeug("Neu")->Caption(), QStringLiteral("Neu<F9>"));
            EXPECT_EQ(werkzeug("Schließen")->Caption(), QStringLiteral("Schließen"));
            // Shown again exactly as before, a Korrektur hidden by the lock stays hidden.
            EXPECT_EQ(werkzeug("Korrektur")->Visible(), !sperre);
            for (const char* n : {"Ändern", "Historie", "Suchen", "Optionen", "Belegdruck"}) EXPECT_TRUE(werkzeug(n)->Visible()) << n;
            EXPECT_TRUE(fenster->TDBGrid1->isEnabled());
            EXPECT_TRUE(fenster->Saldo[0]->text().isEmpty());
        }
        // The mask is closed so that the next round opens it afresh under the other lock setting.
        schliessen();
    }
}

// The one booking is in January and the mask opens on February, so there is no current booking.
// Tools that need one are disabled, while new entry, search, options and closing stay usable.
TEST_F(MaskenTest, LeererZeitraumOhneBuchungswerkzeuge) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(oeffnen(2));
    EXPECT_EQ(fenster->SSDBData1->Caption(), QStringLiteral("Keine Daten vorhanden"));
    for (const char* n : {"Ändern", "Korrektur", "Historie", "Belegdruck"}) EXPECT_FALSE(werkzeug(n)->Enabled()) << n;
    for (const char* n : {"Neu", "Suchen", "Optionen", "Schließen"}) EXPECT_TRUE(werkzeug(n)->Enabled()) << n;
}

TEST_F(MaskenTest, StandardlayoutsImBild) {
    // Bookings 1 and 3 are receipts of 80 on 4 and 6 January, booking 2 is a payment of 25 on 5
    // January.
    for (int b = 1; b <= 3; ++b) ASSERT_TRUE(buchen("1000", b == 2 ? "4900" : "4400", b == 2, b == 2 ? "25" : "80", D(2024, 1, b + 3)));
    db().SqliteAusfuehren("UPDATE Journal SET Buchungstext = 'Buchung ' || LfdNr, Belegnummer = printf('%05d', LfdNr)", {});
    Optionen().KontenSaldoAnzeige = true;
    m.HauptwährungNachkomma = 2;
    ZahlenformateSetzen();
    const QString ziel = Bildordner();
    // The value counts from 0, while the picture names and the comment on form 4 count from 1:
    // form == 3 is form 4.
    for (int16_t form = 0; form <= 3; ++form) {
        // The form goes into the ini file and into the options in memory, so both agree when the
        // mask opens.
        IniSchreiben({}, QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Maskenform"), vb::Variant(int32_t(form)));
        Optionen().Maskenform = form;
        ASSERT_TRUE(oeffnen());
        fenster->unterfenster()->resize(1200, 800);
        QApplication::processEvents();
        ui::ElastischesFeld* feld = fenster->ElasticOne1;
        const double bw = feld->width(), bh = feld->height();
        // Element numbers start at 1, and the same number indexes MaskenLayout, so its entry 0 is
        // not looked at.
        for (int i = 1; i <= MaskenElementAnzahl; ++i) {
            QWidget* w = fenster->Maskenelement(i);
            ASSERT_TRUE(w) << i;
            const MaskenFeldLayout& e = MaskenLayout[static_cast<size_t>(i)];
            EXPECT_EQ(w->isHidden(), e.Ausgeblendet) << form << " " << i;
            // Hidden elements and those without a width have no place to compare; their hidden
            // state was checked just above.
            if (e.Ausgeblendet || e.Breite == 0) continue;
            // Captions left of their fields, in form 4 above them.
            const QRect b = feld->KindBeschriftungsRechteck(w);
            // An element may have no caption. One that has a caption must also have a rectangle
            // for it.
            if (!feld->KindBeschriftung(w).isEmpty()) {
                ASSERT_FALSE(b.isEmpty()) << form << " " << i;
                // QRect::bottom() is the last row inside the rectangle: a caption at y 10 with
                // height 20 has bottom 29, so a field starting at 30 passes.
                if (form == 3) {
                    EXPECT_LE(b.bottom(), w->geometry().top()) << i;
                    EXPECT_EQ(b.left(), w->geometry().left()) << i;
                } else {
                    EXPECT_LE(b.right(), w->geometry().left()) << i;
                    EXPECT_EQ(b.top(), w->geometry().top()) << i;
                }
            }
            const QRect r = w->geometry();
            // The layout is in percent of the container. Links 25 in a container 1000 pixels wide
            // expects x = 250, and the tolerance of 1 pixel takes up the rounding to whole pixels.
            EXPECT_NEAR(r.x(), e.Links / 100.0 * bw, 1.0) << form << " " << i;
            EXPECT_NEAR(r.y(), e.Oben / 100.0 * bh, 1.0) << form << " " << i;
            EXPECT_NEAR(r.width(), e.Breite / 100.0 * bw, 1.0) << form << " " << i;
            EXPECT_NEAR(r.height(), e.Hoehe / 100.0 * bh, 1.0) << form << " " << i;
        }
        // Saving a picture does not create its folder, so the folder has to exist first.
        QDir().mkpath(ziel);
        fenster->unterfenster()->grab().save(ziel + QStringLiteral("/buchungsmaske-standard%1.png").arg(form + 1));
        schliessen();
    }
}

TEST_F(MaskenTest, ListeBehaeltSpaltenBeimNeuladen) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(buchen("1000", "4400", false, "20", D(2024, 2, 5)));
    ASSERT_TRUE(oeffnen());
    const int n = fenster->TDBGrid1->Columns().Count();
    ASSERT_GT(n, 0);
    // A deliberately odd width: finding it again after JournalLaden shows that the reload kept the
    // columns and did not rebuild them with their defaults.
    fenster->TDBGrid1->Columns(0).setWidth(1234);
    fenster->JournalLaden();
    EXPECT_EQ(fenster->TDBGrid1->Columns().Count(), n);
    EXPECT_EQ(fenster->TDBGrid1->Columns(0).Width(), 1234);
}
