// The foreign-data import window: its opening, the pairing and editing of
// assignments, the sources it reads, and its assignment files.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QTimer>
#include <QTest>
#include <QImage>
#include <QProgressBar>
#include <QSet>

#include "FremdUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Bildordner.h"
#include "import/ImportFremddaten.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"

using namespace fremdtest;

namespace {

// Drives the foreign-data import window the way a user would. A test writes a source file, opens
// the window, picks source kind, file, separator and target table, and then checks the lists, the
// messages or the imported rows. List 0 holds the target fields, list 1 the source fields, list 2
// the pairs as "target = source". The helpers set a control first and then call its click handler,
// so the handler sees the new value. Messages pile up in the shared schirm, which is why several
// tests empty it right before the step whose message they count.
class Fremdfenster : public ImportFremddaten {
public:
    using ImportFremddaten::Form_Load;
    using ImportFremddaten::ImportFremddaten;
};

}  // namespace

// Holds at most one window in f, and the helpers below use it without a check, so oeffnen() has to
// come first.
class FremdfensterTest : public FremdimportTest {
protected:
    std::unique_ptr<Fremdfenster> f;

    // The window goes before the base class takes its part down. Left to the destructor it would
    // outlive that, because gtest runs TearDown before it destroys the fixture.
    void TearDown() override {
        if (f) {
            f->hide();
            f.reset();
        }
        FremdimportTest::TearDown();
    }
    // A second call builds the new window before the assignment destroys the old one. Tests that
    // need the two strictly apart reset f first, and with that every reference returned earlier is
    // dead.
    Fremdfenster& oeffnen() {
        f = std::make_unique<Fremdfenster>();
        f->resize(900, 600);
        f->Form_Load();
        f->show();
        QApplication::processEvents();
        return *f;
    }
    QStringList liste(int i) const {
        QStringList l;
        for (int r = 0; r < f->List1[size_t(i)]->count(); ++r) l << f->List1[size_t(i)]->item(r)->text();
        return l;
    }
    // Source kind by position: 0 is the text format, 1 dBase, 2 Access. The handler is called
    // directly, so it runs even when the index was already the current one.
    void art(int index) {
        f->Combo1[0]->setCurrentIndex(index);
        f->Combo1_Click(0);
    }
    // Relies on the file list following the folder list. The file pattern also decides what can be
    // found, so art() goes before this for dBase and Access. Case is ignored: "gut.dbf" finds
    // GUT.DBF, and the first match wins.
    void waehlen(const QString& ordner, const QString& name) {
        f->Dir1->setPath(ordner);
        for (int i = 0; i < f->File1->ListCount(); ++i)
            if (f->File1->List(i).compare(name, Qt::CaseInsensitive) == 0) {
                f->File1->setListIndex(i);
                return;
            }
        // Marks the test as failed but does not stop it; the lines after the call still run, with
        // the former selection.
        ADD_FAILURE() << "keine Datei " << name.toStdString();
    }
    // An unknown table name makes findText return -1, which leaves the box without a current
    // entry.
    void ziel(const QString& tabelle) {
        f->Combo1[2]->setCurrentIndex(f->Combo1[2]->findText(tabelle));
        f->Combo1_Click(2);
    }
    // The number tells the shared handler which box was clicked and has to fit the box passed in:
    // Mh3dCheck2 goes with 2.
    void kaestchen(ui::Kontrollkaestchen* k, int nummer, int wert) {
        k->setValue(wert);
        f->Mh3dCheck_Click(nummer);
    }
};

