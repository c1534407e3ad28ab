/*
 * Downloads one file over https with libcurl, either into memory or through a temporary file that
 * is renamed to the target at the end. Laden does the blocking transfer: curl calls schreiben and
 * fortschritt with a shared Zustand, and afterwards Laden turns the outcome into one Ergebnis.
 * Uebertragung runs Laden on a worker thread and posts its signals back to its own thread as
 * queued calls. Both sides share a Lauf with the cancel flag and the result, and beenden has to
 * join the worker before Starten accepts another download.
 */
#include "platform/download/Download.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <curl/curl.h>

namespace download {

namespace {

// Guards testCa and the two limits below; Laden copies them under the lock, so a running transfer
// keeps the values it started with.
QMutex sperre;
QString testCa;
int verbindenLimit = 15;
int stilleLimit = 30;
// Atomic because schreiben reads it for each block without taking sperre. A negative value means
// no limit.
std::atomic<qint64> schreibgrenze{-1};

// State of one transfer, passed to both curl callbacks as their user pointer. It lives on the
// stack of Laden and only borrows what its pointers refer to. Data goes to speicher if that is
// set, otherwise to fd.
struct Zustand {
    const Auftrag* auftrag = nullptr;
    CURL* curl = nullptr;
    int fd = -1;
    QByteArray* speicher = nullptr;
    qint64 geschrieben = 0;
    // Set by schreiben before it returns 0. Curl itself would report just a general write error,
    // so the real cause has to be kept here.
    Fehlerart eigenerFehler = Fehlerart::Keine;
    QString eigenerGrund;
    const std::function<void(qint64, qint64)>* fortschritt = nullptr;
    const std::atomic<bool>* abbruch = nullptr;
};

QString groesseText(qint64 bytes) { return QString::number(bytes); }

// Curl takes any return value other than n as a failure and ends the transfer, which is how each
// error below stops the download.
size_t schreiben(char* daten, size_t, size_t n, void* benutzer) {
    auto* z = static_cast<Zustand*>(benutzer);
    long status = 0;
    curl_easy_getinfo(z->curl, CURLINFO_RESPONSE_CODE, &status);
    // Keeps the body of an error page, say of a 404, out of the target.
    if (status != 200) {
        z->eigenerFehler = Fehlerart::Status;
        return 0;
    }
    // Checked before anything is stored, and needed when the server announces no length. With a
    // limit of 1000 and 900 bytes stored, a block of 200 gives 1100 and is refused whole.
    if (z->geschrieben + qint64(n) > z->auftrag->Hoechstgroesse) {
        z->eigenerFehler = Fehlerart::ZuGross;
        return 0;
    }
    if (z->speicher) {
        z->speicher->append(daten, qsizetype(n));
    } else {
        const qint64 grenze = schreibgrenze.load();
        size_t rest = n;
        const char* p = daten;
        while (rest > 0) {
            ssize_t w;
            // The sum comes to geschrieben + n, so a block that would cross the limit is refused
            // whole: with limit 100 and 90 written, a block of 20 fails. Setting errno sends it
            // down the same path as a disk that is really full.
            if (grenze >= 0 && z->geschrieben + qint64(n - rest) + qint64(rest) > grenze) {
                errno = ENOSPC;
                w = -1;
            } else {
                w = ::write(z->fd, p, rest);
            }
            if (w < 0) {
                // A signal interrupted the call before any byte was written; p and rest are
                // unchanged, so the same piece is tried again.
                if (errno == EINTR) continue;
                if (errno == ENOSPC || errno == EDQUOT) {
                    z->eigenerFehler = Fehlerart::Datentraeger;
                    z->eigenerGrund = QStringLiteral("Der Datenträger ist voll; die Datei ") + z->auftrag->Zieldatei +
                                      QStringLiteral(" konnte nicht vollständig gespeichert werden.");
                } else {
                    z->eigenerFehler = Fehlerart::Schreiben;
                    z->eigenerGrund = QStringLiteral("Die Datei ") + z->auftrag->Zieldatei +
                                      QStringLiteral(" kann nicht geschrieben werden: ") +
                                      QString::fromLocal8Bit(std::strerror(errno));
                }
                return 0;
            }
            // write may accept less than asked: of 16384 bytes with 10000 taken, 6384 remain for
            // the next round.
            rest -= size_t(w);
            p += w;
        }
    }
    z->geschrieben += qint64(n);
    return n;
}

// Curl also calls this while no data arrives, so a cancel is noticed even when the server is
// silent. A return of 1 makes curl stop with CURLE_ABORTED_BY_CALLBACK. gesamt is 0 as long as the
// size is unknown.
int fortschritt(void* benutzer, curl_off_t gesamt, curl_off_t jetzt, curl_off_t, curl_off_t) {
    auto* z = static_cast<Zustand*>(benutzer);
    if (z->abbruch && z->abbruch->load()) return 1;
    if (z->fortschritt && *z->fortschritt && jetzt > 0) (*z->fortschritt)(qint64(jetzt), qint64(gesamt));
    return 0;
}

Ergebnis fehler(Fehlerart art, const QString& grund, long status = 0) {
    Ergebnis e;
    e.Art = art;
    e.Grund = grund;
    e.Status = status;
    return e;
}

// The common causes in German; libcurl's own English text stays out of the
// reason (a user cannot act on "Recv failure: Connection reset by peer").
// empfangen: body bytes that arrived before the failure.
Ergebnis curlFehler(CURLcode c, const QString& adresse, qint64 empfangen) {
    const QString rechner = QUrl(adresse).host();
    const QString unterbrochen =
        QStringLiteral("Die Verbindung zum Update-Server wurde während des Downloads unterbrochen; die Datei ist "
                       "unvollständig (%1 Bytes empfangen). Bitte wiederholen Sie den Download.")
            .arg(empfangen);
    switch (c) {
    case CURLE_URL_MALFORMAT:
        return fehler(Fehlerart::Adresse, QStringLiteral("Die Adresse ") + adresse + QStringLiteral(" ist fehlerhaft."));
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Laden has already checked that the starting address is https, so this code is read as a
        // redirect to another protocol.
        return fehler(Fehlerart::Weiterleitung,
                      QStringLiteral("Der Server leitet auf eine unverschlüsselte Adresse weiter; sie wird nicht verwendet."));
    case CURLE_TOO_MANY_REDIRECTS:
        return fehler(Fehlerart::Weiterleitung, QStringLiteral("Der Server leitet zu oft weiter (mehr als 5 Mal)."));
    case CURLE_COULDNT_RESOLVE_HOST:
        return fehler(Fehlerart::Verbindung,
                      QStringLiteral("Keine Verbindung zum Update-Server: Der Rechner ") + rechner +
                          QStringLiteral(" wurde nicht gefunden. Bitte prüfen Sie die Internetverbindung und die "
                                         "Update-Adresse."));
    case CURLE_COULDNT_RESOLVE_PROXY:
        return fehler(Fehlerart::Verbindung,
                      QStringLiteral("Keine Verbindung zum Update-Server: Der Proxy-Server wurde nicht gefunden."));
    case CURLE_COULDNT_CONNECT:
        return fehler(Fehlerart::Verbindung,
                      QStringLiteral("Keine Verbindung zum Update-Server: ") + rechner +
                          QStringLiteral(" lehnt die Verbindung ab oder ist nicht erreichbar."));
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        // The same curl code means two things to the user: after 5000 bytes the file is
        // incomplete, after 0 bytes the connection failed before any data came.
        if (empfangen > 0) return fehler(Fehlerart::Unvollstaendig, unterbrochen);
        return fehler(Fehlerart::Verbindung,
                      QStringLiteral("Die Verbindung zum Update-Server wurde unterbrochen, bevor Daten ankamen."));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return fehler(Fehlerart::Zertifikat,
                      QStringLiteral("Das Zertifikat des Update-Servers ist nicht vertrauenswürdig (von keiner "
                                     "bekannten Stelle ausgestellt, abgelaufen oder nicht für ") +
                          rechner + QStringLiteral("); es wurde keine Verbindung aufgebaut."));
    case CURLE_SSL_CONNECT_ERROR:
        return fehler(Fehlerart::Verschluesselung,
                      QStringLiteral("Die verschlüsselte Verbindung zum Update-Server konnte nicht aufgebaut werden."));
    case CURLE_OPERATION_TIMEDOUT:
        return fehler(Fehlerart::Zeitlimit,
                      empfangen > 0
                          ? QStringLiteral("Zeitüberschreitung: Der Update-Server sendet nicht mehr; der Download "
                                           "wurde nach %1 Bytes abgebrochen.")
                                .arg(empfangen)
                          : QStringLiteral("Zeitüberschreitung: Der Update-Server antwortet nicht."));
    case CURLE_FILESIZE_EXCEEDED:
        // The reason stays empty because Laden handles this code itself, with the size limit in
        // the text, before it would call this function.
        return fehler(Fehlerart::ZuGross, QString());
    case CURLE_PARTIAL_FILE:
        return fehler(Fehlerart::Unvollstaendig,
                      QStringLiteral("Die Verbindung wurde vorzeitig beendet; die Datei ist unvollständig."));
    case CURLE_ABORTED_BY_CALLBACK:
        return fehler(Fehlerart::Abgebrochen, QStringLiteral("Die Übertragung wurde abgebrochen."));
    default:
        return fehler(Fehlerart::Verbindung, QStringLiteral("Die Übertragung ist fehlgeschlagen (Fehler-Nr. ") +
                                                 QString::number(int(c)) + QStringLiteral(")."));
    }
}

void curlBereit() {
    // A static local is initialized once even when several threads arrive together, so
    // curl_global_init runs a single time.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ok;
}

}  // namespace

bool AdresseZulaessig(const QString& adresse) {
    // StrictMode rejects a malformed address instead of repairing it, so what is checked here is
    // what curl is given later.
    const QUrl u(adresse, QUrl::StrictMode);
    return u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty();
}

// Blocks until the transfer has ended, and calls fortschrittMelden on the calling thread. Transfer
// failures come back in the Ergebnis. abbruch may be null, which means the transfer cannot be
// cancelled.
Ergebnis Laden(const Auftrag& auftrag, const std::function<void(qint64, qint64)>& fortschrittMelden,
               const std::atomic<bool>* abbruch) {
    if (!AdresseZulaessig(auftrag.Adresse))
        return fehler(Fehlerart::Adresse, QStringLiteral("Die Adresse ") + auftrag.Adresse +
                                              QStringLiteral(" ist keine gültige https-Adresse; nur verschlüsselte "
                                                             "Adressen werden verwendet."));
    curlBereit();
    QString ca;
    int verbinden, stille;
    {
        QMutexLocker l(&sperre);
        ca = testCa;
        verbinden = verbindenLimit;
        stille = stilleLimit;
    }

    Zustand z;
    z.auftrag = &auftrag;
    z.fortschritt = &fortschrittMelden;
    z.abbruch = abbruch;
    Ergebnis e;
    QByteArray temp;
    if (auftrag.Zieldatei.isEmpty()) {
        // Received bytes go straight into e, which is returned only on success; a failed transfer
        // returns aus, without the partial data.
        z.speicher = &e.Daten;
    } else {
        const QFileInfo ziel(auftrag.Zieldatei);
        // The temporary file lies in the target's directory so that the later rename stays within
        // one file system. For setup.bin the name is .setup.bin.teil- plus six characters, which
        // mkstemp writes into temp in place.
        temp = QFile::encodeName(ziel.absolutePath() + QStringLiteral("/.") + ziel.fileName() +
                                 QStringLiteral(".teil-XXXXXX"));
        z.fd = ::mkstemp(temp.data());
        if (z.fd < 0)
            return fehler(Fehlerart::Schreiben, QStringLiteral("Die Datei ") + auftrag.Zieldatei +
                                                    QStringLiteral(" kann nicht angelegt werden: ") +
                                                    QString::fromLocal8Bit(std::strerror(errno)));
        ::fchmod(z.fd, 0644);
    }
    // Removes the partial file after a failure. For a download into memory fd is -1 and nothing
    // happens.
    auto wegraeumen = [&] {
        if (z.fd >= 0) {
            ::close(z.fd);
            z.fd = -1;
            ::unlink(temp.constData());
        }
    };

    CURL* c = curl_easy_init();
    z.curl = c;
    char puffer[CURL_ERROR_SIZE] = {0};
    const QByteArray url = auftrag.Adresse.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed, so they need the https restriction as well; otherwise a server could
    // lead the download to an unencrypted address.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the requested host name.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caPfad = ca.toUtf8();
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caPfad.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(verbinden));
    // Gives up when less than 1 byte per second arrives for stille seconds. There is no limit on
    // the total time, so a large file on a slow line can still finish.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(stille));
    // Lets curl refuse an announced size that is too large before the body is stored; schreiben
    // counts the bytes as they come.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(auftrag.Hoechstgroesse));
    // Laden runs on a worker thread, where curl must not use signals for its timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, puffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, schreiben);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &z);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, fortschritt);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &z);
    // Curl leaves the progress callback off by default, and without it neither progress nor a
    // cancel would get through.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Taldrin-Update");
    const CURLcode r = curl_easy_perform(c);
    long status = 0;
    // Has to be read before the cleanup, which frees the handle.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);

