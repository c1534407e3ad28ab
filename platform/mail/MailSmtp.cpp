/*
 * Sends a mail over SMTP with libcurl, or only tests whether the server accepts the settings. Both
 * entry points create a curl handle, let Vorbereiten check the settings and set the common
 * options, then run the transfer blocking. During it the callbacks work on one Uebertragung: Lesen
 * feeds the message out, Mitschrift collects the server's lines and refused recipients,
 * Fortschritt passes on a wish to abort. Afterwards CurlErgebnis turns a curl error into a result
 * code and a German text. The test certificate and time limit are shared by all transfers and read
 * when a handle is prepared.
 */
#include "platform/mail/Mail.h"
#include "platform/mail/MailMime.h"

#include <curl/curl.h>

#include <QFile>

#include <arpa/inet.h>
#include <mutex>

namespace mail {

namespace {

// Empty means that libcurl uses its default certificate store.
QString testCa;
// Seconds; used for connecting, for a server reply and for a stalled transfer, not for the whole
// transfer.
int zeitlimit = 30;

// State of one transfer, reached by the callbacks through a bare pointer. It must outlive the curl
// handle, so both entry points keep it on their stack until after the cleanup.
struct Uebertragung {
    QByteArray daten;
    // Bytes of daten already handed to curl, from 0 to daten.size().
    qsizetype pos = 0;
    QStringList antworten;  // the server's lines, never what we sent (login)
    // Recipient of the last RCPT TO still waiting for its reply; empty when none is open.
    QString offenerEmpfaenger;
    // Each entry is the recipient, a colon and the server's reply line.
    QStringList abgelehnt;
    // Owned by the caller and polled during the transfer; null means it cannot be aborted.
    const volatile bool* abbruch = nullptr;
};

// Hands curl the next piece of the message. With 100000 bytes and a 65536 byte buffer the calls
// return 65536, 34464 and then 0, which curl takes as the end of the mail.
size_t Lesen(char* puffer, size_t groesse, size_t anzahl, void* nutzer) {
    auto* u = static_cast<Uebertragung*>(nutzer);
    const size_t n = std::min<size_t>(groesse * anzahl, size_t(u->daten.size() - u->pos));
    memcpy(puffer, u->daten.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

// Pairs each RCPT TO with the reply line that follows it, since curl's return code does not name
// the refused recipients. "RCPT TO:<a@b>" followed by "550 unknown" adds "<a@b>: 550 unknown" to
// abgelehnt.
int Mitschrift(CURL*, curl_infotype art, char* daten, size_t groesse, void* nutzer) {
    auto* u = static_cast<Uebertragung*>(nutzer);
    if (art == CURLINFO_HEADER_IN) {
        // The data has no terminating zero, so the length must go along.
        const QString zeile = QString::fromUtf8(daten, qsizetype(groesse)).trimmed();
        u->antworten << zeile;
        if (!u->offenerEmpfaenger.isEmpty()) {
            if (zeile.startsWith(u'4') || zeile.startsWith(u'5')) u->abgelehnt << u->offenerEmpfaenger + QStringLiteral(": ") + zeile;
            // Cleared after the first reply, good or bad, so that a later 4xx or 5xx, say to DATA,
            // is not blamed on this recipient.
            u->offenerEmpfaenger.clear();
        }
    } else if (art == CURLINFO_HEADER_OUT && groesse > 8 && qstrnicmp(daten, "RCPT TO:", 8) == 0) {
        // only the recipient is kept of what we send: the login must not reach any record
        u->offenerEmpfaenger = QString::fromUtf8(daten + 8, qsizetype(groesse - 8)).trimmed();
    }
    // libcurl expects 0 from a debug callback.
    return 0;
}

// A value other than 0 makes curl stop with CURLE_ABORTED_BY_CALLBACK, which CurlErgebnis reports
// as MailAbgebrochen.
int Fortschritt(void* nutzer, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* u = static_cast<Uebertragung*>(nutzer);
    return u->abbruch && *u->abbruch ? 1 : 0;
}

bool AufDiesemRechner(const QString& server) {
    if (server.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    unsigned char a[16];
    const QByteArray s = server.toLatin1();
    if (inet_pton(AF_INET, s.constData(), a) == 1) return a[0] == 127;
    return server == QLatin1String("::1");
}

// The global setup must come before the first handle and must not run twice at once, so both entry
// points call this first.
void CurlEinmal() {
    static std::once_flag einmal;
    std::call_once(einmal, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Skips lines that were empty after trimming; returns an empty string when the server never
// answered.
QString LetzteAntwort(const Uebertragung& u) {
    for (qsizetype i = u.antworten.size() - 1; i >= 0; --i)
        if (!u.antworten[i].isEmpty()) return u.antworten[i];
    return {};
}

MailErgebnis Fehler(int nr, const QString& text) { return {nr, text}; }

// Common setup; ziel is the URL. False with ergebnis set when not allowed.
bool Vorbereiten(CURL* c, const MailEinstellungen& e, Uebertragung* u, MailErgebnis* ergebnis) {
    if (e.Server.trimmed().isEmpty()) {
        *ergebnis = Fehler(MailEinstellungFehlt, QStringLiteral("Es ist kein Mail-Server eingestellt."));
        return false;
    }
    // The name goes into the URL, where "/" would start a path and "@" would turn the part before
    // it into a user name.
    if (HatZeilenumbruch(e.Server) || e.Server.contains(u'/') || e.Server.contains(u'@')) {
        *ergebnis = Fehler(MailUnzulaessigeAngabe, QStringLiteral("Der Name des Mail-Servers ist ungültig."));
        return false;
    }
    // Plain SMTP is allowed only to this machine, and even there without a login, so that neither
    // mail nor password crosses the network unencrypted.
    if (e.Sicherheit == MailSicherheit::Keine) {
        if (!AufDiesemRechner(e.Server)) {
            *ergebnis = Fehler(MailUnsicher, QStringLiteral("Ohne Verschlüsselung wird nur an einen Mail-Server auf diesem "
                                                            "Rechner gesendet. Bitte STARTTLS oder TLS einstellen."));
            return false;
        }
        if (!e.Benutzer.isEmpty()) {
            *ergebnis = Fehler(MailUnsicher, QStringLiteral("Eine Anmeldung ist nur über eine verschlüsselte Verbindung "
                                                            "möglich. Bitte STARTTLS oder TLS einstellen."));
            return false;
        }
    }
    QString host = e.Server.trimmed();
    if (host.contains(u':')) host = u'[' + host + u']';
    // smtps encrypts from the first byte; STARTTLS begins as plain smtp and switches over.
    const QString schema = e.Sicherheit == MailSicherheit::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp");
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(schema, host).arg(e.Port).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of going
    // on in plain text.
    if (e.Sicherheit == MailSicherheit::StartTls) curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // the certificate is always checked
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 also demands that the certificate was issued for this host name.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!testCa.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, testCa.toUtf8().constData());
    if (!e.Benutzer.isEmpty()) {
        // curl copies string options, so these temporaries may go at the end of the line.
        curl_easy_setopt(c, CURLOPT_USERNAME, e.Benutzer.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, e.Passwort.toUtf8().constData());
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(zeitlimit));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(zeitlimit));
    // Less than one byte per second for zeitlimit seconds counts as stalled; a large mail on a
    // slow line may take longer than that as long as it moves.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(zeitlimit));
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Mitschrift);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, u);
    // Without this curl never calls Mitschrift, and replies and refused recipients would be lost.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Fortschritt);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, u);
    // Progress is off by default; Fortschritt is called only with this set to 0.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    return true;
}

// One German sentence for each common cause, what to check, and the
// server's answer or the transfer library's text as a detail line only.
MailErgebnis CurlErgebnis(CURLcode rc, const Uebertragung& u, const char* fehlerpuffer) {
    const QString antwort = LetzteAntwort(u);
    // curl does not fill the buffer for every error; the general text for the code stands in then.
    const QString detail = fehlerpuffer[0] ? QString::fromUtf8(fehlerpuffer) : QString::fromUtf8(curl_easy_strerror(rc));
    // Builds the text from a fixed first line, the cause, an optional hint and one detail. If the
    // server's answer is wanted but there is none, curl's text takes its place.
    auto meldung = [&](const QString& satz, const QString& pruefen, bool mitAntwort) {
        QString t = QStringLiteral("Die E-Mail konnte nicht gesendet werden.\n") + satz;
        if (!pruefen.isEmpty()) t += u'\n' + pruefen;
        if (mitAntwort && !antwort.isEmpty()) t += QStringLiteral("\n\nAntwort des Servers: ") + antwort;
        else t += QStringLiteral("\n\nEinzelheiten: ") + detail;
        return t;
    };
    const QString einstellungen = QStringLiteral("Bitte prüfen Sie die E-Mail-Einstellungen (Optionen → Allgemeines → "
                                                 "Drucken → EMail-Einstellungen).");
    switch (rc) {
    case CURLE_ABORTED_BY_CALLBACK:
        return Fehler(MailAbgebrochen, QStringLiteral("Der Versand wurde abgebrochen."));
    case CURLE_LOGIN_DENIED:
        return Fehler(MailAnmeldungFehler,
                      meldung(QStringLiteral("Der Mail-Server hat die Anmeldung abgelehnt."),
                              QStringLiteral("Bitte prüfen Sie Benutzername und Kennwort in den E-Mail-Einstellungen."), true));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return Fehler(MailZertifikatFehler,
                      meldung(QStringLiteral("Dem Zertifikat des Mail-Servers wird nicht vertraut."),
                              QStringLiteral("Bitte prüfen Sie den Servernamen; ein eigenes Zertifikat muss der "
                                             "Rechner kennen."),
                              false));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
        return Fehler(MailZertifikatFehler,
                      meldung(QStringLiteral("Eine verschlüsselte Verbindung kam nicht zustande."),
                              QStringLiteral("Bitte prüfen Sie Port und Sicherheit in den E-Mail-Einstellungen."), false));
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
        return Fehler(MailVerbindungFehler,
                      meldung(QStringLiteral("Der Mail-Server ist nicht erreichbar."), einstellungen, false));
    case CURLE_OPERATION_TIMEDOUT:
        return Fehler(MailZeitUeberschritten, meldung(QStringLiteral("Der Mail-Server antwortet nicht mehr."), {}, true));
    default:
        // The server refused the sender's address (MAIL FROM).
        if (detail.startsWith(QLatin1String("MAIL failed"), Qt::CaseInsensitive))
            return Fehler(MailServerFehler,
                          meldung(QStringLiteral("Der Mail-Server hat den Absender abgelehnt."),
                                  QStringLiteral("Bitte prüfen Sie die Absenderadresse in den E-Mail-Einstellungen."),
                                  true));
        return Fehler(MailServerFehler, meldung(QStringLiteral("Der Mail-Server meldet einen Fehler."), {}, true));
    }
}

}  // namespace

void MailTestZertifikatSetzen(const QString& caDatei) { testCa = caDatei; }
// Zero or less restores the 30 seconds.
void MailTestZeitlimitSetzen(int sekunden) { zeitlimit = sekunden > 0 ? sekunden : 30; }

// Checks addresses, sender and attachments before a connection is opened, so those errors leave
// nothing half sent. MailTeilweise means that the mail went out but some recipients were refused.
MailErgebnis SmtpSenden(const MailEinstellungen& e, const MailNachricht& n, const volatile bool* abbruch) {
    QString fehler;
    QList<MailAdresse> an, kopie, blind;
    if (!AdressenZerlegen(n.An, &an, &fehler) || !AdressenZerlegen(n.Kopie, &kopie, &fehler) ||
        !AdressenZerlegen(n.Blindkopie, &blind, &fehler))
        return Fehler(MailUnzulaessigeAngabe, fehler);
    // A blind copy alone is enough.
    if (an.isEmpty() && kopie.isEmpty() && blind.isEmpty())
        return Fehler(MailKeinEmpfaenger, QStringLiteral("Es ist kein Empfänger angegeben."));
    QList<MailAdresse> absender;
    if (e.AbsenderAdresse.trimmed().isEmpty())
        return Fehler(MailEinstellungFehlt, QStringLiteral("Es ist kein Absender eingestellt."));
    // The address goes through the list splitter, so "a@b;c@d" yields two entries and is refused
    // by the size check.
    if (HatZeilenumbruch(e.AbsenderName) || !AdressenZerlegen(e.AbsenderAdresse, &absender, &fehler) ||
        absender.size() != 1)
        return Fehler(MailUnzulaessigeAngabe, QStringLiteral("Die Absenderadresse ist ungültig."));
    // The name from the settings replaces one written with the address.
    absender[0].Name = e.AbsenderName.trimmed();
    for (const QString& pfad : n.Anhaenge)
        if (!QFile::exists(pfad))
            return Fehler(MailAnhangFehlt, QStringLiteral("Die Anlage \"%1\" ist nicht vorhanden.").arg(pfad));

    Uebertragung u;
    u.abbruch = abbruch;
    // The blind recipients are left out here so that the headers do not show them; they join only
    // the envelope list below.
    u.daten = MimeNachricht(absender[0], an, kopie, n.Betreff, n.Text, n.Anhaenge, &fehler);
    if (u.daten.isEmpty()) return Fehler(MailUnzulaessigeAngabe, fehler);

    CurlEinmal();
    CURL* c = curl_easy_init();
    if (!c) return Fehler(MailServerFehler, QStringLiteral("Die E-Mail-Funktion kann nicht gestartet werden."));
    MailErgebnis ergebnis;
    if (!Vorbereiten(c, e, &u, &ergebnis)) {
        curl_easy_cleanup(c);
        return ergebnis;
    }
    char fehlerpuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, fehlerpuffer);
    const QByteArray von = '<' + absender[0].Adresse.toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, von.constData());
    curl_slist* empfaenger = nullptr;
    // curl_slist_append copies the string, but curl keeps only a pointer to the list, so it is
    // freed after the transfer.
    for (const auto* liste : {&an, &kopie, &blind})
        for (const MailAdresse& a : *liste) {
            empfaenger = curl_slist_append(empfaenger, ('<' + a.Adresse.toUtf8() + '>').constData());
        }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, empfaenger);
    // one refused recipient does not stop the others
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, Lesen);
    curl_easy_setopt(c, CURLOPT_READDATA, &u);
    // Tells curl the full length in advance, so it can announce the size to a server that supports
    // this.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(u.daten.size()));
    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(empfaenger);
    curl_easy_cleanup(c);
    // every recipient refused: their answers say why, not the closing "221"
    if (rc != CURLE_OK && !u.abgelehnt.isEmpty() && rc != CURLE_ABORTED_BY_CALLBACK)
        return Fehler(MailServerFehler,
                      QStringLiteral("Die E-Mail konnte nicht gesendet werden.\nDer Mail-Server hat die Empfänger "
                                     "abgelehnt.\n\nAbgelehnt: ") +
                          u.abgelehnt.join(QStringLiteral("\n")));
    // Also reached when the user aborted after some refusals: the abort is reported then, not the
    // refusals.
    if (rc != CURLE_OK) return CurlErgebnis(rc, u, fehlerpuffer);

    const QStringList& abgelehnt = u.abgelehnt;
    // The transfer succeeded, so at least one recipient was accepted.
    if (!abgelehnt.isEmpty())
        return Fehler(MailTeilweise, QStringLiteral("Die E-Mail konnte nicht an alle Empfänger gesendet werden.\n"
                                                    "Abgelehnt: ") + abgelehnt.join(QStringLiteral("\n")));
    return {MailOk, QStringLiteral("Die E-Mail wurde gesendet.\nAntwort des Servers: ") + LetzteAntwort(u)};
}

