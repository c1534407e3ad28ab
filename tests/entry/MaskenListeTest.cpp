// The booking mask as a user drives it by keys and clicks: the list, the
// form and "Löschen" stand on one booking after a deletion and a save; a new
// booking takes over only the fields the copy options name and the VAT
// account of its contra account; a refused date stays as typed. The client
// file is read back by SQL.

#include <QLineEdit>
#include <QTest>

#include "MaskenUmgebung.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

class MaskenListeTest : public MaskenTest {
protected:
    void SetUp() override {
        MaskenTest::SetUp();
        konto(QStringLiteral("1576"), "V", "Vorsteuer 19 %");
        konto(QStringLiteral("4910"), "A", "Porto");
        konto(QStringLiteral("4930"), "A", "Bürobedarf");
        db().SqliteAusfuehren("UPDATE Konten SET USTProzent = 19 WHERE KontoNr = '1576'");
        db().SqliteAusfuehren("UPDATE Konten SET AutomatikUST = '1576' WHERE KontoNr = '4930'");
        umsatzsteuerUndEuro();
        // Amounts typed as on a German desktop.
        m.Dezimaltrennzeichen = QStringLiteral(",");
        m.Tausendertrennzeichen = QStringLiteral(".");
        Optionen().NeuEingabeFortsetzen = false;
    }

