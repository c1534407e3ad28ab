// Typing a booking into the journal grid: amounts by calculation mode, the
// VAT code, counter and VAT accounts, receipt and payment, templates, and
// input the cells refuse. Driven through the grid's cell editors.

#include <QLabel>
#include <QLineEdit>

#include "JournalUmgebung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"

namespace {

// Turns a cell value into the text the expectations compare. Null, an empty cell and an empty text
// all read as "". Text is returned as it is, so an account number such as "1776" never passes
// through a number conversion. Everything that is neither text nor Boolean goes through Currency,
// which drops trailing zeros: a net of 8.40 reads "8,4". Dates would take that path too, so they
// are read with CDate instead.
QString wertText(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return QString();
    if (v.istText()) return v.textWert();
    if (v.typ() == vb::VarType::Boolean) return v.boolWert() ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    return vb::CStr(vb::CCur(v));
}

}  // namespace

// Fixture with two stored bookings on account 1000, one on each side, plus the VAT accounts, VAT
// codes and templates the cases draw on. A case enters entry mode with aendern, prepares cells
// with setzen, types with tippen and reads the result with feld. It then drops the row, so the
// next case begins from the stored booking again.
class EingabeTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        m.Zahlenformate[0] = QStringLiteral("###,###,##0.00");
        m.Hauptwährung = QStringLiteral("EUR");
        konto(QStringLiteral("1576"), "V", "Vorsteuer");
        konto(QStringLiteral("1777"), "M", "Umsatzsteuer frei");
        konto(QStringLiteral("4410"), "E", "Erlöse ohne Automatik");
        db().SqliteAusfuehren("UPDATE Konten SET USTProzent = 19 WHERE KontoNr IN ('1576', '1776')");
        db().SqliteAusfuehren("UPDATE Konten SET USTProzent = 0 WHERE KontoNr = '1777'");
        // 4400 brings its VAT account 1776 along by itself, while 4410 has none. The counter
        // account tests need one of each.
        db().SqliteAusfuehren("UPDATE Konten SET AutomatikUST = '1776' WHERE KontoNr = '4400'");
        KontenwerteErgaenzen(2024);
        // Code and list position differ on purpose: entry 2 holds code 3, so a lookup that took
        // the code as an index would land on the blank entry 3. Entry 1 gives 1576 a rate of 7
        // although the account itself carries 19, which shows whether a rate came from the code or
        // from the account.
        m.UStKuerzelListe.assign(10, UStKuerzelEintrag{});
        m.UStKuerzelListe[1].Nr = 1;
        m.UStKuerzelListe[1].UStKonto = QStringLiteral("1576");
        m.UStKuerzelListe[1].UStProzent = C("7");
        m.UStKuerzelListe[2].Nr = 3;
        m.UStKuerzelListe[2].UStKonto = QStringLiteral("1776");
        m.UStKuerzelListe[2].UStProzent = C("19");
        vorlage(1, "Miete", "4900", "1576", "119", true, "B");
        vorlage(2, "Ohne Konto", nullptr, nullptr, nullptr, false, nullptr);
        vorlage(3, "Steuerfrei", "4400", "1777", "50", false, "B");
        // The cases address these bookings as LfdNr 1 and 2, so the order of insertion matters.
        // Account 1000 is the Ausgangskonto of the first and the Gegenkonto of the second.
        Buchung b = buchung("1000", "4400", false, "10", D(2024, 3, 1));
        ASSERT_TRUE(neu(b));
        ASSERT_TRUE(neu(buchung("1200", "1000", false, "20", D(2024, 3, 2))));
        // With "B" as the starting mode a typed amount counts as gross wherever a test sets no
        // Rechenart of its own.
        db().SqliteAusfuehren("UPDATE Journal SET Währung = 'EUR', Rechenart = 'B'");
        Optionen().KontenSaldoAnzeige = true;
    }
    // Stores a template; a nullptr account or mode becomes Null, a nullptr amount 0. The rate is
    // written as 99 for every template, a value no case expects: the rate has to come from the VAT
    // account, so template 1 yields the 19 of account 1576.
    void vorlage(int nr, const char* text, const char* gegen, const char* ust, const char* brutto, bool ea, const char* art) {
        db().SqliteAusfuehren("INSERT INTO Buchungsvorlagen(Nr, Buchungstext, Gegenkonto, UStKonto, Brutto, Netto, UStBetrag, EA, "
                              "Rechenart, UStProzent) VALUES(?, ?, ?, ?, ?, 0, 0, ?, ?, 99)",
                              {vb::Variant(int32_t(nr)), vb::Variant(U(text)), K(gegen), K(ust), brutto ? V(brutto) : vb::Variant(C("0")),
                               vb::Variant(ea), art ? K(art) : vb::Variant::Null()});
    }
    // The window in entry mode on the booking lfdNr, in the given form.
    void aendern(int32_t lfdNr, int form = 0, int nr = 1) {
        if (!fenster) oeffnen();
        // Form and template number have to be set before TabellenaufbauEinrichten, which builds
        // the grid's columns from them. Form 0 offers "Einnahme" and "Ausgabe", form 1 "Umsatz"
        // and "USt".
        fenster->TabellenFormAnzeige->setValue(form);
        fenster->VorlagenAnzeige->setValue(nr);
        fenster->TabellenaufbauEinrichten();
        dao::Recordset rs = fenster->Data1->Recordset();
        rs.FindFirst(QStringLiteral("LfdNr = ") + QString::number(lfdNr));
        ASSERT_FALSE(rs.NoMatch());
        fenster->TDBGrid1->setBookmark(rs.Bookmark());
        // The booking's old values are noted while the recordset still stands on the found row and
        // before entry mode begins.
        BuchungswerteMerken(1, fenster->Zustand().BuchungswerteAltNeu, rs);
        fenster->Zustand().SaldenAnzeigen = true;
        fenster->ModusSetzen(false, false);
        QApplication::processEvents();
    }
    // Reads a cell by its field name, such as "Brutto". tippen takes the column's caption instead,
    // such as "Einnahme", and several captions can act on the same field.
    QString feld(const char* name) { return wertText(fenster->TDBGrid1->Columns(QString::fromUtf8(name)).Value()); }
    // Puts a value into the cell directly, without going through an editor. It serves to prepare a
    // row before the typed input that is under test.
    void setzen(const char* name, const vb::Variant& w) { fenster->TDBGrid1->Columns(QString::fromUtf8(name)).setValue(w); }
};

