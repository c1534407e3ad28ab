// The client list in its three modes, on a data folder of fixture clients.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTest>

#include "WartungUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Bildordner.h"
#include "common/Zweitstation.h"
#include "framework/GridAllgemein.h"
#include "maintenance/MandantWechselForm.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

class MandantWechsel : public WartungTest {
protected:
    std::unique_ptr<MandantWechselForm> fenster;
    std::function<void(int16_t, bool&, bool)> vorherAktivieren = MandantWechselAktivieren;
    int stammdaten = 0;

    void SetUp() override {
        WartungTest::SetUp();
        Gridumgebung().Grafikverzeichnis = [] { return QStringLiteral(TALDRIN_BINARY_DIR "/app/Grafik/"); };
        MandantendatenZeigen = [this] { ++stammdaten; };
        mandanten({{1, "Bäckerei Kunz"}, {2, "Autohaus Berg"}, {7, "Blumen Adam"}});
    }
    void TearDown() override {
        fenster.reset();
        MandantWechselAktivieren = vorherAktivieren;
        MandantendatenZeigen = nullptr;
        Gridumgebung().Grafikverzeichnis = nullptr;
        WartungTest::TearDown();
    }
    MandantWechselForm* oeffnen(int16_t modus) {
        fenster = std::make_unique<MandantWechselForm>();
        fenster->ActArt = modus;
        fenster->resize(700, 450);
        fenster->show();
        QApplication::processEvents();
        return fenster.get();
    }
    void schliessen() {
        fenster->close();
        QApplication::processEvents();
        fenster.reset();
    }
    bool aktionAn() const { return fenster->Command1[1]->isEnabled(); }
    // The numbers of the grid's rows in their order.
    QStringList gridNummern() const {
        QStringList n;
        for (long z = 0; z < fenster->TDBGrid1->Zeilenzahl(); ++z) n << fenster->TDBGrid1->Zelltext(z, 0);
        return n;
    }
    long gewaehlteZeile() const {
        long z = 0;
        if (fenster->TDBGrid1->SelBookmarks().Count() != 1) return -1;
        ui::ArrayZeile(fenster->TDBGrid1->SelBookmarks().Item(0), z);
        return z;
    }
    void nummerTippen(int nr) {
        fenster->MandantNr->setFocus();
        fenster->Suchmodus = true;
        fenster->MandantNr->setValue(vb::Variant(int32_t(nr)));
    }
    bool erster_offen(int16_t nr) const {
        return AktiverMandant().AktiveMandantNr == nr && AktiverMandant().MandantDatenbank.istOffen() &&
               AktiverMandant().MandantDatenbank.Name().endsWith(MandantDateiname(nr));
    }
};

