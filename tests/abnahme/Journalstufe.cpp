// Stage 3b: bookings typed into the journal window's grid, cash and bank,
// both VAT rates, as a user walks the row with Enter.
#include "AbnahmeUmgebung.h"

#include <QLineEdit>
#include <cmath>
#include <iostream>

#include "journal/BuchungsTabelle.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"

namespace {

QString spaltentitel(ui::TDBGrid* g) {
    const ui::Column* c = g->Columns().Item(g->Col());
    return c ? c->Caption() : QString();
}

}  // namespace

void Abnahme::journalKonto(BuchungsTabelle* j, const QString& konto) {
    // Typed into the account selector and left with Enter, as a user picks it.
    ASSERT_NO_FATAL_FAILURE(tippen(j->Finanzkonto->zeile(), QString()));
    taste(Qt::Key_Home);
    taste(Qt::Key_End, Qt::ShiftModifier);
    zeichen(QApplication::focusWidget(), konto);
    taste(Qt::Key_Return);
    ASSERT_EQ(j->Finanzkontonummer(), konto);
}

void Abnahme::journalBuchen(BuchungsTabelle* j, const Journalzeile& z) {
    ui::TDBGrid* g = j->TDBGrid1;
    ASSERT_TRUE(j->Zustand().Eingabemodus && j->Zustand().NeueBuchung) << "a new booking is open";
    const int32_t lfd = j->Zustand().Eingabemodus ? vb::CLng(j->Data1->Recordset().Wert(QStringLiteral("LfdNr"))) : 0;
    std::map<QString, QString> felder = {
        {QStringLiteral("Datum"), z.datum.toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("Beleg"), z.beleg},
        {QStringLiteral("Buchungstext"), z.text},
        {QStringLiteral("GegKto"), z.gegen},
        {z.ausgabe ? QStringLiteral("Ausgabe") : QStringLiteral("Einnahme"), z.betrag},
    };
    // Enter walks the row; each column typed over where the booking has a value.
    for (int n = 0;; ++n) {
        ASSERT_LT(n, 20) << "Enter reaches the last column; at " << spaltentitel(g).toStdString();
        const QString titel = spaltentitel(g);
        if (qEnvironmentVariableIsSet("ABNAHME_WEG"))
            std::cerr << "Spalte " << titel.toStdString() << " Fokus "
                      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "-") << "\n";
        if (auto it = felder.find(titel); it != felder.end()) {
            // In a cell being edited what it shows is selected first; the
            // grid itself starts editing with the first key typed.
            if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                taste(Qt::Key_Home);
                taste(Qt::Key_End, Qt::ShiftModifier);
            }
            // The first key opens the cell's editor, the rest goes there.
            zeichen(QApplication::focusWidget(), it->second.left(1));
            ui::DoEvents();
            zeichen(QApplication::focusWidget(), it->second.mid(1));
            ui::DoEvents();
            felder.erase(it);
        }
        const bool letzte = titel == QStringLiteral("Ausgabe");
        taste(Qt::Key_Return);
        if (letzte) break;
    }
    ASSERT_TRUE(felder.empty()) << "not reached: " << felder.begin()->first.toStdString();
    ASSERT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr = %1 AND Neubuchung = 0").arg(lfd)), 1)
        << "saved: " << z.text.toStdString();
    GetippteBuchung b{z.datum, z.ausgabe, j->Finanzkontonummer(), z.gegen, z.ust, Betrag(z.betrag.toUtf8().constData()), {}, {}};
    // The grid splits the gross amount as its rule does: the VAT rounded, the net the rest.
    b.steuer = z.satz ? vb::CCur(vb::Variant(double(std::llround(vb::CDbl(vb::Variant(b.brutto)) / (100.0 + z.satz) * z.satz * 100.0)) / 100.0))
                      : vb::Currency();
    b.netto = b.brutto - b.steuer;
    if (!z.satz) b.ust.clear();
    EXPECT_EQ(wert(QStringLiteral("SELECT Buchungstext & '/' & Belegnummer & '/' & Ausgangskonto & '/' & Gegenkonto & '/' & "
                                  "Nz(UStKonto, '') & '/' & Brutto & '/' & Netto FROM Journal WHERE LfdNr = %1")
                       .arg(lfd)),
              QStringList({z.text, z.beleg, b.ausgang, b.gegen, b.ust, vb::CStr(vb::Variant(b.brutto)), vb::CStr(vb::Variant(b.netto))})
                  .join(u'/'));
    gebucht.push_back(b);
    gebuchtNr.push_back(lfd);
}

