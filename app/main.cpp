#include <QApplication>

#include "app/Hauptfenster.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taldrin"));
    Hauptfenster fenster;
    fenster.show();
    return QApplication::exec();
}
