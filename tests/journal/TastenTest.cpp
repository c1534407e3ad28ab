// The journal window by keyboard through real key events, each acting
// exactly once, and its pop-up menu.

#include <QProcess>
#include <QStandardPaths>

#include "JournalUmgebung.h"
#include "reports/KontoblattDienste.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Optionsgruppe.h"

namespace {

// The fixture swaps three global hooks (pop-up menu, calculator, search list) for recorders that
// return at once. A test presses a key and then counts the entries in the vectors, so a key
// handled twice shows up as a size of 2.
class TastenTest : public JournalTest {
protected:
    std::vector<QStringList> menues;
    // The answer the faked menu gives. 0 means closed without a choice, otherwise the entry
    // counted from 1: 5 picks the string at index 4, 10 the one at index 9.
    int16_t menuwahl = 0;
    std::vector<bool> rechner;
    std::vector<SuchlisteF5Angaben> suchen;
    // Stands in for the user's choice in the search list. While it is empty the hook returns a
    // default bookmark, which the tests treat as closing the list without choosing.
    std::function<dao::Lesezeichen(const SuchlisteF5Angaben&)> suchwahl;

    void SetUp() override {
        JournalTest::SetUp();
        // The hooks capture this and write into members of the fixture, so they must not outlive
        // it; TearDown sets them back to nullptr.
        PopupAuswahlZeigen = [this](const QStringList& e, bool, QWidget*, const QString&, int, int) {
            menues.push_back(e);
            return menuwahl;
        };
        RechnerAufrufen = [this](bool u) { rechner.push_back(u); };
        SuchlisteF5Zeigen = [this](const SuchlisteF5Angaben& a) {
            suchen.push_back(a);
            return suchwahl ? suchwahl(a) : dao::Lesezeichen();
        };
        // The tests rely on these three being numbered 1, 2 and 3 in this order and all touching
        // account 1000. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 3, 1))));
        ASSERT_TRUE(neu(buchung("1000", "4900", true, "4", D(2024, 3, 5))));
        ASSERT_TRUE(neu(buchung("1000", "4400", false, "20", D(2024, 4, 2))));
    }
    void TearDown() override {
        PopupAuswahlZeigen = nullptr;
        RechnerAufrufen = nullptr;
        SuchlisteF5Zeigen = nullptr;
        JournalTest::TearDown();
    }
    ui::Band* band() { return fenster->ActiveBar21->BandNamens(QStringLiteral("mitb")); }
    int32_t aktuelle() { return vb::CLng(fenster->Data1->Recordset().Wert(QStringLiteral("LfdNr"))); }
    // Gives w the focus, then sends the key to whatever really holds the focus afterwards, because
    // a composite widget may pass it on to a child such as a cell editor. Events are processed
    // before and after, so focus changes and posted work are done when the caller checks.
    void taste(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        w->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k, mod);
        QApplication::processEvents();
    }
};

