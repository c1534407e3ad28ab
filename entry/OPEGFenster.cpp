/*
 * Dialog for viewing or entering the open-item details of a booking, held in the record set passed
 * to Daten. Daten must run before the window is shown, because Form_Load fills the controls from
 * that record set and Flag decides whether they can be edited. The two number combos get their
 * lists from a Morbek database, or from the direct link's database when that is active;
 * OPListenLaden reloads them whenever the path or the payment kind changes. The lists are only a
 * help: without a database, numbers can still be typed. OK checks the lengths and writes the
 * values back through uebernehmen.
 */
#include "entry/OPEGFenster.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "dialogs/Corvexa.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Konvertierung.h"

// A replaceable factory for the file dialog. dateiWaehlen does nothing when the function is empty
// or returns no dialog.
std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> OPDateidialogErzeugen = [] {
    return corvexa::Erzeugen<corvexa::OpenSaveDLG>(QStringLiteral("OpenSaveDLG"));
};

namespace {

const QChar CR(13);
const QString Entwurfstitel = QStringLiteral("OP-Angaben");
const QString MorbekEinstellung = QStringLiteral("MorbekDatenbank");

QString buchstabe(const char* s) { return QString::fromLatin1(s); }

// Null, Empty and values that can't be converted all become an empty text, so callers need no
// error handling for the conversion.
QString textVon(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return QString();
    try {
        return vb::CStr(v);
    } catch (const vb::Fehler&) {
        return QString();
    }
}

}  // namespace

// The index in this table is also the row in Combo1 and the art passed to the SQL functions, so
// the order here ties them together. Row 0 stands for no payment booking and has no letters. Other
// code relies on the valid kinds being 1 to 6.
const std::array<OPZahlungsart, 7>& OPZahlungsarten() {
    static const std::array<OPZahlungsart, 7> arten = {{
        {"<keine OP-Zahlungsbuchung>", "", "", ""},
        {"Eingangszahlung Kunden-Rg", "K", "R", "Z"},
        {"Anzahlungseingang Kunden-Rg", "K", "A", "Z"},
        {"Ausgangszahlung Kunden-Gutschrift", "K", "G", "Z"},
        {"Ausgangszahlung Lieferanten-Rg", "L", "R", "Z"},
        {"Anzahlungausgang Lieferanten-Rg", "L", "A", "Z"},
        {"Eingangszahlung Lieferanten-Gutschrift", "L", "G", "Z"},
    }};
    return arten;
}

// Joins the three letters and looks for the same text in the table: "K", "R" and "Z" give "KRZ"
// and so 1. Empty or unknown combinations end at 0.
int OPZahlungsartVon(const vb::Variant& kontoArt, const vb::Variant& vorgangsArt, const vb::Variant& zahlungsArt) {
    const QString kennung = textVon(kontoArt) + textVon(vorgangsArt) + textVon(zahlungsArt);
    for (int i = 1; i < 7; ++i) {
        const OPZahlungsart& a = OPZahlungsarten()[size_t(i)];
        if (kennung == buchstabe(a.kontoArt) + buchstabe(a.vorgangsArt) + buchstabe(a.zahlungsArt)) return i;
    }
    return 0;
}

// The letters are the program's own, never typed by a user.
QString OPKontenSql(int art) {
    // For kind 4 the condition becomes IN('L', 'B'). An art outside 1 to 6 leaves the first entry
    // empty.
    const QString konto = art > 0 && art < 7 ? buchstabe(OPZahlungsarten()[size_t(art)].kontoArt) : QString();
    return QStringLiteral("Select OPKontoNr, Suchname, OPKontoArt FROM Personenkonten WHERE OPKontoArt IN('") + konto +
           QStringLiteral("', 'B') ORDER By OPKontoNr");
}

