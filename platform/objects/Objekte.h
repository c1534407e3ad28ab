#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace objekte {

// Every object a component library hands out by class name. The program
// sees it through an interface class of the library's header, all of whose
// members are virtual or inline, so nothing of the library is linked in.
class Objekt {
public:
    virtual ~Objekt() = default;
};

// The factory a library exports for each public class: a C function named
// TaldrinObjekt_ and the class name, returning a new object.
#define TALDRIN_OBJEKTFABRIK(Klasse, Typ)                                                          \
    extern "C" __attribute__((visibility("default"))) ::objekte::Objekt* TaldrinObjekt_##Klasse() { \
        return new Typ;                                                                            \
    }

// A new object of the class from the library "lib<bibliothek>.so" in the
// program's folder; nullptr when the library is missing or broken or has
// no such class. Nothing is reported: the feature is then unavailable.
// A loaded library stays loaded for the rest of the run.
std::unique_ptr<Objekt> ObjektErzeugen(const QString& bibliothek, const QString& klasse);

// The same, seen through the interface T; nullptr when the object is no T.
template <class T>
std::unique_ptr<T> Erzeugen(const QString& bibliothek, const QString& klasse) {
    std::unique_ptr<Objekt> o = ObjektErzeugen(bibliothek, klasse);
    if (T* t = dynamic_cast<T*>(o.get())) {
        o.release();
        return std::unique_ptr<T>(t);
    }
    return nullptr;
}

// Whether the library can be loaded from the folders searched.
bool BibliothekVorhanden(const QString& bibliothek);

// The folders searched in order; by default the program's own folder (that
// of the running executable). An empty list restores the default.
void BibliotheksordnerSetzen(const QStringList& ordner);
QStringList Bibliotheksordner();

// Why the last load failed (dlerror's text), for diagnostics in tests.
QString LetzterLadefehler();

}  // namespace objekte