TEST_F(FremdfensterTest, Eroeffnung) {
    Fremdfenster& w = oeffnen();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Import aus Fremddaten"));
    EXPECT_EQ(w.Combo1[0]->currentText(), QStringLiteral("Textformat"));
    EXPECT_EQ(w.Combo1[1]->currentText(), QStringLiteral("keine Zuweisung geladen"));
    EXPECT_EQ(w.Combo1[2]->currentText(), QStringLiteral("Konten"));
    EXPECT_EQ(w.Combo1[4]->currentText(), QStringLiteral(";"));
    // Only the first five fields are compared, so columns further down the table can change
    // without touching this test.
    EXPECT_EQ(liste(0).mid(0, 5), (QStringList{"KontoNr", "Bezeichnung", "AutomatikUST", "Kontoart", "USTProzent"}));
    EXPECT_TRUE(liste(1).isEmpty());
    EXPECT_TRUE(liste(2).isEmpty());
    EXPECT_EQ(w.Mh3dCheck3->Value(), 1);
    EXPECT_EQ(w.Mh3dCheck2->Value(), 1);
    EXPECT_EQ(w.Mh3dCheck1->Value(), 0);
    EXPECT_EQ(w.Mh3dCheck4->Value(), 0);
    EXPECT_EQ(w.File1->Pattern(), QStringLiteral("*.*"));
    EXPECT_EQ(w.HelpContextID, 145);
    EXPECT_FALSE(w.VSElastic6->isVisible());
    // Without a chosen file the run does not start.
    w.Command1_Click(1);
    // ASSERT, because the next line reads the first element and an empty vector has none.
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_EQ(schirm->meldungen[0].text, QStringLiteral("Es wurde noch keine Exportdatei gewählt!\rOhne die Dateiangabe "
                                                        "kann kein Import erfolgen."));
}

TEST_F(FremdfensterTest, PaarungUndBearbeitung) {
    // The last two names differ only in case, so the file offers two partners for the one target
    // field Bezeichnung.
    datei("konten.txt", zeilen({"kontonr;BEZEICHNUNG;bezeichnung", "1;2;3"}));
    Fremdfenster& w = oeffnen();
    waehlen(quellen.path(), "konten.txt");
    EXPECT_EQ(w.Mh3dLabel1->text(), quellen.path() + QStringLiteral("/konten.txt"));
    EXPECT_EQ(liste(1), (QStringList{"kontonr", "BEZEICHNUNG", "bezeichnung"}));
    // Names are paired without regard to case, and the first source field that fits wins:
    // BEZEICHNUNG is taken, bezeichnung stays free although it comes closer in spelling.
    const QStringList paare = {"KontoNr = kontonr", "Bezeichnung = BEZEICHNUNG"};
    EXPECT_EQ(liste(2), paare);
    // Switched on again: the pairs once more; off: nothing removed.
    kaestchen(w.Mh3dCheck2, 2, 1);
    // Pairing appends without looking for duplicates: two pairs plus the same two make four.
    EXPECT_EQ(liste(2), paare + paare);
    kaestchen(w.Mh3dCheck2, 2, 0);
    EXPECT_EQ(liste(2).size(), 4);

    // Adding needs both sides chosen.
    w.List1[0]->setCurrentRow(3);
    w.List1[1]->clearSelection();
    // Clearing the selection alone leaves a current row behind; -1 removes that too, so the right
    // side really counts as not chosen.
    w.List1[1]->setCurrentRow(-1);
    w.Command1_Click(2);
    EXPECT_EQ(liste(2).size(), 4);
    w.List1[1]->setCurrentRow(2);
    w.Command1_Click(2);
    // Row 3 on the left is Kontoart, the fourth target field, and row 2 on the right the third
    // source field. The new pair lands behind the four others at row 4 and becomes the current
    // one.
    EXPECT_EQ(liste(2).back(), QStringLiteral("Kontoart = bezeichnung"));
    EXPECT_EQ(w.List1[2]->currentRow(), 4);
    // Deleting the last selects the new last; the only one leaves no selection.
    w.Command1_Click(3);
    EXPECT_EQ(liste(2).size(), 4);
    EXPECT_EQ(w.List1[2]->currentRow(), 3);
    while (w.List1[2]->count() > 1) w.Command1_Click(3);
    // One pair is left here. Its row is made current explicitly, so the last deletion does not
    // depend on what the loop left selected.
    w.List1[2]->setCurrentRow(0);
    w.Command1_Click(3);
    EXPECT_TRUE(liste(2).isEmpty());
    EXPECT_EQ(w.List1[2]->currentRow(), -1);

    // Another target table removes every assignment.
    w.List1[0]->setCurrentRow(0);
    w.List1[1]->setCurrentRow(0);
    w.Command1_Click(2);
    // The pair just added makes the list non-empty, otherwise the check below would prove nothing.
    ziel("Journal");
    EXPECT_TRUE(liste(2).isEmpty());
    EXPECT_TRUE(liste(0).contains(QStringLiteral("Belegdatum")));

    // Without assignments the run does not start.
    schirm->meldungen.clear();
    w.Command1_Click(1);
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QStringLiteral("Es wurden noch keine Zuweisungen für die\r")));
}

