#include "core/Fensterposition.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Optionen.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Masse.h"
#include "platform/vb/Konvertierung.h"

namespace {

const QString kAnwendung = QStringLiteral("Taldrin");
const QString kPosition = QStringLiteral("Position");
const QString kZustand = QStringLiteral("State");

QString zahl(float wert) { return vb::CStr(vb::Variant(wert)); }

bool zahlLesen(const QString& text, float& wert) {
    try {
        wert = vb::CSng(vb::Variant(text));
        return true;
    } catch (const vb::Fehler&) {
        return false;
    }
}

}  // namespace

void FensterpositionSpeichern(const QString& abschnitt, int zustand, const Fensterplatz& p) {
    switch (zustand) {
    case 0:
        IniSchreiben(kAnwendung, abschnitt, kPosition,
                     vb::Variant(zahl(p.links) + u';' + zahl(p.oben) + u';' + zahl(p.breite) + u';' + zahl(p.hoehe)));
        IniSchreiben(kAnwendung, abschnitt, kZustand, vb::Variant(int16_t(0)));
        break;
    case 2:
        IniSchreiben(kAnwendung, abschnitt, kZustand, vb::Variant(int16_t(2)));
        break;
    default:
        IniSchreiben(kAnwendung, abschnitt, kPosition, vb::Variant(QString()));
        IniSchreiben(kAnwendung, abschnitt, kZustand, vb::Variant(QString()));
        break;
    }
}

Fensterwiederherstellung FensterpositionErmitteln(const QString& abschnitt, int prozent, bool schmal, bool niedrig,
                                                  const Fensterplatz& haupt, const Fensterplatz& entwurf) {
    Fensterwiederherstellung r;
    QString zustand = IniLesen(kAnwendung, abschnitt, kZustand, QString());
    if (prozent > 0 && !Optionen().ModaleFensterPositionen) zustand.clear();
    if (!zustand.isEmpty()) {
        int z = 0;
        try {
            z = WertImBereich(vb::CInt(vb::Variant(zustand)), 0, 2, 1);
        } catch (const vb::Fehler&) {
            z = 0;
        }
        const QString position = IniLesen(kAnwendung, abschnitt, kPosition, QString());
        if (!position.isEmpty()) {
            QStringList teile;
            float w[4];
            bool ok = TextZerlegen(position, QStringLiteral(";"), teile) >= 4;
            for (int i = 0; ok && i < 4; ++i) ok = zahlLesen(teile[i + 1], w[i]);
            if (ok) {
                r.verschieben = true;
                r.platz = {w[0], w[1], w[2], w[3]};
            }
        }
        r.zustandSetzen = true;
        r.zustand = z;
        return r;
    }
    Fensterplatz p = entwurf;
    if (prozent > 0) {
        const float anteil = static_cast<float>(prozent);
        if (schmal) {
            p.hoehe = anteil / 100.0f * haupt.hoehe;
            p.breite = anteil / 130.0f * haupt.breite;
        } else if (niedrig) {
            p.hoehe = anteil / 130.0f * haupt.hoehe;
            p.breite = anteil / 100.0f * haupt.breite;
        } else {
            p.hoehe = anteil / 100.0f * haupt.hoehe;
            p.breite = anteil / 100.0f * haupt.breite;
        }
    }
    p.links = (haupt.breite - p.breite) / 2.0f + haupt.links;
    p.oben = (haupt.hoehe - p.hoehe) / 2.0f + haupt.oben;
    r.verschieben = true;
    r.platz = p;
    return r;
}

namespace {

// The window that is moved: the frame inside the main window's area, or
// the top-level window.
QWidget* rahmen(QWidget* fenster) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(fenster->parentWidget())) return sub;
    return fenster->window();
}

QWidget* hauptfenster(QWidget* ausser) {
    QWidget* erstes = ui::Fensterliste::Fenster(0);
    if (qobject_cast<QMainWindow*>(erstes) && erstes != ausser) return erstes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w != ausser && w->isVisible()) return w;
    return nullptr;
}

Fensterplatz inTwips(const QRect& r) {
    return {static_cast<float>(ui::PixelZuTwipsX(r.x())), static_cast<float>(ui::PixelZuTwipsY(r.y())),
            static_cast<float>(ui::PixelZuTwipsX(r.width())), static_cast<float>(ui::PixelZuTwipsY(r.height()))};
}

// The placement kept: the window's own rectangle, never its frame. A frame
// stored and given back as the inside would grow the window by it at every
// opening under a window manager.
QRect eigen(QWidget* w) { return w->geometry(); }

