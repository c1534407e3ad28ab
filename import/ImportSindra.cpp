/*
 * Lists invoices from a separate database in a grid, then books them into the active client or
 * resets their import marks. The path kept in the settings goes to RechnungsbuchOeffnen, which
 * opens the database and ends in VorgaengeAnzeigen; that fills Vorgaenge, the same array that
 * booking and resetting work on. DatenbankOffen decides whether rows are read and which buttons
 * are enabled. The grid is given the address of Vorgaenge, so it has to be detached before the
 * array is replaced or destroyed.
 */
#include "import/ImportSindra.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/MandantOeffnen.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "dialogs/Corvexa.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Kontenwerte.h"
#include "posting/Rohsql.h"

// Replaceable factory for the file dialog. datenbankWaehlen tests both the function and the
// pointer it returns, so an empty function or a null result makes the button do nothing.
std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> SindraDateidialogErzeugen = [] {
    return corvexa::Erzeugen<corvexa::OpenSaveDLG>(QStringLiteral("OpenSaveDLG"));
};

namespace {

const QChar CR(13);
const QString Fenstertitel = QStringLiteral("Import Barverkäufe aus Sindra");
const QString Dateieinstellung = QStringLiteral("SindraImportDatei");
// Only a prefix: the field index is appended, giving the keys SindraImportEinstellung0 to
// SindraImportEinstellung5. Reordering TDBText1 would load stored values into the wrong fields.
const QString Feldeinstellung = QStringLiteral("SindraImportEinstellung");

}  // namespace

ImportSindra::ImportSindra(QWidget* parent) : ui::Dialogfenster(QStringLiteral("ImportSindra"), parent) {
    setWindowTitle(Fenstertitel);
    KeyPreview = true;
    HelpContextID = 143;

    // The order fixes the meaning of each TDBText1 index: 0 and 1 limit the list, 2 to 5 are
    // accounts for the booking. The texts serve as row labels and also as tags, which importieren
    // puts into its messages.
    const char* tags[6] = {"Von Kunden-Nr", "Bis Kunden-Nr", "Finanzkonto", "Erlöskonto", "USt-Konto", "Erlöse UStfrei"};
    auto* felder = new QFormLayout;
    for (int i = 0; i < 6; ++i) {
        auto* t = new ui::Textfeld(this);
        t->setObjectName(QStringLiteral("TDBText1_%1").arg(i));
        t->setTag(QString::fromUtf8(tags[i]));
        // Only the two customer number fields affect the list, so only they read it again. The
        // Aktiviert test keeps Form_Load from starting a read for each stored value before the
        // database has been opened.
        t->Change = [this, i] {
            if ((i == 0 || i == 1) && Aktiviert) VorgaengeAnzeigen();
        };
        TDBText1[size_t(i)] = t;
        felder->addRow(QString::fromUtf8(tags[i]), t);
    }
    ImportStatus = new QCheckBox(QStringLiteral("Bereits importierte Vorgänge anzeigen"), this);
    ImportStatus->setObjectName(QStringLiteral("ImportStatus"));
    Beleghoch = new QCheckBox(QStringLiteral("BelegNr hochzählen"), this);
    Beleghoch->setObjectName(QStringLiteral("Beleghoch"));
    Beleghoch->setToolTip(
        QStringLiteral("Einstellung, ob Belege automatisch wie in der Buchungsmaske hochgezählt werden sollen"));
    TDBGrid1 = new ui::TDBGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setAllowUpdate(false);
    auto* datenbank = new QGroupBox(QStringLiteral("Aktuell eingestellte Sindra-Datenbank"), this);
    SindraDatenbank = new QLabel(datenbank);
    SindraDatenbank->setObjectName(QStringLiteral("SindraDatenbank"));
    SindraDatenbank->setWordWrap(true);

    // Caption, tooltip and icon file for each button. The row number becomes the index on which
    // Command1_Click switches, so both must be changed together.
    const char* knoepfe[4][3] = {
        {"Schließen", "Fenster schließen", "Abbruch16.ico"},
        {"Importstatus zurücksetzen", "Importstatus für bereits importierte Barverkäufe zurücksetzen", "Zuruecksetzen16.ico"},
        {"Importieren", "Barverkäufe importieren", "Import16.ico"},
        {"Auswählen...", "Auswahl einer Sindra-Datenbank zum Importieren", "Datenlaufwerk16.ico"}};
    for (int i = 0; i < 4; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(QString::fromUtf8(knoepfe[i][0]));
        k->setToolTip(QString::fromUtf8(knoepfe[i][1]));
        // The icon name is only stored here; Form_Load loads the picture from the graphics
        // directory.
        k->setProperty("bild", QString::fromUtf8(knoepfe[i][2]));
        k->setAutoDefault(false);
        k->Click = [this, i] { Command1_Click(i); };
        Command1[size_t(i)] = k;
    }
    auto* dbZeile = new QHBoxLayout(datenbank);
    dbZeile->addWidget(SindraDatenbank, 1);
    dbZeile->addWidget(Command1[3]);
    auto* schalter = new QHBoxLayout;
    schalter->addWidget(ImportStatus);
    schalter->addWidget(Beleghoch);
    schalter->addStretch();
    auto* schluss = new QHBoxLayout;
    schluss->addWidget(Command1[1]);
    schluss->addStretch();
    schluss->addWidget(Command1[2]);
    schluss->addWidget(Command1[0]);
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(datenbank);
    aussen->addLayout(felder);
    aussen->addLayout(schalter);
    aussen->addWidget(TDBGrid1, 1);
    aussen->addLayout(schluss);

    // Runs on each change of the box, whether by the user or by code. zuruecksetzen relies on this
    // to get the list read again.
    connect(ImportStatus, &QCheckBox::toggled, this, [this](bool) { VorgaengeAnzeigen(); });
    setMinimumSize(640, 480);
}

