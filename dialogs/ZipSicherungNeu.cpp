// The backup window: its controls, loading, keys, help lines, tooltips and
// settings; the set and drive choice and the grid's handlers. The runs are
// in ZipSicherungNeuLauf.cpp, the ZIP events in ZipSicherungNeuZip.cpp.

#include "dialogs/ZipSicherungNeu.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "button/QXXPButton.h"
#include "dialogs/Module1.h"
#include "dialogs/WebUpdate.h"
#include "dialogs/ZipSicherung.h"
#include "platform/report/Exportziel.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridQuelle.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

// These factories hand out a base pointer. The callers below narrow it with dynamic_cast, take
// ownership in a unique_ptr and must cope with null when the cast fails.
extern "C" objekte::Objekt* TaldrinObjekt_clsTooltip();
extern "C" objekte::Objekt* TaldrinObjekt_mBrowseDialog();

namespace corvexa {

namespace {

// Joins the lines with a carriage return and puts none at the end: {"A", "", "B"} gives A, an
// empty line and B. Callers that append more text have to add their own u'\r' first.
QString zeilen(std::initializer_list<const char*> z) {
    QStringList l;
    for (const char* t : z) l.append(QString::fromUtf8(t));
    return l.join(u'\r');
}

QFont tahoma() {
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(9.75);
    return f;
}

// A frame with its caption above its controls.
ui::ElastischesFeld* rahmen(QWidget* eltern, const QString& name) {
    // The parent owns the frame; the returned pointer is just for setting it up. The children are
    // not resized by the frame itself, since each frame gets a layout for that.
    auto* f = new ui::ElastischesFeld(eltern);
    f->setObjectName(name);
    f->setResizeChildren(false);
    f->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return f;
}

// Text that isn't numeric counts as 0. The settings are compared with 0, so an unreadable entry in
// the INI file reads as "off" instead of failing.
int zahlVon(const QString& t) {
    const vb::Variant v(t.trimmed());
    return vb::IsNumeric(v) ? int(vb::Val(v)) : 0;
}

}  // namespace

// One set of hooks for the whole program, created on first use and shared by both backup windows.
// A hook left empty is skipped by the code that would call it, so the normal path needs no setup.
ZipSicherungNeuNaht& SicherungsNaht() {
    static ZipSicherungNeuNaht naht;
    return naht;
}

// Turns the stored setting into an absolute folder with a closing separator. An empty, relative or
// drive letter setting ends at the documents folder, so the window starts with a folder that makes
// sense on this system.
QString SicherungslaufwerkNormalisieren(const QString& gespeichert) {
    if (gespeichert.trimmed().isEmpty()) return PfadMitBackslash(report::Dokumentenordner());
    QString laufwerk = PfadMitBackslash(gespeichert.trimmed());
    if (laufwerk.endsWith(QLatin1String(".ZIP/"), Qt::CaseInsensitive)) {
        // The setting may name an archive instead of a folder. "/daten/Satz.ZIP" has just become
        // "/daten/Satz.ZIP/"; the added separator has to go again before the folder part can be
        // taken from the path.
        laufwerk.chop(1);
        laufwerk = PfadMitBackslash(VerzeichnisErmitteln(laufwerk, QString()));
    }
    // "A:\" and other drive letters of the old program mean nothing here.
    if (!QDir::isAbsolutePath(laufwerk) || laufwerk.contains(u'\\'))
        laufwerk = PfadMitBackslash(report::Dokumentenordner());
    return laufwerk;
}

ZipSicherungNeu::ZipSicherungNeu() : ui::Dialogfenster(QStringLiteral("ZipSicherungNeu")) {
    setObjectName(QStringLiteral("ZipSicherungNeu"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    KeyPreview = true;
    setMinimumSize(700, 520);
    aufbauen();
    zipEreignisseVerbinden();
    Dateien.Leeren();
    // With the filter on the application, eventFilter is offered the events of other windows as
    // well and has to sort them out itself.
    qApp->installEventFilter(this);
}

ZipSicherungNeu::~ZipSicherungNeu() {
    // qApp is null once the application object is gone; a window destroyed after it has nothing
    // left to unregister from.
    if (qApp) qApp->removeEventFilter(this);
}

// Builds the window from top to bottom: where, what, how, the grid, then status, buttons and help
// line. The constructor calls it before SicherungOptionen has delivered any values, so nothing
// here may depend on m_w; what differs between backup and restore is set in Form_Load.
void ZipSicherungNeu::aufbauen() {
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    ElasticOne1[0] = new ui::ElastischesFeld(this);
    ElasticOne1[0]->setObjectName(QStringLiteral("ElasticOne1(0)"));
    ElasticOne1[0]->setResizeChildren(false);
    aussen->addWidget(ElasticOne1[0]);
    auto* spalte = new QVBoxLayout(ElasticOne1[0]);
    const int zeile = fontMetrics().height();

    // Creates a button, ties its number to the matching case in commask_Click and stores it in
    // commask under the same index. The number is copied into the click handler, because the
    // parameter is gone by the time of the click.
    auto knopf = [this](int i, const char* text) {
        auto* k = new QXXPButton(ElasticOne1[0]);
        k->setObjectName(QStringLiteral("commask(%1)").arg(i));
        k->setButtonType(QXXPButton::WindowsXP);
        k->setFont(tahoma());
        k->setCaption(QString::fromUtf8(text));
        k->setMinimumSize(110, 28);
        k->Click.verbinden([this, i] { commask_Click(i); });
        commask[size_t(i)] = k;
        return k;
    };
    auto option = [](QWidget* eltern, const QString& name, const char* text) {
        auto* o = new QRadioButton(QString::fromUtf8(text), eltern);
        o->setObjectName(name);
        o->setFont(tahoma());
        return o;
    };
    auto kasten = [](QWidget* eltern, const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text), eltern);
        c->setObjectName(QString::fromUtf8(name));
        c->setFont(tahoma());
        return c;
    };

    // Where
    ElasticOne1[1] = rahmen(ElasticOne1[0], QStringLiteral("ElasticOne1(1)"));
    auto* ort = new QHBoxLayout(ElasticOne1[1]);
    // The top margin keeps one line of text plus 6 pixels free for the frame's caption: with a
    // font height of 16 the controls start at 22.
    ort->setContentsMargins(6, zeile + 6, 6, 6);
    Sicherungslaufwerk = new ui::ElastischesFeld(ElasticOne1[1]);
    Sicherungslaufwerk->setObjectName(QStringLiteral("Sicherungslaufwerk"));
    Sicherungslaufwerk->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Sicherungslaufwerk->setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Sicherungslaufwerk->setMinimumHeight(zeile + 10);
    Sicherungslaufwerk->setCursor(Qt::PointingHandCursor);
    // The field works like a button: eventFilter turns a mouse release on it into
    // Laufwerk_Waehlen.
    Sicherungslaufwerk->installEventFilter(this);
    ort->addWidget(Sicherungslaufwerk, 1);
    ort->addWidget(knopf(4, "Auswahl..."));
    // knopf creates its buttons under ElasticOne1[0]. This one sits in the layout of the inner
    // frame and has to be a child of that frame, as do the test and repair buttons further down.
    commask[4]->setParent(ElasticOne1[1]);
    spalte->addWidget(ElasticOne1[1]);

    // What
    ElasticOne1[2] = rahmen(ElasticOne1[0], QStringLiteral("ElasticOne1(2)"));
    auto* was = new QVBoxLayout(ElasticOne1[2]);
    was->setContentsMargins(6, zeile + 6, 6, 6);
    // Radio buttons with the same parent exclude each other. The set choice and the preselection
    // are independent of one another, so each needs a frame of its own.
    ElasticOne1[4] = rahmen(ElasticOne1[2], QStringLiteral("ElasticOne1(4)"));
    ElasticOne1[5] = rahmen(ElasticOne1[2], QStringLiteral("ElasticOne1(5)"));
    auto* saetze = new QHBoxLayout(ElasticOne1[4]);
    const char* satzTexte[] = {"Alles", "Mandanten", "Zusatzdaten", "kein Satz gewählt"};
    for (int i = 0; i < 4; ++i) {
        Sicherungssatz[size_t(i)] = option(ElasticOne1[4], QStringLiteral("Sicherungssatz(%1)").arg(i), satzTexte[i]);
        saetze->addWidget(Sicherungssatz[size_t(i)]);
        // clicked comes from the user and not from setChecked. Code can therefore change the
        // choice without starting a load, and has to call Sicherungssatz_Click itself when it
        // wants one.
        connect(Sicherungssatz[size_t(i)], &QRadioButton::clicked, this, [this] { Sicherungssatz_Click(); });
    }
    saetze->addStretch(1);
    Sicherungssatz[0]->setChecked(true);
    auto* vorbelegung = new QHBoxLayout(ElasticOne1[5]);
    const char* vorTexte[] = {"Alle", "Aktueller Mandant", "Alle Mandanten", "Zusatzdaten", "keine Vorauswahl"};
    for (int i = 0; i < 5; ++i) {
        Vorbelegung[size_t(i)] = option(ElasticOne1[5], QStringLiteral("Vorbelegung(%1)").arg(i), vorTexte[i]);
        vorbelegung->addWidget(Vorbelegung[size_t(i)]);
        connect(Vorbelegung[size_t(i)], &QRadioButton::clicked, this, [this] {
            // m_ereignisschutz is true when handlers may act. Sicherungssatz_Click clears it while
            // it changes these buttons itself.
            if (m_ereignisschutz) VorauswahlSetzen();
        });
    }
    Vorbelegung[0]->setChecked(true);
    NurGeänderteDateien = kasten(ElasticOne1[5], "NurGeänderteDateien", "Nur geänderte Dateien");
    NurGeänderteDateien->setChecked(true);
    connect(NurGeänderteDateien, &QCheckBox::clicked, this, [this] {
        if (m_ereignisschutz) VorauswahlSetzen();
    });
    vorbelegung->addStretch(1);
    vorbelegung->addWidget(NurGeänderteDateien);
    was->addWidget(ElasticOne1[4]);
    was->addWidget(ElasticOne1[5]);
    spalte->addWidget(ElasticOne1[2]);

    // How
    ElasticOne1[3] = rahmen(ElasticOne1[0], QStringLiteral("ElasticOne1(3)"));
    auto* wie = new QHBoxLayout(ElasticOne1[3]);
    wie->setContentsMargins(6, zeile + 6, 6, 6);
    ElasticOne1[6] = rahmen(ElasticOne1[3], QStringLiteral("ElasticOne1(6)"));
    auto* gleich = new QVBoxLayout(ElasticOne1[6]);
    DateiGleich[0] = option(ElasticOne1[6], QStringLiteral("DateiGleich(0)"), "Überschreiben");
    DateiGleich[1] = option(ElasticOne1[6], QStringLiteral("DateiGleich(1)"), "Hinzufügen");
    DateiGleich[1]->setChecked(true);
    gleich->addWidget(DateiGleich[0]);
    gleich->addWidget(DateiGleich[1]);
    wie->addWidget(ElasticOne1[6]);
    auto* kaesten = new QVBoxLayout;
    ArchivKennung = kasten(ElasticOne1[3], "ArchivKennung", "Archivierungskennzeichen zurücksetzen");
    ArchivKennung->setChecked(true);
    DiskAufteilungSicherungskopie =
        kasten(ElasticOne1[3], "DiskAufteilungSicherungskopie", "Aufteilung auf mehrere Disketten");
    connect(ArchivKennung, &QCheckBox::clicked, this, [this] { hilfezeileSetzen(ArchivKennung); });
    connect(DiskAufteilungSicherungskopie, &QCheckBox::clicked, this, [this] {
        if (m_ereignisschutz) AuswahlAnzeigen();
    });
    kaesten->addWidget(ArchivKennung);
    kaesten->addWidget(DiskAufteilungSicherungskopie);
    wie->addLayout(kaesten, 1);
    auto* pruefen = new QVBoxLayout;
    pruefen->addWidget(knopf(2, "Testen"));
    pruefen->addWidget(knopf(3, "Reparatur"));
    commask[2]->setParent(ElasticOne1[3]);
    commask[3]->setParent(ElasticOne1[3]);
    wie->addLayout(pruefen);
    spalte->addWidget(ElasticOne1[3]);

    // Which files
    TDBGrid1 = new ui::TDBGrid(ElasticOne1[0]);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    // The grid does no editing of its own. A click or the space bar goes through ZeileUmschalten,
    // which tests whether the row can be chosen and then counts again.
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    TDBGrid1->setColumnFooters(true);
    TDBGrid1->setFetchRowStyle(true);
    TDBGrid1->setMinimumHeight(160);
    spaltenEinrichten();
    // The columns must be laid out and held before the data is bound in the next line.
    TDBGrid1->HoldFields();
    // The grid works on the address of Dateien.Liste. The list is therefore emptied and refilled
    // in place, followed by a ReBind in gridAnzeigen, and must not be replaced by another object
    // while the grid exists.
    TDBGrid1->setArray(&Dateien.Liste);
    connect(TDBGrid1, &ui::TDBGrid::FetchRowStyleEvent, this,
            [this](int, const ui::GridLesezeichen& lz, ui::Style& stil) {
                // Without a source there is no row for the bookmark; -1 then leaves the style
                // unchanged. Rows with a tick are drawn bold, so a change of ticks needs a redraw,
                // which AuswahlAnzeigen asks for.
                const long zeile = TDBGrid1->quelle() ? TDBGrid1->quelle()->zeileVon(lz) : -1;
                if (zeile >= 0 && Dateien.Gewaehlt(zeile)) {
                    QFont f = TDBGrid1->font();
                    f.setBold(true);
                    stil.Font = f;
                }
            });
    connect(TDBGrid1, &ui::TDBGrid::MouseUp, this, [this](int knopf, int, double x, double y) {
        // The release toggles a row when it was button 1, in the Aktion column and over an actual
        // row; a release in the empty area below the rows is ignored.
        if (knopf != 1 || TDBGrid1->ColContaining(x) != spAktion || TDBGrid1->RowContaining(y) < 0) return;
        ZeileUmschalten(TDBGrid1->AktuelleZeile());
    });
    connect(TDBGrid1, &ui::TDBGrid::KeyDown, this, [this](int& KeyCode, int Shift) {
        if (KeyCode == ui::vbKeySpace && Shift == 0 && TDBGrid1->Col() == spAktion) {
            // KeyCode is passed by reference. Setting it to 0 marks the space bar as used, so the
            // grid doesn't act on it a second time.
            KeyCode = 0;
            ZeileUmschalten(TDBGrid1->AktuelleZeile());
        }
    });
    connect(TDBGrid1, &ui::TDBGrid::Click, this, [this] {
        // Focus that is already in the grid or in one of its inner widgets stays where it is.
        if (!TDBGrid1->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != TDBGrid1)
            TDBGrid1->setFocus();
    });
    spalte->addWidget(TDBGrid1, 1);

    // Status and buttons
    auto* unten = new QHBoxLayout;
    StatusAnzeige = new ui::ElastischesFeld(ElasticOne1[0]);
    StatusAnzeige->setObjectName(QStringLiteral("StatusAnzeige"));
    StatusAnzeige->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusAnzeige->setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusAnzeige->setFloodShowPct(true);
    StatusAnzeige->setMinimumHeight(2 * zeile + 8);
    StatusAnzeige->setVisible(false);
    unten->addWidget(StatusAnzeige, 1);
    // The buttons keep their size whether the status panel shows or not.
    unten->addStretch(0);
    unten->addWidget(knopf(1, "Sichern"));
    unten->addWidget(knopf(0, "Schließen"));
    for (QXXPButton* k : {commask[0], commask[1]}) k->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spalte->addLayout(unten);

    C1Hilfe = new ui::ElastischesFeld(ElasticOne1[0]);
    C1Hilfe->setObjectName(QStringLiteral("C1Hilfe"));
    C1Hilfe->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    C1Hilfe->setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    C1Hilfe->setMinimumHeight(zeile + 8);
    spalte->addWidget(C1Hilfe);

    // This has to remain the last step, because findChildren returns just the controls that exist
    // by now.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// The order of the titles fixes the column numbers used elsewhere: 0 holds the tick, 1 the name
// with the count in its footer, 3 the size with the byte sum, and 5 takes the remaining width.
// Moving a title means changing those places as well.
void ZipSicherungNeu::spaltenEinrichten() {
    TDBGrid1->ClearFields();
    const char* titel[] = {"Aktion", "Datei", "vom", "Größe in Byte", "Art", "Speicherort"};
    for (int i = 0; i < 6; ++i) {
        ui::Column& c = TDBGrid1->Columns().Add(i);
        c.setCaption(QString::fromUtf8(titel[i]));
        c.setLocked(true);
    }
    TDBGrid1->Columns(0).Values().Presentation = ui::dbgCheckBox;
    TDBGrid1->Columns(2).setNumberFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    TDBGrid1->Columns(3).setNumberFormat(QStringLiteral("#,###,###,###"));
    TDBGrid1->Columns(3).setAlignment(ui::dbgRight);
}

// Has to be called after construction and before the window is shown: Form_Load, the tooltips and
// the loading of the list read m_w and m_muster. The values are copied, so the caller's structure
// may go afterwards.
void ZipSicherungNeu::SicherungOptionen(const SicherungOptionenWerte& werte) {
    m_w = werte;
    m_muster = Mustertabelle::Aufbauen(werte.HauptDatei, werte.SicherungsMaske, werte.ReportVerzeichnis,
                                       werte.MandantNrAnzeigen);
    m_satzName = SatzName(werte.MandantNrAnzeigen);
    // F1 opens help when this is set. The comparison ignores case, so "hilfe.chm" counts too.
    m_htmlHilfe = BibliotheksHilfedatei().contains(QStringLiteral(".CHM"), Qt::CaseInsensitive);
}

QString ZipSicherungNeu::ZipDateinameErmitteln() const {
    return corvexa::ZipDateinameErmitteln(SicherungssatzNummer(), m_w.ZipDateiname, m_w.MandantNrAnzeigen);
}

// Returns the index of the checked button, 0 to 3, where 3 is "kein Satz gewählt". If none were
// checked the result would be 0, the same as "Alles".
int16_t ZipSicherungNeu::SicherungssatzNummer() const {
    for (int i = 0; i < 4; ++i)
        if (Sicherungssatz[size_t(i)]->isChecked()) return int16_t(i);
    return 0;
}

QString ZipSicherungNeu::Titeltext() const { return m_w.IniAnwendung + QStringLiteral(" - ") + windowTitle(); }

// Keeps the stored folder and the visible one equal. The list isn't reloaded here; that is up to
// the caller. The folder must end in a separator, because Sicherungssatz_Click puts the archive
// name directly behind it.
void ZipSicherungNeu::setLaufwerk(const QString& ordner) {
    m_laufwerk = ordner;
    Sicherungslaufwerk->setCaption(ordner);
}

void ZipSicherungNeu::Form_Load() {
    // Reads the saved settings and fits the window built by aufbauen to its mode. The list stays
    // empty here; Form_Activate fills it once the window is shown.
    const bool s = m_w.Sichern;
    auto lesen = [this](const char* schluessel, const QString& vorgabe) {
        return IniDateiLesen(m_w.IniAbschnitt, QString::fromUtf8(schluessel), vorgabe, m_w.IniDatei);
    };
    // 1-2
    if (!m_w.IconDatei.isEmpty()) setWindowIcon(QIcon(m_w.IconDatei));
    // Without a saved entry the default is "A:\", which SicherungslaufwerkNormalisieren replaces
    // with the documents folder.
    setLaufwerk(SicherungslaufwerkNormalisieren(lesen("SicherungsLaufwerk", QStringLiteral("A:\\"))));
    // 3
    DiskAufteilungSicherungskopie->setChecked(
        zahlVon(s ? lesen("SichernOptionen", QStringLiteral("0")) : lesen("RückSichernOptionen", QStringLiteral("1"))) != 0);
    // One box serves both modes under two INI keys, so a choice made for the backup doesn't change
    // the restore.
    ArchivKennung->setChecked(zahlVon(s ? lesen("SichernArchivierung", QStringLiteral("1"))
                                        : lesen("RückSichernArchivierung", QStringLiteral("1"))) != 0);
    // 4
    if (!m_w.MandantNrAnzeigen) {
        // Only the captions change. The indexes keep their meaning, so the code that evaluates the
        // choice needs no second case.
        Sicherungssatz[1]->setText(QStringLiteral("Haupt-Daten"));
        Vorbelegung[1]->setText(QStringLiteral("Aktuelle Datenbank"));
        Vorbelegung[2]->setText(QStringLiteral("Alle Datenbanken"));
    }
    // 5: the mode's texts and layout
    setCaption(s ? QStringLiteral("Daten-Sicherung") : QStringLiteral("Rück-Sicherung"));
    ElasticOne1[1]->setCaption(s ? QStringLiteral("Wohin sollen die Daten gesichert werden?")
                                 : QStringLiteral("Wo befinden sich die gesicherten Daten?"));
    ElasticOne1[2]->setCaption(s ? QStringLiteral("Was soll gesichert werden?")
                                 : QStringLiteral("Was soll zurückgesichert werden?"));
    ElasticOne1[3]->setCaption(s ? QStringLiteral("Wie soll gesichert werden?")
                                 : QStringLiteral("Wie soll zurückgesichert werden?"));
    // "No set" makes sense in a restore, where the list is read from an archive that has to be
    // picked first. A backup lists files from disk and can begin with "Alles".
    Sicherungssatz[3]->setVisible(!s);
    Vorbelegung[4]->setVisible(!s);
    NurGeänderteDateien->setVisible(s);
    ElasticOne1[6]->setVisible(s);
    commask[1]->setCaption(s ? QStringLiteral("Sichern") : QStringLiteral("Rücksichern"));
    commask[2]->setVisible(!s);
    commask[3]->setVisible(!s);
    if (s) {
        NurGeänderteDateien->setChecked(zahlVon(lesen("SichernNurGeänderteDateien", QStringLiteral("1"))) != 0);
        // Form_Unload stores this setting as the word True or False, unlike the other boxes with 1
        // or 0. Text that can't be read as a truth value yields false and so selects "Hinzufügen",
        // which keeps older entries in the archive.
        const bool ueberschreiben = vb::alsBool(vb::Variant(lesen("SichernGleicheDateiNamen", QStringLiteral("0"))))
                                        .value_or(false);
        DateiGleich[ueberschreiben ? 0 : 1]->setChecked(true);
        // No spanning over diskettes here: the box stays unticked and hidden;
        // its key is still written, so an older installation reads it.
        DiskAufteilungSicherungskopie->setChecked(false);
        DiskAufteilungSicherungskopie->setVisible(false);
    } else {
        // In a restore the same box stands for a copy of the files before they are overwritten,
        // stored under "RückSichernOptionen" and ticked by default.
        DiskAufteilungSicherungskopie->setText(QStringLiteral("Sicherungskopie erzeugen"));
        // A restore starts without a set and without a preselection, so opening the window reads
        // no archive. Test and repair stay locked until Sicherungssatz_Click has listed at least
        // one file.
        Sicherungssatz[3]->setChecked(true);
        Vorbelegung[4]->setChecked(true);
        setTabOrder(Vorbelegung[3], Vorbelegung[4]);
        commask[2]->setEnabled(false);
        commask[3]->setEnabled(false);
    }
    // 6-8
    TDBGrid1->setCaption(QStringLiteral("Liste der Dateien, die ") + (s ? QString() : QStringLiteral("zurück")) +
                         QStringLiteral("gesichert werden können"));
    TDBGrid1->Columns(2).setCaption(s ? QStringLiteral("Archiv") : QStringLiteral("vom"));
    // In a backup this column shows a tick instead of the date set up in spaltenEinrichten, in
    // line with its changed caption.
    if (s) TDBGrid1->Columns(2).Values().Presentation = ui::dbgCheckBox;
    // 9
    tooltipsSetzen();
    // 10-11
    HelpContextID = m_w.HilfeContextId;
    // 12: fonts follow the window's size when the caller asks so
    for (ui::ElastischesFeld* f : ElasticOne1) f->setSchriftSkalieren(m_w.VariableFontGröße);
    // 13
    FensterPosition(this, 0, false, 90, m_w.ModaleFensterPositionen, m_w.IniDatei, m_w.MDIHeight, m_w.MDIWidth,
                    m_w.MDILeft, m_w.MDITop);
    hilfezeileSetzen(nullptr);
    // From here on Form_Unload may save. Set earlier, an interrupted load could write half-read
    // settings back to the INI file.
    m_geladen = true;
}

void ZipSicherungNeu::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    if (!m_aktiviert) {
        // Set before the call is queued, so that another show event in the meantime doesn't queue
        // a second activation. The queued call belongs to this window and is dropped if the window
        // is destroyed first.
        m_aktiviert = true;
        // After the window is shown, so that a long list fills a visible window.
        QMetaObject::invokeMethod(this, [this] { Form_Activate(); }, Qt::QueuedConnection);
    }
}

// Runs the activation at once instead of through the event queue. It shares m_aktiviert with
// showEvent, so showing the window later doesn't load the list again.
void ZipSicherungNeu::ErsteAktivierung() {
    if (m_aktiviert) return;
    m_aktiviert = true;
    Form_Activate();
}

void ZipSicherungNeu::Form_Activate() {
    // Must come before the next line: Sicherungssatz_Click returns at once while the flag is
    // false, and the window would open with an empty list.
    m_ereignisschutz = true;
    Sicherungssatz_Click();
    if (m_w.Sichern) {
        // The button is enabled only if the preselection found something to back up, and a
        // disabled control can't take the focus.
        if (commask[1]->Enabled()) commask[1]->setFocus();
    } else {
        Sicherungssatz[3]->setFocus();
    }
}

void ZipSicherungNeu::Form_Unload(bool& cancel) {
    // Saves the settings under the keys that Form_Load reads. While a run is active nothing is
    // saved: the close request is refused and passed on as an abort.
    if (m_laeuft) {
        // The close box during a run stops it; the window closes when idle.
        m_abbruch = true;
        cancel = true;
        return;
    }
    // Nothing was read yet, or an earlier unload has already saved, so there is nothing to write.
    if (!m_geladen) return;
    FensterPosition(this, 1, false, 0, false, m_w.IniDatei, 0, 0, 0, 0);
    auto schreiben = [this](const char* schluessel, const vb::Variant& wert) {
        IniDateiSchreiben(m_w.IniAbschnitt, QString::fromUtf8(schluessel), wert, m_w.IniDatei);
    };
    const bool s = m_w.Sichern;
    // An INI file the restore replaced stays as restored.
    if (m_ersetzt.contains(m_w.IniDatei)) {
        m_geladen = false;
        return;
    }
    schreiben("SicherungsLaufwerk", vb::Variant(m_laufwerk));
    // The key depends on the mode and must stay in step with the one in Form_Load; a name changed
    // in one place would make the setting fall back to its default.
    schreiben(s ? "SichernOptionen" : "RückSichernOptionen",
              vb::Variant(int32_t(DiskAufteilungSicherungskopie->isChecked() ? 1 : 0)));
    schreiben(s ? "SichernArchivierung" : "RückSichernArchivierung",
              vb::Variant(int32_t(ArchivKennung->isChecked() ? 1 : 0)));
    if (s) {
        schreiben("SichernNurGeänderteDateien", vb::Variant(int32_t(NurGeänderteDateien->isChecked() ? 1 : 0)));
        schreiben("SichernGleicheDateiNamen",
                  vb::Variant(QString(DateiGleich[0]->isChecked() ? QStringLiteral("True") : QStringLiteral("False"))));
    }
    m_geladen = false;
}

void ZipSicherungNeu::reject() {
    // Esc and the close box: during a run only the abort flag.
    if (m_laeuft) {
        // The window can't go yet, because the run still works with its controls. The flag merely
        // asks the run to stop.
        m_abbruch = true;
        return;
    }
    // When idle, Esc takes the same way as the button "Schließen", so both end the dialog with the
    // same result.
    commask_Click(0);
}

void ZipSicherungNeu::Form_KeyDown(int& KeyCode, int Shift) {
    // The library's own help only: without a compiled help file F1 shows
    // nothing (the program's help would not know this window).
    if (KeyCode == ui::vbKeyF1 && Shift == 0) {
        KeyCode = 0;
        if (m_htmlHilfe) ui::HilfeZeigen(this, BibliotheksHilfedatei(), ui::HilfeKontext, HelpContextID);
    }
}

// The filter sits on the application, so each event is first checked for belonging to a widget of
// this window; other dialogs get theirs untouched. The cast is valid because isWidgetType was
// tested before it.
bool ZipSicherungNeu::eventFilter(QObject* obj, QEvent* ev) {
    if (obj->isWidgetType() && static_cast<QWidget*>(obj)->window() == this) {
        auto* w = static_cast<QWidget*>(obj);
        switch (ev->type()) {
        case QEvent::FocusIn: hilfezeileSetzen(w); break;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(ev);
            // Enter moves to the next control like Tab, except in the grid. Qt passes an unhandled
            // key on to the parents, so just the event of the focused widget counts; otherwise one
            // key press could move the focus several times.
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && w == QApplication::focusWidget() &&
                !TDBGrid1->isAncestorOf(w)) {
                TabulatorSenden();
                // Returning true swallows the key, so Enter doesn't also press a button.
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(ev);
            // Auto-repeat is left out, and the release is taken from the focused widget so that
            // its way up through the parents doesn't count. Without a focused widget the window
            // itself stands in.
            if (ke->key() == Qt::Key_Escape && !ke->isAutoRepeat() &&
                (QApplication::focusWidget() ? w == QApplication::focusWidget() : w == this))
                m_abbruch = true;
            break;
        }
        case QEvent::MouseButtonRelease:
            if (w == Sicherungslaufwerk) Laufwerk_Waehlen();
            break;
        default: break;
        }
    }
    // Focus changes, releases and unhandled keys go on to the base class and then to the control,
    // so the work above doesn't take anything away from them.
    return ui::Dialogfenster::eventFilter(obj, ev);
}

