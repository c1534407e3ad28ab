// The T-account panel: Vorsaldo and Neusaldo of both accounts of the current
// row, from the stored month totals and the earlier rows of its month.

#include <QLabel>
#include <algorithm>
#include <random>

#include "JournalUmgebung.h"
#include "core/Journalaenderungen.h"
#include "platform/ui/Befehlsleiste.h"
#include "posting/Abfrage.h"
#include "posting/Verknuepfung.h"

namespace vb {
// GoogleTest finds this function through the namespace of the type, so it has to stand in vb.
// Failed comparisons then print the amount as a number.
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.toDouble(); }
}  // namespace vb

namespace {

// Null, Empty and an empty text all become an empty string, while a stored zero would come out as
// "0". The tables below can therefore tell a blank cell from one that shows zero.
QString zellText(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty() || (v.istText() && v.textWert().isEmpty())) return QString();
    return vb::CStr(vb::CCur(v));
}

}  // namespace

// Compares the balances in the window's T-account panel with sums taken independently from the
// journal. zeileWaehlen moves the grid to a booking and refreshes the panel; salden and saldo read
// the cells it filled, and referenz adds up the expected balance row by row. The window keeps the
// sums of days it has read, and its counter Tagesabfragen shows how many day queries a refresh
// needed. Many tests therefore check two things after a change: the amounts are right, and no more
// was read than necessary.
class SaldenTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        konto(QStringLiteral("8000"), "E", "Neu");
        konto(QStringLiteral("1576"), "V", "Vorsteuer");
        KontenwerteErgaenzen(2024);
        // The opening balance from which the expected balances of 1000 start.
        ab(QStringLiteral("1000"), "500");
        Optionen().KontenSaldoAnzeige = true;
    }
    // Fills the journal: lfdNr 1..14 as in the table below.
    void fuellen() {
        // Books a row and then writes its voucher number, if one is given; otherwise the number
        // stays Null, which matters for the order within a day. A failed ASSERT leaves just this
        // lambda, and the remaining rows would still be booked.
        const auto n = [this](Buchung b, const char* beleg = nullptr, const char* ust = nullptr, const char* ustKonto = nullptr) {
            if (ust) {
                b.ust = V(ust);
                b.ustKonto = K(ustKonto);
            }
            ASSERT_TRUE(neu(b));
            if (beleg) belegnummer(b.lfdNr, QString::fromLatin1(beleg));
        };
        n(buchung("1000", "4400", false, "200", D(2024, 1, 10)));             // 1 the journal's first row
        n(buchung("1000", "4900", true, "50", D(2024, 2, 5)));                // 2
        n(buchung("1000", "4400", false, "10", D(2024, 3, 1)));               // 3
        n(buchung("1000", "4400", false, "10", D(2024, 3, 2)));               // 4
        n(buchung("1000", "4400", false, "100", D(2024, 3, 3)));              // 5 the 670 / 770 example
        n(buchung("1200", "1000", false, "30", D(2024, 3, 4)));               // 6 F as Gegenkonto
        n(buchung("1000", nullptr, false, "5", D(2024, 3, 5)));               // 7 no Gegenkonto
        // Gross 119 goes to 1000, while net 100 and tax 19 both go to 1776. A sum that looks at
        // one role per row would miss one of the two amounts.
        n(buchung("1000", "1776", false, "119", D(2024, 3, 6), "100"), nullptr, "19", "1776");  // 8 1776 in two roles
        n(buchung("1000", "1776", false, "10", D(2024, 3, 7)));               // 9
        n(buchung("1000", "8000", false, "3", D(2024, 3, 8)));                // 10 8000 without Kontenwerte
        n(buchung("1000", "4400", false, "1", D(2024, 3, 9)), "B2");          // 11 after 13 and 12
        n(buchung("1000", "4400", false, "2", D(2024, 3, 9)));                // 12 Null voucher first
        n(buchung("1000", "4400", false, "4", D(2024, 3, 9)), "B10");         // 13 "B10" before "B2"
        // Row 10 is already booked when the year values of 8000 are taken away, so the panel meets
        // a booking whose account has none.
        db().SqliteAusfuehren("DELETE FROM Kontenwerte WHERE KontoNr = '8000'");
    }
    // Takes the grid to the booking through its bookmark and refreshes the panel directly. If the
    // booking is not found, the ASSERT leaves this helper alone and the caller goes on with the
    // panel as it was.
    void zeileWaehlen(int32_t lfdNr) {
        dao::Recordset rs = fenster->Data1->Recordset();
        rs.FindFirst(QStringLiteral("LfdNr = ") + QString::number(lfdNr));
        ASSERT_FALSE(rs.NoMatch()) << lfdNr;
        fenster->TDBGrid1->setBookmark(rs.Bookmark());
        fenster->TKontoAktualisieren();
    }
    // Rows 0 (Vorsaldo) and 2 (Neusaldo), columns 1 to 4, joined by "|".
    QString salden() {
        QStringList t;
        for (int r : {0, 2})
            for (int c = 1; c <= 4; ++c) t << zellText(fenster->Zustand().TKontoWerte.Value(r, c));
        // Eight cells give seven bars, so a row without any balance reads "|||||||".
        return t.join(u'|');
    }
    // After a change: the journal loaded again, row 13's panel refreshed with
    // the day queries given, both its accounts as the journal has them, and a
    // second refresh reads nothing.
    void nachAenderungPruefen(long abfragen, const char* fall) {
        fenster->JournalLaden();
        // Events posted by the loading are handled before the counter is noted; what they read
        // does not enter the difference.
        QApplication::processEvents();
        const long vorher = fenster->Tagesabfragen();
        zeileWaehlen(13);
        EXPECT_EQ(fenster->Tagesabfragen() - vorher, abfragen) << fall;
        EXPECT_EQ(saldo(0, 1), referenz(QStringLiteral("1000"), 13, false)) << fall;
        EXPECT_EQ(saldo(0, 3), referenz(QStringLiteral("4400"), 13, false)) << fall;
        // Taken after the panel was refreshed for the row, so any further query would mean that
        // the sums just read were not kept.
        const long danach = fenster->Tagesabfragen();
        fenster->TKontoAktualisieren();
        EXPECT_EQ(fenster->Tagesabfragen(), danach) << fall;
    }
    // The balance as one signed amount, Soll less Haben, with a blank cell counted as zero. The
    // argument is the Soll column: 1 for the financial account, 3 for the other one. In row 5 the
    // other account shows 220 under Haben, which gives -220.
    vb::Currency saldo(int r, int soll) {
        const auto w = [&](int c) {
            const vb::Variant v = fenster->Zustand().TKontoWerte.Value(r, c);
            return zellText(v).isEmpty() ? vb::Currency() : vb::CCur(v);
        };
        return w(soll) - w(soll + 1);
    }
    // The balance of an account from the journal: opening balance plus what
    // every row before (or up to) the row posts on it, in every role.
    vb::Currency referenz(const QString& kontoNr, int32_t lfdNr, bool mitZeile, int32_t ohne = 0,
                          std::optional<double> neuesDatum = {}) {
        dao::Recordset k = db().OpenRecordset(QStringLiteral("SELECT ABSoll - ABHaben AS AB FROM Kontenwerte WHERE KontoNr = '") +
                                                  kontoNr + QStringLiteral("' AND Buchungsjahr = 2024"),
                                              dao::dbOpenSnapshot);
        // An account without year values, or with a Null in them, starts from zero.
        vb::Currency s = k.Eof() || k.Wert(0).istNull() ? vb::Currency() : vb::CCur(k.Wert(0));
        struct Z {
            double datum;
            vb::Variant beleg;
            int32_t lfd;
            vb::Currency betrag;
        };
        std::vector<Z> zeilen;
        // Reads the whole journal instead of the stored month totals, so an error in those totals
        // cannot hide in the expected value as well.
        dao::Recordset j = db().OpenRecordset(QStringLiteral("SELECT * FROM Journal"), dao::dbOpenSnapshot);
        for (; !j.Eof(); j.MoveNext()) {
            const bool ea = vb::alsBool(j.Wert("EA")).value_or(false);
            const auto b = [&](const char* f) { return j.Wert(f).istNull() ? vb::Currency() : vb::CCur(j.Wert(f)); };
            const auto ist = [&](const char* f) { return vb::alsText(j.Wert(f)).value_or(QString()) == kontoNr; };
            vb::Currency p;
            // Soll counts as positive. With EA false the Ausgangskonto gains the gross amount, and
            // the Gegenkonto and the UStKonto lose net and tax; with EA true the signs turn round.
            // The three tests are not exclusive: row 8 takes 100 and 19 from 1776, together 119.
            if (ist("Ausgangskonto")) p += ea ? -b("Brutto") : b("Brutto");
            if (ist("Gegenkonto")) p += ea ? b("Netto") : -b("Netto");
            if (ist("UStKonto")) p += ea ? b("UStBetrag") : -b("UStBetrag");
            const int32_t lfd = vb::CLng(j.Wert("LfdNr"));
            double d = vb::CDate(j.Wert("Belegdatum"));
            // Moves the row to its unsaved date before sorting, so the reference can follow an
            // edit that is still in the grid.
            if (lfd == lfdNr && neuesDatum) d = *neuesDatum;
            zeilen.push_back({d, j.Wert("Belegnummer"), lfd, p});
        }
        // The tuple compares date first, then Null before any voucher number, then the number as
        // text, then LfdNr. On 9 March this puts row 12 first, then 13 with "B10", then 11 with
        // "B2", against the order in which they were booked.
        const auto schluessel = [](const Z& z) {
            return std::make_tuple(z.datum, !z.beleg.istNull(), vb::alsText(z.beleg).value_or(QString()), z.lfd);
        };
        std::sort(zeilen.begin(), zeilen.end(), [&](const Z& a, const Z& b) { return schluessel(a) < schluessel(b); });
        for (const Z& z : zeilen) {
            // Asked before ohne, so the wanted row counts through mitZeile alone, and nothing
            // behind it is added.
            if (z.lfd == lfdNr) {
                if (mitZeile) s += z.betrag;
                break;
            }
            if (z.lfd != ohne) s += z.betrag;
        }
        return s;
    }
};

