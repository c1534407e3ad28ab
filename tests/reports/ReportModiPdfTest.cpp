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
#include "reports/ReportAusgabe.h"
#include "reports/ReportVariablen.h"

using namespace report;
using druckhilfen::U;

namespace {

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
        ReportEinstellung.ExportFormat = U("PDF");
        ReportEinstellung.ExportDatei = pdf;
        ReportEinstellung.ExportPfad = dir.path() + u'/';
        dao::Recordset rs = db().OpenRecordset(sql, dao::dbOpenDynaset);
        int32_t typ = projekttyp::Liste, ziel = ausgabeziel::Datei;
        bool nein = false, wiederholen = false;
        int16_t kopien = 1;
        std::vector<dao::Lesezeichen> lz;
        QString datei = programmordner() + projekt, sortierungen;
        ReportAusgeben(rs, typ, nein, lz, wiederholen, datei, ziel, v, kopien, fenster.get(), nullptr, sortierungen);
        for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
        EXPECT_EQ(UnbekannteNamen(job), QStringList()) << projekt.toStdString();
        return druckhilfen::pdfSeiten(dir.filePath(pdf));
    }
};

// The number after "Seite " on each page.
QList<int> seitennummern(const QStringList& seiten) {
    QList<int> r;
    static const QRegularExpression seite(QStringLiteral("Seite (\\d+)"));
    for (const QString& s : seiten) r << seite.match(s).captured(1).toInt();
    return r;
}

QString betrag(long long cent) {
    return vb::Format(vb::Variant(vb::Currency::ausDouble(double(cent) / 100)), QStringLiteral("#,##0.00"));
}

TEST_F(ReportModiPdf, RechnungenJeDokumentAbSeiteEinsMitUebertrag) {
    // Invoice 1 of 60 lines of 1.00 to 60.00 net, invoice 2 of two lines.
    db().SqliteAusfuehren("INSERT INTO Kunden (Nr, Suchname) VALUES (7, 'Meier')");
    db().SqliteAusfuehren("INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum) VALUES (1, 'R1', 7, 45300), (2, 'R2', 7, 45301)");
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
    ASSERT_EQ(seiten.size(), 3) << seiten.join(u'\f').toStdString();
    EXPECT_EQ(seitennummern(seiten), (QList<int>{1, 2, 1}));
    // The lines of page 1, and the carry-over at the head of page 2 equal to their sum.
    int letzte = 0;
    static const QRegularExpression position(QStringLiteral("Position (\\d+)\\b"));
    for (auto it = position.globalMatch(seiten[0]); it.hasNext();) letzte = std::max(letzte, it.next().captured(1).toInt());
    ASSERT_GT(letzte, 5);
    ASSERT_LT(letzte, 60);
    const QString summe = betrag(100LL * letzte * (letzte + 1) / 2);
    const qsizetype kopf = seiten[1].indexOf(U("Übertrag"));
    ASSERT_GE(kopf, 0) << seiten[1].toStdString();
    EXPECT_LT(kopf, seiten[1].indexOf(U("Position ") + QString::number(letzte + 1)));
    EXPECT_TRUE(seiten[1].mid(kopf, 200).contains(summe)) << summe.toStdString() << "\n" << seiten[1].toStdString();
    EXPECT_TRUE(seiten[0].contains(summe)) << seiten[0].toStdString();
    // The second invoice starts again at 0: its net total is its own.
    EXPECT_TRUE(seiten[2].contains(U("11,00"))) << seiten[2].toStdString();
    EXPECT_FALSE(seiten[2].contains(U("Übertrag")));
}

TEST_F(ReportModiPdf, DreiKontoblaetterUndDieKassenbuecher) {
    db().SqliteAusfuehren(
        "INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1000', 'Kasse', 'B'), ('1200', 'Bank', 'B'), "
        "('4400', 'Erlöse', 'E')");
    db().SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80) "
        "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
        "SELECT i, 45300 + i, 'B' || i, 'Buchung ' || i, '1000', '4400', 0, i * 10000, i * 10000 FROM n");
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
        ReportEinstellung.KontoblattModus = true;
        ReportEinstellung.Monatsgruppierung = monatlich;
        ReportEinstellung.KontoblattSortierung =
            monatlich ? U("Year(Belegdatum), Month(Belegdatum)") : U("Belegdatum, Journal.LfdNr");
        const QStringList seiten = drucken(U(projekt), sql, v, U("konten.pdf"));
        if (monatlich) {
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
