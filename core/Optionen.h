#pragma once

#include <QFont>
#include <array>
#include <cstdint>

// The program-wide options: read from the INI file at start, held here while
// the program runs (windows and dialogs read and change them directly) and
// written back at the end. Each field bears its INI key's name. A value
// that did not convert at start left its field at the initial state below
// (false, 0, empty), not at the key's default.
struct ProgrammOptionen {
    // Section "FensterStatus"
    bool KindfensterZustand = false;                 // "Child State"

    // Section "AlleMandanten"
    bool ErweiterteBuchstabensuche = false;
    bool VariableFontGröße = false;
    bool ReportdateiNichtÄnderbar = false;
    bool LöschsperreStammdaten = false;
    bool DruckKopienManuell = false;
    bool EingabefelderHervorheben = false;
    bool KontenSaldoForm = false;
    bool TabellenOhneZebramuster = false;
    std::array<bool, 11> BuchungsMaskeKopierfeld{};  // "BuchungsMaskeKopierfeld0".."10"
    int16_t VorlagenSpeicherung = 0;
    bool VorlageMitAusgkto = false;
    int16_t EAFormat = 0;
    bool EASeitentausch = false;
    bool NeuEingabeFortsetzen = false;
    bool BuchungUStSeitePrüfen = false;
    bool BuchungMinusBestandPrüfen = false;
    bool BuchungstextAutoFüllohneVorlageneinsetzung = false;
    bool BuchungstextohneAutoFüll = false;
    bool KontenSaldoAnzeige = false;
    bool AufAbPfeileVerwenden = false;
    bool VorlagenEinsetzungMitLöschung = false;
    bool VorlagenEinsetzungbeiFeldwechsel = false;

    QFont ProgrammSchrift;        // "Schriftart", "Schriftpoint"
    QFont SymbolleistenSchrift;   // "SymbolleistenSchriftart", "SymbolleistenSchriftpoint"

    bool EMailDruckMitDialog = false;
    bool IconHauptToolbarKlein = false;
    int16_t IconHauptToolbarTextanzeige = 0;
    bool IconFensterToolbarKlein = false;
    int16_t IconFensterToolbarTextanzeige = 0;
    bool ModaleFensterPositionen = false;
    bool ReportZielSpeichern = false;
    bool IconFensterBefehleEntfernbar = false;
    bool IconFensterLeisteSchliessbar = false;
    bool IconFensterFixierenAktuell = false;
    bool IconFensterFixierenKomplett = false;
    int32_t EingabeHervorhebungFarbe = 0;            // RGB, red lowest
    int16_t MaximalZeilenSuchlisten = 0;
    float MaximalBreiteSuchlisten = 0;               // share: the stored 80 is held as 0.8
    bool VorschauSofortAnzeige = false;
    bool VorschaumitKomprimierung = false;
    bool ErweitertesSicherheitskonzept = false;
    int16_t SicherheitskopieTage = 0;
    int32_t VideoleisteFarbeHintergrund = 0;
    int32_t VideoleisteFarbeText = 0;
    bool SummenZeilenSofortBerechnen = false;
    bool ZeilenAbstandGenauer = false;
    bool AutoSichernProgEnde = false;
    bool Tabellen3dAnzeige = false;
    bool AlleMandantenEinlesen = false;
    QString Webadresse;                              // the web site behind the options window's button

    // Section "BuchungsmaskeV9"
    int16_t Maskenform = 0;
};

// The one set of options of the process.
ProgrammOptionen& Optionen();