TEST_F(EingabeTest, BetraegeNachRechenartUndSatz) {
    // The mode decides which amounts are given and which are worked out. "B" splits the typed
    // gross: 10 at 19 percent is 10 / 1.19 = 8.40 net and 1.60 VAT. "N" keeps the net and replaces
    // the typed amount: 100 at 7 percent gives 107, although 1 was typed. "U" keeps the VAT: 100 -
    // 5 = 95 net. "S" adds net and VAT, 40 + 3 = 43 in place of the typed 50, but with a net of 0
    // the typed 50 stays.
    const struct {
        const char* rechenart;
        const char* satz;      // nullptr: empty
        const char* netto;     // set before, nullptr: unchanged
        const char* ust;       // set before
        const char* eingabe;   // typed into "Einnahme"
        // Net and VAT are rounded to this many decimals and must still add up to the gross: with 0
        // decimals, 10 at 19 percent becomes 8 and 2, and a net of 33.33 at 7 percent becomes 33 +
        // 2 = 35.
        int nachkomma;
        const char* brutto;
        const char* nettoNeu;
        const char* ustNeu;
        // The currency amount follows the gross in modes "B" and "U" and the net in "N" and "S",
        // so the last case expects 40 and not 43.
        const char* waehrung;
    } faelle[] = {
        {"B", "19", nullptr, nullptr, "119", 2, "119", "100", "19", "119"},
        {"B", "19", nullptr, nullptr, "10", 2, "10", "8,4", "1,6", "10"},
        {"B", "19", nullptr, nullptr, "10", 0, "10", "8", "2", "10"},
        {"B", "0", nullptr, nullptr, "50", 2, "50", "50", "0", "50"},
        {"B", nullptr, nullptr, nullptr, "50", 2, "50", "50", "0", "50"},
        {"N", "7", "100", nullptr, "1", 2, "107", "100", "7", "100"},
        {"N", "0", "80", nullptr, "1", 2, "80", "80", "0", "80"},
        {"N", "7", "33.33", nullptr, "1", 0, "35", "33", "2", "33"},
        {"U", "19", nullptr, "5", "100", 2, "100", "95", "5", "100"},
        {"S", "19", "0", "5", "50", 2, "50", "0", "5", "0"},
        {"S", "19", "40", "3", "50", 2, "43", "40", "3", "40"},
    };
    oeffnen();
    for (const auto& f : faelle) {
        // The number of decimals is taken from the format text, so it is switched before the row
        // is prepared. The second and third cases differ in nothing else.
        m.Zahlenformate[0] = f.nachkomma ? QStringLiteral("###,###,##0.00") : QStringLiteral("###,###,##0");
        aendern(1);
        // Mode, rate, net and VAT have to be in place before the amount is typed, because leaving
        // the amount cell starts the calculation that reads them.
        setzen("Rechenart", K(f.rechenart));
        setzen("UStProzent", f.satz ? V(f.satz) : vb::Variant(QString()));
        if (f.netto) setzen("Netto", V(f.netto));
        if (f.ust) setzen("UStBetrag", V(f.ust));
        tippen(QStringLiteral("Einnahme"), QString::fromLatin1(f.eingabe));
        const QString fall = QString::fromLatin1(f.rechenart) + u' ' + QString::fromLatin1(f.eingabe);
        EXPECT_EQ(feld("Brutto"), QString::fromLatin1(f.brutto)) << fall.toStdString();
        EXPECT_EQ(feld("Netto"), QString::fromLatin1(f.nettoNeu)) << fall.toStdString();
        EXPECT_EQ(feld("UStBetrag"), QString::fromLatin1(f.ustNeu)) << fall.toStdString();
        EXPECT_EQ(feld("Währungsbetrag"), QString::fromLatin1(f.waehrung)) << fall.toStdString();
        EXPECT_TRUE(fenster->Zustand().ZeileGeaendert);
        // Cancelling the row before leaving entry mode keeps the typed values out of the journal,
        // so each case starts from the stored gross of 10.
        fenster->TDBGrid1->CancelUpdate();
        fenster->ModusSetzen(true, false);
    }
    // "U" with a gross amount of 0 keeps the row's net amount.
    aendern(1);
    setzen("Rechenart", K("U"));
    setzen("Brutto", V("0"));
    setzen("Netto", V("12"));
    // Nothing is typed here, so the calculation is called directly. Plain gross minus VAT would
    // overwrite the 12.
    fenster->ZeilenbetraegeBerechnen();
    EXPECT_EQ(feld("Netto"), QStringLiteral("12"));
}

