/*
 * Runs the print dialog, in which the user picks a report file, an output target and the report's
 * options. Laden fills the controls once; after that each activation and each click on a target
 * goes through Art_Click, which decides what is enabled. The answers go back to the caller through
 * shared state: ReportEinstellung, AusgabeZielRpt, AusgabeReportDatum, Druckabbruch and the
 * dialog's Tag and List1Tag. The buttons 0 to 3 end the dialog and set these, while 4 to 6 only
 * help to fill in the file and mail fields.
 */
#include "reports/DruckLL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "dialogs/Corvexa.h"
#include "framework/Eingabefelder.h"
#include "framework/GridAllgemein.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "platform/report/Projektdateien.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportEinstellungen.h"
#include "reports/ReportVariablen.h"

// A replaceable function, so that a caller can run the dialog in another way than modally.
std::function<void(DruckLL&)> DruckLLZeigen = [](DruckLL& d) { d.ZeigenModal(); };

// Asks for the export file. An empty result means cancelled or that the dialog could not be
// created; the caller then keeps the name it has.
std::function<QString(QWidget*, const QString&, const QString&, const QString&, const QString&)> DruckLLDateiFragen =
    [](QWidget* eigner, const QString& titel, const QString& filter, const QString& ordner, const QString& name) {
        auto dlg = corvexa::Erzeugen<corvexa::OpenSaveDLG>(QStringLiteral("OpenSaveDLG"));
        if (!dlg) return QString();
        dlg->setDialogTitle(titel);
        dlg->setFilter(filter);
        dlg->setInitDir(ordner);
        dlg->setFileName(name);
        dlg->setFileNameModus(2);
        dlg->setOwner(eigner);
        return dlg->Show() ? dlg->ReturnPath() : QString();
    };

namespace {

// Caption and tip by output target; the row number is the index of Art and the value stored in
// AusgabeZielRpt.
const char* const ArtTexte[5][2] = {{"&Bildschirm", "Ausgabe auf Bildschirm durchführen"},
                                    {"&Drucker", "Ausgabe auf Drucker durchführen"},
                                    {"&Fax", "Ausgabe als Fax durchführen (2000/XP mit einem 'Faxreport')"},
                                    {"D&atei", "Ausgabe in eine Exportdatei vornehmen"},
                                    {"Abfragen", "Ausgabeeinstellungen abfragen"}};
// Caption, file ending and tip. The ending also builds the filter and default name of the file
// dialog, and the row order has to match DateiArt.
const char* const FormatTexte[4][3] = {{"PDF", "PDF", "Dateiexport als PDF-Datei durchführen"},
                                       {"XML", "XML", "Dateiexport als XML-Datei durchführen"},
                                       {"RTF", "RTF", "Dateiexport als RTF-Datei durchführen"},
                                       {"Excel", "XLSX", "Dateiexport als Excel-Datei durchführen"}};
const char* const KontoTexte[3][2] = {{"Akt&uelles Konto", "Nur das aktuelle Konto ausgeben"},
                                      {"All&e Konten", "Alle Konten ausgeben"},
                                      {"&Von-Bis Konto:", "Nur den angegebenen Kontenbereich ausgeben"}};
// Caption, tip and icon by button index. Only the first four have an icon, and Laden loads
// pictures for just those.
const char* const KnopfTexte[7][3] = {
    {"Abbruch", "Druckausgabe abbrechen", "Abbruch16.ico"},
    {"OK", "Ausgabe durchführen", "OK16.ico"},
    {"Report ändern", "Gewählte Reportdatei im Designer ändern", "Ändern16.ico"},
    {"Neuer Report als...", "Neuen Report im Designer erstellen", "Datenlaufwerk16.ico"},
    {"...", "Dateiauswahldialog aufrufen", ""},
    {"...", "EMail aus Kundensuchliste eintragen (nur bei installierter Rodezuz-Version)", ""},
    {"...", "EMail-Text einblenden zur Bearbeitung", ""}};

const QString SchluesselNurBebuchte = QStringLiteral("KontenbereichOptionNurBebuchteKonten");
const QString SchluesselVonBis = QStringLiteral("KontenbereichVonBisKonto");

QString u8(const char* t) { return QString::fromUtf8(t); }

}  // namespace

