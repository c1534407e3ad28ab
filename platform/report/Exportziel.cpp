/*
 * Turns an export request into an output object and handles what surrounds the formats themselves.
 * ExportOeffnen settles format, file and archive name, asking the user where needed, and wraps the
 * format's writer in an Exportausgabe, whose beenden finishes the file, then packs it, then mails
 * it. Zieldatei collects bytes in a temporary file that takes the target's name only at the end,
 * so a failed write leaves an older target as it was. InhaltLesen regroups a page's flat command
 * list into blocks. Last result, simulated error and dialog script are globals shared by all
 * exports.
 */
#include "platform/report/Exportziel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>

#include "platform/report/Exportinhalt.h"
#include "platform/report/RtfAusgabe.h"
#include "platform/report/XlsxAusgabe.h"
#include "platform/report/XmlAusgabe.h"
#include "platform/zip/Zip.h"

namespace report {

namespace {
// An errno value that makes writing fail as if the system had reported it; 0 means off.
int g_simulierterFehler = 0;
// Path of the last finished export: the archive once packing worked, otherwise the file itself,
// empty if the format failed to finish.
QString g_zuletzt;
QString g_gesendet;
ExportdialogSkript* g_skript = nullptr;
constexpr qsizetype Puffergroesse = 1 << 16;

QString U(const char* s) { return QString::fromUtf8(s); }

bool formatIst(const QString& f, const char* name) { return f.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

// XLS is the one format whose ending differs from its name; "PDF" simply gives ".pdf".
QString endungZu(const QString& format) {
    if (formatIst(format, "XLS")) return QStringLiteral(".xlsx");
    return u'.' + format.toLower();
}

QString filterZu(const QString& format) {
    if (formatIst(format, "PDF")) return U("PDF-Dokument (*.pdf)");
    if (formatIst(format, "XML")) return U("XML-Datei (*.xml)");
    if (formatIst(format, "RTF")) return U("RTF-Dokument (*.rtf)");
    if (formatIst(format, "XLS")) return U("Excel-Arbeitsmappe (*.xlsx)");
    return U("Alle Dateien (*)");
}

// A PDF failure as the other formats word it: the reason from the system's
// text, in German where it is a known one.
QString pdfFehler(const QString& datei, const QString& detail) {
    // Only the text tells a failed creation from a failed write, so this phrase must match the
    // wording that arrives in detail.
    const bool anlegen = detail.contains(U("lässt sich nicht anlegen"));
    // Finds the error number back by looking for the system's own message in detail; the first
    // match wins, and without one the text below names no reason.
    for (int e : {ENOSPC, EACCES, EROFS, EDQUOT, EIO, ENOENT, EPERM}) {
        if (detail.contains(QString::fromLocal8Bit(std::strerror(e)), Qt::CaseInsensitive)) return ExportFehlertext(datei, e, anlegen);
    }
    return U("Die Exportdatei \"") + QFileInfo(datei).fileName() + U("\" konnte nicht geschrieben werden.");
}

// Puts PdfAusgabe behind the same error texts as the other formats and checks the simulated error
// before each page and before finishing. A page that fails discards the PDF.
class PdfExport : public Ausgabe {
public:
    // Members are initialised in the order of their declaration, so m_datei copies the name before
    // m_pdf takes it by move. Swapping the two members would leave m_datei empty.
    explicit PdfExport(QString datei) : m_datei(datei), m_pdf(std::move(datei)) {}
    bool seite(const Seite& s, QString& fehler) override {
        if (SimulierterSchreibfehler()) return fehlerMelden(ExportFehlertext(m_datei, SimulierterSchreibfehler()), fehler);
        if (m_pdf.seite(s, fehler)) return true;
        return fehlerMelden(pdfFehler(m_datei, fehler), fehler);
    }
    bool beenden(QString& fehler) override {
        if (SimulierterSchreibfehler()) {
            m_pdf.verwerfen();
            fehler = ExportFehlertext(m_datei, SimulierterSchreibfehler());
            return false;
        }
        if (m_pdf.beenden(fehler)) return true;
        fehler = pdfFehler(m_datei, fehler);
        return false;
    }
    void verwerfen() override { m_pdf.verwerfen(); }

private:
    bool fehlerMelden(const QString& text, QString& fehler) {
        m_pdf.verwerfen();
        fehler = text;
        return false;
    }
    QString m_datei;
    PdfAusgabe m_pdf;
};

// The chosen format, and the archive after it.
class Exportausgabe : public Ausgabe {
public:
    // Clears the mail message at once, so an earlier export's message can't be taken for this
    // one's.
    Exportausgabe(std::unique_ptr<Ausgabe> format, QString datei, QString archiv, std::optional<Exportmail> mail)
        : m_format(std::move(format)), m_datei(std::move(datei)), m_archiv(std::move(archiv)), m_mail(std::move(mail)) {
        g_gesendet.clear();
    }
    // An export dropped before beenden is discarded. After beenden or verwerfen m_format is null,
    // so a finished file isn't touched.
    ~Exportausgabe() override {
        if (m_format) m_format->verwerfen();
    }
    // Needs a live m_format, so no page may come after beenden or verwerfen.
    bool seite(const Seite& s, QString& fehler) override { return m_format->seite(s, fehler); }
    bool beenden(QString& fehler) override {
        g_zuletzt.clear();
        g_gesendet.clear();
        const bool ok = m_format->beenden(fehler);
        // Releases the writer on success and failure alike, before the finished file is packed or
        // mailed.
        m_format.reset();
        // Set before packing, so that it still names the kept file when the archive fails.
        if (ok) g_zuletzt = m_datei;
        if (!ok) return false;
        if (m_archiv.isEmpty()) return mailen(fehler);
        const ziparchiv::ZipErgebnis z = ziparchiv::DateiPacken(m_archiv, m_datei);
        if (!z.ok()) {
            // The export stays, so nothing the user asked for is lost.
            fehler = U("Das ZIP-Archiv \"") + QFileInfo(m_archiv).fileName() + U("\" konnte nicht geschrieben werden: ") +
                     z.Beschreibung + U(" Die Exportdatei \"") + QFileInfo(m_datei).fileName() + U("\" bleibt erhalten.");
            return false;
        }
        // The loose file goes only after the archive is complete; from here on the archive is the
        // result and the mail's attachment.
        QFile::remove(m_datei);
        g_zuletzt = m_archiv;
        return mailen(fehler);
    }
    void verwerfen() override {
        if (m_format) m_format->verwerfen();
        m_format.reset();
    }

private:
    // Only once the file is whole; the file stays whatever the mail's outcome.
    bool mailen(QString& fehler) {
        if (!m_mail) return true;
        const mail::MailErgebnis r = ExportMailVersenden(*m_mail, g_zuletzt);
        if (r.ok()) g_gesendet = VersandText(r, g_zuletzt);
        // A mail cancelled by the user doesn't make the export fail; g_gesendet then stays empty,
        // so no message claims it was sent.
        if (r.ok() || r.Nummer == mail::MailAbgebrochen) return true;
        fehler = r.Beschreibung + U(" Die Exportdatei \"") + QFileInfo(g_zuletzt).fileName() + U("\" bleibt erhalten.");
        return false;
    }
    std::unique_ptr<Ausgabe> m_format;
    QString m_datei, m_archiv;
    std::optional<Exportmail> m_mail;
};

}  // namespace

// The blocks only point into the page's commands and their contents, so the page must outlive the
// result and stay unchanged.
std::vector<Inhaltsblock> InhaltLesen(const Seite& s) {
    std::vector<Inhaltsblock> bloecke;
    bool inObjekt = false;
    for (const Zeichenbefehl& b : s.befehle) {
        if (b.art == Zeichenbefehl::Art::Inhalt && b.inhalt) {
            if (b.inhalt->art == Exportinhalt::Art::Objekt) {
                Inhaltsblock k;
                k.objekt = b.inhalt.get();
                k.x = b.lage.x();
                k.y = b.lage.y();
                bloecke.push_back(std::move(k));
                inObjekt = true;
            } else {
                // Starts a new run when an object came in between. Rows A, B, object O with its
                // texts, then row C give three blocks: A and B, O, C. Other commands between two
                // rows don't split a run.
                if (inObjekt || bloecke.empty() || bloecke.back().objekt) {
                    Inhaltsblock k;
                    k.x = b.lage.x();
                    k.y = b.lage.y();
                    bloecke.push_back(std::move(k));
                }
                bloecke.back().zeilen.push_back(b.inhalt.get());
                inObjekt = false;
            }
        } else if (inObjekt && (b.art == Zeichenbefehl::Art::Text || b.art == Zeichenbefehl::Art::Html)) {
            // Text commands after a table line are passed over, since the line's cells already
            // carry their text.
            bloecke.back().texte.push_back(&b);
        }
    }
    std::stable_sort(bloecke.begin(), bloecke.end(), [](const Inhaltsblock& a, const Inhaltsblock& b) {
        if (std::abs(a.y - b.y) > 0.5) return a.y < b.y;
        return a.x < b.x - 0.5;
    });
    return bloecke;
}

QString Klartext(const Zeichenbefehl& z) {
    if (z.art == Zeichenbefehl::Art::Html) return QTextDocumentFragment::fromHtml(z.text).toPlainText();
    return z.text;
}

// ExportOeffnen also uses this as its list of known formats besides PDF. A name added here needs
// its own branch there, or it ends up in the final else and is written as XLSX.
bool ExportMitInhalt(const QString& format) {
    return formatIst(format, "XML") || formatIst(format, "RTF") || formatIst(format, "XLS");
}

const char* ZeilenartName(Zeilenart a) {
    switch (a) {
    case Zeilenart::Kopf: return "Kopf";
    case Zeilenart::Daten: return "Daten";
    case Zeilenart::Gruppe: return "Gruppe";
    case Zeilenart::Fuss: return "Fuss";
    case Zeilenart::Ende: return "Ende";
    }
    // Reached only by a value outside the enumeration.
    return "Daten";
}

// Falls back to the home folder when the system names no documents folder or the named one doesn't
// exist.
QString Dokumentenordner() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!d.isEmpty() && QFileInfo(d).isDir()) return d;
    return QDir::homePath();
}

