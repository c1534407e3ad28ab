/*
 * Checks what the master data window does with input from the start of an edit to the stored row:
 * validation, renumbering with its dependent tables, new and copied records, and keys pressed in
 * the window. Most tests follow one path: rows are put in with raw SQL, the window is opened and
 * set to editing, a field is filled and marked as changed, and a tool click saves. Then the
 * message, the edit flag and the table are compared. The tool "Neu" starts a record while browsing
 * and saves while editing; "Schließen" drops an edit. Answers to questions must be queued before
 * the click that asks them.
 */
#include "StammUmgebung.h"

#include "framework/SuchlisteF5Aufruf.h"
#include "masterdata/Vorlagenbetraege.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Register.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

class StammSpeichern : public StammTest {
protected:
    void klick(StammMaske* f, const char* name) {
        ui::Tool* t = f->Werkzeug(QString::fromUtf8(name));
        ASSERT_TRUE(t) << name;
        f->ActiveBar21_ToolClick(*t);
    }
    // A value set by code counts as input here because the changed flag is set along with it,
    // after the value so that showing it cannot undo the flag.
    static void tippen(QWidget* w, const vb::Variant& v) {
        ui::GebundenenWertZeigen(w, v);
        ui::GebundenGeaendertSetzen(w, true);
    }
    // Returns the first column of the first row, read from the database and not from the window. A
    // missing row ("<keine>") and a Null column ("<Null>") stay distinguishable, which the checks
    // on deleted rows and emptied prices rely on.
    QString wert(const QString& abfrage) {
        dao::Recordset rs = db().OpenRecordset(abfrage, dao::dbOpenSnapshot);
        if (rs.Eof()) return QStringLiteral("<keine>");
        const vb::Variant v = rs.Wert(0);
        return v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v);
    }
    // Hides the helper of the same name in the base class and passes the text to SQLite as it is,
    // so SQLite syntax such as several rows in one VALUES list can be used.
    void sql(const QString& text) { db().SqliteAusfuehren(text.toUtf8()); }
    // Without a message the result is empty, so a comparison with an expected text fails instead
    // of reading the end of an empty list.
    QString letzteMeldung() const { return schirm->meldungen.empty() ? QString() : schirm->meldungen.back().text; }
    // Opens the window on the record with this key and enters edit mode.
    StammMaske* aendern(int16_t art, const QString& bedingung) {
        // The record is searched on a clone, so the window moves once, to the bookmark found,
        // before the edit begins. A key that is not found is reported, but the helper goes on.
        StammMaske* f = oeffnen(art);
        dao::Recordset rs = f->Data1->Recordset().Clone();
        rs.FindFirst(bedingung);
        EXPECT_FALSE(rs.NoMatch()) << bedingung.toStdString();
        f->Data1->BookmarkSetzen(rs.Bookmark());
        klick(f, "Ändern");
        EXPECT_TRUE(f->Bearbeitung);
        return f;
    }
};

// The amounts of a template, by mode, rate and changed field.
TEST_F(StammSpeichern, Vorlagenbetraege) {
    auto c = [](double d) { return vb::Currency::ausDouble(d); };
    // Mode and rate, then gross, VAT and net as they go in, the number of the changed field, and
    // the three amounts that must come out.
    struct Fall { int modus; double p; double b, u, n; int feld; double eb, eu, en; };
    // Mode 0 takes the VAT out of the gross amount: 119 at 19 % gives 19 and 100, and mode -1
    // gives the same. Mode 2 adds it to the net amount: 100 at 7 % gives 107. Mode 1 accepts a
    // typed VAT and adjusts the net amount: 119 less 20 is 99. In mode 3 a changed net amount of
    // 100 and a typed VAT of 7 give 107. Where the leading amount is 0, as in mode 1 with 0, 5, 7,
    // the amounts stay as they were.
    const Fall faelle[] = {
        {0, 19, 119, 0, 0, 0, 119, 19, 100},  {0, 7, 107, 0, 0, -1, 107, 7, 100},  {0, 0, 50, 3, 1, 0, 50, 0, 50},
        {2, 7, 0, 0, 100, 2, 107, 7, 100},    {2, 19, 0, 0, 100, -1, 119, 19, 100}, {2, 0, 9, 1, 40, 2, 40, 0, 40},
        {2, 0, 9, 1, 40, -1, 40, 0, 40},      {1, 19, 0, 5, 7, 0, 0, 5, 7},         {1, 19, 119, 20, 0, 1, 119, 20, 99},
        {1, 0, 100, 10, 0, 0, 100, 10, 90},   {3, 7, 0, 7, 100, 2, 107, 7, 100},    {3, 0, 0, 5, 0, 1, 0, 5, 0},
        {0, 0, 10, 0, 3, 1, 10, 0, 3},        {0, 19, 10, 0, 0, 0, 10, 1.6, 8.4},   {-1, 19, 119, 0, 0, 0, 119, 19, 100},
        // -100 computes no VAT at all.
        {0, -100, 50, 2, 3, 0, 50, 0, 50},    {2, -100, 50, 2, 3, 2, 3, 0, 3},
    };
    for (const Fall& f : faelle) {
        // Mode, rate and field identify the failing row, since the cases have no names.
        SCOPED_TRACE(testing::Message() << "Modus " << f.modus << " p " << f.p << " Feld " << f.feld);
        const Vorlagenbetraege r = VorlagenbetraegeRechnen(f.modus, f.p, {c(f.b), c(f.u), c(f.n)}, f.feld);
        EXPECT_EQ(r.Brutto, c(f.eb));
        EXPECT_EQ(r.UStBetrag, c(f.eu));
        EXPECT_EQ(r.Netto, c(f.en));
    }
}

