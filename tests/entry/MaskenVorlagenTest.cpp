// The booking mask's templates (what goes in, when, under which option, the
// account locks) and its direction set (captions, codes, keys, and the
// direction kept when the options swap the buttons).

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "MaskenUmgebung.h"
#include "framework/Maskenlayout.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// Counts the insertions by their processing of pending events.
struct Ereigniszaehler : TestOberflaeche {
    // Goes up for template insertions and also for the text field's own round, so a test has to
    // compare against a known count and create the counter after the mask is set up.
    int n = 0;
    void Ereignisse() override {
        ++n;
        QApplication::processEvents();
    }
};

// One row of the template table. A null pointer stands for a field the template does not fill, and
// the amounts add up: 100 net and 7 VAT make 107 gross for template 1.
struct Vorlage {
    int nr;
    const char* text;
    const char *ausgang, *gegen, *ust;
    const char *brutto, *netto, *ustBetrag;
    int kosten;
    const char* rechenart;
    bool ea, frei;
};

// 1 a full one, 2 a text only, 3 a free booking with VAT, 4 to 5 for the list.
const Vorlage Vorlagen[] = {
    {1, "Miete", "1000", "4900", "1571", "107", "100", "7", 12, "B", true, false},
    {2, "Leerzeile", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, false, false},
    {3, "Frei gebucht", "4400", "4900", "1776", "119", "100", "19", 0, "N", false, true},
    {4, "Porto", nullptr, "4900", nullptr, "5", nullptr, nullptr, 0, "B", true, false},
    {5, "Zinsen", nullptr, "4400", nullptr, "3", nullptr, nullptr, 0, "B", false, false},
};

// Adds a second cash account, the two VAT accounts and five templates to the base books. Its
// helpers move the focus as well as setting values, since part of the template logic runs when a
// field is left.
class MaskenVorlagenTest : public MaskenTest {
protected:
    void SetUp() override {
        MaskenTest::SetUp();
        konto(QStringLiteral("1001"), "B", "Barkasse");
        konto(QStringLiteral("1571"), "V", "Vorsteuer 7 %");
        konto(QStringLiteral("1776"), "M", "Umsatzsteuer 19 %");
        db().SqliteAusfuehren("UPDATE Konten SET USTProzent = 7 WHERE KontoNr = '1571'");
        db().SqliteAusfuehren("UPDATE Konten SET USTProzent = 19 WHERE KontoNr = '1776'");
        // The base SetUp ran this before the three accounts above existed, so it runs again with
        // them in place.
        KontenwerteErgaenzen(2024);
        dao::Recordset t = db().OpenRecordset(QStringLiteral("Buchungsvorlagen"), dao::dbOpenTable);
        for (const Vorlage& v : Vorlagen) {
            t.AddNew();
            t.SetzeWert(QStringLiteral("Nr"), vb::Variant(int16_t(v.nr)));
            t.SetzeWert(QStringLiteral("Buchungstext"), K(v.text));
            t.SetzeWert(QStringLiteral("Ausgangskonto"), K(v.ausgang));
            t.SetzeWert(QStringLiteral("Gegenkonto"), K(v.gegen));
            t.SetzeWert(QStringLiteral("UStKonto"), K(v.ust));
            t.SetzeWert(QStringLiteral("Brutto"), V(v.brutto));
            t.SetzeWert(QStringLiteral("Netto"), V(v.netto));
            t.SetzeWert(QStringLiteral("UStBetrag"), V(v.ustBetrag));
            // Template 1 has a cost centre; the others leave the field unwritten, which is how a
            // typed cost centre 7 can survive their insertion.
            if (v.kosten) t.SetzeWert(QStringLiteral("Kostenstelle"), vb::Variant(int32_t(v.kosten)));
            t.SetzeWert(QStringLiteral("Rechenart"), K(v.rechenart));
            t.SetzeWert(QStringLiteral("EA"), vb::Variant(v.ea));
            t.SetzeWert(QStringLiteral("FreieBuchung"), vb::Variant(v.frei));
            t.Update();
        }
        t.Close();
    }
    void TearDown() override {
        // The F5 way stores a lambda here that refers to the test's own locals, so the global hook
        // must be empty before the next test.
        SuchlisteF5Zeigen = nullptr;
        MaskenTest::TearDown();
    }
    void fokus(QWidget* w) {
        // Handlers for entering and leaving a field run on real focus events, which need an active
        // window; processing events lets them finish before the test looks at the fields.
        bereich->activateWindow();
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // A new booking with what was typed before a template is chosen: the
    // accounts 1001 and 4400, gross 50 without VAT, cost centre 7, receipt.
    void neueBuchungMitEingabe() {
        ASSERT_TRUE(oeffnen());
        befehl("Neu");
        ASSERT_TRUE(fenster->Bearbeitung);
        fenster->KontoAusgang->setBoundText(U("1001"));
        fenster->KontoGegen->setBoundText(U("4400"));
        fenster->TDBNumber1[0]->setValue(vb::Variant(C("50")));
        // Works out VAT and net from the gross just set, giving 50, 0 and 50, which the cases
        // without an inserted amount expect to find again.
        fenster->BetraegeBerechnen(0);
        fenster->Kosten->setText(U("7"));
        ASSERT_EQ(fenster->KontoAusgang->BoundText(), U("1001"));
    }
    // The row of template nr in a combo's list.
    long listenzeile(ui::TDBCombo* c, const QString& wert) {
        return ui::ZeileSuchen(*c->liste(), c->liste()->boundSpalte(), wert, false, true);
    }
    // Index 0 is gross, 1 VAT and 2 net. Going through currency to text drops the display format,
    // so 107 reads "107" whatever decimals the field shows.
    QString betrag(int i) { return vb::CStr(vb::CCur(fenster->TDBNumber1[static_cast<size_t>(i)]->Value())); }
    // Translates the chosen button into its stored code, so true means a payment even when the
    // buttons are swapped; no usable code counts as a receipt.
    bool ausgabe() { return vb::alsBool(fenster->SSDBOptSet1[0]->codeVon(fenster->SSDBOptSet1[0]->Value())).value_or(false); }
};

}  // namespace

