// The changeover as a user reaches it in the running program: the menu
// command, the page "Hauptwährung", the button, the close; then the status
// line, the books and a second attempt.

#include <QComboBox>
#include <QTabBar>
#include <QTest>

#include "app/Programmlaufumgebung.h"
#include "app/StartUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Kontenreferenz.h"
#include "options/Hauptwaehrungsumstellung.h"
#include "options/Waehrungsangaben.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Register.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/KontenwertePruefung.h"
#include "posting/Reorganisation.h"

namespace {

// Starts the whole program and reaches the changeover as a user would, through command, tab page
// and button. The queries go directly to the client database, past the user interface.
struct UmstellungImProgramm : ::testing::Test, Programmlaufumgebung {
    void SetUp() override {
        vorbereiten();
        ASSERT_TRUE(starten());
        lauf.fenster->resize(1400, 900);
        lauf.fenster->show();
        ui::DoEvents();
    }
    void TearDown() override { beenden(); }

    // Looks the tool up in the library first, then band by band until one has it. The click
    // handler is called directly, so the tool need not be visible. If the command opens a modal
    // window, this returns only after that window closes.
    void befehl(const QString& name) {
        ui::Befehlsleiste* leiste = lauf.fenster->ActiveBar21;
        ui::Tool* t = leiste->BibliothekNamens(name);
        for (int i = 0; !t && i < leiste->BandAnzahl(); ++i) t = leiste->BandAt(i)->ToolNamens(name);
        ASSERT_TRUE(t) << name.toStdString();
        lauf.fenster->ActiveBar21_ToolClick(*t);
        ui::DoEvents();
    }
    void sql(const QByteArray& s, const std::vector<vb::Variant>& p = {}) { m.MandantDatenbank.SqliteAusfuehren(s, p); }
    // One string per row, columns joined by a bar. NULL appears as a marker, which keeps it apart
    // from empty text.
    QStringList zeilen(const QByteArray& s) {
        QStringList l;
        dao::Anweisung a(m.MandantDatenbank, s);
        while (a.Schritt()) {
            QStringList w;
            for (int i = 0; i < a.Spalten(); ++i) w << (a.Spalte(i).istNull() ? QStringLiteral("<null>") : vb::CStr(a.Spalte(i)));
            l << w.join(u'|');
        }
        return l;
    }
    // The window by its menu command; tun runs in it while it is shown modally.
    void imFenster(const std::function<void(Währungsangaben&)>& tun) {
        bool gezeigt = false;
        // Has to be in place before the command below, which blocks while the window is open.
        Dialogfolge folge({[&](QWidget* w) {
            auto* f = qobject_cast<Währungsangaben*>(w);
            if (!f) {
                ADD_FAILURE() << "unexpected window " << (w ? w->metaObject()->className() : "");
                // An unexpected window is closed as well as reported, otherwise its modal loop
                // would never end and the test would hang.
                if (w) w->close();
                return;
            }
            gezeigt = true;
            QTabBar* leiste = f->VideoSoftIndexTab1->leiste();
            // Tab 1, counted from 0, is the second page; the controls used by the callers are on
            // it.
            QTest::mouseClick(leiste, Qt::LeftButton, {}, leiste->tabRect(1).center());
            ui::DoEvents();
            // An ASSERT failing inside tun leaves only that function, so the click that closes the
            // window still follows.
            tun(*f);
            // Command1[0] closes the window; Command1[1] is the button that starts the changeover.
            QTest::mouseClick(f->Command1[0], Qt::LeftButton);
            ui::DoEvents();
        }});
        befehl(QStringLiteral("OptionenWährungsangaben"));
        ui::DoEvents();
        // Catches a command that opens nothing, in which case the checks in tun would never have
        // run.
        EXPECT_TRUE(gezeigt);
    }
};

// Four equal bookings of 119 EUR are converted at 0.9. The journal query uses DISTINCT, so its
// single row proves that all four, the finalised one included, got the same amounts: 119 / 0.9 =
// 132.22, 19 / 0.9 = 21.11 and 100 / 0.9 = 111.11. The new rate is stored as 1 with the unit 0.9.
TEST_F(UmstellungImProgramm, VomMenueBisZurStatuszeile) {
    const int j = m.AktuellesBuchungsjahr;
    for (const char* k : {"'1000','Kasse','B'", "'8400','Erlöse','E'", "'1776','USt','M'"})
        sql(QByteArray("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES (") + k + ")");
    // 119 EUR gross at 19 % in four months, the first finalised.
    for (int i = 1; i <= 4; ++i)
        sql("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, EA, Ausgangskonto, Gegenkonto, UStKonto, Rechenart,"
            " UStProzent, Brutto, UStBetrag, Netto, Währung, Währungsbetrag, Währungkurs, Währungseinheit, Währungsstellen,"
            " Festschreibungsdatum) VALUES (?, ?, ?, 0, '1000', '8400', '1776', 'B', 190000, 1190000, 190000, 1000000,"
            " 'EUR', 1190000, 1, 1, -1, ?)",
            {vb::Variant(int32_t(i)), vb::Variant::Datum(vb::DateSerial(j, i, 10)), vb::Variant(QString::number(i)),
             i == 1 ? vb::Variant::Datum(vb::DateSerial(j, 1, 31)) : vb::Variant::Null()});
    // Valid from the start of the previous year and without an end, so it covers all four booking
    // dates.
    sql("INSERT INTO Wechselkurse (Einheit, Währung, Kurs, Hauptwährung, Von, Nachkommastellen)"
        " VALUES (1, 'CHF', 0.9, 'EUR', ?, 2)",
        {vb::Variant::Datum(vb::DateSerial(j - 1, 1, 1))});
    // Stored in ten-thousandths like the journal amounts: 1190000 is 119 EUR.
    sql("INSERT INTO Kunden (Nr, Suchname, Umsatz) VALUES (1, 'Berger', 1190000)");
    {
        // A script of its own for the reorganisation, so that its messages do not count among the
        // four expected below.
        ui::AntwortSkript still;
        ASSERT_TRUE(Buchungsreorganisation(false, true));
    }

    ui::AntwortSkript antworten;
    // Answers in the order of the boxes: three questions, then the closing notice. The size check
    // further down fails if a box is added or dropped.
    antworten.msgBox(knopf::vbYes).msgBox(knopf::vbYes).msgBox(knopf::vbYes).msgBox(knopf::vbOK);
    imFenster([&](Währungsangaben& f) {
        const int i = f.Combo1->findText(QStringLiteral("CHF"));
        // findText gives -1 when the entry is missing; the ASSERT stops before that index is
        // selected.
        ASSERT_GE(i, 0);
        f.Combo1->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // the signal is sent by hand.
        emit f.Combo1->activated(i);
        ui::DoEvents();
        EXPECT_EQ(f.VSElastic2->Caption(), QStringLiteral("Status: OK  Währung kann jetzt umgestellt werden!"));
        // The button is enabled only after a currency that can be converted has been chosen; the
        // second attempt below finds it disabled.
        ASSERT_TRUE(f.Command1[1]->isEnabled());
        QTest::mouseClick(f.Command1[1], Qt::LeftButton);
        ui::DoEvents();
    });
    ASSERT_EQ(antworten.meldungen().size(), 4u);
    EXPECT_EQ(antworten.meldungen().back().prompt, QStringLiteral("Die neue Hauptwährung wurde eingestellt!"));

    // The status line after the close, the client record, the books.
    ui::Band* msb = lauf.fenster->ActiveBar21->BandNamens(QStringLiteral("msb"));
    // Checked together, because the next line dereferences the tool.
    ASSERT_TRUE(msb && msb->ToolNamens(QStringLiteral("Hauptwährung")));
    EXPECT_EQ(msb->ToolNamens(QStringLiteral("Hauptwährung"))->Caption(), QStringLiteral(" CHF "));
    EXPECT_EQ(zeilen("SELECT Hauptwährung, HauptwährungNachkomma FROM Mandant"), QStringList{QStringLiteral("CHF|2")});
    // 1 CHF was worth 0.9 EUR: 119 EUR are 132.22 CHF.
    EXPECT_EQ(zeilen("SELECT DISTINCT printf('%.2f|%.2f|%.2f', Brutto / 10000.0, UStBetrag / 10000.0, Netto / 10000.0),"
                     " Währungkurs, Währungseinheit FROM Journal"),
              QStringList{QStringLiteral("132.22|21.11|111.11|1|0,9")});
    // The customer's turnover is converted at the same rate as the bookings, 119 / 0.9 = 132.22.
    EXPECT_EQ(zeilen("SELECT printf('%.2f', Umsatz / 10000.0) FROM Kunden"), QStringList{QStringLiteral("132.22")});
    // The stored account state has to equal the reference computed for the same database after the
    // conversion.
    EXPECT_EQ(Kontenstand(m.MandantDatenbank), Kontenreferenz(m.MandantDatenbank));
    for (const char* k : {"1000", "8400", "1776"}) {
        QString fehler;
        KontenwertePruefen(QString::fromLatin1(k), int16_t(j), false, fehler);
        EXPECT_TRUE(fehler.isEmpty()) << k << ' ' << fehler.toStdString();
    }

    // A second time: CHF is no longer offered, and asked for directly it changes nothing.
    const QStringList vorher = zeilen("SELECT * FROM Journal ORDER BY LfdNr");
    // No answers are prepared, because the second attempt must not open a message box.
    ui::AntwortSkript nochmal;
    imFenster([&](Währungsangaben& f) {
        // The roles have changed: CHF is now the main currency, so EUR is on offer in its place.
        EXPECT_EQ(f.Combo1->findText(QStringLiteral("CHF")), -1);
        EXPECT_GE(f.Combo1->findText(QStringLiteral("EUR")), 0);
        EXPECT_FALSE(f.Command1[1]->isEnabled());
        // The direct call goes past the disabled button and must be refused by the function
        // itself.
        EXPECT_FALSE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2));
    });
    EXPECT_TRUE(nochmal.meldungen().empty());
    // All columns of all bookings are compared, so a second conversion of any amount or rate would
    // show.
    EXPECT_EQ(zeilen("SELECT * FROM Journal ORDER BY LfdNr"), vorher);
}

}  // namespace
