// The booking check window: its tabs and print tools, the direct link, the
// keys and commands while a run goes on, the booking it opens, pictures of
// the three tabs, and the print through the real chooser to a PDF.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "WartungUmgebung.h"
#include "common/Bildordner.h"
#include "common/Druckprobe.h"
#include "framework/Fensterhilfen.h"
#include "platform/vb/Datum.h"
#include "maintenance/BuchungsPruefung.h"
#include "platform/ui/Masse.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Register.h"
#include "platform/ui/Tastencode.h"

namespace {

using vb::Variant;

// Parses the amount into a Currency so that the journal fields get exact decimals and no rounded
// double. EXPECT_TRUE does not stop the test: a text that fails to parse marks it as failed, and
// the function still returns c.
Variant betrag(const char* text) {
    vb::Currency c;
    EXPECT_TRUE(vb::Currency::ausText(QString::fromLatin1(text), c));
    return Variant(c);
}

// Fixture with one client, three accounts and three bookings, chosen so that each tab has
// something to find in 2024 or 2023. Derived fixtures must call its SetUp first and its TearDown
// last, since the window and the mask hook depend on the client environment below it.
class PruefungFenster : public WartungTest {
protected:
    // Becomes null by itself once the window is destroyed. The tests use that to prove a close,
    // and TearDown uses it to avoid deleting a window that has already gone.
    QPointer<BuchungsPrüfung> fenster;
    // Copied while the fixture is constructed, so before SetUp swaps the global hook; this is the
    // value TearDown puts back.
    std::function<void(int32_t)> vorherMaske = BuchungsmaskeZeigen;
    std::vector<int32_t> geoeffnet;

    void SetUp() override {
        WartungTest::SetUp();
        mandanten({{1, "Prüfmandant"}});
        MandantZustand& m = AktiverMandant();
        m.AktuellesBuchungsjahr = 2024;
        m.Hauptwährung = QStringLiteral("EUR");
        dao::Database& db = m.MandantDatenbank;
        // 7777 must stay out of this list, because booking 3 gets its error from the missing
        // account.
        for (const char* k : {"1000", "4930", "8400"})
            db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('%1', 'Konto %1', 'S')")
                           .arg(QString::fromLatin1(k)),
                       dao::dbFailOnError);
        // Two bookings of March, posted as a mask posts them, one of 2023 with
        // an account the chart lacks.
        buchung(1, vb::DateSerial(2024, 3, 5), "1000", "8400", "100");
        buchung(2, vb::DateSerial(2024, 3, 9), "1000", "4930", "40");
        buchung(3, vb::DateSerial(2023, 6, 1), "1000", "7777", "5");
        // Drops whatever the preparation may have reported, so a test can count messages from
        // zero.
        schirm->meldungen.clear();
        BuchungsmaskeZeigen = [this](int32_t nr) { geoeffnet.push_back(nr); };
    }
    void TearDown() override {
        // The window goes before the base class takes down the client it works on. The hook is
        // restored as well, because the lambda from SetUp holds this fixture's address.
        if (fenster) delete fenster.data();
        BuchungsmaskeZeigen = vorherMaske;
        WartungTest::TearDown();
    }