// Checks of every kind: the message, what is written, and edit mode kept.
TEST_F(StammSpeichern, PruefungenJeArt) {
    konten(3);
    kunden();
    // Two rows per kind are enough for a collision: the cases change the key of one row to that of
    // the other.
    sql(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (5, 'Lager'), (6, 'Büro')"));
    sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname) VALUES (1, 'Schraube'), (2, 'Mutter')"));
    sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStProzent) VALUES (0, 1, 19), (1, 2, 7)"));
    struct Fall {
        const char* name;
        int16_t art;
        const char* bedingung;  // the record changed; empty: a new one
        int feld;                // -1: the account number text field
        vb::Variant wert;
        const char* meldung;     // start of the message
        const char* pruefung;    // the row that must (not) be there afterwards
        // True where the old row must still be found, false where the refused input must not have
        // left a row.
        bool vorhanden;
    };
    // The two cases for new records type a number that is taken, 1003 and 2, and then look for
    // 1004 and 4, so that a row saved under the next free number would be noticed. An emptied VAT
    // code leads to the message about a changed code, not to one about a missing number. The year
    // 1899 lies just below the lower limit of 1900.
    const Fall faelle[] = {
        {"Konto leer", 1, "KontoNr = '1001'", -1, vb::Variant(QString()), "Die Konto-Nr fehlt noch!\r\rBitte korrigieren",
         "SELECT KontoNr FROM Konten WHERE KontoNr = '1001'", true},
        {"Konto doppelt geändert", 1, "KontoNr = '1001'", -1, vb::Variant(QStringLiteral("1002")),
         "Die geänderte Konto-Nr ist bereits vorhanden!\rBitte geben Sie eine noch nicht vorhandene bzw. die alte Konto-Nr ein",
         "SELECT KontoNr FROM Konten WHERE KontoNr = '1001'", true},
        {"Konto doppelt neu", 1, "", -1, vb::Variant(QStringLiteral("1003")),
         "Die angegebene Konto-Nr ist bereits vorhanden!\rBitte geben Sie eine noch nicht vorhandene Konto-Nr ein",
         "SELECT KontoNr FROM Konten WHERE KontoNr = '1004'", false},
        {"Kostenstelle leer", 5, "Kostenstelle = 5", 6, vb::Variant::Null(), "Die Kostenstelle fehlt noch!",
         "SELECT Text FROM Kostenstellen WHERE Kostenstelle = 5", true},
        {"Kostenstelle doppelt", 5, "Kostenstelle = 5", 6, vb::Variant(6.0),
         "Die geänderte Kostenstellen-Nr ist bereits vorhanden!", "SELECT Text FROM Kostenstellen WHERE Kostenstelle = 5",
         true},
        {"Kunde leer", 2001, "Nr = 1", 13, vb::Variant::Null(), "Die Kunden-Nr fehlt noch!",
         "SELECT Nr FROM Kunden WHERE Nr = 1", true},
        {"Kunde doppelt neu", 2001, "", 13, vb::Variant(2.0),
         "Die angegebene Kunden-Nr ist bereits vorhanden!\rBitte geben Sie eine noch nicht vorhandene Kunden-Nr",
         "SELECT Nr FROM Kunden WHERE Nr = 4", false},
        {"Artikel leer", 2002, "Nr = 1", 14, vb::Variant::Null(), "Die Artikel-Nr fehlt noch!",
         "SELECT Nr FROM Artikel WHERE Nr = 1", true},
        {"Artikel doppelt", 2002, "Nr = 1", 14, vb::Variant(2.0), "Die geänderte Artikel-Nr ist bereits vorhanden!",
         "SELECT Nr FROM Artikel WHERE Nr = 1", true},
        {"USt-Kürzel doppelt", 106, "LfdNr = 1", 8, vb::Variant(1.0),
         "Die geänderte Umsatzsteuerkürzel ist bereits vorhanden!\rBitte geben Sie eine noch nicht vorhandene bzw. die "
         "alte Umsatzsteuerkürzel ein und speichern dann erneut.",
         "SELECT Nr FROM UStKuerzel WHERE LfdNr = 1 AND Nr = 2", true},
        {"USt-Kürzel leer", 106, "LfdNr = 1", 8, vb::Variant::Null(), "Die geänderte Umsatzsteuerkürzel",
         "SELECT Nr FROM UStKuerzel WHERE LfdNr = 1 AND Nr = 2", true},
        {"Mandant 1899", 107, "MandantNr = 1", 11, vb::Variant(1899.0), "Das Buchungsjahr muss zwischen 1900 und 2100",
         "SELECT Buchungsjahr FROM Mandant WHERE Buchungsjahr = 1899", false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Cleared per case, so that the last message cannot come from the case before.
        schirm->meldungen.clear();
        StammMaske* f = nullptr;
        if (*fall.bedingung) {
            f = aendern(fall.art, QString::fromUtf8(fall.bedingung));
        } else {
            f = oeffnen(fall.art);
            klick(f, "Neu");
            ASSERT_TRUE(f->NeuerDatensatz);
        }
        // The account number sits in a text field, the other keys in number fields, hence the
        // choice by the sign of the index.
        QWidget* w = fall.feld < 0 ? static_cast<QWidget*>(f->TDBText1[0]) : f->TDBNumber1[size_t(fall.feld)];
        tippen(w, fall.wert);
        klick(f, "Neu");
        EXPECT_TRUE(letzteMeldung().startsWith(QString::fromUtf8(fall.meldung))) << letzteMeldung().toStdString();
        EXPECT_TRUE(f->Bearbeitung);
        // Null is compared first, as a state of its own; the text comparison follows for inputs
        // that hold a value.
        EXPECT_EQ(ui::GebundenerWert(w).istNull(), fall.wert.istNull()) << "die Eingabe bleibt";
        if (!fall.wert.istNull()) EXPECT_EQ(vb::CStr(ui::GebundenerWert(w)), vb::CStr(fall.wert));
        // Only the existence of a row counts here; a row whose column is Null gives "<Null>" and
        // is still present.
        EXPECT_EQ(wert(QString::fromUtf8(fall.pruefung)) != QStringLiteral("<keine>"), fall.vorhanden);
        // During an edit this tool cancels the input and leaves the window open, so the flag can
        // still be read from it.
        klick(f, "Schließen");
        EXPECT_FALSE(f->Bearbeitung);
    }
}

