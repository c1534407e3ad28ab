/*
 * Runs the dialog in which names, passwords and rights of the users are edited, with the selected
 * combo index as the user number. ProgrammVersion and Daten must supply the settings before
 * Form_Load fills the user list; the first showing then selects a user, and Combo1_Click loads
 * that record into the fields and the Rechte array. Leaving a changed field, committing a grid
 * row, switching users with open entries and closing with them lead to BenutzerSpeichern, which
 * writes the whole record at once. Flags record which fields were typed in and whether the
 * password field holds just a placeholder.
 */
#include "users/Benutzerverwaltung.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "platform/dao/Dao.h"
#include "platform/passwort/Passwort.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/FensterPosition.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Cp1252.h"
#include "users/Benutzerdaten.h"

namespace ulmarit {

namespace {

const QChar CR(13);
const QString Titel = QStringLiteral("Ulmarit");

// The design size in twips; the controls keep their shares of it.
constexpr double EntwurfBreite = 7260, EntwurfHoehe = 6330;

QRectF anteil(double links, double oben, double breite, double hoehe) {
    return {links / EntwurfBreite, oben / EntwurfHoehe, breite / EntwurfBreite, hoehe / EntwurfHoehe};
}

QFont tahoma() {
    // Where Tahoma is missing, fontconfig's substitute stands in.
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(9.75);
    return f;
}

void knopfGestalten(QXXPButton* b) {
    b->setButtonType(QXXPButton::WindowsXP);
    b->setColorScheme(QXXPButton::Custom);
    b->setBackColor(16777215);
    b->setBackOver(16777215);
    b->setForeColor(0);
    b->setForeOver(16711680);
    b->setMaskColor(16777215);
    b->setUseMaskColor(true);
    b->setShowFocusRect(true);
    b->setSoftBevel(false);
    b->setPicturePosition(QXXPButton::cbLeft);
    b->setUseGreyscale(false);
    b->setSpecialEffect(QXXPButton::cbNone);
    b->setCheckBoxBehaviour(false);
    b->setMousePointer(99);
    b->setFont(tahoma());
}

// The characters of a name that code page 1252 cannot keep, each once.
QString nichtDarstellbar(const QString& text) {
    QString aus;
    // Going by code points keeps a surrogate pair together, so an emoji is tested and reported as
    // one character instead of two halves. "A€Ж" gives "Ж", since code page 1252 has the euro
    // sign.
    for (char32_t c : text.toUcs4()) {
        const QString zeichen = QString::fromUcs4(&c, 1);
        if (!vb::Cp1252Darstellbar(zeichen) && !aus.contains(zeichen)) aus += zeichen;
    }
    return aus;
}

}  // namespace

// Stands in the password field for a stored password, which is not shown itself.
// m_passwortUnberuehrt tells whether the field still holds this text; without that flag the eight
// asterisks would be hashed as a new password.
const QString Benutzerverwaltung::Platzhalter = QStringLiteral("********");

Benutzerverwaltung::Benutzerverwaltung(QWidget* parent)
    : ui::Dialogfenster(QStringLiteral("Benutzerverwaltung"), parent) {
    setCaption(QStringLiteral("Benutzerverwaltung"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowMinimizeButtonHint);
    KeyPreview = true;
    resize(ui::TwipsZuPixelX(EntwurfBreite), ui::TwipsZuPixelY(EntwurfHoehe));

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    C1Elastic1 = new ui::ElastischesFeld(this);
    C1Elastic1->setObjectName(QStringLiteral("C1Elastic1"));
    C1Elastic1->setResizeChildren(true);
    aussen->addWidget(C1Elastic1);

    Combo1 = new QComboBox(C1Elastic1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    Combo1->setFont(tahoma());
    Combo1->setToolTip(
        QStringLiteral("Auswahl des Benutzers, für den die Einstellungen angezeigt/geändert werden sollen"));
    C1Elastic1->Anordnen(Combo1, anteil(195, 315, 3120, 360));

    // Index 0 is the password and index 1 the name, here as in MskText_LostFocus and eventFilter.
    // The event filter is what reports the loss of focus that triggers saving.
    for (int i = 0; i < 2; ++i) {
        MskText[size_t(i)] = new QLineEdit(C1Elastic1);
        MskText[size_t(i)]->setObjectName(QStringLiteral("MskText%1").arg(i));
        MskText[size_t(i)]->installEventFilter(this);
    }
    MskText[1]->setToolTip(QStringLiteral("Benutzername"));
    MskText[0]->setToolTip(QStringLiteral("Passwort"));
    MskText[0]->setEchoMode(QLineEdit::Password);
    C1Elastic1->Anordnen(MskText[1], anteil(3360, 315, 2475, 435));
    C1Elastic1->Anordnen(MskText[0], anteil(5895, 315, 1155, 435));
    // textEdited fires for typing but not for setText, so loading a user or putting in the
    // placeholder does not mark a field as changed.
    connect(MskText[1], &QLineEdit::textEdited, this, [this] { m_nameGeaendert = true; });
    connect(MskText[0], &QLineEdit::textEdited, this, [this] {
        m_passwortGeaendert = true;
        m_passwortUnberuehrt = false;
    });

    TDBGrid1 = new ui::TDBGrid(C1Elastic1);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    C1Elastic1->Anordnen(TDBGrid1, anteil(195, 915, 6855, 4710));

    const struct {
        const char* text;
        const char* tipp;
        QRectF platz;
    } knoepfe[] = {
        {"Schließen", "Schließt den Dialog und speichert alle Benutzer-Einstellungen", anteil(5685, 5715, 1365, 525)},
        {"Alles erlauben", "Alle Menüfunktionen / Aktionen erlauben", anteil(195, 5715, 1875, 525)},
        {"Alles verbieten", "Alle Menüfunktionen / Aktionen verbieten", anteil(2175, 5715, 2220, 525)},
    };
    for (int i = 0; i < 3; ++i) {
        auto* b = new QXXPButton(C1Elastic1);
        b->setObjectName(QStringLiteral("MButton1_%1").arg(i));
        knopfGestalten(b);
        b->setCaption(QString::fromUtf8(knoepfe[i].text));
        b->setToolTip(QString::fromUtf8(knoepfe[i].tipp));
        b->setAutoDefault(false);
        C1Elastic1->Anordnen(b, knoepfe[i].platz);
        b->Click.verbinden([this, i] { MButton1_Click(i); });
        MButton1[size_t(i)] = b;
    }

    // Tab walks the window as it is laid out: user, name, password, rights,
    // the buttons from left to right. In the rights the arrow keys move, and
    // Tab leaves them, or the buttons could not be reached by the keyboard.
    TDBGrid1->ansicht()->setTabKeyNavigation(false);
    const std::array<QWidget*, 7> folge{Combo1, MskText[1], MskText[0], TDBGrid1->ansicht(),
                                        MButton1[1], MButton1[2], MButton1[0]};
    for (size_t i = 1; i < folge.size(); ++i) setTabOrder(folge[i - 1], folge[i]);

    // The signal also comes when code changes the index, so Form_Activate and the administrator
    // warning load their user through the same path as a choice by hand.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    connect(TDBGrid1, &ui::TDBGrid::AfterUpdate, this, [this] { TDBGrid1_AfterUpdate(); });
    connect(TDBGrid1, &ui::TDBGrid::BeforeColUpdate, this, [this](int ColIndex, vb::Variant&, int& Cancel) {
        // The user picks "Ja" or "Nein"; the table keeps "1" or "0".
        vb::Variant* wert = TDBGrid1->AusstehenderWert();
        if (ColIndex != 1 || !wert) return;
        // Outer blanks and case do not matter, so " ja", "J" and "1" all store "1". An entry that
        // matches neither answer, an empty or non-text one included, sets Cancel and is refused.
        const QString text = wert->istText() ? wert->textWert().trimmed() : QString();
        if (text.compare(QStringLiteral("Ja"), Qt::CaseInsensitive) == 0 || text == u"1" ||
            text.compare(QStringLiteral("j"), Qt::CaseInsensitive) == 0)
            *wert = vb::Variant(QStringLiteral("1"));
        else if (text.compare(QStringLiteral("Nein"), Qt::CaseInsensitive) == 0 || text == u"0" ||
                 text.compare(QStringLiteral("n"), Qt::CaseInsensitive) == 0)
            *wert = vb::Variant(QStringLiteral("0"));
        else
            Cancel = 1;
    });
    connect(TDBGrid1, &ui::TDBGrid::DblClick, this, [this] {
        // A double click on a permission switches it.
        const long zeile = TDBGrid1->AktuelleZeile() + 1;
        if (TDBGrid1->Col() != 1 || TDBGrid1->Columns(1).Locked() || m_nurLesen || zeile < 1) return;
        TDBGrid1->Update();
        const vb::Variant v = Rechte.Value(zeile, 1);
        // The cell holds a number when it came from RechteAnzeigen and a text when it was edited,
        // so both are compared as text. Whatever is not "1" is switched to "1".
        const bool erlaubt = (v.istText() ? v.textWert() : QString::number(v.istEmpty() ? 0 : int(v.ganzWert()))) == u"1";
        Rechte.SetValue(zeile, 1, vb::Variant(QString(erlaubt ? u'0' : u'1')));
        TDBGrid1->RefreshRow();
        BenutzerSpeichern();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* alt, QWidget* neu) {
        // Moving between the grid's own child widgets is not leaving it; only a change to an
        // outside widget or to none commits the row.
        if (alt && TDBGrid1->isAncestorOf(alt) && (!neu || !TDBGrid1->isAncestorOf(neu))) TDBGrid1_LostFocus();
    });
}

Benutzerverwaltung::~Benutzerverwaltung() {
    // The children go after this part of the object: no focus handler then.
    disconnect(qApp, nullptr, this, nullptr);
}

void Benutzerverwaltung::ProgrammVersion(int16_t mNr, int16_t mBenutzerAnzSchutz) {
    m_nr = mNr;
    m_anzahl = mBenutzerAnzSchutz;
}

void Benutzerverwaltung::Daten(dao::Recordset* mEinstellungen, bool mTabellenOhneZebramuster,
                               const QString& mIniDatei, const QString& mIniAnwendung, float mMDIHeight,
                               float mMDIWidth, float mMDILeft, float mMDITop, bool mModaleFensterPositionen,
                               int32_t mHilfeContextId, bool mVariableFontGröße, const QString& mHilfeDatei) {
    // Only the pointer is kept, so the recordset must outlive the dialog's use of it. Null or
    // closed is allowed and makes Form_Load switch to read-only.
    m_rs = mEinstellungen;
    m_ohneZebra = mTabellenOhneZebramuster;
    m_ini = mIniDatei;
    m_iniAnwendung = mIniAnwendung;
    m_mdiHoehe = mMDIHeight;
    m_mdiBreite = mMDIWidth;
    m_mdiLinks = mMDILeft;
    m_mdiOben = mMDITop;
    m_positionen = mModaleFensterPositionen;
    HelpContextID = mHilfeContextId;
    m_variableFont = mVariableFontGröße;
    m_hilfedatei = mHilfeDatei;
    m_hilfe = mHilfeDatei.contains(QStringLiteral(".CHM"), Qt::CaseInsensitive);
}

QString Benutzerverwaltung::schluessel() const { return kennwort::Verschluesselungsschluessel(m_ini); }

void Benutzerverwaltung::listeneintragSetzen(int n, const QString& name) {
    Combo1->setItemText(n, name.isEmpty() ? Standardname(n) : Standardname(n) + QStringLiteral(": ") + name);
}

void Benutzerverwaltung::Form_Load() {
    m_nurLesen = !m_rs || !m_rs->istOffen();
    const QString k = schluessel();
    {
        // Adding the first item makes the combo box select it, which would start Combo1_Click
        // before the grid has its columns and its array. The final index -1 makes the later choice
        // of user 2 a real change that raises the signal.
        const QSignalBlocker sperre(Combo1);
        Combo1->clear();
        for (int n = 0; n < AnzahlBenutzer; ++n) {
            Combo1->addItem(Standardname(n));
            // TextVerschluesseln serves both directions: applied to the stored Wert it gives the
            // readable name, and BenutzerSpeichern uses it to scramble the name again.
            listeneintragSetzen(
                n, kennwort::TextVerschluesseln(EinstellungAusSatzLesen(m_rs, BenutzerSchluessel(n), QString(), false), k));
        }
        Combo1->setCurrentIndex(-1);
    }
    TDBGrid1->setCaption(QStringLiteral("Benutzerrechte"));
    TDBGrid1->setAlternatingRowStyle(!m_ohneZebra);
    TDBGrid1->ClearFields();
    TDBGrid1->Columns().Add(0).setCaption(QStringLiteral("Menüfunktion / Aktion"));
    TDBGrid1->Columns().Add(1).setCaption(QStringLiteral("Erlaubnis"));
    TDBGrid1->Columns(0).setLocked(true);
    TDBGrid1->Columns(0).setWidth(5000);
    TDBGrid1->Columns(1).setWidth(1200);
    ui::ValueItems& werte = TDBGrid1->Columns(1).Values();
    werte.Clear();
    werte.Translate = true;
    werte.Add(vb::Variant(QStringLiteral("1")), QStringLiteral("Ja"));
    werte.Add(vb::Variant(QStringLiteral("0")), QStringLiteral("Nein"));
    Rechte.ReDim(1, m_anzahl, 0, 1);
    TDBGrid1->HoldFields();
    TDBGrid1->setArray(&Rechte);
    TDBGrid1->setAllowUpdate(!m_nurLesen);

    ui::FensterPosition(this, 0, false, 70, m_positionen, m_ini, m_mdiHoehe, m_mdiBreite, m_mdiLinks, m_mdiOben);
    if (m_nurLesen) {
        for (QLineEdit* f : MskText) f->setReadOnly(true);
        ui::MsgBox(QStringLiteral("Die Benutzerverwaltung ist nicht verfügbar, da keine Mandanten-Datenbank "
                                  "geöffnet ist."),
                   ui::vbOKOnly | ui::vbExclamation, Titel);
    }
    QApplication::processEvents();
}

void Benutzerverwaltung::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    // Only the first activation chooses user 2: a later one (after the
    // warning's "Ja") must not move a typed password to another user.
    if (!m_aktiviert) {
        m_aktiviert = true;
        Form_Activate();
    }
}

// Index 2 is "Benutzer 1", the first user whose rights can be changed. Form_Load must have filled
// the list before, or the index would not change and nothing would be loaded.
void Benutzerverwaltung::Form_Activate() { Combo1->setCurrentIndex(2); }

void Benutzerverwaltung::Combo1_Click() {
    const int n = Combo1->currentIndex();
    if (n < 0) return;
    // The open entries belong to the previous user and BenutzerSpeichern writes to m_benutzer, so
    // this must come before the assignment below. Reloading the same user skips it and puts the
    // stored values back.
    if (m_benutzer >= 0 && m_benutzer != n) offeneEingabenSpeichern();
    m_benutzer = n;
    // The returned password part is kept in its stored form, as the basis for the next save when
    // no new password is typed.
    m_passwortteil = RechteAnzeigen(m_rs, n, m_anzahl, m_nr, Rechte, true);
    m_passwortUnberuehrt = true;
    m_nameGeaendert = m_passwortGeaendert = false;
    MskText[0]->setText(m_passwortteil.isEmpty() ? QString() : Platzhalter);
    MskText[1]->setText(
        kennwort::TextVerschluesseln(EinstellungAusSatzLesen(m_rs, BenutzerSchluessel(n), QString(), false), schluessel()));
    TDBGrid1->ReBind();
    TDBGrid1->Columns(1).setLocked(n <= 1 || m_nurLesen);
    MButton1[1]->setEnabled(n >= 2 && !m_nurLesen);
    MButton1[2]->setEnabled(n >= 2 && !m_nurLesen);
    MskText[0]->setEnabled(n != 1);
    C1Elastic1->update();
}

bool Benutzerverwaltung::eingabenPruefen() {
    // The first failed check decides the message. An empty name passes, and the password is
    // measured only when it was typed, since the placeholder is not a password. size() counts
    // UTF-16 units, so an emoji takes two.
    const QString name = MskText[1]->text();
    QString fehler;
    if (name.size() > MaxName) {
        fehler = QStringLiteral("Der Benutzername darf höchstens 30 Zeichen lang sein.");
    } else if (const QString falsch = nichtDarstellbar(name); !falsch.isEmpty()) {
        fehler = QStringLiteral("Der Benutzername enthält Zeichen, die nicht gespeichert werden können: ") + falsch;
    } else if (!m_passwortUnberuehrt && MskText[0]->text().size() > MaxPasswort) {
        fehler = QStringLiteral("Das Passwort darf höchstens 64 Zeichen lang sein.");
    }
    if (fehler.isEmpty()) return true;
    ui::MsgBox(fehler, ui::vbOKOnly | ui::vbExclamation, Titel);
    return false;
}

bool Benutzerverwaltung::BenutzerSpeichern() {
    const int n = m_benutzer;
    if (m_nurLesen || n < 0 || !m_rs) return false;
    if (!eingabenPruefen()) {
        Combo1_Click();  // the stored values again
        return false;
    }
    const QString k = schluessel();
    // Work goes on in a copy, so m_passwortteil keeps its stored form when hashing or writing
    // fails.
    QString passwortteil = m_passwortteil;
    try {
        if (!m_passwortUnberuehrt) {
            const QString text = MskText[0]->text();
            // An empty field may give an empty part, which stands for no password. An empty result
            // for a typed text is a failed hash and must throw, or the user would be stored
            // without a password.
            passwortteil = kennwort::PasswortHashBilden(text);
            if (!text.isEmpty() && passwortteil.isEmpty()) throw vb::Fehler(7, vb::FehlerText(7));
        } else if (!passwortteil.isEmpty() && !kennwort::IstPasswortHash(passwortteil)) {
            // An old scrambled password is replaced by a hash of its text.
            const QString hash = kennwort::PasswortHashBilden(kennwort::TextVerschluesseln(passwortteil, k));
            // A failure here leaves the old form in the record, since nothing has been written
            // yet. The conversion is part of any save of such a user, even when only a right was
            // changed.
            if (hash.isEmpty()) throw vb::Fehler(7, vb::FehlerText(7));
            passwortteil = hash;
        }
        // Name, rights and password go into the row together. With three rights, "101" and a hash
        // are joined as "101;" plus the hash, which MemowertZerlegen splits again at the first
        // semicolon.
        SatzSchreiben(*m_rs, BenutzerSchluessel(n), kennwort::TextVerschluesseln(MskText[1]->text(), k),
                      Rechtetext(n, m_anzahl, Rechte) + u';' + passwortteil);
    } catch (const vb::Fehler& e) {
        ui::MsgBox(QStringLiteral("Die Angaben des Benutzers konnten nicht gespeichert werden.") + CR +
                       QStringLiteral("Nr: ") + QString::number(e.Nummer()) + CR + QStringLiteral("Beschreibung: ") +
                       e.Beschreibung(),
                   ui::vbOKOnly | ui::vbCritical, Titel);
        Combo1_Click();
        return false;
    }
    m_passwortteil = passwortteil;
    // The typed text leaves the field once it is stored. With the flag set again, the next save
    // takes over the hash instead of hashing the field.
    if (!m_passwortUnberuehrt) MskText[0]->setText(passwortteil.isEmpty() ? QString() : Platzhalter);
    m_passwortUnberuehrt = true;
    m_nameGeaendert = m_passwortGeaendert = false;
    return true;
}

void Benutzerverwaltung::offeneEingabenSpeichern() {
    if (TDBGrid1->DataChanged()) TDBGrid1->Update();
    if (m_nameGeaendert || m_passwortGeaendert) {
        // BenutzerSpeichern clears the flag, so it is copied first to know whether the list entry
        // needs the new name.
        const bool name = m_nameGeaendert;
        if (BenutzerSpeichern() && name) listeneintragSetzen(m_benutzer, MskText[1]->text());
    }
}

void Benutzerverwaltung::MskText_LostFocus(int Index) {
    if (m_nurLesen || m_benutzer < 0) return;
    if (!(Index == 1 ? m_nameGeaendert : m_passwortGeaendert)) return;
    if (!BenutzerSpeichern()) return;
    if (Index == 1) listeneintragSetzen(m_benutzer, MskText[1]->text());
}

void Benutzerverwaltung::TDBGrid1_AfterUpdate() { BenutzerSpeichern(); }

void Benutzerverwaltung::TDBGrid1_LostFocus() {
    if (TDBGrid1->DataChanged()) TDBGrid1->Update();
}

bool Benutzerverwaltung::AdministratorwarnungBestaetigt() {
    const QString text = QStringLiteral("Achtung! Es ist kein Passwort für den Administrator vorhanden.") + CR +
                         QStringLiteral("Dadurch ist eine Anmeldung mit vollen Administrator-Rechten") + CR +
                         QStringLiteral("möglich, ohne dass ein Passwort benötigt wird.") + CR + CR +
                         QStringLiteral("Möchten Sie jetzt ein Administrator-Passwort eingeben?");
    // "Nein" is the default button, so Enter alone does not lead to the password field. The result
    // true tells the caller that the dialog has to stay open.
    if (ui::MsgBox(text, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Titel) != ui::vbYes) return false;
    Combo1->setCurrentIndex(0);
    MskText[0]->setFocus();
    MskText[0]->selectAll();
    return true;
}

void Benutzerverwaltung::MButton1_Click(int Index) {
    if (TDBGrid1->DataChanged()) TDBGrid1->Update();
    if (Index == 1 || Index == 2) {
        if (m_benutzer < 2 || m_nurLesen) return;  // the buttons are off for these
        for (long p = Rechte.LowerBound(1); p <= Rechte.UpperBound(1); ++p)
            Rechte.SetValue(p, 1, vb::Variant(int16_t(Index == 1 ? 1 : 0)));
        BenutzerSpeichern();
        // Loading the record again shows what is really stored, also when the save failed.
        Combo1_Click();
        return;
    }
    if (Index != 0) return;
    // Open entries are stored before the check, because BenutzerPasswortLesen reads the record: an
    // administrator password typed just now then counts.
    offeneEingabenSpeichern();
    if (!m_nurLesen && BenutzerPasswortLesen(m_rs, 0).isEmpty() && AdministratorwarnungBestaetigt()) return;
    // Tells Form_Unload that saving and the warning are already done, or the question would come
    // up a second time.
    m_ausCode = true;
    accept();
}

void Benutzerverwaltung::Form_Unload(bool& cancel) {
    if (!m_ausCode) {
        // The close box, the system menu or Escape.
        offeneEingabenSpeichern();
        if (!m_nurLesen && BenutzerPasswortLesen(m_rs, 0).isEmpty() && AdministratorwarnungBestaetigt()) {
            cancel = true;
            return;
        }
    }
    // Reset so that a later close by the title bar goes through the checks again.
    m_ausCode = false;
    ui::FensterPosition(this, 1, false, 70, m_positionen, m_ini, m_mdiHoehe, m_mdiBreite, m_mdiLinks, m_mdiOben);
}

void Benutzerverwaltung::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode != ui::vbKeyF1) return;
    KeyCode = 0;
    // Without a compiled help file F1 does nothing here.
    if (m_hilfe) ui::HilfeZeigen(this, m_hilfedatei, ui::HilfeKontext, HelpContextID);
}