    ui::TDBGrid* liste() const { return fenster->TDBGrid1; }
    int spalte(const QString& feld) const {
        for (int i = 0; i < liste()->Columns().Count(); ++i)
            if (liste()->Columns(i).DataField().compare(feld, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    int lfdSpalte() const { return spalte(QStringLiteral("LfdNr")); }
    // The running numbers the list shows, top to bottom, and the marked one.
    QStringList gelistet() const {
        QStringList l;
        const int c = lfdSpalte();
        for (long z = 0; z < liste()->Zeilenzahl(); ++z) l << liste()->Zelltext(z, c).trimmed();
        return l;
    }
    QString markiert() const { return liste()->Zelltext(liste()->AktuelleZeile(), lfdSpalte()).trimmed(); }
    QString imFormular() const { return QString::number(vb::CLng(fenster->LfdNr->Value())); }
    // The stored bookings (no placeholder), by SQL.
    QStringList gespeichert() {
        QStringList l;
        dao::Anweisung a(db(), "SELECT LfdNr FROM Journal WHERE IFNULL(Neubuchung, 0) = 0 ORDER BY LfdNr");
        while (a.Schritt()) l << QString::number(vb::CLng(a.Spalte(0)));
        return l;
    }
    // A stored field as the engine types it.
    vb::Variant wertVon(long lfdNr, const char* feld) {
        dao::Recordset rs = journal();
        rs.Seek("=", vb::Variant(int32_t(lfdNr)));
        return rs.NoMatch() ? vb::Variant() : rs.Wert(feld);
    }

    // March's debit and credit of an account together, as posted.
    vb::Currency bewegung(const char* kto) {
        vb::Currency s;
        for (bool haben : {false, true}) {
            const auto w = wert(U(kto), 2024, haben ? HabenSpalte(3) : SollSpalte(3));
            if (w && !w->istNull()) s += vb::CCur(*w);
        }
        return s;
    }

    QWidget* fokus() const { return QApplication::focusWidget(); }
    void taste(Qt::Key k, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        ASSERT_TRUE(fokus());
        QTest::keyClick(fokus(), k, mod);
        QApplication::processEvents();
    }
    void tippen(const QString& text) {
        ASSERT_TRUE(fokus());
        QTest::keyClicks(fokus(), text);
        QApplication::processEvents();
    }
    // A click into the text of a field, as the user moves there.
    void klicken(QWidget* feld) {
        QWidget* z = feld;
        if (auto* c = qobject_cast<ui::TDBCombo*>(feld)) z = c->zeile();
        else if (auto* e = qobject_cast<ui::Eingabefeld*>(feld)) z = e->editor();
        QTest::mouseClick(z, Qt::LeftButton, {}, QPoint(4, z->height() / 2));
        QApplication::processEvents();
        // What the field holds is typed over.
        if (auto* l = qobject_cast<QLineEdit*>(z)) {
            QTest::keyClick(l, Qt::Key_Home);
            QTest::keyClick(l, Qt::Key_End, Qt::ShiftModifier);
            QApplication::processEvents();
        }
    }
    // Source and contra account and the gross amount, each field reached by a click.
    void kontenUndBetragTippen(const char* ausgang, const char* gegen, const char* brutto) {
        klicken(fenster->KontoAusgang);
        tippen(QString::fromUtf8(ausgang));
        klicken(fenster->KontoGegen);
        tippen(QString::fromUtf8(gegen));
        klicken(fenster->TDBNumber1[0]);
        tippen(QString::fromUtf8(brutto));
    }
    void zeileKlicken(long zeile) {
        ui::GridAnsicht* a = liste()->ansicht();
        // The first column the list shows.
        QRect r;
        for (int c = 0; c < liste()->Columns().Count() && r.isEmpty(); ++c)
            r = a->visualRect(a->model()->index(int(zeile), c)).intersected(a->viewport()->rect());
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(a->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
    bool imFeld(QWidget* feld) const {
        QWidget* f = fokus();
        return f && (f == feld || feld->isAncestorOf(f));
    }
};

// A message box as a window manager shows it: it takes the activation, and
// the mask's window gets it back only once the box is gone.
class AktivierendeBox : public TestOberflaeche {
public:
    QWidget box;
    int Meldung(const QString& text, int knoepfe, const QString& titel) override {
        const int antwort = TestOberflaeche::Meldung(text, knoepfe, titel);
        box.show();
        QApplication::setActiveWindow(&box);
        // Its own loop runs what the lost focus brought about.
        QApplication::processEvents();
        return antwort;
    }
    void schliessen(QWidget* fenster) {
        box.hide();
        QApplication::setActiveWindow(fenster->window());
        QApplication::processEvents();
    }
};

}  // namespace

// Each deletion drops its row at once; the marked row, the form and the next
// "Löschen" are the same booking, also after a click on another row.
TEST_F(MaskenListeTest, NachDemLoeschenZeigenListeUndFormularDieselbeBuchung) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5 + i)));
    ASSERT_TRUE(oeffnen());
    ASSERT_TRUE(imFeld(liste()));
    ASSERT_EQ(gelistet(), (QStringList{"1", "2", "3", "4", "5"}));
    struct Schritt {
        long klickZeile;  // -1: no click
        const char* geloescht;
        QStringList danach;
        const char* steht;
    };
    const Schritt schritte[] = {
        {-1, "1", {"2", "3", "4", "5"}, "2"},
        {2, "4", {"2", "3", "5"}, "5"},
        {2, "5", {"2", "3"}, "3"},  // the last row: the one before it follows
    };
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(s.geloescht);
        if (s.klickZeile >= 0) zeileKlicken(s.klickZeile);
        ASSERT_EQ(markiert(), QString::fromUtf8(s.geloescht));
        ASSERT_EQ(imFormular(), QString::fromUtf8(s.geloescht));
        anzeige.antworte(knopf::vbYes);
        taste(Qt::Key_L, Qt::AltModifier);
        ASSERT_FALSE(anzeige.meldungen.empty());
        EXPECT_EQ(anzeige.meldungen.back().text, QStringLiteral("Möchten Sie die aktuelle Buchung löschen?"));
        EXPECT_EQ(gespeichert(), s.danach);
        EXPECT_EQ(gelistet(), s.danach);
        EXPECT_EQ(markiert(), QString::fromUtf8(s.steht));
        EXPECT_EQ(imFormular(), QString::fromUtf8(s.steht));
        EXPECT_EQ(aktuelleLfdNr(), vb::CLng(vb::Variant(QString::fromUtf8(s.steht))));
    }
}

// F9, typed, F9: each saved booking is listed at once and marked; with the
// entry going on, too.
TEST_F(MaskenListeTest, GespeicherteBuchungStehtSofortInDerListe) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    for (bool weiter : {false, true}) {
        SCOPED_TRACE(weiter);
        Optionen().NeuEingabeFortsetzen = weiter;
        ASSERT_TRUE(oeffnen());
        const QStringList vorher = gelistet();
        taste(Qt::Key_F9);
        ASSERT_TRUE(fenster->Bearbeitung);
        const long neu = fenster->NeueLfdNr;
        ASSERT_TRUE(imFeld(fenster->TDBDate1));
        tippen(QStringLiteral("12.03.2024"));
        kontenUndBetragTippen("1000", "4400", "23,80");
        taste(Qt::Key_F9);
        ASSERT_EQ(vb::CCur(wertVon(neu, "Brutto")), C("23.80")) << (anzeige.meldungen.empty() ? "" : anzeige.meldungen.back().text.toStdString());
        EXPECT_EQ(vb::CLng(wertVon(neu, "Neubuchung")), 0);
        EXPECT_EQ(gelistet(), vorher + QStringList{QString::number(neu)});
        if (!weiter) {
            EXPECT_FALSE(fenster->Bearbeitung);
            EXPECT_EQ(markiert(), QString::number(neu));
            EXPECT_EQ(imFormular(), QString::number(neu));
        } else {
            // The next entry is open; Escape drops its placeholder and the list stays.
            EXPECT_TRUE(fenster->NeueBuchung);
            taste(Qt::Key_Escape);
            EXPECT_FALSE(fenster->Bearbeitung);
            EXPECT_EQ(gelistet(), vorher + QStringList{QString::number(neu)});
        }
        schliessen();
    }
}

