/*
 * Tests changing an account number everywhere it is stored. Tables listing the referring columns
 * drive the tests: each entry gets one row with the account and one with another number,
 * KontonummerAendern runs once, and the rows are counted by old and new number. The tests also
 * check that the change is all or nothing and that an attempt, successful or not, leaves one entry
 * in Aktionsprotokoll. With a direct connection the rows are spread over two databases.
 */
#include "Verknuepfung.h"
#include "posting/Kontonummer.h"
#include "posting/UStKuerzel.h"

namespace {

using vb::Variant;

// wirdGeaendert false marks a column that must still hold the old number afterwards, so the
// expected counts are swapped for it.
struct Verweis {
    const char* tabelle;
    const char* spalte;
    bool wirdGeaendert;
};

// Every table that refers to an account by number, and the ones that keep
// the old number on purpose.
const Verweis verweise[] = {
    {"Konten", "AutomatikUST", true},         {"Kontenwerte", "KontoNr", true},
    {"Buchungsvorlagen", "Ausgangskonto", true}, {"Buchungsvorlagen", "Gegenkonto", true},
    {"Buchungsvorlagen", "UStKonto", true},   {"Journal", "Ausgangskonto", true},
    {"Journal", "Gegenkonto", true},          {"Journal", "UStKonto", true},
    {"UStKuerzel", "UStKonto", true},         {"JournalHistorie", "Ausgangskonto", false},
    {"Vorgang", "Ausgangskonto", false},
};

// Columns checked with the direct connection alone; that test adds them to the schema itself
// before it fills them.
const Verweis direktVerweise[] = {
    {"Konten", "AutomatikPrivat", true}, {"Anlagen", "Ausgangskonto", true}, {"Anlagen", "Gegenkonto", true},
    {"Splittbuchungen", "KontoNr", true}, {"Splittvorlagen", "KontoNr", true},
};

class Kontonummer : public PostingTest {
protected:
    // Names the schema explicitly so that a statement reaches the tables of the database handed
    // in, as the client and the direct database can have tables of the same name.
    QByteArray t(dao::Database& d, const char* tabelle) {
        return "\"" + d.schemaName().toUtf8() + "\"." + tabelle;
    }
    // One row holding the account in the column and one holding another.
    void verweisAnlegen(dao::Database& d, const Verweis& v, const QString& konto, int16_t n) {
        const QByteArray tab = t(d, v.tabelle);
        const QByteArray s = v.spalte;
        const QByteArray tabelle = v.tabelle;
        // 1300 is the control row: a change without a proper condition would hit it too.
        for (const QString& wert : {konto, QStringLiteral("1300")}) {
            // Konten needs a KontoNr of its own beside the tested column. It is built from n and
            // the value, e.g. K11200 for n = 1 and 1200, so repeated calls for this table must
            // pass different n. In UStKuerzel the tested account gets number 0, the entry a test
            // later reads as UStKuerzelListe[0].
            if (tabelle == "Konten")
                d.SqliteAusfuehren("INSERT INTO " + tab + "(KontoNr, " + s + ") VALUES(?1, ?2)",
                                   {Variant(QString("K%1%2").arg(n).arg(wert)), Variant(wert)});
            else if (tabelle == "Kontenwerte")
                d.SqliteAusfuehren("INSERT INTO " + tab + "(KontoNr, Buchungsjahr) VALUES(?1, ?2)",
                                   {Variant(wert), Variant(int16_t(2024))});
            else if (tabelle == "UStKuerzel")
                d.SqliteAusfuehren("INSERT INTO " + tab + "(LfdNr, Nr, " + s + ", UStProzent) VALUES(?1, ?1, ?2, 190000)",
                                   {Variant(int16_t(wert == konto ? 0 : 1)), Variant(wert)});
            else
                d.SqliteAusfuehren("INSERT INTO " + tab + "(" + s + ") VALUES(?1)", {Variant(wert)});
        }
    }
    int anzahl(dao::Database& d, const Verweis& v, const QString& konto) {
        dao::Anweisung a(d, "SELECT COUNT(*) FROM " + t(d, v.tabelle) + " WHERE " + v.spalte + " = ?1");
        a.Binden(1, Variant(konto));
        a.Schritt();
        const int n = vb::CLng(a.Spalte(0));
        a.Zuruecksetzen();
        return n;
    }
    std::vector<std::pair<QString, QString>> protokoll() {
        std::vector<std::pair<QString, QString>> p;
        dao::Anweisung a(db(), "SELECT Aktion, Hinweis FROM Aktionsprotokoll ORDER BY LfdNr");
        while (a.Schritt()) p.emplace_back(a.Spalte(0).textWert(), a.Spalte(1).textWert());
        return p;
    }
};

TEST_F(Kontonummer, NeueNummerInJederVerweisendenTabelle) {
    // The apostrophes would end an SQL literal early if a number were pasted in unescaped, and the
    // umlaut checks the encoding on the way.
    const QString alt = "O'12", neu = U("Ä'13");
    int16_t n = 0;
    for (const Verweis& v : verweise) verweisAnlegen(db(), v, alt, ++n);
    // The list in memory is loaded with the old number, after the rows exist, so that the check of
    // UStKuerzelListe below shows it being brought up to date.
    UStKuerzelLaden();
    ASSERT_TRUE(KontonummerAendern(neu, alt));
    for (const Verweis& v : verweise) {
        SCOPED_TRACE(std::string(v.tabelle) + "." + v.spalte);
        EXPECT_EQ(anzahl(db(), v, alt), v.wirdGeaendert ? 0 : 1);
        EXPECT_EQ(anzahl(db(), v, neu), v.wirdGeaendert ? 1 : 0);
        EXPECT_EQ(anzahl(db(), v, "1300"), 1);
    }
    EXPECT_EQ(m.UStKuerzelListe[0].UStKonto, neu);
    EXPECT_TRUE(anzeige.meldungen.empty());
    const auto p = protokoll();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].first, U("Änderung Sachkonto-Nummer"));
    EXPECT_EQ(p[0].second, U("Konto-Nr alt: O'12 Konto-Nr neu: Ä'13 Ohne Fehler geändert."));
    EXPECT_EQ(anzeige.hilfetexte, (std::vector<QString>{"Daten werden geändert. Bitte warten...", ""}));
    EXPECT_EQ(anzeige.mauszeiger, 0);
}

