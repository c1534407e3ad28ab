// Foreign bookings arrive whole: what a cash-book file does not give is
// completed as the booking mask completes a gross entry, the direction comes
// from the file, the sign or the counter account, and a row that cannot be
// made whole refuses the file. Afterwards every month balances.

#include <gtest/gtest.h>

#include "FremdUmgebung.h"
#include "core/Waehrung.h"
#include "import/Fremdbuchung.h"
#include "platform/files/Textfelder.h"

using namespace fremdtest;
using vb::Variant;

namespace {

// Amounts are compared as Currency on both sides, so a difference of one cent fails and no
// floating-point tolerance is involved.
vb::Currency c(double d) { return vb::Currency::ausDouble(d); }

// A refusal message is this sentence followed by the reason, and the tests compare the whole text.
// The two carriage returns therefore count as well.
const QString nichts = QStringLiteral("Der Import wurde abgebrochen, es wurden keine Daten importiert.\r\r");

// What a stored row must read back as.
struct Erwartet {
    // Key of the row in Journal and label in the failure trace. zeilePruefen reads only the first
    // match, so a number must not occur twice within one case.
    const char* beleg;
    // Expected EA: true for an expense, false for an income.
    bool ausgabe;
    // Amounts are expected without a sign, because a minus in the file moves into the direction:
    // -500,00 is stored as 500 with EA true. In each expected row netto plus ust gives brutto.
    double brutto, netto, ust;
    const char* ustKonto;  // "" for none
};

// Adds VAT keys, rates and two further accounts to the shared client, and the checks of a single
// journal row and of the balance. The accounts are chosen so that revenue, costs with and without
// VAT, and accounts that give no direction all occur.
class Fremdbuchungen : public FremdimportTest {
protected:
    // The base class has to run first: it sets up the database and inserts the accounts that the
    // UPDATE statements below change.
    void SetUp() override {
        FremdimportTest::SetUp();
        // Amounts round to the main currency's two decimals, as in an opened client.
        AktiverMandant().HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
        // Revenue and costs carry the VAT key of their VAT account; postage has none.
        sql("UPDATE Konten SET AutomatikUST = '1776' WHERE KontoNr = '4400'");
        // Costs take input VAT (1576) and revenue takes output VAT (1776), so a mixed-up key shows
        // in the UStKonto of the stored row.
        sql("UPDATE Konten SET AutomatikUST = '1576' WHERE KontoNr = '4900'");
        // Both VAT accounts carry 19 percent, on which the expected splits rest: 119,00 gross
        // becomes 100,00 net and 19,00 VAT.
        sql("UPDATE Konten SET USTProzent = 19 WHERE KontoNr IN ('1576', '1776')");
        sql("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('4910', 'Porto', 'A')");
        // An account of kind S is neither revenue nor cost. Booking against it with an unsigned
        // amount leaves the direction open, which the case "sonstiges Konto" needs.
        sql("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('0200', 'Technische Anlagen', 'S')");
    }

