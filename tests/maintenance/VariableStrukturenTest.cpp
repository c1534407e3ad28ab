// The field-size window: lengths, the cost-centre width, every property
// kept, and a failure at any step leaving the file as it was.
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "WartungUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Zweitstation.h"
#include "core/Journalaenderungen.h"
#include "core/MandantOeffnen.h"
#include "maintenance/VariableStrukturen.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Fehler.h"

namespace {

// Rebuilds tables of a real client file through the window and compares the whole file before and
// after as text. SetUp fills the tables and closes the client, because the window opens the file
// in exclusive mode. For the same reason the tests close the window with zu() before stand() or
// groesse() reads the file, and close the client again before the next oeffnen(). Changes go in
// either through StrukturAendern() directly or through mouse and keys, which also covers the
// message the user sees.
class Feldgroessen : public WartungTest {
protected:
    std::unique_ptr<VariableStrukturen> fenster;

    void SetUp() override {
        WartungTest::SetUp();
        mandanten({{1, "Erster"}});
        dao::Database& db = AktiverMandant().MandantDatenbank;
        // For i = 2 this gives LfdNr 2, document number B2, amount 2 and cost centre 2, dated 2
        // March 2024, as Access SQL reads month-day-year between the # signs.
        for (int i = 1; i <= 3; ++i)
            db.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Identnummer, Ausgangskonto, "
                                      "Gegenkonto, Brutto, Kostenstelle, Buchungstext) VALUES (%1, #03-0%1-2024#, 'B%1', "
                                      "'I%1', '1000', '4400', %1, %1, 'Text %1')")
                           .arg(i),
                       dao::dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (5, 'Lager')"), dao::dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO JournalHistorie (LfdNrHistorie, LfdNr, Belegnummer, Kostenstelle) VALUES "
                                  "(1, 1, 'H1', 3)"),
                   dao::dbFailOnError);
        // Indexes with Required and IgnoreNulls, which the rebuild keeps too.
        {
            dao::TableDef j = db.TableDefs(QStringLiteral("Journal"));
            dao::Index x = j.CreateIndex(QStringLiteral("BelegPflicht"));
            x.SetFields(QStringLiteral("+Belegnummer"));
            x.SetRequired(true);
            j.Indexes().Append(x);
            dao::Index y = j.CreateIndex(QStringLiteral("IdentOhneNull"));
            y.SetFields(QStringLiteral("+Identnummer;-LfdNr"));
            y.SetIgnoreNulls(true);
            j.Indexes().Append(y);
        }
        MandantSchliessen();  // as the main window does
    }
    // The hook is global and the failure test gives it a lambda that refers to its own local
    // variables. It has to be cleared here so that no later test calls it.
    void TearDown() override {
        fenster.reset();
        VariableStrukturenSchritt = nullptr;
        WartungTest::TearDown();
    }
    VariableStrukturen* oeffnen() {
        fenster = std::make_unique<VariableStrukturen>();
        fenster->show();
        QApplication::processEvents();
        return fenster.get();
    }
    void zu() {
        fenster->close();
        fenster.reset();
    }
    // Definitions and rows of the rebuilt tables, as text.
    QStringList stand() {
        QStringList s;
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(daten->mandantPfad(1), false, true);
        for (const char* name : {"Journal", "JournalHistorie", "Buchungsvorlagen", "Kostenstellen"}) {
            const dao::TableDef t = db.TableDefs(QString::fromUtf8(name));
            for (int i = 0; i < t.Fields().Count(); ++i) {
                const dao::Field f = t.Fields()(i);
                // One line for each field: type, size, attributes, Required and default value. The
                // brackets make an empty default visible.
                s << QStringLiteral("%1.%2 %3 %4 %5 %6 [%7]")
                         .arg(QString::fromUtf8(name), f.Name())
                         .arg(f.Type())
                         .arg(f.Size())
                         .arg(f.Attributes())
                         .arg(f.Required())
                         .arg(f.DefaultValue());
            }
            for (int i = 0; i < t.Indexes().Count(); ++i) {
                const dao::Index x = t.Indexes()(i);
                // The last four numbers are Unique, Primary, Required and IgnoreNulls; "0 0 1 0"
                // is a plain index with Required set.
                s << QStringLiteral("%1 Index %2 %3 %4 %5 %6 %7").arg(QString::fromUtf8(name), x.Name(), x.FeldText())
                         .arg(x.Unique())
                         .arg(x.Primary())
                         .arg(x.Required())
                         .arg(x.IgnoreNulls());
            }
            dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM ") + QString::fromUtf8(name), dao::dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList z;
                for (int f = 0; f < rs.Fields().Count(); ++f) {
                    const vb::Variant v = rs.Fields()(f).Value();
                    // Null gets a mark of its own, so a rebuild that turns Null into an empty text
                    // is noticed.
                    z << (v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v));
                }
                s << z.join(u'|');
            }
        }
        // The count of tables gives away a working table that a rebuild left behind.
        s << QStringLiteral("Tabellen %1").arg(db.TableDefs().Count());
        db.Close();
        ws.Close();
        return s;
    }
    // Drops the lines that contain the text. The list is taken by value, so the caller's stays
    // whole.
    static QStringList ohne(QStringList s, const QString& teil) {
        s.removeIf([&](const QString& z) { return z.contains(teil); });
        return s;
    }
    // Gives the size from the field's definition: characters for a text field, bytes for a number.
    long groesse(const char* tabelle, const char* feld) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(daten->mandantPfad(1), false, true);
        const long g = db.TableDefs(QString::fromUtf8(tabelle)).Fields(QString::fromUtf8(feld)).Size();
        db.Close();
        ws.Close();
        return g;
    }
};

