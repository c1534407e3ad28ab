// The page "Hauptwährung" of the window "Währungsangaben": the choice, the
// check with its status panel and the changeover through button 1.

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "UmstellungUmgebung.h"
#include "common/Bildordner.h"
#include "common/Zweitstation.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

using vb::Variant;

// What the status panel showed at each repaint.
class Panelaufzeichnung : public QObject {
public:
    // The recorder keeps a plain pointer and uses it again in its destructor, so it must be
    // destroyed before the panel. The tests ensure this by making it a local inside the imFenster
    // callback.
    explicit Panelaufzeichnung(ui::ElastischesFeld* feld) : m_feld(feld) { feld->installEventFilter(this); }
    ~Panelaufzeichnung() override { m_feld->removeEventFilter(this); }
    std::vector<std::pair<QString, int>> bilder;
    // Folds runs of the same caption into one entry, since a progress bar repaints many times
    // under one text. A caption that returns after another one is listed again.
    QStringList captions() const {
        QStringList l;
        for (const auto& [c, f] : bilder)
            if (l.isEmpty() || l.back() != c) l << c;
        return l;
    }

protected:
    // The filter runs before the panel handles the event, so the pair is the state about to be
    // drawn. Returning false lets the painting go on. A caption replaced before any repaint leaves
    // no trace here.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_feld && e->type() == QEvent::Paint) bilder.emplace_back(m_feld->Caption(), m_feld->FloodPercent());
        return false;
    }

private:
    ui::ElastischesFeld* m_feld;
};

// Renders each entry as code=decimals, for example CHF=2, so that one list comparison covers text,
// stored data and order.
QStringList eintraege(const QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i) + u'=' + QString::number(c->itemData(i).toInt());
    return l;
}

// A failed ASSERT leaves only this helper and the calling test runs on, so an unknown code shows
// up as a first failure followed by others.
void waehlen(Währungsangaben& f, const QString& code) {
    const int i = f.Combo1->findText(code);
    ASSERT_GE(i, 0) << code.toStdString();
    f.Combo1->setCurrentIndex(i);
    // QComboBox sends activated only for a choice by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    emit f.Combo1->activated(i);
    QApplication::processEvents();
}

// Compared as whole captions, including the two blanks after the state word.
const QString Ok = QStringLiteral("Status: OK  Währung kann jetzt umgestellt werden!");
const QString Fehler = QStringLiteral("Status: Fehler  Währung kann noch nicht umgestellt werden!");

TEST_F(UmstellungTest, NurDieHauptwaehrungGibtKeineWahl) {
    imFenster([&](Währungsangaben& f) {
        seiteKlicken(f, 1);
        EXPECT_EQ(f.Combo1->count(), 0);
        EXPECT_FALSE(f.Command1[1]->isEnabled());
        // An empty choice still counts as loaded.
        EXPECT_TRUE(f.ListeGeladen);
    });
}

TEST_F(UmstellungTest, OhneBuchungenPruefenNullPaareUndDenKursDesTages) {
    // Both rates start in 2020 and have no end, so they hold on whatever day the test runs. The
    // last values, 2 and 3, are the decimals expected in TDBNumber1[1] after each choice.
    kurs({1, QStringLiteral("CHF"), 0.95, QStringLiteral("EUR"), D(2020, 1, 1), std::nullopt, 2});
    kurs({1, QStringLiteral("USD"), 0.9, QStringLiteral("EUR"), D(2020, 1, 1), std::nullopt, 3});
    imFenster([&](Währungsangaben& f) {
        seiteKlicken(f, 1);
        Panelaufzeichnung panel(f.VSElastic2);
        waehlen(f, QStringLiteral("CHF"));
        EXPECT_TRUE(f.VSElastic2->isVisible());
        EXPECT_EQ(panel.captions(), (QStringList{QStringLiteral("Prüfung Wechselkurse für 0 Buchungen..."), Ok}));
        EXPECT_TRUE(f.Command1[1]->isEnabled());
        EXPECT_EQ(f.TDBNumber1[1]->ValueDouble(), 2);
        // USD has no rate to CHF of its own, but to the old main currency.
        waehlen(f, QStringLiteral("USD"));
        EXPECT_EQ(f.VSElastic2->Caption(), Ok);
        EXPECT_EQ(f.TDBNumber1[1]->ValueDouble(), 3);
    });
}

