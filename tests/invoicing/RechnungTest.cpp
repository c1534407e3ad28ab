// The invoice window on a small client: opening, modes and commands, the
// lines' sums, inserting, moving, renumbering, the header's store and the
// layout rules.

#include "RechnungUmgebung.h"

#include "platform/ui/ElastischesFeld.h"
#include "common/Bildordner.h"
#include "platform/ui/Tastencode.h"


// Both invoices carry the same date, so the one expected, 2, is the one with the higher number and
// the later insert.
TEST_F(RechnungTest, OeffnetDieNeuesteRechnungMitIhrenZeilen) {
    rechnung(1, 1);
    rechnung(2, 3);
    Rechnung* r = oeffnen();
    EXPECT_EQ(r->Caption(), QStringLiteral("Rechnungen bearbeiten"));
    EXPECT_EQ(vb::CLng(r->Data1->Recordset().Wert(QStringLiteral("RgNr"))), 2);
    EXPECT_EQ(r->TDBGrid1->Zeilenzahl(), 3);
    EXPECT_FALSE(r->Eingabemodus);
    // A second command shows the same window.
    EXPECT_EQ(Rechnung::Instanz(), r);
}

// The first argument of EingabemodusSetzen is true for browsing and false for editing. While
// editing, the tools Neu and Schließen stay in place but take over saving and cancelling, which is
// why only their captions change and the other tools are locked.
TEST_F(RechnungTest, BefehleInBeidenModenUndNachDerBearbeitung) {
    rechnung(1, 2);
    Rechnung* r = oeffnen();
    const QStringList alle = {QStringLiteral("Neu"), QStringLiteral("Ändern"), QStringLiteral("Löschen"), QStringLiteral("Suchen"),
                              QStringLiteral("Drucken"), QStringLiteral("Kunde"), QStringLiteral("EMail"),
                              QStringLiteral("Optionen"), QStringLiteral("Schließen")};
    EXPECT_EQ(aktive(), alle);
    r->EingabemodusSetzen(false, false);
    EXPECT_EQ(aktive(), (QStringList{QStringLiteral("Neu"), QStringLiteral("Schließen")}));
    EXPECT_EQ(r->Werkzeug(QStringLiteral("Neu"))->Caption(), QStringLiteral("Speichern<F9>"));
    EXPECT_EQ(r->Werkzeug(QStringLiteral("Schließen"))->Caption(), QStringLiteral("Abbruch"));
    // Either way of locking the field is accepted, disabled or read-only.
    EXPECT_FALSE(r->TDBNumber1[0]->isEnabled() && !r->TDBNumber1[0]->ReadOnly());
    EXPECT_TRUE(r->TDBNumber1[3]->isEnabled());
    r->EingabemodusSetzen(true, false);
    EXPECT_EQ(aktive(), alle);
    EXPECT_EQ(r->Werkzeug(QStringLiteral("Neu"))->Caption(), QStringLiteral("Neu<F9>"));
    // A tool whose window is not set up stays disabled.
    RechnungKundeZeigen = nullptr;
    // The tools are worked out again here, so the cleared hook shows in the state of Kunde.
    r->SymbolleisteFreigeben(false);
    EXPECT_FALSE(r->WerkzeugFrei(QStringLiteral("Kunde")));
}

// With an empty table the commands that need a current invoice are locked, and the menu has to
// agree with the toolbar.
TEST_F(RechnungTest, OhneRechnungNurNeuSuchenSchliessenOptionen) {
    Rechnung* r = oeffnen();
    EXPECT_EQ(aktive(), (QStringList{QStringLiteral("Neu"), QStringLiteral("Suchen"), QStringLiteral("Optionen"),
                                      QStringLiteral("Schließen")}));
    const QStringList menue = r->KontextmenüEinträge();
    // Stops the test on a shorter menu, since entries up to index 10 are read next.
    ASSERT_EQ(menue.size(), 11);
    // The last part of the entry is 1 without an invoice and empty when there is one, as the next
    // test expects.
    EXPECT_EQ(menue[6], QStringLiteral("Rechnung löschen;Löschen;1"));
    EXPECT_EQ(menue[10], QStringLiteral("Speicherfeld: Nicht eingestellt"));
}