QString ZuletztExportiert() { return g_zuletzt; }
QString ZuletztGesendet() { return g_gesendet; }
// Hands the message out once: it is emptied in the same step, so a second call returns an empty
// string.
QString VersandmeldungNehmen() { return std::exchange(g_gesendet, QString()); }

// The recipients move with the wording. With An = A and Blindkopie = B a sent mail reads "...
// wurde an A und als Blindkopie an B gesendet.", while the desktop form puts them before "wurde".
QString VersandText(const mail::MailErgebnis& r, const QString& datei) {
    QString t = QStringLiteral("Die E-Mail mit der Anlage \"") + QFileInfo(datei).fileName() + u'"';
    QString wem = r.An.isEmpty() ? QString() : QStringLiteral(" an ") + r.An;
    if (!r.Blindkopie.isEmpty())
        wem += (wem.isEmpty() ? QStringLiteral(" als Blindkopie an ") : QStringLiteral(" und als Blindkopie an ")) +
               r.Blindkopie;
    if (r.AnDesktop) return t + wem + QStringLiteral(" wurde an das E-Mail-Programm des Desktops übergeben.");
    return t + QStringLiteral(" wurde") + wem + QStringLiteral(" gesendet.");
}

QString AbbruchDetail() { return U("Der Export wurde abgebrochen."); }
// Cancelling is told from a real failure by the exact text alone, so callers must pass the detail
// on unchanged.
bool AusgabeAbgebrochen(const QString& detail) { return detail == AbbruchDetail(); }

