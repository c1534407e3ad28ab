// The texts of the ZIP layer's codes in backup and restore mode.

#include <gtest/gtest.h>

#include "dialogs/ZipFehlertext.h"
#include "platform/zip/ZipSteuerung.h"

using namespace corvexa;

namespace {

// The texts that name the archive end with "\r\n" and this path, so the expected strings below
// build their tail from it.
const QString Archiv = QStringLiteral("/media/stick/TaldrinSicherungMandanten.ZIP");
// Plays the part of the layer's own description. A result of "eigen 99" shows that the table had
// no row for this code in this mode and that the callback was asked with the code unchanged.
QString eigener(int code) { return QStringLiteral("eigen %1").arg(code); }

// The mode is part of the lookup: code 9 means an abort in backup but missing archives in restore,
// and code 99 has a row in restore only.
TEST(ZipFehlertext, TabellenBeiderModi) {
    // Begins with "\r" and follows the disk-full sentence directly. Code 350 in backup expects it,
    // code 14 in backup expects the same sentence without it.
    const QString hinweis = QStringLiteral("\rWenn der Datenträger kein Diskettenlaufwerk ist, stellen Sie dieses bitte "
                                           "als Sicherungslaufwerk ein.");
    const QString name = QStringLiteral("\r\n") + Archiv;
    const QString voll = QStringLiteral("Fehler beim Schreiben in eine Datei. Wahrscheinlich ist der Datenträger voll.");
    struct Fall {
        int code;
        bool sichern;
        QString text;
    } faelle[] = {
        {350, true, voll + hinweis},
        {350, false, QStringLiteral("Schreibfehler in Ausgabedatei")},
        {14, true, voll},
        {342, true, QStringLiteral("Die Zipdatei konnte nicht geöffnet werden") + name},
        {342, false, QStringLiteral("Die Zipdatei konnte nicht geöffnet werden") + name},
        {376, true, QStringLiteral("Die Datei ist keine gültige Zipdatei") + name},
        {9, true, QStringLiteral("Bearbeitung wurde abgebrochen")},
        {9, false, QStringLiteral("Die angegebenen Zipdateien wurden nicht gefunden") + name},
        {99, false, QStringLiteral("Die Zipdatei ist nicht festgelegt oder existiert nicht") + name},
        {99, true, eigener(99)},
        {5, false, eigener(5)},
        {1, true, eigener(1)},
        {1, false, QStringLiteral("Warnhinweise wurden festgestellt, aber die Bearbeitung wurde erfolgreich abgeschlossen.")},
        {103, true, QStringLiteral("Das Verzeichnis der Zipdatei existiert nicht")},
        {367, false, QStringLiteral("Temporäre Datei konnte nicht erzeugt werden")},
        {367, true, QStringLiteral("Fehler bei der Benutzung einer temporären Datei")},
        {346, false, QStringLiteral("Nicht genügend Hauptspeicher")},
        {1001, true, eigener(1001)},
    };
    for (const Fall& f : faelle) {
        // Names the code and the mode in a failure, because all rows share one comparison.
        SCOPED_TRACE(std::to_string(f.code) + (f.sichern ? " Sicherung" : " Rücksicherung"));
        EXPECT_EQ(ZipFehlertext(f.code, f.sichern, Archiv, eigener), f.text);
    }
    // Without a description of the layer: empty.
    EXPECT_TRUE(ZipFehlertext(1001, true, Archiv, nullptr).isEmpty());
}

TEST(ZipFehlertext, OptionenDerAnderenFenster) {
    // Other options keep their defaults, so the difference to the first table row comes from the
    // hint alone.
    ZipFehlertextOptionen klassisch;
    klassisch.DiskettenHinweis = false;
    EXPECT_EQ(ZipFehlertext(350, true, Archiv, eigener, klassisch),
              QStringLiteral("Fehler beim Schreiben in eine Datei. Wahrscheinlich ist der Datenträger voll."));
    ZipFehlertextOptionen web;
    web.MitArchivname = false;
    // In restore mode 9, 99 and 342 carry the path in the table above; with MitArchivname off the
    // path must be gone.
    for (int code : {9, 99, 342, 376})
        EXPECT_FALSE(ZipFehlertext(code, false, Archiv, eigener, web).contains(Archiv)) << code;
}

// This overload takes the path and the fallback texts from the control object instead of separate
// arguments.
TEST(ZipFehlertext, ArchivnameUndEigeneTexteDerZipSchicht) {
    ziparchiv::ZipSteuerung zip;
    zip.Archiv = Archiv;
    EXPECT_TRUE(ZipFehlertext(342, true, zip).endsWith(QStringLiteral("\r\n") + Archiv));
    // Codes without a row are the layer's own words, by mode.
    EXPECT_EQ(ZipFehlertext(1, true, zip), zip.BeschreibungPacken(1));
    // Code 5 has no row in restore, so the unpacking description is used here and the packing one
    // for code 1 in backup.
    EXPECT_EQ(ZipFehlertext(5, false, zip), zip.BeschreibungEntpacken(5));
}

}  // namespace
