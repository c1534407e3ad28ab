#include "platform/zip/Zip.h"
#include "platform/zip/ZipIntern.h"

#include <QHash>
#include <QSet>

#include "platform/files/Dateisync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace ziparchiv {

namespace {

struct Auswahl {
    zip_uint64_t index = 0;
    QString name;
    zip_stat_t st;
};

bool alleGemeint(const QList<ZipName>& namen) {
    if (namen.isEmpty()) return true;
    for (const ZipName& n : namen)
        if (n.Name == QLatin1String("*") || n.Name == QLatin1String("*.*")) return true;
    return false;
}

// A name matches an entry without regard to case; * and ? stand for any run
// of characters and any one character. Plain names are looked up, so that a
// list of thousands costs no more than one pass.
class Namensfilter {
public:
    explicit Namensfilter(const QList<ZipName>& namen) {
        for (const ZipName& n : namen) {
            if (n.Name.contains(u'*') || n.Name.contains(u'?')) {
                m_muster.push_back({QRegularExpression(QRegularExpression::wildcardToRegularExpression(n.Name),
                                                       QRegularExpression::CaseInsensitiveOption),
                                    false});
            } else {
                m_namen.insert(n.Name.toCaseFolded(), false);
            }
        }
    }
    bool passt(const QString& eintrag) {
        bool ja = false;
        if (!m_namen.isEmpty()) {
            const auto it = m_namen.find(eintrag.toCaseFolded());
            if (it != m_namen.end()) {
                *it = true;
                ja = true;
            }
        }
        for (Muster& m : m_muster) {
            if (m.ausdruck.match(eintrag).hasMatch()) {
                m.getroffen = true;
                ja = true;
            }
        }
        return ja;
    }
    int ungetroffen() const {
        int n = 0;
        for (const bool getroffen : m_namen) n += getroffen ? 0 : 1;
        for (const Muster& m : m_muster) n += m.getroffen ? 0 : 1;
        return n;
    }

private:
    struct Muster {
        QRegularExpression ausdruck;
        bool getroffen = false;
    };
    QHash<QString, bool> m_namen;  // folded name -> an entry matched it
    std::vector<Muster> m_muster;
};

// CP437 shows control bytes as pictures, so the stored bytes are checked too.
bool steuerzeichenFrei(const char* roh) {
    for (const auto* p = reinterpret_cast<const unsigned char*>(roh); *p; ++p)
        if (*p < 32 || *p == 127) return false;
    return true;
}

struct Fertig {
    std::unique_ptr<Zieldatei> datei;
    QString name;
};

// A file (or an entry of a system that stores no type); a link, a device
// or a pipe is none.
bool gewoehnlicheDatei(zip_t* za, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attribute = 0;
    if (zip_file_get_external_attributes(za, index, 0, &system, &attribute) != 0) return false;
    if (system != ZIP_OPSYS_UNIX) return true;
    const mode_t art = mode_t(attribute >> 16) & S_IFMT;
    return art == 0 || art == S_IFREG;
}

}  // namespace

