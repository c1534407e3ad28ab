/*
 * Window for backing up journal bookings to a file and for restoring them, with a list of the rows
 * concerned. Daten sets the direction and must be called before the window is shown; showEvent
 * then runs Form_Load, which prepares the controls and loads the list once, and Form_Activate,
 * which turns a restore over to the backup file. After that nearly every change of a filter, the
 * sorting or the file ends in SicherungslisteLaden, which rebuilds the query and exchanges the
 * recordset. The flags Aktiviert and m_laedt keep events during start-up and loading from setting
 * off further loads.
 */
#include "maintenance/JournalSicherung.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Zeitraum.h"
#include "dialogs/Corvexa.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpalten.h"
#include "framework/GridSpaltenbreiten.h"
#include "framework/ListenSpaltenziel.h"
#include "framework/Suchbedingung.h"
#include "framework/Suchvorlagenauswahl.h"
#include "framework/clsGrid.h"
#include "maintenance/JournalsicherungLauf.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Steuerelement.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/SchrittUebergehen.h"
#include "posting/Einrichtung.h"
#include "posting/JournalSql.h"

// A replaceable global: assigning another function swaps the file dialog. dateiWaehlen accepts
// both an empty function and a null result and then does nothing.
std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> JournalDateidialogErzeugen = [] {
    return corvexa::Erzeugen<corvexa::OpenSaveDLG>(QStringLiteral("OpenSaveDLG"));
};

namespace {

const QChar CR(13);
// The key under which Form_Load reads the file path and Form_Unload stores it; under another key
// the user's last choice would not be found.
const QString Einstellung = QStringLiteral("JournalSicherungsdatei");

// A field's tag as the status line shows it: from the third character on,
// without the accelerator marks.
QString tagtext(const QObject* o) { return ui::Tag(o).mid(2).remove(u'&'); }

}  // namespace

// The controls must exist before ereignisseVerbinden, which dereferences them to attach the
// handlers.
JournalSicherung::JournalSicherung(QWidget* parent) : ui::Dialogfenster(QStringLiteral("JournalSicherung"), parent) {
    KeyPreview = true;
    steuerelementeAnlegen();
    ereignisseVerbinden();
}

// The sorter and the grid let go of the data before the connection under them closes. The cast
// picks the setDataSource overload for data controls, as a bare nullptr could fit another one. It
// also serves a window that was never shown and so never ran Form_Unload.
JournalSicherung::~JournalSicherung() {
    GridNeuSortSelekt.reset();
    vb::SchrittUebergehen([&] { TDBGrid1->setDataSource(static_cast<ui::Datensteuerung*>(nullptr)); });
    ListenverbindungSchliessen();
}

// SortFeld ends without a direction on purpose, because SicherungslisteLaden appends SortRichtung:
// the order becomes "... Journal.Belegnummer ASC, Journal.LfdNr ASC".
void JournalSicherung::Daten(bool sichern) {
    Sichern = sichern;
    Layoutname = QStringLiteral("JournalSicherung");
    Filtertabelle = QStringLiteral("Journal");
    SortFeld = QStringLiteral("Journal.Belegdatum ASC, Journal.Belegnummer ASC, Journal.LfdNr");
    SortRichtung = QStringLiteral("ASC");
}

