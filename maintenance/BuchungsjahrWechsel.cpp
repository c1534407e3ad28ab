/*
 * Moves a client's booking year up or down, locks its months and finalises the bookings of one
 * month, all in a modal dialog. The constructor builds the controls, Form_Load fills them at the
 * first showing, and Form_Activate then counts the bookings and holds back the year buttons while
 * other windows are open. Jahr and Monat are the shared state: the commands change them and call
 * JahresanzeigeAktualisieren, which redraws captions, locks and counts from them. The month boxes
 * are the working copy of the locks; they reach the settings through MonatssperrenSpeichern, or go
 * as text to the year change.
 */
#include "maintenance/BuchungsjahrWechsel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Passwort.h"
#include "core/Zeitraum.h"
#include "framework/GridAllgemein.h"
#include "maintenance/Jahresabschluss.h"
#include "maintenance/Jahreswechsel.h"
#include "posting/Abfrage.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace {

const QChar CR(13);

// The index is that of Mh3dCheck1. The texts are reused in the question of erhoehen, after "- Für"
// and the year, and in the hint of eventFilter, so a new wording must still read well in both.
const char* const Schalter[] = {"mit Saldierung erhöhen", "alle Monate abschließen", "alle Buchungen festschreiben",
                                "GDPdU-Daten erzeugen"};
const char* const Schaltertipps[] = {
    "Beim Erhöhen die Kontensalden der Bestandskonten vortragen",
    "Vor dem Erhöhen alle Monate für das aktuelle Jahr abschließen / sperren",
    "Beim Erhöhen alle noch nicht festgeschriebenen Buchungen festschreiben",
    "Beim Erhöhen zusätzlich die Daten für den Datenzugriff erzeugen"};
// Indexed like commask. The empty last entry belongs to button 4, which eventFilter leaves out.
const char* const Knopfhilfe[] = {"Abbruch u. Rückkehr zum Hauptmenü", "Erhöht das Buchungsjahr um 1 Jahr",
                                  "Vermindert das Buchungsjahr um 1 Jahr", "Festschreiben von offenen Buchungen", ""};
const QString Schliessbitte = QStringLiteral(
    "Zum Erhöhen / Vermindern des Buchungsjahres schließen Sie bitte alle geöffneten Arbeitsfenster.");

QString u8(const char* t) { return QString::fromUtf8(t); }

// Accepts "1" alone as on; "-1" or "True" count as off. A setting read through this must therefore
// be written as "1" or "0", as Form_Unload does.
bool alsSchalter(const QString& wert) { return wert.trimmed() == QLatin1String("1"); }

// Asks for the password only if the client demands it and an options password of kind 2 exists;
// otherwise the action is free. A false result means that the caller has to stop before it changes
// anything.
bool optionsPasswortRichtig() {
    if (!AktiverMandant().GoBDmitOptionspasswort || !OptionsPasswortVorhanden(2)) return true;
    return AktuelleAktivierungsoberflaeche().PasswortAbfragen(
        QStringLiteral("Options-Passwort"), [](const QString& eingabe) { return OptionsPasswortPruefen(2, eingabe); });
}

QString aktionsfrage(const QStringList& zeilen) {
    QString t = QStringLiteral("Möchten Sie die folgende(n) Aktion(en) jetzt durchführen:") + CR + CR;
    for (const QString& z : zeilen) t += z + CR;
    return t + CR + CR + QStringLiteral("Bitte bestätigen Sie die Aktion(en) mit Ja oder brechen Sie mit Nein ab.");
}

}  // namespace

