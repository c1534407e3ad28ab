// The window's print end to end: the real chooser (its dialog scripted),
// the real output and engine, the shipped account-sheet and cash-book
// projects, a PDF read back with pdftotext; and the export over the
// sheet's bookings.

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>

#include "KontoblattUmgebung.h"
#include "common/Druckprobe.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/vb/Format.h"
#include "reports/DruckLL.h"
#include "reports/KontoblattEndlos.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportAusgabe.h"

namespace {

// Cash bookings 1..N of i,25 each, every fourth one an expense.
constexpr int N = 70;

QString cent(long long c) { return vb::Format(vb::Variant(vb::Currency::ausDouble(double(c) / 100)), QStringLiteral("#,##0.00")); }

// Debit and credit of the cash bookings 1..bis, in cents.
std::pair<long long, long long> kasse(int bis) {
    long long soll = 0, haben = 0;
    for (int i = 1; i <= bis; ++i) (i % 4 ? soll : haben) += i * 100 + 25;
    return {soll, haben};
}

QString lfdNr(const dao::Recordset& rs) { return QString::number(vb::CLng(rs.Wert(QStringLiteral("LfdNr")))); }

}  // namespace

class KontoblattDruckTest : public KontoblattTest {
protected:
    QTemporaryDir ausgabe;
    std::optional<Reportzustand> reportzustand;