// Finds the exchange rate record that applies on a day. The rows come with the latest start first,
// and with the higher LfdNr first on equal starts, so the first row whose range holds the day
// wins. With one row from 1 July and one from 1 January without end, 15 June skips the first and
// takes the second. The result is -1 without any row or on an error.
int32_t WaehrungNrZumDatum(const QString& waehrung, double datum) {
    MandantZustand& m = AktiverMandant();
    try {
        dao::Recordset rs = m.MandantDatenbank.OpenRecordset(
            QStringLiteral("SELECT LfdNr, Von, Bis FROM Wechselkurse WHERE [Hauptwährung] = ") + SqlText(m.Hauptwährung.trimmed()) +
                QStringLiteral(" AND [Währung] = ") + SqlText(waehrung.trimmed()) + QStringLiteral(" ORDER BY Von DESC, LfdNr DESC"),
            dao::dbOpenSnapshot);
        // Dropping the time of day keeps the last day of a range inside it: 18:00 on the day of
        // Bis still matches.
        const double tag = std::floor(datum);
        int32_t neueste = -1;
        for (; !rs.Eof(); rs.MoveNext()) {
            const int32_t nr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
            if (neueste < 0) neueste = nr;
            const vb::Variant von = rs.Wert(QStringLiteral("Von")), bis = rs.Wert(QStringLiteral("Bis"));
            // A Null start or end leaves the range open on that side.
            if (!von.istNull() && std::floor(vb::CDate(von)) > tag) continue;
            if (!bis.istNull() && std::floor(vb::CDate(bis)) < tag) continue;
            return nr;
        }
        // No range holds the day: the row with the latest start stands in.
        return neueste;
    } catch (...) {
        return -1;
    }
}

// Swaps the file ending for that of the format: "rg.pdf" with the ending XLSX becomes "rg.XLSX".
// Both kinds of slash count as folder separators.
QString ExportnameMitFormat(const QString& name, const QString& format) {
    const qsizetype ordner = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const qsizetype punkt = name.lastIndexOf(u'.');
    // A dot inside a folder name is no ending, so "C:\a.b\rg" stays as it is. The test also holds
    // when there is neither dot nor slash, since both positions are then -1.
    if (punkt <= ordner) return name;
    const QString endung = ExportEndung(format);
    // An ending the user typed for this format stays as typed (".pdf" is no ".PDF").
    if (name.mid(punkt + 1).compare(endung, Qt::CaseInsensitive) == 0) return name;
    return name.left(punkt + 1) + endung;
}

