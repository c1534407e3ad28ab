// Stage 12: the books copied into a new client and that client switched to;
// its main currency changed over to francs at the typed rates; meanwhile a
// month total of the original, closed now, damaged from outside; back in the
// original the booking check finds it and its repair gives the totals again.
#include "AbnahmeUmgebung.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <cmath>

#include "button/QXXPButton.h"
#include "maintenance/BuchungsPruefung.h"
#include "maintenance/MandantWechselForm.h"
#include "options/Waehrungsangaben.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Register.h"
#include "platform/ui/Zahlenfeld.h"
#include "posting/KontenwertePruefung.h"

namespace {

struct Zeile {
    long nr = 0;
    double datum = 0;
    QString waehrung, rechenart;
    vb::Currency brutto, netto, steuer, betrag;
};

std::map<long, Zeile> journalzeilen(dao::Database& db) {
    std::map<long, Zeile> z;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT LfdNr, Belegdatum, Währung, Rechenart, Brutto, Netto, UStBetrag, Währungsbetrag FROM Journal"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        Zeile r;
        r.nr = vb::CLng(rs.Wert(0));
        r.datum = vb::CDate(rs.Wert(1));
        const auto text = [&](int i) { return rs.Wert(i).istNull() ? QString() : vb::CStr(rs.Wert(i)).trimmed(); };
        const auto geld = [&](int i) { return rs.Wert(i).istNull() ? vb::Currency() : vb::CCur(rs.Wert(i)); };
        r.waehrung = text(2);
        r.rechenart = text(3);
        r.brutto = geld(4);
        r.netto = geld(5);
        r.steuer = geld(6);
        r.betrag = geld(7);
        z[r.nr] = r;
    }
    return z;
}

// Commercial rounding to cents, as the amounts are shown.
vb::Currency cent(double wert) {
    const double c = std::round(std::abs(wert) * 100.0 + 1e-9) / 100.0;
    return vb::CCur(vb::Variant(wert < 0 ? -c : c));
}

}  // namespace

