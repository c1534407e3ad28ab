// The invoice header's controls: the customer take-over, the default VAT
// code of new lines, the amounts, the payment type, the keypad keys of the
// dates, the status-line texts and the highlight with the option on and off.

#include "RechnungUmgebung.h"

#include <QTest>

#include "platform/ui/Tastencode.h"

namespace {

// Drives the header controls of an invoice window and checks what follows in other fields, the
// status line and the colours. The helpers set a value and call the control's handler, or move the
// focus and let the events run. Much depends on edit mode: there a customer or payment type
// changes other fields, while in browse mode choosing a customer does nothing and a payment type
// changes only the label. The highlight option is global, so it is switched off before and after
// each test.
class RechnungKopf : public RechnungTest {
protected:
    void SetUp() override {
        RechnungTest::SetUp();
        // Customer 7 is not liable to VAT and customer 8 is, so changing between them shows
        // whether the flag follows the choice.
        sql(QStringLiteral("UPDATE Kunden SET UStPflichtig = False WHERE Nr = 7"));
        sql(QStringLiteral("INSERT INTO Kunden (Nr, Suchname, UStPflichtig) VALUES (8, 'Otto', True)"));
        sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1200', 'Bank', 'B')"));
        rechnung(1, 1);
        Optionen().EingabefelderHervorheben = false;
    }
    void TearDown() override {
        if (fenster && fenster->Eingabemodus) fenster->Abbrechen();
        Optionen().EingabefelderHervorheben = false;
        RechnungTest::TearDown();
    }
    void kunde(const char* nr) {
        fenster->Kunde->setBoundText(QString::fromUtf8(nr));
        // Setting the value in code is not typing, so the field is marked as changed by hand
        // before the handler runs.
        fenster->Kunde->setDataChanged(true);
        fenster->Kunde_ItemChange();
    }
    void fokus(QWidget* w) {
        w->setFocus();
        // Lets pending focus events run, so that help text and colour are up to date when the
        // caller reads them.
        QApplication::processEvents();
    }
    QString letzterHilfetext() const { return schirm->hilfetexte.empty() ? QString() : schirm->hilfetexte.back(); }
};

}  // namespace

TEST_F(RechnungKopf, KundeUebernimmtSuchnameZielUndSteuerpflicht) {
    oeffnen();
    // Set to 2 so that the new line below can show whether the default code was used.
    fenster->VorgabeUStKürzel = 2;
    struct Fall {
        const char* name;
        const char* zielVorher;  // the invoice's payment term before
        const char* kunde;
        const char* suchname;
        const char* ziel;
        bool pflichtig;
        int zahlungsart = 3;  // "Ziel"; the field is a remark under "Bar" (0)
        bool artDanach = false;  // the payment type chosen after the customer
    };
    // The customer's term fills only an empty field, and only under payment type 3. If type 3 is
    // chosen after the customer, "14 Tage" is filled in then; under cash or cheque the field stays
    // empty.
    const Fall faelle[] = {
        {"leeres Ziel nimmt das des Kunden", "", "7", "Müller", "14 Tage", false},
        {"eigenes Ziel bleibt", "Vorkasse", "7", "Müller", "Vorkasse", false},
        {"steuerpflichtig ohne Ziel", "", "8", "Otto", "", true},
        {"Kunde gelöscht", "Vorkasse", "", "", "Vorkasse", false},
        {"bar: das Ziel ist keine Bemerkung", "", "7", "Müller", "", false, 0},
        {"Ziel nach dem Kunden gewählt", "", "7", "Müller", "14 Tage", false, 3, true},
        {"Scheck nach dem Kunden gewählt", "", "7", "Müller", "", false, 1, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fenster->Neu(false);
        ASSERT_TRUE(fenster->Eingabemodus);
        const auto zahlungsart = [&](int art) {
            fenster->SSDBOptSet1[0]->setValue(art);
            fenster->SSDBOptSet1_Click(0);
        };
        // Cases that choose the type afterwards start as cash, so the customer's term cannot be
        // taken over too early.
        zahlungsart(f.artDanach ? 0 : f.zahlungsart);
        // The earlier term must be in place before the customer is chosen, because the take-over
        // depends on whether the field is empty.
        fenster->TDBText1[3]->setText(QString::fromUtf8(f.zielVorher));
        // Starting from customer 8 makes the next choice a real change: name and VAT liability
        // must be replaced or cleared. Otto has no payment term, so the field is left alone.
        kunde("8");
        kunde(f.kunde);
        if (f.artDanach) zahlungsart(f.zahlungsart);
        EXPECT_EQ(fenster->KdSuchname->Text(), QString::fromUtf8(f.suchname));
        EXPECT_EQ(fenster->TDBText1[3]->Text(), QString::fromUtf8(f.ziel));
        EXPECT_EQ(fenster->KundeUStPflichtig, f.pflichtig);
        EXPECT_EQ(fenster->AuswahlWert, QString::fromUtf8(f.kunde));
        // A new line gets the default VAT code only for a customer liable to VAT.
        ui::TDBGrid& g = *fenster->TDBGrid1;
        g.setAktuelleZeile(g.Zeilenzahl());
        g.Columns(QStringLiteral("Text")).setValue(vb::Variant(QStringLiteral("Neu")));
        ASSERT_TRUE(g.Update());
        // Reads the stored line, limited to the current invoice, to see the code that was really
        // saved.
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT UStKuerzel FROM Vorgangszeilen WHERE Text = 'Neu' AND RgNr = %1")
                .arg(vb::CLng(fenster->Data1->Recordset().Wert(QStringLiteral("RgNr")))),
            dao::dbOpenSnapshot);
        ASSERT_FALSE(rs.Eof());
        // -1 represents Null here: a customer not liable to VAT leaves the code unset, not 0.
        EXPECT_EQ(rs.Wert(0).istNull() ? -1 : vb::CInt(rs.Wert(0)), f.pflichtig ? 2 : -1);
        // Discards the new invoice, so the next case can start another; after the last case it
        // leaves the window in browse mode for the check below.
        fenster->Abbrechen();
    }
    // In browse mode choosing does nothing.
    const QString vorher = fenster->KdSuchname->Text();
    kunde("8");
    EXPECT_EQ(fenster->KdSuchname->Text(), vorher);
}

