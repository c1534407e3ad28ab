/*
 * Finds rows by their text and turns the grid into a read-only chooser. The free functions compare
 * by search key, not by the raw characters; Listenbasis feeds the grid from a data control and
 * resolves the list and bound columns by name at each call, so a column may be named before it
 * exists. TDBList keeps whether a row is chosen, and its bound value, apart from the grid's
 * current row. User moves reach that state through RowColChange, moves from code through
 * zeileWaehlen, and m_vonCode tells the two apart.
 */
#include "platform/ui/Liste.h"

#include <QDateTime>
#include <QKeyEvent>

#include "platform/ui/GridIntern.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace ui {

int SpaltenIndex(const TDBGrid& liste, const QString& name) {
    auto& g = const_cast<TDBGrid&>(liste);
    if (name.trimmed().isEmpty()) return -1;
    // A column that answers to the name wins over an index: "2" means index 2 only when Item finds
    // nothing for it.
    if (Column* s = g.Columns().Item(name.trimmed())) return s->ColIndex();
    bool zahl = false;
    const int i = name.trimmed().toInt(&zahl);
    if (zahl && i >= 0 && i < g.Columns().Count()) return i;
    return -1;
}

QString ZellwertText(TDBGrid& liste, long zeile, int spalte) {
    const vb::Variant w = liste.Zellwert(zeile, spalte);
    if (w.istNull() || w.istEmpty()) return {};
    if (w.istText()) return w.textWert();
    try {
        return vb::CStr(w);
    } catch (const vb::Fehler&) {
        return {};
    }
}

QString Suchschluessel(const QString& text) {
    QString k = vb::TextSchluessel(text);
    k.remove(QChar(1));
    return k;
}

// Keys and text can differ in length, so the result is not simply praefix.size(): for "Straße" and
// the prefix "strass" the start "Straß" is the first whose key fits, giving 5. An empty prefix
// gives 0.
int PraefixLaenge(const QString& text, const QString& praefix) {
    const QString gesucht = Suchschluessel(praefix);
    if (!Suchschluessel(text).startsWith(gesucht)) return -1;
    for (int l = 0; l <= text.size(); ++l) {
        if (Suchschluessel(text.left(l)).startsWith(gesucht)) return l;
    }
    return int(text.size());
}

// A negative start counts as row 0. With anfang an empty text matches the first row looked at,
// since every key begins with an empty one.
long ZeileSuchen(TDBGrid& liste, int spalte, const QString& text, bool anfang, bool roh, long start) {
    if (spalte < 0) return -1;
    const QString gesucht = Suchschluessel(text);
    const long n = liste.Zeilenzahl();
    for (long z = std::max(0L, start); z < n; ++z) {
        const QString zelle = Suchschluessel(roh ? ZellwertText(liste, z, spalte) : liste.Zelltext(z, spalte));
        if (anfang ? zelle.startsWith(gesucht) : zelle == gesucht) return z;
    }
    return -1;
}

Listenbasis::Listenbasis(QWidget* parent) : TDBGrid(parent) {
    setRecordSelectors(false);
    setAllowUpdate(false);
    setAllowAddNew(false);
    setAllowDelete(false);
    setMarqueeStyle(dbgHighlightRow);
    setMultiSelect(dbgMultiSelectNone);
}

void Listenbasis::setRowSource(Datensteuerung* daten) {
    // Deleting the connection's context object cuts the link to the former data control, so its
    // later signals cannot replace the new source.
    delete m_quellverbindung;
    m_quellverbindung = nullptr;
    m_zeilenquelle = daten;
    if (!daten) {
        setQuelle(nullptr);
        return;
    }
    m_quellverbindung = new QObject(this);
    auto binden = [this] {
        if (!m_zeilenquelle) return;
        const dao::Recordset rs = m_zeilenquelle->Recordset();
        // A source of its own: the list's moves leave the data control alone.
        setQuelle(rs.istOffen() ? std::make_unique<RecordsetQuelle>(rs) : nullptr);
    };
    connect(daten, &Datensteuerung::recordsetGeaendert, m_quellverbindung, binden);
    // The signal reports only later changes, so the recordset already there is taken here.
    binden();
}

int Listenbasis::listSpalte() const {
    const int i = SpaltenIndex(*this, m_listField);
    return i >= 0 ? i : (const_cast<Listenbasis*>(this)->Columns().Count() > 0 ? 0 : -1);
}

int Listenbasis::boundSpalte() const {
    const int i = SpaltenIndex(*this, BoundColumn());
    return i >= 0 ? i : listSpalte();
}

void Listenbasis::setAllowColSelect(bool ja) {
    m_allowColSelect = ja;
    setDesignModus(ja);
}

