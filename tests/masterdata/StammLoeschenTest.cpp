/*
 * Runs the delete command of the master-data window against a prepared company database and checks
 * three things: the messages, the rows left in the tables and the record the window then stands
 * on. SetUp ties records to bookings, templates, invoices or other records, and leaves some free.
 * A test opens a window on one record with auf, queues the answers to expected questions, and then
 * calls loeschen. Further tests cover a check that fails, a record locked by a second process and
 * the option that forbids deletion.
 */
#include "StammUmgebung.h"

#include "platform/ui/MsgBox.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/ui/Tastencode.h"
#include "tests/common/Kindprozess.h"

namespace {

// Holds the data shared by these tests. The refusal expected for a record depends on the rows
// entered here, so a new row that refers to a free record changes the outcome of the table test.
class StammLoeschen : public StammTest {
protected:
    void SetUp() override {
        // Comes first, because the statements below need the database the base fixture provides.
        StammTest::SetUp();
        // Creates accounts 1001 to 1009. The number replaces both places in the text: 3 gives
        // '1003' and 'Konto 3'.
        for (int i = 1; i <= 9; ++i)
            sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('100%1', 'Konto %1', 'A')").arg(i));
        // Makes 1005 a used account through 1006.
        sql(QStringLiteral("UPDATE Konten SET AutomatikUST = '1005' WHERE KontoNr = '1006'"));
        // 1001 gets a budget and the mark for a manual opening value, but no amounts booked or
        // carried over. It must stay deletable, and its two rows must go with it.
        kontenwerte(QStringLiteral("1001"), 2024, QStringLiteral("Budget"));
        kontenwerte(QStringLiteral("1001"), 2023, QStringLiteral("ManuellerABWert"));
        // 1002 has a budget for 2024 and monthly amounts for 2023 and 2022. The refusal is
        // expected to name 2022, so neither the budget year nor the later booked year may appear
        // there.
        kontenwerte(QStringLiteral("1002"), 2024, QStringLiteral("Budget"));
        kontenwerte(QStringLiteral("1002"), 2023, QStringLiteral("Monat07Haben"));
        kontenwerte(QStringLiteral("1002"), 2022, QStringLiteral("Monat02Soll"));
        kontenwerte(QStringLiteral("1003"), 2024, QStringLiteral("ABHaben"));
        // Template 2 uses account 1004 and cost centre 6 at once. Template 1 refers to neither, so
        // deleting it frees nothing that another case needs.
        sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Gegenkonto, Kostenstelle) VALUES (2, 'Miete', '1004', 6)"));
        sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext) VALUES (1, 'Frei')"));
        // Two schedule rows belong to template 1 and one to template 2; the latter must survive
        // the deletion of template 1.
        for (const char* z : {"1, 1, 1", "1, 2, 1", "2, 3, 1"})
            sql(QStringLiteral("INSERT INTO Dauerbuchungen (VorlagenNr, Monat, Tag) VALUES (%1)").arg(QLatin1String(z)));
        // Code 1 names account 1007 and is used by the booking, 2 by an article, 3 by an invoice
        // line, and 4 by nothing.
        for (const char* z : {"0, 1, '1007', 19", "1, 2, '', 7", "2, 3, '', 5", "3, 4, '', 16"})
            sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStKonto, UStProzent) VALUES (%1)").arg(QLatin1String(z)));
        // Brings the inserted codes into the program's list. Without it, the later check that code
        // 4 is gone would prove nothing.
        UStKuerzelLaden();
        // One booking supplies four uses: accounts 1008 and 1009 on its two sides, cost centre 5
        // and VAT code 1. Its amount is 0, so the reference itself has to block the deletion.
        sql(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, Brutto, Kostenstelle, UStKuerzel) "
                           "VALUES (1, #01-05-2024#, '1008', '1009', 0, 5, 1)"));
        for (const char* z : {"5, 'Lager'", "6, 'Büro'", "7, 'Frei'"})
            sql(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (%1)").arg(QString::fromUtf8(z)));
        kunde(1, QStringLiteral("Müller"));
        kunde(2, QStringLiteral("Frei"));
        for (const char* z : {"1, 'Schraube', 0", "2, 'Mutter', 2", "3, 'Frei', 0"})
            sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname, UStKuerzel) VALUES (%1)").arg(QLatin1String(z)));
        // Invoice 1 uses customer 1; its line, added next, uses article 1 and VAT code 3.
        sql(QStringLiteral("INSERT INTO Vorgang (RgNr, KdNr) VALUES (1, 1)"));
        sql(QStringLiteral("INSERT INTO Vorgangszeilen (RgNr, Zeile, ArtikelNr, UStKuerzel) VALUES (1, 1, '1', 3)"));
    }
    // Adds one row for an account and year with a single value set. The column ManuellerABWert
    // takes a Boolean; any other name passed in is treated as an amount and gets 12.50.
    void kontenwerte(const QString& nr, int jahr, const QString& feld) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("Kontenwerte"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(nr));
        rs.SetzeWert(QStringLiteral("Buchungsjahr"), vb::Variant(int16_t(jahr)));
        rs.SetzeWert(feld, feld == QLatin1String("ManuellerABWert") ? vb::Variant(true)
                                                                     : vb::Variant(vb::Currency::ausDouble(12.5)));
        rs.Update();
        rs.Close();
    }
    // Counts rows. The argument is put directly after FROM, so it can be a table name alone or a
    // table with its WHERE clause.
    long anzahl(const QString& abfrage) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + abfrage, dao::dbOpenSnapshot);
        return long(vb::CDbl(rs.Wert(0)));
    }
    // Opens a window and places it on the record that meets the condition. The search runs on a
    // clone, so the window does not move while searching; the bookmark is valid in both recordsets
    // and moves it once at the end.
    StammMaske* auf(int16_t art, const QString& bedingung) {
        StammMaske* f = oeffnen(art);
        dao::Recordset rs = f->Data1->Recordset().Clone();
        rs.FindFirst(bedingung);
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. After a
        // failed search the test goes on.
        EXPECT_FALSE(rs.NoMatch()) << bedingung.toStdString();
        f->Data1->BookmarkSetzen(rs.Bookmark());
        return f;
    }
    // Calls the click handler directly, whether or not the tool is enabled. A failed ASSERT leaves
    // this helper but not the test that called it.
    void loeschen(StammMaske* f) {
        ui::Tool* t = f->Werkzeug(QStringLiteral("Löschen"));
        ASSERT_TRUE(t);
        f->ActiveBar21_ToolClick(*t);
    }
};