// Members are destroyed before the base class deletes the child widgets, so without this the grid
// would outlive the array it was given. Repeating what Form_Unload already did is harmless,
// because datenbankSchliessen closes only an open database.
ImportSindra::~ImportSindra() {
    TDBGrid1->setArray(nullptr);
    datenbankSchliessen();
}

// Fills the window from the settings but opens no database; that waits for the first showing. The
// reset and import buttons stay disabled until VorgaengeAnzeigen has found rows. A picture that
// cannot be loaded leaves its button with the caption alone.
void ImportSindra::Form_Load() {
    const QString grafik = GridGrafikverzeichnis();
    for (QXXPButton* k : Command1) {
        const QIcon bild = ui::BildLaden(grafik + k->property("bild").toString());
        if (!bild.isNull()) k->setPictureNormal(bild);
    }
    Datenbankpfad = EinstellungLesen(Dateieinstellung, vb::Variant(QString()));
    for (size_t n = 0; n < TDBText1.size(); ++n)
        TDBText1[n]->setValue(EinstellungLesen(Feldeinstellung + QString::number(n), vb::Variant(QString())));
    Beleghoch->setChecked(AktiverMandant().Beleghoch);
    Command1[1]->setEnabled(false);
    Command1[2]->setEnabled(false);
    FensterpositionVerwalten(this, false, false, 60, false, true);
}

// A window can be shown more than once, so Aktiviert limits the opening to the first time.
void ImportSindra::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    if (!Aktiviert) Form_Activate();
}

// Opens the database once; a message box that activates the window again
// must not open it anew.
void ImportSindra::Form_Activate() {
    if (Aktiviert) return;
    Aktiviert = true;
    RechnungsbuchOeffnen();
    Command1[0]->setFocus();
}

// Detaches the grid before the database goes, then stores the path and all six fields, whether or
// not anything was imported. cancel is left as it came, so closing is not prevented here.
void ImportSindra::Form_Unload(bool& cancel) {
    (void)cancel;
    TDBGrid1->setArray(nullptr);
    datenbankSchliessen();
    EinstellungSchreiben(Dateieinstellung, Datenbankpfad);
    for (size_t n = 0; n < TDBText1.size(); ++n)
        EinstellungSchreiben(Feldeinstellung + QString::number(n), TDBText1[n]->Value());
}