// No row holds 1999, so nothing is updated; that counts as success, not as an error.
TEST_F(Kontonummer, KontoOhneVerweiseGelingtUndWirdProtokolliert) {
    EXPECT_TRUE(KontonummerAendern("2000", "1999"));
    ASSERT_EQ(protokoll().size(), 1u);
    EXPECT_TRUE(protokoll()[0].second.endsWith(U(" Ohne Fehler geändert.")));
}

TEST_F(Kontonummer, FehlerNimmtAllesZurueckUndWirdProtokolliert) {
    int16_t n = 0;
    for (const Verweis& v : verweise) verweisAnlegen(db(), v, "1200", ++n);
    // A long error text: the note exceeds the log field and is cut, not lost.
    const QString lang(300, u'x');
    // Only updates of Journal fail, so changes already made to other tables have to be rolled back
    // as well.
    db().SqliteAusfuehren("CREATE TRIGGER gesperrt BEFORE UPDATE ON Journal BEGIN SELECT RAISE(ABORT, '" +
                          lang.toUtf8() + "'); END");
    EXPECT_FALSE(KontonummerAendern("1210", "1200"));
    for (const Verweis& v : verweise) {
        SCOPED_TRACE(std::string(v.tabelle) + "." + v.spalte);
        EXPECT_EQ(anzahl(db(), v, "1200"), 1);
        EXPECT_EQ(anzahl(db(), v, "1210"), 0);
    }
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.gemeldet(U("Beim Ändern der mit der Konto-Nr verbundenen Daten sind Fehler aufgetreten!\r\rNr: ")));
    const auto p = protokoll();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].second.startsWith(U("Konto-Nr alt: 1200 Konto-Nr neu: 1210 Fehler beim Ändern! Nr: ")));
    // The 300 characters of the trigger text alone exceed 255, so the note must fill the field
    // exactly.
    EXPECT_EQ(p[0].second.size(), 255);
    EXPECT_EQ(anzeige.mauszeiger, 0);
}

TEST_F(Kontonummer, DirektverbindungAendertAuchDieVerknuepftenTabellen) {
    ASSERT_TRUE(DirektverbindungEinrichten(daten));
    dao::Database& direkt = m.DirektDatenbank;
    direkt.SqliteAusfuehren("ALTER TABLE " + t(direkt, "Konten") + " ADD COLUMN AutomatikPrivat TEXT");
    direkt.SqliteAusfuehren("CREATE TABLE " + t(direkt, "Anlagen") + "(Ausgangskonto TEXT, Gegenkonto TEXT)");
    direkt.SqliteAusfuehren("CREATE TABLE " + t(direkt, "Splittbuchungen") + "(KontoNr TEXT)");
    direkt.SqliteAusfuehren("CREATE TABLE " + t(direkt, "Splittvorlagen") + "(KontoNr TEXT)");
    int16_t n = 0;
    for (const Verweis& v : direktVerweise) verweisAnlegen(direkt, v, "1200", ++n);
    for (const Verweis& v : verweise) {
        if (!v.wirdGeaendert) continue;
        // UStKuerzel stays in the client database even with the direct connection. n runs on from
        // the loop above so that the KontoNr values in Konten remain distinct.
        verweisAnlegen(QByteArray(v.tabelle) == "UStKuerzel" ? db() : direkt, v, "1200", ++n);
    }
    ASSERT_TRUE(KontonummerAendern("1210", "1200"));
    for (const Verweis& v : direktVerweise) {
        SCOPED_TRACE(std::string(v.tabelle) + "." + v.spalte);
        EXPECT_EQ(anzahl(direkt, v, "1200"), 0);
        EXPECT_EQ(anzahl(direkt, v, "1210"), 1);
    }
    for (const Verweis& v : verweise) {
        if (!v.wirdGeaendert) continue;
        SCOPED_TRACE(std::string(v.tabelle) + "." + v.spalte);
        dao::Database& d = QByteArray(v.tabelle) == "UStKuerzel" ? db() : direkt;
        EXPECT_EQ(anzahl(d, v, "1210"), 1);
    }
    // The log stays with the client.
    EXPECT_EQ(protokoll().size(), 1u);
}

}  // namespace
