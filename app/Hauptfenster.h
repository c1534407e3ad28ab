#pragma once

#include <QMainWindow>

class QMdiArea;

// The MDI main window; working windows open inside its area.
class Hauptfenster : public QMainWindow {
    Q_OBJECT
public:
    explicit Hauptfenster(QWidget* parent = nullptr);
    QMdiArea* arbeitsbereich() const { return m_bereich; }

private:
    QMdiArea* m_bereich;
};

extern const char* const ProgrammTitel;
