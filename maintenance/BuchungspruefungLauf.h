#pragma once

// The three checks of a year's bookings and the repair of the monthly
// totals, as the booking check window runs them: the quick check (month
// totals of Kontenwerte against the journal), the single check (every
// booking against the consistency rules, with an error code) and the
// per-account check (the result of KontenwertePruefen for every account).
// The state lives here, the window shows it.
//
// A run works out the check year's bounds itself: the global period and the
// month locks, which the other open windows show, stay as they are.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/ui/TabellenArray.h"
#include "platform/vb/Currency.h"

class Buchungspruefung {
public:
    enum Tab : int { Schnellpruefung = 0, Einzelpruefung = 1, Einzelkonten = 2 };

    Buchungspruefung();

    int16_t Pruefjahr = 0;
    std::array<ui::TabellenArray, 3> Ergebnistabelle;
    std::array<bool, 3> ErgebnisVorhanden{};
    // Row m (1..12) debit and credit of the account values, debit and credit
    // of the journal; row 13 the totals.
    std::array<std::array<vb::Currency, 4>, 14> Monatssummen{};
    bool PruefungLaeuft = false;

    // The text below the grid of tabs 1 and 2 and whether it shows in the
    // error colour.
    struct Anzeige {
        QString text;
        bool fehler = false;
    };
    std::array<Anzeige, 3> Beschriftung;

    // The message loop, served at the points a run names (the window
    // installs DoEvents; tests cancel from here).
    std::function<void()> Ereignisse;
    // The tab's grid shows its table again.
    std::function<void(int tab)> TabelleAnzeigen;
    // Title of the quick check's error message: the window's caption.
    QString Fenstertitel;

    // Runs the check of the tab for Pruefjahr: the frame and the check.
    void PruefungAusfuehren(int tab);

    // The two questions, then the reorganisation in a transaction of its
    // own, undone as a whole when any of its steps failed. True when the
    // totals were rebuilt. Clears every ErgebnisVorhanden when it ran.
    bool Reparatur();

    // Shapes the three tables (quick check rows 1..13, the others empty).
    void TabellenFormen(int tab);

    static QString Legende();
    static QString Erklaerung();

private:
    void schnell();
    void einzeln();
    void einzelkonten();
    void ereignisse();
};
