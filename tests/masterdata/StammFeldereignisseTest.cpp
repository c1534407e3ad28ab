#include "StammUmgebung.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTest>

#include "framework/SuchlisteF5.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "framework/clsTDBCombo.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Zahlenfeld.h"
#include "posting/UStKuerzel.h"

namespace {

// The field events of the running window: cost-centre look-up, VAT
// account, amount fields by mode, free account lists, calculation mode of
// articles, resize rules.
class StammFeldereignisse : public StammTest {
protected:
    void TearDown() override {
        SuchlisteF5Zeigen = nullptr;
        StammTest::TearDown();
    }
    void klick(StammMaske* f, const char* name) {
        ui::Tool* t = f->Werkzeug(QString::fromUtf8(name));
        ASSERT_TRUE(t) << name;
        f->ActiveBar21_ToolClick(*t);
    }
    static void tippen(QWidget* w, const vb::Variant& v) {
        ui::GebundenenWertZeigen(w, v);
        ui::GebundenGeaendertSetzen(w, true);
    }
    // A template with a VAT account of 19 % and two cost centres.
    void vorlage() {
        konten(4);
        sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart, UStProzent) VALUES "
                           "('1776', 'Umsatzsteuer 19 %', 'M', 19)"));
        sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart, UStProzent) VALUES "
                           "('1771', 'Umsatzsteuer 7 %', 'M', 7)"));
        sql(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Ausgangskonto, Gegenkonto, Rechenart, Brutto) "
                           "VALUES (1, 'Miete', '1001', '1002', 'B', 119)"));
        sql(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (5, 'Lager')"));
        sql(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (6, 'Büro')"));
    }
    StammMaske* bearbeiten(int16_t art) {
        StammMaske* f = oeffnen(art);
        klick(f, "Ändern");
        EXPECT_TRUE(f->Bearbeitung);
        return f;
    }
    static double betrag(StammMaske* f, int i) { return f->TDBNumber1[size_t(i)]->ValueDouble(); }
};

// The cost-centre field of a template opens the cost-centre list on the
// window's database, and takes the choice; elsewhere the calculator opens.
TEST_F(StammFeldereignisse, KostenstellenSuche) {
    vorlage();
    std::vector<SuchlisteF5Angaben> auftraege;
    bool waehlen = true;
    SuchlisteF5Zeigen = [&](const SuchlisteF5Angaben& a) {
        auftraege.push_back(a);
        dao::Recordset rs = a.RecSet;
        if (!waehlen) return dao::Lesezeichen();
        rs.FindFirst(QStringLiteral("Kostenstelle = 6"));
        return rs.Bookmark();
    };
    StammMaske* f = bearbeiten(3);
    ui::Zahlenfeld* kst = f->TDBNumber1[5];
    tippen(kst, vb::Variant(5.0));
    kst->DropDownOeffnen();
    ASSERT_EQ(auftraege.size(), 1u);
    const SuchlisteF5Angaben& a = auftraege[0];
    EXPECT_EQ(a.SuchFeld, QStringLiteral("Kostenstelle"));
    EXPECT_EQ(a.SQLText, QStringLiteral("SELECT * From Kostenstellen"));
    EXPECT_EQ(a.Videofeld, QStringLiteral("Text"));
    EXPECT_EQ(a.StammArt, 5);
    EXPECT_EQ(vb::CDbl(a.VorgabeSuchRec), 5.0);
    EXPECT_TRUE(a.AufrufSuchVorgabe.isEmpty() && a.F3SuchText.isEmpty());
    EXPECT_TRUE(a.SuchDatenbank.istOffen());
    EXPECT_FALSE(a.RecSet.istOffen()) << "closed after the choice";
    EXPECT_FALSE(kst->DropDownOffen()) << "no calculator";
    EXPECT_EQ(kst->ValueDouble(), 6.0);
    EXPECT_TRUE(kst->DataChanged());
    EXPECT_FALSE(f->SuchPosition.isEmpty());
    // Closed without a choice: the field keeps its value.
    waehlen = false;
    tippen(kst, vb::Variant(5.0));
    kst->DropDownOeffnen();
    EXPECT_EQ(auftraege.size(), 2u);
    EXPECT_EQ(kst->ValueDouble(), 5.0);
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    // In the cost-centre window the number field opens its calculator.
    StammMaske* k = bearbeiten(5);
    k->TDBNumber1[6]->DropDownOeffnen();
    EXPECT_EQ(auftraege.size(), 2u);
    EXPECT_TRUE(k->TDBNumber1[6]->DropDownOffen());
    k->TDBNumber1[6]->DropDownSchliessen();
}

