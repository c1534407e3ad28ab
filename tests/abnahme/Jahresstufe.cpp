// Stage 11: the year change with carry-forward through the year window.
#include "AbnahmeUmgebung.h"

#include <QCheckBox>

#include "button/QXXPButton.h"
#include "maintenance/BuchungsjahrWechsel.h"
#include "platform/ui/Ereignisse.h"

// Compares each balance account's opening balance in the new year with a closing balance worked
// out here from the reference amounts. The closing balances are summed before the change, the year
// window is then driven by clicks, and the opening values are read from Kontenwerte afterwards.
// Accounts are matched by the same text key in both steps.
void Abnahme::jahreswechsel() {
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::DoEvents();
    // The closing balance of every balance account, from the reference.
    std::map<QString, vb::Currency> schluss;
    {
        dao::Recordset b = db().OpenRecordset(QStringLiteral("SELECT KontoNr FROM Konten WHERE Kontoart = 'B'"), dao::dbOpenSnapshot);
        // Seeding with zero keeps accounts without movements in the comparison and lets the
        // count() test below drop all other accounts.
        for (; !b.Eof(); b.MoveNext()) schluss[vb::TextSchluessel(vb::CStr(b.Wert(0)))] = {};
    }
    for (const auto& [k, betrag] : referenz()) {
        const auto& [konto, j, spalte] = k;
        if (j != jahr || !schluss.count(konto)) continue;
        // Debit counts up and credit down: 500.00 debit and 120.00 credit leave 380.00.
        if (spalte.endsWith(QStringLiteral("Soll")))
            schluss[konto] += betrag;
        else
            schluss[konto] -= betrag;
    }
    {
        Meldungen m({{QStringLiteral("Möchten Sie die folgende(n) Aktion(en) jetzt durchführen:"), ui::vbYes}});
        Dialoge d({[&](QWidget* w) {
            auto* f = qobject_cast<BuchungsjahrWechsel*>(w);
            ASSERT_TRUE(f) << w->metaObject()->className();
            // Clicked only when off, since a click on a ticked box would clear it.
            if (!f->Mh3dCheck1[0]->isChecked()) klicken(f->Mh3dCheck1[0]);  // balances carried forward
            if (!f->Mh3dCheck1[3]->isChecked()) klicken(f->Mh3dCheck1[3]);  // the closed year's archive
            bild(f, "jahreswechsel");
            klicken(f->commask[1]);
            klicken(f->commask[0]);
        }});
        befehl(QStringLiteral("BuchenBuchungsjahr"));
    }
    ASSERT_EQ(m.AktuellesBuchungsjahr, jahr + 1);
    // The next year opens with this year's closing balances, to the cent.
    for (const auto& [konto, saldo] : schluss) {
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT ABSoll, ABHaben FROM Kontenwerte WHERE KontoNr = '%1' AND Buchungsjahr = %2").arg(konto).arg(jahr + 1),
            dao::dbOpenSnapshot);
        vb::Currency ab;
        // An account without a row for the new year counts as zero, which passes only if it closed
        // at zero.
        if (!rs.Eof()) {
            const vb::Variant s = rs.Wert(0), h = rs.Wert(1);
            ab = (s.istNull() ? vb::Currency() : vb::CCur(s)) - (h.istNull() ? vb::Currency() : vb::CCur(h));
        }
        EXPECT_EQ(vb::CStr(vb::Variant(ab)), vb::CStr(vb::Variant(saldo))) << "opening balance of " << konto.toStdString();
    }
    // Keeps the loop above from passing on zeros alone; a missing account 1000 would be inserted
    // as zero and fail too.
    EXPECT_NE(schluss[vb::TextSchluessel(QStringLiteral("1000"))], vb::Currency()) << "the till has a balance to carry";
}
