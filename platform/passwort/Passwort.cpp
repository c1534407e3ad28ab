/*
 * Makes and checks password hashes with libsodium and still accepts older values that were
 * scrambled with a short key. PasswortPruefen tells the two kinds apart by their beginning and
 * reports through neuBilden when the caller should store a fresh value from PasswortHashBilden.
 * The cost settings are shared by all calls: they shape new hashes and decide when an existing one
 * is due for renewal.
 */
#include "platform/passwort/Passwort.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>

#include "platform/ini/Profildatei.h"
#include "platform/vb/Cp1252.h"

namespace kennwort {

namespace {

std::atomic<unsigned long long> aufwandOperationen{crypto_pwhash_OPSLIMIT_INTERACTIVE};
std::atomic<std::size_t> aufwandSpeicher{crypto_pwhash_MEMLIMIT_INTERACTIVE};

// sodium_init returns 1 when it already ran, so only a negative value is a failure. The static
// runs it once, even with several threads.
bool sodiumBereit() {
    static const bool bereit = sodium_init() >= 0;
    return bereit;
}

const QString hashAnfang = QStringLiteral("$argon2");

}  // namespace

// Values below libsodium's minimum are raised to it, since hashing would fail with them.
void PasswortAufwandSetzen(unsigned long long operationen, std::size_t speicher) {
    aufwandOperationen = std::max<unsigned long long>(operationen, crypto_pwhash_OPSLIMIT_MIN);
    aufwandSpeicher = std::max<std::size_t>(speicher, crypto_pwhash_MEMLIMIT_MIN);
}

// Returns an empty string for an empty password and on failure, such as too little memory. Callers
// must check for that before storing, because PasswortPruefen reads an empty stored value as "no
// password".
QString PasswortHashBilden(const QString& passwort) {
    if (passwort.isEmpty() || !sodiumBereit()) return {};
    QByteArray klar = passwort.toUtf8();
    char aus[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(aus, klar.constData(), static_cast<unsigned long long>(klar.size()),
                                     aufwandOperationen, aufwandSpeicher);
    // Wipes the UTF-8 copy made here; the caller's string stays as it is.
    sodium_memzero(klar.data(), static_cast<size_t>(klar.size()));
    if (rc != 0) return {};
    return QString::fromLatin1(aus);
}

// crypto_pwhash_STRBYTES counts the closing zero, so a genuine hash is always shorter.
bool IstPasswortHash(const QString& gespeichert) {
    return gespeichert.startsWith(hashAnfang) && gespeichert.size() < crypto_pwhash_STRBYTES;
}

bool PasswortPruefen(const QString& gespeichert, const QString& eingabe, const QString& schluessel,
                     bool* neuBilden) {
    // Set first, so that every refusal leaves it false.
    if (neuBilden) *neuBilden = false;
    if (gespeichert.isEmpty()) return eingabe.isEmpty();
    if (IstPasswortHash(gespeichert)) {
        if (!sodiumBereit()) return false;
        const QByteArray hash = gespeichert.toLatin1();
        const QByteArray klar = eingabe.toUtf8();
        // A damaged hash fails here like a wrong entry.
        if (crypto_pwhash_str_verify(hash.constData(), klar.constData(), static_cast<unsigned long long>(klar.size())) != 0)
            return false;
        // The hash carries its own cost, so it still verifies after the settings change; only then
        // is a new one asked for.
        if (neuBilden)
            *neuBilden = crypto_pwhash_str_needs_rehash(hash.constData(), aufwandOperationen, aufwandSpeicher) != 0;
        return true;
    }
    // An old scrambled value: compared without giving away where it differs.
    // The old prompts took five characters at most, so a longer entry is
    // compared by those; its full text becomes the new password.
    const QByteArray alt = vb::Cp1252Kodieren(TextVerschluesseln(gespeichert, schluessel));
    // With "abcde" stored, the entry "abcdefg" is cut to "abcde" and matches, while "abc" fails by
    // its length.
    const QByteArray neu = vb::Cp1252Kodieren(alt.size() == 5 ? eingabe.left(5) : eingabe);
    // sodium_memcmp needs equal lengths, so they are compared first.
    if (eingabe.isEmpty() || alt.size() != neu.size() || !vb::Cp1252Darstellbar(eingabe)) return false;
    if (sodium_memcmp(alt.constData(), neu.constData(), static_cast<size_t>(alt.size())) != 0) return false;
    if (neuBilden) *neuBilden = true;
    return true;
}

// Takes the key from the ini file only if it is exactly five letters from a to z; otherwise the
// built-in one applies, so a damaged entry never yields an empty key.
QString Verschluesselungsschluessel(const QString& iniDatei) {
    const QString standard = QStringLiteral("wofam");
    if (iniDatei.isEmpty()) return standard;
    const QString wert = ini::ProfilLesen(iniDatei, QStringLiteral("AlleMandanten"),
                                          QStringLiteral("Passwortschluessel"), standard);
    if (wert.size() != 5) return standard;
    for (QChar c : wert)
        if (c < u'a' || c > u'z') return standard;
    return wert;
}

// XORs each Cp1252 byte with the repeating key, so the same call scrambles and restores: "A"
// (0x41) with key letter "b" (0x62) gives "#" (0x23), and 0x23 with 0x62 gives 0x41 again.
QString TextVerschluesseln(const QString& text, const QString& schluessel) {
    if (text.isEmpty()) return text;
    const QByteArray k = (schluessel.isEmpty() ? QStringLiteral("wofam") : schluessel).toLatin1();
    const QByteArray codes = vb::Cp1252Kodieren(text);
    QString ergebnis;
    ergebnis.reserve(codes.size());
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const auto c = static_cast<uint8_t>(codes[i]);
        // The key starts over at its end: with five letters, the sixth character uses the first
        // again.
        const auto z = static_cast<uint8_t>(k[i % k.size()]);
        ergebnis += QChar(vb::Cp1252Zeichen(static_cast<uint8_t>(c ^ z)));
    }
    return ergebnis;
}

}  // namespace kennwort