// Checks hand-calculated balances. For row 5 the account 1000 starts with 500, gains 200 in
// January, loses 50 in February and gains 10 twice in March, which makes 670; the row's own 100
// leads to 770. The other account 4400 has 200, 10 and 10 under Haben, so 220 and then 320. Both
// sides of a month boundary are thus part of one figure.
TEST_F(SaldenTest, VorsaldoUndNeusaldoDerRandfaelle) {
    fuellen();
    oeffnen();
    // Vorsaldo Soll|Haben F|Soll|Haben other, then Neusaldo the same.
    const struct {
        int32_t lfdNr;
        const char* salden;
        const char* fall;
    } faelle[] = {
        {1, "500||||700|||200", "January, the first row: no earlier row; the other account's Vorsaldo is exactly 0"},
        {5, "670|||220|770|||320", "the 670.00 / 770.00 example"},
        {6, "770||||740||30|", "F as Gegenkonto: its balance in columns 1 and 2"},
        {7, "740||||745|||", "no Gegenkonto: only the financial account"},
        {9, "864|||119|874|||129", "1776 as Gegenkonto and UStKonto of row 8: both roles count"},
        {10, "874||||877|||", "8000 without Kontenwerte: nothing for it"},
        {12, "877|||320|879|||322", "a Null voucher number first on its day"},
        {13, "879|||322|883|||326", "\"B10\" before \"B2\""},
        {11, "883|||326|884|||327", "the last row of the day"},
    };
    for (const auto& f : faelle) {
        zeileWaehlen(f.lfdNr);
        EXPECT_EQ(salden(), QString::fromLatin1(f.salden)) << f.fall;
    }
    // The booking line and the panel's captions of row 6.
    zeileWaehlen(6);
    EXPECT_EQ(fenster->TKonto->Splits()(1).Caption, QStringLiteral("Finanz-Kto: 1000"));
    EXPECT_EQ(fenster->TKonto->Splits()(2).Caption, QStringLiteral("Gegen-Kto: 1200"));
    // 1000 is the Gegenkonto of this row, yet it stays in the left half: its 30 stands under Haben
    // there, and the 30 of 1200 under Soll in the right half.
    EXPECT_EQ(zellText(fenster->Zustand().TKontoWerte.Value(1, 2)), QStringLiteral("30"));
    EXPECT_EQ(zellText(fenster->Zustand().TKontoWerte.Value(1, 3)), QStringLiteral("30"));
    // Without SaldenAnzeigen only the row "Buchung".
    fenster->Zustand().SaldenAnzeigen = false;
    // The row is selected again because the flag takes effect when the panel is next filled.
    zeileWaehlen(5);
    EXPECT_EQ(salden(), QStringLiteral("|||||||"));
    EXPECT_EQ(zellText(fenster->Zustand().TKontoWerte.Value(1, 1)), QStringLiteral("100"));
}

