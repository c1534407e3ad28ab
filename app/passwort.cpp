/*
 * Runs one dialog in two modes, chosen before it is shown: psw prepares a prompt for a single
 * password, BenutzerAnmelden switches to the login through m_anmeldemodus. Form_Load arranges the
 * window for that mode, and Text1_Bestaetigen or Command1_Click ends it and records the outcome in
 * m_bestaetigt, m_benutzerNr and m_gewaehlterText. After the modal call returns, ok judges the
 * prompt's entry or BenutzerZuweisen installs the user; the administrator flag is set earlier, in
 * Command1_Click. The free functions at the end keep this order of calls.
 */
#include "app/passwort.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/MDIForm1.h"
#include "app/Programmversion.h"
#include "button/QXXPButton.h"
#include "core/Benutzerrechte.h"
#include "core/Mandant.h"
#include "core/Passwort.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"

namespace {

const QChar CR(13);
const QString CRLF = QStringLiteral("\r\n");

bool istEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

passwort::passwort(QWidget* parent) : ui::Dialogfenster(QStringLiteral("passwort"), parent) {
    m_entwurfTitel = QStringLiteral("Passwort-Eingabe");
    m_entwurfLabel = QStringLiteral("Bitte geben Sie das Passwort ein, um die folgenden Aktionen durchführen zu können");
    setWindowTitle(m_entwurfTitel);
    KeyPreview = true;

    Label1 = new QLabel(m_entwurfLabel, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEchoMode(QLineEdit::Password);
    Text1->setMaxLength(64);
    Command1 = new QXXPButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setCaption(QStringLiteral("Anmelden"));
    // Enter belongs to the fields; no button of the window takes it.
    Command1->setAutoDefault(false);
    Command1->setDefault(false);

    auto* zeile = new QHBoxLayout;
    zeile->addWidget(Combo1, 1);
    zeile->addWidget(Text1);
    zeile->addWidget(Command1);
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(Label1);
    aussen->addLayout(zeile);

    Text1->installEventFilter(this);
    Combo1->installEventFilter(this);
    Command1->Click = [this] { Command1_Click(); };
}

// Stored user numbers are one ahead of the shown ones: nummer 5 with the stored name "Kasse" gives
// "Benutzer 4 [Kasse]".
QString passwort::Eintragstext(int16_t nummer) {
    QString text;
    if (nummer == 0) {
        text = QStringLiteral("Administrator");
    } else if (nummer == 1) {
        text = QStringLiteral("Gast");
    } else {
        text = QStringLiteral("Benutzer ") + QString::number(nummer - 1);
    }
    const QString name = BenutzerNameLesen(nummer);
    if (!name.isEmpty()) text += QStringLiteral(" [") + name + QLatin1Char(']');
    return text;
}

void passwort::psw(const QString& titel, Pruefung pruefung) {
    m_pruefung = std::move(pruefung);
    m_anzeigetext = titel + QStringLiteral(" / Mandant-Nr: ") + QString::number(AktiverMandant().AktiveMandantNr);
}

void passwort::BenutzerAnmelden(bool anmelden) {
    (void)anmelden;
    m_anzeigetext = QStringLiteral("Benutzeranmeldung");
    m_anmeldemodus = true;
}

void passwort::Form_Load() {
    Text1->clear();
    m_bestaetigt = false;
    if (m_anmeldemodus) {
        HelpContextID = 494;
        setWindowTitle(m_anzeigetext + QStringLiteral(" / ") + Produktname());
        // Stays -1 if the login is closed without a choice, which BenutzerZuweisen reads as nobody
        // logged in.
        m_benutzerNr = -1;
        Combo1->clear();
        for (int16_t n = 2; n <= 21; ++n) {
            // Users without a password are left out. Guest and administrator are added regardless,
            // so the list is never empty and index 0 is valid; it is the guest when no user has a
            // password. The number travels as item data because rows do not match user numbers.
            if (BenutzerPasswortVorhanden(n)) Combo1->addItem(Eintragstext(n), int(n));
        }
        Combo1->addItem(Eintragstext(1), 1);
        Combo1->addItem(Eintragstext(0), 0);
        Combo1->setCurrentIndex(0);
        Label1->setText(QStringLiteral("Bitte wählen Sie einen der vorhandenen Benutzer aus.") + CRLF +
                        QStringLiteral("Durch das korrekte Passwort, falls dieses definiert ist, werden Sie als "
                                       "ordnungsgemäßer Benutzer angemeldet, ") +
                        QStringLiteral("mit einem falschen Passwort erfolgt die Anmeldung als Gast mit "
                                       "eingeschränkten Rechten."));
        Text1->setMinimumWidth(ui::TwipsZuPixelX(900));
        adjustSize();
        resize(int(width() * 1.3), height());
        Combo1->setFocus();
    } else {
        // With the button hidden, Enter in Text1 is the way to confirm the prompt.
        Command1->hide();
        Combo1->hide();
        setWindowTitle(m_entwurfTitel + QStringLiteral(" / ") + Produktname());
        HelpContextID = 870;
        Label1->setText(m_entwurfLabel + CRLF + CRLF + m_anzeigetext);
        adjustSize();
        Text1->setFocus();
    }
}

bool passwort::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Returning true keeps the key from the field and from keyPressEvent. Enter in the
        // password field confirms, while in the user list it just moves the focus on, so picking a
        // user does not yet log in.
        if (obj == Text1 && istEnter(ke)) {
            Text1_Bestaetigen();
            return true;
        }
        if (obj == Combo1 && istEnter(ke) && m_anmeldemodus) {
            ui::FokusWeiter(Combo1);
            return true;
        }
    }
    return ui::Dialogfenster::eventFilter(obj, e);
}

