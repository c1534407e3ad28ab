/*
 * Drives the list window StammTabellen through its event handlers and checks what comes out: query
 * counts, marks, messages, database rows and the arguments handed to other windows. Most tests
 * insert rows, open a list by its code with oeffnen, call handlers or tools directly and read the
 * recorders anzeige and aufrufe. Answers to questions are queued before the click that asks them,
 * and code for a modal dialog is posted before the dialog opens. Locks of another workstation come
 * from a real child process. Options, m and replaceable function hooks are shared with the window,
 * so a test that changes them affects what it opens afterwards.
 */
#include <QComboBox>
#include <QDir>
#include <QTimer>

#include "ListenfensterUmgebung.h"
#include "core/Einstellungen.h"
#include "core/Zeitraum.h"
#include "framework/Sortierung.h"
#include "framework/Suche.h"
#include <QListWidget>
#include "platform/ui/Masse.h"
#include "platform/ui/Tastencode.h"
#include "posting/Belegnummernkreise.h"
#include "tests/common/Kindprozess.h"

namespace {

class Listenbedienung : public ListenfensterTest {
protected:
    // n bookings of 2024 with running numbers from 1, voucher numbers "B<n>".
    void buchungen(int n, int ab = 1) {
        // The recursive query counts from ab to ab + n - 1. Its first row does not depend on n, so
        // n must be at least 1. Dates run from 1 February and start again after 300 bookings:
        // number 299 falls on 26 November, number 300 on 1 February. The blank in "i % 300"
        // matters, since "%30" would be a place marker for arg.
        db().SqliteAusfuehren(QStringLiteral("WITH RECURSIVE z(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM z WHERE i < %2) "
                                             "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Brutto, Netto, "
                                             "Ausgangskonto, Gegenkonto, EA, Buchungstext) SELECT i, %3 + (i % 300), "
                                             "'B' || i, 1000000, 1000000, '1000', '4400', -1, 'Text' FROM z")
                                  .arg(ab)
                                  .arg(ab + n - 1)
                                  .arg(D(2024, 2, 1))
                                  .toUtf8());
    }
    QString belegnummer(int lfdNr) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Belegnummer FROM Journal WHERE LfdNr = %1").arg(lfdNr),
                                               dao::dbOpenSnapshot);
        // A missing booking gives a text no voucher number has, so the comparison fails visibly
        // instead of matching an empty number.
        return rs.Eof() ? QStringLiteral("<fehlt>") : vb::CStr(rs.Wert(0));
    }
    long historie() {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Count(*) FROM JournalHistorie"), dao::dbOpenSnapshot);
        return vb::CLng(rs.Wert(0));
    }
    // Marks the rows of the list in their order.
    static void alleMarkieren(StammTabellen* w) {
        // The clone has its own position but shares bookmarks with the list's recordset, so
        // walking through it leaves the current row of the window where it was. An empty list is
        // not expected here, as MoveFirst needs a row.
        dao::Recordset k = w->Data1->Recordset().Clone();
        for (k.MoveFirst(); !k.Eof(); k.MoveNext()) w->TDBGrid1->SelBookmarks().Add(k.Bookmark());
    }
    void klick(StammTabellen* w, const char* name) {
        // The handler is called directly, without the toolbar in between. A hidden or disabled
        // tool therefore still reaches the window, and the window's own check is what a test sees.
        // The assertion leaves only this helper; the calling test goes on.
        ui::Tool* t = tool(w, name);
        ASSERT_NE(t, nullptr) << name;
        w->ActiveBar21_ToolClick(*t);
    }
};

// --- the panel -------------------------------------------------------------

struct Panelfall {
    const char* name;
    int16_t art;
    std::function<void(StammTabellen*)> aktion;
    // The exact number of queries the action may cause, measured from after the window has opened.
    // A handler that queries twice fails just as one that does not query.
    long abfragen;
    // May be empty when the query count is the whole check.
    std::function<void(StammTabellen*)> pruefen;
};