// Builds the controls without any client data. Form_Load supplies the month names, settings and
// year, so the dialog must be shown before its fields mean anything.
BuchungsjahrWechsel::BuchungsjahrWechsel(QWidget* parent) : ui::Dialogfenster(QStringLiteral("BuchungsjahrWechsel"), parent) {
    setWindowTitle(QStringLiteral("Buchungsjahr einstellen / Monatsabschluss"));
    KeyPreview = true;
    HelpContextID = 160;
    Data1 = new ui::Datensteuerung(this);

    // The client and its year.
    auto* kopf = new QGroupBox(this);
    auto* k = new QGridLayout(kopf);
    const char* const beschriftung[] = {"Mandant-Nr:", "Suchname:", "Buchungsjahr:", "Erstes Buchungsjahr:"};
    // Six labels from one loop, though they end in three places: 0 to 3 beside their captions, 4
    // across both columns below them, 5 later in the button bar.
    for (int i = 0; i < 6; ++i) {
        Mh3dLabel1[size_t(i)] = new QLabel(kopf);
        Mh3dLabel1[size_t(i)]->setObjectName(QStringLiteral("Mh3dLabel1_%1").arg(i));
    }
    for (int i = 0; i < 4; ++i) {
        k->addWidget(new QLabel(u8(beschriftung[i]), kopf), i, 0);
        k->addWidget(Mh3dLabel1[size_t(i)], i, 1);
    }
    k->addWidget(Mh3dLabel1[4], 4, 0, 1, 2);

    // The options of the raise.
    C1Elastic1[0] = new QGroupBox(QStringLiteral("Einstellungen zum Jahreswechsel"), this);
    auto* o = new QVBoxLayout(C1Elastic1[0]);
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCheckBox(u8(Schalter[i]), C1Elastic1[0]);
        c->setObjectName(QStringLiteral("Mh3dCheck1_%1").arg(i));
        c->setToolTip(u8(Schaltertipps[i]));
        c->installEventFilter(this);
        Mh3dCheck1[size_t(i)] = c;
        o->addWidget(c);
    }

    // The month locks.
    ElasticOne2 = new QGroupBox(QStringLiteral("Abgeschlossene (gesperrte) Buchungsmonate"), this);
    auto* mo = new QGridLayout(ElasticOne2);
    for (int i = 0; i < 12; ++i) {
        auto* c = new QCheckBox(ElasticOne2);
        c->setObjectName(QStringLiteral("monat_%1").arg(i));
        c->installEventFilter(this);
        monat[size_t(i)] = c;
        // Two columns of six, filled downwards: index 0 goes to row 0, column 0, and index 7, the
        // eighth month, to row 1, column 1.
        mo->addWidget(c, i % 6, i / 6);
    }

    // Finalising one month.
    C1Elastic1[1] = new QGroupBox(QStringLiteral("Buchungen festschreiben / Monatsabschluss"), this);
    auto* f = new QGridLayout(C1Elastic1[1]);
    Option1[0] = new QRadioButton(QStringLiteral("Nur festschreiben"), C1Elastic1[1]);
    Option1[1] = new QRadioButton(QStringLiteral("Festschreiben + Monatsabschluss"), C1Elastic1[1]);
    Combo1 = new QComboBox(C1Elastic1[1]);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    f->addWidget(Option1[0], 0, 0);
    f->addWidget(Option1[1], 0, 1);
    f->addWidget(new QLabel(QStringLiteral("Aktueller Monat"), C1Elastic1[1]), 1, 0);
    f->addWidget(Combo1, 1, 1);
    const char* const zaehlung[] = {"", "Buchungen gesamt", "bereits festgeschrieben", "noch offen"};
    // Starts at 1, so AnzBuchungen[0] stays null and must not be used. The rows follow as 1 + i,
    // below the options and the month list.
    for (int i = 1; i <= 3; ++i) {
        AnzBuchungen[size_t(i)] = new QLabel(QStringLiteral("0"), C1Elastic1[1]);
        AnzBuchungen[size_t(i)]->setObjectName(QStringLiteral("AnzBuchungen_%1").arg(i));
        AnzBuchungen[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f->addWidget(new QLabel(u8(zaehlung[i]), C1Elastic1[1]), 1 + i, 0);
        f->addWidget(AnzBuchungen[size_t(i)], 1 + i, 1);
    }

    // The button bar.
    for (int i = 0; i < 5; ++i) {
        auto* b = new QXXPButton(this);
        b->setObjectName(QStringLiteral("commask_%1").arg(i));
        b->setAutoDefault(false);
        // The index is captured by value; a reference to the loop variable would dangle once the
        // constructor has returned.
        b->Click = [this, i] { commask_Click(i); };
        b->installEventFilter(this);
        commask[size_t(i)] = b;
    }
    commask[0]->setCaption(QStringLiteral("Schließen"));
    commask[3]->setCaption(QStringLiteral("Festschreiben (GoBD)"));
    commask[4]->setCaption(QStringLiteral("Alle Fenster schließen"));
    // Button 3 acts on the chosen month and so sits in the finalising group; the other four go to
    // the button bar.
    f->addWidget(commask[3], 5, 0, 1, 2);
    C1Elastic3 = new QGroupBox(this);
    auto* leiste = new QGridLayout(C1Elastic3);
    C1Elastic3Text = new QLabel(C1Elastic3);
    C1Elastic3Text->setWordWrap(true);
    leiste->addWidget(C1Elastic3Text, 0, 0, 1, 3);
    leiste->addWidget(commask[2], 1, 0);
    // The label was created in the head group with the others. It shows the current year between
    // the lower and raise buttons.
    Mh3dLabel1[5]->setParent(C1Elastic3);
    Mh3dLabel1[5]->setAlignment(Qt::AlignCenter);
    leiste->addWidget(Mh3dLabel1[5], 1, 1);
    leiste->addWidget(commask[1], 1, 2);
    leiste->addWidget(commask[4], 2, 0);
    leiste->addWidget(commask[0], 2, 2);

    auto* raster = new QGridLayout(this);
    raster->addWidget(kopf, 0, 0);
    raster->addWidget(C1Elastic1[0], 1, 0);
    raster->addWidget(ElasticOne2, 0, 1, 2, 1);
    raster->addWidget(C1Elastic1[1], 2, 0);
    raster->addWidget(C1Elastic3, 2, 1);

    // Connected after the controls exist but before the list has entries. Form_Load therefore has
    // to block the signals while it fills the list.
    connect(Combo1, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { Combo1_Click(); });
}

