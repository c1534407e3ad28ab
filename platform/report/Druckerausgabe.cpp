/*
 * Prints report pages through QPrinter and works out which printer a job uses.
 * DruckerausgabeOeffnen resolves the printer or fax queue and hands it to an Ausgabe, which
 * creates the QPrinter at the first page it really prints. A job's printer comes from its choice
 * in memory, then from the JSON companion file beside the project, then from the system default.
 * Choices per job and the optional print file are process-wide state; while a print file is set,
 * pages go there as PDF.
 */
#include "platform/report/Druckerausgabe.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <map>

#include "platform/report/Dialogskript.h"
#include "platform/report/Druckwerk.h"
#include "platform/report/Projekt.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"

namespace report {

namespace {

constexpr const char* Format = "Taldrin-Druckereinstellung";
constexpr qint64 MaxBegleitgroesse = 64 * 1024;

// Keyed by job number. Being a std::map, it keeps references handed out by DruckwahlDesJobs valid
// until that job's entry is erased.
std::map<int32_t, Druckwahl>& wahlen() {
    static std::map<int32_t, Druckwahl> w;
    return w;
}

QString& druckdatei() {
    static QString d;
    return d;
}

bool druckerVorhanden(const QString& name) { return !QPrinterInfo::printerInfo(name).isNull(); }

QString keinDrucker(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("Es ist kein Drucker eingerichtet.");
    return QStringLiteral("Der Drucker \"") + name + QStringLiteral("\" ist nicht vorhanden.");
}

// A printer that fails its first page with -11: the run reports a missing
// printer the same way as one that fails on the way.
class Druckerausgabe : public Ausgabe {
public:
    // A non-empty fehlt makes seite and beenden fail with that text. A copy count below 1 becomes
    // 1.
    Druckerausgabe(QString drucker, int kopien, int ersteSeite, QString fehlt)
        : m_drucker(std::move(drucker)), m_kopien(std::max(1, kopien)), m_ersteSeite(ersteSeite), m_fehlt(std::move(fehlt)) {
        if (!m_fehlt.isEmpty()) m_code = DruckDruckerfehler;
    }
    ~Druckerausgabe() override { verwerfen(); }

