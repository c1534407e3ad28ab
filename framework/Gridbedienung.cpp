/*
 * Supplies the texts and key handling a grid's owner passes on from its events. The tip functions
 * fill the caller's string or hand back the column whose tip is still open. The key handler
 * switches between filter row and data through the owner's callbacks, and sets the key code to 0
 * where the grid must not act on the key too.
 */
#include "framework/Gridbedienung.h"

#include "platform/ui/Tastencode.h"

QString Spaltenhilfetext(ui::TDBGrid& grid) {
    const ui::Column* s = grid.Columns().Item(grid.Col());
    QString caption = s ? s->Caption() : QString();
    // A caption may span several lines; the breaks are dropped without a space in their place.
    caption.remove(QLatin1Char('\r'));
    caption.remove(QLatin1Char('\n'));
    return (grid.FilterActive() ? QStringLiteral("Sucheingabe für: ") : QStringLiteral("Dateneingabe: ")) + caption;
}

const ui::Column* Randzelltipp(ui::TDBGrid& grid, int ColIndex, long RowIndex, QString& CellTip,
                               ui::Style& TipStyle) {
    // Set before the branches, so it also holds for the tip the caller writes itself.
    TipStyle.WrapText = true;
    if (ColIndex < 0 && RowIndex < 0) {
        CellTip = grid.MultiSelect() != ui::dbgMultiSelectNone
                      ? QStringLiteral("Klicken Sie hier, um alle Zeilen\r\nzu markieren bzw. die Markierung aufzuheben")
                      : QString();
        return nullptr;
    }
    if (ColIndex == -1 && RowIndex >= 0) {
        CellTip = QStringLiteral("Klicken Sie hier, um diese Zeile\r\nzu aktivieren bzw. auszuwählen");
        return nullptr;
    }
    return grid.Columns().Item(ColIndex);
}

void Blaettertipp(ui::TDBGrid& grid, int ColIndex, const ui::GridLesezeichen& Bookmark, int ScrollBar,
                  QString& ScrollTip) {
    if (ScrollBar != ui::dbgVertical) return;
    if (const ui::Column* s = grid.Columns().Item(ColIndex))
        ScrollTip = s->Caption() + QStringLiteral(": ") + s->CellText(Bookmark);
}

void Gridtaste(ui::TDBGrid& grid, int& KeyCode, const std::function<void()>& zeileSpalteNeu,
               const std::function<void()>& vorDemBlaettern) {
    const bool imFilter = grid.FilterActive();
    switch (KeyCode) {
    case ui::vbKeyRight:
    case ui::vbKeyLeft:
        if (!imFilter) {
            if (vorDemBlaettern) vorDemBlaettern();
            grid.Scroll(KeyCode == ui::vbKeyRight ? 1 : -1, 0);
        } else if (!grid.EditActive()) {
            // The first arrow key in a filter cell only opens it for editing; a right arrow is
            // used up when the selection starts at 1 or later.
            grid.setEditActive(true);
            if (KeyCode == ui::vbKeyRight && grid.SelStart() >= 1) KeyCode = 0;
        }
        break;
    case ui::vbKeyDown:
        if (imFilter) {
            // The filter row is left before the owner is told, so its row change already sees the
            // data row.
            grid.setFilterActive(false);
            zeileSpalteNeu();
            KeyCode = 0;
        }
        break;
    case ui::vbKeyUp:
        // Only from the first data row, index 0, does the key lead up into the filter row.
        if (grid.FilterBar() && !imFilter && grid.AktuelleZeile() == 0) {
            grid.setFilterActive(true);
            zeileSpalteNeu();
            grid.setEditActive(true);
        }
        break;
    case ui::vbKeyPageDown:
        if (grid.FilterBar() && imFilter) {
            grid.setFilterActive(false);
            zeileSpalteNeu();
        }
        break;
    case ui::vbKeyEscape:
        if (grid.MarqueeStyle() == ui::dbgFloatingEditor) grid.setMarqueeStyle(ui::dbgHighlightRow);
        break;
    default:
        break;
    }
}
