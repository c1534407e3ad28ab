/*
 * Builds and runs the e-mail window: recipients, subject and text, stored templates, the serial
 * options and the choice between the desktop's mail program and the report functions. EmailAufruf,
 * and for a series EmailSerienAufruf, hand over the data first; Form_Load then fills the controls
 * from it and from the stored settings, and Form_Unload writes the settings back. Geladen
 * separates the two phases: until Form_Load sets it, the handlers do not collect addresses or
 * switch controls. The window works on clones of the caller's recordsets, and WindowsWeg decides
 * which options are available.
 */
#include "invoicing/EmailVersand.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "framework/GridAllgemein.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "framework/Titelhinweis.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

const QString abschnitt = QStringLiteral("EmailVersand");

bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty(); }

QString ini(const char* schluessel, const char* vorgabe) {
    return IniLesen({}, abschnitt, QString::fromUtf8(schluessel), QString::fromUtf8(vorgabe));
}

// "-1", "0", "1" and the Boolean words; a value that is none keeps the design value.
bool iniSchalter(const char* schluessel, const char* vorgabe, bool entwurf) {
    // The design value is set first, and an error in the conversion leaves it untouched.
    bool wert = entwurf;
    vb::FehlerUebergehen([&] { wert = vb::CBool(vb::Variant(ini(schluessel, vorgabe))); });
    return wert;
}

// Shared closing part of the hints for subject and text. The leading blank of the first line is
// needed, because mitHinweis puts the field's own sentence directly in front of it.
const QStringList variablenHinweis = {
    QStringLiteral(" Über die F5-Taste kann eine Variablen-Liste aufgerufen werden,"),
    QStringLiteral("die an der aktuellen Position eine Variable einfügt, die beim Senden mit den gespeicherten"),
    QStringLiteral("Daten aus der Datenbank ersetzt wird. Eine Variable ist in geschweiften Klammern anzugeben."),
    QStringLiteral("Die Variablenliste erledigt die Einfügung in der korrekten Syntax automatisch, außerdem"),
    QStringLiteral("stehen nur die Variablen in der Liste bereit, die für den jeweiligen Kontext auch möglich sind."),
    QString(),
    QStringLiteral("Beachten Sie bitte, dass die Einfügung nur für eine Einzel-Email erfolgt. Bei einer Serien-Email"),
    QStringLiteral("werden die Variablen nur ersetzt, wenn die Einstellung 'Einzelne Mails mit Variablen-Einfügung'"),
    QStringLiteral("gemacht wird."),
};

QStringList mitHinweis(const QString& erste) {
    // Works on a copy, so the shared lines stay unchanged for the next field.
    QStringList z = variablenHinweis;
    z[0] = erste + z[0];
    return z;
}

}  // namespace

// Creates the controls without their contents. Values come in Form_Load, after the entry points
// have set the context.
EmailVersand::EmailVersand(QWidget* parent) : ui::Dialogfenster(QStringLiteral("EmailVersand"), parent) {
    setCaption(QStringLiteral("EMail"));
    HelpContextID = 900;
    KeyPreview = true;
    steuerelementeAnlegen();
}

EmailVersand::~EmailVersand() = default;

