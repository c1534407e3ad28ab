// Makes the sample client "BSPTLDN.MDB" at build time: a small tea shop with
// its own chart of accounts, a year of cash and bank bookings at 7 % and
// 19 % VAT, customers and articles. Everything is invented. The bookings are
// posted by the program's own posting, and the file is written only when the
// account-values check finds every account clean.
//
//   BeispielmandantErzeugen <target file>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <tuple>
#include <cstdio>
#include <vector>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/MandantOeffnen.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Buchen.h"
#include "posting/Kontenwerte.h"
#include "posting/KontenwertePruefung.h"

using vb::Currency;
using vb::Variant;

namespace {

// The one year of the sample: booking dates, texts, the first booking year, the opening balances
// and the final check all take it from here.
constexpr int16_t Jahr = 2025;

// Messages of the core go to the build log; a message means the sample is broken.
class Protokoll : public Oberflaeche {
public:
    // main reads this count at the end and fails the run when it is above 0, even if every step
    // reported success.
    int meldungen = 0;
    // No user sits at a build, so the question is answered at once with the default for the given
    // buttons. Carriage returns become spaces, since a lone one would send a terminal back to the
    // start of the line and overwrite the text already printed.
    int Meldung(const QString& text, int knoepfe, const QString&) override {
        ++meldungen;
        std::fprintf(stderr, "BeispielmandantErzeugen: %s\n", qPrintable(QString(text).replace(u'\r', u' ')));
        return Vorgabeantwort(knoepfe);
    }
};

// Also used for VAT rates, which two of the tables take as Currency too.
Currency euro(double betrag) { return Currency::ausDouble(betrag); }

// A fixed sequence of numbers, so that every build makes the same file.
class Zufall {
public:
    // An amount between von and bis, in whole cents.
    double betrag(double von, double bis) {
        // Unsigned arithmetic wraps at 64 bits, and that wrap is part of the recipe. Each call
        // moves the state on by one step, so adding, dropping or reordering a call changes every
        // amount drawn after it.
        m_z = m_z * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. The share runs from 0.0000 to 0.9999 in steps of 1/10000.
        const double anteil = double((m_z >> 33) % 10000) / 10000.0;
        // Rounded in cents and divided back: von 60, bis 240 and a share of 0.5 give 150.00.
        return double(qRound64((von + (bis - von) * anteil) * 100)) / 100;
    }

private:
    // The fixed start value makes the sequence repeat from run to run; a clock or a random device
    // here would end that.
    uint64_t m_z = 20250101;
};

// automatik is the number of the VAT account that belongs to this account, or empty for none. It
// has to name another row of the chart, and prozent has to equal that row's rate, as 4100 names
// 2190 and both carry 19.
struct Konto {
    const char* nr;
    const char* bezeichnung;
    const char* art;
    const char* automatik;
    double prozent;
};

// The shop's own chart of accounts.
const Konto kontenplan[] = {
    {"1100", "Kasse", "B", "", 0},
    {"1200", "Bank Girokonto", "B", "", 0},
    {"2170", "Vorsteuer 7 %", "V", "", 7},
    {"2190", "Vorsteuer 19 %", "V", "", 19},
    {"2270", "Umsatzsteuer 7 %", "M", "", 7},
    {"2290", "Umsatzsteuer 19 %", "M", "", 19},
    {"3100", "Wareneingang Tee und Gewürze 7 %", "A", "2170", 7},
    {"3200", "Wareneingang Zubehör 19 %", "A", "2190", 19},
    {"4100", "Ladenmiete", "A", "2190", 19},
    {"4200", "Strom und Heizung", "A", "2190", 19},
    {"4300", "Telefon und Internet", "A", "2190", 19},
    {"4400", "Laden- und Bürobedarf", "A", "2190", 19},
    {"4500", "Werbung", "A", "2190", 19},
    {"4600", "Porto", "A", "", 0},
    {"4700", "Bankgebühren", "A", "", 0},
    {"4800", "Versicherungen", "A", "", 0},
    {"8100", "Erlöse Tee und Gewürze 7 %", "E", "2270", 7},
    {"8200", "Erlöse Zubehör 19 %", "E", "2290", 19},
    {"9100", "Privateinlagen", "S", "", 0},
    {"9200", "Privatentnahmen", "S", "", 0},
};

// Links a VAT code to its account and rate. Bookings and articles carry only the code, and
// buchungenSchreiben looks the account up here.
struct Kuerzel {
    int16_t nr;
    const char* konto;
    double prozent;
};
// Codes 1 and 2 lead to the Umsatzsteuer accounts and go with sales, 3 and 4 to the Vorsteuer
// accounts and go with purchases. The number 0 must stay free, because a booking without VAT
// carries it.
const Kuerzel kuerzel[] = {{1, "2270", 7}, {2, "2290", 19}, {3, "2170", 7}, {4, "2190", 19}};

// The four entries of zeilen become Adresse1 to Adresse4 by position, so an unused line is kept as
// an empty string and the later lines stay in place.
struct Kunde {
    int32_t nr;
    const char* suchname;
    const char* zeilen[4];
    const char* telefon;
};
const Kunde kunden[] = {
    {1, "Café Lindenblüte", {"Café Lindenblüte", "Inh. Paula Weidner", "Am Markt 3", "12345 Musterstadt"}, "01234 11223"},
    {2, "Hotel Zur Post", {"Hotel Zur Post GmbH", "Einkauf", "Bahnhofstraße 17", "12346 Beispielfeld"}, "01235 40400"},
    {3, "Bäckerei Korn", {"Bäckerei Korn", "Jonas Korn", "Mühlenweg 8", "12345 Musterstadt"}, "01234 55667"},
    {4, "Naturkost Ahorn", {"Naturkost Ahorn eG", "", "Gartenstraße 21", "12347 Probstadt"}, "01236 98765"},
    {5, "Seniorenstift Abendrot", {"Seniorenstift Abendrot", "Küchenleitung", "Parkallee 2", "12345 Musterstadt"}, ""},
};

// Only the gross price is entered; stammdatenSchreiben derives the net price from it and from the
// rate behind kuerzel.
struct Artikel {
    int32_t nr;
    const char* suchname;
    const char* text;
    const char* einheit;
    double brutto;
    int16_t kuerzel;
    double bestand;
    int16_t gruppe;
};
const Artikel artikel[] = {
    {101, "Darjeeling", "Darjeeling First Flush, lose", "100 g", 8.90, 1, 40, 1},
    {102, "Assam", "Assam Broken, kräftig, lose", "100 g", 5.50, 1, 60, 1},
    {103, "Grüner Sencha", "Grüner Tee Sencha, lose", "100 g", 7.20, 1, 35, 1},
    {104, "Rooibos Vanille", "Rooibos mit Vanille, lose", "100 g", 4.90, 1, 50, 1},
    {105, "Kräutermischung", "Kräutertee Abendruhe, lose", "100 g", 4.50, 1, 45, 1},
    {201, "Zimt", "Ceylon-Zimt, gemahlen", "50 g", 3.80, 1, 30, 2},
    {202, "Kardamom", "Kardamom, ganze Kapseln", "50 g", 5.20, 1, 25, 2},
    {301, "Teekanne Glas", "Teekanne aus Glas mit Sieb, 1 l", "Stück", 29.90, 2, 8, 3},
    {302, "Teesieb", "Teesieb aus Edelstahl", "Stück", 6.50, 2, 20, 3},
    {303, "Teedose", "Teedose, bedruckt, 200 g", "Stück", 9.90, 2, 15, 3},
};

// zahlung gives the direction as seen from konto: true takes money out of the cash or bank
// account, false brings it in. brutto is therefore positive in both cases. prozent and kuerzel
// must fit each other, since the net amount is worked out from the first and the VAT account found
// through the second.
struct Buchung {
    double datum;
    const char* konto;        // cash or bank
    bool zahlung;             // EA: payment
    const char* gegenkonto;
    double brutto;
    double prozent;           // 0: no VAT
    QString text;
    int16_t kuerzel = 0;
};

// The year's bookings in date order, the cash kept above zero.
std::vector<Buchung> jahresbuchungen() {
    std::vector<Buchung> b;
    Zufall z;
    // Must equal the opening balance that buchungenSchreiben enters for account 1100; otherwise
    // the month-end deposits no longer leave the 300 euros in the books.
    double kasse = 500.00;  // the opening balance
    for (int monat = 1; monat <= 12; ++monat) {
        auto tag = [&](int t) { return vb::DateSerial(Jahr, monat, t); };
        // Two digits with a leading zero, for example "01/2025".
        const QString mm = QStringLiteral("%1/%2").arg(monat, 2, 10, QChar(u'0')).arg(Jahr);
        std::vector<Buchung> monatlich;
        // The fixed amounts divide evenly: 952.00 gross at 19 % is 800.00 net and 152.00 VAT.
        monatlich.push_back({tag(1), "1200", true, "4100", 952.00, 19, QStringLiteral("Ladenmiete ") + mm, 4});
        monatlich.push_back({tag(5), "1200", true, "4200", 119.00, 19, QStringLiteral("Abschlag Strom ") + mm, 4});
        monatlich.push_back({tag(8), "1200", true, "4300", 47.60, 19, QStringLiteral("Telefon und Internet ") + mm, 4});
        monatlich.push_back({tag(12), "1200", true, "3100", z.betrag(600, 1100), 7, QStringLiteral("Teehandel Nord, Wareneinkauf"), 3});
        monatlich.push_back({tag(15), "1200", true, "3200", z.betrag(150, 450), 19, QStringLiteral("Porzellan Süd, Zubehör"), 4});
        monatlich.push_back({tag(26), "1200", true, "3100", z.betrag(400, 900), 7, QStringLiteral("Gewürzkontor, Wareneinkauf"), 3});
        monatlich.push_back({tag(14), "1200", false, "8100", z.betrag(700, 1200), 7, QStringLiteral("Kartenumsätze 1. Hälfte ") + mm, 1});
        monatlich.push_back({tag(28), "1200", false, "8100", z.betrag(700, 1200), 7, QStringLiteral("Kartenumsätze 2. Hälfte ") + mm, 1});
        monatlich.push_back({tag(20), "1200", false, "8100", z.betrag(180, 320), 7,
                             QStringLiteral("Café Lindenblüte, Rechnung ") + mm, 1});
        // Only in the six even months. The condition also decides whether a number is drawn, which
        // does no harm to repeatability because it depends on the month alone.
        if (monat % 2 == 0)
            monatlich.push_back({tag(22), "1200", false, "8100", z.betrag(250, 480), 7,
                                 QStringLiteral("Hotel Zur Post, Rechnung ") + mm, 1});
        monatlich.push_back({tag(28), "1200", true, "4700", 12.50, 0, QStringLiteral("Kontoführung ") + mm});
        monatlich.push_back({tag(27), "1200", true, "9200", 1200.00, 0, QStringLiteral("Privatentnahme ") + mm});
        // Months 1, 4, 7 and 10. The amount is fixed and nothing is drawn.
        if (monat % 3 == 1)
            monatlich.push_back({tag(20), "1200", true, "4800", 185.40, 0, QStringLiteral("Geschäftsversicherung Quartal")});
        if (monat == 3 || monat == 6 || monat == 9 || monat == 11 || monat == 12)
            monatlich.push_back({tag(10), "1200", true, "4500", z.betrag(80, 260), 19, QStringLiteral("Anzeige Stadtanzeiger"), 4});
        // The till: each week's takings at both rates, small cash purchases.
        for (int woche : {6, 13, 20, 27}) {
            monatlich.push_back({tag(woche), "1100", false, "8100", z.betrag(420, 780), 7,
                                 QStringLiteral("Tageseinnahmen Tee und Gewürze"), 1});
            monatlich.push_back({tag(woche), "1100", false, "8200", z.betrag(60, 240), 19,
                                 QStringLiteral("Tageseinnahmen Zubehör"), 2});
        }
        monatlich.push_back({tag(9), "1100", true, "4400", z.betrag(12, 45), 19, QStringLiteral("Reinigungsmittel"), 4});
        monatlich.push_back({tag(18), "1100", true, "4600", z.betrag(8, 30), 0, QStringLiteral("Briefmarken")});
        // The rows above are grouped by subject, not by date. The sort must be stable because
        // several share a day, such as the 20th: their order decides the voucher numbers later,
        // and std::sort would leave it to the library.
        std::stable_sort(monatlich.begin(), monatlich.end(), [](const Buchung& a, const Buchung& c) { return a.datum < c.datum; });
        for (Buchung& x : monatlich) {
            // Only rows on account 1100 move the till; bank rows count as 0.
            kasse += x.konto == QLatin1String("1100") ? (x.zahlung ? -x.brutto : x.brutto) : 0;
            b.push_back(x);
        }
        // Taken to the bank at the month's end; 300 euros stay in the till.
        const double einzahlung = double(qRound64((kasse - 300.00) * 100)) / 100;
        // With 2345.67 in the till, 2045.67 is paid in and 300.00 remains. A till at or below 300
        // gives no booking, so no zero or negative deposit can arise.
        if (einzahlung > 0) {
            // Dated the 30th, or the 28th in February, where DateSerial would roll a 30th over
            // into March. No other row of the month is later than the 28th, so appending after the
            // sort keeps the date order. The row takes cash from 1100 with the bank as counter
            // account and carries no VAT, being a mere transfer.
            b.push_back({tag(30 - (monat == 2 ? 2 : 0)), "1100", true, "1200", einzahlung, 0,
                         QStringLiteral("Bareinzahlung auf das Girokonto")});
            // The deposit was not part of the loop over monatlich, so it is taken off here and the
            // next month starts from the remainder.
            kasse -= einzahlung;
        }
    }
    return b;
}

// Fills the client row, the accounts, the VAT codes, the customers and the articles. The result is
// true whenever the end is reached; a database error leaves as vb::Fehler and is caught in main.
// Each table has its own block, so its recordset is gone before the next one opens. It must run
// before the bookings, which refer to these accounts and codes.
bool stammdatenSchreiben(dao::Database& db) {
    {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Mandant"), dao::dbOpenTable);
        // Edit, not AddNew: this table already has its row in the newly made client, and it is
        // changed in place.
        rs.Edit();
        const std::pair<const char*, const char*> felder[] = {
            {"Suchname", "Teehaus Kamille (Beispiel)"}, {"Adresse1", "Teehaus Kamille"}, {"Adresse2", "Inh. Greta Beispiel"},
            {"Adresse3", "Lindenstraße 12"}, {"Adresse4", "12345 Musterstadt"}, {"Adresse5", ""},
            {"SteuerNr", "123/456/78901"}, {"Bemerkung", "Beispielmandant mit erfundenen Daten"},
            {"Kopfzeile1", "Teehaus Kamille"}, {"Kopfzeile2", "Tee, Gewürze und Zubehör"},
            {"Fusszeile1", "Teehaus Kamille, Inh. Greta Beispiel, Lindenstraße 12, 12345 Musterstadt"},
            {"Fusszeile2", "Bankverbindung: Musterbank, IBAN DE00 0000 0000 0000 0000 00"},
            {"Fusszeile3", "Steuernummer 123/456/78901"},
            {"Absenderzeile", "Teehaus Kamille - Lindenstraße 12 - 12345 Musterstadt"},
            {"Hinweiszeile", "Vielen Dank für Ihren Einkauf!"}, {"NettoText", "Netto"}, {"UStText", "USt"},
            {"BruttoText", "Brutto"}, {"UStAufteilung", ""},
        };
        for (const auto& [feld, wert] : felder) rs.SetzeWert(QString::fromUtf8(feld), Variant(QString::fromUtf8(wert)));
        rs.SetzeWert(QStringLiteral("ErstesBuchungsjahr"), Variant(Jahr));
        rs.SetzeWert(QStringLiteral("MengeNachkomma"), Variant(int16_t(0)));
        rs.SetzeWert(QStringLiteral("EinzelpreisNachkomma"), Variant(int16_t(2)));
        rs.Update();
    }
    {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Konten"), dao::dbOpenTable);
        for (const Konto& k : kontenplan) {
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("KontoNr"), Variant(QString::fromUtf8(k.nr)));
            rs.SetzeWert(QStringLiteral("Bezeichnung"), Variant(QString::fromUtf8(k.bezeichnung)));
            rs.SetzeWert(QStringLiteral("AutomatikUST"), Variant(QString::fromUtf8(k.automatik)));
            rs.SetzeWert(QStringLiteral("Kontoart"), Variant(QString::fromUtf8(k.art)));
            rs.SetzeWert(QStringLiteral("USTProzent"), Variant(float(k.prozent)));
            rs.Update();
        }
    }
    {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("UStKuerzel"), dao::dbOpenTable);
        // Counts from 0, so the four codes get LfdNr 0 to 3, unlike the journal, which starts at
        // 1.
        int16_t lfd = 0;
        for (const Kuerzel& k : kuerzel) {
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("LfdNr"), Variant(lfd++));
            rs.SetzeWert(QStringLiteral("Nr"), Variant(k.nr));
            rs.SetzeWert(QStringLiteral("UStKonto"), Variant(QString::fromUtf8(k.konto)));
            rs.SetzeWert(QStringLiteral("UStProzent"), Variant(euro(k.prozent)));
            rs.Update();
        }
    }
    {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Kunden"), dao::dbOpenTable);
        for (const Kunde& k : kunden) {
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("Nr"), Variant(k.nr));
            rs.SetzeWert(QStringLiteral("Suchname"), Variant(QString::fromUtf8(k.suchname)));
            for (int i = 0; i < 4; ++i)
                rs.SetzeWert(QStringLiteral("Adresse%1").arg(i + 1), Variant(QString::fromUtf8(k.zeilen[i])));
            rs.SetzeWert(QStringLiteral("Telefon1"), Variant(QString::fromUtf8(k.telefon)));
            rs.SetzeWert(QStringLiteral("Land"), Variant(QStringLiteral("Deutschland")));
            rs.SetzeWert(QStringLiteral("Zahlungsziel"), Variant(QStringLiteral("14 Tage netto")));
            rs.SetzeWert(QStringLiteral("Umsatz"), Variant(Currency()));
            rs.SetzeWert(QStringLiteral("UStPflichtig"), Variant(true));
            rs.Update();
        }
    }
    {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Artikel"), dao::dbOpenTable);
        for (const Artikel& a : artikel) {
            // Code 1 means 7 %, every other code 19 %. That holds for the articles above, which
            // use only 1 and 2; a further code would need its own case here.
            const double prozent = a.kuerzel == 1 ? 7 : 19;
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("Nr"), Variant(a.nr));
            rs.SetzeWert(QStringLiteral("Suchname"), Variant(QString::fromUtf8(a.suchname)));
            rs.SetzeWert(QStringLiteral("Text"), Variant(QString::fromUtf8(a.text)));
            rs.SetzeWert(QStringLiteral("Mengeneinheit"), Variant(QString::fromUtf8(a.einheit)));
            rs.SetzeWert(QStringLiteral("Brutto"), Variant(euro(a.brutto)));
            // Net price rounded to cents: 8.90 at 7 % is 8.3178, stored as 8.32.
            rs.SetzeWert(QStringLiteral("Netto"), Variant(euro(double(qRound64(a.brutto / (1 + prozent / 100) * 100)) / 100)));
            rs.SetzeWert(QStringLiteral("Umsatz"), Variant(Currency()));
            rs.SetzeWert(QStringLiteral("UStKuerzel"), Variant(a.kuerzel));
            rs.SetzeWert(QStringLiteral("Bestand"), Variant(float(a.bestand)));
            rs.SetzeWert(QStringLiteral("Warengruppe"), Variant(a.gruppe));
            rs.Update();
        }
    }
    return true;
}

