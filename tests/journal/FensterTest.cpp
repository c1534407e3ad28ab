// The journal window as a user meets it: activation, the first screen
// before the row count, settings kept across closing, the toolbar, the
// selectors, the column set-up and the layout.

#include <QFile>
#include <QScrollBar>

#include "JournalUmgebung.h"
#include "journal/Spaltenaufbau.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// Gives the captions as the user reads them from left to right. The pairs are sorted by Order
// first, so a column whose index differs from its place on screen still lands where it is shown.
// Hidden columns are left out.
QStringList sichtbareTitel(ui::TDBGrid& g) {
    std::vector<std::pair<int, QString>> t;
    for (int i = 0; i < g.Columns().Count(); ++i)
        if (g.Columns(i).Visible()) t.emplace_back(g.Columns(i).Order(), g.Columns(i).Caption());
    std::sort(t.begin(), t.end());
    QStringList l;
    for (const auto& [o, c] : t) l << c;
    return l;
}

// Looks among visible columns only, because the set-up shows different columns in each form. A
// column hidden in the current form therefore gives nullptr even though the grid still holds it.
// The pointer leads into the grid's own column, so changes made through it act on the grid.
ui::Column* spalte(ui::TDBGrid& g, const char* titel) {
    for (int i = 0; i < g.Columns().Count(); ++i)
        if (g.Columns(i).Visible() && g.Columns(i).Caption() == QString::fromUtf8(titel)) return &g.Columns(i);
    return nullptr;
}

}  // namespace

// Ladevorgaenge counts the journal loads and geholteZeilen the rows fetched. Together they tell a
// real reload from a mere refresh of the lists when the window comes back to the front.
TEST_F(JournalTest, JournalErstBeimErstenAktivierenGelesen) {
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 1, 1))));
    fenster = BuchungsTabelle::Instanz();
    // Creating the instance must not read anything yet. The booking already exists at this point,
    // so a load in the constructor would show up here.
    EXPECT_EQ(fenster->Ladevorgaenge(), 0);
    oeffnen();
    EXPECT_EQ(fenster->Ladevorgaenge(), 1);
    EXPECT_EQ(fenster->TDBGrid1->Zeilenzahl(), 1);
    // Kept as the baseline: if the number is the same after switching windows, no row was fetched
    // a second time.
    const long gelesen = fenster->TDBGrid1->geholteZeilen();
    // Another window in front and this one back: the lists anew, the journal not.
    QWidget anderes;
    QMdiSubWindow* zweites = bereich->addSubWindow(&anderes);
    zweites->show();
    bereich->setActiveSubWindow(zweites);
    bereich->setActiveSubWindow(fenster->unterfenster());
    // Both activations may leave work in the event queue. It has to run before the counters are
    // compared, or a late reload would go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(fenster->Ladevorgaenge(), 1);
    EXPECT_EQ(fenster->TDBGrid1->geholteZeilen(), gelesen);
    EXPECT_EQ(fenster->Finanzkontonummer(), QStringLiteral("1000"));
    // One instance at a time.
    EXPECT_EQ(BuchungsTabelle::Instanz(), fenster);
    // Takes the local widget out of its subwindow before it goes out of scope, so the MDI area is
    // not left with a child that lives on the stack.
    bereich->removeSubWindow(&anderes);
}

// Checks the two stages of a load. Straight after JournalLaden the first rows and their balances
// are available while the row count is still provisional. The final count arrives with the event
// loop.
TEST_F(JournalTest, ErsterBildschirmVorDerZeilenzahl) {
    ab(QStringLiteral("1000"), "1000");
    // The dates wrap at i = 300: that booking gets 45292 while i = 1 gets 45293, so the booking
    // entered last has the earliest date. Every third booking has EA set, which makes the balance
    // go down as well as up.
    db().SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
        "SELECT i, 45292 + i % 300, printf('%05d', i), '1000', '4400', i % 3 = 0, 100000 * (i % 7 + 1), 100000 * (i % 7 + 1) FROM n");
    oeffnen();
    // Loads again without letting events run afterwards. That keeps the grid in the provisional
    // state the next assertions look at.
    fenster->JournalLaden();
    ui::TDBGrid& g = *fenster->TDBGrid1;
    ASSERT_TRUE(g.ZeilenzahlVorlaeufig());
    // -1 stands for a last index not yet known. It becomes 299 once the 300 rows are counted.
    EXPECT_EQ(fenster->Zustand().LetzterIndex, -1);
    (void)g.grab();
    const auto z = abfragezeilen();
    // The reference balances are worked out from the opening balance of 1000 and the query's rows,
    // independently of the window, and are compared position by position.
    const auto ref = Referenzbestaende(QStringLiteral("1000"), C("1000"), z);
    for (long p = 0; p < 20; ++p) ASSERT_EQ(fenster->BestandAn(p), ref[size_t(p)]);
    ui::Column* bestand = spalte(g, "Bestand");
    ASSERT_NE(bestand, nullptr);
    EXPECT_FALSE(g.Zelltext(0, bestand->ColIndex()).isEmpty());
    // The outstanding count runs here. Up to this line nothing has processed events since the
    // load, so the checks above really saw the first stage.
    QApplication::processEvents();
    EXPECT_FALSE(g.ZeilenzahlVorlaeufig());
    EXPECT_EQ(g.Zeilenzahl(), 300);
    EXPECT_EQ(g.ansicht()->model()->rowCount(), 300);
    EXPECT_EQ(fenster->Zustand().LetzterIndex, 299);
    // The scroll range must cover all rows: maximum is the topmost row of the last page, so with a
    // page of 25 rows it would be 275, and 275 + 25 = 300.
    EXPECT_EQ(g.ansicht()->verticalScrollBar()->maximum() + g.ansicht()->verticalScrollBar()->pageStep(), 300);
    EXPECT_EQ(fenster->BestandAn(299), ref[299]);
}

