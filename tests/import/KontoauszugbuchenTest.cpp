// "Import durchführen": the checks that refuse a run, the bookings and
// account totals of a run, VAT, locked months, the voucher cycle and the
// statement file, all on one client read from an MT940 file.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include "ImportUmgebung.h"
#include "common/Kindprozess.h"
#include "common/Kontenreferenz.h"
#include "import/KontoauszugBuchen.h"
#include "import/Kontoauszugleser.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/vb/Format.h"
#include "posting/Belegnummernkreise.h"
#include "posting/KontenwertePruefung.h"
#include "core/Zeitraum.h"

namespace {

// Shared ground for the posting tests. A test writes a statement with datei(), has the import
// window read it through lesen(), then calls KontoauszugBuchen() on that window and looks at the
// journal, the account totals and the messages. DublettenTest builds on the same helpers.
class BuchenTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        KontoauszugleserEinrichten();
        // With 19 % on 1576 the gross 119,00 of the electricity row splits into 100,00 net and
        // 19,00 VAT, the figures the first test expects.
        sql("UPDATE Konten SET USTProzent = 19 WHERE KontoNr = '1576'");
        EinstellungSchreiben("KontoauszugImportformat", "6");
        // The trailing 6 is the format number set one line above: format 6 posts against bank
        // account 1200.
        EinstellungSchreiben("KontoauszugImportKonto6", "1200");
        // Entries end with "\r" and hold accounts, search word and booking text. A row containing
        // "Miete" gets counter account 4400 and the text "Mieteinnahme"; one containing "Strom"
        // gets 4900 with VAT account 1576.
        EinstellungSchreiben("KontoauszugWortliste", "4400=Miete=Mieteinnahme\r4900,1576=Strom=\r", true);
    }
    // Opening with WriteOnly truncates, so a second call replaces the statement instead of
    // extending it. The QFile closes when the function ends, so the bytes are on disk before the
    // window reads. A failed ASSERT leaves this helper but not the calling test.
    void datei(const QByteArray& inhalt) {
        QFile f(daten->pfad("auszug.sta"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    // Reuses the window if the test already has one, so changes made to it earlier in a test can
    // persist; zeigen counts only when the window is first opened. Refresh comes before the
    // selection because the file may have been written after the list was filled.
    Importfenster& lesen(bool zeigen = true) {
        Importfenster& f = fenster ? *fenster : oeffnen(zeigen);
        f.File1->Refresh();
        f.File1->setFileName("auszug.sta");
        return f;
    }
    // The condition is appended as it stands, so wo has to bring its own leading space and the
    // word WHERE, as in " WHERE Belegnummer = '11'".
    long anzahl(const QString& wo = {}) {
        dao::Recordset rs = db().OpenRecordset("SELECT COUNT(*) AS n FROM Journal" + wo, dao::dbOpenSnapshot);
        return vb::CLng(rs.Wert("n"));
    }
    // An account without a row for 2024 gives "<keine>" rather than "0,00". Tests use this to tell
    // "never written" from "written with zero".
    QString summe(const QString& feld, const QString& konto) {
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT %1 FROM Kontenwerte WHERE KontoNr = '%2' AND Buchungsjahr = 2024").arg(feld, konto),
            dao::dbOpenSnapshot);
        return rs.Eof() ? QStringLiteral("<keine>") : vb::Format(rs.Wert(feld), "0.00");
    }
    // The totals are what the journal calls for, by the posting tests'
    // reference computation and by the program's own check.
    void summenPruefen(const char* wo) {
        EXPECT_TRUE(Kontenstand(db()) == Kontenreferenz(db())) << wo;
        // Both bank accounts and the accounts from the word list are checked one by one. 1210 is
        // among them although no run here posts to it, so a stray total there would show up.
        for (const char* k : {"1200", "1210", "4400", "4900", "1576"}) {
            QString fehler;
            KontenwertePruefen(QString::fromLatin1(k), 2024, false, fehler);
            EXPECT_TRUE(fehler.isEmpty()) << wo << " " << k << ": " << fehler.toStdString();
        }
    }
    // Journal, totals, fingerprints, voucher cycle and file, for comparing
    // before and after a refused run.
    QString stand() {
        QString s;
        for (const char* t : {"Journal", "Kontenwerte", "KontoauszugImporte"}) {
            dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(t)), dao::dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                for (int i = 0; i < rs.Fields().Count(); ++i) {
                    // Null gets its own mark, so a field that changes from Null to an empty text
                    // still makes the two snapshots differ.
                    const vb::Variant v = rs.Fields()(i).Value();
                    s += (v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v)) + u'|';
                }
                s += u'\n';
            }
        }
        QFile f(daten->pfad("auszug.sta"));
        // The file goes in as hex so that every byte counts, line ends included. A deleted file
        // adds nothing, which differs from the hex of the file that was there before.
        s += belegkreislauf() + u'\n' + (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString());
        return s;
    }
    QString belegkreislauf() {
        // The cycle is fetched through BelegkreislaufVerwalten before the array is read. A
        // negative current cycle would be no valid index, so it falls back to entry 0.
        BelegkreislaufVerwalten(false);
        const int16_t k = AktiverMandant().AktuellerBelegkreislauf < 0 ? 0 : AktiverMandant().AktuellerBelegkreislauf;
        return Belegkreislaeufe[size_t(k)].trimmed();
    }
    static QByteArray auszug() {
        return ":61:2403050305C850,00NTRF\r\n:86:166?20Miete Maerz?32Muster GmbH\r\n"
               ":61:2403060306D119,00NTRF\r\n:86:166?20Strom Abschlag?32Stadtwerke\r\n"
               ":62F:C240306EUR1,00\r\n";
    }
};

}  // namespace

