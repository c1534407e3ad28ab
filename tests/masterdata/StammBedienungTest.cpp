/*
 * Exercises the master data windows as a user would: toolbar, context menu, edit mode, closing and
 * reopening. Each test fills tables with SQL or fixture helpers, opens a window by its kind
 * number, calls its handlers directly and reads back controls, database or INI file. Options, INI
 * keys and hooks are set before the window that depends on them is opened. Questions are answered
 * through replies queued in schirm, which also records messages and help texts. Tests about stored
 * settings close one window and open a second, because the INI file and the saved layout are what
 * carries state between them.
 */
#include "StammUmgebung.h"

#include <QFile>
#include <QSplitter>

#include "button/QXXPButton.h"
#include "framework/clsGrid.h"
#include "framework/clsTDBCombo.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Register.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

class StammBedienung : public StammTest {
protected:
    void SetUp() override {
        StammTest::SetUp();
        kunden();
    }
    // Goes through the toolbar's click handler, so the window decides by its current mode what the
    // tool does. A missing tool ends just this helper, as ASSERT does in a void function; the
    // calling test runs on with a recorded failure.
    void klick(StammMaske* f, const char* name) {
        ui::Tool* t = f->Werkzeug(QString::fromUtf8(name));
        ASSERT_TRUE(t) << name;
        f->ActiveBar21_ToolClick(*t);
    }
    // Share of the splitter's first pane in per cent: sizes 300 and 700 give 30. A hidden list
    // counts as 0, and -1 tells a splitter without any size from a hidden list.
    static double listenanteil(StammMaske* f) {
        const QList<int> s = f->Teiler->sizes();
        const int summe = s.value(0) + s.value(1);
        return summe > 0 ? 100.0 * s.value(0) / summe : -1;
    }
    QString iniText() const {
        QFile d(Programmverzeichnis + QStringLiteral("Taldrin.INI"));
        // A file that cannot be opened yields an empty text, so the contains checks of the caller
        // fail instead of the helper.
        return d.open(QIODevice::ReadOnly) ? QString::fromUtf8(d.readAll()) : QString();
    }
};

// A stored width outside 5 to 70 per cent becomes 30.
TEST_F(StammBedienung, SuchlistenbreiteAusDerIni) {
    // The null row has to come first: it tests the missing key, and a value written by an earlier
    // row would still be in the INI file. 4 and 71 lie just outside the range, 5 and 70 are still
    // accepted, and text that is no number falls back to 30 as well.
    const std::pair<const char*, float> faelle[] = {{nullptr, 30}, {"4", 30}, {"5", 5}, {"70", 70}, {"71", 30},
                                                    {"abc", 30}};
    for (const auto& [wert, breite] : faelle) {
        SCOPED_TRACE(wert ? wert : "ohne");
        if (wert)
            IniSchreiben(QString(), QStringLiteral("Kundenmaske"), QStringLiteral("SuchlisteBreite"),
                         vb::Variant(QString::fromUtf8(wert)));
        StammMaske* f = oeffnen(2001);
        EXPECT_FLOAT_EQ(f->SuchlisteBreite, breite);
        EXPECT_TRUE(f->TDBGrid1->isVisible());
        // The splitter works in whole pixels, so the share is allowed to miss the wanted width by
        // two points.
        EXPECT_NEAR(listenanteil(f), breite, 2.0);
        if (!wert) {
            EXPECT_TRUE(f->Speicherfeld.isEmpty());
        }
    }
}

// The client window always hides its list, whatever the INI file says.
TEST_F(StammBedienung, MandantOhneSuchliste) {
    // 0 is the value of a shown list and 2 that of a hidden one, so this entry asks for the
    // opposite of what the window must do.
    IniSchreiben(QString(), QStringLiteral("Mandantenmaske"), QStringLiteral("SuchlisteAnzeige"), vb::Variant(QStringLiteral("0")));
    StammMaske* f = oeffnen(107);
    EXPECT_EQ(f->SuchlisteAnzeige, 2);
    EXPECT_FALSE(f->TDBGrid1->isVisible());
    EXPECT_NEAR(listenanteil(f), 0, 0.5);
}