TEST_F(MandantWechsel, EroeffnungUndSucheJeModus) {
    // New: the number after the highest one, the default currency, 2
    // decimals, the name proposed; the action enabled while no row matches.
    MandantWechselForm* f = oeffnen(1);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Neuen Mandanten anlegen"));
    EXPECT_EQ(f->HelpContextID, 360);
    EXPECT_EQ(vb::CStr(f->MandantNr->Value()), QStringLiteral("8"));
    EXPECT_EQ(f->Währung->Text(), QStringLiteral("EUR"));
    EXPECT_EQ(vb::CStr(f->Nachkomma->Value()), QStringLiteral("2"));
    EXPECT_EQ(f->Suchname->Text(), QStringLiteral("Neuer Mandant"));
    EXPECT_TRUE(f->Währung->isVisible());
    EXPECT_TRUE(aktionAn());
    nummerTippen(2);
    EXPECT_EQ(gewaehlteZeile(), 2);
    EXPECT_FALSE(aktionAn());
    // The core keeps -1 to 4 decimals: 5 is refused as typed.
    EXPECT_EQ(f->Nachkomma->MaxValue(), 4);
    EXPECT_EQ(f->Nachkomma->MinValue(), -1);
    f->Nachkomma->setFocus();
    f->Nachkomma->setText(QStringLiteral("5"));
    EXPECT_FALSE(f->Nachkomma->Uebernehmen());
    EXPECT_EQ(vb::CStr(f->Nachkomma->Value()), QStringLiteral("2"));
    schliessen();

    // Delete: the active client's row is current and the action is off;
    // pressing it anyway refuses and keeps the window open.
    f = oeffnen(2);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Mandant löschen"));
    EXPECT_EQ(f->HelpContextID, 365);
    EXPECT_FALSE(f->Währung->isVisible());
    EXPECT_EQ(gewaehlteZeile(), 1);
    EXPECT_FALSE(aktionAn());
    f->Command1_Click(1);
    EXPECT_TRUE(gemeldet(QStringLiteral("Der aktive Mandant kann nicht gelöscht werden!")));
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(QFile::exists(daten->mandantPfad(1)));
    nummerTippen(7);
    EXPECT_EQ(gewaehlteZeile(), 3);
    EXPECT_TRUE(aktionAn());
    schliessen();

    // Switch: the active client's row selected, the action on; no row for
    // an unknown number turns it off.
    f = oeffnen(0);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Mandant wechseln"));
    EXPECT_EQ(f->HelpContextID, 355);
    EXPECT_EQ(gewaehlteZeile(), 1);
    EXPECT_TRUE(aktionAn());
    nummerTippen(5);
    EXPECT_EQ(gewaehlteZeile(), -1);
    EXPECT_FALSE(aktionAn());
}

TEST_F(MandantWechsel, NamensvervollstaendigungUndIhrEnde) {
    MandantWechselForm* f = oeffnen(0);
    QLineEdit* zeile = f->Suchname->zeile();
    f->Suchname->setFocus();
    QApplication::processEvents();
    // "b" completes to the first name beginning with it in the list's order
    // (by number), the rest of the name selected.
    QTest::keyClick(zeile, Qt::Key_B);
    EXPECT_EQ(f->Suchname->Text(), QStringLiteral("Bäckerei Kunz"));
    EXPECT_EQ(f->Suchname->SelStart(), 1);
    EXPECT_EQ(f->Suchname->SelLength(), 12);
    EXPECT_EQ(f->Vervollstaendigung, 1);
    EXPECT_EQ(gewaehlteZeile(), 1);
    // Without regard to case: "L" overtypes the completion and finds the next.
    QTest::keyClick(zeile, Qt::Key_L, Qt::ShiftModifier);
    EXPECT_EQ(f->Suchname->Text(), QStringLiteral("Blumen Adam"));
    EXPECT_EQ(f->Suchname->SelStart(), 2);
    EXPECT_EQ(f->Suchname->SelLength(), 9);
    EXPECT_EQ(gewaehlteZeile(), 3);
    EXPECT_EQ(vb::CStr(f->MandantNr->Value()), QStringLiteral("7"));
    // A key no name matches stops the completion; it is typed as it is.
    QTest::keyClick(zeile, Qt::Key_X);
    EXPECT_EQ(f->Vervollstaendigung, -1);
    EXPECT_EQ(f->Suchname->Text(), QStringLiteral("Blx"));
    QTest::keyClick(zeile, Qt::Key_U);
    EXPECT_EQ(f->Suchname->Text(), QStringLiteral("Blxu"));
    // An emptied field starts again.
    zeile->clear();
    QTest::keyClick(zeile, Qt::Key_A);
    EXPECT_EQ(f->Suchname->Text(), QStringLiteral("Autohaus Berg"));
    EXPECT_EQ(vb::CStr(f->MandantNr->Value()), QStringLiteral("2"));
    EXPECT_EQ(gewaehlteZeile(), 2);
}

