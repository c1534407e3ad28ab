#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "framework/SuchlisteF5Aufruf.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"

// Turns a combo into the program's standard selection field: it opens the
// query read-only and binds it through the data control, loads the combo's
// layout from the shared layout file (or builds the default columns of the
// list kind), fits the list's width and rows, sorts by a clicked heading,
// opens the F5 search list on F5 and F3, marks typed entries the list does
// not hold, colours the text portion while it has the focus, offers the
// table-functions menu and saves the layout after the user changed it. It
// raises no events and never writes to the database.
class clsTDBCombo : public QObject {
    Q_OBJECT
public:
    clsTDBCombo() = default;
    ~clsTDBCombo() override;

    // The set-up, once, when the window loads.
    void theCombo(ui::TDBCombo* mCombo, ui::Datensteuerung* mRS, const QString& mSQL, const QString& mSortFeld,
                  const QString& mSortRichtung, const QString& mLayout, int16_t mStammTabelle,
                  const QString& mBoundColumn, const QString& mListColumn, const QString& mHilfsText,
                  const QString& mUnsichtbarColumn = {}, const QString& AufrufSuchVorgabe = {},
                  bool EingabeHervorheben = false, bool NichtVorhFlag = false, int32_t NormalFarbe = 0,
                  int32_t EingabeFarbe = 0, const QString& Speicherfeld = {}, bool RecSetausMorbek = false,
                  const QString& Videofeld = {});
    // Applies the font and fits the open list's width to its visible
    // columns, at most nine tenths of the area (twips).
    void theComboResize(const QFont& ft, float mMaxControlBreite);
    // Opens the list anew with another call condition (empty: none).
    void theComboNeuSelektion(const QString& NeueSuchVorgabe);
    // Reads the list anew keeping the combo's value and changed state.
    void theComboDataRefresh(bool ActionFlag);
    // The save field; colours other than 0 and a help text that is not
    // empty replace the ones kept.
    void theComboNeuesSpeicherfeld(const QString& Speicherfeld, int32_t NeueFarbeNormal = 0,
                                   int32_t NeueFarbeEingabe = 0, const QString& mHilfsText = {});

    // The combo's event handlers.
    void pCombo_Close();
    void pCombo_ColMove(int Position, int& Cancel);
    void pCombo_ColResize(int ColIndex, int& Cancel);
    void pCombo_GotFocus();
    void pCombo_HeadClick(int ColIndex);
    void pCombo_ItemChange();
    void pCombo_KeyDown(int& KeyCode, int Shift);
    void pCombo_KeyPress(int& KeyAscii);
    void pCombo_KeyUp(int& KeyCode, int Shift);
    void pCombo_LostFocus();
    void pCombo_MouseUp(int Button, int Shift, double X, double Y);
    void pCombo_NotInList(QString& NewEntry, int& Retry);
    void pCombo_PostEvent(int MsgId);
    void pCombo_RowResize(int& Cancel);

    ui::TDBCombo* pCombo() const { return m_combo; }
    const QString& Speicherfeld() const { return m_speicherfeld; }
    const QString& SortFeld() const { return m_sortFeld; }
    const QString& SortRichtung() const { return m_sortRichtung; }
    // The query as opened last (with condition and order).
    const QString& letzteAbfrage() const { return m_letzteAbfrage; }
    long Datensatzanzahl() const { return m_anzahl; }
    float MaximaleListenbreite() const { return m_maxBreite; }

private:
    void abfrageBauen();
    bool listeOeffnen(long optionen, int sperren);
    void listenzeilenSetzen();
    void breiteAnpassen();
    void layoutSpeichern();
    void farbeSetzen(int32_t farbe);
    void sucheZeigen(bool f3);
    void markieren();

    QPointer<ui::TDBCombo> m_combo;
    QPointer<ui::Datensteuerung> m_daten;
    QString m_sql, m_bedingung, m_abfrage, m_letzteAbfrage;
    QString m_sortFeld, m_sortRichtung, m_layout, m_hilfsText, m_speicherfeld, m_videofeld;
    int16_t m_stammTabelle = 0;
    bool m_hervorheben = false, m_nichtVorh = false, m_morbek = false;
    int32_t m_normalFarbe = 0, m_eingabeFarbe = 0;
    QString m_gespeicherterWert, m_gespeicherterText;
    dao::Lesezeichen m_suchBookmark;
    float m_maxBreite = 0;
    long m_anzahl = 0;
    bool m_menueAktiv = false;
};
