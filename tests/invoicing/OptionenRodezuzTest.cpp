// The invoicing options window: what OK and Abbruch leave in each store, the
// range of the decimals, a second station holding the client row or raising
// the last invoice number, and one picture per tab.

#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "RechnungUmgebung.h"
#include "common/Bildordner.h"
#include "common/Kindprozess.h"
#include "core/Rechnungsoptionen.h"
#include "invoicing/OptionenRodezuz.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"

namespace {

// Fixture that puts the options into a known state and opens the window modally for a step given
// by the test. The helpers read the client row and the ini directly, so checks do not depend on
// what the window shows.
class Optionenfenster : public RechnungTest {
protected:
    std::unique_ptr<OptionenRodezuz> fenster;
    void SetUp() override {
        RechnungTest::SetUp();
        // The options in memory outlive a single test, so they are reset along with the client
        // row. The row and AktiverMandant() must both start with 2 decimals, and the number
        // formats are set last because they follow from that number.
        RgOptionen() = Rechnungsoptionen{};
        sql(QStringLiteral("UPDATE Mandant SET Kopfzeile1 = 'Alt', MengeNachkomma = 2, EinzelpreisNachkomma = 2"));
        AktiverMandant().MengeNachkomma = 2;
        ZahlenformateSetzen();
    }
    void TearDown() override {
        // The window goes first, while the environment that the base class tears down still
        // exists.
        fenster.reset();
        RechnungTest::TearDown();
    }
    // Shown modally as the invoice window shows it; tun runs inside, and
    // the window is closed afterwards if tun left it open.
    void imFenster(const std::function<void(OptionenRodezuz*)>& tun) {
        fenster = std::make_unique<OptionenRodezuz>();
        fenster->resize(640, 420);
        OptionenRodezuz* f = fenster.get();
        // ZeigenModal returns only when the window is closed, so the step is queued beforehand and
        // runs inside the modal event loop. If the window stayed open after it, the test would
        // hang.
        QTimer::singleShot(0, f, [f, tun] {
            QApplication::processEvents();
            tun(f);
            if (f->isVisible()) f->reject();
        });
        f->ZeigenModal();
        fenster.reset();
    }
    QString mandant(const char* feld) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT %1 FROM Mandant").arg(QString::fromUtf8(feld)), dao::dbOpenSnapshot);
        // The marker keeps a Null in the column apart from an empty text.
        return rs.Wert(0).istNull() ? QStringLiteral("<Null>") : vb::CStr(rs.Wert(0));
    }
    static QString ini(const char* abschnitt, const char* schluessel) {
        // The default marks a key that was never written, which is how the tests recognise that
        // Abbruch stored nothing.
        return IniLesen({}, QString::fromUtf8(abschnitt), QString::fromUtf8(schluessel), QStringLiteral("<fehlt>"));
    }
    // Changes options bound for the client row, the settings and the ini. The expected values in
    // OkUndAbbruchInJedemSpeicher belong to these inputs, so change both together.
    void aendern(OptionenRodezuz* f) {
        f->Text1[0]->setText(QStringLiteral("Neu"));
        f->NK[0]->setValue(vb::Variant(int16_t(3)));
        f->LtzRgNr->setText(QStringLiteral("RE-7"));
        f->Kopierfeld[1]->setValue(1);
        f->Rechenart[1]->setChecked(true);
        f->Umsatz[1]->setChecked(true);
        f->Zahlbetrag->setValue(0);
        f->Neueingabe->setValue(1);
        f->TDBNumber1->setValue(vb::Variant::Null());
        f->Combo3->setCurrentIndex(f->Combo3->findText(QStringLiteral("Betreff")));
    }
};

}  // namespace

