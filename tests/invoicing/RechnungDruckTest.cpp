// A saved and booked invoice of 60 lines printed through the real report
// choice, output, engine and shipped RG1.LST to PDF, read back with
// pdftotext: header, every line, the carry-over and the VAT per rate as the
// booking has it.

#include "RechnungUmgebung.h"

#include <QDir>
#include <QLineEdit>
#include <optional>

#include "common/Druckprobe.h"
#include "core/Rechnungsoptionen.h"
#include "platform/report/Druckhilfen.h"
#include "reports/ReportAuswahl.h"

namespace {

// One line: text, quantity, unit price and total in cents, VAT code.
struct Posten {
    QString text;
    int menge;
    // In whole cents, unit price times quantity is exact; only the gross amount needs rounding.
    int64_t einzel, netto, brutto;
    // posten() charges 19 % for code 1 and 7 % for code 2.
    int code;
};

// The German locale sets a point between thousands and a comma before the cents, so 123450 becomes
// "1.234,50".
QString euro(int64_t cent) { return QLocale(QLocale::German).toString(double(cent) / 100.0, 'f', 2); }

// Fixture for the printing tests. posten() computes the lines, speichern() stores and books them,
// drucken() returns the text of the PDF pages, and gebucht() and summe() supply the booked and
// displayed amounts that the text is compared with. The steps build on each other: the window must
// be open before saving, and the invoice saved before printing.
class RechnungDruck : public RechnungTest {
protected:
    // Optional, so that it can be created after the report projects are copied and destroyed
    // before the base class clears up.
    std::optional<Reportzustand> zustand;
    // Initialised with the fixture, before SetUp replaces the global chooser, so TearDown can put
    // the earlier one back.
    decltype(RechnungReportAuswahl) vorherAuswahl = RechnungReportAuswahl;
    QTemporaryDir ordner;