// Per kind and use: refused with a message naming the use, or deleted with
// the rows that depend on the record.
TEST_F(StammLoeschen, JeArtUndVerwendung) {
    struct Fall {
        int16_t art;
        const char* bedingung;  // the record, in the window's query and in its table
        const char* tabelle;
        const char* meldung;    // start of the refusal; nullptr: deleted
        const char* abhaengig;  // rows that go with it (nullptr: none)
    };
    // The cases share one database, so a deletion lasts for the rows after it. This works because
    // none of the deleted records is what makes another one count as used.
    const Fall faelle[] = {
        {1, "KontoNr = '1002'", "Konten",
         "Auf dem Konto sind bereits Beträge verbucht!\rDas Konto wurde bebucht im Jahr: 2022\r\rEs ist daher keine Löschung möglich.",
         nullptr},
        {1, "KontoNr = '1003'", "Konten", "Auf dem Konto ist ein Anfangsbestand eingetragen!\rJahr des Anfangsbestands: 2024", nullptr},
        {1, "KontoNr = '1004'", "Konten", "Das Konto wird in Buchungsvorlagen verwendet!", nullptr},
        {1, "KontoNr = '1005'", "Konten", "Das Konto ist Automatik-Konto-USt des Kontos 1006!", nullptr},
        {1, "KontoNr = '1007'", "Konten", "Das Konto ist USt-Konto des Umsatzsteuerkürzels 1!", nullptr},
        {1, "KontoNr = '1008'", "Konten", "Das Konto wird in Buchungen verwendet!", nullptr},
        {1, "KontoNr = '1009'", "Konten", "Das Konto wird in Buchungen verwendet!", nullptr},
        {1, "KontoNr = '1001'", "Konten", nullptr, "Kontenwerte WHERE KontoNr = '1001'"},
        {3, "Nr = 1", "Buchungsvorlagen", nullptr, "Dauerbuchungen WHERE VorlagenNr = 1"},
        {5, "Kostenstelle = 5", "Kostenstellen", "Die Kostenstelle 5 wird in Buchungen verwendet!", nullptr},
        {5, "Kostenstelle = 6", "Kostenstellen", "Die Kostenstelle 6 wird in Buchungsvorlagen verwendet!", nullptr},
        {5, "Kostenstelle = 7", "Kostenstellen", nullptr, nullptr},
        {106, "Nr = 1", "UStKuerzel", "Das Umsatzsteuerkürzel 1 wird in Buchungen verwendet!", nullptr},
        {106, "Nr = 2", "UStKuerzel", "Das Umsatzsteuerkürzel 2 wird in Artikeln verwendet!", nullptr},
        {106, "Nr = 3", "UStKuerzel", "Das Umsatzsteuerkürzel 3 wird in Rechnungen verwendet!", nullptr},
        {106, "Nr = 4", "UStKuerzel", nullptr, nullptr},
        {2001, "Nr = 1", "Kunden", "Der Kunde 1 wird in Rechnungen verwendet!", nullptr},
        {2001, "Nr = 2", "Kunden", nullptr, nullptr},
        {2002, "Nr = 1", "Artikel", "Der Artikel 1 wird in Rechnungen verwendet!", nullptr},
        {2002, "Nr = 3", "Artikel", nullptr, nullptr},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::to_string(fall.art) + " " + fall.bedingung);
        schirm->meldungen.clear();
        const QString satz = QString::fromUtf8(fall.tabelle) + QStringLiteral(" WHERE ") + QString::fromUtf8(fall.bedingung);
        // Counted beforehand, so that 0 afterwards shows the rows were deleted and not absent from
        // the start: for template 1 the count goes from 2 to 0.
        const long abhaengigVorher = fall.abhaengig ? anzahl(QString::fromUtf8(fall.abhaengig)) : 0;
        StammMaske* f = auf(fall.art, QString::fromUtf8(fall.bedingung));
        // A refusal comes without a question. Queuing an answer there would leave it unused.
        if (!fall.meldung) schirm->antworte(knopf::vbYes);
        loeschen(f);
        if (fall.meldung) {
            // Must stop the test on an empty list, as the next line reads the first message.
            ASSERT_EQ(schirm->meldungen.size(), 1u);
            EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QString::fromUtf8(fall.meldung)))
                << schirm->meldungen[0].text.toStdString();
            EXPECT_EQ(anzahl(satz), 1);
        } else {
            ASSERT_EQ(schirm->meldungen.size(), 1u);  // the question
            EXPECT_EQ(anzahl(satz), 0);
            if (fall.abhaengig) {
                EXPECT_GT(abhaengigVorher, 0);
                EXPECT_EQ(anzahl(QString::fromUtf8(fall.abhaengig)), 0);
            }
            // At least one record of each kind remains in these cases, so the window must have
            // moved on and not gone empty.
            EXPECT_TRUE(f->HatDaten());
        }
        // Closes the window before the next case, and the fixture's list is emptied with it so
        // that it keeps no entry for a deleted window.
        delete f;
        fenster.clear();
    }
    // The deleted VAT code is gone from the program's list.
    EXPECT_EQ(UStKuerzelSuchen(4), nullptr);
    // Shows that the deletion took the schedule rows of template 1 and not those of another
    // template.
    EXPECT_EQ(anzahl(QStringLiteral("Dauerbuchungen WHERE VorlagenNr = 2")), 1);
}