TEST_F(TastenTest, FenstertastenWirkenEinmalGleichWoDerFokusSteht) {
    oeffnen();
    // The same keys are tried from the grid and from a control outside it. A key handled both by
    // the focused widget and by the window would be counted twice in one of the passes.
    QWidget* orte[] = {fenster->TDBGrid1, fenster->TabellenFormAnzeige};
    for (QWidget* ort : orte) {
        SCOPED_TRACE(ort->objectName().toStdString());
        // The recorders are emptied for each place, so the expected counts of 1 hold for a single
        // pass.
        menues.clear();
        rechner.clear();
        suchen.clear();
        taste(ort, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(menues.size(), 1u);
        taste(ort, Qt::Key_F2, Qt::ShiftModifier);
        // Comparing the whole vector checks two things at once: one call, and the flag false that
        // belongs to browsing. Further down entry mode expects true for the same key.
        EXPECT_EQ(rechner, std::vector<bool>{false});
        taste(ort, Qt::Key_F5);
        // ASSERT rather than EXPECT, since the next lines index suchen[0].
        ASSERT_EQ(suchen.size(), 1u);
        EXPECT_EQ(suchen[0].SuchFeld, QStringLiteral("LfdNr"));
        EXPECT_EQ(suchen[0].StammArt, 2);
        EXPECT_EQ(suchen[0].AufrufSuchVorgabe, fenster->JournalBedingungText());
        // Ctrl+R reads the journal once.
        const int geladen = fenster->Ladevorgaenge();
        taste(ort, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(fenster->Ladevorgaenge(), geladen + 1);
    }
    // In entry mode the calculator may take over its result; F5 is no window key.
    fenster->ModusSetzen(false, false);
    // Browsing left one entry in each recorder; without emptying them the comparison with a single
    // true and the check for no search would fail.
    rechner.clear();
    suchen.clear();
    taste(fenster->TDBGrid1, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(rechner, std::vector<bool>{true});
    taste(fenster->TDBGrid1, Qt::Key_F5);
    EXPECT_TRUE(suchen.empty());
    fenster->ModusSetzen(true, false);
}

TEST_F(TastenTest, SuchlisteMitUndOhneWahl) {
    oeffnen();
    ASSERT_TRUE(fenster->BuchungFinden(1));
    // suchwahl is still unset here, so the search list yields a default bookmark and the window
    // has to stay on booking 1.
    taste(fenster->Finanzkonto, Qt::Key_F5);
    EXPECT_EQ(aktuelle(), 1);
    // The search runs on a clone, so the window's own record position does not move while the list
    // is up. The jump to booking 3 must therefore come from the window applying the returned
    // bookmark.
    suchwahl = [](const SuchlisteF5Angaben& a) {
        dao::Recordset k = a.RecSet.Clone();
        k.FindFirst(QStringLiteral("LfdNr = 3"));
        return k.Bookmark();
    };
    taste(fenster->Finanzkonto, Qt::Key_F5);
    EXPECT_EQ(aktuelle(), 3);
    // The grid and the data control keep their positions separately; both must stand on the chosen
    // booking, or a following change would start from a different row than the one shown.
    EXPECT_EQ(fenster->TDBGrid1->Bookmark(), fenster->Data1->Recordset().Bookmark());
    // The focus may sit on the grid itself or on one of its child widgets, and either counts as
    // being in the grid.
    EXPECT_TRUE(fenster->TDBGrid1->hasFocus() || fenster->TDBGrid1->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(TastenTest, RasterEnterAendertEscSchliesstNurImRaster) {
    oeffnen();
    // A QPointer turns null when the window is destroyed, so an Esc that closed and deleted it is
    // caught by the ASSERT before the window is used again.
    QPointer<BuchungsTabelle> f = fenster;
    // Esc on a check box: neither cancels nor closes.
    taste(fenster->TabellenFormAnzeige, Qt::Key_Escape);
    ASSERT_TRUE(f);
    EXPECT_TRUE(fenster->isVisible());
    // Enter while browsing: a change starts; Esc in the grid cancels it.
    ASSERT_TRUE(fenster->BuchungFinden(2));
    taste(fenster->TDBGrid1, Qt::Key_Return);
    EXPECT_TRUE(fenster->Zustand().Eingabemodus);
    // Enter may have moved the focus into an editor inside the grid, so Esc goes to the focused
    // widget instead of back to the grid.
    taste(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
    ASSERT_TRUE(f);
}

TEST_F(TastenTest, StrgRNachSpeichernEinerAnderenStation) {
    oeffnen();
    ASSERT_TRUE(fenster->BuchungFinden(2));
    // The row is written past the window, which knows nothing of it until Ctrl+R reads the journal
    // again.
    andereStation("INSERT INTO Journal(LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
                  "VALUES(50, 45350, '1000', '4400', 0, 100, 100)");
    taste(fenster->TDBGrid1, Qt::Key_R, Qt::ControlModifier);
    // The reload must find its way back to booking 2 although the set of rows has changed.
    EXPECT_EQ(aktuelle(), 2);
    const std::vector<Referenzzeile> z = abfragezeilen();
    // Three bookings from SetUp plus number 50. The balances shown are then compared with ones
    // computed afresh from these queried rows, so a reload that left old running balances would
    // fail.
    ASSERT_EQ(z.size(), 4u);
    EXPECT_EQ(fensterbestaende(), Referenzbestaende(QStringLiteral("1000"), vb::Currency(), z));
}

TEST_F(TastenTest, KontextmenueEintraegeUndWahl) {
    // Each row sets up one state and gives the exact entry strings expected for it. An account
    // without bookings puts a trailing 1 on both delete and change, the delete lock puts it on
    // delete alone, and a hidden toolbar turns the last field of the toolbar entry from 0 to 1.
    const struct {
        bool leer, sperre, bandAus;
        const char* loeschen;
        const char* aendern;
        const char* leiste;
    } faelle[] = {
        {false, false, false, "Löschen;Löschen;", "Buchung ändern;Ändern;", "Symbolleiste ausblenden;;;0"},
        {true, false, false, "Löschen;Löschen;1", "Buchung ändern;Ändern;1", "Symbolleiste ausblenden;;;0"},
        {false, true, false, "Löschen;Löschen;1", "Buchung ändern;Ändern;", "Symbolleiste ausblenden;;;0"},
        {false, false, true, "Löschen;Löschen;", "Buchung ändern;Ändern;", "Symbolleiste ausblenden;;;1"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.loeschen);
        Optionen().LöschsperreStammdaten = f.sperre;
        // None of the bookings from SetUp uses account 1200, so the window opens without a row to
        // delete or change.
        oeffnen(f.leer ? QStringLiteral("1200") : QStringLiteral("1000"));
        fenster->WerkzeugeFreigeben(false);
        if (f.bandAus) band()->setVisible(false);
        menues.clear();
        menuwahl = 0;
        // Taken before the first menu call and compared again at the end of the case, so it also
        // proves that the toolbar entry in between caused no reload.
        const int geladen = fenster->Ladevorgaenge();
        fenster->KontextmenueAnzeigen();
        ASSERT_EQ(menues.size(), 1u);
        ASSERT_EQ(menues[0].size(), 10);
        EXPECT_EQ(menues[0][1], QString());
        EXPECT_EQ(menues[0][2], QStringLiteral("Suchmenü aufrufen;Suchen"));
        EXPECT_EQ(menues[0][4], QString::fromUtf8(f.leiste));
        EXPECT_EQ(menues[0][7], QString::fromUtf8(f.loeschen));
        EXPECT_EQ(menues[0][9], QString::fromUtf8(f.aendern));
        // Closed without a choice: nothing ran.
        EXPECT_EQ(fenster->Ladevorgaenge(), geladen);
        EXPECT_FALSE(fenster->Zustand().Eingabemodus);
        // The toolbar entry switches the band.
        menuwahl = 5;
        fenster->KontextmenueAnzeigen();
        // The entry toggles: a band that was visible is now hidden, and the one hidden in the last
        // case is now visible. The expected state therefore equals bandAus itself.
        EXPECT_EQ(band()->Visible(), f.bandAus);
        menuwahl = 0;
        fenster->KontextmenueAnzeigen();
        // The menu is built anew on each call, so its last field must follow the toggle: after
        // hiding the band it reads 1, after showing it 0.
        EXPECT_EQ(menues.back()[4], QStringLiteral("Symbolleiste ausblenden;;;") + (f.bandAus ? u'0' : u'1'));
        // ... and back, so that the stored layout keeps the band for the next case.
        menuwahl = 5;
        fenster->KontextmenueAnzeigen();
        // In the last case the second toggle has hidden the band again, so it is shown explicitly;
        // in the other cases it is visible already.
        band()->setVisible(true);
        // The search switched off reads the journal again.
        menuwahl = 4;
        fenster->KontextmenueAnzeigen();
        EXPECT_EQ(fenster->Ladevorgaenge(), geladen + 1);
        // Closing per case lets the next one open a new window with its own account and lock
        // option.
        schliessen();
    }
    // The options are shared beyond this window, so the lock is taken back before the entry part.
    Optionen().LöschsperreStammdaten = false;
    // Entry mode: four entries; "Zurück" changes nothing, "Eingabe abbrechen" cancels.
    oeffnen();
    ASSERT_TRUE(fenster->BuchungFinden(1));
    // Number 10 is the change entry of the browsing menu and starts entry mode on booking 1.
    menuwahl = 10;
    fenster->KontextmenueAnzeigen();
    EXPECT_TRUE(fenster->Zustand().Eingabemodus);
    menues.clear();
    // The numbers depend on the mode: while browsing 4 was the search entry, in the entry menu of
    // four it is "Zurück".
    menuwahl = 4;
    fenster->KontextmenueAnzeigen();
    ASSERT_EQ(menues.size(), 1u);
    EXPECT_EQ(menues[0], (QStringList{QStringLiteral("Buchung speichern;Neu"),
                                      QStringLiteral("Eingabe abbrechen ohne speichern;Schließen"), QString(),
                                      QStringLiteral("Zurück;Ende")}));
    EXPECT_TRUE(fenster->Zustand().Eingabemodus);
    // The second entry is the cancel one, and this time the window must leave entry mode.
    menuwahl = 2;
    fenster->KontextmenueAnzeigen();
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
}

}  // namespace

namespace {

TEST_F(TastenTest, PlusUndMinusZaehlenBelegImFeld) {
    oeffnen();
    fenster->Neu(nullptr, true);
    ASSERT_TRUE(fenster->Zustand().Eingabemodus);
    // The keys count instead of being typed, so 41 becomes 42 and not "41+". The last case marks
    // the upper end: 99999 stays as it is rather than growing to six digits.
    const struct {
        const char* text;
        Qt::Key taste;
        const char* danach;
    } faelle[] = {{"41", Qt::Key_Plus, "42"}, {"41", Qt::Key_Minus, "40"}, {"99999", Qt::Key_Plus, "99999"}};
    for (const auto& f : faelle) {
        tippen(QStringLiteral("Beleg"), QString::fromLatin1(f.text));
        ui::TDBGrid* g = fenster->TDBGrid1;
        g->setCol(spalteNr(QStringLiteral("Beleg")));
        // The key has to reach the open cell editor. The focused widget is therefore fetched only
        // after editing has started and the events have run.
        g->setEditActive(true);
        QApplication::processEvents();
        QWidget* e = QApplication::focusWidget();
        ASSERT_NE(e, nullptr);
        QTest::keyClick(e, f.taste);
        QApplication::processEvents();
        EXPECT_EQ(g->Columns(g->Col()).Text(), QString::fromLatin1(f.danach)) << f.text;
        // Ends editing so that the next pass fills the cell and opens the editor again from the
        // same starting state.
        g->setEditActive(false);
    }
    // The new booking was never saved; cancelling drops it.
    fenster->Abbruch(nullptr);
}

}  // namespace

namespace {

TEST_F(TastenTest, F4OeffnetUndSchliesstEscSchliesstNurDieListe) {
    oeffnen();
    fenster->Neu(nullptr, true);
    ASSERT_TRUE(fenster->Zustand().Eingabemodus);
    ui::TDBGrid* g = fenster->TDBGrid1;
    g->setCol(spalteNr(QStringLiteral("GegKto")));
    QApplication::processEvents();
    ui::TDBDropDown* liste = g->Columns(g->Col()).DropDown();
    ASSERT_NE(liste, nullptr);
    // Unlike taste this does not set the focus first. Opening the list may move the focus, and
    // pulling it back to the grid would change what the next key meets.
    auto druecken = [&](Qt::Key k) {
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : g;
        QTest::keyClick(w, k);
        QApplication::processEvents();
    };
    g->setFocus();
    QApplication::processEvents();
    druecken(Qt::Key_F4);
    EXPECT_TRUE(liste->IsOpen());
    // The same key works as a switch: with the list open, a second F4 closes it.
    druecken(Qt::Key_F4);
    EXPECT_FALSE(liste->IsOpen());
    druecken(Qt::Key_F4);
    ASSERT_TRUE(liste->IsOpen());
    // Esc is used up by the innermost open thing. The first one closes the list and leaves the
    // entry running, and the next one ends the entry.
    druecken(Qt::Key_Escape);
    EXPECT_FALSE(liste->IsOpen());
    EXPECT_TRUE(fenster->Zustand().Eingabemodus);
    // Without an open list Esc cancels the entry.
    druecken(Qt::Key_Escape);
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
}

}  // namespace

namespace {

// Adds a booking that sees account 1000 from the other side and gives the rows distinct texts, so
// a copied text reveals which row it came from.
class TastenEingabeTest : public TastenTest {
protected:
    void SetUp() override {
        // The base must run first: its three bookings take the numbers 1 to 3, which makes the one
        // added here number 4.
        TastenTest::SetUp();
        // 4: the financial account on the counter side.
        ASSERT_TRUE(neu(buchung("4400", "1000", false, "7", D(2024, 3, 3))));
        db().SqliteAusfuehren("UPDATE Journal SET Buchungstext = 'Text ' || LfdNr");
    }
    // Entry mode on the booking lfdNr in the given form, the cell of the column captioned titel editing.
    QWidget* aendern(int32_t lfdNr, int form, const QString& titel) {
        // The form is chosen and the columns are rebuilt before the column is looked up by its
        // caption, since the two forms lead through different columns.
        fenster->TabellenFormAnzeige->setValue(form);
        fenster->TabellenaufbauEinrichten();
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one. Callers check the returned widget against nullptr themselves.
        EXPECT_TRUE(fenster->BuchungFinden(lfdNr));
        fenster->Aendern();
        EXPECT_TRUE(fenster->Zustand().Eingabemodus);
        ui::TDBGrid* g = fenster->TDBGrid1;
        g->setCol(spalteNr(titel));
        g->setFocus();
        g->setEditActive(true);
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
    QString spaltentitel() { return fenster->TDBGrid1->Columns(fenster->TDBGrid1->Col()).Caption(); }
    vb::Variant wert(const char* name) { return fenster->TDBGrid1->Columns(QString::fromUtf8(name)).Value(); }
};

TEST_F(TastenEingabeTest, VorzeichentastenVonBeidenSeiten) {
    // The sign column follows the key: minus sets it, plus clears it. EA depends on the side as
    // well: for booking 1 it equals the sign, for booking 4, where 1000 is the counter account, it
    // is the opposite. Minus thus gives EA true on 1 and false on 4.
    const struct {
        int32_t lfdNr;  // 1: 1000 is the source account, 4: the counter account
        const char* ort;
        Qt::Key taste;
        bool ea, vorzeichen;
    } faelle[] = {
        {1, "Umsatz", Qt::Key_Minus, true, true},  {1, "Umsatz", Qt::Key_Plus, false, false},
        {4, "Umsatz", Qt::Key_Minus, false, true}, {4, "Umsatz", Qt::Key_Plus, true, false},
        {1, "+/-", Qt::Key_Minus, true, true},     {1, "+/-", Qt::Key_Plus, false, false},
        {4, "+/-", Qt::Key_Minus, false, true},    {4, "+/-", Qt::Key_Plus, true, false},
    };
    oeffnen();
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::to_string(f.lfdNr) + f.ort + (f.taste == Qt::Key_Minus ? "-" : "+"));
        QWidget* e = aendern(f.lfdNr, 1, QString::fromUtf8(f.ort));
        ASSERT_NE(e, nullptr);
        // Kept to show that the sign was not typed into the posting text when the cursor moved on.
        const QString vorherText = fenster->TDBGrid1->Columns(QStringLiteral("Buchungstext")).Text();
        QTest::keyClick(e, f.taste);
        QApplication::processEvents();
        EXPECT_EQ(vb::alsBool(wert("EA")).value_or(false), f.ea);
        EXPECT_EQ(vb::alsBool(fenster->TDBGrid1->Columns(spalteNr(QStringLiteral("+/-"))).Value()).value_or(false), f.vorzeichen);
        // Never typed: on to the column after "+/-".
        const int plusMinus = fenster->TDBGrid1->Columns(spalteNr(QStringLiteral("+/-"))).Order();
        // Order is compared instead of the column index, because the question is which column
        // comes later in the grid's order.
        EXPECT_GT(fenster->TDBGrid1->Columns(fenster->TDBGrid1->Col()).Order(), plusMinus) << spaltentitel().toStdString();
        EXPECT_EQ(fenster->TDBGrid1->Columns(QStringLiteral("Buchungstext")).Text(), vorherText);
        // The cases use the same two bookings again, so each change is dropped before the next one
        // begins.
        fenster->Abbruch(nullptr);
        QApplication::processEvents();
    }
    // In the receipt/payment form a "-" in an amount is typed as usual.
    QWidget* e = aendern(1, 0, QStringLiteral("Einnahme"));
    ASSERT_NE(e, nullptr);
    // The key goes into the amount here, so the cursor must stay in "Einnahme" instead of jumping
    // on.
    QTest::keyClick(e, Qt::Key_Minus);
    EXPECT_EQ(spaltentitel(), QStringLiteral("Einnahme"));
    fenster->Abbruch(nullptr);
}

TEST_F(TastenEingabeTest, EnterGehtBisZurLetztenSpalteWeiterUndSpeichertDort) {
    // weg leaves out the starting column. Form 0 needs six Enters, five moves and one that saves;
    // form 1 needs five. Both cases change booking 1, and the differing texts B7 and B8 keep the
    // second from passing on what the first one saved.
    const struct {
        int form;
        const char *erste, *text;
        QStringList weg;  // the columns Enter reaches, the last entry column last
    } faelle[] = {
        {0, "Beleg", "B7",
         {QStringLiteral("Buchungstext"), QStringLiteral("GegKto"), QStringLiteral("UStKto"), QStringLiteral("Einnahme"),
          QStringLiteral("Ausgabe")}},
        {1, "GegKto", "B8",
         {QStringLiteral("Beleg"), QStringLiteral("IdentNr"), QStringLiteral("Datum"), QStringLiteral("Buchungstext")}},
    };
    oeffnen();
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.form);
        ASSERT_NE(aendern(1, f.form, QString::fromUtf8(f.erste)), nullptr);
        QStringList weg;
        // The bound of 10 lies above the six Enters needed, so an Enter that never saves ends in a
        // failed check and not in an endless loop.
        for (int n = 0; n < 10 && fenster->Zustand().Eingabemodus; ++n) {
            // What is typed into the voucher stays in the row it moves on in.
            if (spaltentitel() == QStringLiteral("Beleg")) {
                QLineEdit* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                // When the column is reached by Enter, its editor may not be open yet. Typing a
                // character opens it, and selectAll then lets the real text replace that
                // character.
                if (!e) {
                    QTest::keyClick(QApplication::focusWidget(), 'x');
                    e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                }
                ASSERT_NE(e, nullptr);
                e->selectAll();
                QTest::keyClicks(e, QString::fromUtf8(f.text));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            // The Enter that saves also ends entry mode, so it adds no column to the path.
            if (fenster->Zustand().Eingabemodus) weg << spaltentitel();
        }
        // Enter in the last column saved the change.
        EXPECT_FALSE(fenster->Zustand().Eingabemodus);
        EXPECT_EQ(weg, f.weg) << weg.join(u' ').toStdString();
        // Read from the database, not from the grid, so this proves that the voucher text typed
        // some columns earlier was kept until the save.
        EXPECT_EQ(zeilen("SELECT Belegnummer FROM Journal WHERE LfdNr = 1"), QString::fromUtf8(f.text) + QStringLiteral("|\n"));
    }
}

TEST_F(TastenEingabeTest, DatumseditorPlusMinusUndEnter) {
    oeffnen();
    QWidget* e = aendern(1, 0, QStringLiteral("Datum"));
    ASSERT_NE(e, nullptr);
    ui::Datumsfeld* d = fenster->TDBDate1;
    ASSERT_TRUE(d->Value().istDatum());
    // The date as a number of days, so that one key press is a difference of exactly 1.
    const double tag = d->Value().doubleWert();
    QTest::keyClick(e, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(d->Value().doubleWert(), tag + 1);  // one day, once
    QTest::keyClick(e, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(e, Qt::Key_Minus, Qt::KeypadModifier);
    // From tag + 1 two presses of minus lead to tag - 1; a key acting twice would miss this value.
    EXPECT_EQ(d->Value().doubleWert(), tag - 1);
    // An empty date stays empty.
    d->setValue(vb::Variant::Null());
    d->setText(QString());
    QTest::keyClick(e, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(e, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_FALSE(d->Value().istDatum());
    // A valid date is put back first, so the Enter below is tested on a filled field.
    d->setValue(vb::Variant::Datum(tag));
    // Enter moves on to the next column.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NE(spaltentitel(), QStringLiteral("Datum"));
    EXPECT_TRUE(fenster->Zustand().Eingabemodus);
    fenster->Abbruch(nullptr);
}

TEST_F(TastenEingabeTest, F3UndF6ErreichenDasRasterBeimEingeben) {
    oeffnen();
    // The toolbar's shortcuts act in the active window only.
    bereich->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bereich.get()));
    // F6 copies the text of the row above; F3 on "GegKto" searches the accounts, once.
    ASSERT_TRUE(fenster->BuchungFinden(2));
    QWidget* e = aendern(2, 0, QStringLiteral("Buchungstext"));
    ASSERT_NE(e, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QApplication::processEvents();
    // Rows stand in order of date: booking 1 (1 March), 4 (3 March), 2 (5 March), 3 (2 April). The
    // row above booking 2 is therefore number 4, not number 1.
    EXPECT_EQ(fenster->TDBGrid1->Columns(spalteNr(QStringLiteral("Buchungstext"))).Text(), QStringLiteral("Text 4"));
    suchen.clear();
    fenster->TDBGrid1->setCol(spalteNr(QStringLiteral("GegKto")));
    fenster->TDBGrid1->setEditActive(true);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QApplication::processEvents();
    // Both the toolbar and the grid could react to F3; exactly one search may open.
    ASSERT_EQ(suchen.size(), 1u);
    // The accounts are searched with kind 1, whereas F5 in the window searches the bookings with
    // kind 2.
    EXPECT_EQ(suchen[0].StammArt, 1);
    fenster->Abbruch(nullptr);
    QApplication::processEvents();
    // Browsing, F6 is the toolbar's: the grid leaves it alone.
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
    taste(fenster->TDBGrid1, Qt::Key_F6);
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
}

TEST_F(TastenEingabeTest, RunterInDieListeStatustexteUndNachrichtZwei) {
    oeffnen();
    // Browsing: the grid's status text.
    anzeige.hilfetexte.clear();
    // The focus is moved away first so that the grid receives it anew, which is what puts up its
    // status text.
    fenster->TabellenFormAnzeige->setFocus();
    QApplication::processEvents();
    fenster->TDBGrid1->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(anzeige.hilfetexte.empty());
    EXPECT_EQ(anzeige.hilfetexte.back(), QStringLiteral("Blättern in den Buchungen, Ändern per<ENTER>/Doppelklick Neu<F9>"));
    // Entering: the column's caption; Down in "GegKto" takes the list's first row and stays on the row.
    QWidget* e = aendern(1, 0, QStringLiteral("GegKto"));
    ASSERT_NE(e, nullptr);
    // Leaving the column and coming back forces a column change, so the text checked next belongs
    // to "GegKto".
    fenster->TDBGrid1->setCol(spalteNr(QStringLiteral("Buchungstext")));
    fenster->TDBGrid1->setCol(spalteNr(QStringLiteral("GegKto")));
    EXPECT_EQ(anzeige.hilfetexte.back(), QStringLiteral("Eingabe Spalte: GegKto"));
    ui::TDBGrid* g = fenster->TDBGrid1;
    ui::TDBDropDown* liste = g->Columns(g->Col()).DropDown();
    ASSERT_NE(liste, nullptr);
    // The cell is emptied first; the text found in it afterwards can only come from the list.
    g->Columns(g->Col()).setValue(vb::Variant());
    // Down normally moves to the next row, so the row is remembered to show that the key went to
    // the list instead.
    const long zeile = g->AktuelleZeile();
    g->setEditActive(true);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(liste->IsOpen());
    EXPECT_EQ(g->AktuelleZeile(), zeile);
    EXPECT_FALSE(g->Columns(g->Col()).Text().isEmpty());
    liste->Schliessen();
    fenster->Abbruch(nullptr);
    QApplication::processEvents();
    // Message 2: read again, on the same booking.
    ASSERT_TRUE(fenster->BuchungFinden(2));
    const int geladen = fenster->Ladevorgaenge();
    fenster->TDBGrid1->PostMsg(2);
    // A second message with another number must cause no reload: the count rises by 1 for both
    // together. Posted messages are handled in the event loop, so the check waits for
    // processEvents.
    fenster->TDBGrid1->PostMsg(7);
    QApplication::processEvents();
    EXPECT_EQ(fenster->Ladevorgaenge(), geladen + 1);
    EXPECT_EQ(aktuelle(), 2);
}

}  // namespace

// Browsing, F6 is the toolbar's "Kassenbuch". The toolbar's shortcuts go
// through the window system's activation, which the offscreen platform does
// not give key events the way a desktop does: the check runs under a real X
// server (Xvfb), in this program started again there.
TEST_F(TastenTest, F6ImBlaetternErreichtDasKassenbuchUnterX) {
    // The test plays two parts. Started normally it launches itself under Xvfb and judges the
    // output; in that second run the platform is xcb and the checks below are carried out.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        // The variable marks the second run. If that still has no X platform it fails here, since
        // launching again would go on without end.
        if (qEnvironmentVariableIsSet("TALDRIN_UNTER_X")) FAIL() << "kein X-Server: " << QGuiApplication::platformName().toStdString();
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) GTEST_SKIP() << "Xvfb fehlt";
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("TALDRIN_UNTER_X"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The filter repeats this test's own name and must be changed along with it. The -a option
        // lets xvfb-run pick a free display number.
        p.start(xvfb, {QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                       QStringLiteral("--gtest_filter=TastenTest.F6ImBlaetternErreichtDasKassenbuchUnterX")});
        // Waits up to three minutes; the result is also false if the process could not be started.
        ASSERT_TRUE(p.waitForFinished(180000));
        const QString aus = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << aus.toStdString();
        // Exit code 0 is not enough, as a run whose filter matches nothing or whose test is
        // skipped ends with 0 too. The line with one passed test proves that the checks ran.
        EXPECT_TRUE(aus.contains(QStringLiteral("[  PASSED  ] 1 test"))) << aus.toStdString();
        return;
    }
    // A copy of the shared services, taken before one of them is replaced and written back at the
    // end for the tests that follow.
    KontoblattDienste vorher = KontoblattDiensteAktuell();
    int kassenbuch = 0;
    KontoblattDiensteAktuell().ReportAuswahl = [&](const QString&, bool& abbruch, const QFont&) {
        ++kassenbuch;
        // Reports the selection as cancelled, so the test counts the call without going on to a
        // report.
        abbruch = true;
    };
    oeffnen();
    bereich->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bereich.get()));
    ASSERT_FALSE(fenster->Zustand().Eingabemodus);
    taste(fenster->TDBGrid1, Qt::Key_F6);
    EXPECT_EQ(kassenbuch, 1);
    EXPECT_FALSE(fenster->Zustand().Eingabemodus);
    // Entering, F6 stays the grid's: the cash book does not print.
    fenster->ActiveBar21_ToolClick(*band()->ToolNamens(QStringLiteral("Neu")));
    QApplication::processEvents();
    ASSERT_TRUE(fenster->Zustand().Eingabemodus);
    taste(QApplication::focusWidget(), Qt::Key_F6);
    // The counter is not reset, so it still being 1 means that F6 during entry did not reach the
    // cash book.
    EXPECT_EQ(kassenbuch, 1);
    fenster->Abbruch(nullptr);
    KontoblattDiensteAktuell() = vorher;
}