    // Writes a journal row directly, without posting to the accounts: net equals gross, the tax is
    // zero and the foreign amount equals the gross in EUR. The monthly totals come separately from
    // the branch for booking 1, so the journal and the totals can be made to differ.
    void buchung(int32_t nr, double datum, const char* aus, const char* gegen, const char* brutto) {
        dao::Database& db = AktiverMandant().MandantDatenbank;
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("LfdNr"), Variant(nr));
        rs.SetzeWert(QStringLiteral("Belegdatum"), Variant::Datum(datum));
        rs.SetzeWert(QStringLiteral("Belegnummer"), Variant(QString::number(nr)));
        rs.SetzeWert(QStringLiteral("Buchungstext"), Variant(QStringLiteral("Buchung %1").arg(nr)));
        rs.SetzeWert(QStringLiteral("EA"), Variant(false));
        rs.SetzeWert(QStringLiteral("Brutto"), betrag(brutto));
        rs.SetzeWert(QStringLiteral("Netto"), betrag(brutto));
        rs.SetzeWert(QStringLiteral("UStBetrag"), betrag("0"));
        rs.SetzeWert(QStringLiteral("Ausgangskonto"), Variant(QString::fromLatin1(aus)));
        rs.SetzeWert(QStringLiteral("Gegenkonto"), Variant(QString::fromLatin1(gegen)));
        rs.SetzeWert(QStringLiteral("Währung"), Variant(QStringLiteral("EUR")));
        rs.SetzeWert(QStringLiteral("Währungsbetrag"), betrag(brutto));
        rs.SetzeWert(QStringLiteral("Rechenart"), Variant(QStringLiteral("B")));
        rs.Update();
        rs.Close();
        // March's totals only for 8400 and 1000; 4930 stays unposted.
        if (nr == 1) {
            // 140 is already the sum of both March bookings on account 1000 (100 + 40), although
            // booking 2 is written later. Credit gets 100 for 8400 and nothing for 4930, so the
            // posted side of March is 140 against 100 while the journal has 140 on both sides.
            db.Execute(QStringLiteral("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, Monat03Soll) VALUES ('1000', 2024, 140)"),
                       dao::dbFailOnError);
            db.Execute(QStringLiteral("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, Monat03Haben) VALUES ('8400', 2024, 100)"),
                       dao::dbFailOnError);
        }
    }

    // The window is created without an owner; it either destroys itself on closing or is deleted
    // in TearDown. The events are processed here so that the tests meet a window that has been
    // shown and laid out.
    void oeffnen() {
        fenster = new BuchungsPrüfung();
        fenster->resize(1000, 600);
        fenster->Zeigen(nullptr);
        QApplication::processEvents();
    }
    ui::Tool* tool(const char* name) { return fenster->Werkzeugband->ToolNamens(QString::fromUtf8(name)); }
    // Calls the key handler directly, so the result does not depend on which control has the
    // focus. The call returns after the handler has finished, including a check that it started.
    void taste(int code, int shift = 0) { fenster->Form_KeyDown(code, shift); }
};

