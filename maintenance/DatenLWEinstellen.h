#pragma once

// The window "Datenlaufwerk einstellen": changes the data folder, either to
// a folder picked in the folder dialog or to one of the client databases a
// search of a whole file system found. The search runs on a worker thread
// and hands each find to the window, which stays usable; any key or
// "Abbruch" stops it and the rows found so far stay.

#include <QMdiSubWindow>
#include <QString>
#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "maintenance/Mandantensuche.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/TabellenArray.h"

class QLabel;
class QTimer;
class QXXPButton;
namespace corvexa {
class mBrowseDialog;
}
namespace ui {
class ElastischesFeld;
class Laufwerksliste;
class TDBGrid;
class Zahlenfeld;
}  // namespace ui

class DatenLWEinstellen : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit DatenLWEinstellen(QWidget* parent = nullptr);
    ~DatenLWEinstellen() override;

    // --- window state
    ui::TabellenArray Funde;  // rows from 0; number, folder, last change
    int32_t LetzteFundzeile = -1;
    bool SucheLaeuft = false;
    bool Aktiviert = false;
    // Where the search starts; empty: the root of the chosen drive.
    QString Suchwurzel;

    // --- controls
    QLabel* AltesVerzeichnis = nullptr;
    ui::Zahlenfeld* Suchnummer = nullptr;
    ui::Laufwerksliste* Drive1 = nullptr;
    ui::TDBGrid* TDBGrid1 = nullptr;
    // "Abbruch", "Suchen", "Auswählen...", activate the marked client
    std::array<QXXPButton*, 4> commask{};
    std::vector<ui::ElastischesFeld*> C1Elastic1;

    void Laden();
    void Form_Activate();
    void commask_Click(int Index);

    // The folder dialog the window uses; tests put one of their own in place.
    static std::function<std::unique_ptr<corvexa::mBrowseDialog>()> OrdnerdialogErzeugen;
    // Called on the worker thread after each find (tests hold the walk there).
    static std::function<void()> NachFund;

protected:
    void Form_Load() override { Laden(); }
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;

private:
    void suchen();
    void fundAufnehmen(const Mandantenfund& f);
    void sucheBeendet();
    void sucheAnhalten();
    void auswaehlen();
    void markiertenAktivieren();

    // The caption while the walk runs: folders seen so far and the current one.
    void fortschrittZeigen();

    std::thread m_suche;
    std::atomic<bool> m_laeuft{false};
    std::atomic<long> m_ordnerGesehen{0};
    std::mutex m_standSperre;
    std::string m_stand;  // the folder being listed, under m_standSperre
    QTimer* m_fortschritt = nullptr;
    bool m_geladen = false;
};

// Switches the data folder to Ordner and activates client Nr there (-1: the
// first client of the folder, or a new client 0 when it has none). A client
// that cannot be activated gives way to a new one with the first free
// number; when no client can be activated at all, the old folder and client
// come back and the INI file keeps the old folder. A folder that does not
// exist (or is a file) is refused with a message and changes nothing; false
// then.
bool DatenlaufwerkWechseln(int16_t Nr, const QString& Ordner);

// The command: the window, modal.
void DatenLWEinstellenZeigen(QWidget* parent = nullptr);