// The journal rows and their posting in one transaction: all or nothing.
bool buchungenSchreiben(MandantZustand& m) {
    // Worked out before the transaction starts, so that it is open only while the database is
    // being written.
    const std::vector<Buchung> buchungen = jahresbuchungen();
    m.Arbeitsbereich.BeginTrans();
    try {
        dao::Recordset rs = m.MandantDatenbank.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        Sammelbuchung sammel;
        int32_t lfd = 0;
        // Cash and bank vouchers are counted apart. After the loop both counters stand at the last
        // number given and are used again to set the voucher cycles.
        int kasse = 0, bank = 0;
        for (const Buchung& b : buchungen) {
            const Currency brutto = euro(b.brutto);
            // The net amount is rounded and the VAT below is the remainder, so both always add up
            // to the gross: 100.00 at 7 % gives 93.46 and 6.54. Rounding the VAT on its own could
            // leave a cent over.
            const Currency netto = b.prozent > 0 ? euro(double(qRound64(b.brutto / (1 + b.prozent / 100) * 100)) / 100) : brutto;
            const bool istKasse = b.konto == QLatin1String("1100");
            // Numbers have at least three digits, K001 or B001. The month-end deposit counts as
            // cash, since 1100 is its first account.
            const QString beleg = (istKasse ? QStringLiteral("K%1") : QStringLiteral("B%1"))
                                      .arg(istKasse ? ++kasse : ++bank, 3, 10, QChar(u'0'));
            // Stays nullptr for code 0, which no row of kuerzel has, and the field is then stored
            // as Null.
            const char* ustKonto = nullptr;
            for (const Kuerzel& k : kuerzel)
                if (k.nr == b.kuerzel) ustKonto = k.konto;
            rs.AddNew();
            // Counted up before use, so the first row gets 1 and the final value is the number of
            // bookings reported at the end.
            rs.SetzeWert(QStringLiteral("LfdNr"), Variant(++lfd));
            rs.SetzeWert(QStringLiteral("Belegdatum"), Variant::Datum(b.datum));
            rs.SetzeWert(QStringLiteral("Belegnummer"), Variant(beleg));
            rs.SetzeWert(QStringLiteral("Ausgangskonto"), Variant(QString::fromUtf8(b.konto)));
            rs.SetzeWert(QStringLiteral("Gegenkonto"), Variant(QString::fromUtf8(b.gegenkonto)));
            rs.SetzeWert(QStringLiteral("UStKonto"), ustKonto ? Variant(QString::fromUtf8(ustKonto)) : Variant::Null());
            rs.SetzeWert(QStringLiteral("UStKuerzel"), Variant(b.kuerzel));
            rs.SetzeWert(QStringLiteral("Buchungstext"), Variant(b.text));
            rs.SetzeWert(QStringLiteral("Brutto"), Variant(brutto));
            rs.SetzeWert(QStringLiteral("Netto"), Variant(netto));
            rs.SetzeWert(QStringLiteral("UStBetrag"), Variant(brutto - netto));
            rs.SetzeWert(QStringLiteral("UStProzent"), Variant(euro(b.prozent)));
            rs.SetzeWert(QStringLiteral("EA"), Variant(b.zahlung));
            rs.SetzeWert(QStringLiteral("Rechenart"), Variant(QStringLiteral("B")));
            rs.SetzeWert(QStringLiteral("FibuExport"), Variant(false));
            rs.SetzeWert(QStringLiteral("Währung"), Variant(QStringLiteral("EUR")));
            rs.SetzeWert(QStringLiteral("Währungsbetrag"), Variant(brutto));
            rs.SetzeWert(QStringLiteral("Währungseinheit"), Variant(1.0));
            rs.SetzeWert(QStringLiteral("Währungsstellen"), Variant(int16_t(-1)));
            rs.SetzeWert(QStringLiteral("Währungkurs"), Variant(1.0));
            rs.SetzeWert(QStringLiteral("Erfassungsdatum"), Variant::Datum(b.datum));
            rs.SetzeWert(QStringLiteral("HistorieVorhanden"), Variant(false));
            rs.SetzeWert(QStringLiteral("Neubuchung"), Variant(false));
            BuchungsWerteFeld werte;
            // Takes the values from the row still being added, so it has to stay after the last
            // SetzeWert and before Update. A field set later would be in the journal but not in
            // the posting.
            BuchungswerteMerken(2, werte, rs);
            vb::ErrObjekt fehler;
            // The posting reports failure through its result and an error object. Turning that
            // into an exception sends it to the one catch below, which rolls everything back.
            if (!sammel.Hinzufuegen(werte, &fehler)) throw vb::Fehler(fehler.Number, fehler.Description);
            rs.Update();
        }
        rs.Close();
        vb::ErrObjekt fehler;
        // Settles all rows collected in the loop at once, so it may run only after the last
        // Hinzufuegen.
        if (!sammel.Abschliessen(false, &fehler)) throw vb::Fehler(fehler.Number, fehler.Description);
        // Opening balances of the till and the account, entered by hand.
        for (const auto& [konto, betrag] : {std::pair{"1100", 500.00}, std::pair{"1200", 8000.00}}) {
            dao::Recordset kw = m.MandantDatenbank.OpenRecordset(
                QStringLiteral("SELECT * FROM Kontenwerte WHERE KontoNr = '%1' AND Buchungsjahr = %2").arg(QLatin1String(konto)).arg(Jahr),
                dao::dbOpenDynaset);
            // Edit needs a current row. If the account has no values for the year, the run ends
            // here and nothing of the posting is kept.
            if (kw.Eof()) throw vb::Fehler(3021, QStringLiteral("Kontenwerte %1").arg(QLatin1String(konto)));
            kw.Edit();
            kw.SetzeWert(QStringLiteral("ABSoll"), Variant(euro(betrag)));
            kw.SetzeWert(QStringLiteral("ManuellerABWert"), Variant(true));
            kw.Update();
        }
        // The cycles stand at the sample's last vouchers (cash in the first,
        // bank in the second), so that no number is offered a second time.
        for (const auto& [kreis, praefix, letzte] : {std::tuple{0, "K", kasse}, std::tuple{1, "B", bank}}) {
            vb::ErrObjekt kf;
            // The year has 132 cash and 147 bank bookings, so the cycles are set to K132 and B147.
            // The format must be the same as for the vouchers in the loop.
            if (!BelegkreislaufSetzen(int16_t(kreis), QStringLiteral("%1%2").arg(QLatin1String(praefix)).arg(letzte, 3, 10, QChar(u'0')), &kf))
                throw vb::Fehler(kf.Number, kf.Description);
        }
        // The sample shows what a change did: its booking history is on
        // (new clients keep the default).
        if (!EinstellungSchreiben(QStringLiteral("GoBDProtokoll"), QStringLiteral("2")))
            throw vb::Fehler(3022, QStringLiteral("GoBDProtokoll"));
        // The last step that can fail lies before this line; up to here the catch can still undo
        // every row.
        m.Arbeitsbereich.CommitTrans();
        std::fprintf(stderr, "BeispielmandantErzeugen: %d Buchungen\n", int(lfd));
        return true;
    } catch (const vb::Fehler& e) {
        m.Arbeitsbereich.Rollback();
        std::fprintf(stderr, "BeispielmandantErzeugen: Buchungen: %d %s\n", int(e.Nummer()), qPrintable(e.Beschreibung()));
        return false;
    }
}