// The account's question, No, the list after the last and the only record.
TEST_F(StammLoeschen, FrageUndListe) {
    // Cost centre 7 is the last of three. After No the window still stands on it, so the same
    // window can be used for the second attempt.
    StammMaske* f = auf(5, QStringLiteral("Kostenstelle = 7"));
    schirm->antworte(knopf::vbNo);
    loeschen(f);
    EXPECT_EQ(schirm->meldungen.back().text, QStringLiteral("Möchten Sie den Datensatz löschen?"));
    EXPECT_EQ(schirm->meldungen.back().knoepfe, knopf::vbYesNo | knopf::vbQuestion);
    EXPECT_TRUE(schirm->meldungen.back().titel.endsWith(QStringLiteral(" - Kostenstellen")));
    EXPECT_EQ(anzahl(QStringLiteral("Kostenstellen")), 3);
    // Deleting the last record moves to the new last one.
    schirm->antworte(knopf::vbYes);
    loeschen(f);
    EXPECT_EQ(schluessel(f), (QStringList{QStringLiteral("5"), QStringLiteral("6")}));
    EXPECT_EQ(vb::CStr(f->Data1->Recordset().Wert(QStringLiteral("Kostenstelle"))), QStringLiteral("6"));

    // The counterpart to the last record: 1001 is the first account, and after its deletion the
    // window stands on the following one, 1002.
    StammMaske* k = auf(1, QStringLiteral("KontoNr = '1001'"));
    schirm->antworte(knopf::vbYes);
    loeschen(k);
    EXPECT_EQ(schirm->meldungen.back().text,
              QStringLiteral("Möchten Sie das folgende Konto wirklich löschen?\r\rKonto: 1001   Bezeichnung: Konto 1"));
    EXPECT_EQ(vb::CStr(k->Data1->Recordset().Wert(QStringLiteral("KontoNr"))), QStringLiteral("1002"));

    // Removes the invoice that blocks customer 1. Both customers can then be deleted in two
    // rounds: the first leaves customer 2 as current, the second leaves none.
    sql(QStringLiteral("DELETE FROM Vorgang"));
    StammMaske* c = auf(2001, QStringLiteral("Nr = 1"));
    for (int i = 0; i < 2; ++i) {
        schirm->antworte(knopf::vbYes);
        loeschen(c);
    }
    EXPECT_FALSE(c->HatDaten());
}

