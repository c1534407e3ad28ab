#pragma once

// The user records of the client's settings table, as the program's login
// and rights check read them:
//   Einstellung "FormZustandA" & n in two digits (00 administrator, 01 guest)
//   Wert        the name, scrambled
//   Memowert    the rights string (position p = right p - 1), ";", and the
//               password part: an Argon2id hash, "" for none, or in records
//               of older versions the scrambled password.
// Values are read and written exactly as stored, never trimmed: a scrambled
// text may begin or end with a blank or hold a zero character.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/ui/TabellenArray.h"
#include "platform/vb/Fehler.h"

namespace dao {
class Recordset;
}

namespace ulmarit {

inline constexpr int AnzahlBenutzer = 22;

QString BenutzerSchluessel(int n);  // "FormZustandA05"
// "Administrator", "Gast", "Benutzer 1" .. "Benutzer 20".
QString Standardname(int n);

// The texts of the rights of product number nr: 3 and 4 this program's 99,
// 1 and 2 the two other products' lists (136 and 76 rows); else none.
const QStringList& Funktionsliste(int nr);

// Wert (memo false) or Memowert of a setting exactly as stored; the default
// when the row is missing or the field is empty. Never throws: a closed
// recordset or a failing seek gives the default.
QString EinstellungAusSatzLesen(dao::Recordset* rs, const QString& schluessel, const QString& vorgabe, bool memo);

// Both fields of a setting in one update (the row is added when missing).
// Throws vb::Fehler when it fails; the row then stays as it was.
void SatzSchreiben(dao::Recordset& rs, const QString& schluessel, const QString& wert, const QString& memowert);

// The rights string and the password part of a Memowert.
struct Memoteile {
    QString rechte;
    QString passwort;  // stored form: hash, old scrambled text or ""
};
Memoteile MemowertZerlegen(const QString& memowert);

// Fills rows 1..anzahl, columns 0 (the right's text of product nr when
// mitTexten) and 1 (the permission, read as a number; missing positions
// "0"; user 0 all "1"). Returns the stored password part.
QString RechteAnzeigen(dao::Recordset* rs, int n, int anzahl, int nr, ui::TabellenArray& tabelle, bool mitTexten);

// The rights string to store for user n: the table's column 1 as text;
// for user 0 anzahl times "1" (the administrator holds every right).
QString Rechtetext(int n, int anzahl, const ui::TabellenArray& tabelle);

// The stored password part of user n ("" when none).
QString BenutzerPasswortLesen(dao::Recordset* rs, int n);

}  // namespace ulmarit
