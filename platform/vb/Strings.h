#pragma once

#include <QString>
#include <QStringList>

namespace vb {

// Compare modes: binary (code units) or text (without regard to case,
// umlauts included, German order).
enum Vergleichsmodus : int { vbBinaryCompare = 0, vbTextCompare = 1 };

// Positions count from 1 as in VB. A negative length or a start below 1
// raises error 5.
QString Left(const QString& s, int laenge);
QString Right(const QString& s, int laenge);
QString Mid(const QString& s, int start);
QString Mid(const QString& s, int start, int laenge);
int Len(const QString& s);

// Position of s2 in s1 from start, 0 when absent; an empty s2 gives start.
int InStr(const QString& s1, const QString& s2, int vergleich = vbBinaryCompare);
int InStr(int start, const QString& s1, const QString& s2, int vergleich = vbBinaryCompare);
// Last position of s2 in s1 that ends at or before start (-1: the end).
int InStrRev(const QString& s1, const QString& s2, int start = -1, int vergleich = vbBinaryCompare);
// As VB: the result begins at start; anzahl -1 replaces every occurrence.
QString Replace(const QString& s, const QString& suchen, const QString& ersetzen, int start = 1, int anzahl = -1,
                int vergleich = vbBinaryCompare);

// Blanks only (not tabs), as VB trims.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);
// Character by character, so "ß" stays and the length never changes.
QString UCase(const QString& s);
QString LCase(const QString& s);
QString Space(int anzahl);
QString String(int anzahl, QChar zeichen);
QString String(int anzahl, const QString& zeichen);  // first character; empty raises error 5
QString StrReverse(const QString& s);
QString Hex(long long wert);  // negative values as 16 or 32-bit two's complement

// Asc/Chr on Windows-1252 (a character outside the code page gives 63, "?"),
// AscW/ChrW on UTF-16 code units.
int Asc(const QString& s);
QString Chr(int code);
int AscW(const QString& s);
QString ChrW(int code);

// -1, 0, 1.
int StrComp(const QString& a, const QString& b, int vergleich = vbBinaryCompare);

// Split of "" gives an empty list; an empty delimiter gives the whole text.
QStringList Split(const QString& s, const QString& trenner = QStringLiteral(" "), int limit = -1,
                  int vergleich = vbBinaryCompare);
QString Join(const QStringList& teile, const QString& trenner = QStringLiteral(" "));

// The text up to its first character of code 0 (Windows buffers end there).
QString NullZeichenAbschneiden(const QString& text);

// VB's Like: * ? # [abc] [a-z] [!...]; inside brackets * ? # are plain
// characters and "-" first or last is literal. A broken pattern ("[a")
// raises error 93.
bool Like(const QString& text, const QString& muster, int vergleich = vbBinaryCompare);

}  // namespace vb
