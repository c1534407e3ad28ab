// The list window's "Drucken" end to end: the real chooser (its dialog
// answered by script), the real output and engine, the shipped trial-balance
// project, the PDF read back with pdftotext.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "ListenfensterUmgebung.h"
#include "common/Druckprobe.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "reports/DruckLL.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportEinstellungen.h"

namespace {

// Prints through the real chooser and output, with only the dialog's user replaced by a lambda.
// ausgeben does one print into the temporary folder and checks that it went through without
// messages; drucken builds on it for PDF and hands back the text by page.
class ListendruckPdf : public ListenfensterTest {
protected:
    QTemporaryDir ausgabe;
    // Held in an optional so that it is created after the base SetUp and destroyed before the base
    // TearDown, instead of living as long as the fixture object.
    std::optional<Reportzustand> reportzustand;

    void SetUp() override {
        ListenfensterTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from there, so it has to be asked for
        // here before the rest builds on it.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(GelieferteProjekteKopieren(programmordner.path(), {QStringLiteral("SuSa*.LST")},
                                               QStringLiteral("SuSa1.LST")));
        reportzustand.emplace();
        ListenReportAuswahl = ReportAuswahl;
        ListenReportAusgeben = ReportAusgeben;
        // A bank account with an opening balance and amounts past a thousand.
        konto(U("1200"), "B", "Bank");
        // March gets 1234.56 debit and 200 credit. With the opening 5000 the account closes at
        // 5000 + 1234.56 - 200 = 6034.56 on the debit side.
        werte("1200", 2024, {{3, {"1234.56", "200"}}});
        // UPDATE changes existing rows only, so it has to follow the calls that set up the account
        // and its year.
        db().SqliteAusfuehren("UPDATE Kontenwerte SET ABSoll = ? WHERE KontoNr = '1200' AND Buchungsjahr = 2024",
                              {vb::Variant(C("5000"))});
    }
    void TearDown() override {
        reportzustand.reset();
        ListenfensterTest::TearDown();
    }

    // "Drucken" with the chooser's dialog answered: file target, format 0 PDF, 3 XLSX.
    void ausgeben(StammTabellen* w, const QString& datei, int format, QStringList* liste = nullptr) {
        // The answer must be in place before the tool is clicked, since the dialog comes up within
        // that click. Inside it the project list is read first, and the button comes last because
        // target, format and file name have to be set by then.
        DruckLLZeigen = [&](DruckLL& d) {
            if (liste)
                for (int i = 0; i < d.List1->count(); ++i) *liste << d.List1->item(i)->text();
            d.ArtSetzen(3);
            d.DateiArtSetzen(format);
            d.Exportdatei->setText(ausgabe.filePath(datei));
            d.commask_Click(1);
        };
        w->ActiveBar21_ToolClick(*tool(w, "Drucken"));
        // Messages are not cleared beforehand, so one raised while the window was opening fails
        // the print as well.
        for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
        EXPECT_EQ(report::UnbekannteNamen(ReportJob), QStringList());
        EXPECT_TRUE(QFile::exists(ausgabe.filePath(datei))) << datei.toStdString();
    }
    QStringList drucken(StammTabellen* w, const QString& pdf, QStringList* liste = nullptr) {
        ausgeben(w, pdf, 0, liste);
        return druckhilfen::pdfSeiten(ausgabe.filePath(pdf));
    }
};

}  // namespace

// The accounts of the fixture as the trial balance lists them: balances
// with their side, as the window shows them.
const char* const konten[][6] = {{"1000", "Kasse", "0,00", "100,00", "0,00", "100,00 S"},
                                 {"1200", "Bank", "5.000,00 S", "1.234,56", "200,00", "6.034,56 S"},
                                 {"4400", "Erlöse", "0,00", "0,00", "100,00", "100,00 H"},
                                 {"6000", "Miete", "0,00", "40,00", "0,00", "40,00 S"}};
// Column sums of the table above: debit 100 + 1234.56 + 40 = 1374.56, credit 200 + 100 = 300. The
// closing balance counts H as negative: 100 + 6034.56 - 100 + 40 = 6074.56, which is also 5000 +
// 1374.56 - 300.
const char* const summen[4] = {"5.000,00 S", "1.374,56", "300,00", "6.074,56 S"};

