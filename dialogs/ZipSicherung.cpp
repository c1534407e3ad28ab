// The classic backup window: its controls, loading, keys, help line and
// settings, the set choices, the two lists with their preselection and the
// folder choice. The runs and the ZIP events are in ZipSicherungLauf.cpp.

#include "dialogs/ZipSicherung.h"

#include <utility>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelection>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "dialogs/Module1.h"
#include "dialogs/WebUpdate.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "platform/zip/Zip.h"

namespace corvexa {

namespace {

QFont tahoma() {
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(9.75);
    return f;
}

// A list entry sorted by name without regard to case.
class Listeneintrag final : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // Names that differ only in case are ordered by a second, case-sensitive comparison. "a.mdb"
    // and "A.MDB" therefore keep a fixed order, and two entries count as equal only when their
    // texts are identical.
    bool operator<(const QListWidgetItem& other) const override {
        const int c = text().compare(other.text(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : text() < other.text();
    }
};

// Entries that listeFuellen greyed have no item flags and fail this test. Both preselection
// methods ask it, so a greyed entry is never selected by code either.
bool waehlbar(const QListWidgetItem* it) { return it->flags() & Qt::ItemIsSelectable; }

// The leading digits as a number: "001.MDB" gives 1.
long fuehrendeZahl(const QString& text) {
    // Text without a leading digit gives 0, which is the same result as "000.MDB". The loop stops
    // once n is above 1000000, so the result is at most 10000009 and a long run of digits cannot
    // overflow a 32-bit long.
    long n = 0;
    for (QChar c : text) {
        if (!c.isDigit()) break;
        n = n * 10 + c.digitValue();
        if (n > 1000000) break;
    }
    return n;
}

}  // namespace

// Only builds and connects the controls; nothing here depends on the mode. SicherungOptionen has
// to fill m_w before Form_Load runs, because captions, mode, fonts and the INI section are all
// read from there.
ZipSicherung::ZipSicherung() : ui::Dialogfenster(QStringLiteral("ZipSicherung")) {
    setObjectName(QStringLiteral("ZipSicherung"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    KeyPreview = true;
    setMinimumSize(560, 430);
    aufbauen();
    zipEreignisseVerbinden();
}

ZipSicherung::~ZipSicherung() = default;

// Builds the whole window once, with both pages whatever the mode; Form_Load later enables just
// one of them. The indexes given to the control arrays are fixed rules: the click handlers, the
// help line and Form_Load all address the controls by them.
void ZipSicherung::aufbauen() {
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    // With rahmen the caption stands at the top edge and works as a group title. A layout inside
    // such a field must leave that line free, which is why these layouts use a top margin of zeile
    // + 6.
    auto feld = [](QWidget* eltern, const QString& name, bool rahmen) {
        auto* f = new ui::ElastischesFeld(eltern);
        f->setObjectName(name);
        f->setResizeChildren(false);
        f->setCaptionAlignment(Qt::AlignLeft | (rahmen ? Qt::AlignTop : Qt::AlignVCenter));
        f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return f;
    };
    ElasticOne1[0] = feld(this, QStringLiteral("ElasticOne1(0)"), false);
    ElasticOne1[0]->setFrameStyle(QFrame::NoFrame);
    aussen->addWidget(ElasticOne1[0]);
    auto* spalte = new QVBoxLayout(ElasticOne1[0]);
    const int zeile = fontMetrics().height();

    // The index i is the slot in commask and also the argument of commask_Click: 0 closes or
    // aborts, 1 starts the run, 2 tests, 3 repairs and 4 chooses the folder. A new button needs
    // its own index in all three places: array, handler and help line.
    auto knopf = [this](QWidget* eltern, int i, const char* text) {
        auto* b = new QXXPButton(eltern);
        b->setObjectName(QStringLiteral("commask(%1)").arg(i));
        // The look all five share.
        b->setButtonType(QXXPButton::WindowsXP);
        b->setColorScheme(QXXPButton::Custom);
        b->setBackColor(16777215);
        b->setBackOver(16777215);
        b->setForeColor(0);
        b->setForeOver(16711680);
        b->setMouseIcon(QCursor(Qt::PointingHandCursor));
        b->setMousePointer(ui::vbCustom);
        b->setFont(tahoma());
        b->setCaption(QString::fromUtf8(text));
        b->setMinimumSize(100, 28);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->Click.verbinden([this, i] { commask_Click(i); });
        commask[size_t(i)] = b;
        return b;
    };
    auto option = [](QWidget* eltern, const QString& name, const char* text, const char* tip) {
        auto* o = new QRadioButton(QString::fromUtf8(text), eltern);
        o->setObjectName(name);
        o->setFont(tahoma());
        o->setToolTip(QString::fromUtf8(tip));
        return o;
    };
    auto liste = [](QWidget* eltern, const char* name, const char* tip) {
        auto* l = new QListWidget(eltern);
        l->setObjectName(QString::fromUtf8(name));
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setToolTip(QString::fromUtf8(tip));
        l->setFont(tahoma());
        l->setUniformItemSizes(true);
        return l;
    };
    // The field takes whole numbers from 0 to 999 and no null. Index 0 belongs to the backup page
    // and index 1 to the restore page, and MandantenNr_Change tells them apart by it.
    auto nummer = [](QWidget* eltern, int i) {
        auto* n = new ui::Zahlenfeld(eltern);
        n->setObjectName(QStringLiteral("MandantenNr(%1)").arg(i));
        n->setFormat(QStringLiteral("##0"));
        n->setDisplayFormat(QStringLiteral("##0"));
        n->setMinValue(0);
        n->setMaxValue(999);
        n->setAllowNull(false);
        n->setToolTip(QStringLiteral("Mandanten-Nr"));
        n->setFixedWidth(60);
        return n;
    };

    // The backup folder
    ElasticOne1[1] = feld(ElasticOne1[0], QStringLiteral("ElasticOne1(1)"), true);
    ElasticOne1[1]->setCaption(QStringLiteral("Aktuell eingestelltes Sicherungslaufwerk"));
    auto* ort = new QHBoxLayout(ElasticOne1[1]);
    ort->setContentsMargins(6, zeile + 6, 6, 6);
    Sicherungslaufwerk = feld(ElasticOne1[1], QStringLiteral("Sicherungslaufwerk"), false);
    Sicherungslaufwerk->setMinimumHeight(zeile + 10);
    ort->addWidget(Sicherungslaufwerk, 1);
    ort->addWidget(knopf(ElasticOne1[1], 4, "Auswahl..."));
    spalte->addWidget(ElasticOne1[1]);

    TabOne1 = new ui::Register(ElasticOne1[0]);
    TabOne1->setObjectName(QStringLiteral("TabOne1"));

    // Page 0: backup
    ElasticOne1[2] = feld(nullptr, QStringLiteral("ElasticOne1(2)"), false);
    ElasticOne1[2]->setFrameStyle(QFrame::NoFrame);
    auto* seite0 = new QHBoxLayout(ElasticOne1[2]);
    List1 = liste(ElasticOne1[2], "List1", "Liste der zu sichernden Dateien");
    seite0->addWidget(List1, 1);
    auto* rechts0 = new QVBoxLayout;
    ElasticOne1[6] = feld(ElasticOne1[2], QStringLiteral("ElasticOne1(6)"), true);
    ElasticOne1[6]->setCaption(QStringLiteral("Auswahl der zu sichernden Dateien"));
    auto* saetze0 = new QVBoxLayout(ElasticOne1[6]);
    saetze0->setContentsMargins(6, zeile + 6, 6, 6);
    Option1[0] = option(ElasticOne1[6], QStringLiteral("Option1(0)"), "Mandanten-Daten", "Auswahl des Sicherungssatzes");
    Option1[1] = option(ElasticOne1[6], QStringLiteral("Option1(1)"), "Zusatz-Daten", "Auswahl des Sicherungssatzes");
    Option1[0]->setChecked(true);
    saetze0->addWidget(Option1[0]);
    saetze0->addWidget(Option1[1]);
    rechts0->addWidget(ElasticOne1[6]);
    // The client choice gets a field of its own because Qt makes radio buttons with the same
    // parent exclude each other. In one field with Option1, choosing a client option would untick
    // the chosen set.
    ElasticOne1[5] = feld(ElasticOne1[2], QStringLiteral("ElasticOne1(5)"), false);
    auto* mandant0 = new QGridLayout(ElasticOne1[5]);
    // MandantAuswahl 2 and 3 are on the backup page, 0 and 1 on the restore page. Even indexes
    // mean one client and odd ones all; Form_Load relies on this when it renames them with i % 2.
    MandantAuswahl[2] = option(ElasticOne1[5], QStringLiteral("MandantAuswahl(2)"), "Mandant-Nr -->",
                               "Aktuelle Datenbank sichern");
    MandantAuswahl[3] = option(ElasticOne1[5], QStringLiteral("MandantAuswahl(3)"), "Alle Mandanten",
                               "Alle Datenbanken sichern");
    MandantenNr[0] = nummer(ElasticOne1[5], 0);
    MandantAuswahl[2]->setChecked(true);
    mandant0->addWidget(MandantAuswahl[2], 0, 0);
    mandant0->addWidget(MandantenNr[0], 0, 1);
    mandant0->addWidget(MandantAuswahl[3], 1, 0, 1, 2);
    rechts0->addWidget(ElasticOne1[5]);
    DiskAufteilung = new ui::Kontrollkaestchen(QStringLiteral("Mit Disketten-Aufteilung"), ElasticOne1[2]);
    DiskAufteilung->setObjectName(QStringLiteral("DiskAufteilung"));
    DiskAufteilung->setFont(tahoma());
    rechts0->addWidget(DiskAufteilung);
    rechts0->addStretch(1);
    ByteAnzahl = feld(ElasticOne1[2], QStringLiteral("ByteAnzahl"), false);
    ByteAnzahl->setMinimumHeight(2 * zeile + 8);
    rechts0->addWidget(ByteAnzahl);
    seite0->addLayout(rechts0);
    TabOne1->TabHinzufuegen(ElasticOne1[2], QStringLiteral("Sicherung"));

    // Page 1: restore
    ElasticOne1[3] = feld(nullptr, QStringLiteral("ElasticOne1(3)"), false);
    ElasticOne1[3]->setFrameStyle(QFrame::NoFrame);
    auto* seite1 = new QHBoxLayout(ElasticOne1[3]);
    List2 = liste(ElasticOne1[3], "List2", "Dateiliste des gewählten Sicherungs-Archivs");
    seite1->addWidget(List2, 1);
    auto* rechts1 = new QVBoxLayout;
    ElasticOne1[4] = feld(ElasticOne1[3], QStringLiteral("ElasticOne1(4)"), true);
    ElasticOne1[4]->setCaption(QStringLiteral("Auswahl Sicherungssatz"));
    auto* saetze1 = new QVBoxLayout(ElasticOne1[4]);
    saetze1->setContentsMargins(6, zeile + 6, 6, 6);
    Sicherungssatz[0] = option(ElasticOne1[4], QStringLiteral("Sicherungssatz(0)"), "Kein Sicherungssatz gewählt",
                               "Keinen Sicherungssatz benutzen");
    Sicherungssatz[1] = option(ElasticOne1[4], QStringLiteral("Sicherungssatz(1)"), "Mandanten-Daten",
                               "Mandanten-Sicherungssatz benutzen");
    Sicherungssatz[2] = option(ElasticOne1[4], QStringLiteral("Sicherungssatz(2)"), "Zusatz-Daten",
                               "Zusatzdaten-Sicherungssatz benutzen");
    Sicherungssatz[0]->setChecked(true);
    // Nested inside the set choice so that the client options sit below "Mandanten-Daten", yet
    // with their own parent. Otherwise these two and the three Sicherungssatz buttons would form a
    // single exclusive group.
    ElasticOne1[7] = feld(ElasticOne1[4], QStringLiteral("ElasticOne1(7)"), false);
    auto* mandant1 = new QGridLayout(ElasticOne1[7]);
    MandantAuswahl[0] = option(ElasticOne1[7], QStringLiteral("MandantAuswahl(0)"), "Mandant-Nr -->",
                               "Aktuelle Datenbank rücksichern");
    MandantAuswahl[1] = option(ElasticOne1[7], QStringLiteral("MandantAuswahl(1)"), "Alle Mandanten",
                               "Alle Datenbanken rücksichern");
    MandantenNr[1] = nummer(ElasticOne1[7], 1);
    MandantAuswahl[0]->setChecked(true);
    // Matches the start state, in which no set is chosen. mandantenknoepfe enables both options as
    // soon as the client set is picked.
    MandantAuswahl[0]->setEnabled(false);
    MandantAuswahl[1]->setEnabled(false);
    mandant1->addWidget(MandantAuswahl[0], 0, 0);
    mandant1->addWidget(MandantenNr[1], 0, 1);
    mandant1->addWidget(MandantAuswahl[1], 1, 0, 1, 2);
    saetze1->addWidget(Sicherungssatz[0]);
    saetze1->addWidget(Sicherungssatz[1]);
    saetze1->addWidget(ElasticOne1[7]);
    saetze1->addWidget(Sicherungssatz[2]);
    rechts1->addWidget(ElasticOne1[4]);
    BackupKopie = new ui::Kontrollkaestchen(QStringLiteral("Sicherheitskopie erzeugen"), ElasticOne1[3]);
    BackupKopie->setObjectName(QStringLiteral("BackupKopie"));
    BackupKopie->setFont(tahoma());
    rechts1->addWidget(BackupKopie);
    SicherungsInfo = feld(ElasticOne1[3], QStringLiteral("SicherungsInfo"), false);
    SicherungsInfo->setMinimumHeight(3 * zeile + 8);
    SicherungsInfo->setMinimumWidth(240);
    rechts1->addWidget(SicherungsInfo);
    rechts1->addStretch(1);
    auto* pruefen = new QHBoxLayout;
    pruefen->addWidget(knopf(ElasticOne1[3], 2, "Testen"));
    pruefen->addWidget(knopf(ElasticOne1[3], 3, "Reparatur"));
    rechts1->addLayout(pruefen);
    seite1->addLayout(rechts1);
    TabOne1->TabHinzufuegen(ElasticOne1[3], QStringLiteral("Rücksicherung"));
    spalte->addWidget(TabOne1, 1);

    // Status and buttons
    auto* unten = new QHBoxLayout;
    StatusAnzeige = feld(ElasticOne1[0], QStringLiteral("StatusAnzeige"), false);
    StatusAnzeige->setMinimumHeight(zeile + 12);
    StatusAnzeige->setVisible(false);
    unten->addWidget(StatusAnzeige, 1);
    unten->addStretch(0);
    unten->addWidget(knopf(ElasticOne1[0], 1, "Sichern"));
    unten->addWidget(knopf(ElasticOne1[0], 0, "Schließen"));
    spalte->addLayout(unten);
    C1Hilfe = feld(ElasticOne1[0], QStringLiteral("C1Hilfe"), false);
    C1Hilfe->setMinimumHeight(zeile + 8);
    spalte->addWidget(C1Hilfe);
    // A frame's caption stays on its one line.
    for (ui::ElastischesFeld* f : {ElasticOne1[1], ElasticOne1[4], ElasticOne1[6]})
        f->setMinimumWidth(QFontMetrics(f->font()).horizontalAdvance(f->Caption()) + 16);

    // QRadioButton::clicked comes from a click, not from setChecked. Code that changes a choice
    // therefore has to call the handler itself, as Form_Activate does, and the handlers may call
    // setChecked without starting themselves again.
    for (int i = 0; i < 2; ++i) {
        connect(Option1[size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
        MandantenNr[size_t(i)]->Change.verbinden([this, i] { MandantenNr_Change(i); });
    }
    for (int i = 0; i < 3; ++i)
        connect(Sicherungssatz[size_t(i)], &QRadioButton::clicked, this, [this, i] { Sicherungssatz_Click(i); });
    for (int i = 0; i < 4; ++i)
        connect(MandantAuswahl[size_t(i)], &QRadioButton::clicked, this, [this, i] { MandantAuswahl_Click(i); });
    // A list's Click also comes when code changes its selection.
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { List1_Click(); });
    connect(List2, &QListWidget::itemSelectionChanged, this, [this] { List2_Click(); });
    // This must stay the last step: findChildren sees just the widgets that exist now, and a
    // control created later would not update the help line when it gets the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Takes over the caller's values and splits the mask list into numbered slots. Slot 0 is the main
// file, slot 1 holds the further files of the main set, and slots 2 and up belong to the
// additional set. Option1_Click and zusatzordnerVon depend on this numbering. Trimming empty slots
// at the end never removes slots 0 and 1.
void ZipSicherung::SicherungOptionen(const SicherungOptionenWerte& werte) {
    m_w = werte;
    QStringList teile;
    const int n = werte.SicherungsMaske.isEmpty() ? 0 : TextZerlegen(werte.SicherungsMaske, QStringLiteral(";"), teile);
    // One slot more than there are parts, because slot 0 is the main file and TextZerlegen's parts
    // are read from index 1. An empty mask list gives n = 0 and leaves slot 0 alone.
    m_masken.assign(size_t(n + 1), {});
    m_masken[0] = {VerzeichnisErmitteln(werte.HauptDatei, werte.ReportVerzeichnis), DateinameVonPfad(werte.HauptDatei)};
    for (int i = 1; i <= n; ++i) {
        // Split at the first "*": the folder before it, the mask from it on.
        const QString eintrag = teile.value(i);
        const qsizetype stern = eintrag.indexOf(u'*');
        // "C:\Daten\*.MDB" becomes the folder "C:\Daten\" and the pattern "*.MDB". An entry
        // without "*" leaves its slot empty instead of dropping it, so the slots behind it keep
        // their numbers.
        if (stern >= 0) m_masken[size_t(i)] = {eintrag.left(stern), eintrag.mid(stern)};
    }
    // The main program's list ends with ";": no empty last mask.
    while (m_masken.size() > 2 && m_masken.back().Muster.isEmpty() && m_masken.back().Ordner.isEmpty())
        m_masken.pop_back();
    m_satzName = SatzName(werte.MandantNrAnzeigen);
    m_htmlHilfe = BibliotheksHilfedatei().contains(QStringLiteral(".CHM"), Qt::CaseInsensitive);
}

QString ZipSicherung::Titeltext() const { return m_w.IniAnwendung + QStringLiteral(" - ") + windowTitle(); }

// Here satz is 0 for the main set and anything else for the additional one, so callers holding a
// Sicherungssatz index pass it less one. The parts are joined without a separator; m_laufwerk must
// already end with one, as "A:\" does.
QString ZipSicherung::Archivpfad(int satz) const {
    return m_laufwerk + m_w.ZipDateiname + (satz == 0 ? m_satzName : QStringLiteral("Zusatz")) + QStringLiteral(".ZIP");
}

// The one place where m_laufwerk and its display change together. Assigning the member directly
// would leave the window showing a folder that Archivpfad no longer uses.
void ZipSicherung::setLaufwerk(const QString& ordner) {
    m_laufwerk = ordner;
    Sicherungslaufwerk->setCaption(ordner);
}

void ZipSicherung::satzTextSetzen(int satz) {
    m_satzText = QStringLiteral("Sicherungssatz: ") + (satz == 0 ? m_satzName : QStringLiteral("Zusatz")) +
                 QStringLiteral("-Daten");
}

// Returns the index of the ticked button: 0 for no set, 1 for the main set, 2 for the additional
// one. This is one higher than the number Archivpfad and satzTextSetzen expect.
int ZipSicherung::gewaehlterSatz() const {
    for (int i = 0; i < 3; ++i)
        if (Sicherungssatz[size_t(i)]->isChecked()) return i;
    return 0;
}

// Brings the stored settings and the caller's options into the controls. The lists stay empty
// here; Form_Activate fills them later. Setting m_geladen at the end allows Form_Unload to write
// the settings back, so a window that was never loaded cannot overwrite the INI file with its
// start values.
void ZipSicherung::Form_Load() {
    const bool s = m_w.Sichern;
    auto lesen = [this](const char* schluessel, const QString& vorgabe) {
        return IniDateiLesen(m_w.IniAbschnitt, QString::fromUtf8(schluessel), vorgabe, m_w.IniDatei);
    };
    // 1-2
    for (ui::ElastischesFeld* f : ElasticOne1) {
        // Font scaling is off while family, texts and captions are being changed. Step 11 sets it
        // to what VariableFontGröße asks for.
        f->setSchriftSkalieren(false);
        if (!m_w.Fnt.family().isEmpty()) {
            // Only the family comes from the caller's font at this point; size and style of the
            // field's own font are kept.
            QFont schrift = f->font();
            schrift.setFamily(m_w.Fnt.family());
            f->setFont(schrift);
        }
    }
    if (!m_w.IconDatei.isEmpty()) setWindowIcon(QIcon(m_w.IconDatei));
    // 3
    m_mitSpeicherort = vb::alsBool(vb::Variant(lesen("ZusatzDateienMitSpeicherort", QString()))).value_or(false);
    // 4: the drive rule of the newer window
    setLaufwerk(SicherungslaufwerkNormalisieren(lesen("SicherungsLaufwerk", QStringLiteral("A:\\"))));
    // 5: no spanning over diskettes here; the box stays unticked and hidden
    DiskAufteilung->setValue(0);
    DiskAufteilung->setVisible(false);
    // Only the part before the first comma counts: "1,0" gives "1" and ticks the box, "0" or
    // anything else clears it. A missing key falls back to "1", so the safety copy is on by
    // default.
    BackupKopie->setValue(vb::Val(vb::Variant(lesen("RückSichernOptionen", QStringLiteral("1")).section(u',', 0, 0))) == 1
                              ? 1
                              : 0);
    // 6-8
    for (ui::Zahlenfeld* f : MandantenNr) {
        // A Change event raised by this assignment has no effect, since MandantenNr_Change ignores
        // everything until m_aktiviert is set. No preselection runs on lists that are still empty.
        if (m_w.MandantNrAnzeigen) f->setValue(vb::Variant(double(m_w.AktuellerMandant)));
        else f->setVisible(false);
    }
    // Without client numbers the window speaks of the main data and databases instead.
    // MandantVorauswaehlen then looks for the main file's name and not for a number.
    if (!m_w.MandantNrAnzeigen) {
        Option1[0]->setText(QStringLiteral("Haupt-Daten"));
        Sicherungssatz[1]->setText(QStringLiteral("Haupt-Daten"));
        Sicherungssatz[1]->setToolTip(QStringLiteral("Haupt-Sicherungssatz benutzen"));
        for (int i = 0; i < 4; ++i)
            MandantAuswahl[size_t(i)]->setText(i % 2 == 0 ? QStringLiteral("Aktuelle Datenbank")
                                                          : QStringLiteral("Alle Datenbanken"));
    }
    const QString zusatz =
        QStringLiteral("Zusatz-Daten") + (m_mitSpeicherort ? QStringLiteral(" (mit Speicherorten)") : QString());
    Option1[1]->setText(zusatz);
    Sicherungssatz[2]->setText(zusatz);
    // 9-10
    if (!s) commask[1]->setCaption(QStringLiteral("Rücksichern"));
    HelpContextID = m_w.HilfeContextId;
    setCaption(s ? QStringLiteral("Daten-Sicherung") : QStringLiteral("Rück-Sicherung"));
    // 11
    for (ui::ElastischesFeld* f : ElasticOne1) f->setSchriftSkalieren(m_w.VariableFontGröße);
    if (!m_w.VariableFontGröße && !m_w.Fnt.family().isEmpty()) SchriftartSetzen(this, m_w.Fnt);
    // 12
    FensterPosition(this, 0, false, 80, m_w.ModaleFensterPositionen, m_w.IniDatei, m_w.MDIHeight, m_w.MDIWidth,
                    m_w.MDILeft, m_w.MDITop);
    // Just the page that fits the mode can be reached, so the controls of the other page stay out
    // of use for the window's whole life.
    TabOne1->setTabEnabled(0, s);
    TabOne1->setTabEnabled(1, !s);
    TabOne1->setTab(s ? 0 : 1);
    m_geladen = true;
}

void ZipSicherung::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    // After the window is shown, so that the lists fill a visible window.
    if (!m_aktiviert) QMetaObject::invokeMethod(this, [this] { ErsteAktivierung(); }, Qt::QueuedConnection);
}

// Runs the activation once, whichever way it is reached: queued by showEvent, or called directly
// for a window that is never shown.
void ZipSicherung::ErsteAktivierung() {
    if (m_aktiviert) return;
    // Without showing (benchmarks) the window is loaded here.
    if (!m_geladen && !isVisible()) Form_Load();
    // Set before Form_Activate, so that a second call arriving meanwhile returns at once. From
    // here on a change of the client number also renews the preselection.
    m_aktiviert = true;
    Form_Activate();
}

void ZipSicherung::Form_Activate() {
    // Runs queued after the showing: the window's pending events are done.
    const bool s = m_w.Sichern;
    TabOne1->setTabEnabled(0, s);
    TabOne1->setTabEnabled(1, !s);
    TabOne1->setTab(s ? 0 : 1);
    TabOne1->setFocus();
    if (s) {
        // setChecked sends no clicked signal, so the handler is called by hand to search the files
        // and fill List1.
        Option1[0]->setChecked(true);
        Option1_Click(0);
        // After the list is filled the start button may be disabled, for instance when the main
        // file is missing and nothing else is selected. The focus then stays on the tab.
        if (commask[1]->isEnabled()) commask[1]->setFocus();
    } else {
        // A restore starts without a set, so no archive is opened until the user picks one.
        Sicherungssatz[0]->setChecked(true);
        Sicherungssatz_Click(0);
        if (Sicherungssatz[0]->isEnabled()) Sicherungssatz[0]->setFocus();
    }
}

// Setting cancel keeps the window open. During a run this only asks for the abort, because the run
// still uses the window's controls and members.
void ZipSicherung::Form_Unload(bool& cancel) {
    if (m_laeuft) {
        // The close box during a run acts as "Abbruch"; the window closes when idle.
        m_abbruch = true;
        cancel = true;
        return;
    }
    if (!m_geladen) return;
    // Cleared before anything is written, so a second unload returns early and the settings are
    // written at most once per load.
    m_geladen = false;
    FensterPosition(this, 1, false, 0, false, m_w.IniDatei, 0, 0, 0, 0);
    // An INI file the restore replaced stays as restored.
    if (m_ersetzt.contains(m_w.IniDatei)) return;
    auto schreiben = [this](const char* schluessel, int wert) {
        IniDateiSchreiben(m_w.IniAbschnitt, QString::fromUtf8(schluessel), vb::Variant(int32_t(wert)), m_w.IniDatei);
    };
    IniDateiSchreiben(m_w.IniAbschnitt, QStringLiteral("SicherungsLaufwerk"), vb::Variant(m_laufwerk), m_w.IniDatei);
    schreiben("SichernOptionen", DiskAufteilung->Value());
    schreiben("RückSichernOptionen", BackupKopie->Value());
}

// QDialog calls this for the Escape key. During a run it only raises the abort flag; otherwise it
// takes the same way as the close button.
void ZipSicherung::reject() {
    if (m_laeuft) {
        m_abbruch = true;
        return;
    }
    commask_Click(0);
}

// KeyCode is a reference, and setting it to 0 marks the key as used. Return thus moves on to the
// next control instead of pressing a button. F1 without modifiers is used up even when the help
// file is no CHM file and no help opens.
void ZipSicherung::Form_KeyDown(int& KeyCode, int Shift) {
    if (KeyCode == ui::vbKeyReturn) {
        KeyCode = 0;
        TabulatorSenden();
        return;
    }
    if (KeyCode == ui::vbKeyF1 && Shift == 0) {
        KeyCode = 0;
        if (m_htmlHilfe) ui::HilfeZeigen(this, BibliotheksHilfedatei(), ui::HilfeKontext, HelpContextID);
    }
}

// Only looks at the event and passes it on to the base class in every case. Returning true here
// would keep the focus event from the control.
bool ZipSicherung::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::FocusIn && obj->isWidgetType()) hilfezeileSetzen(static_cast<QWidget*>(obj));
    return ui::Dialogfenster::eventFilter(obj, ev);
}

// Finds the help text by comparing the widget with the known controls. For a widget without a text
// of its own the line keeps the last one, so the help does not flicker away when the focus rests
// on a frame or a tab.
void ZipSicherung::hilfezeileSetzen(QWidget* w) {
    // The lambda copies w before the loop below can replace it. That makes no difference, since
    // the loop only puts in a number field, and those are compared with w directly and not through
    // this lambda.
    auto in = [w](const auto& feld) { return std::find(feld.begin(), feld.end(), w) != feld.end(); };
    for (int i = 0; i < 2; ++i)
        if (MandantenNr[size_t(i)]->isAncestorOf(w)) w = MandantenNr[size_t(i)];
    QString text;
    if (w == commask[0]) text = QStringLiteral("Aktion abbrechen bzw. Fenster schließen");
    else if (w == commask[1]) text = commask[1]->Caption() + QStringLiteral(" durchführen");
    else if (w == commask[2]) text = QStringLiteral("Sicherungssatz testen");
    else if (w == commask[3]) text = QStringLiteral("Sicherungssatz versuchen zu reparieren");
    else if (w == commask[4]) text = QStringLiteral("Sicherungslaufwerk einstellen");
    else if (w == BackupKopie || w == DiskAufteilung)
        text = static_cast<QCheckBox*>(w)->text() + QStringLiteral(" ein/ausschalten");
    else if (w == List1) text = QStringLiteral("Diese Dateien können gesichert werden");
    else if (w == List2) text = QStringLiteral("Diese Dateien können rückgesichert werden");
    else if (in(MandantAuswahl)) text = QStringLiteral("Einstellung: ") + static_cast<QRadioButton*>(w)->text();
    else if (w == MandantenNr[0]) text = QStringLiteral("Eingabe der Mandant-Nr zum Sichern");
    else if (w == MandantenNr[1]) text = QStringLiteral("Eingabe der Mandant-Nr zum Rücksichern");
    else if (in(Option1)) text = QStringLiteral("Welche Sicherungsdateien sollen vorausgewählt werden?");
    else if (in(Sicherungssatz)) text = QStringLiteral("Umschalten zwischen verschiedenen Sicherungssätzen");
    if (!text.isEmpty()) C1Hilfe->setCaption(text);
}

// --- the lists ---------------------------------------------------------------------

void ZipSicherung::listeFuellen(QListWidget* liste,
                                const std::vector<std::tuple<QString, qint64, QString, bool>>& eintraege) {
    // With the signals blocked, emptying the list does not start the list's Click halfway through.
    // The caller has to bring the buttons up to date afterwards, normally through one of the
    // preselection methods.
    const QSignalBlocker sperre(liste);
    // Sorting is switched off while filling, because a sorted list would place each new entry at
    // once and move the rows around. It is switched on again and done in one go at the end.
    liste->setSortingEnabled(false);
    liste->clear();
    for (const auto& [name, groesse, ordner, frei] : eintraege) {
        auto* it = new Listeneintrag(name);
        // ByteAnzahlAnzeigen adds up this stored size, so the total is that of the moment when the
        // list was filled, not of the files as they are later.
        it->setData(RolleGroesse, QVariant::fromValue<qint64>(groesse));
        it->setData(RolleOrdner, ordner);
        // A name that cannot be restored safely, or has no folder, is shown greyed.
        if (!frei) it->setFlags(Qt::NoItemFlags);
        liste->addItem(it);
    }
    liste->setSortingEnabled(true);
    liste->sortItems();
}

// Selects all selectable entries or, with auswahl false, none. The rows are gathered first and
// applied as one selection, and the blocked signals together with the direct call at the end make
// the handler run once rather than per entry.
void ZipSicherung::ListeAuswaehlen(QListWidget* liste, bool auswahl) {
    QItemSelection bereich;
    for (int i = 0; i < liste->count(); ++i)
        if (waehlbar(liste->item(i))) {
            // Each row becomes a range of its own, because greyed entries in between must be left
            // out.
            const QModelIndex m = liste->model()->index(i, 0);
            bereich.select(m, m);
        }
    {
        const QSignalBlocker sperre(liste);
        liste->selectionModel()->clearSelection();
        if (auswahl && !bereich.isEmpty()) liste->selectionModel()->select(bereich, QItemSelectionModel::Select);
        if (liste->count() > 0)
            liste->selectionModel()->setCurrentIndex(liste->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    }
    // the list's Click, once
    if (liste == List1) List1_Click();
    else List2_Click();
}

// Selects at most one entry: the database of the number in MandantenNr[feld], or the main file
// when client numbers are not in use. If nothing fits, the selection stays empty and the handler
// called at the end disables the start button.
void ZipSicherung::MandantVorauswaehlen(QListWidget* liste, int feld) {
    const QSignalBlocker sperre(liste);
    liste->selectionModel()->clearSelection();
    const QString haupt = DateinameVonPfad(m_w.HauptDatei);
    double nr = MandantenNr[size_t(feld)]->ValueDouble();
    double getippt = 0;
    // The text being typed goes before the stored value, so the selection follows the input while
    // the field is still being edited. Text that cannot be read as a number leaves the stored
    // value in force.
    if (MandantenNr[size_t(feld)]->textLesen(MandantenNr[size_t(feld)]->Text(), getippt)) nr = getippt;
    for (int i = 0; i < liste->count(); ++i) {
        QListWidgetItem* it = liste->item(i);
        if (!waehlbar(it)) continue;
        const QString t = it->text();
        // The first four characters must equal MandantMaske and the digits after them give the
        // number. With "001.MDB" behind the mask, fuehrendeZahl returns 1, which fits the input 1.
        // Only the file name is put in upper case, so MandantMaske must be in upper case and
        // exactly four characters long.
        const bool passt = m_w.MandantNrAnzeigen
                               ? t.left(4).toUpper() == m_w.MandantMaske && double(fuehrendeZahl(t.mid(4))) == nr
                               : t.compare(haupt, Qt::CaseInsensitive) == 0;
        if (passt) {
            it->setSelected(true);
            break;
        }
    }
    if (liste->count() > 0)
        liste->selectionModel()->setCurrentIndex(liste->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    if (liste == List1) List1_Click();
    else List2_Click();
}

// Shows the total of the selected sizes and has the last word on the start button. A selection of
// missing or empty files adds up to 0 and leaves it disabled, although List1_Click has just
// enabled it for the selection.
void ZipSicherung::ByteAnzahlAnzeigen() {
    qint64 summe = 0;
    for (QListWidgetItem* it : List1->selectedItems()) summe += it->data(RolleGroesse).toLongLong();
    ByteAnzahl->setCaption(QStringLiteral("Zu sichernde Bytes: ") +
                           vb::Format(vb::Variant(double(summe)), QStringLiteral("###,###,###,###,##0")));
    commask[1]->setEnabled(summe > 0);
    m_ausgewaehlteBytes = summe;
}

void ZipSicherung::List1_Click() {
    // Both pages share commask[1]. Without this check an event of the backup list could switch the
    // button in restore mode; List2_Click has the opposite check.
    if (!m_w.Sichern) return;
    commask[1]->setEnabled(List1->count() > 0 && !List1->selectedItems().isEmpty());
    ByteAnzahlAnzeigen();
}

void ZipSicherung::List2_Click() {
    if (m_w.Sichern) return;
    commask[1]->setEnabled(List2->count() > 0 && !List2->selectedItems().isEmpty());
}

// --- set choices ---------------------------------------------------------------

void ZipSicherung::Option1_Click(int k) {
    // The list must not change while a run is working on its selection, so a click during a run
    // does nothing.
    if (!m_w.Sichern || m_laeuft) return;
    Option1[size_t(k)]->setChecked(true);
    std::vector<std::tuple<QString, qint64, QString, bool>> eintraege;
    // Files of folder + mask; "|" separates several patterns of one mask.
    auto suchen = [&](const QString& ordnerUndMaske, int nr, const QString& groessenordner, const QString& ausnahme) {
        QStringList teile;
        // The parts are numbered from 1, as TextZerlegen returns them, and empty ones are skipped.
        // Two separators in a row therefore cause no search.
        const int n = TextZerlegen(ordnerUndMaske, QStringLiteral("|"), teile);
        for (int i = 1; i <= n; ++i) {
            const QString teil = teile.value(i);
            if (teil.isEmpty()) continue;
            ui::TabellenArray funde;
            DateienSuchen(VerzeichnisErmitteln(teil, QString()), DateinameVonPfad(teil), funde, QString(), int16_t(nr));
            for (long r = 0; r < funde.Count(1); ++r) {
                // The name is read from column 1 of the search result. Column 5 supplies the
                // folder unless the caller fixes one through groessenordner.
                const QString name = funde.Value(r, 1).textWert();
                // The main file is already in the list when slot 1 is searched, and its mask may
                // find the same file again. Leaving it out here keeps it from being listed and
                // counted twice.
                if (!ausnahme.isEmpty() && name.compare(ausnahme, Qt::CaseInsensitive) == 0) continue;
                const QString ordner = groessenordner.isEmpty() ? funde.Value(r, 5).textWert() : groessenordner;
                const QFileInfo info(ordner + name);
                // A file that cannot be found under the folder is still listed, with size 0. It
                // then adds nothing to the total.
                eintraege.emplace_back(name, info.isFile() ? info.size() : 0, ordner, true);
            }
        }
    };
    if (k == 0) {
        const QString haupt = DateinameVonPfad(m_w.HauptDatei);
        const QFileInfo info(m_w.AktuellesDatenlaufwerk + haupt);
        // The main file is entered without a search, so it appears even if it does not exist.
        eintraege.emplace_back(haupt, info.isFile() ? info.size() : 0, m_w.AktuellesDatenlaufwerk, true);
        if (m_masken.size() > 1)
            suchen(m_masken[1].Ordner + m_masken[1].Muster, 1, m_w.AktuellesDatenlaufwerk, haupt);
    } else {
        // The additional set starts at slot 2. No folder is fixed here, so each file keeps the one
        // where it was found, and no name is left out.
        for (size_t i = 2; i < m_masken.size(); ++i) suchen(m_masken[i].Ordner + m_masken[i].Muster, int(i), {}, {});
    }
    listeFuellen(List1, eintraege);
    // The number decides the preselection only for the main set with the single client option
    // ticked. In the other cases all entries are selected.
    if (k == 0) {
        if (MandantAuswahl[2]->isChecked()) MandantVorauswaehlen(List1, 0);
        else ListeAuswaehlen(List1, true);
    } else {
        ListeAuswaehlen(List1, true);
    }
    // Client options mean nothing for the additional set, so they are disabled while it is chosen;
    // their state is kept for the way back.
    ElasticOne1[5]->setEnabled(k == 0);
    MandantAuswahl[2]->setEnabled(k == 0);
    MandantAuswahl[3]->setEnabled(k == 0);
    if (m_w.MandantNrAnzeigen) MandantenNr[0]->setEnabled(k == 0);
    List1_Click();
}

// Compares the last four characters of name and pattern, without regard to case: "LISTE.RPT" fits
// "*.RPT" because both end in ".RPT". The first fitting slot wins. An empty result makes
// Sicherungssatz_Click grey the entry.
QString ZipSicherung::zusatzordnerVon(const QString& name) const {
    for (size_t i = 2; i < m_masken.size(); ++i) {
        const QString muster = m_masken[i].Ordner + m_masken[i].Muster;
        if (name.size() >= 4 && m_masken[i].Muster.size() >= 4 &&
            name.right(4).compare(m_masken[i].Muster.right(4), Qt::CaseInsensitive) == 0)
            return VerzeichnisErmitteln(muster, m_w.ReportVerzeichnis);
    }
    return {};
}

// k is 0 for no set; 1 and 2 read the archive of set k - 1 and offer its entries. The old list is
// emptied before anything else, so that entries of another archive cannot be restored if the
// reading fails or is aborted.
void ZipSicherung::Sicherungssatz_Click(int k) {
    if (m_w.Sichern || m_laeuft) return;
    Sicherungssatz[size_t(k)]->setChecked(true);
    {
        const QSignalBlocker sperre(List2);
        List2->clear();
    }
    ZipEinstellungenZuruecksetzen();
    if (k == 0) {
        commask[1]->setEnabled(false);
        commask[2]->setEnabled(false);
        commask[3]->setEnabled(false);
        StatusAnzeige->setVisible(false);
        SicherungsInfo->setCaption(QStringLiteral("Bitte '") + m_satzName +
                                   QStringLiteral("-Daten' oder 'Zusatz-Daten' auswählen, um die Rücksicherung "
                                                  "vorzubereiten."));
    } else {
        // An abort request left over from earlier would otherwise throw away the new list right
        // after it was read.
        m_abbruch = false;
        StatusAnzeige->setFloodPercent(0);
        StatusAnzeige->setFloodShowPct(false);
        StatusAnzeige->setCaption(QStringLiteral("Zip-Archiv wird eingelesen..."));
        StatusAnzeige->setVisible(true);
        // Lets the status text be painted now, because Entpacken does not return until the archive
        // has been read.
        QCoreApplication::processEvents();
        ui::MousePointerSetzen(ui::vbHourglass);
        satzTextSetzen(k - 1);
        const QString archiv = Archivpfad(k - 1);
        // These three are the connection to the ZIP events during Entpacken: m_lesen marks the
        // call as a listing, the entries gather in m_gelesen and an error is left in
        // m_listenfehler. They must be reset before the call, or results of the last reading would
        // mix in.
        m_gelesen.clear();
        m_lesen = true;
        m_listenfehler = 0;
        SaxZIP1.Modus = ziparchiv::ZipModus::Auflisten;
        SaxZIP1.Archiv = archiv;
        SaxZIP1.Entpacken();
        m_lesen = false;
        ZipEinstellungenZuruecksetzen();
        // Takes the error code and clears it in the same step, so it cannot be reported again
        // later.
        if (const int code = std::exchange(m_listenfehler, 0); code != 0) {
            // nothing of a list that failed is offered
            m_gelesen.clear();
            listeFuellen(List2, m_gelesen);
            commask[2]->setEnabled(false);
            commask[3]->setEnabled(false);
            const QString text = ListeUnlesbarText(archiv, ArchivGrund(code, ZipFehlertext(code)));
            StatusAnzeige->setCaption(QStringLiteral("Zip-Archiv wurde nicht erfolgreich eingelesen: ") +
                                      ArchivGrund(code, ZipFehlertext(code)));
            // The normal pointer comes back before the message opens, since MsgBox waits for the
            // user.
            ui::MousePointerSetzen(ui::vbDefault);
            ui::MsgBox(text, ui::vbOKOnly | ui::vbExclamation, Titeltext());
            mandantenknoepfe();
            return;
        }
        // Each entry's target folder; a name that is no plain file name, or
        // that no mask of the additional set takes, cannot be chosen.
        for (auto& [name, groesse, ordner, frei] : m_gelesen) {
            // The client set always goes to the current data folder. The additional set goes to
            // the folder of the fitting mask if storage places are in use, else to the report
            // folder.
            if (k == 1) ordner = m_w.AktuellesDatenlaufwerk;
            else if (m_mitSpeicherort) ordner = zusatzordnerVon(name);
            else ordner = m_w.ReportVerzeichnis;
            // The result becomes the entry's flags in listeFuellen. A refused entry stays visible,
            // but neither the user nor a preselection can choose it for the restore.
            frei = ziparchiv::EintragNameSicher(name) && !ordner.isEmpty();
        }
        listeFuellen(List2, m_gelesen);
        m_gelesen.clear();
        const QFileInfo info(archiv);
        if (info.isFile())
            SicherungsInfo->setCaption(m_satzText + QStringLiteral(" vom: ") +
                                       info.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        if (m_abbruch) {
            ui::MousePointerSetzen(ui::vbDefault);
            // Going back to "no set" also empties the list just filled and disables the buttons.
            // The nested call ends with mandantenknoepfe, so this branch can simply return.
            Sicherungssatz_Click(0);
            return;
        }
        const bool eintraege = List2->count() > 0;
        commask[2]->setEnabled(eintraege && !m_abbruch);
        commask[3]->setEnabled(eintraege && !m_abbruch);
        // The single client preselection exists for the main set only. The additional set starts
        // with all of its selectable entries chosen.
        if (k == 1 && !MandantAuswahl[1]->isChecked()) MandantVorauswaehlen(List2, 1);
        else ListeAuswaehlen(List2, true);
        List2_Click();
        StatusAnzeige->setCaption(QStringLiteral("Zip-Archiv wurde ") +
                                  (eintraege ? QString() : QStringLiteral("nicht ")) +
                                  QStringLiteral("erfolgreich eingelesen"));
        ui::MousePointerSetzen(ui::vbDefault);
    }
    mandantenknoepfe();
}

// The client options of the restore page apply to set 1 alone. Each way out of
// Sicherungssatz_Click that changed the set has to come through here, including the one after a
// reading error.
void ZipSicherung::mandantenknoepfe() {
    const bool mandanten = Sicherungssatz[1]->isChecked();
    ElasticOne1[7]->setEnabled(mandanten);
    MandantAuswahl[0]->setEnabled(mandanten);
    MandantAuswahl[1]->setEnabled(mandanten);
    if (m_w.MandantNrAnzeigen) MandantenNr[1]->setEnabled(mandanten);
    ElasticOne1[7]->update();
}

void ZipSicherung::MandantAuswahl_Click(int Index) {
    if (m_laeuft) return;
    MandantAuswahl[size_t(Index)]->setChecked(true);
    switch (Index) {
    case 0: MandantVorauswaehlen(List2, 1); break;
    case 1: ListeAuswaehlen(List2, true); break;
    case 2: MandantVorauswaehlen(List1, 0); break;
    case 3: ListeAuswaehlen(List1, true); break;
    default: break;
    }
}

void ZipSicherung::MandantenNr_Change(int Index) {
    // Ignores the value Form_Load puts in as well as changes during a run. Below, each field acts
    // only in its own mode, because the other page's list is not in use.
    if (!m_aktiviert || m_laeuft) return;
    if (Index == 0 && m_w.Sichern) MandantVorauswaehlen(List1, 0);
    else if (Index == 1 && !m_w.Sichern) MandantVorauswaehlen(List2, 1);
}

void ZipSicherung::Laufwerk_Waehlen() {
    // The choice works on a copy, so a cancelled dialog leaves folder, display and list untouched.
    // The new folder reaches the INI file when the window is unloaded.
    QString laufwerk = m_laufwerk;
    if (!SicherungslaufwerkWaehlen(this, laufwerk)) return;
    setLaufwerk(laufwerk);
    // An archive of the old folder is no longer shown.
    if (!m_w.Sichern) Sicherungssatz_Click(0);
}

void ZipSicherung::commask_Click(int Index) {
    switch (Index) {
    case 0:
        if (m_laeuft) {
            // The button does not stop the run itself; it sets the flag that the run has to look
            // at.
            m_abbruch = true;
            QCoreApplication::processEvents();
        } else {
            // The window closes with Accepted whether or not a run took place, so callers cannot
            // take this result as a sign of a finished backup.
            done(QDialog::Accepted);
        }
        break;
    case 1:
        if (m_laeuft) break;
        if (m_w.Sichern) Sicherung();
        else Ruecksicherung();
        break;
    case 2:
    case 3:
        if (!m_laeuft) TestOderReparatur(Index == 3);
        break;
    case 4:
        if (!m_laeuft) Laufwerk_Waehlen();
        break;
    default: break;
    }
}

// Removes archive, folders and name filter of the last operation, so that the next one does not
// inherit them. Modus is not touched; each operation must set it itself, as the listing does.
void ZipSicherung::ZipEinstellungenZuruecksetzen() {
    SaxZIP1.Archiv.clear();
    SaxZIP1.Quellordner.clear();
    SaxZIP1.Zielordner.clear();
    // Puts the filter back to the pattern for all names. The listing depends on it, since it sets
    // only the mode and the archive.
    SaxZIP1.Namen = {ziparchiv::ZipName(QStringLiteral("*.*"))};
}

}  // namespace corvexa
