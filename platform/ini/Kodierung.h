#pragma once

#include <QByteArray>
#include <QString>

namespace ini {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
// Plain ASCII is valid UTF-8.
bool IstGueltigesUtf8(const QByteArray& bytes);

// Bytes of the old Windows program's files (code page 1252) as text.
QString Cp1252Dekodieren(const QByteArray& bytes);

}  // namespace ini