// The four template options against what a template holds, by every way
// of choosing one; each way ends by leaving the field.
TEST_F(MaskenVorlagenTest, EinsetzenNachOptionenUndInhalt) {
    enum Weg { Liste, Text, F5, Nummer };
    // The cases start from the entry made by neueBuchungMitEingabe, so the expected values mix
    // what the template brings with what was typed. Template 5 brings 4400 and gross 3:
    // KontoAusgang stays 1001, gross becomes 3, VAT 0, net 3, and the cost centre stays 7.
    struct Fall {
        const char* name;
        bool feldwechsel, mitLoeschung, autoFuellOhne, ohneAutoFuell;
        Weg weg;
        const char* eingabe;  // the number or the text chosen or typed
        // Expected afterwards ("" for an empty field).
        const char *text, *ausgang, *gegen, *ust;
        // VAT stands before net here, the reverse of the order in Vorlage: template 1 reads 107,
        // 7, 100.
        const char *brutto, *ustBetrag, *netto, *kosten;
        // The button index in the calculation-mode set: the template with Rechenart "N" leads to
        // 2, the ones with "B" to 0.
        int modus;
        bool ausgabe, frei;
        // An account field is expected to be locked exactly where the inserted template brings
        // that account. Template 4 brings KontoGegen alone, so that one is locked while
        // KontoAusgang and KontoUSt stay open.
        bool ausgangFrei, gegenFrei, ustFrei;
    };
    // With mitLoeschung, fields the template leaves blank are emptied: template 4 then gives an
    // empty KontoAusgang and cost centre instead of 1001 and 7. autoFuellOhne completes "Mie" to
    // "Miete" without touching the accounts, and ohneAutoFuell inserts nothing even though the
    // full text was typed.
    const Fall faelle[] = {
        {"voll aus der Liste", false, false, false, false, Liste, "1", "Miete", "1000", "4900", "1571", "107", "7", "100", "12", 0,
         true, false, false, false, false},
        {"nur Text behält die Eingabe", false, false, false, false, Liste, "2", "Leerzeile", "1001", "4400", "", "50", "0", "50", "7",
         0, false, false, true, true, true},
        {"nur Text mit Löschung", false, true, false, false, Liste, "2", "Leerzeile", "", "", "", "0", "0", "0", "", 0, false, false,
         true, true, true},
        {"freie Buchung mit USt-Konto", false, false, false, false, Liste, "3", "Frei gebucht", "4400", "4900", "1776", "119", "19",
         "100", "7", 2, false, true, false, false, false},
        {"Text ergänzt", false, false, false, false, Text, "Mie", "Miete", "1000", "4900", "1571", "107", "7", "100", "12", 0, true,
         false, false, false, false},
        {"Text ergänzt ohne Einsetzen", false, false, true, false, Text, "Mie", "Miete", "1001", "4400", "", "50", "0", "50", "7", 0,
         false, false, true, true, true},
        {"Text ohne Ergänzung", false, false, false, true, Text, "Miete", "Miete", "1001", "4400", "", "50", "0", "50", "7", 0, false,
         false, true, true, true},
        {"F5 auch bei Feldwechsel", true, false, false, false, F5, "1", "Miete", "1000", "4900", "1571", "107", "7", "100", "12", 0,
         true, false, false, false, false},
        {"Nummer getippt", false, false, false, false, Nummer, "5", "Zinsen", "1001", "4400", "", "3", "0", "3", "7", 0, false,
         false, true, false, true},
        {"Nummer bei Feldwechsel", true, false, false, false, Nummer, "4", "Porto", "1001", "4900", "", "5", "0", "5", "7", 0, true,
         false, true, false, true},
        {"Liste bei Feldwechsel mit Löschung", true, true, false, false, Liste, "4", "Porto", "", "4900", "", "5", "0", "5", "", 0,
         true, false, true, false, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ProgrammOptionen& o = Optionen();
        o.VorlagenEinsetzungbeiFeldwechsel = f.feldwechsel;
        o.VorlagenEinsetzungMitLöschung = f.mitLoeschung;
        o.BuchungstextAutoFüllohneVorlageneinsetzung = f.autoFuellOhne;
        o.BuchungstextohneAutoFüll = f.ohneAutoFuell;
        neueBuchungMitEingabe();
        // An assertion in the helper ends the helper, not this loop, and fenster may be null after
        // a failed opening.
        if (HasFatalFailure()) return;
        // As the options command leaves it.
        fenster->VorlageText->setMatchEntry(!o.BuchungstextohneAutoFüll);
        const QString eingabe = U(f.eingabe);
        switch (f.weg) {
        case Liste:
            fokus(fenster->VorlageNr);
            fenster->VorlageNr->OpenCombo();
            fenster->VorlageNr->zeileGewaehlt(listenzeile(fenster->VorlageNr, eingabe), true);
            break;
        case Nummer:
            fokus(fenster->VorlageNr);
            QTest::keyClicks(fenster->VorlageNr->zeile(), eingabe);
            // Under the option nothing yet.
            if (f.feldwechsel) EXPECT_EQ(fenster->KontoGegen->BoundText(), U("4400"));
            break;
        case Text:
            fokus(fenster->VorlageText);
            QTest::keyClicks(fenster->VorlageText->zeile(), eingabe);
            break;
        case F5: {
            fokus(fenster->TDBDate1);
            // Stands in for the search dialog: it checks what the mask asks for and answers with
            // the bookmark of the wanted template. The search runs on a clone, so the recordset
            // handed in keeps its position while the bookmark is valid for both.
            SuchlisteF5Zeigen = [&](const SuchlisteF5Angaben& a) {
                EXPECT_EQ(a.StammArt, 3);
                EXPECT_EQ(a.SuchFeld, U("Nr"));
                dao::Recordset rs = a.RecSet.Clone();
                rs.FindFirst(QStringLiteral("Nr = ") + eingabe);
                return rs.Bookmark();
            };
            int taste = 116;
            fenster->VorlagenSuchlisteLaden(taste);
            // The code is passed by reference and comes back as 0, the VB sign that the key has
            // been dealt with and must not act again.
            EXPECT_EQ(taste, 0);
            SuchlisteF5Zeigen = nullptr;
            break;
        }
        }
        // For a number typed under feldwechsel this is the step that inserts; where the template
        // is already in, leaving the field must not change the result.
        fokus(fenster->TDBDate1);
        EXPECT_EQ(fenster->VorlageText->Text(), U(f.text));
        EXPECT_EQ(fenster->KontoAusgang->BoundText(), U(f.ausgang));
        EXPECT_EQ(fenster->KontoGegen->BoundText(), U(f.gegen));
        EXPECT_EQ(fenster->KontoUSt->BoundText(), U(f.ust));
        EXPECT_EQ(betrag(0), U(f.brutto));
        EXPECT_EQ(betrag(1), U(f.ustBetrag));
        EXPECT_EQ(betrag(2), U(f.netto));
        EXPECT_EQ(fenster->Kosten->Text(), U(f.kosten));
        EXPECT_EQ(fenster->SSDBOptSet1[1]->Value(), f.modus);
        EXPECT_EQ(ausgabe(), f.ausgabe);
        EXPECT_EQ(fenster->FreieBuchung->isChecked(), f.frei);
        EXPECT_EQ(fenster->KontoAusgang->isEnabled(), f.ausgangFrei);
        EXPECT_EQ(fenster->KontoGegen->isEnabled(), f.gegenFrei);
        EXPECT_EQ(fenster->KontoUSt->isEnabled(), f.ustFrei);
        EXPECT_TRUE(fenster->Bearbeitung);
        EXPECT_FALSE(fenster->VorlageEinsetzen);
        // oeffnen overwrites fenster, so the mask is closed before the next case opens one under
        // its own options.
        schliessen();
    }
}

// A choice in the open list goes in once, when the list has closed.
TEST_F(MaskenVorlagenTest, EinsetzenNachDemSchliessenDerListe) {
    neueBuchungMitEingabe();
    Ereigniszaehler zaehler;
    fokus(fenster->VorlageNr);
    fenster->VorlageNr->OpenCombo();
    ASSERT_TRUE(fenster->VorlageNr->IsOpen());
    QTest::keyClicks(fenster->VorlageNr->zeile(), QStringLiteral("4"));
    EXPECT_EQ(fenster->VorlageNr->BoundText(), U("4"));
    EXPECT_EQ(fenster->KontoGegen->BoundText(), U("4400"));
    EXPECT_EQ(zaehler.n, 0);
    fenster->VorlageNr->CloseCombo();
    EXPECT_EQ(fenster->KontoGegen->BoundText(), U("4900"));
    EXPECT_EQ(zaehler.n, 1);
    // Opening and closing again, and leaving the field, insert nothing more.
    fenster->VorlageNr->OpenCombo();
    fenster->VorlageNr->CloseCombo();
    fokus(fenster->TDBDate1);
    EXPECT_EQ(zaehler.n, 1);
    // Completed in the text field: one insertion, and the text's own round.
    fokus(fenster->VorlageText);
    // Typing must replace "Porto", the text template 4 brought; otherwise the field would not
    // begin like "Zinsen" and could not be completed to it.
    fenster->VorlageText->zeile()->selectAll();
    QTest::keyClicks(fenster->VorlageText->zeile(), QStringLiteral("Zin"));
    EXPECT_EQ(fenster->VorlageText->Text(), U("Zinsen"));
    EXPECT_EQ(fenster->VorlageNr->BoundText(), U("5"));
    EXPECT_EQ(fenster->KontoGegen->BoundText(), U("4400"));
    EXPECT_EQ(zaehler.n, 3);
}

// "0" stays (the booking becomes a template), a number no template has is
// emptied and lifts the locks; deleting the number and typing away from the
// template's text lift them too.
TEST_F(MaskenVorlagenTest, NummernUndFreigabeDerKonten) {
    neueBuchungMitEingabe();
    // gesperrt leaves out KontoUSt while frei asks for it too, so a release must also open the VAT
    // account that template 1 locks.
    const auto gesperrt = [&] { return !fenster->KontoAusgang->isEnabled() && !fenster->KontoGegen->isEnabled(); };
    const auto frei = [&] { return fenster->KontoAusgang->isEnabled() && fenster->KontoGegen->isEnabled() && fenster->KontoUSt->isEnabled(); };
    fokus(fenster->VorlageNr);
    QTest::keyClicks(fenster->VorlageNr->zeile(), QStringLiteral("0"));
    fokus(fenster->TDBDate1);
    EXPECT_EQ(fenster->VorlageNr->Text(), U("0"));
    EXPECT_EQ(fenster->VorlageNrWert(), U("0"));
    EXPECT_EQ(fenster->KontoGegen->BoundText(), U("4400"));
    // Template 1, then a number none has.
    fokus(fenster->VorlageNr);
    fenster->VorlageNr->zeile()->selectAll();
    QTest::keyClicks(fenster->VorlageNr->zeile(), QStringLiteral("1"));
    EXPECT_TRUE(gesperrt());
    // The field now reads 19. The 1 alone had inserted template 1 and locked the accounts, so the
    // release checked below comes from the unknown number.
    QTest::keyClicks(fenster->VorlageNr->zeile(), QStringLiteral("9"));
    fokus(fenster->TDBDate1);
    EXPECT_EQ(fenster->VorlageNr->Text(), QString());
    EXPECT_EQ(fenster->VorlageNrWert(), QString());
    EXPECT_TRUE(frei());
    // Deleting the number.
    fokus(fenster->VorlageNr);
    QTest::keyClicks(fenster->VorlageNr->zeile(), QStringLiteral("1"));
    ASSERT_TRUE(gesperrt());
    fenster->VorlageNr->zeile()->selectAll();
    QTest::keyClick(fenster->VorlageNr->zeile(), Qt::Key_Backspace);
    EXPECT_TRUE(frei());
    // Typing on after the template's text.
    QTest::keyClicks(fenster->VorlageNr->zeile(), QStringLiteral("1"));
    ASSERT_TRUE(gesperrt());
    fokus(fenster->VorlageText);
    // Focus taken by Tab selects the whole text in a line edit; moving to the end without
    // selecting lets " Mai" extend "Miete" instead of replacing it.
    fenster->VorlageText->zeile()->end(false);
    QTest::keyClicks(fenster->VorlageText->zeile(), QStringLiteral(" Mai"));
    EXPECT_EQ(fenster->VorlageText->Text(), U("Miete Mai"));
    EXPECT_TRUE(frei());
    // The template's values stay as inserted.
    EXPECT_EQ(fenster->KontoGegen->BoundText(), U("4900"));
}

// A free text longer than the journal field is cut when the field is left.
TEST_F(MaskenVorlagenTest, FreierTextAufFeldlaengeGekuerzt) {
    neueBuchungMitEingabe();
    const long groesse = fenster->Data1->Recordset().Fields(QStringLiteral("Buchungstext")).Size();
    ASSERT_GT(groesse, 0);
    fokus(fenster->VorlageText);
    fenster->VorlageText->setText(QString(static_cast<int>(groesse) + 7, u'x'));
    fokus(fenster->TDBDate1);
    EXPECT_EQ(fenster->VorlageText->Text(), QString(static_cast<int>(groesse), u'x'));
}

// A template number carried into a new booking goes in at once, also under
// insertion on leaving the field.
TEST_F(MaskenVorlagenTest, UebernommeneVorlageBeiNeu) {
    // The booking differs from template 4 in what is checked below: it has 4400, gross 10 and is a
    // receipt, while the template brings 4900, gross 5 and a payment. Values copied from the old
    // booking thus cannot pass for inserted ones.
    ASSERT_TRUE(buchen("1001", "4400", false, "10", D(2024, 1, 5)));
    db().SqliteAusfuehren("UPDATE Journal SET Vorlagennummer = 4");
    Optionen().BuchungsMaskeKopierfeld[9] = true;
    Optionen().VorlagenEinsetzungbeiFeldwechsel = true;
    ASSERT_TRUE(oeffnen());
    befehl("Neu");
    ASSERT_TRUE(fenster->Bearbeitung);
    EXPECT_EQ(fenster->VorlageNr->BoundText(), U("4"));
    EXPECT_EQ(fenster->KontoGegen->BoundText(), U("4900"));
    EXPECT_FALSE(fenster->KontoGegen->isEnabled());
    EXPECT_EQ(betrag(0), U("5"));
    EXPECT_TRUE(ausgabe());
}

// --- the direction set ---------------------------------------------------------------------

TEST_F(MaskenVorlagenTest, RichtungBeschriftungUndCodes) {
    ASSERT_TRUE(oeffnen());
    struct Fall {
        int format;
        bool tausch;
        const char *erster, *zweiter;
        int codeErster;
    };
    // Codes are VB truth values, 0 for a receipt and -1 for a payment. Swapping exchanges captions
    // and codes together, so a caption keeps its meaning on either button; format 7 expects the
    // same captions as format 0.
    const Fall faelle[] = {
        {0, false, "&Einnahme", "&Ausgabe", 0},   {0, true, "&Ausgabe", "&Einnahme", -1},
        {1, false, "&Soll", "&Haben", 0},         {1, true, "&Haben", "&Soll", -1},
        {2, false, "+ &Zugang", "- &Abgang", 0},  {2, true, "- &Abgang", "+ &Zugang", -1},
        {7, false, "&Einnahme", "&Ausgabe", 0},   {7, true, "&Ausgabe", "&Einnahme", -1},
    };
    ui::Optionsgruppe* g = fenster->SSDBOptSet1[0];
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.format << " " << f.tausch);
        Optionen().EAFormat = static_cast<int16_t>(f.format);
        Optionen().EASeitentausch = f.tausch;
        fenster->EABeschriftungSetzen(false);
        ASSERT_EQ(g->Anzahl(), 2);
        EXPECT_EQ(g->Option(0)->text(), U(f.erster));
        EXPECT_EQ(g->Option(1)->text(), U(f.zweiter));
        EXPECT_EQ(vb::CLng(g->codeVon(0)), f.codeErster);
        EXPECT_EQ(vb::CLng(g->codeVon(1)), -1 - f.codeErster);
        // A stored receipt shows on the button that stores it.
        EXPECT_EQ(g->indexVon(vb::Variant(false)), f.codeErster == 0 ? 0 : 1);
    }
}