// Lays out the window as for a backup; Form_Load changes captions, options and enabled fields when
// it is a restore.
void JournalSicherung::steuerelementeAnlegen() {
    setWindowTitle(QStringLiteral("Journal-Sicherung"));
    resize(980, 620);
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(4, 4, 4, 4);
    C1Elastic1[0] = new ui::ElastischesFeld(this);
    C1Elastic1[0]->setObjectName(QStringLiteral("C1Elastic1_0"));
    aussen->addWidget(C1Elastic1[0]);
    auto* raster = new QGridLayout(C1Elastic1[0]);
    raster->setContentsMargins(4, 4, 4, 4);

    Data1 = new ui::Datensteuerung(this);
    Data2 = new ui::Datensteuerung(this);
    // The data control's own errors go without a message.
    Data1->Error = [](int, int& antwort) { antwort = ui::vbDataErrContinue; };
    TDBGrid1 = new ui::TDBGrid(C1Elastic1[0]);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    raster->addWidget(TDBGrid1, 0, 0, 1, 6);
    raster->setRowStretch(0, 1);

    // Puts a label above a field. The first two characters of the tag are cut off, so
    // "\2V&on-Datum" becomes the label "V&on-Datum"; as the field is the label's buddy, the marked
    // letter moves the focus to it. spalte is the grid column, nr the place in m_beschriftungen.
    auto beschriftet = [&](QWidget* w, int spalte, const QString& tag, int nr) {
        ui::TagSetzen(w, tag);
        auto* l = new QLabel(tag.mid(2), C1Elastic1[0]);
        l->setBuddy(w);
        m_beschriftungen[size_t(nr)] = l;
        raster->addWidget(l, 1, spalte);
        raster->addWidget(w, 2, spalte);
    };
    const char* datumTag[] = {"\\2V&on-Datum", "\\2Bis-Datu&m"};
    // Index 0 is the start and 1 the end of the period throughout the class.
    for (int i = 0; i < 2; ++i) {
        VonBisDatum[size_t(i)] = new ui::Datumsfeld(C1Elastic1[0]);
        VonBisDatum[size_t(i)]->setObjectName(QStringLiteral("VonBisDatum_%1").arg(i));
        beschriftet(VonBisDatum[size_t(i)], i, QString::fromUtf8(datumTag[i]), i);
    }
    NrVonBis = new ui::Textfeld(C1Elastic1[0]);
    NrVonBis->setObjectName(QStringLiteral("NrVonBis"));
    NrVonBis->setToolTip(QStringLiteral("Von-Bis-Selektion"));
    beschriftet(NrVonBis, 2, QStringLiteral("\\2Von - Bis BelegNr"), 2);
    NrSuchvorlage = new ui::TDBCombo(C1Elastic1[0]);
    NrSuchvorlage->setObjectName(QStringLiteral("NrSuchvorlage"));
    NrSuchvorlage->setToolTip(QStringLiteral("Aufruf einer gespeicherten Suchanfrage"));
    // Wide enough for the text shown while no saved search is chosen.
    NrSuchvorlage->setMinimumWidth(NrSuchvorlage->fontMetrics().horizontalAdvance(KeineSuchvorlage) + 40);
    beschriftet(NrSuchvorlage, 3, QStringLiteral("\\2&Gespeicherte Suchanfrage"), 3);
    SSDBOptSet1 = new ui::Optionsgruppe(C1Elastic1[0]);
    SSDBOptSet1->setObjectName(QStringLiteral("SSDBOptSet1"));
    SSDBOptSet1->setToolTip(QStringLiteral("Sicherungsoptionen"));
    // The order of the two texts matters: ausfuehren passes on whether the value is 0, in both
    // directions. Texts put in for a restore must keep the same places.
    SSDBOptSet1->setOptionen({QStringLiteral("Sicherungsdatei neu erzeugen"), QStringLiteral("An bestehende Sicherung anfügen")});
    SSDBOptSet1->setValue(0);
    raster->addWidget(SSDBOptSet1, 1, 4, 2, 1);

    // The file controls.
    C1Elastic1[1] = new ui::ElastischesFeld(C1Elastic1[0]);
    C1Elastic1[1]->setObjectName(QStringLiteral("C1Elastic1_1"));
    C1Elastic1[1]->setCaption(QStringLiteral("Aktuell eingestellte Sicherungsdatei"));
    C1Elastic1[1]->setCaptionAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* datei = new QGridLayout(C1Elastic1[1]);
    // The larger top margin leaves one line of text free for the frame's caption.
    datei->setContentsMargins(6, C1Elastic1[1]->fontMetrics().height() + 6, 6, 6);
    Sicherungsdatei = new QLabel(C1Elastic1[1]);
    Sicherungsdatei->setObjectName(QStringLiteral("Sicherungsdatei"));
    Sicherungsdatei->setToolTip(QStringLiteral("Diese Datei wird als Sicherungdatei verwendet"));
    Sicherungsdatei->setFrameShape(QFrame::StyledPanel);
    Sicherungsdatei->setWordWrap(true);
    DateiStatus = new QLabel(C1Elastic1[1]);
    DateiStatus->setObjectName(QStringLiteral("DateiStatus"));
    DateiStatus->setToolTip(Sicherungsdatei->toolTip());
    DateiStatus->setAlignment(Qt::AlignCenter);
    DateiStatus->hide();
    datei->addWidget(Sicherungsdatei, 0, 0);
    datei->addWidget(DateiStatus, 0, 1);
    datei->setColumnStretch(0, 1);
    raster->addWidget(C1Elastic1[1], 3, 0, 1, 5);
    raster->setColumnStretch(3, 1);

    // The row number is the button's index in Command1 and the case in Command1_Click, so rows
    // must not be reordered alone. On screen the order differs: button 2 stands beside the file
    // name, the others in the column at the right.
    const char* knoepfe[4][3] = {{"Abbruch", "Abbruch und Fenster schließen", "Schließen16.ico"},
                                 {"Sichern", "Sicherung durchführen", "Sichern16.ico"},
                                 {"Auswählen...", "Sicherungsdatei auswählen", "Datenlaufwerk16.ico"},
                                 {"Suche-F3", "Suchfunktionen aufrufen", "Suchen16.ico"}};
    for (int i = 0; i < 4; ++i) {
        auto* k = new QXXPButton(C1Elastic1[0]);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(QString::fromUtf8(knoepfe[i][0]));
        k->setToolTip(QString::fromUtf8(knoepfe[i][1]));
        // Only the icon's name is kept here; Form_Load loads the picture later, after a restore
        // has replaced the name for button 1.
        k->setProperty("bild", QString::fromUtf8(knoepfe[i][2]));
        // In a dialog, Qt lets Enter press an auto-default button; in this window Enter in a field
        // is meant to move on to the next one.
        k->setAutoDefault(false);
        // i is captured by value, since the loop variable is gone when the button is clicked.
        k->Click = [this, i] { Command1_Click(i); };
        Command1[size_t(i)] = k;
    }
    datei->addWidget(Command1[2], 0, 2);
    auto* leiste = new QVBoxLayout;
    leiste->addWidget(Command1[3]);
    leiste->addWidget(Command1[1]);
    leiste->addWidget(Command1[0]);
    raster->addLayout(leiste, 1, 5, 3, 1);
}