// Can be called in any state. The flag falls first, an error while closing is passed over, and the
// fresh object drops whatever the old one still held.
void ImportSindra::datenbankSchliessen() {
    DatenbankOffen = false;
    if (Datenbank.istOffen()) vb::FehlerUebergehen([&] { Datenbank.Close(); });
    Datenbank = dao::Database();
}

// Builds the common error text: the sentence, the database path, then number and description, with
// an empty line between the three parts.
QString ImportSindra::fehlerzeilen(const QString& satz, const vb::Fehler& f) const {
    return satz + CR + CR + Datenbankpfad + CR + CR + QStringLiteral("Nr: ") + QString::number(f.Nummer()) + CR +
           QStringLiteral("Beschreibung: ") + f.Beschreibung();
}

// Closes the old database first and ends in VorgaengeAnzeigen on every path, so after a failure
// the grid is empty and both action buttons are disabled. An empty path or a missing file gives no
// message, only the empty list.
void ImportSindra::RechnungsbuchOeffnen() {
    TDBGrid1->setArray(nullptr);
    datenbankSchliessen();
    if (!Datenbankpfad.isEmpty() && DateiVorhanden(Datenbankpfad)) {
        // Sindra's file is only read: the marks stay in the client database.
        try {
            // The false asks for shared access, the true for read-only.
            Datenbank = rohsql::Arbeitsbereich().OpenDatabase(Datenbankpfad, false, true);
            DatenbankOffen = true;
        } catch (const vb::Fehler& f) {
            Meldung(fehlerzeilen(QStringLiteral("Fehler beim Öffnen der Sindra-Datenbank:"), f));
        }
        // Stays false if reading the table list fails. That branch also clears DatenbankOffen, so
        // the check further down does not add a second message for the same failure.
        bool tabelle = false;
        if (DatenbankOffen) {
            try {
                tabelle = Datenbank.TableDefs().Enthaelt(QStringLiteral("RechnungsBuch"));
            } catch (const vb::Fehler& f) {
                Meldung(fehlerzeilen(QStringLiteral("Fehler beim Öffnen der Sindra-Datenbank:"), f));
                datenbankSchliessen();
            }
        }
        if (DatenbankOffen && !tabelle) {
            Meldung(QStringLiteral("Das Rechnungsbuch aus der Sindra-Datenbank konnte nicht geöffnet werden!") + CR + CR +
                    QStringLiteral("Bitte prüfen Sie, ob die richtige MDB-Datei als Sindra-Datenbank eingestellt wurde "
                                   "und wählen dann erneut aus."));
            // A database without the table is not kept open, so DatenbankOffen stays true only
            // when the table was found.
            datenbankSchliessen();
        }
    }
    SindraDatenbank->setText(Datenbankpfad);
    VorgaengeAnzeigen();
}

