#pragma once

// A small HTTPS server for tests on 127.0.0.1 and a free port, TLS from the
// first byte, answering each path as scripted: a body, a status, a
// redirect, a length above what it sends, a stall after the header or in
// the body, a chunked body, a large generated body. Built into the tests
// that use it (tests/common/HttpsTestserver.cpp, linked with OpenSSL).

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace testhilfen {

struct HttpsAntwort {
    int status = 200;
    QByteArray koerper;
    QByteArray weiterleitung;       // Location for a 302
    qint64 laengeAngabe = -1;        // announced Content-Length, -1: the true one
    bool chunked = false;
    bool stillNachKopf = false;      // header, then silence
    qint64 stillNach = -1;           // that many body bytes, then silence
    qint64 trennenNach = -1;         // that many body bytes, then the connection reset
    qint64 erzeugt = 0;              // a generated body of that many bytes (Muster)
    bool http10 = false;
};

class HttpsTestserver {
public:
    HttpsTestserver(const QString& zertifikat, const QString& schluessel);
    ~HttpsTestserver();
    int port() const { return port_; }
    // "https://127.0.0.1:port" & pfad
    QString Adresse(const QString& pfad) const;
    void Setzen(const QString& pfad, HttpsAntwort antwort);
    // The paths asked for, in order.
    QStringList Anfragen();

    // The byte at position i of a generated body.
    static char Muster(qint64 i) { return char('a' + (i * 7 + i / 1024) % 26); }

private:
    void Schleife();
    void Bedienen(int fd);

    QString zertifikat_, schluessel_;
    void* ctx_ = nullptr;
    int lauscher_ = -1;
    int port_ = 0;
    std::atomic<bool> ende_{false};
    std::mutex sperre_;
    QMap<QString, HttpsAntwort> antworten_;
    QStringList anfragen_;
    std::vector<std::thread> verbindungen_;
    std::thread faden_;
};

}  // namespace testhilfen
