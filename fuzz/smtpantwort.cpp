// A mail server's answers come from outside: the greeting, multi-line EHLO
// lists, the STARTTLS step and each recipient's answer, read by libcurl and
// then by our own record of the dialogue. The bytes are the server's whole
// side of one dialogue over a real connection on 127.0.0.1 (zero bytes part
// the answers to the client's steps); the first byte chooses plain sending,
// STARTTLS with a login, or the connection test.
// Whatever comes back: a known result with a text, success only once the
// whole mail went out, never without the encryption asked for, and the
// password neither on the wire unencrypted nor in the text.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

#include "platform/mail/Mail.h"

namespace {

const QByteArray kPasswort = "Geheim-Wort-42";

int lauscher(uint16_t* port) {
    static int fd = -1;
    static uint16_t offen = 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            std::abort();
        offen = ntohs(a.sin_port);
    }
    *port = offen;
    return fd;
}

bool empfangen(int s, QByteArray* gesendet, int warten = 10000) {
    char puffer[4096];
    pollfd q{s, POLLIN, 0};
    if (::poll(&q, 1, warten) <= 0) return false;
    const ssize_t n = ::recv(s, puffer, sizeof puffer, 0);
    if (n <= 0) return false;
    gesendet->append(puffer, n);
    return true;
}

// The server's side: accept one connection and answer with the bytes, then
// read what the client sends until it closes. A zero byte splits the answers:
// the part after it goes once the client has sent again, as a server waits
// for the next command (and STARTTLS for the client's first TLS bytes), when
// the part before ends a line. A client that stays silent gets it after a
// short wait; after eight parts the rest goes at once, so that no input
// waits long.
void bedienen(int fd, const QByteArray& antwort, QByteArray* gesendet) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return;
    const int s = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0) return;
    QList<QByteArray> teile;
    qsizetype anfang = 0;
    while (teile.size() < 8) {
        const qsizetype null = antwort.indexOf('\0', anfang);
        if (null < 0) break;
        teile << antwort.mid(anfang, null - anfang);
        anfang = null + 1;
    }
    teile << antwort.mid(anfang);
    for (qsizetype i = 0; i < teile.size(); ++i) {
        if (i > 0 && teile[i - 1].endsWith('\n')) empfangen(s, gesendet, 20);
        const QByteArray& t = teile[i];
        for (qsizetype pos = 0; pos < t.size();) {
            const ssize_t n = ::send(s, t.constData() + pos, size_t(t.size() - pos), MSG_NOSIGNAL);
            if (n <= 0) break;
            pos += n;
        }
    }
    ::shutdown(s, SHUT_WR);
    while (empfangen(s, gesendet)) {
    }
    ::close(s);
}

bool bekannt(int nr) {
    using namespace mail;
    for (int n : {MailOk, MailAbgebrochen, MailUnzulaessigeAngabe, MailEinstellungFehlt, MailUnsicher,
                  MailVerbindungFehler, MailAnmeldungFehler, MailZertifikatFehler, MailServerFehler, MailTeilweise,
                  MailZeitUeberschritten})
        if (nr == n) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const bool eingerichtet = [] {
        mail::MailTestZeitlimitSetzen(5);
        return true;
    }();
    (void)eingerichtet;
    const int art = data[0] & 3;
    const QByteArray antwort(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    uint16_t port = 0;
    const int fd = lauscher(&port);

    mail::MailEinstellungen e;
    e.Server = QStringLiteral("127.0.0.1");
    e.Port = port;
    e.AbsenderName = QStringLiteral("Buchhaltung");
    e.AbsenderAdresse = QStringLiteral("buchhaltung@example.org");
    const bool verschluesselt = art == 1 || art == 3;
    if (verschluesselt) {
        e.Sicherheit = mail::MailSicherheit::StartTls;
        e.Benutzer = QStringLiteral("kasse");
        e.Passwort = QString::fromLatin1(kPasswort);
    } else {
        e.Sicherheit = mail::MailSicherheit::Keine;
    }
    mail::MailNachricht n;
    n.An = QStringLiteral("a@example.org; b@example.org");
    n.Kopie = QStringLiteral("c@example.org");
    n.Betreff = QStringLiteral("Rechnung 4711");
    n.Text = QStringLiteral("Guten Tag,\nanbei die Rechnung.\n.\nEnde");

    QByteArray gesendet;
    std::thread server(bedienen, fd, antwort, &gesendet);
    const bool senden = art < 2;
    const mail::MailErgebnis r = senden ? mail::SmtpSenden(e, n) : mail::SmtpVerbindungTesten(e);
    server.join();

    if (r.Beschreibung.isEmpty() || !bekannt(r.Nummer)) std::abort();
    // no login leaves unencrypted, in any of its forms
    for (const QByteArray& geheim :
         {kPasswort, kPasswort.toBase64(), QByteArray("\0kasse\0", 7).append(kPasswort).toBase64()})
        if (gesendet.contains(geheim) || r.Beschreibung.contains(QString::fromLatin1(geheim))) std::abort();
    // without a real TLS peer nothing can pass STARTTLS
    if (verschluesselt && r.ok()) std::abort();
    if (senden && (r.ok() || r.Nummer == mail::MailTeilweise)) {
        // reported as sent: the mail went out whole, to its end mark
        const qsizetype daten = gesendet.indexOf("\r\nDATA\r\n");
        if (daten < 0 || gesendet.indexOf("\r\n.\r\n", daten) < 0 || !gesendet.contains("Rechnung 4711")) std::abort();
    }
    return 0;
}