TEST_F(Feldgroessen, LaengenUndKostenstellenbreiteJeEintrag) {
    // Taken before the window opens, as the window holds the file from then on.
    const auto vorher = stand();
    VariableStrukturen* f = oeffnen();
    ASSERT_TRUE(f->Datenbank.istOffen());
    f->List1->setCurrentRow(1);
    // Choosing an entry loads its present size: 5 characters for the document number, 6 digits for
    // the cost centre. Entry 0 stands for no field, so there is nothing to change.
    EXPECT_EQ(vb::CStr(f->TDBNumber1->Value()), QStringLiteral("5"));
    f->List1->setCurrentRow(3);
    EXPECT_EQ(vb::CStr(f->TDBNumber1->Value()), QStringLiteral("6"));
    f->List1->setCurrentRow(0);
    EXPECT_FALSE(f->Command1[1]->isEnabled());

    // The cases run in this order on one open window and build on each other. The cost centre goes
    // to 10 digits and back to 6, so it must end exactly as it began, while the text fields keep
    // their new lengths 10 and 8.
    const struct {
        int eintrag, laenge;
        bool ok;
        const char* meldung;
    } faelle[] = {
        {1, 10, true, nullptr},
        {2, 8, true, nullptr},
        {3, 8, false, "Für die Kostenstelle kann nur zwischen 6 und 10 Zeichen gewählt werden."},
        {1, 0, false, "Die Länge 0 ist"},
        {3, 10, true, nullptr},
        {3, 6, true, nullptr},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(testing::Message() << fall.eintrag << "/" << fall.laenge);
        schirm->meldungen.clear();
        // StrukturAendern() itself shows nothing on success; the confirmation seen in the tests
        // that click comes with the button.
        EXPECT_EQ(f->StrukturAendern(fall.eintrag, fall.laenge), fall.ok);
        if (fall.meldung) EXPECT_TRUE(gemeldet(QString::fromUtf8(fall.meldung)));
        else EXPECT_TRUE(schirm->meldungen.empty()) << schirm->meldungen.front().text.toStdString();
    }
    zu();
    EXPECT_EQ(groesse("Journal", "Belegnummer"), 10);
    EXPECT_EQ(groesse("JournalHistorie", "Belegnummer"), 10);
    EXPECT_EQ(groesse("Journal", "Identnummer"), 8);
    // Back at 6 digits the number takes 4 bytes again; with 10 digits it takes 8.
    EXPECT_EQ(groesse("Kostenstellen", "Kostenstelle"), 4);
    // Every other property and every row as before.
    const auto nachher = stand();
    // Required is the third of the four flags and IgnoreNulls the fourth, so each index proves one
    // of them.
    EXPECT_TRUE(nachher.contains(QStringLiteral("Journal Index BelegPflicht +Belegnummer 0 0 1 0")));
    EXPECT_TRUE(nachher.contains(QStringLiteral("Journal Index IdentOhneNull +Identnummer;-LfdNr 0 0 0 1")));
    // The leading dot limits the filter to the field lines, such as "Journal.Belegnummer". Index
    // lines contain "+Belegnummer" and stay in the comparison, as do the rows.
    EXPECT_EQ(ohne(ohne(nachher, QStringLiteral(".Belegnummer")), QStringLiteral(".Identnummer")),
              ohne(ohne(vorher, QStringLiteral(".Belegnummer")), QStringLiteral(".Identnummer")));

    // A longest stored value of 8 refuses 5; a stored 12345678 refuses 6 digits.
    ASSERT_TRUE(daten->mandantOeffnen(1));
    AktiverMandant().MandantDatenbank.Execute(QStringLiteral("UPDATE Journal SET Belegnummer = '12345678' WHERE LfdNr = 2"),
                                              dao::dbFailOnError);
    MandantSchliessen();
    f = oeffnen();
    // Widened first, so that the eight digits of 12345678 are allowed in the cost centre.
    ASSERT_TRUE(f->StrukturAendern(3, 10));
    zu();
    ASSERT_TRUE(daten->mandantOeffnen(1));
    EXPECT_EQ(AktiverMandant().KostenstelleStellen, 10);  // the core's next opening counts 10
    AktiverMandant().MandantDatenbank.Execute(QStringLiteral("UPDATE Kostenstellen SET Kostenstelle = 12345678"),
                                              dao::dbFailOnError);
    MandantSchliessen();
    f = oeffnen();
    schirm->meldungen.clear();
    // The document number 12345678 has 8 characters and would be cut at 5. The message gives the
    // length needed.
    EXPECT_FALSE(f->StrukturAendern(1, 5));
    EXPECT_TRUE(schirm->meldungen.back().text.contains(QStringLiteral("8 Zeichen")));
    EXPECT_FALSE(f->StrukturAendern(3, 6));
    EXPECT_TRUE(schirm->meldungen.back().text.contains(QStringLiteral("12345678")));
    zu();
    // Both refusals left the sizes of the earlier changes: 10 characters, and 8 bytes for 10
    // digits.
    EXPECT_EQ(groesse("Journal", "Belegnummer"), 10);
    EXPECT_EQ(groesse("Kostenstellen", "Kostenstelle"), 8);
}

