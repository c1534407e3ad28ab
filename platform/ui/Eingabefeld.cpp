/*
 * Keeps the typed text and the stored value apart: subclasses turn the value into text with
 * textFuer and read text back with textUebernehmen. Typing only sets m_getippt. The text is taken
 * by Uebernehmen, by leaving the field, or before stepping and opening the drop-down, and the
 * editor then shows the value in the form for its focus state. Keys reach tasteDruecken through
 * the event filter on the editor. m_intern is set around most of the control's own text writes, so
 * that textGeaendert does not count them as typing.
 */
#include "platform/ui/Eingabefeld.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QToolButton>

#include "platform/ui/Ereignisse.h"
#include "platform/ui/Tastencode.h"

namespace ui {

namespace {

// Returns 0 for an unknown or empty name, which TastenLesen drops. Case and surrounding blanks do
// not matter.
int tastencodeAusName(const QString& roh) {
    const QString n = roh.trimmed().toUpper();
    if (n.isEmpty()) return 0;
    if (n.size() >= 2 && n[0] == u'F') {
        bool ok = false;
        const int f = n.mid(1).toInt(&ok);
        // The function key codes are consecutive, so F5 gives vbKeyF1 + 4. F25 fails the range
        // check, is not in the table either and ends as 0.
        if (ok && f >= 1 && f <= 24) return vbKeyF1 + f - 1;
    }
    static const QMap<QString, int> namen = {
        {QStringLiteral("ENTER"), vbKeyReturn}, {QStringLiteral("RETURN"), vbKeyReturn},
        {QStringLiteral("~"), vbKeyReturn},     {QStringLiteral("ESC"), vbKeyEscape},
        {QStringLiteral("ESCAPE"), vbKeyEscape}, {QStringLiteral("TAB"), vbKeyTab},
        {QStringLiteral("UP"), vbKeyUp},         {QStringLiteral("DOWN"), vbKeyDown},
        {QStringLiteral("LEFT"), vbKeyLeft},     {QStringLiteral("RIGHT"), vbKeyRight},
        {QStringLiteral("HOME"), vbKeyHome},     {QStringLiteral("END"), vbKeyEnd},
        {QStringLiteral("PGUP"), vbKeyPageUp},   {QStringLiteral("PGDN"), vbKeyPageDown},
        {QStringLiteral("DEL"), vbKeyDelete},    {QStringLiteral("DELETE"), vbKeyDelete},
        {QStringLiteral("INS"), vbKeyInsert},    {QStringLiteral("INSERT"), vbKeyInsert},
        {QStringLiteral("BS"), vbKeyBack},       {QStringLiteral("BACKSPACE"), vbKeyBack},
        {QStringLiteral("SPACE"), vbKeySpace},
    };
    if (auto it = namen.find(n); it != namen.end()) return it.value();
    // For A to Z and 0 to 9 the VB key code equals the character code, which is why n had to be
    // upper-cased first.
    if (n.size() == 1 && ((n[0] >= u'A' && n[0] <= u'Z') || (n[0] >= u'0' && n[0] <= u'9')))
        return n[0].unicode();
    return 0;
}

}  // namespace

// Reads one key per turn: separators, then modifiers, then a name in braces or a bare one. "^{F4},
// {F8}" gives vbKeyF4 with vbCtrlMask and vbKeyF8 with shift 0.
std::vector<Taste> TastenLesen(const QString& text) {
    std::vector<Taste> tasten;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        Taste t;
        while (i < n && (text[i] == u',' || text[i].isSpace())) ++i;
        while (i < n && (text[i] == u'^' || text[i] == u'+' || text[i] == u'%')) {
            // Modifiers add up, so "^+{F4}" needs Ctrl and Shift together.
            t.shift |= text[i] == u'^' ? vbCtrlMask : text[i] == u'+' ? vbShiftMask : vbAltMask;
            ++i;
        }
        if (i >= n) break;
        QString name;
        if (text[i] == u'{') {
            const int ende = int(text.indexOf(u'}', i + 1));
            // A brace that is never closed ends the reading; the keys found before it are kept.
            if (ende < 0) break;
            name = text.mid(i + 1, ende - i - 1);
            i = ende + 1;
        } else {
            // A bare name runs to the next comma, blanks included, so "A B" is one unknown name
            // and not two keys.
            int j = i;
            while (j < n && text[j] != u',') ++j;
            name = text.mid(i, j - i);
            i = j;
        }
        t.code = tastencodeAusName(name);
        if (t.code != 0) tasten.push_back(t);
    }
    return tasten;
}

