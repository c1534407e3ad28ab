#pragma once

// The income and expense chart window: four charts of one evaluation year
// (revenue accounts, expense accounts, the overview of both with the result,
// the result month by month) with the period, the chart kind, the VAT and
// previous-year switches, the year tools, the zoom of one chart and the print
// of all four. A new window per command.

#include <QMainWindow>
#include <array>
#include <memory>

#include "framework/MenuBar.h"
#include "platform/chart/Diagramm.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Optionsgruppe.h"
#include "reports/Grafikvorgaben.h"

class QComboBox;

class GrafikEA : public ui::Arbeitsfenster {
    Q_OBJECT
public:
    explicit GrafikEA(QWidget* parent = nullptr);
    ~GrafikEA() override;

    // --- state
    bool Aufgebaut = false;
    bool Zoomansicht = false;
    int16_t Auswertungsjahr = 0;
    int AktuelleGrafik = 0;
    Grafikvorgaben Vorgaben;
    int Aufbauten = 0;  // builds so far (tests)

    // --- controls
    QMainWindow* Leistenhalter = nullptr;
    ui::ElastischesFeld* VSElastic1 = nullptr;  // settings and the chart panel
    ui::ElastischesFeld* VSElastic2 = nullptr;  // the four charts, 2 x 2
    std::array<ui::Diagramm*, 4> VtChart1{};
    std::array<QComboBox*, 2> Combo1{};         // 0 period, 1 chart kind
    ui::Kontrollkaestchen* SchalterUSt = nullptr;
    ui::Kontrollkaestchen* SchalterVorjahr = nullptr;
    ui::Kontrollkaestchen* SchalterLabel = nullptr;
    ui::Kontrollkaestchen* SchalterWertanzeige = nullptr;
    ui::Befehlsleiste* ActiveBar21 = nullptr;
    ui::Band* Werkzeugband = nullptr;
    std::unique_ptr<clsMenuBar> Menuleiste;

    void ActiveBar21_ToolClick(ui::Tool& Tool);
    void Befehl(const QString& name);
    void VtChart1_Click(int Index);
    void Kontextmenue();
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Activate() override;
    // The builder; private in spirit, open for the tests.
    void GrafikAufbauen();

    static QString Menudefinition();
    static inline const QString Menudatei = QStringLiteral("MenuGrafikEA.cb2");
    // The grid cell of a chart as a share of the chart panel.
    static QRectF Zelle(int index);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void neuAufbauen();
    void Zoom();
    void steuerelementeAnlegen();
};
