/*
 * Answers HTTPS requests on a loopback port with prepared replies, including ones that stall,
 * break off or state a chosen length. One thread accepts connections and gives each its own
 * thread, which reads one request, looks up its path and sends the reply. The replies, the request
 * log and the list of threads are shared under one lock, and an end flag polled in the waiting
 * loops lets the destructor stop them.
 */
#include "tests/common/HttpsTestserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace testhilfen {

namespace {

// SSL_write takes an int length, so large data goes out in pieces of at most 1 MiB; the first
// failed write ends it.
bool schreiben(SSL* ssl, const char* p, qint64 n) {
    while (n > 0) {
        const int w = SSL_write(ssl, p, int(std::min<qint64>(n, 1 << 20)));
        if (w <= 0) return false;
        p += w;
        n -= w;
    }
    return true;
}
bool schreiben(SSL* ssl, const QByteArray& b) { return schreiben(ssl, b.constData(), b.size()); }

// Silence until the client gives up or the server ends.
void schweigen(int fd, const std::atomic<bool>& ende) {
    while (!ende) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 50);
        if (r < 0) return;
        if (r > 0) {
            char b[256];
            // Peeking leaves the bytes in the socket and only tells whether the client has closed.
            // As they keep poll returning at once, the pause after it prevents a busy loop.
            if (::recv(fd, b, sizeof b, MSG_PEEK | MSG_DONTWAIT) <= 0) return;
            ::usleep(20000);
        }
    }
}

}  // namespace