// Creates exactly one of m_zeile and m_mehr for the life of the object. The other stays null, and
// the methods below test for it to choose their branch.
Eingabefeld::Eingabefeld(QWidget* parent, bool mehrzeilig) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    if (mehrzeilig) {
        m_mehr = new QPlainTextEdit(this);
        m_mehr->setFrameStyle(QFrame::NoFrame);
        m_mehr->setTabChangesFocus(true);
        l->addWidget(m_mehr);
        connect(m_mehr, &QPlainTextEdit::textChanged, this, &Eingabefeld::textGeaendert);
    } else {
        m_zeile = new QLineEdit(this);
        m_zeile->setFrame(false);
        l->addWidget(m_zeile);
        connect(m_zeile, &QLineEdit::textChanged, this, &Eingabefeld::textGeaendert);
    }
    // The filter sees the editor's keys and focus changes before the editor does, so it can
    // consume a key.
    editor()->installEventFilter(this);
    setFocusProxy(editor());
    setFocusPolicy(Qt::StrongFocus);
    m_knopf = new QToolButton(this);
    m_knopf->setArrowType(Qt::DownArrow);
    // Without focus of its own the button does not pull the focus out of the editor, which would
    // count as leaving the field and take the text.
    m_knopf->setFocusPolicy(Qt::NoFocus);
    m_knopf->setAutoRaise(true);
    m_knopf->hide();
    l->addWidget(m_knopf);
    connect(m_knopf, &QToolButton::clicked, this, [this] {
        if (DropDownOffen()) {
            DropDownSchliessen();
        } else {
            editor()->setFocus(Qt::MouseFocusReason);
            DropDownOeffnen();
        }
    });
    setTastenfunktion(FunktionDropDown, QStringLiteral("{F2}"));
    setTastenfunktion(FunktionUebernehmen, QStringLiteral("{Enter}"));
}

Eingabefeld::~Eingabefeld() {
    // The QPointer is null when the popup has already been destroyed, so it is not deleted twice.
    if (m_popup) delete m_popup.data();
}

QWidget* Eingabefeld::editor() const {
    if (m_mehr) return m_mehr;
    return m_zeile;
}

bool Eingabefeld::hatFokus() const { return m_fokus; }

QString Eingabefeld::Text() const {
    if (m_mehr) return m_mehr->toPlainText();
    return m_zeile->text();
}

// Writes only a text that differs. Setting the same text again would move the cursor and drop the
// selection.
void Eingabefeld::editorSetzen(const QString& text) {
    if (m_mehr) {
        if (m_mehr->toPlainText() != text) m_mehr->setPlainText(text);
    } else if (m_zeile->text() != text) {
        m_zeile->setText(text);
    }
}

void Eingabefeld::setText(const QString& text) {
    editorSetzen(text);
    // Set here as well because an unchanged text sends no signal, and Uebernehmen returns early
    // without this flag. While the field has the focus, the text waits like a typed one.
    m_getippt = true;
    if (!m_fokus) Uebernehmen();
}

int Eingabefeld::SelStart() const {
    if (m_mehr) {
        const QTextCursor c = m_mehr->textCursor();
        return c.selectionStart();
    }
    // QLineEdit reports -1 as the selection start when nothing is selected, so the cursor position
    // stands in.
    return m_zeile->hasSelectedText() ? m_zeile->selectionStart() : m_zeile->cursorPosition();
}

void Eingabefeld::setSelStart(int pos) {
    // In a text of 3 characters, position 10 becomes 3.
    pos = std::clamp(pos, 0, int(Text().size()));
    if (m_mehr) {
        QTextCursor c = m_mehr->textCursor();
        c.setPosition(pos);
        m_mehr->setTextCursor(c);
    } else {
        m_zeile->setCursorPosition(pos);
    }
}

