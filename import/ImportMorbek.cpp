/*
 * Copies accounts, booking templates and journal data into the active client from another client's
 * database, a supplied chart of accounts or a Morbek database. The two source lists exclude each
 * other through quellwahl, which also decides what can be ticked and started. importieren and
 * morbekImport both end in kopierschleife, which turns the form into an Auftrag, shows progress
 * through a Beobachter and reports the result. Laufzustand links the run with the keyboard and
 * with closing: 0 is idle, 1 is running and 2 means a stop was asked for.
 */
#include "import/ImportMorbek.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Zeitraum.h"
#include "dialogs/Corvexa.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "masterdata/Kontenplankopie.h"
#include "platform/files/Platzhalter.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

// Kept as a replaceable function so that another dialog can be put in its place. If it is empty or
// returns nullptr, morbekImport ends without doing anything.
std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> MorbekDateidialogErzeugen = [] {
    return corvexa::Erzeugen<corvexa::OpenSaveDLG>(QStringLiteral("OpenSaveDLG"));
};

namespace {

using namespace mandantenimport;

const QChar CR(13);
const QString Fenstertitel = QStringLiteral("Import aus Taldrin/Morbek");

// The shape of the four messages about a database that cannot be opened.
QString oeffnungsmeldung(const QString& satz, const QString& was, const vb::ErrObjekt& f) {
    return satz + CR + CR + was + CR + CR + QStringLiteral("Nr: ") + QString::number(f.Number) + CR +
           QStringLiteral("Beschreibung: ") + f.Description;
}

}  // namespace

// Builds the controls and the layout only; texts, list entries and dates come in Form_Load.
// Controls of one kind of data share an index across Check1, Combo3, RecStatus and KopierStatus,
// and kopierschleife depends on that.
ImportMorbek::ImportMorbek(QWidget* parent) : ui::Dialogfenster(QStringLiteral("ImportMorbek"), parent) {
    setWindowTitle(Fenstertitel);
    KeyPreview = true;
    HelpContextID = 142;

    for (auto& l : Label1) {
        l = new QLabel(this);
        l->setWordWrap(true);
    }
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));

    auto* raster = new QGridLayout;
    raster->addWidget(new QLabel(QStringLiteral("Kreuzen Sie hier an, welche Daten importiert werden sollen:"), this), 0, 0);
    raster->addWidget(new QLabel(QStringLiteral("Aktion, wenn Daten mit gleicher Nr importiert werden:"), this), 0, 1);
    auto* importstatus = new QLabel(QStringLiteral("Importstatus"), this);
    raster->addWidget(importstatus, 0, 2, 1, 2);
    raster->addWidget(new QLabel(QStringLiteral("Zieldatei"), this), 1, 2);
    raster->addWidget(new QLabel(QStringLiteral("Quelldatei"), this), 1, 3);
    for (int i = 0; i < AnzahlArten; ++i) {
        auto* c = new QCheckBox(ArtName(i), this);
        c->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Check1[size_t(i)] = c;
        auto* g = new QComboBox(this);
        g->setObjectName(QStringLiteral("Combo3_%1").arg(i));
        Combo3[size_t(i)] = g;
        auto* r = new QLabel(this);
        r->setObjectName(QStringLiteral("RecStatus_%1").arg(i));
        r->setMinimumWidth(80);
        RecStatus[size_t(i)] = r;
        auto* k = new QProgressBar(this);
        k->setObjectName(QStringLiteral("KopierStatus_%1").arg(i));
        k->setRange(0, 100);
        k->setValue(0);
        k->setTextVisible(true);
        // The bar shows no text until a run writes the total number of records there.
        k->setFormat(QString());
        KopierStatus[size_t(i)] = k;
        // Rows 0 and 1 hold the headings, so kind 0 stands in row 2.
        raster->addWidget(c, i + 2, 0);
        raster->addWidget(g, i + 2, 1);
        raster->addWidget(r, i + 2, 2);
        raster->addWidget(k, i + 2, 3);
    }
    auto* datumszeile = new QHBoxLayout;
    const char* tipps[2] = {"Journaldaten Von-Datum", "Journaldaten Bis-Datum"};
    for (int i = 0; i < 2; ++i) {
        auto* d = new ui::Datumsfeld(this);
        d->setObjectName(QStringLiteral("TDBDate1_%1").arg(i));
        d->setToolTip(QString::fromUtf8(tipps[i]));
        TDBDate1[size_t(i)] = d;
        datumszeile->addWidget(new QLabel(i == 0 ? QStringLiteral("Von") : QStringLiteral("Bis"), this));
        datumszeile->addWidget(d);
    }
    const char* knoepfe[3][3] = {{"Schließen", "Importfenster schließen", "Abbruch16.ico"},
                                 {"Importieren", "Import durchführen", "Import16.ico"},
                                 {"Konten-Import aus Morbek", "Konten aus Morbek importieren", "Datenlaufwerk16.ico"}};
    for (int i = 0; i < 3; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(QString::fromUtf8(knoepfe[i][0]));
        k->setToolTip(QString::fromUtf8(knoepfe[i][1]));
        // Only the file name is stored here; Form_Load adds the folder and loads the picture.
        k->setProperty("bild", QString::fromUtf8(knoepfe[i][2]));
        // Return moves on like Tab in Form_KeyDown, so no button may become the default one and
        // take the key.
        k->setAutoDefault(false);
        k->Click = [this, i] { Command1_Click(i); };
        Command1[size_t(i)] = k;
    }
    datumszeile->addStretch();
    datumszeile->addWidget(Command1[2]);
    auto* schluss = new QHBoxLayout;
    schluss->addStretch();
    schluss->addWidget(Command1[1]);
    schluss->addWidget(Command1[0]);

    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(Label1[0]);
    aussen->addWidget(Combo1);
    aussen->addWidget(Label1[1]);
    aussen->addWidget(Combo2);
    aussen->addWidget(Label1[2]);
    aussen->addLayout(raster);
    aussen->addLayout(datumszeile);
    aussen->addStretch();
    aussen->addLayout(schluss);

    // This signal also fires when code changes the index, which is why the methods that fill or
    // reset the lists block signals first.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int) { Combo1_Click(); });
    connect(Combo2, &QComboBox::currentIndexChanged, this, [this](int) { Combo2_Click(); });
    // The connection hangs on the application, not on a control of this window, and is kept so
    // that the destructor can cut it.
    m_fokus = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* neu) { statuszeile(neu); });
}