TEST_F(RechnungTest, KontextmenueInBeidenModen) {
    rechnung(1, 1);
    Rechnung* r = oeffnen();
    QStringList m = r->KontextmenüEinträge();
    EXPECT_EQ(m[0], QStringLiteral("Drucken;Drucken"));
    EXPECT_EQ(m[4], QStringLiteral("Symbolleiste ausblenden;;;0"));
    EXPECT_EQ(m[6], QStringLiteral("Rechnung löschen;Löschen;"));
    r->Speicherfeld = QStringLiteral("Betreff");
    // The menu text is built on each call, so a Speicherfeld set a moment ago already appears in
    // it.
    EXPECT_EQ(r->KontextmenüEinträge()[10], QStringLiteral("Speicherfeld: Betreff"));
    r->EingabemodusSetzen(false, false);
    m = r->KontextmenüEinträge();
    // The entries save and cancel, yet they carry the tool names Neu and Schließen, the same
    // double use as in the toolbar.
    EXPECT_EQ(m, (QStringList{QStringLiteral("Rechnung speichern;Neu"), QStringLiteral("Eingabe abbrechen ohne speichern;Schließen"),
                              QString(), QStringLiteral("Zurück;Ende")}));
    r->EingabemodusSetzen(true, false);
}

// SuchNr and KundenNr can be called from outside the window. While an invoice is being edited they
// must leave the record alone and report it, otherwise the entry in progress would lose its
// record.
TEST_F(RechnungTest, EinstiegspunkteImBearbeitungsmodusAbgewiesen) {
    rechnung(1, 1);
    rechnung(2, 1);
    Rechnung* r = oeffnen();
    r->SuchNr(1);
    EXPECT_EQ(vb::CLng(r->Data1->Recordset().Wert(QStringLiteral("RgNr"))), 1);
    r->SuchNr(99);  // unknown: the invoice stays
    EXPECT_EQ(vb::CLng(r->Data1->Recordset().Wert(QStringLiteral("RgNr"))), 1);
    // An unknown number is passed over in silence; only the edit mode leads to a message.
    EXPECT_TRUE(schirm->meldungen.empty());
    r->EingabemodusSetzen(false, false);
    r->SuchNr(2);
    EXPECT_EQ(vb::CLng(r->Data1->Recordset().Wert(QStringLiteral("RgNr"))), 1);
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("In der Rechnungsmaske wird gerade eine Rechnung bearbeitet!")));
    // Cleared so that the same text, if found again, must come from KundenNr.
    schirm->meldungen.clear();
    r->KundenNr(7);
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("In der Rechnungsmaske wird gerade eine Rechnung bearbeitet!")));
    r->EingabemodusSetzen(true, false);
}

// Follows one set of totals through stored lines, a current row, an unsaved row and the same row
// once stored. The danger is counting the current row twice, once from the grid and once from the
// table.
TEST_F(RechnungTest, SummeZaehltJedeZeileEinmal) {
    rechnung(1, 3);  // 10, 20, 30 net at 19 %
    Rechnung* r = oeffnen();
    r->EingabemodusSetzen(false, false);
    r->RechnungSummieren(vb::Variant(), false);
    // Amount 0 is net, 1 the tax and 2 gross: 10 + 20 + 30 = 60, with 19 % tax 11.40 and gross
    // 71.40.
    EXPECT_EQ(betrag(0), vb::Currency::ausGanzzahl(60));
    EXPECT_EQ(betrag(2).toInvariantString(), QStringLiteral("71.4"));
    EXPECT_EQ(betrag(1).toInvariantString(), QStringLiteral("11.4"));
    // The current stored line with an empty line number: no second count.
    r->TDBGrid1->setAktuelleZeile(1);
    r->RechnungSummieren(vb::Variant(), false);
    EXPECT_EQ(betrag(0), vb::Currency::ausGanzzahl(60));
    // A new unsaved row counts once.
    ui::TDBGrid& g = *r->TDBGrid1;
    // The row after the last stored one is the new-line row.
    g.setAktuelleZeile(g.Zeilenzahl());
    g.Columns(QStringLiteral("Menge")).setValue(vb::Variant(2.0f));
    g.Columns(QStringLiteral("UStKuerzel")).setValue(vb::Variant(int16_t(2)));
    g.Columns(QStringLiteral("EinzelpreisNetto")).setValue(vb::Variant(vb::Currency::ausGanzzahl(5)));
    // Setting the cells is enough to renew the totals, no call to RechnungSummieren is needed. The
    // new row adds 2 x 5 = 10 net and, with 7 % from code 2, 10.70 gross: 60 + 10 = 70 and 71.40 +
    // 10.70 = 82.10.
    EXPECT_EQ(betrag(0), vb::Currency::ausGanzzahl(70));
    EXPECT_EQ(betrag(2).toInvariantString(), QStringLiteral("82.1"));
    // Stored: still once.
    ASSERT_TRUE(g.Update());
    EXPECT_EQ(texte(1).size(), 4);
    r->RechnungSummieren(vb::Variant(), false);
    EXPECT_EQ(betrag(0), vb::Currency::ausGanzzahl(70));
    r->EingabemodusSetzen(true, false);
}