// Kind 2 looks for 'KA', the account letter followed by the transaction letter, and takes only
// rows whose Rest is not zero. An art outside 1 to 6 compares with an empty text.
QString OPVorgaengeSql(int art) {
    QString kennung;
    if (art > 0 && art < 7)
        kennung =
            buchstabe(OPZahlungsarten()[size_t(art)].kontoArt) + buchstabe(OPZahlungsarten()[size_t(art)].vorgangsArt);
    return QStringLiteral(
               "Select VorgangsNr, OPKontoNr, (OPKontoart + Vorgangsart) AS Art, Betrag, Rest FROM OPVorgang "
               "Where Rest <> 0 AND (OPKontoArt + Vorgangsart) = '") +
           kennung + QStringLiteral("' ORDER By OPKontoNr, VorgangsNr");
}

OPEGFenster::OPEGFenster(QWidget* parent) : ui::Dialogfenster(QStringLiteral("OPEGFenster"), parent) {
    setWindowTitle(Entwurfstitel);
    // Lets Form_KeyDown see keys before the focused control does.
    KeyPreview = true;
    Data1 = new ui::Datensteuerung(this);
    Data2 = new ui::Datensteuerung(this);

    auto* felder = new QFormLayout;
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    felder->addRow(QStringLiteral("OP-Buchungsart"), Combo1);
    const char* beschriftungen[2] = {"OP-&Konto", "OP-&Vorgangs-Nr"};
    for (int i = 0; i < 2; ++i) {
        auto* c = new ui::TDBCombo(this);
        c->setObjectName(QStringLiteral("TDBCombo1_%1").arg(i));
        c->setRowSource(i == 0 ? Data1 : Data2);
        c->setListField(i == 0 ? QStringLiteral("OPKontoNr") : QStringLiteral("VorgangsNr"));
        // List field and bound column are the same, so the combo's text is the number itself.
        c->setBoundColumn(c->ListField());
        // Numbers missing from the list must stay possible, since the list may be empty or come
        // from another database.
        c->setLimitToList(false);
        TDBCombo1[size_t(i)] = c;
        auto* l = new QLabel(QString::fromUtf8(beschriftungen[i]), this);
        l->setBuddy(c->zeile());
        felder->addRow(l, c);
    }
    Text1 = new ui::Textfeld(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    felder->addRow(QStringLiteral("USt-IdNr"), Text1);
    Mh3dLabel1 = new QLabel(this);
    Mh3dLabel1->setObjectName(QStringLiteral("Mh3dLabel1"));
    Mh3dLabel1->setWordWrap(true);

    // The order gives the index that Command1_Click switches on; the first two buttons go to the
    // bottom row, the others to the row above.
    const char* knoepfe[4][2] = {{"Abbruch", "Abbruch16.ico"},
                                 {"OK", "OK16.ico"},
                                 {"Morbek-Datenbank für die Zugriffshilfe festlegen", "Datenlaufwerk16.ico"},
                                 {"Zugriffshilfe zurücksetzen", "Direktverbindung16.ico"}};
    auto* hilfe = new QHBoxLayout;
    auto* schluss = new QHBoxLayout;
    schluss->addStretch();
    for (int i = 0; i < 4; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(QString::fromUtf8(knoepfe[i][0]));
        // Only the file name is kept here; Form_Load adds the graphics folder and loads the
        // picture.
        k->setProperty("bild", QString::fromUtf8(knoepfe[i][1]));
        // Keeps Return from pressing a button, as Form_KeyDown turns it into a step to the next
        // field.
        k->setAutoDefault(false);
        k->Click = [this, i] { Command1_Click(i); };
        Command1[size_t(i)] = k;
        (i < 2 ? schluss : hilfe)->addWidget(k);
    }
    auto* aussen = new QVBoxLayout(this);
    aussen->addLayout(felder);
    aussen->addWidget(Mh3dLabel1);
    aussen->addLayout(hilfe);
    aussen->addStretch();
    aussen->addLayout(schluss);

    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int) { Combo1_Click(); });
}

OPEGFenster::~OPEGFenster() {
    // The combos let go of their data controls before the record sets and the database are
    // released.
    for (ui::TDBCombo* c : TDBCombo1) c->setRowSource(nullptr);
    datenbankSchliessen();
}

