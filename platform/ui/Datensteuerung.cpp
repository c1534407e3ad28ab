/*
 * Binds widgets to the fields of a recordset and moves both together. Binden() registers a widget;
 * UpdateControls() copies the current record into the widgets and clears their changed flags,
 * which the user's edits set again. Nearly every public move, save or close ends in bewegen(),
 * which takes the pending input, asks Validate, writes the changed fields through schreiben(),
 * moves, and shows the new record. m_neu marks an AddNew that is not yet written; while it is set,
 * the record counts as current even at Bof or Eof.
 */
#include "platform/ui/Datensteuerung.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/ui/MsgBox.h"
#include "platform/vb/Konvertierung.h"

namespace ui {

namespace {

// Dynamic property holding the changed flag of plain widgets; a Bindbar keeps its own.
const char* const geaendertMerkmal = "DataChanged";

bool istLeer(const vb::Variant& v) { return v.istNull() || v.istEmpty(); }

QString alsAnzeigetext(const vb::Variant& v) {
    if (istLeer(v)) return {};
    if (v.istText()) return v.textWert();
    return vb::CStr(v);
}

}  // namespace

// Bindbar is asked first, so a composite control such as TDBCombo supplies its own value. A check
// box gives True or False and no Null; an unknown widget gives Null.
vb::Variant GebundenerWert(const QWidget* w) {
    if (auto* b = dynamic_cast<const Bindbar*>(w)) return b->gebundenerWert();
    QString text;
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        text = e->text();
    } else if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
        text = p->toPlainText();
    } else if (auto* c = qobject_cast<const QCheckBox*>(w)) {
        return vb::Variant(c->isChecked());
    } else if (auto* l = qobject_cast<const QLabel*>(w)) {
        text = l->text();
    } else {
        return vb::Variant::Null();
    }
    // An emptied text box stores Null, as the field had no value.
    if (text.isEmpty()) return vb::Variant::Null();
    return vb::Variant(text);
}

void GebundenenWertZeigen(QWidget* w, const vb::Variant& wert) {
    if (auto* b = dynamic_cast<Bindbar*>(w)) {
        b->gebundenenWertZeigen(wert);
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(alsAnzeigetext(wert));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        // setPlainText() raises textChanged, which Binden() takes for an edit by the user.
        const QSignalBlocker sperre(p);
        p->setPlainText(alsAnzeigetext(wert));
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        // Null, Empty and values that alsBool() cannot read show as unchecked.
        bool an = false;
        if (!istLeer(wert)) {
            const auto b = vb::alsBool(wert);
            an = b && *b;
        }
        c->setChecked(an);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(alsAnzeigetext(wert));
    }
    w->setProperty(geaendertMerkmal, false);
}

bool GebundenGeaendert(const QWidget* w) {
    if (auto* b = dynamic_cast<const Bindbar*>(w)) return b->DataChanged();
    // Labels only display, so they never cause a save.
    if (qobject_cast<const QLabel*>(w)) return false;
    return w->property(geaendertMerkmal).toBool();
}

void GebundenGeaendertSetzen(QWidget* w, bool geaendert) {
    if (auto* b = dynamic_cast<Bindbar*>(w)) {
        b->setDataChanged(geaendert);
        return;
    }
    w->setProperty(geaendertMerkmal, geaendert);
}

Datensteuerung::Datensteuerung(QObject* parent) : QObject(parent) {}

Datensteuerung::~Datensteuerung() = default;

// A field given to Binden() wins; otherwise the control's DataField is read at each call, so a
// later change of it takes effect.
QString Datensteuerung::feldVon(const Bindung& b) const {
    if (!b.feld.isEmpty()) return b.feld;
    return DataField(b.steuerelement);
}

void Datensteuerung::Binden(QWidget* w, const QString& feld) {
    if (!w) return;
    // Binding again replaces the old entry and its connections, so a widget is neither written
    // twice nor marked twice.
    Loesen(w);
    m_bindungen.push_back({w, feld});
    // Plain widgets learn of the user's edits through their signals.
    if (!dynamic_cast<Bindbar*>(w)) {
        // textEdited and clicked fire for user input only, so showing a value does not mark the
        // widget. The text area has no such signal and needs the blocker in
        // GebundenenWertZeigen().
        auto merken = [w] { w->setProperty(geaendertMerkmal, true); };
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            connect(e, &QLineEdit::textEdited, this, merken);
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            connect(p, &QPlainTextEdit::textChanged, this, merken);
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            connect(c, &QCheckBox::clicked, this, merken);
        }
    }
    // A widget bound late shows the current record at once; a field the recordset lacks shows as
    // Null.
    if (m_rs.istOffen()) {
        const Bindung& b = m_bindungen.back();
        vb::Variant wert = vb::Variant::Null();
        try {
            if (m_neu || (!m_rs.Bof() && !m_rs.Eof())) wert = m_rs.Wert(feldVon(b));
        } catch (const dao::DaoError&) {
        }
        GebundenenWertZeigen(w, wert);
    }
}

