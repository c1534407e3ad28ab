#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace report {

// The small window of a running print: title, text and percentage, and a
// button "Abbrechen". It is application-modal, so no command can start a
// second run while the caller yields.
class Fortschrittsbox : public QDialog {
    Q_OBJECT
public:
    Fortschrittsbox(int32_t job, QWidget* fenster, const QString& titel);
    void setzen(const QString& text, int prozent);
    bool abgebrochen() const { return m_abgebrochen; }
    QString text() const;
    int prozent() const;
    QPushButton* abbrechenKnopf() const { return m_knopf; }
    void reject() override;  // Escape and the close button cancel

private:
    void abbrechen();
    void anzeigen();
    int32_t m_job;
    QLabel* m_text;
    QProgressBar* m_balken;
    QPushButton* m_knopf;
    QElapsedTimer m_uhr;
    QString m_neuerText;
    int m_neuerProzent = 0;
    bool m_abgebrochen = false;
};

// Opened by the print's start with box type 0 and a parent window, closed
// by its end.
void FortschrittOeffnen(int32_t job, QWidget* fenster, const QString& titel);
void FortschrittSchliessen(int32_t job);
Fortschrittsbox* Fortschrittsfenster(int32_t job);

// Text and percentage of the box; -99 once the user cancelled, JobUngueltig
// for an unknown job, else 0. Repaints at most about 20 times a second.
int32_t FortschrittSetzen(int32_t job, const QString& text, int prozent);

}  // namespace report