// Runs each panel action in a newly opened list and compares the number of queries it causes, then
// the state it leaves. The three bookings give the journal lists something to show.
TEST_F(Listenbedienung, PanelRefreshesAndState) {
    buchungen(3);
    const Panelfall faelle[] = {
        {"Quartal im Von-Monat", 706, [](StammTabellen* w) { w->Combo1[0]->setCurrentIndex(14); }, 1,
         [](StammTabellen* w) {
             // The first box holds more than months: entry 14 is the third quarter. It is resolved
             // to positions 6 and 8 in the two boxes, counted from 0, which are months 7 and 9 in
             // the list, counted from 1. Setting both boxes must still cost one query.
             EXPECT_EQ(w->Combo1[0]->currentIndex(), 6);
             EXPECT_EQ(w->Combo1[1]->currentIndex(), 8);
             EXPECT_EQ(w->liste.VonMonat, 7);
             EXPECT_EQ(w->liste.BisMonat, 9);
         }},
        {"Jahr im Von-Monat", 709, [](StammTabellen* w) { w->Combo1[0]->setCurrentIndex(16); }, 1,
         [](StammTabellen* w) {
             // Entry 16 is the whole year and becomes January to December, positions 0 and 11.
             EXPECT_EQ(w->Combo1[0]->currentIndex(), 0);
             EXPECT_EQ(w->Combo1[1]->currentIndex(), 11);
         }},
        {"Bis-Monat vor dem Von-Monat", 706,
         [](StammTabellen* w) {
             // While FensterBereit is false a change in a box starts no query. This prepares the
             // first month unnoticed, so the count covers just the change made after it is set
             // back to true.
             w->liste.FensterBereit = false;
             w->Combo1[0]->setCurrentIndex(4);
             w->liste.FensterBereit = true;
             // May to March would be an empty period. The box just changed wins, and the other one
             // is pulled to position 2.
             w->Combo1[1]->setCurrentIndex(2);
         },
         1, [](StammTabellen* w) { EXPECT_EQ(w->Combo1[0]->currentIndex(), 2); }},
        {"Von-Monat nach dem Bis-Monat", 706,
         [](StammTabellen* w) {
             w->liste.FensterBereit = false;
             w->Combo1[1]->setCurrentIndex(3);
             w->liste.FensterBereit = true;
             // The same rule does not hold for the first box: June after an end of April is itself
             // taken back to position 3, the end month.
             w->Combo1[0]->setCurrentIndex(5);
         },
         1, [](StammTabellen* w) { EXPECT_EQ(w->Combo1[0]->currentIndex(), 3); }},
        {"Filter geleert", 706,
         [](StammTabellen* w) {
             // A filter set earlier must not survive a change of period; it is emptied before the
             // one query runs.
             w->liste.Filterbedingung = QStringLiteral("(Konten.KontoNr = '1000')");
             w->Combo1[0]->setCurrentIndex(1);
         },
         1, [](StammTabellen* w) { EXPECT_TRUE(w->liste.Filterbedingung.isEmpty()); }},
        {"Datum getippt", 404,
         [](StammTabellen* w) {
             // The focus handlers work as a pair. The value on entry is compared with the value on
             // exit, so the case below that leaves the date alone causes no query.
             w->VonBisDatum_GotFocus(0);
             w->VonBisDatum[0]->setValue(vb::Variant::Datum(D(2024, 3, 1)));
             w->VonBisDatum_LostFocus(0);
         },
         1,
         [](StammTabellen* w) {
             EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("<Von/Bis-Datum>"));
             EXPECT_EQ(vb::CDbl(w->VonBisDatum[0]->Value()), D(2024, 3, 1)) << "the dates stay as typed";
         }},
        {"Datum unverändert", 404,
         [](StammTabellen* w) {
             w->VonBisDatum_GotFocus(1);
             w->VonBisDatum_LostFocus(1);
         },
         0, [](StammTabellen* w) { EXPECT_EQ(w->Combo1[0]->currentIndex(), 0); }},
        {"Datum bei <Von/Bis-Datum>", 404,
         [](StammTabellen* w) {
             w->liste.FensterBereit = false;
             // Entry 17 is the free date range. With it chosen already, a typed date still has to
             // query once although the box does not change.
             w->Combo1[0]->setCurrentIndex(17);
             w->liste.FensterBereit = true;
             w->VonBisDatum_GotFocus(1);
             w->VonBisDatum[1]->setValue(vb::Variant::Datum(D(2024, 5, 1)));
             w->VonBisDatum_LostFocus(1);
         },
         1, nullptr},
        {"Entf in der Suchanfrage", 401,
         [](StammTabellen* w) {
             int taste = ui::vbKeyDelete;
             w->liste.FensterBereit = false;  // whatever it holds
             // Delete drops the chosen search template and queries again even while the window is
             // marked as not ready. The key code stays as it was, unlike the down arrow below,
             // which is set to 0 after opening the list.
             w->NrSuchvorlage_KeyDown(taste, 0);
             w->liste.FensterBereit = true;
             EXPECT_EQ(taste, int(ui::vbKeyDelete)) << "the key is passed on";
         },
         1, [](StammTabellen* w) { EXPECT_EQ(w->NrSuchvorlage->Text(), QStringLiteral("Keine Suchanfrage ausgewählt")); }},
        {"Pfeil ab ohne Suchanfrage", 401,
         [](StammTabellen* w) {
             int taste = ui::vbKeyDown;
             w->NrSuchvorlage_KeyDown(taste, 0);
             EXPECT_EQ(taste, 0);
             EXPECT_TRUE(w->NrSuchvorlage->IsOpen());
             w->NrSuchvorlage->CloseCombo();
         },
         0, nullptr},
        {"Optionen durchgetabbt", 709,
         [](StammTabellen* w) {
             // Tabbing through the options leaves the value as it was, so neither the key release
             // nor the loss of focus may query.
             w->SSDBOptSet1_GotFocus(0);
             int taste = ui::vbKeyTab;
             w->SSDBOptSet1_KeyUp(0, taste, 0);
             w->SSDBOptSet1_LostFocus(0);
         },
         0, nullptr},
        {"Option geklickt, auch die gewählte", 709,
         [](StammTabellen* w) {
             w->SSDBOptSet1_GotFocus(0);
             // A click counts as a request to refresh, so it queries even when the value stays the
             // same.
             w->SSDBOptSet1_Click(0);
         },
         1, nullptr},
        {"Option mit den Pfeiltasten", 912,
         [](StammTabellen* w) {
             w->SSDBOptSet1_GotFocus(0);
             // The arrow key has changed the value by the time it is released. Release and loss of
             // focus together must give one query, not one each.
             w->SSDBOptSet1[0]->setValue(2);
             int taste = ui::vbKeyDown;
             w->SSDBOptSet1_KeyUp(0, taste, 0);
             w->SSDBOptSet1_LostFocus(0);
         },
         1, nullptr},
        {"Ohne Nullkonten", 706, [](StammTabellen* w) { w->Mh3dCheck1[0]->setValue(1); }, 1, nullptr},
        {"2-Jahresvergleich", 709, [](StammTabellen* w) { w->Mh3dCheck1[1]->setValue(1); }, 1, nullptr},
        {"Ohne Nullkonten der Prognose", 912, [](StammTabellen* w) { w->Mh3dCheck1[0]->setValue(1); }, 1, nullptr},
        {"Belegkreislauf aktualisieren", 801, [](StammTabellen* w) { w->Mh3dCheck1[0]->setValue(1); }, 0, nullptr},
        {"Formulardruck", 3300, [](StammTabellen* w) { w->Mh3dCheck1[1]->setValue(1); }, 0, nullptr},
        {"Startnummer der Hochzählautomatik", 801,
         [](StammTabellen* w) {
             // In list 801 the start number is just input for the renumbering and causes no query,
             // while the same typing in list 802 below causes one.
             w->StartbelegNr_GotFocus();
             w->StartbelegNr->setText(QStringLiteral("X-1"));
             w->StartbelegNr_LostFocus();
         },
         0, nullptr},
        {"Startnummer der Dauerbuchungen", 802,
         [](StammTabellen* w) {
             w->StartbelegNr_GotFocus();
             w->StartbelegNr->setText(QStringLiteral("X-1"));
             w->StartbelegNr_LostFocus();
         },
         1, nullptr},
        {"Vergleichsjahre", 912, [](StammTabellen* w) { w->AnzJahre->setValue(vb::Variant(int16_t(3))); }, 1, nullptr},
        {"Liste mit einem Eintrag", 7002, [](StammTabellen* w) { w->Combo1_Click(1); }, 0, nullptr},
        {"Serien-Email", 3100, [](StammTabellen* w) { w->SerienEmail->setValue(1); }, 1,
         [](StammTabellen* w) { EXPECT_EQ(w->liste.Grundbedingung, QStringLiteral("Trim('' + Kunden.Btx) <> ''")); }},
    };
    for (const Panelfall& f : faelle) {
        SCOPED_TRACE(f.name);
        StammTabellen* w = oeffnen(f.art);
        // Opening the list runs queries of its own, so the count is taken as a difference from
        // here.
        const long vorher = w->Abfragen;
        f.aktion(w);
        EXPECT_EQ(w->Abfragen - vorher, f.abfragen);
        if (f.pruefen) f.pruefen(w);
        schliessen(w);
    }
}

TEST_F(Listenbedienung, StatusTextsAndSelectivePrint) {
    Optionen().EingabefelderHervorheben = true;
    Optionen().EingabeHervorhebungFarbe = 0x00FFFF;
    StammTabellen* w = oeffnen(404);
    // Drops the status texts from opening the window, so the four positions checked below belong
    // to the four focus calls.
    anzeige.hilfetexte.clear();
    w->Combo1_GotFocus(0);
    w->NrVonBis_GotFocus();
    w->Selektivdruck_GotFocus();
    w->NrSuchvorlage_GotFocus();
    ASSERT_EQ(anzeige.hilfetexte.size(), 4u);
    EXPECT_EQ(anzeige.hilfetexte[0], QStringLiteral("Zeitraum auswählen"));
    EXPECT_EQ(anzeige.hilfetexte[1], QStringLiteral("Von - Bis BelegNr eingeben"));
    EXPECT_EQ(anzeige.hilfetexte[2], QStringLiteral("Selektiv-Druck ein/aus"));
    EXPECT_EQ(anzeige.hilfetexte[3], QStringLiteral("Auswahl einer gespeicherten Suchanfrage, Löschen(ENTF)"));
    EXPECT_EQ(w->NrVonBis->BackColor(), ui::VbFarbe(0x00FFFF));
    w->NrVonBis_LostFocus();
    EXPECT_NE(w->NrVonBis->BackColor(), ui::VbFarbe(0x00FFFF));

    buchungen(3);
    // The window was opened on an empty journal; the bookings inserted since then appear after
    // this new query.
    w->DatenSelektieren();
    w->TDBGrid1->setAktuelleZeile(1);
    // Switching on, off and on again shows that marks do not pile up: each change leaves one mark,
    // on the current row.
    for (int wert : {1, 0, 1}) {
        w->SelektivDruck->setValue(wert);
        EXPECT_EQ(w->TDBGrid1->MultiSelect(), wert ? int(ui::dbgMultiSelectSimple) : int(ui::dbgMultiSelectNone));
        ASSERT_EQ(w->TDBGrid1->SelBookmarks().Count(), 1) << "exactly the current row";
        EXPECT_EQ(w->TDBGrid1->SelBookmarks().Item(0), w->TDBGrid1->Bookmark());
    }
    EXPECT_EQ(w->TDBGrid1->Styles().Item(QStringLiteral("Selected"))->BackColor, QColor(0, 128, 128));
}

