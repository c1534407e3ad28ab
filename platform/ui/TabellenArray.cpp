/*
 * Keeps a two-dimensional table in one flat vector, row after row, and offers resizing, sorting
 * and searching on it. index() turns a row and column number into a position in m_werte, and the
 * cell accessors rely on its -1 for anything outside the bounds. The methods that change the shape
 * must keep m_werte at m_zeilen * m_spalten values and m_typen at one entry per column. QuickSort
 * and Find share the ordering of Vergleichen, except for Find's two text searches.
 */
#include "platform/ui/TabellenArray.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace ui {

using vb::Variant;

// Builds the new cells and types beside the old ones and swaps them in at the end, since index()
// and the checks need the old bounds until then. ReDim(1, 3, 0, 1) gives 3 rows, 2 columns and 6
// cells.
void TabellenArray::ReDim(long zeileVon, long zeileBis, long spalteVon, long spalteBis, bool erhalten) {
    const long zeilen = std::max(0L, zeileBis - zeileVon + 1);
    const long spalten = std::max(0L, spalteBis - spalteVon + 1);
    std::vector<Variant> neu(static_cast<size_t>(zeilen * spalten));
    std::vector<int> typen(static_cast<size_t>(spalten), XTYPE_DEFAULT);
    if (erhalten) {
        for (long z = zeileVon; z <= zeileBis; ++z) {
            if (z < m_zeileVon || z >= m_zeileVon + m_zeilen) continue;
            for (long s = spalteVon; s <= spalteBis; ++s) {
                if (s < m_spalteVon || s >= m_spalteVon + m_spalten) continue;
                // The target uses the new bounds, index() the old ones. Going from rows 0..1 and
                // columns 0..1 to rows 1..2 and columns 0..2, cell (1, 1) moves from position 3 to
                // position 1.
                neu[static_cast<size_t>((z - zeileVon) * spalten + (s - spalteVon))] =
                    std::move(m_werte[static_cast<size_t>(index(z, s))]);
            }
        }
    }
    // Column types follow their column number even when the cells are not kept; columns that are
    // new start as XTYPE_DEFAULT.
    for (long s = spalteVon; s <= spalteBis; ++s)
        if (s >= m_spalteVon && s < m_spalteVon + m_spalten)
            typen[static_cast<size_t>(s - spalteVon)] = m_typen[static_cast<size_t>(s - m_spalteVon)];
    m_zeileVon = zeileVon;
    m_zeilen = zeilen;
    m_spalteVon = spalteVon;
    m_spalten = spalten;
    m_werte = std::move(neu);
    m_typen = std::move(typen);
}

void TabellenArray::ZeilenAnfuegen(std::vector<Variant>&& werte) {
    if (m_spalten <= 0 || werte.empty()) return;
    // Rounds up to whole rows: 7 values in 3 columns make (7 + 2) / 3 = 3 rows, and the resize
    // adds two Empty cells. Without it the next row would start in the middle of this one.
    const long zeilen = (long(werte.size()) + m_spalten - 1) / m_spalten;
    werte.resize(size_t(zeilen * m_spalten));
    // An empty table takes over the caller's buffer as a whole instead of moving each value.
    if (m_werte.empty()) m_werte = std::move(werte);
    else m_werte.insert(m_werte.end(), std::make_move_iterator(werte.begin()), std::make_move_iterator(werte.end()));
    m_zeilen += zeilen;
}

void TabellenArray::ZeilenVorsehen(long zeilen) {
    if (zeilen > 0 && m_spalten > 0) m_werte.reserve(m_werte.size() + size_t(zeilen) * size_t(m_spalten));
}

Variant* TabellenArray::ZeileAnhaengen() {
    if (m_spalten <= 0) return nullptr;
    m_werte.resize(m_werte.size() + size_t(m_spalten));
    ++m_zeilen;
    // The m_spalten cells of a row lie side by side, so the caller can fill the row by counting up
    // from this pointer.
    return &m_werte[m_werte.size() - size_t(m_spalten)];
}

void TabellenArray::ZeilenReservieren(long zeilen) {
    if (m_spalten > 0 && zeilen > 0) m_werte.reserve(m_werte.size() + size_t(zeilen) * size_t(m_spalten));
}