TEST_F(PruefungFenster, TabsUndDruckschalter) {
    oeffnen();
    ASSERT_TRUE(fenster->Werkzeugband);
    EXPECT_EQ(fenster->Caption(), QStringLiteral("Buchungsprüfung 2024"));
    EXPECT_EQ(fenster->TDBGrid1[1]->Caption(), QStringLiteral("Einzelprüfung 2024"));
    // Opening checks the tab in front and no other. The results of tabs 1 and 2 appear when their
    // tab is first selected, which the loop further down relies on.
    EXPECT_TRUE(fenster->Lauf.ErgebnisVorhanden[0]);
    EXPECT_FALSE(fenster->Lauf.ErgebnisVorhanden[1]);
    // Grid 0 as designed: the value fields, the status format, the amount format.
    EXPECT_EQ(fenster->TDBGrid1[0]->Columns(1).DataField(), QStringLiteral("Auswertung.Wert1Monat"));
    // In a VB number format the part before the semicolon serves zero and positive values, the
    // part after it negative ones, and each backslash makes the next character literal. So 0 reads
    // OK and -1, VB's True, reads Fehler.
    EXPECT_EQ(fenster->TDBGrid1[0]->Columns(5).NumberFormat(), QStringLiteral("\\O\\K;\\F\\e\\h\\l\\e\\r"));
    EXPECT_EQ(fenster->TDBGrid1[0]->Columns(1).NumberFormat(), AktiverMandant().Zahlenformate[0]);
    EXPECT_EQ(fenster->TDBGrid1[1]->Columns(3).Caption(), QStringLiteral("Soll\r\nKto"));
    EXPECT_FALSE(fenster->TDBGrid1[1]->Columns(9).Visible());
    // Rows count from 0 for January, so row 2 is March, the month whose posted debit and credit
    // differ by 40.
    EXPECT_EQ(fenster->TDBGrid1[0]->Zelltext(2, 5), QStringLiteral("Fehler"));
    EXPECT_EQ(fenster->TDBGrid1[0]->Zelltext(0, 5), QStringLiteral("OK"));

    struct Fall {
        int tab;
        bool drucken, tabelle;
    };
    // Tab 1: no faulty booking in 2024; tab 2: 4930 differs (Drucken stays
    // off there); tab 0 always has its 13 rows.
    for (const Fall f : {Fall{0, true, true}, Fall{1, false, false}, Fall{2, false, true}}) {
        SCOPED_TRACE(f.tab);
        // Selecting the tab is what runs its check; the tool states below are valid for the tab in
        // front and change with it.
        fenster->VideoSoftIndexTab1->setTab(f.tab);
        QApplication::processEvents();
        EXPECT_TRUE(fenster->Lauf.ErgebnisVorhanden[static_cast<size_t>(f.tab)]);
        EXPECT_EQ(tool("Drucken")->Enabled(), f.drucken);
        EXPECT_EQ(tool("DruckenTabelle")->Enabled(), f.tabelle);
    }
    // Tab 2 is still in front from the loop. Accounts 1000 and 8400 agree with their posted
    // totals, while 4930 has 40 in the journal and no posted row, which makes one faulty account.
    EXPECT_TRUE(fenster->Mh3dLabel2->text().contains(QStringLiteral("davon mit Fehler: 1")));
    EXPECT_EQ(fenster->TDBGrid1[2]->Zelltext(0, 0), QStringLiteral("4930"));
    // "Jahr - 1": only the tab in front is checked again.
    fenster->Werkzeug(QStringLiteral("Jahr - 1"));
    EXPECT_EQ(fenster->Caption(), QStringLiteral("Buchungsprüfung 2023"));
    // The year step throws away the results of all three tabs and renews the one for tab 2.
    // Keeping the others would show figures of 2024 under the caption 2023.
    EXPECT_EQ(fenster->Lauf.ErgebnisVorhanden, (std::array<bool, 3>{false, false, true}));
    // The check for 2023 runs on this selection and finds booking 3, whose contra account 7777 is
    // not in the chart. That gives the tab a row, so Drucken is now enabled, unlike in 2024.
    fenster->VideoSoftIndexTab1->setTab(1);
    EXPECT_EQ(fenster->Lauf.Ergebnistabelle[1].UpperBound(1), 1);
    EXPECT_TRUE(tool("Drucken")->Enabled());
    // A double click while another year is shown gives the message only.
    fenster->TDBGrid1[1]->setAktuelleZeile(0);
    fenster->TDBGrid1_DblClick(1);
    // Fatal on purpose: the next line reads element 0, which must exist.
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_EQ(schirm->meldungen[0].text,
              QStringLiteral("Die direkte Buchungsanzeige kann nur für das \reingestellte Buchungsjahr 2024 erfolgen!"));
    EXPECT_TRUE(geoeffnet.empty());
    // In the booking year the mask opens with the running number.
    AktiverMandant().AktuellesBuchungsjahr = 2023;
    fenster->TDBGrid1_DblClick(1);
    EXPECT_EQ(geoeffnet, std::vector<int32_t>{3});
}

