#pragma once

// The peak memory growth of a step: the high-water mark of the resident set
// (VmHWM), reset before the step, less the resident set at its start.

#include <cstring>
#include <fstream>
#include <string>

// A value of /proc/self/status in kB; 0 when missing.
inline long statuswert(const char* schluessel) {
    std::ifstream f("/proc/self/status");
    std::string zeile;
    while (std::getline(f, zeile))
        if (zeile.rfind(schluessel, 0) == 0) return std::stol(zeile.substr(std::strlen(schluessel)));
    return 0;
}
inline void spitzeZuruecksetzen() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

struct Speicherspitze {
    long vorher = 0;
    void beginnen() {
        spitzeZuruecksetzen();
        vorher = statuswert("VmRSS:");
    }
    double mb() const { return double(statuswert("VmHWM:") - vorher) / 1024.0; }
};