ImportMorbek::~ImportMorbek() {
    // Deleting the controls can still move the focus, and statuszeile must not run on a window
    // that is half destroyed.
    disconnect(m_fokus);
    if (Kontenplaene.istOffen()) vb::FehlerUebergehen([&] { Kontenplaene.Close(); });
}

void ImportMorbek::statuszeile(QWidget* neu) {
    // Focus leaving for another window, or for none, leaves the help text as it is.
    if (!neu || !isAncestorOf(neu)) return;
    // Also true for a child of the control, since a composite control such as a date field may
    // give the focus to an inner part.
    auto in = [neu](QWidget* w) { return w && (w == neu || w->isAncestorOf(neu)); };
    QString text;
    if (in(Combo1)) text = QStringLiteral("Auswahl eines ") + QStringLiteral("Mandanten");
    else if (in(Combo2)) text = QStringLiteral("Auswahl eines ") + QStringLiteral("mitgelieferten Kontenplanes");
    for (int i = 0; i < AnzahlArten; ++i) {
        if (in(Check1[size_t(i)])) text = QStringLiteral("Einstellung, welche Daten importiert werden sollen");
        if (in(Combo3[size_t(i)])) text = QStringLiteral("Einstellung von Kopieroptionen");
    }
    for (int i = 0; i < 2; ++i)
        if (in(TDBDate1[size_t(i)]))
            text = QStringLiteral("Datumseingabe zur Journal-Eingrenzung ") + (i == 0 ? QStringLiteral("Von") : QStringLiteral("Bis")) +
                   QStringLiteral("-Datum");
    for (QXXPButton* k : Command1)
        if (in(k)) text = k->toolTip();
    if (!text.isEmpty()) Hilfetext(text);
}

