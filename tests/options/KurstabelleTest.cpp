// The rate grid of the window "Währungsangaben": opening, the cell and row
// checks, the keys, deleting, closing and the page switch.

#include <QTabBar>

#include "KursUmgebung.h"
#include "common/Bildordner.h"
#include "core/Oberflaeche.h"
#include "core/Waehrung.h"
#include "platform/ui/Register.h"
#include "platform/ui/Zahlenfeld.h"
#include "tests/common/Kindprozess.h"

namespace {

using vb::Variant;

// Drives the rate window with keys, clicks and direct grid calls and compares the grid with the
// table, the client's settings in m and the messages recorded in anzeige. Rates are put into the
// table before the window opens, the actions run inside imFenster(), and what was stored is mostly
// read after it has closed, because closing itself saves an open row and the decimals. Rows are
// addressed by number, which follows the order main currency, currency, latest start first; the
// number after the last rate is the new row. The messages outlast a window, so a test that counts
// them clears them first.
TEST_F(KursTest, OeffnenGibtDerHauptwaehrungIhrenKursUndZeigtDieSpaltenDesFensters) {
    imFenster([&](Währungsangaben& f) {
        // This test has inserted no rate, so the row comes from opening the window. An ASSERT in
        // here leaves only the lambda, and imFenster() still closes the window.
        ASSERT_EQ(zeilen(), QStringList{QStringLiteral("1 EUR 1 EUR")});
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM Wechselkurse"), dao::dbOpenSnapshot);
        // Starting in 1900 and having no end, the own rate covers any booking day from then on.
        EXPECT_EQ(vb::CDate(rs.Wert("Von")), D(1900, 1, 1));
        EXPECT_TRUE(rs.Wert("Bis").istNull());
        // The table keeps -1 for the system's decimals; the grid shows the number that this stands
        // for.
        EXPECT_EQ(vb::CLng(rs.Wert("Nachkommastellen")), -1);
        ui::TDBGrid* g = f.TDBGrid1;
        EXPECT_EQ(g->Zeilenzahl(), 1);
        const char* titel[] = {"Einheit", "Währung", "Kurs", "Haupt-\r\nWährung", "Gültig\r\nvon", "Gültig\r\nbis",
                               "Komma-\r\nstellen"};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(g->Columns(i).Caption(), QString::fromUtf8(titel[i]));
            EXPECT_TRUE(g->Columns(i).Visible());
            EXPECT_TRUE(g->Columns(i).ConvertEmptyCell());
        }
        // Hidden, but still a column of the grid: the order test reads its cells.
        EXPECT_FALSE(g->Columns(QStringLiteral("LfdNr")).Visible());
        EXPECT_EQ(g->Columns(QStringLiteral("Währung")).DataWidth(), 5);
        EXPECT_TRUE(g->AlternatingRowStyle());
        EXPECT_EQ(f.Mh3dLabel1->text(), QStringLiteral("EUR"));
        EXPECT_EQ(f.TDBNumber1[0]->ValueDouble(), 2);
        // This button changes over to a new main currency, and none has been chosen yet.
        EXPECT_FALSE(f.Command1[1]->isEnabled());
        EXPECT_TRUE(f.VideoSoftIndexTab1->TabEnabled(1));
    });
    // Opened again: no second own row.
    imFenster([&](Währungsangaben&) { EXPECT_EQ(zeilen().size(), 1); });
}

// Rows of equal currency and date keep their entry order, also when the end
// is reached first (Ctrl+End) and the rest is read backwards from there.
TEST_F(KursTest, ReihenfolgeVonVorneUndNachStrgEndeGleich) {
    // Upper and lower case and an umlaut are mixed in, since these are where two ways of sorting
    // would most easily differ.
    const char* const waehrungen[] = {"USD", "usd", "CHF", "ÖS", "GBP"};
    // Makes many ties. Rows 20 apart have the same currency and day: i = 2 and i = 22 are both CHF
    // against EUR on 1 January, and only LfdNr decides between them. Each i divisible by 7 gets
    // CHF as its main currency.
    for (int i = 0; i < 400; ++i)
        kurs({1, QString::fromUtf8(waehrungen[i % 5]), 0.5 + i / 1000.0, i % 7 == 0 ? QStringLiteral("CHF") : QStringLiteral("EUR"),
              D(2024, 1, 1 + (i / 5) % 4), std::nullopt, 2});
    // The expected order comes from the table at the time of the call, so it includes the own row
    // that opening the window adds.
    const auto nummern = [&] {
        QStringList l;
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT LfdNr FROM Wechselkurse ORDER BY Hauptwährung, Währung, Von DESC, LfdNr"), dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) l << vb::CStr(rs.Wert(0));
        return l;
    };
    for (const bool endeZuerst : {false, true}) {
        SCOPED_TRACE(endeZuerst);
        imFenster([&](Währungsangaben& f) {
            ui::TDBGrid* g = f.TDBGrid1;
            const int lfd = spalte(f, "LfdNr");
            if (endeZuerst) {
                taste(g->ansicht(), Qt::Key_End, Qt::ControlModifier);
                // Ctrl+End may stop on the last rate or on the new row after it; both count as the
                // end.
                EXPECT_GE(g->AktuelleZeile(), g->Zeilenzahl() - 1);
            }
            // The cells are read from the end the cursor is at, because reading from the top first
            // would hide an order that differs only when rows are fetched backwards. Prepending
            // brings the list into forward order again.
            QStringList gezeigt;
            if (endeZuerst)
                for (long z = g->Zeilenzahl() - 1; z >= 0; --z) gezeigt.prepend(g->Zelltext(z, lfd));
            else
                for (long z = 0; z < g->Zeilenzahl(); ++z) gezeigt << g->Zelltext(z, lfd);
            EXPECT_EQ(gezeigt, nummern());
        });
    }
    EXPECT_TRUE(db().TableDefs(QStringLiteral("Wechselkurse")).Indexes().Enthaelt(QStringLiteral("Anzeige")));
}

