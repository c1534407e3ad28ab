#pragma once

// The window "Import aus Taldrin/Morbek": the accounts, templates and
// bookings of another client, the accounts of a shipped chart or of a
// Morbek database into the active client.

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "import/Mandantenimport.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QXXPButton;
namespace corvexa {
class OpenSaveDLG;
}
namespace ui {
class Datumsfeld;
}

// The file dialog of the Morbek account import: the library Corvexa's by
// default, nullptr without it (the button then does nothing).
extern std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> MorbekDateidialogErzeugen;

class ImportMorbek : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit ImportMorbek(QWidget* parent = nullptr);
    ~ImportMorbek() override;

    std::array<QLabel*, 5> Label1{};       // captions and the line of the active client
    QComboBox* Combo1 = nullptr;           // clients
    QComboBox* Combo2 = nullptr;           // charts
    std::array<QCheckBox*, 3> Check1{};    // Konten, Vorlagen, Journal
    std::array<QComboBox*, 3> Combo3{};    // equal-number lists
    std::array<QLabel*, 3> RecStatus{};    // rows written
    std::array<QProgressBar*, 3> KopierStatus{};  // source rows and progress
    std::array<ui::Datumsfeld*, 2> TDBDate1{};    // from and to date of the bookings
    std::array<QXXPButton*, 3> Command1{};  // Schließen, Importieren, Konten-Import aus Morbek

    // 0 no run, 1 run in progress, 2 abort requested.
    int16_t Laufzustand = 0;
    // The listed clients' files, by the client list's position (0: none).
    std::vector<QString> Mandantendateien;
    dao::Database Kontenplaene;
    // What the last run did.
    mandantenimport::Ergebnis LetztesErgebnis;

    void Combo1_Click();
    void Combo2_Click();
    void Command1_Click(int Index);
    void Form_KeyDown(int& KeyCode, int Shift) override;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void quellwahl(bool mandant);
    void importieren();
    void morbekImport();
    bool nachfragen();
    void kopierschleife(dao::Database* quelle);
    void statusLeeren();
    void statuszeile(QWidget* neu);
    QMetaObject::Connection m_fokus;
};