// Lays out one grid: labels in rows 0, 2 and 4 with their fields in rows 1, 3 and 5, the three
// option groups in row 6 and the buttons in row 7. The indices of the control arrays are used all
// over the class, so their order must stay as it is.
void EmailVersand::steuerelementeAnlegen() {
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    C1Elastic1 = new ui::ElastischesFeld(this);
    C1Elastic1->setObjectName(QStringLiteral("C1Elastic1"));
    aussen->addWidget(C1Elastic1);
    auto* raster = new QGridLayout(C1Elastic1);

    const char* beschriftungen[] = {"&An", "&Betreff (Auswahlliste mit verfügbaren Variablen per F5)",
                                    "&Text (Auswahlliste mit verfügbaren Variablen per F5)"};
    for (size_t i = 0; i < 3; ++i) {
        // The third field, the mail text, is the one created with the second argument true; the
        // Enter handler below leaves it out as well, so Enter stays usable inside the text.
        MskText[i] = new ui::Textfeld(C1Elastic1, i == 2);
        MskText[i]->setObjectName(QStringLiteral("MskText_%1").arg(i));
        MskTextBeschriftung[i] = new QLabel(QString::fromUtf8(beschriftungen[i]), C1Elastic1);
        // The buddy lets the label's Alt key move the focus into the inner editor of the field.
        MskTextBeschriftung[i]->setBuddy(MskText[i]->editor());
        raster->addWidget(MskTextBeschriftung[i], int(i) * 2, 0, 1, 3);
        raster->addWidget(MskText[i], int(i) * 2 + 1, 0, 1, 3);
        // Copied for the handlers, which run long after the loop variable is gone.
        const int feld = int(i);
        MskText[i]->KeyDown = [this, feld](int& code, int) {
            // Enter moves on in the one-line fields, unless their drop-down is open.
            if (code != ui::vbKeyReturn || feld == 2 || MskText[size_t(feld)]->DropDownOffen()) return;
            // Clearing the code uses up the key before the focus moves on.
            code = 0;
            ui::FokusWeiter(MskText[size_t(feld)]->editor());
        };
        MskText[i]->KeyUp = [this, feld](int& code, int) {
            // The variable list belongs to subject and text; field 0 has the address selection on
            // its drop-down button instead.
            if (code == ui::vbKeyF5 && feld > 0) VariablenlisteZeigen(feld);
        };
        MskText[i]->CloseUp = [this, feld] { MskText[size_t(feld)]->setFocus(); };
    }
    MskText[0]->setDropDownButton(true);
    MskText[0]->DropOpen = [this](bool& abbrechen) {
        // Cancels the field's own drop-down, because the button opens the customer search in its
        // place.
        abbrechen = true;
        AdresseAuswaehlen();
    };
    // Row 5 holds the mail text, so extra height of the window goes to it.
    raster->setRowStretch(5, 1);

    auto* unten = new QHBoxLayout;
    raster->addLayout(unten, 6, 0, 1, 3);

    // Serial mails
    C1Elastic2[0] = new QGroupBox(QStringLiteral("Serien-EMails"), C1Elastic1);
    C1Elastic2[0]->setObjectName(QStringLiteral("C1Elastic2_0"));
    auto* lSerie = new QVBoxLayout(C1Elastic2[0]);
    lSerie->addWidget(new QLabel(QStringLiteral("Adresstrenner"), C1Elastic2[0]));
    Combo1[0] = new QComboBox(C1Elastic2[0]);
    Combo1[0]->setObjectName(QStringLiteral("Combo1_0"));
    lSerie->addWidget(Combo1[0]);
    const char* varianten[] = {"Sichtbarer Verteiler (CC)", "Unsichtbarer Verteiler (BCC)",
                               "Einzelne Mails mit Variablen-Einfügung"};
    for (size_t i = 0; i < 3; ++i) {
        // Radio buttons with the same parent exclude each other. These three and the two for the
        // mail program sit in different group boxes and so form two independent choices.
        SerienMail[i] = new QRadioButton(QString::fromUtf8(varianten[i]), C1Elastic2[0]);
        SerienMail[i]->setObjectName(QStringLiteral("SerienMail_%1").arg(i));
        lSerie->addWidget(SerienMail[i]);
    }
    lSerie->addStretch();
    unten->addWidget(C1Elastic2[0]);

    // Templates
    C1Elastic2[1] = new QGroupBox(QStringLiteral("Gespeicherte &Vorlagen"), C1Elastic1);
    C1Elastic2[1]->setObjectName(QStringLiteral("C1Elastic2_1"));
    auto* lVorlagen = new QGridLayout(C1Elastic2[1]);
    auto* lVorlage = new QLabel(QStringLiteral("&Vorlagen"), C1Elastic2[1]);
    Combo1[1] = new QComboBox(C1Elastic2[1]);
    Combo1[1]->setObjectName(QStringLiteral("Combo1_1"));
    lVorlage->setBuddy(Combo1[1]);
    lVorlagen->addWidget(lVorlage, 0, 0, 1, 2);
    lVorlagen->addWidget(Combo1[1], 1, 0, 1, 2);
    unten->addWidget(C1Elastic2[1]);

    // The way to the mail program
    C1Elastic2[2] = new QGroupBox(QStringLiteral("Aufruf EMail-Programm"), C1Elastic1);
    C1Elastic2[2]->setObjectName(QStringLiteral("C1Elastic2_2"));
    auto* lWeg = new QGridLayout(C1Elastic2[2]);
    // The first way opens the desktop's own mail program (the stored option keeps its old name).
    const char* wege[] = {"mit dem E-Mail-Programm des Desktops", "mit Report-Funktionen"};
    for (size_t i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(QString::fromUtf8(wege[i]), C1Elastic2[2]);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        lWeg->addWidget(Option1[i], int(i), 0, 1, 2);
    }
    SonderzeichenUmwandeln = new ui::Kontrollkaestchen(QStringLiteral("Sonderzeichen umwandeln"), C1Elastic2[2]);
    SonderzeichenUmwandeln->setObjectName(QStringLiteral("SonderzeichenUmwandeln"));
    MitEmailDialog = new ui::Kontrollkaestchen(QStringLiteral("mit EMail-Dialog"), C1Elastic2[2]);
    MitEmailDialog->setObjectName(QStringLiteral("MitEmailDialog"));
    lWeg->addWidget(SonderzeichenUmwandeln, 2, 0, 1, 2);
    lWeg->addWidget(MitEmailDialog, 3, 0);
    unten->addWidget(C1Elastic2[2]);

    LetzteEMailSpeichern = new ui::Kontrollkaestchen(QStringLiteral("Letzte Mail speichern und wiederherstellen"), C1Elastic1);
    LetzteEMailSpeichern->setObjectName(QStringLiteral("LetzteEMailSpeichern"));
    LetzteEMailSpeichern->setToolTip(QStringLiteral("Einstellung, ob die Angaben Betreff und Text gespeichert und beim "
                                                    "nächsten Aufruf wieder hergestellt werden sollen"));

    const char* knoepfe[] = {"Schließen", "&Mail senden", "Speichern...", "Löschen", "Konfigurieren..."};
    const char* tipps[] = {"Schließt das Fenster", "Email mit den angezeigten Angaben und Optionen versenden", "",
                           "Löscht die aktuelle Vorlage", "Einstellung von diversen Optionen für den Mail-Versand"};
    // The position in knoepfe is also the number that Command1_Click switches on, so a new button
    // must be added in both places.
    for (size_t i = 0; i < 5; ++i) {
        Command1[i] = new QXXPButton(C1Elastic1);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[i]->setText(QString::fromUtf8(knoepfe[i]));
        if (*tipps[i]) Command1[i]->setToolTip(QString::fromUtf8(tipps[i]));
        // The index is captured by value, since a click comes after the loop has ended.
        Command1[i]->Click = [this, i] { Command1_Click(int(i)); };
    }
    // The layout moves these buttons from C1Elastic1 into the group box it belongs to, so they are
    // shown, hidden and locked together with the group.
    lVorlagen->addWidget(Command1[2], 2, 0);
    lVorlagen->addWidget(Command1[3], 2, 1);
    lVorlagen->setRowStretch(3, 1);
    lWeg->addWidget(Command1[4], 3, 1);

    auto* zeile = new QHBoxLayout;
    zeile->addWidget(LetzteEMailSpeichern);
    zeile->addStretch();
    zeile->addWidget(Command1[1]);
    zeile->addWidget(Command1[0]);
    raster->addLayout(zeile, 7, 0, 1, 3);

    // This signal also comes when the program changes the list, so filling it in Form_Load already
    // sets Adresstrenner.
    connect(Combo1[0], &QComboBox::currentTextChanged, this, [this] { Combo1_Click(0); });
    // Comes from a choice by the user alone, and also when the same entry is chosen again. A
    // template can thus be inserted a second time over changed text.
    connect(Combo1[1], qOverload<int>(&QComboBox::activated), this, [this] { Combo1_Click(1); });
    for (size_t i = 0; i < 2; ++i)
        connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool an) {
            if (an) Option1_Click(int(i));
        });
    resize(760, 560);
}

