#include "platform/chart/Diagrammarten.h"

#include <array>

#include "platform/chart/Diagrammmodell.h"

namespace ui {

namespace {

using D = Darstellung;

// In the order of the kind list: "3D Bar", "2D Bar", "3D Line", ...
constexpr std::array<Darstellung, Diagrammmodell::ArtenAnzahl> Arten = {
    D::Balken,      D::Balken,      // 0 3D Bar, 1 2D Bar
    D::Linien,      D::Linien,      // 2 3D Line, 3 2D Line
    D::Flaechen,    D::Flaechen,    // 4 3D Area, 5 2D Area
    D::Stufen,      D::Stufen,      // 6 3D Step, 7 2D Step
    D::Kombination, D::Kombination, // 8 3D Combination, 9 2D Combination
    D::Querbalken,  D::Querbalken,  // 10 3D Horizontal Bar, 11 2D Horizontal Bar
    D::Balken,                      // 12 3D Clustered Bar
    D::Torten,      D::Torten,      // 13 3D Pie, 14 2D Pie
    D::Ring,                        // 15 2D Doughnut
    D::Punkte,                      // 16 2D XY
    D::Polarlinien,                 // 17 2D Polar
    D::Netz,                        // 18 2D Radar
    D::Blasen,                      // 19 2D Bubble
    D::HochTief,                    // 20 2D Hi-Lo
    D::Gantt,       D::Gantt,       // 21 2D Gantt, 22 3D Gantt
    D::Linien,      D::Linien,      // 23 3D Surface, 24 2D Contour
    D::Punkte,      D::Punkte,      // 25 3D Scatter, 26 3D XYZ
};

}  // namespace

Darstellung DiagrammDarstellung(int art) {
    if (art < 0 || art >= int(Arten.size())) return Darstellung::Balken;
    return Arten[size_t(art)];
}

}  // namespace ui
