// The year-change window: its counts, month locks, settings and buttons,
// the raise through it, the direct link, other working windows, and its
// picture.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>

#include "JahrUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Bildordner.h"
#include "core/Einstellungen.h"
#include "framework/GridAllgemein.h"
#include "maintenance/BuchungsjahrWechsel.h"
#include "maintenance/Jahresabschluss.h"
#include "maintenance/Jahreswechsel.h"

namespace {

// A working window that may refuse to close.
class Nebenfenster : public ui::Arbeitsfenster {
public:
    explicit Nebenfenster(bool weigern) : ui::Arbeitsfenster(QStringLiteral("Nebenfenster")), m_weigern(weigern) {}

protected:
    // Setting cancel keeps the window open, which lets a test play a window that will not go away.
    void Form_Unload(bool& cancel) override { cancel = m_weigern; }

private:
    bool m_weigern;
};

// Fixture for a client in 2024 with one balance account, 1000, that has an opening debit of 100
// and a January credit of 20. The test owns the window through the unique_ptr, and it must be gone
// before the client is taken down.
class JahresFenster : public JahrTest {
protected:
    std::unique_ptr<BuchungsjahrWechsel> fenster;

    void SetUp() override {
        JahrTest::SetUp();
        // The buttons load their pictures from this folder; the hook is global and is therefore
        // cleared again in TearDown.
        Gridumgebung().Grafikverzeichnis = [] { return QStringLiteral(TALDRIN_BINARY_DIR "/app/Grafik/"); };
        konto(QStringLiteral("1000"), QStringLiteral("B"));
        werte(QStringLiteral("1000"), 2024, {{"ABSoll", Euro(100)}, {"Monat01Haben", Euro(20)}});
        // Leaves earlier years to go back to from 2024; the first case of the table test moves the
        // limit to 2024 to switch that off.
        sql(QStringLiteral("UPDATE Mandant SET ErstesBuchungsjahr = 2020"));
    }
    void TearDown() override {
        fenster.reset();
        Gridumgebung().Grafikverzeichnis = nullptr;
        JahrTest::TearDown();
    }
    BuchungsjahrWechsel* oeffnen() {
        fenster = std::make_unique<BuchungsjahrWechsel>();
        fenster->resize(760, 520);
        fenster->show();
        QApplication::processEvents();
        return fenster.get();
    }
    // Closes without pressing a button of the window, the way its title bar does. This path
    // differs from commask_Click(0), which also stores the month locks. Afterwards fenster is
    // null, so a test has to call oeffnen again before using it.
    void titelleisteSchliessen() {
        fenster->close();
        QApplication::processEvents();
        fenster.reset();
    }
    QStringList zahlen() const {
        return {fenster->AnzBuchungen[1]->text(), fenster->AnzBuchungen[2]->text(), fenster->AnzBuchungen[3]->text()};
    }
};

}  // namespace

// Each case prepares the client, opens the window and compares the month it proposes, its three
// counts and the state of its buttons. The proposed month is the first one not locked, and the
// counts refer to that month.
TEST_F(JahresFenster, RandfaelleDesFensters) {
    struct Fall {
        const char* name;
        std::function<void(JahresFenster&)> vorher;
        int monat;                 // chosen in Combo1
        QStringList zahlen;        // total, finalised, open
        bool festschreibenAn, zurueckAn, erhoehenAn;
    };
    const std::vector<Fall> faelle = {
        {"erstes Buchungsjahr", [](JahresFenster& t) { t.sql(QStringLiteral("UPDATE Mandant SET ErstesBuchungsjahr = 2024")); },
         1, {"0", "0", "0"}, false, false, true},
        {"jeder Monat gesperrt",
         [](JahresFenster& t) {
             // With all twelve months locked there is no month to propose, so the selection stays
             // at entry 0 and the counts are zero, even though an open booking exists in May.
             EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("1;").repeated(12));
             t.buchung(1, 2024, 5, 5);
         },
         0, {"0", "0", "0"}, false, true, true},
        {"ein Monat ohne offene Buchungen",
         [](JahresFenster& t) {
             // Two finalised bookings and a placeholder: the total is 2 and not 3, and with
             // nothing open there is nothing to finalise.
             t.buchung(1, 2024, 1, 5, true);
             t.buchung(2, 2024, 1, 6, true);
             t.buchung(3, 2024, 1, 7, false, vb::Variant(true));  // a placeholder does not count
         },
         1, {"2", "2", "0"}, false, true, true},
        {"offene Buchungen im ersten offenen Monat",
         [](JahresFenster& t) {
             // January and February are locked, so March is proposed. Its counts are 2 in total, 1
             // finalised and 1 open; booking 3 is also in March but belongs to 2025 and is left
             // out.
             EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("1;1;0;0;0;0;0;0;0;0;0;0;"));
             t.buchung(1, 2024, 3, 5, true);
             t.buchung(2, 2024, 3, 6);
             t.buchung(3, 2025, 3, 6);
         },
         3, {"2", "1", "1"}, true, true, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Rebuilds the whole environment for each case, so that locks and bookings of one case do
        // not reach the next. The framework's own SetUp before the first case and TearDown after
        // the last keep the calls paired.
        TearDown();
        SetUp();
        f.vorher(*this);
        // Locks written as a setting have to be loaded into the client first, because the window
        // is opened on the loaded state.
        MonatssperrenLaden();
        oeffnen();
        EXPECT_EQ(fenster->Combo1->currentIndex(), f.monat);
        EXPECT_EQ(fenster->Combo1->currentText(),
                  f.monat == 0 ? QStringLiteral("Bitte auswählen") : ZeitraumText(int16_t(f.monat), true));
        EXPECT_EQ(zahlen(), f.zahlen);
        EXPECT_EQ(fenster->commask[3]->isEnabled(), f.festschreibenAn);
        EXPECT_EQ(fenster->commask[2]->isEnabled(), f.zurueckAn);
        EXPECT_EQ(fenster->commask[1]->isEnabled(), f.erhoehenAn);
        EXPECT_TRUE(fenster->Mh3dCheck1[0]->isChecked());
        EXPECT_FALSE(fenster->commask[4]->isVisible());
        EXPECT_EQ(fenster->commask[1]->Caption(), QStringLiteral("Erhöhen auf: 2025"));
        EXPECT_EQ(fenster->commask[2]->Caption(), QStringLiteral("Zurück auf: 2023"));
        EXPECT_EQ(fenster->Mh3dLabel1[4]->text(), QStringLiteral("von-bis: 01.2024 - 12.2024"));
        titelleisteSchliessen();
    }
}

