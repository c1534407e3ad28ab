/*
 * Builds the main window with its title, a starting size and a QMdiArea filling the centre.
 */
#include "app/Hauptfenster.h"

#include <QMdiArea>

const char* const ProgrammTitel = "Taldrin 13 Zuvodideruzori";

Hauptfenster::Hauptfenster(QWidget* parent) : QMainWindow(parent), m_bereich(new QMdiArea(this)) {
    setWindowTitle(QString::fromUtf8(ProgrammTitel));
    setCentralWidget(m_bereich);
    resize(1024, 720);
}
