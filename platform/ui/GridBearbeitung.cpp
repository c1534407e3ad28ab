// Editing: the cell editor's caret, typed values into the row's buffer,
// writing, cancelling and deleting rows.

#include <QLineEdit>
#include <algorithm>

#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Konvertierung.h"

namespace ui {

using vb::Variant;

// --- editing ------------------------------------------------------------------

bool TDBGrid::EditActive() const {
    // While the filter bar has the focus, its own editor decides the answer, whatever the state of
    // the cell editor.
    if (FilterActive()) return m_ansicht->kopf()->filterEditor()->isVisible();
    return m_ansicht->zelle()->editorOffen();
}

void TDBGrid::setEditActive(bool v) {
    if (FilterActive()) return;  // the filter cell is edited while the bar has the focus
    if (v) {
        // An editor that is already open is left alone, and without a valid current cell nothing
        // opens. The view is looked up by column, because the column decides which one must show
        // the editor.
        if (!m_ansicht->zelle()->editorOffen() && m_ansicht->currentIndex().isValid())
            ansichtVon(m_ansicht->currentIndex().column())->edit(m_ansicht->currentIndex());
    } else {
        m_ansicht->editorSchliessen(true);
    }
}

namespace {
// The result can be null when no cell editor exists, so the caret methods below test it and fall
// back to 0 or an empty text.
QLineEdit* aktiverEditor(const GridAnsicht* a, bool filter) {
    return filter ? a->kopf()->filterEditor() : a->zelle()->editor();
}
}  // namespace

int TDBGrid::SelStart() const {
    QLineEdit* e = aktiverEditor(m_ansicht, FilterActive());
    if (!e) return 0;
    // QLineEdit reports -1 as selection start when nothing is selected, so the caret position
    // stands in for it.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}
void TDBGrid::setSelStart(int pos) {
    if (QLineEdit* e = aktiverEditor(m_ansicht, FilterActive())) e->setCursorPosition(std::clamp(pos, 0, int(e->text().size())));
}
int TDBGrid::SelLength() const {
    QLineEdit* e = aktiverEditor(m_ansicht, FilterActive());
    return e ? int(e->selectedText().size()) : 0;
}
void TDBGrid::setSelLength(int laenge) {
    if (QLineEdit* e = aktiverEditor(m_ansicht, FilterActive())) {
        // The selection grows from the caret, so SelStart is set before SelLength. In "hello",
        // start 1 and length 3 select "ell".
        const int start = e->cursorPosition();
        e->setSelection(start, std::max(0, laenge));
    }
}
QString TDBGrid::SelText() const {
    QLineEdit* e = aktiverEditor(m_ansicht, FilterActive());
    return e ? e->selectedText() : QString();
}

namespace {

// A typed text as a value of the field's type; false when it is none.
bool umwandeln(const Variant& eingabe, int typ, Variant& wert) {
    // Values that are not text pass through unchanged, without a type or range check.
    if (!eingabe.istText()) {
        wert = eingabe;
        return true;
    }
    const QString text = eingabe.textWert().trimmed();
    switch (typ) {
    // Text is kept as typed, outer blanks included; the trimmed copy serves the other types only.
    // The type -1 comes from zellwertSetzen and marks an unbound column.
    case dao::dbText:
    case dao::dbMemo:
    case -1:
        wert = eingabe;
        return true;
    default:
        break;
    }
    // For all remaining types a blank entry means Null, not a conversion error.
    if (text.isEmpty()) {
        wert = Variant::Null();
        return true;
    }
    switch (typ) {
    case dao::dbCurrency: {
        vb::Currency c;
        if (!vb::TextAlsCurrency(text, c)) return false;
        wert = Variant(c);
        return true;
    }
    case dao::dbDate: {
        double d = 0;
        if (!vb::TextAlsDatum(text, d)) return false;
        wert = Variant::Datum(d);
        return true;
    }
    case dao::dbBoolean: {
        const auto b = vb::alsBool(Variant(text));
        if (!b) return false;
        wert = Variant(*b);
        return true;
    }
    default: {
        double d = 0;
        if (!vb::TextAlsZahl(text, d)) return false;
        // A whole-number field takes no number beyond its range.
        if (typ == dao::dbInteger && (d < -32768.5 || d >= 32767.5)) return false;
        // The limits lie half a unit outside the range because a fraction may still be rounded
        // into it; wert itself keeps the fraction. For dbInteger 32767.4 passes and 32767.5 is
        // refused, while -32768.5 still passes, as rounding half to even would give -32768.
        if (typ == dao::dbLong && (d < -2147483648.5 || d >= 2147483647.5)) return false;
        if (typ == dao::dbByte && (d < -0.5 || d >= 255.5)) return false;
        wert = Variant(d);
        return true;
    }
    }
}

}  // namespace

// Puts one value into the row buffer; the data source is not touched until zeileSchreiben. False
// means the value was not taken, through a refused row change, a cancelling handler or a failed
// conversion.
bool TDBGrid::zellwertSetzen(long zeile, int col, const Variant& eingabe, bool durchEingabe) {
    const Column* s = m_columns.Item(col);
    const int f = feldVon(col);
    // An unbound column of a bound grid keeps what was typed for the row;
    // the window's handlers read and use it.
    const bool ungebunden = s && f < 0 && !m_array && s->DataField().isEmpty();
    if (!s || (f < 0 && !ungebunden) || !m_quelle) return false;
    // The buffer holds one row at a time. Typing into another row first writes the buffered one,
    // and if that fails the old row stays buffered and the new value is refused.
    if (m_pufferZeile >= 0 && m_pufferZeile != zeile && !zeileSchreiben()) return false;
    // Determined after the write above, which may have added a row. With 5 rows, 0 to 4 exist and
    // row 5 is the new one.
    const bool neueZeile = zeile >= Zeilenzahl();
    if (neueZeile && m_pufferZeile < 0) {
        int cancel = 0;
        emit BeforeInsert(cancel);
        if (cancel) return false;
    }
    // The handler sees (and may change) what was typed before it is
    // converted: a text that fits no number can still be mended there.
    Variant ausstehend = eingabe;
    Variant alt = Zellwert(zeile, col);
    int cancel = 0;
    // m_ausstehend points to a local variable, so it is valid only during the signal. The former
    // pointer is put back in case a handler sets another cell.
    Variant* vorher = m_ausstehend;
    m_ausstehend = &ausstehend;
    emit BeforeColUpdate(col, alt, cancel);
    m_ausstehend = vorher;
    if (cancel) {
        m_modell->zeilenGeaendert(static_cast<int>(zeile), static_cast<int>(zeile));
        return false;
    }
    Variant wert;
    // Here even a text field gets Null, where umwandeln would keep the empty string. The test
    // looks at the text as the handler left it.
    if (s->ConvertEmptyCell() && ausstehend.istText() && ausstehend.textWert().isEmpty()) {
        wert = Variant::Null();
    } else if (!umwandeln(ausstehend, ungebunden ? -1 : m_quelle->feldTyp(f), wert)) {
        fehlerMelden(vb::vbTypenUnvertraeglich, vb::FehlerText(vb::vbTypenUnvertraeglich));
        return false;
    }
    // The marks for typed columns belong to one row and must not carry over to the next.
    if (m_pufferZeile != zeile) m_durchEingabe.clear();
    if (neueZeile && !zweiteNeueZeile() && m_allowAddNew && m_allowUpdate) {
        // The row typed into becomes a row of its own; the new-line row
        // follows below it, so that the next row can be reached.
        m_modell->zeilenEinfuegen(static_cast<int>(zeile + 1), static_cast<int>(zeile + 1), [&] {
            m_pufferZeile = zeile;
            m_neueZeile = true;
        });
    } else {
        m_pufferZeile = zeile;
        m_neueZeile = neueZeile;
    }
    if (durchEingabe) m_durchEingabe.insert(col);
    if (ungebunden) {
        m_ungebunden[col] = wert;
    } else {
        // Each field has one entry in the buffer, so typing into a cell again replaces its earlier
        // value.
        auto it = std::find_if(m_puffer.begin(), m_puffer.end(), [&](const auto& p) { return p.first == f; });
        if (it != m_puffer.end())
            it->second = wert;
        else
            m_puffer.emplace_back(f, wert);
    }
    m_modell->zeilenGeaendert(static_cast<int>(zeile), static_cast<int>(zeile));
    emit AfterColUpdate(col);
    return true;
}

void TDBGrid::pufferVerwerfen() {
    const long zeile = m_pufferZeile;
    const auto leeren = [this] {
        m_puffer.clear();
        m_ungebunden.clear();
        m_durchEingabe.clear();
        m_pufferZeile = -1;
        m_neueZeile = false;
    };
    // This must be asked before leeren resets the state. If row 5 was being typed as a new row,
    // the extra new-line row 6 is removed along with the buffer.
    if (zweiteNeueZeile() && m_allowAddNew && m_allowUpdate)
        m_modell->zeilenEntfernen(static_cast<int>(zeile + 1), static_cast<int>(zeile + 1), leeren);
    else
        leeren();
    if (zeile >= 0) m_modell->zeilenGeaendert(static_cast<int>(zeile), static_cast<int>(zeile));
}

bool TDBGrid::zeileSchreiben() {
    // Nothing to write counts as success, so callers may go on to another row.
    if ((m_puffer.empty() && m_ungebunden.empty()) || !m_quelle) {
        pufferVerwerfen();
        return true;
    }
    int cancel = 0;
    emit BeforeUpdate(cancel);
    // A cancel, like a failed write below, leaves the buffer intact, so the typed values can be
    // corrected or discarded.
    if (cancel) return false;
    if (m_puffer.empty()) {
        // Only unbound cells were typed, and the window took them.
        pufferVerwerfen();
        return true;
    }
    long nummer = 0;
    QString text;
    long zeile = m_pufferZeile;
    // anfuegen receives zeile and may change it to the row's final place, so the typed position is
    // kept apart. Typed at 5 and stored at 2, the repaint below starts at 2.
    const long getippt = m_pufferZeile;
    const bool neu = m_neueZeile;
    // The new-line row stood below the typed row: the row count stays.
    const bool zweite = zweiteNeueZeile() && m_allowAddNew && m_allowUpdate;
    const bool ok = neu ? m_quelle->anfuegen(m_puffer, zeile, nummer, text)
                        : m_quelle->aendern(m_pufferZeile, m_puffer, nummer, text);
    if (!ok) {
        fehlerMelden(nummer, text);
        return false;
    }
    // Cleared by hand, since pufferVerwerfen would also take away the second new-line row.
    m_puffer.clear();
    m_ungebunden.clear();
    m_durchEingabe.clear();
    m_pufferZeile = -1;
    m_neueZeile = false;
    if (neu && zweite) {
        // The rows from the written one on show anew; the current cell stays.
        m_modell->zeilenGeaendert(static_cast<int>(std::min(zeile, getippt)), static_cast<int>(anzeigezeilen() - 1));
        fussAktualisieren();
    } else if (neu) {
        const int col = m_col;
        const long aktuell = m_zeile;
        spaltenNeu();
        m_inEreignis = true;
        // The current row is kept if it lies below the written one and no further than the
        // new-line row. With row 5 written and 6 rows now, current row 6 stays, but 3 moves to 5.
        const long ziel = aktuell > zeile && aktuell < Zeilenzahl() + 1 ? aktuell : zeile;
        if (ziel >= 0) m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(ziel), col));
        m_zeile = ziel;
        m_inEreignis = false;
    } else {
        m_modell->zeilenGeaendert(static_cast<int>(zeile), static_cast<int>(zeile));
    }
    emit AfterUpdate();
    if (neu) emit AfterInsert();
    return true;
}

