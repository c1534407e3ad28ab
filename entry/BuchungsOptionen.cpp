/*
 * Lets the user set the options of the booking mask and stores them. Form_Load copies the running
 * options into the controls, and okSpeichern carries them back into the same option objects and
 * into the stored settings; until OK the general options stay untouched. AufrufSperre has to be
 * set before the dialog is shown: any value but 0 leaves out the working copies, disables the
 * second page and keeps okSpeichern from handing that page back. The check boxes are addressed by
 * number throughout, so texts, option table, layout and saving depend on the same numbering.
 */
#include "entry/BuchungsOptionen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "button/QXXPButton.h"
#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/Titelhinweis.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Steuerelement.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/Belegnummernkreise.h"

bool MaskenLayoutGeaendert = false;

namespace {

const QString Alle = QStringLiteral("AlleMandanten");
const QString Maske = QStringLiteral("BuchungsmaskeV9");
// The position is the number of the check box, of the entry in BuchungsMaskeKopierfeld and of the
// stored key. "Buchungstext" at 4 is saved under BuchungsMaskeKopierfeld4, so a changed order
// would give stored flags another meaning.
const char* const KopierTexte[11] = {"Datum",        "Beleg-Nr",    "Ident-Nr",   "EA-Kürzel",
                                     "Buchungstext", "Ausgangskto", "Gegenkonto", "USt-Konto",
                                     "Kostenstelle", "Vorlage-Nr",  "Währung"};
// The position is the number of the box in WeitereOptionen. Flagoptionen, the page layout, the
// hints and okSpeichern use these numbers directly, so a text inserted in the middle shifts all of
// them. New texts belong at the end, and the array sizes and loops have to follow.
const char* const WeitereTexte[11] = {"EA-Anzeigeseiten tauschen",
                                      "Auf/Ab-Pfeile verwenden",
                                      "Neueingabe fortsetzen",
                                      "Prüfen USt-Buchungsseiten",
                                      "Prüfen Minusbestand *barkasse*",
                                      "Buchungstext ohne Vorlage einsetzen",
                                      "Buchungstext ohne Auto-Füll",
                                      "Vorlagen einsetzen mit Leereingaben",
                                      "Vorlagen einsetzen bei Feldwechsel",
                                      "Permanente Konten-Saldenanzeige",
                                      "Kostenstelle auf vorhandene Kostenstelle prüfen"};
// The position is the value of VorlagenSpeicherung, from 0 to 2, and also the id of the radio
// button.
const char* const VorlageTexte[3] = {"Nein", "Ja, ohne Abfrage", "Ja, mit Abfrage"};

// The flags of WeitereOptionen 0 and 3 to 9, each with its key.
struct Flagoption {
    int index;
    const char* schluessel;
    // Points to a flag inside ProgrammOptionen. With o.*f.wert the same row serves for reading in
    // Form_Load and for writing in okSpeichern, so box and key cannot drift apart.
    bool ProgrammOptionen::*wert;
};
// Boxes 1, 2 and 10 are missing on purpose of the loops over this table: 1 and 2 are loaded and
// saved singly, and 10 belongs to the state of the client, not to the program options.
const Flagoption Flagoptionen[] = {
    {0, "EASeitentausch", &ProgrammOptionen::EASeitentausch},
    {3, "BuchungUStSeitePrüfen", &ProgrammOptionen::BuchungUStSeitePrüfen},
    {4, "BuchungMinusBestandPrüfen", &ProgrammOptionen::BuchungMinusBestandPrüfen},
    {5, "BuchungstextAutoFüllohneVorlageneinsetzung", &ProgrammOptionen::BuchungstextAutoFüllohneVorlageneinsetzung},
    {6, "BuchungstextohneAutoFüll", &ProgrammOptionen::BuchungstextohneAutoFüll},
    {7, "VorlagenEinsetzungMitLöschung", &ProgrammOptionen::VorlagenEinsetzungMitLöschung},
    {8, "VorlagenEinsetzungbeiFeldwechsel", &ProgrammOptionen::VorlagenEinsetzungbeiFeldwechsel},
    {9, "KontenSaldoAnzeige", &ProgrammOptionen::KontenSaldoAnzeige},
};

// Flags go to the file as the text of a Boolean in the system's language.
void flagSchreiben(const QString& schluessel, bool wert) {
    IniSchreiben(QString(), Alle, schluessel, vb::Variant(wert ? QStringLiteral("Wahr") : QStringLiteral("Falsch")));
}
void zahlSchreiben(const QString& schluessel, long wert) {
    IniSchreiben(QString(), Alle, schluessel, vb::Variant(QString::number(wert)));
}

// Exactly the value 1 counts as on; any other state of the box is saved as off.
bool an(const ui::Kontrollkaestchen* k) { return k->Value() == 1; }

// Turns the source texts, which hold umlauts in UTF-8, into one list entry per line of a hint.
// Line breaks in the hints are thus decided where the texts are written.
QStringList zeilen(std::initializer_list<const char*> texte) {
    QStringList l;
    for (const char* t : texte) l << QString::fromUtf8(t);
    return l;
}

}  // namespace

