// The current cell, keys, mouse, tips and cell values as they are shown.

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace ui {

using vb::Variant;

namespace {
// A column whose number format is exactly this text gets its display text from the FormatText
// event, see zelltextAusWert.
const QString FormatTextEreignis = QStringLiteral("FormatText Event");
}

// --- current cell, keys, mouse -----------------------------------------------------

void TDBGrid::aktuelleZelleGeaendert(long zeile, int col) {
    // The grid is setting the current cell itself: the position is only noted, with no row
    // written, no data control moved and no RowColChange.
    if (m_inEreignis) {
        m_zeile = zeile;
        m_col = col;
        return;
    }
    const long alteZeile = m_zeile;
    const int alteSpalte = m_col;
    // Pending values are written before the row is left. m_zeile and m_col are still the old ones
    // here, so after a failure only the view has to go back.
    if (zeile != alteZeile && m_pufferZeile >= 0 && !zeileSchreiben()) {
        // The row could not be written: stay on it.
        Nachher(this, [this, alteZeile, alteSpalte] {
            // With the flag up, the resulting call ends in the first branch above and does not try
            // to write the row again.
            m_inEreignis = true;
            m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(alteZeile), alteSpalte));
            m_inEreignis = false;
        });
        return;
    }
    GridLesezeichen alt;
    // Taken before anything moves, because RowColChange reports the row that was left. It stays
    // empty if that row no longer exists.
    if (m_quelle && alteZeile >= 0 && alteZeile < Zeilenzahl()) alt = m_quelle->lesezeichen(alteZeile);
    m_zeile = zeile;
    m_col = col;
    if (zeile != alteZeile && m_daten && !m_folgtDaten && zeile >= 0 && zeile < Zeilenzahl()) {
        // The data control moves through its Validate, which may refuse.
        const GridLesezeichen lz = m_quelle->lesezeichen(zeile);
        // While the data control moves, a further change of row must not ask it to move again; the
        // condition above tests this flag.
        m_folgtDaten = true;
        // A row without a bookmark counts as accepted and leaves the data control where it is.
        const bool ok = lz.isEmpty() || m_daten->BookmarkSetzen(lz);
        m_folgtDaten = false;
        if (!ok) {
            // Unlike after a failed write, the new position is already stored, so it is taken back
            // here as well as in the view.
            m_zeile = alteZeile;
            m_col = alteSpalte;
            Nachher(this, [this, alteZeile, alteSpalte] {
                m_inEreignis = true;
                m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(alteZeile), alteSpalte));
                m_inEreignis = false;
            });
            return;
        }
    } else if (zeile != alteZeile && !m_daten && m_rs.istOffen() && zeile >= 0 && zeile < Zeilenzahl()) {
        // The bound recordset follows the grid's current row.
        try {
            // Moving a DAO recordset off a record being edited discards the changes, so it follows
            // only when no edit is pending.
            if (m_rs.EditMode() == dao::dbEditNone) {
                const GridLesezeichen lz = m_quelle->lesezeichen(zeile);
                if (!lz.isEmpty()) m_rs.SetBookmark(lz);
            }
        } catch (...) {
        }
    }
    ansichtenNeuZeichnen();
    emit RowColChange(alt, alteSpalte);
}

void TDBGrid::filterTextGetippt(int col, const QString& text) {
    Column* s = m_columns.Item(col);
    if (!s) return;
    s->d.filterText = text;
    emit FilterChange();
}

// Runs in stages: KeyDown, then KeyPress, then the grid's own Delete. A handler that sets its code
// to 0 uses up the key, which skips the later stages and is reported through verbraucht.
void TDBGrid::tastenEreignis(QKeyEvent* e, bool& verbraucht) {
    verbraucht = false;
    const int shift = Umschaltstatus(*e);
    const int code = Tastencode(*e);
    if (e->type() == QEvent::KeyRelease) {
        // A held key makes Qt send repeated releases; only the real one raises KeyUp.
        if (e->isAutoRepeat() || code == 0) return;
        int k = code;
        emit KeyUp(k, shift);
        verbraucht = k == 0;
        return;
    }
    if (code != 0) {
        int k = code;
        emit KeyDown(k, shift);
        if (k == 0) {
            verbraucht = true;
            return;
        }
    }
    const QString text = e->text();
    // KeyPress is for characters: those from 32 up, plus Enter, Backspace and Escape. Tab and
    // control characters such as Ctrl+C, code 3, raise KeyDown only.
    if (!text.isEmpty() && text.at(0) != QLatin1Char('\t') && (text.at(0).unicode() >= 32 || text.at(0) == QLatin1Char('\r') ||
                                                           text.at(0) == QLatin1Char('\b') || text.at(0).unicode() == 27)) {
        int a = text.at(0).unicode();
        emit KeyPress(a);
        if (a == 0) {
            verbraucht = true;
            return;
        }
    }
    // In an open cell editor or the filter the key belongs to the text, so it deletes no row
    // there.
    if (code == vbKeyDelete && m_allowDelete && !EditActive() && !FilterActive()) {
        if (m_sel.Count() > 1) {
            // Several rows: the data source deletes one at a time, so the
            // grid leaves them to the window.
            int cancel = 0;
            emit BeforeDelete(cancel);
            if (!cancel) fehlerMelden(6159, QStringLiteral("Mehrere Zeilen können nicht auf einmal gelöscht werden."));
        } else {
            Delete();
        }
        verbraucht = true;
    }
}