    Ergebnis aus;
    // The order of these tests matters. A cancel also shows up as a curl error, so it is asked
    // first. Errors noted by schreiben come before the curl code, which would say only that
    // writing failed. A 404 with a body is caught by eigenerFehler, one without a body ends with
    // CURLE_OK and is caught by status != 200.
    if (abbruch && abbruch->load()) {
        aus = fehler(Fehlerart::Abgebrochen, QStringLiteral("Die Übertragung wurde abgebrochen."));
    } else if (z.eigenerFehler == Fehlerart::Status || (r == CURLE_OK && status != 200)) {
        aus = fehler(Fehlerart::Status,
                     QStringLiteral("Der Update-Server meldet den Status ") + QString::number(status) + u'.');
    } else if (z.eigenerFehler != Fehlerart::Keine && z.eigenerFehler != Fehlerart::ZuGross) {
        aus = fehler(z.eigenerFehler, z.eigenerGrund);
    } else if (z.eigenerFehler == Fehlerart::ZuGross || r == CURLE_FILESIZE_EXCEEDED) {
        aus = fehler(Fehlerart::ZuGross, QStringLiteral("Die Datei ist größer als erlaubt (höchstens ") +
                                             groesseText(auftrag.Hoechstgroesse) + QStringLiteral(" Bytes)."));
    } else if (r != CURLE_OK) {
        aus = curlFehler(r, auftrag.Adresse, z.geschrieben);
    }
    if (!aus.ok()) {
        // Keeps the HTTP status for curl errors too; it is 0 if no response arrived.
        aus.Status = status;
        wegraeumen();
        return aus;
    }
    e.Status = status;
    e.Bytes = z.geschrieben;
    if (z.fd >= 0) {
        // The data is forced to disk before the rename, so that the target name does not point to
        // half-stored contents after a crash. close can also report a late write error.
        const bool gut = ::fsync(z.fd) == 0 && ::close(z.fd) == 0;
        // Saved at once, because later calls may overwrite errno.
        const int fehlerNr = errno;
        z.fd = -1;
        // rename replaces an existing target in one step; until then the old file stays as it was.
        if (!gut || ::rename(temp.constData(), QFile::encodeName(auftrag.Zieldatei).constData()) != 0) {
            const int nr = gut ? errno : fehlerNr;
            ::unlink(temp.constData());
            return fehler(nr == ENOSPC ? Fehlerart::Datentraeger : Fehlerart::Schreiben,
                          QStringLiteral("Die Datei ") + auftrag.Zieldatei +
                              QStringLiteral(" kann nicht gespeichert werden: ") +
                              QString::fromLocal8Bit(std::strerror(nr)));
        }
    }
    return e;
}