    void SetUp() override {
        RechnungTest::SetUp();
        // The options are global, so defaults are set here to keep values left by another test out
        // of the printout.
        RgOptionen() = Rechnungsoptionen{};
        ASSERT_TRUE(GelieferteProjekteKopieren(Programmverzeichnis, {QStringLiteral("RG*.LST")}, QStringLiteral("RG1.LST")));
        zustand.emplace();
        RechnungReportAuswahl = ReportAuswahl;
        sql(QStringLiteral("UPDATE Kunden SET Adresse1 = 'Müller Werkzeuge GmbH', Adresse2 = 'Hauptstraße 5', "
                           "Adresse3 = '12345 Musterstadt' WHERE Nr = 7"));
        // With RE-0099 as the last number used, the new invoice becomes RE-0100, the number the
        // tests look for on paper.
        EinstellungSchreiben(QStringLiteral("LetzteRgNr:"), QStringLiteral("RE-0099"));
    }
    void TearDown() override {
        RechnungReportAuswahl = vorherAuswahl;
        zustand.reset();
        RechnungTest::TearDown();
    }
    static std::vector<Posten> posten(int anzahl, bool zweiSaetze) {
        std::vector<Posten> p;
        for (int i = 1; i <= anzahl; ++i) {
            // With two rates, odd lines get code 1 and even lines code 2, so both rates are spread
            // over the pages.
            const int code = zweiSaetze && i % 2 == 0 ? 2 : 1;
            const int menge = i % 3 + 1;
            const int64_t einzel = i == 1 ? 123450 : 735 * i + 1;  // the first one above a thousand
            const int64_t netto = einzel * menge;
            const int satz = code == 1 ? 19 : 7;
            p.push_back({QStringLiteral("Posten %1").arg(i), menge, einzel, netto, (netto * (100 + satz) + 50) / 100, code});
        }
        return p;
    }
    // A new invoice with the lines, saved and booked through the window.
    void speichern(const std::vector<Posten>& zeilen) {
        neuerKopf();
        // A fatal failure inside neuerKopf() ends only that method, so it has to be checked here
        // before the record is used.
        if (HasFatalFailure()) return;
        const int32_t rg = vb::CLng(fenster->Data1->Recordset().Wert(QStringLiteral("RgNr")));
        int z = 0;
        for (const Posten& p : zeilen)
            sql(QStringLiteral("INSERT INTO Vorgangszeilen (RgNr, Zeile, Text, Menge, UStKuerzel, EinzelpreisNetto, "
                               "GesamtpreisNetto, GesamtpreisBrutto) VALUES (%1, %2, '%3', %4, %5, %6, %7, %8)")
                    .arg(rg)
                    .arg(++z)
                    .arg(p.text)
                    .arg(p.menge)
                    .arg(p.code)
                    .arg(double(p.einzel) / 100, 0, 'f', 2)
                    .arg(double(p.netto) / 100, 0, 'f', 2)
                    .arg(double(p.brutto) / 100, 0, 'f', 2));
        // The rows were inserted past the window, so it must load them before it can total them,
        // and the totals must stand before saving.
        fenster->PositionenLaden();
        fenster->RechnungSummieren(vb::Variant(), false);
        // Switches automatic booking on; without it the journal would lack the rows that gebucht()
        // reads.
        fenster->Mh3dCheck1[0]->setValue(1);
        ASSERT_TRUE(fenster->Speichern()) << (schirm->meldungen.empty() ? "" : schirm->meldungen.back().text.toStdString());
    }
    // Prints the shown invoice through the report choice to a PDF; its pages.
    QStringList drucken(const QString& name) {
        const QString pdf = ordner.filePath(name + QStringLiteral(".pdf"));
        // This callback takes the place of the dialog during RechnungDrucken(), so it has to be
        // assigned before that call.
        DruckLLZeigen = [&](DruckLL& d) {
            d.ArtSetzen(3);
            d.DateiArtSetzen(0);
            d.Exportdatei->setText(pdf);
            d.commask_Click(1);
        };
        fenster->RechnungDrucken(false);
        // A successful print shows no message, so any message collected up to here fails the test
        // with its own text.
        for (const auto& m : schirm->meldungen) ADD_FAILURE() << m.text.toStdString();
        EXPECT_FALSE(ReportEinstellung.RechnungsModus);
        // The output may write the extension in capitals. Exactly one file must match; otherwise
        // the empty list makes the caller's page count check fail.
        const QStringList gefunden =
            QDir(ordner.path()).entryList({name + QStringLiteral(".pdf"), name + QStringLiteral(".PDF")}, QDir::Files);
        if (gefunden.size() != 1) {
            ADD_FAILURE() << "keine PDF-Datei " << name.toStdString();
            return {};
        }
        return druckhilfen::pdfSeiten(ordner.filePath(gefunden[0]));
    }
    // The booked VAT rows of the invoice as (rate, net, VAT) in cents.
    std::vector<std::tuple<int, int64_t, int64_t>> gebucht() {
        std::vector<std::tuple<int, int64_t, int64_t>> r;
        // Rows without VAT are left out, and sorting by rate puts 7 % before 19 %. The booking
        // text is built from the invoice number shown in the window.
        dao::Recordset j = db().OpenRecordset(
            QStringLiteral("SELECT UStProzent, Netto, UStBetrag FROM Journal WHERE UStBetrag <> 0 AND Buchungstext = 'Rechnung ") +
                fenster->TDBText1[0]->Text().trimmed() + QStringLiteral("' ORDER BY UStProzent"),
            dao::dbOpenSnapshot);
        // roh() counts ten-thousandths, so dividing by 100 gives cents: 19.00 is 190000 raw and
        // 1900 cents.
        for (; !j.Eof(); j.MoveNext())
            r.emplace_back(vb::CLng(j.Wert(0)), vb::CCur(j.Wert(1)).roh() / 100, vb::CCur(j.Wert(2)).roh() / 100);
        return r;
    }
    // Index 0 is the net total, 1 the VAT and 2 the gross total.
    int64_t summe(int i) { return betrag(i).roh() / 100; }
};

}  // namespace

