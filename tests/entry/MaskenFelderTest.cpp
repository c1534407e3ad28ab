// The booking mask's bound fields, their modes, the layout's input order,
// hidden elements and the balances of a changed or a split booking.

#include <QLabel>
#include <QLineEdit>

#include "MaskenUmgebung.h"
#include "app/Einrichtung.h"
#include "app/MDIForm1.h"
#include "app/Programmteile.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Ereignisse.h"
#include "core/Einstellungen.h"
#include "entry/MaskenSalden.h"
#include "framework/Maskenlayout.h"
#include "framework/Titelhinweis.h"
#include "posting/Verknuepfung.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

// Drives the booking mask against a test client's journal and reads back what its widgets, toolbar
// and settings hold. Bookings go in through buchen, or through SQL where a column needs a set
// value, and must be there before oeffnen loads the mask into fenster. The balance tests need no
// window: they call SaldoVorUndNach, Altbuchungsanteil and MonatsanteilErmitteln directly. Layout,
// options, registered commands and the hint callback live outside the window, so a test that
// changes them may have to put them back itself. Amounts and rates in SQL are scaled by 10000.
TEST_F(MaskenTest, GebundeneFelderZeigenDieBuchung) {
    ASSERT_TRUE(buchen("1000", "4400", false, "119", D(2024, 1, 5)));
    ASSERT_TRUE(buchen("1000", "4900", true, "25", D(2024, 1, 6)));
    // Written past the mask, so that booking 2 differs from booking 1 in each of these columns;
    // 190000 is the scaled form of the 19,00 expected below.
    db().SqliteAusfuehren("UPDATE Journal SET Buchungsart = 'FR', UStProzent = 190000, Rechenart = 'N' WHERE LfdNr = 2", {});
    ASSERT_TRUE(oeffnen(0, 2));
    EXPECT_EQ(vb::CDate(fenster->TDBDate1->Value()), D(2024, 1, 6));
    EXPECT_EQ(fenster->KontoAusgang->Text(), QStringLiteral("1000 Kasse"));
    EXPECT_EQ(fenster->KontoGegen->Text(), QStringLiteral("4900 Aufwand"));
    EXPECT_EQ(vb::CCur(fenster->TDBNumber1[0]->Value()), C("25"));
    // The direction shows the stored flag, the mode its code.
    EXPECT_EQ(fenster->SSDBOptSet1[0]->Value(), 1);
    EXPECT_EQ(fenster->SSDBOptSet1[1]->Value(), 2);
    EXPECT_TRUE(fenster->FreieBuchung->isChecked());
    EXPECT_EQ(fenster->UStProzentsatz->text(), QStringLiteral("19,00"));
    // Stepping back must also clear what booking 2 filled in: the tick goes and the rate becomes
    // blank, not merely different.
    ASSERT_TRUE(fenster->Data1->MovePrevious());
    EXPECT_EQ(fenster->KontoGegen->Text(), QStringLiteral("4400 Erlöse"));
    EXPECT_FALSE(fenster->FreieBuchung->isChecked());
    EXPECT_TRUE(fenster->UStProzentsatz->text().trimmed().isEmpty());
    // The period's cycles and their values in Beleghoch.
    EXPECT_EQ(fenster->BelegkreislaufListe.Value(0, 0).textWert(), QStringLiteral("ausgeschaltet"));
    // Row 0 is "off", so row and cycle number differ by one here: row 4 carries cycle 3, and
    // column 2 holds that number.
    EXPECT_EQ(fenster->BelegkreislaufListe.Value(4, 0).textWert(), QStringLiteral("aus Kreislauf 3"));
    EXPECT_EQ(vb::CLng(fenster->BelegkreislaufListe.Value(4, 2)), 3);
}