// Only the key case swallows an event; the others go on to the base class. Selecting the
// placeholder waits for the event loop, because a mouse press sets the cursor after the focus
// arrives and would undo the selection at once.
bool Benutzerverwaltung::eventFilter(QObject* obj, QEvent* e) {
    for (int i = 0; i < 2; ++i) {
        if (obj != MskText[size_t(i)]) continue;
        QLineEdit* feld = MskText[size_t(i)];
        if (e->type() == QEvent::FocusOut) {
            MskText_LostFocus(i);
        } else if (e->type() == QEvent::FocusIn && i == 0 && m_passwortUnberuehrt && !feld->text().isEmpty()) {
            // Typing replaces the placeholder.
            QTimer::singleShot(0, feld, [feld] { feld->selectAll(); });
        } else if (e->type() == QEvent::KeyPress) {
            // Typing stops at the limit; a longer pasted text is refused when stored.
            auto* k = static_cast<QKeyEvent*>(e);
            const int grenze = i == 0 ? MaxPasswort : MaxName;
            // Keys without printable text, such as Backspace, pass, and so does typing over a
            // selection, which replaces text instead of adding to it.
            if (!k->text().isEmpty() && k->text().at(0).isPrint() && !feld->hasSelectedText() &&
                feld->text().size() >= grenze)
                return true;
        }
    }
    return ui::Dialogfenster::eventFilter(obj, e);
}

}  // namespace ulmarit