TEST_F(MandantWechsel, SortierungDurchKopfklickUndBeimNaechstenOeffnen) {
    MandantWechselForm* f = oeffnen(0);
    EXPECT_EQ(gridNummern(), (QStringList{"1", "2", "7"}));
    f->TDBGrid1_HeadClick(1);  // by name, ascending
    EXPECT_EQ(gridNummern(), (QStringList{"2", "1", "7"}));
    EXPECT_EQ(f->TDBGrid1->Columns(1).HeadingStyle(), QStringLiteral("Aufsteigend"));
    EXPECT_EQ(f->TDBGrid1->Columns(0).HeadingStyle(), QStringLiteral("Heading"));
    // The same client stays selected.
    EXPECT_EQ(vb::CStr(Mandantenliste.Wert(int(gewaehlteZeile()), 0)), QStringLiteral("1"));
    f->TDBGrid1_HeadClick(1);  // descending
    EXPECT_EQ(gridNummern(), (QStringList{"7", "1", "2"}));
    EXPECT_EQ(f->TDBGrid1->Columns(1).HeadingStyle(), QStringLiteral("Absteigend"));
    f->TDBGrid1_HeadClick(1);  // back to the first order
    EXPECT_EQ(gridNummern(), (QStringList{"2", "1", "7"}));
    f->TDBGrid1_HeadClick(1);
    f->TDBGrid1_HeadClick(0);  // another heading keeps the direction
    EXPECT_EQ(gridNummern(), (QStringList{"7", "2", "1"}));
    EXPECT_EQ(f->SortRichtung, QStringLiteral("DESC"));
    schliessen();
    EXPECT_EQ(IniLesen({}, QStringLiteral("MandantWechselForm"), QStringLiteral("SortFeld"), {}), QStringLiteral("0"));
    EXPECT_EQ(IniLesen({}, QStringLiteral("MandantWechselForm"), QStringLiteral("SortRichtung"), {}), QStringLiteral("DESC"));
    // At the next opening, on a list read anew.
    MandantenlisteVeraltet = true;
    oeffnen(2);
    EXPECT_EQ(gridNummern(), (QStringList{"7", "2", "1"}));
    EXPECT_EQ(fenster->TDBGrid1->Columns(0).HeadingStyle(), QStringLiteral("Absteigend"));
}

TEST_F(MandantWechsel, ZeileDefekterMandanten) {
    oeffnen(0);
    EXPECT_FALSE(fenster->DefektMdb->isVisible());
    schliessen();
    for (const char* name : {"TLDN003.MDB", "TLDN012.MDB"}) {
        QFile d(daten->pfad(QString::fromLatin1(name)));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(QByteArray(4096, 'x'));
    }
    MandantenlisteVeraltet = true;
    oeffnen(0);
    EXPECT_TRUE(fenster->DefektMdb->isVisible());
    EXPECT_EQ(fenster->DefektMdb->text(), QStringLiteral("Defekte Mandanten: 3, 12"));
    EXPECT_EQ(gridNummern(), (QStringList{"1", "2", "7"}));
}

TEST_F(MandantWechsel, FalschesOderAbgebrochenesPasswortLaesstDenVorigenAktiv) {
    passwortSetzen(2, QStringLiteral("geheim"));
    for (const std::optional<QString>& antwort : {std::optional<QString>(QStringLiteral("falsch")), std::optional<QString>()}) {
        SCOPED_TRACE(antwort.value_or(QStringLiteral("<Abbruch>")).toStdString());
        oeffnen(0);
        prompt->passwoerter = {antwort};
        nummerTippen(2);
        fenster->Command1_Click(1);
        EXPECT_TRUE(erster_offen(1));
        EXPECT_TRUE(prompt->passwoerter.empty());
        fenster.reset();
    }
    // With the right one the switch is made.
    oeffnen(0);
    prompt->passwoerter = {QStringLiteral("geheim")};
    nummerTippen(2);
    fenster->Command1_Click(1);
    EXPECT_TRUE(erster_offen(2));
}

