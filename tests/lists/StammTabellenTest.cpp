/*
 * Drives real list windows of many kinds through their own handlers and checks what a user would
 * see: captions, tools, panels, row counts, messages and footers. Most tests open a window by its
 * kind number, change a panel control or a field of liste, call DatenSelektieren and read the
 * result. That call matters, since a control set by code is taken into the list only by a new
 * selection. Settings are written when a window closes and read when the next one of that kind
 * opens, so the order of opening and closing is part of some tests.
 */
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QSet>

#include "ListenfensterUmgebung.h"
#include "reports/GrafikAufruf.h"
#include "core/Einstellungen.h"
#include "framework/GridAllgemein.h"
#include "framework/Hauptfensterdienste.h"
#include "lists/StammTabellen.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Tastencode.h"

namespace {

// What one kind of window has to look like right after opening. tools must be found and ohne must
// be missing altogether, not just disabled. A titel of nullptr leaves the caption unchecked.
// arraygrid tells which of the two grids is shown: TDBGrid2 for evaluations held in a table,
// TDBGrid1 for lists bound to a recordset.
struct Fensterfall {
    int16_t art;
    const char* titel;
    int hilfe;
    std::vector<const char*> tools;
    std::vector<const char*> ohne;
    const char* combo0erster;  // nullptr: hidden
    int combo0Anzahl;
    int combo1Anzahl;          // -1: hidden
    bool arraygrid;
};

TEST_F(ListenfensterTest, EveryKindOffscreen) {
    const Fensterfall faelle[] = {
        {401, "Konten-Liste", 285, {"Drucken", "Suchen", "Export", "Kontoblatt", "Schließen"}, {"Grafik", "Jahr + 1"}, "Alle", 7, -1, false},
        {402, "Vorlagen-Liste", 290, {"Drucken", "Export"}, {"Kontoblatt"}, "Alle", 4, 4, false},
        {404, "Journal-Liste", 215, {"Belegdruck", "DruckenTabelle"}, {"Hochzählen"}, "Jahr 2024", 18, 7, false},
        {706, "Summen- u. Saldenliste 2024", 235, {"Jahr - 1", "Jahr + 1", "Kontoblatt"}, {"Grafik"}, "Januar", 17, 12, false},
        {709, "Budgetauswertung Jahr 2024", 245, {"Grafik", "Jahr + 1"}, {"Belegdruck"}, "Januar", 17, 12, true},
        {801, "Hochzählautomatik", 135, {"Hochzählen", "Markieren ein"}, {"Drucken", "Export"}, "Jahr 2024", 18, -1, false},
        {802, "Dauerbuchungen 2024", 120, {"Buchen", "Markieren aus", "Drucken"}, {"Suchen", "Export"}, "Jahr 2024", 18, -1, true},
        {911, "Sammelbeleg Jahr 2024", 220, {"Jahr + 1", "Export"}, {"Grafik"}, "Jahr 2024", 17, -1, false},
        {912, nullptr, 250, {"Grafik", "Kontoblatt"}, {"Löschen"}, "Januar", 17, 12, true},
        {3100, "Kunden-Liste", 2130, {"EMail", "Export"}, {"Grafik"}, "Alle", 5, -1, false},
        {3200, "Artikel-Liste", 2120, {"Export"}, {"EMail"}, "Alle", 7, -1, false},
        {3300, "Rechnungs-Liste", 2140, {"Löschen", "Export"}, {"Grafik"}, "Jahr 2024", 18, 3, false},
        {3400, "Kassenbericht", 2150, {"Grafik", "Export"}, {"Löschen"}, "Jahr 2024", 18, 6, false},
        {7002, "Buchungshistorie 2024", 222, {"Jahr - 1", "Export"}, {"Grafik"}, "Änderungshistorie", 2, -1, false},
    };
    for (const Fensterfall& f : faelle) {
        SCOPED_TRACE(f.art);
        StammTabellen* w = oeffnen(f.art);
        if (f.titel) EXPECT_EQ(w->Caption(), U(f.titel));
        EXPECT_EQ(w->HelpContextID, f.hilfe);
        ASSERT_NE(w->Werkzeugband, nullptr);
        for (const char* t : f.tools) EXPECT_NE(tool(w, t), nullptr) << t;
        for (const char* t : f.ohne) EXPECT_EQ(tool(w, t), nullptr) << t;
        ASSERT_NE(tool(w, "Schließen"), nullptr);
        EXPECT_TRUE(tool(w, "Schließen")->Enabled());
        EXPECT_EQ(w->Combo1[0]->count(), f.combo0Anzahl);
        EXPECT_EQ(w->Combo1[0]->itemText(0), U(f.combo0erster));
        // A count of -1 stands for a hidden second box; its entries are then not counted at all.
        EXPECT_EQ(w->Combo1[1]->isHidden(), f.combo1Anzahl < 0);
        if (f.combo1Anzahl >= 0) EXPECT_EQ(w->Combo1[1]->count(), f.combo1Anzahl);
        EXPECT_EQ(w->TDBGrid2->isHidden(), !f.arraygrid);
        EXPECT_EQ(w->TDBGrid1->isHidden(), f.arraygrid);
        // every shown panel control shows its caption
        for (QWidget* c : std::initializer_list<QWidget*>{w->Combo1[0], w->NrVonBis}) {
            // A hidden control owes no caption, so only the visible ones are looked at.
            if (c->isHidden()) continue;
            QLabel* l = w->BeschriftungVon(c);
            ASSERT_NE(l, nullptr);
            EXPECT_FALSE(l->text().isEmpty());
        }
        // Closed within the loop, so that each kind opens without the window of the previous kind
        // still standing beside it.
        schliessen(w);
    }
}

TEST_F(ListenfensterTest, PanelsOfTheKinds) {
    StammTabellen* konten = oeffnen(401);
    EXPECT_EQ(ui::Tag(konten->Combo1[0]), QStringLiteral("\\2&Kontoart"));
    EXPECT_EQ(zeilen(konten), 3);
    EXPECT_TRUE(tool(konten, "Export")->Enabled());
    // The fixture has one account each of the kinds B, E and A, so this entry leaves only 4400 and
    // the next one nothing.
    konten->Combo1[0]->setCurrentIndex(3);  // Erlös
    konten->DatenSelektieren();
    EXPECT_EQ(zeilen(konten), 1);
    konten->Combo1[0]->setCurrentIndex(4);  // Vorsteuer: none
    konten->DatenSelektieren();
    EXPECT_EQ(zeilen(konten), 0);
    // An empty list turns off the tools that need rows, while searching and closing stay possible.
    EXPECT_FALSE(tool(konten, "Export")->Enabled());
    EXPECT_TRUE(tool(konten, "Suchen")->Enabled());
    EXPECT_TRUE(tool(konten, "Schließen")->Enabled());

    StammTabellen* journal = oeffnen(404);
    EXPECT_EQ(ui::Tag(journal->NrVonBis), QStringLiteral("\\2&Von - Bis BelegNr"));
    EXPECT_FALSE(journal->VonBisDatum[0]->isHidden());
    EXPECT_EQ(journal->Combo1[1]->itemText(0), QStringLiteral("(Ohne)"));
    journal->Combo1[1]->setCurrentIndex(2);
    // Grouping changes the columns, so their rebuilding has to be asked for before the selection
    // runs. The way back to the plain list needs the same flag again.
    journal->liste.SpaltenNeuAufbau = true;
    journal->DatenSelektieren();
    EXPECT_EQ(journal->liste.Listenname, QStringLiteral("Journal-Gruppierung2"));
    // The range field follows the grouping: its label changes from the voucher number to the cost
    // centre.
    EXPECT_EQ(ui::Tag(journal->NrVonBis), QStringLiteral("\\2&Von - Bis Kostenstelle"));
    EXPECT_FALSE(tool(journal, "Suchen")->Enabled());
    journal->Combo1[1]->setCurrentIndex(0);
    journal->liste.SpaltenNeuAufbau = true;
    journal->DatenSelektieren();
    EXPECT_EQ(journal->liste.Listenname, QStringLiteral("Journal-Liste"));
    EXPECT_TRUE(tool(journal, "Suchen")->Enabled());

    StammTabellen* kunden = oeffnen(3100);
    EXPECT_FALSE(kunden->SerienEmail->isHidden());
    EXPECT_TRUE(kunden->liste.Symbolleistendatei.endsWith(QStringLiteral("V12.cb2")));
    EXPECT_EQ(zeilen(kunden), 3);
    EXPECT_FALSE(kunden->TDBGrid1->Columns().Count() == 0);

    StammTabellen* budget = oeffnen(709);
    ASSERT_EQ(budget->Mh3dCheck1.size(), 2u);
    EXPECT_EQ(budget->Mh3dCheck1[1]->text(), QStringLiteral("2-Jahresvergleich"));
    // The tag ends in the kind number, which keeps this setting apart from that of other kinds.
    EXPECT_EQ(budget->Mh3dCheck1[1]->tag(), QStringLiteral("|BudgetJahresgleich709"));
    EXPECT_FALSE(budget->SSDBOptSet1[0]->isHidden());
    EXPECT_TRUE(budget->SSDBData1->isHidden());

    StammTabellen* dauer = oeffnen(802);
    EXPECT_FALSE(dauer->Command1->isHidden());
    EXPECT_TRUE(dauer->NrSuchvorlage->isHidden());
    EXPECT_FALSE(dauer->StartbelegNr->isHidden());
}

TEST_F(ListenfensterTest, TheEvaluationsThroughTheWindow) {
    // the chart tool is there once the value chart window is
    GrafikfensterOeffnen = [](const ui::TabellenArray&, const QString&, bool, const QString&, const QString&) {};
    // The tool gets its state while the window opens, so the callback must be set before this line
    // and may be cleared right after it.
    StammTabellen* budget = oeffnen(709);
    GrafikfensterOeffnen = nullptr;
    ASSERT_NE(budget->Auswertung->Tabelle(), nullptr);
    EXPECT_GE(budget->Auswertung->Tabelle()->UpperBound(1), 2);
    EXPECT_TRUE(tool(budget, "Grafik")->Enabled());
    StammTabellen* prognose = oeffnen(912);
    EXPECT_GE(prognose->Auswertung->Tabelle()->UpperBound(1), 1);
    EXPECT_EQ(prognose->AnzJahre->Value().istNull(), false);
    StammTabellen* dauer = oeffnen(802);
    ASSERT_NE(dauer->Auswertung->Tabelle(), nullptr);
    // An evaluation without due bookings still has a table; its upper bound is 0 because only the
    // heading row is left.
    EXPECT_EQ(dauer->Auswertung->Tabelle()->UpperBound(1), 0);
    EXPECT_FALSE(tool(dauer, "Buchen")->Enabled()) << "no due booking, nothing to post";
}

TEST_F(ListenfensterTest, StoredStatesRoundTrip) {
    StammTabellen* a = oeffnen(706);
    // Opened before the first window is closed, so it does not see what that one stores. It keeps
    // the defaults, which is why its closing overwrites the settings below.
    StammTabellen* b = oeffnen(706);
    a->Mh3dCheck1[0]->setValue(1);
    a->Combo1[0]->setCurrentIndex(1);
    a->Combo1[1]->setCurrentIndex(5);
    a->DatenSelektieren();
    schliessen(a);
    EXPECT_EQ(EinstellungLesen(QStringLiteral("KontenauswertungNullkonten706")), QStringLiteral("1"));
    // The two boxes are stored counted from 1: the indexes 1 and 5 become "2,6".
    EXPECT_EQ(EinstellungLesen(QStringLiteral("KontenAuswertung706")), QStringLiteral("2,6"));
    // the window closed last wins
    schliessen(b);
    EXPECT_EQ(EinstellungLesen(QStringLiteral("KontenauswertungNullkonten706")), QStringLiteral("0"));
    // January to December, the untouched indexes 0 and 11.
    EXPECT_EQ(EinstellungLesen(QStringLiteral("KontenAuswertung706")), QStringLiteral("1,12"));

    EinstellungSchreiben(QStringLiteral("KontenauswertungNullkonten706"), QStringLiteral("1"));
    // 14 is index 13. The indexes 0 to 11 are the months and 12 the first quarter, so 13 is the
    // second. On opening it is resolved into its first and last month, April and June, and the
    // stored 12 has no effect.
    EinstellungSchreiben(QStringLiteral("KontenAuswertung706"), QStringLiteral("14,12"));  // second quarter
    StammTabellen* c = oeffnen(706);
    EXPECT_EQ(c->Mh3dCheck1[0]->Value(), 1);
    EXPECT_EQ(c->Combo1[0]->currentText(), QStringLiteral("April"));
    EXPECT_EQ(c->Combo1[1]->currentText(), QStringLiteral("Juni"));
    EXPECT_EQ(c->liste.VonMonat, 4);
    // a hidden check box keeps its stored value
    c->Mh3dCheck1[0]->setValue(0);
    c->Mh3dCheck1[0]->hide();
    // The box now holds 0 but is hidden, so closing must leave the stored "1" alone.
    schliessen(c);
    EXPECT_EQ(EinstellungLesen(QStringLiteral("KontenauswertungNullkonten706")), QStringLiteral("1"));

    // No number at all, numbers below the first entry, and a first value past the quarters. For
    // each of them the window has to fall back to the whole year.
    for (const char* kaputt : {"abc", "0,0", "17,3"}) {
        EinstellungSchreiben(QStringLiteral("KontenAuswertung706"), U(kaputt));
        StammTabellen* d = oeffnen(706);
        EXPECT_EQ(d->Combo1[0]->currentIndex(), 0) << kaputt;
        EXPECT_EQ(d->Combo1[1]->currentIndex(), 11) << kaputt;
        // The statement has to reach December too, so the fallback is in the query and not just in
        // the boxes.
        EXPECT_TRUE(d->liste.Gesamtabfrage.contains(QStringLiteral("Monat12Soll"))) << kaputt;
        schliessen(d);
    }
}

TEST_F(ListenfensterTest, CollectiveVoucherKeepsItsFourthQuarter) {
    StammTabellen* s = oeffnen(911);
    EXPECT_EQ(s->Combo1[0]->itemText(16), QStringLiteral("4. Quartal 2024"));
    s->Combo1[0]->setCurrentIndex(16);
    s->DatenSelektieren();
    schliessen(s);
    // Here entry 0 is the whole year, so the index is stored as it is: 1 to 12 are the months and
    // 13 to 16 the quarters. The second box is hidden in this kind, and the same value is written
    // twice.
    EXPECT_EQ(EinstellungLesen(QStringLiteral("KontenAuswertung911")), QStringLiteral("16,16"));
    StammTabellen* t = oeffnen(911);
    EXPECT_EQ(t->Combo1[0]->currentIndex(), 16);
    vb::Variant von, bis;
    t->PeriodeMonate(von, bis);
    EXPECT_EQ(vb::CDbl(von), D(2024, 10, 1));
    // The end is the last day of the quarter itself, not the first day after it.
    EXPECT_EQ(vb::CDbl(bis), D(2024, 12, 31));
}

TEST_F(ListenfensterTest, AFailingStatementShowsAnEmptyListWithItsToolsOff) {
    StammTabellen* k = oeffnen(3100);
    ASSERT_EQ(zeilen(k), 3);
    anzeige.meldungen.clear();
    // Calls a function the database does not know, so the statement itself fails rather than
    // finding nothing.
    k->liste.Grundbedingung = QStringLiteral("(Gibtsnicht(Nr) = 1)");
    k->DatenSelektieren();
    EXPECT_EQ(meldungenMit("Fehler beim Ermitteln der Daten!"), 1);
    EXPECT_TRUE(k->LeeresErgebnis());
    EXPECT_EQ(zeilen(k), 0) << "never the old rows under the new caption";
    EXPECT_FALSE(tool(k, "Export")->Enabled());
    EXPECT_FALSE(tool(k, "Drucken")->Enabled());

    // a range that is no number for a numeric key: a message and nothing listed
    k->liste.Grundbedingung.clear();
    // The condition from above had to be emptied first, or the statement would still fail for the
    // old reason and this message could not be told from that one.
    k->NrVonBis->setText(QStringLiteral("5 OR 1=1"));
    anzeige.meldungen.clear();
    k->DatenSelektieren();
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.contains(QStringLiteral("Bitte korrigieren Sie die Eingabe!")));
    EXPECT_EQ(zeilen(k), 0);
    EXPECT_FALSE(tool(k, "Export")->Enabled());
    // An open range, from 5 upwards, finds the customers 5 and 7. It also shows that the tools
    // come back once a selection succeeds.
    k->NrVonBis->setText(QStringLiteral("5-"));
    k->DatenSelektieren();
    EXPECT_EQ(zeilen(k), 2);
    EXPECT_TRUE(tool(k, "Export")->Enabled());
}

