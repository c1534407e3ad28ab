/*
 * Checks which events the zip control raises, in which order and with which numbers, and what a
 * cancel leaves on disk. Each test attaches a Protokoll to a fresh ZipSteuerung, runs one
 * operation and compares the recorded event lines, the last running total and the folder contents.
 * The fixture supplies a large file, a small one and an archive that already holds the small one.
 * The handlers have to be attached before the run starts, since the log learns of the work only
 * through them.
 */
#include "ZipTesthilfen.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace ziparchiv;

namespace {

class ZipEreignisse : public ZipFixture {
protected:
    // The sizes come back literally in the expected events: 3 << 20 is 3145728 bytes, and the text
    // of klein.ini is 15 bytes including its two line ends. Changing either content means changing
    // those strings and sums too.
    void SetUp() override {
        schreiben(pfad("gross.mdb"), inhalt(3 << 20, 7));
        schreiben(pfad("klein.ini"), "[Mandant]\nNr=1\n");
        ASSERT_EQ(packen(pfad("alt.zip"), {"klein.ini"}), 0);
    }
    // Asks libzip for the compressed size, so the expected value does not come from the control
    // that is being checked. The name must match an entry; zip_stat_init leaves the size at 0 for
    // one that is not found.
    int64_t gepackt(const QString& archiv, const char* name) {
        int e = 0;
        zip_t* za = zip_open(QFile::encodeName(archiv).constData(), ZIP_RDONLY, &e);
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat(za, name, 0, &st);
        zip_discard(za);
        return static_cast<int64_t>(st.comp_size);
    }
};

TEST_F(ZipEreignisse, FolgeJeVorgangMitGroessenDieSichZurSummeAddieren) {
    const int64_t gross = 3 << 20;
    const int64_t klein = 15;
    struct Fall {
        const char* name;
        std::function<int(ZipSteuerung&)> lauf;
        QStringList folge;
        // Expected last running total in uncompressed bytes. Both files give 3145728 + 15 =
        // 3145743; listing reads no file data and stays at 0.
        int64_t summe;
    };
    QDir(dir.path()).mkdir("aus");
    // The order of the cases matters: the first one creates neu.zip, which the extracting, listing
    // and checking cases then read. In the expected sequences "~" holds the place of progress
    // reports, however many arrive, and a trailing "*" leaves the rest of the line open.
    const Fall faelle[] = {
        {"packen neu",
         [&](ZipSteuerung& s) {
             s.Archiv = pfad("neu.zip");
             s.Quellordner = dir.path();
             s.Namen = {"gross.mdb", "klein.ini"};
             return s.Packen();
         },
         {"ProcessStarted", "FileStartedCompressing gross.mdb 3145728", "~", "FileCompressed gross.mdb 3145728 *",
          "FileStartedCompressing klein.ini 15", "~", "FileCompressed klein.ini 15 *"},
         gross + klein},
        {"packen in vorhandenes",
         [&](ZipSteuerung& s) {
             // alt.zip already holds klein.ini from SetUp. Its 15 bytes are carried over and do
             // not count towards the total, which is why the sum is that of gross.mdb alone.
             s.Archiv = pfad("alt.zip");
             s.Quellordner = dir.path();
             s.Namen = {"gross.mdb"};
             return s.Packen();
         },
         // The unchanged start of the old archive is copied first.
         {"ProcessStarted", "~", "FileStartedCompressing gross.mdb 3145728", "~", "FileCompressed gross.mdb 3145728 *"},
         gross},
        {"entpacken",
         [&](ZipSteuerung& s) {
             s.Modus = ZipModus::Entpacken;
             s.Archiv = pfad("neu.zip");
             s.Zielordner = pfad("aus");
             return s.Entpacken();
         },
         {"ProcessStarted", "FileStartedDecompressing gross.mdb 3145728 *", "~", "FileDecompressed gross.mdb 3145728 *",
          "FileStartedDecompressing klein.ini 15 *", "~", "FileDecompressed klein.ini 15 *"},
         gross + klein},
        {"auflisten",
         [&](ZipSteuerung& s) {
             // Listing also runs through Entpacken and differs only by the mode, so no target
             // folder is needed.
             s.Modus = ZipModus::Auflisten;
             s.Archiv = pfad("neu.zip");
             return s.Entpacken();
         },
         {"ProcessStarted", "FileInfo gross.mdb 3145728 *", "FileInfo klein.ini 15 *"},
         0},
        {"pruefen", [&](ZipSteuerung& s) { return s.Pruefen(pfad("neu.zip")); },
         {"ProcessStarted", "FileStartedDecompressing gross.mdb 3145728 *", "~", "FileDecompressed gross.mdb 3145728 *",
          "FileStartedDecompressing klein.ini 15 *", "~", "FileDecompressed klein.ini 15 *"},
         gross + klein},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // A new control and log for each case keep names, mode and recorded lines of one case out
        // of the next.
        ZipSteuerung s;
        Protokoll p;
        p.anhaengen(s);
        ASSERT_EQ(f.lauf(s), 0);
        const QStringList folge = p.folge();
        // Must stop the test on a mismatch, because the loop below indexes the expected list with
        // positions of the recorded one.
        ASSERT_EQ(folge.size(), f.folge.size()) << folge.join(" | ").toStdString();
        for (int i = 0; i < folge.size(); ++i) {
            const QString erwartet = f.folge[i];
            // For example "FileCompressed klein.ini 15 *" is cut to "FileCompressed klein.ini 15 "
            // and accepts whatever compressed size follows, as that number depends on the
            // compressor.
            if (erwartet.endsWith('*')) EXPECT_TRUE(folge[i].startsWith(erwartet.chopped(1))) << folge[i].toStdString();
            else EXPECT_EQ(folge[i], erwartet);
        }
        EXPECT_EQ(p.letzteSumme, f.summe);
        // Listing is left out here: its expected sequence has no progress report, and last() needs
        // a list that is not empty.
        if (f.summe > 0) {
            // Each file's last progress event reports it whole, the last of all the run whole.
            EXPECT_TRUE(p.mit("Statistics").last().startsWith(QStringLiteral("Statistics 100 100 %1").arg(f.summe)))
                << p.mit("Statistics").last().toStdString();
            EXPECT_GE(p.mit("Statistics").size(), 3);  // every MiB of the large file
        }
    }
    // The compressed size in FileCompressed is the entry's size in the archive.
    ZipSteuerung s;
    Protokoll p;
    p.anhaengen(s);
    // A separate archive is packed because the "*" in the table above hid the compressed sizes;
    // here they are compared exactly.
    s.Archiv = pfad("drei.zip");
    s.Quellordner = dir.path();
    s.Namen = {"gross.mdb", "klein.ini"};
    ASSERT_EQ(s.Packen(), 0);
    const QStringList fertig = p.mit("FileCompressed");
    ASSERT_EQ(fertig.size(), 2);
    EXPECT_EQ(fertig[0], QStringLiteral("FileCompressed gross.mdb 3145728 %1").arg(gepackt(pfad("drei.zip"), "gross.mdb")));
    EXPECT_EQ(fertig[1], QStringLiteral("FileCompressed klein.ini 15 %1").arg(gepackt(pfad("drei.zip"), "klein.ini")));
}

TEST_F(ZipEreignisse, AbbruchBeimPackenInsVorhandeneArchivLaesstEsUnveraendert) {
    // With this second file packed, alt.zip holds klein.ini first and zweite.mdb after it. Naming
    // klein.ini below therefore replaces the first entry, while gross.mdb alone is purely an
    // addition.
    schreiben(pfad("zweite.mdb"), inhalt(2 << 20, 9));
    ASSERT_EQ(packen(pfad("alt.zip"), {"zweite.mdb"}), 0);
    const QByteArray vorher = lesen(pfad("alt.zip"));
    // A replaced first entry makes libzip write everything anew; an added
    // one lets it copy the old entries first, where the first cancel lands.
    struct Fall { QList<ZipName> namen; int abbruchBei; };
    const Fall faelle[] = {{{"gross.mdb", "klein.ini"}, 0}, {{"gross.mdb", "klein.ini"}, 1}, {{"gross.mdb", "klein.ini"}, 2},
                           {{"gross.mdb"}, 0}, {{"gross.mdb"}, 1}, {{"gross.mdb"}, 3}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.namen.size() << " " << f.abbruchBei);
        ZipSteuerung s;
        Protokoll p;
        // Each set of names is stopped at three different points, so the cancel falls into
        // different phases of writing.
        p.abbrechenBei = f.abbruchBei;
        p.anhaengen(s);
        s.Archiv = pfad("alt.zip");
        s.Quellordner = dir.path();
        s.Namen = f.namen;
        EXPECT_EQ(s.Packen(), ZipPackAbgebrochen);
        EXPECT_EQ(s.Ergebnis(), ZipPackAbgebrochen);
        // A cancelled run reports no file as stored, not even one whose data had already been
        // compressed, and it raises no error event: the cancel shows only in the result code.
        EXPECT_TRUE(s.GespeicherteDateien().isEmpty());
        EXPECT_TRUE(p.fehler.isEmpty());
        EXPECT_EQ(lesen(pfad("alt.zip")), vorher);
        // The exact list also proves that no temporary archive stays behind in the folder.
        EXPECT_EQ(dateienIn(dir.path()), (QStringList{"alt.zip", "gross.mdb", "klein.ini", "zweite.mdb"}));
    }
}

