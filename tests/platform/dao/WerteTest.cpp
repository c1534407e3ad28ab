/*
 * Checks the round trip of single values through DAO fields: a value is set on a new row, stored,
 * found again by bookmark and compared with the expected type and content, or refused with an
 * expected error number. One table with a column per field type serves the first two tests. The
 * second goes past the fields and looks at what SQLite really holds, since SQL text works on that
 * form. The last one builds its own table and shows that amounts kept as whole ten-thousandths add
 * up without rounding.
 */
#include "DaoTestHilfe.h"

using namespace daotest;

namespace {

// Names the type along with the value, because a failure is often only a matter of type: Integer 2
// and Long 2 would otherwise print alike. Currency is printed raw, so 1.5 appears as 15000.
// Seventeen digits are enough to tell any two different doubles apart. A type that is not listed
// gives an empty text.
QString zeige(const Variant& v) {
    switch (v.typ()) {
    case vb::VarType::Empty: return QStringLiteral("Empty");
    case vb::VarType::Null: return QStringLiteral("Null");
    case vb::VarType::Boolean: return QStringLiteral("Boolean ") + QString::number(v.ganzWert());
    case vb::VarType::Integer: return QStringLiteral("Integer ") + QString::number(v.ganzWert());
    case vb::VarType::Long: return QStringLiteral("Long ") + QString::number(v.ganzWert());
    case vb::VarType::Currency: return QStringLiteral("Currency ") + QString::number(v.currencyWert().roh());
    case vb::VarType::Single: return QStringLiteral("Single ") + QString::number(v.doubleWert(), 'g', 17);
    case vb::VarType::Double: return QStringLiteral("Double ") + QString::number(v.doubleWert(), 'g', 17);
    case vb::VarType::Date: return QStringLiteral("Date ") + QString::number(v.doubleWert(), 'g', 17);
    case vb::VarType::String: return QStringLiteral("String \"") + v.textWert() + u'"';
    }
    return {};
}

class DaoWerte : public DaoTest {
protected:
    void SetUp() override {
        db = neu();
        tabelleAnlegen(db, QStringLiteral("Werte"),
                       QStringLiteral("Ja,1,0;Ganz,3,0;Lang,4,0;Betrag,5,0;Einfach,6,0;Doppelt,7,0;Datum,8,0;"
                                      "Kurz,10,5;Leer,10,5;Notiz,12,0;Pflicht,10,10"));
        // Kurz and Leer have the same type and size, so the differing results for "" come from
        // this setting alone. Pflicht refuses Null, which means that every row the tests add has
        // to fill it.
        TableDef td = db.TableDefs(QStringLiteral("Werte"));
        td.Fields(QStringLiteral("Kurz")).SetAllowZeroLength(false);
        td.Fields(QStringLiteral("Pflicht")).SetRequired(true);
    }
    Database db;
};

}  // namespace

