#pragma once

// The value chart window: a table of values handed in by the master-data or
// list window, drawn as one chart. The user picks the series and the chart
// kind, switches values, legend and labels, prints the chart and edits the
// presentation shared with the income and expense window. A new window per
// call; Daten comes before it is shown.

#include <QMainWindow>
#include <array>
#include <memory>

#include "framework/MenuBar.h"
#include "platform/chart/Diagramm.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/TabellenArray.h"
#include "reports/Grafikvorgaben.h"

class QComboBox;

class Grafik1 : public ui::Arbeitsfenster {
    Q_OBJECT
public:
    explicit Grafik1(QWidget* parent = nullptr);
    ~Grafik1() override;

    void Daten(const ui::TabellenArray& Werte, const QString& SpeicherTitelText, bool MitWertAuswahlAnzeige,
               const QString& WertAuswahlTexte, const QString& Titel);

    // --- state
    ui::TabellenArray Werte;
    QString SpeicherTitelText;
    bool MitWertAuswahlAnzeige = false;
    QString WertAuswahlTexte;
    QString Titel;
    bool Aufgebaut = false;
    Grafikvorgaben Vorgaben;
    // How often the chart was built (tests).
    int Aufbauten = 0;

    // --- controls
    QMainWindow* Leistenhalter = nullptr;       // the toolbar's host
    ui::ElastischesFeld* VSElastic1 = nullptr;  // client area with the chart
    ui::Diagramm* VtChart1 = nullptr;
    QWidget* VideoSoftElastic1 = nullptr;       // the settings panel in the tool "Einstellungen"
    std::array<QComboBox*, 2> Combo1{};         // 0 series choice, 1 chart kind
    ui::Kontrollkaestchen* SchalterWertanzeige = nullptr;
    ui::Kontrollkaestchen* SchalterLegend = nullptr;
    ui::Kontrollkaestchen* SchalterLabel = nullptr;
    ui::Befehlsleiste* ActiveBar21 = nullptr;
    ui::Band* Werkzeugband = nullptr;
    std::unique_ptr<clsMenuBar> Menuleiste;

    void ActiveBar21_ToolClick(ui::Tool& Tool);
    // Runs a command by its tool's name, as the keys and the pop-up do.
    void Befehl(const QString& name);
    void Kontextmenue();
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Activate() override;
    // The builder; private in spirit, open for the tests.
    void WerteGrafikAufbauen();

    static QString Menudefinition();
    static inline const QString Menudatei = QStringLiteral("MenuGrafik.cb2");

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void neuAufbauen();
    void steuerelementeAnlegen();
};
