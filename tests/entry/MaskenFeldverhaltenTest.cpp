// The booking mask's fields as a user meets them: status texts and focus
// colours, Enter through the input order, counting voucher and ident
// numbers, the date's keypad keys and range, a foreign currency's rate by
// date, the booking kind, the rate decimals, the period, the list's keys and
// the navigator's tips.

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "MaskenUmgebung.h"
#include "core/Waehrung.h"
#include "framework/Fensterhilfen.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"
#include "platform/ui/GridQuelle.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "posting/Belegnummernkreise.h"

namespace {

class MaskenFeldTest : public MaskenTest {
protected:
    void SetUp() override {
        MaskenTest::SetUp();
        umsatzsteuerUndEuro();
    }
    void TearDown() override {
        int16_t form = 0;
        MaskenlayoutVorgeben(form);
        MaskenTest::TearDown();
    }
    void fokus(QWidget* w) {
        fenster->activateWindow();
        QApplication::setActiveWindow(fenster->window());
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Whether the focus is in the control (or its text portion).
    static bool hatFokus(QWidget* w) {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }
    static QWidget* zeileVon(QWidget* w) {
        if (auto* c = qobject_cast<ui::TDBCombo*>(w)) return c->zeile();
        if (auto* e = qobject_cast<ui::Eingabefeld*>(w)) return e->editor();
        return w;
    }
    void taste(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QTest::keyClick(zeileVon(w), k, mod);
        QApplication::processEvents();
    }
    // Puts a text into a field that has the focus, as typed ("+" and "-"
    // would count instead of going in).
    void setzen(QWidget* w, const QString& text) {
        fokus(w);
        if (auto* c = qobject_cast<ui::TDBCombo*>(w)) c->setText(text);
        else static_cast<ui::Eingabefeld*>(w)->setText(text);
        QApplication::processEvents();
    }
    void tippen(QWidget* w, const QString& text) {
        fokus(w);
        if (auto* l = qobject_cast<QLineEdit*>(zeileVon(w))) l->selectAll();
        QTest::keyClicks(zeileVon(w), text);
        QApplication::processEvents();
    }
    // Shows elements the standard layout hides.
    void einblenden(std::initializer_list<int> elemente) {
        for (int e : elemente) MaskenLayout[static_cast<size_t>(e)].Ausgeblendet = false;
        fenster->MaskenlayoutAnwenden(false, false);
    }
    QString letzteHilfe() const { return anzeige.hilfetexte.empty() ? QString() : anzeige.hilfetexte.back(); }
    const TestOberflaeche::Eintrag* letzteMeldung() const { return anzeige.meldungen.empty() ? nullptr : &anzeige.meldungen.back(); }
    void kurs(const char* waehrung, double von, double bis, double wert, int16_t stellen) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("Wechselkurse"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("Währung"), vb::Variant(U(waehrung)));
        rs.SetzeWert(QStringLiteral("Hauptwährung"), vb::Variant(QStringLiteral("EUR")));
        rs.SetzeWert(QStringLiteral("Kurs"), vb::Variant(wert));
        rs.SetzeWert(QStringLiteral("Einheit"), vb::Variant(1.0));
        rs.SetzeWert(QStringLiteral("Von"), vb::Variant::Datum(von));
        rs.SetzeWert(QStringLiteral("Bis"), vb::Variant::Datum(bis));
        rs.SetzeWert(QStringLiteral("Nachkommastellen"), vb::Variant(stellen));
        rs.Update();
        rs.Close();
    }
    vb::Currency betrag(int i) { return vb::CCur(fenster->TDBNumber1[static_cast<size_t>(i)]->Value()); }
};

}  // namespace

