#include "platform/ui/Fenster.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMargins>
#include <QLayout>

#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Tastencode.h"

namespace ui {

namespace {

std::vector<QPointer<QWidget>>& liste() {
    static std::vector<QPointer<QWidget>> l;
    return l;
}

void aufraeumen() {
    auto& l = liste();
    l.erase(std::remove_if(l.begin(), l.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }), l.end());
}

Fensterbasis* basisVon(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (auto* b = dynamic_cast<Fensterbasis*>(w)) return b;
        // A dialog of its own (a print preview, a file dialog) keeps its keys:
        // Escape there closes it, not the window that opened it.
        if (w->isWindow() && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet)) return nullptr;
    }
    return nullptr;
}

// Sees every key press once, at the control in focus, and hands it first to
// the window when it asked for key preview; F1 opens the window's help.
class Tastenvorschau : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(obj);
        QWidget* fokus = QApplication::focusWidget();
        if (fokus ? w != fokus : !w->isWindow()) return false;
        Fensterbasis* basis = basisVon(w);
        if (!basis) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        int code = Tastencode(*ke);
        const int shift = Umschaltstatus(*ke);
        if (basis->KeyPreview && code != 0) {
            basis->Form_KeyDown(code, shift);
            if (code == 0) return true;
        }
        if (code == vbKeyF1 && shift == 0) {
            int kontext = 0;
            for (QWidget* c = w; c && c != basis->fensterWidget()->parentWidget(); c = c->parentWidget()) {
                bool ok = false;
                int k = c->property("HelpContextID").toInt(&ok);
                if (ok && k > 0) {
                    kontext = k;
                    break;
                }
            }
            if (kontext == 0) kontext = basis->HelpContextID;
            if (kontext > 0) {
                HilfeZeigen(basis->fensterWidget(), Hilfedatei(), HilfeKontext, kontext);
            } else {
                HilfeZeigen(basis->fensterWidget(), Hilfedatei(), HilfeInhalt, 0);
            }
            return true;
        }
        return false;
    }
};

void vorschauEinrichten() {
    static QPointer<Tastenvorschau> filter;
    if (filter || !qApp) return;
    filter = new Tastenvorschau(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace

Fensterbasis::Fensterbasis(QString name) : m_name(std::move(name)) { vorschauEinrichten(); }
Fensterbasis::~Fensterbasis() = default;
void Fensterbasis::Form_KeyDown(int& KeyCode, int Shift) {
    (void)KeyCode;
    (void)Shift;
}

namespace Fensterliste {

void Anmelden(QWidget* fenster, bool hauptfenster) {
    if (!fenster) return;
    aufraeumen();
    auto& l = liste();
    if (std::find(l.begin(), l.end(), fenster) != l.end()) return;
    if (hauptfenster) {
        l.insert(l.begin(), QPointer<QWidget>(fenster));
    } else {
        l.emplace_back(fenster);
    }
}

void Abmelden(QWidget* fenster) {
    auto& l = liste();
    l.erase(std::remove(l.begin(), l.end(), fenster), l.end());
    aufraeumen();
}

int Anzahl() {
    aufraeumen();
    return int(liste().size());
}

QWidget* Fenster(int index) {
    aufraeumen();
    if (index < 0 || index >= int(liste().size())) return nullptr;
    return liste()[size_t(index)];
}

int Index(const QWidget* fenster) {
    aufraeumen();
    const auto& l = liste();
    for (size_t i = 0; i < l.size(); ++i) {
        if (l[i] == fenster) return int(i);
    }
    return -1;
}

QString NameVon(const QWidget* fenster) {
    if (!fenster) return {};
    if (auto* b = dynamic_cast<const Fensterbasis*>(fenster)) return b->Name();
    return fenster->objectName();
}

QWidget* Suchen(const QString& name, const QString& titelteil) {
    aufraeumen();
    for (const auto& p : liste()) {
        if (NameVon(p) != name) continue;
        if (titelteil.isEmpty() || p->windowTitle().contains(titelteil, Qt::CaseInsensitive)) return p;
    }
    return nullptr;
}

QWidget* NachTitel(const QString& titelteil) {
    aufraeumen();
    for (const auto& p : liste()) {
        if (p->windowTitle().contains(titelteil, Qt::CaseInsensitive)) return p;
    }
    return nullptr;
}

}  // namespace Fensterliste

// --- Arbeitsfenster ---

Arbeitsfenster::Arbeitsfenster(const QString& name, QWidget* parent) : QWidget(parent), Fensterbasis(name) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    Fensterliste::Anmelden(this);
}

Arbeitsfenster::~Arbeitsfenster() { Fensterliste::Abmelden(this); }

void Arbeitsfenster::Zeigen(QMdiArea* bereich) {
    if (!m_geladen) {
        m_geladen = true;
        Form_Load();
    }
    if (!m_unterfenster && bereich) {
        // The size the window gave itself; the area would size the frame by
        // the layout's hint, which knows nothing of fields placed by shares,
        // and the window would open with its toolbar alone.
        const QSize gewuenscht = testAttribute(Qt::WA_Resized) ? size() : QSize();
        m_unterfenster = bereich->addSubWindow(this);
        m_unterfenster->setAttribute(Qt::WA_DeleteOnClose);
        if (gewuenscht.isValid() && !gewuenscht.isEmpty()) {
            QMargins rand;
            if (QLayout* l = m_unterfenster->layout()) {
                l->activate();
                rand = l->contentsMargins();
            }
            QSize frame = gewuenscht.grownBy(rand);
            const QSize platz = bereich->viewport()->size();
            if (platz.width() > 50 && platz.height() > 50) frame = frame.boundedTo(platz);
            m_unterfenster->resize(frame);
        }
        connect(bereich, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (w && w == m_unterfenster) Form_Activate();
        });
    }
    if (m_unterfenster) {
        const bool erstesMal = !m_unterfenster->isVisible();
        m_unterfenster->show();
        // The area places a new window beside the others, and a wide one
        // then runs past its right or lower edge: it is moved back inside
        // (and made smaller only when it is larger than the area).
        if (erstesMal && bereich && !m_unterfenster->isMaximized() && !m_unterfenster->isMinimized()) {
            const QRect platz(QPoint(0, 0), bereich->viewport()->size());
            QRect r = m_unterfenster->geometry();
            if (platz.width() > 50 && platz.height() > 50 && !platz.contains(r)) {
                r.setSize(r.size().boundedTo(platz.size()));
                if (r.right() > platz.right()) r.moveRight(platz.right());
                if (r.bottom() > platz.bottom()) r.moveBottom(platz.bottom());
                if (r.left() < 0) r.moveLeft(0);
                if (r.top() < 0) r.moveTop(0);
                m_unterfenster->setGeometry(r);
            }
        }
        if (bereich) bereich->setActiveSubWindow(m_unterfenster);
    } else {
        show();
    }
}

