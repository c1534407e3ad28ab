#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <vector>

#include "platform/report/Projekt.h"

class QPainter;

namespace report {

class Entwurf;

// The page with its objects: placed, moved and sized with the mouse and the
// arrow keys on a grid in millimetres.
class Entwurfsflaeche : public QWidget {
    Q_OBJECT
public:
    explicit Entwurfsflaeche(Entwurf& e, QWidget* eltern = nullptr);

    double massstab() const { return m_massstab; }  // pixels per mm
    void massstabSetzen(double pixelProMm);
    double raster() const { return m_raster; }     // mm
    void rasterSetzen(double mm) { m_raster = mm > 0 ? mm : 1; }
    // Objects whose formulas do not compile, drawn with a red frame.
    void markenSetzen(std::vector<uint8_t> fehlerhaft);

    // Where an object or a page point lies on the widget.
    QRectF objektRechteck(int i) const;
    QPointF punkt(double xMm, double yMm) const;
    int objektBei(QPointF pixel) const;  // topmost, -1 for none

    // The page as the designer shows it, without grid and selection (the
    // sketch), scaled to pixelProMm.
    static void seiteMalen(QPainter& p, const Projekt& projekt, double pixelProMm, const std::vector<uint8_t>* marken = nullptr,
                           const std::vector<int>* auswahl = nullptr);
    static QSizeF seitengroesse(const Projekt& p);  // mm, as printed

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    double einrasten(double mm) const;
    bool aufGriff(QPointF pixel) const;

    Entwurf& m_entwurf;
    double m_massstab;
    double m_raster = 1.0;
    std::vector<uint8_t> m_marken;
    enum class Ziehen { Nichts, Verschieben, Groesse };
    Ziehen m_ziehen = Ziehen::Nichts;
    QPointF m_start;                 // pixel of the press
    std::vector<Rechteck> m_lagen;  // of the selected objects at the press
    bool m_bewegt = false;
};

}  // namespace report