// Each input's status text with and without a help text of the layout, and
// its background while it has the focus and after.
TEST_F(MaskenFeldTest, StatustexteUndFokusfarben) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(oeffnen());
    const int32_t eingabe = 0x00FFFF, element = 0xFFFFFF;
    MaskenLayoutAllgemein.Eingabehintergrund = eingabe;
    for (int e : {1, 2, 3, 4, 11, 13, 16}) MaskenLayout[static_cast<size_t>(e)].Hintergrundfarbe = element;
    einblenden({3, 4, 16});
    befehl("Neu");
    ASSERT_TRUE(fenster->Bearbeitung);
    // "Br+USt": gross and VAT are typed.
    fenster->SSDBOptSet1[1]->setValue(1);
    fenster->WaehrungsfelderSetzen();
    const auto hintergrund = [](QWidget* w) {
        if (auto* c = qobject_cast<ui::TDBCombo*>(w)) return c->EditBackColor();
        return static_cast<ui::Eingabefeld*>(w)->BackColor();
    };
    struct Fall {
        QWidget* feld;
        int element;
        const char* ohneHilfe;
    };
    const Fall faelle[] = {
        {fenster->TDBDate1, 1, "Belegdatum eingeben"},
        {fenster->BelegNummer, 2, "Eingabefeld Beleg-&Nr"},
        {fenster->TDBText1, 3, "Eingabefeld &Ident-Nr"},
        {fenster->Kosten, 4, "Eingabefeld Kosten"},
        {fenster->TDBNumber1[0], 11, "Eingabefeld &Brutto"},
        {fenster->TDBNumber1[1], 13, "Eingabefeld USt"},
        {fenster->Währung, 16, "Eingabe/Auswahl Währungsbezeichnung"},
    };
    for (bool mitHilfe : {false, true}) {
        for (const Fall& f : faelle) {
            SCOPED_TRACE(testing::Message() << f.element << " " << mitHilfe);
            MaskenLayout[static_cast<size_t>(f.element)].Hilfstext = mitHilfe ? QStringLiteral("Hilfe zum Feld") : QString();
            fokus(f.feld);
            ASSERT_TRUE(hatFokus(f.feld));
            // Währung names its tooltip whatever the layout says.
            const QString erwartet = mitHilfe && f.element != 16 ? QStringLiteral("Hilfe zum Feld") : U(f.ohneHilfe);
            EXPECT_EQ(letzteHilfe(), erwartet);
            EXPECT_EQ(hintergrund(f.feld), ui::VbFarbe(eingabe));
            fokus(fenster->VorlageText);
            EXPECT_EQ(hintergrund(f.feld), ui::VbFarbe(element));
        }
    }
    // A caption of the layout is the field's name in the status line.
    MaskenLayout[2].Hilfstext.clear();
    MaskenLayout[2].Beschriftung = QStringLiteral("Beleg");
    fenster->MaskenlayoutAnwenden(false, false);
    fokus(fenster->BelegNummer);
    EXPECT_EQ(letzteHilfe(), QStringLiteral("Eingabefeld Beleg"));
    befehl("Schließen");
    ASSERT_FALSE(fenster->Bearbeitung);
    // Browsing: the period, the counting mode and the list.
    fokus(fenster->Zeitraum);
    EXPECT_EQ(letzteHilfe(), QStringLiteral("Anzeigezeitraum auswählen (Jahr/Monat/Quartal)"));
    fokus(fenster->Beleghoch);
    EXPECT_EQ(letzteHilfe(), QStringLiteral("Einstellung ob und aus welchem Kreislauf die Beleg-Nr hochgezählt werden soll"));
    fokus(fenster->TDBGrid1);
    EXPECT_EQ(letzteHilfe(), QStringLiteral("Blättern in den Buchungen, Ändern per<ENTER>/Doppelklick"));
}

