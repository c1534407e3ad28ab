/*
 * Builds the dialog that creates the archive of one booking year or shows an existing one, with
 * all three buttons leading to Command1_Click. The constructor only makes the controls; Laden
 * fills in the year and the explanation from the active client and runs from Form_Load or
 * showEvent, whichever comes first. Once the window is shown, a queued Form_Activate looks for
 * journal rows without entry date and offers to correct them. The flags m_geladen and
 * JournalGeprueft keep both steps to one run per window. Callers go through ArchivierungZeigen,
 * which runs the dialog modally.
 */
#include "maintenance/Archivierung.h"

#include <algorithm>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "framework/GridAllgemein.h"
#include "maintenance/ErfassungsdatumKorrektur.h"
#include "maintenance/Jahresarchiv.h"
#include "maintenance/JahresarchivAnsicht.h"
#include "maintenance/Wartungsknoepfe.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {
const QChar CR(13);
}

Archivierung::Archivierung(QWidget* parent) : ui::Dialogfenster(QStringLiteral("Archivierung"), parent) {
    setWindowTitle(QStringLiteral("Archivierungsfunktion"));
    KeyPreview = true;
    HelpContextID = 377;
    // Holds until ArchivierungZeigen replaces it, so a window constructed directly still has a
    // title for its closing note.
    Produktname = QCoreApplication::applicationName();
    C1Elastic2 = new QLabel(this);
    C1Elastic2->setObjectName(QStringLiteral("C1Elastic2"));
    C1Elastic2->setWordWrap(true);
    C1Elastic2->setFrameShape(QFrame::StyledPanel);
    C1Elastic2->setMargin(8);
    C1Elastic2->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Geschäftsjahr = new ui::Zahlenfeld(this);
    Geschäftsjahr->setObjectName(QStringLiteral("Geschäftsjahr"));
    // Both limits fit into int16_t, to which Command1_Click narrows the year.
    Geschäftsjahr->setMinValue(1900);
    Geschäftsjahr->setMaxValue(2100);
    Geschäftsjahr->setDisplayFormat(QStringLiteral("###0"));
    Geschäftsjahr->setFormat(QStringLiteral("###0"));
    Geschäftsjahr->setToolTip(QStringLiteral("Für dieses Jahr wird das Archiv erstellt"));
    auto* knoepfe = new QHBoxLayout;
    auto* beschriftung = new QLabel(QStringLiteral("Geschäftsjahr:"), this);
    beschriftung->setBuddy(Geschäftsjahr);
    knoepfe->addWidget(beschriftung);
    knoepfe->addWidget(Geschäftsjahr);
    knoepfe->addStretch();
    // The position in this list is the index that Command1_Click receives: 0 closes, 1 creates the
    // archive, 2 shows it. Inserting a button in between shifts these numbers and the uses of
    // Command1[0] and Command1[2].
    const auto k = KnoepfeAnlegen(this, knoepfe,
                                  {{"Abbruch", "Abbruch16.ico"}, {"Archiv erstellen", "OK16.ico"}, {"Archiv ansehen", "Suchen16.ico"}},
                                  [this](int i) { Command1_Click(i); });
    // Command1 has room for exactly three pointers and std::copy does not check the target, so the
    // list above must not grow without the array in the header.
    std::copy(k.begin(), k.end(), Command1.begin());
    Command1[2]->setToolTip(QStringLiteral("Zeigt die Buchungen im Archiv des Geschäftsjahres, schreibgeschützt"));
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(C1Elastic2, 1);
    aussen->addLayout(knoepfe);
    resize(600, 440);
}

Archivierung::~Archivierung() = default;

