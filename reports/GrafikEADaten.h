#pragma once

// The figures of the income and expense charts: revenue and expense
// accounts of one year (optionally with the VAT accounts and the previous
// year), their values over the chosen months from the monthly totals, the
// overview of both sides and the result month by month, laid out as the
// contents of the four charts.

#include <QString>
#include <array>
#include <vector>

#include "platform/vb/Currency.h"
#include "reports/GrafikDarstellung.h"

struct GrafikKonto {
    QString KontoNr;
    QString Bezeichnung;
    vb::Currency Periodenwert;
    vb::Currency Vorjahreswert;
};

// What the builder reads of its window.
struct GrafikEAAuswahl {
    int16_t Auswertungsjahr = 0;
    int Zeitraum = 0;           // the period list's index: 0 year, 1..12 months, 13..16 quarters; -1 none
    QString Zeitraumeintrag;    // the selected entry's text
    bool USt = false;
    bool Vorjahr = false;
};

// Kinds of Monatssummen.
enum : int { AufwandJahr = 1, ErloesJahr = 2, AufwandVorjahr = 3, ErloesVorjahr = 4 };

struct GrafikEAWerte {
    std::vector<GrafikKonto> Erloese, Aufwendungen;
    // [month 1..12][kind 1..4]
    std::array<std::array<vb::Currency, 5>, 13> Monatssummen{};
    vb::Currency Erloes, Aufwand, VorjahrErloes, VorjahrAufwand;
    int16_t VonMonat = 1, BisMonat = 12;
    QString Periodentext, VorjahrPeriodentext;
    // Revenue, expense, overview, months.
    std::array<Grafikinhalt, 4> Grafiken;
    // A query or a load failed: the user was told, the charts keep their
    // titles and rows but get no values.
    bool Fehler = false;
};

inline const QString GrafikwerteFehler = QStringLiteral("Fehler beim Ermitteln der Grafikwerte!");

// Reads the figures of the active client; a failure is reported in a box.
GrafikEAWerte GrafikEAWerteErmitteln(const GrafikEAAuswahl& a);
