// Stage 5: invoices through the invoice window, booked on saving, one
// printed to PDF through the print dialog and read back.
#include "AbnahmeUmgebung.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QMdiArea>
#include <QTest>

#include "common/SmtpTestserver.h"
#include "invoicing/Rechnung.h"
#include "platform/mail/Mail.h"
#include "platform/report/Druckhilfen.h"
#include "button/QXXPButton.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Optionsgruppe.h"
#include "reports/DruckLL.h"

// Enters five invoices by keyboard and mouse, compares them with the stored amounts, prints and
// mails the last one, and finally adds the resulting journal rows to gebucht. Any failing ASSERT
// ends the method, so gebucht is then left without these rows.
void Abnahme::rechnungen() {
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    befehl(QStringLiteral("RodezuzRechnung"));
    auto* r = fenster<Rechnung>();
    ASSERT_TRUE(r);
    r->activateWindow();
    ui::DoEvents();
    // Customer, then lines of article number and quantity.
    const struct {
        int kunde;
        std::vector<std::pair<int, int>> zeilen;  // article, quantity
    } rechnungen[] = {
        {1, {{1, 3}, {3, 1}}},
        {2, {{2, 10}, {4, 6}, {1, 2}}},
        {3, {{3, 2}, {4, 4}}},
        {2, {{4, 12}}},
        {1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    };
    // Expected gross amounts in the order of the invoices above. The last one has 12,00 net at 7 %
    // and 60,00 net at 19 %, so 12,84 + 71,40 = 84,24.
    const char* brutto[] = {"85,18", "131,32", "166,60", "142,80", "84,24"};
    const long vorher = anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal"));
    int nr = 0;
    for (const auto& rg : rechnungen) {
        ++nr;
        SCOPED_TRACE(nr);
        // A click toggles the box, so it is clicked only when it is off; the state is looked at
        // again for every invoice.
        if (!r->Mh3dCheck1[0]->isChecked()) klicken(r->Mh3dCheck1[0]);  // "Auto-Buchung"
        r->activateWindow();
        ui::DoEvents();
        // F9 has two meanings here: outside the input mode it starts an invoice, within it the
        // same key saves. The checks of Eingabemodus before and after the lines keep the two from
        // being mixed up.
        taste(Qt::Key_F9);
        ASSERT_TRUE(r->Eingabemodus) << "F9 starts an invoice";
        ASSERT_NO_FATAL_FAILURE(tippen(r->Kunde, QString::number(rg.kunde)));
        taste(Qt::Key_Tab);
        ASSERT_NO_FATAL_FAILURE(tippen(r->Konto[0], QStringLiteral("1400")));
        taste(Qt::Key_Tab);
        ASSERT_NO_FATAL_FAILURE(tippen(r->Konto[1], QStringLiteral("8400")));
        taste(Qt::Key_Tab);
        // The lines by keys: a click on the new-line row "*", article, Tab,
        // Tab, quantity; the next line by Enter in the last column, by Down
        // (then Shift+Tab back to the article) or by a click on "*" again.
        ui::TDBGrid* g = r->TDBGrid1;
        // Field name of the grid's current column, or empty if there is none. The loop asks it
        // before typing, so that a changed tab order fails the test instead of putting a number
        // into the wrong cell.
        const auto spalte = [g] {
            const ui::Column* c = g->Columns().Item(g->Col());
            return c ? c->DataField() : QString();
        };
        // Clicks the article cell of the model's last row, a quarter of the cell's width left of
        // its centre. As its ASSERT leaves only the lambda, callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        const auto neueZeileKlicken = [&] {
            ui::GridAnsicht* v = g->ansicht();
            const QModelIndex i = v->model()->index(v->model()->rowCount() - 1, g->Columns().Item(QStringLiteral("ArtikelNr"))->ColIndex());
            const QRect zelle = v->visualRect(i);
            ASSERT_TRUE(zelle.isValid());
            QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, zelle.center() - QPoint(zelle.width() / 4, 0));
            ui::DoEvents();
        };
        ASSERT_NO_FATAL_FAILURE(neueZeileKlicken());
        const long vorherZeilen = g->Zeilenzahl();
        for (size_t z = 0; z < rg.zeilen.size(); ++z) {
            const auto [artikel, menge] = rg.zeilen[z];
            SCOPED_TRACE(artikel);
            ASSERT_EQ(spalte(), QStringLiteral("ArtikelNr"));
            // Rows count from zero and the new-line row is not in Zeilenzahl: with two stored
            // lines, 0 and 1, the current row must be 2.
            ASSERT_EQ(g->AktuelleZeile(), g->Zeilenzahl()) << "on the new-line row";
            // The keys go to whichever widget has the focus, as the grid may hand it to a cell
            // editor.
            zeichen(QApplication::focusWidget(), QString::number(artikel));
            taste(Qt::Key_Tab);
            taste(Qt::Key_Tab);
            ASSERT_EQ(spalte(), QStringLiteral("Menge"));
            zeichen(QApplication::focusWidget(), QString::number(menge));
            // The invoice number picks the way to the next line: 1 and 4 use Enter, 2 and 5 use
            // Down, 3 uses the click. The limit of six steps in the loops ends them if the wanted
            // column is never reached.
            switch (nr % 3) {
            case 1:
                for (int t = 0; t < 6 && !spalte().startsWith(QStringLiteral("Gesamtpreis")); ++t) taste(Qt::Key_Tab);
                taste(Qt::Key_Return);
                break;
            case 2:
                taste(Qt::Key_Down);
                for (int t = 0; t < 6 && spalte() != QStringLiteral("ArtikelNr"); ++t) taste(Qt::Key_Backtab, Qt::ShiftModifier);
                break;
            default: ASSERT_NO_FATAL_FAILURE(neueZeileKlicken()); break;
            }
            // Checked after every line, the last one included: the third line of an invoice must
            // bring the count to three above its start.
            EXPECT_EQ(g->Zeilenzahl(), vorherZeilen + long(z) + 1) << "line of article " << artikel << " stored";
        }
        taste(Qt::Key_F9);
        ASSERT_FALSE(r->Eingabemodus) << "F9 saves the invoice";
    }
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Vorgang WHERE Verbucht = True")), 5);
    // The invoice number is padded with zeros to ten digits, so i = 0 looks for 0000000001.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(wert(QStringLiteral("SELECT Brutto FROM Vorgang WHERE RgNrText = '%1'").arg(i + 1, 10, 10, QChar(u'0'))),
                  vb::CStr(vb::Variant(Betrag(brutto[i]))))
            << "invoice " << i + 1;
    // Per invoice and rate one receipt on the receivables, together the invoices' gross.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Ausgangskonto = '1400'")), 8);
    // The eight rows are two each for invoices 1, 2 and 5, which mix both rates, and one each for
    // 3 and 4. Their sum is 85,18 + 131,32 + 166,60 + 142,80 + 84,24 = 610,14.
    EXPECT_EQ(wert(QStringLiteral("SELECT Sum(Brutto) FROM Journal WHERE Ausgangskonto = '1400'")), QStringLiteral("610,14"));

    // The last invoice, at both rates, printed to a PDF through the print
    // dialog and sent with it to the customer by mail (the tests' server).
    const QString pdf = QDir(programm.ordner.path()).filePath(QStringLiteral("Rechnung-5.pdf"));
    QTemporaryDir post;
    const testmail::SmtpVerhalten verhalten = testmail::StarttlsVerhalten(post.path());
    ASSERT_FALSE(verhalten.zertifikat.isEmpty());
    testmail::SmtpTestserver server(verhalten);
    // The settings file is redirected into the temporary folder before MailEinstellungenSchreiben
    // runs, so that the test's settings are written there.
    mail::MailIniDateiSetzen(post.filePath(QStringLiteral("Mail.ini")));
    mail::MailTestZertifikatSetzen(verhalten.zertifikat);
    mail::MailEinstellungen e;
    e.Server = QStringLiteral("127.0.0.1");
    e.Port = server.port();
    e.Sicherheit = mail::MailSicherheit::StartTls;
    e.AbsenderAdresse = QStringLiteral("buero@lindner-feinkost.example");
    e.Benutzer = QStringLiteral("buero");
    e.Passwort = QStringLiteral("Geheim");
    ASSERT_TRUE(mail::MailEinstellungenSchreiben(e));
    QString vorgeschlagen;
    {
        // The one note: that it went, with the file and to whom.
        Meldungen m({{QStringLiteral("Die E-Mail mit der Anlage \"Rechnung-5.pdf\" wurde an sommer@example.org gesendet."),
                      ui::vbOK}});
        Dialoge d({[&](QWidget* w) {
            auto* dlg = qobject_cast<DruckLL*>(w);
            ASSERT_TRUE(dlg) << w->metaObject()->className();
            klicken(dlg->Art[3]);
            klicken(dlg->DateiArt[0]);
            ASSERT_NO_FATAL_FAILURE(tippen(dlg->Exportdatei, QString()));
            // Selecting all and deleting removes a path the dialog may propose, which would
            // otherwise mix with the typed one.
            taste(Qt::Key_A, Qt::ControlModifier);
            taste(Qt::Key_Delete);
            ASSERT_NO_FATAL_FAILURE(tippen(dlg->Exportdatei, pdf));
            // Read while the dialog is still open and before the mail option is clicked, so it is
            // the address the program itself filled in; it is compared further down.
            vorgeschlagen = dlg->EMailAdresse->text();
            klicken(dlg->EmailAusgabe);
            ASSERT_NO_FATAL_FAILURE(tippen(dlg->EMailBetreff, QStringLiteral("Ihre Rechnung 0000000005")));
            bild(dlg, "druckausgabe");
            klicken(dlg->commask[1]);
        }});
        ui::Tool* drucken = r->ActiveBar21->BibliothekNamens(QStringLiteral("Drucken"));
        // If the library does not yield the tool, the bands are searched in turn until one does.
        for (int i = 0; !drucken && i < r->ActiveBar21->BandAnzahl(); ++i)
            drucken = r->ActiveBar21->BandAt(i)->ToolNamens(QStringLiteral("Drucken"));
        ASSERT_TRUE(drucken);
        leisteKlicken(r->ActiveBar21, QStringLiteral("Drucken"));
        ui::DoEvents();
    }
    QString datei = pdf;
    // The extension may come out in capitals: the last three characters are cut off and replaced,
    // giving Rechnung-5.PDF.
    if (!QFile::exists(datei)) datei = pdf.left(pdf.size() - 3) + QStringLiteral("PDF");
    ASSERT_TRUE(QFile::exists(datei)) << pdf.toStdString();
    // simplified turns every run of white space, page breaks included, into one blank, so the
    // fragments below match however the PDF spaces its columns.
    const QString text = druckhilfen::pdfSeiten(datei).join(u'\f').simplified();
    for (const char* teil : {"Rechnung Nr. 0000000005", "Bäckerei Sommer", "Kaffee Hausmischung 500 g", "Grüner Tee 100 g",
                             "Präsentkorb Spezial", "Weinglas Kristall", "Nettobetrag 72,00", "Umsatzsteuer 7 % auf 12,00 0,84",
                             "Umsatzsteuer 19 % auf 60,00 11,40", "Rechnungsbetrag 84,24"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(teil))) << teil << "\n" << text.toStdString();
    EXPECT_EQ(vorgeschlagen, QStringLiteral("sommer@example.org"));
    const auto sitzungen = server.sitzungen();
    // Both mail overrides are undone before the next assertions, because a failing ASSERT would
    // leave the method with them still set.
    mail::MailIniDateiSetzen({});
    mail::MailTestZertifikatSetzen({});
    ASSERT_EQ(sitzungen.size(), 1u);
    EXPECT_EQ(sitzungen[0].empfaenger, QStringList{QStringLiteral("sommer@example.org")});
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Looked up under the file's actual name, in case the extension was changed, and compared byte
    // for byte with the file on disk.
    EXPECT_EQ(testmail::AnhangAusNachricht(testmail::Entstopft(sitzungen[0].daten), QFileInfo(datei).fileName()), f.readAll())
        << "the attachment is the PDF";
    EXPECT_GT(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal")), vorher);
    // What the invoices booked: per invoice and rate one receipt on 1400.
    dao::Recordset rs = db().OpenRecordset(
        QStringLiteral("SELECT Belegdatum, Ausgangskonto, Gegenkonto, UStKonto, Brutto, Netto, UStBetrag, EA FROM Journal "
                       "WHERE Ausgangskonto = '1400'"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        GetippteBuchung b;
        // The date is a count of days from 30 December 1899, and the cast drops the time of day:
        // 2.75 becomes two days.
        b.datum = QDate(1899, 12, 30).addDays(qint64(vb::CDate(rs.Wert(0))));
        // The numbers passed to Wert follow the order of the SELECT list, so a change to that list
        // must be carried over here.
        b.ausgabe = vb::CBool(rs.Wert(7));
        b.ausgang = vb::CStr(rs.Wert(1));
        b.gegen = vb::CStr(rs.Wert(2));
        // A row without a tax account holds Null, which is kept as an empty string.
        b.ust = rs.Wert(3).istNull() ? QString() : vb::CStr(rs.Wert(3));
        b.brutto = vb::CCur(rs.Wert(4));
        b.netto = vb::CCur(rs.Wert(5));
        b.steuer = vb::CCur(rs.Wert(6));
        gebucht.push_back(b);
    }
}
