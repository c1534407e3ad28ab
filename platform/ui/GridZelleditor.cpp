// Editing a cell in place: the plain text editor with the column's input
// length and completion from its drop-down, or a control of the window
// (a number or date input) placed over the cell while it is edited.

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/ui/Datensteuerung.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Eingabefeld.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Liste.h"
#include "platform/ui/Zahlenfeld.h"

#include <utility>

namespace ui {

namespace {

QLineEdit* zeileVon(QWidget* steuerelement) {
    if (!steuerelement) return nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(steuerelement)) return e;
    if (auto* f = qobject_cast<Eingabefeld*>(steuerelement)) return f->zeile();
    return steuerelement->findChild<QLineEdit*>();
}

}  // namespace

QWidget* GridZelle::editorWidget() const {
    if (m_halter) return m_halter;
    return m_editor;
}

QWidget* GridZelle::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const Column* s = m_grid->Columns().Item(index.column());
    const Style st = m_grid->Zellstil(index.row(), index.column());
    if (s && s->Editor()) {
        // The window's control goes into a holder the view may delete; the
        // control itself returns to its place when the editing ends.
        QWidget* fremd = s->Editor();
        auto* halter = new QWidget(parent);
        auto* lage = new QHBoxLayout(halter);
        lage->setContentsMargins(0, 0, 0, 0);
        m_fremdEltern = fremd->parentWidget();
        fremd->setParent(halter);
        lage->addWidget(fremd);
        fremd->show();
        m_halter = halter;
        m_fremd = fremd;
        m_editor = zeileVon(fremd);
        // The key that starts the editing goes to the holder's proxy: the
        // control's edit line, or that first key is lost.
        halter->setFocusProxy(m_editor ? static_cast<QWidget*>(m_editor) : fremd);
        if (m_editor) {
            if (s->DataWidth() > 0) m_editor->setMaxLength(s->DataWidth());
            m_editor->installEventFilter(const_cast<GridZelle*>(this));
        }
        return halter;
    }
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    if (st.Font) e->setFont(*st.Font);
    e->setAlignment(st.Alignment == dbgRight ? Qt::AlignRight : (st.Alignment == dbgCenter ? Qt::AlignHCenter : Qt::AlignLeft));
    if (s && s->DataWidth() > 0) e->setMaxLength(s->DataWidth());
    m_getippt.clear();
    if (s && s->AutoCompletion() && s->DropDown()) {
        const int col = index.column();
        connect(e, &QLineEdit::textEdited, e, [this, e, col](const QString& text) { ergaenzen(e, col, text); });
    }
    m_editor = e;
    return e;
}

void GridZelle::ergaenzen(QLineEdit* e, int col, const QString& text) const {
    // Only when the typed text grew at its end: deleting must not bring
    // the completed part back.
    const QString vorher = m_getippt;
    m_getippt = text;
    const Column* s = m_grid->Columns().Item(col);
    TDBDropDown* dd = s ? s->DropDown() : nullptr;
    if (!dd) return;
    if (text.isEmpty() || text.size() <= vorher.size() || e->cursorPosition() != text.size()) {
        // Deleting leaves no entry picked that the cell no longer shows.
        if (!dd->IsOpen() && text.size() < vorher.size()) dd->ZeileWaehlen(-1);
        return;
    }
    const int spalte = dd->listSpalte();
    if (spalte < 0) return;
    const long zeile = ZeileSuchen(*dd, spalte, text, true, false);
    if (!dd->IsOpen()) dd->ZeileWaehlen(zeile);
    if (zeile < 0) return;
    const QString eintrag = dd->Zelltext(zeile, spalte);
    const int n = PraefixLaenge(eintrag, text);
    if (n < 0 || n >= eintrag.size()) return;
    // What was typed stays as typed; the rest of the entry follows, selected.
    const QString rest = eintrag.mid(n);
    e->setText(text + rest);
    e->setModified(true);
    e->setSelection(int(text.size()), int(rest.size()));
}

void GridZelle::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (editor == m_halter && m_fremd) {
        // Installed last, so the grid's key events come first; whatever
        // the control holds (a window may have set its value).
        if (m_editor) m_editor->installEventFilter(m_grid->m_ansicht);
        // A later refresh of the row must not overwrite what is being typed.
        if (GebundenGeaendert(m_fremd)) return;
        GebundenenWertZeigen(m_fremd, m_grid->Zellwert(index.row(), index.column()));
        GebundenGeaendertSetzen(m_fremd, false);
        return;
    }
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e) return;
    // Installed last, so the grid's key events come before the delegate's.
    e->installEventFilter(m_grid->m_ansicht);
    if (!e->isModified()) e->setText(index.data(Qt::EditRole).toString());
}

