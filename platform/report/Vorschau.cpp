/*
 * Shows the stored pages of a print job in a window with paging and zoom, and puts them out as
 * PDF, mail attachment or print. Pages are read singly from the shared Seitenspeicher; screen and
 * printer both paint them with SeiteZeichnen, while the mail goes through the same PDF writer as
 * saving. The window counts pages from 0 and displays them from 1. A map holds one window per job:
 * VorschauLaufendZeigen opens it while pages are still being added, and VorschauZeigen reuses it
 * or creates it, runs it modally and then deletes it.
 */
#include "platform/report/Vorschau.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "platform/mail/Mail.h"
#include "platform/report/Dialogskript.h"
#include "platform/report/Druckwerk.h"
#include "platform/report/ReportJob.h"
#include "platform/report/VorschauSpeicher.h"
#include "platform/ui/MsgBox.h"

namespace report {

namespace {

// The windows by job. A window can also be deleted by its parent; its QPointer then turns null
// while the entry remains, so users of the map must test the pointer as well as the entry.
std::map<int32_t, QPointer<Seitenansicht>>& fenster() {
    static std::map<int32_t, QPointer<Seitenansicht>> f;
    return f;
}

// The object name given here is the key by which aktion finds the button again; knoepfeAnpassen
// uses the result without a null test, so both places must use the same names. The style's icon
// serves when no theme name is given or the theme lacks the icon.
QAction* aktionNeu(QToolBar* leiste, const char* name, const QString& text, QStyle::StandardPixmap symbol,
                   const char* thema = nullptr, bool mitText = false) {
    const QIcon ersatz = leiste->style()->standardIcon(symbol);
    QAction* a = leiste->addAction(thema ? QIcon::fromTheme(QString::fromLatin1(thema), ersatz) : ersatz, text);
    a->setObjectName(QString::fromLatin1(name));
    if (mitText)
        if (auto* k = qobject_cast<QToolButton*>(leiste->widgetForAction(a))) k->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return a;
}

}  // namespace

Seitenansicht::Seitenansicht(int32_t job, std::shared_ptr<Seitenspeicher> speicher, QWidget* eltern)
    : QDialog(eltern), m_job(job), m_speicher(std::move(speicher)) {
    setWindowTitle(QStringLiteral("Seitenansicht"));
    setObjectName(QStringLiteral("Seitenansicht"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // Receiver and subject for alsEmailSenden; the receiver also appears in the tooltip of the
    // mail button.
    m_empfaenger = OptionstextLesen(job, 24);
    m_betreff = OptionstextLesen(job, 27);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    m_leiste = new QToolBar(this);
    m_leiste->setObjectName(QStringLiteral("Vorschauleiste"));
    l->addWidget(m_leiste);
    connect(aktionNeu(m_leiste, "Erste", QStringLiteral("Erste Seite"), QStyle::SP_MediaSkipBackward),
            &QAction::triggered, this, [this] { zeigen(0); });
    connect(aktionNeu(m_leiste, "Vorige", QStringLiteral("Vorige Seite"), QStyle::SP_MediaSeekBackward),
            &QAction::triggered, this, [this] { zeigen(m_seite - 1); });
    m_nummer = new QSpinBox(m_leiste);
    m_nummer->setObjectName(QStringLiteral("Seitennummer"));
    // Without keyboard tracking, typing 12 reports one change when the entry is finished, instead
    // of going to page 1 first.
    m_nummer->setKeyboardTracking(false);
    m_nummer->setAccessibleName(QStringLiteral("Seite"));
    m_leiste->addWidget(m_nummer);
    m_von = new QLabel(m_leiste);
    m_leiste->addWidget(m_von);
    connect(aktionNeu(m_leiste, "Naechste", QStringLiteral("Nächste Seite"), QStyle::SP_MediaSeekForward),
            &QAction::triggered, this, [this] { zeigen(m_seite + 1); });
    connect(aktionNeu(m_leiste, "Letzte", QStringLiteral("Letzte Seite"), QStyle::SP_MediaSkipForward),
            &QAction::triggered, this, [this] { zeigen(seiten() - 1); });
    m_leiste->addSeparator();
    m_zoomwahl = new QComboBox(m_leiste);
    m_zoomwahl->setObjectName(QStringLiteral("Zoom"));
    // The index of an entry is cast to Zoom and back, so the order here must match the
    // enumeration.
    m_zoomwahl->addItems({QStringLiteral("Ganze Seite"), QStringLiteral("Seitenbreite"), QStringLiteral("100 %")});
    m_leiste->addWidget(m_zoomwahl);
    m_leiste->addSeparator();
    connect(aktionNeu(m_leiste, "Drucken", QStringLiteral("Drucken"), QStyle::SP_FileIcon, "document-print", true), &QAction::triggered, this,
            [this] { drucken(); });
    connect(aktionNeu(m_leiste, "Pdf", QStringLiteral("Als PDF speichern"), QStyle::SP_DialogSaveButton, "document-save-as", true),
            &QAction::triggered, this, [this] { alsPdfSpeichern(); });
    QAction* mail = aktionNeu(m_leiste, "Mail", QStringLiteral("Als E-Mail senden"), QStyle::SP_DirLinkIcon, "mail-send", true);
    connect(mail, &QAction::triggered, this, [this] { alsEmailSenden(); });
    mail->setToolTip(QStringLiteral("Als E-Mail senden") +
                     (m_empfaenger.isEmpty() ? QString() : QStringLiteral(" an ") + m_empfaenger));
    m_leiste->addSeparator();
    connect(aktionNeu(m_leiste, "Schliessen", QStringLiteral("Schließen"), QStyle::SP_DialogCloseButton, "window-close", true),
            &QAction::triggered, this, &QDialog::accept);

    m_flaeche = new QScrollArea(this);
    m_flaeche->setObjectName(QStringLiteral("Seitenflaeche"));
    m_flaeche->setAlignment(Qt::AlignCenter);
    m_flaeche->setBackgroundRole(QPalette::Dark);
    // Created without a parent because setWidget hands the label over to the scroll area, which
    // deletes it.
    m_blatt = new QLabel;
    m_blatt->setObjectName(QStringLiteral("Blatt"));
    m_flaeche->setWidget(m_blatt);
    // The viewport can change size without the dialog doing so, for example when a scroll bar
    // appears.
    m_flaeche->viewport()->installEventFilter(this);
    l->addWidget(m_flaeche, 1);

    // The box counts from 1 and m_seite from 0; the comparison ends the round trip when the page
    // is already the current one.
    connect(m_nummer, &QSpinBox::valueChanged, this, [this](int n) {
        if (n - 1 != m_seite) zeigen(n - 1);
    });
    connect(m_zoomwahl, &QComboBox::currentIndexChanged, this, [this](int i) { zoomSetzen(Zoom(i)); });
    resize(760, 900);
    gewachsen();
    zeichnen();
}

Seitenansicht::~Seitenansicht() = default;

// A missing store counts as zero pages, which keeps the loops and buttons that go by this number
// away from the null pointer.
int Seitenansicht::seiten() const { return m_speicher ? m_speicher->anzahl() : 0; }

QAction* Seitenansicht::aktion(const QString& name) const { return m_leiste->findChild<QAction*>(name); }

// Brings number box, total and buttons in line with the store after pages were added; the current
// page stays. On the second of 3 pages the range becomes 1 to 3, the value 2 and the label " von
// 3". The blocker keeps the new range and value from turning pages through valueChanged.
void Seitenansicht::gewachsen() {
    const QSignalBlocker b(m_nummer);
    m_nummer->setRange(seiten() > 0 ? 1 : 0, std::max(1, seiten()));
    m_nummer->setValue(m_seite + 1);
    m_von->setText(QStringLiteral(" von ") + QString::number(seiten()) + QStringLiteral(" "));
    knoepfeAnpassen();
}

void Seitenansicht::knoepfeAnpassen() {
    aktion(QStringLiteral("Erste"))->setEnabled(m_seite > 0);
    aktion(QStringLiteral("Vorige"))->setEnabled(m_seite > 0);
    // With 3 pages the last has index 2: 2 + 1 < 3 is false, so forward paging is off there.
    // Without pages both directions are off.
    aktion(QStringLiteral("Naechste"))->setEnabled(m_seite + 1 < seiten());
    aktion(QStringLiteral("Letzte"))->setEnabled(m_seite + 1 < seiten());
    aktion(QStringLiteral("Drucken"))->setEnabled(seiten() > 0);
    aktion(QStringLiteral("Pdf"))->setEnabled(seiten() > 0);
    aktion(QStringLiteral("Mail"))->setEnabled(seiten() > 0);
}

void Seitenansicht::zeigen(int seite) {
    // Paging beyond either end stops at the first or last page. The inner max keeps the upper
    // bound at 0 for an empty store, since clamp needs a range that is not reversed.
    seite = std::clamp(seite, 0, std::max(0, seiten() - 1));
    // A null image means that the last drawing failed, so the same page is tried again.
    if (seite == m_seite && !m_bild.isNull()) return;
    // Set before the calls below, because buttons and drawing both go by m_seite.
    m_seite = seite;
    {
        const QSignalBlocker b(m_nummer);
        m_nummer->setValue(m_seite + 1);
    }
    knoepfeAnpassen();
    zeichnen();
}

void Seitenansicht::zoomSetzen(Zoom z) {
    m_zoom = z;
    {
        // When the zoom is set from code, the box would otherwise report the new index and the
        // page would be drawn twice.
        const QSignalBlocker b(m_zoomwahl);
        m_zoomwahl->setCurrentIndex(int(z));
    }
    zeichnen();
}

void Seitenansicht::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // At 100 % the image depends on page and screen resolution, not on the window size, so nothing
    // needs redrawing.
    if (m_zoom != Zoom::Hundert) zeichnen();
}

bool Seitenansicht::eventFilter(QObject* o, QEvent* e) {
    // Drawing resizes the sheet, which can switch scroll bars and so resize the viewport again.
    // Comparing with the size last drawn for ends this circle when nothing has changed. The event
    // is only observed and goes on to the base class.
    if (o == m_flaeche->viewport() && e->type() == QEvent::Resize && m_zoom != Zoom::Hundert) {
        const QSize neu = static_cast<QResizeEvent*>(e)->size();
        if (neu != m_gezeichnetFuer) zeichnen();
    }
    return QDialog::eventFilter(o, e);
}

void Seitenansicht::zeichnen() {
    Seite s;
    if (!m_speicher || !m_speicher->lesen(m_seite, s)) {
        // The null image marks the failure for zeigen; the label shows a message in place of the
        // page.
        m_bild = QImage();
        m_blatt->setPixmap({});
        m_blatt->setText(seiten() == 0 ? QStringLiteral("Keine Seiten vorhanden.")
                                       : QStringLiteral("Die Seite lässt sich nicht lesen."));
        m_blatt->adjustSize();
        return;
    }
    // Pixels per millimetre for the zoom chosen.
    const double bildschirm = logicalDpiX() / 25.4;
    m_gezeichnetFuer = m_flaeche->viewport()->size();
    // Keeps 16 pixels free in each direction. A viewport of 760 x 816 leaves 744 x 800; for a page
    // of 210 x 297 mm that is 3.54 and 2.69 pixels per millimetre. The whole page takes the
    // smaller value, the page width the first.
    const QSize platz = m_flaeche->viewport()->size() - QSize(16, 16);
    double ppmm = bildschirm;
    if (m_zoom == Zoom::GanzeSeite)
        ppmm = std::min(platz.width() / s.breite, platz.height() / s.hoehe);
    else if (m_zoom == Zoom::Seitenbreite)
        ppmm = platz.width() / s.breite;
    // A very small window can make the space zero or negative, so the lower bound keeps the scale
    // positive. The upper bound limits the image: 210 mm give at most 8400 pixels.
    ppmm = std::clamp(ppmm, 0.5, 40.0);
    // Rounded to whole pixels and at least 1: at 96 dpi and 100 % a page 210 mm wide gives 793.7,
    // so 794.
    const QSize groesse(std::max(1, int(s.breite * ppmm + 0.5)), std::max(1, int(s.hoehe * ppmm + 0.5)));
    m_bild = QImage(groesse, QImage::Format_RGB32);
    // The image carries its resolution in dots per metre, so font sizes in points scale with the
    // zoom as lengths do.
    m_bild.setDotsPerMeterX(int(ppmm * 1000 + 0.5));
    m_bild.setDotsPerMeterY(int(ppmm * 1000 + 0.5));
    m_bild.fill(Qt::white);
    {
        // The block ends the painter before the image is converted to a pixmap.
        QPainter p(&m_bild);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        SeiteZeichnen(p, s);
    }
    m_blatt->setPixmap(QPixmap::fromImage(m_bild));
    m_blatt->adjustSize();
}

bool Seitenansicht::alsPdfSpeichern() {
    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(dokumente);
    QFileDialog d(this, QStringLiteral("Als PDF speichern"), dokumente,
                  QStringLiteral("PDF-Dateien (*.pdf)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("pdf"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling returns false without a message; only a failed write is reported.
    if (DialogAusfuehren(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    QString f;
    if (!pdfSchreiben(d.selectedFiles().front(), f)) {
        ui::MsgBox(f, ui::vbOKOnly | ui::vbCritical);
        return false;
    }
    return true;
}

// Writes all pages in order and discards the PDF at the first one that cannot be read or written.
// The caller must pass an empty fehler: the text for a read failure is set only if none is there
// yet.
bool Seitenansicht::pdfSchreiben(const QString& datei, QString& fehler) {
    PdfAusgabe pdf(datei);
    Seite s;
    for (int i = 0; i < seiten(); ++i) {
        if (!m_speicher->lesen(i, s) || !pdf.seite(s, fehler)) {
            pdf.verwerfen();
            if (fehler.isEmpty()) fehler = QStringLiteral("Die Seitenansicht lässt sich nicht lesen.");
            return false;
        }
    }
    return pdf.beenden(fehler);
}

bool Seitenansicht::alsEmailSenden() {
    if (seiten() == 0) return false;
    // The desktop's mail program reads the file after we return: it stays in
    // a folder of its own under the temporary folder.
    const QString basis = QFileInfo(m_projekt).completeBaseName();
    QTemporaryDir ordner(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("Taldrin-Mail-XXXXXX")));
    const QString pdf = ordner.filePath((basis.isEmpty() ? QStringLiteral("Seitenansicht") : basis) + QStringLiteral(".pdf"));
    // A folder that could not be created sets the message first, and the test below then skips
    // writing the PDF.
    QString f = ordner.isValid() ? QString() : QStringLiteral("Die Seitenansicht kann nicht als PDF abgelegt werden.");
    if (!f.isEmpty() || !pdfSchreiben(pdf, f)) {
        ui::MsgBox(f, ui::vbOKOnly | ui::vbCritical);
        return false;
    }
    const int job = mail::MailJobOeffnen();
    mail::MailOptionSetzen(job, QStringLiteral("Export.Mail.To"), m_empfaenger);
    mail::MailOptionSetzen(job, QStringLiteral("Export.Mail.Subject"), m_betreff);
    mail::MailOptionSetzen(job, QString::fromLatin1(mail::MailAnhangSchluessel), pdf);
    const mail::MailErgebnis r = mail::MailSenden(job, this);
    // The result is held in r, so the mail job can be closed before success, cancelling and
    // failure are told apart.
    mail::MailJobSchliessen(job);
    // The folder is otherwise deleted with its PDF when this method returns, also after a
    // cancelled or failed sending.
    if (mail::MailEinstellungenLesen(false).DesktopProgramm && r.ok()) ordner.setAutoRemove(false);
    // Cancelling gives false without a message.
    if (r.ok() || r.Nummer == mail::MailAbgebrochen) return r.ok();
    ui::MsgBox(r.Beschreibung, ui::vbOKOnly | ui::vbCritical);
    return false;
}

bool Seitenansicht::drucken() {
    QPrinter printer(QPrinter::HighResolution);
    // Coordinates start at the edge of the paper instead of the printable area, matching the zero
    // margins set for each page below.
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Taldrin"));
    QPrintDialog d(&printer, this);
    d.setMinMax(1, std::max(1, seiten()));
    d.setFromTo(1, std::max(1, seiten()));
    d.setOption(QAbstractPrintDialog::PrintPageRange);
    if (DialogAusfuehren(d) != QDialog::Accepted) return false;
    // Numbers from 1, both ends included; this is the range when all pages are chosen. A choice of
    // 2 to 9 with 5 pages is cut to 2 to 5.
    int von = 1, bis = seiten();
    if (printer.printRange() == QPrinter::PageRange) {
        von = std::max(1, printer.fromPage());
        bis = std::min(seiten(), printer.toPage());
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        von = bis = m_seite + 1;
    }
    QPainter p;
    Seite s;
    bool ok = true;
    for (int i = von; i <= bis && ok; ++i) {
        ok = m_speicher->lesen(i - 1, s);
        if (!ok) break;
        // Must be set before begin or newPage, because it applies to the page started next. Taking
        // the size from each stored page lets one job mix formats; width and height already
        // express the orientation, hence Portrait throughout.
        printer.setPageLayout(QPageLayout(QPageSize(QSizeF(s.breite, s.hoehe), QPageSize::Millimeter),
                                          QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        // The first page starts the print job through the painter, the following ones only feed a
        // new sheet.
        ok = i == von ? p.begin(&printer) : printer.newPage();
        if (ok) SeiteZeichnen(p, s);
    }
    // end stands on the left so that it also runs after a failure; if the first page could not be
    // read, the painter never became active and there is nothing to end.
    if (p.isActive()) ok = p.end() && ok;
    if (!ok) {
        printer.abort();
        ui::MsgBox(QStringLiteral("Der Drucker konnte nicht angesprochen werden.\rSie sollten die Druckersteuerung überprüfen."),
                   ui::vbOKOnly | ui::vbCritical);
    }
    return ok;
}

// An unknown job is ignored. A machine other than Druckwerk shows the preview itself, which lets
// the scripted one record the call without a window. With Druckwerk the call returns only after
// the window was closed.
void VorschauZeigen(int32_t job, const QString& projektdatei, const QString& pfad, QWidget* eltern) {
    Druckmaschine* m = Maschine(job);
    if (!m) return;
    if (!dynamic_cast<Druckwerk*>(m)) return m->VorschauZeigen(projektdatei, pfad, eltern);
    auto speicher = Vorschauspeicher(job);
    if (!speicher || speicher->anzahl() == 0) {
        // A window opened while the job was running is removed before the message, so no empty
        // preview stays open.
        VorschaufensterSchliessen(job);
        ui::MsgBox(QStringLiteral("Es liegen keine Seiten für die Seitenansicht vor."), ui::vbOKOnly | ui::vbInformation);
        return;
    }
    QPointer<Seitenansicht> f = Vorschaufenster(job);
    if (!f) {
        f = new Seitenansicht(job, speicher, eltern);
        fenster()[job] = f;
    }
    f->projektSetzen(projektdatei);
    // Needed for a reused window, which may have missed pages added since its last update.
    f->gewachsen();
    f->hide();  // modality takes effect on the next show
    f->setWindowModality(Qt::ApplicationModal);
    DialogAusfuehren(*f);
    VorschaufensterSchliessen(job);
}

// The reference creates a null entry for a new job and is then filled in place. The store passed
// in is used only for a new window; an existing one keeps its own and just updates its page count.
// show returns at once, so the caller can go on adding pages.
void VorschauLaufendZeigen(int32_t job, std::shared_ptr<Seitenspeicher> speicher) {
    QPointer<Seitenansicht>& f = fenster()[job];
    if (!f) {
        f = new Seitenansicht(job, std::move(speicher), QApplication::activeWindow());
        f->show();
    } else {
        f->gewachsen();
    }
}

// Null both for a job without an entry and for a window that has already been deleted.
Seitenansicht* Vorschaufenster(int32_t job) {
    auto it = fenster().find(job);
    return it == fenster().end() ? nullptr : it->second.data();
}

// The entry is removed before the window is deleted, so a lookup during the deletion finds
// nothing. The copied QPointer skips a window already gone. Deletion is immediate, so this must
// not be called from a handler of the window itself.
void VorschaufensterSchliessen(int32_t job) {
    auto it = fenster().find(job);
    if (it == fenster().end()) return;
    QPointer<Seitenansicht> f = it->second;
    fenster().erase(it);
    if (f) {
        f->hide();
        delete f.data();
    }
}

}  // namespace report
