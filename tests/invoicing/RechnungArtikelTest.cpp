// An article chosen in an invoice line: what the line takes over in gross
// mode, net mode and a foreign currency, and a later change of currency
// priced from the article's own price, not from the rounded one.

#include "RechnungUmgebung.h"

namespace {

// Lets an open invoice window take articles over into new lines and compares the cells and stored
// rows with worked prices. SetUp creates a rate, three articles and an invoice without lines, then
// opens the window in edit mode, which both tests need. The helpers set a control and call its
// handler themselves, as a user's choice would. The first test reads the unsaved row through the
// grid and discards it; the second saves its rows and reads them from the database, because a
// change of currency reprices stored lines.
class RechnungArtikel : public RechnungTest {
protected:
    void SetUp() override {
        RechnungTest::SetUp();
        // At rate 2 an amount in EUR is halved for USD. The odd cents of article 10 then force a
        // rounding: 10.01 / 2 = 5.005 becomes 5.01.
        sql(QStringLiteral("INSERT INTO Wechselkurse (LfdNr, Einheit, Währung, Kurs, Hauptwährung, Von) "
                           "VALUES (90, 1, 'USD', 2, 'EUR', #01-01-2000#)"));
        // Article 4711 has neither text nor unit, and article 20 has zero prices and VAT code 0.
        // They cover the cases in which the take-over has to fall back or leave a cell as it is.
        for (const char* werte : {"10, 'Stift', 'Stift blau', 'Stk', 10.01, 11.91, 1", "4711, 'Papier', Null, Null, 4, 4.28, 2",
                                  "20, 'Muster', 'Muster gratis', 'Pck', 0, 0, 0"})
            sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname, Text, Mengeneinheit, Netto, Brutto, UStKuerzel) VALUES (") +
                QString::fromUtf8(werte) + u')');
        rechnung(1, 0);
        oeffnen();
        fenster->Aendern();
        ASSERT_TRUE(fenster->Eingabemodus);
    }
    // Edit mode is left before the base class clears up. The null check covers a SetUp that
    // stopped before the window existed.
    void TearDown() override {
        if (fenster && fenster->Eingabemodus) fenster->Abbrechen();
        RechnungTest::TearDown();
    }
    void waehrung(const char* w) {
        fenster->Währung->setBoundText(QString::fromUtf8(w));
        fenster->Währung->setText(QString::fromUtf8(w));
        fenster->Währung_ItemChange();
    }
    void rechenart(bool netto) {
        fenster->SSDBOptSet1[1]->setValue(netto ? 1 : 0);
        fenster->SSDBOptSet1_Click(1);
    }
    ui::Column& spalte(const char* f) { return *fenster->TDBGrid1->Columns().Item(QString::fromUtf8(f)); }
    // Null and empty both become an empty string, which equals an expected "". Price columns,
    // known by "preis" in the name, go through currency, so 4 reads "4" and the decimal sign is a
    // point.
    QString zelle(const char* f) {
        const vb::Variant v = spalte(f).Value();
        if (v.istNull() || v.istEmpty()) return QString();
        if (QString(f).contains(u"preis")) return vb::CCur(v).toInvariantString();
        return vb::CStr(v);
    }
    // A new line: the cells given first, then the article chosen (the cell's
    // update takes it over).
    void zeile(const char* artikel, const std::vector<std::pair<const char*, const char*>>& vorher = {}) {
        ui::TDBGrid& g = *fenster->TDBGrid1;
        // Rows count from 0, so the row count itself addresses the new row after the last one.
        g.setAktuelleZeile(g.Zeilenzahl());
        for (const auto& [f, w] : vorher) spalte(f).setValue(vb::Variant(QString::fromUtf8(w)));
        // The article number must be set last: its update starts the take-over, which looks at
        // what the other cells already hold.
        spalte("ArtikelNr").setValue(vb::Variant(QString::fromUtf8(artikel)));
    }
    QStringList gespeichert() {
        QStringList p;
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Zeile, EinzelpreisNetto, EinzelpreisBrutto, GesamtpreisBrutto FROM "
                                                              "Vorgangszeilen WHERE RgNr = 1 ORDER BY Zeile"),
                                               dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            p << vb::CStr(rs.Wert(0)) + u':' + vb::CCur(rs.Wert(1)).toInvariantString() + u'/' +
                     vb::CCur(rs.Wert(2)).toInvariantString() + u'/' + vb::CCur(rs.Wert(3)).toInvariantString();
        return p;
    }
};

}  // namespace