TEST_F(UmstellungTest, WahlUndPruefungMitFehlendemKurs) {
    alles();
    // Both bookings fall on 15.03.2024, the second at noon and with the code in lower case, so
    // they merge only if the check ignores time of day and case.
    ausfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Brutto, Netto, Währung, Währungsbetrag) VALUES "
               "(20, ?, '20', 10000, 10000, 'USD', 10000), (21, ?, '21', 10000, 10000, 'usd', 10000)",
               {Variant::Datum(D(2024, 3, 15)), Variant::Datum(D(2024, 3, 15) + 0.5)});
    imFenster([&](Währungsangaben& f) {
        seiteKlicken(f, 1);
        // Each code once, the main currency left out; CHF keeps its 2 beside JPY's 0.
        EXPECT_EQ(eintraege(f.Combo1), (QStringList{QStringLiteral("CHF=2"), QStringLiteral("JPY=0")}));
        EXPECT_FALSE(f.Command1[1]->isEnabled());

        Panelaufzeichnung panel(f.VSElastic2);
        waehlen(f, QStringLiteral("CHF"));
        // Days of EUR, JPY and USD bookings; the two USD bookings of one day are one pair.
        EXPECT_EQ(panel.captions(), (QStringList{QStringLiteral("Prüfung Wechselkurse für 8 Buchungen..."), Fehler}));
        // Keeps the fill levels painted during the check alone: the bar has to start at 0, and
        // after the check it is back at 0.
        std::vector<int> fuellung;
        for (const auto& [c, p] : panel.bilder)
            if (c.startsWith(QStringLiteral("Prüfung"))) fuellung.push_back(p);
        // front() on an empty vector is undefined, so the test stops here if nothing was painted.
        ASSERT_FALSE(fuellung.empty());
        EXPECT_EQ(fuellung.front(), 0);
        EXPECT_EQ(f.VSElastic2->FloodPercent(), 0);
        EXPECT_FALSE(f.Command1[1]->isEnabled());
        // The report is built with CR LF, but toPlainText returns plain line feeds. The two USD
        // bookings give a single line.
        EXPECT_EQ(f.Text1->toPlainText(), QStringLiteral("Folgende Wechselkurse für CHF fehlen und müssen zuerst\n"
                                                         "auf der Seite Wechselkurse nachgetragen werden:\n\n"
                                                         "Währung: USD vom: 15.03.2024\n"));
        // The rate entered on the other page reaches the check on return.
        kurs({1, QStringLiteral("CHF"), 1.1, QStringLiteral("USD"), D(2024, 3, 1), D(2024, 3, 15), 2});
        seiteKlicken(f, 0);
        seiteKlicken(f, 1);
        // Coming back to the page hides the old result until a currency is chosen again.
        EXPECT_FALSE(f.VSElastic2->isVisible());
        waehlen(f, QStringLiteral("CHF"));
        EXPECT_EQ(f.VSElastic2->Caption(), Ok);
        EXPECT_TRUE(f.Text1->toPlainText().isEmpty());
        EXPECT_TRUE(f.Command1[1]->isEnabled());
    });
}

