#pragma once

#include <QIcon>
#include <QString>

namespace ui {

// The existing file that the path names, the last part of the name matched
// without regard to case ("Konten32.ICO" finds "Konten32.ico"); empty when
// there is none. Stored settings may use either separator.
QString DateiFinden(const QString& pfad);
bool BilddateiVorhanden(const QString& pfad);

// A picture file (.ico with all its sizes, .bmp, .png ...); an empty icon
// when the file is missing or unreadable (VB's LoadPicture).
QIcon BildLaden(const QString& pfad);

}  // namespace ui
