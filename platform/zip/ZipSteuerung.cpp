/*
 * Lists and checks archives and supplies the progress, cancel and error handling that the other
 * operations share. An operation creates a Lauf, announces its start, opens the archive with
 * archivLesen and leaves through beenden, which stores the result. Entry data pass through
 * eintragLesen block by block; each block advances the progress, and this is also where the
 * application gets its chance to cancel. libzip's errors are translated into the module's own
 * codes, for which the last two methods give German texts.
 */
#include "platform/zip/ZipSteuerung.h"

#include "platform/zip/ZipIntern.h"

#include <QFileInfo>
#include <ctime>

namespace ziparchiv {

ZipSteuerung::ZipSteuerung() = default;
ZipSteuerung::~ZipSteuerung() = default;

void ZipSteuerung::Lauf::gestartet() {
    if (steuerung.ProcessStarted) steuerung.ProcessStarted();
}

// Lets the application handle its messages and asks whether to stop. A cancel is final: once the
// flag is set the callback is not asked again, so a later "no" cannot revive the run.
bool ZipSteuerung::Lauf::nachrichten() {
    if (!abbruch && steuerung.ProcessMessages) {
        bool a = false;
        steuerung.ProcessMessages(a);
        abbruch = a;
    }
    return abbruch;
}

// Adds n bytes to the total and reports once ZipMeldeabstand bytes have gathered or a file ends.
// Since cancelling is asked for at the same points, callers have to look at abbruch after the
// call.
void ZipSteuerung::Lauf::weiter(int64_t n, int64_t dateiBisher, int64_t dateiGroesse, bool dateiEnde) {
    erledigt += n;
    seitMeldung += n;
    if (seitMeldung < ZipMeldeabstand && !dateiEnde) return;
    seitMeldung = 0;
    if (steuerung.Statistics) {
        // A total of 0 counts as 100 percent, which avoids dividing by zero; 250 of 1000 bytes
        // give 25.
        const double gesamtProzent = gesamt > 0 ? 100.0 * static_cast<double>(erledigt) / static_cast<double>(gesamt) : 100.0;
        const double dateiProzent =
            dateiGroesse > 0 ? 100.0 * static_cast<double>(dateiBisher) / static_cast<double>(dateiGroesse) : 100.0;
        steuerung.Statistics(gesamtProzent, dateiProzent, erledigt, dateiBisher);
    }
    nachrichten();
}

void ZipSteuerung::Lauf::fehler(int code) {
    // The first code is kept as the result of a run that carries on after errors, while OnError
    // hears of each one.
    if (ersterFehler == 0) ersterFehler = code;
    if (steuerung.OnError) steuerung.OnError(code);
}

// Separates an archive that cannot be opened or handled from one that is damaged; codes not listed
// count as damage.
int entpackCodeVon(const zip_error_t* e) {
    switch (zip_error_code_zip(e)) {
    case ZIP_ER_OK: return 0;
    case ZIP_ER_NOENT: return ZipArchivFehlt;
    case ZIP_ER_NOZIP: return ZipKeinGueltigesArchiv;
    case ZIP_ER_MEMORY: return ZipSpeicherFehlt;
    case ZIP_ER_CANCELLED: return ZipEntpackenAbgebrochen;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
        return ZipArchivNichtGeoeffnet;
    default:
        // CRC, EOF, ZLIB, INCONS, COMPRESSED_DATA: damaged entry or directory.
        return ZipEintragBeschaedigt;
    }
}

// Opens an archive read-only. An empty pointer means failure, with the reason in code; on success
// code is 0.
ArchivZeiger archivLesen(const QString& archiv, int flags, int& code) {
    const QFileInfo info(archiv);
    if (archiv.isEmpty() || !info.exists()) {
        code = ZipArchivFehlt;
        return {};
    }
    // An empty file is no backup, although libzip would take it for an
    // empty archive.
    if (!info.isFile() || info.size() == 0) {
        // An empty regular file is not a valid archive; anything that is no regular file, such as
        // a folder, counts as not opened.
        code = info.isFile() ? ZipKeinGueltigesArchiv : ZipArchivNichtGeoeffnet;
        return {};
    }
    int e = 0;
    zip_t* za = zip_open(dateiname(archiv).constData(), ZIP_RDONLY | flags, &e);
    if (!za) {
        zip_error_t fehler;
        // zip_open returns a bare number, which is wrapped here so that the same translation
        // serves it as well.
        zip_error_init_with_code(&fehler, e);
        code = entpackCodeVon(&fehler);
        zip_error_fini(&fehler);
        return {};
    }
    code = 0;
    return ArchivZeiger(za);
}

// Reads one entry to its end and passes each block to ablegen, if there is one; a code other than
// 0 from it stops the reading. puffer must hold at least ZipPuffergroesse bytes, as that much is
// requested at a time.
int eintragLesen(zip_t* za, zip_uint64_t index, int64_t groesse, ZipSteuerung::Lauf& lauf, char* puffer,
                 const std::function<int(const char*, size_t)>& ablegen) {
    EintragZeiger f(zip_fopen_index(za, index, 0));
    int code = 0;
    int64_t gelesen = 0;
    if (!f) {
        code = entpackCodeVon(zip_get_error(za));
        // The archive itself is open at this point, so a failure to open belongs to the entry.
        if (code == ZipArchivNichtGeoeffnet) code = ZipEintragBeschaedigt;  // e.g. a method we cannot unpack
    }
    while (code == 0) {
        const zip_int64_t r = zip_fread(f.get(), puffer, ZipPuffergroesse);
        if (r == 0) break;
        // libzip checks the checksum when it reads the entry's end.
        if (r < 0) code = ZipEintragBeschaedigt;
        else if (ablegen) code = ablegen(puffer, static_cast<size_t>(r));
        if (code != 0) break;
        gelesen += r;
        lauf.weiter(r, gelesen, groesse, gelesen == groesse);
        // A cancel returns at once, without the closing progress report below.
        if (lauf.abbruch) return ZipEntpackenAbgebrochen;
    }
    // The data may end cleanly and still not match the directory: 900 bytes where 1000 are stated
    // count as damage.
    if (code == 0 && gelesen != groesse) code = ZipEintragBeschaedigt;
    // Keeps the total in step after a failure: if an entry of 1000 bytes breaks off at 300, the
    // missing 700 are added. An empty entry never reaches the report in the loop, so its end is
    // reported here.
    if (code != 0 || groesse == 0) lauf.weiter(std::max<int64_t>(groesse - gelesen, 0), groesse, groesse, true);
    return code;
}

// Stores the code as well as returning it, so the result can still be had after the call.
int ZipSteuerung::beenden(int code) {
    m_ergebnis = code;
    return code;
}

int ZipSteuerung::Entpacken() {
    return Modus == ZipModus::Auflisten ? auflisten() : entpacken();
}

int ZipSteuerung::auflisten() {
    Lauf lauf(*this);
    lauf.gestartet();
    int code = 0;
    ArchivZeiger za = archivLesen(Archiv, 0, code);
    if (!za) {
        lauf.fehler(code);
        return beenden(code);
    }
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            // An entry that cannot be described is reported and left out, and the listing goes on;
            // the final result is then this first error.
            lauf.fehler(entpackCodeVon(zip_get_error(za.get())));
            continue;
        }
        // libzip hands CP437 names over converted to UTF-8.
        const char* roh = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        struct tm t {};
        const time_t zeit = st.mtime;
        // The time is split in local time; in the call below the month counts from 0 and the year
        // from 1900, hence the additions.
        localtime_r(&zeit, &t);
        if (FileInfo)
            FileInfo(QString::fromUtf8(roh ? roh : ""), static_cast<int64_t>(st.size), static_cast<int64_t>(st.comp_size),
                     st.crc, t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min);
        // Asks at every 256th entry, first at i = 255, as listing moves no data that would trigger
        // the question through weiter.
        if ((i & 255) == 255 && lauf.nachrichten()) return beenden(ZipEntpackenAbgebrochen);
    }
    return beenden(lauf.ersterFehler);
}

