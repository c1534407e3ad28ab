/*
 * Ties the password functions of the kennwort namespace to this program's INI file and settings
 * table. A check reads the slot's stored value, compares the entry under the INI file's key and,
 * when asked to renew the value, writes a fresh hash back to the same setting.
 */
#include "core/Passwort.h"

#include "core/Einstellungen.h"
#include "core/Programmverzeichnis.h"

bool PasswortPruefen(const QString& gespeichert, const QString& eingabe, bool* neuBilden) {
    return kennwort::PasswortPruefen(gespeichert, eingabe, Verschluesselungsschluessel(), neuBilden);
}

QString Verschluesselungsschluessel() { return kennwort::Verschluesselungsschluessel(IniDateipfad()); }

QString TextVerschluesseln(const QString& text) {
    // Empty text returns before the key is fetched.
    if (text.isEmpty()) return text;
    return kennwort::TextVerschluesseln(text, Verschluesselungsschluessel());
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
    // A wrong entry leaves here, so a hash is only ever built from an entry that has just passed.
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
    // An empty hash for a non-empty password means that hashing failed. Storing it would remove
    // the slot's password, so the old value is left alone.
    if (!passwort.isEmpty() && hash.isEmpty()) {
        if (fehler) {
            fehler->Number = 7;
            fehler->Description = QStringLiteral("Nicht genügend Speicher");
        }
        return false;
    }
    return EinstellungSchreiben(OptionsPasswortSchluessel(slot), hash, false, fehler);
}