void passwort::keyPressEvent(QKeyEvent* e) {
    // Enter that no field took does not close the window.
    if (istEnter(e)) {
        e->accept();
        return;
    }
    ui::Dialogfenster::keyPressEvent(e);
}

void passwort::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
    }
}

void passwort::Text1_Bestaetigen() {
    if (m_anmeldemodus) {
        Command1_Click();
    } else {
        // The entry is not checked here: it stays in Text1 until ok reads it after the window has
        // closed.
        m_bestaetigt = true;
        accept();
    }
}

void passwort::Command1_Click() {
    // Ignores a call that arrives once the window is hidden, so a finished login is not run again.
    if (!isVisible()) return;
    const int16_t nummer = int16_t(Combo1->currentData().toInt());
    if (BenutzerPasswortPruefen(nummer, Text1->text())) {
        m_benutzerNr = nummer;
        m_gewaehlterText = Combo1->currentText();
    } else {
        const QString frage =
            QStringLiteral("Leider wurde nicht das richtige Passwort eingegeben!") + CR +
            QStringLiteral("Die Benutzeranmeldung kann daher nicht durchgeführt werden.") + CR + CR +
            QStringLiteral("Ohne das korrekte Passwort erfolgt die Anmeldung als Gast") + CR +
            QStringLiteral("mit eingeschränkten Zugriffsrechten.") + CR + CR +
            QStringLiteral("Möchten Sie das Passwort korrigieren?");
        // Yes leaves the window open with nothing recorded; any other answer goes on as guest.
        if (ui::MsgBox(frage, ui::vbYesNo + ui::vbQuestion) == ui::vbYes) {
            Text1->setFocus();
            return;
        }
        m_benutzerNr = 1;
        // The guest is logged in, so the guest's name goes with the rights.
        const int gast = Combo1->findData(1);
        m_gewaehlterText = gast >= 0 ? Combo1->itemText(gast) : Eintragstext(1);
    }
    // Stores the result of the comparison, so it is true just for number 0. A wrong administrator
    // password that is not corrected arrives here with number 1 and clears the flag.
    AktiverMandant().AdministratorAngemeldet = m_benutzerNr == 0;
    m_bestaetigt = true;
    accept();
}

bool passwort::ok() {
    // Typed text counts only once it was confirmed; closing the window hands an empty string to
    // the check. Without a check, an empty entry is the one that passes.
    const QString eingabe = m_bestaetigt ? Text1->text() : QString();
    const bool richtig = m_pruefung ? m_pruefung(eingabe) : eingabe.isEmpty();
    if (!richtig) {
        ui::MsgBox(QStringLiteral("Leider wurde das falsche Passwort eingegeben!") + CR + CR +
                       QStringLiteral("Die gewünschte Aktion kann nicht durchgeführt werden!"),
                   ui::vbOKOnly);
    }
    if (isVisible()) reject();
    return richtig;
}

void passwort::BenutzerZuweisen() {
    MandantZustand& m = AktiverMandant();
    Benutzer b;
    if (m_benutzerNr >= 0) {
        Rechtetabelle rechte{};
        BenutzerrechteLaden(m_benutzerNr, rechte);
        b.Name = m_gewaehlterText;
        b.Rechte = rechte;
    } else {
        m.AdministratorAngemeldet = false;
    }
    // Runs in both cases: after a login closed without a choice, b is still a default Benutzer and
    // replaces whoever was logged in before.
    m.AktuellerBenutzer = b;
    if (isVisible()) reject();
}

bool PasswortAbfragen(const QString& titel, passwort::Pruefung pruefung) {
    passwort p(Hauptfenster());
    p.psw(titel, std::move(pruefung));
    const int zeiger = ui::MousePointer();
    // The pointer is reset for the dialog and for the message box in ok, so the caller's pointer
    // comes back only after both.
    ui::MousePointerSetzen(ui::vbDefault);
    p.ZeigenModal();
    const bool richtig = p.ok();
    ui::MousePointerSetzen(zeiger);
    return richtig;
}

bool OptionsPasswortAbfragen(int16_t slot, const QString& titel) {
    if (!OptionsPasswortVorhanden(slot)) return true;
    // slot is captured by value; the check runs later, inside ok.
    return PasswortAbfragen(titel, [slot](const QString& eingabe) { return OptionsPasswortPruefen(slot, eingabe); });
}

void BenutzerAnmeldungAusfuehren() {
    passwort p(Hauptfenster());
    // Has to come before ZeigenModal, since Form_Load reads the mode to decide which fields it
    // shows.
    p.BenutzerAnmelden(true);
    p.ZeigenModal();
    p.BenutzerZuweisen();
}