// Names with a path in them, of blanks only or of a single dot are refused with a message and
// write no file. A usable name is saved, with its own extension replaced.
TEST_F(FremdfensterTest, SpeichernUnterPrueftDenNamen) {
    datei("konten.txt", zeilen({"KontoNr;Bezeichnung", "1;2"}));
    Fremdfenster& w = oeffnen();
    waehlen(quellen.path(), "konten.txt");
    ASSERT_EQ(liste(2).size(), 2);
    for (const char* name : {"../x", "a/b", "a\\b", "   ", "."}) {
        // Each pass gets its own script, so an answer is queued before the save button asks for
        // the name and none is left over for the next name.
        ui::AntwortSkript skript;
        skript.inputBox(QString::fromUtf8(name));
        schirm->meldungen.clear();
        w.Command1_Click(4);
        ASSERT_EQ(schirm->meldungen.size(), 1u) << name;
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QStringLiteral("Der Dateiname"))) << name;
    }
    EXPECT_TRUE(QDir(Programmverzeichnis).entryList({"*.IZW"}).isEmpty());
    // "../x" would land one folder above, where the listing of the programme folder does not look.
    EXPECT_FALSE(QFile::exists(QDir(Programmverzeichnis).filePath("../x.IZW")));
    ui::AntwortSkript skript;
    skript.inputBox(QStringLiteral("Konten.neu"));
    w.Command1_Click(4);
    // "Konten.neu" becomes Konten.IZW: what follows the dot is dropped rather than kept as
    // Konten.neu.IZW.
    EXPECT_TRUE(QFile::exists(Programmverzeichnis + QStringLiteral("Konten.IZW")));
}

TEST_F(FremdfensterTest, ZuweisungsdateiHinUndZurueck) {
    datei("journal.txt", zeilen({"Datum,Text,Betrag", "1.1.2024,a,1"}));
    {
        Fremdfenster& w = oeffnen();
        // Entry 1 is the comma. With the semicolon set at opening the header would stay a single
        // field.
        w.Combo1[4]->setCurrentIndex(1);
        w.Combo1_Click(4);
        waehlen(quellen.path(), "journal.txt");
        // The box is off when the window opens, so finding it on after loading shows that the
        // value came from the assignment file.
        kaestchen(w.Mh3dCheck1, 1, 1);
        ziel("Journal");
        // The names differ from the Journal fields (Datum against Belegdatum), so pairing by name
        // gives nothing and the pairs are entered directly.
        w.List1[2]->addItems({"Belegdatum = Datum", "Buchungstext = Text", "Brutto = Betrag"});
        ASSERT_TRUE(w.ZuweisungSpeichern(QStringLiteral("Bank")));
        w.hide();
        // The first window is gone before the second opens; whatever the second shows can only
        // come from the saved file. The inner block keeps the dead reference out of reach.
        f.reset();
    }
    Fremdfenster& w = oeffnen();
    ASSERT_EQ(w.Combo1[1]->findText(QStringLiteral("Bank.IZW")), 1);
    w.Combo1[1]->setCurrentIndex(1);
    w.Combo1_Click(1);
    EXPECT_EQ(w.Combo1[2]->currentText(), QStringLiteral("Journal"));
    EXPECT_EQ(w.Combo1[4]->currentText(), QStringLiteral(","));
    EXPECT_EQ(w.Mh3dCheck1->Value(), 1);
    EXPECT_EQ(w.File1->FileName(), QStringLiteral("journal.txt"));
    EXPECT_EQ(liste(1), (QStringList{"Datum", "Text", "Betrag"}));
    EXPECT_EQ(liste(2), (QStringList{"Belegdatum = Datum", "Buchungstext = Text", "Brutto = Betrag"}));

    // An older CP1252 file with a Windows folder that is not there: the
    // folder stays, the other lines apply.
    const QString vorher = w.Dir1->Path();
    // The byte E4 is "ä" in CP1252 and would not be valid UTF-8 here. The escape ends before the
    // "t", which is no hex digit. The second line holds the folder, the third the file, the tenth
    // the target table, and the pairs follow after it.
    fremdtest::schreiben(Programmverzeichnis + QStringLiteral("Alt.IZW"),
                         "Textformat\r\nC:\\Daten\r\nUms\xE4tze.txt\r\n 0 \r\n 1 \r\n 0 \r\n;\r\n\r\n 0 \r\nKonten\r\n"
                         "Bezeichnung = Bezeichnung@\r\n");
    w.ZuweisungLaden(QStringLiteral("Alt.IZW"));
    EXPECT_EQ(w.Dir1->Path(), vorher);
    EXPECT_EQ(w.Combo1[2]->currentText(), QStringLiteral("Konten"));
    // The "@" at the end of the stored pair is not part of the field name and is gone after
    // loading.
    EXPECT_EQ(liste(2), (QStringList{"Bezeichnung = Bezeichnung"}));
}

