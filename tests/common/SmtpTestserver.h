#pragma once

// A small SMTP server for tests on 127.0.0.1 and a free port: plain SMTP,
// STARTTLS or implicit TLS with a given certificate, and a few ways to
// misbehave. It records what reaches it, byte for byte.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace testmail {

struct SmtpVerhalten {
    bool starttls = false;      // offers STARTTLS
    bool implizitTls = false;   // TLS from the first byte
    QString zertifikat, schluessel;
    int authAntwort = 235;
    QSet<QString> abgelehnt;    // recipients answered with 550
    bool verstummen = false;    // stops answering after MAIL FROM
};

struct SmtpSitzung {
    QString absender;
    QStringList empfaenger;     // accepted RCPT TO
    QByteArray daten;           // DATA as sent, dot-stuffing included
    bool angemeldet = false;
    bool anmeldungVerschluesselt = false;
    bool quit = false;
};

class SmtpTestserver {
public:
    explicit SmtpTestserver(SmtpVerhalten verhalten = {});
    ~SmtpTestserver();
    int port() const { return port_; }
    // The finished sessions; waits for one still being served.
    std::vector<SmtpSitzung> sitzungen();

    // A self-signed certificate for 127.0.0.1 and localhost, made by openssl.
    static bool ZertifikatErzeugen(const QString& ordner, QString* zertifikat, QString* schluessel);
    // A port where nothing listens.
    static int FreierPort();

private:
    void Schleife();
    void Bedienen(int fd);

    SmtpVerhalten verhalten_;
    int lauscher_ = -1;
    int port_ = 0;
    std::atomic<bool> ende_{false};
    std::atomic<bool> aktiv_{false};
    std::mutex sperre_;
    std::vector<SmtpSitzung> sitzungen_;
    std::thread faden_;
};

// A server speaking STARTTLS with a certificate made in ordner; the
// certificate's path stays empty when it could not be made.
SmtpVerhalten StarttlsVerhalten(const QString& ordner);

// The body of a MIME part whose headers name the file, base64-decoded.
QByteArray AnhangAusNachricht(const QByteArray& nachricht, const QString& dateiname);
// DATA with dot-stuffing undone.
QByteArray Entstopft(const QByteArray& daten);

}  // namespace testmail