// Enter moves on as Tab does, in the order the layout gives.
TEST_F(MaskenFeldTest, EnterFolgtDerEingabereihenfolge) {
    ASSERT_TRUE(oeffnen());
    befehl("Neu");
    ASSERT_TRUE(fenster->Bearbeitung);
    const auto weiter = [&](QWidget* von, QWidget* nach) {
        fokus(von);
        ASSERT_TRUE(hatFokus(von));
        taste(von, Qt::Key_Return);
        QWidget* f = QApplication::focusWidget();
        EXPECT_TRUE(hatFokus(nach)) << (f ? f->metaObject()->className() : "") << " "
                                    << (f && f->parentWidget() ? ui::DataField(f->parentWidget()).toStdString() : "") << " von "
                                    << ui::DataField(von).toStdString();
    };
    // Hidden elements are passed over.
    weiter(fenster->TDBDate1, fenster->BelegNummer);
    weiter(fenster->BelegNummer, fenster->SSDBOptSet1[0]);
    einblenden({3, 4});
    weiter(fenster->BelegNummer, fenster->TDBText1);
    weiter(fenster->TDBText1, fenster->Kosten);
    weiter(fenster->Kosten, fenster->SSDBOptSet1[0]);
    MaskenLayoutAllgemein.Eingabereihenfolge = QStringLiteral("3,1,2,4,5,6,7,8,9,10,11,12,13");
    fenster->MaskenlayoutAnwenden(false, false);
    weiter(fenster->TDBText1, fenster->TDBDate1);
    weiter(fenster->TDBDate1, fenster->BelegNummer);
    weiter(fenster->BelegNummer, fenster->Kosten);
    // The Enter itself never reaches the fields.
    EXPECT_FALSE(fenster->BelegNummer->Text().contains(QLatin1Char('\r')));
    befehl("Schließen");
}

// "+" and "-" in the voucher and ident numbers count, the characters
// themselves never go in; typing stops at the field's size.
TEST_F(MaskenFeldTest, BelegUndIdentNummerZaehlen) {
    // Voucher numbers of up to 20 characters, as a client may have them.
    db().SqliteAusfuehren("UPDATE MSysDaoFelder SET Groesse = 20 WHERE Tabelle = 'Journal' AND Feld IN ('Belegnummer', 'Identnummer')");
    ASSERT_TRUE(oeffnen());
    ASSERT_EQ(fenster->BelegNummer->MaxLength(), 20);
    befehl("Neu");
    ASSERT_TRUE(fenster->Bearbeitung);
    struct Fall {
        const char* vorher;
        Qt::Key taste;
        const char* nachher;
    };
    const Fall faelle[] = {
        {"R-0099", Qt::Key_Plus, "R-0100"},
        {"R-0100", Qt::Key_Minus, "R-0099"},
        {"0009", Qt::Key_Plus, "0010"},
        {"99", Qt::Key_Plus, "100"},
        {"10", Qt::Key_Minus, "09"},
        {"A-9", Qt::Key_Plus, "B-0"},
    };
    for (QWidget* feld : {static_cast<QWidget*>(fenster->BelegNummer), static_cast<QWidget*>(fenster->TDBText1)}) {
        for (const Fall& f : faelle) {
            SCOPED_TRACE(testing::Message() << f.vorher << " " << feld->metaObject()->className());
            setzen(feld, U(f.vorher));
            taste(feld, f.taste);
            const QString text = feld == fenster->BelegNummer ? fenster->BelegNummer->Text() : fenster->TDBText1->Text();
            EXPECT_EQ(text, U(f.nachher));
            EXPECT_TRUE(ui::GebundenGeaendert(feld));
        }
    }
    // Typing beyond the size stops; leaving keeps all that was typed.
    tippen(fenster->BelegNummer, QStringLiteral("1234567890123456789012345"));
    EXPECT_EQ(fenster->BelegNummer->Text(), QStringLiteral("12345678901234567890"));
    fokus(fenster->TDBText1);
    EXPECT_EQ(fenster->BelegNummer->Text(), QStringLiteral("12345678901234567890"));
    befehl("Schließen");
}