void ZipSicherungNeu::hilfezeileSetzen(QWidget* w) {
    // The chain below looks for the control that received the focus and words its help by mode.
    // Null is allowed and changes nothing.
    if (!w) return;
    const bool s = m_w.Sichern;
    QString text;
    // The text for button 1 is built from its caption, so it fits both modes: "Sichern
    // durchführen" or "Rücksichern durchführen".
    if (w == commask[0]) text = QStringLiteral("Aktion abbrechen bzw. Fenster schließen");
    else if (w == commask[1]) text = commask[1]->Caption() + QStringLiteral(" durchführen");
    else if (w == commask[2]) text = QStringLiteral("Sicherungssatz testen");
    else if (w == commask[3]) text = QStringLiteral("Sicherungssatz versuchen zu reparieren");
    else if (w == commask[4]) text = QStringLiteral("Sicherungslaufwerk einstellen");
    else if (std::find(Sicherungssatz.begin(), Sicherungssatz.end(), w) != Sicherungssatz.end())
        text = QStringLiteral("Einstellung, welcher Sicherungssatz verwendet werden soll");
    else if (std::find(Vorbelegung.begin(), Vorbelegung.end(), w) != Vorbelegung.end())
        text = QStringLiteral("Einstellung, welche Dateien in der Auswahlliste vorbelegt werden sollen");
    else if (w == NurGeänderteDateien)
        text = QStringLiteral("Einstellung, dass nur geänderte Dateien in der Auswahlliste vorbelegt werden sollen");
    else if (w == DateiGleich[0] || w == DateiGleich[1])
        text = QStringLiteral("Einstellung, ob bei gleichen Dateinamen im Sicherungssatz überschrieben oder "
                              "hinzugefügt werden soll");
    else if (w == DiskAufteilungSicherungskopie)
        text = QStringLiteral("Einstellung, dass ") +
               (s ? QStringLiteral("der Sicherungssatz auf mehrere Disketten aufgeteilt werden soll")
                  : QStringLiteral("vor dem Überschreiben die Dateien zuerst in einen \\Backup-Ordner kopiert werden "
                                   "sollen"));
    else if (w == ArchivKennung)
        text = QStringLiteral("Einstellung, dass das Archivkennzeichen der jeweiligen Dateien nach der Aktion "
                              "zurückgesetzt werden soll");
    else if (w == TDBGrid1 || TDBGrid1->isAncestorOf(w))
        text = QStringLiteral("Auswahl der Dateien, die ") + (s ? QString() : QStringLiteral("rück")) +
               QStringLiteral("gesichert werden können. Auswahl durch Aktion-Spalte (Mausklick / Leertaste).");
    // A control without a text of its own leaves the previous help standing instead of blanking
    // the line.
    if (!text.isEmpty()) C1Hilfe->setCaption(text);
}