void Abnahme::mandantenpflege() {
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int16_t original = m.AktiveMandantNr;
    const QString originalDatei = db().Name();
    const std::map<long, Zeile> vorher = journalzeilen(db());
    ASSERT_FALSE(vorher.empty());

    // The copy, into the first free number, becomes the active client.
    const int16_t kopie = int16_t(original + 1);
    {
        // The question whether to go on, the number, then what the copy says.
        ui::AntwortSkript antworten;
        antworten.msgBox(ui::vbYes).inputBox(QString::number(kopie));
        for (int i = 0; i < 3; ++i) antworten.msgBox(ui::vbOK);
        befehl(QStringLiteral("ReparaturUmkopieren"));
        ASSERT_EQ(antworten.meldungen().size(), 3u);
        EXPECT_TRUE(antworten.meldungen()[0].prompt.startsWith(QStringLiteral("Mit dieser Funktion")))
            << antworten.meldungen()[0].prompt.toStdString();
        EXPECT_TRUE(antworten.meldungen()[1].eingabe);
        EXPECT_EQ(antworten.meldungen()[2].prompt, QStringLiteral("Der neue Mandant wurde angelegt, aktiviert und umkopiert."));
    }
    ASSERT_EQ(m.AktiveMandantNr, kopie);
    ASSERT_NE(db().Name(), originalDatei);
    {
        const std::map<long, Zeile> kopiert = journalzeilen(db());
        ASSERT_EQ(kopiert.size(), vorher.size());
        for (const auto& [nr, z] : vorher) {
            ASSERT_TRUE(kopiert.count(nr)) << nr;
            EXPECT_EQ(kopiert.at(nr).brutto, z.brutto) << nr;
        }
        EXPECT_EQ(Kontenstand(db()), Kontenreferenz(db()));
    }

    // The copy's main currency: francs, at the rates typed in the first stage.
    {
        Meldungen meldungen({{QStringLiteral("Soll die neue Hauptwährung jetzt eingestellt werden?"), ui::vbYes},
                             {QStringLiteral("Sollen die Anfangsbestände der Konten"), ui::vbYes},
                             {QString(), ui::vbYes},
                             {QStringLiteral("Die neue Hauptwährung wurde eingestellt!"), ui::vbOK}});
        Dialoge d({[&](QWidget* w) {
            auto* f = qobject_cast<Währungsangaben*>(w);
            ASSERT_TRUE(f) << w->metaObject()->className();
            QTabBar* reiter = f->VideoSoftIndexTab1->leiste();
            QTest::mouseClick(reiter, Qt::LeftButton, Qt::NoModifier, reiter->tabRect(1).center());
            ui::DoEvents();
            const int chf = f->Combo1->findText(QStringLiteral("CHF"));
            ASSERT_GE(chf, 0) << "francs offered";
            ASSERT_NO_FATAL_FAILURE(auswaehlen(f->Combo1, chf));
            klicken(f->Command1[1]);
            klicken(f->Command1[0]);
        }});
        befehl(QStringLiteral("OptionenWährungsangaben"));
    }
    EXPECT_EQ(wert(QStringLiteral("SELECT Hauptwährung FROM Mandant")).trimmed(), QStringLiteral("CHF"));
    {
        // Each amount from its own currency's amount at the rate of its date
        // (0,95 EUR a franc in the first half, 0,97 in the second).
        const std::map<long, Zeile> umgestellt = journalzeilen(db());
        ASSERT_EQ(umgestellt.size(), vorher.size());
        for (const auto& [nr, alt] : vorher) {
            SCOPED_TRACE(nr);
            const Zeile& neu = umgestellt.at(nr);
            const bool nettoBasis = alt.rechenart == QLatin1String("N") || alt.rechenart == QLatin1String("S");
            const vb::Currency eigen = alt.betrag != vb::Currency() ? alt.betrag : (nettoBasis ? alt.netto : alt.brutto);
            vb::Currency soll = eigen;
            if (alt.waehrung != QLatin1String("CHF")) {
                const QDate tag = QDate(1899, 12, 30).addDays(qint64(alt.datum));
                soll = cent(vb::CDbl(vb::Variant(eigen)) / (tag.month() >= 7 ? 0.97 : 0.95));
            }
            EXPECT_EQ(vb::CStr(vb::Variant(nettoBasis ? neu.netto : neu.brutto)), vb::CStr(vb::Variant(soll)));
            EXPECT_EQ(neu.netto + neu.steuer, neu.brutto);
        }
        EXPECT_EQ(Kontenstand(db()), Kontenreferenz(db()));
    }

    // The original, closed meanwhile, damaged from outside: March's debit of the till.
    {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database fremd = ws.OpenDatabase(originalDatei);
        fremd.Execute(QStringLiteral("UPDATE Kontenwerte SET Monat03Soll = Monat03Soll + 12.34 WHERE KontoNr = '1000' AND "
                                     "Buchungsjahr = %1")
                          .arg(jahr),
                      dao::dbFailOnError);
        EXPECT_EQ(fremd.RecordsAffected(), 1);
        fremd.Close();
        ws.Close();
    }

    // Back to the original by its number in the switch window.
    {
        Meldungen meldungen({});
        Dialoge d({[&](QWidget* w) {
            auto* f = qobject_cast<MandantWechselForm*>(w);
            ASSERT_TRUE(f) << w->metaObject()->className();
            ASSERT_NO_FATAL_FAILURE(tippen(f->MandantNr->zeile(), QString::number(original)));
            taste(Qt::Key_Tab);
            klicken(f->Command1[1]);
        }});
        befehl(QStringLiteral("StammdatenMandanten-Wechsel"));
    }
    ASSERT_EQ(m.AktiveMandantNr, original);
    ASSERT_EQ(db().Name(), originalDatei);

    // The booking check shows March of the till as faulty; its repair posts the books anew.
    befehl(QStringLiteral("BuchenBuchungsprüfung"));
    BuchungsPrüfung* p = nullptr;
    for (QMdiSubWindow* s : lauf.fenster->arbeitsbereich()->subWindowList())
        if (auto* w = dynamic_cast<BuchungsPrüfung*>(s->widget())) p = w;
    ASSERT_TRUE(p);
    ui::TDBGrid* kurz = p->TDBGrid1[0];
    bool fehler = false;
    for (long z = 0; z < kurz->Zeilenzahl(); ++z) fehler = fehler || kurz->Zelltext(z, 5) == QLatin1String("Fehler");
    EXPECT_TRUE(fehler) << "the damaged month is marked";
    {
        ui::AntwortSkript ja;
        for (int i = 0; i < 4; ++i) ja.msgBox(ui::vbYes);
        ASSERT_NO_FATAL_FAILURE(leisteKlicken(p->ActiveBar21, QStringLiteral("Reparatur")));
    }
    schliessen(p);
    QString rest;
    KontenwertePruefen(QStringLiteral("1000"), int16_t(jahr), false, rest);
    EXPECT_TRUE(rest.isEmpty()) << rest.toStdString();
}
