/*
 * Builds and places a balloon hint and keeps at most one as the current balloon. Both
 * SprechblaseZeigen overloads end in zeigen, which closes the previous balloon, creates a Blase,
 * keeps it on the screen and starts its timer. The balloon deletes itself once closed, by a click,
 * by the timer or by SprechblaseSchliessen. The shared pointer from aktuelle() is a QPointer, so
 * it turns null by itself when the widget is destroyed.
 */
#include "platform/ui/Sprechblase.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include "platform/ui/MsgBox.h"

namespace ui {

namespace {

QPointer<QWidget>& aktuelle() {
    static QPointer<QWidget> b;
    return b;
}

class Blase : public QWidget {
public:
    Blase(const QString& titel, const QString& text, Sprechblasensymbol symbol)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("Sprechblase"));
        setStyleSheet(QStringLiteral("#Sprechblase { background: #ffffe1; border: 1px solid #767676; }"));
        auto* raster = new QGridLayout(this);
        raster->setContentsMargins(8, 6, 8, 8);
        QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
        if (symbol == Sprechblasensymbol::Warnung) sp = QStyle::SP_MessageBoxWarning;
        if (symbol == Sprechblasensymbol::Fehler) sp = QStyle::SP_MessageBoxCritical;
        int spalte = 0;
        // Without a symbol no picture is added and both labels move into column 0, so no gap is
        // left on the left.
        if (symbol != Sprechblasensymbol::Keines) {
            auto* bild = new QLabel;
            bild->setPixmap(style()->standardIcon(sp).pixmap(16, 16));
            raster->addWidget(bild, 0, 0, Qt::AlignTop);
            spalte = 1;
        }
        auto* kopf = new QLabel(titel);
        QFont f = kopf->font();
        f.setBold(true);
        kopf->setFont(f);
        kopf->setObjectName(QStringLiteral("titel"));
        raster->addWidget(kopf, 0, spalte);
        auto* rumpf = new QLabel(ZeilenFuerAnzeige(text));
        rumpf->setObjectName(QStringLiteral("text"));
        rumpf->setWordWrap(true);
        rumpf->setMaximumWidth(360);
        raster->addWidget(rumpf, 1, spalte);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { close(); }
};

void zeigen(const QPoint& p, const QString& titel, const QString& text, Sprechblasensymbol symbol, int ms) {
    SprechblaseSchliessen();
    auto* b = new Blase(titel, text, symbol);
    // The size must be settled before the position is worked out, because the widget has not been
    // shown yet and the limits below use its width and height.
    b->adjustSize();
    QPoint ort = p;
    if (QScreen* s = QGuiApplication::screenAt(p)) {
        const QRect r = s->availableGeometry();
        // On a screen from 0 to 1919 a balloon 300 wide starts at 1619 at the latest. The inner
        // max keeps the upper limit from falling below the lower one, which std::clamp requires; a
        // balloon wider than the screen starts at its left edge.
        ort.setX(std::clamp(ort.x(), r.left(), std::max(r.left(), r.right() - b->width())));
        ort.setY(std::clamp(ort.y(), r.top(), std::max(r.top(), r.bottom() - b->height())));
    }
    b->move(ort);
    b->show();
    aktuelle() = b;
    // With b as context the timer ends with its balloon, so an old timer cannot close a newer one.
    // Zero or less sets no timer.
    if (ms > 0) QTimer::singleShot(ms, b, &QWidget::close);
}

}  // namespace

void SprechblaseZeigen(QWidget* ziel, const QString& titel, const QString& text, Sprechblasensymbol symbol,
                       int millisekunden) {
    if (!ziel) return;
    zeigen(ziel->mapToGlobal(QPoint(ziel->width() / 2, ziel->height())), titel, text, symbol, millisekunden);
}

void SprechblaseZeigen(const QPoint& bildschirm, const QString& titel, const QString& text, Sprechblasensymbol symbol,
                       int millisekunden) {
    zeigen(bildschirm, titel, text, symbol, millisekunden);
}

void SprechblaseSchliessen() {
    if (aktuelle()) aktuelle()->close();
    // close() only schedules the deletion, so the pointer is cleared by hand; otherwise the closed
    // balloon would count as current until the event loop runs.
    aktuelle() = nullptr;
}

QWidget* AktuelleSprechblase() { return aktuelle(); }

}  // namespace ui
