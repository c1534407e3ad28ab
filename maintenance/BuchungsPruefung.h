#pragma once

// The booking check window: the three checks of a year on three tabs, one
// result grid each, with the year commands, the repair, the print of the
// results and the opening of a faulty booking in the booking mask. One
// instance, modeless.

#include <QMainWindow>
#include <array>
#include <memory>

#include "framework/MenuBar.h"
#include "maintenance/BuchungspruefungLauf.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/GridQuelle.h"

class QLabel;
namespace ui {
class Band;
class Befehlsleiste;
class ElastischesFeld;
class Register;
class TDBGrid;
class Tool;
struct Style;
}  // namespace ui

class BuchungsPrüfung : public ui::Arbeitsfenster {
public:
    explicit BuchungsPrüfung(QWidget* parent = nullptr);
    ~BuchungsPrüfung() override;

    // The open window, else a new one.
    static BuchungsPrüfung* Instanz();
    static BuchungsPrüfung* offeneInstanz();

    // The check state: Pruefjahr, the result tables, their flags, the month
    // sums and PruefungLaeuft.
    Buchungspruefung Lauf;

    // --- controls
    QMainWindow* Leistenhalter = nullptr;
    std::array<ui::ElastischesFeld*, 4> VSElastic1{};  // 0 the main panel, k + 1 the page of tab k
    ui::Register* VideoSoftIndexTab1 = nullptr;
    std::array<ui::TDBGrid*, 3> TDBGrid1{};
    QLabel* Mh3dLabel1 = nullptr;  // below grid 1
    QLabel* Mh3dLabel2 = nullptr;  // below grid 2
    ui::Befehlsleiste* ActiveBar21 = nullptr;
    ui::Band* Werkzeugband = nullptr;
    std::unique_ptr<clsMenuBar> Menuleiste;

    static QString Menudefinition();
    static inline const QString Menudatei = QStringLiteral("MenuPrüfungMaske.cb2");

    // Runs the check of the tab in front, unless a run is going on.
    void PruefungAusfuehren();
    void TitelSetzen();
    void DruckSchalterSetzen();
    // A tool by name, as a click on it.
    void Werkzeug(const QString& name);
    void ActiveBar21_ToolClick(ui::Tool& Tool);
    void VideoSoftIndexTab1_Click(int vorher);
    void TDBGrid1_DblClick(int Index);
    void TDBGrid1_FetchRowStyle(const ui::GridLesezeichen& Bookmark, ui::Style& RowStyle);
    void Form_KeyDown(int& KeyCode, int Shift) override;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void steuerelementeAnlegen();
    void spaltenEinrichten(int k);
    void spaltenbreitenSetzen(int k);
    void beschriftungSetzen(int k);
    void drucken();
    bool m_schliessenNachLauf = false;
};