TEST_F(Feldgroessen, EinFehlerBeiJedemSchrittLaesstDieDateiWieSieWar) {
    const auto vorher = stand();
    for (const char* tabelle : {"Journal", "JournalHistorie", "Kostenstellen"}) {
        // Three tables with five steps each make 15 runs. If a step number were never reached, the
        // change would succeed and EXPECT_FALSE below would fail, so the test also proves that
        // each of these steps takes place.
        for (int n = 2; n <= 6; ++n) {
            SCOPED_TRACE(testing::Message() << tabelle << " " << n);
            // The hook throws just when the chosen table arrives at step n. It refers to the loop
            // variables, so each pass sets it anew.
            VariableStrukturenSchritt = [&](const QString& t, int s) {
                if (t == QString::fromUtf8(tabelle) && s == n) throw vb::Fehler(3026, QStringLiteral("Datenträger voll"));
            };
            VariableStrukturen* f = oeffnen();
            schirm->meldungen.clear();
            // The document number reaches Journal and JournalHistorie, so entry 1 with length 9
            // serves both; Kostenstellen needs entry 3 with 10 digits.
            EXPECT_FALSE(f->StrukturAendern(QByteArray(tabelle) == "Kostenstellen" ? 3 : 1, QByteArray(tabelle) == "Kostenstellen" ? 10 : 9));
            EXPECT_TRUE(gemeldet(QStringLiteral("Beim Ändern sind Fehler aufgetreten!")));
            zu();
            // All four tables are compared, not just the failing one, so a table already rebuilt
            // before the error must be back in its old form too.
            EXPECT_EQ(stand(), vorher);
        }
    }
}

