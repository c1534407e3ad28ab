#pragma once

#include <QString>
#include <array>
#include <memory>

#include "framework/Tabellendesigner.h"
#include <QMdiSubWindow>  // Fenster.h holds a pointer to one

#include "platform/ui/Fenster.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The table designer window for one grid, drop-down or combo: page
// "Allgemeines" for the whole control, page "Spalten" for one column.
class TabellenDesigner : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit TabellenDesigner(QWidget* parent = nullptr);
    ~TabellenDesigner() override;

    // The control to design and the layout name shown in the title.
    void Daten(Designziel& ziel, const QString& LayoutName);

    void Form_Load() override;
    void TDBList1_RowChange();
    void TDBText1_Change(int index);
    void Combo1_Click(int index);
    void Mh3dCheck1_Click(int index);
    void Farbe_Click(int index);
    void Command1_Click(int index);
    void Form_KeyDown(int& KeyCode, int Shift) override;

    QTabWidget* TabOne1 = nullptr;
    std::array<QLineEdit*, 3> TDBText1{};
    QSpinBox* TDBNumber1 = nullptr;
    std::array<QCheckBox*, 10> Mh3dCheck1{};
    std::array<QComboBox*, 5> Combo1{};
    std::array<QPushButton*, 16> Farbe{};
    std::array<QPushButton*, 5> Command1{};
    QListWidget* TDBList1 = nullptr;

    TabellenDesignerDaten* daten() const { return m_daten.get(); }

private:
    void farbeZeigen(int index, const QVariant& farbe);
    void listeFuellen(int aktuell);
    std::unique_ptr<TabellenDesignerDaten> m_daten;
    QString m_layoutName;
    std::array<QVariant, 16> m_farben;
    bool m_laedt = false;
};
