/*
 * Checks how the control reads, extracts, tests and repairs archives, including ones it would not
 * produce itself. Helpers build raw material: rohesArchiv writes entries through libzip,
 * eintragMitBeschreiber assembles a local entry byte by byte, and gekippt damages one byte of an
 * entry. The fixture shares one control and one log among all steps of a test, so settings and
 * recorded errors carry over from call to call. Results are compared with the files on disk and
 * with what unzip says.
 */
#include "ZipTesthilfen.h"

#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <zlib.h>

using namespace ziparchiv;

namespace {

// Packs a date as zip stores it: years since 1980 in the top seven bits, then four bits for the
// month and five for the day. 31.12.2023 gives 43 << 9 | 12 << 5 | 31 = 22431. Years before 1980
// cannot be expressed.
uint16_t dosDatum(int j, int m, int t) { return static_cast<uint16_t>(((j - 1980) << 9) | (m << 5) | t); }
// Seconds are stored in steps of two, so odd ones are rounded down. 7:05:30 becomes 7 << 11 | 5 <<
// 5 | 15 = 14511.
uint16_t dosZeit(int h, int mi, int s) { return static_cast<uint16_t>((h << 11) | (mi << 5) | (s / 2)); }

struct RohEintrag {
    QByteArray name;  // as stored
    QByteArray daten;
    zip_flags_t kodierung = ZIP_FL_ENC_UTF_8;
    // Storing makes the compressed size equal to the plain one, which gives listings with
    // predictable numbers.
    bool gespeichert = false;  // stored instead of deflated
    uint16_t datum = dosDatum(2020, 1, 1);
    uint16_t zeit = 0;
};

// An archive written by libzip directly, for names and methods the control would not write.
void rohesArchiv(const QString& pfad, const QList<RohEintrag>& eintraege) {
    int e = 0;
    zip_t* za = zip_open(QFile::encodeName(pfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
    ASSERT_NE(za, nullptr);
    for (const RohEintrag& r : eintraege) {
        // The final 0 leaves ownership of the bytes with the caller: libzip only refers to them
        // and reads them in zip_close. The list of entries must therefore stay alive and unchanged
        // until then.
        zip_source_t* s = zip_source_buffer(za, r.daten.constData(), static_cast<zip_uint64_t>(r.daten.size()), 0);
        const zip_int64_t i = zip_file_add(za, r.name.constData(), s, r.kodierung);
        ASSERT_GE(i, 0) << r.name.constData();
        zip_set_file_compression(za, static_cast<zip_uint64_t>(i), r.gespeichert ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        zip_file_set_dostime(za, static_cast<zip_uint64_t>(i), r.zeit, r.datum, 0);
    }
    // Nothing is written before this call, so errors in the data or on disk surface here rather
    // than while adding.
    ASSERT_EQ(zip_close(za), 0);
}

// Offset of the data of the named entry in the archive file.
int64_t datenAnfang(const QByteArray& archiv, const QByteArray& name) {
    // Walks from one local header signature to the next. The fixed header is 30 bytes, with the
    // lengths of name and extra field at 26 and 28, low byte first. With a header at 0, the name
    // "a.mdb" and no extra field, the data begins at 35. A chance signature inside compressed data
    // is passed over unless the name matches as well; -1 means no entry was found.
    for (qsizetype p = archiv.indexOf(QByteArray("PK\x03\x04", 4)); p >= 0; p = archiv.indexOf(QByteArray("PK\x03\x04", 4), p + 4)) {
        const auto* k = reinterpret_cast<const unsigned char*>(archiv.constData() + p);
        const int nl = k[26] | (k[27] << 8);
        const int xl = k[28] | (k[29] << 8);
        if (archiv.mid(p + 30, nl) == name) return p + 30 + nl + xl;
    }
    return -1;
}

// A local entry as a streaming writer leaves it: sizes and checksum only
// in the data descriptor behind the deflated data.
QByteArray eintragMitBeschreiber(const QByteArray& name, const QByteArray& daten, bool mitSignatur) {
    QByteArray gepackt(static_cast<int>(compressBound(static_cast<uLong>(daten.size()))) + 64, '\0');
    z_stream z{};
    // Negative window bits produce a raw deflate stream without zlib header and trailer, which is
    // the form a zip entry contains.
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(daten.constData()));
    z.avail_in = static_cast<uInt>(daten.size());
    z.next_out = reinterpret_cast<Bytef*>(gepackt.data());
    z.avail_out = static_cast<uInt>(gepackt.size());
    // One call is enough because the buffer was sized with compressBound for the whole input. The
    // length has to be taken from total_out before the stream is released.
    deflate(&z, Z_FINISH);
    gepackt.resize(static_cast<int>(z.total_out));
    deflateEnd(&z);
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(daten.constData()), static_cast<uInt>(daten.size())));
    auto le16 = [](QByteArray& b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray& b, uint32_t v) { le16(b, uint16_t(v & 0xFFFF)); le16(b, uint16_t(v >> 16)); };
    QByteArray e("PK\x03\x04", 4);
    // The flag 0x0008 announces that checksum and sizes follow the data; the three zeros after the
    // date are their empty places in the header.
    le16(e, 20); le16(e, 0x0008); le16(e, 8); le16(e, dosZeit(9, 30, 0)); le16(e, dosDatum(2025, 6, 1));
    le32(e, 0); le32(e, 0); le32(e, 0);
    le16(e, static_cast<uint16_t>(name.size())); le16(e, 0);
    e += name;
    e += gepackt;
    // The signature before the descriptor is optional in the zip format, so a reader must cope
    // with both forms. The fields after it are checksum, compressed size and plain size, in that
    // order.
    if (mitSignatur) e += QByteArray("PK\x07\x08", 4);
    le32(e, crc); le32(e, static_cast<uint32_t>(gepackt.size())); le32(e, static_cast<uint32_t>(daten.size()));
    return e;
}

class ZipLesen : public ZipFixture {
protected:
    ZipSteuerung s;
    Protokoll p;
    void SetUp() override { p.anhaengen(s); }
    // An empty list of names extracts every entry. The control keeps mode, archive and target
    // afterwards, which matters when a test goes on using it.
    int entpacken(const QString& archiv, const QList<ZipName>& namen = {}) {
        QDir().mkpath(pfad("aus"));
        s.Modus = ZipModus::Entpacken;
        s.Archiv = archiv;
        s.Zielordner = pfad("aus");
        s.Namen = namen;
        return s.Entpacken();
    }
    // Returns a damaged copy and leaves the file on disk alone; the caller decides where to write
    // it. XOR with 0x55 always changes the byte, and the length stays the same, so headers and
    // directory still fit. The entry must exist and versatz must lie inside its data.
    QByteArray gekippt(const QString& archiv, const QByteArray& eintrag, int versatz = 5) {
        QByteArray b = lesen(archiv);
        const auto d = static_cast<qsizetype>(datenAnfang(b, eintrag) + versatz);
        b[d] = static_cast<char>(b[d] ^ 0x55);
        return b;
    }
};

TEST_F(ZipLesen, FileInfoGibtGroessenPruefsummeUndDosZeitJedesEintrags) {
    rohesArchiv(pfad("f.zip"),
                {{"Hallo.txt", "Hallo Welt\n", ZIP_FL_ENC_UTF_8, true, dosDatum(2023, 12, 31), dosZeit(23, 58, 0)},
                 {"Rechnung.txt", "Rechnung 2023-0815\r\nBetrag 119,00 EUR\r\n", ZIP_FL_ENC_UTF_8, true, dosDatum(1999, 2, 28), dosZeit(7, 5, 30)},
                 {"leer.dat", "", ZIP_FL_ENC_UTF_8, true, dosDatum(2026, 12, 17), dosZeit(0, 0, 0)},
                 // CP437 name: 0x8E is "Ä", 0x84 is "ä".
                 {"\x8Erger_\x84.txt", "Hallo Welt\n", ZIP_FL_ENC_CP437, true, dosDatum(2024, 2, 29), dosZeit(12, 30, 0)}});
    s.Modus = ZipModus::Auflisten;
    s.Archiv = pfad("f.zip");
    ASSERT_EQ(s.Entpacken(), 0);
    // Day, month and hour appear without leading zeros, minutes with two digits, and seconds are
    // dropped: 7:05:30 on 28 February is shown as "28.2.1999 7:05". Equal contents give equal
    // checksums, as the first and last lines show, and the empty entry has 00000000.
    EXPECT_EQ(p.mit("FileInfo"), (QStringList{
                                     "FileInfo Hallo.txt 11 11 12e8ab34 31.12.2023 23:58",
                                     "FileInfo Rechnung.txt 39 39 537b5999 28.2.1999 7:05",
                                     "FileInfo leer.dat 0 0 00000000 17.12.2026 0:00",
                                     QStringLiteral("FileInfo Ärger_ä.txt 11 11 12e8ab34 29.2.2024 12:30"),
                                 }));
    EXPECT_TRUE(p.fehler.isEmpty());
}

TEST_F(ZipLesen, EntpackenVerweigertUnsichereNamenUndSchreibtNurDenSicheren) {
    rohesArchiv(pfad("b.zip"), {{"../x", "boese"}, {"/etc/x", "boese"}, {"a/b", "boese"}, {"C:x", "boese"},
                                {"st\x01rg", "boese", ZIP_FL_ENC_CP437}, {"a\\..\\x", "boese"}, {"gut.txt", "gut"}});
    EXPECT_EQ(entpacken(pfad("b.zip")), ZipNameUnzulaessig);
    // Six of the seven names are refused: parent folder, absolute path, subfolder, drive letter,
    // control character and backslashes. Each one raises its own error event, and extraction still
    // goes on to the last entry.
    EXPECT_EQ(p.fehler, QList<int>(6, ZipNameUnzulaessig));
    EXPECT_EQ(dateienIn(pfad("aus")), QStringList{"gut.txt"});
    EXPECT_TRUE(QDir(pfad("aus")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // This is where "../x" would land, one level above the target folder.
    EXPECT_FALSE(QFile::exists(pfad("x")));
    EXPECT_EQ(dateienIn(dir.path()), QStringList{"b.zip"});
}

TEST_F(ZipLesen, BeschaedigterEintragLaesstDasVorhandeneZielStehenDieAnderenKommen) {
    schreiben(pfad("a.mdb"), inhalt(200000, 1));
    schreiben(pfad("b.mdb"), inhalt(200000, 2));
    ASSERT_EQ(packen(pfad("s.zip"), {"a.mdb", "b.mdb"}), 0);
    // The damaged version goes into a second archive. Its directory is intact, so the fault only
    // comes to light when the data of a.mdb is unpacked.
    schreiben(pfad("k.zip"), gekippt(pfad("s.zip"), "a.mdb", 1000));
    QDir().mkpath(pfad("aus"));
    schreiben(pfad("aus/a.mdb"), "alter Stand");
    EXPECT_EQ(entpacken(pfad("k.zip")), ZipEintragBeschaedigt);
    EXPECT_EQ(p.fehler, QList<int>{ZipEintragBeschaedigt});
    // The old content survives because an entry replaces its target only after it has proved to be
    // whole.
    EXPECT_EQ(lesen(pfad("aus/a.mdb")), QByteArray("alter Stand"));
    EXPECT_EQ(lesen(pfad("aus/b.mdb")), inhalt(200000, 2));
    EXPECT_EQ(dateienIn(pfad("aus")), (QStringList{"a.mdb", "b.mdb"}));
}

TEST_F(ZipLesen, PruefenGibtDenCodeDesZustands) {
    schreiben(pfad("a.mdb"), inhalt(100000, 1));
    schreiben(pfad("b.mdb"), inhalt(100000, 2));
    ASSERT_EQ(packen(pfad("heil.zip"), {"a.mdb", "b.mdb"}), 0);
    const QByteArray heil = lesen(pfad("heil.zip"));
    // Finds the last record of the central directory. Keeping only 20 bytes from there cuts that
    // record short and removes the end record, while the entries themselves remain complete.
    const int64_t verzeichnis = heil.lastIndexOf(QByteArray("PK\x01\x02", 4));
    schreiben(pfad("kaputt.zip"), gekippt(pfad("heil.zip"), "b.mdb", 700));
    schreiben(pfad("abgeschnitten.zip"), heil.left(verzeichnis + 20));
    schreiben(pfad("text.zip"), "Dies ist kein Archiv, nur eine Notiz.\n");
    schreiben(pfad("leer.zip"), "");
    struct Fall { const char* name; int code; };
    // "fehlt.zip" is deliberately never created. An empty file counts as an invalid archive, not
    // as a missing one.
    const Fall faelle[] = {
        {"heil.zip", 0},
        {"kaputt.zip", ZipEintragBeschaedigt},
        {"abgeschnitten.zip", ZipKeinGueltigesArchiv},
        {"fehlt.zip", ZipArchivFehlt},
        {"text.zip", ZipKeinGueltigesArchiv},
        {"leer.zip", ZipKeinGueltigesArchiv},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(s.Pruefen(pfad(f.name)), f.code) << f.name;
        EXPECT_EQ(s.Ergebnis(), f.code) << f.name;
    }
    EXPECT_TRUE(p.fehler.isEmpty());  // test reports its code only
}

TEST_F(ZipLesen, ReparaturNachAbgeschnittenemVerzeichnisHoltJedenVollstaendigenEintrag) {
    QList<ZipName> namen;
    for (int i = 0; i < 4; ++i) {
        schreiben(pfad(QStringLiteral("d%1.mdb").arg(i)), inhalt(60000 + i * 1000, static_cast<uint32_t>(i)));
        namen << ZipName(QStringLiteral("d%1.mdb").arg(i));
    }
    schreiben(pfad("Übersicht.txt"), "ä");
    namen << ZipName(QStringLiteral("Übersicht.txt"));
    ASSERT_EQ(packen(pfad("s.zip"), namen), 0);
    const auto heil = rohEintraege(pfad("s.zip"));
    const QByteArray ganz = lesen(pfad("s.zip"));
    // The cut lies 10 bytes into the last directory record, behind all file data, so every entry
    // can still be recovered from its local header.
    const QByteArray geschnitten = ganz.left(ganz.lastIndexOf(QByteArray("PK\x01\x02", 4)) + 10);
    schreiben(pfad("s.zip"), geschnitten);
    ASSERT_EQ(s.Pruefen(pfad("s.zip")), ZipKeinGueltigesArchiv);

    EXPECT_EQ(s.Reparieren(true, pfad("s.zip")), 0);
    EXPECT_EQ(s.VerloreneEintraege(), 0);
    EXPECT_EQ(unzipTest(pfad("s.zip")).code, 0) << unzipTest(pfad("s.zip")).text.toStdString();
    // The raw entries must equal those from before the cut, in the same order: the repair carries
    // the data over unchanged. The broken archive is kept beside it under the added suffix
    // ".defekt".
    EXPECT_EQ(rohEintraege(pfad("s.zip")), heil);
    EXPECT_EQ(lesen(pfad("s.zip.defekt")), geschnitten);
    EXPECT_EQ(s.Pruefen(pfad("s.zip")), 0);
    EXPECT_EQ(dateienIn(dir.path()).filter("s.zip"), (QStringList{"s.zip", "s.zip.defekt"}));
}

TEST_F(ZipLesen, ReparaturLiestEintraegeMitDatenbeschreiberOhneVerzeichnis) {
    // Two local entries in a row with no directory at all. Their headers give sizes of 0, so the
    // end of each has to be found from the data itself, once with and once without a descriptor
    // signature.
    schreiben(pfad("strom.zip"), eintragMitBeschreiber("eins.txt", inhalt(30000, 1), true) +
                                     eintragMitBeschreiber("zwei.txt", inhalt(20000, 2), false));
    EXPECT_EQ(s.Reparieren(true, pfad("strom.zip")), 0);
    EXPECT_EQ(unzipTest(pfad("strom.zip")).code, 0) << unzipTest(pfad("strom.zip")).text.toStdString();
    EXPECT_EQ(entpacken(pfad("strom.zip")), 0);
    EXPECT_EQ(lesen(pfad("aus/eins.txt")), inhalt(30000, 1));
    EXPECT_EQ(lesen(pfad("aus/zwei.txt")), inhalt(20000, 2));
}

TEST_F(ZipLesen, ReparaturVerliertGenauDenBeschaedigtenEintragUndMeldetEs) {
    // The first letter of the name serves as the seed ('a' is 97), so the three files have
    // different contents and mixed-up entries would be noticed.
    for (const char* n : {"a.mdb", "b.mdb", "c.mdb"}) schreiben(pfad(n), inhalt(80000, static_cast<uint32_t>(n[0])));
    ASSERT_EQ(packen(pfad("s.zip"), {"a.mdb", "b.mdb", "c.mdb"}), 0);
    const auto heil = rohEintraege(pfad("s.zip"));
    schreiben(pfad("s.zip"), gekippt(pfad("s.zip"), "b.mdb", 2000));

    // Losing an entry is reported through the result code although the repair succeeded and the
    // new archive is valid. Callers must not take every nonzero code as a failed repair.
    EXPECT_EQ(s.Reparieren(true, pfad("s.zip")), ZipEintraegeVerloren);
    EXPECT_EQ(s.VerloreneEintraege(), 1);
    EXPECT_EQ(s.BeschreibungEntpacken(ZipEintraegeVerloren), QStringLiteral("Bei der Reparatur ging 1 Eintrag verloren"));
    EXPECT_EQ(unzipTest(pfad("s.zip")).code, 0);
    // Positions 0 and 2 are a.mdb and c.mdb; the damaged middle entry disappears without
    // disturbing its neighbours.
    EXPECT_EQ(rohEintraege(pfad("s.zip")), (QList<QPair<QString, QByteArray>>{heil[0], heil[2]}));
    EXPECT_TRUE(QFile::exists(pfad("s.zip.defekt")));

    // Nothing to keep: the archive stays where it is.
    schreiben(pfad("text.zip"), "keine Einträge");
    EXPECT_EQ(s.Reparieren(true, pfad("text.zip")), ZipKeinGueltigesArchiv);
    EXPECT_EQ(lesen(pfad("text.zip")), QByteArray("keine Einträge"));
    EXPECT_FALSE(QFile::exists(pfad("text.zip.defekt")));
}

}  // namespace
