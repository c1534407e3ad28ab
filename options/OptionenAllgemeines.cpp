/*
 * Builds the tabbed dialog for general settings, fills it from the program options and the active
 * client's state, and reacts to focus, clicks and keys. The constructor creates the controls with
 * their texts and handlers. Form_Load then puts the stored values, the table list, the action log
 * and the saved layouts into them, and the first showEvent restores the last page and sets which
 * buttons are enabled. Two flags keep these phases apart: m_geladen tells typed passwords from
 * loaded ones, and m_aktiviert holds back the check box handler until the first show. Colours
 * chosen here live in the palettes of two labels until something reads them back. Most controls
 * sit in arrays whose index also selects their text, option and action.
 */
#include "options/OptionenAllgemeines.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Passwort.h"
#include "core/Programmverzeichnis.h"
#include "framework/GridAllgemein.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Tabellendesigner.h"
#include "options/OptionenAllgemeinesIntern.h"
#include "platform/dao/Dao.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Konvertierung.h"

using namespace optionen_intern;

// The length is fixed, so the field does not give away how long the real password is.
const QString OptionenAllgemeines::Platzhalter = QStringLiteral("********");

namespace optionen_intern {

// The position is the check box number used throughout: in Mh3dCheck1, in Kaestchenoption and in
// the index lists that spread the boxes over the pages. A text inserted in the middle shifts all
// of these. A missing one still compiles and leaves the last box without a caption.
const char* const Kaestchentexte[OptionenAllgemeines::AnzahlKaestchen] = {
    "Statuszeile anzeigen",
    "Arbeitsfenster in Maximalgröße starten",
    "Modale Fensterpositonen speichern",
    "Tabellen ohne Zebramuster",
    "Eingabefelder farblich hervorheben",
    "Variable Schriftgrößen",
    "Löschsperre für Stammdaten",
    "Alle Mandanten beim Start einlesen",
    "Druckerkopien manuell versuchen",
    "Reportdateien nicht änderbar",
    "Reportausgabeziel speichern",
    "Email-Druckausgaben mit Mail-Dialog",
    "Benutzerverwaltung verwenden",
    "Befehle entfernbar",
    "Symbolleisten schließbar",
    "Kleine Symbole als Voreinstellung",
    "Symbolleisten aktuell fixieren",
    "Symbolleisten komplett fixieren",
    "Bildschirmausgabe als Sofortvorschau",
    "Bildschirmausgabe als komprimierte Vorschau",
    "Summierung auch für Teil-Zeilen",
    "Exakte Druckzeilenabstände",
    "Monatsabschluss / Festschreibung mit Optionspasswort",
    "Automatische Sicherung bei Programmende",
    "Tabellen mit 3D-Effekt anzeigen",
};

// Maps a check box number to the option it shows, as a pointer to member, so one loop can handle
// the plain options: 4 gives EingabefelderHervorheben, read as o.*feld. The result is null for 0,
// 12 and 22, which do not come from ProgrammOptionen, and for numbers out of range, so callers
// must test it before use.
bool ProgrammOptionen::* Kaestchenoption(int i) {
    switch (i) {
    case 1: return &ProgrammOptionen::KindfensterZustand;
    case 2: return &ProgrammOptionen::ModaleFensterPositionen;
    case 3: return &ProgrammOptionen::TabellenOhneZebramuster;
    case 4: return &ProgrammOptionen::EingabefelderHervorheben;
    case 5: return &ProgrammOptionen::VariableFontGröße;
    case 6: return &ProgrammOptionen::LöschsperreStammdaten;
    case 7: return &ProgrammOptionen::AlleMandantenEinlesen;
    case 8: return &ProgrammOptionen::DruckKopienManuell;
    case 9: return &ProgrammOptionen::ReportdateiNichtÄnderbar;
    case 10: return &ProgrammOptionen::ReportZielSpeichern;
    case 11: return &ProgrammOptionen::EMailDruckMitDialog;
    case 13: return &ProgrammOptionen::IconFensterBefehleEntfernbar;
    case 14: return &ProgrammOptionen::IconFensterLeisteSchliessbar;
    case 15: return &ProgrammOptionen::IconFensterToolbarKlein;
    case 16: return &ProgrammOptionen::IconFensterFixierenAktuell;
    case 17: return &ProgrammOptionen::IconFensterFixierenKomplett;
    case 18: return &ProgrammOptionen::VorschauSofortAnzeige;
    case 19: return &ProgrammOptionen::VorschaumitKomprimierung;
    case 20: return &ProgrammOptionen::SummenZeilenSofortBerechnen;
    case 21: return &ProgrammOptionen::ZeilenAbstandGenauer;
    case 23: return &ProgrammOptionen::AutoSichernProgEnde;
    case 24: return &ProgrammOptionen::Tabellen3dAnzeige;
    default: return nullptr;
    }
}

// The position is the value of GoBDProtokoll, 0 to 2, because Form_Load sets the combo box index
// straight from it.
const char* const Protokollmodi[3] = {"Ohne Protokollierung (Privatbereich)", "Protokollierung nach Festschreibung",
                                      "Protokollierung permanent"};

// OLE colours keep red in the lowest byte, the reverse of the usual RRGGBB notation. 0x00FF8000
// therefore becomes red 0, green 128, blue 255. Bits above the third byte are ignored.
QColor OleFarbe(int32_t ole) {
    const int32_t rgb = ui::FarbeUebersetzen(ole);
    return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

// The inverse of OleFarbe for plain colours: red 0, green 128, blue 255 gives 128 * 256 + 255 *
// 65536 = 16744448, which is 0x00FF8000. Alpha is dropped, and a system colour that OleFarbe has
// resolved comes back as its plain RGB value.
int32_t FarbeOle(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Changes one role in a copy of the label's palette, so the other roles stay. VideoleisteFarbe
// depends on this, as its background and text colour are set by separate calls.
void FarbeSetzen(QLabel* l, QPalette::ColorRole rolle, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(rolle, c);
    l->setPalette(p);
    // A QLabel does not paint its Window colour by itself; without this the chosen background
    // would stay invisible.
    l->setAutoFillBackground(true);
}

}  // namespace optionen_intern

namespace {

const QChar CR(13);

// Caption and tooltip of one button, both UTF-8. An empty string means that the text is set later
// or that there is none.
struct Knopfentwurf {
    const char* text;
    const char* tipp;
};

// The position is the number handed to MButton1_Click and used wherever a button is placed or
// enabled, so entries must not be reordered. Buttons 2 and 3 get their caption from
// SchriftInfoAnzeigen, and aufbauen replaces the texts of button 13 according to the web address.
const Knopfentwurf Knoepfe[16] = {
    {"Abbruch", "Schließt den Dialog ohne speichern"},
    {"OK", "Speichert die Einstellungen und schließt den Dialog"},
    {"", "Schrift für Arbeitsfenster auswählen"},
    {"", "Schrift für Symbolleisten auswählen"},
    {"Benutzer...", ""},
    {"Symbolleiste löschen", "Die aktuelle Symbolleiste löschen"},
    {"Alle Symbolleisten löschen", "Alle vorhandenen Symbolleisten löschen"},
    {"Layout löschen", "Das aktuelle Tabellen-Layout löschen"},
    {"Alle Layouts löschen", "Alle Tabellen-Layouts löschen"},
    {"Auswählen...", "Auswahl der Morbek-Datenbank für die Direktverbindung"},
    {"Direktverbindung aufheben", "Eine bestehende Morbek-Direktverbindung aufheben"},
    {"Grundwerte Tabellendruck", "Stellt für den Tabellendruck Grundwerte ein"},
    {"Grundwerte Reportdruck",
     "Stellt für alle Reportausgaben Grundwerte ein (Standard-Drucker und Dateidialog-Skizze)"},
    {"Internet", ""},
    {"EMail-Einstellungen", "Für EMail-Ausgaben diverse Einstellungen vornehmen"},
    {"Aktionsprotokoll drucken", "Das Aktionsprotokoll ausdrucken"},
};

// Tooltips of the tabs, in the order in which aufbauen adds the pages. eventFilter indexes this
// array with the tab under the mouse.
const char* const Seitenbeschreibung[5] = {
    "Allgemeine Einstellungen (Schriftarten, Benutzerverwaltung etc.)",
    "Direktverbindung zu Morbek",
    "Einstellungen für Symbolleisten und Tabellen-Layouts",
    "Einstellungen für Druckausgaben",
    "Infos zur aktuellen Mandanten-Datenbank und für das Aktionsprotokoll",
};

// The layout made here installs itself on the group box, so callers can add to g->layout() at
// once. It is a QVBoxLayout, and aufbauen relies on that type in a cast.
QGroupBox* rahmen(const char* titel, QWidget* eltern) {
    auto* g = new QGroupBox(QString::fromUtf8(titel), eltern);
    new QVBoxLayout(g);
    return g;
}

}  // namespace

// Only builds the controls; the stored values come with Form_Load. HelpContextID is the topic that
// Form_KeyDown opens on F1.
OptionenAllgemeines::OptionenAllgemeines(QWidget* parent)
    : ui::Dialogfenster(QStringLiteral("OptionenAllgemeines"), parent) {
    setCaption(QStringLiteral("Allgemeine Einstellungen"));
    HelpContextID = 405;
    KeyPreview = true;
    aufbauen();
}

OptionenAllgemeines::~OptionenAllgemeines() = default;

// Creates the check boxes and buttons first, with the dialog as parent, and then hands them to the
// pages by number. Adding a widget to a layout moves it to the parent that owns the layout. Each
// number must therefore appear in exactly one of the index lists or single addWidget calls below,
// or the control stays loose in the corner of the dialog.
void OptionenAllgemeines::aufbauen() {
    auto* aussen = new QVBoxLayout(this);
    // Comes before any installEventFilter because eventFilter dereferences C1Tab1 when the mouse
    // moves.
    C1Tab1 = new ui::Register(this);
    C1Tab1->setObjectName(QStringLiteral("C1Tab1"));
    aussen->addWidget(C1Tab1, 1);

    for (int i = 0; i < AnzahlKaestchen; ++i) {
        Mh3dCheck1[size_t(i)] = new ui::Kontrollkaestchen(QString::fromUtf8(Kaestchentexte[i]), this);
        Mh3dCheck1[size_t(i)]->setObjectName(QStringLiteral("Mh3dCheck1_%1").arg(i));
        // The filter shows the caption in the status line when the box gets the focus.
        Mh3dCheck1[size_t(i)]->installEventFilter(this);
        // Also a value set by code counts as a click, as the window expects.
        connect(Mh3dCheck1[size_t(i)], &QCheckBox::toggled, this, [this, i] { Mh3dCheck1_Click(i); });
    }
    for (int i = 0; i < 16; ++i) {
        auto* b = new QXXPButton(this);
        b->setObjectName(QStringLiteral("MButton1_%1").arg(i));
        b->setCaption(QString::fromUtf8(Knoepfe[i].text));
        b->setToolTip(QString::fromUtf8(Knoepfe[i].tipp));
        b->setMousePointer(99);
        // In a Qt dialog a focused push button would otherwise become the default and take the
        // Enter key. With this off, Enter stays with OK, which is made the default after the loop.
        b->setAutoDefault(false);
        b->installEventFilter(this);
        b->Click.verbinden([this, i] { MButton1_Click(i); });
        MButton1[size_t(i)] = b;
    }
    MButton1[1]->setDefault(true);
    // The address is a program option (INI "Webadresse"), checked when read;
    // without one the button names none and stays off.
    const QString adresse = Optionen().Webadresse;
    if (adresse.isEmpty()) {
        MButton1[13]->setCaption(QStringLiteral("Internet"));
        MButton1[13]->setToolTip(QStringLiteral("Es ist keine Webadresse eingestellt."));
        MButton1[13]->setEnabled(false);
    } else {
        MButton1[13]->setCaption(QStringLiteral("Internet (") + adresse + u')');
        MButton1[13]->setToolTip(QStringLiteral("Unsere Webseite ") + adresse + QStringLiteral(" aufrufen"));
        MButton1[13]->setUrl(adresse);
    }

    // Page 1
    auto* seite1 = new QWidget(C1Tab1);
    auto* g1 = new QGridLayout(seite1);
    QGroupBox* haupt = rahmen("Haupt- / Arbeitsfenster", seite1);
    // Box 24 belongs to this group although its number is last; the order in the list is the order
    // on the page.
    for (int i : {0, 1, 2, 3, 4, 5, 24}) haupt->layout()->addWidget(Mh3dCheck1[size_t(i)]);
    // This label is both the sample and the store of the highlight colour: Form_Load writes the
    // colour into its palette, and Farbe_Click reads it from there and writes it back.
    Farbe = new QLabel(QStringLiteral("Datenzeile"), haupt);
    Farbe->setObjectName(QStringLiteral("Farbe"));
    Farbe->setCursor(Qt::PointingHandCursor);
    Farbe->installEventFilter(this);
    Farbe->setMaximumHeight(28);
    haupt->layout()->addWidget(Farbe);
    g1->addWidget(haupt, 0, 0, 2, 1);
    QGroupBox* allgemein = rahmen("Allgemeine Einstellungen", seite1);
    for (int i : {6, 7, 22, 23}) allgemein->layout()->addWidget(Mh3dCheck1[size_t(i)]);
    g1->addWidget(allgemein, 2, 0);
    QGroupBox* passwoerter = rahmen("Passwörter / Benutzer", seite1);
    passwoerter->layout()->addWidget(Mh3dCheck1[12]);
    const char* pwTipp[2] = {"Hauptpasswort (Aktivieren des Mandanten)",
                             "Optionspasswort (Aufruf der Funktion Optionen / Allgemeines)"};
    // Field 0 is the main password and field 1 the options password; Form_Load asks for them as
    // numbers 1 and 2.
    for (int i = 0; i < 2; ++i) {
        auto* t = new ui::Textfeld(passwoerter);
        t->setObjectName(QStringLiteral("MskText%1").arg(i));
        t->setPasswordChar(QStringLiteral("*"));
        t->setMaxLength(64);
        t->setToolTip(QString::fromUtf8(pwTipp[i]));
        t->installEventFilter(this);
        // Only changes after loading count as edits. While Form_Load puts in the placeholder or
        // the empty text for the first time, m_geladen is still false and the flag stays off.
        t->Change.verbinden([this, i] {
            if (m_geladen) m_passwortBearbeitet[size_t(i)] = true;
        });
        passwoerter->layout()->addWidget(new QLabel(i == 0 ? QStringLiteral("Hauptpasswort") : QStringLiteral("Optionspasswort"), passwoerter));
        passwoerter->layout()->addWidget(t);
        MskText[size_t(i)] = t;
    }
    passwoerter->layout()->addWidget(MButton1[4]);
    Benutzerhinweis = new ui::ElastischesFeld(passwoerter);
    Benutzerhinweis->setObjectName(QStringLiteral("Benutzerhinweis"));
    Passworthinweis = new ui::ElastischesFeld(passwoerter);
    Passworthinweis->setObjectName(QStringLiteral("Passworthinweis"));
    for (ui::ElastischesFeld* p : {Benutzerhinweis, Passworthinweis}) {
        p->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);
        p->setFrameShape(QFrame::NoFrame);
        p->setMinimumHeight(64);
        passwoerter->layout()->addWidget(p);
    }
    g1->addWidget(passwoerter, 0, 1);
    QGroupBox* schriften = rahmen("Schriften für Arbeitsfenster / Symbolleisten", seite1);
    SchriftInfo = new QLabel(schriften);
    SchriftInfo->setObjectName(QStringLiteral("SchriftInfo"));
    SchriftInfo->setToolTip(QStringLiteral("Schrift für Arbeitsfenster (Auswahl per Mausclick)"));
    SchriftInfoSymbolleiste = new QLabel(schriften);
    SchriftInfoSymbolleiste->setObjectName(QStringLiteral("SchriftInfoSymbolleiste"));
    SchriftInfoSymbolleiste->setToolTip(QStringLiteral("Schrift für Symbolleisten (Auswahl per Mausclick)"));
    // A plain label has no click signal, so both labels go through eventFilter, where a click does
    // the same as button 2 or 3.
    for (QLabel* l : {SchriftInfo, SchriftInfoSymbolleiste}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    auto* z1 = new QHBoxLayout;
    z1->addWidget(SchriftInfo, 1);
    z1->addWidget(MButton1[2]);
    auto* z2 = new QHBoxLayout;
    z2->addWidget(SchriftInfoSymbolleiste, 1);
    z2->addWidget(MButton1[3]);
    // QLayout itself has no addLayout. The cast holds because rahmen gives its group box a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(schriften->layout())->addLayout(z1);
    static_cast<QVBoxLayout*>(schriften->layout())->addLayout(z2);
    g1->addWidget(schriften, 1, 1);
    QGroupBox* video = rahmen("Videoleiste", seite1);
    VideoleisteFarbe = new QLabel(QStringLiteral("Farbeinstellungen"), video);
    VideoleisteFarbe->setObjectName(QStringLiteral("VideoleisteFarbe"));
    VideoleisteFarbe->setCursor(Qt::PointingHandCursor);
    VideoleisteFarbe->installEventFilter(this);
    VideoleisteFarbe->setMaximumHeight(28);
    video->layout()->addWidget(VideoleisteFarbe);
    g1->addWidget(video, 2, 1);
    QGroupBox* gobd = rahmen("Buchungshistorie (GoBD)", seite1);
    gobd->setObjectName(QStringLiteral("C1Elastic1_16"));
    Combo1 = new QComboBox(gobd);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    for (const char* t : Protokollmodi) Combo1->addItem(QString::fromUtf8(t));
    gobd->layout()->addWidget(Combo1);
    g1->addWidget(gobd, 3, 0, 1, 2);
    // The order of these calls fixes the page numbers 0 to 4, on which C1Tab1_Switch,
    // Seitenbeschreibung and the remembered last page depend. The digit after the ampersand is the
    // keyboard shortcut and is one higher than the page number.
    C1Tab1->TabHinzufuegen(seite1, QStringLiteral("&1-Allgemeines"));

    // Page 2
    auto* seite2 = new QWidget(C1Tab1);
    auto* v2 = new QVBoxLayout(seite2);
    QGroupBox* morbek = rahmen("Aktuell eingestellte Morbek-Datenbank", seite2);
    MorbekDatenbank = new QLabel(morbek);
    MorbekDatenbank->setObjectName(QStringLiteral("MorbekDatenbank"));
    MorbekDatenbank->setToolTip(
        QStringLiteral("Diese Datenbank ist für die Direktverbindung eingestellt (Auswahl durch Mausklick)"));
    MorbekDatenbank->setCursor(Qt::PointingHandCursor);
    MorbekDatenbank->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MorbekDatenbank->setMinimumHeight(24);
    MorbekDatenbank->installEventFilter(this);
    morbek->layout()->addWidget(MorbekDatenbank);
    morbek->layout()->addWidget(MButton1[9]);
    v2->addWidget(morbek);
    v2->addWidget(MButton1[10]);
    MorbekHinweis = new ui::ElastischesFeld(seite2);
    MorbekHinweis->setObjectName(QStringLiteral("MorbekHinweis"));
    MorbekHinweis->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);
    MorbekHinweis->setFrameShape(QFrame::NoFrame);
    v2->addWidget(MorbekHinweis, 1);
    C1Tab1->TabHinzufuegen(seite2, QStringLiteral("&2-Morbek-Verbindung"));

    // Page 3
    auto* seite3 = new QWidget(C1Tab1);
    auto* g3 = new QGridLayout(seite3);
    const char* listentag[2] = {"Gespeicherte Symbolleisten", "Gespeicherte Tabellen-Layouts"};
    for (int i = 0; i < 2; ++i) {
        List1[size_t(i)] = new QListWidget(seite3);
        List1[size_t(i)]->setObjectName(QStringLiteral("List1_%1").arg(i));
        // eventFilter reads this property back to explain the list in the status line when it gets
        // the focus.
        List1[size_t(i)]->setProperty("Tag", QString::fromUtf8(listentag[i]));
        List1[size_t(i)]->installEventFilter(this);
        g3->addWidget(new QLabel(QString::fromUtf8(listentag[i]), seite3), 0, i);
        g3->addWidget(List1[size_t(i)], 1, i);
    }
    g3->addWidget(MButton1[5], 2, 0);
    g3->addWidget(MButton1[6], 3, 0);
    g3->addWidget(MButton1[7], 2, 1);
    g3->addWidget(MButton1[8], 3, 1);
    QGroupBox* leisten = rahmen("Symbolleisten in Arbeitsfenstern", seite3);
    for (int i = 13; i <= 17; ++i) leisten->layout()->addWidget(Mh3dCheck1[size_t(i)]);
    g3->addWidget(leisten, 4, 0);
    QGroupBox* textanzeige = rahmen("Textanzeige Symbolleisten", seite3);
    // The position is the value of IconFensterToolbarTextanzeige, 0 to 4. The five radio buttons
    // share one parent, and that alone makes them exclude each other.
    const char* lagen[5] = {"Aus", "Links", "Rechts", "Oben", "Unten"};
    for (int i = 0; i < 5; ++i) {
        Mh3dOption1[size_t(i)] = new QRadioButton(QString::fromUtf8(lagen[i]), textanzeige);
        Mh3dOption1[size_t(i)]->setObjectName(QStringLiteral("Mh3dOption1_%1").arg(i));
        Mh3dOption1[size_t(i)]->installEventFilter(this);
        textanzeige->layout()->addWidget(Mh3dOption1[size_t(i)]);
    }
    g3->addWidget(textanzeige, 4, 1);
    C1Tab1->TabHinzufuegen(seite3, QStringLiteral("&3-Menü/Layout"));

    // Page 4
    auto* seite4 = new QWidget(C1Tab1);
    auto* v4 = new QVBoxLayout(seite4);
    QGroupBox* druck = rahmen("Druckausgaben mit List and Label", seite4);
    for (int i : {8, 9, 10, 11, 18, 19, 20, 21}) druck->layout()->addWidget(Mh3dCheck1[size_t(i)]);
    v4->addWidget(druck);
    for (int i : {11, 12, 14}) v4->addWidget(MButton1[size_t(i)]);
    v4->addStretch(1);
    C1Tab1->TabHinzufuegen(seite4, QStringLiteral("&4-Drucken"));

    // Page 5
    auto* seite5 = new QWidget(C1Tab1);
    auto* v5 = new QVBoxLayout(seite5);
    TDBGrid1 = new ui::TDBGrid(seite5);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid2 = new ui::TDBGrid(seite5);
    TDBGrid2->setObjectName(QStringLiteral("TDBGrid2"));
    // Both grids are for reading only; edits, new rows and deletions are switched off.
    for (ui::TDBGrid* g : {TDBGrid1, TDBGrid2}) {
        g->setAllowUpdate(false);
        g->setAllowAddNew(false);
        g->setAllowDelete(false);
        v5->addWidget(g, 1);
    }
    C1Tab1->TabHinzufuegen(seite5, QStringLiteral("&5-Info"));

    auto* unten = new QHBoxLayout;
    for (int i : {13, 15}) unten->addWidget(MButton1[size_t(i)]);
    unten->addStretch(1);
    for (int i : {1, 0}) unten->addWidget(MButton1[size_t(i)]);
    aussen->addLayout(unten);

    // The argument of the event is ignored; the page number is taken from the register itself.
    C1Tab1->Click.verbinden([this](int) { C1Tab1_Switch(C1Tab1->Tab()); });
    // Without mouse tracking Qt reports moves only while a button is held down, and the tooltip of
    // each tab would not follow the mouse.
    C1Tab1->leiste()->setMouseTracking(true);
    C1Tab1->leiste()->installEventFilter(this);
}

// Shows both chosen fonts as samples: each label takes over family and size, and its text names
// them. It reads the Gewaehlte... members, so they must be set before the call.
void OptionenAllgemeines::SchriftInfoAnzeigen() {
    const std::pair<const QFont*, QLabel*> paare[2] = {{&GewaehlteProgrammSchrift, SchriftInfo},
                                                       {&GewaehlteSymbolleistenSchrift, SchriftInfoSymbolleiste}};
    for (int i = 0; i < 2; ++i) {
        const QFont& f = *paare[i].first;
        QLabel* l = paare[i].second;
        // Starts from the label's own font, so only family and size change and its other
        // attributes stay.
        QFont anzeige = l->font();
        anzeige.setFamily(f.family());
        // A font sized in pixels reports a point size of -1, which Qt does not accept as a size;
        // the label then keeps its own.
        if (f.pointSizeF() > 0) anzeige.setPointSizeF(f.pointSizeF());
        l->setFont(anzeige);
        const QString name = f.family() + u' ' + vb::CStr(vb::Variant(float(f.pointSizeF())));
        l->setText((i == 0 ? QStringLiteral("Arbeitsfenster: ") : QStringLiteral("Symbolleisten: ")) + name);
        // The button that chooses it names it too: an empty button says nothing.
        MButton1[size_t(2 + i)]->setCaption(name);
    }
}


namespace {

// A date with its time in full ("dd.mm.yyyy hh:nn:ss"), at least the design width.
double zeitspaltenbreite(const ui::TDBGrid& g, double twips) {
    // Twelve pixels are added as margin, and the sum is converted because column widths are in
    // twips. At 96 dpi, with 15 twips to the pixel, a text of 130 pixels gives 142 * 15 = 2130
    // twips. That beats the design width of 2000 in the table list but not the 2400 in the action
    // log.
    const int pixel = QFontMetrics(g.font()).horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 12;
    return std::max(twips, ui::PixelZuTwipsX(pixel));
}

}  // namespace

// Lists the tables of the client's database with last change and record count. Rows are collected
// first and the grid is set up afterwards, so after a database error it still gets its columns and
// caption. Rows read before the error are dropped rather than shown as a partial list.
void OptionenAllgemeines::tabellenLesen() {
    // An upper bound of -1 means no rows; the columns run from 0 to 2. ZeilenAnfuegen then adds
    // one row per table.
    DatenbankTabellen.ReDim(0, -1, 0, 2);
    const MandantZustand& m = AktiverMandant();
    const QString version = dao::DBEngine::Version();
    try {
        const dao::Tabellendefinitionen t = m.MandantDatenbank.TableDefs();
        for (int i = 0; i < t.Count(); ++i) {
            const dao::TableDef d = t(i);
            // One matching bit is enough to leave the table out; the test does not ask for both
            // bits of the mask.
            if (d.Attributes() & long(0x80000002)) continue;
            DatenbankTabellen.ZeilenAnfuegen({vb::Variant(d.Name()), d.LastUpdated(), vb::Variant(int32_t(d.RecordCount()))});
        }
    } catch (const vb::Fehler&) {
        DatenbankTabellen.ReDim(0, -1, 0, 2);  // the window opens with the grid empty
    }
    // The columns are added anew below, so old ones are cleared first; otherwise a second call
    // would work on top of them.
    TDBGrid1->ClearFields();
    const char* titel[3] = {"Tabelle", "Zuletzt geändert am", "Datensätze"};
    const double breiten1[3] = {2600, 2000, 1200};
    for (int i = 0; i < 3; ++i) {
        TDBGrid1->Columns().Add(i).setCaption(QString::fromUtf8(titel[i]));
        TDBGrid1->Columns(i).setWidth(i == 1 ? zeitspaltenbreite(*TDBGrid1, breiten1[i]) : breiten1[i]);
    }
    TDBGrid1->Columns(1).setNumberFormat(QStringLiteral("dd.mm.yyyy hh:nn:ss"));
    TDBGrid1->HoldFields();
    // The grid gets the address of the array, which is why the array is a member of the dialog and
    // not a local variable.
    TDBGrid1->setArray(&DatenbankTabellen);
    TDBGrid1->setCaption(QStringLiteral("Datenbank (SQLite ") + version + QStringLiteral("): ") + m.Datenverzeichnis +
                         m.MandantDateiname);
}

// Works like tabellenLesen: a vb::Fehler while reading leaves the log empty, and the dialog still
// opens. The entry with the highest LfdNr comes first.
void OptionenAllgemeines::aktionsprotokollLesen() {
    Aktionen.ReDim(0, -1, 0, 2);
    try {
        // The three selected fields must stay in the order of the column titles below, since rows
        // are filled by position. Column 0 also gets the date format.
        dao::Anweisung a(AktiverMandant().MandantDatenbank,
                         "SELECT Aktionsdatum, Aktion, Hinweis FROM Aktionsprotokoll ORDER BY LfdNr DESC");
        while (a.Schritt()) Aktionen.ZeilenAnfuegen({a.Spalte(0), a.Spalte(1), a.Spalte(2)});
    } catch (const vb::Fehler&) {
        Aktionen.ReDim(0, -1, 0, 2);
    }
    TDBGrid2->ClearFields();
    const char* titel[3] = {"Aktionsdatum", "Aktion", "Hinweis"};
    const double breiten2[3] = {2400, 3600, 4400};
    for (int i = 0; i < 3; ++i) {
        TDBGrid2->Columns().Add(i).setCaption(QString::fromUtf8(titel[i]));
        TDBGrid2->Columns(i).setWidth(i == 0 ? zeitspaltenbreite(*TDBGrid2, breiten2[i]) : breiten2[i]);
    }
    TDBGrid2->Columns(0).setNumberFormat(QStringLiteral("dd.mm.yyyy hh:nn:ss"));
    TDBGrid2->HoldFields();
    TDBGrid2->setArray(&Aktionen);
    TDBGrid2->setCaption(QStringLiteral("Aktionsprotokoll"));
}

// Fills the list of stored toolbars from file names and the list of table layouts from the layout
// file. Both lists are cleared first, so it can be called again. The first entry is selected if
// there is one.
void OptionenAllgemeines::listenLesen() {
    List1[0]->clear();
    const QStringList dateien =
        QDir(Programmverzeichnis).entryList(QStringList{QStringLiteral("Menu*.cb2")}, QDir::Files | QDir::CaseSensitive);
    const QFileInfoList alle = QDir(Programmverzeichnis).entryInfoList(QDir::Files);
    for (const QFileInfo& f : alle) {
        const QString n = f.fileName();
        // Prefix and suffix take up 4 characters each, so a name needs more than 8 to have
        // anything between them. MenuTest.cb2 has 12 and gives mid(4, 4), which is Test; Menu.cb2
        // has 8 and is skipped. Case does not matter.
        if (!n.startsWith(QStringLiteral("Menu"), Qt::CaseInsensitive) ||
            !n.endsWith(QStringLiteral(".cb2"), Qt::CaseInsensitive) || n.size() <= 8)
            continue;
        List1[0]->addItem(n.mid(4, n.size() - 8));
    }
    if (List1[0]->count() > 0) List1[0]->setCurrentRow(0);
    List1[1]->clear();
    // The layout file has to be set before the names are read. TDBGrid1 serves here only as the
    // way into that file.
    TDBGrid1->setLayoutFileName(TabellenLayoutDatei());
    List1[1]->addItems(TDBGrid1->Layouts().Namen());
    if (List1[1]->count() > 0) List1[1]->setCurrentRow(0);
}

// Fills the controls built by aufbauen. The order matters at the end: m_geladen becomes true only
// when everything is in place, so that filling the password fields is not taken for typing.
void OptionenAllgemeines::Form_Load() {
    const ProgrammOptionen& o = Optionen();
    const MandantZustand& m = AktiverMandant();
    GewaehlteProgrammSchrift = QFont(o.ProgrammSchrift.family());
    // Only family and size are taken over from the stored font. If that has no point size, 8.25 is
    // used, so the sample and its text always start with a real size.
    GewaehlteProgrammSchrift.setPointSizeF(o.ProgrammSchrift.pointSizeF() > 0 ? o.ProgrammSchrift.pointSizeF() : 8.25);
    GewaehlteSymbolleistenSchrift = QFont(o.SymbolleistenSchrift.family());
    GewaehlteSymbolleistenSchrift.setPointSizeF(
        o.SymbolleistenSchrift.pointSizeF() > 0 ? o.SymbolleistenSchrift.pointSizeF() : 8.25);
    SchriftInfoAnzeigen();
    FarbeSetzen(Farbe, QPalette::Window, OleFarbe(o.EingabeHervorhebungFarbe));
    FarbeSetzen(VideoleisteFarbe, QPalette::Window, OleFarbe(o.VideoleisteFarbeHintergrund));
    FarbeSetzen(VideoleisteFarbe, QPalette::WindowText, OleFarbe(o.VideoleisteFarbeText));
    HinweistexteSetzen();

    // The status bar is asked directly whether it is visible. If no function is set for that, the
    // box is ticked.
    Mh3dCheck1[0]->setValue(StatusleisteSichtbar ? (StatusleisteSichtbar() ? 1 : 0) : 1);
    // Boxes 12 and 22 have no program option and are skipped here. They belong to the client and
    // are set from its state just below.
    for (int i = 1; i < AnzahlKaestchen; ++i)
        if (auto feld = Kaestchenoption(i)) Mh3dCheck1[size_t(i)]->setValue(o.*feld ? 1 : 0);
    Mh3dCheck1[12]->setValue(m.BenutzerverwaltungAktiv ? 1 : 0);
    Mh3dCheck1[22]->setValue(m.GoBDmitOptionspasswort ? 1 : 0);
    // The value becomes an index into five radio buttons, so it has to lie between 0 and 4.
    const int lage = vb::WertImBereich(o.IconFensterToolbarTextanzeige, 0, 4, 0);
    Mh3dOption1[size_t(lage)]->setChecked(true);
    Combo1->setCurrentIndex(vb::WertImBereich(m.GoBDProtokoll, 0, 2, 0));

    // A set password shows a placeholder, never itself.
    for (int i = 0; i < 2; ++i) {
        // Only whether a password exists is asked. The edit flag is cleared after setValue because
        // on a repeated load the Change handler would already have set it.
        m_passwortGesetzt[size_t(i)] = OptionsPasswortVorhanden(int16_t(i + 1));
        MskText[size_t(i)]->setValue(m_passwortGesetzt[size_t(i)] ? Platzhalter : QString());
        m_passwortBearbeitet[size_t(i)] = false;
    }
    // Keeps the client's values as they were at loading, apart from the controls, which the user
    // can change from now on.
    m_gobdBeimLaden = m.GoBDProtokoll;
    m_gobdPasswortBeimLaden = m.GoBDmitOptionspasswort;
    m_verwaltungBeimLaden = m.BenutzerverwaltungAktiv;

    tabellenLesen();
    aktionsprotokollLesen();
    listenLesen();
    // The path is kept even if the link is off, but the label shows it only while the link is
    // active. knoepfeAbgleichen goes by the label.
    DirektverbindungAuswahl = m.DirektDatenbankPfad;
    MorbekDatenbank->setText(m.Direktverbindung ? m.DirektDatenbankPfad : QString());
    // The size that fits the content is taken first and then enlarged: 500 by 400 becomes 600 by
    // 440.
    adjustSize();
    resize(int(width() * 1.2), int(height() * 1.1));
    m_geladen = true;
}

// Qt sends a show event each time the window appears. The flag limits Form_Activate to the first
// one, so a later show does not throw the user back to the remembered page.
void OptionenAllgemeines::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    if (!m_aktiviert) Form_Activate();
}

