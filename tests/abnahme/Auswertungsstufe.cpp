// Stage 7b: the VAT accounts (the account list by its kinds "Vorsteuer"
// and "Mehrwertsteuer") and the cash book of the till from the journal
// window, printed to PDF and read back against the reference.
#include "AbnahmeUmgebung.h"

#include <QComboBox>

#include "common/Druckprobe.h"
#include "journal/BuchungsTabelle.h"
#include "lists/StammTabellen.h"
#include "platform/report/Druckhilfen.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Ereignisse.h"
#include "platform/vb/Format.h"

namespace {

QString geld(const vb::Currency& c) { return vb::Format(vb::Variant(c), QStringLiteral("#,##0.00")); }

}  // namespace

void Abnahme::ustUndKassenbuch() {
    // The year's balance of every account (debit positive), from the reference.
    std::map<QString, vb::Currency> saldo;
    for (const auto& [k, betrag] : referenz())
        saldo[std::get<0>(k)] += std::get<2>(k).endsWith(QStringLiteral("Soll")) ? betrag : vb::Currency() - betrag;

    // The VAT accounts, input and output VAT each in its own list: every
    // account with its balance, and the list's total.
    for (const auto& [art, buchstabe, datei] : {std::tuple{"Vorsteuer", "V", "ust-vorsteuer.pdf"},
                                                std::tuple{"Mehrwertsteuer", "M", "ust-mehrwertsteuer.pdf"}}) {
        SCOPED_TRACE(art);
        auto* w = qobject_cast<StammTabellen*>(alleinOeffnen(QStringLiteral("AuswertenKontenplan")));
        ASSERT_TRUE(w);
        // The kind chosen by its first letter, as the keyboard picks an entry.
        // The offscreen platform gives the activation back after a modal window only on a click.
        lauf.fenster->activateWindow();
        w->Combo1[0]->setFocus();
        ui::DoEvents();
        ASSERT_EQ(QApplication::focusWidget(), w->Combo1[0]);
        zeichen(w->Combo1[0], QString::fromUtf8(art).left(1));
        ui::DoEvents();
        ASSERT_EQ(w->Combo1[0]->currentText(), QString::fromUtf8(art));
        const QString pdf = listeDrucken(w, QString::fromUtf8(datei), 0);
        ASSERT_FALSE(pdf.isEmpty());
        const QString text = druckhilfen::pdfSeiten(pdf).join(u'\n');
        vb::Currency summe;
        dao::Recordset k = db().OpenRecordset(
            QStringLiteral("SELECT KontoNr FROM Konten WHERE Kontoart = '%1' ORDER BY KontoNr").arg(QString::fromUtf8(buchstabe)),
            dao::dbOpenSnapshot);
        int konten = 0;
        for (; !k.Eof(); k.MoveNext(), ++konten) {
            const QString konto = vb::CStr(k.Wert(0));
            const QStringList z = zeilenMit(text, konto + u' ');
            ASSERT_EQ(z.size(), 1) << konto.toStdString() << "\n" << text.toStdString();
            // The list shows a balance by its amount with S or H after it.
            const vb::Currency s = saldo[konto];
            const QString erwartet = geld(s < vb::Currency() ? vb::Currency() - s : s) +
                                     (s == vb::Currency() ? QString() : s < vb::Currency() ? QStringLiteral(" H") : QStringLiteral(" S"));
            EXPECT_TRUE(z[0].endsWith(erwartet)) << z[0].toStdString() << " / " << erwartet.toStdString();
            summe += s;
        }
        EXPECT_GE(konten, 2);
        const QStringList gesamt = zeilenMit(text, QStringLiteral("Gesamtsumme"));
        ASSERT_EQ(gesamt.size(), 1) << text.toStdString();
        EXPECT_TRUE(gesamt[0].contains(geld(summe < vb::Currency() ? vb::Currency() - summe : summe)))
            << gesamt[0].toStdString() << " / " << geld(summe).toStdString();
    }

    // The cash book of the till for the year, from the journal window.
    auto* j = qobject_cast<BuchungsTabelle*>(alleinOeffnen(QStringLiteral("BuchenTabelle")));
    ASSERT_TRUE(j);
    ASSERT_NO_FATAL_FAILURE(journalKonto(j, QStringLiteral("1000")));
    ui::Tool* kassenbuch = j->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Kassenbuch"));
    ASSERT_TRUE(kassenbuch && kassenbuch->Enabled());
    const QString pdf = alsDateiDrucken([&] { leisteKlicken(j->ActiveBar21, QStringLiteral("Kassenbuch")); }, QStringLiteral("kassenbuch.pdf"), 0);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = druckhilfen::pdfSeiten(pdf).join(u'\n');
    // Every booking of the till on a line of its date with its receipt or
    // payment; each line matched once.
    QStringList zeilen;
    for (const QString& z : text.split(u'\n'))
        if (QDate::fromString(z.simplified().left(10), QStringLiteral("dd.MM.yyyy")).isValid()) zeilen << z.simplified();
    vb::Currency einnahmen, ausgaben;
    int buchungen = 0;
    for (const GetippteBuchung& b : gebucht) {
        vb::Currency ein, aus;
        if (b.ausgang == QStringLiteral("1000"))
            (b.ausgabe ? aus : ein) = b.brutto;
        else if (b.gegen == QStringLiteral("1000"))
            (b.ausgabe ? ein : aus) = b.netto;
        else
            continue;
        ++buchungen;
        einnahmen += ein;
        ausgaben += aus;
        const QString datum = b.datum.toString(QStringLiteral("dd.MM.yyyy")) + u' ';
        const QString betrag = u' ' + geld(ein != vb::Currency() ? ein : aus) + u' ';
        const auto it = std::find_if(zeilen.begin(), zeilen.end(),
                                     [&](const QString& z) { return z.startsWith(datum) && (z + u' ').contains(betrag); });
        ASSERT_NE(it, zeilen.end()) << datum.toStdString() << betrag.toStdString() << "\n" << text.toStdString();
        zeilen.erase(it);
    }
    EXPECT_GE(buchungen, 10);
    EXPECT_TRUE(zeilen.isEmpty()) << "lines of no booking: " << zeilen.join(u'\n').toStdString();
    const QStringList summen = zeilenMit(text, QStringLiteral("Summe Zeitraum"));
    ASSERT_EQ(summen.size(), 1) << text.toStdString();
    EXPECT_TRUE(summen[0].contains(u' ' + geld(einnahmen)) && summen[0].contains(u' ' + geld(ausgaben)))
        << summen[0].toStdString() << " / " << geld(einnahmen).toStdString() << " " << geld(ausgaben).toStdString();
    EXPECT_EQ(geld(einnahmen - ausgaben), geld(saldo[QStringLiteral("1000")]));
    const QStringList endsaldo = zeilenMit(text, QStringLiteral("Saldo "));
    ASSERT_FALSE(endsaldo.isEmpty()) << text.toStdString();
    EXPECT_TRUE(endsaldo.back().endsWith(geld(einnahmen - ausgaben))) << endsaldo.back().toStdString();
    schliessen(j);
}