// Line numbers have to stay gapless from 1 through each operation, because the order of the lines
// depends on them.
TEST_F(RechnungTest, NummerierenEinfuegenVerschieben) {
    rechnung(1, 0);
    zeile(1, 1, QStringLiteral("a"), 10, 19);
    zeile(1, 2, QStringLiteral("b"), 10, 19);
    zeile(1, 4, QStringLiteral("c"), 10, 19);
    Rechnung* r = oeffnen();
    r->EingabemodusSetzen(false, false);
    r->RechnungSummieren(vb::Variant(), true);
    EXPECT_EQ(texte(1), (QStringList{"1:a", "2:b", "3:c"}));
    zeile(1, 4, QStringLiteral("d"), 10, 19);
    // Line d was inserted by SQL behind the grid, so the grid has to load the lines again before
    // anything works on them.
    r->PositionenLaden();
    // The argument is a line number, not a grid row: the new empty line becomes 2, and b, c and d
    // move on by one.
    ASSERT_TRUE(r->ZeileEinfügen(2));
    EXPECT_EQ(texte(1), (QStringList{"1:a", "2:", "3:b", "4:c", "5:d"}));
    EXPECT_TRUE(r->PositionenGeaendert);
    // Moving: the first line up and the last down change nothing.
    r->TDBGrid1->setAktuelleZeile(0);
    // Index 1 moves a line up and index 0 moves it down, while the grid row set before it counts
    // from 0.
    r->Command1_Click(1);
    EXPECT_EQ(texte(1), (QStringList{"1:a", "2:", "3:b", "4:c", "5:d"}));
    r->TDBGrid1->setAktuelleZeile(4);
    r->Command1_Click(0);
    EXPECT_EQ(texte(1), (QStringList{"1:a", "2:", "3:b", "4:c", "5:d"}));
    r->TDBGrid1->setAktuelleZeile(0);
    r->Command1_Click(0);
    EXPECT_EQ(texte(1), (QStringList{"1:", "2:a", "3:b", "4:c", "5:d"}));
    // The current row follows the line that was moved. The next click relies on this, since it
    // moves the same line back up without selecting it again.
    EXPECT_EQ(r->TDBGrid1->AktuelleZeile(), 1);
    r->Command1_Click(1);
    EXPECT_EQ(texte(1), (QStringList{"1:a", "2:", "3:b", "4:c", "5:d"}));
    r->EingabemodusSetzen(true, false);
}

