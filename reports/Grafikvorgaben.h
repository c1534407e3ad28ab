#pragma once

// The presentation both chart windows share: backdrop colour, 3-D view and
// gradient, stored as one text in the INI file (section "Grafik1", key
// "Vorgaben"), so the window closed last decides what the next one shows.

#include <QString>
#include <QStringList>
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
// dropped); a part missing leaves its field at zero, a part that is no value
// of its kind or out of range (a colour neither RGB nor a system colour, an
// elevation outside 0 to 90, a rotation outside 0 to 360) takes the field's
// default and is listed in ungueltig with the value found.
Grafikvorgaben GrafikvorgabenAusText(const QString& text, QStringList* ungueltig = nullptr);
// "16777215;30;60;Falsch;8421504"; angles as CStr writes them ("22,5").
QString GrafikvorgabenText(const Grafikvorgaben& v);

inline const QString GrafikAbschnitt = QStringLiteral("Grafik1");
Grafikvorgaben GrafikvorgabenLaden();
void GrafikvorgabenSpeichern(const Grafikvorgaben& v);