// Sets the enabled state of the buttons that depend on rights, on filled lists and on the shown
// link. It needs the lists and the label already filled.
void OptionenAllgemeines::knoepfeAbgleichen() {
    const MandantZustand& m = AktiverMandant();
    // Without active user administration everyone counts as administrator; otherwise nobody could
    // switch it on. The client's stored state decides, not the check box. If it is off, ticking
    // box 12 enables the user button at once; if it is on and no administrator is logged in, both
    // stay disabled.
    const bool admin = m.AdministratorAngemeldet || !m.BenutzerverwaltungAktiv;
    Mh3dCheck1[12]->setEnabled(admin);
    MButton1[4]->setEnabled(admin && Mh3dCheck1[12]->Value() == 1);
    MButton1[5]->setEnabled(List1[0]->count() > 0);
    MButton1[6]->setEnabled(List1[0]->count() > 0);
    MButton1[7]->setEnabled(List1[1]->count() > 0);
    MButton1[8]->setEnabled(List1[1]->count() > 0);
    MButton1[10]->setEnabled(!MorbekDatenbank->text().isEmpty());
}

// Runs once, at the first show. A remembered page that is not a number opens page 0, and the check
// against 0 to 4 keeps the number within the five pages.
void OptionenAllgemeines::Form_Activate() {
    knoepfeAbgleichen();
    bool ok = false;
    const int seite = EinstellungLesen(QStringLiteral("AllgemeineEinstellungenLetzteSeite"), vb::Variant(QStringLiteral("0")))
                          .trimmed()
                          .toInt(&ok);
    C1Tab1->setTab(ok ? vb::WertImBereich(seite, 0, 4, 0) : 0);
    // Set here as well, so the print button is right even if setTab raises no Click, for instance
    // because the page is already in front.
    MButton1[15]->setEnabled(C1Tab1->Tab() == 4);
    // Set last: from here on Mh3dCheck1_Click reacts to box 12. Until then knoepfeAbgleichen alone
    // decides about the user button.
    m_aktiviert = true;
}