// Alt+E, the amount typed over, F9: the list shows the amount saved.
TEST_F(MaskenListeTest, GeaenderteBuchungZeigtSichInDerListe) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(buchen("1000", "4400", false, "20", D(2024, 1, 6)));
    ASSERT_TRUE(oeffnen());
    const int brutto = spalte(QStringLiteral("Brutto"));
    ASSERT_GE(brutto, 0);
    const QString vorher = liste()->Zelltext(0, brutto);
    taste(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(fenster->Bearbeitung);
    klicken(fenster->TDBNumber1[0]);
    tippen(QStringLiteral("12,34"));
    taste(Qt::Key_F9);
    ASSERT_FALSE(fenster->Bearbeitung) << (anzeige.meldungen.empty() ? "" : anzeige.meldungen.back().text.toStdString());
    EXPECT_EQ(vb::CCur(wertVon(1, "Brutto")), C("12.34"));
    EXPECT_NE(liste()->Zelltext(0, brutto), vorher);
    EXPECT_TRUE(liste()->Zelltext(0, brutto).contains(QStringLiteral("12,34"))) << liste()->Zelltext(0, brutto).toStdString();
    EXPECT_EQ(markiert(), QStringLiteral("1"));
    EXPECT_EQ(gelistet(), (QStringList{"1", "2"}));
}

// F9 from a booking with VAT account 1576: the new one takes over only the
// ticked copy fields, and its VAT account follows the contra account typed.
TEST_F(MaskenListeTest, NeueBuchungUebernimmtNurDieKopierfelderUndDenUStSchluessel) {
    Buchung b;
    b.lfdNr = naechste++;
    b.ea = true;
    b.brutto = V("119");
    b.netto = V("100");
    b.ust = V("19");
    b.ustKonto = K("1576");
    b.ausgang = K("1000");
    b.gegen = K("4930");
    b.datum = D(2024, 3, 4);
    ASSERT_TRUE(neu(b));
    // Kopierfelder: Ausgangskonto ticked, Gegenkonto and USt-Konto not.
    Optionen().BuchungsMaskeKopierfeld.fill(false);
    Optionen().BuchungsMaskeKopierfeld[5] = true;
    struct Fall {
        const char* gegen;
        const char* ustKonto;
        const char* ust;
    };
    const Fall faelle[] = {{"4910", "", "0"}, {"4930", "1576", "1.36"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.gegen);
        ASSERT_TRUE(oeffnen(0, 1));
        ASSERT_EQ(vb::CStr(fenster->Data1->Recordset().Wert("UStKonto")), QStringLiteral("1576"));
        const vb::Currency ustVorher = bewegung("1576");
        taste(Qt::Key_F9);
        ASSERT_TRUE(fenster->NeueBuchung);
        const long neu = fenster->NeueLfdNr;
        EXPECT_EQ(fenster->KontoAusgang->BoundText(), QStringLiteral("1000"));
        EXPECT_EQ(fenster->KontoGegen->BoundText(), QString());
        EXPECT_EQ(fenster->KontoUSt->BoundText(), QString());
        tippen(QStringLiteral("08.03.2024"));
        klicken(fenster->KontoGegen);
        tippen(QString::fromUtf8(f.gegen));
        klicken(fenster->TDBNumber1[0]);
        EXPECT_EQ(fenster->KontoUSt->BoundText(), QString::fromUtf8(f.ustKonto));
        tippen(QStringLiteral("8,50"));
        taste(Qt::Key_F9);
        ASSERT_FALSE(fenster->Bearbeitung) << (anzeige.meldungen.empty() ? "" : anzeige.meldungen.back().text.toStdString());
        EXPECT_EQ(vb::CCur(wertVon(neu, "Brutto")), C("8.50"));
        EXPECT_EQ(vb::CCur(wertVon(neu, "UStBetrag")), C(f.ust));
        EXPECT_EQ(vb::CCur(wertVon(neu, "Netto")), C("8.50") - C(f.ust));
        const vb::Variant ustKonto = wertVon(neu, "UStKonto");
        EXPECT_EQ(ustKonto.istNull() ? QString() : vb::CStr(ustKonto), QString::fromUtf8(f.ustKonto));
        EXPECT_EQ(bewegung("1576"), ustVorher + C(f.ust));
        schliessen();
    }
}