// Test-reads the whole archive without writing anything. Errors are told by the return value
// alone; OnError is not raised.
int ZipSteuerung::Pruefen(const QString& archiv) {
    Lauf lauf(*this);
    lauf.gestartet();
    int code = 0;
    // ZIP_CHECKCONS adds libzip's consistency checks of the directory, so some damage shows before
    // any data are read.
    ArchivZeiger za = archivLesen(archiv, ZIP_CHECKCONS, code);
    if (!za) return beenden(code);
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    std::vector<zip_stat_t> eintraege(static_cast<size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_init(&eintraege[static_cast<size_t>(i)]);
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &eintraege[static_cast<size_t>(i)]) != 0)
            return beenden(ZipEintragBeschaedigt);
        // All sizes are summed before the first entry is read, because the percentages need the
        // full total from the start.
        lauf.gesamt += static_cast<int64_t>(eintraege[static_cast<size_t>(i)].size);
    }
    std::unique_ptr<char[]> puffer(new char[ZipPuffergroesse]);
    int ergebnis = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        const zip_stat_t& st = eintraege[static_cast<size_t>(i)];
        const QString name = QString::fromUtf8(zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS));
        const auto groesse = static_cast<int64_t>(st.size);
        if (FileStartedDecompressing) FileStartedDecompressing(name, groesse, static_cast<int64_t>(st.comp_size));
        if (lauf.nachrichten()) return beenden(ZipEntpackenAbgebrochen);
        // Without a function to store them the blocks are dropped; decompressing them is enough to
        // have checksum and size verified.
        const int c = eintragLesen(za.get(), static_cast<zip_uint64_t>(i), groesse, lauf, puffer.get(), {});
        if (c == ZipEntpackenAbgebrochen || c == ZipSpeicherFehlt) return beenden(c);
        // Damage in one entry does not end the check: the first code is kept and the remaining
        // entries are still read. FileDecompressed is raised for a damaged entry too.
        if (c != 0 && ergebnis == 0) ergebnis = c;
        if (FileDecompressed) FileDecompressed(name, groesse, static_cast<int64_t>(st.comp_size));
        // eintragLesen may return 0 or a damage code although its last progress report brought a
        // cancel, so the flag is looked at again.
        if (lauf.abbruch) return beenden(ZipEntpackenAbgebrochen);
    }
    return beenden(ergebnis);
}