TEST_F(ListenfensterTest, RefusedSavedSearchIsReportedOnceAndDeselected) {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("Filtervorlagen"), dao::dbOpenTable);
    // The first text closes a bracket before it opens one, so it is no complete condition by
    // itself. The second is a plain condition for comparison. Each text also serves as the
    // search's name, by which it is picked below.
    for (const char* sql : {"1=1) OR (1=1", "Nr = 5"}) {
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("Suchname"), vb::Variant(U(sql)));
        rs.SetzeWert(QStringLiteral("SQLBefehl"), vb::Variant(U(sql)));
        rs.SetzeWert(QStringLiteral("Tabelle"), vb::Variant(QStringLiteral("Kunden")));
        rs.Update();
    }
    StammTabellen* k = oeffnen(3100);
    EXPECT_EQ(k->NrSuchvorlage->Text(), QStringLiteral("Keine Suchanfrage ausgewählt"));
    anzeige.meldungen.clear();
    k->NrSuchvorlage->setBoundText(QStringLiteral("1=1) OR (1=1"));
    // Makes sure the search really was selected; otherwise the empty BoundText further down would
    // prove nothing.
    ASSERT_EQ(k->NrSuchvorlage->BoundText(), QStringLiteral("1=1) OR (1=1"));
    k->DatenSelektieren();
    EXPECT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(k->NrSuchvorlage->BoundText(), QString());
    EXPECT_EQ(k->NrSuchvorlage->Text(), QStringLiteral("Keine Suchanfrage ausgewählt"));
    // After the refusal the list runs without any search and shows all three customers, not an
    // empty list.
    EXPECT_EQ(zeilen(k), 3);
    k->NrSuchvorlage->setBoundText(QStringLiteral("Nr = 5"));
    k->DatenSelektieren();
    EXPECT_EQ(zeilen(k), 1);
}

