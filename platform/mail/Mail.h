#pragma once

#include <optional>

// The mail service: jobs that collect the texts of one mail and send it over
// SMTP (libcurl) or hand it to the desktop's mail program. Every send returns
// its outcome with a German detail that holds the server's answer, so the
// caller can report a failure instead of taking it for a send.
//
// Old name            → our name
// LsMailJobOpen       → MailJobOeffnen
// LsMailSetOptionStringA → MailOptionSetzen
// LsMailSendFile      → MailSenden
// LsMailJobClose      → MailJobSchliessen
// LsMailConfigurationDialogA → MailEinstellungenDialog

#include <QString>
#include <QStringList>

class QWidget;

namespace mail {

enum MailErgebnisNr : int {
    MailOk = 0,
    MailAbgebrochen = 1,            // the user cancelled: nothing sent, no failure
    MailKeinJob = -1,
    MailKeinEmpfaenger = -2,
    MailUnzulaessigeAngabe = -3,    // a line break in an address or a name
    MailEinstellungFehlt = -4,
    MailUnsicher = -5,              // plain SMTP to another machine, login without TLS
    MailAnhangFehlt = -6,
    MailVerbindungFehler = -7,
    MailAnmeldungFehler = -8,
    MailZertifikatFehler = -9,
    MailServerFehler = -10,
    MailTeilweise = -11,            // some recipients refused, the others got the mail
    MailZeitUeberschritten = -12,
    MailDesktopFehler = -13,
};

struct MailErgebnis {
    int Nummer = MailOk;
    QString Beschreibung;
    // Of a mail that went out: to whom (as typed, the compose dialog's
    // changes included), and whether the desktop's mail program took it.
    QString An, Blindkopie;
    bool AnDesktop = false;
    bool ok() const { return Nummer == MailOk; }
};

enum class MailSicherheit { StartTls = 0, Tls = 1, Keine = 2 };

struct MailEinstellungen {
    QString Server;
    int Port = 587;
    MailSicherheit Sicherheit = MailSicherheit::StartTls;
    QString AbsenderName;
    QString AbsenderAdresse;
    QString Benutzer;
    QString Passwort;               // in the secret store, never in the INI file
    bool DesktopProgramm = false;   // hand over to xdg-email instead of SMTP
};

struct MailNachricht {
    QString An, Kopie, Blindkopie;  // lists separated by ";" or ","
    QString Betreff, Text;
    QStringList Anhaenge;
};

// Our own key next to the "Export.Mail.*" keys: each call adds one file.
inline constexpr const char* MailAnhangSchluessel = "Export.Mail.Attachment";

// A job number above 0 is usable.
int MailJobOeffnen(int reserviert = 0);
// 0 on success, negative for an unknown job or key.
int MailOptionSetzen(int job, const QString& schluessel, const QString& wert);
// With a parent the compose dialog comes first; without one the mail is sent
// at once. Returns when the mail is sent, refused or cancelled.
MailErgebnis MailSenden(int job, QWidget* eltern);
int MailJobSchliessen(int job);
// The settings dialog; true when the user saved.
bool MailEinstellungenDialog(QWidget* eltern, const QString& anwendung = QStringLiteral("Taldrin"), int flags = 0,
                             int sprache = 0);

// The job's collected texts (for the compose dialog and callers).
MailNachricht MailJobNachricht(int job);

// Settings: an INI section of their own; the password in the desktop's
// secret store, or for this run only where no store answers.
QString MailIniDatei();
void MailIniDateiSetzen(const QString& datei);
// Without the password the secret store is not asked: a store that waits for
// its unlock prompt must not hold a window that only shows the settings.
MailEinstellungen MailEinstellungenLesen(bool mitPasswort = true);
// mitPasswort false leaves the stored password as it is.
bool MailEinstellungenSchreiben(const MailEinstellungen& e, bool mitPasswort = true);
// Whether a secret store holds the password beyond this program run.
bool MailPasswortDauerhaft();
// Whether an earlier attempt found no store; asks none.
bool MailPasswortBekanntFluechtig();
// The password this run already knows for an account; asks no store.
std::optional<QString> MailPasswortAusDemLauf(const QString& benutzer, const QString& server);
// The password of this run or of the store for an account (asks the store).
std::optional<QString> MailPasswortLesen(const QString& benutzer, const QString& server);

// The transfer itself, on the calling thread; abbruch may be null.
MailErgebnis SmtpSenden(const MailEinstellungen& e, const MailNachricht& n, const volatile bool* abbruch = nullptr);
// Connects, logs in and quits without sending.
MailErgebnis SmtpVerbindungTesten(const MailEinstellungen& e);
// The mail-out of a finished export: the file goes as attachment, through the
// compose dialog when mitDialog is set and a parent is given. The file stays
// in place whatever the outcome.
MailErgebnis ExportMailSenden(const QString& datei, const QString& an, const QString& blindkopie, const QString& betreff,
                              const QString& text, bool mitDialog, QWidget* eltern);
// Hands the mail to the desktop's mail program through xdg-email.
MailErgebnis DesktopMailSenden(const MailNachricht& n);

// Tests only: a CA file trusted beside the system's store, and shorter waits.
void MailTestZertifikatSetzen(const QString& caDatei);
void MailTestZeitlimitSetzen(int sekunden);

}  // namespace mail