// The flag is set before the work, so the second of the two callers returns at once. Showing the
// window again therefore does not reset a year the user has entered.
void Archivierung::Laden() {
    if (m_geladen) return;
    m_geladen = true;
    KnoepfeBebildern({Command1.begin(), Command1.end()});
    const MandantZustand& m = AktiverMandant();
    Geschäftsjahr->setValue(vb::Variant(int32_t(m.AktuellesBuchungsjahr)));
    // The folder is joined to "Archiv" without a separator, so it has to end in one: "D:/Daten/"
    // gives "D:/Daten/Archiv/Jahr2005TLDN005.MDB". Client 5 and 2005 are fixed sample text and do
    // not follow the chosen year.
    const QString ordner = m.Datenverzeichnis;
    // The archive is a SQLite database like the client files.
    C1Elastic2->setText(ui::ZeilenFuerAnzeige(
        QStringLiteral("Die Archivierung erzeugt für das gewählte Geschäftsjahr eine Dateiausgabe als SQLite-Datenbank, "
                       "z. B. für eine Prüfung durch Betriebsprüfer. ") +
        QStringLiteral("Die Datei wird im Ordner: ") + ordner + QStringLiteral("Archiv angelegt und mit der Jahreszahl versehen. ") +
        QStringLiteral("Für eine Weitergabe zu einem Prüfer kopieren Sie die Datei auf einen externen Datenträger.") + CR + CR +
        QStringLiteral("Z.B. für Mandant 5 und das Jahr 2005 in: ") + CR + ordner + QStringLiteral("Archiv/Jahr2005TLDN005.MDB") +
        CR + CR +
        QStringLiteral("Falls Sie die Datei eventuell mit Taldrin als Mandanten-Datenbank benutzen wollen, benennen Sie "
                       "sie mit dem Dateimanager in den Namen einer Mandanten-Datenbank um (z. B. TLDN005.MDB) und "
                       "kopieren sie in ein eigenes Datenverzeichnis. ") +
        QStringLiteral("Beachten Sie dazu auch die Hinweise in der F1-Hilfe bzw. im Handbuch. Im Normalfall ist die "
                       "Ausgabedatei aber nur für Betriebsprüfungen vorgesehen.") +
        CR + CR +
        QStringLiteral("In der Datei GDPdU-Erläuterungen.PDF finden Sie eine detaillierte Beschreibung. Wir empfehlen, diese "
                       "auszudrucken und dem Prüfer zusammen mit den Daten zu übergeben.")));
}

// The zero timer runs Form_Activate only after control is back in the event loop, and with this as
// its context Qt drops the call if the window is destroyed first. Two quick shows can queue two
// calls; Form_Activate catches the second itself.
void Archivierung::showEvent(QShowEvent* e) {
    Laden();
    ui::Dialogfenster::showEvent(e);
    // The question comes once the window stands.
    if (!JournalGeprueft) QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void Archivierung::Form_Activate() {
    if (JournalGeprueft) return;
    // Set before the query and the question, because a message box runs its own event loop in
    // which another queued call could arrive.
    JournalGeprueft = true;
    bool ohneDatum = false;
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(
            QStringLiteral("SELECT LfdNr FROM Journal WHERE ISNULL(Erfassungsdatum)"), dao::dbOpenSnapshot);
        // One row is enough for the question, so nothing is counted. If opening fails, this
        // assignment is not reached, ohneDatum stays false and no question appears.
        ohneDatum = !rs.Eof();
        rs.Close();
    });
    if (!ohneDatum) return;
    if (Meldung(QStringLiteral("Achtung! Es wurden Buchungen ohne korrektes") + CR + QStringLiteral("Erfassungsdatum ermittelt.") +
                    CR + CR + QStringLiteral("Sollen diese jetzt korrigiert werden?"),
                knopf::vbYesNo | knopf::vbQuestion) == knopf::vbYes) {
        ErfassungsdatumKorrektur korrektur(this);
        korrektur.ZeigenModal();
    }
}

void Archivierung::Command1_Click(int Index) {
    if (Index == 0) {
        close();
        return;
    }
    // Has to come before Value() is read, so that an entry still being typed counts.
    Geschäftsjahr->Uebernehmen();
    const vb::Variant jahr = Geschäftsjahr->Value();
    if (jahr.istNull() || jahr.istEmpty()) {
        Meldung(QStringLiteral("Bitte erst das Geschäftsjahr für die Archivierung einstellen!"), knopf::vbOKOnly);
        Geschäftsjahr->setFocus();
        return;
    }
    if (Index == 2) {
        // The archive as it was made, for reading only.
        JahresarchivAnsehen(this, int16_t(vb::CLng(jahr)));
        Command1[2]->setFocus();
        return;
    }
    // Index 1 needs no test of its own: 0 and 2 have already returned.
    QString text;
    JahresarchivErstellen(int16_t(vb::CLng(jahr)), text, true);
    Meldung(text, knopf::vbInformation, Produktname + QStringLiteral(" - Archivierung"));
    // Focus moves to "Abbruch", so pressing the focused button next closes the window instead of
    // building the archive again.
    Command1[0]->setFocus();
}

void Archivierung::Form_Unload(bool& cancel) {
    (void)cancel;
    Hilfetext(QString());
}

void Archivierung::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        // KeyCode is a reference; zero marks the key as used up, as in VB's KeyDown.
        KeyCode = 0;
    }
}

void ArchivierungZeigen(QWidget* parent, const QString& produktname) {
    Archivierung fenster(parent);
    fenster.Produktname = produktname;
    fenster.ZeigenModal();
}
