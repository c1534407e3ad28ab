// The backup runs of both backup windows on a client of 500,000 bookings
// (about 130 MB) beside the program folder's reports and layouts: "Alles"
// into a new archive and its restore with safety copies, the incremental run
// over 5,000 files and its restore, the classic window's client set, its run
// with each file's own folder over 300 files and its reading of a 5,000-entry
// archive. Each reports its peak memory growth (VmHWM).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "BenchBuchungen.h"
#include "bench/Benchanwendung.h"
#include "bench/Speicherspitze.h"
#include "core/Testumgebung.h"
#include "dialogs/ZipSicherung.h"
#include "dialogs/Module1.h"
#include "dialogs/ZipSicherungNeu.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/dao/Wartung.h"
#include "platform/ui/MsgBox.h"
#include "platform/zip/ZipSteuerung.h"
#include "tests/dialogs/Sicherungsoptionen.h"

namespace {

// Drives both backup windows by calling their handlers directly, without a user, on files in
// temporary folders. One test bed holds the big client with reports and layouts, the other many
// small files; the shared ones are built on first use by an accessor, outside the timed loop. The
// backup and restore benchmarks set up a fresh window with the timer paused, start the memory
// measurement, time the click and then check the outcome with the timer paused again. Archives
// stay in the target folder after a backup benchmark, and the restore benchmarks read them from
// there.
QApplication& app() { return benchApp(); }
using Spitze = Speicherspitze;

// WriteOnly truncates an existing file, so a second call with the same path replaces the content.
// The folder must exist, because QFile creates none. The destructor of f flushes and closes the
// file before the caller goes on.
void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    f.open(QIODevice::WriteOnly);
    f.write(inhalt);
}

// The big client in a data folder of its own, closed; a program folder with
// reports and layouts.
struct Grossmandant {
    // Members are built in this order and destroyed in reverse, so the test surface stands before
    // the data folder is set up and outlives it.
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    QTemporaryDir dir;
    QString prog, ziel;
    Grossmandant() {
        daten.mandantAnlegen(1, 2024);
        daten.mandantOeffnen(1);
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        BenchBuchungenAnlegen(500000);
        // texts, numbers, entry dates, rates, cost centres and open items as
        // real bookings carry them (about 130 MB)
        AktiverMandant().MandantDatenbank.SqliteAusfuehren(
            "UPDATE Journal SET Buchungstext = printf('Bareinnahme Kasse %07d Kunde Müller-Lüdenscheidt', LfdNr), "
            "Belegnummer = printf('B%07d', LfdNr), Identnummer = printf('I%07d', LfdNr % 9973), "
            "Erfassungsdatum = Belegdatum + 2.4375, UStProzent = 19, UStKuerzel = 1 + LfdNr % 4, "
            "Vorlagennummer = LfdNr % 20, Kostenstelle = LfdNr % 50, Rechenart = 'N', FibuExport = 0, "
            "HistorieVorhanden = 0, Währungsbetrag = Brutto, Währungkurs = 1.0, Währungseinheit = 1, "
            "Währungsstellen = 2, OPKontoArt = CASE WHEN LfdNr % 3 = 0 THEN 'D' END, "
            "OPKontoNr = CASE WHEN LfdNr % 3 = 0 THEN printf('1%04d', LfdNr % 5000) END, "
            "OPVorgangsArt = CASE WHEN LfdNr % 3 = 0 THEN 'R' END, "
            "OPVorgangsNr = CASE WHEN LfdNr % 3 = 0 THEN printf('RE-2024-%06d', LfdNr) END, "
            "OPZahlungsArt = CASE WHEN LfdNr % 3 = 0 THEN 'U' END, "
            "UStIdNr = CASE WHEN LfdNr % 2 = 0 THEN printf('DE%09d', LfdNr % 7919 * 104729) END");
        // one booking in seven changed once, with its history copy
        dao::Database db = AktiverMandant().MandantDatenbank;
        const auto spalten = [&db](const char* tabelle) {
            QStringList n;
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db.sqliteHandle(), QByteArray("SELECT name FROM pragma_table_info('") + tabelle + "')", -1,
                               &st, nullptr);
            while (st && sqlite3_step(st) == SQLITE_ROW)
                n << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            return n;
        };
        const QStringList journal = spalten("Journal");
        // The copy names just the columns both tables have, so it does not depend on their order
        // or on extra columns in either. Each name is quoted for SQL, and the same list serves the
        // INSERT and the SELECT, which keeps the two sides aligned.
        QStringList gemeinsam;
        for (const QString& n : spalten("JournalHistorie"))
            if (journal.contains(n)) gemeinsam << u'"' + n + u'"';
        // The two history columns are filled separately: the change date is 30 days after the
        // document date, and LfdNrHistorie takes the booking's own number. The bookings 7, 14, 21
        // and so on get one history row each.
        db.SqliteAusfuehren("INSERT INTO JournalHistorie(" + gemeinsam.join(u',').toUtf8() +
                            ", Änderungsdatum, LfdNrHistorie) SELECT " + gemeinsam.join(u',').toUtf8() +
                            ", Belegdatum + 30, LfdNr FROM Journal WHERE LfdNr % 7 = 0");
        daten.mandantSchliessen();
        prog = dir.filePath(QStringLiteral("prog/"));
        ziel = dir.filePath(QStringLiteral("ziel/"));
        QDir().mkpath(prog);
        QDir().mkpath(ziel);
        // 60 report projects of 40 kB and 40 layouts and settings of 4 kB
        for (int i = 0; i < 60; ++i) schreiben(prog + QStringLiteral("Bericht%1.LST").arg(i), QByteArray(40000, char('a' + i % 26)));
        // Each file repeats a single letter chosen by i % 26, so Layout0 is all A and Layout27 all
        // B. Such content compresses to almost nothing, so these files add to the file count far
        // more than to the archive size.
        for (int i = 0; i < 40; ++i) schreiben(prog + QStringLiteral("Layout%1.cb2").arg(i), QByteArray(4000, char('A' + i % 26)));
        schreiben(prog + QStringLiteral("Taldrin.INI"), "[AlleMandanten]\r\n");
    }
    // The four masks are joined with semicolons and the last has none after it. Bench.INI lies in
    // the parent of the program folder, so the *.INI mask there picks up Taldrin.INI but not the
    // settings file of the bench itself.
    corvexa::SicherungOptionenWerte werte(bool sichern) const {
        return sicherungstest::optionen(sichern, daten.mandantPfad(1),
                                        daten.pfad() + QStringLiteral("TLDN*.MDB;") + prog + QStringLiteral("*.LST;") +
                                            prog + QStringLiteral("*.INI;") + prog + QStringLiteral("*.cb2"),
                                        daten.pfad(), prog, dir.filePath(QStringLiteral("Bench.INI")));
    }
    // Must match the name the window gives the archive of this set: the benchmarks delete this
    // path before a run and look for it afterwards.
    QString alles() const { return ziel + QStringLiteral("TaldrinSicherungAlles.ZIP"); }
};

