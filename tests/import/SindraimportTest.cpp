// Sindra's cash sales: the list and its bounds, one booking per invoice with
// its posting and mark, what is left out, a run that fails, the reset, the
// direct link, and two stations importing the same invoices.

#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>

#include <sstream>

#include "MandantenimportUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Kindprozess.h"
#include "core/MandantOeffnen.h"
#include "dialogs/Corvexa.h"
#include "import/ImportSindra.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Textfeld.h"

namespace {

// Drives the import window against a test client and a generated source database, then checks what
// the client's tables hold. A thin subclass makes the load and unload handlers callable from the
// tests. Settings are written before the window opens, because loading takes the file path and the
// accounts from them, and an answer is queued before the click that asks the question. The listed
// invoices feed the booking, whose results are read back from Journal, SindraImporte and the
// number cycle. The two-station test goes round the window and calls the reading and booking
// functions from two processes.
class Sindrafenster : public ImportSindra {
public:
    using ImportSindra::Form_Load;
    using ImportSindra::Form_Unload;
};

class Sindraimport : public MandantenimportUmgebung {
protected:
    // Owned by the fixture so that gelistet() can read its list and TearDown() can destroy it
    // while the client still exists. A reference from oeffnen() dies with it.
    std::unique_ptr<Sindrafenster> fenster;
    QString sindra;

    void SetUp() override {
        // The base comes first: daten and the client's database, used in the next lines, belong to
        // it.
        MandantenimportUmgebung::SetUp();
        sindra = daten->pfad("SINDRA.MDB");
        // Account 8300 is named in the settings below, and the account check stops a run whose
        // VAT-free revenue account is not in Konten.
        for (const char* k : {"8300"}) sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('%1', 'x')").arg(k));
        EinstellungSchreiben("SindraImportDatei", sindra);
        // The index is that of the window's TDBText1 field: 0 and 1 are the customer bounds, 2 the
        // cash account, 3 revenue, 4 VAT, 5 VAT-free revenue. The two empty bounds leave the list
        // unrestricted.
        const char* felder[6] = {"", "", "1000", "8400", "1576", "8300"};
        for (int i = 0; i < 6; ++i) EinstellungSchreiben("SindraImportEinstellung" + QString::number(i), U(felder[i]));
    }
    // Takes down in reverse order: the window goes before the base ends the client it works on.
    void TearDown() override {
        if (fenster) {
            fenster->hide();
            fenster.reset();
        }
        // This flag is global, so a test that stops halfway with it set would otherwise turn the
        // next test's link read-only.
        DirektDatenbankNurLesen = false;
        MandantenimportUmgebung::TearDown();
    }

    // Assigning to fenster builds the new window before the old one is destroyed. Tests that open
    // several in a loop therefore reset fenster first, so that two never overlap.
    Sindrafenster& oeffnen() {
        fenster = std::make_unique<Sindrafenster>();
        fenster->Form_Load();
        fenster->resize(900, 600);
        fenster->show();
        // Lets the events queued by show() run, so that the tests meet the window in its settled
        // state.
        QApplication::processEvents();
        return *fenster;
    }
    // The listed IdentNr in list order.
    std::vector<int> gelistet() {
        std::vector<int> v;
        // Both bounds are inclusive. An empty list has its upper bound below the lower one, so the
        // loop does not run and the result is an empty vector.
        const ui::TabellenArray& t = fenster->Vorgaenge;
        for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r) v.push_back(vb::CLng(t.Value(r, sindra::spIdentNr)));
        return v;
    }
    QString belegkreis() { return EinstellungLesen("BelegKreislauf2024", vb::Variant(QString())); }
};

// The fields are customer, IdentNr, date, gross, net and the export mark. For 2024 five of the
// seven are listed: 1005 drops out as exported and 1006 as belonging to 2023. A missing gross
// total or a locked month does not keep an invoice off the list; it only stops the booking.
const std::vector<Rechnung> standard = {
    {"1", 1001, Tag(2024, 2, 1), "119", "100"},        // with VAT
    {"10", 1002, Tag(2024, 2, 2), "50", "50"},         // without VAT
    {"2", 1003, Tag(2024, 3, 1), nullptr, "10"},       // no gross total
    {"3", 1004, Tag(2024, 6, 1), "23.80", "20"},       // June is locked
    {"4", 1005, Tag(2024, 7, 1), "11.90", "10", true}, // exported by Sindra itself
    {"5", 1006, Tag(2023, 7, 1), "11.90", "10"},       // another year
    {"O'Neil", 1007, Tag(2024, 8, 1), "59.50", "50"},
};

}  // namespace

