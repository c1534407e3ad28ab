#pragma once

#include <vector>

#include "platform/vb/Variant.h"

namespace ui {

// How a column's values compare when the table is sorted or searched.
enum TabellenSpaltentyp : int {
    XTYPE_DEFAULT = 0,         // numbers as numbers, texts without regard to case
    XTYPE_STRING = 1,          // texts, exact (binary)
    XTYPE_STRINGCASELESS = 2,  // texts without regard to case, umlauts included
    XTYPE_NUMBER = 3,          // as numbers; a text that is no number counts as 0
    XTYPE_DATE = 4,            // as dates; a text that is no date sorts first
    XTYPE_CURRENCY = 5,        // exact amounts
    XTYPE_BOOLEAN = 6,
};

// Comparisons of Find.
enum TabellenVergleich : int {
    XCOMP_EQ = 0,
    XCOMP_GT = 1,
    XCOMP_GTEQ = 2,
    XCOMP_LT = 3,
    XCOMP_LTEQ = 4,
    XCOMP_NE = 5,
    XCOMP_BEGINSWITH = 6,  // the value's text begins with the search text
    XCOMP_CONTAINS = 7,
};

// Sort orders of QuickSort and search directions of Find.
enum TabellenOrdnung : int { XORDER_ASCEND = 0, XORDER_DESCEND = 1 };

// The in-memory two-dimensional table that feeds an array grid: rows are
// dimension 1, columns dimension 2, each with its own lower bound. The
// grid's bookmark of a row is its row number.
class TabellenArray {
public:
    TabellenArray() = default;
    TabellenArray(long zeileVon, long zeileBis, long spalteVon, long spalteBis) {
        ReDim(zeileVon, zeileBis, spalteVon, spalteBis);
    }

    // New bounds; an upper bound below the lower one gives no rows (or no
    // columns). With erhalten the cells inside both the old and the new
    // bounds keep their values, else every cell is Empty.
    void ReDim(long zeileVon, long zeileBis, long spalteVon, long spalteBis, bool erhalten = false);
    void Clear();
    // Appends rows behind the last one: the values row by row, a short last
    // row filled with Empty. For tables built row by row, without a ReDim
    // per row.
    void ZeilenAnfuegen(std::vector<vb::Variant>&& werte);
    // Room for this many more rows, so that appending them moves nothing.
    void ZeilenVorsehen(long zeilen);
    // One more row of empty cells; its first cell (valid until the next
    // change of the table's size), nullptr when the table has no columns.
    vb::Variant* ZeileAnhaengen();
    // Room for that many more rows, so a reader that knows its count
    // appends without moving the table again and again.
    void ZeilenReservieren(long zeilen);

    // dim 1: rows, dim 2: columns. Without rows (or columns) the upper bound
    // is the lower bound - 1.
    long LowerBound(int dim) const;
    long UpperBound(int dim) const;
    long Count(int dim) const;

    // Out of bounds: reading gives Empty, writing is ignored (false).
    vb::Variant Value(long zeile, long spalte) const;
    bool SetValue(long zeile, long spalte, const vb::Variant& wert);
    const vb::Variant* Zelle(long zeile, long spalte) const;

    int DefaultColumnType(long spalte) const;
    void SetDefaultColumnType(long spalte, int typ);

    // Sorts the rows von..bis by one column; rows that compare equal keep
    // their order (so a sort by a second column after the first keeps the
    // first order within equal values). Null and Empty sort first.
    void QuickSort(long von, long bis, long spalte, int ordnung = XORDER_ASCEND, int typ = XTYPE_DEFAULT);

    // The first row from start (towards bis, or backwards with
    // XORDER_DESCEND) whose value in the column compares as asked; the lower
    // row bound - 1 when there is none.
    long Find(long start, long spalte, const vb::Variant& wert, int ordnung = XORDER_ASCEND,
              int vergleich = XCOMP_EQ, int typ = XTYPE_DEFAULT) const;

    // Inserts empty rows (dim 1) or columns (dim 2) before index, or
    // removes them; the bounds move with them.
    void Insert(int dim, long index, long anzahl = 1);
    void Delete(int dim, long index, long anzahl = 1);

    // -1, 0, 1 as the table compares two values of a column type.
    static int Vergleichen(const vb::Variant& a, const vb::Variant& b, int typ);

private:
    long index(long zeile, long spalte) const;
    long m_zeileVon = 0, m_zeilen = 0, m_spalteVon = 0, m_spalten = 0;
    std::vector<vb::Variant> m_werte;    // row by row
    std::vector<int> m_typen;            // per column
};

}  // namespace ui
