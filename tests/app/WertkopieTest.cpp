// The value-copy list: the values it offers for a field, the refusal of
// names that are no field, the take-over into the field (never through the
// clipboard) and the hand-over into the kinds of input fields.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "AppUmgebung.h"
#include "app/Wertkopie.h"
#include "app/WertkopieEinsetzen.h"

namespace {

using vb::Variant;

// The tests follow a value from the table to the input field. WertlisteSql checks table and field
// name against the database and gives a query, or an empty text with a message; F6Kopie lists the
// rows of that query and puts the chosen one into its Zielfeld. WertkopieAnbieten joins these
// steps for a bound field, and FeldwertEinsetzen is checked separately for the kinds of input
// widgets. The expected lists and row positions rest on the eight rows that the Adressen fixture
// inserts.
QString U(const char* s) { return QString::fromUtf8(s); }

// Keeps Null and the empty text apart: nullptr becomes Null, "" stays a text of length zero. The
// list has to leave out both.
Variant text(const char* s) { return s ? Variant(U(s)) : Variant::Null(); }

class Adressen : public ::testing::Test {
protected:
    Programmordner programm;
    QTemporaryDir dir;
    dao::Database db;

    // Builds the database anew for each test in its own temporary folder, so rows added by one
    // test do not reach the next.
    void SetUp() override {
        db = dao::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("TLDN001.MDB")));
        dao::TableDef td = db.CreateTableDef(QStringLiteral("Adressen"));
        // The columns cover the cases the list must tell apart: sortable types, a memo, a yes/no
        // and a binary field that are refused, and a name with a blank that needs quoting in SQL.
        for (auto [name, typ, groesse] :
             {std::tuple{"Nr", dao::dbLong, 0}, {"Name", dao::dbText, 50}, {"Notiz", dao::dbMemo, 0},
              {"Aktiv", dao::dbBoolean, 0}, {"Betrag", dao::dbCurrency, 0}, {"Ort Name", dao::dbText, 30},
              {"Foto", dao::dbLongBinary, 0}}) {
            dao::Field f = td.CreateField(U(name), typ, groesse);
            // The rows contain "" in text and memo fields, so zero length has to be allowed.
            if (typ == dao::dbText || typ == dao::dbMemo) f.SetAllowZeroLength(true);
            td.Fields().Append(f);
        }
        db.TableDefs().Append(td);
        struct Zeile {
            const char* name;
            const char* notiz;
            bool aktiv;
            double betrag;  // < 0: Null
            const char* ort;
        };
        // Each text column has duplicates, a Null, an empty text and one of blanks only. Name
        // therefore shrinks from eight rows to four values.
        const Zeile zeilen[] = {
            {"Müller", "Anruf", true, 12.5, "Bad Tölz"},
            {"Bauer", "Anruf", false, 7, "Bad Tölz"},
            {"Müller", nullptr, true, 12.5, "Au"},
            {nullptr, "", false, -1, nullptr},
            {"", "  ", false, -1, ""},
            {"   ", "Brief", false, 3.25, "  "},
            {"  Abel", "Anruf", true, 3.25, nullptr},
            {"Zander", nullptr, false, 7, "Au"},
        };
        // Counted up before use, so Nr runs from 1 to 8.
        int nr = 0;
        for (const Zeile& z : zeilen) {
            db.SqliteAusfuehren("INSERT INTO Adressen(Nr, Name, Notiz, Aktiv, Betrag, [Ort Name]) VALUES(?, ?, ?, ?, ?, ?)",
                                {Variant(int32_t(++nr)), text(z.name), text(z.notiz), Variant(z.aktiv),
                                 z.betrag < 0 ? Variant::Null() : Variant(vb::Currency::ausDouble(z.betrag)),
                                 text(z.ort)});
        }
    }
    // The database is closed before the temporary folder is removed, which happens only when the
    // fixture's members are destroyed.
    void TearDown() override {
        db.Close();
        dao::DBEngine::Workspaces(0).Close();
    }

    // The list as the window offers it, every row fetched.
    QStringList angeboten(const QString& tabelle, const QString& feld) {
        const QString sql = WertlisteSql(db, tabelle, feld);
        EXPECT_FALSE(sql.isEmpty()) << feld.toStdString();
        // EXPECT_FALSE does not end the function, so this return keeps an empty query from being
        // opened.
        if (sql.isEmpty()) return {};
        F6Kopie liste;
        liste.Daten(db.OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly));
        // The model loads its rows in blocks. Without fetching until nothing is left, rowCount
        // would cover only the rows loaded so far.
        QAbstractItemModel* m = liste.TDBGrid1->model();
        while (m->canFetchMore({})) m->fetchMore({});
        QStringList werte;
        for (int i = 0; i < m->rowCount(); ++i) werte << m->index(i, 0).data().toString();
        return werte;
    }
};