bool TDBGrid::Update() {
    // Closing comes first so that text still in the editor can reach the buffer; if the editor
    // refuses, nothing is written.
    if (!m_ansicht->editorSchliessen(true)) return false;
    return zeileSchreiben();
}

void TDBGrid::CancelUpdate() {
    m_ansicht->editorSchliessen(false);
    pufferVerwerfen();
}

bool TDBGrid::Delete() {
    // The new-line row has no record behind it and cannot be deleted.
    if (!m_allowDelete || !m_quelle || m_zeile < 0 || m_zeile >= Zeilenzahl()) return false;
    int cancel = 0;
    emit BeforeDelete(cancel);
    if (cancel) return false;
    long nummer = 0;
    QString text;
    const long zeile = m_zeile;
    // Pending input is dropped before the delete, and it stays dropped even if the source then
    // refuses.
    CancelUpdate();
    if (!m_quelle->loeschen(zeile, nummer, text)) {
        fehlerMelden(nummer, text);
        return false;
    }
    m_sel.m_liste.clear();
    m_sel.m_menge.clear();
    const int col = m_col;
    spaltenNeu();
    const long n = Zeilenzahl();
    // The row that moves up becomes current. Of 5 rows, deleting row 2 leaves 2 current and
    // deleting row 4 gives 3; with no rows left it is -1.
    m_zeile = n > 0 ? std::min(zeile, n - 1) : -1;
    m_inEreignis = true;
    if (m_zeile >= 0) m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(m_zeile), col));
    m_inEreignis = false;
    emit AfterDelete();
    return true;
}

// Handlers can read the text from m_fehlertext only during the signal; the former text returns
// afterwards, so nested errors keep their own. Setting the answer to dbgResponseIgnore suppresses
// the message box.
void TDBGrid::fehlerMelden(long nummer, const QString& text) {
    int antwort = dbgResponseDisplay;
    const QString vorher = m_fehlertext;
    m_fehlertext = text;
    emit Error(static_cast<int>(nummer), antwort);
    m_fehlertext = vorher;
    if (antwort != dbgResponseIgnore) MsgBox(text, vbExclamation);
}

// The new row exists only in the buffer afterwards and still has to be written by zeileSchreiben.
bool TDBGrid::zeileAnfuegen(int col, const Variant& wert) {
    zellwertSetzen(Zeilenzahl(), col, wert);
    return m_pufferZeile >= 0;
}

}  // namespace ui