TEST_F(SaldenTest, JedeZeileStimmtMitDemJournal) {
    fuellen();
    oeffnen();
    for (int32_t lfd = 1; lfd <= 13; ++lfd) {
        zeileWaehlen(lfd);
        EXPECT_EQ(saldo(0, 1), referenz(QStringLiteral("1000"), lfd, false)) << lfd;
        EXPECT_EQ(saldo(2, 1), referenz(QStringLiteral("1000"), lfd, true)) << lfd;
        dao::Recordset rs = fenster->Data1->Recordset();
        const QString ausgang = vb::alsText(rs.Wert("Ausgangskonto")).value_or(QString());
        const QString gegen = vb::alsText(rs.Wert("Gegenkonto")).value_or(QString());
        // The panel's right half belongs to whichever side of the booking is not 1000.
        const QString anderes = ausgang == QStringLiteral("1000") ? gegen : ausgang;
        // Row 7 has no second account and row 10 has 8000 without year values; the panel shows no
        // balance for either, so there is nothing to compare.
        if (anderes.isEmpty() || anderes == QStringLiteral("8000")) continue;
        EXPECT_EQ(saldo(0, 3), referenz(anderes, lfd, false)) << lfd;
        // The row's own amount on it is its net amount alone (row 8 also
        // books its VAT on 1776, which the panel shows with the next row).
        if (lfd != 8) EXPECT_EQ(saldo(2, 3), referenz(anderes, lfd, true)) << lfd;
    }
}

// The month's earlier days are read once for all its rows; a booking saved
// meanwhile by another station or through the program's own connection
// counts at the next refresh.
TEST_F(SaldenTest, BuchungEinerAnderenStationZaehltBeimNaechstenAktualisieren) {
    fuellen();
    oeffnen();
    zeileWaehlen(13);
    const vb::Currency vorher = saldo(0, 1);
    // The later comparisons add to this value, so the test ends here if it is already wrong.
    ASSERT_EQ(vorher, referenz(QStringLiteral("1000"), 13, false));
    // Back through the month and forth again: the days read for one row serve the others.
    for (int32_t lfd : {11, 12, 9, 4, 3, 6, 8, 13, 5}) {
        zeileWaehlen(lfd);
        EXPECT_EQ(saldo(0, 1), referenz(QStringLiteral("1000"), lfd, false)) << lfd;
    }
    zeileWaehlen(13);
    const QByteArray tag = QByteArray::number(D(2024, 3, 2));
    // Currency values are stored in the table as ten-thousandths: 250000 is 25.00. The row lies on
    // 2 March, before row 13, and must raise its Vorsaldo by that amount.
    andereStation("INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) VALUES (100, " + tag +
                  ", '1000', '4400', 0, 250000, 250000)");
    zeileWaehlen(13);
    EXPECT_EQ(saldo(0, 1), vorher + C("25"));
    // The second change comes over the window's own connection and adds 1.00 to the same row,
    // hence 26 in all.
    db().SqliteAusfuehren("UPDATE Journal SET Brutto = Brutto + 10000 WHERE LfdNr = 100");
    zeileWaehlen(13);
    EXPECT_EQ(saldo(0, 1), vorher + C("26"));
    andereStation("DELETE FROM Journal WHERE LfdNr = 100");
    zeileWaehlen(13);
    EXPECT_EQ(saldo(0, 1), vorher);
}

