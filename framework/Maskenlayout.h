#pragma once

#include <QString>
#include <array>
#include <functional>
#include <cstdint>

// Place, size and colours of one booking-mask element, in percent of the
// mask container. Colours are OLE colours (high bit: system colour).
struct MaskenFeldLayout {
    float Links = 0;
    float Oben = 0;
    float Breite = 0;   // 0: the element keeps its designed place and size
    float Hoehe = 0;
    bool Ausgeblendet = false;
    int32_t Textfarbe = 0;
    int32_t Hintergrundfarbe = 0;
    QString Beschriftung;
    QString Hilfstext;
    bool operator==(const MaskenFeldLayout&) const = default;
};

struct MaskenLayoutAllgemeinTyp {
    int32_t Textfarbe = 0;
    int32_t Hintergrundfarbe = 0;
    int32_t Eingabehintergrund = 0;
    int16_t BeschriftungPosition = 0;     // 0 left, 1 above, 2 right, 3 below
    int16_t BeschriftungAusrichtung = 0;  // 0..8, left top .. right bottom
    QString Eingabereihenfolge;           // entry-field numbers, each followed by ","
    bool operator==(const MaskenLayoutAllgemeinTyp&) const = default;
};

constexpr int MaskenElementAnzahl = 33;
constexpr int16_t Benutzermaske = -1;

// Index 1..33; element 0 is unused.
extern std::array<MaskenFeldLayout, MaskenElementAnzahl + 1> MaskenLayout;
extern MaskenLayoutAllgemeinTyp MaskenLayoutAllgemein;

// Fills the layout for mask code 0..3 (the standard masks) or -1 (the
// user's own from the INI section "BuchungsmaskeV9"). An incomplete user
// mask falls back to standard mask 0 and sets Maskencode to 0.
void MaskenlayoutVorgeben(int16_t& Maskencode);

// The same with the element and "Allgemein" texts given by a function
// (key -> value, "" when missing) instead of the INI file.
void MaskenlayoutAusTexten(int16_t& Maskencode, const std::function<QString(const QString& schluessel)>& lesen);

// The stored text of a standard mask's element (1..33) or of its mask-wide
// values (element 0); empty for other codes.
QString StandardMaskentext(int16_t form, int element);
