/*
 * Drives the booking options dialog as a user would and checks what it shows, what OK stores and
 * what Abbruch leaves alone. Each fixture test hands a step to bedienen, which runs it inside a
 * freshly built modal dialog and then clicks one of the two buttons. Results are read back from
 * three places: the INI file, the settings read with EinstellungLesen, and the options and layout
 * globals in memory. The last part starts this same test program a second time as a helper
 * process, so that a voucher number is taken while the dialog is still open.
 */
#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <cstdio>

#include "NebenfensterUmgebung.h"
#include "app/Programmoptionen.h"
#include "core/MandantOeffnen.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "entry/BuchungsOptionen.h"
#include "framework/Maskenlayout.h"
#include "framework/Titelhinweis.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "posting/Belegnummernkreise.h"

namespace {

// The layout lives in globals that outlast a test, so the fixture keeps copies and puts them back.
// The copies are taken after MaskenlayoutVorgeben has run, so TearDown restores that preset and
// not whatever stood there before SetUp.
class Optionendialog : public NebenfensterTest {
protected:
    void SetUp() override {
        NebenfensterTest::SetUp();
        ProgrammoptionenLesen(1080);  // no INI file yet: the defaults
        m.BuchungnurmitvorhandenerKostenstelle = false;
        int16_t form = 0;
        MaskenlayoutVorgeben(form);
        vorherLayout = MaskenLayout;
        vorherAllgemein = MaskenLayoutAllgemein;
    }
    void TearDown() override {
        MaskenLayout = vorherLayout;
        MaskenLayoutAllgemein = vorherAllgemein;
        MaskenLayoutGeaendert = false;
        NebenfensterTest::TearDown();
    }
    // Opens the dialog, runs schritt and presses OK (ok) or "Abbruch".
    template <class Schritt>
    void bedienen(Schritt schritt, bool ok = true, int16_t sperre = 0) {
        // A new dialog per call means a second call shows what was stored, not leftover widget
        // state. The lock is set before modal runs the dialog. A failed ASSERT inside schritt
        // returns only from that lambda, so the click below it still happens.
        BuchungsOptionen d;
        d.setAufrufSperre(sperre);
        modal(d, [&] {
            schritt(d);
            // Index 1 is OK and index 0 is Abbruch.
            d.Command1_Click(ok ? 1 : 0);
        });
    }
    std::array<MaskenFeldLayout, MaskenElementAnzahl + 1> vorherLayout;
    MaskenLayoutAllgemeinTyp vorherAllgemein;
};

// INI keys of the on/off options. The cost-centre check is not among them, because it is read back
// through EinstellungLesen instead. The umlauts are why the tests pass these keys through U().
const char* const Flagschluessel[] = {"EASeitentausch",
                                      "BuchungUStSeitePrüfen",
                                      "BuchungMinusBestandPrüfen",
                                      "BuchungstextAutoFüllohneVorlageneinsetzung",
                                      "BuchungstextohneAutoFüll",
                                      "VorlagenEinsetzungMitLöschung",
                                      "VorlagenEinsetzungbeiFeldwechsel",
                                      "KontenSaldoAnzeige",
                                      "NeuEingabeFortsetzen",
                                      "AufAbPfeileVerwenden",
                                      "VorlageMitAusgkto"};

TEST_F(Optionendialog, OhneSchluesselDieVorgabenUndOkSchreibtJedenSchluessel) {
    bedienen([&](BuchungsOptionen& d) {
        for (auto* k : d.Kopierfeld) EXPECT_EQ(k->Value(), 0);
        // On: the checks, balances, arrows and the continued entry.
        const std::array<int, 11> soll = {0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0};
        // The boxes are not in the order of Flagschluessel: KontenSaldoAnzeige is entry 7 there
        // and on by default, yet box 7 is expected to be off. Do not use one index for both.
        for (size_t i = 0; i < 11; ++i) EXPECT_EQ(d.WeitereOptionen[i]->Value(), soll[i]) << i;
        EXPECT_TRUE(d.Vorlage[0]->isChecked());
        EXPECT_EQ(d.Combo2->currentIndex(), 0);
        EXPECT_EQ(d.Combo3->currentText(), QStringLiteral("Kein Speicherfeld"));
        EXPECT_GT(d.Combo3->count(), 20);  // the fields of Journal follow
        EXPECT_EQ(d.TDBNumber1[0]->ValueDouble(), 15);
        EXPECT_EQ(d.TDBNumber1[1]->ValueDouble(), 80);
        for (auto* b : d.bKreis) {
            EXPECT_EQ(b->Value(), QStringLiteral("00000"));
            EXPECT_EQ(b->MaxLength(), 5);
        }
        EXPECT_TRUE(d.SSTab1->TabEnabled(1));
        // One control of each kind is moved off its default, so that the checks after OK can tell
        // a written value from an untouched one.
        d.Kopierfeld[4]->setValue(1);
        d.WeitereOptionen[10]->setValue(1);
        d.Vorlage[2]->setChecked(true);
        d.Combo2->setCurrentIndex(2);
        d.Combo3->setCurrentIndex(d.Combo3->findText(QStringLiteral("Brutto")));
        d.TDBNumber1[1]->setValue(vb::Variant(50.0));
    });
    // Switches are stored as the words Wahr and Falsch. Only field 4 was set, so the other ten
    // keys must be present with Falsch.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(ini("AlleMandanten", QStringLiteral("BuchungsMaskeKopierfeld%1").arg(i)),
                  i == 4 ? QStringLiteral("Wahr") : QStringLiteral("Falsch"));
    const std::map<QString, QString> flags = {{U("BuchungUStSeitePrüfen"), U("Wahr")},
                                              {U("BuchungMinusBestandPrüfen"), U("Wahr")},
                                              {U("KontenSaldoAnzeige"), U("Wahr")},
                                              {U("NeuEingabeFortsetzen"), U("Wahr")},
                                              {U("AufAbPfeileVerwenden"), U("Wahr")}};
    for (const char* s : Flagschluessel) {
        const auto it = flags.find(U(s));
        // A key without an entry in flags is expected to be Falsch, so options that are off must
        // be written out too.
        EXPECT_EQ(ini("AlleMandanten", U(s)), it == flags.end() ? U("Falsch") : it->second) << s;
    }
    EXPECT_EQ(ini("AlleMandanten", U("VorlagenSpeicherung")), U("2"));
    EXPECT_EQ(ini("AlleMandanten", U("EAFormat")), U("2"));
    EXPECT_EQ(ini("AlleMandanten", U("MaximalZeilenSuchlisten")), U("15"));
    EXPECT_EQ(ini("AlleMandanten", U("MaximalBreiteSuchlisten")), U("50"));
    // The storage field is kept by its name and in a section of its own, whereas the format choice
    // above is kept as its list index.
    EXPECT_EQ(ini("BuchungsmaskeV9", U("Speicherfeld")), U("Brutto"));
    EXPECT_EQ(EinstellungLesen(U("BuchungnurmitvorhandenerKostenstelle")), U("1"));
    // SetUp set this to false, so true here shows that OK also updates the open client's state and
    // not only the stored setting.
    EXPECT_TRUE(m.BuchungnurmitvorhandenerKostenstelle);
    // The width is a percentage in the dialog and in the file but a fraction in memory: 50 becomes
    // 0.5.
    EXPECT_FLOAT_EQ(Optionen().MaximalBreiteSuchlisten, 0.5f);
    EXPECT_TRUE(Optionen().BuchungsMaskeKopierfeld[4]);
    EXPECT_EQ(Optionen().EAFormat, 2);