// Edits the date and the counter account in the grid without saving. The stored row still holds
// the old version, which must not count beside the new one. With row 1 moved from January to 10
// March, the other rows leave 684 on 1000 before it, and its own 200 lead to 884; counting both
// versions would give 200 too much.
TEST_F(SaldenTest, AenderungZaehltDieAlteFassungNichtMit) {
    fuellen();
    oeffnen();
    const struct {
        int32_t lfdNr;
        double datum;
        const char* gegen;  // nullptr: unchanged
        const char* fall;
    } faelle[] = {
        {1, D(2024, 3, 10), nullptr, "January to March, the same accounts"},
        {1, D(2024, 3, 10), "4900", "January to March with a counter account the old booking did not have"},
        {3, D(2024, 3, 20), nullptr, "within its month, behind other rows"},
    };
    for (const auto& f : faelle) {
        zeileWaehlen(f.lfdNr);
        // The old values must be noted before the grid is changed, as they tell the panel what to
        // leave out.
        BuchungswerteMerken(1, fenster->Zustand().BuchungswerteAltNeu, fenster->Data1->Recordset());
        fenster->Zustand().SaldenAnzeigen = true;
        fenster->ModusSetzen(false, false);
        fenster->TDBGrid1->Columns(QStringLiteral("Belegdatum")).setValue(vb::Variant::Datum(f.datum));
        if (f.gegen) fenster->TDBGrid1->Columns(QStringLiteral("Gegenkonto")).setValue(vb::Variant(QString::fromLatin1(f.gegen)));
        fenster->TKontoAktualisieren();
        // The new position's balance is that of the journal without the old version.
        const vb::Currency vorF = referenz(QStringLiteral("1000"), f.lfdNr, false, f.lfdNr, f.datum);
        EXPECT_EQ(saldo(0, 1), vorF) << f.fall;
        // Row 1 carries 200, and row 3, the other one used here, carries 10.
        EXPECT_EQ(saldo(2, 1), vorF + (f.lfdNr == 1 ? C("200") : C("10"))) << f.fall;
        const QString gegen = f.gegen ? QString::fromLatin1(f.gegen) : QStringLiteral("4400");
        EXPECT_EQ(saldo(0, 3), referenz(gegen, f.lfdNr, false, f.lfdNr, f.datum)) << f.fall;
        // In entry mode the row's Bestand shows the financial account's new balance.
        EXPECT_EQ(vb::CCur(fenster->TDBGrid1->Columns(QStringLiteral("Bestand")).Value()), saldo(2, 1)) << f.fall;
        // Drops the edit, so the next case starts from the stored journal again. The noted old
        // values are emptied afterwards for the same reason.
        fenster->TDBGrid1->CancelUpdate();
        fenster->ModusSetzen(true, false);
        BuchungswerteLeeren(fenster->Zustand().BuchungswerteAltNeu);
    }
}

// Checks the text, colour and tool for each kind of booking. A currency other than the main one
// makes it a foreign currency booking, even when its kind is free as in row 5. The kind "FR" is
// recognised in either case, and Null and an empty kind both mean a normal booking. The two
// special kinds are shown in red and cannot be changed, so Ändern follows the opposite of rot.
TEST_F(SaldenTest, BuchungsinfoNachArtFarbeUndSatz) {
    m.Hauptwährung = QStringLiteral("EUR");
    const auto n = [this](Buchung b, const char* waehrung, const char* art) {
        ASSERT_TRUE(neu(b));
        // Written straight into the table, because the helper that books the row is not given
        // these two fields.
        db().SqliteAusfuehren("UPDATE Journal SET Währung = ?, Buchungsart = ? WHERE LfdNr = ?",
                              {waehrung ? vb::Variant(QString::fromUtf8(waehrung)) : vb::Variant::Null(),
                               art ? vb::Variant(QString::fromUtf8(art)) : vb::Variant::Null(), vb::Variant(b.lfdNr)});
    };
    Buchung zahlung = buchung("1000", "4900", true, "119", D(2024, 1, 2), "100");
    zahlung.ust = V("19");
    zahlung.ustKonto = K("1576");
    n(zahlung, "EUR", nullptr);
    n(buchung("1000", "4400", false, "10", D(2024, 1, 3)), "EUR", "");
    n(buchung("1000", "4400", false, "10", D(2024, 1, 4)), "USD", nullptr);
    n(buchung("1000", "4400", false, "10", D(2024, 1, 5)), "EUR", "fr");
    n(buchung("1000", "4400", false, "10", D(2024, 1, 6)), "USD", "FR");
    oeffnen();
    const struct {
        int32_t lfdNr;
        const char* zeilen;
        bool rot;
    } faelle[] = {
        {1, "Normalbuchung\n4900/1576 an 1000", false},
        {2, "Normalbuchung\n1000 an 4400", false},
        {3, "Buchung in Fremdwährung\n1000 an 4400", true},
        {4, "Freie Buchung\n1000 an 4400", true},
        {5, "Buchung in Fremdwährung\n1000 an 4400", true},
    };
    ui::Tool* aendern = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Ändern"));
    ASSERT_NE(aendern, nullptr);
    for (const auto& f : faelle) {
        dao::Recordset rs = fenster->Data1->Recordset();
        rs.FindFirst(QStringLiteral("LfdNr = ") + QString::number(f.lfdNr));
        // Called directly, so the info text follows the record just found without waiting for an
        // event of the grid.
        fenster->WerkzeugeFreigeben(false);
        // The side under Soll comes first: payment 1 names 4900 with its tax account 1576 before
        // 1000, while the receipts start with 1000.
        EXPECT_EQ(fenster->InfoBuchung->text(), QString::fromUtf8(f.zeilen)) << f.lfdNr;
        EXPECT_EQ(fenster->InfoBuchung->styleSheet().contains(QStringLiteral("255, 0, 0")), f.rot) << f.lfdNr;
        EXPECT_EQ(aendern->Enabled(), !f.rot) << f.lfdNr;
    }
    // Row 1 in the panel: 119 under Haben of the financial account, 100 under Soll of 4900.
    dao::Recordset rs = fenster->Data1->Recordset();
    rs.FindFirst(QStringLiteral("LfdNr = 1"));
    fenster->TKontoAktualisieren();
    EXPECT_EQ(zellText(fenster->Zustand().TKontoWerte.Value(1, 2)), QStringLiteral("119"));
    EXPECT_EQ(zellText(fenster->Zustand().TKontoWerte.Value(1, 3)), QStringLiteral("100"));
    EXPECT_EQ(fenster->TKonto->Splits()(2).Caption, QStringLiteral("Gegen-Kto: 4900"));
}

