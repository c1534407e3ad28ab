// Signatures of released files: what passes and every way one is refused.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/Dateihilfen.h"
#include "platform/freigabe/Signatur.h"

namespace {

struct Schluesselwahl {
    ~Schluesselwahl() { freigabe::FreigabeTestSchluesselSetzen(std::nullopt); }
};

}  // namespace

TEST(Signatur, PruefungAlsTabelle) {
    Schluesselwahl zurueck;
    QTemporaryDir tmp;
    const freigabe::Schluesselpaar paar = freigabe::SchluesselpaarErzeugen();
    const freigabe::Schluesselpaar fremd = freigabe::SchluesselpaarErzeugen();
    ASSERT_EQ(paar.oeffentlich.size(), 32);
    const QByteArray inhalt = QByteArray(300000, 'x') + "Ende";
    const QString datei = tmp.path() + QStringLiteral("/TaldrinV13R8-linux-x86_64.zip");
    schreiben(datei, inhalt);
    QString fehler;
    const QByteArray gut = freigabe::DateiSignieren(datei, paar.geheim, &fehler);
    ASSERT_EQ(gut.size(), freigabe::SignaturLaenge) << fehler.toStdString();

    struct Fall {
        const char* name;
        QByteArray inhalt;
        std::optional<QByteArray> signatur;  // nullopt: no ".sig"
        std::optional<QByteArray> schluessel;
        bool gueltig;
        const char* meldung;
    };
    QByteArray geaendert = inhalt;
    geaendert[150000] = 'y';
    const std::vector<Fall> faelle = {
        {"gültig", inhalt, gut, paar.oeffentlich, true, ""},
        {"ein Byte geändert", geaendert, gut, paar.oeffentlich, false, "ist ungültig"},
        {"keine .sig", inhalt, std::nullopt, paar.oeffentlich, false, "fehlt die Signatur"},
        {"für einen anderen Namen", inhalt, freigabe::DatenSignieren(inhalt, QStringLiteral("anders.zip"), paar.geheim),
         paar.oeffentlich, false, "ist ungültig"},
        {"mit anderem Schlüssel", inhalt, freigabe::DatenSignieren(inhalt, QStringLiteral("taldrinv13r8-linux-x86_64.zip"), fremd.geheim),
         paar.oeffentlich, false, "ist ungültig"},
        {"kein Schlüssel eingebaut", inhalt, gut, QByteArray(), false, "kein Prüfschlüssel"},
        {"abgeschnittene Signatur", inhalt, gut.left(63), paar.oeffentlich, false, "ist ungültig"},
    };
    for (const Fall& f : faelle) {
        schreiben(datei, f.inhalt);
        QFile::remove(datei + QStringLiteral(".sig"));
        if (f.signatur) schreiben(datei + QStringLiteral(".sig"), *f.signatur);
        freigabe::FreigabeTestSchluesselSetzen(f.schluessel);
        fehler.clear();
        EXPECT_EQ(freigabe::DateiMitSignaturdateiPruefen(datei, &fehler), f.gueltig) << f.name;
        EXPECT_EQ(freigabe::DatenPruefen(f.inhalt, f.signatur.value_or(QByteArray()),
                                         QStringLiteral("TaldrinV13R8-linux-x86_64.zip"), nullptr),
                  f.gueltig)
            << f.name;
        EXPECT_TRUE(fehler.contains(QString::fromUtf8(f.meldung))) << f.name << ": " << fehler.toStdString();
    }
    // the name is compared in lower case: the same file under another case passes
    schreiben(datei, inhalt);
    freigabe::FreigabeTestSchluesselSetzen(paar.oeffentlich);
    EXPECT_TRUE(freigabe::DateiPruefen(datei, gut, nullptr, QStringLiteral("TALDRINV13R8-LINUX-X86_64.ZIP")));
}

TEST(Signatur, SchluesselAlsHex) {
    Schluesselwahl zurueck;
    const freigabe::Schluesselpaar paar = freigabe::SchluesselpaarErzeugen();
    const QString hex = freigabe::AlsHex(paar.oeffentlich);
    EXPECT_EQ(hex.size(), 64);
    EXPECT_EQ(freigabe::OeffentlicherSchluesselAusHex(hex), paar.oeffentlich);
    EXPECT_EQ(freigabe::OeffentlicherSchluesselAusHex(hex.toUpper()), paar.oeffentlich);
    EXPECT_TRUE(freigabe::OeffentlicherSchluesselAusHex(hex.left(63)).isEmpty());
    EXPECT_TRUE(freigabe::OeffentlicherSchluesselAusHex(hex.left(63) + u'g').isEmpty());
    // this build carries no key of its own: without the test's key, nothing passes
    freigabe::FreigabeTestSchluesselSetzen(std::nullopt);
    QString fehler;
    if (freigabe::PruefSchluessel().isEmpty()) {
        EXPECT_FALSE(freigabe::DatenPruefen("x", QByteArray(64, 0), QStringLiteral("x"), &fehler));
        EXPECT_EQ(fehler, freigabe::KeinSchluesselText());
    }
}