TEST_F(Adressen, WertelisteOhneLeereUndDoppelteWerteSortiert) {
    struct Fall {
        const char* feld;
        QStringList werte;
    };
    // Betrag holds 12.5, 7 and 3.25 twice each and two Nulls, which leaves three values. They are
    // sorted as numbers, since as text "12,5" would come before "3,25", and shown with a decimal
    // comma. "nAmE" shows that case does not matter in field names.
    const Fall faelle[] = {
        {"Name", {U("  Abel"), U("Bauer"), U("Müller"), U("Zander")}},
        {"Betrag", {U("3,25"), U("7"), U("12,5")}},
        {"Ort Name", {U("Au"), U("Bad Tölz")}},
        {"Nr", {U("1"), U("2"), U("3"), U("4"), U("5"), U("6"), U("7"), U("8")}},
        {"nAmE", {U("  Abel"), U("Bauer"), U("Müller"), U("Zander")}},
    };
    for (const Fall& f : faelle) EXPECT_EQ(angeboten(QStringLiteral("Adressen"), U(f.feld)), f.werte) << f.feld;
    EXPECT_EQ(angeboten(QStringLiteral("adressen"), QStringLiteral("Ort Name")).size(), 2);
}

TEST_F(Adressen, MemofeldBietetJedenWertAuchUeberBlockgrenzen) {
    QStringList notizen = angeboten(QStringLiteral("Adressen"), QStringLiteral("Notiz"));
    // The order of a memo list is not part of the expectation, so the test sorts it first. Unlike
    // the other fields, a memo keeps its duplicates: "Anruf" appears three times, while Null,
    // empty and blank notes are left out.
    notizen.sort();
    EXPECT_EQ(notizen, (QStringList{U("Anruf"), U("Anruf"), U("Anruf"), U("Brief")}));

    // More rows than one block of the list reads at a time.
    for (int i = 0; i < 600; ++i)
        db.SqliteAusfuehren("INSERT INTO Adressen(Nr, Notiz) VALUES(?, ?)",
                            {Variant(int32_t(100 + i)), Variant(QStringLiteral("Notiz %1").arg(i))});
    const QStringList alle = angeboten(QStringLiteral("Adressen"), QStringLiteral("Notiz"));
    // The four notes of the fixture plus 600 new ones.
    EXPECT_EQ(alle.size(), 604);
    // The indexes lie at both ends and on either side of 256 and 512, where a block boundary could
    // lose a row.
    for (int i : {0, 255, 256, 511, 512, 599}) EXPECT_TRUE(alle.contains(QStringLiteral("Notiz %1").arg(i))) << i;
    // 600 new texts plus "Anruf" and "Brief". Together with the total of 604 this shows that no
    // row was skipped or read twice.
    EXPECT_EQ(QSet<QString>(alle.begin(), alle.end()).size(), 602);
}

TEST_F(Adressen, NamenDieKeinFeldSindWerdenAbgelehnt) {
    struct Fall {
        const char* tabelle;
        const char* feld;
    };
    // A name has to match a field or table as a whole. Text containing SQL is therefore just an
    // unknown name, and even "[Name]" is refused, although the brackets would be valid inside a
    // query. The system table is refused as well.
    const Fall faelle[] = {
        {"Adressen", "Aktiv"},  // yes/no
        {"Adressen", "Foto"},   // binary
        {"Adressen", "Gibtsnicht"},
        {"Adressen", ""},
        {"Gibtsnicht", "Name"},
        {"", "Name"},
        {"Adressen", "Name] FROM Adressen; DROP TABLE Adressen; --"},
        {"Adressen", "Name FROM MSysDaoFelder WHERE 1=1 OR Name"},
        {"Adressen", "[Name]"},
        {"Adressen; DROP TABLE Adressen", "Name"},
        {"MSysDaoFelder", "Name"},
    };
    for (const Fall& f : faelle) {
        QString meldung;
        EXPECT_TRUE(WertlisteSql(db, U(f.tabelle), U(f.feld), &meldung).isEmpty()) << f.tabelle << " / " << f.feld;
        EXPECT_FALSE(meldung.isEmpty()) << f.feld;
    }
    // All eight rows must still be there, so none of the names was run as a statement.
    dao::Anweisung a(db, "SELECT COUNT(*) FROM Adressen");
    ASSERT_TRUE(a.Schritt());
    EXPECT_EQ(a.Spalte(0).ganzWert(), 8);
}

