/*
 * Builds the import dialog and turns what its controls hold into an import order. A chosen source
 * file fills List1[1] with its field names, a chosen target table fills List1[0], and the pairs of
 * both are gathered as texts in List1[2], which ImportStarten hands to ImportDurchführen. The
 * settings live in the widgets themselves; the open source and target handles are members shared
 * by the handlers. aufbauen makes the controls in the constructor, and Form_Load fills the boxes
 * and calls their handlers afterwards. Choosing a source kind, a source file or a target table
 * empties the pairs, because they name fields of the tables shown before.
 */
#include "import/ImportFremddaten.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Programmverzeichnis.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Fehler.h"

namespace {

// The line break within the message texts.
const QChar CR(13);

// A label whose "&" marks the key that moves to its control.
QLabel* beschriftung(const QString& text, QWidget* ziel, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(ziel);
    return l;
}

}  // namespace

// The controls and their connections are made here, so they exist before Form_Load or a handler
// touches them. The lists are still empty until Form_Load runs. HelpContextID is the topic
// Form_KeyDown shows on F1.
ImportFremddaten::ImportFremddaten(QWidget* parent) : ui::Dialogfenster(QStringLiteral("ImportFremddaten"), parent) {
    setWindowTitle(QStringLiteral("Import aus Fremddaten"));
    KeyPreview = true;
    HelpContextID = 145;
    aufbauen();
}

// Closes the source even when Form_Unload did not run; after Form_Unload the handles are empty and
// the call finds nothing to close.
ImportFremddaten::~ImportFremddaten() { quelleSchliessen(); }

// The number is the row of Combo1[0] as Form_Load fills it: 0 text, 1 dBase, 2 Access. Text files
// may have any ending, so row 0 shows every file, and so does -1 when nothing is chosen.
QString ImportFremddaten::musterFuer(int art) {
    switch (art) {
    case 1: return QStringLiteral("*.DBF");
    case 2: return QStringLiteral("*.MDB");
    default: return QStringLiteral("*.*");
    }
}