TEST_F(MaskenTest, ModuswechselFelderUndListen) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(oeffnen());
    const std::vector<QWidget*> gebunden{fenster->TDBDate1, fenster->BelegNummer, fenster->KontoAusgang, fenster->KontoGegen,
                                         fenster->TDBNumber1[0], fenster->SSDBOptSet1[0], fenster->VorlageText};
    // Entry and browsing are opposites: the bound fields and the free-booking box are open exactly
    // when the period and the list are locked. The text passed as fall names the step in a
    // failure.
    const auto pruefen = [&](bool eingabe, const char* fall) {
        for (QWidget* w : gebunden) EXPECT_EQ(w->isEnabled(), eingabe) << fall << " " << ui::DataField(w).toStdString();
        EXPECT_EQ(fenster->FreieBuchung->isEnabled(), eingabe) << fall;
        EXPECT_EQ(fenster->Zeitraum->isEnabled(), !eingabe) << fall;
        EXPECT_EQ(fenster->TDBGrid1->isEnabled(), !eingabe) << fall;
        // The counting list is judged by the focus policy of its line, not by isEnabled: in entry
        // it only has to give up StrongFocus.
        EXPECT_EQ(fenster->Beleghoch->zeile()->focusPolicy() == Qt::StrongFocus, !eingabe) << fall;
    };
    pruefen(false, "Laden");
    struct Fall {
        bool frei, neu;
        bool ustFrei;
    };
    // A free booking keeps the VAT account locked, whether the booking is new or being changed;
    // the ordinary new booking opens it.
    for (const Fall& f : {Fall{false, true, true}, Fall{true, false, false}, Fall{true, true, false}}) {
        // Set before the mode switch, so that the tick already stands when the switch decides on
        // KontoUSt. setChecked also works while the box is disabled.
        fenster->FreieBuchung->setChecked(f.frei);
        fenster->BearbeitungsmodusSetzen(false, f.neu);
        pruefen(true, "Eingabe");
        EXPECT_EQ(fenster->KontoUSt->isEnabled(), f.ustFrei) << f.frei;
        // The calculation mode decides which amounts are typed: "Brutto" computes the net.
        EXPECT_FALSE(fenster->TDBNumber1[2]->isEnabled());
        // The next number of every cycle is offered.
        EXPECT_EQ(fenster->BelegnummernListe.Value(0, 0).textWert().size(), 5);
        // Back to browsing in each round, which locks the VAT account again and gives the next
        // case the same starting mode.
        fenster->BearbeitungsmodusSetzen(true, false);
        pruefen(false, "Blättern");
        EXPECT_FALSE(fenster->KontoUSt->isEnabled());
        EXPECT_FALSE(fenster->TDBNumber1[2]->isEnabled());
    }
}

TEST_F(MaskenTest, EingabereihenfolgeUndVerborgenesElement) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(oeffnen());
    // A copy, not a reference, because applying the layout rewrites Tabindex and the elements left
    // out of the order are compared with their old values.
    const std::array<int, 14> vorher = fenster->Tabindex;
    EXPECT_EQ(fenster->ElasticOne1->KindBeschriftung(fenster->TDBDate1), QStringLiteral("&Datum"));
    // Alt+D moves to the date; Alt+B stays the voucher print's, not the gross amount's.
    EXPECT_TRUE(fenster->ElasticOne1->HatZugriffstaste(fenster->TDBDate1));
    EXPECT_FALSE(fenster->ElasticOne1->HatZugriffstaste(fenster->TDBNumber1[0]));
    const QColor hintergrund = fenster->TDBDate1->BackColor();
    // The position in this list sets the tab index, starting at 3: element 3 gets 3, element 1
    // gets 4 and element 2 gets 5. The trailing comma adds no further element.
    MaskenLayoutAllgemein.Eingabereihenfolge = QStringLiteral("3,1,2,");
    // A reference into the shared layout, so the later change to Ausgeblendet reaches the next
    // MaskenlayoutAnwenden as well.
    MaskenFeldLayout& e = MaskenLayout[1];
    e.Ausgeblendet = true;
    e.Beschriftung = QStringLiteral("Neu");
    // Layout colours keep red in the lowest byte, so 255 is the QColor(255, 0, 0) expected once
    // the field shows again.
    e.Hintergrundfarbe = 255;
    fenster->MaskenlayoutAnwenden(true, true);
    EXPECT_EQ(fenster->Tabindex[3], 3);
    EXPECT_EQ(fenster->Tabindex[1], 4);
    EXPECT_EQ(fenster->Tabindex[2], 5);
    for (int c = 4; c <= 13; ++c) EXPECT_EQ(fenster->Tabindex[static_cast<size_t>(c)], vorher[static_cast<size_t>(c)]) << c;
    EXPECT_EQ(fenster->ElasticOne1->AutoSizeChildren(), 7);
    // Hidden: caption, colours and place stay for when it shows again.
    EXPECT_TRUE(fenster->TDBDate1->isHidden());
    EXPECT_EQ(fenster->ElasticOne1->KindBeschriftung(fenster->TDBDate1), QStringLiteral("&Datum"));
    EXPECT_EQ(fenster->TDBDate1->BackColor(), hintergrund);
    // The caption text is still stored while the field is hidden, but it takes up no area.
    EXPECT_TRUE(fenster->ElasticOne1->KindBeschriftungsRechteck(fenster->TDBDate1).isEmpty());
    // Caption and colour were held back while the element was hidden; applying the layout now
    // brings both in.
    e.Ausgeblendet = false;
    fenster->MaskenlayoutAnwenden(false, false);
    EXPECT_EQ(fenster->ElasticOne1->KindBeschriftung(fenster->TDBDate1), QStringLiteral("Neu"));
    EXPECT_EQ(fenster->TDBDate1->BackColor(), QColor(255, 0, 0));
    // MaskenLayout outlives the window, so the layout is preset again here; otherwise the changed
    // caption and colour would remain for later tests in the same process.
    int16_t form = 0;
    MaskenlayoutVorgeben(form);
}