// The list over the names, shown (not modal) with the input field beside it.
struct Namensliste {
    // Declared before liste and therefore destroyed after it: the list never outlives the field it
    // points to, which belongs to this widget as a child.
    QWidget aufrufer;
    QLineEdit* feld = new QLineEdit(&aufrufer);
    F6Kopie liste;

    Namensliste(dao::Database& db, const QString& sql, bool ersetzen = true) {
        feld->setText(QStringLiteral("vorher"));
        // true replaces the field's content, false adds the value to it. Mode and target are set
        // before the list is shown and can take a key.
        liste.SucheperClipboard(ersetzen);
        liste.Zielfeld(feld);
        liste.Daten(db.OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly));
        liste.show();
        liste.TDBGrid1->setFocus();
    }
    void taste(Qt::Key k, int mal = 1) {
        for (int i = 0; i < mal; ++i) QTest::keyClick(liste.TDBGrid1, k);
    }
};

TEST_F(Adressen, EnterKopiertDenWertDerAktuellenZeileOhneZwischenablage) {
    struct Fall {
        int runter;
        bool ersetzen;
        const char* feld;
    };
    // The rows are "  Abel", "Bauer", "Müller", "Zander", and the first is current from the start.
    // Two steps down reach "Müller", three "Zander", and nine stop at the last row. Without
    // replacing, "Zander" is added behind "vorher".
    const Fall faelle[] = {
        {2, true, "Müller"},
        {0, true, "  Abel"},  // leading blanks stay
        {3, false, "vorherZander"},
        {9, true, "Zander"},  // the last row stays current
    };
    const QString sql = WertlisteSql(db, QStringLiteral("Adressen"), QStringLiteral("Name"));
    for (const Fall& f : faelle) {
        // A known clipboard content makes it visible if the take-over went through the clipboard
        // after all.
        QGuiApplication::clipboard()->setText(QStringLiteral("Inhalt des Benutzers"));
        Namensliste n(db, sql, f.ersetzen);
        n.taste(Qt::Key_Down, f.runter);
        n.taste(Qt::Key_Return);
        EXPECT_FALSE(n.liste.isVisible()) << f.feld;
        EXPECT_TRUE(n.liste.Gewaehlt);
        EXPECT_TRUE(n.liste.Eingesetzt);
        EXPECT_EQ(n.feld->text(), U(f.feld));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Inhalt des Benutzers"));
    }
}