// Prepares the database of client 9 as the linked one and then opens client 1 against it. The
// faulty-booking tab and the repair are unavailable with such a link, while the account check
// still has to work.
TEST_F(PruefungFenster, Direktverbindung) {
    ASSERT_TRUE(daten->mandantAnlegen(9, 2024));
    {
        // The linked database's split lines, as Morbek keeps them.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(daten->mandantPfad(9));
        // In DAO a new table needs its fields before it is appended, so the four fields come first
        // and Append then creates the table. The Journal already exists and gains its extra column
        // directly.
        dao::TableDef td = db.CreateTableDef(QStringLiteral("Splittbuchungen"));
        td.Fields().Append(td.CreateField(QStringLiteral("LfdNr"), dao::dbLong, 4));
        td.Fields().Append(td.CreateField(QStringLiteral("KontoNr"), dao::dbText, 10));
        td.Fields().Append(td.CreateField(QStringLiteral("Soll"), dao::dbCurrency, 8));
        td.Fields().Append(td.CreateField(QStringLiteral("Haben"), dao::dbCurrency, 8));
        db.TableDefs().Append(td);
        dao::TableDef j = db.TableDefs(QStringLiteral("Journal"));
        j.Fields().Append(j.CreateField(QStringLiteral("Splittbuchung"), dao::dbBoolean, 1));
        // Both handles are closed within this block, before client 1 opens the same file through
        // its link.
        db.Close();
        ws.Close();
    }
    // The setting has to be stored before client 1 is opened; the assertion after the opening
    // proves that the link was taken up. The booking year is set once more on the freshly opened
    // client.
    ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("MorbekDirektverbindung"), daten->mandantPfad(9)));
    ASSERT_TRUE(daten->mandantOeffnen(1));
    ASSERT_TRUE(AktiverMandant().Direktverbindung);
    AktiverMandant().AktuellesBuchungsjahr = 2024;
    oeffnen();
    EXPECT_FALSE(fenster->VideoSoftIndexTab1->TabEnabled(1));
    EXPECT_FALSE(tool("Reparatur")->Enabled());
    fenster->VideoSoftIndexTab1->setTab(2);
    EXPECT_TRUE(fenster->Lauf.ErgebnisVorhanden[2]);
    // Turns each message of the opening or the account check into a failure that carries its text,
    // which says more than a wrong count. The list is then cleared, so the last expectation judges
    // the repair alone.
    for (const auto& m : schirm->meldungen) ADD_FAILURE() << m.text.toStdString();
    schirm->meldungen.clear();
    // The command is called past its disabled tool, because the handler itself must also do
    // nothing and stay silent.
    fenster->Werkzeug(QStringLiteral("Reparatur"));
    EXPECT_TRUE(schirm->meldungen.empty());
}

// Commands that would start a check are ignored while one runs; Escape
// cancels it, and closes the window when none runs.
TEST_F(PruefungFenster, WaehrendEinesLaufs) {
    oeffnen();
    fenster->VideoSoftIndexTab1->setTab(2);
    int laeufe = 0;
    // The run calls this hook while it works, so commands issued here arrive in the middle of a
    // check. The counter limits them to the first call; otherwise each further call would send
    // them again.
    fenster->Lauf.Ereignisse = [&] {
        ++laeufe;
        if (laeufe != 1) return;
        taste('R', ui::vbCtrlMask);
        fenster->Werkzeug(QStringLiteral("Jahr + 1"));
        fenster->Werkzeug(QStringLiteral("Reparatur"));
        fenster->VideoSoftIndexTab1->setTab(1);
        // Comes last, because it ends the run: the commands before it must meet a check that is
        // still active.
        taste(ui::vbKeyEscape);
    };
    // Starts the check of tab 2 and returns when it has ended, so what follows sees the final
    // state. A window that still exists proves that Escape cancelled without closing, and the year
    // 2024 proves that the year step was ignored.
    taste('R', ui::vbCtrlMask);
    ASSERT_TRUE(fenster);
    EXPECT_EQ(fenster->Lauf.Pruefjahr, 2024);
    EXPECT_TRUE(schirm->meldungen.empty());
    EXPECT_FALSE(fenster->Lauf.ErgebnisVorhanden[1]);
    EXPECT_TRUE(fenster->Mh3dLabel2->text().endsWith(QStringLiteral("  Prüfung abgebrochen")));
    EXPECT_FALSE(fenster->Lauf.PruefungLaeuft);
    // Idle: Escape closes.
    fenster->Lauf.Ereignisse = [] {};
    taste(ui::vbKeyEscape);
    // The close is completed by pending events; after this call the QPointer must have turned
    // null.
    QApplication::processEvents();
    EXPECT_FALSE(fenster);
}

