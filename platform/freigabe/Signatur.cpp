/*
 * Signs files and byte arrays with libsodium's multi-part signature and checks them against one
 * public key. Signing and checking feed the same sequence into the state: the lower-cased name, a
 * NUL byte, then the content. Both kinds of check run through pruefen, which is handed the content
 * step as a function. The key comes from PruefSchluessel, which prefers a test key set at run time
 * over the built-in one.
 */
#include "platform/freigabe/Signatur.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <sodium.h>

namespace freigabe {

namespace {

// Guards testSchluessel, which one thread may replace while another is checking.
QMutex sperre;
// Without a value the built-in key applies. A set but empty array still counts as set and makes
// the checks answer with KeinSchluesselText.
std::optional<QByteArray> testSchluessel;

bool bereit() {
    // The static runs sodium_init once and keeps the answer; 0 and 1 (already initialised) both
    // count as ready.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray eingebaut() { return OeffentlicherSchluesselAusHex(QStringLiteral(TALDRIN_UPDATE_SCHLUESSEL)); }

// Lower case makes the signature independent of how the name is capitalised. The NUL marks where
// the name ends: without it, name "ab" with content "c" and name "a" with content "bc" would sign
// the same bytes.
QByteArray namensteil(const QString& name) {
    QByteArray n = name.toLower().toUtf8();
    n.append('\0');
    return n;
}

QString nameVon(const QString& datei, const QString& name) {
    return name.isEmpty() ? QFileInfo(datei).fileName() : name;
}

// Feeds the file through the state in pieces; false when it cannot be read.
bool einlesen(crypto_sign_state* st, const QString& datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray puffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(puffer.data(), puffer.size());
        if (n < 0) return false;
        if (n == 0) return true;
        crypto_sign_update(st, reinterpret_cast<const unsigned char*>(puffer.constData()), size_t(n));
    }
}

void setzen(QString* ziel, const QString& text) {
    if (ziel) *ziel = text;
}

}  // namespace

QString KeinSchluesselText() {
    return QStringLiteral("Für diese Programmversion ist kein Prüfschlüssel für Updates hinterlegt.");
}

// Both keys stay empty when libsodium cannot be initialised.
Schluesselpaar SchluesselpaarErzeugen() {
    Schluesselpaar p;
    if (!bereit()) return p;
    p.oeffentlich.resize(crypto_sign_PUBLICKEYBYTES);
    p.geheim.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(p.oeffentlich.data()),
                        reinterpret_cast<unsigned char*>(p.geheim.data()));
    return p;
}

QString AlsHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

QByteArray OeffentlicherSchluesselAusHex(const QString& hex) {
    const QString t = hex.trimmed();
    // Two digits per byte: the 32-byte key needs 64. Length and digits are tested first because
    // fromHex skips characters it does not know instead of failing.
    if (t.size() != 2 * crypto_sign_PUBLICKEYBYTES) return {};
    for (QChar c : t)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return {};
    return QByteArray::fromHex(t.toLatin1());
}

QByteArray PruefSchluessel() {
    QMutexLocker l(&sperre);
    return testSchluessel ? *testSchluessel : eingebaut();
}

void FreigabeTestSchluesselSetzen(std::optional<QByteArray> oeffentlich) {
    QMutexLocker l(&sperre);
    testSchluessel = std::move(oeffentlich);
}

// Without a name the file's own name, less its folder, is signed. A file checked under another
// name later needs the signed name passed in, or the check fails.
QByteArray DateiSignieren(const QString& datei, const QByteArray& geheim, QString* fehler, const QString& name) {
    if (!bereit() || geheim.size() != crypto_sign_SECRETKEYBYTES) {
        setzen(fehler, QStringLiteral("Der geheime Schlüssel ist ungültig."));
        return {};
    }
    crypto_sign_state st;
    crypto_sign_init(&st);
    const QByteArray n = namensteil(nameVon(datei, name));
    crypto_sign_update(&st, reinterpret_cast<const unsigned char*>(n.constData()), size_t(n.size()));
    if (!einlesen(&st, datei)) {
        setzen(fehler, QStringLiteral("Die Datei ") + datei + QStringLiteral(" kann nicht gelesen werden."));
        return {};
    }
    QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_final_create(&st, reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(geheim.constData()));
    return sig;
}

