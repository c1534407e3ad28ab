#include <QApplication>
#include <QFontDialog>
#include <QScreen>

#include "app/Hauptfensteroberflaeche.h"
#include "app/MDIForm1.h"
#include "app/Programmoptionen.h"
#include "core/Programmverzeichnis.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taldrin"));
    ProgrammverzeichnisErmitteln();
    const QScreen* bildschirm = QGuiApplication::primaryScreen();
    ProgrammoptionenLesen(bildschirm ? bildschirm->geometry().height() : 1024);
    MDIForm1 fenster;
    fenster.Schriftdialog = [&fenster](QString& name, int& punkte) {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, QFont(name, punkte), &fenster, QStringLiteral("Schriftart"));
        if (!ok) return false;
        name = f.family();
        punkte = f.pointSize();
        return true;
    };
    Hauptfensteroberflaeche oberflaeche(fenster);
    Oberflaeche* vorher = OberflaecheSetzen(&oberflaeche);
    fenster.Laden();
    fenster.show();
    const int ergebnis = QApplication::exec();
    OberflaecheSetzen(vorher);
    return ergebnis;
}