TEST_F(Adressen, DoppelklickKopiertDieAngeklickteZeile) {
    Namensliste n(db, WertlisteSql(db, QStringLiteral("Adressen"), QStringLiteral("Name")));
    QTableView* g = n.liste.TDBGrid1;
    // Row 1 is "Bauer" and not the initially current row, so the value must come from the row
    // clicked. visualRect gives viewport coordinates, which is why the clicks go to the viewport.
    const QRect zeile = g->visualRect(g->model()->index(1, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, zeile.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, zeile.center());
    EXPECT_FALSE(n.liste.isVisible());
    EXPECT_EQ(n.feld->text(), QStringLiteral("Bauer"));
}

TEST_F(Adressen, EscapeUndSchliessenLassenDasFeldUnveraendert) {
    const QString sql = WertlisteSql(db, QStringLiteral("Adressen"), QStringLiteral("Name"));
    for (const bool escape : {true, false}) {
        Namensliste n(db, sql);
        // Moves off the first row, so that leaving the list has a selection to discard.
        n.taste(Qt::Key_Down);
        if (escape) {
            n.taste(Qt::Key_Escape);
        } else {
            n.liste.close();
        }
        EXPECT_FALSE(n.liste.isVisible());
        EXPECT_FALSE(n.liste.Gewaehlt);
        EXPECT_EQ(n.feld->text(), QStringLiteral("vorher"));
    }
}

TEST_F(Adressen, EnterInLeererListeSchliesstOhneWert) {
    // The numbers end at 8, so this query gives no rows and Enter finds no current one.
    Namensliste n(db, QStringLiteral("SELECT Name FROM Adressen WHERE Nr > 100"));
    ASSERT_EQ(n.liste.TDBGrid1->model()->rowCount(), 0);
    n.taste(Qt::Key_Return);
    EXPECT_FALSE(n.liste.isVisible());
    EXPECT_FALSE(n.liste.Gewaehlt);
    EXPECT_EQ(n.feld->text(), QStringLiteral("vorher"));
}

TEST_F(Adressen, WertkopieAnbietenFuerDasGebundeneFeld) {
    struct Fall {
        const char* datenfeld;
        const char* quelle;
        bool listeErwartet;
        const char* feld;  // after Down, Enter
    };
    // In the first two cases one step down leads to the second value: "Bauer" after "  Abel", and
    // "Bad Tölz" after "Au". The second source is a SELECT, so the table cannot simply be taken
    // from the source text. The other three fields have no list, and the field keeps its text.
    const Fall faelle[] = {
        {"Name", "Adressen", true, "Bauer"},
        {"Ort Name", "SELECT * FROM Adressen WHERE Nr = 1", true, "Bad Tölz"},
        {"Aktiv", "Adressen", false, "vorher"},
        {"Fehlt", "Adressen", false, "vorher"},
        {"", "Adressen", false, "vorher"},
    };
    for (const Fall& f : faelle) {
        QLineEdit feld(QStringLiteral("vorher"));
        // The binding is read from this property, as on a data-bound control.
        feld.setProperty("DataField", U(f.datenfeld));
        const dao::Recordset rs = db.OpenRecordset(U(f.quelle));
        bool gezeigt = false;
        // Queued before the call because the list is modal and WertkopieAnbieten returns only when
        // it has closed; the timer fires inside that loop. When no list opens, the wait after the
        // call lets it fire while the captured locals of this round still exist.
        QTimer::singleShot(0, [&] {
            auto* liste = qobject_cast<F6Kopie*>(QApplication::activeModalWidget());
            if (!liste) return;
            gezeigt = true;
            EXPECT_EQ(liste->windowTitle(), QStringLiteral("Feldinhalt kopieren"));
            QTest::keyClick(liste->TDBGrid1, Qt::Key_Down);
            QTest::keyClick(liste->TDBGrid1, Qt::Key_Return);
        });
        const bool eingesetzt = WertkopieAnbieten(&feld, rs, db);
        if (!f.listeErwartet) QTest::qWait(0);  // let a wrongly shown list's timer run
        EXPECT_EQ(gezeigt, f.listeErwartet) << f.datenfeld;
        EXPECT_EQ(eingesetzt, f.listeErwartet) << f.datenfeld;
        EXPECT_EQ(feld.text(), U(f.feld)) << f.datenfeld;
    }
}

// An input control of the program's own kind: VB-style properties only.
class Eigenfeld : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(int SelStart READ SelStart WRITE setSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE setSelLength)
public:
    // The fields are plain storage: setSelStart(99) is kept even for a short text. Any clipping
    // therefore has to come from FeldwertEinsetzen, which can reach this widget only through its
    // properties.
    QString Text() const { return m_text; }
    void setText(const QString& t) { m_text = t; }
    int SelStart() const { return m_start; }
    void setSelStart(int s) { m_start = s; }
    int SelLength() const { return m_laenge; }
    void setSelLength(int l) { m_laenge = l; }

private:
    QString m_text;
    int m_start = 0, m_laenge = 0;
};

