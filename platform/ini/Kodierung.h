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

}  // namespace ini