// Rebuilds the list from the database and sets the buttons to match. It is called after opening,
// after booking and whenever a filter changes, so it must also cope with a closed database.
void ImportSindra::VorgaengeAnzeigen() {
    long anzahl = 0;
    // The grid lets go of the array before the next line replaces its contents.
    TDBGrid1->setArray(nullptr);
    // Rows 1 to 0 means no rows yet, with the columns already numbered from 0 to AnzahlSpalten -
    // 1.
    Vorgaenge = ui::TabellenArray(1, 0, 0, sindra::AnzahlSpalten - 1);
    if (DatenbankOffen) {
        try {
            sindra::VorgaengeLesen(Datenbank, ImportStatus->isChecked(), TDBText1[0]->Value(), TDBText1[1]->Value(),
                                   Vorgaenge);
        } catch (const vb::Fehler& f) {
            Meldung(fehlerzeilen(QStringLiteral("Fehler beim Ermitteln der Rechnungsbuch-Daten in der Sindra-Datenbank:"), f));
            // Only the flag is cleared; the connection itself is closed by the next
            // datenbankSchliessen. Until RechnungsbuchOeffnen runs again, filter changes give an
            // empty list instead of repeating the message.
            DatenbankOffen = false;
        }
    }
    if (DatenbankOffen) {
        // Columns are discarded and created again only when their number does not fit. A plain
        // refresh therefore reuses the existing ones and just sets their captions, widths and
        // formats again.
        if (TDBGrid1->Columns().Count() != sindra::AnzahlSpalten) TDBGrid1->ClearFields();
        TDBGrid1->setArray(&Vorgaenge);
        if (TDBGrid1->Columns().Count() != sindra::AnzahlSpalten) TDBGrid1->SpaltenAusQuelle();
        const double breite = ui::PixelZuTwipsX(TDBGrid1->width());
        ui::GridColumns& c = TDBGrid1->Columns();
        for (int i = 0; i < c.Count(); ++i) {
            ui::Column& sp = c(i);
            sp.setCaption(sindra::Spaltenname(i));
            // Widths are in twips, 18 percent of the grid each: a grid 10000 twips wide gets
            // columns of 1800.
            sp.setWidth(breite * 0.18);
            if (i == sindra::spBrutto || i == sindra::spNetto) {
                sp.setNumberFormat(QStringLiteral("Standard"));
                sp.setAlignment(ui::dbgRight);
            }
            // These two columns are hidden from the user but remain in Vorgaenge, which is handed
            // over whole for booking and resetting.
            sp.setVisible(i != sindra::spExport && i != sindra::spTaldrinImport);
        }
        anzahl = Vorgaenge.Count(1);
        TDBGrid1->setCaption(QStringLiteral("Anzahl Datensätze: ") + QString::number(anzahl));
        TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
        TDBGrid1->ReBind();
    } else {
        TDBGrid1->ClearFields();
        TDBGrid1->setCaption(QString());
    }
    // The box decides which action is possible, so the two buttons are never enabled together.
    // With 3 rows listed and the box ticked, only resetting is enabled; with it cleared, only
    // importing; with no rows, neither.
    Command1[1]->setEnabled(ImportStatus->isChecked() && DatenbankOffen && anzahl > 0);
    Command1[2]->setEnabled(!ImportStatus->isChecked() && DatenbankOffen && anzahl > 0);
}

// Books exactly the rows now in Vorgaenge. All checks come before the question, and each failed
// one returns before anything is booked.
void ImportSindra::importieren() {
    MandantZustand& m = AktiverMandant();
    // The journal window's rule for a link that may only be read.
    if (m.Direktverbindung && DirektDatenbankNurLesen) {
        Meldung(DirektNurLesenMeldung());
        return;
    }
    // Starts at 2 because the customer number limits may stay empty. Field 5 may be empty too, but
    // if it is filled, its account must exist like the others.
    for (size_t i = 2; i < TDBText1.size(); ++i) {
        const QString wert = TDBText1[i]->Value().trimmed();
        if (wert.isEmpty()) {
            if (i == 5) continue;
            Meldung(QStringLiteral("Das ") + TDBText1[i]->tag() + QStringLiteral(" ist leider nicht angegeben!") + CR + CR +
                    QStringLiteral("Bitte ergänzen Sie die Eingabe!"));
            return;
        }
        if (!KontoVorhanden(vb::Variant(wert))) {
            Meldung(QStringLiteral("Das angegebene Konto für ") + TDBText1[i]->tag() +
                    QStringLiteral(" ist leider nicht vorhanden!"));
            return;
        }
    }
    if (Meldung(QStringLiteral("Möchten Sie den Import für die angezeigten") + CR + QStringLiteral("Vorgänge jetzt durchführen?"),
                knopf::vbYesNo | knopf::vbQuestion, windowTitle()) != knopf::vbYes)
        return;
    sindra::Konten k{TDBText1[2]->Value().trimmed(), TDBText1[3]->Value().trimmed(), TDBText1[4]->Value().trimmed(),
                     TDBText1[5]->Value().trimmed()};
    Sanduhr(true);
    LetztesErgebnis = sindra::Buchen(Vorgaenge, k, Beleghoch->isChecked());
    Sanduhr(false);
    const QString text = sindra::Meldetext(LetztesErgebnis);
    // An empty text means there is nothing to report. A result that is not festgeschrieben is
    // shown with the error symbol.
    if (!text.isEmpty())
        Meldung(text, LetztesErgebnis.festgeschrieben ? knopf::vbOKOnly : knopf::vbOKOnly | knopf::vbCritical);
    // Read again after success and failure alike, so the grid shows the current state rather than
    // the rows from before the run.
    VorgaengeAnzeigen();
}