TEST_F(RechnungDruck, SechzigZeilenMitUebertragUndSteuerJeSatz) {
    oeffnen();
    const std::vector<Posten> zeilen = posten(60, true);
    speichern(zeilen);
    const QStringList seiten = drucken(QStringLiteral("RE-0100"));
    ASSERT_GE(seiten.size(), 2);
    const QString alles = seiten.join(u'\f');
    // Collapses the layout's runs of spaces and line breaks, so that a phrase is found whatever
    // its spacing on the page.
    const QString erste = seiten[0].simplified();
    EXPECT_TRUE(erste.contains(QStringLiteral("Rechnung Nr. RE-0100"))) << erste.toStdString();
    EXPECT_TRUE(erste.contains(QStringLiteral("Rechnungsdatum: 15.03.2024"))) << erste.toStdString();
    EXPECT_TRUE(erste.contains(QStringLiteral("Leistungsdatum: 15.03.2024"))) << "no delivery date kept: the invoice date";
    for (const char* a : {"Müller Werkzeuge GmbH", "Hauptstraße 5", "12345 Musterstadt"})
        EXPECT_TRUE(erste.contains(QString::fromUtf8(a))) << a;

    // Every line once, in German number format, on the page it is printed on.
    std::vector<int> seiteDerZeile;
    for (size_t i = 0; i < zeilen.size(); ++i) {
        const Posten& p = zeilen[i];
        const QString erwartet = QStringLiteral("%1 %2 %3 %4 %5").arg(i + 1).arg(p.text).arg(p.menge).arg(euro(p.einzel), euro(p.netto));
        int gefunden = -1, anzahl = 0;
        // The search covers all pages and compares whole lines, so a line repeated after the page
        // break is counted twice and fails.
        for (int s = 0; s < seiten.size(); ++s)
            for (const QString& z : zeilenMit(seiten[s], QString::number(i + 1) + u' '))
                if (z == erwartet) {
                    gefunden = s;
                    ++anzahl;
                }
        EXPECT_EQ(anzahl, 1) << erwartet.toStdString() << "\n" << alles.toStdString();
        // A line that was not found is kept as -1 and so adds nothing to the total of page 1.
        seiteDerZeile.push_back(gefunden);
    }
    // Checks the helper against a fixed text, since the expected lines are themselves built with
    // euro().
    EXPECT_EQ(euro(123450), QStringLiteral("1.234,50"));

    // The carry-over at the foot of page 1 and the head of page 2: page 1's net lines.
    int64_t ersteSeite = 0;
    for (size_t i = 0; i < zeilen.size(); ++i)
        if (seiteDerZeile[i] == 0) ersteSeite += zeilen[i].netto;
    // Page 1 must hold some of the lines but not all of them, otherwise the carry-over would prove
    // nothing.
    ASSERT_GT(ersteSeite, 0);
    ASSERT_LT(ersteSeite, summe(0));
    const QString uebertrag = QStringLiteral("Übertrag ") + euro(ersteSeite);
    EXPECT_EQ(zeilenMit(seiten[0], QStringLiteral("Übertrag")), QStringList{uebertrag}) << seiten[0].toStdString();
    // Only containment is asked of page 2, because with a third page it also has a carry-over of
    // its own at the foot.
    EXPECT_TRUE(zeilenMit(seiten[1], QStringLiteral("Übertrag")).contains(uebertrag)) << seiten[1].toStdString();

    // One VAT line per rate, equal to the booked VAT rows; then the window's totals.
    const auto rows = gebucht();
    ASSERT_EQ(rows.size(), 2u);
    const QString letzte = seiten.back().simplified();
    int64_t steuer = 0;
    for (const auto& [satz, netto, ust] : rows) {
        steuer += ust;
        const QString z = QStringLiteral("Umsatzsteuer %1 % auf %2 %3").arg(satz).arg(euro(netto), euro(ust));
        EXPECT_TRUE(letzte.contains(z)) << z.toStdString() << "\n" << letzte.toStdString();
    }
    // Rules out an additional VAT line, which the search for the two expected ones would not
    // notice.
    EXPECT_EQ(letzte.count(QStringLiteral("Umsatzsteuer")), 2);
    // The VAT booked per rate must add up to the window's VAT to the cent, although the lines were
    // rounded one by one.
    EXPECT_EQ(steuer, summe(1));
    EXPECT_TRUE(letzte.contains(QStringLiteral("Nettobetrag ") + euro(summe(0)))) << letzte.toStdString();
    EXPECT_TRUE(letzte.contains(QStringLiteral("Rechnungsbetrag ") + euro(summe(2)))) << letzte.toStdString();
    EXPECT_EQ(summe(0) + summe(1), summe(2));
}

// The counterpart with three lines at one rate: they fit on one page, so there must be one VAT
// line and no carry-over.
TEST_F(RechnungDruck, EinSatzGibtEineSteuerzeile) {
    oeffnen();
    speichern(posten(3, false));
    const QStringList seiten = drucken(QStringLiteral("RE-0100"));
    ASSERT_EQ(seiten.size(), 1);
    const QString text = seiten[0].simplified();
    const auto rows = gebucht();
    ASSERT_EQ(rows.size(), 1u);
    const auto& [satz, netto, ust] = rows[0];
    EXPECT_EQ(satz, 19);
    EXPECT_TRUE(text.contains(QStringLiteral("Umsatzsteuer 19 % auf %1 %2").arg(euro(netto), euro(ust)))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Umsatzsteuer")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("Übertrag")));
    EXPECT_TRUE(text.contains(QStringLiteral("Rechnungsbetrag ") + euro(summe(2)))) << text.toStdString();
}