TEST_F(KursTest, OhneZebramusterUndUnterDerDirektverbindungBleibtDieHauptwaehrungsseiteZu) {
    // TearDown() puts the program options back, so only the client's flag is reset in this test.
    Optionen().TabellenOhneZebramuster = true;
    m.Direktverbindung = true;
    imFenster([&](Währungsangaben& f) {
        EXPECT_FALSE(f.TDBGrid1->AlternatingRowStyle());
        EXPECT_FALSE(f.VideoSoftIndexTab1->TabEnabled(1));
        // A real click on the locked tab: the page must stay, not merely look disabled.
        seiteKlicken(f, 1);
        EXPECT_EQ(f.VideoSoftIndexTab1->Tab(), 0);
        // The grid still writes into the client's own file.
        kursTippen(f, "USD", "0,9", "01.01.2024");
        // Writes the row while the flag is still set, which is the case in question.
        EXPECT_TRUE(f.TDBGrid1->Update());
    });
    m.Direktverbindung = false;
    EXPECT_TRUE(zeilen().contains(QStringLiteral("1 USD 0,9 EUR")));
}

// The row check: each failing check its message, the last decides the column.
TEST_F(KursTest, ZeilenpruefungMeldetJedeFehlendeAngabe) {
    const QString von = QStringLiteral("Die Datumsangabe in der Spalte 'Gültig von' fehlt noch!");
    const QString kurs = QStringLiteral("Die Angaben Kurs und Einheit werden für einen Kurs unbedingt benötigt!");
    const QString wae = QStringLiteral("Die Angaben Währung und Hauptwährung werden für einen Kurs unbedingt benötigt!");
    // One row to type and what comes of it. A rate or unit below zero gets the same sentence as a
    // missing one, and for both the cursor goes to the column "Kurs".
    struct Fall {
        const char* name;
        const char* einheit;
        const char* waehrung;
        const char* kurs;
        const char* von;
        // Sentences in the order of the checks: date, rate and unit, currencies. The first case
        // fails all three and gets three messages.
        QStringList saetze;
        // Where the cursor must stand after a refusal; nullptr marks the row that is accepted.
        const char* spalte;
    } faelle[] = {
        {"drei fehlen", "1", "", "0", "", {von, kurs, wae}, "Währung"},
        {"Kurs negativ", "1", "USD", "-0,9", "01.01.2024", {kurs}, "Kurs"},
        {"Einheit negativ", "-1", "USD", "0,9", "01.01.2024", {kurs}, "Kurs"},
        {"Währung nur Blanks", "1", "   ", "0,9", "01.01.2024", {wae}, "Währung"},
        {"vollständig", "100", "JPY", "0,62", "01.01.2024", {}, nullptr},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        anzeige.meldungen.clear();
        imFenster([&](Währungsangaben& f) {
            ui::TDBGrid* g = f.TDBGrid1;
            const long vorher = g->Zeilenzahl();
            // Numbers start at 0, so the count of rates is the number of the new row.
            aufZeile(f, vorher);
            tippen(f, "Einheit", QString::fromUtf8(fall.einheit));
            tippen(f, "Währung", QString::fromUtf8(fall.waehrung));
            tippen(f, "Kurs", QString::fromUtf8(fall.kurs));
            tippen(f, "Hauptwährung", QStringLiteral("EUR"));
            // With no date given the cell is not touched at all, as when a user skips it.
            if (*fall.von) tippen(f, "Von", QString::fromUtf8(fall.von));
            const bool ok = g->Update();
            EXPECT_EQ(ok, fall.saetze.isEmpty());
            QStringList erwartet;
            // Each sentence is followed by an empty line and the same request, in a message of its
            // own.
            for (const QString& s : fall.saetze)
                erwartet << s + QChar(13) + QChar(13) + QStringLiteral("Bitte korrigieren Sie die Eingabe!");
            EXPECT_EQ(texte(), erwartet);
            for (const auto& e : anzeige.meldungen) EXPECT_EQ(e.knoepfe, knopf::vbOKOnly);
            if (fall.spalte) {
                EXPECT_EQ(g->Col(), spalte(f, fall.spalte));
                // A refused row does not count as a rate, although its input is still in the grid.
                EXPECT_EQ(g->Zeilenzahl(), vorher);
                // Without this the refused row would keep the window open when imFenster() closes
                // it, and the modal call would not return.
                g->CancelUpdate();
            } else {
                EXPECT_EQ(g->Zeilenzahl(), vorher + 1);
            }
        });
    }
    // Of the five rows typed only the last was stored, and opening the window five times left a
    // single own row.
    EXPECT_EQ(zeilen(), (QStringList{QStringLiteral("1 EUR 1 EUR"), QStringLiteral("100 JPY 0,62 EUR")}));
}

