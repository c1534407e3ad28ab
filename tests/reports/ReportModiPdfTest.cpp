/*
 * Prints invoices and account sheets to PDF and checks the text read back from the pages. A
 * printing test fills the client's tables with SQL, sets the mode in the shared ReportEinstellung,
 * collects the variables and hands them to drucken, which returns one string per page. The
 * settings have to be in place before that call, because the run takes its mode from them and not
 * from an argument. The VAT summary is also tested without printing, by calling
 * RechnungsSteuerzeilen with lines and rates. Amounts go into the tables in ten-thousandths (10000
 * is 1,00) and dates as day numbers (45292 is 1 January 2024).
 */
#include "Reportmandant.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QWidget>
#include <memory>

#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"
#include "platform/dao/Dao.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Wert.h"
#include "platform/vb/Format.h"
#include "posting/Rechnungsgruppen.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportModi.h"
#include "reports/ReportVariablen.h"

using namespace report;
using druckhilfen::U;

namespace {

// The trailing slash matters, because drucken appends the project's file name directly.
QString programmordner() { return QStringLiteral(TALDRIN_BINARY_DIR) + QStringLiteral("/app/"); }

// The default projects of invoices and account sheets through the real
// engine and the modes, into PDF files a reader takes apart.
class ReportModiPdf : public Reportmandant {
protected:
    void SetUp() override {
        Reportmandant::SetUp();
        AktiverMandant().HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
        fenster->setWindowTitle(U("Rechnung"));
    }
    // Prints the records to dir/pdf and gives its pages' texts.
    QStringList drucken(const QString& projekt, const QString& sql, ReportVariablen v, const QString& pdf) {
        // Format, file and folder reach the run through the shared settings only. The folder and
        // name must match the path given to pdfSeiten at the end, or the wrong file is read.
        ReportEinstellung.ExportFormat = U("PDF");
        ReportEinstellung.ExportDatei = pdf;
        ReportEinstellung.ExportPfad = dir.path() + u'/';
        dao::Recordset rs = db().OpenRecordset(sql, dao::dbOpenDynaset);
        // These are named variables because the run takes them in its long argument list. The list
        // v came in by value, so a caller can print several projects from the same start values.
        int32_t typ = projekttyp::Liste, ziel = ausgabeziel::Datei;
        bool nein = false, wiederholen = false;
        int16_t kopien = 1;
        std::vector<dao::Lesezeichen> lz;
        QString datei = programmordner() + projekt, sortierungen;
        ReportAusgeben(rs, typ, nein, lz, wiederholen, datei, ziel, v, kopien, fenster.get(), nullptr, sortierungen);
        // A message shown during the run counts as a failure, even if a PDF was produced. The run
        // itself is not stopped here, so the page checks still report their own differences.
        for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
        EXPECT_EQ(UnbekannteNamen(job), QStringList()) << projekt.toStdString();
        return druckhilfen::pdfSeiten(dir.filePath(pdf));
    }
};

// The number after "Seite " on each page.
QList<int> seitennummern(const QStringList& seiten) {
    // A page without a match gives 0, since the empty capture converts to 0. The result therefore
    // has one entry per page, and a missing number shows up in its position.
    QList<int> r;
    static const QRegularExpression seite(QStringLiteral("Seite (\\d+)"));
    for (const QString& s : seiten) r << seite.match(s).captured(1).toInt();
    return r;
}

// Turns whole cents into the text expected on the page: 127500 cents become 1275 as a currency
// value and are then formatted with two decimals and grouping.
QString betrag(long long cent) {
    return vb::Format(vb::Variant(vb::Currency::ausDouble(double(cent) / 100)), QStringLiteral("#,##0.00"));
}

// Where page 1 ends depends on the layout, so the test reads the last position from the page and
// derives the expected carry-over from it instead of fixing a number.
TEST_F(ReportModiPdf, RechnungenJeDokumentAbSeiteEinsMitUebertrag) {
    // Invoice 1 of 60 lines of 1.00 to 60.00 net, invoice 2 of two lines.
    db().SqliteAusfuehren("INSERT INTO Kunden (Nr, Suchname) VALUES (7, 'Meier')");
    db().SqliteAusfuehren("INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum) VALUES (1, 'R1', 7, 45300), (2, 'R2', 7, 45301)");
    // Line i has net i and gross 1.19 times i: i = 60 stores 600000 and 714000. Since the amounts
    // equal the position numbers, any partial sum can be worked out from the last number printed.
    db().SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
        "INSERT INTO Vorgangszeilen (RgNr, Zeile, Text, Menge, EinzelpreisNetto, GesamtpreisNetto, GesamtpreisBrutto) "
        "SELECT 1, i, 'Position ' || i, 1, i * 10000, i * 10000, i * 11900 FROM n");
    db().SqliteAusfuehren(
        "INSERT INTO Vorgangszeilen (RgNr, Zeile, Text, Menge, GesamtpreisNetto, GesamtpreisBrutto) VALUES "
        "(2, 1, 'Zweite A', 1, 50000, 59500), (2, 2, 'Zweite B', 1, 60000, 71400)");
    ReportVariablen v;
    MandantVariablenSetzen(v);
    RechnungSeitenVariablenAnhaengen(v);
    ReportEinstellung.RechnungsModus = true;
    ReportEinstellung.Selektivdruck = true;
    const QStringList seiten = drucken(U("RG1.LST"), U("SELECT * FROM Vorgang LEFT JOIN Kunden ON Vorgang.KdNr = Kunden.Nr ORDER BY RgNr"),
                                       v, U("rg.pdf"));
    // The page count has to hold before the pages are indexed below, so this ends the test if it
    // differs.
    ASSERT_EQ(seiten.size(), 3) << seiten.join(u'\f').toStdString();
    // Invoice 1 fills pages 1 and 2; the third page belongs to invoice 2 and counts from 1 again.
    EXPECT_EQ(seitennummern(seiten), (QList<int>{1, 2, 1}));
    // The lines of page 1, and the carry-over at the head of page 2 equal to their sum.
    int letzte = 0;
    static const QRegularExpression position(QStringLiteral("Position (\\d+)\\b"));
    // Takes the highest number rather than the last match, so the order in which the text was
    // extracted from the page doesn't matter.
    for (auto it = position.globalMatch(seiten[0]); it.hasNext();) letzte = std::max(letzte, it.next().captured(1).toInt());
    ASSERT_GT(letzte, 5);
    // Were all 60 lines on page 1, there would be no carry-over to compare.
    ASSERT_LT(letzte, 60);
    // The sum 1 + ... + n is n(n + 1) / 2, times 100 for cents. If page 1 ended at position 50,
    // that would be 100 * 50 * 51 / 2 = 127500, or 1275 in currency.
    const QString summe = betrag(100LL * letzte * (letzte + 1) / 2);
    const qsizetype kopf = seiten[1].indexOf(U("Übertrag"));
    ASSERT_GE(kopf, 0) << seiten[1].toStdString();
    // The carry-over must stand before the first line of page 2. If that line were missing,
    // indexOf would give -1 and the comparison would fail too.
    EXPECT_LT(kopf, seiten[1].indexOf(U("Position ") + QString::number(letzte + 1)));
    // Only the 200 characters from the heading on are searched, so that the same amount further
    // down the page can't satisfy the check.
    EXPECT_TRUE(seiten[1].mid(kopf, 200).contains(summe)) << summe.toStdString() << "\n" << seiten[1].toStdString();
    EXPECT_TRUE(seiten[0].contains(summe)) << seiten[0].toStdString();
    // The second invoice starts again at 0: its net total is its own.
    EXPECT_TRUE(seiten[2].contains(U("11,00"))) << seiten[2].toStdString();
    EXPECT_FALSE(seiten[2].contains(U("Übertrag")));
}