void ImportMorbek::Form_Load() {
    MandantZustand& m = AktiverMandant();
    const QString grafik = GridGrafikverzeichnis();
    for (QXXPButton* k : Command1) {
        const QIcon bild = ui::BildLaden(grafik + k->property("bild").toString());
        // A missing picture is no error; the button then shows its caption alone.
        if (!bild.isNull()) k->setPictureNormal(bild);
    }
    // 1
    Label1[0]->setText(QStringLiteral("Wählen Sie entweder aus einem der vorhandenen Mandanten aus:"));
    Label1[1]->setText(QStringLiteral("Oder Sie wählen aus einem der mitgelieferten Kontenpläne aus:"));
    Label1[2]->setText(QStringLiteral("Der Import erfolgt immer in den aktiven Mandanten, aktuell Mandant-Nr: ") +
                       QString::number(m.AktiveMandantNr));
    // 2
    for (int i = 0; i < AnzahlArten; ++i) {
        // Filling a list changes its index, and the blocker keeps that from reaching any handler.
        const QSignalBlocker sperre(Combo3[size_t(i)]);
        Combo3[size_t(i)]->clear();
        Combo3[size_t(i)]->addItems(GleicheNrListe(i));
        Combo3[size_t(i)]->setCurrentIndex(0);
    }
    // 3: the listed file's own path is kept, whatever its number gives.
    {
        const QSignalBlocker sperre(Combo1);
        Combo1->clear();
        // Mandantendateien runs parallel to Combo1: the empty path belongs to "Kein Mandant
        // gewählt", and each client added below puts one entry in both. importieren looks the path
        // up by the list index, so the two must grow together.
        Mandantendateien.assign(1, QString());
        Combo1->addItem(QStringLiteral("Kein Mandant gewählt"), 0);
        for (const QString& datei : dateien::DateienAuflisten(m.Datenverzeichnis, QStringLiteral("TLDN???*.MDB"))) {
            // The shortest full name is TLDN, three characters and .MDB, which makes 11.
            if (datei.size() < 11) continue;
            // Val stops at the first character that is not part of a number, so TLDN0012.MDB gives
            // 12, shown as 0012.
            const int nr = int(vb::Val(vb::Variant(datei.mid(4))));
            // The active client is the target of the import and is not offered as a source.
            if (nr == m.AktiveMandantNr) continue;
            // The number alone does not say which client it is: its name beside it.
            const QString name = MandantSuchnameLesen(m.Datenverzeichnis + datei);
            Combo1->addItem(QStringLiteral("Mandant-Nr: ") + vb::Format(vb::Variant(int32_t(nr)), QStringLiteral("0000")) +
                                (name.isEmpty() ? QString() : QStringLiteral(" - ") + name),
                            nr);
            Mandantendateien.push_back(m.Datenverzeichnis + datei);
        }
        Combo1->setCurrentIndex(0);
    }
    // 4
    {
        const QSignalBlocker sperre(Combo2);
        Combo2->clear();
        const QStringList plaene = kontenplan::Planliste(kontenplan::Dateiname(), Kontenplaene);
        // With no charts found, the list holds just the notice. quellwahl asks for more than one
        // entry, so the notice cannot count as a chosen chart.
        Combo2->addItems(plaene.isEmpty() ? QStringList{QStringLiteral("Keine Kontendatei vorhanden")} : plaene);
        Combo2->setCurrentIndex(0);
    }
    // The blocked signals have set no states yet, so the check boxes and the import button get
    // theirs here.
    quellwahl(true);
    // 5
    ZeitraumSetzen(0);
    for (int i = 0; i < 2; ++i) DatumsfeldEinrichten(TDBDate1[size_t(i)], false, false);
    // The same two dates stand in for an emptied date field in kopierschleife.
    TDBDate1[0]->setValue(vb::Variant::Datum(m.ZeitraumBeginn));
    TDBDate1[1]->setValue(vb::Variant::Datum(m.ZeitraumEnde));
    // 6
    FensterpositionVerwalten(this, false, false, 60, false, true);
}

void ImportMorbek::Form_Unload(bool& cancel) {
    // During a run kopierschleife is still on the stack and lets events through, so a close
    // request can arrive here. Closing then would take away the controls and the database it is
    // using.
    if (Laufzustand != 0) {
        cancel = true;
        return;
    }
    if (Kontenplaene.istOffen()) vb::FehlerUebergehen([&] { Kontenplaene.Close(); });
    Kontenplaene = dao::Database();
    Hilfetext(QString());
}

// mandant tells which list was just changed, true for Combo1 and false for Combo2, and that list
// wins. If client 2 is selected and a chart is then picked, Combo1 goes back to entry 0 and the
// ticks for templates and journal are removed. Entry 0 means no choice in both lists.
void ImportMorbek::quellwahl(bool mandant) {
    const bool mitMandant = Combo1->currentIndex() > 0;
    const bool mitPlan = Combo2->count() > 1 && Combo2->currentIndex() > 0;
    if (mandant && mitMandant) {
        // Without the blocker, resetting the other list would call this method again from its
        // handler.
        const QSignalBlocker sperre(Combo2);
        Combo2->setCurrentIndex(0);
    } else if (!mandant && mitPlan) {
        const QSignalBlocker sperre(Combo1);
        Combo1->setCurrentIndex(0);
        Check1[artVorlagen]->setChecked(false);
        Check1[artJournal]->setChecked(false);
    }
    // Read again because the step above may have reset one of the lists. Templates, journal and
    // dates need a client as source, while accounts can come from a client or a chart.
    const bool client = Combo1->currentIndex() > 0;
    const bool plan = Combo2->count() > 1 && Combo2->currentIndex() > 0;
    Check1[artVorlagen]->setEnabled(client);
    Check1[artJournal]->setEnabled(client);
    for (ui::Datumsfeld* d : TDBDate1) d->setEnabled(client);
    Check1[artKonten]->setEnabled(client || plan);
    Command1[1]->setEnabled(client || plan);
}

