#pragma once

// The window "Datenexport": writes the data of a list to a file, as
// delimited text of its own ("Text") or in one of the database export's
// formats ("Jet-Formate": text with "Schema.ini", XLSX, HTML).

#include <QMdiSubWindow>  // Fenster.h holds a pointer to one
#include <QString>
#include <array>
#include <functional>
#include <map>

#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace ui {
class TDBGrid;
}

class DateiExport : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit DateiExport(QWidget* parent = nullptr);
    ~DateiExport() override;

    // The list's query, whether it runs on the linked database, and a copy
    // of its records (read from its current record on); before showing.
    void RsDaten(const QString& Sql, bool DirektDB, const dao::Recordset& Daten);
    // The rows of an unbound grid instead of the records; before RsDaten.
    void GridDaten(ui::TDBGrid* Grid);
    // The list's own grid: a spreadsheet or HTML export shows each field the
    // list shows in the list's number form ("3.863,50 H"), the value stays
    // the query's. The fields stay the query's, as the engine export writes.
    void Spaltenformate(ui::TDBGrid& Liste);

    QTabWidget* SSTab1 = nullptr;          // pages "Text" and "Jet-Formate"
    QComboBox* Combo1 = nullptr;           // field separator
    std::array<QCheckBox*, 2> Check1{};    // header line, quotes
    std::array<QRadioButton*, 3> Option1{};  // text, Excel, HTML
    QLineEdit* Text1 = nullptr;            // the export file
    std::array<QPushButton*, 2> commask{};   // "Abbruch", "OK"

    void Option1_Click(int Index);
    void commask_Click(int Index);
    // The first activation asks for right 68; false when it was refused.
    bool Aktivieren();
    // The OK's export; false when nothing was written.
    bool Exportieren();

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void showEvent(QShowEvent* e) override;

private:
    QString m_sql;
    bool m_direkt = false;
    dao::Recordset m_daten;
    ui::TDBGrid* m_grid = nullptr;
    std::map<QString, QString> m_formate;  // lower-case field -> the list's mask
    bool m_rechtGeprueft = false;
    bool m_recht = false;
};

// Shows the window modally over the data and unloads it; what the list
// window reaches through its hook.
// Liste (or nullptr): the list's grid that gives the number forms.
void DatenexportZeigen(const QString& Sql, bool DirektDB, const dao::Recordset& Daten, ui::TDBGrid* Grid, QWidget* Fenster,
                       ui::TDBGrid* Liste = nullptr);