QString Systemfehlertext(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT: return U("Kein Speicherplatz auf dem Datenträger.");
    case EACCES:
    case EPERM: return U("Zugriff verweigert.");
    case EROFS: return U("Der Datenträger ist schreibgeschützt.");
    case ENOENT: return U("Der Ordner ist nicht vorhanden.");
    case ENOTDIR: return U("Der Pfad ist kein Ordner.");
    case EISDIR: return U("Unter diesem Namen besteht ein Ordner.");
    case ENAMETOOLONG: return U("Der Dateiname ist zu lang.");
    case EIO: return U("Ein- oder Ausgabefehler des Datenträgers.");
    case EFBIG: return U("Die Datei wird zu groß.");
    // An unlisted number stays visible, for example "Systemfehler 32."
    default: return U("Systemfehler ") + QString::number(e) + U(".");
    }
}

// Shows the file name without its folder; anlegen chooses between the wording for creating and for
// writing.
QString ExportFehlertext(const QString& datei, int e, bool anlegen) {
    return U("Die Exportdatei \"") + QFileInfo(datei).fileName() +
           (anlegen ? U("\" lässt sich nicht anlegen: ") : U("\" konnte nicht geschrieben werden: ")) + Systemfehlertext(e);
}

// For the export "/d/Liste.pdf", an empty zipDatei gives "Liste.Zip" and ".zip" gives "Liste.zip",
// while "Alt\a.zip" comes back as "Alt/a.zip". The result may be relative; the caller supplies the
// folder.
QString ZipArchivname(const QString& zipDatei, const QString& exportdatei) {
    QString z = zipDatei;
    z.replace(u'\\', u'/');
    const QString name = QFileInfo(z).fileName();
    const int punkt = int(name.lastIndexOf(u'.'));
    if (!name.isEmpty() && punkt != 0) return z;  // has a base of its own
    const QString endung = punkt == 0 ? name : QStringLiteral(".Zip");
    const QFileInfo e(exportdatei);
    const QString dateiname = e.fileName();
    const int ep = int(dateiname.lastIndexOf(u'.'));
    // Only the last ending is cut, so "a.b.pdf" gives "a.b". A leading dot doesn't count as an
    // ending, which keeps the base from becoming empty.
    return (ep > 0 ? dateiname.left(ep) : dateiname) + endung;
}