// The field list the assignments were made from no longer fits the file:
// a separator typed but not chosen, or a column added since. Nothing runs.
TEST_F(FremdfensterTest, FeldlisteUndDateiPassenNichtMehr) {
    // The path is kept because the second case rewrites the same file while the window is open.
    const QString pfad = datei("konten.txt", zeilen({"KontoNr;Bezeichnung", "8400;Erlöse"}));
    const QString abbruch = QStringLiteral(
        "Der Import wurde abgebrochen, es wurden keine Daten importiert.\r\rDie Felder der Importdatei passen nicht mehr "
        "zur Liste der Quellfelder (die Datei oder das Feldtrennzeichen wurde geändert). Bitte wählen Sie die Datei "
        "erneut aus.");
    // Each change is made after the pairs exist. In the second case Nr moves KontoNr from the
    // first to the second column; a run going by the old positions would take 1 as the account
    // number instead of 8400.
    const std::pair<const char*, std::function<void(Fremdfenster&)>> faelle[] = {
        {"Trennzeichen getippt",
         [](Fremdfenster& w) {
             w.Combo1[4]->lineEdit()->selectAll();
             // Typed into the edit field without picking an entry: the box now shows "|" while the
             // source fields were still split at ";".
             QTest::keyClicks(w.Combo1[4]->lineEdit(), QStringLiteral("|"));
         }},
        {"Spalte eingefügt",
         [&](Fremdfenster&) { schreiben(pfad, zeilen({"Nr;KontoNr;Bezeichnung", "1;8400;Erlöse"})); }},
    };
    // Taken once before the loop: neither case may add an account, so the count has to stay the
    // same through both passes.
    const long konten = anzahl("Konten");
    for (const auto& [was, aendern] : faelle) {
        SCOPED_TRACE(was);
        // Restores the file for each pass, so no case starts from what another one wrote.
        schreiben(pfad, zeilen({"KontoNr;Bezeichnung", "8400;Erlöse"}));
        Fremdfenster& w = oeffnen();
        waehlen(quellen.path(), "konten.txt");
        ASSERT_EQ(liste(2), (QStringList{"KontoNr = KontoNr", "Bezeichnung = Bezeichnung"}));
        aendern(w);
        schirm->meldungen.clear();
        w.Command1_Click(1);
        ASSERT_FALSE(schirm->meldungen.empty());
        // The last message counts, since others may come before it; the ASSERT above keeps back()
        // off an empty vector.
        EXPECT_EQ(schirm->meldungen.back().text, abbruch);
        EXPECT_EQ(anzahl("Konten"), konten);
        f.reset();
    }
}

