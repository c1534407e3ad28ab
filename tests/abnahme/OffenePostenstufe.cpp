// Stage 5b: the open invoices as the program lists them (the invoice list
// under a saved search on what is still unpaid), and one invoice paid
// through the bank by a booking that names the invoice as the open item it
// pays (F7 in the booking mask), its amount paid then entered on the
// invoice, which leaves the list.
#include "AbnahmeUmgebung.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "common/Druckprobe.h"
#include "framework/datsuche.h"
#include "entry/OPEGFenster.h"
#include "invoicing/Rechnung.h"
#include "lists/StammTabellen.h"
#include "platform/report/Druckhilfen.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Format.h"

namespace {

const QString Suchname = QStringLiteral("Offene Posten");
// What is not paid in full: the invoice's own amount paid below its gross.
const QString Bedingung = QStringLiteral("Vorgang.[Zahlungsbetrag] Is Null Or Vorgang.[Zahlungsbetrag] < Vorgang.[Brutto]");

QString geld(const vb::Currency& c) { return vb::Format(vb::Variant(c), QStringLiteral("#,##0.00")); }

}  // namespace

QString Abnahme::offenePostenDrucken(bool neueSuche, const QString& datei) {
    auto* w = qobject_cast<StammTabellen*>(alleinOeffnen(QStringLiteral("RodezuzRechnungsliste")));
    EXPECT_TRUE(w);
    if (!w) return {};
    {
        // The search dialog's filter tab: the condition typed once and saved
        // under its name, later taken from the saved searches.
        Meldungen m({});
        ui::AntwortSkript name;
        if (neueSuche) name.inputBox(Suchname);
        Dialoge d({[&](QWidget* x) {
            auto* s = qobject_cast<datsuche*>(x);
            ASSERT_TRUE(s) << x->metaObject()->className();
            QTabBar* reiter = s->VSIndexTab1->tabBar();
            QTest::mouseClick(reiter, Qt::LeftButton, Qt::NoModifier, reiter->tabRect(2).center());
            ui::DoEvents();
            ASSERT_EQ(s->VSIndexTab1->currentIndex(), 2);
            if (neueSuche) {
                ASSERT_NO_FATAL_FAILURE(tippen(s->Text2, Bedingung));
                klicken(s->commask[5]);
            } else {
                const int i = s->Suchanfrage->findText(Suchname);
                ASSERT_GT(i, 0) << "saved search";
                // Chosen by the keyboard, as a user picks it from the list.
                s->Suchanfrage->setFocus();
                for (int k = s->Suchanfrage->currentIndex(); k < i; ++k) QTest::keyClick(s->Suchanfrage, Qt::Key_Down);
                ui::DoEvents();
                ASSERT_EQ(s->Suchanfrage->currentText(), Suchname);
                EXPECT_EQ(s->Text2->toPlainText(), Bedingung);
            }
            klicken(s->commask[1]);
        }});
        ui::Tool* t = w->Werkzeugband ? w->Werkzeugband->ToolNamens(QStringLiteral("Suchen")) : nullptr;
        EXPECT_TRUE(t);
        if (!t) return {};
        leisteKlicken(w->ActiveBar21, QStringLiteral("Suchen"));
        ui::DoEvents();
        if (neueSuche) EXPECT_EQ(name.meldungen().size(), 1u) << "the name asked for";
    }
    if (neueSuche)
        EXPECT_EQ(wert(QStringLiteral("SELECT SQLBefehl FROM Filtervorlagen WHERE Suchname = '%1'").arg(Suchname)), Bedingung);
    return listeDrucken(w, datei, 0);
}

void Abnahme::offenePostenPruefen(const QString& pdf, const std::vector<int>& offen) {
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = druckhilfen::pdfSeiten(pdf).join(u'\n');
    vb::Currency netto, brutto;
    for (int nr = 1; nr <= 5; ++nr) {
        const QString rg = QStringLiteral("%1").arg(nr, 10, 10, QChar(u'0'));
        const QStringList z = zeilenMit(text, rg);
        if (std::find(offen.begin(), offen.end(), nr) == offen.end()) {
            EXPECT_TRUE(z.isEmpty()) << "paid, not listed: " << rg.toStdString() << "\n" << text.toStdString();
            continue;
        }
        ASSERT_EQ(z.size(), 1) << rg.toStdString() << "\n" << text.toStdString();
        const vb::Currency b = vb::CCur(vb::Variant(wert(QStringLiteral("SELECT Brutto FROM Vorgang WHERE RgNrText = '%1'").arg(rg))));
        const vb::Currency n = vb::CCur(vb::Variant(wert(QStringLiteral("SELECT Netto FROM Vorgang WHERE RgNrText = '%1'").arg(rg))));
        EXPECT_TRUE(z[0].contains(u' ' + geld(b)) && z[0].contains(u' ' + geld(n) + u' ')) << z[0].toStdString();
        netto += n;
        brutto += b;
    }
    const QStringList gesamt = zeilenMit(text, QStringLiteral("Gesamtsumme"));
    ASSERT_EQ(gesamt.size(), 1) << text.toStdString();
    EXPECT_TRUE(gesamt[0].contains(geld(netto)) && gesamt[0].contains(geld(brutto)))
        << gesamt[0].toStdString() << " / " << geld(netto).toStdString() << " " << geld(brutto).toStdString();
}

