// Stage 7: lists printed through the print dialog to PDF and XLSX and read
// back by real readers; a chart window's picture.
#include "AbnahmeUmgebung.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

#include "button/QXXPButton.h"
#include "common/Druckprobe.h"
#include "lists/StammTabellen.h"
#include "platform/report/Druckhilfen.h"
#include "platform/ui/Ereignisse.h"
#include "platform/vb/Format.h"
#include "reports/DruckLL.h"

namespace {

// Formats an amount the way the printed lists are expected to show it, with grouped thousands and
// two decimals: 1234.5 becomes 1.234,50 with German separators.
QString geld(const vb::Currency& c) { return vb::Format(vb::Variant(c), QStringLiteral("#,##0.00")); }

}  // namespace

// Runs the close-all command first, so that fenster picks up the list opened here and not an
// earlier one. Returns the path of the written file or an empty string on failure; it uses EXPECT
// with a plain return because ASSERT compiles only in void functions.
QString Abnahme::listeAusgeben(const QString& befehlsname, const QString& datei, int format) {
    befehl(QStringLiteral("miAlleschließen"));
    // Qt destroys a widget marked for deferred deletion only when that event is handled, so it is
    // forced here before the next window opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    befehl(befehlsname);
    auto* w = fenster<StammTabellen>();
    EXPECT_TRUE(w) << befehlsname.toStdString();
    if (!w) return {};
    return listeDrucken(w, datei, format);
}

QString Abnahme::listeDrucken(StammTabellen* w, const QString& datei, int format) {
    ui::Tool* t = w->Werkzeugband ? w->Werkzeugband->ToolNamens(QStringLiteral("Drucken")) : nullptr;
    EXPECT_TRUE(t);
    if (!t) return {};
    return alsDateiDrucken([&] { leisteKlicken(w->ActiveBar21, QStringLiteral("Drucken")); }, datei, format);
}

// Puts the handler for the print dialog in place, then runs the action that opens the dialog. A
// failing ASSERT in the handler leaves only the handler, so the search for the file still runs
// afterwards.
QString Abnahme::alsDateiDrucken(const std::function<void()>& drucken, const QString& datei, int format) {
    const QString pfad = QDir(programm.ordner.path()).filePath(datei);
    {
        Meldungen m({});
        Dialoge d({[&](QWidget* x) {
            auto* dlg = qobject_cast<DruckLL*>(x);
            ASSERT_TRUE(dlg) << x->metaObject()->className();
            klicken(dlg->Art[3]);
            // The format is the index into DateiArt itself, so it must be a valid one; listen
            // passes 0 for the PDFs and 3 for the spreadsheet.
            klicken(dlg->DateiArt[size_t(format)]);
            dlg->Exportdatei->clear();
            ASSERT_NO_FATAL_FAILURE(tippen(dlg->Exportdatei, pfad));
            klicken(dlg->commask[1]);
        }});
        drucken();
        ui::DoEvents();
    }
    // the output may write the extension its own way
    for (const QString& n : QDir(programm.ordner.path()).entryList(QDir::Files))
        if (n.compare(datei, Qt::CaseInsensitive) == 0) return QDir(programm.ordner.path()).filePath(n);
    // Reached only when no name matches even without regard to case; susa.PDF would have been
    // found for susa.pdf and returned in its real spelling.
    ADD_FAILURE() << "no file " << pfad.toStdString();
    return {};
}

void Abnahme::listen() {
    // Per account the year's debit and credit, from the reference.
    std::map<QString, std::pair<vb::Currency, vb::Currency>> summen;
    vb::Currency soll, haben;
    for (const auto& [k, betrag] : referenz()) {
        const auto& [konto, j, spalte] = k;
        // A column name ending in "Soll" counts as debit and every other one as credit. The key
        // part j is not looked at, so its entries add up per account.
        if (spalte.endsWith(QStringLiteral("Soll"))) {
            summen[konto].first += betrag;
            soll += betrag;
        } else {
            summen[konto].second += betrag;
            haben += betrag;
        }
    }
    // The trial balance: every booked account's line with its sums, and the totals.
    const QString susa = listeAusgeben(QStringLiteral("AuswertenSuSa"), QStringLiteral("susa.pdf"), 0);
    ASSERT_FALSE(susa.isEmpty());
    const QString text = druckhilfen::pdfSeiten(susa).join(u'\n');
    for (const auto& [konto, sh] : summen) {
        // The blank after the number keeps account 140 from matching the line of 1400.
        const QStringList z = zeilenMit(text, konto + u' ');
        ASSERT_EQ(z.size(), 1) << konto.toStdString() << "\n" << text.toStdString();
        // The blanks around each amount make it match as a whole; otherwise 234,50 would also be
        // found inside 1.234,50.
        EXPECT_TRUE(z[0].contains(u' ' + geld(sh.first) + u' ') && z[0].contains(u' ' + geld(sh.second) + u' '))
            << z[0].toStdString() << " / " << geld(sh.first).toStdString() << " " << geld(sh.second).toStdString();
    }
    const QStringList gesamt = zeilenMit(text, QStringLiteral("Gesamtsumme"));
    ASSERT_EQ(gesamt.size(), 1) << text.toStdString();
    EXPECT_TRUE(gesamt[0].contains(geld(soll)) && gesamt[0].contains(geld(haben))) << gesamt[0].toStdString();

    // The journal: a PDF with every booking, and a spreadsheet a real reader opens.
    const long buchungen = anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr > 0 AND Neubuchung = 0"));
    const QString journal = listeAusgeben(QStringLiteral("AuswertenJournal"), QStringLiteral("journal.pdf"), 0);
    ASSERT_FALSE(journal.isEmpty());
    const QString jtext = druckhilfen::pdfSeiten(journal).join(u'\n');
    for (const char* t : {"Einzahlung auf Bank", "Ladenmiete", "Ware aus Basel", "Tageseinnahme Geschenke 1 "})
        EXPECT_TRUE(jtext.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(jtext.contains(QStringLiteral("Privatentnahme"))) << "the deleted booking";
    const QString xlsx = listeAusgeben(QStringLiteral("AuswertenJournal"), QStringLiteral("journal.xlsx"), 3);
    ASSERT_FALSE(xlsx.isEmpty());
    QProcess leser;
    // The script prints two lines: the number of rows with at least one filled cell, and the
    // number of cells that are exactly "Ladenmiete".
    leser.start(QStringLiteral("/usr/bin/python3"),  // the system one, with python3-openpyxl
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                "rows = [r for r in ws.iter_rows(values_only=True) if any(v is not None for v in r)]\n"
                                "print(len(rows))\nprint(sum(1 for r in rows for v in r if v == 'Ladenmiete'))\n"),
                 xlsx});
    ASSERT_TRUE(leser.waitForFinished(60000));
    const QStringList aus = QString::fromUtf8(leser.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // If the script fails, its output lacks these two lines and the error text of Python is shown
    // instead.
    ASSERT_EQ(aus.size(), 2) << leser.readAllStandardError().toStdString();
    // At least, not exactly, because headings or totals would count as rows too.
    EXPECT_GE(aus[0].toLong(), buchungen) << "a row per booking";
    EXPECT_EQ(aus[1], QStringLiteral("1"));

    // The chart of receipts and payments.
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    befehl(QStringLiteral("AuswertenEA"));
    bild(lauf.fenster.get(), "grafik");
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