// A journal longer than what the count reads from its end: the last
// screen's balances and the row count come before the rows between are
// read, and the middle, reached afterwards, holds the query's rows with
// their balances.
TEST_F(JournalTest, LangesJournalEndeVorDerMitte) {
    ab(QStringLiteral("1000"), "1000");
    // In every fourth booking the accounts are swapped, so 1000 is the counter account there and
    // the effect on its balance is reversed. The voucher numbers run against LfdNr, 04999 for i =
    // 1 down to 00000 for i = 5000, so a row from the wrong place shows a wrong voucher.
    db().SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
        "SELECT i, 45292 + i % 300, printf('%05d', 5000 - i), CASE WHEN i % 4 = 0 THEN '4400' ELSE '1000' END, "
        "CASE WHEN i % 4 = 0 THEN '1000' ELSE '4400' END, i % 3 = 0, 119000 * (i % 7 + 1), 100000 * (i % 7 + 1) FROM n");
    oeffnen();
    fenster->JournalLaden();
    ui::TDBGrid& g = *fenster->TDBGrid1;
    ASSERT_TRUE(g.ZeilenzahlVorlaeufig());
    // A single round of events must be enough for the final count of 5000 rows, however many of
    // them are still unread.
    QApplication::processEvents();
    ASSERT_FALSE(g.ZeilenzahlVorlaeufig());
    EXPECT_EQ(g.Zeilenzahl(), 5000);
    EXPECT_EQ(fenster->Zustand().LetzterIndex, 4999);
    ui::Column* beleg = spalte(g, "Beleg");
    ASSERT_NE(beleg, nullptr);
    std::map<long, std::pair<vb::Currency, QString>> gezeigt;
    // The order matters: the end is asked for first, then the middle. Positions 2500 and 1200 are
    // thus reached from behind, after the last screen is already known.
    for (long p : {4999L, 4980L, 4970L, 2500L, 1200L}) {
        const std::optional<vb::Currency> b = fenster->BestandAn(p);
        ASSERT_TRUE(b.has_value()) << p;
        // Balance and voucher are kept together before the reference query runs, so a row that has
        // the right balance but belongs to another booking is noticed too.
        gezeigt[p] = {*b, g.Zelltext(p, beleg->ColIndex())};
    }
    const auto z = abfragezeilen(true);
    // Guards the indexing below: with fewer rows, z[4999] and ref[4999] would lie outside the
    // vectors.
    ASSERT_EQ(z.size(), 5000u);
    const auto ref = Referenzbestaende(QStringLiteral("1000"), C("1000"), z);
    for (const auto& [p, wert] : gezeigt) {
        EXPECT_EQ(wert.first, ref[size_t(p)]) << p;
        EXPECT_EQ(wert.second, z[size_t(p)].beleg) << p;
    }
}

