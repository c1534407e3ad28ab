/*
 * Checks how project files are found in a folder and which companion files belong to a project.
 * The first test writes real files with different spellings and encodings, then compares the
 * listing, including its order, with the expected names and descriptions. The second works on
 * paths alone and creates no files.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Druckhilfen.h"
#include "platform/report/Projektdateien.h"

using namespace report;
using druckhilfen::U;

namespace {

// ASSERT_TRUE leaves only this helper, so after a failed open the calling test still continues.
void anlegen(const QString& datei, const QByteArray& inhalt) {
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << datei.toStdString();
    f.write(inhalt);
}

// Without a byte order mark, so bytes above 7F in the text are meant as Windows-1252.
QByteArray profil(const QByteArray& text) { return "[Description]\r\nText=" + text + "\r\n"; }

}  // namespace

TEST(Projektdateien, AuflistenNachPraefixUndEndungOhneGrossKleinUndNormalform) {
    QTemporaryDir dir;
    // The same letter in two forms: one code point, or a U followed by a combining diaeresis. They
    // look alike but differ as strings.
    const QString zusammen = U("Ü").normalized(QString::NormalizationForm_C);
    const QString zerlegt = U("Ü").normalized(QString::NormalizationForm_D);
    anlegen(dir.filePath(U("Konto1.LST")), profil("Konten"));
    anlegen(dir.filePath(U("konto12.lst")), "\xEF\xBB\xBF[Description]\r\nText=Kontenbl\xC3\xA4tter\r\n");
    anlegen(dir.filePath(U("Konto3.CRD")), profil("Karte"));
    anlegen(dir.filePath(U("Konto1.LST.bak")), profil("alt"));
    anlegen(dir.filePath(U("Journal.LST")), profil("Journal"));
    anlegen(dir.filePath(U(".LST")), profil("leer"));
    // The literal is split because the b and e after \xDC are hex digits too and would be drawn
    // into the escape.
    anlegen(dir.filePath(zusammen + U("bersicht.LST")), profil("\xDC" "bersicht"));  // CP1252
    anlegen(dir.filePath(zerlegt + U("bertrag.lst")), profil("Vortr\xE4ge"));

    struct Fall {
        QString praefix;
        QStringList endungen;
        QStringList erwartet;  // name | description
    };
    // Extensions match with or without the dot and in either case, and "Konto1.LST.bak" is left
    // out because of its real ending. "Übersicht" comes before "Übertrag" although a comparison of
    // raw code points would put the decomposed U first.
    const std::vector<Fall> faelle = {
        {U("Konto"), {U("LST")}, {U("Konto1.LST | Konten"), U("konto12.lst | Kontenblätter")}},
        {U("KONTO"), {U(".lst"), U("crd")}, {U("Konto1.LST | Konten"), U("konto12.lst | Kontenblätter"), U("Konto3.CRD | Karte")}},
        {zerlegt, {U("LST")}, {zusammen + U("bersicht.LST | Übersicht"), zerlegt + U("bertrag.lst | Vorträge")}},
        {U("ü"), {U("LST")}, {zusammen + U("bersicht.LST | Übersicht"), zerlegt + U("bertrag.lst | Vorträge")}},
        {U(""), {U("LBL")}, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.praefix.toStdString());
        QStringList ist;
        for (const Projekteintrag& e : ProjekteAuflisten(dir.path(), f.praefix, f.endungen)) {
            ist << e.name + U(" | ") + e.beschreibung;
            EXPECT_EQ(e.datei, dir.filePath(e.name));
        }
        EXPECT_EQ(ist, f.erwartet);
    }
}

// The sketch, the print settings and the previous version keep the case of
// the project's own extension, so they are found beside it.
TEST(Projektdateien, BegleitdateienNachDerEndung) {
    const struct {
        const char* projekt;
        QStringList begleiter;
    } faelle[] = {
        {"Journal1.CRD", {U("Journal1.CRV"), U("Journal1.CRP"), U("Journal1.~CRD")}},
        {"/p/journal1.lst", {U("/p/journal1.lsv"), U("/p/journal1.lsp"), U("/p/journal1.~lst")}},
        {"Etikett.LBL", {U("Etikett.LBV"), U("Etikett.LBP"), U("Etikett.~LBL")}},
        {"Konto1.LBLX", {}},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(Begleitdateien(U(f.projekt)), f.begleiter) << f.projekt;
        // The empty list has no elements to index, so that row is checked only by the comparison
        // above.
        if (!f.begleiter.isEmpty()) {
            EXPECT_EQ(Skizzendatei(U(f.projekt)), f.begleiter[0]);
            EXPECT_EQ(Vorgaengerdatei(U(f.projekt)), f.begleiter[2]);
        }
    }
}