// Sets the explanatory hints of the controls. Subject and text get the shared part about variables
// through mitHinweis.
void EmailVersand::hinweiseSetzen() {
    TitelhinweisSetzen(MskText[0],
                       {QStringLiteral("An diese Email-Adresse erfolgt der Versand der Email. Bei einer Serien-Email"),
                        QStringLiteral("erscheinen die einzelnen Adressen mit dem unten gewählten Trennzeichen"),
                        QStringLiteral("hintereinander."), QString(),
                        QStringLiteral("Falls keine Adresse eingegeben wird, erfolgt eine Abfrage in Ihrem Email-Programm"),
                        QStringLiteral("sobald die Email gesendet wird.")});
    TitelhinweisSetzen(MskText[1], mitHinweis(QStringLiteral("Betreff-Text für diese Email.")));
    TitelhinweisSetzen(MskText[2], mitHinweis(QStringLiteral("Der Text für diese Email.")));
    TitelhinweisSetzen(Combo1[1],
                       {QStringLiteral("Hier können Sie aus einer gespeicherten Email-Vorlage die Angaben Betreff und Text"),
                        QStringLiteral("einsetzen lassen."), QString(),
                        QStringLiteral("Die Speicherung erfolgt jeweils getrennt für den einzelnen Aufruf von der Kunden-Maske,"),
                        QStringLiteral("der Rechnungs-Maske und der Kunden-Liste.")});
    TitelhinweisSetzen(Combo1[0],
                       {QStringLiteral("Hier können Sie für eine Serien-Email das Trennzeichen für die Aneinanderreihung der"),
                        QStringLiteral("einzelnen Email-Adressen auswählen."), QString(),
                        QStringLiteral("Je nach Email-Programm kommt dafür ein Komma oder ein Semikolon in Frage."),
                        QStringLiteral("Die Benutzung erfolgt nur, wenn eine einzelne Email an einen größeren Verteiler als"),
                        QStringLiteral("CC- oder BCC-Einfügung gesendet wird (Einstellung Sichtbarer oder Unsichtbarer Verteiler).")});
    TitelhinweisSetzen(Command1[2],
                       {QStringLiteral("Speichert die aktuell vorhandenen Text unter Betreff und Text in einer neuen Vorlage."),
                        QStringLiteral("Der Name für die Vorlage wird separat abgefragt. Hier können Sie einen aussagekräftigen"),
                        QStringLiteral("Namen verwenden.")});
    TitelhinweisSetzen(
        Option1[0],
        {QStringLiteral("Einstellung über den Aufruf des Email-Programms. Bei dieser Einstellung erfolgt der Aufruf"),
         QStringLiteral("über das E-Mail-Programm Ihres Desktops: Das auf Ihrem System als Standard-E-Mail-Programm"),
         QStringLiteral("eingestellte Programm wird mit der fertigen Email geöffnet."), QString(),
         QStringLiteral("Bei dieser Einstellung kann eine Serien-Email als Variante 'Einzel-Mail mit Variablen-Einfügung'"),
         QStringLiteral("nicht erfolgen. Ein sehr langer Text kann je nach E-Mail-Programm gekürzt ankommen."),
         QStringLiteral("Der Vorteil liegt in einem schnelleren und einfacheren Aufruf."),
         QString(),
         QStringLiteral("Bei dieser Variante ist auf jeden Fall der Versand der Email noch manuell von Ihnen durchzuführen,"),
         QStringLiteral("ein komplett automatischer Versand kann nur über 'Report-Funktionen' erfolgen.")});
    TitelhinweisSetzen(
        Option1[1],
        {QStringLiteral("Einstellung über den Aufruf des Email-Programms. Bei dieser Einstellung erfolgt der Aufruf"),
         QStringLiteral("über die Report-Funktionen von Taldrin."), QString(),
         QStringLiteral("Bei dieser Einstellung kann eine Serien-Email als Variante 'Einzel-Mail mit Variablen-Einfügung'"),
         QStringLiteral("erfolgen. Außerdem besteht keine Einschränkung bei der Textgröße und der Aufruf des Email-"),
         QStringLiteral("Programms kann mit oder ohne Dialog erfolgen. Über den Schalter 'Konfigurieren'"),
         QStringLiteral("kann eine Anzahl von Einstellungen über den Email-Client vorgenommen werden.")});
    TitelhinweisSetzen(SonderzeichenUmwandeln,
                       {QStringLiteral("Einstellung, ob in den Texten Betreff und Text die Sonderzeichen umgewandelt werden"),
                        QStringLiteral("sollen. Das sind die deutschen Umlaute und weitere Sonderzeichen."), QString(),
                        QStringLiteral("Je nach verwendetem EMail-Programm kann die Einschaltung nötig sein oder nicht."),
                        QStringLiteral("Bitte einschalten, falls die deutschen Umlaute nicht in der Email erscheinen.")});
    TitelhinweisSetzen(MitEmailDialog,
                       {QStringLiteral("Einstellung, ob das Email-Programm in einem Dialog angezeigt werden soll oder nicht. Bei"),
                        QStringLiteral("Ausschaltung muss der Versand der Email manuell von Ihnen in dem Dialog des Email-Programms"),
                        QStringLiteral("veranlasst werden. Falls für den Versand der Email noch Angaben fehlen, z.B. die Adresse,"),
                        QStringLiteral("erscheint ebenfalls ein Dialog des Email-Programms.")});
    TitelhinweisSetzen(SerienMail[0],
                       {QStringLiteral("Einstellung, ob die Serien-Email über den sichtbarer Verteiler (CC) erfolgen soll. In dem Fall"),
                        QStringLiteral("wird die Adresse nicht einzeln übermittelt, sondern als für jeden Empfänger sichtbare Verteilerliste.")});
    TitelhinweisSetzen(
        SerienMail[1],
        {QStringLiteral("Einstellung, ob die Serien-Email über den unsichtbarer Verteiler (BCC) erfolgen soll. In dem Fall"),
         QStringLiteral("wird die Adresse nicht einzeln übermittelt, sondern als für jeden Empfänger nicht sichtbare Verteilerliste.")});
    TitelhinweisSetzen(
        SerienMail[2],
        {QStringLiteral("Einstellung, ob die Serien-Email als einzelne Email mit Variablen-Einfügung durchgeführt werden"),
         QStringLiteral("sollen. Bei dieser Einstellung wird für jeden Empfänger eine einzelne Email erzeugt. Außerdem"),
         QStringLiteral("kommt die Variablen-Einfügung zum Einsatz, so dass personalisierte Emails durch die gespeicherten"),
         QStringLiteral("Angaben möglich sind. Eine Variable könnte z.B. eine Briefanrede aus der Kundenmaske in die Email"),
         QStringLiteral("einsetzen.")});
}