bool GridZelle::editorAnnehmen() const {
    auto* f = m_halter ? qobject_cast<Eingabefeld*>(m_fremd.data()) : nullptr;
    return !f || f->Uebernehmen();
}

bool GridZelle::editorAnnehmbar() const {
    auto* z = m_halter ? qobject_cast<Zahlenfeld*>(m_fremd.data()) : nullptr;
    return !z || z->textAnnehmbar(z->Text());
}

void GridZelle::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    m_abgelehnt = false;
    if (editor == m_halter && m_fremd) {
        // A refused input is never stored, not even as the value before it.
        if (auto* f = qobject_cast<Eingabefeld*>(m_fremd.data()); f && !f->Uebernehmen()) {
            m_abgelehnt = true;
            return;
        }
        if (!GebundenGeaendert(m_fremd)) return;
        if (!m_grid->zellwertSetzen(index.row(), index.column(), GebundenerWert(m_fremd))) {
            m_abgelehnt = true;
            return;
        }
        GebundenGeaendertSetzen(m_fremd, false);
        return;
    }
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e || !e->isModified()) return;
    model->setData(index, e->text(), Qt::EditRole);
}

void GridZelle::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (editor != m_halter || !m_halter) {
        // The view deletes it later; it is no longer the open editor now.
        if (editor == m_editor) m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
        return;
    }
    if (m_editor) {
        m_editor->removeEventFilter(m_grid->m_ansicht);
        m_editor->removeEventFilter(const_cast<GridZelle*>(this));
    }
    if (m_fremd) {
        // What was typed and not taken does not come back with the next cell.
        if (auto* z = qobject_cast<Zahlenfeld*>(m_fremd.data()); z && !z->textAnnehmbar(z->Text())) {
            const bool geaendert = GebundenGeaendert(z);
            GebundenenWertZeigen(z, GebundenerWert(z));
            GebundenGeaendertSetzen(z, geaendert);
        }
        m_fremd->hide();
        m_fremd->setParent(m_fremdEltern);
    }
    m_fremd = nullptr;
    m_editor = nullptr;
    m_halter = nullptr;
    editor->deleteLater();
}

bool GridZelle::eventFilter(QObject* obj, QEvent* ev) {
    // The edit line of a window's control: Tab, Enter and Escape end the
    // editing as they do in the plain editor, and so does the focus going
    // elsewhere.
    if (m_halter && obj == m_editor) {
        QWidget* halter = m_halter;
        // Only the view that owns the holder takes or closes it, and only
        // while it edits: closing, the view moves the focus itself.
        GridAnsicht* ansicht = GridAnsicht::von(halter);
        if (!ansicht || !ansicht->bearbeitet()) return false;
        if (ev->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(ev);
            // What was typed is taken first; refused, the cell stays in edit.
            const auto annehmen = [&] {
                if (!editorAnnehmen()) return false;
                ansicht->editorUebernehmen(halter);
                return !std::exchange(m_abgelehnt, false);
            };
            switch (k->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (annehmen())
                    ansicht->editorBeenden(halter, k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier)
                                                       ? QAbstractItemDelegate::EditNextItem
                                                       : QAbstractItemDelegate::EditPreviousItem);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (annehmen()) ansicht->editorBeenden(halter, QAbstractItemDelegate::SubmitModelCache);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // The grid moves to another row: not with a refused input.
                if (!editorAnnehmen()) return true;
                break;
            case Qt::Key_Escape:
                ansicht->editorBeenden(halter, QAbstractItemDelegate::RevertModelCache);
                return true;
            default:
                break;
            }
        } else if (ev->type() == QEvent::FocusOut) {
            auto* f = static_cast<QFocusEvent*>(ev);
            QWidget* neu = QApplication::focusWidget();
            // A refused input stays in the cell: the control's own range
            // event brings the focus back to it.
            if (f->reason() != Qt::PopupFocusReason && (!neu || !halter->isAncestorOf(neu)) && editorAnnehmbar()) {
                ansicht->editorUebernehmen(halter);
                if (!std::exchange(m_abgelehnt, false)) ansicht->editorBeenden(halter, QAbstractItemDelegate::NoHint);
            }
        }
        return false;
    }
    return QStyledItemDelegate::eventFilter(obj, ev);
}

}  // namespace ui
