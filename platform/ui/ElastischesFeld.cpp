#include "platform/ui/ElastischesFeld.h"

#include <QChildEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <cmath>

namespace ui {

ElastischesFeld::ElastischesFeld(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void ElastischesFeld::setResizeChildren(bool ja) {
    m_kinderAnpassen = ja;
    if (ja) anpassen();
}

void ElastischesFeld::setSchriftSkalieren(bool ja) {
    m_schriftSkalieren = ja;
    anpassen();
}

void ElastischesFeld::merken(QWidget* kind) {
    if (!kind || kind->isWindow() || width() <= 0 || height() <= 0) return;
    Eintrag e;
    const QRect g = kind->geometry();
    e.anteil = QRectF(g.x() / qreal(width()), g.y() / qreal(height()), g.width() / qreal(width()),
                      g.height() / qreal(height()));
    const auto alt = m_kinder.constFind(kind);
    e.schrift = alt != m_kinder.cend() && alt->schrift > 0 ? alt->schrift : kind->font().pointSizeF();
    m_kinder.insert(kind, e);
}

void ElastischesFeld::EntwurfMerken() {
    m_entwurf = size();
    m_kinder.clear();
    for (QObject* o : children()) {
        if (o->isWidgetType()) merken(static_cast<QWidget*>(o));
    }
}

void ElastischesFeld::Anordnen(QWidget* kind, const QRectF& anteil) {
    if (!kind) return;
    if (kind->parentWidget() != this) kind->setParent(this);
    Eintrag e;
    e.anteil = anteil;
    e.schrift = kind->font().pointSizeF();
    m_kinder.insert(kind, e);
    kind->installEventFilter(this);
    if (m_entwurf.isEmpty()) m_entwurf = size();
    const bool vorher = m_ordnet;
    m_ordnet = true;
    kind->setGeometry(QRect(int(std::lround(anteil.x() * width())), int(std::lround(anteil.y() * height())),
                            int(std::lround(anteil.width() * width())), int(std::lround(anteil.height() * height()))));
    m_ordnet = vorher;
}

QRectF ElastischesFeld::Anteil(QWidget* kind) const { return m_kinder.value(kind).anteil; }

void ElastischesFeld::anpassen() {
    if (!m_kinderAnpassen || width() <= 0 || height() <= 0) return;
    m_ordnet = true;
    const qreal faktor = m_entwurf.isEmpty()
                             ? 1.0
                             : std::min(width() / qreal(m_entwurf.width()), height() / qreal(m_entwurf.height()));
    for (auto it = m_kinder.begin(); it != m_kinder.end(); ++it) {
        QWidget* k = it.key();
        const QRectF& a = it->anteil;
        k->setGeometry(QRect(int(std::lround(a.x() * width())), int(std::lround(a.y() * height())),
                             int(std::lround(a.width() * width())), int(std::lround(a.height() * height()))));
        if (m_schriftSkalieren && it->schrift > 0) {
            QFont f = k->font();
            f.setPointSizeF(std::max(4.0, it->schrift * faktor));
            k->setFont(f);
        }
    }
    m_ordnet = false;
}

void ElastischesFeld::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    if (m_entwurf.isEmpty() && e->oldSize().isValid() && !e->oldSize().isEmpty()) {
        // The children were placed for the size before the first resize.
        m_entwurf = e->oldSize();
        for (auto it = m_kinder.begin(); it != m_kinder.end(); ++it) {
            const QRect g = it.key()->geometry();
            it->anteil = QRectF(g.x() / qreal(m_entwurf.width()), g.y() / qreal(m_entwurf.height()),
                                g.width() / qreal(m_entwurf.width()), g.height() / qreal(m_entwurf.height()));
        }
    }
    anpassen();
    Resize();
}

void ElastischesFeld::childEvent(QChildEvent* e) {
    QFrame::childEvent(e);
    if (!e->child()->isWidgetType()) return;
    auto* kind = static_cast<QWidget*>(e->child());
    if (e->type() == QEvent::ChildPolished || e->type() == QEvent::ChildAdded) {
        if (!m_kinder.contains(kind)) {
            kind->installEventFilter(this);
            merken(kind);
        }
    } else if (e->type() == QEvent::ChildRemoved) {
        m_kinder.remove(kind);
    }
}

bool ElastischesFeld::eventFilter(QObject* obj, QEvent* ev) {
    if (!m_ordnet && obj->isWidgetType() && (ev->type() == QEvent::Move || ev->type() == QEvent::Resize)) {
        auto* kind = static_cast<QWidget*>(obj);
        // Placed by the window: that place is its share from now on.
        if (kind->parentWidget() == this && width() > 0 && height() > 0) merken(kind);
    }
    return QFrame::eventFilter(obj, ev);
}

void ElastischesFeld::setCaption(const QString& text) {
    m_caption = text;
    update();
}

void ElastischesFeld::setCaptionAlignment(Qt::Alignment a) {
    m_ausrichtung = a;
    update();
}

void ElastischesFeld::setFloodPercent(int prozent) {
    m_prozent = prozent < 0 ? -1 : std::min(prozent, 100);
    update();
}

void ElastischesFeld::setFloodColor(const QColor& c) {
    m_fuellfarbe = c;
    update();
}

void ElastischesFeld::setFloodShowPct(bool ja) {
    m_prozentZeigen = ja;
    update();
}

QStringList ElastischesFeld::CaptionZeilen() const {
    static const QRegularExpression umbruch(QStringLiteral("\r\n|\r|\n"));
    if (m_caption.isEmpty()) return {};
    return m_caption.split(umbruch);
}

void ElastischesFeld::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    const QRect innen = contentsRect();
    if (m_prozent >= 0) {
        QRect voll = innen;
        voll.setWidth(innen.width() * m_prozent / 100);
        p.fillRect(voll, m_fuellfarbe);
        if (m_prozentZeigen) {
            const QString text = QString::number(m_prozent) + u'%';
            // The text in the fill's colour where it is empty, white on it.
            p.setPen(m_fuellfarbe);
            p.drawText(innen, Qt::AlignCenter, text);
            p.setClipRect(voll);
            p.setPen(Qt::white);
            p.drawText(innen, Qt::AlignCenter, text);
            p.setClipping(false);
        }
    }
    if (!m_caption.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(innen.adjusted(2, 1, -2, -1), int(m_ausrichtung) | Qt::TextWordWrap, CaptionZeilen().join(u'\n'));
    }
}

}  // namespace ui
