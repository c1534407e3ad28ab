#pragma once

// The window "Kontoauszug importieren": a bank statement read into an
// editable booking table, counter and VAT accounts given by a search-word
// list, the rows posted as bookings of one bank account. Reading, matching,
// numbering and posting are services reached through Kontoauszugdienste.

#include <QMdiSubWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "framework/clsTDBCombo.h"
#include "framework/clsTDBDropDown.h"
#include "import/Importtabellendatei.h"
#include "import/KontoauszugZustand.h"
#include "import/Zeilenpruefung.h"
#include "platform/ui/Fenster.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QXXPButton;
namespace corvexa {
class mBrowseDialog;
}
namespace ui {
class Dateiliste;
class Datensteuerung;
class Kontrollkaestchen;
class Register;
class TDBCombo;
class TDBDropDown;
class TDBGrid;
class TDBList;
struct Style;
}  // namespace ui

class ImportKontoauszug : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit ImportKontoauszug(QWidget* parent = nullptr);
    ~ImportKontoauszug() override;

    // The folder dialog; by default Corvexa's, nullptr without the library.
    static std::function<std::unique_ptr<corvexa::mBrowseDialog>()> OrdnerdialogErzeugen;

    KontoauszugZustand Zustand;
    Zeilenpruefung Pruefung;
    // The single words of the current booking row, for TDBList1.
    ui::TabellenArray Einzelwoerter;

    ui::Register* C1Tab1 = nullptr;
    std::array<ui::Kontrollkaestchen*, 6> Mh3dCheck1{};
    std::array<QXXPButton*, 4> Command1{};
    QPushButton* Importlaufwerk = nullptr;
    QPushButton* ImportlaufwerkWaehlen = nullptr;  // "…" beside it, the same choice
    ui::Dateiliste* File1 = nullptr;
    QComboBox* Importformat = nullptr;
    ui::TDBCombo* Finanzkonto = nullptr;
    QLineEdit* StartbelegNr = nullptr;
    QLineEdit* StapelNr = nullptr;
    QPushButton* Fehlerfarbe = nullptr;
    ui::TDBGrid* TDBGrid1 = nullptr;
    ui::TDBGrid* TDBGrid2 = nullptr;
    ui::TDBList* TDBList1 = nullptr;
    std::array<ui::TDBDropDown*, 2> TDBDropDown{};  // 0 counter account, 1 VAT account
    ui::Datensteuerung* Data1 = nullptr;
    ui::Datensteuerung* Data2 = nullptr;
    ui::Datensteuerung* Data3 = nullptr;
    QLabel* Lesebericht = nullptr;

    clsTDBCombo KontoCombo;
    std::array<clsTDBDropDown, 2> KontoDropDowns;
    ui::TDBDropDown* AktuellesDropDown = nullptr;

    // The services, with the window's own part around them.
    void KontoauszugEinlesen();
    void BelegNummernVergeben();
    void SpaltenLayoutSetzen();
    void Command1_Click(int Index);
    void Command1_GotFocus(int Index);
    // Binds the single words, shows the list, takes buttons 2 and 3 out of
    // use and gives the list the focus (the word services end with it).
    void EinzelwortlisteZeigen();
    // The booking table shows the table anew (after the services changed it).
    void TabelleBinden();

    // The saved table: position 1 and 2 of the pop-up menu.
    bool TabelleSpeichern();
    bool TabelleWiederherstellen();
    QString Tabellendatei() const;
    // Deletes the marked rows (the current one when none is marked).
    void MarkierteZeilenLoeschen();
    // The row check as the grid draws it.
    void ZeilenstilHolen(long zeile, ui::Style& stil);

    // The window's handlers.
    void Importformat_Click();
    void File1_Click();
    void Importlaufwerk_Click();
    void Finanzkonto_ItemChange();
    void Mh3dCheck1_Click(int Index);
    void Fehlerfarbe_Click();
    void StartbelegNr_GotFocus();
    void StartbelegNr_LostFocus();
    void TDBGrid1_KeyDown(int& KeyCode, int Shift);
    void TDBGrid1_MouseUp(int Button);
    void TDBGrid1_RowColChange();
    void TDBGrid2_KeyDown(int& KeyCode, int Shift);
    void TDBList1_KeyUp(int& KeyCode, int Shift);
    void TDBList1_MouseUp(int Button, double X, double Y);
    void TDBList1_PostEvent(int MsgId);
    void TDBList1_LostFocus();
    void Form_Activate();
    // A part of the window got a new size: 0 the booking table, 1 the
    // settings, 2 the search words. Fonts, list widths and check boxes
    // follow it; the font is always the booking table's part's.
    void C1Elastic1_ResizeChildren(int Index);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void aufbauen();
    void suchwortgridEinrichten();
    void suchwortbreitenSetzen();
    void dropDownsEinrichten();
    void einstellungenSchreiben();
    void vorlageSuchen();
    void wertVonOben(ui::TDBGrid* grid, bool dropDown);
    void fehlerfarbeZeigen();
    void berichtZeigen();
    void spaltengruppenSetzen();
    void knopfBilder();
    bool zelleEingabeTasten(ui::TDBGrid* grid, int& KeyCode);
    int kontospalte(const QString& caption) const;
    QMetaObject::Connection m_fokus;
    bool m_geladen = false;
    bool m_entladen = false;
};
