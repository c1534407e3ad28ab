/*
 * Builds and runs the dialog that reads a bank statement file into a table of booking rows, lets
 * the user edit them and hands them on for posting. The constructor creates the widgets and their
 * connections, Form_Load restores the stored settings and does a first reading, and Form_Activate
 * finishes the layout once the window is shown. KontoauszugEinlesen is the centre: it copies the
 * controls into Zustand, lets a replaceable service fill Zustand.Importtabelle and binds the
 * result to TDBGrid1. Until Zustand.Aktiviert is set, the change handlers for format, file,
 * account and options do little or nothing, so restoring the settings starts no extra readings.
 * Form_Unload asks about edited rows and writes the settings back.
 */
#include "import/ImportKontoauszug.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "dialogs/Corvexa.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/Tabellendesigner.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Liste.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/Belegnummernkreise.h"
#include "posting/KontenSql.h"

namespace {

const QChar CR(13);

// Plain UTF-8 literals: the settings key, the check box text and its tooltip. They go through s()
// before Qt sees them.
struct Optionstext {
    const char *schluessel, *caption, *tipp;
};
const std::array<Optionstext, 6> Optionstexte{{
    {"KontoauszugImportLöschen", "Nach erfolgtem Import Datei löschen", "Importdatei nach Import löschen"},
    {"KontoauszugBelegAktualisieren", "Belegkreislauf aktualisieren",
     "Beleg-Nr nach Buchen in den Kreislauf zurückschreiben"},
    {"KontoauszugValutaDatum", "Valuta-Datum verwenden",
     "Valuta- bzw. Wertstellungsdatum anstelle des Buchungsdatums einsetzen, Importdatei wird dadurch neu eingelesen"},
    {"KontoauszugDatumEditierbar", "Datum änderbar", "Einstellung, ob die Datumsspalte änderbar ist"},
    {"KontoauszugSofortprüfung", "Sofortprüfung der Buchungen",
     "Alle Buchungen sofort und ständig prüfen auf korrektes Datum und vorhandene Konten"},
    {"KontoauszugDatumSortierung", "Nach Datum sortieren", "Importdaten nach Datum sortieren"},
}};

// The captions and settings keys contain umlauts, so they must be decoded as UTF-8; read as
// Latin-1, a key such as the one ending in "Löschen" would name a different setting.
QString s(const char* t) { return QString::fromUtf8(t); }

// The bank account is remembered per statement format: format 2 uses the key
// KontoauszugImportKonto2.
QString kontoSchluessel(int16_t format) { return QStringLiteral("KontoauszugImportKonto") + QString::number(format); }

// A step whose failure is passed over, as the window's handlers are.
template <class F>
void schritt(F&& f) {
    // An exception ends just the lambda it occurs in: its remaining statements are skipped and the
    // caller goes on with the next step. Statements that depend on each other therefore belong in
    // one step. Something thrown that does not derive from std::exception still passes through.
    try {
        f();
    } catch (const std::exception&) {
    }
}

}  // namespace

// A replaceable factory. Importlaufwerk_Click accepts both an empty function and a null result and
// then leaves the folder as it is.
std::function<std::unique_ptr<corvexa::mBrowseDialog>()> ImportKontoauszug::OrdnerdialogErzeugen = [] {
    return corvexa::Erzeugen<corvexa::mBrowseDialog>(QStringLiteral("mBrowseDialog"));
};

// Creates the widgets only; settings, database and statement file are first touched in Form_Load.
// HelpContextID is the topic that F1 opens in Form_KeyDown.
ImportKontoauszug::ImportKontoauszug(QWidget* parent) : ui::Dialogfenster(QStringLiteral("ImportKontoauszug"), parent) {
    setWindowTitle(QStringLiteral("Kontoauszug importieren"));
    KeyPreview = true;
    HelpContextID = 146;
    aufbauen();
}

// Takes down the links that would outlive the members. The child widgets are deleted later by the
// base class, when Zustand is already gone: a focus change during that time would run the lambda
// on a half-destroyed window, and TDBGrid1 would still point at Zustand.Importtabelle.
ImportKontoauszug::~ImportKontoauszug() {
    disconnect(m_fokus);
    TDBGrid1->setArray(nullptr);
    TDBGrid2->setArray(nullptr);
    TDBList1->setArray(nullptr);
}

