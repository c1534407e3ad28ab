/*
 * Checks what packing writes: replacing entries in an existing archive, entry names and times,
 * sources that fail, and storing without compression. Most tests compare the raw bytes of entries
 * before and after a run, which shows whether they were copied or compressed again. Read and open
 * errors are brought about through callbacks in Naht, so no real disk fault is needed. unzip and
 * libzip serve as independent readers of the result.
 */
#include "ZipTesthilfen.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace ziparchiv;

namespace {

class ZipPacken : public ZipFixture {};

TEST_F(ZipPacken, NeuesUndVorhandenesArchivEintragGleichenNamensWirdOhneRuecksichtAufGrossschreibungErsetzt) {
    schreiben(pfad("a.txt"), inhalt(40000, 1));
    schreiben(pfad("b.mdb"), inhalt(70000, 2));
    schreiben(pfad("c.ini"), inhalt(500, 3));
    const QString archiv = pfad("Sicherung.ZIP");
    ASSERT_EQ(packen(archiv, {"a.txt", "b.mdb", "c.ini"}), 0);
    EXPECT_EQ(unzipTest(archiv).code, 0) << unzipTest(archiv).text.toStdString();
    // The raw entries are kept in packing order, so index 0 is a.txt and index 2 is c.ini in the
    // comparisons further down.
    const auto vorher = rohEintraege(archiv);
    ASSERT_EQ(vorher.size(), 3);

    QDir(dir.path()).mkdir("neu");
    schreiben(pfad("neu/B.MDB"), inhalt(90000, 4));
    ziparchiv::ZipSteuerung s;
    s.Archiv = archiv;
    s.Quellordner = pfad("neu");
    s.Namen = {"B.MDB"};
    ASSERT_EQ(s.Packen(), 0);
    // The list holds full source paths of this run only, not the entries that were already in the
    // archive.
    EXPECT_EQ(s.GespeicherteDateien(), QStringList{pfad("neu/B.MDB")});
    EXPECT_EQ(unzipTest(archiv).code, 0);
    EXPECT_EQ(s.Pruefen(archiv), 0);  // local headers and directory agree

    const auto nachher = rohEintraege(archiv);
    ASSERT_EQ(nachher.size(), 3);
    // Sorting by name makes the comparison independent of where the replaced entry ends up.
    // Capitals sort first, hence "B.MDB" before "a.txt".
    QMap<QString, QByteArray> roh;
    for (const auto& e : nachher) roh.insert(e.first, e.second);
    EXPECT_EQ(roh.keys(), (QStringList{"B.MDB", "a.txt", "c.ini"}));
    // The untouched entries are copied as they were, byte for byte.
    EXPECT_EQ(roh.value("a.txt"), vorher[0].second);
    EXPECT_EQ(roh.value("c.ini"), vorher[2].second);

    QDir(dir.path()).mkdir("aus");
    s.Modus = ZipModus::Entpacken;
    s.Zielordner = pfad("aus");
    // The request in small letters finds the entry "B.MDB", and the extracted file takes the
    // spelling stored in the archive.
    s.Namen = {"b.mdb"};
    ASSERT_EQ(s.Entpacken(), 0);
    EXPECT_EQ(lesen(pfad("aus/B.MDB")), inhalt(90000, 4));
}

TEST_F(ZipPacken, EintragnameUndZeitJeDateiKommenBeiUnzipUndFileInfoAn) {
    schreiben(pfad("TLDN001.MDB"), inhalt(3000));
    schreiben(pfad("notiz.txt"), "kurz");
    // The 34 seconds are even on purpose, since zip's DOS time only counts in steps of two; unzip
    // shows them in full, while the FileInfo event ends at the minute.
    const QDateTime zeit(QDate(2024, 3, 15), QTime(10, 12, 34));
    const QString umlaute = QStringLiteral("Übersicht_März_Öl.txt");
    const QString archiv = pfad("s.zip");
    // The first name gives a source file, a different entry name and an explicit time; the second
    // gives only the first two.
    ASSERT_EQ(packen(archiv, {ZipName("TLDN001.MDB", "TLDN001_(Kopie_1).MDB", zeit), ZipName("notiz.txt", umlaute)}), 0);

    const Ausgabe info = ausfuehren("unzip", {"-Z", "-T", archiv});
    ASSERT_EQ(info.code, 0) << info.text.toStdString();
    EXPECT_TRUE(info.text.contains(QRegularExpression("20240315\\.101234 TLDN001_\\(Kopie_1\\)\\.MDB"))) << info.text.toStdString();
    EXPECT_TRUE(info.text.contains(umlaute)) << info.text.toStdString();

    Protokoll p;
    ziparchiv::ZipSteuerung s;
    p.anhaengen(s);
    s.Modus = ZipModus::Auflisten;
    s.Archiv = archiv;
    ASSERT_EQ(s.Entpacken(), 0);
    const QStringList infos = p.mit("FileInfo");
    ASSERT_EQ(infos.size(), 2);
    EXPECT_TRUE(infos[0].startsWith("FileInfo TLDN001_(Kopie_1).MDB 3000 ")) << infos[0].toStdString();
    EXPECT_TRUE(infos[0].endsWith(" 15.3.2024 10:12")) << infos[0].toStdString();
    EXPECT_TRUE(infos[1].startsWith("FileInfo " + umlaute + " 4 ")) << infos[1].toStdString();

    // The name with umlauts carries the UTF-8 flag and comes back unchanged.
    QDir(dir.path()).mkdir("aus");
    s.Modus = ZipModus::Entpacken;
    s.Zielordner = pfad("aus");
    // Asking in capitals shows that case is ignored for umlauts as well, not just for ASCII
    // letters.
    s.Namen = {ZipName(umlaute.toUpper())};
    ASSERT_EQ(s.Entpacken(), 0);
    EXPECT_EQ(dateienIn(pfad("aus")), QStringList{umlaute});
}

TEST_F(ZipPacken, QuelleDieNichtGeoeffnetWerdenKannFehltDieAnderenWerdenGeschrieben) {
    schreiben(pfad("a.txt"), "eins");
    schreiben(pfad("gesperrt.mdb"), "zwei");
    schreiben(pfad("c.txt"), "drei");
    Protokoll p;
    ziparchiv::ZipSteuerung s;
    p.anhaengen(s);
    s.Archiv = pfad("x.zip");
    s.Quellordner = dir.path();
    s.Namen = {"a.txt", "gesperrt.mdb", "fehlt.txt", "c.txt"};
    // The callback returns an errno value to make opening fail, or 0 to let it proceed. fehlt.txt
    // needs no such help, as it was never written.
    s.Naht.quelleOeffnen = [](const QString& d) { return d.endsWith("gesperrt.mdb") ? EACCES : 0; };
    // Two different errors are reported, but the run returns the code of the first one. Neither
    // keeps c.txt, which comes after them, from being stored.
    EXPECT_EQ(s.Packen(), ZipPackQuelleNichtLesbar);
    EXPECT_EQ(p.fehler, (QList<int>{ZipPackQuelleNichtLesbar, ZipQuelleNichtVorhanden}));
    EXPECT_EQ(s.GespeicherteDateien(), (QStringList{pfad("a.txt"), pfad("c.txt")}));
    EXPECT_EQ(unzipTest(pfad("x.zip")).code, 0);
    const auto roh = rohEintraege(pfad("x.zip"));
    ASSERT_EQ(roh.size(), 2);
    EXPECT_EQ(roh[0].first, "a.txt");
    EXPECT_EQ(roh[1].first, "c.txt");
}

TEST_F(ZipPacken, LesefehlerMittenInEinerQuelleNimmtNurDieseHeraus) {
    schreiben(pfad("a.txt"), inhalt(5000, 1));
    schreiben(pfad("b.txt"), inhalt(3 << 20, 2));
    schreiben(pfad("c.txt"), inhalt(5000, 3));
    ASSERT_EQ(packen(pfad("x.zip"), {"b.txt"}), 0);  // an older b.txt stays
    const auto alt = rohEintraege(pfad("x.zip"));

    Protokoll p;
    ziparchiv::ZipSteuerung s;
    p.anhaengen(s);
    s.Archiv = pfad("x.zip");
    s.Quellordner = dir.path();
    s.Namen = {"a.txt", "b.txt", "c.txt"};
    // Reading fails only beyond 1048576 bytes of the 3 MiB file, when part of the entry has
    // already been read. The half-read entry must not reach the archive.
    s.Naht.quelleLesen = [](const QString& d, int64_t pos) { return d.endsWith("b.txt") && pos > (1 << 20) ? EIO : 0; };
    EXPECT_EQ(s.Packen(), ZipPackLesefehler);
    EXPECT_EQ(p.fehler, QList<int>{ZipPackLesefehler});
    EXPECT_EQ(s.GespeicherteDateien(), (QStringList{pfad("a.txt"), pfad("c.txt")}));
    EXPECT_EQ(unzipTest(pfad("x.zip")).code, 0);
    QMap<QString, QByteArray> roh;
    for (const auto& e : rohEintraege(pfad("x.zip"))) roh.insert(e.first, e.second);
    EXPECT_EQ(roh.keys(), (QStringList{"a.txt", "b.txt", "c.txt"}));
    // Since the new version failed, the earlier entry of the same name has to remain with exactly
    // its old bytes, while a.txt and c.txt are added around it.
    EXPECT_EQ(roh.value("b.txt"), alt[0].second);
}

TEST_F(ZipPacken, StufeNullSpeichertOhneVerdichtung) {
    schreiben(pfad("a.txt"), inhalt(20000));
    ziparchiv::ZipSteuerung s;
    s.Archiv = pfad("x.zip");
    s.Quellordner = dir.path();
    s.Namen = {"a.txt"};
    s.Kompressionsstufe = 0;
    ASSERT_EQ(s.Packen(), 0);
    int e = 0;
    zip_t* za = zip_open(QFile::encodeName(pfad("x.zip")).constData(), ZIP_RDONLY, &e);
    ASSERT_NE(za, nullptr);
    zip_stat_t st;
    // Index 0 is the only entry. Stored without compression, its compressed size must be exactly
    // the 20000 bytes of the source.
    zip_stat_index(za, 0, 0, &st);
    EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
    EXPECT_EQ(st.comp_size, 20000u);
    zip_discard(za);
    EXPECT_EQ(unzipTest(pfad("x.zip")).code, 0);
}

}  // namespace