// Without a current row the panel must be blank, not filled with zeros. The financial account is
// still named, as it comes from the window and not from a booking.
TEST_F(SaldenTest, LeeresJournalZeigtNichts) {
    oeffnen();
    fenster->WerkzeugeFreigeben(false);
    EXPECT_EQ(fenster->InfoBuchung->text(), QString());
    EXPECT_EQ(salden(), QStringLiteral("|||||||"));
    EXPECT_EQ(fenster->TKonto->Splits()(1).Caption, QStringLiteral("Finanz-Kto: 1000"));
    EXPECT_EQ(fenster->TKonto->Splits()(2).Caption, QStringLiteral("Gegen-Kto: "));
}

// Uses a directly connected database in which a split booking keeps its postings in a table of
// their own. The panel has to add up those lines and pass over the amounts in the journal row.
TEST_F(SaldenTest, SplittbuchungZaehltUeberIhreZeilen) {
    const QString pfad = daten.pfad(QStringLiteral("MORBEK.MDB"));
    MorbekDatenbankAnlegen(pfad);
    // Written before the client is opened; the check of Direktverbindung below shows that the
    // opening took it up.
    ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("MorbekDirektverbindung"), pfad));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    m.AktuellesBuchungsjahr = 2024;
    ASSERT_TRUE(m.Direktverbindung);
    dao::Database& mb = m.DirektDatenbank;
    // The tables are addressed with the schema name of this database, so the statements cannot hit
    // tables of the same name in another one on the connection.
    const QByteArray s = mb.schemaName().toUtf8() + ".";
    for (const char* k : {"1000", "4400"}) {
        mb.SqliteAusfuehren("INSERT INTO " + s + "Konten(KontoNr, Bezeichnung, Kontoart) VALUES('" + QByteArray(k) + "', 'K', 'B')");
        mb.SqliteAusfuehren("INSERT INTO " + s + "Kontenwerte(KontoNr, Buchungsjahr) VALUES('" + QByteArray(k) + "', 2024)");
    }
    // A split booking whose own amounts are not its postings, then a plain one.
    mb.SqliteAusfuehren("INSERT INTO " + s + "Journal(LfdNr, Belegdatum, EA, Brutto, Netto, Ausgangskonto, Gegenkonto, "
                        "TaldrinBuchung, Splittbuchung) VALUES(1, ?, 0, 9990000, 9990000, '1000', '4400', -1, -1)",
                        {vb::Variant::Datum(D(2024, 3, 1))});
    // The lines post 30.00 under Soll on 1000, and 25.00 and 5.00 under Haben on 4400. Nulls stand
    // beside amounts, so a sum must take Null as zero. The 999.00 in the journal row would show at
    // once in the expected 30.
    mb.SqliteAusfuehren("INSERT INTO " + s + "Splittbuchungen(LfdNr, KontoNr, Soll, Haben) VALUES(1, '1000', 300000, NULL), "
                        "(1, '4400', NULL, 250000), (1, '4400', 0, 50000)");
    // The plain booking adds its own 10.00 to both accounts, which turns 30 into 40. Its Vorsaldo
    // rests on the split booking alone.
    mb.SqliteAusfuehren("INSERT INTO " + s + "Journal(LfdNr, Belegdatum, EA, Brutto, Netto, Ausgangskonto, Gegenkonto, "
                        "TaldrinBuchung, Splittbuchung) VALUES(2, ?, 0, 100000, 100000, '1000', '4400', -1, 0)",
                        {vb::Variant::Datum(D(2024, 3, 2))});
    oeffnen();
    zeileWaehlen(2);
    EXPECT_EQ(salden(), QStringLiteral("30|||30|40|||40"));
    schliessen();
}

