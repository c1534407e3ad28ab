/*
 * Tries the widget against one kind of input after another and writes through the first that fits.
 * FeldwertEinsetzen drops empty text and hands over to einsetzen, which runs the casts, with
 * inZeile serving what edits through a QLineEdit. Widgets that are none of these Qt classes go to
 * ueberEigenschaften, then to their focus proxy by recursion, then to their user property. A
 * refusal by a recognised Qt class ends the search.
 */
#include "app/WertkopieEinsetzen.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

bool inZeile(QLineEdit* zeile, const QString& text, bool ersetzen) {
    if (zeile->isReadOnly() || !zeile->isEnabled()) return false;
    if (ersetzen) {
        zeile->setText(text);
    } else {
        zeile->insert(text);
    }
    return true;
}

// A control of the program: VB-style "Text", "SelStart", "SelLength".
bool ueberEigenschaften(QWidget* w, const QString& text, bool ersetzen) {
    const QMetaObject* mo = w->metaObject();
    // Property names are case sensitive, so Qt's own lower-case "text", as on a QLabel, does not
    // match here.
    const int iText = mo->indexOfProperty("Text");
    if (iText < 0 || !mo->property(iText).isWritable()) return false;
    if (!w->isEnabled()) return false;
    const QVariant nurLesen = w->property("ReadOnly");
    if (nurLesen.isValid() && nurLesen.toBool()) return false;
    if (ersetzen) return w->setProperty("Text", text);
    const QString alt = w->property("Text").toString();
    bool ok1 = false, ok2 = false;
    int start = w->property("SelStart").toInt(&ok1);
    int laenge = w->property("SelLength").toInt(&ok2);
    if (!ok1 || !ok2) {
        start = static_cast<int>(alt.size());
        laenge = 0;
    }
    // Both values are cut to the current text before it is split. With "12345", SelStart 3 and
    // SelLength 9, start stays 3 and laenge becomes 2, so inserting "7" gives "1237" and the
    // cursor goes to 4.
    start = std::clamp(start, 0, static_cast<int>(alt.size()));
    laenge = std::clamp(laenge, 0, static_cast<int>(alt.size()) - start);
    if (!w->setProperty("Text", alt.left(start) + text + alt.mid(start + laenge))) return false;
    w->setProperty("SelStart", start + static_cast<int>(text.size()));
    w->setProperty("SelLength", 0);
    return true;
}

bool einsetzen(QWidget* feld, const QString& text, bool ersetzen, int tiefe) {
    // Depth 0 is the field itself, so at most eight proxies are followed; this also ends a chain
    // that loops.
    if (!feld || tiefe > 8) return false;
    if (auto* zeile = qobject_cast<QLineEdit*>(feld)) return inZeile(zeile, text, ersetzen);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(feld)) {
        if (edit->isReadOnly() || !edit->isEnabled()) return false;
        if (ersetzen) edit->setPlainText(text); else edit->insertPlainText(text);
        return true;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(feld)) {
        if (edit->isReadOnly() || !edit->isEnabled()) return false;
        if (ersetzen) edit->setPlainText(text); else edit->insertPlainText(text);
        return true;
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(feld)) {
        if (spin->isReadOnly() || !spin->isEnabled()) return false;
        auto* zeile = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        if (!zeile) return false;
        if (!inZeile(zeile, text, ersetzen)) return false;
        spin->interpretText();  // what it cannot read leaves the value as it was
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(feld)) {
        if (!combo->isEnabled()) return false;
        if (combo->isEditable() && combo->lineEdit()) return inZeile(combo->lineEdit(), text, ersetzen);
        // MatchFixedString compares the whole entry without regard to case; ersetzen plays no part
        // for a fixed list.
        const int i = combo->findText(text, Qt::MatchFixedString);
        if (i < 0) return false;
        combo->setCurrentIndex(i);
        return true;
    }
    if (ueberEigenschaften(feld, text, ersetzen)) return true;
    if (feld->focusProxy() && feld->focusProxy() != feld) return einsetzen(feld->focusProxy(), text, ersetzen, tiefe + 1);
    if (!feld->isEnabled()) return false;
    const QMetaProperty benutzer = feld->metaObject()->userProperty();
    // Writes the whole value even when ersetzen is false; the result is false if the text does not
    // convert to the property's type.
    if (benutzer.isValid() && benutzer.isWritable()) return benutzer.write(feld, text);
    return false;
}

}  // namespace

bool FeldwertEinsetzen(QWidget* feld, const QString& text, bool ersetzen) {
    if (text.isEmpty()) return false;
    return einsetzen(feld, text, ersetzen, 0);
}
