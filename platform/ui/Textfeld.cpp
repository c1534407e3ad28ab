/*
 * Holds the text of an input in m_wert and moves it between the edit widget, the bound value and a
 * drop-down editor. Typed text arrives through textUebernehmen, a program's value through setValue
 * and a bound one through gebundenenWertZeigen; textFuer hands it out for showing. The two setters
 * differ in the change mark: setValue sets it, a bound value clears it.
 */
#include "platform/ui/Textfeld.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/vb/Konvertierung.h"

namespace ui {

namespace {

// The drop-down editor: Ctrl+Enter takes the text; Escape or a click
// outside drops the changes.
class Texteditorfenster : public QFrame {
public:
    Texteditorfenster() {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(1, 1, 1, 1);
        editor = new QPlainTextEdit(this);
        l->addWidget(editor);
        setFocusProxy(editor);
        // The editor has the focus through the proxy, so its keys are caught by this filter before
        // it handles them.
        editor->installEventFilter(this);
    }
    QPlainTextEdit* editor;
    std::function<void(bool)> fertig;

protected:
    bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() != QEvent::KeyPress) return false;
        auto* e = static_cast<QKeyEvent*>(ev);
        if (e->key() == Qt::Key_Escape) {
            if (fertig) fertig(false);
            return true;
        }
        // Return is the main key, Enter the keypad's. Without Ctrl the key goes on to the editor
        // and breaks the line.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier)) {
            if (fertig) fertig(true);
            return true;
        }
        return false;
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && fertig) {
            fertig(false);
            return;
        }
        QFrame::keyPressEvent(e);
    }
};

}  // namespace

Textfeld::Textfeld(QWidget* parent, bool mehrzeilig) : Eingabefeld(parent, mehrzeilig) {
    if (mehrzeile()) {
        // Enter is a line break here.
        setTastenfunktion(FunktionUebernehmen, QString());
        connect(mehrzeile(), &QPlainTextEdit::textChanged, this, &Textfeld::laengeBegrenzen);
    }
}

void Textfeld::setMaxLength(int laenge) {
    m_maxLaenge = std::max(0, laenge);
    // 32767 is QLineEdit's own default limit; 0 would let nothing be typed.
    if (zeile()) zeile()->setMaxLength(m_maxLaenge > 0 ? m_maxLaenge : 32767);
    laengeBegrenzen();
}

void Textfeld::laengeBegrenzen() {
    if (m_maxLaenge <= 0) return;
    if (mehrzeile()) {
        const QString t = mehrzeile()->toPlainText();
        // setPlainText fires textChanged and so enters here again; the second pass finds the text
        // at the limit and stops. It also puts the cursor at the start, hence the saved position:
        // with limit 5 and the cursor at 6 it returns to 5.
        if (t.size() > m_maxLaenge) {
            QTextCursor c = mehrzeile()->textCursor();
            const int pos = std::min(c.position(), m_maxLaenge);
            mehrzeile()->setPlainText(t.left(m_maxLaenge));
            c = mehrzeile()->textCursor();
            c.setPosition(pos);
            mehrzeile()->setTextCursor(c);
        }
    } else if (Text().size() > m_maxLaenge) {
        zeile()->setText(Text().left(m_maxLaenge));
    }
}

void Textfeld::setPasswordChar(const QString& zeichen) {
    m_passwortZeichen = zeichen.left(1);
    if (zeile()) zeile()->setEchoMode(m_passwortZeichen.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

void Textfeld::setValue(const QString& text) {
    m_wert = m_maxLaenge > 0 ? text.left(m_maxLaenge) : text;
    setDataChanged(true);
    anzeigen();
}

void Textfeld::gebundenenWertZeigen(const vb::Variant& wert) {
    // Numbers and dates in a text input show as their plain text.
    m_wert = (wert.istNull() || wert.istEmpty()) ? QString() : wert.istText() ? wert.textWert() : vb::CStr(wert);
    anzeigen();
    setDataChanged(false);
}

QString Textfeld::textFuer(bool) const { return m_wert; }

bool Textfeld::textUebernehmen(const QString& text) {
    m_wert = text;
    return true;
}

QWidget* Textfeld::dropDownBauen() {
    auto* f = new Texteditorfenster;
    f->fertig = [this, f](bool nehmen) {
        if (nehmen && !ReadOnly()) {
            QString t = f->editor->toPlainText();
            // Each break becomes one blank, so the length stays and the cut after it counts the
            // same characters.
            if (!MultiLine()) t.replace(u'\n', u' ');
            if (m_maxLaenge > 0) t = t.left(m_maxLaenge);
            m_wert = t;
        }
        dropDownFertig(nehmen);
    };
    return f;
}

void Textfeld::dropDownVorbereiten(QWidget* w) {
    auto* f = static_cast<Texteditorfenster*>(w);
    // m_wert fills the editor, so Uebernehmen must come first.
    Uebernehmen();
    f->editor->setFont(font());
    f->editor->setPlainText(m_wert);
    f->setFixedSize(std::max(width(), 240), std::max(height() * 5, 120));
}

}  // namespace ui