    // Every month of 2024: journal debit equal to credit, by SQL over all
    // accounts, and the same in the posted month totals.
    void monateAusgeglichen() {
        // For an expense the net and the VAT stand in debit and the gross in credit; for an income
        // it is the other way round. E1 with 119,00 gross gives S = 119 + 0 and H = 100 + 19. A
        // row whose parts do not add up to its gross makes its month unequal.
        dao::Recordset j = db().OpenRecordset(
            "SELECT Month(Belegdatum) AS M, SUM(IIF(EA, Netto, Brutto)) + SUM(IIF(EA, UStBetrag, 0)) AS S, "
            "SUM(IIF(EA, Brutto, Netto)) + SUM(IIF(EA, 0, UStBetrag)) AS H FROM Journal GROUP BY Month(Belegdatum)",
            dao::dbOpenSnapshot);
        for (; !j.Eof(); j.MoveNext()) {
            SCOPED_TRACE(testing::Message() << "Monat " << vb::CInt(j.Wert(0)));
            // SUM gives Null when a month has no amount at all, so this is ruled out before the
            // conversion to Currency.
            ASSERT_FALSE(j.Wert(1).istNull());
            ASSERT_FALSE(j.Wert(2).istNull());
            EXPECT_EQ(vb::CCur(j.Wert(1)), vb::CCur(j.Wert(2)));
        }
        // All twelve months are checked, not only those with bookings, so an amount posted to a
        // wrong month's column on one side is noticed too.
        for (int16_t mo = 1; mo <= 12; ++mo) {
            dao::Recordset k = db().OpenRecordset(QStringLiteral("SELECT SUM(%1) AS S, SUM(%2) AS H FROM Kontenwerte WHERE "
                                                                 "Buchungsjahr = 2024")
                                                      .arg(SollSpalte(mo), HabenSpalte(mo)),
                                                  dao::dbOpenSnapshot);
            // SUM over no rows is Null and counts as zero here, so a month without any posted
            // values balances.
            const auto summe = [&](int i) { return k.Wert(i).istNull() ? vb::Currency() : vb::CCur(k.Wert(i)); };
            EXPECT_EQ(summe(0), summe(1)) << "Kontenwerte Monat " << mo;
        }
        // Equal sums do not show whether an amount sits on the right account. This compares the
        // posted values with the reference and runs the value check for each account.
        summenStimmen();
    }

    // Reads the row back by its voucher number and compares the completed fields. A failed ASSERT
    // leaves only this helper, not the calling test, so the caller goes on with its next row.
    void zeilePruefen(const Erwartet& e) {
        SCOPED_TRACE(e.beleg);
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT * FROM Journal WHERE Belegnummer = '%1'").arg(QString::fromUtf8(e.beleg)), dao::dbOpenSnapshot);
        ASSERT_FALSE(rs.Eof());
        ASSERT_FALSE(rs.Wert("EA").istNull());
        EXPECT_EQ(vb::CBool(rs.Wert("EA")), e.ausgabe);
        EXPECT_EQ(vb::CCur(rs.Wert("Brutto")), c(e.brutto));
        EXPECT_EQ(vb::CCur(rs.Wert("Netto")), c(e.netto));
        EXPECT_EQ(vb::CCur(rs.Wert("UStBetrag")), c(e.ust));
        // Checked on the stored values themselves: the VAT has to be the exact remainder, so
        // rounding net and VAT separately must not lose a cent.
        EXPECT_EQ(vb::CCur(rs.Wert("Netto")) + vb::CCur(rs.Wert("UStBetrag")), vb::CCur(rs.Wert("Brutto")));
        // text() turns both Null and Empty into an empty string, so "" in the expectation accepts
        // a row without a VAT account in either form.
        EXPECT_EQ(text(rs.Wert("UStKonto")), QString::fromUtf8(e.ustKonto));
        // Here it only matters that the kind is filled in; which letter belongs to which input is
        // checked at the end of WasDieDateiGibtBleibt.
        EXPECT_FALSE(text(rs.Wert("Rechenart")).isEmpty());
    }
};

}  // namespace