TEST_F(Sindraimport, ListeUndKundengrenzen) {
    SindraAnlegen(sindra, standard);
    Sindrafenster& f = oeffnen();
    EXPECT_TRUE(f.DatenbankOffen);
    EXPECT_EQ(f.SindraDatenbank->text(), sindra);
    EXPECT_EQ(gelistet(), (std::vector<int>{1001, 1002, 1003, 1004, 1007}));
    EXPECT_EQ(f.TDBGrid1->Caption(), "Anzahl Datensätze: 5");
    EXPECT_TRUE(f.Command1[2]->Enabled());
    // Button 1 resets the import status and stays off while the list shows invoices still to be
    // imported.
    EXPECT_FALSE(f.Command1[1]->Enabled());
    // Six columns come from the query and the seventh holds the client's own import mark. The two
    // marks are bound but hidden.
    ASSERT_EQ(f.TDBGrid1->Columns().Count(), 7);
    EXPECT_FALSE(f.TDBGrid1->Columns()(sindra::spExport).Visible());
    EXPECT_FALSE(f.TDBGrid1->Columns()(sindra::spTaldrinImport).Visible());
    EXPECT_EQ(f.TDBGrid1->Columns()(sindra::spBrutto).NumberFormat(), "Standard");

    // Both bounds are inclusive and an empty one is open. From "4" upwards only 1007 remains,
    // because customer 4's invoice is exported and customer 5's lies in another year.
    struct Fall {
        const char* von;
        const char* bis;
        std::vector<int> erwartet;
    } faelle[] = {
        {"1", "2", {1001, 1002, 1003}},  // as text: "10" lies between, "3" does not
        {"O'Neil", "O'Neil", {1007}},
        {"", "10", {1001, 1002}},
        {"4", "", {1007}},
    };
    for (const Fall& c : faelle) {
        // Setting a bound refills the list by itself; no reload is called before the comparison.
        f.TDBText1[0]->setValue(U(c.von));
        f.TDBText1[1]->setValue(U(c.bis));
        EXPECT_EQ(gelistet(), c.erwartet) << c.von << " " << c.bis;
    }
    // The quote in the customer number must be doubled or it would end the SQL text early. The
    // empty upper bound adds no condition.
    EXPECT_EQ(sindra::Listenabfrage(true, 2024, "O'Neil", ""),
              "SELECT KundenNr, IdentNr, VorgangsDatum AS Vom, GesamtBrutto AS Brutto, GesamtNetto AS Netto, Export "
              "FROM RechnungsBuch WHERE Year(VorgangsDatum) = 2024 AND Export = False AND KundenNr >= 'O''Neil' "
              "ORDER BY VorgangsDatum, KundenNr");
    EXPECT_TRUE(schirm->meldungen.empty());
    // The settings of the client are kept at closing.
    bool cancel = false;
    f.TDBText1[0]->setValue("1");
    // Called by hand, because unloading is the step that stores the fields.
    f.Form_Unload(cancel);
    EXPECT_EQ(EinstellungLesen("SindraImportEinstellung0"), "1");
    EXPECT_EQ(EinstellungLesen("SindraImportDatei"), sindra);
}