void TabellenArray::Clear() {
    m_zeileVon = m_spalteVon = 0;
    m_zeilen = m_spalten = 0;
    m_werte.clear();
    m_typen.clear();
}

// Any dim other than 2 means rows, here and in the other methods that take a dimension.
long TabellenArray::LowerBound(int dim) const { return dim == 2 ? m_spalteVon : m_zeileVon; }
long TabellenArray::UpperBound(int dim) const {
    return dim == 2 ? m_spalteVon + m_spalten - 1 : m_zeileVon + m_zeilen - 1;
}
long TabellenArray::Count(int dim) const { return dim == 2 ? m_spalten : m_zeilen; }

// Position in m_werte, or -1 outside the bounds. With rows from 1 and columns 0..2, cell (2, 1) is
// at (2 - 1) * 3 + 1 = 4.
long TabellenArray::index(long zeile, long spalte) const {
    if (zeile < m_zeileVon || zeile >= m_zeileVon + m_zeilen) return -1;
    if (spalte < m_spalteVon || spalte >= m_spalteVon + m_spalten) return -1;
    return (zeile - m_zeileVon) * m_spalten + (spalte - m_spalteVon);
}

Variant TabellenArray::Value(long zeile, long spalte) const {
    const long i = index(zeile, spalte);
    return i < 0 ? Variant() : m_werte[static_cast<size_t>(i)];
}

// Gives access without a copy; the pointer must not be kept across a change of the table's shape.
const Variant* TabellenArray::Zelle(long zeile, long spalte) const {
    const long i = index(zeile, spalte);
    return i < 0 ? nullptr : &m_werte[static_cast<size_t>(i)];
}

bool TabellenArray::SetValue(long zeile, long spalte, const Variant& wert) {
    const long i = index(zeile, spalte);
    if (i < 0) return false;
    m_werte[static_cast<size_t>(i)] = wert;
    return true;
}

int TabellenArray::DefaultColumnType(long spalte) const {
    if (spalte < m_spalteVon || spalte >= m_spalteVon + m_spalten) return XTYPE_DEFAULT;
    return m_typen[static_cast<size_t>(spalte - m_spalteVon)];
}

void TabellenArray::SetDefaultColumnType(long spalte, int typ) {
    if (spalte < m_spalteVon || spalte >= m_spalteVon + m_spalten) return;
    m_typen[static_cast<size_t>(spalte - m_spalteVon)] = typ;
}