TEST_F(EingabeTest, UStKuerzel) {
    const struct {
        const char* eingabe;
        const char* zelle;
        const char* konto;
        const char* satz;
    } faelle[] = {
        {"3", "3", "1776", "19"},   // code 3 found in entry 2
        {"1", "1", "1576", "7"},
        {"9", "", "", ""},          // no such code
        {"ab", "", "", ""},         // letters
        {"70000", "", "", ""},      // beyond Integer
    };
    oeffnen();
    for (const auto& f : faelle) {
        aendern(1, 1);
        // The amount comes first so that the code has something to split: 119 at 19 percent must
        // give 19 VAT as soon as code 3 is entered.
        tippen(QStringLiteral("Umsatz"), QStringLiteral("119"));
        // An account is preset so that a refused code has something to clear. Without it, the
        // empty account expected for "9", "ab" and "70000" would prove nothing.
        setzen("UStKonto", K("1576"));
        tippen(QStringLiteral("USt"), QString::fromLatin1(f.eingabe));
        EXPECT_EQ(feld("UStKuerzel"), QString::fromLatin1(f.zelle)) << f.eingabe;
        EXPECT_EQ(feld("UStKonto"), QString::fromLatin1(f.konto)) << f.eingabe;
        EXPECT_EQ(feld("UStProzent"), QString::fromLatin1(f.satz)) << f.eingabe;
        if (QString::fromLatin1(f.satz) == QStringLiteral("19")) EXPECT_EQ(feld("UStBetrag"), QStringLiteral("19"));
        // An unknown code is dropped silently, unlike a template number that is too large, which
        // has to bring up a message.
        EXPECT_TRUE(anzeige.meldungen.empty()) << f.eingabe;
        fenster->TDBGrid1->CancelUpdate();
        fenster->ModusSetzen(true, false);
    }
}

