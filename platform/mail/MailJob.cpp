/*
 * Keeps the open mail jobs, the mail settings and the passwords known in this run, and hands
 * finished mails to xdg-email. A job is a number that leads to a message in a map: it is opened,
 * filled key by key, copied out for sending and closed. Settings live in the INI file, while
 * passwords go through the run's map first and the secret store second. One mutex guards the jobs
 * and the passwords, as a transfer may run on another thread.
 */
#include "platform/mail/Mail.h"
#include "platform/mail/MailMime.h"
#include "platform/mail/MailPasswort.h"

#include "platform/ini/Profildatei.h"
#include "platform/process/Programmstart.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QStandardPaths>

namespace mail {

namespace {

// Guards jobs, naechsterJob and laufzeitPasswoerter. It is not recursive: a function that holds it
// must not call another one here that locks it too.
QMutex sperre;
QMap<int, MailNachricht> jobs;
int naechsterJob = 1;
QString iniDatei;
// Passwords known in this run, by account; the secret store keeps them beyond it.
QMap<QString, QString> laufzeitPasswoerter;

const QString abschnitt = QStringLiteral("Mail");

}  // namespace

// Numbers start at 1 and count up, so a closed job's number does not come back and a stale one is
// recognised as unknown.
int MailJobOeffnen(int) {
    QMutexLocker l(&sperre);
    const int job = naechsterJob++;
    jobs.insert(job, {});
    return job;
}

// Stores one text of the mail. Keys compare without regard to case; a repeated key replaces its
// text, except for the attachment key, which adds a file each time. Nothing is validated here, and
// an unknown key gives MailUnzulaessigeAngabe.
int MailOptionSetzen(int job, const QString& schluessel, const QString& wert) {
    QMutexLocker l(&sperre);
    auto it = jobs.find(job);
    if (it == jobs.end()) return MailKeinJob;
    const QString k = schluessel.toLower();
    if (k == QLatin1String("export.mail.to")) it->An = wert;
    else if (k == QLatin1String("export.mail.cc")) it->Kopie = wert;
    else if (k == QLatin1String("export.mail.bcc")) it->Blindkopie = wert;
    else if (k == QLatin1String("export.mail.subject")) it->Betreff = wert;
    else if (k == QLatin1String("export.mail.body")) it->Text = wert;
    else if (k == QString::fromLatin1(MailAnhangSchluessel).toLower()) {
        if (!wert.isEmpty()) it->Anhaenge << wert;
    } else {
        return MailUnzulaessigeAngabe;
    }
    return 0;
}

bool JobVorhanden(int job) {
    QMutexLocker l(&sperre);
    return jobs.contains(job);
}

// Returns a copy, so the caller works without the lock. An unknown job gives an empty message,
// which looks like a new job's; MailSenden therefore asks JobVorhanden first.
MailNachricht MailJobNachricht(int job) {
    QMutexLocker l(&sperre);
    return jobs.value(job);
}

// Closing a job twice is harmless: the second call finds nothing and returns MailKeinJob.
int MailJobSchliessen(int job) {
    QMutexLocker l(&sperre);
    return jobs.remove(job) ? 0 : MailKeinJob;
}

// The path set by MailIniDateiSetzen wins; setting an empty one brings back the default in the
// user's configuration folder.
QString MailIniDatei() {
    if (!iniDatei.isEmpty()) return iniDatei;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("Mail.ini"));
}

void MailIniDateiSetzen(const QString& datei) { iniDatei = datei; }

MailEinstellungen MailEinstellungenLesen(bool mitPasswort) {
    const QString d = MailIniDatei();
    MailEinstellungen e;
    e.Server = ini::ProfilLesen(d, abschnitt, QStringLiteral("Server"), {});
    // A value that is no number reads as 0 (STARTTLS), and numbers outside the enum are clamped:
    // -4 becomes 0, 9 becomes 2. The cast thus yields a named value.
    e.Sicherheit = MailSicherheit(std::clamp(ini::ProfilLesen(d, abschnitt, QStringLiteral("Sicherheit"), QStringLiteral("0")).toInt(), 0, 2));
    // Sicherheit has to be read before the port, because the default port follows from it: 465 for
    // TLS, 25 for none, 587 for STARTTLS. The default also replaces an unusable entry such as
    // "abc" (read as 0) or 70000.
    const int vorgabePort = e.Sicherheit == MailSicherheit::Tls ? 465 : e.Sicherheit == MailSicherheit::Keine ? 25 : 587;
    e.Port = ini::ProfilLesen(d, abschnitt, QStringLiteral("Port"), QString::number(vorgabePort)).toInt();
    if (e.Port <= 0 || e.Port > 65535) e.Port = vorgabePort;
    e.AbsenderName = ini::ProfilLesen(d, abschnitt, QStringLiteral("AbsenderName"), {});
    e.AbsenderAdresse = ini::ProfilLesen(d, abschnitt, QStringLiteral("AbsenderAdresse"), {});
    e.Benutzer = ini::ProfilLesen(d, abschnitt, QStringLiteral("Benutzer"), {});
    e.DesktopProgramm = ini::ProfilLesen(d, abschnitt, QStringLiteral("DesktopProgramm"), QStringLiteral("0")) == QLatin1String("1");
    if (mitPasswort) e.Passwort = MailPasswortLesen(e.Benutzer, e.Server).value_or(QString());
    return e;
}