// The balances of a booking being changed: its stored version is taken out
// where the month values hold it.
TEST_F(MaskenTest, SaldoBeimAendernEinerBuchung) {
    // Fixes the opening balance of account 1000 at 500, the base of each expected figure below.
    db().SqliteAusfuehren("UPDATE Kontenwerte SET ABSoll = ?, ABHaben = 0 WHERE KontoNr = '1000' AND Buchungsjahr = 2024",
                          {vb::Variant(C("500"))});
    ASSERT_TRUE(buchen("1000", "4400", false, "7", D(2024, 3, 3)));    // 1
    ASSERT_TRUE(buchen("4400", "1000", true, "11", D(2024, 5, 2)));    // 2: 1000 +11 as contra
    // Builds the stored version of a booking by hand. Slots 1 and 2 pair amount and account for
    // the outgoing and the contra side; slots 0 and 3 stay empty.
    const auto alt = [&](int32_t lfd, bool ea, const char* betrag, const char* aus, const char* gegen, double datum) {
        BuchungsWerte w;
        w.LfdNr = lfd;
        w.EA = ea;
        w.Betrag = {vb::Variant(), V(betrag), V(betrag), vb::Variant()};
        w.Konto = {vb::Variant(), K(aus), K(gegen), vb::Variant()};
        w.Belegdatum = datum;
        return w;
    };
    struct Fall {
        const char* name;
        BuchungsWerte alt;
        double neuesDatum;
        const char* vorsaldo;
    };
    // All balances start from 500. Moved to May 20, March's 7 and the 11 of May 2 give 518, less
    // the stored 7 makes 511. Moved to March 10, only 500 + 7 count. Within May the 11 is the
    // booking itself and is skipped, so 507 remains.
    const Fall faelle[] = {
        // March to May: the March 7 leaves the month values, May 2 counts in the walk.
        {"März nach Mai", alt(1, false, "7", "1000", "4400", D(2024, 3, 3)), D(2024, 5, 20), "511"},
        // May to March: May is not summed, nothing to take out.
        {"Mai nach März", alt(2, true, "11", "4400", "1000", D(2024, 5, 2)), D(2024, 3, 10), "507"},
        // Within May: the walk leaves the stored version out.
        {"im Mai", alt(2, true, "11", "4400", "1000", D(2024, 5, 2)), D(2024, 5, 25), "507"},
    };
    for (const Fall& f : faelle) {
        const Saldenwerte w = SaldoVorUndNach(QStringLiteral("1000"), {f.neuesDatum, QString(), f.alt.LfdNr}, 2024,
                                              f.alt.LfdNr, vb::Currency(), &f.alt);
        EXPECT_EQ(w.vorsaldo, C(f.vorsaldo)) << f.name;
    }
    // An account in two roles of the old version counts in both.
    const BuchungsWerte beide = alt(1, false, "7", "1000", "1000", D(2024, 3, 3));
    // The receipt adds 7 to the outgoing account and takes 7 from the contra account, so an
    // account in both roles ends at zero.
    EXPECT_EQ(Altbuchungsanteil(QStringLiteral("1000"), beide), vb::Currency());
    EXPECT_EQ(Altbuchungsanteil(QStringLiteral("4400"), faelle[0].alt), C("-7"));
}

