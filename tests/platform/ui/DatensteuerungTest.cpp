/*
 * Tests a data control that moves through a table and keeps several input fields in step with the
 * current record. A move first asks Validate, then writes pending edits, then changes the record
 * and reports Reposition; a refusal or a write error stops it and leaves the edit in the fields.
 * The tests read the table through separate SQL to tell what was stored from what is shown. A
 * navigator drives the same control by its buttons.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/dao/DaoTestHilfe.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"

using namespace ui;
using dao::Database;
using dao::DBEngine;
using vb::Variant;

namespace {

// Starts each test on account 1000 with six controls bound to five fields; Aktiv is bound twice,
// to an option group and a check box.
class Datensteuerung_ : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        db = DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("daten.mdb")));
        daotest::tabelleAnlegen(db, QStringLiteral("Konten"),
                                QStringLiteral("KontoNr,10,10;Bezeichnung,10,12;Art,10,1;Aktiv,1,0;Betrag,5,0"),
                                QStringLiteral("PrimaryKey,+KontoNr,-1,-1"));
        const char* zeilen[][4] = {{"1000", "Kasse", "B", "-1"}, {"1200", "Bank", "B", "0"},
                                   {"4400", "Erlöse", "E", "-1"}, {"4980", "Porto", "A", "0"},
                                   {"8400", "Umsatz", "E", "0"}};
        for (const auto& z : zeilen) {
            db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Art, Aktiv, Betrag) VALUES ('%1', '%2', '%3', %4, 10)")
                           .arg(QString::fromUtf8(z[0]), QString::fromUtf8(z[1]), QString::fromUtf8(z[2]),
                                QString::fromUtf8(z[3])));
        }
        daten = new Datensteuerung(&f.fenster);
        bezeichnung = f.neu<Textfeld>();
        bezeichnung->setDataField(QStringLiteral("Bezeichnung"));
        betrag = f.neu<Zahlenfeld>();
        betrag->setFormat(QStringLiteral("#,##0.00"));
        betrag->setDataField(QStringLiteral("Betrag"));
        art = f.neu<Optionsgruppe>();
        art->setOptionen({QStringLiteral("&Bestand"), QStringLiteral("&Aufwand"), QStringLiteral("&Erlös"),
                          QStringLiteral("&Vermögen"), QStringLiteral("&Mittel"), QStringLiteral("&Sonstige")},
                         3);
        // Codes belong to options by position: B is option 0, E is option 2, and M is option 4,
        // "Mittel".
        art->setCodes(QStringLiteral("B/A/E/V/M/S"));
        art->setDataField(QStringLiteral("Art"));
        aktiv = f.neu<Optionsgruppe>();
        aktiv->setOptionen({QStringLiteral("Nein"), QStringLiteral("Ja")});
        // The positions translate the stored flag: 0 is option 0, "Nein", and -1 is option 1,
        // "Ja".
        aktiv->setCodes(QStringLiteral("0/-1"));
        aktiv->setDataField(QStringLiteral("Aktiv"));
        haken = f.neu<Kontrollkaestchen>();
        haken->setText(QStringLiteral("Aktiv"));
        haken->setDataField(QStringLiteral("Aktiv"));
        nummer = f.neu<QLineEdit>();
        for (QWidget* w : std::initializer_list<QWidget*>{bezeichnung, betrag, art, aktiv, haken}) daten->Binden(w);
        // A plain QLineEdit has no data field of its own, so the field name is passed along when
        // binding.
        daten->Binden(nummer, QStringLiteral("KontoNr"));
        f.zeigen();
        daten->Database = db;
        daten->RecordSource = QStringLiteral("Konten");
        daten->RecordsetType = dao::dbOpenTable;
        daten->Refresh();
        // The index puts the records in order of KontoNr. It is set on the recordset directly,
        // past the data control, so UpdateControls follows to bring the fields in line.
        daten->Recordset().SetIndex(QStringLiteral("PrimaryKey"));
        daten->UpdateControls();
    }
    void TearDown() override { DBEngine::Workspaces(0).Close(); }

    // Reads the value with its own statement, not from the recordset or the fields, so it shows
    // what has reached the table. Null can mean an empty field or that the account does not exist.
    Variant gespeichert(const QString& konto, const QString& feld) {
        dao::Anweisung a(db, QStringLiteral("SELECT %1 FROM Konten WHERE KontoNr = '%2'").arg(feld, konto).toUtf8());
        return a.Schritt() ? a.Spalte(0) : Variant::Null();
    }

    QTemporaryDir m_dir;
    Testformular f;
    Database db;
    Datensteuerung* daten = nullptr;
    Textfeld* bezeichnung = nullptr;
    Zahlenfeld* betrag = nullptr;
    Optionsgruppe* art = nullptr;
    Optionsgruppe* aktiv = nullptr;
    Kontrollkaestchen* haken = nullptr;
    QLineEdit* nummer = nullptr;
};

}  // namespace

// Expected values follow from the codes: for 1000, B gives option 0 and Aktiv -1 gives option 1;
// for 8400, E gives option 2 and Aktiv 0 gives option 0. The amount 10 appears with a decimal
// comma.
TEST_F(Datensteuerung_, ZeigtDenSatzInAllenGebundenenFeldern) {
    EXPECT_EQ(nummer->text(), QStringLiteral("1000"));
    EXPECT_EQ(bezeichnung->Text(), QStringLiteral("Kasse"));
    EXPECT_EQ(betrag->Text(), QStringLiteral("10,00"));
    EXPECT_EQ(art->Value(), 0);
    EXPECT_EQ(aktiv->Value(), 1);
    EXPECT_TRUE(haken->isChecked());
    EXPECT_FALSE(daten->DatenGeaendert());
    ASSERT_TRUE(daten->MoveLast());
    EXPECT_EQ(nummer->text(), QStringLiteral("8400"));
    EXPECT_EQ(art->Value(), 2);
    EXPECT_EQ(aktiv->Value(), 0);
    EXPECT_FALSE(haken->isChecked());
}

TEST_F(Datensteuerung_, ValidateMitAbbruchBleibtAufDemSatz) {
    std::vector<std::pair<int, int>> gemeldet;
    bool abbrechen = true;
    int bewegt = 0;
    // Both arguments are references: action tells which move is planned and can be turned into a
    // cancel, and save is -1 when there are edits to write and 0 when there are none.
    daten->Validate = [&](int& action, int& save) {
        gemeldet.emplace_back(action, save);
        if (abbrechen) action = vbDataActionCancel;
    };
    daten->Reposition = [&] { ++bewegt; };
    bezeichnung->setValue(QStringLiteral("Hauptkasse"));
    EXPECT_FALSE(daten->MoveNext());
    ASSERT_EQ(gemeldet.size(), 1u);
    EXPECT_EQ(gemeldet[0], std::make_pair(int(vbDataActionMoveNext), -1));
    EXPECT_EQ(bewegt, 0);
    // The cancel must hold in three places: the recordset stays on 1000, the field keeps the new
    // text and the table keeps the old one.
    EXPECT_EQ(daten->Recordset().Wert(QStringLiteral("KontoNr")).textWert(), QStringLiteral("1000"));
    EXPECT_EQ(bezeichnung->Text(), QStringLiteral("Hauptkasse"));  // the edit stays
    EXPECT_EQ(gespeichert(QStringLiteral("1000"), QStringLiteral("Bezeichnung")).textWert(), QStringLiteral("Kasse"));
    // The navigator's moves go through the same check.
    Navigator nav(&f.fenster);
    nav.setDatensteuerung(daten);
    nav.Klicken(Navigator::TeilLetzter);
    EXPECT_EQ(gemeldet.size(), 2u);
    EXPECT_EQ(nummer->text(), QStringLiteral("1000"));

    // The edit has outlived two refused moves and is written by the first one allowed, without
    // being entered again.
    abbrechen = false;
    EXPECT_TRUE(daten->MoveNext());
    EXPECT_EQ(bewegt, 1);
    EXPECT_EQ(nummer->text(), QStringLiteral("1200"));
    EXPECT_EQ(gespeichert(QStringLiteral("1000"), QStringLiteral("Bezeichnung")).textWert(),
              QStringLiteral("Hauptkasse"));
    // Nothing edited: Save 0, nothing written.
    EXPECT_TRUE(daten->MovePrevious());
    EXPECT_EQ(gemeldet.back(), std::make_pair(int(vbDataActionMovePrevious), 0));
}

TEST_F(Datensteuerung_, SaveNullVerwirftDieAenderung) {
    // Setting save to 0 drops the edit but lets the move go on, so coming back shows the old
    // amount.
    daten->Validate = [&](int&, int& save) { save = 0; };
    betrag->setValue(Variant(99.5));
    ASSERT_TRUE(daten->MoveNext());
    ASSERT_TRUE(daten->MovePrevious());
    EXPECT_EQ(betrag->Text(), QStringLiteral("10,00"));
    // The stored 10 reads as 10 × 10000 = 100000; a written 99.5 would have read as 995000.
    EXPECT_EQ(vb::CDbl(gespeichert(QStringLiteral("1000"), QStringLiteral("Betrag"))), 100000);  // ten-thousandths
}

TEST_F(Datensteuerung_, OptionenSpeichernIhrenCode) {
    ASSERT_TRUE(daten->MoveNext());  // 1200 Bank, B, not active
    art->Option(4)->click();         // "Mittel"
    // Aktiv is also bound to the check box, which is not touched here. The -1 read back shows that
    // the clicked option is what gets stored.
    aktiv->Option(1)->click();
    EXPECT_TRUE(daten->DatenGeaendert());
    ASSERT_TRUE(daten->MoveFirst());
    EXPECT_EQ(gespeichert(QStringLiteral("1200"), QStringLiteral("Art")).textWert(), QStringLiteral("M"));
    EXPECT_EQ(vb::CLng(gespeichert(QStringLiteral("1200"), QStringLiteral("Aktiv"))), -1);
    // A stored code that no option has chooses none.
    db.Execute(QStringLiteral("UPDATE Konten SET Art = 'X' WHERE KontoNr = '4980'"));
    daten->Refresh();
    // Refresh opens the records anew, so the index is set again; Seek needs one. Seek moves the
    // recordset without the data control, hence the UpdateControls after it.
    daten->Recordset().SetIndex(QStringLiteral("PrimaryKey"));
    daten->Recordset().Seek(QStringLiteral("="), QStringLiteral("4980"));
    daten->UpdateControls();
    EXPECT_EQ(art->Value(), -1);
    // The unknown code "X" is not passed on as the value: with no option chosen the value is null.
    EXPECT_TRUE(art->gebundenerWert().istNull());
}

TEST_F(Datensteuerung_, FehlerBeimSchreibenHaeltDieBewegungAuf) {
    std::vector<int> fehler;
    int antwort = vbDataErrContinue;
    // The handler reads antwort when it is called, so changing that variable later switches the
    // response. Continue keeps the error silent, Display shows one message; in both cases the move
    // fails.
    daten->Error = [&](int nummer, int& response) {
        fehler.push_back(nummer);
        response = antwort;
    };
    AntwortSkript skript;
    bezeichnung->setValue(QStringLiteral("Viel zu lange Bezeichnung"));  // the field holds 12
    EXPECT_FALSE(daten->MoveNext());
    ASSERT_EQ(fehler.size(), 1u);
    EXPECT_NE(fehler[0], 0);
    EXPECT_TRUE(skript.meldungen().empty());
    EXPECT_EQ(nummer->text(), QStringLiteral("1000"));
    EXPECT_TRUE(daten->DatenGeaendert());  // the user may correct it
    antwort = vbDataErrDisplay;
    EXPECT_FALSE(daten->MoveNext());
    EXPECT_EQ(skript.meldungen().size(), 1u);
    // Ten letters fit the field, so the same move now succeeds and the text is stored.
    bezeichnung->setValue(QStringLiteral("Hauptkasse"));
    EXPECT_TRUE(daten->MoveNext());
    EXPECT_EQ(gespeichert(QStringLiteral("1000"), QStringLiteral("Bezeichnung")).textWert(),
              QStringLiteral("Hauptkasse"));
}

TEST_F(Datensteuerung_, NavigatorMitBeschriftungSeitenUndLesezeichen) {
    // A local with a parent: it is destroyed before the fixture's form and Qt takes it off the
    // parent's list, so it is not deleted twice.
    Navigator nav(&f.fenster);
    nav.setDatensteuerung(daten);
    nav.setCaptionFeld(QStringLiteral("Bezeichnung"));
    EXPECT_EQ(nav.angezeigteBeschriftung(), QStringLiteral("Kasse"));
    // Pages of three over five records, counted from 0: forward from 0 to 3, Porto, where the
    // bookmark is set; forward again would be 6 and stops at 4, Umsatz; back leads to 1, Bank. The
    // bookmark then returns to Porto.
    nav.setPageValue(3);
    nav.Klicken(Navigator::TeilSeiteVor);
    EXPECT_EQ(nav.angezeigteBeschriftung(), QStringLiteral("Porto"));
    nav.Klicken(Navigator::TeilLesezeichenSetzen);
    nav.Klicken(Navigator::TeilSeiteVor);  // past the end: the last record
    EXPECT_EQ(nav.angezeigteBeschriftung(), QStringLiteral("Umsatz"));
    nav.Klicken(Navigator::TeilSeiteZurueck);
    EXPECT_EQ(nav.angezeigteBeschriftung(), QStringLiteral("Bank"));
    nav.Klicken(Navigator::TeilLesezeichenSpringen);
    EXPECT_EQ(nav.angezeigteBeschriftung(), QStringLiteral("Porto"));
    // While a caption field is set, the caption comes from the record; clearing it lets the fixed
    // text show.
    nav.setCaptionFeld({});
    nav.setCaption(QStringLiteral("Konten"));
    EXPECT_EQ(nav.angezeigteBeschriftung(), QStringLiteral("Konten"));
    // Part numbers by position.
    nav.resize(600, 24);
    // Shown and given a round of events first, so that the child widgets have their final places
    // before their geometry is read.
    nav.show();
    QApplication::processEvents();
    // Positions are in twips, so -15 is one pixel left of the navigator and hits no part.
    EXPECT_EQ(nav.TeilBei(-15, 0), Navigator::TeilKeiner);
    const QWidget* mitte = nullptr;
    for (QWidget* w : nav.findChildren<QWidget*>()) {
        // The widget's centre is in pixels and has to be converted to twips before asking which
        // part lies there.
        if (nav.TeilBei(PixelZuTwipsX(w->geometry().center().x()), PixelZuTwipsY(w->geometry().center().y())) ==
            Navigator::TeilBeschriftung)
            mitte = w;
    }
    EXPECT_NE(mitte, nullptr);
}