// A valid change and a new record are written once, and edit mode ends.
TEST_F(StammSpeichern, NeuUndAendernSchreiben) {
    kunden();
    StammMaske* f = aendern(2001, QStringLiteral("Nr = 1"));
    tippen(f->TDBText1[13], QStringLiteral("Neuer Name"));
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    EXPECT_EQ(wert(QStringLiteral("SELECT Suchname FROM Kunden WHERE Nr = 1")), QStringLiteral("Neuer Name"));
    // The same tool again, but the edit has ended, so this click starts a new record.
    klick(f, "Neu");
    ASSERT_TRUE(f->NeuerDatensatz);
    EXPECT_EQ(vb::CDbl(ui::GebundenerWert(f->TDBNumber1[13])), 4.0) << "der nächste Schlüssel";
    tippen(f->TDBText1[13], QStringLiteral("Vierter"));
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    EXPECT_EQ(wert(QStringLiteral("SELECT Suchname FROM Kunden WHERE Nr = 4")), QStringLiteral("Vierter"));
    // Three customers and the new one make four; a second write of either record would show up
    // here.
    EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM Kunden")), QStringLiteral("4"));
}

// A renumbered customer takes its invoices along, at save and at closing.
TEST_F(StammSpeichern, KundeUmnummernMitRechnungen) {
    for (const bool beimSchliessen : {false, true}) {
        SCOPED_TRACE(beimSchliessen ? "beim Schließen" : "beim Speichern");
        // Both rounds start from the same customers and invoices, since the first one has already
        // turned number 1 into 7.
        sql(QStringLiteral("DELETE FROM Kunden"));
        sql(QStringLiteral("DELETE FROM Vorgang"));
        kunden();
        sql(QStringLiteral("INSERT INTO Vorgang (RgNr, KdNr) VALUES (10, 1), (11, 1), (12, 2)"));
        // Unloading may destroy the window; the guarded pointer then becomes null instead of
        // dangling.
        QPointer<StammMaske> f = aendern(2001, QStringLiteral("Nr = 1"));
        tippen(f->TDBNumber1[13], vb::Variant(7.0));
        if (beimSchliessen) {
            schirm->antworte(knopf::vbYes);
            // Unloading with a changed number must go through the same saving as the tool click;
            // the queued Yes answers the question it raises.
            f->Entladen();
            QApplication::processEvents();
        } else {
            schirm->antworte(knopf::vbYes);
            klick(f, "Neu");
            EXPECT_FALSE(f->Bearbeitung);
            // After the save the remembered number must be the new one, or the next save would
            // still compare against 1.
            EXPECT_EQ(f->AlteNr, 7);
        }
        // Invoices 10 and 11 belong to customer 1 and must move; invoice 12 belongs to customer 2.
        EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM Vorgang WHERE KdNr = 7")), QStringLiteral("2"));
        EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM Kunden WHERE Nr = 7")), QStringLiteral("1"));
        EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM Kunden WHERE Nr = 1")), QStringLiteral("0"));
    }
}