// A change through the program's own connection reads again only the days
// of the rows it changed, before and after the change; one by another
// station every day of the month.
TEST_F(SaldenTest, EigeneAenderungLiestNurIhreTageNeu) {
    fuellen();
    oeffnen();
    zeileWaehlen(13);  // 9 March: the days 1 to 8 read for 1000 and 4400
    const auto tag = [](int t) { return QByteArray::number(D(2024, 3, t)); };
    const auto neueZeile = [](const char* lfd, const QByteArray& datum) {
        return "INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) VALUES (" +
               QByteArray(lfd) + ", " + datum + ", '1000', '4400', 0, 70000, 70000)";
    };
    // The cases build on each other and may not be reordered. An own change is tracked by day and
    // not by account, so one changed day costs two queries, one for each account in the panel;
    // even the deleted row 6 of 1200 and 1000 costs two. When all rows are rewritten, the days 3
    // and 5 to 8 remain before the 9th: two spans for two accounts, so four.
    const struct {
        std::vector<QByteArray> sql;
        bool andereStation;
        int abfragen;  // day queries of the next refresh, both accounts
        const char* fall;
    } faelle[] = {
        {{"UPDATE Journal SET Brutto = Brutto + 10000, Netto = Netto + 10000 WHERE LfdNr = 4"}, false, 2,
         "an amount on a day before the row"},
        {{"UPDATE Journal SET Belegdatum = " + tag(20) + " WHERE LfdNr = 4"}, false, 2,
         "moved behind the row: its old day is read again"},
        {{"UPDATE Journal SET Belegdatum = " + tag(3) + " + 0.5 WHERE LfdNr = 4"}, false, 2,
         "moved to a day before, with a time of day"},
        {{neueZeile("50", tag(25))}, false, 0, "a new row after the row's day"},
        {{"UPDATE Journal SET Brutto = 5000, Netto = 5000 WHERE LfdNr = 12"}, false, 0,
         "the row's own day is read afresh anyway"},
        {{"DELETE FROM Journal WHERE LfdNr = 6"}, false, 2, "a row deleted on a day before"},
        {{"INSERT OR REPLACE INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) VALUES (3, " +
          tag(30) + ", '1000', '4400', 0, 10000, 10000)"},
         false, 2, "a row replaced by its key: the old row's day"},
        {{"UPDATE Journal SET Belegdatum = " + QByteArray::number(D(2024, 4, 2)) + " WHERE LfdNr = 5"}, false, 2,
         "moved into another month"},
        {{"UPDATE Journal SET Buchungstext = 'anders' WHERE LfdNr = 1"}, false, 0, "a row of another month"},
        {{"CREATE TEMP TABLE Kopie AS SELECT * FROM Journal",
          "UPDATE Kopie SET Brutto = Brutto + 20000, Netto = Netto + 20000 WHERE LfdNr = 4", "DELETE FROM Journal",
          "INSERT INTO Journal SELECT * FROM Kopie", "DROP TABLE Kopie"},
         false, 4, "every row deleted at once and written again: the days with rows (3, 5 to 8)"},
        {{neueZeile("60", tag(2))}, false, 2, "a new row on a day before"},
        {{"UPDATE Journal SET Buchungstext = 'anders' WHERE LfdNr = 50"}, true, 0,
         "another station, a text: nothing the sums count"},
        {{neueZeile("61", tag(1))}, true, 2, "another station, a day before"},
    };
    // The statements of a case run one after another, and the panel is refreshed once after the
    // last.
    for (const auto& f : faelle) {
        for (const QByteArray& sql : f.sql) {
            if (f.andereStation)
                andereStation(sql);
            else
                db().SqliteAusfuehren(sql);
        }
        nachAenderungPruefen(f.abfragen, f.fall);
    }
}

// Another station's commits, by a second process: the panel reads again only
// the days of its accounts that the journal's change record names, and shows
// what a full read gives.
TEST_F(SaldenTest, AenderungEinerAnderenStationLiestNurIhreKontotage) {
    fuellen();
    oeffnen();
    zeileWaehlen(13);  // 9 March: the days 1 to 8 read for 1000 and 4400
    const auto tag = [](int t) { return QByteArray::number(D(2024, 3, t)); };
    // These changes are tracked by day and account, and the cases build on each other. Moving row
    // 3 from the 1st to the 5th touches two separate days for both accounts, so four queries. In
    // the transaction, row 4 touches 1000 and 4400, while row 9 touches 1000 and 1776; as 1776 is
    // not in the panel of row 13, three queries remain.
    const struct {
        QByteArray sql;
        int abfragen;  // day queries of the next refresh, both accounts
        const char* fall;
    } faelle[] = {
        {"INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) VALUES (70, " + tag(2) +
             ", '1000', '4400', 0, 70000, 70000)",
         2, "a new booking on a day before"},
        {"UPDATE Journal SET Brutto = Brutto + 10000, Netto = Netto + 10000 WHERE LfdNr = 4", 2, "an amount changed"},
        {"UPDATE Journal SET Belegdatum = " + tag(5) + " WHERE LfdNr = 3", 4,
         "moved between two days of the month: both days of both accounts"},
        {"UPDATE Journal SET Gegenkonto = '4900' WHERE LfdNr = 5", 2, "the counter account changed"},
        {"UPDATE Journal SET Gegenkonto = '4400' WHERE LfdNr = 5", 2, "and back"},
        {"DELETE FROM Journal WHERE LfdNr = 6", 1, "a booking of 1200 and 1000 deleted: 1000's day"},
        {"BEGIN; UPDATE Journal SET Brutto = Brutto + 5000, Netto = Netto + 5000 WHERE LfdNr = 4; "
         "UPDATE Journal SET Brutto = Brutto - 5000, Netto = Netto - 5000 WHERE LfdNr = 9; COMMIT",
         3, "two changes that offset each other in the month"},
        {"UPDATE Journal SET Buchungstext = 'anders', Belegnummer = 'X1' WHERE LfdNr = 4", 0,
         "text and voucher number: nothing the sums count"},
        {"INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) VALUES (71, " + tag(2) +
             ", '1200', '4900', 0, 70000, 70000)",
         0, "a booking of other accounts"},
        {"UPDATE Journal SET Ausgangskonto = 'kasse' WHERE LfdNr = 71", 0, "an account of neither side"},
        // More than the reader takes from the record: everything read again.
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO Journal (LfdNr, "
         "Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) SELECT 1000 + i, " +
             QByteArray::number(D(2024, 5, 2)) + ", '1200', '4900', 0, 100, 100 FROM n",
         2, "a large import of other accounts"},
        {"UPDATE Journal SET Brutto = Brutto + 100, Netto = Netto + 100 WHERE LfdNr = 4", 2,
         "after it, the record serves again"},
    };
    // The count and the amounts are checked after each statement, so a day wrongly kept shows up
    // in the case that caused it.
    for (const auto& f : faelle) {
        andereStation(f.sql);
        nachAenderungPruefen(f.abfragen, f.fall);
    }
    // The record keeps only its newest rows.
    Abfrage a(db(), QStringLiteral("SELECT count(*) FROM [") + JournalaenderungenTabelle + u']');
    ASSERT_TRUE(a.Naechste());
    // The import alone wrote 3000 bookings, more than the 2560 entries allowed here.
    EXPECT_LE(vb::CLng(a.Wert(0)), 2048 + 512);
}

