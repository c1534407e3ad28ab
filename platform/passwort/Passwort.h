#pragma once

#include <QString>
#include <cstddef>

// The one password routine of the program and its libraries: salted slow
// hashes (Argon2id, libsodium's crypto_pwhash_str) and the old XOR
// scrambler that older records still hold. One copy per process, so a cost
// set here counts for every caller.
namespace kennwort {

// The stored form of a password; "" for the empty password (none set).
// Empty as well when the hash cannot be made (out of memory): the caller
// then stores nothing.
QString PasswortHashBilden(const QString& passwort);
// Whether a stored value is a hash of ours (else an old scrambled value).
bool IstPasswortHash(const QString& gespeichert);
// Checks an entry against a stored value, hash or old scrambled text
// (unscrambled with schluessel). An empty stored value accepts only the
// empty entry. neuBilden (when given) is set when the entry was right and
// the value should be replaced by a fresh hash: an old scrambled value, or
// a hash of lower cost than the current one.
bool PasswortPruefen(const QString& gespeichert, const QString& eingabe, const QString& schluessel,
                     bool* neuBilden = nullptr);
// Cost of new hashes (operations, memory in bytes); by default libsodium's
// interactive limits. Lower values are for tests and slow machines.
void PasswortAufwandSetzen(unsigned long long operationen, std::size_t speicher);

// XOR of every character's code-page-1252 code with the key letter at its
// position (the key repeats); characters outside the code page count as
// "?". Applied twice it gives the text back.
QString TextVerschluesseln(const QString& text, const QString& schluessel);
// The scrambler key of an INI file: section "AlleMandanten", key
// "Passwortschluessel", five lower-case letters, else "wofam".
QString Verschluesselungsschluessel(const QString& iniDatei);

}  // namespace kennwort