// The application is created before the static fixture, which needs it for its user interface
// parts. The fixture is built at the first call and kept until the program ends, so callers fetch
// it ahead of their timed loop.
Grossmandant& gross() {
    app();
    static Grossmandant g;
    return g;
}

// 5,000 small files in both folders (500 client files, 4,500 program files).
struct Vieldateien {
    QTemporaryDir dir;
    QString daten, prog, ziel;
    Vieldateien(int anzahl = 5000, int mandanten = 500) {
        daten = dir.filePath(QStringLiteral("daten/"));
        prog = dir.filePath(QStringLiteral("prog/"));
        ziel = dir.filePath(QStringLiteral("ziel/"));
        for (const QString& o : {daten, prog, ziel}) QDir().mkpath(o);
        const char* endungen[] = {"LST", "INI", "GRD", "cb2"};
        // The first files go to the data folder, the rest to the program folder with the extension
        // chosen by i % 4. With the defaults, 0 to 499 become TLDN000.MDB to TLDN499.MDB, and 500
        // to 4999 give 1,125 files of each extension. File 1000 is an LST because 1000 % 4 is 0,
        // which the incremental run relies on.
        for (int i = 0; i < anzahl; ++i)
            schreiben(i < mandanten ? daten + QStringLiteral("TLDN%1.MDB").arg(i, 3, 10, QLatin1Char('0'))
                                    : prog + QStringLiteral("Datei%1.%2").arg(i).arg(QLatin1String(endungen[i % 4])),
                      QByteArray(2000, char('a' + i % 26)));
    }
    // A second mask is appended as it stands, so it has to begin with its own semicolon.
    corvexa::SicherungOptionenWerte werte(bool sichern, const QString& maske2 = {}) const {
        return sicherungstest::optionen(sichern, daten + QStringLiteral("TLDN001.MDB"),
                                        daten + QStringLiteral("TLDN*.MDB;") + prog + QStringLiteral("*.LST;") + prog +
                                            QStringLiteral("*.INI;") + prog + QStringLiteral("*.GRD;") + prog +
                                            QStringLiteral("*.cb2") + maske2,
                                        daten, prog, dir.filePath(QStringLiteral("Bench.INI")));
    }
};