// --- entry points ---

void EmailVersand::EmailAufruf(const QFont& schrift, const dao::Recordset& daten, const QString& adresse,
                               int16_t kontextart) {
    // Must run before Form_Load, which uses the font, the address and the two keys formed here.
    Schrift = schrift;
    Adresse = adresse;
    Kontextart = kontextart;
    // Numbers other than 2001 and 2003 count as a serial letter. The name becomes part of the
    // storage keys, so each of the three contexts has its own templates and its own last mail:
    // 2003 gives "EMailVorlageVorgang" and "EMailZuletztBenutztVorgang".
    Kontext = kontextart == 2001   ? QStringLiteral("Kunden")
              : kontextart == 2003 ? QStringLiteral("Vorgang")
                                   : QStringLiteral("SerienBrief");
    Vorlagenpraefix = QStringLiteral("EMailVorlage") + Kontext;
    Zuletztschluessel = QStringLiteral("EMailZuletztBenutzt") + Kontext;
    vb::FehlerUebergehen([&] {
        // The clone has a position of its own, so running through the customers here does not move
        // the caller's record. It starts without a current record and therefore takes over the
        // caller's bookmark, provided the caller stands on one.
        Kontextdaten = daten.Clone();
        if (!daten.Bof() && !daten.Eof()) Kontextdaten.SetBookmark(daten.Bookmark());
    });
}

