#pragma once

// The DOS code pages of old bank and export files: 850 (Western Europe) and
// 437 (the original PC set). Both define all 256 bytes, so they are
// bijective on bytes as Cp1252 is.

#include <QByteArray>
#include <QString>

namespace vb {

QString Cp850Dekodieren(const QByteArray& bytes);
QByteArray Cp850Kodieren(const QString& text, char ersatz = '?');
QString Cp437Dekodieren(const QByteArray& bytes);
QByteArray Cp437Kodieren(const QString& text, char ersatz = '?');

}  // namespace vb