// --- the newer window -------------------------------------------------------------

void NeuAllesInNeuesArchiv(benchmark::State& state) {
    Grossmandant& g = gross();
    Spitze s;
    double spitze = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second iteration would find the first one's archive and no longer
        // measure the creation of a new one.
        QFile::remove(g.alles());
        corvexa::ZipSicherungNeu w;
        w.SicherungOptionen(g.werte(true));
        w.setLaufwerk(g.ziel);
        w.NurGeänderteDateien->setChecked(false);
        w.DateiGleich[0]->setChecked(true);
        // Activation comes after the target and the check boxes, so that the file list is built
        // with these settings in place.
        w.ErsteAktivierung();
        s.beginnen();
        state.ResumeTiming();
        w.commask_Click(1);
        state.PauseTiming();
        // Keeps the highest peak over the iterations, not the last one.
        spitze = std::max(spitze, s.mb());
        if (w.Fehleranzahl() != 0 || !QFileInfo(g.alles()).isFile()) state.SkipWithError("Sicherung misslungen");
        state.counters["Dateien"] = double(w.Dateien.GewaehlteDateien);
        state.ResumeTiming();
    }
    state.counters["Spitze_MB"] = spitze;
    // Sizes are in decimal megabytes. The archive is the one the last iteration left behind; it is
    // not removed here, so the restore benchmark can use it.
    state.counters["Mandant_MB"] = double(QFileInfo(g.daten.mandantPfad(1)).size()) / 1e6;
    state.counters["Archiv_MB"] = double(QFileInfo(g.alles()).size()) / 1e6;
}
BENCHMARK(NeuAllesInNeuesArchiv)->Unit(benchmark::kMillisecond)->Iterations(2);

// The consistent image as the backup makes it; the client's read lock is
// held for one step of the copy at a time: the longest step is reported.
void AbbildDesMandanten(benchmark::State& state) {
    Grossmandant& g = gross();
    QTemporaryDir aus;
    Spitze s;
    double spitze = 0;
    double sperre = 0;
    for (auto _ : state) {
        s.beginnen();
        dao::Kopieeinstellung e;
        e.dauerhaft = false;
        QElapsedTimer schritt;
        schritt.start();
        // restart() returns the whole milliseconds since the previous call and starts again, so
        // each callback measures one step. Callbacks at 12, 30 and 35 ms give 12, 18 and 5, and 18
        // is kept. The first interval also contains the work before the copy's first step.
        e.nachSchritt = [&](int64_t, int64_t) { sperre = std::max(sperre, double(schritt.restart())); };
        if (!dao::AbbildSchreiben(g.daten.mandantPfad(1), aus.filePath(QStringLiteral("Abbild.MDB")), e))
            state.SkipWithError("Abbild misslungen");
        spitze = std::max(spitze, s.mb());
        state.PauseTiming();
        // Removed outside the timing, so each iteration writes its image to a path where no file
        // exists.
        QFile::remove(aus.filePath(QStringLiteral("Abbild.MDB")));
        state.ResumeTiming();
    }
    state.counters["Spitze_MB"] = spitze;
    state.counters["Sperre_max_ms"] = sperre;
}
BENCHMARK(AbbildDesMandanten)->Unit(benchmark::kMillisecond)->Iterations(3);

// A restore of the whole set "Alles" with safety copies, checks included.
void ruecksicherungMessen(benchmark::State& state, const corvexa::SicherungOptionenWerte& werte, const QString& ziel) {
    Spitze s;
    double spitze = 0;
    for (auto _ : state) {
        state.PauseTiming();
        corvexa::ZipSicherungNeu w;
        w.SicherungOptionen(werte);
        w.setLaufwerk(ziel);
        w.ErsteAktivierung();
        // The button is set by code, so its click handler is called explicitly. The set has to be
        // chosen before the preselection, which then marks the files to restore from it.
        w.Sicherungssatz[0]->setChecked(true);
        w.Sicherungssatz_Click();
        w.Vorbelegung[0]->setChecked(true);
        w.VorauswahlSetzen();
        w.DiskAufteilungSicherungskopie->setChecked(true);
        // The script must exist before the click, because the restore shows two message boxes and
        // nobody is there to answer them.
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbOK).msgBox(ui::vbOK);
        // Taken before the click, so the counter gives the files selected for the restore,
        // whatever the run does to the list.
        const long dateien = w.Dateien.GewaehlteDateien;
        s.beginnen();
        state.ResumeTiming();
        w.commask_Click(1);
        state.PauseTiming();
        spitze = std::max(spitze, s.mb());
        // The count is tested first, so the second message is read only if it exists. That message
        // has to report a proper result; a different number of boxes also counts as a failure.
        if (skript.meldungen().size() != 2 || !skript.meldungen()[1].prompt.contains(QStringLiteral("ordnungsgemäß")))
            state.SkipWithError("Rücksicherung misslungen");
        state.counters["Dateien"] = double(dateien);
        state.ResumeTiming();
    }
    state.counters["Spitze_MB"] = spitze;
}