void EmailVersand::EmailRechnungAufruf(const dao::Recordset& daten, int16_t) {
    vb::FehlerUebergehen([&] {
        // Same procedure as in EmailAufruf: a clone of its own, set to the caller's record if
        // there is one.
        Zusatzdaten = daten.Clone();
        if (!daten.Bof() && !daten.Eof()) Zusatzdaten.SetBookmark(daten.Bookmark());
    });
}

void EmailVersand::EmailSerienAufruf(const std::vector<dao::Lesezeichen>& lesezeichen, bool nurMarkierte,
                                     bool serienmodus) {
    // The loops over these bookmarks start at index 1, so the caller must leave element 0 free:
    // three marked customers need a vector of four.
    Lesezeichen = lesezeichen;
    NurMarkierte = nurMarkierte;
    Serienmodus = serienmodus;
}

// --- opening and closing ---

void EmailVersand::Form_Load() {
    const QString grafik = GridGrafikverzeichnis();
    // 1
    vb::FehlerUebergehen([&] {
        setWindowIcon(ui::BildLaden(grafik + QStringLiteral("Email32.ico")));
        const char* bilder[] = {"Schließen16.ico", "EMail16.ico", "DateiSpeichern16.ico", "Löschen16.ico", "Optionen16.ico"};
        for (size_t i = 0; i < 5; ++i) {
            const QIcon b = ui::BildLaden(grafik + QString::fromUtf8(bilder[i]));
            if (!b.isNull()) Command1[i]->setPictureNormal(b);
        }
    });
    hinweiseSetzen();
    // 2
    C1Elastic2[0]->setVisible(Serienmodus);
    // 3
    Combo1[0]->addItems({QStringLiteral(","), QStringLiteral(";")});
    const int t = Combo1[0]->findText(ini("EMailSerienAdresstrenner", ","));
    // A stored separator that is not in the list leaves the first entry, the comma, selected.
    if (t >= 0) Combo1[0]->setCurrentIndex(t);
    Adresstrenner = Combo1[0]->currentText();
    // 4
    if (Schrift != QFont()) {
        setFont(Schrift);
        for (QWidget* w : findChildren<QWidget*>()) w->setFont(Schrift);
    }
    // 5
    if (Serienmodus) {
        bool ok = false;
        const int v = ini("EMailSerienMail", "2").trimmed().toInt(&ok);
        // Stored text that is no number from 0 to 2 selects nothing here, which keeps the index
        // inside the array.
        if (ok && v >= 0 && v <= 2) SerienMail[size_t(v)]->setChecked(true);
        // Needs Adresstrenner, so the separator has to be read before this step.
        SerienAdressenSammeln();
    } else {
        // A single mail takes the address passed to EmailAufruf.
        MskText[0]->setText(Adresse);
    }
    // 6, 7
    const bool windows = iniSchalter("EMailFunktionWindows", "-1", true);
    // The handler ignores this change because Geladen is still false; freigabeNachWeg is called
    // below for that reason.
    Option1[windows ? 0 : 1]->setChecked(true);
    MitEmailDialog->setValue(iniSchalter("EMailmitDialog", "1", true) ? 1 : 0);
    SonderzeichenUmwandeln->setValue(iniSchalter("EMailmitSonderzeichenUmwandeln", "0", false) ? 1 : 0);
    LetzteEMailSpeichern->setValue(iniSchalter("EMailLetzteEMailSpeichern", "0", false) ? 1 : 0);
    // 8
    VorlagenLaden();
    // 9
    if (LetzteEMailSpeichern->Value() == 1) {
        const QString zuletzt = EinstellungLesen(Zuletztschluessel, vb::Variant(QString()), true, true);
        if (!zuletzt.isEmpty()) {
            QString betreff, text;
            EmailTeileTrennen(zuletzt, betreff, text);
            MskText[1]->setText(betreff);
            MskText[2]->setText(text);
        }
    }
    // 10
    FensterpositionVerwalten(this, false, false, 90);
    // 11; the way read from the file sets the enabled state too
    Geladen = true;
    freigabeNachWeg();
    Form_Activate();
}