TEST_F(Listenbedienung, ExtendedSortThroughTheDialog) {
    StammTabellen* w = oeffnen(3100);
    const long vorher = w->Abfragen;
    auto dialog = [](int knopf) {
        // The opening call blocks until the dialog closes. A timer of zero is queued first and
        // fires in the dialog's own event loop, where the dialog is the active modal widget. It
        // must be armed before each click that opens one, or the test would wait without end.
        QTimer::singleShot(0, [knopf] {
            auto* d = qobject_cast<Sortierung*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            if (knopf == 1) {
                // A confirmed sort needs at least one chosen field, so the first entry is picked
                // and moved over before the dialog is closed with button 1.
                d->List1[0]->setCurrentRow(0);
                d->Command1_Click(3);
            }
            d->Command1_Click(knopf);
        });
    };
    dialog(0);  // cancelled: nothing changes
    w->SortErweiterung_MouseUp(1, 0, 0, 0);
    EXPECT_EQ(w->Abfragen, vorher);
    EXPECT_FALSE(w->liste.ErweiterteSortierungAktiv);
    dialog(1);
    // Either mouse button opens the dialog while no extended sort is active. Once one is active,
    // the left click further down only switches it off.
    w->SortErweiterung_MouseUp(2, 0, 0, 0);
    EXPECT_EQ(w->Abfragen, vorher + 1);
    EXPECT_TRUE(w->liste.ErweiterteSortierungAktiv);
    EXPECT_FALSE(w->liste.ErweiterteSortierfolge.isEmpty());
    w->SortErweiterung_MouseUp(1, 0, 0, 0);  // a left click switches it off
    EXPECT_FALSE(w->liste.ErweiterteSortierungAktiv);
    // a heading click switches it off as well and remembers the sort before
    w->liste.ErweiterteSortierungAktiv = true;
    const QString vorherSort = w->liste.Sortierfeld;
    w->GridNeuSortSelekt_GridNeuSortieren();
    EXPECT_FALSE(w->liste.ErweiterteSortierungAktiv);
    EXPECT_EQ(w->VorherigesSortfeld, vorherSort);
    // a filter change queries with the filter flag on, which keeps the focus where the user types
    bool filterflag = false;
    // The signal arrives in the middle of the query, the one moment at which the flag can be seen
    // set; after the call it is off again.
    QObject::connect(w->Data1, &ui::Datensteuerung::recordsetGeaendert, w, [&] { filterflag = w->liste.FilterzeileAktiv; });
    w->GridNeuSortSelekt_GridNeuSelektieren();
    EXPECT_TRUE(filterflag);
    EXPECT_FALSE(w->liste.FilterzeileAktiv);
    // grouped lists keep their order
    w->liste.Sortiersperre = true;
    // No answer is armed here. With the sort lock set the click must return without a dialog,
    // since an open one would block the test.
    w->SortErweiterung_MouseUp(2, 0, 0, 0);
}

// --- the grids -------------------------------------------------------------

TEST_F(Listenbedienung, DoubleClicksPerKind) {
    buchungen(2);
    // Booking 7 lies in the previous year, so its double click has to end in a message instead of
    // a booking mask.
    db().SqliteAusfuehren(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, EA) "
                                         "VALUES (7, %1, 'X', '1000', '4400', 0)")
                              .arg(D(2023, 12, 30))
                              .toUtf8());
    StammTabellen* j = oeffnen(404);
    // The list normally starts within the booking year; the earlier start date brings the booking
    // of 30 December 2023 into it.
    j->VonBisDatum[0]->setValue(vb::Variant::Datum(D(2023, 1, 1)));
    j->DatenSelektieren();
    // This handle moves the same current row the window works with, so each FindFirst chooses the
    // booking for the next double click.
    dao::Recordset rs = j->Data1->Recordset();
    rs.FindFirst(QStringLiteral("LfdNr = 2"));
    ASSERT_FALSE(rs.NoMatch());
    j->TDBGrid1_DblClick();
    j->TDBGrid1_DblClick();
    EXPECT_EQ(aufrufe.buchungsmasken, (std::vector<int32_t>{2, 2})) << "every double click opens another mask";
    rs.FindFirst(QStringLiteral("LfdNr = 7"));
    anzeige.meldungen.clear();
    j->TDBGrid1_DblClick();
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    // The carriage return stands directly before "eingestellte", so the text reads "das", a line
    // break and then that word.
    EXPECT_EQ(anzeige.meldungen[0].text,
              QStringLiteral("Die direkte Buchungsanzeige kann nur für das \reingestellte Buchungsjahr 2024 erfolgen!"));
    EXPECT_EQ(aufrufe.buchungsmasken.size(), 2u);
    // under the direct link the running number comes from the journal's own field
    {
        // the linked journal joins rows that carry a LfdNr of their own
        ui::Datensteuerung verbunden;
        // Booking 1 is joined with booking 2, giving one row with two fields called LfdNr, 1 and
        // 2. The mask opened must get 1; taking the wrong field would give 2.
        verbunden.setRecordset(db().OpenRecordset(
            QStringLiteral("SELECT Journal.LfdNr, Journal.Belegdatum, Teil.LfdNr FROM Journal INNER JOIN Journal AS Teil "
                           "ON Teil.LfdNr = Journal.LfdNr + 1 WHERE Journal.LfdNr = 1"),
            dao::dbOpenDynaset));
        ui::Datensteuerung* eigen = j->Data1;
        // The window borrows a local data control for one double click. The pointer has to go back
        // before this block ends, because the local object is destroyed there.
        j->Data1 = &verbunden;
        m.Direktverbindung = true;
        j->TDBGrid1_DblClick();
        m.Direktverbindung = false;
        j->Data1 = eigen;
    }
    EXPECT_EQ(aufrufe.buchungsmasken.back(), 1);
    // grouped by cost centre: no single booking
    j->Combo1[1]->setCurrentIndex(1);
    j->TDBGrid1_DblClick();
    EXPECT_EQ(aufrufe.buchungsmasken.size(), 3u);

    StammTabellen* k = oeffnen(706);
    k->Data1->Recordset().FindFirst(QStringLiteral("Konten.KontoNr = '4400'"));
    k->TDBGrid1_DblClick();
    EXPECT_EQ(aufrufe.kontoblaetter, std::vector<QString>{QStringLiteral("4400")});
    // Templates, customers and the history open neither an account sheet nor a booking mask on a
    // double click, which the unchanged counts below confirm.
    for (int16_t art : {int16_t(402), int16_t(3100), int16_t(7002)}) {
        StammTabellen* w = oeffnen(art);
        w->TDBGrid1_DblClick();
        schliessen(w);
    }
    EXPECT_EQ(aufrufe.kontoblaetter.size(), 1u);
    EXPECT_EQ(aufrufe.buchungsmasken.size(), 3u);
}

