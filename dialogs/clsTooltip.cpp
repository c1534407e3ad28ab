// The tip window of one control: a title line with an icon and the text's
// own lines, never wrapped, shown while the mouse rests on the control, also
// over a window that is not active.

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "dialogs/Corvexa.h"

namespace corvexa {

namespace {

// Enter starts this delay, and zeigen runs when it has passed without one of the events that stop
// it.
constexpr int kVerzoegerung = 500;    // ms before the tip shows
// Counted from zeigen. When the time is up the window hides, and it takes another Enter event on
// the control to bring the tip back.
constexpr int kAnzeigedauer = 32000;  // ms the tip stays up

// Brings line ends to one form for the label. The pair \r\n has to go first: "a\r\nb\rc" becomes
// "a\nb\nc", while replacing \r first would leave an empty line after a.
QString zeilen(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

class Hinweisfenster final : public QFrame {
public:
    // The window has no parent, so neither the control nor its window deletes it. That is the task
    // of clsTooltipKlasse, which holds the pointer.
    Hinweisfenster(QWidget* steuerelement, const QString& text, const QString& titel, int32_t symbol)
        : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus),
          m_steuerelement(steuerelement) {
        setObjectName(QStringLiteral("clsTooltip"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        QPalette p = palette();
        p.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
        p.setColor(QPalette::WindowText, Qt::black);
        setPalette(p);
        setAutoFillBackground(true);

        auto* spalte = new QVBoxLayout(this);
        spalte->setContentsMargins(6, 4, 6, 4);
        spalte->setSpacing(4);
        auto* kopf = new QHBoxLayout;
        kopf->setSpacing(4);
        Symbol = new QLabel(this);
        Symbol->setObjectName(QStringLiteral("Symbol"));
        // The picture for a value in the range that is neither Warnung nor Fehler. Outside the
        // range the label gets no picture and is hidden, so the title moves to the left edge.
        QStyle::StandardPixmap bild = QStyle::SP_MessageBoxInformation;
        if (symbol == clsTooltip::Warnung) bild = QStyle::SP_MessageBoxWarning;
        if (symbol == clsTooltip::Fehler) bild = QStyle::SP_MessageBoxCritical;
        if (symbol >= clsTooltip::Information && symbol <= clsTooltip::Fehler)
            Symbol->setPixmap(style()->standardIcon(bild).pixmap(16, 16));
        Symbol->setVisible(symbol >= clsTooltip::Information && symbol <= clsTooltip::Fehler);
        kopf->addWidget(Symbol);
        Titel = new QLabel(titel, this);
        Titel->setObjectName(QStringLiteral("Titel"));
        Titel->setTextFormat(Qt::PlainText);
        QFont fett = Titel->font();
        fett.setBold(true);
        Titel->setFont(fett);
        kopf->addWidget(Titel, 1);
        spalte->addLayout(kopf);
        Text = new QLabel(zeilen(text), this);
        Text->setObjectName(QStringLiteral("Text"));
        Text->setTextFormat(Qt::PlainText);
        Text->setWordWrap(false);
        spalte->addWidget(Text);

        m_verzoegerung->setSingleShot(true);
        m_verzoegerung->setInterval(kVerzoegerung);
        connect(m_verzoegerung, &QTimer::timeout, this, [this] { zeigen(); });
        m_anzeigedauer->setObjectName(QStringLiteral("Anzeigedauer"));
        m_anzeigedauer->setSingleShot(true);
        m_anzeigedauer->setInterval(kAnzeigedauer);
        connect(m_anzeigedauer, &QTimer::timeout, this, [this] { hide(); });
        if (steuerelement) steuerelement->installEventFilter(this);
    }

    ~Hinweisfenster() override {
        if (m_steuerelement) m_steuerelement->removeEventFilter(this);
    }

    QLabel* Symbol;
    QLabel* Titel;
    QLabel* Text;

protected:
    // Watches the control and steers both timers. It returns false in every case, so the control
    // still receives the events seen here.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_steuerelement) {
            switch (e->type()) {
            case QEvent::Enter: m_verzoegerung->start(); break;
            case QEvent::Leave:
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
            case QEvent::Hide:
            case QEvent::KeyPress:
                m_verzoegerung->stop();
                m_anzeigedauer->stop();
                hide();
                break;
            default: break;
            }
        }
        return false;
    }

private:
    void zeigen() {
        // The control can be deleted or hidden while the delay runs. After a deletion the QPointer
        // is null.
        if (!m_steuerelement || !m_steuerelement->isVisible()) return;
        // Has to come before the placing below, which calculates with width() and height().
        adjustSize();
        QPoint ort = QCursor::pos() + QPoint(2, 20);
        // With the pointer outside the control, the spot beside the pointer would say nothing
        // about it, so the tip goes 2 pixels below the control's lower left corner.
        if (!m_steuerelement->rect().contains(m_steuerelement->mapFromGlobal(QCursor::pos())))
            ort = m_steuerelement->mapToGlobal(QPoint(0, m_steuerelement->height() + 2));
        if (QScreen* s = QGuiApplication::screenAt(ort)) {
            const QRect b = s->availableGeometry();
            // Keeps the tip inside the usable part of the screen. With b reaching from 0 to 1919
            // and a width of 300, x = 1800 becomes 1619. The outer max lets the left edge win when
            // the tip is wider than the screen.
            ort.setX(std::max(b.left(), std::min(ort.x(), b.right() - width())));
            ort.setY(std::max(b.top(), std::min(ort.y(), b.bottom() - height())));
        }
        move(ort);
        show();
        raise();
        m_anzeigedauer->start();
    }

    QPointer<QWidget> m_steuerelement;
    QTimer* m_verzoegerung = new QTimer(this);
    QTimer* m_anzeigedauer = new QTimer(this);
};

class clsTooltipKlasse final : public clsTooltip {
public:
    ~clsTooltipKlasse() override { delete m_fenster.data(); }

    void DisplayTooltip(QWidget* ControlHandle, const QString& TooltipText, const QString& TipTitel,
                        int32_t mIconform) override {
        // One window per object: a second call replaces the first.
        delete m_fenster.data();
        // The old tip is already gone here, so a call without a control just switches the tip off.
        if (!ControlHandle) return;
        m_fenster = new Hinweisfenster(ControlHandle, TooltipText, TipTitel, mIconform);
    }

    // Null before the first call and after a call without a control.
    QWidget* Tipfenster() const override { return m_fenster.data(); }

private:
    QPointer<QWidget> m_fenster;
};

}  // namespace

}  // namespace corvexa

TALDRIN_OBJEKTFABRIK(clsTooltip, corvexa::clsTooltipKlasse)