QWidget* Abnahme::alleinOeffnen(const QString& befehlsname) {
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    befehl(befehlsname);
    QMdiSubWindow* s = lauf.fenster->arbeitsbereich()->activeSubWindow();
    QWidget* w = s ? s->widget() : nullptr;
    if (w) w->activateWindow();
    ui::DoEvents();
    return w;
}

void Abnahme::journal() {
    auto* j = qobject_cast<BuchungsTabelle*>(alleinOeffnen(QStringLiteral("BuchenTabelle")));
    ASSERT_TRUE(j);
    const long vorher = anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr > 0 AND Neubuchung = 0"));
    // Ten bookings of the till, ten of the bank: sales and purchases at both rates, rent and fees without VAT.
    const struct Art {
        bool ausgabe;
        const char *gegen, *ust;
        int satz;
        const char* text;
    } arten[2][5] = {{
                         {false, "8400", "1776", 19, "Barverkauf Geschenke"},
                         {false, "8300", "1771", 7, "Barverkauf Lebensmittel"},
                         {true, "4930", "1576", 19, "Porto und Papier"},
                         {true, "3200", "1571", 7, "Milch vom Hof"},
                         {false, "8400", "1776", 19, "Barverkauf Kerzen"},
                     },
                     {
                         {true, "3400", "1576", 19, "Wareneinkauf Dekoration"},
                         {true, "3200", "1571", 7, "Wareneinkauf Tee"},
                         {false, "8400", "1776", 19, "Überweisung Geschenkkorb"},
                         {false, "8300", "1771", 7, "Überweisung Feinkost"},
                         {true, "4210", "", 0, "Lagermiete"},
                     }};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k ? "Bank" : "Kasse");
        ASSERT_NO_FATAL_FAILURE(journalKonto(j, QString::fromUtf8(k ? "1200" : "1000")));
        j->TDBGrid1->setFocus();
        ui::DoEvents();
        taste(Qt::Key_F9);
        ASSERT_TRUE(j->Zustand().Eingabemodus) << "F9 starts a booking";
        for (int i = 0; i < 10; ++i) {
            const Art& a = arten[k][i % 5];
            Journalzeile z;
            z.datum = QDate(jahr, 2 + (i * 5 + k * 3) % 11, 3 + (i * 11 + k) % 25);
            z.ausgabe = a.ausgabe;
            z.beleg = QString(QChar(k ? u'B' : u'K')) + QStringLiteral("%1").arg(i + 1, 3, 10, QChar(u'0'));
            z.text = QString::fromUtf8(a.text) + QStringLiteral(" J%1").arg(k * 10 + i + 1);
            z.gegen = QString::fromUtf8(a.gegen);
            z.ust = QString::fromUtf8(a.ust);
            z.satz = a.satz;
            z.betrag = QStringLiteral("%1,%2").arg(15 + (i * 53 + k * 17) % 400).arg((i * 29 + k * 7) % 100, 2, 10, QChar(u'0'));
            ASSERT_NO_FATAL_FAILURE(journalBuchen(j, z)) << i;
        }
        // The new booking the journal went on to, left empty: cancelled.
        {
            Meldungen m({});
            taste(Qt::Key_Escape);
        }
        EXPECT_FALSE(j->Zustand().Eingabemodus);
        // The running balance after the last row is the account's balance from the reference.
        vb::Currency saldo;
        for (const auto& [schluessel, betrag] : referenz())
            if (std::get<0>(schluessel) == j->Finanzkontonummer())
                saldo += std::get<2>(schluessel).endsWith(QStringLiteral("Soll")) ? betrag : vb::Currency() - betrag;
        j->TDBGrid1->ZeilenzahlErmitteln();
        const long zeilen = j->TDBGrid1->Zeilenzahl();
        ASSERT_GT(zeilen, 0);
        EXPECT_EQ(vb::CStr(vb::Variant(j->BestandAn(zeilen - 1).value_or(vb::Currency()))), vb::CStr(vb::Variant(saldo)));
    }
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr > 0 AND Neubuchung = 0")), vorher + 20);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Neubuchung <> 0")), 0) << "no placeholder left";
    schliessen(j);
}