// Names of the input fields, counted from 1: entry 0 is empty, 1 is "Belegdatum" and 13 is
// "Netto". The array is built at the first call and lives until the program ends, so callers may
// keep the reference.
const std::array<QString, 14>& EingabefeldNamen() {
    static const std::array<QString, 14> namen = {QString(),
                                                  QStringLiteral("Belegdatum"),
                                                  QStringLiteral("Belegnummer"),
                                                  QStringLiteral("Identnummer"),
                                                  QStringLiteral("Kostenstelle"),
                                                  QStringLiteral("EA-Kürzel"),
                                                  QStringLiteral("Vorlagen-Nr"),
                                                  QStringLiteral("Buchungstext"),
                                                  QStringLiteral("Ausgangskonto"),
                                                  QStringLiteral("Gegenkonto"),
                                                  QStringLiteral("USt-Konto"),
                                                  QStringLiteral("Brutto"),
                                                  QStringLiteral("USt-Betrag"),
                                                  QStringLiteral("Netto")};
    return namen;
}

BuchungsOptionen::BuchungsOptionen(QWidget* parent) : ui::Dialogfenster(QStringLiteral("BuchungsOptionen"), parent) {
    setWindowTitle(QStringLiteral("Optionen Buchungsmaske"));
    HelpContextID = 625;
    KeyPreview = true;
    SSTab1 = new ui::Register(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The order fixes the page numbers: the general page is 0 and the mask layout is 1. Form_Load
    // disables page 1 by this number, and the move buttons are placed on it below.
    SSTab1->TabHinzufuegen(seiteAllgemeines(), QStringLiteral("Allgemeines"));
    SSTab1->TabHinzufuegen(seiteMaskenaufbau(), QStringLiteral("Maskenaufbau"));

    // Caption, icon file and tip of each button; the position is the number that Command1_Click
    // receives. The two arrow buttons have no caption here and get one in Form_Load when their
    // icon cannot be loaded.
    const char* knoepfe[5][3] = {{"Abbruch", "Schließen16.ico", ""},
                                 {"OK", "OK16.ico", ""},
                                 {"", "Pfeilunten16.ico", "Eingabefeld nach unten verschieben"},
                                 {"", "Pfeiloben16.ico", "Eingabefeld nach oben verschieben"},
                                 {"Standard-Reihenfolge", "", "auf Standard-Eingabefolge zurücksetzen"}};
    for (int i = 0; i < 5; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(QString::fromUtf8(knoepfe[i][0]));
        k->setProperty("bild", QString::fromUtf8(knoepfe[i][1]));
        if (*knoepfe[i][2]) k->setToolTip(QString::fromUtf8(knoepfe[i][2]));
        // Keeps the button from reacting to Enter as a default button would. In this dialog
        // Form_KeyDown turns Enter into a step to the next field.
        k->setAutoDefault(false);
        k->Click = [this, i] { Command1_Click(i); };
        Command1[size_t(i)] = k;
    }
    // Only Abbruch and OK stand below the pages. The other three buttons go into the layout named
    // "Reihenfolgeknoepfe" on the second page, so that object name must be kept.
    auto* unten = new QHBoxLayout;
    unten->addStretch();
    unten->addWidget(Command1[0]);
    unten->addWidget(Command1[1]);
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(SSTab1, 1);
    aussen->addLayout(unten);
    // The move buttons stand on the second page.
    if (auto* reihe = SSTab1->Seite(1)->findChild<QHBoxLayout*>(QStringLiteral("Reihenfolgeknoepfe")))
        for (int i = 2; i < 5; ++i) reihe->addWidget(Command1[size_t(i)]);
}

BuchungsOptionen::~BuchungsOptionen() = default;

// Builds the first page with empty controls; Form_Load fills them later. Besides the group boxes
// it fills the member arrays that loading, saving and eventFilter work with.
QWidget* BuchungsOptionen::seiteAllgemeines() {
    auto* seite = new QWidget;
    auto* raster = new QGridLayout(seite);

    KopierRahmen = new QGroupBox(QStringLiteral("Kopierfelder für neue Buchungen"), seite);
    KopierRahmen->setObjectName(QStringLiteral("KopierRahmen"));
    auto* kopie = new QGridLayout(KopierRahmen);
    for (int i = 0; i < 11; ++i) {
        auto* k = new ui::Kontrollkaestchen(QString::fromUtf8(KopierTexte[i]), KopierRahmen);
        k->setObjectName(QStringLiteral("Kopierfeld_%1").arg(i));
        Kopierfeld[size_t(i)] = k;
        // Six boxes per column: 0 to 5 stand in the left one, 6 to 10 in the right. Box 8 lands in
        // row 2, column 1.
        kopie->addWidget(k, i % 6, i / 6);
    }
    raster->addWidget(KopierRahmen, 0, 0);

    auto* anzeige = new QGroupBox(QStringLiteral("Anzeigeformat EA-Kürzel / Weiteres"), seite);
    auto* anzeigeLayout = new QVBoxLayout(anzeige);
    Combo2 = new QComboBox(anzeige);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    anzeigeLayout->addWidget(Combo2);
    // All eleven boxes are created here under one parent so that the numbering stays in one loop.
    // Where each is shown is decided by the two number lists that follow, which together must name
    // every box once.
    for (int i = 0; i < 11; ++i) {
        auto* k = new ui::Kontrollkaestchen(QString::fromUtf8(WeitereTexte[i]), anzeige);
        k->setObjectName(QStringLiteral("WeitereOptionen_%1").arg(i));
        WeitereOptionen[size_t(i)] = k;
    }
    for (int i : {0, 3, 4, 5, 6, 7, 8, 9}) anzeigeLayout->addWidget(WeitereOptionen[size_t(i)]);
    raster->addWidget(anzeige, 0, 1);

    auto* speichern = new QGroupBox(QStringLiteral("Speicherfeld / Eingabehilfe"), seite);
    auto* speichernLayout = new QVBoxLayout(speichern);
    Combo3 = new QComboBox(speichern);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    speichernLayout->addWidget(Combo3);
    for (int i : {10, 1, 2}) {
        // Boxes 10, 1 and 2 were created inside the other group and have to change their parent to
        // appear in this one.
        WeitereOptionen[size_t(i)]->setParent(speichern);
        speichernLayout->addWidget(WeitereOptionen[size_t(i)]);
    }
    raster->addWidget(speichern, 1, 1);

    auto* vorlagen = new QGroupBox(QStringLiteral("Automatische Vorlagenspeicherung"), seite);
    auto* vorlagenLayout = new QVBoxLayout(vorlagen);
    m_vorlagen = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(VorlageTexte[i]), vorlagen);
        r->setObjectName(QStringLiteral("Vorlage_%1").arg(i));
        // The id equals the option value, so okSpeichern can take checkedId() as the new
        // VorlagenSpeicherung without a table.
        m_vorlagen->addButton(r, i);
        Vorlage[size_t(i)] = r;
        vorlagenLayout->addWidget(r);
    }
    Vorlageausgkto = new ui::Kontrollkaestchen(QStringLiteral("Wenn ja, Speicherung mit Ausgangskonto"), vorlagen);
    Vorlageausgkto->setObjectName(QStringLiteral("Vorlageausgkto"));
    vorlagenLayout->addWidget(Vorlageausgkto);
    raster->addWidget(vorlagen, 1, 0);

    auto* kreise = new QGroupBox(QStringLiteral("Belegkreislauf / Suchlisten"), seite);
    auto* kreiseLayout = new QGridLayout(kreise);
    for (int i = 0; i < 10; ++i) {
        auto* t = new ui::Textfeld(kreise);
        t->setObjectName(QStringLiteral("bKreis_%1").arg(i));
        t->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        bKreis[size_t(i)] = t;
        // Five fields per column, so cycle 7 stands in row 2, column 1. Rows 0 to 4 are thereby
        // taken, and the two number fields follow in rows 5 and 6.
        kreiseLayout->addWidget(t, i % 5, i / 5);
    }
    const char* zahlTexte[2][2] = {{"Zeilen in Suchlisten", "Maximalanzahl der Zeilen in Suchlisten"},
                                   {"Breite in %", "Suchlistenbreite in % der Fensterbreite"}};
    for (int i = 0; i < 2; ++i) {
        auto* z = new ui::Zahlenfeld(kreise);
        z->setObjectName(QStringLiteral("TDBNumber1_%1").arg(i));
        z->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        z->setFormat(QStringLiteral("#0"));
        z->setDisplayFormat(QStringLiteral("#0"));
        // Field 0 takes 2 to 99 lines, field 1 takes 20 to 100 percent. okSpeichern does not check
        // the range again before it narrows the line count to 16 bits, so these limits are what
        // keeps it in range.
        z->setMinValue(i == 0 ? 2 : 20);
        z->setMaxValue(i == 0 ? 99 : 100);
        z->setToolTip(QString::fromUtf8(zahlTexte[i][1]));
        TDBNumber1[size_t(i)] = z;
        kreiseLayout->addWidget(new QLabel(QString::fromUtf8(zahlTexte[i][0]), kreise), 5 + i, 0);
        kreiseLayout->addWidget(z, 5 + i, 1);
    }
    // The empty row 7 takes up spare height and keeps the fields above together.
    kreiseLayout->setRowStretch(7, 1);
    raster->addWidget(kreise, 0, 2, 2, 1);

    // Must stay behind the creation of the controls: findChildren sees just what exists by now,
    // and a control added later would get neither help text nor highlighting from eventFilter.
    for (QWidget* w : seite->findChildren<QWidget*>()) w->installEventFilter(this);
    for (ui::Textfeld* t : bKreis)
        for (QWidget* w : t->findChildren<QWidget*>()) w->installEventFilter(this);
    return seite;
}