// The letter and sign keys choose the stored direction whatever the
// buttons show; in the calculation-mode set and outside entry they do nothing.
TEST_F(MaskenVorlagenTest, RichtungstastenNachCode) {
    ASSERT_TRUE(oeffnen());
    befehl("Neu");
    ASSERT_TRUE(fenster->Bearbeitung);
    const std::pair<Qt::Key, bool> tasten[] = {{Qt::Key_E, false}, {Qt::Key_A, true},    {Qt::Key_S, false},
                                               {Qt::Key_H, true},  {Qt::Key_Plus, false}, {Qt::Key_Minus, true}};
    for (bool tausch : {false, true}) {
        Optionen().EASeitentausch = tausch;
        fenster->EABeschriftungSetzen(false);
        for (auto [taste, ea] : tasten) {
            SCOPED_TRACE(testing::Message() << tausch << " " << taste);
            // Starts from the button of the opposite direction, so the key has to change something
            // for the checks to pass.
            fenster->SSDBOptSet1[0]->setValue(ea ? fenster->EARichtungsknopf(false) : fenster->EARichtungsknopf(true));
            // + and - of the numeric keypad.
            const bool block = taste == Qt::Key_Plus || taste == Qt::Key_Minus;
            // The key goes to the first button whichever one is chosen, so the direction has to
            // come from the key and not from the button that receives it.
            QTest::keyClick(fenster->SSDBOptSet1[0]->Option(0), taste, block ? Qt::KeypadModifier : Qt::NoModifier);
            vb::Variant wert;
            ASSERT_TRUE(fenster->Maskenwert(Maskenfeld::EA, wert));
            EXPECT_EQ(vb::alsBool(wert).value_or(!ea), ea);
            // The payment sits on button 1 unswapped and on button 0 swapped: ea true with tausch
            // true gives 0, ea false with tausch true gives 1.
            EXPECT_EQ(fenster->SSDBOptSet1[0]->Value(), ea != tausch ? 1 : 0);
        }
    }
    const int modus = fenster->SSDBOptSet1[1]->Value();
    QTest::keyClick(fenster->SSDBOptSet1[1]->Option(0), Qt::Key_A);
    EXPECT_EQ(fenster->SSDBOptSet1[1]->Value(), modus);
    befehl("Schließen");
    ASSERT_FALSE(fenster->Bearbeitung);
    const int vorher = fenster->SSDBOptSet1[0]->Value();
    QTest::keyClick(fenster->SSDBOptSet1[0]->Option(0), vorher == 0 ? Qt::Key_A : Qt::Key_E);
    EXPECT_EQ(fenster->SSDBOptSet1[0]->Value(), vorher);
}

