/*
 * Runs a scripted SMTP server on the loopback address and records what each client sent. The
 * constructor opens the listener and starts one thread, in which Schleife accepts connections and
 * passes them one after another to Bedienen, which carries the whole dialogue. Verbindung hides
 * from that dialogue whether bytes travel plain or through TLS. Finished sessions go into
 * sitzungen_ under sperre_, while the atomics ende_ and aktiv_ tell the thread to stop and the
 * test to wait.
 */
#include "SmtpTestserver.h"

#include "tests/common/Testzertifikat.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testmail {

namespace {

// Once ssl is set, reads and writes go through TLS, so a session can switch in the middle without
// the dialogue code changing.
struct Verbindung {
    int fd = -1;
    SSL* ssl = nullptr;
    QByteArray puffer;
    const std::atomic<bool>* ende = nullptr;

    // True only when the whole block went out. MSG_NOSIGNAL turns a write to a closed peer into an
    // error instead of a SIGPIPE that would end the test program.
    bool Schreiben(const QByteArray& b) {
        if (ssl) return SSL_write(ssl, b.constData(), int(b.size())) == int(b.size());
        return ::send(fd, b.constData(), size_t(b.size()), MSG_NOSIGNAL) == b.size();
    }
    // One line with its CRLF; empty when the peer closed or the server ends.
    QByteArray Zeile() {
        for (;;) {
            const qsizetype nl = puffer.indexOf('\n');
            if (nl >= 0) {
                // The line end stays in the result, so a blank line is "\r\n" and only an ended
                // connection gives an empty array. With "NOOP\r\nQUIT\r\n" buffered, nl is 5: six
                // bytes are returned and "QUIT\r\n" waits for the next call.
                QByteArray z = puffer.left(nl + 1);
                puffer.remove(0, nl + 1);
                return z;
            }
            // Bytes that OpenSSL has already decrypted no longer show on the socket, so poll would
            // wait for data that is already here.
            if (!ssl || SSL_pending(ssl) == 0) {
                pollfd p{fd, POLLIN, 0};
                const int r = ::poll(&p, 1, 100);
                // The 100 ms timeout exists for this check: a silent client cannot hold up the
                // destructor's join.
                if (ende->load()) return {};
                if (r == 0) continue;
                if (r < 0) return {};
            }
            char b[16384];
            const int n = ssl ? SSL_read(ssl, b, sizeof b) : int(::recv(fd, b, sizeof b, 0));
            if (n <= 0) return {};
            puffer.append(b, n);
        }
    }
};

}  // namespace

SmtpTestserver::SmtpTestserver(SmtpVerhalten verhalten) : verhalten_(std::move(verhalten)) {
    lauscher_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays 0 from the initialisation, so the system picks a free one, which getsockname
    // then reports.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(lauscher_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(lauscher_, 8);
    socklen_t l = sizeof a;
    ::getsockname(lauscher_, reinterpret_cast<sockaddr*>(&a), &l);
    port_ = ntohs(a.sin_port);
    // Started last, because the thread uses lauscher_ at once.
    faden_ = std::thread([this] { Schleife(); });
}

SmtpTestserver::~SmtpTestserver() {
    // The flag must be set before the join, and the listener closed only after it, since the
    // thread still polls it.
    ende_ = true;
    faden_.join();
    ::close(lauscher_);
}

std::vector<SmtpSitzung> SmtpTestserver::sitzungen() {
    // Waits at most 300 times 10 ms, about three seconds. Only an accepted connection counts as
    // active.
    for (int i = 0; i < 300 && aktiv_; ++i) ::usleep(10000);
    std::lock_guard l(sperre_);
    return sitzungen_;
}

int SmtpTestserver::FreierPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t l = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
    ::close(s);
    return ntohs(a.sin_port);
}

bool SmtpTestserver::ZertifikatErzeugen(const QString& ordner, QString* zertifikat, QString* schluessel) {
    return testhilfen::ZertifikatErzeugen(ordner, zertifikat, schluessel, QStringLiteral("zertifikat"));
}

SmtpVerhalten StarttlsVerhalten(const QString& ordner) {
    SmtpVerhalten v;
    v.starttls = true;
    if (!SmtpTestserver::ZertifikatErzeugen(ordner, &v.zertifikat, &v.schluessel)) v.zertifikat.clear();
    return v;
}

void SmtpTestserver::Schleife() {
    while (!ende_) {
        pollfd p{lauscher_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int fd = ::accept(lauscher_, nullptr, nullptr);
        if (fd < 0) continue;
        // as real servers do: TLS 1.3 sends its session tickets in two small
        // writes, and Nagle held the second for the client's delayed ACK (40 ms)
        const int ein = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &ein, sizeof ein);
        aktiv_ = true;
        Bedienen(fd);
        ::close(fd);
        // Cleared after Bedienen has stored the session, so whoever sees false also finds the
        // record.
        aktiv_ = false;
    }
}