void TDBGrid::mausEreignis(QMouseEvent* e, QWidget* quelle) {
    // The event comes from a child widget such as one of the views. Going through global
    // coordinates makes x and y count from the grid's own corner in either split.
    const QPoint p = mapFromGlobal(quelle->mapToGlobal(e->position().toPoint()));
    const double x = PixelZuTwipsX(p.x()), y = PixelZuTwipsY(p.y());
    int knopf = 0;
    switch (e->button()) {
    case Qt::LeftButton: knopf = 1; break;
    case Qt::RightButton: knopf = 2; break;
    case Qt::MiddleButton: knopf = 4; break;
    default: break;
    }
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= vbShiftMask;
    if (e->modifiers() & Qt::ControlModifier) shift |= vbCtrlMask;
    if (e->modifiers() & Qt::AltModifier) shift |= vbAltMask;
    if (e->type() == QEvent::MouseButtonPress) {
        emit MouseDown(knopf, shift, x, y);
    } else if (e->type() == QEvent::MouseButtonRelease) {
        emit MouseUp(knopf, shift, x, y);
        if (knopf == 1) emit Click();
    } else if (e->type() == QEvent::MouseButtonDblClick) {
        // Qt sends the second press of a double click as this type, so it raises DblClick and no
        // MouseDown.
        emit DblClick();
    }
}

bool TDBGrid::zeileMarkiert(long zeile) {
    if (m_sel.Count() == 0 || !m_quelle || zeile < 0 || zeile >= Zeilenzahl()) return false;
    // The selection is looked up by bookmark, not by row number.
    return m_sel.Enthaelt(m_quelle->lesezeichen(zeile));
}

// zeile counts from the topmost visible row: with row 40 on top, 3 reads the text of row 43, while
// the event still gets 3. The handler may replace the text; for a complete tip it starts empty.
QString TDBGrid::tippFuer(int col, long zeile, bool vollstaendig) {
    if (m_cellTips == dbgNoCellTips) return {};
    QString tipp;
    if (col >= 0 && zeile >= 0 && !vollstaendig) {
        // rowAt gives -1 when there is no row at the top edge, hence the lower limit of 0.
        const int oben = std::max(0, m_ansicht->rowAt(0));
        tipp = Zelltext(oben + zeile, col);
    }
    Style tippStil;
    emit FetchCellTips(m_split, col, zeile, tipp, vollstaendig, tippStil);
    return tipp;
}

QString TDBGrid::rolltipp(long zeile) {
    if (!m_quelle || zeile < 0 || zeile >= Zeilenzahl()) return {};
    QString tipp;
    Style tippStil;
    emit FetchScrollTips(m_split, m_col, m_quelle->lesezeichen(zeile), dbgVertical, tipp, tippStil);
    return tipp;
}

void TDBGrid::PostMsg(int code) {
    Nachher(this, [this, code] { emit PostEvent(code); });
}

// --- cells ----------------------------------------------------------------------

Variant TDBGrid::Zellwert(long zeile, int col) {
    if (!m_quelle || zeile < 0) return {};
    const int f = feldVon(col);
    // Values not yet written come before those of the source, so a row being edited shows its own
    // input. Bound columns are found by field, unbound ones by column; one without a pending value
    // goes on to the source.
    if (zeile == m_pufferZeile && f >= 0) {
        for (const auto& [feld, w] : m_puffer)
            if (feld == f) return w;
    } else if (zeile == m_pufferZeile) {
        if (auto it = m_ungebunden.find(col); it != m_ungebunden.end()) return it->second;
    }
    // Tested only after the buffer, so a pending row past the last stored one still shows its
    // values.
    if (zeile >= Zeilenzahl()) return {};
    if (f >= 0) return m_quelle->wert(zeile, f);
    const Column* s = m_columns.Item(col);
    // UnboundColumnFetch is for columns that name no field. A column whose named field was not
    // found stays empty.
    if (!s || m_array || !s->DataField().isEmpty()) return {};
    Variant wert;
    emit UnboundColumnFetch(m_quelle->lesezeichen(zeile), col, wert);
    return wert;
}

