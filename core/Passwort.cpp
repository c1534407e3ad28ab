#include "core/Passwort.h"

#include <sodium.h>

#include <atomic>

#include "core/Einstellungen.h"
#include "platform/vb/Cp1252.h"

namespace {

std::atomic<unsigned long long> aufwandOperationen{crypto_pwhash_OPSLIMIT_INTERACTIVE};
std::atomic<std::size_t> aufwandSpeicher{crypto_pwhash_MEMLIMIT_INTERACTIVE};

bool sodiumBereit() {
    static const bool bereit = sodium_init() >= 0;
    return bereit;
}

const QString hashAnfang = QStringLiteral("$argon2");

}  // namespace

void PasswortAufwandSetzen(unsigned long long operationen, std::size_t speicher) {
    aufwandOperationen = std::max<unsigned long long>(operationen, crypto_pwhash_OPSLIMIT_MIN);
    aufwandSpeicher = std::max<std::size_t>(speicher, crypto_pwhash_MEMLIMIT_MIN);
}

QString PasswortHashBilden(const QString& passwort) {
    if (passwort.isEmpty() || !sodiumBereit()) return {};
    const QByteArray klar = passwort.toUtf8();
    char aus[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(aus, klar.constData(), static_cast<unsigned long long>(klar.size()), aufwandOperationen,
                          aufwandSpeicher) != 0)
        return {};
    return QString::fromLatin1(aus);
}

bool IstPasswortHash(const QString& gespeichert) {
    return gespeichert.startsWith(hashAnfang) && gespeichert.size() < crypto_pwhash_STRBYTES;
}

bool PasswortPruefen(const QString& gespeichert, const QString& eingabe, bool* neuBilden) {
    if (neuBilden) *neuBilden = false;
    if (gespeichert.isEmpty()) return eingabe.isEmpty();
    if (IstPasswortHash(gespeichert)) {
        if (!sodiumBereit()) return false;
        const QByteArray hash = gespeichert.toLatin1();
        const QByteArray klar = eingabe.toUtf8();
        if (crypto_pwhash_str_verify(hash.constData(), klar.constData(), static_cast<unsigned long long>(klar.size())) != 0)
            return false;
        if (neuBilden)
            *neuBilden = crypto_pwhash_str_needs_rehash(hash.constData(), aufwandOperationen, aufwandSpeicher) != 0;
        return true;
    }
    // An old scrambled value: compared without giving away where it differs.
    // The old prompts took five characters at most, so a longer entry is
    // compared by those; its full text becomes the new password.
    const QByteArray alt = vb::Cp1252Kodieren(TextVerschluesseln(gespeichert));
    const QByteArray neu = vb::Cp1252Kodieren(alt.size() == 5 ? eingabe.left(5) : eingabe);
    if (eingabe.isEmpty() || alt.size() != neu.size() || !vb::Cp1252Darstellbar(eingabe)) return false;
    if (sodium_memcmp(alt.constData(), neu.constData(), static_cast<size_t>(alt.size())) != 0) return false;
    if (neuBilden) *neuBilden = true;
    return true;
}

QString Verschluesselungsschluessel() {
    const QString standard = QStringLiteral("wofam");
    const QString wert = IniLesen(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("Passwortschluessel"), standard);
    if (wert.size() != 5) return standard;
    for (QChar c : wert)
        if (c < u'a' || c > u'z') return standard;
    return wert;
}

QString TextVerschluesseln(const QString& text) {
    if (text.isEmpty()) return text;
    const QByteArray schluessel = Verschluesselungsschluessel().toLatin1();
    const QByteArray codes = vb::Cp1252Kodieren(text);
    QString ergebnis;
    ergebnis.reserve(codes.size());
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const auto c = static_cast<uint8_t>(codes[i]);
        const auto k = static_cast<uint8_t>(schluessel[i % schluessel.size()]);
        ergebnis += QChar(vb::Cp1252Zeichen(static_cast<uint8_t>(c ^ k)));
    }
    return ergebnis;
}

QString OptionsPasswortSchluessel(int16_t slot) {
    return QStringLiteral("VGStatus") + QString::number(slot) + u':';
}

bool OptionsPasswortVorhanden(int16_t slot) {
    return !EinstellungLesen(OptionsPasswortSchluessel(slot), vb::Variant(QString()), false, true).isEmpty();
}

bool OptionsPasswortPruefen(int16_t slot, const QString& eingabe) {
    // Kept with its blanks: a scrambled value may begin or end with one.
    const QString gespeichert = EinstellungLesen(OptionsPasswortSchluessel(slot), vb::Variant(QString()), false, true);
    bool neuBilden = false;
    if (!PasswortPruefen(gespeichert, eingabe, &neuBilden)) return false;
    if (neuBilden) {
        const QString hash = PasswortHashBilden(eingabe);
        // When it cannot be stored now, the next successful check tries again.
        if (!hash.isEmpty()) EinstellungSchreiben(OptionsPasswortSchluessel(slot), hash);
    }
    return true;
}

bool OptionsPasswortSpeichern(int16_t slot, const QString& passwort, vb::ErrObjekt* fehler) {
    const QString hash = PasswortHashBilden(passwort);
    if (!passwort.isEmpty() && hash.isEmpty()) {
        if (fehler) {
            fehler->Number = 7;
            fehler->Description = QStringLiteral("Nicht genügend Speicher");
        }
        return false;
    }
    return EinstellungSchreiben(OptionsPasswortSchluessel(slot), hash, false, fehler);
}