TEST_F(KursTest, ZellpruefungHaeltFalscheZahlenUndDatenFestUndLeertBis) {
    kurs({1, QStringLiteral("USD"), 0.9, QStringLiteral("EUR"), D(2024, 1, 1), D(2024, 12, 31), 2});
    // A cell, the text typed into it and whether the cell takes it. "Bis" is the exception: text
    // that is no date is accepted there and empties the cell, which makes the rate open-ended.
    struct Fall {
        const char* feld;
        const char* text;
        bool angenommen;
    } faelle[] = {
        {"Kurs", "abc", false},
        {"Einheit", "x1", false},
        {"Von", "Montag", false},
        {"Bis", "offen", true},
        {"Kurs", "1,1", true},
    };
    // Each case opens a new window on the same table, so accepted input adds up: first "Bis"
    // becomes empty, then the rate becomes 1,1.
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::string(fall.feld) + " " + fall.text);
        imFenster([&](Währungsangaben& f) {
            ui::TDBGrid* g = f.TDBGrid1;
            // USD sorts after EUR.
            aufZeile(f, 1, fall.feld);
            g->setEditActive(true);
            QApplication::processEvents();
            QLineEdit* e = g->ansicht()->zelle()->editor();
            ASSERT_NE(e, nullptr);
            e->selectAll();
            QTest::keyClicks(e, QString::fromUtf8(fall.text));
            // Leaving the cell is what runs the check; until then the text is only in the editor.
            g->setEditActive(false);
            QApplication::processEvents();
            // An accepted cell marks the row as changed, a refused one leaves it as it was.
            EXPECT_EQ(g->DataChanged(), fall.angenommen);
            if (!fall.angenommen) {
                // Refused: nothing of it in the row.
                EXPECT_NE(vb::CStr(g->Columns(spalte(f, fall.feld)).Value()), QString::fromUtf8(fall.text));
                // Leaves only the lambda. The row is unchanged, so the window closes without a
                // save.
                return;
            }
            if (QByteArray(fall.feld) == "Bis") EXPECT_TRUE(g->Columns(spalte(f, "Bis")).Value().istNull());
            EXPECT_TRUE(g->Update());
        });
    }
    // Read after all five cases: both accepted changes are stored and the start date survived the
    // refused "Montag".
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM Wechselkurse WHERE Währung = 'USD'"),
                                           dao::dbOpenSnapshot);
    EXPECT_TRUE(rs.Wert("Bis").istNull());
    EXPECT_DOUBLE_EQ(vb::CDbl(rs.Wert("Kurs")), 1.1);
    EXPECT_EQ(vb::CDate(rs.Wert("Von")), D(2024, 1, 1));
}

