#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "framework/SuchlisteF5Aufruf.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/DropDown.h"

// Does for a grid's drop-down what clsTDBCombo does for a combo: opens the
// query read-only through the data control, loads the layout (or the
// default columns of the list kind), sizes the drop-down to its columns and
// records, sorts by a clicked heading and finds the chosen entry again,
// handles the keys the window forwards from the grid cell (F4 open/close,
// F3/F5 the search list, Down the first row), offers the table-functions
// menu and saves the layout after the user changed it.
class clsTDBDropDown : public QObject {
    Q_OBJECT
public:
    clsTDBDropDown() = default;
    ~clsTDBDropDown() override;

    void theCombo(ui::TDBDropDown* mCombo, ui::Datensteuerung* mRS, const QString& mSQL, const QString& mSortFeld,
                  const QString& mSortRichtung, const QString& mLayout, int16_t mStammTabelle,
                  const QString& mListColumn, const QString& AufrufSuchVorgabe, ui::TDBGrid* mGrid,
                  bool RecSetausMorbek = false);
    // Applies the font and sizes the drop-down; mMaxControlBreite: the width
    // of the grid's area in twips.
    void theComboResize(const QFont& ft, float mMaxControlBreite);
    // Reads the list anew and sizes the height again.
    void theComboDataRefresh(bool ActionFlag);
    // The grid's key for the drop-down's column; a key the wrapper used
    // comes back as 0.
    void theComboKeyDown(int& KeyCode, int Shift) { pCombo_KeyDown(KeyCode, Shift); }

    void pCombo_ColMove(int Position, int& Cancel);
    void pCombo_ColResize(int ColIndex, int& Cancel);
    void pCombo_DropDownClose();
    void pCombo_DropDownOpen();
    void pCombo_HeadClick(int ColIndex);
    void pCombo_KeyDown(int& KeyCode, int Shift);
    void pCombo_MouseUp(int Button, int Shift, double X, double Y);
    void pCombo_PostEvent(int MsgId);
    void pCombo_RowChange();
    void pCombo_RowResize(int& Cancel);

    ui::TDBDropDown* pCombo() const { return m_dd; }
    const QString& SortFeld() const { return m_sortFeld; }
    const QString& SortRichtung() const { return m_sortRichtung; }
    const QString& letzteAbfrage() const { return m_letzteAbfrage; }
    long Datensatzanzahl() const { return m_anzahl; }
    const QString& gespeicherterWert() const { return m_gespeichert; }

private:
    bool listeOeffnen(long optionen, int sperren);
    void breiteSetzen(double spaltengrenze);
    void hoeheSetzen();
    void layoutSpeichern();
    void sucheZeigen(bool f3);
    void zellTextSetzen(const QString& text);
    QString zellText() const;

    QPointer<ui::TDBDropDown> m_dd;
    QPointer<ui::Datensteuerung> m_daten;
    QPointer<ui::TDBGrid> m_grid;
    QString m_sql, m_bedingung, m_abfrage, m_letzteAbfrage, m_sortFeld, m_sortRichtung, m_layout;
    int16_t m_stammTabelle = 0;
    bool m_morbek = false;
    QString m_gespeichert;
    dao::Lesezeichen m_suchBookmark;
    float m_maxBreite = 0;
    long m_anzahl = 0;
    bool m_spalteGeaendert = false;
    bool m_menueAktiv = false;
};
