#pragma once

// Waiting for another station that holds a record or the file for a moment,
// as a booking's posting does: the step is tried again after short pauses,
// for about 2 s after its first refusal.

#include <functional>

#include "platform/dao/Dao.h"

// A record or the file held by another station: 3218, 3260, 3186.
bool IstSperrfehler(long nummer);

// How often a loop that counts its tries runs a step that a lock refused.
constexpr int SperrVersuche = 50;

// The pause before try versuch + 1 of a step that a lock refused: short and
// a little different each time, so that two waiting stations fall apart.
void SperrePause(int versuch);

// Runs schritt; while it throws a lock error it is run again, for about 2 s
// after the first one, then that error is thrown on. Inside a transaction of
// ws nothing is tried again: the other station may wait for what this one
// holds. Other errors are thrown on at once.
void BeiSperreWiederholen(const dao::Workspace& ws, const std::function<void()>& schritt);