// The plain case from file to journal: the word list fills in accounts and text, the voucher
// numbers are assigned, and one run writes both bookings together with their totals.
TEST_F(BuchenTest, BuchtAllesInEinemLauf) {
    datei(auszug());
    Importfenster& f = lesen();
    ASSERT_EQ(f.Zustand.Zeilenanzahl, 2);
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 1, SpalteGegKto), "4400");
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 1, SpalteText), "Mieteinnahme");
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 2, SpalteUStKto), "1576");
    // The numbering starts at 17 with row 1, so the rent booking must carry "17" in the journal.
    f.StartbelegNr->setText("17");
    f.BelegNummernVergeben();
    Kontoauszugbuchung e;
    ASSERT_TRUE(KontoauszugBuchen(f, &e));
    EXPECT_EQ(e.erzeugt, 2);
    EXPECT_EQ(anzahl(), 2);
    // Sorted by LfdNr, the records come in posting order: first the rent, then, after MoveNext,
    // the electricity row.
    dao::Recordset rs = db().OpenRecordset("SELECT * FROM Journal ORDER BY LfdNr", dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CStr(rs.Wert("Ausgangskonto")), "1200");
    // EA tells the directions apart: false for the money received, true for the money paid out.
    EXPECT_FALSE(vb::CBool(rs.Wert("EA")));
    EXPECT_EQ(vb::CStr(rs.Wert("Belegnummer")), "17");
    EXPECT_EQ(vb::CStr(rs.Wert("Buchungsart")), "IM");
    rs.MoveNext();
    EXPECT_TRUE(vb::CBool(rs.Wert("EA")));
    EXPECT_EQ(vb::Format(rs.Wert("UStBetrag"), "0.00"), "19,00");
    EXPECT_EQ(vb::Format(rs.Wert("Netto"), "0.00"), "100,00");
    EXPECT_EQ(vb::CStr(rs.Wert("UStKonto")), "1576");
    // The totals went in with the bookings.
    EXPECT_EQ(summe("Monat03Soll", "1200"), "850,00");
    // A receipt is a debit on the bank account and a payment a credit, so 850,00 stands under Soll
    // and 119,00, the gross amount, under Haben.
    EXPECT_EQ(summe("Monat03Haben", "1200"), "119,00");
    ASSERT_FALSE(schirm->meldungen.empty());
    EXPECT_TRUE(schirm->meldungen.back().text.startsWith("Automatische Buchungen: Kontoauszug importieren"));
    EXPECT_TRUE(schirm->meldungen.back().text.contains("Erzeugte Buchungen: 2"));
}