// Creates the controls first and connects them afterwards, so that no handler meets a pointer that
// is still unset. The widgets get a parent or enter a layout, which makes Qt their owner; the
// member pointers only refer to them.
void ImportKontoauszug::aufbauen() {
    C1Tab1 = new ui::Register(this);
    C1Tab1->setObjectName(QStringLiteral("C1Tab1"));
    auto* seite0 = new QWidget;
    auto* seite1 = new QWidget;
    C1Tab1->TabHinzufuegen(seite0, QStringLiteral("Allgemeine Import-Einstellungen"));
    C1Tab1->TabHinzufuegen(seite1, QStringLiteral("Weitere Optionen"));

    // Page 0: folder, file, format, bank account, start number.
    auto* links = new QGridLayout(seite0);
    Importlaufwerk = new QPushButton(seite0);
    Importlaufwerk->setObjectName(QStringLiteral("Importlaufwerk"));
    // A button, not a bare caption: the folder is chosen by clicking it.
    Importlaufwerk->setToolTip(QStringLiteral("Importlaufwerk/Verzeichnis, Auswahl per Mausklick"));
    Importlaufwerk->setStyleSheet(QStringLiteral("text-align: left"));
    File1 = new ui::Dateiliste(seite0);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setToolTip(QStringLiteral("Auswahl der Importdatei"));
    Importformat = new QComboBox(seite0);
    Importformat->setObjectName(QStringLiteral("Importformat"));
    Importformat->setToolTip(QStringLiteral("Auswahl Importformat"));
    Finanzkonto = new ui::TDBCombo(seite0);
    Finanzkonto->setObjectName(QStringLiteral("Finanzkonto"));
    Finanzkonto->setToolTip(QStringLiteral("zu buchendes Bankkkonto auswählen"));
    StartbelegNr = new QLineEdit(seite0);
    StartbelegNr->setObjectName(QStringLiteral("StartbelegNr"));
    StartbelegNr->setToolTip(QStringLiteral("Start-Belegnummer eingeben, die für das Hochzählen benutzt werden soll"));
    StapelNr = new QLineEdit(seite0);
    StapelNr->setObjectName(QStringLiteral("StapelNr"));
    StapelNr->setToolTip(QStringLiteral("Nr des Buchungsstapels"));
    auto* stapelText = new QLabel(QStringLiteral("Stapel-Nr"), seite0);
    stapelText->setObjectName(QStringLiteral("StapelNrText"));
    links->addWidget(new QLabel(QStringLiteral("Importverzeichnis"), seite0), 0, 0);
    ImportlaufwerkWaehlen = new QPushButton(QStringLiteral("…"), seite0);
    ImportlaufwerkWaehlen->setObjectName(QStringLiteral("ImportlaufwerkWaehlen"));
    ImportlaufwerkWaehlen->setToolTip(QStringLiteral("Importverzeichnis auswählen"));
    auto* ordnerzeile = new QHBoxLayout;
    ordnerzeile->setContentsMargins(0, 0, 0, 0);
    ordnerzeile->addWidget(Importlaufwerk, 1);
    ordnerzeile->addWidget(ImportlaufwerkWaehlen);
    links->addLayout(ordnerzeile, 0, 1, 1, 3);
    links->addWidget(File1, 1, 0, 4, 2);
    links->addWidget(new QLabel(QStringLiteral("Importformat"), seite0), 1, 2);
    links->addWidget(Importformat, 1, 3);
    links->addWidget(new QLabel(QStringLiteral("Bankkonto"), seite0), 2, 2);
    links->addWidget(Finanzkonto, 2, 3);
    links->addWidget(new QLabel(QStringLiteral("Start-Beleg-Nr"), seite0), 3, 2);
    links->addWidget(StartbelegNr, 3, 3);
    links->addWidget(stapelText, 4, 2);
    links->addWidget(StapelNr, 4, 3);
    links->setColumnStretch(1, 1);
    links->setColumnStretch(3, 1);
    // The label has no member of its own. Hanging it on StapelNr lets Form_Load show or hide the
    // field and its caption together.
    StapelNr->setProperty("beschriftung", QVariant::fromValue<QObject*>(stapelText));

    // Page 1: the options and the error colour.
    auto* rechts = new QGridLayout(seite1);
    // Fills three rows by two columns from top to bottom: option 4 lands in row 4 % 3 = 1, column
    // 4 / 3 = 1. The lambda captures i by value, so the box goes on reporting its own index after
    // the loop has ended.
    for (int i = 0; i < 6; ++i) {
        auto* k = new ui::Kontrollkaestchen(s(Optionstexte[size_t(i)].caption), seite1);
        k->setObjectName(QStringLiteral("Mh3dCheck1_%1").arg(i));
        k->setToolTip(s(Optionstexte[size_t(i)].tipp));
        k->Click = [this, i] { Mh3dCheck1_Click(i); };
        Mh3dCheck1[size_t(i)] = k;
        rechts->addWidget(k, i % 3, i / 3);
        k->installEventFilter(this);
    }
    Fehlerfarbe = new QPushButton(QStringLiteral("Fehlerfarbe"), seite1);
    Fehlerfarbe->setObjectName(QStringLiteral("Fehlerfarbe"));
    Fehlerfarbe->setFlat(true);
    rechts->addWidget(Fehlerfarbe, 3, 0);

    // The booking table, the search words and the single-word list.
    TDBGrid1 = new ui::TDBGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->Layoutschalter = 0;
    TDBGrid2 = new ui::TDBGrid(this);
    TDBGrid2->setObjectName(QStringLiteral("TDBGrid2"));
    TDBGrid2->Layoutschalter = 0;
    TDBList1 = new ui::TDBList(this);
    TDBList1->setObjectName(QStringLiteral("TDBList1"));
    TDBList1->setVisible(false);
    for (int i = 0; i < 2; ++i) {
        TDBDropDown[size_t(i)] = new ui::TDBDropDown(this);
        TDBDropDown[size_t(i)]->setObjectName(QStringLiteral("TDBDropDown%1").arg(i + 1));
    }
    Data1 = new ui::Datensteuerung(this);
    Data2 = new ui::Datensteuerung(this);
    Data3 = new ui::Datensteuerung(this);
    Lesebericht = new QLabel(this);
    Lesebericht->setObjectName(QStringLiteral("Lesebericht"));

    const char* knopfTexte[4][2] = {{"Abbruch", "Dialog schließen"},
                                    {"Import durchführen", "Import durchführen"},
                                    {"Auszug neu lesen", "Importdatei neu einlesen"},
                                    {"Zu Suchliste hinzufügen", "Aus aktueller Buchungszeile Suchwörter hinzufügen"}};
    auto* knoepfe = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(s(knopfTexte[i][0]));
        k->setToolTip(s(knopfTexte[i][1]));
        // Push buttons in a Qt dialog otherwise react to Enter as automatic defaults; here
        // eventFilter uses Enter to move the focus on.
        k->setAutoDefault(false);
        k->Click = [this, i] { Command1_Click(i); };
        k->installEventFilter(this);
        Command1[size_t(i)] = k;
        knoepfe->addWidget(k);
    }
    knoepfe->addStretch();

    auto* woerter = new QHBoxLayout;
    woerter->addWidget(TDBGrid2, 3);
    woerter->addWidget(TDBList1, 1);
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(C1Tab1);
    aussen->addWidget(TDBGrid1, 3);
    aussen->addWidget(Lesebericht);
    aussen->addLayout(woerter, 1);
    aussen->addLayout(knoepfe);

    // Also fires while Form_Load fills the list. Importformat_Click then stops after setting the
    // pattern, because the window is not yet activated.
    connect(Importformat, &QComboBox::currentIndexChanged, this, [this](int) { Importformat_Click(); });
    File1->Click = [this] { File1_Click(); };
    connect(Importlaufwerk, &QPushButton::clicked, this, [this] { Importlaufwerk_Click(); });
    connect(ImportlaufwerkWaehlen, &QPushButton::clicked, this, [this] { Importlaufwerk_Click(); });
    connect(Finanzkonto, &ui::TDBCombo::ItemChange, this, [this] { Finanzkonto_ItemChange(); });
    connect(Fehlerfarbe, &QPushButton::clicked, this, [this] { Fehlerfarbe_Click(); });
    for (QWidget* w : std::initializer_list<QWidget*>{StartbelegNr, Importformat, File1, Importlaufwerk, StapelNr})
        w->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{TDBGrid1, C1Tab1, TDBGrid2}) w->installEventFilter(this);

    // Guards the date column. The pending entry is trimmed and parsed, and text that is no date,
    // or a missing pending value, cancels the update. A valid entry is replaced by a real date
    // value, so the table receives a date and not the typed text.
    connect(TDBGrid1, &ui::TDBGrid::BeforeColUpdate, this, [this](int col, vb::Variant&, int& cancel) {
        if (col != SpalteDatum) return;
        vb::Variant* neu = TDBGrid1->AusstehenderWert();
        double d;
        if (!neu || !vb::TextAlsDatum(vb::alsText(*neu).value_or(QString()).trimmed(), d)) {
            cancel = 1;
            return;
        }
        *neu = vb::Variant::Datum(d);
    });
    // This flag makes Form_Unload ask before closing; the next reading clears it.
    connect(TDBGrid1, &ui::TDBGrid::AfterColUpdate, this, [this](int) { Zustand.TabelleGeaendert = true; });
    // A deleted table row leaves the data kept beside the table out of step, so the rows are
    // aligned again before anything else uses them.
    connect(TDBGrid1, &ui::TDBGrid::AfterDelete, this, [this] {
        Zustand.ZeilenAngleichen();
        Zustand.TabelleGeaendert = true;
    });
    // The grid asks for a style by bookmark. Bookmarks that do not resolve to a table row keep the
    // style they came with.
    connect(TDBGrid1, &ui::TDBGrid::FetchRowStyleEvent, this,
            [this](int, const ui::GridLesezeichen& lz, ui::Style& stil) {
                long z;
                if (ui::ArrayZeile(lz, z)) ZeilenstilHolen(z, stil);
            });
    connect(TDBGrid1, &ui::TDBGrid::KeyDown, this, [this](int& k, int sh) { TDBGrid1_KeyDown(k, sh); });
    connect(TDBGrid1, &ui::TDBGrid::MouseUp, this, [this](int b, int, double, double) { TDBGrid1_MouseUp(b); });
    connect(TDBGrid1, &ui::TDBGrid::RowColChange, this, [this](const ui::GridLesezeichen&, int) { TDBGrid1_RowColChange(); });
    connect(TDBGrid2, &ui::TDBGrid::KeyDown, this, [this](int& k, int sh) { TDBGrid2_KeyDown(k, sh); });
    connect(TDBGrid2, &ui::TDBGrid::RowColChange, this, [this](const ui::GridLesezeichen&, int) {
        const ui::Column* c = TDBGrid2->Columns().Item(TDBGrid2->Col());
        Hilfetext(QStringLiteral("Eingabe Suchwörter Spalte: ") + (c ? c->Caption() : QString()));
    });
    // SuchworteintragFehler gives the reason for a refusal, and an empty text means the entry is
    // accepted. Cancelling comes before the message, so the refusal is settled by the time the box
    // opens.
    connect(TDBGrid2, &ui::TDBGrid::BeforeColUpdate, this, [this](int, vb::Variant&, int& cancel) {
        const vb::Variant* neu = TDBGrid2->AusstehenderWert();
        const QString grund = neu ? SuchworteintragFehler(vb::alsText(*neu).value_or(QString())) : QString();
        if (grund.isEmpty()) return;
        cancel = 1;
        Meldung(grund, knopf::vbOKOnly | knopf::vbExclamation);
    });
    // The window marks a word when the space bar is released; the list's own
    // mark on the press would be undone by it, so the press is taken here.
    connect(TDBList1, &ui::TDBGrid::KeyDown, this, [](int& k, int) {
        if (k == ui::vbKeySpace) k = 0;
    });
    connect(TDBList1, &ui::TDBGrid::KeyUp, this, [this](int& k, int sh) { TDBList1_KeyUp(k, sh); });
    connect(TDBList1, &ui::TDBGrid::MouseUp, this, [this](int b, int, double x, double y) { TDBList1_MouseUp(b, x, y); });
    connect(TDBList1, &ui::TDBGrid::PostEvent, this, [this](int m) { TDBList1_PostEvent(m); });
    // The signal covers the whole application, so the handler compares the old and the new widget.
    // A child, such as a cell editor, counts as part of its grid: moving between cells changes
    // nothing, and only crossing the border sets the help text. The connection is kept so that the
    // destructor can cut it early.
    m_fokus = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* alt, QWidget* neu) {
        auto in = [](QWidget* w, QWidget* c) { return w && (w == c || c->isAncestorOf(w)); };
        if (in(neu, TDBGrid1) && !in(alt, TDBGrid1)) Hilfetext(QStringLiteral("Bearbeitung der Buchungsangaben"));
        if (in(neu, TDBGrid2) && !in(alt, TDBGrid2)) Hilfetext(QStringLiteral("Bearbeitung der Suchwörter"));
        if (in(neu, TDBList1) && !in(alt, TDBList1))
            Hilfetext(QStringLiteral("Suchwörter markieren, hinzufügen per <F9>"));
        // The list is hidden at first, and a focus change while it is hidden must not run its
        // closing logic.
        if (in(alt, TDBList1) && !in(neu, TDBList1) && TDBList1->isVisible()) TDBList1_LostFocus();
    });
}

