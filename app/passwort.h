#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include <QMdiSubWindow>

#include "platform/ui/Fenster.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QXXPButton;

// The password prompt and the user login. As a prompt it asks for one
// password (client password, option password) and says whether it was
// right; as the login it lets the user pick one of the defined users, checks
// that user's password and makes the chosen user the current one, or the
// guest when the password is wrong and not corrected.
//
// Passwords are stored as hashes, so the prompt is given the check of the
// expected password instead of the password itself.
//
// Prompt: psw, ZeigenModal, ok. Login: BenutzerAnmelden, ZeigenModal,
// BenutzerZuweisen. Each use is a new object.
class passwort : public ui::Dialogfenster {
    Q_OBJECT
public:
    using Pruefung = std::function<bool(const QString& eingabe)>;

    explicit passwort(QWidget* parent = nullptr);

    QLineEdit* Text1;
    QComboBox* Combo1;
    QXXPButton* Command1;
    QLabel* Label1;

    // The prompt: its title and the check of the expected password.
    void psw(const QString& titel, Pruefung pruefung);
    // Switches to the login, whatever the argument.
    void BenutzerAnmelden(bool anmelden);
    // After the prompt: true when the entry was right; else says so. A
    // prompt closed without confirming counts as an empty entry.
    bool ok();
    // After the login: the chosen user becomes AktuellerBenutzer. A login
    // closed without a choice leaves the current user without rights.
    void BenutzerZuweisen();

    bool Anmeldemodus() const { return m_anmeldemodus; }
    const QString& Anzeigetext() const { return m_anzeigetext; }
    // -1 before a choice, 0 administrator, 1 guest, 2..21 users 1 to 20.
    int16_t BenutzerNr() const { return m_benutzerNr; }

    // The entry text of a user in the list: "Administrator", "Gast" or
    // "Benutzer n", with " [name]" when a name is stored.
    static QString Eintragstext(int16_t nummer);

    void Form_KeyDown(int& KeyCode, int Shift) override;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void Command1_Click();
    void Text1_Bestaetigen();

    Pruefung m_pruefung;
    QString m_anzeigetext;
    QString m_entwurfLabel;
    QString m_entwurfTitel;
    bool m_anmeldemodus = false;
    bool m_bestaetigt = false;
    int16_t m_benutzerNr = -1;
    QString m_gewaehlterText;
};

// A prompt for one password; true when it was entered right.
bool PasswortAbfragen(const QString& titel, passwort::Pruefung pruefung);
// The client (1) or option (2) password: true when the slot has none or it
// was entered right.
bool OptionsPasswortAbfragen(int16_t slot, const QString& titel);
// The login as the main window's command and the activation run it.
void BenutzerAnmeldungAusfuehren();