// Compares the two ways of leaving the window: by its title bar the month locks are dropped and
// the options kept, by its own button the locks are stored too.
TEST_F(JahresFenster, SchliessenGegenTitelleiste) {
    oeffnen();
    fenster->monat[4]->setChecked(true);
    fenster->Mh3dCheck1[3]->setChecked(true);
    fenster->Mh3dCheck1[0]->setChecked(false);
    fenster->Option1[1]->setChecked(true);
    titelleisteSchliessen();
    // The month lock is lost, the settings are kept.
    EXPECT_EQ(EinstellungLesen(QStringLiteral("MonatSperre2024")), QString());
    EXPECT_EQ(EinstellungLesen(QStringLiteral("BuchJahrGDPdUDatenErzeugen")), QStringLiteral("1"));
    // The option is stored as -1, the number VB uses for True, while the neighbouring settings use
    // 1.
    EXPECT_EQ(EinstellungLesen(QStringLiteral("BuchJahrFestschreibenPlusMonatsabschluss")), QStringLiteral("-1"));
    EXPECT_EQ(EinstellungLesen(QStringLiteral("BuchJahrAlleBuchungenFestschreiben")), QStringLiteral("1"));
    // Opened again: the carry-forward is checked again, the rest as stored.
    oeffnen();
    // It was unchecked before the close, so seeing it checked proves that this choice is not
    // remembered but set anew on each opening.
    EXPECT_TRUE(fenster->Mh3dCheck1[0]->isChecked());
    EXPECT_TRUE(fenster->Mh3dCheck1[3]->isChecked());
    EXPECT_TRUE(fenster->Option1[1]->isChecked());
    EXPECT_FALSE(fenster->monat[4]->isChecked());
    fenster->monat[4]->setChecked(true);
    fenster->commask_Click(0);
    QApplication::processEvents();
    // The array counts from 0, so monat[4] is the fifth entry, May. The lock has to reach both the
    // stored setting and the client in memory.
    EXPECT_EQ(EinstellungLesen(QStringLiteral("MonatSperre2024")), QStringLiteral("0;0;0;0;1;0;0;0;0;0;0;0;"));
    EXPECT_TRUE(AktiverMandant().Monatssperren[4]);
}

TEST_F(JahresFenster, AndereArbeitsfensterSperrenErhoehenUndVermindern) {
    for (bool weigert : {false, true}) {
        SCOPED_TRACE(weigert ? "ein Fenster weigert sich" : "alle schließen sich");
        // Shown before the year window is opened, so that the window finds it there. In the pass
        // where it agrees to close, the test leaves its deletion to the window itself; the
        // refusing one is still alive and is deleted at the end of the pass.
        auto* neben = new Nebenfenster(weigert);
        neben->show();
        oeffnen();
        EXPECT_FALSE(fenster->commask[1]->isEnabled());
        EXPECT_FALSE(fenster->commask[2]->isEnabled());
        EXPECT_TRUE(fenster->commask[4]->isVisible());
        EXPECT_EQ(fenster->C1Elastic3Text->text(),
                  QStringLiteral("Zum Erhöhen / Vermindern des Buchungsjahres schließen Sie bitte alle geöffneten Arbeitsfenster."));
        fenster->commask_Click(4);
        // The buttons follow the real outcome of the closing: one refusal keeps the year change
        // blocked and the closing button visible.
        EXPECT_EQ(fenster->commask[1]->isEnabled(), !weigert);
        EXPECT_EQ(fenster->commask[2]->isEnabled(), !weigert);
        EXPECT_EQ(fenster->commask[4]->isVisible(), weigert);
        titelleisteSchliessen();
        if (weigert) delete neben;
    }
}