    bool seite(const Seite& s, QString& fehler) override {
        if (!m_fehlt.isEmpty()) {
            fehler = m_fehlt;
            return false;
        }
        // Skipped pages count as success and create no printer: with m_ersteSeite 3, pages 1 and 2
        // return here and page 3 starts the print job.
        if (s.nummer < m_ersteSeite) return true;
        // Width and height already describe the page as it lies, so the orientation stays
        // Portrait; Landscape would swap them.
        const QPageLayout layout(QPageSize(QSizeF(s.breite, s.hoehe), QPageSize::Millimeter), QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // Name, layout and copy count must be set before begin(), which starts the print job.
        if (!m_printer) {
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            if (!druckdatei().isEmpty()) {
                m_printer->setOutputFormat(QPrinter::PdfFormat);
                m_printer->setOutputFileName(druckdatei());
            } else {
                m_printer->setPrinterName(m_drucker);
            }
            m_printer->setDocName(QStringLiteral("Taldrin"));
            m_printer->setFullPage(true);
            m_printer->setPageLayout(layout);
            m_printer->setCopyCount(m_kopien);
            if (!m_painter.begin(m_printer.get())) return misslungen(fehler);
        } else {
            // A changed layout takes effect with the next newPage(), so it has to be set first;
            // this lets page sizes differ within one job.
            m_printer->setPageLayout(layout);
            if (!m_printer->newPage()) return misslungen(fehler);
        }
        SeiteZeichnen(m_painter, s);
        return true;
    }

    bool beenden(QString& fehler) override {
        if (!m_fehlt.isEmpty()) {
            fehler = m_fehlt;
            return false;
        }
        // Also reached when every page lay before m_ersteSeite.
        if (!m_printer) return true;  // nothing to print
        const bool ok = m_painter.end();
        // Read after end(), which finishes the job, and before the printer is released.
        const bool fehlerhaft = m_printer->printerState() == QPrinter::Error;
        m_printer.reset();
        if (!ok || fehlerhaft) {
            m_code = DruckDruckfehler;
            fehler = QStringLiteral("Der Druck auf \"") + m_drucker + QStringLiteral("\" ist misslungen.");
            return false;
        }
        return true;
    }

    // Does nothing once beenden has released the printer, so the destructor leaves a finished
    // print alone. Otherwise the job is aborted before the painter ends, and the partial print
    // file is removed.
    void verwerfen() override {
        if (!m_printer) return;
        m_printer->abort();
        if (m_painter.isActive()) m_painter.end();
        m_printer.reset();
        if (!druckdatei().isEmpty()) QFile::remove(druckdatei());
    }

    int32_t fehlercode() const override { return m_code; }

private:
    bool misslungen(QString& fehler) {
        m_code = DruckDruckfehler;
        fehler = QStringLiteral("Der Druck auf \"") + m_drucker + QStringLiteral("\" ist misslungen.");
        return false;
    }

    QString m_drucker;
    int m_kopien;
    int m_ersteSeite;
    QString m_fehlt;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    // Stays at this value until a missing printer or a failed print sets a more specific code.
    int32_t m_code = DruckAusgabefehler;
};

// "Faxausgabe": the queue to send through; empty when cancelled or none.
QString faxWaehlen(QString& fehler) {
    const QStringList namen = QPrinterInfo::availablePrinterNames();
    if (namen.isEmpty()) {
        fehler = QStringLiteral("Es ist keine Faxwarteschlange eingerichtet.");
        return {};
    }
    QDialog d;
    d.setWindowTitle(QStringLiteral("Faxausgabe"));
    auto* l = new QVBoxLayout(&d);
    l->addWidget(new QLabel(QStringLiteral("Faxwarteschlange:"), &d));
    auto* liste = new QListWidget(&d);
    // The object name lets a Dialogskript step find the list with findChild.
    liste->setObjectName(QStringLiteral("Warteschlangen"));
    liste->addItems(namen);
    liste->setCurrentRow(0);
    l->addWidget(liste);
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(knoepfe);
    // The list belongs to d, so it can still be read after the dialog closes, until this function
    // returns.
    if (DialogAusfuehren(d) != QDialog::Accepted || !liste->currentItem()) {
        fehler = QStringLiteral("Es wurde keine Faxwarteschlange gewählt.");
        return {};
    }
    return liste->currentItem()->text();
}

}  // namespace

QString Begleitdatei(const QString& projektdatei) {
    // ".LST" -> ".LSP", ".CRD" -> ".CRP", ".LBL" -> ".LBP", in the name's own case
    if (!ProjektartAusDateiname(projektdatei)) return projektdatei + QStringLiteral(".LSP");
    // Just the last letter changes, and its case decides: "a.LST" gives "a.LSP", "a.crd" gives
    // "a.crp".
    QString d = projektdatei;
    const bool klein = d.back().isLower();
    d.chop(1);
    return d + (klein ? u'p' : u'P');
}

// Returns false with e at its defaults when the file is missing or unusable. An unusable one is
// also renamed, so reading can change the disk.
bool DruckereinstellungLesen(const QString& projektdatei, Druckereinstellung& e) {
    e = Druckereinstellung();
    const QString datei = Begleitdatei(projektdatei);
    QFile f(datei);
    if (!f.exists()) return false;
    QByteArray bytes;
    // A file over 65536 bytes, or one that can't be opened, leaves bytes empty; that fails to
    // parse and is handled like a damaged file.
    if (f.open(QIODevice::ReadOnly) && f.size() <= MaxBegleitgroesse) bytes = f.readAll();
    f.close();
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    const QJsonObject o = doc.object();
    // Format and Drucker are required. A missing Papier reads as empty, and an Ausrichtung other
    // than "Querformat" as portrait.
    const bool gut = pe.error == QJsonParseError::NoError && doc.isObject() &&
                     o.value(QStringLiteral("Format")).toString() == QLatin1String(Format) &&
                     o.value(QStringLiteral("Drucker")).isString();
    if (!gut) {
        // Kept aside for a look, out of the way of the next save.
        const QString defekt = datei + QStringLiteral(".defekt");
        // rename() doesn't overwrite, so an earlier .defekt file has to go first.
        QFile::remove(defekt);
        QFile::rename(datei, defekt);
        return false;
    }
    e.drucker = o.value(QStringLiteral("Drucker")).toString();
    e.papier = o.value(QStringLiteral("Papier")).toString();
    e.quer = o.value(QStringLiteral("Ausrichtung")).toString() == QLatin1String("Querformat");
    return true;
}

bool DruckereinstellungSchreiben(const QString& projektdatei, const Druckereinstellung& e, QString& fehler) {
    QJsonObject o;
    o.insert(QStringLiteral("Format"), QLatin1String(Format));
    o.insert(QStringLiteral("Drucker"), e.drucker);
    o.insert(QStringLiteral("Papier"), e.papier);
    o.insert(QStringLiteral("Ausrichtung"), e.quer ? QStringLiteral("Querformat") : QStringLiteral("Hochformat"));
    // QSaveFile replaces the target at commit(), so a failed write leaves the previous settings
    // intact.
    QSaveFile f(Begleitdatei(projektdatei));
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson(QJsonDocument::Indented)) < 0 || !f.commit()) {
        fehler = QStringLiteral("Die Druckereinstellung lässt sich nicht speichern: ") + f.errorString();
        return false;
    }
    return true;
}

