// Writes the default report projects into the folder given, at build time.

#include <QCoreApplication>
#include <QString>
#include <cstdio>

#include "reports/Standardprojekte.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: StandardprojekteErzeugen <Ordner>\n");
        return 2;
    }
    QString fehler;
    if (!standardprojekte::AlleSchreiben(QString::fromLocal8Bit(argv[1]), fehler)) {
        std::fprintf(stderr, "%s\n", fehler.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