void Datensteuerung::Loesen(QWidget* w) {
    // Also drops entries whose widget no longer exists.
    std::erase_if(m_bindungen, [w](const Bindung& b) { return !b.steuerelement || b.steuerelement == w; });
    if (w) disconnect(w, nullptr, this, nullptr);
}

bool Datensteuerung::DatenGeaendert() const {
    for (const Bindung& b : m_bindungen) {
        if (b.steuerelement && GebundenGeaendert(b.steuerelement)) return true;
    }
    return false;
}

void Datensteuerung::setRecordset(const dao::Recordset& rs) {
    m_rs = rs;
    m_neu = false;
    // The controls show the new data before any handler runs. Reposition needs an open recordset,
    // while positionGeaendert is sent for a closed one too.
    UpdateControls();
    emit recordsetGeaendert();
    if (m_rs.istOffen()) Reposition();
    emit positionGeaendert();
}

void Datensteuerung::Refresh() {
    if (!Database.istOffen() || RecordSource.trimmed().isEmpty()) {
        // Without a source: read the recordset anew where it can.
        setRecordset(m_rs);
        return;
    }
    try {
        const long optionen = Options | (ReadOnly ? long(dao::dbReadOnly) : 0L);
        // Opened into a local first: if this throws, the present recordset and the controls stay
        // as they were.
        dao::Recordset neu = Database.OpenRecordset(RecordSource, RecordsetType, optionen);
        setRecordset(neu);
    } catch (const dao::DaoError& e) {
        fehler(e);
    }
}

void Datensteuerung::UpdateControls() {
    const bool aufSatz = m_rs.istOffen() && (m_neu || (!m_rs.Bof() && !m_rs.Eof()));
    for (const Bindung& b : m_bindungen) {
        if (!b.steuerelement) continue;
        vb::Variant wert = vb::Variant::Null();
        if (aufSatz) {
            try {
                wert = m_rs.Wert(feldVon(b));
            } catch (const dao::DaoError&) {
                // A field the recordset lacks shows nothing.
            }
        }
        GebundenenWertZeigen(b.steuerelement, wert);
        // Shown values are not edits; without this the next move would write them back.
        GebundenGeaendertSetzen(b.steuerelement, false);
    }
}

void Datensteuerung::UpdateRecord() { schreiben(false); }

// Writes the changed controls into the current or new record. Returns false when the recordset is
// closed or writing failed, and true when there is no record to write to. With mitEreignis a
// failure goes to Error, otherwise it is thrown on to the caller.
bool Datensteuerung::schreiben(bool mitEreignis) {
    if (!m_rs.istOffen()) return false;
    if (!m_neu && (m_rs.Bof() || m_rs.Eof())) return true;
    try {
        // AddNew has already opened the edit buffer, and a pending Edit must not be started again.
        if (!m_neu && m_rs.EditMode() == dao::dbEditNone) m_rs.Edit();
        for (const Bindung& b : m_bindungen) {
            if (!b.steuerelement || qobject_cast<QLabel*>(b.steuerelement.data())) continue;
            if (!GebundenGeaendert(b.steuerelement)) continue;
            const QString feld = feldVon(b);
            if (feld.isEmpty()) continue;
            m_rs.Fields(feld).SetValue(GebundenerWert(b.steuerelement));
        }
        m_rs.Update();
        m_neu = false;
        // Reached only after Update() succeeded; after a failure the flags stay set, so the input
        // can be corrected and saved again.
        for (const Bindung& b : m_bindungen) {
            if (b.steuerelement) GebundenGeaendertSetzen(b.steuerelement, false);
        }
        return true;
    } catch (const dao::DaoError& e) {
        // An edit of an existing record is cancelled. A new one stays open with m_neu set, so the
        // next attempt continues it.
        if (!m_neu) {
            try {
                if (m_rs.EditMode() != dao::dbEditNone) m_rs.CancelUpdate();
            } catch (const dao::DaoError&) {
            }
        }
        if (mitEreignis) {
            fehler(e);
        } else {
            // The inner handler has ended, so this rethrows e and not an error of CancelUpdate().
            throw;
        }
        return false;
    }
}

void Datensteuerung::fehler(const dao::DaoError& e) {
    // The handler can set vbDataErrContinue to suppress the message.
    int antwort = vbDataErrDisplay;
    Error(int(e.Nummer()), antwort);
    if (antwort != vbDataErrContinue) MsgBox(e.Beschreibung(), vbExclamation);
}

// -1 is no action of its own: it selects the relative step in the default branch of bewegen().
bool Datensteuerung::Move(long zeilen) { return bewegen(-1, zeilen); }

bool Datensteuerung::BookmarkSetzen(const dao::Lesezeichen& lz) { return bewegen(vbDataActionBookmark, 0, lz); }