// Each operation on the lines changes several records, so it must take effect completely or not at
// all. A probe makes one write after another fail, and the stored lines have to match the starting
// state every time.
TEST_F(RechnungTest, FehlerBeimZeilenschreibenLaesstDieZeilenWieVorher) {
    rechnung(1, 0);
    zeile(1, 1, QStringLiteral("a"), 10, 19);
    zeile(1, 2, QStringLiteral("b"), 10, 19);
    zeile(1, 4, QStringLiteral("c"), 10, 19);
    zeile(1, 5, QStringLiteral("d"), 10, 19);
    Rechnung* r = oeffnen();
    r->EingabemodusSetzen(false, false);
    const QStringList vorher = texte(1);
    struct Schritt {
        const char* name;
        int schreibvorgaenge;
        std::function<void()> tun;
    };
    // The number is how many writes the loop makes fail in turn. It must not exceed the writes the
    // operation really makes, or the last round would meet no failure and change the lines. Moving
    // takes two, one for each of the lines that swap places.
    const Schritt schritte[] = {
        {"einfügen", 4, [&] { r->ZeileEinfügen(2); }},
        {"nummerieren", 4, [&] { r->RechnungSummieren(vb::Variant(), true); }},
        {"verschieben", 2,
         [&] {
             r->TDBGrid1->setAktuelleZeile(1);
             r->Command1_Click(0);
         }},
    };
    for (const Schritt& s : schritte) {
        for (int k = 1; k <= s.schreibvorgaenge; ++k) {
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(k));
            // The probe receives the number of the write and throws at the k-th. This works only
            // if the count starts at 1 again for each operation.
            RechnungZeilenSchreibprobe = [k](int n) {
                if (n == k) throw vb::Fehler(3022, QStringLiteral("Probe"));
            };
            // Each round has to produce its own message, so the earlier ones are removed.
            schirm->meldungen.clear();
            s.tun();
            EXPECT_EQ(texte(1), vorher);
            EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Fehler beim Speichern der Einzelzeile!")));
        }
    }
    RechnungZeilenSchreibprobe = nullptr;
    r->EingabemodusSetzen(true, false);
}

// First a store that is refused, then one that succeeds on the same open edit. The refusal must
// leave the edit mode on so that the user can correct the date.
TEST_F(RechnungTest, KopfSpeichernPrueftDatumUndSpeichertLeeresAlsNull) {
    rechnung(1, 1);
    Rechnung* r = oeffnen();
    r->EingabemodusSetzen(false, false);
    r->TDBDate1[0]->setValue(vb::Variant::Null());
    // Values set from code are flagged as changed by hand, so that they count as entries made in
    // the field.
    r->TDBDate1[0]->setDataChanged(true);
    EXPECT_FALSE(r->Data1->Speichern());
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Das Rechnungsdatum ist noch nicht angegeben.")));
    EXPECT_TRUE(r->Eingabemodus);
    // Day 45352 is 1 March 2024, within the client's booking year.
    r->TDBDate1[0]->setValue(vb::Variant::Datum(45352));
    r->TDBDate1[0]->setDataChanged(true);
    // Both the bound key and the visible text are emptied, so that neither can bring customer 7
    // back.
    r->Kunde->setBoundText(QString());
    r->Kunde->setText(QString());
    r->Kunde->setDataChanged(true);
    r->TDBText1[2]->setText(QString(50, u'x'));
    ui::GebundenGeaendertSetzen(r->TDBText1[2], true);
    EXPECT_TRUE(r->Data1->Speichern());
    // A successful store ends the edit mode by itself.
    EXPECT_FALSE(r->Eingabemodus);
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT KdNr, Lieferdatum, Zahlungsbetrag, Betreff FROM Vorgang"),
                                           dao::dbOpenSnapshot);
    // The emptied customer has to arrive as Null, not as 0 or an empty text. Delivery date and
    // payment amount were never filled and must stay Null after the store as well.
    EXPECT_TRUE(rs.Wert(0).istNull());
    EXPECT_TRUE(rs.Wert(1).istNull());
    EXPECT_TRUE(rs.Wert(2).istNull());
    // Fifty characters must come back in full, without being cut.
    EXPECT_EQ(vb::CStr(rs.Wert(3)), QString(50, u'x'));
    r->EingabemodusSetzen(true, false);
}

