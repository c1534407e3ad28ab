/*
 * Replaces the plain tooltip of a control with a titled hint, whose joined lines go to an
 * installable drawing function; null controls are ignored.
 */
#include "framework/Titelhinweis.h"

#include <QWidget>

Titelhinweisanzeige TitelhinweisZeigen;

QString Titelhinweistext(const QStringList& zeilen) { return zeilen.join(QChar(13)); }

void TitelhinweisSetzen(QWidget* steuerelement, const QStringList& zeilen) {
    if (!steuerelement) return;
    steuerelement->setToolTip(QString());
    if (TitelhinweisZeigen)
        TitelhinweisZeigen(steuerelement, Titelhinweistext(zeilen), QStringLiteral("Hinweis:"), HinweisSymbolInfo);
}