void SmtpTestserver::Bedienen(int fd) {
    SSL_CTX* ctx = nullptr;
    Verbindung v;
    v.fd = fd;
    v.ende = &ende_;
    SmtpSitzung s;
    auto tlsBeginnen = [&] {
        ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(ctx, verhalten_.zertifikat.toUtf8().constData(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(ctx, verhalten_.schluessel.toUtf8().constData(), SSL_FILETYPE_PEM);
        v.ssl = SSL_new(ctx);
        SSL_set_fd(v.ssl, fd);
        return SSL_accept(v.ssl) == 1;
    };
    // Every way out of the dialogue must pass through here, or the session is missing from the
    // record; a failed handshake is recorded too.
    auto aufraeumen = [&] {
        if (v.ssl) {
            SSL_shutdown(v.ssl);
            SSL_free(v.ssl);
        }
        if (ctx) SSL_CTX_free(ctx);
        std::lock_guard l(sperre_);
        sitzungen_.push_back(s);
    };

    if (verhalten_.implizitTls && !tlsBeginnen()) return aufraeumen();
    v.Schreiben("220 127.0.0.1 ESMTP Testserver\r\n");
    for (;;) {
        QByteArray z = v.Zeile();
        if (z.isEmpty()) break;
        const QByteArray befehl = z.trimmed();
        const QByteArray gross = befehl.toUpper();
        if (gross.startsWith("EHLO")) {
            QByteArray a = "250-127.0.0.1\r\n";
            if (verhalten_.starttls && !v.ssl) a += "250-STARTTLS\r\n";
            // AUTH is advertised only under TLS but answered without it as well;
            // anmeldungVerschluesselt records which case occurred.
            if (v.ssl) a += "250-AUTH PLAIN LOGIN\r\n";
            a += "250 SIZE 104857600\r\n";
            v.Schreiben(a);
        } else if (gross.startsWith("HELO")) {
            v.Schreiben("250 127.0.0.1\r\n");
        } else if (gross == "STARTTLS" && verhalten_.starttls && !v.ssl) {
            v.Schreiben("220 2.0.0 Ready to start TLS\r\n");
            if (!tlsBeginnen()) break;
        } else if (gross.startsWith("AUTH PLAIN") || gross.startsWith("AUTH LOGIN")) {
            const bool login = gross.startsWith("AUTH LOGIN");
            if (login) {
                v.Schreiben("334 VXNlcm5hbWU6\r\n");
                if (v.Zeile().isEmpty()) break;
                v.Schreiben("334 UGFzc3dvcmQ6\r\n");
                if (v.Zeile().isEmpty()) break;
            } else if (befehl.split(' ').size() < 3) {
                v.Schreiben("334 \r\n");
                if (v.Zeile().isEmpty()) break;
            }
            s.anmeldungVerschluesselt = v.ssl != nullptr;
            if (verhalten_.authAntwort == 235) {
                s.angemeldet = true;
                v.Schreiben("235 2.7.0 Authentication successful\r\n");
            } else {
                v.Schreiben(QByteArray::number(verhalten_.authAntwort) + " 5.7.8 Authentication credentials invalid\r\n");
            }
        } else if (gross.startsWith("MAIL FROM:")) {
            if (verhalten_.verstummen) {
                // Keeps reading without a reply, so the client meets silence on an open connection
                // rather than a disconnect.
                while (!v.Zeile().isEmpty()) {
                }
                break;
            }
            // For "MAIL FROM:<a@b> SIZE=9" the '>' is at 14, so five characters from 10 give
            // "<a@b>": brackets kept, parameters dropped.
            s.absender = QString::fromUtf8(befehl.mid(10, befehl.indexOf('>') - 9).trimmed());
            v.Schreiben("250 2.1.0 Ok\r\n");
        } else if (gross.startsWith("RCPT TO:")) {
            QString e = QString::fromUtf8(befehl.mid(8).trimmed());
            // Here the brackets go, "<a@b>" becomes "a@b", so entries in abgelehnt must be bare
            // addresses.
            e = e.mid(1, e.indexOf(u'>') - 1);
            if (verhalten_.abgelehnt.contains(e)) {
                v.Schreiben("550 5.1.1 <" + e.toUtf8() + ">: Recipient address rejected: User unknown\r\n");
            } else {
                s.empfaenger << e;
                v.Schreiben("250 2.1.5 Ok\r\n");
            }
        } else if (gross == "DATA") {
            v.Schreiben("354 End data with <CR><LF>.<CR><LF>\r\n");
            for (;;) {
                QByteArray d = v.Zeile();
                if (d.isEmpty()) break;
                if (d == ".\r\n") break;
                s.daten += d;
            }
            v.Schreiben("250 2.0.0 Ok: queued as 4711\r\n");
        } else if (gross == "NOOP" || gross == "RSET") {
            v.Schreiben("250 2.0.0 Ok\r\n");
        } else if (gross == "QUIT") {
            s.quit = true;
            v.Schreiben("221 2.0.0 Bye\r\n");
            break;
        } else {
            v.Schreiben("502 5.5.2 Error: command not recognized\r\n");
        }
    }
    aufraeumen();
}

QByteArray Entstopft(const QByteArray& daten) {
    QByteArray aus;
    for (const QByteArray& z : daten.split('\n')) {
        aus += z.startsWith("..") ? z.mid(1) : z;
        aus += '\n';
    }
    // split yields one piece more than there are line feeds, and each piece got one back, so the
    // last is surplus. "..a\r\n" becomes ".a\r\n", and empty input stays empty.
    aus.chop(1);
    return aus;
}

QByteArray AnhangAusNachricht(const QByteArray& nachricht, const QString& dateiname) {
    const qsizetype kopf = nachricht.indexOf("filename=\"" + dateiname.toUtf8() + "\"");
    if (kopf < 0) return {};
    // The part's headers end at the first blank line after the file name, and its body at the line
    // break before the next "--" boundary.
    const qsizetype anfang = nachricht.indexOf("\r\n\r\n", kopf);
    const qsizetype ende = nachricht.indexOf("\r\n--", anfang);
    return QByteArray::fromBase64(nachricht.mid(anfang + 4, ende - anfang - 4));
}

}  // namespace testmail