std::optional<QString> MailPasswortAusDemLauf(const QString& benutzer, const QString& server) {
    QMutexLocker l(&sperre);
    const auto it = laufzeitPasswoerter.constFind(PasswortKonto(benutzer, server));
    if (it != laufzeitPasswoerter.constEnd()) return *it;
    return std::nullopt;
}

// Looks in this run's passwords first and asks the store only on a miss. A hit is remembered, so
// the store is asked once per account; a miss is not, so the next call asks again.
std::optional<QString> MailPasswortLesen(const QString& benutzer, const QString& server) {
    if (const auto p = MailPasswortAusDemLauf(benutzer, server)) return p;
    if (benutzer.isEmpty()) return std::nullopt;  // no login, no password
    const QString konto = PasswortKonto(benutzer, server);
    // Called without the lock, since the store may wait for its unlock prompt and other threads
    // must still reach the jobs meanwhile.
    const auto p = PasswortLesen(konto);
    if (p) {
        QMutexLocker l(&sperre);
        laufzeitPasswoerter.insert(konto, *p);
    }
    return p;
}

// Writes the keys one after the other and stops at the first failure; keys written before it stay.
// The result speaks for the INI file alone: the password is kept even when a key failed, and the
// store's answer does not enter the result.
bool MailEinstellungenSchreiben(const MailEinstellungen& e, bool mitPasswort) {
    const QString d = MailIniDatei();
    QDir().mkpath(QFileInfo(d).absolutePath());
    bool ok = ini::ProfilSchreiben(d, abschnitt, QStringLiteral("Server"), e.Server.trimmed());
    ok = ok && ini::ProfilSchreiben(d, abschnitt, QStringLiteral("Port"), QString::number(e.Port));
    ok = ok && ini::ProfilSchreiben(d, abschnitt, QStringLiteral("Sicherheit"), QString::number(int(e.Sicherheit)));
    ok = ok && ini::ProfilSchreiben(d, abschnitt, QStringLiteral("AbsenderName"), e.AbsenderName);
    ok = ok && ini::ProfilSchreiben(d, abschnitt, QStringLiteral("AbsenderAdresse"), e.AbsenderAdresse.trimmed());
    ok = ok && ini::ProfilSchreiben(d, abschnitt, QStringLiteral("Benutzer"), e.Benutzer);
    ok = ok && ini::ProfilSchreiben(d, abschnitt, QStringLiteral("DesktopProgramm"), e.DesktopProgramm ? QStringLiteral("1") : QStringLiteral("0"));
    if (!mitPasswort) return ok;
    const QString konto = PasswortKonto(e.Benutzer, e.Server);
    {
        QMutexLocker l(&sperre);
        laufzeitPasswoerter.insert(konto, e.Passwort);
    }
    // Only a login needs it; without a store it stays for this run only, as the dialog says.
    if (!e.Benutzer.isEmpty()) PasswortSpeichern(konto, e.Passwort);
    return ok;
}

bool MailPasswortDauerhaft() { return SchluesselbundVorhanden(); }

bool MailPasswortBekanntFluechtig() { return SchluesselbundBekanntFehlend(); }

// Checks the mail, turns it into xdg-email arguments and starts the program. MailOk means that the
// program was started; whether the user then sends the mail is not known here. Display names are
// dropped, only the bare addresses are passed on.
MailErgebnis DesktopMailSenden(const MailNachricht& n) {
    QString fehler;
    QList<MailAdresse> an, kopie, blind;
    if (!AdressenZerlegen(n.An, &an, &fehler) || !AdressenZerlegen(n.Kopie, &kopie, &fehler) ||
        !AdressenZerlegen(n.Blindkopie, &blind, &fehler))
        return {MailUnzulaessigeAngabe, fehler};
    // Without any recipient the mail program asks for one.
    if (HatZeilenumbruch(n.Betreff)) return {MailUnzulaessigeAngabe, QStringLiteral("Der Betreff enthält einen Zeilenumbruch.")};
    QStringList argumente{QStringLiteral("--utf8")};
    for (const MailAdresse& a : kopie) argumente << QStringLiteral("--cc") << a.Adresse;
    for (const MailAdresse& a : blind) argumente << QStringLiteral("--bcc") << a.Adresse;
    if (!n.Betreff.isEmpty()) argumente << QStringLiteral("--subject") << n.Betreff;
    // xdg-email encodes each line end as CR LF itself; a CR of ours would come twice.
    QString text = n.Text;
    // CR LF has to go first: "a\r\nb\rc" becomes "a\nb\nc", whereas replacing the single CR first
    // would turn each CR LF into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (!text.isEmpty()) argumente << QStringLiteral("--body") << text;
    for (const QString& pfad : n.Anhaenge) argumente << QStringLiteral("--attach") << pfad;
    // addresses last, after "--" style end of options is not known to xdg-email: refuse a leading "-"
    for (const MailAdresse& a : an) {
        // Only the To addresses stand alone on the command line, where a leading "-" would read as
        // an option; those for Cc and Bcc follow their own option.
        if (a.Adresse.startsWith(u'-')) return {MailUnzulaessigeAngabe, QStringLiteral("Die Adresse \"%1\" ist ungültig.").arg(a.Adresse)};
        argumente << a.Adresse;
    }
    if (!prozess::ProgrammStarten(QStringLiteral("xdg-email"), argumente))
        return {MailDesktopFehler, QStringLiteral("Das E-Mail-Programm des Desktops kann nicht gestartet werden "
                                                  "(xdg-email fehlt).")};
    return {MailOk, QStringLiteral("Die E-Mail wurde an das E-Mail-Programm des Desktops übergeben.")};
}

}  // namespace mail
