#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vb {

// Windows-1252, bijective on bytes: the five bytes the code page leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 controls of the same
// number, so every byte survives a round trip through QString.
char16_t Cp1252Zeichen(uint8_t byte);
// The byte of a character, or -1 when the code page has none.
int Cp1252Byte(char32_t zeichen);

QString Cp1252Dekodieren(const QByteArray& bytes);
QString Cp1252Dekodieren(const char* bytes, qsizetype laenge);
// Characters outside the code page become the replacement byte (one per
// character, also for those outside the BMP).
QByteArray Cp1252Kodieren(const QString& text, char ersatz = '?');
// True when every character of the text has a byte.
bool Cp1252Darstellbar(const QString& text);

}  // namespace vb