// Closing writes the three keys under the window's section, the width as
// Str writes it; the next window reads them back.
TEST_F(StammBedienung, SchluesselBeimSchliessenGeschriebenUndGelesen) {
    // QPointer turns null when the window is destroyed, which lets the test prove that unloading
    // really deleted it. A plain pointer would dangle here.
    QPointer<StammMaske> f = oeffnen(2001);
    f->SuchlisteBreite = 42.5f;
    f->Speicherfeld = QStringLiteral("Suchname");
    f->SuchlisteAnzeige = 2;
    // The window is closed out of edit mode on purpose of the check: the three keys must be
    // written in that state too.
    klick(f, "Ändern");
    ASSERT_TRUE(f->Bearbeitung);
    f->Entladen();
    QApplication::processEvents();
    EXPECT_TRUE(f.isNull());
    const QString ini = iniText();
    EXPECT_TRUE(ini.contains(QStringLiteral("[Kundenmaske]"))) << ini.toStdString();
    // Str puts a blank in front of a positive number and uses a point as decimal sign, hence "=
    // 42.5" with the space.
    EXPECT_TRUE(ini.contains(QStringLiteral("SuchlisteBreite= 42.5"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("Speicherfeld=Suchname")));
    EXPECT_TRUE(ini.contains(QStringLiteral("SuchlisteAnzeige=2")));
    // A second window has nothing but the INI file to take these values from, as the first one is
    // gone.
    StammMaske* g = oeffnen(2001);
    EXPECT_FLOAT_EQ(g->SuchlisteBreite, 42.5f);
    EXPECT_EQ(g->Speicherfeld, QStringLiteral("Suchname"));
    EXPECT_EQ(g->SuchlisteAnzeige, 2);
    EXPECT_FALSE(g->TDBGrid1->isVisible());
}

// Closing in edit mode asks; No leaves edit mode and writes nothing.
TEST_F(StammBedienung, SchliessenInBearbeitungSchreibtNichts) {
    QPointer<StammMaske> f = oeffnen(2001);
    klick(f, "Ändern");
    f->TDBText1[13]->setText(QStringLiteral("Geändert"));
    // Setting the text from code is followed by setting the change flag by hand, so that the field
    // counts as edited when the window closes.
    f->TDBText1[13]->setDataChanged(true);
    // The reply must be queued before unloading, since the question comes up inside Entladen.
    schirm->antworte(knopf::vbNo);
    f->Entladen();
    QApplication::processEvents();
    EXPECT_TRUE(f.isNull());
    // Reads the table directly; the window no longer exists, and the stored name shows whether the
    // edit got through.
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Suchname FROM Kunden WHERE Nr = 1"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CStr(rs.Wert(QStringLiteral("Suchname"))), QStringLiteral("Müller"));
    EXPECT_EQ(schirm->hilfetexte.back(), QString());
}

// A header click stores the list's layout; the next window takes its
// columns and its order from it instead of the default columns.
TEST_F(StammBedienung, GespeichertesListenlayoutGewinnt) {
    QPointer<StammMaske> f = oeffnen(2001);
    int suchname = -1;
    for (int c = 0; c < f->TDBGrid1->Columns().Count(); ++c)
        if (f->TDBGrid1->Columns(c).DataField() == QStringLiteral("Suchname")) suchname = c;
    ASSERT_GE(suchname, 0);
    // The width is changed before the header click, because the click is what stores the layout; a
    // later change would not be part of it.
    f->TDBGrid1->Columns(suchname).setWidth(3333);
    f->GridNeuSort->pGrid_HeadClick(suchname);
    ui::DoEvents();
    // By name the order is Mahler, Meier, Müller, which are the keys 2, 3, 1.
    EXPECT_EQ(schluessel(f), (QStringList{"2", "3", "1"}));
    f->Entladen();
    QApplication::processEvents();
    StammMaske* g = oeffnen(2001);
    EXPECT_EQ(g->Sortierfeld.section(u'.', -1).remove(u'[').remove(u']'), QStringLiteral("Suchname"));
    EXPECT_EQ(schluessel(g), (QStringList{"2", "3", "1"}));
    // The unusual width 3333 cannot be mistaken for a default; anything from 3313 to 3353 passes.
    EXPECT_NEAR(g->TDBGrid1->Columns(QStringLiteral("Suchname")).Width(), 3333, 20);
}

// Edit mode shows only save and cancel; leaving it restores exactly the
// tools shown before, a tool hidden by the delete lock included.
TEST_F(StammBedienung, BearbeitungsmodusVerbirgtUndStelltWiederHer) {
    for (bool sperre : {false, true}) {
        SCOPED_TRACE(sperre);
        // The lock is set before opening, so the window starts with its delete tool already hidden
        // in the second pass.
        Optionen().LöschsperreStammdaten = sperre;
        StammMaske* f = oeffnen(2001);
        // Taken before editing and compared again afterwards. With the lock on, showing all tools
        // on leaving would bring back the delete tool and fail that comparison.
        const QStringList vorher = werkzeuge(f, true);
        EXPECT_EQ(vorher.contains(QStringLiteral("Löschen")), !sperre);
        EXPECT_FALSE(f->TDBText1[13]->isEnabled());
        klick(f, "Ändern");
        EXPECT_TRUE(f->Bearbeitung);
        EXPECT_FALSE(f->NeuerDatensatz);
        // Save and cancel are the tools Neu and Schließen with other captions. Their names stay
        // the same, which is why clicking Schließen below cancels the edit rather than closing the
        // window.
        EXPECT_EQ(werkzeuge(f, true), (QStringList{"Neu", "Schließen"}));
        EXPECT_EQ(f->Werkzeug(QStringLiteral("Neu"))->Caption(), QStringLiteral("Speichern<F9>"));
        EXPECT_EQ(f->Werkzeug(QStringLiteral("Neu"))->ToolTipText(), QStringLiteral("Aktuellen Datensatz speichern"));
        EXPECT_EQ(f->Werkzeug(QStringLiteral("Schließen"))->Caption(), QStringLiteral("Abbruch"));
        EXPECT_EQ(f->Werkzeug(QStringLiteral("Schließen"))->ToolTipText(),
                  QStringLiteral("Eingabe abbrechen ohne speichern"));
        EXPECT_TRUE(f->TDBText1[13]->isEnabled());
        EXPECT_TRUE(f->Mh3dCheck1[4]->isEnabled());
        EXPECT_FALSE(f->TDBGrid1->isEnabled());
        EXPECT_FALSE(f->SSDBData1->isEnabled());
        klick(f, "Schließen");
        EXPECT_FALSE(f->Bearbeitung);
        EXPECT_EQ(werkzeuge(f, true), vorher);
        EXPECT_EQ(f->Werkzeug(QStringLiteral("Neu"))->Caption(), QStringLiteral("Neu<F9>"));
        EXPECT_EQ(f->Werkzeug(QStringLiteral("Neu"))->ToolTipText(), QStringLiteral("Neuen Datensatz eingeben"));
        EXPECT_EQ(f->Werkzeug(QStringLiteral("Schließen"))->Caption(), QStringLiteral("Schließen"));
        EXPECT_EQ(f->Werkzeug(QStringLiteral("Schließen"))->ToolTipText(), QStringLiteral("Arbeitsfenster schließen"));
        EXPECT_FALSE(f->TDBText1[13]->isEnabled());
        EXPECT_TRUE(f->TDBGrid1->isEnabled());
        EXPECT_TRUE(f->SSDBData1->isEnabled());
    }
}

// The kind-specific controls of accounts and the client follow the edit
// state; a new record unbinds the navigator.
TEST_F(StammBedienung, ArtEigeneSteuerelemente) {
    konten(3);
    // The chart button needs the chart window.
    JahresgrafikZeigen = [](const Grafiktabelle&, const QString&, int16_t, const QString&, const QString&) {};
    StammMaske* f = oeffnen(1);
    EXPECT_TRUE(f->Command1[3]->isEnabled());
    EXPECT_FALSE(f->ABWert[0]->isEnabled());
    // The first argument is true for leaving edit mode and false for entering it; the second is
    // true for a new record. So (false, false) edits the shown record, (false, true) starts a new
    // one and (true, false) goes back to viewing.
    f->BearbeitungsmodusSetzen(false, false);
    EXPECT_FALSE(f->Command1[3]->isEnabled());
    EXPECT_TRUE(f->Command1[4]->isEnabled());
    EXPECT_TRUE(f->Command1[0]->isEnabled());
    EXPECT_TRUE(f->ABWert[0]->isEnabled());
    EXPECT_TRUE(f->Budget->isEnabled());
    EXPECT_TRUE(f->TDBGrid2[0]->isEnabled());
    f->BearbeitungsmodusSetzen(true, false);
    f->BearbeitungsmodusSetzen(false, true);
    // Button 0 was enabled while an existing record was edited; for a new record it is off,
    // together with button 1.
    EXPECT_FALSE(f->Command1[0]->isEnabled());
    EXPECT_FALSE(f->Command1[1]->isEnabled());
    EXPECT_EQ(f->SSDBData1->angezeigteBeschriftung(), QStringLiteral("Neueingabe"));
    f->BearbeitungsmodusSetzen(true, false);
    // Leaving edit mode binds the navigator's caption to the field again, after the fixed text for
    // the new record.
    EXPECT_EQ(f->SSDBData1->CaptionFeld(), QStringLiteral("Bezeichnung"));

    // The client: its number never, its booking year only while no other
    // working window is open.
    QWidget haupt;
    // Registered as the main window, it must not count as a working window: the booking year
    // becomes editable below while haupt is still on the list.
    ui::Fensterliste::Anmelden(&haupt, true);
    StammMaske* m = oeffnen(107);
    EXPECT_FALSE(m->Werkzeug(QStringLiteral("Neu"))->Enabled());
    m->BearbeitungsmodusSetzen(false, false);
    EXPECT_TRUE(m->Werkzeug(QStringLiteral("Neu"))->Enabled());
    EXPECT_FALSE(m->TDBNumber1[10]->isEnabled());
    EXPECT_FALSE(m->TDBNumber1[11]->isEnabled());  // the accounts window is open
    m->BearbeitungsmodusSetzen(true, false);
    EXPECT_FALSE(m->Werkzeug(QStringLiteral("Neu"))->Enabled());
    // Removes the last other working window. The booking year is decided on entering edit mode, so
    // the mode is left first and entered again to see the change.
    delete f;
    m->BearbeitungsmodusSetzen(false, false);
    EXPECT_TRUE(m->TDBNumber1[11]->isEnabled());
    EXPECT_FALSE(m->TDBNumber1[10]->isEnabled());
    m->BearbeitungsmodusSetzen(true, false);
    // haupt is local to this test and has to leave the window list before it is destroyed.
    ui::Fensterliste::Abmelden(&haupt);
}

// The three account lists of a template come with the first edit, once,
// keeping the shown accounts and the record unchanged.
TEST_F(StammBedienung, KontenlistenEinmalAngelegt) {
    konten(4);
    sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1776', 'Umsatzsteuer 19 %', 'M')"));
    sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Ausgangskonto, Gegenkonto, UStKonto, Rechenart) "
                       "VALUES (1, 'Miete', '1001', '1002', '1776', 'B')"));
    StammMaske* f = oeffnen(3);
    // The texts are already complete while viewing, before any of the selection lists exists.
    EXPECT_EQ(f->KontoAusgang->Text(), QStringLiteral("1001 Konto 1"));
    EXPECT_EQ(f->KontoUSt->Text(), QStringLiteral("1776 Umsatzsteuer 19 %"));
    // Emptied here so that both counts below start at zero and cover just the edits that follow.
    schirm->hilfetexte.clear();
    f->BearbeitungsmodusSetzen(false, false);
    const auto meldungen = std::count(schirm->hilfetexte.begin(), schirm->hilfetexte.end(),
                                      QStringLiteral("Suchlisten werden initialisiert..."));
    EXPECT_EQ(meldungen, 1);
    ASSERT_TRUE(f->KontenAuswahllisten[0] && f->KontenAuswahllisten[1] && f->KontenAuswahllisten[2]);
    EXPECT_EQ(f->KontoAusgang->BoundText(), QStringLiteral("1001"));
    EXPECT_EQ(f->KontoGegen->BoundText(), QStringLiteral("1002"));
    EXPECT_EQ(f->KontoUSt->BoundText(), QStringLiteral("1776"));
    EXPECT_EQ(f->KontoAusgang->Text(), QStringLiteral("1001 Konto 1"));
    // Attaching the lists sets the bound accounts anew; this must not mark the record as changed,
    // or a mere look in edit mode would count as an edit.
    EXPECT_FALSE(f->Data1->DatenGeaendert());
    // Each list is narrowed by account type: the first to B, the third to V and M, which takes in
    // account 1776 with its type M.
    EXPECT_TRUE(f->KontenAuswahllisten[0]->letzteAbfrage().contains(QStringLiteral("Kontoart IN('B')")));
    EXPECT_TRUE(f->KontenAuswahllisten[2]->letzteAbfrage().contains(QStringLiteral("Kontoart IN('V', 'M')")));
    // Kept for comparing addresses only; the window still owns the list. The same address after a
    // second edit shows that the list was reused.
    const clsTDBCombo* erste = f->KontenAuswahllisten[0].get();
    f->BearbeitungsmodusSetzen(true, false);
    f->BearbeitungsmodusSetzen(false, false);
    EXPECT_EQ(f->KontenAuswahllisten[0].get(), erste);
    EXPECT_EQ(std::count(schirm->hilfetexte.begin(), schirm->hilfetexte.end(),
                         QStringLiteral("Suchlisten werden initialisiert...")),
              1);
    // The option set of the calculation mode stores "B", "U", "N", "S".
    EXPECT_EQ(f->SSDBOptSet1[2]->Value(), 0);
    f->BearbeitungsmodusSetzen(true, false);
}

