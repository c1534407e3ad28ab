#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "core/Hilfsfunktionen.h"
#include "platform/dao/Dao.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"

// The standard table of a working window over a recordset: a click on a
// heading sorts, the filter bar builds a condition, letters typed jump to
// the first matching record, tips and status texts explain the cells, the
// right mouse button opens the table functions, the corner selects all
// rows, and moved or resized columns are saved with the layout. The
// wrapper never runs a query: it raises GridNeuSortieren or
// GridNeuSelektieren, the window queries again with GridSortFeld,
// GridSortRichtung and FilterSuchText and hands the new recordset back
// through theGridRs.
class clsGrid : public QObject {
    Q_OBJECT
public:
    explicit clsGrid(QObject* parent = nullptr);
    ~clsGrid() override;

    QPointer<ui::TDBGrid> pGrid;

    void theGrid(ui::TDBGrid* grid, const dao::Recordset& mRS, const QString& mSortFeld, const QString& mSortRichtung,
                 const QString& DruckTitel = {}, const QString& HilfsText = {}, bool ErweiterteSortierung = false);
    void theGridRs(const dao::Recordset& rs, const QString& DruckTitel = {});
    void theGridHilfeC1Elastic(ui::ElastischesFeld* panel, const QString& mHilfsText);

    QString FilterSuchText() const { return m_filterText; }
    QString GridSortFeld() const { return m_sortFeld; }
    QString GridSortRichtung() const { return m_sortRichtung; }
    QString GridSuchFeld() const { return m_suchFeld; }

    static QString StandardHilfe();

signals:
    void GridNeuSortieren();
    void GridNeuSelektieren();

public:
    // The grid's events (connected by theGrid).
    void pGrid_ColMove(int Position, int& Cancel);
    void pGrid_ColResize(int ColIndex, int& Cancel);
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
    void pGrid_RowResize(int& Cancel);
    void pGrid_SelChange(int& Cancel);

    // The letters typed so far (for tests).
    const QString& Buchstabenpuffer() const { return m_puffer; }

private:
    void GridBreiteMerken();
    QString FilterTextBilden();
    void filterWechsel();
    void layoutSpeichern();
    void layoutNachher();
    void alleMarkieren();
    void statusZeigen(const QString& text);

    dao::Recordset m_rs;
    QString m_sortFeld, m_sortRichtung, m_filterText, m_suchFeld, m_puffer, m_druckTitel;
    QString m_hilfe, m_panelHilfe;
    QPointer<ui::ElastischesFeld> m_panel;
    bool m_erweiterteSortierung = false;
    bool m_layoutAnstehend = false;
    std::vector<QMetaObject::Connection> m_verbindungen;
};

// The letter search: moves the recordset to the first record whose field
// begins with the typed letters (extended search: all letters typed so
// far; simple search: the typed letter, the same letter again walks on).
void GridFilterSuchen(int KeyAscii, QString& puffer, dao::Recordset& rs, const QString& feldname);