void ZipSicherungNeu::tooltip(QWidget* w, const QString& text) {
    // If the factory delivers something else, the cast gives null and the control simply stays
    // without a tooltip; the window remains usable.
    std::unique_ptr<clsTooltip> tip(dynamic_cast<clsTooltip*>(TaldrinObjekt_clsTooltip()));
    if (!tip) return;
    tip->DisplayTooltip(w, text, QStringLiteral("Hinweis:"), clsTooltip::Information);
    // The window keeps the object. Without this the tooltip would be destroyed at the end of the
    // method.
    m_tooltips.push_back(std::move(tip));
}

void ZipSicherungNeu::tooltipsSetzen() {
    // Runs from Form_Load, when m_w and m_muster are filled, since several texts depend on the
    // mode or contain names from the mask table.
    const QString a = zeilen({"Hier stellen Sie den Speicherort ein, in dem die gesicherten Daten sich befinden.",
                              "In dem Verzeichnis wird der aktuell gewählte Sicherungssatz bei der Sicherung erzeugt",
                              "bzw. bei der Rücksicherung eingelesen.", "",
                              "Beachten Sie bitte, dass hier nur ein normal beschreibbares Medium eingestellt werden "
                              "kann.",
                              "Das ist z.B. ein Diskettenlaufwerk, ein USB-Stick, eine externe Festplatte etc., aber "
                              "kein CD- oder",
                              "DVD-Brennlaufwerk, die über spezielle Brennprogramme beschrieben werden."});
    // The casts give the braces one common element type; from different pointer types the loop
    // could not deduce a list.
    for (QWidget* w : {static_cast<QWidget*>(ElasticOne1[1]), static_cast<QWidget*>(Sicherungslaufwerk),
                       static_cast<QWidget*>(commask[4])})
        tooltip(w, a);
    tooltip(commask[2], zeilen({"Testet das aktuell eingelesene ZIP-Archiv auf eventuell",
                                "vorhandene Fehler in der internen Dateistruktur."}));
    tooltip(commask[3], zeilen({"Versucht das aktuell eingelesene ZIP-Archiv zu reparieren.",
                                "Eine Kopie der Zip-Datei sollte vorher erstellt worden sein."}));
    tooltip(ArchivKennung,
            zeilen({"Bei Einschaltung wird jeweils bei der bearbeiteten Datei die Archivkennung zurückgesetzt.",
                    "Damit können die geänderten Dateien sehr einfach ermittelt werden."}));
    // The box has a different meaning in each mode, so it needs two separate texts.
    if (m_w.Sichern)
        tooltip(DiskAufteilungSicherungskopie,
                zeilen({"Bei Einschaltung wird das Archiv auf mehrere Disketten verteilt. Das darf nur",
                        "dann eingeschaltet sein, wenn Sie auch wirklich auf Disketten sichern und der",
                        "Platz auf einer Diskette nicht ausreicht.", "",
                        "Diese Option ist nur noch aufgrund einer Abwärtskompatibilität vorhanden.",
                        "Eine Aufteilung ist aufgrund der geänderten Arbeitsweise nur noch dann möglich,",
                        "wenn ein einziger Speicherort gesichert wird. Bei unterschiedlichen Speicherorten",
                        "wird die Aufteilung ausgeschaltet. Außerdem muss die Hinzufügen-Option in dem",
                        "Zusammenhang ausgeschaltet sein.", "",
                        "Sobald mehrere Dateien aus unterschiedlichen Speicherorten zur Sicherung ausgewählt",
                        "sind, werden diese Optionen entsprechend automatisch eingestellt. Wir empfehlen in",
                        "dem Fall die Sicherung auf USB-Stick oder externe Festplatte vorzunehmen.",
                        "Das ist 1. günstiger und 2. deutlich schneller."}));
    else
        tooltip(DiskAufteilungSicherungskopie,
                zeilen({"Bei Einschaltung werden vor der Rücksicherung die zu überschreibenden",
                        "Dateien in einen \\Backup-Ordner kopiert."}));
    const QString g =
        zeilen({"Hiermit stellen Sie ein, was bei Dateien mit gleichem Namen im Zip-Archiv passieren soll.",
                "Sie können die bestehenden Dateien entweder überschreiben oder hinzufügen lassen.", "",
                "Durch Überschreiben werden ältere Sicherungen durch die neueren ersetzt, bei Hinzufügen",
                "verbleiben die älteren Sicherungen im Zip-Archiv und die neuen Sicherungen bekommen im",
                "Dateinamen den Vermerk _(Kopie_...). Dadurch wird das Zip-Archiv allerdings bei jeder",
                "Sicherung größer, der freie Speicherplatz auf dem Sicherungslaufwerk sollte daher auf jeden",
                "Fall ausreichend bemessen sein."});
    for (QWidget* w : {static_cast<QWidget*>(ElasticOne1[6]), static_cast<QWidget*>(DateiGleich[0]),
                       static_cast<QWidget*>(DateiGleich[1])})
        tooltip(w, g);
    // The parts come from zeilen, which ends without a break. The u'\r' pieces between them
    // separate the inserted names; two in a row make an empty line.
    const QString h =
        zeilen({"Hiermit stellen Sie ein, welcher Sicherungssatz verwendet werden soll. Dadurch wird das",
                "Zip-Archiv (Zip-Datei) festgelegt, das die Sicherungsdaten enthält.", "",
                "Der Sicherungssatz wird im eingestellten Sicherungslaufwerk gesucht. Der Dateiname wird dabei",
                "durch den Sicherungssatz festgelegt. Der Dateiname beginnt vorne mit dem <Programmnamen>",
                "gefolgt von <Sicherung> und den Namen des Sicherungssatzes <Alles>, <Mandanten> oder"}) +
        u'\r' + QStringLiteral("<Zusatz> plus die Dateiendung <.ZIP>, z.b. ") + m_muster.BeispielArchiv + u'\r' +
        u'\r' + QStringLiteral("Beachten Sie bitte, dass bei älteren Versionen ") + m_muster.AltversionHinweis +
        QStringLiteral(" der neue Sicherungssatz") + u'\r' +
        zeilen({"'Alles' noch nicht unterstützt wurde. Für einen Zugriff auf ältere Sicherungsdateien ist der "
                "Zugriff auf die",
                "älteren Sicherungssätze allerdings noch möglich. Je nachdem was Sie in der alten Version gesichert "
                "hatten,",
                "wählen Sie entweder 'Mandanten' bzw. 'Hauptdaten' oder 'Zusatzdaten' für den Zugriff auf die alten",
                "Sicherungsdaten aus."});
    for (QWidget* w : {static_cast<QWidget*>(ElasticOne1[4]), static_cast<QWidget*>(Sicherungssatz[0]),
                       static_cast<QWidget*>(Sicherungssatz[1]), static_cast<QWidget*>(Sicherungssatz[2])})
        tooltip(w, h);
    tooltip(Sicherungssatz[3],
            zeilen({"Falls noch kein Sicherungssatz eingestellt ist, wählen Sie bitte einen der Sicherungssätze",
                    "aus, damit das Programm das Zip-Archiv (Zip-Datei) einlesen kann.", "",
                    "Erst dann wird die Dateiliste mit den eingelesenen Dateien aufgefüllt. Ohne einen gewählten",
                    "Sicherungssatz ist daher keine Rücksicherung möglich."}));
    const QString empfehlung =
        zeilen({"Wir empfehlen die Vorbelegung auf 'Alles' und gleichzeitig die Option 'Nur geänderte Dateien' zu",
                "verwenden. Außerdem sollte die Option 'Archivierungskennzeichen zurücksetzen' eingeschaltet sein.",
                "Dadurch kann das Programm automatisch die geänderten Dateien erkennen und in die Sicherung",
                "einbeziehen."});
    // The closing empty entry leaves a break at the end, and the u'\r' behind it adds another,
    // which gives an empty line before the recommendation.
    QString j = zeilen({"Hiermit stellen Sie ein, welche Vorbelegung für die Auswahl der zu bearbeitenden Dateien",
                        "erfolgen soll. Bei Auswahl eines Sicherungssatzes wird die gewählte Vorbelegung "
                        "durchgeführt.",
                        "",
                        "Die Vorbelegung erfolgt durch Belegen der Spalte <Aktion> in der Dateiliste. Bei Verwendung",
                        "eines älteren Sicherungssatzes sind gewisse Kombinationen nicht möglich, die aber "
                        "automatisch",
                        "umgesetzt werden.", ""}) +
                u'\r' + empfehlung;
    // The hint on copies matters when restoring. Its leading empty entry plus the u'\r' in front
    // of it again produce an empty line.
    if (!m_w.Sichern)
        j += u'\r' + zeilen({"", "Falls mit der Hinzufügen-Option gesicherte Dateien mit der Kennung _(Kopie_... "
                                 "vorhanden sind,",
                             "wird die Vorbelegung bei den Kopien auf die Datei mit dem neuesten Datum umgesetzt."});
    tooltip(ElasticOne1[5], j);
    for (QRadioButton* v : Vorbelegung) tooltip(v, j);
    tooltip(NurGeänderteDateien,
            zeilen({"Hiermit stellen Sie ein, dass die Vorbelegung für die Auswahl der zu bearbeitenden Dateien",
                    "nur für die Dateien erfolgen soll, deren Archivierungskennzeichen gesetzt ist. Das sind "
                    "Dateien,",
                    "die seit der letzten Sicherung geändert wurden. Das Archivkennzeichen wird automatisch vom",
                    "Betriebssystem gesetzt.", ""}) +
                u'\r' + empfehlung);
}