void OPEGFenster::Daten(const dao::Recordset& objekt1, const QFont& objekt2, int16_t flag) {
    Objekt1 = objekt1;
    Objekt2 = objekt2;
    Flag = flag != 0;
}

// Gives the size of a field in the booking's record set, or vorgabe when the field can't be read
// or reports no positive size.
int OPEGFenster::feldgroesse(const QString& feld, int vorgabe) const {
    try {
        const long n = Objekt1.Fields(feld).Size();
        return n > 0 ? int(n) : vorgabe;
    } catch (const vb::Fehler&) {
        return vorgabe;
    }
}

// The order matters: the path is set before the lists are loaded, the stored numbers go into the
// combos after that, and the payment kind is selected last. The first OPListenLaden runs with
// Combo1 still empty and so uses kind 0; Combo1_Click at the end loads the lists again for the
// real kind if the dialog is editable.
void OPEGFenster::Form_Load() {
    MandantZustand& m = AktiverMandant();
    setWindowTitle(Entwurfstitel + (Flag ? QStringLiteral(" eingeben") : QStringLiteral(" ansehen")));
    const QString grafik = GridGrafikverzeichnis();
    for (QXXPButton* k : Command1) {
        const QIcon bild = ui::BildLaden(grafik + k->property("bild").toString());
        if (!bild.isNull()) k->setPictureNormal(bild);
        k->setMousePointer(99);
        k->setMouseIcon(ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico")));
    }
    setFont(Objekt2);
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(Objekt2);
    FensterpositionVerwalten(this, false, false, 75, true, false);

    // Under the direct link the database is given, so the button for choosing one is switched off.
    if (m.Direktverbindung) {
        OPDatenbankPfad = m.DirektDatenbankPfad;
        Command1[2]->setEnabled(false);
    } else {
        OPDatenbankPfad = EinstellungLesen(MorbekEinstellung, vb::Variant(QString()));
    }
    OPListenLaden();

    // Typing stops at the field's size; a longer number can only come from
    // the list, and OK refuses it.
    const QString kontoFeld = QStringLiteral("OPKontoNr"), vorgangFeld = QStringLiteral("OPVorgangsNr");
    for (int i = 0; i < 2; ++i) {
        ui::TDBCombo* c = TDBCombo1[size_t(i)];
        // A field that can't be read counts as Null and shows as an empty text.
        const vb::Variant wert = [&] {
            try {
                return Objekt1.Wert(i == 0 ? kontoFeld : vorgangFeld);
            } catch (const vb::Fehler&) {
                return vb::Variant::Null();
            }
        }();
        c->setText(textVon(wert));
        const int groesse = feldgroesse(i == 0 ? kontoFeld : vorgangFeld, i == 0 ? 10 : 15);
        c->zeile()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^.{0,%1}$").arg(groesse),
                                                               QRegularExpression::DotMatchesEverythingOption),
                                            c->zeile()));
        c->setEnabled(Flag);
        c->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    }

    {
        // Without the blocker, adding the first entry would select it and start Combo1_Click,
        // reloading the lists in the middle of the setup.
        const QSignalBlocker sperre(Combo1);
        Combo1->clear();
        for (const OPZahlungsart& a : OPZahlungsarten()) Combo1->addItem(QString::fromUtf8(a.text));
    }
    int art = 0;
    try {
        art =
            OPZahlungsartVon(Objekt1.Wert(QStringLiteral("OPKontoArt")), Objekt1.Wert(QStringLiteral("OPVorgangsArt")),
                             Objekt1.Wert(QStringLiteral("OPZahlungsArt")));
    } catch (const vb::Fehler&) {
        art = 0;
    }
    {
        // Blocked again so that Combo1_Click runs exactly once, by the direct call below, even if
        // the index doesn't change.
        const QSignalBlocker sperre(Combo1);
        Combo1->setCurrentIndex(art);
    }
    Combo1_Click();
    Combo1->setEnabled(Flag);

    try {
        Text1->setValue(textVon(Objekt1.Wert(QStringLiteral("UStIdNr"))));
    } catch (const vb::Fehler&) {
    }
    Text1->setMaxLength(feldgroesse(QStringLiteral("UStIdNr"), 15));
    Text1->setEnabled(Flag);
    Command1[1]->setEnabled(Flag);
}