void NeuRuecksicherungAlles(benchmark::State& state) {
    Grossmandant& g = gross();
    // The archive is normally there from the backup benchmark. When a filter runs this one alone,
    // it is made here, before the timed loop.
    if (!QFileInfo(g.alles()).isFile()) {
        corvexa::ZipSicherungNeu w;
        w.SicherungOptionen(g.werte(true));
        w.setLaufwerk(g.ziel);
        w.NurGeänderteDateien->setChecked(false);
        w.ErsteAktivierung();
        w.commask_Click(1);
    }
    ruecksicherungMessen(state, g.werte(false), g.ziel);
}
BENCHMARK(NeuRuecksicherungAlles)->Unit(benchmark::kMillisecond)->Iterations(2);

// "Alles", "Nur geänderte Dateien", "Hinzufügen" over 5,000 files, 10 changed
// since the last run: from the click to the refilled list.
struct Inkrementell {
    Vieldateien v;
    Inkrementell() {
        corvexa::ZipSicherungNeu w;
        w.SicherungOptionen(v.werte(true));
        w.setLaufwerk(v.ziel);
        // The base run takes all files, so that later runs have an archive to compare with and to
        // add to.
        w.NurGeänderteDateien->setChecked(false);
        w.ErsteAktivierung();
        w.commask_Click(1);
    }
};
// Shared by the incremental run and the restore of many files, so the restore reads the archive
// with whatever the incremental rounds added.
Inkrementell& inkrementell() {
    app();
    static Inkrementell i;
    return i;
}

void NeuInkrementellerLauf(benchmark::State& state) {
    Inkrementell& i = inkrementell();
    Spitze s;
    double spitze = 0;
    int runde = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++runde;
        // Rewrites Datei1000.LST, Datei1004.LST up to Datei1036.LST, ten files that exist already.
        // Their size becomes 2,001 bytes in round 1 and 2,002 in round 2, so a change shows in the
        // size as well as in the write time.
        for (int k = 0; k < 10; ++k)
            schreiben(i.v.prog + QStringLiteral("Datei%1.%2").arg(1000 + k * 4).arg(QStringLiteral("LST")),
                      QByteArray(2000 + runde, 'x'));
        corvexa::ZipSicherungNeu w;
        w.SicherungOptionen(i.v.werte(true));
        w.setLaufwerk(i.v.ziel);
        w.NurGeänderteDateien->setChecked(true);
        w.DateiGleich[1]->setChecked(true);
        w.ErsteAktivierung();
        // Read before the click, since the list is filled again after the run. Any number but ten
        // means the selection of changed files went wrong and the time would not be comparable.
        const long gewaehlt = w.Dateien.GewaehlteDateien;
        s.beginnen();
        state.ResumeTiming();
        w.commask_Click(1);
        state.PauseTiming();
        spitze = std::max(spitze, s.mb());
        if (gewaehlt != 10 || w.Fehleranzahl() != 0) state.SkipWithError("nicht zehn Dateien gesichert");
        state.counters["Zeilen"] = double(w.Dateien.Zeilen);
        state.ResumeTiming();
    }
    state.counters["Spitze_MB"] = spitze;
}
BENCHMARK(NeuInkrementellerLauf)->Unit(benchmark::kMillisecond)->Iterations(3);

void NeuRuecksicherungVielerDateien(benchmark::State& state) {
    Inkrementell& i = inkrementell();
    ruecksicherungMessen(state, i.v.werte(false), i.v.ziel);
}
BENCHMARK(NeuRuecksicherungVielerDateien)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- the classic window -------------------------------------------------------------

