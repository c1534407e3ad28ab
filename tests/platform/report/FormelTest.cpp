/*
 * Checks the formula language from text to printed value, and the conversion of a caller's strings
 * into typed values. A formula is first compiled against a name set, which turns names into ids,
 * and then evaluated with a context whose source supplies the value for an id. Compiler and source
 * must therefore share one name set. Most cases sit in tables of input and expected text, with
 * error messages compared by their beginning. The remaining tests cover size and depth limits,
 * exact sums, name matching and the lifetime of image handles.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/report/Formel.h"
#include "platform/report/Wert.h"

using namespace report;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Parses a number the way the engine does, so that expected values are exact decimals and never
// pass through a double. A parse failure is reported but does not stop the test.
vb::Currency Z(const char* t) {
    vb::Currency z;
    QString f;
    EXPECT_TRUE(ZahlAusText(U(t), z, f)) << t;
    return z;
}

// Values by name, as a caller's definitions would give them.
class Quelle : public Namensquelle {
public:
    explicit Quelle(Namensmenge& n) : namen(n) {}
    void setzen(const QString& name, Wert w) { werte[namen.eintragen(name)] = std::move(w); }
    // The pointer refers to the entry in the map, so it stays valid until that entry goes; setting
    // the name again changes the value behind it. A null pointer means the name has no value,
    // which the formula reports as an unknown name.
    const Wert* wert(int id) const override {
        auto it = werte.find(id);
        return it == werte.end() ? nullptr : &it->second;
    }
    Namensmenge& namen;
    std::map<int, Wert> werte;
};

struct Fall {
    const char* formel;
    const char* erwartet;  // the value as printed, or the start of the error
    // Set for formulas that compile but fail when evaluated. The table of compile errors leaves it
    // at false, since that test does not read it.
    bool fehler = false;
};

}  // namespace

TEST(Formel, WerteUndFehlerAusEinerTabelle) {
    Namensmenge namen;
    Quelle q(namen);
    q.setzen(U("Betrag"), Wert::zahl(Z("1234.5")));
    q.setzen(U("KontoNr"), Wert::text(U("1200")));
    q.setzen(U("Netto"), Wert::zahl(Z("10")));
    q.setzen(U("Menge"), Wert::zahl(Z("0")));
    q.setzen(U("Straße"), Wert::text(U("Öhringer Weg ß")));
    q.setzen(U("Belegdatum"), Wert::datum(43467));
    q.setzen(U("Konto Name"), Wert::text(U("Kasse")));
    // 60000 characters fit on their own, but "Lang & Lang" would give 120000 and so crosses the
    // limit of 100000.
    q.setzen(U("Lang"), Wert::text(QString(60000, u'x')));
    q.setzen(U("Bezahlt"), Wert::wahrheit(true));
    // Some rows pin down a rule. "1 / 3" stops at four decimals, and Runden takes 2.345 up to
    // 2,35, where rounding halves to even would give 2,34. Länge counts 14 characters in "Öhringer
    // Weg ß", not its 16 UTF-8 bytes, and Teil counts from 1, so start 2 with length 3 gives
    // "hri". "Bezahlt Oder 1 / 0 = 1" succeeds because the true left side spares the division.
    const Fall faelle[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 / 4", "2,5"},
        {"1 / 3", "0,3333"},
        {"-Betrag", "-1234,5"},
        {"Format(Betrag, \"###,###,##0.00\")", "1.234,50"},
        {"Format(-0.5, \"#,##0.00\")", "-0,50"},
        {"Format(Belegdatum, \"dd.mm.yyyy\")", "02.01.2019"},
        {"\"Konto \" & kontonr", "Konto 1200"},
        {"[Konto Name] & \": \" & Betrag", "Kasse: 1234,5"},
        {"Länge(Straße)", "14"},
        {"Links(Straße, 4)", "Öhri"},
        {"Rechts(Straße, 1)", "ß"},
        {"Teil(Straße, 2, 3)", "hri"},
        {"Trim(\"  ä  \")", "ä"},
        {"Runden(2.345, 2)", "2,35"},
        {"Abs(-3)", "3"},
        {"Wenn(Betrag > 1000, \"groß\", \"klein\")", "groß"},
        {"Wenn(Falsch, 1)", ""},
        {"Leer(\"\") Und Nicht Leer(KontoNr)", "Wahr"},
        {"Bezahlt Oder 1 / 0 = 1", "Wahr"},
        {"\"abc\" = \"ABC\"", "Wahr"},
        {"Zahl(\"12,5\") + Zahl(\" 0.5\")", "13"},
        {"Datum(2024, 12, 24) - Datum(\"23.12.2024\")", "1"},
        {"Text(Belegdatum + 1)", "03.01.2019"},
        {"Seite()", "3"},
        {"\"Er sagte \"\"ja\"\"\"", "Er sagte \"ja\""},
        {"", ""},
        // errors
        {"Netto / Menge", "Division durch Null in der Formel \"Netto / Menge\"", true},
        {"\"a\" + 1", "Typen unverträglich: Text und Zahl bei \"+\"", true},
        {"KontoNr * 2", "Typen unverträglich: Text und Zahl", true},
        {"Betrag = \"x\"", "Typen unverträglich", true},
        {"Wenn(1, 2, 3)", "Typen unverträglich: Zahl bei \"Wenn\"", true},
        {"Unbekannt + 1", "Unbekannter Name \"Unbekannt\"", true},
        {"Zahl(\"1.234,5\")", "\"1.234,5\" enthält Punkt und Komma", true},
        {"Lang & Lang", "Der Text wird länger als 100000 Zeichen", true},
        {"Links(KontoNr, -1)", "Ungültige Länge oder Stelle", true},
        {"Datum(2024, 13, 99) = 1", "Typen unverträglich", true},
    };
    for (const Fall& f : faelle) {
        QString fehler;
        auto code = Formel::kompilieren(U(f.formel), namen, fehler);
        // The failing rows must compile too: a division by zero, a type mismatch or an unknown
        // name shows up only on evaluation.
        ASSERT_TRUE(code) << f.formel << ": " << fehler.toStdString();
        Auswertungskontext k;
        k.quelle = &q;
        k.namen = &namen;
        // This is the number that the formula "Seite()" is expected to print.
        k.seite = 3;
        Wert w;
        const bool ok = code->auswerten(k, w, fehler);
        if (f.fehler) {
            EXPECT_FALSE(ok) << f.formel << " gab " << w.anzeige().toStdString();
            EXPECT_TRUE(fehler.startsWith(U(f.erwartet))) << f.formel << ": " << fehler.toStdString();
        } else {
            EXPECT_TRUE(ok) << f.formel << ": " << fehler.toStdString();
            EXPECT_EQ(w.anzeige(), U(f.erwartet)) << f.formel;
        }
    }
}

TEST(Formel, UebersetzungsfehlerUndGrenzen) {
    const Fall faelle[] = {
        {"Foo(1)", "Unbekannte Funktion \"Foo\""},
        {"Links(\"a\")", "Die Funktion Links erwartet 2 Argumente"},
        {"1 +", "Unerwartetes Ende der Formel"},
        {"(1", "\")\" fehlt"},
        {"\"offen", "Text ohne schließendes Anführungszeichen"},
        {"[offen", "Name ohne schließende Klammer"},
        {"1 ; 2", "Unerwartetes Zeichen \";\""},
        {"1 2", "Unerwartetes Zeichen \"2\""},
    };
    Namensmenge namen;
    for (const Fall& f : faelle) {
        QString fehler;
        EXPECT_FALSE(Formel::kompilieren(U(f.formel), namen, fehler)) << f.formel;
        EXPECT_TRUE(fehler.startsWith(U(f.erwartet))) << f.formel << ": " << fehler.toStdString();
    }
    QString fehler;
    // A hundred parentheses make only 201 characters, so the nesting limit has to refuse them, not
    // the length limit.
    const QString tief = QString(100, u'(') + U("1") + QString(100, u')');
    EXPECT_FALSE(Formel::kompilieren(tief, namen, fehler));
    EXPECT_TRUE(fehler.contains(U("verschachtelt"))) << fehler.toStdString();
    QString minus(100000, u'-');
    // Signs nest as well: 5000 of them plus the digit stay below 10000 characters, so again the
    // depth is what fails.
    EXPECT_FALSE(Formel::kompilieren(minus.left(5000) + U("1"), namen, fehler));
    EXPECT_TRUE(fehler.contains(U("verschachtelt")));
    EXPECT_FALSE(Formel::kompilieren(QString(10 * 1024 * 1024, u'1'), namen, fehler));
    EXPECT_TRUE(fehler.contains(U("länger als 10000 Zeichen")));
    // The chain has 1 + 4000 × 2 = 8001 characters and no parentheses, yet each plus adds a level
    // to the tree, so it breaks the limit of 1000 levels.
    QString kette = U("1");
    for (int i = 0; i < 4000; ++i) kette += U("+1");
    EXPECT_FALSE(Formel::kompilieren(kette, namen, fehler));
    EXPECT_TRUE(fehler.contains(U("tiefer als 1000 Stufen"))) << fehler.toStdString();
    // Within the bounds a long flat formula compiles and computes.
    QString lang = U("0");
    // 900 additions stay below the 1000 levels and take 1801 characters.
    for (int i = 0; i < 900; ++i) lang += U("+1");
    auto code = Formel::kompilieren(lang, namen, fehler);
    ASSERT_TRUE(code);
    Wert w;
    // An empty context is enough, as the formula refers to no names.
    ASSERT_TRUE(code->auswerten({}, w, fehler));
    EXPECT_EQ(w.anzeige(), U("900"));
}

TEST(Formel, SummeUeber100000ZeilenIstCentgenau) {
    Namensmenge namen;
    Quelle q(namen);
    QString fehler;
    // Compiled once, before either name has a value; each pass of the loop only swaps the values
    // behind the ids.
    auto code = Formel::kompilieren(U("Summe + Betrag"), namen, fehler);
    ASSERT_TRUE(code);
    Auswertungskontext k;
    k.quelle = &q;
    Wert summe = Wert::zahl({});
    for (int i = 0; i < 100000; ++i) {
        // The source gets a copy, so the evaluation can write its result into summe while reading
        // the old sum.
        q.setzen(U("Summe"), summe);
        q.setzen(U("Betrag"), Wert::zahl(Z("0.01")));
        ASSERT_TRUE(code->auswerten(k, summe, fehler));
    }
    // 100000 × 0.01 is exactly 1000; with binary fractions the small errors would add up.
    EXPECT_EQ(summe.zahlWert(), Z("1000"));
}

TEST(Formel, NamenOhneRuecksichtAufGrossschreibung) {
    Namensmenge namen;
    const int a = namen.eintragen(U("Kontoblatt.KontoNr"));
    EXPECT_EQ(namen.id(U("KONTOBLATT.kontonr")), a);
    const int b = namen.eintragen(U("Rechnung.SeitenÜbertragNetto"));
    EXPECT_EQ(namen.id(U("rechnung.seitenübertragnetto")), b);
    // A lookup enters nothing and gives -1 for an unknown name; the beginning of a known name does
    // not match.
    EXPECT_EQ(namen.id(U("Kontoblatt.Konto")), -1);
    QString fehler;
    auto code = Formel::kompilieren(U("Kontonr & KontoNr & [Kontoblatt.KONTONR]"), namen, fehler);
    ASSERT_TRUE(code);
    // The first two spellings share one id, while the qualified name in brackets is a name of its
    // own, so three references give two ids.
    EXPECT_EQ(code->namensIds().size(), 2u);
}

TEST(Werte, AusDemAufrufInEinerTabelle) {
    struct W {
        const char* inhalt;
        uint32_t typ;
        const char* erwartet;  // as printed; nullptr: refused
    };
    // A comma or a point may mark the decimals, but both together or two points are refused. The
    // fifth decimal is rounded with halves going to the even neighbour: 0.00005 gives 0 and
    // 0,00015 gives 0,0002. The largest number is 2^63 - 1 ten-thousandths, and 922337203685478 is
    // already too big. In a date the fraction is the time of day, so 43467.5 is noon.
    const W faelle[] = {
        {" 2024", TypZahl, "2024"},
        {"12,5", TypZahl, "12,5"},
        {"12.5", TypZahl, "12,5"},
        {"-0,01", TypZahl, "-0,01"},
        {" 12.34567", TypZahl, "12,3457"},
        {"1E+3", TypZahl, "1000"},
        {"0.00005", TypZahl, "0"},
        {"0,00015", TypZahl, "0,0002"},
        {"007", TypZahl, "7"},
        {"922337203685477.5807", TypZahl, "922337203685477,5807"},
        {"922337203685478", TypZahl, nullptr},
        {"1E+30", TypZahl, nullptr},
        {"-", TypZahl, nullptr},
        {"1.234,5", TypZahl, nullptr},
        {"1.234.567", TypZahl, nullptr},
        {"12 €", TypZahl, nullptr},
        {"", TypZahl, nullptr},
        {"43467", TypDatum, "02.01.2019"},
        {"43467.5", TypDatum, "02.01.2019 12:00:00"},
        {" 43467,5", TypDatum, "02.01.2019 12:00:00"},
        {"1E+100", TypDatum, ""},
        {"99999999", TypDatum, nullptr},
        {"T", TypBoolesch, "Wahr"},
        {"F", TypBoolesch, "Falsch"},
        {"Wahr", TypBoolesch, "Wahr"},
        {"Falsch", TypBoolesch, "Falsch"},
        {"-1", TypBoolesch, "Wahr"},
        {"0", TypBoolesch, "Falsch"},
        {"vielleicht", TypBoolesch, nullptr},
        {"Äpfel & Birnen", TypText, "Äpfel & Birnen"},
        {"7", TypBild, nullptr},
        {"1", 0x12345, nullptr},
    };
    for (const W& f : faelle) {
        Wert w;
        QString fehler;
        const bool ok = WertAusAufruf(U(f.inhalt), f.typ, w, fehler);
        if (!f.erwartet) {
            EXPECT_FALSE(ok) << f.inhalt;
            EXPECT_FALSE(fehler.isEmpty()) << f.inhalt;
        } else {
            EXPECT_TRUE(ok) << f.inhalt << ": " << fehler.toStdString();
            EXPECT_EQ(w.anzeige(), U(f.erwartet)) << f.inhalt;
        }
    }
    Wert w;
    QString fehler;
    EXPECT_FALSE(WertAusAufruf(U("1.234,5"), TypZahl, w, fehler));
    EXPECT_TRUE(fehler.contains(U("Punkt und Komma"))) << fehler.toStdString();
    // An empty printed text alone would not tell an empty value from an empty string, so the type
    // is checked as well.
    ASSERT_TRUE(WertAusAufruf(U("1E+100"), TypDatum, w, fehler));
    EXPECT_EQ(w.typ(), Wert::Typ::Leer);
}

TEST(Werte, BildHandleBleibtGueltigBisZurFreigabe) {
    QImage bild(4, 3, QImage::Format_RGB32);
    bild.fill(Qt::red);
    const int32_t h = BildHandleAnlegen(bild);
    bild.fill(Qt::blue);  // the engine holds its own copy
    Wert w;
    QString fehler;
    ASSERT_TRUE(WertAusAufruf(QString::number(h), TypBild, w, fehler)) << fehler.toStdString();
    // The handle is released while w still holds the image; the value must outlive the handle, and
    // only a new conversion with the old number fails.
    EXPECT_TRUE(BildHandleFreigeben(h));
    ASSERT_EQ(w.typ(), Wert::Typ::Bild);
    EXPECT_EQ(w.bildWert()->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(WertAusAufruf(QString::number(h), TypBild, w, fehler));
    EXPECT_TRUE(fehler.contains(U("Unbekanntes Bild-Handle")));
}