void JournalSicherung::ereignisseVerbinden() {
    for (int i = 0; i < 2; ++i) {
        ui::Datumsfeld* d = VonBisDatum[size_t(i)];
        d->GotFocus = [this, i] { VonBisDatum_GotFocus(i); };
        d->LostFocus = [this, i] { VonBisDatum_LostFocus(i); };
        d->KeyPress = [this](int& k) { enterAlsTab(k); };
        // Closing the calendar puts the focus back into the field. A picked date therefore takes
        // effect like a typed one, when the field is left.
        d->CloseUp = [d] { d->setFocus(); };
    }
    NrVonBis->GotFocus = [this] { NrVonBis_GotFocus(); };
    NrVonBis->LostFocus = [this] { NrVonBis_LostFocus(); };
    NrVonBis->KeyPress = [this](int& k) { enterAlsTab(k); };
    NrVonBis->CloseUp = [this] { NrVonBis->setFocus(); };
    connect(NrSuchvorlage, &ui::TDBCombo::GotFocus, this, &JournalSicherung::NrSuchvorlage_GotFocus);
    connect(NrSuchvorlage, &ui::TDBCombo::ItemChange, this, &JournalSicherung::NrSuchvorlage_ItemChange);
    connect(NrSuchvorlage, &ui::TDBCombo::Close, this, &JournalSicherung::NrSuchvorlage_Close);
    connect(NrSuchvorlage, &ui::TDBCombo::KeyDown, this, &JournalSicherung::NrSuchvorlage_KeyDown);
    SSDBOptSet1->GotFocus = [this] { SSDBOptSet1_GotFocus(); };
    SSDBOptSet1->KeyPress = [this](int& k) { enterAlsTab(k); };
    // The buttons report their focus through eventFilter, which watches for FocusIn.
    for (int i = 0; i < 4; ++i) Command1[size_t(i)]->installEventFilter(this);
    connect(TDBGrid1, &ui::TDBGrid::KeyDown, this, [this](int& k, int s) { TDBGrid1_KeyDown(k, s); });
    C1Elastic1[0]->Resize = [this] { C1Elastic1_ResizeChildren(); };
}

// Only looks on: each event is passed to the base class as well, so the buttons keep their normal
// behaviour.
bool JournalSicherung::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn)
        for (int i = 0; i < 4; ++i)
            if (o == Command1[size_t(i)]) Command1_GotFocus(i);
    return ui::Dialogfenster::eventFilter(o, e);
}

// --- loading ---------------------------------------------------------------------------