// What goes in comes back as Jet keeps it, or fails with Jet's (or VB's) number.
TEST_F(DaoWerte, WieJetSieSpeichert) {
    // The length is given because fromUtf8 would otherwise stop at the zero character and leave
    // only "a".
    const QString mitNul = QString::fromUtf8("a\0b", 3);
    // With fehler at 0 the value read back must match aus; with another number the case ends at
    // the refusal and aus is not looked at.
    struct Fall {
        const char* feld;
        Variant ein;
        Variant aus;
        long fehler;
    };
    // Rounding goes to the even neighbour for Currency too: raw 15000 is 1.5 and becomes Long 2. A
    // number outside the range gives 6, as 32768 does for Ganz, while text that is no number gives
    // 3421. Texts are read and written in the German form, so "1.234,56" is raw 12345600 and 12.5
    // becomes "12,5" in Notiz.
    const Fall faelle[] = {
        {"Ja", Variant(true), Variant(true), 0},
        {"Ja", Variant(5), Variant(true), 0},
        {"Ja", Variant(0), Variant(false), 0},
        {"Ja", Variant("Falsch"), Variant(false), 0},
        {"Ganz", Variant(32767), Variant(int16_t(32767)), 0},
        {"Ganz", Variant(-32768), Variant(int16_t(-32768)), 0},
        {"Ganz", Variant(32768), {}, 6},
        {"Ganz", Variant(2.5), Variant(int16_t(2)), 0},   // banker's rounding
        {"Ganz", Variant(3.5), Variant(int16_t(4)), 0},
        {"Ganz", Variant("12"), Variant(int16_t(12)), 0},
        {"Ganz", Variant("zwölf"), {}, 3421},
        {"Lang", Variant(2147483647), Variant(int32_t(2147483647)), 0},
        {"Lang", Variant(2147483648.0), {}, 6},
        {"Lang", Variant(vb::Currency::ausRoh(15000)), Variant(int32_t(2)), 0},
        {"Betrag", Variant(vb::Currency::ausRoh(12345)), Variant(vb::Currency::ausRoh(12345)), 0},
        {"Betrag", Variant(0.1), Variant(vb::Currency::ausRoh(1000)), 0},
        {"Betrag", Variant("1.234,56"), Variant(vb::Currency::ausRoh(12345600)), 0},
        {"Betrag", Variant(-7), Variant(vb::Currency::ausRoh(-70000)), 0},
        {"Betrag", Variant("abc"), {}, 3421},
        {"Einfach", Variant(0.1), Variant(0.1f), 0},
        {"Doppelt", Variant(0.1), Variant(0.1), 0},
        {"Datum", Variant::Datum(45366.75), Variant::Datum(45366.75), 0},
        {"Datum", Variant("15.03.2024"), Variant::Datum(45366), 0},
        {"Kurz", Variant("abcde"), Variant("abcde"), 0},
        {"Kurz", Variant("abcdef"), {}, 3163},
        {"Kurz", Variant(""), {}, 3315},
        {"Kurz", Variant::Null(), Variant::Null(), 0},
        {"Leer", Variant(""), Variant(""), 0},
        {"Leer", Variant::Null(), Variant::Null(), 0},
        {"Leer", Variant("Grüße"), Variant("Grüße"), 0},
        {"Notiz", Variant(mitNul), Variant(mitNul), 0},
        {"Notiz", Variant(12.5), Variant("12,5"), 0},
        {"Pflicht", Variant::Null(), {}, 3314},
    };
    Recordset rs = db.OpenRecordset(QStringLiteral("Werte"), dbOpenTable);
    for (const Fall& f : faelle) {
        const QString feld = QString::fromLatin1(f.feld);
        SCOPED_TRACE(feld + u' ' + zeige(f.ein));
        rs.AddNew();
        // Filled in so that Update can fail only because of the field under test. The Pflicht case
        // must go without it, as it tests the missing value itself.
        if (feld != QLatin1String("Pflicht")) rs.Fields(QStringLiteral("Pflicht")).SetValue(Variant("x"));
        // Setting and storing share one call, so a case passes whether the value is refused on
        // assignment or only when the row is written.
        long nr = fehlerNr([&] {
            rs.Fields(feld).SetValue(f.ein);
            rs.Update();
        });
        EXPECT_EQ(nr, f.fehler);
        if (nr != 0) {
            EXPECT_EQ(rs.EditMode(), dbEditAdd);  // a refused value leaves the new row open
            // The recordset is shared by all cases, so the open row has to be dropped before the
            // next AddNew.
            rs.CancelUpdate();
            continue;
        }
        // Update does not make the new row the current one; without this jump the value would be
        // read from another row.
        rs.SetBookmark(rs.LastModified());
        Variant v = rs.Fields(feld).Value();
        EXPECT_TRUE(v.identisch(f.aus)) << zeige(v).toStdString() << " statt " << zeige(f.aus).toStdString();
    }
}

