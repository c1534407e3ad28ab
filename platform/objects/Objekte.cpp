#include "platform/objects/Objekte.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <mutex>

namespace objekte {

namespace {

struct Zustand {
    std::mutex sperre;
    QStringList ordner;                   // empty: the program's folders
    std::map<QString, void*> geladen;     // full path -> handle (never closed)
    QString fehler;
};

Zustand& zustand() {
    static Zustand* z = new Zustand;  // outlives every static object that may still hold an object
    return *z;
}

QString programmordner() {
    // /proc/self/exe is the executable itself, also before a QCoreApplication exists.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString ziel = exe.symLinkTarget();
    return ziel.isEmpty() ? QDir::currentPath() : QFileInfo(ziel).absolutePath();
}

QStringList ordnerListe(const Zustand& z) {
    // Beside the program in the build, under lib/taldrin when installed.
    if (!z.ordner.isEmpty()) return z.ordner;
    const QString p = programmordner();
    return {p, QDir::cleanPath(p + QStringLiteral("/../lib/taldrin"))};
}

bool gueltigerName(const QString& name) {
    // A plain name only: never a path, so a caller's text cannot reach another folder.
    if (name.isEmpty()) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_')) return false;
    return true;
}

// The handle of the library, loaded once; nullptr when it cannot be had.
void* laden(Zustand& z, const QString& bibliothek) {
    if (!gueltigerName(bibliothek)) {
        z.fehler = QStringLiteral("ungültiger Bibliotheksname");
        return nullptr;
    }
    const QString datei = QStringLiteral("lib%1.so").arg(bibliothek);
    for (const QString& ordner : ordnerListe(z)) {
        const QString pfad = QDir(ordner).absoluteFilePath(datei);
        if (auto it = z.geladen.find(pfad); it != z.geladen.end()) return it->second;
        if (!QFileInfo(pfad).isFile()) continue;
        dlerror();
        void* h = dlopen(QFile::encodeName(pfad).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* text = dlerror();
            z.fehler = QString::fromLocal8Bit(text ? text : "dlopen");
            continue;
        }
        z.geladen.emplace(pfad, h);
        return h;
    }
    if (z.fehler.isEmpty()) z.fehler = QStringLiteral("%1 nicht gefunden").arg(datei);
    return nullptr;
}

}  // namespace

std::unique_ptr<Objekt> ObjektErzeugen(const QString& bibliothek, const QString& klasse) {
    Zustand& z = zustand();
    void* h = nullptr;
    {
        std::lock_guard<std::mutex> g(z.sperre);
        z.fehler.clear();
        if (!gueltigerName(klasse)) {
            z.fehler = QStringLiteral("ungültiger Klassenname");
            return nullptr;
        }
        h = laden(z, bibliothek);
        if (!h) return nullptr;
    }
    using Fabrik = Objekt* (*)();
    dlerror();
    auto fabrik = reinterpret_cast<Fabrik>(dlsym(h, ("TaldrinObjekt_" + klasse.toStdString()).c_str()));
    if (!fabrik) {
        std::lock_guard<std::mutex> g(z.sperre);
        z.fehler = QStringLiteral("Klasse %1 unbekannt").arg(klasse);
        return nullptr;
    }
    try {
        return std::unique_ptr<Objekt>(fabrik());
    } catch (...) {
        return nullptr;
    }
}

bool BibliothekVorhanden(const QString& bibliothek) {
    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    return laden(z, bibliothek) != nullptr;
}

void BibliotheksordnerSetzen(const QStringList& ordner) {
    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    z.ordner = ordner;
}

QStringList Bibliotheksordner() {
    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    return ordnerListe(z);
}

QString LetzterLadefehler() {
    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    return z.fehler;
}

}  // namespace objekte
