/*
 * Compiles formulas to report errors and unknown names, and feeds that report into a line edit for
 * one formula; a tree offers the names to insert. In the line edit a text change runs pruefen,
 * which colours the field and emits befundGeaendert. The text counts for the outside when
 * festlegen emits festgelegt, which it does if the text differs from m_festgelegt. One static
 * pointer, shared by the fields, remembers the one last focused or edited.
 */
#include "platform/report/DesignerFormel.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStringListModel>
#include <map>

#include "platform/report/Wert.h"

namespace report {

// ------------------------------------------------------------------ check

void Formelpruefer::bekannteSetzen(const QStringList& namen) {
    m_bekannt = Namensmenge();
    for (const QString& n : namen) m_bekannt.eintragen(n);
}

void Formelpruefer::summenSetzen(const std::vector<Summenvariable>& summen) {
    m_summen = Namensmenge();
    for (const Summenvariable& s : summen) m_summen.eintragen(s.name);
}

// Compiling comes first, since the names are taken from the compiled formula; a compile error
// therefore hides unknown names. namen is new for each check, and the ids in the code have a
// meaning in that set alone.
Formelbefund Formelpruefer::pruefen(const QString& text) const {
    Formelbefund b;
    Namensmenge namen;
    QString fehler;
    const FormelPtr code = Formel::kompilieren(text, namen, fehler);
    if (!code) {
        b.art = Formelbefund::Art::Fehler;
        b.detail = fehler;
        static const QRegularExpression stelle(QStringLiteral("an Stelle (\\d+)"));
        const QRegularExpressionMatch m = stelle.match(fehler);
        // The message counts from 1, the cursor from 0: "an Stelle 5" gives 4. A message without a
        // position leaves stelle at -1, and the field then leaves its cursor alone.
        if (m.hasMatch()) b.stelle = std::max(0, m.captured(1).toInt() - 1);
        return b;
    }
    for (int id : code->namensIds()) {
        const QString& n = namen.name(id);
        if (!bekannt(n) && !b.unbekannte.contains(n, Qt::CaseInsensitive)) b.unbekannte << n;
    }
    if (!b.unbekannte.isEmpty()) {
        b.art = Formelbefund::Art::Unbekannt;
        b.detail = (b.unbekannte.size() == 1 ? QStringLiteral("Unbekannter Name: ") : QStringLiteral("Unbekannte Namen: ")) +
                   b.unbekannte.join(QStringLiteral(", ")) + QStringLiteral(" (wird leer gedruckt)");
    }
    return b;
}

// ------------------------------------------------------------------ field

Formelfeld*& LetztesFormelfeld() {
    static Formelfeld* f = nullptr;
    return f;
}

namespace {
// The dot belongs to a word, so completion works on a whole dotted name and alsFormel writes one
// without brackets.
bool wortzeichen(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'.'; }
}  // namespace

Formelfeld::Formelfeld(const Formelpruefer& pruefer, QStringListModel* namen, QWidget* eltern)
    : QLineEdit(eltern), m_pruefer(pruefer), m_completer(new QCompleter(namen, this)) {
    setMaxLength(MaxFormellaenge);
    // The completer is tied to the widget and not set with setCompleter, which would replace the
    // whole text. Here a completion replaces the word before the cursor, so the popup has to be
    // opened and hidden below.
    m_completer->setWidget(this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setFilterMode(Qt::MatchStartsWith);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, &Formelfeld::vervollstaendigen);
    connect(this, &QLineEdit::textChanged, this, &Formelfeld::pruefen);
    // textEdited comes from typing and not from setText, so loading a formula or taking a
    // completion opens no popup.
    connect(this, &QLineEdit::textEdited, this, [this] {
        LetztesFormelfeld() = this;
        const QString w = wortVorCursor();
        if (w.size() < 2) {
            m_completer->popup()->hide();
            return;
        }
        m_completer->setCompletionPrefix(w);
        if (m_completer->completionCount() == 0) {
            m_completer->popup()->hide();
            return;
        }
        m_completer->complete();
    });
    connect(this, &QLineEdit::editingFinished, this, &Formelfeld::festlegen);
    // By the time destroyed is emitted the field is no longer a Formelfeld, so the slot compares
    // the address and nothing more.
    connect(this, &QObject::destroyed, [this] {
        if (LetztesFormelfeld() == this) LetztesFormelfeld() = nullptr;
    });
}

// m_festgelegt takes the new text so that leaving the field commits nothing. The blocker keeps
// textChanged back, hence the direct call of pruefen; it also holds back the befundGeaendert of
// that call.
void Formelfeld::formelSetzen(const QString& text) {
    m_festgelegt = text;
    const QSignalBlocker sperre(this);
    setText(text);
    pruefen();
}

void Formelfeld::pruefen() {
    m_befund = m_pruefer.pruefen(text());
    switch (m_befund.art) {
    case Formelbefund::Art::Gut: setStyleSheet({}); break;
    case Formelbefund::Art::Fehler: setStyleSheet(QStringLiteral("QLineEdit { background: #ffd6d6; }")); break;
    case Formelbefund::Art::Unbekannt: setStyleSheet(QStringLiteral("QLineEdit { background: #fff3c4; }")); break;
    }
    setToolTip(m_befund.detail);
    setProperty("befund", int(m_befund.art));
    emit befundGeaendert(m_befund);
}

void Formelfeld::fehlerZeigen() {
    setFocus(Qt::OtherFocusReason);
    if (m_befund.stelle >= 0) setCursorPosition(std::min(m_befund.stelle, int(text().size())));
    emit befundGeaendert(m_befund);
}

QString Formelfeld::wortVorCursor() const {
    const QString t = text();
    int a = cursorPosition();
    while (a > 0 && wortzeichen(t[a - 1])) --a;
    return t.mid(a, cursorPosition() - a);
}

// With "Summe(Kun" before the cursor and the choice "Kunde Nr" the text becomes "Summe([Kunde
// Nr]". setText puts the cursor at the end, so it is set behind the inserted name afterwards. The
// change is not committed yet.
void Formelfeld::vervollstaendigen(const QString& wahl) {
    const int ende = cursorPosition();
    const int anfang = ende - int(wortVorCursor().size());
    QString t = text();
    const QString neu = Feldliste::alsFormel(wahl);
    t.replace(anfang, ende - anfang, neu);
    setText(t);
    setCursorPosition(anfang + int(neu.size()));
}

void Formelfeld::einfuegen(const QString& text) {
    insert(text);
    // A text such as "abc()" leaves the cursor between the brackets; "()" alone does not.
    if (text.endsWith(QStringLiteral("()")) && text.size() > 2) cursorBackward(false);
    festlegen();
}

// A formula with an error is committed too; the cursor merely goes to the error. m_festgelegt is
// set before the signal, so a slot that leads back here finds nothing new to commit.
void Formelfeld::festlegen() {
    if (m_befund.art == Formelbefund::Art::Fehler && hasFocus() && m_befund.stelle >= 0)
        setCursorPosition(std::min(m_befund.stelle, int(text().size())));
    if (text() == m_festgelegt) return;
    m_festgelegt = text();
    emit festgelegt(m_festgelegt);
}

void Formelfeld::keyPressEvent(QKeyEvent* e) {
    if (m_completer->popup()->isVisible()) {
        switch (e->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Tab:
            // A chosen completion is the completer's; else the key is the field's.
            if (m_completer->popup()->currentIndex().isValid()) {
                e->ignore();
                return;
            }
            m_completer->popup()->hide();
            break;
        // Escape is used up by closing the popup and does not reach the window around the field.
        case Qt::Key_Escape: m_completer->popup()->hide(); return;
        default: break;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void Formelfeld::focusInEvent(QFocusEvent* e) {
    LetztesFormelfeld() = this;
    QLineEdit::focusInEvent(e);
    emit befundGeaendert(m_befund);
}

// ------------------------------------------------------------- field list

Feldliste::Feldliste(QWidget* eltern) : QTreeWidget(eltern) {
    setObjectName(QStringLiteral("Feldliste"));
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Typ"), QStringLiteral("Beispiel")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* e) {
        const QString t = e->data(0, Qt::UserRole).toString();
        if (!t.isEmpty()) emit einfuegen(t);
    });
}

QString Feldliste::alsFormel(const QString& name) {
    bool schlicht = !name.isEmpty() && (name[0].isLetter() || name[0] == u'_' || name[0] == u'@');
    for (QChar c : name) schlicht = schlicht && wortzeichen(c);
    return schlicht ? name : QStringLiteral("[") + name + QStringLiteral("]");
}

namespace {
QString typname(uint32_t typ) {
    switch (typ) {
    case TypZahl: return QStringLiteral("Zahl");
    case TypDatum: return QStringLiteral("Datum");
    case TypBoolesch: return QStringLiteral("Wahrheitswert");
    case TypBild: return QStringLiteral("Bild");
    default: return QStringLiteral("Text");
    }
}
}  // namespace

// Splits at the first dot, so a.b.c shows as b.c under the node "a.". Prefixes are compared
// case-folded, and the node keeps the spelling met first. A name starting with a dot stays
// directly under the title.
void Feldliste::gruppe(const QString& titel, const std::vector<Eintrag>& eintraege) {
    if (eintraege.empty()) return;
    auto* oben = new QTreeWidgetItem(this, {titel});
    std::map<QString, QTreeWidgetItem*> praefixe;
    for (const Eintrag& e : eintraege) {
        QTreeWidgetItem* eltern = oben;
        const qsizetype punkt = e.name.indexOf(u'.');
        if (punkt > 0) {
            const QString p = e.name.left(punkt);
            QTreeWidgetItem*& g = praefixe[p.toCaseFolded()];
            if (!g) g = new QTreeWidgetItem(oben, {p + u'.'});
            eltern = g;
        }
        // Under its prefix a name shows without it; the tip and the insertion keep it whole.
        auto* blatt = new QTreeWidgetItem(eltern, {eltern == oben ? e.name : e.name.mid(punkt + 1), typname(e.typ), e.beispiel});
        blatt->setData(0, Qt::UserRole, alsFormel(e.name));
        blatt->setToolTip(0, e.name);
    }
}

void Feldliste::fuellen(const std::vector<Eintrag>& felder, const std::vector<Eintrag>& variablen,
                        const std::vector<Summenvariable>& summen) {
    clear();
    gruppe(QStringLiteral("Felder"), felder);
    gruppe(QStringLiteral("Variablen"), variablen);
    if (!summen.empty()) {
        auto* s = new QTreeWidgetItem(this, {QStringLiteral("Summenvariablen")});
        for (const Summenvariable& v : summen) {
            auto* b = new QTreeWidgetItem(s, {v.name, QStringLiteral("Zahl"), v.formel.text});
            b->setData(0, Qt::UserRole, alsFormel(v.name));
        }
    }
    auto* f = new QTreeWidgetItem(this, {QStringLiteral("Funktionen")});
    for (const QString& n : Formel::funktionen()) {
        auto* b = new QTreeWidgetItem(f, {n + QStringLiteral("()")});
        b->setData(0, Qt::UserRole, n + QStringLiteral("()"));
    }
    expandAll();
}

}  // namespace report