BuchungsjahrWechsel::~BuchungsjahrWechsel() = default;

// The client's first booking year, or 0 if the record is missing, the field is empty or reading
// fails. With 0 the test Jahr > erstesBuchungsjahr() holds for every real year, so lowering stays
// possible.
int16_t BuchungsjahrWechsel::erstesBuchungsjahr() const {
    int16_t jahr = 0;
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        if (!rs.istOffen() || rs.Eof()) return;
        const vb::Variant v = rs.Wert(QStringLiteral("ErstesBuchungsjahr"));
        if (!v.istNull() && !v.istEmpty()) jahr = vb::CInt(v);
    });
    return jahr;
}

// Fetches the client record again and shows it. It has to run after a year change, because the
// labels and erstesBuchungsjahr() both read from this record set.
void BuchungsjahrWechsel::zeileNeuLesen() {
    vb::FehlerUebergehen([&] { Data1->Refresh(); });
    // Every field is read under its own error guard, so one that is missing or unreadable gives an
    // empty text and the others still appear.
    const auto feld = [&](const char* name) {
        QString t;
        vb::FehlerUebergehen([&] {
            dao::Recordset rs = Data1->Recordset();
            if (!rs.istOffen() || rs.Eof()) return;
            const vb::Variant v = rs.Wert(u8(name));
            if (!v.istNull()) t = vb::CStr(v).trimmed();
        });
        return t;
    };
    Mh3dLabel1[0]->setText(feld("MandantNr"));
    Mh3dLabel1[1]->setText(feld("Suchname"));
    Mh3dLabel1[2]->setText(feld("Buchungsjahr"));
    // A new client has none until its master data names one; an empty label
    // would look like a fault.
    const QString erstes = feld("ErstesBuchungsjahr");
    Mh3dLabel1[3]->setText(erstes.isEmpty() ? QStringLiteral("nicht festgelegt") : erstes);
    Mh3dLabel1[5]->setText(feld("Buchungsjahr"));
}

