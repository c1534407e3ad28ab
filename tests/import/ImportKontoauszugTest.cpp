// The bank-statement import window: its settings, the moments it reads the
// statement, Esc and the closing question.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ImportUmgebung.h"
#include "common/Dateihilfen.h"
#include "button/QXXPButton.h"
#include "dialogs/Corvexa.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"

namespace {

// Checks when the bank-statement window reads the statement, what it stores for each client and
// format, and when it may close. The ImportTest fixture swaps the reader and the numbering for
// functions that count their calls, so the tests compare lesungen and nummerierungen before and
// after an action. The class here stands in for the folder dialog: it hands back a fixed folder at
// once, and a click on the folder button needs no user. Rows a test puts into auszug have to be
// there before oeffnen(), because opening already reads them.
class Ordnerwahl : public corvexa::mBrowseDialog {
public:
    explicit Ordnerwahl(QString o) : m_ordner(std::move(o)) {}
    // The path is stored in the base class's field before the result is returned; an empty folder
    // counts as nothing chosen and gives false.
    bool Show() override {
        m_returnPath = m_ordner;
        return !m_ordner.isEmpty();
    }
    QString m_ordner;
};


}  // namespace

TEST_F(ImportTest, ErsterStartVorgaben) {
    Importfenster& f = oeffnen();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Kontoauszug importieren"));
    EXPECT_EQ(f.Importformat->count(), 14);
    EXPECT_EQ(f.Importformat->currentIndex(), 0);
    EXPECT_EQ(f.File1->Pattern(), "*.CSV");
    EXPECT_EQ(f.Zustand.Importverzeichnis, AktiverMandant().Datenverzeichnis);
    EXPECT_EQ(f.Importlaufwerk->text(), AktiverMandant().Datenverzeichnis);
    EXPECT_EQ(f.Finanzkonto->BoundText(), "");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.Mh3dCheck1[size_t(i)]->Value(), i == 4 ? 1 : 0) << i;
    EXPECT_EQ(f.Zustand.Fehlerfarbe, 255);
    EXPECT_FALSE(f.StapelNr->isVisibleTo(&f));  // no direct link
    // Loading, showing and the events after them together read the statement exactly once.
    EXPECT_EQ(lesungen, 1);
    EXPECT_EQ(f.HelpContextID, 146);
    EXPECT_TRUE(f.Zustand.Aktiviert);
}

TEST_F(ImportTest, DienstknoepfeOhneDienste) {
    // Takes out the counting services that SetUp put in, and does so before the window opens;
    // TearDown restores the former set in any case.
    KontoauszugdiensteAktuell() = Kontoauszugdienste{};
    Importfenster& f = oeffnen();
    EXPECT_FALSE(f.Command1[1]->isEnabled());
    EXPECT_FALSE(f.Command1[3]->isEnabled());
    EXPECT_TRUE(f.Command1[2]->isEnabled());
    // A reading without a reader: the empty table of the booking columns.
    f.Command1_Click(2);
    // Dimension 1 counts the rows: none, while the grid still gets its seven booking columns.
    EXPECT_EQ(f.Zustand.Importtabelle.Count(1), 0);
    EXPECT_EQ(f.TDBGrid1->Columns().Count(), 7);
    EXPECT_EQ(f.TDBGrid1->Columns(SpalteGegKto).Caption(), "GegKto");
}