void ImportFremddaten::aufbauen() {
    for (size_t i = 0; i < Combo1.size(); ++i) {
        Combo1[i] = new QComboBox(this);
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        const int index = static_cast<int>(i);
        // activated comes only from the user's choice, not from setCurrentIndex. Code that sets a
        // row must therefore call Combo1_Click itself, as Form_Load and ZuweisungLaden do.
        connect(Combo1[i], &QComboBox::activated, this, [this, index](int) { Combo1_Click(index); });
        Combo1[i]->installEventFilter(this);
    }
    // A separator that is not in the list can be typed in; TextoptionenLesen therefore reads the
    // box's text and not its row.
    Combo1[4]->setEditable(true);
    Drive1 = new ui::Laufwerksliste(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->Change = [this] { Drive1_Change(); };
    Dir1 = new ui::Ordnerliste(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setToolTip(QStringLiteral("Wählen Sie hier per Doppelklick den Ordner aus, aus dem importiert werden soll"));
    Dir1->Change = [this] { Dir1_Change(); };
    File1 = new ui::Dateiliste(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setToolTip(QStringLiteral("Wählen Sie hier die zu importierende Datei aus"));
    File1->Click = [this] { File1_Click(); };
    Mh3dLabel1 = new QLabel(QStringLiteral("aktuelle Importdatei:"), this);
    Mh3dLabel1->setObjectName(QStringLiteral("Mh3dLabel1"));
    Mh3dLabel1->setWordWrap(true);

    // The number handed over is the one Mh3dCheck_Click decides by, so it must match the digit in
    // the box's name.
    auto kasten = [this](const char* name, const char* text, int nummer) {
        auto* k = new ui::Kontrollkaestchen(QString::fromUtf8(text), this);
        k->setObjectName(QString::fromUtf8(name));
        k->Click = [this, nummer] { Mh3dCheck_Click(nummer); };
        k->installEventFilter(this);
        return k;
    };
    Mh3dCheck1 = kasten("Mh3dCheck1", "ASCII --> ANSI-Umwandlung", 1);
    Mh3dCheck2 = kasten("Mh3dCheck2", "Automatische Feldzuweisung", 2);
    Mh3dCheck3 = kasten("Mh3dCheck3", "Feldnamen in 1. Zeile", 3);
    Mh3dCheck4 = kasten("Mh3dCheck4", "Felder in Anführungszeichen", 4);

    const char* listen[3] = {"Zielfelder", "Quellfelder", "Zuweisungen"};
    for (size_t i = 0; i < 3; ++i) {
        List1[i] = new QListWidget(this);
        List1[i]->setObjectName(QStringLiteral("List1_%1").arg(i));
        List1[i]->setSelectionMode(QAbstractItemView::SingleSelection);
        List1[i]->setAccessibleName(QString::fromUtf8(listen[i]));
    }
    const char* knoepfe[5] = {"Abbruch", "Import durchführen", "Zuweisung hinzufügen", "Zuweisung löschen",
                              "Speichern unter..."};
    // The position decides what a button does in Command1_Click: 0 closes, 1 imports, 2 and 3 add
    // and delete a pair, 4 saves.
    for (size_t i = 0; i < 5; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(QString::fromUtf8(knoepfe[i]));
        // A dialog may otherwise let Enter in another control press one of these buttons, which
        // could close the window or start a run.
        k->setAutoDefault(false);
        const int index = static_cast<int>(i);
        k->Click = [this, index] { Command1_Click(index); };
        k->installEventFilter(this);
        Command1[i] = k;
    }
    VSElastic6 = new QProgressBar(this);
    VSElastic6->setObjectName(QStringLiteral("VSElastic6"));
    VSElastic6->setRange(0, 100);
    // Shown only while ImportStarten runs.
    VSElastic6->setVisible(false);

    // The status texts of the controls that set one.
    const std::pair<QObject*, const char*> texte[] = {
        {Combo1[0], "Datenformat der Importdatei einstellen"},
        {Combo1[1], "Zuweisungen aus einer gespeicherten Zuweisungsdatei einlesen"},
        {Combo1[2], "In welche Tabelle der aktuellen Mandanten-Datenbank soll importiert werden"},
        {Drive1, "Auswahl des Laufwerks, wo sich die zu importierenden Daten befinden"},
        {Dir1, "Auswahl des Verzeichnisses, wo sich die zu importierenden Daten befinden"},
        {File1, "Auswahl der zu importierenden Datei"},
        {Mh3dCheck1, "Zeichensatzumwandlung für dBase- u. Textdateien ein/aus"},
        {Mh3dCheck2, "Automatische Feldzuweisung ein/aus"},
        {Mh3dCheck3, "Feldnamen in erster Zeile enthalten ein/aus"},
        {Mh3dCheck4, "Feldinhalte in Anführungszeichen eingeschlossen ein/aus"},
        {Command1[0], "Fenster schließen"},
        {Command1[1], "Import mit den gewählten Einstellungen durchführen"},
        {Command1[2], "Fügt die gewählten Felder als neue Zuweisung hinzu"},
        {Command1[3], "Löscht die gewählte Zuweisung"},
        {Command1[4], "Speichert die momentanen Zuweisungen in einer Zuweisungsdatei"},
    };
    // The control's address is the key eventFilter looks up on focus. Drive1, Dir1 and File1 get
    // their filter only here; for the others it is installed a second time, which Qt treats as a
    // move to the front and not as a second call.
    for (const auto& [o, t] : texte) {
        m_status.insert(o, QString::fromUtf8(t));
        o->installEventFilter(this);
    }

    // Page 1: the source.
    C1Tab1 = new ui::Register(this);
    C1Tab1->setObjectName(QStringLiteral("C1Tab1"));
    auto* quelle = new QWidget;
    auto* ziel = new QWidget;
    C1Tab1->TabHinzufuegen(quelle, QStringLiteral("Angaben zur Quelldatei"));
    C1Tab1->TabHinzufuegen(ziel, QStringLiteral("Angaben zur Zieldatei"));
    // The controls were made as children of the window. Adding them to a page's layout makes them
    // children of that page, so they appear and vanish with its tab.
    auto* q = new QGridLayout(quelle);
    q->addWidget(beschriftung(QStringLiteral("&Datenformat"), Combo1[0], quelle), 0, 0);
    q->addWidget(Combo1[0], 0, 1);
    q->addWidget(beschriftung(QStringLiteral("&aus Importzuweisung laden"), Combo1[1], quelle), 0, 2);
    q->addWidget(Combo1[1], 0, 3);
    q->addWidget(beschriftung(QStringLiteral("&Laufwerk"), Drive1, quelle), 1, 0);
    q->addWidget(Drive1, 1, 1);
    q->addWidget(beschriftung(QStringLiteral("&Importdatei"), File1, quelle), 1, 2);
    // The folder list takes rows 2 to 4 and columns 0 to 1, the file list the same rows in columns
    // 2 to 3. The next free row is therefore 5.
    q->addWidget(Dir1, 2, 0, 3, 2);
    q->addWidget(File1, 2, 2, 3, 2);
    q->addWidget(beschriftung(QStringLiteral("MDB-Quelltabelle"), Combo1[3], quelle), 5, 0);
    q->addWidget(Combo1[3], 5, 1);
    auto* optionen = new QGroupBox(QStringLiteral("Optionen Text-Format"), quelle);
    auto* o = new QGridLayout(optionen);
    o->addWidget(Mh3dCheck3, 0, 0);
    o->addWidget(Mh3dCheck4, 1, 0);
    o->addWidget(beschriftung(QStringLiteral("&Feldtrennzeichen"), Combo1[4], optionen), 0, 1);
    o->addWidget(Combo1[4], 0, 2);
    o->addWidget(Mh3dCheck1, 1, 1, 1, 2);
    o->addWidget(Mh3dLabel1, 2, 0, 1, 3);
    q->addWidget(optionen, 6, 0, 1, 4);

    // Page 2: the target and the assignments.
    auto* z = new QGridLayout(ziel);
    z->addWidget(Mh3dCheck2, 0, 0);
    z->addWidget(beschriftung(QStringLiteral("&Zieltabelle festlegen"), Combo1[2], ziel), 0, 1);
    z->addWidget(Combo1[2], 0, 2);
    for (int i = 0; i < 3; ++i) {
        z->addWidget(new QLabel(QString::fromUtf8(listen[i]), ziel), 1, i);
        z->addWidget(List1[size_t(i)], 2, i);
    }
    auto* bearbeiten = new QHBoxLayout;
    // Only the buttons that edit or save pairs stand on this page. Import and close go below the
    // tabs, where they can be reached from both pages.
    for (int i = 2; i <= 4; ++i) bearbeiten->addWidget(Command1[size_t(i)]);
    bearbeiten->addStretch();
    z->addLayout(bearbeiten, 3, 0, 1, 3);

    auto* unten = new QHBoxLayout;
    unten->addWidget(VSElastic6, 1);
    unten->addStretch();
    unten->addWidget(Command1[1]);
    unten->addWidget(Command1[0]);
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(C1Tab1, 1);
    aussen->addLayout(unten);
}

// Each box is filled, set to its first row and followed by a direct call of its handler, since
// setting the row raises no activated signal. The controls must be in place before this runs.
void ImportFremddaten::Form_Load() {
    // 1: the tab control's cursor.
    vb::FehlerUebergehen([&] { C1Tab1->setCursor(Qt::PointingHandCursor); });
    // 2: the source kinds.
    Combo1[0]->addItems({QStringLiteral("Textformat"), QStringLiteral("dBase III"), QStringLiteral("MS-Access")});
    // The order of these three rows is relied on elsewhere: musterFuer, QuelleÖffnen and the cast
    // to Quellart in ImportStarten all use the row number. A new kind belongs at the end, with a
    // case in each of them.
    Combo1[0]->setCurrentIndex(0);
    Mh3dCheck3->setValue(1);
    Mh3dCheck2->setValue(1);
    vb::FehlerUebergehen([&] {
        Drive1->setDrive(QDir::currentPath());
        Dir1->setPath(QDir::currentPath());
        File1->setPath(Dir1->Path());
    });
    // Sets the file pattern for row 0, the text format, which is "*.*".
    Combo1_Click(0);
    // 3: the assignment files of the program folder.
    Combo1[1]->addItem(QStringLiteral("keine Zuweisung geladen"));
    vb::FehlerUebergehen([&] {
        // The listing takes all files and compares the ending without regard to case, so
        // "kunden.izw" is offered as well as "KUNDEN.IZW".
        const QStringList dateien = QDir(Programmverzeichnis).entryList(QDir::Files);
        for (const QString& d : dateien)
            if (d.endsWith(QStringLiteral(".IZW"), Qt::CaseInsensitive)) Combo1[1]->addItem(d);
    });
    // Row 0 is the placeholder and no file; Combo1_Click and speichernUnter take only rows above 0
    // as a loaded assignment.
    Combo1[1]->setCurrentIndex(0);
    Combo1_Click(1);
    // 4: the target tables.
    Combo1[2]->addItems({QStringLiteral("Konten"), QStringLiteral("Journal"), QStringLiteral("Kunden"),
                         QStringLiteral("Artikel")});
    Combo1[2]->setCurrentIndex(0);
    // Opens the first target table, Konten, and lists its fields, so List1[0] is ready before a
    // source is chosen.
    Combo1_Click(2);
    // 5: the separators.
    Combo1[4]->addItems({QStringLiteral(";"), QStringLiteral(","), QStringLiteral("|"), TabulatorAuswahl});
    Combo1[4]->setCurrentIndex(0);
    Combo1_Click(4);
    // 6
    vb::FehlerUebergehen([&] {
        SchriftAnpassen(this);
        FensterpositionVerwalten(this, false, false, 60);
        // Centred at 60 % of the main window it may stand wider than that:
        // inside the working area all of it stays on the screen.
        FensterImArbeitsbereichHalten(this);
    });
}

void ImportFremddaten::Form_Unload(bool& cancel) {
    // The run reads the source and writes through the target until its end.
    if (m_laeuft) {
        cancel = true;
        return;
    }
    // Reached only when no run is going on, so neither handle is in use by ImportDurchführen any
    // more.
    quelleSchliessen();
    vb::FehlerUebergehen([&] {
        if (Zieldaten.istOffen()) Zieldaten.Close();
    });
    Hilfetext(QString());
}

// Setting KeyCode to 0 marks the key as used up, following the VB convention; other keys pass
// unchanged.
void ImportFremddaten::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        KeyCode = 0;
    }
}

// Only watches: the event goes on to the base class in every case, so the control still gets its
// focus. Controls without an entry in m_status leave the present text standing.
bool ImportFremddaten::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        auto it = m_status.find(obj);
        if (it != m_status.end()) Hilfetext(it.value());
    }
    return ui::Dialogfenster::eventFilter(obj, e);
}