void ZipSicherungNeu::statusZeigen(const QString& text, bool rot) {
    QPalette p = StatusAnzeige->palette();
    // The color is set on each call, so a normal message after a red one goes back to the usual
    // text color.
    p.setColor(QPalette::WindowText, rot ? QColor(255, 0, 0) : palette().color(QPalette::ButtonText));
    StatusAnzeige->setPalette(p);
    StatusAnzeige->setCaption(text);
    StatusAnzeige->setVisible(true);
}

// --- set choice, drive choice, grid -------------------------------------------

void ZipSicherungNeu::Sicherungssatz_Click() {
    // Loads the list for the chosen set: first the preselection is made to fit, then files are
    // collected from disk for a backup or from the archive for a restore, and finally the list is
    // completed, shown and preselected. The guard keeps a nested call out while the buttons are
    // being changed.
    if (!m_ereignisschutz) return;
    m_ereignisschutz = false;
    const int satz = SicherungssatzNummer();
    // A preselection that the set can't offer falls back to "Alle" before its button is disabled
    // below. Otherwise a disabled button would stay checked and VorauswahlSetzen would still use
    // it.
    if (satz == SatzMandanten && Vorbelegung[3]->isChecked()) Vorbelegung[0]->setChecked(true);
    else if (satz == SatzZusatz && (Vorbelegung[2]->isChecked() || Vorbelegung[1]->isChecked()))
        Vorbelegung[0]->setChecked(true);
    Vorbelegung[3]->setEnabled(satz != SatzMandanten);
    Vorbelegung[2]->setEnabled(satz != SatzZusatz);
    Vorbelegung[1]->setEnabled(satz != SatzZusatz);
    // Has to be true again before VorauswahlSetzen is called further down, which would otherwise
    // return without setting a tick.
    m_ereignisschutz = true;
    Dateien.Leeren();

    if (m_w.Sichern) {
        // The range includes both ends. The second condition of the loop keeps the index inside
        // the mask table should the range reach beyond it.
        const auto [von, bis] = SatzMuster(satz, m_muster.Anzahl());
        for (int i = von; i <= bis && i < m_muster.Anzahl(); ++i) {
            const Sicherungsmuster& m = m_muster.Muster(i);
            // The masks all add to the same list, which is why it was emptied before the loop and
            // not inside it. Category and mask number go along with each search.
            DateienSuchen(m.Verzeichnis, m.Maske, Dateien.Liste, m.Kategorie, int16_t(i));
        }
    } else {
        const QString name = ZipDateinameErmitteln();
        const QString archiv = m_laufwerk + name;
        // An empty name means that no set is chosen. It is tested first because the path would
        // then be the bare folder, and the user would be told of a missing file instead of being
        // asked for a set.
        if (!name.isEmpty() && DateiVorhanden(archiv)) {
            ZipEinstellungenZuruecksetzen();
            // Cleared before reading, so that an error from an earlier archive can't be taken for
            // one of this archive.
            m_archivfehler = {};
            SaxZIP1.Modus = ziparchiv::ZipModus::Auflisten;
            SaxZIP1.Archiv = archiv;
            // With the mode set to Auflisten the call reads the table of contents instead of
            // writing files. Its failure is picked up from m_archivfehler afterwards, not from a
            // return value.
            SaxZIP1.Entpacken();
            ZipEinstellungenZuruecksetzen();
            const Archivfehler fehler = std::exchange(m_archivfehler, {});
            if (fehler.code != 0) {
                // Nothing of a list that failed is shown: the user learns why.
                Dateien.Leeren();
                const QString text = ListeUnlesbarText(archiv, ArchivGrund(fehler.code, fehler.text));
                statusZeigen(text, true);
                ui::MousePointerSetzen(ui::vbDefault);
                ui::MsgBox(text, ui::vbOKOnly | ui::vbExclamation, Titeltext());
            } else {
                // The old message is emptied before the panel is hidden, so it can't reappear when
                // the panel is shown for something else.
                statusZeigen(QString());
                StatusAnzeige->setVisible(false);
            }
        } else if (!name.isEmpty()) {
            statusZeigen(QStringLiteral("Im gewählten Sicherungslaufwerk fehlt der Sicherungssatz\rDatei: ") + archiv,
                         true);
        } else {
            statusZeigen(QStringLiteral("Bitte wählen Sie zuerst oben einen Sicherungssatz aus"), true);
        }
    }
    // The order matters: the list is completed first, the grid is then bound to it with the totals
    // in its caption, and the preselection finally sets the ticks and redraws. It also runs after
    // a failed or missing archive, so that the grid shows the empty list and not the previous one.
    Dateien.Abschliessen(m_w.Sichern);
    gridAnzeigen();
    VorauswahlSetzen();
    QCoreApplication::processEvents();
    if (!m_w.Sichern) {
        // An empty list, whether from an unreadable archive or a missing choice, leaves nothing to
        // test or repair through this window.
        commask[2]->setEnabled(Dateien.Zeilen > 0);
        commask[3]->setEnabled(Dateien.Zeilen > 0);
    }
}

