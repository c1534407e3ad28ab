#pragma once

#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include "platform/ui/Steuerelement.h"

namespace ui {

// A sizing frame for designing a window on the screen: it lies over the
// window it holds, draws eight handles around it, and when the user drags
// the frame or a handle it moves and sizes itself and that window together.
// Frames come as a control array: each knows its index and reports with it.
// Position and size are in twips of the frame's container, kept as given
// from code (the pixels on screen are rounded from them).
class Groessenrahmen : public QWidget {
    Q_OBJECT
public:
    explicit Groessenrahmen(QWidget* container = nullptr, int index = 0);

    int Index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    // The window held; nullptr lets it go. Taking a window puts the frame
    // onto its place.
    QWidget* Fenster() const { return m_fenster; }
    void setFenster(QWidget* fenster);

    double Left() const { return m_twips.x(); }
    double Top() const { return m_twips.y(); }
    double Width() const { return m_twips.width(); }
    double Height() const { return m_twips.height(); }
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    // Set from code only the frame moves; FensterAusrichten puts the held
    // window onto it.
    void Move(double links, double oben, double breite, double hoehe);
    void FensterAusrichten();

    // The handles, 1 to 8 clockwise from the top left corner; 0 is the
    // inside (a drag there moves), -1 outside the frame.
    int GriffBei(const QPoint& punkt) const;
    QRect GriffRechteck(int griff) const;
    static constexpr int Griffgroesse = 7;

    // With the frame's index: it got the focus; the user moved or sized it.
    Ereignis<int> GotFocus;
    Ereignis<int> Resize;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void twipsAnwenden();
    void vonPixeln();
    void fensterSetzen(const QRect& rechteck);
    QRect gezogen(const QPoint& versatz) const;

    int m_index = 0;
    QPointer<QWidget> m_fenster;
    QRectF m_twips;
    QRect m_pixel;  // where the twips put the frame last
    int m_griff = -1;  // while the mouse drags: the handle, 0 the inside
    QPointF m_start;
    QRect m_startRechteck;
};

}  // namespace ui