TEST_F(PruefungFenster, SchliessenWaehrendEinesLaufs) {
    oeffnen();
    fenster->VideoSoftIndexTab1->setTab(2);
    bool nachSchliessen = false;
    fenster->Lauf.Ereignisse = [&] {
        // Once the close has ended the run, later calls leave here, so close is not repeated and
        // the recorded result is not overwritten.
        if (!fenster->Lauf.PruefungLaeuft) return;
        fenster->close();
        // The window stays while its run ends.
        nachSchliessen = fenster && !fenster->Lauf.PruefungLaeuft;
    };
    // The check is still on the call stack when close is called inside it. Destroying the window
    // at that point would leave the running handler without its object, so the window has to
    // outlive this call and go afterwards.
    taste('R', ui::vbCtrlMask);
    EXPECT_TRUE(nachSchliessen);
    ASSERT_TRUE(fenster);
    // Two passes, so that events queued during the first one are handled as well.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(fenster);
}

TEST_F(PruefungFenster, BildJedesTabs) {
    oeffnen();
    const char* namen[] = {"buchungspruefung_schnell.png", "buchungspruefung_einzel.png", "buchungspruefung_konten.png"};
    for (int tab = 0; tab < 3; ++tab) {
        fenster->VideoSoftIndexTab1->setTab(tab);
        QApplication::processEvents();
        const QImage bild = fenster->grab().toImage();
        EXPECT_TRUE(bild.save(Bildordner() + u'/' + QString::fromLatin1(namen[tab])));
        ui::TDBGrid* g = fenster->TDBGrid1[static_cast<size_t>(tab)];
        // Converts the grid's position to window coordinates, because the picture was taken of the
        // whole window.
        const QRect r(g->mapTo(fenster.data(), QPoint(0, 0)), g->size());
        QSet<QRgb> farben;
        // Sampling every second pixel in both directions reads about a quarter of the area. More
        // than three colours means that something besides a blank surface was drawn.
        for (int y = r.top(); y < r.bottom(); y += 2)
            for (int x = r.left(); x < r.right(); x += 2) farben.insert(bild.pixel(x, y));
        EXPECT_GT(farben.size(), 3) << tab;
    }
    // The totals row yellow, a faulty month's text red.
    const ui::Style stil = fenster->TDBGrid1[0]->Zellstil(12, 0);
    // Row 12 follows the twelve months in rows 0 to 11 and holds the totals.
    EXPECT_EQ(stil.BackColor, QColor(255, 255, 0));
    EXPECT_EQ(fenster->TDBGrid1[0]->Zellstil(2, 1).ForeColor, QColor(255, 0, 0));
}

class PruefungDruck : public PruefungFenster {
protected:
    QTemporaryDir ausgabe;
    // Optional, so that the report state can begin after the client has been set up and end before
    // it is taken down; a plain member would outlive TearDown.
    std::optional<Reportzustand> reportzustand;
    int seitenzahl = 0;
    void SetUp() override {
        PruefungFenster::SetUp();
        ASSERT_TRUE(GelieferteProjekteKopieren(programmordner.path(), {QStringLiteral("Jahreswerte*.CRD")},
                                               QStringLiteral("Jahreswerte1.CRD")));
        ASSERT_TRUE(GelieferteProjekteKopieren(programmordner.path(), {QStringLiteral("Prüfung*.LST")},
                                               QStringLiteral("PrüfungEinzelprüfung1.LST")));
        reportzustand.emplace();
    }
    void TearDown() override {
        reportzustand.reset();
        PruefungFenster::TearDown();
    }
    // Prints the tab in front through the real chooser: the hook fills in the dialog and presses
    // its button in place of a user. Messages or unknown names in the report fail the test. The
    // text of the PDF comes back with a form feed between pages, and seitenzahl keeps the number
    // of pages.
    QString drucken(const QString& datei) {
        const QString pdf = ausgabe.filePath(datei);
        DruckLLZeigen = [&](DruckLL& d) {
            d.ArtSetzen(3);
            d.DateiArtSetzen(0);
            d.Exportdatei->setText(pdf);
            d.commask_Click(1);
        };
        fenster->Werkzeug(QStringLiteral("Drucken"));
        for (const auto& m : schirm->meldungen) ADD_FAILURE() << m.text.toStdString();
        EXPECT_EQ(report::UnbekannteNamen(ReportJob), QStringList());
        const QStringList seiten = druckhilfen::pdfSeiten(pdf);
        seitenzahl = int(seiten.size());
        return seiten.join(u'\f');
    }
};

