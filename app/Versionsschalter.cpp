/*
 * Checks that three libraries belong to the running release before printing its version. Each one
 * is searched for in the library folders, loaded, and asked for its version through an exported
 * function; the first failure ends the run with its message on stderr. BibliothekLadefehler uses
 * the same loading step without the version comparison.
 */
#include "app/Versionsschalter.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <dlfcn.h>

#include "app/Programmversion.h"
#include "platform/objects/Objekte.h"

namespace {

// Where the library lies; its handle is left loaded.
QString bibliothekLaden(const QString& name, void*& h) {
    h = nullptr;
    const QString datei = QStringLiteral("lib") + name + QStringLiteral(".so");
    QString pfad;
    // The first folder holding the file wins; later folders are not tried, even if loading then
    // fails.
    for (const QString& ordner : objekte::Bibliotheksordner()) {
        if (QFileInfo(ordner + u'/' + datei).isFile()) {
            pfad = ordner + u'/' + datei;
            break;
        }
    }
    if (pfad.isEmpty()) return QStringLiteral("Die Bibliothek ") + name + QStringLiteral(" fehlt.");
    // RTLD_NOW resolves all functions at once, so a missing one is reported here and not at its
    // first call.
    h = ::dlopen(pfad.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return QStringLiteral("Die Bibliothek ") + name + QStringLiteral(" kann nicht geladen werden: ") +
               QString::fromLocal8Bit(::dlerror());
    return {};
}

// Why the library is not the release's own, or empty when it is.
QString bibliothekPruefen(const QString& name, const QString& version) {
    void* h = nullptr;
    if (QString fehler = bibliothekLaden(name, h); !fehler.isEmpty()) return fehler;
    using Fn = const char* (*)();
    // Without this export the version stays empty, differs from the program's, and is reported as
    // "unbekannt".
    auto fn = reinterpret_cast<Fn>(::dlsym(h, "TaldrinBibliotheksversion"));
    const QString ihre = fn ? QString::fromUtf8(fn()) : QString();
    if (ihre != version)
        return QStringLiteral("Die Bibliothek ") + name + QStringLiteral(" gehört zu einer anderen Programmversion (") +
               (ihre.isEmpty() ? QStringLiteral("unbekannt") : ihre) + QStringLiteral(" statt ") + version +
               QStringLiteral(").");
    return {};
}

}  // namespace

QString BibliothekLadefehler(const QString& name) {
    void* h = nullptr;
    return bibliothekLaden(name, h);
}

int VersionsschalterAusfuehren() {
    const QString version = Versionstext();
    for (const char* name : {"Plessor", "Corvexa", "Ulmarit"}) {
        const QString fehler = bibliothekPruefen(QString::fromLatin1(name), version);
        if (!fehler.isEmpty()) {
            std::fprintf(stderr, "%s\n", fehler.toLocal8Bit().constData());
            return 1;
        }
    }
    std::printf("%s\n", version.toLocal8Bit().constData());
    return 0;
}