void BuchungsjahrWechsel::Form_Load() {
    // showEvent calls this at every showing; a second pass would append the months to the list
    // again and overwrite the options the user has set.
    if (m_geladen) return;
    m_geladen = true;
    MandantZustand& m = AktiverMandant();
    // 1
    const QString grafik = GridGrafikverzeichnis();
    setWindowIcon(ui::BildLaden(grafik + QStringLiteral("Kalender32.ico")));
    const char* const bilder[] = {"Schließen32.ico", "Pfeilrechts32.ico", "Pfeillinks32.ico"};
    for (int i = 0; i < 3; ++i) {
        const QIcon bild = ui::BildLaden(grafik + u8(bilder[i]));
        // A picture that could not be loaded leaves the button as it is, with its caption.
        if (!bild.isNull()) commask[size_t(i)]->setPictureNormal(bild);
    }
    const QCursor hand = ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico"));
    for (QXXPButton* b : commask) {
        b->setMouseIcon(hand);
        b->setMousePointer(99);
    }
    // 2
    Data1->Database = m.MandantDatenbank;
    Data1->RecordSource = QStringLiteral("SELECT * FROM Mandant");
    zeileNeuLesen();
    // 3
    Jahr = m.AktuellesBuchungsjahr;
    // 4
    {
        // The first entry added to an empty list makes it current and would run Combo1_Click in
        // the middle of loading. The prompt takes index 0, so that the index of every other entry
        // equals its month number.
        const QSignalBlocker still(Combo1);
        Combo1->addItem(QStringLiteral("Bitte auswählen"));
        for (int n = 1; n <= 12; ++n) {
            Combo1->addItem(ZeitraumText(int16_t(n), true));
            monat[size_t(n - 1)]->setText(ZeitraumText(int16_t(n), true));
        }
    }
    // 5
    Mh3dCheck1[0]->setChecked(true);
    // These three options are remembered between showings, by default on, on and off. Carrying the
    // balances forward is not remembered: it starts switched on each time, unless the direct link
    // forbids it below.
    Mh3dCheck1[2]->setChecked(alsSchalter(EinstellungLesen(QStringLiteral("BuchJahrAlleBuchungenFestschreiben"), QStringLiteral("1"))));
    Mh3dCheck1[1]->setChecked(alsSchalter(EinstellungLesen(QStringLiteral("BuchJahrAlleMonateAbschliessen"), QStringLiteral("1"))));
    Mh3dCheck1[3]->setChecked(alsSchalter(EinstellungLesen(QStringLiteral("BuchJahrGDPdUDatenErzeugen"), QStringLiteral("0"))));
    bool mitAbschluss = false;
    vb::FehlerUebergehen([&] {
        // Form_Unload stores this one as "-1" for on, which alsSchalter would take for off; hence
        // the conversion by CBool. A text that cannot be converted leaves the option on plain
        // finalising.
        mitAbschluss = vb::CBool(vb::Variant(EinstellungLesen(QStringLiteral("BuchJahrFestschreibenPlusMonatsabschluss"),
                                                              QStringLiteral("0"))));
    });
    Option1[mitAbschluss ? 1 : 0]->setChecked(true);
    // 6
    JahresanzeigeAktualisieren();
    // 7
    if (m.Direktverbindung) {
        // Under the direct link no balances are carried forward: the box is off and cannot be
        // switched on, and erhoehen tests both conditions.
        Mh3dCheck1[0]->setChecked(false);
        Mh3dCheck1[0]->setEnabled(false);
    }
    FensterpositionVerwalten(this, false);
}

