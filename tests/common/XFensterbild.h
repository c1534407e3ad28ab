#pragma once

// What a window shows on the X server (see XBildschirm.h): its picture read
// back from the server by its window id, and whether it shows its controls
// rather than one flat colour (a window never painted stays black there).

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Once the window is exposed and the paints it asked for are done.
inline QImage XFensterbild(QWidget* fenster, int wartezeitMs = 3000) {
    if (!fenster) return {};
    QWidget* w = fenster->window();
    if (!QTest::qWaitForWindowExposed(w, wartezeitMs)) return {};
    // The server has the picture only after the flush: a few turns of the loop.
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < 150) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    QScreen* schirm = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return schirm->grabWindow(w->winId()).toImage();
}

// How many colours a rectangle of the picture holds (every second pixel).
inline int XFarbanzahl(const QImage& bild, QRect bereich = {}) {
    if (bild.isNull()) return 0;
    bereich = bereich.isNull() ? bild.rect() : bereich.intersected(bild.rect());
    QSet<QRgb> farben;
    for (int y = bereich.top(); y <= bereich.bottom(); y += 2)
        for (int x = bereich.left(); x <= bereich.right(); x += 2) farben.insert(bild.pixel(x, y) | 0xff000000u);
    return int(farben.size());
}

// The first control a user meets: the focus, else the first visible one
// that takes the focus by Tab.
// A window inside another (a working window in the main window's area)
// counts as the window its controls belong to.
inline QWidget* XErstesSteuerelement(QWidget* fenster) {
    QWidget* f = QApplication::focusWidget();
    if (f && fenster->isAncestorOf(f) && f->isVisible()) return f;
    for (QWidget* w = fenster->nextInFocusChain(); w && w != fenster; w = w->nextInFocusChain())
        if (fenster->isAncestorOf(w) && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->width() > 4) return w;
    return nullptr;
}

// Why the picture does not show the window's controls; empty when it does.
inline QString XBildFehler(QWidget* fenster, const QImage& bild) {
    if (bild.isNull()) return QStringLiteral("kein Bild (nicht gezeigt)");
    const int ganz = XFarbanzahl(bild);
    if (ganz < 3) return QStringLiteral("eine Fläche aus %1 Farbe(n)").arg(ganz);
    if (QWidget* s = XErstesSteuerelement(fenster)) {
        const QRect r(s->mapTo(fenster, QPoint(0, 0)), s->size());
        const qreal dpr = bild.width() / qreal(std::max(1, fenster->width()));
        const QRect imBild(QPoint(int(r.x() * dpr), int(r.y() * dpr)), QSize(int(r.width() * dpr), int(r.height() * dpr)));
        if (XFarbanzahl(bild, imBild) < 2)
            return QStringLiteral("das Steuerelement %1 ist eine Fläche").arg(s->objectName().isEmpty()
                                                                                   ? QString::fromLatin1(s->metaObject()->className())
                                                                                   : s->objectName());
    }
    return {};
}