void ZipSicherungNeu::gridAnzeigen() {
    TDBGrid1->setCaption(QStringLiteral("Liste der Dateien, die ") + (m_w.Sichern ? QString() : QStringLiteral("zurück")) +
                         QStringLiteral("gesichert werden können (") + QString::number(Dateien.Zeilen) +
                         QStringLiteral(" Dateien mit ") +
                         vb::Format(vb::Variant(Dateien.Bytes), QStringLiteral("#,###,###,###")) +
                         QStringLiteral(" Bytes)"));
    // Shares of the grid's width; the last column takes what is left.
    const double breite = std::max(2000.0, TDBGrid1->Breite() - 600);
    // Example for a grid width of 10600 in a backup: breite is 10000, the five columns take 800,
    // 2500, 700, 1000 and 1400, and the last gets the remaining 3600. In a restore the date column
    // needs 1600, which leaves 2700.
    const double anteile[] = {0.08, 0.25, m_w.Sichern ? 0.07 : 0.16, 0.10, 0.14};
    double rest = breite;
    for (int i = 0; i < 5; ++i) {
        TDBGrid1->Columns(i).setWidth(breite * anteile[i]);
        rest -= breite * anteile[i];
    }
    // The shares above leave 36 or 27 percent, so the floor of a fifth takes effect only if they
    // are raised to more than 80 percent in total.
    TDBGrid1->Columns(5).setWidth(std::max(rest, breite * 0.2));
    // The list was refilled in place, so the grid has to be told to read it again.
    TDBGrid1->ReBind();
}