// Loading comes before the base class shows the window, activation after it, so that Form_Activate
// finds the year, month and locks in place.
void BuchungsjahrWechsel::showEvent(QShowEvent* e) {
    Form_Load();
    ui::Dialogfenster::showEvent(e);
    aktivieren();
}

// Once per activation: the showing counts as one where the platform sends
// no activation of its own.
void BuchungsjahrWechsel::aktivieren() {
    if (m_aktiv) return;
    m_aktiv = true;
    Form_Activate();
}

bool BuchungsjahrWechsel::event(QEvent* e) {
    // An activation before loading or while hidden is ignored; showEvent makes up for it. Losing
    // the activation clears m_aktiv, so that the bookings are counted again when the user comes
    // back.
    if (e->type() == QEvent::WindowActivate && m_geladen && isVisible()) aktivieren();
    if (e->type() == QEvent::WindowDeactivate) m_aktiv = false;
    return ui::Dialogfenster::event(e);
}

// Empty slots, main windows and this dialog do not count. With the main window, this dialog and
// two lists open the result is 2.
int BuchungsjahrWechsel::AndereFenster() const {
    int n = 0;
    for (int i = 0; i < ui::Fensterliste::Anzahl(); ++i) {
        QWidget* w = ui::Fensterliste::Fenster(i);
        if (!w || w == this || qobject_cast<QMainWindow*>(w)) continue;
        ++n;
    }
    return n;
}

void BuchungsjahrWechsel::Form_Activate() {
    FensterBereit = true;
    const bool andere = AndereFenster() > 0;
    // This branch only takes the year buttons away. Without other windows their state stays as
    // JahresanzeigeAktualisieren set it, so that lowering remains barred in the first booking
    // year.
    if (andere) {
        C1Elastic3Text->setText(Schliessbitte);
        commask[1]->setEnabled(false);
        commask[2]->setEnabled(false);
    }
    C1Elastic3Text->setVisible(!C1Elastic3Text->text().isEmpty());
    commask[4]->setVisible(andere);
    BuchungenZaehlen();
}

// Counts the month's bookings and those with a finalising date, and prepares the condition that
// festschreiben uses later. Button and condition are reset first, so no month outside 1 to 12 and
// no failed query leaves those of an earlier month behind.
void BuchungsjahrWechsel::BuchungenZaehlen() {
    commask[3]->setEnabled(false);
    OffeneBedingung.clear();
    int32_t gesamt = 0, fest = 0;
    if (Monat >= 1 && Monat <= 12) vb::FehlerUebergehen([&] {
        Abfrage a(BuchungsDatenbank(),
                  QStringLiteral("SELECT Count(*), Sum(IIf(Isdate(Festschreibungsdatum), 1, 0)) FROM Journal WHERE ") +
                      BuchungenBedingung(Jahr, Monat));
        if (a.Naechste()) {
            gesamt = vb::CLng(a.Wert(0));
            const vb::Variant s = a.Wert(1);
            // A sum over no rows is Null, not 0, and would otherwise fail in the conversion for a
            // month without bookings.
            fest = s.istNull() ? 0 : vb::CLng(s);
        }
    });
    const int32_t offen = gesamt - fest;
    AnzBuchungen[1]->setText(QString::number(gesamt));
    AnzBuchungen[2]->setText(QString::number(fest));
    AnzBuchungen[3]->setText(QString::number(offen));
    // With 120 bookings of which 100 are finalised, 20 are open: the condition is set and the
    // button enabled. With 0 open the condition stays empty, which festschreiben takes as nothing
    // to do.
    if (offen > 0) {
        OffeneBedingung = OffeneBuchungenBedingung(Jahr, Monat);
        commask[3]->setEnabled(true);
    }
}