// Of the five listed invoices 1001, 1002 and 1007 can be booked. 1004 falls in the locked month
// and 1003 has no gross total; both are reported, and neither stops the run.
TEST_F(Sindraimport, EineBuchungJeVorgangMitMarkeUndVerbuchung) {
    SindraAnlegen(sindra, standard);
    // One entry per month from January on; the 1 in sixth place locks June.
    EinstellungSchreiben("MonatSperre2024", "0;0;0;0;0;1;0;0;0;0;0;0;");
    // The cycle stores the last number used, so the first booking gets 00018.
    EinstellungSchreiben("BelegKreislauf2024", "00017;;;;;;;;;;");
    AktiverMandant().AktuellerBelegkreislauf = -1;  // none chosen: the first cycle
    Sindrafenster& f = oeffnen();
    f.Beleghoch->setChecked(true);
    schirm->antworte(knopf::vbYes);
    f.Command1_Click(2);
    const sindra::Ergebnis& e = f.LetztesErgebnis;
    // Stops here if the run was not committed, since the counts and rows below would then say
    // nothing.
    ASSERT_TRUE(e.festgeschrieben) << e.fehler.Description.toStdString();
    EXPECT_EQ(e.erzeugt, 3);
    EXPECT_EQ(e.gesperrt, 1);
    EXPECT_EQ(e.ohneSumme, QStringList{"1003"});
    EXPECT_TRUE(schirm->gemeldet("Es wurden 3 neue Buchungen erzeugt."));
    EXPECT_TRUE(schirm->meldungen.back().text.contains("RgNr 1003"));

    struct Zeile {
        QString text, beleg, rechenart, gegen, ust;
        vb::Variant steuer;
    };
    std::vector<Zeile> zeilen_;
    // LfdNr gives the order of booking, which follows the invoice dates of the list. The checks by
    // index below depend on it.
    dao::Anweisung a(db(), "SELECT Buchungstext, Belegnummer, Rechenart, Gegenkonto, UStKonto, UStBetrag, Ausgangskonto, "
                           "EA FROM Journal ORDER BY LfdNr");
    while (a.Schritt()) {
        // A NULL VAT account is turned into an empty string here, which is what the VAT-free row
        // is compared with.
        zeilen_.push_back({vb::CStr(a.Spalte(0)), vb::CStr(a.Spalte(1)), vb::CStr(a.Spalte(2)), vb::CStr(a.Spalte(3)),
                           a.Spalte(4).istNull() ? QString() : vb::CStr(a.Spalte(4)), a.Spalte(5, dao::dbCurrency)});
        EXPECT_EQ(vb::CStr(a.Spalte(6)), "1000");
        EXPECT_FALSE(vb::CBool(a.Spalte(7, dao::dbBoolean)));
    }
    ASSERT_EQ(zeilen_.size(), 3u);
    // 119 gross less 100 net leaves 19 VAT, so this row takes the VAT account and the ordinary
    // revenue account.
    EXPECT_EQ(zeilen_[0].text, "Barverkauf RgNr 1001");
    EXPECT_EQ(zeilen_[0].beleg, "00018");
    EXPECT_EQ(zeilen_[0].rechenart, "U");
    EXPECT_EQ(zeilen_[0].gegen, "8400");
    EXPECT_EQ(zeilen_[0].ust, "1576");
    EXPECT_EQ(vb::CCur(zeilen_[0].steuer), vb::CCur(Betrag("19")));
    // Gross and net are both 50, so no VAT is left: the row goes to the VAT-free revenue account,
    // names no VAT account and has a zero tax amount.
    EXPECT_EQ(zeilen_[1].text, "Barverkauf RgNr 1002");
    EXPECT_EQ(zeilen_[1].beleg, "00019");
    EXPECT_EQ(zeilen_[1].rechenart, "B");
    EXPECT_EQ(zeilen_[1].gegen, "8300");
    EXPECT_EQ(zeilen_[1].ust, QString());
    EXPECT_EQ(vb::CCur(zeilen_[1].steuer), vb::Currency());
    EXPECT_EQ(zeilen_[2].text, "Barverkauf RgNr 1007");
    // Three bookings move the cycle from 17 to 20; the two invoices left out use up no number.
    EXPECT_TRUE(belegkreis().startsWith("00020;")) << belegkreis().toStdString();
    EXPECT_EQ(zeilen("SindraImporte"), 3);
    summenStimmen();
    // The booked invoices leave the list; the others stay.
    EXPECT_EQ(gelistet(), (std::vector<int>{1003, 1004}));
    // A second run books nothing twice.
    schirm->antworte(knopf::vbYes);
    // The list now holds only the two invoices that cannot be booked, so the journal keeps its
    // three rows.
    f.Command1_Click(2);
    EXPECT_EQ(zeilen("Journal"), 3);
}