// Goes on after a bad account, so that one build log names all of them. It works on the client
// that is open at the time, hence before MandantSchliessen.
bool pruefen() {
    bool sauber = true;
    for (const Konto& k : kontenplan) {
        QString fehler;
        KontenwertePruefen(QString::fromUtf8(k.nr), Jahr, false, fehler);
        if (!fehler.isEmpty()) {
            std::fprintf(stderr, "BeispielmandantErzeugen: Konto %s: %s\n", k.nr, qPrintable(fehler));
            sauber = false;
        }
    }
    return sauber;
}

}  // namespace

// Builds the client in a temporary directory and copies it to the target only at the end. The exit
// code is 0 for a finished file, 1 for a failed run and 2 for a wrong call, so the build can stop
// on it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: BeispielmandantErzeugen <Zieldatei>\n");
        return 2;
    }
    const QString ziel = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    Protokoll protokoll;
    // Set before the first call into the core, so that messages from creating the client are
    // counted as well.
    OberflaecheSetzen(&protokoll);
    // Removes itself with its contents when main returns, on failure too.
    QTemporaryDir arbeit;
    if (!arbeit.isValid()) return 1;

    MandantZustand& m = AktiverMandant();
    m.Arbeitsbereich = dao::DBEngine::Workspaces(0);
    // The closing slash belongs to the value: file names are appended to it directly.
    m.Datenverzeichnis = arbeit.path() + u'/';
    bool erfolg = false;
    // Success comes back through erfolg, which is tested below together with opening the database.
    // The client number 1 must be the same in the following lines and in the copy at the end.
    MandantAnlegen(1, Jahr, QStringLiteral("EUR"), 2, erfolg, QStringLiteral("Teehaus Kamille (Beispiel)"));
    m.AktiveMandantNr = 1;
    m.MandantDateiname = MandantDateiname(1);
    if (!erfolg || !MandantDatenbankOeffnen()) return 1;
    m.AktuellesBuchungsjahr = Jahr;
    bool gut = false;
    try {
        gut = stammdatenSchreiben(m.MandantDatenbank);
    } catch (const vb::Fehler& e) {
        std::fprintf(stderr, "BeispielmandantErzeugen: Stammdaten: %d %s\n", int(e.Nummer()), qPrintable(e.Beschreibung()));
    }
    if (gut) {
        // Needs the accounts just written, and comes before the posting, which looks for a
        // Kontenwerte row of 1100 and 1200 in this year.
        KontenwerteErgaenzen(Jahr);
        // The check runs only when the bookings have been committed.
        gut = buchungenSchreiben(m) && pruefen();
    }
    // Closed before the copy, so that the file on disk is complete, and while protokoll is still
    // set, so that a message during closing also fails the run.
    MandantSchliessen();
    OberflaecheSetzen(nullptr);
    if (!gut || protokoll.meldungen > 0) return 1;

    // Into place in one step, so that a broken run leaves no half file.
    const QString neu = ziel + QStringLiteral(".neu");
    // QFile::copy does not overwrite, so a leftover from an earlier run would make it fail.
    QFile::remove(neu);
    if (!QFile::copy(arbeit.path() + u'/' + MandantDateiname(1), neu)) return 1;
    // QFile::rename does not replace an existing file either. The ".neu" file lies beside the
    // target, so this is a rename within one directory.
    QFile::remove(ziel);
    return QFile::rename(neu, ziel) ? 0 : 1;
}