// Fills the controls from the running options, the client's state and the database. It reads
// AufrufSperre at the start and again for the second page, so the value must be set beforehand and
// not change in between.
void BuchungsOptionen::Form_Load() {
    ProgrammOptionen& o = Optionen();
    MandantZustand& m = AktiverMandant();
    // 1. The working copies of the second page.
    if (AufrufSperre == 0) {
        // Copies let the second page be changed without touching the layout in use until OK hands
        // the changes back.
        AllgemeinKopie = MaskenLayoutAllgemein;
        LayoutKopie = MaskenLayout;
    }
    // 2. The look.
    const QString grafik = GridGrafikverzeichnis();
    SSTab1->setTabPicture(0, ui::BildLaden(grafik + QStringLiteral("Optionen32.ico")));
    SSTab1->setTabPicture(1, ui::BildLaden(grafik + QStringLiteral("Generator32.ico")));
    const QCursor hand = ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico"));
    for (QXXPButton* k : Command1) {
        const QString bild = k->property("bild").toString();
        if (!bild.isEmpty()) {
            const QIcon i = ui::BildLaden(grafik + bild);
            if (!i.isNull()) k->setPictureNormal(i);
            // The move buttons say what they do when their arrows are missing.
            else if (k == Command1[2])
                k->setCaption(QStringLiteral("Nach unten"));
            else if (k == Command1[3])
                k->setCaption(QStringLiteral("Nach oben"));
        }
        k->setMousePointer(99);
        k->setMouseIcon(hand);
    }
    SSTab1->leiste()->setCursor(hand);
    for (QFrame* f : Farbe) f->setCursor(hand);
    // 3. The search lists.
    TDBNumber1[0]->setValue(vb::Variant(double(o.MaximalZeilenSuchlisten)));
    // The option holds a fraction and the field shows percent. A float 0.35 times 100 is slightly
    // below 35, and rounding makes it 35 again.
    TDBNumber1[1]->setValue(vb::Variant(std::round(double(o.MaximalBreiteSuchlisten) * 100.0)));
    // 5., 6., 7., 8.
    for (int i = 0; i < 11; ++i) Kopierfeld[size_t(i)]->setValue(o.BuchungsMaskeKopierfeld[size_t(i)] ? 1 : 0);
    // A stored value other than 1 or 2 selects button 0, so one button is always checked and
    // checkedId() has a result on saving.
    Vorlage[size_t(o.VorlagenSpeicherung == 1 || o.VorlagenSpeicherung == 2 ? o.VorlagenSpeicherung : 0)]->setChecked(
        true);
    Vorlageausgkto->setValue(o.VorlageMitAusgkto ? 1 : 0);
    Combo2->clear();
    Combo2->addItems({QStringLiteral("Einnahme/Ausgabe"), QStringLiteral("Soll/Haben"), QStringLiteral("+/-")});
    // A value outside 0 to 2 falls back to the first format instead of leaving the list without a
    // selection.
    Combo2->setCurrentIndex(o.EAFormat >= 0 && o.EAFormat <= 2 ? o.EAFormat : 0);
    for (const Flagoption& f : Flagoptionen) WeitereOptionen[size_t(f.index)]->setValue(o.*f.wert ? 1 : 0);
    WeitereOptionen[10]->setValue(m.BuchungnurmitvorhandenerKostenstelle ? 1 : 0);
    // 9. The cycles as stored now, no longer than the voucher-number field.
    BelegkreislaufVerwalten(false);
    // The length 0 stands for not known. If the table cannot be read, the fields get no length
    // limit and the dialog still opens.
    int belegLaenge = 0;
    try {
        belegLaenge =
            int(BuchungsDatenbank().TableDefs(QStringLiteral("Journal")).Fields(QStringLiteral("Belegnummer")).Size());
    } catch (const vb::Fehler&) {
        belegLaenge = 0;
    }
    for (int i = 0; i < 10; ++i) {
        // Remembers the text as loaded. okSpeichern compares with it to find out which cycles the
        // user has changed.
        m_kreiseGeladen[size_t(i)] = Belegkreislaeufe[size_t(i)];
        bKreis[size_t(i)]->setValue(Belegkreislaeufe[size_t(i)]);
        if (belegLaenge > 0) bKreis[size_t(i)]->setMaxLength(belegLaenge);
    }
    // 10.
    WeitereOptionen[2]->setValue(o.NeuEingabeFortsetzen ? 1 : 0);
    WeitereOptionen[1]->setValue(o.AufAbPfeileVerwenden ? 1 : 0);
    // 11. The save-on-Enter field.
    Speicherfeld = IniLesen(QString(), Maske, QStringLiteral("Speicherfeld"), QString());
    // Kept as a member because okSpeichern turns the list position back into a field name and
    // needs the same list for that.
    m_felder = journalFelder();
    Combo3->clear();
    Combo3->addItem(QStringLiteral("Kein Speicherfeld"));
    Combo3->addItems(m_felder);
    // Entry 0 of the list is "Kein Speicherfeld", so the field at position i stands at i + 1. A
    // stored name that is not among the fields leaves 0 selected, and OK then stores no field.
    int gewaehlt = 0;
    for (int i = 0; i < m_felder.size(); ++i)
        if (m_felder[i] == Speicherfeld) {
            gewaehlt = i + 1;
            break;
        }
    Combo3->setCurrentIndex(gewaehlt);
    // 12. The second page.
    if (AufrufSperre != 0)
        SSTab1->setTabEnabled(1, false);
    else
        maskenseiteFuellen();
    // 13.
    hinweiseSetzen();
}