TEST_F(EingabeTest, GegenkontoUndUStKonto) {
    oeffnen();
    // From F's side: the counter account goes to Gegenkonto, with its automatic VAT account.
    aendern(1);
    tippen(QStringLiteral("Einnahme"), QStringLiteral("119"));
    // Typing "44" is completed to 4400, the first account with that beginning, although 4410
    // matches too. The automatic VAT account 1776 then splits the 119 already typed into 100 and
    // 19.
    tippen(QStringLiteral("GegKto"), QStringLiteral("44"));
    EXPECT_EQ(feld("Gegenkonto"), QStringLiteral("4400"));
    EXPECT_EQ(feld("Ausgangskonto"), QStringLiteral("1000"));
    EXPECT_EQ(feld("UStKonto"), QStringLiteral("1776"));
    EXPECT_EQ(feld("UStProzent"), QStringLiteral("19"));
    EXPECT_EQ(feld("UStBetrag"), QStringLiteral("19"));
    EXPECT_EQ(fenster->InfoBuchung->text(), QStringLiteral("Normalbuchung\n1000 an 4400/1776"));
    // An account without AutomatikUSt and no VAT code: no VAT account, no VAT.
    tippen(QStringLiteral("GegKto"), QStringLiteral("4410"));
    EXPECT_EQ(feld("UStKonto"), QString());
    EXPECT_EQ(feld("UStBetrag"), QStringLiteral("0"));
    // A VAT account typed without the list standing on it still gets its rate.
    fenster->TDBGrid1->Columns(spalteNr(QStringLiteral("UStKto"))).setAutoCompletion(false);
    // The gross of 119 is still in the row, so setting the account by hand brings back the same 19
    // VAT that 4410 had removed.
    tippen(QStringLiteral("UStKto"), QStringLiteral("1776"));
    EXPECT_EQ(feld("UStProzent"), QStringLiteral("19"));
    EXPECT_EQ(feld("UStBetrag"), QStringLiteral("19"));
    fenster->TDBGrid1->CancelUpdate();
    fenster->ModusSetzen(true, false);
    // Booked from the other account: it goes to Ausgangskonto.
    aendern(2);
    // In booking 2 account 1000 is the Gegenkonto, so the typed account replaces 1200 on the other
    // side and 1000 stays where it is.
    tippen(QStringLiteral("GegKto"), QStringLiteral("4900"));
    EXPECT_EQ(feld("Ausgangskonto"), QStringLiteral("4900"));
    EXPECT_EQ(feld("Gegenkonto"), QStringLiteral("1000"));
    fenster->TDBGrid1->CancelUpdate();
    fenster->ModusSetzen(true, false);
}