TEST_F(Optionenfenster, OkUndAbbruchInJedemSpeicher) {
    // Abbruch runs first so that it is checked against untouched stores. OK comes second and
    // leaves the values that the reopened window must show.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Abbruch");
        imFenster([&](OptionenRodezuz* f) {
            // Holds in both passes: no last number is stored yet, and the field then shows ten
            // zeros.
            EXPECT_EQ(f->LtzRgNr->Text(), QStringLiteral("0000000000"));
            aendern(f);
            f->MButton1_Click(ok ? 1 : 0);
        });
        EXPECT_EQ(mandant("Kopfzeile1"), ok ? QStringLiteral("Neu") : QStringLiteral("Alt"));
        EXPECT_EQ(mandant("MengeNachkomma"), ok ? QStringLiteral("3") : QStringLiteral("2"));
        // The number is stored at the full field width of ten, "RE-7" plus six blanks. Other
        // checks trim it before comparing.
        EXPECT_EQ(EinstellungLesen(QStringLiteral("LetzteRgNr:"), vb::Variant(), false, true),
                  ok ? QStringLiteral("RE-7      ") : QString());
        EXPECT_EQ(EinstellungLesen(QStringLiteral("UmsatzVerbuchung:")), ok ? QStringLiteral("0") : QString());
        EXPECT_EQ(ini("AlleMandanten", "RgMaskeKopierfeld1"), ok ? QStringLiteral("-1") : QStringLiteral("<fehlt>"));
        EXPECT_EQ(ini("AlleMandanten", "RgRechenartVorgabe"), ok ? QStringLiteral("0") : QStringLiteral("<fehlt>"));
        EXPECT_EQ(ini("AlleMandanten", "RgNeueingabeFortsetzen"), ok ? QStringLiteral("-1") : QStringLiteral("<fehlt>"));
        EXPECT_EQ(ini("Rechnungsmaske", "VorgabeUStKürzel"), ok ? QStringLiteral("-1") : QStringLiteral("<fehlt>"));
        EXPECT_EQ(ini("Rechnungsmaske", "Speicherfeld"), ok ? QStringLiteral("Betreff") : QStringLiteral("<fehlt>"));
        // The second choice of Rechenart and of Umsatz stands for false, and so does the cleared
        // Zahlbetrag, so these three flags are the reverse of ok. In the stores, true is "-1" and
        // false is "0".
        EXPECT_EQ(RgOptionen().RgMaskeKopierfeld[1], ok);
        EXPECT_EQ(RgOptionen().RgRechenartVorgabe, !ok);
        EXPECT_EQ(RgOptionen().UmsatzVerbuchung, !ok);
        EXPECT_EQ(RgOptionen().RgZahlungsbetragAnzeigen, !ok);
        EXPECT_EQ(AktiverMandant().MengeNachkomma, ok ? 3 : 2);
        // The format follows the decimals of the quantity: 3 decimals give "0.000" in both the
        // positive and the negative section.
        EXPECT_EQ(AktiverMandant().Zahlenformate[7],
                  ok ? QStringLiteral("###,###,##0.000;-###,###,##0.000") : QStringLiteral("###,###,##0.00;-###,###,##0.00"));
        EXPECT_TRUE(schirm->meldungen.empty());
    }
    // The next opening shows what OK stored.
    imFenster([](OptionenRodezuz* f) {
        EXPECT_TRUE(f->Rechenart[1]->isChecked());
        EXPECT_TRUE(f->Umsatz[1]->isChecked());
        EXPECT_EQ(f->Combo3->currentText(), QStringLiteral("Betreff"));
        EXPECT_TRUE(f->TDBNumber1->Value().istNull());
        EXPECT_EQ(f->Text1[0]->Text(), QStringLiteral("Neu"));
    });
}

TEST_F(Optionenfenster, EnterSchliesstNichtUndBereichsmeldung) {
    imFenster([](OptionenRodezuz* f) {
        f->activateWindow();
        f->LtzRgNr->setFocus();
        QApplication::processEvents();
        // The key goes to the widget that has the focus, as a real key press would, or to the
        // window if none has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(f->isVisible());
        ui::AntwortSkript skript;
        // The range message is triggered directly. The script has to exist before the call so that
        // it receives the message box.
        f->NK[0]->InvalidRange();
        ASSERT_EQ(skript.meldungen().size(), 1u);
        EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(QStringLiteral("Die Eingabe liegt nicht im festgelegten Bereich!")));
    });
}