// The recordset is closed before the database it was opened from. Each has its own guarded block,
// so trouble with the first does not keep the second from its turn, and the empty handles assigned
// at the end drop whatever is left.
void ImportFremddaten::quelleSchliessen() {
    vb::FehlerUebergehen([&] {
        if (Quelldaten.istOffen()) Quelldaten.Close();
    });
    vb::FehlerUebergehen([&] {
        if (Quelldatenbank.istOffen()) Quelldatenbank.Close();
    });
    Quelldaten = {};
    Quelldatenbank = {};
}

// "C:/Daten" and "K.DBF" give "C:/Daten/K.DBF", while the root "C:/" already ends in the slash and
// gets no second one. With no file chosen the result is only the folder, so the code that opens a
// source tests File1->FileName() first.
QString ImportFremddaten::Quellpfad() const {
    QString ordner = Dir1->Path();
    if (!ordner.endsWith(u'/')) ordner += u'/';
    return ordner + File1->FileName();
}

// A box counts as ticked when its Value is 1. The separator goes through TrennerAusAuswahl, so the
// word "Tabulator" arrives as a tab character.
Textoptionen ImportFremddaten::TextoptionenLesen() const {
    Textoptionen t;
    t.trenner = TrennerAusAuswahl(Combo1[4]->currentText());
    t.anfuehrung = Mh3dCheck4->Value() == 1;
    t.oem = Mh3dCheck1->Value() == 1;
    return t;
}

