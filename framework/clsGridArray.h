#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"

// The counterpart of clsGrid for a grid that shows an in-memory table: a
// heading click sorts the table itself and remembers the column (by its
// caption) and the direction in the INI file, the letter search walks the
// table, and a change in the filter bar builds a condition and raises
// GridNeuSelektieren so that the window can compute its data again.
// A column takes part in heading sorts unless its Sortiersperre is set.
class clsGridArray : public QObject {
    Q_OBJECT
public:
    explicit clsGridArray(QObject* parent = nullptr);
    ~clsGridArray() override;

    QPointer<ui::TDBGrid> pGrid;

    // The grid already bound to its filled table.
    void theGrid(ui::TDBGrid* grid, const QString& INISuchspalteSektion, const QString& INISuchspalteWert = {},
                 const QString& DruckTitel = {}, const QString& HilfsText = {}, bool SortVorgabe = false,
                 bool SortSperre = false, bool Marqueesperre = false);

    QString FilterSuchText() const { return m_filterText; }
    QString Sortierspalte() const { return m_sortSpalte; }
    QString Sortierrichtung() const { return m_sortRichtung; }
    const QString& Buchstabenpuffer() const { return m_puffer; }

signals:
    void GridNeuSelektieren();

public:
    void pGrid_FetchCellTips(int SplitIndex, int ColIndex, long RowIndex, QString& CellTip, bool FullyDisplayed,
                             ui::Style& TipStyle);
    void pGrid_FetchScrollTips(int SplitIndex, int ColIndex, const ui::GridLesezeichen& Bookmark, int ScrollBar,
                               QString& ScrollTip, ui::Style& TipStyle);
    void pGrid_FilterChange();
    void pGrid_HeadClick(int ColIndex);
    void pGrid_KeyDown(int& KeyCode, int Shift);
    void pGrid_KeyPress(int& KeyAscii);
    void pGrid_MouseUp(int Button, int Shift, double X, double Y);
    void pGrid_PostEvent(int MsgId);
    void pGrid_RowColChange(const ui::GridLesezeichen& LastRow, int LastCol);

private:
    QString FilterTextBilden();
    void sortieren(const ui::Column& spalte);
    ui::TabellenArray* array() const { return pGrid ? pGrid->Array() : nullptr; }

    QString m_sortSpalte, m_sortRichtung, m_filterText, m_puffer, m_druckTitel, m_hilfe;
    QString m_sektion, m_sortSchluessel;
    bool m_sortSperre = false, m_marqueesperre = false;
    std::vector<QMetaObject::Connection> m_verbindungen;
};