int Eingabefeld::SelLength() const {
    if (m_mehr) {
        const QTextCursor c = m_mehr->textCursor();
        return c.selectionEnd() - c.selectionStart();
    }
    return int(m_zeile->selectedText().size());
}

void Eingabefeld::setSelLength(int laenge) {
    // The selection grows from the current start, so SelStart has to be set before SelLength. With
    // 5 characters and a start of 3, a length of 9 is cut to 2.
    const int start = SelStart();
    laenge = std::clamp(laenge, 0, int(Text().size()) - start);
    if (m_mehr) {
        QTextCursor c = m_mehr->textCursor();
        c.setPosition(start);
        c.setPosition(start + laenge, QTextCursor::KeepAnchor);
        m_mehr->setTextCursor(c);
    } else {
        m_zeile->setSelection(start, laenge);
    }
}

void Eingabefeld::SelectAll() {
    if (m_mehr) {
        m_mehr->selectAll();
    } else {
        m_zeile->selectAll();
    }
}

void Eingabefeld::setReadOnly(bool ja) {
    m_nurLesen = ja;
    if (m_mehr) {
        m_mehr->setReadOnly(ja);
    } else {
        m_zeile->setReadOnly(ja);
    }
}

// Asks isHidden and not isVisible, which would also be false while the window itself is not shown
// yet.
bool Eingabefeld::DropDownButton() const { return !m_knopf->isHidden(); }
void Eingabefeld::setDropDownButton(bool ja) { m_knopf->setVisible(ja); }

// Replaces the keys the function had; an empty text leaves it without any. The text is kept as
// given for reading back, the parsed list is what key presses are compared with.
void Eingabefeld::setTastenfunktion(int funktion, const QString& tasten) {
    m_tastentexte[funktion] = tasten;
    m_tasten[funktion] = TastenLesen(tasten);
}

QColor Eingabefeld::BackColor() const { return editor()->palette().color(QPalette::Base); }

// The frame is coloured too, since it shows in the margin around the editor. It needs
// autoFillBackground to paint its Window colour.
void Eingabefeld::setBackColor(const QColor& farbe) {
    QPalette p = editor()->palette();
    p.setColor(QPalette::Base, farbe);
    editor()->setPalette(p);
    QPalette r = palette();
    r.setColor(QPalette::Base, farbe);
    r.setColor(QPalette::Window, farbe);
    setPalette(r);
    setAutoFillBackground(true);
}

QColor Eingabefeld::ForeColor() const { return editor()->palette().color(QPalette::Text); }

void Eingabefeld::setForeColor(const QColor& farbe) {
    QPalette p = editor()->palette();
    p.setColor(QPalette::Text, farbe);
    editor()->setPalette(p);
}

// Drops whatever was typed and not yet taken. textGeaendert is held off by m_intern, so Change is
// raised here, once, and after m_letzterText is up to date.
void Eingabefeld::anzeigen() {
    const QString neu = textFuer(m_fokus);
    m_intern = true;
    editorSetzen(neu);
    m_intern = false;
    m_getippt = false;
    if (neu != m_letzterText) {
        m_letzterText = neu;
        Change();
    }
}

void Eingabefeld::textGeaendert() {
    if (m_intern) return;
    m_getippt = true;
    m_geaendert = true;
    const QString jetzt = Text();
    // QPlainTextEdit also signals textChanged for mere formatting, so the text is compared before
    // Change is raised.
    if (jetzt != m_letzterText) {
        m_letzterText = jetzt;
        Change();
    }
}

void Eingabefeld::wertVomBenutzer() {
    // Marked before anzeigen, so that a Change handler already finds DataChanged true.
    m_geaendert = true;
    anzeigen();
}

// The variant for leaving the field: on refusal it raises nothing and leaves that to the caller.
// The typed text then stays marked as typed.
bool Eingabefeld::textUebernehmenStill() {
    const bool vorher = m_geaendert;
    if (!textUebernehmen(Text())) return false;
    m_getippt = false;
    m_geaendert = vorher || m_geaendert;
    return true;
}