TEST_F(KursTest, TastenDesGrids) {
    for (const char* w : {"CHF", "GBP", "USD"})
        kurs({1, QString::fromUtf8(w), 0.9, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 2});
    // Rows: EUR, CHF... sorted by Hauptwährung, Währung: CHF, EUR, GBP, USD.
    imFenster([&](Währungsangaben& f) {
        ui::TDBGrid* g = f.TDBGrid1;
        ASSERT_EQ(g->Zeilenzahl(), 4);
        // Left and Right start editing at either end of the text.
        for (const auto& [taste_, stelle] : {std::pair{Qt::Key_Left, 0}, std::pair{Qt::Key_Right, 3}}) {
            aufZeile(f, 0, "Währung");
            taste(g->ansicht(), taste_);
            EXPECT_TRUE(g->EditActive());
            EXPECT_EQ(g->SelStart(), stelle);
            // The first arrow key only opens the editor; it must not also move to the next column.
            EXPECT_EQ(g->Col(), spalte(f, "Währung"));
            g->setEditActive(false);
            g->CancelUpdate();
        }
        // Esc drops a change of the row.
        aufZeile(f, 0, "Kurs");
        // Set directly and not typed, so no cell editor is open and Escape applies to the row as a
        // whole.
        g->Columns(spalte(f, "Kurs")).setValue(Variant(2.5));
        ASSERT_TRUE(g->DataChanged());
        taste(g->ansicht(), Qt::Key_Escape);
        EXPECT_FALSE(g->DataChanged());
        // F6 copies the value of the row above; in the first row nothing.
        aufZeile(f, 1, "Währung");
        taste(g->ansicht(), Qt::Key_F6);
        // Row 1 is EUR and the row above it CHF, so the change is visible.
        EXPECT_EQ(vb::CStr(g->Columns(spalte(f, "Währung")).Value()), QStringLiteral("CHF"));
        g->CancelUpdate();
        aufZeile(f, 0, "Währung");
        taste(g->ansicht(), Qt::Key_F6);
        // There is no row above the first, so the key must not even mark the row as changed.
        EXPECT_FALSE(g->DataChanged());
        // Del in the new row deletes nothing and asks nothing.
        anzeige.meldungen.clear();
        aufZeile(f, g->Zeilenzahl());
        taste(g->ansicht(), Qt::Key_Delete);
        EXPECT_EQ(g->Zeilenzahl(), 4);
        EXPECT_TRUE(anzeige.meldungen.empty());
        // Del elsewhere asks and deletes only the current row, even with
        // others selected.
        aufZeile(f, 2);
        // Marks another row besides the current one. Row 2 is GBP, and only GBP may disappear; the
        // list at the end still has the others.
        g->SelBookmarks().Add(g->RowBookmark(0 - g->Row()));
        g->SelBookmarks().Add(g->Bookmark());
        // Must be queued before the key, because the question is answered while the key press is
        // still being handled.
        anzeige.antworte(knopf::vbYes);
        taste(g->ansicht(), Qt::Key_Delete);
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        EXPECT_EQ(anzeige.meldungen[0].titel, QStringLiteral("Wechselkurs löschen"));
        // The second button, No, is the default, so a hasty Enter deletes nothing.
        EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbYesNo | knopf::vbExclamation | knopf::vbDefaultButton2);
        EXPECT_EQ(anzeige.meldungen[0].text,
                  QStringLiteral("Achtung! Ein Wechselkurs sollte nur dann gelöscht werden,\r"
                                 "wenn damit keine Buchungseingaben erfolgt sind!\r\r"
                                 "Sollen die markierten Kurse jetzt gelöscht werden?"));
        EXPECT_EQ(g->Zeilenzahl(), 3);
        // Enter in the new row's last column writes it and goes on.
        kursTippen(f, "NOK", "0,09", "01.02.2024");
        // The row typed above is still unsaved; the cursor goes to its last column, where Enter
        // completes the row.
        aufZeile(f, g->AktuelleZeile(), "Nachkommastellen");
        taste(g->ansicht(), Qt::Key_Return);
        EXPECT_FALSE(g->DataChanged());
        EXPECT_EQ(g->Zeilenzahl(), 4);
        // With four rates stored, row 4 is again the empty new row, and the cursor waits in its
        // first column for the next rate.
        EXPECT_EQ(g->AktuelleZeile(), g->Zeilenzahl());
        EXPECT_EQ(g->Col(), 0);
    });
    EXPECT_EQ(zeilen(), (QStringList{QStringLiteral("1 CHF 0,9 EUR"), QStringLiteral("1 EUR 1 EUR"),
                                     QStringLiteral("1 NOK 0,09 EUR"), QStringLiteral("1 USD 0,9 EUR")}));
}

TEST_F(KursTest, UmschaltEntfUeberMehrerenZeilenWarntEinmalUndLoeschtAlle) {
    for (const char* w : {"CHF", "GBP", "USD"})
        kurs({1, QString::fromUtf8(w), 0.9, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 2});
    // No comes first: it must leave all four rows, which the round with Yes then needs.
    for (const int antwort : {knopf::vbNo, knopf::vbYes}) {
        SCOPED_TRACE(antwort);
        anzeige.meldungen.clear();
        imFenster([&](Währungsangaben& f) {
            ui::TDBGrid* g = f.TDBGrid1;
            // Marks rows 0, 2 and 3, that is CHF, GBP and USD. The gap at row 1 shows that the
            // rows between marked ones are spared.
            aufZeile(f, 0);
            g->SelBookmarks().Add(g->Bookmark());
            aufZeile(f, 2);
            g->SelBookmarks().Add(g->Bookmark());
            aufZeile(f, 3);
            g->SelBookmarks().Add(g->Bookmark());
            anzeige.antworte(antwort);
            taste(g->ansicht(), Qt::Key_Delete, Qt::ShiftModifier);
            EXPECT_EQ(anzeige.meldungen.size(), 1u);
            // After No the marks stay, so the user can try again; after Yes they would point to
            // deleted rows.
            EXPECT_EQ(g->SelBookmarks().Count(), antwort == knopf::vbYes ? 0 : 3);
        });
        // Four rows less the three marked ones leave the own EUR row.
        EXPECT_EQ(zeilen().size(), antwort == knopf::vbYes ? 1 : 4);
    }
    EXPECT_EQ(zeilen(), QStringList{QStringLiteral("1 EUR 1 EUR")});
}