// Each case spoils one thing in a freshly read statement. The run must then return false with
// exactly one message and leave journal and totals untouched.
TEST_F(BuchenTest, PruefungenVerweigernDenLauf) {
    struct Fall {
        const char* was;
        std::function<void(Importfenster&)> vorher;
        // Compared with startsWith, so a case lists just the fixed beginning of the message and
        // leaves out the details that follow.
        const char* meldung;
    };
    // Importtabelle counts rows from 1 but the vector Zeilen from 0, so Zeilen[1] is the row
    // reported as "Zeile 2 (Dateizeile 3)". The date serial 40000 falls in July 2009, well outside
    // the booking year 2024.
    const Fall faelle[] = {
        {"kein Bankkonto", [](Importfenster& f) { f.Finanzkonto->setBoundText(""); },
         "Es ist noch kein Bankkonto als Ausgangskonto eingestellt!"},
        {"keine Zeilen", [](Importfenster& f) { f.Zustand.Zeilenanzahl = 0; },
         "Es sind momentan keine Buchungszeilen vorhanden!"},
        {"unbekanntes Gegenkonto",
         [](Importfenster& f) { f.Zustand.Importtabelle.SetValue(1, SpalteGegKto, vb::Variant(QStringLiteral("9999"))); },
         "Es sind 1 Buchungszeilen ohne bzw. falschem"},
        {"Datum außerhalb",
         [](Importfenster& f) { f.Zustand.Importtabelle.SetValue(2, SpalteDatum, vb::Variant::Datum(40000)); },
         "Es sind 1 Buchungszeilen mit einem Datum außerhalb"},
        {"Lesefehler", [](Importfenster& f) { f.Zustand.Zeilen[1].fehler = QStringLiteral("Betrag nicht lesbar"); },
         "Die Buchungszeile Zeile 2 (Dateizeile 3) ist fehlerhaft:"},
        {"beide Beträge",
         [](Importfenster& f) { f.Zustand.Importtabelle.SetValue(1, SpalteHaben, vb::Variant(vb::Currency::ausGanzzahl(1))); },
         "Die Buchungszeile Zeile 1 (Dateizeile 1) ist fehlerhaft:"},
        {"vorzeitig beendet",
         [](Importfenster& f) {
             // The incomplete reading is simulated by setting the report by hand, since the file
             // itself is whole. AbgebrochenesLesenWirdNichtGebucht reaches the same refusal with
             // files that really are cut off or changed.
             f.Zustand.Bericht.abbruchVerhindertBuchen = true;
             f.Zustand.Bericht.vorzeitig = true;
             f.Zustand.Bericht.endgrund = QStringLiteral("Datei endet in Zeile 4 mitten in einem Datensatz");
         },
         "Der Kontoauszug wurde nicht vollständig gelesen"},
    };
    datei(auszug());
    for (const Fall& fall : faelle) {
        Importfenster& f = lesen();
        fall.vorher(f);
        // Messages from reading or from the previous case would spoil the count of exactly one
        // below.
        schirm->meldungen.clear();
        EXPECT_FALSE(KontoauszugBuchen(f)) << fall.was;
        ASSERT_EQ(schirm->meldungen.size(), 1u) << fall.was;
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QString::fromUtf8(fall.meldung)))
            << fall.was << ": " << schirm->meldungen[0].text.toStdString();
        EXPECT_EQ(anzahl(), 0) << fall.was;
        EXPECT_EQ(f.Zustand.Zeilenanzahl, fall.vorher ? f.Zustand.Zeilenanzahl : 0) << fall.was;
        summenPruefen(fall.was);
        // The window is shared by all cases, and the first one empties the bank account. Without
        // putting 1200 back, the next cases would stop at that check instead of their own.
        f.Finanzkonto->setBoundText("1200");
    }
}

TEST_F(BuchenTest, GesperrterMonatBelegkreislaufUndDatei) {
    EinstellungSchreiben("MonatSperre2024", "0;0;1;0;0;0;0;0;0;0;0;0;");  // March locked
    // The extra entry follows the closing balance of the first statement and has its own :62F:
    // line. It gives row 3, dated 2 April, the one row outside the locked month.
    datei(auszug() + ":61:2404020402C5,00NTRF\r\n:86:166?20Miete April\r\n:62F:C\r\n");
    Importfenster& f = lesen();
    f.Mh3dCheck1[0]->setValue(1);
    f.Mh3dCheck1[1]->setValue(1);
    // Option 0 asks for the file to be deleted after posting, option 1 for the voucher cycle to be
    // carried forward. Both are on, so the test can show when each takes effect.
    f.Zustand.Optionen[0] = f.Zustand.Optionen[1] = true;
    // Rows 1 to 3 get 9, 10 and 11. The two March rows are held back, so the single booking of the
    // first run is the one numbered 11.
    f.StartbelegNr->setText("9");
    f.BelegNummernVergeben();
    Kontoauszugbuchung e;
    ASSERT_TRUE(KontoauszugBuchen(f, &e));
    EXPECT_EQ(e.erzeugt, 1);
    EXPECT_EQ(e.gesperrt, 2);
    EXPECT_EQ(e.verblieben, 2);
    EXPECT_EQ(anzahl(" WHERE Belegnummer = '11'"), 1);
    const QString meldung = schirm->meldungen.back().text;
    EXPECT_TRUE(meldung.contains("Nicht gebucht wegen aktiviertem Monatsabschluss: 2"));
    EXPECT_TRUE(meldung.contains("Im Fenster verbliebene Buchungszeilen: 2"));
    EXPECT_TRUE(meldung.endsWith(QString::fromUtf8(
        "Die Kontoauszugsdatei wurde nicht gelöscht, da nicht alle ihre Buchungszeilen gebucht wurden.")))
        << meldung.toStdString();
    // Not every row is posted: the file stays, and so do the locked rows.
    EXPECT_TRUE(QFile::exists(daten->pfad("auszug.sta")));
    ASSERT_EQ(f.Zustand.Zeilenanzahl, 2);
    // Table rows and Zeilen belong together by position, so removing the posted row has to shorten
    // both. The held-back rows move together as rows 1 and 2 and keep the numbers they were given.
    ASSERT_EQ(f.Zustand.Zeilen.size(), 2u);
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 1, SpalteBelegNr), "9");
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 2, SpalteBelegNr), "10");
    EXPECT_EQ(f.TDBGrid1->ApproxCount(), 2);
    // "9" and "10" after "11": the cycle only grows.
    EXPECT_EQ(belegkreislauf(), "11");
    summenPruefen("gesperrt");
    // Unlocked, the rest goes, and with the last row of the reading the file.
    EinstellungSchreiben("MonatSperre2024", "0;0;0;0;0;0;0;0;0;0;0;0;");
    // The lock is changed while the window is open, so it is loaded again explicitly before the
    // next run.
    MonatssperrenLaden();
    ASSERT_TRUE(KontoauszugBuchen(f, &e));
    // The same result object is passed in again and must show 2, not 3: the counts are those of
    // this run, not a running sum.
    EXPECT_EQ(e.erzeugt, 2);
    EXPECT_EQ(e.verblieben, 0);
    // The deletion looks at the whole reading, not at one run: one row from the first run and two
    // from this one make up all three rows of the file.
    EXPECT_TRUE(e.dateiGeloescht);
    EXPECT_FALSE(QFile::exists(daten->pfad("auszug.sta")));
    EXPECT_EQ(f.Zustand.Zeilenanzahl, 0);
    EXPECT_EQ(anzahl(), 3);
    EXPECT_EQ(belegkreislauf(), "11");
    summenPruefen("entsperrt");
}