void JournalSicherung::Form_Load() {
    // showEvent calls this on every showing, but the set-up must happen only once.
    if (m_geladen) return;
    m_geladen = true;
    const ProgrammOptionen& o = Optionen();
    MandantZustand& m = AktiverMandant();
    // 1
    ui::MousePointerSetzen(ui::vbHourglass);
    // Changes the font family and keeps each frame's own size. Steps like this one are shielded
    // singly, because a failure in appearance should not stop the loading.
    for (ui::ElastischesFeld* p : C1Elastic1) vb::SchrittUebergehen([&] { p->setFont(QFont(o.ProgrammSchrift.family(), p->font().pointSize())); });
    // 2
    const QString grafik = GridGrafikverzeichnis();
    vb::SchrittUebergehen([&] {
        setWindowIcon(ui::BildLaden(grafik + (Sichern ? QStringLiteral("JournalSichern32.ico") : QStringLiteral("JournalRücksichern32.ico"))));
    });
    setCaption(Sichern ? QStringLiteral("Journal-Sicherung") : QStringLiteral("Journal-RückSicherung"));
    HelpContextID = Sichern ? 470 : 480;
    // 3
    Data1->Database = dao::Database();
    Data1->RecordSource.clear();
    // 4: a bare name goes to the documents folder, never into the program folder
    Sicherungspfad = JournalSicherungspfad(EinstellungLesen(Einstellung, QString()));
    // 5
    if (!Sichern) {
        // A restore is limited by the dates alone: JournalZuruecksichern receives no search
        // condition. The saved search, the number range and the search button are therefore
        // disabled, and SicherungslisteLaden leaves out the first two because of that.
        Command1[1]->setCaption(QStringLiteral("Rücksichern"));
        Command1[1]->setToolTip(QStringLiteral("Rücksicherung durchführen"));
        Command1[1]->setProperty("bild", QStringLiteral("Rücksichern16.ico"));
        SSDBOptSet1->setOptionen({QStringLiteral("Vor der Rücksicherung Daten löschen"), QStringLiteral("Als neue Buchungen anfügen")});
        SSDBOptSet1->setValue(0);
        NrSuchvorlage->setEnabled(false);
        NrVonBis->setEnabled(false);
        Command1[3]->setEnabled(false);
    }
    for (QXXPButton* k : Command1) {
        vb::SchrittUebergehen([&] {
            const QIcon bild = ui::BildLaden(grafik + k->property("bild").toString());
            // If the picture cannot be loaded the button keeps its caption only.
            if (!bild.isNull()) k->setPictureNormal(bild);
            k->setMousePointer(99);
            k->setMouseIcon(ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico")));
        });
    }
    // 6
    SicherungsdateiAnzeigen();
    // 7
    JahreszeitraumSetzen(m.AktuellesBuchungsjahr);
    // Both fields are confined to the booking year's period set just above and start with its
    // first and last day. The mark for changed data is cleared because a prefilled date is no
    // entry by the user.
    for (int i = 0; i < 2; ++i) {
        ui::Datumsfeld* d = VonBisDatum[size_t(i)];
        DatumsfeldEinrichten(d, false, true);
        d->setVisible(true);
        d->setMinDate(m.ZeitraumBeginn);
        d->setMaxDate(m.ZeitraumEnde);
        d->setValue(vb::Variant::Datum(i == 0 ? m.ZeitraumBeginn : m.ZeitraumEnde));
        d->setDataChanged(false);
    }
    // 8: the journal's indexes serve the list's order
    JournalIndizesSicherstellen();
    // At this point Aktiviert is still false, so a backup gets its rows while a restore gets the
    // columns only and an empty list.
    SicherungslisteLaden();
    // 9
    vb::SchrittUebergehen([&] {
        NrSuchvorlage->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
        NrSuchvorlage->setListField(QStringLiteral("Suchname"));
        // The user sees the name, but BoundText delivers the stored condition that
        // SicherungslisteLaden puts into the query.
        NrSuchvorlage->setBoundColumn(QStringLiteral("SQLBefehl"));
        NrSuchvorlage->setRowSource(Data2);
    });
    // Comes while Aktiviert is still false, so a change event of the combo during the filling
    // loads nothing.
    SuchvorlagenLaden();
    // 10
    for (ui::ElastischesFeld* p : C1Elastic1) p->setSchriftSkalieren(o.VariableFontGröße);
    if (!o.VariableFontGröße) vb::SchrittUebergehen([&] { SchriftAnpassen(this); });
    // 11
    FensterpositionVerwalten(this, false, false, 80);
    ui::MousePointerSetzen(ui::vbDefault);
}

// Form_Load runs before the window appears, so it opens with its columns and size settled;
// Form_Activate follows once the base class has handled the showing.
void JournalSicherung::showEvent(QShowEvent* e) {
    Form_Load();
    ui::Dialogfenster::showEvent(e);
    Form_Activate();
}

void JournalSicherung::Form_Activate() {
    if (Aktiviert) return;
    // Must be set before the load: listendatenbank and the empty-list condition both read it, and
    // with false the restore would go on reading the client file.
    Aktiviert = true;
    // The restore lists the backup file's rows from now on.
    if (!Sichern) SicherungslisteLaden();
}

// A backup only shows the path, as its file may still have to be created. A restore needs an
// existing file, otherwise the note appears and the restore button is disabled.
void JournalSicherung::SicherungsdateiAnzeigen() {
    Sicherungsdatei->setText(Sicherungspfad);
    if (Sichern) return;
    const bool da = DateiVorhanden(Sicherungspfad);
    // More than a display: listendatenbank reads the hidden label as "the backup file is there",
    // and SicherungslisteLaden uses it to decide whether an error is reported.
    DateiStatus->setVisible(!da);
    if (!da) {
        DateiStatus->setText(QStringLiteral("Nicht vorhanden") + u'\n' + QStringLiteral("Bitte auswählen"));
        // colour 12 of the sixteen-colour palette: light red
        DateiStatus->setStyleSheet(QStringLiteral("color: #ff0000;"));
    }
    Command1[1]->setEnabled(da);
}

// The database the list reads: the client file beside the core's own
// connection, or the backup file. vorhanden is False when there is none.
dao::Database JournalSicherung::listendatenbank(bool& vorhanden) {
    const MandantZustand& m = AktiverMandant();
    QString pfad;
    // Before activation a restore also reads the client file, which supplies the columns for the
    // grid. Later it takes the backup file, or leaves pfad empty while the file is marked as
    // missing.
    if (Sichern || !Aktiviert) pfad = m.Datenverzeichnis + m.MandantDateiname;
    else if (DateiStatus->isHidden()) pfad = Sicherungspfad;
    vorhanden = !pfad.isEmpty();
    if (!vorhanden) {
        ListenverbindungSchliessen();
        return {};
    }
    // Sorting and filtering keep the same file, so the open connection is used again. Another path
    // closes the old one first.
    if (m_listenDb.istOffen() && m_listenDbPfad == pfad) return m_listenDb;
    ListenverbindungSchliessen();
    m_ws = dao::DBEngine::CreateWorkspace();
    // Read only: the list never writes, and an old backup file of the
    // foreign format opens only so.
    m_listenDb = m_ws.OpenDatabase(pfad, false, true);
    m_listenDbPfad = pfad;
    return m_listenDb;
}

// Recordsets held by the data control and the sorter go first, then the database, then the
// workspace. Calls may come when nothing is open, so each step tolerates an error. Clearing the
// path goes with the closing, since listendatenbank compares it before using the connection again.
void JournalSicherung::ListenverbindungSchliessen() {
    vb::SchrittUebergehen([&] { Data1->setRecordset(dao::Recordset()); });
    if (GridNeuSortSelekt) vb::SchrittUebergehen([&] { GridNeuSortSelekt->theGridRs(dao::Recordset(), Layoutname); });
    Data1->Database = dao::Database();
    if (m_listenDb.istOffen()) vb::SchrittUebergehen([&] { m_listenDb.Close(); });
    m_listenDb = dao::Database();
    vb::SchrittUebergehen([&] { m_ws.Close(); });
    m_ws = dao::Workspace();
    m_listenDbPfad.clear();
}

void JournalSicherung::SicherungslisteLaden() {
    // A load can set off events that ask for another, for instance when it deselects a saved
    // search. Such a request is dropped, not queued. The flag is cleared only at the very end, so
    // a return added in between has to clear it too.
    if (m_laedt) return;
    m_laedt = true;
    ++Ladevorgaenge;
    const ProgrammOptionen& o = Optionen();
    ui::MousePointerSetzen(ui::vbHourglass);
    // 1
    if (!Aktiviert && Ladevorgaenge == 1) {
        // The stored layout is read on the first load alone; later loads keep the columns as the
        // user has them. LayoutFehlt decides further down whether default columns are needed.
        vb::SchrittUebergehen([&] {
            TDBGrid1->ClearFields();
            TabellenLayoutLaden(*TDBGrid1, Layoutname, SortFeld, SortRichtung, LayoutFehlt);
            Spaltenanteile.clear();
            GridSpaltenAnpassen(*TDBGrid1, Spaltenanteile, true);
        });
    }
    // 2
    Grundabfrage = JournalSql(2);
    // Collects everything that restricts the list; JournalAuswahlbedingung turns it into one
    // condition.
    Journalauswahl a;
    a.leereListe = !Sichern && !Aktiviert;
    a.suchsql = Suche.suchsql;
    if (NrSuchvorlage->isEnabled() && !NrSuchvorlage->BoundText().isEmpty()) {
        // A saved search that is no condition over the journal is dropped
        // with the framework's message, once.
        if (SuchbedingungPruefen(NrSuchvorlage->BoundText(), JournalSuchfelder())) {
            // The stored text becomes part of the WHERE clause, so it is taken only after
            // SuchbedingungPruefen has accepted it against the journal's fields.
            a.vorlageSql = NrSuchvorlage->BoundText();
        } else {
            Meldung(SuchEingabeFehler);
            SuchvorlageAbwaehlen(*NrSuchvorlage);
        }
    }
    a.belegnummerAktiv = NrVonBis->isEnabled();
    a.belegnummer = NrVonBis->Text();
    a.von = VonBisDatum[0]->Value();
    a.bis = VonBisDatum[1]->Value();
    // Kept as a member because ausfuehren hands it to JournalSichern: the backup uses the same
    // condition as the list.
    Bedingung = JournalAuswahlbedingung(a);
    // 3: the order ends in the key, so that the count needs no full read
    QString ordnung = SortFeld + u' ' + SortRichtung;
    // Sorted by Belegnummer descending, the order becomes "Journal.Belegnummer DESC,
    // Journal.LfdNr". If LfdNr is already part of SortFeld, as at the start, it is not added
    // twice.
    if (!SortFeld.contains(QStringLiteral("LfdNr"), Qt::CaseInsensitive)) ordnung += QStringLiteral(", Journal.LfdNr");
    Gesamtabfrage = Grundabfrage + (Bedingung.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Bedingung) +
                    QStringLiteral(" ORDER BY ") + ordnung;
    // 4, 5
    bool ok = false;
    // Declared outside the try block because the grid, the sorter and the row count below still
    // work with it.
    dao::Recordset rs;
    try {
        bool vorhanden = false;
        dao::Database db = listendatenbank(vorhanden);
        if (vorhanden) {
            rs = db.OpenRecordset(Gesamtabfrage, dao::dbOpenDynaset, dao::dbReadOnly);
            Data1->Database = db;
            Data1->RecordSource = Gesamtabfrage;
            Data1->setRecordset(rs);
            ok = true;
        } else {
            // Without a file the list is emptied, or it would go on showing the rows of the
            // previous one.
            vb::SchrittUebergehen([&] { Data1->setRecordset(dao::Recordset()); });
        }
    } catch (const vb::Fehler& e) {
        vb::SchrittUebergehen([&] { Data1->setRecordset(dao::Recordset()); });
        // While the note about the missing file is visible the user already knows the reason, so
        // no message is added.
        if (DateiStatus->isHidden())
            Meldung(QStringLiteral("Fehler beim Ermitteln der Daten!") + CR + QStringLiteral("Nr: ") + QString::number(e.Nummer()) + CR +
                    QStringLiteral("Beschreibung: ") + e.Beschreibung() + CR + CR + Gesamtabfrage);
    }
    // 6
    if (ok) {
        // The grid is bound to Data1 once; later loads only exchange the recordset behind it.
        vb::SchrittUebergehen([&] {
            if (TDBGrid1->datensteuerung() != Data1) TDBGrid1->setDataSource(Data1);
        });
        // On later loads the sorter just receives the new recordset. The other branch is the
        // set-up and runs on the first load that succeeds, or again after the sorter has been
        // reset.
        if (GridNeuSortSelekt) {
            vb::SchrittUebergehen([&] { GridNeuSortSelekt->theGridRs(rs, Layoutname); });
        } else {
            if (LayoutFehlt) {
                vb::SchrittUebergehen([&] {
                    ListenSpaltenziel ziel(*TDBGrid1, true);
                    // The load runs before the window is shown: the widths are
                    // shares of the grid as laid out now, kept for the size it
                    // is shown at.
                    if (layout()) layout()->activate();
                    // Reached only without a stored layout, to create the default columns.
                    GridSpaltenEinrichten(404, rs, ziel, SortFeld, SortRichtung, false, false);
                    const double breite = TDBGrid1->Breite();
                    Spaltenanteile.clear();
                    // Widths are kept as percentages: a column of 200 in a grid of 1000 is stored
                    // as 20. A grid without width skips the loop, which avoids dividing by zero
                    // and leaves the shares empty.
                    for (int i = 0; breite > 0 && i < TDBGrid1->Columns().Count(); ++i)
                        Spaltenanteile.push_back(float(TDBGrid1->Columns(i).Width() * 100.0 / breite));
                });
            }
            vb::SchrittUebergehen([&] {
                TDBGrid1->setAllowUpdate(false);
                TDBGrid1->setAllowDelete(false);
                TDBGrid1->setAllowAddNew(false);
                TDBGrid1->setMultiSelect(ui::dbgMultiSelectNone);
                TDBGrid1->setColumnFooters(false);
                TDBGrid1->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
                NegativWerteRot(*TDBGrid1, rs);
            });
            // The signal is connected before theGrid sets the sorter up; a sort request raised
            // during that call would end at m_laedt.
            GridNeuSortSelekt = std::make_unique<clsGrid>();
            connect(GridNeuSortSelekt.get(), &clsGrid::GridNeuSortieren, this,
                    &JournalSicherung::GridNeuSortSelekt_GridNeuSortieren);
            vb::SchrittUebergehen([&] {
                GridNeuSortSelekt->theGrid(TDBGrid1, rs, SortFeld, SortRichtung, Layoutname, QStringLiteral("Sicherungsdaten"), true);
            });
        }
        // 7: a dynaset ordered by its key counts at its end without reading the middle
        RecordsetVollLaden(rs);
        // 8
        const QString zahl = QString::number(Zeilenanzahl());
        // The count is right only because RecordsetVollLaden ran before: a dynaset's RecordCount
        // covers just the rows reached so far.
        TDBGrid1->setCaption(Sichern ? zahl + QStringLiteral(" Buchungen im aktuellen Mandanten")
                                     : zahl + QStringLiteral(" Buchungen in der Sicherungsdatei: ") + Sicherungspfad);
    } else if (!Sichern) {
        TDBGrid1->setCaption(QStringLiteral("0 Buchungen in der Sicherungsdatei: ") + Sicherungspfad);
    }
    // 9
    ui::MousePointerSetzen(ui::vbDefault);
    m_laedt = false;
}

// Gives 0 when no recordset is open or reading the count fails. It does not move to the end
// itself, so the caller has to have loaded the recordset fully.
long JournalSicherung::Zeilenanzahl() const {
    long n = 0;
    vb::SchrittUebergehen([&] {
        const dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen()) n = rs.RecordCount();
    });
    return n;
}

