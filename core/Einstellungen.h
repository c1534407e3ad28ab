#pragma once

#include <QString>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Variant.h"

// The two settings stores: the INI file of the program folder (settings of
// the installation) and the table Einstellungen of the active client's
// database (settings of one client).

// --- INI file ---------------------------------------------------------------
// The application name is not used: the file is always IniDateipfad().

// The key's value (blanks around it and one pair of quotation marks removed),
// else the default; at most 1023 characters. A key present with an empty
// value gives "".
QString IniLesen(const QString& anwendung, const QString& abschnitt, const QString& schluessel,
                 const QString& vorgabe);
// Writes the value's text form: numbers and dates as CStr writes them,
// flags as "-1" and "0". False when the file could not be written (no
// right, another station's lock held too long) or the value is Null, which
// has no text form; nothing is written then.
bool IniSchreiben(const QString& anwendung, const QString& abschnitt, const QString& schluessel,
                  const vb::Variant& wert);
// Several keys at once, each written as IniSchreiben writes it: all of them
// in one locked rewrite of the file, or none. False with the reason (grund)
// when the file refused it or a value has no text form.
struct IniEintrag {
    QString abschnitt;
    QString schluessel;
    vb::Variant wert;
};
bool IniMehrereSchreiben(const std::vector<IniEintrag>& eintraege, QString* grund = nullptr);

// --- Settings table ---------------------------------------------------------
// Keys compare without regard to case. Wert holds short values (at most 255
// characters), Memowert long ones; writing one leaves the other unchanged.

// The value with its blanks removed (keepBlanks: Wert exactly as stored);
// the default's text when the key is missing, its field null or empty, or
// no client is active. Empty vorgabe: no default.
QString EinstellungLesen(const QString& schluessel, const vb::Variant& vorgabe = vb::Variant(),
                         bool memo = false, bool blanksBehalten = false);
// Stores the value unchanged. False when it could not be stored: no client
// active, a value too long for Wert, a row another station holds locked;
// fehler (when given) gets the database's error number and text, and the
// stored row keeps its old value.
bool EinstellungSchreiben(const QString& schluessel, const QString& wert, bool memo = false,
                          vb::ErrObjekt* fehler = nullptr);

// The same on a given settings recordset (table Einstellungen, index
// PrimaryKey), for code that works on another client's table.
QString EinstellungLesen(dao::Recordset& einstellungen, const QString& schluessel,
                         const vb::Variant& vorgabe = vb::Variant(), bool memo = false,
                         bool blanksBehalten = false);
bool EinstellungSchreiben(dao::Recordset& einstellungen, const QString& schluessel, const QString& wert,
                          bool memo = false, vb::ErrObjekt* fehler = nullptr);

// --- Last invoice number ----------------------------------------------------

// A text of fixed length: shorter values are padded with blanks, longer ones
// cut.
class FesterText {
public:
    explicit FesterText(int laenge) : m_laenge(laenge), m_text(laenge, u' ') {}
    FesterText& operator=(const QString& text);
    const QString& text() const { return m_text; }
    operator const QString&() const { return m_text; }
    int laenge() const { return m_laenge; }

private:
    int m_laenge;
    QString m_text;
};

// The last invoice number, 10 characters; settings key "LetzteRgNr:".
extern FesterText LetzteRgNr;

// speichern false: loads LetzteRgNr ("0000000000" when the client has none);
// true: stores it. False when the store failed (see EinstellungSchreiben).
bool LetzteRechnungsnummer(bool speichern, vb::ErrObjekt* fehler = nullptr);