// The stored form that SQL (and the translator) relies on.
TEST_F(DaoWerte, SpeicherformInSql) {
    Recordset rs = db.OpenRecordset(QStringLiteral("Werte"));
    rs.AddNew();
    rs.Fields(QStringLiteral("Ja")).SetValue(Variant(true));
    rs.Fields(QStringLiteral("Betrag")).SetValue(Variant(vb::Currency::ausRoh(123456)));
    rs.Fields(QStringLiteral("Datum")).SetValue(Variant::Datum(45366.25));
    rs.Fields(QStringLiteral("Einfach")).SetValue(Variant(0.1));
    rs.Fields(QStringLiteral("Leer")).SetValue(Variant(""));
    rs.Fields(QStringLiteral("Pflicht")).SetValue(Variant("x"));
    rs.Update();
    // Read as plain SQLite columns, without Jet types, so that typeof shows the storage class.
    Anweisung a(db, "SELECT typeof(Ja), Ja, typeof(Betrag), Betrag, typeof(Datum), Datum, Einfach, "
                    "typeof(Leer), typeof(Kurz) FROM Werte");
    ASSERT_TRUE(a.Schritt());
    EXPECT_EQ(a.Spalte(0).textWert(), QStringLiteral("integer"));
    // True is stored as -1, as in VB, so SQL that compares with 1 would miss it.
    EXPECT_EQ(a.Spalte(1).ganzWert(), -1);
    EXPECT_EQ(a.Spalte(2).textWert(), QStringLiteral("integer"));
    EXPECT_EQ(a.Spalte(3).ganzWert(), 123456);
    EXPECT_EQ(a.Spalte(4).textWert(), QStringLiteral("real"));
    EXPECT_EQ(a.Spalte(5).doubleWert(), 45366.25);
    // The Single column keeps the nearest float, widened to double, which differs from the double
    // 0.1.
    EXPECT_EQ(a.Spalte(6).doubleWert(), static_cast<double>(0.1f));
    EXPECT_EQ(a.Spalte(7).textWert(), QStringLiteral("text"));  // "" is not Null
    EXPECT_EQ(a.Spalte(8).textWert(), QStringLiteral("null"));
}

// A million amounts: the SQL sum, the sum read through the recordset and the
// C++ sum agree to the last ten-thousandth.
TEST_F(DaoWerte, MillionBetraegeExakt) {
    tabelleAnlegen(db, QStringLiteral("Summe"), QStringLiteral("Betrag,5,0"));
    // Writes raw units straight into the column. For i = 1 this is 7919 - 100000 + 1000 = -91081,
    // or -9.1081; all amounts lie between -99000 and 101000 raw. The loop below must use the same
    // formula.
    db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                        "INSERT INTO Summe(Betrag) SELECT (i * 7919) % 200001 - 100000 + 1000 FROM n");
    vb::Currency erwartet;
    double alsDouble = 0;
    // The counter has 64 bits because i * 7919 reaches 7919000000, beyond the range of 32 bits.
    for (int64_t i = 1; i <= 1000000; ++i) {
        erwartet += vb::Currency::ausRoh((i * 7919) % 200001 - 100000 + 1000);
        alsDouble += static_cast<double>((i * 7919) % 200001 - 100000 + 1000) / 10000.0;
    }
    Anweisung a(db, "SELECT sum(Betrag) FROM Summe");
    ASSERT_TRUE(a.Schritt());
    // SQLite returns a bare integer for the sum; the type passed here makes it a Currency again.
    EXPECT_EQ(a.Spalte(0, dbCurrency).currencyWert(), erwartet);
    vb::Currency gelesen;
    Recordset rs = db.OpenRecordset(QStringLiteral("Summe"));
    // Fetched once: the Field follows the current row, so the loop needs no lookup by name for
    // each of the million rows.
    Field betrag = rs.Fields(QStringLiteral("Betrag"));
    long n = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++n) gelesen += betrag.Value().currencyWert();
    EXPECT_EQ(n, 1000000);
    EXPECT_EQ(gelesen, erwartet);
    EXPECT_NE(alsDouble, erwartet.toDouble());  // what REAL storage would have lost
}
