// Objects created by class name from a library in the program's folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "beispiel/Beispiel.h"
#include "platform/objects/Objekte.h"

namespace {

// Points the loader at the given folders for as long as the guard lives. The destructor sets the
// empty list, which brings back the default folders and not the list set before, so guards must
// not be nested.
struct Ordner {
    explicit Ordner(const QStringList& liste) { objekte::BibliotheksordnerSetzen(liste); }
    ~Ordner() { objekte::BibliotheksordnerSetzen({}); }
};

}  // namespace

TEST(Objekte, EinObjektJeAufrufNachKlassennamen) {
    Ordner o({QStringLiteral(BEISPIEL_ORDNER)});
    auto a = objekte::Erzeugen<Gruss>(QStringLiteral("Beispielobjekte"), QStringLiteral("Gruss"));
    auto b = objekte::Erzeugen<Gruss>(QStringLiteral("Beispielobjekte"), QStringLiteral("Gruss"));
    ASSERT_TRUE(a) << objekte::LetzterLadefehler().toStdString();
    ASSERT_TRUE(b);
    EXPECT_EQ(a->Text(), QStringLiteral("Guten Tag"));
    // GrussKlasse takes its number from a counter raised in its constructor. Different numbers
    // therefore prove two constructions; one shared instance would give the same number twice.
    EXPECT_NE(a->Nummer(), b->Nummer());
    EXPECT_TRUE(objekte::BibliothekVorhanden(QStringLiteral("Beispielobjekte")));
}

TEST(Objekte, OhneBibliothekOderKlasseKeinObjekt) {
    QTemporaryDir leer;
    // The name follows the pattern lib + Kaputt + .so, so that "Kaputt" has a file and fails on
    // its content, not on a missing file.
    QFile kaputt(leer.filePath(QStringLiteral("libKaputt.so")));
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    kaputt.write("kein ELF");
    kaputt.close();
    struct Fall {
        QStringList ordner;
        const char* bibliothek;
        const char* klasse;
    };
    const QStringList beispiel{QStringLiteral(BEISPIEL_ORDNER)};
    const Fall faelle[] = {
        {{leer.path()}, "Beispielobjekte", "Gruss"},   // library not in the program's folder
        {{leer.path()}, "Kaputt", "Gruss"},            // not a library at all
        {beispiel, "Beispielobjekte", "Unbekannt"},    // no such class
        {beispiel, "Beispielobjekte", "Fremd"},        // a class of another interface
        {beispiel, "../bibliotheken/Beispielobjekte", "Gruss"},  // a path is no name
        {beispiel, "Beispielobjekte", "Gruss;rm"},
        {beispiel, "", "Gruss"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.bibliothek) + " / " + f.klasse);
        Ordner o(f.ordner);
        EXPECT_FALSE(objekte::Erzeugen<Gruss>(QString::fromUtf8(f.bibliothek), QString::fromUtf8(f.klasse)));
        // Fremd sits in a library that loads; it fails at the cast to Gruss, so no load error is
        // demanded for that row.
        if (std::string(f.klasse) != "Fremd") EXPECT_FALSE(objekte::LetzterLadefehler().isEmpty());
    }
    Ordner o({leer.path()});
    EXPECT_FALSE(objekte::BibliothekVorhanden(QStringLiteral("Kaputt")));
}

TEST(Objekte, VorgabeIstDerProgrammordner) {
    // Set explicitly so the outcome does not hang on what another test left behind.
    objekte::BibliotheksordnerSetzen({});
    const QStringList ordner = objekte::Bibliotheksordner();
    // The program's folder first, then the installed library folder beside it.
    ASSERT_EQ(ordner.size(), 2);
    // The test's own executable identifies the first folder as the program's.
    EXPECT_TRUE(QFile::exists(QDir(ordner[0]).filePath(QStringLiteral("test_platform_objects"))));
    EXPECT_TRUE(ordner[1].endsWith(QStringLiteral("/lib/taldrin")));
}
