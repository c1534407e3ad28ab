#pragma once

// The dialog "Erweiterte Sortierung": the user composes an order of several
// fields, each ascending or descending, for a window's query.

#include <QFont>
#include <QMdiSubWindow>
#include <QString>
#include <array>

#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class Sortierung : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit Sortierung(QWidget* parent = nullptr);
    ~Sortierung() override;

    void Einstellung(const dao::Recordset& rs, const QFont& Schrift, const QString& Sortiertext);
    // The composed order (an ORDER BY list without the keywords), or the one
    // handed in when the user cancelled.
    QString ErweiterteSortierung() const;
    bool SortAbbruch() const { return m_abbruch; }

    // 0 Abbruch, 1 OK, 2 Löschen, 3 Hinzufügen.
    void Command1_Click(int Index);
    // Del in the current order removes the chosen line.
    void ZeileLoeschen();

    std::array<QListWidget*, 2> List1{};
    std::array<QRadioButton*, 2> Option1{};
    std::array<QPushButton*, 4> Command1{};
    QLabel* Statusband = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_start;
    QString m_neu;
    bool m_abbruch = true;
};