// An empty query leaves four tools and says so in the navigator.
TEST_F(StammBedienung, LeereAbfrage) {
    sql(QStringLiteral("DELETE FROM Kunden"));
    StammMaske* k = oeffnen(2001);
    // With no record, tools that need one are inactive; entering, searching and closing still
    // work.
    EXPECT_EQ(aktiveWerkzeuge(k), (QStringList{"Neu", "Suchen", "Schließen"}));
    EXPECT_EQ(k->SSDBData1->angezeigteBeschriftung(), QStringLiteral("Keine Daten vorhanden"));
    StammMaske* a = oeffnen(1);
    // The accounts keep the chart copy: an empty chart is where it is needed.
    EXPECT_EQ(aktiveWerkzeuge(a), (QStringList{"Neu", "Suchen", "Import", "Schließen"}));
    // Closing shows every tool again before the layout is stored.
    a->Form_QueryUnload();
    // The pattern drops names that begin with a long dash, and empty ones; all remaining tools
    // have to be active again.
    EXPECT_EQ(aktiveWerkzeuge(a), werkzeuge(a).filter(QRegularExpression(QStringLiteral("^[^—]"))));
}

// The context menu's entries by mode, kind and data; disabled entries carry "1".
TEST_F(StammBedienung, KontextmenueEintraege) {
    struct Fall {
        const char* name;
        int16_t art;
        bool leer, bearbeitung, loeschsperre;
        // Holds just the positions worth checking, counted from 0; anzahl covers the length of the
        // whole menu.
        std::vector<std::pair<int, const char*>> eintraege;  // position, text
        int anzahl;
    };
    const Fall faelle[] = {
        {"Konten leer", 1, true, false, false,
         {{0, "Drucken;Drucken;1"}, {1, "Kontoblatt;Kontoblatt;1"}, {6, "Aktuellen Datensatz ändern;Ändern;1"},
          {7, "Neuen Datensatz erstellen;Neu"}, {8, "Neuen Datensatz kopieren;Neu;1"},
          {9, "Aktuellen Datensatz löschen;Löschen;1"}, {15, ""}, {17, "Zurück;Ende"}},
         18},
        {"Kunden", 2001, false, false, false,
         {{0, "Drucken;Drucken;"}, {1, ""}, {3, "Suchmenü aufrufen;Suchen"}, {4, "Suche ausschalten"},
          {9, "Aktuellen Datensatz löschen;Löschen;"}, {11, "Suchliste ausblenden;;;"},
          {12, "Symbolleiste ausblenden;;;0"}, {13, "Speicherfeld: Nicht eingestellt"}},
         18},
        {"Kunden Löschsperre", 2001, false, false, true, {{9, "Aktuellen Datensatz löschen;Löschen;1"}}, 18},
        {"Artikel", 2002, false, false, false, {{15, "Alle Preise neu berechnen;Prüfen"}}, 18},
        {"Bearbeitung", 2001, false, true, false,
         {{0, "Eingabe abbrechen ohne speichern;Schließen"}, {1, "Datensatz speichern;Neu"}, {2, ""},
          {3, "Zurück;Ende"}},
         4},
    };
    // Gives the article window a record, so its menu is built for existing data.
    sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname) VALUES (1, 'Tee')"));
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Set anew for each row before opening, so the lock of one row does not reach the next.
        Optionen().LöschsperreStammdaten = fall.loeschsperre;
        StammMaske* f = oeffnen(fall.art);
        if (fall.bearbeitung) f->BearbeitungsmodusSetzen(false, false);
        const QStringList e = f->KontextmenueEintraege();
        // Has to stop the row on a wrong length, because the loop below indexes the list without a
        // check of its own.
        ASSERT_EQ(e.size(), fall.anzahl);
        for (const auto& [pos, text] : fall.eintraege) EXPECT_EQ(e[pos], QString::fromUtf8(text)) << pos;
        if (fall.bearbeitung) f->BearbeitungsmodusSetzen(true, false);
    }
}

