// What a user types and how the record list follows: the focused field's
// pending text counts at a save, a new record is in the list and current
// after its save, Enter and a double click on the list start editing.
#include "StammUmgebung.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "platform/ui/Combo.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// Fixture with two ways to fill a field: setzen puts a value in directly, for fields that are not
// under test, and tippen sends real key strokes and leaves the text pending in the focused field.
// wert then reads from the database what was really stored.
class StammEingabe : public StammTest {
protected:
    void klick(StammMaske* f, const char* name) {
        ui::Tool* t = f->Werkzeug(QString::fromUtf8(name));
        ASSERT_TRUE(t) << name;
        f->ActiveBar21_ToolClick(*t);
        // Handles what the click has queued, so that callers see the settled window.
        QApplication::processEvents();
    }
    static void setzen(QWidget* w, const vb::Variant& v) {
        ui::GebundenenWertZeigen(w, v);
        // The value is set by the program here, so the mark of a user's change is set explicitly
        // along with it.
        ui::GebundenGeaendertSetzen(w, true);
    }
    // Into the field as Tab brings the focus there, then typed key by key.
    static void tippen(QWidget* w, const QString& text) {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // The input fields can be made of several widgets, with the focus on an inner one. The
        // keys go to whichever widget really has it, provided it is the field or lies inside it.
        QWidget* ziel = QApplication::focusWidget();
        ASSERT_TRUE(ziel && (ziel == w || w->isAncestorOf(ziel))) << "no focus in the field";
        QTest::keyClicks(ziel, text);
        QApplication::processEvents();
    }
    // First column of the first row as text. A missing record and a stored Null give different
    // marks, so a failed comparison shows whether nothing was saved or just the value was lost.
    QString wert(const QString& abfrage) {
        dao::Recordset rs = db().OpenRecordset(abfrage, dao::dbOpenSnapshot);
        if (rs.Eof()) return QStringLiteral("<keine>");
        const vb::Variant v = rs.Wert(0);
        return v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v);
    }
    // Asks the window's recordset and not the grid or the input field, so that the three can be
    // compared with each other.
    QString aktuellerSchluessel(StammMaske* f) { return vb::CStr(f->Data1->Recordset().Wert(f->Schluesselfeld)); }
};

// Typed into a number or list field and saved at once (the save tool, F9,
// Enter in the save field): the typed value is stored.
TEST_F(StammEingabe, GetippterWertZaehltBeimSpeichern) {
    konten(3);
    // The case that types an automatic VAT account needs this account to exist.
    sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart, USTProzent) VALUES ('1576', 'Vorsteuer', 'V', 19)"));
    enum Weg { Werkzeug, TasteF9, EnterImSpeicherfeld };
    struct Fall {
        const char* name;
        int16_t art;
        Weg weg;
        std::function<void(StammMaske*)> vorbereiten;  // the other fields of the new record
        std::function<QWidget*(StammMaske*)> feld;
        QString getippt;
        QString abfrage;
        QString erwartet;
    };
    // Each case creates a record with a key or name of its own, so its query cannot hit the record
    // of an earlier case. Amounts are typed and read back with a decimal comma, as in 12,5.
    const Fall faelle[] = {
        {"rate of a new account, save tool", 1, Werkzeug,
         [](StammMaske* f) { setzen(f->TDBText1[0], QStringLiteral("4711")); setzen(f->TDBText1[1], QStringLiteral("Porto")); },
         [](StammMaske* f) { return f->TDBNumber1[0]; }, QStringLiteral("19"),
         QStringLiteral("SELECT USTProzent FROM Konten WHERE KontoNr = '4711'"), QStringLiteral("19")},
        {"rate of a new account, F9", 1, TasteF9,
         [](StammMaske* f) { setzen(f->TDBText1[0], QStringLiteral("4712")); setzen(f->TDBText1[1], QStringLiteral("Telefon")); },
         [](StammMaske* f) { return f->TDBNumber1[0]; }, QStringLiteral("7"),
         QStringLiteral("SELECT USTProzent FROM Konten WHERE KontoNr = '4712'"), QStringLiteral("7")},
        {"automatic VAT account of a new account, F9", 1, TasteF9,
         [](StammMaske* f) { setzen(f->TDBText1[0], QStringLiteral("4713")); setzen(f->TDBText1[1], QStringLiteral("Bürobedarf")); },
         [](StammMaske* f) { return f->KontoUSt; }, QStringLiteral("1576"),
         QStringLiteral("SELECT AutomatikUST FROM Konten WHERE KontoNr = '4713'"), QStringLiteral("1576")},
        {"balance carried forward of a new cost centre, save tool", 5, Werkzeug,
         [](StammMaske* f) { setzen(f->TDBNumber1[6], 9); setzen(f->TDBText1[4], QStringLiteral("Werkstatt")); },
         [](StammMaske* f) { return f->TDBNumber1[7]; }, QStringLiteral("12,5"),
         QStringLiteral("SELECT Saldovortrag FROM Kostenstellen WHERE Kostenstelle = 9"), QStringLiteral("12,5")},
        {"name of a new customer, Enter in the save field", 2001, EnterImSpeicherfeld,
         [](StammMaske*) {},
         [](StammMaske* f) { return f->TDBText1[13]; }, QStringLiteral("Neukunde"),
         QStringLiteral("SELECT Suchname FROM Kunden WHERE Suchname = 'Neukunde'"), QStringLiteral("Neukunde")},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        StammMaske* f = oeffnen(fall.art);
        // tippen needs the focus in this window, while windows of earlier cases may still be open.
        f->activateWindow();
        klick(f, "Neu");
        ASSERT_TRUE(f->NeuerDatensatz);
        fall.vorbereiten(f);
        // An ASSERT inside tippen ends only that helper; this wrapper ends the test too, so no
        // save is tried with nothing typed.
        ASSERT_NO_FATAL_FAILURE(tippen(fall.feld(f), fall.getippt));
        switch (fall.weg) {
        // The same tool starts a new record and, during editing, saves it. The click is passed
        // straight to the window and does not move the focus, so the typed text is still pending
        // at the save.
        case Werkzeug: klick(f, "Neu"); break;
        case TasteF9:
            // The key as the keyboard gives it, the focus still in the field.
            QApplication::setActiveWindow(f);
            ASSERT_TRUE(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
            QApplication::processEvents();
            break;
        case EnterImSpeicherfeld: {
            // The customer's name field is made the save field here, so that Enter in it ends the
            // input with a save.
            f->Speicherfeld = ui::DataField(fall.feld(f));
            int taste = ui::vbKeyReturn;
            f->Form_KeyDown(taste, 0);
            // The handler takes the key code by reference and sets it to 0 once it has dealt with
            // the key.
            EXPECT_EQ(taste, 0);
            QApplication::processEvents();
            break;
        }
        }
        EXPECT_FALSE(f->Bearbeitung) << "saved";
        EXPECT_EQ(wert(fall.abfrage), fall.erwartet);
        for (const auto& m : schirm->meldungen) ADD_FAILURE() << "message: " << m.text.toStdString();
        // Messages are emptied after each case so that one case's message is not counted again for
        // the next.
        schirm->meldungen.clear();
    }
}

