// The backup window's lists: the set "Alles" over two folders of 5,000
// files to the preselected grid, the restore list of a 5,000-entry archive
// (listed, classified, sorted, preselected with copies), one tick.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include "dialogs/ZipSicherungNeu.h"
#include "platform/zip/ZipSteuerung.h"

namespace {

// Lays out a stock of small files on disk, opens the real backup window over it without a screen,
// and times single actions of that window. Bestand creates the folders and files and supplies
// matching window settings for backup and restore. Each benchmark builds its own stock and brings
// the window through its first activation before the loop, so only the repeated click or tick is
// measured. The restore case also packs an archive first, which the window then lists.
QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_sicherung";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

struct Bestand {
    // Declared first because the three paths are made from it; its destructor removes all the
    // files.
    QTemporaryDir dir;
    QString daten, prog, ziel;
    Bestand() {
        // The closing slash belongs to the path, since file names and masks are appended to it
        // directly throughout.
        daten = dir.filePath(QStringLiteral("daten/"));
        prog = dir.filePath(QStringLiteral("prog/"));
        ziel = dir.filePath(QStringLiteral("ziel/"));
        for (const QString& o : {daten, prog, ziel}) QDir().mkpath(o);
        const char* endungen[] = {"LST", "INI", "GRD", "cb2"};
        for (int i = 0; i < 5000; ++i) {
            // The first 500 go to daten as TLDN000 to TLDN499, padded to three digits. The other
            // 4,500 go to prog with the four endings in turn, 1,125 of each; number 500 becomes
            // Datei500.LST.
            const QString pfad = i < 500 ? daten + QStringLiteral("TLDN%1.MDB").arg(i, 3, 10, QLatin1Char('0'))
                                         : prog + QStringLiteral("Datei%1.%2").arg(i).arg(QLatin1String(endungen[i % 4]));
            QFile f(pfad);
            f.open(QIODevice::WriteOnly);
            f.write("inhalt");
        }
    }
    // The backup window over these files, every file preselected.
    void sicherungsfenster(corvexa::ZipSicherungNeu& w) const {
        // Options, target folder and filter are all set before the first activation, so the window
        // starts with them. With the filter unticked, files are not left out for being unchanged.
        w.SicherungOptionen(werte(true));
        w.setLaufwerk(ziel);
        w.NurGeänderteDateien->setChecked(false);
        w.ErsteAktivierung();
    }
    // Backup and restore differ only in this flag; folders and archive name are the same, so both
    // describe one stock.
    corvexa::SicherungOptionenWerte werte(bool sichern) const {
        corvexa::SicherungOptionenWerte w;
        w.Sichern = sichern;
        w.HauptDatei = daten + QStringLiteral("TLDN001.MDB");
        // Five patterns separated by semicolons, each with its own folder. Together they cover all
        // 5,000 files: 500 databases and four times 1,125 others. A new ending in the constructor
        // needs a pattern here too.
        w.SicherungsMaske = daten + QStringLiteral("TLDN*.MDB;") + prog + QStringLiteral("*.LST;") + prog +
                            QStringLiteral("*.INI;") + prog + QStringLiteral("*.GRD;") + prog + QStringLiteral("*.cb2");
        w.ZipDateiname = QStringLiteral("TaldrinSicherung");
        w.AktuellesDatenlaufwerk = daten;
        w.ReportVerzeichnis = prog;
        w.IniAnwendung = QStringLiteral("Taldrin");
        w.IniAbschnitt = QStringLiteral("AlleMandanten");
        return w;
    }
};

void SatzwahlSichern(benchmark::State& state) {
    app();
    Bestand b;
    corvexa::ZipSicherungNeu w;
    b.sicherungsfenster(w);
    // The first activation is already done, so this measures choosing the set again in an open
    // window.
    for (auto _ : state) w.Sicherungssatz_Click();
    state.counters["Zeilen"] = double(w.Dateien.Zeilen);
}
BENCHMARK(SatzwahlSichern)->Unit(benchmark::kMillisecond);

void SatzwahlRuecksichern(benchmark::State& state) {
    app();
    Bestand b;
    // 5,000 entries, every tenth client file with two stored copies
    QList<ziparchiv::ZipName> namen;
    // entryList() returns bare names, so the folder is put in front again to give the full path.
    for (const QString& o : {b.daten, b.prog})
        for (const QString& n : QDir(o).entryList(QDir::Files)) namen << ziparchiv::ZipName(o + n);
    // Numbers 0, 10, up to 490 are 50 files with two copies each, which brings the archive to
    // 5,100 entries. The second argument gives the name in the archive, such as
    // TLDN010_(Kopie_1).MDB, while the content comes from the original file.
    for (int i = 0; i < 500; i += 10)
        for (int k = 1; k <= 2; ++k)
            namen << ziparchiv::ZipName(b.daten + QStringLiteral("TLDN%1.MDB").arg(i, 3, 10, QLatin1Char('0')),
                                        QStringLiteral("TLDN%1_(Kopie_%2).MDB").arg(i, 3, 10, QLatin1Char('0')).arg(k));
    ziparchiv::ZipSteuerung z;
    // The archive lies in the folder given to setLaufwerk(), and its name begins with the
    // ZipDateiname from werte(); these have to stay in step for the window to find it.
    z.Archiv = b.ziel + QStringLiteral("TaldrinSicherungAlles.ZIP");
    z.Namen = namen;
    // Level 0 stores without compressing, which shortens the preparation; the list depends on the
    // entries, not on how small they are.
    z.Kompressionsstufe = 0;
    // The archive has to be complete before the window's first activation.
    z.Packen();
    corvexa::ZipSicherungNeu w;
    w.SicherungOptionen(b.werte(false));
    w.setLaufwerk(b.ziel);
    // Set and preselection are chosen before the activation, so the window's first list already
    // uses them.
    w.Sicherungssatz[0]->setChecked(true);
    w.Vorbelegung[0]->setChecked(true);
    w.ErsteAktivierung();
    for (auto _ : state) w.Sicherungssatz_Click();
    state.counters["Zeilen"] = double(w.Dateien.Zeilen);
    // Shows how many entries the preselection picked, next to the number of rows listed.
    state.counters["Gewaehlt"] = double(w.Dateien.GewaehlteDateien);
}
BENCHMARK(SatzwahlRuecksichern)->Unit(benchmark::kMillisecond);

void EinHaken(benchmark::State& state) {
    app();
    Bestand b;
    corvexa::ZipSicherungNeu w;
    b.sicherungsfenster(w);
    // Row 2500 lies in the middle of the 5,000 and has to exist, so a smaller stock needs a
    // smaller number. The same row is switched each time, and the list is not rebuilt by this
    // loop.
    for (auto _ : state) w.ZeileUmschalten(2500);
    state.counters["Zeilen"] = double(w.Dateien.Zeilen);
}
BENCHMARK(EinHaken)->Unit(benchmark::kMillisecond);

}  // namespace