void ImportMorbek::Combo1_Click() { quellwahl(true); }
void ImportMorbek::Combo2_Click() { quellwahl(false); }

void ImportMorbek::statusLeeren() {
    for (int i = 0; i < AnzahlArten; ++i) {
        RecStatus[size_t(i)]->clear();
        KopierStatus[size_t(i)]->setValue(0);
        KopierStatus[size_t(i)]->setFormat(QString());
    }
}

bool ImportMorbek::nachfragen() {
    return Meldung(QStringLiteral("Soll der Import jetzt durchgeführt werden?") + CR + CR +
                       QStringLiteral("Bitte noch einmal mit Ja bestätigen") + CR + QStringLiteral("oder mit Nein abbrechen."),
                   knopf::vbYesNo | knopf::vbQuestion, windowTitle()) == knopf::vbYes;
}

void ImportMorbek::importieren() {
    statusLeeren();
    if (!Check1[0]->isChecked() && !Check1[1]->isChecked() && !Check1[2]->isChecked()) {
        Meldung(QStringLiteral("Bitte wählen Sie zuerst aus, welche Daten importiert werden sollen!"), knopf::vbOKOnly);
        return;
    }
    // The source is opened only after the user has agreed, so a No touches no file.
    if (!nachfragen()) return;
    const int eintrag = Combo1->currentIndex();
    // Entry 0 means no client is chosen; the run then gets no database and takes the chart
    // selected in Combo2.
    if (eintrag > 0 && size_t(eintrag) < Mandantendateien.size()) {
        const QString pfad = Mandantendateien[size_t(eintrag)];
        Quelldatei quelle;
        vb::ErrObjekt f;
        if (!quelle.Oeffnen(pfad, f)) {
            Meldung(oeffnungsmeldung(QStringLiteral("Fehler beim Öffnen der Mandanten-Datenbank:"), pfad, f), knopf::vbOKOnly);
            return;
        }
        // quelle is local, which is enough because kopierschleife returns only when the copying
        // has ended.
        kopierschleife(&quelle.Datenbank());
    } else {
        kopierschleife(nullptr);
    }
}

void ImportMorbek::morbekImport() {
    if (!MorbekDateidialogErzeugen) return;
    std::unique_ptr<corvexa::OpenSaveDLG> dlg = MorbekDateidialogErzeugen();
    if (!dlg) return;
    dlg->setDialogTitle(QStringLiteral("Morbek-Datenbank wählen zum Konten-Import"));
    // The filter is a caption and a pattern separated by a null character.
    dlg->setFilter(QStringLiteral("Morbek-Datenbank (MRBK*.MDB)") + QChar(0) + QStringLiteral("MRBK*.MDB"));
    // The old program's fixed folder has no meaning here.
    dlg->setInitDir(AktiverMandant().Datenverzeichnis);
    dlg->setOwner(this);
    vb::FehlerUebergehen([&] { dlg->Show(); });
    const QString pfad = dlg->ReturnPath();
    // The dialog is destroyed before any message or question of this window appears.
    dlg.reset();
    if (pfad.isEmpty()) return;
    Quelldatei quelle;
    vb::ErrObjekt f;
    // The file is opened before the question, so the user is asked only about a database that can
    // be read.
    if (!quelle.Oeffnen(pfad, f)) {
        Meldung(oeffnungsmeldung(QStringLiteral("Fehler beim Öffnen der Mandanten-Datenbank aus Morbek:"), pfad, f),
                knopf::vbOKOnly);
        return;
    }
    if (!nachfragen()) return;
    // This run copies accounts only. kopierschleife reads the check boxes, so they are set to
    // match, and earlier ticks for templates and journal are lost.
    Check1[artVorlagen]->setChecked(false);
    Check1[artJournal]->setChecked(false);
    Check1[artKonten]->setEnabled(true);
    Check1[artKonten]->setChecked(true);
    kopierschleife(&quelle.Datenbank());
    Check1[artKonten]->setChecked(false);
    // Accounts were enabled above without regard to the lists, so the state that fits the two
    // lists is set again.
    quellwahl(true);
}