// Under the direct link the cost centres, the F5 list of the window and the
// lists themselves query the linked database.
TEST_F(StammFeldereignisse, SuchlistenAufDerDatenbankDesFensters) {
    ASSERT_TRUE(daten->mandantAnlegen(2, 2024));
    MandantZustand& m = AktiverMandant();
    dao::Database verknuepft = m.Arbeitsbereich.OpenDatabase(daten->mandantPfad(2));
    verknuepft.Execute(QStringLiteral("INSERT INTO Buchungsvorlagen (Nr, Buchungstext) VALUES (90, 'Verknüpft')"));
    verknuepft.Execute(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (900, 'Verknüpft')"));
    sql(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (1, 'Laden')"));
    sql(QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (2, 'Büro')"));
    m.Direktverbindung = true;
    m.DirektDatenbank = verknuepft;
    std::vector<QStringList> gezeigt;
    SuchlisteF5Zeigen = [&](const SuchlisteF5Angaben& a) {
        // The real list, as the window would show it.
        SuchlisteF5 liste;
        dao::Recordset rs = a.RecSet;
        liste.SuchArt(rs, a.SuchFeld, a.SQLText, a.ft, a.VorgabeSuchRec, a.AufrufSuchVorgabe, a.F3SuchText, a.Videofeld,
                      a.StammArt);
        liste.SuchDatenbank(a.SuchDatenbank);
        liste.Laden();
        QStringList n;
        dao::Recordset l = liste.Liste();
        for (l.MoveFirst(); !l.Eof(); l.MoveNext()) n << vb::CStr(l.Wert(a.SuchFeld));
        gezeigt.push_back(n);
        return dao::Lesezeichen();
    };
    StammMaske* f = bearbeiten(3);
    f->TDBNumber1[5]->DropDownOeffnen();
    klick(f, "Schließen");
    f->SuchlisteZeigen();
    ASSERT_EQ(gezeigt.size(), 2u);
    EXPECT_EQ(gezeigt[0], QStringList{"900"});
    EXPECT_EQ(gezeigt[1], QStringList{"90"});
    for (auto& w : fenster) delete w.data();
    fenster.clear();
    m.Direktverbindung = false;
    m.DirektDatenbank = dao::Database();
    verknuepft.Close();
    // Without a database of its own the list reads the client's.
    SuchlisteF5Angaben a;
    a.RecSet = db().OpenRecordset(QStringLiteral("SELECT * FROM Kostenstellen"), dao::dbOpenDynaset);
    a.SuchFeld = QStringLiteral("Kostenstelle");
    a.SQLText = QStringLiteral("SELECT * FROM Kostenstellen");
    a.StammArt = 5;
    SuchlisteF5Zeigen(a);
    EXPECT_EQ(gezeigt.back(), (QStringList{"1", "2"}));
}

// The VAT account of a template brings its rate and recalculates; typing
// keeps it only while the text begins with the chosen account.
TEST_F(StammFeldereignisse, UStKontoDerVorlage) {
    vorlage();
    StammMaske* f = bearbeiten(3);
    ASSERT_EQ(f->SSDBOptSet1[2]->Value(), 0);
    EXPECT_EQ(betrag(f, 4), 119.0) << "rate 0: net is gross";
    f->KontoUSt->setBoundText(QStringLiteral("1776"));
    emit f->KontoUSt->ItemChange();
    EXPECT_EQ(f->UStProzentsatz->ValueDouble(), 19.0);
    EXPECT_EQ(betrag(f, 3), 19.0);
    EXPECT_EQ(betrag(f, 4), 100.0);
    struct Fall { const char* name; QString text; int taste; double satz; double netto; };
    const Fall faelle[] = {
        {"a digit while the text begins with the account", QStringLiteral("1776 U"), '7', 19, 100},
        {"a key that is no letter or digit", QStringLiteral("17"), 0x25, 19, 100},
        {"a letter once the text no longer begins with it", QStringLiteral("17"), 'X', 0, 119},
        {"a keypad digit", QStringLiteral("1776"), 96 + 1, 19, 100},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        f->KontoUSt->setBoundText(QStringLiteral("1776"));
        {
            const QSignalBlocker still(f->KontoUSt->zeile());
            f->KontoUSt->zeile()->setText(fall.text);
        }
        f->KontoUSt_KeyUp(fall.taste);
        EXPECT_EQ(f->UStProzentsatz->ValueDouble(), fall.satz);
        EXPECT_EQ(betrag(f, 4), fall.netto);
    }
    // Cleared: no VAT account, no rate.
    f->KontoUSt->setBoundText(QStringLiteral("1776"));
    f->KontoUSt_ItemChange();
    f->KontoUSt->setFocus();
    {
        const QSignalBlocker still(f->KontoUSt->zeile());
        f->KontoUSt->zeile()->clear();
    }
    QTest::keyClick(f->KontoUSt->zeile(), Qt::Key_Backspace);
    EXPECT_TRUE(f->KontoUSt->BoundText().isEmpty());
    EXPECT_EQ(f->UStProzentsatz->ValueDouble(), 0.0);
    EXPECT_EQ(betrag(f, 4), 119.0);
    // A text that is no account.
    f->KontoUSt->setBoundText(QStringLiteral("1771"));
    emit f->KontoUSt->ItemChange();
    EXPECT_EQ(f->UStProzentsatz->ValueDouble(), 7.0);
    QString neu = QStringLiteral("9999");
    int nochmal = 0;
    emit f->KontoUSt->NotInList(neu, nochmal);
    EXPECT_EQ(f->UStProzentsatz->ValueDouble(), 0.0);
    EXPECT_EQ(betrag(f, 4), 119.0);
    klick(f, "Schließen");
    // While browsing nothing reacts.
    f->KontoUSt->setBoundText(QStringLiteral("1776"));
    emit f->KontoUSt->ItemChange();
    EXPECT_EQ(f->UStProzentsatz->ValueDouble(), 0.0);
}

// A VAT code takes the rate of its account; nothing is recalculated.
TEST_F(StammFeldereignisse, UStKontoDesKuerzels) {
    vorlage();
    sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStProzent) VALUES (0, 1, 0)"));
    StammMaske* f = bearbeiten(106);
    f->KontoUSt->setBoundText(QStringLiteral("1771"));
    emit f->KontoUSt->ItemChange();
    EXPECT_EQ(f->TDBNumber1[9]->ValueDouble(), 7.0);
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT UStProzent, UStKonto FROM UStKuerzel"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CDbl(rs.Wert(0)), 7.0);
    EXPECT_EQ(vb::CStr(rs.Wert(1)), QStringLiteral("1771"));
}

// The amount fields open by the mode, at the start of the edit and on a
// click of the mode; the amounts follow the mode.
TEST_F(StammFeldereignisse, BetragsfelderJeRechenart) {
    vorlage();
    sql(QStringLiteral("UPDATE Buchungsvorlagen SET UStKonto = '1776', UStProzent = 19, UStBetrag = 19, Netto = 100"));
    StammMaske* f = oeffnen(3);
    for (int i = 2; i <= 4; ++i) EXPECT_FALSE(f->TDBNumber1[size_t(i)]->isEnabled()) << "browsing";
    klick(f, "Ändern");
    EXPECT_FALSE(f->Data1->DatenGeaendert()) << "consistent amounts are no change";
    const QList<QRadioButton*> knoepfe = f->SSDBOptSet1[2]->findChildren<QRadioButton*>();
    ASSERT_EQ(knoepfe.size(), 4);
    struct Fall { int modus; bool brutto, ust, netto; double b, u, n; };
    const Fall faelle[] = {
        {0, true, false, false, 119, 19, 100},
        {2, false, false, true, 119, 19, 100},
        {1, true, true, false, 119, 19, 100},
        {3, false, true, true, 119, 19, 100},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.modus);
        knoepfe[fall.modus]->click();
        EXPECT_EQ(f->SSDBOptSet1[2]->Value(), fall.modus);
        EXPECT_EQ(f->TDBNumber1[2]->isEnabled(), fall.brutto);
        EXPECT_EQ(f->TDBNumber1[3]->isEnabled(), fall.ust);
        EXPECT_EQ(f->TDBNumber1[4]->isEnabled(), fall.netto);
        EXPECT_EQ(betrag(f, 2), fall.b);
        EXPECT_EQ(betrag(f, 3), fall.u);
        EXPECT_EQ(betrag(f, 4), fall.n);
    }
    // Net mode computes gross from net.
    knoepfe[2]->click();
    tippen(f->TDBNumber1[4], vb::Variant(200.0));
    f->TDBNumber1_Change(4);
    EXPECT_EQ(betrag(f, 2), 238.0);
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Rechenart, Brutto FROM Buchungsvorlagen"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CStr(rs.Wert(0)), QStringLiteral("N"));
    EXPECT_EQ(vb::CDbl(rs.Wert(1)), 238.0);
    // A new edit opens the fields of the stored mode.
    klick(f, "Ändern");
    EXPECT_FALSE(f->TDBNumber1[2]->isEnabled());
    EXPECT_TRUE(f->TDBNumber1[4]->isEnabled());
    klick(f, "Schließen");
}

// "Freie Buchung" offers every account for outgoing and counter account,
// and the groups again when it is cleared; the lists open only on a change.
TEST_F(StammFeldereignisse, FreieBuchung) {
    vorlage();
    StammMaske* f = bearbeiten(3);
    auto abfrage = [f](int i) { return f->KontenAuswahllisten[size_t(i)]->letzteAbfrage(); };
    EXPECT_TRUE(abfrage(0).contains(QStringLiteral("Kontoart IN('B')")));
    EXPECT_TRUE(abfrage(1).contains(QStringLiteral("Kontoart IN('B', 'A', 'E', 'S')")));
    f->Mh3dCheck1[1]->click();
    ASSERT_EQ(f->Mh3dCheck1[1]->Value(), 1);
    EXPECT_TRUE(f->FreieKontenlisten);
    EXPECT_FALSE(abfrage(0).contains(QStringLiteral("Kontoart")));
    EXPECT_FALSE(abfrage(1).contains(QStringLiteral("Kontoart")));
    EXPECT_EQ(f->KontoAusgang->BoundText(), QStringLiteral("1001")) << "the chosen account stays";
    // Checked once more: the lists are not opened again.
    f->KontenAuswahllisten[0]->theComboNeuSelektion(QStringLiteral("KontoNr = '1001'"));
    f->FreieBuchungUmschalten();
    EXPECT_TRUE(abfrage(0).contains(QStringLiteral("KontoNr = '1001'")));
    f->Mh3dCheck1[1]->click();
    EXPECT_FALSE(f->FreieKontenlisten);
    EXPECT_TRUE(abfrage(0).contains(QStringLiteral("Kontoart IN('B')")));
    EXPECT_TRUE(abfrage(1).contains(QStringLiteral("Kontoart IN('B', 'A', 'E', 'S')")));
    // A stored free booking opens its edit with all accounts.
    f->Mh3dCheck1[1]->click();
    klick(f, "Neu");
    ASSERT_FALSE(f->Bearbeitung);
    f->Mh3dCheck1[1]->setValue(0);
    f->FreieBuchungUmschalten();
    f->DatensatzNeuAnzeigen();
    klick(f, "Ändern");
    EXPECT_TRUE(f->FreieKontenlisten);
    EXPECT_FALSE(abfrage(1).contains(QStringLiteral("Kontoart")));
    klick(f, "Schließen");
}

// A double click on the calculation mode of an article switches it, in
// both modes of the window, without storing it.
TEST_F(StammFeldereignisse, ArtikelRechenartPerDoppelklick) {
    sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname) VALUES (1, 'Schraube')"));
    StammMaske* f = oeffnen(2002);
    ASSERT_TRUE(f->Artikelrechenart);
    QTest::mouseDClick(f->Umsatzinfo[5], Qt::LeftButton);
    EXPECT_FALSE(f->Artikelrechenart);
    EXPECT_EQ(f->Umsatzinfo[5]->text(), QStringLiteral("Netto > Brutto"));
    klick(f, "Ändern");
    QTest::mouseDClick(f->Umsatzinfo[5], Qt::LeftButton);
    EXPECT_TRUE(f->Artikelrechenart);
    EXPECT_EQ(f->Umsatzinfo[5]->text(), QStringLiteral("Brutto > Netto"));
    QTest::mouseDClick(f->Umsatzinfo[4], Qt::LeftButton);
    EXPECT_TRUE(f->Artikelrechenart) << "the rate label does not switch";
    klick(f, "Schließen");
    EXPECT_TRUE(IniLesen(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("RgRechenartVorgabe"), QString()).isEmpty());
}

