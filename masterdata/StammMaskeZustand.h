#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "framework/Suche.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

// The state of one master-data window, shared by all its parts (loading,
// layout, query, edit mode, commands, saving, year values).
struct StammMaskeZustand {
    // The kind and its names (filled by Daten).
    int16_t Stammdatenart = 0;
    QString Maskenname, Titel, Symbolname, Grundabfrage, Schluesselfeld, Anzeigefeld, Listenlayout;
    QString KartenKategorie, ListenKategorie;
    bool MitDirektverbindung = false;

    // The query.
    QString Sortierfeld, Sortierrichtung;
    QString Filterbedingung;
    Suchkriterien Suche;
    QString AktuelleBedingung;

    // Modes.
    bool Aktiviert = false;
    bool Bearbeitung = false;
    bool NeuerDatensatz = false;
    bool NeuKopieren = false;

    // Keys when editing began.
    QString AlteKontoNr;
    int32_t AlteNr = 0;
    int16_t AlteVorlagenNr = 0;
    vb::Variant AlteKostenstelle;
    bool SpeicherungGeprueft = false;

    bool KontenlistenAngelegt = false;
    bool FreieKontenlisten = false;

    // Stored at closing.
    QString Speicherfeld;
    int16_t SuchlisteAnzeige = 0;
    float SuchlisteBreite = 30;
    QString Symbolleistendatei;

    // The visible state of each tool when edit mode began, by tool index.
    std::vector<bool> GespeicherteSichtbarkeit;
    // Articles: True "Brutto > Netto", False "Netto > Brutto".
    bool Artikelrechenart = true;

    // Year values of an account.
    int16_t Wertejahr = 0;
    std::vector<std::vector<vb::Currency>> KontoJahreswerte;
};