TEST(FeldwertEinsetzen, NachArtDesFeldes) {
    testApp();
    {
        QLineEdit z(QStringLiteral("abcdef"));
        // Selects "cd". Inserting "XY" gives "abXYef" with the cursor behind the new text, at 2 +
        // 2 = 4.
        z.setSelection(2, 2);
        EXPECT_TRUE(FeldwertEinsetzen(&z, QStringLiteral("XY"), false));
        EXPECT_EQ(z.text(), QStringLiteral("abXYef"));
        EXPECT_EQ(z.cursorPosition(), 4);
        EXPECT_TRUE(FeldwertEinsetzen(&z, QStringLiteral("neu"), true));
        EXPECT_EQ(z.text(), QStringLiteral("neu"));
        // An empty value is refused even when replacing, so a take-over never clears a field.
        EXPECT_FALSE(FeldwertEinsetzen(&z, QString(), true));
        EXPECT_EQ(z.text(), QStringLiteral("neu"));
        z.setReadOnly(true);
        EXPECT_FALSE(FeldwertEinsetzen(&z, QStringLiteral("x"), true));
        EXPECT_EQ(z.text(), QStringLiteral("neu"));
    }
    {
        QPlainTextEdit t(QStringLiteral("Summe "));
        // A new QPlainTextEdit has its cursor at the start, where the value would land in front of
        // "Summe ".
        t.moveCursor(QTextCursor::End);
        EXPECT_TRUE(FeldwertEinsetzen(&t, QStringLiteral("12,00"), false));
        EXPECT_EQ(t.toPlainText(), QStringLiteral("Summe 12,00"));
    }
    {
        QDoubleSpinBox s;
        // The text is read by the field's own locale: only with German rules does "1234,50" mean
        // 1234.5.
        s.setLocale(QLocale(QLocale::German, QLocale::Germany));
        // The default maximum of 99.99 would not admit the value.
        s.setRange(0, 10000);
        EXPECT_TRUE(FeldwertEinsetzen(&s, QStringLiteral("1234,50"), true));
        EXPECT_DOUBLE_EQ(s.value(), 1234.5);
    }
    {
        QComboBox c;
        c.addItems({QStringLiteral("Bar"), QStringLiteral("Bank")});
        // A fixed list takes only its own entries, found without regard to case; "Kasse" is
        // refused and the choice stays. Once editable, the box accepts any text.
        EXPECT_TRUE(FeldwertEinsetzen(&c, QStringLiteral("bank"), true));
        EXPECT_EQ(c.currentIndex(), 1);
        EXPECT_FALSE(FeldwertEinsetzen(&c, QStringLiteral("Kasse"), true));
        EXPECT_EQ(c.currentIndex(), 1);
        c.setEditable(true);
        EXPECT_TRUE(FeldwertEinsetzen(&c, QStringLiteral("Kasse"), true));
        EXPECT_EQ(c.currentText(), QStringLiteral("Kasse"));
    }
    {
        Eigenfeld e;
        e.setText(QStringLiteral("12 EUR"));
        e.setSelStart(0);
        // Start 0 and length 2 mark "12", which "57,00" replaces; the caret then stands behind its
        // five characters.
        e.setSelLength(2);
        EXPECT_TRUE(FeldwertEinsetzen(&e, QStringLiteral("57,00"), false));
        EXPECT_EQ(e.Text(), QStringLiteral("57,00 EUR"));
        EXPECT_EQ(e.SelStart(), 5);
        // A selection beyond the text is clipped, not read past its end.
        e.setSelStart(99);
        e.setSelLength(5);
        // The text has nine characters, so start 99 becomes 9 and nothing is left to select: "!"
        // is added at the end.
        EXPECT_TRUE(FeldwertEinsetzen(&e, QStringLiteral("!"), false));
        EXPECT_EQ(e.Text(), QStringLiteral("57,00 EUR!"));
        EXPECT_TRUE(FeldwertEinsetzen(&e, QStringLiteral("Bauer"), true));
        EXPECT_EQ(e.Text(), QStringLiteral("Bauer"));
    }
    {
        QWidget rahmen;
        auto* innen = new QLineEdit(&rahmen);
        // The frame has no text of its own; the value must go to the widget that takes the focus
        // for it.
        rahmen.setFocusProxy(innen);
        EXPECT_TRUE(FeldwertEinsetzen(&rahmen, QStringLiteral("über den Stellvertreter"), true));
        EXPECT_EQ(innen->text(), QStringLiteral("über den Stellvertreter"));
        EXPECT_FALSE(FeldwertEinsetzen(nullptr, QStringLiteral("x"), true));
    }
}

}  // namespace

#include "WertkopieTest.moc"