HttpsTestserver::HttpsTestserver(const QString& zertifikat, const QString& schluessel)
    : zertifikat_(zertifikat), schluessel_(schluessel) {
    // a client that hangs up mid-body must not end the test program
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(ctx, zertifikat_.toUtf8().constData(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx, schluessel_.toUtf8().constData(), SSL_FILETYPE_PEM);
    ctx_ = ctx;
    lauscher_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(lauscher_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(lauscher_, 16);
    // The port was left at 0, so the system picks a free one, and it must be read back here for
    // Adresse.
    socklen_t l = sizeof a;
    ::getsockname(lauscher_, reinterpret_cast<sockaddr*>(&a), &l);
    port_ = ntohs(a.sin_port);
    // Started last, because the loop uses the listener and the TLS context at once.
    faden_ = std::thread([this] { Schleife(); });
}

HttpsTestserver::~HttpsTestserver() {
    // The order matters: the flag ends the accept loop, and only after its join can verbindungen_
    // no longer grow and be walked without the lock. Socket and context go last, as the threads
    // use them.
    ende_ = true;
    faden_.join();
    for (auto& t : verbindungen_) t.join();
    ::close(lauscher_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

QString HttpsTestserver::Adresse(const QString& pfad) const {
    return QStringLiteral("https://127.0.0.1:") + QString::number(port_) + pfad;
}

void HttpsTestserver::Setzen(const QString& pfad, HttpsAntwort antwort) {
    std::lock_guard l(sperre_);
    // A connection that has already copied its reply keeps the old one.
    antworten_[pfad] = std::move(antwort);
}

QStringList HttpsTestserver::Anfragen() {
    std::lock_guard l(sperre_);
    return anfragen_;
}

void HttpsTestserver::Schleife() {
    while (!ende_) {
        pollfd p{lauscher_, POLLIN, 0};
        // The 50 ms limit lets the loop notice ende_ even when no client comes.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(lauscher_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard l(sperre_);
        verbindungen_.emplace_back([this, fd] {
            Bedienen(fd);
            ::close(fd);
        });
    }
}

void HttpsTestserver::Bedienen(int fd) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, fd);
    auto ende = [&] {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    };
    if (SSL_accept(ssl) != 1) return ende();
    QByteArray kopf;
    // Reads up to the blank line that ends the request head; a request body is not evaluated.
    while (!kopf.contains("\r\n\r\n")) {
        char b[4096];
        const int n = SSL_read(ssl, b, sizeof b);
        if (n <= 0) return ende();
        kopf.append(b, n);
    }
    // "GET /a HTTP/1.1" splits into three parts, of which the second, "/a", is the path.
    const QList<QByteArray> teile = kopf.left(kopf.indexOf("\r\n")).split(' ');
    const QString pfad = teile.size() > 1 ? QString::fromUtf8(teile[1]) : QString();
    HttpsAntwort a;
    bool bekannt;
    {
        // The reply is copied so that slow sending happens without the lock. Unknown paths are
        // logged too, before they get the 404.
        std::lock_guard l(sperre_);
        anfragen_ << pfad;
        bekannt = antworten_.contains(pfad);
        if (bekannt) a = antworten_.value(pfad);
    }
    if (!bekannt) {
        a.status = 404;
        a.koerper = "<html><body>Nicht gefunden</body></html>";
    }
    // A generated body takes precedence over koerper, and laengeAngabe can announce a length that
    // differs from what is sent.
    const qint64 laenge = a.erzeugt > 0 ? a.erzeugt : a.koerper.size();
    QByteArray antwort = (a.http10 ? "HTTP/1.0 " : "HTTP/1.1 ") + QByteArray::number(a.status) +
                         (a.status == 200 ? " OK" : a.status == 302 ? " Found" : " Fehler") + "\r\n";
    if (!a.weiterleitung.isEmpty()) antwort += "Location: " + a.weiterleitung + "\r\n";
    if (a.chunked) antwort += "Transfer-Encoding: chunked\r\n";
    else antwort += "Content-Length: " + QByteArray::number(a.laengeAngabe >= 0 ? a.laengeAngabe : laenge) + "\r\n";
    antwort += "Connection: close\r\n\r\n";
    if (!schreiben(ssl, antwort)) return ende();
    if (a.stillNachKopf) {
        schweigen(fd, ende_);
        return ende();
    }
    if (a.chunked) {
        // Small chunks make the client reassemble the body: 12 bytes go out as 5, 5 and 2.
        for (qsizetype i = 0; i < a.koerper.size(); i += 5) {
            const QByteArray stueck = a.koerper.mid(i, 5);
            schreiben(ssl, QByteArray::number(stueck.size(), 16) + "\r\n" + stueck + "\r\n");
        }
        schreiben(ssl, QByteArray("0\r\n\r\n"));
        return ende();
    }
    // With a length of 1000, stillNach = 300 sends 300 bytes and 0 sends the head alone; stillNach
    // wins over trennenNach.
    const qint64 bis = a.stillNach >= 0     ? std::min(a.stillNach, laenge)
                       : a.trennenNach >= 0 ? std::min(a.trennenNach, laenge)
                                            : laenge;
    if (a.erzeugt > 0) {
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 pos = 0; pos < bis && !ende_; pos += block.size()) {
            const qint64 n = std::min<qint64>(block.size(), bis - pos);
            // Each byte depends only on its position in the body, not on the block it is sent in.
            for (qint64 i = 0; i < n; ++i) block[qsizetype(i)] = Muster(pos + i);
            if (!schreiben(ssl, block.constData(), n)) return ende();
        }
    } else if (!schreiben(ssl, a.koerper.constData(), bis)) {
        return ende();
    }
    if (a.stillNach >= 0) schweigen(fd, ende_);
    if (a.trennenNach >= 0) {
        // A reset throws away what the client has not read yet: give it
        // time to take the bytes sent. No TLS close: the socket's close
        // sends the reset.
        for (int i = 0; i < 20 && !ende_; ++i) ::usleep(50000);
        // Lingering with a time of 0 makes close send a reset; the close itself follows in the
        // thread started by Schleife.
        const linger sofort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &sofort, sizeof sofort);
        SSL_free(ssl);
        return;
    }
    ende();
}

}  // namespace testhilfen
