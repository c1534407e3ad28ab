#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "framework/Suche.h"
#include "journal/Bestandsrechner.h"
#include "platform/dao/Dao.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"
#include "posting/Buchen.h"

// The state of the journal window that all its parts share: selectors,
// query, balances, modes. One place, so that the window's handlers and the
// parts that follow (entry, posting, commands) read and set the same.
struct BuchungsTabellenZustand {
    // --- life and modes
    bool FensterBereit = false;        // activated once; handlers of selectors and data react only then
    bool Eingabemodus = false;         // a booking is being typed in the grid
    bool NeueBuchung = false;          // ... and it is a new one
    bool SaldenAnzeigen = false;       // the T-account panel shows balances
    bool BelegdruckNachSpeichern = false;
    bool ZeileGeaendert = false;
    bool SpeichernLaeuft = false;      // a row is being written
    bool SpeichernPerBefehl = false;
    std::vector<int16_t> WerkzeugSichtbarkeit;
    bool AuswahllistenGeladen = false;

    // --- the query and its balances
    QString JournalGrundabfrage;
    QString JournalBedingung;
    Bestandsrechner Bestaende;         // the running balance by query position
    vb::Currency Anfangsbestand;
    long BestandIndex = -1;
    long LetzterIndex = -1;
    QByteArray AbrufLesezeichen;       // the row the fetch read last; empty: none
    dao::Recordset JournalTabelle;     // table Journal, index "Belegdatum"
    dao::Recordset SplittTabelle;      // under the direct link: Splittbuchungen, index "Buchen"
    dao::Recordset BestandsKlon;       // clone of the journal query
    dao::Field FeldEA, FeldBrutto, FeldNetto, FeldAusgangskonto, FeldGegenkonto;
    dao::Field TabelleFeldEA;
    bool AbfrageFehlerhaft = false;    // the query could not be opened even without the search

    // --- selectors and lists
    QString SymbolleistenDatei = QStringLiteral("MenuBuchungstabelleV13.cb2");
    std::array<QString, 3> KontenSortfeld{QStringLiteral("KontoNr"), QStringLiteral("KontoNr"), QStringLiteral("KontoNr")};
    std::array<QString, 3> KontenSortrichtung{QStringLiteral("ASC"), QStringLiteral("ASC"), QStringLiteral("ASC")};
    std::array<QString, 2> VorlagenSortfeld{QStringLiteral("Nr"), QStringLiteral("Buchungstext")};
    std::array<QString, 2> VorlagenSortrichtung{QStringLiteral("ASC"), QStringLiteral("ASC")};
    int16_t AnzeigeZeitraum = 0;       // 0 year, 1..12 month, 13..16 quarter, 17 free range
    double FreierBereichVon = 0, FreierBereichBis = 0;  // the free range's dates
    int16_t Buchungsmonat = 0;
    vb::Variant GemerkterWert;
    vb::Variant LesezeichenNachSuche;
    vb::Variant LesezeichenVorNeuanlage;

    // --- grid layout
    std::vector<float> Spaltenbreiten;
    int LetzteEingabespalte = -1;

    // --- bookings and tables
    BuchungsWerteFeld BuchungswerteAltNeu;
    Suchkriterien Suche;
    ui::TabellenArray TKontoWerte;        // 3 x 5: the T-account panel
    ui::TabellenArray BelegkreislaufListe; // 11 x 3: the rows of Beleghoch
    std::vector<vb::Variant> FeldwerteVorher;
};