// A typed row is not lost when the window closes: it is saved as the page
// switch saves it; one the row check refuses keeps the window open with its
// message until Escape in the grid drops it.
TEST_F(KursTest, SchliessenUndUmschaltenSpeichernDieZeile) {
    kurs({1, QStringLiteral("USD"), 0.9, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 2});
    imFenster([&](Währungsangaben& f) {
        aufZeile(f, 1, "Kurs");
        // Leaves the cell but not the row, so the new rate is so far only in the grid. Nothing
        // here calls Update(): the save has to come from the window closing.
        tippen(f, "Kurs", QStringLiteral("0,93"));
        ASSERT_TRUE(f.TDBGrid1->DataChanged());
    });
    EXPECT_TRUE(zeilen().contains(QStringLiteral("1 USD 0,93 EUR"))) << zeilen().join(u'|').toStdString();
    imFenster([&](Währungsangaben& f) {
        aufZeile(f, 1, "Kurs");
        // A rate of 0 fails the row check, so this row cannot be saved.
        tippen(f, "Kurs", QStringLiteral("0"));
        f.close();
        EXPECT_TRUE(f.isVisible()) << "a refused row closed the window";
        EXPECT_EQ(anzeige.meldungen.size(), 1u);
        f.TDBGrid1->setFocus();
        // Escape drops the row, after which imFenster() can close the window; without it the modal
        // call would not return.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(f.TDBGrid1->DataChanged());
    });
    EXPECT_TRUE(zeilen().contains(QStringLiteral("1 USD 0,93 EUR"))) << zeilen().join(u'|').toStdString();
    // The refused row above left its message behind, and the next window counts from zero.
    anzeige.meldungen.clear();

    imFenster([&](Währungsangaben& f) {
        // An invalid row keeps page "Wechselkurse".
        aufZeile(f, 1, "Kurs");
        tippen(f, "Kurs", QStringLiteral("0"));
        // The switch tries to save the row first, and as that fails the page stays and the message
        // appears.
        seiteKlicken(f, 1);
        EXPECT_EQ(f.VideoSoftIndexTab1->Tab(), 0);
        EXPECT_EQ(anzeige.meldungen.size(), 1u);
        // A valid one is saved by the switch.
        aufZeile(f, 1, "Kurs");
        tippen(f, "Kurs", QStringLiteral("0,95"));
        // Changes the decimals and leaves an old text and a visible panel behind, so the checks
        // below can tell that the switch copies the 3 to the second number field, empties the text
        // and hides the panel.
        f.TDBNumber1[0]->setValue(Variant(3.0));
        f.Text1->setPlainText(QStringLiteral("alt"));
        f.VSElastic2->setVisible(true);
        seiteKlicken(f, 1);
        EXPECT_EQ(f.VideoSoftIndexTab1->Tab(), 1);
        EXPECT_FALSE(f.TDBGrid1->DataChanged());
        EXPECT_EQ(f.TDBNumber1[1]->ValueDouble(), 3);
        EXPECT_TRUE(f.Text1->toPlainText().isEmpty());
        EXPECT_FALSE(f.VSElastic2->isVisible());
        EXPECT_FALSE(f.Command1[1]->isEnabled());
    });
    EXPECT_TRUE(zeilen().contains(QStringLiteral("1 USD 0,95 EUR")));
    // The 3 was only set in the field; closing the window took it over into the client's settings.
    EXPECT_EQ(m.HauptwährungNachkomma, 3);
}

TEST_F(KursTest, NachkommastellenVonMinusEinsBisVierUndSchliessenSchreibtImmer) {
    // Both ends of the range from -1 to 4 and the first value beyond each.
    struct Fall {
        const char* text;
        bool angenommen;
    } faelle[] = {{"-1", true}, {"0", true}, {"4", true}, {"5", false}, {"-2", false}};
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.text);
        // The field's own range message is caught by this script and not by anzeige; it must exist
        // before the window opens.
        ui::AntwortSkript skript;
        imFenster([&](Währungsangaben& f) {
            seiteKlicken(f, 1);
            ui::Zahlenfeld* z = f.TDBNumber1[0];
            z->setFocus();
            QApplication::processEvents();
            z->zeile()->selectAll();
            QTest::keyClicks(z->zeile(), QString::fromUtf8(fall.text));
            // Takes the typed text over at once and tells whether it was within the range.
            EXPECT_EQ(z->Uebernehmen(), fall.angenommen);
            if (fall.angenommen) {
                EXPECT_TRUE(skript.meldungen().empty());
            } else {
                ASSERT_EQ(skript.meldungen().size(), 1u);
                EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(
                    QStringLiteral("Die Eingabe liegt nicht im festgelegten Bereich!")));
                // Gives the field a valid value before closing, and this 1 is what must be stored
                // in place of the refused number.
                z->setValue(Variant(1.0));
            }
        });
        // The typed number if it was accepted, otherwise the 1 set above. The client's settings
        // and its table must both have it.
        const int16_t erwartet = fall.angenommen ? int16_t(QByteArray(fall.text).toInt()) : 1;
        EXPECT_EQ(m.HauptwährungNachkomma, erwartet);
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT HauptwährungNachkomma FROM Mandant"),
                                               dao::dbOpenSnapshot);
        EXPECT_EQ(vb::CLng(rs.Wert(0)), erwartet);
    }
    // Untouched, the value is written all the same.
    db().Execute(QStringLiteral("UPDATE Mandant SET HauptwährungNachkomma = 0"));
    // Opens and closes without touching anything. The settings still hold the 1 of the last case,
    // and closing writes it over the 0 just put into the table.
    imFenster([&](Währungsangaben&) {});
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT HauptwährungNachkomma FROM Mandant"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CLng(rs.Wert(0)), 1);
}