// A cash-book file with the gross amount only, as the user's export gives it.
TEST_F(Fremdbuchungen, KassenbuchdateiMitBruttobetrag) {
    // Each entry reads target field = source column. EA, Netto, UStBetrag and UStKonto are left
    // unassigned on purpose, so the import has to derive all four from the gross amount and the
    // counter account.
    const QStringList zuweisungen = {"Belegdatum = Datum", "Belegnummer = Beleg", "Buchungstext = Text",
                                     "Ausgangskonto = Konto", "Gegenkonto = Gegenkonto", "Brutto = Betrag"};
    const QString kopf = QStringLiteral("Datum;Beleg;Text;Konto;Gegenkonto;Betrag");
    struct Fall {
        const char* was;
        QStringList zeilen;
        std::vector<Erwartet> erwartet;  // empty: refused with grund
        QString grund;
    };
    // The net is the gross divided by 1.19 and rounded, the VAT is the rest: 10,00 gives 8,40 and
    // 1,60, and 47,11 gives 39,59 and 7,52. A minus outranks the kind of account: G1 with -11,90
    // on revenue account 4400 becomes an expense of 11,90, still with VAT account 1776. For U1
    // against the bank, the minus is the only hint of a direction.
    const Fall faelle[] = {
        {"Erlös mit 19 %", {"05.02.2024;E1;Verkauf;1000;4400;119,00", "06.02.2024;E2;Verkauf;1000;4400;10,00"},
         {{"E1", false, 119, 100, 19, "1776"}, {"E2", false, 10, 8.40, 1.60, "1776"}}, {}},
        {"Aufwand mit Vorsteuer", {"06.02.2024;A1;Büromaterial;1200;4900;47,11"}, {{"A1", true, 47.11, 39.59, 7.52, "1576"}}, {}},
        {"Gegenkonto ohne USt-Schlüssel", {"07.02.2024;P1;Porto;1000;4910;8,50"}, {{"P1", true, 8.50, 8.50, 0, ""}}, {}},
        {"Minus: Ausgabe", {"08.02.2024;U1;Einzahlung Bank;1000;1200;-500,00", "08.02.2024;G1;Gutschrift;1000;4400;-11,90"},
         {{"U1", true, 500, 500, 0, ""}, {"G1", true, 11.90, 10, 1.90, "1776"}}, {}},
        {"Richtung offen",
         {"05.02.2024;E1;Verkauf;1000;4400;119,00", "09.02.2024;U2;Umbuchung;1000;1200;500,00"},
         {},
         QStringLiteral("Zeile 3: Die Buchungsrichtung (Einnahme oder Ausgabe) lässt sich nicht bestimmen: Das Gegenkonto "
                        "1200 ist weder Erlös- noch Aufwandskonto, und der Betrag hat kein Vorzeichen. Bitte weisen Sie dem "
                        "Feld EA eine Spalte mit der Richtung zu.")},
        {"sonstiges Konto", {"09.02.2024;S1;Anlage;1200;0200;300,00"}, {},
         QStringLiteral("Zeile 2: Die Buchungsrichtung (Einnahme oder Ausgabe) lässt sich nicht bestimmen: Das Gegenkonto "
                        "0200 ist weder Erlös- noch Aufwandskonto, und der Betrag hat kein Vorzeichen. Bitte weisen Sie dem "
                        "Feld EA eine Spalte mit der Richtung zu.")},
        {"unbekanntes Gegenkonto", {"05.02.2024;E1;Verkauf;1000;4400;119,00", "09.02.2024;X1;Fehler;1000;9999;5,00"}, {},
         QStringLiteral("Zeile 3: Das Gegenkonto 9999 ist im Kontenplan nicht vorhanden.")},
        {"ohne Gegenkonto", {"09.02.2024;X2;Fehler;1000;;5,00"}, {}, QStringLiteral("Zeile 2: Das Gegenkonto fehlt.")},
        {"ohne Betrag", {"09.02.2024;X3;Fehler;1000;4400;"}, {},
         QStringLiteral("Zeile 2: Der Betrag fehlt (weder Brutto noch Netto angegeben).")},
        {"Betrag 0", {"09.02.2024;X4;Fehler;1000;4400;0"}, {}, QStringLiteral("Zeile 2: Der Bruttobetrag ist 0.")},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // The journal starts empty in each case. Voucher E1 comes up in several of them, and the
        // count of 0 after a refusal is only meaningful without rows from the case before.
        sql("DELETE FROM Journal");
        const QString pfad = datei(QStringLiteral("kasse%1.txt").arg(n++), zeilen(QStringList{kopf} + f.zeilen));
        const Fremdimportergebnis e = ImportDurchführen(textAuftrag(pfad, "Journal", zuweisungen));
        if (f.erwartet.empty()) {
            EXPECT_FALSE(e.festgeschrieben);
            EXPECT_EQ(e.meldung, nichts + f.grund);
            EXPECT_EQ(anzahl("Journal"), 0);
            continue;
        }
        // Stops the whole test, since nothing after it makes sense without the rows; the import's
        // own message goes into the failure output.
        ASSERT_TRUE(e.festgeschrieben) << e.meldung.toStdString();
        EXPECT_EQ(e.importiert, long(f.erwartet.size()));
        for (const Erwartet& r : f.erwartet) zeilePruefen(r);
        monateAusgeglichen();
    }
}