// Closing writes the settings to different places: the two display options to the INI section
// Buchungstabelle, the account to the program's settings, the period to the shared m. Each place
// is checked before the window is opened again and has to read them back.
TEST_F(JournalTest, EinstellungenUeberSchliessenUndOeffnen) {
    oeffnen();
    fenster->TabellenFormAnzeige->setValue(1);
    fenster->VorlagenAnzeige->setValue(1);
    fenster->Finanzkonto->setBoundText(QStringLiteral("1200"));
    // The window reacts to ItemChange. The test emits it itself after setting the value, as a
    // choice made by the user would.
    emit fenster->Finanzkonto->ItemChange();
    fenster->Zeitraum->setBookmark(ui::ArrayLesezeichen(3));
    emit fenster->Zeitraum->ItemChange();
    EXPECT_EQ(fenster->Zustand().AnzeigeZeitraum, 3);
    // The quoted account number in the condition shows that the choice reached the journal's query
    // and not just the selector.
    EXPECT_TRUE(fenster->JournalBedingungText().contains(QStringLiteral("'1200'")));
    schliessen();
    EXPECT_EQ(IniLesen({}, QStringLiteral("Buchungstabelle"), QStringLiteral("TabellenForm"), {}), QStringLiteral("1"));
    EXPECT_EQ(IniLesen({}, QStringLiteral("Buchungstabelle"), QStringLiteral("VorlagenAnzeige"), {}), QStringLiteral("1"));
    EXPECT_EQ(EinstellungLesen(QStringLiteral("AktuellesFinanzkonto")), QStringLiteral("1200"));
    EXPECT_EQ(m.AktuellerZeitraum, 3);
    // The pointer is fetched anew after closing. Only the stored settings may carry the values
    // over from here on.
    fenster = BuchungsTabelle::Instanz();
    fenster->Zeigen(bereich.get());
    QApplication::processEvents();
    EXPECT_EQ(fenster->TabellenFormAnzeige->Value(), 1);
    EXPECT_EQ(fenster->VorlagenAnzeige->Value(), 1);
    EXPECT_EQ(fenster->Finanzkontonummer(), QStringLiteral("1200"));
    EXPECT_EQ(fenster->Zustand().AnzeigeZeitraum, 3);
    // Umsatz in first place belongs to form 1 and Nr to the template display, so the restored
    // values also shaped the columns and are not merely shown in the option groups.
    EXPECT_EQ(sichtbareTitel(*fenster->TDBGrid1).first(), QStringLiteral("Umsatz"));
    EXPECT_TRUE(sichtbareTitel(*fenster->TDBGrid1).contains(QStringLiteral("Nr")));
}

// The toolbar layout is saved to a file on closing, yet whether Korrektur is visible depends on
// the option. The second round opens with the layout saved in the first, where the button was
// visible, and must hide it all the same.
TEST_F(JournalTest, SymbolleisteKorrekturUndLayoutdatei) {
    const QString datei = Programmverzeichnis + QStringLiteral("MenuBuchungstabelleV13.cb2");
    for (bool sperre : {false, true}) {
        SCOPED_TRACE(sperre);
        // Set before opening, since the window applies the lock while it builds its toolbar.
        Optionen().LöschsperreStammdaten = sperre;
        oeffnen();
        ui::Band* band = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"));
        ASSERT_NE(band, nullptr);
        ASSERT_NE(band->ToolNamens(QStringLiteral("Korrektur")), nullptr);
        EXPECT_EQ(band->ToolNamens(QStringLiteral("Korrektur"))->Visible(), !sperre);
        // Resetting the band restores its tools, so the visibility ruled by the option has to be
        // applied again afterwards.
        fenster->Symbolleiste.pToolbar_Reset(QStringLiteral("mitb"));
        EXPECT_EQ(band->ToolNamens(QStringLiteral("Korrektur"))->Visible(), !sperre);
        EXPECT_EQ(band->ToolNamens(QStringLiteral("Neu"))->Caption(), QStringLiteral("Neu<F9>"));
        EXPECT_TRUE(band->ToolNamens(QStringLiteral("Neu"))->Enabled());
        schliessen();
        EXPECT_TRUE(QFile::exists(datei));
    }
    // Fixed: the layout file stays as it is.
    Optionen().IconFensterFixierenAktuell = true;
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole content is kept as bytes, so that even a rewrite with small differences would be
    // noticed.
    const QByteArray vorher = f.readAll();
    f.close();
    oeffnen();
    // A change that saving would record. Without it, an unwanted save could write the same bytes
    // and pass unseen.
    fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Suchen"))->setVisible(false);
    schliessen();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), vorher);
}