// An account renumbered reaches every table; a statement failing at any
// position of the cascade leaves the old number everywhere and edit mode.
TEST_F(StammSpeichern, KontoUmnummernKaskade) {
    // Tables with the column that refers to an account number. The index of a pair is also the
    // position at which the cascade is made to fail.
    const char* tabellen[][2] = {{"Kontenwerte", "KontoNr"},    {"Buchungsvorlagen", "AusgangsKonto"},
                                 {"Journal", "Gegenkonto"},     {"UStKuerzel", "UStKonto"},
                                 {"Konten", "AutomatikUST"}};
    // Round -1 runs without a failure, rounds 0 to 4 block one table each. The size is cast to int
    // because -1 compared with an unsigned value would be a huge number and the loop would never
    // start.
    for (int fehlerBei = -1; fehlerBei < int(std::size(tabellen)); ++fehlerBei) {
        SCOPED_TRACE(fehlerBei);
        for (const char* t : {"Konten", "Kontenwerte", "Buchungsvorlagen", "Journal", "UStKuerzel"})
            sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1000', 'Kasse', 'B'), "
                           "('4000', 'Erlöse', 'E')"));
        // Account 4000 refers to account 1000 within the same table, so the cascade must also
        // update rows of Konten other than the renumbered one.
        sql(QStringLiteral("UPDATE Konten SET AutomatikUST = '1000' WHERE KontoNr = '4000'"));
        sql(QStringLiteral("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr) VALUES ('1000', 2024)"));
        sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, AusgangsKonto) VALUES (1, '1000')"));
        sql(QStringLiteral("INSERT INTO Journal (LfdNr, Gegenkonto) VALUES (1, '1000')"));
        sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStKonto) VALUES (0, 1, '1000')"));
        db().SqliteAusfuehren("DROP TRIGGER IF EXISTS bremse");
        // The trigger is created after the rows are set up, because the setup itself updates
        // AutomatikUST and would be refused at the last position. It aborts an UPDATE that sets
        // the chosen column: in round 2 that is Gegenkonto in Journal.
        if (fehlerBei >= 0)
            db().SqliteAusfuehren(QStringLiteral("CREATE TRIGGER bremse BEFORE UPDATE OF %2 ON %1 BEGIN "
                                                 "SELECT RAISE(ABORT, 'gesperrt'); END")
                                      .arg(QString::fromLatin1(tabellen[fehlerBei][0]),
                                           QString::fromLatin1(tabellen[fehlerBei][1]))
                                      .toUtf8());
        StammMaske* f = aendern(1, QStringLiteral("KontoNr = '1000'"));
        tippen(f->TDBText1[0], QStringLiteral("1010"));
        schirm->antworte(knopf::vbYes);
        klick(f, "Neu");
        // One expected number for all tables: 1010 when the cascade went through, 1000 when any
        // step failed, so a half finished renumbering is caught wherever it stopped.
        const QString neu = fehlerBei < 0 ? QStringLiteral("1010") : QStringLiteral("1000");
        EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM Konten WHERE KontoNr = '") + neu + u'\''), QStringLiteral("1"));
        // The filter on Null picks the one row with a reference; in Konten that is 4000, as 1000
        // has no AutomatikUST of its own.
        for (const auto& t : tabellen)
            EXPECT_EQ(wert(QStringLiteral("SELECT %2 FROM %1 WHERE %2 IS NOT NULL")
                               .arg(QString::fromLatin1(t[0]), QString::fromLatin1(t[1]))),
                      neu)
                << t[0];
        EXPECT_EQ(f->Bearbeitung, fehlerBei >= 0);
        // The remembered number may move on only after success; after a failure it must still be
        // 1000 so that the save can be tried again.
        EXPECT_EQ(f->AlteKontoNr, neu);
        if (fehlerBei >= 0) {
            EXPECT_EQ(vb::CStr(ui::GebundenerWert(f->TDBText1[0])), QStringLiteral("1010")) << "die Eingabe bleibt";
            // The edit is still open after a failure and is cancelled before the window is
            // deleted.
            klick(f, "Schließen");
        }
        db().SqliteAusfuehren("DROP TRIGGER IF EXISTS bremse");
        // The window is deleted before the next round empties the tables it was reading, and the
        // fixture's list is cleared so that it keeps no entry for it.
        delete f;
        fenster.clear();
    }
}