// The standard field of five characters: "+" that would no longer fit
// leaves the number as it is, nothing is cut on leaving.
TEST_F(MaskenFeldTest, ZaehlenBleibtImFeld) {
    ASSERT_TRUE(BelegkreislaufSetzen(3, QStringLiteral("99999")));
    ASSERT_TRUE(oeffnen());
    ASSERT_EQ(fenster->BelegNummer->MaxLength(), 5);
    befehl("Neu");
    // A cycle whose next number would not fit offers none and brings none.
    EXPECT_EQ(fenster->BelegnummernListe.Value(3, 0).textWert(), QString());
    EXPECT_EQ(fenster->BelegnummernListe.Value(0, 0).textWert(), QStringLiteral("00001"));
    fenster->BelegNummer->setText(QStringLiteral("7"));
    fenster->Beleghoch->setBookmark(ui::ArrayLesezeichen(4));
    EXPECT_EQ(m.AktuellerBelegkreislauf, 3);
    EXPECT_EQ(fenster->BelegNummer->Text(), QStringLiteral("7"));
    for (auto [vorher, nachher] : {std::pair{"R-099", "R-100"}, std::pair{"99999", "99999"}, std::pair{"R-999", "S-000"},
                                   std::pair{"00099", "00100"}}) {
        SCOPED_TRACE(vorher);
        setzen(fenster->BelegNummer, U(vorher));
        taste(fenster->BelegNummer, Qt::Key_Plus);
        EXPECT_EQ(fenster->BelegNummer->Text(), U(nachher));
        fokus(fenster->TDBText1);
        EXPECT_EQ(fenster->BelegNummer->Text(), U(nachher));
    }
    tippen(fenster->BelegNummer, QStringLiteral("1234567"));
    EXPECT_EQ(fenster->BelegNummer->Text(), QStringLiteral("12345"));
    befehl("Schließen");
}

// The keypad's + and - step the date by a day, within the fiscal year; an
// empty field stays empty; the main keyboard's "-" is typed.
TEST_F(MaskenFeldTest, ZiffernblockAmDatum) {
    ASSERT_TRUE(oeffnen());
    befehl("Neu");
    ui::Datumsfeld* d = fenster->TDBDate1;
    struct Fall {
        const char* vorher;
        Qt::Key taste;
        Qt::KeyboardModifiers mod;
        const char* nachher;
    };
    const Fall faelle[] = {
        {"10.03.2024", Qt::Key_Plus, Qt::KeypadModifier, "11.03.2024"},
        {"10.03.2024", Qt::Key_Minus, Qt::KeypadModifier, "09.03.2024"},
        {"29.02.2024", Qt::Key_Plus, Qt::KeypadModifier, "01.03.2024"},
        {"31.12.2024", Qt::Key_Plus, Qt::KeypadModifier, "31.12.2024"},
        {"01.01.2024", Qt::Key_Minus, Qt::KeypadModifier, "01.01.2024"},
        {"", Qt::Key_Plus, Qt::KeypadModifier, ""},
        {"", Qt::Key_Minus, Qt::KeypadModifier, ""},
        {"10.03", Qt::Key_Minus, Qt::NoModifier, "10.03-"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.vorher << " " << f.taste);
        fokus(d);
        d->zeile()->selectAll();
        if (*f.vorher) {
            QTest::keyClicks(d->zeile(), U(f.vorher));
        } else {
            QTest::keyClick(d->zeile(), Qt::Key_Delete);
        }
        taste(d, f.taste, f.mod);
        EXPECT_EQ(d->Text(), U(f.nachher));
        if (!*f.vorher) EXPECT_TRUE(d->Value().istNull());
    }
    d->zeile()->selectAll();
    QTest::keyClicks(d->zeile(), QStringLiteral("10.03.2024"));
    befehl("Schließen");
}

// A date outside the fiscal year: the message with its bounds, the focus
// back on the date; while browsing nothing is shown.
TEST_F(MaskenFeldTest, DatumAusserhalbDesBereichs) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(oeffnen());
    anzeige.meldungen.clear();
    fenster->TDBDate1->InvalidRange();
    EXPECT_TRUE(anzeige.meldungen.empty());
    befehl("Neu");
    tippen(fenster->TDBDate1, QStringLiteral("05.05.2023"));
    fokus(fenster->BelegNummer);
    QApplication::processEvents();
    const TestOberflaeche::Eintrag* e = letzteMeldung();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->text, U("Das Eingabedatum ist außerhalb des zugelassenen Bereichs!\r\rMinimalwert: 01.01.2024\r"
                         "Maximalwert: 31.12.2024\r\rBitte korrigieren Sie die Eingabe!"));
    EXPECT_EQ(e->knoepfe, knopf::vbOKOnly);
    EXPECT_TRUE(e->titel.isEmpty());
    EXPECT_TRUE(hatFokus(fenster->TDBDate1));
    befehl("Schließen");
}

