/*
 * Takes finished pages to their target: AusgabeOeffnen picks the output by number, seite then
 * takes one page at a time, and beenden or verwerfen ends the run. The PDF output opens its file,
 * writer and painter together at the first page and closes them in the reverse order. Its first
 * failure sets m_fehler, after which further pages are refused and beenden only cleans up.
 */
#include "platform/report/Ausgabe.h"

#include "platform/report/Exportziel.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/report/Druckerausgabe.h"
#include "platform/report/VorschauSpeicher.h"

namespace report {

QString Ausgabeziel::parameterWert(const QString& schluessel) const {
    // Finds a value only when the map's keys were stored in upper case: "Export.Path" is looked up
    // as "EXPORT.PATH".
    auto it = parameter.find(schluessel.toUpper());
    return it == parameter.end() ? QString() : it->second;
}

QString Exportdatei(const Ausgabeziel& z) {
    QString pfad = z.parameterWert(QStringLiteral("Export.Path"));
    QString datei = z.parameterWert(QStringLiteral("Export.File"));
    pfad.replace(u'\\', u'/');
    datei.replace(u'\\', u'/');
    if (datei.isEmpty()) return {};
    // An absolute file name wins over Export.Path. Otherwise "/tmp/aus" and "liste.pdf" give
    // "/tmp/aus/liste.pdf".
    if (QFileInfo(datei).isAbsolute()) return QDir::cleanPath(datei);
    if (pfad.isEmpty()) pfad = Dokumentenordner();
    return QDir::cleanPath(QDir(pfad).filePath(datei));
}

PdfAusgabe::PdfAusgabe(QString datei) : m_datei(std::move(datei)) {}

PdfAusgabe::~PdfAusgabe() { verwerfen(); }

bool PdfAusgabe::seite(const Seite& s, QString& fehler) {
    if (m_fehler) return false;
    // The orientation stays Portrait because breite and hoehe already describe the sheet as it
    // lies: 297 by 210 is a landscape page.
    const QPageLayout layout(QPageSize(QSizeF(s.breite, s.hoehe), QPageSize::Millimeter), QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (!m_writer) {
        m_speicher = std::make_unique<QSaveFile>(m_datei);
        if (!m_speicher->open(QIODevice::WriteOnly)) {
            fehler = QStringLiteral("Die Exportdatei \"") + m_datei + QStringLiteral("\" lässt sich nicht anlegen: ") +
                     m_speicher->errorString();
            m_speicher.reset();
            m_fehler = true;
            return false;
        }
        m_writer = std::make_unique<QPdfWriter>(m_speicher.get());
        m_writer->setResolution(1200);
        m_writer->setCreator(QStringLiteral("Taldrin"));
        m_writer->setPageLayout(layout);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get())) {
            fehler = QStringLiteral("Die Exportdatei \"") + m_datei + QStringLiteral("\" lässt sich nicht beschreiben.");
            m_fehler = true;
            return false;
        }
    } else {
        // A new layout counts from the next page on, so it must be set before newPage. Pages of
        // different sizes can thus share one file.
        m_writer->setPageLayout(layout);
        if (!m_writer->newPage()) {
            fehler = QStringLiteral("Die Exportdatei \"") + m_datei + QStringLiteral("\" lässt sich nicht beschreiben.");
            m_fehler = true;
            return false;
        }
    }
    SeiteZeichnen(*m_painter, s);
    ++m_seiten;
    return true;
}

bool PdfAusgabe::beenden(QString& fehler) {
    if (m_fehler) {
        verwerfen();
        fehler = QStringLiteral("Die Exportdatei \"") + m_datei + QStringLiteral("\" wurde nicht geschrieben.");
        return false;
    }
    if (!m_writer) {  // no page: an empty document still is one page
        Seite leer;
        if (!seite(leer, fehler)) { verwerfen(); return false; }
    }
    // Ending the painter and dropping the writer completes the PDF data in m_speicher; only then
    // may commit put the file in its final place.
    m_painter->end();
    m_painter.reset();
    m_writer.reset();
    if (m_speicher->error() != QFileDevice::NoError || !m_speicher->commit()) {
        fehler = QStringLiteral("Die Exportdatei \"") + m_datei + QStringLiteral("\" konnte nicht geschrieben werden: ") +
                 m_speicher->errorString();
        m_speicher.reset();
        return false;
    }
    m_speicher.reset();
    return true;
}

void PdfAusgabe::verwerfen() {
    // The painter must end before its writer goes, and the writer before the file it writes to. A
    // repeated call finds null pointers and does nothing, so the destructor can call this after
    // beenden too.
    if (m_painter && m_painter->isActive()) m_painter->end();
    m_painter.reset();
    m_writer.reset();
    if (m_speicher) m_speicher->cancelWriting();
    m_speicher.reset();
}

namespace {
std::map<int, Ausgabefabrik>& fabriken() {
    static std::map<int, Ausgabefabrik> f;
    return f;
}
}  // namespace

void AusgabefabrikSetzen(int ziel, Ausgabefabrik fabrik) {
    if (fabrik) fabriken()[ziel] = std::move(fabrik);
    else fabriken().erase(ziel);
}

std::unique_ptr<Ausgabe> AusgabeOeffnen(const Ausgabeziel& z, QString& fehler) {
    auto it = fabriken().find(z.ziel);
    // An installed factory comes before the built-in choice, so it can replace targets 8, 2, 1 and
    // 16 as well.
    if (it != fabriken().end()) return it->second(z, fehler);
    if (z.ziel == 8) return ExportOeffnen(z, fehler);
    if (z.ziel == 2) return VorschauAusgabeOeffnen(z, fehler);
    if (z.ziel == 1 || z.ziel == 16) return DruckerausgabeOeffnen(z, fehler);
    return std::make_unique<Seitenzaehler>();
}

}  // namespace report