TEST_F(EingabeTest, EinnahmeUndAusgabeSetzenDieSeite) {
    oeffnen();
    const struct {
        int32_t lfdNr;
        const char* spalte;
        const char* eingabe;
        // EA is seen from the row's Ausgangskonto, not from the account on display. An expense on
        // 1000 sets it in booking 1, where 1000 is the Ausgangskonto, and clears it in booking 2,
        // where 1000 is the Gegenkonto. The gross stays positive either way.
        const char* ea;
        const char* brutto;
    } faelle[] = {
        {1, "Ausgabe", "50", "Wahr", "50"},
        {1, "Einnahme", "50", "Falsch", "50"},
        {1, "Einnahme", "", "Falsch", "0"},  // emptied: as a receipt, gross 0
        {2, "Einnahme", "50", "Wahr", "50"},  // F is the row's Gegenkonto
        {2, "Ausgabe", "50", "Falsch", "50"},
    };
    for (const auto& f : faelle) {
        aendern(f.lfdNr);
        tippen(QString::fromLatin1(f.spalte), QString::fromLatin1(f.eingabe));
        const QString fall = QString::number(f.lfdNr) + u' ' + QString::fromLatin1(f.spalte);
        EXPECT_EQ(feld("EA"), QString::fromLatin1(f.ea)) << fall.toStdString();
        EXPECT_EQ(feld("Brutto"), QString::fromLatin1(f.brutto)) << fall.toStdString();
        // A row shows its amount in one of the two columns only, so the one not typed into must be
        // empty, even when the input switched the side.
        const QString andere = QString::fromLatin1(f.spalte) == QStringLiteral("Einnahme") ? QStringLiteral("Ausgabe") : QStringLiteral("Einnahme");
        EXPECT_EQ(wertText(fenster->TDBGrid1->Columns(spalteNr(andere)).Value()), QString()) << fall.toStdString();
        fenster->TDBGrid1->CancelUpdate();
        fenster->ModusSetzen(true, false);
    }
}

TEST_F(EingabeTest, VorlagenEinsetzen) {
    const struct {
        int32_t lfdNr;
        const char* spalte;
        const char* eingabe;
        // Limits input in the text column to completing the text. A template chosen by number is
        // still inserted in full, as the fourth case shows.
        bool ohneEinsetzung;  // BuchungstextAutoFüllohneVorlageneinsetzung
        // Decides what a template without account and amounts does to the row: kept, it stays at
        // 4400 and 10; with clearing, the counter account becomes empty and the gross 0.
        bool mitLoeschung;    // VorlagenEinsetzungMitLöschung
        // Template 3 names VAT account 1777, but at 0 percent both the account and the rate stay
        // empty and only its gross of 50 arrives. On booking 2 a template also turns the row
        // round, so that 1000 becomes the Ausgangskonto: 1200|1000 turns into 1000|4900, or into
        // 1000|1200 if the template has no account.
        const char* erwartet; // Ausgangskonto|Gegenkonto|UStKonto|UStProzent|Brutto|EA|Vorlagennummer
        bool geaendert;
        const char* fall;
    } faelle[] = {
        {1, "Nr", "1", false, false, "1000|4900|1576|19|119|Wahr|1", true, "by number"},
        {1, "Buchungstext", "Mie", false, false, "1000|4900|1576|19|119|Wahr|1", true, "by text"},
        {1, "Buchungstext", "Mie", true, false, "1000|4400|||10|Falsch|", false, "by text, completing only"},
        {1, "Nr", "1", true, false, "1000|4900|1576|19|119|Wahr|1", true, "by number with the text option"},
        {1, "Nr", "2", false, false, "1000|4400|||10|Falsch|2", true, "no account, no amounts: the row's kept"},
        {1, "Nr", "2", false, true, "1000||||0|Falsch|2", true, "no account, no amounts, with clearing"},
        {1, "Nr", "3", false, false, "1000|4400|||50|Falsch|3", true, "a VAT account of 0 percent"},
        {1, "Buchungstext", "Frei getippt", false, false, "1000|4400|||10|Falsch|", true, "a text that is no template"},
        {2, "Nr", "1", false, false, "1000|4900|1576|19|119|Wahr|1", true, "F as Gegenkonto: the sides swapped"},
        {2, "Nr", "2", false, false, "1000|1200|||20|Falsch|2", true, "F as Gegenkonto, no account: the row's kept"},
    };
    oeffnen();
    for (const auto& f : faelle) {
        Optionen().BuchungstextAutoFüllohneVorlageneinsetzung = f.ohneEinsetzung;
        Optionen().VorlagenEinsetzungMitLöschung = f.mitLoeschung;
        aendern(f.lfdNr);
        // Entering entry mode may not count as a change, so the flag is reset here and then
        // reflects the typing alone.
        fenster->Zustand().ZeileGeaendert = false;
        tippen(QString::fromLatin1(f.spalte), QString::fromLatin1(f.eingabe));
        QStringList t;
        // The order of these names has to match the order of the parts in erwartet.
        for (const char* n : {"Ausgangskonto", "Gegenkonto", "UStKonto", "UStProzent", "Brutto", "EA", "Vorlagennummer"}) t << feld(n);
        EXPECT_EQ(t.join(u'|'), QString::fromLatin1(f.erwartet)) << f.fall;
        EXPECT_EQ(fenster->Zustand().ZeileGeaendert, f.geaendert) << f.fall;
        fenster->TDBGrid1->CancelUpdate();
        fenster->ModusSetzen(true, false);
    }
}