// A booking in US dollars moved to another month takes that month's rate;
// a month without one brings the message and the main currency back.
TEST_F(MaskenFeldTest, FremdwaehrungNimmtDenKursDesNeuenDatums) {
    kurs("USD", D(2024, 1, 1), D(2024, 1, 31), 0.9, 2);
    kurs("USD", D(2024, 2, 1), D(2024, 2, 29), 0.95, 2);
    ASSERT_TRUE(buchen("1000", "4900", true, "90", D(2024, 1, 10)));
    db().SqliteAusfuehren("UPDATE Journal SET \"Währung\" = 'USD', \"Währungsbetrag\" = 1000000, \"Währungkurs\" = 0.9, "
                          "\"Währungseinheit\" = 1, \"Währungsstellen\" = 2 WHERE LfdNr = 1");
    ASSERT_TRUE(oeffnen());
    befehl("Ändern");
    ASSERT_TRUE(fenster->Bearbeitung);
    ASSERT_TRUE(fenster->Fremdwaehrung());
    EXPECT_EQ(betrag(0), C("90"));
    tippen(fenster->TDBDate1, QStringLiteral("10.02.2024"));
    fokus(fenster->TDBText1);
    EXPECT_EQ(fenster->Kurs->Text(), QStringLiteral("0,95"));
    EXPECT_EQ(fenster->KursEinheit->Text(), QStringLiteral("1"));
    EXPECT_EQ(betrag(3), C("100"));
    EXPECT_EQ(betrag(0), C("95"));
    EXPECT_TRUE(anzeige.meldungen.empty());
    // Leaving the field without a change looks nothing up.
    fokus(fenster->TDBDate1);
    fokus(fenster->TDBText1);
    EXPECT_TRUE(anzeige.meldungen.empty());
    tippen(fenster->TDBDate1, QStringLiteral("10.03.2024"));
    fokus(fenster->TDBText1);
    const TestOberflaeche::Eintrag* e = letzteMeldung();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->titel, QStringLiteral("Kein Wechselkurs vorhanden"));
    EXPECT_EQ(e->text, U("Achtung! Es konnte für das angegebene Buchungsdatum kein\rWechselkurs ermittelt werden!\r\r"
                         "Die Hauptwährung wird daher wieder eingesetzt!"));
    EXPECT_EQ(e->knoepfe, knopf::vbOKOnly | knopf::vbCritical);
    EXPECT_EQ(fenster->Währung->Text().trimmed(), QStringLiteral("EUR"));
    EXPECT_FALSE(fenster->Fremdwaehrung());
    EXPECT_EQ(fenster->Kurs->Text(), QStringLiteral("1"));
    EXPECT_EQ(fenster->KursEinheit->Text(), QStringLiteral("1"));
    EXPECT_EQ(fenster->KursStellen->Text(), QStringLiteral("2"));
    // In the main currency the gross amount is the currency amount.
    EXPECT_EQ(betrag(3), betrag(0));
    befehl("Schließen");
}

// Choosing a currency in entry takes its rate of the booking's date.
TEST_F(MaskenFeldTest, WaehrungGewaehltNimmtKurs) {
    kurs("USD", D(2024, 1, 1), D(2024, 12, 31), 0.9, 3);
    ASSERT_TRUE(oeffnen());
    einblenden({15, 16});
    befehl("Neu");
    fenster->TDBDate1->setValue(vb::Variant::Datum(D(2024, 6, 1)));
    fenster->Währung->setBoundText(QStringLiteral("USD"));
    fenster->Währung_ItemChange();
    EXPECT_EQ(fenster->Kurs->Text(), QStringLiteral("0,9"));
    EXPECT_EQ(fenster->KursStellen->Text(), QStringLiteral("3"));
    EXPECT_EQ(fenster->TDBNumber1[3]->Format(), QStringLiteral("###,###,##0.000"));
    EXPECT_TRUE(fenster->TDBNumber1[3]->isEnabled());
    fenster->Währung->setBoundText(QStringLiteral("EUR"));
    fenster->Währung_ItemChange();
    EXPECT_EQ(fenster->Kurs->Text(), QStringLiteral("1"));
    EXPECT_EQ(fenster->KursStellen->Text(), QStringLiteral("2"));
    EXPECT_FALSE(fenster->TDBNumber1[3]->isEnabled());
    befehl("Schließen");
}