// Takes the record sets from the data controls before closing the database they were read from.
// Only OPDatenbank is closed; the direct link's database belongs to the AktiverMandant state and
// stays open. An error on closing is ignored, and the handle is replaced either way.
void OPEGFenster::datenbankSchliessen() {
    Data1->setRecordset(dao::Recordset());
    Data2->setRecordset(dao::Recordset());
    if (!OPDatenbank.istOffen()) return;
    try {
        OPDatenbank.Close();
    } catch (const vb::Fehler&) {
    }
    OPDatenbank = dao::Database();
}

// The state without a usable database: no records, no columns and no rows to drop down. A later
// successful OPListenLaden sets the row count again.
void OPEGFenster::listenLeeren() {
    Data1->setRecordset(dao::Recordset());
    Data2->setRecordset(dao::Recordset());
    for (ui::TDBCombo* c : TDBCombo1) {
        c->setMaxDropDownItems(0);
        c->liste()->ClearFields();
    }
}

// Reads both lists anew for the current path and payment kind. Any database error ends in empty
// lists instead of a message, and the label at the bottom shows the path in use. The texts in the
// combos are saved first and put back at the end.
void OPEGFenster::OPListenLaden() {
    MandantZustand& m = AktiverMandant();
    const QString kontoText = TDBCombo1[0]->Text(), vorgangText = TDBCombo1[1]->Text();
    datenbankSchliessen();
    bool geladen = false;
    if (!OPDatenbankPfad.isEmpty()) {
        try {
            // The direct link already has its database open, so only the other case opens one
            // here.
            if (!m.Direktverbindung) OPDatenbank = m.Arbeitsbereich.OpenDatabase(OPDatenbankPfad, false, false);
            dao::Database& db = m.Direktverbindung ? m.DirektDatenbank : OPDatenbank;
            const int art = Combo1->currentIndex() < 0 ? 0 : Combo1->currentIndex();
            // Both queries run before either result reaches a list, so an error in the second
            // can't leave a new account list beside old transactions.
            dao::Recordset konten = db.OpenRecordset(OPKontenSql(art), dao::dbOpenDynaset, dao::dbReadOnly);
            dao::Recordset vorgaenge = db.OpenRecordset(OPVorgaengeSql(art), dao::dbOpenDynaset, dao::dbReadOnly);
            for (ui::TDBCombo* c : TDBCombo1) c->liste()->ClearFields();
            Data1->setRecordset(konten);
            Data2->setRecordset(vorgaenge);
            geladen = true;
        } catch (const vb::Fehler&) {
            geladen = false;
        }
    }
    if (!geladen) {
        datenbankSchliessen();
        listenLeeren();
    } else {
        const double fensterbreite = ui::PixelZuTwipsX(width());
        for (int i = 0; i < 2; ++i) {
            ui::TDBCombo* c = TDBCombo1[size_t(i)];
            const double w = ui::PixelZuTwipsX(c->width());
            ui::GridColumns& spalten = c->Columns();
            if (i == 1) {
                // Only the transaction list is adjusted. In a combo 4000 twips wide, Art gets 1000
                // and OPKontoNr 2200; the two amounts keep their width but get the number format.
                for (int s = 0; s < spalten.Count(); ++s) {
                    ui::Column& sp = spalten(s);
                    const QString feld = sp.DataField();
                    if (feld.compare(QStringLiteral("Art"), Qt::CaseInsensitive) == 0)
                        sp.setWidth(w * 0.25);
                    else if (feld.compare(QStringLiteral("OPKontoNr"), Qt::CaseInsensitive) == 0)
                        sp.setWidth(w * 0.55);
                    else if (feld.compare(QStringLiteral("Betrag"), Qt::CaseInsensitive) == 0 ||
                             feld.compare(QStringLiteral("Rest"), Qt::CaseInsensitive) == 0)
                        sp.setNumberFormat(m.Zahlenformate[0]);
                }
            }
            double summe = 0;
            for (int s = 0; s < spalten.Count(); ++s) summe += spalten(s).Width();
            // The list is as wide as its columns plus 350 twips, but not wider than the window:
            // columns of 5000 in a window of 4800 give 4800 instead of 5350.
            c->setListWidth(std::min(summe + 350, fensterbreite));
            // An option of zero or less means 15 rows.
            c->setMaxDropDownItems(Optionen().MaximalZeilenSuchlisten > 0 ? Optionen().MaximalZeilenSuchlisten : 15);
        }
    }
    // Refilling the lists leaves what stands in the combos.
    TDBCombo1[0]->setText(kontoText);
    TDBCombo1[1]->setText(vorgangText);
    Mh3dLabel1->setText(QStringLiteral("Diese OP-Angaben sind mit der aktuellen Buchung verbunden.") + CR +
                        QStringLiteral("Zugriffshilfe Morbek-Datenbank:") + CR +
                        (OPDatenbankPfad.isEmpty() ? QStringLiteral("<noch nicht festgelegt>") : OPDatenbankPfad));
}

