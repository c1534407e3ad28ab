// Under the direct link: a split booking shows once per split line of the
// account, with the line's text and amounts and the counter text 'SSSS',
// and the running balance keys each row by booking and line.

#include "KontoblattUmgebung.h"
#include "core/Schema.h"
#include "posting/Abfrage.h"
#include "posting/JournalSql.h"
#include "posting/Verknuepfung.h"
#include "reports/KontoblattDaten.h"

namespace {

// The fixture creates a database file with four tables, stores its path as the direct link and
// only then opens client 1, so that m.DirektDatenbank can take the test bookings.
class KontoblattVerknuepfung : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        const QString pfad = daten.pfad("MORBEK.MDB");
        {
            // The block ends before the client is opened, so the handles that created the file are
            // closed and destroyed by the time the link uses it.
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database mdb = ws.CreateDatabase(pfad);
            MorbekTabelle(mdb, "Journal", FeldListe(tabJournal) + ";Splittbuchung,1,0;TaldrinBuchung,1,0", "+LfdNr");
            MorbekTabelle(mdb, "Konten", FeldListe(tabKonten) + ";AutomatikPrivat,1,0", "+KontoNr");
            MorbekTabelle(mdb, "Kontenwerte", FeldListe(tabKontenwerte), "+KontoNr;+Buchungsjahr", "Buchen");
            MorbekTabelle(mdb, "Splittbuchungen",
                          "LfdNr,4,0;LfdZeile,4,0;KontoNr,10,10;Soll,5,0;Haben,5,0;Buchungstext,10,50;Kostenstelle,4,0");
            mdb.Close();
            ws.Close();
        }
        ASSERT_TRUE(EinstellungSchreiben("MorbekDirektverbindung", pfad));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        ASSERT_TRUE(m.Direktverbindung);
        dao::Database& mb = m.DirektDatenbank;
        const QByteArray j = mb.schemaName().toUtf8() + ".";
        // Amounts go in as currency integers in ten-thousandths: 1000000 is the 100 expected in
        // the row text below, 300000 is 30 and 50000 is 5.
        mb.SqliteAusfuehren("INSERT INTO " + j + "Journal(LfdNr, Belegdatum, Belegnummer, EA, Brutto, Netto, Ausgangskonto, "
                            "Gegenkonto, Buchungstext, Splittbuchung) VALUES(1, ?, '1', 0, 1000000, 1000000, '4930', '1000', 'eins', 0)",
                            {vb::Variant::Datum(D(2024, 3, 15))});
        // Booking 2 is given no Gegenkonto; its counter accounts stand in the three split lines.
        mb.SqliteAusfuehren("INSERT INTO " + j + "Journal(LfdNr, Belegdatum, Belegnummer, EA, Brutto, Ausgangskonto, Buchungstext, "
                            "Splittbuchung) VALUES(2, ?, '2', -1, 500000, '1000', 'geteilt', -1)",
                            {vb::Variant::Datum(D(2024, 4, 2))});
        const char* zeilen[] = {"(2, 1, '4930', 300000, 0, 'Teil A')", "(2, 2, '6000', 200000, 0, 'Teil B')",
                                "(2, 3, '4930', 0, 50000, 'Teil C')"};
        for (const char* z : zeilen)
            mb.SqliteAusfuehren("INSERT INTO " + j + "Splittbuchungen(LfdNr, LfdZeile, KontoNr, Soll, Haben, Buchungstext) VALUES" + z);
    }
};

TEST_F(KontoblattVerknuepfung, SplittbuchungJeZeileDesKontos) {
    const QString konto = QStringLiteral("4930");
    const QString select = JournalSql(3, konto);
    const QString sql = KontoblattBuchungenSql(select, KontoblattKontoBedingung(konto, true), QString(), QString(),
                                               KontoblattStandardSortierung(true));
    Abfrage a(BuchungsDatenbank(), sql);
    QStringList gesehen;
    // Null gets a visible mark, so a missing text or amount fails the comparison instead of
    // passing for an empty string.
    const auto t = [](const vb::Variant& v) { return v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v); };
    while (a.Naechste())
        gesehen << t(a.Wert(QStringLiteral("Gegenkonten"))) + u' ' + t(a.Wert(QStringLiteral("BuchungText"))) + u' ' +
                       t(a.Wert(QStringLiteral("Sollbetrag"))) + u'/' + t(a.Wert(QStringLiteral("Habenbetrag")));
    EXPECT_EQ(gesehen, (QStringList{QStringLiteral("1000 eins 100/0"), QStringLiteral("SSSS Teil A 30/0"),
                                    QStringLiteral("SSSS Teil C 0/5")}));

    Buchungssalden s;
    const QString wo = QStringLiteral(" WHERE ") + KontoblattKontoBedingung(konto, true);
    ASSERT_TRUE(BuchungssaldenBerechnen(BuchungsDatenbank(), select, wo, true, C("10"), s));
    ASSERT_EQ(s.folge.size(), 3u);
    EXPECT_EQ(s.Saldo({1, 0}), C("110"));
    EXPECT_EQ(s.Saldo({2, 1}), C("140"));
    EXPECT_EQ(s.Saldo({2, 3}), C("135"));
    EXPECT_FALSE(s.Saldo({2, 2}).has_value());
}

}  // namespace