TEST_F(UmstellungTest, KnopfEinsStelltUmUndPrueftDanachDieNeueHauptwaehrung) {
    alles();
    imFenster([&](Währungsangaben& f) {
        seiteKlicken(f, 1);
        waehlen(f, QStringLiteral("CHF"));
        ASSERT_TRUE(f.Command1[1]->isEnabled());
        // Drops earlier messages, so that back() below can only be one from the changeover.
        anzeige.meldungen.clear();
        // Scripted replies to the prompts of the changeover. If their number or order changes,
        // this list and the one in ErfolgsmeldungNochImAlleinigenHalt must follow.
        anzeige.antworten = {knopf::vbYes, knopf::vbYes, knopf::vbNo, knopf::vbYes, knopf::vbOK};
        Panelaufzeichnung panel(f.VSElastic2);
        QTest::mouseClick(f.Command1[1], Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_FALSE(anzeige.meldungen.empty());
        EXPECT_EQ(anzeige.meldungen.back().text, QStringLiteral("Die neue Hauptwährung wurde eingestellt!"));
        EXPECT_EQ(anzeige.meldungen.back().knoepfe, knopf::vbOKOnly);
        // Looks for single captions instead of comparing the whole list, because the recorder also
        // sees the check that runs again afterwards.
        EXPECT_TRUE(panel.captions().contains(QStringLiteral("Änderung Hauptwährung für 9 Buchungen...")));
        EXPECT_TRUE(panel.captions().contains(QStringLiteral("Änderung Hauptwährung für 2 Artikel...")));
        EXPECT_EQ(f.Mh3dLabel1->text(), QStringLiteral("CHF"));
        EXPECT_EQ(f.TDBNumber1[0]->ValueDouble(), 2);
        EXPECT_EQ(f.TDBNumber1[1]->ValueDouble(), 2);
        // The check ran again for the currency now set.
        EXPECT_EQ(f.VSElastic2->Caption(), QStringLiteral("Diese Währung ist bereits als Hauptwährung eingestellt."));
        EXPECT_EQ(eintraege(f.Combo1), (QStringList{QStringLiteral("EUR=2"), QStringLiteral("JPY=0")}));
        EXPECT_FALSE(f.Command1[1]->isEnabled());
        // Button 1 is disabled by now and cannot keep the focus.
        EXPECT_EQ(QApplication::focusWidget(), f.Command1[0]);
        // The grid shows the inverted rows.
        EXPECT_EQ(f.TDBGrid1->Zeilenzahl(), 6);
    });
    // The stored client row and the client object in memory must both carry the new currency.
    EXPECT_EQ(zeilen("SELECT Hauptwährung, HauptwährungNachkomma FROM Mandant"), QStringList{QStringLiteral("CHF|2")});
    EXPECT_EQ(m.Hauptwährung, QStringLiteral("CHF"));
}

// The page after a failed check, as the user sees it: every control inside
// the window, the report and the status readable.
TEST_F(UmstellungTest, SeiteHauptwaehrungImBild) {
    kurseAnlegen();
    ausfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Brutto, Netto, Währung, Währungsbetrag) VALUES "
               "(1, ?, '1', 10000, 10000, 'USD', 10000)",
               {Variant::Datum(D(2024, 3, 15))});
    imFenster([&](Währungsangaben& f) {
        seiteKlicken(f, 1);
        waehlen(f, QStringLiteral("CHF"));
        QApplication::processEvents();
        const QRect fenster = f.rect();
        for (QWidget* w : {static_cast<QWidget*>(f.Combo1), static_cast<QWidget*>(f.Text1),
                           static_cast<QWidget*>(f.VSElastic2), static_cast<QWidget*>(f.Command1[1]),
                           static_cast<QWidget*>(f.TDBNumber1[0]), static_cast<QWidget*>(f.TDBNumber1[1]),
                           static_cast<QWidget*>(f.Mh3dLabel1)}) {
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
            // A widget's own position is relative to its parent, so the corner is mapped to the
            // window before the rectangles are compared.
            const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
            EXPECT_TRUE(fenster.contains(r)) << w->objectName().toStdString();
            // A control squeezed to a few pixels would still count as visible and inside the
            // window.
            EXPECT_GT(r.height(), 10) << w->objectName().toStdString();
        }
        EXPECT_EQ(f.VSElastic2->Caption(), Fehler);
        EXPECT_TRUE(f.Text1->toPlainText().contains(QStringLiteral("Währung: USD vom: 15.03.2024")));
        f.grab().save(Bildordner() + QStringLiteral("/waehrungsangaben-hauptwaehrung.png"));
    });
}

// The success is shown while the client is still held alone: a station that
// tries to open it then is refused, and opens it once the message is gone.
class ErfolgBeiHalt : public TestOberflaeche {
public:
    explicit ErfolgBeiHalt(QString pfad) : m_pfad(std::move(pfad)) {}
    std::string beimErfolg;
    // The attempt runs before the base class answers, so the changeover is still waiting inside
    // its message call. The child is ended before the answer goes back, and the base class then
    // records the message and replies from the script as usual.
    int Meldung(const QString& text, int knoepfe, const QString& titel) override {
        if (text == QStringLiteral("Die neue Hauptwährung wurde eingestellt!")) {
            Kindprozess kind = OeffnungsVersuch(m_pfad);
            beimErfolg = kind.hoeren();
            kind.beenden();
        }
        return TestOberflaeche::Meldung(text, knoepfe, titel);
    }

private:
    QString m_pfad;
};

TEST_F(UmstellungTest, ErfolgsmeldungNochImAlleinigenHalt) {
    alles();
    imFenster([&](Währungsangaben& f) {
        seiteKlicken(f, 1);
        waehlen(f, QStringLiteral("CHF"));
        ASSERT_TRUE(f.Command1[1]->isEnabled());
        // Nothing hands schirm to the window, so constructing it has to be enough to draw the
        // messages away from anzeige.
        ErfolgBeiHalt schirm(daten.mandantPfad(1));
        schirm.antworten = {knopf::vbYes, knopf::vbYes, knopf::vbNo, knopf::vbYes, knopf::vbOK};
        QTest::mouseClick(f.Command1[1], Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(schirm.gemeldet(QStringLiteral("Die neue Hauptwährung wurde eingestellt!")));
        // Stays an empty string if the success message never came, which fails here as well.
        EXPECT_EQ(schirm.beimErfolg, "verweigert 3356");
        EXPECT_EQ(f.Mh3dLabel1->text(), QStringLiteral("CHF"));
    });
    // Tried again after imFenster has returned: the same attempt now succeeds and the child exits
    // with 0.
    Kindprozess danach = OeffnungsVersuch(daten.mandantPfad(1));
    EXPECT_EQ(danach.hoeren(), "offen");
    EXPECT_EQ(danach.beenden(), 0);
}

}  // namespace
