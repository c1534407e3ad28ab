/*
 * Packs one file larger than 32-bit size fields can express, together with a tiny one, and follows
 * the size through the events, the archive and the listing. The external unzip judges the archive
 * independently of the control, which then lists its own result.
 */
#include "ZipTesthilfen.h"

#include <fcntl.h>
#include <unistd.h>

using namespace ziparchiv;

namespace {

class ZipGross : public ZipFixture {};

// A sparse file beyond 4 GiB takes no room on disk but needs ZIP64 in the
// archive; nothing is unpacked to disk.
TEST_F(ZipGross, DateiUeberVierGiBWirdAlsZip64GespeichertUndVonUnzipAngenommen) {
    // This makes 4294979641 bytes, 12345 beyond 4 GiB, while a 32-bit field ends at 4294967295. A
    // size cut to 32 bits would show up as 12345.
    const int64_t groesse = (int64_t{4} << 30) + 12345;
    {
        QFile f(pfad("gross.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Anfang");
        // Growing the file leaves a hole between the two short texts. The four bytes written at
        // groesse - 4 end exactly at the file size, so the length does not change again.
        ASSERT_TRUE(f.resize(groesse));
        ASSERT_TRUE(f.seek(groesse - 4));
        f.write("Ende");
    }
    schreiben(pfad("klein.ini"), "[x]\n");
    ZipSteuerung s;
    Protokoll p;
    p.anhaengen(s);
    s.Kompressionsstufe = 1;
    s.Archiv = pfad("s.zip");
    s.Quellordner = dir.path();
    s.Namen = {"gross.mdb", "klein.ini"};
    ASSERT_EQ(s.Packen(), 0);
    EXPECT_EQ(p.mit("FileStartedCompressing").value(0), QStringLiteral("FileStartedCompressing gross.mdb %1").arg(groesse));
    EXPECT_TRUE(p.mit("FileCompressed").value(0).startsWith(QStringLiteral("FileCompressed gross.mdb %1 ").arg(groesse)));
    // The 4 is the length of klein.ini, so the running total has to carry on past the 4 GiB mark
    // without wrapping.
    EXPECT_EQ(p.letzteSumme, groesse + 4);

    const Ausgabe t = unzipTest(pfad("s.zip"));
    EXPECT_EQ(t.code, 0) << t.text.toStdString();
    const Ausgabe info = ausfuehren("unzip", {"-Z", "-l", pfad("s.zip")});
    EXPECT_TRUE(info.text.contains(QString::number(groesse))) << info.text.toStdString();

    p.zeilen.clear();
    s.Modus = ZipModus::Auflisten;
    ASSERT_EQ(s.Entpacken(), 0);
    EXPECT_TRUE(p.mit("FileInfo").value(0).startsWith(QStringLiteral("FileInfo gross.mdb %1 ").arg(groesse)));
}

}  // namespace