// Follows one window through its selectors. The steps build on each other: laden is the load count
// to compare with, and sorting must leave it unchanged, while a new period raises it by one.
TEST_F(JournalTest, KopfsortierungUndAuswahl) {
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 3, 1))));
    oeffnen(QStringLiteral("1000"), 3);
    const int laden = fenster->Ladevorgaenge();
    ui::TDBCombo& c = *fenster->Finanzkonto;
    const int nr = c.Columns().Item(QStringLiteral("KontoNr"))->ColIndex();
    // The list is sorted by KontoNr ascending at the start, so the first click on that heading
    // turns it to DESC and the second one back to ASC.
    fenster->Finanzkonto_HeadClick(nr);
    EXPECT_EQ(fenster->Zustand().KontenSortrichtung[0], QStringLiteral("DESC"));
    EXPECT_EQ(c.Columns(nr).HeadingStyle(), QStringLiteral("Absteigend"));
    EXPECT_EQ(fenster->Finanzkontonummer(), QStringLiteral("1000"));
    EXPECT_EQ(fenster->Ladevorgaenge(), laden);
    // In descending order the list's recordset stands on 1200, although 1000 is still the account
    // selected. Sorting moves the records, not the choice.
    EXPECT_EQ(vb::CStr(fenster->Data2[0]->Recordset().Wert("KontoNr")), QStringLiteral("1200"));
    fenster->Finanzkonto_HeadClick(nr);
    EXPECT_EQ(fenster->Zustand().KontenSortrichtung[0], QStringLiteral("ASC"));
    const int bez = c.Columns().Item(QStringLiteral("Bezeichnung"))->ColIndex();
    // A click on another column starts ascending, whatever direction the previous one had, and the
    // old heading loses its sort mark.
    fenster->Finanzkonto_HeadClick(bez);
    EXPECT_EQ(fenster->Zustand().KontenSortfeld[0], QStringLiteral("Bezeichnung"));
    EXPECT_EQ(fenster->Zustand().KontenSortrichtung[0], QStringLiteral("ASC"));
    EXPECT_EQ(c.Columns(nr).HeadingStyle(), QStringLiteral("Heading"));
    // An unbound heading changes nothing.
    ui::Column& ohne = c.Columns().Add(c.Columns().Count());
    fenster->Finanzkonto_HeadClick(ohne.ColIndex());
    EXPECT_EQ(fenster->Zustand().KontenSortfeld[0], QStringLiteral("Bezeichnung"));
    EXPECT_EQ(fenster->Ladevorgaenge(), laden);

    // The period shown chosen again reloads nothing; another one does.
    fenster->Zeitraum->setBookmark(ui::ArrayLesezeichen(3));
    emit fenster->Zeitraum->ItemChange();
    // The window was opened with period 3, so this choice brings no change and must cost no load.
    EXPECT_EQ(fenster->Ladevorgaenge(), laden);
    fenster->Zeitraum->setBookmark(ui::ArrayLesezeichen(0));
    emit fenster->Zeitraum->ItemChange();
    EXPECT_EQ(fenster->Ladevorgaenge(), laden + 1);
    EXPECT_EQ(fenster->TDBGrid1->Zeilenzahl(), 1);
    // An account typed that is none: no account, an empty journal, no new booking.
    fenster->Finanzkonto_NotInList();
    // Without an account there is nothing to book on. The number becomes empty, the journal shows
    // no rows and the tool for a new booking is locked.
    EXPECT_EQ(fenster->Finanzkontonummer(), QString());
    EXPECT_EQ(fenster->TDBGrid1->Zeilenzahl(), 0);
    EXPECT_FALSE(fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Neu"))->Enabled());
    // Voucher counting off and on.
    fenster->Beleghoch->setBookmark(ui::ArrayLesezeichen(0));
    emit fenster->Beleghoch->ItemChange();
    EXPECT_FALSE(m.Beleghoch);
    // Row 0 switches counting off; row 4 gives cycle 3, so the cycle here is the row number less
    // one.
    fenster->Beleghoch->setBookmark(ui::ArrayLesezeichen(4));
    emit fenster->Beleghoch->ItemChange();
    EXPECT_TRUE(m.Beleghoch);
    EXPECT_EQ(m.AktuellerBelegkreislauf, 3);
    EXPECT_EQ(fenster->Beleghoch->Text(), QStringLiteral("aus Kreislauf 3"));
    // F1: the window's help.
    int kontext = 0;
    // Puts a recorder in place of the help display. It holds a reference to the local variable
    // kontext, so it has to be removed again before the test ends.
    ui::HilfeanzeigeSetzen([&](QWidget*, const QString&, int, int daten) { kontext = daten; });
    int taste = 112;
    fenster->Form_KeyDown(taste, 0);
    // The key is passed by reference and set to 0 once handled, so that nobody else acts on it.
    EXPECT_EQ(taste, 0);
    EXPECT_EQ(kontext, 115);
    ui::HilfeanzeigeSetzen({});
}