// With nothing typed there is nothing to check and the result is true. A refused text stays in the
// editor with m_getippt set, so the next call tests it again.
bool Eingabefeld::Uebernehmen() {
    if (!m_getippt) return true;
    const bool vorher = m_geaendert;
    if (!textUebernehmen(Text())) {
        InvalidRange();
        return false;
    }
    m_getippt = false;
    // Re-showing the taken value in its format is not a change of its own.
    const QString neu = textFuer(m_fokus);
    m_intern = true;
    editorSetzen(neu);
    m_intern = false;
    m_letzterText = neu;
    // A change mark set before the call survives, even if textUebernehmen clears it.
    m_geaendert = vorher || m_geaendert;
    return true;
}

void Eingabefeld::tastenfunktionAusfuehren(int funktion) {
    switch (funktion) {
    case FunktionDropDown:
        DropDownOeffnen();
        break;
    case FunktionUebernehmen:
        Uebernehmen();
        if (m_zeile) m_zeile->selectAll();
        break;
    case FunktionLoeschen:
        if (!m_nurLesen) {
            wertLoeschen();
            // Showing the emptied value also clears m_getippt; otherwise the old typed text would
            // be taken later and bring a value back.
            wertVomBenutzer();
        }
        break;
    case FunktionRueckgaengig:
        // Typing has not touched the value yet, so showing it again is enough to undo.
        anzeigen();
        break;
    default:
        break;
    }
}

void Eingabefeld::DropDownOeffnen() {
    if (DropDownOffen() || m_nurLesen || !isEnabled()) return;
    // Taken before the popup is prepared, so that it can start from the typed value.
    Uebernehmen();
    bool abbrechen = false;
    DropOpen(abbrechen);
    if (abbrechen) return;
    // The popup is built at the first opening and reused, while dropDownVorbereiten runs at each
    // opening.
    if (!m_popup) {
        QWidget* inhalt = dropDownBauen();
        if (!inhalt) return;
        m_popup = inhalt;
        m_popup->setWindowFlags(Qt::Popup);
        m_popup->installEventFilter(this);
    }
    dropDownVorbereiten(m_popup);
    m_popup->adjustSize();
    QPoint unten = mapToGlobal(QPoint(0, height()));
    if (QScreen* s = screen()) {
        const QRect r = s->availableGeometry();
        // Flips above the field when there is no room below. With the field's top at 870 and its
        // lower edge at 900, a popup 200 high passes a screen bottom of 1039 and goes to 870 - 200
        // = 670.
        if (unten.y() + m_popup->height() > r.bottom()) unten.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        if (unten.x() + m_popup->width() > r.right()) unten.setX(r.right() - m_popup->width());
    }
    m_popup->move(unten);
    m_popup->show();
    m_popup->setFocus(Qt::PopupFocusReason);
}

void Eingabefeld::DropDownSchliessen() {
    if (!DropDownOffen()) return;
    // CloseUp is not raised here but by the popup's Hide event in eventFilter, so it also comes
    // when a click outside closes the popup.
    m_popup->hide();
}

// With uebernommen the subclass must have stored the new value already, because wertVomBenutzer
// only shows it. The popup is hidden first, so CloseUp comes before Change.
void Eingabefeld::dropDownFertig(bool uebernommen) {
    if (m_popup) m_popup->hide();
    if (uebernommen) wertVomBenutzer();
    editor()->setFocus(Qt::PopupFocusReason);
}