// A cost centre or article in use keeps its number; an unused one changes.
TEST_F(StammSpeichern, KostenstelleUndArtikelInVerwendung) {
    // An empty einfuegen means the number is not in use, an empty meldung that the change must
    // succeed.
    struct Fall { const char* name; int16_t art; const char* einfuegen; const char* meldung; };
    // The invoice line holds the article number as the text '5', while the article itself is
    // inserted with the number 5; the check for use has to match the two.
    const Fall faelle[] = {
        {"unbenutzte Kostenstelle", 5, "", ""},
        {"Kostenstelle gebucht", 5, "INSERT INTO Journal (LfdNr, Kostenstelle) VALUES (1, 5)",
         "Die Kostenstelle 5 wird in Buchungen verwendet"},
        {"Kostenstelle in Vorlage", 5, "INSERT INTO Buchungsvorlagen (Nr, Kostenstelle) VALUES (1, 5)",
         "Die Kostenstelle 5 wird in Buchungsvorlagen verwendet"},
        {"unbenutzter Artikel", 2002, "", ""},
        {"Artikel berechnet", 2002, "INSERT INTO Vorgangszeilen (RgNr, ArtikelNr) VALUES (1, '5')",
         "Die Artikel-Nr 5 wird in Rechnungen verwendet"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Emptied for each case, so that a booking or template of the case before does not make
        // the number count as used.
        for (const char* t : {"Kostenstellen", "Artikel", "Journal", "Buchungsvorlagen", "Vorgangszeilen"})
            sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        sql(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (5, 'Lager')"));
        sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname) VALUES (5, 'Schraube')"));
        if (*fall.einfuegen) sql(QString::fromUtf8(fall.einfuegen));
        schirm->meldungen.clear();
        const bool kst = fall.art == 5;
        StammMaske* f = aendern(fall.art, kst ? QStringLiteral("Kostenstelle = 5") : QStringLiteral("Nr = 5"));
        // Field 6 is the number of a cost centre, field 14 that of an article; both are changed
        // from 5 to 8.
        tippen(f->TDBNumber1[kst ? 6 : 14], vb::Variant(8.0));
        klick(f, "Neu");
        // The text ends at the comparison, so that one digit appended below asks for the old or
        // the new number.
        const QString tabelle = kst ? QStringLiteral("Kostenstellen WHERE Kostenstelle = ") : QStringLiteral("Artikel WHERE Nr = ");
        if (*fall.meldung) {
            EXPECT_TRUE(letzteMeldung().startsWith(QString::fromUtf8(fall.meldung))) << letzteMeldung().toStdString();
            EXPECT_TRUE(letzteMeldung().endsWith(QStringLiteral("\r\rBitte korrigieren Sie die Eingabe!")));
            EXPECT_TRUE(f->Bearbeitung);
            EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM ") + tabelle + u'5'), QStringLiteral("1"));
            klick(f, "Schließen");
        } else {
            // An unused number is changed without any message, not even a question.
            EXPECT_TRUE(schirm->meldungen.empty()) << letzteMeldung().toStdString();
            EXPECT_FALSE(f->Bearbeitung);
            EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM ") + tabelle + u'8'), QStringLiteral("1"));
        }
        delete f;
        fenster.clear();
    }
}

// VAT codes take the smallest free LfdNr; with all ten used, none is made.
TEST_F(StammSpeichern, UStKuerzelNummern) {
    // LfdNr runs from 0 to 9 and Nr from 1 to 10, so the two differ by one in every row.
    for (int i = 0; i <= 9; ++i)
        sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStProzent) VALUES (%1, %2, 0)").arg(i).arg(i + 1));
    StammMaske* f = oeffnen(106);
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    EXPECT_EQ(letzteMeldung(), QStringLiteral("Es können nur maximal 10 Umsatzsteuerkürzel verwaltet werden!"));
    sql(QStringLiteral("DELETE FROM UStKuerzel WHERE LfdNr IN (3, 7)"));
    // The rows were deleted behind the window's back; it has to query again before it can see the
    // gaps.
    f->StammdatenAbfragen();
    klick(f, "Neu");
    ASSERT_TRUE(f->NeuerDatensatz);
    // Of the free places 3 and 7 the smaller one is offered.
    EXPECT_EQ(vb::CDbl(ui::GebundenerWert(f->TDBNumber1[8])), 3.0);
    // The offered 3 is already the Nr of the row with LfdNr 2, so saving it would meet the check
    // for duplicates. After the deletion 1 to 10 are in use except 4 and 8, and 11 is free.
    tippen(f->TDBNumber1[8], vb::Variant(11.0));
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung) << letzteMeldung().toStdString();
    EXPECT_EQ(wert(QStringLiteral("SELECT Nr FROM UStKuerzel WHERE LfdNr = 3")), QStringLiteral("11"));
}