// The file may go only if every row read from it was posted and it is still the file that was
// read. Keeping it never undoes the bookings.
TEST_F(BuchenTest, DateiNurNachVollstaendigemUndUnveraendertemLauf) {
    struct Fall {
        const char* was;
        std::function<void(Importfenster&)> vorher;
        bool geloescht;
        const char* hinweis;
    };
    const Fall faelle[] = {
        {"vollständig", [](Importfenster&) {}, true, nullptr},
        {"nach dem Lesen geändert",
         [this](Importfenster&) { datei(auszug() + ":61:2403090309C1,00NTRF\r\n:86:166?20Miete\r\n"); },
         false, "Die Kontoauszugsdatei wurde nicht gelöscht, da sie seit dem Einlesen geändert wurde."},
        {"Zeile gelöscht",
         [](Importfenster& f) {
             // Row 2 is marked through its bookmark and removed from the window. The run then
             // posts every row still there, yet just one of the two in the file, so the file has
             // to stay.
             f.TDBGrid1->setBookmark(ui::ArrayLesezeichen(2));
             f.MarkierteZeilenLoeschen();
         },
         false, "Die Kontoauszugsdatei wurde nicht gelöscht, da nicht alle ihre Buchungszeilen gebucht wurden."},
    };
    for (const Fall& fall : faelle) {
        // Journal and totals are emptied together, or summenPruefen() would find them apart. The
        // fingerprints go too, so that the rows of the previous case cannot count as already
        // imported.
        sql("DELETE FROM Journal");
        sql("DELETE FROM Kontenwerte");
        sql("DELETE FROM KontoauszugImporte");
        datei(auszug());
        Importfenster& f = lesen();
        f.KontoauszugEinlesen();
        f.Zustand.Optionen[0] = true;
        // The change comes after the reading and before the run. For the second case this order is
        // the point: the file on disk no longer matches what the window holds.
        fall.vorher(f);
        schirm->meldungen.clear();
        Kontoauszugbuchung e;
        ASSERT_TRUE(KontoauszugBuchen(f, &e)) << fall.was;
        EXPECT_EQ(e.dateiGeloescht, fall.geloescht) << fall.was;
        EXPECT_EQ(QFile::exists(daten->pfad("auszug.sta")), !fall.geloescht) << fall.was;
        EXPECT_EQ(f.Zustand.Zeilenanzahl, 0) << fall.was;
        // The bookings stand whatever became of the file.
        EXPECT_EQ(anzahl(), long(e.erzeugt)) << fall.was;
        EXPECT_GT(e.erzeugt, 0) << fall.was;
        ASSERT_FALSE(schirm->meldungen.empty());
        const QString meldung = schirm->meldungen.back().text;
        // The remark about the file closes the message when there is one. After a successful
        // deletion the message does not mention the file at all.
        if (fall.hinweis) EXPECT_TRUE(meldung.endsWith(QString::fromUtf8(fall.hinweis))) << fall.was << ": " << meldung.toStdString();
        else EXPECT_FALSE(meldung.contains("Kontoauszugsdatei")) << fall.was;
        summenPruefen(fall.was);
    }
}