// Counterpart of Form_Load: it writes the settings under the same names and then lets go of the
// recordsets.
void EmailVersand::Form_Unload(bool&) {
    IniSchreiben({}, abschnitt, QStringLiteral("EMailFunktionWindows"), vb::Variant(WindowsWeg()));
    IniSchreiben({}, abschnitt, QStringLiteral("EMailmitDialog"), vb::Variant(int32_t(MitEmailDialog->Value())));
    IniSchreiben({}, abschnitt, QStringLiteral("EMailmitSonderzeichenUmwandeln"),
                 vb::Variant(int32_t(SonderzeichenUmwandeln->Value())));
    IniSchreiben({}, abschnitt, QStringLiteral("EMailLetzteEMailSpeichern"),
                 vb::Variant(int32_t(LetzteEMailSpeichern->Value())));
    // With the option off nothing is written, so a mail stored earlier remains under its key.
    if (LetzteEMailSpeichern->Value() == 1)
        EinstellungSchreiben(Zuletztschluessel, EmailTeileVerbinden(MskText[1]->Text(), MskText[2]->Text()), true);
    // Outside the series the hidden group was never filled from the settings, and writing it would
    // replace the stored choice.
    if (Serienmodus) {
        // 2 is also the default when reading, so a group without a selection is stored like the
        // default. If the desktop way has moved the choice from single mails to BCC, 1 is stored.
        int v = 2;
        for (int i = 0; i < 3; ++i)
            if (SerienMail[size_t(i)]->isChecked()) v = i;
        IniSchreiben({}, abschnitt, QStringLiteral("EMailSerienMail"), vb::Variant(int32_t(v)));
        IniSchreiben({}, abschnitt, QStringLiteral("EMailSerienAdresstrenner"), vb::Variant(Combo1[0]->currentText()));
    }
    FensterpositionVerwalten(this, true);
    // Empty recordsets take the place of the clones, so the window no longer holds on to the data
    // after closing.
    Kontextdaten = dao::Recordset();
    Zusatzdaten = dao::Recordset();
}

