#pragma once

// The dialog "Budgetwerte bearbeiten": the twelve month budgets of one
// account and year, the year budget kept as their sum while the user types.
// It writes nothing; the caller stores what Rückwerte hands back.

#include <QFont>
#include <QMdiSubWindow>
#include <QString>
#include <array>
#include <cstdint>

#include "platform/ui/Fenster.h"
#include "platform/vb/Currency.h"

class QGroupBox;
class QXXPButton;
namespace ui {
class Zahlenfeld;
}

class Budgetwerte : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit Budgetwerte(QWidget* parent = nullptr);

    void Daten(const QFont& schrift, const QString& kontoNr, const QString& bezeichnung, vb::Currency jahresbudget,
               int16_t jahr);
    // Element i gets field i when it is not empty (0 the year, 1..12 the
    // months); abbruch is true unless "Speichern" was clicked.
    void Rückwerte(std::array<vb::Currency, 13>& werte, bool& abbruch) const;

    QGroupBox* C1Elastic2 = nullptr;
    std::array<ui::Zahlenfeld*, 13> TDBNumber1{};
    std::array<QXXPButton*, 2> Command1{};  // 0 Abbruch, 1 Speichern

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void monatGeaendert();

    QFont m_schrift;
    QString m_konto, m_bezeichnung;
    vb::Currency m_budget;
    int16_t m_jahr = 0;
    bool m_abbruch = true;
    bool m_aktiviert = false;
};