// Runs every case on the same open window. Each set-up must therefore fully replace the one before
// it and leave no column, width or style behind.
TEST_F(JournalTest, SpaltenaufbauJeFormUndSchalter) {
    // One combination of display form, template display and arrow option with its expected result:
    // titles from left to right, their widths as shares of the grid's width in the same order, and
    // the title of the last input column.
    struct Fall {
        int form, vorlagen;
        bool pfeile;
        QStringList titel;
        std::vector<double> anteile;
        const char* letzte;
    };
    const QStringList ea{"Datum", "Beleg", "Buchungstext", "GegKto", "UStKto", "Einnahme", "Ausgabe", "Bestand"};
    const QStringList eaNr{"Datum", "Beleg", "Nr", "Buchungstext", "GegKto", "UStKto", "Einnahme", "Ausgabe", "Bestand"};
    const QStringList um{"Umsatz", "+/-", "USt", "GegKto", "Beleg", "IdentNr", "Datum", "Buchungstext", "Bestand"};
    const QStringList umNr{"Umsatz", "+/-", "USt", "GegKto", "Beleg", "IdentNr", "Datum", "Nr", "Buchungstext", "Bestand"};
    // Buchungstext takes up the difference, so the shares always add up to 0.95. In form 0 it has
    // 0.30; Nr takes 0.06 of that, and the arrows take 0.02 for Datum and 0.01 each for Einnahme
    // and Ausgabe, which leaves 0.20. Nr appears with template value 1 but not with 0 or 2, and
    // form 2 has the same columns as form 1.
    const Fall faelle[] = {
        {0, 0, false, ea, {0.12, 0.07, 0.30, 0.07, 0.07, 0.11, 0.11, 0.10}, "Ausgabe"},
        {0, 0, true, ea, {0.14, 0.07, 0.26, 0.07, 0.07, 0.12, 0.12, 0.10}, "Ausgabe"},
        {0, 1, false, eaNr, {0.12, 0.07, 0.06, 0.24, 0.07, 0.07, 0.11, 0.11, 0.10}, "Ausgabe"},
        {0, 1, true, eaNr, {0.14, 0.07, 0.06, 0.20, 0.07, 0.07, 0.12, 0.12, 0.10}, "Ausgabe"},
        {0, 2, false, ea, {0.12, 0.07, 0.30, 0.07, 0.07, 0.11, 0.11, 0.10}, "Ausgabe"},
        {1, 0, false, um, {0.11, 0.03, 0.04, 0.08, 0.07, 0.07, 0.12, 0.33, 0.10}, "Buchungstext"},
        {1, 1, true, umNr, {0.12, 0.03, 0.04, 0.08, 0.07, 0.07, 0.14, 0.06, 0.24, 0.10}, "Buchungstext"},
        {2, 1, false, umNr, {0.11, 0.03, 0.04, 0.08, 0.07, 0.07, 0.12, 0.06, 0.27, 0.10}, "Buchungstext"},
        {2, 2, true, um, {0.12, 0.03, 0.04, 0.08, 0.07, 0.07, 0.14, 0.30, 0.10}, "Buchungstext"},
    };
    oeffnen();
    ui::TDBGrid& g = *fenster->TDBGrid1;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(f.form).arg(f.vorlagen).arg(f.pfeile).toStdString());
        // All three inputs are set before TabellenaufbauEinrichten, which works from their current
        // values.
        Optionen().AufAbPfeileVerwenden = f.pfeile;
        fenster->TabellenFormAnzeige->setValue(f.form);
        fenster->VorlagenAnzeige->setValue(f.vorlagen);
        fenster->TabellenaufbauEinrichten();
        const QStringList titel = sichtbareTitel(g);
        // Must stop the test on a difference, because the loop below uses the title's position as
        // index into the shares.
        ASSERT_EQ(titel, f.titel);
        const double W = g.Breite();
        double summe = 0;
        for (int i = 0; i < titel.size(); ++i) {
            ui::Column* s = spalte(g, titel[i].toUtf8().constData());
            EXPECT_NEAR(s->Width() / W, f.anteile[size_t(i)], 1e-6) << titel[i].toStdString();
            summe += s->Width() / W;
        }
        EXPECT_NEAR(summe, 0.95, 1e-6);
        // Bestand stands last on screen but is locked, so the last column for input lies before
        // it.
        EXPECT_EQ(g.Columns(fenster->Zustand().LetzteEingabespalte).Caption(), QString::fromLatin1(f.letzte));
        ui::Column* bestand = spalte(g, "Bestand");
        EXPECT_EQ(bestand->NumberFormat(), m.Zahlenformate[5]);
        EXPECT_EQ(bestand->Alignment(), ui::dbgRight);
        EXPECT_TRUE(bestand->Locked());
        EXPECT_EQ(bestand->ForeColor(), QColor(0, 0, 255));
        // Exactly one style even after several set-ups: adding the style again each time would
        // make the list grow from case to case.
        ASSERT_EQ(bestand->RegexZellstile().size(), 1u);
        EXPECT_EQ(spalte(g, "Datum")->Alignment(), ui::dbgLeft);
        EXPECT_EQ(spalte(g, "Datum")->Editor(), static_cast<QWidget*>(fenster->TDBDate1));
        EXPECT_EQ(spalte(g, "GegKto")->DropDown(), fenster->Konto[1]);
        EXPECT_TRUE(spalte(g, "GegKto")->AutoCompletion());
        EXPECT_FALSE(spalte(g, "GegKto")->Button());
        EXPECT_EQ(spalte(g, "Buchungstext")->DataWidth(), 50);
        // The amount columns differ between the forms. Asking for one that the current form hides
        // would give nullptr from spalte.
        if (f.form == 0) {
            EXPECT_EQ(spalte(g, "Einnahme")->NumberFormat(), m.Zahlenformate[5]);
            EXPECT_EQ(spalte(g, "Ausgabe")->Editor(), static_cast<QWidget*>(fenster->TDBNumber1[1]));
        } else {
            // Two sections, the first for positive values and zero, the second for negative ones.
            // The cell shows only the sign; the amount stands in Umsatz.
            EXPECT_EQ(spalte(g, "+/-")->NumberFormat(), QStringLiteral("\\+;\\-"));
            EXPECT_EQ(spalte(g, "+/-")->Alignment(), ui::dbgCenter);
            EXPECT_EQ(spalte(g, "USt")->NumberFormat(), QStringLiteral("##"));
            EXPECT_EQ(spalte(g, "Umsatz")->Editor(), static_cast<QWidget*>(fenster->TDBNumber1[0]));
        }
    }
}