    void SetUp() override {
        KontoblattTest::SetUp();
        if (HasFatalFailure()) return;
        // The shipped projects of the eight categories, as the program folder holds them.
        ASSERT_TRUE(GelieferteProjekteKopieren(programm.path(),
                                               {QStringLiteral("*Kontenblatt1.LST"), QStringLiteral("*Kassenbuch1.LST")},
                                               QStringLiteral("Kontenblatt1.LST")));
        reportzustand.emplace();
        KontoblattDienste& d = KontoblattDiensteAktuell();
        d.ReportAuswahl = ReportAuswahl;
        d.EndlosAufbereiten = [](dao::Recordset& konten, ui::TDBGrid& grid, ui::TabellenArray& tabelle, bool nurAuswahl,
                                 const std::vector<dao::Lesezeichen>& lesezeichen, bool nurBebuchte, bool monatssummen) {
            std::vector<dao::Lesezeichen> l = lesezeichen;
            KontoblattEndlosAufbereiten(konten, grid, tabelle, nurAuswahl, l, nurBebuchte, monatssummen);
        };
        d.Ausgeben = nullptr;

        // Cash 1000 (opening 100): N bookings, enough for a page change; bank 1200 (opening 5,000): two.
        ab(QStringLiteral("1000"), "100");
        ab(QStringLiteral("1200"), "5000");
        for (int i = 1; i <= N; ++i) {
            const QByteArray b = QByteArray::number(i) + ",25";
            ASSERT_TRUE(neu(buchung("1000", i % 4 ? "4400" : "4900", i % 4 == 0, b.constData(), D(2024, 2, 1) + i)));
        }
        ASSERT_TRUE(neu(buchung("1200", "4400", false, "2500,50", D(2024, 5, 2))));
        ASSERT_TRUE(neu(buchung("1200", "4900", true, "1234,56", D(2024, 5, 3))));
        for (int32_t i = 1; i < naechste; ++i) belegnummer(i, QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')));
    }
    void TearDown() override {
        schliessen();
        reportzustand.reset();
        KontoblattTest::TearDown();
    }

    // "Drucken" with the chooser's dialog answered: the file target, PDF,
    // the accounts of bereich (the current one when empty); the pages read back.
    QStringList drucken(const QString& bereich, const QString& pdf, QStringList* liste = nullptr) {
        DruckLLZeigen = [&](DruckLL& d) {
            if (liste)
                for (int i = 0; i < d.List1->count(); ++i) *liste << d.List1->item(i)->text();
            d.ArtSetzen(3);
            d.DateiArtSetzen(0);
            d.Exportdatei->setText(ausgabe.filePath(pdf));
            d.Option1[bereich.isEmpty() ? 0 : 2]->setChecked(true);
            d.Kontenbereich->setText(bereich);
            d.NurbebuchteKonten->setChecked(true);
            d.commask_Click(1);
        };
        fenster->Werkzeug(QStringLiteral("Drucken"));
        for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
        EXPECT_EQ(report::UnbekannteNamen(ReportJob), QStringList());
        EXPECT_TRUE(QFile::exists(ausgabe.filePath(pdf))) << pdf.toStdString();
        return druckhilfen::pdfSeiten(ausgabe.filePath(pdf));
    }
};

TEST_F(KontoblattDruckTest, KontenblaetterJeKontoMitVortragUebertragUndSalden) {
    oeffnen(false, 0);
    kontoWaehlen(QStringLiteral("1000"));
    QStringList liste;
    const QStringList seiten = drucken(QStringLiteral("1000-1200"), QStringLiteral("blatt.pdf"), &liste);
    EXPECT_EQ(liste, QStringList{QStringLiteral("Kontenblatt1.LST : Kontenblatt (Standard)")});
    // Cash over two pages, bank on one; each sheet under its account.
    ASSERT_EQ(seiten.size(), 3) << seiten.join(u'\f').toStdString();
    EXPECT_TRUE(seiten[0].contains(QStringLiteral("Kontenblatt 1000 Kasse"))) << seiten[0].toStdString();
    EXPECT_TRUE(seiten[1].contains(QStringLiteral("Kontenblatt 1000 Kasse")));
    EXPECT_TRUE(seiten[2].contains(QStringLiteral("Kontenblatt 1200 Bank"))) << seiten[2].toStdString();
    EXPECT_FALSE(seiten[2].contains(QStringLiteral("B001")));
    // The opening balance on the first page of each sheet.
    EXPECT_EQ(zeilenMit(seiten[0], QStringLiteral("Saldovortrag")), QStringList{QStringLiteral("Saldovortrag 100,00 0,00")});
    EXPECT_EQ(zeilenMit(seiten[2], QStringLiteral("Saldovortrag")), QStringList{QStringLiteral("Saldovortrag 5.000,00 0,00")});

    // Every cash booking once, in booking order, over both pages.
    static const QRegularExpression beleg(QStringLiteral("\\bB0(\\d\\d)\\b"));
    QStringList belege, erwartet;
    int letzte = 0;
    for (int s = 0; s < 2; ++s)
        for (auto it = beleg.globalMatch(seiten[s]); it.hasNext();) {
            belege << it.next().captured(1);
            if (s == 0) letzte = belege.back().toInt();
        }
    for (int i = 1; i <= N; ++i) erwartet << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(belege, erwartet);

    // The carry-over at the foot of page 1 and the head of page 2: the
    // opening balance plus the rows of page 1, each side on its own.
    ASSERT_GT(letzte, 5);
    ASSERT_LT(letzte, N);
    const auto [soll, haben] = kasse(letzte);
    const QString uebertrag = QStringLiteral("Übertrag ") + cent(10000 + soll) + u' ' + cent(haben);
    EXPECT_EQ(zeilenMit(seiten[0], QStringLiteral("Übertrag")), QStringList{uebertrag}) << seiten[0].toStdString();
    EXPECT_EQ(zeilenMit(seiten[1], QStringLiteral("Übertrag")), QStringList{uebertrag}) << seiten[1].toStdString();

    // The period's totals and the closing balance.
    const auto [einnahmen, ausgaben] = kasse(N);
    EXPECT_EQ(zeilenMit(seiten[1], QStringLiteral("Summe Zeitraum")),
              QStringList{QStringLiteral("Summe Zeitraum ") + cent(einnahmen) + u' ' + cent(ausgaben)});
    EXPECT_EQ(zeilenMit(seiten[1], QStringLiteral("Saldo ")), QStringList{QStringLiteral("Saldo ") + cent(10000 + einnahmen - ausgaben)});
    EXPECT_EQ(zeilenMit(seiten[2], QStringLiteral("Summe Zeitraum")), QStringList{QStringLiteral("Summe Zeitraum 2.500,50 1.234,56")});
    EXPECT_EQ(zeilenMit(seiten[2], QStringLiteral("Saldo ")), QStringList{QStringLiteral("Saldo 6.265,94")});
}

TEST_F(KontoblattDruckTest, KassenbuchDesAktuellenKontosMitDenZahlenDesFensters) {
    // The current account: the window hands its own figures in, the output takes them as numbers.
    oeffnen(true, 0);
    kontoWaehlen(QStringLiteral("1200"));
    QStringList liste;
    const QStringList seiten = drucken(QString(), QStringLiteral("kasse.pdf"), &liste);
    EXPECT_EQ(liste, QStringList{QStringLiteral("Kassenbuch1.LST : Kassenbuch (Standard)")});
    ASSERT_EQ(seiten.size(), 1) << seiten.join(u'\f').toStdString();
    const QString& s = seiten[0];
    EXPECT_TRUE(s.contains(QStringLiteral("Kassenbuch 1200 Bank"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Einnahmen")) && s.contains(QStringLiteral("Ausgaben")));
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Saldovortrag")), QStringList{QStringLiteral("Saldovortrag 5.000,00")});
    EXPECT_GT(s.indexOf(QStringLiteral("B071")), s.indexOf(QStringLiteral("Saldovortrag")));
    EXPECT_LT(s.indexOf(QStringLiteral("B071")), s.indexOf(QStringLiteral("B072")));
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Summe Zeitraum")), QStringList{QStringLiteral("Summe Zeitraum 2.500,50 1.234,56")});
    EXPECT_EQ(zeilenMit(s, QStringLiteral("Saldo ")), QStringList{QStringLiteral("Saldo 6.265,94")});
    EXPECT_FALSE(ReportEinstellung.KontoblattModus);

    // With a filter the print shows the rows the window shows, and their sums.
    fenster->BuchungenFilter = QStringLiteral("Brutto > 1500");
    fenster->BuchungenLaden();
    const QString gefiltert = drucken(QString(), QStringLiteral("kasse2.pdf")).join(u'\f');
    EXPECT_TRUE(gefiltert.contains(QStringLiteral("B071")));
    EXPECT_FALSE(gefiltert.contains(QStringLiteral("B072"))) << gefiltert.toStdString();
    EXPECT_EQ(zeilenMit(gefiltert, QStringLiteral("Summe Zeitraum")), QStringList{QStringLiteral("Summe Zeitraum 2.500,50 0,00")});
    EXPECT_EQ(zeilenMit(gefiltert, QStringLiteral("Saldo ")), QStringList{QStringLiteral("Saldo 7.500,50")});
}

// A cash book over three pages: the opening balance once, every carry-over
// the sums of the pages before it, the balance after every row, and no
// "0,00" in the empty column of a receipt or a payment.
TEST_F(KontoblattDruckTest, KassenbuchUebertraegeAddierenSich) {
    constexpr int Bis = 150;
    for (int i = N + 1; i <= Bis; ++i) {
        const QByteArray b = QByteArray::number(i) + ",25";
        ASSERT_TRUE(neu(buchung("1000", i % 4 ? "4400" : "4900", i % 4 == 0, b.constData(), D(2024, 2, 1) + i)));
        belegnummer(naechste - 1, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')));
    }
    oeffnen(true, 0);
    kontoWaehlen(QStringLiteral("1000"));
    const QStringList seiten = drucken(QString(), QStringLiteral("kasse3.pdf"));
    ASSERT_GE(seiten.size(), 3) << seiten.join(u'\f').toStdString();
    EXPECT_EQ(zeilenMit(seiten[0], QStringLiteral("Saldovortrag")), QStringList{QStringLiteral("Saldovortrag 100,00")});
    static const QRegularExpression beleg(QStringLiteral("\\b[BC](\\d\\d\\d)\\b"));
    int gesehen = 0;
    for (int p = 0; p < seiten.size(); ++p) {
        SCOPED_TRACE(p + 1);
        if (p > 0) EXPECT_TRUE(zeilenMit(seiten[p], QStringLiteral("Saldovortrag")).isEmpty());
        // The carry-over at the head: the rows of the pages before.
        const auto [sollVorher, habenVorher] = kasse(gesehen);
        const QString vorher = QStringLiteral("Übertrag ") + cent(sollVorher) + u' ' + cent(habenVorher) + u' ' +
                               cent(10000 + sollVorher - habenVorher);
        QStringList uebertraege = zeilenMit(seiten[p], QStringLiteral("Übertrag"));
        if (p > 0) {
            ASSERT_FALSE(uebertraege.isEmpty());
            EXPECT_EQ(uebertraege.takeFirst(), vorher);
        }
        // Each row: its amount in its own column, the other one blank, the balance after it.
        for (const QString& z : seiten[p].split(u'\n')) {
            const auto m = beleg.match(z);
            if (!m.hasMatch()) continue;
            const int i = m.captured(1).toInt();
            EXPECT_EQ(i, gesehen + 1) << z.toStdString();
            gesehen = i;
            const auto [soll, haben] = kasse(i);
            EXPECT_TRUE(z.simplified().endsWith(cent(i * 100 + 25) + u' ' + cent(10000 + soll - haben))) << z.toStdString();
            static const QRegularExpression betrag(QStringLiteral("^[\\d.]+,\\d\\d$"));
            const QStringList teile = z.simplified().split(u' ');
            ASSERT_GE(teile.size(), 3);
            EXPECT_FALSE(betrag.match(teile[teile.size() - 3]).hasMatch()) << "the other column is blank: " << z.toStdString();
        }
        // The carry-over at the foot: the rows up to this page.
        if (p + 1 < seiten.size()) {
            const auto [soll, haben] = kasse(gesehen);
            EXPECT_EQ(uebertraege, QStringList{QStringLiteral("Übertrag ") + cent(soll) + u' ' + cent(haben) + u' ' +
                                               cent(10000 + soll - haben)});
        }
    }
    EXPECT_EQ(gesehen, Bis);
    const auto [einnahmen, ausgaben] = kasse(Bis);
    EXPECT_EQ(zeilenMit(seiten.back(), QStringLiteral("Summe Zeitraum")),
              QStringList{QStringLiteral("Summe Zeitraum ") + cent(einnahmen) + u' ' + cent(ausgaben)});
    EXPECT_EQ(zeilenMit(seiten.back(), QStringLiteral("Saldo ")), QStringList{QStringLiteral("Saldo ") + cent(10000 + einnahmen - ausgaben)});
}

TEST_F(KontoblattDruckTest, EndlosdruckEinDokumentJeKontoGruppiert) {
    oeffnen(false, 0);
    kontoWaehlen(QStringLiteral("1000"));
    fenster->Endlosdruck->setValue(1);
    QStringList liste;
    const QStringList seiten = drucken(QStringLiteral("1000-1200"), QStringLiteral("endlos.pdf"), &liste);
    EXPECT_EQ(liste, QStringList{QStringLiteral("EndlosKontenblatt1.LST : Kontenblatt, Endlosdruck (Standard)")});
    const QString alles = seiten.join(u'\n');
    ASSERT_FALSE(alles.isEmpty());
    // One document: its title on every page, the accounts' groups one after the other.
    for (const QString& s : seiten) EXPECT_TRUE(s.contains(QStringLiteral("Kontenblätter"))) << s.toStdString();
    const qsizetype kasse1000 = alles.indexOf(QStringLiteral("Konto 1000 Kasse")), bank = alles.indexOf(QStringLiteral("Konto 1200 Bank"));
    ASSERT_GE(kasse1000, 0) << alles.toStdString();
    ASSERT_GT(bank, kasse1000) << alles.toStdString();
    EXPECT_EQ(alles.count(QStringLiteral("Konto 1000 Kasse")), 1);
    EXPECT_EQ(alles.count(QStringLiteral("Konto 1200 Bank")), 1);
    EXPECT_GT(alles.indexOf(QStringLiteral("B070")), kasse1000);
    EXPECT_LT(alles.indexOf(QStringLiteral("B070")), bank);
    EXPECT_GT(alles.indexOf(QStringLiteral("B071")), bank);
    // Each group with its opening balance, its sums and its balance.
    const auto [einnahmen, ausgaben] = kasse(N);
    EXPECT_EQ(zeilenMit(alles, QStringLiteral("Saldovortrag")),
              (QStringList{QStringLiteral("Saldovortrag 100,00 0,00"), QStringLiteral("Saldovortrag 5.000,00 0,00")}));
    EXPECT_EQ(zeilenMit(alles, QStringLiteral("Summe Zeitraum")),
              (QStringList{QStringLiteral("Summe Zeitraum ") + cent(einnahmen) + u' ' + cent(ausgaben),
                           QStringLiteral("Summe Zeitraum 2.500,50 1.234,56")}));
    EXPECT_EQ(zeilenMit(alles, QStringLiteral("Saldo ")),
              (QStringList{QStringLiteral("Saldo ") + cent(10000 + einnahmen - ausgaben), QStringLiteral("Saldo 6.265,94")}));

    // The current account alone: its group only.
    kontoWaehlen(QStringLiteral("1200"));
    const QString eines = drucken(QString(), QStringLiteral("endlos1.pdf")).join(u'\n');
    EXPECT_FALSE(eines.contains(QStringLiteral("Konto 1000"))) << eines.toStdString();
    EXPECT_EQ(eines.count(QStringLiteral("Konto 1200 Bank")), 1) << eines.toStdString();
    EXPECT_EQ(zeilenMit(eines, QStringLiteral("Saldo ")), QStringList{QStringLiteral("Saldo 6.265,94")});
}

TEST_F(KontoblattDruckTest, MonatssummenJeKonto) {
    oeffnen(false, 0);
    kontoWaehlen(QStringLiteral("1200"));
    fenster->Monatsgruppierung->setValue(1);
    fenster->Monatsgruppierung_Click();
    QStringList liste;
    const QStringList seiten = drucken(QString(), QStringLiteral("monate.pdf"), &liste);
    EXPECT_EQ(liste, QStringList{QStringLiteral("G1Kontenblatt1.LST : Kontenblatt nach Monaten (Standard)")});
    ASSERT_EQ(seiten.size(), 1) << seiten.join(u'\f').toStdString();
    EXPECT_TRUE(seiten[0].contains(QStringLiteral("Kontenblatt 1200 Bank"))) << seiten[0].toStdString();
    EXPECT_EQ(zeilenMit(seiten[0], QStringLiteral("05 2024")), QStringList{QStringLiteral("05 2024 2.500,50 1.234,56")})
        << seiten[0].toStdString();
    EXPECT_EQ(zeilenMit(seiten[0], QStringLiteral("Saldo ")), QStringList{QStringLiteral("Saldo 6.265,94")});
}

TEST_F(KontoblattDruckTest, ExportUeberDieBuchungenDesBlatts) {
    QString sql;
    bool direkt = true, erreicht = false;
    QStringList klonZeilen;
    KontoblattDiensteAktuell().DateiExport = [&](const QString& s, bool d, dao::Recordset klon, QWidget* f) {
        erreicht = true;
        sql = s;
        direkt = d;
        EXPECT_EQ(f, static_cast<QWidget*>(fenster));
        // The export reads on from where the clone stands.
        ASSERT_TRUE(klon.istOffen());
        for (; !klon.Eof(); klon.MoveNext()) klonZeilen << lfdNr(klon);
    };
    oeffnen(false, 0);
    kontoWaehlen(QStringLiteral("1200"));
    // The grid stands on its last row: the clone starts at the first all the same.
    fenster->Data2->Recordset().MoveLast();
    fenster->Werkzeug(QStringLiteral("Export"));
    ASSERT_TRUE(erreicht);
    EXPECT_FALSE(direkt);
    EXPECT_EQ(sql, fenster->BuchungenSql);
    EXPECT_EQ(klonZeilen, (QStringList{QStringLiteral("71"), QStringLiteral("72")}));
    // The statement runs as it stands and gives the same rows.
    dao::Recordset rs = db().OpenRecordset(sql, dao::dbOpenSnapshot, dao::dbReadOnly);
    QStringList zeilen;
    for (; !rs.Eof(); rs.MoveNext()) zeilen << lfdNr(rs);
    EXPECT_EQ(zeilen, klonZeilen);
    // Without the hook the tool is off.
    KontoblattDiensteAktuell().DateiExport = nullptr;
    fenster->SymbolleisteAktualisieren(false);
    EXPECT_FALSE(fenster->Werkzeugband->ToolNamens(QStringLiteral("Export"))->Enabled());
}
