#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/passwort/Passwort.h"
#include "platform/vb/Fehler.h"

// Passwords kept in the client's settings table: the client password (slot
// 1, asked at activation), the option password (slot 2, options dialog and,
// on request, month closing) and one per user (see Benutzerrechte.h).
//
// They are stored as salted slow hashes (Argon2id, libsodium's
// crypto_pwhash_str). Databases of older versions hold them XOR-scrambled
// with a short key; such a value is still accepted once and replaced by a
// hash at that successful check. Passwords have no length limit here.

// --- Hashes and the old scrambler (platform/passwort) ---------------------

using kennwort::IstPasswortHash;
using kennwort::PasswortAufwandSetzen;
using kennwort::PasswortHashBilden;
// Checks an entry against a stored value, hash or old scrambled text (with
// the key of the program's INI file).
bool PasswortPruefen(const QString& gespeichert, const QString& eingabe, bool* neuBilden = nullptr);

// The old scrambler with the key of the program's INI file. Used to read
// old values and the scrambled user names.
QString TextVerschluesseln(const QString& text);
// The scrambler key: INI section "AlleMandanten", key "Passwortschluessel",
// default "wofam" (five lower-case letters; another value is ignored).
QString Verschluesselungsschluessel();

// --- Client and option password ---------------------------------------------

// "VGStatus1:" for slot 1.
QString OptionsPasswortSchluessel(int16_t slot);
bool OptionsPasswortVorhanden(int16_t slot);
// True when the entry is the slot's password (or the slot has none and the
// entry is empty). An old scrambled value is replaced by a hash here.
bool OptionsPasswortPruefen(int16_t slot, const QString& eingabe);
// Stores a new password for the slot (the empty one removes it). False when
// it could not be stored; fehler gets the reason.
bool OptionsPasswortSpeichern(int16_t slot, const QString& passwort, vb::ErrObjekt* fehler = nullptr);