QString Listenbasis::listText(long zeile) {
    const int s = listSpalte();
    return s < 0 ? QString() : Zelltext(zeile, s);
}

QString Listenbasis::boundText(long zeile) {
    const int s = boundSpalte();
    return s < 0 ? QString() : ZellwertText(*this, zeile, s);
}

TDBList::TDBList(QWidget* parent) : Listenbasis(parent) {
    ansicht()->installEventFilter(this);
    connect(this, &TDBGrid::RowColChange, this, [this](const GridLesezeichen&, int) { zeileGewechselt(); });
}

void TDBList::zeileGewechselt() {
    const long z = AktuelleZeile();
    const bool vorher = m_gewaehlt;
    const QString alt = m_boundWert;
    m_gewaehlt = z >= 0 && z < Zeilenzahl();
    m_boundWert = m_gewaehlt ? boundText(z) : QString();
    if (m_vonCode) return;
    // Going from one row with the bound value "5" to another with "5" leaves the flag as it was,
    // yet ItemChange is still sent.
    if (m_gewaehlt != vorher || m_boundWert != alt) m_geaendert = true;
    emit ItemChange();
}

QString TDBList::BoundText() { return m_gewaehlt ? m_boundWert : QString(); }

void TDBList::zeileWaehlen(long z) {
    // setAktuelleZeile can come back through RowColChange into zeileGewechselt; the flag keeps
    // that from marking a change or sending ItemChange.
    m_vonCode = true;
    if (z >= 0) {
        setAktuelleZeile(z);
        m_gewaehlt = true;
        m_boundWert = boundText(z);
    } else {
        // The grid's current row stays where it is; only these two members say that nothing is
        // chosen.
        m_gewaehlt = false;
        m_boundWert.clear();
    }
    m_vonCode = false;
}

void TDBList::setBoundText(const QString& wert) {
    zeileWaehlen(ZeileSuchen(*this, boundSpalte(), wert, false, true));
}

QString TDBList::Text() { return m_gewaehlt ? listText(AktuelleZeile()) : QString(); }

void TDBList::setText(const QString& text) {
    zeileWaehlen(ZeileSuchen(*this, listSpalte(), text, false, false));
}

vb::Variant TDBList::gebundenerWert() const {
    if (!m_gewaehlt) return vb::Variant::Null();
    return vb::Variant(m_boundWert);
}

void TDBList::gebundenenWertZeigen(const vb::Variant& wert) {
    setBoundText(wert.istNull() || wert.istEmpty() ? QString() : wert.istText() ? wert.textWert() : vb::CStr(wert));
    // Showing a field's value is not an edit, so a mark from before is dropped too.
    m_geaendert = false;
}

bool TDBList::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == ansicht() && ev->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(ev);
        const QString t = e->text();
        const bool leertaste =
            e->key() == Qt::Key_Space && MultiSelect() != dbgMultiSelectNone && e->modifiers() == Qt::NoModifier;
        const bool suche = m_matchEntry && !t.isEmpty() && t[0].isPrint() && !t[0].isSpace() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!leertaste && !suche) return Listenbasis::eventFilter(obj, ev);
        // These keys are the list's own: the window sees them first, the
        // view does not see them at all.
        bool verbraucht = false;
        tastenEreignis(e, verbraucht);
        if (verbraucht) return true;
        if (leertaste) {
            const GridLesezeichen lz = Bookmark();
            if (!lz.isEmpty()) {
                if (SelBookmarks().Enthaelt(lz)) {
                    for (int i = 0; i < SelBookmarks().Count(); ++i) {
                        if (SelBookmarks().Item(i) == lz) {
                            SelBookmarks().Remove(i);
                            break;
                        }
                    }
                } else {
                    SelBookmarks().Add(lz);
                }
                ansicht()->viewport()->update();
            }
            return true;
        }
        // Letters typed quickly one after another make one search text.
        const qint64 jetzt = QDateTime::currentMSecsSinceEpoch();
        // m_letzteTaste starts at 0, so the first key clears too; after that a pause of more than
        // 1000 ms starts a new text.
        if (jetzt - m_letzteTaste > 1000) m_gesucht.clear();
        m_letzteTaste = jetzt;
        m_gesucht += t;
        long z = ZeileSuchen(*this, listSpalte(), m_gesucht, true, false);
        if (z < 0 && m_gesucht.size() > 1) {
            // No row goes on like that: the new letter starts a search of its own.
            m_gesucht = t;
            z = ZeileSuchen(*this, listSpalte(), m_gesucht, true, false);
        }
        // Called without m_vonCode, so a hit counts as the user's own choice. Without a hit the
        // row stays, and the key is used up all the same.
        if (z >= 0) setAktuelleZeile(z);
        return true;
    }
    return Listenbasis::eventFilter(obj, ev);
}

}  // namespace ui
