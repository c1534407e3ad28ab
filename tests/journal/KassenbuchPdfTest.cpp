// The journal window's cash book end to end: the real chooser (its dialog
// scripted), the real output and engine, the shipped cash-book projects,
// a PDF read back with pdftotext.

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>

#include "JournalUmgebung.h"
#include "common/Druckprobe.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/Befehlsleiste.h"
#include "reports/DruckLL.h"
#include "reports/KontoblattDienste.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportEinstellungen.h"

namespace {

// Runs the cash book from the journal window's toolbar through to PDF text. SetUp copies the
// report projects into the temporary program folder of the base fixture and installs the chooser
// service; drucken scripts the dialog, clicks the tool and returns the text of the pages. The
// tests enter bookings through the posting helpers first, then open the window, then print.
// TearDown closes the window while the replaced services and the report state still exist.
class KassenbuchPdfTest : public JournalTest {
protected:
    QTemporaryDir ausgabe;
    // Copied when the fixture is constructed, so before SetUp changes the shared services;
    // TearDown puts this copy back.
    KontoblattDienste diensteVorher = KontoblattDiensteAktuell();
    std::optional<Reportzustand> reportzustand;

    void SetUp() override {
        JournalTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the setup would carry on half done.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(GelieferteProjekteKopieren(programm.path(), {QStringLiteral("*Kassenbuch1.LST")},
                                               QStringLiteral("Kassenbuch1.LST")));
        reportzustand.emplace();
        KontoblattDienste& d = KontoblattDiensteAktuell();
        d.ReportAuswahl = ReportAuswahl;
        d.Ausgeben = nullptr;
    }
    void TearDown() override {
        // The base TearDown closes the window too, but only after the services are back; its
        // second call finds fenster null and returns at once.
        schliessen();
        reportzustand.reset();
        KontoblattDiensteAktuell() = diensteVorher;
        JournalTest::TearDown();
    }
    // Hides the base helper of the same name, so these tests set the debit side only and ABHaben
    // becomes 0.
    void ab(const QString& kontoNr, const char* soll) {
        db().SqliteAusfuehren("UPDATE Kontenwerte SET ABSoll = ?, ABHaben = 0 WHERE KontoNr = ? AND Buchungsjahr = 2024",
                              {vb::Variant(C(soll)), vb::Variant(kontoNr)});
    }

    // "Kassenbuch" with the chooser's dialog answered: the current account,
    // the file target, PDF; the pages read back.
    QStringList drucken(const QString& pdf, QStringList* liste = nullptr) {
        // Must be set before the tool click below, which runs the chooser and with it this
        // handler.
        DruckLLZeigen = [&](DruckLL& d) {
            if (liste)
                for (int i = 0; i < d.List1->count(); ++i) *liste << d.List1->item(i)->text();
            d.ArtSetzen(3);
            d.DateiArtSetzen(0);
            d.Exportdatei->setText(ausgabe.filePath(pdf));
            d.Option1[0]->setChecked(true);
            // Comes last because it confirms the choices made above.
            d.commask_Click(1);
        };
        ui::Tool* t = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Kassenbuch"));
        if (!t) {
            ADD_FAILURE() << "kein Werkzeug Kassenbuch";
            // ADD_FAILURE does not leave the function; the empty list then stops the caller at its
            // page count assertion.
            return {};
        }
        fenster->ActiveBar21_ToolClick(*t);
        // Every message collected so far fails the test, which is why callers clear
        // anzeige.meldungen after opening the window.
        for (const auto& me : anzeige.meldungen) ADD_FAILURE() << me.text.toStdString();
        EXPECT_EQ(report::UnbekannteNamen(ReportJob), QStringList());
        EXPECT_TRUE(QFile::exists(ausgabe.filePath(pdf))) << pdf.toStdString();
        EXPECT_FALSE(ReportEinstellung.KontoblattModus);
        return druckhilfen::pdfSeiten(ausgabe.filePath(pdf));
    }
};

TEST_F(KassenbuchPdfTest, KassenbuchDesFinanzkontosMitVortragBuchungenUndSummen) {
    // Cash 1000 (opening 1.250,00): receipts and expenses, written out of
    // date order; a bank booking that must not show.
    ab(QStringLiteral("1000"), "1250");
    const struct {
        const char* gegen;
        bool ausgabe;
        const char* brutto;
        int tag;  // days after 1 February
    } zeilen[] = {
        {"4400", false, "1234,56", 10}, {"4900", true, "89,10", 3},   {"4400", false, "2000", 25},
        {"4900", true, "1500,75", 17},  {"4400", false, "0,99", 40}, {"4900", true, "45", 3},
    };
    // The bookings get LfdNr 1 to 6 in table order, and tag is added to the date as days: 40 gives
    // 12 March, still inside the whole year opened below.
    for (const auto& z : zeilen) ASSERT_TRUE(neu(buchung("1000", z.gegen, z.ausgabe, z.brutto, D(2024, 2, 1) + z.tag)));
    ASSERT_TRUE(neu(buchung("1200", "4400", false, "777,77", D(2024, 2, 5))));
    // naechste is 8 after seven bookings, so this writes K001 to K007, the bank booking being
    // K007.
    for (int32_t i = 1; i < naechste; ++i) belegnummer(i, QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')));

    oeffnen(QStringLiteral("1000"));
    anzeige.meldungen.clear();
    QStringList liste;
    const QStringList seiten = drucken(QStringLiteral("kasse.pdf"), &liste);
    EXPECT_EQ(liste, QStringList{QStringLiteral("Kassenbuch1.LST : Kassenbuch (Standard)")});
    ASSERT_EQ(seiten.size(), 1) << seiten.join(u'\f').toStdString();
    const QString& s = seiten[0];
    EXPECT_TRUE(s.contains(QStringLiteral("Kassenbuch 1000 Kasse"))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("K007"))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("777,77")));