void ImportMorbek::kopierschleife(dao::Database* quelle) {
    MandantZustand& m = AktiverMandant();
    Sanduhr(true);
    // Events are handled during the run, and an enabled button could start a second one inside it.
    for (QXXPButton* k : Command1) k->setEnabled(false);
    Laufzustand = 1;

    Auftrag a;
    for (int i = 0; i < AnzahlArten; ++i) {
        a.arten[size_t(i)] = Check1[size_t(i)]->isChecked();
        // A list without a selection reports -1, which is raised to 0, the first option.
        a.gleicheNr[size_t(i)] = int16_t(std::max(0, Combo3[size_t(i)]->currentIndex()));
    }
    a.quelle = quelle;
    a.plaene = &Kontenplaene;
    // The chart counts only without a source database, so a Morbek run ignores a chart still
    // selected in Combo2.
    if (!quelle && Combo2->currentIndex() > 0) a.plan = Combo2->currentText();
    const vb::Variant von = TDBDate1[0]->Value(), bis = TDBDate1[1]->Value();
    // An emptied date field falls back to the start or end of the client's period.
    a.von = von.istNull() || von.istEmpty() ? m.ZeitraumBeginn : vb::CDate(von);
    a.bis = bis.istNull() || bis.istEmpty() ? m.ZeitraumEnde : vb::CDate(bis);

    Beobachter b;
    b.beginn = [this](int art, long gesamt) {
        RecStatus[size_t(art)]->setText(QStringLiteral("0"));
        // The bar's text carries the total number of records, while its filling runs in percent
        // from 0 to 100.
        KopierStatus[size_t(art)]->setFormat(QString::number(gesamt));
        KopierStatus[size_t(art)]->setValue(0);
    };
    b.fuellung = [this](int art, int prozent) { KopierStatus[size_t(art)]->setValue(prozent); };
    b.zehnte = [this](int art, long geschrieben) {
        RecStatus[size_t(art)]->setText(QString::number(geschrieben));
        // Lets a waiting Escape through to Form_KeyDown, which sets Laufzustand to 2. Without it a
        // run could not be stopped.
        QApplication::processEvents();
        if (Laufzustand != 2) return false;
        // No is the default button, so Return lets the run go on. True tells the copying that the
        // user wants to stop.
        if (Meldung(QStringLiteral("Möchten Sie die Bearbeitung abbrechen?"),
                    knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2) == knopf::vbYes)
            return true;
        // Back to 1 after a No, so that a later Escape can ask again.
        Laufzustand = 1;
        return false;
    };
    b.ende = [this](int art, long geschrieben) {
        KopierStatus[size_t(art)]->setValue(0);
        RecStatus[size_t(art)]->setText(QString::number(geschrieben));
    };
    b.oeffnungsfehler = [](const QString& satz, int art, const vb::ErrObjekt& f) {
        Meldung(oeffnungsmeldung(satz, ArtName(art), f), knopf::vbOKOnly);
    };
    LetztesErgebnis = Kopieren(a, b);

    Sanduhr(false);
    // Must be reset after the copying, since Form_Unload refuses to close the window for any other
    // value.
    Laufzustand = 0;
    // All buttons are enabled first, and quellwahl then locks the import button again if neither
    // list has a choice. The other order would leave it enabled without a source.
    for (QXXPButton* k : Command1) k->setEnabled(true);
    quellwahl(true);
    Meldung(Schlussmeldung(a, LetztesErgebnis), knopf::vbOKOnly | knopf::vbInformation);
    Command1[0]->setFocus();
}

void ImportMorbek::Command1_Click(int Index) {
    switch (Index) {
        case 0: reject(); break;
        case 1: importieren(); break;
        case 2: morbekImport(); break;
        default: break;
    }
}

void ImportMorbek::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
    } else if (KeyCode == ui::vbKeyReturn) {
        // Return acts as Tab: the key is replaced by whatever TabulatorSenden gives back.
        KeyCode = TabulatorSenden();
    } else if (KeyCode == ui::vbKeyEscape) {
        // Escape never closes the window: during a run it asks to stop.
        if (Laufzustand == 1) Laufzustand = 2;
        KeyCode = 0;
    }
}