// The client has no rate for USD, so the window cannot convert. On entering edit mode it reports
// this and goes back to the main currency with rate 1, instead of calculating with a rate that
// does not exist.
TEST_F(RechnungTest, FremdwaehrungOhneKursGehtZurHauptwaehrung) {
    rechnung(1, 1);
    AktiverMandant().Hauptwährung = QStringLiteral("EUR");
    WechselkursVorgabe();
    Rechnung* r = oeffnen();
    r->Währung->setText(QStringLiteral("USD"));
    r->EingabemodusSetzen(false, false);
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Achtung! Es konnte für das angegebene Rechnungsdatum kein")));
    EXPECT_EQ(schirm->meldungen.back().titel, QStringLiteral("Kein Wechselkurs vorhanden"));
    EXPECT_EQ(r->Währung->Text().trimmed(), QStringLiteral("EUR"));
    EXPECT_EQ(r->Kurs, 1.0);
    r->EingabemodusSetzen(true, false);
}

// These rules are plain functions, so the test does without the fixture, a database and a window.
TEST(RechnungLayout, RegelnAlsTabelle) {
    // The height is the number of rows, cut off at the second argument, plus 2.5: 40 rows with a
    // limit of 15 give 17.5. A limit of 0 means no cut, so 3 rows give 5.5.
    EXPECT_DOUBLE_EQ(DropDownHoehe(0, 15), 2.5);
    EXPECT_DOUBLE_EQ(DropDownHoehe(40, 15), 17.5);
    EXPECT_DOUBLE_EQ(DropDownHoehe(3, 0), 5.5);
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(RechnungPixelRunden(2.5), 2);
    EXPECT_EQ(RechnungPixelRunden(3.5), 4);
    EXPECT_EQ(RechnungPixelRunden(-0.5), 0);
    // 40000 lies above 32767, the top of a 16-bit integer, and raises an error instead of wrapping
    // round; so does a value that is not a number.
    EXPECT_THROW(RechnungPixelRunden(40000.0), vb::Fehler);
    EXPECT_THROW(RechnungPixelRunden(std::nan("")), vb::Fehler);
}

TEST_F(RechnungTest, BildInBeidenModenBeiZweiGroessen) {
    rechnung(1, 3);
    Rechnung* r = oeffnen();
    for (const QSize groesse : {QSize(900, 640), QSize(1280, 860)}) {
        r->resize(groesse);
        QApplication::processEvents();
        for (const bool eingabe : {false, true}) {
            // The argument is negated because true stands for browsing.
            r->EingabemodusSetzen(!eingabe, false);
            QApplication::processEvents();
            // No label covers another control of the panel.
            ui::ElastischesFeld* feld = r->ElasticOne1;
            // Only direct children are compared, since their geometry and the label rectangles
            // share the panel's coordinates.
            for (QWidget* kind : feld->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QRect b = feld->KindBeschriftungsRechteck(kind);
                // A control without a label gives an empty rectangle and has nothing to check.
                if (b.isEmpty()) continue;
                for (QWidget* anderes : feld->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    // Hidden controls may share a place with a label, because they cover nothing
                    // on screen.
                    if (anderes == kind || !anderes->isVisible()) continue;
                    EXPECT_FALSE(b.intersects(anderes->geometry()))
                        << kind->objectName().toStdString() << " label over " << anderes->objectName().toStdString();
                }
            }
            const QImage bild = r->grab().toImage();
            EXPECT_EQ(bild.size(), groesse);
            // The name holds only the width and the mode, which is enough to keep the four
            // pictures apart, as the two sizes differ in width.
            EXPECT_TRUE(bild.save(Bildordner() + QStringLiteral("/rechnung_%1_%2.png")
                                                     .arg(groesse.width())
                                                     .arg(eingabe ? QStringLiteral("eingabe") : QStringLiteral("ansicht"))));
        }
        r->EingabemodusSetzen(true, false);
    }
}