TEST_F(ZipEreignisse, AbbruchMittenImGrossenEintragLaesstAlleZieleUnberuehrt) {
    // The small entry comes first on purpose: it is completely unpacked by the time the cancel
    // arrives in the large one, so its absence afterwards means something.
    ASSERT_EQ(packen(pfad("s.zip"), {"klein.ini", "gross.mdb"}), 0);
    QDir(dir.path()).mkdir("aus");
    schreiben(pfad("aus/gross.mdb"), "alter Stand");
    ZipSteuerung s;
    Protokoll p;
    p.anhaengen(s);
    s.Modus = ZipModus::Entpacken;
    s.Archiv = pfad("s.zip");
    s.Zielordner = pfad("aus");
    // Assigned after anhaengen so that this handler is the one in force. The threshold is 15 +
    // 1048576 = 1048591 bytes, that is all of klein.ini plus more than one MiB of gross.mdb.
    s.ProcessMessages = [&](bool& abbruch) {
        // Stop once a part of the large entry is written.
        if (!p.mit("FileStartedDecompressing gross").isEmpty() && p.letzteSumme > 15 + (1 << 20)) abbruch = true;
    };
    // Only the running total is kept here, because the cancel condition above reads it while the
    // extraction is still going on.
    s.Statistics = [&](double, double, int64_t summe, int64_t) { p.letzteSumme = summe; };
    EXPECT_EQ(s.Entpacken(), ZipEntpackenAbgebrochen);
    // The full total would be 3145743; staying below it shows that the run really stopped inside
    // the large entry and not after it.
    EXPECT_LT(p.letzteSumme, 15 + (3 << 20));
    // Neither the large file nor the small one finished before it is put in place.
    EXPECT_EQ(dateienIn(pfad("aus")), QStringList{"gross.mdb"});
    EXPECT_EQ(lesen(pfad("aus/gross.mdb")), QByteArray("alter Stand"));
}

}  // namespace