// Form_Load wraps this in a step, because pictures are decoration and the window has to open
// without them. Button 2 has no picture by design of the table, and an icon that fails to load
// leaves the button with its text.
void ImportKontoauszug::knopfBilder() {
    const QString g = GridGrafikverzeichnis();
    setWindowIcon(ui::BildLaden(g + QStringLiteral("Import32.ico")));
    C1Tab1->setTabPicture(0, ui::BildLaden(g + QStringLiteral("Import16.ico")));
    C1Tab1->setTabPicture(1, ui::BildLaden(g + QStringLiteral("Optionen16.ico")));
    const char* bilder[4] = {"Abbruch16.ico", "BuchenMaske16.ico", nullptr, "Suchen16.ico"};
    for (int i = 0; i < 4; ++i) {
        QXXPButton* k = Command1[size_t(i)];
        if (bilder[i]) {
            const QIcon b = ui::BildLaden(g + s(bilder[i]));
            if (!b.isNull()) k->setPictureNormal(b);
        }
        k->setMouseIcon(ui::ZeigerLaden(g + QStringLiteral("Hand.ico")));
        k->setMousePointer(99);
    }
    Importlaufwerk->setCursor(Qt::PointingHandCursor);
}

// Restores the window in steps that may fail one by one, but their order matters. The format comes
// first because the file pattern and the settings key of the bank account depend on it; folder,
// options, account and search words must stand before the first reading. The wait cursor set here
// stays on until Form_Activate removes it.
void ImportKontoauszug::Form_Load() {
    Sanduhr(true);
    MandantZustand& m = AktiverMandant();
    schritt([&] { knopfBilder(); });
    setFont(Optionen().ProgrammSchrift);
    // 2: the formats; the index runs the click, which before the activation
    // only sets the pattern.
    schritt([&] {
        for (const Kontoauszugformat& f : Kontoauszugformate) Importformat->addItem(s(f.text));
        // The stored text is turned into a number and rounded. An index outside the list, for
        // instance 40 or -1, selects nothing instead of failing.
        const double v = vb::Val(vb::Variant(EinstellungLesen(QStringLiteral("KontoauszugImportformat"), vb::Variant("0"))));
        const int index = int(std::lround(v));
        Importformat->setCurrentIndex(index >= 0 && index < Importformat->count() ? index : -1);
        if (Importformat->currentIndex() == 0) Importformat_Click();  // no change signal for the first entry
    });
    // 3 to 5: the folder and the file list.
    schritt([&] {
        Zustand.Importverzeichnis =
            EinstellungLesen(QStringLiteral("KontoauszugImportverzeichnis"), vb::Variant(m.Datenverzeichnis), false, true);
        // An empty stored folder falls back to the client's data folder, the same one used as the
        // default for a missing setting.
        if (Zustand.Importverzeichnis.isEmpty()) Zustand.Importverzeichnis = m.Datenverzeichnis;
        Zustand.Importverzeichnis = PfadMitBackslash(ui::OrdnerpfadNormal(Zustand.Importverzeichnis));
        Importlaufwerk->setText(Zustand.Importverzeichnis);
        // The batch number matters with a direct connection only, so field and label are hidden
        // otherwise.
        StapelNr->setVisible(m.Direktverbindung);
        if (auto* b = qobject_cast<QWidget*>(StapelNr->property("beschriftung").value<QObject*>()))
            b->setVisible(m.Direktverbindung);
        File1->setPattern(Zustand.Dateimuster);
        File1->setPath(Zustand.Importverzeichnis);
    });
    // 6: options and error colour.
    schritt([&] {
        for (int i = 0; i < 6; ++i) {
            // Option 4, the immediate check of the bookings, is on unless a setting says
            // otherwise; the other five start switched off.
            const QString vorgabe = i == 4 ? QStringLiteral("1") : QStringLiteral("0");
            const bool an = vb::Val(vb::Variant(EinstellungLesen(s(Optionstexte[size_t(i)].schluessel), vb::Variant(vorgabe)))) != 0;
            // Stored before the box is set. Should setValue run the click handler, that handler
            // copies the same value and returns, since the window is not yet activated.
            Zustand.Optionen[size_t(i)] = an;
            Mh3dCheck1[size_t(i)]->setValue(an ? 1 : 0);
        }
        Zustand.Fehlerfarbe = int32_t(vb::Val(
            vb::Variant(EinstellungLesen(QStringLiteral("KontoauszugFehlerfarbeVordergrund"), vb::Variant("255")))));
        fehlerfarbeZeigen();
    });
    // 7: the bank account.
    schritt([&] {
        // An account without a name has a null Bezeichnung, and adding null with + would make the
        // whole display text null. IIF turns it into an empty text, so account 1200 without a name
        // shows as "1200 " instead of an empty line.
        const QString sql = QStringLiteral(
                                "SELECT Konten.*, (KontoNr + ' ' + IIF(ISNULL(Bezeichnung), '', Bezeichnung)) AS "
                                "KontoNrBezeichnung FROM Konten ");
        KontoCombo.theCombo(Finanzkonto, Data1, sql, QStringLiteral("KontoNr"), QStringLiteral("ASC"),
                            QStringLiteral("KontenSuchliste") + QStringLiteral("Import"), 1, QStringLiteral("KontoNr"),
                            QStringLiteral("KontoNrBezeichnung"), Finanzkonto->toolTip(),
                            QStringLiteral("KontoNrBezeichnung"), Kontengruppenfilter(0), false, true,
                            ui::Systemfarbe(5), 65535, {}, m.Direktverbindung);
    });
    schritt([&] {
        // Zustand.Format must already be set, as it is part of the key. An ItemChange caused by
        // setBoundText is ignored before activation, so restoring the account does not write it
        // back.
        Zustand.Bankkonto = EinstellungLesen(kontoSchluessel(Zustand.Format));
        Finanzkonto->setBoundText(Zustand.Bankkonto);
    });
    // 8: the start voucher number.
    schritt([&] {
        BelegkreislaufVerwalten(false);
        // The entry may not be longer than the Journal field that will receive it. A size of 0 is
        // not taken as a limit.
        const int laenge = int(BuchungsDatenbank().TableDefs(QStringLiteral("Journal")).Fields(QStringLiteral("Belegnummer")).Size());
        if (laenge > 0) StartbelegNr->setMaxLength(laenge);
        // A number is proposed only if the client counts vouchers up and a number range is
        // selected; a negative index means there is none.
        if (m.Beleghoch && m.AktuellerBelegkreislauf >= 0) StartbelegNr->setText(BelegnummerVorschlagen(m.AktuellerBelegkreislauf));
        Zustand.StartbelegNr = StartbelegNr->text();
    });
    // 9, 10: the drop-downs, the search words.
    schritt([&] { dropDownsEinrichten(); });
    schritt([&] {
        // The counterpart of SuchwortlisteText in einstellungenSchreiben, which turns the list
        // back into the stored text.
        SuchwortlisteAusText(EinstellungLesen(QStringLiteral("KontoauszugWortliste"), vb::Variant(), true, true),
                             Zustand.Suchwortliste);
    });
    schritt([&] { suchwortgridEinrichten(); });
    // 11: the first reading.
    schritt([&] { KontoauszugEinlesen(); });
    // 12
    schritt([&] {
        SchriftAnpassen(this);
        FensterpositionVerwalten(this, false, false, 90);
    });
    // Buttons 1 and 3 depend on services that can be absent, and without them they stay grey.
    // Button 0 closes and button 2 reads again, and both work without that test.
    Command1[1]->setEnabled(bool(KontoauszugdiensteAktuell().Buchen));
    Command1[3]->setEnabled(bool(KontoauszugdiensteAktuell().EinzelwoerterAnzeigen));
    m_geladen = true;
}