TEST_F(RechnungKopf, BetraegeZahlungsartUndDatumstasten) {
    oeffnen();
    // The index is the payment type: type 1 remembers account 1200, while type 2 has no account.
    fenster->RgKonten = {QString(), QStringLiteral("1200"), QString(), QString(), QString()};
    // The payment type in browse mode: the label, not the account.
    fenster->Konto[0]->setBoundText(QStringLiteral("1000"));
    fenster->SSDBOptSet1[0]->setValue(1);
    fenster->SSDBOptSet1_Click(0);
    EXPECT_EQ(ui::Tag(fenster->TDBText1[3]), QStringLiteral("Scheck-Nr"));
    EXPECT_EQ(fenster->Konto[0]->BoundText(), QStringLiteral("1000"));
    fenster->Aendern();
    ASSERT_TRUE(fenster->Eingabemodus);
    // In edit mode the remembered account of the type; an empty entry leaves it.
    fenster->Konto[0]->setBoundText(QStringLiteral("1000"));
    fenster->SSDBOptSet1[0]->setValue(2);
    fenster->SSDBOptSet1_Click(0);
    // Type 2 has no remembered account, so 1000 stays, although the label does change.
    EXPECT_EQ(fenster->Konto[0]->BoundText(), QStringLiteral("1000"));
    EXPECT_EQ(ui::Tag(fenster->TDBText1[3]), QStringLiteral("Karten-Nr"));
    fenster->SSDBOptSet1[0]->setValue(1);
    fenster->SSDBOptSet1_Click(0);
    EXPECT_EQ(fenster->Konto[0]->BoundText(), QStringLiteral("1200"));
    fokus(fenster->TDBText1[3]);
    // The help text is built from the field's tag, so it follows the payment type.
    EXPECT_EQ(letzterHilfetext(), QStringLiteral("Eingabefeld Scheck-Nr"));

    // Amounts: VAT and change follow the totals and the payment.
    struct Betrag {
        double netto, brutto;
        const char* zahlung;  // "" empty
        const char* ust;
        const char* rueckgeld;  // "" empty
    };
    // VAT is 119 - 100 = 19, and a payment of 150 gives 150 - 119 = 31 change. A payment of 0
    // leaves the change empty like a missing one, not at -119.
    const Betrag betraege[] = {{100, 119, "", "19", ""}, {100, 119, "150", "19", "31"}, {100, 119, "0", "19", ""}};
    for (const Betrag& b : betraege) {
        SCOPED_TRACE(b.zahlung);
        fenster->TDBNumber1[0]->setValue(vb::Variant(b.netto));
        fenster->TDBNumber1[2]->setValue(vb::Variant(b.brutto));
        // Net and gross are both set before the handler runs, so VAT is computed from a matching
        // pair.
        fenster->TDBNumber1_Change(2);
        fenster->TDBNumber1[3]->setValue(*b.zahlung ? vb::Variant(QString::fromUtf8(b.zahlung).toDouble()) : vb::Variant::Null());
        fenster->TDBNumber1_Change(3);
        EXPECT_EQ(vb::CCur(fenster->TDBNumber1[1]->Value()).toInvariantString(), QString::fromUtf8(b.ust));
        const vb::Variant r = fenster->TDBNumber1[4]->Value();
        EXPECT_EQ(r.istNull() || r.istEmpty() ? QString() : vb::CCur(r).toInvariantString(), QString::fromUtf8(b.rueckgeld));
    }

    // Keypad plus and minus step the date; an empty date stays empty.
    ui::Datumsfeld* d = fenster->TDBDate1[0];
    d->setValue(vb::Variant::Datum(45657));  // 31 December 2024
    fokus(d);
    // The key goes to whichever widget has the focus, which may be an editor inside the date
    // field. The modifier makes it the keypad's plus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::KeypadModifier);
    // The step crosses the year end to 1 January 2025; the two minus keys then lead to 30
    // December, 45656.
    EXPECT_EQ(vb::CDbl(d->Value()), 45658.0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(vb::CDbl(d->Value()), 45656.0);
    ui::Datumsfeld* l = fenster->TDBDate1[1];
    l->setValue(vb::Variant::Null());
    fokus(l);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(l->Value().istNull() || l->Value().istEmpty());
}

TEST_F(RechnungKopf, StatuszeileUndHervorhebungAnUndAus) {
    AktiverMandant();
    // Visual Basic colours keep red in the lowest byte, so this value is red plus green.
    Optionen().EingabeHervorhebungFarbe = 0x00FFFF;  // yellow
    const QColor gelb = ui::VbFarbe(0x00FFFF);
    const QColor normal = QApplication::palette().color(QPalette::Base);
    oeffnen();
    fenster->Aendern();
    ASSERT_TRUE(fenster->Eingabemodus);
    struct Ort {
        QWidget* w;
        const char* text;
        bool hervorheben;  // a read-only total is never highlighted
    };
    const Ort orte[] = {
        {fenster->TDBDate1[0], "Rechnungsdatum eingeben", true},  {fenster->TDBDate1[1], "Lieferdatum eingeben", true},
        {fenster->TDBText1[2], "Eingabefeld Betreff", true},       {fenster->TDBNumber1[3], "Eingabefeld Zahlung", true},
        {fenster->Mh3dCheck1[0], "Auto-Buchung ein/aus", true},   {fenster->SSDBOptSet1[0], "Eingabefeld Zahlungsart", true},
        {fenster->TDBGrid1, "Einzelzeilen der Rechnung", false},
    };
    // Input fields report their own back colour. Other widgets have one only if they fill their
    // background; otherwise the result is an invalid colour, which still compares equal to itself.
    const auto farbe = [](QWidget* w) {
        if (auto* e = dynamic_cast<ui::Eingabefeld*>(w)) return e->BackColor();
        return w->autoFillBackground() ? w->palette().color(w->backgroundRole()) : QColor();
    };
    for (const bool an : {false, true}) {
        SCOPED_TRACE(an ? "an" : "aus");
        Optionen().EingabefelderHervorheben = an;
        for (const Ort& o : orte) {
            SCOPED_TRACE(o.text);
            const QColor vorher = farbe(o.w);
            // Moves the focus to a field outside the list first, so the next call is a real focus
            // change that brings a new help text.
            fokus(fenster->TDBText1[3]);
            fokus(o.w);
            EXPECT_EQ(letzterHilfetext(), QString::fromUtf8(o.text));
            // With the option off, or on the grid, the focus must leave the colour as it was.
            if (!an || !o.hervorheben) {
                EXPECT_EQ(farbe(o.w), vorher);
                continue;
            }
            EXPECT_EQ(farbe(o.w), gelb);
            fokus(fenster->TDBText1[3]);
            // Compared with the palette's base colour, not the earlier one, which can be invalid
            // for a widget that did not fill its background.
            EXPECT_EQ(farbe(o.w), normal);
        }
        // The mouse over a date, a text or the payment; never over a read-only total.
        for (QWidget* w : {static_cast<QWidget*>(fenster->TDBDate1[1]), static_cast<QWidget*>(fenster->TDBText1[2]),
                           static_cast<QWidget*>(fenster->TDBNumber1[3]), static_cast<QWidget*>(fenster->TDBNumber1[0])}) {
            const bool mit = an && w != fenster->TDBNumber1[0];
            const QColor vorher = farbe(w);
            QEvent rein(QEvent::Enter);
            // sendEvent() delivers at once, so the colour can be read without running the event
            // loop.
            QApplication::sendEvent(w, &rein);
            EXPECT_EQ(farbe(w), mit ? gelb : vorher) << w->objectName().toStdString();
            QEvent raus(QEvent::Leave);
            QApplication::sendEvent(w, &raus);
            // With the option on, leaving restores the normal colour; otherwise nothing may have
            // changed at any point.
            EXPECT_EQ(farbe(w), mit ? normal : vorher) << w->objectName().toStdString();
        }
    }
}