// Fills the combo through Data2 with the searches belonging to Filtertabelle and leaves none of
// them selected, so the list starts without a saved condition.
void JournalSicherung::SuchvorlagenLaden() {
    SuchvorlagenEinlesen(*NrSuchvorlage, *Data2, AktiverMandant().MandantDatenbank, Filtertabelle);
    SuchvorlageAbwaehlen(*NrSuchvorlage);
}

// --- buttons ---------------------------------------------------------------------------

void JournalSicherung::Command1_Click(int Index) {
    switch (Index) {
    case 0: close(); break;
    case 1: ausfuehren(); break;
    case 2: dateiWaehlen(); break;
    case 3: suchen(); break;
    default: break;
    }
}

// Both directions pass on the option as "value is 0": a new file instead of appending for a
// backup, deleting first instead of adding for a restore.
void JournalSicherung::ausfuehren() {
    if (Sichern) {
        // The run must not meet the list's connection as another opener of
        // the client: released and opened again after.
        ListenverbindungSchliessen();
        // Bedingung dates from the last load. A field reloads the list when it loses the focus, so
        // a new entry counts once the field has been left.
        JournalSichern(Sicherungspfad, SSDBOptSet1->Value() == 0, Bedingung);
        // Opens the connection again that was released for the run.
        SicherungslisteLaden();
    } else {
        const vb::Variant von = VonBisDatum[0]->Value(), bis = VonBisDatum[1]->Value();
        // Both dates are checked here because CDate below needs a usable value; an empty field
        // ends with the message and nothing is restored.
        if (!JournalDatumGueltig(von) || !JournalDatumGueltig(bis)) {
            Meldung(QStringLiteral("Bitte geben Sie den Zeitraum der Rücksicherung mit Von- und Bis-Datum ein."),
                    knopf::vbOKOnly + knopf::vbExclamation, Caption());
            return;
        }
        // A date is a number whose fraction is the time of day. floor keeps the day alone:
        // 45292.75 becomes 45292.
        JournalZuruecksichern(Sicherungspfad, SSDBOptSet1->Value() == 0, std::floor(vb::CDate(von)), std::floor(vb::CDate(bis)),
                              Caption(), VonBisDatum[0]->Text(), VonBisDatum[1]->Text());
    }
    // The next Enter or space then meets Abbruch and does not start the run a second time.
    Command1[0]->setFocus();
}