// Reads the field names of the table Journal in their order there. After a database error the list
// is empty and not half filled, so Combo3 offers nothing but "Kein Speicherfeld".
QStringList BuchungsOptionen::journalFelder() const {
    QStringList namen;
    try {
        const dao::Felder felder = BuchungsDatenbank().TableDefs(QStringLiteral("Journal")).Fields();
        for (int i = 0; i < felder.Count(); ++i) namen << felder(i).Name();
    } catch (const vb::Fehler&) {
        namen.clear();
    }
    return namen;
}

// Writes each setting into the running options and into its stored key, one after the other.
// Nothing is collected or taken back, so a failure in the middle would leave the earlier settings
// changed. Command1_Click calls it before accept(), so the new values are in force when the dialog
// returns.
void BuchungsOptionen::okSpeichern() {
    ProgrammOptionen& o = Optionen();
    MandantZustand& m = AktiverMandant();
    // 1.
    for (int i = 0; i < 11; ++i) {
        o.BuchungsMaskeKopierfeld[size_t(i)] = an(Kopierfeld[size_t(i)]);
        // The key gets the box number as its ending, from BuchungsMaskeKopierfeld0 to
        // BuchungsMaskeKopierfeld10.
        flagSchreiben(QStringLiteral("BuchungsMaskeKopierfeld") + QString::number(i),
                      o.BuchungsMaskeKopierfeld[size_t(i)]);
    }
    // 2.
    if (m_vorlagen->checkedId() >= 0) o.VorlagenSpeicherung = int16_t(m_vorlagen->checkedId());
    o.VorlageMitAusgkto = an(Vorlageausgkto);
    zahlSchreiben(QStringLiteral("VorlagenSpeicherung"), o.VorlagenSpeicherung);
    flagSchreiben(QStringLiteral("VorlageMitAusgkto"), o.VorlageMitAusgkto);
    // 3. An empty number field leaves its option and key.
    if (!TDBNumber1[0]->Value().istNull() && !TDBNumber1[0]->Value().istEmpty()) {
        o.MaximalZeilenSuchlisten = int16_t(std::lround(TDBNumber1[0]->ValueDouble()));
        zahlSchreiben(QStringLiteral("MaximalZeilenSuchlisten"), o.MaximalZeilenSuchlisten);
    }
    if (!TDBNumber1[1]->Value().istNull() && !TDBNumber1[1]->Value().istEmpty()) {
        // The stored key holds whole percent while the option holds the fraction: an entry of 35
        // is saved as 35 and kept in memory as 0.35.
        const long prozent = std::lround(TDBNumber1[1]->ValueDouble());
        o.MaximalBreiteSuchlisten = float(prozent) / 100.0f;
        zahlSchreiben(QStringLiteral("MaximalBreiteSuchlisten"), prozent);
    }
    // 4.
    for (const Flagoption& f : Flagoptionen) {
        o.*f.wert = an(WeitereOptionen[size_t(f.index)]);
        flagSchreiben(QString::fromUtf8(f.schluessel), o.*f.wert);
    }
    // 5.
    m.BuchungnurmitvorhandenerKostenstelle = an(WeitereOptionen[10]);
    // This flag goes through EinstellungSchreiben as "1" or "0", unlike the flags of
    // flagSchreiben, which are stored as "Wahr" or "Falsch". Code that reads it must expect this
    // form.
    EinstellungSchreiben(QStringLiteral("BuchungnurmitvorhandenerKostenstelle"),
                         m.BuchungnurmitvorhandenerKostenstelle ? QStringLiteral("1") : QStringLiteral("0"));
    // 6.
    if (Combo2->currentIndex() >= 0) o.EAFormat = int16_t(Combo2->currentIndex());
    // Written in any case. If the list has no selection, the option keeps its value and that value
    // is stored again.
    zahlSchreiben(QStringLiteral("EAFormat"), o.EAFormat);
    // 7. Only the cycles the user changed: another station may have taken
    // numbers from the others while the dialog was open.
    for (int i = 0; i < 10; ++i) {
        // Suppose cycle 3 was loaded as 100 and another station has moved it on to 105 since. The
        // text here is still 100 and equals the loaded one, so the 105 survives.
        const QString text = bKreis[size_t(i)]->Value();
        if (text != m_kreiseGeladen[size_t(i)]) BelegkreislaufSetzen(int16_t(i), text);
    }
    // 8.
    o.NeuEingabeFortsetzen = an(WeitereOptionen[2]);
    flagSchreiben(QStringLiteral("NeuEingabeFortsetzen"), o.NeuEingabeFortsetzen);
    // 9.
    const int feld = Combo3->currentIndex();
    // Undoes the shift by one from Form_Load: position 3 gives m_felder[2], and position 0 or none
    // gives an empty name. The upper bound guards the access to the list.
    Speicherfeld = feld > 0 && feld - 1 < m_felder.size() ? m_felder[feld - 1] : QString();
    IniSchreiben(QString(), Maske, QStringLiteral("Speicherfeld"), vb::Variant(Speicherfeld));
    // 10.
    o.AufAbPfeileVerwenden = an(WeitereOptionen[1]);
    flagSchreiben(QStringLiteral("AufAbPfeileVerwenden"), o.AufAbPfeileVerwenden);
    // 11.
    if (AufrufSperre == 0) maskenseiteZurueckgeben();
}