// Goes through the raise with No, with a wrong password and with the right one, then lowers the
// year again. After each of the first two attempts the client must be unchanged.
TEST_F(JahresFenster, ErhoehenUeberDasFenster) {
    buchung(1, 2024, 2, 2);
    oeffnen();
    // No: nothing happens.
    schirm->antworte(knopf::vbNo);
    fenster->commask_Click(1);
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_EQ(schirm->meldungen[0].text,
              QStringLiteral("Möchten Sie die folgende(n) Aktion(en) jetzt durchführen:\r\r- Buchungsjahr erhöhen auf 2025\r"
                             "- Endbestand bei Bestandskonten als Anfangsbestand 2025 einsetzen\r"
                             "- Für 2024 alle Buchungen festschreiben\r- Für 2024 alle Monate abschließen\r\r\r"
                             "Bitte bestätigen Sie die Aktion(en) mit Ja oder brechen Sie mit Nein ab."));
    EXPECT_TRUE(schirm->meldungen[0].titel.endsWith(QStringLiteral(" - Jahreswechsel")));
    EXPECT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2024);
    // A wrong options password: nothing either.
    ASSERT_TRUE(OptionsPasswortSpeichern(2, QStringLiteral("geheim")));
    // From here on, Yes alone is not enough: the raise also asks for the options password, and a
    // wrong one must stop it before any booking is finalised.
    AktiverMandant().GoBDmitOptionspasswort = true;
    prompt->passwoerter = {QStringLiteral("falsch")};
    schirm->antworte(knopf::vbYes);
    fenster->commask_Click(1);
    EXPECT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2024);
    EXPECT_EQ(festgeschrieben(), 0);
    // Yes and the right password.
    prompt->passwoerter = {QStringLiteral("geheim")};
    schirm->antworte(knopf::vbYes);
    fenster->commask_Click(1);
    EXPECT_EQ(prompt->titel.back(), QStringLiteral("Options-Passwort"));
    EXPECT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2025);
    EXPECT_EQ(fenster->Jahr, 2025);
    EXPECT_EQ(fenster->Mh3dLabel1[5]->text(), QStringLiteral("2025"));
    EXPECT_EQ(fenster->commask[1]->Caption(), QStringLiteral("Erhöhen auf: 2026"));
    EXPECT_EQ(festgeschrieben(), 1);
    // The closing balance of 2024 is carried forward: 100 debit less 20 credit gives 80 debit and
    // 0 credit.
    EXPECT_EQ(eroeffnung(QStringLiteral("1000"), 2025), QStringLiteral("80|0"));
    EXPECT_EQ(EinstellungLesen(QStringLiteral("MonatSperre2024")), QStringLiteral("1;").repeated(12));
    EXPECT_EQ(fenster->Combo1->currentIndex(), 1);  // the new year's first open month
    // Lower: no question, the locks of 2025 stored first.
    const size_t fragen = schirm->meldungen.size();
    // Locks January of 2025 without storing it. Lowering has to write it under 2025 before the
    // year changes, otherwise it would be lost or land on 2024, whose months are all closed.
    fenster->monat[0]->setChecked(true);
    fenster->commask_Click(2);
    EXPECT_EQ(schirm->meldungen.size(), fragen);
    EXPECT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2024);
    EXPECT_EQ(EinstellungLesen(QStringLiteral("MonatSperre2025")), QStringLiteral("1;0;0;0;0;0;0;0;0;0;0;0;"));
    // Going back a year does not undo the finalising.
    EXPECT_EQ(festgeschrieben(), 1);
}