// A reader that fell behind the record's window, or whose record is gone
// or not complete, reads everything again and is right.
TEST_F(SaldenTest, OhneVollstaendigesProtokollWirdAllesGelesen) {
    fuellen();
    oeffnen();
    zeileWaehlen(13);
    const QByteArray neu = "INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) VALUES (";
    // The state carries over from case to case: the trigger dropped in the second is still missing
    // in the third. Row 80 from the first case is the row changed in the last.
    const struct {
        std::vector<QByteArray> sql;
        const char* fall;
    } faelle[] = {
        {{"DELETE FROM \"" + JournalaenderungenTabelle.toUtf8() + "\"",
          neu + "80, " + QByteArray::number(D(2024, 3, 2)) + ", '1000', '4400', 0, 70000, 70000)"},
         "the record emptied and started again"},
        {{"DROP TRIGGER \"MSysJournaländerungen_Geändert\"",
          "UPDATE Journal SET Brutto = Brutto + 10000, Netto = Netto + 10000 WHERE LfdNr = 4"},
         "a trigger missing"},
        {{"UPDATE Journal SET Brutto = Brutto + 10000, Netto = Netto + 10000 WHERE LfdNr = 80"},
         "still without it"},
    };
    for (const auto& f : faelle) {
        for (const QByteArray& sql : f.sql) andereStation(sql);
        nachAenderungPruefen(2, f.fall);  // each account's month in one span
    }
    // The next opening puts the trigger back; the record serves again.
    JournalaenderungenAnlegen(db());
    EXPECT_TRUE(JournalaenderungenVollstaendig(db(), db().schemaName().toUtf8()));
    // Brings the panel up to date first; otherwise the query count below would include the
    // catching up after the missing trigger.
    zeileWaehlen(13);
    andereStation("UPDATE Journal SET Brutto = Brutto + 100, Netto = Netto + 100 WHERE LfdNr = 6");
    const long vorher = fenster->Tagesabfragen();
    zeileWaehlen(13);
    // Row 6 was booked between 1200 and 1000, and the panel of row 13 shows 1000 and 4400, so one
    // account's day is affected.
    EXPECT_EQ(fenster->Tagesabfragen() - vorher, 1);  // 1000's day of it
    EXPECT_EQ(saldo(0, 1), referenz(QStringLiteral("1000"), 13, false));
}

// What is read inside a transaction that is rolled back is not kept.
TEST_F(SaldenTest, ZurueckgenommeneAenderungZaehltNichtWeiter) {
    fuellen();
    oeffnen();
    zeileWaehlen(13);
    const vb::Currency vorher = saldo(0, 1);
    // Runs once with a plain transaction and once with a nested one, where the change belongs to
    // the inner level and both levels are rolled back.
    for (bool innen : {false, true}) {
        m.Arbeitsbereich.BeginTrans();
        if (innen) m.Arbeitsbereich.BeginTrans();
        db().SqliteAusfuehren("UPDATE Journal SET Brutto = Brutto + 1000000 WHERE LfdNr = 4");
        // Inside the transaction the panel must show the changed amount, 1000000 stored units or
        // 100.00 more. This refresh is the dangerous one, as its sums describe a state that will
        // never be saved.
        fenster->TKontoAktualisieren();
        EXPECT_EQ(saldo(0, 1), vorher + C("100")) << innen;
        m.Arbeitsbereich.Rollback();
        if (innen) m.Arbeitsbereich.Rollback();
        // If the sums read above had been kept, the 100.00 would still be shown here.
        fenster->TKontoAktualisieren();
        EXPECT_EQ(saldo(0, 1), vorher) << innen;
    }
    // Kept again once committed.
    m.Arbeitsbereich.BeginTrans();
    db().SqliteAusfuehren("UPDATE Journal SET Brutto = Brutto + 1000000 WHERE LfdNr = 4");
    m.Arbeitsbereich.CommitTrans();
    fenster->TKontoAktualisieren();
    EXPECT_EQ(saldo(0, 1), vorher + C("100"));
    // The first refresh after the commit has read the day; a second one must find the sums kept,
    // so the special treatment ends with the transaction.
    const long gelesen = fenster->Tagesabfragen();
    fenster->TKontoAktualisieren();
    EXPECT_EQ(fenster->Tagesabfragen(), gelesen);
}