TEST_F(ImportTest, EinstellungenJeMandantUndFormat) {
    // The account is stored per format, with the format's list position at the end of the name:
    // position 0 gets 1200, position 6 gets 1210. Both accounts are created in SetUp.
    EinstellungSchreiben("KontoauszugImportKonto0", "1200");
    EinstellungSchreiben("KontoauszugImportKonto6", "1210");
    {
        Importfenster& f = oeffnen();
        EXPECT_EQ(f.Finanzkonto->BoundText(), "1200");
        f.Importformat->setCurrentIndex(6);
        EXPECT_EQ(f.File1->Pattern(), "*.TXT;*.STA");
        EXPECT_EQ(f.Finanzkonto->BoundText(), "1210");
        // The format is stored when the window closes, not before.
        EXPECT_EQ(EinstellungLesen("KontoauszugImportformat", vb::Variant("0")), "0");
        f.Mh3dCheck1[0]->setValue(1);
        // A successful close destroys the window, so f is dead from here on; the block keeps it
        // from being used further down.
        ASSERT_TRUE(schliessen());
    }
    EXPECT_EQ(EinstellungLesen("KontoauszugImportformat"), "6");
    EXPECT_EQ(EinstellungLesen("KontoauszugImportLöschen"), "1");
    EXPECT_EQ(EinstellungLesen("KontoauszugSofortprüfung"), "1");
    // A second client keeps its own settings.
    ASSERT_TRUE(daten->mandantAnlegen(2, 2024));
    ASSERT_TRUE(daten->mandantOeffnen(2));
    // The second client starts without this account, so it is added before a setting names it.
    sql("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1800', 'Postbank', 'B')");
    EinstellungSchreiben("KontoauszugImportKonto0", "1800");
    {
        Importfenster& f = oeffnen();
        // Position 0 although the first client just stored 6: the format does not carry over
        // between clients.
        EXPECT_EQ(f.Importformat->currentIndex(), 0);
        EXPECT_EQ(f.Finanzkonto->BoundText(), "1800");
        ASSERT_TRUE(schliessen());
    }
    ASSERT_TRUE(daten->mandantOeffnen(1));
    Importfenster& f = oeffnen();
    EXPECT_EQ(f.Importformat->currentIndex(), 6);
    EXPECT_EQ(f.Finanzkonto->BoundText(), "1210");
    EXPECT_EQ(f.Mh3dCheck1[0]->Value(), 1);
}

TEST_F(ImportTest, WannGelesenWird) {
    // The content does not matter, as the counting reader never opens a file; the names only have
    // to fit the *.CSV pattern.
    schreiben(daten->pfad("auszug.csv"), "x");
    schreiben(daten->pfad("zweiter.CSV"), "x");
    QTemporaryDir anderer;
    // The hook is static and holds a reference to a local folder, so it is taken back at the end
    // of the test, before that folder is gone.
    ImportKontoauszug::OrdnerdialogErzeugen = [&] { return std::make_unique<Ordnerwahl>(anderer.path()); };
    Importfenster& f = oeffnen();
    struct Fall {
        const char* was;
        std::function<void()> tun;
        int lesungen;
    };
    // The cases build on each other and run in this order, each on the state the one before left.
    // The number is the readings that one step adds, not the total.
    const Fall faelle[] = {
        {"Laden", [] {}, 1},
        {"Datei gewählt", [&] { f.File1->setListIndex(0); }, 1},
        {"Format gewechselt", [&] { f.Importformat->setCurrentIndex(3); }, 1},
        {"Ordner gewählt", [&] { f.Importlaufwerk->click(); }, 0},
        {"Valuta-Datum", [&] { f.Mh3dCheck1[2]->click(); }, 1},
        {"Nach Datum sortieren", [&] { f.Mh3dCheck1[5]->click(); }, 1},
        {"Datei löschen", [&] { f.Mh3dCheck1[0]->click(); }, 0},
        {"Belegkreislauf", [&] { f.Mh3dCheck1[1]->click(); }, 0},
        {"Datum änderbar", [&] { f.Mh3dCheck1[3]->click(); }, 0},
    };
    // Starts at 0 and not at the current count, so the reading done by oeffnen() is credited to
    // the first case, which itself does nothing.
    int vorher = 0;
    for (const Fall& fall : faelle) {
        fall.tun();
        QApplication::processEvents();
        EXPECT_EQ(lesungen - vorher, fall.lesungen) << fall.was;
        vorher = lesungen;
    }
    // The window's state keeps the folder with a closing slash, the file list keeps it without.
    EXPECT_EQ(f.Zustand.Importverzeichnis, anderer.path() + "/");
    EXPECT_EQ(f.File1->Path(), anderer.path());
    // The same start number again renumbers nothing; another one does.
    const int n = nummerierungen;
    f.StartbelegNr_GotFocus();
    f.StartbelegNr_LostFocus();
    EXPECT_EQ(nummerierungen, n);
    f.StartbelegNr_GotFocus();
    f.StartbelegNr->setText("100");
    f.StartbelegNr_LostFocus();
    EXPECT_EQ(nummerierungen, n + 1);
    ImportKontoauszug::OrdnerdialogErzeugen = nullptr;
}

