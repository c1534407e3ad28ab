// dBase III tables written byte by byte: every field type, memos, deleted
// records, the language byte, and files that lie about themselves.

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FremdUmgebung.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/fremd/Dbase.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Dosseiten.h"

using namespace fremdtest;
using dao::fremd::DbaseDatei;

namespace {

// Returns the number of the vb::Fehler that f throws, or 0 if it throws nothing. An exception of
// another type is not caught and fails the test.
long fehlerNr(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Fehler& e) {
        return e.Nummer();
    }
    return 0;
}

// The values a one-field file gives, one record for each raw text.
std::vector<vb::Variant> feldwerte(const DbaseFeld& feld, const std::vector<QByteArray>& roh) {
    // The file has no memo part, so this works for every field type but M. No record is marked
    // deleted, so result i belongs to raw text i.
    DbaseAufbau a;
    a.version = 0x03;
    a.felder = {feld};
    for (const QByteArray& r : roh) a.saetze.push_back({r});
    a.geloescht.assign(roh.size(), false);
    auto d = DbaseDatei::AusBytes(DbaseBauen(a), std::nullopt, false);
    std::vector<vb::Variant> werte;
    while (d->Naechste()) werte.push_back(d->Wert(0));
    return werte;
}

// Builds the table and, through the two reference parameters, its memo file. Callers must pass on
// dbt only after this call has filled it.
DbaseAufbau alleTypen(std::vector<int>& bloecke, QByteArray& dbt) {
    // The memos come first because the records refer to their block numbers. The first memo fits
    // into block 1; the second has 700 + 2 end bytes and takes blocks 2 and 3, so bloecke becomes
    // 1 and 2.
    dbt = DbtBauen({QByteArray("Erste Notiz\r\nzweite Zeile"), QByteArray(700, 'x')}, bloecke);
    DbaseAufbau a;
    // 0x83 marks a dBase III table with a memo file.
    a.version = 0x83;
    // NR with five digits fits a Long, whereas GROSS has ten digits and could exceed it, so a
    // Double is expected there even without decimals.
    a.felder = {{"NAME", 'C', 10}, {"NR", 'N', 5}, {"BETRAG", 'N', 12, 2}, {"GROSS", 'N', 10},
                {"FAKTOR", 'F', 10, 3}, {"DATUM", 'D', 8}, {"AKTIV", 'L', 1}, {"NOTIZ", 'M', 10}};
    // The third record is blank but for "?" in the logical field and its memo, and the fourth has
    // negative numbers and a lower-case "n".
    a.saetze = {{"Kasse", "42", "1234.50", "1234567890", "0.125", "20240315", "T", QByteArray::number(bloecke[0])},
                {"Gelöscht", "1", "", "", "", "", "F", ""},
                {"", "", "", "", "", "", "?", QByteArray::number(bloecke[1])},
                {"Bank", "-7", "-0.01", "", "", "20241231", "n", ""}};
    a.geloescht = {false, true, false, false};
    return a;
}

}  // namespace