// One per run, held jointly by the object, the worker and the queued calls. A late call from a
// cancelled run therefore still sees its own flag, not that of the next run.
struct Uebertragung::Lauf {
    std::atomic<bool> abbruch{false};
    Ergebnis ergebnis;
};

Uebertragung::Uebertragung(QObject* parent) : QObject(parent) {}

// Waits for the worker, which uses this object until it ends.
Uebertragung::~Uebertragung() { Abbrechen(); }

bool Uebertragung::Starten(const Auftrag& auftrag) {
    // m_faden stays set until beenden has run, so a second start during a download is refused.
    if (m_faden) return false;
    m_ergebnis = {};
    auto lauf = std::make_shared<Lauf>();
    m_lauf = lauf;
    QPointer<Uebertragung> selbst(this);
    m_faden = QThread::create([this, lauf, auftrag] {
        // Runs later, in the thread of this object. The flag is tested there because a cancel may
        // come between posting and delivery.
        QMetaObject::invokeMethod(this, [this, lauf] { if (!lauf->abbruch) emit Start(); }, Qt::QueuedConnection);
        using Uhr = std::chrono::steady_clock;
        // One second in the past, so the first report is not held back by the 100 ms limit below.
        auto letzte = Uhr::now() - std::chrono::seconds(1);
        qint64 zuletztGemeldet = -1;
        // Limits the signals to about ten a second: of reports at 0, 40 and 120 ms, the first and
        // the third go out. A byte count already reported is dropped even with immer, so the
        // closing report does not appear twice.
        auto melden = [&](qint64 geladen, qint64 groesse, bool immer) {
            const auto jetzt = Uhr::now();
            if (!immer && jetzt - letzte < std::chrono::milliseconds(100)) return;
            if (geladen == zuletztGemeldet) return;
            letzte = jetzt;
            zuletztGemeldet = geladen;
            QMetaObject::invokeMethod(
                this, [this, lauf, geladen, groesse] { if (!lauf->abbruch) emit Progress(geladen, groesse); },
                Qt::QueuedConnection);
        };
        qint64 letzteGroesse = 0;
        Ergebnis e = Laden(
            auftrag,
            [&](qint64 geladen, qint64 groesse) {
                letzteGroesse = groesse;
                melden(geladen, groesse, false);
            },
            &lauf->abbruch);
        // The last regular report may have been held back, so the final count is sent regardless
        // of the time. If the server gave no size, the received bytes serve as the total.
        if (e.ok()) melden(e.Bytes, letzteGroesse > 0 ? letzteGroesse : e.Bytes, true);
        // Stored before the closing call is posted, and read only in that call, so the result
        // needs no lock.
        lauf->ergebnis = std::move(e);
        QMetaObject::invokeMethod(
            this,
            [this, lauf] {
                // Abbrechen has already joined this worker, and m_faden may by now belong to a new
                // run that must not be touched.
                if (lauf->abbruch) return;
                m_ergebnis = std::move(lauf->ergebnis);
                // Before the signals, so that a slot connected to them can call Starten again at
                // once.
                beenden();
                if (m_ergebnis.ok()) emit Finished();
                else emit Fehlschlag(m_ergebnis.Grund);
            },
            Qt::QueuedConnection);
    });
    m_faden->start();
    return true;
}