TEST_F(MaskenTest, DirektverbindungZaehltSplittzeilen) {
    const QString pfad = daten.pfad("MORBEK.MDB");
    MorbekDatenbankAnlegen(pfad);
    // The path must be stored before the client is opened, since opening it is what sets up
    // Direktverbindung and DirektDatenbank.
    ASSERT_TRUE(EinstellungSchreiben("MorbekDirektverbindung", pfad));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    ASSERT_TRUE(m.Direktverbindung);
    dao::Database& mb = m.DirektDatenbank;
    // The schema prefix directs the inserts to the Journal of the connected database rather than
    // to another table of that name.
    const QByteArray j = mb.schemaName().toUtf8() + ".";
    // A plain payment of 119 (net 100) to 4930 and a split payment of 50:
    // 30 on 4930 and 20 on 6000.
    mb.SqliteAusfuehren("INSERT INTO " + j + "Journal(LfdNr, Belegdatum, EA, Brutto, Netto, Ausgangskonto, Gegenkonto, "
                        "Splittbuchung, TaldrinBuchung) VALUES(1, ?, -1, 1190000, 1000000, '1000', '4930', 0, -1)",
                        {vb::Variant::Datum(D(2024, 3, 5))});
    // This row names 4930 and the full 50 as well. If it counted beside its split lines, 4930
    // would come to 180 instead of 130.
    mb.SqliteAusfuehren("INSERT INTO " + j + "Journal(LfdNr, Belegdatum, EA, Brutto, Ausgangskonto, Gegenkonto, "
                        "Splittbuchung, TaldrinBuchung) VALUES(2, ?, -1, 500000, '1000', '4930', -1, -1)",
                        {vb::Variant::Datum(D(2024, 3, 6))});
    mb.SqliteAusfuehren("INSERT INTO " + j + "Splittbuchungen(LfdNr, KontoNr, Soll, Haben) VALUES(2, '4930', 300000, 0)");
    mb.SqliteAusfuehren("INSERT INTO " + j + "Splittbuchungen(LfdNr, KontoNr, Soll, Haben) VALUES(2, '6000', 200000, 0)");
    // Date and number both lie after the two bookings, so both fall before this key.
    const MaskenSchluessel spaeter{D(2024, 3, 20), QString(), 9};
    // The plain payment brings its net 100 to the contra account, not the gross 119, and the split
    // line adds 30.
    EXPECT_EQ(MonatsanteilErmitteln(QStringLiteral("4930"), spaeter, 2024, 0), C("130"));
    EXPECT_EQ(MonatsanteilErmitteln(QStringLiteral("6000"), spaeter, 2024, 0), C("20"));
    // The split booking's own account fields do not count.
    EXPECT_EQ(MonatsanteilErmitteln(QStringLiteral("1000"), spaeter, 2024, 0), C("-119"));
    // Before the split booking only the plain one counts.
    EXPECT_EQ(MonatsanteilErmitteln(QStringLiteral("4930"), {D(2024, 3, 6), QString(), 2}, 2024, 2), C("100"));
}