// The entries act through the pop-up: hiding the list twice shows it again
// with its width; switching the search off queries without it; cancel in
// edit mode leaves it.
TEST_F(StammBedienung, KontextmenueAktionen) {
    StammMaske* f = oeffnen(2001);
    // The choice counts from 1, while the menu positions in the test above count from 0: 12 picks
    // position 11, the entry that hides the list.
    int wahl = 0;
    QStringList gezeigt;
    // Takes the place of the pop-up and returns at once with the prepared choice. It refers to
    // local variables, so it must not be called after this test has ended.
    PopupAuswahlZeigen = [&](const QStringList& eintraege, bool, QWidget*, const QString&, int, int) {
        gezeigt = eintraege;
        return int16_t(wahl);
    };
    // Measured before hiding, to show that the list comes back with its old share and not with a
    // default.
    const double anteil = listenanteil(f);
    wahl = 12;
    f->KontextmenueZeigen();
    EXPECT_EQ(f->SuchlisteAnzeige, 2);
    EXPECT_FALSE(f->TDBGrid1->isVisible());
    f->KontextmenueZeigen();
    EXPECT_EQ(f->SuchlisteAnzeige, 0);
    EXPECT_TRUE(f->TDBGrid1->isVisible());
    EXPECT_NEAR(listenanteil(f), anteil, 1.0);

    f->Suche.SuchArt = 2;
    // Narrows the list to one record first; the return to three then proves that the search was
    // dropped and the query run again.
    f->Suche.suchsql = QStringLiteral("Nr = 2");
    f->StammdatenAbfragen();
    EXPECT_EQ(schluessel(f), QStringList{"2"});
    wahl = 5;
    f->KontextmenueZeigen();
    EXPECT_TRUE(f->Suche.suchsql.isEmpty());
    EXPECT_EQ(schluessel(f).size(), 3);

    wahl = 7;  // "Aktuellen Datensatz ändern"
    f->KontextmenueZeigen();
    EXPECT_TRUE(f->Bearbeitung);
    wahl = 1;  // "Eingabe abbrechen ohne speichern"
    f->KontextmenueZeigen();
    // The menu was built before cancel took effect, so it still has the four entries of edit mode.
    EXPECT_EQ(gezeigt.size(), 4);
    EXPECT_FALSE(f->Bearbeitung);
    wahl = 13;  // the toolbar
    f->KontextmenueZeigen();
    EXPECT_FALSE(f->mitb()->Visible());
    f->KontextmenueZeigen();
    EXPECT_TRUE(f->mitb()->Visible());
}

