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
    if (ja) anpassen(size());
}

void ElastischesFeld::setSchriftSkalieren(bool ja) {
    m_schriftSkalieren = ja;
    anpassen(size());
}

namespace {
QRect ausAnteil(const QRectF& a, const QSize& g) {
    return QRect(int(std::lround(a.x() * g.width())), int(std::lround(a.y() * g.height())),
                 int(std::lround(a.width() * g.width())), int(std::lround(a.height() * g.height())));
}
}  // namespace

// A child placed by the window was placed for the panel's size of then.
void ElastischesFeld::merken(QWidget* kind, const QSize& bezug) {
    if (bezug.width() <= 0 || bezug.height() <= 0) return;
    Eintrag& e = m_kinder[kind];
    const QRect g = kind->geometry();
    e.anteil = QRectF(g.x() / qreal(bezug.width()), g.y() / qreal(bezug.height()), g.width() / qreal(bezug.width()),
                      g.height() / qreal(bezug.height()));
    if (e.schrift <= 0) e.schrift = kind->font().pointSizeF();
    e.gesetzt = g;
}

void ElastischesFeld::EntwurfMerken() {
    m_entwurf = size();
    m_kinder.clear();
    for (QObject* o : children()) {
        if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow()) merken(static_cast<QWidget*>(o), size());
    }
}

void ElastischesFeld::Anordnen(QWidget* kind, const QRectF& anteil) {
    if (!kind) return;
    if (kind->parentWidget() != this) kind->setParent(this);
    if (m_entwurf.isEmpty()) m_entwurf = size();
    Eintrag& e = m_kinder[kind];
    e.anteil = anteil;
    if (e.schrift <= 0) e.schrift = kind->font().pointSizeF();
    e.gesetzt = ausAnteil(anteil, size());
    kind->setGeometry(e.gesetzt);
}

QRectF ElastischesFeld::Anteil(QWidget* kind) const { return m_kinder.value(kind).anteil; }

void ElastischesFeld::anpassen(const QSize& bezug) {
    if (width() <= 0 || height() <= 0) return;
    if (m_entwurf.isEmpty()) m_entwurf = bezug;
    for (QObject* o : children()) {
        if (!o->isWidgetType()) continue;
        auto* k = static_cast<QWidget*>(o);
        if (k->isWindow()) continue;
        auto it = m_kinder.find(k);
        if (it == m_kinder.end() || k->geometry() != it->gesetzt) merken(k, bezug);
    }
    if (!m_kinderAnpassen) {
        for (auto it = m_kinder.begin(); it != m_kinder.end(); ++it) merken(it.key(), size());
        return;
    }
    const qreal faktor = std::min(width() / qreal(m_entwurf.width()), height() / qreal(m_entwurf.height()));
    for (auto it = m_kinder.begin(); it != m_kinder.end(); ++it) {
        QWidget* k = it.key();
        it->gesetzt = ausAnteil(it->anteil, size());
        k->setGeometry(it->gesetzt);
        if (m_schriftSkalieren && it->schrift > 0) {
            QFont f = k->font();
            f.setPointSizeF(std::max(4.0, it->schrift * faktor));
            k->setFont(f);
        }
    }
}

void ElastischesFeld::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    const QSize vorher = e->oldSize();
    anpassen(vorher.isValid() && !vorher.isEmpty() ? vorher : size());
    Resize();
}

void ElastischesFeld::childEvent(QChildEvent* e) {
    QFrame::childEvent(e);
    if (e->type() == QEvent::ChildRemoved && e->child()->isWidgetType()) {
        m_kinder.remove(static_cast<QWidget*>(e->child()));
    }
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
        p.drawText(innen.adjusted(2, 1, -2, -1), int(m_ausrichtung) | Qt::TextWordWrap | Qt::TextShowMnemonic, CaptionZeilen().join(u'\n'));
    }
}

}  // namespace ui