// A new record is in the list and the current one after its save.
TEST_F(StammEingabe, NeuerSatzInDerListe) {
    konten(3);
    kunden();
    struct Fall {
        int16_t art;
        std::function<void(StammMaske*)> fuellen;
        QString schluessel;
    };
    // Account 1002a belongs between 1002 and 1003, so a record merely added at the end is not what
    // is tested. The customer gets no number from the test: after the three existing ones the
    // window assigns 4.
    const Fall faelle[] = {
        {1, [](StammMaske* f) { setzen(f->TDBText1[0], QStringLiteral("1002a")); setzen(f->TDBText1[1], QStringLiteral("Neu")); },
         QStringLiteral("1002a")},
        {2001, [](StammMaske* f) { setzen(f->TDBText1[13], QStringLiteral("Neumann")); }, QStringLiteral("4")},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.art);
        StammMaske* f = oeffnen(fall.art);
        // Kept for the failure text: a list that is read again after the save could fall back to
        // this record.
        const QString vorher = aktuellerSchluessel(f);
        klick(f, "Neu");
        ASSERT_TRUE(f->NeuerDatensatz);
        fall.fuellen(f);
        klick(f, "Neu");
        ASSERT_FALSE(f->Bearbeitung);
        // The new key is looked for in three places that could drift apart: the list, the current
        // record of the recordset and the key field on screen.
        EXPECT_TRUE(schluessel(f).contains(fall.schluessel)) << schluessel(f).join(u' ').toStdString();
        EXPECT_EQ(aktuellerSchluessel(f), fall.schluessel) << "not back on " << vorher.toStdString();
        EXPECT_EQ(vb::CStr(ui::GebundenerWert(f->Schluesselsteuerelement())), fall.schluessel);
    }
}

// Enter and a double click on a record of the list edit it, as the status
// line says; on an empty list nothing happens.
TEST_F(StammEingabe, EnterUndDoppelklickAendern) {
    konten(3);
    kunden();
    // Kind 5 has no records here, as the test adds accounts and customers but no cost centres; it
    // covers the empty list.
    for (const int16_t art : {int16_t(1), int16_t(2001), int16_t(5)}) {
        SCOPED_TRACE(art);
        StammMaske* f = oeffnen(art);
        f->TDBGrid1->setFocus();
        QApplication::processEvents();
        int taste = ui::vbKeyReturn;
        f->Form_KeyDown(taste, 0);
        if (art == 5) {
            EXPECT_FALSE(f->Bearbeitung) << "no cost centre to edit";
            continue;
        }
        EXPECT_EQ(taste, 0);
        EXPECT_TRUE(f->Bearbeitung) << "Enter";
        // During editing this tool ends the editing and leaves the window open, so the double
        // click starts from the same state as Enter did.
        klick(f, "Schließen");
        ASSERT_FALSE(f->Bearbeitung);
        auto* ansicht = f->TDBGrid1->findChild<QTableView*>();
        ASSERT_TRUE(ansicht && ansicht->model());
        // visualRect gives viewport coordinates, so the double click below goes to the viewport
        // and not to the table view around it.
        const QPoint zeile = ansicht->visualRect(ansicht->model()->index(0, 0)).center();
        QWidget* flaeche = ansicht->viewport();
        QTest::mouseDClick(flaeche, Qt::LeftButton, Qt::NoModifier, zeile);
        QApplication::processEvents();
        EXPECT_TRUE(f->Bearbeitung) << "double click";
        klick(f, "Schließen");
    }
}