// A broken dBase file shows the open error and lists nothing.
TEST_F(FremdfensterTest, DbaseQuellen) {
    // The sound file: two character fields of 10 and 30 bytes and ten records numbered 8000 to
    // 8009. The three broken ones are derived from it, each with one thing wrong.
    DbaseAufbau a;
    a.felder = {{"KONTONR", 'C', 10}, {"BEZEICH", 'C', 30}};
    for (int i = 0; i < 10; ++i) a.saetze.push_back({QByteArray::number(8000 + i), "Konto"});
    datei("GUT.DBF", DbaseBauen(a));
    DbaseAufbau luege = a;
    // Claims a million records where ten are supplied.
    luege.anzahl = 1000000;
    datei("LUEGE.DBF", DbaseBauen(luege));
    QByteArray kopf = DbaseBauen(a);
    // Bytes 8 and 9 of a dBase header hold its length. Two fields need 32 + 2 * 32 + 1 = 97 bytes;
    // 48 ends in the middle of the first field description.
    le16(kopf, 8, 48);
    datei("KOPF.DBF", kopf);
    DbaseAufbau memo = a;
    // 0x83 marks a dBase III file with memo fields, but no memo file is written beside it.
    memo.version = 0x83;
    memo.felder.push_back({"NOTIZ", 'M', 10});
    datei("MEMO.DBF", DbaseBauen(memo));

    Fremdfenster& w = oeffnen();
    art(1);
    EXPECT_EQ(w.File1->Pattern(), QStringLiteral("*.DBF"));
    waehlen(quellen.path(), "gut.dbf");
    EXPECT_EQ(liste(1), (QStringList{"KONTONR", "BEZEICH"}));
    // Only whole names pair: BEZEICH is not taken for Bezeichnung.
    EXPECT_EQ(liste(2), (QStringList{"KontoNr = KONTONR"}));
    for (const char* name : {"LUEGE.DBF", "KOPF.DBF", "MEMO.DBF"}) {
        schirm->meldungen.clear();
        waehlen(quellen.path(), QString::fromUtf8(name));
        ASSERT_EQ(schirm->meldungen.size(), 1u) << name;
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith(
            QStringLiteral("Fehler beim Öffnen der gewählten dBase-Datei!\r\rNr: 3049\rBeschreibung: ")))
            << name;
        // The list was filled by the good file just before, so an empty one shows that a failed
        // opening also clears the old fields.
        EXPECT_TRUE(liste(1).isEmpty()) << name;
    }
    // The good one imports through the window.
    waehlen(quellen.path(), "GUT.DBF");
    w.Command1_Click(1);
    EXPECT_EQ(w.LetzterLauf.importiert, 10);
    // KontoNr is compared as text, which gives the numeric order here because all ten numbers have
    // four digits.
    EXPECT_EQ(anzahl("Konten", "KontoNr >= '8000' AND KontoNr <= '8009'"), 10);
}