    // The start reads what OK wrote.
    Optionen() = ProgrammOptionen{};
    // The options were just replaced by a default-constructed object, so the values checked next
    // must come from reading the file again.
    ProgrammoptionenLesen(1080);
    EXPECT_TRUE(Optionen().BuchungsMaskeKopierfeld[4]);
    EXPECT_FALSE(Optionen().BuchungsMaskeKopierfeld[3]);
    EXPECT_TRUE(Optionen().KontenSaldoAnzeige);
    EXPECT_EQ(Optionen().VorlagenSpeicherung, 2);
}

TEST_F(Optionendialog, AbbruchLaesstDateiEinstellungenUndKreislaeufe) {
    // This first OK creates the file and the voucher settings, giving the cancelled run below
    // something real to be compared with.
    bedienen([](BuchungsOptionen& d) { d.bKreis[0]->setValue(QStringLiteral("00010")); }, true);
    // Stored as a known "0", because the cancelled run switches box 10 on and a leak would show up
    // as "1".
    ASSERT_TRUE(EinstellungSchreiben(U("BuchungnurmitvorhandenerKostenstelle"), U("0")));
    const QByteArray datei = iniDatei();
    // The voucher series are not part of the INI file, so the byte comparison of the file does not
    // cover them and they need their own snapshot.
    const QString kreise = EinstellungLesen(U("BelegKreislauf2024"));
    const ProgrammOptionen vorher = Optionen();
    bedienen(
        [](BuchungsOptionen& d) {
            for (auto* k : d.Kopierfeld) k->setValue(1);
            d.WeitereOptionen[10]->setValue(1);
            d.bKreis[0]->setValue(QStringLiteral("00099"));
            d.Combo2->setCurrentIndex(1);
        },
        false);
    EXPECT_EQ(iniDatei(), datei);
    EXPECT_EQ(EinstellungLesen(U("BelegKreislauf2024")), kreise);
    EXPECT_EQ(EinstellungLesen(U("BuchungnurmitvorhandenerKostenstelle")), U("0"));
    EXPECT_EQ(Optionen().BuchungsMaskeKopierfeld, vorher.BuchungsMaskeKopierfeld);
    EXPECT_EQ(Optionen().EAFormat, vorher.EAFormat);
}