bool EmailVersand::event(QEvent* e) {
    const bool r = ui::Dialogfenster::event(e);
    // The base class handles the event first. Before Form_Load has finished, an activation is
    // ignored; Form_Load makes the first call itself.
    if (e->type() == QEvent::WindowActivate && Geladen) Form_Activate();
    return r;
}

void EmailVersand::Form_Activate() {
    // Each activation locks the button for deleting a template. It becomes available again when a
    // template is chosen in Combo1_Click.
    Command1[3]->setEnabled(false);
    Command1[4]->setEnabled(!WindowsWeg());
}

// Reads the radio button itself, so there is no second copy of the choice to keep in step.
// Sending, locking and storing all ask here.
bool EmailVersand::WindowsWeg() const { return Option1[0]->isChecked(); }

// The report way enables its own options and the single mails; the
// desktop way cannot send single mails, so BCC takes over from them.
void EmailVersand::freigabeNachWeg() {
    const bool bericht = !WindowsWeg();
    Command1[4]->setEnabled(bericht);
    MitEmailDialog->setEnabled(bericht);
    SerienMail[2]->setEnabled(bericht);
    // Checking BCC releases the single mails, as both belong to the same group. Going back to the
    // report way enables the option again but does not select it.
    if (!bericht && SerienMail[2]->isChecked()) SerienMail[1]->setChecked(true);
}

void EmailVersand::Option1_Click(int) {
    if (Geladen) freigabeNachWeg();
}

// Index 0 is the address separator, index 1 the choice of a template.
void EmailVersand::Combo1_Click(int index) {
    if (index == 0) {
        // Set even before loading is complete, because Form_Load collects the addresses with it.
        Adresstrenner = Combo1[0]->currentText();
        // the list is hidden outside the serial mode
        if (Geladen && Serienmodus) SerienAdressenSammeln();
        return;
    }
    // The first entry of the list stands for no template, so the table lies one behind: entry 3 is
    // Vorlagentabelle[2]. Entry 0 gives -1, which leaves the fields alone and locks the delete
    // button.
    const int zeile = Combo1[1]->currentIndex() - 1;
    if (zeile >= 0 && size_t(zeile) < Vorlagentabelle.size()) {
        const Vorlage& v = Vorlagentabelle[size_t(zeile)];
        // An empty part of the template does not clear the field, so a template with just a
        // subject keeps the text already typed.
        if (!v.Betreff.isEmpty()) MskText[1]->setText(v.Betreff);
        if (!v.Text.isEmpty()) MskText[2]->setText(v.Text);
    }
    if (Geladen) Command1[3]->setEnabled(zeile >= 0);
}