// The currency amount's format from the rate decimals.
TEST_F(MaskenFeldTest, KursStellenGebenDasFormat) {
    ASSERT_TRUE(oeffnen());
    einblenden({15});
    ASSERT_FALSE(fenster->TDBNumber1[3]->isHidden());
    for (auto [stellen, format] : {std::pair{"2", "###,###,##0.00"}, std::pair{"0", "###,###,##0"}, std::pair{"4", "###,###,##0.0000"},
                                   std::pair{"", "###,###,##0.00"}, std::pair{"-1", "###,###,##0.00"}}) {
        SCOPED_TRACE(stellen);
        fenster->KursStellen->setText(QStringLiteral("9"));
        fenster->KursStellen->setText(U(stellen));
        EXPECT_EQ(fenster->TDBNumber1[3]->Format(), U(format));
        EXPECT_EQ(fenster->TDBNumber1[3]->DisplayFormat(), U(format));
    }
    // A hidden currency amount keeps its format.
    fenster->TDBNumber1[3]->hide();
    fenster->KursStellen->setText(QStringLiteral("1"));
    EXPECT_EQ(fenster->TDBNumber1[3]->Format(), QStringLiteral("###,###,##0.00"));
}

// The booking kind ticks the free-booking box without regard to case.
TEST_F(MaskenFeldTest, BuchungsartSetztFreieBuchung) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(oeffnen());
    for (auto [art, frei] : {std::pair{"fr", true}, std::pair{"", false}, std::pair{"FR", true}, std::pair{"F", false},
                             std::pair{" Fr ", true}}) {
        SCOPED_TRACE(art);
        fenster->Buchungsart->setText(U(art));
        EXPECT_EQ(fenster->FreieBuchung->isChecked(), frei);
    }
    // While the mask moves records the field does not react.
    fenster->Buchungsart->setText(QString());
    fenster->EreignisseAktiv = false;
    fenster->Buchungsart->setText(QStringLiteral("FR"));
    EXPECT_FALSE(fenster->FreieBuchung->isChecked());
    fenster->EreignisseAktiv = true;
}

// Choosing the shown period again does not reload the list; another one does.
TEST_F(MaskenFeldTest, ZeitraumNeuGewaehlt) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(oeffnen());
    ASSERT_EQ(zeilen(), 1);
    ASSERT_TRUE(buchen("1000", "4400", false, "20", D(2024, 1, 6)));
    fenster->Zeitraum_ItemChange();
    EXPECT_EQ(zeilen(), 1);
    fenster->Zeitraum->setBookmark(ui::ArrayLesezeichen(1));
    QApplication::processEvents();
    EXPECT_EQ(fenster->MaskenZeitraum, 1);
    EXPECT_EQ(m.AktuellerZeitraum, 1);
    EXPECT_EQ(zeilen(), 2);
    ASSERT_TRUE(buchen("1000", "4400", false, "30", D(2024, 1, 7)));
    fenster->Zeitraum_ItemChange();
    EXPECT_EQ(zeilen(), 2);
}

// Enter, Delete and Escape in the booking list run the change, correction
// and close commands; a double click the change.
TEST_F(MaskenFeldTest, TastenDerBuchungsliste) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(oeffnen());
    QWidget* liste = fenster->TDBGrid1->ansicht();
    fokus(liste);
    taste(liste, Qt::Key_Return);
    EXPECT_TRUE(fenster->Bearbeitung);
    EXPECT_FALSE(fenster->NeueBuchung);
    befehl("Schließen");
    ASSERT_FALSE(fenster->Bearbeitung);
    anzeige.antworte(knopf::vbNo);
    fokus(liste);
    taste(liste, Qt::Key_Delete);
    ASSERT_FALSE(anzeige.meldungen.empty());
    EXPECT_EQ(anzeige.meldungen.back().text, QStringLiteral("Möchten Sie die aktuelle Buchung löschen?"));
    EXPECT_EQ(zeilen(), 1);
    fenster->TDBGrid1_DblClick();
    EXPECT_TRUE(fenster->Bearbeitung);
    befehl("Schließen");
    // Other keys go on (the window's own took theirs when they went down).
    int weitergereicht = 0;
    fenster->TastenWeiterleitung = [&](int& k, int) { weitergereicht = k; };
    fokus(liste);
    taste(liste, Qt::Key_F12);
    EXPECT_EQ(weitergereicht, 123);
    QPointer<Buchungsmaske> f = fenster;
    taste(liste, Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    if (!f) fenster = nullptr;
}