TEST_F(PruefungDruck, JahreswerteUndEinzelpruefung) {
    oeffnen();
    const QString s = drucken(QStringLiteral("jahreswerte.pdf"));
    // The card holds all thirteen rows once, not a page per row.
    EXPECT_EQ(seitenzahl, 1);
    for (const char* monat : {"Januar", "März", "Dezember", "Summen"})
        EXPECT_TRUE(s.contains(QString::fromUtf8(monat))) << monat << "\n" << s.toStdString();
    // The reader may join the status to the amount before it.
    const auto zeile = [&](const char* anfang) { return zeilenMit(s, QString::fromUtf8(anfang)).join(u'|').remove(u' '); };
    // The amounts are posted debit and credit (140 and 100), then journal debit and credit (140
    // and 140). A second line containing the month would be joined with a bar and break the
    // comparison.
    EXPECT_EQ(zeile("März"), QStringLiteral("März140,00100,00140,00140,00Fehler"));
    EXPECT_EQ(zeile("Januar"), QStringLiteral("Januar0,000,000,000,00OK"));
    // Equal to March, since no other month of 2024 has a booking; the 5 from 2023 must not appear
    // here.
    EXPECT_EQ(zeile("Summen"), QStringLiteral("Summen140,00100,00140,00140,00Fehler"));

    // Tab 1 has nothing to print in 2024, so the test moves to 2023, where booking 3 is faulty.
    fenster->Werkzeug(QStringLiteral("Jahr - 1"));
    fenster->VideoSoftIndexTab1->setTab(1);
    const QString e = drucken(QStringLiteral("einzel.pdf"));
    EXPECT_TRUE(e.contains(QStringLiteral("Buchung 3"))) << e.toStdString();
    EXPECT_FALSE(zeilenMit(e, QStringLiteral("01.06.2023")).isEmpty()) << e.toStdString();
    // value(0) yields an empty string when no line matches, so a missing line fails the
    // expectation without an invalid access.
    EXPECT_TRUE(zeilenMit(e, QStringLiteral("01.06.2023")).value(0).endsWith(QStringLiteral(" 2"))) << e.toStdString();
}

}  // namespace

// The narrow status and error columns still show their whole caption
// ("St..." was all a user saw of "Status").
TEST_F(PruefungFenster, SchmaleSpaltenZeigenIhreUeberschrift) {
    oeffnen();
    for (int tab = 0; tab < 3; ++tab) {
        fenster->VideoSoftIndexTab1->setTab(tab);
        QApplication::processEvents();
        ui::TDBGrid* g = fenster->TDBGrid1[static_cast<size_t>(tab)];
        const QFontMetrics fm(g->font());
        for (int s = 0; s < g->Columns().Count(); ++s) {
            // Hidden columns, such as column 9 of tab 1, have no caption to cut off.
            if (!g->Columns(s).Visible()) continue;
            // Each caption line is measured alone: "Soll\r\nKto" needs room for the wider of
            // "Soll" and "Kto", not for both together. Widths are kept in twips and are converted
            // to pixels before the comparison, with 8 pixels added for the margin.
            for (const QString& zeile : g->Columns(s).Caption().split(QStringLiteral("\r\n")))
                EXPECT_GE(ui::TwipsZuPixelX(g->Columns(s).Width()), fm.horizontalAdvance(zeile) + 8)
                    << "tab " << tab << " column " << zeile.toStdString();
        }
    }
}