TEST_F(RechnungArtikel, UebernahmeAlsTabelle) {
    struct Fall {
        const char* name;
        bool netto;
        const char* waehrung;
        const char* artikel;
        std::vector<std::pair<const char*, const char*>> vorher;
        // Text, Mengeneinheit, EinzelpreisNetto, EinzelpreisBrutto, UStKuerzel, GesamtpreisBrutto (one piece)
        const char* text;
        const char* einheit;
        const char* netto_;
        const char* brutto;
        const char* code;
        const char* gesamt;
    };
    // Code 1 means 19 % and code 2 means 7 %. The zero-price case keeps the typed net 3 and code
    // 2, so gross is 3 x 1.07 = 3.21. Article 10 in USD gives net 5.01 and gross 5.96.
    const Fall faelle[] = {
        {"Bruttomodus", false, "EUR", "10", {}, "Stift blau", "Stk", "10.01", "11.91", "1", "11.91"},
        {"Nettomodus", true, "EUR", "10", {}, "Stift blau", "Stk", "10.01", "11.91", "1", "11.91"},
        {"leerer Text nimmt den Suchnamen", false, "EUR", "4711", {{"Mengeneinheit", "Blatt"}}, "Papier", "Blatt", "4", "4.28", "2",
         "4.28"},
        {"Preis 0 und Kürzel 0 lassen die Zelle", true, "EUR", "20",
         {{"EinzelpreisNetto", "3"}, {"UStKuerzel", "2"}}, "Muster gratis", "Pck", "3", "3.21", "2", "3.21"},
        {"Fremdwährung Kurs 2", true, "USD", "10", {}, "Stift blau", "Stk", "5.01", "5.96", "1", "5.96"},
        {"Fremdwährung Bruttomodus", false, "USD", "4711", {}, "Papier", "", "2", "2.14", "2", "2.14"},
        {"unbekannter Artikel", false, "EUR", "999", {}, "", "", "", "", "", ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        waehrung(f.waehrung);
        rechenart(f.netto);
        auto vorher = f.vorher;
        // With a quantity of 1 the line total equals the unit gross price.
        vorher.emplace_back("Menge", "1");
        zeile(f.artikel, vorher);
        EXPECT_EQ(zelle("Text"), QString::fromUtf8(f.text));
        EXPECT_EQ(zelle("Mengeneinheit"), QString::fromUtf8(f.einheit));
        // An empty expected net price marks the unknown article: its price cells must stay empty,
        // and code and total are not compared.
        if (*f.netto_) {
            EXPECT_EQ(zelle("EinzelpreisNetto"), QString::fromUtf8(f.netto_));
            EXPECT_EQ(zelle("EinzelpreisBrutto"), QString::fromUtf8(f.brutto));
            EXPECT_EQ(zelle("UStKuerzel"), QString::fromUtf8(f.code));
            EXPECT_EQ(zelle("GesamtpreisBrutto"), QString::fromUtf8(f.gesamt));
        } else {
            EXPECT_EQ(zelle("EinzelpreisNetto"), QString());
            EXPECT_EQ(zelle("EinzelpreisBrutto"), QString());
        }
        // Drops the unsaved row, so the next case starts on an empty new row and no stored line is
        // repriced when the currency changes.
        fenster->TDBGrid1->CancelUpdate();
    }
}

TEST_F(RechnungArtikel, WaehrungswechselRechnetVomArtikelpreis) {
    // Taken over in USD: 10,01 EUR gives 5,01 USD (5,005 rounded up); back in
    // EUR the line holds the article's 10,01 again, not 5,01 x 2 = 10,02.
    rechenart(true);
    waehrung("USD");
    zeile("10", {{"Menge", "1"}});
    ASSERT_TRUE(fenster->TDBGrid1->Update());
    zeile("4711", {{"Menge", "2"}});
    ASSERT_TRUE(fenster->TDBGrid1->Update());
    EXPECT_EQ(gespeichert(), (QStringList{"1:5.01/5.96/5.96", "2:2/2.14/4.28"}));
    waehrung("EUR");
    EXPECT_EQ(gespeichert(), (QStringList{"1:10.01/11.91/11.91", "2:4/4.28/8.56"}));
    // ... and to USD and back once more, without drift.
    waehrung("USD");
    waehrung("EUR");
    EXPECT_EQ(gespeichert(), (QStringList{"1:10.01/11.91/11.91", "2:4/4.28/8.56"}));
    // A price typed over in the line counts as typed: converted back once.
    waehrung("USD");
    ui::TDBGrid& g = *fenster->TDBGrid1;
    g.setAktuelleZeile(0);
    spalte("EinzelpreisNetto").setValue(vb::Variant(QStringLiteral("6.01")));
    ASSERT_TRUE(g.Update());
    waehrung("EUR");
    // The typed 6.01 USD doubles to 12.02 EUR, and 12.02 x 1.19 = 14.3038 rounds to 14.30, written
    // without the trailing zero. The article's price would have brought back 10.01.
    EXPECT_EQ(gespeichert().value(0), QStringLiteral("1:12.02/14.3/14.3"));
}