// A new client's decimals are -1, the system's: the rate of the main
// currency and the page "Hauptwährung" show the decimals that gives (2),
// the field being typed shows -1, and closing keeps what is stored.
TEST_F(KursTest, NachkommastellenDerSystemeinstellungZeigenIhreStellen) {
    m.HauptwährungNachkomma = -1;
    db().Execute(QStringLiteral("UPDATE Mandant SET HauptwährungNachkomma = -1"));
    // Has three decimals of its own, so the grid must show 3 here and 2 for the own row, whose
    // decimals come from the system.
    kurs({1, QStringLiteral("CHF"), 0.95, QStringLiteral("EUR"), D(2026, 1, 1), std::nullopt, 3});
    struct Fall {
        const char* getippt;  // nullptr: the field is only entered and left
        // What the field shows once it has been left: typing -1 gives "2" again, typing 3 gives
        // "3".
        const char* danach;
        // What settings and table hold after closing. Entering and leaving the field must not turn
        // the stored -1 into the 2 shown.
        int gespeichert;
    } faelle[] = {{nullptr, "2", -1}, {"-1", "2", -1}, {"3", "3", 3}};
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.getippt ? fall.getippt : "ohne");
        ui::AntwortSkript skript;
        imFenster([&](Währungsangaben& f) {
            ui::TDBGrid* g = f.TDBGrid1;
            const int nk = spalte(f, "Nachkommastellen");
            const int waehrung = spalte(f, "Währung");
            ASSERT_EQ(g->Zeilenzahl(), 2);
            for (long z = 0; z < 2; ++z)
                EXPECT_EQ(g->Zelltext(z, nk), QString::fromUtf8(g->Zelltext(z, waehrung) == u"EUR" ? "2" : "3"))
                    << g->Zelltext(z, waehrung).toStdString();
            seiteKlicken(f, 1);
            ASSERT_EQ(f.VideoSoftIndexTab1->Tab(), 1);
            ui::Zahlenfeld* feld = f.TDBNumber1[0];
            EXPECT_EQ(feld->zeile()->text(), QStringLiteral("2"));
            EXPECT_EQ(f.TDBNumber1[1]->zeile()->text(), QStringLiteral("2"));
            // A real click, because the change from the shown 2 to the stored -1 happens when the
            // field gets the focus.
            QTest::mouseClick(feld->zeile(), Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), feld->zeile());
            EXPECT_EQ(feld->zeile()->text(), QStringLiteral("-1"));
            if (fall.getippt) {
                // Home and then Shift+End mark the whole text, so the typed number replaces the -1
                // and is not added to it.
                QTest::keyClick(feld->zeile(), Qt::Key_Home);
                QTest::keyClick(feld->zeile(), Qt::Key_End, Qt::ShiftModifier);
                QTest::keyClicks(feld->zeile(), QString::fromUtf8(fall.getippt));
            }
            // Leaving with Tab takes the input over and brings the shown decimals back.
            QTest::keyClick(feld->zeile(), Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_NE(QApplication::focusWidget(), feld->zeile());
            EXPECT_EQ(feld->zeile()->text(), QString::fromUtf8(fall.danach));
            // Closes with the window's own button; imFenster() finds it hidden and does not close
            // it again.
            QTest::mouseClick(f.Command1[0], Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_FALSE(f.isVisible());
        });
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT HauptwährungNachkomma FROM Mandant"),
                                               dao::dbOpenSnapshot);
        EXPECT_EQ(vb::CLng(rs.Wert(0)), fall.gespeichert);
        EXPECT_EQ(m.HauptwährungNachkomma, fall.gespeichert);
        // No message is expected in any case; should one appear, its text becomes the failure.
        for (const auto& meldung : skript.meldungen()) ADD_FAILURE() << meldung.prompt.toStdString();
        // The third case stores 3, so settings and table both go back to -1 for whatever follows.
        m.HauptwährungNachkomma = -1;
        db().Execute(QStringLiteral("UPDATE Mandant SET HauptwährungNachkomma = -1"));
    }
    EXPECT_TRUE(texte().isEmpty()) << texte().join(u'|').toStdString();
}

TEST_F(KursTest, StatustexteFolgenDemFokus) {
    imFenster([&](Währungsangaben& f) {
        // Looks at the last text shown, which after opening belongs to the tabs that have the
        // focus first.
        EXPECT_EQ(anzeige.hilfetexte.back(), QStringLiteral("Umschalten der Einstellseite"));
        const char* knoepfe[] = {"Fenster schließen", "Umstellen auf die neue Hauptwährung",
                                 "Kurse aus einem anderen Mandanten importieren", "Kurse ausdrucken"};
        // Button 1 is left out: it is disabled until a new main currency is chosen and cannot take
        // the focus.
        for (int i : {0, 2, 3}) {
            f.Command1[size_t(i)]->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(anzeige.hilfetexte.back(), QString::fromUtf8(knoepfe[i]));
        }
        for (int c = 0; c < 7; ++c) {
            // Goes back to the first column each time, so that for the later columns setCol() is a
            // real move that brings a new text.
            aufZeile(f, 0);
            f.TDBGrid1->setCol(c);
            QApplication::processEvents();
            EXPECT_EQ(anzeige.hilfetexte.back(), Währungsangaben::Spaltenhilfe(c));
        }
        EXPECT_EQ(Währungsangaben::Spaltenhilfe(0), QStringLiteral("Eingabe der Einheit z.B. 1, 100 etc."));
        // With no column given, the text for the grid as a whole is used.
        EXPECT_EQ(Währungsangaben::Spaltenhilfe(-1), QStringLiteral("Vorhandene Wechselkurse"));
        seiteKlicken(f, 1);
        f.TDBNumber1[0]->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(anzeige.hilfetexte.back(),
                  QStringLiteral("Angabe der Nachkommastellen (-1 für Systemsteuerung und 4 für max. NK)"));
        f.Combo1->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(anzeige.hilfetexte.back(), QStringLiteral("Auswahl einer neuen Hauptwährung"));
    });
}

}  // namespace