void ZipSicherungNeu::VorauswahlSetzen() {
    if (!m_ereignisschutz) return;
    // Stays 0, which is "Alle", if no button is checked.
    int art = 0;
    for (int i = 0; i < 5; ++i)
        if (Vorbelegung[size_t(i)]->isChecked()) art = i;
    // Sets the ticks in the list according to the chosen kind; AuswahlAnzeigen then shows the new
    // sums and decides on the start button.
    Dateien.Vorauswahl(art, NurGeänderteDateien->isChecked(), m_w.Sichern, DateinameVonPfad(m_w.HauptDatei));
    AuswahlAnzeigen();
}

void ZipSicherungNeu::AuswahlAnzeigen() {
    if (!m_ereignisschutz) return;
    // Relies on the counts kept in Dateien, so whoever changes ticks has to recount before calling
    // this.
    TDBGrid1->Columns(1).setFooterText(QStringLiteral("Gewählte Dateien: ") + QString::number(Dateien.GewaehlteDateien));
    TDBGrid1->Columns(3).setFooterText(
        vb::Format(vb::Variant(Dateien.GewaehlteBytes), QStringLiteral("#,###,###,###")));
    TDBGrid1->ansichtenNeuZeichnen();
    // Both sums must be above zero: a selection made up of nothing but empty files, 0 bytes in
    // total, leaves the button disabled.
    commask[1]->setEnabled(Dateien.GewaehlteBytes > 0 && Dateien.GewaehlteDateien > 0);
    if (!m_w.Sichern) return;
    // The rest concerns the backup. Files from two or more locations rule out spanning, so the box
    // is cleared and locked; with fewer than two locations it is released again.
    Dateien.SpeicherorteSammeln();
    if (Dateien.Speicherorte.size() > 1 && DiskAufteilungSicherungskopie->isChecked())
        DiskAufteilungSicherungskopie->setChecked(false);
    DiskAufteilungSicherungskopie->setEnabled(Dateien.Speicherorte.size() < 2);
}