bool Datensteuerung::AddNew() { return bewegen(vbDataActionAddNew); }

bool Datensteuerung::Delete() { return bewegen(vbDataActionDelete); }

bool Datensteuerung::Speichern() { return bewegen(vbDataActionUpdate); }

bool Datensteuerung::Schliessen(int aktion) { return bewegen(aktion); }

bool Datensteuerung::EingabeUebernehmen() {
    QWidget* fokus = QApplication::focusWidget();
    if (!fokus) return true;
    for (const Bindung& b : m_bindungen) {
        QWidget* w = b.steuerelement;
        // The focus may sit in a child, such as the text line of a combo. A Bindbar can refuse its
        // input, which stops the move.
        if (!w || (w != fokus && !w->isAncestorOf(fokus))) continue;
        if (auto* f = dynamic_cast<Bindbar*>(w)) return f->eingabeUebernehmen();
    }
    return true;
}

bool Datensteuerung::bewegen(int aktion, long zeilen, const dao::Lesezeichen& lz) {
    if (!m_rs.istOffen()) return false;
    // A key or a tool that saves leaves the focus where it is: what was typed
    // into the focused field counts, as leaving it would take it.
    if (aktion != vbDataActionDelete && !EingabeUebernehmen()) return false;
    // A page step reports itself as the move in its direction.
    int action = aktion >= 0 ? aktion : (zeilen < 0 ? vbDataActionMovePrevious : vbDataActionMoveNext);
    // The Validate handler can clear save to discard the changes, or cancel the whole action.
    int save = DatenGeaendert() ? -1 : 0;
    Validate(action, save);
    if (action == vbDataActionCancel) return false;
    // A failed write keeps the position. With nothing to save, a new record is dropped: AddNew
    // followed by MoveNext without typing ends in CancelUpdate().
    if (save != 0 && !ReadOnly && aktion != vbDataActionDelete) {
        if (!schreiben(true)) return false;
    } else if (m_neu) {
        try {
            m_rs.CancelUpdate();
        } catch (const dao::DaoError&) {
        }
        m_neu = false;
    }
    // Closing needs only the saving above; no move, redraw or event follows.
    if (aktion == vbDataActionClose || aktion == vbDataActionUnload) return true;
    try {
        // Both ends at once mean no records, where a move would raise an error.
        const bool leer = m_rs.Bof() && m_rs.Eof();
        switch (aktion) {
        case vbDataActionMoveFirst:
            if (!leer) m_rs.MoveFirst();
            break;
        case vbDataActionMoveLast:
            if (!leer) m_rs.MoveLast();
            break;
        case vbDataActionMoveNext:
            if (!leer && !m_rs.Eof()) {
                m_rs.MoveNext();
                // Past the last record EOFAction decides: back to the last, on to a new record, or
                // stay at Eof with empty controls.
                if (m_rs.Eof()) {
                    if (EOFAction == vbEOFActionMoveLast) {
                        m_rs.MoveLast();
                    } else if (EOFAction == vbEOFActionAddNew && !ReadOnly) {
                        m_rs.AddNew();
                        m_neu = true;
                    }
                }
            }
            break;
        case vbDataActionMovePrevious:
            if (!leer && !m_rs.Bof()) {
                m_rs.MovePrevious();
                if (m_rs.Bof() && BOFAction == vbBOFActionMoveFirst) m_rs.MoveFirst();
            }
            break;
        case vbDataActionBookmark:
            m_rs.SetBookmark(lz);
            break;
        case vbDataActionAddNew:
            m_rs.AddNew();
            m_neu = true;
            break;
        case vbDataActionDelete:
            if (!leer && !m_rs.Bof() && !m_rs.Eof()) {
                // The deleted record has to be left. Deleting the third of three reaches Eof, and
                // MoveLast() lands on the second; if none remain, the recordset stays empty.
                m_rs.Delete();
                m_rs.MoveNext();
                if (m_rs.Eof() && !(m_rs.Bof() && m_rs.Eof())) m_rs.MoveLast();
            }
            break;
        case vbDataActionUpdate:
            break;
        default:
            if (aktion < 0 && !leer && zeilen != 0) {
                // A step too far stops at the end: from record 8 of 10, Move(5) reaches Eof and
                // goes to record 10; from record 3, Move(-5) goes to record 1.
                m_rs.Move(zeilen);
                if (m_rs.Eof()) m_rs.MoveLast();
                if (m_rs.Bof()) m_rs.MoveFirst();
            }
            break;
        }
    } catch (const dao::DaoError& e) {
        fehler(e);
        // The changes may already be saved, so the controls are read again from wherever the
        // recordset stands; Reposition is not raised.
        UpdateControls();
        return false;
    }
    UpdateControls();
    Reposition();
    emit positionGeaendert();
    return true;
}

}  // namespace ui