// The navigator's tip names the button under the mouse.
TEST_F(MaskenFeldTest, NavigatorTipps) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(oeffnen());
    int geprueft = 0;
    for (QToolButton* k : fenster->SSDBData1->findChildren<QToolButton*>()) {
        if (!k->isVisible()) continue;
        const QPoint mitte = k->rect().center();
        QMouseEvent e(QEvent::MouseMove, mitte, k->mapToGlobal(mitte), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(k, &e);
        const QPoint p = k->mapTo(fenster->SSDBData1, mitte);
        QString erwartet;
        ASSERT_TRUE(NavigationstastenText(fenster->SSDBData1->TeilBei(ui::PixelZuTwipsX(p.x()), ui::PixelZuTwipsY(p.y())), erwartet));
        EXPECT_FALSE(erwartet.isEmpty());
        EXPECT_EQ(fenster->SSDBData1->ToolTipText(), erwartet);
        ++geprueft;
    }
    EXPECT_GE(geprueft, 6);
}

// The counting list: off leaves the number, a cycle in entry brings its next number.
TEST_F(MaskenFeldTest, BeleghochWaehltKreislauf) {
    ASSERT_TRUE(BelegkreislaufSetzen(3, QStringLiteral("00041")));
    m.Beleghoch = false;
    ASSERT_TRUE(oeffnen());
    fenster->Beleghoch->setBookmark(ui::ArrayLesezeichen(4));
    EXPECT_TRUE(m.Beleghoch);
    EXPECT_EQ(m.AktuellerBelegkreislauf, 3);
    befehl("Neu");
    ASSERT_TRUE(fenster->Bearbeitung);
    EXPECT_EQ(fenster->BelegNummer->Text(), QStringLiteral("00042"));
    fenster->Beleghoch->setBookmark(ui::ArrayLesezeichen(0));
    EXPECT_FALSE(m.Beleghoch);
    EXPECT_EQ(fenster->BelegNummer->Text(), QStringLiteral("00042"));
    fenster->BelegNummer->setText(QStringLiteral("7"));
    fenster->Beleghoch->setBookmark(ui::ArrayLesezeichen(4));
    EXPECT_EQ(fenster->BelegNummer->Text(), QStringLiteral("00042"));
    // A double click puts the cycle's next number in once more.
    fenster->BelegNummer->setText(QStringLiteral("7"));
    fenster->Beleghoch_DblClick();
    EXPECT_EQ(fenster->BelegNummer->Text(), QStringLiteral("00042"));
    befehl("Schließen");
}

// Emptying the VAT account by keys takes the VAT away at once, also when the
// stored account is no entry of the list.
TEST_F(MaskenFeldTest, UStKontoGeleertNimmtDieSteuer) {
    ASSERT_TRUE(buchen("1000", "4400", false, "119", D(2024, 1, 5)));
    db().SqliteAusfuehren("UPDATE Journal SET UStKonto = '1799', UStProzent = 190000, UStBetrag = 190000, Netto = 1000000 WHERE LfdNr = 1");
    ASSERT_TRUE(oeffnen());
    befehl("Ändern");
    ASSERT_TRUE(fenster->Bearbeitung);
    ASSERT_FALSE(fenster->UStProzentsatz->text().trimmed().isEmpty());
    fokus(fenster->KontoUSt);
    fenster->KontoUSt->zeile()->selectAll();
    taste(fenster->KontoUSt, Qt::Key_Backspace);
    EXPECT_TRUE(fenster->KontoUSt->Text().trimmed().isEmpty());
    EXPECT_TRUE(fenster->UStProzentsatz->text().trimmed().isEmpty());
    EXPECT_EQ(betrag(1), C("0"));
    EXPECT_EQ(betrag(2), C("119"));
    befehl("Schließen");
}
