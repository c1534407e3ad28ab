/*
 * Shows a bound value as text in a label that lines up with the input fields around it. The value
 * itself is kept beside the text, so gebundenerWert returns it unformatted.
 */
#include "masterdata/Infofeld.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>

#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

Infofeld::Infofeld(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Setting a format later does not redraw the text, so setFormat belongs before this call.
void Infofeld::gebundenenWertZeigen(const vb::Variant& wert) {
    m_wert = wert;
    if (wert.istNull() || wert.istEmpty()) {
        setText(QString());
    } else if (m_format.isEmpty()) {
        setText(vb::CStr(wert));
    } else {
        setText(vb::Format(wert, m_format));
    }
}

void Infofeld::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        emit DblClick();
        e->accept();
        return;
    }
    QLabel::mouseDoubleClickEvent(e);
}

int Infofeld::feldhoehe() const {
    if (m_feldhoehe < 0) {
        // An input field is a frame around a frameless line with one pixel
        // of margin; a label alone is only as tall as its text.
        QLineEdit zeile;
        zeile.setFrame(false);
        zeile.setFont(font());
        // With a line height of 20 and a frame of 1 this gives 20 + 2 + 2 = 24.
        m_feldhoehe = zeile.sizeHint().height() + 2 + 2 * frameWidth();
    }
    return m_feldhoehe;
}

QSize Infofeld::sizeHint() const {
    const QSize s = QLabel::sizeHint();
    return {s.width(), std::max(s.height(), feldhoehe())};
}

// The same lower limit as in sizeHint keeps a layout from squeezing the label below field height.
QSize Infofeld::minimumSizeHint() const {
    const QSize s = QLabel::minimumSizeHint();
    return {s.width(), std::max(s.height(), feldhoehe())};
}

void Infofeld::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        // Cleared before updateGeometry, so that the layout gets a newly measured height.
        m_feldhoehe = -1;
        updateGeometry();
    }
    QLabel::changeEvent(e);
}