// Serves both the user's choice and calls from code, and reads the boxes' present state; the row
// or text must be set before the call.
void ImportFremddaten::Combo1_Click(int Index) {
    switch (Index) {
    case 0:
        // Tables, fields and pairs of the former source kind mean nothing for the new one. Nothing
        // is read yet: that waits until a file is clicked.
        Combo1[3]->clear();
        List1[1]->clear();
        List1[2]->clear();
        File1->setPattern(musterFuer(Combo1[0]->currentIndex()));
        break;
    case 1:
        // Row 0 loads nothing and only drops the pairs; the fields on both sides stay listed.
        if (Combo1[1]->currentIndex() > 0) ZuweisungLaden(Combo1[1]->currentText());
        else List1[2]->clear();
        break;
    case 2: {
        // The pairs go along with the target fields, since their left side names fields of the
        // table shown before.
        List1[0]->clear();
        List1[2]->clear();
        vb::FehlerUebergehen([&] {
            if (Zieldaten.istOffen()) Zieldaten.Close();
        });
        vb::FehlerUebergehen([&] {
            // Opened read-only, for the field names. The import itself gets the table's name in
            // the order and not this recordset.
            Zieldaten = AktiverMandant().MandantDatenbank.OpenRecordset(Combo1[2]->currentText(), dao::dbOpenTable,
                                                                        dao::dbReadOnly);
            const dao::Felder f = Zieldaten.Fields();
            for (int i = 0; i < f.Count(); ++i) List1[0]->addItem(f(i).Name());
        });
        ZuweisungenBilden();
        break;
    }
    case 3: AccessTabelleLesen(); break;
    // Another separator splits the first line of a text file differently, so its fields have to be
    // read again.
    case 4: QuelleÖffnen(); break;
    default: break;
    }
}

