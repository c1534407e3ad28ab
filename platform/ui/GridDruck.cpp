// Printing a grid: its rows as a table on pages with a header line, the
// column headings on every page and the footers at the end, through a
// preview of our own with German texts.

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/ui/GridIntern.h"

namespace ui {

namespace {

// One replacement shared by all grids. While it is empty, PrintPreview opens its own window and
// PrintData prints directly.
GridPrintInfo::Vorschau& vorschauErsatz() {
    static GridPrintInfo::Vorschau v;
    return v;
}

// The marks are a backslash and a letter as they stand in the text, and case tells them apart:
// "Seite \p von \P" on page 2 of 5 becomes "Seite 2 von 5".
QString seitentext(QString text, int seite, int seiten) {
    text.replace(QStringLiteral("\\p"), QString::number(seite));
    text.replace(QStringLiteral("\\P"), QString::number(seiten));
    return text;
}

// "left\tmiddle\tright" across a line.
void dreiteilig(QPainter& p, const QRect& r, const QString& text) {
    // The separator is the two characters backslash and t, not a tab. value() gives an empty
    // string for a missing part, so a text without separators is simply drawn at the left.
    const QStringList teile = text.split(QStringLiteral("\\t"));
    if (teile.value(0).size()) p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, teile.value(0));
    if (teile.value(1).size()) p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, teile.value(1));
    if (teile.value(2).size()) p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, teile.value(2));
}

// 1440 twips make an inch of 25.4 mm.
constexpr double MmProTwip = 25.4 / 1440.0;

}  // namespace

void GridPrintInfo::VorschauErsetzen(Vorschau v) { vorschauErsatz() = std::move(v); }

QString GridPrintInfo::MenuText(int item) const {
    auto it = m_menutexte.find(item);
    // An empty result means that no text was set for the item; the preview window then uses its
    // German default.
    return it == m_menutexte.end() ? QString() : it->second;
}