// Only creates, names and connects the controls; what depends on the client, the settings or the
// report mode is filled in by Laden. The buttons are made before the file frame's grid is filled,
// because three of them are placed in it.
DruckLL::DruckLL(QWidget* parent) : ui::Dialogfenster(QStringLiteral("DruckLL"), parent) {
    setCaption(QStringLiteral("Druckausgabe"));
    HelpContextID = 640;

    VideoSoftElastic2 = new QGroupBox(QStringLiteral("&Reportdateien"), this);
    List1 = new QListWidget(VideoSoftElastic2);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setToolTip(QStringLiteral(" Reportdatei wählen (Löschen per <ENTF> "));
    List1->installEventFilter(this);
    (new QVBoxLayout(VideoSoftElastic2))->addWidget(List1);
    // A double click on a report counts as OK.
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { commask_Click(1); });
    statustext(List1, QStringLiteral("Mit welcher Reportdatei soll die Ausgabe erfolgen?"));

    auto* ausgabe = new QGroupBox(QStringLiteral("Ausgabeoptionen"), this);
    auto* al = new QVBoxLayout(ausgabe);
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(u8(ArtTexte[i][0]), ausgabe);
        r->setObjectName(QStringLiteral("Art(%1)").arg(i));
        r->setToolTip(u8(ArtTexte[i][1]));
        statustext(r, r->toolTip());
        Art[size_t(i)] = r;
        al->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { Art_Click(i); });
    }
    auto* kl = new QHBoxLayout;
    auto* kt = new QLabel(QStringLiteral("&Kopien"), ausgabe);
    Kopien = new QSpinBox(ausgabe);
    Kopien->setObjectName(QStringLiteral("Kopien"));
    Kopien->setRange(1, 99);
    Kopien->setToolTip(QStringLiteral("Kopienanzahl für eine Druckausgabe"));
    kt->setBuddy(Kopien);
    statustext(Kopien, QStringLiteral("Eingabe der Kopienanzahl für die Druckausgabe"));
    kl->addWidget(kt);
    kl->addWidget(Kopien);
    al->addLayout(kl);
    Reportdatum = new ui::Datumsfeld(ausgabe);
    Reportdatum->setObjectName(QStringLiteral("Reportdatum"));
    DatumsfeldEinrichten(Reportdatum, false, true);
    Reportdatum->InvalidRange = [this] { EingabebereichPruefen(Reportdatum); };
    Reportdatum->setToolTip(QStringLiteral("Reportdatum"));
    statustext(Reportdatum, QStringLiteral("Welches Reportdatum soll an den Report übermittelt werden?"));
    al->addWidget(Reportdatum);
    Währung = new QComboBox(ausgabe);
    Währung->setObjectName(QStringLiteral("Währung"));
    Währung->setToolTip(QStringLiteral("Ausgabe-Währung einstellen (gilt nur für spezielle Währung-Reports)"));
    statustext(Währung, QStringLiteral("Welche Währungsangaben sollen an den Report übermittelt werden?"));
    al->addWidget(Währung);

    Dateirahmen = new QGroupBox(QStringLiteral("Optionen für Dateiausgabe"), this);
    auto* dl = new QGridLayout(Dateirahmen);
    auto feld = [&](QLineEdit*& f, const char* name, const char* tip) {
        f = new QLineEdit(Dateirahmen);
        f->setObjectName(QString::fromLatin1(name));
        f->setToolTip(u8(tip));
    };
    feld(Exportdatei, "Exportdatei", "Dateinamen für einen Dateiexport");
    feld(EMailAdresse, "EMailAdresse", "EMail-Adresse");
    feld(EMailBetreff, "EMailBetreff", "EMail-Betreff");
    statustext(Exportdatei, Exportdatei->toolTip());
    statustext(EMailAdresse, EMailAdresse->toolTip());
    EMailText = new QPlainTextEdit(Dateirahmen);
    EMailText->setObjectName(QStringLiteral("EMailText"));
    EMailText->setToolTip(QStringLiteral("EMail-Text eingeben"));
    EMailText->installEventFilter(this);
    statustext(EMailText, EMailText->toolTip());
    Ziparchiv = new QCheckBox(QStringLiteral("in Ziparchiv"), Dateirahmen);
    Ziparchiv->setObjectName(QStringLiteral("Ziparchiv"));
    Ziparchiv->setToolTip(QStringLiteral("Dateiausgabe direkt in einem Ziparchiv komprimieren"));
    EmailAusgabe = new QCheckBox(QStringLiteral("Datei als &EMail versenden"), Dateirahmen);
    EmailAusgabe->setObjectName(QStringLiteral("EmailAusgabe"));
    EmailAusgabe->setToolTip(QStringLiteral("Dateiausgabe direkt als Email weitersenden"));
    statustext(EmailAusgabe, EmailAusgabe->toolTip());
    // The mail fields depend on this box as well as on the target, so the current target is
    // applied again.
    connect(EmailAusgabe, &QCheckBox::toggled, this, [this] { Art_Click(ArtIndex()); });
    auto* format = new QGroupBox(QStringLiteral("Format"), Dateirahmen);
    auto* fl = new QHBoxLayout(format);
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(FormatTexte[i][0]), format);
        r->setObjectName(QStringLiteral("DateiArt(%1)").arg(i));
        r->setToolTip(u8(FormatTexte[i][2]));
        statustext(r, r->toolTip());
        DateiArt[size_t(i)] = r;
        fl->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { DateiArt_Click(i); });
    }

    for (int i = 0; i < 7; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("commask(%1)").arg(i));
        k->setCaption(u8(KnopfTexte[i][0]));
        k->setToolTip(u8(KnopfTexte[i][1]));
        // Otherwise a button with the focus could become the one that Enter presses, in place of
        // OK.
        k->setAutoDefault(false);
        k->Click = [this, i] { commask_Click(i); };
        statustext(k, k->toolTip());
        commask[size_t(i)] = k;
    }
    commask[1]->setDefault(true);

    dl->addWidget(new QLabel(QStringLiteral("Datei"), Dateirahmen), 0, 0);
    dl->addWidget(Exportdatei, 0, 1);
    dl->addWidget(commask[4], 0, 2);
    dl->addWidget(format, 1, 0, 1, 3);
    dl->addWidget(Ziparchiv, 2, 0);
    dl->addWidget(EmailAusgabe, 2, 1, 1, 2);
    dl->addWidget(new QLabel(QStringLiteral("EMail"), Dateirahmen), 3, 0);
    dl->addWidget(EMailAdresse, 3, 1);
    dl->addWidget(commask[5], 3, 2);
    dl->addWidget(new QLabel(QStringLiteral("Betreff"), Dateirahmen), 4, 0);
    dl->addWidget(EMailBetreff, 4, 1);
    dl->addWidget(commask[6], 4, 2);
    dl->addWidget(EMailText, 5, 0, 1, 3);
    // Stays hidden until button 6 opens it for editing.
    EMailText->hide();

    Kontoblattrahmen = new QGroupBox(QStringLiteral("Optionen Kontoblatt"), this);
    auto* ol = new QGridLayout(Kontoblattrahmen);
    NurbebuchteKonten = new QCheckBox(QStringLiteral("&Nur bebuchte Konten"), Kontoblattrahmen);
    NurbebuchteKonten->setObjectName(QStringLiteral("NurbebuchteKonten"));
    NurbebuchteKonten->setToolTip(QStringLiteral("Konten nur ausgeben, wenn dafür Buchungen vorhanden sind"));
    statustext(NurbebuchteKonten, NurbebuchteKonten->toolTip());
    ol->addWidget(NurbebuchteKonten, 0, 0, 1, 2);
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(u8(KontoTexte[i][0]), Kontoblattrahmen);
        r->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        r->setToolTip(u8(KontoTexte[i][1]));
        statustext(r, r->toolTip());
        Option1[size_t(i)] = r;
        ol->addWidget(r, i + 1, 0);
    }
    Option1[0]->setChecked(true);
    Kontenbereich = new QLineEdit(Kontoblattrahmen);
    Kontenbereich->setObjectName(QStringLiteral("Kontenbereich"));
    Kontenbereich->setToolTip(QStringLiteral("Kontenbereich, Von - Bis KontoNr"));
    statustext(Kontenbereich, Kontenbereich->toolTip());
    ol->addWidget(Kontenbereich, 3, 1);
    Kontoblattrahmen->hide();

    auto* knoepfe = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) knoepfe->addWidget(commask[size_t(i)]);
    auto* links = new QVBoxLayout;
    links->addWidget(VideoSoftElastic2, 1);
    links->addWidget(Kontoblattrahmen);
    auto* rechts = new QVBoxLayout;
    rechts->addWidget(ausgabe);
    rechts->addWidget(Dateirahmen);
    auto* oben = new QHBoxLayout;
    oben->addLayout(links, 1);
    oben->addLayout(rechts);
    auto* l = new QVBoxLayout(this);
    l->addLayout(oben, 1);
    l->addLayout(knoepfe);
    // Checking a button in code emits no clicked signal, so the enabled states are not set yet;
    // aktivieren does that when the window is shown.
    Art[0]->setChecked(true);
    DateiArt[0]->setChecked(true);
}

