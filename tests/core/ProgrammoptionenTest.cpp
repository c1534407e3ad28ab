/*
 * Tests how the program options come from the INI file and go back to it. ProgrammoptionenLesen
 * fills the shared objects behind Optionen() and AktiverMandant() and takes a default where a key
 * is missing or its value is unusable; the height passed in decides the default font sizes. The
 * fixture gives each test its own directory, so a test settles what the file holds, reads it and
 * then looks at the shared objects. The later tests write options and window state and check the
 * texts and the key order in the file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <functional>

#include "app/Programmoptionen.h"
#include "common/Testanwendung.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Programmverzeichnis.h"
#include "platform/ini/Profildatei.h"

namespace {

// Each test starts with an empty directory and freshly constructed options, so values left in the
// shared object by an earlier test do not count. The directory must be set before the INI file is
// used.
class Programmoptionen : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override {
        Programmverzeichnis = dir.path() + "/";
        Optionen() = ProgrammOptionen();
    }
    void iniSchreiben(const QByteArray& inhalt) {
        // Opening with WriteOnly empties an existing file, so each call sets the whole content.
        // The destructor of f closes the file on return, which puts the bytes on disk before the
        // options are read.
        QFile f(IniDateipfad());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
};

using Wert = std::function<double()>;
// One double stands for flags, numbers, colours and point sizes alike, so a single table can hold
// the defaults. The value is a function, fetched at the check and not when the table is built.
struct Vorgabe { const char* name; Wert wert; double erwartet; };

std::vector<Vorgabe> vorgaben() {
    // A reference to the shared options, not a local copy, so the functions stay usable after the
    // return.
    ProgrammOptionen& o = Optionen();
    return {
        {"KindfensterZustand", [&] { return o.KindfensterZustand; }, 1},
        {"ErweiterteBuchstabensuche", [&] { return o.ErweiterteBuchstabensuche; }, 0},
        {"BuchungsMaskeKopierfeld10", [&] { return o.BuchungsMaskeKopierfeld[10]; }, 0},
        {"NeuEingabeFortsetzen", [&] { return o.NeuEingabeFortsetzen; }, 1},
        {"BuchungUStSeitePrüfen", [&] { return o.BuchungUStSeitePrüfen; }, 1},
        {"BuchungMinusBestandPrüfen", [&] { return o.BuchungMinusBestandPrüfen; }, 1},
        {"KontenSaldoAnzeige", [&] { return o.KontenSaldoAnzeige; }, 1},
        {"AufAbPfeileVerwenden", [&] { return o.AufAbPfeileVerwenden; }, 1},
        {"VorlagenEinsetzungbeiFeldwechsel", [&] { return o.VorlagenEinsetzungbeiFeldwechsel; }, 0},
        {"IconHauptToolbarTextanzeige", [&] { return o.IconHauptToolbarTextanzeige; }, 4},
        {"IconFensterToolbarKlein", [&] { return o.IconFensterToolbarKlein; }, 1},
        {"IconFensterToolbarTextanzeige", [&] { return o.IconFensterToolbarTextanzeige; }, 4},
        {"EingabeHervorhebungFarbe", [&] { return o.EingabeHervorhebungFarbe; }, 65535},
        {"MaximalZeilenSuchlisten", [&] { return o.MaximalZeilenSuchlisten; }, 15},
        {"MaximalBreiteSuchlisten", [&] { return o.MaximalBreiteSuchlisten; }, 0.8f},
        {"VorschauSofortAnzeige", [&] { return o.VorschauSofortAnzeige; }, 1},
        {"SicherheitskopieTage", [&] { return o.SicherheitskopieTage; }, 30},
        {"VideoleisteFarbeHintergrund", [&] { return o.VideoleisteFarbeHintergrund; }, 16711680},
        {"VideoleisteFarbeText", [&] { return o.VideoleisteFarbeText; }, 16777215},
        {"SummenZeilenSofortBerechnen", [&] { return o.SummenZeilenSofortBerechnen; }, 1},
        {"Tabellen3dAnzeige", [&] { return o.Tabellen3dAnzeige; }, 0},
        {"AlleMandantenEinlesen", [&] { return o.AlleMandantenEinlesen; }, 0},
        {"AktiveMandantNr", [&] { return AktiverMandant().AktiveMandantNr; }, 0},
        {"ProgrammSchrift", [&] { return o.ProgrammSchrift.pointSizeF(); }, 10},
        {"SymbolleistenSchrift", [&] { return o.SymbolleistenSchrift.pointSizeF(); }, 9},
    };
}

TEST_F(Programmoptionen, OhneIniDateiGeltenDieVorgaben) {
    testApp();  // the desktop's font is known with the application only
    // The font sizes in the table belong to this height; 1080 would give 12 and 10.8 points.
    ProgrammoptionenLesen(1024);
    for (const auto& v : vorgaben()) EXPECT_FLOAT_EQ(v.wert(), v.erwartet) << v.name;
    // The desktop's own font, one the machine has: no Windows font to substitute.
    EXPECT_EQ(Optionen().ProgrammSchrift.family(), DesktopSchriftart());
    EXPECT_EQ(Optionen().SymbolleistenSchrift.family(), DesktopSchriftart());
    EXPECT_NE(DesktopSchriftart(), "Tahoma");
    EXPECT_TRUE(QFontDatabase::families().contains(DesktopSchriftart())) << DesktopSchriftart().toStdString();
    EXPECT_EQ(IniLesen("Taldrin", "FensterStatus", "State", ""), "");   // a first start
    EXPECT_FALSE(QFile::exists(IniDateipfad()));                        // reading writes nothing
}

TEST_F(Programmoptionen, GespeicherteTexteUndUngueltigeWerte) {
    // A flag may stand as Wahr, Falsch, True or 1. Text that is no flag, an empty value, a word in
    // place of a number and a number out of range fall back to the key's own default, not to false
    // or zero.
    iniSchreiben(
        "[FensterStatus]\n"
        "Child State=Falsch\n"
        "[AlleMandanten]\n"
        "ErweiterteBuchstabensuche=Wahr\n"
        "VariableFontGröße=True\n"
        "LöschsperreStammdaten=1\n"
        "KontenSaldoAnzeige=abc\n"             // no flag: the key's default
        "NeuEingabeFortsetzen=\n"
        "SicherheitskopieTage=x\n"
        "IconHauptToolbarTextanzeige=70000\n"  // out of range
        "MaximalBreiteSuchlisten=50\n"
        "EingabeHervorhebungFarbe=255\n"
        "Aktiver Mandant=12\n"
        "Datenlaufwerk=/srv/taldrin\n");
    ProgrammoptionenLesen(1024);
    const ProgrammOptionen& o = Optionen();
    EXPECT_FALSE(o.KindfensterZustand);
    EXPECT_TRUE(o.ErweiterteBuchstabensuche);
    EXPECT_TRUE(o.VariableFontGröße);
    EXPECT_TRUE(o.LöschsperreStammdaten);
    // The defaults of this flag and the next are true, so taking "abc" or the empty text for false
    // would fail here.
    EXPECT_TRUE(o.KontenSaldoAnzeige);
    EXPECT_TRUE(o.NeuEingabeFortsetzen);
    EXPECT_EQ(o.SicherheitskopieTage, 30);
    EXPECT_EQ(o.IconHauptToolbarTextanzeige, 4);
    // The file holds a percentage, the option a fraction: 50 becomes 0.5.
    EXPECT_FLOAT_EQ(o.MaximalBreiteSuchlisten, 0.5f);
    EXPECT_EQ(o.EingabeHervorhebungFarbe, 255);
    // These two keys go to the active Mandant instead of the options, Datenlaufwerk as its
    // Datenverzeichnis.
    EXPECT_EQ(AktiverMandant().AktiveMandantNr, 12);
    EXPECT_EQ(AktiverMandant().Datenverzeichnis, "/srv/taldrin");
}

TEST_F(Programmoptionen, Schriftgroessen) {
    struct Fall { int hoehe; const char* punkt; const char* leistenpunkt; double programm; double leiste; };
    // Without a usable size the height decides: 10 points at 1024, 12 at 1080 and 1200, 13 at
    // 1600. The toolbar font then gets nine tenths of that, such as 0.9 * 12 = 10.8. Stored sizes
    // are accepted from 4 to 30 for the program and from 4 to 20 for the toolbar, limits included,
    // and have a decimal comma.
    const Fall faelle[] = {
        {1024, "", "", 10, 9},
        {1200, "", "", 12, 10.8},
        {1600, "", "", 13, 11.7},
        {1080, "3", "21", 12, 10.8},     // out of bounds: the defaults
        {1080, "31", "3", 12, 10.8},
        {1080, "30", "20", 30, 20},
        {1080, "4", "4", 4, 4},
        {1080, "10,5", "8,5", 10.5, 8.5},
        {1080, "groß", "", 12, 10.8},
    };
    for (const auto& f : faelle) {
        // The font names are the same in all cases, so only the sizes vary. An empty Schriftart
        // means the desktop's font, while the named toolbar font is kept.
        iniSchreiben(QByteArray("[AlleMandanten]\nSchriftart=\nSchriftpoint=") + f.punkt +
                     "\nSymbolleistenSchriftart=DejaVu Sans\nSymbolleistenSchriftpoint=" + f.leistenpunkt + "\n");
        ProgrammoptionenLesen(f.hoehe);
        EXPECT_NEAR(Optionen().ProgrammSchrift.pointSizeF(), f.programm, 1e-4) << f.hoehe << " " << f.punkt;
        EXPECT_NEAR(Optionen().SymbolleistenSchrift.pointSizeF(), f.leiste, 1e-4) << f.hoehe << " " << f.leistenpunkt;
        EXPECT_EQ(Optionen().ProgrammSchrift.family(), DesktopSchriftart());
        EXPECT_EQ(Optionen().SymbolleistenSchrift.family(), "DejaVu Sans");
        EXPECT_FALSE(Optionen().ProgrammSchrift.bold());
    }
}

// What the end of the program writes comes back at the next start, and in
// the fixed order.
TEST_F(Programmoptionen, SchreibenUndWiederLesen) {
    // Reads first so that the options not changed below have their normal defaults when they are
    // written.
    ProgrammoptionenLesen(1200);
    ProgrammOptionen& o = Optionen();
    o.KindfensterZustand = false;
    o.ErweiterteBuchstabensuche = true;
    o.IconFensterToolbarKlein = false;
    o.IconHauptToolbarTextanzeige = 2;
    o.EingabeHervorhebungFarbe = 0x00C0FFEE;
    o.SicherheitskopieTage = 7;
    o.ProgrammSchrift.setFamily("Liberation Sans");
    o.ProgrammSchrift.setPointSizeF(11.5);
    AktiverMandant().AktiveMandantNr = 42;
    // This must be a copy, because o refers to the shared object that is reset before the second
    // reading.
    const ProgrammOptionen vorher = o;
    FensterStatusSchreiben({0, 900, 1200, 6000, 8000});
    ASSERT_TRUE(ProgrammoptionenSchreiben(true));

    o = ProgrammOptionen();
    // Neither the file nor the defaults give -1, so the 42 expected below has to come from the
    // file.
    AktiverMandant().AktiveMandantNr = -1;
    ProgrammoptionenLesen(1200);
    EXPECT_EQ(o.KindfensterZustand, vorher.KindfensterZustand);
    EXPECT_EQ(o.ErweiterteBuchstabensuche, vorher.ErweiterteBuchstabensuche);
    EXPECT_EQ(o.IconFensterToolbarKlein, vorher.IconFensterToolbarKlein);
    EXPECT_EQ(o.IconHauptToolbarTextanzeige, vorher.IconHauptToolbarTextanzeige);
    EXPECT_EQ(o.EingabeHervorhebungFarbe, vorher.EingabeHervorhebungFarbe);
    EXPECT_EQ(o.SicherheitskopieTage, vorher.SicherheitskopieTage);
    EXPECT_EQ(o.ProgrammSchrift.family(), "Liberation Sans");
    EXPECT_FLOAT_EQ(o.ProgrammSchrift.pointSizeF(), 11.5);
    EXPECT_FLOAT_EQ(o.SymbolleistenSchrift.pointSizeF(), vorher.SymbolleistenSchrift.pointSizeF());
    EXPECT_EQ(AktiverMandant().AktiveMandantNr, 42);
    // The file has its own text forms: a point size with a decimal comma and a set flag as -1.
    EXPECT_EQ(IniLesen("", "AlleMandanten", "Schriftpoint", ""), "11,5");
    EXPECT_EQ(IniLesen("", "AlleMandanten", "Statuszeile", ""), "-1");
    EXPECT_EQ(IniLesen("", "FensterStatus", "Top", ""), "900");

    // Whole lists are compared here and below, so a missing, additional or moved key fails, also
    // one whose value is not read back. A key newly written to a section has to be entered at its
    // place.
    const QStringList fenster = ini::ProfilSchluessel(IniDateipfad(), "FensterStatus");
    EXPECT_EQ(fenster, QStringList({"State", "Top", "Left", "Height", "Width", "Child State"}));
    const QStringList alle = ini::ProfilSchluessel(IniDateipfad(), "AlleMandanten");
    const QStringList reihenfolge = {
        "ErweiterteBuchstabensuche", "ReportdateiNichtÄnderbar", "LöschsperreStammdaten", "Schriftart",
        "Schriftpoint", "Statuszeile", "VariableFontGröße", "Aktiver Mandant", "DruckKopienManuell",
        "EingabefelderHervorheben", "KontenSaldoForm", "TabellenOhneZebramuster", "AlleMandantenEinlesen",
        "SymbolleistenSchriftart", "SymbolleistenSchriftpoint", "IconHauptToolbarKlein",
        "IconHauptToolbarTextanzeige", "IconFensterToolbarKlein", "IconFensterToolbarTextanzeige",
        "EMailDruckMitDialog", "ModaleFensterPositionen", "ReportZielSpeichern", "IconFensterBefehleEntfernbar",
        "IconFensterLeisteSchliessbar", "IconFensterFixierenAktuell", "IconFensterFixierenKomplett",
        "EingabeHervorhebungFarbe", "VorschauSofortAnzeige", "VorschaumitKomprimierung",
        "ErweitertesSicherheitskonzept", "SicherheitskopieTage", "VideoleisteFarbeHintergrund",
        "VideoleisteFarbeText", "SummenZeilenSofortBerechnen", "ZeilenAbstandGenauer", "AutoSichernProgEnde",
        "Tabellen3dAnzeige", "Webadresse"};
    EXPECT_EQ(alle, reihenfolge);
}

TEST_F(Programmoptionen, MaximiertesHauptfensterBehaeltSeinePosition) {
    FensterStatusSchreiben({0, 900, 1200, 6000, 8000});
    // With state 2 only the state is stored. If the position were written too, Left would read 2
    // instead of 1200.
    FensterStatusSchreiben({2, 1, 2, 3, 4});
    EXPECT_EQ(IniLesen("", "FensterStatus", "State", ""), "2");
    EXPECT_EQ(IniLesen("", "FensterStatus", "Left", ""), "1200");
    // Writes to the section of the options, but by a separate call: the append flag as -1 and the
    // number passed in as Version.
    SicherungsoptionenSchreiben(13);
    EXPECT_EQ(IniLesen("", "AlleMandanten", "SicherungmitAnfügeOption", ""), "-1");
    EXPECT_EQ(IniLesen("", "AlleMandanten", "Version", ""), "13");
}

}  // namespace