// Page 4 shows the action log, and its print button sits in the bottom row outside the pages, so
// it is enabled only while that page is in front.
void OptionenAllgemeines::C1Tab1_Switch(int neu) { MButton1[15]->setEnabled(neu == 4); }

// All boxes arrive here, but only 12 has an effect on another control: the user button follows it,
// with the same rule for rights as in knoepfeAbgleichen.
void OptionenAllgemeines::Mh3dCheck1_Click(int Index) {
    if (Index != 12 || !m_aktiviert) return;
    const MandantZustand& m = AktiverMandant();
    const bool admin = m.AdministratorAngemeldet || !m.BenutzerverwaltungAktiv;
    MButton1[4]->setEnabled(Mh3dCheck1[12]->Value() == 1 && admin);
}

// Does nothing if there is no colour dialog to create. If the dialog is cancelled, the label keeps
// its colour; a chosen one goes only into the label's palette, not into the options.
void OptionenAllgemeines::Farbe_Click() {
    if (!ColorViewDLGErzeugen) return;
    std::unique_ptr<ColorViewDLG> d = ColorViewDLGErzeugen();
    if (!d) return;
    d->Owner = this;
    d->ExView = true;
    d->Color = ui::FarbeUebersetzen(FarbeOle(Farbe->palette().color(QPalette::Window)));
    if (d->Show()) FarbeSetzen(Farbe, QPalette::Window, OleFarbe(d->Color));
}