    // The bookings once each, in date order (same date: by voucher).
    static const QRegularExpression beleg(QStringLiteral("\\bK0(\\d\\d)\\b"));
    // Collects the last two digits of each voucher in text order. A booking printed twice would
    // appear twice and fail the comparison. K002 and K006 share 4 February, so the voucher number
    // decides between them.
    QStringList belege;
    for (auto it = beleg.globalMatch(s); it.hasNext();) belege << it.next().captured(1);
    EXPECT_EQ(belege, (QStringList{QStringLiteral("02"), QStringLiteral("06"), QStringLiteral("01"), QStringLiteral("04"),
                                   QStringLiteral("03"), QStringLiteral("05")}))
        << s.toStdString();
    // K002 is the first booking printed, so a carried balance in front of it stands in front of
    // them all.
    EXPECT_GT(s.indexOf(QStringLiteral("K002")), s.indexOf(QStringLiteral("Saldovortrag")));
    // Each amount in German format on its booking's line.
    for (const char* a : {"1.234,56", "89,10", "2.000,00", "1.500,75", "0,99", "45,00"})
        EXPECT_TRUE(s.contains(QString::fromUtf8(a))) << a;

    // Opening balance, the period's receipts and expenses, closing balance:
    // 1.250,00 + 3.235,55 - 1.634,85.
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Saldovortrag")), QStringList{QStringLiteral("Saldovortrag 1.250,00")})
        << s.toStdString();
    // Receipts 1.234,56 + 2.000,00 + 0,99 and expenses 89,10 + 1.500,75 + 45,00.
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Summe Zeitraum")), QStringList{QStringLiteral("Summe Zeitraum 3.235,55 1.634,85")})
        << s.toStdString();
    // The trailing space keeps the "Saldovortrag" line out of the match.
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Saldo ")), QStringList{QStringLiteral("Saldo 2.850,70")}) << s.toStdString();
}

TEST_F(KassenbuchPdfTest, MonatMitVortragDerFruherenBuchungen) {
    // March alone: the February bookings go into the carried balance.
    ab(QStringLiteral("1000"), "1000");
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "2345,67", D(2024, 2, 10))));
    ASSERT_TRUE(neu(buchung("1000", "4900", true, "345,60", D(2024, 2, 20))));
    // K003 is entered before K004 but dated ten days later, so entry order and date order differ.
    ASSERT_TRUE(neu(buchung("1000", "4900", true, "12,34", D(2024, 3, 15))));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "100", D(2024, 3, 5))));
    // Lies after the period: it must be neither listed nor part of any balance.
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "999", D(2024, 4, 1))));
    for (int32_t i = 1; i < naechste; ++i) belegnummer(i, QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')));
    oeffnen(QStringLiteral("1000"), 3);
    anzeige.meldungen.clear();
    const QStringList seiten = drucken(QStringLiteral("maerz.pdf"));
    ASSERT_EQ(seiten.size(), 1) << seiten.join(u'\f').toStdString();
    const QString& s = seiten[0];
    EXPECT_FALSE(s.contains(QStringLiteral("K001")) || s.contains(QStringLiteral("K002")) || s.contains(QStringLiteral("K005")))
        << s.toStdString();
    // indexOf gives -1 for a missing text, which would satisfy the order check below; so presence
    // is asserted first.
    ASSERT_GE(s.indexOf(QStringLiteral("K004")), 0) << s.toStdString();
    EXPECT_LT(s.indexOf(QStringLiteral("K004")), s.indexOf(QStringLiteral("K003")));
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Summe Zeitraum")), QStringList{QStringLiteral("Summe Zeitraum 100,00 12,34")})
        << s.toStdString();
    // 1.000,00 + 2.345,67 - 345,60 carried as one balance, then the month.
    EXPECT_TRUE(s.contains(QStringLiteral("Zeitraum: März"))) << s.toStdString();
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Saldovortrag")), QStringList{QStringLiteral("Saldovortrag 3.000,07")});
    // 3.000,07 + 100,00 - 12,34; the April receipt of 999 would show up here if it were counted.
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Saldo ")), QStringList{QStringLiteral("Saldo 3.087,73")}) << s.toStdString();
}

}  // namespace