void ZipSicherungNeu::ZeileUmschalten(long zeile) {
    // The bounds are checked before Waehlbar looks at the row, so -1 for "no row" or a row beyond
    // the end does nothing. Rows that can't be chosen keep their state.
    if (!m_ereignisschutz || zeile < 0 || zeile >= Dateien.Liste.Count(1) || !Dateien.Waehlbar(zeile)) return;
    // The value goes straight into the list behind the grid. No edit takes place in the grid
    // itself, so the follow-up work has to be called by hand in the next line.
    Dateien.Liste.SetValue(zeile, spAktion, vb::Variant(!Dateien.Gewaehlt(zeile)));
    TDBGrid1_AfterUpdate(zeile);
}

void ZipSicherungNeu::TDBGrid1_AfterUpdate(long zeile) {
    if (!m_ereignisschutz) return;
    // When an archive holds several versions of a file, choosing one takes the tick from the
    // others. This comes before the recount, so the footer and the start button reflect what is
    // really left.
    if (!m_w.Sichern && Dateien.Kopien) Dateien.AndereVersionenAbwaehlen(zeile);
    Dateien.Zaehlen();
    AuswahlAnzeigen();
}

// laufwerk is the start folder on the way in and the result on the way out. If the choice is
// cancelled or no dialog can be created, the result is false and laufwerk keeps its value.
bool SicherungslaufwerkWaehlen(QWidget* fenster, QString& laufwerk) {
    QString gewaehlt;
    // A hook that is set replaces the dialog completely; its false counts as a cancel in the same
    // way.
    if (SicherungsNaht().ordnerWahl) {
        if (!SicherungsNaht().ordnerWahl(laufwerk, gewaehlt)) return false;
    } else {
        std::unique_ptr<mBrowseDialog> dlg(dynamic_cast<mBrowseDialog*>(TaldrinObjekt_mBrowseDialog()));
        if (!dlg) return false;
        dlg->setBrowseStartDir(laufwerk);
        dlg->setBrowseMitNeu(true);
        dlg->setBrowseTitel(QStringLiteral("Bitte wählen Sie das Sicherungslaufwerk/Verzeichnis aus\r\nAlte Einstellung: ") +
                                laufwerk,
                            QStringLiteral("Sicherungslaufwerk einstellen"), fenster);
        if (!dlg->Show()) return false;
        gewaehlt = dlg->ReturnPath();
    }
    // If an archive itself was picked, its folder is what counts. The separator is added
    // afterwards, since callers append file names directly.
    if (gewaehlt.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive)) gewaehlt = VerzeichnisErmitteln(gewaehlt, QString());
    laufwerk = PfadMitBackslash(gewaehlt);
    return true;
}