void DruckereinstellungLoeschen(const QString& projektdatei) { QFile::remove(Begleitdatei(projektdatei)); }

// Creates a default entry if the job has none.
Druckwahl& DruckwahlDesJobs(int32_t job) { return wahlen()[job]; }
void DruckwahlLoeschen(int32_t job) { wahlen().erase(job); }

void DruckwahlNeuerLauf(int32_t job) { wahlen().erase(job); }

QString DruckerDesJobs(int32_t job) {
    auto it = wahlen().find(job);
    // The flag decides, not the name: an entry without it falls through to the companion file.
    if (it != wahlen().end() && it->second.druckerGewaehlt) return it->second.drucker;
    // The cast yields null for a job without a Druckwerk, which leaves the system default.
    if (auto* w = dynamic_cast<Druckwerk*>(Maschine(job))) {
        Druckereinstellung e;
        if (DruckereinstellungLesen(w->Projektdatei(), e) && !e.drucker.isEmpty()) return e.drucker;
    }
    return QPrinterInfo::defaultPrinterName();
}

bool DruckerMachtKopien(const QString& drucker) {
    // With a print file set the answer is false, whatever the printer can do.
    if (!druckdatei().isEmpty() || drucker.isEmpty() || !druckerVorhanden(drucker)) return false;
    QPrinter p;
    p.setPrinterName(drucker);
    return p.supportsMultipleCopies();
}

void DruckdateiSetzen(const QString& datei) { druckdatei() = datei; }

std::unique_ptr<Ausgabe> DruckerausgabeOeffnen(const Ausgabeziel& z, QString& fehler) {
    // count() comes first because operator[] would add an entry for a job that has none.
    const int ersteSeite = wahlen().count(z.job) ? wahlen()[z.job].ersteSeite : 1;
    QString drucker, fehlt;
    if (z.ziel == 16) {
        drucker = faxWaehlen(fehlt);
    } else {
        drucker = DruckerDesJobs(z.job);
        // A print file needs no installed printer, so the check is skipped then.
        if (druckdatei().isEmpty() && (drucker.isEmpty() || !druckerVorhanden(drucker))) fehlt = keinDrucker(drucker);
    }
    if (!fehlt.isEmpty()) fehler = fehlt;
    // An object is returned even when no printer was found or the fax choice was cancelled; its
    // first seite call then reports fehlt.
    return std::make_unique<Druckerausgabe>(drucker, z.kopien, ersteSeite, fehlt);
}

}  // namespace report