TEST_F(Listenbedienung, CashReportTotal) {
    // Dates are stored as day numbers counted from 30 December 1899. Both payments get today's
    // date.
    const double heute = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    // Amounts are stored in ten-thousandths: 1000000 and 200000 make 1200000, shown as 120,00. The
    // total joins the two payment kinds 'B' and 'K' of the same day.
    db().SqliteAusfuehren(QStringLiteral("INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum, Zahlungsart, Brutto, Währung) VALUES "
                                         "(1, '1', 3, %1, 'B', 1000000, 'EUR'), (2, '2', 3, %1, 'K', 200000, 'EUR')")
                              .arg(heute)
                              .toUtf8());
    StammTabellen* w = oeffnen(3400);
    ui::GridQuelle* q = w->TDBGrid1->quelle();
    ASSERT_NE(q, nullptr);
    ASSERT_GE(q->zeilen(), 1);
    vb::Variant text;
    w->TDBGrid1_FormatText(0, text, q->lesezeichen(0));
    EXPECT_EQ(vb::CStr(text), QStringLiteral("120,00"));
    StammTabellen* k = oeffnen(3100);
    // The format handler is shared by the lists, so outside the cash report it has to leave the
    // text it is given untouched.
    vb::Variant unveraendert(QStringLiteral("x"));
    k->TDBGrid1_FormatText(0, unveraendert, k->TDBGrid1->quelle()->lesezeichen(0));
    EXPECT_EQ(vb::CStr(unveraendert), QStringLiteral("x"));
}

TEST_F(Listenbedienung, GridKeysAndNoEditing) {
    StammTabellen* w = oeffnen(3100);
    EXPECT_FALSE(w->TDBGrid1->AllowUpdate());
    EXPECT_FALSE(w->TDBGrid1->AllowAddNew());
    EXPECT_FALSE(w->TDBGrid2->AllowUpdate());
    int antwort = 1;
    // The answer is passed by reference; setting it to 0 tells the grid not to show its own error
    // message.
    w->TDBGrid1_Error(3197, antwort);
    EXPECT_EQ(antwort, 0);
    // Qt reports a focus widget for the active window, so the window is made active before the
    // focus is checked.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    w->TDBGrid1->setFocus();
    int taste = 9;
    w->TDBGrid1_KeyPress(taste);
    // Key 9 is Tab and 13 is Enter. In the list grid Enter leads back to the first box and Tab
    // does not, while in the second grid below Tab does so too.
    EXPECT_NE(QApplication::focusWidget(), w->Combo1[0]) << "Tab in the list grid does nothing";
    taste = 13;
    w->TDBGrid1_KeyPress(taste);
    EXPECT_EQ(QApplication::focusWidget(), w->Combo1[0]);
    w->TDBGrid1->setFocus();
    taste = 9;
    w->TDBGrid2_KeyPress(taste);
    EXPECT_EQ(QApplication::focusWidget(), w->Combo1[0]);
    // a key the window took on its way down is not handled again on its way up
    int rechner = 0;
    RechnerAufrufen = [&](bool) { ++rechner; };
    taste = ui::vbKeyF2;
    // F2 opens the calculator on the way down. The first release belongs to that press and is
    // swallowed, which uses up the note about it, so the second release counts as a new request
    // and the counter reaches 2.
    w->Form_KeyDown(taste, 0);
    taste = ui::vbKeyF2;
    w->TDBGrid1_KeyUp(taste, 0);
    EXPECT_EQ(rechner, 1);
    taste = ui::vbKeyF2;
    w->TDBGrid1_KeyUp(taste, 0);  // a release the window did not see
    EXPECT_EQ(rechner, 2);
    QPointer<StammTabellen> p(w);
    taste = 27;
    w->TDBGrid2_KeyUp(taste, 0);
    // Closing by Escape only schedules the deletion. Without handing out these events the pointer
    // would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
}

TEST_F(Listenbedienung, RescalingFollowsThePanelAndBringsTheRowBack) {
    // Needs more rows than the grid can show, so that the current row can be scrolled out of view
    // further down.
    buchungen(400);
    StammTabellen* w = oeffnen(404);
    w->show();
    QCoreApplication::processEvents();
    // the calendar of a date field: 1.6 times its width, 8 times its height
    w->C1Elastic2_ResizeChildren();
    ui::Datumsfeld* d = w->VonBisDatum[0];
    // The factor is applied in pixels and cut to a whole number before the conversion to twips.
    // Doing it in another order can differ through rounding.
    EXPECT_EQ(w->VonBisDatum[0]->KalenderGroesse(),
              QSize(int(ui::PixelZuTwipsX(int(1.6 * d->width()))), int(ui::PixelZuTwipsY(int(8.0 * d->height())))));
    EXPECT_EQ(d->KalenderTagSchrift().family(), w->C1Elastic1->font().family());
    EXPECT_EQ(w->NrSuchvorlage->ListWidth(), 2 * ui::PixelZuTwipsX(w->NrSuchvorlage->width()));
    // recorded column shares are applied once
    w->Spaltenanteile = {0.f, 50.f, 50.f};
    w->C1Elastic1_ResizeChildren();
    EXPECT_EQ(w->Spaltenanteile.size(), 1u);
    // A page of the navigator is what the grid shows, and at least one row even when the grid is
    // too low for any.
    EXPECT_EQ(w->SSDBData1->PageValue(), std::max(1, w->TDBGrid1->VisibleRows()));
    // a current row the resize left just out of view comes back into it
    const long zeile = w->TDBGrid1->VisibleRows() + 5;
    w->TDBGrid1->setAktuelleZeile(zeile);
    // Scrolls to the top without changing the current row. The assertion below makes sure the row
    // is really out of view, otherwise the check would prove nothing.
    w->TDBGrid1->Scroll(0, -1000);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->TDBGrid1->Row() < 0 || w->TDBGrid1->Row() >= w->TDBGrid1->VisibleRows());
    w->C1Elastic1_ResizeChildren();
    EXPECT_GE(w->TDBGrid1->Row(), 0);
    EXPECT_LT(w->TDBGrid1->Row(), w->TDBGrid1->VisibleRows());
    EXPECT_EQ(w->TDBGrid1->AktuelleZeile(), zeile);
    // the part captions of the grid area are underlined, the group headings not
    w->VSElastic1_ResizeChildren(3);
    EXPECT_TRUE(w->VSElastic1->font().underline());
    w->VSElastic1_ResizeChildren(5);
    EXPECT_FALSE(w->VSElastic1->font().underline());
}

// --- processing commands ---------------------------------------------------