// The first rule that applies decides: check box, translated item, FormatText, empty value, number
// format, plain text. It works on a copy, so a FormatText handler changes the display and not the
// stored value.
QString TDBGrid::zelltextAusWert(int col, const Variant& eingang, const GridLesezeichen& lz) {
    const Column* s = m_columns.Item(col);
    if (!s) return {};
    Variant wert = eingang;
    const ValueItems& vi = s->Values();
    if (vi.Presentation == dbgCheckBox) return {};
    if (vi.Translate) {
        for (const ValueItem& item : vi.Items) {
            // Equal text is enough too, so an item holding the text 1 fits a numeric 1. The first
            // fitting item wins.
            if (vb::VergleichWert(item.Value, wert, true) == 0 ||
                vb::alsText(item.Value).value_or(QString()) == vb::alsText(wert).value_or(QString()))
                return item.DisplayValue;
        }
    }
    // Stands before the test for Null and Empty, so the handler can supply text for those as well.
    if (s->NumberFormat() == FormatTextEreignis) {
        emit FormatText(col, wert, lz);
        return vb::alsText(wert).value_or(QString());
    }
    if (wert.istNull() || wert.istEmpty()) return {};
    if (!s->NumberFormat().isEmpty()) {
        // A value the format cannot take falls back to its plain text below, and one that CStr
        // refuses as well shows nothing.
        try {
            return vb::Format(wert, s->NumberFormat());
        } catch (...) {
        }
    }
    try {
        return vb::CStr(wert);
    } catch (...) {
        return {};
    }
}

QString TDBGrid::Zelltext(long zeile, int col) {
    if (!m_quelle || zeile < 0) return {};
    const Variant wert = Zellwert(zeile, col);
    const GridLesezeichen lz = zeile < Zeilenzahl() ? m_quelle->lesezeichen(zeile) : GridLesezeichen();
    return zelltextAusWert(col, wert, lz);
}

// Styles are laid over one another from general to specific: Normal, alternating rows, column,
// patterns, the row event, then selection or highlight. Changing the order changes which one wins.
Style TDBGrid::Zellstil(long zeile, int col) {
    Style stil = m_styles.Wirksam(QStringLiteral("Normal"));
    // Rows count from 0, so the first row takes EvenRow.
    if (m_alternating && zeile >= 0)
        StilUeberlagern(stil, m_styles.Wirksam(zeile % 2 == 0 ? QStringLiteral("EvenRow") : QStringLiteral("OddRow")));
    const Column* s = m_columns.Item(col);
    if (s) {
        StilUeberlagern(stil, s->ColStyle());
        if (s->Alignment() != dbgGeneral) stil.Alignment = s->Alignment();
        if (s->WrapText()) stil.WrapText = true;
        if (!s->RegexZellstile().empty()) {
            // Patterns are matched against the text as shown, after translation and formatting. It
            // is worked out only for columns that have patterns.
            const QString text = Zelltext(zeile, col);
            for (const RegexZellstil& r : s->RegexZellstile()) {
                if (r.Bedingung != dbgAllCells && r.Bedingung != dbgNormalCell) continue;
                if (r.ausdruck.isValid() && r.ausdruck.match(text).hasMatch()) StilUeberlagern(stil, r.Stil);
            }
        }
    }
    if (m_fetchRowStyle && m_quelle && zeile >= 0 && zeile < Zeilenzahl()) {
        Style zeilenStil;
        emit FetchRowStyleEvent(m_split, m_quelle->lesezeichen(zeile), zeilenStil);
        StilUeberlagern(stil, zeilenStil);
    }
    const bool markiert = zeileMarkiert(zeile);
    const bool aktuelleZeile = zeile == m_zeile && zeile >= 0;
    // Selected excludes the highlight: a marked row that is also current shows only Selected.
    if (markiert) {
        StilUeberlagern(stil, m_styles.Wirksam(QStringLiteral("Selected")));
    } else if (aktuelleZeile && !FilterActive() &&
               (m_marquee == dbgHighlightRow || m_marquee == dbgHighlightRowRaiseCell)) {
        StilUeberlagern(stil, m_styles.Wirksam(QStringLiteral("HighlightRow")));
    } else if (aktuelleZeile && col == m_col && m_marquee == dbgHighlightCell) {
        StilUeberlagern(stil, m_styles.Wirksam(QStringLiteral("HighlightRow")));
    }
    // The column's own alignment holds in a highlighted row too.
    if (s && s->Alignment() != dbgGeneral) stil.Alignment = s->Alignment();
    // General alignment: numbers right, everything else left.
    if (stil.Alignment < 0 || stil.Alignment == dbgGeneral) {
        // The type is that of the column, not of the single value, so a cell without a value
        // aligns like its neighbours.
        const int typ = Feldtyp(col);
        const bool zahl = typ == dao::dbByte || typ == dao::dbInteger || typ == dao::dbLong ||
                          typ == dao::dbCurrency || typ == dao::dbSingle || typ == dao::dbDouble;
        stil.Alignment = zahl ? dbgRight : dbgLeft;
    }
    return stil;
}

}  // namespace ui