void KlassischMandantensatz(benchmark::State& state) {
    Grossmandant& g = gross();
    Spitze s;
    double spitze = 0;
    const QString archiv = g.ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archiv);
        corvexa::ZipSicherung w;
        w.SicherungOptionen(g.werte(true));
        // This window is activated before the target is set, unlike the newer one. The client set
        // is chosen last.
        w.ErsteAktivierung();
        w.setLaufwerk(g.ziel);
        w.MandantAuswahl_Click(3);
        s.beginnen();
        state.ResumeTiming();
        w.commask_Click(1);
        state.PauseTiming();
        spitze = std::max(spitze, s.mb());
        // Success is read from the status text and from the archive on disk.
        if (w.StatusAnzeige->Caption() != QStringLiteral("Sicherung beendet") || !QFileInfo(archiv).isFile())
            state.SkipWithError("Sicherung misslungen");
        state.ResumeTiming();
    }
    state.counters["Spitze_MB"] = spitze;
    state.counters["Archiv_MB"] = double(QFileInfo(archiv).size()) / 1e6;
}
BENCHMARK(KlassischMandantensatz)->Unit(benchmark::kMillisecond)->Iterations(2);

void KlassischMitSpeicherorten(benchmark::State& state) {
    app();
    // 300 program files in two folders
    Vieldateien v(300, 0);
    QTemporaryDir zweiter;
    for (int i = 0; i < 50; ++i)
        schreiben(zweiter.filePath(QStringLiteral("Vorlage%1.TXT").arg(i)), QByteArray(8000, char('a' + i % 26)));
    // The masks now match 300 program files and 50 text files in the second folder. The added mask
    // brings its leading semicolon, and path() ends without a slash, hence the one before *.TXT.
    corvexa::SicherungOptionenWerte werte = v.werte(true, QStringLiteral(";") + zweiter.path() + QStringLiteral("/*.TXT"));
    // The setting has to be in the INI file before a window takes over the options. That file lies
    // in this fixture's own temporary folder, so the other benchmarks do not see it.
    corvexa::IniDateiSchreiben(werte.IniAbschnitt, QStringLiteral("ZusatzDateienMitSpeicherort"), vb::Variant(QStringLiteral("True")),
                               werte.IniDatei);
    Spitze s;
    double spitze = 0;
    const QString archiv = v.ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archiv);
        corvexa::ZipSicherung w;
        w.SicherungOptionen(werte);
        w.ErsteAktivierung();
        w.setLaufwerk(v.ziel);
        w.Option1_Click(1);
        const int dateien = int(w.List1->selectedItems().size());
        // No answers are prepared, because this run should ask nothing; a message box of any kind
        // is treated as a failure and its text is logged.
        ui::AntwortSkript skript;
        s.beginnen();
        state.ResumeTiming();
        w.commask_Click(1);
        state.PauseTiming();
        spitze = std::max(spitze, s.mb());
        if (w.StatusAnzeige->Caption() != QStringLiteral("Sicherung beendet") || !skript.meldungen().empty()) {
            qWarning("%s %s", qPrintable(w.StatusAnzeige->Caption()),
                     qPrintable(skript.meldungen().empty() ? QString() : skript.meldungen()[0].prompt));
            state.SkipWithError("Sicherung misslungen");
            break;
        }
        state.counters["Dateien"] = dateien;
        state.ResumeTiming();
    }
    state.counters["Spitze_MB"] = spitze;
}
BENCHMARK(KlassischMitSpeicherorten)->Unit(benchmark::kMillisecond)->Iterations(3);

void KlassischArchivEinlesen(benchmark::State& state) {
    app();
    Vieldateien v;
    QList<ziparchiv::ZipName> namen;
    // The 4,500 program files and 500 client files enter the archive with their full paths.
    // Packing is preparation and lies outside the timed loop.
    for (const QString& n : QDir(v.prog).entryList(QDir::Files)) namen << ziparchiv::ZipName(v.prog + n);
    for (const QString& n : QDir(v.daten).entryList(QDir::Files)) namen << ziparchiv::ZipName(v.daten + n);
    ziparchiv::ZipSteuerung z;
    z.Archiv = v.ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    z.Namen = namen;
    z.Kompressionsstufe = 0;
    z.Packen();
    corvexa::ZipSicherung w;
    w.SicherungOptionen(v.werte(false));
    w.ErsteAktivierung();
    w.setLaufwerk(v.ziel);
    // One window reads the same archive again and again. Nothing has to be reset between the
    // clicks, so the timer is not paused and the library may choose the number of iterations.
    for (auto _ : state) w.Sicherungssatz_Click(2);
    state.counters["Eintraege"] = double(w.List2->count());
}
BENCHMARK(KlassischArchivEinlesen)->Unit(benchmark::kMillisecond);

}  // namespace