// The main window's command opens the one default mask on the client's
// bookings; a second call brings it to the front, Schließen closes it.
TEST_F(MaskenTest, AusDemHauptfenster) {
    ASSERT_TRUE(buchen("1000", "4400", false, "119", D(2024, 1, 5)));
    Optionen().KontenSaldoAnzeige = true;
    Optionen().Maskenform = 2;
    // Done before the main window loads, and taken back by ProgrammteileLeeren at the end.
    ProgrammteileEinrichten();
    {
        MDIForm1 h;
        h.Laden();
        h.show();
        // Calls the toolbar's handler directly. A failing ASSERT leaves only this lambda, so the
        // caller checks the active window for itself.
        const auto klick = [&] {
            ui::Tool* t = h.ActiveBar21->BibliothekNamens(QStringLiteral("BuchenBearbeiten"));
            ASSERT_TRUE(t);
            EXPECT_TRUE(t->Enabled());
            h.ActiveBar21_ToolClick(*t);
            ui::DoEvents();
        };
        klick();
        ASSERT_TRUE(h.arbeitsbereich()->activeSubWindow());
        auto* maske = qobject_cast<Buchungsmaske*>(h.arbeitsbereich()->activeSubWindow()->widget());
        ASSERT_TRUE(maske);
        EXPECT_EQ(maske, Buchungsmaske::Standard());
        EXPECT_TRUE(maske->EreignisseAktiv);
        EXPECT_EQ(maske->KontoAusgang->Text(), QStringLiteral("1000 Kasse"));
        EXPECT_FALSE(maske->Saldo[0]->text().isEmpty());
        klick();
        EXPECT_EQ(h.arbeitsbereich()->subWindowList().size(), 1);
        // Becomes null when the mask is destroyed, which tells a deleted window from one that is
        // merely hidden.
        QPointer<Buchungsmaske> zu = maske;
        ui::Band* band = maske->ActiveBar21->BandNamens(QStringLiteral("mitb"));
        ASSERT_TRUE(band);
        maske->ActiveBar21_ToolClick(*band->ToolNamens(QStringLiteral("Schließen")));
        ui::DoEvents();
        // Deferred deletes wait for an event loop that a test does not run, so they are delivered
        // explicitly before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(zu);
        h.arbeitsbereich()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Comes after the block, so the main window is already destroyed when the parts are cleared.
    ProgrammteileLeeren();
}

// The direction is the chosen button's stored code, not its place: with the
// buttons swapped a receipt stays a receipt.
TEST_F(MaskenTest, RichtungAusDemCodeDerSchaltflaeche) {
    ASSERT_TRUE(buchen("1000", "4400", false, "119", D(2024, 1, 5)));
    Optionen().Maskenform = 2;
    m.Zahlenformate[2] = QStringLiteral("0.00");
    ASSERT_TRUE(oeffnen());
    // The booking is a receipt, code 0. With "0/-1" that is the first button, with "-1/0" the
    // second; going by the place would turn it into a payment in the second round.
    for (const char* codes : {"0/-1", "-1/0"}) {
        fenster->SSDBOptSet1[0]->setCodes(QString::fromLatin1(codes));
        // Reads the record into the fields again, so the button matching the stored code is chosen
        // under the new codes before the amounts are worked out.
        fenster->Data1->UpdateControls();
        fenster->KontenbetraegeAnzeigen();
        EXPECT_EQ(fenster->Buchungsbetrag[0]->text(), QStringLiteral("119,00")) << codes;
        EXPECT_TRUE(fenster->Buchungsbetrag[3]->text().isEmpty()) << codes;
        EXPECT_EQ(fenster->Buchungsbetrag[4]->text(), QStringLiteral("119,00")) << codes;
    }
}

TEST_F(MaskenTest, FreieBuchungMitTitelhinweis) {
    QWidget* ziel = nullptr;
    QString text, titel;
    int symbol = -1;
    // The hint goes through a replaceable function, so the test can catch it without anything
    // appearing on screen. Loading the mask triggers it.
    const Titelhinweisanzeige vorher = TitelhinweisZeigen;
    TitelhinweisZeigen = [&](QWidget* w, const QString& t, const QString& ti, int s) {
        ziel = w;
        text = t;
        titel = ti;
        symbol = s;
    };
    ASSERT_TRUE(oeffnen());
    // Put back right after opening, because the replacement writes to local variables of this
    // test.
    TitelhinweisZeigen = vorher;
    EXPECT_EQ(ziel, fenster->FreieBuchung);
    EXPECT_EQ(titel, QStringLiteral("Hinweis:"));
    EXPECT_EQ(symbol, HinweisSymbolInfo);
    // The lines are parted by a carriage return alone, without a line feed.
    const QStringList zeilen = text.split(QChar(13));
    ASSERT_EQ(zeilen.size(), 8);
    EXPECT_EQ(zeilen[0], QStringLiteral("Einstellung, ob die Buchung als 'Freie Buchung' aufgefasst"));
    EXPECT_EQ(zeilen[7], QStringLiteral("Aufwands-, Erlös- und Bestands(Finanz)-Konten zugelassen."));
    EXPECT_TRUE(fenster->FreieBuchung->toolTip().isEmpty());
}

// A command of another part runs through the toolbar by its tool's name,
// never while its tool is disabled.
TEST_F(MaskenTest, BefehlDurchDieSymbolleiste) {
    ASSERT_TRUE(oeffnen(2));
    int gelaufen = 0;
    Buchungsmaske::BefehlEintragen(QStringLiteral("Historie"), [&](Buchungsmaske& f) {
        EXPECT_EQ(&f, fenster);
        ++gelaufen;
    });
    ui::Tool* t = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Historie"));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->Enabled());  // an empty period
    // The direct call bypasses the toolbar's own blocking of disabled tools, so the handler itself
    // has to check Enabled.
    fenster->ActiveBar21_ToolClick(*t);
    EXPECT_EQ(gelaufen, 0);
    t->setEnabled(true);
    fenster->ActiveBar21_ToolClick(*t);
    EXPECT_EQ(gelaufen, 1);
    // An empty function removes the entry. The registration belongs to the class, not the window,
    // and would otherwise keep a lambda that refers to gelaufen.
    Buchungsmaske::BefehlEintragen(QStringLiteral("Historie"), {});
    EXPECT_FALSE(Buchungsmaske::BefehlVorhanden(QStringLiteral("Historie")));
}

// Closing writes the mask form (only when it changed, for the next window)
// and the save field.
TEST_F(MaskenTest, SchliessenSchreibtMaskenformUndSpeicherfeld) {
    const QString ab = QStringLiteral("BuchungsmaskeV9");
    IniSchreiben({}, ab, QStringLiteral("Speicherfeld"), vb::Variant(QStringLiteral("Brutto")));
    ASSERT_TRUE(oeffnen());
    EXPECT_EQ(fenster->Speicherfeld, QStringLiteral("Brutto"));
    fenster->Speicherfeld = QStringLiteral("Netto");
    schliessen();
    EXPECT_EQ(IniLesen({}, ab, QStringLiteral("Speicherfeld"), QString()), QStringLiteral("Netto"));
    // The default "<fehlt>" tells a missing entry from an empty one: an unchanged form must not be
    // written at all.
    EXPECT_EQ(IniLesen({}, ab, QStringLiteral("Maskenform"), QStringLiteral("<fehlt>")), QStringLiteral("<fehlt>"));
    ASSERT_TRUE(oeffnen());
    fenster->Maskenform = 2;
    schliessen();
    EXPECT_EQ(IniLesen({}, ab, QStringLiteral("Maskenform"), QString()), QStringLiteral("2"));
    // The shared option follows the file, so a window opened later in the same run starts with
    // form 2 too.
    EXPECT_EQ(Optionen().Maskenform, 2);
}

TEST_F(MaskenTest, NachDerGroessenaenderung) {
    // The days run from 1 to 28 and then repeat, so all 40 dates are valid and lie in January.
    for (int i = 1; i <= 40; ++i) ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 1 + i % 28)));
    ASSERT_TRUE(oeffnen());
    // The last booking is the one a resize could most easily push out of the visible rows.
    ASSERT_TRUE(fenster->Data1->MoveLast());
    fenster->unterfenster()->resize(1200, 800);
    QApplication::processEvents();
    for (ui::TDBGrid* t : fenster->TKonto) {
        ASSERT_GE(t->Columns().Count(), 2);
        EXPECT_NEAR(t->Columns(0).Width() / t->Breite(), 0.29, 0.01);
        EXPECT_NEAR(t->Columns(1).Width() / t->Breite(), 0.35, 0.01);
    }
    // The navigator pages by the rows in view, but by at least one even when none fits.
    EXPECT_EQ(fenster->SSDBData1->PageValue(), std::max(1, fenster->TDBGrid1->VisibleRows()));
    // The current booking stays in view of the list.
    const long zeile = fenster->TDBGrid1->Row();
    EXPECT_GE(zeile, 0);
    // Row counts from the top visible row, so a booking in view lies between 0 and VisibleRows -
    // 1.
    EXPECT_LT(zeile, fenster->TDBGrid1->VisibleRows());
    // The drop-down list is twice as wide as its field; ListWidth is in twips, so the pixel width
    // is converted first.
    EXPECT_NEAR(fenster->Beleghoch->ListWidth(), 2 * ui::PixelZuTwipsX(fenster->Beleghoch->width()), 1.0);
}