TEST(Dbase, AlleFeldtypenMitMemoUndGeloeschtenSaetzen) {
    std::vector<int> bloecke;
    QByteArray dbt;
    const DbaseAufbau a = alleTypen(bloecke, dbt);
    auto d = DbaseDatei::AusBytes(DbaseBauen(a), dbt, false);
    const std::vector<dao::FeldInfo>& f = d->Felder();
    ASSERT_EQ(f.size(), 8u);
    const int typen[] = {dao::dbText, dao::dbLong, dao::dbDouble, dao::dbDouble,
                         dao::dbDouble, dao::dbDate, dao::dbBoolean, dao::dbMemo};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(f[i].typ, typen[i]) << f[i].name.toStdString();
    EXPECT_EQ(f[0].groesse, 10);
    // The count includes the deleted record, although only three records are delivered below.
    EXPECT_EQ(d->Satzanzahl(), 4);

    ASSERT_TRUE(d->Naechste());
    EXPECT_EQ(d->Wert(0).textWert(), QStringLiteral("Kasse"));
    EXPECT_TRUE(d->Wert(1).identisch(vb::Variant(int32_t(42))));
    EXPECT_DOUBLE_EQ(d->Wert(2).doubleWert(), 1234.5);
    EXPECT_DOUBLE_EQ(d->Wert(3).doubleWert(), 1234567890.0);
    EXPECT_DOUBLE_EQ(d->Wert(4).doubleWert(), 0.125);
    ASSERT_TRUE(d->Wert(5).istDatum());
    EXPECT_DOUBLE_EQ(d->Wert(5).doubleWert(), vb::DateSerial(2024, 3, 15));
    EXPECT_TRUE(d->Wert(6).identisch(vb::Variant(true)));
    EXPECT_EQ(d->Wert(7).textWert(), QStringLiteral("Erste Notiz\r\nzweite Zeile"));

    // The deleted record is passed over; blanks are Null.
    ASSERT_TRUE(d->Naechste());
    // Field 6 holds "?", which is neither true nor false and reads as Null like the blank fields
    // before it.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(d->Wert(i).istNull()) << i;
    // 700 characters are more than one block of 512, so the memo must be read on across the block
    // boundary up to its end mark.
    EXPECT_EQ(d->Wert(7).textWert(), QString(700, u'x'));
    ASSERT_TRUE(d->Naechste());
    EXPECT_TRUE(d->Wert(1).identisch(vb::Variant(int32_t(-7))));
    EXPECT_TRUE(d->Wert(6).identisch(vb::Variant(false)));
    EXPECT_TRUE(d->Wert(7).istNull());
    EXPECT_FALSE(d->Naechste());
}

// A whole-number field holds at most nine digits, but a damaged file may put
// an exponent there: a number beyond a Long reads as Null, like the writer's
// overflow mark, instead of an overflow error out of the import.
TEST(Dbase, GanzzahlUeberLongIstNull) {
    // The limits of a Long are 2147483647 and -2147483648: 3e9 lies beyond and gives Null, while
    // 2.14e9 and -2.147e9 lie just inside and must keep their value.
    const std::vector<std::pair<QByteArray, std::optional<int32_t>>> faelle = {
        {"9e99", std::nullopt},       {"-9e99", std::nullopt},      {"*********", std::nullopt},
        {"3e9", std::nullopt},        {"2.14e9", 2140000000},       {"-2.147e9", -2147000000},
        {"42", 42},
    };
    std::vector<QByteArray> roh;
    for (const auto& fall : faelle) roh.push_back(fall.first);
    const std::vector<vb::Variant> werte = feldwerte({"NR", 'N', 9}, roh);
    // Checked before the loop indexes both lists; one dropped record would also shift all later
    // values against their expectation.
    ASSERT_EQ(werte.size(), faelle.size());
    for (size_t i = 0; i < faelle.size(); ++i) {
        const auto& [text, erwartet] = faelle[i];
        if (erwartet)
            EXPECT_TRUE(werte[i].identisch(vb::Variant(*erwartet))) << text.constData();
        else
            EXPECT_TRUE(werte[i].istNull()) << text.constData();
    }
}

// An amount with a decimal comma, as German writers store it, keeps its value;
// text that is no number stays Null.
TEST(Dbase, DezimalkommaImBetrag) {
    // One comma counts as the decimal sign. A point together with a comma, as in "1.234,56", or a
    // second comma makes the text no number, so the result is Null and not a shortened amount.
    const std::vector<std::pair<QByteArray, std::optional<double>>> faelle = {
        {"12,34", 12.34}, {"-0,5", -0.5}, {"1234.56", 1234.56}, {"1.234,56", std::nullopt},
        {"1,2,3", std::nullopt}, {"**********", std::nullopt},
    };
    std::vector<QByteArray> roh;
    for (const auto& fall : faelle) roh.push_back(fall.first);
    const std::vector<vb::Variant> werte = feldwerte({"BETRAG", 'N', 12, 2}, roh);
    ASSERT_EQ(werte.size(), faelle.size());
    for (size_t i = 0; i < faelle.size(); ++i) {
        const auto& [text, erwartet] = faelle[i];
        if (erwartet)
            EXPECT_DOUBLE_EQ(werte[i].doubleWert(), *erwartet) << text.constData();
        else
            EXPECT_TRUE(werte[i].istNull()) << text.constData();
    }
}