DruckLL::~DruckLL() = default;

// Stores the help text that eventFilter shows when w gets the focus. Without the filter installed
// here the stored text would never appear.
void DruckLL::statustext(QWidget* w, const QString& text) {
    m_statustexte[w] = text;
    w->installEventFilter(this);
}

// Serves three things: the help text on focus, the end of mail text editing and the Del key in the
// report list. All but Del are passed on to the base class.
bool DruckLL::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::FocusIn) {
        const auto it = m_statustexte.find(objekt);
        if (it != m_statustexte.end()) Hilfetext(it->second);
    } else if (ereignis->type() == QEvent::FocusOut && objekt == EMailText) {
        // Takes back what button 6 did, title and default button included, as soon as the mail
        // text loses the focus.
        EMailText->hide();
        Dateirahmen->setTitle(QStringLiteral("Optionen für Dateiausgabe"));
        commask[1]->setDefault(true);
    } else if (ereignis->type() == QEvent::KeyPress && objekt == List1) {
        auto* k = static_cast<QKeyEvent*>(ereignis);
        if (k->key() == Qt::Key_Delete) {
            List1_KeyDown(Qt::Key_Delete);
            // The key is used up here, so the list does not handle it as well.
            return true;
        }
    }
    return ui::Dialogfenster::eventFilter(objekt, ereignis);
}