void JournalSicherung::dateiWaehlen() {
    if (!JournalDateidialogErzeugen) return;
    std::unique_ptr<corvexa::OpenSaveDLG> dlg = JournalDateidialogErzeugen();
    if (!dlg) return;
    dlg->setDialogTitle(QStringLiteral("Journalsicherungsdatei auswählen"));
    // The description and the file pattern are two parts separated by a zero character, the form
    // used by Windows file dialogs.
    dlg->setFilter(QStringLiteral("Journalsicherung (Jour*.MDB)") + QChar(0) + QStringLiteral("JOUR*.MDB"));
    const QFileInfo info(Sicherungspfad);
    // If the folder of the current path is gone, the dialog starts in the one
    // JournalSicherungspfad gives for an empty name. section drops the last part: "a/b/c.mdb"
    // leaves "a/b".
    dlg->setInitDir(OrdnerVorhanden(info.absolutePath()) ? info.absolutePath() : JournalSicherungspfad(QString()).section(u'/', 0, -2));
    dlg->setFileName(Sicherungspfad);
    dlg->setFileNameModus(Sichern ? 2 : 1);
    dlg->setOwner(this);
    vb::SchrittUebergehen([&] { dlg->Show(); });
    const QString pfad = dlg->ReturnPath();
    // An empty path means no choice was made or showing the dialog failed; the file set before
    // stays in use.
    if (pfad.isEmpty()) return;
    Sicherungspfad = MitSicherungsendung(pfad);
    ui::DoEvents();
    SicherungsdateiAnzeigen();
    // Must follow SicherungsdateiAnzeigen, because the choice of database depends on the label
    // that call shows or hides. A backup keeps its list, as its rows come from the client and not
    // from the chosen file.
    if (!Sichern) SicherungslisteLaden();
}