TEST_F(Listenbedienung, MarkingAsksEveryTenThousand) {
    buchungen(25000);
    StammTabellen* w = oeffnen(801);
    anzeige.antworte(knopf::vbNo);
    // a click during the marking's yield is dropped
    QTimer::singleShot(0, w, [&] { klick(w, "Hochzählen"); });
    klick(w, "Markieren ein");
    // Answering No stops the marking but keeps what is marked. The row at which the question comes
    // is included, hence 10001 and not 10000.
    EXPECT_EQ(w->TDBGrid1->SelBookmarks().Count(), 10001);
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text,
              QStringLiteral("Es sind bereits 10000 Datensätze markiert. Soll weiter markiert werden?"));
    klick(w, "Markieren ein");  // marks there: all go
    EXPECT_EQ(w->TDBGrid1->SelBookmarks().Count(), 0);
    anzeige.meldungen.clear();
    // 25000 rows pass two thresholds, 10000 and 20000, so two answers are queued.
    anzeige.antworte(knopf::vbYes).antworte(knopf::vbYes);
    klick(w, "Markieren ein");
    EXPECT_EQ(w->TDBGrid1->SelBookmarks().Count(), 25000);
    ASSERT_EQ(anzeige.meldungen.size(), 2u);
    EXPECT_TRUE(anzeige.meldungen[1].text.contains(QStringLiteral("20000")));
    klick(w, "Markieren aus");
    // The second click finds nothing marked and must stay without effect; unlike "Markieren ein"
    // this tool does not toggle.
    klick(w, "Markieren aus");
    EXPECT_EQ(w->TDBGrid1->SelBookmarks().Count(), 0);
}

struct Hochzaehlfall {
    const char* start;
    int anzahl;
    std::vector<const char*> nummern;  // empty: nothing changes
    // The start number offered afterwards. It is empty when the run used up the last possible
    // number, and nullptr when the run was refused and it is not compared.
    const char* naechste;
};

// The whole series is worked out before anything is written. From 99998 two bookings fit, 99998
// and 99999; a third has no number, so none of the three is changed. Leading zeros are kept and
// may fill up, as in R-099 to R-100.
TEST_F(Listenbedienung, RenumberingWorksOutEveryNumberFirst) {
    const Hochzaehlfall faelle[] = {
        {"R-099", 3, {"R-099", "R-100", "R-101"}, "R-102"},
        {"99", 2, {"99", "100"}, "101"},
        {"99998", 3, {}, nullptr},
        {"99998", 2, {"99998", "99999"}, ""},
    };
    buchungen(3);
    for (const Hochzaehlfall& f : faelle) {
        SCOPED_TRACE(f.start);
        // The previous case may have renumbered the bookings; each case starts again from B1, B2
        // and B3.
        db().SqliteAusfuehren("UPDATE Journal SET Belegnummer = 'B' || LfdNr");
        StammTabellen* w = oeffnen(801);
        // With this box on, the run also records its last number in the voucher cycle, which is
        // compared further down.
        w->Mh3dCheck1[0]->setValue(1);
        dao::Recordset k = w->Data1->Recordset().Clone();
        int n = 0;
        for (k.MoveFirst(); !k.Eof() && n < f.anzahl; k.MoveNext(), ++n) w->TDBGrid1->SelBookmarks().Add(k.Bookmark());
        w->StartbelegNr->setText(U(f.start));
        anzeige.meldungen.clear();
        anzeige.antworte(knopf::vbYes);
        klick(w, "Hochzählen");
        // The first rows of the list are bookings 1, 2 and 3 because their dates rise with the
        // running number, so row i is booking i + 1.
        for (int i = 0; i < f.anzahl; ++i)
            EXPECT_EQ(belegnummer(i + 1), f.nummern.empty() ? QStringLiteral("B%1").arg(i + 1) : U(f.nummern[size_t(i)]));
        if (f.nummern.empty()) {
            // One message is the question, the other the refusal.
            ASSERT_EQ(anzeige.meldungen.size(), 2u);
            EXPECT_TRUE(anzeige.meldungen[1].text.contains(QStringLiteral("Es wurde keine Belegnummer geändert.")));
        } else {
            EXPECT_EQ(anzeige.meldungen.size(), 1u) << "only the question";
            EXPECT_EQ(w->StartbelegNr->Text(), U(f.naechste));
            BelegkreislaufVerwalten(false);
            // The cycle keeps the last number given, not the next one: after R-099 to R-101 it
            // holds R-101 while the field offers R-102. A negative current cycle is read as the
            // first.
            EXPECT_EQ(Belegkreislaeufe[size_t(std::max<int16_t>(0, m.AktuellerBelegkreislauf))], U(f.nummern.back()));
            // the grid shows the new numbers without a new query
            dao::Recordset r = w->Data1->Recordset().Clone();
            r.SetBookmark(w->TDBGrid1->SelBookmarks().Item(0));
            EXPECT_EQ(vb::CStr(r.Wert(QStringLiteral("Belegnummer"))), U(f.nummern[0]));
        }
        schliessen(w);
    }
    EXPECT_EQ(historie(), 0) << "GoBDProtokoll 0 keeps no copies";
}