TEST_F(Optionendialog, GespeicherteWerteAusserhalbDerAuswahlOeffnenMitDerErstenWahl) {
    IniSchreiben({}, U("AlleMandanten"), U("VorlagenSpeicherung"), vb::Variant(U("3")));
    IniSchreiben({}, U("AlleMandanten"), U("EAFormat"), vb::Variant(U("7")));
    IniSchreiben({}, U("BuchungsmaskeV9"), U("Speicherfeld"), vb::Variant(U("KeinFeld")));
    // The odd values were written straight to the file; reading it again brings them into the
    // options before the dialog opens.
    ProgrammoptionenLesen(1080);
    bedienen([](BuchungsOptionen& d) {
        EXPECT_TRUE(d.Vorlage[0]->isChecked());
        EXPECT_EQ(d.Vorlage[0]->text(), U("Nein"));
        EXPECT_EQ(d.Combo2->currentText(), U("Einnahme/Ausgabe"));
        EXPECT_EQ(d.Combo3->currentIndex(), 0);
    });
    // The first list entry reads back as empty text, not as its caption "Kein Speicherfeld". OK
    // therefore replaces the unknown field name, just as it replaces 3 and 7 with 0 below.
    EXPECT_EQ(ini("BuchungsmaskeV9", U("Speicherfeld")), QString());
    EXPECT_EQ(ini("AlleMandanten", U("VorlagenSpeicherung")), U("0"));
    EXPECT_EQ(ini("AlleMandanten", U("EAFormat")), U("0"));
}

TEST_F(Optionendialog, AufrufSperreSperrtDieSeiteUndLaesstDasLayout) {
    MaskenLayoutGeaendert = false;
    MaskenLayoutAllgemein.Eingabereihenfolge.clear();  // OK would store the standard order
    const auto layout = MaskenLayout;
    // Both copies are taken after the input order was emptied. If OK stored the layout despite the
    // lock, the order would be filled again and the comparison at the end would fail.
    const auto allgemein = MaskenLayoutAllgemein;
    bedienen(
        [](BuchungsOptionen& d) {
            EXPECT_FALSE(d.SSTab1->TabEnabled(1));
            EXPECT_EQ(d.List1[0]->count(), 0);
            EXPECT_EQ(d.List1[1]->count(), 0);
        },
        true, 1);
    EXPECT_FALSE(MaskenLayoutGeaendert);
    EXPECT_EQ(MaskenLayout, layout);
    EXPECT_EQ(MaskenLayoutAllgemein, allgemein);
}