// A check that cannot run refuses and says why; nothing is deleted.
TEST_F(StammLoeschen, PruefungScheitert) {
    StammMaske* f = auf(1, QStringLiteral("KontoNr = '1001'"));
    // Makes the check for yearly values fail by taking its table away. The window is opened before
    // this, and the name is put back before the rows are counted. No answer is queued, because the
    // question must not come up.
    db().SqliteAusfuehren("ALTER TABLE \"Kontenwerte\" RENAME TO \"KontenwerteWeg\"");
    loeschen(f);
    db().SqliteAusfuehren("ALTER TABLE \"KontenwerteWeg\" RENAME TO \"Kontenwerte\"");
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.startsWith(
        QStringLiteral("Fehler beim Prüfen, ob der Datensatz verwendet wird!\r\rNr: ")))
        << schirm->meldungen[0].text.toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("Konten WHERE KontoNr = '1001'")), 1);
    // The budget row for 2024 and the manual mark for 2023 are both still there.
    EXPECT_EQ(anzahl(QStringLiteral("Kontenwerte WHERE KontoNr = '1001'")), 2);
}

// A template another station holds keeps itself and its schedule.
TEST_F(StammLoeschen, AndereStationHaeltDenSatz) {
    const QString pfad = daten->mandantPfad(1);
    // The child opens the database itself, as a second station would. The path is captured by
    // value, so the child has its own copy.
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Buchungsvorlagen WHERE Nr = 1"), dao::dbOpenDynaset, 0,
                                            dao::dbPessimistic);
        // With pessimistic locking the record is locked from Edit on, not first at Update. The
        // lock is held until CancelUpdate, after the parent has sent its word.
        rs.Edit();
        k.melden("gesperrt");
        k.warten();
        rs.CancelUpdate();
    });
    // Waits for the child's report, so the deletion does not start before the lock is held.
    ASSERT_EQ(kind.hoeren(), "gesperrt");
    StammMaske* f = auf(3, QStringLiteral("Nr = 1"));
    schirm->antworte(knopf::vbYes);
    loeschen(f);
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    // The first message is the question, the second the error. 3260 is the DAO error for a record
    // locked by another user.
    ASSERT_EQ(schirm->meldungen.size(), 2u);
    EXPECT_TRUE(schirm->meldungen[1].text.startsWith(QStringLiteral("Fehler beim Löschen: 3260\rBeschreibung: ")))
        << schirm->meldungen[1].text.toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("Buchungsvorlagen WHERE Nr = 1")), 1);
    // Both schedule rows must remain: a deletion that fails on the template may not leave it
    // without its dependent rows.
    EXPECT_EQ(anzahl(QStringLiteral("Dauerbuchungen WHERE VorlagenNr = 1")), 2);
    EXPECT_EQ(vb::CStr(f->Data1->Recordset().Wert(QStringLiteral("Nr"))), QStringLiteral("1"));
    EXPECT_EQ(schluessel(f), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// Under the deletion lock no way deletes: the tool shown again, the menu
// entry, the Delete key on the list.
TEST_F(StammLoeschen, Loeschsperre) {
    Optionen().LöschsperreStammdaten = true;
    StammMaske* f = auf(5, QStringLiteral("Kostenstelle = 7"));
    // One Yes for each of the three ways, so a way that got past the lock would really delete the
    // record and show up in the count below.
    schirm->antworte(knopf::vbYes).antworte(knopf::vbYes).antworte(knopf::vbYes);
    ui::Tool* t = f->Werkzeug(QStringLiteral("Löschen"));
    ASSERT_TRUE(t);
    // Shown and enabled by hand, so that the lock must hold in the command and not just through a
    // hidden tool.
    t->setVisible(true);
    t->setEnabled(true);
    {
        // Receives the messages of the three attempts while it exists. Its block ends before the
        // last step, whose question goes to schirm again.
        ui::AntwortSkript skript;
        f->ActiveBar21_ToolClick(*t);
        f->KontextmenueAusfuehren(10);
        int taste = ui::vbKeyDelete;
        emit f->TDBGrid1->KeyUp(taste, 0);
        ASSERT_EQ(skript.meldungen().size(), 3u);
        for (const auto& m : skript.meldungen())
            EXPECT_EQ(m.prompt, QStringLiteral("Das Löschen von Stammdaten ist in den Optionen gesperrt."));
    }
    // No deletion question was asked, so the three queued answers are still unused.
    EXPECT_TRUE(schirm->meldungen.empty());
    EXPECT_EQ(anzahl(QStringLiteral("Kostenstellen WHERE Kostenstelle = 7")), 1);
    // Without the lock the Delete key reaches the command.
    Optionen().LöschsperreStammdaten = false;
    // The question that now follows is answered by one of the Yes answers queued at the start; the
    // count of 0 shows the record was deleted.
    int taste = ui::vbKeyDelete;
    emit f->TDBGrid1->KeyUp(taste, 0);
    EXPECT_EQ(anzahl(QStringLiteral("Kostenstellen WHERE Kostenstelle = 7")), 0);
}

}  // namespace