// The shown cells depend on the account the journal is viewed from. One booking is income on its
// own account and expense on the counter account, and GegKto names the other side each time.
TEST_F(JournalTest, BerechneteZellenJeSeite) {
    // A receipt of this account, the same booking seen from its counter
    // account, and a payment of each.
    ASSERT_TRUE(neu(buchung("1000", "1200", false, "100", D(2024, 1, 1))));
    ASSERT_TRUE(neu(buchung("1000", "1200", true, "30", D(2024, 1, 2))));
    struct Fall {
        const char* konto;
        int zeile;
        const char* einnahme;
        const char* ausgabe;
        const char* gegkto;
        const char* vorzeichen;
    };
    // The first booking brings 100 to 1000, so it reads Einnahme 100,00 and + there. Seen from
    // 1200 the same record reads Ausgabe 100,00, counter account 1000 and -. The payment of 30 is
    // the mirror image.
    const Fall faelle[] = {
        {"1000", 0, "100,00", "", "1200", "+"}, {"1000", 1, "", "30,00", "1200", "-"},
        {"1200", 0, "", "100,00", "1000", "-"}, {"1200", 1, "30,00", "", "1000", "+"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.konto) + " " + std::to_string(f.zeile));
        oeffnen(QString::fromLatin1(f.konto));
        ui::TDBGrid& g = *fenster->TDBGrid1;
        EXPECT_EQ(g.Zelltext(f.zeile, spalte(g, "Einnahme")->ColIndex()), QString::fromLatin1(f.einnahme));
        EXPECT_EQ(g.Zelltext(f.zeile, spalte(g, "Ausgabe")->ColIndex()), QString::fromLatin1(f.ausgabe));
        EXPECT_EQ(g.Zelltext(f.zeile, spalte(g, "GegKto")->ColIndex()), QString::fromLatin1(f.gegkto));
        fenster->TabellenFormAnzeige->setValue(1);
        fenster->TabellenaufbauEinrichten();
        EXPECT_EQ(g.Zelltext(f.zeile, spalte(g, "+/-")->ColIndex()), QString::fromLatin1(f.vorzeichen));
        // Umsatz carries no sign of its own, so the same text is expected from both accounts.
        EXPECT_EQ(g.Zelltext(f.zeile, spalte(g, "Umsatz")->ColIndex()), f.zeile == 0 ? QStringLiteral("100,00") : QStringLiteral("30,00"));
        // The form is stored on closing. Left at 1, the next case would open without the columns
        // Einnahme and Ausgabe, and spalte would return nullptr.
        fenster->TabellenFormAnzeige->setValue(0);
        schliessen();
    }
}

