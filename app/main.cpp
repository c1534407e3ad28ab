#include <QApplication>
#include <QFontDialog>

#include "app/Hauptfensterumgebung.h"
#include "app/MDIForm1.h"
#include "core/Programmverzeichnis.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taldrin"));
    ProgrammverzeichnisErmitteln();
    HauptfensterOptionen().ProgrammSchrift = QApplication::font();
    HauptfensterOptionen().SymbolleistenSchrift = QApplication::font();
    MDIForm1 fenster;
    fenster.Schriftdialog = [&fenster](QString& name, int& punkte) {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, QFont(name, punkte), &fenster, QStringLiteral("Schriftart"));
        if (!ok) return false;
        name = f.family();
        punkte = f.pointSize();
        return true;
    };
    fenster.Laden();
    fenster.show();
    return QApplication::exec();
}