// Goes through the button instead of calling KontoauszugBuchen() directly, because closing the
// window belongs to the click: it stays open while locked rows remain and closes once the last one
// is posted.
TEST_F(BuchenTest, FensterBleibtOffenSolangeZeilenBleiben) {
    EinstellungSchreiben("MonatSperre2024", "0;0;1;0;0;0;0;0;0;0;0;0;");
    datei(auszug() + ":61:2404020402C5,00NTRF\r\n:86:166?20Miete April\r\n:62F:C\r\n");
    Importfenster& f = lesen();
    f.KontoauszugEinlesen();
    f.Command1_Click(1);
    // Gives a close that was put in the event queue the chance to happen, so that the visibility
    // test does not pass too early.
    QApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Zustand.Zeilenanzahl, 2);
    EXPECT_EQ(anzahl(), 1);
    EinstellungSchreiben("MonatSperre2024", "0;0;0;0;0;0;0;0;0;0;0;0;");
    MonatssperrenLaden();
    f.Command1_Click(1);
    QApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(anzahl(), 3);
}

namespace {

// The duplicate check: fingerprints of posted rows, the imported marks of
// every reading and the question before a partly imported statement.
class DublettenTest : public BuchenTest {
protected:
    // One fingerprint is expected per posted row, so this number should move in step with anzahl()
    // as long as no booking is deleted by hand.
    long abdruecke() {
        dao::Recordset rs = db().OpenRecordset("SELECT COUNT(*) AS n FROM KontoauszugImporte", dao::dbOpenSnapshot);
        return vb::CLng(rs.Wert("n"));
    }
    // The imported marks of the rows, as "10" for row 1 marked, row 2 not.
    static QString marken(const Importfenster& f) {
        QString s;
        for (const Zeilenangaben& a : f.Zustand.Zeilen) s += a.importiert ? u'1' : u'0';
        return s;
    }
    // Reads explicitly after the selection, so rows and marks reflect the file and the database as
    // they are now, even when the same file name was selected before.
    Importfenster& neuLesen(bool zeigen = true) {
        Importfenster& f = lesen(zeigen);
        f.KontoauszugEinlesen();
        return f;
    }
    // Contains "Miete", so the word list gives it 4400 and "Mieteinnahme" like the March rent; the
    // amount of 20,00 tells the two bookings apart.
    static QByteArray garage() { return ":61:2403070307C20,00NTRF\r\n:86:166?20Miete Garage\r\n"; }
    // Kept apart from the entries so that a test can join any number of them and still end the
    // statement properly.
    static QByteArray ende() { return ":62F:C240308EUR1,00\r\n"; }
};

}  // namespace

TEST_F(DublettenTest, DerselbeAuszugWirdNichtZweimalGebucht) {
    datei(auszug());
    Importfenster& f = neuLesen();
    EXPECT_EQ(marken(f), "00");
    ASSERT_TRUE(KontoauszugBuchen(f));
    EXPECT_EQ(abdruecke(), 2);
    // Every reading marks the rows, and the row check names them.
    Importfenster& g = neuLesen();
    EXPECT_EQ(marken(g), "11");
    EXPECT_EQ(g.Pruefung.Pruefen(g.Zustand, 1).art, Zeilenfehler::Importiert);
    // Also without a new reading: the posting looks again.
    for (bool lesen : {true, false}) {
        if (!lesen)
            for (Zeilenangaben& a : g.Zustand.Zeilen) a.importiert = false;
        schirm->meldungen.clear();
        EXPECT_FALSE(KontoauszugBuchen(g));
        ASSERT_EQ(schirm->meldungen.size(), 1u);
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith("Alle Buchungszeilen dieses Kontoauszugs wurden bereits importiert!"));
        EXPECT_EQ(anzahl(), 2);
        EXPECT_EQ(abdruecke(), 2);
        EXPECT_EQ(summe("Monat03Soll", "1200"), "850,00");
        EXPECT_EQ(summe("Monat03Haben", "1200"), "119,00");
    }
    // Another bank account is another statement.
    g.Finanzkonto->setBoundText("1210");
    // The handler is called directly after the account is set, and the marks are then expected to
    // follow the new bank account without another reading.
    g.Finanzkonto_ItemChange();
    EXPECT_EQ(marken(g), "00");
}