// Four bookings meet four situations in one run: finalised, open, in a closed month, and held by
// another workstation. The last two are skipped and reported while the rest is written. A second
// run then fails halfway and must leave nothing behind.
TEST_F(Listenbedienung, RenumberingKeepsClosedHeldAndRollsBack) {
    buchungen(4);
    // booking 1 is finalised and copied; booking 3 lies in a closed month
    m.GoBDProtokoll = 1;
    db().SqliteAusfuehren(QStringLiteral("UPDATE Journal SET Festschreibungsdatum = %1 WHERE LfdNr = 1").arg(D(2024, 6, 1)).toUtf8());
    db().SqliteAusfuehren(QStringLiteral("UPDATE Journal SET Belegdatum = %1 WHERE LfdNr = 3").arg(D(2024, 1, 15)).toUtf8());
    // One entry per month, January first; the 1 closes January, where booking 3 has just been
    // moved.
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("1;0;0;0;0;0;0;0;0;0;0;0;"));
    const QString datei = daten.mandantPfad(1);
    // The lock has to come from another process to behave like a second workstation. The child
    // reports once it holds the record and then waits, so the renumbering is certain to meet the
    // lock.
    Kindprozess station([datei](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(datei);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 4"), dao::dbOpenDynaset, 0,
                                            dao::dbPessimistic);
        // With pessimistic locking the record is held from Edit until CancelUpdate.
        rs.Edit();
        k.melden("gesperrt");
        k.warten();
        rs.CancelUpdate();
        d.Close();
    });
    ASSERT_EQ(station.hoeren(), "gesperrt");
    StammTabellen* w = oeffnen(801);
    alleMarkieren(w);
    ASSERT_EQ(w->TDBGrid1->SelBookmarks().Count(), 4);
    std::vector<int> reihenfolge;
    {
        // The January date moves booking 3 to the front, so marks and running numbers no longer
        // run in step. The order is read from the marks: 3, 1, 2, 4.
        dao::Recordset r = w->Data1->Recordset().Clone();
        for (int i = 0; i < 4; ++i) {
            r.SetBookmark(w->TDBGrid1->SelBookmarks().Item(i));
            reihenfolge.push_back(vb::CLng(r.Wert(QStringLiteral("LfdNr"))));
        }
    }
    w->StartbelegNr->setText(QStringLiteral("N1"));
    anzeige.meldungen.clear();
    anzeige.antworte(knopf::vbYes);
    klick(w, "Hochzählen");
    // The lock is released after the run, not before, or booking 4 would be renumbered as well.
    station.sagen("ende");
    EXPECT_EQ(station.beenden(), 0);
    const QStringList planned = {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N4")};
    for (int i = 0; i < 4; ++i) {
        const int lfd = reihenfolge[size_t(i)];
        // A skipped booking still uses up its number. Booking 3 would have had N1, so booking 1
        // gets N2 and booking 2 gets N3; N1 and N4 remain unused.
        EXPECT_EQ(belegnummer(lfd), lfd == 3 || lfd == 4 ? QStringLiteral("B%1").arg(lfd) : planned[i]) << lfd;
    }
    ASSERT_EQ(anzeige.meldungen.size(), 2u);
    EXPECT_TRUE(anzeige.meldungen[1].text.contains(QStringLiteral("In einem abgeschlossenen Buchungsmonat: 1")));
    EXPECT_TRUE(anzeige.meldungen[1].text.contains(QStringLiteral("An einem anderen Arbeitsplatz in Bearbeitung: 1")));
    // Booking 2 was renumbered too but is not finalised, so under GoBDProtokoll 1 it adds no
    // copies.
    EXPECT_EQ(historie(), 2) << "the finalised booking: its old and its new state";
    dao::Recordset h = db().OpenRecordset(QStringLiteral("SELECT Belegnummer FROM JournalHistorie WHERE LfdNr = 1 ORDER BY LfdNrHistorie"),
                                          dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CStr(h.Wert(0)), QStringLiteral("B1"));
    schliessen(w);

    // a failing history copy at the second booking undoes the whole run
    m.GoBDProtokoll = 2;
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;0;0;0;0;0;0;0;0;0;0;0;"));
    db().SqliteAusfuehren("UPDATE Journal SET Belegnummer = 'B' || LfdNr");
    db().SqliteAusfuehren("DELETE FROM JournalHistorie");
    // The first booking's old and new state fit in; the third copy, which belongs to the second
    // booking, is refused by the database.
    db().SqliteAusfuehren("CREATE TRIGGER zweiteKopie BEFORE INSERT ON JournalHistorie "
                          "WHEN (SELECT Count(*) FROM JournalHistorie) >= 2 BEGIN SELECT RAISE(ABORT, 'voll'); END");
    StammTabellen* v = oeffnen(801);
    alleMarkieren(v);
    v->StartbelegNr->setText(QStringLiteral("N1"));
    anzeige.antworte(knopf::vbYes);
    klick(v, "Hochzählen");
    // The first booking had gone through before the failure, so finding its old number again and
    // an empty history shows that both are undone together. The start number also stays for
    // another try.
    for (int lfd = 1; lfd <= 4; ++lfd) EXPECT_EQ(belegnummer(lfd), QStringLiteral("B%1").arg(lfd));
    EXPECT_EQ(historie(), 0);
    EXPECT_EQ(v->StartbelegNr->Text(), QStringLiteral("N1"));
    db().SqliteAusfuehren("DROP TRIGGER zweiteKopie");
}

TEST_F(Listenbedienung, RenumberingMessages) {
    buchungen(2);
    StammTabellen* w = oeffnen(801);
    anzeige.meldungen.clear();
    // The checks come in a fixed order: marks first, then the start number, then the question. The
    // steps below satisfy one condition at a time.
    klick(w, "Hochzählen");
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(QStringLiteral("Es sind noch keine Buchungen zum Hochzählen markiert!")));
    EXPECT_EQ(anzeige.meldungen[0].titel, QStringLiteral("Taldrin / Hochzählautomatik"));
    alleMarkieren(w);
    // Blanks alone count as no start number.
    w->StartbelegNr->setText(QStringLiteral("   "));
    klick(w, "Hochzählen");
    EXPECT_TRUE(anzeige.meldungen.back().text.startsWith(QStringLiteral("Es ist noch keine Startbelegnummer eingegeben!")));
    w->StartbelegNr->setText(QStringLiteral("A1"));
    anzeige.antworte(knopf::vbNo);
    klick(w, "Hochzählen");
    EXPECT_EQ(anzeige.meldungen.back().text,
              QStringLiteral("Es sind momentan 2 Buchungen markiert.\r\rSollen diese Buchungen jetzt hochgezählt werden?"));
    EXPECT_EQ(belegnummer(1), QStringLiteral("B1"));
}

// Invoice 1 is free, 2 is booked and 3 is held elsewhere. One delete command over all three must
// remove the first with its lines and leave the other two complete.
TEST_F(Listenbedienung, DeletingInvoicesKeepsBookedAndHeldOnesWhole) {
    for (int nr = 1; nr <= 3; ++nr) {
        db().SqliteAusfuehren(QStringLiteral("INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum, Brutto, Verbucht) "
                                             "VALUES (%1, '%1', 3, %2, 10000, %3)")
                                  .arg(nr)
                                  .arg(D(2024, 3, nr))
                                  .arg(nr == 2 ? -1 : 0)
                                  .toUtf8());
        for (int z = 1; z <= 2; ++z)
            db().SqliteAusfuehren(QStringLiteral("INSERT INTO Vorgangszeilen (RgNr, Zeile, Text) VALUES (%1, %2, 'x')").arg(nr).arg(z).toUtf8());
    }
    const QString datei = daten.mandantPfad(1);
    Kindprozess station([datei](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(datei);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Vorgang WHERE RgNr = 3"), dao::dbOpenDynaset, 0,
                                            dao::dbPessimistic);
        rs.Edit();
        k.melden("gesperrt");
        k.warten();
        rs.CancelUpdate();
        d.Close();
    });
    ASSERT_EQ(station.hoeren(), "gesperrt");
    StammTabellen* w = oeffnen(3300);
    ASSERT_EQ(zeilen(w), 3);
    w->SelektivDruck->setValue(1);
    // Switching the selection on has already marked the current row. Clearing first keeps that
    // invoice from being marked twice.
    w->TDBGrid1->SelBookmarks().Clear();
    alleMarkieren(w);
    anzeige.meldungen.clear();
    anzeige.antworte(knopf::vbYes);
    klick(w, "Löschen");
    station.sagen("ende");
    EXPECT_EQ(station.beenden(), 0);
    // The question and one report about what was left out.
    ASSERT_EQ(anzeige.meldungen.size(), 2u);
    EXPECT_TRUE(anzeige.meldungen[0].knoepfe & knopf::vbDefaultButton2) << "No is the default";
    EXPECT_TRUE(anzeige.meldungen[1].text.contains(QStringLiteral("Bereits verbucht: 1")));
    auto anzahl = [&](const char* sql) {
        dao::Recordset rs = db().OpenRecordset(U(sql), dao::dbOpenSnapshot);
        return vb::CLng(rs.Wert(0));
    };
    EXPECT_EQ(anzahl("SELECT Count(*) FROM Vorgang WHERE RgNr = 1"), 0);
    EXPECT_EQ(anzahl("SELECT Count(*) FROM Vorgangszeilen WHERE RgNr = 1"), 0);
    EXPECT_EQ(anzahl("SELECT Count(*) FROM Vorgang WHERE RgNr IN (2, 3)"), 2);
    // Two invoices with two lines each. The lock lies on the invoice record, so lines deleted
    // before the lock was noticed would show here.
    EXPECT_EQ(anzahl("SELECT Count(*) FROM Vorgangszeilen WHERE RgNr IN (2, 3)"), 4) << "no invoice without its lines";
    EXPECT_EQ(zeilen(w), 2) << "the list is queried again";

    // the delete lock of the options stops it before any question
    Optionen().LöschsperreStammdaten = true;
    alleMarkieren(w);
    anzeige.meldungen.clear();
    // No answer is queued, because the lock has to stop the command before it asks. The two
    // remaining invoices stay.
    klick(w, "Löschen");
    EXPECT_EQ(zeilen(w), 2);
    Optionen().LöschsperreStammdaten = false;
}