// Coming back to the window shows the record as it is now stored; not
// while it is being edited.
TEST_F(StammBedienung, ReaktivierungZeigtDenGespeichertenStand) {
    StammMaske* f = oeffnen(2001);
    EXPECT_EQ(f->TDBText1[13]->Text(), QStringLiteral("Müller"));
    // Changes the table behind the open window, which goes on showing the old name until it is
    // activated.
    sql(QStringLiteral("UPDATE Kunden SET Suchname = 'Müller-Lang' WHERE Nr = 1"));
    klick(f, "Ändern");
    f->TDBText1[13]->setText(QStringLiteral("Eingabe"));
    f->Form_Activate();
    // Activation during editing must leave the typed text alone; reloading here would lose the
    // user's input.
    EXPECT_EQ(f->TDBText1[13]->Text(), QStringLiteral("Eingabe"));
    klick(f, "Schließen");
    f->Form_Activate();
    EXPECT_EQ(f->TDBText1[13]->Text(), QStringLiteral("Müller-Lang"));
}

// The schedule of the shown template; no template shows none.
TEST_F(StammBedienung, DauerbuchungenDerVorlage) {
    sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext) VALUES (7, 'Miete')"));
    // February is inserted before January so that the sort order matters, and the row of template
    // 8 further down must stay out of the result.
    sql(QStringLiteral("INSERT INTO Dauerbuchungen (VorlagenNr, Monat, Tag, Status) VALUES (7, 2, 1, 0)"));
    sql(QStringLiteral("INSERT INTO Dauerbuchungen (VorlagenNr, Monat, Tag, Status) VALUES (7, 1, 15, 0)"));
    sql(QStringLiteral("INSERT INTO Dauerbuchungen (VorlagenNr, Monat, Tag, Status) VALUES (8, 1, 1, 0)"));
    StammMaske* f = oeffnen(3);
    EXPECT_EQ(f->Data3->RecordSource,
              QStringLiteral("SELECT * FROM Dauerbuchungen WHERE VorlagenNr = 7 ORDER BY Monat, Tag"));
    dao::Recordset rs = f->Data3->Recordset();
    // DAO counts the records reached so far, so the count is complete only after moving to the
    // last one.
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 2);
    sql(QStringLiteral("DELETE FROM Buchungsvorlagen"));
    StammMaske* leer = oeffnen(3);
    EXPECT_EQ(leer->Data3->RecordSource,
              QStringLiteral("SELECT * FROM Dauerbuchungen WHERE VorlagenNr = -1 ORDER BY Monat, Tag"));
}