// Qt sends this on every show; Form_Activate makes sure that its work is done once.
void ImportKontoauszug::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    Form_Activate();
}

// Finishes what needs a visible window: column widths and group sizes are derived from the real
// grid width, which is not settled during Form_Load.
void ImportKontoauszug::Form_Activate() {
    if (Zustand.Aktiviert) return;
    // Set before processEvents, because events handled there could show the window again and enter
    // this method a second time. From here on the change handlers do their full work.
    Zustand.Aktiviert = true;
    QApplication::processEvents();
    schritt([&] { suchwortbreitenSetzen(); });
    schritt([&] { SpaltenLayoutSetzen(); });
    Importformat->setFocus();
    Sanduhr(false);
}

// Writes the same keys that Form_Load reads. With no format selected the index -1 is stored, and
// the next start then selects none either.
void ImportKontoauszug::einstellungenSchreiben() {
    EinstellungSchreiben(QStringLiteral("KontoauszugImportformat"), QString::number(Importformat->currentIndex()));
    EinstellungSchreiben(QStringLiteral("KontoauszugImportverzeichnis"), Zustand.Importverzeichnis);
    EinstellungSchreiben(kontoSchluessel(Zustand.Format), Finanzkonto->BoundText());
    for (int i = 0; i < 6; ++i)
        EinstellungSchreiben(s(Optionstexte[size_t(i)].schluessel),
                             Mh3dCheck1[size_t(i)]->Value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    EinstellungSchreiben(QStringLiteral("KontoauszugFehlerfarbeVordergrund"), QString::number(Zustand.Fehlerfarbe));
    // Finishes an edit still open in the search word grid, so that the last typed word is part of
    // the text stored below.
    TDBGrid2->Update();
    EinstellungSchreiben(QStringLiteral("KontoauszugWortliste"), SuchwortlisteText(Zustand.Suchwortliste), true);
}

// Any answer other than Yes keeps the window open and changes nothing else, so the next attempt to
// close asks again. Without edited rows there is no question.
void ImportKontoauszug::Form_Unload(bool& cancel) {
    if (m_entladen) return;
    if (Zustand.TabelleGeaendert &&
        Meldung(QStringLiteral("Es wurden Änderungen in der Buchungstabelle vorgenommen.") + CR +
                    QStringLiteral("Möchten Sie trotzdem abbrechen?"),
                knopf::vbYesNo | knopf::vbQuestion, windowTitle()) != knopf::vbYes) {
        cancel = true;
        return;
    }
    // Set before saving: a second call during or after closing returns at the top and neither asks
    // nor stores again.
    m_entladen = true;
    schritt([&] { FensterpositionVerwalten(this, true); });
    schritt([&] { einstellungenSchreiben(); });
    Hilfetext(QString());
}

void ImportKontoauszug::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        // Zero tells the caller that the key has been dealt with.
        KeyCode = 0;
    }
}

