/*
 * Lays out child widgets as shares of the panel's size, so that they move and grow with it, and
 * paints a caption, a percentage fill and captions beside the children. m_kinder holds each
 * child's share, font size and the geometry last set here. On a resize, anpassen compares that
 * geometry with the real one to notice children moved from outside, renews their shares against
 * the old size and then applies all shares to the new one. m_entwurf is the size that font scaling
 * refers to.
 */
#include "platform/ui/ElastischesFeld.h"

#include <QChildEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QShortcut>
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
// Shares stay fractional and only the result is rounded, so repeated resizing adds up no error. A
// width share of 0.5 gives 201 pixels in a panel 401 wide.
QRect ausAnteil(const QRectF& a, const QSize& g) {
    return QRect(int(std::lround(a.x() * g.width())), int(std::lround(a.y() * g.height())),
                 int(std::lround(a.width() * g.width())), int(std::lround(a.height() * g.height())));
}
}  // namespace

// A child placed by the window was placed for the panel's size of then.
void ElastischesFeld::merken(QWidget* kind, const QSize& bezug) {
    // A reference without area would mean dividing by zero; the child then keeps the entry it has,
    // or gets none.
    if (bezug.width() <= 0 || bezug.height() <= 0) return;
    Eintrag& e = m_kinder[kind];
    const QRect g = kind->geometry();
    // A child at x 50 and 100 wide in a panel 200 wide gets the shares 0.25 and 0.5, which place
    // it at x 100 with width 200 once the panel is 400 wide.
    e.anteil = QRectF(g.x() / qreal(bezug.width()), g.y() / qreal(bezug.height()), g.width() / qreal(bezug.width()),
                      g.height() / qreal(bezug.height()));
    // Taken only while none is stored. A later reading could be an already scaled size, and the
    // factor would apply twice.
    if (e.schrift <= 0) e.schrift = kind->font().pointSizeF();
    e.gesetzt = g;
}

// Makes the present layout the new basis: earlier shares and font sizes are forgotten, and the
// font factor is 1 at this size.
void ElastischesFeld::EntwurfMerken() {
    m_entwurf = size();
    m_kinder.clear();
    for (QObject* o : children()) {
        // Child windows such as dialogs are positioned on the screen, not in the panel, so they
        // get no share.
        if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow()) merken(static_cast<QWidget*>(o), size());
    }
}

void ElastischesFeld::Anordnen(QWidget* kind, const QRectF& anteil) {
    if (!kind) return;
    // Qt hides a widget when its parent changes, so a child taken over here has to be shown again
    // by the caller.
    if (kind->parentWidget() != this) kind->setParent(this);
    if (m_entwurf.isEmpty()) m_entwurf = size();
    Eintrag& e = m_kinder[kind];
    e.anteil = anteil;
    if (e.schrift <= 0) e.schrift = kind->font().pointSizeF();
    // Remembered as the panel's own placement, so that anpassen does not mistake it for a move
    // from outside.
    e.gesetzt = ausAnteil(anteil, size());
    kind->setGeometry(e.gesetzt);
}

QRectF ElastischesFeld::Anteil(QWidget* kind) const { return m_kinder.value(kind).anteil; }

