/*
 * Checks the conversion between gross and net article prices at three levels: the calculation for
 * one article, the command of the article window that recalculates its whole query, and the batch
 * function run while another process holds a record. The fixture fills the client's VAT list in
 * memory, from which the rates for codes 1 and 2 come. Articles are inserted with raw SQL and
 * prices read back from the table, so the results are judged by what was stored. The window tests
 * queue their answer before the call that asks the question.
 */
#include "StammUmgebung.h"

#include "masterdata/Artikelpreise.h"
#include "tests/common/Kindprozess.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

class Preise : public StammTest {
protected:
    void SetUp() override {
        StammTest::SetUp();
        std::vector<UStKuerzelEintrag>& l = AktiverMandant().UStKuerzelListe;
        // Ten default entries, of which two get a code: 1 at 19 % and 2 at 7 %. Code 9, used
        // below, is therefore unknown.
        l.assign(10, UStKuerzelEintrag{});
        l[0].LfdNr = 0;
        l[0].Nr = int16_t(1);
        l[0].UStProzent = vb::Currency::ausDouble(19);
        l[1].LfdNr = 1;
        l[1].Nr = int16_t(2);
        l[1].UStProzent = vb::Currency::ausDouble(7);
    }
    void TearDown() override {
        // Switched off here and not in the test, so that it is also undone when an assertion ends
        // the test early.
        AktiverMandant().BenutzerverwaltungAktiv = false;
        StammTest::TearDown();
    }
    void artikel(int nr, const char* brutto, const char* netto, const char* kuerzel) {
        // The first arg call replaces both places of %1 with the number; the second fills the
        // three remaining places in one pass. A null pointer and the text "NULL" both end up as
        // SQL NULL.
        sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname, Brutto, Netto, UStKuerzel) VALUES (%1, 'A%1', %2, %3, %4)")
                .arg(nr)
                .arg(QString::fromUtf8(brutto ? brutto : "NULL"), QString::fromUtf8(netto ? netto : "NULL"),
                     QString::fromUtf8(kuerzel ? kuerzel : "NULL")));
    }
    std::pair<QString, QString> preise(int nr) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Brutto, Netto FROM Artikel WHERE Nr = %1").arg(nr),
                                               dao::dbOpenSnapshot);
        // Null is kept apart from a price of 0; amounts come without trailing zeros and with a
        // point, as in "11.9".
        auto t = [](const vb::Variant& v) { return v.istNull() ? QStringLiteral("Null") : vb::CCur(v).toInvariantString(); };
        return {t(rs.Wert(QStringLiteral("Brutto"))), t(rs.Wert(QStringLiteral("Netto")))};
    }
};

// The calculation of one article, both ways, at two unit-price decimals.
TEST_F(Preise, EinArtikel) {
    struct Fall {
        const char *brutto, *netto, *kuerzel;
        bool bruttoZuNetto;
        const char *neuBrutto, *neuNetto;
    };
    // The flag chooses the direction: true takes the gross price as given, false the net price.
    // For 10 gross at 7 % the VAT is 10 * 7 / 107 = 0.6542, rounded to 0.65, which leaves 9.35
    // net.
    const Fall faelle[] = {
        {"0", "10", "1", false, "11.9", "10"},      // net 10 at 19 % gives 11.90
        {"10", "0", "1", true, "10", "8.4"},        // VAT 1.5966 rounds to 1.60
        {"10", "0", "2", true, "10", "9.35"},       // 7 %
        {"5", "3", "9", false, "3", "3"},           // unknown code: gross = net
        {"5", "3", "9", true, "5", "5"},            // unknown code: net = gross
        {nullptr, nullptr, nullptr, false, "0", "0"},  // Null prices and code
        {nullptr, "2", "1", false, "2.38", "2"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.brutto ? f.brutto : "Null") + "/" + (f.netto ? f.netto : "Null"));
        // The point is turned into a comma before CCur reads the text as a German number; a null
        // pointer becomes Null and not 0.
        auto v = [](const char* s) { return s ? vb::Variant(vb::CCur(vb::Variant(QString::fromUtf8(s).replace(u'.', u',')))) : vb::Variant::Null(); };
        const Artikelpreis p = ArtikelpreisBerechnen(v(f.brutto), v(f.netto), f.kuerzel ? vb::Variant(int16_t(QString::fromUtf8(f.kuerzel).toInt())) : vb::Variant::Null(), f.bruttoZuNetto);
        EXPECT_EQ(p.Brutto.toInvariantString(), QString::fromUtf8(f.neuBrutto));
        EXPECT_EQ(p.Netto.toInvariantString(), QString::fromUtf8(f.neuNetto));
    }
}