// A copy gets the new key and keeps the type, without turnover and stock;
// cancelling a new record on an empty query leaves nothing behind.
TEST_F(StammSpeichern, KopieUndAbbruch) {
    sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname, Bestand) VALUES (1, 'Schraube', 40)"));
    StammMaske* f = oeffnen(2002);
    // With the flag set, the next "Neu" fills the new record from the current one; the second
    // click then saves it unchanged.
    f->NeuKopieren = true;
    klick(f, "Neu");
    ASSERT_TRUE(f->NeuerDatensatz);
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung) << letzteMeldung().toStdString();
    EXPECT_EQ(wert(QStringLiteral("SELECT Suchname FROM Artikel WHERE Nr = 2")), QStringLiteral("Schraube"));
    dao::Recordset kopie = db().OpenRecordset(QStringLiteral("SELECT Bestand FROM Artikel WHERE Nr = 2"), dao::dbOpenSnapshot);
    ASSERT_FALSE(kopie.Eof());
    // The stock of the copy must be Null, neither the 40 of the original nor 0.
    EXPECT_TRUE(kopie.Wert(0).istNull());

    sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1200', 'Bank', 'E')"));
    StammMaske* k = oeffnen(1);
    k->NeuKopieren = true;
    klick(k, "Neu");
    EXPECT_EQ(vb::CStr(ui::GebundenerWert(k->TDBText1[0])), QStringLiteral("1201"));
    klick(k, "Neu");
    // Joining the two columns checks both in one read: type E and name Bank give "EBank".
    EXPECT_EQ(wert(QStringLiteral("SELECT Kontoart & Bezeichnung FROM Konten WHERE KontoNr = '1201'")),
              QStringLiteral("EBank"));

    StammMaske* leer = oeffnen(5);
    klick(leer, "Neu");
    ASSERT_TRUE(leer->NeuerDatensatz);
    klick(leer, "Schließen");
    EXPECT_FALSE(leer->Bearbeitung);
    // The window must be back to having no record at all, not left on the cancelled one; the count
    // below confirms the same for the table.
    EXPECT_FALSE(leer->HatDaten());
    EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM Kostenstellen")), QStringLiteral("0"));
}

}  // namespace