TEST_F(Sindraimport, KontenpruefungVorDemImport) {
    SindraAnlegen(sindra, standard);
    // Each case spoils one account field. Two blanks count as not given, while 9999 is given but
    // missing from Konten; the two faults have different messages.
    struct Fall {
        int feld;
        const char* wert;
        const char* meldung;
    } faelle[] = {
        {2, "  ", "Das Finanzkonto ist leider nicht angegeben!"},
        {4, "", "Das USt-Konto ist leider nicht angegeben!"},
        {3, "9999", "Das angegebene Konto für Erlöskonto ist leider nicht vorhanden!"},
        {5, "9999", "Das angegebene Konto für Erlöse UStfrei ist leider nicht vorhanden!"},
    };
    for (const Fall& c : faelle) {
        // Each case needs a fresh window whose other fields hold the valid stored accounts. A
        // blank left over from the case before would raise its own message instead of the expected
        // one.
        Sindrafenster& f = oeffnen();
        schirm->meldungen.clear();
        f.TDBText1[size_t(c.feld)]->setValue(U(c.wert));
        f.Command1_Click(2);
        EXPECT_TRUE(schirm->gemeldet(U(c.meldung))) << c.meldung;
        // The accounts are checked before the question is asked, which is why no answer is queued.
        EXPECT_FALSE(schirm->gemeldet("Möchten Sie den Import"));
        fenster.reset();
    }
    EXPECT_EQ(zeilen("Journal"), 0);
}

TEST_F(Sindraimport, EinFehlerBeimDrittenVorgangNimmtDenGanzenLaufZurueck) {
    std::vector<Rechnung> r;
    // Invoices 2001 to 2006, one a month from January to June, so the list order by date is also
    // the order of the numbers.
    for (int i = 0; i < 6; ++i) r.push_back({"1", 2001 + i, Tag(2024, 1 + i, 3), "119", "100"});
    SindraAnlegen(sindra, r);
    EinstellungSchreiben("BelegKreislauf2024", "00017;;;;;;;;;;");
    const QString kreisVorher = belegkreis();
    // RAISE(ABORT) undoes just the failing INSERT and leaves the transaction open. The two
    // bookings made before it disappear only because the run rolls back as a whole.
    db().SqliteAusfuehren("CREATE TRIGGER stoerung BEFORE INSERT ON Journal WHEN NEW.Buchungstext = 'Barverkauf RgNr 2003' "
                          "BEGIN SELECT RAISE(ABORT, 'Störung'); END");
    Sindrafenster& f = oeffnen();
    f.Beleghoch->setChecked(true);
    schirm->antworte(knopf::vbYes);
    f.Command1_Click(2);
    const sindra::Ergebnis& e = f.LetztesErgebnis;
    EXPECT_FALSE(e.festgeschrieben);
    EXPECT_EQ(e.fehlerRechnung, "2003");
    EXPECT_TRUE(schirm->meldungen.back().text.contains("RgNr 2003"));
    EXPECT_EQ(zeilen("Journal"), 0);
    EXPECT_EQ(zeilen("SindraImporte"), 0);
    EXPECT_TRUE(Kontenstand(db()).empty());
    // The first two bookings had already drawn numbers; the rollback has to give these back as
    // well.
    EXPECT_EQ(belegkreis(), kreisVorher);
    EXPECT_EQ(gelistet().size(), 6u);
}

TEST_F(Sindraimport, ZuruecksetzenUndErneutImportieren) {
    SindraAnlegen(sindra, {{"1", 3001, Tag(2024, 4, 4), "119", "100"}, {"2", 3002, Tag(2024, 4, 5), "10", "10"}});
    Sindrafenster& f = oeffnen();
    f.Beleghoch->setChecked(false);
    schirm->antworte(knopf::vbYes);
    f.Command1_Click(2);
    EXPECT_EQ(zeilen("Journal"), 2);
    // With Beleghoch unticked the bookings get NULL as document number and draw nothing from the
    // cycle.
    EXPECT_EQ(zeilen("Journal", "Belegnummer IS NULL"), 2);
    EXPECT_TRUE(gelistet().empty());
    EXPECT_FALSE(f.Command1[2]->Enabled());
    // The tick turns the list round to the invoices already imported, and with it the two buttons:
    // reset becomes possible, import does not.
    f.ImportStatus->setChecked(true);
    EXPECT_EQ(gelistet(), (std::vector<int>{3001, 3002}));
    EXPECT_TRUE(f.Command1[1]->Enabled());
    EXPECT_FALSE(f.Command1[2]->Enabled());
    // Answering No must leave both marks in place.
    schirm->antworte(knopf::vbNo);
    f.Command1_Click(1);
    EXPECT_EQ(zeilen("SindraImporte"), 2);
    schirm->antworte(knopf::vbYes);
    f.Command1_Click(1);
    EXPECT_TRUE(schirm->gemeldet("Der Importstatus wurde zurückgesetzt."));
    EXPECT_EQ(zeilen("SindraImporte"), 0);
    // After the reset the window goes back by itself to the list of invoices still to be imported.
    EXPECT_FALSE(f.ImportStatus->isChecked());
    EXPECT_EQ(gelistet(), (std::vector<int>{3001, 3002}));
    EXPECT_EQ(zeilen("Journal"), 2);  // the reset deletes no booking
    schirm->antworte(knopf::vbYes);
    f.Command1_Click(2);
    // The two old bookings stay and the same invoices are booked again, which makes four rows but
    // only two marks.
    EXPECT_EQ(zeilen("Journal"), 4);
    EXPECT_EQ(zeilen("SindraImporte"), 2);
    summenStimmen();
}