TEST_F(RechnungTest, WaehrungHinUndZurueckGibtDieSelbenPreise) {
    AktiverMandant().Hauptwährung = QStringLiteral("EUR");
    WechselkursVorgabe();
    sql(QStringLiteral("INSERT INTO Wechselkurse (LfdNr, Einheit, Währung, Kurs, Hauptwährung, Von) "
                       "VALUES (90, 1, 'USD', 2, 'EUR', #01-01-2000#)"));
    rechnung(1, 0);
    sql(QStringLiteral("INSERT INTO Vorgangszeilen (RgNr, Zeile, Menge, UStKuerzel, EinzelpreisNetto, GesamtpreisNetto, "
                       "GesamtpreisBrutto) VALUES (1, 1, 3, 1, 10.01, 30.03, 35.74)"));
    sql(QStringLiteral("INSERT INTO Vorgangszeilen (RgNr, Zeile, Menge, UStKuerzel, EinzelpreisNetto, GesamtpreisNetto, "
                       "GesamtpreisBrutto) VALUES (1, 2, 1, 2, 0.03, 0.03, 0.03)"));
    Rechnung* r = oeffnen();
    r->EingabemodusSetzen(false, false);
    // Reads the prices from the database in line order, so the comparison covers what is stored
    // and not what the grid shows.
    const auto preise = [&] {
        QStringList p;
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT EinzelpreisNetto, GesamtpreisBrutto FROM Vorgangszeilen ORDER BY Zeile"), dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            p << vb::CCur(rs.Wert(0)).toInvariantString() + u'/' + vb::CCur(rs.Wert(1)).toInvariantString();
        return p;
    };
    const QStringList vorher = preise();
    const auto wechseln = [&](const char* w) {
        r->Währung->setBoundText(QString::fromUtf8(w));
        r->Währung->setText(QString::fromUtf8(w));
        // The handler is called directly, standing for the user's choice in the list.
        r->Währung_ItemChange();
    };
    wechseln("USD");
    EXPECT_EQ(r->Kurs, 2.0);
    EXPECT_EQ(preise(), (QStringList{"5.01/17.89", "0.02/0.02"}));
    wechseln("EUR");
    EXPECT_EQ(preise(), vorher);
    // A failure at the second line's write changes no line and puts the currency back.
    RechnungZeilenSchreibprobe = [](int n) {
        if (n == 2) throw vb::Fehler(3022, QStringLiteral("Probe"));
    };
    wechseln("USD");
    RechnungZeilenSchreibprobe = nullptr;
    EXPECT_EQ(preise(), vorher);
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Fehler beim Speichern der Einzelzeile!")));
    EXPECT_EQ(r->Währung->Text().trimmed(), QStringLiteral("EUR"));
    // The rate has to return together with the currency, or later conversions would start from the
    // wrong base.
    EXPECT_EQ(r->Kurs, 1.0);
    r->EingabemodusSetzen(true, false);
}

// Deletes the lines first through ZeilenLoeschen with failing writes, then through the key handler
// without failures.
TEST_F(RechnungTest, DreiMarkierteZeilenLoeschenNummeriertNeu) {
    rechnung(1, 5);
    Rechnung* r = oeffnen();
    r->EingabemodusSetzen(false, false);
    ui::TDBGrid& g = *r->TDBGrid1;
    const auto markieren = [&] {
        g.SelBookmarks().Clear();
        for (long z : {0L, 2L, 3L}) g.SelBookmarks().Add(g.RowBookmark(z));
    };
    // A failure at each write changes no line.
    const QStringList vorher = texte(1);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        RechnungZeilenSchreibprobe = [k](int n) {
            if (n == k) throw vb::Fehler(3022, QStringLiteral("Probe"));
        };
        // The selection is made anew in each round, so no round depends on what the failed one
        // before left marked.
        markieren();
        ASSERT_EQ(g.SelBookmarks().Count(), 3);
        EXPECT_FALSE(r->ZeilenLoeschen({g.SelBookmarks().Item(0), g.SelBookmarks().Item(1), g.SelBookmarks().Item(2)}));
        EXPECT_EQ(texte(1), vorher);
    }
    RechnungZeilenSchreibprobe = nullptr;
    markieren();
    g.setFocus();
    int taste = ui::vbKeyDelete;
    // The key code is passed by reference; the handler sets it to 0 to show that the key is used
    // up and the grid must not act on it again.
    r->TDBGrid1_KeyDown(taste, 0);
    EXPECT_EQ(taste, 0);
    EXPECT_EQ(texte(1), (QStringList{"1:Zeile 2", "2:Zeile 5"}));
    EXPECT_EQ(betrag(0), vb::Currency::ausGanzzahl(70));
    r->EingabemodusSetzen(true, false);
}