// Abbruch leaves the options alone because the controls are read only in okSpeichern. The steps 1
// and -1 belong to the buttons for moving a field down and up.
void BuchungsOptionen::Command1_Click(int Index) {
    switch (Index) {
        case 0: reject(); break;
        case 1:
            okSpeichern();
            accept();
            break;
        case 2: verschieben(1); break;
        case 3: verschieben(-1); break;
        case 4: EingabereihenfolgeZuruecksetzen(); break;
        default: break;
    }
}

void BuchungsOptionen::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        // Marks the key as used up, so the caller does not handle F1 a second time.
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
    } else if (KeyCode == ui::vbKeyReturn) {
        // The result of TabulatorSenden replaces the key code, so the caller goes on with that
        // value and not with Enter.
        KeyCode = TabulatorSenden();
    }
}

// Attaches the longer explanations to the controls. It runs last in Form_Load, when the controls
// exist, and addresses the boxes by the numbers of WeitereTexte. When an option changes its
// meaning, its text here has to change too.
void BuchungsOptionen::hinweiseSetzen() {
    TitelhinweisSetzen(KopierRahmen, zeilen({"Hier werden die Kopierfelder festgelegt. Die eingeschalteten",
                                             "Felder werden bei einer neuen Buchung aus der gerade aktuell",
                                             "angezeigten Buchung in die neue Buchung hineinkopiert."}));
    for (int i = 0; i < 11; ++i)
        TitelhinweisSetzen(Kopierfeld[size_t(i)], {QStringLiteral("Kopierfeld: ") + QString::fromUtf8(KopierTexte[i])});
    TitelhinweisSetzen(WeitereOptionen[2],
                       zeilen({"Hiermit können Sie ein- und ausschalten, ob die",
                               "Neueingabe von Buchungen automatisch fortgesetzt", "werden soll."}));
    TitelhinweisSetzen(WeitereOptionen[1], zeilen({"Hiermit können Sie ein- und ausschalten, ob die",
                                                   "Betragseingabe der Buchungswerte mit Auf-/Ab-Pfeilen",
                                                   "als Eingabehilfe erfolgen soll."}));
    TitelhinweisSetzen(Vorlageausgkto, zeilen({"Hiermit können Sie die eingeschaltete Vorlagenspeicherung",
                                               "veranlassen, auch das Ausgangskonto mit zu speichern."}));
    TitelhinweisSetzen(Vorlage[0], zeilen({"Hiermit können Sie die automatische Vorlagenspeicherung", "auschalten."}));
    // The first four lines are the same for both kinds of automatic saving; the two calls below
    // each add a closing line of their own.
    const QStringList ja = zeilen({"Hiermit können Sie die automatische Vorlagenspeicherung",
                                   "einschalten. Die aktuell eingegebene Buchung wird dann",
                                   "als Vorlage gespeichert, wenn Sie als VorlageNr in der",
                                   "Buchungsmaske eine Null eingeben. Die Speicherung erfolgt"});
    TitelhinweisSetzen(Vorlage[1], ja + QStringList{QStringLiteral("dann ohne weitere Abfrage.")});
    TitelhinweisSetzen(Vorlage[2], ja + QStringList{QStringLiteral("jedoch erst nach einer weiteren Abfrage.")});
    TitelhinweisSetzen(Combo3, zeilen({"Hiermit wird das Speicherfeld eingestellt. Bei der",
                                       "Dateneingabe wird bei diesem Feld die Enter-Taste als",
                                       "Speicheraufforderung aufgefasst und die Buchung", "gespeichert.",
                                       "Es wird empfohlen, Brutto als Speicherfeld einzustellen."}));
    TitelhinweisSetzen(Combo2, zeilen({"Hiermit wird das Anzeigeformat für das sogenannte",
                                       "EA-Kürzel eingestellt. Es stehen mehrere Textformate",
                                       "bereit, die am Bildschirm als Text angezeigt werden."}));
    TitelhinweisSetzen(WeitereOptionen[0],
                       zeilen({"Hiermit können Sie die Anzeigeseiten für das EA-Kürzel",
                               "tauchen. Statt Einnahme / Ausgabe wird dann z.B.", "Ausgabe / Einnahme angezeigt."}));
    TitelhinweisSetzen(WeitereOptionen[3],
                       zeilen({"Hiermit können Sie eine Prüfung der Buchungsseiten",
                               "für die Umsatzsteuerkonten einstellen. Damit wird z.B.",
                               "eine Vorsteuerbuchung auf der Habenseite erkannt und", "entsprechend gemeldet."}));
    TitelhinweisSetzen(WeitereOptionen[4], zeilen({"Hiermit können Sie eine Prüfung auf einen Minusbestand",
                                                   "für ein Konto einschalten, welches in der Kontobezeichnung",
                                                   "die Buchstaben barkasse aufweist.",
                                                   "Bei einem festgestellten Minusbestand durch die Buchung,",
                                                   "die gerade eingegeben wird, erfolgt eine entsprechende",
                                                   "Meldung mit der Möglichkeit zur Korrektur."}));
    // Shared beginning for boxes 5 and 6. The sentence is continued by the first line each call
    // adds, so the wording must fit both.
    const QStringList text = zeilen({"Hiermit können Sie einstellen, ob bei der Eingabe des",
                                     "Buchungstextes nach einer dazu passenden Vorlage gesucht"});
    TitelhinweisSetzen(WeitereOptionen[5], text + zeilen({"wird und eine gefundene Vorlage mit allen dazu hinterlegten",
                                                          "Angaben eingesetzt wird."}));
    TitelhinweisSetzen(WeitereOptionen[6], text + zeilen({"wird und eine gefundene Vorlage nur mit dem Buchungstext",
                                                          "eingesetzt wird. Die anderen hinterlegten Angaben werden",
                                                          "hierbei nicht eingesetzt, der Buchungstext kann zudem",
                                                          "jederzeit geändert werden."}));
    TitelhinweisSetzen(WeitereOptionen[7], zeilen({"Hiermit können Sie einstellen, ob bei der Einsetzung einer",
                                                   "Buchungsvorlage die in der Vorlage nicht festgelegten Angaben",
                                                   "in der Buchung gelöscht werden sollen. Ansonsten wird die Vorlage",
                                                   "nur mit den hinterlegten Angaben in die Buchung eingesetzt."}));
    TitelhinweisSetzen(WeitereOptionen[8], zeilen({"Hiermit können Sie einstellen, ob die Einsetzung einer",
                                                   "Buchungsvorlage erst nach Verlassen des Eingabefeldes",
                                                   "passieren soll. Ansonsten wird die Vorlage sofort mit",
                                                   "den hinterlegten Angaben in die Buchung eingesetzt."}));
    TitelhinweisSetzen(WeitereOptionen[9], zeilen({"Hiermit können Sie einstellen, ob die Saldenanzeige",
                                                   "für die bebuchten Konten ständig eingeschaltet sein",
                                                   "soll, also auch beim Blättern in den vorhandenen",
                                                   "Buchungen. Ansonsten wird die Saldenanzeige nur bei",
                                                   "der Buchungseingabe erfolgen."}));
    TitelhinweisSetzen(FeldAusblenden,
                       zeilen({"Hiermit wird das aktuell gewählte Maskenelement", "ein- oder ausgeblendet."}));
}