TEST_F(Sindraimport, DatenbankOhneRechnungsbuchUndFehlendeDatei) {
    for (const char* datei : {"nwind.mdb", "DateTestDatabase.mdb"}) {
        EinstellungSchreiben("SindraImportDatei", QStringLiteral(TALDRIN_FIXTURES_DIR "/jet/") + QString::fromLatin1(datei));
        schirm->meldungen.clear();
        Sindrafenster& f = oeffnen();
        // Another activation (after a message box, say) does not open the file again.
        f.Form_Activate();
        // The size is asserted because the next check reads the first message.
        ASSERT_EQ(schirm->meldungen.size(), 1u) << datei;
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith(
            U("Das Rechnungsbuch aus der Sindra-Datenbank konnte nicht geöffnet werden!\r\rBitte prüfen Sie")));
        EXPECT_FALSE(f.DatenbankOffen);
        EXPECT_FALSE(f.Command1[1]->Enabled());
        EXPECT_FALSE(f.Command1[2]->Enabled());
        fenster.reset();
    }
    // A path that names no file: no message, an empty list.
    EinstellungSchreiben("SindraImportDatei", daten->pfad("SINDRA_FEHLT.MDB"));
    schirm->meldungen.clear();
    Sindrafenster& f = oeffnen();
    EXPECT_TRUE(schirm->meldungen.empty());
    EXPECT_EQ(f.SindraDatenbank->text(), daten->pfad("SINDRA_FEHLT.MDB"));
    EXPECT_FALSE(f.Command1[2]->Enabled());
    // The choice through the file dialog opens the file chosen.
    SindraAnlegen(sindra, standard);
    // The dialog factory is global. Its replacement refers to this test's local variables, so the
    // former one must be back before the test ends.
    const auto vorher = SindraDateidialogErzeugen;
    // Stands in for the user: Show() sets the path and returns true, as if the dialog had been
    // confirmed.
    struct Wahl : corvexa::OpenSaveDLG {
        QString antwort;
        bool Show() override {
            setReturnPath(antwort);
            return true;
        }
    };
    SindraDateidialogErzeugen = [&] {
        auto d = std::make_unique<Wahl>();
        d->antwort = sindra;
        return d;
    };
    f.Command1_Click(3);
    SindraDateidialogErzeugen = vorher;
    EXPECT_TRUE(f.DatenbankOffen);
    EXPECT_EQ(gelistet().size(), 5u);
}

