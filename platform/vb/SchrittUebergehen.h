#pragma once

#include <exception>

namespace vb {

// Runs f; any exception of the program or a library (a vb::Fehler among
// them) is passed over: a step of a window's handler or of a run that may
// fail on its own while the rest goes on, as under an error trap. Where
// only the engine's and the runtime's errors are expected, FehlerUebergehen
// (Fehler.h) is the narrower choice.
template <class F>
void SchrittUebergehen(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

}  // namespace vb