// Serves the controls of both pages: clicks on the colour fields, help texts on focus and
// highlighting under the mouse. Except for a click on a colour field, events are not held back and
// go on to the base class.
bool BuchungsOptionen::eventFilter(QObject* obj, QEvent* e) {
    // Null when the sender is not a widget; the conditions below test for that before comparing.
    auto* w = qobject_cast<QWidget*>(obj);
    if (w && e->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < 5; ++i)
            if (w == Farbe[size_t(i)]) {
                Farbe_Click(i);
                // The click has been dealt with, so neither the frame nor the base class gets this
                // release.
                return true;
            }
    // Help texts are built from the same arrays as the captions, so a changed caption changes its
    // help text as well.
    if (w && e->type() == QEvent::FocusIn) {
        for (int i = 0; i < 11; ++i)
            if (w == Kopierfeld[size_t(i)])
                Hilfetext(QString::fromUtf8(KopierTexte[i]) + QStringLiteral(" bei neuen Buchungen kopieren ein/aus"));
        for (int i = 0; i < 11; ++i)
            if (w == WeitereOptionen[size_t(i)])
                Hilfetext(QString::fromUtf8(WeitereTexte[i]) + QStringLiteral(" ein/aus"));
        if (w == Vorlageausgkto) Hilfetext(Vorlageausgkto->text() + QStringLiteral(" ein/aus"));
        for (QRadioButton* r : Vorlage)
            if (w == r) Hilfetext(QStringLiteral("automatische Vorlagenspeicherung einstellen"));
        if (w == Combo2) Hilfetext(QStringLiteral("Anzeigeformat für das EA-Kürzel auswählen"));
        if (w == Combo3) Hilfetext(QStringLiteral("Speicherfeld für die automatische Speicherung auswählen"));
        // The focus can lie in a widget inside the text field and not in the field itself, hence
        // the test for an ancestor. The whole field is passed on in either case.
        for (int i = 0; i < 10; ++i)
            if (w == bKreis[size_t(i)] || bKreis[size_t(i)]->isAncestorOf(w))
                EingabefeldAktiviert(bKreis[size_t(i)], vb::Variant(QStringLiteral("Startbeleg-Nr für den Kreislauf ") +
                                                                    QString::number(i) + QStringLiteral(" angeben")));
    }
    // Acts just when the option for highlighting is on. Entering sets the highlight colour, and
    // leaving puts back the palette's normal field colour and not a colour noted earlier.
    if (w && (e->type() == QEvent::Enter || e->type() == QEvent::Leave) && Optionen().EingabefelderHervorheben)
        for (ui::Zahlenfeld* z : TDBNumber1)
            if (w == z)
                z->setBackColor(e->type() == QEvent::Enter ? ui::VbFarbe(Optionen().EingabeHervorhebungFarbe)
                                                           : QApplication::palette().color(QPalette::Base));
    // The base class also sees the events handled above that did not return, so its own filtering
    // keeps working.
    return ui::Dialogfenster::eventFilter(obj, e);
}

// Returns true only after OK. A missing right and a cancelled dialog both give false, so the
// caller cannot tell them apart from the result.
bool BuchungsOptionenZeigen(QWidget* parent, int16_t sperre) {
    if (!BenutzerrechtPruefen(47)) return false;
    BuchungsOptionen dialog(parent);
    // Has to stand before ZeigenModal, because Form_Load decides by this value whether the second
    // page is filled or disabled.
    dialog.setAufrufSperre(sperre);
    return dialog.ZeigenModal() == QDialog::Accepted;
}
