#pragma once

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QStringList>

// The visible texts of a scene that were shortened to fit ("W...", "M…"):
// a chart's legend and axis labels should be read whole.
inline QStringList GekuerzteTexte(const QGraphicsScene* szene) {
    QStringList texte;
    if (!szene) return texte;
    for (QGraphicsItem* i : szene->items()) {
        if (!i->isVisible()) continue;
        QString t;
        if (auto* g = dynamic_cast<QGraphicsTextItem*>(i)) t = g->toPlainText();
        else if (auto* s = dynamic_cast<QGraphicsSimpleTextItem*>(i)) t = s->text();
        if (t.endsWith(QStringLiteral("...")) || t.endsWith(QChar(0x2026))) texte << t;
    }
    return texte;
}
