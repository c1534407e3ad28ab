#pragma once

#include <QByteArray>
#include <QString>

namespace ini {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
// Plain ASCII is valid UTF-8.
bool IstGueltigesUtf8(const QByteArray& bytes);
// Length of the valid UTF-8 sequence that starts at daten[i] (i < n), 0 when
// none starts there.
int Utf8Sequenzlaenge(const char* daten, qsizetype n, qsizetype i);

// Bytes of the old Windows program's files (code page 1252) as text.
// Every byte has a character: the five bytes the code page leaves undefined
// keep their C1 control characters, so the two are each other's inverse.
QString Cp1252Dekodieren(const QByteArray& bytes);
// Text as code page 1252; a character the code page lacks becomes ersatz.
QByteArray Cp1252Kodieren(const QString& text, char ersatz = '?');

}  // namespace ini