void ImportKontoauszug::keyPressEvent(QKeyEvent* e) {
    // Esc in a control that is neither a grid nor a list closes the window;
    // the grids and the single-word list handle their own.
    if (e->key() == Qt::Key_Escape) {
        QWidget* f = focusWidget();
        for (QWidget* g : std::initializer_list<QWidget*>{TDBGrid1, TDBGrid2, TDBList1, TDBDropDown[0], TDBDropDown[1]})
            if (f && (f == g || g->isAncestorOf(f))) {
                // Accepted without closing. Passed on to the base class, Esc would end the dialog
                // although the user only meant to leave a cell or a list.
                e->accept();
                return;
            }
        e->accept();
        Command1_Click(0);
        return;
    }
    ui::Dialogfenster::keyPressEvent(e);
}

// Serves three purposes: it keeps the check boxes in proportion, fills the help line on focus, and
// gives Esc and Enter their meaning in the simple controls. Returning true swallows the event;
// everything else goes on to the base class.
bool ImportKontoauszug::eventFilter(QObject* obj, QEvent* e) {
    // The box takes half the height of its control, so a height of 40 gives a box of 20.
    if (e->type() == QEvent::Resize)
        for (ui::Kontrollkaestchen* k : Mh3dCheck1)
            if (obj == k) k->setKaestchenGroesse(k->height() / 2);
    // The three parts are watched for their size only.
    if (obj == TDBGrid1 || obj == C1Tab1 || obj == TDBGrid2) {
        // Translates the watched widget into the part number that C1Elastic1_ResizeChildren
        // expects: 0 for the booking grid, 1 for the register, 2 for the search word grid.
        if (e->type() == QEvent::Resize) C1Elastic1_ResizeChildren(obj == TDBGrid1 ? 0 : obj == C1Tab1 ? 1 : 2);
        return ui::Dialogfenster::eventFilter(obj, e);
    }
    if (e->type() == QEvent::FocusIn) {
        // Runs before the button loop below, so for a command button the caption replaces the
        // tooltip as the final help text.
        if (auto* w = qobject_cast<QWidget*>(obj); w && !w->toolTip().isEmpty()) Hilfetext(w->toolTip());
        if (obj == StartbelegNr) StartbelegNr_GotFocus();
        for (int i = 0; i < 4; ++i)
            if (obj == Command1[size_t(i)]) Command1_GotFocus(i);
    } else if (e->type() == QEvent::FocusOut && obj == StartbelegNr) {
        StartbelegNr_LostFocus();
    } else if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Swallowed after the click, otherwise the same key press would reach the dialog and start
        // closing a second time. The file list is left out here and for Enter, so it receives both
        // keys itself.
        if (ke->key() == Qt::Key_Escape && obj != File1) {
            Command1_Click(0);
            return true;
        }
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && obj != File1) {
            ui::FokusWeiter(static_cast<QWidget*>(obj));
            return true;
        }
    }
    return ui::Dialogfenster::eventFilter(obj, e);
}