void Abnahme::offenePosten() {
    // All five invoices are open, each with its gross amount.
    ASSERT_NO_FATAL_FAILURE(offenePostenPruefen(offenePostenDrucken(true, QStringLiteral("offen-5.pdf")), {1, 2, 3, 4, 5}));

    // The customer transfers invoice 3: a bank receipt on the receivables,
    // the invoice named as the open item it pays (F7 in the mask).
    const QString rg = QStringLiteral("0000000003");
    const auto feld = [&](const char* f) { return wert(QStringLiteral("SELECT %1 FROM Vorgang WHERE RgNrText = '%2'").arg(QString::fromUtf8(f), rg)); };
    const QString brutto = vb::Format(vb::Variant(vb::CCur(vb::Variant(feld("Brutto")))), QStringLiteral("0.00"));
    const QString kunde = feld("KdNr");
    const QDate datum = QDate(1899, 12, 30).addDays(qint64(vb::CDbl(vb::Variant(vb::CDate(vb::Variant(feld("Datum")))))));
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto opAngaben = [&] {
        Meldungen m({});
        Dialoge d({[&](QWidget* x) {
            auto* op = qobject_cast<OPEGFenster*>(x);
            ASSERT_TRUE(op) << x->metaObject()->className();
            op->Combo1->setFocus();
            ui::DoEvents();
            taste(Qt::Key_Down);
            ASSERT_EQ(op->Combo1->currentText(), QStringLiteral("Eingangszahlung Kunden-Rg"));
            ASSERT_NO_FATAL_FAILURE(tippen(op->TDBCombo1[0]->zeile(), kunde));
            ASSERT_NO_FATAL_FAILURE(tippen(op->TDBCombo1[1]->zeile(), rg));
            klicken(op->Command1[1]);
        }});
        taste(Qt::Key_F7);
        // The offscreen platform gives the activation back only on a click.
        lauf.fenster->activateWindow();
        ui::DoEvents();
    };
    ASSERT_NO_FATAL_FAILURE(maskeBuchen({datum, false, "1200", "1400", "", 0, brutto, 0,
                                         {{QStringLiteral("Buchungstext"), QStringLiteral("Zahlung Rechnung ") + rg},
                                          {QStringLiteral("Ausgangskonto"), QStringLiteral("1200")},
                                          {QStringLiteral("Gegenkonto"), QStringLiteral("1400")}}},
                                        true, opAngaben));
    EXPECT_EQ(wert(QStringLiteral("SELECT OPKontoArt & OPVorgangsArt & OPZahlungsArt & '/' & OPKontoNr & '/' & OPVorgangsNr "
                                  "FROM Journal WHERE LfdNr = %1")
                       .arg(letzteLfdNr)),
              QStringLiteral("KRZ/%1/%2").arg(kunde, rg));
    {
        // The mask went on to the next booking: nothing typed, left.
        ui::AntwortSkript ja;
        ja.msgBox(ui::vbYes);
        taste(Qt::Key_Escape);
    }

    // The payment entered on the invoice itself: the invoice window, the
    // navigator to invoice 3, "Ändern" (a booked invoice takes only its
    // payment), the amount paid typed, F9.
    auto* r = qobject_cast<Rechnung*>(alleinOeffnen(QStringLiteral("RodezuzRechnung")));
    ASSERT_TRUE(r);
    const long buchungenVorher = anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal"));
    const auto navigator = [&](const QString& text) {
        for (QToolButton* k : r->SSDBData1->findChildren<QToolButton*>())
            if (k->text() == text) return k;
        return static_cast<QToolButton*>(nullptr);
    };
    klicken(navigator(QStringLiteral("|\u25C0")));
    for (int i = 0; i < 5 && r->TDBText1[0]->Text().trimmed() != rg; ++i) klicken(navigator(QStringLiteral("\u25B6")));
    ASSERT_EQ(r->TDBText1[0]->Text().trimmed(), rg) << "the navigator reaches the invoice";
    {
        Meldungen m({{QStringLiteral("Die Rechnung ist bereits verbucht.\rGeändert werden kann nur noch der Zahlungsbetrag."), ui::vbOK}});
        ui::Tool* t = r->Werkzeug(QStringLiteral("Ändern"));
        ASSERT_TRUE(t && t->Enabled() && t->Visible());
        leisteKlicken(r->ActiveBar21, QStringLiteral("Ändern"));
        ui::DoEvents();
    }
    ASSERT_TRUE(r->Eingabemodus && r->NurZahlung) << "the payment of the booked invoice opened";
    r->activateWindow();
    ui::DoEvents();
    ASSERT_NO_FATAL_FAILURE(tippen(r->TDBNumber1[3], brutto));
    taste(Qt::Key_F9);
    ASSERT_FALSE(r->Eingabemodus) << "F9 saves the payment";
    EXPECT_EQ(feld("Zahlungsbetrag"), feld("Brutto"));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal")), buchungenVorher) << "nothing booked again";

    // Paid in full, invoice 3 leaves the open items.
    ASSERT_NO_FATAL_FAILURE(offenePostenPruefen(offenePostenDrucken(false, QStringLiteral("offen-4.pdf")), {1, 2, 4, 5}));
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
