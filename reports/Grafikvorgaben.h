#pragma once

// The presentation both chart windows share: backdrop colour, 3-D view and
// gradient, stored as one text in the INI file (section "Grafik1", key
// "Vorgaben"), so the window closed last decides what the next one shows.

#include <QString>
#include <cstdint>

struct Grafikvorgaben {
    int32_t Hintergrundfarbe = 0xFFFFFF;  // RGB, red in the low byte
    float Blickwinkel = 30;               // elevation, 0..90 degrees
    float Rotation = 60;                  // 0..360 degrees
    bool Farbverlauf = false;
    int32_t Verlaufsfarbe = 0x808080;
};

inline bool operator==(const Grafikvorgaben& a, const Grafikvorgaben& b) {
    return a.Hintergrundfarbe == b.Hintergrundfarbe && a.Blickwinkel == b.Blickwinkel && a.Rotation == b.Rotation &&
           a.Farbverlauf == b.Farbverlauf && a.Verlaufsfarbe == b.Verlaufsfarbe;
}

// Empty text: the defaults. Otherwise the five ";"-parts (a sixth and more
// dropped); a part missing or no value of its kind leaves its field at zero.
Grafikvorgaben GrafikvorgabenAusText(const QString& text);
// "16777215;30;60;Falsch;8421504"; angles as CStr writes them ("22,5").
QString GrafikvorgabenText(const Grafikvorgaben& v);

inline const QString GrafikAbschnitt = QStringLiteral("Grafik1");
Grafikvorgaben GrafikvorgabenLaden();
void GrafikvorgabenSpeichern(const Grafikvorgaben& v);