// The colour bar has two colours, so a popup asks first which one is meant: 1 is the background, 2
// the text. Any other answer, such as the cancel entry, ends here.
void OptionenAllgemeines::VideoleisteFarbe_Click() {
    if (!PopupAuswahlZeigen || !ColorViewDLGErzeugen) return;
    const int16_t wahl = PopupAuswahlZeigen({QStringLiteral("Farbe für den Hintergrund auswählen"),
                                             QStringLiteral("Farbe für die Textanzeige auswählen"), QString(),
                                             QStringLiteral("Abbruch;Ende")},
                                            false, this, QString(), 0, 0);
    if (wahl != 1 && wahl != 2) return;
    // The same role is used for reading the start colour and for writing the result, so the other
    // colour of the label is left alone.
    const QPalette::ColorRole rolle = wahl == 1 ? QPalette::Window : QPalette::WindowText;
    std::unique_ptr<ColorViewDLG> d = ColorViewDLGErzeugen();
    if (!d) return;
    d->Owner = this;
    d->ExView = true;
    d->Color = ui::FarbeUebersetzen(FarbeOle(VideoleisteFarbe->palette().color(rolle)));
    if (d->Show()) FarbeSetzen(VideoleisteFarbe, rolle, OleFarbe(d->Color));
}

// Remembers the page for Form_Activate and clears the status line, which would otherwise still
// explain the control that last had the focus. It never sets cancel, so it does not stop the
// closing.
void OptionenAllgemeines::Form_Unload(bool& cancel) {
    (void)cancel;
    EinstellungSchreiben(QStringLiteral("AllgemeineEinstellungenLetzteSeite"), QString::number(C1Tab1->Tab()));
    Hilfetext(QString());
}

