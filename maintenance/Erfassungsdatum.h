#pragma once

// Filling missing entry dates (Erfassungsdatum) of the journal from the
// voucher dates by one of three rules, in one transaction: each corrected
// row with the history copy the client's GoBDProtokoll asks for; a row that
// cannot be written (held by another station, its copy failed) keeps its
// empty entry date and counts as an error.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

#include "platform/vb/Variant.h"

enum class Erfassungsregel { Keine, LetzterTagDesMonats, Plus, ImBereich };

struct Erfassungsangaben {
    Erfassungsregel regel = Erfassungsregel::ImBereich;
    std::optional<int> plusTage;  // Plus
    std::optional<int> vom, bis, des;  // Im Bereich: first day, upper value, months after
    // Whether every field the rule uses has a value.
    bool vollstaendig() const;
};

// The state of "Im Bereich" through one run.
struct Bereichszustand {
    int tag = 0;
    int untergrenze = 0;
    double vorherigesBelegdatum = 0;  // the zero date
};

// The one generator of "Im Bereich"; a run never seeds it again. Tests set
// the seed.
std::mt19937_64& Erfassungszufall();
void ErfassungszufallSaeen(uint64_t saat);

// The entry date of a voucher date by the rule (the date carry of
// DateSerial), at most heute; none for an empty voucher date or a rule
// whose fields are empty. Updates the range state as the run goes.
std::optional<double> ErfassungsdatumBerechnen(const vb::Variant& belegdatum, const Erfassungsangaben& angaben,
                                               Bereichszustand& zustand, double heute);

struct Korrekturergebnis {
    bool ausgefuehrt = false;  // false: the run failed as a whole and nothing was changed
    int korrigiert = 0;
    int fehler = 0;
};

// The run over every journal row without entry date, ordered by voucher date.
// A failure of the run as a whole (reported) leaves every row as it was.
Korrekturergebnis ErfassungsdatumKorrigieren(const Erfassungsangaben& angaben);

// For tests: called before each row of the run with its position from 0;
// an exception from it fails the run as a whole.
void ErfassungsdatumSchritthakenSetzen(std::function<void(int zeile)> haken);