namespace {

bool leer(const Variant& v) { return v.istNull() || v.istEmpty(); }

int zahlVergleich(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Compares as text, where a value that has no text form counts as empty. The result is cut down to
// -1, 0 or 1 because QString::compare promises only the sign.
int textVon(const Variant& a, const Variant& b, bool genau) {
    const QString ta = vb::alsText(a).value_or(QString());
    const QString tb = vb::alsText(b).value_or(QString());
    if (genau) {
        const int c = QString::compare(ta, tb, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const int c = vb::TextVergleichen(ta, tb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int TabellenArray::Vergleichen(const Variant& a, const Variant& b, int typ) {
    const bool la = leer(a), lb = leer(b);
    // Blank values are settled before the type is looked at, so they come first under each type.
    // Null and Empty count as equal.
    if (la || lb) return la == lb ? 0 : (la ? -1 : 1);
    switch (typ) {
    case XTYPE_STRING:
        return textVon(a, b, true);
    case XTYPE_STRINGCASELESS:
        return textVon(a, b, false);
    case XTYPE_NUMBER:
        return zahlVergleich(vb::alsDouble(a).value_or(0), vb::alsDouble(b).value_or(0));
    case XTYPE_CURRENCY: {
        const vb::Currency ca = vb::alsCurrency(a).value_or(vb::Currency());
        const vb::Currency cb = vb::alsCurrency(b).value_or(vb::Currency());
        return ca < cb ? -1 : (ca > cb ? 1 : 0);
    }
    case XTYPE_DATE: {
        const auto da = vb::alsDatum(a), db = vb::alsDatum(b);
        // Two values that are both no dates are equal; a single one comes before the date.
        if (!da || !db) return da.has_value() == db.has_value() ? 0 : (da ? 1 : -1);
        return zahlVergleich(*da, *db);
    }
    case XTYPE_BOOLEAN: {
        // True counts as -1, as in VB, so it sorts before False in ascending order.
        const int ba = vb::alsBool(a).value_or(false) ? -1 : 0;
        const int bb = vb::alsBool(b).value_or(false) ? -1 : 0;
        return zahlVergleich(ba, bb);
    }
    default:
        break;
    }
    // Natural order: two numbers (or dates) as numbers, anything else as text.
    const bool za = a.istZahl() || a.istDatum(), zb = b.istZahl() || b.istDatum();
    if (za && zb) {
        // Two currency amounts are compared directly, without the rounding a double could bring;
        // mixed number types go through double.
        if (a.typ() == vb::VarType::Currency && b.typ() == vb::VarType::Currency)
            return a.currencyWert() < b.currencyWert() ? -1 : (a.currencyWert() > b.currencyWert() ? 1 : 0);
        return zahlVergleich(vb::alsDouble(a).value_or(0), vb::alsDouble(b).value_or(0));
    }
    // Numbers and dates come before all texts, whatever the text says: the number 10 precedes the
    // text "5".
    if (za != zb) return za ? -1 : 1;
    return textVon(a, b, false);
}

// Sorts a list of row numbers first and then moves whole rows into that order, so each row is
// moved as a unit. The range is cut to the existing rows; an unknown column or fewer than two rows
// changes nothing. Row numbers belong to positions, so a number kept from before may name another
// row afterwards.
void TabellenArray::QuickSort(long von, long bis, long spalte, int ordnung, int typ) {
    von = std::max(von, m_zeileVon);
    bis = std::min(bis, m_zeileVon + m_zeilen - 1);
    if (bis <= von || spalte < m_spalteVon || spalte >= m_spalteVon + m_spalten) return;
    const long n = bis - von + 1;
    std::vector<long> folge(static_cast<size_t>(n));
    std::iota(folge.begin(), folge.end(), von);
    const bool ab = ordnung == XORDER_DESCEND;
    std::stable_sort(folge.begin(), folge.end(), [&](long x, long y) {
        const int c = Vergleichen(m_werte[static_cast<size_t>(index(x, spalte))],
                                  m_werte[static_cast<size_t>(index(y, spalte))], typ);
        // Descending order turns the comparison round instead of reversing the result, which keeps
        // equal rows in order. Rows 1..3 holding b, a, b become 2, 1, 3 ascending and 1, 3, 2
        // descending. The comparison must stay strict, as std::stable_sort requires.
        return ab ? c > 0 : c < 0;
    });
    // The rows pass through a second buffer, because writing them straight back would overwrite
    // rows that are still to be moved.
    std::vector<Variant> neu(static_cast<size_t>(n * m_spalten));
    for (long i = 0; i < n; ++i) {
        const long quelle = index(folge[static_cast<size_t>(i)], m_spalteVon);
        std::move(m_werte.begin() + quelle, m_werte.begin() + quelle + m_spalten,
                  neu.begin() + i * m_spalten);
    }
    std::move(neu.begin(), neu.end(), m_werte.begin() + index(von, m_spalteVon));
}

long TabellenArray::Find(long start, long spalte, const Variant& wert, int ordnung, int vergleich, int typ) const {
    // "Not found" depends on the lower bound: -1 for a table from row 0, but 0 for one from row 1.
    const long keine = m_zeileVon - 1;
    if (spalte < m_spalteVon || spalte >= m_spalteVon + m_spalten) return keine;
    const long schritt = ordnung == XORDER_DESCEND ? -1 : 1;
    const QString such = vb::alsText(wert).value_or(QString());
    // A start outside the rows ends the search at once; it is not moved to the nearest row.
    for (long z = start; z >= m_zeileVon && z < m_zeileVon + m_zeilen; z += schritt) {
        const Variant& v = m_werte[static_cast<size_t>(index(z, spalte))];
        bool passt = false;
        // The two text searches ignore the column type except for XTYPE_STRING, which makes them
        // case-sensitive.
        if (vergleich == XCOMP_BEGINSWITH || vergleich == XCOMP_CONTAINS) {
            const QString t = vb::alsText(v).value_or(QString());
            const Qt::CaseSensitivity cs = typ == XTYPE_STRING ? Qt::CaseSensitive : Qt::CaseInsensitive;
            passt = vergleich == XCOMP_BEGINSWITH ? t.startsWith(such, cs) : t.contains(such, cs);
        } else {
            // Blank cells take part here as the smallest values, so a search for less than 5 also
            // stops at a Null cell.
            const int c = Vergleichen(v, wert, typ);
            switch (vergleich) {
            case XCOMP_EQ: passt = c == 0; break;
            case XCOMP_GT: passt = c > 0; break;
            case XCOMP_GTEQ: passt = c >= 0; break;
            case XCOMP_LT: passt = c < 0; break;
            case XCOMP_LTEQ: passt = c <= 0; break;
            case XCOMP_NE: passt = c != 0; break;
            default: break;
            }
        }
        if (passt) return z;
    }
    return keine;
}

// The parameter hides the method index(), so positions are worked out by hand here and in Delete.
// An index outside the bounds is moved to the nearest end, and one behind the last entry appends.
// The lower bound stays; what follows gets higher numbers.
void TabellenArray::Insert(int dim, long index, long anzahl) {
    if (anzahl <= 0) return;
    if (dim == 2) {
        index = std::clamp(index, m_spalteVon, m_spalteVon + m_spalten);
        const long neuSpalten = m_spalten + anzahl;
        std::vector<Variant> neu(static_cast<size_t>(m_zeilen * neuSpalten));
        for (long z = 0; z < m_zeilen; ++z)
            for (long s = 0; s < m_spalten; ++s) {
                // With columns 0..2, inserting 2 before column 1 leaves column 0 in place and
                // moves 1 to 3 and 2 to 4.
                const long ziel = s + m_spalteVon < index ? s : s + anzahl;
                neu[static_cast<size_t>(z * neuSpalten + ziel)] = std::move(m_werte[static_cast<size_t>(z * m_spalten + s)]);
            }
        m_typen.insert(m_typen.begin() + (index - m_spalteVon), static_cast<size_t>(anzahl), XTYPE_DEFAULT);
        m_werte = std::move(neu);
        m_spalten = neuSpalten;
        return;
    }
    index = std::clamp(index, m_zeileVon, m_zeileVon + m_zeilen);
    m_werte.insert(m_werte.begin() + (index - m_zeileVon) * m_spalten, static_cast<size_t>(anzahl * m_spalten), Variant());
    m_zeilen += anzahl;
}

// Only the part of the range inside the bounds is removed: with rows from 1, index 0 and count 3
// remove rows 1 and 2. The lower bound stays and later entries move down to fill the gap.
void TabellenArray::Delete(int dim, long index, long anzahl) {
    if (dim == 2) {
        const long von = std::max(index, m_spalteVon);
        const long bis = std::min(index + anzahl, m_spalteVon + m_spalten);
        if (bis <= von) return;
        const long weg = bis - von;
        const long neuSpalten = m_spalten - weg;
        std::vector<Variant> neu(static_cast<size_t>(m_zeilen * neuSpalten));
        for (long z = 0; z < m_zeilen; ++z)
            for (long s = 0, ziel = 0; s < m_spalten; ++s) {
                if (s + m_spalteVon >= von && s + m_spalteVon < bis) continue;
                neu[static_cast<size_t>(z * neuSpalten + ziel++)] = std::move(m_werte[static_cast<size_t>(z * m_spalten + s)]);
            }
        m_typen.erase(m_typen.begin() + (von - m_spalteVon), m_typen.begin() + (bis - m_spalteVon));
        m_werte = std::move(neu);
        m_spalten = neuSpalten;
        return;
    }
    const long von = std::max(index, m_zeileVon);
    const long bis = std::min(index + anzahl, m_zeileVon + m_zeilen);
    if (bis <= von) return;
    m_werte.erase(m_werte.begin() + (von - m_zeileVon) * m_spalten, m_werte.begin() + (bis - m_zeileVon) * m_spalten);
    m_zeilen -= bis - von;
}

}  // namespace ui
