#pragma once

// The window of the journal backup and the journal restore: the bookings
// the backup would copy (or the backup file's bookings of the range), the
// choice of the backup file, the selection and the run. Modal; one window
// serves both modes.

#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "framework/Suche.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"
#include "platform/vb/Variant.h"

class QLabel;
class QXXPButton;
class clsGrid;
namespace corvexa {
class OpenSaveDLG;
}
namespace ui {
class Datensteuerung;
class Datumsfeld;
class ElastischesFeld;
class Optionsgruppe;
class TDBCombo;
class TDBGrid;
class Textfeld;
}  // namespace ui

// Makes the file dialog; tests answer it from a script.
extern std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> JournalDateidialogErzeugen;

class JournalSicherung : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit JournalSicherung(QWidget* parent = nullptr);
    ~JournalSicherung() override;

    // True: the backup, False: the restore. Before the window loads.
    void Daten(bool Sichern);

    // --- state
    bool Sichern = true;
    bool Aktiviert = false;
    QString Sicherungspfad;
    QString Grundabfrage;
    QString Bedingung;
    QString SortFeld;
    QString SortRichtung;
    QString Layoutname;
    QString Filtertabelle;
    QString Gesamtabfrage;  // the list's statement as last opened
    Suchkriterien Suche;
    vb::Variant AlterWert;
    bool LayoutFehlt = false;
    std::vector<float> Spaltenanteile;
    long Ladevorgaenge = 0;  // list loads so far

    // --- controls
    std::array<ui::ElastischesFeld*, 2> C1Elastic1{};
    ui::TDBGrid* TDBGrid1 = nullptr;
    ui::Datensteuerung* Data1 = nullptr;
    ui::Datensteuerung* Data2 = nullptr;
    std::array<ui::Datumsfeld*, 2> VonBisDatum{};
    ui::Textfeld* NrVonBis = nullptr;
    ui::TDBCombo* NrSuchvorlage = nullptr;
    ui::Optionsgruppe* SSDBOptSet1 = nullptr;
    std::array<QXXPButton*, 4> Command1{};
    QLabel* Sicherungsdatei = nullptr;
    QLabel* DateiStatus = nullptr;
    std::unique_ptr<clsGrid> GridNeuSortSelekt;

    void SicherungslisteLaden();
    void SuchvorlagenLaden();
    void SicherungsdateiAnzeigen();

    void Command1_Click(int Index);
    void Command1_GotFocus(int Index);
    void VonBisDatum_GotFocus(int Index);
    void VonBisDatum_LostFocus(int Index);
    void NrVonBis_GotFocus();
    void NrVonBis_LostFocus();
    void NrSuchvorlage_GotFocus();
    void NrSuchvorlage_ItemChange();
    void NrSuchvorlage_Close();
    void NrSuchvorlage_KeyDown(int& KeyCode, int Shift);
    void SSDBOptSet1_GotFocus();
    void GridNeuSortSelekt_GridNeuSortieren();
    void C1Elastic1_ResizeChildren();
    void TDBGrid1_KeyDown(int& KeyCode, int Shift);
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Activate();

    // The list's row count as the grid caption shows it.
    long Zeilenanzahl() const;
    // The list's connection is released (a run needs the client without
    // other openers); the next list load opens it again.
    void ListenverbindungSchliessen();

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void steuerelementeAnlegen();
    void ereignisseVerbinden();
    void dateiWaehlen();
    void suchen();
    void ausfuehren();
    dao::Database listendatenbank(bool& vorhanden);
    void enterAlsTab(int& KeyAscii);

    bool m_geladen = false;
    bool m_laedt = false;
    dao::Workspace m_ws;       // the list's own connections
    dao::Database m_listenDb;  // the client file or the backup file
    QString m_listenDbPfad;
    std::array<QLabel*, 4> m_beschriftungen{};
};

// Shows the window modally in the mode given.
void JournalSicherungZeigen(bool Sichern, QWidget* parent = nullptr);