// Widths and list sizes are worked out in ElasticOne1_ResizeChildren. The test calls it directly
// after each change instead of waiting for a resize event.
TEST_F(JournalTest, LayoutBreitenUndListengroessen) {
    oeffnen();
    ui::TDBGrid& g = *fenster->TDBGrid1;
    std::vector<double> anteile;
    for (int i = 0; i < g.Columns().Count(); ++i)
        if (g.Columns(i).Visible()) anteile.push_back(g.Columns(i).Width() / g.Breite());
    // Twice as wide: every column twice as wide.
    g.resize(g.width() * 2, g.height());
    fenster->ElasticOne1_ResizeChildren(0);
    size_t k = 0;
    for (int i = 0; i < g.Columns().Count(); ++i)
        if (g.Columns(i).Visible()) EXPECT_NEAR(g.Columns(i).Width() / g.Breite(), anteile[k++], 0.002);

    // List heights by the records of their queries, at most 15 of them.
    for (int n : {3, 100}) {
        SCOPED_TRACE(n);
        // Clears the accounts of this kind first, so that the query yields exactly n records and
        // none from an earlier round.
        db().SqliteAusfuehren("DELETE FROM Konten WHERE Kontoart = 'S'");
        for (int i = 0; i < n; ++i) konto(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
        ui::TDBDropDown& liste = *fenster->Konto[1];
        fenster->Data2[1]->setRecordset(db().OpenRecordset(QStringLiteral("SELECT * FROM Konten WHERE Kontoart = 'S'"),
                                                           dao::dbOpenDynaset));
        dao::Recordset rs = fenster->Data2[1]->Recordset();
        // A DAO dynaset counts only the records visited so far. Going to the last one makes the
        // count complete before the height is derived from it.
        rs.MoveLast();
        liste.setRowSource(fenster->Data2[1]);
        fenster->ElasticOne1_ResizeChildren(0);
        EXPECT_NEAR(liste.Hoehe(), (std::min(n, 15) + 2.5) * liste.RowHeight(), 30);
    }
    // Wider than the grid: exactly as wide as the grid.
    ui::TDBDropDown& liste = *fenster->Konto[1];
    // Each column alone is as wide as the grid, so the sum of the widths reaches the limit that
    // the list may not exceed.
    for (int i = 0; i < liste.Columns().Count(); ++i) liste.Columns(i).setWidth(g.Breite());
    fenster->ElasticOne1_ResizeChildren(0);
    EXPECT_NEAR(liste.Breite(), g.Breite(), 30);
}

// Calls the event handlers directly with chosen arguments, since tips, focus texts and mouse
// releases would otherwise need real input.
TEST_F(JournalTest, RolltippStatustexteUndSchriftDesVorbestands) {
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "12", D(2024, 1, 4))));
    oeffnen();
    ui::TDBGrid& g = *fenster->TDBGrid1;
    ui::Column* datum = spalte(g, "Datum");
    QString tipp;
    fenster->TDBGrid1_FetchScrollTips(0, datum->ColIndex(), g.quelle()->lesezeichen(0), ui::dbgVertical, tipp);
    EXPECT_EQ(tipp, QStringLiteral("Datum: 04.01.2024"));
    // Emptied first, so that an empty text afterwards means the handler wrote nothing for
    // horizontal scrolling.
    tipp.clear();
    fenster->TDBGrid1_FetchScrollTips(0, datum->ColIndex(), g.quelle()->lesezeichen(0), ui::dbgHorizontal, tipp);
    EXPECT_TRUE(tipp.isEmpty());
    // Drops the texts gathered while the window opened. The comparison below expects exactly the
    // four from these calls, in this order.
    anzeige.hilfetexte.clear();
    fenster->TabellenFormAnzeige_GotFocus();
    fenster->VorlagenAnzeige_GotFocus();
    fenster->Finanzkonto_GotFocus();
    fenster->Zeitraum_GotFocus();
    EXPECT_EQ(anzeige.hilfetexte,
              (std::vector<QString>{QStringLiteral("Tabellenaufbau ähnlich Datev"), QStringLiteral("Tabellenspalte Vorlagen-Nr ein/ausblenden"),
                                    QStringLiteral("Eingabe/Auswahl des anzuzeigenden Finanzkontos"),
                                    QStringLiteral("Ausgabezeitraum auswählen (Jahr/Monat/Quartal)")}));
    // Enter in a selector moves on like Tab and is consumed.
    int taste = ui::vbKeyReturn;
    fenster->Zeitraum_KeyDown(taste, 0);
    EXPECT_EQ(taste, 0);
    // The opening balance 1.3 times the panel's font.
    QFont f = fenster->ElasticOne1[2]->font();
    // A fixed size makes the result independent of the system font: 10 points times 1.3 gives 13.
    f.setPointSizeF(10);
    fenster->ElasticOne1[2]->setFont(f);
    fenster->ElasticOne1_ResizeChildren(2);
    EXPECT_NEAR(fenster->Vorbestand->font().pointSizeF(), 13.0, 0.01);
    // Both columns of the voucher-cycle list as wide as the combo, its list twice.
    fenster->ElasticOne1_ResizeChildren(3);
    // Column widths are in twips while the widget's width is in pixels, so it is converted before
    // comparing.
    const double w = ui::PixelZuTwipsX(fenster->Beleghoch->width());
    EXPECT_NEAR(fenster->Beleghoch->Columns(0).Width(), w, 1);
    EXPECT_NEAR(fenster->Beleghoch->ListWidth(), 2 * w, 1);
    // A right release on a panel opens the context menu; others do not.
    int menue = 0;
    // A counter takes the place of the menu. Of the three releases, with buttons 1, 4 and 2, only
    // the last may raise it.
    fenster->KontextmenueAnzeigen = [&] { ++menue; };
    fenster->ElasticOne1_MouseUp(0, 1, 0, 0, 0);
    fenster->ElasticOne1_MouseUp(0, 4, 0, 0, 0);
    fenster->ElasticOne1_MouseUp(3, 2, 0, 0, 0);
    EXPECT_EQ(menue, 1);
}