TEST_F(EingabeTest, FalscheEingabenWerdenAngehalten) {
    oeffnen();
    aendern(1, 1);
    // Longer than the field: the editor stops at its size.
    const struct {
        const char* spalte;
        int laenge;
    } laengen[] = {{"Beleg", 5}, {"Buchungstext", 50}, {"GegKto", 10}, {"IdentNr", 5}};
    for (const auto& l : laengen) {
        const int col = spalteNr(QString::fromLatin1(l.spalte));
        // A column the current form does not have is skipped.
        if (col < 0) continue;
        // One character more than the field holds is enough to show the limit. Digits are used
        // because they suit the account column as well as the text columns.
        tippen(QString::fromLatin1(l.spalte), QString(l.laenge + 1, u'7'));
        EXPECT_EQ(fenster->TDBGrid1->Columns(col).Text().size(), l.laenge) << l.spalte;
    }
    // The booking's amounts are kept through all of it.
    EXPECT_EQ(feld("Brutto"), QStringLiteral("10"));
    fenster->TDBGrid1->CancelUpdate();
    fenster->ModusSetzen(true, false);
    // Amounts: letters are not taken, more decimals than the currency are rounded.
    aendern(1);
    tippen(QStringLiteral("Einnahme"), QStringLiteral("abc"));
    EXPECT_EQ(feld("Brutto"), QStringLiteral("10"));
    tippen(QStringLiteral("Einnahme"), QStringLiteral("12,345"));
    // The half is rounded up: 12,345 becomes 12,35, where rounding to the even digit would give
    // 12,34.
    EXPECT_EQ(feld("Brutto"), QStringLiteral("12,35"));
    // Beyond the Currency range: refused with a message, the row kept.
    anzeige.meldungen.clear();
    // Currency ends a little above 922 trillion, and these eighteen nines lie far beyond it. The
    // 12,35 from the previous input must survive.
    tippen(QStringLiteral("Einnahme"), QStringLiteral("999999999999999999"));
    EXPECT_EQ(feld("Brutto"), QStringLiteral("12,35"));
    // A date that is no date leaves the row's date.
    tippen(QStringLiteral("Datum"), QStringLiteral("32.13.2024"));
    EXPECT_EQ(vb::CDate(fenster->TDBGrid1->Columns(QStringLiteral("Belegdatum")).Value()), D(2024, 3, 1));
    fenster->TDBGrid1->CancelUpdate();
    fenster->ModusSetzen(true, false);
    // A template number beyond Integer: a clear message, the row kept.
    aendern(1, 0, 1);
    // Cleared after entry mode is set up, so that a message found below can only come from the
    // typed number.
    anzeige.meldungen.clear();
    tippen(QStringLiteral("Nr"), QStringLiteral("99999"));
    EXPECT_FALSE(anzeige.meldungen.empty());
    EXPECT_EQ(feld("Vorlagennummer"), QString());
    EXPECT_EQ(feld("Brutto"), QStringLiteral("10"));
    fenster->TDBGrid1->CancelUpdate();
    fenster->ModusSetzen(true, false);
}