void ImportFremddaten::Drive1_Change() { vb::FehlerUebergehen([&] { Dir1->setPath(Drive1->Drive()); }); }

// The file label and the Access tables belong to a file of the former folder and are emptied with
// the change.
void ImportFremddaten::Dir1_Change() {
    File1->setPath(Dir1->Path());
    Mh3dLabel1->setText(QString());
    Combo1[3]->clear();
}

void ImportFremddaten::File1_Click() {
    Mh3dLabel1->setText(Quellpfad());
    QuelleÖffnen();
}

// Box 2 pairs the fields at once. Boxes 3 and 4 change which names the first line of a text file
// yields, so the source is read again. Box 1 triggers nothing here; ImportStarten takes up its
// value.
void ImportFremddaten::Mh3dCheck_Click(int nummer) {
    if (nummer == 2) ZuweisungenBilden();
    else if (nummer == 3 || nummer == 4) QuelleÖffnen();
}

// Pairs each target field with the first source field of the same name, ignoring case. Targets
// "Name" and "Ort" with sources "NAME" and "PLZ" give the single entry "Name = NAME"; "Ort" finds
// no partner and is left out. Entries are added to what List1[2] holds, so the handlers that read
// new fields empty it beforehand. With the box off or one side empty nothing happens.
void ImportFremddaten::ZuweisungenBilden() {
    if (Mh3dCheck2->Value() != 1 || List1[0]->count() < 1 || List1[1]->count() < 1) return;
    for (int i = 0; i < List1[0]->count(); ++i) {
        const QString ziel = List1[0]->item(i)->text();
        for (int j = 0; j < List1[1]->count(); ++j) {
            const QString quelle = List1[1]->item(j)->text();
            if (ziel.compare(quelle, Qt::CaseInsensitive) != 0) continue;
            // The same "target = source" form as a pair added by hand in Command1_Click; both
            // reach ImportDurchführen as text, so they must be changed together.
            List1[2]->addItem(ziel + QStringLiteral(" = ") + quelle);
            break;
        }
    }
}

void ImportFremddaten::Command1_Click(int Index) {
    switch (Index) {
    case 0: reject(); break;
    case 1: ImportStarten(); break;
    case 2: {
        QListWidgetItem* z = List1[0]->currentItem();
        QListWidgetItem* q = List1[1]->currentItem();
        // A list can have a current item that is not selected, so both are asked; otherwise a pair
        // could be made from a row the user does not see marked.
        if (!z || !q || !z->isSelected() || !q->isSelected()) return;
        List1[2]->addItem(z->text() + QStringLiteral(" = ") + q->text());
        List1[2]->setCurrentRow(List1[2]->count() - 1);
        break;
    }
    case 3: {
        const int zeile = List1[2]->currentRow();
        if (zeile < 0 || !List1[2]->item(zeile)->isSelected()) return;
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete List1[2]->takeItem(zeile);
        if (List1[2]->count() == 0) {
            List1[2]->setCurrentRow(-1);
            List1[2]->clearSelection();
        } else {
            // The entry that moved up is marked, or the new last one. Deleting row 2 of three
            // leaves two, and min(2, 1) marks row 1; deleting row 0 marks row 0 again.
            List1[2]->setCurrentRow(std::min(zeile, List1[2]->count() - 1));
        }
        break;
    }
    case 4: speichernUnter(); break;
    default: break;
    }
}