// Connects, encrypts and logs in with the same options as a real mail, but sends none. No abort
// flag is set, so only the time limits end it early.
MailErgebnis SmtpVerbindungTesten(const MailEinstellungen& e) {
    CurlEinmal();
    CURL* c = curl_easy_init();
    if (!c) return Fehler(MailServerFehler, QStringLiteral("Die E-Mail-Funktion kann nicht gestartet werden."));
    Uebertragung u;
    MailErgebnis ergebnis;
    if (!Vorbereiten(c, e, &u, &ergebnis)) {
        curl_easy_cleanup(c);
        return ergebnis;
    }
    char fehlerpuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, fehlerpuffer);
    // A command without effect, in place of the one curl would send by itself; its reply reaches
    // Mitschrift.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_cleanup(c);
    if (rc != CURLE_OK) {
        MailErgebnis f = CurlErgebnis(rc, u, fehlerpuffer);
        // Relies on the exact first line that CurlErgebnis writes; if the two texts differ, the
        // test would speak of an unsent mail.
        f.Beschreibung.replace(QStringLiteral("Die E-Mail konnte nicht gesendet werden."),
                               QStringLiteral("Die Verbindung zum Mail-Server ist fehlgeschlagen."));
        return f;
    }
    return {MailOk, QStringLiteral("Die Verbindung zum Mail-Server ist in Ordnung.\nAntwort des Servers: ") + LetzteAntwort(u)};
}

}  // namespace mail