// Redraws whatever depends on Jahr. If Monat is 0, it also picks the first month that is not
// locked; a caller that wants to keep its month leaves Monat as it is.
void BuchungsjahrWechsel::JahresanzeigeAktualisieren() {
    MandantZustand& m = AktiverMandant();
    // 1
    commask[1]->setCaption(QStringLiteral("Erhöhen auf: ") + QString::number(Jahr + 1));
    commask[2]->setCaption(QStringLiteral("Zurück auf: ") + QString::number(Jahr - 1));
    // 2
    MonatssperrenLaden();
    Mh3dLabel1[4]->setText(QStringLiteral("von-bis: ") + vb::Format(vb::Variant::Datum(m.GeschaeftsjahrBeginn), QStringLiteral("mm.yyyy")) +
                           QStringLiteral(" - ") + vb::Format(vb::Variant::Datum(m.GeschaeftsjahrEnde), QStringLiteral("mm.yyyy")));
    // 3
    commask[2]->setEnabled(Jahr > erstesBuchungsjahr());
    // 4
    for (int n = 1; n <= 12; ++n) {
        const bool gesperrt = m.Monatssperren[size_t(n - 1)];
        monat[size_t(n - 1)]->setChecked(gesperrt);
        // With January and February locked, Monat becomes 3 and is then left alone by later
        // months. If all twelve are locked it stays 0, and the list shows the prompt.
        if (!gesperrt && Monat == 0) Monat = int16_t(n);
    }
    // 5
    ZeitraumSetzen(0);
    // 6
    {
        // Blocked because a changed index would run Combo1_Click and an unchanged one would not.
        // The direct call afterwards makes it run exactly once in both cases.
        const QSignalBlocker still(Combo1);
        Combo1->setCurrentIndex(Monat);
    }
    Combo1_Click();
}

void BuchungsjahrWechsel::Combo1_Click() {
    // A list without a current entry reports -1, which becomes 0, the value for no month chosen.
    Monat = int16_t(std::max(0, Combo1->currentIndex()));
    // Nothing is counted while Form_Load is still running; Form_Activate sets the flag and does
    // the first count itself.
    if (FensterBereit) BuchungenZaehlen();
}

// Twelve digits from the first month on, each followed by a semicolon. With the first two months
// locked the text is "1;1;0;0;0;0;0;0;0;0;0;0;".
QString BuchungsjahrWechsel::monatssperrenText() const {
    QString t;
    for (QCheckBox* c : monat) t += (c->isChecked() ? QStringLiteral("1") : QStringLiteral("0")) + u';';
    return t;
}

// Stores the boxes under a key per year, such as MonatSperre2024, and loads them back so that the
// client state agrees with the screen. The year comes from the client, not from Jahr, so both must
// agree when this is called.
void BuchungsjahrWechsel::MonatssperrenSpeichern() {
    EinstellungSchreiben(QStringLiteral("MonatSperre") + QString::number(AktiverMandant().AktuellesBuchungsjahr),
                         monatssperrenText(), false);
    MonatssperrenLaden();
}

void BuchungsjahrWechsel::commask_Click(int Index) {
    switch (Index) {
    case 0:
        // Ticks on the month boxes are kept when the window is left by this button; a change of a
        // box alone stores nothing.
        MonatssperrenSpeichern();
        close();
        break;
    case 1: erhoehen(); break;
    case 2:
        // The year change gets the locks as ticked on screen. Jahr moves only after it has
        // succeeded; after a refusal the display is rebuilt from the unchanged year, which also
        // resets the boxes.
        if (BuchungsjahrVermindern(Jahr, monatssperrenText())) {
            Jahr = int16_t(Jahr - 1);
            jahrWechseln(false);
        } else {
            JahresanzeigeAktualisieren();
        }
        commask[0]->setFocus();
        break;
    case 3: festschreiben(); break;
    case 4: alleFensterSchliessen(); break;
    default: break;
    }
}