TEST_F(JahresFenster, FestschreibenMitMonatsabschluss) {
    buchung(1, 2024, 1, 2);
    buchung(2, 2024, 1, 3);
    oeffnen();
    // Selects finalising together with closing the month, which is why the question below lists
    // both actions.
    fenster->Option1[1]->setChecked(true);
    schirm->antworte(knopf::vbYes);
    fenster->commask_Click(3);
    // The first two messages are read by index, so fewer than two must stop the test here.
    ASSERT_GE(schirm->meldungen.size(), 2u);
    EXPECT_EQ(schirm->meldungen[0].text,
              QStringLiteral("Möchten Sie die folgende(n) Aktion(en) jetzt durchführen:\r\r- Buchungen festschreiben\r"
                             "- den Monat Januar abschließen\r\rBitte bestätigen Sie die Aktion(en) mit Ja oder brechen Sie mit Nein ab."));
    EXPECT_EQ(schirm->meldungen[1].text, QStringLiteral("Es wurden 2 Buchungen erfolgreich festgeschrieben."));
    EXPECT_EQ(festgeschrieben(), 2);
    EXPECT_EQ(EinstellungLesen(QStringLiteral("MonatSperre2024")), QStringLiteral("1;0;0;0;0;0;0;0;0;0;0;0;"));
    // January is now locked, so the window moves on to February, where no booking exists and the
    // counts are zero.
    EXPECT_EQ(fenster->Combo1->currentIndex(), 2);
    EXPECT_EQ(zahlen(), (QStringList{"0", "0", "0"}));
}

// With a direct link the window counts and finalises in the linked journal. Of its two bookings
// only the first belongs to this program, so the counts are 1, 0 and 1, and the carry-forward is
// off and cannot be selected.
TEST_F(JahresFenster, Direktverbindung) {
    morbekVerbinden();
    morbekBuchung(1, 1, true);
    morbekBuchung(2, 1, false);  // Morbek's own booking
    buchung(3, 2024, 1, 4);      // the client's own journal is not used
    oeffnen();
    EXPECT_FALSE(fenster->Mh3dCheck1[0]->isChecked());
    EXPECT_FALSE(fenster->Mh3dCheck1[0]->isEnabled());
    EXPECT_EQ(zahlen(), (QStringList{"1", "0", "1"}));
    schirm->antworte(knopf::vbYes);
    fenster->commask_Click(3);
    dao::Database& m = AktiverMandant().DirektDatenbank;
    dao::Recordset rs = m.OpenRecordset(QStringLiteral("SELECT LfdNr, StapelNr, IsDate(Festschreibungsdatum) FROM Journal ORDER BY LfdNr"),
                                        dao::dbOpenSnapshot);
    QStringList zeilen;
    while (!rs.Eof()) {
        // Builds number, batch and a j or n for a valid finalising date. Booking 1 has to come
        // back as 1|-1|j, while booking 2 keeps its batch 7 and has no date.
        zeilen << vb::CStr(rs.Wert(0)) + u'|' + vb::CStr(rs.Wert(1)) + u'|' + (vb::CBool(rs.Wert(2)) ? u'j' : u'n');
        rs.MoveNext();
    }
    rs.Close();
    EXPECT_EQ(zeilen, (QStringList{"1|-1|j", "2|7|n"}));
    EXPECT_EQ(festgeschrieben(), 0);
    // The raise skips the archive without a message.
    fenster->Mh3dCheck1[3]->setChecked(true);
    bool archiviert = false;
    // The replacement records that it was called; the assignment inside the return also reports
    // success. It refers to a local variable and is therefore removed right after the click.
    JahresarchivroutineSetzen([&](int16_t, QString&, bool) { return archiviert = true; });
    schirm->meldungen.clear();
    schirm->antworte(knopf::vbYes);
    fenster->commask_Click(1);
    JahresarchivroutineSetzen(nullptr);
    EXPECT_EQ(AktiverMandant().AktuellesBuchungsjahr, 2025);
    EXPECT_FALSE(archiviert);
    EXPECT_EQ(schirm->meldungen.size(), 1u);  // the question only
}

TEST_F(JahresFenster, Bild) {
    buchung(1, 2024, 3, 5, true);
    buchung(2, 2024, 3, 6);
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("1;1;0;0;0;0;0;0;0;0;0;0;"));
    // Needed before opening, so that the window sees January and February as locked and proposes
    // March with its two bookings.
    MonatssperrenLaden();
    oeffnen();
    QApplication::processEvents();
    const QImage bild = fenster->grab().toImage();
    EXPECT_TRUE(bild.save(Bildordner() + QStringLiteral("/buchungsjahr_wechsel.png")));
    // The arrow buttons draw their pictures: more than a few colours in them.
    const QRect r(fenster->commask[1]->mapTo(fenster.get(), QPoint(0, 0)), fenster->commask[1]->size());
    QSet<QRgb> farben;
    // Reads each pixel of the button, since its picture is small. A missing picture would leave
    // little more than the background and text colours.
    for (int y = r.top(); y < r.bottom(); ++y)
        for (int x = r.left(); x < r.right(); ++x) farben.insert(bild.pixel(x, y));
    EXPECT_GT(farben.size(), 3);
    EXPECT_EQ(zahlen(), (QStringList{"2", "1", "1"}));
}
