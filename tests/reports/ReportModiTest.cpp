/*
 * Runs the report modes against a scripted engine that records its calls, and compares the
 * recorded sequence with the expected one. The fixture creates invoices or accounts, ausgeben
 * starts a run to the printer target, and verlauf and werte reduce the log to the calls or field
 * values of interest. Since no page is laid out, a test brings about a page change by scripting
 * the engine's answer. The modes are read from the shared ReportEinstellung, so they are set
 * before ausgeben.
 */
#include "../posting/Verknuepfung.h"
#include "Reportmandant.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Skriptmaschine.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportModi.h"

using namespace report;

namespace {

// The modes against the scripted engine, on a client with two invoices and
// three accounts.
class ReportModi : public Reportmandant {
protected:
    void SetUp() override {
        Reportmandant::SetUp();
        fenster->setWindowTitle(U("Kontoblatt"));
        // The callback replaces the progress display and counts how often it is called. It holds
        // this, so it must not be called once the fixture is gone.
        ReportDialogeAktuell().fortschritt = [this](int32_t, const QString&, int) {
            ++fortschritte;
            return 0;
        };
    }
    // Invoice 1 with four lines (net 10, 20, 30, 40), invoice 2 with two (5, 6); gross is net + 19 %.
    void rechnungen() {
        db().SqliteAusfuehren("INSERT INTO Vorgang (RgNr, RgNrText, Datum) VALUES (1, 'R1', 45300), (2, 'R2', 45301)");
        db().SqliteAusfuehren(
            "INSERT INTO Vorgangszeilen (RgNr, Zeile, Text, GesamtpreisNetto, GesamtpreisBrutto) VALUES "
            "(1, 1, 'a', 100000, 119000), (1, 2, 'b', 200000, 238000), (1, 3, 'c', 300000, 357000), "
            "(1, 4, 'd', 400000, 476000), (2, 1, 'e', 50000, 59500), (2, 2, 'f', 60000, 71400)");
    }
    // Accounts 1000 and 4400 with two bookings in February and March, 1200 without any.
    void konten() {
        db().SqliteAusfuehren(
            "INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1000', 'Kasse', 'B'), ('1200', 'Bank', 'B'), "
            "('4400', 'Erlöse', 'E')");
        // Gives account 1000 an opening debit of 500 for 2024 (5000000 ten-thousandths); the
        // others have no row and are expected to open at 0.
        db().SqliteAusfuehren("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, ABSoll, ABHaben) VALUES ('1000', 2024, 5000000, 0)");
        // Debits of 100 on 1 February, 200 on 1 March and 50 on 2 March: 350 for the year, and 100
        // and 250 by month.
        db().SqliteAusfuehren(
            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
            "VALUES (1, 45323, 'B1', 'Feb', '1000', '4400', 0, 1000000, 1000000), "
            "(2, 45352, 'B2', 'Mrz', '1000', '4400', 0, 2000000, 2000000), "
            "(3, 45353, 'B3', 'Mrz2', '1000', '4400', 0, 500000, 500000)");
        // These are the defaults for an account sheet run. A test that needs another condition or
        // order overwrites them after calling konten.
        ReportEinstellung.KontoblattBedingung = U("Belegdatum BETWEEN #01-01-2024# AND #12-31-2024#");
        ReportEinstellung.KontoblattSortierung = U("Belegdatum, Journal.LfdNr");
        ReportEinstellung.KontoblattVon = vb::Variant::Datum(45292);
        ReportEinstellung.KontoblattBis = vb::Variant::Datum(45657);
    }
    // Starts a run with an empty variable list that stays local. What the run defines is thus
    // checked through the engine's recorded calls, not through v.
    void ausgeben(dao::Recordset rs, bool nurAuswahl = false, std::vector<dao::Lesezeichen> lz = {}) {
        int32_t typ = projekttyp::Liste, ziel = ausgabeziel::Drucker;
        bool wiederholen = false;
        int16_t kopien = 1;
        ReportVariablen v;
        QString datei = dir.filePath(U("Kontenblatt1.LST")), sortierungen;
        ReportAusgeben(rs, typ, nurAuswahl, lz, wiederholen, datei, ziel, v, kopien, fenster.get(), nullptr, sortierungen);
    }
    dao::Recordset abfrage(const QString& sql) { return db().OpenRecordset(sql, dao::dbOpenDynaset); }
    // Has to be set back to 0 between runs within one test, as it only counts up.
    int fortschritte = 0;
};

// The calls of the print phase that show the modes' work: page, carry-over
// and end variables, sums, rows, page changes, table ends and resets.
QStringList verlauf(const Skriptmaschine& s, const QStringList& variablen) {
    QStringList r;
    // Calls before DruckBeginnen are skipped, because fields and variables are also defined for
    // the design with sample values, which would mix with the printed ones.
    bool gestartet = false;
    for (const auto& a : s.aufrufe()) {
        if (a.name == U("DruckBeginnen")) gestartet = true;
        if (!gestartet) continue;
        // A result is added only when it isn't 0, so a plain "Z" is a line that was printed and
        // "Z=-998" one that was turned away.
        const QString e = a.ergebnis ? u'=' + QString::number(a.ergebnis) : QString();
        // The name loses its part before the first dot and the value its outer blanks:
        // "Rechnung.Seite" with " 1" becomes "Seite:1".
        if (a.name == U("VariableDefinieren") && variablen.contains(a.argumente[0]))
            r << a.argumente[0].section(u'.', 1) + u':' + a.argumente[1].trimmed();
        else if (a.name == U("SummenvariableSetzen") && a.argumente[0] == U("@Summe01")) r << U("S0");
        else if (a.name == U("ZeileDrucken")) r << U("Z") + e;
        else if (a.name == U("Drucken")) r << U("D") + e;
        else if (a.name == U("TabelleAbschliessen")) r << U("E") + e;
        else if (a.name == U("ProjektZuruecksetzen")) r << U("R");
    }
    return r;
}

// Lists each value a field was given while printing, in order and with repeats. The count thus
// tells how often the field was defined, not just which values occurred.
QStringList werte(const Skriptmaschine& s, const QString& feld) {
    QStringList r;
    bool gestartet = false;
    for (const auto& a : s.aufrufe()) {
        if (a.name == U("DruckBeginnen")) gestartet = true;
        if (gestartet && a.name == U("FeldDefinieren") && a.argumente[0] == feld) r << a.argumente[1].trimmed();
    }
    return r;
}

TEST_F(ReportModi, RechnungenMitSeitenwechselUndUebertrag) {
    rechnungen();
    Skriptmaschine& s = skript();
    // Makes the third ZeileDrucken call return -998, which stands for a line that doesn't fit.
    // Later calls answer normally again, so the repeated line goes through.
    s.antwort(U("ZeileDrucken"), 3, -998);
    ReportEinstellung.RechnungsModus = true;
    ausgeben(abfrage(U("SELECT * FROM Vorgang ORDER BY RgNr")));
    for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
    const QStringList v = {U("Rechnung.Seite"), U("Rechnung.SeitenÜbertragNetto"), U("Rechnung.AusgabeEnde")};
    // The third line does not fit: the page change carries 30, the line prints anew with 60.
    EXPECT_EQ(verlauf(s, v), (QStringList{
                                 U("Seite:1"), U("AusgabeEnde:F"), U("S0"), U("SeitenÜbertragNetto:0"), U("D"),
                                 U("SeitenÜbertragNetto:10"), U("Z"), U("SeitenÜbertragNetto:30"), U("Z"),
                                 U("SeitenÜbertragNetto:60"), U("Z=-998"), U("SeitenÜbertragNetto:30"), U("Seite:2"), U("D"),
                                 U("SeitenÜbertragNetto:60"), U("Z"), U("SeitenÜbertragNetto:100"), U("Z"),
                                 U("AusgabeEnde:T"), U("E"), U("R"),
                                 // the second starts again at page 1 with sums at 0
                                 U("Seite:1"), U("AusgabeEnde:F"), U("S0"), U("SeitenÜbertragNetto:0"), U("D"),
                                 U("SeitenÜbertragNetto:5"), U("Z"), U("SeitenÜbertragNetto:11"), U("Z"),
                                 U("AusgabeEnde:T"), U("E"), U("R")}));
    EXPECT_EQ(werte(s, U("Vorgangszeilen.Zeile")), (QStringList{U("1"), U("2"), U("3"), U("4"), U("1"), U("2")}));
    // Design: the lines' fields with their prefix and their own name as sample.
    const auto felder = s.aufrufe(U("FeldDefinieren"));
    // The first definition in the whole log comes from the design, which is why the unfiltered
    // calls are read here and not werte.
    ASSERT_FALSE(felder.empty());
    EXPECT_EQ(felder[0].argumente.mid(0, 2), (QStringList{U("Vorgangszeilen.RgNr"), U("12345")}));
}

TEST_F(ReportModi, KontoOhneBuchungenMitUndOhneNurBebuchte) {
    konten();
    const QStringList v = {U("Kontoblatt.Seite"), U("Kontoblatt.AusgabeEnde"), U("Kontoblatt.ABSoll"),
                           U("Kontoblatt.JVZNeuSoll"), U("Kontoblatt.JVZNeuHaben")};
    // Account 1000 opens with 500 and has year totals of 100 + 200 + 50 = 350 in debit. All
    // figures are defined before the page starts ("D"), so its head can show them.
    const QStringList k1000 = {U("AusgabeEnde:F"), U("S0"), U("Seite:1"), U("ABSoll:500"), U("JVZNeuSoll:350"),
                               U("JVZNeuHaben:0"), U("D"), U("Z"), U("Z"), U("Z"), U("AusgabeEnde:T"), U("E"), U("R")};
    // An account without bookings still gets a page with a start and an end, but no "Z" in
    // between.
    const QStringList k1200 = {U("AusgabeEnde:F"), U("S0"), U("Seite:1"), U("ABSoll:0"), U("JVZNeuSoll:0"),
                               U("JVZNeuHaben:0"), U("D"), U("AusgabeEnde:T"), U("E"), U("R")};
    // The same three bookings seen from the other side: 350 in credit, and no opening balance.
    const QStringList k4400 = {U("AusgabeEnde:F"), U("S0"), U("Seite:1"), U("ABSoll:0"), U("JVZNeuSoll:0"),
                               U("JVZNeuHaben:350"), U("D"), U("Z"), U("Z"), U("Z"), U("AusgabeEnde:T"), U("E"), U("R")};
    for (bool nurBebuchte : {false, true}) {
        SCOPED_TRACE(nurBebuchte);
        // Fetched for each pass, and the log is compared as a whole, so it must hold the calls of
        // this pass alone.
        Skriptmaschine& s = skript();
        fortschritte = 0;
        ReportEinstellung.KontoblattModus = true;
        ReportEinstellung.NurBebuchteKonten = nurBebuchte;
        ausgeben(abfrage(U("SELECT * FROM Konten ORDER BY KontoNr")));
        for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
        EXPECT_EQ(verlauf(s, v), k1000 + (nurBebuchte ? QStringList() : k1200) + k4400);
        // Progress is reported once per account printed. A skipped account doesn't count, which
        // leaves 2 of the 3.
        EXPECT_EQ(fortschritte, nurBebuchte ? 2 : 3);
        // Both sides of a booking are printed, so 1 to 3 appear for account 1000 and again for
        // 4400; account 1200 adds nothing either way.
        EXPECT_EQ(werte(s, U("LfdNr")), (QStringList{U("1"), U("2"), U("3"), U("1"), U("2"), U("3")}));
    }
}

TEST_F(ReportModi, MonatsgruppierungUndAuswahl) {
    konten();
    Skriptmaschine& s = skript();
    ReportEinstellung.KontoblattModus = true;
    ReportEinstellung.Monatsgruppierung = true;
    ReportEinstellung.KontoblattSortierung = U("Year(Belegdatum), Month(Belegdatum)");
    dao::Recordset rs = db().OpenRecordset(U("SELECT * FROM Konten ORDER BY KontoNr"), dao::dbOpenDynaset);
    // The recordset has to stand on account 1000 before its bookmark is taken.
    rs.FindFirst(U("KontoNr = '1000'"));
    // The list starts with an empty bookmark and the selected record follows at index 1.
    ausgeben(rs, true, {dao::Lesezeichen(), rs.Bookmark()});
    for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
    // Only account 1000 is printed: one row for February with 100 and one for March with 200 + 50
    // = 250.
    EXPECT_EQ(werte(s, U("Monat")), (QStringList{U("02"), U("03")}));
    EXPECT_EQ(werte(s, U("Sollbetrag")), (QStringList{U("100"), U("250")}));
    // With a record selection the caller hands the figures in.
    for (const auto& a : s.aufrufe(U("VariableDefinieren"))) EXPECT_NE(a.argumente[0], U("Kontoblatt.ABSoll"));
}

TEST_F(ReportModi, FehlendeBuchungsabfrageBeendetMitMeldung) {
    konten();
    Skriptmaschine& s = skript();
    ReportEinstellung.KontoblattModus = true;
    // The condition names a column the tables don't have, so reading the bookings fails at the
    // first account.
    ReportEinstellung.KontoblattBedingung = U("Unbekannt > 1");
    ausgeben(abfrage(U("SELECT * FROM Konten ORDER BY KontoNr")));
    // One message for three accounts shows that the run stops at the first failure instead of
    // trying the next account.
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Die Buchungen des Kontos 1000 konnten nicht gelesen werden")))
        << anzeige.meldungen[0].text.toStdString();
    EXPECT_TRUE(s.aufrufe(U("ZeileDrucken")).empty());
    // Even after the failure, the print job is ended exactly once and the mode is cleared, so the
    // next run doesn't start as an account sheet.
    EXPECT_EQ(s.aufrufe(U("DruckBeenden")).size(), 1u);
    EXPECT_FALSE(ReportEinstellung.KontoblattModus);
}

TEST_F(ReportModi, DirektverbindungMitSplittzeilen) {
    const QString pfad = daten.pfad("MORBEK.MDB");
    // The order counts: the database must exist and its path must be stored before the client is
    // opened, since the connection is made on opening. The reference mb is taken only after that.
    MorbekDatenbankAnlegen(pfad);
    ASSERT_TRUE(EinstellungSchreiben("MorbekDirektverbindung", pfad));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    ASSERT_TRUE(AktiverMandant().Direktverbindung);
    dao::Database& mb = AktiverMandant().DirektDatenbank;
    // The bookings go to the connected database, so its schema name has to precede the table
    // names.
    const QByteArray j = mb.schemaName().toUtf8() + ".";
    // A plain booking 1000 / 4400, and a split one of 1000 whose lines go to 4400 and 4930.
    mb.SqliteAusfuehren("INSERT INTO " + j + "Journal (LfdNr, Belegdatum, EA, Brutto, Netto, Ausgangskonto, Gegenkonto, "
                        "Splittbuchung) VALUES (1, 45323, 0, 1000000, 1000000, '1000', '4400', 0), "
                        "(2, 45324, 0, 800000, 800000, '1000', '', -1)");
    mb.SqliteAusfuehren("INSERT INTO " + j + "Splittbuchungen (LfdNr, KontoNr, Soll, Haben, Buchungstext) VALUES "
                        "(2, '4400', 500000, 0, 'Teil 1'), (2, '4930', 300000, 0, 'Teil 2')");
    // Account 1000 is left out on purpose of the result: only the sheets of 4400 and 4930 are
    // printed.
    db().SqliteAusfuehren("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('4400', 'Erlöse'), ('4930', 'Büro')");
    ReportEinstellung.KontoblattBedingung = U("Belegdatum BETWEEN #01-01-2024# AND #12-31-2024#");
    ReportEinstellung.KontoblattSortierung = U("Journal.LfdNr");
    ReportEinstellung.KontoblattVon = vb::Variant::Datum(45292);
    ReportEinstellung.KontoblattModus = true;
    Skriptmaschine& s = skript();
    ausgeben(abfrage(U("SELECT * FROM Konten ORDER BY KontoNr")));
    for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
    // Account 4400 shows booking 1 and the first part of booking 2, account 4930 the second part.
    // The split booking's number therefore appears twice, each time with the text of its own part.
    EXPECT_EQ(werte(s, U("Journal.LfdNr")), (QStringList{U("1"), U("2"), U("2")}));
    EXPECT_EQ(werte(s, U("BuchungText")), (QStringList{QString(), U("Teil 1"), U("Teil 2")}));
}

}  // namespace
