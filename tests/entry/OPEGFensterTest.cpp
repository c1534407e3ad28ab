/*
 * Tests the OPEGFenster window, in which a booking gets its open item data: kind of payment,
 * account number, item number and VAT ID. buchung writes one journal row and places rs on it,
 * oeffnen hands rs to a new window in entry or view form, and the tests look at the window's lists
 * and afterwards at the fields of rs. The lists come from a second database, either the file named
 * in the settings or the one of the direct link. The window only fills fields; opening the edit
 * and saving it stay with the caller.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "NebenfensterUmgebung.h"
#include "../posting/Verknuepfung.h"
#include "button/QXXPButton.h"
#include "dialogs/Corvexa.h"
#include "entry/OPEGFenster.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Textfeld.h"

namespace {

class OPFenster : public NebenfensterTest {
protected:
    QTemporaryDir morbek;
    QString pfad;
    // Shared by fixture, window and tests: what the window writes on OK is read back from here.
    dao::Recordset rs;

    void SetUp() override {
        NebenfensterTest::SetUp();
        pfad = morbek.filePath(U("MRBK0001.MDB"));
        dao::Database db = dao::DBEngine::CreateDatabase(pfad);
        db.Execute(U("CREATE TABLE Personenkonten (OPKontoNr TEXT(20), Suchname TEXT(40), OPKontoArt TEXT(1))"));
        db.Execute(
            U("CREATE TABLE OPVorgang (VorgangsNr TEXT(30), OPKontoNr TEXT(20), OPKontoArt TEXT(1), "
              "Vorgangsart TEXT(1), Betrag CURRENCY, Rest CURRENCY)"));
        // The account kind B has to show up for customers (K) and suppliers (L) alike. The last
        // number has 12 characters, more than the 10 the input field takes.
        for (const char* k : {"('10001', 'Kunde Müller', 'K')", "('10002', 'Beides', 'B')",
                              "('70001', 'Lieferant', 'L')", "('123456789012', 'Zu lang', 'K')"})
            db.Execute(U("INSERT INTO Personenkonten VALUES ") + U(k));
        // R-2 has a rest of 0 and counts as settled, so it must not be offered. The last number,
        // with 18 characters, is too long for the booking.
        for (const char* v : {"('R-1', '10001', 'K', 'R', 100, 40)", "('R-2', '10001', 'K', 'R', 80, 0)",
                              "('A-1', '10001', 'K', 'A', 50, 50)", "('R-9', '70001', 'L', 'R', 30, 30)",
                              "('R-1234567890123456', '10001', 'K', 'R', 10, 10)"})
            db.Execute(U("INSERT INTO OPVorgang VALUES ") + U(v));
        // Closed here, so that the windows open the file themselves.
        db.Close();
        buchung("'K'", "'A'", "'Z'");
    }
    void TearDown() override {
        // A test may have ended with rs already closed, for instance when setting up the direct
        // link fails.
        if (rs.istOffen()) rs.Close();
        NebenfensterTest::TearDown();
    }
    // The arguments go into the SQL as they are: a text brings its own quotes, as in "'K'", while
    // Null stands without them.
    void buchung(const char* konto, const char* vorgang, const char* zahlung) {
        // The row is always LfdNr 1, so the one from the call before has to go first.
        db().SqliteAusfuehren(QStringLiteral("DELETE FROM Journal").toUtf8());
        db().SqliteAusfuehren(
            QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, "
                           "Netto, OPKontoNr, OPVorgangsNr, OPKontoArt, OPVorgangsArt, OPZahlungsArt, "
                           "UStIdNr) VALUES (1, 45300, '1000', '4400', 0, 10000, 10000, '10001', 'A-1', "
                           "%1, %2, %3, 'DE1')")
                .arg(U(konto), U(vorgang), U(zahlung))
                .toUtf8());
        rs = journal();
        rs.Seek("=", vb::Variant(int32_t(1)));
    }
    // Returns -1 when the control has no open recordset and 0 when the list is open but empty, so
    // the tests can tell a missing database from one without matching rows. It counts on a clone
    // to leave the current row of the control alone.
    static long zeilen(ui::Datensteuerung* d) {
        dao::Recordset r = d->Recordset();
        if (!r.istOffen()) return -1;
        dao::Recordset k = r.Clone();
        long n = 0;
        // MoveFirst fails on an empty recordset, so that case is answered beforehand.
        if (k.Bof() && k.Eof()) return 0;
        for (k.MoveFirst(); !k.Eof(); k.MoveNext()) ++n;
        return n;
    }
    // Needs an open recordset; the closed case is checked with zeilen.
    static QStringList spalte(ui::Datensteuerung* d, const char* feld) {
        QStringList r;
        dao::Recordset k = d->Recordset().Clone();
        if (k.Bof() && k.Eof()) return r;
        for (k.MoveFirst(); !k.Eof(); k.MoveNext()) r << vb::CStr(k.Wert(U(feld)));
        return r;
    }
    // While an edit is open this gives the values not yet saved, so a test can check them before
    // Update.
    QString feld(const char* name) { return vb::CStr(rs.Wert(U(name))); }
    template <class Schritt>
    void oeffnen(bool eingabe, Schritt schritt) {
        OPEGFenster f;
        // -1 opens the entry form and 0 the view form.
        f.Daten(rs, QFont(), eingabe ? -1 : 0);
        modal(f, [&] { schritt(f); });
    }
};

TEST_F(OPFenster, ZahlungsartenNachDenGespeichertenBuchstaben) {
    const vb::Variant n = vb::Variant::Null();
    const auto t = [](const char* s) { return vb::Variant(U(s)); };
    struct Fall {
        vb::Variant k, v, z;
        int art;
    };
    // Customer kinds are 1 to 3 and supplier kinds 4 to 6, in the order R, A, G: L with A gives 5.
    // Null or an empty text for the payment letter gives 0, and so do lower case letters.
    const std::vector<Fall> faelle = {{t("K"), t("R"), t("Z"), 1}, {t("K"), t("A"), t("Z"), 2},
                                      {t("K"), t("G"), t("Z"), 3}, {t("L"), t("R"), t("Z"), 4},
                                      {t("L"), t("A"), t("Z"), 5}, {t("L"), t("G"), t("Z"), 6},
                                      {t("K"), t("A"), n, 0},      {n, n, n, 0},
                                      {t("K"), t("A"), t(""), 0},  {t("k"), t("a"), t("z"), 0}};
    for (const Fall& f : faelle) EXPECT_EQ(OPZahlungsartVon(f.k, f.v, f.z), f.art) << vb::CStr(f.k).toStdString();
    oeffnen(false, [](OPEGFenster& f) {
        EXPECT_EQ(f.Combo1->currentText(), U("Anzahlungseingang Kunden-Rg"));
        // Kinds 0 to 6, so the index in the list is the kind itself.
        EXPECT_EQ(f.Combo1->count(), 7);
        EXPECT_EQ(f.windowTitle(), U("OP-Angaben ansehen"));
    });
    buchung("'K'", "'A'", "Null");
    oeffnen(true, [](OPEGFenster& f) {
        EXPECT_EQ(f.Combo1->currentIndex(), 0);
        EXPECT_FALSE(f.TDBCombo1[0]->isEnabled());  // kind 0: no lists to choose from
        EXPECT_EQ(f.windowTitle(), U("OP-Angaben eingeben"));
    });
}

TEST_F(OPFenster, ListenNachKontoartMitBUndOffenemRest) {
    // The path must be stored before the window is opened, as the lists are loaded from it.
    ASSERT_TRUE(EinstellungSchreiben(U("MorbekDatenbank"), pfad));
    buchung("'K'", "'R'", "'Z'");
    oeffnen(true, [&](OPEGFenster& f) {
        EXPECT_EQ(spalte(f.Data1, "OPKontoNr"), (QStringList{U("10001"), U("10002"), U("123456789012")}));
        EXPECT_EQ(spalte(f.Data2, "VorgangsNr"), (QStringList{U("R-1"), U("R-1234567890123456")}));  // R-2 is settled
        EXPECT_EQ(f.TDBCombo1[0]->Text(), U("10001"));
        EXPECT_TRUE(f.Mh3dLabel1->text().endsWith(pfad));
        // Kind 4 is a supplier invoice: both lists are loaded again, and account 10002 stays
        // because its kind is B.
        f.Combo1->setCurrentIndex(4);
        EXPECT_EQ(spalte(f.Data1, "OPKontoNr"), (QStringList{U("10002"), U("70001")}));
        EXPECT_EQ(spalte(f.Data2, "VorgangsNr"), QStringList{U("R-9")});
        EXPECT_EQ(spalte(f.Data2, "Art"), QStringList{U("LR")});
        EXPECT_EQ(f.TDBCombo1[1]->Text(), U("A-1"));  // the texts stay
    });
}

TEST_F(OPFenster, OkSchreibtInDieOffeneZeileAnsichtUndAbbruchNicht) {
    rs.Edit();
    oeffnen(true, [](OPEGFenster& f) {
        f.Combo1->setCurrentIndex(4);
        f.TDBCombo1[0]->setText(U("70001"));
        f.TDBCombo1[1]->setText(U("R-9"));
        f.Text1->setValue(U("DE999"));
        f.Command1_Click(1);
        EXPECT_FALSE(f.isVisible());
    });
    // OK leaves the edit open.
    EXPECT_EQ(rs.EditMode(), dao::dbEditInProgress);  // the caller saves
    EXPECT_EQ(feld("OPKontoNr"), U("70001"));
    EXPECT_EQ(feld("OPVorgangsNr"), U("R-9"));
    // Kind 4 is stored as three letters: L for the account, R for the item, Z for the payment.
    EXPECT_EQ(feld("OPKontoArt") + feld("OPVorgangsArt") + feld("OPZahlungsArt"), U("LRZ"));
    EXPECT_EQ(feld("UStIdNr"), U("DE999"));
    // Saved for good, because the checks at the end of the test expect 70001 and DE999 as the
    // untouched state.
    rs.Update();

    rs.Edit();
    oeffnen(true, [](OPEGFenster& f) {
        // Kind 0 empties the five open item fields, while the VAT ID is still written.
        f.Combo1->setCurrentIndex(0);
        EXPECT_FALSE(f.TDBCombo1[1]->isEnabled());
        f.Text1->setValue(U("DE5"));
        f.Command1_Click(1);
    });
    // Null is asked for first, so feld is not called on it.
    for (const char* n : {"OPKontoNr", "OPVorgangsNr", "OPKontoArt", "OPVorgangsArt", "OPZahlungsArt"})
        EXPECT_TRUE(rs.Wert(U(n)).istNull() || feld(n).isEmpty()) << n;
    EXPECT_EQ(feld("UStIdNr"), U("DE5"));
    // Drops DE5 again, so the row is back at DE999 for the next part.
    rs.CancelUpdate();

    // View form and "Abbruch" write nothing.
    rs.Edit();
    oeffnen(false, [](OPEGFenster& f) {
        EXPECT_FALSE(f.Command1[1]->isEnabled());
        EXPECT_FALSE(f.Combo1->isEnabled());
        EXPECT_FALSE(f.Text1->isEnabled());
        // The handler is called directly, past the disabled button, and the row must still stay as
        // it is.
        f.Command1_Click(1);
    });
    oeffnen(true, [](OPEGFenster& f) {
        f.Text1->setValue(U("XX"));
        f.Command1_Click(0);
    });
    EXPECT_EQ(feld("UStIdNr"), U("DE999"));
    EXPECT_EQ(feld("OPKontoNr"), U("70001"));
    rs.CancelUpdate();
}

TEST_F(OPFenster, ZuLangeNummernWerdenNichtAbgeschnitten) {
    rs.Edit();
    oeffnen(true, [&](OPEGFenster& f) {
        // With kind 1 the two number fields can be used; under kind 0 they are disabled.
        f.Combo1->setCurrentIndex(1);
        // Typing stops at the field's size.
        QLineEdit* zeile = f.TDBCombo1[0]->zeile();
        zeile->clear();
        QTest::keyClicks(zeile, U("1234567890123"));
        // Thirteen digits were typed and ten are left.
        EXPECT_EQ(zeile->text().size(), 10);
        // A longer number from the list is refused, naming the field.
        struct Fall {
            int combo;
            const char* wert;
            const char* feld;
        };
        for (const Fall& fall : {Fall{0, "123456789012", "OPKontoNr"}, Fall{1, "R-1234567890123456", "OPVorgangsNr"}}) {
            // Both fields get a valid number first, so only the one set afterwards can be the
            // reason for the refusal.
            f.TDBCombo1[0]->setText(U("10001"));
            f.TDBCombo1[1]->setText(U("R-1"));
            // setText gets round the limit that applies to typing, as a choice from the list
            // would.
            f.TDBCombo1[size_t(fall.combo)]->setText(U(fall.wert));
            anzeige.meldungen.clear();
            f.Command1_Click(1);
            // An ASSERT, because the next lines read the first message.
            ASSERT_EQ(anzeige.meldungen.size(), 1u);
            EXPECT_TRUE(anzeige.meldungen[0].text.contains(U(fall.feld))) << anzeige.meldungen[0].text.toStdString();
            EXPECT_TRUE(anzeige.meldungen[0].text.endsWith(U("Bitte korrigieren Sie die Eingabe!")));
            EXPECT_TRUE(f.isVisible());
        }
    });
    // Nothing at all was written, not even the fields that would have fitted: kind 1 would have
    // turned OPVorgangsArt from A into R.
    EXPECT_EQ(feld("OPKontoNr"), U("10001"));
    EXPECT_EQ(feld("OPVorgangsNr"), U("A-1"));
    EXPECT_EQ(feld("OPZahlungsArt"), U("Z"));
    EXPECT_EQ(feld("OPVorgangsArt"), U("A"));
    rs.CancelUpdate();
}

TEST_F(OPFenster, FehlendeOderDefekteDateiLaesstLeereListen) {
    QFile kaputt(morbek.filePath(U("MRBK0002.MDB")));
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    // The file exists and can be read, but holds no database.
    kaputt.write(QByteArray(4096, 'x'));
    kaputt.close();
    // A path without a file, a file that is no database, and no path at all. None of them may
    // bring up a message, and the lists then have no recordset.
    for (const QString& p : {morbek.filePath(U("MRBK9999.MDB")), kaputt.fileName(), QString()}) {
        SCOPED_TRACE(p.toStdString());
        ASSERT_TRUE(EinstellungSchreiben(U("MorbekDatenbank"), p));
        anzeige.meldungen.clear();
        oeffnen(true, [&](OPEGFenster& f) {
            EXPECT_EQ(zeilen(f.Data1), -1);
            EXPECT_EQ(zeilen(f.Data2), -1);
            EXPECT_TRUE(f.Mh3dLabel1->text().endsWith(p.isEmpty() ? U("<noch nicht festgelegt>") : p));
            EXPECT_EQ(f.TDBCombo1[0]->Text(), U("10001"));  // numbers can still be typed
        });
        EXPECT_TRUE(anzeige.meldungen.empty());
    }
}

// The library's file dialog as the test answers it.
struct Dateiwahl : corvexa::OpenSaveDLG {
    // An empty answer plays a cancelled dialog.
    QString antwort;
    QString* startordner = nullptr;
    QString* filter = nullptr;
    bool Show() override {
        // Copied out through pointers, because the window makes the dialog itself and the test
        // doesn't hold it.
        if (startordner) *startordner = InitDir();
        if (filter) *filter = Filter();
        setReturnPath(antwort);
        return !antwort.isEmpty();
    }
};

TEST_F(OPFenster, DateiwahlUndZuruecksetzenAendernDieEinstellung) {
    const auto vorher = OPDateidialogErzeugen;
    QString startordner, filter;
    // Captured by reference, so clearing it later turns the next dialog into a cancelled one.
    QString antwort = pfad;
    OPDateidialogErzeugen = [&] {
        auto d = std::make_unique<Dateiwahl>();
        d->antwort = antwort;
        d->startordner = &startordner;
        d->filter = &filter;
        return d;
    };
    m.Datenverzeichnis = daten.pfad();
    // The view form may still change the access aid.
    oeffnen(false, [&](OPEGFenster& f) {
        f.Command1_Click(2);
        EXPECT_EQ(zeilen(f.Data2), 1);  // kind 2: the open down payment
        EXPECT_TRUE(f.Mh3dLabel1->text().endsWith(pfad));
    });
    // With no file chosen yet the dialog starts in the data directory; the second time it starts
    // in the folder of the chosen file.
    EXPECT_EQ(startordner, daten.pfad());
    // Description and pattern are separated by a null character.
    EXPECT_EQ(filter, U("Morbek-Datenbank (MRBK*.MDB)") + QChar(0) + U("MRBK*.MDB"));
    EXPECT_EQ(EinstellungLesen(U("MorbekDatenbank")), pfad);
    antwort.clear();  // cancelled: the setting stays
    oeffnen(false, [&](OPEGFenster& f) {
        f.Command1_Click(2);
        EXPECT_EQ(EinstellungLesen(U("MorbekDatenbank")), pfad);
        // Button 3 removes the setting, and the lists are closed at once, without reopening the
        // window.
        f.Command1_Click(3);
        EXPECT_EQ(zeilen(f.Data1), -1);
        EXPECT_TRUE(f.Mh3dLabel1->text().endsWith(U("<noch nicht festgelegt>")));
    });
    EXPECT_EQ(startordner, morbek.path());
    EXPECT_EQ(EinstellungLesen(U("MorbekDatenbank")), QString());
    // The fixture does not restore this factory, and the lambda refers to locals of this test, so
    // it must not stay in place.
    OPDateidialogErzeugen = vorher;
}

}  // namespace

namespace {

TEST_F(OPFenster, UnterDerDirektverbindungDieVerknuepfteDatenbank) {
    ASSERT_TRUE(EinstellungSchreiben(U("MorbekDatenbank"), pfad));  // not used under the link
    // The recordset from SetUp is closed before the link is set up; buchung opens a new one
    // afterwards.
    if (rs.istOffen()) rs.Close();
    ASSERT_TRUE(DirektverbindungEinrichten(daten));
    dao::Database& link = m.DirektDatenbank;
    link.Execute(U("CREATE TABLE Personenkonten (OPKontoNr TEXT(10), Suchname TEXT(40), OPKontoArt TEXT(1))"));
    link.Execute(U("CREATE TABLE OPVorgang (VorgangsNr TEXT(15), OPKontoNr TEXT(10), OPKontoArt TEXT(1), "
                   "Vorgangsart TEXT(1), Betrag CURRENCY, Rest CURRENCY)"));
    // Account 55555 and item V-5 exist only in the linked database, so finding them in the lists
    // proves where the rows come from.
    link.Execute(U("INSERT INTO Personenkonten VALUES ('55555', 'Verknüpft', 'K')"));
    link.Execute(U("INSERT INTO OPVorgang VALUES ('V-5', '55555', 'K', 'A', 10, 10)"));
    buchung("'K'", "'A'", "'Z'");
    oeffnen(true, [&](OPEGFenster& f) {
        // Under the link the database is fixed, so no file can be chosen.
        EXPECT_FALSE(f.Command1[2]->isEnabled());
        EXPECT_EQ(f.OPDatenbankPfad, m.DirektDatenbankPfad);
        EXPECT_TRUE(f.Mh3dLabel1->text().endsWith(m.DirektDatenbankPfad));
        EXPECT_EQ(spalte(f.Data1, "OPKontoNr"), QStringList{U("55555")});
        EXPECT_EQ(spalte(f.Data2, "VorgangsNr"), QStringList{U("V-5")});
        // The lists use the connection of the link, and the window opens no database of its own.
        EXPECT_FALSE(f.OPDatenbank.istOffen());
    });
}

}  // namespace