// Stays in force for all later writes until it is set back to 0.
void ExportSchreibfehlerSimulieren(int fehlernummer) { g_simulierterFehler = fehlernummer; }
int SimulierterSchreibfehler() { return g_simulierterFehler; }

// ------------------------------------------------------------ Zieldatei

Zieldatei::Zieldatei(QString ziel) : m_ziel(std::move(ziel)) {}

// Removes the temporary file of an unfinished export; after a successful abschliessen there is
// nothing left to remove.
Zieldatei::~Zieldatei() { verwerfen(); }

bool Zieldatei::oeffnen(QString& fehler) {
    const QFileInfo fi(m_ziel);
    // The temporary file lies in the target's own folder because rename can't cross file systems.
    QByteArray muster = QFile::encodeName(fi.absolutePath() + U("/.") + fi.fileName() + U(".XXXXXX"));
    m_fd = ::mkstemp(muster.data());
    if (m_fd < 0) {
        fehler = ExportFehlertext(m_ziel, errno, true);
        return false;
    }
    ::fchmod(m_fd, 0644);
    // mkstemp has replaced the X's in muster by the name it chose, so the name can be read only
    // now.
    m_temp = QFile::decodeName(muster);
    m_puffer.reserve(Puffergroesse);
    return true;
}

// Reports no failure itself: the first error is kept in m_fehler, later data is dropped, and
// abschliessen returns the error.
void Zieldatei::schreiben(const char* daten, qsizetype laenge) {
    if (m_fehler) return;
    m_puffer.append(daten, laenge);
    // With 65000 bytes waiting, another 1000 make 66000, which passes 65536 and writes the whole
    // buffer.
    if (m_puffer.size() >= Puffergroesse) leeren();
}

bool Zieldatei::leeren() {
    if (m_fehler) return false;
    if (g_simulierterFehler) {
        m_fehler = g_simulierterFehler;
        return false;
    }
    const char* p = m_puffer.constData();
    qsizetype rest = m_puffer.size();
    while (rest > 0) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(m_fd, p, size_t(rest));
        if (n < 0) {
            if (errno == EINTR) continue;
            m_fehler = errno;
            return false;
        }
        p += n;
        rest -= n;
    }
    m_puffer.clear();
    return true;
}

// The order matters: write the rest, sync, close, and only then rename, so the target's name never
// stands for half-written content. The first error is the one reported, and any error prevents the
// rename.
bool Zieldatei::abschliessen(QString& fehler) {
    if (m_fd >= 0) {
        leeren();
        // EINVAL means that this kind of file can't be synced, which is no write error.
        if (!m_fehler && ::fsync(m_fd) != 0 && errno != EINVAL) m_fehler = errno;
        if (::close(m_fd) != 0 && !m_fehler) m_fehler = errno;
        m_fd = -1;
    }
    if (!m_fehler && g_simulierterFehler) m_fehler = g_simulierterFehler;
    if (!m_fehler && ::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_ziel).constData()) != 0)
        m_fehler = errno;
    if (m_fehler) {
        fehler = ExportFehlertext(m_ziel, m_fehler);
        verwerfen();
        return false;
    }
    // The temporary name is gone after the rename; clearing it keeps the destructor from unlinking
    // it.
    m_temp.clear();
    return true;
}

// Works at any stage, since each step checks whether there is something to close or delete; a
// second call does nothing.
void Zieldatei::verwerfen() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) ::unlink(QFile::encodeName(m_temp).constData());
    m_temp.clear();
    m_puffer.clear();
}

// -------------------------------------------------------------- dialog

ExportdialogSkript::ExportdialogSkript() : m_vorher(g_skript) { g_skript = this; }
// Puts back the script that was active before, so scripts can be nested if they are destroyed in
// reverse order.
ExportdialogSkript::~ExportdialogSkript() { g_skript = m_vorher; }
ExportdialogSkript* ExportdialogSkript::aktiv() { return g_skript; }