TEST_F(ImportTest, SchliessfrageJaUndNein) {
    auszug = {{"01.03.2024", "", "4400", "", "Miete", "", "100"}};
    Importfenster& f = oeffnen();
    EXPECT_FALSE(f.Zustand.TabelleGeaendert);
    f.TDBGrid1->setBookmark(ui::ArrayLesezeichen(1));
    f.TDBGrid1->setCol(SpalteText);
    // Setting the value only starts an edit in the current cell. It is Update() that takes the row
    // over and marks the table as changed.
    f.TDBGrid1->Columns(SpalteText).setValue(vb::Variant(QStringLiteral("Miete März")));
    ASSERT_TRUE(f.TDBGrid1->Update());
    EXPECT_TRUE(f.Zustand.TabelleGeaendert);
    // The answer is queued first, because the question comes up inside schliessen(). No keeps the
    // window open, and f stays valid for the second try.
    schirm->antworte(knopf::vbNo);
    EXPECT_FALSE(schliessen());
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.startsWith("Es wurden Änderungen in der Buchungstabelle vorgenommen."));
    EXPECT_EQ(schirm->meldungen[0].titel, "Kontoauszug importieren");
    schirm->antworte(knopf::vbYes);
    // After Yes the window is destroyed, so f must not be touched any more.
    EXPECT_TRUE(schliessen());
}

TEST_F(ImportTest, EscSchliesstNurAusserhalbDerTabellen) {
    auszug = {{"01.03.2024", "", "4400", "", "Miete", "", "100"}};
    Importfenster& f = oeffnen();
    QApplication::setActiveWindow(&f);
    // In the booking table while editing: only the edit goes.
    f.TDBGrid1->setFocus();
    f.TDBGrid1->setBookmark(ui::ArrayLesezeichen(1));
    f.TDBGrid1->setCol(SpalteText);
    // Passed by reference: the handler sets it to 0 to show that the key is used up, so it is
    // filled again before the next call.
    int k = ui::vbKeyEscape;
    f.TDBGrid1->Columns(SpalteText).setValue(vb::Variant(QStringLiteral("geändert")));
    f.TDBGrid1_KeyDown(k, 0);
    EXPECT_EQ(k, 0);
    EXPECT_TRUE(f.isVisible());
    // The edit was never taken over with Update(), so the table still holds the text that was
    // read.
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 1, SpalteText), "Miete");
    // In the single-word list: only the list closes.
    f.Command1_Click(3);
    EXPECT_TRUE(f.TDBList1->isVisible());
    k = ui::vbKeyEscape;
    f.TDBList1_KeyUp(k, 0);
    QApplication::processEvents();
    EXPECT_FALSE(f.TDBList1->isVisible());
    EXPECT_TRUE(f.isVisible());
    // In the format list: the window closes.
    f.Importformat->setFocus();
    // Sent as a real key press and not as a handler call, so the way from the combo box to the
    // window is tested as well.
    QTest::keyClick(f.Importformat, Qt::Key_Escape);
    QApplication::processEvents();
    // Closing only hides the window here; the fixture still owns it, so f can be asked.
    EXPECT_FALSE(f.isVisible());
}

// Counterpart to the edit case above: with no edit pending the same handler closes the window, and
// the key is used up just the same.
TEST_F(ImportTest, EscImIdleGridSchliesst) {
    Importfenster& f = oeffnen();
    int k = ui::vbKeyEscape;
    f.TDBGrid1_KeyDown(k, 0);
    EXPECT_EQ(k, 0);
    EXPECT_FALSE(f.isVisible());
}