// Neu with carried fields takes a carried counter account and template as
// picking them from their lists does: the account's automatic VAT account
// and rate, the template's row.
TEST_F(EingabeTest, NeuUebernimmtKontoUndVorlageWieAusDerListe) {
    struct Fall {
        // Index into BuchungsMaskeKopierfeld: 6 carries the counter account, 9 the template.
        size_t kopierfeld;
        const char* vorlage;   // Vorlagennummer of the booking carried from
        // With only the account carried, 4400 brings 1776 and 19 percent but no amount. With
        // template 3 the same 4400 ends up without a VAT account, because the template's own 0
        // percent account decides.
        const char* erwartet;  // Gegenkonto|UStKonto|UStProzent|Brutto|Buchungstext
    };
    const Fall faelle[] = {
        {6, nullptr, "4400|1776|19|0|"},
        {9, "3", "4400|||50|Steuerfrei"},
        {9, "1", "4900|1576|19|119|Miete"},
    };
    // With the stored texts removed, a text in the new row can only have come from the template.
    db().SqliteAusfuehren("UPDATE Journal SET Buchungstext = NULL");
    oeffnen();
    fenster->VorlagenAnzeige->setValue(1);
    fenster->TabellenaufbauEinrichten();
    ui::Tool* neuTool = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Neu"));
    ui::Tool* abbruch = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Schließen"));
    ASSERT_TRUE(neuTool && abbruch);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.erwartet);
        // Switching all fields off first leaves exactly one carried field per case, so an expected
        // value cannot come from a field of the case before.
        Optionen().BuchungsMaskeKopierfeld.fill(false);
        Optionen().BuchungsMaskeKopierfeld[f.kopierfeld] = true;
        db().SqliteAusfuehren("UPDATE Journal SET Vorlagennummer = ? WHERE LfdNr = 1",
                              {f.vorlage ? vb::Variant(int32_t(QByteArray(f.vorlage).toInt())) : vb::Variant::Null()});
        // The template number was changed in the database behind the grid, so the journal is
        // loaded again before the row is looked up.
        fenster->JournalLaden();
        dao::Recordset rs = fenster->Data1->Recordset();
        rs.FindFirst(QStringLiteral("LfdNr = 1"));
        ASSERT_FALSE(rs.NoMatch());
        // Neu carries its fields over from the current row, so the grid has to stand on booking 1
        // before the tool is clicked.
        fenster->TDBGrid1->setBookmark(rs.Bookmark());
        fenster->ActiveBar21_ToolClick(*neuTool);
        QApplication::processEvents();
        ASSERT_TRUE(fenster->Zustand().Eingabemodus);
        QStringList t;
        for (const char* n : {"Gegenkonto", "UStKonto", "UStProzent", "Brutto", "Buchungstext"}) t << feld(n);
        EXPECT_EQ(t.join(u'|'), QString::fromLatin1(f.erwartet));
        // In entry mode this tool only ends the entry and leaves the window open, which lets the
        // next case go on with the same grid.
        fenster->ActiveBar21_ToolClick(*abbruch);
        QApplication::processEvents();
        EXPECT_FALSE(fenster->Zustand().Eingabemodus);
    }
}