int DruckLL::ArtIndex() const {
    for (int i = 0; i < 5; ++i)
        if (Art[size_t(i)]->isChecked()) return i;
    return -1;
}

int DruckLL::DateiArtIndex() const {
    for (int i = 0; i < 4; ++i)
        if (DateiArt[size_t(i)]->isChecked()) return i;
    return -1;
}

// Calls the handler itself, since setChecked does not emit clicked. An index outside 0 to 4 is
// ignored.
void DruckLL::ArtSetzen(int Index) {
    if (Index < 0 || Index > 4) return;
    Art[size_t(Index)]->setChecked(true);
    Art_Click(Index);
}

// Does not touch the file name; that is brought in line when Art_Click runs for file output.
void DruckLL::DateiArtSetzen(int Index) {
    if (Index >= 0 && Index < 4) DateiArt[size_t(Index)]->setChecked(true);
}

// Fills the dialog once. The guard matters because Form_Load calls this too, and a second run
// would add the currencies to the box again.
void DruckLL::Laden() {
    if (m_geladen) return;
    m_geladen = true;
    // 1
    const QString grafik = GridGrafikverzeichnis();
    setWindowIcon(ui::BildLaden(grafik + QStringLiteral("Drucken32.ico")));
    for (int i = 0; i < 7; ++i) {
        QXXPButton* k = commask[size_t(i)];
        if (i < 4) {
            const QIcon b = ui::BildLaden(grafik + u8(KnopfTexte[i][2]));
            // Without a usable picture the button keeps its caption only.
            if (!b.isNull()) k->setPictureNormal(b);
        }
        k->setMouseIcon(ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico")));
        k->setMousePointer(99);
    }
    // 2: the main currency, then each other currency once.
    MandantZustand& m = AktiverMandant();
    // Must be the first entry: commask_Click takes position 0 as the main currency and looks up no
    // rate for it.
    Währung->addItem(m.Hauptwährung.trimmed());
    try {
        dao::Recordset rs = m.MandantDatenbank.OpenRecordset(
            QStringLiteral("SELECT DISTINCT [Währung] FROM Wechselkurse WHERE [Hauptwährung] = ") + SqlText(m.Hauptwährung.trimmed()) +
                QStringLiteral(" AND [Währung] <> [Hauptwährung] ORDER BY [Währung]"),
            dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString w = vb::CStr(rs.Wert(0)).trimmed();
            if (!w.isEmpty()) Währung->addItem(w);
        }
    } catch (...) {
        // only the main currency then
    }
    Währung->setCurrentIndex(0);
    // 3, 4
    Reportdatum->setValue(vb::Variant::Datum(double(
        QDate(1899, 12, 30).daysTo(AusgabeReportDatum.isValid() ? AusgabeReportDatum : vb::JetztZeit().date()))));
    AusgabeZielRpt = 0;
    // 5
    const ReportEinstellungen& re = ReportEinstellung;
    // The frame for account sheets is shown only in this mode. "Only accounts with postings" is on
    // unless the saved setting says otherwise, and the first option names the account that the
    // caller has put into Kontenbereich.
    if (re.KontoblattModus) {
        Kontoblattrahmen->show();
        NurbebuchteKonten->setChecked(EinstellungLesen(SchluesselNurBebuchte, vb::Variant(QStringLiteral("1"))) == QLatin1String("1"));
        Option1[0]->setText(u8(KontoTexte[0][0]) + QStringLiteral(" -> ") + re.Kontenbereich);
        Kontenbereich->setText(EinstellungLesen(SchluesselVonBis));
    }
    // 6, 7
    setFont(AnzeigeFont);
    // The counterpart is the call in Form_Unload, which passes true.
    FensterpositionVerwalten(this, false, false, 85);
}

void DruckLL::Form_Load() { Laden(); }

void DruckLL::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    aktivieren();
}