// The context entry: asks, recalculates the articles of the query in one
// go, shows the new prices and says how many.
TEST_F(Preise, AlleArtikelDesFensters) {
    artikel(1, "0", "10", "1");
    artikel(2, "0", "20", "2");
    artikel(3, "4", "3", "NULL");
    // Written before the window opens; with "0" the question must name net to gross as the
    // direction.
    IniSchreiben(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("RgRechenartVorgabe"), vb::Variant(QStringLiteral("0")));
    StammMaske* f = oeffnen(2002);
    schirm->antworte(knopf::vbNo);
    f->AllePreiseNeuBerechnen();
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.contains(QStringLiteral("Die Rechenart ist momentan auf: Netto > Brutto")));
    EXPECT_EQ(schirm->meldungen[0].knoepfe, knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2);
    // After the answer No the price is unchanged, and the question was the sole message.
    EXPECT_EQ(preise(1), std::make_pair(QStringLiteral("0"), QStringLiteral("10")));

    schirm->antworte(knopf::vbYes);
    f->AllePreiseNeuBerechnen();
    // The list was not cleared: one question from the refused run, then the second question and
    // the closing report.
    ASSERT_EQ(schirm->meldungen.size(), 3u);
    EXPECT_EQ(schirm->meldungen[2].text,
              QStringLiteral("Die Preisberechnung ist abgeschlossen.\r\rNeu berechnete Artikel: 3"));
    // 10 * 1.19 = 11.9 and 20 * 1.07 = 21.4; article 3 has no code, so its gross price 4 becomes
    // the net price 3.
    EXPECT_EQ(preise(1), std::make_pair(QStringLiteral("11.9"), QStringLiteral("10")));
    EXPECT_EQ(preise(2), std::make_pair(QStringLiteral("21.4"), QStringLiteral("20")));
    EXPECT_EQ(preise(3), std::make_pair(QStringLiteral("3"), QStringLiteral("3")));
    // The shown record has its new prices.
    EXPECT_EQ(vb::CCur(f->TDBNumber1[17]->Value()).toInvariantString(), QStringLiteral("11.9"));
}

// Without right 94 nothing is asked and nothing changes.
TEST_F(Preise, OhneRecht94) {
    artikel(1, "0", "10", "1");
    StammMaske* f = oeffnen(2002);
    AktiverMandant().BenutzerverwaltungAktiv = true;
    // With the other rights granted, a refusal can come from right 94 alone.
    AktiverMandant().AktuellerBenutzer.Rechte.fill(true);
    AktiverMandant().AktuellerBenutzer.Rechte[94] = false;
    f->AllePreiseNeuBerechnen();
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QStringLiteral("Diese Aktion ist über die Benutzerverwaltung")));
    EXPECT_EQ(preise(1), std::make_pair(QStringLiteral("0"), QStringLiteral("10")));
}

// An article another station holds is skipped and counted; the others are
// recalculated.
TEST_F(Preise, GesperrterArtikelWirdUebersprungen) {
    artikel(1, "0", "10", "1");
    artikel(2, "0", "20", "1");
    artikel(3, "0", "30", "1");
    StammMaske* f = oeffnen(2002);
    const QString datei = daten->mandantPfad(1);
    Kindprozess station([datei](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(datei);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Artikel WHERE Nr = 2"), dao::dbOpenDynaset, 0,
                                            dao::dbPessimistic);
        rs.Edit();
        k.melden("gesperrt");
        k.warten();
        rs.CancelUpdate();
        d.Close();
    });
    // The calculation may start only once the station has the lock on article 2.
    ASSERT_EQ(station.hoeren(), "gesperrt");
    f->Artikelrechenart = false;
    // The batch function is called directly, so no question has to be answered; false means net to
    // gross.
    const Preisberechnungsergebnis e = ArtikelpreiseNeuBerechnen(f->Data1->Recordset(), false);
    station.sagen("ende");
    EXPECT_EQ(station.beenden(), 0);
    // A locked article counts as skipped, not as a failure: 10 becomes 11.9, 30 becomes 35.7, and
    // article 2 keeps its gross price 0.
    EXPECT_FALSE(e.Fehlgeschlagen) << e.Fehlertext.toStdString();
    EXPECT_EQ(e.Berechnet, 2);
    EXPECT_EQ(e.Uebersprungen, 1);
    EXPECT_TRUE(PreisberechnungMeldung(e).contains(QStringLiteral("Übersprungene Artikel (an einem anderen Arbeitsplatz in Bearbeitung): 1")));
    EXPECT_EQ(preise(1).first, QStringLiteral("11.9"));
    EXPECT_EQ(preise(2).first, QStringLiteral("0"));
    EXPECT_EQ(preise(3).first, QStringLiteral("35.7"));
}

}  // namespace