void GridPrintInfo::DruckerEinrichten(QPrinter& drucker) const {
    // The stored printer may be gone from this machine. Its name is applied only when it is
    // installed, otherwise the printer chosen by QPrinter stays.
    if (!SettingsDeviceName.isEmpty() && drucker.outputFormat() == QPrinter::NativeFormat &&
        QPrinterInfo::availablePrinterNames().contains(SettingsDeviceName))
        drucker.setPrinterName(SettingsDeviceName);
    drucker.setPageOrientation(SettingsOrientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Negative margins count as 0; 720 twips become 12.7 mm.
    const QMarginsF raender(std::max(0.0, SettingsMarginLeft) * MmProTwip, std::max(0.0, SettingsMarginTop) * MmProTwip,
                            std::max(0.0, SettingsMarginRight) * MmProTwip, std::max(0.0, SettingsMarginBottom) * MmProTwip);
    drucker.setPageMargins(raender, QPageLayout::Millimeter);
    drucker.setDocName(PreviewCaption.isEmpty() ? QStringLiteral("Tabelle") : PreviewCaption);
}

void GridPrintInfo::DruckerUebernehmen(const QPrinter& drucker) {
    // The reverse of DruckerEinrichten. Rounding brings 12.7 mm back to exactly 720 twips, so
    // small floating-point errors do not add up over repeated previews.
    const QMarginsF r = drucker.pageLayout().margins(QPageLayout::Millimeter);
    SettingsMarginLeft = std::round(r.left() / MmProTwip);
    SettingsMarginTop = std::round(r.top() / MmProTwip);
    SettingsMarginRight = std::round(r.right() / MmProTwip);
    SettingsMarginBottom = std::round(r.bottom() / MmProTwip);
    SettingsOrientation = drucker.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    // Only native output names a printer worth keeping; for a file format the earlier choice
    // stays.
    if (drucker.outputFormat() == QPrinter::NativeFormat) SettingsDeviceName = drucker.printerName();
}

// Draws the whole table and returns the number of pages, or 0 if the printer cannot be opened.
// Preview and printing both come through here, so their page breaks follow the same rules. All
// measures are in the device's pixels and depend on its resolution.
int GridPrintInfo::Zeichnen(QPrinter& drucker) {
    TDBGrid& g = *m_grid;
    QPainter p;
    if (!p.begin(&drucker)) return 0;
    // The painter's origin is the corner of the printable area, so the rectangle is moved to 0,0
    // and only its size counts.
    const QRect seite = drucker.pageLayout().paintRectPixels(drucker.resolution()).translated(
        -drucker.pageLayout().paintRectPixels(drucker.resolution()).topLeft());
    const double dpi = drucker.resolution();

    // Visible columns in display order, shrunk to the page width when wider.
    QHeaderView* kopf = g.m_ansicht->horizontalHeader();
    // Holds logical indexes in display order. Hidden columns, columns of no width and header
    // sections without a Column are left out.
    std::vector<int> spalten;
    for (int v = 0; v < kopf->count(); ++v) {
        const int l = kopf->logicalIndex(v);
        const Column* s = g.Columns().Item(l);
        if (s && s->Visible() && s->Width() > 0) spalten.push_back(l);
    }
    double gesamt = 0;
    for (int l : spalten) gesamt += g.Columns()(l).Width() / 1440.0 * dpi;
    // Columns are only ever shrunk, never stretched. If they need 12000 pixels and the page has
    // 9000, the factor is 0.75. Without columns the sum is 0 and the division is not reached.
    const double faktor = gesamt > seite.width() ? seite.width() / gesamt : 1.0;
    std::vector<int> breite;
    // Cutting off the fraction keeps the sum of shrunken columns within the page; rounding up
    // could push the last one over the edge.
    for (int l : spalten) breite.push_back(static_cast<int>(g.Columns()(l).Width() / 1440.0 * dpi * faktor));

    QFont schrift = g.font();
    // The type shrinks with the columns, but not below 0.6 of its size nor below 5 points: 8
    // points at 0.75 give 6. Beyond that, cell texts are cut with an ellipsis instead.
    if (faktor < 1.0) schrift.setPointSizeF(std::max(5.0, schrift.pointSizeF() * std::max(0.6, faktor)));
    p.setFont(schrift);
    const int zeilenhoehe = static_cast<int>(p.fontMetrics().height() * 1.35);
    // Each font is set on the painter just to be measured at the printer's resolution. The table
    // font must be back before the heading height is worked out.
    p.setFont(PageHeaderFont);
    const int kopfzeile = static_cast<int>(p.fontMetrics().height() * 1.6);
    p.setFont(PageFooterFont);
    const int fusszeile = PageFooter.isEmpty() ? 0 : static_cast<int>(p.fontMetrics().height() * 1.6);
    p.setFont(schrift);
    int ueberschrift = 0;
    for (int l : spalten) {
        const int zeilen = static_cast<int>(g.Columns()(l).Caption().count(QLatin1Char('\n'))) + 1;
        // The caption with the most lines sets the height for all headings, plus half a line of
        // air.
        ueberschrift = std::max(ueberschrift, zeilen * p.fontMetrics().lineSpacing() + p.fontMetrics().height() / 2);
    }
    const long zeilen = g.Zeilenzahl();
    const bool fuss = g.ColumnFooters() && ColumnFootersDrucken;
    // The heading's height is taken off every page, even where RepeatColumnHeaders is off and it
    // is drawn only once. So each page holds the same number of rows and the count below stays
    // simple.
    const int raumJeSeite = seite.height() - kopfzeile - fusszeile - ueberschrift;
    const long jeSeite = std::max(1, raumJeSeite / std::max(1, zeilenhoehe));
    const long einheiten = zeilen + (fuss ? 1 : 0);
    // Rounds up, with the footer counted as one more row. At 20 rows a page, 40 rows with a footer
    // are 41 units: (41 + 19) / 20 = 3 pages, the last for the footer alone. An empty table still
    // gets one page.
    const int seiten = static_cast<int>(std::max(1L, (einheiten + jeSeite - 1) / jeSeite));

    // Draws one row of heading or footer cells. Bold marks a heading and centres it; otherwise the
    // column's own alignment is used. Any hintergrund from 0 up gives the same grey.
    auto zellen = [&](int y, int hoehe, const std::function<QString(int)>& text, bool fett, int hintergrund) {
        int x = 0;
        for (size_t i = 0; i < spalten.size(); ++i) {
            const QRect r(x, y, breite[i], hoehe);
            if (hintergrund >= 0) p.fillRect(r, QColor(0xe8, 0xe8, 0xe8));
            p.setPen(QColor(0x90, 0x90, 0x90));
            p.drawRect(r);
            Style st = g.Zellstil(-1, spalten[i]);
            p.setPen(Qt::black);
            QFont f = schrift;
            f.setBold(fett);
            p.setFont(f);
            const int ausrichtung = fett ? Qt::AlignHCenter : (st.Alignment == dbgRight ? Qt::AlignRight
                                                                : st.Alignment == dbgCenter ? Qt::AlignHCenter
                                                                                            : Qt::AlignLeft);
            QString t = text(spalten[i]);
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // A text of several lines is drawn whole, as eliding works on a single line. At 600
            // dpi the margin is 20 pixels on either side, which matches the 40 taken off the width
            // for the ellipsis.
            p.drawText(r.adjusted(dpi / 30, 0, -dpi / 30, 0), ausrichtung | Qt::AlignVCenter,
                       t.contains(QLatin1Char('\n')) ? t : p.fontMetrics().elidedText(t, Qt::ElideRight, r.width() - int(dpi / 15)));
            x += breite[i];
        }
    };

    // Runs on across the pages, so each page continues where the last one stopped.
    long zeile = 0;
    for (int nummer = 1; nummer <= seiten; ++nummer) {
        // The first page is already open after begin; a call before it would leave a blank sheet.
        if (nummer > 1) drucker.newPage();
        p.setFont(PageHeaderFont);
        p.setPen(Qt::black);
        dreiteilig(p, QRect(0, 0, seite.width(), kopfzeile), seitentext(PageHeader, nummer, seiten));
        int y = kopfzeile;
        if (RepeatColumnHeaders || nummer == 1) {
            zellen(y, ueberschrift, [&](int l) { return g.Columns()(l).Caption(); }, true, 1);
            y += ueberschrift;
        }
        for (long n = 0; n < jeSeite && zeile < zeilen; ++n, ++zeile) {
            const Style st = g.Zellstil(zeile, spalten.empty() ? 0 : spalten.front());
            (void)st;
            int x = 0;
            for (size_t i = 0; i < spalten.size(); ++i) {
                const QRect r(x, y, breite[i], zeilenhoehe);
                const Style zs = g.Zellstil(zeile, spalten[i]);
                p.setPen(QColor(0xc0, 0xc0, 0xc0));
                p.drawRect(r);
                p.setFont(zs.Font.value_or(schrift));
                // A cell's own font keeps its face and weight but takes the reduced size, or it
                // would not fit the row height measured from schrift.
                if (zs.Font && faktor < 1.0) {
                    QFont f = *zs.Font;
                    f.setPointSizeF(schrift.pointSizeF());
                    p.setFont(f);
                }
                p.setPen(zs.ForeColor.isValid() ? zs.ForeColor : QColor(Qt::black));
                const int ausrichtung = zs.Alignment == dbgRight ? Qt::AlignRight
                                      : zs.Alignment == dbgCenter ? Qt::AlignHCenter : Qt::AlignLeft;
                const QString t = g.Zelltext(zeile, spalten[i]);
                p.drawText(r.adjusted(dpi / 30, 0, -dpi / 30, 0), ausrichtung | Qt::AlignVCenter,
                           p.fontMetrics().elidedText(t, Qt::ElideRight, r.width() - int(dpi / 15)));
                x += breite[i];
            }
            y += zeilenhoehe;
        }
        // The footer belongs under the last row. Its room was counted into seiten, so it fits on
        // the last page even when the rows fill the one before.
        if (fuss && zeile >= zeilen && nummer == seiten) {
            zellen(y, zeilenhoehe, [&](int l) { return g.Columns()(l).FooterText(); }, false, 1);
        }
        if (fusszeile > 0) {
            p.setFont(PageFooterFont);
            p.setPen(Qt::black);
            dreiteilig(p, QRect(0, seite.height() - fusszeile, seite.width(), fusszeile),
                       seitentext(PageFooter, nummer, seiten));
        }
    }
    p.end();
    return seiten;
}

namespace {

// The preview window: pages, navigation, zoom, page set-up and printing.
class GridVorschau final : public QDialog {
public:
    GridVorschau(GridPrintInfo& info, QPrinter& drucker, QWidget* parent)
        : QDialog(parent), m_info(info), m_drucker(drucker) {
        setWindowTitle(info.PreviewCaption.isEmpty() ? QStringLiteral("Seitenansicht") : info.PreviewCaption);
        resize(900, 700);
        auto* lage = new QVBoxLayout(this);
        lage->setContentsMargins(0, 0, 0, 0);
        auto* leiste = new QToolBar(this);
        m_seiten = new QPrintPreviewWidget(&drucker, this);
        // The widget asks for the pages when it builds the preview, after updatePreview and again
        // for print(). Each time the whole table is drawn anew, with the printer settings of that
        // moment.
        connect(m_seiten, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* d) { m_info.Zeichnen(*d); });
        // The number is the key under which a program can set its own text with the print info;
        // without one the German default is shown. The same text serves as tooltip.
        auto knopf = [&](int item, const QString& vorgabe, std::function<void()> tun) {
            QString text = m_info.MenuText(item);
            if (text.isEmpty()) text = vorgabe;
            QAction* a = leiste->addAction(text);
            a->setToolTip(text);
            connect(a, &QAction::triggered, this, std::move(tun));
            return a;
        };
        knopf(17, QStringLiteral("Drucken"), [this] {
            QPrintDialog dialog(&m_drucker, this);
            dialog.setWindowTitle(m_info.MenuText(1).isEmpty() ? QStringLiteral("Drucken") : m_info.MenuText(1));
            if (dialog.exec() == QDialog::Accepted) m_seiten->print();
        });
        knopf(30, QStringLiteral("Seite einrichten"), [this] {
            QPageSetupDialog dialog(&m_drucker, this);
            // A new paper size or orientation changes the page breaks, so the preview is rebuilt;
            // a cancelled dialog leaves it as it is.
            if (dialog.exec() == QDialog::Accepted) m_seiten->updatePreview();
        });
        leiste->addSeparator();
        knopf(22, QStringLiteral("Erste Seite"), [this] { m_seiten->setCurrentPage(1); seitenanzeige(); });
        knopf(23, QStringLiteral("Vorherige Seite"), [this] {
            // Pages count from 1, and both step buttons stop at the ends.
            m_seiten->setCurrentPage(std::max(1, m_seiten->currentPage() - 1));
            seitenanzeige();
        });
        m_anzeige = new QLabel(this);
        leiste->addWidget(m_anzeige);
        knopf(24, QStringLiteral("Nächste Seite"), [this] {
            m_seiten->setCurrentPage(std::min(m_seiten->pageCount(), m_seiten->currentPage() + 1));
            seitenanzeige();
        });
        knopf(25, QStringLiteral("Letzte Seite"), [this] { m_seiten->setCurrentPage(m_seiten->pageCount()); seitenanzeige(); });
        leiste->addSeparator();
        knopf(18, QStringLiteral("Vergrößern"), [this] { m_seiten->zoomIn(); });
        knopf(19, QStringLiteral("Verkleinern"), [this] { m_seiten->zoomOut(); });
        knopf(20, QStringLiteral("an Fenstergröße anpassen"), [this] { m_seiten->fitInView(); });
        knopf(55, QStringLiteral("an Tabellengröße anpassen"), [this] { m_seiten->fitToWidth(); });
        knopf(56, QStringLiteral("auf aktuelle Größe anpassen"), [this] { m_seiten->setZoomFactor(1.0); });
        leiste->addSeparator();
        knopf(52, QStringLiteral("Schließen"), [this] { accept(); });
        lage->addWidget(leiste);
        lage->addWidget(m_seiten, 1);
        // Connected last, when m_anzeige exists, since seitenanzeige writes to it. This also
        // updates the display when the page count changes without a button being pressed.
        connect(m_seiten, &QPrintPreviewWidget::previewChanged, this, [this] { seitenanzeige(); });
    }

private:
    void seitenanzeige() {
        // The same marks as in seitentext, here filled from the page the widget shows.
        QString text = m_info.PreviewPageOf;
        text.replace(QStringLiteral("\\p"), QString::number(m_seiten->currentPage()));
        text.replace(QStringLiteral("\\P"), QString::number(m_seiten->pageCount()));
        m_anzeige->setText(QStringLiteral("  ") + text + QStringLiteral("  "));
    }

    GridPrintInfo& m_info;
    QPrinter& m_drucker;
    QPrintPreviewWidget* m_seiten;
    QLabel* m_anzeige;
};

}  // namespace

void GridPrintInfo::PrintPreview() {
    QPrinter drucker(QPrinter::HighResolution);
    DruckerEinrichten(drucker);
    auto zeichnen = [this](QPrinter& d) { return Zeichnen(d); };
    if (vorschauErsatz()) {
        // The replacement gets the prepared printer and a callback that draws. The callback holds
        // this, so it must not be kept longer than the print info lives.
        vorschauErsatz()(drucker, zeichnen);
    } else {
        GridVorschau vorschau(*this, drucker, m_grid->window());
        vorschau.exec();
    }
    // Runs however the window was closed, so margins, orientation and printer chosen there apply
    // to the next preview or printout.
    DruckerUebernehmen(drucker);
}

void GridPrintInfo::PrintData() {
    QPrinter drucker(QPrinter::HighResolution);
    DruckerEinrichten(drucker);
    // Prints without asking, with the stored settings. A replacement takes the place of the output
    // here too, and nothing is read back from the printer.
    if (vorschauErsatz()) {
        vorschauErsatz()(drucker, [this](QPrinter& d) { return Zeichnen(d); });
        return;
    }
    Zeichnen(drucker);
}

}  // namespace ui