// In input mode a resize must not push the row being edited out of sight. Outside it, the user's
// scroll position is left alone.
TEST_F(JournalTest, ZeileDerEingabeBleibtNachGroessenaenderungSichtbar) {
    db().SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
        "SELECT i, 45300, '1000', '4400', 0, 10000, 10000 FROM n");
    oeffnen();
    ui::TDBGrid& g = *fenster->TDBGrid1;
    // Lets the row count become final, so that row 120 can be reached.
    QApplication::processEvents();
    for (bool eingabe : {false, true}) {
        SCOPED_TRACE(eingabe);
        fenster->Zustand().Eingabemodus = eingabe;
        g.setAktuelleZeile(120);
        g.ansicht()->verticalScrollBar()->setValue(0);
        // Row counts from the top of the visible part. Scrolled to the start, row 120 must lie
        // outside it, or the check after the resize would prove nothing.
        ASSERT_FALSE(g.Row() >= 0 && g.Row() < g.VisibleRows());
        fenster->ElasticOne1_ResizeChildren(0);
        EXPECT_EQ(g.Row() >= 0 && g.Row() < g.VisibleRows(), eingabe);
        // The resize may scroll, but it must not change the current row in either mode.
        EXPECT_EQ(g.AktuelleZeile(), 120);
    }
    // The flag was set by hand with no edit open, so it is taken back before the test ends.
    fenster->Zustand().Eingabemodus = false;
}

// Sorting by a heading replaces the order of the records. The value remembered for the cell must
// be found again afterwards, or the open list would stand on another entry.
TEST_F(JournalTest, KontolisteSortiertUndFindetDenGemerktenWertWieder) {
    oeffnen();
    ui::TDBDropDown& liste = *fenster->Konto[1];
    ui::Datensteuerung& daten = *fenster->Data2[1];
    daten.setRecordset(db().OpenRecordset(QStringLiteral("SELECT * FROM Konten WHERE Kontoart IN('B', 'A', 'E', 'S') ORDER BY KontoNr ASC"),
                                          dao::dbOpenDynaset, dao::dbReadOnly));
    liste.setRowSource(&daten);
    // Set before the click, because the handler looks for this value once the list is sorted anew.
    fenster->Zustand().GemerkterWert = vb::Variant(QStringLiteral("4400"));
    const int nr = liste.Columns().Item(QStringLiteral("KontoNr"))->ColIndex();
    fenster->Konto_HeadClick(1, nr);
    EXPECT_EQ(fenster->Zustand().KontenSortrichtung[1], QStringLiteral("DESC"));
    EXPECT_EQ(liste.Columns(nr).HeadingStyle(), QStringLiteral("Absteigend"));
    dao::Recordset rs = daten.Recordset();
    EXPECT_EQ(vb::CStr(rs.Wert("KontoNr")), QStringLiteral("4400"));
    // The first record is now 4900, the highest number. The position on 4400 above was therefore
    // found by searching and is not just where a sorted list begins.
    rs.MoveFirst();
    EXPECT_EQ(vb::CStr(rs.Wert("KontoNr")), QStringLiteral("4900"));
    // The template lists: by number, found again as a number.
    db().SqliteAusfuehren("INSERT INTO Buchungsvorlagen (Nr, Buchungstext) VALUES (3, 'Miete'), (12, 'Porto'), (7, 'Bank')");
    ui::Datensteuerung& vorlagen = *fenster->Data2[3];
    vorlagen.setRecordset(db().OpenRecordset(QStringLiteral("SELECT * FROM Buchungsvorlagen ORDER BY Nr ASC"), dao::dbOpenDynaset,
                                             dao::dbReadOnly));
    fenster->Vorlage[0]->setRowSource(&vorlagen);
    // Remembered as text although Nr holds numbers, so the search has to compare by number to find
    // it.
    fenster->Zustand().GemerkterWert = vb::Variant(QStringLiteral("12"));
    const int text = fenster->Vorlage[0]->Columns().Item(QStringLiteral("Buchungstext"))->ColIndex();
    fenster->Vorlage_HeadClick(0, text);
    EXPECT_EQ(fenster->Zustand().VorlagenSortfeld[0], QStringLiteral("Buchungstext"));
    EXPECT_EQ(vb::CStr(vorlagen.Recordset().Wert("Nr")), QStringLiteral("12"));
}
