#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Text files whose encoding the program does not choose itself (bank
// statements, report projects written by other tools).

// Code pages as the routines number them.
constexpr int32_t CP_ACP = 0;          // the system's ANSI code page: 1252
constexpr int32_t CP_SYSTEM = -1;      // the same, asked for explicitly
constexpr int32_t CP_WINDOWS1252 = 1252;
constexpr int32_t CP_UTF8 = 65001;

// The whole file, one character per byte in code page 1252; "" when it
// cannot be read.
QString DateiLesen(const QString& pfad);
// Whether the file begins with the UTF-8 byte-order mark, or with its last
// byte followed by "Te", "[L" or "[F" (files whose first two bytes were lost).
bool IstUtf8Datei(const QString& pfad);
// A text read byte by byte in code page 1252 turned into the characters its
// UTF-8 bytes stand for. Bytes that are no valid UTF-8 keep their character.
QString Utf8Dekodieren(const QString& text);
// The text in a code page (1252 for 0 and -1, or 65001), up to its first zero
// character; empty for a code page this system does not have. The flags are
// accepted and ignored.
QByteArray UnicodeNachMultibyte(const QString& text, int32_t codepage, int32_t flags = 0);
// The bytes read in a code page, up to the first zero byte.
QString MultibyteNachUnicode(const QByteArray& bytes, int32_t codepage, int32_t flags = 0);
