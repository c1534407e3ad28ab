/*
 * Checks how master data and chart windows come to be opened, and on which database they work. Two
 * tests use a real main window: one sends its menu commands and counts the windows in the
 * workspace, the other calls the hook for the year chart and inspects what the new window
 * received. Both need the program parts set up before the main window exists and cleared after it
 * is gone, hence the inner blocks. The third test opens windows through the fixture with the
 * direct link on and off and tells the databases apart by their keys.
 */
#include "StammUmgebung.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/Einrichtung.h"
#include "app/MDIForm1.h"
#include "app/Programmteile.h"
#include "platform/ui/Ereignisse.h"
#include "reports/Grafik1.h"

namespace {

// The seven commands of the main menu open the window of their kind; a
// second call brings the open window to the front.
TEST_F(StammTest, AusDemHauptmenue) {
    ProgrammteileEinrichten();
    {
        MDIForm1 h;
        h.Laden();
        h.show();
        auto klick = [&](const QString& name) {
            ui::Tool* t = h.ActiveBar21->BibliothekNamens(name);
            ASSERT_TRUE(t) << name.toStdString();
            h.ActiveBar21_ToolClick(*t);
            // Lets queued events run, so that opening and activating are finished before the
            // caller looks at the workspace.
            ui::DoEvents();
        };
        // Collects the master data windows among the subwindows; a window of another class gives a
        // null cast and is left out.
        auto offen = [&] {
            std::vector<StammMaske*> v;
            for (QMdiSubWindow* s : h.arbeitsbereich()->subWindowList())
                if (auto* m = qobject_cast<StammMaske*>(s->widget())) v.push_back(m);
            return v;
        };
        // Tool name and the Stammdatenart the opened window must carry. The names hold umlauts, so
        // they are converted from UTF-8 before the lookup.
        const std::pair<const char*, int16_t> befehle[] = {
            {"StammdatenKonten", 1},      {"StammdatenVorlagen", 3}, {"StammdatenKostenstellen", 5},
            {"StammdatenUStKürzel", 106}, {"StammdatenMandantenAllgemein", 107}, {"RodezuzKunden", 2001},
            {"RodezuzArtikel", 2002}};
        for (const auto& [befehl, art] : befehle) {
            SCOPED_TRACE(befehl);
            klick(QString::fromUtf8(befehl));
            ASSERT_TRUE(h.arbeitsbereich()->activeSubWindow());
            auto* m = qobject_cast<StammMaske*>(h.arbeitsbereich()->activeSubWindow()->widget());
            ASSERT_TRUE(m);
            EXPECT_EQ(m->Stammdatenart, art);
            EXPECT_TRUE(m->Aktiviert);
        }
        EXPECT_EQ(offen().size(), 7u);
        klick(QStringLiteral("StammdatenKonten"));
        // Still seven: the repeated command reused the accounts window, and the next check shows
        // that this one became active again.
        EXPECT_EQ(offen().size(), 7u);
        EXPECT_EQ(qobject_cast<StammMaske*>(h.arbeitsbereich()->activeSubWindow()->widget())->Stammdatenart, 1);
        // "Schließen" closes the window.
        StammMaske* konten = offen()[0];
        // Subwindows are listed in order of creation by default, so the first entry is the
        // accounts window.
        konten->ActiveBar21_ToolClick(*konten->Werkzeug(QStringLiteral("Schließen")));
        ui::DoEvents();
        // Deferred deletes are delivered explicitly, so that a window handed to deleteLater is
        // really gone before the count drops from 7 to 6.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(offen().size(), 6u);
        h.arbeitsbereich()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ProgrammteileLeeren();
}

// The year chart of an account opens a new value chart window with the
// table, the series choice offered and the account's text as caption.
TEST_F(StammTest, JahresgrafikOeffnetDasWertefenster) {
    ProgrammteileEinrichten();
    {
        MDIForm1 h;
        h.Laden();
        h.show();
        // The hook must have been set by the setup above; it is called without a further test
        // below.
        ASSERT_TRUE(bool(JahresgrafikZeigen));
        // Three rows by two columns: row 0 holds the series name, column 0 the months, and the
        // corner stays unset.
        Grafiktabelle t(3, std::vector<vb::Variant>(2));
        t[0][1] = vb::Variant(QStringLiteral("Soll"));
        t[1][0] = vb::Variant(QStringLiteral("Januar"));
        t[1][1] = vb::Variant(12.5);
        t[2][0] = vb::Variant(QStringLiteral("Februar"));
        t[2][1] = vb::Variant(-3.0);
        // Two identical calls must give two windows, unlike the menu commands, which reuse an open
        // one.
        for (int i = 0; i < 2; ++i)
            JahresgrafikZeigen(t, QStringLiteral("Konten"), -1, QStringLiteral("Alle;Soll"),
                               QStringLiteral("1000 Kasse 2024"));
        ui::DoEvents();
        std::vector<Grafik1*> fenster;
        for (QMdiSubWindow* s : h.arbeitsbereich()->subWindowList())
            if (auto* g = qobject_cast<Grafik1*>(s->widget())) fenster.push_back(g);
        ASSERT_EQ(fenster.size(), 2u);
        Grafik1* g = fenster.back();
        EXPECT_TRUE(g->MitWertAuswahlAnzeige);
        EXPECT_EQ(g->WertAuswahlTexte, QStringLiteral("Alle;Soll"));
        EXPECT_EQ(g->Titel, QStringLiteral("1000 Kasse 2024"));
        EXPECT_EQ(g->Werte.Value(2, 0).textWert(), QStringLiteral("Februar"));
        EXPECT_DOUBLE_EQ(g->Werte.Value(1, 1).doubleWert(), 12.5);
        h.arbeitsbereich()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ProgrammteileLeeren();
}

// While the direct link is on, accounts, templates and cost centres come
// from the linked database; the other kinds stay on the client's.
TEST_F(StammTest, Direktverbindung) {
    ASSERT_TRUE(daten->mandantAnlegen(2, 2024));
    MandantZustand& m = AktiverMandant();
    dao::Database verknuepft = m.Arbeitsbereich.OpenDatabase(daten->mandantPfad(2));
    // The keys differ from the client's own rows (9000 against 1000, 90 against 1, 900 against 1),
    // so the key list alone shows which database a window reads. The linked customer 900 is there
    // to prove that customers are not taken from the link.
    verknuepft.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('9000', 'Verknüpft')"));
    verknuepft.Execute(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext) VALUES (90, 'Verknüpft')"));
    verknuepft.Execute(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (900, 'Verknüpft')"));
    verknuepft.Execute(QStringLiteral("INSERT INTO Kunden (Nr, Suchname) VALUES (900, 'Verknüpft')"));
    sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('1000', 'Kasse')"));
    sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext) VALUES (1, 'Miete')"));
    sql(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (1, 'Laden')"));
    kunde(1, QStringLiteral("Müller"));
    sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname) VALUES (1, 'Tee')"));
    m.Direktverbindung = true;
    m.DirektDatenbank = verknuepft;
    const std::pair<int16_t, QStringList> faelle[] = {
        {1, {"9000"}}, {3, {"90"}}, {5, {"900"}}, {2001, {"1"}}, {2002, {"1"}}};
    for (const auto& [art, erwartet] : faelle) {
        SCOPED_TRACE(art);
        StammMaske* f = oeffnen(art);
        // Of the kinds listed, 1, 3 and 5 follow the link; 2001 and 2002 do not.
        EXPECT_EQ(f->MitDirektverbindung, art <= 5);
        EXPECT_EQ(schluessel(f), erwartet);
    }
    // A window opened before the link was switched off keeps its database.
    StammMaske* vorher = oeffnen(1);
    m.Direktverbindung = false;
    // Querying again with the link off must still give 9000, whereas a window opened from now on
    // shows the client's 1000.
    vorher->StammdatenAbfragen();
    EXPECT_EQ(schluessel(vorher), QStringList{"9000"});
    EXPECT_EQ(schluessel(oeffnen(1)), QStringList{"1000"});
    // The windows go first, then the client's handle to the linked database, so neither still
    // refers to it when it is closed.
    for (auto& f : fenster) delete f.data();
    fenster.clear();
    m.DirektDatenbank = dao::Database();
    verknuepft.Close();
}

}  // namespace