// Gives a signature that DateiPruefen accepts for a file with the same name and content. Empty
// means a bad key or no libsodium; ListeSigniertAblegen relies on that.
QByteArray DatenSignieren(const QByteArray& daten, const QString& name, const QByteArray& geheim) {
    if (!bereit() || geheim.size() != crypto_sign_SECRETKEYBYTES) return {};
    crypto_sign_state st;
    crypto_sign_init(&st);
    const QByteArray n = namensteil(name);
    crypto_sign_update(&st, reinterpret_cast<const unsigned char*>(n.constData()), size_t(n.size()));
    crypto_sign_update(&st, reinterpret_cast<const unsigned char*>(daten.constData()), size_t(daten.size()));
    QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_final_create(&st, reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(geheim.constData()));
    return sig;
}

namespace {

// The common part of both checks: key, signature length, then the content.
template <class Inhalt>
bool pruefen(const QString& name, const QByteArray& signatur, QString* fehler, Inhalt inhalt) {
    // Fetched once, so a test key set meanwhile does not affect a check that is under way.
    const QByteArray schluessel = PruefSchluessel();
    if (!bereit() || schluessel.size() != crypto_sign_PUBLICKEYBYTES) {
        setzen(fehler, KeinSchluesselText());
        return false;
    }
    // The verify call below takes a bare pointer and reads crypto_sign_BYTES from it, so a shorter
    // array must be turned away here.
    if (signatur.size() != crypto_sign_BYTES) {
        setzen(fehler, QStringLiteral("Die Signatur der Datei ") + name + QStringLiteral(" ist ungültig."));
        return false;
    }
    crypto_sign_state st;
    crypto_sign_init(&st);
    const QByteArray n = namensteil(name);
    crypto_sign_update(&st, reinterpret_cast<const unsigned char*>(n.constData()), size_t(n.size()));
    if (!inhalt(&st)) {
        setzen(fehler, QStringLiteral("Die Datei ") + name + QStringLiteral(" kann nicht gelesen werden."));
        return false;
    }
    // The verify call wants a non-const pointer, hence the copy.
    QByteArray sig = signatur;
    if (crypto_sign_final_verify(&st, reinterpret_cast<unsigned char*>(sig.data()),
                                 reinterpret_cast<const unsigned char*>(schluessel.constData())) != 0) {
        setzen(fehler, QStringLiteral("Die Signatur der Datei ") + name + QStringLiteral(" ist ungültig."));
        return false;
    }
    return true;
}

}  // namespace

bool DateiPruefen(const QString& datei, const QByteArray& signatur, QString* fehler, const QString& name) {
    return pruefen(nameVon(datei, name), signatur, fehler,
                   [&](crypto_sign_state* st) { return einlesen(st, datei); });
}

bool DateiMitSignaturdateiPruefen(const QString& datei, QString* fehler, const QString& name) {
    // Asked before the signature file is opened, so that a program without a key says so instead
    // of reporting a missing signature.
    if (PruefSchluessel().size() != crypto_sign_PUBLICKEYBYTES) {
        setzen(fehler, KeinSchluesselText());
        return false;
    }
    QFile s(datei + QLatin1String(SignaturEndung));
    if (!s.open(QIODevice::ReadOnly)) {
        setzen(fehler, QStringLiteral("Zur Datei ") + nameVon(datei, name) + QStringLiteral(" fehlt die Signatur."));
        return false;
    }
    // One byte beyond the 64 of a signature: a longer file yields 65 and fails the length test in
    // pruefen.
    const QByteArray sig = s.read(crypto_sign_BYTES + 1);
    return DateiPruefen(datei, sig, fehler, name);
}

// The content is already in memory, so its step cannot fail and the "cannot be read" message does
// not arise here.
bool DatenPruefen(const QByteArray& daten, const QByteArray& signatur, const QString& name, QString* fehler) {
    return pruefen(name, signatur, fehler, [&](crypto_sign_state* st) {
        crypto_sign_update(st, reinterpret_cast<const unsigned char*>(daten.constData()), size_t(daten.size()));
        return true;
    });
}

}  // namespace freigabe