void ZipSicherungNeu::Laufwerk_Waehlen() {
    if (!m_ereignisschutz) return;
    // Works on a copy, so a cancelled choice leaves the window's folder and its caption untouched.
    QString laufwerk = m_laufwerk;
    if (!SicherungslaufwerkWaehlen(this, laufwerk)) return;
    setLaufwerk(laufwerk);
    if (!m_w.Sichern) {
        // Another folder means other archives, so a restore goes back to "no set" and drops the
        // old list. setChecked sends no clicked signal, hence the direct call. A backup keeps its
        // list, which comes from the masks and not from this folder.
        Sicherungssatz[3]->setChecked(true);
        Sicherungssatz_Click();
    }
}

void ZipSicherungNeu::commask_Click(int Index) {
    switch (Index) {
    case 0:
        // Closing is possible only when idle, since a run still uses the window. The result is
        // Accepted also for Esc, because reject comes here as well.
        if (!m_laeuft) done(QDialog::Accepted);
        break;
    case 1:
        if (m_w.Sichern) Sicherung();
        else Ruecksicherung();
        break;
    case 2: TestOderReparatur(false); break;
    case 3: TestOderReparatur(true); break;
    case 4: Laufwerk_Waehlen(); break;
    default: break;
    }
}

void ZipSicherungNeu::ZipEinstellungenZuruecksetzen() {
    // Clears what an operation leaves behind on the shared ZIP object, so the next one can't pick
    // up old paths or names. Modus is not touched, so an operation that depends on it has to set
    // it first.
    SaxZIP1.Archiv.clear();
    SaxZIP1.Quellordner.clear();
    SaxZIP1.Namen.clear();
    SaxZIP1.Zielordner.clear();
}

// --- Sichern ----------------------------------------------------------------------

namespace {

// Carries out a caller's order: it translates the order into window options, picks one of the two
// windows by the INI switch, shows it modally and keeps the list of replaced files for the caller.
class SichernObjekt final : public Sichern {
public:
    void Daten(const Sicherungsauftrag& a) override {
        // Emptied first, so that a call that fails on the way doesn't leave the list of the
        // previous one standing.
        m_ersetzt.clear();
        try {
            const Produktschluessel p = ProduktschluesselVon(a.mIniAnwendung);
            // Must happen before a window gets its options: SicherungOptionen asks for this file
            // name to decide whether F1 can show help.
            BibliotheksHilfedateiSetzen(a.mHilfeDatei);
            SicherungOptionenWerte w;
            w.Sichern = a.mSichernFlag;
            w.Kommentar = a.mKommentar;
            w.HauptDatei = a.mHauptDatei;
            w.SicherungsMaske = a.mSicherungsMaske;
            w.ZipDateiname = a.mZipDateiname;
            w.AktuellesDatenlaufwerk = a.mAktuellesDatenlaufwerk;
            w.ReportVerzeichnis = a.mReportVerzeichnis;
            w.Fnt = a.mFnt;
            w.IconDatei = a.mIconDatei;
            w.AktuellerMandant = a.mAktuellerMandant;
            w.IniDatei = a.mIniDatei;
            w.IniAnwendung = a.mIniAnwendung;
            w.IniAbschnitt = a.mIniAbschnitt;
            w.MDIHeight = float(a.mMDIHeight);
            w.MDIWidth = float(a.mMDIWidth);
            w.MDILeft = float(a.mMDILeft);
            w.MDITop = float(a.mMDITop);
            w.ModaleFensterPositionen = a.mModaleFensterPositionen;
            w.HilfeContextId = a.mHilfeContextId;
            // This value and the mask come from the product key derived from the application's
            // name; the order itself has no field for them here.
            w.MandantNrAnzeigen = p.MandantNrAnzeigen;
            w.VariableFontGröße = a.mVariableFontGroesse;
            w.MandantMaske = p.Maske;
            // The switch off: the classic window.
            if (AnfuegeOptionLesen(a.mIniDatei, a.mIniAbschnitt)) zeigen<ZipSicherungNeu>(w);
            else zeigen<ZipSicherung>(w);
        } catch (...) {
            // nothing of the window reaches the caller
        }
        // Stands after the try block, so the pointer returns to normal even if an exception ended
        // a run under the hourglass.
        ui::MousePointerSetzen(ui::vbDefault);
    }

private:
    // Works with either window class as long as it offers SicherungOptionen, ZeigenModal and
    // ErsetzteDateien. The options go in before the window is shown, because loading depends on
    // them.
    template <class Fenster>
    void zeigen(const SicherungOptionenWerte& w) {
        auto fenster = std::make_unique<Fenster>();
        fenster->SicherungOptionen(w);
        fenster->ZeigenModal();
        // Taken after the modal window has closed and before it is destroyed at the end of the
        // method. If ZeigenModal throws, the list stays empty.
        m_ersetzt = fenster->ErsetzteDateien();
    }
};

}  // namespace

TALDRIN_OBJEKTFABRIK(Sichern, SichernObjekt)

}  // namespace corvexa