// After the options swap the buttons the shown payment stays a payment:
// the chosen button, the amounts per side and the balances.
TEST_F(MaskenVorlagenTest, SeitentauschBehaeltRichtung) {
    ASSERT_TRUE(buchen("1000", "4900", true, "25", D(2024, 1, 6)));
    Optionen().KontenSaldoAnzeige = true;
    Optionen().Maskenform = 2;
    ASSERT_TRUE(oeffnen());
    // With neither display visible, equal labels before and after the swap would prove nothing.
    ASSERT_TRUE(fenster->BetraegeSichtbar || fenster->SaldenSichtbar);
    ui::Optionsgruppe* g = fenster->SSDBOptSet1[0];
    EXPECT_EQ(g->Value(), 1);
    const auto anzeigen = [&] {
        QStringList t;
        for (QLabel* l : fenster->Buchungsbetrag) t << l->text();
        for (QLabel* l : fenster->Saldo) t << l->text();
        return t;
    };
    const QStringList vorher = anzeigen();
    Optionen().EASeitentausch = true;
    // Unlike in the caption test, true is passed here, and the shown direction is expected to
    // survive: the payment moves from button 1 to button 0.
    fenster->EABeschriftungSetzen(true);
    EXPECT_EQ(g->Option(0)->text(), U("&Ausgabe"));
    EXPECT_EQ(g->Value(), 0);
    // The button index changed but the booking did not, so the set must not report an edit.
    EXPECT_FALSE(g->DataChanged());
    // Both displays are worked out again under the swapped order, since labels left over from
    // before would match vorher anyway.
    fenster->KontenbetraegeAnzeigen();
    fenster->SaldenAnzeigen(-1);
    EXPECT_EQ(anzeigen(), vorher);
    vb::Variant wert;
    ASSERT_TRUE(fenster->Maskenwert(Maskenfeld::EA, wert));
    EXPECT_TRUE(vb::alsBool(wert).value_or(false));
    // Swapped back, the next booking shown still follows its stored flag.
    Optionen().EASeitentausch = false;
    fenster->EABeschriftungSetzen(true);
    EXPECT_EQ(g->Option(1)->text(), U("&Ausgabe"));
    EXPECT_EQ(g->Value(), 1);
}

