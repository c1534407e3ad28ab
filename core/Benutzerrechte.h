#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "core/Mandant.h"
#include "platform/vb/Fehler.h"

// The user records of the client's settings table and the rights check
// before every guarded command.
//
// Record "FormZustandA" & the user number as two digits (00 administrator,
// 01 guest, 02..21 users 1 to 20): Wert holds the scrambled user name,
// Memowert the rights string (one "1" or "0" per right, position n + 1 =
// right n, 99 positions), ";" and the password: a hash (Passwort.h), or in
// records of older versions the scrambled password, replaced by a hash at
// the user's next successful login. Memowert is read and written exactly
// as stored, blanks included.
//
// A record that is missing, or has no rights string, grants nothing and
// lets nobody log in, also for the administrator. The administrator's
// record, once it exists, grants every right whatever its rights part
// holds: user 0 is the last administrator and must never be locked out.

using Rechtetabelle = std::array<bool, Benutzer::AnzahlRechte>;

QString BenutzerSchluessel(int16_t nummer);  // "FormZustandA05"

// Whether user nummer has a record with a rights string.
bool BenutzerVorhanden(int16_t nummer);
// The user's name (descrambled); "" when none is given.
QString BenutzerNameLesen(int16_t nummer);

// Fills the rights (index = right number). A rights string shorter than 99
// characters is completed with "0"; the administrator's record grants all;
// a missing record grants nothing.
void BenutzerrechteLaden(int16_t nummer, Rechtetabelle& rechte);

// Whether the user has a record with a password set.
bool BenutzerPasswortVorhanden(int16_t nummer);
// True when the user has a record and the entry is the user's password (an
// empty entry for a user without one). An old scrambled password is
// replaced by a hash here.
bool BenutzerPasswortPruefen(int16_t nummer, const QString& eingabe);

// The login: checks the password and, when it is right, makes the user the
// current one (AktuellerBenutzer: name and rights; AdministratorAngemeldet
// for user 0). False leaves the current user as it was.
bool BenutzerAnmelden(int16_t nummer, const QString& eingabe);

// Writes a user's record: name (scrambled as the record format wants it),
// rights, and a new password (hashed; empty: none). False when it could not
// be stored; fehler gets the reason.
bool BenutzerSpeichern(int16_t nummer, const QString& name, const Rechtetabelle& rechte, const QString& passwort,
                       vb::ErrObjekt* fehler = nullptr);

// True when the action may run: user administration off, or the logged-in
// user holds the right. Otherwise shows why and returns false; a right
// outside 0..98 is never granted.
bool BenutzerrechtPruefen(int16_t recht);