TEST_F(Sindraimport, DirektverbindungMitKennzeichenUndNurLesend) {
    SindraAnlegen(sindra, standard);
    MandantZustand& m = AktiverMandant();
    ASSERT_TRUE(daten->mandantAnlegen(9, 2024));
    {
        // The linked client needs the four accounts of the settings in its own database. The block
        // ends this object before client 1 is opened again.
        Quelldaten link(daten->mandantPfad(9));
        for (const char* k : {"1000", "1576", "8400", "8300"}) link.konto(U(k), "Link");
    }
    // Written before client 1 is reopened, because opening is what sets up the link.
    ASSERT_TRUE(EinstellungSchreiben("MorbekDirektverbindung", daten->mandantPfad(9)));
    ASSERT_TRUE(daten->mandantOeffnen(1));
    m.AktuellesBuchungsjahr = 2024;
    ASSERT_TRUE(m.Direktverbindung);

    DirektDatenbankNurLesen = true;
    Sindrafenster& f = oeffnen();
    // The read-only notice comes in place of the question, so no answer is queued for this click.
    f.Command1_Click(2);
    EXPECT_TRUE(schirm->gemeldet("Die verknüpfte Datenbank kann nur gelesen werden."));
    EXPECT_FALSE(schirm->gemeldet("Möchten Sie den Import"));
    DirektDatenbankNurLesen = false;

    schirm->antworte(knopf::vbYes);
    f.Command1_Click(2);
    // Four rather than three: no month is locked in this test, so 1004 is booked too and only 1003
    // is left out.
    EXPECT_EQ(f.LetztesErgebnis.erzeugt, 4);
    // The schema name directs the query to the linked database's Journal. TaldrinBuchung is True
    // in each imported row and stored as -1, hence the sum of -4.
    dao::Anweisung a(m.DirektDatenbank,
                     "SELECT count(*), sum(TaldrinBuchung) FROM " + m.DirektDatenbank.schemaName().toUtf8() + ".Journal");
    ASSERT_TRUE(a.Schritt());
    EXPECT_EQ(vb::CLng(a.Spalte(0)), 4);
    EXPECT_EQ(vb::CLng(a.Spalte(1)), -4);
    EXPECT_EQ(zeilen("Journal"), 0);        // nothing in the client's own journal
    EXPECT_EQ(zeilen("SindraImporte"), 4);  // the marks stay with the client
}

TEST_F(Sindraimport, ZweiStationenImportierenDieselbenVorgaenge) {
    std::vector<Rechnung> r;
    // Months run from 1 to 12 and days from 1 to 28, so each date is valid whatever its month.
    for (int i = 0; i < 200; ++i) r.push_back({"1", 5000 + i, Tag(2024, 1 + i % 12, 1 + i % 28), "119", "100"});
    SindraAnlegen(sindra, r);
    // The child opens the client and the source for itself and reports ready only after reading
    // its list. Both stations thus hold the same 200 invoices before either one books.
    Kindprozess kind([this](const Kindprozess::Kanal& k) {
        if (!daten->mandantOeffnen(1)) return k.melden("nicht geöffnet");
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        dao::Database s = AktiverMandant().Arbeitsbereich.OpenDatabase(sindra, false, true);
        ui::TabellenArray liste;
        sindra::VorgaengeLesen(s, false, {}, {}, liste);
        k.melden("bereit");
        k.warten();
        // The VAT-free account can stay empty, since each invoice here has 19 VAT.
        const sindra::Ergebnis e = sindra::Buchen(liste, {"1000", "8400", "1576", ""}, true);
        k.melden(std::string(e.festgeschrieben ? "gebucht " : "abgelehnt ") + std::to_string(e.erzeugt));
    });
    ASSERT_EQ(kind.hoeren(), "bereit");
    dao::Database s = AktiverMandant().Arbeitsbereich.OpenDatabase(sindra, false, true);
    ui::TabellenArray liste;
    sindra::VorgaengeLesen(s, false, {}, {}, liste);
    ASSERT_EQ(liste.Count(1), 200);
    // Releases the child just before this process starts to book, so that the two runs compete for
    // the same invoices and numbers.
    kind.sagen("los");
    const sindra::Ergebnis e = sindra::Buchen(liste, {"1000", "8400", "1576", ""}, true);
    const std::string bericht = kind.hoeren();
    EXPECT_EQ(kind.beenden(), 0);
    std::istringstream zeile(bericht);
    std::string wort;
    long dort = -1;
    zeile >> wort >> dort;
    // A run that was rolled back counts as zero, even if it had already made some bookings.
    const long hier = e.festgeschrieben ? e.erzeugt : 0;
    // Each invoice once, by whichever station came first.
    EXPECT_EQ(hier + (wort == "gebucht" ? dort : 0), 200) << bericht << " / " << e.fehler.Description.toStdString();
    EXPECT_EQ(zeilen("Journal"), 200);
    EXPECT_EQ(zeilen("SindraImporte"), 200);
    EXPECT_EQ(zeilen("Journal", "Belegnummer IS NOT NULL"), 200);
    // DISTINCT skips NULL, so together with the check above 200 shows that no number was given to
    // two bookings.
    dao::Anweisung doppelt(db(), "SELECT count(DISTINCT Belegnummer) FROM Journal");
    doppelt.Schritt();
    EXPECT_EQ(vb::CLng(doppelt.Spalte(0)), 200);
    summenStimmen();
}
