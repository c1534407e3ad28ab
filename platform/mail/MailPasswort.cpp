#include "platform/mail/MailPasswort.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace mail {

namespace {

const QString dienst = QStringLiteral("Taldrin E-Mail");
// A store that asks the user to unlock may take a while; one that hangs must not hold the program.
constexpr int wartezeitMs = 15000;

QMutex sperre;
std::optional<bool> vorhanden;

bool bekanntFehlend() {
    QMutexLocker l(&sperre);
    return vorhanden == false;
}

void merken(bool ja) {
    QMutexLocker l(&sperre);
    vorhanden = ja;
}

// Runs a job to its end; false when the store did not answer in time.
bool ausfuehren(QKeychain::Job* job) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);  // no copy in a settings file
    QEventLoop schleife;
    bool fertig = false;
    QObject::connect(job, &QKeychain::Job::finished, &schleife, [&] {
        fertig = true;
        schleife.quit();
    });
    QTimer::singleShot(wartezeitMs, &schleife, &QEventLoop::quit);
    job->start();
    if (!fertig) schleife.exec();
    if (!fertig) {
        // It finishes later on its own and then goes.
        QObject::disconnect(job, nullptr, &schleife, nullptr);
        job->setAutoDelete(true);
    }
    return fertig;
}

// Whether the outcome shows a store that answers.
bool antwortet(QKeychain::Error e) { return e == QKeychain::NoError || e == QKeychain::EntryNotFound; }

bool moeglich() { return QCoreApplication::instance() && !bekanntFehlend(); }

}  // namespace

QString PasswortKonto(const QString& benutzer, const QString& server) {
    return benutzer.trimmed() + u'@' + server.trimmed().toLower();
}

bool PasswortSpeichern(const QString& konto, const QString& passwort) {
    if (!moeglich()) return false;
    if (passwort.isEmpty()) {
        auto* job = new QKeychain::DeletePasswordJob(dienst);
        job->setKey(konto);
        const bool fertig = ausfuehren(job);
        const bool ok = fertig && antwortet(job->error());
        if (fertig) delete job;
        merken(ok);
        return ok;
    }
    auto* job = new QKeychain::WritePasswordJob(dienst);
    job->setKey(konto);
    job->setTextData(passwort);
    const bool fertig = ausfuehren(job);
    const bool ok = fertig && job->error() == QKeychain::NoError;
    if (fertig) {
        merken(antwortet(job->error()));
        delete job;
    } else {
        merken(false);
    }
    return ok;
}

std::optional<QString> PasswortLesen(const QString& konto) {
    if (!moeglich()) return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(dienst);
    job->setKey(konto);
    if (!ausfuehren(job)) {
        merken(false);
        return std::nullopt;
    }
    const QKeychain::Error e = job->error();
    std::optional<QString> r;
    if (e == QKeychain::NoError) r = job->textData();
    merken(antwortet(e));
    delete job;
    return r;
}

bool SchluesselbundBekanntFehlend() { return bekanntFehlend(); }

bool SchluesselbundVorhanden() {
    {
        QMutexLocker l(&sperre);
        if (vorhanden) return *vorhanden;
    }
    // Any read tells: a missing entry is an answer too.
    PasswortLesen(QStringLiteral("Verbindungsprobe"));
    QMutexLocker l(&sperre);
    return vorhanden.value_or(false);
}

}  // namespace mail