TEST_F(DublettenTest, UeberlappenderAuszugBuchtNurDieNeuenZeilen) {
    datei(auszug());
    // Posts both rows of the first statement. The next file repeats its electricity row and adds
    // the garage rent, hence the marks "10".
    ASSERT_TRUE(KontoauszugBuchen(neuLesen()));
    datei(":61:2403060306D119,00NTRF\r\n:86:166?20Strom Abschlag?32Stadtwerke\r\n" + garage() + ende());
    Importfenster& f = neuLesen();
    ASSERT_EQ(f.Zustand.Zeilenanzahl, 2);
    EXPECT_EQ(marken(f), "10");
    // The question's default is No: nothing is posted.
    schirm->meldungen.clear();
    EXPECT_FALSE(KontoauszugBuchen(f));
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_EQ(schirm->meldungen[0].text, QString::fromUtf8("Es wurden bereits 1 der 2 Buchungszeilen dieses Kontoauszugs "
                                                           "importiert.\r\rSollen nur die übrigen Buchungszeilen gebucht werden?"));
    EXPECT_TRUE(schirm->meldungen[0].knoepfe & knopf::vbDefaultButton2);
    EXPECT_EQ(anzahl(), 2);
    // An imported row is not checked: its account may be gone.
    f.Zustand.Importtabelle.SetValue(1, SpalteGegKto, vb::Variant(QStringLiteral("9999")));
    // The answer is laid down before the run, because the question is asked inside
    // KontoauszugBuchen().
    schirm->antworte(knopf::vbYes);
    Kontoauszugbuchung e;
    ASSERT_TRUE(KontoauszugBuchen(f, &e));
    EXPECT_EQ(e.erzeugt, 1);
    EXPECT_EQ(e.schonImportiert, 1);
    EXPECT_EQ(anzahl(), 3);
    EXPECT_EQ(anzahl(" WHERE Buchungstext = 'Mieteinnahme' AND Brutto = 20"), 1);
    EXPECT_EQ(abdruecke(), 3);
    // 850,00 + 20,00 = 870,00, while Haben stays at 119,00: posting the electricity row twice
    // would have made it 238,00.
    EXPECT_EQ(summe("Monat03Soll", "1200"), "870,00");
    EXPECT_EQ(summe("Monat03Haben", "1200"), "119,00");
    // A row whose booking was deleted, or changed in amount, is offered again.
    sql("DELETE FROM Journal WHERE Gegenkonto = '4900'");
    // The fingerprints themselves are not touched here, so a fingerprint alone is not enough: its
    // booking must still exist with the same amount. The totals are not adjusted by these
    // statements, which is why no summenPruefen() follows.
    sql("UPDATE Journal SET Brutto = 21 WHERE Brutto = 20");
    EXPECT_EQ(marken(neuLesen()), "00");
}

// Two equal entries in one file are two real payments, not a duplicate. The check therefore has to
// count equal rows: with two posted and three read, the first two are marked and the third is new,
// "110".
TEST_F(DublettenTest, GleicheZeilenEinerDateiZaehlenEinzeln) {
    const QByteArray zeile = ":61:2403080308D5,00NTRF\r\n:86:166?20Strom Zaehler\r\n";
    datei(zeile + zeile + ende());
    Importfenster& f = neuLesen();
    ASSERT_TRUE(KontoauszugBuchen(f));
    EXPECT_EQ(abdruecke(), 2);
    // The same two rows, and a third equal one that is new.
    datei(zeile + zeile + zeile + ende());
    EXPECT_EQ(marken(neuLesen()), "110");
    schirm->antworte(knopf::vbYes);
    Kontoauszugbuchung e;
    ASSERT_TRUE(KontoauszugBuchen(*fenster, &e));
    EXPECT_EQ(e.erzeugt, 1);
    EXPECT_EQ(anzahl(), 3);
    EXPECT_EQ(marken(neuLesen()), "111");
}

// Booking, fingerprint and totals must stand or fall together. Each trigger breaks the run at a
// different point, and afterwards nothing may be left of it in any of the three tables.
TEST_F(DublettenTest, FehlschlagNimmtAbdrueckeMitDenBuchungenZurueck) {
    struct Fall {
        const char* was;
        const char* ausloeser;
    };
    // The first two triggers let one insert through and fail the second, so there is already
    // something to take back. The third fires on the first write to the totals.
    const Fall faelle[] = {
        {"zweite Buchung", "CREATE TRIGGER Fehlschlag BEFORE INSERT ON Journal WHEN (SELECT COUNT(*) FROM Journal) >= 1 "
                           "BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END"},
        {"zweiter Abdruck", "CREATE TRIGGER Fehlschlag BEFORE INSERT ON KontoauszugImporte WHEN (SELECT COUNT(*) FROM "
                            "KontoauszugImporte) >= 1 BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END"},
        {"Summen beim Abschließen",
         "CREATE TRIGGER Fehlschlag BEFORE INSERT ON Kontenwerte BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END"},
    };
    datei(auszug());
    for (const Fall& fall : faelle) {
        db().SqliteAusfuehren(QString::fromUtf8(fall.ausloeser).toUtf8());
        Importfenster& f = neuLesen();
        schirm->meldungen.clear();
        EXPECT_FALSE(KontoauszugBuchen(f)) << fall.was;
        ASSERT_EQ(schirm->meldungen.size(), 1u) << fall.was;
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith("Bei der automatischen Verbuchung sind Fehler aufgetreten!"))
            << fall.was;
        EXPECT_EQ(anzahl(), 0) << fall.was;
        EXPECT_EQ(abdruecke(), 0) << fall.was;
        EXPECT_EQ(summe("Monat03Soll", "1200"), "<keine>") << fall.was;
        // The rows stay in the window after the failure, so the same run can be tried again.
        EXPECT_EQ(f.Zustand.Zeilenanzahl, 2) << fall.was;
        summenPruefen(fall.was);
        // The next case creates a trigger of the same name, and the last run after the loop has to
        // succeed, so it must be gone by then.
        db().SqliteAusfuehren("DROP TRIGGER Fehlschlag");
    }
    // Nothing was left behind that would mark the rows.
    Importfenster& f = neuLesen();
    EXPECT_EQ(marken(f), "00");
    ASSERT_TRUE(KontoauszugBuchen(f));
    EXPECT_EQ(anzahl(), 2);
    EXPECT_EQ(abdruecke(), 2);
}

