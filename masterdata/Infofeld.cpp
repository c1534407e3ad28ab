#include "masterdata/Infofeld.h"

#include <QMouseEvent>

#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

Infofeld::Infofeld(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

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