TEST_F(ListendruckPdf, SaldenlisteMitKontenSaldenUndSummen) {
    StammTabellen* w = oeffnen(706);
    QStringList liste;
    const QStringList seiten = drucken(w, QStringLiteral("susa.pdf"), &liste);
    EXPECT_EQ(liste, QStringList{QStringLiteral("SuSa1.LST : Summen- und Saldenliste (Standard)")});
    ASSERT_EQ(seiten.size(), 1) << seiten.join(u'\f').toStdString();
    const QString& s = seiten[0];
    EXPECT_TRUE(s.contains(QStringLiteral("Summen- und Saldenliste"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Zeitraum: Januar bis Dezember 2024"))) << s.toStdString();
    // Every account once, in account order, with its name and amounts.
    qsizetype vorher = -1;
    for (const auto& k : konten) {
        const QString zeile = QStringList{U(k[0]), U(k[1]), U(k[2]), U(k[3]), U(k[4]), U(k[5])}.join(u' ');
        // Comparing with a list of one element fails on a missing account as well as on one
        // printed twice.
        EXPECT_EQ(zeilenMit(s, U(k[0]) + u' '), QStringList{zeile}) << s.toStdString();
        // The position comes from the raw page text, where the columns stand further apart than in
        // the expected line. A number that is not found gives -1, which is never greater than
        // vorher, so it fails too.
        const qsizetype p = s.indexOf(U(k[0]) + QStringLiteral("  "));
        EXPECT_GT(p, vorher) << k[0];
        vorher = p;
    }
    // The totals: the grand total and the page's, and the same sums as the window's footer.
    const QString gesamt = QStringList{U(summen[0]), U(summen[1]), U(summen[2]), U(summen[3])}.join(u' ');
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Gesamtsumme")), QStringList{QStringLiteral("Gesamtsumme ") + gesamt});
    // With a single page the page total has to equal the grand total.
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Summe Seite 1")), QStringList{QStringLiteral("Summe Seite 1 ") + gesamt});
    QStringList fuesse;
    // Looking columns up by caption collects the footers in the printed order, whatever order the
    // grid has. A missing column leaves the list short and the comparison below fails.
    for (const char* spalte : {"Vorsaldo", "Soll", "Haben", "Endsaldo"})
        for (int i = 0; i < w->TDBGrid1->Columns().Count(); ++i)
            if (w->TDBGrid1->Columns(i).Caption() == U(spalte)) {
                QString f = w->TDBGrid1->Columns(i).FooterText();
                if (f.endsWith(QStringLiteral(" S"))) f.chop(2);  // the window marks the debit side
                fuesse << f;
            }
    EXPECT_EQ(fuesse.join(u' '), QString(gesamt).remove(QStringLiteral(" S")));
}
// A Python script reads the workbook and compares it with the same two tables as the PDF test. It
// turns the German texts into signed numbers, "5.000,00 S" into 5000.0 and "100,00 H" into -100.0,
// and a cell holding text instead of a number becomes an error text that equals no amount. Blank
// rows are skipped, the first remaining row must be the heading and the last one the total.
TEST_F(ListendruckPdf, SaldenlisteAlsXlsx) {
    StammTabellen* w = oeffnen(706);
    ausgeben(w, QStringLiteral("susa.xlsx"), 3);
    // Amounts are number cells (a spreadsheet adds them up), not texts.
    const QString skript = QStringLiteral(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = [[c.value for c in r] for r in ws.iter_rows() if any(c.value is not None for c in r)]
def zahl(v):
    if isinstance(v, (int, float)): return round(float(v), 2)
    return 'kein Zahlwert: %r' % (v,)
def deutsch(s):
    seite = -1 if s.endswith(' H') else 1
    s = s[:-2] if s.endswith((' S', ' H')) else s
    return seite * round(float(s.replace('.', '').replace(',', '.')), 2)
erwartet = json.loads(sys.argv[2])
fehler = []
if rows[0][:6] != ['Konto', 'Bezeichnung', 'Vortrag', 'Soll', 'Haben', 'Endsaldo']: fehler.append('Kopf %r' % rows[0])
daten = rows[1:1 + len(erwartet['konten'])]
for r, k in zip(daten, erwartet['konten']):
    if str(r[0]) != k[0] or r[1] != k[1] or [zahl(v) for v in r[2:6]] != [deutsch(b) for b in k[2:6]]: fehler.append('Zeile %r' % r)
if len(daten) != len(erwartet['konten']): fehler.append('Zeilen %r' % rows)
ende = rows[-1]
if ende[0] != 'Gesamtsumme' or [zahl(v) for v in ende[2:6]] != [deutsch(b) for b in erwartet['summen']]: fehler.append('Summe %r' % ende)
print('\n'.join(fehler) if fehler else 'OK')
)");
    QJsonArray k;
    for (const auto& z : konten) {
        QJsonArray r;
        for (const char* f : z) r.append(U(f));
        k.append(r);
    }
    QJsonArray sum;
    for (const char* f : summen) sum.append(U(f));
    // The expectation travels as the script's second argument, one array of six texts for each
    // account and one of four for the totals.
    const QByteArray erwartet = QJsonDocument(QJsonObject{{QStringLiteral("konten"), k}, {QStringLiteral("summen"), sum}}).toJson();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), skript, ausgabe.filePath(QStringLiteral("susa.xlsx")), QString::fromUtf8(erwartet)});
    // This is false after two minutes, and also when the interpreter could not be started.
    ASSERT_TRUE(p.waitForFinished(120000));
    // Standard error is appended so that a Python traceback, for instance from a missing module,
    // shows up in the failure text.
    EXPECT_EQ((p.readAllStandardOutput() + p.readAllStandardError()).trimmed().toStdString(), "OK");
}