namespace {

// Another station holds a rate row in edit: our change of it is refused with
// the engine's reason, and what was typed stays in the row.
TEST_F(KursTest, VonAndererStationGehalteneZeileMeldetUndBehaeltDieEingabe) {
    kurs({1, QStringLiteral("USD"), 0.9, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 2});
    const QString pfad = daten.mandantPfad(1);
    // Plays the other station as a process of its own, so it opens the file itself and holds a
    // lock that is foreign to this process. The path is copied into it; it shares nothing else
    // with the test.
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Wechselkurse WHERE Währung = 'USD'"),
                                            dao::dbOpenDynaset, 0, dao::dbPessimistic);
        // With pessimistic locking the row is locked from Edit() on and not only when it is
        // written.
        rs.Edit();
        k.melden("gehalten");
        k.warten();
        // Ends the edit without a change, which releases the row; the rate is still 0,9 for the
        // second attempt.
        rs.CancelUpdate();
        k.melden("frei");
        k.warten();
    });
    // Waits until the row is really held. Without this the window could save before the lock
    // exists.
    ASSERT_EQ(kind.hoeren(), "gehalten");
    imFenster([&](Währungsangaben& f) {
        aufZeile(f, 1, "Kurs");
        tippen(f, "Kurs", QStringLiteral("0,95"));
        anzeige.meldungen.clear();
        EXPECT_FALSE(f.TDBGrid1->Update());
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        const QString t = anzeige.meldungen[0].text;
        EXPECT_TRUE(t.startsWith(QStringLiteral("Der Wechselkurs konnte nicht gespeichert werden.\r\rNr: ")))
            << t.toStdString();
        // The engine's reason must follow; a message that ends after "Beschreibung: " would tell
        // the user nothing.
        EXPECT_TRUE(t.contains(QStringLiteral("\rBeschreibung: ")) && !t.endsWith(QStringLiteral("Beschreibung: ")))
            << t.toStdString();
        EXPECT_TRUE(f.TDBGrid1->DataChanged());
        EXPECT_EQ(vb::CStr(f.TDBGrid1->Columns(spalte(f, "Kurs")).Value()), QStringLiteral("0,95"));
        kind.sagen("los");
        // Waits for the release, so that the second Update() does not meet the lock by chance.
        EXPECT_EQ(kind.hoeren(), "frei");
        // Free again: the same input is written.
        anzeige.meldungen.clear();
        EXPECT_TRUE(f.TDBGrid1->Update());
        EXPECT_TRUE(anzeige.meldungen.empty());
    });
    // Lets the child out of its last wait; only then can it end by itself with exit code 0.
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_TRUE(zeilen().contains(QStringLiteral("1 USD 0,95 EUR")));
}

}  // namespace

namespace {

// Page "Wechselkurse" as the user sees it: every control inside the window,
// the columns' captions readable.
TEST_F(KursTest, SeiteWechselkurseImBild) {
    kurs({100, QStringLiteral("JPY"), 0.62, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 0});
    // Two periods of the same currency, one with an end and one without, so the picture shows both
    // forms of "Gültig bis".
    kurs({1, QStringLiteral("USD"), 0.92, QStringLiteral("EUR"), D(2024, 1, 1), D(2024, 6, 30), 2});
    kurs({1, QStringLiteral("USD"), 0.9, QStringLiteral("EUR"), D(2024, 7, 1), std::nullopt, 2});
    imFenster([&](Währungsangaben& f) {
        QApplication::processEvents();
        const QRect fenster = f.rect();
        for (QWidget* w : {static_cast<QWidget*>(f.TDBGrid1), static_cast<QWidget*>(f.Command1[0]),
                           static_cast<QWidget*>(f.Command1[2]), static_cast<QWidget*>(f.Command1[3])}) {
            // The controls sit at different depths, so their positions are converted to the
            // window's coordinates before comparing.
            const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
            EXPECT_TRUE(fenster.contains(r)) << w->objectName().toStdString();
            EXPECT_GT(r.width(), 20) << w->objectName().toStdString();
        }
        // Narrower than its size hint, the button would cut off its caption.
        EXPECT_GE(f.Command1[2]->width(), f.Command1[2]->sizeHint().width());
        EXPECT_EQ(f.TDBGrid1->Zeilenzahl(), 4);
        // The picture is for looking at; nothing here checks that it was saved.
        f.grab().save(Bildordner() + QStringLiteral("/waehrungsangaben-wechselkurse.png"));
    });
}

}  // namespace