TEST_F(MandantWechsel, NeuerMandantUndScheiterndeAktivierung) {
    // A working activation: the new client active, its own data shown.
    oeffnen(1);
    fenster->Command1_Click(1);
    EXPECT_TRUE(gemeldet(QStringLiteral("Der neue Mandant wurde erfolgreich angelegt!")));
    EXPECT_TRUE(erster_offen(8));
    EXPECT_EQ(stammdaten, 1);
    EXPECT_EQ(listennummern(), (QStringList{"1", "2", "7", "8"}));
    EXPECT_FALSE(fenster->isVisible());
    fenster.reset();

    // An existing number is refused; the window stays.
    oeffnen(1);
    nummerTippen(2);
    fenster->Command1_Click(1);
    EXPECT_TRUE(gemeldet(QStringLiteral("Die Mandanten-Nummer existiert bereits!")));
    EXPECT_TRUE(fenster->isVisible());
    fenster.reset();

    // An activation that fails after closing the previous client: that one
    // comes back, open.
    MandantWechselAktivieren = [](int16_t, bool& erfolg, bool) {
        MandantSchliessen();
        AktiverMandant().AktiveMandantNr = -1;
        erfolg = false;
    };
    oeffnen(1);
    EXPECT_EQ(vb::CStr(fenster->MandantNr->Value()), QStringLiteral("9"));
    fenster->Command1_Click(1);
    EXPECT_TRUE(erster_offen(8));
    EXPECT_TRUE(QFile::exists(daten->mandantPfad(9)));
    EXPECT_EQ(stammdaten, 1);
}

TEST_F(MandantWechsel, LoeschenMitUndOhnePasswortDesZiels) {
    passwortSetzen(7, QStringLiteral("sieben"));
    const auto kernVorher = AktiverMandant().MandantDatenbank.kern();
    oeffnen(2);
    // Without a password: after Yes the file goes, the row with it.
    nummerTippen(2);
    schirm->antworte(knopf::vbYes);
    fenster->Command1_Click(1);
    EXPECT_TRUE(gemeldet(QStringLiteral("Der Mandant 2 wurde erfolgreich gelöscht!")));
    EXPECT_FALSE(QFile::exists(daten->mandantPfad(2)));
    EXPECT_FALSE(QFile::exists(dao::mehrplatz::SperrdateiPfad(daten->mandantPfad(2))));
    EXPECT_EQ(gridNummern(), (QStringList{"1", "7"}));
    EXPECT_TRUE(fenster->isVisible());
    EXPECT_EQ(vb::CStr(fenster->MandantNr->Value()), QStringLiteral("1"));
    EXPECT_TRUE(prompt->titel.isEmpty());
    // A wrong password: nothing is asked or deleted.
    nummerTippen(7);
    prompt->passwoerter = {QStringLiteral("falsch")};
    const size_t meldungen = schirm->meldungen.size();
    fenster->Command1_Click(1);
    EXPECT_EQ(schirm->meldungen.size(), meldungen);
    EXPECT_TRUE(QFile::exists(daten->mandantPfad(7)));
    // The right one, then No: still there; then Yes: gone.
    prompt->passwoerter = {QStringLiteral("sieben")};
    schirm->antworte(knopf::vbNo);
    fenster->Command1_Click(1);
    EXPECT_TRUE(schirm->meldungen.back().text.startsWith(QStringLiteral("Soll der Mandant 7 wirklich gelöscht werden?")));
    EXPECT_TRUE(schirm->meldungen.back().text.endsWith(QStringLiteral("Datenbank: ") + daten->pfad() + QStringLiteral("TLDN007.MDB")));
    EXPECT_TRUE(QFile::exists(daten->mandantPfad(7)));
    prompt->passwoerter = {QStringLiteral("sieben")};
    schirm->antworte(knopf::vbYes);
    fenster->Command1_Click(1);
    EXPECT_FALSE(QFile::exists(daten->mandantPfad(7)));
    EXPECT_EQ(prompt->titel.size(), 3);
    // The active client was never switched: same handle, still open.
    EXPECT_TRUE(erster_offen(1));
    EXPECT_EQ(AktiverMandant().MandantDatenbank.kern(), kernVorher);
}

