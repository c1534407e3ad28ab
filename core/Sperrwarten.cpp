/*
 * Runs a step again while another station's lock refuses it, pausing between tries, until it
 * succeeds, fails otherwise or about two seconds have passed since the first refusal.
 */
#include "core/Sperrwarten.h"

#include <QElapsedTimer>
#include <QThread>

#include "platform/vb/Fehler.h"

bool IstSperrfehler(long nummer) { return nummer == 3218 || nummer == 3260 || nummer == 3186; }

// Cycles through 20, 30, 40, 50 and 60 ms as versuch rises from 0.
void SperrePause(int versuch) { QThread::msleep(20 + 10 * (versuch % 5)); }

void BeiSperreWiederholen(const dao::Workspace& ws, const std::function<void()>& schritt) {
    QElapsedTimer seitErsterSperre;
    for (int versuch = 0;; ++versuch) {
        try {
            schritt();
            return;
        } catch (const vb::Fehler& e) {
            if (!IstSperrfehler(e.Nummer()) || (ws.kern() && ws.Transaktionstiefe() > 0)) throw;
            if (!seitErsterSperre.isValid()) seitErsterSperre.start();
            if (seitErsterSperre.elapsed() >= 2000) throw;
        }
        SperrePause(versuch);
    }
}
