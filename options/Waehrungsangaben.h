#pragma once

// The window "Währungsangaben": the exchange rates of the active client
// (table Wechselkurse) in a grid that writes row by row, the import of
// another client's rates and the rate-list print on page "Wechselkurse";
// the main currency's decimals on page "Hauptwährung". Modal; everything it
// changes goes straight into the client database.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QMdiSubWindow>

#include "options/Hauptwaehrungsumrechnung.h"
#include "platform/ui/Fenster.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QXXPButton;
namespace ui {
class Datensteuerung;
class ElastischesFeld;
class Register;
class TDBGrid;
class Zahlenfeld;
}  // namespace ui

class Währungsangaben : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit Währungsangaben(QWidget* parent = nullptr);
    ~Währungsangaben() override;

    // Set by the caller before showing: the visual theme of the program, and
    // the search name the main window's status band shows (empty: the one
    // of the client record).
    bool OberflaechenThemaAktiv = false;
    QString Suchname;

    ui::Register* VideoSoftIndexTab1 = nullptr;
    std::array<ui::ElastischesFeld*, 2> VSElastic1{};  // 0 "Hauptwährung ändern in:", 1 "Aktuelle Einstellung:"
    ui::ElastischesFeld* VSElastic2 = nullptr;         // status of the check and the changeover
    ui::TDBGrid* TDBGrid1 = nullptr;
    ui::Datensteuerung* Data1 = nullptr;
    std::array<QXXPButton*, 4> Command1{};             // Schließen, umstellen, importieren, drucken
    QLabel* Mh3dLabel1 = nullptr;
    // Page 0: which way a rate reads, and the rate of the row in focus as a sentence.
    QLabel* Erklaerung = nullptr;
    QLabel* Kurssatz = nullptr;
    // "1 CHF = 0,95 EUR" for the grid's current row, empty for an incomplete one.
    QString KursAlsSatz() const;
    void KurssatzZeigen();
    std::array<ui::Zahlenfeld*, 2> TDBNumber1{};       // 0 current, 1 new main currency's decimals
    QComboBox* Combo1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;

    // The choice of a new main currency from the rate table, which it keeps
    // in Kurstabelle; button 1 stays disabled until a check succeeds.
    void WährungenLaden();
    // The check of the chosen currency: every voucher day and currency of
    // the journal needs its rate; only then is button 1 enabled.
    void Combo1_Click();
    // Button 1: the changeover to the chosen currency.
    void HauptwährungUmstellen();

    // False while the choice is refilled: a check then does nothing.
    bool ListeGeladen = false;
    ::Kurstabelle Kurstabelle;

    void Command1_Click(int Index);
    // Button 2 and 3.
    void KurseImportieren();
    void KurseDrucken();

    // Grid events.
    void TDBGrid1_BeforeColUpdate(int ColIndex, int& Cancel);
    void TDBGrid1_BeforeUpdate(int& Cancel);
    void TDBGrid1_BeforeDelete(int& Cancel);
    void TDBGrid1_Error(int DataError, int& Response);
    void TDBGrid1_KeyDown(int& KeyCode, int Shift);
    void TDBGrid1_RowColChange();
    void Data1_Validate(int& Action, int& Save);
    void VideoSoftIndexTab1_BeforeClick(int NewTab, bool& Cancel);

    // The status text of a grid column position (-1: no current column).
    static QString Spaltenhilfe(int position);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void steuerelementeAnlegen();
    void spaltenEinrichten();
    void markierteLoeschen();
    QString suchnameDerStatuszeile() const;

    // The status panel with caption and fill; repainted at once or at most
    // every 100 ms.
    void statusZeigen(const QString& caption, int fuellung, bool sofort);

    bool m_schreibt = false;   // a row write is under way (BeforeUpdate passed)
    QString m_wahl;            // the currency last chosen (kept over a refill)
    QElapsedTimer m_gemalt;
    bool m_aktiviert = false;
};

// Whole client number of an answer of the import: blanks, tabs and line
// feeds are left out, then the number up to the first character that
// cannot belong to it; 0 when it begins with none.
int32_t ImportMandantNr(const QString& antwort);