std::optional<QString> ExportdateiErfragen(const QString& ordner, const QString& datei, const QString& format) {
    const QString titel = U("Export speichern");
    const QString filter = filterZu(format);
    if (ExportdialogSkript* s = g_skript) {
        // Records what the dialog would have shown, even when no answer is prepared.
        s->m_anzeigen.push_back({titel, ordner, datei, filter});
        // Without a prepared answer the suggested name is accepted. A prepared nullopt stands for
        // cancelling, and a relative answer is placed in ordner.
        if (s->m_antworten.empty()) return QDir(ordner).filePath(datei);
        std::optional<QString> a = std::move(s->m_antworten.front());
        s->m_antworten.pop_front();
        if (a && !QFileInfo(*a).isAbsolute()) return QDir(ordner).filePath(*a);
        return a;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;  // no window to ask in
    const QString gewaehlt = QFileDialog::getSaveFileName(nullptr, titel, QDir(ordner).filePath(datei), filter);
    if (gewaehlt.isEmpty()) return std::nullopt;
    return gewaehlt;
}

// -------------------------------------------------------------- opening

std::unique_ptr<Ausgabe> ExportOeffnen(const Ausgabeziel& z, QString& fehler) {
    const QString& format = z.format;
    if (format.isEmpty()) {
        fehler = U("Für den Export ist kein Format angegeben.");
        return nullptr;
    }
    if (!formatIst(format, "PDF") && !ExportMitInhalt(format)) {
        fehler = U("Das Exportformat \"") + format + U("\" ist unbekannt.");
        return nullptr;
    }
    QString datei = Exportdatei(z);
    // "0" asks; without the key a named file is written as before, without asking.
    const QString quiet = z.parameterWert(U("Export.Quiet")).trimmed();
    // With no Export.Quiet, a given file name means silent and a missing one means asking. "1" is
    // silent in either case, and any other value asks.
    const bool leise = quiet == QLatin1String("1") || (quiet.isEmpty() && !datei.isEmpty());
    bool gefragt = false;
    if (!leise || datei.isEmpty()) {
        QString ordner = z.parameterWert(U("Export.Path"));
        ordner.replace(u'\\', u'/');
        if (ordner.isEmpty() || !QFileInfo(ordner).isAbsolute()) ordner = Dokumentenordner();
        QString name = datei.isEmpty() ? QString() : QFileInfo(datei).fileName();
        // The folder of a named file takes precedence over Export.Path.
        if (!datei.isEmpty()) ordner = QFileInfo(datei).absolutePath();
        // Reached only with Export.Quiet "1" and no file name: asking is ruled out, so the export
        // can't start.
        if (leise && name.isEmpty()) {
            fehler = U("Für den Export ist keine Datei angegeben.");
            return nullptr;
        }
        const std::optional<QString> a = ExportdateiErfragen(ordner, name, format);
        if (!a) {
            fehler = AbbruchDetail();
            return nullptr;
        }
        datei = QDir::cleanPath(*a);
        // "Liste" becomes "Liste.xlsx" for XLS, while a name with an ending of its own, such as
        // "Liste.alt", is kept.
        if (QFileInfo(datei).suffix().isEmpty()) datei += endungZu(format);
        gefragt = true;
    }
    QString archiv;
    if (z.parameterWert(U("Export.SaveAsZIP")).trimmed() == QLatin1String("1")) {
        QString ordner = z.parameterWert(U("Export.ZIPPath"));
        ordner.replace(u'\\', u'/');
        // The archive goes beside the file the user picked.
        if (gefragt || ordner.isEmpty()) ordner = QFileInfo(datei).absolutePath();
        else if (!QFileInfo(ordner).isAbsolute()) ordner = QDir(Dokumentenordner()).filePath(ordner);
        const QString name = ZipArchivname(z.parameterWert(U("Export.ZIPFile")), datei);
        // An absolute name in Export.ZIPFile overrides the folder worked out above.
        archiv = QFileInfo(name).isAbsolute() ? name : QDir::cleanPath(QDir(ordner).filePath(name));
    }
    std::unique_ptr<Ausgabe> a;
    if (formatIst(format, "PDF")) a = std::make_unique<PdfExport>(datei);
    else if (formatIst(format, "XML")) a = std::make_unique<XmlAusgabe>(datei, z);
    else if (formatIst(format, "RTF")) a = std::make_unique<RtfAusgabe>(datei, z);
    else a = std::make_unique<XlsxAusgabe>(datei, z);
    // An empty archiv tells Exportausgabe to leave the file unpacked.
    return std::make_unique<Exportausgabe>(std::move(a), datei, archiv, ExportmailLesen(z));
}

}  // namespace report