namespace {

// Adds the key helper and inherits the others, so key tests can use the same edit and read helpers
// as the saving tests.
class StammTasten : public StammSpeichern {
protected:
    // Sends the key to the window as the key preview does.
    static int taste(StammMaske* f, int code, int shift = 0) {
        // The handler can change the code it is given: 0 afterwards means the key was consumed,
        // the old value that it passes on to the focused field.
        f->Form_KeyDown(code, shift);
        return code;
    }
};

// Keys by mode and focus: what is consumed and what it does.
TEST_F(StammTasten, FensterTasten) {
    kunden();
    int rechner = -1;
    // Replaces the calculator by a recorder: -1 for not called, 0 for called without taking the
    // result over, 1 for called with it.
    RechnerAufrufen = [&rechner](bool uebernahme) { rechner = uebernahme ? 1 : 0; };
    int f5 = 0;
    // Counts the calls and returns a default bookmark instead of a chosen record.
    SuchlisteF5Zeigen = [&f5](const SuchlisteF5Angaben& a) {
        ++f5;
        EXPECT_EQ(a.StammArt, 2001);
        return dao::Lesezeichen();
    };
    StammMaske* f = oeffnen(2001);
    EXPECT_EQ(taste(f, ui::vbKeyF2), 0);
    EXPECT_EQ(rechner, 0) << "browsing: the result is not taken";
    EXPECT_EQ(taste(f, ui::vbKeyF5), 0);
    EXPECT_EQ(f5, 1);
    EXPECT_EQ(taste(f, ui::vbKeyF6), 0) << "F6 while browsing does nothing";
    klick(f, "Ändern");
    ASSERT_TRUE(f->Bearbeitung);
    EXPECT_EQ(taste(f, ui::vbKeyF2), 0);
    EXPECT_EQ(rechner, 1);
    taste(f, ui::vbKeyF5);
    EXPECT_EQ(f5, 1) << "F5 while editing does nothing";
    // Key codes of the function keys follow one another, so F1 plus 8 is F9. The unchanged code
    // shows that the key was passed on.
    EXPECT_EQ(taste(f, ui::vbKeyF1 + 8, ui::vbShiftMask), ui::vbKeyF1 + 8) << "Shift+F9 while editing";
    EXPECT_FALSE(f->NeuKopieren);
    // Enter in the save field saves; elsewhere it passes.
    f->Speicherfeld = QStringLiteral("suchname");
    // Field 14 is not the save field, so Enter must come back unchanged and the edit stay open.
    // The save field is given in lower case although the column is called Suchname.
    f->TDBText1[14]->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(taste(f, ui::vbKeyReturn), ui::vbKeyReturn);
    EXPECT_TRUE(f->Bearbeitung);
    tippen(f->TDBText1[13], QStringLiteral("Per Enter"));
    f->TDBText1[13]->setFocus();
    QApplication::processEvents();
    // Enter saves only from the focused save field, so this part depends on the platform having
    // granted the focus. It may rest on the field itself or on a widget inside it.
    if (QApplication::focusWidget() && f->TDBText1[13]->isAncestorOf(QApplication::focusWidget()) ||
        QApplication::focusWidget() == f->TDBText1[13]) {
        EXPECT_EQ(taste(f, ui::vbKeyReturn), 0);
        EXPECT_FALSE(f->Bearbeitung);
        EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM Kunden WHERE Suchname = 'Per Enter'")), QStringLiteral("1"));
    }
    // Escape cancels an edit, and closes the window while browsing.
    klick(f, "Ändern");
    // The first Escape ends the edit but not the window, which is used again right after.
    EXPECT_EQ(taste(f, ui::vbKeyEscape), 0);
    EXPECT_FALSE(f->Bearbeitung);
    // Shift+F9 while browsing starts a copy.
    EXPECT_EQ(taste(f, ui::vbKeyF1 + 8, ui::vbShiftMask), 0);
    EXPECT_TRUE(f->NeuerDatensatz);
    // Escape discards the copy just begun, as it does with a changed record.
    taste(f, ui::vbKeyEscape);
    EXPECT_FALSE(f->Bearbeitung);
    StammMaske* m = oeffnen(107);
    taste(m, ui::vbKeyF5);
    EXPECT_EQ(f5, 1) << "F5 in the client window does nothing";
    // Both hooks refer to local variables of this test and are removed before those go out of
    // scope.
    RechnerAufrufen = nullptr;
    SuchlisteF5Zeigen = nullptr;
}

// Prices of an article follow its VAT code and the other price.
TEST_F(StammTasten, ArtikelpreiseImFeld) {
    sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStProzent) VALUES (0, 1, 19)"));
    std::vector<UStKuerzelEintrag>& l = AktiverMandant().UStKuerzelListe;
    // The insert above reaches only the table; the list in memory has to be given the code and its
    // rate separately.
    l.assign(1, UStKuerzelEintrag{});
    l[0].Nr = int16_t(1);
    l[0].UStProzent = vb::Currency::ausDouble(19);
    sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname, UStKuerzel) VALUES (1, 'Schraube', 1)"));
    for (const int nachkomma : {2, 4}) {
        SCOPED_TRACE(nachkomma);
        AktiverMandant().EinzelpreisNachkomma = int16_t(nachkomma);
        // The formats are set again after the number of decimals changes and before the window
        // opens, so that its price fields work with the new setting.
        ZahlenformateSetzen();
        StammMaske* f = aendern(2002, QStringLiteral("Nr = 1"));
        tippen(f->TDBNumber1[16], vb::Variant(10.0));
        // The change handler is called directly after the value is set. Field 16 is the net price,
        // field 17 the gross price: 10 * 1.19 = 11.9.
        f->TDBNumber1_Change(16);
        EXPECT_DOUBLE_EQ(f->TDBNumber1[17]->ValueDouble(), 11.9);
        tippen(f->TDBNumber1[17], vb::Variant(1.0));
        f->TDBNumber1_Change(17);
        // 1.00 gross contains 19 / 119 = 0.15966 VAT. At two decimals that is 0.16 and leaves
        // 0.84, at four it is 0.1597 and leaves 0.8403.
        EXPECT_DOUBLE_EQ(f->TDBNumber1[16]->ValueDouble(), nachkomma == 2 ? 0.84 : 0.8403);
        // An emptied price stores Null.
        tippen(f->TDBNumber1[16], vb::Variant::Null());
        klick(f, "Neu");
        EXPECT_FALSE(f->Bearbeitung) << letzteMeldung().toStdString();
        // Emptying a price must not turn it into 0 in the table.
        EXPECT_EQ(wert(QStringLiteral("SELECT Netto FROM Artikel WHERE Nr = 1")), QStringLiteral("<Null>"));
        delete f;
        fenster.clear();
    }
}