TEST_F(Optionendialog, EnterGehtZumNaechstenFeld) {
    bedienen(
        [](BuchungsOptionen& d) {
            // Qt reports a focus widget only for the active window, and the focus change needs the
            // event loop to run, hence this call and processEvents before the key press.
            d.activateWindow();
            d.Kopierfeld[0]->setFocus();
            QApplication::processEvents();
            QTest::keyClick(d.Kopierfeld[0], Qt::Key_Return);
            EXPECT_NE(QApplication::focusWidget(), d.Kopierfeld[0]);
            // Enter must only move on; it must not toggle the box it leaves.
            EXPECT_EQ(d.Kopierfeld[0]->Value(), 0);
        },
        false);
}

TEST_F(Optionendialog, HinweiseUndStatuszeile) {
    const auto vorher = TitelhinweisZeigen;
    std::map<QString, QString> hinweise;
    // The hook is swapped before the dialog is built, so hints set during construction are caught
    // as well. Entries are keyed by object name, so the final size counts distinct widgets.
    TitelhinweisZeigen = [&](QWidget* w, const QString& text, const QString& titel, int symbol) {
        EXPECT_EQ(titel, U("Hinweis:"));
        EXPECT_EQ(symbol, HinweisSymbolInfo);
        hinweise[w->objectName()] = text;
    };
    bedienen(
        [&](BuchungsOptionen& d) {
            d.activateWindow();
            d.bKreis[3]->setFocus();
            QApplication::processEvents();
            // Guards the back() call below, which is undefined on an empty list.
            ASSERT_FALSE(anzeige.hilfetexte.empty());
            EXPECT_EQ(anzeige.hilfetexte.back(), U("Startbeleg-Nr für den Kreislauf 3 angeben"));
            d.Kopierfeld[9]->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(anzeige.hilfetexte.back(), U("Vorlage-Nr bei neuen Buchungen kopieren ein/aus"));
            d.WeitereOptionen[10]->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(anzeige.hilfetexte.back(), U("Kostenstelle auf vorhandene Kostenstelle prüfen ein/aus"));
        },
        false);
    // Must be put back before the test ends, since the replacement refers to the local map.
    TitelhinweisZeigen = vorher;
    EXPECT_EQ(hinweise[U("Kopierfeld_0")], U("Kopierfeld: Datum"));
    // The lines of a hint are joined with a carriage return, character 13, not with a line feed.
    EXPECT_EQ(hinweise[U("Vorlage_2")], QStringList({U("Hiermit können Sie die automatische Vorlagenspeicherung"),
                                                     U("einschalten. Die aktuell eingegebene Buchung wird dann"),
                                                     U("als Vorlage gespeichert, wenn Sie als VorlageNr in der"),
                                                     U("Buchungsmaske eine Null eingeben. Die Speicherung erfolgt"),
                                                     U("jedoch erst nach einer weiteren Abfrage.")})
                                            .join(QChar(13)));
    EXPECT_TRUE(hinweise.count(U("KopierRahmen")));
    EXPECT_TRUE(hinweise.count(U("FeldAusblenden")));
    EXPECT_TRUE(hinweise.count(U("Combo3")));
    // No hint for the cost-centre check and the voucher boxes.
    EXPECT_FALSE(hinweise.count(U("WeitereOptionen_10")));
    // Absence is tested with count, because operator[] would insert the missing key and change the
    // size checked next.
    EXPECT_FALSE(hinweise.count(U("bKreis_0")));
    EXPECT_EQ(hinweise.size(), 29u);
}

