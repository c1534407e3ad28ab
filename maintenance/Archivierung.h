#pragma once

// The window "Archivierungsfunktion": the year archive for tax audits of any
// booking year, one year after the other. When it is first activated it
// offers the correction of bookings without entry date.

#include <QMdiSubWindow>
#include <array>

#include "platform/ui/Fenster.h"

class QLabel;
class QXXPButton;
namespace ui {
class Zahlenfeld;
}

class Archivierung : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit Archivierung(QWidget* parent = nullptr);
    ~Archivierung() override;

    QString Produktname;                  // the title of the closing note; the caller sets it
    QLabel* C1Elastic2 = nullptr;         // the explanation
    ui::Zahlenfeld* Geschäftsjahr = nullptr;
    std::array<QXXPButton*, 3> Command1{};  // "Abbruch", "Archiv erstellen", "Archiv ansehen"
    bool JournalGeprueft = false;

    void Laden();
    void Form_Activate();
    void Command1_Click(int Index);

protected:
    void Form_Load() override { Laden(); }
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;

private:
    bool m_geladen = false;
};

void ArchivierungZeigen(QWidget* parent, const QString& produktname);