// The language byte chooses the code page; without one the box does.
TEST(Dbase, SprachbyteWaehltDieCodepage) {
    // All three bytes lie above ASCII, where the code pages differ: 0xD5 is ı in page 850 but Õ in
    // 1252. A wrongly chosen page therefore changes the text.
    const QByteArray roh("\x84\xD5\xE4");
    struct Fall {
        uint8_t sprache;
        bool oem;
        // A known language byte wins over the box, as 0x01 shows with both settings. Only for 0x00
        // does oem decide, between 850 and 1252.
        int seite;
    } faelle[] = {{0x01, false, 437}, {0x01, true, 437}, {0x02, false, 850}, {0x03, true, 1252},
                  {0x57, true, 1252}, {0x00, true, 850}, {0x00, false, 1252}};
    for (const Fall& f : faelle) {
        DbaseAufbau a;
        a.sprache = f.sprache;
        a.felder = {{"TEXT", 'C', 5}};
        a.saetze = {{roh}};
        auto d = DbaseDatei::AusBytes(DbaseBauen(a), std::nullopt, f.oem);
        ASSERT_TRUE(d->Naechste());
        const QString erwartet = f.seite == 437   ? vb::Cp437Dekodieren(roh)
                                 : f.seite == 850 ? vb::Cp850Dekodieren(roh)
                                                  : vb::Cp1252Dekodieren(roh);
        EXPECT_EQ(d->Wert(0).textWert(), erwartet) << int(f.sprache) << ' ' << f.oem;
    }
    // The expectations in the loop come from the decoders themselves, so two of them are pinned
    // here to fixed text.
    EXPECT_EQ(vb::Cp850Dekodieren(roh), QStringLiteral("äıõ"));
    EXPECT_EQ(vb::Cp1252Dekodieren(roh), QStringLiteral("„Õä"));
}

