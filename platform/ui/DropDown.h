#pragma once

#include <QFont>
#include <QPointer>

#include "platform/ui/Liste.h"

namespace ui {

// The drop-down of a grid column: a list that opens under the current cell
// of the column it is attached to (by the column's button or Alt+Down in
// the cell) and writes the list field of the row picked into the cell.
class TDBDropDown : public Listenbasis {
    Q_OBJECT
public:
    explicit TDBDropDown(QWidget* parent = nullptr);
    ~TDBDropDown() override;
    QString Klassenname() const override { return QStringLiteral("TDBDropDown"); }

    // Attaches to a column of a grid: the column gets a cell button.
    void Anhaengen(TDBGrid* grid, int spalte);
    void Loesen();
    TDBGrid* grid() const { return m_grid; }
    int gridSpalte() const { return m_spalte; }

    // Opens under the grid's current cell and picks the row whose list
    // field shows the cell's text (none when no row does).
    void Oeffnen();
    // Closes; with uebernehmen the picked row's list field goes into the cell.
    void Schliessen(bool uebernehmen = false);
    bool IsOpen() const { return isVisible(); }

    // Size in twips.
    double Breite() const;
    void setBreite(double twips);
    double Hoehe() const;
    void setHoehe(double twips);

    // The text: the cell's text when it opened, then the list field of
    // each row picked.
    QString Text() const { return m_text; }
    // The row the user picked in the open list; empty when none.
    GridLesezeichen gewaehlteZeile() const;
    void setGewaehlteZeile(const GridLesezeichen& lz);
    // The row found by completing a typed cell text becomes the picked
    // one; -1: none picked (the text fits no entry).
    void ZeileWaehlen(long zeile);
    QFont HeadFont() const;
    void setHeadFont(const QFont& f);
    bool ScrollTrack() const { return m_scrollTrack; }
    void setScrollTrack(bool ja) { m_scrollTrack = ja; }

signals:
    void DropDownOpen();
    void DropDownClose();
    // The user moved to another row in the open list.
    void RowChange();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void hideEvent(QHideEvent* e) override;

private:
    void zellTextSetzen(const QString& text);
    QPointer<TDBGrid> m_grid;
    QObject* m_gridVerbindung = nullptr;
    int m_spalte = -1;
    QString m_text;
    bool m_gewaehlt = false;
    bool m_oeffnet = false;
    bool m_scrollTrack = false;
};

}  // namespace ui