// The invoice window's call: refused while editing, else the customer.
TEST_F(StammBedienung, KundenNr) {
    StammMaske* f = oeffnen(2001);
    klick(f, "Ändern");
    // Remembered to show that the refused call leaves the window on the same record.
    const QString vorher = vb::CStr(f->Data1->Recordset().Wert(QStringLiteral("Nr")));
    f->KundenNr(3);
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_EQ(schirm->meldungen[0].text, QStringLiteral("In der Kundenmaske wird gerade ein Kunde bearbeitet!\rBitte "
                                                         "erst die Bearbeitung abschließen."));
    EXPECT_EQ(vb::CStr(f->Data1->Recordset().Wert(QStringLiteral("Nr"))), vorher);
    EXPECT_TRUE(f->Bearbeitung);
    klick(f, "Schließen");
    f->KundenNr(3);
    EXPECT_EQ(vb::CStr(f->Data1->Recordset().Wert(QStringLiteral("Nr"))), QStringLiteral("3"));
    EXPECT_EQ(f->TDBText1[13]->Text(), QStringLiteral("Meier"));
    // The test customers are numbered 1 to 3, so 99 finds nothing; the message count stays at the
    // one from the refusal above.
    f->KundenNr(99);  // not there: stays, says nothing
    EXPECT_EQ(vb::CStr(f->Data1->Recordset().Wert(QStringLiteral("Nr"))), QStringLiteral("3"));
    EXPECT_EQ(schirm->meldungen.size(), 1u);
}

}  // namespace
