#include <gtest/gtest.h>

#include <QDate>
#include <memory>

#include "common/Testanwendung.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Skriptmaschine.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "reports/ReportDaten.h"

using namespace report;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class ReportDaten : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        job = JobOeffnen(0);
        auto m = std::make_unique<Skriptmaschine>();
        s = m.get();
        MaschineEinsetzen(job, std::move(m));
    }
    void TearDown() override { JobSchliessen(job); }
    // "F:name=inhalt:typ" per definition.
    QStringList definitionen() const {
        QStringList r;
        for (const auto& a : s->aufrufe())
            if (a.name.endsWith(U("Definieren")))
                r << a.name.left(1) + u':' + a.argumente[0] + u'=' + a.argumente[1] + u':' + a.argumente[2];
        return r;
    }
    int32_t job = 0;
    Skriptmaschine* s = nullptr;
};

const QString heute = QString::number(QDate(1899, 12, 30).daysTo(QDate::currentDate()));

// Each DAO type with Null, a value and the design sample; the prefix goes
// before every name but not into the text sample.
TEST_F(ReportDaten, DaoTypenNullWertEntwurf) {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    dao::Database& db = AktiverMandant().MandantDatenbank;
    db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Buchungstext, Brutto, EA, UStProzent) VALUES "
                        "(1, 45292.5, 'Miete', 12345678, -1, 190000)");
    db.SqliteAusfuehren("INSERT INTO Journal (LfdNr) VALUES (2)");
    {
        dao::Recordset rs = db.OpenRecordset(
            U("SELECT LfdNr, Belegdatum, Buchungstext, Brutto, EA, UStProzent FROM Journal ORDER BY LfdNr"), dao::dbOpenDynaset);
        ReportDatenDefinieren(job, ReportPhase::Entwurf, ReportArt::Felder, rs, U("Zeile."));
        ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Felder, rs, U("Zeile."));
        rs.MoveNext();
        ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Variablen, rs);
        rs.Close();
    }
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
    ui::TabellenArray a(1, 3, 0, 3);
    a.SetDefaultColumnType(0, 9);
    a.SetDefaultColumnType(1, 7);
    a.SetDefaultColumnType(2, 4);
    a.SetDefaultColumnType(3, 1);
    const vb::Variant zeilen[3][4] = {
        {vb::Variant(U("Konto")), vb::Variant(0.125), vb::Variant::Datum(45292.75), vb::Variant(U("T"))},
        {vb::Variant(U("Kasse")), vb::Variant(U("keine Zahl")), vb::Variant(U("kein Datum")), vb::Variant(U("F"))},
        {vb::Variant(), vb::Variant(2.5), vb::Variant(U(" ")), vb::Variant()},
    };
    for (long r = 1; r <= 3; ++r)
        for (long i = 0; i < 4; ++i) a.SetValue(r, i, zeilen[r - 1][i]);
    ui::TDBGrid g;
    for (int i = 0; i < 4; ++i) g.Columns().Add(i);
    g.Columns(0).setDataField(U("Name"));
    g.Columns(1).setCaption(U("Anteil"));
    g.Columns(1).setNumberFormat(U("0.0%"));
    g.Columns(2).setDataField(U("Datum"));
    g.Columns(3).setDataField(U("Aktiv"));
    g.setArray(&a);

    ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Felder, g, 1, 3);
    ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Felder, g, 2, 3);
    EXPECT_EQ(definitionen(), (QStringList{U("F:Name=Konto:10000000"), U("F:Anteil=0:8000000"), U("F:Anteil= 12.5:8000000"),
                                           U("F:Datum= 45292:4000002"), U("F:Aktiv=T:2000000"), U("F:Name=Kasse:10000000"),
                                           U("F:Anteil=0:8000000"), U("F:Datum=1E+100:4000002"), U("F:Aktiv=F:2000000")}));

    const qsizetype vorher = definitionen().size();
    s->benutzt({U("Name01"), U("Name03"), U("Datum03"), U("Anteil03")});
    ReportDatenDefinieren(job, ReportPhase::Druck, ReportArt::Variablen, g, 1, 3);
    EXPECT_EQ(definitionen().mid(vorher), (QStringList{U("V:Name01=Konto:10000000"), U("V:Name03=:10000000"),
                                                       U("V:Anteil03=0:8000000"), U("V:Anteil03= 250:8000000"),
                                                       U("V:Datum03=1E+100:4000002")}));
}

}  // namespace