TEST_F(Optionenfenster, ZweiteStationHaeltDieMandantenzeile) {
    const std::string pfad = daten->mandantPfad(1).toStdString();
    // The child process plays the second station. The path is captured by value, and the two sides
    // take turns by messages, so the row is certainly locked while the window saves.
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(QString::fromStdString(pfad));
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Mandant"), dao::dbOpenDynaset, 0, dao::dbPessimistic);
        // With pessimistic locking the row is locked from Edit on, not only at Update, so the lock
        // can be held without changing anything.
        rs.Edit();
        k.melden("gesperrt");
        k.warten();
        rs.CancelUpdate();
        rs.Close();
        d.Close();
        k.melden("frei");
    });
    ASSERT_EQ(kind.hoeren(), "gesperrt");
    imFenster([this](OptionenRodezuz* f) {
        aendern(f);
        f->MButton1_Click(1);
    });
    // The lock is released only after the window has closed, so the whole saving ran against the
    // locked row.
    kind.sagen("los");
    EXPECT_EQ(kind.hoeren(), "frei");
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Folgende Einstellungen konnten nicht gespeichert werden:")));
    EXPECT_EQ(mandant("Kopfzeile1"), QStringLiteral("Alt"));
    // The value in memory must stay at 2 as well, otherwise amounts would be formatted with
    // decimals that the client row does not have.
    EXPECT_EQ(AktiverMandant().MengeNachkomma, 2);
    EXPECT_EQ(AktiverMandant().Zahlenformate[7], QStringLiteral("###,###,##0.00;-###,###,##0.00"));
    // the other options are stored all the same
    EXPECT_EQ(ini("AlleMandanten", "RgNeueingabeFortsetzen"), QStringLiteral("-1"));
    EXPECT_EQ(EinstellungLesen(QStringLiteral("LetzteRgNr:")).trimmed(), QStringLiteral("RE-7"));
}

TEST_F(Optionenfenster, LetzteNummerNurWennGeaendert) {
    EinstellungSchreiben(QStringLiteral("LetzteRgNr:"), QStringLiteral("RE-0010"));
    imFenster([](OptionenRodezuz* f) {
        EXPECT_EQ(f->LtzRgNr->Text(), QStringLiteral("RE-0010   "));
        // Another station issues numbers meanwhile.
        EinstellungSchreiben(QStringLiteral("LetzteRgNr:"), QStringLiteral("RE-0012"));
        // The field was not touched, so OK must not write back the old "RE-0010" it still shows;
        // the "RE-0012" stored meanwhile stays.
        f->MButton1_Click(1);
    });
    EXPECT_EQ(EinstellungLesen(QStringLiteral("LetzteRgNr:")).trimmed(), QStringLiteral("RE-0012"));
    imFenster([](OptionenRodezuz* f) {
        EinstellungSchreiben(QStringLiteral("LetzteRgNr:"), QStringLiteral("RE-0014"));
        // A number changed by hand does win, even over the "RE-0014" that was stored after the
        // window opened.
        f->LtzRgNr->setText(QStringLiteral("RE-0100"));
        f->MButton1_Click(1);
    });
    EXPECT_EQ(EinstellungLesen(QStringLiteral("LetzteRgNr:")).trimmed(), QStringLiteral("RE-0100"));
}

TEST_F(Optionenfenster, BildJederSeite) {
    imFenster([](OptionenRodezuz* f) {
        for (int i = 0; i < 2; ++i) {
            f->VideoSoftIndexTab1->setCurrentIndex(i);
            // Lets the newly selected tab be laid out and painted before its picture is taken.
            QApplication::processEvents();
            const QImage bild = f->grab().toImage();
            EXPECT_FALSE(bild.isNull());
            EXPECT_TRUE(bild.save(Bildordner() + QStringLiteral("/rechnungsoptionen_%1.png").arg(i)));
        }
    });
}