void Arbeitsfenster::Entladen() {
    if (m_unterfenster) {
        m_unterfenster->close();
    } else {
        close();
    }
}

void Arbeitsfenster::closeEvent(QCloseEvent* e) {
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel) {
        e->ignore();
    } else {
        e->accept();
    }
}

bool Arbeitsfenster::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !m_unterfenster) Form_Activate();
    return QWidget::event(e);
}

// --- Dialogfenster ---

Dialogfenster::Dialogfenster(const QString& name, QWidget* parent) : QDialog(parent), Fensterbasis(name) {
    setObjectName(name);
    Fensterliste::Anmelden(this);
}

Dialogfenster::~Dialogfenster() { Fensterliste::Abmelden(this); }

int Dialogfenster::ZeigenModal() {
    if (!m_geladen) {
        m_geladen = true;
        Form_Load();
    }
    return exec();
}

void Dialogfenster::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous() || isMaximized() || isFullScreen()) return;
    // Placed while its layout was still smaller, a window grows by it at
    // showing: centred for the smaller size, its right part or its buttons
    // ran off the screen.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    // The screen, and its owner's window where that reaches further (a main
    // window larger than a small virtual screen).
    QRect platz = s->availableGeometry();
    if (QWidget* p = parentWidget()) platz = platz.united(p->window()->frameGeometry());
    QRect r = geometry();
    if (platz.contains(r)) return;
    // Moved only: its size is the layout's; one larger than the screen keeps
    // its top left corner (title and first controls) in sight.
    if (r.right() > platz.right()) r.moveRight(platz.right());
    if (r.bottom() > platz.bottom()) r.moveBottom(platz.bottom());
    if (r.left() < platz.left()) r.moveLeft(platz.left());
    if (r.top() < platz.top()) r.moveTop(platz.top());
    move(pos() + (r.topLeft() - geometry().topLeft()));
}

void Dialogfenster::done(int r) {
    // Every way out (buttons, Escape, the close box) ends here.
    if (isVisible()) {
        bool cancel = false;
        Form_Unload(cancel);
        if (cancel) return;
    }
    QDialog::done(r);
}

// --- focus ---

bool FokusWeiter(QWidget* von, bool rueckwaerts) {
    if (!von) return false;
    QWidget* rahmen = von->window();
    for (QWidget* w = von; w; w = w->parentWidget()) {
        if (dynamic_cast<Fensterbasis*>(w)) {
            rahmen = w;
            break;
        }
    }
    QWidget* w = von;
    for (int schutz = 0; schutz < 10000; ++schutz) {
        w = rueckwaerts ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == von) return false;
        if (!rahmen->isAncestorOf(w)) continue;
        if (!w->isVisibleTo(rahmen) || !w->isEnabled()) continue;
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        if (w->focusProxy()) continue;
        w->setFocus(rueckwaerts ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
    return false;
}

}  // namespace ui