TEST_F(Listenbedienung, YearToolsAndMarkingOfTheStandingBookings) {
    StammTabellen* w = oeffnen(706);
    klick(w, "Jahr + 1");
    EXPECT_EQ(w->liste.Listenjahr, 2025);
    EXPECT_EQ(w->Caption(), QStringLiteral("Summen- u. Saldenliste 2025"));
    klick(w, "Jahr - 1");
    EXPECT_EQ(w->liste.Listenjahr, 2024);
    // The tools move the year of this list; the booking year of the program stays the same.
    EXPECT_EQ(m.AktuellesBuchungsjahr, 2024);

    db().SqliteAusfuehren("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Ausgangskonto, Gegenkonto, Brutto, Netto, "
                          "EA, Dauerbuchung) VALUES (1, 'Miete', '1000', '6000', 400000, 400000, 0, -1)");
    // One template due in three months gives three rows in the evaluation grid.
    for (int monat : {1, 2, 3})
        db().SqliteAusfuehren(QStringLiteral("INSERT INTO Dauerbuchungen (VorlagenNr, Monat, Tag, Status) VALUES (1, %1, 1, 0)")
                                  .arg(monat)
                                  .toUtf8());
    StammTabellen* d = oeffnen(802);
    ASSERT_EQ(d->Auswertung->Tabelle()->UpperBound(1), 3);
    anzeige.meldungen.clear();
    klick(d, "Markieren ein");
    // This list marks rows in the second grid, where the same command toggles and, for so few
    // rows, asks nothing.
    EXPECT_EQ(d->TDBGrid2->SelBookmarks().Count(), 3);
    EXPECT_TRUE(anzeige.meldungen.empty()) << "no question";
    klick(d, "Markieren ein");
    EXPECT_EQ(d->TDBGrid2->SelBookmarks().Count(), 0) << "marks there: they go";

    // Escape does nothing while the close tool is hidden
    QPointer<StammTabellen> p(d);
    tool(d, "Schließen")->setVisible(false);
    int taste = ui::vbKeyEscape;
    d->Form_KeyDown(taste, 0);
    // A close already scheduled would be carried out here, so the pointer still being set means
    // that none was.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(p.isNull());
}

// --- output commands -------------------------------------------------------

TEST_F(Listenbedienung, OutputToolsHandTheirArguments) {
    // Each output tool is replaced by a recorder, and the test compares what the window hands
    // over. Lists with a query export their SQL, the budget exports the rows of its evaluation
    // grid.
    StammTabellen* konten = oeffnen(401);
    klick(konten, "Export");
    ASSERT_EQ(aufrufe.exporte.size(), 1u);
    EXPECT_FALSE(aufrufe.exporte[0].grid);
    EXPECT_EQ(aufrufe.exporte[0].sql, konten->liste.Gesamtabfrage);
    EXPECT_TRUE(aufrufe.exporte[0].daten);
    EXPECT_EQ(aufrufe.exporte[0].liste, konten->TDBGrid1) << "the list's grid gives the number forms";
    StammTabellen* budget = oeffnen(709);
    klick(budget, "Export");
    EXPECT_TRUE(aufrufe.exporte.back().grid) << "the evaluation's rows";

    StammTabellen* susa = oeffnen(706);
    susa->Data1->Recordset().FindFirst(QStringLiteral("Konten.KontoNr = '6000'"));
    klick(susa, "Kontoblatt");
    klick(susa, "Kontoblatt");
    EXPECT_EQ(aufrufe.kontoblaetter, (std::vector<QString>{QStringLiteral("6000"), QStringLiteral("6000")}));
    // The budget has its rows in the second grid, so the account is taken from the current row
    // there.
    budget->TDBGrid2->setAktuelleZeile(0);
    klick(budget, "Kontoblatt");
    EXPECT_FALSE(aufrufe.kontoblaetter.back().isEmpty());

    // a hidden or disabled tool does nothing, also when a double click sends it
    tool(susa, "Kontoblatt")->setVisible(false);
    susa->TDBGrid1_DblClick();
    tool(susa, "Kontoblatt")->setVisible(true);
    tool(susa, "Kontoblatt")->setEnabled(false);
    klick(susa, "Kontoblatt");
    // Two sheets for 6000 and one from the budget; the double click on the hidden tool and the
    // click on the disabled one add nothing.
    EXPECT_EQ(aufrufe.kontoblaetter.size(), 3u);

    // Customer 5 keeps no address, so the serial mail list shows two of the three customers.
    db().SqliteAusfuehren("UPDATE Kunden SET Btx = 'k' || Nr || '@example.org' WHERE Nr <> 5");
    StammTabellen* kunden = oeffnen(3100);
    klick(kunden, "EMail");
    ASSERT_EQ(aufrufe.emails.size(), 1u);
    EXPECT_EQ(aufrufe.emails[0].adresse, QStringLiteral("k3@example.org"));
    EXPECT_EQ(aufrufe.emails[0].kontext, 3100);
    EXPECT_EQ(aufrufe.emails[0].lesezeichen.size(), 1u);
    EXPECT_FALSE(aufrufe.emails[0].serie);
    kunden->SelektivDruck->setValue(1);
    kunden->SerienEmail->setValue(1);
    ASSERT_EQ(zeilen(kunden), 2) << "only customers with an address";
    alleMarkieren(kunden);
    klick(kunden, "EMail");
    ASSERT_EQ(aufrufe.emails.size(), 2u);
    // Entry 0 stays empty and the marks start at 1, so two marked customers give three entries. A
    // single mail passes one entry.
    EXPECT_EQ(aufrufe.emails[1].lesezeichen.size(), 3u);
    EXPECT_TRUE(aufrufe.emails[1].lesezeichen[0].isEmpty());
    EXPECT_EQ(aufrufe.emails[1].lesezeichen[1], kunden->TDBGrid1->SelBookmarks().Item(0));
    EXPECT_TRUE(aufrufe.emails[1].selektiv && aufrufe.emails[1].serie);

    StammTabellen* journal = oeffnen(404);
    EXPECT_FALSE(tool(journal, "Belegdruck")->Enabled()) << "no booking";
    buchungen(2);
    journal->DatenSelektieren();
    ASSERT_TRUE(tool(journal, "Belegdruck")->Enabled());
    klick(journal, "Belegdruck");
    EXPECT_EQ(aufrufe.belegdrucke, 1);
    // Without this hook there is no voucher print to call. The tool is switched off at the next
    // query, not at the moment the hook goes.
    BuchungsbelegDruckenAufrufen = nullptr;
    journal->DatenSelektieren();
    EXPECT_FALSE(tool(journal, "Belegdruck")->Enabled()) << "no voucher print there";
    // a tool whose window is not there stays off
    DateiExportZeigen = nullptr;
    konten->DatenSelektieren();
    EXPECT_FALSE(tool(konten, "Export")->Enabled());
    EXPECT_TRUE(tool(konten, "DruckenTabelle")->Enabled());
}