// Every activation, also after a message box or a side dialog: a deleted
// last entry disables the buttons.
bool DruckLL::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) aktivieren();
    return ui::Dialogfenster::event(e);
}

// Brings the buttons in line with the list and the options. It runs on each show and activation,
// so it has to stay harmless when repeated.
void DruckLL::aktivieren() {
    const bool leer = List1->count() == 0;
    commask[1]->setEnabled(!leer);
    commask[2]->setEnabled(!leer);
    // Has to follow the list test, which would otherwise enable button 2 again for users who may
    // not change reports.
    if (Optionen().ReportdateiNichtÄnderbar) {
        commask[2]->setEnabled(false);
        commask[3]->setEnabled(false);
    }
    if (!ReportEinstellung.AlleTypen) commask[3]->setCaption(QStringLiteral("Neuer Report"));
    // Without a checked target the first one, the screen, is applied.
    Art_Click(ArtIndex() < 0 ? 0 : ArtIndex());
}

// Stores the target and enables just the controls that belong to it: copies for the printer, the
// file frame for file output, and the mail fields for file output with the mail box checked. Also
// called without a click, to refresh these states.
void DruckLL::Art_Click(int Index) {
    if (Index < 0 || Index > 4) return;
    AusgabeZielRpt = Index;
    const bool datei = Index == 3;
    Dateirahmen->setEnabled(datei);
    Exportdatei->setEnabled(datei);
    Ziparchiv->setEnabled(datei);
    EmailAusgabe->setEnabled(datei);
    commask[4]->setEnabled(datei);
    Kopien->setEnabled(Index == 1);
    const bool mail = datei && EmailAusgabe->isChecked();
    EMailAdresse->setEnabled(mail);
    EMailBetreff->setEnabled(mail);
    EMailText->setEnabled(mail);
    commask[5]->setEnabled(mail);
    commask[6]->setEnabled(mail);
    for (QRadioButton* r : DateiArt) r->setEnabled(datei);
    // Gives a file name entered earlier the ending of the checked format.
    if (datei) DateiArt_Click(DateiArtIndex());
}

void DruckLL::DateiArt_Click(int Index) {
    if (Index < 0 || Index > 3) return;
    const QString t = Exportdatei->text();
    // An empty name stays empty rather than becoming a bare ending.
    if (!t.isEmpty()) Exportdatei->setText(ExportnameMitFormat(t, ExportformatVonIndex(Index)));
}