// Lists the tables of an Access file without the system tables, then reads a client file of this
// program and imports from it.
TEST_F(FremdfensterTest, AccessQuelleListetNurBenutzertabellen) {
    Fremdfenster& w = oeffnen();
    art(2);
    waehlen(QStringLiteral(TALDRIN_FIXTURES_DIR "/jet"), "nwind.mdb");
    QStringList tabellen;
    for (int i = 0; i < w.Combo1[3]->count(); ++i) tabellen << w.Combo1[3]->itemText(i);
    EXPECT_TRUE(tabellen.contains(QStringLiteral("Umsätze")));
    for (const QString& t : tabellen) EXPECT_FALSE(t.startsWith(QStringLiteral("MSys"))) << t.toStdString();
    EXPECT_FALSE(liste(1).isEmpty());  // the first table is read at once
    w.Combo1[3]->setCurrentIndex(w.Combo1[3]->findText(QStringLiteral("Umsätze")));
    w.Combo1_Click(3);
    EXPECT_TRUE(liste(1).contains(QStringLiteral("Freight")));

    // A client file of this program is a source too.
    const QString kopie = quellen.filePath(QStringLiteral("TLDN099.MDB"));
    {
        // The inner block closes the database and drops the handle before the window opens the
        // same file.
        dao::Database d = dao::DBEngine::CreateDatabase(kopie);
        d.Execute(QStringLiteral("CREATE TABLE Kunden (Nr INTEGER, Suchname TEXT)"), dao::dbFailOnError);
        d.Execute(QStringLiteral("INSERT INTO Kunden VALUES (7, 'Sieben')"), dao::dbFailOnError);
        d.Close();
    }
    waehlen(quellen.path(), "TLDN099.MDB");
    // With a single table in the file there is nothing to pick: it is current at once and its
    // fields are listed.
    EXPECT_EQ(w.Combo1[3]->currentText(), QStringLiteral("Kunden"));
    EXPECT_EQ(liste(1), (QStringList{"Nr", "Suchname"}));
    ziel("Kunden");
    // No click on the pairing box is needed; it is on from the opening, so the change of target
    // table pairs the names anew.
    EXPECT_EQ(liste(2), (QStringList{"Nr = Nr", "Suchname = Suchname"}));
    w.Command1_Click(1);
    EXPECT_EQ(w.LetzterLauf.importiert, 1);
    EXPECT_EQ(text(wert("SELECT Suchname FROM Kunden WHERE Nr = 7")), QStringLiteral("Sieben"));
}

// Pictures of the two pages with a text source read and paired.
TEST_F(FremdfensterTest, BilderDerBeidenSeiten) {
    datei("konten.txt", zeilen({"KontoNr;Bezeichnung;Kontoart", "8400;Erlöse;E"}));
    Fremdfenster& w = oeffnen();
    waehlen(quellen.path(), "konten.txt");
    const char* namen[2] = {"fremddatenimport-quelle.png", "fremddatenimport-ziel.png"};
    for (int seite = 0; seite < 2; ++seite) {
        w.C1Tab1->setTab(seite);
        // Lets the page change and its layout take effect before the window is grabbed.
        QApplication::processEvents();
        const QImage bild = w.grab().toImage();
        ASSERT_FALSE(bild.isNull());
        EXPECT_TRUE(bild.save(Bildordner() + u'/' + QString::fromUtf8(namen[seite])));
        // The grabbed image covers the whole window, so the tab control's corner is converted to
        // window coordinates.
        const QRect r(w.C1Tab1->mapTo(&w, QPoint(0, 0)), w.C1Tab1->size());
        QSet<QRgb> farben;
        // Every second pixel in both directions is enough, a quarter of the area. A blank page
        // would give one colour and fail the check for at least four.
        for (int y = r.top(); y < r.bottom(); y += 2)
            for (int x = r.left(); x < r.right(); x += 2) farben.insert(bild.pixel(x, y));
        EXPECT_GT(farben.size(), 3) << namen[seite];
    }
    // All three header names are fields of Konten, so each has its pair.
    EXPECT_EQ(liste(2).size(), 3);
}