// A number outside the field's limits is reported in edit mode only, with
// the field, the input and the limits.
TEST_F(StammSpeichern, Bereichsmeldung) {
    sql(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (5, 'Lager')"));
    StammMaske* f = oeffnen(5);
    ui::Zahlenfeld* feld = f->TDBNumber1[6];
    // The upper limit is taken from the field itself, so the expected text follows the field's
    // setting.
    const QString grenze = vb::ZahlAlsText(feld->MaxValue());
    {
        // This script lives only in the inner block; its messages stay apart from those of the
        // edit below.
        ui::AntwortSkript skript;
        feld->setText(QStringLiteral("99999999999"));
        EXPECT_TRUE(skript.meldungen().empty());
    }
    klick(f, "Ändern");
    ASSERT_TRUE(f->Bearbeitung);
    // Must exist before the text is set, because the message appears during that call.
    ui::AntwortSkript skript;
    feld->setText(QStringLiteral("99999999999"));  // taken at once: the field has no focus
    ASSERT_EQ(skript.meldungen().size(), 1u);
    // The message repeats the input as it was typed, not a value cut down to the limit.
    EXPECT_EQ(skript.meldungen()[0].prompt,
              QStringLiteral("Die Eingabe liegt nicht im festgelegten Bereich!\r\rEingabefeld: Nummer\rIhre Eingabe: "
                             "99999999999\r\rMinimalwert: 0\rMaximalwert: ") +
                  grenze + QStringLiteral("\r\rBitte korrigieren Sie die Eingabe!"));
}

}  // namespace