// Resetting lets invoices be booked a second time, so No is the default button of the question.
void ImportSindra::zuruecksetzen() {
    if (Meldung(QStringLiteral("Möchten Sie den Importstatus für die angezeigten") + CR +
                    QStringLiteral("Vorgänge zurücksetzen lassen?") + CR + CR +
                    QStringLiteral("Beachten Sie bitte, dass dadurch eine Doppelverbuchung") + CR +
                    QStringLiteral("entstehen könnte!"),
                knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2,
                QStringLiteral("Importstatus zurücksetzen")) != knopf::vbYes)
        return;
    vb::ErrObjekt f;
    // On failure the box stays ticked and the list stays as it is, so the user can try again.
    if (!sindra::Zuruecksetzen(Vorgaenge, &f)) {
        Meldung(QStringLiteral("Der Importstatus konnte nicht zurückgesetzt werden.") + CR + CR + QStringLiteral("Nr: ") +
                    QString::number(f.Number) + CR + QStringLiteral("Beschreibung: ") + f.Description,
                knopf::vbOKOnly | knopf::vbCritical);
        return;
    }
    Meldung(QStringLiteral("Der Importstatus wurde zurückgesetzt.") + CR +
            QStringLiteral("Es wird wieder auf die normale Anzeige umgeschaltet."));
    // The box is ticked here, since the button is enabled only then. Clearing it fires toggled,
    // which reads the list again, so no direct call is needed.
    ImportStatus->setChecked(false);
}

void ImportSindra::datenbankWaehlen() {
    if (!SindraDateidialogErzeugen) return;
    std::unique_ptr<corvexa::OpenSaveDLG> dlg = SindraDateidialogErzeugen();
    if (!dlg) return;
    dlg->setDialogTitle(QStringLiteral("Sindra-Datenbank wählen zum Barverkauf-Import"));
    // Descriptions and patterns alternate, separated by null characters.
    dlg->setFilter(QStringLiteral("SINDRA-Datenbank (SINDRA*.MDB)") + QChar(0) + QStringLiteral("SINDRA*.MDB") + QChar(0) +
                   QStringLiteral("SINDRA-Datenbank (*.MDB)") + QChar(0) + QStringLiteral("*.MDB"));
    const bool vorhanden = !Datenbankpfad.isEmpty() && QFileInfo(Datenbankpfad).isFile();
    dlg->setFileName(vorhanden ? Datenbankpfad : QString());
    // The old program's fixed folder has no meaning here.
    dlg->setInitDir(vorhanden ? QFileInfo(Datenbankpfad).absolutePath() : AktiverMandant().Datenverzeichnis);
    dlg->setOwner(this);
    // An error from the dialog is passed over; only the returned path counts. If it is empty, the
    // current database stays open and unchanged.
    vb::FehlerUebergehen([&] { dlg->Show(); });
    const QString pfad = dlg->ReturnPath();
    if (pfad.isEmpty()) return;
    // Lets pending events, such as repainting where the dialog was, run before the database is
    // opened.
    QApplication::processEvents();
    // The new path applies at once but reaches the settings only in Form_Unload.
    Datenbankpfad = pfad;
    RechnungsbuchOeffnen();
}

void ImportSindra::Command1_Click(int Index) {
    switch (Index) {
        case 0: reject(); break;
        case 1: zuruecksetzen(); break;
        case 2: importieren(); break;
        case 3: datenbankWaehlen(); break;
        default: break;
    }
}

void ImportSindra::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    // Setting KeyCode to 0 through the reference marks the key as used up before the help opens.
    if (KeyCode == ui::vbKeyF1) {
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
    }
}