void EmailVersand::Command1_Click(int index) {
    switch (index) {
    case 0:
        close();
        break;
    case 1:
        MailSendenBefehl();
        break;
    case 2:
        VorlageSpeichern();
        break;
    case 3:
        VorlageLoeschen();
        break;
    case 4:
        Konfigurieren();
        break;
    default:
        break;
    }
}

// --- recipients ---

void EmailVersand::AdresseAuswaehlen() {
    const QString bedingung = QStringLiteral("Trim('' + Btx) <> ''");
    dao::Recordset rs;
    vb::FehlerUebergehen([&] {
        rs = AktiverMandant().MandantDatenbank.OpenRecordset(QStringLiteral("SELECT * FROM Kunden WHERE ") + bedingung,
                                                             dao::dbOpenDynaset);
    });
    // If the query failed, the recordset is still closed and the field keeps its content.
    if (!rs.istOffen()) return;
    if (rs.Bof() && rs.Eof()) {
        rs.Close();
        return;
    }
    SuchlisteF5Angaben a;
    a.RecSet = rs;
    a.SuchFeld = QStringLiteral("Nr");
    a.SQLText = QStringLiteral("SELECT * FROM Kunden");
    a.ft = C1Elastic1->font();
    a.AufrufSuchVorgabe = bedingung;
    a.Videofeld = QStringLiteral("Suchname");
    a.StammArt = 2001;
    const dao::Lesezeichen lz = SuchlisteF5Aufrufen(a);
    // An empty bookmark means that nothing was chosen; the address stays as it was.
    if (!lz.isEmpty()) {
        vb::FehlerUebergehen([&] {
            // The bookmark of the search list is applied to this recordset, which therefore must
            // stay open until the address has been read.
            rs.SetBookmark(lz);
            const vb::Variant btx = rs.Wert(QStringLiteral("Btx"));
            MskText[0]->setText(leer(btx) ? QString() : vb::CStr(btx));
        });
    }
    rs.Close();
}

// Rebuilds the address field from the customers of the series, all of them or the marked ones, and
// replaces whatever was in it. It moves the current record of Kontextdaten, so a caller must not
// rely on the position afterwards.
void EmailVersand::SerienAdressenSammeln() {
    MskTextBeschriftung[0]->setText(QStringLiteral("Vers&and an diese Adressen"));
    QString liste;
    const auto anhaengen = [&] {
        const vb::Variant btx = Kontextdaten.Wert(QStringLiteral("Btx"));
        if (leer(btx)) return;
        const QString a = vb::CStr(btx).trimmed();
        // a customer without address adds no bare separator
        if (a.isEmpty()) return;
        // The separator goes in front of every address but the first: with ";" the customers "A",
        // no address and "B" give "A;B".
        if (!liste.isEmpty()) liste += Adresstrenner;
        liste += a;
    };
    vb::FehlerUebergehen([&] {
        if (!Kontextdaten.istOffen()) return;
        if (!NurMarkierte) {
            // MoveFirst needs a record, so an empty recordset is left out beforehand and the field
            // ends up empty.
            if (Kontextdaten.Bof() && Kontextdaten.Eof()) return;
            Kontextdaten.MoveFirst();
            // The guard around the single record lets a customer that cannot be read drop out
            // while the others are still collected.
            for (; !Kontextdaten.Eof(); Kontextdaten.MoveNext()) vb::FehlerUebergehen(anhaengen);
        } else {
            // Starts at 1 like the loop in MailSendenBefehl, so the list shows the same customers
            // that the single mails go to.
            for (size_t i = 1; i < Lesezeichen.size(); ++i)
                vb::FehlerUebergehen([&] {
                    Kontextdaten.SetBookmark(Lesezeichen[i]);
                    anhaengen();
                });
        }
    });
    // Runs after the guard as well, so after an error the field shows the addresses gathered up to
    // then.
    MskText[0]->setText(liste);
}