// Must run in the object's thread, not in the worker, which would otherwise wait for itself. Does
// nothing when no worker exists.
void Uebertragung::beenden() {
    if (!m_faden) return;
    m_faden->wait();
    delete m_faden;
    m_faden = nullptr;
}

void Uebertragung::Abbrechen() {
    // Set before the wait, which would otherwise last until the whole transfer is over. It also
    // silences queued calls not yet delivered, so no signal of this run follows a cancel.
    if (m_lauf) m_lauf->abbruch = true;
    beenden();
}

void DownloadTestZertifikatSetzen(const QString& caDatei) {
    QMutexLocker l(&sperre);
    testCa = caDatei;
}

// Zero or a negative number restores the default: 0 and 5 give 15 and 5 seconds. Transfers already
// running keep their limits.
void DownloadTestZeitlimitsSetzen(int verbindenSekunden, int stilleSekunden) {
    QMutexLocker l(&sperre);
    verbindenLimit = verbindenSekunden > 0 ? verbindenSekunden : 15;
    stilleLimit = stilleSekunden > 0 ? stilleSekunden : 30;
}

// Unlike the two settings above, this also reaches a running transfer, from its next block on.
void DownloadTestSchreibgrenzeSetzen(qint64 bytes) { schreibgrenze = bytes; }

}  // namespace download