// bezug is the panel size for which the children's present geometry was made, not the size to fit
// them to; that is always size().
void ElastischesFeld::anpassen(const QSize& bezug) {
    if (width() <= 0 || height() <= 0) return;
    if (m_entwurf.isEmpty()) m_entwurf = bezug;
    for (QObject* o : children()) {
        if (!o->isWidgetType()) continue;
        auto* k = static_cast<QWidget*>(o);
        if (k->isWindow()) continue;
        auto it = m_kinder.find(k);
        if (it == m_kinder.end()) {
            // A child seen for the first time is only entered here; the loop below places it in
            // the same pass.
            merken(k, bezug);
            continue;
        }
        // Moved or sized by the window: its new place is its share. Only
        // held at its minimum or maximum size it keeps the share it had, or
        // a small first size would spoil the shares for good.
        const QRect g = k->geometry();
        // A child given width 10 but held at a minimum of 40 is expected at 40. If it is found so
        // at the same corner, it was not moved and keeps its share.
        const QSize begrenzt = it->gesetzt.size().expandedTo(k->minimumSize()).boundedTo(k->maximumSize());
        if (g != it->gesetzt && !(g.topLeft() == it->gesetzt.topLeft() && g.size() == begrenzt)) merken(k, bezug);
    }
    if (!m_kinderAnpassen) {
        // The children stay where they are and their shares follow, so switching the adjustment on
        // later starts from the layout then shown. The keys exist already, so merken inserts
        // nothing while the loop runs.
        for (auto it = m_kinder.begin(); it != m_kinder.end(); ++it) merken(it.key(), size());
        return;
    }
    // The tighter direction decides. From 400 x 300 to 800 x 450 the ratios are 2 and 1.5, so a 10
    // point font becomes 15 points.
    const qreal faktor = std::min(width() / qreal(m_entwurf.width()), height() / qreal(m_entwurf.height()));
    for (auto it = m_kinder.begin(); it != m_kinder.end(); ++it) {
        QWidget* k = it.key();
        it->gesetzt = ausAnteil(it->anteil, size());
        k->setGeometry(it->gesetzt);
        // Qt reports -1 as the point size of a font set in pixels; such fonts are not scaled.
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
    // The first resize event has no valid old size; the current one then serves as the reference.
    anpassen(vorher.isValid() && !vorher.isEmpty() ? vorher : size());
    Resize();
}

void ElastischesFeld::childEvent(QChildEvent* e) {
    QFrame::childEvent(e);
    if (e->type() == QEvent::ChildRemoved && e->child()->isWidgetType()) {
        // The child may already be in its destructor, so the pointer serves only as a key. Its
        // entries must go, or later passes would use a dead widget.
        auto* k = static_cast<QWidget*>(e->child());
        m_kinder.remove(k);
        if (m_beschriftungen.remove(k)) update();
        delete m_kurzwahlen.take(k);
    }
}

// --- child captions ---------------------------------------------------------------

void ElastischesFeld::setKindBeschriftung(QWidget* kind, const QString& text) {
    if (!kind) return;
    // The old shortcut goes first, since two active ones on the same key are ambiguous to Qt and
    // neither would raise activated.
    delete m_kurzwahlen.take(kind);
    if (text.isEmpty()) {
        m_beschriftungen.remove(kind);
    } else {
        m_beschriftungen.insert(kind, text);
        kind->installEventFilter(this);
        // The marked letter with Alt moves the focus to the child.
        const QKeySequence taste = QKeySequence::mnemonic(text);
        // A key in m_belegteTasten gets no shortcut here, but the caption is still shown.
        if (!taste.isEmpty() && !m_belegteTasten.contains(taste)) {
            auto* k = new QShortcut(taste, this);
            k->setContext(Qt::WidgetWithChildrenShortcut);
            QPointer<QWidget> ziel = kind;
            connect(k, &QShortcut::activated, this, [ziel] {
                if (ziel && ziel->isVisible() && ziel->isEnabled()) ziel->setFocus(Qt::ShortcutFocusReason);
            });
            m_kurzwahlen.insert(kind, k);
        }
    }
    update();
}

void ElastischesFeld::setBelegteTasten(const QList<QKeySequence>& tasten) {
    m_belegteTasten = tasten;
    // Loops over a copy, because setKindBeschriftung writes to m_beschriftungen. Setting each
    // caption again rebuilds the shortcuts against the new list.
    const QHash<QWidget*, QString> alle = m_beschriftungen;
    for (auto it = alle.constBegin(); it != alle.constEnd(); ++it) setKindBeschriftung(it.key(), it.value());
}

void ElastischesFeld::setBeschriftungPosition(int16_t position) {
    m_beschriftungPosition = position >= 0 && position <= 3 ? position : int16_t(0);
    update();
}

void ElastischesFeld::setBeschriftungAusrichtung(int16_t ausrichtung) {
    // The fallback 7 is right-aligned and vertically centred: 7 / 3 = 2 and 7 % 3 = 1.
    m_beschriftungAusrichtung = ausrichtung >= 0 && ausrichtung <= 8 ? ausrichtung : int16_t(7);
    update();
}

// The captions grow and shrink with the children's fonts.
QFont ElastischesFeld::beschriftungsschrift() const {
    // Uses the same factor and lower limit of 4 points as anpassen, and only when that scales the
    // children's fonts too.
    QFont f = font();
    if (m_schriftSkalieren && m_kinderAnpassen && !m_entwurf.isEmpty() && f.pointSizeF() > 0) {
        const qreal faktor = std::min(width() / qreal(m_entwurf.width()), height() / qreal(m_entwurf.height()));
        f.setPointSizeF(std::max(4.0, f.pointSizeF() * faktor));
    }
    return f;
}

namespace {
constexpr int kAbstand = 3;  // pixels between caption and child

// Needs 0 to 8, which the setter ensures. The quotient picks the horizontal part and the remainder
// the vertical one: 5 gives centred and bottom.
Qt::Alignment ausrichtungVon(int16_t a) {
    const Qt::Alignment waagrecht[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const Qt::Alignment senkrecht[3] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return waagrecht[a / 3] | senkrecht[a % 3];
}
}  // namespace

// Returns an empty rectangle for a child that has no caption, is hidden or belongs to another
// parent; paintEvent skips those.
QRect ElastischesFeld::KindBeschriftungsRechteck(QWidget* kind) const {
    const auto it = m_beschriftungen.constFind(kind);
    if (it == m_beschriftungen.constEnd() || !kind || kind->isHidden() || kind->parentWidget() != this) return {};
    const QFontMetrics fm(beschriftungsschrift());
    QString sichtbar = *it;
    // Measures the text as drawn, without the mnemonic marks: "&Name" counts as "Name" and "A&&B"
    // as "A&B".
    sichtbar.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const int breite = fm.horizontalAdvance(sichtbar) + 2;
    const int hoehe = fm.height();
    const QRect g = kind->geometry();
    switch (m_beschriftungPosition) {
    case 1: return QRect(g.left(), g.top() - kAbstand - hoehe, g.width(), hoehe);
    // QRect::right() is the last pixel inside, hence the + 1. A child at x 100 and 50 wide ends at
    // 149, so its caption starts at 153.
    case 2: return QRect(g.right() + 1 + kAbstand, g.top(), breite, g.height());
    case 3: return QRect(g.left(), g.bottom() + 1 + kAbstand, g.width(), hoehe);
    default: return QRect(g.left() - kAbstand - breite, g.top(), breite, g.height());
    }
}

bool ElastischesFeld::eventFilter(QObject* obj, QEvent* e) {
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // The captions are painted on the panel, outside the child, so the panel has to repaint
        // when the child moves, shows or hides.
        if (obj->isWidgetType() && m_beschriftungen.contains(static_cast<QWidget*>(obj))) update();
        break;
    default: break;
    }
    return QFrame::eventFilter(obj, e);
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
    // Any negative number becomes -1, which paintEvent takes as no fill at all; 140 becomes 100.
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
    // The pair comes first in the pattern, or one Windows line end would count as two breaks.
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
        // Whole-number division rounds down: 33 percent of 250 pixels fills 82.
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
            // The clip has to go, or the captions drawn next would be cut off at the edge of the
            // fill.
            p.setClipping(false);
        }
    }
    if (!m_beschriftungen.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(beschriftungsschrift());
        const Qt::Alignment a = ausrichtungVon(m_beschriftungAusrichtung);
        for (auto it = m_beschriftungen.constBegin(); it != m_beschriftungen.constEnd(); ++it) {
            const QRect r = KindBeschriftungsRechteck(it.key());
            if (!r.isEmpty()) p.drawText(r, int(a) | Qt::TextShowMnemonic | Qt::TextSingleLine, it.value());
        }
    }
    if (!m_caption.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(innen.adjusted(2, 1, -2, -1), int(m_ausrichtung) | Qt::TextWordWrap | Qt::TextShowMnemonic, CaptionZeilen().join(u'\n'));
    }
}

}  // namespace ui