// The search dialog answering from the test: a condition, or cancelled.
struct Testsuche : Suchdialog {
    QString bedingung;
    bool abbruch = false;
    // Where to report the table searched. The dialog object belongs to the window and is gone
    // after the search, so the result has to live in the test.
    QString* tabelle = nullptr;
    void SuchInit(int16_t, int16_t, int16_t, const vb::Variant&, const QString&, const QFont&, bool,
                  dao::Recordset& rs) override {
        if (tabelle) *tabelle = rs.Fields(0).SourceTable();
    }
    void ZeigenModal() override {}
    // -2 reports a cancelled search; 2 an accepted one whose condition comes from suchsql.
    int16_t SuchArt() const override { return abbruch ? int16_t(-2) : int16_t(2); }
    vb::Variant Suchwert() const override { return vb::Variant(QString()); }
    int16_t Suchunterart() const override { return 0; }
    QString suchsql() const override { return bedingung; }
    int16_t SuchVolltextForm() const override { return 0; }
};

TEST_F(Listenbedienung, SearchQueriesOnlyWhenTheConditionChanged) {
    QString bedingung = QStringLiteral("Konten.[KontoNr] = '1000'"), tabelle;
    bool abbruch = false;
    // The window creates a new dialog per search. The locals are captured by reference, so
    // changing them between clicks changes what the next dialog answers.
    SuchdialogErzeugen = [&]() -> std::unique_ptr<Suchdialog> {
        auto d = std::make_unique<Testsuche>();
        d->bedingung = bedingung;
        d->abbruch = abbruch;
        d->tabelle = &tabelle;
        return d;
    };
    StammTabellen* w = oeffnen(401);
    anzeige.hilfetexte.clear();
    long vorher = w->Abfragen;
    klick(w, "Suchen");
    EXPECT_EQ(w->Abfragen, vorher + 1);
    EXPECT_EQ(zeilen(w), 1);
    EXPECT_NE(std::find(anzeige.hilfetexte.begin(), anzeige.hilfetexte.end(), QStringLiteral("Es wird gesucht...")),
              anzeige.hilfetexte.end());
    anzeige.hilfetexte.clear();
    abbruch = true;
    klick(w, "Suchen");
    EXPECT_EQ(w->Abfragen, vorher + 1) << "cancelled: nothing re-queried";
    abbruch = false;
    // An accepted empty condition is not a cancel: it removes the filter, and the three accounts
    // come back.
    bedingung.clear();
    klick(w, "Suchen");
    EXPECT_EQ(zeilen(w), 3) << "the condition removed";
    // the budget searches over the accounts table
    StammTabellen* b = oeffnen(709);
    // The budget has no base query of its own, so the recordset handed to the dialog has to come
    // from the accounts table.
    klick(b, "Suchen");
    EXPECT_EQ(tabelle, QStringLiteral("Konten"));
    // The hook would otherwise outlive the locals it refers to.
    SuchdialogErzeugen = nullptr;
}

// --- picture ----------------------------------------------------------------

TEST_F(Listenbedienung, PictureOfThePanelAtTwoSizes) {
    // Pictures are written when this variable names a directory; without it the test checks
    // positions alone.
    const QByteArray ziel = qgetenv("TALDRIN_BILDSCHIRMFOTO_LISTEN");
    for (const QSize groesse : {QSize(1200, 700), QSize(820, 520)}) {
        SCOPED_TRACE(groesse.width());
        StammTabellen* w = oeffnen(3300);
        w->resize(groesse);
        w->show();
        // Resizing posts further layout events, so one pass is not enough for the positions to
        // settle.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        const QImage bild = w->grab().toImage();
        ASSERT_FALSE(bild.isNull());
        // every panel control shown lies within the window, the grid below the panel
        for (QWidget* c : std::initializer_list<QWidget*>{w->Combo1[0], w->Combo1[1], w->NrVonBis, w->VonBisDatum[1],
                                                           w->SelektivDruck}) {
            const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            // Compares the centre, so a control may stick out a little at the edge. Its lower edge
            // must still lie above the grid.
            EXPECT_TRUE(w->rect().contains(r.center()));
            EXPECT_LT(r.bottom(), w->TDBGrid1->mapTo(w, QPoint(0, 0)).y());
        }
        // the navigator stands below the grid
        EXPECT_GE(w->SSDBData1->mapTo(w, QPoint(0, 0)).y(), w->TDBGrid1->mapTo(w, QPoint(0, w->TDBGrid1->height())).y() - 1);
        if (!ziel.isEmpty())
            bild.save(QDir(QString::fromLocal8Bit(ziel)).filePath(QStringLiteral("liste3300_%1.png").arg(groesse.width())));
        schliessen(w);
    }
}

}  // namespace

namespace {

// The standing bookings' panel: the reset button's caption on one line and
// the voucher-cycle check box not cut, at the window's usual sizes.
TEST_F(Listenbedienung, StandingBookingsPanelGivesItsControlsRoom) {
    // one window through the sizes: the panel rescales what it placed before
    StammTabellen* w = oeffnen(802);
    w->show();
    for (const QSize groesse : {QSize(1000, 600), QSize(1400, 800), QSize(1100, 650), QSize(980, 560), QSize(880, 520)}) {
        SCOPED_TRACE(groesse.width());
        // held at the size, as the work area holds a window smaller than it would like
        w->setFixedSize(groesse);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QWidget* knopf = w->Command1;
        ASSERT_TRUE(knopf->isVisible());
        const QFontMetrics fm(knopf->font());
        const QString text = QStringLiteral("Gebucht-Status zurücksetzen");
        // The 8 pixels leave room for the button's frame beside the text.
        EXPECT_LE(fm.horizontalAdvance(text) + 8, knopf->width()) << "the caption would wrap";
        EXPECT_GE(knopf->height(), fm.height() + 4);
        ui::Kontrollkaestchen* k = w->Mh3dCheck1[0];
        ASSERT_TRUE(k->isVisible());
        EXPECT_EQ(k->text(), QStringLiteral("Belegkreislauf aktualisieren"));
        // sizeHint is the room box and caption need together; a smaller control would cut the
        // text.
        EXPECT_LE(k->sizeHint().width(), k->width()) << "the check box is cut";
        EXPECT_LE(k->sizeHint().height(), k->height());
        // both lie wholly within the panel
        for (QWidget* c : {knopf, static_cast<QWidget*>(k)}) {
            const QRect r(c->mapTo(w->C1Elastic2, QPoint(0, 0)), c->size());
            // Unlike the picture test above, the whole rectangle has to fit, measured in the
            // panel's own coordinates.
            EXPECT_TRUE(w->C1Elastic2->rect().contains(r)) << c->objectName().toStdString();
        }
        const QByteArray ziel = qgetenv("TALDRIN_BILDSCHIRMFOTO_LISTEN");
        if (!ziel.isEmpty())
            w->grab().toImage().save(
                QDir(QString::fromLocal8Bit(ziel)).filePath(QStringLiteral("liste802_%1.png").arg(groesse.width())));
    }
    schliessen(w);
}

}  // namespace