// After a rebuild of the journal another station still learns of every
// change of a booking from the change record: a program writing the file
// right after the rebuild, before any opening brought the structure up to
// date, is seen by a station watching the record.
TEST_F(Feldgroessen, NachDemUmbauSiehtEineAndereStationJedeAenderung) {
    const QString pfad = daten->mandantPfad(1);
    // As date serials 45400 and 45401 are 18 and 19 April 2024. Each pass writes a date that the
    // booking does not hold yet, so the update is a real change.
    const struct {
        int eintrag;
        const char* laenge;
        double neuesDatum;
    } faelle[] = {{1, "9", 45400}, {3, "10", 45401}};
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.laenge);
        VariableStrukturen* f = oeffnen();
        QTest::mouseClick(f->List1->viewport(), Qt::LeftButton, {},
                          f->List1->visualItemRect(f->List1->item(fall.eintrag)).center());
        ASSERT_EQ(f->List1->currentRow(), fall.eintrag);
        QLineEdit* zeile = f->TDBNumber1->zeile();
        QTest::mouseClick(zeile, Qt::LeftButton);
        // End followed by Shift+Home selects the whole content, so the typed digits replace the
        // old length instead of adding to it.
        QTest::keyClick(zeile, Qt::Key_End);
        QTest::keyClick(zeile, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(zeile, QString::fromLatin1(fall.laenge));
        schirm->meldungen.clear();
        QTest::mouseClick(f->Command1[1], Qt::LeftButton);
        // Only the window's word on what it did.
        ASSERT_EQ(schirm->meldungen.size(), 1u);
        EXPECT_TRUE(schirm->meldungen.front().text.contains(QStringLiteral(" jetzt "))) << schirm->meldungen.front().text.toStdString();
        zu();
        // Makes sure that Journal really was rebuilt before its change record is put to the test.
        if (fall.eintrag == 1) ASSERT_EQ(groesse("Journal", "Belegnummer"), 9);
        else ASSERT_EQ(groesse("Journal", "Kostenstelle"), 8);

        // The watching station: the record's newest number now.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(pfad, false, true);
        const QByteArray schema = db.schemaName().toUtf8();
        // Checked on a read-only opening, which cannot repair anything: the rebuild itself must
        // have left the record complete.
        ASSERT_TRUE(JournalaenderungenVollstaendig(db, schema));
        // The number is read before the writer starts, so whatever comes after it is the writer's
        // change.
        const int64_t vorher = JournalaenderungenLetzte(db, schema);
        ASSERT_GE(vorher, 0);

        // The writer is a separate process that runs its SQL directly on the file, without the
        // core's opening of a client.
        Kindprozess schreiber([&](const Kindprozess::Kanal& k) {
            dao::Workspace w = dao::DBEngine::CreateWorkspace();
            dao::Database d = w.OpenDatabase(pfad);
            d.SqliteAusfuehren("UPDATE Journal SET Belegdatum = ?1 WHERE LfdNr = 2", {vb::Variant::Datum(fall.neuesDatum)});
            d.Close();
            w.Close();
            k.melden("geändert");
        });
        // The word arrives after the writer has closed the file, so its change is finished when
        // the record is read.
        ASSERT_EQ(schreiber.hoeren(), "geändert");
        EXPECT_EQ(schreiber.beenden(), 0);

        const auto neu = JournalaenderungenNach(db, schema, vorher, 100);
        ASSERT_TRUE(neu.has_value());
        // One updated row must give exactly one entry: none would hide the change, two would
        // report it twice.
        ASSERT_EQ(neu->size(), 1u);
        // Side 1 carries the new date, so it is the booking after the change; its first account is
        // the Ausgangskonto from SetUp.
        EXPECT_EQ(neu->front().seiten[1].tag, std::optional<double>(fall.neuesDatum));
        EXPECT_EQ(neu->front().seiten[1].konten[0], QStringLiteral("1000"));
        db.Close();
        ws.Close();
    }
}

// Back to 6 digits while numbers are stored that do not fit: every one of
// them is named, and nothing changes.
TEST_F(Feldgroessen, ZuBreiteKostenstellenWerdenAlleGenannt) {
    VariableStrukturen* f = oeffnen();
    // The values below have seven digits, one with a decimal place, so the field is widened before
    // they are stored.
    ASSERT_TRUE(f->StrukturAendern(3, 10));
    zu();
    ASSERT_TRUE(daten->mandantOeffnen(1));
    AktiverMandant().MandantDatenbank.Execute(QStringLiteral("UPDATE Journal SET Kostenstelle = 1234567.4 WHERE LfdNr = 1"),
                                              dao::dbFailOnError);
    AktiverMandant().MandantDatenbank.Execute(QStringLiteral("UPDATE Journal SET Kostenstelle = 1234567 WHERE LfdNr > 1"),
                                              dao::dbFailOnError);
    MandantSchliessen();
    // Taken after the wide values are stored, since the refusal must leave exactly these in place.
    const auto vorher = stand();
    f = oeffnen();
    schirm->meldungen.clear();
    EXPECT_FALSE(f->StrukturAendern(3, 6));
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    // Bookings 2 and 3 share 1234567, yet it is named once. The list runs by size and not by
    // booking, as 1234567,4 belongs to booking 1, and the decimal sign is a comma. The other
    // tables hold small numbers such as 3 and 5 and are not mentioned.
    EXPECT_EQ(schirm->meldungen[0].text,
              QStringLiteral("Die Kostenstelle kann nicht auf 6 Stellen umgestellt werden.\r\rIn der Tabelle Journal sind die "
                             "Kostenstellen 1234567, 1234567,4 gespeichert, die mehr als 6 Stellen oder Nachkommastellen haben."));
    zu();
    EXPECT_EQ(stand(), vorher);
}