TEST_F(ListenfensterTest, KeysAndThePopupMenu) {
    std::vector<int> hilfe;
    // Command and data go into one flat list, so each call for help adds two entries.
    ui::HilfeanzeigeSetzen([&](QWidget*, const QString&, int befehl, int daten) {
        hilfe.push_back(befehl);
        hilfe.push_back(daten);
    });
    int rechner = 0;
    RechnerAufrufen = [&](bool uebernahme) {
        EXPECT_FALSE(uebernahme);
        ++rechner;
    };
    QStringList eintraege;
    // The choice counts from 1: 4 picks the entry at index 3, which hides or shows the toolbar.
    // The callback holds a reference, so a later assignment changes the answer of the next menu.
    int16_t wahl = 4;
    PopupAuswahlZeigen = [&](const QStringList& e, bool stil, QWidget* fenster, const QString& titel, int x, int y) {
        EXPECT_TRUE(stil);
        EXPECT_EQ(fenster, nullptr);
        EXPECT_TRUE(titel.isEmpty());
        EXPECT_EQ(x + y, 0);
        eintraege = e;
        return wahl;
    };
    StammTabellen* w = oeffnen(401);
    int taste = ui::vbKeyF1;
    w->Form_KeyDown(taste, 0);
    // The handler takes the key by reference and sets it to 0 to mark it as used up.
    EXPECT_EQ(taste, 0);
    EXPECT_EQ(hilfe, (std::vector<int>{ui::HilfeKontext, 285}));
    taste = ui::vbKeyF2;
    w->Form_KeyUp(taste, 0);
    EXPECT_EQ(rechner, 1);

    taste = 'K';
    w->Form_KeyUp(taste, ui::vbCtrlMask | ui::vbShiftMask);
    ASSERT_EQ(eintraege.size(), 6);
    // The last part of an entry is its check mark as it was when the menu opened. The toolbar was
    // visible then, so it reads 0, although the choice has hidden the bar by the time of this
    // check.
    EXPECT_EQ(eintraege[3], QStringLiteral("Symbolleiste ausblenden;;;0"));
    EXPECT_FALSE(w->Werkzeugband->Visible());
    w->KontextmenueAnzeigen();
    EXPECT_EQ(eintraege[3], QStringLiteral("Symbolleiste ausblenden;;;1"));
    EXPECT_TRUE(w->Werkzeugband->Visible());

    // "Suche ausschalten" empties the search condition and queries again
    w->liste.Suche.suchsql = QStringLiteral("Konten.[KontoNr] = '1000'");
    w->DatenSelektieren();
    EXPECT_EQ(zeilen(w), 1);
    // Picks the entry that switches the search off; the three rows return without a call of
    // DatenSelektieren from the test.
    wahl = 3;
    w->KontextmenueAnzeigen();
    EXPECT_EQ(zeilen(w), 3);

    // Ctrl+R queries again; Escape closes through the tool
    db().SqliteAusfuehren("DELETE FROM Kontenwerte WHERE KontoNr = '6000'");
    taste = 'R';
    w->Form_KeyUp(taste, ui::vbCtrlMask);
    // The row of 6000 went with its values, and the account itself was not deleted. The list shows
    // this only because the key made it query again.
    EXPECT_EQ(zeilen(w), 2);
    QPointer<StammTabellen> p(w);
    taste = ui::vbKeyEscape;
    w->Form_KeyDown(taste, 0);
    // Closing only asks for the deletion. The posted event has to be delivered before the QPointer
    // can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
    // The help callback refers to local variables and is not among those TearDown clears, so it is
    // taken back here.
    ui::HilfeanzeigeSetzen(nullptr);
}