void OptionenAllgemeines::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        // KeyCode is passed by reference; zero tells the caller that the key has been dealt with.
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
    }
}

// Gives labels a click, lists a Delete key and the controls their help text. No event is swallowed
// here: whatever the branch, it goes on to the base class, so the controls keep their normal
// behaviour.
bool OptionenAllgemeines::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        if (obj == Farbe) Farbe_Click();
        else if (obj == VideoleisteFarbe) VideoleisteFarbe_Click();
        else if (obj == SchriftInfo) MButton1_Click(2);
        else if (obj == SchriftInfoSymbolleiste) MButton1_Click(3);
        else if (obj == MorbekDatenbank) MButton1_Click(9);
    } else if (e->type() == QEvent::MouseMove && obj == C1Tab1->leiste()) {
        // tabAt gives -1 beside the tabs, so p is 0 there and the tooltip is cleared. Over the
        // third tab p is 3, and entry 2 is shown.
        const int p = C1Tab1->leiste()->tabAt(static_cast<QMouseEvent*>(e)->pos()) + 1;
        C1Tab1->leiste()->setToolTip(p < 1 ? QString() : QString::fromUtf8(Seitenbeschreibung[p - 1]));
    } else if (e->type() == QEvent::KeyRelease) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Delete does the same as the button below the list: 5 for a toolbar, 7 for a layout.
        if (k->key() == Qt::Key_Delete && obj == List1[0]) MButton1_Click(5);
        if (k->key() == Qt::Key_Delete && obj == List1[1]) MButton1_Click(7);
    } else if (e->type() == QEvent::FocusIn) {
        // The status line explains the control in focus.
        for (int i = 0; i < AnzahlKaestchen; ++i)
            if (obj == Mh3dCheck1[size_t(i)]) Hilfetext(Mh3dCheck1[size_t(i)]->text() + QStringLiteral(" ein/aus"));
        // A button without a tooltip, such as the one for the users, is explained by its caption
        // instead.
        for (size_t i = 0; i < MButton1.size(); ++i)
            if (obj == MButton1[i])
                Hilfetext(MButton1[i]->toolTip().isEmpty() ? MButton1[i]->Caption() : MButton1[i]->toolTip());
        for (size_t i = 0; i < 5; ++i)
            if (obj == Mh3dOption1[i])
                Hilfetext(QStringLiteral("Textanzeige Symbolleisten ") + Mh3dOption1[i]->text() + QStringLiteral(" einstellen"));
        for (size_t i = 0; i < 2; ++i) {
            if (obj == MskText[i]) Hilfetext(MskText[i]->toolTip());
            if (obj == List1[i]) Hilfetext(List1[i]->property("Tag").toString());
        }
    } else if ((e->type() == QEvent::Enter || e->type() == QEvent::Leave) &&
               (obj == MskText[0] || obj == MskText[1]) && Optionen().EingabefelderHervorheben) {
        // The cast is valid because obj was just compared with the two password fields. The field
        // is coloured while the mouse is over it and goes back to a fixed colour on leaving. The
        // colour comes from the stored options, not from the sample label.
        auto* t = static_cast<ui::Textfeld*>(obj);
        t->setBackColor(e->type() == QEvent::Enter ? OleFarbe(Optionen().EingabeHervorhebungFarbe)
                                                   : OleFarbe(int32_t(0x80000005u)));
    }
    return ui::Dialogfenster::eventFilter(obj, e);
}
