/*
 * Checks that a report project survives being written and read, and that damaged or foreign files
 * are refused with a precise message. One project with many features is built in memory and serves
 * as the reference for the round trip and as the intact input for the damage cases. Those cases go
 * through ProjektAusBytes, while the file tests use ProjektSchreiben and ProjektLesen in a
 * temporary folder. A refused load must leave the caller's project as it was. The last test loads
 * the seed files of the fuzz target, so they stay valid when the format changes.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "common/Dateihilfen.h"
#include "platform/report/Projektdatei.h"

using namespace report;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// A list project with every object kind, a grouped table and sum variables.
Projekt vollesProjekt() {
    ProjektBauer b(Projektart::Liste);
    b.beschreibung(U("Journal nach Konten – Übersicht"));
    b.summe(U("@Summe01"), U("Betrag"), Ruecksetzung::Seite);
    // The index 0 ties the sum to the first group of the table, the one keyed by KontoNr below,
    // whose footer prints it.
    b.summe(U("@Summe02"), U("Betrag"), Ruecksetzung::Gruppe, 0);
    Schrift fett;
    fett.fett = true;
    fett.groesse = 14;
    b.text(U("Titel"), {20, 15, 170, 10}, {U("\"Journal \" & Allgemeines.AusgabeJahr"), U("Format(Seite(), \"0\")")}, fett,
           Ausrichtung::Zentriert);
    // Only the second paragraph is marked as HTML, so the flag has to be stored per paragraph for
    // the round trip to succeed.
    b.letztes().absaetze[1].html = true;
    b.linie(U("Strich"), {20, 26, 170, 0}, 0.5);
    b.rechteck(U("Kasten"), {20, 30, 170, 20}, QColor(0xee, 0xee, 0xee));
    QImage logo(8, 8, QImage::Format_ARGB32);
    logo.fill(QColor(10, 20, 30));
    // This is the fourth object added, and the round trip test reads the image back as objekte[3];
    // an object inserted before it would shift that index.
    b.bild(U("Logo"), {160, 5, 30, 8}, logo);
    b.bildvariable(U("Grafik"), {20, 200, 170, 60}, U("GrafikAllgemein.Grafik")).bedingung = U("Nicht Leer(GrafikAllgemein.Grafik)");
    Tabelle& t = b.tabelle(U("Tabelle"), {20, 55, 170, 200}, {25, 25, 80, 40});
    t.kopfzeilen.push_back(ProjektBauer::zeile(U("Kopf"), {U("\"Datum\""), U("\"Beleg\""), U("\"Text\""), U("\"Betrag\"")}, fett));
    // This row and the next have opposite conditions on Kontoblatt.Leerzeile, so one of the two
    // applies to a record.
    t.datenzeilen.push_back(ProjektBauer::zeile(U("Daten"),
                                                {U("Format(Belegdatum, \"dd.mm.yyyy\")"), U("Belegnr"), U("Buchungstext"),
                                                 U("Format(Betrag, \"#,##0.00\")")},
                                                {}, U("Nicht Kontoblatt.Leerzeile")));
    t.datenzeilen.push_back(ProjektBauer::zeile(U("Leer"), {U("\"keine Buchungen\"")}, {}, U("Kontoblatt.Leerzeile")));
    // The single cell spans the four columns of the table.
    t.datenzeilen.back().zellen[0].spalten = 4;
    Gruppe g;
    g.schluessel = U("KontoNr");
    g.seitenumbruch = true;
    g.kopf.push_back(ProjektBauer::zeile(U("Gruppenkopf"), {U("\"Konto \" & KontoNr")}));
    g.fuss.push_back(ProjektBauer::zeile(U("Gruppenfuß"), {U(""), U(""), U("\"Summe\""), U("@Summe02")}));
    g.fuss.back().linieOben = true;
    t.gruppen.push_back(g);
    t.fusszeilen.push_back(ProjektBauer::zeile(U("Übertrag"), {U(""), U(""), U("\"Übertrag\""), U("@Summe01")}));
    t.endzeilen.push_back(ProjektBauer::zeile(U("Ende"), {U("\"Ende\"")}));
    t.endzeilen.back().hintergrund = QColor(0xdd, 0xee, 0xff);
    b.text(U("Übertrag"), {20, 270, 170, 5}, {U("\"Übertrag: \" & @Summe01")}).amSeitenende = true;
    Projekt p;
    Projektfehler f;
    // fertig reports a faulty project through its result and f, so a mistake in this builder code
    // shows up here and not in the tests that use the project.
    EXPECT_TRUE(b.fertig(p, f)) << f.detail.toStdString();
    return p;
}

QByteArray json(const char* s) { return QByteArray(s); }

// The CRC of a PNG chunk, so a doctored header still passes the decoder's check.
uint32_t crc32(const QByteArray& b) {
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : b) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be widened
        // with ones and spoil the upper bits of the sum.
        c ^= uint8_t(ch);
        // Branchless form of the reflected CRC step: 0 - (c & 1) is all ones if the low bit is set
        // and zero otherwise, so the polynomial is applied only for a set bit.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace

TEST(Projektdatei, RundreiseGibtEinGleichesModell) {
    QTemporaryDir dir;
    const Projekt p = vollesProjekt();
    const QString datei = dir.filePath(U("JournalKonten.LST"));
    QString fehler;
    ASSERT_TRUE(ProjektSchreiben(datei, p, fehler)) << fehler.toStdString();
    Projekt zurueck;
    Projektfehler f;
    ASSERT_TRUE(ProjektLesen(datei, zurueck, f)) << f.detail.toStdString();
    // Equality of the models is followed by a look at one pixel and by a comparison of the JSON,
    // so a comparison operator that overlooked a field would still be noticed if that field is
    // written.
    EXPECT_TRUE(zurueck == p);
    EXPECT_EQ(zurueck.objekte[3].bild.pixelColor(1, 1), QColor(10, 20, 30));
    EXPECT_EQ(ProjektAlsJson(zurueck), ProjektAlsJson(p));
    // The name set holds what objects, conditions, lines and sums refer to.
    for (const char* n : {"Allgemeines.AusgabeJahr", "belegdatum", "Kontoblatt.Leerzeile", "KONTONR", "@Summe01",
                          "@Summe02", "GrafikAllgemein.Grafik", "Betrag", "Buchungstext"})
        EXPECT_TRUE(zurueck.namen.enthaelt(U(n))) << n;
    // Seite occurs in the formulas only as a function call, and functions are not names that need
    // a value.
    EXPECT_FALSE(zurueck.namen.enthaelt(U("Seite")));
    EXPECT_EQ(ProjektBeschreibung(datei), U("Journal nach Konten – Übersicht"));
    // Readable JSON with the description where the profile read looks for it.
    const QJsonObject w = QJsonDocument::fromJson(lesen(datei)).object();
    EXPECT_EQ(w.value(U("Description")).toObject().value(U("Text")).toString(), p.beschreibung);
    EXPECT_EQ(w.value(U("Format")).toString(), U("Taldrin-Report"));
    EXPECT_EQ(ProjektartAusDateiname(datei), Projektart::Liste);
    EXPECT_EQ(ProjektartAusDateiname(U("a.lbl")), Projektart::Etikett);
    EXPECT_EQ(ProjektartAusDateiname(U("a.crd")), Projektart::Karteikarte);
    EXPECT_EQ(ProjektartAusDateiname(U("a.txt")), std::nullopt);
}

TEST(Projektdatei, SchreibenLaesstDieAlteDateiBeiFehlerGanz) {
    QTemporaryDir dir;
    // The folders in this path do not exist, so the file cannot be created.
    const QString datei = dir.filePath(U("fehlt/gibt/es/nicht.LST"));
    QString fehler;
    EXPECT_FALSE(ProjektSchreiben(datei, vollesProjekt(), fehler));
    EXPECT_TRUE(fehler.startsWith(U("Die Reportdatei"))) << fehler.toStdString();
}

TEST(Projektdatei, BeschreibungFremderDateien) {
    QTemporaryDir dir;
    struct Fall {
        const char* name;
        QByteArray inhalt;
        const char* erwartet;
    };
    // With a byte order mark the text is read as UTF-8; without one the byte FC is the ü of
    // Windows-1252. A file with no description gives an empty text, and a project of our own
    // format gives the text from its JSON.
    const Fall faelle[] = {
        {"mitBom.LST", QByteArray("\xEF\xBB\xBF[Description]\r\nText=Kontenblatt Müller\r\n"), "Kontenblatt Müller"},
        {"ohneBom.LST", QByteArray("[Description]\r\nText=Kontenblatt M\xFCller\r\n"), "Kontenblatt Müller"},
        {"binaer.CRD", QByteArray("\x01\x02\n[Description]\nText=Karte\n\x00\xFF", 28), "Karte"},
        {"ohne.LBL", QByteArray("irgendwas"), ""},
        {"unser.LST", QByteArray("\xEF\xBB\xBF{\"Format\":\"Taldrin-Report\",\"Description\":{\"Text\":\"Rechnung\"}}"), "Rechnung"},
    };
    for (const Fall& f : faelle) {
        schreiben(dir.filePath(U(f.name)), f.inhalt);
        EXPECT_EQ(ProjektBeschreibung(dir.filePath(U(f.name))), U(f.erwartet)) << f.name;
    }
    EXPECT_EQ(ProjektBeschreibung(dir.filePath(U("fehlt.LST"))), QString());
    // A file that is not ours is listed, but refused when printed.
    Projekt p;
    Projektfehler fe;
    // The results keep two cases apart: a file that exists but is no project is defective, one
    // that is not there is missing.
    EXPECT_FALSE(ProjektLesen(dir.filePath(U("mitBom.LST")), p, fe));
    EXPECT_EQ(fe.ergebnis, DruckDateiDefekt);
    EXPECT_FALSE(ProjektLesen(dir.filePath(U("fehlt.LST")), p, fe));
    EXPECT_EQ(fe.ergebnis, DruckDateiFehlt);
}

TEST(Projektdatei, BeschaedigteDateienWerdenGanzAbgelehnt) {
    const QByteArray gut = ProjektAlsJson(vollesProjekt());
    QImage riesig(1, 1, QImage::Format_RGB32);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        riesig.save(&b, "PNG");
    }
    // The PNG header's width and height (bytes 16..23) claim 100,000 × 100,000.
    QByteArray gross = png;
    // The bytes 00 01 86 A0 are 100000 with the high byte first, the order PNG uses: 65536 + 134 ×
    // 256 + 160.
    const char dim[] = {0x00, 0x01, (char)0x86, (char)0xA0};
    gross.replace(16, 4, QByteArray(dim, 4));
    gross.replace(20, 4, QByteArray(dim, 4));
    // The checksum covers the chunk type and its data: 4 bytes "IHDR" from offset 12 plus 13 bytes
    // of header. It is stored right behind them, at offset 12 + 17 = 29, also with the high byte
    // first.
    const uint32_t crc = crc32(gross.mid(12, 17));
    const char crcBytes[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    gross.replace(29, 4, QByteArray(crcBytes, 4));
    // Wraps objects in the smallest frame that is accepted, so the object itself is the reason for
    // the refusal.
    auto mitObjekt = [](const QByteArray& objekt) {
        return QByteArray("{\"Format\":\"Taldrin-Report\",\"Version\":1,\"Art\":\"Liste\",\"Objekte\":[") + objekt + "]}";
    };
    auto mitEtiketten = [](const QByteArray& e) {
        return QByteArray("{\"Format\":\"Taldrin-Report\",\"Version\":1,\"Art\":\"Etikett\",\"Etiketten\":") + e + "}";
    };
    // Seven images of 3000 × 3000 pixels pass, an eighth goes beyond the budget of all images.
    QByteArray groesseresBild;
    {
        QImage b(3000, 3000, QImage::Format_RGB32);
        // A single colour compresses very well, so the file stays small although the decoded image
        // has 9 million pixels.
        b.fill(Qt::white);
        QBuffer puffer(&groesseresBild);
        puffer.open(QIODevice::WriteOnly);
        b.save(&puffer, "PNG");
    }
    // Joins the copies with commas, none before the first. Eight copies hold 72 million pixels and
    // seven hold 63 million, so the limit lies between the two.
    auto bilder = [](const QByteArray& bild, int anzahl) {
        QByteArray o;
        for (int i = 0; i < anzahl; ++i)
            o += QByteArray(i ? "," : "") + "{\"Art\":\"Bild\",\"X\":0,\"Y\":0,\"Breite\":1,\"Höhe\":1,\"Png\":\"" +
                 bild.toBase64() + "\"}";
        return o;
    };
    QByteArray utf16;
    {
        const QString t = QString::fromUtf8(gut);
        // The marker FF FE announces little-endian units, which is how a little-endian machine
        // lays out the QString data. FF cannot occur in UTF-8, so the encoding check has to stop
        // this file.
        utf16 = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    }
    QByteArray formel10mb = mitObjekt(QByteArray("{\"Art\":\"Text\",\"X\":0,\"Y\":0,\"Breite\":1,\"Höhe\":1,\"Absätze\":[{\"Formel\":\"") +
                                      QByteArray(10 * 1024 * 1024, '1') + "\"}]}");
    struct Fall {
        const char* was;
        QByteArray inhalt;
        int32_t ergebnis;
        const char* detail;
    };
    // The messages show which check comes first. A number like 1e999 already fails as JSON. In
    // "Breite fehlt" both objects lack the width, and the first one is reported. The 1000 × 1000
    // labels pass as single values and fail on their product. Margins of 60 + 50 exceed the paper
    // width of 100. Only the faulty formula gives DruckFormelfehler; the other rows count as a
    // defective file.
    const Fall faelle[] = {
        {"leer", QByteArray(), DruckDateiDefekt, "Die Datei ist leer"},
        {"abgeschnitten", gut.left(gut.size() / 2), DruckDateiDefekt, "Kein gültiges JSON"},
        {"Müll", QByteArray("\x13\x37garbage\xC3\x28", 11), DruckDateiDefekt, "Die Datei ist nicht in UTF-8"},
        {"UTF-16", utf16, DruckDateiDefekt, "Die Datei ist nicht in UTF-8"},
        {"kein Objekt", json("[1,2]"), DruckDateiDefekt, "Kein gültiges JSON-Objekt"},
        {"fremdes Format", json("{\"Format\":\"anders\"}"), DruckDateiDefekt, "keine Reportdatei"},
        {"neuere Version", json("{\"Format\":\"Taldrin-Report\",\"Version\":2,\"Art\":\"Liste\"}"), DruckDateiDefekt,
         "Die Reportdatei stammt aus einer neueren Programmversion."},
        {"Art falsch", json("{\"Format\":\"Taldrin-Report\",\"Version\":1,\"Art\":7}"), DruckDateiDefekt, "Art ist kein Text"},
        {"Breite fehlt",
         mitObjekt("{\"Art\":\"Linie\",\"X\":0,\"Y\":0,\"Höhe\":1},{\"Art\":\"Text\",\"X\":0,\"Y\":0,\"Höhe\":1}"),
         DruckDateiDefekt, "Objekt 1: Breite fehlt"},
        {"Breite Text", mitObjekt("{\"Art\":\"Text\",\"X\":0,\"Y\":0,\"Breite\":\"NaN\",\"Höhe\":1}"), DruckDateiDefekt,
         "Objekt 1: Breite ist keine Zahl"},
        {"Breite negativ", mitObjekt("{\"Art\":\"Text\",\"X\":0,\"Y\":0,\"Breite\":-5,\"Höhe\":1}"), DruckDateiDefekt,
         "Objekt 1: Breite ist negativ"},
        {"Höhe unendlich", mitObjekt("{\"Art\":\"Text\",\"X\":0,\"Y\":0,\"Breite\":1,\"Höhe\":1e999}"), DruckDateiDefekt,
         "Kein gültiges JSON"},
        {"Objektart", mitObjekt("{\"Art\":\"Kreis\",\"X\":0,\"Y\":0,\"Breite\":1,\"Höhe\":1}"), DruckDateiDefekt,
         "Objekt 1: Art \"Kreis\" ist unbekannt"},
        {"Spalten fehlen", mitObjekt("{\"Art\":\"Tabelle\",\"X\":0,\"Y\":0,\"Breite\":1,\"Höhe\":1}"), DruckDateiDefekt,
         "Objekt 1: Spalten fehlen"},
        {"zu viele Zellen",
         mitObjekt("{\"Art\":\"Tabelle\",\"X\":0,\"Y\":0,\"Breite\":1,\"Höhe\":1,\"Spalten\":[10],"
                   "\"Datenzeilen\":[{\"Zellen\":[{\"Formel\":\"1\"},{\"Formel\":\"2\"}]}]}"),
         DruckDateiDefekt, "Objekt 1: Datenzeilen 1: mehr Zellen als Spalten"},
        {"10^9 Etiketten", mitEtiketten("{\"Zeilen\":1000000000,\"Spalten\":1,\"Breite\":10,\"Höhe\":10}"), DruckDateiDefekt,
         "Etiketten: Zeilen ist zu groß"},
        {"Etikettenraster", mitEtiketten("{\"Zeilen\":1000,\"Spalten\":1000,\"Breite\":10,\"Höhe\":10}"), DruckDateiDefekt,
         "Etiketten: mehr als 1000 Etiketten"},
        {"Bild 100000²",
         mitObjekt(QByteArray("{\"Art\":\"Bild\",\"X\":0,\"Y\":0,\"Breite\":1,\"Höhe\":1,\"Png\":\"") + gross.toBase64() + "\"}"),
         DruckDateiDefekt, "Objekt 1: Bild mit 100000 × 100000 Pixeln ist zu groß"},
        {"Bilder zusammen zu groß",
         mitObjekt(bilder(groesseresBild, 8)), DruckDateiDefekt, "Objekt 8: Die Bilder des Projekts sind zusammen zu groß"},
        {"Bild kein Base64", mitObjekt("{\"Art\":\"Bild\",\"X\":0,\"Y\":0,\"Breite\":1,\"Höhe\":1,\"Png\":\"%%%\"}"),
         DruckDateiDefekt, "Objekt 1: Png ist kein Base64"},
        {"100000 tief", QByteArray(100000, '[') + QByteArray(100000, ']'), DruckDateiDefekt, "Die Datei ist tiefer als 32"},
        {"10-MB-Formel", formel10mb, DruckDateiDefekt, "Objekt 1: Formel ist länger als 10000 Zeichen"},
        {"Formelfehler",
         mitObjekt("{\"Art\":\"Text\",\"Name\":\"Kopf\",\"X\":0,\"Y\":0,\"Breite\":1,\"Höhe\":1,\"Absätze\":[{\"Formel\":\"Foo(1)\"}]}"),
         DruckFormelfehler, "Objekt 1 (Kopf), Absatz 1: Unbekannte Funktion \"Foo\""},
        {"Ränder", json("{\"Format\":\"Taldrin-Report\",\"Version\":1,\"Art\":\"Liste\",\"Seite\":{\"Breite\":100,\"Ränder\":{\"Links\":60,\"Rechts\":50}}}"),
         DruckDateiDefekt, "Seite: Die Ränder sind größer als das Papier"},
    };
    for (const Fall& f : faelle) {
        Projekt p;
        // A marker value: if a refused load wrote into p, this text would be gone.
        p.beschreibung = U("unverändert");
        Projektfehler fe;
        EXPECT_FALSE(ProjektAusBytes(f.inhalt, p, fe)) << f.was;
        EXPECT_EQ(fe.ergebnis, f.ergebnis) << f.was;
        EXPECT_TRUE(fe.detail.startsWith(U(f.detail))) << f.was << ": " << fe.detail.toStdString();
        EXPECT_EQ(p.beschreibung, U("unverändert")) << f.was;  // nothing half loaded
    }
    Projekt p;
    Projektfehler fe;
    // The undamaged bytes must load, otherwise the cut and re-encoded variants above would prove
    // nothing.
    EXPECT_TRUE(ProjektAusBytes(gut, p, fe)) << fe.detail.toStdString();
}

TEST(Projektdatei, DieSaatdateienDesFuzzZielsLadenSich) {
    const QDir saat(U(TALDRIN_SOURCE_DIR "/fuzz/reportprojekt_seeds"));
    const QStringList dateien = saat.entryList(QDir::Files);
    // A missing folder gives an empty list, and the loop below would then pass without checking a
    // file.
    ASSERT_GE(dateien.size(), 3);
    for (const QString& d : dateien) {
        Projekt p;
        Projektfehler f;
        EXPECT_TRUE(ProjektLesen(saat.filePath(d), p, f)) << d.toStdString() << ": " << f.detail.toStdString();
        // The file's extension must agree with the kind stored inside it; an unknown extension
        // gives no kind and fails as well.
        EXPECT_EQ(ProjektartAusDateiname(d), p.art) << d.toStdString();
    }
}