int ZipSteuerung::entpacken() {
    Lauf lauf(*this);
    lauf.gestartet();
    auto fehlschlag = [&](int code) {
        lauf.fehler(code);
        return beenden(code);
    };
    int code = 0;
    ArchivZeiger za = archivLesen(Archiv, 0, code);
    if (!za) return fehlschlag(code);
    if (Zielordner.isEmpty() || !QDir().mkpath(Zielordner)) return fehlschlag(ZipZielNichtSchreibbar);

    const bool alle = alleGemeint(Namen);
    Namensfilter filter(alle ? QList<ZipName>{} : Namen);
    std::vector<Auswahl> auswahl;
    std::set<QString> pfade;
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        Auswahl a;
        a.index = static_cast<zip_uint64_t>(i);
        const char* roh = zip_get_name(za.get(), a.index, ZIP_FL_ENC_GUESS);
        if (!roh) continue;
        a.name = QString::fromUtf8(roh);
        if (a.name.endsWith(u'/')) {  // a folder entry: nothing to write
            if (MitOrdnern && !EintragPfadSicher(a.name.chopped(1))) lauf.fehler(ZipNameUnzulaessig);
            continue;
        }
        if (!alle && !filter.passt(a.name)) continue;
        zip_stat_init(&a.st);
        if (zip_stat_index(za.get(), a.index, 0, &a.st) != 0) {
            lauf.fehler(ZipEintragBeschaedigt);
            continue;
        }
        const char* gespeichert = zip_get_name(za.get(), a.index, ZIP_FL_ENC_RAW);
        if (!(MitOrdnern ? EintragPfadSicher(a.name) : EintragNameSicher(a.name)) || !gespeichert ||
            !steuerzeichenFrei(gespeichert)) {
            lauf.fehler(ZipNameUnzulaessig);
            continue;
        }
        if (MitOrdnern && (!gewoehnlicheDatei(za.get(), a.index) || !pfade.insert(a.name).second)) {
            lauf.fehler(ZipNameUnzulaessig);
            continue;
        }
        lauf.gesamt += static_cast<int64_t>(a.st.size);
        auswahl.push_back(a);
    }
    for (int i = filter.ungetroffen(); i > 0; --i) lauf.fehler(ZipKeinPassenderEintrag);
    if (auswahl.empty()) {
        if (lauf.ersterFehler == 0) lauf.fehler(ZipKeinPassenderEintrag);
        return beenden(lauf.ersterFehler);
    }
    // a tree is unpacked whole or not at all: a bad name stops it before a byte is written
    if (MitOrdnern && lauf.ersterFehler != 0) return beenden(lauf.ersterFehler);

    // Every file is written beside its target first; the targets are
    // replaced only once all of them were read completely, so a cancel or a
    // full disk leaves each existing file as it was.
    std::vector<Fertig> fertig;
    std::unique_ptr<char[]> puffer(new char[ZipPuffergroesse]);
    const QDir ziel(Zielordner);
    for (const Auswahl& a : auswahl) {
        const auto groesse = static_cast<int64_t>(a.st.size);
        const auto gepackt = static_cast<int64_t>(a.st.comp_size);
        if (FileStartedDecompressing) FileStartedDecompressing(a.name, groesse, gepackt);
        if (lauf.nachrichten()) return beenden(ZipEntpackenAbgebrochen);
        const QString zielPfad = ziel.filePath(a.name);
        if (MitOrdnern && !QDir().mkpath(QFileInfo(zielPfad).absolutePath())) {
            lauf.fehler(ZipZielNichtSchreibbar);
            continue;
        }
        auto datei = std::make_unique<Zieldatei>(zielPfad, Naht);
        if (int e = datei->oeffnen()) {
            if (istDatentraegerVoll(e)) return fehlschlag(ZipDatentraegerVoll);
            lauf.fehler(ZipZielNichtSchreibbar);
            continue;
        }
        const int c = eintragLesen(za.get(), a.index, groesse, lauf, puffer.get(), [&datei](const char* d, size_t n) {
            const int e = datei->schreiben(d, n);
            return e == 0 ? 0 : istDatentraegerVoll(e) ? int(ZipDatentraegerVoll) : int(ZipZielNichtSchreibbar);
        });
        if (c == ZipEntpackenAbgebrochen) return beenden(c);
        if (c == ZipDatentraegerVoll || c == ZipSpeicherFehlt) return fehlschlag(c);
        if (c != 0) {
            datei->verwerfen();
            lauf.fehler(c);
            // An abort asked for in the answer to this error, even at the
            // last entry, replaces nothing.
            if (lauf.nachrichten()) return beenden(ZipEntpackenAbgebrochen);
            continue;
        }
        if (FileDecompressed) FileDecompressed(a.name, groesse, gepackt);
        if (lauf.abbruch) return beenden(ZipEntpackenAbgebrochen);
        if (const int e = datei->schliessen(static_cast<int64_t>(a.st.mtime))) {
            if (istDatentraegerVoll(e)) return fehlschlag(ZipDatentraegerVoll);
            lauf.fehler(ZipZielNichtSchreibbar);
            continue;
        }
        fertig.push_back({std::move(datei), a.name});
    }
    // One wait for the disk instead of one per file: every file's data is
    // put on disk at once before any target is replaced; a failure there
    // replaces none. Each folder is synced once after its renames.
    QSet<QString> ordner;
    for (const Fertig& f : fertig) ordner.insert(QFileInfo(f.datei->ziel()).absolutePath());
    for (const QString& o : std::as_const(ordner)) {
        if (const int e = dateien::DateisystemSyncen(o)) {
            for (Fertig& f : fertig) f.datei->verwerfen();
            return fehlschlag(istDatentraegerVoll(e) ? int(ZipDatentraegerVoll) : int(ZipZielNichtSchreibbar));
        }
    }
    for (Fertig& f : fertig) {
        if (VorErsetzen && !VorErsetzen(f.datei->ziel())) {
            f.datei->verwerfen();
        } else if (int e = f.datei->uebernehmen()) {
            lauf.fehler(istDatentraegerVoll(e) ? int(ZipDatentraegerVoll) : int(ZipZielNichtSchreibbar));
        } else if (MitOrdnern &&
                   ::chmod(QFile::encodeName(f.datei->ziel()).constData(), mode_t(Modi.value(f.name, 0644))) != 0) {
            lauf.fehler(ZipZielNichtSchreibbar);
        }
    }
    for (const QString& o : std::as_const(ordner)) dateien::OrdnerSyncen(o);
    return beenden(lauf.ersterFehler);
}

}  // namespace ziparchiv