// Seeded sequences of bookings saved, changed (also into other days and
// months) and deleted through posting, some inside a transaction rolled
// back, between panel refreshes of random rows: the panel always shows the
// balances the journal gives.
TEST_F(SaldenTest, SaldenUeberZufaelligeAenderungen) {
    const char* const konten[] = {"4400", "4900", "1200", "1776"};
    for (unsigned saat : {11u, 12u}) {
        SCOPED_TRACE(saat);
        // A fixed seed lets a failing sequence be repeated, and the trace above adds the seed to
        // the failure message.
        std::mt19937 zufall(saat);
        std::vector<int32_t> bestand;
        oeffnen();
        // Builds a booking with 1000 on one side, as Ausgangskonto in two of three cases, and one
        // of four other accounts opposite. With six days in each of three months many rows share a
        // day, so their order within the day is tested as well.
        const auto zufallsbuchung = [&](int32_t lfdNr) {
            const bool fVorn = zufall() % 3 != 0;
            const vb::Variant anderes = K(konten[zufall() % 4]);
            Buchung b;
            b.lfdNr = lfdNr;
            b.ea = zufall() % 2 != 0;
            b.ausgang = fVorn ? K("1000") : anderes;
            b.gegen = fVorn ? anderes : K("1000");
            // Between 1 and 50000 hundredths, which is 0.01 to 500.00. Gross equals net, as these
            // bookings carry no tax.
            b.brutto = b.netto = vb::Variant(vb::Currency::ausRoh(int64_t(zufall() % 50000 + 1) * 100));
            b.datum = D(2024, int(zufall() % 3) + 2, int(zufall() % 6) + 1);
            return b;
        };
        for (int schritt = 0; schritt < 50; ++schritt) {
            const unsigned art = zufall() % 10;
            // About one step in six is undone. The transaction stays open while the panel is
            // looked at, so the panel also reads states that later vanish.
            const bool zuruecknehmen = zufall() % 6 == 0;
            if (zuruecknehmen) m.Arbeitsbereich.BeginTrans();
            // Half of the draws make a new booking, three in ten change one and two in ten delete
            // one. With fewer than three bookings a new one is forced, so a deletion leaves at
            // least two and the random picks below never divide by zero.
            if (art < 5 || bestand.size() < 3) {
                ASSERT_TRUE(neu(zufallsbuchung(naechste), false));
                bestand.push_back(naechste++);
            } else if (art < 8) {
                // The number stays while date, amount, accounts and direction are drawn afresh, so
                // a booking can move to another month or swap sides.
                ASSERT_TRUE(aendern(zufallsbuchung(bestand[zufall() % bestand.size()]), false));
            } else {
                const size_t i = zufall() % bestand.size();
                ASSERT_TRUE(loeschen(bestand[i], false));
                bestand.erase(bestand.begin() + long(i));
            }
            // Loaded again so that the row can be found in the grid under its present position.
            fenster->JournalLaden();
            QApplication::processEvents();
            for (int blick = 0; blick < 3; ++blick) {
                const int32_t lfd = bestand[zufall() % bestand.size()];
                zeileWaehlen(lfd);
                ASSERT_EQ(saldo(0, 1), referenz(QStringLiteral("1000"), lfd, false)) << "Schritt " << schritt << " Zeile " << lfd;
                ASSERT_EQ(saldo(2, 1), referenz(QStringLiteral("1000"), lfd, true)) << "Schritt " << schritt << " Zeile " << lfd;
                dao::Recordset rs = fenster->Data1->Recordset();
                const QString ausgang = vb::alsText(rs.Wert("Ausgangskonto")).value_or(QString());
                const QString anderes = ausgang == QStringLiteral("1000") ? vb::alsText(rs.Wert("Gegenkonto")).value_or(QString()) : ausgang;
                // The other account's balance is compared before the row only; for 1000 the
                // balance after it is checked too.
                ASSERT_EQ(saldo(0, 3), referenz(anderes, lfd, false)) << "Schritt " << schritt << " Zeile " << lfd;
            }
            if (zuruecknehmen) {
                // Rolled back after the looks, so the next step begins with a panel that has just
                // read the undone state.
                m.Arbeitsbereich.Rollback();
                // The rolled-back booking is no longer in the list.
                bestand.clear();
                // Read from the table, because the undone step may have been a new booking, a
                // change or a deletion.
                for (Abfrage a(db(), QStringLiteral("SELECT LfdNr FROM Journal")); a.Naechste();) bestand.push_back(vb::CLng(a.Wert(0)));
                naechste = 1;
                // The next number is one above the highest left, or 1 if none is left, so a number
                // given inside the undone transaction may be used again.
                for (int32_t l : bestand) naechste = std::max(naechste, l + 1);
            }
        }
        schliessen();
        // Deleted through posting, as they were booked, so the second seed starts without bookings
        // of the first.
        for (int32_t l : bestand) ASSERT_TRUE(loeschen(l, false));
    }
}