// Where a window may stand: the work area of the main window for a frame
// inside it; a top-level window the main window's inside on the screen, or
// (a place the user left it at) anywhere on the screen.
QRect erlaubt(QWidget* w, QWidget* haupt, bool nurSchirm = false) {
    if (!w->isWindow() && w->parentWidget()) return QRect(QPoint(0, 0), w->parentWidget()->size());
    QScreen* s = haupt && haupt->screen() ? haupt->screen() : QGuiApplication::primaryScreen();
    const QRect schirm = s ? s->availableGeometry() : QRect();
    if (!nurSchirm && haupt && haupt->isVisible()) {
        const QRect innen = haupt->geometry().intersected(schirm.isValid() ? schirm : haupt->geometry());
        if (!innen.isEmpty()) return innen;
    }
    return schirm;
}

// Moved so that it lies inside bereich; one larger than bereich keeps its
// top left corner in it. The size stays the window's.
QRect hinein(QRect r, const QRect& bereich) {
    if (!bereich.isValid()) return r;
    if (r.right() > bereich.right()) r.moveRight(bereich.right());
    if (r.bottom() > bereich.bottom()) r.moveBottom(bereich.bottom());
    if (r.left() < bereich.left()) r.moveLeft(bereich.left());
    if (r.top() < bereich.top()) r.moveTop(bereich.top());
    return r;
}

int zustandVon(const QWidget* w) {
    if (w->windowState() & Qt::WindowMinimized) return 1;
    if (w->windowState() & Qt::WindowMaximized) return 2;
    return 0;
}

}  // namespace

void FensterpositionVerwalten(QWidget* fenster, bool speichern, bool beschriftung, int prozent, bool schmal,
                              bool niedrig) {
    if (!fenster) return;
    QString abschnitt = beschriftung ? fenster->windowTitle() : ui::Fensterliste::NameVon(fenster);
    if (abschnitt.isEmpty()) abschnitt = fenster->objectName();
    if (abschnitt.isEmpty()) return;
    QWidget* w = rahmen(fenster);

    if (speichern) {
        FensterpositionSpeichern(abschnitt, zustandVon(w), inTwips(eigen(w)));
        return;
    }

    QWidget* h = hauptfenster(w);
    QRect hauptRect;
    if (!w->isWindow() && w->parentWidget()) {
        hauptRect = erlaubt(w, h);  // centred in the work area it stands in
    } else if (h) {
        hauptRect = h->geometry();
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        hauptRect = s->availableGeometry();
    }
    const Fensterwiederherstellung r =
        FensterpositionErmitteln(abschnitt, prozent, schmal, niedrig, inTwips(hauptRect), inTwips(eigen(w)));
    if (r.verschieben) {
        const QRect ziel(ui::TwipsZuPixelX(r.platz.links), ui::TwipsZuPixelY(r.platz.oben),
                         ui::TwipsZuPixelX(r.platz.breite), ui::TwipsZuPixelY(r.platz.hoehe));
        // A stored place from a larger screen, or one centred on a main
        // window partly off the screen, must not open cut off.
        w->setGeometry(hinein(ziel, erlaubt(w, h, r.zustandSetzen)));
    }
    if (r.zustandSetzen) {
        Qt::WindowStates s = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (r.zustand == 1) s |= Qt::WindowMinimized;
        if (r.zustand == 2) s |= Qt::WindowMaximized;
        w->setWindowState(s);
    }
}

void FensterImArbeitsbereichHalten(QWidget* fenster) {
    if (!fenster) return;
    QWidget* w = rahmen(fenster);
    if (!w->isWindow()) return;
    QWidget* h = hauptfenster(w);
    if (!h) return;
    QRect bereich = h->geometry();
    if (auto* mw = qobject_cast<QMainWindow*>(h); mw && mw->centralWidget() && mw->centralWidget()->isVisible())
        bereich = QRect(mw->centralWidget()->mapToGlobal(QPoint(0, 0)), mw->centralWidget()->size());
    if (bereich.isEmpty()) return;
    // The layout's minimum may still widen a window not shown yet.
    if (QLayout* l = w->layout()) l->activate();
    QRect a = w->frameGeometry();
    const int dw = a.width() - w->width(), dh = a.height() - w->height();
    if (a.width() > bereich.width() || a.height() > bereich.height()) {
        w->resize(std::min(a.width(), bereich.width()) - dw, std::min(a.height(), bereich.height()) - dh);
        a = w->frameGeometry();
    }
    if (bereich.contains(a)) return;
    // Sticking out: centred in the area instead, as far as it fits.
    const int x = std::max(bereich.left(), bereich.left() + (bereich.width() - a.width()) / 2);
    const int y = std::max(bereich.top(), bereich.top() + (bereich.height() - a.height()) / 2);
    w->move(x, y);
}
