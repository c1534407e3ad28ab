/*
 * Writes key rows straight into the tables with SQL and then checks two answers: which key comes
 * next for a kind, and whether a given key is free. Kinds are plain numbers; `ort` turns one into
 * the table and column to fill, and `text` makes results comparable with their type. The last test
 * puts different rows into the client database and a directly linked one, so the answer itself
 * shows which of the two was read.
 */
#include "Verknuepfung.h"
#include "posting/Schluessel.h"

namespace {

using vb::Variant;

class Schluessel : public PostingTest {
protected:
    // The schema name comes from the database passed in, so the same helper fills the client
    // database or the linked one. Table and column are pasted into the SQL and must be plain
    // literals; only the value is bound.
    void zeilen(dao::Database& d, const char* tabelle, const char* feld, const std::vector<Variant>& werte) {
        for (const Variant& w : werte)
            d.SqliteAusfuehren("INSERT INTO \"" + d.schemaName().toUtf8() + "\"." + tabelle + "(" + feld + ") VALUES(?1)",
                               {w});
    }
    // Has to cover every table `ort` can return, or rows of one case would shift the next key of a
    // later one.
    void leeren() {
        for (const char* t : {"Konten", "Journal", "Buchungsvorlagen", "Kostenstellen", "Kunden", "Artikel", "Vorgang"})
            db().SqliteAusfuehren(QByteArray("DELETE FROM ") + t);
    }
    // The prefix makes the type part of the comparison: text 0001 gives T:0001 and the number 1
    // gives N:1, so a key of the right value but the wrong type fails.
    static std::string text(const Variant& v) {
        if (v.istEmpty()) return "<leer>";
        return (v.istText() ? "T:" : "N:") + vb::CStr(v).toStdString();
    }
};

struct Fall {
    const char* name;
    int16_t art;
    std::vector<Variant> schluessel;  // keys in the table
    bool erweitern;
    Variant erwartet;
};

Variant T(const char* s) { return Variant(QString::fromUtf8(s)); }
Variant L(int32_t n) { return Variant(n); }

struct Ort {
    const char* tabelle;
    const char* feld;
};
// Kind 2003 reaches Vorgang through the default branch, as would any number not listed.
Ort ort(int16_t art) {
    switch (art) {
    case 1: return {"Konten", "KontoNr"};
    case 2: return {"Journal", "LfdNr"};
    case 3: return {"Buchungsvorlagen", "Nr"};
    case 5: return {"Kostenstellen", "Kostenstelle"};
    case 2001: return {"Kunden", "Nr"};
    case 2002: return {"Artikel", "Nr"};
    default: return {"Vorgang", "RgNr"};
    }
}

TEST_F(Schluessel, NaechsterSchluesselJeArt) {
    // Keys 1 to 1999 without a gap, plus one far above. The expected 2000 shows that the high key
    // is passed over instead of giving 2000000006.
    std::vector<Variant> bisNeunzehnhundert;
    for (int32_t i = 1; i <= 1999; ++i) bisNeunzehnhundert.push_back(L(i));
    bisNeunzehnhundert.push_back(L(2000000005));
    // Account numbers are text and count up from the right with a carry: in 12A9 the 9 becomes 0
    // and A becomes B, while in 1-9 the carry jumps the dash to give 2-0. A carry out of the front
    // lengthens 9999 to 99991, but ten characters fill the field and wrap to zeros.
    const Fall faelle[] = {
        {"leere Konten", 1, {}, true, T("0001")},
        {"leeres Journal", 2, {}, false, L(1)},
        {"leere Vorlagen", 3, {}, false, L(1)},
        {"leere Kostenstellen", 5, {}, false, L(1)},
        {"leere Kunden", 2001, {}, false, L(1)},
        {"leere Artikel", 2002, {}, false, L(1)},
        {"leere Vorgaenge", 2003, {}, false, L(1)},
        {"Konto 4999", 1, {T("1000"), T("4999")}, true, T("5000")},
        {"Konto mit Buchstabe", 1, {T("12A9")}, true, T("12B0")},
        {"Trenner bleibt", 1, {T("1-9")}, true, T("2-0")},
        {"Ueberlauf wird laenger", 1, {T("9999")}, true, T("99991")},
        {"Feld voll", 1, {T("9999999999")}, true, T("0000000000")},
        {"Buchstabenkonto hinter der Grenze", 1, {T("4000"), T("A100")}, true, T("4001")},
        {"Journal ueber der Grenze", 2, bisNeunzehnhundert, false, L(2000)},
        {"Vorlagen", 3, {L(3), L(10001), L(7)}, false, L(8)},
        {"Kunden", 2001, {L(5), L(41)}, false, L(42)},
        {"Artikel", 2002, {L(100)}, false, L(101)},
        {"Vorgaenge", 2003, {L(2024001)}, false, L(2024002)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        leeren();
        const Ort o = ort(f.art);
        // One transaction holds all inserts of a case, 2000 in the largest, and is committed
        // before the next key is asked for.
        m.Arbeitsbereich.BeginTrans();
        zeilen(db(), o.tabelle, o.feld, f.schluessel);
        m.Arbeitsbereich.CommitTrans();
        const Variant v = NaechsterSchluessel(f.art, f.erweitern);
        EXPECT_EQ(text(v), text(f.erwartet));
    }
}

TEST_F(Schluessel, KostenstellenMitVierStellenSuchenUnter32000) {
    zeilen(db(), "Kostenstellen", "Kostenstelle", {L(10), L(20), L(32500)});
    struct Stellen { int16_t stellen; int32_t erwartet; };
    // With four digits 32500 is left out and 20 leads to 21; with six digits it counts and leads
    // to 32501.
    for (const Stellen s : {Stellen{4, 21}, Stellen{6, 32501}}) {
        m.KostenstelleStellen = s.stellen;
        EXPECT_EQ(vb::CLng(NaechsterSchluessel(5, false)), s.erwartet) << s.stellen;
    }
}

// For an unknown kind the next key is Empty, and no key counts as free.
TEST_F(Schluessel, UnbekannteArtGibtNichts) {
    EXPECT_TRUE(NaechsterSchluessel(4, false).istEmpty());
    EXPECT_FALSE(SchluesselFrei(4, L(1)));
}

TEST_F(Schluessel, SchluesselFreiJeArt) {
    zeilen(db(), "Konten", "KontoNr", {T("1000")});
    zeilen(db(), "Journal", "LfdNr", {L(7)});
    zeilen(db(), "Buchungsvorlagen", "Nr", {L(3)});
    zeilen(db(), "Kostenstellen", "Kostenstelle", {L(100)});
    zeilen(db(), "Kunden", "Nr", {L(10)});
    zeilen(db(), "Artikel", "Nr", {L(20)});
    zeilen(db(), "Vorgang", "RgNr", {L(30)});
    struct Frage { int16_t art; Variant schluessel; bool frei; };
    // Empty text and Null are never free. Kind 2003 answers false even for 31, though only 30 is
    // stored.
    const Frage fragen[] = {
        {1, T("1000"), false}, {1, T("1001"), true}, {1, T(""), false}, {1, Variant::Null(), false},
        {2, L(7), false},      {2, L(8), true},      {3, L(3), false},  {3, L(4), true},
        {5, L(100), false},    {5, L(101), true},    {2001, L(10), false}, {2001, L(11), true},
        {2002, L(20), false},  {2002, L(21), true},  {2001, Variant::Null(), false},
        {2003, L(31), false},  // not known for invoices
    };
    for (const Frage& f : fragen)
        EXPECT_EQ(SchluesselFrei(f.art, f.schluessel), f.frei) << f.art << " " << text(f.schluessel);
}

TEST_F(Schluessel, DirektverbindungNurFuerBuchhaltungstabellen) {
    // Opens the client again, so it comes before the reference to the linked database is taken and
    // before any row is written.
    ASSERT_TRUE(DirektverbindungEinrichten(daten));
    dao::Database& direkt = m.DirektDatenbank;
    zeilen(direkt, "Journal", "LfdNr", {L(500)});
    zeilen(direkt, "Konten", "KontoNr", {T("8000")});
    zeilen(db(), "Journal", "LfdNr", {L(5)});
    zeilen(db(), "Kunden", "Nr", {L(70)});
    zeilen(direkt, "Kunden", "Nr", {L(900)});
    // The linked journal holds 500 and the client's own holds 5, so 501 proves the link was read;
    // 6 would mean the client. For customers it is the reverse: 71 comes from the client, 901
    // would come from the link.
    EXPECT_EQ(vb::CLng(NaechsterSchluessel(2, false)), 501);
    EXPECT_EQ(vb::CStr(NaechsterSchluessel(1, true)), "8001");
    EXPECT_EQ(vb::CLng(NaechsterSchluessel(2001, false)), 71);
    EXPECT_FALSE(SchluesselFrei(2, L(500)));
    // Key 5 is taken in the client's own journal, yet free, because only the linked journal counts
    // here.
    EXPECT_TRUE(SchluesselFrei(2, L(5)));
}

}  // namespace