// Overlapping ranges entered in the window: the lookup a booking uses takes
// the latest start that still covers the day, also for a voucher date with
// a time of day on the last day of a range; a changed and a deleted rate
// count at once.
TEST_F(KursTest, UeberlappendeZeitraeumeAusDemFenster) {
    kurs({1, QStringLiteral("USD"), 0.9, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 2});
    imFenster([&](Währungsangaben& f) {
        ui::TDBGrid* g = f.TDBGrid1;
        kursTippen(f, "USD", "0,8", "01.03.2024", "31.03.2024");
        aufZeile(f, g->AktuelleZeile(), "Nachkommastellen");
        taste(g->ansicht(), Qt::Key_Return);
        EXPECT_FALSE(g->DataChanged());
    });
    // Both ranges cover March, and entering such an overlap must bring no message.
    EXPECT_TRUE(texte().isEmpty()) << texte().join(u'\n').toStdString();
    // Asks the booking lookup for USD on a day. It returns -1 for "no rate", which cannot be
    // mistaken for one, since the row check takes no negative rates.
    const auto kursAm = [&](double tag) {
        double kurs = 0, einheit = 0;
        int16_t stellen = 0;
        bool gefunden = false;
        WechselkursErmitteln(QStringLiteral("USD"), tag, kurs, einheit, stellen, gefunden);
        return gefunden ? kurs : -1.0;
    };
    struct Fall {
        double tag;
        double kurs;
    };
    // On 28 February only the open-ended 0,9 applies. From 1 to 31 March both ranges do, and the
    // later start wins with 0,8; adding 0.75 makes it 18:00 on the last day, which still counts.
    // From 1 April 0,9 is back, and on 31 December 2023 neither has begun.
    for (const Fall fall : {Fall{D(2024, 2, 28), 0.9}, Fall{D(2024, 3, 1), 0.8}, Fall{D(2024, 3, 15), 0.8},
                            Fall{D(2024, 3, 31), 0.8}, Fall{D(2024, 3, 31) + 0.75, 0.8}, Fall{D(2024, 4, 1), 0.9},
                            Fall{D(2023, 12, 31), -1.0}})
        EXPECT_DOUBLE_EQ(kursAm(fall.tag), fall.kurs) << vb::CStr(Variant::Datum(fall.tag)).toStdString();
    // Changed in the window: the March rate.
    imFenster([&](Währungsangaben& f) {
        ui::TDBGrid* g = f.TDBGrid1;
        long zeile = -1;
        // The column's value is that of the current row, so the search has to step through the
        // rows. It starts from -1, so finding nothing fails the ASSERT below.
        for (long z = 0; z < g->Zeilenzahl(); ++z) {
            aufZeile(f, z, "Kurs");
            if (vb::CDbl(g->Columns(spalte(f, "Kurs")).Value()) == 0.8) zeile = z;
        }
        ASSERT_GE(zeile, 0);
        aufZeile(f, zeile, "Kurs");
        tippen(f, "Kurs", QStringLiteral("0,85"));
        // Going to another row saves the changed one; there is no Update() here.
        aufZeile(f, 0);
        EXPECT_FALSE(g->DataChanged());
    });
    EXPECT_DOUBLE_EQ(kursAm(D(2024, 3, 15)), 0.85);
    // Deleted: the open-ended rate covers March again.
    imFenster([&](Währungsangaben& f) {
        ui::TDBGrid* g = f.TDBGrid1;
        for (long z = 0; z < g->Zeilenzahl(); ++z) {
            aufZeile(f, z, "Kurs");
            if (vb::CDbl(g->Columns(spalte(f, "Kurs")).Value()) != 0.85) continue;
            anzeige.antworte(knopf::vbYes);
            taste(g->ansicht(), Qt::Key_Delete);
            // Deleting shifts the rows below it up, so the numbers of this loop no longer fit.
            break;
        }
    });
    // The 0,9 rate was never cut back for March, so it applies there again as soon as the shorter
    // range is gone.
    EXPECT_DOUBLE_EQ(kursAm(D(2024, 3, 15)), 0.9);
}

// The page says which way a rate reads, and the row in focus as a sentence,
// also while it is being typed.
TEST_F(KursTest, KursDerZeileAlsSatz) {
    kurs({100, QStringLiteral("JPY"), 0.62, QStringLiteral("EUR"), D(2026, 1, 1), D(2026, 6, 30), 0});
    imFenster([&](Währungsangaben& f) {
        EXPECT_TRUE(f.Erklaerung->isVisible());
        EXPECT_TRUE(f.Erklaerung->text().contains(QStringLiteral("100 JPY = 0,62 EUR"))) << f.Erklaerung->text().toStdString();
        // The own row sorts first and has no end, so its sentence stops after the start date; the
        // JPY row has one and gets "bis" as well.
        const struct {
            long zeile;
            const char* satz;
        } faelle[] = {
            {0, "1 EUR = 1 EUR, gültig ab 01.01.1900"},
            {1, "100 JPY = 0,62 EUR, gültig ab 01.01.2026 bis 30.06.2026"},
        };
        for (const auto& c : faelle) {
            aufZeile(f, c.zeile, "Kurs");
            EXPECT_EQ(f.Kurssatz->text(), QString::fromUtf8(c.satz)) << c.zeile;
        }
        kursTippen(f, "CHF", "0,95", "01.01.2026");
        // The new row is still unsaved here, so the sentence follows the input and not the table.
        EXPECT_EQ(f.Kurssatz->text(), QStringLiteral("1 CHF = 0,95 EUR, gültig ab 01.01.2026"));
    });
}