// Resizing: the list takes the frame's font and pages by its rows, the
// panels' check boxes scale their box, the divider sets the list's share.
TEST_F(StammFeldereignisse, Groessenregeln) {
    vorlage();
    StammMaske* f = oeffnen(3);
    QFont gross = f->C1Elastic1->font();
    gross.setPointSizeF(gross.pointSizeF() + 4);
    f->C1Elastic1->setFont(gross);
    f->resize(1200, 800);
    QApplication::processEvents();
    EXPECT_EQ(f->TDBGrid1->font(), gross);
    EXPECT_EQ(f->SSDBData1->PageValue(), std::max(1, f->TDBGrid1->VisibleRows()));
    EXPECT_EQ(f->ElasticOne1[8]->font(), gross);
    EXPECT_EQ(f->KontoGegen->font(), gross);
    const int hoehe = f->Mh3dCheck1[1]->height();
    EXPECT_TRUE(f->Mh3dCheck1[1]->styleSheet().contains(QStringLiteral("width: %1px").arg(std::max(6, hoehe / 2))))
        << f->Mh3dCheck1[1]->styleSheet().toStdString();
    // The divider at a quarter of the frame: 25 percent.
    f->C1Elastic1_ResizeGridCol(f->C1Elastic1->width() / 4);
    EXPECT_NEAR(f->SuchlisteBreite, 25.0, 0.2);
    f->SuchlisteAnzeige = 2;
    f->C1Elastic1_ResizeGridCol(10);
    EXPECT_NEAR(f->SuchlisteBreite, 25.0, 0.2) << "the hidden list keeps its share";
}

}  // namespace

namespace {

// A new article: the net price typed, then Tab: the gross price follows it
// by the VAT code's rate, as in change mode, and the rate shows at once.
TEST_F(StammFeldereignisse, NeuerArtikelRechnetDenBruttopreis) {
    sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStProzent) VALUES (0, 1, 19)"));
    UStKuerzelLaden();
    StammMaske* f = oeffnen(2002);
    klick(f, "Neu");
    ASSERT_TRUE(f->Bearbeitung);
    QLineEdit* kuerzel = f->TDBNumber1[15]->zeile();
    kuerzel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(kuerzel, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(kuerzel, QStringLiteral("1"));
    QTest::keyClick(kuerzel, Qt::Key_Tab);
    QLineEdit* netto = f->TDBNumber1[16]->zeile();
    netto->setFocus(Qt::TabFocusReason);
    QTest::keyClick(netto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(netto, QStringLiteral("25,00"));
    QTest::keyClick(netto, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(betrag(f, 17), 29.75);
    ASSERT_TRUE(f->Umsatzinfo[4]);
    EXPECT_TRUE(f->Umsatzinfo[4]->text().startsWith(QStringLiteral("19,00"))) << f->Umsatzinfo[4]->text().toStdString();
}

}  // namespace