// What the file gives stays: its direction (in the mask's words too), its
// net amount, VAT account and calculation kind; what contradicts itself or
// has VAT without an account refuses the file.
TEST_F(Fremdbuchungen, WasDieDateiGibtBleibt) {
    // Here every amount, the VAT account and the direction have a column, so an empty field means
    // "not given" and a filled one must be kept.
    const QStringList zuweisungen = {"Belegdatum = Datum", "Belegnummer = Beleg", "Ausgangskonto = Konto",
                                     "Gegenkonto = Gegen", "Brutto = Brutto",    "Netto = Netto",
                                     "UStBetrag = Steuer", "UStKonto = USt",     "EA = EA"};
    // The case lines follow this order. In "47,11;39,59;;;" the last three fields, Steuer, USt and
    // EA, are empty.
    const QString kopf = QStringLiteral("Datum;Beleg;Konto;Gegen;Brutto;Netto;Steuer;USt;EA");
    struct Fall {
        const char* was;
        const char* zeile;
        Erwartet erwartet;
        // For a refused case the expected row stays default-initialised with a null beleg; the
        // loop leaves before zeilePruefen could use it.
        QString grund;  // set: refused
    };
    // A missing amount follows from the others: N1 gets 47,11 - 39,59 = 7,52 VAT, and N2 gets
    // 100,00 + 19 percent = 119,00 gross. V1 keeps its 0,70 VAT on 10,00 although account 1576 has
    // 19 percent. K1 gives gross equal to net, so the VAT is 0 and the key of 4400 is not applied.
    // R3 says "Wahr" and becomes an expense although 4400 is a revenue account. F1 fails because
    // 100,00 + 20,00 is 120,00.
    const Fall faelle[] = {
        {"Netto gegeben", "06.03.2024;N1;1200;4900;47,11;39,59;;;", {"N1", true, 47.11, 39.59, 7.52, "1576"}, {}},
        {"nur Netto", "06.03.2024;N2;1000;4400;;100,00;;;", {"N2", false, 119, 100, 19, "1776"}, {}},
        {"Richtung als Wort", "06.03.2024;R1;1000;1200;500,00;;;;Ausgabe", {"R1", true, 500, 500, 0, ""}, {}},
        {"Richtung als Buchstabe", "06.03.2024;R2;1000;1200;500,00;;;;E", {"R2", false, 500, 500, 0, ""}, {}},
        {"Richtung als Wahrheitswert", "06.03.2024;R3;1000;4400;119,00;;;;Wahr", {"R3", true, 119, 100, 19, "1776"}, {}},
        {"eigenes USt-Konto", "06.03.2024;V1;1000;4910;10,70;10,00;0,70;1576;", {"V1", true, 10.70, 10, 0.70, "1576"}, {}},
        {"ohne USt trotz Schlüssel", "06.03.2024;K1;1000;4400;50,00;50,00;;;", {"K1", false, 50, 50, 0, ""}, {}},
        {"Summe stimmt nicht", "06.03.2024;F1;1000;4400;119,00;100,00;20,00;;", {},
         QStringLiteral("Zeile 2: Der Bruttobetrag 119,00 ist nicht Netto 100,00 + USt 20,00.")},
        {"USt ohne USt-Konto", "06.03.2024;F2;1000;4910;119,00;100,00;;;", {},
         QStringLiteral("Zeile 2: Für den USt-Betrag 19,00 gibt es kein USt-Konto: Das Gegenkonto 4910 hat keinen "
                        "USt-Schlüssel, und die Datei nennt keins.")},
        {"unbekanntes USt-Konto", "06.03.2024;F3;1000;4400;119,00;;;1999;", {},
         QStringLiteral("Zeile 2: Das USt-Konto 1999 ist im Kontenplan nicht vorhanden.")},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        sql("DELETE FROM Journal");
        const QString pfad = datei(QStringLiteral("voll%1.txt").arg(n++), zeilen({kopf, QString::fromUtf8(f.zeile)}));
        const Fremdimportergebnis e = ImportDurchführen(textAuftrag(pfad, "Journal", zuweisungen));
        if (!f.grund.isEmpty()) {
            EXPECT_FALSE(e.festgeschrieben);
            EXPECT_EQ(e.meldung, nichts + f.grund);
            EXPECT_EQ(anzahl("Journal"), 0);
            continue;
        }
        ASSERT_TRUE(e.festgeschrieben) << e.meldung.toStdString();
        zeilePruefen(f.erwartet);
        monateAusgeglichen();
    }
    // The calculation kind says what the file gave, as the mask stores what was typed.
    sql("DELETE FROM Journal");
    // Four rows that differ only in which amounts are filled: gross alone, net alone, gross with
    // net, and net with VAT. All of them mean 119,00 gross, so only the stored kind can tell them
    // apart.
    const QString pfad = datei(QStringLiteral("art.txt"), zeilen({kopf, "06.03.2024;B1;1000;4400;119,00;;;;",
                                                                 "06.03.2024;B2;1000;4400;;100,00;;;",
                                                                 "06.03.2024;B3;1000;4400;119,00;100,00;;;",
                                                                 "06.03.2024;B4;1000;4400;;100,00;19,00;;"}));
    ASSERT_TRUE(ImportDurchführen(textAuftrag(pfad, "Journal", zuweisungen)).festgeschrieben);
    for (const auto& [beleg, art] : {std::pair{"B1", "B"}, std::pair{"B2", "N"}, std::pair{"B3", "U"}, std::pair{"B4", "S"}})
        EXPECT_EQ(text(wert(QStringLiteral("SELECT Rechenart FROM Journal WHERE Belegnummer = '%1'").arg(QLatin1String(beleg)))),
                  QString::fromLatin1(art))
            << beleg;
    // The currency amount is the figure that was given, here the net 100, and not the gross of 119
    // worked out from it.
    EXPECT_EQ(vb::CCur(wert("SELECT Währungsbetrag FROM Journal WHERE Belegnummer = 'B2'")), c(100));
    // The file has no column for the rate, so the 19 must come from the VAT settings of the
    // accounts.
    EXPECT_EQ(vb::CCur(wert("SELECT UStProzent FROM Journal WHERE Belegnummer = 'B1'")), c(19));
}