// A date outside the booking year typed, then Enter (or Tab): the message,
// and the field keeps the typed text with the focus; F9 refuses it again
// and stores nothing; a date of the year typed over it is saved.
TEST_F(MaskenListeTest, DatumAusserhalbDesJahresBleibtWieGetippt) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    for (Qt::Key weiter : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(weiter);
        ASSERT_TRUE(oeffnen());
        const QStringList vorher = gespeichert();
        taste(Qt::Key_F9);
        ASSERT_TRUE(imFeld(fenster->TDBDate1));
        const long neu = fenster->NeueLfdNr;
        tippen(QStringLiteral("15.12.2023"));
        AktivierendeBox meldung;
        taste(weiter);
        QApplication::processEvents();
        meldung.schliessen(fenster);
        ASSERT_EQ(meldung.meldungen.size(), 1u);
        EXPECT_TRUE(meldung.meldungen[0].text.startsWith(U("Das Eingabedatum ist außerhalb des zugelassenen Bereichs!")));
        EXPECT_EQ(fenster->TDBDate1->Text(), QStringLiteral("15.12.2023"));
        EXPECT_TRUE(imFeld(fenster->TDBDate1));
        // The next F9 stores nothing and says so again.
        taste(Qt::Key_F9);
        meldung.schliessen(fenster);
        EXPECT_EQ(meldung.meldungen.size(), 2u);
        EXPECT_TRUE(fenster->Bearbeitung);
        EXPECT_EQ(gespeichert(), vorher);
        EXPECT_EQ(fenster->TDBDate1->Text(), QStringLiteral("15.12.2023"));
        // Corrected, the booking takes the date typed.
        taste(Qt::Key_Home);
        taste(Qt::Key_End, Qt::ShiftModifier);
        tippen(QStringLiteral("15.12.2024"));
        kontenUndBetragTippen("1000", "4400", "5");
        taste(Qt::Key_F9);
        ASSERT_FALSE(fenster->Bearbeitung) << meldung.meldungen.back().text.toStdString();
        EXPECT_EQ(vb::CDate(wertVon(neu, "Belegdatum")), D(2024, 12, 15));
        schliessen();
    }
}

namespace {

// The amount typed by keys as users type it: a dot that groups no three
// digits is the decimal comma (the keypad's key); a letter is not taken at
// its key (the field shows what counts); a text that is no number saves
// nothing, and never a changed amount.
TEST_F(MaskenListeTest, BetragWieGetipptOderGarNicht) {
    const struct {
        const char* getippt;
        const char* gespeichert;  // nullptr: nothing saved
    } faelle[] = {{"1.5", "1.50"}, {"0.75", "0.75"}, {"1.234,56", "1234.56"}, {"12,5", "12.50"}, {"1.000", "1000"},
                  {"12a", "12"}, {"1,2,3", nullptr}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.getippt);
        ASSERT_TRUE(oeffnen());
        const QStringList vorher = gespeichert();
        taste(Qt::Key_F9);
        ASSERT_TRUE(fenster->Bearbeitung);
        const long neu = fenster->NeueLfdNr;
        ASSERT_TRUE(imFeld(fenster->TDBDate1));
        tippen(QStringLiteral("12.03.2024"));
        kontenUndBetragTippen("1000", "4400", f.getippt);
        if (f.gespeichert) EXPECT_EQ(vb::CCur(vb::Variant(fenster->TDBNumber1[0]->Text())), C(f.gespeichert)) << "shown before F9";
        taste(Qt::Key_F9);
        if (f.gespeichert) {
            ASSERT_EQ(gespeichert(), vorher + QStringList{QString::number(neu)});
            EXPECT_EQ(vb::CCur(wertVon(neu, "Brutto")), C(f.gespeichert));
        } else {
            EXPECT_EQ(gespeichert(), vorher) << "saved: " << vb::CStr(wertVon(neu, "Brutto")).toStdString();
        }
        schliessen();
        EXPECT_EQ(gespeichert().size(), vorher.size() + (f.gespeichert ? 1 : 0));
        anzeige.meldungen.clear();
    }
}

}  // namespace