// The set takes the focus once for all its buttons, with its help text and
// the input background; Enter moves on to the next field, not to its next button.
TEST_F(MaskenVorlagenTest, RichtungFokusUndEnter) {
    ASSERT_TRUE(oeffnen());
    befehl("Neu");
    ASSERT_TRUE(fenster->Bearbeitung);
    // These entries are changed after the mask has opened, so the set must read them when it takes
    // the focus, not when it is built.
    MaskenLayout[5].Hilfstext = U("Einnahme oder Ausgabe");
    MaskenLayout[5].Hintergrundfarbe = 0x00FFFFFF;
    // Colours are held as blue, green, red from the high byte down, so 0x0000FFFF is red 255,
    // green 255, blue 0, the yellow checked below.
    MaskenLayoutAllgemein.Eingabehintergrund = 0x0000FFFF;
    ui::Optionsgruppe* g = fenster->SSDBOptSet1[0];
    const size_t vorher = anzeige.hilfetexte.size();
    fokus(g->Option(0));
    ASSERT_EQ(anzeige.hilfetexte.size(), vorher + 1);
    EXPECT_EQ(anzeige.hilfetexte.back(), U("Einnahme oder Ausgabe"));
    EXPECT_EQ(g->palette().color(QPalette::Window), QColor(255, 255, 0));
    // Moving within the set is not a new entry into it, so the help text count stays at vorher +
    // 1.
    fokus(g->Option(1));
    EXPECT_EQ(anzeige.hilfetexte.size(), vorher + 1);
    QTest::keyClick(g->Option(1), Qt::Key_Return);
    QApplication::processEvents();
    QWidget* jetzt = QApplication::focusWidget();
    ASSERT_TRUE(jetzt);
    EXPECT_FALSE(g->isAncestorOf(jetzt));
    EXPECT_TRUE(fenster->VorlageNr->isAncestorOf(jetzt) || jetzt == fenster->VorlageNr);
    EXPECT_EQ(g->palette().color(QPalette::Window), QColor(255, 255, 255));
    // The layout entries changed above are global and the TearDown of neither mask fixture touches
    // them, so the layout is set up anew before the test ends.
    int16_t form = 0;
    MaskenlayoutVorgeben(form);
}
