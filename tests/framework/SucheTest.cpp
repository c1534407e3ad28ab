/*
 * Checks the search helpers around a record window. DatensatzSuchen runs a dialog and carries its
 * answer into the search state, FeldnameKlammern puts brackets around field names, WertauswahlF6
 * offers the stored values of a field, and SpeicherfeldAuswahl picks a field from a popup. The
 * three user dialogs are reached through global function hooks, which the tests replace with
 * scripted answers. The hooks outlive a single test, so they are emptied again at its end.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include "Programmordner.h"
#include "framework/Suche.h"
#include "platform/dao/JetTypen.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Variant;

// A search dialog that answers as scripted.
struct Dialogskript : Suchdialog {
    struct Ergebnis { int16_t art, unterart; Variant wert; QString sql; int16_t form; };
    // Static because DatensatzSuchen creates the dialog itself through the hook; the test never
    // holds the object and has to exchange answers and observations this way.
    static inline Ergebnis antwort;
    // A start value that no case expects, so the first case fails if SuchInit is not called.
    static inline int16_t gesehenArt = 99;
    static inline QString gesehenTitel;
    void SuchInit(int16_t, int16_t art, int16_t, const Variant&, const QString& titel, const QFont&, bool,
                  dao::Recordset&) override {
        gesehenArt = art;
        gesehenTitel = titel;
    }
    // Returns at once, as the answer is already fixed before the dialog is made.
    void ZeigenModal() override {}
    int16_t SuchArt() const override { return antwort.art; }
    Variant Suchwert() const override { return antwort.wert; }
    int16_t Suchunterart() const override { return antwort.unterart; }
    QString suchsql() const override { return antwort.sql; }
    int16_t SuchVolltextForm() const override { return antwort.form; }
};

struct Suchfenster : ::testing::Test {
    dao::Recordset rs;
    Suchfenster() {
        anwendungSicherstellen();
        SuchdialogErzeugen = [] { return std::make_unique<Dialogskript>(); };
    }
    // Without this, later tests in the same program would still be given the scripted dialog.
    ~Suchfenster() override { SuchdialogErzeugen = nullptr; }
    static Suchkriterien alt() { return {2, 3, Variant(QStringLiteral("alt")), QStringLiteral("Nr > 1"), 1}; }
};

TEST_F(Suchfenster, OutcomeOfTheDialogInTheSearchState) {
    struct Fall {
        const char* was;
        Suchkriterien vorher;
        Dialogskript::Ergebnis antwort;
        int16_t startArt;
        Suchkriterien nachher;
    };
    // The dialog answers -2 for cancelled and -1 for switched off. In the first case the search
    // was off, so the dialog starts with kind 0; after cancelling, that 0 remains in the state
    // while value, SQL and form keep their old content and the answer's "neu" is ignored.
    const Fall faelle[] = {
        {"cancelled from off: full text stays", {-1, 3, Variant(QStringLiteral("x")), "a", 1},
         {-2, 9, Variant(1), "neu", 2}, 0, {0, 3, Variant(QStringLiteral("x")), "a", 1}},
        {"cancelled keeps the rest", alt(), {-2, 0, Variant(), {}, 0}, 2, alt()},
        {"switched off empties", alt(), {-1, 4, Variant(QStringLiteral("w")), "x", 2}, 2,
         {-1, 0, Variant(QString()), {}, 0}},
        {"new search taken whole", alt(), {1, 2, Variant(QStringLiteral("A")), "[Name] >= 'A'", 0}, 2,
         {1, 2, Variant(QStringLiteral("A")), "[Name] >= 'A'", 0}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Suchkriterien s = f.vorher;
        Dialogskript::antwort = f.antwort;
        DatensatzSuchen(s, rs, QFont(), false, QStringLiteral("Buchungen"));
        EXPECT_EQ(Dialogskript::gesehenArt, f.startArt);
        EXPECT_EQ(Dialogskript::gesehenTitel, QStringLiteral("Buchungen"));
        EXPECT_EQ(s.SuchArt, f.nachher.SuchArt);
        EXPECT_EQ(s.Suchunterart, f.nachher.Suchunterart);
        EXPECT_EQ(vb::CStr(s.Suchwert), vb::CStr(f.nachher.Suchwert));
        // As text, an Empty variant and an empty string look alike. Switching off must leave an
        // empty string, so the difference is checked separately.
        EXPECT_EQ(s.Suchwert.istEmpty(), f.nachher.Suchwert.istEmpty());
        EXPECT_EQ(s.suchsql, f.nachher.suchsql);
        EXPECT_EQ(s.SuchVolltextForm, f.nachher.SuchVolltextForm);
    }
}

TEST(FeldnameKlammern, BracketsWhereSqlNeedsThem) {
    // With a dot, the part after the first dot always gets brackets, so "a.b.c" becomes "a.[b.c]".
    // Without a dot a blank is needed to trigger them. Brackets already there are not recognised
    // and are doubled.
    const std::pair<const char*, const char*> faelle[] = {
        {"Konten.KontoNr", "Konten.[KontoNr]"},
        {"Konten.Konto Nr", "Konten.[Konto Nr]"},
        {"Ort Name", "[Ort Name]"},
        {"KontoNr", "KontoNr"},
        {"[Ort Name]", "[[Ort Name]]"},
        {"a.b.c", "a.[b.c]"},
        {"", ""},
    };
    for (auto [ein, aus] : faelle) EXPECT_EQ(FeldnameKlammern(QString::fromUtf8(ein)), QString::fromUtf8(aus)) << ein;
}

struct Adressen : ::testing::Test {
    Programmordner programm;
    QTemporaryDir dir;
    dao::Database db;
    dao::Recordset rs;
    QStringList gezeigt;
    // No value means that the list was closed without a choice.
    std::optional<QString> wahl;

    void SetUp() override {
        db = dao::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("TLDN001.MDB")));
        dao::TableDef td = db.CreateTableDef(QStringLiteral("Adressen"));
        for (auto [name, typ, groesse] : {std::tuple{"Nr", dao::dbLong, 0}, {"Name", dao::dbText, 50},
                                          {"Notiz", dao::dbMemo, 0}, {"Aktiv", dao::dbBoolean, 0}}) {
            dao::Field f = td.CreateField(QString::fromUtf8(name), typ, groesse);
            if (typ == dao::dbText || typ == dao::dbMemo) f.SetAllowZeroLength(true);
            td.Fields().Append(f);
        }
        db.TableDefs().Append(td);
        // The repeated Müller and the row of blanks are deliberate: they show whether the list
        // drops duplicates and blank values.
        const char* zeilen[][2] = {{"Müller", "Anruf"}, {"Bauer", "Anruf"}, {"Müller", "Brief"}, {"  ", " "}, {"Abel", "Anruf"}};
        int nr = 0;
        for (auto& z : zeilen)
            db.SqliteAusfuehren("INSERT INTO Adressen(Nr, Name, Notiz, Aktiv) VALUES(?, ?, ?, 0)",
                                {Variant(int32_t(++nr)), Variant(QString::fromUtf8(z[0])), Variant(QString::fromUtf8(z[1]))});
        rs = db.OpenRecordset(QStringLiteral("Adressen"));
        // Takes the place of the list window: it records the first column of the values offered
        // and returns the prepared choice.
        WertlisteZeigen = [this](dao::Recordset& werte, const QFont&) {
            for (; !werte.Eof(); werte.MoveNext()) gezeigt << vb::CStr(werte.Fields(0).Value());
            return wahl;
        };
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and must not outlive it.
        WertlisteZeigen = nullptr;
        rs.Close();
        db.Close();
        dao::DBEngine::Workspaces(0).Close();
    }
};

TEST_F(Adressen, F6OffersStoredValuesAndHandsBackTheChoiceDirectly) {
    struct Fall { const char* feld; QStringList liste; bool offen; };
    // A text field gives its values sorted and once each, a memo field gives them in stored order,
    // and both leave out the blank row. For a boolean field, an unknown field or a name with SQL
    // in it the list does not open.
    const Fall faelle[] = {
        {"Name", {"Abel", "Bauer", "Müller"}, true},
        {"Notiz", {"Anruf", "Anruf", "Brief", "Anruf"}, true},  // memo: every value, repeats kept
        {"Aktiv", {}, false},
        {"Fehlt", {}, false},
        {"Name] FROM Adressen; --", {}, false},
    };
    // A marker: if the choice travelled through the clipboard to the field, the text would have
    // changed by the end of the test.
    QGuiApplication::clipboard()->setText(QStringLiteral("Zwischenablage"));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.feld);
        // The hook only appends, so the previous case has to be cleared first.
        gezeigt.clear();
        QLineEdit feld(QStringLiteral("vorher"));
        // WertauswahlF6 learns from this property which database field the input belongs to.
        feld.setProperty("DataField", QString::fromUtf8(f.feld));
        wahl = QStringLiteral("Bauer");
        const std::optional<QString> wert = WertauswahlF6(&feld, rs, db);
        EXPECT_EQ(gezeigt, f.liste);
        EXPECT_EQ(wert.has_value(), f.offen);
        EXPECT_EQ(feld.text(), f.offen ? QStringLiteral("Bauer") : QStringLiteral("vorher"));
    }
    QLineEdit feld(QStringLiteral("vorher"));
    feld.setProperty("DataField", QStringLiteral("Name"));
    wahl.reset();  // closed without a choice
    EXPECT_FALSE(WertauswahlF6(&feld, rs, db));
    EXPECT_EQ(feld.text(), QStringLiteral("vorher"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Zwischenablage"));
}

TEST_F(Adressen, StorageFieldFromThePopup) {
    QStringList eintraege;
    int16_t antwort = 0;
    // The answer is the position counted from 1, so 4 means eintraege[3], and 0 means closed
    // without a choice.
    PopupAuswahlZeigen = [&](const QStringList& e, bool, QWidget*, const QString& titel, int, int) -> int16_t {
        EXPECT_EQ(titel, QStringLiteral("Speicherfeld"));
        eintraege = e;
        return antwort;
    };
    struct Fall { const char* vorher; int16_t wahl; const char* nachher; const char* erster; const char* name; };
    // The suffix ";;;1" marks the current entry. An unknown field such as "Unbekannt" counts as
    // none and marks the first entry. Answer 1 clears the storage field, while answers 0 and 2
    // leave it unchanged.
    for (const Fall& f : {Fall{"", 4, "Name", "Kein Speicherfeld benutzen;;;1", "Name"},
                          Fall{"Name", 2, "Name", "Kein Speicherfeld benutzen", "Name;;;1"},
                          Fall{"Name", 0, "Name", "Kein Speicherfeld benutzen", "Name;;;1"},
                          Fall{"Notiz", 1, "", "Kein Speicherfeld benutzen", "Name"},
                          Fall{"Unbekannt", 6, "Aktiv", "Kein Speicherfeld benutzen;;;1", "Name"}}) {
        SCOPED_TRACE(f.wahl);
        QString speicherfeld = QString::fromUtf8(f.vorher);
        antwort = f.wahl;
        SpeicherfeldAuswahl(rs, speicherfeld);
        EXPECT_EQ(speicherfeld, QString::fromUtf8(f.nachher));
        ASSERT_EQ(eintraege.size(), 6);
        EXPECT_EQ(eintraege[0], QString::fromUtf8(f.erster));
        EXPECT_EQ(eintraege[3], QString::fromUtf8(f.name));
    }
    // The lambda refers to local variables of this test, so the hook must not keep it.
    PopupAuswahlZeigen = nullptr;
}

}  // namespace