// The totals of an invoice at two rates: one VAT line per rate with its
// net base, the lines without VAT on one of 0 %, so that the bases add up
// to the net total, and the gross total their sum.
TEST_F(ReportModiPdf, RechnungZeigtJeSatzEineSteuerzeileMitNetto) {
    // A reference to the open client's own list, so the changes below take effect for the run. The
    // copy in vorher is what puts it back.
    std::vector<UStKuerzelEintrag>& liste = AktiverMandant().UStKuerzelListe;
    const std::vector<UStKuerzelEintrag> vorher = liste;
    liste.assign(10, UStKuerzelEintrag{});
    // Codes 2 and 3 share the rate of 19 %, which is what lets the test tell grouping by rate from
    // grouping by code.
    liste[0] = {1, int16_t(1), U("1771"), vb::Currency::ausDouble(7)};
    liste[1] = {2, int16_t(2), U("1776"), vb::Currency::ausDouble(19)};
    liste[2] = {3, int16_t(3), U("1776"), vb::Currency::ausDouble(19)};
    db().SqliteAusfuehren("INSERT INTO Kunden (Nr, Suchname) VALUES (7, 'Meier')");
    db().SqliteAusfuehren("INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum) VALUES (1, 'R1', 7, 45300)");
    // Net 16,00 at 7 %, 50,00 and 10,00 at 19 % under two codes, and 4,50 without a code. The
    // gross amounts 17,12 + 59,50 + 11,90 + 4,50 give the 93,02 expected below.
    db().SqliteAusfuehren(
        "INSERT INTO Vorgangszeilen (RgNr, Zeile, Text, Menge, GesamtpreisNetto, GesamtpreisBrutto, UStKuerzel) VALUES "
        "(1, 1, 'Kaffee', 2, 160000, 171200, 1), (1, 2, 'Korb', 1, 500000, 595000, 2), "
        "(1, 3, 'Glas', 1, 100000, 119000, 3), (1, 4, 'Porto', 1, 45000, 45000, NULL)");
    ReportVariablen v;
    MandantVariablenSetzen(v);
    RechnungSeitenVariablenAnhaengen(v);
    ReportEinstellung.RechnungsModus = true;
    ReportEinstellung.Selektivdruck = true;
    const QStringList seiten =
        drucken(U("RG1.LST"), U("SELECT * FROM Vorgang LEFT JOIN Kunden ON Vorgang.KdNr = Kunden.Nr"), v, U("rg.pdf"));
    // Restored before the first ASSERT, because a failing ASSERT leaves the function and would
    // keep the test's rates in the client.
    liste = vorher;
    ASSERT_EQ(seiten.size(), 1);
    // Runs of blanks and line breaks become single blanks, so a label and its amounts can be
    // matched as one phrase whatever the spacing between the columns.
    const QString text = seiten[0].simplified();
    EXPECT_TRUE(text.contains(U("Umsatzsteuer 7 % auf 16,00 1,12"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("Umsatzsteuer 19 % auf 60,00 11,40"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("Umsatzsteuer 0 % auf 4,50 0,00"))) << text.toStdString();
    // Exactly three lines prove that codes 2 and 3 were joined: 50,00 + 10,00 is the base of
    // 60,00, with 9,50 + 1,90 = 11,40 tax.
    EXPECT_EQ(text.count(U("Umsatzsteuer")), 3) << text.toStdString();
    EXPECT_TRUE(text.contains(U("Nettobetrag 80,50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("Rechnungsbetrag 93,02"))) << text.toStdString();
}

// The lines from the invoice's lines: rates joined and rising, the lines
// without VAT on a line of 0 %, an unknown code in a line without a rate,
// more rates than lines folded into the last.
TEST(RechnungsSteuerzeilen, JeSatzEineZeile) {
    auto C = [](double d) { return vb::Currency::ausDouble(d); };
    // Ten entries, of which the loop fills six. Code 9 in the cases below therefore meets an entry
    // that was left at its defaults.
    std::vector<UStKuerzelEintrag> liste(10);
    // Codes 1 to 6 in order, so codes 1 and 3 both stand for 19 % and code 2 for 7 %.
    const double saetze[] = {19, 7, 19, 5, 10, 16};
    for (int i = 0; i < 6; ++i) liste[size_t(i)] = {int16_t(i + 1), int16_t(i + 1), U("17"), C(saetze[i])};
    // A line lists its number, gross, net and VAT code, with -1 for none; an expected triple is
    // rate, net and tax.
    struct Fall {
        const char* name;
        std::vector<Rechnungsbuchungszeile> zeilen;
        std::vector<std::tuple<double, double, double>> erwartet;
    };
    // In the first case codes 1 and 3 join to net 100 + 20 and tax 19 + 3.80. A line whose gross
    // equals its net counts as 0 % even under code 1 (13.79). The unknown code keeps its tax of 11
    // - 10 = 1 at rate 0 and comes last, whereas the exempt line comes first. With five rates, 16
    // % and 19 % share the fourth line: net 200, tax 16 + 19 = 35, rate 0.
    const Fall faelle[] = {
        {"two codes of one rate", {{1, C(119), C(100), 1, {}, 1}, {2, C(23.8), C(20), 3, {}, 1}, {3, C(10.7), C(10), 2, {}, 1}},
         {{7, 10, 0.7}, {19, 120, 22.8}}},
        {"no VAT", {{1, C(50), C(50), -1, {}, 1}}, {{0, 50, 0}}},
        {"exempt beside a rate", {{1, C(119), C(100), 1, {}, 1}, {2, C(13.79), C(13.79), 1, {}, 1}, {3, C(0), C(0), -1, {}, 1}},
         {{0, 13.79, 0}, {19, 100, 19}}},
        {"unknown code", {{1, C(119), C(100), 1, {}, 1}, {2, C(11), C(10), 9, {}, 1}}, {{19, 100, 19}, {0, 10, 1}}},
        {"five rates", {{1, C(105), C(100), 4, {}, 1}, {2, C(107), C(100), 2, {}, 1}, {3, C(110), C(100), 5, {}, 1},
                        {4, C(116), C(100), 6, {}, 1}, {5, C(119), C(100), 1, {}, 1}},
         {{5, 100, 5}, {7, 100, 7}, {10, 100, 10}, {0, 200, 35}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto r = RechnungsSteuerzeilen(f.zeilen, liste);
        // Ends the test on a different count, so the loop can't index past the expected triples.
        ASSERT_EQ(r.size(), f.erwartet.size());
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].Satz, C(std::get<0>(f.erwartet[i]))) << i;
            EXPECT_EQ(r[i].Netto, C(std::get<1>(f.erwartet[i]))) << i;
            EXPECT_EQ(r[i].USt, C(std::get<2>(f.erwartet[i]))) << i;
        }
    }
}

TEST_F(ReportModiPdf, DreiKontoblaetterUndDieKassenbuecher) {
    db().SqliteAusfuehren(
        "INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1000', 'Kasse', 'B'), ('1200', 'Bank', 'B'), "
        "('4400', 'Erlöse', 'E')");
    // All 80 bookings run between 1000 and 4400, and 1200 stays empty. Their dates go from 10
    // January to 29 March 2024, within the range set below and in three months only.
    db().SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80) "
        "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
        "SELECT i, 45300 + i, 'B' || i, 'Buchung ' || i, '1000', '4400', 0, i * 10000, i * 10000 FROM n");
    // The date literals are written month first, and the Von and Bis values name the same range as
    // day numbers. The two forms have to agree.
    ReportEinstellung.KontoblattBedingung = U("Belegdatum BETWEEN #01-01-2024# AND #12-31-2024#");
    ReportEinstellung.KontoblattSortierung = U("Belegdatum, Journal.LfdNr");
    ReportEinstellung.KontoblattVon = vb::Variant::Datum(45292);
    ReportEinstellung.KontoblattBis = vb::Variant::Datum(45657);
    // What the account sheet window hands in: its start values of the sheet's variables.
    ReportVariablen v;
    MandantVariablenSetzen(v);
    DatumsbereichVariablenSetzen(v, vb::Variant::Datum(45292), vb::Variant::Datum(45657), 0, U("2024"));
    for (const char* n : {"Kontoblatt.AusgabeBeginn", "Kontoblatt.AusgabeEnde"}) VariableAnhaengen(v, U(n), vb::Variant(U("F")), TypBoolesch);
    for (const char* n : {"Kontoblatt.Seite", "Kontoblatt.ABSoll", "Kontoblatt.ABHaben", "Kontoblatt.JVZAltSoll",
                          "Kontoblatt.JVZAltHaben", "Kontoblatt.JVZNeuSoll", "Kontoblatt.JVZNeuHaben"})
        VariableAnhaengen(v, U(n), vb::Variant(U("0")), TypZahl);
    const QString sql = U("SELECT * FROM Konten ORDER BY KontoNr");
    for (const char* projekt : {"Kontenblatt1.LST", "Kassenbuch1.LST", "G1Kontenblatt1.LST", "G1Kassenbuch1.LST"}) {
        SCOPED_TRACE(projekt);
        const bool monatlich = U(projekt).startsWith(U("G1"));
        // Set again on each pass, since the mode does not have to survive a run.
        ReportEinstellung.KontoblattModus = true;
        ReportEinstellung.Monatsgruppierung = monatlich;
        // The sort order has to fit the project: by year and month for the monthly ones, by date
        // and running number for single bookings.
        ReportEinstellung.KontoblattSortierung =
            monatlich ? U("Year(Belegdatum), Month(Belegdatum)") : U("Belegdatum, Journal.LfdNr");
        const QStringList seiten = drucken(U(projekt), sql, v, U("konten.pdf"));
        if (monatlich) {
            // With bookings in just three months, each account fits on one page, so every sheet
            // has the number 1.
            EXPECT_EQ(seitennummern(seiten), (QList<int>{1, 1, 1}));
            continue;
        }
        // 80 bookings run over a page; the empty account gets its page of its own.
        ASSERT_EQ(seitennummern(seiten), (QList<int>{1, 2, 1, 1, 2}));
        EXPECT_TRUE(seiten[1].contains(U("Übertrag")));
        EXPECT_TRUE(seiten[2].contains(U("Bank")));
        EXPECT_TRUE(seiten[2].contains(U("Saldovortrag")));
        // Every booking once on each of its two sheets: 3.240,00 is 1.00 + ... + 80.00.
        EXPECT_TRUE(seiten[1].contains(U("3.240,00"))) << seiten[1].toStdString();
        EXPECT_TRUE(seiten[4].contains(U("3.240,00"))) << seiten[4].toStdString();
    }
}

}  // namespace