void BuchungsjahrWechsel::erhoehen() {
    // 1
    QStringList zeilen{QStringLiteral("- Buchungsjahr erhöhen auf ") + QString::number(Jahr + 1)};
    if (Mh3dCheck1[0]->isChecked())
        zeilen << QStringLiteral("- Endbestand bei Bestandskonten als Anfangsbestand ") + QString::number(Jahr + 1) +
                      QStringLiteral(" einsetzen");
    // The order of the question: finalise, lock the months, create the data. It differs from the
    // order of the boxes on screen.
    for (int i : {2, 1, 3})
        if (Mh3dCheck1[size_t(i)]->isChecked())
            zeilen << QStringLiteral("- Für ") + QString::number(Jahr) + u' ' + Mh3dCheck1[size_t(i)]->text();
    // Any answer but Yes leaves here, before the password is asked for and before anything is
    // written.
    if (Meldung(aktionsfrage(zeilen), knopf::vbYesNo + knopf::vbQuestion, ui::ProgrammTitel() + QStringLiteral(" - Jahreswechsel")) !=
        knopf::vbYes)
        return;
    // 2
    if (Mh3dCheck1[2]->isChecked() && !optionsPasswortRichtig()) return;
    // 3 to 8, as one unit of work.
    Jahreswechselwahl wahl;
    wahl.saldieren = Mh3dCheck1[0]->isChecked() && Mh3dCheck1[0]->isEnabled();
    wahl.monateAbschliessen = Mh3dCheck1[1]->isChecked();
    wahl.festschreiben = Mh3dCheck1[2]->isChecked();
    wahl.archiv = Mh3dCheck1[3]->isChecked();
    QString sperren = monatssperrenText();
    // Locking all months replaces the ticks by twelve times "1;", the form that
    // monatssperrenText() gives. The boxes stay as they are until the display is refreshed.
    if (wahl.monateAbschliessen) sperren = QStringLiteral("1;").repeated(12);
    Sanduhr(true);
    const bool erhoeht = BuchungsjahrErhoehen(Jahr, sperren, wahl);
    Sanduhr(false);
    if (erhoeht) {
        Jahr = int16_t(Jahr + 1);
        jahrWechseln(true);
    } else {
        JahresanzeigeAktualisieren();
        BuchungenZaehlen();
    }
    // 9
    commask[0]->setFocus();
}

void BuchungsjahrWechsel::jahrWechseln(bool erhoeht) {
    (void)erhoeht;
    // Jahr must already hold the new year. The record is read before the display, which needs its
    // first booking year, and Monat is cleared so that the first open month of the new year is
    // chosen.
    zeileNeuLesen();
    Monat = 0;
    JahresanzeigeAktualisieren();
    BuchungenZaehlen();
    ui::DoEvents();
}

void BuchungsjahrWechsel::festschreiben() {
    // 1
    if (!optionsPasswortRichtig()) return;
    // 2
    QStringList zeilen{QStringLiteral("- Buchungen festschreiben")};
    // The month is named as a second action only if it is to be locked as well; finalising alone
    // leaves its lock as it was.
    if (Option1[1]->isChecked())
        zeilen << QStringLiteral("- den Monat ") + Combo1->currentText() + QStringLiteral(" abschließen");
    QString frage = QStringLiteral("Möchten Sie die folgende(n) Aktion(en) jetzt durchführen:") + CR + CR + zeilen[0] + CR;
    if (zeilen.size() > 1) frage += zeilen[1];
    frage += QString(CR) + CR + QStringLiteral("Bitte bestätigen Sie die Aktion(en) mit Ja oder brechen Sie mit Nein ab.");
    if (Meldung(frage, knopf::vbYesNo + knopf::vbQuestion, ui::ProgrammTitel() + QStringLiteral(" - ") + C1Elastic1[1]->title()) !=
        knopf::vbYes)
        return;
    // 3
    if (OffeneBedingung.isEmpty() || !BuchungenFestschreiben(OffeneBedingung, Jahr, Monat)) return;
    // 4
    if (Option1[1]->isChecked() && Monat >= 1 && Monat <= 12) {
        // Reached only after the finalising has succeeded, so a month is not locked with its
        // bookings still open. Month 3 is box 2; saving writes the ticks of all twelve boxes, not
        // just this one.
        monat[size_t(Monat - 1)]->setChecked(true);
        MonatssperrenSpeichern();
    }
    // 5
    Monat = 0;
    // With Monat at 0 the display moves on to the first open month: after March is locked behind
    // January and February, April is offered.
    JahresanzeigeAktualisieren();
    BuchungenZaehlen();
    ui::DoEvents();
}