// Opened over a main window of a 1280-pixel screen, the window stands inside
// the main window's working area, buttons and assignment list included,
// whatever the layout's minimum makes of the 60 % it is given.
TEST_F(FremdfensterTest, OeffnetImArbeitsbereichDesHauptfensters) {
    for (const QSize haupt : {QSize(1280, 1000), QSize(1024, 740)}) {
        SCOPED_TRACE(haupt.width());
        QMainWindow hauptfenster;
        hauptfenster.menuBar()->addMenu(QStringLiteral("&Buchen"));
        auto* bereich = new QMdiArea(&hauptfenster);
        hauptfenster.setCentralWidget(bereich);
        hauptfenster.setGeometry(QRect(QPoint(0, 0), haupt));
        hauptfenster.show();
        QApplication::processEvents();
        // In screen coordinates, like the window frame and the button it is compared with.
        const QRect arbeitsbereich(bereich->mapToGlobal(QPoint(0, 0)), bereich->size());

        // As the main menu opens it: modal over the main window.
        QRect gesehen, knopf;
        // Declared after the main window and so destroyed before it. The other way round the
        // parent would try to delete a child that lives on the stack. The fixture's f stays empty
        // here.
        Fremdfenster w(&hauptfenster);
        // Queued before the modal call, which does not return while the window is open; the timer
        // fires inside its event loop. The positions are taken there, while the window is visible.
        QTimer::singleShot(0, &w, [&] {
            QApplication::processEvents();
            gesehen = w.frameGeometry();
            knopf = QRect(w.Command1[0]->mapToGlobal(QPoint(0, 0)), w.Command1[0]->size());
            // Closes the window and so lets ZeigenModal return; without this click the test would
            // hang.
            QTest::mouseClick(w.Command1[0], Qt::LeftButton);
        });
        w.ZeigenModal();
        EXPECT_TRUE(arbeitsbereich.contains(gesehen)) << gesehen.x() << ',' << gesehen.y() << ' ' << gesehen.width() << 'x'
                                                      << gesehen.height();
        EXPECT_TRUE(arbeitsbereich.contains(knopf));
        EXPECT_FALSE(w.isVisible()) << "Abbruch closes it";
    }
}

// A tab-separated file: the separator list offers "Tabulator", chosen by
// keys it lists the file's fields, the run imports with it, and an
// assignment file keeps it.
TEST_F(FremdfensterTest, TabulatorAusDerTrennzeichenliste) {
    datei("kunden.txt", QStringLiteral("Nr\tSuchname\tAdresse2\r\n1\tMüller & Söhne\tKöln\r\n").toUtf8());
    Fremdfenster& w = oeffnen();
    waehlen(quellen.path(), "kunden.txt");
    // With the semicolon still set, the header has nothing to split at and comes out as one field,
    // tabs included.
    EXPECT_EQ(liste(1), QStringList{QStringLiteral("Nr\tSuchname\tAdresse2")});
    ziel("Kunden");
    QComboBox* trenner = w.Combo1[4];
    trenner->setFocus();
    QApplication::processEvents();
    // From entry 0 three steps down reach entry 3. No click handler is called by hand here: the
    // window itself has to notice the keys and read the fields again.
    for (int i = 0; i < 3; ++i) QTest::keyClick(trenner, Qt::Key_Down);
    EXPECT_EQ(trenner->currentText(), QStringLiteral("Tabulator"));
    EXPECT_EQ(liste(1), (QStringList{"Nr", "Suchname", "Adresse2"}));
    EXPECT_EQ(liste(2), (QStringList{"Nr = Nr", "Suchname = Suchname", "Adresse2 = Adresse2"}));
    QTest::mouseClick(w.Command1[1], Qt::LeftButton);
    EXPECT_EQ(w.LetzterLauf.importiert, 1) << w.LetzterLauf.meldung.toStdString();
    EXPECT_EQ(text(wert("SELECT Suchname FROM Kunden WHERE Nr = 1")), QStringLiteral("Müller & Söhne"));
    EXPECT_EQ(text(wert("SELECT Adresse2 FROM Kunden WHERE Nr = 1")), QStringLiteral("Köln"));

    ASSERT_TRUE(w.ZuweisungSpeichern(QStringLiteral("TABS")));
    // Back to the semicolon, which folds the header into one field again, so the three fields at
    // the end can only come from the loaded assignment file.
    trenner->setCurrentIndex(0);
    w.Combo1_Click(4);
    EXPECT_EQ(liste(1).size(), 1);
    w.ZuweisungLaden(QStringLiteral("TABS.IZW"));
    EXPECT_EQ(trenner->currentText(), QStringLiteral("Tabulator"));
    EXPECT_EQ(liste(1), (QStringList{"Nr", "Suchname", "Adresse2"}));
}