// When only viewing, nothing is enabled or reloaded. Kind 0 locks the two combos but leaves their
// texts standing; uebernehmen ignores those texts for kind 0.
void OPEGFenster::Combo1_Click() {
    if (!Flag) return;
    const bool mitArt = Combo1->currentIndex() > 0;
    for (ui::TDBCombo* c : TDBCombo1) c->setEnabled(mitArt);
    if (mitArt) OPListenLaden();
}

// Checks everything before the first write, so a refusal leaves the record set untouched and the
// dialog open. Kind 0 needs no check because the numbers are not stored then.
bool OPEGFenster::uebernehmen() {
    const int art = Combo1->currentIndex() < 0 ? 0 : Combo1->currentIndex();
    const QString konto = TDBCombo1[0]->Text(), vorgang = TDBCombo1[1]->Text();
    if (art > 0) {
        // A number longer than its field was never cut silently.
        const struct {
            const QString& wert;
            const char* feld;
            const char* name;
            int vorgabe;
        } pruefungen[] = {{konto, "OPKontoNr", "OP-Konto", 10}, {vorgang, "OPVorgangsNr", "OP-Vorgangs-Nr", 15}};
        for (const auto& p : pruefungen) {
            // Uses the same default sizes as Form_Load, 10 and 15. With a size of 10, a number of
            // 12 characters brings the message and one of 10 passes.
            const int groesse = feldgroesse(QString::fromLatin1(p.feld), p.vorgabe);
            if (p.wert.size() <= groesse) continue;
            Meldung(QStringLiteral("Die Angabe im Feld ") + QString::fromUtf8(p.name) + QStringLiteral(" (") +
                        QString::fromLatin1(p.feld) + QStringLiteral(") ist mit ") + QString::number(p.wert.size()) +
                        QStringLiteral(" Zeichen zu lang; erlaubt sind höchstens ") + QString::number(groesse) +
                        QStringLiteral(" Zeichen.") + CR + CR + QStringLiteral("Bitte korrigieren Sie die Eingabe!"),
                    knopf::vbOKOnly);
            return false;
        }
    }
    const auto setzen = [this](const char* feld, const QString& wert) {
        const QString name = QString::fromLatin1(feld);
        try {
            Objekt1.SetzeWert(name, vb::Variant(wert));
        } catch (const vb::Fehler&) {
            // A field that takes no empty text gets Null.
            try {
                if (wert.isEmpty()) Objekt1.SetzeWert(name, vb::Variant::Null());
            } catch (const vb::Fehler&) {
            }
        }
    };
    // The USt-IdNr doesn't depend on the payment kind and is written for kind 0 too.
    setzen("UStIdNr", Text1->Value());
    if (art == 0) {
        // Clearing the letters along with the numbers makes OPZahlungsartVon return 0 when the
        // dialog is opened again.
        for (const char* f : {"OPKontoNr", "OPVorgangsNr", "OPKontoArt", "OPVorgangsArt", "OPZahlungsArt"})
            setzen(f, QString());
    } else {
        const OPZahlungsart& a = OPZahlungsarten()[size_t(art)];
        setzen("OPKontoNr", konto);
        setzen("OPVorgangsNr", vorgang);
        setzen("OPKontoArt", buchstabe(a.kontoArt));
        setzen("OPVorgangsArt", buchstabe(a.vorgangsArt));
        setzen("OPZahlungsArt", buchstabe(a.zahlungsArt));
    }
    return true;
}