// The index is the button's position in Command1. The services are tested again although the
// buttons are greyed without them, because this method can also be called directly.
void ImportKontoauszug::Command1_Click(int Index) {
    Kontoauszugdienste& d = KontoauszugdiensteAktuell();
    switch (Index) {
    case 0: reject(); break;
    case 1:
        if (d.Buchen) d.Buchen(*this);
        break;
    case 2:
        // Closes an open edit first, so that a search word just typed already counts for the new
        // reading.
        TDBGrid2->Update();
        KontoauszugEinlesen();
        break;
    case 3:
        if (d.EinzelwoerterAnzeigen) d.EinzelwoerterAnzeigen(*this, true);
        break;
    }
}

void ImportKontoauszug::Command1_GotFocus(int Index) { Hilfetext(Command1[size_t(Index)]->Caption()); }

// Replaces the whole table from the selected file. The service receives nothing but this window,
// so the state of the controls is copied into Zustand first. Marking, binding, numbering and
// layout then follow in that order, since they work on the finished rows. Without a reading
// service the table stays empty and the remaining steps still run.
void ImportKontoauszug::KontoauszugEinlesen() {
    TDBGrid1->Update();
    Kontoauszugdienste& d = KontoauszugdiensteAktuell();
    Zustand.Datei = File1->FileName();
    // With nothing selected the index is -1, which becomes format 0.
    Zustand.Format = int16_t(std::max(0, Importformat->currentIndex()));
    for (int i = 0; i < 6; ++i) Zustand.Optionen[size_t(i)] = Mh3dCheck1[size_t(i)]->Value() == 1;
    Zustand.Bankkonto = Finanzkonto->BoundText();
    Zustand.StartbelegNr = StartbelegNr->text();
    // Emptied before the call, so that rows of the previous file cannot remain if the service is
    // absent or stops early.
    Zustand.TabelleLeeren();
    if (d.KontoauszugEinlesen) {
        try {
            d.KontoauszugEinlesen(*this);
        } catch (const vb::Fehler& e) {
            // Rows read before the error are dropped, so half a statement is never offered for
            // posting. The reason is entered after the clearing and reaches the user through
            // berichtZeigen. Other kinds of exceptions are not caught here.
            Zustand.TabelleLeeren();
            Zustand.Bericht.vorzeitig = true;
            Zustand.Bericht.endgrund = e.Beschreibung();
        }
    }
    // Brings the data beside the table to the number of rows just read, before marking and
    // numbering use it.
    Zustand.ZeilenAngleichen();
    Zustand.Zeilenanzahl = std::max<long>(0, Zustand.Importtabelle.Count(1));
    if (d.ImportierteMarkieren) d.ImportierteMarkieren(*this);
    TabelleBinden();
    BelegNummernVergeben();
    SpaltenLayoutSetzen();
    // Freshly read rows are not user edits, so closing straight after a reading asks no question.
    Zustand.TabelleGeaendert = false;
    berichtZeigen();
}

void ImportKontoauszug::berichtZeigen() { Lesebericht->setText(Zustand.Bericht.Zeile()); }