// Handles all seven buttons. OK, change and new report share one path, which gathers the settings
// and closes with Accepted; List1Tag tells the caller which of them it was.
void DruckLL::commask_Click(int Index) {
    // Clears the results of an earlier click before the new ones are set. The helper buttons 4 to
    // 6 must not touch them, as the dialog goes on.
    if (Index >= 0 && Index <= 3) {
        Tag.clear();
        Druckabbruch = false;
        List1Tag = QString::number(Index);
    }
    ReportEinstellungen& re = ReportEinstellung;
    switch (Index) {
    case 0:
        Druckabbruch = true;
        // Set before done, so that Form_Unload does not take this for closing by the window frame.
        m_geschlossen = true;
        done(Rejected);
        return;
    case 1:
    case 2:
    case 3: {
        // A new report needs a type first, but only if the caller allows all types; otherwise
        // VorgabeTyp stays as given.
        if (Index == 3 && re.AlleTypen) {
            // Adds a mark to the menu entry whose type is the current default.
            auto mark = [&](int32_t typ) { return re.VorgabeTyp == typ ? QStringLiteral(";;;1") : QString(); };
            const QStringList menue = {QStringLiteral("&Listen-Report anlegen") + mark(projekttyp::Liste),
                                       QStringLiteral("&Karteikarten-Report anlegen") + mark(projekttyp::Karte),
                                       QStringLiteral("&Etiketten-Report anlegen") + mark(projekttyp::Etikett), QString(),
                                       QStringLiteral("Abbruch;Ende")};
            // Without an installed popup function the choice is 0, which counts as cancelled.
            const int16_t wahl = PopupAuswahlZeigen ? PopupAuswahlZeigen(menue, true, this, QString(), 1, 1) : 0;
            static constexpr int32_t typen[] = {projekttyp::Liste, projekttyp::Karte, projekttyp::Etikett};
            // The separator and "Abbruch" are entries 4 and 5 and so fall outside the range, like
            // 0.
            if (wahl < 1 || wahl > 3) return;  // the dialog stays open
            re.VorgabeTyp = typen[wahl - 1];
        }
        // The whole list line is handed over, not just the file name. Without a selection Tag
        // stays empty.
        if (QListWidgetItem* z = List1->currentItem()) Tag = z->text();
        const int w = Währung->currentIndex();
        // A typed date counts as entered, as leaving the field would take it.
        Reportdatum->Uebernehmen();
        const vb::Variant datum = Reportdatum->Value();
        // Day 0 is 30 December 1899. A value of 2.75 is cut to 2 and gives 1 January 1900; Null
        // gives an invalid date.
        const QDate tag = datum.istNull() ? QDate() : QDate(1899, 12, 30).addDays(qint64(std::floor(vb::CDbl(datum))));
        // The main currency gets -1. For another one the rate is looked up for the report date, or
        // for today if that is empty.
        re.WaehrungNr = w <= 0 ? -1
                               : WaehrungNrZumDatum(Währung->currentText(),
                                                    double(QDate(1899, 12, 30).daysTo(tag.isValid() ? tag : vb::JetztZeit().date())));
        // An emptied field leaves the report date of the earlier call in place.
        if (tag.isValid()) AusgabeReportDatum = tag;
        if (re.KontoblattModus) {
            re.NurBebuchteKonten = NurbebuchteKonten->isChecked();
            // A typed range replaces the caller's, "all accounts" clears it, and with the first
            // option the current account set by the caller stays.
            if (Option1[2]->isChecked()) re.Kontenbereich = Kontenbereich->text().trimmed();
            else if (Option1[1]->isChecked()) re.Kontenbereich.clear();
            // Laden reads both settings back the next time. The typed range is saved even if
            // another option was chosen.
            EinstellungSchreiben(SchluesselNurBebuchte, NurbebuchteKonten->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            EinstellungSchreiben(SchluesselVonBis, Kontenbereich->text());
        }
        m_geschlossen = true;
        done(Accepted);
        return;
    }
    case 4: {
        // With no format checked, the first one, PDF, is used.
        const int f = std::max(0, DateiArtIndex());
        const QString beschriftung = QString::fromLatin1(FormatTexte[f][0]), endung = QString::fromLatin1(FormatTexte[f][1]);
        const QString t = Exportdatei->text().trimmed();
        QString ordner, datei;
        BenutzerdateiAufteilen(t, ordner, datei);
        // "rg" becomes "rg.PDF", while "rg.pdf" is kept, as case does not matter.
        if (!datei.isEmpty() && !datei.contains(u'.' + endung, Qt::CaseInsensitive)) datei += u'.' + endung;
        // Label and pattern of the filter are separated by a null character, hence the QChar(0).
        const QString pfad = DruckLLDateiFragen(this, QStringLiteral("Dateiexport ") + beschriftung + QStringLiteral("-Format"),
                                                beschriftung + QStringLiteral("-Dateien") + QChar(0) + QStringLiteral("*.") + endung,
                                                ordner, datei.isEmpty() ? QString() : ordner + datei);
        if (!pfad.isEmpty()) Exportdatei->setText(pfad);
        return;
    }
    case 5: {
        // A Null in Btx makes the whole expression Null, so such customers drop out just like
        // those with blanks only.
        const QString sql = QStringLiteral("SELECT * FROM Kunden WHERE Trim('' + Btx) <> ''");
        try {
            dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(sql, dao::dbOpenDynaset);
            if (rs.Eof()) {
                Meldung(QStringLiteral("Es wurden keine einzufügenden EMail-Adressen aus den Kundendaten ermittelt!"), knopf::vbOKOnly);
            } else {
                SuchlisteF5Angaben a;
                // The search list works on this same recordset, which is why the bookmark it
                // returns can be set on it below. The recordset is therefore closed only at the
                // end.
                a.RecSet = rs;
                a.SuchFeld = QStringLiteral("Nr");
                a.SQLText = sql;
                a.ft = Dateirahmen->font();
                a.AufrufSuchVorgabe = QStringLiteral("Trim('' + Btx) <> ''");
                a.Videofeld = QStringLiteral("Suchname");
                a.StammArt = 2001;
                const dao::Lesezeichen lz = SuchlisteF5Aufrufen(a);
                // An empty bookmark means nothing was picked, and the address stays as it is.
                if (!lz.isEmpty()) {
                    rs.SetBookmark(lz);
                    const vb::Variant btx = rs.Wert(QStringLiteral("Btx"));
                    EMailAdresse->setText(btx.istNull() ? QString() : vb::CStr(btx));
                    EmailAusgabe->setChecked(true);
                }
            }
            rs.Close();
        } catch (...) {
        }
        return;
    }
    case 6:
        Dateirahmen->setTitle(QStringLiteral("EMail-Text eingeben"));
        // While the text is being edited OK is not the default button; eventFilter makes it so
        // again when the focus leaves.
        commask[1]->setDefault(false);
        EMailText->show();
        EMailText->raise();
        EMailText->setFocus();
        return;
    default: return;
    }
}

// Deletes the selected report file after a question, then its companion files, then the list
// entry. The steps go in this order so that a file that cannot be removed keeps both its
// companions and its entry.
void DruckLL::List1_KeyDown(int KeyCode) {
    if (KeyCode != Qt::Key_Delete) return;
    const int zeile = List1->currentRow();
    if (zeile < 0) return;
    const QString text = List1->item(zeile)->text();
    // The file name stands before the first " :", or before the first colon if there is none with
    // a blank: "rg1.lst : Rechnung" gives "rg1.lst". A line without a colon is taken whole.
    qsizetype trenner = text.indexOf(QStringLiteral(" :"));
    if (trenner < 0) trenner = text.indexOf(u':');
    const QString name = (trenner < 0 ? text : text.left(trenner)).trimmed();
    // Joined without a separator, so Programmverzeichnis has to end with one.
    const QString pfad = Programmverzeichnis + name;
    if (Meldung(QStringLiteral("Möchten Sie diese Reportdatei löschen?\r\r") + pfad,
                knopf::vbYesNo + knopf::vbQuestion + knopf::vbDefaultButton2, QStringLiteral("Reportdatei löschen")) != knopf::vbYes)
        return;
    QFile f(pfad);
    if (!f.remove()) {
        Meldung(QStringLiteral("Fehler beim Löschen der Reportdatei!\rNr: %1\rBeschreibung: %2").arg(int(f.error())).arg(f.errorString()),
                knopf::vbOKOnly);
        return;
    }
    // The companions, found without regard to case ("rg1.lsv" beside "RG1.LST").
    const QStringList begleiter = report::Begleitdateien(name);
    const QDir ordner(Programmverzeichnis);
    for (const QString& vorhanden : ordner.entryList(QDir::Files | QDir::Hidden))
        if (begleiter.contains(vorhanden, Qt::CaseInsensitive)) QFile::remove(ordner.filePath(vorhanden));
    // takeItem hands the entry over to the caller, so it has to be deleted here.
    delete List1->takeItem(zeile);
    // Selects the entry that moved up, or the new last one: after deleting row 2 of three rows,
    // row 1 is selected.
    if (List1->count() > 0) List1->setCurrentRow(std::min(zeile, List1->count() - 1));
}

// Runs however the dialog ends. m_geschlossen tells the buttons, which have already set their
// results, from the window frame, for which the results of "Abbruch" are filled in here. The
// window position is handled in both cases.
void DruckLL::Form_Unload(bool& cancel) {
    (void)cancel;
    // Closing by the window frame counts as "Abbruch".
    if (!m_geschlossen) {
        Druckabbruch = true;
        Tag.clear();
        List1Tag = QStringLiteral("0");
    }
    FensterpositionVerwalten(this, true);
}