// A cut file, a lying header, a descriptor past the header, a missing memo
// file: 3049, never a read past the end.
TEST(Dbase, BeschaedigteDateienGeben3049) {
    // The sound starting point that most cases damage: a header of 32 + 2 * 32 + 1 = 97 bytes, ten
    // records of 16 bytes and the end mark, 258 bytes in all.
    auto aufbau = [] {
        DbaseAufbau a;
        a.felder = {{"NAME", 'C', 10}, {"NR", 'N', 5}};
        for (int i = 0; i < 10; ++i) a.saetze.push_back({"Satz", QByteArray::number(i)});
        return a;
    };
    struct Fall {
        const char* was;
        std::function<QByteArray()> datei;
        // nullopt stands for a missing memo file, which is not the same as one that is present but
        // has only its header block.
        std::optional<QByteArray> dbt;
    };
    const std::vector<Fall> faelle = {
        {"1.000.000 Sätze angegeben, 10 vorhanden",
         [&] {
             DbaseAufbau a = aufbau();
             a.anzahl = 1000000;
             return DbaseBauen(a);
         },
         std::nullopt},
        {"Feldbeschreibung hinter dem Kopf",
         [&] {
             QByteArray b = DbaseBauen(aufbau());
             le16(b, 8, 48);  // the second descriptor would end past byte 48
             return b;
         },
         std::nullopt},
        {"abgeschnitten",
         [&] {
             QByteArray b = DbaseBauen(aufbau());
             // Takes the end mark and nine bytes of the last record, so the header still promises
             // ten records while the tenth is incomplete.
             return b.left(b.size() - 10);
         },
         std::nullopt},
        {"Memodatei fehlt",
         [&] {
             DbaseAufbau a = aufbau();
             a.version = 0x83;
             // The records get no value for this field and are padded with blanks. The missing
             // memo file must be reported although no record points to a memo.
             a.felder.push_back({"NOTIZ", 'M', 10});
             return DbaseBauen(a);
         },
         std::nullopt},
        {"Memo hinter dem Ende der Memodatei",
         [&] {
             DbaseAufbau a;
             a.version = 0x83;
             a.felder = {{"NOTIZ", 'M', 10}};
             // Block 99 would start at byte 99 * 512 = 50688, but the memo file given below has
             // only 512 bytes.
             a.saetze = {{"99"}};
             return DbaseBauen(a);
         },
         QByteArray(512, '\0')},
        {"keine dBase-Datei", [] { return QByteArray("Kontonummer;Name\r\n"); }, std::nullopt},
        {"leer", [] { return QByteArray(); }, std::nullopt},
        {"Kopflänge über das Dateiende",
         [&] {
             QByteArray b = DbaseBauen(aufbau());
             // The header claims 60000 bytes in a file of 258.
             le16(b, 8, 60000);
             return b;
         },
         std::nullopt},
    };
    for (const Fall& f : faelle) {
        // Opening and reading to the end run inside one call, since some damage shows only when a
        // record is fetched; the error may come from either step.
        EXPECT_EQ(fehlerNr([&] {
                      auto d = DbaseDatei::AusBytes(f.datei(), f.dbt, false);
                      while (d->Naechste()) {
                      }
                  }),
                  3049)
            << f.was;
    }
}

// The folder opened with "dBase III;" has its .DBF files as tables, found
// without regard to case, read only.
TEST(Dbase, OrdnerAlsDatenbank) {
    QTemporaryDir ordner;
    std::vector<int> bloecke;
    QByteArray dbt;
    // alleTypen fills dbt while this line runs, so the memo file can only be written after it.
    schreiben(ordner.filePath(QStringLiteral("KUNDEN.DBF")), DbaseBauen(alleTypen(bloecke, dbt)));
    // The lower-case name differs from KUNDEN.DBF on purpose: the memo file too has to be found
    // without regard to case.
    schreiben(ordner.filePath(QStringLiteral("kunden.dbt")), dbt);
    dao::Database db = dao::DBEngine::OpenDatabase(ordner.path(), false, true, QStringLiteral("DBase III;"));
    EXPECT_FALSE(db.Updatable());
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("kunden.dbf"), dao::dbOpenDynaset, dao::dbReadOnly);
    EXPECT_EQ(rs.Fields(QStringLiteral("DATUM")).Type(), dao::dbDate);
    EXPECT_EQ(rs.Fields(QStringLiteral("NR")).Type(), dao::dbLong);
    EXPECT_EQ(rs.Fields(QStringLiteral("NOTIZ")).Type(), dao::dbMemo);
    // In DAO the RecordCount of a dynaset counts the records visited so far, so it is complete
    // only after moving to the last one. The deleted record is not among the three.
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.MoveFirst();
    EXPECT_EQ(rs.Wert(QStringLiteral("NAME")).textWert(), QStringLiteral("Kasse"));
    // 3027 is the DAO error for a database or object that is read-only.
    EXPECT_EQ(fehlerNr([&] { rs.Edit(); }), 3027);
    // A name that is no file of the folder, or leaves it, opens nothing.
    EXPECT_NE(fehlerNr([&] { db.OpenRecordset(QStringLiteral("../KUNDEN.DBF"), dao::dbOpenDynaset, dao::dbReadOnly); }), 0);
    // Only the fact of an error is required here, not a particular number.
    EXPECT_NE(fehlerNr([&] { db.OpenRecordset(QStringLiteral("fehlt.dbf"), dao::dbOpenDynaset, dao::dbReadOnly); }), 0);
    db.Close();
}