void OPEGFenster::dateiWaehlen() {
    if (!OPDateidialogErzeugen) return;
    std::unique_ptr<corvexa::OpenSaveDLG> dlg = OPDateidialogErzeugen();
    if (!dlg) return;
    dlg->setDialogTitle(QStringLiteral("Morbek-Datenbank wählen für die OP-Angaben"));
    // A null character separates the filter's description from its pattern.
    dlg->setFilter(QStringLiteral("Morbek-Datenbank (MRBK*.MDB)") + QChar(0) + QStringLiteral("MRBK*.MDB"));
    // The old fixed folder of the other product has no meaning here.
    const QFileInfo datei(OPDatenbankPfad);
    // Starts in the folder of the current database, or in the data folder when none is set.
    dlg->setInitDir(OPDatenbankPfad.isEmpty() ? AktiverMandant().Datenverzeichnis : datei.absolutePath());
    dlg->setFileName(!OPDatenbankPfad.isEmpty() && datei.isFile() ? OPDatenbankPfad : QString());
    dlg->setOwner(this);
    try {
        dlg->Show();
    } catch (const vb::Fehler&) {
    }
    // An empty path covers a cancelled dialog as well as one that failed to show; the current
    // database then stays in use.
    const QString pfad = dlg->ReturnPath();
    if (pfad.isEmpty()) return;
    OPDatenbankPfad = pfad;
    OPListenLaden();
    // OPListenLaden handles its own errors, so the path is stored even when the lists stayed
    // empty. Form_Load reads it back the next time, unless the direct link is active.
    EinstellungSchreiben(MorbekEinstellung, pfad);
}

// OK and Abbruch close the dialog and return at once. The two buttons for the database leave it
// open and give the focus back to the widget that had it when the handler started.
void OPEGFenster::Command1_Click(int Index) {
    QWidget* fokus = QApplication::focusWidget();
    switch (Index) {
        case 0: reject(); return;
        case 1:
            if (!Flag) return;
            if (uebernehmen()) accept();
            return;
        case 2: dateiWaehlen(); break;
        case 3:
            // An empty path makes OPListenLaden empty both lists and show "<noch nicht
            // festgelegt>"; storing the empty text keeps it that way for the next opening.
            OPDatenbankPfad.clear();
            OPListenLaden();
            EinstellungSchreiben(MorbekEinstellung, QString());
            break;
        default: return;
    }
    if (fokus) fokus->setFocus();
}

void OPEGFenster::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyReturn) {
        // Return moves on like Tab, and the key code is replaced by what TabulatorSenden returns.
        KeyCode = TabulatorSenden();
    } else if (KeyCode == ui::vbKeyF1) {
        // Zero marks the key as used, so that F1 has no further effect.
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
    }
}

void OPEGFenster::Form_Unload(bool& cancel) {
    (void)cancel;
    datenbankSchliessen();
    FensterpositionVerwalten(this, true);
}

// Runs the whole dialog and returns only after it has closed. The -1 is Visual Basic's True; Daten
// treats every value other than 0 as editable.
void OPAngabenZeigen(const dao::Recordset& journal, const QFont& schrift, bool eingabe, QWidget* parent) {
    OPEGFenster fenster(parent);
    fenster.Daten(journal, schrift, eingabe ? -1 : 0);
    fenster.ZeigenModal();
}