QString ZipSteuerung::BeschreibungEntpacken(int code) const {
    switch (code) {
    case 0: return QStringLiteral("Kein Fehler");
    case ZipEintragBeschaedigt: return QStringLiteral("Ein Eintrag des Archivs ist beschädigt (Prüfsumme oder Größe stimmt nicht) oder das Inhaltsverzeichnis ist fehlerhaft");
    case ZipArchivFehlt: return QStringLiteral("Das Archiv ist nicht vorhanden");
    case ZipKeinPassenderEintrag: return QStringLiteral("Kein Eintrag des Archivs passt zu den angegebenen Namen");
    case ZipDatentraegerVoll: return QStringLiteral("Der Datenträger ist voll");
    case ZipEntpackenAbgebrochen: return QStringLiteral("Der Vorgang wurde abgebrochen");
    case ZipSpeicherFehlt: return QStringLiteral("Nicht genügend Arbeitsspeicher");
    case ZipArchivNichtGeoeffnet: return QStringLiteral("Das Archiv konnte nicht geöffnet werden");
    case ZipKeinGueltigesArchiv: return QStringLiteral("Die Datei ist kein gültiges ZIP-Archiv");
    case ZipNameUnzulaessig: return QStringLiteral("Der Name des Eintrags ist als Dateiname nicht zulässig; der Eintrag wurde nicht entpackt");
    case ZipZielNichtSchreibbar: return QStringLiteral("Die entpackte Datei konnte nicht an ihren Platz geschrieben werden");
    case ZipEintraegeVerloren:
        // The number comes from the latest repair on this object, so the text has to be fetched
        // before another one resets it.
        return m_verloren == 1 ? QStringLiteral("Bei der Reparatur ging 1 Eintrag verloren")
                               : QStringLiteral("Bei der Reparatur gingen %1 Einträge verloren").arg(m_verloren);
    default: return QStringLiteral("Unbekannter Fehler %1").arg(code);
    }
}

// Kept apart from the texts for unpacking because shared codes need other words here: for
// ZipNameUnzulaessig the file was not backed up, there the entry was not unpacked.
QString ZipSteuerung::BeschreibungPacken(int code) const {
    switch (code) {
    case 0: return QStringLiteral("Kein Fehler");
    case ZipPackAbgebrochen: return QStringLiteral("Die Sicherung wurde abgebrochen; das Archiv blieb unverändert");
    case ZipPackTemporaereDatei: return QStringLiteral("Die temporäre Datei neben dem Archiv konnte nicht angelegt werden");
    case ZipPackLesefehler: return QStringLiteral("Eine Datei konnte nicht vollständig gelesen werden");
    case ZipPackSchreibfehler: return QStringLiteral("Das Archiv konnte nicht geschrieben werden; wahrscheinlich ist der Datenträger voll");
    case ZipPackArchivNichtErzeugt: return QStringLiteral("Das Archiv konnte nicht erzeugt werden");
    case ZipPackQuelleNichtLesbar: return QStringLiteral("Eine Datei konnte nicht zum Lesen geöffnet werden");
    case ZipPackOrdnerFehlt: return QStringLiteral("Der Ordner des Archivs ist nicht vorhanden");
    case ZipSpeicherFehlt: return QStringLiteral("Nicht genügend Arbeitsspeicher");
    case ZipQuelleNichtVorhanden: return QStringLiteral("Die zu sichernde Datei ist nicht vorhanden");
    case ZipArchivNichtGeoeffnet: return QStringLiteral("Das Archiv konnte nicht geöffnet werden");
    case ZipKeinGueltigesArchiv: return QStringLiteral("Die Datei ist kein gültiges ZIP-Archiv");
    case ZipNameUnzulaessig: return QStringLiteral("Der Name des Eintrags ist als Dateiname nicht zulässig; die Datei wurde nicht gesichert");
    default: return QStringLiteral("Unbekannter Fehler %1").arg(code);
    }
}

}  // namespace ziparchiv
