/*
 * Checks how database records and grid rows become fields and variables of a print job, and the
 * small rules around categories, resets and number texts. The fixture puts a scripted engine into
 * the job; ReportDatenDefinieren sends its definitions there, and definitionen turns the recorded
 * calls into short strings for comparison. The recording grows over a test, so later checks look
 * at what was added since. The tests after the fixture's work on plain values and need no job.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <limits>
#include <memory>

#include "common/Testanwendung.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Skriptmaschine.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"
#include "reports/ReportDaten.h"

using namespace report;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class ReportDaten : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        job = JobOeffnen(0);
        // Ownership moves to the job with MaschineEinsetzen. The raw pointer is taken before the
        // move and may be used as long as the job is open, which ends in TearDown.
        auto m = std::make_unique<Skriptmaschine>();
        s = m.get();
        MaschineEinsetzen(job, std::move(m));
    }
    void TearDown() override { JobSchliessen(job); }
    // "F:name=inhalt:typ" per definition.
    QStringList definitionen() const {
        QStringList r;
        // Calls that do not end in "Definieren" are skipped. The first letter of the call's name
        // tells fields (F) from variables (V), and the order of the calls is kept.
        for (const auto& a : s->aufrufe())
            if (a.name.endsWith(U("Definieren")))
                r << a.name.left(1) + u':' + a.argumente[0] + u'=' + a.argumente[1] + u':' + a.argumente[2];
        return r;
    }
    int32_t job = 0;
    Skriptmaschine* s = nullptr;
};

// Dates reach the engine as days since 30 December 1899, so 1 January 2024 is 45292. The design
// sample for a date column is today's number.
const QString heute = QString::number(QDate(1899, 12, 30).daysTo(QDate::currentDate()));

// Each DAO type with Null, a value and the design sample; the prefix goes
// before every name but not into the text sample.
TEST_F(ReportDaten, DaoTypenNullWertEntwurf) {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    dao::Database& db = AktiverMandant().MandantDatenbank;
    // Amounts are stored as whole ten-thousandths: 12345678 prints as 1234.5678 and 190000 as 19.
    // The date's .5 is noon, and -1 is true.
    db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Buchungstext, Brutto, EA, UStProzent) VALUES "
                        "(1, 45292.5, 'Miete', 12345678, -1, 190000)");
    db.SqliteAusfuehren("INSERT INTO Journal (LfdNr) VALUES (2)");
    {
        // The block ends the recordset's life before the client and the workspace are closed
        // below.
        dao::Recordset rs = db.OpenRecordset(
            U("SELECT LfdNr, Belegdatum, Buchungstext, Brutto, EA, UStProzent FROM Journal ORDER BY LfdNr"), dao::dbOpenDynaset);
        // The same record is defined twice, first as a design sample and then with its values, so
        // the design pass must neither use the data nor move the cursor.
        ReportDatenDefinieren(job, ReportPhase::Entwurf, ReportArt::Felder, rs, U("Zeile."));
        ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Felder, rs, U("Zeile."));
        rs.MoveNext();
        // The second record has nothing but its number. It is defined as variables and without a
        // prefix.
        ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Variablen, rs);
        rs.Close();
    }
    // Positive numbers carry a leading blank in place of the sign. Null becomes 0 for numbers, an
    // empty text, F for a truth value and 1E+100 for a date, since 0 would be a real day.
    const QStringList soll = {
        // design
        U("F:Zeile.LfdNr=12345:8000000"), U("F:Zeile.Belegdatum=") + QStringLiteral(" ") + heute + U(":4000002"),
        U("F:Zeile.Buchungstext=Buchungstext:10000000"), U("F:Zeile.Brutto=12345:8000000"), U("F:Zeile.EA=T:2000000"),
        U("F:Zeile.UStProzent=12345:8000000"),
        // values, "." and no grouping
        U("F:Zeile.LfdNr= 1:8000000"), U("F:Zeile.Belegdatum= 45292.5:4000002"), U("F:Zeile.Buchungstext=Miete:10000000"),
        U("F:Zeile.Brutto= 1234.5678:8000000"), U("F:Zeile.EA=T:2000000"), U("F:Zeile.UStProzent= 19:8000000"),
        // Null
        U("V:LfdNr= 2:8000000"), U("V:Belegdatum=1E+100:4000002"), U("V:Buchungstext=:10000000"), U("V:Brutto= 0:8000000"),
        U("V:EA=F:2000000"), U("V:UStProzent= 0:8000000")};
    // Joined line by line, so a failure shows which definitions differ instead of two long lists.
    EXPECT_EQ(definitionen().join(u'\n').toStdString(), soll.join(u'\n').toStdString());
    daten.mandantSchliessen();
    dao::DBEngine::Workspaces(0).Close();
}

// While printing, only names the project uses are defined.
TEST_F(ReportDaten, DruckDefiniertNurBenutzte) {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    dao::Database& db = AktiverMandant().MandantDatenbank;
    db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Buchungstext) VALUES (1, 'Miete')");
    // Tells the engine which names the project uses. LfdNr is missing here, so it must not be
    // defined although the query returns it.
    s->benutzt({U("Buchungstext")});
    {
        dao::Recordset rs = db.OpenRecordset(U("SELECT LfdNr, Buchungstext FROM Journal"), dao::dbOpenDynaset);
        ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Felder, rs);
        rs.Close();
    }
    EXPECT_EQ(definitionen(), QStringList{U("F:Buchungstext=Miete:10000000")});
    daten.mandantSchliessen();
    dao::DBEngine::Workspaces(0).Close();
}

// A grid over a TabellenArray: names from the data field or the caption,
// "%" columns times 100, dates without time or 1E+100, rows numbered 01...
TEST_F(ReportDaten, RasterAlsFelderUndVariablen) {
    // Rows run from 1 to 3 and columns from 0 to 3.
    ui::TabellenArray a(1, 3, 0, 3);
    a.SetDefaultColumnType(0, 9);
    a.SetDefaultColumnType(1, 7);
    a.SetDefaultColumnType(2, 4);
    a.SetDefaultColumnType(3, 1);
    // The first row holds proper values, the second has texts where a number and a date are
    // expected, and the third is empty or blank apart from its share.
    const vb::Variant zeilen[3][4] = {
        {vb::Variant(U("Konto")), vb::Variant(0.125), vb::Variant::Datum(45292.75), vb::Variant(U("T"))},
        {vb::Variant(U("Kasse")), vb::Variant(U("keine Zahl")), vb::Variant(U("kein Datum")), vb::Variant(U("F"))},
        {vb::Variant(), vb::Variant(2.5), vb::Variant(U(" ")), vb::Variant()},
    };
    // The array counts rows from 1 and the C++ table from 0, hence r - 1.
    for (long r = 1; r <= 3; ++r)
        for (long i = 0; i < 4; ++i) a.SetValue(r, i, zeilen[r - 1][i]);
    ui::TDBGrid g;
    for (int i = 0; i < 4; ++i) g.Columns().Add(i);
    g.Columns(0).setDataField(U("Name"));
    // This column gets no data field, so its caption has to supply the name "Anteil".
    g.Columns(1).setCaption(U("Anteil"));
    g.Columns(1).setNumberFormat(U("0.0%"));
    g.Columns(2).setDataField(U("Datum"));
    g.Columns(3).setDataField(U("Aktiv"));
    g.setArray(&a);

    // For fields one call defines one row, here row 1 and then row 2.
    ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Felder, g, 1, 3);
    ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Felder, g, 2, 3);
    // A percent column is defined as 0 first and again with its value: 0.125 times 100 gives 12.5.
    // "keine Zahl" gets no second definition, so the 0 stands. The time is dropped from 45292.75,
    // and an unreadable date becomes 1E+100.
    EXPECT_EQ(definitionen(), (QStringList{U("F:Name=Konto:10000000"), U("F:Anteil=0:8000000"), U("F:Anteil= 12.5:8000000"),
                                           U("F:Datum= 45292:4000002"), U("F:Aktiv=T:2000000"), U("F:Name=Kasse:10000000"),
                                           U("F:Anteil=0:8000000"), U("F:Datum=1E+100:4000002"), U("F:Aktiv=F:2000000")}));

    // Marks the end of the field definitions, because the recording is not cleared between calls.
    const qsizetype vorher = definitionen().size();
    s->benutzt({U("Name01"), U("Name03"), U("Datum03"), U("Anteil03")});
    // For variables a single call covers the rows 1 to 3 and appends the two-digit row number to
    // each name. Row 2 is absent from the result because none of its names is in use.
    ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Variablen, g, 1, 3);
    EXPECT_EQ(definitionen().mid(vorher), (QStringList{U("V:Name01=Konto:10000000"), U("V:Name03=:10000000"),
                                                       U("V:Anteil03=0:8000000"), U("V:Anteil03= 250:8000000"),
                                                       U("V:Datum03=1E+100:4000002")}));
}

}  // namespace

#include "reports/ReportEinstellungen.h"
#include "reports/Standardprojekte.h"

namespace {

// Every default project belongs to a category some caller prints with.
TEST(Reportkategorien, JedesStandardprojektHatEinenAufrufer) {
    // The budget list prints with the empty category, which lists every file.
    ASSERT_TRUE(IstReportkategorie(QString()));
    // Categories ending in "Budget" are let through separately, because the budget list prints
    // with the empty category and not under their own name.
    for (const auto& p : standardprojekte::Standardprojekte()) {
        const QString k = QString::fromUtf8(p.kategorie);
        EXPECT_TRUE(IstReportkategorie(k) || k.endsWith(U("Budget"))) << p.kategorie;
    }
    // The G prefix needs a number: "G12Jour" is a category, "GJour" is not.
    EXPECT_TRUE(IstReportkategorie(U("G12Jour")));
    EXPECT_TRUE(IstReportkategorie(U("PrüfungKonten")));
    EXPECT_FALSE(IstReportkategorie(U("GJour")));
    // The first two flags put "Endlos" and "G1" in front, and the third exchanges Kontenblatt for
    // Kassenbuch.
    EXPECT_EQ(KontoblattKategorie(true, true, false), U("EndlosG1Kontenblatt"));
    EXPECT_EQ(KontoblattKategorie(false, false, true), U("Kassenbuch"));
}

TEST(Reportkategorien, DateienUndSchluessel) {
    // The type follows from the ending alone, in either case and with or without a path. An ending
    // that is neither a list nor a card gives 0.
    EXPECT_EQ(ProjekttypVonDatei(U("/p/journal1.lst")), projekttyp::Liste);
    EXPECT_EQ(ProjekttypVonDatei(U("Konto1.Crd")), projekttyp::Karte);
    EXPECT_EQ(ProjekttypVonDatei(U("Konto1.LBLX")), 0);
    EXPECT_EQ(VorgabeRptEinstellungenSchluessel(U("Journal")), U("VorgabeRPTEinstellungenJournal"));
    EXPECT_EQ(AusgabezielVonIndex(3), ausgabeziel::Datei);
    EXPECT_EQ(ExportformatVonIndex(3), U("XLS"));
    // The text ends at the first null character, so one at the very start leaves nothing.
    EXPECT_EQ(NullZeichenAbschneiden(U("abc") + QChar(0) + U("d")), U("abc"));
    EXPECT_EQ(NullZeichenAbschneiden(QString(QChar(0)) + U("d")), QString());
}

// Both resets touch only their own fields.
TEST(Reportkategorien, Ruecksetzungen) {
    ReportEinstellungen r;
    r.Kontenbereich = U("1000-1999");
    r.ProjektTyp = 3;
    r.VorgabeTyp = 2;
    r.Reportdatei = U("x.LST");
    r.Kopien = 4;
    r.EmailAdresse = U("a@b.de");
    r.WaehrungNr = 2;
    r.Wiederholen = true;
    // Clears what belongs to one run, such as the address and the currency. The chosen file, the
    // copies and the repeat flag must survive, as the printing still needs them.
    r.LaufZuruecksetzen();
    EXPECT_EQ(r.Reportdatei, U("x.LST"));
    EXPECT_EQ(r.Kopien, 4);
    EXPECT_TRUE(r.Wiederholen);
    EXPECT_TRUE(r.EmailAdresse.isEmpty());
    EXPECT_EQ(r.WaehrungNr, -1);
    // Starts a new choice and also drops the file, the copies and the repeat flag. The account
    // range and both project types are the caller's input and stay. It has to come after the
    // checks above, which need those values still set.
    r.AuswahlBeginnen();
    EXPECT_TRUE(r.Reportdatei.isEmpty());
    EXPECT_EQ(r.Kopien, 1);
    EXPECT_FALSE(r.Wiederholen);
    EXPECT_EQ(r.Kontenbereich, U("1000-1999"));
    EXPECT_EQ(r.ProjektTyp, 3);
    EXPECT_EQ(r.VorgabeTyp, 2);
}

// The engine's number form is Str's, whichever way it is produced.
TEST(ReportZahlform, WieStrFuerGanzzahlenUndWaehrung) {
    using vb::Currency;
    std::vector<vb::Variant> werte;
    // Raw currency values are ten-thousandths, so 5000 is .5 and 10000 is 1. The list mixes whole
    // amounts, trailing zeros, negative fractions and both ends of the range, where simply
    // negating the smallest value would overflow.
    for (int64_t roh : {int64_t(0), int64_t(1), int64_t(-1), int64_t(5000), int64_t(-2500), int64_t(10000), int64_t(-10000),
                        int64_t(12345678), int64_t(-12345678), int64_t(1000000), int64_t(10050), int64_t(99990000),
                        std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()})
        werte.push_back(vb::Variant(Currency::ausRoh(roh)));
    for (int16_t i : {int16_t(0), int16_t(7), int16_t(-3), std::numeric_limits<int16_t>::min()}) werte.push_back(vb::Variant(i));
    for (int32_t l : {0, 2024, -45292, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()})
        werte.push_back(vb::Variant(l));
    werte.push_back(vb::Variant(true));
    werte.push_back(vb::Variant(false));
    // vb::Str is the yardstick for every value collected above, and the fixed texts that follow
    // pin down the format itself.
    for (const vb::Variant& w : werte) EXPECT_EQ(ReportZahl(w), vb::Str(w)) << vb::Str(w).toStdString();
    EXPECT_EQ(ReportZahl(vb::Variant(Currency::ausRoh(-2500))), U("-.25"));
    EXPECT_EQ(ReportZahl(vb::Variant(Currency::ausRoh(12345678))), U(" 1234.5678"));
    // An empty Variant and Null both print as zero, with the blank that stands for the plus sign.
    EXPECT_EQ(ReportZahl(vb::Variant()), U(" 0"));
    EXPECT_EQ(ReportZahl(vb::Variant::Null()), U(" 0"));
    EXPECT_EQ(ReportZahl(vb::Variant::Datum(45292.5)), U(" 45292.5"));
    // No zero is written before the decimal point.
    EXPECT_EQ(ReportZahl(vb::Variant(0.5)), U(" .5"));
}

// Appending to an empty list first creates an unnamed entry at index 0, so one variable gives a
// size of 2. Code that walks the list has to start at 1.
TEST(Reportkategorien, VariablenBeginnenBeiEins) {
    ReportVariablen v;
    VariableAnhaengen(v, U("A"), vb::Variant(U("x")), TypText);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_TRUE(v[0].Name.isEmpty());
    EXPECT_EQ(v[1].Name, U("A"));
}

}  // namespace