// Both stations read the statement before either posts, so both hold unmarked rows. Only the check
// made during posting can then keep the rows from going in twice.
TEST_F(DublettenTest, ZweiStationenBuchenDenselbenAuszugZugleich) {
    datei(auszug());
    // "<created> <message>" of one run, the message's lines joined by "|".
    auto buchen = [this](Importfenster& f) {
        schirm->meldungen.clear();
        Kontoauszugbuchung e;
        // The return value is left aside because either station may be the one refused; count and
        // message tell what happened.
        KontoauszugBuchen(f, &e);
        QString text = schirm->meldungen.empty() ? QString() : schirm->meldungen.back().text;
        text.replace(QChar(13), u'|');
        // The count stands first, so that atoi can read it from the start of the text and stop at
        // the space.
        return std::to_string(e.erzeugt) + ' ' + text.toStdString();
    };
    Kindprozess station([&](const Kindprozess::Kanal& k) {
        if (!daten->mandantOeffnen(1)) return k.melden("nicht geöffnet");
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        // The window of the second station is not shown; everything it finds out goes back as text
        // through the channel.
        Importfenster& f = neuLesen(false);
        k.melden("bereit " + std::to_string(f.Zustand.Zeilenanzahl) + ' ' + marken(f).toStdString());
        // Holds the station after its reading until "los" arrives, so this process can finish its
        // own reading first.
        k.warten();
        k.melden(buchen(f));
    });
    ASSERT_EQ(station.hoeren(), "bereit 2 00");
    Importfenster& f = neuLesen();
    ASSERT_EQ(marken(f), "00");
    // From here on the two runs race. Which one wins is open, so the checks below accept either
    // outcome.
    station.sagen("los");
    const std::string hier = buchen(f);
    const std::string dort = station.hoeren();
    EXPECT_EQ(station.beenden(), 0);
    // One station posts both rows, the other is told they are imported.
    const int hierErzeugt = std::atoi(hier.c_str()), dortErzeugt = std::atoi(dort.c_str());
    EXPECT_EQ(hierErzeugt + dortErzeugt, 2) << hier << " / " << dort;
    EXPECT_TRUE(hierErzeugt == 0 || dortErzeugt == 0) << hier << " / " << dort;
    const std::string& zweite = hierErzeugt == 0 ? hier : dort;
    EXPECT_NE(zweite.find("bereits importiert"), std::string::npos) << zweite;
    EXPECT_EQ(anzahl(), 2);
    EXPECT_EQ(abdruecke(), 2);
    EXPECT_EQ(summe("Monat03Soll", "1200"), "850,00");
    EXPECT_EQ(summe("Monat03Haben", "1200"), "119,00");
    summenPruefen("zwei Stationen");
}

TEST_F(BuchenTest, AbgebrochenesLesenWirdNichtGebucht) {
    // Something posted before, so that "unchanged" has something to keep.
    datei(auszug());
    Importfenster& f = lesen();
    // Numbers 5 and 6 with the cycle carried forward give stand() a journal, totals, fingerprints
    // and a voucher cycle to compare.
    f.Zustand.Optionen[1] = true;
    f.StartbelegNr->setText("5");
    f.BelegNummernVergeben();
    ASSERT_TRUE(KontoauszugBuchen(f));
    struct Fall {
        const char* was;
        QByteArray inhalt;
        bool waehrendDesLesensGeaendert;
    };
    const Fall faelle[] = {
        {"mitten im 86 abgeschnitten", ":61:2404050405C7,00NTRF\r\n:86:166?20Miete April?32Mus", false},
        {"beim Lesen geändert", ":61:2404050405C7,00NTRF\r\n:86:166?20Miete April\r\n:62F:C240405EUR1,00\r\n", true},
    };
    for (const Fall& fall : faelle) {
        datei(fall.inhalt);
        // The hook runs in the middle of reading the whole file and appends an entry, so the file
        // changes under the reader although its content would be complete by itself.
        if (fall.waehrendDesLesensGeaendert)
            dateien::DateiGanzLesenZwischenschritt = [](const QString& pfad) {
                QFile d(pfad);
                if (d.open(QIODevice::Append)) d.write(":61:2404060406C1,00NTRF\r\n");
            };
        Importfenster& g = lesen();
        g.KontoauszugEinlesen();
        // The hook is global; left in place, it would also change the files of later readings.
        dateien::DateiGanzLesenZwischenschritt = nullptr;
        // With both options on, a run that wrongly went through would delete the file or move the
        // cycle, and stand() would show it.
        g.Zustand.Optionen[0] = g.Zustand.Optionen[1] = true;
        // Taken after the reading, since the hook has altered the file by then; what is compared
        // is the effect of the posting alone.
        const QString vorher = stand();
        schirm->meldungen.clear();
        EXPECT_FALSE(KontoauszugBuchen(g)) << fall.was;
        ASSERT_EQ(schirm->meldungen.size(), 1u) << fall.was;
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith(
            QString::fromUtf8("Der Kontoauszug wurde nicht vollständig gelesen und kann nicht gebucht werden:")))
            << fall.was << ": " << schirm->meldungen[0].text.toStdString();
        EXPECT_EQ(stand(), vorher) << fall.was;
        summenPruefen(fall.was);
    }
}

