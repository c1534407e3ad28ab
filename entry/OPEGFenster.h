#pragma once

// The window "OP-Angaben": the open-item data of one booking (payment kind,
// personal account and transaction number of the open item, VAT
// identification number), chosen from the lists of a Morbek database that
// serves as access aid. The booking is the current row of the caller's
// journal recordset; in entry form the window writes into that pending
// row, which the caller saves or drops with the booking.

#include <QFont>
#include <QMdiSubWindow>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"

class QComboBox;
class QLabel;
class QXXPButton;
namespace corvexa {
class OpenSaveDLG;
}
namespace ui {
class Datensteuerung;
class TDBCombo;
class Textfeld;
}  // namespace ui

// The file dialog of the access aid: the library Corvexa's by default,
// nullptr without it (the button then does nothing).
extern std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> OPDateidialogErzeugen;

// The seven payment kinds: the entry text and the three stored letters.
struct OPZahlungsart {
    const char* text;
    const char* kontoArt;
    const char* vorgangsArt;
    const char* zahlungsArt;
};
const std::array<OPZahlungsart, 7>& OPZahlungsarten();
// The kind 1..6 whose three letters the booking's fields join to; 0 otherwise.
int OPZahlungsartVon(const vb::Variant& kontoArt, const vb::Variant& vorgangsArt, const vb::Variant& zahlungsArt);
// The queries of the two lists for a kind 0..6.
QString OPKontenSql(int art);
QString OPVorgaengeSql(int art);

class OPEGFenster : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit OPEGFenster(QWidget* parent = nullptr);
    ~OPEGFenster() override;

    // The caller's journal recordset (its current row is the booking), the
    // font of every control, and whether the caller is in entry mode.
    void Daten(const dao::Recordset& Objekt1, const QFont& Objekt2, int16_t Flag);

    QComboBox* Combo1 = nullptr;               // payment kind
    std::array<ui::TDBCombo*, 2> TDBCombo1{};  // 0 account, 1 transaction
    ui::Datensteuerung* Data1 = nullptr;
    ui::Datensteuerung* Data2 = nullptr;
    ui::Textfeld* Text1 = nullptr;  // VAT identification number
    QLabel* Mh3dLabel1 = nullptr;
    std::array<QXXPButton*, 4> Command1{};  // Abbruch, OK, file, reset

    dao::Recordset Objekt1;
    QFont Objekt2;
    bool Flag = false;
    dao::Database OPDatenbank;
    QString OPDatenbankPfad;

    void OPListenLaden();
    void Combo1_Click();
    void Command1_Click(int Index);
    void Form_KeyDown(int& KeyCode, int Shift) override;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void listenLeeren();
    void datenbankSchliessen();
    bool uebernehmen();
    void dateiWaehlen();
    int feldgroesse(const QString& feld, int vorgabe) const;
};

// Opens the window modally for the booking on which journal stands.
void OPAngabenZeigen(const dao::Recordset& journal, const QFont& schrift, bool eingabe, QWidget* parent = nullptr);