TEST_F(Feldgroessen, EinAndererArbeitsplatzHaeltDieDatei) {
    const QString pfad = daten->mandantPfad(1);
    Kindprozess kind = ZweiteStation(pfad, true);
    ASSERT_EQ(kind.hoeren(), "offen");
    // This reading is possible beside the other station because it is shared and read-only; the
    // window's exclusive opening is not.
    const auto vorher = stand();
    VariableStrukturen* f = oeffnen();
    EXPECT_FALSE(f->Datenbank.istOffen());
    ASSERT_FALSE(schirm->meldungen.empty());
    const QString m = schirm->meldungen.front().text;
    EXPECT_TRUE(m.startsWith(QStringLiteral("Beim Öffnen der Mandanten-Datenbank im Exklusiv-Modus ist ein Fehler aufgetreten!")));
    EXPECT_TRUE(m.contains(dao::mehrplatz::EigeneStation().rechner)) << m.toStdString();
    // Without the file the window does not stay on the screen, and a direct call of
    // StrukturAendern() is refused as well.
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->StrukturAendern(1, 9));
    kind.sagen("ende");
    EXPECT_EQ(kind.hoeren(), "zu");
    EXPECT_EQ(kind.beenden(), 0);
    // The window is already hidden, so it is only destroyed here and not closed through zu().
    fenster.reset();
    EXPECT_EQ(stand(), vorher);
}

// Through keys and clicks: the entry chosen, the length typed, "Struktur
// ändern" clicked; the window says what it did, and the file holds it. A
// refused length says why and changes nothing.
TEST_F(Feldgroessen, StrukturAendernSagtWasGeschah) {
    // The cases share one file and depend on their order: the refused length 1 must leave the 12
    // that the first case set. The size is in characters for the document number and in bytes for
    // the cost centre, where 10 digits take 8.
    const struct {
        int runter;  // Down presses from "kein Feld gewählt"
        const char* laenge;
        const char* meldung;
        const char* tabelle;
        const char* feld;
        long groesse;
    } faelle[] = {
        {1, "12", "Das Feld Beleg-Nr hat jetzt die Länge 12 Zeichen.", "Journal", "Belegnummer", 12},
        {1, "1", "Die Länge 1 ist für das Feld Belegnummer nicht möglich.", "Journal", "Belegnummer", 12},
        {3, "10", "Die Kostenstelle ist jetzt 10-stellig gespeichert.", "Kostenstellen", "Kostenstelle", 8},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.meldung);
        VariableStrukturen* w = oeffnen();
        w->List1->setFocus();
        // Each pass has a new window, so the count of key presses starts again from the first
        // entry.
        for (int i = 0; i < f.runter; ++i) QTest::keyClick(w->List1, Qt::Key_Down);
        QWidget* zeile = w->TDBNumber1->editor();
        QTest::mouseClick(zeile, Qt::LeftButton, {}, QPoint(4, zeile->height() / 2));
        // The keys go to the widget that has the focus after the click. Home and Shift+End select
        // the old length so that typing replaces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(f.laenge));
        schirm->meldungen.clear();
        QTest::mouseClick(w->Command1[1], Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(schirm->meldungen.size(), 1u);
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QString::fromUtf8(f.meldung))) << schirm->meldungen[0].text.toStdString();
        // The window has to release the file before the size can be read from it.
        zu();
        EXPECT_EQ(groesse(f.tabelle, f.feld), f.groesse);
    }
}

}  // namespace