// Connects the table to the grid and sets captions, formats and locks again. This is repeated
// after each reading because the statement columns differ between formats, and rebuilt columns
// lose their settings.
void ImportKontoauszug::TabelleBinden() {
    TDBGrid1->setFetchRowStyle(Zustand.Optionen[4]);
    TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    // Another layout brings other statement columns: the grid's are built anew.
    if (TDBGrid1->Columns().Count() != Zustand.Importtabelle.Count(2)) {
        // The old array is detached before the columns are cleared, so the grid does not hold a
        // source that no longer fits its columns.
        TDBGrid1->setArray(nullptr);
        TDBGrid1->ClearFields();
    }
    TDBGrid1->setArray(&Zustand.Importtabelle);
    // Builds the columns from the table if their number still differs after binding.
    if (TDBGrid1->Columns().Count() != Zustand.Importtabelle.Count(2)) TDBGrid1->SpaltenAusQuelle();
    // Titles of the leading booking columns, by position. ErsteAuszugsspalte must not exceed 7, or
    // the loop below would read past the end.
    const char* titel[7] = {"Datum", "BelegNr", "GegKto", "UStKto", "Text", "Soll", "Haben"};
    const QColor blau(0, 0, 255);
    const MandantZustand& m = AktiverMandant();
    ui::GridColumns& c = TDBGrid1->Columns();
    for (int i = 0; i < c.Count(); ++i) {
        ui::Column& sp = c(i);
        if (i < ErsteAuszugsspalte) {
            sp.setCaption(s(titel[i]));
        } else {
            // Statement columns count from zero behind the booking columns: the first has k = 0.
            // If fewer names than columns were read, the rest keep the caption they have.
            const qsizetype k = i - ErsteAuszugsspalte;
            if (k < Zustand.Auszugsspalten.size()) sp.setCaption(Zustand.Auszugsspalten[k]);
            if (Zustand.Betragsspalten.count(i)) {
                sp.setAlignment(ui::dbgRight);
                sp.setNumberFormat(m.Zahlenformate[0]);
            }
        }
    }
    if (ui::Column* datum = c.Item(SpalteDatum)) {
        // Follows option 3. The click on that option sets the same lock directly, without binding
        // again.
        datum->setLocked(!Zustand.Optionen[3]);
        datum->setForeColor(blau);
    }
    for (int b : {int(SpalteSoll), int(SpalteHaben)})
        if (ui::Column* sp = c.Item(b)) {
            // Debit and credit come from the statement and stay locked whatever the options say.
            sp->setLocked(true);
            sp->setAlignment(ui::dbgRight);
            sp->setNumberFormat(m.Zahlenformate[2]);
            sp->setForeColor(blau);
        }
    // Limits typing to the size of the Journal fields, so text and voucher number will fit when
    // posted. If the database cannot be asked, the limits are left out and the binding goes on.
    schritt([&] {
        const dao::TableDef journal = BuchungsDatenbank().TableDefs(QStringLiteral("Journal"));
        if (ui::Column* text = c.Item(SpalteText)) text->setDataWidth(int(journal.Fields(QStringLiteral("Buchungstext")).Size()));
        if (ui::Column* nr = c.Item(SpalteBelegNr)) nr->setDataWidth(int(journal.Fields(QStringLiteral("Belegnummer")).Size()));
    });
    // Drop-down 0 belongs to the contra account and 1 to the tax account. They are attached at
    // each binding, since the columns may have been rebuilt.
    for (int k = 0; k < 2; ++k)
        if (c.Item(k == 0 ? SpalteGegKto : SpalteUStKto))
            TDBDropDown[size_t(k)]->Anhaengen(TDBGrid1, k == 0 ? SpalteGegKto : SpalteUStKto);
    spaltengruppenSetzen();
    TDBGrid1->Refresh();
}

// Follows a size change of one part with the font, the drop-down widths and a fixed set of check
// boxes. The font is set only if it differs, which avoids needless layout work during resizing.
void ImportKontoauszug::C1Elastic1_ResizeChildren(int Index) {
    const QFont schrift = font();
    // A check box's box at half its height, as the parts grow.
    const auto kaestchen = [this](std::initializer_list<int> nummern) {
        for (int i : nummern)
            if (ui::Kontrollkaestchen* k = Mh3dCheck1[size_t(i)]) k->setKaestchenGroesse(k->height() / 2);
    };
    switch (Index) {
    case 0:
        if (TDBGrid1->font() != schrift) TDBGrid1->setFont(schrift);
        for (clsTDBDropDown& d : KontoDropDowns) d.theComboResize(schrift, float(ui::PixelZuTwipsX(TDBGrid1->width())));
        kaestchen({1});
        break;
    case 1:
        KontoCombo.theComboResize(schrift, float(ui::PixelZuTwipsX(C1Tab1->width())));
        kaestchen({0, 4, 5});
        break;
    case 2:
        if (TDBGrid2->font() != schrift) TDBGrid2->setFont(schrift);
        kaestchen({2, 3});
        break;
    default: break;
    }
}

// Divides the same columns between two groups by hiding the statement columns in the first and the
// booking columns in the second. It can be called repeatedly: missing groups are added up to two,
// and earlier hiding is cleared first.
void ImportKontoauszug::spaltengruppenSetzen() {
    // Two column groups: the booking columns that are posted stay in view
    // while the statement's own columns beside them scroll.
    ui::GridSplits& gruppen = TDBGrid1->Splits();
    while (gruppen.Count() < 2) gruppen.Add(gruppen.Count());
    ui::Split& buchung = gruppen(0);
    ui::Split& auszug = gruppen(1);
    buchung.Caption = QStringLiteral("Buchungsangaben für Taldrin");
    auszug.Caption = QStringLiteral("Kontoauszug-Angaben");
    buchung.Ausgeblendet.clear();
    auszug.Ausgeblendet.clear();
    // The booking group as wide as its columns, the statement group the rest.
    double links = 0;
    for (int i = 0; i < TDBGrid1->Columns().Count(); ++i) {
        (i < ErsteAuszugsspalte ? auszug : buchung).setColumnVisible(i, false);
        if (i < ErsteAuszugsspalte && TDBGrid1->Columns(i).Visible()) links += TDBGrid1->Columns(i).Width();
    }
    const double ganz = TDBGrid1->Breite();
    // Before the grid has a width there is nothing to measure, so the groups share the space 3 to
    // 2.
    if (links <= 0 || ganz <= 0) {
        buchung.Size = 3;
        auszug.Size = 2;
    } else {
        // The booking group gets its columns plus 24 pixels, but at most 80 percent. If those
        // pixels are 360 twips, columns of 6000 in a grid of 10000 give 6360 and 3640. Columns of
        // 9000 would need 9360 and are cut to 8000, leaving 2000 for the statement.
        buchung.Size = std::min(links + ui::PixelZuTwipsX(24), 0.8 * ganz);
        auszug.Size = std::max(ganz - buchung.Size, 0.2 * ganz);
    }
    gruppen.Anwenden();
}

// Takes the start number from the field at the time of the call, so the service sees the latest
// entry. Without the service the numbers stay as they are.
void ImportKontoauszug::BelegNummernVergeben() {
    Zustand.StartbelegNr = StartbelegNr->text();
    if (auto& h = KontoauszugdiensteAktuell().BelegNummernVergeben) h(*this);
    TDBGrid1->Refresh();
}

