#pragma once

#include <QString>

// The folder of the icons: the program folder & "Grafik/", unless set.
QString Grafikverzeichnis();
void GrafikverzeichnisSetzen(const QString& ordner);