// A VAT code typed and saved by keys in a window whose list is narrower
// than its columns: the list keeps its "Nr" column in sight, also for the
// first code of a client (the list before it was empty).
TEST_F(StammEingabe, NeuesUStKuerzelLaesstDieNrSpalteSichtbar) {
    sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart, USTProzent) VALUES ('1776', 'Umsatzsteuer', 'M', 19)"));
    for (const bool vorhanden : {false, true}) {
        SCOPED_TRACE(vorhanden ? "second code" : "first code");
        // Both passes share one database, so the code saved in the first pass has to go before the
        // second starts.
        sql(QStringLiteral("DELETE FROM UStKuerzel"));
        if (vorhanden) sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStKonto, UStProzent) VALUES (1, 1, '1776', 19)"));
        StammMaske* f = oeffnen(106);
        f->resize(620, 500);
        QApplication::processEvents();
        // The list is arranged after the resize has been handled, as its width depends on the
        // window's new size.
        f->SuchlisteAnordnen();
        QApplication::processEvents();
        QApplication::setActiveWindow(f);
        auto* ansicht = f->TDBGrid1->findChild<QTableView*>();
        ASSERT_TRUE(ansicht);
        QHeaderView* kopf = ansicht->horizontalHeader();
        // The column is looked up by name, and its index is then used for the header of the table
        // view as well.
        const int nr = f->TDBGrid1->Columns(QStringLiteral("Nr")).ColIndex();
        int breite = 0;
        // Hidden columns take no room and count as 0. If the visible ones fitted into the
        // viewport, the list could not scroll sideways and the checks at the end would prove
        // nothing.
        for (int i = 0; i < kopf->count(); ++i) breite += kopf->isSectionHidden(i) ? 0 : kopf->sectionSize(i);
        ASSERT_GT(breite, ansicht->viewport()->width()) << "the list must be narrower than its columns";
        // Column "Nr" lies at the left edge to begin with; the save must not scroll it away.
        ASSERT_EQ(ansicht->columnAt(0), nr);

        ASSERT_TRUE(QApplication::focusWidget());
        // Outside editing, F9 starts a new record; the same key saves it further down.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        QApplication::processEvents();
        ASSERT_TRUE(f->NeuerDatensatz);
        // The click goes to the inner line of the account field so that the focus gets there as it
        // does for a user with a mouse.
        QTest::mouseClick(f->KontoUSt->zeile(), Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1776"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        // Makes sure that Tab led to the number field, since the next keys go to whatever has the
        // focus.
        ASSERT_TRUE(f->TDBNumber1[8]->isAncestorOf(QApplication::focusWidget()));
        // Selects what the field already holds, so that the typed 2 replaces it instead of being
        // added to it. Both passes thus save code 2, whether or not code 1 exists.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        // Saved with the rate still focused, so its pending 7 must count as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        QApplication::processEvents();

        EXPECT_FALSE(f->Bearbeitung);
        for (const auto& m : schirm->meldungen) ADD_FAILURE() << "message: " << m.text.toStdString();
        schirm->meldungen.clear();
        // Joins both values into one text, so a single comparison covers account and rate.
        EXPECT_EQ(wert(QStringLiteral("SELECT UStKonto & '/' & UStProzent FROM UStKuerzel WHERE Nr = 2")),
                  QStringLiteral("1776/7"));
        EXPECT_FALSE(kopf->isSectionHidden(nr));
        // columnAt(0) names the column at the left edge, and a position of 0 says that it starts
        // exactly there. A list scrolled by part of a column would pass the first check but not
        // the second.
        EXPECT_EQ(ansicht->columnAt(0), nr);
        EXPECT_EQ(kopf->sectionViewportPosition(nr), 0);
        EXPECT_EQ(kopf->model()->headerData(nr, Qt::Horizontal).toString(), QStringLiteral("Nr"));
        // The picture comes from the pass that began with an empty list.
        if (!vorhanden) {
            // The toolbar lays itself out again after the save.
            QTest::qWait(100);
            const QImage bild = f->grab().toImage();
            EXPECT_TRUE(bild.save(QStringLiteral(TALDRIN_BINARY_DIR "/stammdaten_ustkuerzel.png")));
            if (!qEnvironmentVariableIsEmpty("TALDRIN_BILDER_AKTUALISIEREN"))
                bild.save(QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/stammdaten_ustkuerzel.png"));
        }
        // The window is deleted in each pass so that the next one opens on the changed table, and
        // the inherited list is emptied with it so that it keeps no pointer to the deleted window.
        delete f;
        fenster.clear();
    }
}

}  // namespace