// The service may change the widths or visibility of columns, so the group sizes are worked out
// after it has run.
void ImportKontoauszug::SpaltenLayoutSetzen() {
    TDBGrid1->setFetchRowStyle(Zustand.Optionen[4]);
    if (auto& h = KontoauszugdiensteAktuell().SpaltenLayoutSetzen) h(*this);
    spaltengruppenSetzen();
}

// Switches the file pattern and, once the window is active, the remembered bank account and the
// table. An invalid index keeps the previous pattern and format.
void ImportKontoauszug::Importformat_Click() {
    const int index = Importformat->currentIndex();
    if (index >= 0 && index < int(Kontoauszugformate.size())) {
        Zustand.Dateimuster = s(Kontoauszugformate[size_t(index)].muster);
        Zustand.Format = int16_t(index);
    }
    File1->setPattern(Zustand.Dateimuster);
    // The old selection belongs to the previous pattern and would point at an unrelated file.
    File1->setListIndex(-1);
    if (!Zustand.Aktiviert) return;
    schritt([&] {
        // Zustand.Format already holds the new format. If setBoundText reports a change,
        // Finanzkonto_ItemChange therefore stores the account under the new key and leaves the one
        // of the old format alone.
        Zustand.Bankkonto = EinstellungLesen(kontoSchluessel(Zustand.Format));
        Finanzkonto->setBoundText(Zustand.Bankkonto);
    });
    KontoauszugEinlesen();
}

void ImportKontoauszug::File1_Click() {
    if (!Zustand.Aktiviert) return;
    KontoauszugEinlesen();
}

// The folder changes only after a confirmed dialog with a path; each early return leaves folder,
// list and table untouched. The file selection is cleared because its position means nothing in
// another folder.
void ImportKontoauszug::Importlaufwerk_Click() {
    std::unique_ptr<corvexa::mBrowseDialog> dlg = OrdnerdialogErzeugen ? OrdnerdialogErzeugen() : nullptr;
    if (!dlg) return;
    dlg->setBrowseStartDir(Zustand.Importverzeichnis);
    dlg->setBrowseTitel(QStringLiteral("Bitte wählen Sie das Import-Laufwerk/-Verzeichnis aus") + QStringLiteral("\r\n") +
                            QStringLiteral("Alte Einstellung: ") + Zustand.Importverzeichnis,
                        QStringLiteral("Importlaufwerk einstellen"), this);
    if (!dlg->Show()) return;
    const QString ordner = dlg->ReturnPath();
    if (ordner.isEmpty()) return;
    Zustand.Importverzeichnis = PfadMitBackslash(ui::OrdnerpfadNormal(ordner));
    Importlaufwerk->setText(Zustand.Importverzeichnis);
    File1->setPath(Zustand.Importverzeichnis);
    File1->setListIndex(-1);
}

// Stores the account at once under the current format, so switching the format later does not lose
// the choice.
void ImportKontoauszug::Finanzkonto_ItemChange() {
    if (!Zustand.Aktiviert) return;
    Zustand.Bankkonto = Finanzkonto->BoundText();
    EinstellungSchreiben(kontoSchluessel(Zustand.Format), Zustand.Bankkonto);
    // The marks belong to the bank account the rows would be posted to.
    if (auto& h = KontoauszugdiensteAktuell().ImportierteMarkieren) {
        h(*this);
        TDBGrid1->Refresh();
        berichtZeigen();
    }
}

// Options 0 and 1 are merely noted, as they have no effect on the table shown. Options 2 and 5
// change dates or order of the rows and need a new reading, while 3 and 4 only alter the existing
// grid.
void ImportKontoauszug::Mh3dCheck1_Click(int Index) {
    Zustand.Optionen[size_t(Index)] = Mh3dCheck1[size_t(Index)]->Value() == 1;
    if (!Zustand.Aktiviert) return;
    switch (Index) {
    case 2:
    case 5: KontoauszugEinlesen(); break;
    case 3:
        if (ui::Column* c = TDBGrid1->Columns().Item(SpalteDatum)) c->setLocked(!Zustand.Optionen[3]);
        break;
    case 4:
        SpaltenLayoutSetzen();
        TDBGrid1->Refresh();
        break;
    default: break;
    }
}

// The setting holds a VB colour number, which is translated and passed to the style sheet as a Qt
// colour name.
void ImportKontoauszug::fehlerfarbeZeigen() {
    const QColor f = ui::VbFarbe(ui::FarbeUebersetzen(Zustand.Fehlerfarbe));
    Fehlerfarbe->setStyleSheet(QStringLiteral("color: %1").arg(f.name()));
}

// The colour is taken over only if the dialog is confirmed, and it is saved when the window
// closes. The grid is redrawn only with option 4 on, because the row styles are not fetched
// otherwise.
void ImportKontoauszug::Fehlerfarbe_Click() {
    std::unique_ptr<ColorViewDLG> dlg = ColorViewDLGErzeugen ? ColorViewDLGErzeugen() : nullptr;
    if (dlg) {
        dlg->Owner = this;
        dlg->ExView = true;
        dlg->Color = ui::FarbeUebersetzen(Zustand.Fehlerfarbe);
        if (dlg->Show()) {
            Zustand.Fehlerfarbe = dlg->Color;
            fehlerfarbeZeigen();
        }
    }
    Fehlerfarbe->setFocus();
    if (Zustand.Optionen[4]) {
        SpaltenLayoutSetzen();
        TDBGrid1->Refresh();
    }
}

// Remembers the text on entry as the basis for the comparison in StartbelegNr_LostFocus.
void ImportKontoauszug::StartbelegNr_GotFocus() { Zustand.StartbelegNrAlt = StartbelegNr->text(); }

void ImportKontoauszug::StartbelegNr_LostFocus() {
    // Passing through the field without a change must not number the rows again, since that could
    // replace voucher numbers edited in the table.
    if (StartbelegNr->text() == Zustand.StartbelegNrAlt) return;
    Zustand.StartbelegNrAlt = StartbelegNr->text();
    BelegNummernVergeben();
}
