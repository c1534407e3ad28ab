#pragma once

// A self-signed certificate for 127.0.0.1 and localhost, made by openssl in
// the test's folder; the servers of the tests present it, and the client
// takes the certificate file as its CA.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testhilfen {

inline bool ZertifikatErzeugen(const QString& ordner, QString* zertifikat, QString* schluessel,
                               const QString& name = QStringLiteral("zertifikat")) {
    *zertifikat = ordner + u'/' + name + QStringLiteral(".pem");
    *schluessel = ordner + u'/' + name + QStringLiteral("-schluessel.pem");
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), *schluessel, QStringLiteral("-out"), *zertifikat,
             QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

}  // namespace testhilfen