// --- another station takes a voucher number while the dialog is open ---------

constexpr const char* helferVariable = "TALDRIN_OPTIONEN_HELFER";

// Plays the other station. It runs only when the environment variable names the data directory, so
// an ordinary run of all tests skips it. It does without the fixture and sets up the client state
// by hand, on the database the parent process has open.
TEST(OptionenHelfer, NimmtAusKreislaufDrei) {
    const QByteArray ordner = qgetenv(helferVariable);
    if (ordner.isEmpty()) GTEST_SKIP() << "only as a helper process";
    TestOberflaeche anzeige;
    MandantZustand& m = AktiverMandant();
    m.Arbeitsbereich = dao::DBEngine::Workspaces(0);
    m.Datenverzeichnis = QString::fromUtf8(ordner);
    m.AktiveMandantNr = 1;
    m.MandantDateiname = MandantDateiname(1);
    ASSERT_TRUE(MandantDatenbankOeffnen());
    m.AktuellesBuchungsjahr = 2024;
    QString n;
    vb::ErrObjekt e;
    if (BelegnummerNehmen(3, n, &e))
        std::printf("BELEG:%s\n", qPrintable(n));
    else
        std::printf("FEHLER:%ld %s\n", e.Number, qPrintable(e.Description));
    // Standard output is a pipe here and fully buffered, so the line is pushed out before the
    // database is closed.
    std::fflush(stdout);
    MandantSchliessen();
}

// Series 3 stands at 00007 when the dialog opens, and the helper then takes 00008. The box still
// shows 00007 when OK is clicked; writing it back would let 00008 be issued twice. So OK must keep
// the stored 00008 for series 3 and still save the edited series 5.
TEST_F(Optionendialog, OkBehaeltDieNummerDieEineAndereStationNahm) {
    ASSERT_TRUE(BelegkreislaufSetzen(3, U("00007")));
    QString genommen;
    bedienen([&](BuchungsOptionen& d) {
        EXPECT_EQ(d.bKreis[3]->Value(), U("00007"));
        // The link is resolved here because popen goes through a shell, in which /proc/self would
        // mean another process.
        const QString programm = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        ASSERT_EQ(setenv(helferVariable, daten.pfad().toUtf8().constData(), 1), 0);
        const QByteArray befehl =
            "'" + programm.toUtf8() + "' --gtest_filter=OptionenHelfer.NimmtAusKreislaufDrei 2>&1";
        FILE* p = popen(befehl.constData(), "r");
        // The child already has its copy of the environment, so the variable can go at once and
        // later tests are not affected.
        unsetenv(helferVariable);
        ASSERT_TRUE(p);
        char zeile[512];
        // Reads until the helper closes its output and ignores the test framework's own lines.
        // From "BELEG:00008" the six leading characters are cut, leaving 00008.
        while (std::fgets(zeile, sizeof zeile, p)) {
            const QString z = QString::fromUtf8(zeile).trimmed();
            if (z.startsWith(U("BELEG:"))) genommen = z.mid(6);
        }
        EXPECT_EQ(pclose(p), 0);
        d.bKreis[5]->setValue(U("00500"));
    });
    // The exit code alone is not enough: the helper also ends with 0 when it is skipped or prints
    // FEHLER. Only the number shows that it was really taken.
    EXPECT_EQ(genommen, U("00008"));
    ASSERT_TRUE(BelegkreislaufVerwalten(false));
    EXPECT_EQ(Belegkreislaeufe[3], U("00008"));
    EXPECT_EQ(Belegkreislaeufe[5], U("00500"));
    // An emptied box is stored empty and shows zeros at the next opening.
    bedienen([](BuchungsOptionen& d) { d.bKreis[5]->setValue(QString()); });
    // Closed with Abbruch, since this opening only looks at what the box displays.
    bedienen([](BuchungsOptionen& d) { EXPECT_EQ(d.bKreis[5]->Value(), U("00000")); }, false);
}

}  // namespace