// Tab-separated text and UTF-16 with a byte-order mark read like the others,
// into the journal and into the customers.
TEST_F(Fremdbuchungen, TabulatorUndUtf16) {
    // Writes the byte-order mark and then two bytes for each UTF-16 unit, low byte first for LE.
    // The letter ü (U+00FC) becomes FC 00 in LE and 00 FC in BE.
    auto utf16 = [](const QString& t, bool le) {
        QByteArray b = le ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (const QChar ch : t) {
            const char lo = char(ch.unicode() & 0xff), hi = char(ch.unicode() >> 8);
            b += le ? lo : hi;
            b += le ? hi : lo;
        }
        return b;
    };
    const QString journal = QStringLiteral("Datum\tBeleg\tText\tKonto\tGegenkonto\tBetrag\r\n"
                                           "05.04.2024\tT1\tVerkauf Müller\t1000\t4400\t119,00\r\n"
                                           "06.04.2024\tT2\tPorto für Ärzte\t1000\t4910\t8,50\r\n");
    const QString kunden = QStringLiteral("Nr\tName\tOrt\r\n1\tMüller & Söhne\tKöln\r\n2\tStraßburg GmbH\tÜlzen\r\n");
    // replace() changes the string in place, so it works on a copy and the tab version stays
    // usable for the other cases.
    const QString journalSemikolon = QString(journal).replace(u'\t', u';');
    struct Fall {
        const char* was;
        QByteArray journal, kunden;
        QString trenner;
    } faelle[] = {
        {"Tabulator, UTF-8", journal.toUtf8(), kunden.toUtf8(), QStringLiteral("\t")},
        {"Tabulator, UTF-16 LE", utf16(journal, true), utf16(kunden, true), QStringLiteral("\t")},
        {"Semikolon, UTF-16 BE", utf16(journalSemikolon, false), utf16(QString(kunden).replace(u'\t', u';'), false),
         QStringLiteral(";")},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        sql("DELETE FROM Journal");
        sql("DELETE FROM Kunden");
        // textAuftrag reads the column names with ";" as separator, which does not fit the tab
        // files. The separator is therefore set afterwards and the names are read again; the
        // assignments follow once the names are known to be right.
        Fremdimportauftrag j = textAuftrag(datei(QStringLiteral("j%1.txt").arg(n), f.journal), "Journal", {});
        j.text.trenner = f.trenner;
        j.quellfelder = TextquelleFelder(j.pfad, j.text, true);
        // The first name must be exactly "Datum", so a byte-order mark left at the start of the
        // text would be noticed here.
        ASSERT_EQ(j.quellfelder, QStringList({"Datum", "Beleg", "Text", "Konto", "Gegenkonto", "Betrag"}));
        j.zuweisungen = {"Belegdatum = Datum", "Belegnummer = Beleg", "Buchungstext = Text", "Ausgangskonto = Konto",
                         "Gegenkonto = Gegenkonto", "Brutto = Betrag"};
        const Fremdimportergebnis ej = ImportDurchführen(j);
        ASSERT_TRUE(ej.festgeschrieben) << ej.meldung.toStdString();
        EXPECT_EQ(ej.importiert, 2);
        zeilePruefen({"T1", false, 119, 100, 19, "1776"});
        zeilePruefen({"T2", true, 8.50, 8.50, 0, ""});
        EXPECT_EQ(text(wert("SELECT Buchungstext FROM Journal WHERE Belegnummer = 'T2'")), QStringLiteral("Porto für Ärzte"));
        monateAusgeglichen();

        // The counter moves on only here, so the journal and the customer file of one case share a
        // number.
        Fremdimportauftrag k = textAuftrag(datei(QStringLiteral("k%1.txt").arg(n++), f.kunden), "Kunden", {});
        k.text.trenner = f.trenner;
        k.quellfelder = TextquelleFelder(k.pfad, k.text, true);
        k.zuweisungen = {"Nr = Nr", "Suchname = Name", "Adresse2 = Ort"};
        const Fremdimportergebnis ek = ImportDurchführen(k);
        ASSERT_TRUE(ek.festgeschrieben) << ek.meldung.toStdString();
        EXPECT_EQ(ek.importiert, 2);
        EXPECT_EQ(text(wert("SELECT Suchname FROM Kunden WHERE Nr = 1")), QStringLiteral("Müller & Söhne"));
        EXPECT_EQ(text(wert("SELECT Adresse2 FROM Kunden WHERE Nr = 2")), QStringLiteral("Ülzen"));
    }
    // Broken UTF-16 (an odd byte count) is no text.
    Textquelle q;
    // Without its last byte the text ends in half a UTF-16 unit. It has to be rejected with a
    // message, not read up to that point.
    EXPECT_FALSE(q.AusBytes(utf16(journal, true).chopped(1), Textoptionen{}));
    EXPECT_FALSE(q.Meldung().isEmpty());
}

// The separator box: the tab by its name, blanks around a character dropped.
TEST(Fremdtrenner, AuswahlText) {
    // A tab is white space itself, so trimming must not turn a lone "\t" into nothing, while three
    // blanks do give an empty separator. The name "Tabulator" counts in either case of its first
    // letter.
    const std::pair<const char*, const char*> faelle[] = {
        {"Tabulator", "\t"}, {"tabulator", "\t"}, {" ; ", ";"}, {"\t", "\t"}, {"   ", ""}, {"|", "|"}};
    for (const auto& [auswahl, trenner] : faelle)
        EXPECT_EQ(TrennerAusAuswahl(QString::fromUtf8(auswahl)), QString::fromUtf8(trenner)) << auswahl;
}
