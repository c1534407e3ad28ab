#pragma once

// The window "Import Barverkäufe aus Sindra": Sindra's cash-sale invoices
// of the booking year listed and booked, or their import marks reset.

#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "import/Sindraimport.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/TabellenArray.h"

class QCheckBox;
class QLabel;
class QXXPButton;
namespace corvexa {
class OpenSaveDLG;
}
namespace ui {
class TDBGrid;
class Textfeld;
}  // namespace ui

// The file dialog of the database choice: the library Corvexa's by default.
extern std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> SindraDateidialogErzeugen;

class ImportSindra : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit ImportSindra(QWidget* parent = nullptr);
    ~ImportSindra() override;

    // 0 Von Kunden-Nr, 1 Bis Kunden-Nr, 2 Finanzkonto, 3 Erlöskonto, 4 USt-Konto, 5 Erlöse UStfrei
    std::array<ui::Textfeld*, 6> TDBText1{};
    QCheckBox* ImportStatus = nullptr;
    QCheckBox* Beleghoch = nullptr;
    ui::TDBGrid* TDBGrid1 = nullptr;
    QLabel* SindraDatenbank = nullptr;
    // 0 Schließen, 1 Importstatus zurücksetzen, 2 Importieren, 3 Auswählen...
    std::array<QXXPButton*, 4> Command1{};

    QString Datenbankpfad;
    dao::Database Datenbank;
    bool DatenbankOffen = false;
    bool Aktiviert = false;
    // The listed invoices (the grid's rows).
    ui::TabellenArray Vorgaenge;
    sindra::Ergebnis LetztesErgebnis;

    void Form_Activate();
    void RechnungsbuchOeffnen();
    void VorgaengeAnzeigen();
    void Command1_Click(int Index);
    void Form_KeyDown(int& KeyCode, int Shift) override;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void showEvent(QShowEvent* e) override;

private:
    void importieren();
    void zuruecksetzen();
    void datenbankWaehlen();
    void datenbankSchliessen();
    QString fehlerzeilen(const QString& satz, const vb::Fehler& f) const;
};
