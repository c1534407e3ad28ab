#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/ui/Farben.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

// Small shared routines for texts, numbers, dates and paths. None of them
// throws: a step that fails is skipped and the routine returns what it has.

// --- Splitting --------------------------------------------------------------
// The part array gets the index range 0..n; part k is element k, element 0
// keeps what it held. Returns n. An empty text gives one empty part.

// Separator matched exactly; the search goes on behind it; parts trimmed.
int TextZerlegen(const QString& text, const QString& trenner, QStringList& teile);
// Separator matched without regard to case; the search goes on one character
// behind its start (meant for one-character separators); parts trimmed.
int TextZerlegenGetrimmt(const QString& text, const QString& trenner, QStringList& teile);
// As TextZerlegenGetrimmt with an exact match; each part converted to a
// 16-bit integer, 0 for a part that is no number or out of range.
int TextInZahlenZerlegen(const QString& text, const QString& trenner, std::vector<int16_t>& teile);

// --- Replacing --------------------------------------------------------------
// Every occurrence, left to right; the inserted replacement is never searched
// again. An empty search text changes nothing; Null stays Null.

// The search ignores case.
void TextErsetzen(vb::Variant& text, const QString& such, const QString& ersatz);
void TextErsetzen(QString& text, const QString& such, const QString& ersatz);
// vergleich 0: exact, 1: without regard to case. With neustart the search
// starts again at the front after each replacement, so that occurrences the
// replacement creates are replaced as well; a replacement that contains the
// search text would never end and is then made once per occurrence only.
void TextErsetzenAb(const QString& such, const QString& ersatz, vb::Variant& text, int vergleich, bool neustart);
void TextErsetzenAb(const QString& such, const QString& ersatz, QString& text, int vergleich, bool neustart);
vb::Variant ErsetzenAlle(const vb::Variant& text, const QString& such, const QString& ersatz);  // Null -> Null
QString ErsetzenAlleText(const vb::Variant& text, const QString& such, const QString& ersatz);  // Null -> ""

// --- Values -----------------------------------------------------------------
vb::Variant VariantText(const vb::Variant& wert);  // Integer 0 for Null, Empty and ""
vb::Variant NullZuWert(const vb::Variant& wert);   // Integer 0 for Null; Empty stays Empty
vb::Currency TextZuBetrag(const QString& text);    // 0 for blank or no number
int WertImBereich(int wert, int unten, int oben, int vorgabe);
// The program's one OLE colour translation lives with the controls.
using ui::FarbeUebersetzen;

// --- Counting ---------------------------------------------------------------
// The next value; the argument is changed to it as well. Numbers + 1, a date
// the next day at midnight, a text counted up from its last character
// (digits 0-9, other characters up to "z", carries pass over the separators
// " -/.,+;:_#"). A text whose counted characters are all digits grows by a
// digit instead of wrapping ("99" -> "100", "R-99" wraps to "S-00" as
// before); when feldgroesse > 0 and the longer text would not fit, the value
// stays unchanged and *ueberlauf is set. A number that would leave its
// type's range also stays unchanged with *ueberlauf set.
vb::Variant WertHochzaehlen(vb::Variant& wert, int feldgroesse = 0, bool* ueberlauf = nullptr);
// The previous value: numbers - 1, the previous day, a text counted down
// ("10" -> "09", "000" -> "999").
vb::Variant WertHerunterzaehlen(vb::Variant& wert);

// --- Dates ------------------------------------------------------------------
// "#mm-dd-yyyy#", whatever the locale; a text is read as a date first; Null,
// Empty and anything that is no date give the SQL literal Null.
QString SqlDatum(const vb::Variant& datum);
// A text as an SQL text literal: in single quotes, every quote doubled.
QString SqlText(const QString& text);

// Locale information by the platform's numbers; this system answers as a
// German desktop does. LaenderEinstellungSetzen overrides one entry (tests,
// the short-date repair).
constexpr int32_t LOCALE_SLIST = 0x0C;
constexpr int32_t LOCALE_SDECIMAL = 0x0E;
constexpr int32_t LOCALE_STHOUSAND = 0x0F;
constexpr int32_t LOCALE_IDIGITS = 0x11;
constexpr int32_t LOCALE_SCURRENCY = 0x14;
constexpr int32_t LOCALE_SMONDECIMALSEP = 0x16;
constexpr int32_t LOCALE_SMONTHOUSANDSEP = 0x17;
constexpr int32_t LOCALE_ICURRDIGITS = 0x19;
constexpr int32_t LOCALE_SDATE = 0x1D;
constexpr int32_t LOCALE_STIME = 0x1E;
constexpr int32_t LOCALE_SSHORTDATE = 0x1F;
constexpr int32_t LOCALE_SLONGDATE = 0x20;
constexpr int32_t LOCALE_STIMEFORMAT = 0x1003;
QString LaenderEinstellungLesen(int32_t art);
void LaenderEinstellungSetzen(int32_t art, const QString& wert);
// The short date format with a four-digit year, lower-cased ("dd.mm.yyyy").
QString KurzesDatumsformat();

// --- Paths and files --------------------------------------------------------
// Both "/" and "\" separate folders; an appended separator is "/".

// Up to and including the last "/", "\" or ":"; the program folder when the
// path holds none; always ending with a separator.
QString VerzeichnisVonPfad(const QString& pfad);
QString PfadMitBackslash(const QString& pfad);   // separator appended unless there; "" -> "/"
QString DateinameVonPfad(const QString& pfad);   // after the last separator; "" when none
QString OhneDateiendung(const QString& pfad);    // up to the last "." unless it is the first character
// "\" as "/", so that paths stored by the old program open here.
QString PfadNormalisieren(const QString& pfad);
// True when the path names an ordinary file. The file name may hold "*" and
// "?" and then matches without regard to case (hidden files do not count); a
// path ending with a separator asks whether the folder holds any file. A
// plain name that differs only in case from an existing file counts too.
bool DateiVorhanden(const QString& pfad);
// True when the path names an existing folder, empty or not (DateiVorhanden
// on a folder asks for a file in it instead). Callers that test a data,
// backup or export folder use this.
bool OrdnerVorhanden(const QString& pfad);