void BuchungsjahrWechsel::alleFensterSchliessen() {
    // The windows are gathered before the first is closed, because closing alters the list being
    // walked. The guarded pointers turn null when a window disappears along with another one.
    std::vector<QPointer<QWidget>> offen;
    for (int i = 0; i < ui::Fensterliste::Anzahl(); ++i) {
        QWidget* w = ui::Fensterliste::Fenster(i);
        if (w && w != this && !qobject_cast<QMainWindow*>(w)) offen.emplace_back(w);
    }
    // One pass: a window that refuses to close stays, and the loop ends.
    for (const QPointer<QWidget>& w : offen) {
        if (!w) continue;
        if (auto* a = qobject_cast<ui::Arbeitsfenster*>(w.data())) {
            a->Entladen();
        } else {
            w->close();
        }
    }
    // Windows waiting for deferred deletion are destroyed now instead of at the next return to the
    // event loop, so that the count below sees the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::DoEvents();
    if (AndereFenster() > 0) return;  // raise and lower stay disabled
    C1Elastic3Text->clear();
    C1Elastic3Text->setVisible(false);
    commask[1]->setEnabled(true);
    // The same rule as in JahresanzeigeAktualisieren: having no other windows open does not permit
    // going back before the first booking year.
    commask[2]->setEnabled(Jahr > erstesBuchungsjahr());
    commask[4]->setVisible(false);
}

// Remembers the options for the next showing and leaves cancel untouched, so closing is not
// refused here. The month locks are not saved at this point.
void BuchungsjahrWechsel::Form_Unload(bool& cancel) {
    (void)cancel;
    EinstellungSchreiben(QStringLiteral("BuchJahrAlleBuchungenFestschreiben"), Mh3dCheck1[2]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    EinstellungSchreiben(QStringLiteral("BuchJahrAlleMonateAbschliessen"), Mh3dCheck1[1]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    EinstellungSchreiben(QStringLiteral("BuchJahrGDPdUDatenErzeugen"), Mh3dCheck1[3]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    EinstellungSchreiben(QStringLiteral("BuchJahrFestschreibenPlusMonatsabschluss"),
                         Option1[1]->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
    MandantenlisteEintragen(AktiverMandant().AktiveMandantNr, QString(), AktiverMandant().AktuellesBuchungsjahr, QString());
    FensterpositionVerwalten(this, true);
}

void BuchungsjahrWechsel::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        // A key code of 0 tells the caller, after the Visual Basic convention, that the key has
        // been used up.
        KeyCode = 0;
    }
}

// Shows a hint for the control that receives the focus. The event is passed on to the base class
// in every case, so the control still handles it.
bool BuchungsjahrWechsel::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::FocusIn) {
        for (int i = 0; i < 5; ++i)
            if (objekt == commask[size_t(i)] && i != 4) Hilfetext(u8(Knopfhilfe[i]));
        for (QCheckBox* c : Mh3dCheck1)
            if (objekt == c)
                Hilfetext(QStringLiteral("Beim Jahreswechsel zum Folgejahr ") + c->text() + QStringLiteral(" ein/aus"));
        for (QCheckBox* c : monat)
            if (objekt == c) Hilfetext(QStringLiteral("Monatsperre für ") + c->text() + QStringLiteral(" ein/ausschalten"));
    }
    return ui::Dialogfenster::eventFilter(objekt, ereignis);
}

// The dialog lives on the stack: the call returns once it is closed, and its state ends with it.
void BuchungsjahrWechselZeigen(QWidget* parent) {
    BuchungsjahrWechsel fenster(parent);
    fenster.ZeigenModal();
}
