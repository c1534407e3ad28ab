/*
 * Turns clicks on a row of buttons into moves of a data control and shows the current record's
 * caption. Each button click ends in Klicken, which raises Click and then calls the data control;
 * the text is not touched there but follows when positionGeaendert runs aktualisieren. m_teile
 * pairs the child widgets with their part numbers and serves both the hit test and the switching
 * of the bookmark buttons. Mouse moves over the children come in through an event filter and are
 * reported in twips of the bar. The bookmarks are kept here and dropped when the control or its
 * recordset changes.
 */
#include "platform/ui/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <QMouseEvent>
#include <QToolButton>

#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Masse.h"
#include "platform/vb/Konvertierung.h"

namespace ui {

Navigator::Navigator(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Without tracking, Qt sends move events only while a mouse button is held, so a plain hover
    // would raise no MouseMove. The children need the same setting for themselves.
    setMouseTracking(true);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    m_modus = new QLabel(QStringLiteral("\u25B6"), this);
    m_modus->setFixedWidth(16);
    m_modus->setAlignment(Qt::AlignCenter);
    m_modus->setMouseTracking(true);
    m_modus->installEventFilter(this);
    l->addWidget(m_modus);
    m_teile.emplace_back(TeilModus, m_modus);
    l->addWidget(knopf(TeilErster, QStringLiteral("|\u25C0")));
    l->addWidget(knopf(TeilSeiteZurueck, QStringLiteral("\u25C0\u25C0")));
    l->addWidget(knopf(TeilVorheriger, QStringLiteral("\u25C0")));
    m_beschriftung = new QLabel(this);
    m_beschriftung->setAlignment(Qt::AlignCenter);
    m_beschriftung->setMinimumWidth(60);
    m_beschriftung->setMouseTracking(true);
    m_beschriftung->installEventFilter(this);
    // The stretch factor gives the caption the spare width; the buttons keep their own.
    l->addWidget(m_beschriftung, 1);
    m_teile.emplace_back(TeilBeschriftung, m_beschriftung);
    l->addWidget(knopf(TeilNaechster, QStringLiteral("\u25B6")));
    l->addWidget(knopf(TeilSeiteVor, QStringLiteral("\u25B6\u25B6")));
    l->addWidget(knopf(TeilLetzter, QStringLiteral("\u25B6|")));
    l->addWidget(knopf(TeilLesezeichenSetzen, QStringLiteral("+")));
    l->addWidget(knopf(TeilLesezeichenLoeschen, QStringLiteral("\u2212")));
    l->addWidget(knopf(TeilLesezeichenSpringen, QStringLiteral("\u2192")));
}

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double helligkeit(const QColor& c) {
    auto kanal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * kanal(c.redF()) + 0.7152 * kanal(c.greenF()) + 0.0722 * kanal(c.blueF());
}

double kontrast(const QColor& a, const QColor& b) {
    const double x = helligkeit(a), y = helligkeit(b);
    // Taking the larger value first makes the order of the arguments irrelevant. The result runs
    // from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

void Navigator::changeEvent(QEvent* ev) {
    QFrame::changeEvent(ev);
    // setPalette below raises PaletteChange again; the flag stops this method from calling itself
    // without end.
    if (ev->type() != QEvent::PaletteChange || m_farbeWirdGesetzt) return;
    m_farbeWirdGesetzt = true;
    QPalette p = palette();
    const QColor grund = p.color(QPalette::Window);
    QColor text = p.color(QPalette::WindowText);
    // The set text colour stays if it reaches 4.5, otherwise black or white is taken, whichever
    // contrasts more. White on pure yellow gives 1.05 / 0.978, about 1.07, while black gives about
    // 19.6, so the text becomes black.
    if (kontrast(text, grund) < 4.5) text = kontrast(Qt::black, grund) >= kontrast(Qt::white, grund) ? QColor(Qt::black) : QColor(Qt::white);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Button, grund);
    setPalette(p);
    setAutoFillBackground(true);
    m_farbeWirdGesetzt = false;
}

// Creates a button and enters it in m_teile; the caller still has to add it to the layout.
QToolButton* Navigator::knopf(int teil, const QString& text) {
    auto* k = new QToolButton(this);
    k->setText(text);
    k->setAutoRaise(true);
    // A click on the bar leaves the keyboard focus in the field being edited.
    k->setFocusPolicy(Qt::NoFocus);
    k->setMouseTracking(true);
    k->installEventFilter(this);
    connect(k, &QToolButton::clicked, this, [this, teil] { Klicken(teil); });
    m_teile.emplace_back(teil, k);
    return k;
}

void Navigator::setDatensteuerung(Datensteuerung* daten) {
    // Drops the old control's connections to the bar, so that its moves no longer change this
    // caption.
    if (m_daten) disconnect(m_daten, nullptr, this, nullptr);
    m_daten = daten;
    // A bookmark is valid only for the recordset it was taken from.
    m_lesezeichen.clear();
    if (m_daten) {
        connect(m_daten, &Datensteuerung::positionGeaendert, this, &Navigator::aktualisieren);
        connect(m_daten, &Datensteuerung::recordsetGeaendert, this, [this] { m_lesezeichen.clear(); });
    }
    aktualisieren();
}

void Navigator::setCaption(const QString& text) {
    m_caption = text;
    aktualisieren();
}

void Navigator::setCaptionFeld(const QString& feld) {
    m_captionFeld = feld;
    aktualisieren();
}

QString Navigator::angezeigteBeschriftung() const { return m_beschriftung->text(); }

// One button can answer for the three because setLesezeichenKnoepfe switches them together.
// isHidden also gives the right answer while the window itself is not yet shown.
bool Navigator::LesezeichenKnoepfe() const {
    for (const auto& [teil, w] : m_teile) {
        if (teil == TeilLesezeichenSetzen) return !w->isHidden();
    }
    return false;
}

void Navigator::setLesezeichenKnoepfe(bool ja) {
    for (const auto& [teil, w] : m_teile) {
        // The bookmark parts have the highest numbers, 16 to 18, so this comparison picks just
        // them.
        if (teil >= TeilLesezeichenSetzen) w->setVisible(ja);
    }
}

// The fixed text stays when there is no control, no open recordset or no caption field. With a
// field set, the text is cleared first, so a missing record, a Null value or a failed read shows
// an empty caption.
void Navigator::aktualisieren() {
    QString text = m_caption;
    bool neu = false;
    if (m_daten) {
        const dao::Recordset rs = m_daten->Recordset();
        try {
            if (rs.istOffen()) {
                neu = rs.EditMode() == dao::dbEditAdd;
                if (!m_captionFeld.isEmpty()) {
                    text.clear();
                    // A record being added can be read even if the recordset stands at Bof or Eof.
                    if (neu || (!rs.Bof() && !rs.Eof())) {
                        const vb::Variant w = rs.Wert(m_captionFeld);
                        if (!w.istNull() && !w.istEmpty()) text = w.istText() ? w.textWert() : vb::CStr(w);
                    }
                }
            }
        } catch (const dao::DaoError&) {
        }
    }
    m_beschriftung->setText(text);
    m_modus->setText(neu ? QStringLiteral("*") : QStringLiteral("\u25B6"));
}

int Navigator::TeilBei(double xTwips, double yTwips) const {
    const QPoint p(TwipsZuPixelX(xTwips), TwipsZuPixelY(yTwips));
    if (!rect().contains(p)) return TeilKeiner;
    for (const auto& [teil, w] : m_teile) {
        // A hidden button keeps its last geometry, so without the visibility test it could still
        // be hit.
        if (w->isVisible() && w->geometry().contains(p)) return teil;
    }
    return TeilKeiner;
}

// Click is raised even without a data control. m_daten is tested after it, so a control exchanged
// by a handler is the one that moves.
void Navigator::Klicken(int teil) {
    Click(teil);
    if (!m_daten) return;
    switch (teil) {
    case TeilErster: m_daten->MoveFirst(); break;
    case TeilLetzter: m_daten->MoveLast(); break;
    case TeilVorheriger: m_daten->MovePrevious(); break;
    case TeilNaechster: m_daten->MoveNext(); break;
    case TeilSeiteZurueck: m_daten->Move(-m_seite); break;
    case TeilSeiteVor: m_daten->Move(m_seite); break;
    case TeilLesezeichenSetzen: {
        const dao::Recordset rs = m_daten->Recordset();
        try {
            if (rs.istOffen() && !rs.Bof() && !rs.Eof()) {
                const dao::Lesezeichen lz = rs.Bookmark();
                // A record already marked is not entered twice, so the jump button visits it once
                // per round.
                if (std::find(m_lesezeichen.begin(), m_lesezeichen.end(), lz) == m_lesezeichen.end())
                    m_lesezeichen.push_back(lz);
            }
        } catch (const dao::DaoError&) {
        }
        break;
    }
    case TeilLesezeichenLoeschen: {
        const dao::Recordset rs = m_daten->Recordset();
        try {
            if (rs.istOffen() && !rs.Bof() && !rs.Eof()) std::erase(m_lesezeichen, rs.Bookmark());
        } catch (const dao::DaoError&) {
        }
        break;
    }
    case TeilLesezeichenSpringen:
        if (!m_lesezeichen.empty()) {
            // Jumps go round the list: with three bookmarks the indexes are 0, 1, 2 and then 0
            // again. The test also catches an index left too high after bookmarks were deleted.
            if (m_naechstesZiel >= m_lesezeichen.size()) m_naechstesZiel = 0;
            m_daten->BookmarkSetzen(m_lesezeichen[m_naechstesZiel++]);
        }
        break;
    default:
        break;
    }
}

void Navigator::mausBewegt(QWidget* quelle, QMouseEvent* e) {
    // A child reports positions from its own corner; mapped to the bar they fit what TeilBei
    // expects.
    const QPoint p = quelle == this ? e->position().toPoint() : quelle->mapTo(this, e->position().toPoint());
    int knopf = 0;
    if (e->buttons() & Qt::LeftButton) knopf |= 1;
    if (e->buttons() & Qt::RightButton) knopf |= 2;
    // The modifiers are added as bits, so Shift with Ctrl gives 3.
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (e->modifiers() & Qt::ControlModifier) shift |= 2;
    if (e->modifiers() & Qt::AltModifier) shift |= 4;
    MouseMove(knopf, shift, PixelZuTwipsX(p.x()), PixelZuTwipsY(p.y()));
}

// Watches the children without consuming their events. The bar's tip is copied to the child before
// the child handles the ToolTip event, so it shows the current text.
bool Navigator::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::MouseMove && obj->isWidgetType()) {
        mausBewegt(static_cast<QWidget*>(obj), static_cast<QMouseEvent*>(ev));
    } else if (ev->type() == QEvent::ToolTip && obj->isWidgetType()) {
        // The bar's tip is what the window set for the part under the mouse.
        if (!toolTip().isEmpty()) static_cast<QWidget*>(obj)->setToolTip(toolTip());
    }
    return QFrame::eventFilter(obj, ev);
}

// Covers the bar's own surface, which the event filter does not see.
void Navigator::mouseMoveEvent(QMouseEvent* e) {
    mausBewegt(this, e);
    QFrame::mouseMoveEvent(e);
}

}  // namespace ui
