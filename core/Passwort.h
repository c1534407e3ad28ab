#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/vb/Fehler.h"

// Passwords kept in the client's settings table: the client password (slot
// 1, asked at activation), the option password (slot 2, options dialog and,
// on request, month closing) and one per user (see Benutzerrechte.h).
//
// They are stored as salted slow hashes (Argon2id, libsodium's
// crypto_pwhash_str). Databases of older versions hold them XOR-scrambled
// with a short key; such a value is still accepted once and replaced by a
// hash at that successful check. Passwords have no length limit here.

// --- Hashes -----------------------------------------------------------------

// The stored form of a password; "" for the empty password (none set).
// Empty as well when the hash cannot be made (out of memory): the caller
// then stores nothing.
QString PasswortHashBilden(const QString& passwort);
// Whether a stored value is a hash of ours (else an old scrambled value).
bool IstPasswortHash(const QString& gespeichert);
// Checks an entry against a stored value, hash or old scrambled text. An
// empty stored value accepts only the empty entry. neuBilden (when given)
// is set when the entry was right and the value should be replaced by a
// fresh hash: an old scrambled value, or a hash of lower cost than the
// current one.
bool PasswortPruefen(const QString& gespeichert, const QString& eingabe, bool* neuBilden = nullptr);

// Cost of new hashes (operations, memory in bytes); by default libsodium's
// interactive limits. Lower values are for tests and slow machines; stored
// hashes carry their own cost and keep verifying.
void PasswortAufwandSetzen(unsigned long long operationen, std::size_t speicher);

// --- The old scrambler ------------------------------------------------------

// XOR of every character's code-page-1252 code with the key letter at its
// position (the key repeats); characters outside the code page count as
// "?". Applied twice it gives the text back. Used to read old values only.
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