TEST_F(ListenfensterTest, RefreshAskedForMeanwhileRunsOnceAfter) {
    StammTabellen* w = oeffnen(3100);
    int laeufe = 0;
    // a panel event that fires inside the running refresh
    anzeige.meldungen.clear();
    QObject::connect(w->Data1, &ui::Datensteuerung::recordsetGeaendert, w, [&] {
        // Only the first run asks again, and it does so twice. Both requests have to be merged
        // into one further run after the current one, which gives 2; serving each of them would
        // give 3.
        if (++laeufe == 1) {
            w->DatenSelektieren();
            w->DatenSelektieren();
        }
    });
    w->DatenSelektieren();
    EXPECT_EQ(laeufe, 2);
}

TEST_F(ListenfensterTest, FooterSumsFromOneSqlSum) {
    // the SUM over the statement gives what walking the rows gives
    StammTabellen* w = oeffnen(706);
    w->TDBGrid1->setColumnFooters(true);
    dao::Recordset rs = w->Data1->Recordset();
    ASSERT_TRUE(rs.istOffen());
    // Without a database as third argument the sums come from walking the rows; they are the
    // measure for the second way.
    SpaltenSummenAnzeigen(rs, *w->TDBGrid1);
    QStringList gelaufen, summiert;
    for (int i = 0; i < w->TDBGrid1->Columns().Count(); ++i)
        if (w->TDBGrid1->Columns(i).Visible()) gelaufen << w->TDBGrid1->Columns(i).FooterText();
    // Emptied so that the second way cannot pass on texts left over from the first.
    for (int i = 0; i < w->TDBGrid1->Columns().Count(); ++i) w->TDBGrid1->Columns(i).setFooterText(QString());
    SpaltenSummenAnzeigen(rs, *w->TDBGrid1, db());
    for (int i = 0; i < w->TDBGrid1->Columns().Count(); ++i)
        if (w->TDBGrid1->Columns(i).Visible()) summiert << w->TDBGrid1->Columns(i).FooterText();
    EXPECT_EQ(summiert, gelaufen);
    // and the sum did run as one statement
    const QString summe = SpaltensummenSql(rs.Name(), {QStringLiteral("Soll"), QStringLiteral("Vorsaldo")});
    ASSERT_FALSE(summe.isEmpty());
    dao::Recordset s = db().OpenRecordset(summe, dao::dbOpenSnapshot, dao::dbReadOnly);
    // The columns come back in the order they were asked for, so field 0 is Soll: 100 from account
    // 1000 and 40 from account 6000.
    EXPECT_EQ(betrag(s.Fields(0).Value()), betrag("140"));
    EXPECT_TRUE(summiert.join(QString()).contains(QStringLiteral("140")));
    struct Fall { const char* sql; const char* summen; };
    // The first case has a comma inside a text, which must not be taken for a separator. In the
    // second, Soll is an alias and has to be replaced by its expression, since a sum cannot use
    // the alias of the same SELECT; the sorting is dropped. For grouped statements, cross tables
    // and a bare table name the result is empty, meaning there is no such single statement.
    const Fall faelle[] = {
        {"SELECT * FROM Journal WHERE (Belegnummer = 'a, b') ORDER BY LfdNr", "SELECT Sum([Brutto]) AS S0, Sum([Soll]) AS S1 FROM Journal WHERE (Belegnummer = 'a, b')"},
        {"SELECT IIF(EA, Netto, Brutto) AS Soll, Journal.* FROM Journal ORDER BY [Von Bis]",
         "SELECT Sum([Brutto]) AS S0, Sum(IIF(EA, Netto, Brutto)) AS S1 FROM Journal"},
        {"SELECT Kostenstelle, Sum(Netto) AS Soll FROM Journal GROUP BY Kostenstelle", ""},
        {"TRANSFORM Sum(Brutto) AS SWert SELECT Datum FROM Vorgang GROUP BY Datum PIVOT Zahlungsart", ""},
        {"Journal", ""},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(SpaltensummenSql(U(f.sql), {QStringLiteral("Brutto"), QStringLiteral("Soll")}), U(f.summen)) << f.sql;
}

TEST_F(ListenfensterTest, PictureOfThePanels) {
    // Names a folder for the pictures. Without this variable the value is empty, nothing is saved,
    // and only the checks run.
    const QByteArray ziel = qgetenv("TALDRIN_BILDSCHIRMFOTO_LISTEN");
    for (int16_t art : {int16_t(706), int16_t(404), int16_t(709)}) {
        SCOPED_TRACE(art);
        StammTabellen* w = oeffnen(art);
        w->show();
        // Lets the pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        const QImage bild = w->grab().toImage();
        ASSERT_FALSE(bild.isNull());
        // the panel is drawn: its captions make more than two colours
        const QImage panel = bild.copy(w->C1Elastic2->geometry().translated(w->C1Elastic2->mapTo(w, QPoint(0, 0)) -
                                                                          w->C1Elastic2->pos()));
        // The cut-out above moves the panel's rectangle from its parent's coordinates to those of
        // the window: a panel at (4, 30) in its parent and (10, 50) in the window is copied from
        // (10, 50), at its own size. Every second pixel in both directions is enough to count
        // colours.
        QSet<QRgb> farben;
        for (int x = 0; x < panel.width(); x += 2)
            for (int y = 0; y < panel.height(); y += 2) farben.insert(panel.pixel(x, y));
        EXPECT_GT(farben.size(), 2);
        // Only this kind has the share in column 6. Its footer style must be one of two, depending
        // on the data, so either is accepted.
        if (art == 709) {
            // the budget's share footer is coloured green or red
            const QString stil = w->TDBGrid2->Columns(6).FooterStyle();
            EXPECT_TRUE(stil == QStringLiteral("FussPlus") || stil == QStringLiteral("FussMinus")) << stil.toStdString();
        }
        if (!ziel.isEmpty())
            bild.save(QDir(QString::fromLocal8Bit(ziel)).filePath(QStringLiteral("liste%1.png").arg(art)));
    }
}

}  // namespace
