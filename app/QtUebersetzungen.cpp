#include "app/QtUebersetzungen.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

bool QtUebersetzungenLaden() {
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    // Tests set the application up more than once: one translator per process.
    static QPointer<QTranslator> geladen;
    if (geladen) return true;
    auto* t = new QTranslator(app);
    const QString ordner = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The program's texts are German whatever the desktop's language.
    if (!t->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"), ordner)) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    geladen = t;
    return true;
}