// DatensatzSuchen works on the recordset of the list and can leave a new condition in Suche. Only
// a changed condition causes a reload, so a cancelled or repeated search costs no query.
void JournalSicherung::suchen() {
    if (!Sichern) return;
    const QString vorher = Suche.suchsql;
    dao::Recordset rs = Data1->Recordset();
    if (!rs.istOffen()) return;
    DatensatzSuchen(Suche, rs, C1Elastic1[0]->font(), false, Caption());
    if (Suche.suchsql == vorher) return;
    Hilfetext(QStringLiteral("Es wird gesucht..."));
    ui::DoEvents();
    ui::MousePointerSetzen(ui::vbHourglass);
    SicherungslisteLaden();
}

// The rows are not sorted in the grid: field and direction go into a new ORDER BY, and the query
// runs again.
void JournalSicherung::GridNeuSortSelekt_GridNeuSortieren() {
    SortFeld = GridNeuSortSelekt->GridSortFeld();
    SortRichtung = GridNeuSortSelekt->GridSortRichtung();
    SicherungslisteLaden();
}

// --- fields ------------------------------------------------------------------------------

void JournalSicherung::VonBisDatum_GotFocus(int Index) {
    // Any index other than 0 means the end date. The text on entry is remembered in AlterWert,
    // which the number field uses too; one variable is enough since only one field has the focus
    // at a time.
    ui::Datumsfeld* d = VonBisDatum[size_t(Index ? 1 : 0)];
    Hilfetext(tagtext(d) + QStringLiteral(" eingeben"));
    AlterWert = vb::Variant(d->Text());
}

void JournalSicherung::VonBisDatum_LostFocus(int Index) {
    ui::Datumsfeld* d = VonBisDatum[size_t(Index ? 1 : 0)];
    // Compares texts, so passing through a field without changing it loads nothing. Before
    // activation the first load is left to Form_Load.
    if (Aktiviert && d->Text() != vb::CStr(AlterWert)) SicherungslisteLaden();
}