TEST_F(MandantWechsel, LoeschenWaehrendEinAndererArbeitsplatzDenMandantenOffenHat) {
    const QString pfad = daten->mandantPfad(2);
    Kindprozess kind = ZweiteStation(pfad);
    ASSERT_EQ(kind.hoeren(), "offen");
    oeffnen(2);
    nummerTippen(2);
    schirm->antworte(knopf::vbYes);
    fenster->Command1_Click(1);
    ASSERT_FALSE(schirm->meldungen.empty());
    const QString meldung = schirm->meldungen.back().text;
    EXPECT_TRUE(meldung.startsWith(QStringLiteral("Fehler beim Löschen des Mandanten!"))) << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(dao::mehrplatz::EigeneStation().rechner)) << meldung.toStdString();
    EXPECT_TRUE(QFile::exists(pfad));
    EXPECT_EQ(gridNummern(), (QStringList{"1", "2", "7"}));
    // The other station goes on working in it.
    kind.sagen("weiter");
    ASSERT_EQ(kind.hoeren(), "zu");
    EXPECT_EQ(kind.beenden(), 0);
    {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad, false, true);
        dao::Recordset rs = d.OpenRecordset(QStringLiteral("SELECT count(*) FROM Konten"), dao::dbOpenSnapshot);
        EXPECT_EQ(vb::CLng(rs.Wert(0)), 1);
        rs.Close();
        d.Close();
        ws.Close();
    }
    // Now it goes, lock file included.
    schirm->antworte(knopf::vbYes);
    fenster->Command1_Click(1);
    EXPECT_FALSE(QFile::exists(pfad));
    EXPECT_FALSE(QFile::exists(dao::mehrplatz::SperrdateiPfad(pfad)));
    EXPECT_EQ(gridNummern(), (QStringList{"1", "7"}));
}

TEST_F(MandantWechsel, BildJeModus) {
    const char* namen[] = {"mandant_wechseln.png", "mandant_neu.png", "mandant_loeschen.png"};
    for (int16_t modus = 0; modus < 3; ++modus) {
        oeffnen(modus);
        QApplication::processEvents();
        const QImage bild = fenster->grab().toImage();
        EXPECT_TRUE(bild.save(Bildordner() + u'/' + QString::fromLatin1(namen[modus])));
        // The grid draws its rows: more than a few colours in it.
        const QRect r(fenster->TDBGrid1->mapTo(fenster.get(), QPoint(0, 0)), fenster->TDBGrid1->size());
        QSet<QRgb> farben;
        for (int y = r.top(); y < r.bottom(); y += 2)
            for (int x = r.left(); x < r.right(); x += 2) farben.insert(bild.pixel(x, y));
        EXPECT_GT(farben.size(), 3);
        EXPECT_EQ(fenster->TDBGrid1->Zelltext(0, 1), QStringLiteral("Bäckerei Kunz"));
        schliessen();
    }
}

// Delete mode on the active client: the greyed button says why, in the
// status line and its tip; a click on another client's row turns it on.
TEST_F(MandantWechsel, GrauesLoeschenSagtWarum) {
    MandantWechselForm* f = oeffnen(2);
    ASSERT_FALSE(aktionAn());
    const QString grund = QStringLiteral("Der aktive Mandant kann nicht gelöscht werden. Aktivieren Sie zuerst per "
                                         "Mandanten-Wechsel einen anderen Mandanten.");
    EXPECT_TRUE(f->Sperrgrund->isVisible());
    EXPECT_EQ(f->Sperrgrund->text(), grund);
    EXPECT_EQ(f->Command1[1]->toolTip(), grund);
    const QImage bild = f->grab().toImage();
    EXPECT_TRUE(bild.save(Bildordner() + QStringLiteral("/mandant-loeschen-aktiv.png")));
    ui::GridAnsicht* a = f->TDBGrid1->ansicht();
    const long zeile = gridNummern().indexOf(QStringLiteral("7"));
    ASSERT_GE(zeile, 0);
    QTest::mouseClick(a->viewport(), Qt::LeftButton, {}, a->visualRect(a->model()->index(int(zeile), 0)).center());
    QApplication::processEvents();
    EXPECT_TRUE(aktionAn());
    EXPECT_FALSE(f->Sperrgrund->isVisible());
    EXPECT_EQ(f->Command1[1]->toolTip(), QStringLiteral("Mandant löschen"));
}

}  // namespace