TEST_F(BuchenTest, BelegnummernNeunUndZehn) {
    datei(auszug());
    Importfenster& f = lesen();
    f.Zustand.Optionen[1] = true;
    f.StartbelegNr->setText("");
    // The numbers are written straight into the table, without a start number, so that the step
    // from one digit to two falls inside a single run.
    f.Zustand.Importtabelle.SetValue(1, SpalteBelegNr, vb::Variant(QStringLiteral("9")));
    f.Zustand.Importtabelle.SetValue(2, SpalteBelegNr, vb::Variant(QStringLiteral("10")));
    ASSERT_TRUE(KontoauszugBuchen(f));
    // As numbers: "10" is the highest, not "9" as text would have it.
    EXPECT_EQ(belegkreislauf(), "10");
    EXPECT_EQ(anzahl(" WHERE Belegnummer = '10'"), 1);
}

TEST_F(BuchenTest, SteuerkontoOhneSatzUndAlleMonateGesperrt) {
    sql("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart, USTProzent) VALUES ('1570', 'Vorsteuer frei', 'V', 0)");
    datei(auszug());
    Importfenster& f = lesen();
    f.Zustand.Optionen[0] = f.Zustand.Optionen[1] = true;
    f.StartbelegNr->setText("30");
    f.BelegNummernVergeben();
    // Remembered after the numbers were assigned, so the comparison below covers the run and not
    // the numbering.
    const QString kreislauf = belegkreislauf();
    // Every month locked: nothing posted, nothing raised, every row and the file stay.
    EinstellungSchreiben("MonatSperre2024", "1;1;1;1;1;1;1;1;1;1;1;1;");
    MonatssperrenLaden();
    Kontoauszugbuchung e;
    // A run in which every row is held back by a lock still counts as carried out: it returns true
    // and reports the rows as locked, unlike the refusals above.
    ASSERT_TRUE(KontoauszugBuchen(f, &e));
    EXPECT_EQ(e.erzeugt, 0);
    EXPECT_EQ(e.gesperrt, 2);
    EXPECT_EQ(e.verblieben, 2);
    EXPECT_EQ(anzahl(), 0);
    EXPECT_EQ(belegkreislauf(), kreislauf);
    EXPECT_TRUE(QFile::exists(daten->pfad("auszug.sta")));
    EXPECT_TRUE(schirm->meldungen.back().text.contains("Nicht gebucht wegen aktiviertem Monatsabschluss: 2"));
    // A VAT account whose rate is 0: no VAT, and the account is not written.
    EinstellungSchreiben("MonatSperre2024", "0;0;0;0;0;0;0;0;0;0;0;0;");
    MonatssperrenLaden();
    // The rows kept back by the lock are still in the window, so the VAT account of row 2 can be
    // swapped from 1576 to 1570 before the second run.
    f.Zustand.Importtabelle.SetValue(2, SpalteUStKto, vb::Variant(QStringLiteral("1570")));
    ASSERT_TRUE(KontoauszugBuchen(f, &e));
    EXPECT_EQ(e.erzeugt, 2);
    dao::Recordset rs = db().OpenRecordset("SELECT * FROM Journal WHERE Brutto = 119", dao::dbOpenSnapshot);
    ASSERT_FALSE(rs.Eof());
    EXPECT_TRUE(rs.Wert("UStKonto").istNull());
    EXPECT_EQ(vb::Format(rs.Wert("UStBetrag"), "0.00"), "0,00");
    EXPECT_EQ(vb::Format(rs.Wert("Netto"), "0.00"), "119,00");
    // Without VAT nothing is split off: 4900 gets the full 119,00, where a rate of 19 % would
    // leave it 100,00.
    EXPECT_EQ(summe("Monat03Soll", "4900"), "119,00");
    EXPECT_EQ(summe("Monat03Soll", "1570"), "<keine>");
    summenPruefen("Satz 0");
}