void JournalSicherung::NrVonBis_GotFocus() {
    Hilfetext(tagtext(NrVonBis) + QStringLiteral(" eingeben"));
    AlterWert = vb::Variant(NrVonBis->Text());
}

void JournalSicherung::NrVonBis_LostFocus() {
    if (Aktiviert && NrVonBis->Text() != vb::CStr(AlterWert)) SicherungslisteLaden();
}

void JournalSicherung::NrSuchvorlage_GotFocus() { Hilfetext(QStringLiteral("Auswahl einer gespeicherten Suchanfrage, Löschen(ENTF)")); }

// If SicherungslisteLaden itself deselects the search, the event arrives here as well, and m_laedt
// stops the nested load.
void JournalSicherung::NrSuchvorlage_ItemChange() {
    if (Aktiviert) SicherungslisteLaden();
}

void JournalSicherung::NrSuchvorlage_Close() {
    vb::SchrittUebergehen([&] { NrSuchvorlage->Refresh(); });
}

void JournalSicherung::NrSuchvorlage_KeyDown(int& KeyCode, int) {
    // Reloads only when SuchvorlagenTaste returns true for the key and the window is already
    // active.
    if (SuchvorlagenTaste(*NrSuchvorlage, KeyCode) && Aktiviert) SicherungslisteLaden();
}

void JournalSicherung::SSDBOptSet1_GotFocus() { Hilfetext(SSDBOptSet1->toolTip() + QStringLiteral(" auswählen")); }

void JournalSicherung::Command1_GotFocus(int Index) { Hilfetext(Command1[size_t(Index)]->toolTip()); }

// Exchanges the Enter key for whatever TabulatorSenden returns, so Enter moves to the next field;
// other keys pass unchanged.
void JournalSicherung::enterAlsTab(int& KeyAscii) {
    if (KeyAscii == ui::vbKeyReturn) KeyAscii = TabulatorSenden();
}

void JournalSicherung::TDBGrid1_KeyDown(int& KeyCode, int) {
    // Enter in the list leads to the saved searches. In a restore that combo is disabled, so the
    // key is consumed and the focus stays in the grid.
    if (KeyCode != ui::vbKeyReturn) return;
    KeyCode = 0;
    ui::DoEvents();
    if (NrSuchvorlage->isEnabled()) NrSuchvorlage->setFocus();
}

void JournalSicherung::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode != ui::vbKeyF1) return;
    KeyCode = 0;
    ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
}

// Runs on each resize of the outer frame and passes its current font on to the controls that do
// not follow by themselves.
void JournalSicherung::C1Elastic1_ResizeChildren() {
    const QFont schrift = C1Elastic1[0]->font();
    vb::SchrittUebergehen([&] {
        TDBGrid1->setFont(schrift);
        // Spreads the stored percentages over the new width; with fewer than two shares there is
        // nothing to distribute.
        if (Spaltenanteile.size() > 1) GridSpaltenAnpassen(*TDBGrid1, Spaltenanteile, false);
    });
    for (ui::Datumsfeld* d : VonBisDatum) {
        vb::SchrittUebergehen([&] {
            // The calendar grows with its field, 1.6 times as wide and 7 times as high, in twips:
            // a field 300 twips high opens a calendar of 2100.
            d->setKalenderGroesse(QSize(int(ui::PixelZuTwipsX(d->width()) * 1.6), int(ui::PixelZuTwipsY(d->height()) * 7)));
            d->setKalenderTitelSchrift(schrift);
            d->setKalenderWochentagSchrift(schrift);
            d->setKalenderTagSchrift(schrift);
        });
    }
    vb::SchrittUebergehen([&] {
        const double breite = ui::PixelZuTwipsX(NrSuchvorlage->width());
        NrSuchvorlage->setEditHeight(ui::PixelZuTwipsY(NrSuchvorlage->height()));
        NrSuchvorlage->setFont(schrift);
        // The name column takes 70 percent of the field and the opened list is twice as wide as
        // the field: 2000 twips give 1400 and 4000.
        if (ui::Column* c = NrSuchvorlage->Columns().Item(QStringLiteral("Suchname"))) c->setWidth(0.7 * breite);
        NrSuchvorlage->setListWidth(2 * breite);
    });
}

// --- closing -----------------------------------------------------------------------------

void JournalSicherung::Form_Unload(bool& cancel) {
    (void)cancel;
    // The path is stored however the window is closed, also without a run. Sorter and connection
    // are released next; the destructor repeats this without effect.
    EinstellungSchreiben(Einstellung, Sicherungspfad);
    GridNeuSortSelekt.reset();
    ListenverbindungSchliessen();
    FensterpositionVerwalten(this, true);
}

// The window lives only for this call: ZeigenModal returns on closing, and the destructor then
// releases what is left.
void JournalSicherungZeigen(bool Sichern, QWidget* parent) {
    JournalSicherung fenster(parent);
    fenster.Daten(Sichern);
    fenster.ZeigenModal();
}