void ImportFremddaten::speichernUnter() {
    if (List1[2]->count() < 1) return;
    QString vorschlag;
    // The loaded file's name up to its first dot is offered: "Kunden.IZW" becomes "Kunden".
    if (Combo1[1]->currentIndex() > 0) vorschlag = Combo1[1]->currentText().section(u'.', 0, 0);
    const QString antwort = ui::InputBox(
        QStringLiteral("Bitte geben Sie den Dateinamen für die Speicherung ein (ohne Dateiendung)"),
        QStringLiteral("Importzuweisung speichern"), vorschlag);
    if (antwort.isEmpty()) return;
    const QString fehler = ZuweisungsnamePruefen(antwort);
    if (!fehler.isEmpty()) {
        Meldung(fehler, knopf::vbOKOnly + knopf::vbExclamation);
        return;
    }
    // Only the part before the first dot counts, since ZuweisungSpeichern adds the ending: "
    // Kunden.alt " becomes "Kunden". A name that starts with a dot would leave nothing and ends
    // here without saving.
    const QString name = antwort.trimmed().section(u'.', 0, 0).trimmed();
    if (name.isEmpty()) return;
    ZuweisungSpeichern(name);
}

// Checks that a file and at least one pair are there, copies the window's settings into an order
// and runs it in this call. The outcome stays in LetzterLauf and ReorganisationNoetig.
void ImportFremddaten::ImportStarten() {
    if (File1->FileName().isEmpty()) {
        Meldung(QStringLiteral("Es wurde noch keine Exportdatei gewählt!") + CR +
                    QStringLiteral("Ohne die Dateiangabe kann kein Import erfolgen."),
                knopf::vbOKOnly);
        return;
    }
    if (List1[2]->count() == 0) {
        Meldung(QStringLiteral("Es wurden noch keine Zuweisungen für die") + CR +
                    QStringLiteral("Quell- und Zielfelder vorgenommen!") + CR + CR +
                    QStringLiteral("Bitte zuerst diese Zuweisungen auf der Seite 'Angaben zur Zieltabelle' festlegen."),
                knopf::vbOKOnly);
        return;
    }
    // Cleared first, so that the value of an earlier run does not stand for this one.
    ReorganisationNoetig = false;
    const int art = Combo1[0]->currentIndex();
    // A dBase table read with another code page than the box now asks for.
    if (art == 1 && Quelldaten.istOffen() && m_dbaseOem != (Mh3dCheck1->Value() == 1)) {
        const QStringList zuweisungen = [&] {
            QStringList l;
            for (int i = 0; i < List1[2]->count(); ++i) l << List1[2]->item(i)->text();
            return l;
        }();
        // The code page is part of the connect text given when the database is opened, so a
        // changed box takes effect only through a new opening.
        dbaseOeffnen();
        List1[2]->clear();
        List1[2]->addItems(zuweisungen);
    }
    Fremdimportauftrag a;
    // Needs the values of Quellart to follow the rows of Combo1[0].
    a.art = static_cast<Quellart>(art);
    a.pfad = Quellpfad();
    a.text = TextoptionenLesen();
    a.feldnamen = Mh3dCheck3->Value() == 1;
    for (int i = 0; i < List1[1]->count(); ++i) a.quellfelder << List1[1]->item(i)->text();
    a.quelldaten = Quelldaten;
    a.zieltabelle = Combo1[2]->currentText();
    for (int i = 0; i < List1[2]->count(); ++i) a.zuweisungen << List1[2]->item(i)->text();
    int gezeigt = -1;
    // Called during the run, but the window is touched only when the whole percentage changes. The
    // lambda holds the local counter by reference, which lives until the run has returned.
    a.fortschritt = [&](long, int prozent) {
        if (prozent == gezeigt) return;
        gezeigt = prozent;
        VSElastic6->setValue(prozent);
        // Lets waiting events through so the bar is redrawn. User input can get in as well, which
        // is why the buttons are off and m_laeuft is set during the run.
        AktuelleOberflaeche().Ereignisse();
    };
    VSElastic6->setValue(0);
    VSElastic6->setVisible(true);
    // Must come before the run: a click let in by the progress call could otherwise start a second
    // import or change the pairs.
    for (QXXPButton* k : Command1) k->setEnabled(false);
    // Makes Form_Unload refuse to close the window until the run has returned.
    m_laeuft = true;
    LetzterLauf = ImportDurchführen(a);
    m_laeuft = false;
    for (QXXPButton* k : Command1) k->setEnabled(true);
    ReorganisationNoetig = LetzterLauf.reorganisiert;
    VSElastic6->setValue(0);
    VSElastic6->setVisible(false);
    // The buttons were disabled during the run and cannot have kept the focus; it goes to the
    // closing button.
    Command1[0]->setFocus();
}