// True consumes the key. The order is the KeyDown handlers, the key functions, arrow stepping, the
// subclass's tasteVerarbeiten and last the KeyPress handlers with the character check.
bool Eingabefeld::tasteDruecken(QKeyEvent* e) {
    int code = Tastencode(*e);
    const int shift = Umschaltstatus(*e);
    if (code != 0) {
        // The handler gets the code by reference: 0 consumes the key, and another code is the one
        // looked up below.
        KeyDown(code, shift);
        if (code == 0) return true;
        // The map is sorted by function number, so a key assigned to two functions runs the lower
        // one.
        for (auto it = m_tasten.cbegin(); it != m_tasten.cend(); ++it) {
            for (const Taste& t : it.value()) {
                if (t.code == code && t.shift == shift) {
                    tastenfunktionAusfuehren(it.key());
                    return true;
                }
            }
        }
        // In a multi-line field the arrows stay with the cursor.
        if (m_aufAb && !m_nurLesen && shift == 0 && (code == vbKeyUp || code == vbKeyDown) && !m_mehr) {
            Uebernehmen();
            schritt(code == vbKeyUp ? 1 : -1);
            return true;
        }
    }
    if (tasteVerarbeiten(e)) return true;
    const QString t = e->text();
    if (!t.isEmpty() && (t[0].isPrint() || t[0] == u'\r' || t[0] == u'\x1b' || t[0] == u'\b')) {
        int ascii = t[0].unicode();
        KeyPress(ascii);
        if (ascii == 0) return true;
        if (t[0].isPrint() && (m_nurLesen || !zeichenErlaubt(QChar(ascii)))) return true;
        // If a handler turns a comma (44) into a point (46), the point is inserted here and the
        // key consumed, or the comma would follow it.
        if (ascii != t[0].unicode() && QChar(ascii).isPrint()) {
            // The handler replaced the character.
            if (m_zeile) m_zeile->insert(QString(QChar(ascii)));
            else m_mehr->insertPlainText(QString(QChar(ascii)));
            return true;
        }
    }
    if ((code == vbKeyReturn) && m_zeile) {
        // Not a key function here: left to the window.
        e->ignore();
        return false;
    }
    return false;
}

bool Eingabefeld::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == m_popup) {
        if (ev->type() == QEvent::Hide) CloseUp();
        return false;
    }
    if (obj != editor()) return false;
    switch (ev->type()) {
    case QEvent::KeyPress:
        return tasteDruecken(static_cast<QKeyEvent*>(ev));
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(ev);
        int code = Tastencode(*e);
        // Auto-repeat sends a release for each repeat of a held key; KeyUp is raised just for the
        // real one.
        if (code != 0 && !e->isAutoRepeat()) {
            KeyUp(code, Umschaltstatus(*e));
            if (code == 0) return true;
        }
        return false;
    }
    case QEvent::FocusIn: {
        auto* f = static_cast<QFocusEvent*>(ev);
        if (m_fokus) return false;
        if (f->reason() == Qt::PopupFocusReason && DropDownOffen()) return false;
        m_fokus = true;
        // A text refused on leaving is still marked as typed and stays in the editor to be
        // corrected.
        if (!m_getippt) {
            m_intern = true;
            editorSetzen(textFuer(true));
            m_intern = false;
            m_letzterText = Text();
        }
        GotFocus();
        return false;
    }
    case QEvent::FocusOut: {
        auto* f = static_cast<QFocusEvent*>(ev);
        // Focus going to a popup is not leaving the field: m_fokus stays true and the text is not
        // taken yet.
        if (f->reason() == Qt::PopupFocusReason || DropDownOffen()) return false;
        if (!m_fokus) return false;
        m_fokus = false;
        if (!m_getippt || textUebernehmenStill()) {
            m_intern = true;
            editorSetzen(textFuer(false));
            m_intern = false;
            m_letzterText = Text();
        } else if (f->reason() != Qt::ActiveWindowFocusReason) {
            // Raised once the focus has settled, so that the handler may
            // put it back on the field. Not for another window coming up
            // (the range message itself): the field gets the focus back.
            Nachher(this, [this] {
                InvalidRange();
                // When the handler did not return the focus, the refused text gives way to the
                // value's own.
                if (!m_fokus) anzeigen();
            });
        }
        LostFocus();
        return false;
    }
    default:
        return false;
    }
}

void Eingabefeld::changeEvent(QEvent* ev) {
    if (ev->type() == QEvent::FontChange) {
        // Overwrites a font set on the editor alone.
        editor()->setFont(font());
    }
    QFrame::changeEvent(ev);
}

}  // namespace ui
